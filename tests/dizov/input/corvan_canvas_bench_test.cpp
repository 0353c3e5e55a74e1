// The stroke report's exact lines from counters set under a stepped clock: the worked examples,
// left-out and empty lines, sums that wrap or leave int's range, the effect layer's lines, the
// scatter sum of the canvas's own brush, and the brush-script log reported once. Then the canvas
// reports: labels, totals that leave some counters out or wrap, and what each clear zeroes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_program.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/diag/bench_counter_mt.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

using BenchReport = std::vector<std::wstring>;

// The piece separator of the report's lines: comma, space, ideographic space.
const std::wstring kBenchSep = L", \u3000";

uint64_t gBenchTick = 0;
uint64_t gBenchClock = 0;
uint64_t BenchTick() { return gBenchTick; }
uint64_t BenchClock() { return gBenchClock; }

class StrokeReport : public ::testing::Test {
 protected:
  void SetUp() override {
    oldTick_ = SetTickSource(BenchTick);
    oldClock_ = SetClockSource(BenchClock);
    wasOn_ = DizovBench()->Enabled();
    DizovBench()->SetEnabled(true);
    DizovBench()->ClearAll();
    canvas_.Initialize(64, 48, 72);
    brush_ = manager_.control->dizovBrush.get();
  }
  void TearDown() override {
    DizovBench()->ClearAll();
    DizovBench()->SetEnabled(wasOn_);
    SetTickSource(oldTick_);
    SetClockSource(oldClock_);
  }
  // Counter i gains ms on the tick and clock on the performance clock (either may be negative).
  static void Add(int i, int64_t ms, int64_t clock = 0) {
    gBenchTick = 1u << 20;
    gBenchClock = 1ull << 40;
    DizovBench()->Begin(i);
    gBenchTick += uint64_t(ms);
    gBenchClock += uint64_t(clock);
    DizovBench()->End(i);
  }
  BenchReport Report() { return CorvanCanvas::GetStrokeBenchResult(&canvas_); }
  // The report's lines that come before "input vertex".
  BenchReport Head() {
    BenchReport all = Report(), head;
    for (const std::wstring& l : all) {
      if (l.rfind(L"input vertex ", 0) == 0) break;
      head.push_back(l);
    }
    return head;
  }
  void SetScatter(CorvanManager& m, double v) { m.control->BrushInfo()->unified.Stroke(0).scatterTotal = v; }

  CorvanManager manager_;
  CorvanCanvas canvas_{&manager_};
  CDizovBrush* brush_ = nullptr;
  TTickSource oldTick_ = nullptr, oldClock_ = nullptr;
  bool wasOn_ = false;
};

std::wstring BrushPieces(const char* mm, const int (&ms)[5], const int (&pc)[5]) {
  const std::wstring labels[] = {L"draw ", std::wstring(mm, mm + std::char_traits<char>::length(mm)), L"view ",
                                 L"ht ", L"close "};
  std::wstring line;
  for (int k = 0; k < 5; ++k) {
    if (k) line += kBenchSep;
    line += labels[k] + std::to_wstring(ms[k]) + L" [" + std::to_wstring(pc[k]) + L" %]";
  }
  return line;
}

TEST_F(StrokeReport, AllZeroIsThreeLines) {
  SetScatter(manager_, 0);
  EXPECT_EQ(Report(), (BenchReport{L"", L"input vertex 0 -> fragment 0", L"frag len: 0 frag len 2: 0 scat sum: 0"}));
}

TEST_F(StrokeReport, BrushHandlerLineWithCutShares) {
  const struct {
    int ms[5];
    int pc[5];
  } cases[] = {
      {{120, 30, 40, 10, 0}, {60, 15, 20, 5, 0}},
      // Cut, not rounded.
      {{7, 3, 1, 0, 0}, {63, 27, 9, 0, 0}},
      // Totals cancelling to a zero sum: every share 0.
      {{5, -5, 0, 0, 0}, {0, 0, 0, 0, 0}},
      // The 32-bit sum wraps to -2147483647.
      {{2147483647, 2, 0, 0, 0}, {-100, 0, 0, 0, 0}},
      // Shares beyond int's range keep its ends.
      {{2147483647, -2147483646, 0, 0, 0}, {2147483647, std::numeric_limits<int>::min(), 0, 0, 0}},
  };
  for (const auto& c : cases) {
    DizovBench()->ClearAll();
    for (int k = 0; k < 5; ++k) Add(BENCH_BRUSH_DRAW + k, c.ms[k]);
    const BenchReport head = Head();
    ASSERT_EQ(head.size(), 2u) << c.ms[0];
    EXPECT_EQ(head[0], BrushPieces("mm ", c.ms, c.pc));
    EXPECT_EQ(head[1], L"");
  }
  // Without the draw counter the line is left out, whatever the others hold.
  DizovBench()->ClearAll();
  for (int k = 1; k < 5; ++k) Add(BENCH_BRUSH_DRAW + k, 10);
  EXPECT_EQ(Head(), BenchReport{L""});
}

