// A QLineEdit and a QComboBox as the core's edit and unit boxes (kelm/win/unit_controls.h).
#pragma once

#include <QComboBox>
#include <QLineEdit>

#include "kelm/win/unit_controls.h"

namespace shim {

class CEditBoxQt : public kelm::IEditBox {
 public:
  explicit CEditBoxQt(QLineEdit* edit) : edit_(edit) {}
  std::wstring Text() const override { return edit_->text().toStdWString(); }
  void SetText(const std::wstring& text) override { edit_->setText(QString::fromStdWString(text)); }

 private:
  QLineEdit* edit_;
};

class CComboBoxQt : public kelm::IComboBox {
 public:
  explicit CComboBoxQt(QComboBox* box) : box_(box) {}
  int ItemIndex() const override { return box_->currentIndex(); }
  void SetItemIndex(int index) override { box_->setCurrentIndex(index); }

 private:
  QComboBox* box_;
};

}  // namespace shim
