#include "app/dialogs/psd_option_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <iterator>

#include "app/dialogs/dialog_controls.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/windows/tool_form.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "kelm/base/config_file.h"
#include "platform/up_down.h"

TFormPSDOption* FormPSDOption = nullptr;

namespace {

constexpr char kPsdOptionSection[] = "PSDOptionWindow";

const kelm::CDizovEngine* PsdOptionActiveEngine() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->ac != nullptr ? w->ac->Core() : nullptr;
}

}  // namespace

TFormPSDOption::TFormPSDOption(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("PSD保存オプション"));
  auto* layout = new QVBoxLayout(this);
  CheckBoxCompress = MakeCheckBox(this, "CheckBoxCompress", "圧縮 (PackBits)", true);
  CheckBoxCombine = MakeCheckBox(this, "CheckBoxCombine", "レイヤーを統合した状態で保存", true);
  LabelDepth = MakeLabel(this, "LabelDepth", "色深度");
  ComboBoxBpp = MakeDropDownList(this, "ComboBoxBpp");
  CheckBoxColor = MakeCheckBox(this, "CheckBoxColor", "レイヤーカラーを黒か白に強制する", false);
  CheckBoxHalftone = MakeCheckBox(this, "CheckBoxHalftone", "ハーフトーン情報を無視する", false);
  CheckBoxIgnoreText = MakeCheckBox(this, "CheckBoxIgnoreText", "テキストオブジェクトを無視する", false);
  GroupBoxRange = new QGroupBox(QString::fromUtf8("出力範囲"), this);
  GroupBoxRange->setObjectName(QStringLiteral("GroupBoxRange"));
  EditBegin = MakeNumberEdit(GroupBoxRange, "EditBegin");
  UpDownBegin = MakeUpDown(GroupBoxRange, "UpDownBegin", EditBegin, 1, 1, 1);
  LabelKara = MakeLabel(GroupBoxRange, "LabelKara", "から");
  EditTo = MakeNumberEdit(GroupBoxRange, "EditTo");
  UpDownTo = MakeUpDown(GroupBoxRange, "UpDownTo", EditTo, 1, 1, 1);

  layout->addWidget(CheckBoxCompress);
  layout->addWidget(CheckBoxCombine);
  auto* depth = new QHBoxLayout;
  depth->addSpacing(16);
  depth->addWidget(LabelDepth);
  depth->addWidget(ComboBoxBpp, 1);
  layout->addLayout(depth);
  auto* text = new QHBoxLayout;
  text->addSpacing(16);
  text->addWidget(CheckBoxIgnoreText);
  layout->addLayout(text);
  layout->addWidget(CheckBoxColor);
  layout->addWidget(CheckBoxHalftone);
  auto* range = new QHBoxLayout(GroupBoxRange);
  range->addWidget(EditBegin);
  range->addWidget(UpDownBegin);
  range->addWidget(LabelKara);
  range->addWidget(EditTo);
  range->addWidget(UpDownTo);
  range->addStretch(1);
  layout->addWidget(GroupBoxRange);
  layout->addStretch(1);
  AddButtons(layout);
  FitClient(this, 213, 284);
  // Also when a caller sets the box: the depth must follow the document either way.
  QObject::connect(CheckBoxCombine, &QCheckBox::toggled, this, [this] { CheckBoxCombineClick(); });
}

void TFormPSDOption::FormCreate(shim::TObject*) {
  ComboBoxBpp->clear();
  ComboBoxBpp->addItem(QString::fromStdWString(PSDOptionStr(0)));
  ComboBoxBpp->addItem(QString::fromStdWString(PSDOptionStr(1)));
  ComboBoxBpp->setCurrentIndex(0);
  const kelm::CConfigFile* config = ToolFormConfig();
  bool combine = true;
  if (config != nullptr && kelm::ConfigGetBool(*config, kPsdOptionSection, "LayerCombine", combine))
    CheckBoxCombine->setChecked(combine);
  EnableRange(false);
  ReadControls();
}

void TFormPSDOption::FormActivate(shim::TObject*) { FocusOk(); }

