// The object panel's list mode and its mouse handlers; the raster layer view is in
// object_view_raster.cpp.
#include "kelm/ui/object_view.h"

#include <algorithm>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_navigator.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/base/sys.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/list_rows.h"
#include "kelm/ui/scroll_helpers.h"
#include "kelm/win/scroll_bar.h"

namespace kelm {

namespace {

constexpr TBpp32 kObjectRowLine = TBpp32::FromValue(0xFF202020u);
constexpr TBpp32 kObjectChecker = TBpp32::FromValue(0xFFE0E0E0u);

// Looks the word up by number, so the texts built from it follow the interface language.
std::wstring ObjectWord(int id) { return S(static_cast<TDizovString>(id)); }

// " [Width w px n Vertex]" of frames, strokes and lines.
std::wstring ObjectWidthVertex(const CDizovVector& v, size_t n) {
  return L" [" + ObjectWord(42) + L" " + IntToStringN(v.prop.lineWidth) + L" px " +
         IntToStringN(static_cast<int>(n)) + L" " + ObjectWord(43) + L"]";
}

// Coverage in a colour, blended in the normal mode.
void ObjectBlitCoverage(CImage32& dst, int x, int y, const CImage8& src, TBpp32 colour) {
  // The 8-bit source says only how much to paint; the paint itself is info.color.
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL;
  info.color = colour;
  BltRect(&info, dst, x, y, src, 0, 0, src.Width(), src.Height());
}

}  // namespace

CDizovViewObject::CDizovViewObject() : panel_(1, 1) { panel_.Fill(CDizovUI::ListOutside()); }

CDizovViewObject::~CDizovViewObject() = default;

int CDizovViewObject::RH() { return CDizov::MagInt(40); }
int CDizovViewObject::EW() { return CDizov::MagInt(20); }
int CDizovViewObject::BandHeight() { return CDizov::MagInt(70); }

int CDizovViewObject::BarPos() const { return ScrollBarPos(bar_); }

void CDizovViewObject::SetLayerIcon(const CImageViewWin32* icon, int index) {
  // Only the pointer is kept, so the picture must outlive its use here. The slots follow the
  // numbering of KindIcon, and the two must change together.
  if (index >= 0 && index < kIcons) icons_[static_cast<size_t>(index)] = icon;
}

// ---- Texts ----

std::wstring CDizovViewObject::KindText(const CDizovVector& v) {
  const CDizovVectorProp& p = v.prop;
  switch (p.type) {
    case VECTOR_RECT: return ObjectWord(p.round ? 24 : 6);
    case VECTOR_POLYGON:
      return ObjectWord(8) + L" [" + IntToStringN(static_cast<int>(v.points.size())) + L" " +
             ObjectWord(43) + L"]";
    case VECTOR_ELLIPSE: return ObjectWord(7);
    case VECTOR_FRAME: return ObjectWord(10) + ObjectWidthVertex(v, v.points.size());
    case VECTOR_FRAME_RECT:
      return ObjectWord(11) + L" [" + ObjectWord(42) + L" " + IntToStringN(p.lineWidth) +
             L" px " + L"]";
    case VECTOR_IMAGE: return ObjectWord(26) + L" [" + IntToStringN(v.bpp) + L"bpp]";
    case VECTOR_TEXT: return ObjectWord(p.aa ? 45 : 44);
    case VECTOR_STROKE: return ObjectWord(12) + ObjectWidthVertex(v, v.strokePoints.size());
    case VECTOR_LINE: return ObjectWord(9) + ObjectWidthVertex(v, v.points.size());
    case VECTOR_COMIC: return ObjectWord(27);
    case VECTOR_3D: return ObjectWord(28);
    // A kind not listed here gets no text, as KindIcon gives it no icon.
    default: return std::wstring();
  }
}

std::wstring CDizovViewObject::NameText(const CDizovVector& v) {
  const TVectorType t = v.prop.type;
  // For these three kinds the aa flag is ignored and the name is shown as it stands.
  const bool marks = t != VECTOR_IMAGE && t != VECTOR_COMIC && t != VECTOR_3D;
  return marks && v.prop.aa ? v.prop.name + L" (AA)" : v.prop.name;
}

int CDizovViewObject::KindIcon(const CDizovVector& v) {
  switch (v.prop.type) {
    case VECTOR_TEXT: return 0;
    case VECTOR_RECT: return 1;
    case VECTOR_POLYGON: return 2;
    case VECTOR_ELLIPSE: return 3;
    case VECTOR_IMAGE: return 4;
    case VECTOR_STROKE: return 5;
    case VECTOR_FRAME: return 6;
    case VECTOR_LINE: return 7;
    case VECTOR_COMIC: return 8;
    case VECTOR_3D: return 9;
    case VECTOR_FRAME_RECT: return 10;
    default: return -1;
  }
}

// ---- Positions ----

int CDizovViewObject::CurrentPos(const TList* list) const {
  // Callers pass the result of a lookup that may find no document, so a null list counts as a list
  // without rows.
  if (list == nullptr) return -1;
  return CListRows{RH(), list->num, BarPos(), Height()}.At(pointerY_);
}

int CDizovViewObject::DragPos(const TList* list) const {
  if (list == nullptr) return -1;
  return CListRows{RH(), list->num, BarPos(), Height()}.Drop(pointerY_, pressY_, dragSource_);
}

bool CDizovViewObject::DropShown(const TList* list, int drop) const {
  // Unlike CurrentPos and DragPos, this needs a list that is not null. A plain press makes the
  // dragged object list->index, so the last test drops the preview when the row would land where
  // it was.
  return dragSource_ != -1 && drop != -1 && drop != list->index;
}

// ---- Drawing ----

void CDizovViewObject::UpdateView(INaviHost* host, CDizovView* view) {
  // Worked out afresh on each redraw; it stays -1 when there is no view, engine or active layer.
  mode_ = -1;
  panel_.Fill(CDizovUI::ListOutside());
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer != nullptr) {
    TList* list = e->ActiveVectors();
    // Having vectors is not enough: a layer that does not answer OpLayer() is shown in the raster
    // view even when it has a list.
    if (list != nullptr && layer->OpLayer()) {
      mode_ = 1;
      UpdateViewVector(list);
    } else {
      mode_ = 0;
      UpdateViewBitmap(layer, e->system != nullptr ? &e->system->dither : nullptr);
    }
  }
  if (host != nullptr) host->Display(panel_, 0, 0);
}

