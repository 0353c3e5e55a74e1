/*
 * Shows brushes as a scrolling list of foldable groups, with a separate preview of the active
 * brush, and lets the user select, fold, and drag brushes to a new place or group. The brush and
 * group vectors, the active index and the stored scroll position belong to the caller and are
 * changed through pointers. BuildRows is the one source of row order, used for drawing, hit
 * testing, scrolling and stepping alike. In view mode 1, a repaint notes which brushes it drew,
 * and OnTimer later renders their missing thumbnails into a fixed set of slots, reusing the least
 * recently used; the next repaint shows them. Mouse moves keep the hover state that the repaint
 * and the drop at mouse-up both read.
 */
#include "kelm/ui/brush_list_view.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "dizov/brush/brush_preview.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/base/vector2.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/panel_frame.h"
#include "kelm/ui/scroll_helpers.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

constexpr uint32_t kListRowFrame = 0xFF808080u;
constexpr uint32_t kListHeaderBG = 0xFFDBDBDBu;
constexpr uint32_t kListDragFrame = 0xFF0000FFu;
// Enough labels for two a row of a tall window at scale 1, headers included.
constexpr uint64_t kListLabelCache = 256;

TBpp32 ListArgb(uint32_t v) { return TBpp32::FromValue(v); }

// Opaque one-pixel lines along the top, left and right edges of a w x h row.
void ListRowFrame(CImage32& image, int w, int h) {
  const TBpp32 c = ListArgb(kListRowFrame);
  image.Fill(0, 0, w, 1, c);
  image.Fill(0, 0, 1, h, c);
  image.Fill(w - 1, 0, 1, h, c);
}

// Plain functions with one signature, so that they can be held as pointers in Renderers and
// exchanged for others.
void ListEngineList(CBrushInfo* info, CImage32& image, int seed) {
  CBrushPreview::DrawForList(info, image, seed);
}
void ListEngineFast(CBrushInfo* info, CImage32& image, int seed) {
  CBrushPreview::DrawForListFast(info, image, seed);
}
void ListEnginePreview(CBrushInfo* info, CImage32& image, int seed) {
  CBrushPreview::Draw(info, image, seed);
}

}  // namespace

// Shared by all views and read only for the thumbnail rows; the text rows draw their type square
// regardless.
bool CDizovBrushListView::g_showTypeRect = true;

CDizovBrushListView::Renderers CDizovBrushListView::EngineRenderers() {
  return Renderers{&ListEngineList, &ListEngineFast, &ListEnginePreview};
}

// InitCache puts the slots into the empty state, key -1 and stamp 0, that the cache lookups count
// on.
CDizovBrushListView::CDizovBrushListView() : renderers_(EngineRenderers()) {
  text_.SetAA(true);
  labels_.SetMax(kListLabelCache);
  seed_ = NTick();
  InitCache();
}

// ---- Set-up ----

void CDizovBrushListView::Initialize(IScrollBar* bar, int top, std::vector<CBrushInfo>* brushes,
                                     std::vector<CBrushListGroup>* groups, int* active,
                                     int* scrollStore) {
  // The order matters: the row count needs the brush and group pointers, and the stored position
  // is put back only once the bar's range fits the new list.
  bar_ = bar;
  Initialize(top, brushes, groups, active, scrollStore);
  UpdateScrollbar();
  if (bar_ != nullptr && scrollStore_ != nullptr) bar_->SetPosition(*scrollStore_);
}

void CDizovBrushListView::Initialize(int top, std::vector<CBrushInfo>* brushes,
                                     std::vector<CBrushListGroup>* groups, int* active,
                                     int* scrollStore) {
  // Only the pointers are kept, so the pointed-to data must outlive the view or be replaced by
  // another call.
  top_ = top;
  brushes_ = brushes;
  groups_ = groups;
  active_ = active;
  scrollStore_ = scrollStore;
}

// Has to run after a change of the row count, the row height or the list's height. A fold at
// mouse-down reaches the bar through OnMouseUp.
void CDizovBrushListView::UpdateScrollbar() {
  if (bar_ == nullptr) return;
  FitScrollBar(bar_, ListNum(), HL(), list_.Height());
  ForceScrollBar(bar_);
}

int CDizovBrushListView::OnResize(int listWidth, int listHeight, int previewWidth,
                                  int previewHeight) {
  list_.Resize(listWidth, listHeight);
  preview_.Resize(previewWidth, previewHeight);
  UpdateScrollbar();
  return 0;
}

