#!/usr/bin/python3
"""Draws the Today item's pictures and writes them beside this script (and the player's tray
icon into core/window/resources): run it after a design change and commit what it writes.

- zbtoday_buttons96.gif / 192: five cells (back, play, pause, stop, next), the normal button in
  each cell's upper half and the pressed one in its lower half;
- zbtoday_trackbar96.gif / 192 and zbtoday_slider96.gif / 192 (the slider's upper half normal,
  its lower half while dragged);
- glyphs96.bmp / glyphs192.bmp: the buttons' glyphs, black on white, one bit a pixel, for the
  buttons drawn without the image (bitmap resources 103 and 104);
- zbtoday.ico (16 and 32 pixels): the item's icon (129); the player's tray and notification icons
  (109, 106) are the same.

Magenta (255, 0, 255) is the colour the item leaves transparent. Edges are drawn four times
larger and shrunk, then laid on a light colour near the Today screen's, so they stay smooth
without a pink fringe.
"""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
TRAY_DIR = os.path.join(HERE, "..", "..", "core", "window", "resources")
SS = 4  # supersampling
MAGENTA = (255, 0, 255)
MATTE = (226, 234, 246)
FACE = (238, 243, 251)
EDGE = (146, 164, 194)
INK = (34, 46, 70)
ACCENT = (52, 108, 204)
ACCENT_DARK = (34, 78, 160)
WHITE = (255, 255, 255)


