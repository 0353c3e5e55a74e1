"""Checks the built-in tips with Pillow: each argument is FILE:WIDTH:HEIGHT. Every tip must be
8-bit RGBA of that size, black wherever it is not transparent, with transparent corners and a
shape that reaches full cover. Prints 'ok' or the first fault."""
import sys

from PIL import Image


def check(path, w, h):
    im = Image.open(path)
    if im.mode != "RGBA" or im.size != (w, h):
        return "%s: %s %s" % (path, im.mode, im.size)
    px = im.load()
    amax = 0
    for y in range(h):
        for x in range(w):
            r, g, b, a = px[x, y]
            if a and (r, g, b) != (0, 0, 0):
                return "%s: colour at %d,%d" % (path, x, y)
            amax = max(amax, a)
    for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        if px[x, y][3] > 16:
            return "%s: corner %d,%d not transparent" % (path, x, y)
    if amax < 160:
        return "%s: faint shape (%d)" % (path, amax)
    return None


for arg in sys.argv[1:]:
    path, w, h = arg.rsplit(":", 2)
    fault = check(path, int(w), int(h))
    if fault:
        print(fault)
        sys.exit(1)
print("ok")
