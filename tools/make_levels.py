#!/usr/bin/python3
"""Writes the solo level set levels/level1.txt ... level100.txt and its table docs/levels.md.

Candidates come from two sources: the drawn designs below, each drawn as the file shows it (even rows as
"a b c ...", odd, shifted rows indented by one space, so the text has the real hexagonal layout), and
fields of colour clumps made by a seeded generator (same output on every run). '0'-'7' are colours
(0 green, 1 orange, 2 blue, 3 red, 4 magenta, 5 yellow, 6 cyan, 7 black), '8' a neutral bubble, '-' a
hole. The first line is "S <name>" for the short 8-column field or "L <name>" for the long 17-column
field; the game skips it when it lays the field out, and shows the name.

Every candidate is measured by the level meter (build/level_meter, tools/level_meter.cpp) in a scratch
directory; the set is then picked position by position along a target curve of the strong player's
median shots (PLAN, target()), within the meter's loss bound and one-shot rule, each stage of PLAN
bringing one new thing. Finally the meter measures the written set, checks the curve and writes
docs/levels.md: that is the acceptance gate, and the script fails when it does.

The script refuses a design that the game or the level checker would refuse: a row longer than it
holds, a bubble that does not hang from row 0, a bubble below row 9, no coloured bubble, a coloured
bubble walled in by neutral ones.
Usage: /usr/bin/python3 tools/make_levels.py [--meter build/level_meter] [--stats]   (a few minutes)
"""

import argparse
import math
import os
import random
import subprocess
import sys
import tempfile

ROWS = 14
DEEPEST_ROW = 9  # three ceiling drops before the losing row
COLUMNS = {"S": 8, "L": 17}

DESIGNS = {}  # name -> the design's text, first line included


def level(text):
    text = text.strip("\n")
    name = text.split("\n")[0][2:].strip()
    assert name not in DESIGNS, name
    DESIGNS[name] = text

def pattern(header, rows, colour_of):
    """A design drawn by a rule: colour_of(column, row, x) gives the cell's character, x being the
    cell's position in columns (odd rows sit half a column to the right)."""
    columns = COLUMNS[header[0]]
    lines = [header]
    for r in range(rows):
        cells = [colour_of(c, r, c + 0.5 * (r % 2)) for c in range(columns - r % 2)]
        lines.append((" " if r % 2 else "") + " ".join(cells))
    level("\n".join(lines))


# ---- Designs (the playing order is ORDER, at the end) ----

level("""
S First Bubbles
0 0 1 1 0 0 1 1
 0 1 1 0 0 1 1
1 1 0 0 1 1 0 0
""")

level("""
S Twin Drops
0 0 0 0 1 1 1 1
 0 0 0 - 1 1 1
- 0 0 - - 1 1 -
 - 0 - - - 1 -
""")

level("""
S Three Stripes
0 0 0 0 0 0 0 0
 1 1 1 1 1 1 1
2 2 2 2 2 2 2 2
 0 0 0 0 0 0 0
""")

level("""
S Diagonals
1 1 2 2 1 1 2 2
 1 2 2 1 1 2 2
2 2 1 1 2 2 1 1
 2 1 1 2 2 1 1
1 1 2 2 1 1 2 2
""")

level("""
S Funnel
2 2 2 2 2 2 2 2
 1 1 1 1 1 1 1
- 0 0 0 0 0 0 -
 - 2 2 2 2 2 -
- - 1 1 1 1 - -
 - - 0 0 0 - -
""")

level("""
L Bunting
0 0 0 1 1 1 2 2 2 0 0 0 1 1 1 2 2
 0 0 - 1 1 - 2 2 - 0 0 - 1 1 - 2
- 0 - - 1 - - 2 - - 0 - - 1 - - 2
""")

level("""
S Arrow
1 1 1 0 0 1 1 1
 - - 0 0 0 - -
- - - 0 0 - - -
 - 2 2 0 2 2 -
- - 2 2 2 2 - -
 - - 2 2 2 - -
- - - 2 2 - - -
""")

level("""
S Heart
- 1 1 - - 1 1 -
 3 4 3 - 3 4 3
3 4 4 3 3 4 4 3
 3 4 4 1 4 4 3
- 3 4 4 4 4 3 -
 - 3 4 4 4 3 -
- - 3 4 4 3 - -
 - - 3 3 3 - -
""")

level("""
S Ladder
0 5 5 5 5 5 5 0
 0 - - - - - 0
0 2 2 2 2 2 2 0
 0 - - - - - 0
0 5 5 5 5 5 5 0
 0 - - - - - 0
0 2 2 2 2 2 2 0
""")

level("""
S Curtains
0 0 1 1 2 2 3 3
 0 1 1 2 2 3 3
0 0 1 1 2 2 3 3
 0 1 1 2 2 3 3
0 0 1 1 2 2 3 3
""")

level("""
S Smile
- - 5 1 1 5 - -
 - 5 1 1 1 5 -
- 5 2 1 1 2 5 -
 5 1 1 1 1 1 5
5 1 3 1 1 3 1 5
 5 1 3 3 3 1 5
- 5 1 1 1 1 5 -
 - 5 5 5 5 5 -
""")

