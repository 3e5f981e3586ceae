#!/usr/bin/python3
"""Writes presets.eqf beside this script: the equaliser presets a new player starts with, as an
EQF file (a 32-byte header, then per preset 257 bytes of name, the preamp and ten bands). The
curves are given in dB for 60 Hz, 170 Hz, 310 Hz, 600 Hz, 1 kHz, 3 kHz, 6 kHz, 12 kHz, 14 kHz
and 16 kHz; a value of the file runs from 0 (+12 dB) through 31 (flat) to 63 (-12 dB). Run it
after changing a curve and commit what it writes."""
import os

HEADER = b"Zonbrel EQ library file v1.1\x1a!--"

# name, preamp dB, band dB from the lowest band up
PRESETS = [
    ("Acoustic", 0, [3, 3, 2, 1, 1, 1, 2, 2, 2, 2]),
    ("Bass Boost", -3, [7, 6, 4, 2, 0, 0, 0, 0, 0, 0]),
    ("Bass Reducer", 0, [-6, -5, -3, -1, 0, 0, 0, 0, 0, 0]),
    ("Classical", 0, [0, 0, 0, 0, 0, 0, -3, -4, -4, -5]),
    ("Dance", -2, [6, 5, 2, 0, 0, -2, -3, -3, 0, 0]),
    ("Electronic", -2, [5, 4, 1, 0, -2, 2, 1, 2, 4, 5]),
    ("Hip-Hop", -2, [6, 5, 2, 3, -1, -1, 2, -1, 2, 3]),
    ("Jazz", 0, [3, 2, 1, 2, -1, -1, 0, 1, 2, 3]),
    ("Live", 0, [-3, 0, 2, 3, 3, 3, 2, 1, 1, 1]),
    ("Loudness", -3, [6, 4, 0, 0, -2, 0, -1, 4, 5, 2]),
    ("Pop", 0, [-1, 2, 4, 5, 3, 0, -1, -1, -1, -1]),
    ("Rock", -2, [5, 3, -2, -3, -1, 2, 4, 5, 5, 5]),
    ("Small Speakers", -3, [6, 5, 4, 2, 0, 0, -1, -2, -3, -4]),
    ("Soft", 0, [2, 1, 0, -1, 0, 2, 4, 5, 6, 7]),
    ("Spoken Word", 0, [-4, -2, 0, 2, 3, 4, 4, 3, 1, 0]),
    ("Treble Boost", -3, [0, 0, 0, 0, 0, 1, 3, 5, 6, 7]),
    ("Treble Reducer", 0, [0, 0, 0, 0, 0, -1, -3, -5, -6, -7]),
    ("Vocal Boost", -2, [-2, -3, -3, 1, 4, 4, 3, 1, 0, -2]),
]


def value(db):
    return max(0, min(63, round(31 - db * 31 / 12)))


def main():
    image = bytearray(HEADER)
    assert len(image) == 32
    for name, preamp, bands in PRESETS:
        assert len(bands) == 10
        record = bytearray(257)
        record[: len(name)] = name.encode("ascii")
        record += bytes([value(preamp)] + [value(b) for b in bands])
        assert len(record) == 268
        image += record
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "presets.eqf"), "wb") as out:
        out.write(image)


if __name__ == "__main__":
    main()
