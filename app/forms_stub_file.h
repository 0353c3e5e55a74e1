// Stand-ins of the dialogs the File and Snap commands open before those dialogs are built: each
// has the controls and members the commands use, answers through the dialog seam like any form,
// and records its calls in StubCalls().
#pragma once

#include <QWidget>

#include "platform/form_base.h"

class QComboBox;
class QLabel;
class QLineEdit;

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
