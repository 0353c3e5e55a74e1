// The lens blur job: worked values, transparent discs, the mask merge, time budgets and cancels
// on a stepped clock, the serial and parallel paths alike, and SciPy's convolution with the disc.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "kelm/base/sys.h"
#include "kelm/filter/lens_blur.h"
#include "kelm/image/math_circle.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using LensImg32 = CImageTile<CImage32, 128>;
using LensImg64 = CImageTile<CImage64, 128>;

// A clock that moves only when read: each NTick is `lensStep` ms after the last.
uint64_t lensNow = 1'000'000;
uint64_t lensStep = 1;
uint64_t LensTick() { return lensNow += lensStep; }

class LensClock {
 public:
  explicit LensClock(uint64_t step) : old_(SetTickSource(LensTick)) { lensStep = step; }
  LensClock(const LensClock&) = delete;
  LensClock& operator=(const LensClock&) = delete;
  ~LensClock() { SetTickSource(old_); }

 private:
  TTickSource old_;
};

int lensReports = 0;
bool lensAnswer = true;
bool LensCallback(CCallbackInfo) {
  ++lensReports;
  return lensAnswer;
}

template <class I>
void LensFill(I& img, uint32_t seed, bool opaque) {
  using P = typename I::PixelType;
  using C = decltype(P{}.a);
  const uint32_t top = sizeof(C) == 1 ? 255 : 65535;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      seed = seed * 1664525u + 1013904223u;
      const uint32_t v = seed >> 4;
      const C a = opaque ? C(top) : v % 4 == 0 ? C(0) : C(1 + v % top);
      img.PixelSet(x, y, P{C(v * 3 % (top + 1)), C(v * 11 % (top + 1)), C(v * 17 % (top + 1)), a});
    }
  }
}

template <class I>
void LensRun(CLensBlur& job, const I& img, int radius, double w, bool mt) {
  CFilterInfo info;
  info.Set(img, nullptr);
  job.Init(&info, img, radius, w);
  while (!job.finished) mt ? job.ProcessMT(1000) : job.Process(1000);
}

TEST(LensBlur, RadiusZeroWorkedValues) {
  LensImg32 img;
  img.Resize(140, 3);
  LensFill(img, 5, false);
  img.PixelSet(0, 0, TBpp32{200, 200, 200, 255});
  CLensBlur job;
  LensRun(job, img, 0, 2.0, false);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 140; ++x) {
      const TBpp32 p = img.PixelGet(x, y);
      EXPECT_EQ(job.result32.PixelGet(x, y), p.a == 0 ? TBpp32{} : p) << x << "," << y;
    }
  }
  LensRun(job, img, 0, 3.0, false);
  EXPECT_EQ(job.result32.PixelGet(0, 0), (TBpp32{199, 199, 199, 255})) << "the cube root 199.99999999999994";
  // Radius below 0 acts as 0.
  LensRun(job, img, -4, 2.0, true);
  EXPECT_EQ(job.result32.PixelGet(0, 0), (TBpp32{200, 200, 200, 255}));
}

TEST(LensBlur, TransparentDiscAndFullValues) {
  LensImg64 wide;
  wide.Resize(20, 20);
  wide.PixelSet(10, 10, TBpp64{65535, 1, 40000, 65535});
  CLensBlur job;
  LensRun(job, wide, 0, 2.0, true);
  EXPECT_EQ(job.result64.PixelGet(10, 10), (TBpp64{65535, 1, 40000, 65535})) << "16-bit values kept whole";
  LensRun(job, wide, 2, 2.0, true);
  EXPECT_EQ(job.result64.PixelGet(1, 1), TBpp64{}) << "a disc of transparent pixels";
}

