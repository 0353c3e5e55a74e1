// Stand-ins of the dialogs the File and Snap commands open before those dialogs are built: each
// has the controls and members the commands use, answers through the dialog seam like any form,
// and records its calls in StubCalls().
#pragma once

#include <QWidget>

#include "platform/form_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kelm {
class CDizovProjectView;
}

// "プロジェクトの新規作成": the page format of a new project.
class TFormNewProject : public shim::FormBase<QWidget> {
 public:
  explicit TFormNewProject(QWidget* owner);
  void InitTemplate();
  // Writes the dialog into the view; with pages, the page count from ComboBoxPageNum too.
  void SetSetting(bool pages, kelm::CDizovProjectView* view);
  QLabel* LabelPageNum = nullptr;
  QComboBox* ComboBoxPageNum = nullptr;  // editable, "8" at start
};
extern TFormNewProject* FormNewProject;

// "クリップボードの選択": which clipboard a new document is made from.
class TFormClipSelect : public shim::FormBase<QWidget> {
 public:
  explicit TFormClipSelect(QWidget* owner);
  // 0 the program's own clipboard (the default), 1 the system's, -1 when neither is checked.
  int Type() const;
  QRadioButton* RadioButtonOwn = nullptr;
  QRadioButton* RadioButtonSystem = nullptr;
};
extern TFormClipSelect* FormClipSelect;

// "名前の指定": one line of text.
class TFormName : public shim::FormBase<QWidget> {
 public:
  explicit TFormName(QWidget* owner);
  QLineEdit* EditName = nullptr;
};
extern TFormName* FormName;

// The shortcut editor; it edits the frame's table in place.
class TFormShortcut : public shim::FormBase<QWidget> {
 public:
  explicit TFormShortcut(QWidget* owner);
  // Puts the table's combinations on the frame's actions.
  void Apply();
};
extern TFormShortcut* FormShortcut;
