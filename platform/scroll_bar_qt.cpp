#include "platform/scroll_bar_qt.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace velmio {

ScrollBarQt::ScrollBarQt(QScrollBar* bar) : bar_(bar) {
  QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int) {
    if (onScroll_) onScroll_();
  });
}

ScrollBarQt::~ScrollBarQt() { QObject::disconnect(bar_, &QScrollBar::valueChanged, bar_, nullptr); }

void ScrollBarQt::ApplyRange() {
  const QSignalBlocker block(bar_);
  // A page of 0 shows no page: the positions run to max.
  const int page = std::max(page_, 1);
  bar_->setRange(min_, std::max(min_, max_ - page + 1));
  bar_->setPageStep(std::max(page_, 0));
}

void ScrollBarQt::SetPageSize(int page) {
  page_ = page;
  ApplyRange();
}

void ScrollBarQt::SetSmallChange(int step) {
  const QSignalBlocker block(bar_);
  bar_->setSingleStep(step);
}

void ScrollBarQt::SetLargeChange(int) {
  // QScrollBar's large step is its page step, which carries the page size here.
}

void ScrollBarQt::SetMin(int v) {
  min_ = v;
  ApplyRange();
}

void ScrollBarQt::SetMax(int v) {
  max_ = v;
  ApplyRange();
}

int ScrollBarQt::Position() const { return bar_->value(); }

void ScrollBarQt::SetPosition(int v) {
  const QSignalBlocker block(bar_);
  bar_->setValue(v);
}

bool ScrollBarQt::Visible() const { return !bar_->isHidden(); }

void ScrollBarQt::SetVisible(bool on) {
  const QSignalBlocker block(bar_);
  bar_->setVisible(on);
}

}  // namespace velmio
