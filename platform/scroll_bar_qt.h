// A QScrollBar driven as a kelm::IScrollBar. The owner thinks in the window system's terms: a
// range min .. max of which a page is visible, positions min .. max - page + 1. QScrollBar's
// range is the positions themselves, so it becomes min .. max - page + 1 with the page as page
// step. Every write of the owner happens under a QSignalBlocker: only the user's moves reach the
// handler, and a handler that writes the position back cannot loop.
//
// QScrollBar's page step also sizes the handle; a click in the trough (or Page Up/Down) moves by
// the large change instead, as the window system's bars do.
#pragma once

#include <QMetaObject>
#include <functional>

#include "kelm/win/scroll_bar.h"

class QScrollBar;

namespace velmio {

class ScrollBarQt : public kelm::IScrollBar {
 public:
  // Not owned; the bar outlives the adapter.
  explicit ScrollBarQt(QScrollBar* bar);
  ~ScrollBarQt() override;
  ScrollBarQt(const ScrollBarQt&) = delete;
  ScrollBarQt& operator=(const ScrollBarQt&) = delete;

  void SetPageSize(int page) override;
  void SetSmallChange(int step) override;
  void SetLargeChange(int step) override;
  void SetMin(int v) override;
  void SetMax(int v) override;
  int Position() const override;
  void SetPosition(int v) override;
  bool Visible() const override;
  void SetVisible(bool on) override;
  int Max() const override { return max_; }
  int PageSize() const override { return HeldPage(page_, min_, max_); }
  // The bar's own switch: a bar inside a disabled window still counts as enabled.
  bool Enabled() const override;
  void SetEnabled(bool on) override;

  int LargeChange() const { return largeChange_; }

  // Called after the user moved the bar (never for the owner's own writes).
  void SetOnScroll(std::function<void()> handler) { onScroll_ = std::move(handler); }
  QScrollBar* Bar() const { return bar_; }

 private:
  void ApplyRange();

  QScrollBar* bar_;
  int min_ = 0, max_ = 100, page_ = 0, largeChange_ = 0;
  std::function<void()> onScroll_;
  QMetaObject::Connection moved_, stepped_;
};

}  // namespace velmio
