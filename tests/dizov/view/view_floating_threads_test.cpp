// Lifting and restoring spread over the job runner: every image a lift makes or cuts (pixels,
// which cells hold tiles, flat colours and change counters) and the restored layer are the same
// at thread limits 1, 2 and 16, for every depth, with and without a linked mask, through an
// empty, a hard and a soft selection whose edges cut across tile rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/run.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

constexpr int kW = 300, kH = 300;  // 3 x 3 cells, ragged at the right and bottom

enum TSelKind { SEL_EMPTY, SEL_RECT, SEL_ELLIPSE };

// Random pixels of every depth, with fully transparent and opaque ones among them.
TBpp32 Random(std::mt19937& g, TBpp32*) {
  const uint32_t v = uint32_t(g()), k = v % 3;
  return k == 0 ? TBpp32{} : TBpp32::FromValue(k == 1 ? (v | 0xFF000000u) : uint32_t(g()));
}
TBpp64 Random(std::mt19937& g, TBpp64*) {
  const uint64_t v = uint64_t(g()) << 32 | g();
  return TBpp64{uint16_t(v), uint16_t(v >> 16), uint16_t(v >> 32), uint16_t(v % 3 == 0 ? 65535 : v >> 48)};
}
TBpp8 Random(std::mt19937& g, TBpp8*) { return TBpp8{uint8_t(g())}; }
TBpp1 Random(std::mt19937& g, TBpp1*) { return TBpp1{uint8_t(g() & 1)}; }
TBpp16 Random(std::mt19937& g, TBpp16*) { return TBpp16{uint16_t(g())}; }

// Random content over a band that leaves the image's edges empty, so that flat cells remain.
template <class Img>
void FloatingThreadsFill(Img& img, std::mt19937& g) {
  using P = typename Img::PixelType;
  for (int y = 60; y < kH - 20; ++y)
    for (int x = 10; x < kW - 60; ++x) img.PixelSet(x, y, Random(g, static_cast<P*>(nullptr)));
}

// The selection's coverage: a rectangle whose edges fall inside cells, or an ellipse with a
// wide soft rim.
uint8_t Coverage(TSelKind kind, int x, int y) {
  if (kind == SEL_RECT) return x >= 37 && x < 270 && y >= 45 && y < 280 ? 255 : 0;
  const double r = std::hypot((x - 150) / 140.0, (y - 150) / 130.0);
  return r >= 1 ? 0 : r < 0.5 ? 255 : uint8_t(255 * (1 - r) / 0.5);
}

void Select(CDizovEngine& e, TSelKind kind) {
  CDizovSelect* sel = e.CurrentSelect();
  ASSERT_NE(sel, nullptr);
  if (kind == SEL_EMPTY) return;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) sel->mask.PixelSet(x, y, TBpp8{Coverage(kind, x, y)});
  sel->OnUpdate();
}

