#!/usr/bin/python3
"""Composes the game's music into music/: FastTracker 2 modules (XM) with small synthesised samples,
which SDL_mixer plays through libmikmod at little cost.

The output is committed, so the game never needs this script. Run it with Debian's Python, which has
numpy (python3-numpy), from anywhere:  /usr/bin/python3 tools/make_music.py [output directory]

Every piece is written here as a key, a tempo, a chord for every bar and a melody in scale degrees; the
accompaniment (a triangle bass, a pad holding the chord, a soft plucked arpeggio, light drums) is drawn
from the chords by a pattern each piece chooses. The instruments are single cycles of a few sine
partials (a rounded square for the melody, a triangle for the bass), whole just-tuned chords held by
one voice for the pad, and short baked drums, all with gentle envelopes: nothing shrill, nothing that
clicks. Each module's order list repeats the piece as often as it holds, so that it loops without a
seam for half an hour and more.
"""

import os
import struct
import sys

import numpy as np

# ---- samples ------------------------------------------------------------------------------------
# At note C-4 an XM sample plays at 8363 Hz; a cycle of CYCLE samples raised two octaves (relative note
# +24) sounds at 8363 * 4 / 128 = 261.3 Hz, C4 two cents flat. Every pitched sample uses that.
CYCLE = 128
BASE_RATE = 8363
PEAK = 32000


def partials(amplitudes, length=CYCLE, cycles=1):
    """One loop of length samples: the sine partials (harmonic number, amplitude), cycles times."""
    t = np.arange(length) / length
    wave = np.zeros(length)
    for harmonic, amplitude in amplitudes:
        wave += amplitude * np.sin(2 * np.pi * harmonic * cycles * t)
    return wave / np.max(np.abs(wave))


def soft_square():
    # the odd harmonics of a square, rolled off fast: hollow and round, never buzzing
    return partials([(1, 1.0), (2, 0.08), (3, 0.30), (5, 0.10), (7, 0.035)])


def triangle_bass():
    return partials([(1, 1.0), (2, 0.18), (3, 1 / 9), (5, 1 / 25)])


def mellow():
    # the arpeggio's pluck: a sine with a touch of octave and twelfth
    return partials([(1, 1.0), (2, 0.25), (3, 0.10)])


def chord(ratios):
    """A just-tuned chord in one loop: the ratios (lowest first) are whole cycles of the loop, played
    so that the lowest sounds at the note's pitch."""
    lowest = ratios[0]
    length = CYCLE * lowest
    return partials([(r, 1.0 / (1 + 0.25 * i)) for i, r in enumerate(ratios)], length=length)


DRUM_RATE = BASE_RATE  # drums are played at C-4: nothing of them lies above 4 kHz, nothing hisses


def kick():
    n = int(0.22 * DRUM_RATE)
    t = np.arange(n) / DRUM_RATE
    frequency = 45 + 75 * np.exp(-t / 0.03)
    phase = 2 * np.pi * np.cumsum(frequency) / DRUM_RATE
    envelope = np.exp(-t / 0.07) * np.minimum(1.0, t / 0.002)
    tail = np.minimum(1.0, (n - np.arange(n)) / (0.02 * DRUM_RATE))
    return np.sin(phase) * envelope * tail


def smooth_noise(n, seed, passes):
    rng = np.random.RandomState(seed)
    noise = rng.uniform(-1.0, 1.0, n)
    for _ in range(passes):  # a few moving averages: a gentle low-pass
        noise = np.convolve(noise, np.ones(3) / 3, mode="same")
    return noise / np.max(np.abs(noise))


def hat():
    n = int(0.06 * DRUM_RATE)
    t = np.arange(n) / DRUM_RATE
    noise = smooth_noise(n, 5, 1)
    noise = noise - np.convolve(noise, np.ones(5) / 5, mode="same")  # the low end taken away
    envelope = np.exp(-t / 0.012) * np.minimum(1.0, t / 0.001)
    return noise * envelope / np.max(np.abs(noise * envelope))


