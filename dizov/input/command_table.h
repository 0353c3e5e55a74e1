// The editing commands that canvas input and the windows call. They live in dizov/command, a
// folder above this one, so each is reached through a row: a function pointer that starts on a
// recording stand-in and that dizov/command's installer (InstallDizovCommands) points at the real
// command at start. Until then a row records its call in StandInCalls() and answers 0.
//
// A row keeps its command's name, so callers write EventCopy(event) as for a plain function. A
// command family adds its rows here and installs them from its own file in dizov/command.
#pragma once

#include <string>
#include <vector>

#include "dizov/input/command_standins.h"
#include "kelm/base/progress.h"
#include "kelm/base/vector2.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEvent;

template <class Signature>
class TCommandRow;

template <class R, class... A>
class TCommandRow<R(A...)> {
 public:
  using TFunction = R (*)(A...);

  constexpr TCommandRow(const char* name, TFunction standIn) noexcept
      : name_(name), standIn_(standIn), function_(standIn) {}
  TCommandRow(const TCommandRow&) = delete;
  TCommandRow& operator=(const TCommandRow&) = delete;

  R operator()(A... args) const { return function_(static_cast<A>(args)...); }

  // A null function puts the stand-in back.
  void Install(TFunction function) { function_ = function != nullptr ? function : standIn_; }
  void Reset() { function_ = standIn_; }
  bool Installed() const { return function_ != standIn_; }
  const char* Name() const { return name_; }

 private:
  const char* name_;
  TFunction standIn_;
  TFunction function_;
};

// Clipboard: copy or cut the selection of the current layer, paste the system clipboard image as
// a new layer; each returns refresh flags.
extern TCommandRow<int(CDizovEvent*)> EventCopy;
extern TCommandRow<int(CDizovEvent*)> EventCut;
extern TCommandRow<int(CDizovEvent*)> EventPaste;

// Layer stack. Insert moves the selected layers to a gap index (destination, source index, parent
// id, record undo) and answers refresh flags or 0 when refused. Commands without a result of their
// own answer 0; remove answers 1 when layers were removed. Add takes the new layer's kind.
extern TCommandRow<int(CDizovEvent*, int dst, int src, int parentId, bool withUndo)> EventLayerInsert;
extern TCommandRow<int(CDizovEvent*, int kind)> EventLayerAdd;
extern TCommandRow<int(CDizovEvent*)> EventLayerDuplicate;
extern TCommandRow<int(CDizovEvent*)> EventLayerRemove;
extern TCommandRow<int(CDizovEvent*)> EventLayerMergeAll;


// Materials of the active layer, as the canvas mouse handler edits them: delete the current one
// (1 when deleted, else 0), move it one place up or down the list under the caller's caption (0).
extern TCommandRow<int(CDizovEvent*)> EventDeleteMaterial;
extern TCommandRow<int(CDizovEvent*, const std::string& caption)> EventUpperMaterial;
extern TCommandRow<int(CDizovEvent*, const std::string& caption)> EventLowerMaterial;

// Shape fills and strokes along a point list, with undo; each returns refresh flags. The fills
// change the caller's list (a closing duplicate dropped, the lasso's smoothed, emptied once
// used) and paint the colour the dispatcher took; the brush stroke takes taper and smoothing.
using TFillPoints = std::vector<CVector2<double>>;
extern TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32 color, int opacity)> EventFillPolygon;
extern TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32 color, int opacity)> EventFillLine;
extern TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32 color, int opacity)> EventFillFrame;
extern TCommandRow<int(CDizovEvent*, TFillPoints&, TBpp32 color, int density)> EventFillLasso;
extern TCommandRow<int(CDizovEvent*, const TFillPoints&, bool flag, bool curve)> EventFillBrush;

// Selection changes, with undo; each returns refresh flags.
extern TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int op, bool flag)> EventSelectPolygon;
extern TCommandRow<int(CDizovEvent*, const std::vector<CVector2<double>>&, int op)> EventSelectLasso;
extern TCommandRow<int(CDizovEvent*)> EventSelectDeselect;