def flatten(rgba):
    """An RGBA picture on the matte, with what is mostly clear as magenta; as a palette image."""
    matte = Image.new("RGB", rgba.size, MATTE)
    matte.paste(rgba, mask=rgba.split()[3])
    clear = [a < 128 for a in rgba.split()[3].getdata()]
    palette_image = matte.quantize(colors=255)
    palette = palette_image.getpalette()[: 255 * 3]
    palette += [0, 0, 0] * (255 - len(palette) // 3)
    palette += list(MAGENTA)
    palette_image.putpalette(palette)
    pixels = list(palette_image.getdata())
    palette_image.putdata([255 if c else p for p, c in zip(pixels, clear)])
    return palette_image


def glyph(draw, index, box, colour):
    """Glyph `index` (back, play, pause, stop, next) inside box (x0, y0, x1, y1)."""
    x0, y0, x1, y1 = box
    w, h = x1 - x0, y1 - y0
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    s = min(w, h)
    t = s * 0.5  # triangle height
    if index == 1:  # play
        draw.polygon([(cx - t * 0.45, cy - t / 2), (cx - t * 0.45, cy + t / 2), (cx + t * 0.55, cy)], fill=colour)
    elif index == 2:  # pause
        bw, bh = s * 0.14, s * 0.5
        for dx in (-s * 0.13, s * 0.13):
            draw.rectangle([cx + dx - bw / 2, cy - bh / 2, cx + dx + bw / 2, cy + bh / 2], fill=colour)
    elif index == 3:  # stop
        q = s * 0.22
        draw.rectangle([cx - q, cy - q, cx + q, cy + q], fill=colour)
    else:  # back (0) and next (4): a bar and two triangles
        sign = 1 if index == 4 else -1
        tw = t * 0.55
        for k in (0, 1):
            base = cx - sign * tw + sign * k * tw
            draw.polygon([(base, cy - t / 2), (base, cy + t / 2), (base + sign * tw, cy)], fill=colour)
        bar = cx + sign * tw
        draw.rectangle([min(bar, bar + sign * s * 0.09), cy - t / 2, max(bar, bar + sign * s * 0.09), cy + t / 2],
                       fill=colour)


def buttons(cell_w, cell_h):
    big = Image.new("RGBA", (cell_w * 5 * SS, cell_h * 2 * SS), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    for pressed in (0, 1):
        for i in range(5):
            x0, y0 = i * cell_w * SS, (pressed * cell_h) * SS
            inset = SS
            box = [x0 + inset, y0 + inset, x0 + cell_w * SS - inset - 1, y0 + cell_h * SS - inset - 1]
            radius = (cell_h * SS - 2 * inset) // 2
            face, edge, ink = (ACCENT, ACCENT_DARK, WHITE) if pressed else (FACE, EDGE, INK)
            draw.rounded_rectangle(box, radius=radius, fill=face, outline=edge, width=max(SS, cell_h * SS // 16))
            glyph(draw, i, box, ink)
    return flatten(big.resize((cell_w * 5, cell_h * 2), Image.LANCZOS))


def trackbar(w, h):
    big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    thick = max(3 * SS, h * SS // 5)
    mid = h * SS // 2
    draw.rounded_rectangle([SS, mid - thick // 2, w * SS - SS - 1, mid + thick // 2], radius=thick // 2, fill=EDGE)
    return flatten(big.resize((w, h), Image.LANCZOS))


def slider(w, h):
    big = Image.new("RGBA", (w * SS, h * 2 * SS), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    for half, (fill, ring) in enumerate(((ACCENT, WHITE), (ACCENT_DARK, WHITE))):
        d = min(w, h) * SS - 2 * SS
        cx, cy = w * SS / 2, (half * h + h / 2) * SS
        draw.ellipse([cx - d / 2, cy - d / 2, cx + d / 2, cy + d / 2], fill=ring)
        r = d / 2 - max(SS * 1.5, d / 8)
        draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=fill)
    return flatten(big.resize((w, h * 2), Image.LANCZOS))


def glyph_strip(cell_w, cell_h):
    big = Image.new("L", (cell_w * 5 * SS, cell_h * SS), 255)
    draw = ImageDraw.Draw(big)
    for i in range(5):
        glyph(draw, i, [i * cell_w * SS, 0, (i + 1) * cell_w * SS, cell_h * SS], 0)
    small = big.resize((cell_w * 5, cell_h), Image.LANCZOS)
    return small.point(lambda v: 0 if v < 128 else 255).convert("1")


def icon(size):
    big = Image.new("RGBA", (size * SS, size * SS), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    n = size * SS
    draw.rounded_rectangle([0, 0, n - 1, n - 1], radius=n // 5, fill=ACCENT)
    # A quaver: a head low left, a stem up, a flag to the right.
    head = n * 0.2
    hx, hy = n * 0.38, n * 0.7
    draw.ellipse([hx - head, hy - head * 0.8, hx + head, hy + head * 0.8], fill=WHITE)
    stem_x = hx + head - n * 0.07
    draw.rectangle([stem_x, n * 0.18, stem_x + n * 0.08, hy], fill=WHITE)
    draw.polygon([(stem_x, n * 0.18), (n * 0.8, n * 0.34), (n * 0.8, n * 0.46), (stem_x + n * 0.08, n * 0.34)], fill=WHITE)
    return big.resize((size, size), Image.LANCZOS)


def write_ico(path, pictures):
    """An icon file of classic entries (a 24-bit picture and its mask, as the device reads them),
    one for each RGBA picture; what is mostly clear is masked off."""
    import struct
    entries, images = [], []
    for picture in pictures:
        w, h = picture.size
        rows = []
        for y in range(h - 1, -1, -1):  # bottom-up
            row = bytearray()
            for x in range(w):
                r, g, b, a = picture.getpixel((x, y))
                row += bytes((b, g, r)) if a >= 128 else b"\0\0\0"
            row += b"\0" * ((4 - len(row) % 4) % 4)
            rows.append(bytes(row))
        mask_rows = []
        for y in range(h - 1, -1, -1):
            bits = 0
            row = bytearray()
            for x in range(w):
                bits = bits << 1 | (picture.getpixel((x, y))[3] < 128)
                if x % 8 == 7:
                    row.append(bits)
                    bits = 0
            if w % 8:
                row.append(bits << (8 - w % 8))
            row += b"\0" * ((4 - len(row) % 4) % 4)
            mask_rows.append(bytes(row))
        header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 24, 0, 0, 0, 0, 0, 0)
        images.append(header + b"".join(rows) + b"".join(mask_rows))
        entries.append((w, h))
    offset = 6 + 16 * len(images)
    out = struct.pack("<HHH", 0, 1, len(images))
    for (w, h), image in zip(entries, images):
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, 1, 24, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def main():
    for dpi, scale in ((96, 1), (192, 2)):
        buttons(32 * scale, 16 * scale).save(os.path.join(HERE, "zbtoday_buttons%d.gif" % dpi))
        trackbar(200 * scale, 19 * scale).save(os.path.join(HERE, "zbtoday_trackbar%d.gif" % dpi))
        slider(12 * scale, 19 * scale).save(os.path.join(HERE, "zbtoday_slider%d.gif" % dpi))
        glyph_strip(12 * scale, 9 * scale).save(os.path.join(HERE, "glyphs%d.bmp" % dpi))
    pictures = [icon(16), icon(32)]
    write_ico(os.path.join(HERE, "zbtoday.ico"), pictures)
    os.makedirs(TRAY_DIR, exist_ok=True)
    write_ico(os.path.join(TRAY_DIR, "tray.ico"), pictures)


if __name__ == "__main__":
    main()
