// The controller's timing reports for the diagnostic log and the stroke benchmark: the stroke's
// counters with the canvas's stroke, dabs and brush-script log, and the canvas reports of the
// view update, bucket, lasso, transform, shape fill and layer activation counters.
#include <cassert>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/diag/bench_counter_mt.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_canvas_thread.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "kelm/base/charcode.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace bench_lines {

struct TNamed {
  int index;
  const wchar_t* name;
};

// Separates the pieces of the stroke report's lines; ends in an ideographic space.
constexpr const wchar_t* kSep = L", \u3000";

constexpr TNamed kMB[] = {
    {BENCH_MB_LIST, L"mb_list "}, {BENCH_MB_DRAW, L"mb_draw "}, {BENCH_MB_BLT, L"mb_blt "},
    {BENCH_MB_AVE, L"mb_ave "},   {BENCH_MB_UNDO, L"mb_undo "}, {BENCH_MB_LAST, L"mb_last "},
};

constexpr TNamed kMBD[] = {
    {BENCH_MBD_FLOAT, L"mbd_float "}, {BENCH_MBD_RESIZE, L"mbd_resize "}, {BENCH_MBD_ROT, L"mbd_rot "},
    {BENCH_MBD_BLT, L"mbd_blt "},     {BENCH_MBD_AVE, L"mbd_ave "},       {BENCH_MBD_TEX, L"mbd_tex "},
    {BENCH_MBD_POLY, L"mbd_poly "},   {BENCH_MBD_CIRCLE, L"mbd_circle "}, {BENCH_MBD_STRETCH, L"mbd_stretch "},
};

constexpr TNamed kWC[] = {
    {BENCH_WC_GET, L"wc_get "}, {BENCH_WC_EXT, L"wc_ext "}, {BENCH_WC_CPY, L"wc_cpy "},
    {BENCH_WC_APL, L"wc_apl "}, {BENCH_WC_UPD, L"wc_upd "},
};

std::wstring Ms(int index) { return std::to_wstring(DizovBench()->Ms(index)); }

// Cut toward zero; values past int's range keep its end rather than being undefined, NaN is 0.
int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

// Line 1: each of the five brush-handler counters with its share of their sum (cut, not
// rounded). The sum is 32-bit like the totals, wrapping rather than overflowing.
std::wstring BrushLine(bool effect) {
  const TNamed pieces[] = {{BENCH_BRUSH_DRAW, L"draw "},
                           {BENCH_BRUSH_MM, effect ? L"mm+wc " : L"mm "},
                           {BENCH_BRUSH_VIEW, L"view "},
                           {BENCH_BRUSH_HT, L"ht "},
                           {BENCH_BRUSH_CLOSE, L"close "}};
  uint32_t sum = 0;
  for (const TNamed& p : pieces) sum += static_cast<uint32_t>(DizovBench()->Ms(p.index));
  const int32_t total = static_cast<int32_t>(sum);
  std::wstring line;
  for (const TNamed& p : pieces) {
    const int ms = DizovBench()->Ms(p.index);
    const int percent = total == 0 ? 0 : TruncToInt(double(ms) / double(total) * 100.0);
    if (!line.empty()) line += kSep;
    line += std::wstring(p.name) + std::to_wstring(ms) + L" [" + std::to_wstring(percent) + L" %]";
  }
  return line;
}

// The dab renderers from their clock sums: totals, then each one's share of counter 23.
void DabLines(std::vector<std::wstring>& lines) {
  const int64_t all = DizovBench()->Clock(BENCH_MBD_ALL);
  if (all == 0) return;
  std::wstring totals = L"mbd_all " + std::to_wstring(all) + kSep;
  std::wstring shares;
  for (const TNamed& t : kMBD) {
    const int64_t c = DizovBench()->Clock(t.index);
    if (c == 0) continue;
    totals += std::wstring(t.name) + std::to_wstring(c) + kSep;
    // Wrapping product: a sum near 2^63 must not be undefined behaviour.
    const int64_t scaled = static_cast<int64_t>(static_cast<uint64_t>(c) * 100u);
    const int64_t share = all == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(scaled)) : scaled / all;
    shares += std::wstring(t.name) + std::to_wstring(share) + L"%,  ";
  }
  const int64_t times = DizovBench()->Clock(BENCH_MBD_DRAW_TIMES);
  if (times != 0) totals += L"mbd_draw_times " + std::to_wstring(times);
  lines.push_back(totals);
  lines.push_back(shares);
}

