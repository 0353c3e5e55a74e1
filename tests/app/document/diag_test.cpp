// The document window's stroke and scroll diagnostics: the point line's format (checked against
// the C library's own fixed notation), the stroke report's sections by switch and layer kind,
// the cache line, and that nothing reaches the log while it is hidden although the timing
// counters are still cleared after every stroke.

// First: its member "slots" is a keyword macro once a Qt header is in.
#include "dizov/view/view_tile_cache.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <clocale>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_pen.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/stroke.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

using V = std::vector<std::string>;

kelm::CStrokePoint Point(double x, double y, double p, uint64_t t) {
  kelm::CStrokePoint pt(x, y, p);
  pt.time = t;
  return pt;
}

TEST(StrokeLogLine, WorkedValues) {
  const struct {
    int index;
    kelm::CStrokePoint point;
    uint64_t start;
    const char* line;
  } cases[] = {
      {3, Point(120.5, 64.25, 0.5, 1016), 1000, "3:  X 120.50  Y 64.25  P 0.5000  [16 ms]"},
      {0, Point(0, 0, 0, 7), 7, "0:  X 0.00  Y 0.00  P 0.0000  [0 ms]"},
      // A point stamped before the stroke began: the minus sign stays.
      {12, Point(-3.5, 2.675, 1.0, 990), 1000, "12:  X -3.50  Y 2.67  P 1.0000  [-10 ms]"},
      // Only the low 32 bits of the difference count.
      {1, Point(1, 2, 0.12345, 0x100000010ull + 5), 5, "1:  X 1.00  Y 2.00  P 0.1235  [16 ms]"},
      {99999, Point(32760.999, 0.004999, 0.25, 2000), 1000, "99999:  X 32761.00  Y 0.00  P 0.2500  [1000 ms]"},
  };
  for (const auto& c : cases) EXPECT_EQ(StrokeLogStr(c.index, &c.point, c.start), c.line);
}

TEST(StrokeLogLine, MatchesTheCLibraryUnderAnyLocale) {
  // A locale with a decimal comma, where there is one: the line must not follow it.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  // Without the locale (reported as missing) the lines are still checked under the C locale.
  const bool german = velmio::testing_deps::HaveGermanLocale();
  if (german) {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  }
  std::mt19937_64 rng(43);
  std::uniform_real_distribution<double> coord(-5000.0, 40000.0), pressure(0.0, 1.0);
  for (int i = 0; i < 500; ++i) {
    const kelm::CStrokePoint p = Point(coord(rng), coord(rng), pressure(rng), 5000 + rng() % 3000);
    const std::string line = StrokeLogStr(i, &p, 6000);
    std::setlocale(LC_ALL, "C");
    char expected[160];
    std::snprintf(expected, sizeof expected, "%d:  X %.2f  Y %.2f  P %.4f  [%d ms]", i, p.x, p.y, p.pressure,
                  int(int64_t(p.time) - 6000));
    if (german) std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(line, expected);
  }
  std::setlocale(LC_ALL, previous.c_str());
}

uint64_t gNow = 10000;
uint64_t Clock() { return gNow; }

class Diagnostics : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    // The watch timer resets the dispatcher's key state on a tick: not in the middle of a test.
    for (QTimer* t : {MainForm->TimerWatch, MainForm->TimerScroll, MainForm->TimerAnt}) t->stop();
    previous_ = kelm::SetTickSource(Clock);
    wasEnabled_ = kelm::DizovBench()->Enabled();
    kelm::DizovBench()->SetEnabled(true);
    FormDebugLog->Lines.clear();
  }
  void TearDown() override {
    kelm::DizovBench()->SetEnabled(wasEnabled_);
    kelm::SetTickSource(previous_);
    MainForm->HelpDevDebugStrokeVertexItem->setChecked(false);
    MainForm->HelpDevDebugStrokeFragmentItem->setChecked(false);
    FormDebugLog->hide();
    MdiFixture::TearDown();
  }
  // Counter i gains ms milliseconds on the stepped clock.
  static void Time(int i, uint64_t ms) {
    kelm::DizovBench()->Begin(i);
    gNow += ms;
    kelm::DizovBench()->End(i);
  }
  kelm::TTickSource previous_ = nullptr;
  bool wasEnabled_ = false;
};

