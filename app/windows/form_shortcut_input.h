// "ショートカットキー設定": takes one key combination for the command the editor put into
// Pattern. It names what is pressed, reports a combination another command (or the edited one)
// already holds as "category -> name", and can take the combination over from it. Every key is
// passed on after it was named, so Enter and Esc still close the window.
#pragma once

#include <cstdint>
#include <string>

#include "app/dialogs/modal_dialog.h"
#include "app/frame/shortcut_table.h"

class QLabel;
class QPushButton;

class TFormShortcutInput : public TModalDialog {
 public:
  explicit TFormShortcutInput(QWidget* owner);
  void FormShow(shim::TObject* Sender) override;
  void FormKeyDown(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;
  void FormKeyUp(shim::TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;
  // Moves the combination from the command that holds it to Pattern's command; closes with OK.
  void ButtonOverClick();

  static std::wstring Str(int n);

  CShortcutPattern Pattern;
  int32_t KeyDownCount = 0;

  QLabel* LabelInput = nullptr;
  QLabel* Label1 = nullptr;  // the combination as pressed
  QLabel* Label2 = nullptr;  // "OK" or the clash message
  QLabel* Label3 = nullptr;  // the command that holds the combination
  QPushButton* ButtonOver = nullptr;

 protected:
  // The window holds the focus itself (its buttons take none), so every key reaches it first; it
  // is named by its place on the keyboard and then goes on to Enter and Esc.
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
};
extern TFormShortcutInput* FormShortcutInput;
