"""The launcher icon of the desktop entry: three packed bubbles and the launcher's arrow on a sea tile."""

from PIL import Image, ImageDraw, ImageFilter

import art_bubbles
from art_common import save_png, vertical_gradient

ICON = 256
SS = 4  # supersampling of the tile and the arrow
BUBBLE = 100  # one bubble's diameter in the icon


def bubble(name):
    for suffix, body, kind, symbol, edge in art_bubbles.BUBBLES:
        if suffix == name:
            return art_bubbles.bubble_frame(body, kind, symbol, edge, 0, False, size=BUBBLE, hard_edge=False)
    raise KeyError(name)


def tile():
    """A rounded square of the menu's sea, light from above, with a sandy floor."""
    big = ICON * SS
    back = vertical_gradient((big, big), [(0, (60, 150, 225)), (0.55, (20, 80, 170)), (0.82, (12, 45, 120)), (0.86, (190, 165, 110)), (1, (150, 125, 80))]).convert("RGBA")
    mask = Image.new("L", (big, big), 0)
    ImageDraw.Draw(mask).rounded_rectangle((6 * SS, 6 * SS, big - 6 * SS, big - 6 * SS), radius=44 * SS, fill=255)
    back.putalpha(mask)
    shine = Image.new("L", (big, big), 0)
    ImageDraw.Draw(shine).ellipse((-big * 0.2, -big * 0.55, big * 1.2, big * 0.45), fill=60)
    shine = shine.filter(ImageFilter.GaussianBlur(12 * SS))
    white = Image.new("RGBA", (big, big), (255, 255, 255, 0))
    white.putalpha(Image.composite(shine, Image.new("L", (big, big), 0), mask))
    return Image.alpha_composite(back, white)


def arrow():
    """The launcher's arrow at the lower right, pointing up at the bubbles, white with a dark outline."""
    big = ICON * SS
    layer = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    shaft = [(0.84, 0.92), (0.78, 0.72)]
    head = [(0.74, 0.586), (0.847, 0.700), (0.713, 0.740)]
    points = [(x * big, y * big) for x, y in shaft]
    tip = [(x * big, y * big) for x, y in head]
    draw.line(points, fill=(20, 20, 40, 255), width=22 * SS)
    draw.polygon(tip, fill=(20, 20, 40, 255), outline=(20, 20, 40, 255), width=8 * SS)
    draw.line(points, fill=(255, 255, 255, 255), width=12 * SS)
    draw.polygon(tip, fill=(255, 255, 255, 255))
    return layer


def make_icon(root):
    big = tile()
    big = Image.alpha_composite(big, arrow())
    icon = big.resize((ICON, ICON), Image.Resampling.BOX)
    # Three bubbles packed as on the field: two in a row, one in the shifted row below.
    for name, x, y in (("rouge", 22, 18), ("jaune", 122, 18), ("vert", 72, 104)):
        picture = bubble(name)
        icon.alpha_composite(picture, (x, y))
    save_png(icon, f"{root}/icon/zorbix.png")