// Affects later renderings only; thumbnails already in the cache keep the picture made with the
// old seed.
void CDizovBrushListView::UpdateSeed() { seed_ = NTick(); }

int CDizovBrushListView::BarPos() const { return bar_ != nullptr ? ScrollBarPos(bar_) : 0; }

void CDizovBrushListView::SaveScrollPos() {
  if (bar_ != nullptr && scrollStore_ != nullptr) *scrollStore_ = ScrollBarPos(bar_);
}

void CDizovBrushListView::SetEndScrollbar() {
  // The end, then the clamp: the last page.
  if (bar_ != nullptr) ForceSetScrollBar(bar_, INT_MAX);
}

// ---- Indices ----

void CDizovBrushListView::ForceActiveIndex() {
  // With five brushes, an active index of 7 becomes 4 and -1 becomes 0, so a list with brushes
  // always ends up with an active one; only an empty list gives -1.
  if (brushes_ == nullptr || groups_ == nullptr || active_ == nullptr) return;
  *active_ = Count() == 0 ? -1 : std::clamp(*active_, 0, Count() - 1);
}

// An index out of range clears both the hover and the active index and leaves the preview as it
// was.
void CDizovBrushListView::SetActiveIndex(int i) {
  hover_ = -1;
  if (active_ != nullptr) *active_ = -1;
  if (i >= 0 && i < Count()) {
    hover_ = i;
    if (active_ != nullptr) *active_ = i;
    // Comes after the active index is stored, since the preview looks the brush up through it.
    UpdateBrushPreview();
  }
}

void CDizovBrushListView::ClearIndex() {
  hover_ = -1;
  if (active_ != nullptr) *active_ = -1;
}

// -1 clears the hover; other values out of range are ignored and keep the old one.
void CDizovBrushListView::SetOnIndex(int i) {
  if (i == -1 || (i >= 0 && i < Count())) hover_ = i;
}

void CDizovBrushListView::SetOnIndexGroup(int i) {
  if (i == -1 || (i >= 0 && i < GroupCount())) hoverGroup_ = i;
}

// Steps through the brushes as grouped on screen, folded ones included, not by their place in the
// vector. With the order 2, 0, 1 and brush 0 active, step 1 gives 1 and step -1 gives 2; a step
// past either end gives -1, with no wrapping.
int CDizovBrushListView::OrderNeighbour(int step) const {
  if (Count() < 2) return -1;
  const std::vector<int> order = GetIndexOrder();
  const int active = ActiveIndex();
  const auto it = std::find(order.begin(), order.end(), active);
  // An active brush that is not in the order counts by its own value.
  const int pos = (it != order.end() ? int(it - order.begin()) : active) + step;
  return pos >= 0 && pos < int(order.size()) ? order[size_t(pos)] : -1;
}

std::vector<int> CDizovBrushListView::GetGroup(int g) const {
  std::vector<int> out;
  for (int i = 0; i < Count(); ++i) {
    if ((*brushes_)[size_t(i)].group == g) out.push_back(i);
  }
  return out;
}

// Counts folded brushes too. Passing -1 counts the brushes that belong to no group.
int CDizovBrushListView::GroupSize(int g) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i) n += (*brushes_)[size_t(i)].group == g ? 1 : 0;
  return n;
}

// ---- Rows ----

int CDizovBrushListView::HL1() { return CDizov::MagInt(20); }
int CDizovBrushListView::HL2() { return CDizov::MagInt(35); }
int CDizovBrushListView::GI() { return CDizov::MagInt(20); }
// Thumbnail rows are the taller ones. Row positions derive from this height, so a change of view
// mode also changes the scroll range.
int CDizovBrushListView::HL() const { return viewMode_ == 1 ? HL2() : HL1(); }

