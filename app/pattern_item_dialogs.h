// Stand-in of the pattern window's rename dialog until that dialog is built: it has the controls
// the pattern commands fill and read back, answers through the dialog seam and records its runs
// in StubCalls().
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "platform/form_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "Edit Pattern Name": the name without its extension, which is shown beside it.
class TFormTextureName : public shim::FormBase<QWidget> {
 public:
  explicit TFormTextureName(QWidget* owner);
  void SetName(const std::wstring& stem, const std::wstring& ext);
  std::wstring Name() const;
  QLineEdit* EditName = nullptr;
  QLabel* LabelExt = nullptr;
};
extern TFormTextureName* FormTextureName;
