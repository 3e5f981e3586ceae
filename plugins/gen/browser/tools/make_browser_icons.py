#!/usr/bin/env python3
"""Draws the browser's small-icon strips (bitmaps 105, 108 and 107: 16, 24 and 32 pixels) as 8-bit
BMP files. Magenta is the transparent colour. Icon order: 0 music, 1 artist, 2 album, 3 genre,
4 playlist, 5 podcast, 6 feed, 7 search, 8 now playing, 9 image, 10 images and videos, 11 overlay,
12 release date, 13 smart playlist, 14 shuffle."""
import math
import struct
import sys

PALETTE = [
    (255, 0, 255),   # 0 transparent
    (40, 40, 40),    # 1 ink
    (70, 130, 210),  # 2 blue
    (230, 160, 40),  # 3 orange
    (90, 170, 80),   # 4 green
    (200, 60, 60),   # 5 red
    (245, 245, 245), # 6 white
    (150, 150, 150), # 7 grey
    (140, 90, 180),  # 8 purple
]


class Canvas:
    def __init__(self, size, count):
        self.size, self.width = size, size * count
        self.pixels = [[0] * self.width for _ in range(size)]
        self.x0 = 0

    def at(self, index):
        self.x0 = index * self.size

    def dot(self, x, y, c):
        s = self.size
        if 0 <= x < s and 0 <= y < s:
            self.pixels[int(y)][self.x0 + int(x)] = c

    # Shapes in units of a 16-pixel icon, scaled to the strip's size.
    def rect(self, x, y, w, h, c):
        k = self.size / 16
        for yy in range(round(y * k), round((y + h) * k)):
            for xx in range(round(x * k), round((x + w) * k)):
                self.dot(xx, yy, c)

    def disc(self, cx, cy, r, c, inner=0):
        k = self.size / 16
        for yy in range(self.size):
            for xx in range(self.size):
                d = math.hypot((xx + 0.5) / k - cx, (yy + 0.5) / k - cy)
                if inner <= d <= r:
                    self.dot(xx, yy, c)

    def line(self, x1, y1, x2, y2, c, width=1.2):
        k = self.size / 16
        for yy in range(self.size):
            for xx in range(self.size):
                px, py = (xx + 0.5) / k, (yy + 0.5) / k
                dx, dy = x2 - x1, y2 - y1
                t = max(0, min(1, ((px - x1) * dx + (py - y1) * dy) / (dx * dx + dy * dy or 1)))
                if math.hypot(px - x1 - t * dx, py - y1 - t * dy) <= width / 2:
                    self.dot(xx, yy, c)


def note(c, colour):
    c.disc(5, 12, 2.6, colour)
    c.disc(12, 10.5, 2.6, colour)
    c.rect(6.6, 2, 1.4, 10, colour)
    c.rect(13.6, 1, 1.4, 9.5, colour)
    c.rect(6.6, 1.5, 8.4, 2, colour)


def person(c, colour):
    c.disc(8, 5, 3.2, colour)
    c.disc(8, 16, 6.5, colour)


def disc_icon(c):
    c.disc(8, 8, 7, 1)
    c.disc(8, 8, 6, 2)
    c.disc(8, 8, 2, 6)
    c.disc(8, 8, 0.9, 1)


