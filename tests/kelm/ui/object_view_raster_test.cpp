// The object panel over raster layers: bands, titles, the halftone preview, histograms and the
// thumbnail drawn from the fitting pyramid level.
#include <gtest/gtest.h>

#include <QDir>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "kelm/filter/histogram.h"
#include "kelm/image/img_stretch.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/object_view.h"
#include "object_host.h"
#include "panel_test_util.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/platform/qt_app.h"

namespace kelm {
namespace {

using namespace object_test;
using panel_test::Px;

constexpr int kRasW = 200;
constexpr int kRasH = 420;
constexpr int kRasK = 70;

struct RasterApp {
  RasterApp() { velmio::TestApp(); }
};

// A document of one layer of the kind, active; the panel in a kRasW x kRasH host at scale 1.
struct RasterDoc : RasterApp, engine_test::Doc {
  explicit RasterDoc(TLayerType kind, int w = 300, int h = 200) : engine_test::Doc(w, h), view(&engine) {
    Build({{kind}});
    host.resize(kRasW, kRasH);
    host.onMove = [this](int x, int y) { panel.OnMouseMove(&host, &view, x, y); };
    panel.OnResize(&host, &view, kRasW, kRasH);
  }
  CDizovLayer* Layer() { return engine.LayerAt(0); }
  void Redraw() { panel.UpdateView(&host, &view); }

