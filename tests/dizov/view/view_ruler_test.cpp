// The view-edge rulers: colours by theme and mirror, tick positions and classes in centimetres
// and pixels, the mirrored direction, the rotated second pass, the pointer marker and corner
// box, and the copy into the window images.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "dizov/model/dizov_system.h"
#include "dizov/view/view_aux.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_view.h"
#include "kelm/text/text_render_cache.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

// Ruler numbers (and every other text of this executable) see only the test configuration's
// fonts; set before main, so before the font library first starts.
const bool kFontsConfSet = [] {
  setenv("FONTCONFIG_FILE", VELMIO_FONTS_CONF, 1);
  return true;
}();

constexpr uint32_t kViewRulerWhite = 0xFFFFFFFFu, kViewRulerBlack = 0xFF000000u,
                   kLight = 0xFFE0E0E0u;

// Dark mode is process-wide: restored after each test.
struct DarkScope {
  explicit DarkScope(bool on) : old(CDizov::DarkMode()) { CDizov::SetDarkMode(on); }
  ~DarkScope() { CDizov::SetDarkMode(old); }
  bool old;
};

struct RulerDoc : ViewDoc {
  // 600 x 400 canvas at 72 dpi in a 400 x 300 client, centred: canvas x 0 is client x -100.
  RulerDoc() : ViewDoc(600, 400) {
    engine.dpi = 72;
    view.Resize(400, 300);
  }
  CImageViewWin32& H() { return *view.aux->rulerH; }
  CImageViewWin32& V() { return *view.aux->rulerV; }
  uint32_t HAt(int x, int y) { return H().PixelGet(x, y).Value(); }
  uint32_t VAt(int x, int y) { return V().PixelGet(x, y).Value(); }
};

// Columns of the top ruler holding a tick that reaches row top: ink in every row from there
// down to the edge lines (numbers are shorter than any tick column they could be taken for).
std::vector<int> TickColumns(RulerDoc& d, int top, uint32_t ink) {
  std::vector<int> cols;
  for (int x = 0; x < d.H().Width(); ++x) {
    bool all = true;
    for (int y = top; y < 18; ++y) all = all && d.HAt(x, y) == ink;
    if (all) cols.push_back(x);
  }
  return cols;
}

TEST(ViewRuler, StripSizesFollowTheClient) {
  RulerDoc d;
  EXPECT_EQ(d.H().Width(), 400);
  EXPECT_EQ(d.H().Height(), 20);
  EXPECT_EQ(d.V().Width(), 35);
  EXPECT_EQ(d.V().Height(), 300);
  EXPECT_EQ(d.view.aux->rulerH2->Width(), 400);
  EXPECT_EQ(d.view.aux->rulerV2->Height(), 300);
}

TEST(ViewRuler, ColoursByThemeAndMirror) {
  struct Case {
    bool dark, mirrored;
    uint32_t hBg, vBg, hInk, vInk, marker;
  };
  const Case cases[] = {
      {false, false, kViewRulerWhite, kViewRulerWhite, kViewRulerBlack, kViewRulerBlack,
       0xFFFF0000u},
      {true, false, 0xFF404040u, 0xFF404040u, kLight, kLight, kLight},
      {false, true, 0xFF202020u, kViewRulerWhite, kLight, kViewRulerBlack, kLight},
      {true, true, 0xFF202020u, 0xFF404040u, kLight, kLight, kLight},
  };
  for (const Case& c : cases) {
    DarkScope dark(c.dark);
    RulerDoc d;
    d.Info().SetUseMirror(c.mirrored);
    d.view.aux->SetRulerPos(250, 150);
    d.view.aux->UpdateRuler();
    SCOPED_TRACE(testing::Message() << "dark " << c.dark << " mirrored " << c.mirrored);
    EXPECT_EQ(d.HAt(399, 0), c.hBg);
    EXPECT_EQ(d.VAt(0, 299), c.vBg);
    EXPECT_EQ(d.HAt(399, 19), c.hInk);  // the two edge lines
    EXPECT_EQ(d.HAt(399, 18), c.hInk);
    EXPECT_EQ(d.VAt(34, 299), c.vInk);
    EXPECT_EQ(d.VAt(33, 299), c.vInk);
    // The marker at half opacity over the background, in the second strips only.
    const TBpp32 m = d.view.aux->rulerH2->PixelGet(251, 1);
    const TBpp32 mc = TBpp32::FromValue(c.marker), bg = TBpp32::FromValue(c.hBg);
    EXPECT_NEAR(m.r, (mc.r + bg.r) / 2, 2);
    EXPECT_NEAR(m.b, (mc.b + bg.b) / 2, 2);
    EXPECT_EQ(d.HAt(251, 1), c.hBg);
    EXPECT_NE(d.view.aux->rulerV2->PixelGet(30, 150).Value(), c.vBg);
  }
}

