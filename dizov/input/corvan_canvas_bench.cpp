// The controller's timing lines for the diagnostic log: the benchmark counters of a stroke and
// of the view updates, each with its name.
#include <string>
#include <vector>

#include "dizov/diag/bench_counter.h"
#include "dizov/input/corvan_canvas.h"

namespace kelm {

namespace bench_lines {

struct TNamed {
  int index;
  const wchar_t* name;
};

constexpr TNamed kStroke[] = {
    {BENCH_BRUSH_DRAW, L"Brush Draw"},  {BENCH_BRUSH_MM, L"Brush Update"},  {BENCH_BRUSH_VIEW, L"Brush View"},
    {BENCH_BRUSH_HT, L"Brush Halftone"}, {BENCH_BRUSH_CLOSE, L"Brush Close"}, {BENCH_MB_LIST, L"Frag List"},
    {BENCH_MB_DRAW, L"Frag Draw"},      {BENCH_MB_BLT, L"Frag Blend"},      {BENCH_MB_AVE, L"Frag Average"},
    {BENCH_MB_UNDO, L"Frag Undo"},      {BENCH_MB_LAST, L"Frag Last"},      {BENCH_MB_BLT_BLUR, L"Frag Blur"},
};

constexpr TNamed kView[] = {
    {BENCH_UV_RSZ_TMP, L"View Temp"},       {BENCH_UV_RULER, L"View Ruler"},
    {BENCH_UV_RASTER_MIP, L"View Raster"},  {BENCH_UV_RM_ALLOCATE, L"View Allocate"},
    {BENCH_UV_RM_RENDER, L"View Render"},   {BENCH_UV_DRAW_MIP, L"View Draw Mipmap"},
    {BENCH_UV_DRAW_LINE, L"View Draw Line"}, {BENCH_UV_BLT_ROT, L"View Rotate"},
    {BENCH_UV_POST, L"View Post"},
};

template <size_t N>
std::vector<std::wstring> Lines(const TNamed (&table)[N]) {
  std::vector<std::wstring> lines;
  lines.reserve(N);
  for (const TNamed& t : table) {
    lines.push_back(std::wstring(t.name) + L": " + std::to_wstring(DizovBench()->Ms(t.index)) + L" [ms]");
  }
  return lines;
}

}  // namespace bench_lines

std::vector<std::wstring> CorvanCanvas::GetStrokeBenchResult() const { return bench_lines::Lines(bench_lines::kStroke); }

std::vector<std::wstring> CorvanCanvas::GetViewBenchResult() const { return bench_lines::Lines(bench_lines::kView); }

void CorvanCanvas::ClearStrokeBenchResult() {
  DizovBench()->ClearBrush();
  DizovBench()->ClearMB();
}

void CorvanCanvas::ClearViewBenchResult() { DizovBench()->ClearUV(); }

}  // namespace kelm
