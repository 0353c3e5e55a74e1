// An up-down control with the semantics the option windows were designed around: a range, a
// step and a position that is always inside the range; an associated edit (or editable combo
// box) that shows the position and whose typed whole number in range the position follows; a
// press on the upper half steps up, on the lower half down, and reports which.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "platform/form_base.h"

class QComboBox;
class QLineEdit;

namespace shim {

enum TUDBtnType { btNext, btPrev };

class TUpDown : public QWidget {
 public:
  explicit TUpDown(QWidget* parent = nullptr);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Increment() const { return increment_; }
  int Position() const { return position_; }
  // A maximum below the minimum is raised to it; the position is clamped into the new range.
  void SetRange(int min, int max);
  void SetIncrement(int step) { increment_ = step; }
  // Clamped into the range; the associate shows the stored value.
  void SetPosition(int value);

  // The associate shows the position from now on; its text, when it reads as a whole number in
  // the range, becomes the position. Null unbinds.
  void SetAssociate(QLineEdit* edit);
  void SetAssociate(QComboBox* box);
  QWidget* Associate() const { return associateWidget_.data(); }

  // After a press has stepped the position (also at an end, where it stays).
  std::function<void(TUDBtnType)> OnClick;
  // Before the press steps, with the press point in the control's coordinates.
  std::function<void(TMouseButton, TShiftState, int, int)> OnMouseDown;

  QSize sizeHint() const override { return QSize(16, 21); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void Show();
  void Follow(const QString& text);

  int min_ = 0, max_ = 100, increment_ = 1, position_ = 0;
  QPointer<QLineEdit> associate_;
  QPointer<QWidget> associateWidget_;
  bool writing_ = false;
};

}  // namespace shim