// The canvas reports' lines: labels of consecutive counters (or per-thread columns), each
// followed by its value; every label after a line's first begins with ",  ".
template <size_t N>
std::wstring Pieces(const wchar_t* const (&labels)[N], int first, bool perThread = false) {
  std::wstring line;
  for (size_t k = 0; k < N; ++k) {
    const int i = first + int(k);
    line += labels[k] + std::to_wstring(perThread ? DizovBenchMT()->Ms(i) : DizovBench()->Ms(i));
  }
  return line;
}

// A 32-bit sum of counters, wrapping like the totals themselves.
int32_t Sum32(std::initializer_list<int> counters) {
  uint32_t sum = 0;
  for (int i : counters) sum += static_cast<uint32_t>(DizovBench()->Ms(i));
  return static_cast<int32_t>(sum);
}

int EffectType(CorvanCanvas* canvas) {
  const CDizovEngine* engine = canvas->Core();
  if (engine == nullptr) return 0;
  const int i = engine->ActiveIndex();
  const CDizovLayer* layer = i >= 0 && i < engine->LayerNum() ? engine->LayerAt(i) : nullptr;
  return layer != nullptr ? int(layer->Effect().Type()) : 0;
}

}  // namespace bench_lines

std::vector<std::wstring> CorvanCanvas::GetStrokeBenchResult(CorvanCanvas* canvas) {
  using namespace bench_lines;
  CDizovBench* bench = DizovBench();
  const bool effect = EffectType(canvas) > 0;
  CDizovEvent* event = canvas->Event();
  // The canvas's own editing state: the benchmark's canvas has one of its own, and document
  // windows share the program's.
  CDizovControl* control = event != nullptr ? event->control : nullptr;
  CDizovBrush* brush = control != nullptr ? control->dizovBrush.get() : nullptr;

  std::vector<std::wstring> lines;
  if (bench->Ms(BENCH_BRUSH_DRAW) != 0) lines.push_back(BrushLine(effect));

  std::wstring mb;
  for (const TNamed& t : kMB) {
    if (bench->Ms(t.index) != 0) mb += std::wstring(t.name) + Ms(t.index) + kSep;
  }
  if (bench->Ms(BENCH_MB_BLT_BLUR) != 0) mb += L"mb_blt_blur " + Ms(BENCH_MB_BLT_BLUR);
  lines.push_back(mb);

  DabLines(lines);

  const size_t points = event != nullptr && event->Brush() != nullptr ? event->Brush()->DrawnPoints().size() : 0;
  const size_t fragments = brush != nullptr ? brush->FragList(0).size() : 0;
  lines.push_back(L"input vertex " + std::to_wstring(points) + L" -> " + L"fragment " + std::to_wstring(fragments));

  if (effect) {
    std::wstring wc;
    for (const TNamed& t : kWC) {
      if (!wc.empty()) wc += kSep;
      wc += std::wstring(t.name) + Ms(t.index);
    }
    lines.push_back(wc);
  }

  const double len = brush != nullptr ? brush->FragListLength(0) : 0.0;
  const double len2 = brush != nullptr ? brush->FragListLength2(0) : 0.0;
  const CBrushInfo* info = control != nullptr ? control->BrushInfo() : nullptr;
  const double scatter = info != nullptr ? info->unified.Stroke(0).scatterTotal : 0.0;
  lines.push_back(L"frag len: " + DoubleToStringN(len, 2) + L" frag len 2: " + DoubleToStringN(len2, 2) +
                  L" scat sum: " + std::to_wstring(TruncToInt(scatter)));

  // The log is emptied without a lock: only the UI thread, never a worker still replaying.
  assert(!CorvanCanvasThread::OnWorker());
  if (brush != nullptr && !brush->Lua(0).logLines.empty()) {
    std::vector<std::string>& log = brush->Lua(0).logLines;
    const TCursorHandle previous = BeginWaitCursor();
    lines.push_back(L"Brush Script Log:");
    for (const std::string& entry : log) lines.push_back(to_nstring(entry));
    log.clear();
    EndWaitCursor(previous);
  }
  return lines;
}

void CorvanCanvas::ClearStrokeBenchResult() {
  CDizovBench* bench = DizovBench();
  bench->ClearBrush();
  bench->ClearMB();
  bench->ClearWCE();
  bench->ClearMBD();
}

