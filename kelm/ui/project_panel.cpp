// The page panel: rows of two facing pages like an open book, the binding down the middle,
// drawn whole into the panel's own image on every redraw; and the pointer handling that picks,
// opens and reorders pages. Only rows inside the image are drawn, from thumbnails fitted
// beforehand, so drawing never reads a page file.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "kelm/base/dizov_globals.h"
#include "kelm/fill/draw_line.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/text/text_render.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/project_view.h"
#include "kelm/ui/scroll_helpers.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

// The alpha byte is 0xFF in both, so translucency comes from the opacity handed to Fill or the
// blit.
constexpr TBpp32 kProjectPanelBlack = TBpp32::FromValue(0xFF000000u);
constexpr TBpp32 kProjectPanelRed = TBpp32::FromValue(0xFFFF0000u);

// One-pixel outline from (x0, y0) to (x1, y1), both corners included; clipped by the image.
void ProjectPanelOutline(CImage32& image, int x0, int y0, int x1, int y1, TBpp32 c) {
  for (int x = x0; x <= x1; ++x) {
    image.PixelSet(x, y0, c);
    image.PixelSet(x, y1, c);
  }
  for (int y = y0; y <= y1; ++y) {
    image.PixelSet(x0, y, c);
    image.PixelSet(x1, y, c);
  }
}

// opacity is narrowed to a byte, so callers must pass 0..255; 256 would wrap to 0.
void ProjectPanelBlit(CImage32& view, const CImage32& picture, int x, int y, int opacity) {
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL;
  info.opacity = static_cast<uint8_t>(opacity);
  view.Blt(&info, x, y, &picture);
}

// A line drawn twice, the second one pixel lower when flatter than 45 degrees, else one pixel
// to the right: two pixels thick whatever its direction.
void ProjectPanelThickLine(CImage32& view, int x0, int y0, int x1, int y1, TBpp32 c) {
  DrawLine(&view, x0, y0, x1, y1, c, 255);
  const bool flat = std::abs(x1 - x0) > std::abs(y1 - y0);
  const int dx = flat ? 0 : 1, dy = flat ? 1 : 0;
  DrawLine(&view, x0 + dx, y0 + dy, x1 + dx, y1 + dy, c, 255);
}

}  // namespace

void CDizovProjectView::Initialize(IScrollBar* bar, int top) {
  scrollBar = bar;
  viewTop = top;
}

// The bar is fitted first and its position pulled back second, because ForceScrollBar works from
// the new maximum and page size. Without a bar the image is still resized and BarPos stays 0.
void CDizovProjectView::OnResize(int width, int height) {
  view->Resize(width, height);
  if (scrollBar == nullptr) return;
  FitScrollBar(scrollBar, LayerNum(), RowPixels(), height);
  ForceScrollBar(scrollBar);
}

int CDizovProjectView::BarPos() const { return scrollBar != nullptr ? ScrollBarPos(scrollBar) : 0; }

void CDizovProjectView::GetPageThumb(int index, CImage32* image) const {
  const CDizovPage* page = Page(index);
  if (page == nullptr || image == nullptr) return;
  if (page->Exists()) {
    image->Copy(page->thumb);
  } else {
    // A placeholder with the page's proportions.
    const int64_t s = ThumbSide(), w = PixelWidth(), h = PixelHeight();
    // The longer side takes s and the other is scaled down, truncated: with s = 64, a 2000 x 3000
    // page gives 42 x 64. The 64-bit products cannot overflow, and the clamp to 1 below keeps very
    // narrow pages drawable.
    const int64_t pw = w > h ? s : s * w / h;
    const int64_t ph = w > h ? s * h / w : s;
    image->Resize(int(std::max<int64_t>(pw, 1)), int(std::max<int64_t>(ph, 1)));
    image->FillChecker(TBpp32::FromValue(0xFFFFFFFFu), TBpp32::FromValue(0xFFE8E8E8u),
                       CDizov::MagShift(8));
  }
  // Drawn inwards on the caller's copy, so the picture keeps its size and the stored thumb stays
  // without a border.
  const int border = CDizov::MagInt(1);
  for (int k = 0; k < border; ++k) {
    ProjectPanelOutline(*image, k, k, image->Width() - 1 - k, image->Height() - 1 - k, kProjectPanelBlack);
  }
}

