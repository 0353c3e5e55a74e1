// The frame-geometry seam over a real top-level window: the place and size are the outer frame,
// placed by the decoration the window manager gives the window (platform/window_place.h), so a
// size saved from the outer frame comes back the same instead of growing by the decoration at
// every start.
#pragma once

#include "app/frame/frame_settings.h"

class QWidget;

class CFrameGeometryQt : public CFrameGeometry {
 public:
  explicit CFrameGeometryQt(QWidget* window);

  int Left() const override;
  int Top() const override;
  int Width() const override;
  int Height() const override;
  void SetLeft(int left) override;
  void SetTop(int top) override;
  void SetWidth(int width) override;
  void SetHeight(int height) override;
  TState State() const override;
  void SetState(TState state) override;
  void FullScreenSize(int* width, int* height) const override;
  void FullScreenOrigin(int* left, int* top) const override;

 private:
  QWidget* window_;
};
