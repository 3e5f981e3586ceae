#!/usr/bin/python3
"""Draws the pictures of the zbskin test skin "sized", whose BITMAP lines give sizes: a small
background stretched to the screen, one tile shown at its own size and, from the image cache,
at twice its size, and a picture with a transparent quarter shown larger and smaller than it is.
24-bit BMP and RGBA PNG, written byte by byte. Run: /usr/bin/python3 tools/zbskin/tests/make_sized.py"""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sized")


def write_bmp(name, width, height, pixel):
    row = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        line = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            line += bytes((b, g, r))
        data += line + bytes(row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(header + info + data)


def back(x, y):
    # A dark blue to teal fall, never black.
    return (30, 60 + y * 3, 120 + x * 2)


def tile(x, y):
    if x < 3 or y < 3 or x >= 37 or y >= 37:
        return (250, 250, 250)
    quarter = (y >= 20) * 2 + (x >= 20)
    return [(220, 40, 40), (40, 180, 60), (240, 200, 40), (60, 90, 230)][quarter]


def write_png(name, width, height, pixel):
    """An 8-bit RGBA PNG; pixel(x, y) gives (r, g, b, a)."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw += bytes(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) +
                chunk(b"IEND", b""))


def ghost(x, y):
    # 60 x 80: the top-left quarter transparent (its colour black, which shows if it is drawn),
    # the others red, green and yellow.
    quarter = (y >= 40) * 2 + (x >= 30)
    if quarter == 0:
        return (0, 0, 0, 0)
    return [None, (220, 40, 40, 255), (40, 180, 60, 255), (240, 200, 40, 255)][quarter]


os.makedirs(OUT, exist_ok=True)
write_bmp("back.bmp", 24, 32, back)
write_bmp("tile.bmp", 40, 40, tile)
# The same picture under two names: one is loaded and scaled up, the other loaded and scaled down,
# and the first is scaled down again from the cache.
write_png("ghost.png", 60, 80, ghost)
write_png("shade.png", 60, 80, ghost)
