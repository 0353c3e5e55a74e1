// A window scroll bar as the canvas view and the list panels drive it: a range min .. max in
// which a page of `page` units is visible, so the position runs from min to max - page + 1, with
// small and large steps, an enabled and a visibility switch. The owner writes all of it; the
// window reads the position back when the user moves the bar. The platform layer adapts a real
// widget; CScrollBarValue keeps the values for headless use and tests.
#pragma once

#include <algorithm>

namespace kelm {

class IScrollBar {
 public:
  virtual ~IScrollBar() = default;
  virtual void SetPageSize(int page) = 0;
  virtual void SetSmallChange(int step) = 0;
  virtual void SetLargeChange(int step) = 0;
  virtual void SetMin(int v) = 0;
  virtual void SetMax(int v) = 0;
  virtual int Position() const = 0;
  virtual void SetPosition(int v) = 0;
  virtual bool Visible() const = 0;
  virtual void SetVisible(bool on) = 0;
  // The list panels fit the bar to their content and clamp their scrolling against these.
  virtual int Max() const = 0;
  // The page as the window system holds it: the page written, cut to 0 .. max - min + 1.
  virtual int PageSize() const = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool on) = 0;

  // The window system's cut of a page to the range it is shown in.
  static int HeldPage(int page, int min, int max) {
    const long long range = static_cast<long long>(max) - min + 1;
    return static_cast<int>(std::clamp<long long>(page, 0, std::max(range, 0LL)));
  }
};

class CScrollBarValue : public IScrollBar {
 public:
  void SetPageSize(int v) override { page = v; }
  void SetSmallChange(int v) override { smallChange = v; }
  void SetLargeChange(int v) override { largeChange = v; }
  void SetMin(int v) override { min = v; }
  void SetMax(int v) override { max = v; }
  int Position() const override { return position; }
  // Stored as written: a headless bar has no range check of its own.
  void SetPosition(int v) override {
    position = v;
    ++positionWrites;
  }
  bool Visible() const override { return visible; }
  void SetVisible(bool on) override { visible = on; }
  int Max() const override { return max; }
  int PageSize() const override { return HeldPage(page, min, max); }
  bool Enabled() const override { return enabled; }
  void SetEnabled(bool on) override { enabled = on; }

  int page = 0, smallChange = 1, largeChange = 1, min = 0, max = 100, position = 0;
  bool visible = false;
  bool enabled = true;
  int positionWrites = 0;  // how often the position was written
};

}  // namespace kelm
