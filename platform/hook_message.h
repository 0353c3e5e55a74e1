// Sends a control's wheel turns and key presses to the window that holds it, so that the
// canvas shortcuts keep working while a combo box or check box of a panel has the focus.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace shim {

class CHookMessage : public QObject {
 public:
  enum : unsigned { kWheel = 1, kKeyDown = 2, kKeyUp = 4 };

  CHookMessage() = default;
  // Takes its filter off the control again, if the control still lives.
  ~CHookMessage() override;
  CHookMessage(const CHookMessage&) = delete;
  CHookMessage& operator=(const CHookMessage&) = delete;

  // From now on the control's events named by mask go to form instead; a second Set moves the
  // hook. Null arguments leave the hook off.
  void Set(QWidget* form, QWidget* control, unsigned mask);
  // Another choice of events; the hook stays on its control.
  void SetMask(unsigned mask) { mask_ = mask; }
  unsigned Mask() const { return mask_; }
  bool Armed() const { return !control_.isNull(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Release();

  QPointer<QWidget> form_;
  QPointer<QWidget> control_;
  unsigned mask_ = 0;
};

}  // namespace shim
