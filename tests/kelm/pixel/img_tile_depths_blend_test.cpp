// The tiled image's kernel-running members at every depth, against a plain image of its tile type
// under the same random sequence: the rows go through the tiled image's row caches and across
// tile seams, the reference through the plain rows with the same kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <iterator>
#include <string>

#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/img_tile_blend.h"
#include "tests/kelm/image/img_tile_diff.h"
#include "tests/support/memcheck.h"

namespace kelm {
namespace {

using namespace testing_tile;

template <class Tile>
void AddDepthKernelOps(TileDifferT<Tile>& differ) {
  using D = TileDifferT<Tile>;
  using Pixel = typename D::Pixel;
  using Plain = typename D::Plain;
  using Channel = typename CBltInfo<Pixel>::TChannel;
  constexpr int kBits = D::kBits;

  differ.AddOp("Fill", 4, [](D& d) {
    static constexpr TBltType kTypes[] = {BLT_COPY, BLT_NORMAL, BLT_NORMAL_DA};
    CBltInfo<Pixel> info;
    info.type = kTypes[d.Uniform(0, 2)];
    info.color = d.Colour();
    info.opacity = static_cast<Channel>(d.Opac());
    const NRECT r = d.Rect();
    d.tiled.Fill(&info, r.x, r.y, r.width, r.height);
    const NRECT in = D::Inside(d.plain, r);
    for (int y = in.y; y < in.y + in.height; ++y) {
      kelm::Fill(&info, d.plain.PixelAddress(0, y), in.x, in.width);
    }
  });
  differ.AddOp("Blt", 5, [](D& d) {
    static constexpr TBltType kTypes[] = {BLT_COPY, BLT_COPY, BLT_NORMAL, BLT_NORMAL_DA};
    CBltInfo<Pixel> info;
    info.type = kTypes[d.Uniform(0, 3)];
    info.opacity = static_cast<Channel>(d.Uniform(0, 1) == 0 ? Channel(~Channel{0}) : d.Opac());
    const NRECT s = d.Rect();
    const int dx = d.Uniform(-100, d.plain.Width()), dy = d.Uniform(-100, d.plain.Height());
    EXPECT_EQ(d.tiled.Blt(&info, dx, dy, d.tiledSrc, s.x, s.y, s.width, s.height),
              d.plain.Blt(&info, dx, dy, &d.plainSrc, s.x, s.y, s.width, s.height));
  });
  differ.AddOp("DrawXLine", 4, [](D& d) {
    const int x0 = d.X(), x1 = d.Uniform(-40, d.plain.Width() + 40), y = d.Y();
    const Pixel c = d.Colour();
    const auto o = d.Opac();
    const bool got = d.tiled.DrawXLine(x0, x1, y, c, o);
    const int lo = std::max(std::min(x0, x1), 0);
    const int hi = std::min(std::max(x0, x1), d.plain.Width() - 1);
    const bool inside = y >= 0 && y < d.plain.Height() && lo <= hi;
    EXPECT_EQ(got, inside);
    if (inside) {
      CBltInfo<Pixel> info = tile_detail::SpanRecord(BLT_NORMAL_DA, c, o);
      kelm::Fill(&info, d.plain.PixelAddress(0, y), lo, hi - lo + 1);
    }
  });
  differ.AddOp("DrawXLineAA", 4, [](D& d) {
    auto end = [&] {
      return d.Uniform(0, 2) == 0 ? d.Uniform(-1, 3) * 128 + d.Uniform(-300, 300) / 256.0
                                  : d.Uniform(-4000, (d.plain.Width() + 4) * 100) / 100.0;
    };
    const double x0 = end(), x1 = end();
    const int y = d.Y();
    const Pixel c = d.Colour();
    const auto o = d.Opac();
    EXPECT_EQ(d.tiled.DrawXLineAA(x0, x1, y, c, o), y >= 0 && y < d.plain.Height());
    const double lo = std::min(x0, x1), hi = std::max(x0, x1);
    if (y >= 0 && y < d.plain.Height() && hi >= 0 && lo < d.plain.Width()) {
      CBltInfo<Pixel> info = tile_detail::SpanRecord(BLT_NORMAL_DA, c, o);
      kelm::FillAA(&info, d.plain.PixelAddress(0, y), d.plain.Width(), lo, hi);
    }
  });
  if constexpr (kBits == 16) {
    differ.AddOp("DrawXLineAbove", 3, [](D& d) {
      const int x0 = d.X(), x1 = d.Uniform(-40, d.plain.Width() + 40), y = d.Y();
      const Pixel c = d.Colour();
      const uint16_t o = d.Opac();
      d.tiled.DrawXLineAbove(x0, x1, y, c, o);
      const int lo = std::max(std::min(x0, x1), 0);
      const int hi = std::min(std::max(x0, x1), d.plain.Width() - 1);
      if (y >= 0 && y < d.plain.Height() && lo <= hi) {
        CBltInfo<Pixel> info = tile_detail::SpanRecord(BLT_ABOVE, c, o);
        kelm::Fill(&info, d.plain.PixelAddress(0, y), lo, hi - lo + 1);
      }
    });
  }
  if constexpr (kBits == 8) {
    differ.AddOp("Filter", 1, [](D& d) {
      const auto kind = static_cast<TFilterType>(d.Uniform(0, 5));
      const Pixel v = d.Colour();
      EXPECT_TRUE(d.tiled.Filter(kind, v));
      d.plain.Filter(kind, v);
    });
  }
  differ.AddOp("PixelSetBlend", 6, [](D& d) {
    const int x = d.X(), y = d.Y();
    const Pixel c = d.Colour();
    const auto o = d.Opac();
    // A flat cell in the colour being painted stays flat, even where the depth's blend of a
    // colour onto itself is not exact (the 16-bit blend divides by 65536).
    const bool keptFlat = d.plain.PixelAddress(x, y) != nullptr &&
                          d.tiled.Tile(x / 128, y / 128) == nullptr &&
                          d.tiled.Color(x / 128, y / 128) == c;
    // Except under the destination-alpha blend of a partly transparent colour, which raises the
    // alpha of its own colour wherever it is stored.
    bool partialAlpha = false;
    if constexpr (kBits == 32 || kBits == 64) {
      partialAlpha = o != 0 && c.a != 0 && c.a != (kBits == 32 ? 255 : 65535);
    }
    switch (d.Uniform(0, 3)) {
      case 0:
        d.tiled.PixelSet(x, y, c, o);
        if (!keptFlat) d.plain.PixelSet(x, y, c, o);
        break;
      case 1:
        d.tiled.PixelSetDA(x, y, c, o);
        if (!keptFlat || partialAlpha) d.plain.PixelSetDA(x, y, c, o);
        break;
      case 2:
        d.tiled.PixelSetAbove(x, y, c, o);
        d.plain.PixelSetAbove(x, y, c, o);
        break;
      default:
        d.tiled.PixelSetMix(x, y, c, o);
        d.plain.PixelSetMix(x, y, c, o);
        break;
    }
  });
  // Out and back, so that the pair keeps the size the other operations expect.
  differ.AddOp("Expand", 1, [](D& d) {
    const int t = d.Uniform(-20, 150), b = d.Uniform(-20, 150), l = d.Uniform(-20, 150),
              r = d.Uniform(-20, 150);
    auto expand = [&](int top, int bottom, int left, int right) {
      d.tiled.Expand(top, bottom, left, right);
      Plain grown(d.plain.Width() + left + right, d.plain.Height() + top + bottom);
      grown.Fill(Pixel{});
      grown.Blt(left, top, &d.plain);
      d.plain.Resize(grown.Width(), grown.Height());
      d.plain.Blt(0, 0, &grown);
      EXPECT_TRUE(d.Same()) << "Expand " << top << " " << bottom << " " << left << " " << right;
    };
    expand(t, b, l, r);
    expand(-t, -b, -l, -r);
  });
}

template <class Tile>
class ImageTileDepthBlendDiff : public ::testing::Test {};
using Depths = ::testing::Types<Tile1, Tile8, Tile16, Tile32, Tile64>;
TYPED_TEST_SUITE(ImageTileDepthBlendDiff, Depths);

TYPED_TEST(ImageTileDepthBlendDiff, MatchesPlainImage) {
  struct Case {
    int w, h;
    uint32_t seed;
  };
  const Case cases[] = {{300, 200, 21}, {301, 130, 22}, {384, 256, 23}};
  // Under valgrind the first and the last case.
  const size_t step = size_t(kelm::testing_memcheck::MemcheckStep(3, 2));
  for (size_t i = 0; i < std::size(cases); i += step) {
    const Case& c = cases[i];
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " seed " << c.seed);
    TileDifferT<TypeParam> d(c.w, c.h, c.seed);
    AddDepthKernelOps(d);
    d.Run(400);
    for (const auto& [name, n] : d.ran) EXPECT_GT(n, 0) << name;
  }
}

// The 1-bit rows have no blend of their own: the route sends the normal types to the copy, which
// writes clear bits too, so empty source rows must not be skipped.
TEST(ImageTile1Blend, RoutedCopyDoesNotSkipEmptySourceRows) {
  for (const TBltType type : {BLT_COPY, BLT_NORMAL, BLT_NORMAL_DA}) {
    Tile1 dst, src;
    ASSERT_TRUE(dst.Resize(300, 20));
    ASSERT_TRUE(src.Resize(300, 20));
    dst.SetTileColor(0, 0, TBpp1{1});
    CBltInfo<TBpp1> info;
    info.type = type;
    CImage1 ref(300, 20);
    ref.Fill(TBpp1{});
    ref.Fill(0, 0, 128, 20, TBpp1{1});
    CImage1 empty(300, 20);
    empty.Fill(TBpp1{});
    EXPECT_TRUE(dst.Blt(&info, 0, 0, src, 0, 0, 300, 20));
    ref.Blt(&info, 0, 0, &empty);
    for (int x = 0; x < 300; x += 7) {
      EXPECT_EQ(dst.PixelGet(x, 3), ref.PixelGet(x, 3)) << int(type) << " at " << x;
    }
  }
}

// The 1-bit span truncates a negative start toward zero, so it can end past the pixel holding
// its right end; that pixel may lie in the next tile column.
TEST(ImageTile1Blend, DrawXLineAAWritesTheWholeTruncatedSpan) {
  struct Case {
    double x0, x1;
  };
  const Case cases[] = {{-0.5, 127.6}, {-0.9, 126.95}, {0.5, 128.2}, {-3.5, 255.9}, {-1e300, 5}};
  for (const Case& c : cases) {
    Tile1 t;
    ASSERT_TRUE(t.Resize(300, 4));
    CImage1 ref(300, 4);
    ref.Fill(TBpp1{});
    EXPECT_TRUE(t.DrawXLineAA(c.x0, c.x1, 2, TBpp1{1}, 255));
    CBltInfo<TBpp1> info = tile_detail::SpanRecord(BLT_NORMAL_DA, TBpp1{1}, uint8_t{255});
    kelm::FillAA(&info, ref.PixelAddress(0, 2), 300, c.x0, c.x1);
    for (int x = 0; x < 300; ++x) {
      ASSERT_EQ(t.PixelGet(x, 2), ref.PixelGet(x, 2)) << c.x0 << ".." << c.x1 << " at " << x;
    }
  }
}

// The 64-bit keep-the-larger still moves the colour of a pixel whose alpha it does not raise, so
// a flat cell is kept only for its own colour.
TEST(ImageTile64Blend, PixelSetAboveMovesTheColourOfAFlatCell) {
  const TBpp64 black = TBpp64::FromValue(0xFFFF'0000'0000'0000u);
  const TBpp64 halfWhite = TBpp64::FromValue(0x8000'FFFF'FFFF'FFFFu);
  Tile64 t;
  ASSERT_TRUE(t.Resize(200, 10));
  t.SetTileColor(0, 0, black);
  t.PixelSetAbove(3, 3, black, 65535);
  EXPECT_EQ(t.Tile(0, 0), nullptr);
  CImage64 ref(1, 1);
  ref.PixelSet(0, 0, black);
  ref.PixelSetAbove(0, 0, halfWhite, 65535);
  ASSERT_NE(ref.PixelGet(0, 0), black);
  t.PixelSetAbove(3, 3, halfWhite, 65535);
  EXPECT_NE(t.Tile(0, 0), nullptr);
  EXPECT_EQ(t.PixelGet(3, 3), ref.PixelGet(0, 0));
  EXPECT_EQ(t.PixelGet(4, 3), black);
}

// Over itself, a partly transparent colour still raises the alpha: a flat cell of that colour
// takes the same write a plain pixel does, while an opaque, a clear colour or a zero opacity
// leave it flat.
template <class Tile, class Plain, class Pixel>
void ExpectFlatCellTakesTheDestinationAlphaWrite(Pixel c, typename Tile::Opacity o) {
  Tile t;
  ASSERT_TRUE(t.Resize(200, 10));
  t.SetTileColor(0, 0, c);
  t.PixelSetDA(3, 3, c, o);
  Plain ref(1, 1);
  ref.PixelSet(0, 0, c);
  ref.PixelSetDA(0, 0, c, o);
  EXPECT_EQ(t.PixelGet(3, 3), ref.PixelGet(0, 0));
  EXPECT_EQ(t.PixelGet(4, 3), c);
}

TEST(ImageTileBlendFlat, DestinationAlphaWriteOfTheCellsOwnColour) {
  struct Case {
    uint32_t colour;
    uint8_t opacity;
  };
  const Case cases[] = {{0x3DBFCFF1u, 255}, {0x3DBFCFF1u, 128}, {0x3DBFCFF1u, 0},
                        {0xFFBFCFF1u, 255}, {0xFFBFCFF1u, 77},  {0x00BFCFF1u, 255},
                        {0x01000000u, 255}, {0xFE102030u, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << k.colour << " at " << std::dec << int(k.opacity));
    ExpectFlatCellTakesTheDestinationAlphaWrite<Tile32, CImage32>(TBpp32::FromValue(k.colour), k.opacity);
    const uint64_t wide = uint64_t(k.colour >> 24) * 257 << 48 | uint64_t((k.colour >> 16) & 255) * 257 << 32 |
                          uint64_t((k.colour >> 8) & 255) * 257 << 16 | uint64_t(k.colour & 255) * 257;
    ExpectFlatCellTakesTheDestinationAlphaWrite<Tile64, CImage64>(TBpp64::FromValue(wide),
                                                                   uint16_t(k.opacity * 257));
  }
}

// A span inside one cell that holds a block is filled in the block's own row: against the
// row-cache sequence that every other span still takes (push, the span kernel, pop), the same
// pixels, blocks and change counts, for spans in a block, a flat coloured cell, a clear cell, the
// partial last column and across seams, at zero and partial opacity, through the normal span and
// the 16-bit raise.
template <class Tile>
void SpanInBlockMatchesTheRowCache(bool above) {
  using Pixel = typename Tile::PixelType;
  using Channel = typename CBltInfo<Pixel>::TChannel;
  Tile direct, cached;
  auto pattern = [](int k) {
    Pixel p;
    std::vector<uint8_t> bytes(sizeof(Pixel));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(0x35 + 0x4B * k + 0x29 * int(i));
    std::memcpy(&p, bytes.data(), sizeof p);
    return p;
  };
  for (Tile* t : {&direct, &cached}) {
    ASSERT_TRUE(t->Resize(300, 140));
    ASSERT_NE(t->TileAlloc(0, 0), nullptr);
    ASSERT_NE(t->TileAlloc(1, 1), nullptr);
    t->SetTileColor(1, 0, pattern(1));
    for (int x = 0; x < 128; x += 3) t->PixelSet(x, 7, pattern(x));
  }
  struct Case {
    int x0, x1, y, opacity;
  };
  const Case cases[] = {
      {5, 60, 7, 255},     {0, 127, 9, 200},   {10, 20, 12, 0},      {130, 200, 7, 255},
      {260, 299, 7, 255},  {100, 140, 7, 90},  {140, 250, 130, 255}, {129, 129, 131, 128},
      {299, 260, 135, 255}, {-30, 20, 131, 255}, {255, 420, 133, 77},
  };
  const Channel full = Channel(~Channel{0});
  for (const Case& c : cases) {
    const Channel o = c.opacity == 255 ? full : Channel(c.opacity * (full / 255));
    const Pixel ink = pattern(c.x0 + c.y);
    if (above) {
      if constexpr (Tile::kBitsPerPixel == 16) direct.DrawXLineAbove(c.x0, c.x1, c.y, ink, o);
    } else {
      direct.DrawXLine(c.x0, c.x1, c.y, ink, o);
    }
    const int lo = std::max(std::min(c.x0, c.x1), 0);
    const int n = std::min(std::max(c.x0, c.x1), cached.Width() - 1) - lo + 1;
    const CBltInfo<Pixel> info = tile_detail::SpanRecord(above ? BLT_ABOVE : BLT_NORMAL_DA, ink, o);
    Pixel* buf = cached.CacheMT(0, c.y);
    cached.CachePush(buf, lo, c.y, n);
    kelm::Fill(&info, buf, lo, n);
    cached.CachePop(buf, lo, c.y, n);
    const std::string at = std::to_string(c.x0) + ".." + std::to_string(c.x1) + " row " +
                           std::to_string(c.y);
    for (int r = 0; r < direct.Rows(); ++r) {
      for (int k = 0; k < direct.Columns(); ++k) {
        EXPECT_EQ(direct.Tile(k, r) != nullptr, cached.Tile(k, r) != nullptr) << at;
      }
    }
    for (int i = 0; i < direct.Count(); ++i) {
      EXPECT_EQ(direct.Counter(i).count, cached.Counter(i).count) << at << ", cell " << i;
    }
    int differ = 0;
    for (int y = 0; y < direct.Height(); ++y) {
      for (int x = 0; x < direct.Width(); ++x) {
        const Pixel p = direct.PixelGet(x, y), q = cached.PixelGet(x, y);
        differ += std::memcmp(&p, &q, sizeof p) != 0;
      }
    }
    EXPECT_EQ(differ, 0) << at;
  }
}

TEST(ImageTileBlendSpan, InBlockMatchesTheRowCacheAtEveryDepth) {
  SpanInBlockMatchesTheRowCache<Tile8>(false);
  SpanInBlockMatchesTheRowCache<Tile16>(false);
  SpanInBlockMatchesTheRowCache<Tile16>(true);
  SpanInBlockMatchesTheRowCache<Tile32>(false);
  SpanInBlockMatchesTheRowCache<Tile64>(false);
}

}  // namespace
}  // namespace kelm
