/*
 * Draws a scrollable list of patterns into one surface and a tiled preview of the selected one
 * into another, and turns mouse points into entry indexes. Grid drawing goes through LayOutGrid,
 * which also records columns_ and rows_; OnIndex and UpdateScrollbar read them, so in the grid
 * modes hit tests and scroll range describe the last drawn layout. After a change of mode, width
 * or entry count the view is therefore drawn before the bar is fitted. Mouse handlers and index
 * setters change state without drawing; the caller redraws both surfaces.
 */
#include "kelm/ui/texture_list_view.h"

#include "kelm/base/dizov_globals.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/panel_frame.h"
#include "kelm/ui/scroll_helpers.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

constexpr uint32_t kTexWhite = 0xFFFFFFFFu;
constexpr uint32_t kTexChecker = 0xFFE8E8E8u;
constexpr uint32_t kTexThumbChecker = 0xFFE0E0E0u;
constexpr uint32_t kTexRed = 0xFFFF0000u;
constexpr uint32_t kTexBlack = 0xFF000000u;
constexpr uint32_t kTexRowFrame = 0xFF808080u;
constexpr int kTexHoverOpacity = 128;
constexpr int kTexActiveOpacity = 196;
constexpr int kTexLabelSize = 13;
constexpr uint64_t kTexLabelCache = 256;

TBpp32 TexArgb(uint32_t v) { return TBpp32::FromValue(v); }

bool TexEmpty(const CImageBase& image) { return image.Width() < 1 || image.Height() < 1; }

// A checker of cells `cell` pixels wide behind a w x h box at (x, y), its first cell at the box.
void TexChecker(CImage32& image, int x, int y, int w, int h, uint32_t c2, int cell) {
  // FillChecker gets the two-cell period, so 5-pixel cells are passed as 10. With its origin at
  // (x, y) the checker scrolls along with the thumbnail.
  image.FillChecker(x, y, w, h, TexArgb(kTexWhite), TexArgb(c2), 2 * cell, x, y);
}

void TexComposite(CImage32& surface, int x, int y, const CImage32& picture) {
  if (TexEmpty(picture)) return;
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL;
  rec.opacity = 255;
  surface.Blt(&rec, x, y, &picture);
}

// Every destination pixel takes the source pixel at its coordinates modulo the source size.
template <class Src, class Put>
void TexTile(CImage32& dest, const Src& source, Put&& put) {
  // An empty source must leave here, since the modulo below would divide by zero. With a source 8
  // pixels wide, destination column 19 reads column 3.
  if (TexEmpty(source)) return;
  const int sw = source.Width(), sh = source.Height();
  for (int y = 0; y < dest.Height(); ++y) {
    const int sy = y % sh;
    for (int x = 0; x < dest.Width(); ++x) put(x, y, source.PixelGet(x % sw, sy));
  }
}

}  // namespace

void CDizovTextureView::Initialize(IScrollBar* bar, int top, std::vector<CTextureInfo>* textures) {
  bar_ = bar;
  Initialize(top, textures);
}

// The vector is borrowed and read again at each drawing, so it must stay alive as long as the view
// is used. Mode, hover and selection carry over from a previous vector.
void CDizovTextureView::Initialize(int top, std::vector<CTextureInfo>* textures) {
  top_ = top;
  textures_ = textures;
  text_.SetAA(true);
  labels_.SetMax(kTexLabelCache);
}

void CDizovTextureView::SetMode(int mode) {
  if (static_cast<unsigned>(mode) <= static_cast<unsigned>(MODE_CATALOGUE)) mode_ = mode;
}

// Both surfaces are sized first: the preview is drawn into its new size and the bar takes its page
// from view_.Height(). The list surface is not redrawn here, so UpdateView has to follow.
int CDizovTextureView::OnResize(int width, int height, int previewWidth, int previewHeight) {
  view_.Resize(width, height);
  preview_.Resize(previewWidth, previewHeight);
  UpdateTexturePreview();
  UpdateScrollbar();
  return 0;
}

int CDizovTextureView::BarPos() const { return bar_ != nullptr ? ScrollBarPos(bar_) : 0; }

void CDizovTextureView::UpdateScrollbar() {
  if (bar_ == nullptr) return;
  const int page = view_.Height();
  switch (mode_) {
    case MODE_LIST: FitScrollBar(bar_, Count(), kRowHeight, page); break;
    case MODE_CATALOGUE: FitScrollBar(bar_, rows_, kSmallCell, page); break;
    default: FitScrollBar(bar_, rows_, kCell, page); break;
  }
  ForceScrollBar(bar_);
}

// ---- Indexes ----

void CDizovTextureView::SetActiveIndex(int i) {
  dragging_ = false;
  hoverIndex_ = -1;
  // An index outside the list clears the selection, whereas SetOnIndex ignores one unless it is
  // -1.
  activeIndex_ = i >= 0 && i < Count() ? i : -1;
}

