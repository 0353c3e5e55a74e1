// The dialog in which the artist edits the brush window's size candidates, one per line.
#pragma once

#include <QString>

#include <vector>

#include "platform/form_base.h"

class QPlainTextEdit;
class QPushButton;

class TFormBrushSizeList : public shim::FormBase<QWidget> {
 public:
  explicit TFormBrushSizeList(QWidget* owner);
  void FormActivate(shim::TObject* Sender) override;
  // One line per candidate, whole sizes without a fraction ("10"), others as "0.5".
  void SetList(const std::vector<double>& sizes);
  // The lines that read as numbers, each clamped to 0.1..2000, in order; the default candidates
  // when no line does.
  void GetList(std::vector<double>& sizes) const;

  static QString SizeText(double size);

  QPlainTextEdit* Memo = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
};
extern TFormBrushSizeList* FormBrushSizeList;
