// The motion and radial blurs: weight table, worked values, border renormalisation, transparent
// lines, the mask merge, skipped tiles, and the motion blur along both axes against SciPy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/filter/line_blur.h"
#include "tests/support/memcheck.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using LineImg8 = CImageTile<CImage8, 128>;
using LineImg32 = CImageTile<CImage32, 128>;
using LineImg64 = CImageTile<CImage64, 128>;

template <class I>
void LineInfo(CFilterInfo& info, const I& img) {
  info.Set(img, nullptr);
}

TEST(LineBlur, MotionWeights) {
  EXPECT_EQ(MotionBlurWeights(8), (std::vector<uint32_t>{100, 93, 75, 52, 31, 16, 7, 2, 1}));
  EXPECT_EQ(MotionBlurWeights(2), (std::vector<uint32_t>{100, 31, 1}));
  for (int c = 1; c <= 300; ++c) {
    const std::vector<uint32_t> w = MotionBlurWeights(c);
    ASSERT_EQ(w.size(), size_t(c) + 1);
    EXPECT_EQ(w.front(), 100u) << c;
    EXPECT_EQ(w.back(), 1u) << c;
  }
}

// A row of one 8-bit impulse blurred at angle 0: the five samples of distance 1 fall on x - 1
// (weights 1 + 31), x (100 + 31) and x + 1 (1); at the borders the dropped samples renormalise.
TEST(LineBlur, MotionImpulseAndBorders) {
  struct Case {
    int at, value;
    std::vector<int> want;  // columns 0..7
  };
  const Case cases[] = {
      {4, 164, {0, 0, 0, 1, 131, 32, 0, 0}},
      {0, 164, {162, 32, 0, 0, 0, 0, 0, 0}},  // at x = 0 the weights 32 drop: 164 * 131 / 132
      {7, 255, {0, 0, 0, 0, 0, 0, 1, 204}},  // at x = 7: 255 * 131 / 163, x + 1 drops
  };
  for (const Case& c : cases) {
    LineImg8 img;
    img.Resize(8, 3);
    img.PixelSet(c.at, 1, TBpp8{uint8_t(c.value)});
    CFilterInfo info;
    LineInfo(info, img);
    EXPECT_TRUE(MotionBlur(&info, img, 1.0, 0.0));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(img.PixelGet(x, 1).v, c.want[x]) << c.at << " x " << x;
    EXPECT_EQ(img.PixelGet(c.at, 0).v, 0) << "rows do not mix at angle 0";
  }
}

// 32 and 64 bits: colour weighted by alpha; a line of transparent samples takes the colour of
// the sample at i = c and alpha 0.
TEST(LineBlur, MotionAlphaWeighted) {
  LineImg32 img;
  img.Resize(6, 1);
  img.PixelSet(2, 0, TBpp32{200, 0, 0, 255});
  img.PixelSet(3, 0, TBpp32{0, 0, 100, 1});
  img.PixelSet(5, 0, TBpp32{7, 8, 9, 0});
  CFilterInfo info;
  LineInfo(info, img);
  MotionBlur(&info, img, 1.0, 0.0);
  // x = 3: offsets -1 (w 32, a 255), 0 (w 131, a 1), +1 (w 1, a 0): A = 8160 + 131, W = 164.
  const uint64_t a = 32 * 255 + 131;
  EXPECT_EQ(img.PixelGet(3, 0), (TBpp32{uint8_t(200 * 32 * 255 / a), 0, uint8_t(100 * 131 / a), uint8_t(a / 164)}));
  // x = 5: offsets -1 (x 4, transparent), 0 (x 5, transparent), +1 dropped; the sample at i = c
  // (x 6) is outside, so the colour is 0.
  EXPECT_EQ(img.PixelGet(5, 0), (TBpp32{0, 0, 0, 0}));

  LineImg64 wide;
  wide.Resize(6, 1);
  wide.PixelSet(4, 0, TBpp64{0, 0, 0, 0});
  wide.PixelSet(5, 0, TBpp64{1000, 2000, 3000, 0});
  CFilterInfo winfo;
  LineInfo(winfo, wide);
  MotionBlur(&winfo, wide, 1.0, 0.0);
  // x = 4: every kept sample transparent; the sample at i = c is x 5.
  EXPECT_EQ(wide.PixelGet(4, 0), (TBpp64{1000, 2000, 3000, 0}));
}

