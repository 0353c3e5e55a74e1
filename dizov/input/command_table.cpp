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
int StandInFillPolygon(CDizovEvent* e, TFillPoints& p, TBpp32 color, int opacity) {
  return RecordCommand("EventFillPolygon", e, WithArgs(FlattenPoints(p), color.Value(), opacity));
}
int StandInFillLine(CDizovEvent* e, TFillPoints& p, TBpp32 color, int opacity) {
  return RecordCommand("EventFillLine", e, WithArgs(FlattenPoints(p), color.Value(), opacity));
}
int StandInFillFrame(CDizovEvent* e, TFillPoints& p, TBpp32 color, int opacity) {
  return RecordCommand("EventFillFrame", e, WithArgs(FlattenPoints(p), color.Value(), opacity));
}
int StandInFillLasso(CDizovEvent* e, TFillPoints& p, TBpp32 color, int density) {
  return RecordCommand("EventFillLasso", e, WithArgs(FlattenPoints(p), color.Value(), density));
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
int StandInLayerTransform(CDizovEvent* e, TPixelGetFilter filter, bool includeHidden, TProgressCallback) {
  return RecordCommand("EventLayerTransform", e, {double(filter), double(includeHidden)});
}
int StandInLayerMirror(CDizovEvent* e) { return RecordCommand("EventLayerMirror", e, {}); }
int StandInLayerUpsideDown(CDizovEvent* e) { return RecordCommand("EventLayerUpsideDown", e, {}); }
bool StandInCanLayerFlip(CDizovEvent* e) { return RecordCommand("CanEventLayerFlip", e, {}) != 0; }
int StandInLayerRotateDeg(CDizovEvent* e, double degrees, bool antiAlias, TProgressCallback) {
  return RecordCommand("EventLayerRotateDeg", e, {degrees, double(antiAlias)});
}
int StandInLayerMove(CDizovEvent* e, bool snap) { return RecordCommand("EventLayerMove", e, {double(snap)}); }
void StandInLayerMoveAlign(CDizovEvent* e, int position) { RecordCommand("EventLayerMoveAlign", e, {double(position)}); }
void StandInLayerMoveOffset(CDizovEvent* e, int dx, int dy) { RecordCommand("EventLayerMoveOffset", e, {double(dx), double(dy)}); }
void StandInLayerMoveOffsetFloating(CDizovEvent* e, int dx, int dy) {
  RecordCommand("EventLayerMoveOffsetFloating", e, {double(dx), double(dy)});
}
int StandInLayerAlign(CDizovEvent* e, int pos, int base, int ref) {
  return RecordCommand("EventLayerAlign", e, {double(pos), double(base), double(ref)});
}
bool StandInCanLayerMoveAlign(CDizovEvent* e) { return RecordCommand("CanLayerMoveAlign", e, {}) != 0; }
bool StandInCanLayerMoveDetermine(CDizovEvent* e) { return RecordCommand("CanLayerMoveDetermine", e, {}) != 0; }
bool StandInCanLayerMove1px(CDizovEvent* e) { return RecordCommand("CanLayerMove1px", e, {}) != 0; }

int StandInBox(const char* name, CDizovEvent* e, std::vector<double> box) { return RecordCommand(name, e, std::move(box)); }
int StandInFillRect(CDizovEvent* e, double x, double y, double w, double h, double vw, double vh, TBpp32 c, int o) {
  return StandInBox("EventFillRect", e, {x, y, w, h, vw, vh, double(c.Value()), double(o)});
}
int StandInFillFrameRect(CDizovEvent* e, double x, double y, double w, double h, double vw, double vh, TBpp32 c, int o) {
  return StandInBox("EventFillFrameRect", e, {x, y, w, h, vw, vh, double(c.Value()), double(o)});
}
int StandInFillEllipse(CDizovEvent* e, double x, double y, double w, double h, double vw, double vh, TBpp32 c, int o) {
  return StandInBox("EventFillEllipse", e, {x, y, w, h, vw, vh, double(c.Value()), double(o)});
}
int StandInFillFrameEllipse(CDizovEvent* e, double x, double y, double w, double h, double vw, double vh, TBpp32 c,
                            int o) {
  return StandInBox("EventFillFrameEllipse", e, {x, y, w, h, vw, vh, double(c.Value()), double(o)});
}
int StandInFillSuperEllipse(CDizovEvent* e, double x, double y, double w, double h, double vw, double vh, TBpp32 c,
                            int o, double r) {
  return StandInBox("EventFillSuperEllipse", e, {x, y, w, h, vw, vh, double(c.Value()), double(o), r});
}
int StandInSelectRect(CDizovEvent* e, double x, double y, double w, double h, double vw, double vh, int op) {
  return StandInBox("EventSelectRect", e, {x, y, w, h, vw, vh, double(op)});
}
int StandInSelectEllipse(CDizovEvent* e, double x, double y, double w, double h, double vw, double vh, int op) {
  return StandInBox("EventSelectEllipse", e, {x, y, w, h, vw, vh, double(op)});
}
int StandInSelectSuperEllipse(CDizovEvent* e, double x, double y, double w, double h, double vw, double vh, double r,
                              int op) {
  return StandInBox("EventSelectSuperEllipse", e, {x, y, w, h, vw, vh, r, double(op)});
}
int StandInFillBucket(CDizovEvent* e, int x, int y, TBpp32 c, TFillMask* filled) {
  return RecordCommand("EventFillBucket", e, {double(x), double(y), double(c.Value()), double(filled != nullptr)});
}
int StandInSelectWand(CDizovEvent* e, int x, int y, int op, int amount, TProgressCallback) {
  return RecordCommand("EventSelectWand", e, {double(x), double(y), double(op), double(amount)});
}
int StandInSelectMove(CDizovEvent* e, int dx, int dy) { return RecordCommand("EventSelectMove", e, {double(dx), double(dy)}); }
bool StandInCanPathLayerSelect(CDizovEvent* e) { return RecordCommand("CanEventPathLayerSelect", e, {}) != 0; }
void StandInLayerMoveMoving(CDizovEvent* e, CVector2<double> d, bool set) {
  RecordCommand("EventLayerMove_Moving", e, {d.x, d.y, double(set)});
}

bool StandInCanDivFrameRect(CDizovEvent* e, int x, int y, int* object) {
  if (object != nullptr) *object = -1;
  return RecordCommand("CanEventDivFrameRect", e, {double(x), double(y)}) != 0;
}
int StandInDivFrameRect(CDizovEvent* e, int x, int y, bool rows) {
  return RecordCommand("EventDivFrameRect", e, {double(x), double(y), double(rows)});
}
int StandInDivFrameRectN(CDizovEvent* e, int x, int y, int rows, int columns, int gapX, int gapY, int unit) {
  return RecordCommand("EventDivFrameRectN", e, WithArgs({}, x, y, rows, columns, gapX, gapY, unit));
}
int StandInDivFrame(CDizovEvent* e, int x1, int y1, int x2, int y2, bool noMargin) {
  return RecordCommand("EventDivFrame", e, WithArgs({}, x1, y1, x2, y2, noMargin));
}
bool StandInCanPathVertex(CDizovEvent* e) { return RecordCommand("CanEventPathVertex", e, {}) != 0; }
int StandInPathVertex(CDizovEvent* e, int x, int y, int w, int h, int mode) {
  return RecordCommand("EventPathVertex", e, WithArgs({}, x, y, w, h, mode));
}
int StandInPathLayerSelect(CDizovEvent* e, int x, int y, int w, int h, int mode) {
  return RecordCommand("EventPathLayerSelect", e, WithArgs({}, x, y, w, h, mode));
}

int StandInFillGrad(CDizovEvent* e, double x1, double y1, double x2, double y2, TProgressCallback) {
  return RecordCommand("EventFillGrad", e, {x1, y1, x2, y2});
}
int StandInFillGrad2(CDizovEvent* e, double x1, double y1, double x2, double y2, TProgressCallback) {
  return RecordCommand("EventFillGrad2", e, {x1, y1, x2, y2});
}

int StandInTrim(CDizovEvent* e, bool crop, TProgressCallback) { return RecordCommand("EventTrim", e, {double(crop)}); }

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
constinit TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32, int)> EventFillPolygon{"EventFillPolygon",
                                                                                  StandInFillPolygon};
