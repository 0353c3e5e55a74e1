// The editor of the tone-curve dialog: four input/output curves (master, red, green, blue), one of
// them edited with the mouse in a square area (adding, dragging and removing anchors), and their
// drawing into an image. A mouse point (x, y) is the curve point (x / width,
// (height - 1 - y) / height): input to the right, output upwards.
#pragma once

#include <vector>

#include "kelm/base/math_tonecurve.h"
#include "kelm/image/img_32.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// Turns mouse positions into anchor edits on one curve. An area narrower or lower than a pixel is
// refused (the previous size stays) and the mouse is ignored until it has one.
class CCurveEdit {
 public:
  static constexpr int kHitPixels = 7;
  static constexpr double kAnchorGap = 0.0001;  // how close a dragged anchor comes to a neighbour

  void Resize(int width, int height);
  // button 1 left: grabs the anchor under the point, or adds one on the line; 2 right: removes
  // an inner anchor under the point.
  void OnMouseDown(CInputOutputCurve* curve, int x, int y, int button);
  // While dragging: moves the grabbed anchor, or removes an inner one dragged out of the square.
  void OnMouseMove(CInputOutputCurve* curve, int x, int y, int button);
  void OnMouseUp(CInputOutputCurve* curve, int x, int y, int button);
  // Whether the point lies on an anchor, or on the curve's line (for the dialog's cursor).
  bool OnVertex(const CInputOutputCurve* curve, int x, int y) const;
  bool OnLine(const CInputOutputCurve* curve, int x, int y) const;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Pressed() const { return pressed_; }
  bool Dragging() const { return dragging_; }
  int Grabbed() const { return grabbed_; }
  void Release() { pressed_ = dragging_ = false; }

 private:
  int width_ = 256, height_ = 256;
  bool pressed_ = false, dragging_ = false;
  int grabbed_ = -1;
};

// Drawing routines of the editor.
class CCurveDraw {
 public:
  CCurveDraw() = delete;
  // White, with the two centre lines in black at opacity 32.
  static void DrawBG(CImage32* image);
  // The curve's 256-entry table across the image, one pixel a column, joined by vertical runs
  // where it is steep.
  static void DrawCurve(CImage32* image, const CInputOutputCurve* curve, TBpp32 colour,
                        int opacity);
  // A black 6 x 6 square on every anchor; the end anchors get a white 2 x 2 centre.
  static void DrawAnchor(CImage32* image, const CInputOutputCurve* curve);
  // The pixel row of the table's value at column x.
  static int PosY(const std::vector<double>& table, int x, int width, int height);
};

class CToneCurve {
 public:
  enum TChannel { kMaster = 0, kRed = 1, kGreen = 2, kBlue = 3 };

  CToneCurve();

  // Channel master, every curve the identity.
  void Init();
  void Resize(int width, int height) { edit_.Resize(width, height); }
  // The master, whole, into red, green and blue.
  void ApplyToRGB();

  void OnMouseDown(int x, int y, int button);
  // On the master, the colour curves take the master's state before the move.
  void OnMouseMove(int x, int y);
  void OnMouseUp() { edit_.Release(); }

  // The background, the four curves (the current one strong, the others faint) and the current
  // curve's anchors.
  void Draw(CImage32* image) const;

  int Channel() const { return channel_; }
  void SetChannel(int channel);
  CInputOutputCurve& Curve(int channel) { return curves_[Index(channel)]; }
  const CInputOutputCurve& Curve(int channel) const { return curves_[Index(channel)]; }
  CInputOutputCurve& Current() { return curves_[channel_]; }
  const CCurveEdit& Edit() const { return edit_; }

 private:
  static int Index(int channel) { return channel < 0 ? 0 : channel > 3 ? 3 : channel; }

  CInputOutputCurve curves_[4];
  int channel_ = kMaster;
  CCurveEdit edit_;
};

}  // namespace kelm
