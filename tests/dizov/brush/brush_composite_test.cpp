// The stroke composited into layers of every depth: restore plus reblend, the branches of the
// brush types, and the blends checked against Qt's painter.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <thread>
#include <vector>

#include "dizov/brush/brush_composite_blit.h"
#include "dizov/brush/brush_script_state.h"
#include "kelm/filter/gauss_blur.h"
#include "tests/dizov/brush/brush_stroke_test_util.h"

namespace kelm {
namespace {

using stroke_test::StrokeRig;

template <class I, class P>
void FillRect(I& img, const NRECT& r, P v) {
  for (int y = r.y; y < r.Bottom(); ++y) {
    for (int x = r.x; x < r.Right(); ++x) img.PixelSet(x, y, v);
  }
}

// Every pixel outside the rectangle equals the copy.
template <class I>
int DiffOutside(const I& a, const I& b, const NRECT& r) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (!r.Inside(x, y) && !(a.PixelGet(x, y) == b.PixelGet(x, y))) ++n;
    }
  }
  return n;
}

int DiffOutside(const StrokeRig& rig, const NRECT& r) {
  switch (rig.kind) {
    case 5: return DiffOutside(rig.l64, rig.c64, r);
    case 4: return DiffOutside(rig.l32, rig.c32, r);
    case 3: return DiffOutside(rig.l16, rig.c16, r);
    case 2: return DiffOutside(rig.l8, rig.c8, r);
    default: return DiffOutside(rig.l1, rig.c1, r);
  }
}

// Pen and eraser strokes on every depth, at a layer offset that is not tile-aligned and one that
// is: the stroke changes pixels only inside StrokeRect(); compositing again changes nothing;
// a redraw after clearing the density gives the same layer.
TEST(DizovBrushComposite, PenAndEraserOnEveryDepth) {
  for (int kind : {5, 4, 3, 2, 1}) {
    for (TBrushType type : {BRUSH_PEN, BRUSH_ERASE}) {
      for (int ofs : {0, 37}) {
        SCOPED_TRACE(::testing::Message() << "kind " << kind << " type " << type << " ofs " << ofs);
        StrokeRig rig(300, 260, kind, ofs, ofs / 2);
        rig.Type(type, 17);
        rig.update.opacity = 0.8;
        rig.Line(30, 40, 250, 200, 6);
        ASSERT_TRUE(rig.Whole());
        const std::vector<uint64_t> first = rig.Layer();
        EXPECT_NE(first, rig.Copy());
        const NRECT sr = rig.brush.StrokeRect();
        EXPECT_FALSE(sr.IsNull());
        EXPECT_EQ(DiffOutside(rig, sr), 0);
        // The same dirty area composited again.
        ASSERT_TRUE(rig.brush.Update_Blt(&rig.info, &rig.update, &rig.out, &rig.dirty));
        EXPECT_EQ(rig.Layer(), first);
        // Clear the stroke buffers and redraw the stroke.
        rig.density.ClearDensity(true, false);
        rig.brush.ClearDirtyDensity();
        ASSERT_TRUE(rig.Whole());
        EXPECT_EQ(rig.Layer(), first);
      }
    }
  }
}

// The same stroke point by point and closed with Update equals Update alone.
TEST(DizovBrushComposite, PointByPointThenCloseEqualsWhole) {
  for (int kind : {5, 4, 3, 2, 1}) {
    StrokeRig a(260, 200, kind), b(260, 200, kind);
    for (StrokeRig* r : {&a, &b}) {
      r->Type(BRUSH_PEN, 11);
      r->Line(20, 20, 240, 180, 9);
      r->stroke.catmullRom = true;
    }
    a.PointByPoint();
    a.density.ClearDensity(true, false);
    ASSERT_TRUE(a.Whole());
    ASSERT_TRUE(b.Whole());
    EXPECT_EQ(a.Layer(), b.Layer()) << kind;
  }
}

QImage ToQt32(const CImageTile<CImage32, 128>& img) {
  QImage q(img.Width(), img.Height(), QImage::Format_ARGB32);
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) q.setPixel(x, y, img.PixelGet(x, y).Value());
  }
  return q;
}

// A constant density in a colour over a painted 32-bit layer against QPainter's source-over on
// premultiplied images.
TEST(DizovBrushComposite, Pen32MatchesQPainterSourceOver) {
  StrokeRig rig(200, 150, 4);
  rig.Type(BRUSH_PEN, 10);
  rig.update.colorFore = TBpp32{30, 50, 200, 255};
  rig.update.opacity = 0.7;
  const NRECT r(20, 10, 150, 120);
  FillRect(rig.density.dens8, r, TBpp8{180});
  const QImage before = ToQt32(rig.c32).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  rig.brush.UpdateBlt32(&rig.info, &rig.update, r);
  const QImage ours = ToQt32(rig.l32).convertToFormat(QImage::Format_ARGB32_Premultiplied);

  QImage src(200, 150, QImage::Format_ARGB32);
  src.fill(0);
  const int a = (180 * rig.update.Alpha8() + 127) / 255;  // density x opacity
  for (int y = r.y; y < r.Bottom(); ++y) {
    for (int x = r.x; x < r.Right(); ++x) src.setPixel(x, y, qRgba(200, 50, 30, a));
  }
  QImage expect = before;
  {
    QPainter p(&expect);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.drawImage(0, 0, src.convertToFormat(QImage::Format_ARGB32_Premultiplied));
  }
  int worst = 0, over1 = 0;
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      const QRgb o = ours.pixel(x, y), e = expect.pixel(x, y);
      const int d = std::max({std::abs(qRed(o) - qRed(e)), std::abs(qGreen(o) - qGreen(e)),
                              std::abs(qBlue(o) - qBlue(e)), std::abs(qAlpha(o) - qAlpha(e))});
      over1 += d > 1;
      worst = std::max(worst, d);
    }
  }
  // The shared density kernel truncates where Qt rounds: a few composite pixels land 2 apart
  // (alpha 226 where 227.2 is exact and Qt gives 227).
  EXPECT_LE(worst, 2);
  EXPECT_LT(over1, 150 * 120 / 50) << "pixels 2 apart";
}

