// Page facts read from the page documents, and the panel thumbnails fitted from them. Drawing
// the panel never reads a file: thumbnails are fitted when a page is read and refitted from the
// kept source when the row height changes.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <vector>

#include "dizov/file/vli_document_info.h"
#include "dizov/file/vli_pack.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/filepath.h"
#include "kelm/base/rect.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/img_stretch.h"
#include "kelm/ui/project_view.h"

namespace kelm {

namespace {

std::atomic<CDizovProjectView::TThumbnailHook> g_thumbnailHook{nullptr};

}  // namespace

CDizovProjectView::TThumbnailHook CDizovProjectView::SetThumbnailHookForTest(TThumbnailHook hook) {
  return g_thumbnailHook.exchange(hook);
}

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
  if (TThumbnailHook hook = g_thumbnailHook.load()) hook(index);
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
  // The header information comes from the same read of the file as the thumbnail.
  CVLIDocumentInfo info;
  bool infoRead = false;
  if (CDizovFileVLP::OpenThumb(into, file, &w, &h, &info, &infoRead)) {
    SetThumbnail(page, into);
    page->docWidth = w;
    page->docHeight = h;
  } else if (into == &page->sourceThumb) {
    page->sourceThumb.Free();
  }
  if (infoRead) {
    page->comic = info.comicTemplateCount == 1;
    page->comicTemplate = info.comicTemplate;
    page->dpi = info.dpi;
  }
}

int CDizovProjectView::UpdateThumbnail(bool* missing) {
  // Each page reads its own document and writes only its own record, so the pages run on the
  // job runner in any order; what is left afterwards is what reading them in page order leaves.
  // A page that fails with an error ends the reading there: the pages after it get back the
  // state they had, only the pages before it report a missing file, and the error reaches the
  // caller.
  const int n = PageNum();
  struct TPageRun {
    CDizovPage before;
    bool ran = false;
    bool missing = false;
    std::exception_ptr error;
  };
  std::vector<TPageRun> runs(static_cast<size_t>(n));
  std::atomic<int64_t> firstError{n};
  NRunClaimed(n, 0, nullptr, [&](int64_t i, int) {
    // Pages are claimed in order: one after a failed page is never needed.
    if (i > firstError.load()) return;
    TPageRun& r = runs[size_t(i)];
    try {
      r.before = pages[size_t(i)];
      r.ran = true;
      UpdateThumbnail(int(i), &r.missing);
    } catch (...) {
      r.error = std::current_exception();
      int64_t first = firstError.load();
      while (i < first && !firstError.compare_exchange_weak(first, i)) {
      }
    }
  });
  const int64_t failed = firstError.load();
  for (int64_t i = 0; i < n; ++i) {
    const TPageRun& r = runs[size_t(i)];
    if (i > failed && r.ran) pages[size_t(i)] = r.before;
    if (i <= failed && r.missing && missing != nullptr) *missing = true;
  }
  if (failed < n) std::rethrow_exception(runs[size_t(failed)].error);
  return n;
}

void CDizovProjectView::UpdateThumb() {
  for (CDizovPage& p : pages) SetThumbnail(&p, &p.sourceThumb);
}

}  // namespace kelm
