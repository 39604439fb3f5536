"""Wordless voice sounds of the two characters, made by a small source-filter synthesiser.

Usage: python3 voice.py NAME OUT.wav, with NAME one of the keys of PHRASES.

Design: a phrase is a list of key frames (time, pitch, voicing, breath, vowel). Between key
frames every parameter glides smoothly. The voiced part is a sum of harmonics of the pitch,
each weighted by a soft glottal roll-off, the vowel's formant resonances and a gentle treble
cut, so vowels stay free of aliasing however high the child's pitch goes. Breath ("h" sounds
and a little air under every vowel) is noise through the same formants. Slow pitch drift and a
light vibrato keep the voice from sounding mechanical. The child has a high pitch and short
vocal tract (formants about 20 % above a woman's); the mother is lower, warmer and nasal in her
"mm-hm".
"""

import math
import random
import sys
from collections import namedtuple

from dsp import RATE, Resonator, samples, write_wav

Key = namedtuple("Key", "time pitch voicing breath vowel")

# Formant (centre Hz, bandwidth Hz) sets and treble cut-off (Hz) per vowel.
CHILD_VOWELS = {
    "i": (((430, 100), (3000, 260), (3900, 320), (4900, 420)), 6500.0),
    "e": (((640, 110), (2650, 240), (3700, 320), (4800, 420)), 6500.0),
    "a": (((1000, 140), (1650, 200), (3500, 320), (4700, 420)), 6000.0),
    "o": (((650, 120), (1150, 170), (3300, 320), (4500, 420)), 4800.0),
    "u": (((430, 100), (1000, 150), (3200, 320), (4400, 420)), 4200.0),
}
WOMAN_VOWELS = {
    "m": (((270, 70), (1250, 300), (2600, 400), (3500, 500)), 1400.0),
    "a": (((820, 120), (1300, 150), (2850, 220), (3900, 320)), 3800.0),
    "u": (((380, 90), (950, 130), (2700, 220), (3800, 320)), 3200.0),
    "o": (((560, 100), (880, 120), (2750, 220), (3800, 320)), 3400.0),
    "e": (((560, 100), (1900, 200), (2850, 240), (3900, 320)), 4000.0),
}
CHILD = {"vowels": CHILD_VOWELS, "roll_off": 0.9, "breathiness": 0.08, "noise_gain": 4.0}
WOMAN = {"vowels": WOMAN_VOWELS, "roll_off": 1.0, "breathiness": 0.05, "noise_gain": 4.0}

BLOCK = 32
HIGHEST_HARMONIC_HZ = 8000.0


def smooth(u):
    return u * u * (3.0 - 2.0 * u)


def frame_at(keys, vowels, t):
    """Parameters at time t: pitch, voicing, breath, formants, treble cut-off."""
    if t <= keys[0].time:
        a = b = keys[0]
        u = 0.0
    elif t >= keys[-1].time:
        a = b = keys[-1]
        u = 0.0
    else:
        j = max(i for i, k in enumerate(keys) if k.time <= t)
        a, b = keys[j], keys[j + 1]
        u = smooth((t - a.time) / max(1e-6, b.time - a.time))
    pitch = a.pitch * (b.pitch / a.pitch) ** u
    voicing = a.voicing + (b.voicing - a.voicing) * u
    breath = a.breath + (b.breath - a.breath) * u
    (fa, ca), (fb, cb) = vowels[a.vowel], vowels[b.vowel]
    formants = [(fa_i[0] + (fb_i[0] - fa_i[0]) * u, fa_i[1] + (fb_i[1] - fa_i[1]) * u) for fa_i, fb_i in zip(fa, fb)]
    cutoff = ca + (cb - ca) * u
    return pitch, voicing, breath, formants, cutoff


def harmonic_weights(pitch, formants, cutoff, roll_off):
    weights = []
    k = 1
    while k * pitch < HIGHEST_HARMONIC_HZ:
        f = k * pitch
        w = k ** -roll_off / math.sqrt(1.0 + (f / cutoff) ** 4)
        for centre, bandwidth in formants:
            w *= centre * centre / math.sqrt((centre * centre - f * f) ** 2 + (bandwidth * f) ** 2)
        weights.append(w)
        k += 1
    return weights


