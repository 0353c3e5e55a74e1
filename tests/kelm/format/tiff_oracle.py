"""TIFF files written by libtiff's own tools, and libtiff's own decode of each.

    tiff_oracle.py DIR

Sources come from Pillow (8-bit RGB, RGBA, grey, palette, bilevel, and grey with alpha made
white-is-zero by tiffset), raw2tiff (16-bit grey, RGB and RGBA of random samples, so that
narrowing them to 8 bits is really tested) and ImageMagick (CMYK, and the 16-bit RGB and RGBA in
separate planes, which tiffcp cannot make). tiffcp then rewrites each with every compression, in
big-endian byte order, in tiles and in separate planes; tiffset turns some around. tiffinfo (and
the header, for the byte order) checks each file has what its name says. tiff2rgba decodes each
file into 8-bit RGBA, alpha premultiplied as libtiff's RGBA interface gives it (16-bit grey, which
that interface cuts to its high byte, from Pillow's 16-bit values rounded); its rows go to
NAME.rgba and "NAME width height" to manifest.txt.

Files of direct colour samples with alpha or without (not JPEG, not turned) also get NAME.exact: the straight
RGBA the samples stand for, colour under alpha 0 kept, 16 bits rounded to the nearest 8-bit value,
grey white-is-zero inverted. It comes from the uncompressed source's stored samples; libtiff's
decode of every such file must agree with it once premultiplied, and Pillow's where Pillow reads
the layout (to its high byte at 16 bits).
"""
import os
import random
import struct
import subprocess
import sys

from PIL import Image

W, H = 61, 37


def run(*args):
    r = subprocess.run(args, capture_output=True, text=True)
    if r.returncode != 0:
        sys.exit("%s failed:\n%s%s" % (" ".join(args), r.stdout, r.stderr))
    return r.stdout + r.stderr


def rgba_rows(path):
    """The pixel bytes of tiff2rgba's uncompressed output, read strip by strip from its tags."""
    im = Image.open(path)
    offsets, counts = im.tag_v2[273], im.tag_v2[279]
    if im.tag_v2[258] != (8, 8, 8, 8) or im.tag_v2.get(259, 1) != 1:
        sys.exit("%s: tiff2rgba wrote an unexpected layout" % path)
    data = open(path, "rb").read()
    rows = b"".join(data[o:o + c] for o, c in zip(offsets, counts))
    return rows[:W * H * 4]


def first_directory(data):
    """The SHORT and LONG values of the first directory's tags, by tag (Pillow opens not every
    layout these sources have)."""
    order = "<" if data[:2] == b"II" else ">"
    at = struct.unpack(order + "I", data[4:8])[0]
    tags = {}
    for i in range(struct.unpack(order + "H", data[at:at + 2])[0]):
        tag, kind, count, value = struct.unpack(order + "HHI4s", data[at + 2 + 12 * i:at + 14 + 12 * i])
        if kind not in (3, 4):
            continue
        size = 2 if kind == 3 else 4
        block = value if count * size <= 4 else data[struct.unpack(order + "I", value)[0]:][:count * size]
        tags[tag] = struct.unpack("%s%d%s" % (order, count, "H" if kind == 3 else "I"), block[:count * size])
    return tags


