/*
 * Builds dialog controls with their ranges and starting values, and runs a dialog through the
 * modal seam. The helpers in the unnamed namespace parent a control to the widget they are given,
 * so Qt deletes it with that widget. TSizeControls wraps its four controls and joins them through
 * Size, while TFormGridSet leaves its controls open for callers to prime before Run and read after
 * it.
 */
#include "app/canvas_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPrinter>
#include <QSpinBox>

#include <cmath>

#include "app/window_text.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "platform/printer_qt.h"
#include "platform/unit_controls_qt.h"

TFormGridSet* FormGridSet = nullptr;

namespace {

QSpinBox* NewUpDown(QWidget* owner, int min, int max, int position) {
  auto* box = new QSpinBox(owner);
  // The range has to come first: a new QSpinBox spans 0 to 99 and setValue clamps, so a start of
  // 150 would end up as 99.
  box->setRange(min, max);
  box->setValue(position);
  return box;
}

// A list of the numbers first..last as its items.
QComboBox* NewNumberList(QWidget* owner, int first, int last) {
  auto* box = new QComboBox(owner);
  for (int i = first; i <= last; ++i) box->addItem(QString::number(i));
  // Item index i stands for first + i, so a list that starts at 1 gives its number as
  // currentIndex() + 1.
  box->setCurrentIndex(0);
  return box;
}

QComboBox* NewUnitList(QWidget* owner, bool withPercent) {
  auto* box = new QComboBox(owner);
  for (const char* unit : {"pixel", "cm", "inch"}) box->addItem(QString::fromUtf8(unit));
  // Percent goes last, so pixel, cm and inch keep the indexes 0, 1 and 2 with or without it.
  if (withPercent) box->addItem(QStringLiteral("%"));
  return box;
}

}  // namespace

TCanvasDialog::TCanvasDialog(QWidget* owner) : FormBase(owner) {}

int TCanvasDialog::Run() { return shim::Dialogs::Modal(this, [] { return shim::mrOk; }); }

TSizeControls::TSizeControls(QWidget* owner, bool withPercent)
    : EditWidth(new QLineEdit(owner)),
      EditHeight(new QLineEdit(owner)),
      ComboBoxWidthUnit(NewUnitList(owner, withPercent)),
      ComboBoxHeightUnit(NewUnitList(owner, withPercent)),
      w_(std::make_unique<shim::CEditBoxQt>(EditWidth)),
      h_(std::make_unique<shim::CEditBoxQt>(EditHeight)),
      wu_(std::make_unique<shim::CComboBoxQt>(ComboBoxWidthUnit)),
      hu_(std::make_unique<shim::CComboBoxQt>(ComboBoxHeightUnit)) {
  // Size is declared before the wrappers and so is constructed before them; it can be given their
  // addresses only here in the body. The unique_ptrs keep ownership. The order is width box, width
  // unit, height box, height unit.
  Size.Init(w_.get(), wu_.get(), h_.get(), hu_.get());
}

// Defaulted here because the header only forward-declares the wrapper classes, and unique_ptr
// needs the complete types to delete them.
TSizeControls::~TSizeControls() = default;

TFormGridSet::TFormGridSet(QWidget* owner)
    : TCanvasDialog(owner),
      EditWidthPixel(new QLineEdit(this)),
      EditHeightPixel(new QLineEdit(this)),
      ComboBoxDiv(NewNumberList(this, 1, 10)),
      EditWidthCm(new QLineEdit(this)),
      EditHeightCm(new QLineEdit(this)),
      ComboBoxWidthDiv(NewNumberList(this, 1, 32)),
      ComboBoxHeightDiv(NewNumberList(this, 1, 32)),
      UpDownZoom(NewUpDown(this, 2, 256, 8)) {
  setWindowTitle(QStringLiteral("FormGridSet"));
}