// What follows the view report's two lines, after the first "Stroke Bench:" (the stroke
// report's length depends on the counters).
V AfterBench(const V& lines) {
  V rest;
  size_t i = 0;
  while (i < lines.size() && lines[i] != "Stroke Bench:") ++i;
  EXPECT_LT(i, lines.size());
  while (i < lines.size() && lines[i] != "View Bench:") ++i;
  if (i + 1 + 2 > lines.size()) {
    ADD_FAILURE() << "no view report";
    return rest;
  }
  EXPECT_EQ(lines[i - 1], "");
  EXPECT_EQ(lines[i + 1].rfind("UV: rsz tmp ", 0), 0u);
  EXPECT_EQ(lines[i + 2].rfind("DL: onion ", 0), 0u);
  rest.assign(lines.begin() + long(i + 3), lines.end());
  return rest;
}

TEST_F(Diagnostics, HiddenLogWritesNothingButClearsTheTimings) {
  TMDIChild* w = NewDoc(100, 80);
  ASSERT_NE(w, nullptr);
  Time(kelm::BENCH_BRUSH_DRAW, 7);
  Time(kelm::BENCH_UV_RASTER_MIP, 3);
  w->StrokeDebugLog(true);
  EXPECT_TRUE(FormDebugLog->Lines.empty());
  EXPECT_EQ(kelm::DizovBench()->Ms(kelm::BENCH_BRUSH_DRAW), 0);
  EXPECT_EQ(kelm::DizovBench()->Ms(kelm::BENCH_UV_RASTER_MIP), 0);
  // Shown but not asked to write: still nothing, still cleared.
  FormDebugLog->show();
  Time(kelm::BENCH_MB_DRAW, 5);
  w->StrokeDebugLog(false);
  EXPECT_TRUE(FormDebugLog->Lines.empty());
  EXPECT_EQ(kelm::DizovBench()->Ms(kelm::BENCH_MB_DRAW), 0);
}

TEST_F(Diagnostics, TimingsOfOneStrokeOnly) {
  TMDIChild* w = NewDoc(100, 80);
  ASSERT_NE(w, nullptr);
  FormDebugLog->show();
  Time(kelm::BENCH_BRUSH_DRAW, 7);
  Time(kelm::BENCH_MB_BLT, 2);
  Time(kelm::BENCH_UV_RASTER_MIP, 3);
  w->StrokeDebugLog(true);
  const V& l = FormDebugLog->Lines;
  // The stroke report's lines reach the log as UTF-8, the ideographic space of its separator too.
  const std::string sep = ", \xe3\x80\x80";
  ASSERT_EQ(l.size(), 1u + 4 + 1 + 1 + 2 + 1);
  EXPECT_EQ(l[0], "Stroke Bench:");
  EXPECT_EQ(l[1], "draw 7 [100 %]" + sep + "mm 0 [0 %]" + sep + "view 0 [0 %]" + sep + "ht 0 [0 %]" + sep +
                      "close 0 [0 %]");
  EXPECT_EQ(l[2], "mb_blt 2" + sep);
  EXPECT_EQ(l[3].rfind("input vertex ", 0), 0u) << l[3];
  EXPECT_EQ(l[4].rfind("frag len: ", 0), 0u) << l[4];
  EXPECT_EQ(l[5], "");
  EXPECT_EQ(l[6], "View Bench:");
  EXPECT_EQ(l[7].rfind("UV: rsz tmp 0,  ruler 0,  raster mip 3,  ", 0), 0u) << l[7];
  EXPECT_EQ(l[7].substr(l[7].size() - 15), ",  [Total] 3 ms") << l[7];
  EXPECT_EQ(l.back(), "");
  // The next report starts from zero: no brush-handler line, an empty engine line.
  FormDebugLog->Lines.clear();
  w->StrokeDebugLog(true);
  ASSERT_EQ(FormDebugLog->Lines.size(), 1u + 3 + 1 + 1 + 2 + 1);
  EXPECT_EQ(FormDebugLog->Lines[1], "");
  EXPECT_EQ(FormDebugLog->Lines[6].rfind("UV: rsz tmp 0,  ruler 0,  raster mip 0,  ", 0), 0u);
}

