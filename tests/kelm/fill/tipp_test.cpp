// The tile-parallel pipeline: which tiles an instruction is filed into, what a run draws (equal
// bit for bit to drawing on the whole image for the fills, blits and texture maps), resumable
// time-limited runs, and the self-tests. Runs at several thread limits against the serial run
// are in tipp_threads_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_info.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/tipp.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"
#include "tests/support/thread_limit.h"
#include "tipp_test_util.h"

namespace kelm {
namespace {

using TippT64 = CImageTile<CImage64>;
using TippT32 = CImageTile<CImage32>;
using TippT16 = CImageTile<CImage16>;
using TippT8 = CImageTile<CImage8>;
using TippT1 = CImageTile<CImage1>;

uint32_t TippHash(int x, int y) {
  uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y + 3) * 40503u;
  v ^= v >> 15;
  return v * 0x85EBCA6Bu ^ (v >> 11);
}

template <class I>
using PixelOf = typename I::PixelType;

uint64_t Key(TBpp64 p) { return p.Value(); }
uint64_t Key(TBpp32 p) { return p.Value(); }
uint64_t Key(TBpp16 p) { return p.v; }
uint64_t Key(TBpp8 p) { return p.v; }
uint64_t Key(TBpp1 p) { return p.v & 1; }

TBpp64 Make(TBpp64*, uint32_t h) {
  return TBpp64{uint16_t(h), uint16_t(h >> 5), uint16_t(h >> 13), uint16_t(h >> 16 | 0x8000)};
}
TBpp32 Make(TBpp32*, uint32_t h) { return TBpp32::FromValue(h | 0x80000000u); }
TBpp16 Make(TBpp16*, uint32_t h) { return TBpp16{uint16_t(h)}; }
TBpp8 Make(TBpp8*, uint32_t h) { return TBpp8{uint8_t(h)}; }
TBpp1 Make(TBpp1*, uint32_t h) { return TBpp1{uint8_t((h >> 7) & 1)}; }

// Noise over the image, leaving the cells listed flat (so flat tiles meet the pipeline too).
template <class I>
void TippNoise(I& img, int w, int h, uint32_t seed) {
  img.Resize(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((x / 128 + y / 128) % 3 == 2) continue;
      img.PixelSet(x, y, Make(static_cast<PixelOf<I>*>(nullptr), TippHash(x, y) ^ seed));
    }
}

template <class I>
int CountDiff(const I& a, const I& b) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) n += Key(a.PixelGet(x, y)) != Key(b.PixelGet(x, y));
  return n;
}

int RealTiles(const TippT32& img) {
  int n = 0;
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) n += img.Tile(c, r) != nullptr;
  return n;
}

using tipp_test::Turned;

// The tiles a pushed instruction was filed into, as (tx, ty) pairs.
std::vector<std::pair<int, int>> Filed(const Tipp& pipe) {
  std::vector<std::pair<int, int>> out;
  for (int ty = 0; ty < pipe.rows; ++ty)
    for (int tx = 0; tx < pipe.columns; ++tx)
      if (!pipe.units[size_t(ty) * pipe.columns + tx].empty()) out.emplace_back(tx, ty);
  return out;
}

using Tiles = std::vector<std::pair<int, int>>;