std::wstring CDizovProjectView::PageLabel(int index) const {
  const CDizovPage* page = Page(index);
  if (page == nullptr) return {};
  const bool spreadRow = SpreadLayer(index);
  if (spreadRow && !page->spread) return {};
  const std::wstring mine = std::to_wstring(begin + index);
  const int other = NeighborIndex(index);
  if (!spreadRow || other == -1) return mine;
  // Both numbers, the left-hand page's first.
  const std::wstring theirs = std::to_wstring(begin + other);
  // If page 2 holds the spread and page 3 lies on the left, the label is "3/2".
  return Side(index) == 1 ? mine + L"/" + theirs : theirs + L"/" + mine;
}

TBpp32 CDizovProjectView::PageLabelColour(int index) const {
  const CDizovPage* page = Page(index);
  if (page == nullptr) return CDizovUI::ListText();
  // The last rule that applies wins.
  TBpp32 colour = CDizovUI::ListText();
  if (page->Exists() && nombre && !page->comic) colour = kProjectPanelRed;  // no place for its number
  if (page->nombrePos == 3) colour = kProjectPanelRed;                      // hidden number
  // Tested last, so a disabled page loses the red even when its position is the hidden one.
  if (page->nombreDisabled) colour = CDizovUI::ListText2();
  return colour;
}

// Besides painting, this lays out the rectangles that OnMouseMove tests, so a scroll, resize or
// reorder needs a redraw before hit testing matches the screen.
void CDizovProjectView::UpdateView(const TShow& show) {
  CImageViewWin32& v = *view;
  v.Fill(CDizovUI::ListOutside());
  const int R = RowPixels();
  const int W = v.Width();
  const int scroll = BarPos();
  const bool right = dir == 0;  // binding on the right: odd numbers left of it
  int row = 0;
  bool newRow = true;
  for (int i = 0; i < PageNum(); ++i) {
    CDizovPage& page = pages[size_t(i)];
    const int n = begin + i;
    const bool odd = (n & 1) != 0;
    // Cleared first, so a page in a row outside the image keeps no old rectangle and cannot be
    // hit.
    page.rect = NRECT();
    const int top = row * R - scroll;
    const int cx = W / 2, cy = top + R / 2;
    // Painted once per row, before its first page; a second fill would erase the page already
    // drawn there.
    if (newRow) {
      v.Fill(0, top, W, R, CDizovUI::ListBG());
      ProjectPanelOutline(v, 0, top, std::max(W - 1, 1), top + std::max(R - 1, 1), kProjectPanelBlack);
      newRow = false;
    }
    int h = int(R * 0.92);
    if (top + R > 0 && top < v.Height()) {
      CImage32 picture;
      GetPageThumb(i, &picture);
      const int w = picture.Width();
      h = picture.Height();
      const bool leftOfBinding = odd == right;
      // A left page ends at cx - 4 and a right one starts at cx + 4, which leaves seven pixels
      // around the binding.
      const int x = leftOfBinding ? cx - 3 - w : cx + 4;
      const int y = cy - h / 2;
      int opacity = 255;
      if (dragging) {
        // The source test comes second, so the dragged page shows 128 even while the pointer is
        // over it; another page under the pointer fades to 96 as the drop target.
        if (i == hover) opacity = 96;
        if (i == dragSource) opacity = 128;
      }
      ProjectPanelBlit(v, picture, x, y, opacity);
      if (i == current) {
        // Ring 0 lies one pixel outside the picture and the others move inwards over it: for x =
        // 100, w = 42 the first spans 99..142, the next 100..141.
        const int rings = std::max(CDizov::MagInt(3), 3);
        for (int k = 0; k < rings; ++k) {
          ProjectPanelOutline(v, x - 1 + k, y - 1 + k, x + w - k, y + h - k, UIColorHighlight3());
        }
      } else if (i == hover && !dragging) {
        v.Fill(x, y, w, h, UIColorHighlight(), 64);
      }
      const bool spreadRow = SpreadLayer(i);
      // The spread flag sits on the other page of the row, whose document covers this one too.
      const bool covered = spreadRow && !page.spread;
      if (covered) {
        v.Fill(x, y, w, h, kProjectPanelBlack, 32);
        ProjectPanelThickLine(v, x + 1, y + 1, x + w - 2, y + h - 2, kProjectPanelRed);
        ProjectPanelThickLine(v, x + w - 2, y + 1, x + 1, y + h - 2, kProjectPanelRed);
      }
      page.rect = NRECT(x, y, w, h);
      if (!covered) {
        const std::wstring text = PageLabel(i);
        const TBpp32 colour = PageLabelColour(i);
        CTextRender render;
        render.SetCharSize(CDizov::MagInt(render.CharSize()));
        render.SetColor(colour);
        // A rough text width in design pixels, needed on the left side where the label starts
        // before the picture. Page 12 with a spread gives 14 * 2 = 28, doubled for the two
        // numbers.
        const int estimate = (n < 10 ? 10 : n < 100 ? 14 : 18) * (page.spread ? 2 : 1);
        const int tx = leftOfBinding ? x - CDizov::MagInt(estimate) : x + w + 5;
        NRECT box;
        render.DrawString(static_cast<CImage32*>(&v), text, tx, y + h - CDizov::MagInt(10), &box, true);
      }
    }
    // An odd number closes the row. Its marks use this page's picture height, or 0.92 of the row
    // when it was not drawn; a last row ending on an even number gets none.
    if (odd) {
      const TBpp32 tick = CDizovUI::ListText();
      for (const int c : {cy, cy - int(0.35 * h), cy + int(0.35 * h)}) {
        for (int y = c - 3; y <= c + 3; ++y) v.PixelSet(cx, y, tick, 128);
      }
      ++row;
      newRow = true;
    }
  }
  // The dragged page follows the pointer, unless it is over its own place.
  if (dragging && dragSource != hover && Page(dragSource) != nullptr) {
    CImage32 picture;
    GetPageThumb(dragSource, &picture);
    const int x = mouseX - picture.Width() / 2, y = mouseY - picture.Height() / 2;
    // Over no page the picture is half transparent, as a release there moves nothing; over another
    // page it is opaque with a shadow.
    if (hover == -1) {
      ProjectPanelBlit(v, picture, x, y, 128);
    } else {
      v.Fill(x + 3, y + 3, picture.Width(), picture.Height(), kProjectPanelBlack, 96);
      ProjectPanelBlit(v, picture, x, y, 255);
    }
  }
  if (show) show(v, 0, viewTop);
}