TEST_F(Diagnostics, StrokeLogWithEmptyStrokesGivesTheHeadingsOnly) {
  TMDIChild* w = NewDoc(100, 80);
  ASSERT_NE(w, nullptr);
  FormDebugLog->show();
  MainForm->HelpDevDebugStrokeVertexItem->setChecked(true);
  w->StrokeDebugLog(true);
  EXPECT_EQ(AfterBench(FormDebugLog->Lines), (V{"", "Raw Stroke:", "", "Draw Stroke:", ""}));
}

TEST_F(Diagnostics, AStrokeWritesItsPointsAndDabs) {
  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  FormDebugLog->show();
  MainForm->HelpDevDebugStrokeVertexItem->setChecked(true);
  MainForm->HelpDevDebugStrokeFragmentItem->setChecked(true);
  QWidget* c = w->Canvas;
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 6; ++i) {
    gNow += 8;
    Mouse(c, QEvent::MouseMove, x + 9 * i, y + 3 * i, Qt::NoButton, Qt::LeftButton);
  }
  gNow += 8;
  Mouse(c, QEvent::MouseButtonRelease, x + 54, y + 18, Qt::LeftButton, Qt::NoButton);

  // The release wrote the report (the stroke worker is off here).
  const V rest = AfterBench(FormDebugLog->Lines);
  const kelm::CStroke& raw = w->ac->Event()->Brush()->RawInput();
  const std::vector<kelm::CStrokePoint>& drawn = w->ac->Event()->Brush()->DrawnPoints();
  ASSERT_GT(raw.Num(), 1);
  ASSERT_GE(rest.size(), size_t(2 + raw.Num() + 2 + drawn.size() + 2));
  EXPECT_EQ(rest[0], "");
  EXPECT_EQ(rest[1], "Raw Stroke:");
  const uint64_t start = raw.Data(0)->time;
  for (int i = 0; i < raw.Num(); ++i) EXPECT_EQ(rest[size_t(2 + i)], StrokeLogStr(i, raw.Data(i), start));
  EXPECT_EQ(rest[2].substr(rest[2].size() - 6), "[0 ms]");
  size_t k = size_t(2 + raw.Num());
  EXPECT_EQ(rest[k], "");
  EXPECT_EQ(rest[k + 1], "Draw Stroke:");
  k += 2 + drawn.size();
  EXPECT_EQ(rest[k], "");
  EXPECT_EQ(rest[k + 1], "Draw Fragment:");
  // Every dab line has pressure 1 and time 0; a raster layer has no pen section.
  size_t dabs = 0;
  for (k += 2; k < rest.size() && !rest[k].empty(); ++k, ++dabs) {
    EXPECT_NE(rest[k].find("  P 1.0000  [0 ms]"), std::string::npos) << rest[k];
  }
  EXPECT_GT(dabs, 0u);
  EXPECT_EQ(k + 1, rest.size());
  for (const std::string& line : rest) EXPECT_NE(line, "Draw Fragment (Pen):");
}

TEST_F(Diagnostics, APenLayerAddsItsLastStrokesDabs) {
  TMDIChild* w = NewDoc(300, 200, 350, kelm::LAYER_PEN);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(ActLayer(), nullptr);
  ASSERT_TRUE(ActLayer()->IsPen());
  FormDebugLog->show();
  MainForm->HelpDevDebugStrokeFragmentItem->setChecked(true);
  QWidget* c = w->Canvas;
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 5; ++i) Mouse(c, QEvent::MouseMove, x + 10 * i, y, Qt::NoButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseButtonRelease, x + 50, y, Qt::LeftButton, Qt::NoButton);
  const kelm::CDizovLayerPen& pen = ActLayer()->Pen();
  ASSERT_FALSE(pen.objects.empty());
  const V rest = AfterBench(FormDebugLog->Lines);
  size_t at = rest.size();
  for (size_t i = 0; i < rest.size(); ++i)
    if (rest[i] == "Draw Fragment (Pen):") at = i;
  ASSERT_LT(at, rest.size());
  EXPECT_EQ(rest[at - 1], "");
  // One line per dab of the layer's last stroke, then the report's closing empty line.
  EXPECT_EQ(rest.size() - (at + 1) - 1, pen.objects.back().fragments.size());
}