def rim():
    n = int(0.12 * DRUM_RATE)
    t = np.arange(n) / DRUM_RATE
    body = np.sin(2 * np.pi * 190 * t) * np.exp(-t / 0.03)
    snap = smooth_noise(n, 9, 3) * np.exp(-t / 0.02)
    envelope = np.minimum(1.0, t / 0.0015) * np.minimum(1.0, (n - np.arange(n)) / (0.01 * DRUM_RATE))
    sound = (body + 0.7 * snap) * envelope
    return sound / np.max(np.abs(sound))


# Instruments, numbered from 1 in this order. Envelopes are (tick, volume 0-64) points; the volume
# holds at the sustain point until the note is released, then fades by fadeout per tick (of 32768).
# An instrument without envelope plays its baked sample once. The longer samples (the chords, the
# drums) are 8-bit: libmikmod reads a module's samples a byte at a time through SDL_mixer, some 160
# instructions a byte, and the game reads every module at start-up; their quantisation noise lies
# some 80 dB under the music as it plays.
INSTRUMENTS = []


def instrument(name, wave, relative, loop, envelope=None, sustain=None, fadeout=0, vibrato=(0, 0, 0, 0), pan=128,
               bits=16):
    INSTRUMENTS.append(dict(name=name, wave=wave, relative=relative, loop=loop, envelope=envelope,
                            sustain=sustain, fadeout=fadeout, vibrato=vibrato, pan=pan, bits=bits))
    return len(INSTRUMENTS)


LEAD = instrument("soft square", soft_square(), 24, True, [(0, 0), (3, 64), (24, 46), (60, 40)], 3, 1400,
                  vibrato=(0, 40, 3, 14))
BASS = instrument("triangle bass", triangle_bass(), 24, True, [(0, 0), (2, 64), (30, 40), (80, 34)], 3, 1800)
MAJOR_WAVE = chord([4, 5, 6, 8])
MINOR_WAVE = chord([10, 12, 15, 20])
# a chord's loop is `lowest` cycles of CYCLE long and holds its lowest tone `lowest` times: that tone
# sounds at the note's pitch, as a single cycle would
PAD_MAJOR = instrument("pad major", MAJOR_WAVE, 24, True,
                       [(0, 0), (14, 64), (60, 52)], 2, 500, pan=104, bits=8)
PAD_MINOR = instrument("pad minor", MINOR_WAVE, 24, True,
                       [(0, 0), (14, 64), (60, 52)], 2, 500, pan=104, bits=8)
PLUCK = instrument("pluck", mellow(), 24, True, [(0, 0), (1, 64), (8, 30), (24, 8), (40, 0)], None, 2000, pan=156)
KICK = instrument("kick", kick(), 0, False, bits=8)
HAT = instrument("hat", hat(), 0, False, pan=148, bits=8)
RIM = instrument("rim", rim(), 0, False, bits=8)

# ---- notes --------------------------------------------------------------------------------------
MAJOR = [0, 2, 4, 5, 7, 9, 11]
MINOR = [0, 2, 3, 5, 7, 8, 10]
NOTE_NAMES = {"C": 0, "C#": 1, "Db": 1, "D": 2, "D#": 3, "Eb": 3, "E": 4, "F": 5, "F#": 6, "Gb": 6, "G": 7,
              "G#": 8, "Ab": 8, "A": 9, "A#": 10, "Bb": 10, "B": 11}
KEY_OFF = 97
ROWS_PER_BAR = 16  # 4/4 in sixteenths; melodies are written in eighths (two rows)
SPEED = 6          # ticks a row; the BPM field is then the tempo in beats a minute


def xm_note(midi):
    """XM note number of a MIDI note (XM 1 is C-0, MIDI 12; our samples sound C4 at C-4)."""
    note = midi - 12 + 1
    assert 1 <= note <= 96, midi
    return note


def degree_pitch(token, key, scale):
    """MIDI pitch of a scale degree: 1-9 (8 and 9 are 1 and 2 an octave up), then # or b, then ' or ,
    for each octave up or down; 1 is the key's tonic in octave 4."""
    number = int(token[0])
    octave = (number - 1) // 7
    pitch = key + scale[(number - 1) % 7] + 12 * octave
    for mark in token[1:]:
        pitch += {"#": 1, "b": -1, "'": 12, ",": -12}[mark]
    return pitch


