/*
 * Turns the current kind and its variant number into the answers the tool, view and input code ask
 * for, and picks the symmetry settings that go with them. Each kind keeps its variant in its own
 * field, so a variant number means nothing until the kind is tested, and the questions test both.
 * ModeField is the one mapping from kind to field, used for reading and writing alike. Questions
 * about the brush's shape take it from the editing state passed in.
 */
#include "dizov/model/dizov_tool.h"

#include <initializer_list>

#include "dizov/model/dizov_control.h"
#include "kelm/base/dizov_globals.h"

namespace kelm {

namespace {

bool In(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (v == s) return true;
  return false;
}

// A null editing state gives shape 0, which none of the shape lists below contains.
int Shape(const CDizovControl* control) { return control != nullptr ? int(control->brushShape) : 0; }

}  // namespace

void CDizovTool::Copy(const CDizovTool* other) {
  // The fields are copied one at a time, so another thread reading meanwhile can see the new kind
  // with an old variant.
  if (other == nullptr || other == this) return;
  kind = other->kind;
  brushMode = other->brushMode;
  fillMode = other->fillMode;
  selectMode = other->selectMode;
  pathMode = other->pathMode;
  moveMode = other->moveMode;
  viewMode = other->viewMode;
  reserved1 = other->reserved1;
  reserved2 = other->reserved2;
}

// Null marks a kind without variants; SetMode then drops the value and GetMode answers 0.
CRelaxed<int32_t>* CDizovTool::ModeField(int kindValue) {
  switch (kindValue) {
    case KIND_BRUSH: return &brushMode;
    case KIND_FILL: return &fillMode;
    case KIND_PATH: return &pathMode;
    case KIND_SELECT: return &selectMode;
    case KIND_MOVE: return &moveMode;
    case KIND_VIEW: return &viewMode;
    default: return nullptr;
  }
}

void CDizovTool::SetMode(int value) {
  if (CRelaxed<int32_t>* field = ModeField(kind)) *field = value;
}

int CDizovTool::GetMode(int kindValue) const {
  // The cast only lets the const query share ModeField; nothing is written through the pointer
  // here.
  const CRelaxed<int32_t>* field = const_cast<CDizovTool*>(this)->ModeField(kindValue);
  return field != nullptr ? int(*field) : 0;
}

bool CDizovTool::UIPolygon(const CDizovControl* control) const {
  return (IsBrush() && In(Shape(control), {2, 3})) || (IsFill() && In(fillMode, {3, 4, 5, 7})) ||
         (IsSelect() && selectMode == 3);
}

bool CDizovTool::UICurve(const CDizovControl* control) const { return IsBrush() && Shape(control) == 7; }

bool CDizovTool::UIRect() const {
  return (IsFill() && In(fillMode, {0, 1, 2, 8, 9})) || (IsSelect() && In(selectMode, {0, 1, 2}));
}

bool CDizovTool::UIShiftSnap(const CDizovControl* control) const {
  return IsGrad() || (IsView() && viewMode == 5) || (IsBrush() && Shape(control) == 1) || IsDiv();
}

bool CDizovTool::TypeEdit() const {
  return IsBrush() || IsFill() || IsPath() || IsMove() || IsText() || IsGrad();
}

// Variant 6 of the selection tool is its pen, which counts as a brush here and in the script,
// stabilizer and snapping questions.
bool CDizovTool::TypeBrush() const {
  return (IsBrush() && In(brushMode, {0, 1, 3, 4})) || (IsSelect() && selectMode == 6);
}

bool CDizovTool::TypeBrushScript() const {
  return (IsBrush() && brushMode == 0) || (IsSelect() && selectMode == 6);
}

bool CDizovTool::TypeSpoitable() const {
  if (IsBrush() && brushMode == 3) return false;
  if (IsSelect() && CDizov::SelectSubAlt()) return false;
  return true;
}

bool CDizovTool::TypeBrushSymmetry(bool pathAndMove) const {
  return IsBrush() || (pathAndMove && (IsPath() || IsMove()));
}

bool CDizovTool::TypeShapeSymmetry() const { return IsFill() && In(fillMode, {0, 1, 2, 3, 4, 5, 7, 8}); }

bool CDizovTool::TypeStabilizer() const {
  return (IsBrush() && In(brushMode, {0, 1, 3, 4})) || (IsSelect() && In(selectMode, {4, 6})) ||
         (IsFill() && fillMode == 10);
}

bool CDizovTool::TypePixelSnap() const {
  return (IsFill() && In(fillMode, {0, 1, 2, 3, 4, 5, 7, 8, 9})) || (IsSelect() && In(selectMode, {0, 1, 3}));
}

bool CDizovTool::BrushSnappable() const { return IsBrush() || (IsSelect() && selectMode == 6); }

// Splits the selection tool with BrushSnappable: its pen snaps as a brush, its other variants as
// shapes.
bool CDizovTool::ShapeSnappable() const {
  return IsFill() || IsPath() || IsDiv() || IsMove() || IsText() || IsGrad() || (IsSelect() && selectMode != 6);
}

bool CDizovTool::TypeRound(const CDizovControl* control) const {
  // The brush is settled here, since its variant and its shape must both fit: eraser with shape 4
  // gives true, stamp with shape 4 false.
  if (IsBrush()) return control != nullptr && In(brushMode, {0, 1}) && In(Shape(control), {4, 6});
  return (IsFill() && In(fillMode, {0, 2, 3})) || (IsSelect() && In(selectMode, {0, 2, 3}));
}

bool CDizovTool::TypeCenter(const CDizovControl* control) const {
  if (IsBrush()) return control != nullptr && In(Shape(control), {4, 5, 6});
  return (IsSelect() && In(selectMode, {0, 1, 2})) || (IsFill() && In(fillMode, {0, 1, 2, 8, 9}));
}

bool CDizovTool::TypeAspect() const {
  return (IsFill() && In(fillMode, {0, 1, 2, 8, 9})) || (IsSelect() && In(selectMode, {0, 1, 2}));
}

// The two tests cannot both hold, as one needs a brush, path or move tool and the other a fill. A
// bucket fill gets null, and so does a path tool when pathAndMove is false.
CDizovBrushSymmetry* CDizovTool::GetSymmetryPtr(bool pathAndMove) const {
  if (TypeBrushSymmetry(pathAndMove)) return &CDizovControl::g_symmBrush;
  if (TypeShapeSymmetry()) return &CDizovControl::g_symmShape;
  return nullptr;
}

CDizovBrushSymmetry CDizovTool::GetSymmetry(bool pathAndMove) const {
  const CDizovBrushSymmetry* p = GetSymmetryPtr(pathAndMove);
  // The caller gets its own copy, so changes to it do not reach the shared settings; those go
  // through GetSymmetryPtr.
  return p != nullptr ? *p : CDizovBrushSymmetry();
}

}  // namespace kelm
