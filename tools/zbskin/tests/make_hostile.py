#!/usr/bin/env python3
"""Hostile skin packages for zbskin's lint tests, written at build time (never committed):
huge.zsz, a package of about a megabyte whose script unpacks to 1 GB of comments,
comments.zsz, the sound test skin behind 20,000 comment lines, and elements.zsz, the sound test
skin followed by 100,000 buttons (5.6 MB of script, inside every package bound).
Usage: make_hostile.py OUT_DIR SOUND_DIR"""
import os
import sys
import zipfile

LINE = b"' comment line\r\n"  # 16 bytes
BUTTON = b"BUTTON PLAY,100,100,RECT[0;0;16;16],0,0,16,16,0,0,0,0\r\n"  # 56 bytes


def main():
    out, sound = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(sound, "face.png"), "rb") as f:
        face = f.read()
    with open(os.path.join(sound, "script.txt"), "rb") as f:
        script = f.read()

    with zipfile.ZipFile(os.path.join(out, "huge.zsz"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr("face.png", face)
        with z.open("script.txt", "w") as entry:
            chunk = LINE * 65536  # 1 MB
            for _ in range(1024):
                entry.write(chunk)

    with zipfile.ZipFile(os.path.join(out, "comments.zsz"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("face.png", face)
        z.writestr("script.txt", LINE * 20000 + script)

    with zipfile.ZipFile(os.path.join(out, "elements.zsz"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("face.png", face)
        z.writestr("script.txt", script + b"\r\n" + BUTTON * 100000)


if __name__ == "__main__":
    main()
