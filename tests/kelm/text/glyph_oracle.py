# Pillow's FreeType rendering of single characters, for the glyph tests: for every request line
# "file ppem mode codepoint..." it prints "metrics ascent descent" and then one line per
# character: "glyph codepoint offsetx offsety width height hexcoverage" (mode "1" masks are
# printed as 0/255).
import sys

from PIL import ImageFont

for line in sys.stdin:
    parts = line.split()
    if not parts:
        continue
    path, ppem, mode = parts[0], int(parts[1]), parts[2]
    font = ImageFont.truetype(path, ppem)
    asc, desc = font.getmetrics()
    print("metrics", asc, desc)
    for cp in parts[3:]:
        ch = chr(int(cp))
        im, (ox, oy) = font.getmask2(ch, mode)
        w, h = im.size
        data = bytes(255 if (mode == "1" and v) else v for v in bytes(im))
        print("glyph", cp, ox, oy, w, h, data.hex() if data else "-")
    sys.stdout.flush()
