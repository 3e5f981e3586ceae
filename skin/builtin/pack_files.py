#!/usr/bin/env python3
"""The built-in skin as the program carries it: every file of a variant's folder, one after the
other, each as its name, its size in bytes and its bytes, so that the program reads each one
where it lies in its own image, with nothing unpacked and nothing written.
Usage: pack_files.py OUT FOLDER"""
import os
import sys


def main():
    out, folder = sys.argv[1], sys.argv[2]
    os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
    with open(out + ".part", "wb") as f:
        f.write(b"ZBSKINFILES 1\n")
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not os.path.isfile(path):
                continue
            with open(path, "rb") as entry:
                data = entry.read()
            f.write(name.encode("utf-8") + b"\n" + str(len(data)).encode("ascii") + b"\n" + data)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