void CDizovViewObject::OnResize(INaviHost* host, CDizovView* view, int width, int height) {
  panel_.Resize(width, height);
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  const TList* list = e != nullptr ? e->ActiveVectors() : nullptr;
  // The bar is fitted to the row count first, then given the layer's saved position; Redraw comes
  // last because it reads the position back through BarPos. Without a vector list the count is 0.
  FitScrollBar(bar_, list != nullptr ? list->num : 0, RH(), height);
  if (const CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr) {
    ForceSetScrollBar(bar_, layer->objectScrollPos);
  }
  Redraw(host, view);
}

void CDizovViewObject::UpdateViewVector(TList* list) {
  if (list == nullptr) return;
  const int ew = EW(), rh = RH();
  const int hover = CurrentPos(list);
  // 0 is a pointer off the eye column, 1 is an eye press on one row, 2 is the Shift press that
  // flips the others.
  int eyeState = 0;
  if (pointerX_ >= 0 && pointerX_ < ew) eyeState = ModifierKeydown(MODIFIER_SHIFT) ? 2 : 1;
  const int drop = DragPos(list);
  const bool shown = DropShown(list, drop);
  const int n = list->num;
  const int pos = BarPos();
  row_.Resize(Width(), rh);
  for (int r = 0; r < n; ++r) {
    const int k = n - 1 - r;
    const int top = r * rh - pos;
    const bool meets = top + rh > 0 && top < Height();
    // The dragged row is composed even when scrolled out of the panel, because ghost_ is filled
    // from it. With rh 40, pos 200 and the source in row 0, top is -200, yet the ghost still gets
    // its picture. Without a drag dragSource_ is -1 and matches no row.
    if (!meets && k != dragSource_) continue;
    DrawRow(*list, k, eyeState, hover);
    const int shift = shown ? CListRows::Shift(k, dragSource_, drop) : 0;
    const bool source = shown && k == dragSource_;
    // A cut object is faded whatever else holds.
    const int opacity = list->items[k]->prop.cut ? 196 : source ? 64 : 255;
    // A dragged object that is also cut keeps opacity 196 rather than 64, but still supplies the
    // ghost.
    ListPutRow(panel_, row_, top + shift, opacity, source ? &ghost_ : nullptr);
  }
  // Comes after the rows so that they do not cover the ghost.
  if (shown) ListPutGhost(panel_, ghost_, pointerX_ - pressX_, pointerY_, rh);
}