// An image written out: size, per cell whether it holds a tile, its flat colour, its change
// count and the tile's bytes.
template <class Img>
void FloatingThreadsRecord(const Img* img, std::vector<uint8_t>& out) {
  auto put = [&out](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  if (img == nullptr) {
    out.push_back(0xEE);
    return;
  }
  const int size[2] = {img->Width(), img->Height()};
  put(size, sizeof size);
  for (int i = 0; i < img->Count(); ++i) {
    const auto c = img->ColorAt(i);
    put(&c, sizeof c);
    put(&img->Counter(i).count, sizeof(uint64_t));
    const auto* t = img->TileAt(i);
    out.push_back(t != nullptr);
    if (t != nullptr) put(t->Pixels(), size_t(t->BytesPerRow()) * Img::kTileSize);
  }
}

// Levels 1..10 of the layer's pyramids, written out as FloatingThreadsRecord does (the cut and
// the restore rebuild them, in part while the blits run).
void RecordLevels(CDizovLayer* l, std::vector<uint8_t>& out) {
  for (int k = 1; k <= 10; ++k) {
    FloatingThreadsRecord(l->mip64.Level(k), out);
    FloatingThreadsRecord(l->mip32.Level(k), out);
    FloatingThreadsRecord(l->mip8.Level(k), out);
    FloatingThreadsRecord(l->mip1.Level(k), out);
  }
}

struct FloatingThreadsDoc : engine_test::Doc {
  FloatingThreadsDoc() : engine_test::Doc(kW, kH) {}
  CDizovView view{&engine};
};

// Lifts the layer with a cut and restores it; returns everything the lift and the restore made.
template <class Img>
std::vector<uint8_t> LiftAndRestore(int threads, TLayerType kind, Img CDizovLayer::*image,
                                    TSelKind sel, bool withMask) {
  testing_threads::ThreadLimit limit(threads);
  FloatingThreadsDoc d;
  d.Build({{kind}});
  CDizovLayer* l = d.L(0);
  std::mt19937 g(uint32_t(kind) * 31 + uint32_t(sel) * 7 + withMask);
  FloatingThreadsFill(l->*image, g);
  if (withMask) {
    CDizovLayerMask* m = l->CreateMask(kW, kH, CDizovLayerProp::OP_LAYER);
    EXPECT_NE(m, nullptr);
    if (m == nullptr) return {};
    l->Prop().maskLinked = true;
    FloatingThreadsFill(m->image, g);
    m->OnUpdate();
  }
  l->OnUpdate();
  Select(d.engine, sel);
  std::vector<uint8_t> before;
  FloatingThreadsRecord(&(l->*image), before);

  std::vector<uint8_t> out;
  CDizovViewFloating& f = *d.view.floating;
  f.BeginMovePart(true);
  EXPECT_EQ(f.Num(), 1);
  if (f.Num() != 1) return {};
  const CDizovViewFloating::Data& e = *f.Entry(0);
  for (const auto* img : {e.backup32.get(), e.floating32.get()}) FloatingThreadsRecord(img, out);
  for (const auto* img : {e.backup64.get(), e.floating64.get()}) FloatingThreadsRecord(img, out);
  for (const auto* img : {e.backup8.get(), e.floating8.get()}) FloatingThreadsRecord(img, out);
  for (const auto* img : {e.backup1.get(), e.floating1.get()}) FloatingThreadsRecord(img, out);
  for (const auto* img : {e.backupMask.get(), e.floatingMask.get()})
    FloatingThreadsRecord(img, out);
  FloatingThreadsRecord(&(l->*image), out);
  if (withMask) FloatingThreadsRecord(&l->Mask()->image, out);
  RecordLevels(l, out);
  f.CancelMovePart();
  RecordLevels(l, out);
  std::vector<uint8_t> after;
  FloatingThreadsRecord(&(l->*image), after);
  // Pixels, tiles and counters come back as they were (the counters are frozen meanwhile).
  EXPECT_TRUE(after == before) << "restore gives back the layer exactly";
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

template <class Img>
void CompareLimits(TLayerType kind, Img CDizovLayer::*image, const char* name) {
  // Hand every batch to the workers, however small.
  const int64_t old = NSetRunSerialBelowNs(0);
  for (const TSelKind sel : {SEL_EMPTY, SEL_RECT, SEL_ELLIPSE})
    for (const bool mask : {false, true}) {
      SCOPED_TRACE(std::string(name) + " selection " + std::to_string(int(sel)) + (mask ? " masked" : ""));
      const std::vector<uint8_t> one = LiftAndRestore(1, kind, image, sel, mask);
      ASSERT_FALSE(one.empty());
      EXPECT_TRUE(LiftAndRestore(2, kind, image, sel, mask) == one) << "2 threads";
      EXPECT_TRUE(LiftAndRestore(16, kind, image, sel, mask) == one) << "16 threads";
    }
  NSetRunSerialBelowNs(old);
}

TEST(ViewFloatingLiftThreads, SameAtEveryThreadLimit32And64) {
  CompareLimits(LAYER_32BPP, &CDizovLayer::img32, "32-bit");
  CompareLimits(LAYER_64BPP, &CDizovLayer::img64, "64-bit");
}

TEST(ViewFloatingLiftThreads, SameAtEveryThreadLimit8And1) {
  CompareLimits(LAYER_8BPP, &CDizovLayer::img8, "8-bit");
  CompareLimits(LAYER_1BPP, &CDizovLayer::img1, "1-bit");
}

}  // namespace
}  // namespace kelm
