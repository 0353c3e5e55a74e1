#include "dizov/input/command_table.h"

#include <utility>

namespace kelm {

namespace {

// The stand-ins record their calls so that the dispatcher's tests can see what it asked for.
int RecordCommand(const char* name, const CDizovEvent* event, std::vector<double> args) {
  StandInCalls().push_back({name, event, std::move(args)});
  return 0;
}

std::vector<double> FlattenPoints(const std::vector<CVector2<double>>& points) {
  std::vector<double> v;
  v.reserve(points.size() * 2);
  for (const CVector2<double>& p : points) {
    v.push_back(p.x);
    v.push_back(p.y);
  }
  return v;
}

template <class... T>
std::vector<double> WithArgs(std::vector<double> v, T... more) {
  (v.push_back(double(more)), ...);
  return v;
}

int StandInCopy(CDizovEvent* e) { return RecordCommand("EventCopy", e, {}); }
int StandInCut(CDizovEvent* e) { return RecordCommand("EventCut", e, {}); }
int StandInPaste(CDizovEvent* e) { return RecordCommand("EventPaste", e, {}); }
int StandInLayerInsert(CDizovEvent* e, int dst, int src, int parentId, bool withUndo) {
  return RecordCommand("EventLayerInsert", e, {double(dst), double(src), double(parentId), double(withUndo)});
}
int StandInLayerAdd(CDizovEvent* e, int kind) { return RecordCommand("EventLayerAdd", e, {double(kind)}); }
int StandInLayerDuplicate(CDizovEvent* e) { return RecordCommand("EventLayerDuplicate", e, {}); }
int StandInLayerRemove(CDizovEvent* e) { return RecordCommand("EventLayerRemove", e, {}); }
int StandInLayerMergeAll(CDizovEvent* e) { return RecordCommand("EventLayerMergeAll", e, {}); }
int StandInDeleteMaterial(CDizovEvent* e) { return RecordCommand("EventDeleteMaterial", e, {}); }
int StandInUpperMaterial(CDizovEvent* e, const std::string&) { return RecordCommand("EventUpperMaterial", e, {}); }
int StandInLowerMaterial(CDizovEvent* e, const std::string&) { return RecordCommand("EventLowerMaterial", e, {}); }
int StandInFillPolygon(CDizovEvent* e, const std::vector<CVector2<double>>& p, TBpp32 color, int opacity) {
  return RecordCommand("EventFillPolygon", e, WithArgs(FlattenPoints(p), color.Value(), opacity));
}
int StandInFillLine(CDizovEvent* e, const std::vector<CVector2<double>>& p, int opacity) {
  return RecordCommand("EventFillLine", e, WithArgs(FlattenPoints(p), opacity));
}
int StandInFillFrame(CDizovEvent* e, const std::vector<CVector2<double>>& p, int opacity) {
  return RecordCommand("EventFillFrame", e, WithArgs(FlattenPoints(p), opacity));
}
int StandInFillLasso(CDizovEvent* e, const std::vector<CVector2<double>>& p, int opacity) {
  return RecordCommand("EventFillLasso", e, WithArgs(FlattenPoints(p), opacity));
}
int StandInFillBrush(CDizovEvent* e, const std::vector<CVector2<double>>& p, bool flag, bool curve) {
  return RecordCommand("EventFillBrush", e, WithArgs(FlattenPoints(p), flag, curve));
}
int StandInSelectPolygon(CDizovEvent* e, const std::vector<CVector2<double>>& p, int op, bool flag) {
  return RecordCommand("EventSelectPolygon", e, WithArgs(FlattenPoints(p), op, flag));
}
int StandInSelectLasso(CDizovEvent* e, const std::vector<CVector2<double>>& p, int op) {
  return RecordCommand("EventSelectLasso", e, WithArgs(FlattenPoints(p), op));
}
int StandInSelectDeselect(CDizovEvent* e) { return RecordCommand("EventSelectDeselect", e, {}); }

}  // namespace

// constinit: the rows hold their stand-ins before any constructor of another file can call them.
constinit TCommandRow<int(CDizovEvent*)> EventCopy{"EventCopy", StandInCopy};
constinit TCommandRow<int(CDizovEvent*)> EventCut{"EventCut", StandInCut};
constinit TCommandRow<int(CDizovEvent*)> EventPaste{"EventPaste", StandInPaste};
constinit TCommandRow<int(CDizovEvent*, int, int, int, bool)> EventLayerInsert{"EventLayerInsert", StandInLayerInsert};
constinit TCommandRow<int(CDizovEvent*, int)> EventLayerAdd{"EventLayerAdd", StandInLayerAdd};
constinit TCommandRow<int(CDizovEvent*)> EventLayerDuplicate{"EventLayerDuplicate", StandInLayerDuplicate};
constinit TCommandRow<int(CDizovEvent*)> EventLayerRemove{"EventLayerRemove", StandInLayerRemove};
constinit TCommandRow<int(CDizovEvent*)> EventLayerMergeAll{"EventLayerMergeAll", StandInLayerMergeAll};
constinit TCommandRow<int(CDizovEvent*)> EventDeleteMaterial{"EventDeleteMaterial", StandInDeleteMaterial};
constinit TCommandRow<int(CDizovEvent*, const std::string&)> EventUpperMaterial{"EventUpperMaterial",
                                                                              StandInUpperMaterial};
constinit TCommandRow<int(CDizovEvent*, const std::string&)> EventLowerMaterial{"EventLowerMaterial",
                                                                              StandInLowerMaterial};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, TBpp32, int)> EventFillPolygon{
    "EventFillPolygon", StandInFillPolygon};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int)> EventFillLine{"EventFillLine",
                                                                                                  StandInFillLine};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int)> EventFillFrame{"EventFillFrame",
                                                                                                   StandInFillFrame};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int)> EventFillLasso{"EventFillLasso",
                                                                                                   StandInFillLasso};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, bool, bool)> EventFillBrush{
    "EventFillBrush", StandInFillBrush};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int, bool)> EventSelectPolygon{
    "EventSelectPolygon", StandInSelectPolygon};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int)> EventSelectLasso{
    "EventSelectLasso", StandInSelectLasso};
constinit TCommandRow<int(CDizovEvent*)> EventSelectDeselect{"EventSelectDeselect", StandInSelectDeselect};

}  // namespace kelm
