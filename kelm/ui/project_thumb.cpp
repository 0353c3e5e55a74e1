// Page facts read from the page documents, and the panel thumbnails fitted from them. Drawing
// the panel never reads a file: thumbnails are fitted when a page is read and refitted from the
// kept source when the row height changes.
#include <algorithm>

#include "dizov/file/vli_document_info.h"
#include "dizov/file/vli_pack.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/filepath.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_stretch.h"
#include "kelm/ui/project_view.h"

namespace kelm {

int CDizovProjectView::RowPixels() const { return CDizov::MagInt(rowHeight); }

int CDizovProjectView::ThumbSide() const { return int(RowPixels() * 0.92); }

void CDizovProjectView::SetThumbnail(CDizovPage* page, const CImage32* image) const {
  if (page == nullptr || image == nullptr) return;
  if (!image->HasPixels() || image->Width() < 1 || image->Height() < 1) {
    page->sourceThumb.Free();
    page->thumb.Resize(1, 1);
    page->thumb.Fill(TBpp32{});
    return;
  }
  if (&page->sourceThumb != image) page->sourceThumb.Copy(*image);
  const int side = std::max(ThumbSide(), 1);
  const NRECT fit = FitRect(side, side, image->Width(), image->Height());
  page->thumb.Resize(std::max(fit.width, 1), std::max(fit.height, 1));
  Stretch(&page->thumb, &page->sourceThumb, 0, 0, page->thumb.Width(), page->thumb.Height(),
          STRETCH_AREA_COVER, nullptr);
}

void CDizovProjectView::UpdateThumbnail(int index, bool* missing) {
  CDizovPage* page = Page(index);
  if (page == nullptr || !page->Exists()) return;
  const std::wstring file = PagePath(index);
  if (!PathExists(file)) {
    page->filename.clear();
    if (missing != nullptr) *missing = true;
    return;
  }
  if (GetFileExtLower(file) != L".vlp") return;
  // With nothing kept yet (every page of an open) the thumbnail is read straight into the kept
  // source, which saves a copy and a second fresh block per page; a failed read leaves it
  // without pixels again. A kept source stays until a new one is read.
  CImage32 fresh;
  CImage32* into = page->sourceThumb.HasPixels() ? &fresh : &page->sourceThumb;
  int w = 0, h = 0;
  if (CDizovFileVLP::OpenThumb(into, file, &w, &h)) {
    SetThumbnail(page, into);
    page->docWidth = w;
    page->docHeight = h;
  } else if (into == &page->sourceThumb) {
    page->sourceThumb.Free();
  }
  CVLIDocumentInfo info;
  if (CDizovFileVLP::OpenDocumentInfo(file, &info)) {
    page->comic = info.comicTemplateCount == 1;
    page->comicTemplate = info.comicTemplate;
    page->dpi = info.dpi;
  }
}

int CDizovProjectView::UpdateThumbnail(bool* missing) {
  for (int i = 0; i < PageNum(); ++i) UpdateThumbnail(i, missing);
  return PageNum();
}

void CDizovProjectView::UpdateThumb() {
  for (CDizovPage& p : pages) SetThumbnail(&p, &p.sourceThumb);
}

}  // namespace kelm
