"""The bubble strips: eighteen frames of a glossy bubble whose symbol turns, one strip per grid colour."""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from art_common import clamp, dilate, mix, save_png, scale

FRAME = 16
FRAMES = 18
SS = 8  # supersampling factor
BIG = FRAME * SS


def polygon_points(points, angle, centre=(0.5, 0.5), size=BIG):
    """Unit-square points turned by angle (degrees) about the centre, in supersampled pixels."""
    a = math.radians(angle)
    cx, cy = centre
    out = []
    for x, y in points:
        dx, dy = x - cx, y - cy
        rx = dx * math.cos(a) - dy * math.sin(a) + cx
        ry = dx * math.sin(a) + dy * math.cos(a) + cy
        out.append((rx * size, ry * size))
    return out


def arc_points(cx, cy, r, a0, a1, steps=24):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def star_points(points=5, outer=0.25, inner=0.11):
    result = []
    for i in range(points * 2):
        r = outer if i % 2 == 0 else inner
        a = math.radians(-90 + i * 180 / points)
        result.append((0.5 + r * math.cos(a), 0.52 + r * math.sin(a)))
    return result


def symbol_mask(kind, angle):
    """The bubble's symbol as a supersampled L mask, turned by angle."""
    mask = Image.new("L", (BIG, BIG), 0)
    draw = ImageDraw.Draw(mask)
    if kind == "leaf":
        # A pointed lens leaning 45 degrees, with a short stalk.
        half = [(0.5 + 0.3 * t / 10.0, 0.0) for t in range(-10, 11)]
        upper = [(x, -0.17 * (1 - ((x - 0.5) / 0.3) ** 2)) for x, _ in half]
        lower = [(x, 0.17 * (1 - ((x - 0.5) / 0.3) ** 2)) for x, _ in reversed(half)]
        lens = [(x, 0.5 + y) for x, y in upper + lower]
        lens = [((x - 0.5) * 0.7071 - (y - 0.5) * 0.7071 + 0.5, (x - 0.5) * 0.7071 + (y - 0.5) * 0.7071 + 0.5)
                for x, y in lens]
        draw.polygon(polygon_points([(x + 0.03, y - 0.03) for x, y in lens], angle - 90), fill=255)
        draw.line(polygon_points([(0.7, 0.64), (0.8, 0.74)], angle - 90), fill=255, width=int(SS * 1.3))
    elif kind == "star":
        draw.polygon(polygon_points(star_points(5, 0.29, 0.13), angle), fill=255)
    elif kind == "drop":
        shape = [(0.5, 0.14)] + arc_points(0.5, 0.58, 0.2, -35, 215)
        draw.polygon(polygon_points(shape, angle), fill=255)
    elif kind == "heart":
        shape = []
        for i in range(48):
            t = 2 * math.pi * i / 48
            x = 16 * math.sin(t) ** 3
            y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
            shape.append((0.5 + x * 0.0175, 0.52 - y * 0.0175))
        draw.polygon(polygon_points(shape, angle), fill=255)
    elif kind == "diamond":
        draw.polygon(polygon_points([(0.5, 0.2), (0.74, 0.5), (0.5, 0.8), (0.26, 0.5)], angle), fill=255)
    elif kind == "bolt":
        shape = [(0.57, 0.17), (0.3, 0.55), (0.48, 0.55), (0.41, 0.83), (0.71, 0.43), (0.53, 0.43), (0.62, 0.17)]
        draw.polygon(polygon_points(shape, angle), fill=255)
    elif kind == "moon":
        outer = arc_points(0.5, 0.5, 0.29, 0, 360, 48)
        draw.polygon(polygon_points(outer, angle), fill=255)
        inner = arc_points(0.62, 0.42, 0.24, 0, 360, 48)
        draw.polygon(polygon_points(inner, angle), fill=0)
    elif kind == "ring":
        draw.polygon(polygon_points(arc_points(0.5, 0.5, 0.27, 0, 360, 48), angle), fill=255)
        draw.polygon(polygon_points(arc_points(0.5, 0.5, 0.14, 0, 360, 48), angle), fill=0)
        draw.polygon(polygon_points([(0.5, 0.15), (0.56, 0.25), (0.44, 0.25)], angle), fill=255)
    elif kind == "rivets":
        for i in range(4):
            a = math.radians(45 + i * 90)
            x, y = 0.5 + 0.25 * math.cos(a), 0.5 + 0.25 * math.sin(a)
            draw.polygon(polygon_points(arc_points(x, y, 0.07, 0, 360, 16), angle), fill=255)
    return mask