TEST_F(StrokeReport, BrushEngineLine) {
  const struct {
    std::vector<std::pair<int, int>> set;
    std::wstring line;
  } cases[] = {
      {{}, L""},
      {{{BENCH_MB_LIST, 4}, {BENCH_MB_BLT_BLUR, 6}}, L"mb_list 4" + kBenchSep + L"mb_blt_blur 6"},
      {{{BENCH_MB_LIST, 4}}, L"mb_list 4" + kBenchSep},
      {{{BENCH_MB_DRAW, 1}, {BENCH_MB_BLT, 2}, {BENCH_MB_AVE, 3}, {BENCH_MB_UNDO, 5}, {BENCH_MB_LAST, -7}},
       L"mb_draw 1" + kBenchSep + L"mb_blt 2" + kBenchSep + L"mb_ave 3" + kBenchSep + L"mb_undo 5" + kBenchSep +
           L"mb_last -7" + kBenchSep},
  };
  for (const auto& c : cases) {
    DizovBench()->ClearAll();
    for (const auto& [i, ms] : c.set) Add(i, ms);
    EXPECT_EQ(Head(), BenchReport{c.line});
  }
}

TEST_F(StrokeReport, DabRendererLinesFromClockSums) {
  const struct {
    std::vector<std::pair<int, int64_t>> set;
    BenchReport lines;  // after line 2
  } cases[] = {
      {{{BENCH_MBD_ALL, 1000}, {BENCH_MBD_FLOAT, 250}, {BENCH_MBD_BLT, 125}},
       {L"mbd_all 1000" + kBenchSep + L"mbd_float 250" + kBenchSep + L"mbd_blt 125" + kBenchSep,
        L"mbd_float 25%,  mbd_blt 12%,  "}},
      // Without counter 23 both lines go.
      {{{BENCH_MBD_FLOAT, 250}, {BENCH_MBD_DRAW_TIMES, 9}}, {}},
      // Only the total and the dab count: the share line stays, empty.
      {{{BENCH_MBD_ALL, 7}, {BENCH_MBD_DRAW_TIMES, 9}}, {L"mbd_all 7" + kBenchSep + L"mbd_draw_times 9", L""}},
      // Sums past 2^31 in full; the shares in 64 bits.
      {{{BENCH_MBD_ALL, 6000000000}, {BENCH_MBD_STRETCH, 3000000000}, {BENCH_MBD_CIRCLE, 1}},
       {L"mbd_all 6000000000" + kBenchSep + L"mbd_circle 1" + kBenchSep + L"mbd_stretch 3000000000" + kBenchSep,
        L"mbd_circle 0%,  mbd_stretch 50%,  "}},
  };
  for (const auto& c : cases) {
    DizovBench()->ClearAll();
    for (const auto& [i, clock] : c.set) Add(i, 0, clock);
    BenchReport expected{L""};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(Head(), expected);
  }
}

TEST_F(StrokeReport, EffectLayerAddsTheWatercolourLine) {
  CDizovEngine* engine = canvas_.Core();
  ASSERT_NE(engine, nullptr);
  CDizovLayer* layer = engine->LayerAt(engine->ActiveIndex());
  ASSERT_NE(layer, nullptr);
  const int ms[5] = {4, 4, 0, 0, 0};
  const int pc[5] = {50, 50, 0, 0, 0};
  for (int k = 0; k < 5; ++k) Add(BENCH_BRUSH_DRAW + k, ms[k]);
  for (int k = 0; k < 5; ++k) Add(BENCH_WC_GET + k, k + 1);
  SetScatter(manager_, 0);
  for (auto type : {CDizovLayerEffect::EFFECT_WC_EDGE, CDizovLayerEffect::EFFECT_WC_EDGE2}) {
    layer->Effect().SetType(type);
    EXPECT_EQ(Report(), (BenchReport{BrushPieces("mm+wc ", ms, pc), L"", L"input vertex 0 -> fragment 0",
                                     L"wc_get 1" + kBenchSep + L"wc_ext 2" + kBenchSep + L"wc_cpy 3" + kBenchSep +
                                         L"wc_apl 4" + kBenchSep + L"wc_upd 5",
                                     L"frag len: 0 frag len 2: 0 scat sum: 0"}));
  }
  layer->Effect().SetType(CDizovLayerEffect::EFFECT_NONE);
  EXPECT_EQ(Report().size(), 4u);
}

