// The current tool, shared by every open document: a kind and, per kind with variants, the
// variant last chosen, so switching back to a kind restores its variant. Also answers what the
// input, view and tool windows ask about the current tool.
#pragma once

#include <cstdint>

#include "kelm/base/relaxed.h"
#include "kelm/stroke/brush_symmetry.h"

namespace kelm {

class CDizovControl;

class CDizovTool {
 public:
  enum TKind : int32_t {
    KIND_BRUSH = 0,
    KIND_FILL = 1,
    KIND_NONE = 2,  // no test or setter produces it
    KIND_PATH = 3,
    KIND_DIV = 4,
    KIND_SELECT = 5,
    KIND_MOVE = 6,
    KIND_VIEW = 7,
    KIND_TEXT = 8,
    KIND_GRAD = 9,
    KIND_ALIGN = 10,
  };

  CDizovTool() = default;
  void Copy(const CDizovTool* other);

  // ---- Kinds ----
  bool IsBrush() const { return kind == KIND_BRUSH; }
  bool IsFill() const { return kind == KIND_FILL; }
  bool IsPath() const { return kind == KIND_PATH; }
  bool IsDiv() const { return kind == KIND_DIV; }
  bool IsSelect() const { return kind == KIND_SELECT; }
  bool IsMove() const { return kind == KIND_MOVE; }
  bool IsView() const { return kind == KIND_VIEW; }
  bool IsText() const { return kind == KIND_TEXT; }
  bool IsGrad() const { return kind == KIND_GRAD; }
  bool IsAlign() const { return kind == KIND_ALIGN; }

  // ---- Variants: each test needs kind and variant; each setter sets both ----
  bool IsBrushPen() const { return Is(KIND_BRUSH, brushMode, 0); }
  bool IsBrushEraser() const { return Is(KIND_BRUSH, brushMode, 1); }
  bool IsBrushDot() const { return Is(KIND_BRUSH, brushMode, 2); }
  bool IsBrushStamp() const { return Is(KIND_BRUSH, brushMode, 3); }
  bool IsBrushLiquify() const { return Is(KIND_BRUSH, brushMode, 4); }
  void SetBrushPen() { Set(KIND_BRUSH, brushMode, 0); }
  void SetBrushEraser() { Set(KIND_BRUSH, brushMode, 1); }
  void SetBrushDot() { Set(KIND_BRUSH, brushMode, 2); }
  void SetBrushStamp() { Set(KIND_BRUSH, brushMode, 3); }
  void SetBrushLiquify() { Set(KIND_BRUSH, brushMode, 4); }

  bool IsFillRect() const { return Is(KIND_FILL, fillMode, 0); }
  bool IsFillEllipse() const { return Is(KIND_FILL, fillMode, 1); }
  bool IsFillSuperEllipse() const { return Is(KIND_FILL, fillMode, 2); }
  bool IsFillPolygon() const { return Is(KIND_FILL, fillMode, 3); }
  bool IsFillLine() const { return Is(KIND_FILL, fillMode, 4); }
  bool IsFillSingleLine() const { return Is(KIND_FILL, fillMode, 5); }
  bool IsFillBucket() const { return Is(KIND_FILL, fillMode, 6); }
  bool IsFillFrame() const { return Is(KIND_FILL, fillMode, 7); }
  bool IsFillFrameRect() const { return Is(KIND_FILL, fillMode, 8); }
  bool IsFillFrameEllipse() const { return Is(KIND_FILL, fillMode, 9); }
  bool IsFillLasso() const { return Is(KIND_FILL, fillMode, 10); }
  void SetFillRect() { Set(KIND_FILL, fillMode, 0); }
  void SetFillEllipse() { Set(KIND_FILL, fillMode, 1); }
  void SetFillSuperEllipse() { Set(KIND_FILL, fillMode, 2); }
  void SetFillPolygon() { Set(KIND_FILL, fillMode, 3); }
  void SetFillLine() { Set(KIND_FILL, fillMode, 4); }
  void SetFillSingleLine() { Set(KIND_FILL, fillMode, 5); }
  void SetFillBucket() { Set(KIND_FILL, fillMode, 6); }
  void SetFillFrame() { Set(KIND_FILL, fillMode, 7); }
  void SetFillFrameRect() { Set(KIND_FILL, fillMode, 8); }
  void SetFillFrameEllipse() { Set(KIND_FILL, fillMode, 9); }
  void SetFillLasso() { Set(KIND_FILL, fillMode, 10); }

  bool IsSelectRect() const { return Is(KIND_SELECT, selectMode, 0); }
  bool IsSelectEllipse() const { return Is(KIND_SELECT, selectMode, 1); }
  bool IsSelectSuperEllipse() const { return Is(KIND_SELECT, selectMode, 2); }
  bool IsSelectPolygon() const { return Is(KIND_SELECT, selectMode, 3); }
  bool IsSelectLasso() const { return Is(KIND_SELECT, selectMode, 4); }
  bool IsSelectWand() const { return Is(KIND_SELECT, selectMode, 5); }
  bool IsSelectPen() const { return Is(KIND_SELECT, selectMode, 6); }
  void SetSelectRect() { Set(KIND_SELECT, selectMode, 0); }
  void SetSelectEllipse() { Set(KIND_SELECT, selectMode, 1); }
  void SetSelectSuperEllipse() { Set(KIND_SELECT, selectMode, 2); }
  void SetSelectPolygon() { Set(KIND_SELECT, selectMode, 3); }
  void SetSelectLasso() { Set(KIND_SELECT, selectMode, 4); }
  void SetSelectWand() { Set(KIND_SELECT, selectMode, 5); }
  void SetSelectPen() { Set(KIND_SELECT, selectMode, 6); }