// A zoom step from the keyboard logs its time, then the view's two benchmark lines of the zoom
// alone and an empty line; the frame's refresh of the document's view logs "MU_CHILD: ", an
// empty line and the same two lines of that redraw.
TEST_F(Diagnostics, ZoomAndViewRefreshLogTheViewBench) {
  TMDIChild* w = NewDoc(100, 80);
  ASSERT_NE(w, nullptr);
  FormDebugLog->show();
  QCoreApplication::processEvents();
  w->Canvas->setFocus();
  const auto viewBench = [](const V& l, size_t at) {
    ASSERT_LT(at + 1, l.size());
    // Counters from before the step are cleared first: the stepped clock stood still since.
    EXPECT_EQ(l[at].rfind("UV: rsz tmp 0,  ruler 0,  raster mip 0,  ", 0), 0u) << l[at];
    EXPECT_TRUE(QString::fromStdString(l[at]).endsWith(",  [Total] 0 ms")) << l[at];
    EXPECT_EQ(l[at + 1].rfind("DL: onion ", 0), 0u) << l[at + 1];
  };
  const V& l = FormDebugLog->Lines;
  const double zoom = w->ac->View()->Info()->Zoom();
  Time(kelm::BENCH_UV_RASTER_MIP, 3);
  QTest::keyClick(MainForm->windowHandle(), Qt::Key_Semicolon, Qt::ControlModifier);
  EXPECT_NE(w->ac->View()->Info()->Zoom(), zoom);
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "ZoomInOut: 0 [ms]");
  EXPECT_EQ(l[1], "");
  viewBench(l, 2);
  EXPECT_EQ(l[4], "");

  // The View menu's animation mode redraws the document's view through the frame's refresh.
  FormDebugLog->Lines.clear();
  Time(kelm::BENCH_UV_RASTER_MIP, 3);
  Q_EMIT MainForm->ViewItem->aboutToShow();
  ASSERT_TRUE(MainForm->ActionViewOnion->isEnabled());
  MainForm->ActionViewOnion->trigger();
  ASSERT_GE(l.size(), 5u);
  EXPECT_EQ(l[0], "MU_CHILD: 0 [ms]");
  EXPECT_EQ(l[1], "");
  viewBench(l, 2);
  // The navigator's timed relayout follows, and the refresh's closing empty line.
  EXPECT_EQ(l[4], "MU_NAVI_R: 0 [ms]");
  EXPECT_EQ(l.back(), "");
}

TEST_F(Diagnostics, CacheLineOnlyWhileTheLogShows) {
  TMDIChild* w = NewDoc(400, 300);
  ASSERT_NE(w, nullptr);
  const kelm::CDizovViewGPU* cache = w->ac->View()->GPU();
  ASSERT_NE(cache, nullptr);
  FormDebugLog->Labels[2] = "worker line";
  w->ScrollDebugLog(true);
  EXPECT_EQ(FormDebugLog->Labels[2], "worker line");
  FormDebugLog->show();
  w->ScrollDebugLog(false);
  EXPECT_EQ(FormDebugLog->Labels[2], "worker line");
  w->ScrollDebugLog(true);
  EXPECT_EQ(FormDebugLog->Labels[2], "GPU Cache: " + std::to_string(cache->hitPercent) + " % , " +
                                         std::to_string(int(cache->CacheMB())) + "/" +
                                         std::to_string(int(cache->MaxCacheMB())) + " [MB]");
  // A pointer move over the canvas refreshes it.
  FormDebugLog->Labels[2].clear();
  Mouse(w->Canvas, QEvent::MouseMove, 20, 20, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(FormDebugLog->Labels[2].rfind("GPU Cache: ", 0), 0u);
}

}  // namespace
}  // namespace app_test
