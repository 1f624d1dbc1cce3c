"""The bitmap font: one blocky glyph design drawn pixel-exact at the small size and smooth at the larger ones."""

from PIL import Image, ImageChops, ImageFilter

from art_common import clamp, dilate, mix, save_png, scale, soften

GLYPH_COUNT = 46
CORE_ROWS = 10

# Glyph designs on a grid six units wide (M and W seven) and ten high; '#' is ink. Keyed by glyph code.
DESIGNS = {
    1: """..##.. .####. ##..## ##..## ##..## ###### ###### ##..## ##..## ##..##""",      # A
    2: """#####. ###### ##..## ##..## #####. #####. ##..## ##..## ###### #####.""",      # B
    3: """.####. ###### ##..## ##.... ##.... ##.... ##.... ##..## ###### .####.""",      # C
    4: """####.. #####. ##.### ##..## ##..## ##..## ##..## ##.### #####. ####..""",      # D
    5: """###### ###### ##.... ##.... #####. #####. ##.... ##.... ###### ######""",      # E
    6: """###### ###### ##.... ##.... #####. #####. ##.... ##.... ##.... ##....""",      # F
    7: """.####. ###### ##..## ##.... ##.... ##.### ##.### ##..## ###### .####.""",      # G
    8: """##..## ##..## ##..## ##..## ###### ###### ##..## ##..## ##..## ##..##""",      # H
    9: """###### ###### ..##.. ..##.. ..##.. ..##.. ..##.. ..##.. ###### ######""",      # I
    10: """..#### ..#### ....## ....## ....## ....## ##..## ##..## ###### .####.""",     # J
    11: """##..## ##.### ##.##. ####.. ###... ###... ####.. ##.##. ##.### ##..##""",     # K
    12: """##.... ##.... ##.... ##.... ##.... ##.... ##.... ##.... ###### ######""",     # L
    13: """##...## ###.### ####### ##.#.## ##...## ##...## ##...## ##...## ##...## ##...##""",  # M
    14: """##..## ##..## ###.## ###.## ###### ###### ##.### ##.### ##..## ##..##""",     # N
    15: """.####. ###### ##..## ##..## ##..## ##..## ##..## ##..## ###### .####.""",     # O
    16: """#####. ###### ##..## ##..## ###### #####. ##.... ##.... ##.... ##....""",     # P
    17: """.####. ###### ##..## ##..## ##..## ##..## ##.### ##.##. ###### .##.##""",     # Q
    18: """#####. ###### ##..## ##..## ###### #####. ##.##. ##.### ##..## ##..##""",     # R
    19: """.####. ###### ##..## ##.... #####. .##### ....## ##..## ###### .####.""",     # S
    20: """###### ###### ..##.. ..##.. ..##.. ..##.. ..##.. ..##.. ..##.. ..##..""",     # T
    21: """##..## ##..## ##..## ##..## ##..## ##..## ##..## ##..## ###### .####.""",     # U
    22: """##..## ##..## ##..## ##..## ##..## ##..## ##..## .####. .####. ..##..""",     # V
    23: """##...## ##...## ##...## ##...## ##...## ##...## ##.#.## ####### ###.### ##...##""",  # W
    24: """##..## ##..## .####. .####. ..##.. ..##.. .####. .####. ##..## ##..##""",     # X
    25: """##..## ##..## ##..## .####. .####. ..##.. ..##.. ..##.. ..##.. ..##..""",     # Y
    26: """###### ###### ....## ...### ..###. .###.. ###... ##.... ###### ######""",     # Z
    27: """.####. ###### ##..## ##.### ##.### ###.## ###.## ##..## ###### .####.""",     # 0
    28: """..##.. .###.. ####.. ..##.. ..##.. ..##.. ..##.. ..##.. ###### ######""",     # 1
    29: """.####. ###### ##..## ....## ...### ..###. .###.. ###... ###### ######""",     # 2
    30: """.####. ###### ##..## ....## ..###. ..#### ....## ##..## ###### .####.""",     # 3
    31: """##..## ##..## ##..## ##..## ###### ###### ....## ....## ....## ....##""",     # 4
    32: """###### ###### ##.... #####. ###### ....## ....## ##..## ###### .####.""",     # 5
    33: """.####. ###### ##.... ##.... #####. ###### ##..## ##..## ###### .####.""",     # 6
    34: """###### ###### ....## ....## ...##. ..##.. ..##.. ..##.. ..##.. ..##..""",     # 7
    35: """.####. ###### ##..## ##..## .####. ###### ##..## ##..## ###### .####.""",     # 8
    36: """.####. ###### ##..## ##..## ###### .##### ....## ....## ###### .####.""",     # 9
    37: """.####. ###### ##..## ....## ...### ..###. ..##.. ...... ..##.. ..##..""",     # ? (spare)
    38: """.##... ..##.. ...##. ...##. ...##. ...##. ...##. ...##. ..##.. .##...""",     # )
    39: """...##. ..##.. .##... .##... .##... .##... .##... .##... ..##.. ...##.""",     # (
    40: """....## ....## ...##. ...##. ..##.. ..##.. .##... .##... ##.... ##....""",     # /
    41: """...... ...... ...... ...... ...... ...... ...... ..##.. ..##.. .##...""",     # , (spare)
    42: """...... ...... ...... ...... ...... ...... .####. .####. .####. .####.""",     # .
    43: """...... ...... ..##.. ..##.. ...... ...... ..##.. ..##.. ...... ......""",     # :
    44: """..##.. ..##.. ..##.. ..##.. ..##.. ..##.. ..##.. ...... ..##.. ..##..""",     # !
    45: """...... ...... ...... ...... .####. .####. ...... ...... ...... ......""",     # -
}

