#!/usr/bin/python3
"""Contact sheet and mock screens of the pictures in gfx/, to look at the art as a player would.

/usr/bin/python3 tools/art_preview.py [gfx directory] [output directory, default /tmp/zorbix]
Writes art-sheet.png and mock-*.png (screens at twice their size). Nothing here is used by the game.
"""

import math
import os
import sys

from PIL import Image, ImageDraw

COLOURS = ["bleu", "bleufonce", "cyan", "jaune", "mauve", "orange", "rose", "rouge", "vert"]
SIZES = {0: "16", 1: "32", 2: "64"}


class Screen:
    """A 320×240 screen driven in logical 640×480 units, halving like the game's blit."""

    def __init__(self, gfx):
        self.gfx = gfx
        self.image = Image.new("RGBA", (320, 240), (0, 0, 0, 255))
        self.cache = {}

    def load(self, name):
        if name not in self.cache:
            image = Image.open(os.path.join(self.gfx, name))
            if name.endswith(".bmp"):
                image = image.convert("RGBA")
                image.putdata([(r, g, b, 0) if (r, g, b) == (255, 255, 255) else (r, g, b, 255)
                               for r, g, b, _ in image.getdata()])
            self.cache[name] = image.convert("RGBA")
        return self.cache[name]

    def blit(self, name, dst, src=None):
        image = self.load(name)
        if src is not None:
            x, y, w, h = (int(v / 2) for v in src)
            image = image.crop((x, y, x + w, y + h))
        self.image.alpha_composite(image, (int(dst[0] / 2), int(dst[1] / 2)))

    def text(self, text, colour, size, x, y):
        w = 16 << size
        sheet = f"fonts/{SIZES[size]}/{COLOURS[colour]}.png"
        for ch in text:
            code = glyph_code(ch)
            if code != 46:
                self.blit(sheet, (x, y), ((code - 1) * w, 0, w, 2 * w))
            x += w

    def bubble(self, colour, x, y, frame=0):
        names = ["vert", "orange", "bleu", "rouge", "magenta", "jaune", "cyan", "noir", "inv"]
        self.blit(f"bubbles_stuff/balles{names[colour]}.png", (x, y), (32 * frame, 0, 32, 32))

    def save(self, path):
        self.image.resize((640, 480), Image.Resampling.NEAREST).save(path)


def glyph_code(ch):
    if "A" <= ch <= "Z":
        return ord(ch) - ord("A") + 1
    if "0" <= ch <= "9":
        return ord(ch) - ord("0") + 27
    return {")": 38, "(": 39, "/": 40, ".": 42, ":": 43, "!": 44, "-": 45, " ": 46}[ch]


def field(screen, left, rows, parity=0):
    for r, row in enumerate(rows):
        for c, ch in enumerate(row.replace(" ", "")):
            if ch != "-":
                screen.bubble(int(ch), left + c * 32 + 16 * ((r + parity) % 2), 40 + r * 28)


def pointer(screen, left, width, angle):
    k = 0.017453293005625408
    x = int((left + width / 2) + math.cos(angle * k) * 40 - 3)
    y = int(math.sin(angle * k) * (-40) + 408 - 3)
    screen.blit("bubbles_stuff/rond_angle.bmp", (x, y))


def mascot(screen, state, frame, field_right):
    screen.blit(f"pix/etat{state}.png", (field_right - 75, 469 - 74 + 1), (75 * frame, 0, 75, 75))


def mock_title(gfx, out):
    s = Screen(gfx)
    s.blit("background/bg_full_menu.jpg", (0, 0))
    for slot, letter in enumerate("ZORBIX"):
        x = [100, 150, 190, 230, 270, 310][slot]
        s.blit(f"fonts/64/{COLOURS[slot]}.png", (x, 150), ((glyph_code(letter) - 1) * 64, 0, 64, 128))
    s.save(os.path.join(out, "mock-title.png"))


def mock_loading(gfx, out):
    s = Screen(gfx)
    for i, x in enumerate((80, 96, 112, 128, 144, 160, 176)):
        s.blit("fonts/16/bleu.png", (x, 200), (16 * [11, 14, 0, 3, 8, 13, 6][i], 0, 16, 32))
    s.blit("fonts/16/bleu.png", (200, 200), (16 * 38, 0, 16, 32))
    s.blit("fonts/16/bleu.png", (440, 200), (16 * 37, 0, 16, 32))
    for x in range(216, 440, 16)[:9]:
        s.blit("fonts/16/bleu.png", (x, 200), (16 * 41, 0, 16, 32))
    s.save(os.path.join(out, "mock-loading.png"))


