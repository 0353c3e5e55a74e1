// The box passes of a large blur run as jobs over lines: the result must not depend on the
// number of threads.
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "kelm/filter/gauss_blur.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

// The blur of rectangle r of img, without mask or progress.
template <class I>
void ThreadsRectBlur(I& img, const NRECT& r, double sigma) {
  CFilterInfo info;
  info.Set(img, nullptr);
  info.SetRect(&r);
  GaussBlurBox(&info, img, sigma);
}

std::vector<uint64_t> BlurAt(int threads, bool wide) {
  testing_threads::ThreadLimit limit(threads);
  std::vector<uint64_t> out;
  auto run = [&](auto& img) {
    img.Resize(640, 600);
    for (int y = 0; y < 600; y += 2) {
      for (int x = (y * 5) % 7; x < 640; x += 3) {
        using P = typename std::remove_reference_t<decltype(img)>::PixelType;
        img.PixelSet(x, y, P::FromValue(0xFF00000000000000ull >> (sizeof(P) == 4 ? 32 : 0) |
                                        uint64_t(x * 2654435761u ^ y * 97u) % 0xFFFFFFu));
      }
    }
    ThreadsRectBlur(img, NRECT(3, 0, 630, 600), 14.0);
    for (int y = 0; y < 600; ++y) {
      for (int x = 0; x < 640; ++x) out.push_back(img.PixelGet(x, y).Value());
    }
  };
  if (wide) {
    CImageTile<CImage64, 128> img;
    run(img);
  } else {
    CImageTile<CImage32, 128> img;
    run(img);
  }
  return out;
}

