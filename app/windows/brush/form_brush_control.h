// The "Brush Control" window: the current brush's size, minimum width and opacity sliders and its
// options, in the brush control panel, with a status line naming the value being edited. A press
// on the size box puts the size back to the brush's stored size and opens the size pop-up beside
// the window; releasing the button over a candidate there applies that size.
#pragma once

#include <QString>

#include <cstdint>
#include <string>

#include "app/windows/tool_form.h"
#include "kelm/image/img_view.h"
#include "kelm/ui/brush_control_view.h"

class QLabel;
class QStatusBar;

namespace velmio {
class SurfaceWidget;
}

class TFormBrushControl : public TToolForm {
 public:
  explicit TFormBrushControl(QWidget* owner);
  ~TFormBrushControl() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;

  // The current brush into the three sliders, and the height for its option rows.
  void InitBrush();
  // The status line of any dragged slider, then the panel at the active view's zoom.
  void UpdateView();
  // The value text of kind 0 (size), 1 (minimum width) or 2 (opacity); remembered for the
  // overload without a kind.
  void UpdateCaption(int kind);
  void UpdateCaption() { UpdateCaption(captionKind); }
  // The size slider to the current brush's size (the frame's brush-size refresh).
  void SetBrushSize();
  // The client height for the current brush's options.
  void OnResize();
  void InitWindowPos() override;
  void SaveConfig();
  // Clears the panel's hover marks when the pointer left it since the last check.
  void CheckCursorInside();

  static std::wstring Str(int index);
  // The value text of a kind for a brush; the millimetres follow when dpi is given (>= 0).
  static std::wstring ValueText(int kind, double size, double sizeMin, double opacity, int dpi);
  // Where the size pop-up of a width goes for this window's outer frame: to the left with a
  // gap of 10, or below when the left edge leaves no room.
  static QPoint PopupPlace(const QRect& frame, int popupWidth);
  // The client height for n option rows and a status line of statusHeight.
  static int ClientHeightFor(int options, int statusHeight);
  QString StatusText() const;

  kelm::TButtonType buttonType = kelm::BUTTON_LEFT;
  kelm::CImage32 iconSize, iconMin, iconOpacity, checkOff, checkOn;
  kelm::CDizovBrushControlView panel;
  int captionKind = 0;
  // The tick of the last size reset: the reset text stays 500 ms after it.
  uint64_t resetTick = 0;
  bool cursorInside = false;

  QStatusBar* StatusBar = nullptr;
  QLabel* StatusSimple = nullptr;
  velmio::SurfaceWidget* View = nullptr;

 protected:
  void Translate() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void SetStatus(const std::wstring& text);
  int StatusHeight() const;
  int OptionCount() const;
};
extern TFormBrushControl* FormBrushControl;
