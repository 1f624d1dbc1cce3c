"""The worlds of CLASSIC ADVENTURE: one full-screen scene for every ten levels after the beach.

Levels 1-10 play on the beach (plage_1j, plage_2j); world n (levels 10n+1 to 10n+10) plays in front of
gfx/background/world<n>.jpg. The play-area panel covers the middle of the screen (x 93-226 for the short
field, 21-298 for the long one, from y 17 down), so each scene keeps its details on the two sides, and
the strip along the top, where LEVEL and its number are written in orange, stays calm and unlike orange.
"""

import math
import random

from PIL import Image, ImageChops

from art_common import mix, save_jpg, scale, vertical_gradient
from art_scenes import P, big, blur, mask_of, paint

SIZE = (320, 240)
W, H = SIZE

# The worlds' names, as the level chooser writes them (the game keeps its own copy in src/board/level.cpp).
WORLD_NAMES = ["BEACH", "CORAL REEF", "FOREST", "ICE CAVES", "DESERT", "VOLCANO", "NIGHT CITY", "CLOUDS",
               "CANDY LAND", "SPACE"]


def flat(points):
    return P(*sum(([x, y] for x, y in points), []))


def base(stops):
    return vertical_gradient(big(SIZE), stops).convert("RGBA")


def hills(img, colour, y0, amplitude, waves, phase, top_light=None):
    """A band of ground from a wavy skyline down to the bottom of the screen."""
    m, d = mask_of(SIZE)
    pts = [(x, y0 + sum(a * math.sin(x / wl + phase * (k + 1)) for k, (a, wl) in enumerate(zip(amplitude, waves))))
           for x in range(0, W + 4, 2)]
    d.polygon(flat(pts) + P(W, H, 0, H), fill=255)
    img = paint(img, colour, m)
    if top_light is not None:
        img = paint(img, top_light, ImageChops.subtract(m, ImageChops.offset(m, 0, S_(2))), 180)
    return img


def S_(px):
    return int(px * 4)


