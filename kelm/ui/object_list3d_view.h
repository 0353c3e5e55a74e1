// The 3D object window's list: the objects of one 3D scene (cameras and primitives), one row each
// with the last object on top, showing visibility, kind with its sizes, name and colour. Presses
// show and hide objects (never a camera), make one active (a camera also becomes the scene
// view's camera) and drag one to another place in the list; the reorder keeps no undo step.
//
// The panel owns no window: it draws into its own surface and shows it through the host's
// Display at its offset (left, top). The host forwards resize, mouse and double-click events in
// its own client coordinates, lends a scroll bar and hands over the scene's objects and the
// scene view's camera; until it does, the list draws empty and ignores presses.
// User-interface thread only.
#pragma once

#include <string>

#include "dizov/view/view_navigator.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"

namespace kelm {

class CCamera3D;
class CObject3D;
class CObjects3DList;
class IScrollBar;

class CDizovViewList3D {
 public:
  CDizovViewList3D();
  ~CDizovViewList3D();
  CDizovViewList3D(const CDizovViewList3D&) = delete;
  CDizovViewList3D& operator=(const CDizovViewList3D&) = delete;

  static int RH();
  static int EW();

  void Initialize(IScrollBar* bar, int top) {
    bar_ = bar;
    top_ = top;
  }
  void Initialize(int top) { top_ = top; }
  int BarPos() const;
  // Set by the host; neither is owned.
  void SetObjects(CObjects3DList* objects) { objects_ = objects; }
  void SetCamera(CCamera3D* camera) { camera_ = camera; }
  void SetLeft(int left) { left_ = left; }

  // Redraws and shows the surface at (left, top) through the host (null: only redraws).
  void UpdateView(INaviHost* host);
  void OnResize(int width, int height);
  // Host client coordinates; all answer 0 and none redraws (the host does).
  int OnMouseDown(int x, int y, TButtonType button);
  int OnMouseMove(int x, int y);
  int OnMouseUp(int x, int y, TButtonType button);
  // The object under the pointer; -1 there is none or the pointer is on the eye column.
  int OnDoubleClick();
  int CurrentPos() const;
  int DragPos() const;

  // The row's kind text with its sizes, and its name ("*" before both for the default camera).
  static std::wstring KindText(const CObject3D& object);
  static std::wstring NameText(const CObject3D& object);

  bool Pressed() const { return pressed_; }
  bool Dragging() const { return dragging_; }
  int DragSource() const { return dragSource_; }
  int Hover() const { return hover_; }
  const CImageViewWin32& Panel() const { return panel_; }

 private:
  int Width() const { return panel_.Width(); }
  int Height() const { return panel_.Height(); }
  bool DropShown(int drop) const;
  void DrawRow(int k, int eyeState, int hover);

  IScrollBar* bar_ = nullptr;
  CObjects3DList* objects_ = nullptr;
  CCamera3D* camera_ = nullptr;
  int top_ = 0;
  int left_ = 0;
  CImageViewWin32 panel_;
  bool pressed_ = false;
  int pointerX_ = -1, pointerY_ = -1;
  int pressX_ = 0, pressY_ = 0;
  bool dragging_ = false;
  int dragSource_ = -1;
  bool doubleClick_ = false;
  int hover_ = -1;
  CImage32 row_;
  CImage32 ghost_;
};

}  // namespace kelm
