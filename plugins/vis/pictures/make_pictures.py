#!/usr/bin/python3
# Draws the album-art view's default cover: a dark, calm square with a record and a note in the
# skin's accent colour, at 240x240 for small screens and drawn again at 480x480 (not scaled up)
# for large ones. Run it from this folder; the JPEGs are committed beside it.
import sys

from PIL import Image, ImageDraw, ImageFilter

BACKGROUND = (22, 26, 38)
RING = (40, 46, 64)
ACCENT = (86, 156, 240)
LABEL = (210, 216, 228)


def cover(size):
    s = size / 240.0
    image = Image.new("RGB", (size, size), BACKGROUND)
    d = ImageDraw.Draw(image)
    # A faint top-to-bottom shade.
    for y in range(size):
        k = y / size
        d.line([(0, y), (size, y)], fill=tuple(int(c * (1.08 - 0.16 * k)) for c in BACKGROUND))
    c = size / 2
    r = 92 * s
    d.ellipse([c - r, c - r, c + r, c + r], fill=(12, 14, 20))
    for groove in range(5):
        gr = r - (10 + groove * 12) * s
        d.ellipse([c - gr, c - gr, c + gr, c + gr], outline=RING, width=max(1, int(1.5 * s)))
    lr = 30 * s
    d.ellipse([c - lr, c - lr, c + lr, c + lr], fill=ACCENT)
    hr = 4 * s
    d.ellipse([c - hr, c - hr, c + hr, c + hr], fill=BACKGROUND)
    # A note in the label's colour, bottom right of the record.
    nx, ny = c + 58 * s, c + 60 * s
    head = 11 * s
    d.ellipse([nx - head, ny - head * 0.75, nx + head, ny + head * 0.75], fill=LABEL)
    d.rectangle([nx + head - 3 * s, ny - 52 * s, nx + head, ny], fill=LABEL)
    d.polygon([(nx + head, ny - 52 * s), (nx + head + 18 * s, ny - 40 * s), (nx + head + 18 * s, ny - 30 * s),
               (nx + head, ny - 42 * s)], fill=LABEL)
    return image.filter(ImageFilter.SMOOTH)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    cover(240).save(folder + "/default_album.jpg", quality=88)
    cover(480).save(folder + "/default_album_hidpi.jpg", quality=88)