TEST(Tipp, FilingCoversTheTilesAnInstructionCanTouch) {
  TippT32 dst;
  dst.Resize(4096, 4096);
  CImage32 plain(300, 140);
  TippT32 tiled;
  tiled.Resize(300, 140);
  CBltInfo<TBpp32> blt;
  CCircleInfo<TBpp32> circle;
  const struct {
    const char* name;
    std::function<void(TippFunc*)> record;
    Tiles tiles;
  } cases[] = {
      {"test fill", [](TippFunc* f) { f->FillTest(200, 200, 10, 10); }, {{1, 1}}},
      {"one tile", [&](TippFunc* f) { f->FillRect(blt, 0, 0, 128, 128); }, {{0, 0}}},
      {"one pixel more", [&](TippFunc* f) { f->FillRect(blt, 0, 0, 129, 128); }, {{0, 0}, {1, 0}}},
      {"circle", [&](TippFunc* f) { f->FillCircle(circle, CCirclePos{128, 64, 10}); },
       {{0, 0}, {1, 0}}},
      {"circle whose fractions reach one pixel further, 383.4 +- 0.8 and 127.6 +- 0.8",
       [&](TippFunc* f) { f->FillCircle(circle, CCirclePos{383.4, 127.6, 0.8}); },
       {{2, 0}, {3, 0}, {2, 1}, {3, 1}}},
      {"polygon to x 383",
       [](TippFunc* f) {
         f->FillPolygon(CPolygonInfo{}, {{260, 10}, {383, 10}, {383.9, 100}, {300, 100}},
                        TBpp32::FromValue(0xFFFF0000u), 255);
       },
       {{2, 0}, {3, 0}}},
      {"outside", [&](TippFunc* f) { f->FillRect(blt, -300, -300, 100, 100); }, {}},
      {"no points",
       [](TippFunc* f) { f->FillPolygon(CPolygonInfo{}, {}, TBpp32::FromValue(0xFFFF0000u), 255); },
       {}},
      {"empty quad", [&](TippFunc* f) { f->BltTexmap(CTexmapInfo{}, CTexmapVertex{}, &tiled); },
       {}},
      {"blit of part of a source: the whole source's size",
       [&](TippFunc* f) { f->BltRect(blt, 100, 0, &plain, 0, 0, 10, 10); },
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}}},
      {"tiled blit, short form", [&](TippFunc* f) { f->BltRect(blt, 0, 0, &tiled); },
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
      {"8-bit circle", [](TippFunc* f) { f->FillCircle(CCircleInfo<TBpp8>{}, CCirclePos{64, 64, 9}); },
       {}},
      {"1-bit circle", [](TippFunc* f) { f->FillCircle(CCircleInfo<TBpp1>{}, CCirclePos{64, 64, 9}); },
       {}},
      {"kind without a block", [](TippFunc* f) { f->SetInst(TippFunc::InstFillTest); }, {}},
  };
  for (const auto& k : cases) {
    Tipp pipe(&dst);
    TippFunc* f = pipe.CreateFunc();
    k.record(f);
    pipe.Push(f);
    EXPECT_EQ(Filed(pipe), k.tiles) << k.name;
  }
  Tipp pipe(&dst);
  pipe.Push(nullptr);
  EXPECT_TRUE(Filed(pipe).empty());
  EXPECT_EQ(pipe.UnitIndex(-1, 0), -1);
  EXPECT_EQ(pipe.UnitIndex(32, 0), -1);
  EXPECT_EQ(pipe.UnitIndex(3, 2), 2 * 32 + 3);
  EXPECT_EQ(pipe.AddUnit(32, 0), nullptr);
}

TEST(Tipp, TestFillShowsTheJobThatDrewEachTile) {
  {
    TippT32 dst;
    dst.Resize(4096, 4096);
    Tipp pipe(&dst);
    TippFunc* f = pipe.CreateFunc();
    f->FillTest(200, 200, 10, 10);
    pipe.Push(f);
    pipe.Execute();
    EXPECT_EQ(RealTiles(dst), 1);
    const TBpp32 p = dst.PixelGet(128, 255);
    EXPECT_EQ(p.a, 255);
    EXPECT_EQ(dst.PixelGet(255, 128), p);
    EXPECT_EQ(dst.PixelGet(127, 128).Value(), 0u);
  }
  for (const bool parallel : {true, false}) {
    // Two threads allowed whatever the machine has, so that the parallel run is one.
    testing_threads::ThreadLimit limit(2);
    const bool multi = NMultiThread();
    NSetMultiThread(parallel);
    TippT32 dst;
    dst.Resize(4000, 3000);
    Tipp pipe(&dst);
    TippFunc* f = pipe.CreateFunc();
    f->FillTest(0, 0, 4000, 3000);
    pipe.Push(f);
    EXPECT_EQ(Filed(pipe).size(), 32u * 24u);
    pipe.Execute();
    NSetMultiThread(multi);
    const TBpp32 p = dst.PixelGet(5, 5);
    EXPECT_EQ(p.a, 255);
    EXPECT_EQ(p.r, parallel ? 145 : 35);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
  }
}