def parse_melody(text, key, scale):
    """Bars separated by |, tokens DEGREE[:EIGHTHS] or r[:EIGHTHS] (a rest); each bar eight eighths.
    Returns (row, pitch or None, rows) events."""
    events = []
    row = 0
    for bar_index, bar in enumerate(text.split("|")):
        start = row
        for token in bar.split():
            name, _, length = token.partition(":")
            rows = 2 * int(length or 1)
            events.append((row, None if name == "r" else degree_pitch(name, key, scale), rows))
            row += rows
        assert row - start == ROWS_PER_BAR, f"bar {bar_index + 1} holds {(row - start) / 2} eighths: {bar}"
    return events


def parse_chords(text, key, scale):
    """One roman-free chord a bar: a scale degree 1-7 (its triad from the scale), m or M to force the
    quality. Returns (root pitch in octave 3, minor?) per bar."""
    chords = []
    for token in text.split():
        number = int(token[0])
        root = key - 12 + scale[number - 1]
        third = (scale[(number + 1) % 7] - scale[number - 1]) % 12
        minor = third == 3
        if token.endswith("m"):
            minor = True
        elif token.endswith("M"):
            minor = False
        chords.append((root, minor))
    return chords


# ---- the pieces ---------------------------------------------------------------------------------
# Each: a name, key, scale, tempo, chords (one a bar), sections of melody (the whole melody is the
# sections one after another, and must cover the chords), the arpeggio and drum patterns, and levels
# (XM volumes 0-64) of the lead, bass, pad, arpeggio and drums.

ARPS = {
    # chord tones in eighths: 0 root, 1 third, 2 fifth, 3 octave, 4 tenth
    "rolling": [0, 2, 3, 2, 4, 2, 3, 2],
    "gentle": [0, None, 2, None, 3, None, 2, None],
    "wave": [0, 1, 2, 3, 4, 3, 2, 1],
    "none": [None] * 8,
}
DRUMS = {
    # per sixteenth: K kick, R rim, h hat, . nothing
    "soft": "K...h...R...h...",
    "walk": "K...h.h.R...h.K.",
    "drive": "K.h.h.h.R.h.K.h.",
    "light": "....h.......h...",
    "none": "................",
}
BASSLINES = {
    # per eighth: 0 root, 4 fifth, 7 octave, - held, . silent
    "steady": "0--47-4-",
    "calm": "0---4---",
    "bounce": "0-47-047",
    "pulse": "0-0-4-0-",
}


def piece(name, key, scale, tempo, chords, melody, arp, drums, bass, levels, breather_bars=0):
    return dict(name=name, key=NOTE_NAMES[key] + 60, scale=scale, tempo=tempo, chords=chords, melody=melody,
                arp=arp, drums=drums, bass=bass, levels=levels, breather=breather_bars)


