"""Full-screen scenes (beach, underwater menu), the play-area panels and the address-entry panel."""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from art_common import clamp, mix, save_jpg, save_png, scale, vertical_gradient

S = 4  # supersampling: drawing units per screen pixel


def big(size):
    return (size[0] * S, size[1] * S)


def P(*values):
    """Screen-pixel coordinates to drawing units."""
    return [v * S for v in values]


def layer(size):
    return Image.new("RGBA", big(size), (0, 0, 0, 0))


def blur(image, px):
    return image.filter(ImageFilter.GaussianBlur(px * S))


def paint(base, colour, mask, alpha=255):
    """Composites a flat colour through an L mask (scaled by alpha) onto an RGBA base."""
    top = Image.new("RGBA", base.size, colour + (0,))
    top.putalpha(mask.point(lambda v: v * alpha // 255))
    return Image.alpha_composite(base, top)


def mask_of(size):
    m = Image.new("L", big(size), 0)
    return m, ImageDraw.Draw(m)


# ----------------------------------------------------------------------------------------------
# Beach pieces


def beach_base(size, rng, horizon=92, shore=140):
    w, h = size
    sky = vertical_gradient(big((w, horizon)), [(0, (60, 140, 225)), (0.7, (150, 205, 245)), (1, (205, 232, 248))])
    img = Image.new("RGBA", big(size))
    img.paste(sky, (0, 0))
    sea = vertical_gradient(big((w, shore - horizon)), [(0, (25, 95, 170)), (0.45, (30, 150, 190)), (1, (70, 205, 205))])
    img.paste(sea, (0, horizon * S))
    sand = vertical_gradient(big((w, h - shore)), [(0, (236, 214, 160)), (1, (222, 186, 128))])
    img.paste(sand, (0, shore * S))

    # Sun and its glow.
    glow, d = mask_of(size)
    d.ellipse(P(240, 2, 292, 54), fill=255)
    img = paint(img, (255, 250, 215), blur(glow, 12), 150)
    sun, d = mask_of(size)
    d.ellipse(P(254, 16, 278, 40), fill=255)
    img = paint(img, (255, 248, 210), blur(sun, 0.6))

    # Clouds: clusters of soft puffs, shaded underneath.
    for cx, cy, scale_ in ((60, 28, 1.0), (170, 16, 0.8), (300, 58, 0.7), (118, 60, 0.55)):
        puffs, d = mask_of(size)
        shade, ds = mask_of(size)
        for _ in range(7):
            ox = rng.uniform(-22, 22) * scale_
            oy = rng.uniform(-5, 3) * scale_
            r = rng.uniform(7, 12) * scale_
            d.ellipse(P(cx + ox - r, cy + oy - r * 0.8, cx + ox + r, cy + oy + r * 0.8), fill=255)
            ds.ellipse(P(cx + ox - r, cy + oy + r * 0.1, cx + ox + r, cy + oy + r * 0.9), fill=255)
        flat = Image.new("L", big(size), 0)
        ImageDraw.Draw(flat).rectangle(P(0, 0, size[0], cy + 5 * scale_), fill=255)
        puffs = ImageChops.multiply(puffs, flat)
        img = paint(img, (255, 255, 255), blur(puffs, 1.2), 235)
        img = paint(img, (200, 215, 235), blur(ImageChops.multiply(shade, puffs), 1.5), 150)

    # A far island on the horizon.
    isle, d = mask_of(size)
    d.polygon(P(20, horizon, 40, horizon - 7, 58, horizon - 10, 75, horizon - 6, 96, horizon), fill=255)
    d.polygon(P(210, horizon, 222, horizon - 4, 236, horizon - 5, 248, horizon), fill=255)
    img = paint(img, (55, 115, 140), blur(isle, 0.4))

    # Glints on the sea, denser toward the sun.
    glint, d = mask_of(size)
    for _ in range(140):
        x = rng.uniform(0, size[0])
        y = rng.uniform(horizon + 2, shore - 6)
        length = rng.uniform(2, 7) * (0.5 + (y - horizon) / (shore - horizon))
        d.line(P(x, y, x + length, y), fill=255, width=S)
    img = paint(img, (215, 245, 255), blur(glint, 0.3), 130)

    # Surf: wet sand, then a wavy line of foam.
    wet, d = mask_of(size)
    pts = [(x, shore + 3 + 2.5 * math.sin(x / 17.0) + 1.5 * math.sin(x / 7.3)) for x in range(0, size[0] + 4, 2)]
    d.polygon(P(*sum(([x, y] for x, y in pts), [])) + P(size[0], shore - 2, 0, shore - 2), fill=255)
    img = paint(img, (190, 160, 110), blur(wet, 1.5), 150)
    foam, d = mask_of(size)
    for offset, width in ((0, 2.2), (-3, 1.2)):
        line = [(x, y - 3 + offset + 0.8 * math.sin(x / 3.1)) for x, y in pts]
        d.line(P(*sum(([x, y] for x, y in line), [])), fill=255, width=int(width * S))
    img = paint(img, (250, 255, 255), blur(foam, 0.4), 220)

    # Sand grain and ripples.
    grain, d = mask_of(size)
    dark, dd = mask_of(size)
    for _ in range(1500):
        x, y = rng.uniform(0, size[0]), rng.uniform(shore + 4, size[1])
        (d if rng.random() < 0.5 else dd).rectangle(P(x, y, x + 0.5, y + 0.5), fill=255)
    img = paint(img, (255, 244, 215), grain, 120)
    img = paint(img, (175, 140, 90), dark, 110)
    ripple, d = mask_of(size)
    for i in range(10):
        y0 = shore + 14 + i * 9 + rng.uniform(-2, 2)
        pts = [(x, y0 + 1.5 * math.sin(x / 11.0 + i)) for x in range(0, size[0] + 4, 3)]
        d.line(P(*sum(([x, y] for x, y in pts), [])), fill=255, width=S)
    img = paint(img, (200, 165, 110), blur(ripple, 0.8), 90)
    return img


def palm(img, size, base_x, base_y, top_x, top_y, rng, flip=1):
    """A palm tree: a curved ringed trunk and drooping fronds."""
    trunk, d = mask_of(size)
    rings, dr = mask_of(size)
    steps = 24
    points = []
    for i in range(steps + 1):
        t = i / steps
        x = base_x + (top_x - base_x) * t + flip * 10 * math.sin(t * math.pi) * (1 - t)
        y = base_y + (top_y - base_y) * t
        points.append((x, y, 5.5 - 2.5 * t))
    for (x0, y0, w0), (x1, y1, w1) in zip(points, points[1:]):
        d.line(P(x0, y0, x1, y1), fill=255, width=int(2 * w0 * S))
        d.ellipse(P(x1 - w1, y1 - w1, x1 + w1, y1 + w1), fill=255)
    for x, y, w in points[1::2]:
        dr.line(P(x - w, y, x + w, y - 1.2), fill=255, width=S)
    img = paint(img, (120, 80, 45), trunk)
    img = paint(img, (80, 50, 25), ImageChops.multiply(rings, trunk), 200)
    hi = ImageChops.offset(trunk, -S * 2 * flip, 0)
    img = paint(img, (165, 120, 75), ImageChops.subtract(trunk, hi), 150)

    fronds, d = mask_of(size)
    ribs, dr = mask_of(size)
    for angle, length in ((-175, 38), (-150, 34), (-125, 30), (-95, 26), (-65, 30), (-35, 34), (-8, 38), (20, 30), (155, 32)):
        a = math.radians(angle)
        pts_up, pts_down, rib = [], [], []
        for i in range(13):
            t = i / 12
            along = length * t
            droop = 14 * t * t
            x = top_x + math.cos(a) * along
            y = top_y + math.sin(a) * along * 0.6 + droop
            wdt = 6.0 * math.sin(math.pi * min(1, t * 1.1)) ** 0.8 + 0.3
            nx, ny = -math.sin(a), math.cos(a)
            pts_up.append((x + nx * wdt, y + ny * wdt * 0.6 - wdt * 0.5))
            pts_down.append((x - nx * wdt, y - ny * wdt * 0.6 + wdt * 0.5))
            rib.append((x, y))
        poly = pts_up + list(reversed(pts_down))
        d.polygon(P(*sum(([x, y] for x, y in poly), [])), fill=255)
        for (x0, y0), (x1, y1) in zip(pts_up[1:-1:2], pts_down[1:-1:2]):
            d.line(P(x0, y0, x0 + (x0 - x1) * 0.25, y0 + 2.2), fill=255, width=S)
            d.line(P(x1, y1, x1 + (x1 - x0) * 0.25, y1 + 2.2), fill=255, width=S)
        dr.line(P(*sum(([x, y] for x, y in rib), [])), fill=255, width=S)
    img = paint(img, (30, 120, 45), fronds)
    img = paint(img, (90, 185, 70), ImageChops.subtract(fronds, ImageChops.offset(fronds, 0, -S * 2)), 160)
    img = paint(img, (20, 80, 30), ImageChops.multiply(ribs, fronds), 200)
    nuts, d = mask_of(size)
    for ox, oy in ((-3, 3), (2, 4), (0, 1)):
        d.ellipse(P(top_x + ox - 2.5, top_y + oy - 2.5, top_x + ox + 2.5, top_y + oy + 2.5), fill=255)
    img = paint(img, (95, 60, 30), nuts)
    return img


def umbrella(img, size, x, y, rng):
    pole, d = mask_of(size)
    d.line(P(x, y, x + 4, y + 58), fill=255, width=int(1.6 * S))
    img = paint(img, (235, 235, 230), pole)
    canopy, d = mask_of(size)
    d.pieslice(P(x - 30, y - 16, x + 30, y + 16), 180, 360, fill=255)
    stripes, ds = mask_of(size)
    for i in range(6):
        if i % 2 == 0:
            ds.pieslice(P(x - 30, y - 16, x + 30, y + 16), 180 + i * 30, 210 + i * 30, fill=255)
    img = paint(img, (250, 245, 235), canopy)
    img = paint(img, (230, 50, 60), ImageChops.multiply(stripes, canopy))
    shade, d = mask_of(size)
    d.ellipse(P(x - 26, y + 52, x + 32, y + 64), fill=255)
    img = paint(img, (150, 115, 70), blur(shade, 2), 110)
    return img


def sand_castle(img, size, x, y):
    body, d = mask_of(size)
    d.rectangle(P(x, y - 14, x + 30, y), fill=255)
    for tx in (x - 2, x + 22):
        d.rectangle(P(tx, y - 24, tx + 10, y), fill=255)
        for k in range(3):
            d.rectangle(P(tx + k * 4, y - 27, tx + k * 4 + 2, y - 24), fill=255)
    d.rectangle(P(x + 10, y - 20, x + 20, y - 14), fill=255)
    img = paint(img, (205, 165, 100), body)
    img = paint(img, (240, 210, 150), ImageChops.subtract(body, ImageChops.offset(body, S, 0)), 200)
    door, d = mask_of(size)
    d.pieslice(P(x + 11, y - 10, x + 19, y + 6), 180, 360, fill=255)
    img = paint(img, (120, 85, 45), door)
    flag, d = mask_of(size)
    d.line(P(x + 3, y - 27, x + 3, y - 36), fill=255, width=S)
    d.polygon(P(x + 3, y - 36, x + 10, y - 33.5, x + 3, y - 31), fill=255)
    img = paint(img, (220, 40, 50), flag)
    return img


def beach_ball(img, size, x, y, r):
    ball, d = mask_of(size)
    d.ellipse(P(x - r, y - r, x + r, y + r), fill=255)
    img = paint(img, (250, 250, 245), ball)
    for i, colour in enumerate(((230, 50, 50), (40, 110, 230), (250, 200, 30))):
        seg, d = mask_of(size)
        d.pieslice(P(x - r, y - r, x + r, y + r), i * 120 + 20, i * 120 + 80, fill=255)
        img = paint(img, colour, ImageChops.multiply(seg, ball))
    shade, d = mask_of(size)
    d.ellipse(P(x - r + 2, y - r + 2, x + r + 2, y + r + 2), fill=255)
    img = paint(img, (0, 0, 0), ImageChops.subtract(ball, shade), 70)
    hi, d = mask_of(size)
    d.ellipse(P(x - r * 0.6, y - r * 0.7, x - r * 0.1, y - r * 0.3), fill=255)
    img = paint(img, (255, 255, 255), blur(hi, 0.5), 180)
    return img


def starfish(img, size, x, y, r, colour):
    m, d = mask_of(size)
    pts = []
    for i in range(10):
        rr = r if i % 2 == 0 else r * 0.45
        a = math.radians(-90 + i * 36 + 8)
        pts += [x + rr * math.cos(a), y + rr * math.sin(a) * 0.8]
    d.polygon(P(*pts), fill=255)
    img = paint(img, scale(colour, 0.6), blur(ImageChops.offset(m, S, S), 0.3), 160)
    img = paint(img, colour, m)
    return img


def shell(img, size, x, y, r):
    m, d = mask_of(size)
    d.pieslice(P(x - r, y - r, x + r, y + r), 180, 360, fill=255)
    d.polygon(P(x - r * 0.3, y, x + r * 0.3, y, x, y + r * 0.5), fill=255)
    img = paint(img, (250, 225, 215), m)
    lines, d = mask_of(size)
    for k in range(-2, 3):
        d.line(P(x, y + r * 0.3, x + k * r * 0.4, y - r * 0.9), fill=255, width=S)
    img = paint(img, (205, 150, 140), ImageChops.multiply(lines, m), 200)
    return img


def make_plage_2j(rng):
    size = (320, 240)
    img = beach_base(size, random.Random(11))
    img = palm(img, size, 6, 240, 14, 96, rng, flip=1)
    img = palm(img, size, 316, 240, 304, 104, rng, flip=-1)
    img = starfish(img, size, 160, 226, 6, (235, 120, 70))
    img = shell(img, size, 158, 168, 5)
    return img.resize(size, Image.Resampling.BOX)


def make_plage_1j(rng):
    size = (320, 240)
    img = beach_base(size, random.Random(12))
    img = palm(img, size, 30, 236, 52, 88, rng, flip=1)
    img = beach_ball(img, size, 66, 214, 9)
    img = starfish(img, size, 16, 192, 7, (240, 110, 80))
    img = umbrella(img, size, 284, 150, rng)
    img = sand_castle(img, size, 236, 230)
    img = shell(img, size, 306, 226, 5)
    return img.resize(size, Image.Resampling.BOX)


# ----------------------------------------------------------------------------------------------
# Underwater menu


def make_menu_background(rng):
    size = (320, 240)
    w, h = size
    water = vertical_gradient(big(size), [(0, (40, 150, 205)), (0.1, (22, 110, 175)), (0.55, (12, 60, 130)),
                                          (1, (6, 28, 75))])
    img = water.convert("RGBA")

    # Sun rays slanting down from the surface, fading with depth.
    rays, d = mask_of(size)
    for x0, spread in ((30, 18), (95, 12), (150, 22), (215, 14), (275, 20)):
        d.polygon(P(x0, -2, x0 + spread, -2, x0 + spread + 60, h, x0 + 20, h), fill=255)
    fade = vertical_gradient(big(size), [(0, (255, 255, 255)), (0.7, (40, 40, 40)), (1, (0, 0, 0))]).convert("L")
    img = paint(img, (170, 230, 255), ImageChops.multiply(blur(rays, 5), fade), 70)

    # Rippling light at the surface.
    surface, d = mask_of(size)
    for i in range(40):
        x = rng.uniform(0, w)
        y = rng.uniform(0, 10)
        d.ellipse(P(x - rng.uniform(4, 10), y - 1, x + rng.uniform(4, 10), y + 1.2), fill=255)
    img = paint(img, (200, 245, 255), blur(surface, 0.8), 120)

    # Sea floor: sand with rocks, seaweed and coral at the sides.
    floor, d = mask_of(size)
    pts = [(x, 222 + 4 * math.sin(x / 23.0) + 2 * math.sin(x / 9.0)) for x in range(0, w + 4, 2)]
    d.polygon(P(*sum(([x, y] for x, y in pts), [])) + P(w, h, 0, h), fill=255)
    img = paint(img, (150, 140, 105), floor)
    img = paint(img, (160, 160, 130), ImageChops.subtract(floor, ImageChops.offset(floor, 0, S * 2)), 200)

    for x, y, r, colour in ((18, 222, 16, (45, 60, 80)), (44, 228, 10, (55, 70, 90)), (300, 220, 18, (45, 58, 78)),
                            (272, 230, 9, (58, 72, 92))):
        rock, d = mask_of(size)
        d.ellipse(P(x - r, y - r * 0.7, x + r, y + r * 0.7), fill=255)
        img = paint(img, colour, rock)
        img = paint(img, mix(colour, (140, 170, 190), 0.5), ImageChops.subtract(rock, ImageChops.offset(rock, S, S * 2)),
                    160)

    for base_x, height, phase, colour in ((8, 70, 0.0, (30, 140, 70)), (22, 92, 1.3, (40, 165, 80)),
                                          (34, 58, 2.1, (25, 120, 60)), (288, 80, 0.7, (35, 150, 75)),
                                          (304, 100, 1.9, (45, 170, 85)), (314, 60, 2.8, (28, 125, 62))):
        weed, d = mask_of(size)
        for i in range(28):
            t0, t1 = i / 28, (i + 1) / 28
            x0 = base_x + 5 * math.sin(t0 * 5 + phase) * t0
            x1 = base_x + 5 * math.sin(t1 * 5 + phase) * t1
            y0, y1 = 232 - height * t0, 232 - height * t1
            d.line(P(x0, y0, x1, y1), fill=255, width=int((3.4 - 2.2 * t0) * S))
            if i % 5 == 2:
                side = 1 if i % 10 == 2 else -1
                d.ellipse(P(x1 + side * 1 - 3, y1 - 1.5, x1 + side * 1 + 3, y1 + 1.5), fill=255)
        img = paint(img, colour, weed)
        img = paint(img, mix(colour, (200, 255, 150), 0.4), ImageChops.subtract(weed, ImageChops.offset(weed, S, 0)), 170)

    coral, d = mask_of(size)

    def branch(x, y, angle, length, width, depth):
        if depth == 0 or length < 2:
            return
        x1 = x + math.cos(math.radians(angle)) * length
        y1 = y - math.sin(math.radians(angle)) * length
        d.line(P(x, y, x1, y1), fill=255, width=max(S, int(width * S)))
        d.ellipse(P(x1 - width / 2, y1 - width / 2, x1 + width / 2, y1 + width / 2), fill=255)
        branch(x1, y1, angle + 28, length * 0.72, width * 0.75, depth - 1)
        branch(x1, y1, angle - 24, length * 0.7, width * 0.75, depth - 1)

    branch(258, 232, 95, 12, 3.2, 5)
    branch(60, 234, 85, 10, 2.8, 4)
    img = paint(img, (240, 95, 120), coral)
    img = paint(img, (255, 170, 180), ImageChops.subtract(coral, ImageChops.offset(coral, S, 0)), 170)

    # Small fish at the sides, out of the way of the buttons.
    for x, y, sz, colour, facing in ((28, 60, 1.0, (255, 170, 40), 1), (44, 72, 0.7, (255, 190, 70), 1),
                                     (292, 180, 0.9, (250, 220, 60), -1), (272, 50, 0.6, (120, 230, 240), -1)):
        fish, d = mask_of(size)
        d.ellipse(P(x - 6 * sz, y - 3 * sz, x + 6 * sz, y + 3 * sz), fill=255)
        tail = x - facing * 5 * sz
        d.polygon(P(tail, y, tail - facing * 5 * sz, y - 3.5 * sz, tail - facing * 5 * sz, y + 3.5 * sz), fill=255)
        img = paint(img, colour, fish)
        eye, d = mask_of(size)
        d.ellipse(P(x + facing * 3 * sz - 0.8, y - 1.4, x + facing * 3 * sz + 0.8, y + 0.2), fill=255)
        img = paint(img, (20, 20, 30), eye)

    # Rising bubbles: rings with a glint, sparse over the middle.
    for _ in range(46):
        x = rng.uniform(0, w)
        y = rng.uniform(10, 215)
        r = rng.uniform(1.2, 4.5)
        middle = 18 < x < 302 and 70 < y < 168
        if middle and rng.random() < 0.8:
            continue
        ring, d = mask_of(size)
        d.ellipse(P(x - r, y - r, x + r, y + r), outline=255, width=max(S, int(r * S * 0.3)))
        img = paint(img, (190, 235, 255), blur(ring, 0.2), 120 if not middle else 60)
        dot, d = mask_of(size)
        d.ellipse(P(x - r * 0.55, y - r * 0.6, x - r * 0.1, y - r * 0.15), fill=255)
        img = paint(img, (240, 252, 255), dot, 170 if not middle else 80)
    return img.resize(size, Image.Resampling.BOX)


# ----------------------------------------------------------------------------------------------
# Play areas

DANGER_ROW = 173  # just below the lowest safe row; a bubble crossing it ends the battle
PIVOT_Y = 187.0  # the launcher's pivot, 408 logical on screen (the panel's top, 35, lands on pixel 17)
NEXT_CENTRE = (16.0, 206.0)  # centre of the waiting bubble, drawn at (field left + 10, 430) logical


def play_area(size, tint, accent, rng):
    w, h = size
    img = vertical_gradient(big(size), [(0, scale(tint, 1.15)), (0.45, tint), (0.8, scale(tint, 0.75)),
                                        (1, scale(tint, 0.6))]).convert("RGBA")

    # Faint slanting light and a few ghostly bubbles keep the panel alive but calm.
    rays, d = mask_of(size)
    for i in range(max(2, w // 45)):
        x0 = (i + 0.3) * w / max(2, w // 45) + rng.uniform(-8, 8)
        d.polygon(P(x0, 0, x0 + 10, 0, x0 + 40, h, x0 + 22, h), fill=255)
    img = paint(img, mix(tint, (190, 230, 255), 0.6), blur(rays, 4), 28)
    for _ in range(w // 8):
        x, y, r = rng.uniform(4, w - 4), rng.uniform(8, DANGER_ROW - 8), rng.uniform(1, 3.2)
        ring, d = mask_of(size)
        d.ellipse(P(x - r, y - r, x + r, y + r), outline=255, width=S)
        img = paint(img, mix(tint, (220, 240, 255), 0.7), ring, 34)

    # Launcher zone below the danger line: a darker floor with a track for the pointer.
    zone, d = mask_of(size)
    d.rectangle(P(0, DANGER_ROW + 2, w, h), fill=255)
    img = paint(img, scale(tint, 0.45), zone, 110)
    cx = w / 2.0 + 0.5  # the panel's left edge is 5 logical units left of the field, which halves to 2.5
    track, d = mask_of(size)
    d.arc(P(cx - 20, PIVOT_Y - 20, cx + 20, PIVOT_Y + 20), 185, 355, fill=255, width=S)
    for deg in range(10, 171, 20):
        a = math.radians(deg)
        d.line(P(cx + math.cos(a) * 17.5, PIVOT_Y - math.sin(a) * 17.5,
                 cx + math.cos(a) * 22.5, PIVOT_Y - math.sin(a) * 22.5), fill=255, width=S)
    img = paint(img, mix(accent, (255, 255, 255), 0.3), track, 90)
    # The loaded bubble is centred on the pivot; the waiting one sits at the lower left.
    base, d = mask_of(size)
    d.pieslice(P(cx - 14, PIVOT_Y - 13, cx + 14, PIVOT_Y + 15), 0, 180, fill=255)
    img = paint(img, scale(accent, 0.5), base, 150)
    socket, d = mask_of(size)
    d.ellipse(P(cx - 10.5, PIVOT_Y - 10.5, cx + 10.5, PIVOT_Y + 10.5), outline=255, width=int(1.5 * S))
    d.ellipse(P(NEXT_CENTRE[0] - 10.5, NEXT_CENTRE[1] - 10.5, NEXT_CENTRE[0] + 10.5, NEXT_CENTRE[1] + 10.5),
              outline=255, width=S)
    img = paint(img, mix(accent, (255, 255, 255), 0.2), socket, 120)

    floor, d = mask_of(size)
    d.rectangle(P(0, 211, w, h), fill=255)
    img = paint(img, scale(tint, 0.35), floor, 200)
    edge, d = mask_of(size)
    d.line(P(0, 211, w, 211), fill=255, width=S)
    img = paint(img, mix(accent, (255, 255, 255), 0.25), edge, 110)

    # The danger line: red dashes with warning chevrons at both ends.
    dash, d = mask_of(size)
    x = 3
    while x < w - 3:
        d.rectangle(P(x, DANGER_ROW, min(x + 4, w - 3), DANGER_ROW + 1), fill=255)
        x += 7
    img = paint(img, (255, 60, 50), dash, 215)
    glow = blur(dash, 1.2)
    img = paint(img, (255, 70, 40), glow, 90)
    chev, d = mask_of(size)
    for x0, sign in ((3, 1), (w - 3, -1)):
        d.polygon(P(x0, DANGER_ROW - 3, x0 + sign * 4, DANGER_ROW + 0.5, x0, DANGER_ROW + 4), fill=255)
    img = paint(img, (255, 200, 40), chev)

    img = img.resize(size, Image.Resampling.BOX)

    # Frame: a bevelled two-pixel border in the panel's accent colour, drawn pixel-exact.
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, 0, w - 1, h - 1), outline=(8, 10, 20, 255))
    draw.rectangle((1, 1, w - 2, h - 2), outline=mix(accent, (255, 255, 255), 0.15) + (255,))
    draw.line((1, h - 2, w - 2, h - 2), fill=scale(accent, 0.6) + (255,))
    draw.line((w - 2, 1, w - 2, h - 2), fill=scale(accent, 0.6) + (255,))
    return img


PANELS = {
    "bg_playable_1p_court": ((133, 220), (18, 52, 84), (70, 200, 220)),
    "bg_playable_1p_long": ((277, 220), (18, 52, 84), (70, 200, 220)),
    "bg_playable_2p_gauche": ((133, 220), (20, 38, 92), (90, 150, 255)),
    "bg_playable_2p_droite": ((133, 220), (62, 24, 70), (240, 110, 190)),
}


# ----------------------------------------------------------------------------------------------
# Address entry: a row of fifteen character boxes; cache_ip is one box, so erasing restores it exactly.

IP_CELL = (8, 16)
IP_CELLS = 15


def ip_cell():
    cell = Image.new("RGBA", IP_CELL, (10, 18, 40, 255))
    d = ImageDraw.Draw(cell)
    d.rectangle((0, 1, 6, 14), fill=(26, 44, 84, 255))
    d.line((0, 1, 6, 1), fill=(8, 14, 30, 255))
    d.line((0, 14, 6, 14), fill=(90, 150, 210, 255))
    d.line((6, 2, 6, 13), fill=(50, 80, 130, 255))
    for x, y in ((0, 1), (6, 1), (0, 14), (6, 14)):
        cell.putpixel((x, y), (16, 28, 58, 255))
    return cell


def make_ip_panel():
    cell = ip_cell()
    panel = Image.new("RGBA", (IP_CELL[0] * IP_CELLS, IP_CELL[1]))
    for n in range(IP_CELLS):
        panel.paste(cell, (n * IP_CELL[0], 0))
    return panel, cell


def make_scenes(root):
    """Writes the scenes and panels; returns the menu scene, which the buttons are matched to."""
    menu = make_menu_background(random.Random(3))
    save_jpg(make_plage_1j(random.Random(1)), f"{root}/background/plage_1j.jpg", 92)
    save_jpg(make_plage_2j(random.Random(2)), f"{root}/background/plage_2j.jpg", 92)
    save_jpg(menu, f"{root}/background/bg_full_menu.jpg", 92)
    for i, (name, (size, tint, accent)) in enumerate(sorted(PANELS.items())):
        save_jpg(play_area(size, tint, accent, random.Random(20 + i)), f"{root}/background/{name}.jpg", 90)
    panel, cell = make_ip_panel()
    save_png(panel, f"{root}/background/ip_fond.png")
    save_png(cell, f"{root}/background/cache_ip.png")
    return menu