// Has two forms: without folded members, the rows as displayed, headers included; with them, every
// listed brush and no headers. Take group 0 open with brushes 0 and 3, group 1 folded with brush
// 1, and brush 2 ungrouped: the first form gives header 0, 0, 3, header 1, 2 and the second 0, 3,
// 1, 2.
void CDizovBrushListView::BuildRows(std::vector<Row>& rows, bool withFolded) const {
  rows.clear();
  const int groups = GroupCount();
  // The brushes of each group in list order, gathered in one pass; a group index outside the
  // groups (other than -1) shows nowhere.
  std::vector<std::vector<int>> members(size_t(groups) + 1);
  for (int i = 0; i < Count(); ++i) {
    const int g = (*brushes_)[size_t(i)].group;
    if (g == -1) {
      members[size_t(groups)].push_back(i);
    } else if (g >= 0 && g < groups) {
      members[size_t(g)].push_back(i);
    }
  }
  for (int g = 0; g < groups; ++g) {
    if (!withFolded) rows.push_back(Row{true, g});
    if (withFolded || (*groups_)[size_t(g)].expand) {
      for (int i : members[size_t(g)]) rows.push_back(Row{false, i});
    }
  }
  // Ungrouped brushes come after all groups; their list is the extra last entry of members.
  for (int i : members[size_t(groups)]) rows.push_back(Row{false, i});
}

int CDizovBrushListView::ListNum() const {
  std::vector<Row> rows;
  BuildRows(rows, false);
  return int(rows.size());
}

std::vector<int> CDizovBrushListView::GetIndexOrder() const {
  std::vector<Row> rows;
  BuildRows(rows, true);
  std::vector<int> order;
  order.reserve(rows.size());
  for (const Row& r : rows) order.push_back(r.index);
  return order;
}

// Brush and group indices overlap, so the row kind must match as well: hoverOnGroup_ decides
// whether i is looked up as a group or as a brush. Gives -1 for a brush inside a folded group.
int CDizovBrushListView::IndexToOrder(int i) const {
  std::vector<Row> rows;
  BuildRows(rows, false);
  for (size_t r = 0; r < rows.size(); ++r) {
    if (rows[r].header == hoverOnGroup_ && rows[r].index == i) return int(r);
  }
  return -1;
}

// In coordinates of the list surface. A row drawn at an indent has to subtract its own x, as
// DrawGear does.
int CDizovBrushListView::GearLeft() const {
  return gear_ != nullptr ? list_.Width() - gear_->Width() - 4 : 0;
}

int CDizovBrushListView::GearOfsY() const {
  return HL() / 2 - (gear_ != nullptr ? gear_->Height() : 0) / 2 + 1;
}

TBpp32 CDizovBrushListView::ThumbColor(TBrushType type) {
  switch (type) {
    case BRUSH_PEN: return ListArgb(0xFF303030u);
    case BRUSH_AIR: return ListArgb(0xFFD0D0D0u);
    case BRUSH_WC: return ListArgb(0xFF83E6FFu);
    case BRUSH_EDGE: return ListArgb(0xFF1BBB00u);
    case BRUSH_EDGE2: return ListArgb(0xFF107300u);
    case BRUSH_BLUR: return ListArgb(0xFFFFB4FEu);
    case BRUSH_FINGER: return ListArgb(0xFFFFE4CFu);
    case BRUSH_MIX: return ListArgb(0xFFC0B5FFu);
    case BRUSH_PROGRAM: return ListArgb(0xFFFF3A3Au);
    case BRUSH_BITMAP: return ListArgb(0xFFEEE323u);
    case BRUSH_BITMAP_WC: return ListArgb(0xFFC6ED74u);
    case BRUSH_SCATTER: return ListArgb(0xFF3A59F8u);
    case BRUSH_SCATTER_WC: return ListArgb(0xFFBE22FFu);
    case BRUSH_SCATTER_MIX: return ListArgb(0xFF8976FFu);
    case BRUSH_PATTERN: return ListArgb(0xFFFFAC00u);
    case BRUSH_ROLLER: return ListArgb(0xFFC7AA72u);
    case BRUSH_UNIFIED: return ListArgb(0xFFC2FF00u);
    default: return ListArgb(0xFFFFFFFFu);
  }
}

// onGroup is only ever set to true here, so the caller must pass it in as false. The result is a
// group index when it is set, otherwise a brush index, or -1 for no row.
int CDizovBrushListView::GetIndex(int x, int y, bool& onGroup) const {
  const int hl = HL();
  // With a row height of 20, top_ 30 and a scroll of 10, y = 75 gives 55 and so row 2.
  const int rel = y - (top_ - Scroll());
  // Tested before the division, which rounds towards zero and would take -5 / 20 for row 0.
  if (rel < 0) return -1;
  std::vector<Row> rows;
  BuildRows(rows, false);
  const size_t r = size_t(rel / hl);
  if (r >= rows.size()) return -1;
  const Row& row = rows[r];
  if (row.header) {
    onGroup = true;
    return row.index;
  }
  // A grouped brush is hit at any x, its indent included; an ungrouped one only within the list's
  // width.
  if ((*brushes_)[size_t(row.index)].group >= 0) return row.index;
  return x >= 0 && x < list_.Width() ? row.index : -1;
}

