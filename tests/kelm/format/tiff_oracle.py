"""TIFF files written by libtiff's own tools, and libtiff's own decode of each.

    tiff_oracle.py DIR

Sources come from Pillow (8-bit RGB, RGBA, grey, palette, bilevel), raw2tiff (16-bit grey, RGB
and RGBA of random samples, so that narrowing them to 8 bits is really tested) and ImageMagick
(CMYK). tiffcp then rewrites each with every compression, in big-endian byte order, in tiles and
in separate planes; tiffset turns some around. tiffinfo (and the header, for the byte order)
checks each file has what its name says. tiff2rgba decodes each file into 8-bit RGBA, alpha premultiplied as libtiff's RGBA interface
gives it (16-bit grey, which that interface cuts to its high byte, from Pillow's 16-bit values
rounded); its rows go to NAME.rgba and "NAME width height" to manifest.txt.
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
    rgb.save(p("src_rgb8"), compression=None)
    rgba.save(p("src_rgba8"), compression=None)
    grey.save(p("src_grey8"), compression=None)
    grey.convert("1").save(p("src_bw"), compression=None)
    rgb.quantize(256).save(p("src_pal8"), compression=None)

    def raw16(name, bands, photometric, extra):
        raw = os.path.join(out, name + ".raw")
        with open(raw, "wb") as f:
            f.write(struct.pack("<%dH" % (W * H * bands),
                                *[rnd.randrange(65536) for _ in range(W * H * bands)]))
        run("raw2tiff", "-w", str(W), "-l", str(H), "-b", str(bands), "-d", "short", "-p",
            photometric, "-c", "none", raw, p(name))
        os.remove(raw)
        # raw2tiff marks the bits as stored lowest first; the samples are random either way.
        run("tiffset", "-s", "266", "1", p(name))
        if extra is not None:
            run("tiffset", "-s", "338", "1", str(extra), p(name))

    raw16("src_grey16", 1, "minisblack", None)
    raw16("src_rgb16", 3, "rgb", None)
    raw16("src_rgba16", 4, "rgb", 2)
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
    manifest = []
    for name, (src, args, shown) in files.items():
        run("tiffcp", *args, p("src_" + src), p(name))
        if name in orientations:
            run("tiffset", "-s", "274", orientations[name], p(name))
        # The byte order, which tiffinfo does not show, from the header.
        info = run("tiffinfo", p(name)) + open(p(name), "rb").read(2).decode("latin-1")
        for want in shown:
            if want not in info:
                sys.exit("%s: tiffinfo lacks %r:\n%s" % (name, want, info))
        decoded = os.path.join(out, name + "_rgba.tif")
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
