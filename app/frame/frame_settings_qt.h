// The frame-geometry seam over a real top-level window.
//
// Qt moves a window by its outer frame but resizes it by its client area, and it learns the
// decoration's size only once the window manager has framed the window. An outer size given
// before that is applied to the client area first and put right once the frame is known, so a
// size saved from frameGeometry comes back the same instead of growing by the decoration at
// every start.
#pragma once

#include <QObject>

#include "app/frame/frame_settings.h"

class QWidget;

class CFrameGeometryQt : public QObject, public CFrameGeometry {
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

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sets the client size that gives this outer size with the decoration known now.
  void ApplyOuterSize();

  QWidget* window_;
  int outerWidth_ = -1;   // asked for while the decoration was unknown; -1 for none
  int outerHeight_ = -1;
};
