// The "Color" tool window: the colour picker, the foreground and background swatch pair, the
// transparent-fill switch, the foreground colour's red, green and blue values, its grey density
// and its hexadecimal text, whose menu copies the colour as text or sets it from clipboard text.
// Dragging in the picker sets the shared foreground colour; the window keeps the palette window's
// selection and the tool options window's HSV and HLS numbers on it.
#pragma once

#include <QString>

#include <string>

#include "app/windows/tool_form.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"
#include "kelm/ui/color_palette.h"

class QAction;
class QLabel;
class QMenu;

class TFormColor : public TToolForm {
 public:
  explicit TFormColor(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;

  void InitWindowPos() override;
  void SaveConfig();
  // Redraws the picker, the swatch pair and the switch, then the labels.
  void UpdateView();
  void UpdateCaption();
  // The picker follows the foreground colour, then the tool options window's HSV and HLS text.
  void OnSpoit();
  // The picker follows the foreground colour; with clearHover the palette forgets its hovered
  // swatch first.
  void OnSpoit2(bool clearHover);
  // The picker takes the stored type and is laid out again.
  void ReflectType();
  // Black on white, unless a stroke draws (the creation handler's last step).
  void Init();
  // Swaps foreground and background, unless a stroke draws.
  void SwapForeBG();
  // The picker's colour becomes the foreground colour unless its alpha is 0.
  void UpdateColor();
  // The palette window keeps its selection on the foreground colour.
  void UpdatePaletteView(bool clearHover);
  static std::string IntStr(double v);

  // The colour text menu: captions and the clipboard colour as a release over LabelRGB finds
  // them; shown at the cursor.
  void LabelRGBMouseUp();
  void CopyItemClick();
  void CopySharpItemClick();
  void SetItemClick();

  // Places of the hidden design-time paint boxes, in client pixels.
  QRect PaintBoxRect() const;
  QRect PaintBoxCRect() const;
  QRect PaintBoxTRect() const;

  kelm::CColorPalette Palette;
  int PaletteType = 0;  // 0 hue strip, 1 ring
  kelm::TBpp32 PastedColor;
  QLabel* LabelR = nullptr;
  QLabel* LabelG = nullptr;
  QLabel* LabelB = nullptr;
  QLabel* LabelRGB = nullptr;
  QLabel* LabelDensity = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* CopyItem = nullptr;
  QAction* CopySharpItem = nullptr;
  QAction* SetItem = nullptr;
  // What the window shows at the swatch pair and the switch.
  kelm::CImageViewWin32 ImageForeBG;
  kelm::CImageViewWin32 ImageTrans;

 protected:
  void Translate() override;

 private:
  // A press, or a move with a button held, in the picker: its colour becomes the foreground when
  // it reports a drag.
  void PickerDrag(int x, int y, bool press);
};
extern TFormColor* FormColor;
