// A window scroll bar as the canvas view drives it: a range min .. max in which a page of
// `page` units is visible, so the position runs from min to max - page + 1, with small and large
// steps and a visibility switch. The view writes all of it; the window reads the position back
// when the user moves the bar. The platform layer adapts a real widget; CScrollBarValue keeps
// the values for headless use and tests.
#pragma once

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
};

class CScrollBarValue : public IScrollBar {
 public:
  void SetPageSize(int v) override { page = v; }
  void SetSmallChange(int v) override { smallChange = v; }
  void SetLargeChange(int v) override { largeChange = v; }
  void SetMin(int v) override { min = v; }
  void SetMax(int v) override { max = v; }
  int Position() const override { return position; }
  void SetPosition(int v) override {
    position = v;
    ++positionWrites;
  }
  bool Visible() const override { return visible; }
  void SetVisible(bool on) override { visible = on; }

  int page = 0, smallChange = 1, largeChange = 1, min = 0, max = 100, position = 0;
  bool visible = false;
  int positionWrites = 0;  // how often the position was written
};

}  // namespace kelm