// The mask merge (exact division by 255), in place and through the two-image form.
TEST(LineBlur, MaskMerge) {
  struct Case {
    uint8_t m;
    uint8_t want;  // blurred 131, source 164 at x = 4
  };
  const Case cases[] = {{0, 164}, {255, 131}, {100, uint8_t((131 * 100 + 164 * 155) / 255)}};
  for (const Case& c : cases) {
    LineImg8 img, mask;
    img.Resize(8, 2);
    img.PixelSet(4, 0, TBpp8{164});
    mask.Resize(10, 3);
    mask.PixelSet(5, 1, TBpp8{c.m});  // offset (1, 1)
    mask.PixelSet(0, 0, TBpp8{9});
    CFilterInfo info;
    info.Set(img, 1, 1, mask, nullptr);
    info.rect = NRECT(0, 0, 8, 2);
    LineImg8 out;
    out.Resize(8, 2);
    MotionBlur(&info, img, out, 1.0, 0.0);
    EXPECT_EQ(out.PixelGet(4, 0).v, c.want) << int(c.m);
    EXPECT_EQ(out.PixelGet(3, 0).v, 0) << "outside the selection: the source";
    MotionBlur(&info, img, 1.0, 0.0);
    EXPECT_EQ(img.PixelGet(4, 0).v, c.want) << int(c.m);
  }
}

TEST(LineBlur, RadialCentreAndReach) {
  LineImg32 img;
  img.Resize(40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) img.PixelSet(x, y, TBpp32{uint8_t(x * 6), uint8_t(y * 8), 50, 255});
  }
  img.PixelSet(10, 10, TBpp32{1, 2, 3, 200});
  img.PixelSet(20, 5, TBpp32{9, 9, 9, 0});
  CFilterInfo info;
  LineInfo(info, img);
  LineImg32 out;
  out.Resize(40, 30);
  RadialBlur(&info, img, out, 30.0, 10, 10, 0);
  EXPECT_EQ(out.PixelGet(10, 10), (TBpp32{1, 2, 3, 200})) << "the centre keeps its pixel";
  RadialBlur(&info, img, out, 30.0, 20, 5, 0);
  EXPECT_EQ(out.PixelGet(20, 5), (TBpp32{0, 0, 0, 0})) << "a transparent centre becomes 0";
  // Along a row through the centre only that row is read: x 30 at d = 20, n = trunc(60 * 20 / 50)
  // = 24 samples a side at offsets floor(k / 2) from -12 to 12, of which columns 18..39 remain.
  RadialBlur(&info, img, out, 30.0, 10, 20, 0);
  int sum = 0, count = 0;
  for (int k = -24; k <= 24; ++k) {
    const int x = 30 + int(std::floor(k / 2.0));
    if (x < 40) sum += x * 6, ++count;
  }
  EXPECT_EQ(out.PixelGet(30, 20), (TBpp32{uint8_t(sum / count), 160, 50, 255}));
}