// Layer transforms and moves. The flips answer refresh flags; the rotation takes degrees and
// anti-alias; the transform commits the view's floating transform (filter, include hidden layers,
// progress). The move applies the pending moves (snap); the placement takes a position 0..8;
// alignment takes position, base and reference of CLayerAlignMisc.
extern TCommandRow<int(CDizovEvent*, TPixelGetFilter, bool includeHidden, TProgressCallback)> EventLayerTransform;
extern TCommandRow<int(CDizovEvent*)> EventLayerMirror;
extern TCommandRow<int(CDizovEvent*)> EventLayerUpsideDown;
extern TCommandRow<bool(CDizovEvent*)> CanEventLayerFlip;
extern TCommandRow<int(CDizovEvent*, double degrees, bool antiAlias, TProgressCallback)> EventLayerRotateDeg;
extern TCommandRow<int(CDizovEvent*, bool snap)> EventLayerMove;
extern TCommandRow<void(CDizovEvent*, int position)> EventLayerMoveAlign;
extern TCommandRow<void(CDizovEvent*, int dx, int dy)> EventLayerMoveOffset;
extern TCommandRow<void(CDizovEvent*, int dx, int dy)> EventLayerMoveOffsetFloating;
extern TCommandRow<int(CDizovEvent*, int pos, int base, int ref)> EventLayerAlign;
extern TCommandRow<bool(CDizovEvent*)> CanLayerMoveAlign;
extern TCommandRow<bool(CDizovEvent*)> CanLayerMoveDetermine;
extern TCommandRow<bool(CDizovEvent*)> CanLayerMove1px;

// Box shapes from a drag, with undo; each returns refresh flags. (x, y, w, h) is the dragged box in
// image pixels, (vw, vh) its sides along the view's axes (they differ on a rotated view).
using TFillMask = CImageTile<CImage8, 128>;
extern TCommandRow<int(CDizovEvent*, double x, double y, double w, double h, double vw, double vh, TBpp32 color, int opacity)> EventFillRect;
extern TCommandRow<int(CDizovEvent*, double x, double y, double w, double h, double vw, double vh, TBpp32 color, int opacity)> EventFillFrameRect;
extern TCommandRow<int(CDizovEvent*, double x, double y, double w, double h, double vw, double vh, TBpp32 color, int opacity)> EventFillEllipse;
extern TCommandRow<int(CDizovEvent*, double x, double y, double w, double h, double vw, double vh, TBpp32 color, int opacity)> EventFillFrameEllipse;
extern TCommandRow<int(CDizovEvent*, double x, double y, double w, double h, double vw, double vh, TBpp32 color, int opacity, double roundness)> EventFillSuperEllipse;
extern TCommandRow<int(CDizovEvent*, double x, double y, double w, double h, double vw, double vh, int op)> EventSelectRect;
extern TCommandRow<int(CDizovEvent*, double x, double y, double w, double h, double vw, double vh, int op)> EventSelectEllipse;
extern TCommandRow<int(CDizovEvent*, double x, double y, double w, double h, double vw, double vh, double roundness, int op)> EventSelectSuperEllipse;
// The bucket at a canvas point; every filled area is or-ed into the caller's mask (may be null).
extern TCommandRow<int(CDizovEvent*, int x, int y, TBpp32 color, TFillMask* filled)> EventFillBucket;
extern TCommandRow<int(CDizovEvent*, int x, int y, int op, int amount, TProgressCallback)> EventSelectWand;
extern TCommandRow<int(CDizovEvent*, int dx, int dy)> EventSelectMove;
// Moves the active layer's pending moving offset by an image delta during a move drag.
extern TCommandRow<void(CDizovEvent*, CVector2<double> delta, bool set)> EventLayerMove_Moving;

// Comic panel division and the path tool's picks. The click split (rows or columns) and the grid
// (rows, columns, gaps, unit 0 mm or 1 pixels) answer 1 when they split; the line split takes
// the no-margin flag. The picks take the drag's start and size and a mode (0 replace, 1 add, 2
// toggle or remove).
extern TCommandRow<bool(CDizovEvent*, int x, int y, int* object)> CanEventDivFrameRect;
extern TCommandRow<int(CDizovEvent*, int x, int y, bool rows)> EventDivFrameRect;
extern TCommandRow<int(CDizovEvent*, int x, int y, int rows, int columns, int gapX, int gapY, int unit)> EventDivFrameRectN;
extern TCommandRow<int(CDizovEvent*, int x1, int y1, int x2, int y2, bool noMargin)> EventDivFrame;
extern TCommandRow<bool(CDizovEvent*)> CanEventPathVertex;
extern TCommandRow<int(CDizovEvent*, int x, int y, int width, int height, int mode)> EventPathVertex;
extern TCommandRow<int(CDizovEvent*, int x, int y, int width, int height, int mode)> EventPathLayerSelect;
extern TCommandRow<bool(CDizovEvent*)> CanEventPathLayerSelect;

// The gradient tool's commit from the drag's start to its end (canvas pixels): two colours, or
// the gradient map; refresh flags (0).
extern TCommandRow<int(CDizovEvent*, double x1, double y1, double x2, double y2, TProgressCallback)> EventFillGrad;
extern TCommandRow<int(CDizovEvent*, double x1, double y1, double x2, double y2, TProgressCallback)> EventFillGrad2;

// The canvas trimmed to the selection (crop drops the pixels outside); 1 when trimmed.
extern TCommandRow<int(CDizovEvent*, bool crop, TProgressCallback)> EventTrim;

}  // namespace kelm