void CDizovViewObject::DrawRow(const TList& list, int k, int eyeState, int hover) {
  const CDizovVector& v = *list.items[k];
  const int w = Width(), ew = EW(), rh = RH();
  const bool dark = CDizov::DarkMode();
  CImage32& row = row_;
  row.Fill(CDizovUI::ListBG());
  const TBpp32 hi = UIColorHighlight();
  // The flags are held in a list of their own, so the index is checked against its length before
  // it is read.
  const bool selected = k < list.sel.num && *list.sel.items[k];
  if (selected) row.Fill(ew, 0, w - ew, rh, hi, 64);
  // The tints add up: an active object that is also selected gets the 64 fill and then this one.
  if (k == list.index) row.Fill(ew, 0, w - ew, rh, hi, 128);
  if (k == hover && eyeState == 0 && dragSource_ == -1) row.Fill(ew, 0, w - ew, rh, hi, 24);
  // Every row but the bottom one leaves its lower line to the row below.
  const int boxH = k == 0 ? rh : rh + 1;
  // For rows above the bottom one the box is a pixel taller than row_, so its lower edge falls
  // outside the image: with rh 40, boxH is 41 and row_ ends at y 39.
  CDizovUI::DrawBox(&row, 0, 0, ew, boxH, 0, kObjectRowLine, 255);
  if (v.prop.visible) {
    const double mag = CDizov::UIMag();
    const double cx = ew / 2, cy = rh / 2;
    row.FillCircle(cx, cy, 5 * mag, dark ? kListWhite : kListBlack, dark ? 160 : 64, true);
    row.FillCircle(cx, cy, 2.5 * mag, kListWhite, dark ? 160 : 96, true);
  }
  // Previews what PressEye would flip: the hovered row, or with Shift the other rows.
  if ((eyeState == 1 && k == hover) || (eyeState == 2 && k != hover)) {
    row.Fill(0, 0, ew, rh, kListRed, 12);
  }
  // Thumbnail, centred in the square cell right of the eye column.
  const bool eight = v.ThumbBpp() == 8;
  // An object keeps its thumbnail in one of two images depending on its depth, so size and blit
  // must both use the same choice.
  const int tw = eight ? v.thumb8.Width() : v.thumb32.Width();
  const int th = eight ? v.thumb8.Height() : v.thumb32.Height();
  // An empty thumbnail draws nothing, not even the checkerboard or the frame.
  if (tw > 0 && th > 0) {
    // With ew 20, rh 40 and a 30 x 20 thumbnail, tx is 20 + 20 - 15 + 2 = 27 and ty is 20 - 10 =
    // 10.
    const int tx = ew + rh / 2 - tw / 2 + 2, ty = rh / 2 - th / 2;
    // The checkerboard goes down first so that it shows through wherever the thumbnail is
    // transparent.
    row.FillChecker(tx, ty, tw, th, kListWhite, kObjectChecker, 16, tx, ty);
    if (eight) {
      // An 8-bit thumbnail carries coverage only and takes the object's current colour here, so a
      // colour change shows without a new thumbnail.
      ObjectBlitCoverage(row, tx, ty, v.thumb8, v.prop.color);
    } else {
      ListBlit(row, tx, ty, v.thumb32, BLT_NORMAL, 255);
    }
    CDizovUI::DrawBox(&row, tx, ty, tw, th, 1, kListBlack, 128);
  }
  const int textX = ew + rh + CDizov::MagInt(12);
  const int icon = KindIcon(v);
  // KindIcon may answer -1 and a slot may never have been filled; the text keeps its position
  // either way.
  if (icon >= 0 && icons_[static_cast<size_t>(icon)] != nullptr) {
    const CImage32& picture = *icons_[static_cast<size_t>(icon)];
    ListBlit(row, textX, CDizov::MagInt(4), picture, BLT_NORMAL, 255);
  }
  const TBpp32 text = CDizovUI::ListText();
  ListText(row, KindText(v), textX + CDizov::MagInt(15), CDizov::MagInt(4), 10, false, text);
  ListText(row, NameText(v), textX, CDizov::MagInt(20), 12, k == list.index, text);
  CDizovUI::DrawBox(&row, 0, 0, w, boxH, 0, kObjectRowLine, 255);
  const TVectorType t = v.prop.type;
  if (t != VECTOR_IMAGE && t != VECTOR_COMIC && t != VECTOR_3D) {
    const int c = CDizov::MagInt(8);
    const int cx = w - c, cy = rh - c;
    // The kind is tested before Text() is read. The edge chip is drawn first and the fill chip
    // overlaps it: with w 200, rh 40 and c 8, the edge colour starts at (184, 24) and the fill
    // colour at (187, 27), leaving a strip of edge colour at the upper left.
    if (t == VECTOR_TEXT && v.Text().edgePixel > 0) {
      row.Fill(cx - 9, cy - 9, c + 2, c + 2, kListGrey);
      row.Fill(cx - 8, cy - 8, c, c, v.Text().edgeColor);
    }
    row.Fill(cx - 6, cy - 6, c + 2, c + 2, kListGrey);
    row.Fill(cx - 5, cy - 5, c, c, v.prop.color);
  }
}

