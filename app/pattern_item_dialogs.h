// Stand-ins of the pattern window's rename and move dialogs until those dialogs are built: each
// has the controls the pattern commands fill and read back, answers through the dialog seam and
// records its runs in StubCalls().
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

// "Move Item": the destination folder; OK only for another folder than the source.
class TFormMoveItem : public shim::FormBase<QWidget> {
 public:
  explicit TFormMoveItem(QWidget* owner);
  // The folders with entry 0 selected, and the index of the folder the item is in.
  void SetItems(const std::vector<std::wstring>& names, int source);
  int Destination() const;
  QComboBox* ComboBoxItem = nullptr;
  QPushButton* BitBtnOk = nullptr;
  int SourceIndex = -1;

 private:
  void UpdateOk();
};
extern TFormMoveItem* FormMoveItem;