// ---- Drawing ----

const CImage8& CDizovBrushListView::Label(const std::wstring& text, int size, bool bold) {
  return labels_.Label(text_.Prop(), text, size, bold);
}

// The label image is 8-bit and holds no colour of its own; the record supplies it, so one cached
// label serves any text colour.
void CDizovBrushListView::DrawLabel(CImage32& image, const CImage8& label, int x, int y,
                                    TBpp32 colour) {
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL;
  rec.color = colour;
  rec.opacity = 255;
  BltRect(&rec, image, x, y, label, 0, 0, label.Width(), label.Height());
}

// From 100 up the fraction is cut off, not rounded: 150.7 shows as 150.
std::wstring CDizovBrushListView::SizeLabel(const CBrushInfo& b) const {
  return b.size >= 100 ? IntToStringN(int(b.size)) : DoubleToStringN(b.size, 1);
}

// The blend mode with value 1 is left unmentioned; any other is appended in brackets.
std::wstring CDizovBrushListView::NameLabel(const CBrushInfo& b) const {
  if (b.blend == TBlendMode(1)) return b.name;
  return b.name + L" [" + S(b.blend) + L"]";
}

void CDizovBrushListView::DrawTriangle(CImage32& image, int cx, int cy, int radius,
                                       double rotation, int opacity) {
  TPolygon points;
  for (int k = 0; k < 3; ++k) {
    // Angles run clockwise from straight up, as image y points down: rotation 0 points up, pi / 2
    // right and pi down.
    const double a = rotation + k * 2 * std::numbers::pi / 3;
    points.emplace_back(cx + radius * std::sin(a), cy - radius * std::cos(a));
  }
  CPolygonInfo info(true);
  FillPolygon(&info, &image, points, ListArgb(0xFF000000u), opacity);
}

void CDizovBrushListView::DrawTypeSquare(CImage32& row, int x, int y, int side, TBrushType type) {
  row.Fill(x, y, side, side, ThumbColor(type));
  CDizovUI::DrawBox(&row, x, y, side, side, 0, ListArgb(0xFF000000u), 128);
}

// Composes the row in row_, the scratch image DrawItem uses too, and copies it to the list at the
// end, so neither may rely on its earlier content.
void CDizovBrushListView::DrawHeader(int g, int y) {
  const int w = list_.Width(), hl = HL(), unit = CDizov::MagInt(20);
  const CBrushListGroup& group = (*groups_)[size_t(g)];
  const int n = GroupSize(g);
  row_.Resize(w, hl);
  row_.Fill(ListArgb(kListHeaderBG));
  if (hoverOnGroup_ && hoverGroup_ == g) row_.Fill(0, 0, w, hl, UIColorHighlight(), 32);
  // Points down for an open group and right for a folded one. A group without brushes gets a faint
  // triangle and no count, matching OnMouseDown, which doesn't fold it.
  DrawTriangle(row_, unit / 2, hl / 2, unit / 4,
               group.expand ? std::numbers::pi : std::numbers::pi / 2, n == 0 ? 32 : 255);
  ListRowFrame(row_, w, hl);
  std::wstring text = group.name;
  if (n > 0) text += L" [" + IntToStringN(n) + L"]";
  const CImage8& label = Label(text, 2 * (unit / 3), false);
  DrawLabel(row_, label, CDizov::MagInt(24), hl / 2 - unit / 3 + 1, ListArgb(0xFF000000u));
  list_.Blt(0, y, &row_);
}

// The row reaches from x to the surface's right edge, so an indented row is narrower. The frame
// and the gear come last, or the thumbnail would cover them.
void CDizovBrushListView::DrawItem(CImageViewWin32& surface, int index, int x, int y, bool active,
                                   bool hover) {
  const int hl = HL();
  // Skips rows that are wholly out of view. In thumbnail mode this also keeps them out of
  // displayed_, so OnTimer renders nothing for them.
  if (y + hl <= 0 || y >= surface.Height() || x >= surface.Width()) return;
  const int w = surface.Width() - x;
  const CBrushInfo& b = (*brushes_)[size_t(index)];
  row_.Resize(w, hl);
  row_.Fill(CDizovUI::ListBG());
  if (active) {
    CDizovUI::ListFillActive(&row_, 0, 0, w, hl, true);
  } else if (hover) {
    CDizovUI::ListFillHover(&row_, 0, 0, w, hl);
  }
  if (viewMode_ == 1) {
    DrawItemPreview(row_, index, x, active);
  } else {
    DrawItemString(row_, b, active);
  }
  ListRowFrame(row_, w, hl);
  DrawGear(row_, x, active, hover);
  surface.Blt(x, y, &row_);
}

