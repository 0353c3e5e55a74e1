// A multi-page comic project and its page panel. The pages are packed native documents (".vlp")
// in the project's folder, listed in reading order by a small XML file (".vlps") that also keeps
// the book's settings: page size and resolution, the first page number, the binding side and how
// page numbers are printed. Facing pages pair into rows like an open book; a spread is one
// document covering both pages of a row.
//
// One class is both the model and the panel that shows the pages as thumbnails: the project
// window owns one instance for the life of the process and reuses it for every project.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dizov/model/vector_prop.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"

namespace kelm {

class CImageViewWin32;
class IScrollBar;

// What a project file may hold, checked before TinyXML parses it: a project lists a few hundred
// pages in two levels of elements, so anything far beyond is not a project (and TinyXML parses
// nesting by recursion). Exported pages are numbered with at most four digits.
constexpr size_t kProjectMaxFileBytes = size_t(4) << 20;
constexpr int kProjectMaxDepth = 32;
constexpr int kProjectMaxPages = 9999;
// First page numbers are kept within 0..kProjectMaxBegin, so that every page number is an int.
constexpr int kProjectMaxBegin = 1000000;

// One page; copied whole, images deep.
class CDizovPage {
 public:
  CDizovPage();
  CDizovPage(const CDizovPage& other);
  CDizovPage& operator=(const CDizovPage& other);
  void Copy(const CDizovPage& other);

  // Empties the page; rect, sourceThumb and comicTemplate stay.
  void Clear();
  void ResetNombreAdjust() { nombreAdjustX = nombreAdjustY = 0; }
  bool Exists() const { return !filename.empty(); }

  std::wstring filename;  // relative to the project folder; empty for an empty page
  NRECT rect;             // where the panel last drew the thumbnail; null when not drawn
  CImage32 thumb;         // fitted to the panel's row height
  CImage32 sourceThumb;   // as read from the page document; no pixels until read
  int32_t docWidth = 1;
  int32_t docHeight = 1;
  int32_t dpi = 600;
  bool spread = false;          // the document also covers the other page of its row
  bool nombreDisabled = false;  // no page number printed
  int32_t nombrePos = -1;       // 0..3 as CDizovNombreInfo; -1 follows the project
  int32_t nombreAdjustX = 0;    // millimetres towards the binding
  int32_t nombreAdjustY = 0;    // millimetres upward
  bool comic = false;           // the document holds exactly one comic page object
  TComicTemplate comicTemplate;
};

// How page numbers are printed.
class CDizovNombreInfo {
 public:
  CDizovNombreInfo() { Init(); }
  void Init();

  int32_t nombrePos = 0;  // 0 centre, 1 outside, 2 inside, 3 hidden in the binding margin
  int32_t nombreAdjustX = 0;
  int32_t nombreAdjustY = 0;
  double nombreSize = 14.0;  // points
  std::wstring nombreFont;   // a face the font list lacks means its first font
  int32_t nombreEdgePixel = 2;
  bool nombreEdgeEnabled = false;
};

class CDizovProjectView {
 public:
  // Where the panel's image goes: the window shows view with its top-left corner at (x, y).
  using TShow = std::function<void(const CImageViewWin32& view, int x, int y)>;

  CDizovProjectView();
  ~CDizovProjectView();
  CDizovProjectView(const CDizovProjectView&) = delete;
  CDizovProjectView& operator=(const CDizovProjectView&) = delete;

  // ---- Model ----
  // Default settings and no pages; the path, the current page and the panel stay.
  void InitProject();
  void InitNombre() { nombreInfo.Init(); }
  // n empty pages (at most kProjectMaxPages).
  void SetPageNum(int n);
  // Kept within 0..kProjectMaxBegin: the row rules test oddness, which a negative number would
  // answer two ways.
  void SetPageBegin(int n);
  void SetPageDir(int d) { dir = d; }
  void SetNombre(bool on) { nombre = on; }

  // The page size in pixels at dpi, truncated and kept within 1..CDizov::kResolutionMax (a size
  // that is not a number gives 1).
  int PixelWidth() const;
  int PixelHeight() const;

  CDizovPage* Page(int index);
  const CDizovPage* Page(int index) const;
  // The current page; none when the index is -1 or outside the list.
  CDizovPage* Page() { return Page(current); }
  const CDizovPage* Page() const { return Page(current); }
  // The first page whose PagePath equals path exactly; its index goes to *index. None (index
  // untouched) when no page matches.
  CDizovPage* Page(const std::wstring& pagePath, int* index);
  const CDizovPage* Page(const std::wstring& pagePath, int* index) const;
  int PageNum() const { return int(pages.size()); }
  // The project folder (up to its last '/') followed by the page's file name; for an empty page
  // the folder alone, which names no document. Empty outside the list.
  std::wstring PagePath(int index) const;
  std::wstring PagePath() const { return PagePath(current); }
  std::wstring Folder() const;
  bool PageIncluded(const std::wstring& pagePath) const;

  // count empty pages before index (index == PageNum() appends), never beyond kProjectMaxPages.
  // The current index stays, so it then names the first inserted page.
  void Insert(int index, int count);
  void Insert(int count);
  // Removes up to count pages at index, never the last one; the current index is then kept
  // inside the list.
  void Remove(int index, int count);
  void Remove(int count) { Remove(current, count); }
  void Close() { pages.clear(); }
  bool IsClosed() const { return pages.empty(); }
  void ResetAllNombre();