# Font colours in index order: (file name, light top tint, body colour).
COLOURS = [
    ("bleu", (170, 215, 255), (50, 140, 255)),
    ("bleufonce", (130, 150, 255), (45, 70, 225)),
    ("cyan", (190, 255, 255), (0, 205, 235)),
    ("jaune", (255, 252, 175), (255, 205, 0)),
    ("mauve", (230, 190, 255), (165, 75, 235)),
    ("orange", (255, 220, 140), (255, 130, 0)),
    ("rose", (255, 205, 235), (255, 95, 175)),
    ("rouge", (255, 160, 140), (230, 25, 30)),
    ("vert", (190, 255, 160), (40, 195, 55)),
]

# Size directory → glyph cell in pixels.
CELLS = {16: (8, 16), 32: (16, 32), 64: (32, 64)}


def rows_of(code):
    design = DESIGNS.get(code)
    return design.split() if design else None


def outline_colour(body):
    return scale(body, 0.16)


def small_sheet(top, body):
    """8×16 cells, pixel-exact: a 1-pixel dark outline around a two-tone body."""
    cell_w, cell_h = CELLS[16]
    sheet = Image.new("RGBA", (cell_w * GLYPH_COUNT, cell_h), (0, 0, 0, 0))
    pixels = sheet.load()
    dark = outline_colour(body) + (255,)
    for code in range(1, GLYPH_COUNT + 1):
        rows = rows_of(code)
        if rows is None:
            continue
        width = len(rows[0])
        left = (code - 1) * cell_w + (1 if width == 6 else 0)
        top_row = 3
        ink = {(left + x, top_row + y) for y, row in enumerate(rows) for x, c in enumerate(row) if c == "#"}
        cell_lo, cell_hi = (code - 1) * cell_w, code * cell_w
        for (x, y) in ink:
            for dx in (-1, 0, 1):
                for dy in (-1, 0, 1):
                    px, py = x + dx, y + dy
                    if cell_lo <= px < cell_hi and (px, py) not in ink:
                        pixels[px, py] = dark
        for (x, y) in ink:
            row = y - top_row
            if row < 4:
                colour = mix(top, body, row / 4.0 * 0.6)
            elif row < 8:
                colour = body
            else:
                colour = scale(body, 0.82)
            pixels[x, y] = colour + (255,)
    return sheet


