#!/usr/bin/python3
"""Synthesises every sound effect the game plays into sfx/: 16-bit mono WAV files at 22050 Hz,
the rate the handheld opens the audio device at (no resampling at start-up; a desktop, at 44100 Hz,
doubles each sample as it loads them).

The output is committed, so the game never needs this script. Run it with Debian's Python, which has
numpy (python3-numpy), from anywhere:  /usr/bin/python3 tools/make_sfx.py [output directory]
Every sound is built from sine partials, gently filtered noise and smooth envelopes: each one starts
and ends at silence with a rounded attack and release, so nothing clicks, and little of it lies above
5 kHz, so nothing is shrill. Noise comes from fixed seeds, so two runs give the same files.
"""

import os
import sys
import wave

import numpy as np

RATE = 22050
PEAK_EFFECT = 0.50    # -6 dBFS: room for several effects mixed at once
PEAK_JINGLE = 0.42    # the end-of-battle tunes sit a little under the effects
PEAK_QUIET = 0.30     # the menu's ticks
POP_STEPS = 6         # pop1.wav … pop6.wav, one step higher for every bubble beyond the third
MIN_ATTACK_S = 0.003
MIN_RELEASE_S = 0.012

# Note frequencies (equal temperament, A4 = 440 Hz).
def note(semitones_from_a4):
    return 440.0 * 2.0 ** (semitones_from_a4 / 12.0)


C5, D5, E5, G5, A5, C6 = (note(n) for n in (3, 5, 7, 10, 12, 15))
E6, G6 = note(19), note(22)
C4, E4, G4, A4 = note(-9), note(-5), note(-2), note(0)
EB4, EB5, D4, G3 = note(-6), note(6), note(-7), note(-14)


def samples(length):
    return int(round(length * RATE))


def seconds(length):
    return np.arange(samples(length)) / RATE


def envelope(count, attack, release, decay=None):
    """Rounded attack and release (raised cosine), with an optional exponential decay between."""
    attack_n = max(int(attack * RATE), int(MIN_ATTACK_S * RATE))
    release_n = max(int(release * RATE), int(MIN_RELEASE_S * RATE))
    env = np.ones(count)
    env[:attack_n] = 0.5 - 0.5 * np.cos(np.linspace(0.0, np.pi, attack_n))
    env[count - release_n:] *= 0.5 + 0.5 * np.cos(np.linspace(0.0, np.pi, release_n))
    if decay is not None:
        env *= np.exp(-np.arange(count) / (decay * RATE))
    return env


def glide(start, end, length, curve=1.0):
    """Phase of a sine whose frequency moves from start to end (geometrically, shaped by curve)."""
    t = seconds(length)
    fraction = (t / length) ** curve
    frequency = start * (end / start) ** fraction
    return 2.0 * np.pi * np.cumsum(frequency) / RATE


def lowpass(signal, cutoff):
    """One-pole low-pass, run forward then backward so that nothing is delayed."""
    a = np.exp(-2.0 * np.pi * cutoff / RATE)
    out = np.empty_like(signal)
    for direction in (1, -1):
        source = signal if direction == 1 else out[::-1].copy()
        state = 0.0
        result = np.empty_like(source)
        for i, value in enumerate(source):
            state = (1.0 - a) * value + a * state
            result[i] = state
        out = result if direction == 1 else result[::-1]
    return out


def noise(length, seed, cutoff):
    rng = np.random.RandomState(seed)
    return lowpass(rng.uniform(-1.0, 1.0, samples(length)), cutoff)


def bell(frequency, length, decay, brightness=0.35):
    """A soft mallet tone: the fundamental, a quiet octave and a quieter twelfth, the upper ones dying
    sooner."""
    t = seconds(length)
    tone = np.sin(2 * np.pi * frequency * t)
    tone += brightness * np.sin(2 * np.pi * 2 * frequency * t) * np.exp(-t / (decay * 0.4))
    tone += 0.5 * brightness * np.sin(2 * np.pi * 3 * frequency * t) * np.exp(-t / (decay * 0.25))
    return tone * envelope(len(t), 0.004, 0.03, decay)


def place(parts, length):
    """Mixes (start time, samples) pairs into one buffer of the given length."""
    out = np.zeros(samples(length))
    for start, part in parts:
        first = samples(start)
        last = min(len(out), first + len(part))
        out[first:last] += part[: last - first]
    return out


def normalise(signal, peak):
    signal = signal - np.mean(signal)
    signal = signal * envelope(len(signal), MIN_ATTACK_S, MIN_RELEASE_S)
    return signal * (peak / np.max(np.abs(signal)))


# ---- the effects ---------------------------------------------------------------------------------

def launch():
    """A soft puff: a falling low sine under a breath of filtered noise."""
    length = 0.16
    body = np.sin(glide(520.0, 260.0, length, 0.6)) * envelope(samples(length), 0.006, 0.06, 0.06)
    breath = noise(length, 11, 1800.0) * envelope(samples(length), 0.01, 0.08, 0.05)
    return normalise(body + 1.2 * breath, PEAK_EFFECT * 0.8)


def bounce():
    """A short wooden tock off the wall."""
    length = 0.09
    t = seconds(length)
    tone = np.sin(2 * np.pi * 760.0 * t) + 0.3 * np.sin(2 * np.pi * 1520.0 * t) * np.exp(-t / 0.012)
    return normalise(tone * envelope(len(t), 0.002, 0.03, 0.022), PEAK_EFFECT * 0.6)


def stick():
    """A bubble settling into its place: a low, round plunk."""
    length = 0.12
    body = np.sin(glide(360.0, 300.0, length, 0.5)) * envelope(samples(length), 0.003, 0.04, 0.035)
    touch = noise(length, 23, 2500.0) * envelope(samples(length), 0.002, 0.02, 0.008)
    return normalise(body + 0.5 * touch, PEAK_EFFECT * 0.7)


