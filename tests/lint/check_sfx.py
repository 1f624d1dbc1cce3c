#!/usr/bin/python3
"""Checks the sound effects under sfx/ as the game loads them: every file the game names is there, 16-bit
mono PCM at 22050 Hz, of a length a game moment allows, not clipped, starting and ending at silence (no
click), and not shrill (little of its energy above 5 kHz). Prints one line of figures per file.

Usage: check_sfx.py [sfx directory] (by default the one beside tests/)."""

import os
import sys
import wave

import numpy as np

RATE = 22050
# Every file src/sound/sound.cpp loads, with the longest it may last in seconds.
EXPECTED = {
    "launch": 0.3, "bounce": 0.2, "stick": 0.25, "fall": 0.8, "penalty": 0.8, "row": 0.6,
    "danger": 1.0, "cleared": 2.5, "won": 2.5, "lost": 2.5, "menu_move": 0.15, "menu_press": 0.3,
    "pop1": 0.3, "pop2": 0.3, "pop3": 0.3, "pop4": 0.3, "pop5": 0.3, "pop6": 0.3,
}
SHORTEST_S = 0.03
CLIP_LEVEL = 32000          # a peak this high is taken as clipped (or as loud as clipping)
EDGE_LEVEL = 64             # first and last samples: within this of silence
HIGH_HZ = 5000.0
HIGH_SHARE_MAX = 0.05       # share of the energy above HIGH_HZ


def check(path, longest):
    problems = []
    with wave.open(path, "rb") as source:
        if (source.getnchannels(), source.getsampwidth(), source.getframerate()) != (1, 2, RATE):
            return [f"not 16-bit mono at {RATE} Hz"], ""
        data = np.frombuffer(source.readframes(source.getnframes()), dtype="<i2").astype(np.float64)
    length = len(data) / RATE
    peak = np.max(np.abs(data)) if len(data) else 0
    spectrum = np.abs(np.fft.rfft(data)) ** 2
    frequencies = np.fft.rfftfreq(len(data), 1.0 / RATE)
    high_share = spectrum[frequencies > HIGH_HZ].sum() / max(spectrum.sum(), 1e-9)
    if not SHORTEST_S <= length <= longest:
        problems.append(f"lasts {length:.3f} s, outside {SHORTEST_S} … {longest} s")
    if peak >= CLIP_LEVEL:
        problems.append(f"peak {peak:.0f} clips")
    if peak == 0:
        problems.append("silent")
    if abs(data[0]) > EDGE_LEVEL or abs(data[-1]) > EDGE_LEVEL:
        problems.append(f"starts at {data[0]:.0f} or ends at {data[-1]:.0f}: a click")
    if high_share > HIGH_SHARE_MAX:
        problems.append(f"{100 * high_share:.1f} % of its energy above {HIGH_HZ:.0f} Hz: shrill")
    figures = f"{length:.2f} s, peak {20 * np.log10(max(peak, 1) / 32768):.1f} dBFS, {100 * high_share:.2f} % above 5 kHz"
    return problems, figures


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "sfx")
    failures = 0
    for name, longest in sorted(EXPECTED.items()):
        path = os.path.join(root, name + ".wav")
        if not os.path.isfile(path):
            print(f"{name}.wav: missing")
            failures += 1
            continue
        try:
            problems, figures = check(path, longest)
        except (wave.Error, EOFError) as error:
            problems, figures = [f"unreadable ({error})"], ""
        print(f"{name}.wav: {figures}" + ("".join(f"\n  FAULT: {p}" for p in problems)))
        failures += len(problems) > 0
    if failures:
        print(f"check_sfx: {failures} faulty sound files")
        return 1
    print("check_sfx: all good")
    return 0


if __name__ == "__main__":
    sys.exit(main())