def glyph_mask(rows, unit_x, unit_y, supersample, canvas, origin):
    """The glyph's ink as a smooth supersampled L mask on a canvas of the given size."""
    mask = Image.new("L", canvas, 0)
    ox, oy = origin
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c == "#":
                x0 = int(round((ox + x * unit_x) * supersample))
                y0 = int(round((oy + y * unit_y) * supersample))
                x1 = int(round((ox + (x + 1) * unit_x) * supersample))
                y1 = int(round((oy + (y + 1) * unit_y) * supersample))
                mask.paste(255, (x0, y0, x1, y1))
    return soften(mask, min(unit_x, unit_y) * supersample * 0.38)


def smooth_glyph(code, top, body, cell, unit_x, unit_y, core_top, outline_px, supersample=8):
    """One glyph cell of the larger sizes: shaded body, dark outline and a soft drop shadow."""
    rows = rows_of(code)
    cell_w, cell_h = cell
    glyph = Image.new("RGBA", cell, (0, 0, 0, 0))
    if rows is None:
        return glyph
    width_units = len(rows[0])
    if width_units > 6:
        unit_x = unit_x * 6.4 / width_units
    ss = supersample
    big = (cell_w * ss, cell_h * ss)
    origin = ((cell_w - width_units * unit_x) / 2.0, core_top)
    body_mask = glyph_mask(rows, unit_x, unit_y, ss, big, origin)
    ring_mask = dilate(body_mask, outline_px * ss)
    shadow_mask = ImageChops.offset(ring_mask, int(ss * outline_px * 0.8), int(ss * outline_px * 0.9))

    core_h = CORE_ROWS * unit_y * ss
    y0 = core_top * ss
    shade = Image.new("RGB", big)
    column = Image.new("RGB", (1, big[1]))
    for y in range(big[1]):
        t = (y - y0) / core_h
        if t < 0.45:
            colour = mix(top, body, max(0.0, t) / 0.45)
        else:
            colour = mix(body, scale(body, 0.72), (t - 0.45) / 0.55)
        column.putpixel((0, y), colour)
    shade = column.resize(big)

    # A thin lighter rim along the upper edges of every stroke.
    shifted = ImageChops.offset(body_mask, 0, int(unit_y * ss * 0.35))
    rim = ImageChops.subtract(body_mask, shifted)
    rim = rim.filter(ImageFilter.GaussianBlur(ss * 0.3)).point(lambda v: clamp(v * 0.55))

    layer = Image.new("RGBA", big, (0, 0, 0, 0))
    shadow = Image.new("RGBA", big, (0, 0, 0, 110))
    shadow.putalpha(shadow_mask.point(lambda v: v * 110 // 255))
    layer = Image.alpha_composite(layer, shadow)
    ring = Image.new("RGBA", big, outline_colour(body) + (255,))
    ring.putalpha(ring_mask)
    layer = Image.alpha_composite(layer, ring)
    fill = shade.convert("RGBA")
    fill.putalpha(body_mask)
    layer = Image.alpha_composite(layer, fill)
    light = Image.new("RGBA", big, (255, 255, 255, 255))
    light.putalpha(ImageChops.multiply(rim, body_mask))
    layer = Image.alpha_composite(layer, light)
    return layer.resize(cell, Image.Resampling.BOX)


# Per larger size: grid unit (x, y) in pixels, top of the core, outline width in pixels.
SMOOTH_LAYOUT = {
    32: dict(unit_x=2.0, unit_y=2.0, core_top=6.0, outline_px=1.3),
    64: dict(unit_x=2.5, unit_y=4.5, core_top=7.0, outline_px=1.9),
}


def smooth_sheet(size, top, body):
    cell = CELLS[size]
    sheet = Image.new("RGBA", (cell[0] * GLYPH_COUNT, cell[1]), (0, 0, 0, 0))
    for code in range(1, GLYPH_COUNT + 1):
        glyph = smooth_glyph(code, top, body, cell, **SMOOTH_LAYOUT[size])
        sheet.paste(glyph, ((code - 1) * cell[0], 0))
    return sheet


def make_fonts(root):
    for name, top, body in COLOURS:
        save_png(small_sheet(top, body), f"{root}/fonts/16/{name}.png")
        for size in (32, 64):
            save_png(smooth_sheet(size, top, body), f"{root}/fonts/{size}/{name}.png")