// ---- Mouse ----

uint16_t CDizovViewObject::OnMouseDown(INaviHost* host, CDizovView* view, int x, int y, bool) {
  pressX_ = x;
  pressY_ = y;
  pressed_ = true;
  // Set by OnDoubleClick; the press that follows is swallowed so that it neither changes the
  // selection nor arms a drag.
  if (doubleClick_) {
    doubleClick_ = false;
    pressed_ = false;
    return 0;
  }
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  TList* list = e != nullptr ? e->ActiveVectors() : nullptr;
  if (list == nullptr) return 0;
  // A list that is not null implies that e and view are not null either, which the code below and
  // PressEye rely on. The row comes from the stored pointer, not from y.
  const int k = CurrentPos(list);
  if (k < 0) {
    Redraw(host, view);
    return 0;
  }
  uint16_t result = kFlagsSelect;
  if (x < EW()) {
    PressEye(view, *list, k);
    result = kFlagsEye;
  } else if (ModifierKeydown(MODIFIER_CONTROL)) {
    // A Ctrl press flips one object's flag and leaves the others alone. The active index moves to
    // k only when the press selects it. No drag is armed.
    bool& flag = *list->sel.items[k];
    flag = !flag;
    if (flag) {
      list->index = k;
      list->sel.index = k;
    }
    list->select_adjust();
  } else if (ModifierKeydown(MODIFIER_SHIFT)) {
    // The active index may lie outside the list, so it is clamped before it serves as the range's
    // start; k >= 0 guarantees at least one object. With index 2 and k 5, objects 2 to 5 become
    // selected, and flags set earlier outside that range stay. The index then moves to k, where
    // the next Shift press starts.
    const int a = std::clamp(list->index, 0, list->num - 1);
    for (int i = std::min(a, k); i <= std::max(a, k); ++i) *list->sel.items[i] = true;
    list->index = k;
    list->sel.index = k;
    list->select_adjust();
  } else {
    int count = 0;
    for (int i = 0; i < list->sel.num; ++i) count += *list->sel.items[i] ? 1 : 0;
    // Pressing the active object leaves the selection untouched unless two or more are selected,
    // in which case it shrinks to this one.
    if (k != list->index || count >= 2) {
      for (int i = 0; i < list->sel.num; ++i) *list->sel.items[i] = false;
      list->index = k;
      list->sel.index = k;
      *list->sel.items[k] = true;
      list->select_adjust();
    }
    const CDizovLayer* layer = e->ActiveLayer();
    // A locked layer still allows selecting; only the reordering drag is held back.
    if (layer != nullptr && !layer->Locked()) {
      dragSource_ = k;
      dragging_ = true;
    }
  }
  Redraw(host, view);
  return result;
}