def mock_menu(gfx, out):
    s = Screen(gfx)
    s.blit("background/bg_full_menu.jpg", (0, 0))
    s.text("SINGLE PLAYER", 4, 1, 130, 6)
    s.blit("buttons/seul_off.jpg", (50, 165))
    s.blit("buttons/vs_cpu_on.jpg", (245, 165))
    s.blit("buttons/cpu_vs_cpu_off.jpg", (440, 165))
    s.text("PLAYER VS CPU", 6, 0, 210, 408)
    s.text("X", 0, 1, 10, 410)
    s.text("ZORBIX 0.9.1", 5, 0, 384, 440)
    s.save(os.path.join(out, "mock-menu.png"))

    s = Screen(gfx)
    s.blit("background/bg_full_menu.jpg", (0, 0))
    s.text("JOIN SERVER", 2, 1, 130, 4)
    s.text("SERVER IP :", 5, 0, 16, 200)
    s.blit("background/ip_fond.png", (200, 200))
    for n, ch in enumerate("192.168.0.12"):
        s.text(ch, 7, 0, 200 + 16 * n, 200)
    s.blit("background/cache_ip.png", (200 + 16 * 11, 200))
    s.blit("buttons/connect_on.jpg", (245, 250))
    s.text("PLEASE ENTER ADDRESS!", 7, 0, 140, 120)
    s.text("X", 7, 1, 10, 410)
    s.text("BACK", 7, 0, 300, 408)
    s.text("ZORBIX 0.9.1", 5, 0, 384, 440)
    s.save(os.path.join(out, "mock-join.png"))


def mock_duel(gfx, out):
    s = Screen(gfx)
    s.blit("background/plage_2j.jpg", (0, 0))
    s.blit("background/bg_playable_2p_gauche.jpg", (35, 35))
    s.blit("background/bg_playable_2p_droite.jpg", (339, 35))
    rows = ["01234567", "1234560", "22334455", "6677001", "0-12-3-4", "--5--6-", "", "", "", "", "", "7"]
    for left in (40, 344):
        for d in (1, 2):
            s.blit("bubbles_stuff/offset_court.bmp", (left, d * 28 - 38 + 40))
        field(s, left, ["", ""] + rows[:10])
    s.bubble(8, 40 + 3 * 32 + 16, 40 + 9 * 28)
    for left, angle in ((40, 70.0), (344, 118.0)):
        s.bubble(3, left + 128 - 16, 392)
        s.bubble(5, left + 10, 430)
        pointer(s, left, 256, angle)
    mascot(s, 2, 5, 295)
    mascot(s, 4, 10, 599)
    y = 400
    for icon, count in (("malus2", 2), ("malus1", 3)):
        for _ in range(count):
            s.blit(f"bubbles_stuff/{icon}.bmp", (344 - 2 * (9 if icon == 'malus2' else 6) - 6, y))
            y -= 2 * (10 if icon == "malus2" else 8)
    for left, right, won in ((40, 295, 1), (344, 599, 3)):
        s.text("WIN", 5, 0, left + 100, 0)
        s.text(str(won), 5, 0, right - 16, 1)
    s.text("YOU WIN", 5, 1, 344 + 20, 200)
    s.text("SUPREME VICTORY!", 7, 0, 344 + 5, 250)
    s.text("HUMILIATING DEFEAT!", 7, 0, 40 - 15, 250)
    s.save(os.path.join(out, "mock-duel.png"))


def mock_solo(gfx, out):
    s = Screen(gfx)
    s.blit("background/plage_1j.jpg", (0, 0))
    s.blit("background/bg_playable_1p_court.jpg", (187, 35))
    field(s, 192, ["00112233", "0112233", "44556677", "4556677", "--0--1--"])
    s.bubble(6, 192 + 128 - 16, 392)
    s.bubble(2, 202, 430)
    k = 0.017453293005625408
    a, px, py = 75.0, 128 - 16 + math.cos(75 * k) * 50, 352 + math.sin(75 * k) * -50
    for _ in range(40):
        px += math.cos(a * k) * 8
        py += math.sin(a * k) * -8
        if px + 32 > 256:
            a = 180 - a
        if py < 5 * 28:
            break
        s.blit("bubbles_stuff/rond_angle.bmp", (int(192 + px + 16 - 3), int(40 + py + 16 - 3)))
    pointer(s, 192, 256, 75.0)
    mascot(s, 0, 0, 447)
    s.text("LEVEL", 5, 0, 447 - 150, 1)
    s.text("1", 5, 0, 447 - 16, 1)
    s.save(os.path.join(out, "mock-solo.png"))

    s = Screen(gfx)
    s.blit("background/plage_2j.jpg", (0, 0))
    s.blit("background/bg_playable_1p_long.jpg", (43, 35))
    for d in (1, 2, 3):
        s.blit("bubbles_stuff/offset_long.bmp", (48, d * 28 - 38 + 40))
    field(s, 48, ["", "", "", "01234567012345670", "1234567012345670", "22--33--44--55--6"])
    s.bubble(1, 48 + 272 - 16, 392)
    s.bubble(4, 58, 430)
    pointer(s, 48, 544, 100.0)
    mascot(s, 6, 0, 591)
    s.text("ROUND", 5, 1, 48 + 190, 140)
    s.text("CLEAR!", 5, 1, 48 + 185, 210)
    s.text("LEVEL", 5, 0, 591 - 150, 1)
    s.text("12", 5, 0, 591 - 16 - 16, 1)
    s.save(os.path.join(out, "mock-long.png"))


