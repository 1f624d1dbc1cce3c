#!/usr/bin/python3
"""Writes the solo level set levels/level1.txt ... from the designs below.

Each design is drawn as the file shows it: even rows as "a b c ...", odd (shifted) rows indented by one
space, so the text has the real hexagonal layout. '0'-'7' are colours (0 green, 1 orange, 2 blue,
3 red, 4 magenta, 5 yellow, 6 cyan, 7 black), '8' a neutral bubble, '-' a hole. The first line is
"S <name>" for the short 8-column field or "L <name>" for the long 17-column field.

The script refuses a design that the game or the level checker would refuse: a row longer than it
holds, a bubble that does not hang from row 0, a bubble below row 9, no coloured bubble.
Usage: tools/make_levels.py [--stats]
"""

import math
import os
import sys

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
0 0 0 0 1 1 1 1
 0 0 0 1 1 1 1
0 0 0 0 1 1 1 1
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
- 3 3 - - 3 3 -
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
- - 5 5 5 5 - -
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
3 3 3 3 3 3 3 3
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
5 5 5 5 5 5 5 5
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
4 4 4 4 4 4 4 4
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
- - - 6 6 - - -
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


# ---- The playing order: two or three colours and shallow fields first, then more colours, neutral
# bubbles from level 19 on, and all eight colours with neutral structures at the end. Long fields are
# spread through the set. ----

ORDER = [
    "First Bubbles", "Twin Drops", "Diagonals", "Three Stripes", "Funnel",              # 1-5
    "Bunting", "Heart", "Arrow", "Ladder", "Fish",                                      # 6-10
    "Hourglass", "Curtains", "Rainbow", "Smile", "Letter Z",                            # 11-15
    "Diamond", "Crown", "Spiral", "Stone Columns", "Chandelier",                        # 16-20
    "Twin Hearts", "Lantern", "Chevrons", "Ribbons", "Cage",                            # 21-25
    "Tabby", "Flower", "Patchwork", "Letter T", "Anchor",                               # 26-30
    "Portcullis", "Castle Wall", "Mushroom", "Rocket", "Butterfly",                     # 31-35
    "Snowflake", "Keyhole", "Great Wall", "Owl", "Icicles",                             # 36-40
    "Web", "Letter E", "Jellyfish", "Stained Glass", "Bell",                            # 41-45
    "Tiles", "Comet", "Prism", "Aquarium", "Totem",                                     # 46-50
    "Pyramid", "Beehive", "Skyline", "Serpent", "Rosette",                              # 51-55
    "Arcade", "Storm", "Trellis", "Crystal", "Aurora",                                  # 56-60
    "Mosaic", "Citadel", "Labyrinth", "Grand Finale",                                   # 61-64
]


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


def largest_group(grid):
    best, done = 0, set()
    for r, row in enumerate(grid):
        for c, v in enumerate(row):
            if 0 <= v < 8 and (c, r) not in done:
                group = flood(grid, [(c, r)], lambda w, v=v: w == v)
                done |= group
                best = max(best, len(group))
    return best


def render(layout, name, columns, grid):
    out = [f"{layout} {name}"]
    for r, row in enumerate(grid):
        text = " ".join("-" if v < 0 else str(v) for v in row)
        out.append((" " if r % 2 else "") + text)
    return "\n".join(out) + "\nF\n"


def main():
    directory = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "levels")
    stats = "--stats" in sys.argv
    write = "--check" not in sys.argv
    if sorted(ORDER) != sorted(DESIGNS):
        raise ValueError(f"ORDER and DESIGNS differ: {set(ORDER) ^ set(DESIGNS)}")
    for number, name in enumerate(ORDER, 1):
        text = DESIGNS[name]
        layout, name, columns, grid = parse(text)
        check(layout, name, columns, grid)
        if stats:
            values = [v for row in grid for v in row if v >= 0]
            colours = sorted({v for v in values if v < 8})
            print(f"{number:3} {layout} {name:18} colours {len(colours)} rows {len(grid):2} "
                  f"bubbles {len(values):3} neutral {values.count(8):2} group {largest_group(grid):2}")
        if write:
            with open(os.path.join(directory, f"level{number}.txt"), "w", newline="\n") as f:
                f.write(render(layout, name, columns, grid))
    if not write:
        return
    for stale in range(len(ORDER) + 1, 1000):
        path = os.path.join(directory, f"level{stale}.txt")
        if os.path.exists(path):
            os.remove(path)


if __name__ == "__main__":
    main()
