#!/usr/bin/python3
"""Draws the player's lock icon (resource 111, the bubble of the locked buttons) and writes
lock.ico beside this script, 16 and 32 pixels: a white padlock on the accent of the tray icon.
Run it after a design change and commit what it writes. Plain Python: each pixel is the share of
its 4 x 4 sub-pixels that a shape covers."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
SS = 4
ACCENT = (52, 108, 204)
WHITE = (255, 255, 255)


def rounded_box(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def padlock(x, y):
    """Whether the unit-square point (x, y) is on the padlock's white."""
    if rounded_box(x, y, 0.22, 0.46, 0.78, 0.86, 0.06):
        return not (0.46 <= x <= 0.54 and 0.58 <= y <= 0.74)  # the keyhole
    cx, cy, outer, inner = 0.5, 0.46, 0.21, 0.12
    d2 = (x - cx) ** 2 + (y - cy) ** 2
    return y <= cy and inner * inner <= d2 <= outer * outer or (
        0.29 <= x <= 0.38 or 0.62 <= x <= 0.71) and cy <= y <= 0.5


def icon(size):
    pixels = []
    for py in range(size):
        row = []
        for px in range(size):
            back = lock = 0
            for sy in range(SS):
                for sx in range(SS):
                    x, y = (px + (sx + 0.5) / SS) / size, (py + (sy + 0.5) / SS) / size
                    if rounded_box(x, y, 0, 0, 1, 1, 0.2):
                        back += 1
                        lock += padlock(x, y)
            n = SS * SS
            colour = tuple(round((a * (back - lock) + b * lock) / max(back, 1)) for a, b in zip(ACCENT, WHITE))
            row.append(colour + (255 if back * 2 >= n else 0,))
        pixels.append(row)
    return pixels


def write_ico(path, pictures):
    """Classic icon entries: a 24-bit picture and its mask, bottom-up, as the device reads them."""
    images = []
    for picture in pictures:
        size = len(picture)
        rows, masks = b"", b""
        for y in range(size - 1, -1, -1):
            row = b"".join(bytes((b, g, r)) if a else b"\0\0\0" for r, g, b, a in picture[y])
            rows += row + b"\0" * ((4 - len(row) % 4) % 4)
            bits = bytearray((size + 7) // 8)
            for x, (_, _, _, a) in enumerate(picture[y]):
                if not a:
                    bits[x // 8] |= 0x80 >> (x % 8)
            masks += bytes(bits) + b"\0" * ((4 - len(bits) % 4) % 4)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 24, 0, 0, 0, 0, 0, 0)
        images.append((size, header + rows + masks))
    offset = 6 + 16 * len(images)
    out = struct.pack("<HHH", 0, 1, len(images))
    for size, image in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 24, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(image for _, image in images))


if __name__ == "__main__":
    write_ico(os.path.join(HERE, "lock.ico"), [icon(16), icon(32)])
