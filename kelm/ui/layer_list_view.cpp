/*
 * Lays out, hit-tests and paints a scrolling list of layer rows, drawn topmost first although list
 * position 0 is the bottom row. LayerList() refills two parallel lists, layers and absolute
 * indices, from the engine; the hit tests and UpdateView() combine them with the scroll bar
 * position and the stored pointer. During a drag InsertPos() picks the gap under the pointer,
 * GetInsertIndex() turns it into an absolute index and a parent, and UpdateView() derives the drop
 * marker from both. UpdateView() paints visible rows through DrawList() into row_, copies them to
 * image_ and hands that to the show callback.
 */
#include "kelm/ui/layer_list_view.h"

#include <cstdlib>

#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/scroll_helpers.h"

namespace kelm {

namespace {

// Key code given to IsKeydown() to tell HOVER_EYE_SHIFT from HOVER_EYE.
constexpr uint16_t kLayerListShift = 0x10;

int LayerListM(int n) { return CDizov::MagInt(n); }

// Null for a null view as well as for a view whose Core() is null, so callers need only one test.
CDizovEngine* LayerListEngine(CDizovView* view) { return view != nullptr ? view->Core() : nullptr; }

}  // namespace

// Both surfaces start at 1 x 1: OnResize() gives image_ its real size, and UpdateView() fits row_
// to it.
CDizovViewLayer::CDizovViewLayer() : image_(1, 1), row_(1, 1) {
  text_.SetAA(true);
  // A screenful of rows shows about two labels each; the rest is headroom for scrolling.
  labels_.SetMax(96);
  draft_.Free();
  lock_.Free();
  clip_.Free();
  clipInv_.Free();
  for (CImage32& f : folders_) f.Free();
}

// The scroll bar and the type, pin and gear icons are lent pointers and are not deleted here; the
// host must keep them alive while the panel uses them.
CDizovViewLayer::~CDizovViewLayer() = default;

// ---- Geometry ----

int CDizovViewLayer::VISIBLE_W() { return LayerListM(20); }
int CDizovViewLayer::H() { return LayerListM(40); }
int CDizovViewLayer::INDENT_X() { return LayerListM(20); }
int CDizovViewLayer::CLIP_W() { return LayerListM(10); }
int CDizovViewLayer::FOLDER_W() { return LayerListM(41); }
// With LayerListM() returning its argument this is 20 + 2 + 20 / 4 = 27.
int CDizovViewLayer::TX() { return LayerListM(20) + LayerListM(2) + LayerListM(20) / 4; }

int CDizovViewLayer::GearLeft() const {
  return gear_ != nullptr ? image_.Width() - 4 - gear_->Width() : 0;
}

// Centres the gear in the row, one pixel lower: a row height of 40 and a gear 16 high give 20 - 8
// + 1 = 13.
int CDizovViewLayer::GearOfsY() const {
  return gear_ != nullptr ? H() / 2 - gear_->Height() / 2 + 1 : 0;
}

// ---- Set-up ----

void CDizovViewLayer::Initialize(IScrollBar* bar, int top) {
  bar_ = bar;
  top_ = top;
}

void CDizovViewLayer::SetLayerIcon(const CImage32* icon, int slot) {
  // An out-of-range slot is ignored; a null icon empties the slot.
  if (slot >= 0 && slot < kLayerIconSlots) layerIcons_[size_t(slot)] = icon;
}

void CDizovViewLayer::SetPinIcon(const CImage32* icon, int n) {
  if (n >= 0 && n < 2) pins_[size_t(n)] = icon;
}

namespace {

void LayerListCopyIcon(CImage32& dst, const CImage32* src) {
  // A null source keeps the icon set earlier instead of clearing it.
  if (src == nullptr) return;
  dst.Copy(*src);
  CDizovViewLayer::ResizeIcon(dst);
}

}  // namespace

void CDizovViewLayer::SetDraftIcon(const CImage32* icon) { LayerListCopyIcon(draft_, icon); }
void CDizovViewLayer::SetLockIcon(const CImage32* icon) { LayerListCopyIcon(lock_, icon); }

void CDizovViewLayer::SetFolderIcon(const CImage32* icon, int slot) {
  if (slot == 0 || slot == 1) LayerListCopyIcon(folders_[size_t(slot)], icon);
}

void CDizovViewLayer::SetClipIcon(const CImage32* icon) {
  if (icon == nullptr) return;
  LayerListCopyIcon(clip_, icon);
  // Taken from the unscaled source, not from clip_, which is already resized; otherwise the scale
  // would be applied twice.
  clipInv_.Copy(*icon);
  for (int y = 0; y < clipInv_.Height(); ++y) {
    for (int x = 0; x < clipInv_.Width(); ++x) {
      const TBpp32 c = clipInv_.PixelGetNC(x, y);
      // The mask flips the low 24 bits and leaves the top byte as it was, so inverting the colours
      // does not alter alpha.
      clipInv_.PixelSetNC(x, y, TBpp32::FromValue(c.Value() ^ 0x00FFFFFFu));
    }
  }
  ResizeIcon(clipInv_);
}

void CDizovViewLayer::ResizeIcon(CImage32& icon) {
  const double scale = CDizov::UIMag();
  if (scale == 1.0 || icon.Width() <= 0 || icon.Height() <= 0) return;
  // Stretch() needs the old pixels as its source while icon is the destination, so they are copied
  // before Resize().
  const CImage32 old(icon);
  icon.Resize(int(icon.Width() * scale), int(icon.Height() * scale));
  Stretch(&icon, &old, 0, 0, icon.Width(), icon.Height(), STRETCH_AREA_COVER, nullptr);
}

// ---- Rows ----

void CDizovViewLayer::LayerList(CDizovView* view, std::vector<CDizovLayer*>& layers,
                                std::vector<int>& indices) {
  // Cleared first, so that without an engine the caller gets empty lists rather than leftovers
  // from an earlier call.
  layers.clear();
  indices.clear();
  if (CDizovEngine* e = LayerListEngine(view)) e->UILayerList(layers, indices);
}

int CDizovViewLayer::AbsIndex(CDizovView* view, const std::vector<int>& indices, int p) {
  const CDizovEngine* e = LayerListEngine(view);
  return e != nullptr ? e->LayerIndexAbs(indices, p) : 0;
}

int CDizovViewLayer::AbsIndex(CDizovView* view, int p) {
  std::vector<CDizovLayer*> layers;
  std::vector<int> indices;
  LayerList(view, layers, indices);
  return AbsIndex(view, indices, p);
}

CDizovLayer* CDizovViewLayer::AbsLayer(CDizovView* view, int p,
                                       const std::vector<CDizovLayer*>& layers,
                                       const std::vector<int>& indices) {
  // p must fit both lists, because callers use the same position to read indices.
  if (view == nullptr || p < 0 || size_t(p) >= layers.size() || size_t(p) >= indices.size()) {
    return nullptr;
  }
  return layers[size_t(p)];
}

int CDizovViewLayer::IndentOfs(CDizovView* view, int p) {
  CDizovEngine* e = LayerListEngine(view);
  if (e == nullptr) return 0;
  bool clipped = false;
  const int depth = e->LayerIndent(AbsIndex(view, p), &clipped);
  // With INDENT_X() 20 and CLIP_W() 10, a clipped layer at depth 2 starts at 2 * 20 + 10 = 50.
  return depth * INDENT_X() + (clipped ? CLIP_W() : 0);
}

int CDizovViewLayer::Rows(CDizovView* view) const {
  std::vector<CDizovLayer*> layers;
  std::vector<int> indices;
  LayerList(view, layers, indices);
  return int(indices.size());
}

int CDizovViewLayer::BarPos() const { return ScrollBarPos(bar_); }

// Rows count down the screen and positions count up from the bottom. With 5 rows of height 40, the
// bar at 30 and the pointer at y 15, 45 / 40 is row 1, the offset is 5 and the position is 5 - 1 -
// 1 = 3.
int CDizovViewLayer::CurrentPos(CDizovView* view, int* offset) const {
  const int y = pointerY_;
  if (y < 0 || y >= image_.Height()) return -1;
  const int s = BarPos();
  const int h = H();
  if (offset != nullptr) *offset = (y + s) % h;
  const int row = (y + s) / h;
  const int n = view != nullptr ? Rows(view) : 0;
  return row >= 0 && row < n ? n - 1 - row : -1;
}

int CDizovViewLayer::CurrentRegion(CDizovView* view) const {
  const int p = CurrentPos(view);
  if (p == -1) return -1;
  std::vector<CDizovLayer*> layers;
  std::vector<int> indices;
  LayerList(view, layers, indices);
  const int ix = IndentOfs(view, p);
  const int x = pointerX_;
  // The tests run from left to right, each relying on the previous one having ruled out smaller x
  // values.
  if (x < ix) return REGION_INDENT;
  if (x < ix + LayerListM(20)) return REGION_EYE;
  const CDizovLayer* l = AbsLayer(view, p, layers, indices);
  if (l != nullptr && l->IsFolder() && x < ix + LayerListM(20) + LayerListM(20) / 4 + LayerListM(41)) {
    return REGION_FOLDER;
  }
  return REGION_BODY;
}

int CDizovViewLayer::InsertPos(CDizovView* view, const std::vector<int>& indices, int* rowPos,
                               TDestType* kind) const {
  *rowPos = -1;
  *kind = DEST_ABOVE;
  const int y = pointerY_;
  // Without a drag source, or with the pointer off the rows, there is no drop point; rowPos is
  // then -1 too.
  if (dragSource_ == -1 || y < 0 || y >= image_.Height() || CurrentPos(view) == -1) return -1;
  const int h = H();
  const int row = (y + BarPos()) / h;
  const int n = view != nullptr ? int(indices.size()) : 0;
  if (row < 0 || row > n) return -1;
  *rowPos = n - row - 1;
  const int o = (y + BarPos()) % h;
  // For a height of 40, third is 13: offsets 0 to 12 are above, 13 to 26 onto, 27 to 32 below and
  // 33 to 39 below at the outer level.
  const int third = h / 3;
  if (o < third) {
    *kind = DEST_ABOVE;
    // The gap over a row is the next higher list position; the other kinds return the row's own
    // position.
    return *rowPos + 1;
  }
  if (o <= third * 2) {
    *kind = DEST_ONTO;
  } else if (o <= third * 2 + h / 6) {
    *kind = DEST_BELOW;
  } else {
    *kind = DEST_BELOW_OUTER;
  }
  return *rowPos;
}

bool CDizovViewLayer::GetInsertIndex(CDizovEvent* event, int& pos, int& abs, TDestType& kind,
                                     int& parent) const {
  return GetInsertIndex(event != nullptr ? event->view : nullptr, pos, abs, kind, parent);
}

// On failure pos, abs and parent are all -1. On success parent can still be -1, as it is for
// DEST_ABOVE, which neither parent branch below handles.
bool CDizovViewLayer::GetInsertIndex(CDizovView* view, int& pos, int& abs, TDestType& kind,
                                     int& parent) const {
  pos = abs = parent = -1;
  CDizovEngine* e = LayerListEngine(view);
  std::vector<CDizovLayer*> layers;
  std::vector<int> indices;
  LayerList(view, layers, indices);
  int rowPos = -1;
  pos = InsertPos(view, indices, &rowPos, &kind);
  if (pos == -1 || e == nullptr) return false;
  abs = e->LayerIndexAbs(indices, pos);
  const int rowAbs = e->LayerIndexAbs(indices, rowPos);
  const CDizovLayer* at = e->LayerAt(abs);
  // Hidden members are missing from the list, so the index is taken from the next listed row
  // instead. With a closed folder at index 5, members at 2 to 4 and the next row at 1, abs becomes
  // 2, which keeps the drop from landing between the folder and its members.
  if (kind != DEST_ONTO && at != nullptr && at->IsFolder() && !at->OpenFolder()) {
    // A closed folder's members sit below it: the gap goes above them all.
    abs = pos > 0 ? e->LayerIndexAbs(indices, pos - 1) + 1 : 0;
  }
  const int count = e->LayerNum();
  // lower is the layer one absolute index beneath the row under the pointer, upper that row's own
  // layer; either is null past an end of the stack.
  const CDizovLayer* lower = rowAbs >= 1 && rowAbs <= count ? e->LayerAt(rowAbs - 1) : nullptr;
  const CDizovLayer* upper = rowAbs >= 0 && rowAbs < count ? e->LayerAt(rowAbs) : nullptr;
  // DEST_BELOW_OUTER joins the parent of the layer beneath, while DEST_BELOW stays with the row's
  // own parent. At index 0 nothing lies beneath, so only DEST_BELOW finds a parent there.
  if (kind == DEST_BELOW || kind == DEST_BELOW_OUTER) {
    if (lower != nullptr) parent = lower->ParentID();
    if (kind == DEST_BELOW) {
      if (lower != nullptr && upper != nullptr && lower->ParentID() != upper->ParentID()) {
        parent = upper->ParentID();
      }
      if (rowAbs == 0 && upper != nullptr) parent = upper->ParentID();
    }
  }
  if (kind == DEST_ONTO && upper != nullptr) {
    if (lower != nullptr && parent == -1 && lower->ParentID() != upper->ParentID()) {
      parent = upper->ParentID();
    }
    // Comes last so that a folder as target overrides any parent chosen above: the layers go
    // inside it.
    if (upper->IsFolder()) parent = upper->ID();
  }
  return true;
}

bool CDizovViewLayer::CanInsert(CDizovView* view, int abs, int source, int parent) const {
  // UpdateView() applies the same distance test before it shows a marker; change both together, or
  // the marker and the drop will disagree.
  if (std::abs(pointerY_ - pressY_) < H() / 2) return false;
  const CDizovEngine* e = LayerListEngine(view);
  return e != nullptr && e->CanLayerInsert(abs, source, parent);
}

// ---- Drawing ----

void CDizovViewLayer::OnResize(CDizovView* view, int width, int height) {
  image_.Resize(width, height);
  // The surface is resized whatever the view is; a null view fits the bar to zero rows.
  FitScrollBar(bar_, view != nullptr ? Rows(view) : 0, H(), height);
  ForceScrollBar(bar_);
}

int CDizovViewLayer::HoverKind(CDizovView* view, const std::vector<CDizovLayer*>& layers,
                               const std::vector<int>& indices) const {
  const int h = hover_;
  // hover_ was stored earlier and the list may have shrunk since, so it is checked before it
  // indexes anything.
  if (h == -1 || view == nullptr || h >= int(indices.size())) return HOVER_NONE;
  const CDizovLayer* l = AbsLayer(view, h, layers, indices);
  if (l == nullptr) return HOVER_NONE;
  // Not null here: without an engine the lists are empty and the function has already returned.
  CDizovEngine* e = LayerListEngine(view);
  bool clipped = false;
  const int depth = e->LayerIndent(indices[size_t(h)], &clipped);
  const int ix = depth * INDENT_X() + (clipped ? CLIP_W() : 0);
  const int x = pointerX_;
  if (ix <= x && x < ix + LayerListM(20)) return IsKeydown(kLayerListShift) ? HOVER_EYE_SHIFT : HOVER_EYE;
  if (l->IsFolder() && x >= ix + LayerListM(20)) {
    return x < ix + LayerListM(20) + LayerListM(41) ? HOVER_FOLDER : HOVER_NONE;
  }
  return HOVER_NONE;
}

void CDizovViewLayer::UpdateView(const TShow& show, CDizovView* view) {
  // Reset before anything is decided, so a redraw without a view or a valid drop leaves no marker
  // from the last one.
  dropPossible_ = false;
  dropMarker_ = 0;
  thumbRect_ = maskRect_ = linkRect_ = NRECT();
  image_.Fill(CDizovUI::ListOutside());

  CDizovEngine* e = LayerListEngine(view);
  // Kept between redraws for their blocks: a long stack would allocate them anew every time.
  std::vector<CDizovLayer*>& layers = rowLayers_;
  // InsertPos() and GetInsertIndex() count or list rows in vectors of their own, so these stay
  // intact for the loop below.
  std::vector<int>& indices = rowIndices_;
  LayerList(view, layers, indices);
  const int n = int(indices.size());

  int rowPos = -1;
  TDestType kind = DEST_ABOVE;
  const int a = InsertPos(view, indices, &rowPos, &kind);
  const int rowAbs = rowPos >= 0 && rowPos < n ? indices[size_t(rowPos)] : -1;
  const int hoverKind = HoverKind(view, layers, indices);

  // The marker is worked out afresh on every redraw: the stack may have changed under the drag.
  if (a != -1 && e != nullptr) {
    const int target = e->LayerIndexAbs(indices, a);
    int pos = -1, abs = -1, parent = -1;
    TDestType k = DEST_ABOVE;
    if (GetInsertIndex(view, pos, abs, k, parent) && std::abs(pointerY_ - pressY_) >= H() / 2 &&
        e->CanLayerInsert(target, dragSource_, parent)) {
      const CDizovLayer* t = e->LayerAt(target);
      // For DEST_ONTO the target is the row under the pointer itself, so a folder there gets the
      // box; everything else gets the line.
      dropMarker_ = k == DEST_ONTO && t != nullptr && t->IsFolder() ? 2 : 1;
      dropPossible_ = true;
    }
  }

  const int w = image_.Width();
  const int h = H();
  if (row_.Width() != w || row_.Height() != h) row_.Resize(w, h);
  const int s = BarPos();
  const int active = e != nullptr ? e->ActiveIndex() : -1;
  int lastIndent = 0;
  bool firstPainted = true;
  // Goes from the top row down, because each separator line needs the indent of the row painted
  // before it.
  for (int p = n - 1; p >= 0; --p) {
    const int i = n - 1 - p;
    TDrawListInfo info;
    // With the bar at 30 and a height of 40, the top row lies at -30 and is still partly visible;
    // the next one starts at 10.
    info.y = i * h - s;
    // Only the rows on screen cost anything: a long stack scrolls past most of them.
    if (info.y + h <= 0 || info.y >= image_.Height()) continue;
    info.pos = p;
    info.abs = indices[size_t(p)];
    info.active = active;
    info.selected = info.abs == active || e->Flag(info.abs);
    info.depth = e->LayerIndent(info.abs, &info.clipped);
    info.x = info.depth * INDENT_X() + (info.clipped ? CLIP_W() : 0);
    info.notLast = p == 0 ? 0 : 1;
    row_.Fill(CDizovUI::ListBG());
    DrawList(row_, layers[size_t(p)], view, &info, hoverKind);
    // Whitens the rows being moved, but only while the drop is possible.
    if (dragging_ && dropMarker_ != 0 && info.selected) {
      row_.Fill(0, 0, w, h, TBpp32::FromValue(0xFFFFFFFFu), 128);
    }
    image_.Blt(info.x, info.y, &row_, 0, 0, w, h);
    // The line starts at the indent of the row above, so under a row indented by 20 it begins at
    // 20 even if this row starts at 40. The first painted row has none above and gets a full line.
    const int lineFrom = firstPainted ? 0 : lastIndent;
    image_.Fill(lineFrom, info.y, w - lineFrom, 1, info.lineColor);
    lastIndent = info.x;
    firstPainted = false;
    // The clip icon belongs in the strip left of info.x, outside row_, so it goes straight onto
    // image_ after the row is copied.
    if (info.clipped) {
      const bool dark = CDizov::DarkMode();
      const CImage32& icon = dark ? clipInv_ : clip_;
      CBltInfo<TBpp32> rec;
      // Multiplying by white and adding black both leave the ground unchanged, which is why the
      // dark theme pairs BLT_ADD with the inverted icon.
      rec.type = dark ? BLT_ADD : BLT_MUL;
      BltRect(&rec, image_, LayerListM(5) + info.depth * INDENT_X() - LayerListM(10) / 2,
              info.y + LayerListM(18), icon, 0, 0, icon.Width(), icon.Height());
    }
  }

  // Drawn after the rows, which would otherwise paint over it.
  if (dropMarker_ != 0) DrawDropMarker(view, n, a, rowAbs, kind);
  if (show) show(image_, 0, top_);
}

void CDizovViewLayer::DrawDropMarker(CDizovView* view, int n, int a, int rowAbs, TDestType kind) {
  // Called only with a marker set, which UpdateView() does only when there is an engine, so no
  // null test is needed.
  CDizovEngine* e = LayerListEngine(view);
  const int h = H();
  // At the outer level the marker takes the indent of the layer beneath, matching the parent
  // GetInsertIndex() picks.
  const int depthAt = kind == DEST_BELOW_OUTER ? rowAbs - 1 : rowAbs;
  const int l = (depthAt >= 0 ? e->LayerIndent(depthAt, nullptr) : 0) * INDENT_X();
  // The bottom edge of position a. With 5 rows of height 40, a = 3 and the bar at 30, it is 200 -
  // 120 - 30 = 50.
  const int gy = n * h - a * h - BarPos();
  const TBpp32 blue = UIColorHighlight3();
  const int w = image_.Width();
  if (dropMarker_ == 1) {
    CDizov::DrawInsertLine(&image_, l, gy, w, blue);
    return;
  }
  static constexpr int kFrames[5][2] = {{0, 162}, {-1, 162}, {-2, 128}, {-3, 64}, {-4, 48}};
  // gy is the target row's bottom edge, so the box starts one row height higher.
  for (const auto& f : kFrames) CDizovUI::DrawBox(&image_, l, gy - h, w - l, h, f[0], blue, f[1]);
}

}  // namespace kelm