constinit TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32, int)> EventFillLine{"EventFillLine", StandInFillLine};
constinit TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32, int)> EventFillFrame{"EventFillFrame", StandInFillFrame};
constinit TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32, int)> EventFillLasso{"EventFillLasso", StandInFillLasso};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, bool, bool)> EventFillBrush{
    "EventFillBrush", StandInFillBrush};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int, bool)> EventSelectPolygon{
    "EventSelectPolygon", StandInSelectPolygon};
constinit TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int)> EventSelectLasso{
    "EventSelectLasso", StandInSelectLasso};
constinit TCommandRow<int(CDizovEvent*)> EventSelectDeselect{"EventSelectDeselect", StandInSelectDeselect};
constinit TCommandRow<int(CDizovEvent*, TPixelGetFilter, bool, TProgressCallback)> EventLayerTransform{
    "EventLayerTransform", StandInLayerTransform};
constinit TCommandRow<int(CDizovEvent*)> EventLayerMirror{"EventLayerMirror", StandInLayerMirror};
constinit TCommandRow<int(CDizovEvent*)> EventLayerUpsideDown{"EventLayerUpsideDown", StandInLayerUpsideDown};
constinit TCommandRow<bool(CDizovEvent*)> CanEventLayerFlip{"CanEventLayerFlip", StandInCanLayerFlip};
constinit TCommandRow<int(CDizovEvent*, double, bool, TProgressCallback)> EventLayerRotateDeg{"EventLayerRotateDeg",
                                                                                             StandInLayerRotateDeg};