TEST_F(StrokeReport, ScatterSumOfTheCanvassOwnBrushCutToInt) {
  // The program's shared brush holds another value: the report must not read it.
  SetScatter(*AM(), 99.0);
  const struct {
    double v;
    const wchar_t* text;
  } cases[] = {{12.75, L"12"}, {-3.5, L"-3"}, {1e12, L"2147483647"}, {-1e12, L"-2147483648"}, {std::nan(""), L"0"}};
  for (const auto& c : cases) {
    SetScatter(manager_, c.v);
    EXPECT_EQ(Report().back(), std::wstring(L"frag len: 0 frag len 2: 0 scat sum: ") + c.text) << c.v;
  }
  SetScatter(*AM(), 0.0);
}

TEST_F(StrokeReport, ScriptLogIsReportedOnceWithItsText) {
  ASSERT_NE(brush_, nullptr);
  SetScatter(manager_, 0);
  brush_->Lua(0).logLines = {"first", "\xe7\xad\x86 \xf0\x9f\x96\x8c", ""};
  const BenchReport first = Report();
  ASSERT_EQ(first.size(), 7u);
  EXPECT_EQ(BenchReport(first.begin() + 3, first.end()),
            (BenchReport{L"Brush Script Log:", L"first", L"\u7b46 \U0001f58c", L""}));
  EXPECT_TRUE(brush_->Lua(0).logLines.empty());
  EXPECT_EQ(Report().size(), 3u);
}

// A script brush drawn through the canvas's pointer entries logs three entries on its first dab
// (one of them outside ASCII, one outside the basic plane); the report after the stroke lists
// them once under their header, the next report neither.
TEST_F(StrokeReport, ScriptBrushLogThroughARealStroke) {
  velmio_test::TempFolder folder("strokelog");
  CBrushInfo info;
  info.SetType(BRUSH_PROGRAM);
  info.SetSize(6.0, true);
  const std::string script =
      "function main(x, y, p)\n"
      "  if not logged then\n"
      "    logged = true\n"
      "    bs_debug_log(\"dab one\")\n"
      "    bs_debug_log(\"\xe7\xad\x86 \xf0\x9f\x96\x8c\")\n"
      "    bs_debug_log(\"dab \" .. 3)\n"
      "  end\n"
      "  bs_ellipse(x, y, 2, 2, 0, 255, 0, 0, 255)\n"
      "end\n";
  info.property.scriptFile = folder.Write("log.bs", velmio_test::TempFolder::Bytes(script.begin(), script.end()));
  CBrushInfo* before = manager_.control->BrushInfo();
  manager_.control->SetBrushInfo(&info);
  canvas_.OnResize(64, 48);
  double x = 0, y = 0;
  canvas_.ImageToClient(20, 24, &x, &y);
  const auto type = CorvanCanvas::TOUCH_MOUSE_LEFT;
  // The clock steps past the thinning of quick mouse moves.
  gBenchTick = 1u << 20;
  canvas_.OnTouchPress(x, y, CStylusParam(1.0), 7, type);
  for (int k = 1; k <= 8; ++k) {
    gBenchTick += 20;
    canvas_.ImageToClient(20 + 3 * k, 24, &x, &y);
    canvas_.OnTouchMove(x, y, CStylusParam(1.0), 7, type);
  }
  gBenchTick += 20;
  canvas_.OnTouchRelease(x, y, CStylusParam(1.0), 7, type);
  manager_.control->SetBrushInfo(before);

  const BenchReport first = Report();
  ASSERT_GE(first.size(), 4u);
  EXPECT_EQ(BenchReport(first.end() - 4, first.end()),
            (BenchReport{L"Brush Script Log:", L"dab one", L"\u7b46 \U0001f58c", L"dab 3"}));
  const BenchReport second = Report();
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.size(), first.size() - 4);
  for (const std::wstring& l : second) EXPECT_NE(l, L"Brush Script Log:");
}

