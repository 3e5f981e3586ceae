#!/usr/bin/python3
"""Writes the small pictures of the Today item's image tests beside this script (run it after a
change and commit what it writes). Each is a plain red picture 4 pixels high whose width tells
which file the item took: the name says the width ("w19.gif" is 19 wide). "broken.gif" only
starts like a GIF."""
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))

for name, width, form in [("w19.gif", 19, "GIF"), ("w9.gif", 9, "GIF"), ("w5.gif", 5, "GIF"), ("w21.jpg", 21, "JPEG"),
                          ("w23.bmp", 23, "BMP"), ("w11.gif", 11, "GIF"), ("w13.gif", 13, "GIF")]:
    picture = Image.new("RGB", (width, 4), (200, 30, 30))
    picture.save(os.path.join(HERE, name), form)
with open(os.path.join(HERE, "broken.gif"), "wb") as out:
    out.write(b"GIF89a\x10\x00\x04\x00")