  panel_test::UiScope ui{1.0};
  CDizovView view;
  CDizovViewObject panel;
  PanelHost host;
};

template <class Tiled, class Pixel>
void RasterFlat(Tiled* image, Pixel v) {
  for (int r = 0; r < image->Rows(); ++r) {
    for (int c = 0; c < image->Columns(); ++c) image->SetTileColor(c, r, v);
  }
}

TEST(ObjectRaster, BandUnderThePointerByLayerKind) {
  struct BandCase {
    TLayerType kind;
    int y;
    int band32, band8, band1;
  };
  const std::vector<BandCase> cases = {
      {LAYER_32BPP, 0, 0, -1, -1},         {LAYER_32BPP, kRasK - 1, 0, -1, -1},
      {LAYER_32BPP, kRasK, 1, -1, -1},     {LAYER_32BPP, 2 * kRasK - 1, 1, -1, -1},
      {LAYER_32BPP, 2 * kRasK, -1, -1, -1}, {LAYER_64BPP, 5, -1, -1, -1},
      {LAYER_64BPP, kRasK + 5, -1, -1, -1}, {LAYER_8BPP, kRasK - 1, -1, 0, -1},
      {LAYER_8BPP, kRasK, -1, 1, -1},      {LAYER_1BPP, kRasK - 1, -1, -1, 0},
      {LAYER_1BPP, kRasK, -1, -1, -1},     {LAYER_16BPP, 5, -1, -1, -1},
  };
  for (const BandCase& c : cases) {
    RasterDoc d(c.kind);
    EXPECT_EQ(d.panel.Mode(), 0);
    MoveTo(&d.host, 10, c.y, false);
    EXPECT_EQ(d.panel.Band32(), c.band32) << int(c.kind) << " y " << c.y;
    EXPECT_EQ(d.panel.Band8(), c.band8) << int(c.kind) << " y " << c.y;
    EXPECT_EQ(d.panel.Band1(), c.band1) << int(c.kind) << " y " << c.y;
    // Every move starts over: outside the panel's width nothing is marked.
    MoveTo(&d.host, kRasW + 3, c.y, false);
    EXPECT_EQ(d.panel.Band32() + d.panel.Band8() + d.panel.Band1(), -3);
  }
}

TEST(ObjectRaster, TheMarkedBandIsFramedInRed) {
  RasterDoc d(LAYER_32BPP);
  const CImageViewWin32& p = d.panel.Panel();
  const uint32_t plain = Px(p, 1, kRasK + 30);
  MoveTo(&d.host, 10, kRasK + 2, false);
  // The inner ring, one pixel inside band 2: red at 96 over the dark RGB histogram.
  EXPECT_GT(p.PixelGet(1, kRasK + 30).r, TBpp32::FromValue(plain).r);
  EXPECT_LT(p.PixelGet(1, kRasK + 30).g, TBpp32::FromValue(plain).g);
  EXPECT_EQ(Px(p, 2, kRasK + 30), Px(p, 2, kRasK + 31)) << "two rings only";
  RasterDoc d64(LAYER_64BPP);
  const uint32_t before = Px(d64.panel.Panel(), 1, kRasK + 30);
  MoveTo(&d64.host, 10, kRasK + 2, false);
  EXPECT_EQ(Px(d64.panel.Panel(), 1, kRasK + 30), before) << "64-bit layers are never marked";
}

// Every band title reads the interface language; English keeps the words the panel was designed
// with.
TEST(ObjectRaster, TitlesReadTheInterfaceLanguage) {
  struct TitleCase {
    int language;
    const wchar_t* histogram;
    const wchar_t* histogramRGB;
    const wchar_t* none;
    const wchar_t* xline45;
    const wchar_t* circle60;
    const wchar_t* yline85;
    const wchar_t* binarization60;
  };
  const TitleCase cases[] = {
      {SLOCALE_ENGLISH, L"Histogram", L"Histogram (RGB)", L"Halftone / None", L"Halftone / XLine (45L)",
       L"Halftone / Circle (60L)", L"Halftone / YLine (85L)", L"Binarization Setting (60L)"},
      {SLOCALE_JAPANESE, L"ヒストグラム", L"ヒストグラム (RGB)", L"ハーフトーン / なし",
       L"ハーフトーン / 横ライン (45L)", L"ハーフトーン / 網点 (60L)", L"ハーフトーン / 縦ライン (85L)",
       L"二値化設定 (60L)"},
      {SLOCALE_CHINESE, L"直方图", L"直方图 (RGB)", L"网点 / 无", L"网点 / 横线 (45L)", L"网点 / 圆点 (60L)",
       L"网点 / 竖线 (85L)", L"二值化设置 (60L)"},
  };
  RasterDoc d(LAYER_8BPP);  // before the language: the engine fixture sets English
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.language);
    SetSLocale(c.language);
    EXPECT_EQ(CDizovViewObject::HistogramTitle(0), c.histogram);
    EXPECT_EQ(CDizovViewObject::HistogramTitle(1), c.histogramRGB);
    const std::pair<THalftoneType, int> screens[] = {
        {HALFTONE_NONE, 60}, {HALFTONE_XLINE, 45}, {HALFTONE_CIRCLE, 60}, {HALFTONE_YLINE, 85}};
    const wchar_t* const halftone[] = {c.none, c.xline45, c.circle60, c.yline85};
    for (size_t i = 0; i < std::size(screens); ++i) {
      d.Layer()->SetHalftone(screens[i].first, screens[i].second, true);
      EXPECT_EQ(CDizovViewObject::HalftoneTitle(*d.Layer()), halftone[i]);
    }
    CDither dither;
    EXPECT_EQ(CDizovViewObject::BinarizationTitle(&dither), c.binarization60);
    dither.SetType(DITHER_ORDER);
    EXPECT_EQ(CDizovViewObject::BinarizationTitle(&dither) + L" (60L)", c.binarization60);
  }
  SetSLocale(SLOCALE_ENGLISH);
}