TEST(DizovBrushComposite, Pen64MatchesQPainterSourceOver) {
  StrokeRig rig(160, 120, 5);
  rig.Type(BRUSH_PEN, 10);
  rig.update.colorFore = TBpp32{30, 50, 200, 255};
  rig.update.opacity = 0.6;
  const NRECT r(10, 10, 130, 100);
  FillRect(*rig.density.densU16, r, TBpp16{46000});
  // Premultiplied by QRgba64 itself: this Qt's RGBA64 to RGBA64_Premultiplied conversion also
  // multiplies alpha by itself.
  const auto toQt = [](const CImageTile<CImage64, 128>& img) {
    QImage q(img.Width(), img.Height(), QImage::Format_RGBA64_Premultiplied);
    for (int y = 0; y < img.Height(); ++y) {
      auto* row = reinterpret_cast<QRgba64*>(q.scanLine(y));
      for (int x = 0; x < img.Width(); ++x) {
        const TBpp64 p = img.PixelGet(x, y);
        row[x] = QRgba64::fromRgba64(p.r, p.g, p.b, p.a).premultiplied();
      }
    }
    return q;
  };
  const QImage before = toQt(rig.c64);
  rig.brush.UpdateBlt64(&rig.info, &rig.update, r);
  const QImage ours = toQt(rig.l64);
  CImageTile<CImage64, 128> paint;
  paint.Resize(160, 120);
  const TBpp64 c = rig.update.ColorFore64();
  const int a = int((46000LL * rig.update.Alpha16() + 32767) / 65535);
  FillRect(paint, r, TBpp64{c.b, c.g, c.r, uint16_t(a)});
  const QImage src = toQt(paint);
  QImage expect = before;
  {
    QPainter p(&expect);
    p.drawImage(0, 0, src);
  }
  int worst = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 160; ++x) {
      const QRgba64 o = reinterpret_cast<const QRgba64*>(ours.constScanLine(y))[x];
      const QRgba64 e = reinterpret_cast<const QRgba64*>(expect.constScanLine(y))[x];
      worst = std::max({worst, std::abs(o.red() - e.red()), std::abs(o.green() - e.green()),
                        std::abs(o.blue() - e.blue()), std::abs(o.alpha() - e.alpha())});
    }
  }
  EXPECT_LE(worst, 257);
}

// Outcomes of the branches of the table, one row per case.
TEST(DizovBrushComposite, BranchOutcomes) {
  const NRECT r(8, 8, 40, 30);
  {  // Light pen on 1-bit clears, dark sets.
    StrokeRig rig(64, 64, 1);
    rig.Type(BRUSH_PEN, 10);
    FillRect(rig.c1, r, TBpp1{1});
    rig.l1.Copy(rig.c1, &r);
    FillRect(rig.density.dens8, r, TBpp8{255});
    rig.update.colorFore = TBpp32::FromValue(0xFFFFFFFFu);
    rig.brush.UpdateBlt1(&rig.info, &rig.update, r);
    EXPECT_EQ(rig.l1.PixelGet(20, 20).v, 0) << "light pen clears";
    rig.update.colorFore = TBpp32::FromValue(0xFF000000u);
    FillRect(rig.c1, r, TBpp1{0});
    rig.brush.UpdateBlt1(&rig.info, &rig.update, r);
    EXPECT_EQ(rig.l1.PixelGet(20, 20).v, 1) << "dark pen sets";
    rig.brush.SetTmpEraser(true);
    FillRect(rig.c1, r, TBpp1{1});
    rig.brush.UpdateBlt1(&rig.info, &rig.update, r);
    EXPECT_EQ(rig.l1.PixelGet(20, 20).v, 0) << "temporary eraser clears";
  }
  // A temporary eraser lowers alpha whatever the blend mode (32-bit, 64-bit), and the 16- and
  // 8-bit pens subtract.
  for (int blend : {1, 3, 7}) {
    StrokeRig rig(64, 64, 4);
    rig.Type(BRUSH_PEN, 10);
    rig.info.blend = TBlendMode(blend);
    FillRect(rig.c32, r, TBpp32{10, 20, 30, 255});
    rig.l32.Copy(rig.c32, &r);
    FillRect(rig.density.dens8, r, TBpp8{200});
    rig.brush.SetTmpEraser(true);
    rig.brush.UpdateBlt32(&rig.info, &rig.update, r);
    EXPECT_LT(rig.l32.PixelGet(20, 20).a, 255) << blend;
  }
  {
    StrokeRig rig(64, 64, 2);
    rig.Type(BRUSH_PEN, 10);
    FillRect(rig.c8, r, TBpp8{250});
    rig.l8.Copy(rig.c8, &r);
    FillRect(rig.density.dens8, r, TBpp8{255});
    rig.brush.SetTmpEraser(true);
    rig.brush.UpdateBlt8(&rig.info, &rig.update, r);
    EXPECT_EQ(rig.l8.PixelGet(20, 20).v, 0);
  }
  // Edge colours swap on 32-bit layers only.
  for (int kind : {4, 5}) {
    StrokeRig rig(64, 64, kind);
    rig.Type(BRUSH_EDGE, 10);
    rig.info.property.value[1] = 1;
    rig.update.colorFore = TBpp32{0, 0, 255, 255};
    rig.update.colorBG = TBpp32{255, 0, 0, 255};
    FillRect(rig.density.edge[0], r, TBpp8{255});
    if (kind == 4) {
      rig.brush.UpdateBlt32(&rig.info, &rig.update, r);
      EXPECT_EQ(rig.l32.PixelGet(20, 20).b, 255) << "swapped on 32-bit";
      EXPECT_EQ(rig.l32.PixelGet(20, 20).r, 0);
    } else {
      rig.brush.UpdateBlt64(&rig.info, &rig.update, r);
      EXPECT_EQ(rig.l64.PixelGet(20, 20).r, 65535) << "never swapped on 64-bit";
      EXPECT_EQ(rig.l64.PixelGet(20, 20).b, 0);
    }
  }
  {  // Stamp on 64 bits changes no pixel.
    StrokeRig rig(64, 64, 5);
    rig.Type(BRUSH_STAMP, 10);
    FillRect(rig.density.dens8, r, TBpp8{255});
    rig.brush.UpdateBlt64(&rig.info, &rig.update, r);
    EXPECT_EQ(rig.Layer(), rig.Copy());
  }
  {  // Air on 8 bits: the temporary eraser paints colour 0.
    StrokeRig rig(64, 64, 2);
    rig.Type(BRUSH_AIR, 10);
    FillRect(rig.c8, r, TBpp8{200});
    rig.l8.Copy(rig.c8, &r);
    FillRect(*rig.density.densU16, r, TBpp16{65535});
    rig.brush.SetTmpEraser(true);
    rig.brush.UpdateBlt8(&rig.info, &rig.update, r);
    EXPECT_EQ(rig.l8.PixelGet(20, 20).v, 0);
  }
  {  // Stamp on 32 bits: the pre-stroke layer from the brush's offset, weighted by the density.
    StrokeRig rig(64, 64, 4);
    rig.Type(BRUSH_STAMP, 10);
    rig.info.property.stampX = 5;
    rig.info.property.stampY = -3;
    rig.c32.PixelSet(25, 17, TBpp32{1, 2, 3, 255});
    rig.density.dens8.PixelSet(20, 20, TBpp8{255});
    rig.brush.UpdateBlt32(&rig.info, &rig.update, r);
    EXPECT_EQ(rig.l32.PixelGet(20, 20), (TBpp32{1, 2, 3, 255}));
  }
}