// With the centre far outside, the 8-bit reach keeps growing with the distance past the diagonal
// while the 32-bit one stops there.
TEST(LineBlur, RadialCapOnlyAtThirtyTwoBits) {
  LineImg8 grey;
  LineImg32 colour;
  grey.Resize(64, 1);
  colour.Resize(64, 1);
  for (int x = 0; x < 64; ++x) {
    grey.PixelSet(x, 0, TBpp8{uint8_t(x * 4)});
    colour.PixelSet(x, 0, TBpp32{uint8_t(x * 4), 0, 0, 255});
  }
  CFilterInfo gi, ci;
  LineInfo(gi, grey);
  LineInfo(ci, colour);
  // Centre at x = -192: pixel 0 lies 192 / 64.0078 diagonals away. 32 bits: n = 2 (amount 1),
  // samples at offsets -1, -1, 0, 0, 1 -> columns 0, 0, 1 kept. 8 bits: n = trunc(5.9993) = 5,
  // offsets -3 .. 2 -> columns 0, 0, 1, 1, 2, 2 kept.
  RadialBlur(&gi, grey, 1.0, -192, 0, 0);
  RadialBlur(&ci, colour, 1.0, -192, 0, 0);
  EXPECT_EQ(colour.PixelGet(0, 0).b, (0 + 0 + 4) / 3);
  EXPECT_EQ(grey.PixelGet(0, 0).v, (0 + 0 + 4 + 4 + 8 + 8) / 6);
}

TEST(LineBlur, EmptyImageQueuesNoJob) {
  LineImg32 img;
  img.Resize(300, 300);
  CFilterInfo info;
  LineInfo(info, img);
  MotionBlur(&info, img, 4.0, 0.3);
  RadialBlur(&info, img, 10.0, 5, 5, 0);
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) EXPECT_EQ(img.Tile(c, r), nullptr) << c << "," << r;
  }
  // One pixel makes its tile and the neighbours within the margin change, not the rest.
  img.PixelSet(10, 10, TBpp32{1, 1, 1, 255});
  MotionBlur(&info, img, 4.0, 0.0);
  EXPECT_NE(img.Tile(1, 1), nullptr);
  EXPECT_EQ(img.Tile(2, 2), nullptr);
}

constexpr const char* kLineOracleScript = R"PY(
import math
import numpy as np
from scipy import ndimage

def motion(w, h, ch, dist, vertical, data):
    img = np.array(data, dtype=np.int64).reshape(h, w, ch)
    c = int(dist * 2)
    wt = [int(100 * math.exp(i * i / ((c * 0.33) * -2.0 * (c * 0.33)))) for i in range(c + 1)]
    m = (c + 1) // 2
    k = np.zeros(2 * m + 1, dtype=np.int64)
    for i in range(-c, c + 1):
        k[i // 2 + m] += wt[abs(i)]
    axis = 0 if vertical else 1
    corr = lambda v: ndimage.correlate1d(v, k, axis=axis, mode='constant')
    wsum = corr(np.ones((h, w), dtype=np.int64))
    out = np.zeros_like(img)
    if ch == 1:
        out[..., 0] = corr(img[..., 0]) // wsum
        return out
    a = img[..., 3]
    asum = corr(a)
    last = np.zeros_like(img)
    s = c // 2
    if vertical:
        last[:h - s] = img[s:]
    else:
        last[:, :w - s] = img[:, s:]
    for i in range(3):
        out[..., i] = np.where(asum > 0, corr(a * img[..., i]) // np.maximum(asum, 1), last[..., i])
    out[..., 3] = asum // wsum
    return out

for case in CASES:
    print(' '.join(str(v) for v in motion(*case).flatten()))
)PY";

template <class I>
std::vector<int64_t> LineChannels(const I& img) {
  std::vector<int64_t> out;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const auto p = img.PixelGet(x, y);
      if constexpr (sizeof(p) == 1) {
        out.push_back(p.v);
      } else {
        out.insert(out.end(), {int64_t{p.b}, int64_t{p.g}, int64_t{p.r}, int64_t{p.a}});
      }
    }
  }
  return out;
}

// Random pixels; a third fully transparent but with colour, which the all-transparent rule reads.
template <class I>
void LineFill(I& img, uint32_t seed) {
  using P = typename I::PixelType;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t v = seed >> 8;
      if constexpr (sizeof(P) == 1) {
        img.PixelSet(x, y, P{uint8_t(v)});
      } else {
        using C = decltype(P{}.a);
        const uint32_t top = sizeof(C) == 1 ? 256 : 65536;
        const C a = v % 3 == 0 ? C(0) : C(v % top);
        img.PixelSet(x, y, P{C(v * 7 % top), C(v * 13 % top), C(v * 29 % top), a});
      }
    }
  }
}