def render(keys, speaker, seed):
    vowels = speaker["vowels"]
    rng = random.Random(seed)
    n = samples(keys[-1].time)
    out = []
    phase = 0.0
    drift = 0.0
    drift_target = 0.0
    resonators = [Resonator() for _ in range(4)]
    previous = None
    for start in range(0, n, BLOCK):
        t = start / RATE
        pitch, voicing, breath, formants, cutoff = frame_at(keys, vowels, t)
        if start % (BLOCK * 64) == 0:
            drift_target = rng.uniform(-0.015, 0.015)
        drift += (drift_target - drift) * 0.02
        jitter = rng.uniform(-0.003, 0.003)
        pitch *= 1.0 + drift + jitter + 0.008 * math.sin(2.0 * math.pi * 5.3 * t)
        voicing *= 1.0 + rng.uniform(-0.02, 0.02)
        # A soft voice is darker than a full one: the roll-off steepens as the voicing fades.
        roll_off = speaker["roll_off"] + 0.5 * (1.0 - min(1.0, voicing))
        weights = harmonic_weights(pitch, formants, cutoff, roll_off)
        for r, (centre, bandwidth) in zip(resonators, formants):
            r.set(centre, bandwidth)
        if previous is None:
            previous = (pitch, voicing, breath, weights)
        p0, v0, b0, w0 = previous
        w0 = w0 + [0.0] * (len(weights) - len(w0))
        for i in range(min(BLOCK, n - start)):
            u = i / BLOCK
            hz = p0 + (pitch - p0) * u
            phase += 2.0 * math.pi * hz / RATE
            if phase > 2.0 * math.pi * 1000.0:
                phase -= 2.0 * math.pi * 1000.0
            voiced = 0.0
            for k, w in enumerate(weights):
                voiced += (w0[k] + (w - w0[k]) * u) * math.sin((k + 1) * phase)
            air = rng.uniform(-1.0, 1.0)
            for r in resonators:
                air = r.step(air)
            v = v0 + (voicing - v0) * u
            b = b0 + (breath - b0) * u
            out.append(v * voiced + (b + v * speaker["breathiness"]) * speaker["noise_gain"] * air)
        previous = (pitch, voicing, breath, weights)
    return out


def giggle(t0, peak, length=0.14, vowel="i", level=1.0):
    """One "hee" of a giggle: a breathy onset, then a short vowel that falls a little in pitch."""
    return [
        Key(t0, peak * 0.95, 0.0, 0.0, vowel),
        Key(t0 + 0.015, peak * 0.97, 0.0, 0.45 * level, vowel),
        Key(t0 + 0.045, peak, 0.25 * level, 0.3 * level, vowel),
        Key(t0 + 0.065, peak, level, 0.05, vowel),
        Key(t0 + 0.065 + 0.45 * (length - 0.065), peak * 0.94, 0.85 * level, 0.05, vowel),
        Key(t0 + length - 0.015, peak * 0.86, 0.1 * level, 0.12 * level, vowel),
        Key(t0 + length, peak * 0.85, 0.0, 0.0, vowel),
    ]


def child_giggle():
    """The child's giggle: "hee-hee-hee-hee-heee", tumbling down."""
    keys = [Key(0.0, 500, 0.0, 0.0, "i")]
    for start, peak, vowel in ((0.03, 540, "i"), (0.17, 568, "e"), (0.32, 536, "i"), (0.475, 505, "i"),
                               (0.635, 472, "e")):
        keys += giggle(start, peak, 0.13, vowel)
    keys += giggle(0.80, 450, 0.3, level=0.9)
    keys.append(Key(1.2, 380, 0.0, 0.0, "i"))
    return render(keys, CHILD, 1)


def child_yay():
    """The child's happy "yaaay!" followed by a little giggle."""
    keys = [
        Key(0.00, 380, 0.0, 0.0, "i"),
        Key(0.04, 400, 0.5, 0.03, "i"),
        Key(0.11, 450, 1.0, 0.03, "e"),
        Key(0.34, 570, 1.0, 0.03, "e"),
        Key(0.47, 520, 0.9, 0.03, "i"),
        Key(0.60, 430, 0.0, 0.06, "i"),
        Key(0.66, 430, 0.0, 0.0, "i"),
    ]
    for start, peak, length in ((0.72, 540, 0.13), (0.86, 515, 0.13), (1.015, 480, 0.2)):
        keys += giggle(start, peak, length)
    keys.append(Key(1.3, 400, 0.0, 0.0, "i"))
    return render(keys, CHILD, 2)


def child_wow():
    """The child's delighted "wooow!" when a photo is taken, with a tiny giggle."""
    keys = [
        Key(0.00, 330, 0.0, 0.0, "u"),
        Key(0.06, 350, 0.6, 0.02, "u"),
        Key(0.17, 420, 1.0, 0.03, "a"),
        Key(0.42, 590, 1.0, 0.03, "a"),
        Key(0.62, 530, 0.95, 0.03, "o"),
        Key(0.80, 410, 0.6, 0.03, "u"),
        Key(0.92, 380, 0.0, 0.05, "u"),
        Key(0.98, 380, 0.0, 0.0, "i"),
    ]
    for i, peak in enumerate((530, 490)):
        keys += giggle(1.02 + 0.15 * i, peak, 0.13 if i == 0 else 0.18, level=0.8)
    keys.append(Key(1.42, 400, 0.0, 0.0, "i"))
    return render(keys, CHILD, 3)