// Mask values 0, 128 and 255 at offset (2, 1); the source is a single colour row so the blurred
// pixel is known: a disc of radius 1 around (1, 0) over a row of 100s below two rows of 0s.
TEST(LensBlur, MaskMerge) {
  LensImg32 img;
  img.Resize(6, 3);
  for (int x = 0; x < 6; ++x) img.PixelSet(x, 0, TBpp32{100, 100, 100, 255});
  // Disc of radius 1 at (2, 0): rows -1 (clamped to 0: one pixel), 0 (three), 1 (one, transparent).
  // A = 4 * 255 / 5 = 204; v = 100^2 exactly, so colour 100.
  const TBpp32 blurred{100, 100, 100, 204};
  struct Case {
    uint8_t m;
    TBpp32 want;
  };
  auto merge = [](int f, int s, int m) {
    const int t = f * m + s * (255 - m);
    return uint8_t((t + ((t + 1) >> 8) + 1) >> 8);
  };
  const Case cases[] = {{0, TBpp32{100, 100, 100, 255}},
                        {255, blurred},
                        {128, TBpp32{100, 100, 100, merge(204, 255, 128)}}};
  for (const Case& c : cases) {
    CImageTile<CImage8, 128> mask;
    mask.Resize(10, 4);
    mask.PixelSet(4, 1, TBpp8{c.m});
    mask.PixelSet(0, 3, TBpp8{1});
    CFilterInfo info;
    info.Set(img, 2, 1, mask, nullptr);
    info.rect = NRECT(0, 0, 6, 3);
    CLensBlur job;
    job.Init(&info, img, 1, 2.0);
    job.Process(1000);
    ASSERT_TRUE(job.finished);
    EXPECT_EQ(job.result32.PixelGet(2, 0), c.want) << int(c.m);
    EXPECT_EQ(job.result32.PixelGet(3, 0), img.PixelGet(3, 0)) << "mask 0 there";
  }
}

TEST(LensBlur, BudgetsAndCancel) {
  LensImg32 img;
  img.Resize(150, 300);
  LensFill(img, 9, false);
  CFilterInfo info;
  info.Set(img, LensCallback);
  info.rect = NRECT(3, 10, 140, 40);
  struct Case {
    bool mt;
    uint64_t budget, step;
    int rowsPerCall;
  };
  // The clock moves `step` ms per reading; a call runs until the budget has passed. Without a
  // callback only the job reads the clock (once at the start and after each row or batch).
  CFilterInfo quiet = info;
  quiet.callback = nullptr;
  // The runner may read the clock too, so the parallel path is checked at the two ends: a spent
  // budget still runs one batch, and a stopped clock runs to the end.
  const Case cases[] = {{false, 0, 1, 1}, {false, 3, 1, 3}, {false, 5, 0, 40},
                        {true, 0, 1, 16}, {true, 1, 1, 16}, {true, 1, 0, 40}};
  for (const Case& c : cases) {
    LensClock clock(c.step);
    lensAnswer = true;
    CLensBlur job;
    job.Init(&quiet, img, 3, 2.0);
    EXPECT_EQ(job.CurrentRow(), 10);
    const int before = job.CurrentRow();
    c.mt ? job.ProcessMT(c.budget) : job.Process(c.budget);
    EXPECT_EQ(job.CurrentRow() - before, c.rowsPerCall) << c.mt << " " << c.budget;
  }
  // The last batch holds the remaining rows; a finished job does nothing.
  {
    LensClock clock(1);
    CLensBlur job;
    job.Init(&info, img, 3, 2.0);
    for (int i = 0; i < 2; ++i) job.ProcessMT(0);
    EXPECT_EQ(job.CurrentRow(), 42);
    job.ProcessMT(0);
    EXPECT_TRUE(job.finished);
    EXPECT_EQ(job.CurrentRow(), 50);
    job.ProcessMT(0);
    EXPECT_EQ(job.CurrentRow(), 50);
  }
  // A cancel keeps the current row and sets the flag; the computed row is in the result.
  for (bool mt : {false, true}) {
    LensClock clock(1000);  // every report passes the throttle
    lensAnswer = false;
    lensReports = 0;
    CLensBlur job;
    job.Init(&info, img, 3, 2.0);
    mt ? job.ProcessMT(100000) : job.Process(100000);
    EXPECT_TRUE(job.cancelled);
    EXPECT_FALSE(job.finished);
    EXPECT_EQ(job.CurrentRow(), 10);
    EXPECT_EQ(lensReports, 1);
    EXPECT_NE(job.result32.PixelGet(50, 10), img.PixelGet(50, 10)) << mt;
    EXPECT_EQ(job.result32.PixelGet(50, 30), img.PixelGet(50, 30)) << "unreached rows keep the copy";
    lensAnswer = true;
  }
}

