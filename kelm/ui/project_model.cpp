/*
 * Keeps a project's page list together with its page size, numbering and pairing rules. Lookups by
 * index give null outside the list, and the pairing code leans on that. LayerPos puts pages into
 * rows from the parity of begin, NeighborIndex finds the other page of a row, and the spread
 * methods build on it. Changing the parity of begin, or inserting and removing pages, can
 * therefore regroup the pairs; UpdateSpreadPage then leaves at most one spread flag per pair.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "kelm/base/dizov_globals.h"
#include "kelm/base/filepath.h"
#include "kelm/base/numeric.h"
#include "kelm/image/img_view.h"
#include "kelm/ui/project_view.h"

namespace kelm {

namespace {

// A page side in pixels from a size in its unit: a size that is not a number, or below one
// pixel, gives 1; the largest canvas side caps it.
int ProjectPixelSide(double size, int unit, int dpi) {
  const double px = unit == 1 ? Cm2Pixel(size, dpi) : unit == 2 ? Inch2Pixel(size, dpi) : size;
  // Written as a negated test so that NaN, which fails the comparison, also lands here. The cap
  // below comes before the cast because converting an out-of-range double to int is undefined.
  if (!(px >= 1.0)) return 1;
  if (px >= double(CDizov::kResolutionMax)) return CDizov::kResolutionMax;
  return int(px);
}

}  // namespace

CDizovPage::CDizovPage() { sourceThumb.Free(); }

CDizovPage::CDizovPage(const CDizovPage& other) { Copy(other); }

CDizovPage& CDizovPage::operator=(const CDizovPage& other) {
  if (this != &other) Copy(other);
  return *this;
}

void CDizovPage::Copy(const CDizovPage& other) {
  filename = other.filename;
  rect = other.rect;
  thumb.Copy(other.thumb);
  if (other.sourceThumb.HasPixels()) {
    sourceThumb.Copy(other.sourceThumb);
  } else {
    // Without this a page assigned over would keep its earlier source picture.
    sourceThumb.Free();
  }
  docWidth = other.docWidth;
  docHeight = other.docHeight;
  dpi = other.dpi;
  spread = other.spread;
  nombreDisabled = other.nombreDisabled;
  nombrePos = other.nombrePos;
  nombreAdjustX = other.nombreAdjustX;
  nombreAdjustY = other.nombreAdjustY;
  comic = other.comic;
  comicTemplate = other.comicTemplate;
}

void CDizovPage::Clear() {
  filename.clear();
  thumb.Resize(1, 1);
  thumb.Fill(TBpp32{});
  spread = nombreDisabled = comic = false;
  docWidth = docHeight = 1;
  dpi = 600;
  nombrePos = -1;
  ResetNombreAdjust();
}

void CDizovNombreInfo::Init() {
  nombrePos = 0;
  nombreAdjustX = nombreAdjustY = 0;
  nombreSize = 14.0;
  nombreFont.clear();
  nombreEdgePixel = 2;
  nombreEdgeEnabled = false;
}

CDizovProjectView::CDizovProjectView() : view(std::make_unique<CImageViewWin32>()) {
  current = 0;
  InitProject();
}

CDizovProjectView::~CDizovProjectView() = default;

void CDizovProjectView::InitProject() {
  width = height = 1024.0;
  unitx = unity = 0;
  layer = 0;
  dpi = 600;
  type = -1;
  begin = 1;
  dir = 0;
  nombre = true;
  pages.clear();
  nombreInfo.Init();
}

void CDizovProjectView::SetPageNum(int n) {
  // Existing pages are replaced by blank ones, so this resets the list rather than resizing it.
  pages.assign(size_t(std::clamp(n, 0, kProjectMaxPages)), CDizovPage());
}

void CDizovProjectView::SetPageBegin(int n) { begin = std::clamp(n, 0, kProjectMaxBegin); }

int CDizovProjectView::PixelWidth() const { return ProjectPixelSide(width, unitx, dpi); }
int CDizovProjectView::PixelHeight() const { return ProjectPixelSide(height, unity, dpi); }

CDizovPage* CDizovProjectView::Page(int index) {
  return index >= 0 && index < PageNum() ? &pages[size_t(index)] : nullptr;
}

const CDizovPage* CDizovProjectView::Page(int index) const {
  return index >= 0 && index < PageNum() ? &pages[size_t(index)] : nullptr;
}

// The first match wins when two pages share a file, and index is left unchanged when nothing
// matches.
const CDizovPage* CDizovProjectView::Page(const std::wstring& pagePath, int* index) const {
  for (int i = 0; i < PageNum(); ++i) {
    if (PagePath(i) == pagePath) {
      if (index != nullptr) *index = i;
      return &pages[size_t(i)];
    }
  }
  return nullptr;
}

CDizovPage* CDizovProjectView::Page(const std::wstring& pagePath, int* index) {
  return const_cast<CDizovPage*>(std::as_const(*this).Page(pagePath, index));
}

std::wstring CDizovProjectView::Folder() const { return GetFileFolder(path); }

std::wstring CDizovProjectView::PagePath(int index) const {
  const CDizovPage* page = Page(index);
  return page != nullptr ? Folder() + page->filename : std::wstring();
}

bool CDizovProjectView::PageIncluded(const std::wstring& pagePath) const {
  return Page(pagePath, nullptr) != nullptr;
}

void CDizovProjectView::Insert(int index, int count) {
  if (index < 0 || index > PageNum() || count <= 0) return;
  const int room = kProjectMaxPages - PageNum();
  if (room <= 0) return;
  pages.insert(pages.begin() + index, size_t(std::min(count, room)), CDizovPage());
}

void CDizovProjectView::Insert(int count) {
  if (Page() != nullptr) Insert(current, count);
}

void CDizovProjectView::Remove(int index, int count) {
  // Later pages shift down after each erase, so the same index is used again. One page is kept:
  // with 3 pages, index 1 and count 5 erase two pages and stop.
  for (int i = 0; i < count; ++i) {
    if (PageNum() < 2) break;
    if (index >= 0 && index < PageNum()) pages.erase(pages.begin() + index);
  }
  current = std::min(current, PageNum() - 1);
}

void CDizovProjectView::ResetAllNombre() {
  for (CDizovPage& p : pages) {
    p.nombrePos = -1;
    p.ResetNombreAdjust();
  }
}

int CDizovProjectView::LayerPos(int index) const {
  if (index < 0 || index >= PageNum()) return -1;
  // An odd begin leaves the first page alone in its row: indices 0, 1, 2, 3, 4 fall in rows 0, 1,
  // 1, 2, 2. An even begin pairs from the start: 0, 0, 1, 1, 2.
  return (begin & 1) != 0 ? (index + 1) / 2 : index / 2;
}

int CDizovProjectView::LayerNum() const {
  const int n = PageNum();
  return n / 2 + ((n & 1) != 0 || (begin & 1) != 0 ? 1 : 0);
}

int CDizovProjectView::NeighborIndex(int index) const {
  const int row = LayerPos(index);
  if (row < 0) return -1;
  // LayerPos gives -1 past either end, which cannot equal a valid row, so no bounds check is
  // needed.
  if (LayerPos(index - 1) == row) return index - 1;
  if (LayerPos(index + 1) == row) return index + 1;
  return -1;
}

int CDizovProjectView::Side(int index) const {
  const bool odd = ((begin + index) & 1) != 0;
  // 1 is the left side, as SetNombre uses it. With dir 0 odd page numbers are on the left; another
  // dir swaps the sides.
  return odd == (dir == 0) ? 1 : 0;
}

bool CDizovProjectView::SpreadLayer(int index) const {
  const CDizovPage* page = Page(index);
  if (page == nullptr) return false;
  if (page->spread) return true;
  const CDizovPage* other = Page(NeighborIndex(index));
  return other != nullptr && other->spread;
}

void CDizovProjectView::UpdateSpreadPage() {
  for (int i = 0; i < PageNum(); ++i) {
    if (!pages[size_t(i)].spread) continue;
    // If both pages of a pair are marked, the earlier one wins, since its partner is cleared
    // before the loop reaches it. A page without a partner loses its own mark.
    const int other = NeighborIndex(i);
    pages[size_t(other == -1 ? i : other)].spread = false;
  }
}

}  // namespace kelm