TEST(ViewRuler, CentimetresAt72DpiOnlyWholeCentimetres) {
  RulerDoc d;
  d.view.aux->UpdateRuler();
  // px = 72 / 2.54 = 28.35 window pixels per centimetre; origin at client x -100.
  const double px = 72.0 / 2.54;
  std::vector<int> expect;
  for (int k = 0; k <= 21; ++k) {
    const int p = int(std::floor(k * px - 100));
    if (k % 10 == 0 && p >= 1 && p <= 400) expect.push_back(p - 1);  // every tenth doubled
    if (p >= 0 && p < 400) expect.push_back(p);
  }
  // Long ticks reach row 4 (15 high over the 20-pixel strip); no middle (half-centimetre) or
  // short ticks.
  EXPECT_EQ(TickColumns(d, 4, kViewRulerBlack), expect);
  EXPECT_EQ(TickColumns(d, 15, kViewRulerBlack), expect);
}

TEST(ViewRuler, CentimetresCloseUpDrawEveryClass) {
  RulerDoc d;
  d.Info().SetZoom(4.0);  // 113 pixels per centimetre: short and middle ticks too
  d.Info().SetView(1100, 0);  // canvas x 0 at client x 100 - 1200 + 1100 = 0
  d.view.aux->UpdateRuler();
  double ox = 0, oy = 0;
  d.view.ImageToClient(0, 0, &ox, &oy);
  const double step = 72.0 / 2.54 * 4.0 / 10.0;
  for (int i = 1; i < 9; ++i) {
    const int p = int(std::floor(i * step + ox));
    const int top = i == 5 ? 11 : 15;  // middle 8 high, short 4 high
    SCOPED_TRACE(i);
    EXPECT_EQ(d.HAt(p, top), kViewRulerBlack);
    EXPECT_EQ(d.HAt(p, top - 1), kViewRulerWhite);
  }
}

TEST(ViewRuler, MirroredTopRulerRunsRightToLeft) {
  RulerDoc d;
  d.Info().SetUseMirror(true);
  d.view.aux->UpdateRuler();
  double ox = 0, oy = 0;
  d.view.ImageToClient(0, 0, &ox, &oy);
  EXPECT_DOUBLE_EQ(ox, 500.0);
  const double px = 72.0 / 2.54;
  std::vector<int> expect;
  for (int k = 0; k <= 21; ++k) {
    const int p = int(std::floor(-k * px + ox));
    if (p >= 0 && p < 400) expect.insert(expect.begin(), p);
    if (k % 10 == 0 && p >= 1 && p <= 400) expect.insert(expect.begin(), p - 1);
  }
  EXPECT_EQ(TickColumns(d, 4, kLight), expect);
  // The left ruler ignores the mirror.
  const int p1 = int(std::floor(3 * px + oy));
  EXPECT_EQ(d.VAt(19, p1), kViewRulerBlack);
}

TEST(ViewRuler, PixelsAtZoomOneNumberEveryHundred) {
  RulerDoc d;
  d.engine.system->rulerUnit = 2;
  d.view.aux->UpdateRuler();
  // Origin at -100: hundreds at 0, 100, 200, 300 are long, 400 lies just past the strip; tens
  // and ones are suppressed.
  EXPECT_EQ(TickColumns(d, 4, kViewRulerBlack), (std::vector<int>{0, 100, 200, 300}));
  EXPECT_EQ(TickColumns(d, 15, kViewRulerBlack), (std::vector<int>{0, 100, 200, 300}));
}

TEST(ViewRuler, PixelsCloseUpThickTensAndOnes) {
  RulerDoc d;
  d.engine.system->rulerUnit = 2;
  d.Info().SetZoom(64.0);
  d.Info().SetView(64 * 300 - 200, 0);  // canvas x 0 at client x 0
  d.view.aux->UpdateRuler();
  // Every pixel is ticked, tens doubled: columns 640 .. at 10 pixels.
  EXPECT_EQ(d.HAt(64, 16), kViewRulerBlack);
  EXPECT_EQ(d.HAt(128, 16), kViewRulerBlack);
  EXPECT_EQ(d.HAt(63, 16), kViewRulerWhite);
}

