/*
 * Sets up the state the overlays keep between redraws and handles the simpler overlay work: button
 * hit tests and drawing, ruler strip sizes, icon storage and anchor mapping. Hit testing and
 * drawing walk the same button list and skip the same null or hidden entries. The ruler strips
 * start at 0 x 0, so Resize has to run before they hold pixels.
 */
#include "dizov/view/view_aux.h"

#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/text/text_render_cache.h"

namespace kelm {

void CDizovViewOverlayButton::DoCallback() const {
  if (callback != nullptr) {
    callback();
  } else if (dataCallback != nullptr) {
    dataCallback(userData);
  }
}

void CDizovViewOverlayButton::SetImageWithRect(int cx, int cy, const CImage32& img) {
  image.Copy(img);
  const int w = img.Width(), h = img.Height();
  // A 5 x 4 image centred on (10, 10) gets its corner at (8, 8).
  rect.Set(cx - w / 2, cy - h / 2, w, h);
}

// The pointer is borrowed: the list still owns the button.
CDizovViewOverlayButton* CDizovViewOverlayButtonList::Inside(int x, int y) const {
  for (const auto& b : items) {
    if (b != nullptr && b->visible && b->rect.Inside(x, y)) return b.get();
  }
  return nullptr;
}

CDizovViewAux::CDizovViewAux(CDizovView* view)
    : view(view),
      rulerH(std::make_unique<CImageViewWin32>(0, 0)),
      rulerV(std::make_unique<CImageViewWin32>(0, 0)),
      rulerH2(std::make_unique<CImageViewWin32>(0, 0)),
      rulerV2(std::make_unique<CImageViewWin32>(0, 0)),
      textCache(std::make_unique<CTextRenderCache>()) {
  textCache->SetMax(kTextCacheMax);
  // No icon until the frame hands one over: a default image is a 1 x 1 block nothing wrote,
  // which the material bar would draw.
  for (CImage32& icon : opIcons) icon.Free();
}

// Defined here because the header only forward-declares the classes held by unique_ptr.
CDizovViewAux::~CDizovViewAux() = default;

void CDizovViewAux::Resize(int w, int h) {
  // Keep 20 and 35 equal to kRulerH and kRulerV in view_command.cpp.
  const int top = CDizov::MagInt(20), left = CDizov::MagInt(35);
  rulerH->Resize(w, top);
  rulerH2->Resize(w, top);
  rulerV->Resize(left, h);
  rulerV2->Resize(left, h);
}

void CDizovViewAux::SetMaterialOpIcon(int index, const CImage32& image) {
  if (index < 0 || index >= kOpIcons) return;
  opIcons[index].Copy(image);
}

void CDizovViewAux::ImageToClientAnchor(CDizovView* v, double* x, double* y) const {
  if (v == nullptr || x == nullptr || y == nullptr) return;
  v->ImageToClient(*x, *y, x, y);
}

void CDizovViewAux::DrawOverlayButton(CImage32* image) const {
  if (image == nullptr) return;
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL_DA;
  rec.opacity = 255;
  for (const auto& b : buttons.items) {
    if (b == nullptr || !b->visible) continue;
    image->Blt(&rec, b->rect.x, b->rect.y, &b->image);
  }
}

}  // namespace kelm
