#include "dizov/view/view_aux.h"

#include "kelm/image/img_view.h"
#include "kelm/text/text_render_cache.h"

namespace kelm {

CDizovViewAux::CDizovViewAux(CDizovView* view)
    : view(view),
      rulerH(std::make_unique<CImageViewWin32>(0, 0)),
      rulerV(std::make_unique<CImageViewWin32>(0, 0)),
      rulerH2(std::make_unique<CImageViewWin32>(0, 0)),
      rulerV2(std::make_unique<CImageViewWin32>(0, 0)),
      textCache(std::make_unique<CTextRenderCache>()) {
  textCache->SetMax(kTextCacheMax);
}

CDizovViewAux::~CDizovViewAux() = default;

// The ruler strips are drawn and sized by the ruler drawing; the overlay keeps nothing of its
// own that follows the client size yet.
void CDizovViewAux::Resize(int, int) {}

}  // namespace kelm