level("""
S Letter Z
2 2 3 3 3 3 3 3
 2 2 2 2 2 3 3
0 0 0 0 3 3 0 0
 6 6 3 3 6 6 6
0 3 3 0 0 0 0 0
 3 3 3 3 3 3 3
""")

level("""
L Rainbow
0 1 2 3 - - - - - - - - - 3 2 1 0
 0 1 2 3 - - - - - - - - 3 2 1 0
- 0 1 2 3 - - - - - - - 3 2 1 0 -
 - 0 1 2 3 3 - - - - 3 3 2 1 0 -
- - 0 1 2 3 3 3 3 3 3 3 2 1 0 - -
 - - 0 1 2 2 2 2 2 2 2 2 1 0 - -
- - - 0 1 1 1 1 1 1 1 1 1 0 - - -
 - - - 0 0 0 0 0 0 0 0 0 0 - - -
""")

level("""
S Diamond
5 5 5 4 4 5 5 5
 5 5 4 2 4 5 5
5 5 4 2 2 4 5 5
 5 4 2 0 2 4 5
5 4 2 0 0 2 4 5
 5 4 2 0 2 4 5
- 5 4 2 2 4 5 -
 - - 5 4 5 - -
""")

level("""
S Crown
1 5 5 5 5 5 5 1
 5 3 5 2 5 3 5
1 5 5 1 1 5 5 1
 5 - 5 - 5 - 5
5 - - 5 5 - - 5
 3 - - 2 - - 3
""")

level("""
S Spiral
2 2 2 2 2 2 2 2
 1 1 1 1 1 1 2
2 1 0 0 0 0 1 2
 2 1 0 3 3 0 1
2 1 0 3 - 0 1 2
 2 1 0 0 0 1 2
2 1 1 1 1 1 1 2
 2 2 2 2 2 2 2
""")

level("""
S Hourglass
4 4 4 5 5 4 4 4
 4 5 5 5 5 5 4
- 4 5 5 5 5 4 -
 - 4 5 5 5 4 -
- - 4 5 5 4 - -
 - 4 5 5 5 4 -
- 4 2 2 2 2 4 -
 4 2 2 2 2 2 4
4 4 4 4 4 4 4 4
""")

level("""
S Fish
- - - 6 2 - - -
 - - 6 2 6 - 6
- 6 2 2 2 6 6 6
 6 2 3 2 2 6 6
- 6 2 2 2 6 6 6
 - - 6 2 6 - 6
- - - 6 6 - - -
""")

level("""
S Stone Columns
1 8 2 8 3 8 0 8
 1 8 2 8 3 8 0
1 8 2 8 3 8 0 8
 1 - 2 - 3 - 0
1 - 2 - 3 - 0 -
 1 - 2 - 3 - 0
""")

level("""
L Twin Hearts
- 3 3 - - 3 3 - - - 4 4 - - 4 4 -
 3 5 3 - 3 5 3 - - 4 1 4 - 4 1 4
3 5 5 3 3 5 5 3 - 4 1 1 4 4 1 1 4
 3 5 5 1 5 5 3 - - 4 1 1 5 1 1 4
- 3 5 5 5 5 3 - - - 4 1 1 1 1 4 -
 - 3 5 5 5 3 - - - - 4 1 1 1 4 -
- - 3 5 5 3 - - - - - 4 1 1 4 - -
 - - 3 3 3 - - - - - - 4 4 4 - -
""")

level("""
S Cage
8 8 8 8 8 8 8 8
 8 0 1 2 3 4 8
8 1 2 3 4 0 1 8
 8 2 3 4 0 1 8
8 3 4 0 1 2 3 8
 8 4 0 1 2 3 8
8 0 1 - - 3 4 8
""")

level("""
S Chandelier
- - - 8 8 - - -
 - - - 8 - - -
- - 8 8 8 8 - -
 - 5 2 5 2 5 -
- 3 1 2 2 1 3 -
 3 1 2 5 2 1 3
3 - 2 - - 2 - 3
 5 - - - - - 5
""")

level("""
S Chevrons
0 1 2 3 3 2 1 0
 0 1 2 3 2 1 0
1 2 3 4 4 3 2 1
 1 2 3 4 3 2 1
2 3 4 0 0 4 3 2
 2 3 4 0 4 3 2
""")

level("""
S Tabby
7 - - - - - - 7
 7 7 - - - 7 7
1 1 7 1 1 7 1 1
 7 2 7 1 7 2 7
1 1 7 3 3 7 1 1
 7 7 1 4 1 7 7
- 1 1 7 7 1 1 -
""")

level("""
S Ribbons
0 1 2 3 4 0 1 2
 1 2 3 4 0 1 2
1 2 3 4 0 1 2 3
 2 3 4 0 1 2 3
2 3 4 0 1 2 3 4
 3 4 0 1 2 3 4
""")

level("""
L Castle Wall
0 0 1 1 2 2 3 3 4 4 5 5 0 0 1 1 2
 8 0 1 8 2 3 8 4 5 8 0 1 8 2 3 8
2 2 3 3 4 4 5 5 0 0 1 1 2 2 3 3 4
 8 3 4 8 5 0 8 1 2 8 3 4 8 5 0 8
4 4 5 5 0 0 1 1 2 2 3 3 4 4 5 5 0
 8 - - 8 - - 8 - - 8 - - 8 - - 8
""")

