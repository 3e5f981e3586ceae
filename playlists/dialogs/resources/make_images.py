#!/usr/bin/python3
"""Draws the playlist dialog's six toolbar pictures (previous, stop, pause, next, move up, move
down) at 16 and 32 pixels, on the light grey that the menu bar shows as transparent.
Run with Debian's python3-pil; the build embeds the committed BMP files."""
from PIL import Image, ImageDraw

GREY = (192, 192, 192)
INK, ARROW = (40, 40, 60), (30, 90, 170)


def cells(size):
    s = size / 16.0
    image = Image.new("RGB", (size * 6, size), GREY)
    d = ImageDraw.Draw(image)

    def box(cell, x0, y0, x1, y1, fill):
        o = cell * size
        d.rectangle([o + x0 * s, y0 * s, o + x1 * s - 1, y1 * s - 1], fill=fill)

    def poly(cell, points, fill):
        o = cell * size
        d.polygon([(o + x * s, y * s) for x, y in points], fill=fill)

    # 0 previous: a bar and a triangle pointing left.
    box(0, 3, 3, 5, 13, INK)
    poly(0, [(13, 3), (13, 13), (5, 8)], INK)
    # 1 stop: a square.
    box(1, 4, 4, 12, 12, INK)
    # 2 pause: two bars.
    box(2, 4, 3, 7, 13, INK)
    box(2, 9, 3, 12, 13, INK)
    # 3 next: a triangle pointing right and a bar.
    poly(3, [(3, 3), (3, 13), (11, 8)], INK)
    box(3, 11, 3, 13, 13, INK)
    # 4 move up: an arrow up.
    poly(4, [(8, 2), (14, 8), (10, 8), (10, 14), (6, 14), (6, 8), (2, 8)], ARROW)
    # 5 move down: an arrow down.
    poly(5, [(8, 14), (14, 8), (10, 8), (10, 2), (6, 2), (6, 8), (2, 8)], ARROW)
    return image


for size, name in ((16, "playlist_toolbar16.bmp"), (32, "playlist_toolbar32.bmp")):
    cells(size).save(name)
