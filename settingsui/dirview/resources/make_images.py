#!/usr/bin/python3
"""Draws the folder tree's six icon cells (closed folder, open folder, storage card, file, the
device, a network share) at 16 and 32 pixels, on pure green, which the tree shows as transparent.
Run with Debian's python3-pil; the build embeds the committed BMP files."""
from PIL import Image, ImageDraw

GREEN = (0, 255, 0)
FOLDER, FOLDER_DARK, PAPER, LINE, CARD, SCREEN = (238, 190, 70), (196, 146, 40), (245, 245, 245), (60, 60, 70), (70, 110, 190), (120, 190, 230)


def cells(size):
    s = size / 16.0
    image = Image.new("RGB", (size * 6, size), GREEN)
    d = ImageDraw.Draw(image)

    def box(cell, x0, y0, x1, y1, fill, outline=LINE):
        o = cell * size
        d.rectangle([o + x0 * s, y0 * s, o + x1 * s - 1, y1 * s - 1], fill=fill, outline=outline, width=max(1, int(s)))

    def poly(cell, points, fill):
        o = cell * size
        d.polygon([(o + x * s, y * s) for x, y in points], fill=fill, outline=LINE)

    # 0 closed folder: a tab and a body.
    box(0, 1, 3, 7, 5, FOLDER_DARK)
    box(0, 1, 4, 15, 14, FOLDER)
    # 1 open folder: the back, then the front tilted open.
    box(1, 1, 3, 13, 14, FOLDER_DARK)
    poly(1, [(3, 7), (15, 7), (13, 14), (1, 14)], FOLDER)
    # 2 storage card: a card with a cut corner and contacts.
    poly(2, [(3, 1), (11, 1), (14, 4), (14, 15), (3, 15)], CARD)
    for x in (5, 7, 9, 11):
        box(2, x, 2, x + 1, 5, PAPER, PAPER)
    # 3 file: a sheet with a folded corner and lines.
    poly(3, [(3, 1), (10, 1), (13, 4), (13, 15), (3, 15)], PAPER)
    for y in (6, 9, 12):
        box(3, 5, y, 11, y + 1, LINE, LINE)
    # 4 the device: a handheld with its screen.
    box(4, 3, 1, 13, 15, (90, 90, 100))
    box(4, 4, 2, 12, 11, SCREEN)
    box(4, 7, 12, 9, 14, PAPER, PAPER)
    # 5 network share: a folder on a cable.
    box(5, 2, 1, 14, 9, FOLDER)
    box(5, 7, 9, 9, 12, LINE, LINE)
    box(5, 2, 12, 14, 14, LINE, LINE)
    return image


for size, name in ((16, "dirview16.bmp"), (32, "dirview32.bmp")):
    cells(size).save(name)