def mock_worlds(gfx, out):
    """A level of each world of CLASSIC ADVENTURE (short fields, the last long), side by side."""
    shots = []
    for world in range(10):
        s = Screen(gfx)
        long_field = world == 9
        s.blit("background/plage_1j.jpg" if world == 0 else f"background/world{world}.jpg", (0, 0))
        left, width, right = (48, 544, 591) if long_field else (192, 256, 447)
        s.blit("background/bg_playable_1p_long.jpg" if long_field else "background/bg_playable_1p_court.jpg",
               (left - 5, 35))
        field(s, left, ["01234567012345670", "1234567012345670", "22--33--44--55--6"] if long_field else
              ["00112233", "0112233", "44556677", "4556677", "--0--1--"])
        s.bubble(world % 8, left + width // 2 - 16, 392)
        s.bubble((world + 3) % 8, left + 10, 430)
        pointer(s, left, width, 75.0)
        mascot(s, world % 6, 0, right)
        number = str(world * 10 + 1)
        s.text("LEVEL", 5, 0, right - 150, 1)
        s.text(number, 5, 0, right - 16 * len(number), 1)
        shots.append(s.image)
    sheet = Image.new("RGBA", (640 * 2, 480 * 5))
    for i, shot in enumerate(shots):
        sheet.paste(shot.resize((640, 480), Image.Resampling.NEAREST), ((i % 2) * 640, (i // 2) * 480))
    sheet.save(os.path.join(out, "mock-worlds.png"))


def contact_sheet(gfx, out):
    """Every picture, enlarged, labelled by its path, on a checkerboard so transparency shows."""
    files = sorted(os.path.relpath(os.path.join(d, f), gfx) for d, _, fs in os.walk(gfx) for f in fs)
    tiles = []
    for rel in files:
        image = Image.open(os.path.join(gfx, rel)).convert("RGBA")
        if rel.startswith("fonts/"):
            if not rel.endswith(("jaune.png", "bleufonce.png", "rouge.png")):
                continue
        zoom = 3 if image.width <= 300 else 2 if image.width <= 700 else 1
        if image.width * zoom > 1500:
            zoom = max(1, 1500 // image.width)
        tiles.append((rel, image.resize((image.width * zoom, image.height * zoom), Image.Resampling.NEAREST)))
    width = 1520
    x = y = 0
    row_h = 0
    placed = []
    for rel, image in tiles:
        if x + image.width > width:
            x, y, row_h = 0, y + row_h + 16, 0
        placed.append((rel, image, x, y))
        x += image.width + 10
        row_h = max(row_h, image.height)
    sheet = Image.new("RGBA", (width, y + row_h + 16), (0, 0, 0, 255))
    draw = ImageDraw.Draw(sheet)
    for ty in range(0, sheet.height, 12):
        for tx in range(0, width, 12):
            if (tx // 12 + ty // 12) % 2:
                draw.rectangle((tx, ty, tx + 11, ty + 11), fill=(60, 70, 90, 255))
            else:
                draw.rectangle((tx, ty, tx + 11, ty + 11), fill=(40, 48, 64, 255))
    for rel, image, px, py in placed:
        sheet.alpha_composite(image, (px, py + 12))
        draw.text((px, py), rel, fill=(255, 255, 255, 255))
    sheet.save(os.path.join(out, "art-sheet.png"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    gfx = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "gfx")
    out = sys.argv[2] if len(sys.argv) > 2 else "/tmp/zorbix"
    os.makedirs(out, exist_ok=True)
    contact_sheet(gfx, out)
    mock_title(gfx, out)
    mock_loading(gfx, out)
    mock_menu(gfx, out)
    mock_duel(gfx, out)
    mock_solo(gfx, out)
    if os.path.exists(os.path.join(gfx, "background/world1.jpg")):
        mock_worlds(gfx, out)
    print(f"art_preview: sheets in {out}")


if __name__ == "__main__":
    main()
