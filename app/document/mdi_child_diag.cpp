// The document window's stroke and scroll diagnostics: the controller's timings of the last
// stroke and view updates, the stroke's raw and drawn points and its dabs into the diagnostic
// log, and the display-tile cache on the log's third label. Nothing is formatted while the log
// window is hidden.

// First: its member "slots" is a keyword macro once a Qt header is in.
#include "dizov/view/view_tile_cache.h"

#include <QAction>

#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_pen.h"
#include "dizov/model/pen_object.h"
#include "dizov/view/view.h"
#include "kelm/base/charcode.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/stroke.h"

namespace diag_detail {

// Fixed notation with the given decimals, whatever the C locale says.
std::string Fixed(double v, int decimals) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

bool LogShows() { return FormDebugLog != nullptr && FormDebugLog->isVisible(); }

bool Checked(const QAction* item) { return item != nullptr && item->isChecked(); }

// One list of points, redrawn once by the log.
void PushPoints(const std::vector<kelm::CStrokePoint>& points, uint64_t start) {
  FormDebugLog->PushStringBegin();
  for (size_t i = 0; i < points.size(); ++i) FormDebugLog->PushString(StrokeLogStr(int(i), &points[i], start));
  FormDebugLog->PushStringEnd();
}

void PushStroke(const char* heading, const std::vector<kelm::CStrokePoint>& points) {
  FormDebugLog->PushString("");
  FormDebugLog->PushString(heading);
  PushPoints(points, points.empty() ? 0 : points.front().time);
}

// A dab as a logged point: its place, pressure 1 and time 0.
std::vector<kelm::CStrokePoint> FragmentPoints(const std::vector<kelm::CDizovBrushFragment>& list) {
  std::vector<kelm::CStrokePoint> points;
  points.reserve(list.size());
  for (const kelm::CDizovBrushFragment& f : list) {
    kelm::CStrokePoint p(f.x, f.y, 1.0);
    p.time = 0;
    points.push_back(p);
  }
  return points;
}

void PushWide(const std::vector<std::wstring>& lines) {
  for (const std::wstring& line : lines) FormDebugLog->PushString(kelm::unicode_to_utf8(line));
}

}  // namespace diag_detail

std::string StrokeLogStr(int index, const kelm::CStrokePoint* point, uint64_t start) {
  const int32_t ms = static_cast<int32_t>(static_cast<uint32_t>(point->time - start));
  return std::to_string(index) + ":  X " + diag_detail::Fixed(point->x, 2) + "  Y " + diag_detail::Fixed(point->y, 2) +
         "  P " + diag_detail::Fixed(point->pressure, 4) + "  [" + std::to_string(ms) + " ms]";
}

void TMDIChild::StrokeDebugLog(bool write) {
  if (ac == nullptr) return;
  using namespace diag_detail;
  if (write && LogShows()) {
    // Copied under the controller's lock: the stroke worker writes these while it replays.
    std::vector<std::wstring> strokeBench, viewBench;
    std::vector<kelm::CStrokePoint> raw, drawn, fragments, penFragments;
    const bool vertices = MainForm != nullptr && Checked(MainForm->HelpDevDebugStrokeVertexItem);
    const bool frags = MainForm != nullptr && Checked(MainForm->HelpDevDebugStrokeFragmentItem);
    bool penSection = false;
    {
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      strokeBench = kelm::CorvanCanvas::GetStrokeBenchResult(ac);
      viewBench = kelm::CorvanCanvas::GetViewBenchResult();
      kelm::CDizovEvent* e = ac->Event();
      if (vertices && e != nullptr && e->Brush() != nullptr) {
        raw = e->Brush()->RawInput().points;
        drawn = e->Brush()->DrawnPoints();
      }
      if (frags) {
        kelm::CDizovBrush* brush = kelm::AM()->control->dizovBrush.get();
        if (brush != nullptr) fragments = FragmentPoints(brush->FragList(0));
        kelm::CDizovEngine* engine = ac->Core();
        const int i = engine != nullptr ? engine->ActiveIndex() : -1;
        kelm::CDizovLayer* layer = i >= 0 && i < engine->LayerNum() ? engine->LayerAt(i) : nullptr;
        if (layer != nullptr && layer->IsPen() && !layer->Pen().objects.empty()) {
          penSection = true;
          penFragments = FragmentPoints(layer->Pen().objects.back().fragments);
        }
      }
    }
    FormDebugLog->PushString("Stroke Bench:");
    PushWide(strokeBench);
    FormDebugLog->PushString("");
    FormDebugLog->PushString("View Bench:");
    PushWide(viewBench);
    if (vertices) {
      PushStroke("Raw Stroke:", raw);
      PushStroke("Draw Stroke:", drawn);
    }
    if (frags) {
      FormDebugLog->PushString("");
      FormDebugLog->PushString("Draw Fragment:");
      PushPoints(fragments, 0);
      if (penSection) {
        FormDebugLog->PushString("");
        FormDebugLog->PushString("Draw Fragment (Pen):");
        PushPoints(penFragments, 0);
      }
    }
    FormDebugLog->PushString("");
  }
  std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
  kelm::CorvanCanvas::ClearStrokeBenchResult();
  kelm::CorvanCanvas::ClearViewBenchResult();
}

void TMDIChild::ScrollDebugLog(bool show) {
  if (!show || !diag_detail::LogShows() || ac == nullptr || ac->View() == nullptr) return;
  const kelm::CDizovViewGPU* cache = ac->View()->GPU();
  if (cache == nullptr) return;
  FormDebugLog->UpdateLabel(2, "GPU Cache: " + std::to_string(cache->hitPercent) + " % , " +
                                   std::to_string(int(cache->CacheMB())) + "/" +
                                   std::to_string(int(cache->MaxCacheMB())) + " [MB]");
}
