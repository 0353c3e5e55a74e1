// The mapping state of one canvas view: where the canvas centre sits relative to the window
// centre, the zoom, the rotation about the window centre and the horizontal mirror. Window
// (client) and canvas (image) coordinates are converted only through CDizovView, which reads this
// state; the zoom steps come from the system settings.
#pragma once

#include <cstdint>

namespace kelm {

class CDizovView;

class CDizovViewInfo {
 public:
  // The mipmap level a zoom is drawn from: the level's scale 2^-level, the zoom left over for the
  // rotate-zoom into the window (residual = zoom / scale), and the level (-1 when the zoom is at
  // or below 2^-10, which no level serves).
  struct TMipInfo {
    double scale = 1.0;
    double residual = 1.0;
    int32_t level = 0;
  };

  explicit CDizovViewInfo(CDizovView* owner) : owner(owner) {}
  // Copies the mapping, not the owner.
  void Copy(const CDizovViewInfo* src);

  double ViewX() const { return viewX; }
  double ViewY() const { return viewY; }
  double Zoom() const { return zoom; }
  double Rot() const { return rot; }
  double MirrorX() const { return mirrorX; }
  double ScaleY() const { return scaleY; }
  void SetView(double x, double y) { viewX = x, viewY = y; }
  void AddView(double dx, double dy) { viewX += dx, viewY += dy; }
  // Moves the picture by a delta measured in the window, whatever the rotation and mirror.
  void AddViewOnWindow(double dx, double dy);
  // Below zoom 1 the offsets become whole window pixels (truncated), so the picture sits on the
  // pixel grid after a drag.
  void AlignView();

  // Clamped to the first and last zoom step.
  void SetZoom(double z);
  // Step arithmetic over the system's zoom steps, by exact comparison of doubles.
  double ZoomIn() const;
  double ZoomOut() const;
  double ZoomNearest(double z, int* index, bool* exact) const;
  double ZoomConstant(int index) const;

  // Wrapped into 0 .. 2 pi (2 pi itself can be stored).
  void SetRot(double r);
  void AddRot(double d) { SetRot(rot + d); }

  bool UseMirror() const { return mirrorX != 1.0; }
  void SetUseMirror(bool on) { mirrorX = on ? -1.0 : 1.0; }
  // Whether the general mapping is needed (a NaN counts as different).
  bool UseRM() const { return !(rot == 0) || !(mirrorX == 1.0) || !(scaleY == 1.0); }

  TMipInfo MipInfo() const { return MipInfoOf(zoom); }
  static TMipInfo MipInfoOf(double zoom);

  // (x, y) times the zoom, with a negative x0 / y0 added.
  void ImageToCanvas(double x0, double y0, double x, double y, double* cx, double* cy) const;
  void ImageToCanvas(double x, double y, double* cx, double* cy) const {
    ImageToCanvas(viewX, viewY, x, y, cx, cy);
  }
  // The plain mapping without rotation and mirror.
  void ClientToImageOld(double cx, double cy, double* ix, double* iy) const;
  void ImageToClientOld(double ix, double iy, double* cx, double* cy) const;

  CDizovView* owner;  // not owned
  double viewX = 0.0, viewY = 0.0;
  double zoom = 1.0;
  double rot = 0.0;
  double mirrorX = 1.0;
  double scaleY = 1.0;
};

}  // namespace kelm
