"""Measures how smoothly a looping clip's end joins its start.

Usage: python3 seam.py FILE.wav (16-bit PCM). Prints the step from the last sample to the
first, divided by the loudest sample-to-sample step seen near the seam inside the clip.
Values up to about 1 mean the seam is as smooth as the music around it; a click shows as
a value well above 1.
"""

import array
import sys
import wave

with wave.open(sys.argv[1], "rb") as clip:
    channels = clip.getnchannels()
    data = array.array("h", clip.readframes(clip.getnframes()))

window = 2048 * channels
worst = 0.0
for c in range(channels):
    frames = data[c::channels]
    near = list(frames[-window:]) + list(frames[:window])
    typical = max(1, max(abs(b - a) for a, b in zip(near, near[1:])))
    worst = max(worst, abs(frames[0] - frames[-1]) / typical)
print(f"{worst:.2f}")
