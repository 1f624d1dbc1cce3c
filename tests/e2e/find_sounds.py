#!/usr/bin/python3
"""Finds the game's sound effects in what SDL's disk audio driver recorded (16-bit stereo little-endian
samples at RATE), by normalised cross-correlation of the left channel with each effect's WAV file
resampled to RATE. Prints one line per effect heard, "NAME SECONDS SCORE", in the order of the
recording. With RATE "guess" it prints instead the rate of the usual ones at which the effects match
best (the device's rate is SDL's choice).

Usage: find_sounds.py RECORDING RATE|guess SFX_DIRECTORY NAME…"""

import sys
import wave

import numpy as np

USUAL_RATES = (22050, 44100, 48000)
THRESHOLD = 0.8        # normalised correlation of a true occurrence (an effect alone is near 1)
SEPARATION_S = 0.05    # peaks closer than this are one occurrence


def load_effect(path, rate):
    with wave.open(path, "rb") as source:
        own_rate = source.getframerate()
        data = np.frombuffer(source.readframes(source.getnframes()), dtype="<i2").astype(np.float64)
    times = np.arange(int(len(data) * rate / own_rate)) / rate
    return np.interp(times, np.arange(len(data)) / own_rate, data)


def correlate(signal, template):
    """Normalised correlation of the template at every offset of the signal."""
    size = 1
    while size < len(signal) + len(template):
        size *= 2
    raw = np.fft.irfft(np.fft.rfft(signal, size) * np.conj(np.fft.rfft(template, size)), size)[: len(signal) - len(template) + 1]
    energy = np.cumsum(np.concatenate(([0.0], signal ** 2)))
    window = energy[len(template):] - energy[: len(signal) - len(template) + 1]
    norm = np.sqrt(np.maximum(window, 1e-9) * np.sum(template ** 2))
    return raw / norm


def best_score(left, rate, directory, names):
    scores = [0.0]
    for name in names:
        template = load_effect(f"{directory}/{name}.wav", rate)
        if len(left) >= len(template):
            scores.append(float(np.max(correlate(left, template))))
    return max(scores)


def main():
    recording, rate, directory, names = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    samples = np.fromfile(recording, dtype="<i2").astype(np.float64)
    left = samples[0::2]
    if len(left) == 0 or np.max(np.abs(left)) == 0:
        return 0
    if rate == "guess":
        print(max(USUAL_RATES, key=lambda r: best_score(left, r, directory, names)))
        return 0
    rate = int(rate)
    found = []
    for name in names:
        template = load_effect(f"{directory}/{name}.wav", rate)
        if len(left) < len(template):
            continue
        score = correlate(left, template)
        score[np.sum(np.abs(template)) == 0] = 0
        candidates = np.flatnonzero(score > THRESHOLD)
        last = -1e9
        for index in candidates:
            start = index / rate
            if start - last < SEPARATION_S:
                continue
            window = score[index : index + int(SEPARATION_S * rate)]
            best = index + int(np.argmax(window))
            found.append((best / rate, name, float(score[best])))
            last = start
    for start, name, score in sorted(found):
        print(f"{name} {start:.3f} {score:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
