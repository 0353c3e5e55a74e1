// The gradient tool's two-colour commit against a numpy model of the gradient formulas: the
// 16.16 linear position, the radial squared ratio (pad) and distance ratio (repeat, reflect),
// the three spreads, the three colour modes, the selection's weight as opacity and each target's
// pixel write, for a colour layer, a deep colour layer, a density layer and a layer mask. The
// layer is moved, so the model works in the target's own coordinates with the points and the
// selection taken through the target's offset. Every pixel must match exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/command/gradient_fill.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "kelm/base/run.h"
#include "tests/dizov/command/filter_raw.h"
#include "tests/dizov/command/panel_doc.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using panel_test::PanelDoc;
namespace py = velmio::testing_python;

// Fills gradients through command::EventFillGrad and has a Python script recompute the result from
// the pixels held before. Each run sets up a fresh document, writes a patterned background and a
// graded selection, fills once, and dumps the target before and after into a temporary folder. The
// run's settings are kept in a list that becomes the argument of the script's main, which prints
// six numbers per run. The script is started once, after the last run, so its start-up cost is
// paid once and file numbers must agree with list positions.
constexpr int kGradModelW = 160, kGradModelH = 110;
// The script's colours() repeats these two colours in b, g, r order, so a change here needs one
// there. Density targets take the inverted luminance instead: 183 for the fore colour and 143 for
// the back one, times 257 in the 16-bit mask.
constexpr TBpp32 kGradModelFore{10, 20, 200, 255};  // b, g, r, a
constexpr TBpp32 kGradModelBack{240, 130, 30, 255};

// The target's pixel as one number: 32- and 64-bit pixels packed b, g, r, a from the low end.
uint64_t GradModelPixel(CDizovLayer& l, bool mask, int x, int y) {
  // The mask has to be asked for first: its layer is a 32-bit one, and the depth checks would
  // return the layer's colour instead.
  if (mask) return l.Mask()->image.PixelGet(x, y).v;
  if (l.Is64Bpp()) return l.img64.PixelGet(x, y).Value();
  if (l.Is32Bpp()) return l.img32.PixelGet(x, y).Value();
  return l.img8.PixelGet(x, y).v;
}

// What the layer holds before: transparent, opaque and half-covered colours, densities across
// the range.
void GradModelBackground(CDizovLayer& l, bool mask) {
  const int w = l.OpWidth(), h = l.OpHeight();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint32_t k = uint32_t(x * 29 + y * 53);
      const uint8_t alphas[] = {0, 255, uint8_t(k % 254 + 1), 255};
      // Blocks of 7 x 5 pixels take the four alphas in turn, so each branch of the script's
      // write() is met. The partial alpha stays within 1 to 254: at x 14, y 0, k is 406 and alpha
      // 406 % 254 + 1 = 153.
      const TBpp32 c{uint8_t(k * 7), uint8_t(k * 3 + 40), uint8_t(k >> 2), alphas[(x / 7 + y / 5) % 4]};
      if (mask) {
        l.Mask()->image.PixelSet(x, y, TBpp16{uint16_t(k * 611)});
      } else if (l.Is64Bpp()) {
        // The uneven factors give 16-bit channels that are not just widened bytes, so precision
        // lost through 8 bits would show. Alpha takes exactly 257, which keeps 255 fully opaque at
        // 65535.
        l.img64.PixelSet(x, y, TBpp64{uint16_t(c.b * 257 + 3), uint16_t(c.g * 251), uint16_t(c.r * 256), uint16_t(c.a * 257)});
      } else if (l.Is32Bpp()) {
        l.img32.PixelSet(x, y, c);
      } else {
        l.img8.PixelSet(x, y, TBpp8{uint8_t(k)});
      }
    }
  }
}

// bits is kept apart from kind because a mask has 16-bit pixels whatever its layer's depth; the
// script chooses its range and its write formula by bits alone.
struct GradModelTarget {
  const char* name;
  TLayerType kind;
  bool mask;
  int bits;  // the model's pixel write: 32, 64, 8 or 16
};

// One line of the script's run list. The offset and size stay zero until the layer exists and can
// be asked for them.
struct GradModelRun {
  std::string what;
  int bits, type, spread, mode;
  bool tiles;
  int ox, oy, w, h;
};

// The model: the runs are listed in the script, the pixels come as raw files.
const char* const kGradModelPython = R"PY(
import math
import numpy as np

def div255(t):
    return (t + ((t + 1) >> 8) + 1) >> 8

def div65535(t):
    return (t + ((t + 1) >> 16) + 1) >> 16

