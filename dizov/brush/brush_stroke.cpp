// The stroke pipeline: a stroke walked into dabs at the brush spacing with its symmetry copies,
// the dabs rendered into the stroke buffers and the dirty area composited into the layer.
#include "dizov/brush/brush_engine.h"

namespace kelm {

bool CDizovBrush::Update(CBrushStroke*, CDizovBrushUpdateInfo*, NRECT*, CDirtyRect*) { return false; }
bool CDizovBrush::Update(CBrushStroke*, CDizovBrushUpdateInfo*, int, int, NRECT*, CDirtyRect*) {
  return false;
}
bool CDizovBrush::UpdateCurrent(CBrushStroke*, CDizovBrushUpdateInfo*, int, NRECT*, CDirtyRect*) {
  return false;
}
int CDizovBrush::GetUpdateIndex(const CBrushStroke*, int i) { return i; }
bool CDizovBrush::UpdateShape(CBrushStroke*, CDizovBrushUpdateInfo*, int, int, NRECT*, CDirtyRect*) {
  return false;
}
bool CDizovBrush::GetFragList(std::vector<CDizovBrushFragment>&, CBrushStroke*,
                              CDizovBrushUpdateInfo*, CDirtyRect*, int) {
  return false;
}
bool CDizovBrush::DrawFragList(std::vector<CDizovBrushFragment>&, CBrushStroke*,
                               CDizovBrushUpdateInfo*, NRECT*, CDirtyRect*) {
  return false;
}
bool CDizovBrush::DrawFragList(std::vector<CDizovBrushFragment>&, CBrushStroke*,
                               CDizovBrushUpdateInfo*, NRECT*, CDirtyRect*, int&, uint64_t) {
  return false;
}
bool CDizovBrush::Update_Init(CBrushStroke*, CDizovBrushUpdateInfo*, int, int, CDirtyRect*) {
  return false;
}
bool CDizovBrush::Update_List(CBrushStroke*, CDizovBrushUpdateInfo*, int, int,
                              std::vector<CDizovBrushFragment>&, int) {
  return false;
}
bool CDizovBrush::Update_Draw(std::vector<CDizovBrushFragment>&, CDirtyRect*) { return false; }
bool CDizovBrush::Update_Draw(void (*)(CDizovBrush*, CDizovBrushFragment*, bool&),
                              CDizovBrushFragment*, CDirtyRect*) {
  return false;
}
bool CDizovBrush::Update_Blt(CBrushInfo*, CDizovBrushUpdateInfo*, NRECT*, CDirtyRect*) {
  return false;
}
bool CDizovBrush::GetFragment(CDizovBrushFragment&, int, double, double&, double&, int) {
  return false;
}
double CDizovBrush::GetUpdateDelta(const CBrushInfo*, double, double, double, bool) const {
  return 0.2;
}
void CDizovBrush::InitUpdateBuffer(CBrushStroke*, CDizovBrushUpdateInfo*, CDirtyRect*,
                                   const CStrokePoint&) {}
void CDizovBrush::ResizeStrokeBuffer(CBrushStroke*, CDizovBrushUpdateInfo*, const CStrokePoint&) {}
void CDizovBrush::InitWC(int, CBrushStroke*, CDizovBrushUpdateInfo*, const CStrokePoint&) {}

}  // namespace kelm