def mother_mm_hm():
    """The mother's warm "mm-hmm!" and a soft "ha-ha"."""
    keys = [
        Key(0.00, 200, 0.0, 0.0, "m"),
        Key(0.06, 205, 0.8, 0.0, "m"),
        Key(0.28, 196, 0.8, 0.0, "m"),
        Key(0.36, 190, 0.0, 0.04, "m"),
        Key(0.40, 230, 0.0, 0.25, "m"),
        Key(0.45, 235, 0.3, 0.12, "m"),
        Key(0.51, 245, 0.9, 0.0, "m"),
        Key(0.69, 278, 0.9, 0.0, "m"),
        Key(0.86, 236, 0.6, 0.0, "m"),
        Key(0.93, 226, 0.0, 0.03, "m"),
        Key(0.98, 300, 0.0, 0.0, "a"),
    ]
    keys += giggle(1.02, 300, 0.19, vowel="a", level=0.75)
    keys += giggle(1.24, 272, 0.3, vowel="a", level=0.7)
    keys.append(Key(1.62, 220, 0.0, 0.0, "a"))
    return render(keys, WOMAN, 4)


def child_ta_da():
    """The child's delighted "ta-daaa!" for a finished outfit, ending in a small giggle."""
    keys = [
        Key(0.00, 420, 0.0, 0.0, "a"),
        Key(0.02, 430, 0.0, 0.35, "a"),
        Key(0.05, 440, 0.9, 0.03, "a"),
        Key(0.15, 450, 0.8, 0.03, "a"),
        Key(0.19, 450, 0.0, 0.02, "a"),
        Key(0.25, 480, 0.0, 0.0, "a"),
        Key(0.29, 500, 0.9, 0.03, "a"),
        Key(0.55, 640, 1.0, 0.03, "a"),
        Key(0.72, 600, 0.8, 0.03, "e"),
        Key(0.82, 520, 0.0, 0.05, "e"),
        Key(0.86, 520, 0.0, 0.0, "i"),
    ]
    for start, peak, length in ((0.9, 560, 0.13), (1.04, 520, 0.2)):
        keys += giggle(start, peak, length, level=0.8)
    keys.append(Key(1.32, 420, 0.0, 0.0, "i"))
    return render(keys, CHILD, 5)


def child_oh_no():
    """A soft, sympathetic "oh-oh" falling in pitch: a photo could not be kept."""
    keys = [
        Key(0.00, 420, 0.0, 0.0, "o"),
        Key(0.02, 420, 0.0, 0.2, "o"),
        Key(0.07, 430, 0.6, 0.04, "o"),
        Key(0.26, 410, 0.55, 0.04, "o"),
        Key(0.31, 400, 0.0, 0.03, "o"),
        Key(0.37, 350, 0.0, 0.0, "u"),
        Key(0.42, 350, 0.55, 0.04, "o"),
        Key(0.80, 290, 0.45, 0.05, "u"),
        Key(0.90, 280, 0.0, 0.04, "u"),
        Key(0.95, 280, 0.0, 0.0, "u"),
    ]
    return render(keys, CHILD, 6)


def mother_lovely():
    """The mother's warm, pleased "oh, lo-ve-ly!" for a finished outfit, with a soft laugh."""
    keys = [
        Key(0.00, 240, 0.0, 0.0, "o"),
        Key(0.05, 245, 0.8, 0.02, "o"),
        Key(0.30, 310, 0.9, 0.02, "o"),
        Key(0.36, 300, 0.0, 0.02, "o"),
        Key(0.40, 300, 0.0, 0.0, "a"),
        Key(0.44, 330, 0.9, 0.02, "a"),
        Key(0.62, 345, 0.9, 0.02, "a"),
        Key(0.70, 300, 0.8, 0.02, "e"),
        Key(0.86, 260, 0.7, 0.02, "e"),
        Key(0.92, 250, 0.0, 0.03, "e"),
        Key(0.96, 300, 0.0, 0.0, "a"),
    ]
    keys += giggle(1.0, 300, 0.19, vowel="a", level=0.7)
    keys += giggle(1.22, 270, 0.28, vowel="a", level=0.6)
    keys.append(Key(1.56, 220, 0.0, 0.0, "a"))
    return render(keys, WOMAN, 7)


PHRASES = {
    "ravlo_giggle": child_giggle,
    "ravlo_voice": child_yay,
    "ravlo_photo": child_wow,
    "mom_voice": mother_mm_hm,
    "ravlo_outfit": child_ta_da,
    "mom_outfit": mother_lovely,
    "photo_oh_no": child_oh_no,
}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in PHRASES:
        sys.exit("usage: voice.py {" + ",".join(PHRASES) + "} OUT.wav")
    write_wav(sys.argv[2], PHRASES[sys.argv[1]]())