TEST(LensBlur, EmptyRectangleAndTiles) {
  LensImg32 img;
  img.Resize(300, 200);
  img.PixelSet(5, 5, TBpp32{1, 2, 3, 4});
  CFilterInfo info;
  info.Set(img, LensCallback);
  info.rect = NRECT(0, 50, 300, 0);
  lensReports = 0;
  CLensBlur job;
  job.Init(&info, img, 3, 2.0);
  for (int r = 0; r < job.result32.Rows(); ++r) {
    for (int c = 0; c < job.result32.Columns(); ++c) EXPECT_NE(job.result32.Tile(c, r), nullptr) << "Init makes every tile";
  }
  job.Process(100);
  EXPECT_TRUE(job.finished);
  EXPECT_EQ(lensReports, 0);
  // Rows written change the counters of their tiles.
  info.rect = NRECT(0, 0, 300, 10);
  job.Init(&info, img, 3, 2.0);
  const uint64_t before = job.result32.Counter(0).count, other = job.result32.Counter(3).count;
  job.ProcessMT(1000);
  EXPECT_GT(job.result32.Counter(0).count, before);
  EXPECT_EQ(job.result32.Counter(3).count, other) << "tile row 1 untouched";
  job.Clear();
  EXPECT_EQ(job.result32.Tile(0, 0), nullptr);
  EXPECT_EQ(job.result32.Width(), 300);
}

// Flat cells read as the pixels they stand for: an image of tiles and flat cells blurs exactly as
// its copy with every cell made a tile, over the whole image and over a rectangle crossing tile
// edges and the image border, at 32 and 64 bits.
template <class I>
void LensFlatCellsAsPixels() {
  using P = typename I::PixelType;
  I img;
  img.Resize(400, 300);
  for (int y = 130; y < 250; ++y) {
    for (int x = 120; x < 270; ++x) img.PixelSet(x, y, P{decltype(P{}.a)(x), decltype(P{}.a)(y), decltype(P{}.a)(x ^ y), decltype(P{}.a)(200 + (x & 7))});
  }
  img.SetTileColor(0, 0, P{10, 20, 30, 255});
  img.SetTileColor(3, 2, P{90, 80, 70, 128});
  I whole;
  whole.Resize(400, 300);
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 400; ++x) whole.PixelSet(x, y, img.PixelGet(x, y));
  }
  for (const NRECT rect : {NRECT(0, 0, 400, 300), NRECT(100, 110, 300, 150)}) {
    for (int radius : {1, 6}) {
      CFilterInfo a, b;
      a.Set(img, nullptr);
      b.Set(whole, nullptr);
      a.rect = b.rect = rect;
      CLensBlur ja, jb;
      ja.Init(&a, img, radius, 2.0);
      jb.Init(&b, whole, radius, 2.0);
      while (!ja.finished) ja.ProcessMT(1000);
      while (!jb.finished) jb.Process(1000);
      for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
          if (ja.Depth() == 32) {
            ASSERT_EQ(ja.result32.PixelGet(x, y), jb.result32.PixelGet(x, y)) << x << "," << y << " r " << radius;
          } else {
            ASSERT_EQ(ja.result64.PixelGet(x, y), jb.result64.PixelGet(x, y)) << x << "," << y << " r " << radius;
          }
        }
      }
    }
  }
}

TEST(LensBlur, FlatCellsBlurAsTheirPixels) {
  LensFlatCellsAsPixels<LensImg32>();
  LensFlatCellsAsPixels<LensImg64>();
}

template <class I>
void LensSerialEqualsParallel() {
  I img;
  img.Resize(150, 140);
  LensFill(img, 21, false);
  for (double w : {2.0, 2.6}) {
    CLensBlur a, b;
    LensRun(a, img, 5, w, false);
    LensRun(b, img, 5, w, true);
    for (int y = 0; y < 140; ++y) {
      for (int x = 0; x < 150; ++x) {
        if (a.Depth() == 32) {
          ASSERT_EQ(a.result32.PixelGet(x, y), b.result32.PixelGet(x, y)) << x << "," << y;
        } else {
          ASSERT_EQ(a.result64.PixelGet(x, y), b.result64.PixelGet(x, y)) << x << "," << y;
        }
      }
    }
  }
}

TEST(LensBlur, ProcessEqualsProcessMT) {
  LensSerialEqualsParallel<LensImg32>();
  LensSerialEqualsParallel<LensImg64>();
}