def stored_samples(path):
    """The samples of an uncompressed file as stored, pixel by pixel, planes interleaved."""
    data = open(path, "rb").read()
    order = "<" if data[:2] == b"II" else ">"
    tags = first_directory(data)
    if tags.get(259, (1,))[0] != 1:
        sys.exit("%s: the source is compressed" % path)
    bits, planar = tags[258][0], tags.get(284, (1,))[0]
    raw = b"".join(data[o:o + c] for o, c in zip(tags[273], tags[279]))
    n = len(tags[258])
    values = list(raw) if bits == 8 else list(struct.unpack("%s%dH" % (order, len(raw) // 2), raw))
    if len(values) != W * H * n:
        sys.exit("%s: %d samples stored, not %d" % (path, len(values), W * H * n))
    if planar == 2:
        values = [values[k * W * H + i] for i in range(W * H) for k in range(n)]
    return values, n, bits


def narrow16(v):
    return (v * 255 + 32767) // 65535


def exact_rgba(values, n, bits, white_is_zero):
    """The straight 8-bit RGBA of stored samples of grey or RGB, with or without alpha."""
    v8 = values if bits == 8 else [narrow16(v) for v in values]
    out = bytearray()
    for i in range(W * H):
        px = v8[i * n:(i + 1) * n]
        if n <= 2:
            g = 255 - px[0] if white_is_zero else px[0]
            out += bytes((g, g, g, px[1] if n == 2 else 255))
        else:
            out += bytes((px[0], px[1], px[2], px[3] if n == 4 else 255))
    return bytes(out)


def premultiplied(rgba):
    """As libtiff's RGBA interface premultiplies: (a * v + 127) / 255."""
    return bytes(rgba[i] if i % 4 == 3 else (rgba[i | 3] * rgba[i] + 127) // 255
                 for i in range(len(rgba)))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name + ".tif")
    rnd = random.Random(170)

    # ---- Sources, uncompressed.
    rgb = Image.new("RGB", (W, H))
    rgb.putdata([((x * 37 + y * 3) % 256, (y * 29 + x) % 256, rnd.randrange(256))
                 for y in range(H) for x in range(W)])
    rgba = Image.new("RGBA", (W, H))
    # Alpha 0, 1, 255 and everything between.
    rgba.putdata([(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256),
                   (0, 1, 255)[x % 3] if y < 3 else rnd.randrange(256))
                  for y in range(H) for x in range(W)])
    grey = rgb.convert("L")
    # Grey with alpha as Pillow writes it, black is zero, turned white is zero below.
    greya = Image.new("LA", (W, H))
    greya.putdata([(rnd.randrange(256), (0, 1, 255)[x % 3] if y < 3 else rnd.randrange(256))
                   for y in range(H) for x in range(W)])
    greya.save(p("src_greyaw8"), compression=None)
    run("tiffset", "-s", "262", "0", p("src_greyaw8"))
    rgb.save(p("src_rgb8"), compression=None)
    rgba.save(p("src_rgba8"), compression=None)
    grey.save(p("src_grey8"), compression=None)
    grey.convert("1").save(p("src_bw"), compression=None)
    rgb.quantize(256).save(p("src_pal8"), compression=None)

    # raw2tiff marks its files as stored lowest bit first and reverses each byte's bits to
    # store them so; tiffset takes that mark away below. The bytes are reversed beforehand, so
    # that the stored samples are those asked for.
    reverse = bytes(int("{:08b}".format(i)[::-1], 2) for i in range(256))

    def raw16(name, bands, photometric, extra, sample=lambda x, y, k: rnd.randrange(65536)):
        raw = os.path.join(out, name + ".raw")
        with open(raw, "wb") as f:
            f.write(struct.pack("<%dH" % (W * H * bands),
                                *[sample(x, y, k) for y in range(H) for x in range(W)
                                  for k in range(bands)]).translate(reverse))
        run("raw2tiff", "-w", str(W), "-l", str(H), "-b", str(bands), "-d", "short", "-p",
            photometric, "-c", "none", raw, p(name))
        os.remove(raw)
        # raw2tiff marks the bits as stored lowest first; the samples are random either way.
        run("tiffset", "-s", "266", "1", p(name))
        if extra is not None:
            run("tiffset", "-s", "338", "1", str(extra), p(name))

    raw16("src_grey16", 1, "minisblack", None)
    raw16("src_rgb16", 3, "rgb", None)
    # Alpha that narrows to 0 (0, 128) and to 1 (129, 300) in the first rows, under random colour.
    raw16("src_rgba16", 4, "rgb", 2,
          lambda x, y, k: (0, 128, 129, 300, 65535)[x % 5] if k == 3 and y < 3 else rnd.randrange(65536))
    # Separate planes of 16-bit samples, in strips of 8 rows.
    for src in ("rgb16", "rgba16"):
        run("convert", p("src_" + src), "-define", "tiff:alpha=unassociated", "-define",
            "tiff:rows-per-strip=8", "-interlace", "plane", "-compress", "none", p("src_%sp" % src))
        if stored_samples(p("src_%sp" % src)) != stored_samples(p("src_" + src)):
            sys.exit("src_%sp: ImageMagick changed the samples" % src)
    rgb.save(os.path.join(out, "src_cmyk.png"))
    run("convert", os.path.join(out, "src_cmyk.png"), "-colorspace", "CMYK", "-compress", "none",
        p("src_cmyk"))
    os.remove(os.path.join(out, "src_cmyk.png"))

    # ---- The files: name -> (source, tiffcp arguments, what tiffinfo must show)
    files = {}
    for comp, shown in (("none", "None"), ("lzw", "LZW"), ("zip", "AdobeDeflate"),
                        ("packbits", "PackBits")):
        for src in ("rgb8", "rgba8", "grey8", "pal8", "bw", "grey16", "rgb16", "rgba16"):
            files["%s_%s" % (src, comp)] = (src, ["-c", comp], [shown])
    for src in ("rgb8", "rgba8", "grey8", "pal8", "bw", "grey16", "rgb16", "rgba16"):
        files[src + "_be"] = (src, ["-B", "-c", "lzw"], ["MM", "LZW"])
    planes = "separate image planes"
    files["rgb8_planes_strips"] = ("rgb8", ["-p", "separate", "-r", "5", "-c", "packbits"], [planes, "Rows/Strip: 5"])
    files["rgba8_planes_strips"] = ("rgba8", ["-p", "separate", "-r", "5", "-c", "none"], [planes, "Rows/Strip: 5"])
    files["rgba8_planes_tiles"] = ("rgba8", ["-p", "separate", "-t", "-w", "16", "-l", "16", "-c", "lzw"],
                                   [planes, "Tile Width: 16"])
    files["rgba8_planes_be"] = ("rgba8", ["-p", "separate", "-B", "-c", "lzw:2"], [planes, "MM"])
    files["rgb16_planes"] = ("rgb16p", ["-c", "zip"], [planes, "AdobeDeflate"])
    files["rgba16_planes"] = ("rgba16p", ["-c", "none"], [planes, "Rows/Strip: 8"])
    files["rgba16_planes_zip"] = ("rgba16p", ["-c", "zip:2"], [planes, "Predictor: horizontal"])
    # tiffcp scrambles separate 16-bit planes in tiles: ImageMagick writes those files itself.
    tiles16 = ["convert", "-define", "tiff:alpha=unassociated", "-define", "tiff:tile-geometry=32x16",
               "-interlace", "plane", "-compress"]
    files["rgb16_planes_tiles"] = ("rgb16", tiles16 + ["none"], [planes, "Tile Width: 32"])
    files["rgba16_planes_tiles"] = ("rgba16", tiles16 + ["lzw"], [planes, "Tile Width: 32", "LZW"])
    files["rgba16_planes_tiles_zip"] = ("rgba16", tiles16 + ["zip"], [planes, "Tile Width: 32", "AdobeDeflate"])
    files["rgba16_planes_be"] = ("rgba16p", ["-B", "-c", "packbits"], [planes, "MM"])
    files["greyaw8_none"] = ("greyaw8", ["-c", "none"], ["min-is-white", "unassoc-alpha"])
    files["greyaw8_lzw"] = ("greyaw8", ["-c", "lzw"], ["min-is-white", "LZW"])
    # No interleaved tiles of it: libtiff's RGBA interface shifts grey with alpha in the tiles
    # that reach past the right edge.
    files["greyaw8_planes"] = ("greyaw8", ["-p", "separate", "-r", "7", "-c", "zip"], ["min-is-white", planes])
    files["greyaw8_planes_tiles"] = ("greyaw8", ["-p", "separate", "-t", "-w", "16", "-l", "32"],
                                     ["min-is-white", planes])
    files["rgb8_lzw_predictor"] = ("rgb8", ["-c", "lzw:2"], ["LZW", "Predictor: horizontal"])
    files["grey16_zip_predictor"] = ("grey16", ["-c", "zip:2"], ["AdobeDeflate", "Predictor: horizontal"])
    files["bw_g3"] = ("bw", ["-c", "g3"], ["CCITT Group 3"])
    files["bw_g4"] = ("bw", ["-c", "g4"], ["CCITT Group 4"])
    files["rgb8_jpeg"] = ("rgb8", ["-c", "jpeg"], ["JPEG", "YCbCr"])
    files["rgb8_tiles"] = ("rgb8", ["-t", "-w", "16", "-l", "16", "-c", "zip"], ["Tile Width: 16"])
    files["rgba8_tiles"] = ("rgba8", ["-t", "-w", "32", "-l", "16", "-c", "lzw"], ["Tile Width: 32"])
    files["grey8_tiles"] = ("grey8", ["-t", "-w", "16", "-l", "32"], ["Tile Width: 16"])
    files["rgb8_planes"] = ("rgb8", ["-p", "separate", "-c", "lzw"], ["separate image planes"])
    files["rgba8_planes"] = ("rgba8", ["-p", "separate", "-c", "zip"], ["separate image planes"])
    files["cmyk_lzw"] = ("cmyk", ["-c", "lzw"], ["separated", "LZW"])
    files["rgb8_upside_down"] = ("rgb8", ["-c", "packbits"], ["row 0 bottom, col 0 rhs"])
    files["grey8_mirrored"] = ("grey8", ["-c", "lzw"], ["row 0 top, col 0 rhs"])
    files["bw_bottom"] = ("bw", ["-c", "none"], ["row 0 bottom, col 0 lhs"])

    orientations = {"rgb8_upside_down": "3", "grey8_mirrored": "2", "bw_bottom": "4"}
    # The straight pixels of the sources of direct samples; every file of one source has them.
    exact = {}
    for src in ("rgb8", "rgba8", "greyaw8", "rgb16", "rgba16", "rgb16p", "rgba16p"):
        exact[src] = exact_rgba(*stored_samples(p("src_" + src)), src.startswith("greyaw"))
    if exact["rgb16p"] != exact["rgb16"] or exact["rgba16p"] != exact["rgba16"]:
        sys.exit("the 16-bit planes do not hold their sources' samples")
    # Pillow cannot read white-is-zero grey with alpha, and misplaces the samples of separate
    # 16-bit planes in several strips or in tiles (all of ours are so).
    pillow_misreads = lambda name, src: src.startswith("greyaw") or ("16" in src and "planes" in name)
    manifest = []
    for name, (src, args, shown) in files.items():
        if args[0] == "convert":
            run(args[0], p("src_" + src), *args[1:], p(name))
        else:
            run("tiffcp", *args, p("src_" + src), p(name))
        if name in orientations:
            run("tiffset", "-s", "274", orientations[name], p(name))
        # The byte order, which tiffinfo does not show, from the header.
        info = run("tiffinfo", p(name)) + open(p(name), "rb").read(2).decode("latin-1")
        for want in shown:
            if want not in info:
                sys.exit("%s: tiffinfo lacks %r:\n%s" % (name, want, info))
        decoded = os.path.join(out, name + "_rgba.tif")
        if src.startswith("greyaw") and "planes" in name:
            # libtiff's RGBA interface neither inverts white-is-zero grey with alpha in separate
            # planes nor leaves it unpremultiplied as it does interleaved: it decodes tiffcp's
            # interleaved copy of the file's samples instead (through uncompressed strips, which
            # it interleaves).
            run("tiffcp", "-s", "-c", "none", p(name), p(name + "_strips"))
            run("tiffcp", "-p", "contig", p(name + "_strips"), p(name + "_contig"))
            run("tiff2rgba", "-c", "none", p(name + "_contig"), decoded)
            os.remove(p(name + "_strips"))
            os.remove(p(name + "_contig"))
        else:
            run("tiff2rgba", "-c", "none", p(name), decoded)
        rows = rgba_rows(decoded)
        os.remove(decoded)
        if src == "grey16":
            # libtiff's RGBA interface keeps only the high byte of 16-bit grey (its 16-bit RGB is
            # rounded): these take the 16-bit values Pillow reads and round them to the nearest.
            im = Image.open(p(name))
            if im.mode not in ("I;16", "I;16B"):
                sys.exit("%s: Pillow reads %s" % (name, im.mode))
            grey8 = [(v * 255 + 32767) // 65535 for v in im.getdata()]
            high = [rows[4 * i] for i in range(W * H)]
            if any(abs(a - b) > 1 for a, b in zip(grey8, high)):
                sys.exit("%s: Pillow and libtiff disagree by more than the rounding" % name)
            rows = b"".join(bytes((v, v, v, 255)) for v in grey8)
        if src.startswith("greyaw"):
            # The interface leaves grey with alpha unpremultiplied: premultiplied here as its colour.
            rows = premultiplied(rows)
        if src in exact and "jpeg" not in name and name not in orientations:
            want = exact[src]
            if premultiplied(want) != rows:
                sys.exit("%s: libtiff's decode differs from the stored samples" % name)
            if not pillow_misreads(name, src):
                im = Image.open(p(name))
                seen = im.convert("RGBA").tobytes()
                slack = 1 if src.endswith("16") else 0  # Pillow keeps the high byte of 16 bits
                if len(seen) != len(want) or any(abs(a - b) > slack for a, b in zip(seen, want)):
                    sys.exit("%s: Pillow's decode (%s) differs from the stored samples" % (name, im.mode))
            with open(os.path.join(out, name + ".exact"), "wb") as f:
                f.write(want)
        with open(os.path.join(out, name + ".rgba"), "wb") as f:
            f.write(rows)
        manifest.append("%s %d %d" % (name, W, H))
    for name in os.listdir(out):
        if name.startswith("src_"):
            os.remove(os.path.join(out, name))
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
