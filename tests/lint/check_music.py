#!/usr/bin/python3
"""Checks the music under music/ as the game plays it: each module is rendered twice round its loop by
build/render_music (SDL_mixer and libmikmod, the game's device format and music volume), then: every
theme the game names is there, its loop lasts what a theme (or the short tune) should, the second time
round sounds as the first (a seamless loop, no gap or drift), it never clips, it sits about 6 dB under
the pop effect (so that a pop is always heard over it), it has no silent stretch, and little of its
energy lies above 5 kHz (not shrill). Prints one line of figures per module.

Usage: check_music.py RENDER_MUSIC [music directory [sfx directory]] (by default those beside tests/)."""

import os
import struct
import subprocess
import sys
import tempfile
import wave

import numpy as np

RATE = 22050
# Every module src/sound/music.cpp loads, with the shortest and longest its loop may last, in seconds.
EXPECTED = {
    "menu": (20, 120), "shore": (20, 120), "grove": (20, 120), "frost": (20, 120), "dunes": (20, 120),
    "duel": (20, 120), "jingle": (4, 20),
}
UNDER_POP_DB = (4.0, 10.0)   # the loop's RMS under the pop's RMS, each channel
LOUDEST_UNDER_POP_DB = 1.0   # its loudest second at least this much under the pop
CLIP_LEVEL = 32000
PEAK_MAX_DBFS = -6.0         # room for the effects on top
SEAM_TOLERANCE_S = 0.001     # the second time round starts on time
SEAM_LIKENESS = 0.98         # normalised correlation of the second time round with the first
SILENT_WINDOW_S = 1.0
SILENT_DBFS = -50.0
HIGH_HZ = 5000.0
HIGH_SHARE_MAX = 0.03


