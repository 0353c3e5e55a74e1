// STAND-INS for the mouse tools' own actions and hit tests (fills, selections and shapes made by
// a drag, bucket, wand, gradient, panel division, layer, material, path and pen-object moves,
// zoom clicks and the colour pick, and the anchor and transform hit tests) until their work
// lands. The handler calls them at the steps where they belong; each does nothing and answers 0
// (-1 for the transform hit: nothing under the pointer).
#include "dizov/input/event_mouse.h"

#include "dizov/input/event.h"
#include "dizov/input/event_anchor.h"

namespace kelm {

int CDizovEventMouse::DoFillSelectRect(int, bool, bool) { return 0; }
int CDizovEventMouse::DoFillSelectEllipse(int, bool, bool) { return 0; }
int CDizovEventMouse::DoDivide() { return 0; }
int CDizovEventMouse::DoStrokeLine() { return 0; }
int CDizovEventMouse::DoStrokeRect() { return 0; }
int CDizovEventMouse::DoStrokeEllipse() { return 0; }
int CDizovEventMouse::DoWand(int) { return 0; }
int CDizovEventMouse::DoSelectMove() { return 0; }
int CDizovEventMouse::DoGrad() { return 0; }
int CDizovEventMouse::DoBucket(int, int) { return 0; }
int CDizovEventMouse::DoLayerMove() { return 0; }
int CDizovEventMouse::DoMaterialMove() { return 0; }
int CDizovEventMouse::DoMaterialStretch() { return 0; }
int CDizovEventMouse::DoClickZoom(int) { return 0; }
int CDizovEventMouse::Spoit(int, int, int) { return 0; }
int CDizovEventMouse::DoRightSpoit(int) { return 0; }
int CDizovEventMouse::OnLayerMoveDone() { return 0; }
int CDizovEventMouse::OnLayerMoveCancel() { return 0; }
int CDizovEventMouse::MovePress() { return 0; }
int CDizovEventMouse::MaterialPress() { return 0; }
int CDizovEventMouse::PathPress() { return 0; }
int CDizovEventMouse::PenPress() { return 0; }
int CDizovEventMouse::PolygonPress(int) { return 0; }
int CDizovEventMouse::PathDrag() { return 0; }
int CDizovEventMouse::PenDrag() { return 0; }
int CDizovEventMouse::MaterialDrag() { return 0; }
int CDizovEventMouse::LayerMoveDrag(const CVector2<double>&) { return 0; }
int CDizovEventMouse::LassoDrag() { return 0; }
int CDizovEventMouse::PathRelease() { return 0; }
int CDizovEventMouse::PenRelease() { return 0; }
int CDizovEventMouse::HitTransform(int x, int y, bool press) {
  return CDizovEventAnchor::OnTransform(owner, x, y, owner->transform, press);
}
bool CDizovEventMouse::HitVector(int x, int y) { return CDizovEventAnchor::OnVector(owner, x, y, owner->anchor); }

}  // namespace kelm