PIECES = [
    piece("menu", "C", MAJOR, 96,
          "1 6 4 5 1 6 2 5 4 5 3 6 2 5 1 1",
          "5:2 3 5 8:3 7 | 6:4 5:2 3:2 | 4:2 6 8 6:2 4:2 | 5:6 r:2 |"
          "5:2 3 5 8:3 9 | 8:2 6:2 5:2 3:2 | 2:2 4:2 6:3 5 | 5:4 7,:2 2:2 |"
          "6:2 5 4 3:2 4 5 | 5:4 2:2 r:2 | 3:2 5 6 7:2 5:2 | 6:6 r:2 |"
          "4:2 6:2 2':2 8 7 | 7:2 5:2 4:2 2:2 | 3:2 2 1 1:3 r | r:8",
          "gentle", "soft", "calm", dict(lead=44, bass=48, pad=26, arp=26, drums=30)),
    piece("shore", "F", MAJOR, 104,
          "1 5 6 4 1 5 4 4 6 3 4 5 6 3 2 5 1 5 4 1",
          "3:2 5 3 2:2 1:2 | 2:2 5,:2 7,:2 2:2 | 3:2 1 3 6:3 5 | 4:6 r:2 |"
          "3:2 5 3 2:2 1:2 | 2:2 5,:2 7,:2 2:2 | 6:2 5 4 4:2 6:2 | 4:6 r:2 |"
          "3:3 4 5:2 6:2 | 5:4 3:2 r:2 | 4:3 5 6:2 8:2 | 7:6 r:2 |"
          "8:2 7 6 3:2 1:2 | 5:3 6 5:2 3:2 | 4:2 3 2 4:2 6:2 | 5:6 r:2 |"
          "r:8 | r:8 | r:8 | r:8",
          "rolling", "walk", "steady", dict(lead=42, bass=46, pad=24, arp=22, drums=28)),
    piece("grove", "A", MINOR, 92,
          "1 6 3 7 1 6 3 5M 1 4 7 3 6 4 5M 5M",
          "5:3 6 5:2 3:2 | 3:6 r:2 | 3:2 5 6 7:2 6 5 | 5:6 r:2 |"
          "5:3 6 5:2 8:2 | 8:3 7 6:2 3:2 | 3:2 2 3 5:2 2:2 | 7,#:6 r:2 |"
          "1:3 2 3:2 4:2 | 4:4 6:2 5:2 | 7:3 6 5:2 2:2 | 3:6 r:2 |"
          "3:2 4 5 6:4 | 6:2 4:2 2:2 4:2 | 2:3 3 4:2 7,#:2 | 7,#:6 r:2",
          "wave", "soft", "calm", dict(lead=42, bass=48, pad=28, arp=20, drums=26)),
    piece("frost", "D", MAJOR, 100,
          "1 3 4 5 6 3 4 5 4 5 1 6 2 4 5 5",
          "8:3 7 6:2 5:2 | 7:4 5:4 | 6:2 4 6 8:2 6:2 | 5:6 r:2 |"
          "8:3 9 3':2 8:2 | 7:4 5:2 3:2 | 4:3 5 6:2 8:2 | 7:6 r:2 |"
          "6:2 7 8 5:2 4:2 | 5:4 2:2 r:2 | 3:2 4 5 8:2 7:2 | 6:6 r:2 |"
          "6:3 5 4:2 2:2 | 4:3 6 8:2 6:2 | 5:4 2:2 7,:2 | 2:6 r:2",
          "gentle", "light", "calm", dict(lead=40, bass=46, pad=30, arp=28, drums=24)),
    piece("dunes", "E", MINOR, 108,
          "1 6 3 7 1 6 4 5M 6 7 1 1 6 7 5M 5M",
          "1:2 3 5 8:2 7:2 | 6:3 5 3:4 | 5:2 4 3 2:2 7,:2 | 2:6 r:2 |"
          "1:2 3 5 8:2 9:2 | 8:3 7 6:4 | 6:2 5 4 6:2 5 4 | 7,#:6 r:2 |"
          "3:2 4 5 6:4 | 5:3 4 2:4 | 3:2 5 7 8:4 | 8:6 r:2 |"
          "6:2 5 4 3:2 4:2 | 5:3 6 7:4 | 2':2 8 7 5:2 4:2 | 7,#:6 r:2",
          "rolling", "walk", "bounce", dict(lead=40, bass=46, pad=22, arp=20, drums=28)),
    piece("duel", "G", MINOR, 120,
          "1 4 1 7 4 6 5M 5M 1 4 1 7 4 6 5M 5M",
          "5:3 5 4:2 3:2 | 4:3 5 3:2 1:2 | 1:3 3 5:2 8:2 | 7:4 6:2 5:2 |"
          "4:3 5 6:2 4:2 | 1':4 8:4 | 7#:3 6 5:2 4:2 | 5:6 r:2 |"
          "5:3 5 4:2 3:2 | 4:3 5 3:2 1:2 | 3:3 5 8:2 5:2 | 7:4 6:2 7:2 |"
          "8:3 7 6:2 4:2 | 6:3 5 4:2 1:2 | 2:3 3 4:2 5:2 | 7,#:6 r:2",
          "rolling", "drive", "pulse", dict(lead=42, bass=48, pad=20, arp=18, drums=30)),
    piece("jingle", "C", MAJOR, 100,
          "1 4 5 1",
          "5:2 6 7 8:4 | 6:2 8 6 4:4 | 5:2 4 3 2:2 7,:2 | 8:6 r:2",
          "gentle", "light", "calm", dict(lead=44, bass=46, pad=26, arp=24, drums=22)),
]

