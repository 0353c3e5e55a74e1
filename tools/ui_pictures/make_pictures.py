#!/usr/bin/python3
"""Draws the interface pictures of the resource holder, the undo bar and the navigator into
app/pictures/ and writes app/pictures/pictures.qrc. Simple art of our own; what matters to the
program is each picture's size and encoding:

- tool pictures (24 x 24, 24-bit): red carries the opacity, green the grey level, blue is 0;
- snap pictures (18 x 18, 8-bit palette); curve pictures (20 x 20, 24-bit);
- material operations (30 x 30, 24-bit grey); gears (12, 18, 10 px, opacity in red);
- button lists (16, 32 and 48 px, with alpha).

Run with Debian's python3 (python3-pil): /usr/bin/python3 tools/ui_pictures/make_pictures.py
"""
import os
from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "pictures")

# Each glyph is a list of drawing steps on a 24 x 24 grid: (shape, coordinates, width).
TOOLS = {
    "ImageBrushBrush": [("line", (5, 19, 18, 6), 3), ("ellipse", (3, 17, 7, 21), 0)],
    "ImageBrushErase": [("poly", (4, 15, 12, 7, 19, 14, 11, 21), 0)],
    "ImageBrushDot": [("rect", (8, 8, 11, 11), 0), ("rect", (12, 12, 15, 15), 0)],
    "ImageBrushStamp": [("rect", (6, 15, 18, 19), 0), ("rect", (10, 5, 14, 15), 0)],
    "ImageBrushLiquify": [("arc", (4, 4, 20, 20, 0, 270), 2), ("line", (12, 12, 20, 12), 2)],
    "ImageFillLasso": [("ellipse", (3, 6, 21, 16), 2), ("line", (8, 16, 10, 21), 2)],
    "ImageFillRect": [("rect", (5, 5, 19, 19), 0)],
    "ImageFillEllipse": [("ellipse", (4, 5, 20, 19), 0)],
    "ImageFillPoly": [("poly", (12, 3, 21, 10, 17, 20, 7, 20, 3, 10), 0)],
    "ImageFillLine": [("line", (4, 20, 20, 4), 3)],
    "ImageFillFrame": [("rect", (4, 4, 20, 20), 2), ("line", (4, 12, 20, 10), 2)],
    "ImageFillFrameRect": [("rect", (4, 4, 20, 20), 2), ("line", (12, 4, 12, 20), 2)],
    "ImagePathObject": [("line", (4, 18, 20, 6), 1), ("rect", (3, 17, 6, 20), 0), ("rect", (18, 4, 21, 7), 0)],
    "ImageKnife": [("poly", (4, 20, 17, 7, 20, 4, 20, 8, 7, 21), 0)],
    "ImageFillBucket": [("poly", (5, 10, 13, 4, 20, 11, 12, 18), 0), ("ellipse", (17, 16, 21, 20), 0)],
    "ImageMaterialGrad": [("grad", (3, 6, 21, 18), 0)],
    "ImageText": [("line", (5, 5, 19, 5), 3), ("line", (12, 5, 12, 20), 3)],
    "ImageMove": [("line", (12, 3, 12, 21), 2), ("line", (3, 12, 21, 12), 2),
                  ("poly", (12, 2, 9, 6, 15, 6), 0), ("poly", (12, 22, 9, 18, 15, 18), 0)],
    "ImageSelectRect": [("dash", (4, 5, 20, 19), 1)],
    "ImageSelectEllipse": [("arcdash", (4, 5, 20, 19), 1)],
    "ImageSelectPoly": [("polyline", (12, 3, 21, 11, 16, 20, 6, 20, 3, 11, 12, 3), 1)],
    "ImageSelectNawa": [("arc", (3, 5, 21, 17, 20, 340), 1), ("line", (6, 15, 9, 21), 1)],
    "ImageSelectWand": [("line", (4, 20, 15, 9), 3), ("poly", (18, 2, 19, 5, 22, 6, 19, 7, 18, 10, 17, 7, 14, 6, 17, 5), 0)],
    "ImageSelectPen": [("dash", (3, 3, 21, 21), 1), ("line", (7, 17, 17, 7), 3)],
    "ImageViewSpoit": [("line", (5, 19, 15, 9), 3), ("ellipse", (14, 4, 20, 10), 0)],
    "ImageViewRuler": [("rect", (3, 9, 21, 15), 1), ("line", (7, 9, 7, 12), 1), ("line", (11, 9, 11, 13), 1),
                       ("line", (15, 9, 15, 12), 1)],
    "ImageViewMove": [("rect", (7, 9, 17, 20), 0), ("rect", (7, 4, 9, 10), 0), ("rect", (11, 3, 13, 10), 0),
                      ("rect", (15, 4, 17, 10), 0)],
    "ImageViewRot": [("arc", (4, 4, 20, 20, 30, 330), 2), ("poly", (18, 2, 22, 8, 15, 8), 0)],
    "ImageViewZoomIn": [("ellipse", (3, 3, 16, 16), 2), ("line", (14, 14, 21, 21), 3), ("line", (6, 9, 13, 9), 2),
                        ("line", (9, 6, 9, 13), 2)],
    "ImageViewZoomOut": [("ellipse", (3, 3, 16, 16), 2), ("line", (14, 14, 21, 21), 3), ("line", (6, 9, 13, 9), 2)],
}