# Grid colour order: (file suffix, body colour, symbol kind, symbol colour, symbol edge colour).
BUBBLES = [
    ("vert", (40, 190, 50), "leaf", (215, 255, 190), (10, 70, 15)),
    ("orange", (255, 125, 10), "star", (255, 245, 180), (120, 45, 0)),
    ("bleu", (35, 95, 235), "drop", (205, 230, 255), (10, 30, 100)),
    ("rouge", (225, 25, 35), "heart", (255, 220, 220), (95, 0, 5)),
    ("magenta", (215, 40, 205), "diamond", (255, 215, 250), (90, 0, 85)),
    ("jaune", (250, 215, 25), "bolt", (165, 80, 0), (255, 250, 200)),
    ("cyan", (30, 205, 225), "moon", (0, 70, 110), (215, 255, 255)),
    ("noir", (48, 46, 62), "ring", (210, 210, 225), (10, 10, 15)),
    ("inv", (150, 150, 148), "rivets", (95, 95, 95), (205, 205, 200)),
]


def lut_image(gray, stops):
    """Maps an L image through colour stops [(value 0..255, colour)] into RGB."""
    luts = [[], [], []]
    for v in range(256):
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= v <= p1:
                colour = mix(c0, c1, (v - p0) / max(1, p1 - p0))
                break
        for ch in range(3):
            luts[ch].append(colour[ch])
    return Image.merge("RGB", [gray.point(luts[ch]) for ch in range(3)])


def distance_field(centre, radius):
    """An L image at BIG size: 0 at centre growing to 255 at radius (and beyond, clipped)."""
    g = Image.radial_gradient("L")  # 256×256, 0 at the middle, 255 at distance 128
    side = int(round(256 * BIG / (2 * radius) / 2 * 2))
    g = g.resize((side, side), Image.Resampling.BILINEAR)
    out = Image.new("L", (BIG, BIG), 255)
    cx, cy = centre
    out.paste(g, (int(round(cx - side / 2)), int(round(cy - side / 2))))
    return out


def disc(radius, centre=(BIG / 2, BIG / 2)):
    mask = Image.new("L", (BIG, BIG), 0)
    cx, cy = centre
    ImageDraw.Draw(mask).ellipse((cx - radius, cy - radius, cx + radius, cy + radius), fill=255)
    return mask