// The rule written out: per row of the rectangle, the ring-buffer sampler loaded at its first
// column and slid along it, then the value and the mask merge, pixel by pixel.
void LensRuleResult(const LensImg32& img, const CFilterInfo& info, int radius, double w, LensImg32& ref) {
  ref.Resize(img.Width(), img.Height());
  for (int r = 0; r < img.Rows(); ++r) {
    for (int c = 0; c < img.Columns(); ++c) ref.CopyTile(c, r, img);
  }
  const NRECT r = info.rect;
  CLensBlurSampler sampler;
  sampler.InitEdge(std::max(radius, 0));
  for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, img.Height()); ++y) {
    int n = 0;
    for (int x = r.x; x < r.x + r.width; ++x) {
      if (x == r.x) {
        n = sampler.InitCue(img, x, y, w);
      } else {
        sampler.Next(img, x, y, w);
      }
      if (x < 0 || x >= img.Width()) continue;
      const uint32_t m = info.mask != nullptr ? info.mask->PixelGet(x + info.ofsX, y + info.ofsY).v : 255;
      if (m == 0) continue;
      double sa = 0, sr = 0, sg = 0, sb = 0;
      sampler.Sum(sa, sr, sg, sb);
      const double a = sa / n;
      auto root = [&](double s) {
        const double v = s / n / a;
        return v < 0 ? 0.0 : std::min(w == 2.0 ? std::sqrt(v) : std::pow(v, 1.0 / w), 255.0);
      };
      TBpp32 o{};
      if (a != 0) o = TBpp32{uint8_t(root(sb)), uint8_t(root(sg)), uint8_t(root(sr)), uint8_t(std::min(a, 255.0))};
      if (m != 255) {
        const TBpp32 s = img.PixelGet(x, y);
        auto merge = [m](uint32_t f, uint32_t v) {
          const uint32_t t = f * m + v * (255 - m);
          return uint8_t((t + ((t + 1) >> 8) + 1) >> 8);
        };
        o = TBpp32{merge(o.b, s.b), merge(o.g, s.g), merge(o.r, s.r), merge(o.a, s.a)};
      }
      ref.PixelSet(x, y, o);
    }
  }
}

// The job equals the rule bit for bit, serial and parallel, over images with transparent,
// saturated and flat cells, rectangles across tile edges and past the image, radii from 0 to
// beyond the image, masks, and exponents on and off the square-mean path.
TEST(LensBlur, MatchesTheRingBufferRule) {
  struct Case {
    int w, h;
    NRECT rect;
    int radius;
    double exponent;
    bool mask;
  };
  const Case cases[] = {
      {300, 260, NRECT(0, 0, 300, 260), 0, 2.0, false},
      {300, 260, NRECT(0, 0, 300, 260), 1, 2.0, false},
      {300, 260, NRECT(100, 120, 170, 20), 5, 2.0, false},
      {300, 260, NRECT(-20, 250, 400, 40), 9, 2.0, false},
      {300, 260, NRECT(120, 100, 40, 60), 4, 2.0, true},
      {300, 260, NRECT(0, 0, 300, 260), 3, 2.5, false},
      {1, 1, NRECT(0, 0, 1, 1), 3, 2.0, false},
      {129, 2, NRECT(0, 0, 129, 2), 13, 2.0, true},
  };
  for (const Case& c : cases) {
    LensImg32 img;
    img.Resize(c.w, c.h);
    LensFill(img, uint32_t(c.w + c.radius), false);
    for (int y = 0; y < std::min(c.h, 40); ++y) {
      for (int x = 0; x < std::min(c.w, 30); ++x) img.PixelSet(x, y, TBpp32{255, 255, 255, 255});
    }
    if (c.w > 256 && c.h > 128) {
      img.SetTileColor(1, 0, TBpp32{90, 80, 70, 128});
      img.SetTileColor(2, 1, TBpp32{});
      img.SetTileColor(0, 1, TBpp32{255, 1, 254, 255});
    }
    CImageTile<CImage8, 128> mask;
    mask.Resize(c.w + 10, c.h + 10);
    for (int y = 0; y < mask.Height(); ++y) {
      for (int x = 0; x < mask.Width(); ++x) mask.PixelSet(x, y, TBpp8{uint8_t((x * 7 + y * 3) % 3 == 0 ? 0 : (x + y) % 2 == 0 ? 255 : x * 13 + y)});
    }
    CFilterInfo info;
    if (c.mask) {
      info.Set(img, 3, -2, mask, nullptr);
    } else {
      info.Set(img, nullptr);
    }
    info.rect = c.rect;
    LensImg32 want;
    LensRuleResult(img, info, c.radius, c.exponent, want);
    for (bool mt : {false, true}) {
      CLensBlur job;
      job.Init(&info, img, c.radius, c.exponent);
      while (!job.finished) mt ? job.ProcessMT(0) : job.Process(0);
      for (int y = 0; y < c.h; ++y) {
        for (int x = 0; x < c.w; ++x) {
          ASSERT_EQ(job.result32.PixelGet(x, y), want.PixelGet(x, y))
              << x << "," << y << " radius " << c.radius << " W " << c.exponent << (mt ? " parallel" : " serial");
        }
      }
    }
  }
}

