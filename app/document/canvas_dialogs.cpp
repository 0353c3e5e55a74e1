/*
 * Creates the edit boxes and unit lists for a width and height pair and connects them to one size
 * manager through small adapters. The widgets belong to the owner passed in as their Qt parent,
 * while the adapters belong to TSizeControls.
 */
#include "app/document/canvas_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>

#include <cmath>

#include "app/translation/window_text.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "platform/printer_qt.h"
#include "platform/unit_controls_qt.h"

namespace {

QComboBox* NewUnitList(QWidget* owner, bool withPercent) {
  auto* box = new QComboBox(owner);
  for (const char* unit : {"pixel", "cm", "inch"}) box->addItem(QString::fromUtf8(unit));
  if (withPercent) box->addItem(QStringLiteral("%"));
  return box;
}

}  // namespace

TSizeControls::TSizeControls(QWidget* owner, bool withPercent)
    : EditWidth(new QLineEdit(owner)),
      EditHeight(new QLineEdit(owner)),
      ComboBoxWidthUnit(NewUnitList(owner, withPercent)),
      ComboBoxHeightUnit(NewUnitList(owner, withPercent)),
      w_(std::make_unique<shim::CEditBoxQt>(EditWidth)),
      h_(std::make_unique<shim::CEditBoxQt>(EditHeight)),
      wu_(std::make_unique<shim::CComboBoxQt>(ComboBoxWidthUnit)),
      hu_(std::make_unique<shim::CComboBoxQt>(ComboBoxHeightUnit)) {
  // The manager gets bare pointers, so the adapters must exist before this call.
  Size.Init(w_.get(), wu_.get(), h_.get(), hu_.get());
}

// Defined here, where the adapter types are complete; the header only declares them, and
// unique_ptr cannot delete an incomplete type.
TSizeControls::~TSizeControls() = default;
