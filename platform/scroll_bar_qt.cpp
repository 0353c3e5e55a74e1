/*
 * Translates between an owner's min, max and page and the position range of a QScrollBar. The
 * setters store the owner's numbers and ApplyRange recomputes the bar from them, while the
 * position itself lives only in the bar. Two connections bring user actions back: one reports
 * moves to onScroll_, the other replaces Qt's page step by largeChange_.
 */
#include "platform/scroll_bar_qt.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

namespace velmio {

ScrollBarQt::ScrollBarQt(QScrollBar* bar) : bar_(bar) {
  moved_ = QObject::connect(bar_, &QScrollBar::valueChanged, bar_, [this](int) {
    if (onScroll_) onScroll_();
  });
  // Emitted before the value moves: the slider position set here is the one that is applied.
  stepped_ = QObject::connect(bar_, &QAbstractSlider::actionTriggered, bar_, [this](int action) {
    // Without a large change, Qt's own page step stands.
    if (largeChange_ <= 0) return;
    // Wider than int, so that adding a large step near INT_MAX cannot overflow before the clamp.
    const long long v = bar_->value();
    if (action == QAbstractSlider::SliderPageStepAdd) {
      bar_->setSliderPosition(int(std::min<long long>(v + largeChange_, bar_->maximum())));
    } else if (action == QAbstractSlider::SliderPageStepSub) {
      bar_->setSliderPosition(int(std::max<long long>(v - largeChange_, bar_->minimum())));
    }
  });
}

ScrollBarQt::~ScrollBarQt() {
  // Both lambdas capture this, and the bar lives on: a later signal would reach a destroyed
  // adapter.
  QObject::disconnect(moved_);
  QObject::disconnect(stepped_);
}

void ScrollBarQt::ApplyRange() {
  const QSignalBlocker block(bar_);
  // A page of 0 shows no page: the positions run to max.
  const int page = std::max(page_, 1);
  // 0 .. 100 with a page of 10 gives positions 0 .. 91; a page larger than the range leaves only
  // min_.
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

void ScrollBarQt::SetLargeChange(int step) { largeChange_ = step; }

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
  // QScrollBar clamps to its current range, so a new range has to be set before a position that
  // needs it.
  bar_->setValue(v);
}

// Unlike isVisible(), this does not depend on whether the parent window is shown.
bool ScrollBarQt::Visible() const { return !bar_->isHidden(); }

void ScrollBarQt::SetVisible(bool on) {
  const QSignalBlocker block(bar_);
  bar_->setVisible(on);
}

bool ScrollBarQt::Enabled() const { return !bar_->testAttribute(Qt::WA_ForceDisabled); }

void ScrollBarQt::SetEnabled(bool on) {
  const QSignalBlocker block(bar_);
  bar_->setEnabled(on);
}

}  // namespace velmio