int CDizovProjectView::OnMouseMove(int x, int y) {
  mouseX = x;
  mouseY = y;
  // Dropped before the drag test below, or the source left by the press would start a drag on this
  // move.
  if (doubleClicked) {
    doubleClicked = false;
    dragging = false;
    dragSource = -1;
  }
  hover = -1;
  // Backwards, so the page drawn last wins where rectangles overlap.
  for (int i = PageNum() - 1; i >= 0; --i) {
    const NRECT& r = pages[size_t(i)].rect;
    if (r.width > 0 && r.height > 0 && x >= r.x && x < r.x + r.width && y >= r.y &&
        y < r.y + r.height) {
      hover = i;
      break;
    }
  }
  // A drag starts once the pointer leaves the pressed page, and coming back does not end it.
  if (dragSource != -1 && dragSource != hover) dragging = true;
  return 0;
}

int CDizovProjectView::OnMouseDown(const TShow& show, int x, int y) {
  pressX = x;
  pressY = y;
  pressed = true;
  // Uses the page found by the last move, not x and y; a press beside the pages keeps the current
  // one.
  if (hover != -1) {
    current = hover;
    dragSource = hover;
  }
  UpdateView(show);
  return 0;
}

int CDizovProjectView::OnMouseUp(int, int, bool* changed) {
  bool moved = false;
  if (dragging && hover != -1 && hover != dragSource && Page(dragSource) != nullptr) {
    // Copied before the erase destroys it. The page ends at index hover in either direction: in A
    // B C D, moving 0 to 2 gives B C A D, and 3 to 1 gives A D B C.
    const CDizovPage page = pages[size_t(dragSource)];
    pages.erase(pages.begin() + dragSource);
    pages.insert(pages.begin() + hover, page);
    current = hover;
    moved = true;
    // Moving a page shifts the numbers between both places, so rows pair differently and spread
    // flags must be settled again.
    UpdateSpreadPage();
  }
  if (changed != nullptr) *changed = moved;
  dragSource = -1;
  dragging = false;
  pressed = false;
  return 0;
}

int CDizovProjectView::OnDoubleClick() {
  doubleClicked = true;
  return hover;
}

// With hover at -1, a press picks nothing until the next move.
void CDizovProjectView::ResetMousePos() {
  hover = -1;
  mouseX = mouseY = -1;
}

}  // namespace kelm