def pop(step):
    """A bubbly pop whose pitch glides upward: a higher step of the pentatonic scale for a bigger
    group."""
    base = (C5, D5, E5, G5, A5, C6)[step]
    length = 0.17
    body = np.sin(glide(base * 0.75, base * 1.25, length, 0.35)) * envelope(samples(length), 0.003, 0.07, 0.05)
    sparkle = np.sin(glide(base * 1.5, base * 2.5, length, 0.35)) * envelope(samples(length), 0.003, 0.05, 0.02)
    burst = noise(length, 31 + step, 3000.0) * envelope(samples(length), 0.002, 0.02, 0.006)
    return normalise(body + 0.25 * sparkle + 0.35 * burst, PEAK_EFFECT)


def fall():
    """Detached bubbles dropping away: a gentle falling whistle with a slow wobble."""
    length = 0.45
    t = seconds(length)
    phase = glide(880.0, 330.0, length, 0.8) + 0.6 * np.sin(2 * np.pi * 9.0 * t)
    tone = np.sin(phase) + 0.15 * np.sin(2 * phase)
    return normalise(tone * envelope(len(t), 0.02, 0.15, 0.3), PEAK_EFFECT * 0.55)


def penalty():
    """Penalty bubbles on their way: three low, rising knocks."""
    parts = []
    for i, frequency in enumerate((G3 * 1.0, G3 * 1.26, G3 * 1.5)):
        parts.append((0.09 * i, bell(frequency, 0.2, 0.07, 0.5)))
    return normalise(place(parts, 0.42), PEAK_EFFECT * 0.8)


def row():
    """The field moving down a row: a low thump with a soft rumble after it."""
    length = 0.35
    thump = np.sin(glide(150.0, 70.0, length, 0.4)) * envelope(samples(length), 0.005, 0.1, 0.09)
    rumble = noise(length, 47, 400.0) * envelope(samples(length), 0.02, 0.15, 0.12)
    return normalise(thump + 2.5 * rumble, PEAK_EFFECT * 0.85)


def danger():
    """The bubbles one row from the bottom: two soft, falling alert tones, twice."""
    parts = []
    for i, frequency in enumerate((A5, E5, A5, E5)):
        t = seconds(0.13)
        tone = np.sin(2 * np.pi * frequency * t) + 0.2 * np.sin(4 * np.pi * frequency * t)
        parts.append((0.15 * i, tone * envelope(len(t), 0.01, 0.05)))
    return normalise(place(parts, 0.62), PEAK_EFFECT * 0.6)


def arpeggio(notes, step, hold, decay, brightness=0.35, chord=None, chord_at=None, chord_length=0.8):
    parts = [(step * i, bell(frequency, hold, decay, brightness)) for i, frequency in enumerate(notes)]
    length = step * (len(notes) - 1) + hold
    if chord is not None:
        for frequency in chord:
            parts.append((chord_at, 0.6 * bell(frequency, chord_length, chord_length * 0.45, brightness)))
        length = max(length, chord_at + chord_length)
    return place(parts, length)


def cleared():
    """Level cleared: a bright rising arpeggio that settles on its chord."""
    tune = arpeggio((C5, E5, G5, C6), 0.09, 0.35, 0.15, chord=(C5, E5, G5, C6), chord_at=0.38, chord_length=0.9)
    return normalise(tune, PEAK_JINGLE)


def won():
    """Battle won: a short fanfare, up and up again, ending on a held major chord."""
    tune = arpeggio((G4, C5, E5, G5, E5, G5, C6), 0.1, 0.3, 0.12, 0.45,
                    chord=(C5, E5, G5, C6, E6), chord_at=0.72, chord_length=1.0)
    return normalise(tune, PEAK_JINGLE)


def lost():
    """Battle lost: a slow minor line falling to a low note."""
    tune = arpeggio((G4, EB4, D4, C4), 0.22, 0.5, 0.25, 0.2, chord=(C4 / 2, G4 / 2, EB4), chord_at=0.7, chord_length=0.9)
    return normalise(lowpass(tune, 2500.0), PEAK_JINGLE)


def menu_move():
    """The menu pointer reaching a button: a tiny, quiet tick."""
    length = 0.05
    t = seconds(length)
    return normalise(np.sin(2 * np.pi * 1175.0 * t) * envelope(len(t), 0.002, 0.025, 0.012), PEAK_QUIET)


def menu_press():
    """A button pressed: two quick notes, up a fifth."""
    return normalise(place([(0.0, bell(E5, 0.08, 0.03)), (0.06, bell(note(14), 0.14, 0.05))], 0.2), PEAK_QUIET * 1.3)


EFFECTS = [
    ("launch", launch), ("bounce", bounce), ("stick", stick), ("fall", fall), ("penalty", penalty),
    ("row", row), ("danger", danger), ("cleared", cleared), ("won", won), ("lost", lost),
    ("menu_move", menu_move), ("menu_press", menu_press),
] + [(f"pop{step + 1}", (lambda step=step: pop(step))) for step in range(POP_STEPS)]


def write_wav(path, signal):
    samples = np.clip(np.round(signal * 32767.0), -32767, 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(samples.tobytes())


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sfx")
    root = os.path.normpath(root)
    os.makedirs(root, exist_ok=True)
    for name, make in EFFECTS:
        signal = make()
        write_wav(os.path.join(root, name + ".wav"), signal)
        print(f"make_sfx: {name}.wav {len(signal) / RATE:.2f} s, peak {np.max(np.abs(signal)):.2f}", flush=True)
    print(f"make_sfx: done, sounds in {root}")


if __name__ == "__main__":
    main()
