// The path tool's picks: objects of the active vector layer by their anchors or a click inside
// them, and layers by their painted pixels under a dragged rectangle. Neither records undo.
#include <vector>

#include "dizov/command/layer_context.h"
#include "dizov/command/panel_commands.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "kelm/base/math_points.h"
#include "kelm/base/rect.h"

namespace kelm::command {

namespace {

using TObjects = CDizovLayerVector::TList;

// The farthest an anchor can be and still count as the nearest.
constexpr double kNoAnchorDistance = 999999.0;

bool AnySelected(const TObjects& list) {
  for (int i = 0; i < list.sel.num; ++i) {
    if (*list.sel.items[i]) return true;
  }
  return false;
}

void ClearFlags(TObjects& list) {
  for (int i = 0; i < list.sel.num; ++i) *list.sel.items[i] = false;
}

// Object i becomes active and the anchor of range selections; its flag is left to the caller.
void MakeActive(TObjects& list, int i) {
  list.index = i;
  list.sel.index = i;
}

// Whether a click at (x, y) lands inside the object, by the rule of its kind.
bool ClickInside(const CDizovVector& v, int x, int y) {
  const CDizovVectorProp& p = v.prop;
  if ((p.TypeFillRect() || p.type == VECTOR_3D) && v.rect.Inside(x, y)) return true;
  if ((p.type == VECTOR_IMAGE || p.type == VECTOR_TEXT) && v.RectVertexRect().Inside(x, y)) return true;
  if (p.type == VECTOR_FRAME || p.type == VECTOR_POLYGON) return CPoints::InsideOutside(v.points, x, y) > 0;
  return false;
}

}  // namespace

bool CanEventPathVertex(CDizovEvent* ev) {
  CDizovEngine* e = EngineOf(ev);
  const CDizovLayer* l = e != nullptr ? e->ActiveLayer() : nullptr;
  return l != nullptr && l->IsVector();
}

void EventPathVertex(CDizovEvent* ev, int x, int y, int width, int height, int mode) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  if (ev->busy) return;
  NRECT::Adjust(x, y, width, height);
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr || !l->IsVector() || l->Vector().Num() == 0) return;
  CDizovLayerVector& objects = l->Vector();
  TObjects& list = objects.List();
  if (mode == PATH_PICK_REPLACE) {
    if (!objects.HasVisibleObject()) return;
    ClearFlags(list);
  }

  // Anchors inside the rectangle, topmost object first; the nearest anchor to its centre is
  // remembered for a click that hits nothing.
  const NRECT r(x, y, width, height);
  const CVector2<double> centre(r.CenterX(), r.CenterY());
  double nearestDistance = kNoAnchorDistance;
  int nearest = -1;
  for (int i = list.num - 1; i >= 0; --i) {
    CDizovVector& v = *list.items[i];
    CDizovVectorCache cache;  // the object's own cache belongs to the view that drew it
    v.GetVectorCache(cache);
    bool hit = false;
    for (const CVector2<double>& a : CDizovVector::Anchor2(cache)) {
      const double d = (a - centre).Length();
      if (d < nearestDistance) {
        nearestDistance = d;
        nearest = i;
      }
      if (r.Inside(int(a.x), int(a.y))) {
        hit = true;
        break;
      }
    }
    if (!hit) continue;
    bool& flag = *list.sel.items[i];
    flag = mode == PATH_PICK_TOGGLE ? !flag : true;
    if (flag) MakeActive(list, i);
    list.select_adjust();
  }
  if (AnySelected(list) && mode != PATH_PICK_ADD) return;

  // A click inside an object, at the rectangle's corner.
  for (int i = list.num - 1; i >= 0; --i) {
    if (!ClickInside(*list.items[i], x, y)) continue;
    MakeActive(list, i);
    *list.sel.items[i] = true;
    list.select_adjust();
    break;
  }
  if (AnySelected(list)) return;

  const int only = nearest >= 0 ? nearest : 0;
  ClearFlags(list);
  *list.sel.items[only] = true;
  MakeActive(list, only);
  list.select_adjust();
}

int EventPathLayerSelect(CDizovEvent* ev, int x, int y, int width, int height, int mode) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return 1;
  CDizovAct::EndLiquify(ev);
  if (!e->control->pathLayerRect || (width == 0 && height == 0)) {
    ev->SetLayerActive(x + width, y + height, false);
    return 1;
  }
  NRECT::Adjust(x, y, width, height);
  const NRECT r(x, y, width == 0 ? 1 : width, height == 0 ? 1 : height);
  std::vector<int> met;
  for (int i = 0; i < e->LayerNum(); ++i) {
    const CDizovLayer& l = *e->LayerAt(i);
    if (!l.Visible() || !(l.TypeBitmap() || l.IsText())) continue;
    const NRECT painted = l.ColoredRectCanvas();
    if (NRECT::And(&painted, &r).IsNull()) continue;
    const NRECT exact = l.ColoredRectCanvasDetail();
    if (!NRECT::And(&exact, &r).IsNull()) met.push_back(i);
  }
  ev->layerPicked = !met.empty();
  if (met.empty()) return 1;
  auto& layers = e->layers;
  if (mode == PATH_PICK_REPLACE) {
    for (int i = 0; i < layers.sel.num; ++i) *layers.sel.items[i] = false;
  }
  for (int i : met) {
    *layers.sel.items[i] = mode != PATH_PICK_TOGGLE;
    layers.select_adjust();
  }
  return 1;
}

}  // namespace kelm::command
