"""Small signal helpers shared by the sound generators (standard library only).

Signals are plain lists of floats at RATE samples per second, nominally in -1..1.
Level is set later by build.sh, so generators only care about shape and balance.
"""

import array
import math
import random
import wave

RATE = 44100


def seconds(n_samples):
    """Length in seconds of n_samples samples."""
    return n_samples / RATE


def samples(duration):
    """Number of samples in duration seconds."""
    return int(round(duration * RATE))


def silence(duration):
    """A silent signal of duration seconds."""
    return [0.0] * samples(duration)


def mix_into(target, source, start, gain=1.0):
    """Adds source into target from start seconds on, growing target when needed."""
    offset = samples(start)
    end = offset + len(source)
    if end > len(target):
        target.extend([0.0] * (end - len(target)))
    for i, value in enumerate(source):
        target[offset + i] += gain * value
    return target


def decay_envelope(n, attack, tau):
    """Envelope of n samples: a raised-cosine attack of attack seconds, then exp(-t/tau)."""
    attack_n = max(1, samples(attack))
    out = []
    for i in range(n):
        t = i / RATE
        rise = 0.5 - 0.5 * math.cos(math.pi * i / attack_n) if i < attack_n else 1.0
        out.append(rise * math.exp(-max(0.0, t - attack) / tau))
    return out


def gliding_sine(duration, start_hz, end_hz, partials=((1.0, 1.0),)):
    """A tone whose pitch glides exponentially from start_hz to end_hz.

    partials: (frequency ratio, amplitude) pairs summed on the gliding fundamental.
    """
    n = samples(duration)
    phase = 0.0
    out = []
    for i in range(n):
        hz = start_hz * (end_hz / start_hz) ** (i / max(1, n - 1))
        phase += 2.0 * math.pi * hz / RATE
        out.append(sum(a * math.sin(r * phase) for r, a in partials))
    return out


def bell(hz, duration, tau, partials=((1.0, 1.0, 1.0), (2.76, 0.25, 0.45), (5.40, 0.08, 0.25))):
    """A struck bell or bar: (ratio, amplitude, decay factor) partials, each decaying exp(-t/(tau*factor))."""
    n = samples(duration)
    out = [0.0] * n
    for ratio, amplitude, factor in partials:
        w = 2.0 * math.pi * hz * ratio / RATE
        if hz * ratio >= RATE * 0.45:
            continue
        k = math.exp(-1.0 / (RATE * tau * factor))
        level = amplitude
        attack_n = samples(0.002)
        for i in range(n):
            rise = min(1.0, i / attack_n)
            out[i] += rise * level * math.sin(w * i)
            level *= k
    return fade_out(out, 0.03)


def fade_out(signal, duration):
    """Lets the last duration seconds of signal fall smoothly to silence, in place."""
    n = min(len(signal), samples(duration))
    for i in range(n):
        signal[len(signal) - n + i] *= 0.5 + 0.5 * math.cos(math.pi * (i + 1) / n)
    return signal


def noise(duration, seed):
    """Reproducible white noise of duration seconds."""
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(samples(duration))]


class Resonator:
    """Two-pole resonance with unity gain at 0 Hz; centre and bandwidth may change per call."""

    def __init__(self):
        self.y1 = 0.0
        self.y2 = 0.0
        self.set(1000.0, 100.0)

    def set(self, hz, bandwidth):
        r = math.exp(-math.pi * bandwidth / RATE)
        self.b1 = 2.0 * r * math.cos(2.0 * math.pi * hz / RATE)
        self.b2 = -r * r
        self.a0 = 1.0 - self.b1 - self.b2

    def step(self, x):
        y = self.a0 * x + self.b1 * self.y1 + self.b2 * self.y2
        self.y2 = self.y1
        self.y1 = y
        return y


def resonance(signal, hz_at, bandwidth_at):
    """Two-pole resonance (peak at its centre, 12 dB/octave roll-off above) whose centre and
    bandwidth follow functions of time in seconds. Scaled so that the peak keeps about the input level.
    """
    res = Resonator()
    out = []
    for i, x in enumerate(signal):
        if i % 32 == 0:
            t = i / RATE
            hz = hz_at(t)
            bw = bandwidth_at(t)
            res.set(hz, bw)
            scale = bw / hz
        out.append(res.step(x) * scale)
    return out


def one_pole_low_pass(signal, hz):
    """Gentle 6 dB/octave low-pass."""
    k = math.exp(-2.0 * math.pi * hz / RATE)
    y = 0.0
    out = []
    for x in signal:
        y = (1.0 - k) * x + k * y
        out.append(y)
    return out


def write_wav(path, signal):
    """Writes signal as 16-bit mono PCM, scaled so that its peak sits at half of full scale."""
    peak = max(1e-9, max(abs(v) for v in signal))
    scale = 0.5 * 32767.0 / peak
    data = array.array("h", (int(round(v * scale)) for v in signal))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data.tobytes())