def metal_texture(angle, seed):
    """Fine brushed streaks for the neutral bubble, turned with the spin."""
    rng = random.Random(seed)
    tex = Image.new("L", (BIG * 2, BIG * 2), 128)
    draw = ImageDraw.Draw(tex)
    for _ in range(90):
        y = rng.uniform(0, BIG * 2)
        draw.line((0, y, BIG * 2, y + rng.uniform(-6, 6)), fill=rng.choice((95, 110, 150, 165)), width=rng.choice((2, 3, 4)))
    tex = tex.filter(ImageFilter.GaussianBlur(1.5)).rotate(angle + 30, Image.Resampling.BICUBIC)
    return tex.crop((BIG // 2, BIG // 2, BIG // 2 + BIG, BIG // 2 + BIG))


def bubble_frame(body, kind, symbol_colour, edge_colour, frame, neutral, size=FRAME, hard_edge=True):
    angle = frame * 360.0 / FRAMES
    radius = BIG / 2 - SS * 0.35
    shape = disc(radius)

    # Body: lit from the upper left, darkening toward the rim, with a faint reflected light at the bottom.
    light = distance_field((BIG * 0.38, BIG * 0.34), radius * 1.55)
    if neutral:
        stops = [(0, mix(body, (255, 255, 255), 0.55)), (90, body), (190, scale(body, 0.55)), (255, scale(body, 0.35))]
    else:
        stops = [(0, mix(body, (255, 255, 255), 0.45)), (70, body), (175, scale(body, 0.62)), (255, scale(body, 0.32))]
    shade = lut_image(light, stops).convert("RGBA")
    if neutral:
        tex = metal_texture(angle, 7)
        streaks = Image.new("RGBA", (BIG, BIG), (255, 255, 255, 0))
        streaks.putalpha(tex.point(lambda v: clamp(abs(v - 128) * 0.9)))
        dark = Image.new("RGBA", (BIG, BIG), (40, 40, 40, 0))
        dark.putalpha(tex.point(lambda v: clamp((128 - v) * 0.9) if v < 128 else 0))
        shade = Image.alpha_composite(shade, dark)
        bright = Image.new("RGBA", (BIG, BIG), (255, 255, 255, 0))
        bright.putalpha(tex.point(lambda v: clamp((v - 128) * 0.7) if v > 128 else 0))
        shade = Image.alpha_composite(shade, bright)

    bounce = distance_field((BIG * 0.55, BIG * 0.95), radius * 0.75)
    glow = Image.new("RGBA", (BIG, BIG), mix(body, (255, 255, 255), 0.5) + (0,))
    glow.putalpha(bounce.point(lambda v: clamp((255 - v) * 0.35)))
    shade = Image.alpha_composite(shade, glow)

    # The symbol, turned with the spin, with a darker (or lighter) edge so it reads at 16 pixels.
    sym = symbol_mask(kind, angle)
    edge = dilate(sym, SS * 0.9)
    edge_layer = Image.new("RGBA", (BIG, BIG), edge_colour + (0,))
    edge_layer.putalpha(edge.point(lambda v: v * 170 // 255))
    shade = Image.alpha_composite(shade, edge_layer)
    sym_layer = Image.new("RGBA", (BIG, BIG), symbol_colour + (0,))
    sym_layer.putalpha(sym)
    shade = Image.alpha_composite(shade, sym_layer)

    # Gloss: a soft window reflection at the upper left and a sharp glint.
    gloss = Image.new("L", (BIG, BIG), 0)
    ImageDraw.Draw(gloss).ellipse((BIG * 0.2, BIG * 0.13, BIG * 0.56, BIG * 0.38), fill=150 if not neutral else 120)
    gloss = gloss.filter(ImageFilter.GaussianBlur(SS * 0.9))
    glint = disc(SS * 1.1, (BIG * 0.33, BIG * 0.26)).filter(ImageFilter.GaussianBlur(SS * 0.3))
    white = Image.new("RGBA", (BIG, BIG), (255, 255, 255, 0))
    white.putalpha(ImageChops.lighter(gloss, glint))
    shade = Image.alpha_composite(shade, white)

    # A thin dark rim gives the bubble a crisp edge over any background.
    rim = ImageChops.subtract(shape, disc(radius - SS * 0.9))
    rim_layer = Image.new("RGBA", (BIG, BIG), scale(body, 0.3) + (0,))
    rim_layer.putalpha(rim.point(lambda v: v * 200 // 255))
    shade = Image.alpha_composite(shade, rim_layer)

    shade.putalpha(shape)
    small = shade.resize((size, size), Image.Resampling.BOX)
    if not hard_edge:
        return small
    # Resting bubbles are queued again over themselves whenever a neighbouring patch is repainted, so a
    # half-transparent edge would darken a little with every redraw: keep each pixel wholly in or out.
    small.putalpha(small.getchannel("A").point(lambda v: 255 if v >= 128 else 0))
    return small


def bubble_strip(body, kind, symbol_colour, edge_colour, neutral):
    strip = Image.new("RGBA", (FRAME * FRAMES, FRAME), (0, 0, 0, 0))
    for f in range(FRAMES):
        strip.paste(bubble_frame(body, kind, symbol_colour, edge_colour, f, neutral), (f * FRAME, 0))
    return strip


def make_bubbles(root):
    for name, body, kind, sym, edge in BUBBLES:
        strip = bubble_strip(body, kind, sym, edge, neutral=(name == "inv"))
        save_png(strip, f"{root}/bubbles_stuff/balles{name}.png")