TEST(ViewRuler, RotatedSecondPassReachesTheNegativeSide) {
  for (const bool rotated : {false, true}) {
    RulerDoc d;
    d.engine.system->rulerUnit = 2;
    d.Info().SetZoom(0.5);
    if (rotated) d.Info().SetRot(3.14159265358979323846);  // origin at the right
    d.view.aux->UpdateRuler();
    double ox = 0, oy = 0;
    d.view.ImageToClient(0, 0, &ox, &oy);
    const int p0 = int(std::floor(ox));
    ASSERT_GE(p0, 50);
    ASSERT_LE(p0, 400);
    // Hundreds are 50 pixels apart; the tick 100 canvas pixels left of the origin is the second
    // pass's.
    const std::vector<int> ticks = TickColumns(d, 4, kViewRulerBlack);
    SCOPED_TRACE(rotated);
    EXPECT_NE(std::find(ticks.begin(), ticks.end(), p0), ticks.end());
    EXPECT_EQ(std::find(ticks.begin(), ticks.end(), p0 - 50) != ticks.end(), rotated);
  }
}

TEST(ViewRuler, NumbersAreDrawnThroughTheTextCache) {
  RulerDoc d;
  d.view.aux->UpdateRuler();
  EXPECT_GT(d.view.aux->textCache->Size(), 3u);
  // The "1" of the first centimetre right of its tick, in the ink.
  const int p = int(std::floor(72.0 / 2.54 * 4 - 100));
  int ink = 0;
  for (int y = 2; y < 16; ++y)
    for (int x = p + 2; x < p + 12; ++x) ink += d.H().PixelGet(x, y).r < 128;
  EXPECT_GT(ink, 3);
}

TEST(ViewRuler, CornerBoxAndCopyIntoTheWindowImages) {
  RulerDoc d;
  d.view.aux->SetRulerPos(120, 60);
  d.view.aux->UpdateRuler();
  const CImageViewWin32& v2 = *d.view.aux->rulerV2;
  // The box: background over (0, 0, 34, 19) with a frame at opacity 127 of the ink.
  EXPECT_EQ(v2.PixelGet(10, 10).Value(), kViewRulerWhite);
  EXPECT_NEAR(v2.PixelGet(10, 0).r, 128, 2);
  EXPECT_NEAR(v2.PixelGet(32, 10).r, 128, 2);
  EXPECT_NEAR(v2.PixelGet(10, 17).r, 128, 2);
  EXPECT_EQ(v2.PixelGet(33, 10).Value(), kViewRulerWhite);

  d.view.View()->Fill(TBpp32::FromValue(0xFF00FF00u));
  d.view.ViewCache()->Fill(TBpp32::FromValue(0xFF00FF00u));
  d.engine.system->rulerShow = false;
  d.view.UpdateViewRuler();
  EXPECT_EQ(d.view.ViewCache()->PixelGet(5, 5).Value(), 0xFF00FF00u);
  d.engine.system->rulerShow = true;
  d.view.aux->SetRulerPos(121, 61);
  d.view.UpdateViewRuler();
  for (CImageViewWin32* img : {d.view.ViewCache(), d.view.View()}) {
    EXPECT_EQ(img->PixelGet(200, 5), d.view.aux->rulerH2->PixelGet(200, 5));
    EXPECT_EQ(img->PixelGet(5, 200), d.view.aux->rulerV2->PixelGet(5, 200));
    EXPECT_EQ(img->PixelGet(10, 10).Value(), kViewRulerWhite);  // the corner box on top
    EXPECT_EQ(img->PixelGet(200, 100).Value(), 0xFF00FF00u);
  }
  EXPECT_NE(d.view.ViewCache()->PixelGet(122, 5).Value(), d.H().PixelGet(122, 5).Value());
  const NRECT q = d.view.Dirty().Rect(d.view.ViewCache());
  EXPECT_EQ(q.x, 0);
  EXPECT_GE(q.Right(), 400);
  EXPECT_GE(q.Bottom(), 300);
}

}  // namespace
}  // namespace kelm::view_test
