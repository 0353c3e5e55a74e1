// The brush window's list: the brushes of one brush list in named, foldable groups, as compact
// text rows or as tall rows with a stroke thumbnail, with selection, drag reorder and regrouping,
// a gear on the active or hovered row, and the large stroke preview of the active brush in a
// second surface.
//
// The panel owns no window and no brushes: the host form lends its brush and group vectors, the
// active index, its scroll position store and its vertical scroll bar, shows the two surfaces
// (the list at (0, Top())), forwards mouse, resize and timer events in its client coordinates and
// acts on the codes the mouse handlers return.
//
// Thumbnails are dear: a repaint only draws those already cached and notes which rows it showed;
// the host's timer (OnTimer) renders the rows that stayed on screen unrepainted for 300 ms, at
// most until 50 ms of work are spent in one tick, into 256 slots keyed by the brush's serial and
// replaced least recently used first.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dizov/file/brush_list_file.h"
#include "dizov/view/view_navigator.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/text/text_render.h"
#include "kelm/text/text_render_cache.h"

namespace kelm {

class IScrollBar;

class CDizovBrushListView {
 public:
  static constexpr int kThumbSlots = 256;
  static constexpr uint64_t kThumbDueMs = 300;    // on screen this long before rendering
  static constexpr uint64_t kThumbBudgetMs = 50;  // work per timer tick

  // What the host does after a release.
  enum TMouseCode : int32_t { CODE_NONE = 0, CODE_SELECTED = 1, CODE_GEAR = 2 };
  using TMouseResult = std::pair<int32_t, int32_t>;  // code, brush index

  // A thumbnail row of the last repaint. The brush is named by its index and serial, so that a
  // vector the host changed in between is never read through a stale pointer.
  struct DisplayedInfo {
    int index = -1;
    int32_t serial = -1;
    uint64_t tick = 0;
  };

  // Stroke pictures: the list's thumbnail, its quick form and the large preview of the active
  // brush (info null when no brush is active). The brush engine's previews by default.
  using TRenderer = void (*)(CBrushInfo* info, CImage32& image, int seed);
  struct Renderers {
    TRenderer list = nullptr;
    TRenderer listFast = nullptr;
    TRenderer preview = nullptr;
  };
  static Renderers EngineRenderers();

  // Drawn beside a thumbnail label: the brush's type colour (class-wide switch).
  static bool g_showTypeRect;

  CDizovBrushListView();
  CDizovBrushListView(const CDizovBrushListView&) = delete;
  CDizovBrushListView& operator=(const CDizovBrushListView&) = delete;

  void SetRenderers(const Renderers& r) { renderers_ = r; }

  // ---- Set-up by the host ----
  // Lends the lists, fits and clamps the bar, then puts it at the stored scroll position.
  void Initialize(IScrollBar* bar, int top, std::vector<CBrushInfo>* brushes,
                  std::vector<CBrushListGroup>* groups, int* active, int* scrollStore);
  // Keeps the bar.
  void Initialize(int top, std::vector<CBrushInfo>* brushes, std::vector<CBrushListGroup>* groups,
                  int* active, int* scrollStore);
  void UpdateScrollbar();
  int OnResize(int listWidth, int listHeight, int previewWidth, int previewHeight);
  void SetIconGear(const CImage32* icon) { gear_ = icon; }
  void UpdateSeed();
  void SetTop(int top) { top_ = top; }
  int Top() const { return top_; }
  void SetPreviewEnabled(bool on) { previewEnabled_ = on; }
  bool PreviewEnabled() const { return previewEnabled_; }
  void SetViewMode(int mode) { viewMode_ = mode; }
  int ViewMode() const { return viewMode_; }

  std::vector<CBrushInfo>* List() { return brushes_; }
  int BarPos() const;
  void SaveScrollPos();
  void SetEndScrollbar();

  // ---- Indices ----
  void ForceActiveIndex();
  void SetActiveIndex(int i);
  void ClearIndex();
  int ActiveIndex() const { return active_ != nullptr ? *active_ : -1; }
  void SetOnIndex(int i);
  void SetOnIndexGroup(int i);
  int HoverIndex() const { return hover_; }
  int HoverGroup() const { return hoverGroup_; }
  bool HoverOnGroup() const { return hoverOnGroup_; }
  int PrevIndex() const { return OrderNeighbour(-1); }
  int NextIndex() const { return OrderNeighbour(1); }
  std::vector<int> GetGroup(int g) const;

  // ---- Rows ----
  int HL() const;          // row height of the mode
  static int HL1();        // text rows
  static int HL2();        // thumbnail rows
  static int GI();         // indent of grouped brushes
  int ThumbWidth() const { return 5 * HL(); }
  int ThumbHeight() const { return HL(); }
  int ListNum() const;
  int ListHeight() const { return ListNum() * HL(); }
  // Every shown brush in display order, with those of folded groups and without headers.
  std::vector<int> GetIndexOrder() const;
  // Row of brush i (-1 when not shown); with the pointer on a header, the row of header i.
  int IndexToOrder(int i) const;
  int GearLeft() const;
  int GearOfsY() const;
  bool CanDragInsert() const { return travel_ > int(HL() * 0.65); }
  static TBpp32 ThumbColor(TBrushType type);