// Band 2 of an 8-bit layer: without a screen the plain ramp, white to black across; with one,
// every pixel is bit 0 of the layer's own DitherPixel at its panel position, and the title sits
// on a white strip 16 pixels high.
TEST(ObjectRaster, HalftoneBandIsTheLayersOwnScreenOfTheRamp) {
  RasterDoc plain(LAYER_8BPP);
  const CImageViewWin32& pp = plain.panel.Panel();
  const int yMid = kRasK + kRasK / 2;
  for (int x = 1; x < kRasW - 1; x += 13) {
    const int grey = int(pp.PixelGet(x, yMid).r);
    EXPECT_NEAR(grey, 255 - 255 * x / kRasW, 3) << x;
    EXPECT_EQ(Px(pp, x, yMid), Px(pp, x, 2 * kRasK - 3)) << "a horizontal ramp";
  }
  const uint32_t rampUnderTitle = Px(pp, kRasW - 20, kRasK + 8);

  RasterDoc d(LAYER_8BPP);
  d.Layer()->SetHalftone(HALFTONE_XLINE, 60, true);
  d.Redraw();
  const CImageViewWin32& p = d.panel.Panel();
  CImage32 ramp(kRasW, 2 * kRasK);
  ramp.Fill(TBpp32::FromValue(0xFFFFFFFFu));  // the panel the preview is drawn into is painted
  CDizovViewObject::DrawHalftonePreview(&ramp, 0, kRasK, kRasW, kRasK, nullptr);
  int black = 0, checked = 0;
  for (int y = kRasK + 17; y < 2 * kRasK - 1; ++y) {
    for (int x = 1; x < kRasW - 1; ++x) {
      const int density = 255 - ramp.PixelGetY(x, y);
      const bool dot = (d.Layer()->halftoneData.DitherPixel(x, y, density) & 1) != 0;
      ASSERT_EQ(Px(p, x, y), dot ? 0xFF000000u : 0xFFFFFFFFu) << x << ", " << y;
      black += dot;
      ++checked;
    }
  }
  EXPECT_GT(black, checked / 4);
  EXPECT_LT(black, checked * 3 / 4);
  // Under the title: the screened pixel under white at 220, where the plain ramp shows bare.
  EXPECT_LT(TBpp32::FromValue(rampUnderTitle).r, 60);
  EXPECT_GE(p.PixelGet(kRasW - 20, kRasK + 8).r, 220);
  // Kept beside the test executable as an artefact of the run.
  QDir().mkpath(QStringLiteral("artefacts"));
  d.host.grab().save(QStringLiteral("artefacts/object_raster.png"));
}

TEST(ObjectRaster, HalftonePreviewWorksWithoutAPanel) {
  CImage32 image(64, 32);
  image.Fill(TBpp32::FromValue(0xFF123456u));
  // y = 0: the ramp runs to (w, h), a diagonal; y = h would run straight across.
  CDizovViewObject::DrawHalftonePreview(&image, 0, 0, 64, 32, nullptr);
  EXPECT_EQ(image.PixelGet(0, 0).Value(), 0xFFFFFFFFu);
  EXPECT_GT(image.PixelGet(10, 0).r, image.PixelGet(10, 31).r);
  CImage32 across(64, 64);
  across.Fill(TBpp32::FromValue(0));
  CDizovViewObject::DrawHalftonePreview(&across, 0, 32, 64, 32, nullptr);
  EXPECT_EQ(across.PixelGet(10, 32).Value(), across.PixelGet(10, 63).Value());
  EXPECT_EQ(across.PixelGet(10, 0).Value(), 0u) << "outside the rectangle untouched";
}

TEST(ObjectRaster, HistogramBandIsDrawHistogramStretched) {
  RasterDoc d(LAYER_8BPP);
  std::vector<unsigned long long>& h = d.Layer()->histValue;
  h.assign(256, 0);
  for (int i = 0; i < 256; ++i) h[size_t(i)] = static_cast<unsigned long long>((i * 37) % 101 + (i == 200 ? 900 : 0));
  d.Redraw();
  CImage32 bars(256, kRasK);
  DrawHistogram(h.data(), &bars, 1.0, TBpp32::FromValue(0xFFA0A0A0u), TBpp32::FromValue(0xFFFFFFFFu), 0, 255);
  CImage32 want(kRasW - 2, kRasK - 2);
  Stretch(&want, &bars, 0, 0, kRasW - 2, kRasK - 2, STRETCH_AREA_COVER, nullptr);
  const CImageViewWin32& p = d.panel.Panel();
  for (int y = kRasK / 2 + 1; y < kRasK - 1; ++y) {
    for (int x = 1; x < kRasW - 1; ++x) {
      ASSERT_EQ(Px(p, x, y), want.PixelGet(x - 1, y - 1).Value()) << x << ", " << y;
    }
  }
  // The middle mark: blue at 32 down to K/2 only.
  EXPECT_NE(Px(p, kRasW / 2, 20), want.PixelGet(kRasW / 2 - 1, 19).Value());
  // The band frame: black at 128 on the band's edge.
  EXPECT_NE(Px(p, 0, kRasK - 1), want.PixelGet(0, kRasK - 3).Value());
}