TEST(Tipp, RunsTouchOnlyTilesWithWork) {
  TippT32 dst, src;
  dst.Resize(1000, 700);
  src.Resize(300, 140);
  CBltInfo<TBpp32> blt;
  blt.type = BLT_NORMAL_DA;
  {
    Tipp pipe(&dst);
    TippFunc* f = pipe.CreateFunc();
    f->FillRect(blt, -300, -300, 100, 100);
    pipe.Push(f);
    pipe.Execute();
    EXPECT_TRUE(pipe.params.empty());
    EXPECT_EQ(RealTiles(dst), 0);
    pipe.Execute();  // again: nothing
    EXPECT_EQ(RealTiles(dst), 0);
  }
  {
    // A partial blit of an empty source: filed by the whole source, tiles real, unchanged.
    Tipp pipe(&dst);
    TippFunc* f = pipe.CreateFunc();
    f->BltRect(blt, 0, 0, &src, 0, 0, 5, 5);
    pipe.Push(f);
    // A 64-bit texture map in a 32-bit pipeline: filed, its tiles become real, nothing drawn.
    TippT64 src64;
    src64.Resize(10, 10);
    src64.SetTileColor(0, 0, TBpp64{1, 2, 3, 65535});
    TippFunc* g = pipe.CreateFunc();
    g->BltTexmap(CTexmapInfo{}, Turned(600, 400, 10, 10, 0, 1), &src64);
    pipe.Push(g);
    pipe.Execute();
    EXPECT_EQ(RealTiles(dst), 6 + 1);
    for (int y = 0; y < dst.Height(); y += 7)
      for (int x = 0; x < dst.Width(); x += 5) ASSERT_EQ(dst.PixelGet(x, y).Value(), 0u);
    // A second Execute of the same pipeline draws nothing more.
    pipe.Execute();
  }
}

// Draws with a pipeline on one image and directly on a copy; both must be equal.
template <class I>
void ExpectSameAsDirect(const char* name, I& piped, const std::function<void(Tipp&)>& record,
                        const std::function<void(I&)>& direct) {
  I whole(&piped);
  Tipp pipe(&piped);
  record(pipe);
  pipe.Execute();
  direct(whole);
  EXPECT_EQ(CountDiff(piped, whole), 0) << name;
}

TEST(Tipp, FillsBlitsAndTextureMapsEqualDrawingOnTheWholeImage) {
  constexpr int W = 700, H = 520;
  TippT32 base, tiledSrc;
  TippNoise(base, W, H, 1);
  TippNoise(tiledSrc, 300, 200, 2);
  CImage32 plainSrc(300, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 300; ++x)
      plainSrc.PixelSet(x, y, TBpp32::FromValue(TippHash(x, y) | 0x40000000u));
  CBltInfo<TBpp32> blt;
  blt.type = BLT_NORMAL_DA;
  blt.opacity = 200;
  blt.color = TBpp32::FromValue(0xC0336699u);
  {
    TippT32 img(&base);
    ExpectSameAsDirect<TippT32>(
        "fill rects", img,
        [&](Tipp& p) {
          for (int i = 0; i < 3; ++i) {
            TippFunc* f = p.CreateFunc();
            f->FillRect(blt, 50 + 170 * i, 30 + 90 * i, 260, 190);
            p.Push(f);
          }
        },
        [&](TippT32& w) {
          for (int i = 0; i < 3; ++i) w.Fill(&blt, 50 + 170 * i, 30 + 90 * i, 260, 190);
        });
  }
  {
    TippT32 img(&base);
    ExpectSameAsDirect<TippT32>(
        "blits", img,
        [&](Tipp& p) {
          TippFunc* f = p.CreateFunc();
          f->BltRect(blt, 77, 61, &plainSrc, 10, 20, 250, 170);
          p.Push(f);
          TippFunc* g = p.CreateFunc();
          g->BltRect(blt, 300, 250, &tiledSrc, 5, 0, 290, 199);
          p.Push(g);
        },
        [&](TippT32& w) {
          CBltInfo<TBpp32> b = blt;
          BltRect<TippT32, CImage32>(&b, w, 77, 61, plainSrc, 10, 20, 250, 170);
          BltRect<TippT32, TippT32>(&b, w, 300, 250, tiledSrc, 5, 0, 290, 199);
        });
  }
}