// Rows whose buffers other renderers fill (watercolour, mixing, roller, script colour mode,
// dots, air), from hand-filled buffers: the pixel under the buffer and one outside it.
TEST(DizovBrushComposite, RowsFromHandFilledBuffers) {
  const NRECT r(8, 8, 24, 24);
  const TBpp32 red{0, 0, 255, 255};
  struct Row {
    const char* name;
    int kind;
    TBrushType type;
    std::function<void(StrokeRig&)> fill;
    std::function<bool(StrokeRig&)> check;
  };
  const std::vector<Row> rows = {
      {"watercolour 32 from the 64-bit colour buffer", 4, BRUSH_WC,
       [&](StrokeRig& g) { FillRect(g.density.densU64[0], r, Bpp64(red)); },
       [](StrokeRig& g) { return g.l32.PixelGet(10, 10) == TBpp32{0, 0, 255, 255}; }},
      {"scatter 64 from the 64-bit colour buffer", 5, BRUSH_SCATTER,
       [&](StrokeRig& g) { FillRect(g.density.densU64[0], r, Bpp64(red)); },
       [](StrokeRig& g) { return g.l64.PixelGet(10, 10) == Bpp64(TBpp32{0, 0, 255, 255}); }},
      {"finger 32 copies the colour buffer", 4, BRUSH_FINGER,
       [&](StrokeRig& g) {
         g.brush.AddDirtyDensity32(&r);
         FillRect(g.density.densU64[0], r, Bpp64(TBpp32{1, 2, 3, 4}));
       },
       [](StrokeRig& g) { return g.l32.PixelGet(10, 10) == TBpp32{1, 2, 3, 4}; }},
      {"mix 8 copies the 16-bit density", 2, BRUSH_MIX,
       [&](StrokeRig& g) {
         g.brush.AddDirtyDensity8(&r);
         FillRect(g.density.densU16[0], r, TBpp16{0x4D4D});
       },
       [](StrokeRig& g) { return g.l8.PixelGet(10, 10).v == 0x4D; }},
      {"roller 32 from the 32-bit colour buffer", 4, BRUSH_ROLLER,
       [&](StrokeRig& g) { FillRect(g.density.dens32, r, red); },
       [](StrokeRig& g) { return g.l32.PixelGet(10, 10) == TBpp32{0, 0, 255, 255}; }},
      {"roller 16 from the 16-bit density", 3, BRUSH_ROLLER,
       [&](StrokeRig& g) { FillRect(g.density.densU16[0], r, TBpp16{65535}); },
       [](StrokeRig& g) { return g.l16.PixelGet(10, 10).v == 65535; }},
      {"roller 1 as the pen", 1, BRUSH_ROLLER,
       [&](StrokeRig& g) { FillRect(g.density.dens8, r, TBpp8{255}); },
       [](StrokeRig& g) { return g.l1.PixelGet(10, 10).v == 1; }},
      {"dot 32 without anti-aliasing", 4, BRUSH_DOT_AA,
       [&](StrokeRig& g) {
         g.update.antiAlias = false;
         FillRect(g.density.dens8, r, TBpp8{255});
       },
       [](StrokeRig& g) { return g.l32.PixelGet(10, 10).a == 255; }},
      {"dot 8 with anti-aliasing", 2, BRUSH_DOT_AA,
       [&](StrokeRig& g) { FillRect(g.density.dens8, r, TBpp8{255}); },
       [](StrokeRig& g) { return g.l8.PixelGet(10, 10).v == 255; }},
      {"dot 1, dark colour", 1, BRUSH_DOT_AA,
       [&](StrokeRig& g) { FillRect(g.density.dens8, r, TBpp8{255}); },
       [](StrokeRig& g) { return g.l1.PixelGet(10, 10).v == 1; }},
      {"air 16 with the foreground's density", 3, BRUSH_AIR,
       [&](StrokeRig& g) { FillRect(g.density.densU16[0], r, TBpp16{65535}); },
       [](StrokeRig& g) { return g.l16.PixelGet(10, 10).v == 65535; }},
      {"edge 16 into the layer", 3, BRUSH_EDGE,
       [&](StrokeRig& g) { FillRect(g.density.edge[0], r, TBpp8{255}); },
       [](StrokeRig& g) { return g.l16.PixelGet(10, 10).v == 65535; }},
      {"pen 16 with the 16-bit density", 3, BRUSH_PEN,
       [&](StrokeRig& g) { FillRect(g.density.densU16[0], r, TBpp16{65535}); },
       [](StrokeRig& g) { return g.l16.PixelGet(10, 10).v == 65535; }},
  };
  for (const Row& row : rows) {
    StrokeRig rig(48, 48, row.kind);
    rig.Type(row.type, 10);
    row.fill(rig);
    switch (row.kind) {
      case 5: rig.brush.UpdateBlt64(&rig.info, &rig.update, r); break;
      case 4: rig.brush.UpdateBlt32(&rig.info, &rig.update, r); break;
      case 3: rig.brush.UpdateBlt16(&rig.info, &rig.update, r); break;
      case 2: rig.brush.UpdateBlt8(&rig.info, &rig.update, r); break;
      default: rig.brush.UpdateBlt1(&rig.info, &rig.update, r); break;
    }
    EXPECT_TRUE(row.check(rig)) << row.name;
    EXPECT_EQ(DiffOutside(rig, r), 0) << row.name;
  }
}