void CDizovBrushListView::DrawItemString(CImage32& row, const CBrushInfo& b, bool active) {
  const int hl = HL();
  // A row height of 20 gives a square of 14, placed 10 - 7 = 3 pixels from the top and left.
  const int s = int(hl * 0.7);
  DrawTypeSquare(row, hl / 2 - s / 2, hl / 2 - s / 2, s, b.type);
  const int size = (hl / 3) * 2;
  const TBpp32 text = CDizovUI::ListText();
  // Red marks a size that differs from the brush's base size; the dark theme uses a lighter red.
  const TBpp32 changed = ListArgb(CDizov::DarkMode() ? 0xFFFF8080u : 0xFFFF0000u);
  const int ty = CDizov::MagInt(5);
  DrawLabel(row, Label(SizeLabel(b), size, active), CDizov::MagInt(22), ty,
            b.size != b.baseSize ? changed : text);
  DrawLabel(row, Label(NameLabel(b), size, active), CDizov::MagInt(54), ty, text);
}

// Never renders a thumbnail itself: a brush without one shows the plain row background until
// OnTimer has made it, which keeps repaints and scrolling quick.
void CDizovBrushListView::DrawItemPreview(CImage32& row, int index, int x, bool active) {
  const int hl = HL();
  const CBrushInfo& b = (*brushes_)[size_t(index)];
  const uint64_t now = NTick();
  const int slot = CacheSlotOf(b.uniqueId);
  if (slot >= 0) {
    stamps_[size_t(slot)] = now;
    const CImage32& thumb = thumbs_[size_t(slot)];
    row.Blt(0, 0, &thumb);
    // Sets the alpha of the copied pixels to full and leaves their colour, since the rows must be
    // opaque throughout.
    row.Filter(0, 0, thumb.Width(), thumb.Height(), FILTER_OR, ListArgb(0xFF000000u));
  }
  // Noted for cached brushes too, so that OnTimer can refresh their stamps and keep visible
  // thumbnails from being reused first.
  displayed_.push_back(DisplayedInfo{index, b.uniqueId, now});
  std::wstring text = NameLabel(b) + L" <" + SizeLabel(b) + L">";
  if (CDizov::DebugLayerID()) {
    text += L" uid " + IntToStringN(b.uniqueId) + L", cidx " + IntToStringN(slot);
  }
  const int size = int(hl * 0.35);
  const TBpp32 colour = CDizovUI::ListText();
  const CImage8& label = Label(text, size, active);
  const int lw = label.Width(), lh = label.Height();
  // GearLeft is measured on the list surface, so the row's own x is taken off; the text then ends
  // 10 scaled pixels before the gear.
  const int lx = GearLeft() - x - CDizov::MagInt(10) - lw;
  const int ly = hl - size - CDizov::MagInt(2);
  const int m = CDizov::MagInt(2);
  // A translucent backing, dark or light with the theme, keeps the text readable over the
  // thumbnail.
  if (CDizov::DarkMode()) {
    row.Fill(lx - m, ly - m, lw + 2 * m, lh + 2 * m, ListArgb(0xFF000000u), 64);
  } else {
    row.Fill(lx - m, ly - m, lw + 2 * m, lh + 2 * m, ListArgb(0xFFFFFFFFu), 196);
  }
  DrawLabel(row, label, lx, ly, colour);
  if (!b.IsUnified() && g_showTypeRect) {
    DrawTypeSquare(row, lx - int(size * 1.35), ly, size, b.type);
  }
}

