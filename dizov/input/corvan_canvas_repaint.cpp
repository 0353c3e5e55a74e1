#include <atomic>

#include "dizov/input/corvan_canvas.h"

namespace kelm {

namespace {
std::atomic<CorvanCanvas::TWindowDisplay> gWindowDisplay{nullptr};
}  // namespace

CorvanCanvas::TWindowDisplay CorvanCanvas::SetWindowDisplay(TWindowDisplay display) {
  return gWindowDisplay.exchange(display);
}

int CorvanCanvas::OnAnts() { return 0; }
int CorvanCanvas::OnAnts(int) { return 0; }
bool CorvanCanvas::GetTransformAnchorRotate(std::vector<CVector2<double>>&) const { return false; }
bool CorvanCanvas::GetTransformAnchorFree(std::vector<CVector2<double>>&) const { return false; }
bool CorvanCanvas::GetTransformAnchorMesh(std::vector<CVector2<double>>&) const { return false; }
bool CorvanCanvas::NeedRepaint(NRECT* rect) { return NeedRepaint(rect, false); }
bool CorvanCanvas::NeedRepaint(NRECT*, bool) { return false; }
NRECT CorvanCanvas::Win32Repaint(void*, uint64_t* regions, uint64_t* rects) {
  if (regions != nullptr) *regions = 0;
  if (rects != nullptr) *rects = 0;
  return NRECT();
}
NRECT CorvanCanvas::Win32CheckRepaint(void* window, uint64_t* regions, uint64_t* rects) {
  return Win32Repaint(window, regions, rects);
}
int CorvanCanvas::Win32DrawLines(void*, bool) { return 0; }

}  // namespace kelm
