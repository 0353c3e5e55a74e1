/*
 * Builds a fixed-size dialog of twelve check boxes and runs it for a caller that owns the flags.
 * The constructor creates the boxes from a table and ties the two buttons to a modal result. Edit
 * copies the flags into the boxes, waits for the dialog and copies them back on OK, with
 * CheckBoxes giving both copies the same order.
 */
#include "app/windows/form_tab.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TFormTab* FormTab = nullptr;

TFormTab::TFormTab(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QStringLiteral("Tabキー設定"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  auto* layout = new QVBoxLayout(this);
  GroupBox = new QGroupBox(QStringLiteral("隠すウィンドウ"), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  auto* boxes = new QVBoxLayout(GroupBox);
  // Each row holds the address of a member pointer, so the loop can create a box and store it in
  // its member. Row order is the order on screen. If kWindows grows without a new row, the extra
  // row holds null pointers and the loop would write through them.
  const struct {
    QCheckBox** box;
    const char* name;
    const char* caption;
  } rows[kWindows] = {{&CheckBoxNavi, "CheckBoxNavi", "ナビゲータ"},
                      {&CheckBoxLayer, "CheckBoxLayer", "レイヤー"},
                      {&CheckBoxObject, "CheckBoxObject", "オブジェクト/レイヤー情報"},
                      {&CheckBoxBrush, "CheckBoxBrush", "ブラシ"},
                      {&CheckBoxBrushControl, "CheckBoxBrushControl", "ブラシコントロール"},
                      {&CheckBoxColor, "CheckBoxColor", "カラー"},
                      {&CheckBoxPalette, "CheckBoxPalette", "パレット"},
                      {&CheckBoxToolbar, "CheckBoxToolbar", "ツール"},
                      {&CheckBoxControl, "CheckBoxControl", "ツールオプション"},
                      {&CheckBoxAlign, "CheckBoxAlign", "スナップ"},
                      {&CheckBoxProject, "CheckBoxProject", "プロジェクト"},
                      {&CheckBoxUndo, "CheckBoxUndo", "取り消し・やり直し"}};
  for (const auto& row : rows) {
    *row.box = new QCheckBox(QString::fromUtf8(row.caption), GroupBox);
    (*row.box)->setObjectName(QString::fromLatin1(row.name));
    boxes->addWidget(*row.box);
  }
  layout->addWidget(GroupBox);
  auto* buttons = new QHBoxLayout();
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("キャンセル"), this);
  BitBtnOk->setObjectName(QStringLiteral("BitBtnOk"));
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  buttons->addStretch();
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  layout->addLayout(buttons);
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
}

void TFormTab::FormActivate(shim::TObject*) {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

// The place in this list is the index of the flag: flags[3] belongs to the brush box and flags[11]
// to undo. Reordering it changes what a caller's flags mean.
std::array<QCheckBox*, TFormTab::kWindows> TFormTab::CheckBoxes() const {
  return {CheckBoxNavi,  CheckBoxLayer,   CheckBoxObject,  CheckBoxBrush, CheckBoxBrushControl, CheckBoxColor,
          CheckBoxPalette, CheckBoxToolbar, CheckBoxControl, CheckBoxAlign, CheckBoxProject,      CheckBoxUndo};
}

bool TFormTab::Edit(std::array<bool, kWindows>& flags) {
  const std::array<QCheckBox*, kWindows> boxes = CheckBoxes();
  // Setting every box first wipes out ticks left over from a cancelled run.
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(flags[i]);
  if (ShowModal() != shim::mrOk) return false;
  for (size_t i = 0; i < boxes.size(); ++i) flags[i] = boxes[i]->isChecked();
  return true;
}
