// Page numbers of a project's pages: rendered as small images and laid over an open page
// document as its overlay images, so the canvas and the exports show them while the document's
// own layers stay free of them. They are rebuilt, never edited.
#pragma once

namespace kelm {

class CDizovEngine;
class CDizovPage;
class CDizovProjectView;
class CFontList;
class CImage32;

// Renders page index's number into image (the record supplies placement and template: for a
// spread, the spread page even for its partner) and gives the image's top-left corner as an
// offset from the centre of that page's finished frame. False, with offsets 0, for a page that is
// not a comic page or has its number disabled. fonts may be null (the renderer's default face).
bool GetNombreImage(const CDizovProjectView& project, const CFontList* fonts, const CDizovPage& record,
                    const CDizovEngine& engine, CImage32* image, int* x, int* y, int index);
// Replaces the document's overlay images by the number (two on a spread) of page index. At most
// eight overlays fit; a number beyond them is not shown.
void SetNombre(const CDizovProjectView& project, const CFontList* fonts, const CDizovPage& page,
               CDizovEngine* engine, int index);
void ClearNombre(CDizovEngine* engine);

}  // namespace kelm
