// The view-edge rulers along the top and left window edges.
#include "dizov/view/view.h"
#include "dizov/view/view_aux.h"

namespace kelm {

void CDizovViewAux::UpdateRulerMemory() {}
void CDizovViewAux::UpdateRulerCurrent() {}
void CDizovViewAux::DrawRulerString(CImageViewWin32*, CTextRender&, int, int, TBpp32,
                                    const std::wstring&) {}

bool CDizovView::ShowRuler() const { return false; }
void CDizovView::UpdateViewRuler() {}

}  // namespace kelm