// Script colour mode composites the colour buffers; other modes of a script brush here draw
// nothing.
TEST(DizovBrushComposite, ScriptColourMode) {
  for (int kind : {4, 5}) {
    StrokeRig rig(48, 48, kind);
    rig.Type(BRUSH_PROGRAM, 10);
    CDizovBrushScriptState::SetMode(0);
    const NRECT r(4, 4, 10, 10);
    FillRect(rig.density.dens32, r, TBpp32{0, 255, 0, 255});
    FillRect(rig.density.densU64[0], r, Bpp64(TBpp32{0, 255, 0, 255}));
    if (kind == 4) {
      rig.brush.UpdateBlt32(&rig.info, &rig.update, r);
      EXPECT_EQ(rig.l32.PixelGet(5, 5), (TBpp32{0, 255, 0, 255}));
    } else {
      rig.brush.UpdateBlt64(&rig.info, &rig.update, r);
      EXPECT_EQ(rig.l64.PixelGet(5, 5), Bpp64(TBpp32{0, 255, 0, 255}));
    }
  }
}

// Blur: sigma max(0.5, r/300 + (r/3 - r/300) p0/100) with r = size / 2, margin trunc(3 sigma + 2):
// a full weight gives the pre-stroke layer blurred with that sigma over that margin.
TEST(DizovBrushComposite, BlurCopyUsesSigmaAndMargin) {
  struct Case {
    int strength;
    double sigma;
    int margin;
  };
  for (const Case c : {Case{100, 5.0, 17}, Case{0, 0.5, 3}}) {
    StrokeRig rig(96, 96, 4);
    rig.Type(BRUSH_BLUR, 30);
    rig.info.property.value[0] = c.strength;
    const NRECT r(30, 30, 20, 20);
    FillRect(rig.density.dens8, r, TBpp8{255});
    rig.brush.UpdateBlt32(&rig.info, &rig.update, r);
    CImageTile<CImage32, 128> ref;
    ref.Resize(96, 96);
    NRECT e = r;
    e.Extend(c.margin, c.margin);
    ref.Copy(rig.c32, &e);
    CFilterInfo blur;
    blur.Set(ref, nullptr);
    blur.SetRect(&e);
    GaussBlurBox(&blur, ref, c.sigma);
    int diff = 0;
    for (int y = r.y; y < r.Bottom(); ++y) {
      for (int x = r.x; x < r.Right(); ++x) {
        const TBpp32 o = rig.l32.PixelGet(x, y), b = ref.PixelGet(x, y), base = rig.c32.PixelGet(x, y);
        if (!(o == b) && !(base.a == 0 && o.a == b.a)) ++diff;
      }
    }
    EXPECT_EQ(diff, 0) << c.strength;
    EXPECT_EQ(DiffOutside(rig, r), 0);
  }
}

// One pixel of the Gauss blend at (1, 1) with weight h; the rig's layer offset is (3, 2).
template <class T, class P>
P GaussBlendPixel(CDizovBrush& brush, T& dst, P e, P f, uint8_t h) {
  T base, blur;
  base.Resize(16, 16), blur.Resize(16, 16);
  CImageTile<CImage8, 128> w;
  w.Resize(16, 16);
  base.PixelSet(1, 1, e);
  blur.PixelSet(1, 1, f);
  w.PixelSet(1 + 3, 1 + 2, TBpp8{h});
  brush.GaussBlend(NRECT(1, 1, 1, 1), &dst, &blur, &base, &w);
  return dst.PixelGet(1, 1);
}

// (f h + e (255 - h)) / 255 truncated, per channel at every depth; weight 0 keeps the base and
// 255 gives the blurred pixel exactly, also with 16-bit channels.
TEST(DizovBrushComposite, GaussBlendWeights) {
  StrokeRig rig(16, 16, 4, 3, 2);
  CImageTile<CImage32, 128> blur, weight8;
  blur.Resize(16, 16);
  CImageTile<CImage8, 128> w;
  w.Resize(16, 16);
  const TBpp32 base{100, 100, 100, 200}, blurred{20, 40, 60, 80};
  rig.c32.PixelSet(1, 1, base);
  rig.c32.PixelSet(2, 1, base);
  rig.c32.PixelSet(3, 1, TBpp32{9, 9, 9, 0});
  for (int x = 1; x <= 4; ++x) blur.PixelSet(x, 1, blurred);
  w.PixelSet(1 + 3, 1 + 2, TBpp8{0});
  w.PixelSet(2 + 3, 1 + 2, TBpp8{255});
  w.PixelSet(3 + 3, 1 + 2, TBpp8{128});
  w.PixelSet(4 + 3, 1 + 2, TBpp8{128});
  rig.brush.GaussBlend(NRECT(0, 0, 16, 16), &rig.l32, &blur, &rig.c32, &w);
  EXPECT_EQ(rig.l32.PixelGet(1, 1), base);
  EXPECT_EQ(rig.l32.PixelGet(2, 1), blurred);
  // A transparent base takes the blurred colour; alpha (80 x 128 + 0 x 127) / 255 rounded.
  EXPECT_EQ(rig.l32.PixelGet(3, 1), (TBpp32{20, 40, 60, 40}));
  rig.brush.SetProtectAlpha(true);
  rig.c32.PixelSet(4, 1, base);
  rig.brush.GaussBlend(NRECT(4, 1, 1, 1), &rig.l32, &blur, &rig.c32, &w);
  EXPECT_EQ(rig.l32.PixelGet(4, 1).a, 200);
  // (f h + e (255 - h)) / 255 through (v + ((v + 1) >> 8) + 1) >> 8: 20380 gives 79.
  EXPECT_EQ(rig.l32.PixelGet(4, 1).r, 79);

  struct Case64 {
    TBpp64 e, f;
    uint8_t h;
    bool protect;
    TBpp64 want;
  };
  const TBpp64 e64{65535, 40000, 30000, 65535}, f64{1000, 2000, 3000, 4000};
  const Case64 cases64[] = {
      {e64, f64, 0, false, e64},
      {e64, f64, 255, false, f64},
      // r: (1000 x 128 + 65535 x 127) / 255 = 33140.96; alpha: (4000 x 128 + 65535 x 127) / 255
      // = 34646.84.
      {e64, f64, 128, false, {33140, 20925, 16447, 34646}},
      {e64, f64, 128, true, {33140, 20925, 16447, 65535}},
      // A transparent base takes the blurred colour whatever the weight.
      {{500, 600, 700, 0}, {1000, 2000, 3000, 4000}, 0, false, {1000, 2000, 3000, 0}},
  };
  StrokeRig rig64(16, 16, 5, 3, 2);
  for (const Case64& c : cases64) {
    rig64.brush.SetProtectAlpha(c.protect);
    EXPECT_EQ(GaussBlendPixel(rig64.brush, rig64.l64, c.e, c.f, c.h), c.want) << int(c.h);
  }
  struct Case8 {
    uint8_t e, f, h, want;
  };
  // 8 bits: (20 x 128 + 200 x 127) / 255 = 109.6.
  const Case8 cases8[] = {
      {200, 20, 0, 200}, {200, 20, 255, 20}, {200, 20, 128, 109}, {255, 0, 1, 254}};
  StrokeRig rig8(16, 16, 2, 3, 2);
  for (const Case8& c : cases8) {
    EXPECT_EQ(GaussBlendPixel(rig8.brush, rig8.l8, TBpp8{c.e}, TBpp8{c.f}, c.h).v, c.want)
        << int(c.h);
  }

  // A zero weight over the whole 64-bit layer leaves every pixel as it was: the brush changes
  // nothing where it never reached.
  rig64.brush.SetProtectAlpha(false);
  CImageTile<CImage64, 128> blur64;
  blur64.Resize(16, 16);
  CImageTile<CImage8, 128> none;
  none.Resize(16, 16);
  rig64.brush.GaussBlend(NRECT(0, 0, 16, 16), &rig64.l64, &blur64, &rig64.c64, &none);
  EXPECT_TRUE(rig64.Layer() == rig64.Copy());
}