// The active row shows the gear at all times, stronger with the pointer in the gear column. A row
// that is only hovered shows it faintly, and only with the pointer in that column.
void CDizovBrushListView::DrawGear(CImage32& row, int xOffset, bool active, bool hover) {
  if (gear_ == nullptr || (!active && !hover)) return;
  // Looks at x alone, so the active row's gear brightens whichever row the pointer is on.
  const bool onGear = lastX_ >= GearLeft();
  int opacity = 0;
  if (active) {
    opacity = onGear ? 255 : 210;
  } else if (onGear) {
    opacity = 96;
  }
  if (opacity == 0) return;
  CBltInfo<TBpp32> rec;
  rec.type = BLT_NORMAL;
  rec.opacity = uint8_t(opacity);
  row.Blt(&rec, GearLeft() - xOffset, GearOfsY(), gear_);
}

void CDizovBrushListView::UpdateView(bool disabled) {
  const int hl = HL(), w = list_.Width(), h = list_.Height();
  const TBpp32 outside = CDizovUI::ListOutside();
  // Filled again by DrawItemPreview as the rows are drawn; entries from an earlier repaint would
  // carry outdated indices and times.
  displayed_.clear();
  BuildRows(rows_, false);
  const int active = ActiveIndex();
  // Rows cover the surface from their x to its right edge, so the outside colour goes only where
  // none does: above the first row, left of indented rows and below the last one. The rows are
  // opaque throughout (thumbnails are made so where they are copied in), so every pixel of the
  // surface ends opaque without a pass of its own.
  int y = -Scroll();
  if (y > 0) list_.Fill(0, 0, w, y, outside);
  for (const Row& r : rows_) {
    if (y + hl > 0 && y < h) {
      if (r.header) {
        DrawHeader(r.index, y);
      } else {
        const int x = (*brushes_)[size_t(r.index)].group >= 0 ? GI() : 0;
        if (x > 0) list_.Fill(0, y, std::min(x, w), hl, outside);
        DrawItem(list_, r.index, x, y, r.index == active, r.index == hover_);
      }
    }
    y += hl;
  }
  if (y < h) list_.Fill(0, std::max(y, 0), w, h - std::max(y, 0), outside);

  // hoverGroup_ means a group only while hoverOnGroup_ is set, so the flag is tested first.
  const bool onHeader = hoverOnGroup_ && hoverGroup_ >= 0 && hoverGroup_ < GroupCount();
  if (pressed_ && pressedIndex_ >= 0 && pressedIndex_ < Count() && (hover_ >= 0 || onHeader)) {
    // While a brush is held over another row or a header, the list is faded so that the dragged
    // brush stands out.
    if (onHeader || hover_ != pressedIndex_) list_.Fill(ListArgb(0xFFFFFFFFu), 128);
    if (CanDragInsert()) {
      const int row = IndexToOrder(onHeader ? hoverGroup_ : hover_);
      if (row >= 0) {
        // The dragged brush is painted over the row it would be dropped on, at the indent of its
        // present group; the vectors stay unchanged until mouse-up.
        const int ry = row * hl - Scroll();
        const int rx = (*brushes_)[size_t(pressedIndex_)].group >= 0 ? GI() : 0;
        DrawItem(list_, pressedIndex_, rx, ry, true, false);
        DrawPanelFrame(list_, rx, ry, w - rx, hl, ListArgb(kListDragFrame));
        DrawPanelFrame(list_, rx + 1, ry + 1, w - rx - 2, hl - 2, ListArgb(kListDragFrame));
      }
    }
  }
  if (disabled) list_.Fill(ListArgb(0xFFFFFFFFu), 192);
}

void CDizovBrushListView::UpdateBrushPreview() {
  if (!previewEnabled_ || renderers_.preview == nullptr) return;
  const int active = ActiveIndex();
  CBrushInfo* info = active >= 0 && active < Count() ? &(*brushes_)[size_t(active)] : nullptr;
  // Gets a null brush when none is active, so the preview renderer must accept null.
  renderers_.preview(info, preview_, int(seed_));
  const int w = preview_.Width(), h = preview_.Height();
  DrawPanelFrame(preview_, 0, 0, w, h, ListArgb(0xFF000000u), 128);
}

// ---- Thumbnail cache ----

void CDizovBrushListView::InitCache() {
  for (int i = 0; i < kThumbSlots; ++i) InitCache(i);
}

void CDizovBrushListView::InitCache(int slot) {
  // ClearThumbCache relies on this test: for a brush without a thumbnail it passes on the -1 from
  // CacheSlotOf.
  if (slot < 0 || slot >= kThumbSlots) return;
  thumbs_[size_t(slot)].Resize(1, 1);
  stamps_[size_t(slot)] = 0;
  keys_[size_t(slot)] = -1;
}

