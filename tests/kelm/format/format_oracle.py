#!/usr/bin/python3
"""Makes the image files the reader tests read, with tools we did not write, and Pillow's decode
of each as raw RGBA.

usage: format_oracle.py png|tif|bmp OUTDIR

PNG files come from Pillow, and from ImageMagick where Pillow cannot write the kind (2- and 4-bit
grey, 16-bit colour, interlaced); each is checked with pngcheck and its header checked to be the
intended colour type and bit depth. TIFF files are rewritten uncompressed by tiffcp in one strip
or several and checked with tiffinfo. BMP files come from Pillow and ImageMagick (V4 and V5
headers); top-down ones are Pillow files with their rows turned over and their height negated.

For each NAME it writes NAME.<ext> and NAME.rgba, and a line "NAME WIDTH HEIGHT" in
manifest.txt. The RGBA decode applies transparency chunks (tRNS), as the 32-bit PNG decoder
does; 16-bit samples keep their high byte. Any missing tool or unexpected file makes it exit non-zero.
"""

import os
import random
import struct
import subprocess
import sys
import warnings

from PIL import Image

# Pillow warns about palette transparency given as bytes, which is what the test wants.
warnings.simplefilter("ignore")

W, H = 133, 131  # crosses a 128-pixel tile edge both ways; odd, so 1-bit rows end mid-byte


def run(*args):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(args), r.stdout.decode(errors="replace")))
    return r.stdout.decode(errors="replace")


def noise(mode, rnd, pick):
    im = Image.new(mode, (W, H))
    im.putdata([pick(rnd, i) for i in range(W * H)])
    return im


def expected_rgba(path):
    im = Image.open(path)
    im.load()
    m = im.mode
    if "transparency" in im.info and m in ("L", "RGB", "P"):
        px = list(im.convert("RGBA").getdata())
    elif m in ("I", "I;16", "I;16B"):
        px = [(v >> 8, v >> 8, v >> 8, 255) for v in im.getdata()]
    elif m in ("1", "L"):
        px = [(v, v, v, 255) for v in im.convert("L").getdata()]
    elif m == "LA":
        px = [(l, l, l, a) for l, a in im.getdata()]
    elif m == "RGB":
        px = [p + (255,) for p in im.getdata()]
    elif m == "RGBA":
        px = list(im.getdata())
    elif m == "P":
        px = [p + (255,) for p in im.convert("RGB").getdata()]
    else:
        sys.exit("unexpected Pillow mode %s for %s" % (m, path))
    return im.size, bytes(c for p in px for c in p)


