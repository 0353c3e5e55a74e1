// The pattern rename dialog: the new name of the pattern file selected in the brush window, without
// its extension, which is shown beside it. OK is enabled only for a valid file name that names no
// file or folder beside the pattern yet; the status bar says why it is not.
#pragma once

#include <QWidget>

#include <string>

#include "app/dialogs/modal_dialog.h"

class QLabel;
class QLineEdit;
class QStatusBar;

class TFormTextureName : public TModalDialog {
 public:
  explicit TFormTextureName(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;

  // Fills the name and the extension, then checks the name.
  void SetName(const std::wstring& stem, const std::wstring& ext);
  std::wstring Name() const;
  // Checks the name against the brush window's selected pattern: OK and the status text.
  void UpdateControl();

  static std::wstring Str(int index);
  static QString NStr(int index);

  QLineEdit* EditName = nullptr;
  QLabel* LabelExt = nullptr;
  QStatusBar* StatusBar = nullptr;
  // Writes of the status text since creation: it is written only when it changes.
  int StatusWrites = 0;
};
extern TFormTextureName* FormTextureName;
