// Rotated tip blits: the walk's positions, the two-level blend, mask, texture and falloff, and a
// turned tip against QPainter.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "dizov/brush/brush_tip_blit.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_sample.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/pixel/pixel_blend_row.h"

namespace kelm {
namespace {

using Tile16 = CImageTile<CImage16, 128>;
using Tile64 = CImageTile<CImage64, 128>;
using Mask8 = CImageTile<CImage8, 128>;

// The weight itself, so that the destination shows what the blit computed.
void StorePixel16(TBpp16* d, const TBpp16*, uint16_t w) { d->v = w; }
void StorePixel64(TBpp64* d, const TBpp64* c, uint16_t w) {
  *d = *c;
  d->a = w;
}
constexpr TTipWriter<TBpp16> Store16 = &TipWriterOf<TBpp16, StorePixel16>;
constexpr TTipWriter<TBpp64> Store64 = &TipWriterOf<TBpp64, StorePixel64>;

// Each tip pixel distinct, so that a wrong position shows.
CImage8 PatternTip(int w, int h) {
  CImage8 t(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) t.PixelSet(x, y, TBpp8{uint8_t(40 + 25 * x + 3 * y)});
  }
  return t;
}

uint32_t Sample(const CImage8& t, int64_t x, int64_t y) {
  TBpp8 out{};
  PixelGetAA(&t, x, y, out);
  return out.v;
}

int64_t D255(uint64_t v) { return int64_t((v + ((v + 1) >> 8) + 1) >> 8); }

// An unrotated 8 x 8 tip at scale 1 centred on (100, 100): rows and columns 96 .. 104, and
// pixel (96, 96) samples the tip at (-0.5, -0.5).
TEST(DizovBrushTipBlit, UnrotatedEightByEight) {
  const CImage8 tip = PatternTip(8, 8);
  Tile16 dst;
  dst.Resize(200, 200);
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) dst.PixelSet(x, y, TBpp16{7});
  }
  CBltInfo<TBpp16> rec;
  rec.opacity = 40000;
  BltRectRotAAC(&rec, &dst, 100.0, 100.0, 1.0, 0.0, tip, 0, static_cast<const Mask8*>(nullptr),
                0, 0, Store16);
  EXPECT_EQ(rec.y, 104);
  EXPECT_EQ(rec.x, 96);
  for (int y = 94; y <= 106; ++y) {
    for (int x = 94; x <= 106; ++x) {
      uint32_t want = 7;
      if (x >= 96 && x <= 104 && y >= 96 && y <= 104) {
        const uint32_t c = Sample(tip, int64_t(x - 96) * 65536 - 32768, int64_t(y - 96) * 65536 - 32768);
        if (c != 0) want = D255(uint64_t{c} * 40000);
      }
      EXPECT_EQ(dst.PixelGet(x, y).v, want) << x << "," << y;
    }
  }
  // (96, 96) is a quarter of tip pixel (0, 0).
  EXPECT_EQ(Sample(tip, -32768, -32768), Sample(tip, -32768, -32768));
  EXPECT_NE(dst.PixelGet(96, 96).v, 7);
  EXPECT_LT(dst.PixelGet(96, 96).v, D255(40ull * 40000));
}

// Mirror 1 reads the tip right to left.
TEST(DizovBrushTipBlit, MirrorLeftToRight) {
  const CImage8 tip = PatternTip(8, 8);
  Tile16 a, b;
  a.Resize(64, 64);
  b.Resize(64, 64);
  CBltInfo<TBpp16> rec;
  BltRectRotAAC(&rec, &a, 30.0, 30.0, 1.0, 0.0, tip, 0, static_cast<const Mask8*>(nullptr), 0, 0,
                Store16);
  BltRectRotAAC(&rec, &b, 30.0, 30.0, 1.0, 0.0, tip, 1, static_cast<const Mask8*>(nullptr), 0, 0,
                Store16);
  // Mirrored positions run from the far edge: pixel x reads what pixel 61 - x reads unmirrored
  // (less 1/65536 of a pixel, within one step of the 8-bit sample).
  for (int x = 26; x <= 34; ++x) {
    EXPECT_NEAR(a.PixelGet(61 - x, 29).v, b.PixelGet(x, 29).v, 257) << x;
  }
  EXPECT_NE(a.PixelGet(28, 29).v, b.PixelGet(28, 29).v);
}