def loop_seconds(path):
    """The loop's length from the module itself: rows of the patterns in the part its order list
    repeats (SDL_mixer's own restart at the end of the list comes a device buffer late), at its speed and
    tempo, read from the XM header; libmikmod plays a tick as a whole number of samples, RATE * 2.5 /
    tempo rounded down."""
    with open(path, "rb") as source:
        data = source.read()
    if data[:17] != b"Extended Module: ":
        raise ValueError("not an XM module")
    header_size, length, _restart, _channels, patterns, _instruments, _flags, speed, tempo = struct.unpack_from(
        "<IHHHHHHHH", data, 60)
    order = data[80:80 + length]
    period = next(p for p in range(1, length + 1) if all(order[i] == order[i % p] for i in range(length)))
    if length // period < 2:
        raise ValueError("its order list does not repeat the piece")
    rows = []
    at = 60 + header_size
    for _ in range(patterns):
        pattern_header, _packing, count, packed = struct.unpack_from("<IBHH", data, at)
        rows.append(count)
        at += pattern_header + packed
    return sum(rows[p] for p in order[:period]) * speed * (RATE * 125 // (tempo * 50)) / RATE


def render(render_tool, path, seconds):
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.wav")
        subprocess.run([render_tool, path, out, f"{seconds:.3f}"], check=True, capture_output=True)
        with wave.open(out, "rb") as source:
            frames = np.frombuffer(source.readframes(source.getnframes()), dtype="<i2").astype(np.float64)
    return frames.reshape(-1, 2)


def rms_db(signal):
    return 10 * np.log10(max(np.mean(signal ** 2), 1e-9) / 32768.0 ** 2)


def pop_rms_db(sfx):
    with wave.open(os.path.join(sfx, "pop1.wav"), "rb") as source:
        data = np.frombuffer(source.readframes(source.getnframes()), dtype="<i2").astype(np.float64)
    return rms_db(data)


def seam_offset(stereo, loop):
    """Where the second time round starts against the first, in seconds late, and how alike they are."""
    left = stereo[:, 0]
    start, span = int(0.5 * RATE), int(3.0 * RATE)
    first = left[start:start + span]
    best = (-2.0, 0)
    for late in range(-int(0.01 * RATE), int(0.06 * RATE)):
        at = int(loop * RATE) + start + late
        second = left[at:at + span]
        norm = np.sqrt(np.dot(first, first) * np.dot(second, second))
        likeness = np.dot(first, second) / norm if norm > 0 else 0.0
        if likeness > best[0]:
            best = (likeness, late)
    return best[1] / RATE, best[0]


def check(render_tool, path, shortest, longest, pop_db):
    problems = []
    loop = loop_seconds(path)
    stereo = render(render_tool, path, 2 * loop + 4.0)
    once = stereo[: int(loop * RATE)]
    peak = np.max(np.abs(once))
    loudness = rms_db(once)
    windows = [once[i:i + RATE] for i in range(0, len(once) - RATE + 1, RATE // 2)]
    loudest = max(rms_db(w) for w in windows)
    quietest = min(rms_db(w) for w in windows)
    mono = once.mean(axis=1)
    spectrum = np.abs(np.fft.rfft(mono)) ** 2
    frequencies = np.fft.rfftfreq(len(mono), 1.0 / RATE)
    high_share = spectrum[frequencies > HIGH_HZ].sum() / max(spectrum.sum(), 1e-9)
    late, likeness = seam_offset(stereo, loop)
    if not shortest <= loop <= longest:
        problems.append(f"its loop lasts {loop:.1f} s, outside {shortest} … {longest} s")
    if peak >= CLIP_LEVEL:
        problems.append(f"peak {peak:.0f} clips")
    if 20 * np.log10(max(peak, 1) / 32768) > PEAK_MAX_DBFS:
        problems.append(f"peak above {PEAK_MAX_DBFS} dBFS: no room for the effects")
    under = pop_db - loudness
    if not UNDER_POP_DB[0] <= under <= UNDER_POP_DB[1]:
        problems.append(f"{under:.1f} dB under the pop, outside {UNDER_POP_DB[0]} … {UNDER_POP_DB[1]} dB")
    if pop_db - loudest < LOUDEST_UNDER_POP_DB:
        problems.append(f"its loudest second is {pop_db - loudest:.1f} dB under the pop: it would cover one")
    if quietest < SILENT_DBFS:
        problems.append(f"a silent second ({quietest:.1f} dBFS)")
    if high_share > HIGH_SHARE_MAX:
        problems.append(f"{100 * high_share:.1f} % of its energy above {HIGH_HZ:.0f} Hz: shrill")
    if likeness < SEAM_LIKENESS or not 0 <= late <= SEAM_TOLERANCE_S:
        problems.append(f"the second time round is {1000 * late:.0f} ms late and {likeness:.3f} alike: a seam")
    figures = (f"loop {loop:.1f} s, RMS {loudness:.1f} dBFS ({under:.1f} dB under the pop, loudest second "
               f"{pop_db - loudest:.1f} dB under), peak {20 * np.log10(max(peak, 1) / 32768):.1f} dBFS, "
               f"{100 * high_share:.2f} % above 5 kHz, seam {1000 * late:.0f} ms, {likeness:.4f} alike")
    return problems, figures


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    render_tool = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "..", "music")
    sfx = sys.argv[3] if len(sys.argv) > 3 else os.path.join(here, "..", "..", "sfx")
    pop_db = pop_rms_db(sfx)
    print(f"the pop: RMS {pop_db:.1f} dBFS")
    failures = 0
    for name, (shortest, longest) in EXPECTED.items():
        path = os.path.join(root, name + ".xm")
        if not os.path.isfile(path):
            print(f"{name}.xm: missing")
            failures += 1
            continue
        try:
            problems, figures = check(render_tool, path, shortest, longest, pop_db)
        except (ValueError, struct.error, subprocess.CalledProcessError, wave.Error) as error:
            problems, figures = [f"unreadable ({error})"], ""
        print(f"{name}.xm: {figures}" + "".join(f"\n  FAULT: {p}" for p in problems), flush=True)
        failures += len(problems) > 0
    if failures:
        print(f"check_music: {failures} faulty music files")
        return 1
    print("check_music: all good")
    return 0


if __name__ == "__main__":
    sys.exit(main())
