"""Interface sound effects of the game, each made from a few synthesised parts.

Usage: python3 effects.py NAME OUT.wav, with NAME one of the keys of EFFECTS.
Every effect is soft-edged (no hard onsets, low-passed noise) because the players are
small children and some sounds repeat many times a minute.
"""

import math
import sys

from dsp import (RATE, bell, decay_envelope, fade_out, gliding_sine, mix_into, noise, one_pole_low_pass,
                 resonance, samples, silence, write_wav)


def shaped(signal, envelope):
    return [s * e for s, e in zip(signal, envelope)]


def pop():
    """A round bubble: a sine that rises quickly in pitch and dies away, with a faint octave."""
    duration = 0.16
    tone = gliding_sine(duration, 360.0, 980.0, partials=((1.0, 1.0), (2.0, 0.12)))
    return shaped(tone, decay_envelope(len(tone), 0.004, 0.032))


def back():
    """A soft downward "boop": a woody tone gliding down a fifth."""
    duration = 0.45
    tone = gliding_sine(duration, 620.0, 410.0, partials=((1.0, 1.0), (2.0, 0.18), (3.0, 0.06)))
    return one_pole_low_pass(shaped(tone, decay_envelope(len(tone), 0.012, 0.09)), 3000.0)


def click(hz, seed):
    """A short, dull tick: band-passed noise plus a tiny resonant knock at hz."""
    burst = resonance(noise(0.03, seed), lambda t: hz * 1.6, lambda t: hz * 0.8)
    burst = shaped(burst, decay_envelope(len(burst), 0.0015, 0.006))
    knock = shaped(gliding_sine(0.03, hz, hz * 0.95), decay_envelope(samples(0.03), 0.001, 0.008))
    return one_pole_low_pass([0.8 * b + 0.5 * k for b, k in zip(burst, knock)], 4000.0)


def shutter():
    """A toy camera: click, a short spring-wound whirr, click."""
    out = silence(0.62)
    mix_into(out, click(1500.0, 11), 0.0, gain=0.6)
    mix_into(out, click(1200.0, 12), 0.05, gain=0.6)
    whirr_length = 0.34
    n = samples(whirr_length)
    buzz = []
    phase = 0.0
    for i in range(n):
        u = i / n
        hz = 70.0 + 70.0 * u
        phase += 2.0 * math.pi * hz / RATE
        buzz.append(0.5 + 0.5 * math.sin(phase))
    grain = resonance(noise(whirr_length, 13), lambda t: 900.0 + 900.0 * t / whirr_length, lambda t: 500.0)
    swell = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    whirr = [g * b * s for g, b, s in zip(grain, buzz, swell)]
    mix_into(out, one_pole_low_pass(whirr, 2500.0), 0.11, gain=1.6)
    mix_into(out, click(1700.0, 14), 0.47, gain=0.5)
    return out


def box(pitch):
    """A wooden lid swinging: an airy whoosh that ends in a soft hollow knock; pitch scales it."""
    length = 0.42
    whoosh = resonance(noise(length, 21 if pitch >= 1.0 else 22),
                       lambda t: pitch * (450.0 + 1100.0 * math.sin(math.pi * min(1.0, t / 0.34))),
                       lambda t: pitch * 260.0)
    n = len(whoosh)
    swell = [math.sin(math.pi * min(1.0, i / (0.36 * RATE))) ** 2 for i in range(n)]
    out = silence(0.6)
    mix_into(out, shaped(whoosh, swell), 0.0, gain=1.0)
    knock = bell(190.0 * pitch, 0.26, 0.05, partials=((1.0, 1.0, 1.0), (2.9, 0.35, 0.5), (5.1, 0.1, 0.3)))
    knock = shaped(knock, decay_envelope(len(knock), 0.004, 1.0))
    mix_into(out, one_pole_low_pass(knock, 2200.0), 0.31, gain=0.55)
    return out


def figures_in():
    """A sparkly upward run of glockenspiel-like notes on a pentatonic scale."""
    scale = [523.25, 587.33, 659.26, 783.99, 880.00]
    notes = [scale[i % 5] * 2 ** (i // 5) for i in range(11)]
    out = silence(1.7)
    step = 0.075
    for i, hz in enumerate(notes):
        last = i == len(notes) - 1
        tone = bell(hz, 1.2 if last else 0.5, 0.35 if last else 0.16)
        mix_into(out, tone, i * step, gain=0.45 + 0.4 * i / len(notes))
        if not last:
            sparkle = bell(hz * 2.0, 0.3, 0.06, partials=((1.0, 1.0, 1.0),))
            mix_into(out, sparkle, i * step + 0.03, gain=0.12)
    return one_pole_low_pass(out, 6000.0)


def soft_chime():
    """One gentle two-note chime (a fifth), used where a sound slot must exist."""
    out = silence(0.9)
    mix_into(out, bell(784.0, 0.9, 0.22), 0.0, gain=0.8)
    mix_into(out, bell(1174.7, 0.9, 0.18), 0.0, gain=0.35)
    return out


def item_on():
    """An item settling on her: a quick, soft rising third of two small bells, lighter than the chime."""
    out = silence(0.7)
    mix_into(out, bell(1046.5, 0.55, 0.12), 0.0, gain=0.55)
    mix_into(out, bell(1318.5, 0.6, 0.16), 0.07, gain=0.6)
    mix_into(out, bell(2637.0, 0.3, 0.05, partials=((1.0, 1.0, 1.0),)), 0.09, gain=0.08)
    return one_pole_low_pass(out, 5000.0)


def item_away():
    """An item thrown away: airy noise whose pitch sweeps down as it swells and fades, like a soft swish."""
    length = 0.5
    air = resonance(noise(length, 31), lambda t: 2600.0 - 1900.0 * (t / length), lambda t: 700.0)
    n = len(air)
    swell = [math.sin(math.pi * i / n) ** 3 for i in range(n)]
    return one_pole_low_pass(shaped(air, swell), 3500.0)


def not_now():
    """A refused tap: two muted, woody notes stepping down ("mm-mm"), short and without any sting."""
    out = silence(0.5)
    for start, hz in ((0.0, 392.0), (0.17, 330.0)):
        tone = gliding_sine(0.2, hz, hz * 0.97, partials=((1.0, 1.0), (2.0, 0.1)))
        mix_into(out, shaped(tone, decay_envelope(len(tone), 0.015, 0.07)), start, gain=0.8)
    return one_pole_low_pass(out, 1800.0)


EFFECTS = {
    "pop": pop,
    "back": back,
    "shutter": shutter,
    "box_right": lambda: box(1.0),
    "box_left": lambda: box(0.84),
    "figures_in": figures_in,
    "soft_chime": soft_chime,
    "item_on": item_on,
    "item_away": item_away,
    "not_now": not_now,
}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in EFFECTS:
        sys.exit("usage: effects.py {" + ",".join(EFFECTS) + "} OUT.wav")
    write_wav(sys.argv[2], fade_out(EFFECTS[sys.argv[1]](), 0.02))
