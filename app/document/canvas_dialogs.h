// The width and height rows shared by the size dialogs (new canvas, new project, resolution and
// canvas size): two edit boxes with unit lists behind one unit-size manager.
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
