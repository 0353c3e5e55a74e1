// The snap bar: one row of drawn buttons for the snapping state every document shares. Brush
// tools and the selection pen see the off button and the seven brush rulers, shape tools the off
// button and the three canvas shapes; the view tools keep whichever row was shown. The speed
// button starts placing the chosen ruler on the canvas, and the caption names the active mode.
#pragma once

#include <QString>

#include <array>

#include "app/windows/tool_form.h"
#include "kelm/image/img_view.h"

class QToolButton;

namespace velmio {
class SurfaceWidget;
}

class TFormAlign : public TToolForm {
 public:
  static constexpr int kBrushCells = 7;

  explicit TFormAlign(QWidget* owner);
  ~TFormAlign() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  // Any button presses the cell under it.
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;

  // Recomputes the setting flag and the speed button, redraws the active document when asked,
  // then the caption and the buttons.
  void UpdateControl(bool redraw);
  void UpdateControl() { UpdateControl(true); }
  void UpdateView();
  // The row for the current tool (kept for the view tools), then UpdateControl(redraw).
  void UpdateSnapView(bool redraw);
  // Starts placing the active ruler on the active document; nothing without one.
  void BeginSetting();
  // Dims the button cell at (x, y): white then black, each at 64 of 255.
  void Off(kelm::CImageViewWin32* image, int x, int y) const;
  void InitWindowPos() override;
  void SaveConfig();
  static QString Str(int n);
  // The caption for the shared snapping state in a bar mode.
  static QString CaptionText(int mode);

  // The presses of the two button places, in their own coordinates.
  void PaintBoxBrushOffMouseDown();
  void PaintBoxBrushMouseDown(int x);

  // Button size: MagInt(18).
  int B = 18;
  // 0 the brush row, 1 the shape row.
  int Mode = 0;
  std::array<kelm::CImageViewWin32, 8> BrushIcons;  // off, then the seven rulers
  std::array<kelm::CImageViewWin32, 4> ShapeIcons;  // off, grid, cm, mm
  kelm::CImageViewWin32 ImageOff{0, 0};
  kelm::CImageViewWin32 ImageStrip{0, 0};
  // The curve ruler's handle pictures (close, rotate, up-down, mirror), scaled, for the views.
  std::array<kelm::CImage32, 4> CurveHandles;

  velmio::SurfaceWidget* PaintBoxBrushOff = nullptr;
  velmio::SurfaceWidget* PaintBoxBrush = nullptr;
  QToolButton* SpeedButtonBrush = nullptr;
};
extern TFormAlign* FormAlign;