TEST(GaussBlurThreads, BoxPassesIdenticalAtEveryThreadLimit) {
  for (bool wide : {false, true}) {
    const std::vector<uint64_t> one = BlurAt(1, wide);
    for (int n : {2, 16}) EXPECT_TRUE(BlurAt(n, wide) == one) << wide << " " << n;
  }
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// With or without a mask (through which the box passes blur a copy and merge it back) the result
// is the same at every thread limit, and every tile the blur changes has its change counter
// advanced: the jobs write without counting, the calling thread counts the tiles it makes for them.
// Two jobs a pass need 512 lines.
constexpr int kBlurSide = 520;

template <class I>
std::vector<uint64_t> MaskedBlurAt(int threads, bool masked) {
  testing_threads::ThreadLimit limit(threads);
  testing_threads::HandOutEveryBatch handOut;
  using P = typename I::PixelType;
  I img;
  img.Resize(kBlurSide, kBlurSide);
  for (int y = 0; y < kBlurSide; y += 3) {
    for (int x = (y * 7) % 5; x < kBlurSide; x += 2) {
      img.PixelSet(x, y, P::FromValue((uint64_t(x * 2654435761u ^ y * 40503u) << 8 | 0xFF) * 0x0101010101010101ull));
    }
  }
  CImageTile<CImage8, 128> mask;
  mask.Resize(kBlurSide, kBlurSide);
  for (int y = 0; y < kBlurSide; ++y) {
    for (int x = 0; x < kBlurSide; ++x) mask.PixelSet(x, y, TBpp8{uint8_t(x < 260 ? 255 : (x + y) % 256)});
  }
  std::vector<uint64_t> before;
  for (int i = 0; i < img.Count(); ++i) before.push_back(img.Counter(i).count);
  std::vector<uint64_t> values;
  for (int y = 0; y < kBlurSide; ++y) {
    for (int x = 0; x < kBlurSide; ++x) values.push_back(img.PixelGet(x, y).Value());
  }
  CFilterInfo info;
  if (masked) {
    info.Set(img, 0, 0, mask, nullptr);
  } else {
    info.Set(img, nullptr);
  }
  GaussBlurBox(&info, img, 20.0);
  std::vector<uint64_t> out;
  for (int y = 0; y < kBlurSide; ++y) {
    for (int x = 0; x < kBlurSide; ++x) {
      out.push_back(img.PixelGet(x, y).Value());
      if (out.back() != values[size_t(y) * kBlurSide + size_t(x)]) {
        const int cell = x / 128 + (y / 128) * img.Columns();
        EXPECT_GT(img.Counter(cell).count, before[size_t(cell)]) << x << "," << y;
      }
    }
  }
  return out;
}

TEST(GaussBlurThreads, MaskedBoxIdenticalAtEveryThreadLimit) {
  using T32 = CImageTile<CImage32, 128>;
  using T64 = CImageTile<CImage64, 128>;
  const std::vector<uint64_t> one32 = MaskedBlurAt<T32>(1, true), one64 = MaskedBlurAt<T64>(1, true);
  const std::vector<uint64_t> plain32 = MaskedBlurAt<T32>(1, false);  // 64 bits: the test above
  for (int n : {2, 16}) {
    EXPECT_TRUE(MaskedBlurAt<T32>(n, true) == one32) << n;
    EXPECT_TRUE(MaskedBlurAt<T64>(n, true) == one64) << n;
    EXPECT_TRUE(MaskedBlurAt<T32>(n, false) == plain32) << n;
  }
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

// The table passes (sigma up to 8) too: jobs compute lines or blocks of columns, the calling
// thread stores them in order, so pixels, which cells hold tiles, change counts and progress are
// those of the serial pass. The image mixes tiles, flat cells the blur keeps, and rows and
// columns that read all zero.
std::vector<double> gTableProgress;

bool RecordTableProgress(CCallbackInfo info) {
  if (info.kind == 0) gTableProgress.push_back(info.percent);
  CCallbackInfo::gLastCallbacked.store(0);
  return false;
}

template <class P>
P TableBlurPixel(uint64_t v) {
  if constexpr (std::is_same_v<P, TBpp8>) {
    return P{uint8_t(v >> 3)};
  } else {
    return P::FromValue(typename std::conditional_t<sizeof(P) == 4, uint32_t, uint64_t>(v));
  }
}

template <class P>
uint64_t TableBlurValue(const P& p) {
  if constexpr (std::is_same_v<P, TBpp8>) {
    return p.v;
  } else {
    return p.Value();
  }
}

struct TableRun {
  std::vector<uint64_t> pixels, changes;
  std::vector<bool> tiled;
  std::vector<double> progress;
  bool operator==(const TableRun&) const = default;
};

// `full`: every cell under the blurred rectangle holds a tile (rows of zeros among them), so the
// jobs store their lines themselves; else the calling thread stores them.
template <class I>
TableRun TableBlurAt(int threads, bool full = false) {
  testing_threads::ThreadLimit limit(threads);
  testing_threads::HandOutEveryBatch handOut;
  using P = typename I::PixelType;
  constexpr int kW = 600, kH = 560;
  I img;
  img.Resize(kW, kH);
  for (int c = 0; c < img.Columns() && !full; ++c) {
    for (int r : {3, 4}) img.SetTileColor(c, r, TableBlurPixel<P>(0xFF804020FF804020ull));
  }
  for (int y = 0; y < (full ? kH : 300); ++y) {
    for (int x = 0; x < (full ? kW : 250); x += full ? 1 : 1 + (x % 3)) {
      // Rows that read all zero: left out, or zeros written into tiles.
      const uint64_t v = (uint64_t(x * 2654435761u ^ y * 40503u) | 0xFF000000u) * 0x0000000100000001ull;
      if (y % 37 != 0) img.PixelSet(x, y, TableBlurPixel<P>(v));
      if (y % 37 == 0 && full) img.PixelSet(x, y, P{});
    }
  }
  TableRun run;
  std::vector<uint64_t> before;
  for (int i = 0; i < img.Count(); ++i) before.push_back(img.Counter(i).count);
  CFilterInfo info;
  info.Set(img, RecordTableProgress);
  const NRECT part(5, 3, 590, 550);
  if (full) info.SetRect(&part);
  gTableProgress = {};
  CCallbackInfo::gLastCallbacked.store(0);
  GaussBlur(&info, img, 2.5);
  run.progress = gTableProgress;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) run.pixels.push_back(TableBlurValue(img.PixelGet(x, y)));
  }
  for (int i = 0; i < img.Count(); ++i) {
    run.changes.push_back(img.Counter(i).count - before[size_t(i)]);
    run.tiled.push_back(img.Tile(i % img.Columns(), i / img.Columns()) != nullptr);
  }
  return run;
}

template <class I>
void TableBlurSameAtEveryLimit() {
  const TableRun one = TableBlurAt<I>(1);
  EXPECT_FALSE(one.progress.empty());
  EXPECT_FALSE(one.tiled[size_t(4 + 4 * 5)]);  // a flat cell whose blur is its colour stays flat
  EXPECT_TRUE(one.tiled[size_t(4 + 3 * 5)]);
  for (int n : {2, 16}) EXPECT_TRUE(TableBlurAt<I>(n) == one) << n << " threads";
  const TableRun full = TableBlurAt<I>(1, true);
  EXPECT_FALSE(full.progress.empty());
  EXPECT_NE(full.changes, std::vector<uint64_t>(full.changes.size(), 0));
  for (int n : {2, 16}) EXPECT_TRUE(TableBlurAt<I>(n, true) == full) << n << " threads, every cell a tile";
}

TEST(GaussBlurThreads, TablePassesIdenticalAtEveryThreadLimit) {
  TableBlurSameAtEveryLimit<CImageTile<CImage8, 128>>();
  TableBlurSameAtEveryLimit<CImageTile<CImage32, 128>>();
  TableBlurSameAtEveryLimit<CImageTile<CImage64, 128>>();
}

}  // namespace
}  // namespace kelm
