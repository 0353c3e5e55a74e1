#!/usr/bin/python3
"""Pillow's reading of bitmap files the writers made.

usage: save_bitmap_oracle.py FILE...

For each FILE prints one line: "MODE WIDTH HEIGHT HEX", where HEX is the file's pixels as Pillow
decodes them, row by row from the top: one byte a pixel for "L" and "1" (0 or 255), three bytes
(red, green, blue) for "RGB", four for "RGBA".
"""

import sys

from PIL import Image

for path in sys.argv[1:]:
    im = Image.open(path)
    im.load()
    mode = im.mode
    data = im.convert("L").tobytes() if mode == "1" else im.tobytes()
    print(mode, im.size[0], im.size[1], data.hex())
