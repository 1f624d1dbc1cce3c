#!/usr/bin/python3
"""Draws every picture the game loads into gfx/: fonts, bubbles, scenes, the worlds of CLASSIC
ADVENTURE, sprites, mascot, buttons and the desktop icon.

The output is committed, so the game never needs this script. Run it with Debian's Python, which
has Pillow (python3-pil), from anywhere:  /usr/bin/python3 tools/make_art.py [output directory]
Everything is drawn from fixed seeds, so two runs give the same files.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import art_bubbles  # noqa: E402
import art_buttons  # noqa: E402
import art_font  # noqa: E402
import art_icon  # noqa: E402
import art_mascot  # noqa: E402
import art_scenes  # noqa: E402
import art_sprites  # noqa: E402
import art_worlds  # noqa: E402


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "gfx")
    root = os.path.normpath(root)
    steps = [("fonts", art_font.make_fonts), ("bubbles", art_bubbles.make_bubbles),
             ("sprites", art_sprites.make_sprites), ("mascot", art_mascot.make_mascot)]
    for name, step in steps:
        print(f"make_art: {name}", flush=True)
        step(root)
    print("make_art: scenes", flush=True)
    menu = art_scenes.make_scenes(root)
    print("make_art: worlds", flush=True)
    art_worlds.make_worlds(root)
    print("make_art: buttons", flush=True)
    art_buttons.make_buttons(root, menu)
    print("make_art: icon", flush=True)
    art_icon.make_icon(root)
    print(f"make_art: done, pictures in {root}")


if __name__ == "__main__":
    main()
