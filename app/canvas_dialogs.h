// The dialogs of the canvas and selection commands, as far as those
// commands read and prime them: each holds the controls with their names and starting values,
// has no layout of its own yet, and runs through the dialog seam (shim::Dialogs::Modal), where a
// test's script sets the controls before it answers.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "kelm/image/img_32.h"
#include "kelm/win/print_out.h"
#include "kelm/win/unit_size.h"
#include "app/dialogs/print_out_win.h"
#include "app/dialogs/rasterize_option_win.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace kelm {
class CDizovEngine;
}

namespace shim {
class CEditBoxQt;
class CComboBoxQt;
}  // namespace shim

// The base of these stand-ins: Run shows nothing of its own yet and answers OK when no script
// takes the request.
class TCanvasDialog : public shim::FormBase<QWidget> {
 public:
  explicit TCanvasDialog(QWidget* owner);
  // The modal result (shim::mrOk to go on).
  int Run();
};

// Width and height behind two edit boxes with unit lists, in pixels as doubles. The lists offer
// pixel, cm and inch, and percent unless withPercent is false.
class TSizeControls {
 public:
  explicit TSizeControls(QWidget* owner, bool withPercent = true);
  ~TSizeControls();
  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  QComboBox* ComboBoxWidthUnit = nullptr;
  QComboBox* ComboBoxHeightUnit = nullptr;
  kelm::CUnitSizeManager Size;

 private:
  std::unique_ptr<shim::CEditBoxQt> w_, h_;
  std::unique_ptr<shim::CComboBoxQt> wu_, hu_;
};
