"""The mascot: a round little sea sprite with an antenna bubble, drawn pose by pose for each mood."""

import math

from PIL import Image, ImageChops, ImageFilter

from art_common import FilledDraw, save_png, scale

FRAME = 37          # pixels; frames are 37.5 pixels apart in the strip
SPACING = 37.5
S = 6               # supersampling
BIG = FRAME * S

BODY = (255, 138, 72)
BELLY = (255, 218, 165)
FEET = (228, 98, 52)
LINE = (84, 30, 22)
EYE_WHITE = (250, 250, 245)
PUPIL = (30, 22, 40)
CHEEK = (255, 105, 120)
SWEAT = (120, 200, 255)
GOLD = (255, 205, 40)

GROUND = 35.0       # where the feet rest
RX, RY = 10.5, 9.6  # body radii


def U(*values):
    return [v * S for v in values]


def rot(x, y, cx, cy, degrees):
    a = math.radians(degrees)
    dx, dy = x - cx, y - cy
    return cx + dx * math.cos(a) - dy * math.sin(a), cy + dx * math.sin(a) + dy * math.cos(a)


class Canvas:
    def __init__(self):
        self.image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))

    def paint(self, colour, draw_fn, outline=0.0, alpha=255):
        mask = Image.new("L", (BIG, BIG), 0)
        draw_fn(FilledDraw(mask))
        if outline:
            ring = mask.filter(ImageFilter.GaussianBlur(outline * S * 0.55)).point(lambda v: 255 if v > 10 else 0)
            ring = ImageChops.lighter(ring, mask)
            self._layer(LINE, ring, alpha)
        self._layer(colour, mask, alpha)
        return mask

    def _layer(self, colour, mask, alpha=255):
        top = Image.new("RGBA", (BIG, BIG), colour + (0,))
        top.putalpha(mask.point(lambda v: v * alpha // 255))
        self.image = Image.alpha_composite(self.image, top)


def pose(**changes):
    base = dict(dx=0.0, dy=0.0, sx=1.0, sy=1.0, lean=0.0, eyes="open", look=(0.0, 0.0), brows=None,
                mouth="smile", arms=(20, 20), extras=(), blush=True)
    base.update(changes)
    return base


def draw_creature(p):
    """The creature alone, upright, on its own canvas; the caller leans it."""
    c = Canvas()
    sx, sy = p["sx"], p["sy"]
    rx, ry = RX * sx, RY * sy
    cx = FRAME / 2.0 + p["dx"]
    bottom = GROUND - 2.2 + p["dy"]
    cy = bottom - ry
    top = cy - ry

    # Antenna with its bubble, behind the body.
    tip = (cx + 2.5 + p["dx"] * 0.3, top - 5.5 * sy)
    c.paint(FEET, lambda d: d.line(U(cx + 0.5, top + 1.5, cx + 1.8, top - 2.5 * sy, *tip), width=int(1.3 * S),
                                   joint="curve"), outline=0.8)
    c.paint((140, 225, 255), lambda d: d.ellipse(U(tip[0] - 2.3, tip[1] - 2.3, tip[0] + 2.3, tip[1] + 2.3)), outline=1.0)
    c.paint((240, 252, 255), lambda d: d.ellipse(U(tip[0] - 1.3, tip[1] - 1.4, tip[0] - 0.2, tip[1] - 0.4)))

    # Feet, then arms that sit behind the body's outline.
    for side in (-1, 1):
        fx = cx + side * 4.6 * sx
        c.paint(FEET, lambda d, fx=fx: d.ellipse(U(fx - 3.3, bottom - 1.4, fx + 3.3, bottom + 2.1)), outline=1.0)
    for side, angle in ((-1, p["arms"][0]), (1, p["arms"][1])):
        sx0 = cx + side * (rx - 1.5)
        sy0 = cy + 1.5
        a = math.radians(angle)
        ex = sx0 + side * math.sin(a) * 5.2
        ey = sy0 + math.cos(a) * 5.2
        c.paint(BODY, lambda d, sx0=sx0, sy0=sy0, ex=ex, ey=ey: (
            d.line(U(sx0, sy0, ex, ey), width=int(2.8 * S)),
            d.ellipse(U(ex - 1.7, ey - 1.7, ex + 1.7, ey + 1.7))), outline=1.0)

    # Body with shading, belly and a gloss spot.
    body = c.paint(BODY, lambda d: d.ellipse(U(cx - rx, cy - ry, cx + rx, cy + ry)), outline=1.1)
    lower = ImageChops.subtract(body, ImageChops.offset(body, -int(1.5 * S), -int(2.2 * S)))
    c._layer(scale(BODY, 0.78), lower.filter(ImageFilter.GaussianBlur(S)), 170)
    c.paint(BELLY, lambda d: d.ellipse(U(cx - rx * 0.62, cy + ry * 0.05, cx + rx * 0.62, cy + ry * 0.95)))
    c.paint((255, 230, 200), lambda d: d.ellipse(U(cx - rx * 0.62, cy - ry * 0.78, cx - rx * 0.2, cy - ry * 0.45)),
            alpha=170)
    if p["blush"]:
        for side in (-1, 1):
            bx = cx + side * rx * 0.62
            c.paint(CHEEK, lambda d, bx=bx: d.ellipse(U(bx - 1.6, cy + 0.8, bx + 1.6, cy + 2.2)), alpha=150)

    draw_face(c, p, cx, cy, rx, ry)
    return c.image, (cx, bottom + 2.0)


def draw_face(c, p, cx, cy, rx, ry):
    ey = cy - ry * 0.28
    lx, ly = p["look"]
    w = int(1.0 * S)
    for side in (-1, 1):
        ex = cx + side * 4.0
        kind = p["eyes"]
        if kind in ("open", "wide", "tearful"):
            er = (2.9, 3.5) if kind != "wide" else (3.3, 4.0)
            c.paint(EYE_WHITE, lambda d, ex=ex: d.ellipse(U(ex - er[0], ey - er[1], ex + er[0], ey + er[1])), outline=0.9)
            pr = 1.9 if kind == "open" else (1.2 if kind == "wide" else 2.3)
            px, py = ex + lx * 1.1, ey + 0.5 + ly * 1.3
            c.paint(PUPIL, lambda d, px=px, py=py: d.ellipse(U(px - pr, py - pr, px + pr, py + pr)))
            c.paint(EYE_WHITE, lambda d, px=px, py=py: d.ellipse(U(px - pr * 0.65, py - pr * 0.75, px - pr * 0.05,
                                                                   py - pr * 0.15)))
            if kind == "tearful":
                c.paint((170, 220, 255), lambda d, ex=ex: d.chord(U(ex - 2.6, ey - 0.5, ex + 2.6, ey + 3.4), 0, 180),
                        alpha=190)
        elif kind == "half":
            c.paint(EYE_WHITE, lambda d, ex=ex: d.ellipse(U(ex - 2.9, ey - 3.5, ex + 2.9, ey + 3.5)), outline=0.9)
            c.paint(PUPIL, lambda d, ex=ex: d.ellipse(U(ex + lx - 1.9, ey - 1.0, ex + lx + 1.9, ey + 2.8)))
            c.paint(BODY, lambda d, ex=ex: d.chord(U(ex - 3.6, ey - 4.3, ex + 3.6, ey + 2.6), 180, 360))
            c.paint(LINE, lambda d, ex=ex: d.line(U(ex - 3.0, ey - 0.9, ex + 3.0, ey - 0.9), width=w))
        elif kind == "closed":
            c.paint(LINE, lambda d, ex=ex: d.arc(U(ex - 2.8, ey - 2.4, ex + 2.8, ey + 1.6), 20, 160, width=w))
        elif kind == "happy":
            c.paint(LINE, lambda d, ex=ex: d.arc(U(ex - 2.8, ey - 1.2, ex + 2.8, ey + 3.6), 200, 340, width=int(1.2 * S)))
        elif kind == "sad":
            c.paint(LINE, lambda d, ex=ex: d.arc(U(ex - 2.8, ey - 1.6, ex + 2.8, ey + 2.4), 200, 340, width=w))
            c.paint(LINE, lambda d, ex=ex: d.line(U(ex - 2.4, ey + 1.2, ex + 2.4, ey + 1.2), width=w))
        elif kind == "squeeze":
            c.paint(LINE, lambda d, ex=ex, side=side: d.line(U(ex - 2.5 * side, ey - 2, ex + 2 * side, ey,
                                                                ex - 2.5 * side, ey + 2), width=int(1.2 * S)))
    brows = p["brows"]
    if brows:
        for side in (-1, 1):
            bx = cx + side * 4.0
            inner, outer = {"worried": (-1.8, 0.2), "sad": (-1.2, 0.4), "angry": (0.8, -1.2), "raised": (-1.0, -1.0)}[brows]
            c.paint(LINE, lambda d, bx=bx, side=side, inner=inner, outer=outer: d.line(
                U(bx - side * 2.6, ey - 4.6 + inner, bx + side * 2.4, ey - 4.6 + outer), width=int(1.1 * S)))

    my = cy + ry * 0.38
    kind = p["mouth"]
    if kind == "smile":
        c.paint(LINE, lambda d: d.arc(U(cx - 3.4, my - 3.0, cx + 3.4, my + 1.9), 15, 165, width=int(1.3 * S)))
    elif kind == "grin":
        c.paint((150, 30, 40), lambda d: d.chord(U(cx - 3.6, my - 3.0, cx + 3.6, my + 3.0), 0, 180), outline=0.8)
        c.paint((255, 120, 130), lambda d: d.ellipse(U(cx - 1.8, my + 0.9, cx + 1.8, my + 2.8)))
    elif kind == "flat":
        c.paint(LINE, lambda d: d.line(U(cx - 2.2, my, cx + 2.2, my), width=w))
    elif kind == "o":
        c.paint((120, 25, 35), lambda d: d.ellipse(U(cx - 1.3, my - 1.1, cx + 1.3, my + 1.6)), outline=0.7)
    elif kind == "O":
        c.paint((120, 25, 35), lambda d: d.ellipse(U(cx - 2.4, my - 1.8, cx + 2.4, my + 3.2)), outline=0.8)
        c.paint((255, 120, 130), lambda d: d.ellipse(U(cx - 1.4, my + 1.2, cx + 1.4, my + 2.8)))
    elif kind == "wavy":
        pts = []
        for i in range(7):
            pts += [cx - 3 + i, my + (0.6 if i % 2 else -0.4)]
        c.paint(LINE, lambda d: d.line(U(*pts), width=w, joint="curve"))
    elif kind == "frown":
        c.paint(LINE, lambda d: d.arc(U(cx - 2.8, my - 0.4, cx + 2.8, my + 3.6), 200, 340, width=w))
    elif kind == "cry":
        c.paint((120, 25, 35), lambda d: d.chord(U(cx - 3.0, my - 0.6, cx + 3.0, my + 4.4), 180, 360), outline=0.8)


def draw_extras(c, p, head):
    """Effects that do not lean with the body: sweat, tears, sparkles, marks, puddles, clouds."""
    hx, hy = head
    for extra in p["extras"]:
        kind = extra[0]
        if kind == "sweat":
            _, x, y, size = extra
            c.paint(SWEAT, lambda d, x=x, y=y, size=size: d.polygon(
                U(x, y - 2.2 * size, x + 1.4 * size, y + 0.2 * size, x, y + 1.5 * size, x - 1.4 * size, y + 0.2 * size)),
                outline=0.6)
            c.paint((235, 250, 255), lambda d, x=x, y=y, size=size: d.ellipse(U(x - 0.6 * size, y - 0.4 * size, x,
                                                                                 y + 0.2 * size)))
        elif kind == "tears":
            _, length = extra
            for side in (-1, 1):
                x = hx + side * 5.6
                c.paint(SWEAT, lambda d, x=x: d.line(U(x, hy, x + side * 0.4, hy + length), width=int(1.5 * S)),
                        alpha=230)
                c.paint(SWEAT, lambda d, x=x: d.ellipse(U(x - 1.2, hy + length - 0.6, x + 1.4, hy + length + 1.8)),
                        alpha=230)
        elif kind == "puddle":
            _, width = extra
            c.paint((110, 190, 250), lambda d, width=width: d.ellipse(U(FRAME / 2 - width, GROUND - 0.2,
                                                                        FRAME / 2 + width, GROUND + 1.8)), alpha=200)
        elif kind == "sparkle":
            _, x, y, size, colour = extra
            c.paint(colour, lambda d, x=x, y=y, size=size: d.polygon(
                U(x, y - size, x + size * 0.3, y - size * 0.3, x + size, y, x + size * 0.3, y + size * 0.3, x, y + size,
                  x - size * 0.3, y + size * 0.3, x - size, y, x - size * 0.3, y - size * 0.3)))
        elif kind == "mark":
            _, x, y = extra
            c.paint((255, 60, 50), lambda d, x=x, y=y: (d.polygon(U(x - 1.2, y - 5, x + 1.2, y - 5, x + 0.6, y, x - 0.6, y)),
                                                        d.ellipse(U(x - 0.9, y + 1, x + 0.9, y + 2.8))), outline=0.8)
        elif kind == "cloud":
            _, x, y, drops = extra
            c.paint((150, 160, 185), lambda d, x=x, y=y: (d.ellipse(U(x - 6, y - 2.5, x, y + 2.5)),
                                                          d.ellipse(U(x - 3, y - 4, x + 3, y + 2)),
                                                          d.ellipse(U(x, y - 2.5, x + 6, y + 2.5))), outline=0.8)
            for dx, dy in drops:
                c.paint(SWEAT, lambda d, dx=dx, dy=dy: d.line(U(x + dx, y + 3.5 + dy, x + dx - 0.4, y + 5.5 + dy),
                                                              width=int(0.9 * S)))
        elif kind == "medal":
            _, x, y = extra
            c.paint((230, 40, 60), lambda d, x=x, y=y: d.polygon(U(x - 1.6, y - 2.5, x + 1.6, y - 2.5, x + 0.8, y, x - 0.8, y)))
            c.paint(GOLD, lambda d, x=x, y=y: d.ellipse(U(x - 2.2, y - 0.6, x + 2.2, y + 3.8)), outline=0.8)
            c.paint((255, 245, 170), lambda d, x=x, y=y: d.ellipse(U(x - 1.2, y - 0.2, x + 0.2, y + 1.2)))
        elif kind == "puff":
            _, x, y = extra
            c.paint((220, 235, 250), lambda d, x=x, y=y: (d.ellipse(U(x - 2, y - 1.5, x + 1, y + 1.5)),
                                                          d.ellipse(U(x, y - 2, x + 3, y + 1))), alpha=200)


def render(p):
    creature, foot = draw_creature(p)
    if p["lean"]:
        creature = creature.rotate(-p["lean"], Image.Resampling.BICUBIC, center=(foot[0] * S, foot[1] * S))
    c = Canvas()
    c.image = creature
    cx = FRAME / 2.0 + p["dx"]
    cy = GROUND - 2.2 + p["dy"] - RY * p["sy"]
    draw_extras(c, p, (cx, cy - RY * p["sy"] * 0.28))
    return c.image.resize((FRAME, FRAME), Image.Resampling.BOX)


def sparkles(phase, colour=GOLD):
    spots = [(5, 8), (31, 6), (4, 22), (33, 20), (18, 2)]
    result = []
    for i, (x, y) in enumerate(spots):
        size = 1.4 + 1.0 * (0.5 + 0.5 * math.sin(phase + i * 1.7))
        result.append(("sparkle", x, y, size, colour if i % 2 == 0 else (255, 255, 200)))
    return tuple(result)


def calm_frames():
    frames = [pose(), pose(eyes="closed"), pose(eyes="half"), pose(lean=3, look=(1, 0), arms=(25, 35))]
    for k in range(5):
        phase = 2 * math.pi * k / 5
        lean = 6 * math.sin(phase)
        frames.append(pose(lean=lean, dy=-1.2 * (1 - math.cos(2 * phase)) / 2, mouth="grin",
                           look=(math.sin(phase), 0), arms=(40 + 70 * max(0, -math.sin(phase)), 40 + 70 * max(0, math.sin(phase))),
                           eyes="happy" if k == 0 else "open"))
    frames.append(pose(eyes="happy", dy=-1, mouth="grin", arms=(60, 60)))
    return frames


def concerned_frames():
    base = dict(mouth="flat", brows="worried")
    frames = [pose(**base), pose(look=(0, -1), **base), pose(look=(1, -1), mouth="o", brows="worried"),
              pose(look=(1, -1), arms=(20, 140), **base)]
    looks = [(-1, 0), (-1, 0), (-1, -0.6), (0, 0), (1, 0), (1, 0), (1, -0.6), (0, 0), (0, 0.8), (-0.6, 0)]
    for k in range(10):
        frames.append(pose(arms=(20, 150 if k % 2 == 0 else 170), look=looks[k], dx=(-0.5 if k == 1 else 0.5 if k == 5 else 0),
                           lean=(-2 if k == 1 else 2 if k == 5 else 0), **base))
    frames.append(pose(arms=(20, 90), eyes="half", **base))
    frames.append(pose(sx=1.04, sy=0.95, eyes="closed", arms=(20, 20), mouth="o", brows="worried",
                       extras=(("puff", 23, 27),)))
    frames.append(pose(**base))
    return frames


def worried_frames():
    drop = (("sweat", 29.5, 14, 1.0),)
    base = dict(mouth="wavy", brows="worried")
    frames = [pose(extras=drop, **base), pose(mouth="o", brows="worried", sy=0.96, extras=drop),
              pose(eyes="wide", look=(-1, 0), extras=drop, **base)]
    for k in range(14):
        extras = []
        for offset, side in ((0, 1), (7, -1)):
            t = ((k + offset) % 14) / 14.0
            x = FRAME / 2 + side * (9 + 9 * t)
            y = 13 - 8 * math.sin(math.pi * t) + 10 * t * t
            extras.append(("sweat", x, y, 1.0 - 0.3 * t))
        look = (-1, 0) if (k // 4) % 2 == 0 else (1, 0)
        frames.append(pose(eyes="wide", look=look, dx=0.6 if k % 2 else -0.6, arms=(130, 130), extras=tuple(extras),
                           **base))
    frames.append(pose(eyes="closed", mouth="o", brows="worried", arms=(30, 30), extras=(("puff", 23, 27),) + drop))
    frames.append(pose(extras=drop, **base))
    return frames


def panic_frames():
    base = dict(eyes="wide", mouth="O", brows="worried")
    frames = [pose(arms=(165, 165), extras=(("mark", 30, 9), ("sweat", 6, 14, 1.0)), **base),
              pose(arms=(120, 120), sx=1.06, sy=0.92, extras=(("mark", 30, 9),), **base)]
    xs = [-3.5, -2, 0, 2, 3.5, 2, 0, -2, -1]
    for k in range(9):
        up = k % 2 == 0
        extras = [("sweat", FRAME / 2 + xs[k] + (-12 if k % 2 else 12), 10 + (k % 3) * 3, 0.9)]
        if k % 3 != 2:
            extras.append(("mark", FRAME / 2 + xs[k] + 10, 7))
        frames.append(pose(dx=xs[k], dy=-2.5 if up else 0, arms=(175, 95) if up else (95, 175),
                           look=(1 if xs[k] >= 0 else -1, 0), lean=-xs[k] * 1.5, extras=tuple(extras), **base))
    return frames


def won_frames():
    base = dict(mouth="grin", eyes="happy")
    frames = [pose(arms=(40, 40), **base), pose(arms=(160, 160), extras=sparkles(0.0), **base),
              pose(sx=1.08, sy=0.88, arms=(60, 60), **base)]
    for dy, arms in ((-2, 170), (-4.5, 175), (-6, 178), (-4.5, 175), (-2, 170)):
        frames.append(pose(dy=dy, sx=0.95, sy=1.06, arms=(arms, arms), extras=sparkles(dy) if dy < -4 else (), **base))
    frames.append(pose(sx=1.1, sy=0.86, arms=(95, 95), **base))
    frames.append(pose(sy=1.02, arms=(150, 150), **base))
    frames.append(pose(arms=(165, 165), extras=sparkles(1.0), **base))
    return frames


def lost_frames():
    frames = [pose(eyes="wide", mouth="O", brows="raised", arms=(60, 60), blush=False),
              pose(eyes="wide", mouth="frown", brows="sad", arms=(40, 40), blush=False),
              pose(eyes="tearful", mouth="wavy", brows="sad", arms=(30, 30), blush=False),
              pose(eyes="tearful", mouth="frown", brows="sad", arms=(25, 25), extras=(("tears", 2),), blush=False),
              pose(eyes="tearful", mouth="cry", brows="sad", sy=0.95, arms=(20, 20), extras=(("tears", 4),), blush=False),
              pose(eyes="squeeze", mouth="cry", brows="sad", sy=0.9, sx=1.06, dy=0.5, lean=-4, arms=(10, 10),
                   extras=(("tears", 6),), blush=False),
              pose(eyes="squeeze", mouth="cry", brows="sad", sy=0.85, sx=1.1, dy=0.8, arms=(10, 10),
                   extras=(("tears", 7),), blush=False),
              pose(eyes="squeeze", mouth="cry", brows="sad", sy=0.88, sx=1.08, arms=(10, 10), extras=(("tears", 8),),
                   blush=False),
              pose(eyes="squeeze", mouth="cry", brows="sad", sy=0.84, sx=1.1, dy=0.8, arms=(10, 10),
                   extras=(("tears", 9), ("puddle", 5)), blush=False),
              pose(eyes="sad", mouth="cry", brows="sad", sy=0.86, sx=1.1, dy=0.8, arms=(10, 10),
                   extras=(("tears", 9), ("puddle", 8)), blush=False)]
    frames.append(pose(eyes="sad", mouth="frown", brows="sad", sy=0.84, sx=1.12, dy=1, arms=(8, 8), blush=False,
                       extras=(("tears", 9), ("puddle", 10), ("cloud", 28, 6, ((-3, 0), (0, 2), (3, 1))))))
    return frames


def proud_frames():
    return [pose(eyes="happy", mouth="grin", sy=1.04, arms=(55, 55), extras=(("medal", 18.5, 29.5),) + sparkles(0.5))]


STATES = [calm_frames, concerned_frames, worried_frames, panic_frames, won_frames, lost_frames, proud_frames]
FRAME_COUNTS = [10, 17, 19, 11, 11, 11, 1]


def strip(frames):
    width = math.ceil(SPACING * len(frames))
    image = Image.new("RGBA", (width, FRAME), (0, 0, 0, 0))
    for f, p in enumerate(frames):
        image.alpha_composite(render(p), (int(math.floor(SPACING * f)), 0))
    return image


def make_mascot(root):
    for state, (build, count) in enumerate(zip(STATES, FRAME_COUNTS)):
        frames = build()
        assert len(frames) == count, (state, len(frames))
        save_png(strip(frames), f"{root}/pix/etat{state}.png")
