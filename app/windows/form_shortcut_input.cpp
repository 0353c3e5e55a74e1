/*
 * Turns a key press into one named key plus Ctrl, Shift and Alt flags, shows it in a label and
 * looks it up in the main form's shortcut table. A free combination enables the OK button, while a
 * taken one disables it and brings up the overwrite button. FormShow resets the window for a new
 * run, the Qt key events feed FormKeyDown and FormKeyUp, and ButtonOverClick is the one place that
 * changes the table. What a run leaves behind is Pattern together with ModalResult.
 */
#include "app/windows/form_shortcut_input.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include "app/dialogs/dialog_controls.h"
#include "app/frame/main_form.h"
#include "app/translation/window_text.h"
#include "platform/key_table.h"

TFormShortcutInput* FormShortcutInput = nullptr;

namespace {

constexpr uint16_t kScInputVkShift = 0x10, kScInputVkCtrl = 0x11, kScInputVkAlt = 0x12;

}  // namespace

TFormShortcutInput::TFormShortcutInput(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("ショートカットキー設定"));
  LabelInput = MakeLabel(this, "LabelInput", "ショートカットキーを入力してください");
  Label1 = MakeLabel(this, "Label1", "");
  Label2 = MakeLabel(this, "Label2", "");
  Label3 = MakeLabel(this, "Label3", "");
  ButtonOver = new QPushButton(QString::fromUtf8("上書き"), this);
  ButtonOver->setObjectName(QStringLiteral("ButtonOver"));
  BitBtnOk->setMinimumWidth(105);
  BitBtnCancel->setMinimumWidth(98);
  ButtonOver->setMinimumWidth(90);
  // Space would press a focused button instead of arriving here as a key to record.
  for (QPushButton* b : {BitBtnOk, BitBtnCancel, ButtonOver}) b->setFocusPolicy(Qt::NoFocus);
  setFocusPolicy(Qt::StrongFocus);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 5);
  layout->setSpacing(6);
  for (QLabel* l : {LabelInput, Label1, Label2, Label3}) layout->addWidget(l);
  layout->addStretch(1);
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  row->addWidget(BitBtnOk);
  row->addWidget(BitBtnCancel);
  row->addWidget(ButtonOver);
  row->addStretch(1);
  layout->addLayout(row);
  FitClient(this, 349, 172);
  ButtonOver->hide();
  QObject::connect(ButtonOver, &QPushButton::clicked, this, [this] { ButtonOverClick(); });
}

std::wstring TFormShortcutInput::Str(int n) { return ShortcutInputStr(n); }

// Pattern is left as the caller filled it. The counter has to be reset because the key that closed
// the last run may have been released outside this window.
void TFormShortcutInput::FormShow(shim::TObject*) {
  KeyDownCount = 0;
  BitBtnOk->setEnabled(false);
  ButtonOver->hide();
  Label1->clear();
  Label2->clear();
  Label3->clear();
  setFocus();
}

// Any release ends the combination, even with other keys still down. After Ctrl+S, letting go of S
// and pressing D starts afresh, and Ctrl comes back through Shift.
void TFormShortcutInput::FormKeyUp(shim::TObject*, uint16_t&, shim::TShiftState) { KeyDownCount = 0; }

void TFormShortcutInput::FormKeyDown(shim::TObject*, uint16_t& Key, shim::TShiftState Shift) {
  // Only the first press after a release clears the last result. Ctrl followed by S counts 1 and
  // 2, so S joins the combination that Ctrl began.
  if (KeyDownCount == 0) {
    Pattern.key.clear();
    Pattern.ctrl = Pattern.shift = Pattern.alt = false;
    BitBtnOk->setEnabled(false);
    ButtonOver->hide();
    Label2->clear();
    Label3->clear();
  }
  ++KeyDownCount;
  const std::wstring name = velmio::ShortcutKeyName(Key);
  // Only the key and the three flags are written, so the category and name in Pattern stay as they
  // were.
  Pattern.key = name;
  // A modifier pressed on its own is held as well, whatever the event's state says.
  std::wstring text;
  if ((Shift & shim::ssCtrl) || Key == kScInputVkCtrl) {
    text += L"Ctrl + ";
    Pattern.ctrl = true;
  }
  if ((Shift & shim::ssShift) || Key == kScInputVkShift) {
    text += L"Shift + ";
    Pattern.shift = true;
  }
  if ((Shift & shim::ssAlt) || Key == kScInputVkAlt) {
    text += L"Alt + ";
    Pattern.alt = true;
  }
  Label1->setText(QString::fromStdWString(text + name));
  if (name.empty() || MainForm == nullptr) return;
  CShortcutPattern found;
  if (MainForm->Shortcut.IsDuplicate(Pattern, found)) {
    Label2->setText(QString::fromStdWString(Str(0)));
    Label3->setText(QString::fromStdWString(found.category + L" -> " + found.name));
    BitBtnOk->setEnabled(false);
    ButtonOver->show();
  } else {
    Label2->setText(QStringLiteral("OK"));
    Label3->clear();
    BitBtnOk->setEnabled(true);
  }
}

void TFormShortcutInput::ButtonOverClick() {
  if (MainForm != nullptr) {
    CVelmioShortcut& table = MainForm->Shortcut;
    CShortcutPattern found;
    // The holder is looked up again because FormKeyDown kept its result in a local. It is deleted
    // before Pattern is written, so the two do not share the combination.
    if (table.IsDuplicate(Pattern, found)) table.Delete(found);
    table.Overwrite(&Pattern);
  }
  ModalResult = shim::mrOk;
}

void TFormShortcutInput::keyPressEvent(QKeyEvent* event) {
  uint16_t vk = velmio::ShortcutKeyOf(*event);
  FormKeyDown(this, vk, shim::ShiftStateOf(event->modifiers()));
  const int key = event->key();
  // The key has been recorded by now. Ctrl+Enter does not count as closing and stays a plain
  // shortcut, while the keypad flag is masked out because Qt sets it for the keypad's Enter.
  const bool closes = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
  if (closes && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    TModalDialog::keyPressEvent(event);
  } else {
    QWidget::keyPressEvent(event);
  }
}

void TFormShortcutInput::keyReleaseEvent(QKeyEvent* event) {
  uint16_t vk = velmio::ShortcutKeyOf(*event);
  FormKeyUp(this, vk, shim::ShiftStateOf(event->modifiers()));
  QWidget::keyReleaseEvent(event);
}