TEST_F(StrokeReport, ClearZeroesTheStrokeGroupsOnly) {
  for (int i = BENCH_BRUSH_DRAW; i <= BENCH_WC_UPD; ++i) Add(i, 3, 5);
  Add(BENCH_UV_POST, 3, 5);
  Add(BENCH_PEN_DRAW, 3, 5);
  CorvanCanvas::ClearStrokeBenchResult();
  for (int i = BENCH_BRUSH_DRAW; i <= BENCH_WC_UPD; ++i) {
    EXPECT_EQ(DizovBench()->Ms(i), 0) << i;
    EXPECT_EQ(DizovBench()->Clock(i), 0) << i;
  }
  for (int i : {int(BENCH_UV_POST), int(BENCH_PEN_DRAW)}) EXPECT_EQ(DizovBench()->Clock(i), 5) << i;
}

// The canvas reports need no canvas: only the counter sets.
class CanvasReports : public ::testing::Test {
 protected:
  void SetUp() override {
    oldTick_ = SetTickSource(BenchTick);
    wasOn_ = DizovBench()->Enabled();
    wasMtOn_ = DizovBenchMT()->Enabled();
    DizovBench()->SetEnabled(true);
    DizovBench()->ClearAll();
    DizovBenchMT()->ClearAll();
  }
  void TearDown() override {
    DizovBench()->ClearAll();
    DizovBenchMT()->ClearAll();
    DizovBench()->SetEnabled(wasOn_);
    DizovBenchMT()->SetEnabled(wasMtOn_);
    SetTickSource(oldTick_);
  }
  static void Set(int i, int64_t ms) {
    gBenchTick = 1u << 20;
    DizovBench()->Begin(i);
    gBenchTick += uint64_t(ms);
    DizovBench()->End(i);
  }
  // Column c gains ms in row r.
  static void SetMT(int r, int c, int64_t ms) {
    gBenchTick = 1u << 20;
    DizovBenchMT()->Begin(r, c);
    gBenchTick += uint64_t(ms);
    DizovBenchMT()->End(r, c);
  }
  TTickSource oldTick_ = nullptr;
  bool wasOn_ = false, wasMtOn_ = false;
};

const wchar_t kViewZero2[] =
    L"DL: onion 0,  clip buffer 0,  folder init 0,  create clip 0,  blt rect 0,  trans 0,  blt over 0,  blt folder 0,"
    L"  blt clip 0";

TEST_F(CanvasReports, ViewReportTotalLeavesOutTheCacheSteps) {
  const struct {
    int ms[10];  // counters 1 to 10
    const wchar_t* line;
  } cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       L"UV: rsz tmp 0,  ruler 0,  raster mip 0,  rm1 0,  rm2 0,  rm count 0,  draw mip 0,  draw line 0,  blt rot 0,"
       L"  post 0,  [Total] 0 ms"},
      {{5, 3, 40, 10, 12, 7, 20, 2, 0, 1},
       L"UV: rsz tmp 5,  ruler 3,  raster mip 40,  rm1 10,  rm2 12,  rm count 7,  draw mip 20,  draw line 2,"
       L"  blt rot 0,  post 1,  [Total] 71 ms"},
      // The 32-bit total wraps to the negative its low bits give.
      {{2147483647, 1, 0, 0, 0, 0, 0, 0, 0, 0},
       L"UV: rsz tmp 2147483647,  ruler 1,  raster mip 0,  rm1 0,  rm2 0,  rm count 0,  draw mip 0,  draw line 0,"
       L"  blt rot 0,  post 0,  [Total] -2147483648 ms"},
  };
  for (const auto& c : cases) {
    CorvanCanvas::ClearViewBenchResult();
    for (int k = 0; k < 10; ++k) Set(BENCH_UV_RSZ_TMP + k, c.ms[k]);
    // Counter 0 is never shown.
    Set(BENCH_UV_UNUSED, 99);
    EXPECT_EQ(CorvanCanvas::GetViewBenchResult(), (BenchReport{c.line, kViewZero2}));
  }
  // Off, the per-thread set reads zeros; on, each column adds its rows.
  SetMT(0, BENCHMT_DL_BLT_RECT, 5);
  EXPECT_EQ(CorvanCanvas::GetViewBenchResult()[1], kViewZero2);
  DizovBenchMT()->SetEnabled(true);
  SetMT(0, BENCHMT_DL_ONION, 4);
  SetMT(3, BENCHMT_DL_BLT_RECT, 5);
  SetMT(15, BENCHMT_DL_BLT_RECT, 6);
  SetMT(7, BENCHMT_DL_BLT_CLIP, 2);
  EXPECT_EQ(CorvanCanvas::GetViewBenchResult()[1],
            L"DL: onion 4,  clip buffer 0,  folder init 0,  create clip 0,  blt rect 11,  trans 0,  blt over 0,"
            L"  blt folder 0,  blt clip 2");
  // The reports read the same with counting off; the clear zeroes counter 0 and the columns too.
  DizovBench()->SetEnabled(false);
  DizovBenchMT()->SetEnabled(false);
  EXPECT_EQ(CorvanCanvas::GetViewBenchResult()[1].substr(0, 12), L"DL: onion 4,");
  CorvanCanvas::ClearViewBenchResult();
  EXPECT_EQ(DizovBench()->Ms(BENCH_UV_UNUSED), 0);
  EXPECT_EQ(CorvanCanvas::GetViewBenchResult(), (BenchReport{std::wstring(cases[0].line), kViewZero2}));
}