void CDizovTextureView::SetOnIndex(int i) {
  if (i == -1) {
    hoverIndex_ = -1;
  } else if (i >= 0 && i < Count()) {
    hoverIndex_ = i;
  }
}

void CDizovTextureView::ClearIndex() {
  hoverIndex_ = -1;
  activeIndex_ = -1;
}

int CDizovTextureView::OnIndex(int x, int y) const {
  // Client row to surface row to content row: with top_ 30, a scroll of 40 and y 45, yy is 55,
  // which is list row 2.
  const int yy = y - top_ + BarPos();
  int index = -1;
  if (mode_ == MODE_LIST) {
    // Truncation toward zero puts the 24 pixels above the first row on it too.
    if (yy >= -(kRowHeight - 1)) index = yy / kRowHeight;
  } else {
    const int pitch = mode_ == MODE_CATALOGUE ? kSmallCell : kCell;
    const int column = x / pitch, row = yy / pitch;
    // Without the column test a point right of the last column would hit the next row: column 3 of
    // a 3-column grid would count as entry 3. The range test below drops unfilled cells of the
    // last row.
    if (column < columns_ && row < rows_) index = row * columns_ + column;
  }
  return index >= 0 && index < Count() ? index : -1;
}

// ---- Mouse ----

CDizovTextureViewEvent CDizovTextureView::OnMouseDown(int x, int y, TButtonType button) {
  const int index = OnIndex(x, y);
  if (button != BUTTON_LEFT || index == -1) return {};
  if (index == activeIndex_) return {CDizovTextureViewEvent::KIND_PRESSED_ACTIVE, 0};
  dragging_ = false;
  hoverIndex_ = -1;
  activeIndex_ = index;
  return {CDizovTextureViewEvent::KIND_SELECTED, index};
}

CDizovTextureViewEvent CDizovTextureView::OnMouseMove(int x, int y, TButtonType) {
  mouseX_ = x;
  mouseY_ = y;
  hoverIndex_ = OnIndex(x, y);
  return {};
}

CDizovTextureViewEvent CDizovTextureView::OnMouseUp(int, int, TButtonType) {
  dragging_ = false;
  dragSource_ = -1;
  return {};
}

// ---- Drawing ----

void CDizovTextureView::UpdateView() {
  switch (mode_) {
    case MODE_LIST: UpdateViewList(); break;
    case MODE_CATALOGUE: UpdateViewCatalogue(); break;
    default: UpdateViewNormal(); break;
  }
}

// Places an entry, then moves on only if the next cell ends strictly before the right edge. A
// 200-pixel view with pitch 50 gets 3 columns, since 100 + 2 * 50 is not below 200; 201 pixels
// give 4. Entries scrolled out of view are placed too, so that columns_ and rows_ cover the whole
// list.
template <class Place>
void CDizovTextureView::LayOutGrid(int pitch, Place&& place) {
  const int n = Count(), w = view_.Width(), scroll = BarPos();
  int x = 0, rowTop = 0, wraps = 0;
  columns_ = n;
  rows_ = 1;
  for (int i = 0; i < n; ++i) {
    place(i, x, rowTop - scroll);
    if (x + 2 * pitch < w) {
      x += pitch;
      continue;
    }
    if (wraps == 0) columns_ = i + 1;
    ++wraps;
    x = 0;
    rowTop += pitch;
    // A wrap after the last entry opens no row: in 3 columns, 6 entries give 2 rows and 7 give 3.
    if (i + 1 < n) rows_ = 1 + wraps;
  }
}

// Runs the layout a second time, after the thumbnails, so that a neighbour drawn later cannot
// cover an outline. An entry both hovered and selected gets both outlines, the selection's being
// two nested frames.
void CDizovTextureView::DrawGridOutlines(int pitch) {
  LayOutGrid(pitch, [&](int i, int x, int y) {
    if (i == hoverIndex_) {
      DrawPanelFrame(view_, x, y, pitch, pitch, TexArgb(kTexRed), kTexHoverOpacity);
    }
    if (i == activeIndex_) {
      DrawPanelFrame(view_, x, y, pitch, pitch, TexArgb(kTexRed), kTexActiveOpacity);
      DrawPanelFrame(view_, x + 1, y + 1, pitch - 2, pitch - 2, TexArgb(kTexRed),
                     kTexActiveOpacity);
    }
  });
}

void CDizovTextureView::UpdateViewNormal() {
  const int cell = CDizov::MagShift(8);
  view_.FillChecker(CDizovUI::Checker0(), CDizovUI::Checker1(), 2 * cell);
  LayOutGrid(kCell, [&](int i, int x, int y) { DrawThumb(view_, x, y, (*textures_)[size_t(i)]); });
  DrawGridOutlines(kCell);
}

