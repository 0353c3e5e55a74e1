# Reads a time-lapse recording with Pillow and prints what a player shows: the frame count, the
# canvas size, each frame's duration in milliseconds and, for the listed points, the last
# frame's composed colour as r,g,b,a.
import sys
from PIL import Image, ImageSequence

path = sys.argv[1]
points = [tuple(int(v) for v in p.split(",")) for p in sys.argv[2:]]
im = Image.open(path)
durations = []
last = None
for frame in ImageSequence.Iterator(im):
    durations.append(int(round(frame.info.get("duration", 0))))
    last = frame.convert("RGBA")
print("frames", len(durations))
print("size", im.size[0], im.size[1])
print("durations", " ".join(str(d) for d in durations))
for p in points:
    print("pixel", p[0], p[1], ",".join(str(c) for c in last.getpixel(p)))