// Thumbnails are keyed by uniqueId, not by list index, so they stay with their brush when the list
// is reordered. The id must not be -1, the key of an empty slot.
int CDizovBrushListView::CacheSlotOf(int32_t serial) const {
  for (int i = 0; i < kThumbSlots; ++i) {
    if (keys_[size_t(i)] == serial) return i;
  }
  return -1;
}

int CDizovBrushListView::LruSlot() const {
  // Empty slots hold stamp 0 and so go first; the first of equal stamps wins.
  return int(std::min_element(stamps_.begin(), stamps_.end()) - stamps_.begin());
}

void CDizovBrushListView::ClearThumbCache(const CBrushInfo* brush) {
  if (brush == nullptr) return;
  InitCache(CacheSlotOf(brush->uniqueId));
}

// Redraws a thumbnail that exists, with the fast renderer, and creates none for a brush without
// one.
void CDizovBrushListView::UpdateThumbCache(CBrushInfo* brush) {
  if (brush == nullptr) return;
  const int slot = CacheSlotOf(brush->uniqueId);
  if (slot >= 0) CreateCache(slot, brush, brush->uniqueId, true);
}

// Looking up a thumbnail counts as use and renews its stamp. With create set, a miss takes over
// the oldest slot and renders at once. The returned image belongs to the view and changes its
// content when the slot goes to another brush, so it shouldn't be held for long.
CImage32* CDizovBrushListView::GetCache(CBrushInfo* brush, int* slot, bool create,
                                        bool* created) {
  if (created != nullptr) *created = false;
  int s = brush != nullptr ? CacheSlotOf(brush->uniqueId) : -1;
  if (s >= 0) {
    stamps_[size_t(s)] = NTick();
  } else if (create && brush != nullptr) {
    s = LruSlot();
    CreateCache(s, brush, brush->uniqueId, false);
    if (created != nullptr) *created = true;
  }
  if (slot != nullptr) *slot = s;
  return s >= 0 ? &thumbs_[size_t(s)] : nullptr;
}

// Claims the slot before rendering, so the key and stamp are set even when the renderer is null
// and nothing gets drawn. The previous owner of the slot loses its thumbnail.
void CDizovBrushListView::CreateCache(int slot, CBrushInfo* brush, int32_t serial, bool fast) {
  if (slot < 0 || slot >= kThumbSlots) return;
  stamps_[size_t(slot)] = NTick();
  keys_[size_t(slot)] = serial;
  CImage32& image = thumbs_[size_t(slot)];
  image.Resize(ThumbWidth(), ThumbHeight());
  const TRenderer render = fast ? renderers_.listFast : renderers_.list;
  if (render != nullptr) render(brush, image, int(seed_));
}

// Returns true when a new thumbnail was made, so that the caller knows a repaint has something new
// to show.
bool CDizovBrushListView::OnTimer() {
  if (viewMode_ != 1) return false;
  const uint64_t start = NTick();
  bool rendered = false;
  for (const DisplayedInfo& d : displayed_) {
    const uint64_t now = NTick();
    // Only rows shown for at least kThumbDueMs since the last repaint are served, so rows that
    // merely pass by while scrolling cost nothing. The first test guards the unsigned subtraction,
    // which would wrap round to a huge number.
    if (now < d.tick || now - d.tick < kThumbDueMs) continue;
    // A row whose brush moved or went since the repaint waits for the next one.
    if (d.index < 0 || d.index >= Count()) continue;
    CBrushInfo& b = (*brushes_)[size_t(d.index)];
    // The index may by now point to a different brush; rendering that one under the noted serial
    // would store a wrong picture.
    if (b.uniqueId != d.serial) continue;
    const int slot = CacheSlotOf(d.serial);
    if (slot >= 0) {
      stamps_[size_t(slot)] = now;
    } else {
      CreateCache(LruSlot(), &b, d.serial, false);
      rendered = true;
    }
    // Checked after the work, so each call with a due row makes progress even if one thumbnail
    // alone uses up the budget; the rest wait for the next tick.
    if (NTick() - start >= kThumbBudgetMs) break;
  }
  return rendered;
}

// ---- Mouse ----