# Channels: the lead, the bass, the pad, the arpeggio, the drums (two: kick and rim, and hats).
CHANNELS = 6
LEAD_CH, BASS_CH, PAD_CH, ARP_CH, DRUM_CH, HAT_CH = range(CHANNELS)
ROWS_PER_PATTERN = 64  # four bars
MAX_ORDERS = 256


def compose(p):
    """Every row of the piece: rows[r][channel] = (note, instrument, volume) or KEY_OFF or None."""
    chords = parse_chords(p["chords"], p["key"], p["scale"])
    melody = parse_melody(p["melody"], p["key"], p["scale"])
    bars = len(chords)
    total = bars * ROWS_PER_BAR
    assert total % ROWS_PER_PATTERN == 0, f"{p['name']}: {bars} bars is not a whole number of patterns"
    rows = [[None] * CHANNELS for _ in range(total)]
    levels = p["levels"]
    melody_rows = sum(e[2] for e in melody)
    assert melody_rows == total, f"{p['name']}: the melody covers {melody_rows} rows, the chords {total}"
    for row, pitch, length in melody:
        if pitch is None:
            if rows[row][LEAD_CH] is None:
                rows[row][LEAD_CH] = KEY_OFF
            continue
        # a little lift on the strong beats: the melody breathes
        accent = 0 if row % 8 == 0 else -4
        rows[row][LEAD_CH] = (pitch, LEAD, levels["lead"] + accent)
        release = row + length - 1  # released a sixteenth before the next note: a soft legato
        if length >= 4 and release < total and rows[release][LEAD_CH] is None:
            rows[release][LEAD_CH] = KEY_OFF
    for bar, (root, minor) in enumerate(chords):
        first = bar * ROWS_PER_BAR
        third = 3 if minor else 4
        tones = [root, root + third, root + 7, root + 12, root + 12 + third]
        previous = chords[bar - 1] if bar > 0 else None
        if previous != (root, minor):
            rows[first][PAD_CH] = (root, PAD_MINOR if minor else PAD_MAJOR, levels["pad"])
        for eighth, tone in enumerate(ARPS[p["arp"]]):
            if tone is not None:
                rows[first + 2 * eighth][ARP_CH] = (tones[tone] + 12, PLUCK, levels["arp"] - (0 if eighth % 2 == 0 else 4))
        for eighth, step in enumerate(BASSLINES[p["bass"]]):
            row = first + 2 * eighth
            if step == "-":
                continue
            if step == ".":
                rows[row][BASS_CH] = KEY_OFF
                continue
            accent = 0 if eighth == 0 else -6
            rows[row][BASS_CH] = (root - 12 + int(step), BASS, levels["bass"] + accent)
        for sixteenth, hit in enumerate(DRUMS[p["drums"]]):
            row = first + sixteenth
            if hit == "K":
                rows[row][DRUM_CH] = (60, KICK, levels["drums"] + 8)
            elif hit == "R":
                rows[row][DRUM_CH] = (60, RIM, levels["drums"] - 6)
            elif hit == "h":
                rows[row][HAT_CH] = (60, HAT, levels["drums"] - (10 if sixteenth % 4 == 0 else 16))
    return rows


# ---- the XM file --------------------------------------------------------------------------------

def pack_cell(cell):
    """One channel of one row, packed: a flag byte then what is there."""
    note = instrument_number = volume = None
    if cell == KEY_OFF:
        note = KEY_OFF
    elif cell is not None:
        pitch, instrument_number, level = cell
        note = xm_note(pitch)
        volume = 0x10 + max(0, min(64, level))
    flags = 0x80
    data = b""
    if note is not None:
        flags |= 1
        data += bytes([note])
    if instrument_number is not None:
        flags |= 2
        data += bytes([instrument_number])
    if volume is not None:
        flags |= 4
        data += bytes([volume])
    return bytes([flags]) + data


