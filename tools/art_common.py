"""Shared helpers of the art generator: colours, supersampled drawing and file writers."""

import math
import os
import struct
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFilter

FONT_DIR = "/usr/share/fonts/truetype/dejavu"


def clamp(value, low=0, high=255):
    return max(low, min(high, int(round(value))))


def mix(a, b, t):
    """Blend two colour tuples: t = 0 gives a, t = 1 gives b."""
    return tuple(clamp(x + (y - x) * t) for x, y in zip(a, b))


def scale(colour, factor):
    return tuple(clamp(c * factor) for c in colour)


def downsample(image, size):
    """Shrinks a supersampled drawing to its final size with a box filter (clean antialiasing)."""
    return image.resize(size, Image.Resampling.BOX)


def vertical_gradient(size, stops):
    """An RGB image whose rows run through the (position, colour) stops, positions 0..1 top to bottom."""
    width, height = size
    column = Image.new("RGB", (1, height))
    for y in range(height):
        t = y / max(1, height - 1)
        for (p0, c0), (p1, c1) in zip(stops, stops[1:]):
            if p0 <= t <= p1:
                column.putpixel((0, y), mix(c0, c1, (t - p0) / max(1e-9, p1 - p0)))
                break
    return column.resize((width, height), Image.Resampling.NEAREST)


def radial_alpha(size, centre, radius, power=1.0):
    """An L image that is 255 at centre, fading to 0 at radius."""
    width, height = size
    image = Image.new("L", size)
    pixels = image.load()
    cx, cy = centre
    for y in range(height):
        for x in range(width):
            d = math.hypot(x - cx, y - cy) / radius
            pixels[x, y] = clamp(255 * max(0.0, 1.0 - d) ** power)
    return image


def dilate(mask, radius):
    """Grows an L mask by about radius pixels, with rounded corners."""
    if radius <= 0:
        return mask
    grown = mask.filter(ImageFilter.GaussianBlur(radius * 0.6))
    grown = grown.point(lambda v: 255 if v > 12 else 0)
    return ImageChops.lighter(grown, mask)


def soften(mask, radius):
    """Rounds the corners of a hard L mask (blur, then threshold at half)."""
    blurred = mask.filter(ImageFilter.GaussianBlur(radius))
    return blurred.point(lambda v: 255 if v >= 128 else 0)


def composite(base, layer, mask=None):
    """Pastes an RGBA layer over an RGBA base, optionally through an extra mask."""
    if mask is not None:
        alpha = ImageChops.multiply(layer.getchannel("A"), mask)
        layer = layer.copy()
        layer.putalpha(alpha)
    return Image.alpha_composite(base, layer)


def solid(size, colour, alpha_mask=None):
    """An RGBA layer of one colour, shaped by an optional L mask."""
    layer = Image.new("RGBA", size, colour + (255,) if len(colour) == 3 else colour)
    if alpha_mask is not None:
        layer.putalpha(alpha_mask)
    return layer


def ensure_dir(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)


PNG_COLOUR_TYPES = {"L": (0, 1), "RGB": (2, 3), "LA": (4, 2), "RGBA": (6, 4)}  # mode: (type, channels)


def save_png(image, path):
    """Writes a PNG whose rows carry no filter (filter type 0), deflated at the highest level. The game
    loads every picture at start-up, and undoing the filters that Pillow chooses row by row (Paeth for
    the most part) was a quarter of that; unfiltered, the files are smaller still, and the pixels the
    same. Any reader of PNG files reads them (libpng, Pillow)."""
    ensure_dir(path)
    if image.mode not in PNG_COLOUR_TYPES:
        image = image.convert("RGBA")
    colour_type, channels = PNG_COLOUR_TYPES[image.mode]
    width, height = image.size
    pixels = image.tobytes()
    stride = width * channels
    rows = b"".join(b"\x00" + pixels[y * stride:(y + 1) * stride] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(rows, 9)))
        out.write(chunk(b"IEND", b""))


def save_jpg(image, path, quality=90, subsampling=0):
    """subsampling 0 keeps every pixel's colour (4:4:4); 2 keeps one colour for each 2 x 2 pixels (4:2:0),
    which decodes in some two thirds of the time."""
    ensure_dir(path)
    image.convert("RGB").save(path, "JPEG", quality=quality, optimize=True, subsampling=subsampling)


def save_bmp(image, path):
    """A 24-bit BMP (the sprites are keyed on pure white by the game)."""
    ensure_dir(path)
    image.convert("RGB").save(path, "BMP")


def new_draw(size, colour=(0, 0, 0, 0), mode="RGBA"):
    image = Image.new(mode, size, colour)
    return image, ImageDraw.Draw(image)


class FilledDraw:
    """An ImageDraw on an L mask whose closed shapes are filled with 255 unless told otherwise."""

    def __init__(self, mask):
        self.draw = ImageDraw.Draw(mask)

    def __getattr__(self, name):
        method = getattr(self.draw, name)
        if name in ("ellipse", "rectangle", "rounded_rectangle", "polygon", "pieslice", "chord"):
            def filled(*args, **kwargs):
                if "outline" not in kwargs:
                    kwargs.setdefault("fill", 255)
                return method(*args, **kwargs)
            return filled
        if name in ("line", "arc"):
            def stroked(*args, **kwargs):
                kwargs.setdefault("fill", 255)
                return method(*args, **kwargs)
            return stroked
        return method