level("""
S Patchwork
0 0 1 1 2 2 3 3
 0 0 1 1 2 2 3
4 4 0 0 1 1 2 2
 4 4 0 0 1 1 2
3 3 4 4 0 0 1 1
 3 3 4 4 0 0 1
2 2 3 3 4 4 0 0
 2 2 3 3 4 4 0
""")

level("""
S Letter T
8 8 8 8 8 8 8 8
 0 1 8 8 8 2 3
0 1 2 8 8 3 4 0
 1 2 3 8 4 0 1
1 2 3 8 8 4 0 1
 2 3 4 8 0 1 2
2 3 4 8 8 0 1 2
""")

level("""
S Mushroom
- 3 3 5 5 3 3 -
 3 5 3 3 3 5 3
3 3 5 3 3 5 3 3
 4 4 1 4 1 4 4
- - - 1 1 - - -
 - - 0 1 0 - -
- - - 2 2 - - -
 - - 0 2 0 - -
""")

level("""
S Portcullis
8 8 1 2 3 4 8 8
 8 1 2 3 4 5 8
8 8 3 4 5 1 8 8
 8 3 4 5 1 2 8
8 8 5 1 2 3 8 8
 8 5 1 2 3 4 8
8 8 - - - - 8 8
 8 - - - - - 8
""")

level("""
S Rocket
- 1 5 3 3 5 1 -
 - 1 5 3 5 1 -
- 4 4 1 1 4 4 -
 4 2 2 6 2 2 4
4 - 2 6 6 2 - 4
 - 2 6 5 6 2 -
- - 2 2 2 2 - -
 - - 3 2 3 - -
- - - 3 3 - - -
""")

level("""
L Great Wall
0 0 1 1 2 2 3 3 4 4 5 5 0 0 1 1 2
 8 0 1 8 2 3 8 4 5 8 0 1 8 2 3 8
2 2 3 3 4 4 5 5 0 0 1 1 2 2 3 3 4
 8 3 4 8 5 0 8 1 2 8 3 4 8 5 0 8
4 4 5 5 0 0 1 1 2 2 3 3 4 4 5 5 0
 8 5 0 8 1 2 8 3 4 8 5 0 8 1 2 8
1 1 2 2 3 3 4 4 5 5 0 0 1 1 2 2 3
 8 - - 8 - - 8 - - 8 - - 8 - - 8
""")

level("""
S Butterfly
4 - - 7 7 - - 4
 4 4 - 7 - 4 4
4 2 4 7 7 4 2 4
 4 6 4 7 4 6 4
5 4 1 7 7 1 4 5
 5 1 5 7 5 1 5
- 5 5 7 7 5 5 -
 - - - 7 - - -
""")

level("""
S Keyhole
0 1 2 8 8 3 4 5
 0 1 8 - 8 4 5
2 3 8 - - 8 0 1
 2 3 8 - 8 0 1
4 5 5 8 8 0 2 3
 4 5 8 - 8 2 3
0 1 8 - - 8 4 5
""")

level("""
S Snowflake
- - 2 - - 2 - -
 - 1 6 - 6 1 -
- - 3 6 6 3 - -
 4 6 6 5 6 6 4
- - 3 6 6 3 - -
 - 1 6 - 6 1 -
- - 2 - - 2 - -
""")

level("""
S Web
8 0 1 8 8 2 3 8
 8 - 8 8 8 - 8
4 8 5 8 8 0 8 1
 - - 8 - 8 - -
2 8 3 8 8 4 8 5
 - 8 - 8 - 8 -
- 0 1 - - 2 3 -
""")

level("""
S Letter E
0 1 2 3 4 5 0 1
 2 3 4 5 0 1 2
7 7 7 7 7 7 3 4
 7 4 5 0 1 2 3
7 7 7 7 7 5 0 1
 7 1 2 3 4 5 0
7 7 7 7 7 7 1 2
""")

level("""
S Flower
- - - 0 0 - - -
 - - 0 0 0 - -
- - - 0 0 - - -
 - - 4 0 6 - -
- 6 4 1 1 6 4 -
 4 6 1 3 1 4 6
- 4 6 1 1 4 6 -
 - - 4 6 4 - -
""")

level("""
L Aquarium
8 - - - 8 - - - 8 - - - 8 - - - 8
 8 1 1 - 8 - - - 8 4 4 - 8 - - 8
8 1 3 1 8 - 2 2 8 4 5 4 8 - 6 6 8
 8 1 1 - 8 2 3 2 8 4 4 - 8 6 0 6
8 - - - 8 - 2 2 8 - - - 8 - 6 6 8
 8 5 5 - 8 - - - 8 0 0 - 8 3 3 8
8 5 7 5 8 - - - 8 0 1 0 8 3 2 3 8
 8 5 5 - 8 - - - 8 0 0 - 8 3 3 8
""")

level("""
S Owl
7 - - - - - - 7
 7 1 1 1 1 1 7
1 5 5 1 1 5 5 1
 5 7 5 1 5 7 5
1 5 5 3 3 5 5 1
 1 2 1 3 1 2 1
- 1 2 1 1 2 1 -
 - 1 2 1 2 1 -
- - 6 - - 6 - -
""")

