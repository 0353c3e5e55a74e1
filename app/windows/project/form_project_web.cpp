/*
 * Builds the options window for exporting a project as web images and keeps its fields consistent
 * while the user edits them; no export happens here. The controls themselves hold the state, with
 * no separate copy. Edits in either size box go through SizeChanged, which caps the value and can
 * mirror it to the other box, and the format choice goes through UpdateControl to the depth box.
 * FormCreate fills the depth list and loads the stored sizes, and SaveConfig writes them back.
 */
#include "app/windows/project/form_project_web.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/windows/project/form_project_count.h"
#include "app/frame/main_form.h"
#include "app/translation/window_text.h"
#include "kelm/base/config_file.h"

TFormProjectWeb* FormProjectWeb = nullptr;

namespace {

// A size box: editable, no completion, "512" and the usual web sizes. Select and key release
// both run the box's rule.
QComboBox* WebSizeBox(QWidget* form, const std::function<void()>& changed) {
  auto* box = new QComboBox(form);
  box->setEditable(true);
  // The default completer would finish typed digits from the list, turning 8 into 800 while the
  // user is still typing. It belongs to the line edit, so setEditable must come first.
  box->setCompleter(nullptr);
  box->addItems({QStringLiteral("512"), QStringLiteral("800"), QStringLiteral("1000"), QStringLiteral("1500")});
  box->setCurrentText(QStringLiteral("512"));
  QObject::connect(box, &QComboBox::activated, form, [changed] { changed(); });
  // Both signals come from user input only, so SizeChanged can set the text of either box without
  // starting the other box's rule and looping.
  QObject::connect(box->lineEdit(), &QLineEdit::textEdited, form, [changed] { changed(); });
  return box;
}

// Accepts whole numbers, negative ones too. For an empty text or 12.5 it returns false and *value
// becomes 0, so callers must test the result before using the number.
bool WebSizeText(const QComboBox* box, int* value) {
  bool ok = false;
  *value = box->currentText().toInt(&ok);
  return ok;
}

}  // namespace

TFormProjectWeb::TFormProjectWeb(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("プロジェクトをウェブ出力"));
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  LabelWidth = new QLabel(QStringLiteral("幅"), this);
  // The callback reads both box members through this when it runs, so it can be connected before
  // either of them is set.
  ComboBoxWidth = WebSizeBox(this, [this] { WidthChanged(); });
  LabelWidth2 = new QLabel(QStringLiteral("pixel 以内"), this);
  LabelHeight = new QLabel(QStringLiteral("高さ"), this);
  ComboBoxHeight = WebSizeBox(this, [this] { HeightChanged(); });
  LabelHeight2 = new QLabel(QStringLiteral("pixel 以内"), this);
  grid->addWidget(LabelWidth, 0, 0);
  grid->addWidget(ComboBoxWidth, 0, 1);
  grid->addWidget(LabelWidth2, 0, 2);
  grid->addWidget(LabelHeight, 1, 0);
  grid->addWidget(ComboBoxHeight, 1, 1);
  grid->addWidget(LabelHeight2, 1, 2);
  CheckBoxAspect = new QCheckBox(QStringLiteral("幅と高さを一致"), this);
  CheckBoxAspect->setChecked(true);
  grid->addWidget(CheckBoxAspect, 2, 1, 1, 2);
  LabelDepth = new QLabel(QStringLiteral("色深度"), this);
  ComboBoxBpp = new QComboBox(this);
  LabelFormat = new QLabel(QStringLiteral("画像形式"), this);
  ComboBoxFormat = new QComboBox(this);
  ComboBoxFormat->addItems({QStringLiteral("PNG"), QStringLiteral("JPEG")});
  grid->addWidget(LabelDepth, 3, 0);
  grid->addWidget(ComboBoxBpp, 3, 1, 1, 2);
  grid->addWidget(LabelFormat, 4, 0);
  grid->addWidget(ComboBoxFormat, 4, 1, 1, 2);
  outer->addLayout(grid);

  GroupBoxRange = new QGroupBox(QStringLiteral("出力範囲"), this);
  auto* range = new QHBoxLayout(GroupBoxRange);
  UpDownBegin = new QSpinBox(GroupBoxRange);
  LabelKara = new QLabel(QStringLiteral("から"), GroupBoxRange);
  UpDownTo = new QSpinBox(GroupBoxRange);
  for (QSpinBox* b : {UpDownBegin, UpDownTo}) {
    // The range allows just page 1 for now. It has to be widened before a larger value is set,
    // since QSpinBox clamps: setValue(12) here would give 1.
    b->setRange(1, 1);
    b->setValue(1);
  }
  range->addWidget(UpDownBegin);
  range->addWidget(LabelKara);
  range->addWidget(UpDownTo);
  outer->addWidget(GroupBoxRange);

  CheckBoxCut = new QCheckBox(QStringLiteral("仕上がり枠内を出力"), this);
  CheckBoxCut->setChecked(true);
  CheckBoxNombre = new QCheckBox(QStringLiteral("ノンブルを出力"), this);
  CheckBoxIgnoreHalftone = new QCheckBox(QStringLiteral("ハーフトーン情報を無視する"), this);
  CheckBoxIgnoreHalftone->setChecked(true);
  CheckBoxIgnoreLayercolor = new QCheckBox(QStringLiteral("レイヤーカラーを黒か白に強制する"), this);
  CheckBoxIgnoreLayercolor->setChecked(true);
  for (QCheckBox* c : {CheckBoxCut, CheckBoxNombre, CheckBoxIgnoreHalftone, CheckBoxIgnoreLayercolor})
    outer->addWidget(c);

  NameControls({{LabelWidth, "LabelWidth"}, {LabelHeight, "LabelHeight"}, {LabelWidth2, "LabelWidth2"},
                {LabelHeight2, "LabelHeight2"}, {CheckBoxAspect, "CheckBoxAspect"}, {LabelDepth, "LabelDepth"},
                {LabelFormat, "LabelFormat"}, {GroupBoxRange, "GroupBoxRange"}, {LabelKara, "LabelKara"},
                {CheckBoxCut, "CheckBoxCut"}, {CheckBoxNombre, "CheckBoxNombre"},
                {CheckBoxIgnoreHalftone, "CheckBoxIgnoreHalftone"},
                {CheckBoxIgnoreLayercolor, "CheckBoxIgnoreLayercolor"}});
  ProjectDialogButtons(this, outer, &BitBtnOk, &BitBtnCancel);
  connect(CheckBoxAspect, &QCheckBox::clicked, this, [this] { CheckBoxAspectClick(); });
  connect(ComboBoxFormat, &QComboBox::activated, this, [this] { ComboBoxFormatSelect(); });
  resize(213, 355);
}

