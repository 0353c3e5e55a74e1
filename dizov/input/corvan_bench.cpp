// The stroke benchmark. Everything it builds is private to the run: a manager of its own (fresh
// tool, editing and system settings), a canvas with a new document, and the brush set-up of a
// test, so that the run neither reads nor changes the program's documents or brush.
#include "dizov/input/corvan_bench.h"

#include <cmath>
#include <memory>
#include <numbers>

#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/unified_preset.h"

namespace kelm {

namespace {

// Press, moves and release carry the same id, because the canvas finds a pointer that is down by
// its id.
constexpr int kBenchTouchId = 123;

// Counting back as it was however the run ends.
class CountingScope {
 public:
  // The old state is read in the initialiser list, which runs before the body switches counting
  // on.
  CountingScope() : was_(DizovBench()->Enabled()) { DizovBench()->SetEnabled(true); }
  ~CountingScope() { DizovBench()->SetEnabled(was_); }
  // A copy would put the old state back a second time, at the end of its own life.
  CountingScope(const CountingScope&) = delete;
  CountingScope& operator=(const CountingScope&) = delete;

 private:
  bool was_;
};

}  // namespace

int64_t CorvanBench::Stroke(int canvasW, int canvasH, int viewW, int viewH, CBrushInfo* brush,
                            CImageTile<CImage32, 128>& image, std::vector<std::wstring>& strokeLines,
                            std::vector<std::wstring>& viewLines) {
  // Declared first and so destroyed last: counting is restored after the canvas and the manager
  // are gone.
  CountingScope counting;
  // Declared in this order so that the canvas goes before its manager.
  auto manager = std::make_unique<CorvanManager>();
  manager->control->SetBrushInfo(brush);
  auto canvas = std::make_unique<CorvanCanvas>(manager.get());
  canvas->Initialize(canvasW, canvasH, LAYER_32BPP, 350);
  // Size and zoom are settled before the clock starts, because ImageToClient below maps each point
  // through the view.
  canvas->OnResize(viewW, viewH);
  CDizovView* view = canvas->View();
  if (view != nullptr) view->Event()->OnZoomAdjust();

  const uint64_t t0 = NTick();
  if (view != nullptr) {
    const double hx = double(canvasW / 2), hy = double(canvasH / 2);
    for (int i = 0; i < kEvents; ++i) {
      // f runs from 0 to 0.999, so the pressure climbs from 0.1 to 0.9991 and the path stops one
      // step short of a full turn. The divisor repeats kEvents and has to change with it.
      const double f = double(i) / 1000.0;
      const CStylusParam stylus(f * 0.9 + 0.1);
      const double a = 2.0 * f * std::numbers::pi;
      double cx = 0, cy = 0;
      // The ellipse reaches 0.9 of each half side. On a 5000 x 5000 document event 0 lies at
      // (4750, 2500) and event 250, a quarter turn on, at (2500, 4750).
      view->ImageToClient(std::cos(a) * hx * 0.9 + hx, std::sin(a) * hy * 0.9 + hy, &cx, &cy);
      const auto type = CorvanCanvas::TOUCH_MOUSE_LEFT;
      // One press, 998 moves and one release.
      if (i == 0) {
        canvas->OnTouchPress(cx, cy, stylus, kBenchTouchId, type);
      } else if (i == kEvents - 1) {
        canvas->OnTouchRelease(cx, cy, stylus, kBenchTouchId, type);
      } else {
        canvas->OnTouchMove(cx, cy, stylus, kBenchTouchId, type);
      }
    }
  }
  const uint64_t t1 = NTick();

  const CDizovEngine* engine = canvas->Core();
  // Without an engine or a layer the caller's image stays as it was.
  const CDizovLayer* layer = engine != nullptr && engine->LayerNum() > 0 ? engine->LayerAt(0) : nullptr;
  if (layer != nullptr) {
    const CImageTile<CImage32, 128>& src = layer->img32;
    // Equal sizes give both images the same tile grid, so tiles can be copied index by index.
    image.Resize(src.Width(), src.Height());
    for (int y = 0; y < image.Rows(); ++y) {
      for (int x = 0; x < image.Columns(); ++x) image.CopyTile(x, y, src);
    }
  }
  // Read while the canvas still exists, since the stroke report is asked of it.
  strokeLines = CorvanCanvas::GetStrokeBenchResult(canvas.get());
  viewLines = CorvanCanvas::GetViewBenchResult();
  // The canvas's destructor hands its data back to the manager, so the manager has to go second.
  canvas.reset();
  manager.reset();
  return static_cast<int64_t>(t1 - t0);
}

std::wstring CorvanBench::PresetBrush(int kind, CBrushInfo& brush) {
  if (kind == 0) {
    brush.SetPen();
    return L"Stroke OldPen (8): ";
  }
  // The brush is left alone and the title is empty; StrokeTest still runs, with its default brush.
  if (kind < 1 || kind > 3) return std::wstring();
  // Kinds 1 to 3 share this base; 2 and 3 each change one setting on top of it.
  CUnifiedPreset::SetOldBrushPen(&brush);
  if (kind == 1) return L"Stroke Unified (16): ";
  if (kind == 2) {
    brush.unified.SetDest(CBrushUnified::DEST_COLOR);
    return L"Stroke Unified (64): ";
  }
  // What brush files keep under "uAASoftness".
  brush.unified.Stroke(0).aaSoftness = 3;
  return L"Stroke Unified (AA Soft): ";
}

int64_t CorvanBench::StrokeTest(int kind, CImageTile<CImage32, 128>& image, std::vector<std::wstring>& lines) {
  CorvanCanvas::ClearStrokeBenchResult();
  CorvanCanvas::ClearViewBenchResult();

  CBrushInfo brush;
  const std::wstring title = PresetBrush(kind, brush);
  // Set after the preset, so that the size is 50 whatever the preset chose.
  brush.SetSize(50.0, true);

  std::vector<std::wstring> strokeLines, viewLines;
  const int64_t ms = Stroke(5000, 5000, 2000, 2000, &brush, image, strokeLines, viewLines);

  // Parentheses select the count-and-character constructor; braces would make a string of two
  // characters.
  const std::wstring rule(32, L'-');
  lines.insert(lines.end(), {L"", rule, title + L" " + IntToStringN(static_cast<int>(ms)) + L" ms", rule, L"[Brush]"});
  lines.insert(lines.end(), strokeLines.begin(), strokeLines.end());
  lines.insert(lines.end(), {L"", L"[View]"});
  lines.insert(lines.end(), viewLines.begin(), viewLines.end());

  CorvanCanvas::ClearStrokeBenchResult();
  CorvanCanvas::ClearViewBenchResult();
  return ms;
}

}  // namespace kelm