TEST(DizovBrushComposite, StampMaskAndOffsets) {
  CImageTile<CImage32, 128> dst, src;
  CImageTile<CImage8, 128> mask;
  dst.Resize(32, 32), src.Resize(32, 32), mask.Resize(32, 32);
  src.PixelSet(12, 8, TBpp32{1, 2, 3, 255});
  mask.PixelSet(7, 6, TBpp8{255});
  mask.PixelSet(8, 6, TBpp8{0});
  // Pixel (5, 5): mask at (7, 6), source at (12, 8).
  CDizovBrush::BltStamp(&dst, &src, NRECT(0, 0, 32, 32), &mask, 7, 3, 2, 1);
  EXPECT_EQ(dst.PixelGet(5, 5), (TBpp32{1, 2, 3, 255}));
  int touched = 0;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) touched += dst.PixelGet(x, y).a != 0;
  }
  EXPECT_EQ(touched, 1);
  // Mask positions outside (negative) are skipped, not wrapped.
  CDizovBrush::BltStamp(&dst, &src, NRECT(0, 0, 32, 32), &mask, 0, 0, -40, -40);
  EXPECT_EQ(dst.PixelGet(5, 5), (TBpp32{1, 2, 3, 255}));
}

TEST(DizovBrushComposite, PatternRows) {
  CImage8 tone;
  tone.Resize(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) tone.PixelSet(x, y, TBpp8{0});
  }
  tone.PixelSet(1, 1, TBpp8{200});
  {  // 32-bit from an 8-bit pattern: alpha of black = the value, wrapped.
    StrokeRig rig(32, 32, 4);
    rig.Type(BRUSH_PATTERN, 10);
    rig.brush.SetStampPattern(nullptr, &tone, nullptr);
    FillRect(rig.density.dens8, NRECT(0, 0, 32, 32), TBpp8{255});
    rig.brush.UpdateBlt32(&rig.info, &rig.update, NRECT(0, 0, 32, 32));
    EXPECT_EQ(rig.l32.PixelGet(5, 5), (TBpp32{0, 0, 0, 200}));
    EXPECT_EQ(rig.l32.PixelGet(9, 13), (TBpp32{0, 0, 0, 200}));
  }
  {  // 8-bit tmpEraser: v - m g / 255 when m g >= 255.
    StrokeRig rig(32, 32, 2);
    rig.Type(BRUSH_PATTERN, 10);
    rig.brush.SetStampPattern(nullptr, &tone, nullptr);
    FillRect(rig.c8, NRECT(0, 0, 32, 32), TBpp8{150});
    FillRect(rig.density.dens8, NRECT(0, 0, 32, 32), TBpp8{128});
    rig.brush.SetTmpEraser(true);
    rig.brush.UpdateBlt8(&rig.info, &rig.update, NRECT(0, 0, 32, 32));
    EXPECT_EQ(rig.l8.PixelGet(5, 5).v, 150 - 128 * 200 / 255);
    EXPECT_EQ(rig.l8.PixelGet(6, 5).v, 150);  // g = 0: m g < 255
  }
  {  // 1 bit with make-tone never clears pixels.
    StrokeRig rig(32, 32, 1);
    rig.Type(BRUSH_PATTERN, 10);
    rig.info.property.value[1] = 1;
    rig.brush.SetStampPattern(nullptr, &tone, nullptr);
    FillRect(rig.c1, NRECT(0, 0, 32, 32), TBpp1{1});
    FillRect(rig.density.dens8, NRECT(0, 0, 32, 32), TBpp8{255});
    rig.brush.UpdateBlt1(&rig.info, &rig.update, NRECT(0, 0, 32, 32));
    EXPECT_EQ(rig.Layer(), rig.Copy());
  }
}

// Cell by cell, got against want: change counts, tiles and flat colours; the number of tile rows
// whose pixels differ.
template <class Tiled>
int CellDifferences(const Tiled& want, const Tiled& got) {
  int differ = 0;
  for (int r = 0; r < want.Rows(); ++r) {
    for (int c = 0; c < want.Columns(); ++c) {
      const int i = c + r * want.Columns();
      EXPECT_EQ(got.Counter(i).count, want.Counter(i).count) << c << "," << r;
      const auto* a = want.Tile(c, r);
      const auto* b = got.Tile(c, r);
      EXPECT_EQ(a == nullptr, b == nullptr) << c << "," << r;
      if (a == nullptr || b == nullptr) {
        if (a == b) {
          EXPECT_EQ(got.Color(c, r), want.Color(c, r)) << c << "," << r;
        }
        continue;
      }
      for (int y = 0; y < a->Height(); ++y) {
        differ += std::memcmp(a->PixelAddress(0, y), b->PixelAddress(0, y),
                              size_t(a->Width()) * sizeof(typename Tiled::PixelType)) != 0;
      }
    }
  }
  return differ;
}