// Polygons through the pipeline equal FillPolygon on the whole image, for shapes whose spans start
// and end at every kind of position near a tile seam (x 128, 256, 384; y 128, 256) and every
// kernel. A tile drawn on its own once clamped spans at its left edge like an image edge: a span
// from 127.4 to 128.3 then gave column 128, and one from 127.6 to 127.9 lost it.
TEST(Tipp, PolygonsEqualFillingTheWholeImage) {
  constexpr int W = 450, H = 300;
  TippT32 base;
  TippNoise(base, W, H, 7);
  CImageTile<CImage8, 128> mask;
  mask.Resize(W, H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) mask.PixelSet(x, y, TBpp8{uint8_t((x * 3 + y * 5) & 255)});
  CImage8 texture(37, 29);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 37; ++x) texture.PixelSet(x, y, TBpp8{uint8_t(TippHash(x, y))});

  const struct {
    const char* name;
    TPolygon points;
  } shapes[] = {
      {"sub-pixel quad over two seams", {{100.3, 20.7}, {300.6, 40.2}, {270.1, 200.9}, {90.8, 170.4}}},
      {"vertex on both seams", {{128, 10}, {250.5, 128}, {20.25, 128}, {128, 270}}},
      {"sliver ending short of a seam", {{127.55, 5}, {127.95, 5}, {127.75, 120}}},
      {"strip from 127.4 to 128.3", {{127.4, 140}, {128.3, 140}, {128.3, 250}, {127.4, 250}}},
      {"strip from 255.6 to 256.4", {{255.6, 3}, {256.4, 3}, {256.4, 290}, {255.6, 290}}},
      {"slanted edges over every seam", {{60, 130.5}, {440.25, 131}, {140.7, 295}}},
      {"star over a seam", {{256, 20}, {330, 250}, {140, 100}, {380, 100}, {190, 250}}},
  };
  struct Kind {
    const char* name;
    CPolygonInfo info;
    TBpp32 color;
    uint8_t alpha;
  };
  std::vector<Kind> kinds;
  kinds.push_back({"whole pixels", CPolygonInfo{}, TBpp32::FromValue(0xC0E04010u), 200});
  kinds.push_back({"anti-aliased, solid", CPolygonInfo{}, TBpp32::FromValue(0xFF2080E0u), 255});
  kinds.back().info.aaX = true;
  kinds.push_back({"anti-aliased, see-through", CPolygonInfo{}, TBpp32::FromValue(0x9060C020u), 64});
  kinds.back().info.aaX = true;
  kinds.push_back({"oversampled, non-zero", CPolygonInfo(true), TBpp32::FromValue(0xFF10A0F0u), 255});
  kinds.back().info.SetNonZero();
  kinds.push_back({"whole-pixel rows, masked and textured", CPolygonInfo{}, TBpp32::FromValue(0xE0F0F000u), 180});
  kinds.back().info.mask = &mask;
  kinds.back().info.maskOfsX = -13;
  kinds.back().info.maskOfsY = 7;
  kinds.back().info.texture = &texture;
  kinds.back().info.textureOfsX = 5;
  for (const Kind& k : kinds) {
    for (const auto& s : shapes) {
      TippT32 img(&base);
      ExpectSameAsDirect<TippT32>(
          (std::string(k.name) + ", " + s.name).c_str(), img,
          [&](Tipp& p) {
            TippFunc* f = p.CreateFunc();
            f->FillPolygon(k.info, s.points, k.color, k.alpha);
            p.Push(f);
          },
          [&](TippT32& w) { FillPolygon(&k.info, &w, s.points, k.color, k.alpha); });
    }
  }
}

