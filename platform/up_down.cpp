/*
 * Keeps an integer position within a range and in step with an associated line edit. Position
 * changes by code or by a press go through SetPosition, which clamps and then writes the text
 * through Show; typed text comes back through Follow. The writing_ flag separates the two
 * directions.
 */
#include "platform/up_down.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

#include <algorithm>

namespace shim {

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) { resize(sizeHint()); }

void TUpDown::SetRange(int min, int max) {
  min_ = min;
  // std::clamp needs min no greater than max; a range of 10 to 5 becomes 10 to 10.
  max_ = std::max(min, max);
  SetPosition(position_);
}

void TUpDown::SetPosition(int value) {
  position_ = std::clamp(value, min_, max_);
  Show();
}

void TUpDown::Show() {
  if (associate_.isNull()) return;
  const QString text = QString::number(position_);
  if (associate_->text() == text) return;
  // setText emits textChanged before it returns, so the flag makes Follow ignore the control's own
  // text.
  writing_ = true;
  associate_->setText(text);
  writing_ = false;
}

void TUpDown::Follow(const QString& text) {
  if (writing_) return;
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  // Unreadable or out-of-range text is left in the edit and the position keeps its last value:
  // with 0 to 100, typing 250 leaves it at 25.
  if (ok && value >= min_ && value <= max_) position_ = value;
}

void TUpDown::SetAssociate(QLineEdit* edit) {
  // Without this the old edit would go on driving the position.
  if (!associate_.isNull()) associate_->disconnect(this);
  associate_ = edit;
  associateWidget_ = edit;
  if (edit == nullptr) return;
  QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { Follow(t); });
  Show();
}

void TUpDown::SetAssociate(QComboBox* box) {
  SetAssociate(box != nullptr ? box->lineEdit() : nullptr);
  // This must come after the call above, which sets associateWidget_ to the inner edit.
  associateWidget_ = box;
}

void TUpDown::mousePressEvent(QMouseEvent* event) {
  const int x = int(event->position().x()), y = int(event->position().y());
  if (OnMouseDown) OnMouseDown(MouseButtonOf(event->button()), ShiftStateOf(event->modifiers(), event->buttons()), x, y);
  // The handler may have disabled or moved it; the step still follows the press.
  const TUDBtnType button = y < height() / 2 ? btNext : btPrev;
  // The position is read after OnMouseDown, so a value set by the handler is the one stepped from.
  SetPosition(button == btNext ? position_ + increment_ : position_ - increment_);
  if (OnClick) OnClick(button);
  event->accept();
}

void TUpDown::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const int h = height() / 2;
  for (int half = 0; half < 2; ++half) {
    QStyleOption option;
    option.initFrom(this);
    // The lower half takes the odd row, matching the press test: at height 21, rows 0 to 9 step up
    // and 10 to 20 down.
    option.rect = QRect(0, half * h, width(), half == 0 ? h : height() - h);
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, this);
    style()->drawPrimitive(half == 0 ? QStyle::PE_IndicatorArrowUp : QStyle::PE_IndicatorArrowDown, &option, &p,
                           this);
  }
}

}  // namespace shim
