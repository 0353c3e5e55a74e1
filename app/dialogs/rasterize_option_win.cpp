/*
 * Builds the modal rasterize options and keeps their fit size between runs. The constructor lays
 * out the controls with 512 in both size boxes. FormCreate then fills the depth list, sets the
 * enabled states and replaces those sizes with stored ones. Toggling the resize box leads to
 * UpdateControl, and closing leads to SaveConfig, which writes to the same settings section that
 * FormCreate reads.
 */
#include "app/dialogs/rasterize_option_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStatusBar>
#include <QVBoxLayout>

#include <initializer_list>

#include "app/dialogs/dialog_controls.h"
#include "app/windows/tool_form.h"
#include "app/translation/window_text.h"
#include "kelm/base/config_file.h"
#include "platform/number_text.h"

TFormRasterizeOption* FormRasterizeOption = nullptr;

namespace {

// Shared by the read in FormCreate and the write in SaveConfig; sizes already stored under this
// name are lost if it changes.
constexpr char kRasterizeSection[] = "RasterizeOption";

}  // namespace

TFormRasterizeOption::TFormRasterizeOption(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("ラスタライズオプション"));
  auto* layout = new QVBoxLayout(this);
  LabelDepth = MakeLabel(this, "LabelDepth", "色深度");
  ComboBoxBpp = MakeDropDownList(this, "ComboBoxBpp");
  CheckBoxColor = MakeCheckBox(this, "CheckBoxColor", "レイヤーカラーを黒か白に強制する", false);
  CheckBoxHalftone = MakeCheckBox(this, "CheckBoxHalftone", "ハーフトーン情報を無視する", false);
  CheckBoxResize = MakeCheckBox(this, "CheckBoxResize", "ラスタライズ後にリサイズする", false);
  GroupBox = new QGroupBox(QString::fromUtf8("このサイズに収める"), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  LabelWidth = MakeLabel(GroupBox, "LabelWidth", "幅");
  EditWidth = MakeNumberEdit(GroupBox, "EditWidth");
  EditWidth->setText(QStringLiteral("512"));
  // Digits only, as designed; the height box takes any text.
  EditWidth->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EditWidth));
  LabelWidthPx = MakeLabel(GroupBox, "LabelWidthPx", "pixel");
  LabelHeight = MakeLabel(GroupBox, "LabelHeight", "高さ");
  EditHeight = MakeNumberEdit(GroupBox, "EditHeight");
  EditHeight->setText(QStringLiteral("512"));
  LabelHeightPx = MakeLabel(GroupBox, "LabelHeightPx", "pixel");
  StatusBar = MakeStatusBar(this, "StatusBar");

  auto* depth = new QHBoxLayout;
  depth->addWidget(LabelDepth);
  depth->addWidget(ComboBoxBpp, 1);
  layout->addLayout(depth);
  layout->addWidget(CheckBoxColor);
  layout->addWidget(CheckBoxHalftone);
  layout->addWidget(CheckBoxResize);
  // Given the group box as parent, the grid becomes that box's own layout, so the widgets put in
  // it must be children of the group box too.
  auto* grid = new QGridLayout(GroupBox);
  grid->addWidget(LabelWidth, 0, 0);
  grid->addWidget(EditWidth, 0, 1);
  grid->addWidget(LabelWidthPx, 0, 2);
  grid->addWidget(LabelHeight, 1, 0);
  grid->addWidget(EditHeight, 1, 1);
  grid->addWidget(LabelHeightPx, 1, 2);
  grid->setColumnStretch(3, 1);
  layout->addWidget(GroupBox);
  layout->addStretch(1);
  AddButtons(layout);
  layout->addWidget(StatusBar);
  FitClient(this, 222, 258);
  // toggled also fires when code changes the check, so callers that set the box need no extra
  // call. It stays silent when the state does not change, which is why FormCreate calls
  // UpdateControl itself.
  QObject::connect(CheckBoxResize, &QCheckBox::toggled, this, [this] { UpdateControl(); });
}

void TFormRasterizeOption::FormCreate(shim::TObject*) {
  // Cleared first so that a repeated call does not double the two items.
  ComboBoxBpp->clear();
  ComboBoxBpp->addItem(QString::fromStdWString(RasterizeOptionStr(0)));
  ComboBoxBpp->addItem(QString::fromStdWString(RasterizeOptionStr(1)));
  ComboBoxBpp->setCurrentIndex(0);
  // Done before the settings are looked up, because the early return below would otherwise skip
  // it.
  UpdateControl();
  const kelm::CConfigFile* config = ToolFormConfig();
  if (config == nullptr) return;
  int32_t v = 0;
  // Each box is replaced only when its own key can be read: with a Width of 800 stored and no
  // Height, the boxes show 800 and 512.
  if (kelm::ConfigGetNum(*config, kRasterizeSection, "Width", v)) EditWidth->setText(QString::number(v));
  if (kelm::ConfigGetNum(*config, kRasterizeSection, "Height", v)) EditHeight->setText(QString::number(v));
}

void TFormRasterizeOption::FormActivate(shim::TObject*) { FocusOk(); }

void TFormRasterizeOption::FormClose(shim::TObject*, shim::TCloseAction&) { SaveConfig(); }

void TFormRasterizeOption::UpdateControl() {
  const bool on = CheckBoxResize->isChecked();
  // The children are switched along with their group. Qt remembers a widget disabled by its own
  // setEnabled(false), so enabling only the group later would leave such a child off.
  for (QWidget* w : std::initializer_list<QWidget*>{GroupBox, LabelWidth, LabelHeight, EditWidth, EditHeight,
                                                    LabelWidthPx, LabelHeightPx})
    w->setEnabled(on);
}

void TFormRasterizeOption::SaveConfig() {
  int w = 0, h = 0;
  // Both texts are parsed before either is written, so the stored pair stays consistent: 640
  // beside an empty height stores nothing.
  if (!shim::TextToInt(EditWidth->text(), &w) || !shim::TextToInt(EditHeight->text(), &h)) return;
  kelm::CConfigFile* config = ToolFormConfig();
  if (config == nullptr) return;
  kelm::ConfigSetNum(*config, kRasterizeSection, "Width", w);
  kelm::ConfigSetNum(*config, kRasterizeSection, "Height", h);
}