level("""
L Skyline
8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8 8
 5 5 - - 1 - - 6 6 - - 2 - - 7 7
2 2 2 - 4 4 - 3 3 3 - 0 0 - 1 1 1
 5 5 - - 1 - - 6 6 - - 2 - - 7 7
2 2 2 - 4 4 - 3 3 3 - 0 0 - 1 1 1
 5 5 - - - - - 6 6 - - 2 - - 7 7
2 2 2 - - - - 3 3 3 - - - - 1 1 1
 5 5 - - - - - 6 6 - - - - - - -
- - - - - - - 3 3 3 - - - - - - -
""")

level("""
S Anchor
- - - 8 8 - - -
 - - - 8 - - -
- - 2 3 3 2 - -
 - 2 - 7 - 2 -
- - 2 7 7 2 - -
 4 - - 7 - - 4
4 4 - 7 7 - 4 4
 - 4 5 7 5 4 -
- - - 5 5 - - -
""")

level("""
S Lantern
- - - 8 8 - - -
 - - - 8 - - -
- - 8 8 8 8 - -
 - 3 1 3 1 3 -
- 3 5 1 1 5 3 -
 3 5 1 5 1 5 3
- 3 5 1 1 5 3 -
 - 3 1 3 1 3 -
- - 8 8 8 8 - -
 - - - 6 - - -
""")

level("""
S Bell
- - - 8 8 - - -
 - - 3 3 3 - -
- - 3 1 1 3 - -
 - 3 1 2 1 3 -
- 3 1 2 2 1 3 -
 3 1 2 4 2 1 3
3 1 2 4 4 2 1 3
 5 5 5 6 5 5 5
- - - 7 7 - - -
""")

level("""
S Icicles
8 6 2 8 8 2 6 8
 8 2 6 8 6 2 8
8 1 5 8 8 5 1 8
 8 4 0 8 0 4 8
8 0 4 8 8 4 0 8
 - 5 1 8 1 5 -
- - 6 8 8 6 - -
 - - - 8 - - -
""")

level("""
S Jellyfish
- 4 6 4 4 6 4 -
 4 6 2 6 2 6 4
4 2 6 4 4 6 2 4
 6 4 2 4 2 4 6
3 - 5 - - 5 - 3
 3 - 5 - 5 - 3
1 - - 7 7 - - 1
 1 - - 7 - - 1
- - - 7 7 - - -
""")

level("""
S Prism
0 1 2 3 4 5 6 7
 0 1 2 3 4 5 6
- 0 1 2 3 4 5 -
 - 0 1 2 3 4 -
- - 0 1 2 3 - -
 - - 0 1 2 - -
- - - 0 1 - - -
 - - - 0 - - -
""")

level("""
S Tiles
0 0 1 1 2 2 3 3
 4 5 5 6 6 0 4
1 1 2 2 3 3 4 4
 5 6 6 0 0 1 5
2 2 3 3 4 4 5 5
 6 0 0 1 1 2 6
3 3 4 4 5 5 6 6
 0 1 1 2 2 3 0
""")

