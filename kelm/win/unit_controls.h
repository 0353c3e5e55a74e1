// The two controls a size box is made of, as the core sees them: an edit's text and a list box's
// chosen item. The platform layer adapts real widgets; the Value classes hold the state for
// headless use and tests.
#pragma once

#include <string>

namespace kelm {

class IEditBox {
 public:
  virtual ~IEditBox() = default;
  virtual std::wstring Text() const = 0;
  virtual void SetText(const std::wstring& text) = 0;
};

class IComboBox {
 public:
  virtual ~IComboBox() = default;
  // -1 when nothing is chosen.
  virtual int ItemIndex() const = 0;
  virtual void SetItemIndex(int index) = 0;
};

class CEditBoxValue : public IEditBox {
 public:
  std::wstring Text() const override { return text; }
  void SetText(const std::wstring& t) override { text = t; }
  std::wstring text;
};

class CComboBoxValue : public IComboBox {
 public:
  int ItemIndex() const override { return index; }
  void SetItemIndex(int i) override { index = i; }
  int index = -1;
};

}  // namespace kelm