// Circles through the pipeline equal FillCircle on the whole image, for centres a fraction off a
// tile seam or corner and radii from under a pixel to several tiles, with every kind of coverage
// the 32-bit dab offers. A tile drawn on its own once moved the centre into the tile first, and
// (127.6 - 128) * 5 floors to another point of the 5 x 5 sub-sample grid than 127.6 * 5 - 640
// does (thirds and sevenths do the same on the 3 x 3 and 7 x 7 grids).
TEST(Tipp, CirclesEqualFillingTheWholeImage) {
  constexpr int W = 450, H = 300;
  TippT32 base;
  TippNoise(base, W, H, 11);
  const struct {
    const char* name;
    CCirclePos pos;
  } circles[] = {
      {"over a corner, (128.3, 127.6) r 40.35", {128.3, 127.6, 40.35}},
      {"left of a seam, (127.6, 200.4) r 17.8", {127.6, 200.4, 17.8}},
      {"above a seam, (300.2, 255.7) r 9.45", {300.2, 255.7, 9.45}},
      {"small on a corner, (255.6, 127.6) r 2.7", {255.6, 127.6, 2.7}},
      {"under a pixel at a corner, (383.4, 127.6) r 0.8", {383.4, 127.6, 0.8}},
      {"over every seam, (225.4, 149.6) r 190.15", {225.4, 149.6, 190.15}},
      {"past the image's right and bottom edges, (383.4, 255.6) r 70.3", {383.4, 255.6, 70.3}},
      {"thirds by a corner, r 25.3", {256 - 1.0 / 3, 128 - 2.0 / 3, 25.3}},
      {"sevenths by a corner, r 25.3", {256 - 12.0 / 7, 128 - 10.0 / 7, 25.3}},
  };
  struct Kind {
    const char* name;
    CCircleInfo<TBpp32> info;
  };
  std::vector<Kind> kinds;
  auto add = [&](const char* name, uint32_t color, uint8_t alpha) -> CCircleInfo<TBpp32>& {
    CCircleInfo<TBpp32> c;
    c.color = TBpp32::FromValue(color);
    c.alpha = alpha;
    kinds.push_back({name, c});
    return kinds.back().info;
  };
  add("anti-aliased", 0xC0A02030u, 180);
  add("whole pixels", 0xC0A02030u, 180).aa = false;
  add("anti-aliased, opaque", 0xFF30C0E0u, 255);
  add("anti-aliased, keeping alpha", 0x9060C020u, 200).destAlpha = false;
  {
    CCircleInfo<TBpp32>& c = add("anti-aliased, 7x7 grid stepped 2 and 3", 0xE0F0F000u, 230);
    c.sample = 7;
    c.sampleStepX = 2;
    c.sampleStepY = 3;
  }
  {
    CCircleInfo<TBpp32>& c = add("whole pixels, 3x3 grid", 0xE02040F0u, 140);
    c.aa = false;
    c.sample = 3;
  }
  for (const Kind& k : kinds) {
    for (const auto& c : circles) {
      TippT32 img(&base);
      ExpectSameAsDirect<TippT32>(
          (std::string(k.name) + ", " + c.name).c_str(), img,
          [&](Tipp& p) {
            TippFunc* f = p.CreateFunc();
            f->FillCircle(k.info, c.pos);
            p.Push(f);
          },
          [&](TippT32& w) {
            CCircleInfo<TBpp32> info = k.info;
            FillCircle(&info, &w, c.pos);
          });
    }
  }
}

// Texture maps of every depth through the pipeline equal Texmap on the whole image: turned, zoomed
// quads with each filter, so that rows cross tile edges mid-span, and an upright one whose edges
// lie a fraction off the seams.
template <class I>
void TexmapThroughPipeline() {
  constexpr int W = 600, H = 450;
  I base, src;
  TippNoise(base, W, H, 5);
  TippNoise(src, 260, 190, 6);
  for (TPixelGetFilter f : {PGF_Nearest, PGF_Bilinear, PGF_Bicubic}) {
    CTexmapInfo info;
    info.filter = f;
    info.opacity = 230;
    const CTexmapVertex a = Turned(300, 220, 260, 190, 0.52, 1.37);
    const CTexmapVertex b = Turned(170, 330, 260, 190, -2.1, 0.61);
    // Upright, every edge a fraction off a seam: 127.6 and 256.4 across, 127.4 and 383.6 down.
    const CTexmapVertex c = [] {
      CTexmapVertex q;
      q.Add(127.6, 127.4, 0, 0);
      q.Add(256.4, 127.4, 260, 0);
      q.Add(256.4, 383.6, 260, 190);
      q.Add(127.6, 383.6, 0, 190);
      return q;
    }();
    I img(&base);
    ExpectSameAsDirect<I>(
        "texmap", img,
        [&](Tipp& p) {
          for (const CTexmapVertex* q : {&a, &b, &c}) {
            TippFunc* fn = p.CreateFunc();
            fn->BltTexmap(info, *q, &src);
            p.Push(fn);
          }
        },
        [&](I& w) {
          Texmap<I, I>(&info, &w, &src, nullptr, &a);
          Texmap<I, I>(&info, &w, &src, nullptr, &b);
          Texmap<I, I>(&info, &w, &src, nullptr, &c);
        });
  }
}

