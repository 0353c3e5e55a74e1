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

// Whole canvas: trim the canvas to the selection's painted tiles (record undo); refresh flags.
extern TCommandRow<int(CDizovEvent*, bool withUndo)> EventTrim;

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

}  // namespace kelm
