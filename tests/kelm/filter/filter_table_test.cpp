// The table walk's three mask paths on every depth against a per-pixel reference written from
// the weighting rules (8 bits a floor division, 16 bits a shift, colour weighted by the pixel's
// own alpha too), and the edge cases of the point filters.
#include "kelm/filter/filter_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>
#include <vector>

#include "kelm/filter/color_table.h"
#include "kelm/filter/filter_brightness.h"
#include "kelm/filter/table_filters.h"

namespace kelm {
namespace {

using TableMask = CImageTile<CImage8, 128>;
using Table8Img = CImageTile<CImage8, 128>;
using Table16Img = CImageTile<CImage16, 128>;
using Table32Img = CImageTile<CImage32, 128>;
using Table64Img = CImageTile<CImage64, 128>;

uint64_t RefDiv255(uint64_t x) { return (x + 1 + ((x + 1) >> 8)) >> 8; }
uint64_t RefDiv65535(uint64_t x) { return (x + 1 + ((x + 1) >> 16)) >> 16; }

// The table value q of pixel p written under mask value m (1..255).
TBpp8 RefWrite(TBpp8 p, TBpp8 q, int m) { return TBpp8{uint8_t((q.v * m + p.v * (255 - m)) / 255)}; }
TBpp16 RefWrite(TBpp16 p, TBpp16 q, int m) {
  const uint64_t big = 257u * uint64_t(m);
  if (big == 65535) return q;
  return TBpp16{uint16_t((q.v * big + p.v * (65535 - big)) >> 16)};
}
TBpp32 RefWrite(TBpp32 p, TBpp32 q, int m) {
  const uint64_t a = p.a;
  if (a == 0) return p;
  if (a == 255 && m == 255) return q;
  const uint64_t w = m == 255 ? a : a == 255 ? uint64_t(m) : RefDiv255(uint64_t(m) * a);
  auto mix = [w](uint64_t o, uint64_t n) { return uint8_t(RefDiv255(o * (255 - w) + n * w)); };
  return TBpp32{mix(p.b, q.b), mix(p.g, q.g), mix(p.r, q.r), p.a};
}
TBpp64 RefWrite(TBpp64 p, TBpp64 q, int m) {
  const uint64_t big = 257u * uint64_t(m), a = p.a;
  if (a == 65535 && big == 65535) return q;
  const uint64_t w = big == 65535 ? a : RefDiv65535(a * big);
  auto mix = [w](uint64_t o, uint64_t n) { return uint16_t(RefDiv65535(o * (65535 - w) + n * w)); };
  return TBpp64{mix(p.b, q.b), mix(p.g, q.g), mix(p.r, q.r), p.a};
}

template <class P>
constexpr bool kTableColour = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>;

template <class P>
uint64_t TableValue(const P& p) {
  if constexpr (kTableColour<P>) {
    return p.Value();
  } else {
    return p.v;
  }
}

// Inverts every channel but alpha, whatever the depth.
template <class P>
P RefNegative(P p) {
  if constexpr (kTableColour<P>) {
    constexpr auto top = decltype(p.a)(~decltype(p.a){0});
    return P{decltype(p.a)(top - p.b), decltype(p.a)(top - p.g), decltype(p.a)(top - p.r), p.a};
  } else {
    constexpr auto top = decltype(p.v)(~decltype(p.v){0});
    return P{decltype(p.v)(top - p.v)};
  }
}

// 300 x 260 pixels (3 x 3 cells, the last ones partial): cell (0, 0) of random pixels, cell
// (1, 0) flat and not zero, cell (2, 1) of random pixels with a third fully transparent, the rest
// empty.
template <class I>
void TablePattern(I& img) {
  using P = typename I::PixelType;
  img.Resize(300, 260);
  uint32_t s = 99;
  auto next = [&s] {
    s = s * 1103515245u + 12345u;
    return uint64_t(s >> 4);
  };
  auto any = [&next]() {
    if constexpr (kTableColour<P>) {
      using C = decltype(P{}.a);
      const uint64_t top = sizeof(C) == 1 ? 255 : 65535;
      const C b = C(next() % (top + 1)), g = C(next() % (top + 1)), r = C(next() % (top + 1));
      const uint64_t k = next() % 4;
      return P{b, g, r, C(k == 0 ? 0 : k == 1 ? top : next() % (top + 1))};
    } else {
      return P{decltype(P{}.v)(next())};
    }
  };
  for (int y = 0; y < 128; ++y) {
    for (int x = 0; x < 128; ++x) img.PixelSet(x, y, any());
  }
  for (int y = 128; y < 256; ++y) {
    for (int x = 256; x < 300; ++x) img.PixelSet(x, y, any());
  }
  img.SetTileColor(1, 0, any());
}

// A 400 x 300 mask: per-pixel values in cell (1, 0), a flat 128 in cell (2, 0) and a flat 255 in
// cell (0, 1), zero elsewhere.
void TableMaskPattern(TableMask& mask) {
  mask.Resize(400, 300);
  for (int y = 0; y < 128; ++y) {
    for (int x = 128; x < 256; ++x) mask.PixelSet(x, y, TBpp8{uint8_t((x * 7 + y * 13) % 256)});
  }
  mask.SetTileColor(2, 0, TBpp8{128});
  mask.SetTileColor(0, 1, TBpp8{255});
}

// The filter through one mask setting (none, aligned or per pixel) against map, its table applied
// to one pixel, and the weighting rules.
template <class I, class Filter, class Map>
void ExpectTablePath(Filter filter, Map map, const TableMask* mask, int ofsX, int ofsY) {
  using P = typename I::PixelType;
  I img, orig;
  TablePattern(img);
  TablePattern(orig);
  std::vector<uint64_t> counters;
  for (int i = 0; i < img.Count(); ++i) counters.push_back(img.Counter(i).count);
  CFilterInfo info;
  info.Set(img, nullptr);
  info.mask = const_cast<TableMask*>(mask);
  info.ofsX = ofsX;
  info.ofsY = ofsY;
  filter(&info, img);
  const bool aligned = ((ofsX | ofsY) & 127) == 0;
  for (int y = 0; y < 260; ++y) {
    for (int x = 0; x < 300; ++x) {
      const int cell = x / 128 + (y / 128) * img.Columns();
      const P p = orig.PixelGet(x, y);
      P want = map(p);
      if constexpr (kTableColour<P>) {
        if (orig.Tile(x / 128, y / 128) == nullptr && TableValue(orig.Color(x / 128, y / 128)) == 0) want = p;
      }
      if (mask != nullptr) {
        const int mx = x + ofsX, my = y + ofsY;
        int m = 0;
        if (aligned) {
          // The mask's cell under the image's cell; outside the grid the clear colour, 0.
          const int mc = (mx + 1024) / 128 - 8, mr = (my + 1024) / 128 - 8;
          m = mask->Color(mc, mr).v;
          if (const CImage8* t = mask->Tile(mc, mr)) m = t->PixelGet(mx - mc * 128, my - mr * 128).v;
        } else if (mx >= 0 && my >= 0 && mx < mask->Width() && my < mask->Height()) {
          m = mask->PixelGet(mx, my).v;
        }
        if (m == 0) {
          want = p;
        } else if constexpr (kTableColour<P>) {
          want = RefWrite(p, want, m);
        } else {
          want = RefWrite(p, want, m);
        }
        if constexpr (kTableColour<P>) {
          if (!aligned && p.a == 0) want = p;
        }
      }
      ASSERT_EQ(TableValue(img.PixelGet(x, y)), TableValue(want))
          << sizeof(P) * 8 << "-bit ofs " << ofsX << "," << ofsY << " mask " << (mask != nullptr) << " @" << x
          << "," << y;
      if (TableValue(want) != TableValue(p)) {
        ASSERT_GT(img.Counter(cell).count, counters[size_t(cell)]) << x << "," << y;
      }
    }
  }
  if constexpr (kTableColour<P>) {
    EXPECT_EQ(img.Tile(0, 1), nullptr);  // an empty cell gets no tile
    EXPECT_EQ(img.Counter(img.Columns()).count, counters[size_t(img.Columns())]);
  }
}

// Without a mask, one aligned and one per-pixel; `more` adds an aligned and a per-pixel offset.
template <class I, class Filter, class Map>
void ExpectTablePaths(Filter filter, Map map, bool more) {
  TableMask mask;
  TableMaskPattern(mask);
  ExpectTablePath<I>(filter, map, nullptr, 0, 0);
  ExpectTablePath<I>(filter, map, &mask, 128, -128);  // aligned; cells beyond the mask's grid count as 0
  ExpectTablePath<I>(filter, map, &mask, 37, -20);    // per pixel; beyond the mask nothing changes
  if (!more) return;
  ExpectTablePath<I>(filter, map, &mask, 0, 0);
  ExpectTablePath<I>(filter, map, &mask, 256, 128);
  ExpectTablePath<I>(filter, map, &mask, -100, 90);
}

template <class I>
void ExpectNegativePaths() {
  ExpectTablePaths<I>([](const CFilterInfo* info, I& img) { FilterNegaPosi(info, img); },
                      [](typename I::PixelType p) { return RefNegative(p); }, true);
}

TEST(FilterTable, MaskPathsOnEveryDepth) {
  ExpectNegativePaths<Table8Img>();
  ExpectNegativePaths<Table16Img>();
  ExpectNegativePaths<Table32Img>();
  ExpectNegativePaths<Table64Img>();
}

// An 8-bit negative of an empty layer makes it flat 255 (every cell made a tile, then folded); a
// 32-bit one touches nothing.
TEST(FilterTable, EmptyLayers) {
  Table8Img grey;
  ASSERT_TRUE(grey.Resize(300, 200));
  CFilterInfo info;
  info.Set(grey, nullptr);
  FilterNegaPosi(&info, grey);
  for (int r = 0; r < grey.Rows(); ++r) {
    for (int c = 0; c < grey.Columns(); ++c) {
      EXPECT_EQ(grey.Tile(c, r), nullptr);
      EXPECT_EQ(grey.Color(c, r).v, 255);
    }
  }
  Table32Img colour;
  ASSERT_TRUE(colour.Resize(300, 200));
  FilterNegaPosi(&info, colour);
  for (int i = 0; i < colour.Count(); ++i) {
    EXPECT_EQ(colour.TileAt(i), nullptr);
    EXPECT_EQ(colour.Counter(i).count, 0u);
  }
}

// Single pixels: a transparent one is inverted without a selection and kept with one; alpha 128
// under a full selection moves about half way; a flat mask cell of 128 weights its whole tile.
TEST(FilterTable, SelectionWeighsByAlpha) {
  struct Case {
    uint32_t pixel;
    int mask;  // -1: none
    uint32_t want;
  };
  const Case cases[] = {
      {0x00102030u, -1, 0x00EFDFCFu},
      {0x00102030u, 255, 0x00102030u},
      {0x80000000u, 255, 0x80808080u},  // div255(255 * 128)
      {0xFF000000u, 128, 0xFF808080u},
      {0xFFFFFFFFu, 128, 0xFF7F7F7Fu},
  };
  for (const Case& c : cases) {
    Table32Img img;
    img.Resize(200, 200);
    img.PixelSet(150, 150, TBpp32::FromValue(c.pixel));
    TableMask mask;
    mask.Resize(200, 200);
    mask.SetTileColor(1, 1, TBpp8{uint8_t(c.mask < 0 ? 0 : c.mask)});
    CFilterInfo info;
    info.Set(img, nullptr);
    if (c.mask >= 0) info.mask = &mask;
    FilterNegaPosi(&info, img);
    EXPECT_EQ(img.PixelGet(150, 150).Value(), c.want) << std::hex << c.pixel << " " << c.mask;
  }
}

TEST(FilterTable, HomogeniseKeepsZeros) {
  Table8Img img;
  ASSERT_TRUE(img.Resize(140, 10));
  for (int x = 0; x < 140; ++x) img.PixelSet(x, 3, TBpp8{uint8_t(x % 3 == 0 ? 0 : x)});
  CFilterInfo info;
  info.Set(img, nullptr);
  FilterHomogen(&info, img, 77);
  for (int x = 0; x < 140; ++x) EXPECT_EQ(img.PixelGet(x, 3).v, x % 3 == 0 ? 0 : 77) << x;
  EXPECT_EQ(img.PixelGet(5, 5).v, 0);
  EXPECT_EQ(img.Tile(0, 0) != nullptr, true);
}

// The 1-bit negative flips pixels whose mask value is at least 128 and leaves the others.
TEST(FilterTable, OneBitNegativeUnderMask) {
  CImageTile<CImage1, 128> bits;
  ASSERT_TRUE(bits.Resize(10, 4));
  bits.PixelSet(2, 1, TBpp1{1});
  TableMask mask;
  ASSERT_TRUE(mask.Resize(20, 8));
  const uint8_t values[] = {0, 127, 128, 255};
  for (int x = 0; x < 4; ++x) {
    for (int y = 0; y < 4; ++y) mask.PixelSet(x + 1, y, TBpp8{values[x]});
  }
  CFilterInfo info;
  info.Set(bits, 1, 0, mask, nullptr);
  FilterNegaPosi(&info, bits);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 10; ++x) {
      const int before = x == 2 && y == 1 ? 1 : 0;
      const int want = x == 2 || x == 3 ? 1 - before : before;
      EXPECT_EQ(bits.PixelGet(x, y).v & 1, want) << x << "," << y;
    }
  }
  CFilterInfo all;
  all.Set(bits, nullptr);
  FilterNegaPosi(&all, bits);
  EXPECT_EQ(bits.PixelGet(9, 3).v & 1, 1);  // without a mask every pixel flips
  EXPECT_EQ(bits.PixelGet(3, 0).v & 1, 0);
  EXPECT_EQ(bits.PixelGet(2, 1).v & 1, 1);
}

