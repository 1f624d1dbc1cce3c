#!/usr/bin/python3
"""Checks that a screenshot of the game shows a text in its small font where it should: the text is
drawn from the font's own strip (gfx/fonts/16) over a screenshot taken before it showed, and the
result has to match the screenshot after, pixel for pixel within the screen's 16-bit rounding, while
differing from the one before (the text is really there, not a blank).

Usage: render_text.py check AFTER BEFORE TEXT:COLOUR:X:Y...   (game pixels, 320 x 240; COLOUR 0-8 as
the game numbers them: bleu, bleufonce, cyan, jaune, mauve, orange, rose, rouge, vert)
Exits 1, naming the text, when one does not match.
"""
import pathlib
import sys

from PIL import Image, ImageChops

COLOURS = ["bleu", "bleufonce", "cyan", "jaune", "mauve", "orange", "rose", "rouge", "vert"]
GLYPH_W, GLYPH_H = 8, 16
TOLERANCE = 24  # per channel: 5- and 6-bit channels of the screen, blended edges
FONT = pathlib.Path(__file__).resolve().parent.parent.parent / "gfx" / "fonts" / "16"


def code_of(character):
    """The glyph code, as the game's display_SetText gives it (0 for a blank cell)."""
    if "A" <= character <= "Z":
        return 1 + ord(character) - ord("A")
    if "0" <= character <= "9":
        return 27 + ord(character) - ord("0")
    return {")": 38, "(": 39, "/": 40, ".": 42, ":": 43, "!": 44, "-": 45}.get(character, 0)


def differing(a, b):
    difference = ImageChops.difference(a, b).getdata()
    return sum(1 for pixel in difference if max(pixel) > TOLERANCE)


def check(after, before, text, colour, x, y):
    strip = Image.open(FONT / f"{COLOURS[colour]}.png").convert("RGBA")
    expected = before.copy()
    for i, character in enumerate(text):
        code = code_of(character)
        if code:
            glyph = strip.crop(((code - 1) * GLYPH_W, 0, code * GLYPH_W, GLYPH_H))
            expected.alpha_composite(glyph, (x + i * GLYPH_W, y))
    box = (x, y, x + len(text) * GLYPH_W, y + GLYPH_H)
    wrong = differing(expected.crop(box), after.crop(box))
    drawn = differing(expected.crop(box), before.crop(box))
    print(f"render_text: {text} at {x},{y}: {drawn} pixels of text, {wrong} unlike the screenshot")
    return drawn >= 10 * len(text.replace(" ", "")) and wrong <= 2 * len(text)


def main():
    if len(sys.argv) < 5 or sys.argv[1] != "check":
        print(__doc__, file=sys.stderr)
        return 2
    after = Image.open(sys.argv[2]).convert("RGBA")
    before = Image.open(sys.argv[3]).convert("RGBA")
    ok = True
    for item in sys.argv[4:]:
        text, colour, x, y = item.rsplit(":", 3)
        ok &= check(after, before, text, int(colour), int(x), int(y))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
