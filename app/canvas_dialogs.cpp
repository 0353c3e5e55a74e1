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

TFormCanvasReso* FormCanvasReso = nullptr;
TFormCanvasSize* FormCanvasSize = nullptr;
TFormRot* FormRot = nullptr;
TFormSelectExtend* FormSelectExtend = nullptr;
TFormSelectBorder* FormSelectBorder = nullptr;
TFormGridSet* FormGridSet = nullptr;

namespace {

QCheckBox* NewCheck(QWidget* owner, const char* caption, bool ticked) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), owner);
  box->setChecked(ticked);
  return box;
}

QSpinBox* NewUpDown(QWidget* owner, int min, int max, int position) {
  auto* box = new QSpinBox(owner);
  box->setRange(min, max);
  box->setValue(position);
  return box;
}

// A list of the numbers first..last as its items.
QComboBox* NewNumberList(QWidget* owner, int first, int last) {
  auto* box = new QComboBox(owner);
  for (int i = first; i <= last; ++i) box->addItem(QString::number(i));
  box->setCurrentIndex(0);
  return box;
}

QComboBox* NewTextList(QWidget* owner, std::wstring (*rows)(int), int count, int chosen) {
  auto* box = new QComboBox(owner);
  for (int i = 0; i < count; ++i) box->addItem(QString::fromStdWString(rows(i)));
  box->setCurrentIndex(chosen);
  return box;
}

QComboBox* NewUnitList(QWidget* owner) {
  auto* box = new QComboBox(owner);
  for (const char* unit : {"pixel", "cm", "inch", "%"}) box->addItem(QString::fromUtf8(unit));
  return box;
}

}  // namespace

TCanvasDialog::TCanvasDialog(QWidget* owner) : FormBase(owner) {}

int TCanvasDialog::Run() { return shim::Dialogs::Modal(this, [] { return shim::mrOk; }); }

TSizeControls::TSizeControls(QWidget* owner)
    : EditWidth(new QLineEdit(owner)),
      EditHeight(new QLineEdit(owner)),
      ComboBoxWidthUnit(NewUnitList(owner)),
      ComboBoxHeightUnit(NewUnitList(owner)),
      w_(std::make_unique<shim::CEditBoxQt>(EditWidth)),
      h_(std::make_unique<shim::CEditBoxQt>(EditHeight)),
      wu_(std::make_unique<shim::CComboBoxQt>(ComboBoxWidthUnit)),
      hu_(std::make_unique<shim::CComboBoxQt>(ComboBoxHeightUnit)) {
  Size.Init(w_.get(), wu_.get(), h_.get(), hu_.get());
}

TSizeControls::~TSizeControls() = default;

TFormCanvasReso::TFormCanvasReso(QWidget* owner)
    : TCanvasDialog(owner),
      Sizes(this),
      EditDpi(new QLineEdit(this)),
      CheckBoxAspect(NewCheck(this, "縦横比を固定", true)) {
  setWindowTitle(QStringLiteral("FormCanvasReso"));
}

TFormCanvasSize::TFormCanvasSize(QWidget* owner)
    : TCanvasDialog(owner),
      Sizes(this),
      CheckBoxCrop(NewCheck(this, "キャンバス範囲外を削除する", true)),
      CheckBoxAspect(NewCheck(this, "縦横比を固定", false)) {
  setWindowTitle(QStringLiteral("FormCanvasSize"));
}

void TFormCanvasSize::Initialize(kelm::CDizovEngine* engine) { Engine = engine; }

TFormRot::TFormRot(QWidget* owner)
    : TCanvasDialog(owner),
      EditDeg(new QLineEdit(QStringLiteral("0"), this)),
      CheckBoxClock(NewCheck(this, "時計周り", true)),
      CheckBoxAA(NewCheck(this, "高品質処理", true)) {
  setWindowTitle(QStringLiteral("FormRot"));
}

void TFormRot::OnEditDeg() {
  double degrees = 0;
  if (!kelm::CUnitSizeManager::ParseNumber(EditDeg->text().toStdWString(), &degrees)) return;
  Angle = degrees * 2 * M_PI / 360;
  if (CheckBoxClock->isChecked()) Angle = -Angle;
}

TFormSelectExtend::TFormSelectExtend(QWidget* owner)
    : TCanvasDialog(owner),
      UpDownPixel(NewUpDown(this, 1, 100, 1)),
      CheckBoxRound(NewCheck(this, "角を丸める", true)) {
  setWindowTitle(QStringLiteral("FormSelectExtend"));
}

TFormSelectBorder::TFormSelectBorder(QWidget* owner)
    : TCanvasDialog(owner),
      ComboBox(NewTextList(this, SelectBorderStr, 3, 2)),
      UpDownPixel(NewUpDown(this, 1, 100, 2)),
      CheckBoxRound(NewCheck(this, "角を丸め、線の太さを維持する", true)) {
  setWindowTitle(QStringLiteral("FormSelectBorder"));
}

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