def draw_steps(draw, steps, scale, ink):
    def s(v):
        return [round(c * scale) for c in v]

    for shape, coords, width in steps:
        w = max(1, round(width * scale))
        if shape == "line":
            draw.line(s(coords), fill=ink, width=w)
        elif shape == "rect":
            if width:
                draw.rectangle(s(coords), outline=ink, width=w)
            else:
                draw.rectangle(s(coords), fill=ink)
        elif shape == "ellipse":
            if width:
                draw.ellipse(s(coords), outline=ink, width=w)
            else:
                draw.ellipse(s(coords), fill=ink)
        elif shape == "poly":
            draw.polygon(s(coords), fill=ink)
        elif shape == "polyline":
            draw.line(s(coords), fill=ink, width=w)
        elif shape == "arc":
            draw.arc(s(coords[:4]), coords[4], coords[5], fill=ink, width=w)
        elif shape == "dash":
            x0, y0, x1, y1 = s(coords)
            for x in range(x0, x1 + 1, 3):
                draw.line((x, y0, min(x + 1, x1), y0), fill=ink)
                draw.line((x, y1, min(x + 1, x1), y1), fill=ink)
            for y in range(y0, y1 + 1, 3):
                draw.line((x0, y, x0, min(y + 1, y1)), fill=ink)
                draw.line((x1, y, x1, min(y + 1, y1)), fill=ink)
        elif shape == "arcdash":
            for a in range(0, 360, 30):
                draw.arc(s(coords), a, a + 15, fill=ink, width=w)
        elif shape == "grad":
            x0, y0, x1, y1 = s(coords)
            for x in range(x0, x1 + 1):
                draw.line((x, y0, x, y1), fill=ink * (x - x0 + 1) // (x1 - x0 + 1))


def tool_picture(name, steps):
    """Opacity from the glyph; grey 0 on the outline, 96 inside filled parts for some depth."""
    mask = Image.new("L", (24, 24), 0)
    draw_steps(ImageDraw.Draw(mask), steps, 1.0, 255)
    grey = Image.new("L", (24, 24), 0)
    if name in ("ImageFillRect", "ImageFillEllipse", "ImageFillPoly", "ImageFillBucket"):
        grey = mask.point(lambda v: 96 if v else 0)
    blue = Image.new("L", (24, 24), 0)
    return Image.merge("RGB", (mask, grey, blue))


def opacity_in_red(size, steps):
    mask = Image.new("L", (size, size), 0)
    draw_steps(ImageDraw.Draw(mask), steps, size / 24.0, 255)
    zero = Image.new("L", (size, size), 0)
    return Image.merge("RGB", (mask, zero, zero))


GEAR = [("ellipse", (4, 4, 20, 20), 4), ("rect", (10, 1, 14, 5), 0), ("rect", (10, 19, 14, 23), 0),
        ("rect", (1, 10, 5, 14), 0), ("rect", (19, 10, 23, 14), 0)]

SNAP = ["ImageAlignBrushOff", "ImageAlignBrushPara", "ImageAlignBrushXY", "ImageAlignBrush3D",
        "ImageAlignBrushFour", "ImageAlignBrushConcent", "ImageAlignBrushCircle", "ImageAlignBrushCurve",
        "ImageAlignShapeOff", "ImageAlignShapeGrid", "ImageAlignShapeCm", "ImageAlignShapeMm"]
SNAP_STEPS = [
    [("line", (4, 4, 20, 20), 2), ("line", (4, 20, 20, 4), 2)],
    [("line", (3, 8, 21, 8), 2), ("line", (3, 16, 21, 16), 2)],
    [("line", (12, 3, 12, 21), 2), ("line", (3, 12, 21, 12), 2)],
    [("line", (12, 3, 3, 21), 2), ("line", (12, 3, 21, 21), 2), ("line", (3, 21, 21, 21), 2)],
    [("line", (3, 3, 21, 21), 2), ("line", (3, 21, 21, 3), 2), ("line", (12, 3, 12, 21), 2)],
    [("line", (12, 12, 3, 3), 2), ("line", (12, 12, 21, 5), 2), ("line", (12, 12, 8, 21), 2)],
    [("ellipse", (3, 3, 21, 21), 2), ("ellipse", (9, 9, 15, 15), 2)],
    [("arc", (3, 3, 21, 30, 180, 360), 2)],
    [("rect", (4, 4, 20, 20), 2), ("line", (4, 4, 20, 20), 2)],
    [("rect", (3, 3, 21, 21), 1), ("line", (9, 3, 9, 21), 1), ("line", (15, 3, 15, 21), 1),
     ("line", (3, 9, 21, 9), 1), ("line", (3, 15, 21, 15), 1)],
    [("line", (3, 18, 21, 18), 2), ("line", (6, 12, 6, 18), 2), ("line", (18, 12, 18, 18), 2)],
    [("line", (3, 18, 21, 18), 2), ("line", (6, 14, 6, 18), 1), ("line", (10, 14, 10, 18), 1),
     ("line", (14, 14, 14, 18), 1), ("line", (18, 14, 18, 18), 1)],
]

CURVE = {
    "ImageCurveClose": [("ellipse", (3, 3, 21, 21), 2)],
    "ImageCurveRotate": [("arc", (3, 3, 21, 21, 40, 320), 2), ("poly", (18, 2, 22, 9, 14, 8), 0)],
    "ImageCurveUpdown": [("line", (12, 2, 12, 22), 2), ("poly", (12, 1, 7, 7, 17, 7), 0), ("poly", (12, 23, 7, 17, 17, 17), 0)],
    "ImageCurveMirror": [("line", (12, 2, 12, 22), 1), ("poly", (10, 4, 10, 20, 2, 20), 0), ("poly", (14, 4, 14, 20, 22, 20), 0)],
}

MATERIAL = {
    "ImageMaterialRot": [("arc", (5, 5, 19, 19, 30, 330), 2), ("poly", (18, 3, 21, 9, 14, 8), 0)],
    "ImageMaterialUp": [("poly", (12, 4, 4, 14, 20, 14), 0), ("rect", (9, 14, 15, 20), 0)],
    "ImageMaterialDown": [("poly", (12, 20, 4, 10, 20, 10), 0), ("rect", (9, 4, 15, 10), 0)],
    "ImageMaterialDelete": [("line", (6, 6, 18, 18), 3), ("line", (6, 18, 18, 6), 3)],
    "ImageMaterialProp": GEAR,
}

UNDO_BUTTONS = [
    ("Undo", [("arc", (5, 6, 21, 20, 180, 90), 3), ("poly", (1, 13, 9, 13, 5, 6), 0)]),
    ("Redo", [("arc", (3, 6, 19, 20, 90, 360), 3), ("poly", (15, 13, 23, 13, 19, 6), 0)]),
    ("Menu", [("poly", (6, 9, 18, 9, 12, 16), 0)]),
]

NAVI_BUTTONS = [
    ("ZoomIn", TOOLS["ImageViewZoomIn"]),
    ("ZoomOut", TOOLS["ImageViewZoomOut"]),
    ("ZoomDefault", [("rect", (3, 3, 21, 21), 2), ("line", (8, 8, 8, 16), 2), ("line", (12, 8, 12, 16), 2),
                     ("line", (16, 8, 16, 16), 2)]),
    ("Left", [("arc", (4, 4, 20, 20, 200, 90), 2), ("poly", (2, 10, 8, 16, 10, 8), 0)]),
    ("Right", [("arc", (4, 4, 20, 20, 90, 340), 2), ("poly", (22, 10, 16, 16, 14, 8), 0)]),
    ("Flip", CURVE["ImageCurveMirror"]),
    ("Default", [("ellipse", (4, 4, 20, 20), 2), ("line", (12, 12, 12, 6), 2), ("line", (12, 12, 16, 12), 2)]),
]


def rgba_button(size, steps, colour):
    mask = Image.new("L", (size, size), 0)
    draw_steps(ImageDraw.Draw(mask), steps, size / 24.0, 255)
    picture = Image.new("RGBA", (size, size), colour + (0,))
    picture.putalpha(mask)
    return picture


def main():
    os.makedirs(OUT, exist_ok=True)
    files = []

    def save(image, name):
        image.save(os.path.join(OUT, name + ".png"), optimize=True)
        files.append(name + ".png")

    for name, steps in TOOLS.items():
        save(tool_picture(name, steps), name)
    palette = [0, 0, 0, 255, 255, 255, 64, 96, 160] + [0, 0, 0] * 253
    for name, steps in zip(SNAP, SNAP_STEPS):
        image = Image.new("P", (18, 18), 1)
        image.putpalette(palette)
        draw_steps(ImageDraw.Draw(image), steps, 18 / 24.0, 2)
        save(image, name)
    for name, steps in CURVE.items():
        image = Image.new("RGB", (20, 20), (255, 255, 255))
        draw_steps(ImageDraw.Draw(image), steps, 20 / 24.0, (40, 40, 40))
        save(image, name)
    for name, steps in MATERIAL.items():
        image = Image.new("RGB", (30, 30), (255, 255, 255))
        draw_steps(ImageDraw.Draw(image), steps, 30 / 24.0, (64, 64, 64))
        save(image, name)
    for size in (12, 18, 10):
        save(opacity_in_red(size, GEAR), "ImageGear%d" % size)
    save(Image.new("RGB", (24, 22), (255, 255, 255)), "ImageNone")
    # The holder's own two lists: the curve operations at 16 and 32 pixels.
    for size, list_name in ((16, "ImageList100"), (32, "ImageList200")):
        for i, steps in enumerate(CURVE.values()):
            save(rgba_button(size, steps, (40, 40, 40)), "%s_%d" % (list_name, i))
    for prefix, buttons in (("Undo", UNDO_BUTTONS), ("Navi", NAVI_BUTTONS)):
        for size in (16, 32, 48):
            for i, (_, steps) in enumerate(buttons):
                save(rgba_button(size, steps, (32, 48, 96)), "%sButton%d_%d" % (prefix, size, i))

    with open(os.path.join(OUT, "pictures.qrc"), "w") as qrc:
        qrc.write('<!DOCTYPE RCC>\n<RCC version="1.0">\n  <qresource prefix="/pictures">\n')
        for name in sorted(files):
            qrc.write("    <file>%s</file>\n" % name)
        qrc.write("  </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