// Level weight 0 is the first level alone, 1.0 the smaller level alone.
TEST(DizovBrushTipBlit, TwoLevelsBlend) {
  const CImage8 tip = PatternTip(8, 8), half = PatternTip(4, 4);
  const CImage8 flat(4, 4);
  Tile64 one, tri0, tri1, only;
  for (Tile64* t : {&one, &tri0, &tri1, &only}) t->Resize(64, 64);
  CBltInfo<TBpp64> rec;
  rec.color = TBpp64{1, 2, 3, 4};
  const Mask8* none = nullptr;
  BltRectRotAAC(&rec, &one, 20.3, 21.7, 1.5, 0.4, tip, 0, none, 0, 0, Store64);
  BltRectRotTriC(&rec, &tri0, 20.3, 21.7, 1.5, 0.4, tip, half, 0.0, 0, none, 0, 0, Store64);
  BltRectRotTriC(&rec, &tri1, 20.3, 21.7, 1.5, 0.4, tip, half, 1.0, 0, none, 0, 0, Store64);
  int differ = 0;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      EXPECT_EQ(one.PixelGet(x, y).Value(), tri0.PixelGet(x, y).Value()) << x << "," << y;
      differ += one.PixelGet(x, y).a != tri1.PixelGet(x, y).a;
    }
  }
  EXPECT_GT(differ, 0);
  EXPECT_EQ(tri0.PixelGet(20, 21).g, 2);  // the record's colour
}

// Weight steps: mask, texture (before or after the falloff), falloff with R = 0.
TEST(DizovBrushTipBlit, MaskTextureAndFalloff) {
  CImage8 tip(4, 4);
  tip.Fill(TBpp8{255});
  Mask8 mask;
  mask.Resize(64, 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) mask.PixelSet(x, y, TBpp8{uint8_t(x < 20 ? 255 : 128)});
  }
  CImage8 tex(2, 1);
  tex.PixelSet(0, 0, TBpp8{255});
  tex.PixelSet(1, 0, TBpp8{0});
  // The weight of a full pixel is d(255 x 65535) = 65534 (the rounded division of the blit).
  const int64_t full = D255(255ull * 65535);
  EXPECT_EQ(full, 65534);
  const auto ref = [&](int op, int e, int t) -> int64_t {
    switch (op) {
      case 0: return D255(uint64_t((255 - e) * full + e * D255(uint64_t(full * t))));
      case 1: {
        const int64_t n = e != 255 ? D255(uint64_t(255 - t) * e) : 255 - t;
        return std::max<int64_t>(0, full - 257 * n);
      }
      default: {
        const int64_t a = D255(uint64_t(full * t));
        return e != 255 ? D255(uint64_t(a * e)) : a;
      }
    }
  };
  struct Case {
    int op, effect;
  };
  for (const Case c : {Case{1, 255}, Case{0, 0}, Case{0, 200}, Case{2, 255}, Case{2, 100},
                       Case{1, 128}}) {
    Tile16 dst;
    dst.Resize(64, 64);
    CBltInfo<TBpp16> rec;
    rec.opacity = 65535;
    rec.texture = &tex;
    rec.textureMode = c.op;
    rec.textureDensity = c.effect;
    BltRectRotAAC(&rec, &dst, 10.0, 10.0, 4.0, 0.0, tip, 0, &mask, 0, 0, Store16);
    EXPECT_EQ(dst.PixelGet(10, 10).v, ref(c.op, c.effect, 255)) << c.op << " " << c.effect;
    EXPECT_EQ(dst.PixelGet(11, 10).v, ref(c.op, c.effect, 0)) << c.op << " " << c.effect;
  }
  // A white texel removes nothing; a black one at strength 255 removes everything.
  EXPECT_EQ(ref(1, 255, 255), full);
  EXPECT_EQ(ref(1, 255, 0), 0);
  // The mask halves the weight right of x = 20; outside the mask the weight is 0.
  Tile16 dst;
  dst.Resize(64, 64);
  CBltInfo<TBpp16> rec;
  rec.opacity = 65535;
  BltRectRotAAC(&rec, &dst, 22.0, 10.0, 4.0, 0.0, tip, 0, &mask, 0, 0, Store16);
  EXPECT_EQ(dst.PixelGet(21, 10).v, D255(uint64_t(full) * 128));
  dst.PixelSet(21, 10, TBpp16{9});
  BltRectRotAAC(&rec, &dst, 22.0, 10.0, 4.0, 0.0, tip, 0, &mask, 50, 0, Store16);
  EXPECT_EQ(dst.PixelGet(21, 10).v, 0);  // the writer is still called, with 0
  // Falloff: full weight at the centre only, none at the rim.
  CAirBrushTable air;
  air.power = 1.0;
  rec.falloff = &air;
  Tile16 f;
  f.Resize(64, 64);
  BltRectRotAAC(&rec, &f, 30.5, 30.5, 4.0, 0.0, tip, 0, static_cast<const Mask8*>(nullptr), 0, 0,
                Store16);
  EXPECT_EQ(f.PixelGet(30, 30).v, uint16_t(double(full) * CDistanceTable::Gauss(0, 1.0)));
  EXPECT_LT(f.PixelGet(33, 30).v, f.PixelGet(31, 30).v);
  // A zero scale draws nothing.
  Tile16 z;
  z.Resize(8, 8);
  BltRectRotAAC(&rec, &z, 4.0, 4.0, 0.0, 0.0, tip, 0, static_cast<const Mask8*>(nullptr), 0, 0,
                Store16);
  EXPECT_EQ(z.PixelGet(4, 4).v, 0);
}