constinit TCommandRow<int(CDizovEvent*, bool)> EventLayerMove{"EventLayerMove", StandInLayerMove};
constinit TCommandRow<void(CDizovEvent*, int)> EventLayerMoveAlign{"EventLayerMoveAlign", StandInLayerMoveAlign};
constinit TCommandRow<void(CDizovEvent*, int, int)> EventLayerMoveOffset{"EventLayerMoveOffset", StandInLayerMoveOffset};
constinit TCommandRow<void(CDizovEvent*, int, int)> EventLayerMoveOffsetFloating{"EventLayerMoveOffsetFloating",
                                                                                 StandInLayerMoveOffsetFloating};
constinit TCommandRow<int(CDizovEvent*, int, int, int)> EventLayerAlign{"EventLayerAlign", StandInLayerAlign};
constinit TCommandRow<bool(CDizovEvent*)> CanLayerMoveAlign{"CanLayerMoveAlign", StandInCanLayerMoveAlign};
constinit TCommandRow<bool(CDizovEvent*)> CanLayerMoveDetermine{"CanLayerMoveDetermine", StandInCanLayerMoveDetermine};
constinit TCommandRow<bool(CDizovEvent*)> CanLayerMove1px{"CanLayerMove1px", StandInCanLayerMove1px};

using TBoxFill = int(CDizovEvent*, double, double, double, double, double, double, TBpp32, int);
constinit TCommandRow<TBoxFill> EventFillRect{"EventFillRect", StandInFillRect};
constinit TCommandRow<TBoxFill> EventFillFrameRect{"EventFillFrameRect", StandInFillFrameRect};
constinit TCommandRow<TBoxFill> EventFillEllipse{"EventFillEllipse", StandInFillEllipse};
constinit TCommandRow<TBoxFill> EventFillFrameEllipse{"EventFillFrameEllipse", StandInFillFrameEllipse};
constinit TCommandRow<int(CDizovEvent*, double, double, double, double, double, double, TBpp32, int, double)>
    EventFillSuperEllipse{"EventFillSuperEllipse", StandInFillSuperEllipse};
constinit TCommandRow<int(CDizovEvent*, double, double, double, double, double, double, int)> EventSelectRect{
    "EventSelectRect", StandInSelectRect};
constinit TCommandRow<int(CDizovEvent*, double, double, double, double, double, double, int)> EventSelectEllipse{
    "EventSelectEllipse", StandInSelectEllipse};
constinit TCommandRow<int(CDizovEvent*, double, double, double, double, double, double, double, int)>
    EventSelectSuperEllipse{"EventSelectSuperEllipse", StandInSelectSuperEllipse};
constinit TCommandRow<int(CDizovEvent*, int, int, TBpp32, TFillMask*)> EventFillBucket{"EventFillBucket",
                                                                                      StandInFillBucket};
constinit TCommandRow<int(CDizovEvent*, int, int, int, int, TProgressCallback)> EventSelectWand{"EventSelectWand",
                                                                                               StandInSelectWand};
constinit TCommandRow<int(CDizovEvent*, int, int)> EventSelectMove{"EventSelectMove", StandInSelectMove};
constinit TCommandRow<bool(CDizovEvent*, int, int, int*)> CanEventDivFrameRect{"CanEventDivFrameRect",
                                                                            StandInCanDivFrameRect};
constinit TCommandRow<int(CDizovEvent*, int, int, bool)> EventDivFrameRect{"EventDivFrameRect", StandInDivFrameRect};
constinit TCommandRow<int(CDizovEvent*, int, int, int, int, int, int, int)> EventDivFrameRectN{"EventDivFrameRectN",
                                                                                           StandInDivFrameRectN};
constinit TCommandRow<int(CDizovEvent*, int, int, int, int, bool)> EventDivFrame{"EventDivFrame", StandInDivFrame};
constinit TCommandRow<bool(CDizovEvent*)> CanEventPathVertex{"CanEventPathVertex", StandInCanPathVertex};
constinit TCommandRow<int(CDizovEvent*, int, int, int, int, int)> EventPathVertex{"EventPathVertex", StandInPathVertex};
constinit TCommandRow<int(CDizovEvent*, int, int, int, int, int)> EventPathLayerSelect{"EventPathLayerSelect",
                                                                                   StandInPathLayerSelect};
constinit TCommandRow<bool(CDizovEvent*)> CanEventPathLayerSelect{"CanEventPathLayerSelect",
                                                                  StandInCanPathLayerSelect};

constinit TCommandRow<int(CDizovEvent*, double, double, double, double, TProgressCallback)> EventFillGrad{
    "EventFillGrad", StandInFillGrad};
constinit TCommandRow<int(CDizovEvent*, double, double, double, double, TProgressCallback)> EventFillGrad2{
    "EventFillGrad2", StandInFillGrad2};
constinit TCommandRow<void(CDizovEvent*, CVector2<double>, bool)> EventLayerMove_Moving{"EventLayerMove_Moving",
                                                                                       StandInLayerMoveMoving};

constinit TCommandRow<int(CDizovEvent*, bool, TProgressCallback)> EventTrim{"EventTrim", StandInTrim};

}  // namespace kelm