def draw(c):
    icons = [
        lambda: note(c, 2),
        lambda: person(c, 3),
        lambda: disc_icon(c),
        lambda: (c.rect(1, 3, 14, 10, 4), c.rect(3, 5, 10, 1.5, 6), c.rect(3, 8, 7, 1.5, 6)),
        lambda: (c.rect(2, 2, 12, 12, 6), c.rect(2, 2, 12, 1, 1), c.rect(2, 13, 12, 1, 1), c.rect(2, 2, 1, 12, 1),
                 c.rect(13, 2, 1, 12, 1), c.rect(4, 5, 8, 1.3, 2), c.rect(4, 8, 8, 1.3, 2), c.rect(4, 11, 5, 1.3, 2)),
        lambda: (c.disc(8, 7, 4.5, 8), c.rect(7.2, 11, 1.6, 3, 1), c.rect(5, 14, 6, 1.2, 1), c.disc(8, 7, 2, 6)),
        lambda: (c.disc(3, 13, 1.8, 3), c.disc(2, 14, 8, 3, 6.2), c.disc(2, 14, 12.5, 3, 10.8)),
        lambda: (c.disc(6.5, 6.5, 5, 1, 3.6), c.line(10, 10, 14.5, 14.5, 1, 2.4)),
        lambda: (c.rect(2, 2, 12, 12, 4), c.line(6, 4.5, 6, 11.5, 6, 1.8), c.line(6, 4.5, 11.5, 8, 6, 1.8),
                 c.line(6, 11.5, 11.5, 8, 6, 1.8)),
        lambda: (c.rect(1, 3, 14, 10, 2), c.disc(5, 6.5, 1.6, 6), c.line(2, 12, 7, 7, 4, 2), c.line(6, 12, 11, 6, 4, 2)),
        lambda: (c.rect(1, 2, 14, 12, 1), c.rect(3, 4, 10, 8, 2), c.line(6, 5.5, 6, 10.5, 6, 1.4),
                 c.line(6, 5.5, 10, 8, 6, 1.4), c.line(6, 10.5, 10, 8, 6, 1.4)),
        lambda: (c.rect(0, 10, 6, 6, 6), c.line(1, 13, 3, 15, 4, 1.6), c.line(3, 15, 6, 10.5, 4, 1.6)),
        lambda: (c.rect(2, 3, 12, 11, 6), c.rect(2, 3, 12, 3, 5), c.rect(2, 13, 12, 1, 1), c.rect(2, 3, 1, 11, 1),
                 c.rect(13, 3, 1, 11, 1), c.rect(5, 1, 1.5, 3, 1), c.rect(9.5, 1, 1.5, 3, 1), c.rect(5, 8, 2, 2, 1),
                 c.rect(9, 8, 2, 2, 1)),
        lambda: (c.rect(2, 2, 12, 12, 6), c.rect(2, 2, 12, 1, 8), c.rect(2, 13, 12, 1, 8), c.rect(2, 2, 1, 12, 8),
                 c.rect(13, 2, 1, 12, 8), c.disc(8, 8, 3.5, 8), c.disc(8, 8, 1.5, 6)),
        lambda: (c.line(2, 4, 6, 4, 5, 1.6), c.line(6, 4, 10, 12, 5, 1.6), c.line(10, 12, 13, 12, 5, 1.6),
                 c.line(2, 12, 6, 12, 2, 1.6), c.line(6, 12, 10, 4, 2, 1.6), c.line(10, 4, 13, 4, 2, 1.6),
                 c.line(12, 2, 14, 4, 5, 1.4), c.line(12, 6, 14, 4, 5, 1.4), c.line(12, 10, 14, 12, 2, 1.4),
                 c.line(12, 14, 14, 12, 2, 1.4)),
    ]
    for i, icon in enumerate(icons):
        c.at(i)
        icon()
    return len(icons)


def write_bmp(path, canvas):
    width, height = canvas.width, canvas.size
    stride = (width + 3) & ~3
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE) + b"\0" * 4 * (256 - len(PALETTE))
    rows = b"".join(bytes(canvas.pixels[y]) + b"\0" * (stride - width) for y in range(height - 1, -1, -1))
    offset = 14 + 40 + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    with open(path, "wb") as f:
        f.write(header + info + palette + rows)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for size, name in ((16, "browser_icons16.bmp"), (24, "browser_icons24.bmp"), (32, "browser_icons32.bmp")):
        canvas = Canvas(size, 15)
        draw(canvas)
        write_bmp(f"{folder}/{name}", canvas)
