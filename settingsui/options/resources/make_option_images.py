#!/usr/bin/python3
"""Draws the settings tree's category icons, the About sheet's program icon and its two format
logos, and writes them beside this script (16 and 32 pixel icons; 96x52 logos). Run it after a
design change and commit what it writes. The icon writer is the Today item's."""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "today", "resources"))
from make_images import write_ico  # noqa: E402

SS = 4
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# file, colour, letter
ICONS = [
    ("program.ico", (40, 110, 190), "Z"),
    ("system.ico", (90, 90, 100), "S"),
    ("interface.ico", (40, 140, 90), "I"),
    ("playlist.ico", (200, 120, 30), "L"),
    ("playback.ico", (40, 110, 190), "P"),
    ("equalizer.ico", (150, 60, 160), "E"),
    ("power.ico", (190, 50, 50), "B"),
    ("folder.ico", (210, 170, 40), "F"),
    ("title.ico", (60, 140, 160), "T"),
]


def icon(size, colour, letter):
    n = size * SS
    big = Image.new("RGBA", (n, n), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    draw.rounded_rectangle([0, 0, n - 1, n - 1], radius=n // 5, fill=colour + (255,))
    font = ImageFont.truetype(FONT, int(n * 0.7))
    box = draw.textbbox((0, 0), letter, font=font)
    draw.text(((n - (box[2] - box[0])) / 2 - box[0], (n - (box[3] - box[1])) / 2 - box[1]), letter,
              font=font, fill=(255, 255, 255, 255))
    return big.resize((size, size), Image.LANCZOS)


def logo(text, colour):
    w, h = 96, 52
    big = Image.new("RGB", (w * SS, h * SS), (255, 255, 255))
    draw = ImageDraw.Draw(big)
    draw.rounded_rectangle([2 * SS, 2 * SS, (w - 2) * SS, (h - 2) * SS], radius=8 * SS, outline=colour, width=3 * SS)
    font = ImageFont.truetype(FONT, 16 * SS)
    box = draw.textbbox((0, 0), text, font=font)
    draw.text(((w * SS - (box[2] - box[0])) / 2 - box[0], (h * SS - (box[3] - box[1])) / 2 - box[1]), text,
              font=font, fill=colour)
    return big.resize((w, h), Image.LANCZOS)


def main():
    for name, colour, letter in ICONS:
        write_ico(os.path.join(HERE, name), [icon(16, colour, letter), icon(32, colour, letter)])
    logo("MP3", (40, 110, 190)).save(os.path.join(HERE, "logo_formats.bmp"))
    logo("Ogg", (200, 120, 30)).save(os.path.join(HERE, "logo_vorbis.bmp"))


if __name__ == "__main__":
    main()
