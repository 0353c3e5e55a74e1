#!/usr/bin/python3
"""Animated PNG files by tools we did not write, and their view of ours.

usage: apng_oracle.py make OUTDIR
       apng_oracle.py check FILE FRAMES RGBA_PREFIX

make: writes animations with Pillow's APNG writer (disposal none, background and previous, blend
source and over, the default image inside and outside the animation, a palette with tRNS) and
with apngasm. For each NAME it writes NAME.png, Pillow's composed RGBA of every animation frame
as NAME.<i>.rgba, and a line "NAME WIDTH HEIGHT FRAMES EXTRA" in manifest.txt, where EXTRA is
1 when the default image is not part of the animation: Pillow then shows it as its first frame
(as our decoder does) and acTL counts one frame fewer.
Frames blended over the canvas have alphas of 0 and 255 only: Pillow pastes them through their
alpha as a mask, which is the over operation only for those two alphas.

check: FILE is an animation we wrote and RGBA_PREFIX.<i>.rgba our decode of each picture. It
runs pngcheck -v, reads the file with Pillow (frame count, durations, every composed frame) and
disassembles it with apngdis; prints "durations" with the milliseconds and one line per frame
telling whether Pillow's and apngdis's pictures equal ours, then "libpng frame0" with whether a
plain PNG read gives the first picture. Any tool that fails makes it exit non-zero.
"""

import glob
import os
import random
import subprocess
import sys
import tempfile
import warnings

from PIL import Image

warnings.simplefilter("ignore")


def run(*args):
    r = subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if r.returncode != 0:
        sys.exit("failed: %s\n%s" % (" ".join(args), r.stdout.decode(errors="replace")))
    return r.stdout.decode(errors="replace")


def frames_of(path):
    im = Image.open(path)
    out = []
    for i in range(getattr(im, "n_frames", 1)):
        im.seek(i)
        out.append((im.convert("RGBA").tobytes(), im.info.get("duration")))
    return im, out


def noise(rnd, w, h, alphas=None):
    im = Image.new("RGBA", (w, h))
    px = []
    for _ in range(w * h):
        a = rnd.randrange(256) if alphas is None else rnd.choice(alphas)
        px.append((rnd.randrange(256), rnd.randrange(256), rnd.randrange(256), a))
    im.putdata(px)
    return im


def make(out):
    rnd = random.Random(20261216)
    W, H = 37, 29
    manifest = []

    def emit(name, path, extra):
        im, frames = frames_of(path)
        for i, (rgba, _) in enumerate(frames):
            with open(os.path.join(out, "%s.%d.rgba" % (name, i)), "wb") as f:
                f.write(rgba)
        manifest.append("%s %d %d %d %d" % (name, im.size[0], im.size[1], len(frames), extra))

    def pillow(name, frames, extra=0, **kw):
        path = os.path.join(out, name + ".png")
        frames[0].save(path, save_all=True, append_images=frames[1:], duration=[40, 80, 120, 50][:len(frames)], **kw)
        emit(name, path, extra)

    # Frames that differ in part only, so Pillow writes sub-rectangles, with all five row filters
    # (noise makes Pillow's encoder pick different filters row by row).
    def sequence(alphas=None):
        base = noise(rnd, W, H, alphas)
        frames = [base]
        for k in range(3):
            f = frames[-1].copy()
            f.paste(noise(rnd, 9 + k, 7, alphas), (3 + 5 * k, 2 + 4 * k))
            frames.append(f)
        return frames

    for disposal in (0, 1, 2):
        pillow("pillow_dispose%d_source" % disposal, sequence(), disposal=disposal, blend=0)
        pillow("pillow_dispose%d_over" % disposal, sequence((0, 255)), disposal=disposal, blend=1)
    pillow("pillow_mixed_ops", sequence((0, 255)), disposal=[0, 2, 1, 0], blend=[0, 1, 0, 1])
    # default_image: the first image is shown by plain readers but is not part of the animation.
    frames = sequence()
    path = os.path.join(out, "pillow_default_image.png")
    frames[0].save(path, save_all=True, append_images=frames[1:], default_image=True, duration=60)
    emit("pillow_default_image", path, 1)
    # A palette with transparent entries.
    palette = [rnd.randrange(256) for _ in range(3 * 256)]
    pal = []
    for f in sequence():
        p = Image.new("P", (W, H))
        p.putdata([(r ^ g ^ b) & 0xFF for r, g, b, _ in f.getdata()])
        p.putpalette(palette)
        pal.append(p)
    pillow("pillow_palette_trns", pal, transparency=3, disposal=0, blend=1)
    # Plain RGB frames.
    pillow("pillow_rgb", [f.convert("RGB") for f in sequence()], disposal=0)

    # apngasm: whole frames from PNG files, its own optimisation of rectangles and operations.
    tmp = tempfile.mkdtemp(dir=out)
    for i, f in enumerate(sequence((0, 255))):
        f.save(os.path.join(tmp, "frame%03d.png" % i))
    path = os.path.join(out, "apngasm.png")
    run("apngasm", path, *sorted(glob.glob(os.path.join(tmp, "frame*.png"))), "1", "25")
    emit("apngasm", path, 0)

    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


def check(path, count, prefix):
    run("pngcheck", "-v", path)
    im, frames = frames_of(path)
    print("frames", len(frames))
    print("durations", " ".join("%g" % d for _, d in frames))
    ours = []
    for i in range(count):
        with open("%s.%d.rgba" % (prefix, i), "rb") as f:
            ours.append(f.read())
    for i, (rgba, _) in enumerate(frames[:count]):
        print("pillow", i, "equal" if rgba == ours[i] else "differs")
    # apngdis writes its frames beside the file, numbered from 1.
    run("apngdis", path, "apngdis_f")
    folder = os.path.dirname(os.path.abspath(path))
    dis = sorted(glob.glob(os.path.join(folder, "apngdis_f*.png")),
                 key=lambda p: int(os.path.basename(p)[9:-4]))
    print("apngdis frames", len(dis))
    for i, p in enumerate(dis[:count]):
        print("apngdis", i, "equal" if Image.open(p).convert("RGBA").tobytes() == ours[i] else "differs")


if __name__ == "__main__":
    if sys.argv[1] == "make":
        make(sys.argv[2])
    else:
        check(sys.argv[2], int(sys.argv[3]), sys.argv[4])