struct LineOracleCase {
  std::string args;
  std::vector<int64_t> got;
};

template <class I>
LineOracleCase MotionOracleCase(double dist, bool vertical, uint32_t seed) {
  // Long across a tile edge along the blur, a few lines across it.
  const int kW = vertical ? 9 : 140, kH = vertical ? 140 : 9;
  I img;
  img.Resize(kW, kH);
  LineFill(img, seed);
  const int channels = sizeof(typename I::PixelType) == 1 ? 1 : 4;
  std::ostringstream args;
  args.imbue(std::locale::classic());
  args << std::setprecision(17) << "(" << kW << ", " << kH << ", " << channels << ", " << dist << ", "
       << (vertical ? "True" : "False") << ", [";
  for (int64_t v : LineChannels(img)) args << v << ",";
  args << "])";
  CFilterInfo info;
  info.Set(img, nullptr);
  MotionBlur(&info, img, dist, vertical ? std::numbers::pi / 2 : 0.0);
  return {args.str(), LineChannels(img)};
}

TEST(LineBlur, MotionAlongBothAxesAgreesWithSciPy) {
  std::vector<LineOracleCase> cases;
  uint32_t seed = 1;
  for (bool vertical : {false, true}) {
    for (double dist : {1.0, 2.7, 8.0}) {
      cases.push_back(MotionOracleCase<LineImg8>(dist, vertical, ++seed));
      cases.push_back(MotionOracleCase<LineImg32>(dist, vertical, ++seed));
      cases.push_back(MotionOracleCase<LineImg64>(dist, vertical, ++seed));
    }
  }
  std::string script = "CASES = [\n";
  for (const LineOracleCase& c : cases) script += c.args + ",\n";
  script += "]\n";
  script += kLineOracleScript;
  std::string out;
  if (!velmio::testing_python::RunPython(script, &out)) return;
  std::istringstream lines(out);
  for (size_t n = 0; n < cases.size(); ++n) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << n;
    const std::vector<double> want = velmio::testing_python::ParseNumbers(line);
    ASSERT_EQ(want.size(), cases[n].got.size()) << n;
    int bad = 0;
    for (size_t i = 0; i < want.size() && bad < 5; ++i) {
      if (double(cases[n].got[i]) != want[i]) {
        ++bad;
        ADD_FAILURE() << "case " << n << " value " << i << ": " << cases[n].got[i] << " want " << want[i];
      }
    }
  }
}

// The motion blur of one pixel straight from the rule, sample by sample (64-bit sums).
template <class I>
typename I::PixelType MotionReference(const I& src, int x, int y, double distance, double angle) {
  using P = typename I::PixelType;
  const int c = int(std::min(std::max(distance, 0.5), 65536.0) * 2);
  const int sx = int(std::cos(angle) * 65536.0 * 0.5), sy = int(std::sin(angle) * 65536.0 * 0.5);
  const std::vector<uint32_t> w = MotionBlurWeights(c);
  uint64_t ws = 0, as = 0, sums[3] = {0, 0, 0};
  P last{};
  for (int i = -c; i <= c; ++i) {
    const int px = x + int((int64_t(i) * sx) >> 16), py = y + int((int64_t(i) * sy) >> 16);
    if (px < 0 || py < 0 || px >= src.Width() || py >= src.Height()) continue;
    const P p = src.PixelGet(px, py);
    const uint64_t wi = w[size_t(std::abs(i))];
    ws += wi;
    if constexpr (sizeof(P) == 1) {
      sums[0] += wi * p.v;
    } else {
      as += wi * p.a;
      sums[0] += wi * p.a * p.b;
      sums[1] += wi * p.a * p.g;
      sums[2] += wi * p.a * p.r;
      if (i == c) last = p;
    }
  }
  if constexpr (sizeof(P) == 1) {
    return P{uint8_t(ws == 0 ? 0 : sums[0] / ws)};
  } else {
    if (ws == 0) return P{};
    if (as == 0) return P{last.b, last.g, last.r, 0};
    return P{uint8_t(sums[0] / as), uint8_t(sums[1] / as), uint8_t(sums[2] / as), uint8_t(as / ws)};
  }
}