// A 30-degree turned tip against QPainter's smooth transform of the same tip (its pixel centres
// lie half a pixel further on).
TEST(DizovBrushTipBlit, ThirtyDegreesAgainstQPainter) {
  const int n = 24;
  CImage8 tip(n, n);
  QImage qtip(n, n, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double dx = x + 0.5 - n / 2.0, dy = (y + 0.5 - n / 2.0) * 1.6;
      const int v = std::max(0, int(255 - 255 * std::sqrt(dx * dx + dy * dy) / 12));
      tip.PixelSet(x, y, TBpp8{uint8_t(v)});
      qtip.setPixel(x, y, qRgba(v, v, v, v));
    }
  }
  Tile64 dst;
  dst.Resize(96, 96);
  CBltInfo<TBpp64> rec;
  const double cx = 40.3, cy = 44.6, scale = 1.4, angle = 30 * std::numbers::pi / 180;
  BltRectRotAAC(&rec, &dst, cx, cy, scale, angle, tip, 0, static_cast<const Mask8*>(nullptr), 0,
                0, Store64);
  QImage out(96, 96, QImage::Format_ARGB32_Premultiplied);
  out.fill(0);
  {
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QTransform t;
    t.translate(cx + 0.5, cy + 0.5);
    t.rotateRadians(-angle);  // the blit maps destination to tip by +angle
    t.scale(scale, scale);
    t.translate(-n / 2.0, -n / 2.0);
    p.setTransform(t);
    p.drawImage(0, 0, qtip);
  }
  int big = 0;
  double sum = 0;
  for (int y = 0; y < 96; ++y) {
    for (int x = 0; x < 96; ++x) {
      const int ours = dst.PixelGet(x, y).a / 257, qt = qAlpha(out.pixel(x, y));
      sum += std::abs(ours - qt);
      big += std::abs(ours - qt) > 12;
    }
  }
  EXPECT_LT(sum / (96 * 96), 1.0);
  EXPECT_LT(big, 10);
}

// Every writer call of a blit, in order: the pixel's address, the colour and the weight.
struct TipWrite {
  const void* at;
  uint64_t colour;
  uint32_t weight;
  bool operator==(const TipWrite&) const = default;
};
std::vector<TipWrite>& TipWrites() {
  static std::vector<TipWrite> writes;
  return writes;
}
// The row writers record each pixel of a run (a run across a cell edge gives wrong addresses).
void Record16(TBpp16* d, const TBpp16* c, const uint16_t* w, int n) {
  for (int i = 0; i < n; ++i) TipWrites().push_back({d + i, c[i].v, w[i]});
}
void Record64(TBpp64* d, const TBpp64* c, const uint16_t* w, int n) {
  for (int i = 0; i < n; ++i) TipWrites().push_back({d + i, c[i].Value(), w[i]});
}

void PixelSetDAOne(TBpp64* d, const TBpp64* c, uint16_t w) { PixelSetDA(d, c, w); }