// Restore and blend of a large rectangle on a 64-bit layer over a 16-bit source, where cells
// restored from a flat copy colour take a table of all source values: the same pixels, tiles,
// flat colours and change counts as restoring the whole rectangle and then blending it. The
// rectangles hold at least the cells the table needs, except the last, and cross cell edges and
// the image's; copy cells flat in several colours (the table is made again for each) and one
// a tile; source cells flat 0, flat non-zero and cut by offsets; layer cells tiles, flat in the
// copy's colour and flat in another; opaque and translucent colours, linear light, the eraser.
TEST(DizovBrushComposite, FlatCellTableMatchesRestoreThenBlend) {
  using Tiled = CImageTile<CImage64, 128>;
  constexpr int kW = 1000, kH = 760;
  const TBpp64 flats[] = {TBpp64{1000, 20000, 40000, 65535}, TBpp64{1000, 20000, 40000, 51400}, TBpp64{0, 0, 0, 0},
                          TBpp64{65535, 0, 300, 12}};
  Tiled copy;
  copy.Resize(kW, kH);
  for (int r = 0; r < copy.Rows(); ++r) {
    for (int c = 0; c < copy.Columns(); ++c) copy.SetTileColor(c, r, flats[(c + 2 * r) % 4]);
  }
  for (int y = 128; y < 256; ++y) {
    for (int x = 128; x < 256; ++x) copy.PixelSet(x, y, TBpp64{uint16_t(x * 300), uint16_t(y * 200), 777, uint16_t(x * y)});
  }
  CImageTile<CImage16, 128> src;
  src.Resize(kW + 128, kH + 128);
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      CImage16* t = src.TileAlloc(c, r);
      for (int y = 0; y < 128; ++y) {
        TBpp16* row = t->PixelAddress(0, y);
        for (int x = 0; x < 128; ++x) {
          const int px = c * 128 + x, py = r * 128 + y;
          row[x] = TBpp16{uint16_t(px * 1800 + py * 7 + px * py)};
        }
      }
    }
  }
  src.ClearTile(2, 1);
  src.SetTileColor(3, 2, TBpp16{30000});
  // Layer cells: tiles of stale stroke pixels, flat in the copy's colour, flat in another.
  Tiled base;
  base.Resize(kW, kH);
  for (int r = 0; r < base.Rows(); ++r) {
    for (int c = 0; c < base.Columns(); ++c) {
      switch ((c + r) % 3) {
        case 0: {
          CImage64* t = base.TileAlloc(c, r);
          for (int y = 0; y < 128; ++y) {
            TBpp64* row = t->PixelAddress(0, y);
            for (int x = 0; x < 128; ++x) row[x] = TBpp64{uint16_t(x), uint16_t(y), 9, 60000};
          }
          break;
        }
        case 1: base.SetTileColor(c, r, copy.Color(c, r)); break;
        default: base.SetTileColor(c, r, TBpp64{5, 5, 5, 5}); break;
      }
    }
  }
  // Both layers are painted again from base before each case (their blocks are reused).
  Tiled want, got;
  want.Resize(kW, kH);
  got.Resize(kW, kH);
  const auto paint = [&](Tiled& l) {
    for (int r = 0; r < l.Rows(); ++r) {
      for (int c = 0; c < l.Columns(); ++c) l.CopyTile(c, r, base);
    }
  };
  struct Case {
    TBltType type;
    uint16_t opacity;
    TBpp64 colour;
    bool linear;
  };
  const Case cases[] = {
      {BLT_NORMAL_DA, 52428, TBpp64{300, 30000, 65535, 65535}, false},
      {BLT_NORMAL_DA, 65535, TBpp64{300, 30000, 65535, 65535}, false},
      {BLT_NORMAL_DA, 40000, TBpp64{300, 30000, 65535, 30000}, false},
      {BLT_NORMAL_DA, 52428, TBpp64{300, 30000, 65535, 65535}, true},
      {BLT_NORMAL, 52428, TBpp64{300, 30000, 65535, 65535}, false},
      {BLT_SUB_ALPHA, 65535, TBpp64{}, false},
  };
  struct Place {
    NRECT r;
    int ox, oy;
  };
  const Place places[] = {{NRECT(0, 0, kW, kH), 0, 0},
                          {NRECT(100, 50, 880, 700), 0, 0},
                          {NRECT(0, 0, kW, kH), 128, 128},
                          {NRECT(-40, 0, kW + 80, kH), -128, 0},
                          {NRECT(130, 140, 300, 200), 0, 0},
                          {NRECT(0, 0, kW, kH), 256, 256}};
  for (const Case& k : cases) {
    for (const Place& p : places) {
      SCOPED_TRACE(::testing::Message() << "type " << k.type << " opacity " << k.opacity << " linear " << k.linear
                                        << " rect " << p.r.x << "," << p.r.y << " ofs " << p.ox << "," << p.oy);
      CBltInfo<TBpp64> rec;
      rec.type = k.type;
      rec.opacity = k.opacity;
      rec.color = k.colour;
      rec.linear = k.linear;
      CBltInfo<TBpp64> rec2 = rec;
      paint(want);
      paint(got);
      want.Copy(copy, &p.r);
      composite_detail::Blit(&rec, &want, &src, p.r, p.ox, p.oy, false);
      composite_detail::RestoreAndBlit(&rec2, &got, &copy, &src, p.r, p.ox, p.oy, false);
      EXPECT_EQ(CellDifferences(want, got), 0);
    }
  }
}