  bool IsPathVertex() const { return Is(KIND_PATH, pathMode, 0); }
  bool IsPathLayerSelect() const { return Is(KIND_PATH, pathMode, 1); }
  bool IsPathAdd() const { return Is(KIND_PATH, pathMode, 2); }
  bool IsPathDelete() const { return Is(KIND_PATH, pathMode, 3); }
  bool IsPathPick() const { return Is(KIND_PATH, pathMode, 4); }
  void SetPath() { kind = KIND_PATH; }  // keeps pathMode
  void SetPathVertex() { Set(KIND_PATH, pathMode, 0); }
  void SetPathLayerSelect() { Set(KIND_PATH, pathMode, 1); }

  bool IsMoveMove() const { return Is(KIND_MOVE, moveMode, 0); }
  bool IsMoveRot() const { return Is(KIND_MOVE, moveMode, 1); }
  void SetMove() { Set(KIND_MOVE, moveMode, 0); }
  void SetRot() { Set(KIND_MOVE, moveMode, 1); }

  bool IsViewMove() const { return Is(KIND_VIEW, viewMode, 0); }
  bool IsViewRot() const { return Is(KIND_VIEW, viewMode, 1); }
  bool IsViewSpoit() const { return Is(KIND_VIEW, viewMode, 2); }
  bool IsViewZoomIn() const { return Is(KIND_VIEW, viewMode, 3); }
  bool IsViewZoomOut() const { return Is(KIND_VIEW, viewMode, 4); }
  bool IsViewRuler() const { return Is(KIND_VIEW, viewMode, 5); }
  void SetViewMove() { Set(KIND_VIEW, viewMode, 0); }
  void SetViewRot() { Set(KIND_VIEW, viewMode, 1); }
  void SetViewSpoit() { Set(KIND_VIEW, viewMode, 2); }
  void SetViewZoomIn() { Set(KIND_VIEW, viewMode, 3); }
  void SetViewZoomOut() { Set(KIND_VIEW, viewMode, 4); }
  void SetViewRuler() { Set(KIND_VIEW, viewMode, 5); }

  void SetDiv() { kind = KIND_DIV; }
  void SetText() { kind = KIND_TEXT; }
  void SetGrad() { kind = KIND_GRAD; }
  void SetAlign() { kind = KIND_ALIGN; }

  // The variant of the current kind; kinds without variants ignore it.
  void SetMode(int value);
  // The variant of the given kind; 0 for kinds without variants and values outside 0..7.
  int GetMode(int kindValue) const;

  // ---- Questions (those taking the editing state read its brushShape; null answers as if
  // the brush drew freehand) ----
  bool UIPolygon(const CDizovControl* control) const;
  bool UICurve(const CDizovControl* control) const;
  bool UIRect() const;
  bool UIShiftSnap(const CDizovControl* control) const;
  bool TypeEdit() const;
  bool TypeBrush() const;
  bool TypeBrushScript() const;
  bool TypeBrushSize() const { return TypeBrush(); }
  bool TypeSpoitable() const;
  bool TypeBrushSymmetry(bool pathAndMove) const;
  bool TypeShapeSymmetry() const;
  bool TypeStabilizer() const;
  bool TypePixelSnap() const;
  bool BrushSnappable() const;
  bool ShapeSnappable() const;
  bool TypeRound(const CDizovControl* control) const;
  bool TypeCenter(const CDizovControl* control) const;
  bool TypeAspect() const;

  // The symmetry settings that apply to the current tool: the brush's, the shapes', or none.
  CDizovBrushSymmetry GetSymmetry(bool pathAndMove) const;
  // The shared object itself, null where GetSymmetry gives the default.
  CDizovBrushSymmetry* GetSymmetryPtr(bool pathAndMove) const;

  CRelaxed<int32_t> kind{KIND_BRUSH};
  CRelaxed<int32_t> brushMode{0};
  CRelaxed<int32_t> fillMode{0};
  CRelaxed<int32_t> selectMode{0};
  CRelaxed<int32_t> pathMode{0};
  CRelaxed<int32_t> moveMode{0};
  CRelaxed<int32_t> viewMode{0};
  // Copied with the rest; no operation here reads them.
  CRelaxed<int32_t> reserved1{0};
  // The selection operation chosen for the current tool (1 add, 2 subtract, 3 intersect, other
  // values none); the canvas key rules read it through SelectOperation.
  CRelaxed<int32_t> reserved2{0};
  int SelectOperation() const { return reserved2; }

 private:
  bool Is(TKind k, const CRelaxed<int32_t>& field, int v) const { return kind == k && field == v; }
  void Set(TKind k, CRelaxed<int32_t>& field, int v) {
    kind = k;
    field = v;
  }
  CRelaxed<int32_t>* ModeField(int kindValue);
};

}  // namespace kelm
