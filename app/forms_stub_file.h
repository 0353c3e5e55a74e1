// Stand-ins of the dialogs the File and Snap commands open before those dialogs are built: each
// has the controls and members the commands use, answers through the dialog seam like any form,
// and records its calls in StubCalls().
#pragma once

#include <QWidget>

#include "platform/form_base.h"

// The shortcut editor; it edits the frame's table in place.
class TFormShortcut : public shim::FormBase<QWidget> {
 public:
  explicit TFormShortcut(QWidget* owner);
  // Puts the table's combinations on the frame's actions.
  void Apply();
};
extern TFormShortcut* FormShortcut;