// The blit's rule pixel by pixel, without mask, texture or falloff: every pixel of the turned
// box steps its 16.16 tip position from the row's first, samples it alone, and writes where the
// sample is not empty.
template <class Tile, class Sample>
void RuleWalk(Tile* dst, double cx, double cy, double scale, double angle, int tipW, int tipH,
              int mirror, uint16_t opacity, uint64_t paint, bool coverage,
              Sample sample) {
  using P = typename Tile::PixelType;
  const NRECT box(0, 0, tipW, tipH);
  double bw = 0, bh = 0;
  MinRotRect(&box, angle, &bw, &bh);
  const int hx = int(std::ceil(bw * scale * 0.5)), hy = int(std::ceil(bh * scale * 0.5));
  const int x0 = int(std::floor(cx - hx)), y0 = int(std::floor(cy - hy));
  const double k = 1 / scale, cs = std::cos(angle), sn = std::sin(angle);
  const int64_t cx16 = int64_t(tipW * 0.5 * 65536), cy16 = int64_t(tipH * 0.5 * 65536);
  const int64_t stepU = int64_t(k * cs * 65536), stepV = int64_t(k * sn * 65536);
  const int64_t mirX = int64_t{tipW} * 65536 + 32767, mirY = int64_t{tipH} * 65536 + 32767;
  for (int y = y0; y <= y0 + 2 * hy; ++y) {
    const double dx = (x0 - cx) * k, dy = (y - cy) * k;
    const int64_t u = int64_t((dx * cs - dy * sn) * 65536), v = int64_t((dx * sn + dy * cs) * 65536);
    int64_t sx = u + cx16 - 32768, sy = v + cy16 - 32768;
    int64_t mx = mirX - (u + cx16), my = mirY - (v + cy16);
    for (int x = x0; x <= x0 + 2 * hx; ++x, sx += stepU, sy += stepV, mx -= stepU, my -= stepV) {
      const TBpp32 s = sample(mirror == 1 ? mx : sx, mirror == 2 ? my : sy);
      if (s.Value() == 0 || x < 0 || y < 0 || x >= dst->Width() || y >= dst->Height()) continue;
      P* d = dst->TileAlloc(x >> 7, y >> 7)->PixelAddress(x & 127, y & 127);
      if (coverage) {
        TipWrites().push_back({d, paint, uint32_t(D255(uint64_t{s.a} * opacity))});
      } else {
        TipWrites().push_back({d, Bpp64(s).Value(), opacity});
      }
    }
  }
}