// Short and long lines at many angles over images with tiles, flat cells and absent tiles, at
// odd sizes and through a mask, against the rule applied sample by sample.
template <class I>
void MotionAgreesWithRule(int width, int height, double distance, double angle, bool masked, uint32_t seed) {
  using P = typename I::PixelType;
  I img;
  img.Resize(width, height);
  LineFill(img, seed);
  if (img.Columns() > 2) {
    img.ClearTile(1, 0);
    P flat{};
    if constexpr (sizeof(P) == 1) {
      flat = P{77};
    } else {
      flat = P{10, 200, 30, 140};
    }
    img.SetTileColor(2, 0, flat);
  }
  LineImg8 mask;
  mask.Resize(width + 3, height + 2);
  LineFill(mask, seed + 7);
  CFilterInfo info;
  if (masked) {
    info.Set(img, 3, 2, mask, nullptr);
  } else {
    info.Set(img, nullptr);
  }
  I out;
  out.Resize(width, height);
  MotionBlur(&info, img, out, distance, angle);
  // Under valgrind the rule, which walks the whole line for every sample, is checked on an even
  // sample and the border (the blur itself still runs over every pixel there).
  const int step = testing_memcheck::MemcheckStep(width * height, 3000);
  int bad = 0;
  for (int y = 0; y < height && bad < 5; ++y) {
    for (int x = 0; x < width && bad < 5; ++x) {
      const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
      if (!border && (y * width + x) % step != 0) continue;
      P want = MotionReference(img, x, y, distance, angle);
      if (masked) {
        const uint32_t m = mask.PixelGet(x + 3, y + 2).v;
        const P s = img.PixelGet(x, y);
        const auto merge = [m](uint32_t f, uint32_t v) { return uint8_t((f * m + v * (255 - m)) / 255); };
        if constexpr (sizeof(P) == 1) {
          want = P{merge(want.v, s.v)};
        } else {
          want = P{merge(want.b, s.b), merge(want.g, s.g), merge(want.r, s.r), merge(want.a, s.a)};
        }
      }
      if (!(out.PixelGet(x, y) == want)) {
        ++bad;
        ADD_FAILURE() << width << "x" << height << " distance " << distance << " angle " << angle << " mask "
                      << masked << " at " << x << "," << y;
      }
    }
  }
}

TEST(LineBlur, MotionAgreesWithTheRuleSampleBySample) {
  struct Case {
    int width, height;
    double distance, angle;
    bool masked;
  };
  const Case cases[] = {
      {300, 170, 0.5, 0.0, false},    {300, 170, 3.7, 0.5236, false}, {300, 170, 8.0, 1.5708, true},
      {300, 170, 40.0, 2.4, false},   {300, 170, 130.0, -0.9, false}, {300, 170, 8.0, 3.14159, false},
      {1, 1, 8.0, 0.7, false},        {129, 3, 20.0, 0.0, true},      {3, 129, 20.0, 1.5708, false},
      {40, 30, 1000.0, 0.3, false},  // too long for the row sums
  };
  uint32_t seed = 40;
  for (const Case& c : cases) {
    MotionAgreesWithRule<LineImg8>(c.width, c.height, c.distance, c.angle, c.masked, ++seed);
    MotionAgreesWithRule<LineImg32>(c.width, c.height, c.distance, c.angle, c.masked, ++seed);
  }
}

}  // namespace
}  // namespace kelm
