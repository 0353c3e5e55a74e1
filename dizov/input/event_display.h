// The outlines shown while a shape, a line, a polygon or a curve is dragged out: computed in
// client coordinates, repeated for every copy of the active symmetry and kept as overlay drawing
// commands that the view draws over the canvas until the next preview or Clear.
#pragma once

#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/image/view_draw.h"

namespace kelm {

class CDizovEvent;

class CDizovEventDisplay {
 public:
  // Outlines with more points than this are thinned before drawing.
  static constexpr size_t kCullAbove = 16;
  static constexpr double kCullDistance = 4.0;  // client pixels

  explicit CDizovEventDisplay(CDizovEvent* owner) : owner(owner) {}

  // Straight brush line from the last brush point to the pointer (document-wide symmetry).
  void DisplayBrushStraight();
  // Rectangle for the rectangle fill and selection and the rectangle brush shape.
  void DisplayRect();
  // Axis-aligned rectangle between the press and the pointer, no symmetry.
  void DisplayRectPath();
  void DisplayEllipse(bool super);
  void DisplayPolygon(bool closeToStart);
  void DisplayLine();
  void DisplayCurve();

  // Takes the straight brush line off the canvas when one is shown. The overlay keeps drawn lines
  // until it is reset from the view, which a repaint of the view image alone does not do, so
  // ending the preview resets it.
  void EraseStraight();
  bool StraightShown() const { return straightShown_; }

  // Empties the kept commands (after a polygon is committed).
  void Clear() { command.Clear(); }
  void ClearCommands() { Clear(); }
  const CViewDrawCommand& Command() const { return command; }

  CDizovEvent* owner;  // not owned
  CViewDrawCommand command;

 private:
  // Queues the whole view for repaint, which removes the previous preview.
  void Begin();
  // Copies the process-wide drawing list into the kept commands.
  void End();
  // Draws one symmetry copy of an image-space outline, mapped through image → client.
  void DrawImagePolygon(std::vector<CVector2<double>>& points, bool cull);
  // The dragged box in client coordinates after the square and from-centre options; false when
  // no box is shown (shapes disabled, or a selection being moved).
  bool DragBox(bool rectangle, CVector2<double>* first, CVector2<double>* size) const;
  // Closes a client-space outline and draws it once per symmetry copy (origin: the press).
  void DrawShapeCopies(std::vector<CVector2<double>>& outline, bool cull);

  bool straightShown_ = false;
};

}  // namespace kelm
