#!/usr/bin/python3
"""Writes each level's par into levels/level<n>.txt as the trailer line "PAR <shots>" after the grid's
'F': the level meter's median shots from docs/levels.md, rounded up. The grid and the name are left as
they are. Run from the repository root after `build/level_meter --write docs/levels.md`;
tools/make_levels.py calls it after it writes a new set."""
import math
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def medians(table):
    found = {}
    for line in table.read_text().splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) == 11 and cells[0].isdigit():
            found[int(cells[0])] = float(cells[9])
    return found


def main():
    pars = medians(ROOT / "docs" / "levels.md")
    if not pars:
        sys.exit("write_par: no level table in docs/levels.md")
    for level, median in sorted(pars.items()):
        path = ROOT / "levels" / f"level{level}.txt"
        text = path.read_bytes().decode("latin-1")
        end = re.search(r"^F\n?", text, re.M)
        if end is None:
            sys.exit(f"write_par: {path}: no 'F' line")
        grid = text[: end.start()] + "F\n"
        path.write_bytes((grid + f"PAR {math.ceil(median)}\n").encode("latin-1"))
    print(f"write_par: {len(pars)} levels")


if __name__ == "__main__":
    main()
