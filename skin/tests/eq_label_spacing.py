#!/usr/bin/python3
# The built-in skin's equaliser labels stand apart: in each committed variant's panel picture,
# the text under the sliders splits into its eleven labels ("PRE" and the ten bands) at gaps of
# at least five pixels per unit of scale, so that no two neighbours read as one ("310600").
#
#   eq_label_spacing.py BUILTIN_FOLDER
import os
import sys

from PIL import Image

FOLDER = sys.argv[1]
LABELS = 11
failed = 0
for variant, scale in (("calm-240-320", 1), ("calm-480-640", 2), ("calm-320-240", 1), ("calm-640-480", 2)):
    image = Image.open(os.path.join(FOLDER, variant, "eqbg.png")).convert("RGB")
    w, h = image.size
    px = image.load()
    background = px[w // 2, h - 1]

    def ink(x, y):
        return sum(abs(a - b) for a, b in zip(px[x, y], background)) > 60

    # The label rows: the lowest quarter of the panel, cut into bands of rows that hold ink.
    rows = [y for y in range(h * 3 // 4, h) if any(ink(x, y) for x in range(w))]
    bands, start = [], None
    for y in range(h * 3 // 4, h + 1):
        inked = y in rows
        if inked and start is None:
            start = y
        if not inked and start is not None:
            bands.append((start, y))
            start = None
    words = 0
    for top, bottom in bands:
        columns = [x for x in range(w) if any(ink(x, y) for y in range(top, bottom))]
        gaps = [b - a - 1 for a, b in zip(columns, columns[1:]) if b - a > 1]
        words += 1 + sum(1 for g in gaps if g >= 5 * scale) if columns else 0
    ok = words == LABELS
    print(f"{variant}: {len(bands)} label rows, {words} labels apart{'' if ok else '  <- expected %d' % LABELS}")
    failed += not ok
print("all labels stand apart" if not failed else f"{failed} variants with labels that touch")
sys.exit(1 if failed else 0)