TEST(ObjectRaster, MaskBeingEditedShowsOnlyItsThumbnail) {
  RasterDoc d(LAYER_32BPP);
  CDizovLayerMask* m = d.Layer()->CreateMask();
  ASSERT_NE(m, nullptr);
  RasterFlat(&m->image, TBpp16{65535});
  m->OnUpdate();
  ASSERT_TRUE(d.Layer()->OpMask());
  d.Redraw();
  const CImageViewWin32& p = d.panel.Panel();
  const uint32_t outside = CDizovUI::ListOutside().Value();
  EXPECT_EQ(Px(p, 10, 4), outside);
  EXPECT_EQ(Px(p, 10, 5), 0xFF000000u);
  const int thumbH = 200 * kRasW / 300;
  EXPECT_EQ(Px(p, kRasW - 1, 5 + thumbH - 1), 0xFF000000u);
  EXPECT_EQ(Px(p, 10, 5 + thumbH), outside);
}

TEST(ObjectRaster, ThumbnailsByLayerKind) {
  struct ThumbCase {
    TLayerType kind;
    int y0;
  };
  for (const ThumbCase& c : std::vector<ThumbCase>{{LAYER_32BPP, 2 * kRasK + 5},
                                                  {LAYER_64BPP, 2 * kRasK + 5},
                                                  {LAYER_8BPP, 2 * kRasK + 5},
                                                  {LAYER_1BPP, kRasK + 5}}) {
    RasterDoc d(c.kind, 100, 50);
    CDizovLayer& l = *d.Layer();
    RasterFlat(&l.img32, TBpp32::FromValue(0xFF2050A0u));
    RasterFlat(&l.img64, Bpp64(TBpp32::FromValue(0xFF2050A0u)));
    RasterFlat(&l.img8, TBpp8{255});
    RasterFlat(&l.img1, TBpp1{255});
    l.OnUpdate();
    d.Redraw();
    const CImageViewWin32& p = d.panel.Panel();
    const uint32_t want = c.kind == LAYER_32BPP || c.kind == LAYER_64BPP ? 0xFF2050A0u : 0xFF000000u;
    // 100 x 50 stretched to the panel's width: 200 x 100 from y0, a 1-bit layer's nearest.
    EXPECT_EQ(Px(p, 3, c.y0), want) << int(c.kind);
    EXPECT_EQ(Px(p, kRasW - 1, c.y0 + 99), want) << int(c.kind);
    EXPECT_EQ(Px(p, 3, c.y0 + 100), CDizovUI::ListOutside().Value()) << int(c.kind);
    EXPECT_EQ(Px(p, 3, c.y0 - 1), CDizovUI::ListOutside().Value()) << int(c.kind);
  }
}

// A large layer's thumbnail comes from the level that fits the panel alone: the full image and
// every other level hold other colours than the chosen one, and only its colour shows.
TEST(ObjectRaster, LargeLayerThumbnailReadsOnlyTheFittingLevel) {
  RasterDoc d(LAYER_32BPP, 4096, 4096);
  CDizovLayer& l = *d.Layer();
  const int level = CMipmapStatic<10>::FitLevel(4096, 4096, kRasW, int(kRasW * 1.5));
  ASSERT_EQ(level, 4);
  RasterFlat(&l.img32, TBpp32::FromValue(0xFFFF0000u));
  for (int k = 1; k <= 10; ++k) {
    RasterFlat(l.mip32.levels[k], TBpp32::FromValue(k == level ? 0xFF00FF00u : 0xFF0000FFu));
  }
  d.Redraw();
  const CImageViewWin32& p = d.panel.Panel();
  for (int y = 2 * kRasK + 5; y < 2 * kRasK + 5 + kRasW; y += 7) {
    for (int x = 0; x < kRasW; x += 9) ASSERT_EQ(Px(p, x, y), 0xFF00FF00u) << x << ", " << y;
  }
}

}  // namespace
}  // namespace kelm