// The same for a 32-bit layer over an 8-bit source, where a single cell restored from a flat copy
// colour takes the table of 256 results: copy colours in runs of two cells along a row (the table
// is kept for the second) and one tile; source cells flat 0, flat non-zero and cut by offsets;
// layer cells tiles, flat in the copy's colour and flat in another. A textured record depends on
// the position and must go the usual way; a rectangle of one cell takes the table as well.
TEST(DizovBrushComposite, FlatCellTable32MatchesRestoreThenBlend) {
  using Tiled = CImageTile<CImage32, 128>;
  constexpr int kW = 1000, kH = 760;
  const TBpp32 flats[] = {TBpp32{200, 120, 40, 255}, TBpp32{200, 120, 40, 77}, TBpp32{0, 0, 0, 0},
                          TBpp32{255, 0, 3, 12}};
  Tiled copy;
  copy.Resize(kW, kH);
  for (int r = 0; r < copy.Rows(); ++r) {
    for (int c = 0; c < copy.Columns(); ++c) copy.SetTileColor(c, r, flats[(c / 2 + r) % 4]);
  }
  for (int y = 128; y < 256; ++y) {
    for (int x = 256; x < 384; ++x) copy.PixelSet(x, y, TBpp32{uint8_t(x * 3), uint8_t(y * 5), 77, uint8_t(x + y)});
  }
  CImageTile<CImage8, 128> src;
  src.Resize(kW + 128, kH + 128);
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      CImage8* t = src.TileAlloc(c, r);
      for (int y = 0; y < 128; ++y) {
        TBpp8* row = t->PixelAddress(0, y);
        for (int x = 0; x < 128; ++x) {
          const int px = c * 128 + x, py = r * 128 + y;
          row[x] = TBpp8{uint8_t(px % 5 == 0 ? 0 : px * 7 + py * 3 + px * py)};
        }
      }
    }
  }
  src.ClearTile(2, 1);
  src.SetTileColor(3, 2, TBpp8{140});
  Tiled base;
  base.Resize(kW, kH);
  for (int r = 0; r < base.Rows(); ++r) {
    for (int c = 0; c < base.Columns(); ++c) {
      switch ((c + r) % 3) {
        case 0: {
          CImage32* t = base.TileAlloc(c, r);
          for (int y = 0; y < 128; ++y) {
            TBpp32* row = t->PixelAddress(0, y);
            for (int x = 0; x < 128; ++x) row[x] = TBpp32{uint8_t(x), uint8_t(y), 9, 250};
          }
          break;
        }
        case 1: base.SetTileColor(c, r, copy.Color(c, r)); break;
        default: base.SetTileColor(c, r, TBpp32{5, 5, 5, 5}); break;
      }
    }
  }
  Tiled want, got;
  want.Resize(kW, kH);
  got.Resize(kW, kH);
  const auto paint = [&](Tiled& l) {
    for (int r = 0; r < l.Rows(); ++r) {
      for (int c = 0; c < l.Columns(); ++c) l.CopyTile(c, r, base);
    }
  };
  CImage8 texture(13, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) texture.PixelSet(x, y, TBpp8{uint8_t(x * 40 + y * 9)});
  }
  struct Case {
    TBltType type;
    uint8_t opacity;
    TBpp32 colour;
    bool linear, textured;
  };
  const Case cases[] = {
      {BLT_NORMAL_DA, 204, TBpp32{30, 160, 250, 255}, false, false},
      {BLT_NORMAL_DA, 255, TBpp32{30, 160, 250, 255}, false, false},
      {BLT_NORMAL_DA, 150, TBpp32{30, 160, 250, 90}, false, false},
      {BLT_NORMAL_DA, 204, TBpp32{30, 160, 250, 255}, true, false},
      {BLT_NORMAL, 204, TBpp32{30, 160, 250, 255}, false, false},
      {BLT_MUL_DA, 180, TBpp32{30, 160, 250, 255}, false, false},
      {BLT_SUB_ALPHA, 255, TBpp32{}, false, false},
      {BLT_NORMAL_DA, 204, TBpp32{30, 160, 250, 255}, false, true},
  };
  struct Place {
    NRECT r;
    int ox, oy;
  };
  const Place places[] = {{NRECT(0, 0, kW, kH), 0, 0},
                          {NRECT(100, 50, 880, 700), 0, 0},
                          {NRECT(0, 0, kW, kH), 128, 128},
                          {NRECT(-40, 0, kW + 80, kH), -128, 0},
                          {NRECT(128, 384, 128, 128), 0, 0},
                          {NRECT(0, 0, kW, kH), 256, 256}};
  for (const Case& k : cases) {
    for (const Place& p : places) {
      SCOPED_TRACE(::testing::Message() << "type " << k.type << " opacity " << int(k.opacity) << " linear "
                                        << k.linear << " texture " << k.textured << " rect " << p.r.x << ","
                                        << p.r.y << " ofs " << p.ox << "," << p.oy);
      CBltInfo<TBpp32> rec;
      rec.type = k.type;
      rec.opacity = k.opacity;
      rec.color = k.colour;
      rec.linear = k.linear;
      if (k.textured) rec.texture = &texture;
      CBltInfo<TBpp32> rec2 = rec;
      paint(want);
      paint(got);
      want.Copy(copy, &p.r);
      composite_detail::Blit(&rec, &want, &src, p.r, p.ox, p.oy, false);
      composite_detail::RestoreAndBlit(&rec2, &got, &copy, &src, p.r, p.ox, p.oy, false);
      EXPECT_EQ(CellDifferences(want, got), 0);
    }
  }
}