def fold(u, spread, M):
    if spread == 1:
        return u & M
    if spread == 2:
        w = np.abs(u)
        return np.where((w & (M + 1)) != 0, M - (w & M), w & M)
    return np.clip(u, 0, M)

def position(kind, spread, M, tiles, x, y, p):
    x1, y1, x2, y2 = p
    dx, dy = x2 - x1, y2 - y1
    F = dx * dx + dy * dy
    L = math.sqrt(F)
    if kind == 0:
        th = math.atan2(dy, dx)
        c, s = math.cos(th), math.sin(th)
        sx = math.trunc(65536.0 * c / L)
        sy = math.trunc(65536.0 * s / L)
        base = math.trunc(-65536.0 * (x1 * c + y1 * s) / L)
        v = base + sy * y + sx * x
        return fold(v >> 8 if M == 255 else v, spread, M)
    cx, cy = (math.trunc(x1), math.trunc(y1)) if tiles else (x1, y1)
    fx, fy = x - cx, y - cy
    d2 = fx.astype(np.float64) ** 2 + fy.astype(np.float64) ** 2
    if spread in (1, 2):
        w = np.where(d2 == 0, 0, np.trunc(M * np.sqrt(d2) / L)).astype(np.int64)
        return fold(w, spread, M)
    if tiles:
        D = (fx * fx + fy * fy).astype(np.int64)
        Fi = math.trunc(F)
        return np.where(D >= Fi, M, D * M // max(Fi, 1))
    return np.where(d2 >= F, M, np.trunc(M * d2 / F)).astype(np.int64)

def channels(v, bits):
    if bits == 32:
        return [(v >> (8 * k)) & 255 for k in range(4)]
    if bits == 64:
        return [(v >> (16 * k)) & 65535 for k in range(4)]
    return [v]

def pack(ch, bits):
    if bits == 32:
        return ch[0] | (ch[1] << 8) | (ch[2] << 16) | (ch[3] << 24)
    if bits == 64:
        return ch[0] | (ch[1] << 16) | (ch[2] << 32) | (ch[3] << 48)
    return ch[0]

def colours(bits):
    fore, back = (10, 20, 200), (240, 130, 30)
    if bits in (32, 64):
        s = 257 if bits == 64 else 1
        return [v * s for v in fore], [v * s for v in back]
    d = [255 - div65535(19595 * c[2] + 38469 * c[1] + 7471 * c[0]) for c in (fore, back)]
    s = 257 if bits == 16 else 1
    return [d[0] * s], [d[1] * s]

# Colour mode 0: A moved toward the opaque B by t.
def ramp(a, b, t, bits):
    if bits in (32, 8):
        return div255(a * (255 - t) + b * t)
    if bits == 64:
        e = div65535(65535 * t)
        return np.where(t == 65535, b, div65535(a * (65535 - e) + b * e))
    return np.where(t == 0, a, np.where(t == 65535, b, (a * (65535 - t) + b * t) >> 16))

# The opaque colour c written over the pixel p at opacity o (o > 0).
def write(p, c, o, bits):
    if bits == 8:
        return [div255(c[0] * o + (255 - o) * p[0])]
    if bits == 16:
        return [np.where(o == 65535, c[0], (p[0] * (65535 - o) + c[0] * o) >> 16)]
    pa = p[3]
    if bits == 32:
        E = o * 255
        e = div255(E)
        A = E + pa * 255 - e * pa
        F = (255 - e) * pa
        out = []
        for k in range(3):
            over_opaque = div255(p[k] * (255 - e) + c[k] * e)
            general = (c[k] * E + p[k] * F) // np.maximum(A, 1)
            out.append(np.where(pa == 0, c[k], np.where(o == 255, c[k], np.where(pa == 255, over_opaque, general))))
        alpha = np.where(pa == 0, np.where(o == 255, 255, div255(255 * o)),
                         np.where(o == 255, 255, np.where(pa == 255, 255, div255(A))))
        return out + [alpha]
    E = o * 65535
    e = div65535(E)
    A = div65535(E + pa * 65535 - e * pa)
    F = div65535((65535 - e) * pa)
    out = [np.where(p[k] == c[k], p[k], (c[k] * e + p[k] * F) // np.maximum(A, 1)) for k in range(3)]
    return out + [A]

def expect(run, folder, sel):
    i, bits, kind, spread, mode, tiles, ox, oy, w, h, p = run
    M = 65535 if bits in (16, 64) else 255
    dtype = np.uint64
    before = np.fromfile(folder + '/before%d.raw' % i, dtype).astype(np.int64).reshape(h, w)
    y, x = np.mgrid[0:h, 0:w].astype(np.int64)
    sx, sy = x + ox, y + oy
    inside = (sx >= 0) & (sy >= 0) & (sx < sel.shape[1]) & (sy < sel.shape[0])
    g = np.where(inside, sel[np.clip(sy, 0, sel.shape[0] - 1), np.clip(sx, 0, sel.shape[1] - 1)], 0)
    t = position(kind, spread, M, tiles, x, y, [p[0] - ox, p[1] - oy, p[2] - ox, p[3] - oy])
    A, B = colours(bits)
    if mode == 0:
        c = [ramp(a, b, t, bits) for a, b in zip(A, B)]
        o = g * M // 255
    else:
        f = t if mode == 1 else M - t
        c = [np.full_like(t, a) for a in A]
        o = (M - f) * g // 255
    p = channels(before, bits)
    if bits in (32, 64):
        c = c + [np.full_like(t, M)]
    written = write(p, c, np.maximum(o, 1), bits)
    return np.where(o > 0, pack(written, bits), before)

def main(folder, runs):
    sel = np.fromfile(folder + '/select.raw', np.uint8).astype(np.int64).reshape(CANVAS_H, CANVAS_W)
    for run in runs:
        want = expect(run, folder, sel)
        i, w, h = run[0], run[8], run[9]
        got = np.fromfile(folder + '/after%d.raw' % i, np.uint64).astype(np.int64).reshape(h, w)
        bad = np.argwhere(got != want)
        first = [-1, -1, -1, -1]
        if len(bad):
            yy, xx = bad[0]
            first = [xx, yy, got[yy, xx], want[yy, xx]]
        print(i, len(bad), *first)
)PY";

// Runs every kind, spread and colour mode into each target, half of them row by row and half by
// tile jobs, through a graded selection, and hands all pixels to the model at once.
TEST(GradientFillModel, EveryKindSpreadAndModeMatchesNumpy) {
  const GradModelTarget targets[] = {
      {"colour", LAYER_32BPP, false, 32},
      {"deep colour", LAYER_64BPP, false, 64},
      {"density", LAYER_8BPP, false, 8},
      {"mask", LAYER_32BPP, true, 16},
  };
  // Canvas points: a short linear drag (so that repeat and reflect band the canvas) and a radial
  // one around an inner centre.
  const double linear[4] = {37, 21, 81, 50}, radial[4] = {70, 45, 100, 60};
  velmio_test::TempFolder folder("gradmodel");
  std::vector<uint8_t> select;
  for (int y = 0; y < kGradModelH; ++y)
    for (int x = 0; x < kGradModelW; ++x) {
      // The weights run over 0 to 299 and are cut at 255, so full weight is common and partial
      // weights are spread between: x 10, y 10 gives 1280 % 300 = 80, while x 10, y 12 gives 262,
      // hence 255. The zero border on three sides must keep its old pixels.
      const int v = (x * 37 + y * 91) % 300;
      select.push_back(uint8_t(x < 8 || y < 5 || x >= 150 ? 0 : (v > 255 ? 255 : v)));
    }
  filter_test::WriteRaw(folder.Path("select.raw"), select);

  std::vector<GradModelRun> runs;
  for (const GradModelTarget& target : targets) {
    for (int type = 0; type < 2; ++type) {
      // Spread 0 pads, 1 repeats, 2 reflects. With a range of 255, a position of 300 becomes 255,
      // 44 or 211, and a position of -10 becomes 0, 246 or 10.
      for (int spread = 0; spread < 3; ++spread) {
        // Mode 0 blends fore into back; 1 and 2 draw the fore colour alone, fading out or in along
        // the gradient. At position 51 and selection weight 80 in an 8-bit range, the opacities
        // are 80, 204 * 80 / 255 = 64 and 51 * 80 / 255 = 16.
        for (int mode = 0; mode < 3; ++mode) {
          // Nine runs per kind, an odd number, make the linear and the radial run of the same
          // spread and mode take different paths. The script needs the flag too, as its radial
          // formula differs for tiles.
          const bool tiles = runs.size() % 2 == 1;
          GradModelRun run{std::string(target.name) + " kind " + std::to_string(type) + " spread " +
                               std::to_string(spread) + " mode " + std::to_string(mode) + (tiles ? " tiles" : " rows"),
                           target.bits, type, spread, mode, tiles, 0, 0, 0, 0};
          SCOPED_TRACE(run.what);
          testing_threads::ThreadLimit limit(tiles ? 3 : 1);
          NSetMultiThread(tiles);
          PanelDoc d(kGradModelW, kGradModelH, {{target.kind}});
          CDizovLayer& l = *d.Active();
          // The layer starts left of and above the canvas and reaches past its right and bottom
          // edges. The model gives pixels outside the canvas a selection weight of 0, so they must
          // come out unchanged.
          l.SetOffset(-13, -7);
          l.Resize(190, 130);
          if (target.mask) l.CreateMask();
          GradModelBackground(l, target.mask);
          // The background was written straight into the images, so the engine's copies are
          // brought up to date before the fill.
          d.e->UpdateCopy();
          if (target.mask) d.e->UpdateCopyLM();
          for (int y = 0; y < kGradModelH; ++y)
            for (int x = 0; x < kGradModelW; ++x)
              d.e->CurrentSelect()->mask.PixelSet(x, y, TBpp8{select[size_t(y * kGradModelW + x)]});
          d.Control().SetColor(kGradModelFore);
          d.Control().SetColorBG(kGradModelBack);
          d.Control().gradColor = mode;
          d.Control().gradType = type;
          d.Control().gradSpread = spread;
          // Read only now, after the resize and the mask's creation, since these values belong to
          // the current edit target.
          run.ox = l.OpOfsX();
          run.oy = l.OpOfsY();
          run.w = l.OpWidth();
          run.h = l.OpHeight();
          // One 64-bit number per pixel at every depth lets the script read all files alike. Deep
          // pixels with a high alpha turn negative as int64 there, but its shifts and masks still
          // recover the channels.
          std::vector<uint64_t> before, after;
          for (int y = 0; y < run.h; ++y)
            for (int x = 0; x < run.w; ++x) before.push_back(GradModelPixel(l, target.mask, x, y));
          // The radial radius squared is 30 * 30 + 15 * 15 = 1125. A pixel 15 to the right of the
          // centre gets 255 * 225 / 1125 = 51 when padded, from the squared ratio, but 114 when
          // repeated, from the distance ratio.
          const double* p = type == 0 ? linear : radial;
          command::EventFillGrad(d.ev, p[0], p[1], p[2], p[3], nullptr);
          ASSERT_EQ(d.Steps(), 1);
          for (int y = 0; y < run.h; ++y)
            for (int x = 0; x < run.w; ++x) after.push_back(GradModelPixel(l, target.mask, x, y));
          ASSERT_NE(before, after);
          // Taken before the push, so the number in the file names equals the run's position in
          // the list.
          const std::string index = std::to_string(runs.size());
          filter_test::WriteRaw(folder.Path("before" + index + ".raw"), before);
          filter_test::WriteRaw(folder.Path("after" + index + ".raw"), after);
          runs.push_back(run);
        }
      }
    }
  }

  std::string list;
  for (size_t i = 0; i < runs.size(); ++i) {
    const GradModelRun& r = runs[i];
    // std::to_string writes six decimals, which is exact for these whole-number points; a finer
    // coordinate would reach the model rounded.
    const double* p = r.type == 0 ? linear : radial;
    // The order must match the unpacking in expect(), and main() also picks index, width and
    // height by position (0, 8 and 9).
    list += "(" + std::to_string(i) + ", " + std::to_string(r.bits) + ", " + std::to_string(r.type) + ", " +
            std::to_string(r.spread) + ", " + std::to_string(r.mode) + ", " + (r.tiles ? "True" : "False") + ", " +
            std::to_string(r.ox) + ", " + std::to_string(r.oy) + ", " + std::to_string(r.w) + ", " +
            std::to_string(r.h) + ", [" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " +
            std::to_string(p[2]) + ", " + std::to_string(p[3]) + "]),\n";
  }
  // The canvas size is defined after the functions that use it, which works because Python looks
  // the names up only when main runs.
  const std::string script = std::string(kGradModelPython) + "CANVAS_W, CANVAS_H = " + std::to_string(kGradModelW) +
                             ", " + std::to_string(kGradModelH) + "\nmain(" + "'" + folder.Path("").string() +
                             "', [\n" + list + "])\n";
  std::string text;
  if (!py::RunPython(script, &text)) return;
  const std::vector<double> out = py::ParseNumbers(text);
  // Per run: its index, the number of pixels that differ, and the first of them (x, y, ours, the
  // model's), or -1s.
  ASSERT_EQ(out.size(), runs.size() * 6);
  for (size_t i = 0; i < runs.size(); ++i) {
    const double* r = &out[i * 6];
    // Guards the pairing of output and run, so that a mismatch is reported under the right name.
    EXPECT_EQ(r[0], double(i));
    // The count is made on whole integers and is exact. The two pixel values pass through double,
    // so a packed 64-bit pixel may be shown rounded.
    EXPECT_EQ(r[1], 0) << runs[i].what << ": first at " << r[2] << "," << r[3] << " ours " << r[4] << " model " << r[5];
  }
}

}  // namespace
}  // namespace kelm
