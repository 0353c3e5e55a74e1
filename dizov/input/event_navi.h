// The dispatcher as the navigator panel sees it: the panel's drags, zooms and releases go to the
// dispatcher's navigator entries of its canvas.
#pragma once

#include "dizov/view/view_navigator.h"

namespace kelm {

class CDizovEvent;

class CDizovEventNavi : public INaviEvent {
 public:
  // Not owned.
  explicit CDizovEventNavi(CDizovEvent* event) : event_(event) {}
  CDizovView* NaviView() override;
  void OnNaviMouseMove(int x, int y) override;
  void OnNaviZoom(int cx, int cy, int d) override;
  void OnNaviMouseUp() override;

 private:
  CDizovEvent* event_;
};

}  // namespace kelm
