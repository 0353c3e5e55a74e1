#include "dizov/input/command_table.h"

#include <utility>

namespace kelm {

namespace {

// The stand-ins record their calls so that the dispatcher's tests can see what it asked for.
int RecordCommand(const char* name, const CDizovEvent* event, std::vector<double> args) {
  // The event is stored as a bare pointer, so an entry can outlive the event it names; compare it,
  // but do not follow it later.
  StandInCalls().push_back({name, event, std::move(args)});
  // This constant 0 doubles as "no refresh" for the commands and as false for the Can... queries.
  return 0;
}

// Points become x, y pairs in list order: (1, 2), (3, 4) gives 1, 2, 3, 4. An empty list gives an
// empty result, so a record then holds only the scalars that WithArgs adds.
std::vector<double> FlattenPoints(const std::vector<CVector2<double>>& points) {
  std::vector<double> v;
  v.reserve(points.size() * 2);
  for (const CVector2<double>& p : points) {
    v.push_back(p.x);
    v.push_back(p.y);
  }
  return v;
}

// Takes the list by value and appends the scalars from left to right, an order the comma fold
// guarantees. Two points with a colour and an opacity give 4 + 2 = 6 numbers, the opacity last. An
// int or a bool converts to double exactly, so tests can compare with ==.
template <class... T>
std::vector<double> WithArgs(std::vector<double> v, T... more) {
  (v.push_back(double(more)), ...);
  return v;
}

int StandInCopy(CDizovEvent* e) { return RecordCommand("EventCopy", e, {}); }
int StandInCut(CDizovEvent* e) { return RecordCommand("EventCut", e, {}); }
int StandInPaste(CDizovEvent* e) { return RecordCommand("EventPaste", e, {}); }
// The record follows the parameter order: destination, source, parent id, then the undo flag as 1
// or 0.
int StandInLayerInsert(CDizovEvent* e, int dst, int src, int parentId, bool withUndo) {
  return RecordCommand("EventLayerInsert", e, {double(dst), double(src), double(parentId), double(withUndo)});
}
int StandInLayerAdd(CDizovEvent* e, int kind) { return RecordCommand("EventLayerAdd", e, {double(kind)}); }
int StandInLayerDuplicate(CDizovEvent* e) { return RecordCommand("EventLayerDuplicate", e, {}); }
int StandInLayerRemove(CDizovEvent* e) { return RecordCommand("EventLayerRemove", e, {}); }
int StandInLayerMergeAll(CDizovEvent* e) { return RecordCommand("EventLayerMergeAll", e, {}); }
int StandInTrim(CDizovEvent* e, bool withUndo) { return RecordCommand("EventTrim", e, {double(withUndo)}); }
int StandInDeleteMaterial(CDizovEvent* e) { return RecordCommand("EventDeleteMaterial", e, {}); }
// The caption is text and a record holds numbers only, so it is dropped here; the entry shows that
// the call was made, not under which caption.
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
// Same layout as the other fills, but the last number is the density and not an opacity.
int StandInFillLasso(CDizovEvent* e, TFillPoints& p, TBpp32 color, int density) {
  return RecordCommand("EventFillLasso", e, WithArgs(FlattenPoints(p), color.Value(), density));
}
int StandInFillBrush(CDizovEvent* e, const std::vector<CVector2<double>>& p, bool flag, bool curve) {
  return RecordCommand("EventFillBrush", e, WithArgs(FlattenPoints(p), flag, curve));
}
// The operation comes before the flag, so the flag is the last number and the operation the one
// before it.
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
// The comparison turns the recorder's 0 into false: the query is logged and the flip reads as
// unavailable until a real command is installed.
bool StandInCanLayerFlip(CDizovEvent* e) { return RecordCommand("CanEventLayerFlip", e, {}) != 0; }
int StandInLayerRotateDeg(CDizovEvent* e, double degrees, bool antiAlias, TProgressCallback) {
  return RecordCommand("EventLayerRotateDeg", e, {degrees, double(antiAlias)});
}
int StandInLayerMove(CDizovEvent* e, bool snap) { return RecordCommand("EventLayerMove", e, {double(snap)}); }
// The row returns void, so the recorder's 0 is dropped; the record is the only trace of the call.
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
constinit TCommandRow<int(CDizovEvent*, bool)> EventTrim{"EventTrim", StandInTrim};
constinit TCommandRow<int(CDizovEvent*)> EventDeleteMaterial{"EventDeleteMaterial", StandInDeleteMaterial};
constinit TCommandRow<int(CDizovEvent*, const std::string&)> EventUpperMaterial{"EventUpperMaterial",
                                                                              StandInUpperMaterial};
constinit TCommandRow<int(CDizovEvent*, const std::string&)> EventLowerMaterial{"EventLowerMaterial",
                                                                              StandInLowerMaterial};
// The reference in the signature matters: the row passes it on as a reference, so an installed
// command works on the caller's own list and its changes are seen after the call. The colour and
// the opacity go by value.
constinit TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32, int)> EventFillPolygon{"EventFillPolygon",
                                                                                  StandInFillPolygon};
constinit TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32, int)> EventFillLine{"EventFillLine", StandInFillLine};
constinit TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32, int)> EventFillFrame{"EventFillFrame", StandInFillFrame};
constinit TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32, int)> EventFillLasso{"EventFillLasso", StandInFillLasso};
// The const reference lets a stroke read the caller's points without a copy and keeps an installed
// command from changing them. The header spells this type TFillPoints, an alias of the same
// vector, so both declarations agree.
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
// A bool row has to be installed with a function that returns bool; one that returns int flags
// does not fit the pointer type.
constinit TCommandRow<bool(CDizovEvent*)> CanEventLayerFlip{"CanEventLayerFlip", StandInCanLayerFlip};
constinit TCommandRow<int(CDizovEvent*, double, bool, TProgressCallback)> EventLayerRotateDeg{"EventLayerRotateDeg",
                                                                                             StandInLayerRotateDeg};
constinit TCommandRow<int(CDizovEvent*, bool)> EventLayerMove{"EventLayerMove", StandInLayerMove};
// The row's call operator also serves void signatures, since a return statement may pass on a void
// call.
constinit TCommandRow<void(CDizovEvent*, int)> EventLayerMoveAlign{"EventLayerMoveAlign", StandInLayerMoveAlign};
constinit TCommandRow<void(CDizovEvent*, int, int)> EventLayerMoveOffset{"EventLayerMoveOffset", StandInLayerMoveOffset};
constinit TCommandRow<void(CDizovEvent*, int, int)> EventLayerMoveOffsetFloating{"EventLayerMoveOffsetFloating",
                                                                                 StandInLayerMoveOffsetFloating};
constinit TCommandRow<int(CDizovEvent*, int, int, int)> EventLayerAlign{"EventLayerAlign", StandInLayerAlign};
constinit TCommandRow<bool(CDizovEvent*)> CanLayerMoveAlign{"CanLayerMoveAlign", StandInCanLayerMoveAlign};
constinit TCommandRow<bool(CDizovEvent*)> CanLayerMoveDetermine{"CanLayerMoveDetermine", StandInCanLayerMoveDetermine};
constinit TCommandRow<bool(CDizovEvent*)> CanLayerMove1px{"CanLayerMove1px", StandInCanLayerMove1px};

}  // namespace kelm