TEST(Tipp, TextureMapsOfEveryDepthEqualDrawingOnTheWholeImage) {
  TexmapThroughPipeline<TippT64>();
  TexmapThroughPipeline<TippT32>();
  TexmapThroughPipeline<TippT16>();
  TexmapThroughPipeline<TippT8>();
  TexmapThroughPipeline<TippT1>();
}

// Quads filed in one block (PushTexmaps) against one instruction per quad: the same units in
// every tile (kind, order) and the same pixels. Pipelines follow each other on one thread over
// destinations of other sizes, so that each takes the lists and blocks the last one left (longer
// or shorter than it needs); a second block of the same depth in one pipeline is filed one by
// one; filed before the destination is bound (SetSize), they file the same.
template <class I>
void BulkTexmapsThroughPipeline() {
  I src;
  TippNoise(src, 260, 190, 6);
  CTexmapInfo info;
  info.filter = PGF_Bilinear;
  info.opacity = 230;
  const struct {
    int w, h;
  } sizes[] = {{600, 450}, {300, 200}, {900, 520}, {129, 129}};
  for (const auto& size : sizes) {
    const std::vector<CTexmapVertex> first = {Turned(size.w / 2.0, size.h / 2.0, 260, 190, 0.52, 1.37),
                                              Turned(size.w / 3.0, size.h / 1.5, 260, 190, -2.1, 0.61)};
    const std::vector<CTexmapVertex> second = {Turned(size.w / 1.7, size.h / 2.5, 260, 190, 1.1, 0.9)};
    I base;
    TippNoise(base, size.w, size.h, 5);
    I bulk(&base), single(&base), sized(&base);
    Tipp a(&bulk), b(&single);
    a.PushTexmaps(info, first, &src);
    a.PushTexmaps(info, second, &src);
    for (const auto* list : {&first, &second}) {
      for (const CTexmapVertex& q : *list) {
        TippFunc* fn = b.CreateFunc();
        fn->BltTexmap(info, q, &src);
        b.Push(fn);
      }
    }
    // Filed before its destination is bound, as a growing transform files: binding an image of
    // the size keeps the lists.
    Tipp c;
    c.SetSize(size.w, size.h);
    c.PushTexmaps(info, first, &src);
    c.PushTexmaps(info, second, &src);
    c.SetDest(&sized);
    EXPECT_EQ(c.Width(), size.w);
    EXPECT_EQ(c.Height(), size.h);
    for (const Tipp* p : {&b, &c}) {
      ASSERT_EQ(a.units.size(), p->units.size()) << size.w;
      for (size_t t = 0; t < a.units.size(); ++t) {
        ASSERT_EQ(a.units[t].size(), p->units[t].size()) << size.w << " tile " << t;
        for (size_t k = 0; k < a.units[t].size(); ++k) {
          EXPECT_EQ(a.units[t][k].serial, p->units[t][k].serial) << size.w << " tile " << t;
          EXPECT_EQ(a.units[t][k].inst, p->units[t][k].inst) << size.w << " tile " << t;
        }
      }
    }
    a.Execute();
    b.Execute();
    c.Execute();
    EXPECT_EQ(CountDiff(bulk, single), 0) << size.w;
    EXPECT_EQ(CountDiff(bulk, sized), 0) << size.w;
  }
}

// The quad's tiles in shifts against the rectangle's own steps: corners on and beside tile
// edges of both signs, beside the fast form's range limit, far past int (saturated), NaN, and
// quads of fewer than four corners, then seeded random quads of every scale.
TEST(Tipp, QuadTilesInShiftsEqualTheRectangleSteps) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double edges[] = {0, 0.5, -0.5, 1, -1, 126, 127, 127.9, 128, 129, -127, -128, -129, -255.5,
                          (1 << 29) - 2, (1 << 29) + 0.5, (1 << 29) + 3, -(1 << 29) + 1, -(1 << 29) - 1,
                          4e9, -4e9, 1e300, nan};
  std::vector<CTexmapVertex> quads;
  for (double a : edges) {
    for (double b : edges) {
      CTexmapVertex q;
      q.Add(a, b, 0, 0);
      quads.push_back(q);  // one corner
      q.Add(b, 3.0, 0, 0);
      quads.push_back(q);  // two
      q.Add(a + 300, b - 77, 0, 0);
      q.Add(-a, a, 0, 0);
      quads.push_back(q);  // four
    }
  }
  quads.emplace_back();  // none
  std::mt19937 rng(20261219);
  for (int i = 0; i < 20000; ++i) {
    const double scale = std::ldexp(1.0, int(rng() % 34));
    std::uniform_real_distribution<double> d(-scale, scale);
    CTexmapVertex q;
    const int n = 1 + int(rng() % 4);
    for (int k = 0; k < n; ++k) q.Add(d(rng), d(rng), 0, 0);
    quads.push_back(q);
  }
  for (const CTexmapVertex& q : quads) {
    const NRECT fast = Tipp::CoveredTile(q), plain = Tipp::CoveredTilePlain(q);
    ASSERT_TRUE(fast == plain) << q.Num() << " corners from " << q.Vertex(0)->x << "," << q.Vertex(0)->y
                               << ": " << fast.x << "," << fast.y << " " << fast.width << "x" << fast.height
                               << " against " << plain.x << "," << plain.y << " " << plain.width << "x" << plain.height;
  }
}