// The same for an 8-bit layer over an 8-bit source, where a cell restored from a flat copy value
// is written by the kernel's form over that value in one pass: copy values 0, 255 and between
// (colour and layer value a whole range apart, and on either side of each other) and one tile;
// source cells flat 0, flat non-zero, cut by offsets and cut by the source's edge under a whole
// layer cell (the tile's bytes past the edge are not 0, and the blit must not read them), bytes 0
// and 255 among the others; layer cells tiles, flat in the copy's value and flat in another.
// Records without that form (a texture, the subtraction) go the usual way.
TEST(DizovBrushComposite, FlatCell8MatchesRestoreThenBlend) {
  using Tiled = CImageTile<CImage8, 128>;
  constexpr int kW = 1000, kH = 760;
  const uint8_t flats[] = {100, 0, 255, 37};
  Tiled copy;
  copy.Resize(kW, kH);
  for (int r = 0; r < copy.Rows(); ++r) {
    for (int c = 0; c < copy.Columns(); ++c) copy.SetTileColor(c, r, TBpp8{flats[(c / 2 + r) % 4]});
  }
  for (int y = 128; y < 256; ++y) {
    for (int x = 256; x < 384; ++x) copy.PixelSet(x, y, TBpp8{uint8_t(x * 3 + y * 5)});
  }
  CImageTile<CImage8, 128> src;
  src.Resize(kW + 128, kH + 128);
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      CImage8* t = src.TileAlloc(c, r);
      for (int y = 0; y < 128; ++y) {
        for (int x = 0; x < 128; ++x) {
          const int px = c * 128 + x, py = r * 128 + y;
          t->PixelAddress(0, y)[x] = TBpp8{uint8_t(px % 5 == 0 ? 0 : px % 11 == 0 ? 255 : px * 7 + py * 3 + px * py)};
        }
      }
    }
  }
  src.ClearTile(2, 1);
  src.SetTileColor(3, 2, TBpp8{140});
  Tiled base;
  base.Resize(kW, kH);
  for (int r = 0; r < base.Rows(); ++r) {
    for (int c = 0; c < base.Columns(); ++c) {
      switch ((c + r) % 3) {
        case 0: {
          CImage8* t = base.TileAlloc(c, r);
          for (int y = 0; y < 128; ++y) {
            for (int x = 0; x < 128; ++x) t->PixelAddress(0, y)[x] = TBpp8{uint8_t(x + 2 * y)};
          }
          break;
        }
        case 1: base.SetTileColor(c, r, copy.Color(c, r)); break;
        default: base.SetTileColor(c, r, TBpp8{5}); break;
      }
    }
  }
  Tiled want, got;
  want.Resize(kW, kH);
  got.Resize(kW, kH);
  const auto paint = [&](Tiled& l) {
    for (int r = 0; r < l.Rows(); ++r) {
      for (int c = 0; c < l.Columns(); ++c) l.CopyTile(c, r, base);
    }
  };
  CImage8 texture(13, 7);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 13; ++x) texture.PixelSet(x, y, TBpp8{uint8_t(x * 40 + y * 9)});
  }
  struct Case {
    TBltType type;
    uint8_t opacity, colour;
    bool textured;
  };
  const Case cases[] = {{BLT_NORMAL, 204, 30, false},  {BLT_NORMAL, 255, 255, false}, {BLT_NORMAL, 255, 0, false},
                        {BLT_NORMAL, 150, 100, false}, {BLT_NORMAL, 0, 200, false},   {BLT_NORMAL, 204, 30, true},
                        {BLT_SUB, 255, 0, false}};
  struct Place {
    NRECT r;
    int ox, oy;
  };
  const Place places[] = {{NRECT(0, 0, kW, kH), 0, 0},
                          {NRECT(100, 50, 880, 700), 0, 0},
                          {NRECT(0, 0, kW, kH), 128, 128},
                          {NRECT(-40, 0, kW + 80, kH), -128, 0},
                          {NRECT(128, 384, 128, 128), 0, 0},
                          {NRECT(0, 0, kW, kH), 256, 256}};
  for (const Case& k : cases) {
    for (const Place& p : places) {
      SCOPED_TRACE(::testing::Message() << "type " << k.type << " opacity " << int(k.opacity) << " colour "
                                        << int(k.colour) << " texture " << k.textured << " rect " << p.r.x << ","
                                        << p.r.y << " ofs " << p.ox << "," << p.oy);
      CBltInfo<TBpp8> rec;
      rec.type = k.type;
      rec.opacity = k.opacity;
      rec.color = TBpp8{k.colour};
      if (k.textured) rec.texture = &texture;
      CBltInfo<TBpp8> rec2 = rec;
      paint(want);
      paint(got);
      want.Copy(copy, &p.r);
      composite_detail::Blit(&rec, &want, &src, p.r, p.ox, p.oy, false);
      composite_detail::RestoreAndBlit(&rec2, &got, &copy, &src, p.r, p.ox, p.oy, false);
      EXPECT_EQ(CellDifferences(want, got), 0);
    }
  }
}

// The table of a flat copy colour is kept from call to call, each thread its own: calls in a row
// whose record or copy colour differs from the call before in one thing (the table is made
// again) or in the run position alone (it may be kept) each give the pixels of restoring and then
// blending. Two threads run the row at once, each with records the other does not use.
TEST(DizovBrushCompositeThreads, FlatCellTableFollowsTheRecordFromCallToCall) {
  using Tiled = CImageTile<CImage64, 128>;
  constexpr int kSide = 512;  // the 16 whole cells the table needs
  const NRECT all(0, 0, kSide, kSide);
  CImageTile<CImage16, 128> src;
  src.Resize(kSide, kSide);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) src.PixelSet(x, y, TBpp16{uint16_t(x % 7 == 0 ? 0 : x * 1800 + y * 7 + x * y)});
  }
  const TBpp64 blue{300, 30000, 65535, 65535}, red{65535, 200, 0, 40000};
  const TBpp64 white{65535, 65535, 65535, 65535}, clear{0, 0, 0, 0};
  struct Step {
    TBltType type;
    uint16_t opacity;
    TBpp64 colour;
    bool linear;
    TBpp64 copyColour;
    int x;  // the run position the record comes with
  };
  const Step steps[] = {
      {BLT_NORMAL_DA, 52428, blue, false, white, 0},   {BLT_NORMAL_DA, 52428, blue, false, white, 77},
      {BLT_NORMAL_DA, 40000, blue, false, white, 0},   {BLT_NORMAL_DA, 40000, red, false, white, 0},
      {BLT_NORMAL_DA, 40000, red, true, white, 0},     {BLT_NORMAL, 40000, red, true, white, 0},
      {BLT_NORMAL, 40000, red, true, clear, 0},        {BLT_SUB_ALPHA, 40000, red, true, clear, 0},
      {BLT_NORMAL_DA, 40000, red, true, clear, 0},
  };
  const auto row = [&](int t) {
    Tiled copy, want, got;
    copy.Resize(kSide, kSide);
    want.Resize(kSide, kSide);
    got.Resize(kSide, kSide);
    for (int r = 0; r < want.Rows(); ++r) {
      for (int c = 0; c < want.Columns(); ++c) {
        want.SetTileColor(c, r, TBpp64{5, 5, 5, 5});
        got.SetTileColor(c, r, TBpp64{5, 5, 5, 5});
      }
    }
    for (size_t k = 0; k < std::size(steps); ++k) {
      const Step& st = steps[k];
      SCOPED_TRACE(::testing::Message() << "thread " << t << " step " << k);
      for (int r = 0; r < copy.Rows(); ++r) {
        for (int c = 0; c < copy.Columns(); ++c) copy.SetTileColor(c, r, st.copyColour);
      }
      CBltInfo<TBpp64> rec;
      rec.type = st.type;
      rec.opacity = uint16_t(st.opacity - 1000 * t);
      rec.color = st.colour;
      rec.color.g = uint16_t(rec.color.g + t);
      rec.linear = st.linear;
      rec.x = st.x;
      CBltInfo<TBpp64> rec2 = rec;
      want.Copy(copy, &all);
      composite_detail::Blit(&rec, &want, &src, all, 0, 0, false);
      composite_detail::RestoreAndBlit(&rec2, &got, &copy, &src, all, 0, 0, false);
      EXPECT_EQ(CellDifferences(want, got), 0);
    }
  };
  std::thread other(row, 1);
  row(0);
  other.join();
}

}  // namespace
}  // namespace kelm