void CDizovTextureView::UpdateViewCatalogue() {
  TexChecker(view_, 0, 0, view_.Width(), view_.Height(), kTexChecker, 5);
  LayOutGrid(kSmallCell,
             [&](int i, int x, int y) { DrawThumbPart(view_, x, y, (*textures_)[size_t(i)]); });
  DrawGridOutlines(kSmallCell);
}

void CDizovTextureView::UpdateViewList() {
  const int w = view_.Width(), h = view_.Height(), scroll = BarPos();
  TexChecker(view_, 0, 0, w, h, kTexChecker, 5);
  for (int i = 0; i < Count(); ++i) {
    const CTextureInfo& info = (*textures_)[size_t(i)];
    const int g = kRowHeight * i - scroll;
    view_.Fill(0, g, w, kRowHeight, TexArgb(kTexWhite), 255);
    if (g + kRowHeight <= 0 || g >= h) continue;
    // Selection wins over hover. Either tint is laid over the white fill above, which has to come
    // first.
    if (i == activeIndex_) {
      view_.Fill(0, g, w, kRowHeight, UIColorHighlight(), 128);
    } else if (i == hoverIndex_) {
      view_.Fill(0, g, w, kRowHeight, UIColorHighlight(), 24);
    }
    TexChecker(view_, 0, g, info.listThumb.Width(), info.listThumb.Height(), kTexChecker, 4);
    TexComposite(view_, 0, g, info.listThumb);
    TexChecker(view_, 27, g, info.listLoop.Width(), info.listLoop.Height(), kTexChecker, 4);
    TexComposite(view_, 27, g, info.listLoop);
    DrawPanelFrame(view_, 27, g, 25, 25, TexArgb(kTexBlack), 128);

    const CImage8& label = labels_.Label(text_.Prop(), info.name, kTexLabelSize,
                                         i == activeIndex_);
    CBltInfo<TBpp32> rec;
    rec.type = BLT_NORMAL;
    rec.color = TexArgb(kTexBlack);
    rec.opacity = 255;
    BltRect(&rec, view_, 60, g + 6, label, 0, 0, label.Width(), label.Height());

    // The frame is w wide but at least 2. Its height of 26 puts the bottom edge on the next row's
    // first line.
    const int u = w < 2 ? 1 : w - 1;
    DrawPanelFrame(view_, 0, g, u + 1, kRowHeight + 1, TexArgb(kTexRowFrame), 255);
  }
}

void CDizovTextureView::DrawThumb(CImage32& surface, int x, int y, const CTextureInfo& info) {
  if (TexEmpty(info.thumb)) return;
  TexChecker(surface, x, y, info.thumb.Width(), info.thumb.Height(), kTexThumbChecker, 6);
  TexComposite(surface, x, y, info.thumb);
}

void CDizovTextureView::DrawThumbPart(CImage32& surface, int x, int y, const CTextureInfo& info) {
  TexChecker(surface, x, y, info.listLoop.Width(), info.listLoop.Height(), kTexThumbChecker, 6);
  TexComposite(surface, x, y, info.listLoop);
  // One pixel larger than the cell, so neighbouring frames share a line: the cell at 0 covers
  // columns 0 to 25 and the next starts at 25.
  DrawPanelFrame(surface, x, y, kSmallCell + 1, kSmallCell + 1, TexArgb(kTexBlack), 128);
}

void CDizovTextureView::UpdateTexturePreview() {
  // The vector belongs to the host and may have become shorter since the selection was made, so an
  // index past its end is dropped before use.
  if (activeIndex_ >= Count()) activeIndex_ = -1;
  // The checker erases the previous pattern, and it is all that remains when nothing is selected
  // or the loop picture is empty.
  TexChecker(preview_, 0, 0, preview_.Width(), preview_.Height(), kTexChecker, 5);
  if (activeIndex_ >= 0) GetLoopImg(preview_, (*textures_)[size_t(activeIndex_)].loop);
  const int e = preview_.Width() < 2 ? 1 : preview_.Width() - 1;
  const int f = preview_.Height() < 2 ? 1 : preview_.Height() - 1;
  DrawPanelFrame(preview_, 0, 0, e + 1, f + 1, TexArgb(kTexBlack), 128);
}

// ---- Tiling ----

void CDizovTextureView::GetLoopImg(CImage32& dest, const CImage32& source) {
  TexTile(dest, source, [&](int x, int y, TBpp32 c) { dest.PixelSetDA(x, y, c, 255); });
}

void CDizovTextureView::GetLoopImg(CImage32& dest, const CImage8& source) {
  TexTile(dest, source,
          [&](int x, int y, TBpp8 v) { dest.PixelSetDA(x, y, TexArgb(kTexBlack), v.v); });
}

void CDizovTextureView::GetLoopImg(CImage32& dest, const CImage1& source) {
  TexTile(dest, source, [&](int x, int y, TBpp1 v) {
    if (v.v != 0) dest.PixelSetDA(x, y, TexArgb(kTexBlack), 255);
  });
}

}  // namespace kelm