void TFormProjectWeb::FormCreate(shim::TObject*) {
  // Clearing first keeps a second call from doubling the items. Their order must match kBppColor
  // and kBppGrey, because UpdateControl selects by index.
  ComboBoxBpp->clear();
  ComboBoxBpp->addItems({NStr(0), NStr(1)});
  if (MainForm != nullptr) LoadConfig(MainForm->Config().config);
}

void TFormProjectWeb::FormActivate(shim::TObject*) {
  ComboBoxWidth->setFocus();
  ComboBoxWidth->lineEdit()->selectAll();
}

void TFormProjectWeb::LoadConfig(const kelm::CConfigFile& config) {
  int32_t n = 0;
  bool b = false;
  // setCurrentText and setChecked do not raise the signals connected above, so a loaded width does
  // not overwrite the height, even with the proportion check on.
  if (kelm::ConfigGetNum(config, kSection, "ExportWidth", n)) ComboBoxWidth->setCurrentText(QString::number(n));
  if (kelm::ConfigGetNum(config, kSection, "ExportHeight", n)) ComboBoxHeight->setCurrentText(QString::number(n));
  if (kelm::ConfigGetBool(config, kSection, "ExportSquare", b)) CheckBoxAspect->setChecked(b);
}

void TFormProjectWeb::SaveConfig(kelm::CConfigFile& config) const {
  int w = 0, h = 0;
  if (WebSizeText(ComboBoxWidth, &w) && WebSizeText(ComboBoxHeight, &h)) {
    kelm::ConfigSetNum(config, kSection, "ExportWidth", w);
    kelm::ConfigSetNum(config, kSection, "ExportHeight", h);
  }
  kelm::ConfigSetBool(config, kSection, "ExportSquare", CheckBoxAspect->isChecked());
}

void TFormProjectWeb::SaveConfig() {
  if (MainForm != nullptr) SaveConfig(MainForm->Config().config);
}

void TFormProjectWeb::SizeChanged(QComboBox* box, QComboBox* other) {
  int v = 0;
  if (!WebSizeText(box, &v)) return;
  if (v > kLimitMax) box->setCurrentText(QString::number(kLimitMax));
  // Values below 1 stay as typed: the export clamps them.
  if (CheckBoxAspect->isChecked()) other->setCurrentText(box->currentText());
}

void TFormProjectWeb::WidthChanged() { SizeChanged(ComboBoxWidth, ComboBoxHeight); }
void TFormProjectWeb::HeightChanged() { SizeChanged(ComboBoxHeight, ComboBoxWidth); }

void TFormProjectWeb::CheckBoxAspectClick() {
  int w = 0;
  // Switching the check on makes the width win; switching it off leaves both sizes as they are.
  if (CheckBoxAspect->isChecked() && WebSizeText(ComboBoxWidth, &w)) ComboBoxHeight->setCurrentText(QString::number(w));
}

void TFormProjectWeb::ComboBoxFormatSelect() { UpdateControl(); }

void TFormProjectWeb::UpdateControl() {
  // JPEG holds no grey variant here: it is always written from colour.
  const bool png = ComboBoxFormat->currentIndex() == kFormatPng;
  ComboBoxBpp->setEnabled(png);
  // A disabled box still reports its index, so colour has to be selected as well. Going back to
  // PNG enables the box but does not bring an earlier grey choice back.
  if (!png) ComboBoxBpp->setCurrentIndex(kBppColor);
}

std::wstring TFormProjectWeb::Str(int n) { return ProjectWebStr(n); }
QString TFormProjectWeb::NStr(int n) { return QString::fromStdWString(Str(n)); }