constexpr const char* kLensOracleScript = R"PY(
import numpy as np
from scipy import ndimage

def lens(w, h, r, ex, disc, data):
    img = np.array(data, dtype=np.float64).reshape(h, w, 4)
    k = np.zeros((2 * r + 1, 2 * r + 1))
    for dx, dy in disc:
        k[dy + r, dx + r] = 1
    n = k.sum()
    a = img[..., 3]
    am = ndimage.convolve(a, k, mode='nearest') / n
    out = np.zeros_like(img)
    for ch in range(3):
        s = ndimage.convolve(a * img[..., ch] ** ex, k, mode='nearest') / n
        v = np.where(am > 0, s / np.maximum(am, 1e-300), 0)
        out[..., ch] = np.floor(np.maximum(v, 0) ** (1.0 / ex))
    out[..., 3] = np.floor(am)
    out[am == 0] = 0
    return out.astype(np.int64)

for case in CASES:
    print(' '.join(str(v) for v in lens(*case).flatten()))
)PY";

TEST(LensBlur, AgreesWithSciPyConvolution) {
  struct Case {
    int radius;
    double w;
  };
  const Case cases[] = {{2, 2.0}, {4, 2.0}, {3, 3.0}, {6, 3.0}};
  constexpr int kW = 140, kH = 12;  // across a tile edge
  std::string script = "CASES = [\n";
  std::vector<std::vector<int64_t>> got;
  for (const Case& c : cases) {
    LensImg32 img;
    img.Resize(kW, kH);
    LensFill(img, uint32_t(c.radius * 7), false);
    std::vector<NPOS> edge;
    CCircleMisc::GetCircleEdge(edge, c.radius);
    std::ostringstream args;
    args.imbue(std::locale::classic());
    args << "(" << kW << ", " << kH << ", " << c.radius << ", " << c.w << ", [";
    for (size_t i = 0; i + 1 < edge.size(); i += 2) {
      for (int x = edge[i].x; x <= edge[i + 1].x; ++x) args << "(" << x << "," << edge[i].y << "),";
    }
    args << "], [";
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const TBpp32 p = img.PixelGet(x, y);
        args << int(p.b) << "," << int(p.g) << "," << int(p.r) << "," << int(p.a) << ",";
      }
    }
    args << "]),\n";
    script += args.str();
    CLensBlur job;
    LensRun(job, img, c.radius, c.w, true);
    std::vector<int64_t> out;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const TBpp32 p = job.result32.PixelGet(x, y);
        out.insert(out.end(), {p.b, p.g, p.r, p.a});
      }
    }
    got.push_back(out);
  }
  script += "]\n";
  script += kLensOracleScript;
  std::string text;
  if (!velmio::testing_python::RunPython(script, &text)) return;
  std::istringstream lines(text);
  for (size_t n = 0; n < got.size(); ++n) {
    std::string line;
    ASSERT_TRUE(std::getline(lines, line)) << n;
    const std::vector<double> want = velmio::testing_python::ParseNumbers(line);
    ASSERT_EQ(want.size(), got[n].size());
    int bad = 0;
    for (size_t i = 0; i < want.size() && bad < 5; ++i) {
      if (std::abs(double(got[n][i]) - want[i]) > 1) {
        ++bad;
        ADD_FAILURE() << "case " << n << " value " << i << ": " << got[n][i] << " want " << want[i];
      }
    }
  }
}

}  // namespace
}  // namespace kelm
