"""The menu buttons: a bevelled glass tile with an icon, normal and highlighted."""

import math

from PIL import Image, ImageChops, ImageDraw, ImageFilter

from art_common import FilledDraw, mix, save_jpg, scale

SIZE = 75
S = 4
BIG = SIZE * S

SKIN = (255, 196, 140)
P1 = (255, 150, 40)
P2 = (60, 200, 240)
ROBOT = (175, 190, 205)


def U(*values):
    """Icon units (0..100 across the tile) to drawing units."""
    return [v * BIG / 100.0 for v in values]


class Icon:
    """Collects shapes as masks; each shape is painted with its colour over a dark outline."""

    def __init__(self):
        self.image = Image.new("RGBA", (BIG, BIG), (0, 0, 0, 0))

    def shape(self, colour, draw_fn, outline=True, shade=True):
        mask = Image.new("L", (BIG, BIG), 0)
        draw_fn(FilledDraw(mask))
        if outline:
            ring = mask.filter(ImageFilter.MaxFilter(2 * S + 1))
            self._paint((12, 16, 30), ring)
        self._paint(colour, mask)
        if shade:
            lower = ImageChops.subtract(mask, ImageChops.offset(mask, 0, -3 * S))
            self._paint(scale(colour, 0.7), lower, 200)
            upper = ImageChops.subtract(mask, ImageChops.offset(mask, 0, 2 * S))
            self._paint(mix(colour, (255, 255, 255), 0.5), upper, 170)

    def _paint(self, colour, mask, alpha=255):
        top = Image.new("RGBA", (BIG, BIG), colour + (0,))
        top.putalpha(mask.point(lambda v: v * alpha // 255))
        self.image = Image.alpha_composite(self.image, top)


def person(icon, cx, cy, size, colour):
    """A round-headed figure: head centred at (cx, cy), body below."""
    r = 9 * size
    icon.shape(colour, lambda d: d.rounded_rectangle(U(cx - 15 * size, cy + 10 * size, cx + 15 * size, cy + 38 * size),
                                                     radius=12 * size * BIG / 100))
    icon.shape(SKIN, lambda d: d.ellipse(U(cx - r, cy - r, cx + r, cy + r)))
    icon.shape((40, 30, 30), lambda d: (d.ellipse(U(cx - 4 * size, cy - 1 * size, cx - 1.6 * size, cy + 2.4 * size)),
                                        d.ellipse(U(cx + 1.6 * size, cy - 1 * size, cx + 4 * size, cy + 2.4 * size))),
               outline=False, shade=False)


def robot(icon, cx, cy, size, colour=ROBOT, eyes=(255, 60, 60), mood=None):
    """A boxy robot head with an antenna; mood draws its mouth (easy, medium, crazy)."""
    w, h = 17 * size, 14 * size
    icon.shape(colour, lambda d: d.line(U(cx, cy - h, cx, cy - h - 8 * size), width=int(2.5 * size * BIG / 100)),
               shade=False)
    icon.shape((255, 80, 80), lambda d: d.ellipse(U(cx - 3.5 * size, cy - h - 12 * size, cx + 3.5 * size, cy - h - 5 * size)))
    icon.shape(scale(colour, 0.85), lambda d: d.rounded_rectangle(U(cx - w - 4 * size, cy - 5 * size, cx + w + 4 * size,
                                                                    cy + 5 * size), radius=2 * size * BIG / 100))
    icon.shape(colour, lambda d: d.rounded_rectangle(U(cx - w, cy - h, cx + w, cy + h), radius=6 * size * BIG / 100))
    icon.shape((25, 35, 55), lambda d: d.rounded_rectangle(U(cx - w + 4 * size, cy - h + 4 * size, cx + w - 4 * size,
                                                             cy + h - 4 * size), radius=4 * size * BIG / 100),
               outline=False, shade=False)
    ex = 7 * size
    if mood == "crazy":
        icon.shape(eyes, lambda d: (d.polygon(U(cx - ex - 5 * size, cy - 7 * size, cx - ex + 4 * size, cy - 3 * size,
                                                cx - ex - 4 * size, cy - 1 * size)),
                                    d.polygon(U(cx + ex + 5 * size, cy - 7 * size, cx + ex - 4 * size, cy - 3 * size,
                                                cx + ex + 4 * size, cy - 1 * size))), outline=False, shade=False)
    else:
        icon.shape(eyes, lambda d: (d.ellipse(U(cx - ex - 3.5 * size, cy - 7 * size, cx - ex + 3.5 * size, cy)),
                                    d.ellipse(U(cx + ex - 3.5 * size, cy - 7 * size, cx + ex + 3.5 * size, cy))),
                   outline=False, shade=False)
    width = int(2.2 * size * BIG / 100)
    if mood == "easy":
        icon.shape(eyes, lambda d: d.arc(U(cx - 7 * size, cy - 4 * size, cx + 7 * size, cy + 7 * size), 20, 160,
                                         width=width), outline=False, shade=False)
    elif mood == "crazy":
        pts = []
        for i in range(7):
            pts += [cx - 8 * size + i * 16 * size / 6, cy + (4 if i % 2 else 7) * size]
        icon.shape(eyes, lambda d: d.line(U(*pts), width=width, joint="curve"), outline=False, shade=False)
    else:
        icon.shape(eyes, lambda d: d.line(U(cx - 7 * size, cy + 5 * size, cx + 7 * size, cy + 5 * size), width=width),
                   outline=False, shade=False)


def level_bars(icon, count, colour):
    for i in range(3):
        x0 = 33 + i * 12
        h = 8 + i * 6
        filled = i < count
        icon.shape(colour if filled else (50, 60, 80),
                   lambda d, x0=x0, h=h: d.rounded_rectangle(U(x0, 90 - h, x0 + 9, 90), radius=S * 2),
                   shade=filled)


def bubble(icon, cx, cy, r, colour):
    icon.shape(colour, lambda d: d.ellipse(U(cx - r, cy - r, cx + r, cy + r)))
    icon.shape(mix(colour, (255, 255, 255), 0.75), lambda d: d.ellipse(U(cx - r * 0.55, cy - r * 0.6, cx - r * 0.05,
                                                                          cy - r * 0.2)), outline=False, shade=False)


def arrow(icon, x0, y0, x1, colour, thickness=14, head=22):
    icon.shape(colour, lambda d: d.polygon(U(x0, y0 - thickness / 2, x1 - head, y0 - thickness / 2, x1 - head,
                                             y0 - head * 0.8, x1, y0, x1 - head, y0 + head * 0.8, x1 - head,
                                             y0 + thickness / 2, x0, y0 + thickness / 2)))


def icon_1joueur(icon):
    person(icon, 50, 34, 1.25, P1)


def icon_multi(icon):
    person(icon, 36, 36, 1.0, P2)
    person(icon, 64, 36, 1.0, P1)


def icon_seul(icon):
    colours = [(40, 190, 50), (225, 25, 35), (35, 95, 235), (250, 215, 25), (215, 40, 205), (255, 125, 10)]
    spots = [(32, 28), (50, 28), (68, 28), (41, 44), (59, 44), (50, 60)]
    for (x, y), c in zip(spots, colours):
        bubble(icon, x, y, 9, c)
    icon.shape((255, 230, 120), lambda d: d.polygon(U(44, 86, 56, 86, 50, 72)))


def icon_vs_cpu(icon):
    person(icon, 30, 40, 0.85, P1)
    robot(icon, 68, 48, 0.9)


def icon_cpu_vs_cpu(icon):
    robot(icon, 30, 48, 0.8, eyes=(90, 220, 255))
    robot(icon, 70, 48, 0.8)


def icon_vs_cpu_level(count, mood, colour):
    def draw(icon):
        robot(icon, 50, 40, 1.1, eyes=colour, mood=mood)
        level_bars(icon, count, colour)
    return draw


def gamepad(icon, cx, cy, size):
    w, h = 30 * size, 15 * size
    icon.shape((70, 80, 100), lambda d: d.rounded_rectangle(U(cx - w, cy - h, cx + w, cy + h), radius=13 * size * BIG / 100))
    icon.shape((30, 35, 50), lambda d: (d.rectangle(U(cx - 21 * size, cy - 2.5 * size, cx - 9 * size, cy + 2.5 * size)),
                                        d.rectangle(U(cx - 17.5 * size, cy - 6 * size, cx - 12.5 * size, cy + 6 * size))),
               outline=False, shade=False)
    icon.shape((240, 70, 70), lambda d: d.ellipse(U(cx + 10 * size, cy - 1 * size, cx + 16 * size, cy + 5 * size)),
               outline=False)
    icon.shape((80, 200, 90), lambda d: d.ellipse(U(cx + 17 * size, cy - 7 * size, cx + 23 * size, cy - 1 * size)),
               outline=False)


def icon_local(icon):
    person(icon, 30, 24, 0.75, P2)
    person(icon, 70, 24, 0.75, P1)
    gamepad(icon, 50, 70, 1.0)


def icon_lan_net(icon):
    nodes = ((14, 18), (86, 24), (80, 86), (16, 80))
    icon.shape((255, 210, 60), lambda d: [d.line(U(x, y, 50, 50), width=S * 3) for x, y in nodes], shade=False)
    icon.shape((40, 120, 220), lambda d: d.ellipse(U(22, 22, 78, 78)))
    icon.shape((120, 220, 120), lambda d: (d.polygon(U(34, 34, 48, 30, 52, 44, 42, 52, 32, 46)),
                                           d.polygon(U(56, 52, 68, 48, 72, 62, 60, 70))), outline=False)
    icon.shape((190, 230, 255), lambda d: (d.ellipse(U(22, 22, 78, 78), outline=255, width=S * 2),
                                           d.arc(U(36, 22, 64, 78), 0, 360, width=S * 2),
                                           d.line(U(22, 50, 78, 50), width=S * 2)), outline=False, shade=False)
    for x, y in nodes:
        icon.shape((255, 210, 60), lambda d, x=x, y=y: d.ellipse(U(x - 5, y - 5, x + 5, y + 5)))


def icon_join(icon):
    icon.shape((90, 105, 130), lambda d: d.rounded_rectangle(U(52, 18, 84, 82), radius=S * 6))
    for y in (30, 44, 58):
        icon.shape((30, 40, 60), lambda d, y=y: d.rectangle(U(58, y, 78, y + 6)), outline=False, shade=False)
        icon.shape((90, 240, 120), lambda d, y=y: d.ellipse(U(73, y + 1, 77, y + 5)), outline=False, shade=False)
    arrow(icon, 10, 50, 62, (90, 220, 110))


def icon_host(icon):
    icon.shape((95, 110, 135), lambda d: d.rounded_rectangle(U(34, 42, 66, 92), radius=S * 5))
    for y in (51, 64, 77):
        icon.shape((30, 40, 60), lambda d, y=y: d.rectangle(U(40, y, 60, y + 6)), outline=False, shade=False)
        icon.shape((255, 190, 50), lambda d, y=y: d.ellipse(U(55, y + 1, 59, y + 5)), outline=False, shade=False)
    for r in (10, 18, 26):
        icon.shape((120, 210, 255), lambda d, r=r: d.arc(U(50 - r, 36 - r, 50 + r, 36 + r), 215, 325, width=S * 3),
                   shade=False)
    icon.shape((255, 80, 80), lambda d: d.ellipse(U(45, 31, 55, 41)))


def icon_connect(icon):
    icon.shape((40, 170, 70), lambda d: d.ellipse(U(14, 14, 86, 86)))
    arrow(icon, 28, 50, 76, (240, 255, 240), thickness=16, head=24)


ICONS = {
    "1joueur": icon_1joueur,
    "multi": icon_multi,
    "seul": icon_seul,
    "vs_cpu": icon_vs_cpu,
    "vs_cpu_easy": icon_vs_cpu_level(1, "easy", (90, 230, 110)),
    "vs_cpu_medium": icon_vs_cpu_level(2, "medium", (255, 200, 40)),
    "vs_cpu_crazy": icon_vs_cpu_level(3, "crazy", (255, 60, 60)),
    "cpu_vs_cpu": icon_cpu_vs_cpu,
    "local": icon_local,
    "lan_net": icon_lan_net,
    "join": icon_join,
    "host": icon_host,
    "connect": icon_connect,
}


def tile(lit, surround):
    """The button body: a rounded glass panel in a bevelled frame, lit or not, on the given surround."""
    img = surround.resize((BIG, BIG), Image.Resampling.BICUBIC).convert("RGBA")
    frame = (255, 215, 90) if lit else (80, 130, 185)
    glass_top = (60, 135, 200) if lit else (28, 70, 125)
    glass_bottom = (20, 60, 120) if lit else (10, 32, 72)
    if lit:
        glow = Image.new("L", (BIG, BIG), 0)
        ImageDraw.Draw(glow).rounded_rectangle((2 * S, 2 * S, BIG - 2 * S, BIG - 2 * S), radius=12 * S, outline=255,
                                               width=4 * S)
        glow = glow.filter(ImageFilter.GaussianBlur(3 * S))
        layer = Image.new("RGBA", (BIG, BIG), (255, 200, 80, 0))
        layer.putalpha(glow)
        img = Image.alpha_composite(img, layer)
    d = ImageDraw.Draw(img)
    d.rounded_rectangle((3 * S, 3 * S, BIG - 3 * S, BIG - 3 * S), radius=11 * S, fill=scale(frame, 0.55))
    d.rounded_rectangle((3 * S, 3 * S, BIG - 4 * S, BIG - 4 * S), radius=11 * S, fill=frame)
    d.rounded_rectangle((4 * S, 4 * S, BIG - 4 * S, BIG - 4 * S), radius=10 * S, fill=mix(frame, (0, 0, 0), 0.15))
    inner = (7 * S, 7 * S, BIG - 7 * S, BIG - 7 * S)
    mask = Image.new("L", (BIG, BIG), 0)
    ImageDraw.Draw(mask).rounded_rectangle(inner, radius=8 * S, fill=255)
    grad = Image.new("RGBA", (1, BIG))
    for y in range(BIG):
        grad.putpixel((0, y), mix(glass_top, glass_bottom, y / BIG) + (255,))
    grad = grad.resize((BIG, BIG))
    grad.putalpha(mask)
    img = Image.alpha_composite(img, grad)
    shine = Image.new("L", (BIG, BIG), 0)
    ImageDraw.Draw(shine).ellipse((-10 * S, -40 * S, BIG + 10 * S, 30 * S), fill=70 if lit else 45)
    shine = ImageChops.multiply(shine, mask)
    layer = Image.new("RGBA", (BIG, BIG), (255, 255, 255, 0))
    layer.putalpha(shine)
    return Image.alpha_composite(img, layer)


# Where each button stands on its menu page, in screen pixels (the menu's logical position halved and
# truncated, as the game draws it). A JPEG button cannot be transparent, so each one carries the piece
# of the menu's water that lies behind it: its rounded corners and glow then meet the page seamlessly.
POSITIONS = {
    "1joueur": (75, 82), "multi": (170, 82),
    "seul": (25, 82), "vs_cpu": (122, 82), "cpu_vs_cpu": (220, 82),
    "local": (75, 82), "lan_net": (170, 82),
    "vs_cpu_easy": (25, 82), "vs_cpu_medium": (122, 82), "vs_cpu_crazy": (220, 82),
    "join": (75, 82), "host": (170, 82),
    "connect": (122, 125),
}


def surround_of(menu, name):
    """The piece of the menu scene behind the button."""
    x, y = POSITIONS[name]
    return menu.convert("RGB").crop((x, y, x + SIZE, y + SIZE))


def render(name, lit, surround):
    icon = Icon()
    ICONS[name](icon)
    art = icon.image
    if lit:
        art = art.resize((int(BIG * 1.06), int(BIG * 1.06)), Image.Resampling.BICUBIC)
        off = (art.width - BIG) // 2
        art = art.crop((off, off, off + BIG, off + BIG))
    img = Image.alpha_composite(tile(lit, surround), art)
    return img.convert("RGB").resize((SIZE, SIZE), Image.Resampling.BOX)


def button(name, lit, page):
    """The button over the page's own pixels: drawn once over black and once over white, which tells how
    much of each pixel it covers; what it leaves uncovered is the page exactly, unblurred."""
    black = render(name, lit, Image.new("RGB", (SIZE, SIZE), (0, 0, 0)))
    white = render(name, lit, Image.new("RGB", (SIZE, SIZE), (255, 255, 255)))
    uncovered = ImageChops.subtract(white, black)
    return ImageChops.add(black, ImageChops.multiply(page, uncovered))


def make_buttons(root, menu):
    for name in ICONS:
        page = surround_of(menu, name)
        for lit, suffix in ((False, "off"), (True, "on")):
            save_jpg(button(name, lit, page), f"{root}/buttons/{name}_{suffix}.jpg", 90)
