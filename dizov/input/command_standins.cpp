#include "dizov/input/command_standins.h"

#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"

namespace kelm {

namespace {

int Record(const char* name, const CDizovEvent* event, std::vector<double> args) {
  StandInCalls().push_back({name, event, std::move(args)});
  return 0;
}

std::vector<double> Flatten(const std::vector<CVector2<double>>& points) {
  std::vector<double> v;
  v.reserve(points.size() * 2);
  for (const CVector2<double>& p : points) {
    v.push_back(p.x);
    v.push_back(p.y);
  }
  return v;
}

template <class... T>
std::vector<double> With(std::vector<double> v, T... more) {
  (v.push_back(double(more)), ...);
  return v;
}

}  // namespace

std::vector<TStandInCall>& StandInCalls() {
  static std::vector<TStandInCall> calls;
  return calls;
}

int EventCopy(CDizovEvent* e) { return Record("EventCopy", e, {}); }
int EventCut(CDizovEvent* e) { return Record("EventCut", e, {}); }
int EventPaste(CDizovEvent* e) { return Record("EventPaste", e, {}); }
int EventLayerInsert(CDizovEvent* e, int index, int active, int kind, bool flag) {
  return Record("EventLayerInsert", e, {double(index), double(active), double(kind), double(flag)});
}
int EventFillPolygon(CDizovEvent* e, const std::vector<CVector2<double>>& p, TBpp32 color, int opacity) {
  return Record("EventFillPolygon", e, With(Flatten(p), color.Value(), opacity));
}
int EventFillLine(CDizovEvent* e, const std::vector<CVector2<double>>& p, int opacity) {
  return Record("EventFillLine", e, With(Flatten(p), opacity));
}
int EventFillFrame(CDizovEvent* e, const std::vector<CVector2<double>>& p, int opacity) {
  return Record("EventFillFrame", e, With(Flatten(p), opacity));
}
int EventFillLasso(CDizovEvent* e, const std::vector<CVector2<double>>& p, int opacity) {
  return Record("EventFillLasso", e, With(Flatten(p), opacity));
}
int EventSelectPolygon(CDizovEvent* e, const std::vector<CVector2<double>>& p, int op, bool flag) {
  return Record("EventSelectPolygon", e, With(Flatten(p), op, flag));
}
int EventSelectLasso(CDizovEvent* e, const std::vector<CVector2<double>>& p, int op) {
  return Record("EventSelectLasso", e, With(Flatten(p), op));
}
int EventSelectDeselect(CDizovEvent* e) { return Record("EventSelectDeselect", e, {}); }
int EventFillBrush(CDizovEvent* e, const std::vector<CVector2<double>>& p, bool flag, bool curve) {
  return Record("EventFillBrush", e, With(Flatten(p), flag, curve));
}

void ViewFilterWorkUpdate(CDizovView* view, int margin) {
  Record("ViewFilterWorkUpdate", nullptr, {double(margin)});
  if (view != nullptr && view->Filter() != nullptr) view->Filter()->WorkUpdate(margin);
}
void ViewFilterWorkUpdateFull(CDizovView* view) {
  Record("ViewFilterWorkUpdateFull", nullptr, {});
  if (view != nullptr && view->Filter() != nullptr) view->Filter()->WorkUpdateFull();
}
void ViewFilterWorkClear(CDizovView* view) {
  Record("ViewFilterWorkClear", nullptr, {});
  if (view != nullptr && view->Filter() != nullptr) view->Filter()->WorkClear();
}
void ViewDrawCommandClear() { Record("ViewDrawCommandClear", nullptr, {}); }

bool ClipboardIsImage() { return false; }

}  // namespace kelm