void CDizovViewObject::PressEye(CDizovView* view, TList& list, int k) {
  if (ModifierKeydown(MODIFIER_SHIFT)) {
    // This flips the other objects once and leaves eyeDrag_ unset, so moving on with the button
    // held changes nothing more.
    for (int i = 0; i < list.num; ++i) {
      if (i != k) list.items[i]->prop.visible = !list.items[i]->prop.visible;
    }
  } else {
    // The visibility of the whole list is recorded before the pressed object is flipped.
    // OnMouseMove works from this record and touched_, and the pressed row is marked at once so
    // that moves within it do not flip it back.
    const size_t n = static_cast<size_t>(list.num);
    pressVisible_.assign(n, false);
    touched_.assign(n, false);
    for (size_t i = 0; i < n; ++i) pressVisible_[i] = list.items[i]->prop.visible;
    touched_[static_cast<size_t>(k)] = true;
    eyeDrag_ = true;
    list.items[k]->prop.visible = !list.items[k]->prop.visible;
  }
  CWaitCursor wait;
  CDizovEngine* e = view->Core();
  // The layer is updated before the view is marked dirty and the engine is told of the edit; the
  // eye drag in OnMouseMove keeps the same order.
  if (CDizovLayer* layer = e->ActiveLayer()) layer->OnUpdate();
  view->AddDirty();
  e->Edit();
}

uint16_t CDizovViewObject::OnMouseMove(INaviHost* host, CDizovView* view, int x, int y) {
  pointerX_ = x;
  pointerY_ = y;
  hover_ = -1;
  // Cleared on each move and worked out again by UpdateBands only while x is inside the panel, so
  // leaving sideways drops the band marks.
  band32_ = band8_ = band1_ = -1;
  uint16_t result = 0;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  if (TList* list = e != nullptr ? e->ActiveVectors() : nullptr) {
    hover_ = CurrentPos(list);
    // With no row under the pointer the cast turns -1 into a huge value, so hover_ >= 0 has to be
    // tested before h is used.
    const size_t h = static_cast<size_t>(hover_);
    // The size test covers objects added since the press, which have no record. x is not tested,
    // so a drag that drifts off the eye column goes on flipping rows.
    if (eyeDrag_ && hover_ >= 0 && h < touched_.size() && !touched_[h]) {
      // The new state comes from the press-time record: an object visible then becomes hidden, and
      // crossing its row again leaves it hidden because touched_ is set.
      list->items[hover_]->prop.visible = !pressVisible_[h];
      touched_[h] = true;
      result = kFlagsEyeDrag;
      // The canvas shows the flip at once, as the press's flip does.
      if (CDizovLayer* layer = e->ActiveLayer()) layer->OnUpdate();
      view->AddDirty();
      e->Edit();
    }
  }
  if (x >= 0 && x < Width()) UpdateBands(view, x, y);
  // Redrawn on each move, since the hover tint, the gap and the ghost all depend on the stored
  // pointer.
  Redraw(host, view);
  return result;
}

uint16_t CDizovViewObject::OnMouseUp(INaviHost* host, CDizovView* view, CDizovUndo* undo, int,
                                     int, bool) {
  pressed_ = false;
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  TList* list = e != nullptr ? e->ActiveVectors() : nullptr;
  if (list == nullptr) return 0;
  uint16_t result = 0;
  // Both values are taken before dragSource_ is reset below. The release coordinates are unused;
  // the drop follows the last move.
  const int drop = DragPos(list);
  const int source = dragSource_;
  // Drop can answer the source row itself, and that must add neither an undo step nor a change.
  if (drop != -1 && source != -1 && drop != source) {
    if (undo != nullptr) {
      // Pushed while the list is still in its old order, with the same two indices as the insert.
      // Without an undo object the move still happens.
      undo->PushUndoVectorInsert(e->ActiveIndex(), drop, source, "Vector (Insert)");
    }
    // The destination comes first, then the source.
    list->insert(drop, source);
    if (CDizovLayer* layer = e->ActiveLayer()) layer->OnUpdate();
    Redraw(host, view);
    view->AddDirty();
    result = kFlagsReorder;
  }
  // The release ends both kinds of drag, whether or not something moved; otherwise later moves
  // would go on flipping eyes or showing the ghost.
  dragSource_ = -1;
  dragging_ = false;
  eyeDrag_ = false;
  return result;
}

int CDizovViewObject::OnDoubleClick(INaviHost* host, CDizovView* view) {
  doubleClick_ = true;
  if (pointerX_ < EW()) {
    // This call only uses up the flag just set, so the next OnMouseDown toggles the eye like the
    // first press. Right of the eye column the flag stays set and swallows that press.
    OnMouseDown(host, view, pointerX_, pointerY_, false);
    return -1;
  }
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  return CurrentPos(e != nullptr ? e->ActiveVectors() : nullptr);
}

}  // namespace kelm
