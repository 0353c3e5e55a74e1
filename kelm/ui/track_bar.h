// The program's own horizontal sliders, drawn into their own surfaces inside panels and dialogs:
//   CMultiTrackBar   one or more handles of double values (opacity, tolerance, the levels'
//                    black, middle and white points, gradient positions);
//   CSingleTrackBar  one handle whose pixel position maps to its value through a piecewise-linear
//                    mapper (the brush size);
//   CStepTrackBar    whole steps drawn as separate cells.
// Each bar is its surface. The host places it (InitPos, in its own client coordinates), forwards
// mouse down, move and up in those coordinates, redraws it and shows the surface at the rect's
// corner, or copies it into its panel image (Blt).
//
// A bar narrower or lower than a pixel keeps its surface and ignores the mouse until it is placed
// again with a real size: its value arithmetic divides by the width.
#pragma once

#include <memory>
#include <vector>

#include "kelm/base/math_linearmapper.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"

namespace kelm {

// Fills columns 0 .. x of every row: UIColorHighlight2 mixed toward UIColorHighlight by
// 255·j / width, column x itself UIColorHighlight3. Nothing for a negative x.
void DrawTrackbarGrad(CImage32* image, int x);

class CMultiTrackBar : public CImageViewWin32 {
 public:
  CMultiTrackBar();

  // Places the bar; its background becomes white.
  void InitPos(int x, int y, int width, int height);
  // The values at the left and right edges and the largest value a handle may take; the lower
  // limit returns to min. Nothing changes when min equals max.
  void InitRange(double min, double max, double upper);
  void SetMinOp(double lower) { lower_ = lower; }

  void AddPos(double value);
  // 0 for an index outside the list.
  double Pos(int index) const;
  bool ExistsIndex(int index) const { return index >= 0 && index < PosNum(); }
  int PosNum() const { return static_cast<int>(pos_.size()); }
  // Keeps the handles in order (when keep-order is on), then clamps to the limits.
  void SetPos(int index, double value);
  // Clamps only.
  void SetPosForce(int index, double value);
  // An inner handle to the middle of its neighbours, then as SetPos.
  void SetMiddle(int index);
  void UpperLimit(double* value) const;
  void LowerLimit(double* value) const;

  void ViewToValue(double x, double* out) const;
  void ValueToView(double value, double* out) const;
  // The handle nearest to the value at x (from the bar's left edge), lower index on a tie; -1
  // without handles.
  int NearestIndex(double x) const;

  // A copy of the image becomes the next handle's arrow, drawn at row y; opaque pure blue is
  // transparent in it.
  void AddArrow(const CImage32& image, int y);
  const CImage32* ArrowImg(int index) const;
  int ArrowNum() const { return static_cast<int>(arrows_.size()); }

  void OnMouseDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnMouseUp(int x, int y);

  // scale: the interface magnification (sizes of the default handle marks).
  void UpdateView(double scale);
  // Redraws and copies the surface into the host's image at the rect's corner.
  void Blt(CImage32* image, double scale);
  using CImageViewWin32::Blt;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  void SetKeepOrder(bool on) { keepOrder_ = on; }
  void SetGap(double gap) { gap_ = gap; }
  const NRECT& Rect() const { return rect_; }
  double Min() const { return min_; }
  double Max() const { return max_; }
  bool Dragging() const { return dragging_; }
  int Grabbed() const { return grabbed_; }
  CImage32& Background() { return background_; }

 private:
  double KeepOrder(int index, double v) const;
  double Clamp(double v) const;
  double HandleX(double value) const;

  CImage32 background_;
  bool enabled_ = true;
  NRECT rect_{0, 0, 100, 10};
  double min_ = 0.0, max_ = 100.0;
  double upper_ = 100.0, lower_ = 0.0;
  std::vector<double> pos_;
  std::vector<std::unique_ptr<CImage32>> arrows_;
  std::vector<int> arrowY_;
  bool dragging_ = false;
  int grabbed_ = -1;
  bool keepOrder_ = true;
  double gap_ = 1.0;
};

class CSingleTrackBar : public CImageViewWin32 {
 public:
  CSingleTrackBar();

  void InitPos(int x, int y, int width, int height);
  void ClearPosValue() { mapper_.Clear(); }
  // A (fraction of the width, value) pair of the mapper.
  void AddPosValue(double fraction, double value) { mapper_.Add(fraction, value); }

  // The value, raised to the lower bound; the handle follows.
  void SetValue(double v);
  double GetValue() const { return value_; }
  // The lower bound applied again to the current value; the handle follows.
  void UpdateValue();
  // Hosts set it before use: until then every SetValue gives 999999.
  void SetMinValue(double bound) { lower_ = bound; }

  // The mouse sets the value through the mapper alone, without the lower bound.
  void OnMouseDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnMouseUp(int x, int y);

  void UpdateView();
  void Blt(CImage32* image);
  using CImageViewWin32::Blt;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool Dragging() const { return dragging_; }
  double Position() const { return position_; }
  const NRECT& Rect() const { return rect_; }
  CImage32& Background() { return background_; }

 private:
  void PositionToValue(int x);

  CImage32 background_;
  bool enabled_ = true, dragging_ = false;
  CLinearMapper mapper_;
  double lower_ = 999999.0;
  double value_ = 0.0, position_ = 0.0;
  NRECT rect_{0, 0, 100, 10};
};

class CStepTrackBar : public CImageViewWin32 {
 public:
  CStepTrackBar();

  void InitPos(int x, int y, int width, int height);
  // All three stored as given.
  void InitRange(int min, int max, int value);
  void SetValue(int v);
  int GetValue() const { return static_cast<int>(value_); }
  // max - min + 1, or 1 when max < min.
  int Step() const;

  // With more steps than pixels the cells have no width: the mouse changes nothing then.
  void OnMouseDown(int x, int y);
  void OnMouseMove(int x, int y);
  void OnMouseUp(int x, int y);

  void UpdateView();

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }
  bool Dragging() const { return dragging_; }
  const NRECT& Rect() const { return rect_; }

 private:
  int CellWidth() const;
  void PositionToValue(int x);

  NRECT rect_{0, 0, 100, 10};
  bool enabled_ = true, dragging_ = false;
  double position_ = 0.0, value_ = 0.0, min_ = 0.0, max_ = 0.0;
};

}  // namespace kelm