TEST(Tipp, BulkTextureMapsEqualOneInstructionPerQuad) {
  BulkTexmapsThroughPipeline<TippT64>();
  BulkTexmapsThroughPipeline<TippT32>();
  BulkTexmapsThroughPipeline<TippT16>();
  BulkTexmapsThroughPipeline<TippT8>();
  BulkTexmapsThroughPipeline<TippT1>();
}

TEST(Tipp, OneShotBltRectEqualsTheTiledBlit) {
  TippT32 base, src;
  TippNoise(base, 900, 400, 9);
  TippNoise(src, 500, 300, 10);
  TippT32 a(&base), b(&base);
  CBltInfo<TBpp32> blt;
  blt.type = BLT_NORMAL_DA;
  EXPECT_TRUE(Tipp::BltRect(&blt, a, 130, 40, src, 20, 10, 470, 290));
  CBltInfo<TBpp32> c = blt;
  BltRect<TippT32, TippT32>(&c, b, 130, 40, src, 20, 10, 470, 290);
  EXPECT_EQ(CountDiff(a, b), 0);
  EXPECT_TRUE(Tipp::BltRect(&blt, a, -50, 300, src));
  BltRect<TippT32, TippT32>(&c, b, -50, 300, src, 0, 0, 500, 300);
  EXPECT_EQ(CountDiff(a, b), 0);
}

TEST(TippThreads, TimeLimitedRunsResumeToTheSameImage) {
  testing_threads::ThreadLimit limit(2);
  TippT32 base, src;
  TippNoise(base, 1500, 1100, 3);
  TippNoise(src, 400, 300, 4);
  auto record = [&](Tipp& p) {
    for (int i = 0; i < 6; ++i) {
      TippFunc* f = p.CreateFunc();
      CTexmapInfo info;
      info.filter = PGF_Bilinear;
      f->BltTexmap(info, Turned(200 + 200 * i, 150 + 150 * i, 400, 300, 0.3 * i, 1.1), &src);
      p.Push(f);
    }
  };
  TippT32 once(&base), resumed(&base);
  {
    Tipp p(&once);
    record(p);
    p.Execute();
  }
  Tipp p(&resumed);
  record(p);
  NRunInfo info(&TippThread::Func);
  info.timeLimit = 1;
  int calls = 0;
  while (info.status != 2 && info.status != 1 && calls < 10000) {
    p.ExecuteEx(&info);
    ++calls;
  }
  EXPECT_EQ(info.status, 2);
  EXPECT_GT(calls, 1);
  EXPECT_EQ(CountDiff(once, resumed), 0);
}

TEST(Tipp, SelfTestsRunClean) {
  for (int bits : {32, 8, 1, 16, 0}) TippLeakTest(bits);
  // Instructions recorded twice keep only their last content; ClearFunc empties the pool.
  TippT8 dst;
  dst.Resize(300, 300);
  Tipp pipe(&dst);
  TippFunc* f = pipe.CreateFunc();
  f->FillTest(0, 0, 10, 10);
  f->BltTexmap(CTexmapInfo{}, Turned(50, 50, 10, 10, 0, 1), &dst);
  EXPECT_EQ(f->inst, TippFunc::InstTexmap8);
  f->Clear();
  EXPECT_EQ(f->param, nullptr);
  pipe.ClearFunc();
  EXPECT_TRUE(pipe.funcs.empty());
}

}  // namespace
}  // namespace kelm