  // Brush or header under a point of the host's client area (header: onGroup set, the group's
  // index); -1 for none.
  int GetIndex(int x, int y, bool& onGroup) const;
  int OnIndex(int x, int y, bool& onGroup) const {
    onGroup = false;
    return GetIndex(x, y, onGroup);
  }

  // ---- Drawing ----
  void UpdateView(bool disabled);
  void UpdateBrushPreview();
  CImageViewWin32& ListSurface() { return list_; }
  CImageViewWin32& PreviewSurface() { return preview_; }
  const std::vector<DisplayedInfo>& Displayed() const { return displayed_; }

  // ---- Thumbnail cache ----
  void InitCache();
  void InitCache(int slot);
  void ClearThumbCache() { InitCache(); }
  void ClearThumbCache(const CBrushInfo* brush);
  void UpdateThumbCache(CBrushInfo* brush);
  CImage32* GetCache(CBrushInfo* brush, int* slot, bool create, bool* created);
  void CreateCache(int slot, CBrushInfo* brush, int32_t serial, bool fast);
  int CacheSlotOf(int32_t serial) const;
  int32_t CacheKey(int slot) const { return keys_[size_t(slot)]; }
  uint64_t CacheStamp(int slot) const { return stamps_[size_t(slot)]; }
  bool OnTimer();

  // ---- Mouse (button: BUTTON_RIGHT for the right button, BUTTON_LEFT for any other) ----
  TMouseResult OnMouseDown(int x, int y, TButtonType button);
  int OnMouseMove(int x, int y, TButtonType button);
  TMouseResult OnMouseUp(int x, int y, TButtonType button);
  void OnDoubleClick() { swallow_ = true; }
  bool Pressed() const { return pressed_; }
  int PressedIndex() const { return pressedIndex_; }
  int Travel() const { return travel_; }

 private:
  struct Row {
    bool header = false;
    int index = -1;  // group or brush
  };
  int Count() const { return brushes_ != nullptr ? int(brushes_->size()) : 0; }
  int GroupCount() const { return groups_ != nullptr ? int(groups_->size()) : 0; }
  int GroupSize(int g) const;
  // The brush step places from the active one in the index order; -1 past either end or with
  // fewer than two brushes.
  int OrderNeighbour(int step) const;
  void BuildRows(std::vector<Row>& rows, bool withFolded) const;
  int Scroll() const { return BarPos(); }

  void DrawHeader(int g, int y);
  void DrawItem(CImageViewWin32& surface, int index, int x, int y, bool active, bool hover);
  void DrawItemString(CImage32& row, const CBrushInfo& b, bool active);
  void DrawItemPreview(CImage32& row, int index, int x, bool active);
  void DrawGear(CImage32& row, int xOffset, bool active, bool hover);
  void DrawTriangle(CImage32& image, int cx, int cy, int radius, double rotation, int opacity);
  void DrawTypeSquare(CImage32& row, int x, int y, int side, TBrushType type);
  // The coverage of a label in the row font at this size, through the label cache; valid until
  // the next call.
  const CImage8& Label(const std::wstring& text, int size, bool bold);
  void DrawLabel(CImage32& image, const CImage8& label, int x, int y, TBpp32 colour);
  std::wstring SizeLabel(const CBrushInfo& b) const;
  std::wstring NameLabel(const CBrushInfo& b) const;
  int LruSlot() const;

  IScrollBar* bar_ = nullptr;
  CTextRender text_;
  CTextRenderCache labels_;
  std::array<CImage32, kThumbSlots> thumbs_;
  int top_ = 0;
  bool previewEnabled_ = true;
  int viewMode_ = 0;
  std::array<uint64_t, kThumbSlots> stamps_{};
  std::array<int32_t, kThumbSlots> keys_{};
  std::vector<DisplayedInfo> displayed_;
  uint64_t seed_ = 0;
  std::vector<CBrushInfo>* brushes_ = nullptr;
  std::vector<CBrushListGroup>* groups_ = nullptr;
  int* active_ = nullptr;
  int* scrollStore_ = nullptr;
  CImageViewWin32 list_;
  CImageViewWin32 preview_;
  int lastX_ = 0, lastY_ = 0;
  bool pressed_ = false;
  int pressedIndex_ = -1;
  bool swallow_ = false;
  int travel_ = 0;
  int hover_ = -1;
  int hoverGroup_ = -1;
  bool hoverOnGroup_ = false;
  const CImage32* gear_ = nullptr;
  Renderers renderers_;
  CImage32 row_;  // the row being drawn, kept between rows for its block
  std::vector<Row> rows_;
};

}  // namespace kelm