def pattern_chunk(rows):
    data = b""
    for row in rows:
        for cell in row:
            data += pack_cell(cell)
    return struct.pack("<IBHH", 9, 0, len(rows), len(data)) + data


def envelope_block(points):
    block = b""
    for x, y in (points or []):
        block += struct.pack("<HH", x, y)
    return block.ljust(48, b"\0")


def delta_coded(wave, bits):
    """XM sample data: each sample as its difference from the one before."""
    peak, size, kind = (PEAK, 0x10000, "<u2") if bits == 16 else (126, 0x100, "u1")
    values = np.round(wave * peak).astype(np.int64)
    deltas = np.diff(np.concatenate(([0], values)))
    return ((deltas + size) % size).astype(kind).tobytes()


def instrument_chunk(ins):
    wave = ins["wave"]
    samples = len(wave)
    envelope = ins["envelope"]
    volume_type = 0
    if envelope:
        volume_type = 1 | (2 if ins["sustain"] is not None else 0)
    vibrato_type, sweep, depth, rate = ins["vibrato"]
    header = ins["name"].encode("latin-1").ljust(22, b"\0")[:22]
    body = struct.pack("<I", 40) + bytes(96)
    body += envelope_block(envelope) + envelope_block(None)
    body += bytes([len(envelope or []), 0, ins["sustain"] or 0, 0, 0, 0, 0, 0, volume_type, 0])
    body += bytes([vibrato_type, sweep, depth, rate]) + struct.pack("<H", ins["fadeout"]) + bytes(22)
    size = 4 + 22 + 1 + 2 + len(body)
    chunk = struct.pack("<I", size) + header + struct.pack("<BH", 0, 1) + body
    loop_type = 1 if ins["loop"] else 0
    relative = ins["relative"]
    width = ins["bits"] // 8
    chunk += struct.pack("<IIIBbBBbB", samples * width, 0, samples * width if ins["loop"] else 0, 64, 0,
                         loop_type | (0x10 if width == 2 else 0), ins["pan"], relative, 0)
    chunk += ins["name"].encode("latin-1").ljust(22, b"\0")[:22]
    chunk += delta_coded(wave, ins["bits"])
    return chunk


def write_xm(path, p):
    rows = compose(p)
    patterns = [rows[i:i + ROWS_PER_PATTERN] for i in range(0, len(rows), ROWS_PER_PATTERN)]
    title = f"zorbix {p['name']}".encode("latin-1").ljust(20, b"\0")
    header = b"Extended Module: " + title + b"\x1a" + b"zorbix make_music".ljust(20, b"\0")
    # The order list plays the piece over and over, as often as its 256 places hold: SDL_mixer has
    # libmikmod end a module at its last order (a jump back would end it too) and starts it again a
    # device buffer later, so the only seam comes after half an hour or more.
    order = list(range(len(patterns))) * (MAX_ORDERS // len(patterns))
    header += struct.pack("<HIHHHHHHHH", 0x0104, 276, len(order), 0, CHANNELS, len(patterns),
                          len(INSTRUMENTS), 1, SPEED, p["tempo"])
    header += bytes(order).ljust(MAX_ORDERS, b"\0")
    body = b"".join(pattern_chunk(pattern) for pattern in patterns)
    body += b"".join(instrument_chunk(ins) for ins in INSTRUMENTS)
    with open(path, "wb") as out:
        out.write(header + body)
    return len(rows) * SPEED * 2.5 / p["tempo"]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "music")
    root = os.path.normpath(root)
    os.makedirs(root, exist_ok=True)
    for p in PIECES:
        path = os.path.join(root, p["name"] + ".xm")
        seconds = write_xm(path, p)
        print(f"make_music: {p['name']}.xm {seconds:.1f} s a loop, {os.path.getsize(path)} bytes", flush=True)
    print(f"make_music: done, music in {root}")


if __name__ == "__main__":
    main()