  // ---- Rows and spreads (page number = begin + index) ----
  // The row of a page: a row ends after every odd page number. -1 outside the list.
  int LayerPos(int index) const;
  int LayerNum() const;
  // The other page of the row, or -1 when the page stands alone (or is outside the list).
  int NeighborIndex(int index) const;
  bool IsSinglePage(int index) const { return NeighborIndex(index) == -1; }
  // 1 for a left-hand page, 0 for a right-hand one.
  int Side(int index) const;
  // The page's row is shown as one spread.
  bool SpreadLayer(int index) const;
  // A spread flag stays only on the lower page of a row and never on a page alone.
  void UpdateSpreadPage();

  // ---- Page facts from the page documents ----
  // Thumbnail, size, resolution and comic template of the page's document. A page whose file
  // is missing becomes empty and sets *missing.
  void UpdateThumbnail(int index, bool* missing);
  // Every page, on several threads, leaving what reading them in page order leaves; returns the
  // page count. A page failing with an error ends it there: the later pages keep their state,
  // and the error is passed on.
  int UpdateThumbnail(bool* missing);
  // Tests only: called with the index as UpdateThumbnail starts on a page that has a file name;
  // it may throw, as a failed read would. Null removes it; returns the old one.
  using TThumbnailHook = void (*)(int index);
  static TThumbnailHook SetThumbnailHookForTest(TThumbnailHook hook);
  // sourceThumb becomes the image; thumb the image fitted into the panel's row.
  void SetThumbnail(CDizovPage* page, const CImage32* image) const;
  // Side of the square a panel thumbnail fits in.
  int ThumbSide() const;

  // ---- The project file ----
  // Writes path through a replacement: true only when the whole new file is in place; a failed
  // or interrupted save leaves the previous file as it was.
  bool Save() const;
  // Reads a project file. False with nothing changed when no file is at path; false with no
  // pages (settings as far as read, current index kept) when it cannot be read, is not XML
  // within the limits or has no "Project" element. Settings missing from the file keep their
  // values: call InitProject first for defaults. *missing tells whether a page file was missing
  // (its page is then empty).
  bool Open(const std::wstring& file, bool* missing);
  // Something is at the path, its name taken literally (no wildcards).
  static bool PathExists(const std::wstring& name);

  // ---- Panel ----
  // The window's vertical scroll bar (not owned) and the panel's top in the window.
  void Initialize(IScrollBar* bar, int top);
  // The row height in design pixels; then UpdateThumb and resize.
  void SetH(int h) { rowHeight = h; }
  // Refits every page's thumbnail to the row height from its kept source thumbnail.
  void UpdateThumb();
  void OnResize(int width, int height);
  int BarPos() const;
  // The picture the panel shows for a page: its thumbnail or a placeholder, with a border.
  void GetPageThumb(int index, CImage32* image) const;
  // The label beside a page: its number, both numbers of a spread (the left-hand page's first),
  // nothing for the covered half of a spread. Red marks a page whose number cannot be placed
  // (no comic page object while numbering is on) or is hidden; a page without a number gets the
  // secondary text colour.
  std::wstring PageLabel(int index) const;
  TBpp32 PageLabelColour(int index) const;
  // Redraws the panel and hands it to the window.
  void UpdateView(const TShow& show);
  // The pointer handlers, in the order the window calls them; each returns 0 (no refresh flags).
  int OnMouseDown(const TShow& show, int x, int y);
  int OnMouseMove(int x, int y);
  // *changed: the page order changed (the caller saves it).
  int OnMouseUp(int x, int y, bool* changed);
  // The page under the pointer, or -1; the next move cancels any drag.
  int OnDoubleClick();
  void ResetMousePos();
  const CImageViewWin32& View() const { return *view; }
  // Row height on screen.
  int RowPixels() const;

  // ---- Model fields ----
  int32_t begin = 1;
  int32_t dir = 0;  // binding: 0 right (pages run right to left), 1 left
  bool nombre = true;
  std::vector<CDizovPage> pages;
  std::wstring path;  // of the project file
  double width = 1024.0, height = 1024.0;
  int32_t unitx = 0, unity = 0;  // 0 pixel, 1 centimetre, 2 inch
  int32_t layer = 0;             // kind of new page documents: 0 1-bit, 1 8-bit, 2 32-bit, 3 vector
  int32_t dpi = 600;
  int32_t type = -1;  // paper preset of the new-project dialog: 0 B4, 1 A4, 2 A5, -1 none
  CDizovNombreInfo nombreInfo;
  int32_t current = 0;

  // ---- Panel fields ----
  int32_t rowHeight = 70;
  IScrollBar* scrollBar = nullptr;
  int32_t viewTop = 0;
  std::unique_ptr<CImageViewWin32> view;
  bool pressed = false;
  int32_t mouseX = -1, mouseY = -1;
  int32_t pressX = -1, pressY = -1;
  bool dragging = false;
  int32_t dragSource = -1;
  bool doubleClicked = false;
  int32_t hover = -1;
};

}  // namespace kelm