void TFormPSDOption::SaveConfig() {
  kelm::CConfigFile* config = ToolFormConfig();
  if (config != nullptr) kelm::ConfigSetBool(*config, kPsdOptionSection, "LayerCombine", CheckBoxCombine->isChecked());
}

void TFormPSDOption::EnableRange(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{GroupBoxRange, EditBegin, UpDownBegin, EditTo, UpDownTo, LabelKara})
    w->setEnabled(on);
  RangeEnabled = on;
}

void TFormPSDOption::UpdateControl(const kelm::CDizovEngine* engine) {
  if (engine == nullptr) return;
  const bool combine = CheckBoxCombine->isChecked();
  LabelDepth->setEnabled(combine);
  ComboBoxBpp->setEnabled(combine);
  CheckBoxIgnoreText->setEnabled(combine);
  if (combine) ComboBoxBpp->setCurrentIndex(engine->UsedColor() == 8 ? kDepthGrey : kDepthColor);
  CheckBoxHalftone->setEnabled(engine->IncludeHalftone());
}

void TFormPSDOption::CheckBoxCombineClick() { UpdateControl(PsdOptionActiveEngine()); }

void TFormPSDOption::ReadControls() {
  Choices.compress = CheckBoxCompress->isChecked();
  Choices.combine = CheckBoxCombine->isChecked();
  Choices.depth = ComboBoxBpp->currentIndex() == kDepthGrey ? kDepthGrey : kDepthColor;
  Choices.forceColor = CheckBoxColor->isChecked();
  Choices.ignoreHalftone = CheckBoxHalftone->isChecked();
  Choices.ignoreText = CheckBoxIgnoreText->isChecked();
  RangeEnabled = GroupBoxRange->isEnabled();
  RangeMin = UpDownBegin->Min();
  RangeMax = UpDownBegin->Max();
  RangeBegin = UpDownBegin->Position();
  RangeTo = UpDownTo->Position();
  ColorEnabled = CheckBoxColor->isEnabled();
  CombineEnabled = CheckBoxCombine->isEnabled();
  HalftoneEnabled = CheckBoxHalftone->isEnabled();
}

void TFormPSDOption::WriteControls() {
  CheckBoxCompress->setChecked(Choices.compress);
  CheckBoxCombine->setChecked(Choices.combine);
  ComboBoxBpp->setCurrentIndex(Choices.depth == kDepthGrey ? kDepthGrey : kDepthColor);
  CheckBoxColor->setChecked(Choices.forceColor);
  CheckBoxHalftone->setChecked(Choices.ignoreHalftone);
  CheckBoxIgnoreText->setChecked(Choices.ignoreText);
  EnableRange(RangeEnabled);
  // The limits first: a position is kept within them.
  UpDownBegin->SetRange(RangeMin, RangeMax);
  UpDownTo->SetRange(RangeMin, RangeMax);
  UpDownBegin->SetPosition(RangeBegin);
  UpDownTo->SetPosition(RangeTo);
  CheckBoxColor->setEnabled(ColorEnabled);
  CheckBoxCombine->setEnabled(CombineEnabled);
  CheckBoxHalftone->setEnabled(HalftoneEnabled);
}

int TFormPSDOption::Run() {
  ReadControls();
  const TChoices choices = Choices;
  const int range[] = {RangeMin, RangeMax, RangeBegin, RangeTo};
  const bool enabled[] = {RangeEnabled, ColorEnabled, CombineEnabled, HalftoneEnabled};
  const int result = TModalDialog::Run();
  const int rangeAfter[] = {RangeMin, RangeMax, RangeBegin, RangeTo};
  const bool enabledAfter[] = {RangeEnabled, ColorEnabled, CombineEnabled, HalftoneEnabled};
  if (!(Choices == choices) || !std::equal(std::begin(range), std::end(range), std::begin(rangeAfter)) ||
      !std::equal(std::begin(enabled), std::end(enabled), std::begin(enabledAfter)))
    WriteControls();
  ReadControls();
  return result;
}