TEST_F(CanvasReports, BucketReportBreaksAfterTheFourthPiece) {
  EXPECT_EQ(CorvanCanvas::GetBucketBenchResult(),
            (BenchReport{L"Total: 0", L"pre 0,  rast 0,  ext 0,  shr 0",
                         L",  fld 0,  shr 0,  fld 0,  bank 0,  fill 0"}));
  for (int k = 0; k < 9; ++k) Set(BENCH_BUCKET_PRE + k, k + 1);
  EXPECT_EQ(CorvanCanvas::GetBucketBenchResult(),
            (BenchReport{L"Total: 45", L"pre 1,  rast 2,  ext 3,  shr 4", L",  fld 5,  shr 6,  fld 7,  bank 8,  fill 9"}));
  // Counters outside the group stay out of the total.
  Set(BENCH_FLOAT_RECT, 100);
  Set(BENCH_BUCKET_PRE - 1, 100);
  EXPECT_EQ(CorvanCanvas::GetBucketBenchResult()[0], L"Total: 45");
  CorvanCanvas::ClearBucketBenchResult();
  EXPECT_EQ(CorvanCanvas::GetBucketBenchResult()[0], L"Total: 0");
  EXPECT_EQ(DizovBench()->Ms(BENCH_FLOAT_RECT), 100);
}

TEST_F(CanvasReports, OneGroupReportsAndTheirClears) {
  const struct {
    std::vector<std::wstring> (*get)();
    void (*clear)();
    int first, count;
    BenchReport set, zero;  // counters first.. at 1, 2, 3, ...; all at 0
  } cases[] = {
      {CorvanCanvas::GetLassoBenchResult, CorvanCanvas::ClearLassoBenchResult, BENCH_LASSO_POLY, 9,
       {L"poly 1,  cut 2,  closed 3", L"mono 4,  pre 5,  bucket 6,  bucket times 7,  bucket2 8,  bucket2 times 9"},
       {L"poly 0,  cut 0,  closed 0", L"mono 0,  pre 0,  bucket 0,  bucket times 0,  bucket2 0,  bucket2 times 0"}},
      {CorvanCanvas::GetTransBenchResult, CorvanCanvas::ClearTransBenchResult, BENCH_TRANS_RESTORE, 6,
       {L"restore 1,  undo 2,  cut 3,  trans 4,  move 5,  edit 6"},
       {L"restore 0,  undo 0,  cut 0,  trans 0,  move 0,  edit 0"}},
      {CorvanCanvas::GetFillBenchResult, CorvanCanvas::ClearFillBenchResult, BENCH_FILL_DRAW, 6,
       {L"draw 1,  undo 2,  cut 3,  blt 4,  opt 5,  edit 6"}, {L"draw 0,  undo 0,  cut 0,  blt 0,  opt 0,  edit 0"}},
      {CorvanCanvas::GetLayerActiveBenchResult, CorvanCanvas::ClearLayerActiveBenchResult, BENCH_ACTIVE_COPY, 6,
       {L"LA: copy 1,  work 2,  parent 3,  through 4,  bound 5,  onion 6"},
       {L"LA: copy 0,  work 0,  parent 0,  through 0,  bound 0,  onion 0"}},
  };
  for (const auto& c : cases) {
    DizovBench()->ClearAll();
    EXPECT_EQ(c.get(), c.zero) << c.first;
    for (int k = 0; k < c.count; ++k) Set(c.first + k, k + 1);
    Set(c.first - 1, 50);
    Set(c.first + c.count, 50);
    EXPECT_EQ(c.get(), c.set) << c.first;
    c.clear();
    EXPECT_EQ(c.get(), c.zero) << c.first;
    // Its neighbours are not its group.
    EXPECT_EQ(DizovBench()->Ms(c.first - 1), 50) << c.first;
    EXPECT_EQ(DizovBench()->Ms(c.first + c.count), 50) << c.first;
  }
}

}  // namespace
}  // namespace kelm
