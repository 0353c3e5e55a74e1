/*
 * Draws page numbers as text images and places them on an engine's overlay. SetNombre clears the
 * overlay, works out the frame centre for each number and calls GetNombreImage for the picture and
 * its offset from that centre; their sum is the overlay's position.
 */
#include "kelm/ui/project_nombre.h"

#include <string>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_overlay.h"
#include "kelm/image/img_32.h"
#include "kelm/text/text_balloon.h"
#include "kelm/ui/project_output.h"
#include "kelm/ui/project_view.h"
#include "kelm/win/font_list.h"

namespace kelm {

bool GetNombreImage(const CDizovProjectView& project, const CFontList* fonts, const CDizovPage& record,
                    const CDizovEngine& engine, CImage32* image, int* x, int* y, int index) {
  *x = 0;
  *y = 0;
  if (!record.comic || record.nombreDisabled) return false;
  const CDizovNombreInfo& info = project.nombreInfo;
  std::wstring face = info.nombreFont;
  // A face missing from the list is replaced by the list's first font.
  if (fonts != nullptr && !fonts->FontExists(face)) face = fonts->FontName(0);
  CTextBalloon balloon;
  balloon.SetFont(face, fonts != nullptr ? fonts->Charset(face) : 0);
  balloon.unit = 0;
  balloon.cs = info.nombreSize;
  balloon.column = false;
  balloon.AddLine(std::to_wstring(int64_t(project.begin) + index));
  if (info.nombreEdgeEnabled && info.nombreEdgePixel > 0) {
    balloon.edgeColor = TBpp32::FromValue(0xFFFFFFFFu);
    balloon.edgePixel = info.nombreEdgePixel;
  }
  balloon.UpdateImage(image, engine.Dpi());
  // The placement needs the rendered size, so it has to follow UpdateImage.
  const TNombrePlace place = ProjectNombrePlace(project, record, index, engine.Dpi(), image->Width(), image->Height());
  NombreOffset(place, x, y);
  return true;
}

void ClearNombre(CDizovEngine* engine) { engine->Overlay()->ClearOverlay(); }

void SetNombre(const CDizovProjectView& project, const CFontList* fonts, const CDizovPage& page,
               CDizovEngine* engine, int index) {
  // Clearing comes before the early return so that a non-comic page keeps no number from an
  // earlier call.
  ClearNombre(engine);
  if (!page.comic) return;
  CDizovEngineOverlay* overlays = engine->Overlay();
  const int W = engine->Width(), H = engine->Height();
  // Each number at its own frame centre plus its offset; a full overlay list drops it.
  auto put = [&](int number, int cx) {
    CImage32 image;
    int x = 0, y = 0;
    if (!GetNombreImage(project, fonts, page, *engine, &image, &x, &y, number)) return;
    COverlayImage* o = overlays->AddOverlay(&image);
    if (o != nullptr) o->SetOfs(cx + x, H / 2 + y);
  };
  if (!page.spread) {
    put(index, W / 2);
    return;
  }
  const int n = project.NeighborIndex(index);
  // A spread page without a partner gets no number.
  if (n == -1) return;
  int left = 0, right = 0;
  SpreadCentres(page.comicTemplate, engine->Dpi(), W, &left, &right);
  // With begin 1 and dir 0, index 2 is page 3 and goes left, while its partner, index 1, goes
  // right.
  const bool indexLeft = project.Side(index) == 1;
  put(index, indexLeft ? left : right);
  put(n, indexLeft ? right : left);
}

}  // namespace kelm
