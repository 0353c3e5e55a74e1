// The colour picker of the colour window and of the colour, layer and 3D property dialogs: two
// colours (foreground and background), one of them active, picked on a saturation/value square
// beside a vertical hue strip (type 0) or inside a hue ring (type 1). The widget draws into its
// own surface, which the host shows; the host forwards resize, mouse (in its client coordinates)
// and eyedropper events. Static routines draw the hosts' swatches and previews.
//
// A layout needs room: a widget narrower than the strip plus 5 pixels, or a ring too small for a
// square of a pixel, keeps its previous layout; until a first layout the mouse is ignored.
#pragma once

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CColorPalette {
 public:
  enum TType { kStrip = 0, kRing = 1 };

  CColorPalette();

  // Lays the widget out for the size and scale and redraws; sizes below 1 are ignored.
  void OnResize(int width, int height, double scale);
  // Composes the surface over the background colour.
  void UpdateView(TBpp32 background);

  // Picking; the button is not used.
  void OnMouseDown(int x, int y, int button);
  void OnMouseMove(int x, int y, int button);
  void OnMouseUp(int x, int y, int button);
  // The eyedropper: the colour becomes the active one and the markers move to where the square
  // shows it best.
  void OnSpoit(TBpp32 colour);

  TBpp32 GetColor() const { return colors_[active_]; }
  // The square's pixel under the active marker, opaque.
  TBpp32 GetColorBuffer() const;
  // The host's assignment of a colour (0 foreground, 1 background); markers stay.
  void SetColor(int index, TBpp32 colour) { colors_[index & 1] = colour; }
  TBpp32 Color(int index) const { return colors_[index & 1]; }
  int ActiveIndex() const { return active_; }

  // The other colour becomes active (with its own positions); SwapForeBG without redrawing.
  void SwapColor();
  void SwapForeBG() { active_ ^= 1; }
  // Markers back to their start: foreground at the square's bottom-left, background at its
  // top-left, hue red; the foreground active. Initialize also ends a drag.
  void InitColor();
  void Initialize();

  // Any value: below 1 is the strip, from 1 the ring.
  void SetType(int type) { type_ = type < 1 ? kStrip : kRing; }
  int Type() const { return type_; }
  int HuePos() const { return hueRow_[active_]; }
  // The ring's thickness.
  int CHW() const { return ringWidth_; }

  // Angle of (x, y) about the ring's centre, in radians.
  double PosToCircleRad(int x, int y) const;
  // The fully saturated hue of the direction (x, y).
  static TBpp32 PosToCircleHue(double x, double y);
  // The hue of an angle as the ring shows it (the direction to its rounded point on the ring).
  TBpp32 HueRadToHue(double angle) const;
  // A hue in degrees as a fully saturated opaque colour; 360 counts as 0.
  static TBpp32 HueColor(double degrees);
  // The hue in degrees of a colour, 0 for greys.
  static double ColorHue(TBpp32 c);

  // Rebuilds the marked images; with redraw (or while the hue is dragged) the square's gradient
  // first.
  void RefreshView(bool redraw);

  // Saturation growing to the right, value falling downwards: white top-left, the colour
  // top-right, black at the bottom.
  static void DrawGrad(TBpp32 colour, CImage32* image);
  // A marker on (x, y): rings in a contrasting grey and white around the pixel's own colour.
  void DrawCurrent(CImage32* image, int x, int y, double scale) const;
  // Swatches of the two colours in a size x size area, each side x side: the background at the
  // lower right, the foreground over it at the upper left, its frame strong when emphasised.
  static void DrawForeBG(CImage32* surface, TBpp32 foreground, TBpp32 background, int size,
                         int side, bool emphasise, double scale);
  // A white and light grey checkerboard inside the margin, framed; optionally a red frame around
  // the whole image.
  static void DrawChecker(CImage32* image, int margin, bool redFrame, double scale);
  static void DrawChecker(CImage32* image, double scale) { DrawChecker(image, 0, false, scale); }
  // The image in the colour, framed.
  static void DrawColor(CImage32* image, TBpp32 colour, double scale);

  CImageViewWin32& Surface() { return surface_; }
  const NRECT& SquareRect() const { return squareRect_; }
  const NRECT& StripRect() const { return stripRect_; }
  const CImage32& Square() const { return square_; }
  const CImage32& Strip() const { return strip_; }
  const CImage32& RingColor() const { return ringColor_; }
  int RingSide() const { return ringSide_; }
  int MarkerX() const { return x_[active_]; }
  int MarkerY() const { return y_[active_]; }
  double HueAngle() const { return hueRad_[active_]; }
  bool Touched() const { return touched_; }
  bool SquareDragging() const { return squareDrag_; }
  bool HueDragging() const { return hueDrag_; }

 private:
  bool LayOutStrip(int width, int height, int strip);
  bool LayOutRing(int width, int height);
  void ResetPositions();
  // The square's pixel closest to the colour, over the gradient of hue colour `hue`; the first
  // closest wins. False when none is closer than *best.
  bool Nearest(TBpp32 hue, TBpp32 colour, CImage32* scratch, int* best, int* x, int* y) const;
  double MarkerUnit() const;

  int active_ = 0;
  int type_ = kStrip;
  TBpp32 colors_[2];
  CImageViewWin32 surface_;
  double scale_ = 1.0;
  CImage32 strip_, square_, stripMarked_, squareMarked_;
  CImage8 ringMask_;
  CImage32 ringColor_;
  bool touched_ = false;
  NRECT stripRect_, squareRect_;
  int hueRow_[2] = {0, 0};
  int x_[2] = {0, 0};
  int y_[2] = {0, 0};
  double hueRad_[2] = {0.0, 0.0};
  bool squareDrag_ = false, hueDrag_ = false;
  int ringSide_ = 0;    // m: the ring's side
  int ringWidth_ = 18;  // T: its thickness
  bool laidOut_ = false;
};

}  // namespace kelm