CDizovBrushListView::TMouseResult CDizovBrushListView::OnMouseDown(int x, int y,
                                                                   TButtonType button) {
  // A set swallow_ discards exactly one press and clears itself.
  if (swallow_) {
    swallow_ = false;
    return {CODE_NONE, 0};
  }
  travel_ = 0;
  lastX_ = x;
  lastY_ = y;
  // Must start as false, because GetIndex doesn't reset it.
  bool onGroup = false;
  const int hit = GetIndex(x, y, onGroup);
  if (hit < 0) return {CODE_NONE, 0};
  if (onGroup) {
    // A group without brushes keeps its state.
    if (button == BUTTON_LEFT && GroupSize(hit) > 0) {
      (*groups_)[size_t(hit)].expand = !(*groups_)[size_t(hit)].expand;
    }
    return {CODE_NONE, 0};
  }
  int32_t code = CODE_NONE;
  // A left press on another brush selects it. A left press on the active brush, or a right press,
  // reports CODE_NONE yet still counts as the start of a press; other buttons do nothing.
  if (button == BUTTON_LEFT) {
    if (hit != ActiveIndex()) {
      hover_ = hit;
      if (active_ != nullptr) *active_ = hit;
      UpdateBrushPreview();
      code = CODE_SELECTED;
    }
  } else if (button != BUTTON_RIGHT) {
    return {CODE_NONE, 0};
  }
  // Reached only for a press on a brush, so a header can't be dragged. OnMouseUp and the drag
  // picture in UpdateView read both fields.
  pressed_ = true;
  pressedIndex_ = hit;
  return {code, code == CODE_SELECTED ? hit : 0};
}

int CDizovBrushListView::OnMouseMove(int x, int y, TButtonType button) {
  (void)button;
  // Sums the vertical path, not the distance from the start: 10 down and 10 back up make 20.
  travel_ += std::abs(y - lastY_);
  lastX_ = x;
  lastY_ = y;
  bool onGroup = false;
  const int hit = GetIndex(x, y, onGroup);
  hoverOnGroup_ = onGroup;
  // Holds a brush index while the pointer is on a brush, so it may be read as a group only
  // together with hoverOnGroup_.
  hoverGroup_ = hit;
  hover_ = onGroup ? -1 : hit;
  return 0;
}

CDizovBrushListView::TMouseResult CDizovBrushListView::OnMouseUp(int x, int y,
                                                                 TButtonType button) {
  (void)button;
  int32_t code = CODE_NONE, index = 0;
  if (pressed_ && CanDragInsert()) {
    // The target is the row hovered at the last move. On a header hover_ is -1, so the brush only
    // joins that group, which is opened, and keeps its place in the vector; the result code stays
    // CODE_NONE.
    const int s = pressedIndex_, d = hover_;
    if (hoverOnGroup_ && hoverGroup_ >= 0 && hoverGroup_ < GroupCount() && s >= 0 &&
        s < Count()) {
      (*brushes_)[size_t(s)].group = hoverGroup_;
      (*groups_)[size_t(hoverGroup_)].expand = true;
    }
    if (s != d && s >= 0 && d >= 0 && s < Count() && d < Count()) {
      std::vector<CBrushInfo>& v = *brushes_;
      // Read before the rotation, which shifts the target brush away from d. The moved brush then
      // takes this group, so it appears beside the one it was dropped on.
      const int32_t group = v[size_t(d)].group;
      // The brushes between move one place towards s; the moved one lands at d.
      if (d < s) {
        // With A, B, C, D, moving s = 3 to d = 1 gives A, D, B, C.
        std::rotate(v.begin() + d, v.begin() + s, v.begin() + s + 1);
      } else {
        // With A, B, C, D, moving s = 1 to d = 3 gives A, C, D, B.
        std::rotate(v.begin() + s, v.begin() + s + 1, v.begin() + d + 1);
      }
      v[size_t(d)].group = group;
      // The selection follows the moved brush to its new index.
      SetActiveIndex(d);
      code = CODE_SELECTED;
      index = d;
    }
  }
  if (gear_ != nullptr) {
    bool onGroup = false;
    const int hit = GetIndex(x, y, onGroup);
    // Runs after a possible move, against the new row order, and replaces its code; the index is
    // left as it was, so for a plain gear click it is 0 and the active index tells the brush.
    if (hit >= 0 && !onGroup && x >= GearLeft()) code = CODE_GEAR;
  }
  // Cleared only now, as the drop above still needs the pressed index.
  pressed_ = false;
  pressedIndex_ = -1;
  // Folding at the press or opening a group at the drop may have changed the number of rows.
  UpdateScrollbar();
  return {code, index};
}

}  // namespace kelm
