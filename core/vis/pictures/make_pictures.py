#!/usr/bin/python3
# Draws the album-art view's default pictures (64x64: a note for music, a film strip for video,
# a framed landscape for pictures, a question mark for anything else), each on a background
# colour of its own, and encodes them as JPEG with ffmpeg. Run it from this folder; the JPEGs are
# committed beside it.
import subprocess
import sys

SIZE = 64


def canvas(colour):
    return [[colour for _ in range(SIZE)] for _ in range(SIZE)]


def rect(p, x0, y0, x1, y1, colour):
    for y in range(max(0, y0), min(SIZE, y1)):
        for x in range(max(0, x0), min(SIZE, x1)):
            p[y][x] = colour


def ellipse(p, cx, cy, rx, ry, colour, inner=0.0):
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if inner <= d <= 1.0:
                p[y][x] = colour


def album():
    p = canvas((32, 48, 128))
    white = (240, 240, 240)
    ellipse(p, 24, 46, 9, 6.5, white)
    rect(p, 31, 12, 34, 46, white)
    for i in range(10):  # the flag
        rect(p, 34, 12 + i, 34 + 12 - i, 13 + i, white)
    return p


def video():
    p = canvas((128, 32, 32))
    rect(p, 8, 4, 56, 60, (16, 16, 16))
    for y in range(8, 60, 10):
        rect(p, 11, y, 16, y + 5, (240, 240, 240))
        rect(p, 48, y, 53, y + 5, (240, 240, 240))
    rect(p, 20, 10, 44, 28, (200, 200, 120))
    rect(p, 20, 34, 44, 52, (120, 170, 210))
    return p


def image():
    p = canvas((32, 112, 48))
    rect(p, 8, 12, 56, 52, (150, 100, 40))
    rect(p, 13, 17, 51, 47, (150, 200, 240))
    for x in range(13, 51):  # a hill
        top = 47 - max(0, 22 - abs(x - 30))
        rect(p, x, top, x + 1, 47, (60, 140, 60))
    ellipse(p, 43, 24, 4, 4, (250, 220, 60))
    return p


def unknown():
    p = canvas((96, 96, 96))
    white = (240, 240, 240)
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x - 32) / 14) ** 2 + ((y - 22) / 12) ** 2
            if 0.45 <= d <= 1.0 and not (y > 22 and x < 32):
                p[y][x] = white
    rect(p, 29, 33, 36, 44, white)
    rect(p, 29, 49, 36, 56, white)
    return p


def write(name, pixels):
    ppm = b"P6\n%d %d\n255\n" % (SIZE, SIZE) + bytes(c for row in pixels for px in row for c in px)
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "image2pipe", "-vcodec", "ppm", "-i", "-",
                    "-q:v", "3", "-pix_fmt", "yuvj444p", name], input=ppm, check=True)


if __name__ == "__main__":
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    for name, draw in (("small_album.jpg", album), ("small_video.jpg", video), ("small_image.jpg", image),
                       ("small_unknown.jpg", unknown)):
        write(folder + "/" + name, draw())