// The filter through every mask path against its table t applied to each pixel (colour: R, G and
// B, alpha kept).
template <class I, class E, class Filter>
void ExpectNamedFilter(const E* t, Filter filter) {
  using P = typename I::PixelType;
  ExpectTablePaths<I>(filter, [t](P p) {
    if constexpr (kTableColour<P>) {
      return P{E(t[p.b]), E(t[p.g]), E(t[p.r]), p.a};
    } else {
      return P{E(t[p.v])};
    }
  }, false);
}

// Every named filter on every depth it has, through no mask, aligned masks and per-pixel masks.
TEST(FilterTable, NamedFiltersUseTheirTables) {
  const CLevelTableInfo lv{0.1, 0.5, 0.9, 0.05, 0.95, 1.7};
  uint8_t t8[256];
  std::vector<uint16_t> t16(65536);
  std::vector<double> curve8(256), curve16(65536);
  for (int i = 0; i < 256; ++i) curve8[size_t(i)] = 255.0 * (i / 255.0) * (i / 255.0);
  for (int i = 0; i < 65536; ++i) curve16[size_t(i)] = 65535.0 - i;
  CColorTable::MakeLevel(t8, &lv);
  CColorTable::MakeLevel(t16.data(), &lv);
  ExpectNamedFilter<Table8Img>(t8, [&](const CFilterInfo* i, Table8Img& m) { FilterLevel(i, m, &lv); });
  ExpectNamedFilter<Table16Img>(t16.data(), [&](const CFilterInfo* i, Table16Img& m) { FilterLevel(i, m, &lv); });
  ExpectNamedFilter<Table32Img>(t8, [&](const CFilterInfo* i, Table32Img& m) { FilterLevel(i, m, &lv, &lv, &lv); });
  ExpectNamedFilter<Table64Img>(t16.data(),
                                [&](const CFilterInfo* i, Table64Img& m) { FilterLevel(i, m, &lv, &lv, &lv); });
  CColorTable::MakePoster(t8, 5);
  CColorTable::MakePoster(t16.data(), 5);
  ExpectNamedFilter<Table8Img>(t8, [&](const CFilterInfo* i, Table8Img& m) { FilterPoster(i, m, 5); });
  ExpectNamedFilter<Table16Img>(t16.data(), [&](const CFilterInfo* i, Table16Img& m) { FilterPoster(i, m, 5); });
  ExpectNamedFilter<Table32Img>(t8, [&](const CFilterInfo* i, Table32Img& m) { FilterPoster(i, m, 5); });
  ExpectNamedFilter<Table64Img>(t16.data(), [&](const CFilterInfo* i, Table64Img& m) { FilterPoster(i, m, 5); });
  CColorTable::MakeMul(t8, 170);
  ExpectNamedFilter<Table32Img>(t8, [&](const CFilterInfo* i, Table32Img& m) { FilterMul(i, m, 170, 170, 170); });
  CColorTable::MakeCurve(t8, curve8.data());
  CColorTable::MakeCurve(t16.data(), curve16.data());
  const double* c8 = curve8.data();
  const double* c16 = curve16.data();
  ExpectNamedFilter<Table8Img>(t8, [&](const CFilterInfo* i, Table8Img& m) { FilterCurve(i, m, c8); });
  ExpectNamedFilter<Table32Img>(t8, [&](const CFilterInfo* i, Table32Img& m) { FilterCurve(i, m, c8, c8, c8); });
  ExpectNamedFilter<Table64Img>(t16.data(),
                                [&](const CFilterInfo* i, Table64Img& m) { FilterCurve(i, m, c16, c16, c16); });
  CColorTable::MakeBright(t8, -20, 35);
  CColorTable::MakeBright(t16.data(), -20, 35);
  ExpectNamedFilter<Table8Img>(t8, [&](const CFilterInfo* i, Table8Img& m) { FilterBrightness(i, m, -20, 35); });
  ExpectNamedFilter<Table32Img>(t8, [&](const CFilterInfo* i, Table32Img& m) { FilterBrightness(i, m, -20, 35); });
  ExpectNamedFilter<Table64Img>(t16.data(),
                                [&](const CFilterInfo* i, Table64Img& m) { FilterBrightness(i, m, -20, 35); });
}

// Colour filters map R, G and B through their own tables, in that order.
TEST(FilterTable, ChannelsInOrderRedGreenBlue) {
  Table32Img img;
  ASSERT_TRUE(img.Resize(4, 4));
  img.PixelSet(1, 1, TBpp32{200, 200, 200, 255});
  CFilterInfo info;
  info.Set(img, nullptr);
  FilterMul(&info, img, 50, 100, 10);
  const TBpp32 p = img.PixelGet(1, 1);
  EXPECT_EQ(p.r, 100);
  EXPECT_EQ(p.g, 200);
  EXPECT_EQ(p.b, 20);
}

}  // namespace
}  // namespace kelm