std::vector<std::wstring> CorvanCanvas::GetViewBenchResult() {
  using bench_lines::Pieces;
  static const wchar_t* const kUV[] = {L"UV: rsz tmp ", L",  ruler ",     L",  raster mip ", L",  rm1 ",
                                       L",  rm2 ",       L",  rm count ",  L",  draw mip ",   L",  draw line ",
                                       L",  blt rot ",   L",  post "};
  static const wchar_t* const kDL[] = {L"DL: onion ", L",  clip buffer ", L",  folder init ",
                                       L",  create clip ", L",  blt rect ", L",  trans ",
                                       L",  blt over ", L",  blt folder ", L",  blt clip "};
  // The total leaves out the allocation, render and count that the line shows.
  const int32_t total = bench_lines::Sum32({BENCH_UV_RSZ_TMP, BENCH_UV_RULER, BENCH_UV_RASTER_MIP, BENCH_UV_DRAW_MIP,
                                            BENCH_UV_DRAW_LINE, BENCH_UV_BLT_ROT, BENCH_UV_POST});
  return {Pieces(kUV, BENCH_UV_RSZ_TMP) + L",  [Total] " + std::to_wstring(total) + L" ms",
          Pieces(kDL, BENCHMT_DL_ONION, true)};
}

void CorvanCanvas::ClearViewBenchResult() {
  DizovBench()->ClearUV();
  DizovBenchMT()->ClearDL();
}

std::vector<std::wstring> CorvanCanvas::GetBucketBenchResult() {
  using bench_lines::Pieces;
  static const wchar_t* const kFirst[] = {L"pre ", L",  rast ", L",  ext ", L",  shr "};
  static const wchar_t* const kSecond[] = {L",  fld ", L",  shr ", L",  fld ", L",  bank ", L",  fill "};
  const int32_t total = bench_lines::Sum32({BENCH_BUCKET_PRE, BENCH_BUCKET_RAST, BENCH_BUCKET_EXT, BENCH_BUCKET_SHR,
                                            BENCH_BUCKET_FLD, BENCH_BUCKET_SHR2, BENCH_BUCKET_FLD2, BENCH_BUCKET_BANK,
                                            BENCH_BUCKET_FILL});
  return {L"Total: " + std::to_wstring(total), Pieces(kFirst, BENCH_BUCKET_PRE), Pieces(kSecond, BENCH_BUCKET_FLD)};
}

void CorvanCanvas::ClearBucketBenchResult() { DizovBench()->ClearBucket(); }

std::vector<std::wstring> CorvanCanvas::GetLassoBenchResult() {
  using bench_lines::Pieces;
  static const wchar_t* const kLasso[] = {L"poly ", L",  cut ", L",  closed "};
  static const wchar_t* const kClosed[] = {L"mono ",     L",  pre ",          L",  bucket ",
                                           L",  bucket times ", L",  bucket2 ", L",  bucket2 times "};
  return {Pieces(kLasso, BENCH_LASSO_POLY), Pieces(kClosed, BENCH_CLOSED_MONO)};
}

void CorvanCanvas::ClearLassoBenchResult() {
  DizovBench()->ClearLasso();
  DizovBench()->ClearClosed();
}

std::vector<std::wstring> CorvanCanvas::GetTransBenchResult() {
  static const wchar_t* const kTrans[] = {L"restore ", L",  undo ", L",  cut ", L",  trans ", L",  move ", L",  edit "};
  return {bench_lines::Pieces(kTrans, BENCH_TRANS_RESTORE)};
}

void CorvanCanvas::ClearTransBenchResult() { DizovBench()->ClearTrans(); }

std::vector<std::wstring> CorvanCanvas::GetFillBenchResult() {
  static const wchar_t* const kFill[] = {L"draw ", L",  undo ", L",  cut ", L",  blt ", L",  opt ", L",  edit "};
  return {bench_lines::Pieces(kFill, BENCH_FILL_DRAW)};
}

void CorvanCanvas::ClearFillBenchResult() { DizovBench()->ClearFill(); }

std::vector<std::wstring> CorvanCanvas::GetLayerActiveBenchResult() {
  static const wchar_t* const kActive[] = {L"LA: copy ",    L",  work ",  L",  parent ",
                                           L",  through ",  L",  bound ", L",  onion "};
  return {bench_lines::Pieces(kActive, BENCH_ACTIVE_COPY)};
}

void CorvanCanvas::ClearLayerActiveBenchResult() { DizovBench()->ClearActive(); }

}  // namespace kelm