def main():
    kind, out = sys.argv[1], sys.argv[2]
    rnd = random.Random(20261214)
    manifest = []

    def emit(name, path):
        (w, h), raw = expected_rgba(path)
        with open(os.path.join(out, name + ".rgba"), "wb") as f:
            f.write(raw)
        manifest.append("%s %d %d" % (name, w, h))

    def p(name, ext):
        return os.path.join(out, name + "." + ext)

    rgba = noise("RGBA", rnd, lambda r, i: tuple(r.randrange(256) for _ in range(4)))
    rgb = rgba.convert("RGB")
    grey = rgba.convert("L")
    # A few fully transparent and fully opaque pixels among the random alphas.
    for i in range(0, W * H, 97):
        x, y = i % W, i // W
        rgba.putpixel((x, y), rgba.getpixel((x, y))[:3] + ((0, 255)[(i // 97) & 1],))

    def palette_image(colors):
        im = noise("P", rnd, lambda r, i: r.randrange(colors))
        im.putpalette([rnd.randrange(256) for _ in range(3 * colors)])
        return im

    # ---- PNG: name -> (colour type, bit depth, interlace, has tRNS)
    if kind == "png":
        png = {}

        def pillow_png(name, im, want, **kw):
            im.save(p(name, "png"), **kw)
            png[name] = want

        def magick_png(name, src, args, want, prefix=""):
            # ImageMagick takes the kind of its output from a prefix of the output name.
            tmp = p(name + "_src", "png")
            src.save(tmp)
            run("convert", tmp, *args, prefix + p(name, "png"))
            os.remove(tmp)
            png[name] = want

        pillow_png("png_g1", grey.convert("1"), (0, 1, 0, False))
        magick_png("png_g2", noise("L", rnd, lambda r, i: 85 * r.randrange(4)), ["-depth", "2"],
                   (0, 2, 0, False))
        magick_png("png_g4", noise("L", rnd, lambda r, i: 17 * r.randrange(16)), ["-depth", "4"],
                   (0, 4, 0, False))
        pillow_png("png_g8", grey, (0, 8, 0, False))
        pillow_png("png_g8_trns", grey, (0, 8, 0, True), transparency=0)
        pillow_png("png_g16", noise("I;16", rnd, lambda r, i: r.randrange(65536)),
                   (0, 16, 0, False))
        pillow_png("png_ga8", rgba.convert("LA"), (4, 8, 0, False))
        magick_png("png_ga16", rgba, ["-colorspace", "gray", "-depth", "16", "-define",
                                      "png:color-type=4"], (4, 16, 0, False))
        pillow_png("png_rgb8", rgb, (2, 8, 0, False))
        pillow_png("png_rgb8_trns", rgb, (2, 8, 0, True), transparency=rgb.getpixel((0, 0)))
        magick_png("png_rgb16", rgb, [], (2, 16, 0, False), "PNG48:")
        pillow_png("png_rgba8", rgba, (6, 8, 0, False))
        magick_png("png_rgba16", rgba, [], (6, 16, 0, False), "PNG64:")
        pillow_png("png_p1", palette_image(2), (3, 1, 0, False))
        pillow_png("png_p2", palette_image(4), (3, 2, 0, False))
        pillow_png("png_p4", palette_image(16), (3, 4, 0, False))
        pillow_png("png_p8", palette_image(256), (3, 8, 0, False))
        pillow_png("png_p8_trns", palette_image(256), (3, 8, 0, True),
                   transparency=bytes(rnd.randrange(256) for _ in range(200)))
        magick_png("png_rgb8_adam7", rgb, ["-interlace", "PNG"], (2, 8, 1, False))
        magick_png("png_g8_adam7", grey, ["-interlace", "PNG"], (0, 8, 1, False))

        for name, (ct, depth, interlace, trns) in png.items():
            path = p(name, "png")
            run("pngcheck", "-q", path)
            data = open(path, "rb").read()
            got = (data[25], data[24], data[28], b"tRNS" in data)
            if got != (ct, depth, interlace, trns):
                sys.exit("%s: made %r, wanted %r" % (name, got, (ct, depth, interlace, trns)))
            emit(name, path)

    # ---- TIFF: Pillow writes, tiffcp rewrites uncompressed in the given rows per strip.
    if kind == "tif":
        tif = {}

        def tiff(name, im, rows, photometric, **kw):
            tmp = p(name + "_src", "tif")
            im.save(tmp, **kw)
            run("tiffcp", "-c", "none", "-r", str(rows), tmp, p(name, "tif"))
            os.remove(tmp)
            tif[name] = (rows, photometric)

        tiff("tif_rgb_1strip", rgb, H, "RGB color", dpi=(300, 300))
        tiff("tif_rgb_strips", rgb, 7, "RGB color", resolution=72)
        tiff("tif_grey_strips", grey, 10, "min-is-black")
        tiff("tif_bw_strips", grey.convert("1"), 13, "min-is-black")
        tiff("tif_bw_1strip", grey.convert("1"), H, "min-is-black")
        tiff("tif_rgba", rgba, 16, "RGB color")
        # Min-is-white grey through ImageMagick.
        tmp = p("tif_grey_white_src", "tif")
        grey.save(p("tif_grey_white_src", "png"))
        run("convert", p("tif_grey_white_src", "png"), "-define", "quantum:polarity=min-is-white",
            "-compress", "none", tmp)
        os.remove(p("tif_grey_white_src", "png"))
        run("tiffcp", "-c", "none", "-r", "9", tmp, p("tif_grey_white", "tif"))
        os.remove(tmp)
        tif["tif_grey_white"] = (9, "min-is-white")

        for name, (rows, photometric) in tif.items():
            info = run("tiffinfo", p(name, "tif"))
            if ("Compression Scheme: None" not in info or "Rows/Strip: %d" % rows not in info or
                    photometric not in info):
                sys.exit("%s: unexpected tiffinfo:\n%s" % (name, info))
            emit(name, p(name, "tif"))

    # ---- BMP: name -> (header size, bits, compression, top-down)
    if kind == "bmp":
        bmp = {}

        def bmp_header(path):
            d = open(path, "rb").read()
            size, w, h, planes, bits, comp = struct.unpack("<IiiHHI", d[14:34])
            return d, size, h, bits, comp

        def pillow_bmp(name, im, want, **kw):
            im.save(p(name, "bmp"), **kw)
            bmp[name] = want

        def magick_bmp(name, src, args, want):
            tmp = p(name + "_src", "png")
            src.save(tmp)
            run("convert", tmp, *args)
            os.remove(tmp)
            bmp[name] = want

        def top_down(name, src):
            d, size, h, bits, comp = bmp_header(p(src, "bmp"))
            offset = struct.unpack("<I", d[10:14])[0]
            w = struct.unpack("<i", d[18:22])[0]
            stride = (w * bits + 31) // 32 * 4
            rows = [d[offset + i * stride: offset + (i + 1) * stride] for i in range(h)]
            data = bytearray(d[:offset]) + b"".join(reversed(rows))
            data[22:26] = struct.pack("<i", -h)
            open(p(name, "bmp"), "wb").write(bytes(data))
            bmp[name] = (size, bits, comp, True)

        pillow_bmp("bmp_24", rgb, (40, 24, 0, False), dpi=(300, 300))
        pillow_bmp("bmp_8c", palette_image(256), (40, 8, 0, False))
        pillow_bmp("bmp_8g", grey, (40, 8, 0, False))
        pillow_bmp("bmp_1", grey.convert("1"), (40, 1, 0, False))
        pillow_bmp("bmp_32", rgba, (40, 32, 0, False))
        # ImageMagick keeps the palette of a palette PNG (quantising with -type costs a second
        # a call); the kind of file comes from the prefix of the output name.
        magick_bmp("bmp_4", palette_image(16), ["-compress", "none", "BMP3:" + p("bmp_4", "bmp")],
                   (40, 4, 0, False))
        magick_bmp("bmp_v5_24", rgb, ["-type", "TrueColor", "-compress", "none",
                                      "BMP:" + p("bmp_v5_24", "bmp")], (124, 24, 0, False))
        magick_bmp("bmp_v5_8", palette_image(200),
                   ["-compress", "none", "BMP:" + p("bmp_v5_8", "bmp")], (124, 8, 0, False))
        magick_bmp("bmp_v4_1", grey.convert("1"), ["BMP:" + p("bmp_v4_1", "bmp")],
                   (108, 1, 0, False))
        magick_bmp("bmp_rle8", palette_image(200),
                   ["-compress", "RLE", "BMP3:" + p("bmp_rle8", "bmp")], (40, 8, 1, False))
        top_down("bmp_td_24", "bmp_24")
        top_down("bmp_td_8c", "bmp_8c")
        top_down("bmp_td_1", "bmp_1")
        top_down("bmp_td_v5_24", "bmp_v5_24")

        for name, want in bmp.items():
            d, size, h, bits, comp = bmp_header(p(name, "bmp"))
            got = (size, bits, comp, h < 0)
            if got != want:
                sys.exit("%s: made %r, wanted %r" % (name, got, want))
            emit(name, p(name, "bmp"))

    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
