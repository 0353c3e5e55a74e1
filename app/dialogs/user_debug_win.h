// The pointer input log: one line per pointer report the frame routes and per mouse event the
// document window drops while pointers are down. Lines are added only while the window is shown;
// no command shows it. Copy puts the lines on the clipboard, each ended by a line feed alone.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/form_base.h"

class QPlainTextEdit;
class QPushButton;

class TFormUserDebug : public shim::FormBase<QWidget> {
 public:
  explicit TFormUserDebug(QWidget* owner);
  // A UTF-8 line; lost while the window is hidden.
  void Add(const std::string& line);
  // Message, pointer id, pointer type, raw pressure and touch count as one line.
  void AddStylus(uint64_t message, int id, unsigned long type, int pressure, int touches);
  // "WM_POINTERUPDATE 1 PT_PEN 512 [0]"; a message or type without a name leaves its name empty.
  static std::string StylusLine(uint64_t message, int id, unsigned long type, int pressure, int touches);
  void ButtonClearClick();
  void ButtonCopyClick();
  std::vector<std::string> Lines() const;

  QPlainTextEdit* Memo = nullptr;
  QPushButton* ButtonClear = nullptr;
  QPushButton* ButtonCopy = nullptr;
};
extern TFormUserDebug* FormUserDebug;