# Lead rivets on a diamond lattice, panes of seven colours between them.
pattern("L Stained Glass", 8, lambda c, r, x:
        "8" if r % 2 == 0 and (c + 2 * (r // 2 % 2)) % 4 == 0
        else "0134562"[(int((x + 2 * (r // 2 % 2)) // 4) * 3 + r // 2) % 7])

level("""
S Totem
3 3 1 1 1 1 3 3
 3 7 1 1 1 7 3
5 1 1 2 2 1 1 5
 5 1 4 4 4 1 5
0 0 6 6 6 6 0 0
 0 7 6 6 6 7 0
2 6 6 3 3 6 6 2
 2 6 5 5 5 6 2
- 4 4 - - 4 4 -
""")

level("""
S Comet
0 6 2 - - - - -
 6 2 6 - - - -
- 2 6 2 6 - - -
 - 6 2 6 2 - -
- - 5 1 5 1 5 -
 - - 1 5 3 5 1
- - - 5 3 4 3 5
 - - - 1 4 4 1
- - - - 3 3 3 -
""")

level("""
S Beehive
7 5 5 0 0 1 1 7
 5 8 5 0 1 8 1
0 5 5 3 3 1 1 0
 7 0 3 8 3 0 7
0 4 4 3 3 6 6 0
 4 8 4 7 6 8 6
0 4 4 2 2 6 6 0
 - 0 2 8 2 0 -
- - - 2 2 - - -
""")

level("""
S Mosaic
0 1 2 3 3 2 1 0
 4 5 6 7 6 5 4
2 3 0 1 1 0 3 2
 6 7 4 5 4 7 6
1 0 3 2 2 3 0 1
 5 4 7 6 7 4 5
""")

level("""
L Arcade
0 0 1 1 2 - 3 3 4 4 5 - 6 6 7 7 0
 1 2 2 3 - - 4 5 5 6 - - 7 0 0 1
3 - 8 - 4 - 5 - 8 - 6 - 7 - 8 - 0
 3 - 7 4 - - 5 - 1 6 - - 7 - 2 0
5 - 7 2 5 - 1 - 1 3 2 - 4 - 2 5 4
 6 - - 1 - - 7 - - 0 - - 3 - - 5
6 - - - 1 - 7 - - - 0 - 3 - - - 5
""")

level("""
S Pyramid
- - - 3 3 - - -
 - - 5 1 5 - -
- - 2 4 4 2 - -
 - 6 0 7 0 6 -
- 1 3 5 5 3 1 -
 4 2 6 0 6 2 4
7 0 1 2 2 1 0 7
""")

level("""
S Storm
8 8 8 8 8 8 8 8
 8 8 8 8 8 8 8
2 6 - 5 5 - 6 2
 2 - - 5 - - 2
6 2 - - 5 - 2 6
 6 - - - 5 - 6
1 6 - - 5 5 6 1
 3 - - - 7 - 3
4 - - - 7 0 - 4
""")

level("""
L Labyrinth
0 1 8 2 3 4 8 5 6 7 8 0 1 2 8 3 4
 1 0 8 3 2 4 8 6 5 7 8 1 0 2 8 4
2 3 8 5 5 1 8 7 7 0 8 3 3 6 8 2 2
 2 4 8 1 6 6 8 0 4 4 8 6 5 5 8 1
4 4 8 3 3 7 7 1 0 0 8 5 4 4 8 6 6
 5 7 8 3 2 7 1 1 5 0 8 4 2 6 6 3
5 7 8 2 2 - 3 3 5 5 8 2 2 - 3 7 7
 - 0 - 4 - - 6 6 - 5 8 - 1 1 - 0
""")

level("""
S Crystal
0 0 1 8 8 2 3 3
 4 1 1 8 2 2 5
4 6 6 8 8 7 7 5
 6 0 8 8 8 3 7
1 0 5 8 8 3 4 4
 1 5 2 8 6 4 0
- 2 2 - 8 6 0 -
 - 3 - - - 1 -
""")

level("""
S Serpent
3 3 1 1 5 5 0 0
 7 3 1 1 5 0 0
- - - - - - 2 2
 - - - - - 2 2
- - - 6 6 4 4 -
 - - 6 6 4 4 -
- 7 7 - - - - -
 7 7 - - - - -
""")

level("""
S Citadel
8 8 0 0 1 1 8 8
 8 2 2 3 3 4 8
8 5 5 6 6 7 7 8
 8 0 1 1 2 2 8
8 3 3 4 4 5 5 8
 - 6 6 7 7 0 -
- 1 1 8 8 2 2 -
 - 3 - 8 - 4 -
- - - 5 5 - - -
""")

level("""
L Grand Finale
8 0 1 2 3 4 5 6 7 6 5 4 3 2 1 0 8
 8 1 2 3 4 5 6 7 7 6 5 4 3 2 1 8
2 8 3 4 5 6 7 0 8 0 7 6 5 4 3 8 2
 3 8 4 5 6 7 0 1 1 0 7 6 5 4 8 3
4 5 8 6 7 0 1 2 8 2 1 0 7 6 8 5 4
 5 6 8 7 0 1 2 3 3 2 1 0 7 8 6 5
6 7 0 8 1 2 3 4 8 4 3 2 1 8 0 7 6
 7 0 1 8 2 3 4 5 5 4 3 2 8 1 0 7
- 1 2 - 8 4 5 6 8 6 5 4 8 - 2 1 -
""")

# Curtains of light swaying from row to row, changing colour every third row.
pattern("L Aurora", 8, lambda c, r, x:
        "20615347"[(int((x + 1.5 * math.sin(r * math.pi / 4)) // 2) + (r // 3) * 3) % 8])

# Pairs woven through a mesh of neutral knots.
pattern("S Trellis", 8, lambda c, r, x:
        "8" if r % 2 == 1 and c % 2 == 0 else "01234567"[((r // 2) * 2 + int(x // 2) * 3) % 8])


def rosette(c, r, x):
    """Eight petals around a neutral hub, the outer ring turned against the inner one."""
    dx, dy = x - 3.5, (r - 4) * 0.875  # rows are 28 apart, columns 32
    distance = math.hypot(dx, dy)
    if distance < 0.6:
        return "8"
    if distance > 4.1:
        return "-"
    sector = int((math.atan2(dy, dx) + math.pi) / (2 * math.pi) * 8 + 0.5) % 8
    return "01234567"[(sector * 3 + (1 if distance > 2.6 else 0)) % 8]


pattern("S Rosette", 9, rosette)


# ---- Generated designs ----
#
# Fields of colour clumps cut into a shape, some with neutral bubbles, drawn from a seeded generator so
# that every run of this script writes the same candidates. The set is picked from these and the drawn
# designs above by what the level meter measures (see PLAN).

ADJECTIVES = ["Amber", "Quiet", "Windy", "Silver", "Hidden", "Sunny", "Misty", "Golden", "Mossy", "Velvet",
              "Hollow", "Copper", "Gentle", "Tangled", "Crooked", "Coral", "Twilight", "Restless",
              "Painted", "Rusty", "Lonely", "Sleepy", "Marble", "Dusty", "Stormy", "Glass"]
NOUNS = ["Falls", "Reef", "Meadow", "Harbour", "Orchard", "Canyon", "Garden", "Lagoon", "Quarry", "Grove",
         "Tide", "Market", "Chimney", "Valley", "Attic", "Bridge", "Cavern", "Marsh", "Steps", "Dunes",
         "Lanterns", "Pebbles", "Kites", "Beacon", "Terrace", "Ridge"]

SHAPES = ["full", "taper", "wave", "stalactites", "arch", "steps"]
NEUTRAL_PATTERNS = ["studs", "pillars", "cap", "bars"]


def shape_mask(shape, columns, rows, rng):
    """The cells of a shape: every one hangs from row 0 through the cells above it."""
    mask = []
    phase = rng.random() * math.pi * 2
    for r in range(rows):
        width = columns - r % 2
        row = []
        for c in range(width):
            x = c + 0.5 * (r % 2)
            if shape == "full":
                keep = True
            elif shape == "taper":
                keep = r < 2 or (r / 2.0 - 0.5 <= x <= columns - 1 - r / 2.0 + 0.5)
            elif shape == "wave":
                depth = rows * (0.6 + 0.4 * math.sin(x * 2 * math.pi / (columns / 1.5) + phase))
                keep = r < max(2, depth)
            elif shape == "stalactites":
                keep = r < 2 or int(x + 0.5) % 3 != 1
            elif shape == "arch":
                keep = r < 2 or x < columns / 3.0 or x >= columns * 2 / 3.0 - 0.5
            else:  # steps: deeper to one side
                keep = r < 2 or x >= (columns * (r - 1)) / float(rows)
            row.append(keep)
        mask.append(row)
    return mask


def clumps(rng, columns, rows, palette, clump, mask):
    """Colours the shape in clumps: each cell takes the colour of a coloured neighbour above or to the
    left with probability clump, else a colour of the palette at random."""
    grid = [[-1] * (columns - r % 2) for r in range(rows)]
    for r in range(rows):
        for c in range(columns - r % 2):
            if not mask[r][c]:
                continue
            near = [cell(grid, *n) for n in neighbours(c, r)[:3]]
            near = [v for v in near if 0 <= v < 8]
            if near and rng.random() < clump:
                grid[r][c] = rng.choice(near)
            else:
                grid[r][c] = rng.choice(palette)
    return grid


def add_neutral(rng, grid, pattern):
    rows = len(grid)
    columns = len(grid[0])
    for r in range(rows):
        for c in range(len(grid[r])):
            if grid[r][c] < 0:
                continue
            if pattern == "studs":
                put = r in (1, 3, 5) and (c + r) % 4 == 0
            elif pattern == "pillars":
                put = (c == 1 or c == columns - 2) and r < rows - 1 and r % 2 == 0
            elif pattern == "cap":
                put = r == 0 and c % 2 == 1
            else:  # bars: a short bar of neutral bubbles in the middle of row 2
                put = r == 2 and columns // 3 <= c < columns - columns // 3
            if put:
                grid[r][c] = 8
    return grid


def generated(name, layout, rows, colours, clump, shape, neutral, seed):
    rng = random.Random(seed)
    columns = COLUMNS[layout]
    palette = sorted(rng.sample(range(8), colours))
    mask = shape_mask(shape, columns, rows, rng)
    for _ in range(100):
        grid = clumps(rng, columns, rows, palette, clump, mask)
        if neutral:
            grid = add_neutral(rng, grid, neutral)
        top = [(c, 0) for c, v in enumerate(grid[0]) if v >= 0]
        hanging = flood(grid, top, lambda v: v >= 0)
        grid = [[v if (c, r) in hanging else -1 for c, v in enumerate(row)] for r, row in enumerate(grid)]
        present = {v for row in grid for v in row if 0 <= v < 8}
        coloured = [(c, r) for r, row in enumerate(grid) for c, v in enumerate(row) if 0 <= v < 8]
        for colour in sorted(set(palette) - present):
            c, r = rng.choice(coloured)
            grid[r][c] = colour
        if len({v for row in grid for v in row if 0 <= v < 8}) != colours:
            continue
        try:
            check(layout, name, columns, grid)
        except ValueError:
            continue
        return render(layout, name, columns, grid).rsplit("F", 1)[0].strip("\n")
    raise ValueError(f"{name}: no sound field drawn")


# ---- The plan of the set ----
#
# Stages in playing order: each brings one new thing (a colour, the long field, neutral bubbles), and a
# level may use what its stage or an earlier one brought. (first level, colours, long field, neutral).
PLAN = [
    (1, 2, False, False),
    (6, 3, False, False),
    (13, 3, True, False),
    (18, 4, True, False),
    (28, 4, True, True),
    (36, 5, True, True),
    (48, 6, True, True),
    (62, 7, True, True),
    (78, 8, True, True),
]
LEVEL_COUNT = 100
FIRST_LEVEL = "First Bubbles"
LAST_LEVELS_COLOURS = 6  # the last ten levels use at least this many colours
RUNS = 24                # plays of each level, as the meter's table

# The median shots the strong player should need at each level: rising from level 1 to the last, with
# a rest every fifth level but the last, and an easier first level in each stage.
FIRST_TARGET, LAST_TARGET, CURVE_POWER = 3.0, 40.0, 1.2
REST_FACTOR = 0.7
STAGE_START_FACTOR = 0.8
# The meter's loss bound (tools/level_meter.cpp): 5 % at level 1 rising evenly to 45 % at the last.
LOSS_FIRST, LOSS_LAST = 0.05, 0.45
ONE_SHOT_LEVELS = 3
DRAWN_BONUS = 0.4    # a drawn design is preferred to a generated one this much (in log of shots)
OLD_STAGE_COST = 0.2  # a design of an earlier stage costs this much per stage


def stage_of(number):
    return max(i for i, plan in enumerate(PLAN) if plan[0] <= number)


def features(text):
    layout, name, columns, grid = parse(text)
    values = [v for row in grid for v in row if v >= 0]
    colours = len({v for v in values if v < 8})
    return colours, layout == "L", 8 in values


def earliest_stage(text):
    colours, long_field, neutral = features(text)
    for i, (_, most, long_ok, neutral_ok) in enumerate(PLAN):
        if colours <= most and (long_ok or not long_field) and (neutral_ok or not neutral):
            return i
    return None


def target(number):
    t = FIRST_TARGET + (LAST_TARGET - FIRST_TARGET) * ((number - 1) / (LEVEL_COUNT - 1)) ** CURVE_POWER
    if number % 5 == 0 and number < LEVEL_COUNT:
        t *= REST_FACTOR
    elif PLAN[stage_of(number)][0] == number:
        t *= STAGE_START_FACTOR
    return t


def loss_bound(number):
    return LOSS_FIRST + (LOSS_LAST - LOSS_FIRST) * (number - 1) / (LEVEL_COUNT - 1)


def generated_pool():
    """Candidates for every stage: its colours, both fields once the long one is in, neutral bubbles
    once they are in, shallow to deep fields, loose to tight clumps."""
    pool = {}
    names = [f"{a} {n}" for a in ADJECTIVES for n in NOUNS]
    random.Random(7).shuffle(names)
    seed = 0
    for index, (first, colours, long_ok, neutral_ok) in enumerate(PLAN):
        end = PLAN[index + 1][0] if index + 1 < len(PLAN) else LEVEL_COUNT + 1
        wanted = 2 * (end - first) + 6
        for k in range(wanted):
            seed += 1
            layout = "L" if long_ok and (k % 4 == 1 or index == 2) else "S"
            progress = k / max(1, wanted - 1)
            rows = 3 + int(progress * 5 + (seed % 3)) if layout == "S" else 3 + int(progress * 3 + seed % 2)
            rows = min(rows, DEEPEST_ROW + 1)
            clump = 0.75 - 0.35 * ((k * 7) % wanted) / wanted
            shape = SHAPES[(seed * 5) % len(SHAPES)]
            neutral = NEUTRAL_PATTERNS[seed % len(NEUTRAL_PATTERNS)] if neutral_ok and k % 2 == 0 else None
            name = names.pop()
            pool[name] = generated(name, layout, rows, colours, clump, shape, neutral, 1000 + seed)
    return pool


def measure(candidates, meter):
    """Measures the candidates with the level meter in a scratch directory; returns name -> figures."""
    figures = {}
    with tempfile.TemporaryDirectory() as root:
        os.mkdir(os.path.join(root, "levels"))
        names = list(candidates)
        for number, name in enumerate(names, 1):
            layout, name, columns, grid = parse(candidates[name])
            with open(os.path.join(root, "levels", f"level{number}.txt"), "w", newline="\n") as f:
                f.write(render(layout, name, columns, grid))
        result = subprocess.run([meter, "--root", root, "--runs", str(RUNS)], capture_output=True, text=True)
        for line in result.stdout.splitlines():
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) != 11 or not cells[0].isdigit():
                continue
            lost, runs = (int(v) for v in cells[10].split("/"))
            figures[cells[1]] = {
                "one_shot": cells[8] == "yes",
                "median": None if cells[9] == "none" else float(cells[9]),
                "lost": lost / runs,
            }
    if len(figures) != len(candidates):
        raise RuntimeError(f"the meter measured {len(figures)} of {len(candidates)} candidates")
    return figures


def choose(candidates, figures, drawn):
    """Fills the positions in order with the unused candidate whose shots come nearest the target,
    among those the curve allows there."""
    order = [FIRST_LEVEL]
    used = {FIRST_LEVEL}
    for number in range(2, LEVEL_COUNT + 1):
        stage = stage_of(number)
        starts_stage = PLAN[stage][0] == number
        best, best_cost = None, None
        for name, text in candidates.items():
            f = figures[name]
            earliest = earliest_stage(text)
            if name in used or earliest is None or earliest > stage or f["median"] is None:
                continue
            if starts_stage and earliest != stage:
                continue
            if f["one_shot"] and number > ONE_SHOT_LEVELS:
                continue
            if f["lost"] > loss_bound(number) + 1e-9:
                continue
            if number > LEVEL_COUNT - 10 and features(text)[0] < LAST_LEVELS_COLOURS:
                continue
            cost = abs(math.log(f["median"] / target(number)))
            cost += OLD_STAGE_COST * (stage - earliest) - (DRAWN_BONUS if name in drawn else 0.0)
            if best_cost is None or cost < best_cost:
                best, best_cost = name, cost
        if best is None:
            raise RuntimeError(f"no candidate fits level {number}")
        order.append(best)
        used.add(best)
    return order


# ---- Checking and writing ----

def parse(text):
    lines = text.split("\n")
    layout, name = lines[0][0], lines[0][2:].strip()
    columns = COLUMNS[layout]
    grid = []
    for r, line in enumerate(lines[1:]):
        cells = line.replace(" ", "")
        if len(cells) != columns - r % 2:
            raise ValueError(f"{name}: row {r} has {len(cells)} cells, not {columns - r % 2}")
        grid.append([-1 if ch == "-" else int(ch) for ch in cells])
    return layout, name, columns, grid


def neighbours(c, r):
    o = r % 2
    return [(c + o - 1, r - 1), (c + o, r - 1), (c - 1, r), (c + 1, r), (c + o - 1, r + 1), (c + o, r + 1)]


def cell(grid, c, r):
    if 0 <= r < len(grid) and 0 <= c < len(grid[r]):
        return grid[r][c]
    return -1


def flood(grid, starts, accept):
    seen = set(starts)
    todo = list(starts)
    while todo:
        c, r = todo.pop()
        for n in neighbours(c, r):
            inside = 0 <= n[1] < len(grid) and 0 <= n[0] < len(grid[n[1]])
            if inside and n not in seen and accept(cell(grid, *n)):
                seen.add(n)
                todo.append(n)
    return seen


def check(layout, name, columns, grid):
    """Refuses what the game or the level checker refuses, and coloured bubbles that neutral bubbles
    wall off from every shot."""
    if len(grid) > DEEPEST_ROW + 1:
        raise ValueError(f"{name}: {len(grid)} rows; nothing may start below row {DEEPEST_ROW}")
    bubbles = {(c, r) for r, row in enumerate(grid) for c, v in enumerate(row) if v >= 0}
    top = [(c, 0) for c, v in enumerate(grid[0]) if v >= 0]
    loose = bubbles - flood(grid, top, lambda v: v >= 0)
    if loose:
        raise ValueError(f"{name}: bubbles not hanging from row 0: {sorted(loose)}")
    if not any(0 <= v < 8 for row in grid for v in row):
        raise ValueError(f"{name}: no coloured bubble")
    full = grid + [[-1] * (columns - r % 2) for r in range(len(grid), ROWS)]
    below = [(c, ROWS - 1) for c in range(columns - (ROWS - 1) % 2)]
    open_cells = flood(full, below, lambda v: v != 8)
    walled = {(c, r) for (c, r) in bubbles if grid[r][c] != 8} - open_cells
    if walled:
        raise ValueError(f"{name}: coloured bubbles walled in by neutral ones: {sorted(walled)}")


def render(layout, name, columns, grid):
    out = [f"{layout} {name}"]
    for r, row in enumerate(grid):
        text = " ".join("-" if v < 0 else str(v) for v in row)
        out.append((" " if r % 2 else "") + text)
    return "\n".join(out) + "\nF\n"


def write_set(order, candidates, directory):
    for number, name in enumerate(order, 1):
        layout, name, columns, grid = parse(candidates[name])
        with open(os.path.join(directory, f"level{number}.txt"), "w", newline="\n") as f:
            f.write(render(layout, name, columns, grid))
    for stale in range(len(order) + 1, 1000):
        path = os.path.join(directory, f"level{stale}.txt")
        if os.path.exists(path):
            os.remove(path)


def main():
    parser = argparse.ArgumentParser(description="Writes levels/level1.txt ... and docs/levels.md.")
    parser.add_argument("--meter", default="build/level_meter", help="the level meter executable")
    parser.add_argument("--stats", action="store_true", help="print what the candidates measure")
    args = parser.parse_args()
    top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    candidates = dict(DESIGNS)
    drawn = set(DESIGNS)
    candidates.update(generated_pool())
    for text in candidates.values():
        check(*parse(text))
    figures = measure(candidates, args.meter)
    if args.stats:
        for name, text in candidates.items():
            f = figures[name]
            print(f"{name:20} stage {earliest_stage(text)} median {f['median']} lost {f['lost']:.2f} "
                  f"one-shot {f['one_shot']}")
    order = choose(candidates, figures, drawn)
    write_set(order, candidates, os.path.join(top, "levels"))
    # The acceptance gate: the meter measures the written set, checks the curve and writes its table.
    gate = subprocess.run([args.meter, "--root", top, "--runs", str(RUNS), "--write",
                           os.path.join(top, "docs", "levels.md")], capture_output=True, text=True)
    faults = [line for line in gate.stdout.splitlines() if not line.startswith("|")]
    print("\n".join(faults))
    if gate.returncode == 0:
        # Each level's par, the table's median shots rounded up, as the trailer line of its file.
        subprocess.run([sys.executable, os.path.join(top, "tools", "write_par.py")], check=True)
    sys.exit(gate.returncode)


if __name__ == "__main__":
    main()
