"""The small sprites keyed on pure white: launcher pointer, ceiling bars and penalty icons."""

import random

from PIL import Image, ImageDraw

from art_common import mix, save_bmp, scale

KEY = (255, 255, 255)


def from_rows(rows, palette):
    """A pixel-art picture from rows of palette letters; '.' is the white key."""
    image = Image.new("RGB", (len(rows[0]), len(rows)), KEY)
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c != ".":
                image.putpixel((x, y), palette[c])
    return image


# The pointer, also each dot of the aim guide: a bright bead in a near-black rim, so that it stands out
# over dark water and light bubbles alike.
POINTER = """
.kkkk.
kwhhwk
khHHhk
khHHhk
kwhhwk
.kkkk.
""".split()
POINTER_COLOURS = {"k": (20, 12, 4), "w": (255, 150, 0), "h": (255, 215, 40), "H": (255, 245, 150)}

# Penalty icons: a small red bubble worth one, a bigger spiked gold ball worth seven. The last row of each
# stays white so that stacked icons keep a one-pixel gap.
MALUS1 = """
.ooo..
orhro.
ohHrro
orrrdo
orrddo
.oddo.
..oo..
......
""".split()
MALUS1_COLOURS = {"o": (60, 0, 10), "r": (230, 40, 40), "h": (255, 140, 120), "H": (255, 215, 200),
                  "d": (150, 10, 20)}

MALUS2 = """
....o....
.o.ooo.o.
..oyyyo..
.oyhHyao.
ooyhyyaoo
.oyyaado.
..oaddo..
.o.ooo.o.
....o....
.........
""".split()
MALUS2_COLOURS = {"o": (60, 25, 0), "y": (255, 200, 30), "h": (255, 235, 130), "H": (255, 250, 210),
                  "a": (235, 130, 0), "d": (170, 70, 0)}


def ceiling_bar(width, seed):
    """A 19-pixel ceiling section: two courses of stone blocks over a riveted beam with teeth below.
    Each drop hangs a new section 14 pixels lower, over the beam of the previous one, so the stacked
    sections read as one wall."""
    rng = random.Random(seed)
    bar = Image.new("RGB", (width, 19), KEY)
    d = ImageDraw.Draw(bar)
    mortar = (40, 38, 52)
    d.rectangle((0, 0, width - 1, 13), fill=mortar)
    for course in range(2):
        y0 = course * 7
        x = -rng.randint(3, 9) if course else 0
        while x < width:
            length = rng.randint(11, 17)
            x1 = min(width - 1, x + length - 2)
            x0 = max(0, x)
            stone = mix((112, 118, 140), (138, 128, 120), rng.random())
            stone = scale(stone, rng.uniform(0.9, 1.08))
            d.rectangle((x0, y0, x1, y0 + 5), fill=stone)
            d.line((x0, y0, x1, y0), fill=mix(stone, (230, 230, 240), 0.45))
            d.line((x0, y0 + 5, x1, y0 + 5), fill=scale(stone, 0.7))
            if x1 - x0 > 4:
                for _ in range(2):
                    px, py = rng.randint(x0 + 1, x1 - 1), rng.randint(y0 + 1, y0 + 4)
                    bar.putpixel((px, py), scale(stone, 0.85))
            x += length
    # The beam.
    beam = (72, 66, 84)
    d.rectangle((0, 14, width - 1, 16), fill=beam)
    d.line((0, 14, width - 1, 14), fill=(120, 112, 135))
    d.line((0, 16, width - 1, 16), fill=(38, 34, 46))
    for x in range(4, width - 2, 16):
        bar.putpixel((x, 15), (190, 180, 150))
        bar.putpixel((x + 1, 15), (110, 100, 80))
    # Teeth hanging from the beam, pointing at the bubbles below.
    for x in range(1, width - 3, 8):
        d.polygon(((x, 17), (x + 4, 17), (x + 2, 18)), fill=(58, 52, 68))
        bar.putpixel((x + 1, 17), (110, 104, 124))
    return bar


def make_sprites(root):
    save_bmp(from_rows(POINTER, POINTER_COLOURS), f"{root}/bubbles_stuff/rond_angle.bmp")
    save_bmp(from_rows(MALUS1, MALUS1_COLOURS), f"{root}/bubbles_stuff/malus1.bmp")
    save_bmp(from_rows(MALUS2, MALUS2_COLOURS), f"{root}/bubbles_stuff/malus2.bmp")
    save_bmp(ceiling_bar(128, 41), f"{root}/bubbles_stuff/offset_court.bmp")
    save_bmp(ceiling_bar(272, 42), f"{root}/bubbles_stuff/offset_long.bmp")