def scatter_dots(img, rng, count, box, colour, radius=(0.4, 1.0), alpha=200, glow=0.0):
    m, d = mask_of(SIZE)
    x0, y0, x1, y1 = box
    for _ in range(count):
        x, y, r = rng.uniform(x0, x1), rng.uniform(y0, y1), rng.uniform(*radius)
        d.ellipse(P(x - r, y - r, x + r, y + r), fill=255)
    if glow > 0:
        img = paint(img, colour, blur(m, glow), alpha // 2)
    return paint(img, colour, m, alpha)


def shaded(img, m, colour, light=(255, 255, 255), light_amount=0.35, dx=1, dy=1):
    """A shape in its colour, lit along its upper left edge and darker along the lower right."""
    img = paint(img, colour, m)
    img = paint(img, mix(colour, light, light_amount), ImageChops.subtract(m, ImageChops.offset(m, S_(dx), S_(dy))),
                200)
    img = paint(img, scale(colour, 0.65), ImageChops.subtract(m, ImageChops.offset(m, -S_(dx), -S_(dy))), 170)
    return img


# ----------------------------------------------------------------------------------------------
# 1 Coral reef: clear turquoise water, branching corals, fans and fish over white sand.


def coral_branch(d, x, y, angle, length, width, depth, rng):
    if depth == 0 or length < 1.5:
        return
    x1 = x + math.cos(math.radians(angle)) * length
    y1 = y - math.sin(math.radians(angle)) * length
    d.line(P(x, y, x1, y1), fill=255, width=max(4, int(width * 4)))
    d.ellipse(P(x1 - width / 2, y1 - width / 2, x1 + width / 2, y1 + width / 2), fill=255)
    coral_branch(d, x1, y1, angle + rng.uniform(18, 34), length * 0.74, width * 0.78, depth - 1, rng)
    coral_branch(d, x1, y1, angle - rng.uniform(16, 30), length * 0.72, width * 0.78, depth - 1, rng)


def fish(img, x, y, size, colour, facing, stripe=None):
    m, d = mask_of(SIZE)
    d.ellipse(P(x - 6 * size, y - 3.2 * size, x + 6 * size, y + 3.2 * size), fill=255)
    tail = x - facing * 5 * size
    d.polygon(P(tail, y, tail - facing * 5 * size, y - 3.6 * size, tail - facing * 5 * size, y + 3.6 * size), fill=255)
    img = shaded(img, m, colour, dx=0, dy=1)
    if stripe is not None:
        s, ds = mask_of(SIZE)
        for k in (-1.5, 1.5):
            ds.rectangle(P(x + k * size - 0.9 * size, y - 4 * size, x + k * size + 0.9 * size, y + 4 * size), fill=255)
        img = paint(img, stripe, ImageChops.multiply(s, m))
    e, d = mask_of(SIZE)
    d.ellipse(P(x + facing * 3.4 * size - 0.9, y - 1.5, x + facing * 3.4 * size + 0.9, y + 0.3), fill=255)
    return paint(img, (15, 20, 30), e)


def make_reef(rng):
    img = base([(0, (70, 200, 215)), (0.15, (40, 170, 200)), (0.6, (20, 110, 165)), (1, (12, 70, 125))])
    rays, d = mask_of(SIZE)
    for x0, spread in ((10, 14), (70, 10), (240, 16), (292, 10)):
        d.polygon(P(x0, -2, x0 + spread, -2, x0 + spread + 50, H, x0 + 18, H), fill=255)
    img = paint(img, (200, 250, 255), blur(rays, 4), 45)
    surface, d = mask_of(SIZE)
    for _ in range(50):
        x, y = rng.uniform(0, W), rng.uniform(0, 9)
        d.ellipse(P(x - rng.uniform(3, 9), y - 0.8, x + rng.uniform(3, 9), y + 1), fill=255)
    img = paint(img, (220, 250, 255), blur(surface, 0.7), 90)
    # Far rocks in the haze, then the sand.
    img = hills(img, (40, 120, 150), 176, (6, 3), (31, 11), 0.7)
    img = hills(img, (215, 205, 160), 208, (3, 1.5), (27, 9), 1.9, (245, 240, 210))
    img = scatter_dots(img, rng, 500, (0, 210, W, H), (190, 175, 130), (0.2, 0.5), 150)
    # Corals: pink and orange branches, purple fans, round brain corals.
    for x, y, colour, angle, length, width, depth in ((20, 222, (245, 100, 130), 92, 13, 3.2, 5),
                                                     (62, 226, (255, 150, 60), 84, 10, 2.8, 5),
                                                     (262, 226, (250, 120, 150), 96, 12, 3.0, 5),
                                                     (306, 220, (255, 165, 70), 88, 12, 3.0, 5)):
        m, d = mask_of(SIZE)
        coral_branch(d, x, y, angle, length, width, depth, rng)
        img = shaded(img, m, colour, dx=1, dy=0)
    for x, y, r, colour in ((40, 150, 22, (150, 80, 190)), (286, 140, 20, (120, 90, 200))):
        m, d = mask_of(SIZE)
        for k in range(13):
            a = math.radians(200 + k * 11.7)
            d.line(P(x, y + r, x + math.cos(a) * r, y + r + math.sin(a) * r), fill=255, width=S_(1))
        d.arc(P(x - r, y, x + r, y + 2 * r), 200, 340, fill=255, width=S_(1.5))
        d.line(P(x, y + r, x, y + r + 60), fill=255, width=S_(2))
        img = paint(img, colour, m, 230)
    for x, y, r, colour in ((78, 232, 12, (230, 190, 90)), (244, 234, 14, (210, 170, 100))):
        m, d = mask_of(SIZE)
        d.ellipse(P(x - r, y - r * 0.75, x + r, y + r * 0.75), fill=255)
        img = shaded(img, m, colour)
        g, dg = mask_of(SIZE)
        for k in range(-3, 4):
            pts = [(x + k * r / 4 + 1.2 * math.sin(t / 2.0), y - r * 0.7 + t * r * 0.1) for t in range(15)]
            dg.line(flat(pts), fill=255, width=S_(0.6))
        img = paint(img, scale(colour, 0.7), ImageChops.multiply(g, m), 180)
    # Seaweed.
    for base_x, height, phase in ((6, 80, 0.3), (86, 50, 1.1), (232, 54, 2.2), (316, 90, 0.9)):
        m, d = mask_of(SIZE)
        for i in range(24):
            t0, t1 = i / 24, (i + 1) / 24
            x0 = base_x + 5 * math.sin(t0 * 6 + phase) * t0
            x1 = base_x + 5 * math.sin(t1 * 6 + phase) * t1
            d.line(P(x0, 232 - height * t0, x1, 232 - height * t1), fill=255, width=int((3.2 - 2 * t0) * 4))
        img = shaded(img, m, (40, 160, 90), light=(200, 255, 150), dx=1, dy=0)
    img = fish(img, 30, 70, 1.1, (255, 200, 40), 1)
    img = fish(img, 54, 96, 0.8, (255, 130, 30), 1, stripe=(250, 250, 250))
    img = fish(img, 280, 70, 1.0, (80, 160, 255), -1, stripe=(255, 230, 60))
    img = fish(img, 300, 104, 0.7, (255, 200, 40), -1)
    img = fish(img, 250, 186, 0.7, (255, 130, 30), -1, stripe=(250, 250, 250))
    for _ in range(26):
        x = rng.choice((rng.uniform(4, 88), rng.uniform(232, 316)))
        y, r = rng.uniform(20, 200), rng.uniform(1, 3.2)
        m, d = mask_of(SIZE)
        d.ellipse(P(x - r, y - r, x + r, y + r), outline=255, width=S_(0.8))
        img = paint(img, (210, 245, 255), m, 130)
    return img


# ----------------------------------------------------------------------------------------------
# 2 Forest: layered green trees, light through the leaves, mushrooms and ferns on a mossy floor.


def pine(d, x, y, height, width):
    for k in range(4):
        top = y - height + k * height * 0.22
        wdt = width * (0.45 + k * 0.2)
        d.polygon(P(x, top, x - wdt, top + height * 0.38, x + wdt, top + height * 0.38), fill=255)
    d.rectangle(P(x - width * 0.08, y - height * 0.1, x + width * 0.08, y + 2), fill=255)


def make_forest(rng):
    img = base([(0, (120, 190, 215)), (0.35, (180, 220, 200)), (0.6, (150, 200, 150)), (1, (70, 120, 70))])
    for colour, y0, count, height in (((120, 170, 140), 150, 16, 70), ((80, 135, 100), 170, 12, 90),
                                      ((45, 95, 65), 195, 9, 110)):
        m, d = mask_of(SIZE)
        for i in range(count):
            x = (i + rng.uniform(0, 1)) * W / count
            pine(d, x, y0 + rng.uniform(-6, 6), height * rng.uniform(0.8, 1.1), height * 0.3)
        img = paint(img, colour, m)
    img = hills(img, (60, 110, 50), 212, (2.5, 1.2), (23, 7), 0.4, (120, 170, 80))
    img = scatter_dots(img, rng, 400, (0, 214, W, H), (90, 150, 60), (0.3, 0.8), 160)
    # Two big trunks in front, at the sides, their crowns over the top corners.
    for x, wdt in ((22, 16), (300, 18)):
        m, d = mask_of(SIZE)
        d.polygon(P(x - wdt / 2, -2, x + wdt / 2, -2, x + wdt * 0.7, 226, x - wdt * 0.7, 226), fill=255)
        d.polygon(P(x - wdt * 0.7, 226, x - wdt * 1.5, 232, x + wdt * 1.5, 232, x + wdt * 0.7, 226), fill=255)
        img = shaded(img, m, (100, 70, 45), light=(200, 160, 110), dx=2, dy=0)
        bark, d = mask_of(SIZE)
        for _ in range(24):
            bx, by = x + rng.uniform(-wdt / 2, wdt / 2), rng.uniform(0, 220)
            d.line(P(bx, by, bx + rng.uniform(-1, 1), by + rng.uniform(6, 14)), fill=255, width=S_(0.7))
        img = paint(img, (60, 40, 25), ImageChops.multiply(bark, m), 170)
    leaves, d = mask_of(SIZE)
    for cx in (20, 300):
        for _ in range(26):
            x, y, r = cx + rng.uniform(-40, 40), rng.uniform(-8, 26), rng.uniform(7, 14)
            d.ellipse(P(x - r, y - r * 0.8, x + r, y + r * 0.8), fill=255)
    img = shaded(img, leaves, (50, 120, 50), light=(170, 230, 110), dx=0, dy=2)
    # Light shafts.
    rays, d = mask_of(SIZE)
    for x0 in (44, 70, 236, 262):
        d.polygon(P(x0, 0, x0 + 8, 0, x0 + 34, H, x0 + 20, H), fill=255)
    img = paint(img, (255, 250, 200), blur(rays, 3), 50)
    # Mushrooms and ferns.
    for x, y, r, cap in ((62, 226, 8, (220, 50, 45)), (78, 230, 5, (230, 70, 50)), (250, 228, 7, (220, 50, 45)),
                         (270, 232, 4, (240, 150, 40))):
        stem, d = mask_of(SIZE)
        d.rounded_rectangle(P(x - r * 0.35, y - r * 1.1, x + r * 0.35, y), radius=S_(1), fill=255)
        img = shaded(img, stem, (240, 230, 210))
        m, d = mask_of(SIZE)
        d.pieslice(P(x - r, y - r * 1.9, x + r, y - r * 0.5), 180, 360, fill=255)
        img = shaded(img, m, cap)
        dots, d = mask_of(SIZE)
        for ox, oy in ((-0.5, -1.45), (0.1, -1.65), (0.55, -1.35)):
            d.ellipse(P(x + ox * r - r * 0.14, y + oy * r - r * 0.12, x + ox * r + r * 0.14, y + oy * r + r * 0.12),
                      fill=255)
        img = paint(img, (255, 255, 245), ImageChops.multiply(dots, m))
    for x, y, size, flip in ((40, 232, 22, 1), (88, 234, 14, -1), (236, 234, 16, 1), (286, 234, 20, -1)):
        m, d = mask_of(SIZE)
        for k in range(5):
            a = math.radians(60 + k * 15 if flip > 0 else 120 - k * 15)
            pts = [(x + math.cos(a) * size * t + flip * 4 * t * t, y - math.sin(a) * size * t + 6 * t * t)
                   for t in (i / 10 for i in range(11))]
            d.line(flat(pts), fill=255, width=S_(1.2))
            for px, py in pts[2:-1:2]:
                d.ellipse(P(px - 1.8, py - 0.8, px + 1.8, py + 0.8), fill=255)
        img = paint(img, (70, 150, 60), m)
    img = scatter_dots(img, rng, 22, (4, 40, 90, 200), (255, 250, 170), (0.5, 0.9), 230, glow=1.5)
    img = scatter_dots(img, rng, 22, (230, 40, 316, 200), (255, 250, 170), (0.5, 0.9), 230, glow=1.5)
    return img


# ----------------------------------------------------------------------------------------------
# 3 Ice caves: a deep blue cave, icicles from the roof, glowing crystals and snow on the floor.


def make_ice(rng):
    img = base([(0, (25, 40, 80)), (0.4, (45, 90, 140)), (0.8, (80, 150, 190)), (1, (130, 190, 220))])
    # Cave walls: darker rock at the sides, ice sheen on them.
    for side in (0, 1):
        m, d = mask_of(SIZE)
        pts = [(20 + 14 * math.sin(y / 23.0 + side) + 8 * math.sin(y / 7.0), y) for y in range(-2, H + 4, 3)]
        if side:
            pts = [(W - x, y) for x, y in pts]
            d.polygon(flat(pts) + P(W, H, W, -2), fill=255)
        else:
            d.polygon(flat(pts) + P(0, H, 0, -2), fill=255)
        img = shaded(img, m, (40, 70, 120), light=(170, 220, 255), dx=2 if side else -2, dy=0)
    # Ice crystals, glowing.
    for x, y, hgt, tilt in ((30, 226, 46, -12), (48, 230, 30, 14), (16, 230, 26, -25), (272, 228, 40, 10),
                            (292, 230, 52, -8), (312, 232, 28, 22), (80, 234, 18, 8), (240, 234, 20, -14)):
        m, d = mask_of(SIZE)
        a = math.radians(90 + tilt)
        tip = (x + math.cos(a) * hgt, y - math.sin(a) * hgt)
        nx, ny = math.sin(a) * hgt * 0.16, math.cos(a) * hgt * 0.16
        mid = (x + math.cos(a) * hgt * 0.75, y - math.sin(a) * hgt * 0.75)
        d.polygon(flat([(x - nx, y - ny), (mid[0] - nx, mid[1] - ny), tip, (mid[0] + nx, mid[1] + ny),
                        (x + nx, y + ny)]), fill=255)
        img = paint(img, (120, 220, 255), blur(m, 4), 70)
        img = paint(img, (150, 225, 250), m)
        face, d = mask_of(SIZE)
        d.polygon(flat([(x, y), (mid[0], mid[1]), tip, (mid[0] + nx, mid[1] + ny), (x + nx, y + ny)]), fill=255)
        img = paint(img, (230, 250, 255), face, 150)
    img = hills(img, (215, 235, 250), 222, (2.5, 1.5), (29, 9), 1.3, (255, 255, 255))
    img = scatter_dots(img, rng, 120, (0, 224, W, H), (170, 205, 235), (0.3, 0.7), 160)
    # Icicles along the roof: the top strip, behind the caption, stays a dark even blue between them.
    m, d = mask_of(SIZE)
    x = -2.0
    while x < W:
        wdt = rng.uniform(3, 7)
        long = 6 + (rng.uniform(10, 38) if (x < 88 or x > 230) else rng.uniform(0, 4))
        d.polygon(P(x, -1, x + wdt, -1, x + wdt * 0.5, long), fill=255)
        x += wdt + rng.uniform(0, 3)
    img = shaded(img, m, (140, 200, 235), light=(240, 252, 255), dx=1, dy=0)
    img = scatter_dots(img, rng, 30, (2, 30, 90, 210), (220, 245, 255), (0.3, 0.7), 220, glow=1.0)
    img = scatter_dots(img, rng, 30, (230, 30, 318, 210), (220, 245, 255), (0.3, 0.7), 220, glow=1.0)
    return img


# ----------------------------------------------------------------------------------------------
# 4 Desert: a deep sky, a low sun, far pyramids, rolling dunes and saguaro cacti.


def cactus(img, x, y, height, rng):
    m, d = mask_of(SIZE)
    w = height * 0.16
    d.rounded_rectangle(P(x - w / 2, y - height, x + w / 2, y), radius=S_(w / 2), fill=255)
    for side, at, arm in ((-1, 0.55, 0.35), (1, 0.4, 0.45)):
        ay = y - height * at
        ax = x + side * w * 1.6
        d.rounded_rectangle(P(min(x, ax) - w * 0.35, ay - w * 0.35, max(x, ax) + w * 0.35, ay + w * 0.35),
                            radius=S_(w * 0.35), fill=255)
        d.rounded_rectangle(P(ax - w * 0.35, ay - height * arm, ax + w * 0.35, ay + w * 0.35),
                            radius=S_(w * 0.35), fill=255)
    img = shaded(img, m, (70, 140, 70), light=(170, 220, 120), dx=1, dy=0)
    ribs, d = mask_of(SIZE)
    d.line(P(x, y - height + 2, x, y), fill=255, width=S_(0.5))
    return paint(img, (40, 95, 45), ImageChops.multiply(ribs, m), 180)


def make_desert(rng):
    img = base([(0, (40, 90, 170)), (0.3, (90, 150, 210)), (0.55, (235, 200, 150)), (0.62, (250, 215, 150)),
                (1, (250, 215, 150))])
    glow, d = mask_of(SIZE)
    d.ellipse(P(252, 70, 304, 122), fill=255)
    img = paint(img, (255, 230, 170), blur(glow, 10), 160)
    sun, d = mask_of(SIZE)
    d.ellipse(P(266, 84, 290, 108), fill=255)
    img = paint(img, (255, 245, 210), blur(sun, 0.5))
    for x, base_w, h, colour in ((36, 34, 30, (205, 160, 105)), (66, 22, 18, (215, 175, 120)),
                                 (250, 26, 22, (210, 165, 110))):
        m, d = mask_of(SIZE)
        d.polygon(P(x - base_w, 138, x, 138 - h, x + base_w, 138), fill=255)
        img = paint(img, colour, m)
        side, d = mask_of(SIZE)
        d.polygon(P(x, 138 - h, x + base_w, 138, x + base_w * 0.15, 138), fill=255)
        img = paint(img, scale(colour, 0.78), side)
    img = hills(img, (235, 185, 115), 140, (4, 2), (41, 13), 0.2, (250, 220, 160))
    img = hills(img, (225, 165, 95), 168, (8, 3), (37, 17), 1.4, (250, 205, 140))
    img = hills(img, (210, 145, 80), 200, (7, 2.5), (33, 12), 2.7, (240, 190, 120))
    ripple, d = mask_of(SIZE)
    for i in range(12):
        y0 = 206 + i * 3 + rng.uniform(-1, 1)
        pts = [(x, y0 + 1.2 * math.sin(x / 9.0 + i)) for x in range(0, W + 3, 3)]
        d.line(flat(pts), fill=255, width=S_(0.6))
    img = paint(img, (185, 120, 65), blur(ripple, 0.4), 110)
    img = cactus(img, 30, 226, 58, rng)
    img = cactus(img, 78, 208, 30, rng)
    img = cactus(img, 290, 230, 64, rng)
    img = cactus(img, 246, 204, 26, rng)
    rocks, d = mask_of(SIZE)
    for x, y, r in ((56, 230, 6), (62, 233, 4), (266, 232, 5), (10, 234, 4)):
        d.ellipse(P(x - r, y - r * 0.6, x + r, y + r * 0.6), fill=255)
    img = shaded(img, rocks, (150, 100, 70))
    birds, d = mask_of(SIZE)
    for x, y in ((40, 40), (52, 34), (280, 30)):
        d.arc(P(x - 4, y, x, y + 4), 200, 330, fill=255, width=S_(0.7))
        d.arc(P(x, y, x + 4, y + 4), 210, 340, fill=255, width=S_(0.7))
    return paint(img, (30, 40, 70), birds, 200)


# ----------------------------------------------------------------------------------------------
# 5 Volcano: an ash-dark sky lit from below, two smoking cones, lava streams and embers.


def make_volcano(rng):
    img = base([(0, (35, 25, 35)), (0.35, (70, 35, 40)), (0.7, (150, 60, 35)), (1, (90, 30, 20))])
    smoke, d = mask_of(SIZE)
    for cx, top in ((38, 80), (286, 70)):
        for k in range(10):
            y = top - k * 8
            r = 8 + k * 2.2
            x = cx + 6 * math.sin(k * 0.9) + k * 2
            d.ellipse(P(x - r, y - r * 0.7, x + r, y + r * 0.7), fill=255)
    img = paint(img, (60, 50, 55), blur(smoke, 2.5), 220)
    img = paint(img, (110, 80, 80), ImageChops.subtract(blur(smoke, 2.5), ImageChops.offset(blur(smoke, 2.5), 0, -8)),
                90)
    for cx, top, half, colour in ((40, 84, 70, (55, 35, 35)), (286, 74, 74, (60, 38, 36))):
        m, d = mask_of(SIZE)
        d.polygon(P(cx - half, 240, cx - 8, top, cx + 8, top, cx + half, 240), fill=255)
        img = shaded(img, m, colour, light=(200, 90, 50), dx=-2, dy=0)
        lava, d = mask_of(SIZE)
        x = cx
        pts = []
        for y in range(top, 240, 3):
            x += rng.uniform(-1.6, 1.6)
            pts.append((x, y))
        d.line(flat(pts), fill=255, width=S_(2.2))
        branch = [(p[0] + (p[1] - top) * 0.25 * (1 if cx < 160 else -1), p[1]) for p in pts[len(pts) // 3:]]
        d.line(flat(branch), fill=255, width=S_(1.5))
        d.ellipse(P(cx - 9, top - 3, cx + 9, top + 3), fill=255)
        img = paint(img, (255, 120, 30), blur(lava, 2.5), 170)
        img = paint(img, (255, 170, 50), lava)
        img = paint(img, (255, 240, 150), blur(ImageChops.subtract(lava, ImageChops.offset(lava, S_(1), 0)), 0.3), 160)
    img = hills(img, (45, 30, 30), 214, (2.5, 1.5), (21, 8), 0.9, (130, 60, 40))
    pool, d = mask_of(SIZE)
    pts = [(x, 232 + 1.5 * math.sin(x / 9.0)) for x in range(0, W + 3, 3)]
    d.polygon(flat(pts) + P(W, H, 0, H), fill=255)
    img = paint(img, (255, 110, 20), blur(pool, 1.5), 200)
    img = paint(img, (255, 190, 60), pool)
    cracks, d = mask_of(SIZE)
    for _ in range(16):
        x = rng.choice((rng.uniform(0, 90), rng.uniform(230, W)))
        y = rng.uniform(216, 230)
        d.line(P(x, y, x + rng.uniform(-6, 6), y + rng.uniform(2, 6)), fill=255, width=S_(0.6))
    img = paint(img, (255, 140, 40), cracks, 220)
    img = scatter_dots(img, rng, 30, (0, 20, 92, 200), (255, 170, 60), (0.3, 0.8), 230, glow=1.2)
    img = scatter_dots(img, rng, 30, (228, 20, W, 200), (255, 170, 60), (0.3, 0.8), 230, glow=1.2)
    return img


# ----------------------------------------------------------------------------------------------
# 6 Night city: a starry sky, a full moon, towers with lit windows and neon signs, street lamps.


def make_city(rng):
    img = base([(0, (10, 15, 45)), (0.5, (35, 30, 90)), (0.8, (90, 50, 120)), (1, (40, 30, 60))])
    img = scatter_dots(img, rng, 120, (0, 0, W, 120), (230, 235, 255), (0.2, 0.6), 210)
    glow, d = mask_of(SIZE)
    d.ellipse(P(30, 20, 74, 64), fill=255)
    img = paint(img, (200, 210, 255), blur(glow, 8), 110)
    moon, d = mask_of(SIZE)
    d.ellipse(P(40, 30, 64, 54), fill=255)
    img = paint(img, (245, 245, 225), moon)
    craters, d = mask_of(SIZE)
    for x, y, r in ((48, 38, 3), (56, 46, 2.2), (46, 48, 1.5)):
        d.ellipse(P(x - r, y - r, x + r, y + r), fill=255)
    img = paint(img, (210, 210, 195), craters)
    for layer, colour, y_base, count, lit in ((0, (45, 40, 95), 200, 14, 0.25), (1, (22, 20, 50), 228, 9, 0.4)):
        m, d = mask_of(SIZE)
        windows, dw = mask_of(SIZE)
        x = -4.0
        while x < W:
            wdt = rng.uniform(18, 30) * (1 + layer * 0.3)
            height = rng.uniform(60, 120) if layer else rng.uniform(70, 130)
            top = y_base - height
            d.rectangle(P(x, top, x + wdt, H), fill=255)
            if rng.random() < 0.4:
                d.rectangle(P(x + wdt * 0.3, top - 10, x + wdt * 0.7, top), fill=255)
                d.line(P(x + wdt * 0.5, top - 22, x + wdt * 0.5, top - 10), fill=255, width=S_(0.8))
            for wy in range(int(top) + 5, H - 4, 6 if layer else 5):
                for wx in range(int(x) + 3, int(x + wdt) - 3, 5 if layer else 4):
                    if rng.random() < lit:
                        dw.rectangle(P(wx, wy, wx + 2, wy + 2.5), fill=255)
            x += wdt + rng.uniform(1, 4)
        img = paint(img, colour, m)
        img = paint(img, (255, 220, 120) if layer else (200, 180, 110), ImageChops.multiply(windows, m),
                    230 if layer else 120)
    # Neon signs on the front towers, out at the sides.
    for x, y, colour in ((14, 150, (255, 60, 180)), (258, 142, (60, 230, 255)), (296, 176, (255, 200, 60))):
        m, d = mask_of(SIZE)
        d.rounded_rectangle(P(x, y, x + 22, y + 9), radius=S_(3), outline=255, width=S_(1.2))
        d.line(P(x + 5, y + 4.5, x + 17, y + 4.5), fill=255, width=S_(1.2))
        img = paint(img, colour, blur(m, 2), 160)
        img = paint(img, mix(colour, (255, 255, 255), 0.5), m)
    street, d = mask_of(SIZE)
    d.rectangle(P(0, 230, W, H), fill=255)
    img = paint(img, (30, 28, 40), street)
    for x in (40, 84, 236, 290):
        lamp, d = mask_of(SIZE)
        d.line(P(x, 230, x, 196), fill=255, width=S_(1.2))
        d.line(P(x, 196, x + 5, 194), fill=255, width=S_(1))
        img = paint(img, (70, 70, 90), lamp)
        light, d = mask_of(SIZE)
        d.ellipse(P(x + 3, 193, x + 8, 197), fill=255)
        img = paint(img, (255, 230, 150), blur(light, 3), 200)
        img = paint(img, (255, 250, 220), light)
        cone, d = mask_of(SIZE)
        d.polygon(P(x + 4, 197, x - 6, 230, x + 16, 230), fill=255)
        img = paint(img, (255, 220, 140), blur(cone, 2), 60)
    return img


# ----------------------------------------------------------------------------------------------
# 7 Clouds: a bright sky over a sea of clouds, a rainbow, floating islands and birds.


def cloud(img, cx, cy, size, rng, colour=(255, 255, 255), shade=(200, 210, 240)):
    puffs, d = mask_of(SIZE)
    under, du = mask_of(SIZE)
    for _ in range(9):
        ox, oy = rng.uniform(-24, 24) * size, rng.uniform(-6, 3) * size
        r = rng.uniform(8, 13) * size
        d.ellipse(P(cx + ox - r, cy + oy - r * 0.8, cx + ox + r, cy + oy + r * 0.8), fill=255)
        du.ellipse(P(cx + ox - r, cy + oy + r * 0.15, cx + ox + r, cy + oy + r * 0.95), fill=255)
    img = paint(img, colour, blur(puffs, 0.8), 245)
    return paint(img, shade, blur(ImageChops.multiply(under, puffs), 1.5), 150)


def make_clouds(rng):
    img = base([(0, (60, 130, 220)), (0.45, (140, 190, 240)), (0.75, (230, 210, 230)), (1, (250, 225, 210))])
    rainbow, d = mask_of(SIZE)
    for k, colour in enumerate(((235, 80, 80), (245, 160, 60), (245, 225, 80), (100, 200, 100), (80, 150, 230),
                                (150, 100, 210))):
        r = 110 - k * 4
        m, d = mask_of(SIZE)
        d.arc(P(-70 - r, 190 - r, -70 + r, 190 + r), 270, 360, fill=255, width=S_(4))
        img = paint(img, colour, blur(m, 0.5), 120)
    for cx, cy, size in ((40, 40, 0.9), (290, 28, 1.0), (260, 110, 0.7), (60, 130, 0.8), (300, 170, 0.9),
                         (20, 190, 1.0)):
        img = cloud(img, cx, cy, size, rng)
    # A floating island with a little tree on each side.
    for cx, cy, wdt in ((52, 88, 28), (276, 74, 24)):
        rock, d = mask_of(SIZE)
        d.polygon(P(cx - wdt, cy, cx + wdt, cy, cx + wdt * 0.4, cy + wdt * 0.7, cx, cy + wdt * 1.1,
                    cx - wdt * 0.5, cy + wdt * 0.6), fill=255)
        img = shaded(img, rock, (150, 115, 90), dx=1, dy=0)
        grass, d = mask_of(SIZE)
        d.rounded_rectangle(P(cx - wdt - 1, cy - 3, cx + wdt + 1, cy + 2), radius=S_(2), fill=255)
        img = shaded(img, grass, (90, 180, 80), light=(200, 255, 150))
        tree, d = mask_of(SIZE)
        d.rectangle(P(cx + wdt * 0.3 - 1, cy - 14, cx + wdt * 0.3 + 1, cy - 2), fill=255)
        img = paint(img, (110, 75, 45), tree)
        crown, d = mask_of(SIZE)
        d.ellipse(P(cx + wdt * 0.3 - 7, cy - 24, cx + wdt * 0.3 + 7, cy - 10), fill=255)
        img = shaded(img, crown, (60, 150, 70), light=(170, 240, 120))
    # The sea of clouds at the bottom.
    m, d = mask_of(SIZE)
    for x in range(-10, W + 20, 14):
        r = rng.uniform(12, 20)
        y = 222 + rng.uniform(-4, 4)
        d.ellipse(P(x - r, y - r * 0.7, x + r, y + r * 0.9), fill=255)
    d.rectangle(P(0, 228, W, H), fill=255)
    img = shaded(img, m, (250, 250, 255), light=(255, 255, 255), dx=0, dy=-2)
    birds, d = mask_of(SIZE)
    for x, y in ((24, 160, ), (36, 154), (248, 150), (262, 156), (70, 20)):
        d.arc(P(x - 4, y, x, y + 4), 200, 330, fill=255, width=S_(0.8))
        d.arc(P(x, y, x + 4, y + 4), 210, 340, fill=255, width=S_(0.8))
    return paint(img, (50, 60, 90), birds, 210)


# ----------------------------------------------------------------------------------------------
# 8 Candy land: a lilac sky, pink iced hills, lollipops, candy canes and gumdrops.


def lollipop(img, x, y, r, colours):
    stick, d = mask_of(SIZE)
    d.line(P(x, y, x, y + r * 3.4), fill=255, width=S_(1.4))
    img = paint(img, (250, 245, 235), stick)
    m, d = mask_of(SIZE)
    d.ellipse(P(x - r, y - r, x + r, y + r), fill=255)
    img = paint(img, colours[0], m)
    swirl, d = mask_of(SIZE)
    pts = [(x + math.cos(t / 6.0) * r * t / 60, y + math.sin(t / 6.0) * r * t / 60) for t in range(61)]
    d.line(flat(pts), fill=255, width=S_(r * 0.22))
    img = paint(img, colours[1], ImageChops.multiply(swirl, m))
    hi, d = mask_of(SIZE)
    d.ellipse(P(x - r * 0.6, y - r * 0.7, x - r * 0.1, y - r * 0.35), fill=255)
    return paint(img, (255, 255, 255), blur(hi, 0.4), 170)


def candy_cane(img, x, y, height):
    m, d = mask_of(SIZE)
    d.line(P(x, y, x, y - height), fill=255, width=S_(4))
    d.arc(P(x, y - height - 7, x + 14, y - height + 7), 180, 360, fill=255, width=S_(4))
    img = shaded(img, m, (250, 250, 250), dx=1, dy=0)
    stripes, d = mask_of(SIZE)
    for k in range(-4, int(height / 5) + 6):
        d.line(P(x - 6, y - k * 5, x + 20, y - k * 5 - 12), fill=255, width=S_(1.8))
    return paint(img, (225, 40, 60), ImageChops.multiply(stripes, m))


def make_candy(rng):
    img = base([(0, (120, 120, 210)), (0.35, (190, 160, 230)), (0.7, (250, 200, 230)), (1, (255, 220, 235))])
    for cx, cy, size in ((50, 40, 0.8), (280, 54, 0.9)):
        img = cloud(img, cx, cy, size, rng, colour=(255, 240, 250), shade=(240, 190, 220))
    img = hills(img, (240, 150, 190), 160, (8, 3), (37, 13), 0.5, (255, 210, 230))
    img = hills(img, (200, 120, 80), 190, (6, 2), (29, 11), 1.8)
    # White icing dripping over the chocolate hills.
    icing, d = mask_of(SIZE)
    pts = [(x, 190 + 6 * math.sin(x / 29 + 3.6) + 2 * math.sin(x / 11 + 19.8)) for x in range(0, W + 3, 3)]
    d.line(flat(pts), fill=255, width=S_(3))
    for x, y in pts[::4]:
        d.rounded_rectangle(P(x - 1.5, y, x + 1.5, y + rng.uniform(3, 9)), radius=S_(1.5), fill=255)
    img = shaded(img, icing, (255, 250, 250), dx=0, dy=1)
    img = scatter_dots(img, rng, 140, (0, 196, W, H), (255, 255, 255), (0.4, 0.8), 0)
    sprinkles, d = mask_of(SIZE)
    colours = ((255, 80, 120), (80, 200, 255), (255, 230, 60), (120, 230, 120))
    for colour in colours:
        m, d = mask_of(SIZE)
        for _ in range(40):
            x, y, a = rng.uniform(0, W), rng.uniform(200, H), rng.uniform(0, math.pi)
            d.line(P(x, y, x + math.cos(a) * 2.5, y + math.sin(a) * 2.5), fill=255, width=S_(1))
        img = paint(img, colour, m)
    img = lollipop(img, 30, 120, 16, ((255, 110, 150), (255, 255, 255)))
    img = lollipop(img, 290, 110, 18, ((110, 190, 255), (255, 255, 255)))
    img = lollipop(img, 70, 160, 9, ((255, 210, 60), (255, 120, 60)))
    img = candy_cane(img, 258, 232, 50)
    img = candy_cane(img, 12, 232, 30)
    for x, y, r, colour in ((56, 228, 9, (120, 220, 120)), (80, 232, 7, (255, 120, 160)),
                            (238, 230, 8, (255, 200, 60)), (306, 232, 9, (170, 110, 230))):
        m, d = mask_of(SIZE)
        d.pieslice(P(x - r, y - r * 1.2, x + r, y + r * 1.2), 180, 360, fill=255)
        d.rectangle(P(x - r, y - 0.5, x + r, y + 1), fill=255)
        img = shaded(img, m, colour, dx=1, dy=1)
        img = scatter_dots(img, random.Random(x), 8, (x - r * 0.7, y - r * 0.9, x + r * 0.7, y - 1),
                           (255, 255, 255), (0.3, 0.5), 200)
    return img


# ----------------------------------------------------------------------------------------------
# 9 Space: a dark sky with a nebula, a ringed planet, a moon, a comet and a grey moonscape.


def make_space(rng):
    img = base([(0, (8, 8, 25)), (0.6, (20, 15, 45)), (1, (30, 20, 55))])
    nebula, d = mask_of(SIZE)
    for _ in range(14):
        x, y, r = rng.uniform(200, 330), rng.uniform(120, 200), rng.uniform(14, 30)
        d.ellipse(P(x - r, y - r * 0.6, x + r, y + r * 0.6), fill=255)
    img = paint(img, (150, 60, 160), blur(nebula, 10), 110)
    nebula, d = mask_of(SIZE)
    for _ in range(10):
        x, y, r = rng.uniform(-10, 90), rng.uniform(60, 140), rng.uniform(12, 24)
        d.ellipse(P(x - r, y - r * 0.6, x + r, y + r * 0.6), fill=255)
    img = paint(img, (50, 110, 170), blur(nebula, 9), 100)
    img = scatter_dots(img, rng, 220, (0, 0, W, 210), (255, 255, 255), (0.2, 0.55), 220)
    img = scatter_dots(img, rng, 16, (0, 0, W, 210), (200, 220, 255), (0.6, 0.9), 240, glow=1.5)
    # A ringed planet at the upper left, a small moon at the right.
    x, y, r = 44, 62, 24
    back, d = mask_of(SIZE)
    d.ellipse(P(x - r * 1.9, y - r * 0.5, x + r * 1.9, y + r * 0.5), outline=255, width=S_(3))
    d.rectangle(P(x - r * 2, y + 0.5, x + r * 2, y + r), fill=0)
    img = paint(img, (220, 190, 140), back, 200)
    planet, d = mask_of(SIZE)
    d.ellipse(P(x - r, y - r, x + r, y + r), fill=255)
    img = paint(img, (230, 150, 80), planet)
    bands, d = mask_of(SIZE)
    for k, off in enumerate((-14, -6, 3, 11)):
        d.rectangle(P(x - r, y + off, x + r, y + off + 3 + k % 2), fill=255)
    img = paint(img, (190, 100, 60), ImageChops.multiply(bands, planet), 180)
    shade, d = mask_of(SIZE)
    d.ellipse(P(x - r + 7, y - r + 7, x + r + 7, y + r + 7), fill=255)
    img = paint(img, (20, 10, 30), ImageChops.subtract(planet, shade), 150)
    front, d = mask_of(SIZE)
    d.ellipse(P(x - r * 1.9, y - r * 0.5, x + r * 1.9, y + r * 0.5), outline=255, width=S_(3))
    d.rectangle(P(x - r * 2, y - r, x + r * 2, y + 0.5), fill=0)
    img = paint(img, (240, 215, 165), front, 230)
    moon, d = mask_of(SIZE)
    d.ellipse(P(268, 34, 296, 62), fill=255)
    img = shaded(img, moon, (170, 190, 210), dx=-2, dy=-1)
    craters, d = mask_of(SIZE)
    for cx, cy, cr in ((276, 44, 3.5), (288, 52, 2.5), (280, 56, 1.8)):
        d.ellipse(P(cx - cr, cy - cr, cx + cr, cy + cr), fill=255)
    img = paint(img, (120, 140, 165), craters)
    comet, d = mask_of(SIZE)
    d.polygon(P(300, 96, 252, 120, 254, 124), fill=255)
    img = paint(img, (160, 220, 255), blur(comet, 1.2), 130)
    head, d = mask_of(SIZE)
    d.ellipse(P(297, 94, 303, 100), fill=255)
    img = paint(img, (230, 250, 255), blur(head, 0.6))
    # The moonscape: grey ground with craters and rocks.
    img = hills(img, (95, 95, 110), 214, (3, 1.5), (31, 10), 0.8, (170, 170, 190))
    pits, d = mask_of(SIZE)
    for cx, cy, cr in ((20, 226, 8), (62, 232, 6), (250, 228, 9), (300, 234, 6), (84, 222, 4)):
        d.ellipse(P(cx - cr, cy - cr * 0.35, cx + cr, cy + cr * 0.35), fill=255)
    img = shaded(img, pits, (65, 65, 80), dx=0, dy=-1)
    # A little rocket parked on the ground at the right.
    rx, ry = 282, 206
    body, d = mask_of(SIZE)
    d.ellipse(P(rx - 6, ry - 30, rx + 6, ry + 6), fill=255)
    d.polygon(P(rx - 6, ry - 4, rx - 12, ry + 10, rx - 5, ry + 6), fill=255)
    d.polygon(P(rx + 6, ry - 4, rx + 12, ry + 10, rx + 5, ry + 6), fill=255)
    img = shaded(img, body, (235, 235, 240), dx=1, dy=0)
    nose, d = mask_of(SIZE)
    d.rectangle(P(rx - 7, ry - 32, rx + 7, ry - 20), fill=255)
    img = paint(img, (220, 60, 60), ImageChops.multiply(nose, body))
    port, d = mask_of(SIZE)
    d.ellipse(P(rx - 3, ry - 14, rx + 3, ry - 8), fill=255)
    return paint(img, (80, 170, 230), port)


WORLDS = [make_reef, make_forest, make_ice, make_desert, make_volcano, make_city, make_clouds, make_candy,
          make_space]


def make_worlds(root):
    """Writes gfx/background/world1.jpg ... world9.jpg, with 4:2:0 chroma: decoded at start-up, each costs
    some 2.5 M instructions that way against 3.5 M with every pixel's colour, and behind the field the
    softer colour edges do not show."""
    for number, make in enumerate(WORLDS, start=1):
        img = make(random.Random(100 + number))
        save_jpg(img.resize(SIZE, Image.Resampling.BOX), f"{root}/background/world{number}.jpg", 90, 2)


if __name__ == "__main__":
    import sys
    make_worlds(sys.argv[1] if len(sys.argv) > 1 else "/tmp/zorbix-worlds")
