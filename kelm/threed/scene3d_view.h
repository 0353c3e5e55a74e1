// The interactive picture of a 3D scene in the 3D object window: renders the scene centred over
// a checkerboard, draws the rotate tool's three tracks, and turns drags, keys and the wheel into
// camera moves (orbit, pan, zoom) and object changes (pick, move, turn). Headless: the window
// forwards its events and shows `surface` through the optional `show` callback.
//
// Modifier keys are read through the key-state hook (IsKeydown) at the moment of each call:
// Space or Alt moves the camera, with Ctrl it zooms.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"

namespace kelm {

class CObject3D;
class CScene3D;

class CScene3DView {
 public:
  // Mouse buttons as the window reports them.
  enum TButton : int32_t { BUTTON_LEFT = 1, BUTTON_RIGHT = 2, BUTTON_MIDDLE = 4 };
  // Results of the mouse handlers.
  enum TResult : int32_t {
    RESULT_NONE = 0,
    RESULT_TRACK = 1,    // a rotation track changed an angle
    RESULT_MOVED = 2,    // the active object was moved
    RESULT_REFUSED = 3,  // not for this object (billboard, stage, camera) or not in this tool
  };
  enum TToolMode : int32_t { TOOL_SELECT = 0, TOOL_MOVE = 1, TOOL_ROTATE = 2 };

  // Virtual-key codes the view reads.
  static constexpr uint16_t kKeyControl = 0x11, kKeyAlt = 0x12, kKeySpace = 0x20;
  static constexpr uint16_t kKeyPageUp = 0x21, kKeyPageDown = 0x22;
  static constexpr uint16_t kKeyLeft = 0x25, kKeyUp = 0x26, kKeyRight = 0x27, kKeyDown = 0x28;
  static constexpr uint16_t kKeyAdd = 0x6B, kKeySubtract = 0x6D, kKeyPlus = 0xBB,
                            kKeyMinus = 0xBD;

  CScene3DView(CScene3D* scene, double scale);
  CScene3DView(const CScene3DView&) = delete;
  CScene3DView& operator=(const CScene3DView&) = delete;

  NRECT ImgRect(int w, int h) const;
  void OnResize(int w, int h);
  void UpdateView();
  void Display();
  int OnMouseDown(int x, int y, TButton button);
  int OnMouseMove(int x, int y);
  void OnMouseUp(int x, int y, TButton button);
  void OnDoubleClick() {}
  void OnKeyDown(uint16_t key);
  void OnWheelDown();
  void OnWheelUp();

  static bool CameraKeyDown();
  static bool ZoomKeyDown();
  static bool NoKeyDown();

  int ObjectIndex(int x, int y);
  bool CanRotateX(const CObject3D* obj) const;
  bool CanRotateY(const CObject3D* obj) const;
  bool CanRotateZ(const CObject3D* obj) const { return CanRotateX(obj); }
  NRECT RotateTrackX() const;
  NRECT RotateTrackY() const;
  NRECT RotateTrackZ() const;

  // Steps by the absolute aim distance: key and wheel zoom, drag zoom, pan, object move.
  static double correctAimDist(double d);
  static double correctAimDragDist(double d);
  static double correctAimMove(double d);
  static double correctObjectMove(double d);

  CScene3D* scene;
  double scale;
  std::unique_ptr<CImageViewWin32> surface;
  std::unique_ptr<CImage32> image;
  std::unique_ptr<CImage32> shadowImage;
  const CImage32* overlay = nullptr;  // the canvas under the scene; not owned
  NRECT imageRect = NRECT(0, 0, 640, 480);
  bool edited = false;
  bool dragging = false;
  int lastX = 0, lastY = 0;
  TButton button = BUTTON_LEFT;
  bool trackXDrag = false, trackYDrag = false, trackZDrag = false;
  int toolMode = TOOL_SELECT;
  // Shows the surface in the window; unset, nothing is shown.
  std::function<void(const CImageViewWin32&)> show;

 private:
  CObject3D* Active() const;
  // The track sizes at the interface scale: margin, length, thickness.
  int Margin() const;
  int Length() const;
  int Thickness() const;
  void DrawTracks(const CObject3D* obj);
};

}  // namespace kelm
