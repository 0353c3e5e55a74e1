// The window's scroll bars follow the view offset and the view follows them. The range lets the
// canvas move until it is a client width (height) beyond either window edge; rotation and mirror
// are ignored, the bars work on the offset directly.
#include "dizov/engine/engine.h"
#include "dizov/view/view.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

void CDizovView::SetScrollBar(IScrollBar* horizontal, IScrollBar* vertical) {
  hScrollBar = horizontal;
  vScrollBar = vertical;
}

void CDizovView::ResizeScrollBar() {
  if (hScrollBar == nullptr || vScrollBar == nullptr || engine == nullptr) return;
  const double z = info->zoom;
  const int maxX = int(engine->Width() * z + 2.0 * clientWidth);
  const int maxY = int(engine->Height() * z + 2.0 * clientHeight);
  hScrollBar->SetPageSize(clientWidth);
  vScrollBar->SetPageSize(clientHeight);
  for (IScrollBar* bar : {hScrollBar, vScrollBar}) {
    bar->SetSmallChange(16);
    bar->SetLargeChange(32);
  }
  hScrollBar->SetMax(maxX);
  hScrollBar->SetMin(0);
  vScrollBar->SetMax(maxY);
  vScrollBar->SetMin(0);
  CorrectScrollBar();
  for (IScrollBar* bar : {hScrollBar, vScrollBar}) {
    if (!bar->Visible()) bar->SetVisible(true);
  }
}

void CDizovView::CorrectScrollBar() {
  if (hScrollBar == nullptr || vScrollBar == nullptr || engine == nullptr) return;
  const double z = info->zoom;
  const int posX =
      int(engine->Width() * z * 0.5 + clientWidth - info->viewX - double(clientWidth / 2));
  const int posY =
      int(engine->Height() * z * 0.5 + clientHeight - info->viewY - double(clientHeight / 2));
  if (hScrollBar->Position() != posX) hScrollBar->SetPosition(posX);
  if (vScrollBar->Position() != posY) vScrollBar->SetPosition(posY);
}

void CDizovView::EffectScrollBar() {
  if (hScrollBar == nullptr || vScrollBar == nullptr || engine == nullptr) return;
  const double z = info->zoom;
  info->SetView(
      engine->Width() * z * 0.5 + clientWidth - hScrollBar->Position() - double(clientWidth / 2),
      engine->Height() * z * 0.5 + clientHeight - vScrollBar->Position() -
          double(clientHeight / 2));
}

}  // namespace kelm