// Every form against the rule over a table of angles, scales, sub-pixel centres and mirrors,
// tips cut by the buffer's edges and crossing its cell edges, tips with transparent and opaque
// runs: the same writes in the same order.
TEST(DizovBrushTipBlit, RowSamplingWritesWhatTheRuleWrites) {
  CImage32 colour(37, 29), half(19, 15);
  CImage8 cover(37, 29), halfCover(19, 15);
  for (CImage32* t : {&colour, &half}) {
    for (int y = 0; y < t->Height(); ++y) {
      for (int x = 0; x < t->Width(); ++x) {
        // Opaque, transparent and graded alphas, so that every sampling case is met.
        const int a = y < 6 ? 255 : (x + y) % 7 == 0 ? 0 : std::min(255, 9 * x + 5 * y);
        t->PixelSet(x, y, TBpp32{uint8_t(7 * x), uint8_t(11 * y), uint8_t(x * y), uint8_t(a)});
      }
    }
  }
  for (CImage8* t : {&cover, &halfCover}) {
    for (int y = 0; y < t->Height(); ++y) {
      for (int x = 0; x < t->Width(); ++x) t->PixelSet(x, y, TBpp8{uint8_t((x * 13 + y * 7) % 256)});
    }
  }
  const struct {
    double cx, cy, scale, angle;
    int mirror;
  } cases[] = {
      {60.0, 60.0, 1.0, 0.0, 0},     {127.6, 64.3, 1.0, 0.5236, 0}, {128.2, 127.9, 2.3, -1.2, 1},
      {3.4, 250.7, 0.6, 2.9, 2},     {200.5, 5.2, 1.7, 0.01, 0},    {255.9, 128.1, 0.35, 4.0, 1},
      {-8.0, 140.0, 1.2, 0.8, 0},    {130.0, 265.0, 3.0, -0.3, 2},
  };
  const Mask8* none = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy << " scale " << c.scale << " angle "
                                    << c.angle << " mirror " << c.mirror);
    // One buffer for both sides, so that the addresses compare (the recorders write nothing).
    Tile64 a64;
    Tile16 a16;
    a64.Resize(260, 260);
    a16.Resize(260, 260);
    CBltInfo<TBpp64> rec;
    rec.opacity = 50000;
    rec.color = TBpp64{1, 2, 3, 4};
    CBltInfo<TBpp16> rec16;
    rec16.opacity = 50000;
    const auto sampleColour = [](const CImage32& t) {
      return [&t](int64_t x, int64_t y) {
        TBpp32 o{};
        PixelGetAA(&t, x, y, o);
        return o;
      };
    };
    const auto sampleCover = [](const CImage8& t) {
      return [&t](int64_t x, int64_t y) { return TBpp32{0, 0, 0, uint8_t(Sample(t, x, y))}; };
    };
    const auto same = [&](auto blit, auto rule) {
      TipWrites().clear();
      blit();
      const std::vector<TipWrite> got = TipWrites();
      TipWrites().clear();
      rule();
      EXPECT_FALSE(got.empty());
      EXPECT_TRUE(got == TipWrites()) << got.size() << " writes against " << TipWrites().size();
    };
    same([&] { BltRectRotAA(&rec, &a64, c.cx, c.cy, c.scale, c.angle, colour, c.mirror, none, 0, 0, &Record64); },
         [&] { RuleWalk(&a64, c.cx, c.cy, c.scale, c.angle, 37, 29, c.mirror, 50000, 0, false, sampleColour(colour)); });
    same([&] { BltRectRotAAC(&rec, &a64, c.cx, c.cy, c.scale, c.angle, cover, c.mirror, none, 0, 0, &Record64); },
         [&] { RuleWalk(&a64, c.cx, c.cy, c.scale, c.angle, 37, 29, c.mirror, 50000, rec.color.Value(), true, sampleCover(cover)); });
    same([&] { BltRectRotAAC(&rec16, &a16, c.cx, c.cy, c.scale, c.angle, cover, c.mirror, none, 0, 0, &Record16); },
         [&] { RuleWalk(&a16, c.cx, c.cy, c.scale, c.angle, 37, 29, c.mirror, 50000, rec16.color.v, true, sampleCover(cover)); });
    // The two-level forms at weight 0 are the first level alone.
    same([&] { BltRectRotTri(&rec, &a64, c.cx, c.cy, c.scale, c.angle, colour, half, 0.0, c.mirror, none, 0, 0, &Record64); },
         [&] { RuleWalk(&a64, c.cx, c.cy, c.scale, c.angle, 37, 29, c.mirror, 50000, 0, false, sampleColour(colour)); });
    same([&] { BltRectRotTriC(&rec, &a64, c.cx, c.cy, c.scale, c.angle, cover, halfCover, 0.0, c.mirror, none, 0, 0, &Record64); },
         [&] { RuleWalk(&a64, c.cx, c.cy, c.scale, c.angle, 37, 29, c.mirror, 50000, rec.color.Value(), true, sampleCover(cover)); });
    // The engine's destination-alpha row writer onto a noisy, partly transparent layer (clear
    // and opaque pixels among them) against the per-pixel write.
    Tile64 rows, pixels;
    for (Tile64* t : {&rows, &pixels}) {
      t->Resize(260, 260);
      for (int y = 0; y < 260; ++y) {
        for (int x = 0; x < 260; ++x) {
          const uint32_t h = uint32_t(x * 2654435761u ^ y * 40503u);
          const uint16_t a = (h >> 7) % 5 == 0 ? 0 : (h >> 7) % 5 == 1 ? 65535 : uint16_t(h >> 11);
          t->PixelSet(x, y, TBpp64{uint16_t(h), uint16_t(h >> 3), uint16_t(h >> 5), a});
        }
      }
    }
    BltRectRotAA(&rec, &rows, c.cx, c.cy, c.scale, c.angle, colour, c.mirror, none, 0, 0, &PixelSetDARow);
    BltRectRotAA(&rec, &pixels, c.cx, c.cy, c.scale, c.angle, colour, c.mirror, none, 0, 0,
                 &TipWriterOf<TBpp64, PixelSetDAOne>);
    for (int y = 0; y < 260; ++y) {
      for (int x = 0; x < 260; ++x) {
        ASSERT_EQ(rows.PixelGet(x, y).Value(), pixels.PixelGet(x, y).Value()) << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace kelm
