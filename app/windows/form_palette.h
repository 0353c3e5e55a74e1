// The palette window: eleven groups of named colour swatches, one shown at a time as a grid below
// a row of controls (add the drawing colour, delete the selected swatch, the drawing colour's
// box, the selected swatch's name and the group list). A left click on a swatch draws with its
// colour, a right press and release on one swatch makes it the background colour, a double click
// edits it, and a drag moves it unless the grid is locked. Each group is kept as an XML palette
// file in the "palette" folder of the settings folder, read at start and written at the end.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/tool_form.h"
#include "kelm/image/img_view.h"
#include "kelm/image/palette_swatch.h"
#include "kelm/ui/palette_view.h"
#include "platform/hook_message.h"

class QComboBox;
class QEnterEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QToolButton;

namespace velmio {
class ScrollBarQt;
class SurfaceWidget;
}  // namespace velmio

class TFormPalette : public TToolForm {
 public:
  static constexpr int kGroups = 11;

  explicit TFormPalette(QWidget* owner);
  ~TFormPalette() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormDestroy(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
  void FormDblClick(shim::TObject* Sender) override;
  void FormMouseWheelDown(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;
  void FormMouseWheelUp(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y, bool& Handled) override;

  // The settings folder's "palette/" (empty without a settings folder) and group i's file in it,
  // named "--" or "A" to "J" with ".xml"; an index outside the groups names "--".
  static std::wstring PaletteFolder();
  static std::wstring PalettePath(int group);
  // Each group from its file; a missing or unreadable file leaves the group as it is.
  void LoadPalette();
  // The group chosen in the list (none chosen counts as the first).
  std::vector<kelm::CDizovPalette>& ActivePalette();
  int ActiveGroup() const;
  // The group list from the frame's labels, an empty label showing the group's own name.
  void UpdateCombo();
  // Redraws the grid and the drawing colour's box.
  void UpdateView();
  // The delete button, the selected swatch's name and the caption (the hovered swatch's name).
  void UpdateControl();
  // Draws with swatch i of the shown group; an index outside it changes nothing.
  void SetActive(int i);
  // Carries out what the grid answered to the mouse.
  void FormUpdate(const kelm::CPaletteUpdate& update);
  void SpeedButtonAddClick();
  void SpeedButtonDeleteClick();
  void ComboBoxSelect();
  // Forgets the hovered swatch once the pointer has left the grid.
  void CheckCursorInside();
  void InitWindowPos() override;
  // The place, the lock and the size keys; then every group to its file, an empty one removing it.
  void SaveConfig();

  QFrame* Panel = nullptr;
  QToolButton* SpeedButtonAdd = nullptr;
  QToolButton* SpeedButtonDelete = nullptr;
  velmio::SurfaceWidget* PaintBox = nullptr;
  QLabel* LabelName = nullptr;
  QComboBox* ComboBox = nullptr;
  QScrollBar* ScrollBar = nullptr;
  velmio::SurfaceWidget* View = nullptr;

  // The swatch grid, which the colour window keeps on the foreground colour.
  kelm::CDizovPaletteView PaletteView;
  std::array<std::vector<kelm::CDizovPalette>, kGroups> Groups;  // "--" and A to J
  // The drawing colour's box.
  kelm::CImageViewWin32 ColorBox;
  kelm::TButtonType ButtonState = kelm::BUTTON_LEFT;
  bool CursorInside = false;

 protected:
  void Translate() override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int PanelHeight() const;
  void Layout();
  // The grid is bound to the shown group and laid out for its length and the window's size.
  void BindGrid();
  void Redraw();
  void Controls();
  // Fills the property dialog from swatch, runs it and on OK writes the dialog's values back.
  bool EditSwatch(kelm::CDizovPalette& swatch);

  std::unique_ptr<velmio::ScrollBarQt> bar_;
  shim::CHookMessage hook_;
  // The shown group's length the grid was last laid out for.
  size_t gridLength_ = 0;
};
extern TFormPalette* FormPalette;

// The name and the red, green and blue of one swatch.
class TFormPaletteProp : public shim::FormBase<QWidget> {
 public:
  explicit TFormPaletteProp(QWidget* owner = nullptr);
  void FormActivate(shim::TObject* Sender) override;
  // The controls from a swatch.
  void SetSwatch(const kelm::CDizovPalette& swatch);
  // The name, then red, green and blue in that order, each kept modulo 256: the first text that is
  // no whole number ends the reading, the channels after it keep the swatch's values.
  void GetSwatch(kelm::CDizovPalette& swatch) const;

  QLabel* LabelName = nullptr;
  QLineEdit* EditName = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLineEdit* EditR = nullptr;
  QLineEdit* EditG = nullptr;
  QLineEdit* EditB = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
};
extern TFormPaletteProp* FormPaletteProp;
