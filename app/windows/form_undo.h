// The undo bar: a small borderless sky-blue window with Undo and Redo, which act on the press,
// and a menu button offering Clear Layer. Its free area drags the window.
#pragma once

#include <QPoint>

#include "app/windows/tool_form.h"

class QMenu;
class QAction;
class QLabel;
class QToolBar;
class QToolButton;
class TMDIChild;

class TFormUndo : public TToolForm {
 public:
  explicit TFormUndo(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormMouseDown(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                     int Y) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;
  void FormMouseUp(shim::TObject* Sender, shim::TMouseButton Button, shim::TShiftState Shift, int X,
                   int Y) override;
  // Undo and Redo enabled as the document can take them (both off without one).
  void UpdateControl(TMDIChild* window);
  void UpdateControl();
  void InitWindowPos() override;
  void SaveConfig();
  // The menu button's click: Clear Layer's state and caption, then the menu at the cursor.
  void ToolButtonMenuClick();
  void ItemClearLayerClick();

  QLabel* Image = nullptr;  // the invisible 24 x 24 picture at the top-left corner
  QToolBar* ToolBar = nullptr;
  QToolButton* ToolButtonUndo = nullptr;
  QToolButton* ToolButtonRedo = nullptr;
  QToolButton* ToolButtonMenu = nullptr;
  QMenu* PopupMenu = nullptr;
  QAction* ItemClearLayer = nullptr;
  // Whether the last drag of the free area was carried by the window itself, because the
  // window system would not move it.
  bool SelfDrag = false;

 protected:
  void Translate() override;

 private:
  bool dragging_ = false;
  QPoint dragOffset_;
};
extern TFormUndo* FormUndo;
