// The layers window's list: one row per listed layer of a document, topmost first, with eye,
// thumbnail or folder icon, mask thumbnail and link, name and detail lines, type and state
// icons, gear, selection and hover tints, and the drop marker of a layer drag.
//
// The panel owns no window: it draws into its own surface and hands it to the host's show
// callback at (0, Top()). The host lends its vertical scroll bar and icons, forwards resize,
// mouse (panel coordinates: the top offset already taken off y), double clicks and keys, and
// acts on the refresh flags and event records the handlers return.
//
// Rows come from the engine's UI list (layers whose folders are all open) on every redraw and
// hit test; positions handed out are list positions, layers are named by absolute index.
// Hit tests use the pointer of the last move, so a host sends a move at the press point first.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dizov/view/view_navigator.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/text/text_render.h"
#include "kelm/text/text_render_cache.h"

namespace kelm {

class CDizovEvent;
class CDizovLayer;
class CDizovView;
class IScrollBar;

// What the host is to do after a press or release (kind -1: nothing).
struct CDizovViewLayerEvent {
  static constexpr int kGear = 3;          // open the properties of index
  static constexpr int kRangeSelect = 4;   // select from the active layer to index
  static constexpr int kToggleSelect = 5;  // toggle index's selection flag
  static constexpr int kPickSelect = 6;    // selection from index2's pixels
  static constexpr int kPickSelectAdd = 7; // the same, added
  static constexpr int kDropped = 8;       // layers were dropped (see the panel's last drop)
  int kind = -1;
  int index = -1;
  int index2 = -1;
};

class CDizovViewLayer {
 public:
  // Where a drag would put the layers, relative to the row under the pointer.
  enum TDestType : int32_t {
    DEST_ABOVE = 0,        // above the row
    DEST_ONTO = 1,         // onto the row (into it when it is a folder)
    DEST_BELOW = 2,        // below the row
    DEST_BELOW_OUTER = 3,  // below the row, at the level of the row beneath
  };

  // One painted row.
  struct TDrawListInfo {
    int pos = -1;       // list position
    int abs = -1;       // absolute layer index
    int active = -1;    // the document's active index
    bool selected = false;
    int x = 0;          // indent
    int y = 0;          // top in the panel
    bool clipped = false;
    int depth = 0;
    int notLast = 0;    // 1 for every row but the bottom one
    TBpp32 lineColor = TBpp32::FromValue(0xFF202020u);
  };

  // Hover kinds of a row: nothing, pointer over the eye (with Shift), over a folder's icon.
  enum THoverKind : int32_t { HOVER_NONE = 0, HOVER_EYE = 1, HOVER_EYE_SHIFT = 2, HOVER_FOLDER = 3 };

  // Regions of a row (CurrentRegion).
  enum TRegion : int32_t { REGION_EYE = 0, REGION_FOLDER = 2, REGION_BODY = 3, REGION_INDENT = 4 };

  // The host shows the panel's surface with its top-left corner at (x, y) of its window.
  using TShow = std::function<void(const CImageViewWin32& image, int x, int y)>;

  static constexpr int kLayerIconSlots = 7;
  // Refresh flags of the layers window's host (TMainForm::FormUpdate bits).
  static constexpr int kFlagLayerView = 0x1;
  static constexpr int kFlagNavi = 0x20;
  static constexpr int kFlagObject = 0x80;
  static constexpr int kFlagDocView = 0x100;
  static constexpr int kFlagDocResize = 0x200;
  static constexpr int kFlagLayerResize = 0x800;

  CDizovViewLayer();
  ~CDizovViewLayer();
  CDizovViewLayer(const CDizovViewLayer&) = delete;
  CDizovViewLayer& operator=(const CDizovViewLayer&) = delete;

  // ---- Geometry (pixels at the interface scale) ----
  static int VISIBLE_W();  // eye column
  static int H();          // row height
  static int INDENT_X();   // per folder level
  static int CLIP_W();     // extra indent of a clipping or masking layer
  static int FOLDER_W();   // folder icon zone
  static int TX();         // left of the thumbnail column
  // Left edge of the gear column and the gear's top in a row; 0 without a gear icon.
  int GearLeft() const;
  int GearOfsY() const;

  // ---- Set-up by the host ----
  void Initialize(IScrollBar* bar, int top);
  void Initialize(int top) { top_ = top; }
  int Top() const { return top_; }
  bool DetailView() const { return detailView_; }
  void SetDetailView(bool on) { detailView_ = on; }
  // Lent icons, kept as given: type slots 0..6, pins 0..1, gear.
  void SetLayerIcon(const CImage32* icon, int slot);
  void SetPinIcon(const CImage32* icon, int n);
  void SetGearIcon(const CImage32* icon) { gear_ = icon; }
  // Copied and scaled to the interface scale.
  void SetDraftIcon(const CImage32* icon);
  void SetLockIcon(const CImage32* icon);
  void SetFolderIcon(const CImage32* icon, int slot);
  // Copied twice: as given, and with red, green and blue inverted for the dark theme.
  void SetClipIcon(const CImage32* icon);
  // At a scale other than 1.0: stretched by area cover to trunc(side x scale).
  static void ResizeIcon(CImage32& icon);

  // ---- Rows and hit tests ----
  static void LayerList(CDizovView* view, std::vector<CDizovLayer*>& layers, std::vector<int>& indices);
  // The absolute index of list position p: the layer count at or past the end, 0 below it and
  // without a view.
  static int AbsIndex(CDizovView* view, const std::vector<int>& indices, int p);
  static int AbsIndex(CDizovView* view, int p);
  static CDizovLayer* AbsLayer(CDizovView* view, int p, const std::vector<CDizovLayer*>& layers,
                               const std::vector<int>& indices);
  static int IndentOfs(CDizovView* view, int p);
  // List position under the last pointer position, -1 for none; offset: inside the row.
  int CurrentPos(CDizovView* view, int* offset = nullptr) const;
  int CurrentRegion(CDizovView* view) const;
  // The drop point of the drag under the pointer: the list position the layers go to, -1 for
  // none; rowPos the row under the pointer, kind where in it.
  int InsertPos(CDizovView* view, const std::vector<int>& indices, int* rowPos, TDestType* kind) const;
  bool GetInsertIndex(CDizovView* view, int& pos, int& abs, TDestType& kind, int& parent) const;
  bool GetInsertIndex(CDizovEvent* event, int& pos, int& abs, TDestType& kind, int& parent) const;
  // False until the pointer moved H/2 vertically from the press; then the engine decides.
  bool CanInsert(CDizovView* view, int abs, int source, int parent) const;
  int BarPos() const;

  // ---- Drawing ----
  // Resizes the surface and fits the bar to the rows; no redraw.
  void OnResize(CDizovView* view, int width, int height);
  // Redraws the whole panel and shows it (show may be empty); a null view gives an empty list.
  void UpdateView(const TShow& show, CDizovView* view);
  // Paints one row into the row image (called by UpdateView).
  void DrawList(CImageViewWin32& row, CDizovLayer* layer, CDizovView* view, TDrawListInfo* info,
                int hoverKind);
  // The name line and the detail line a row shows for the layer at absolute index abs.
  std::wstring NameText(CDizovView* view, const CDizovLayer* layer, int abs) const;
  std::wstring DetailText(const CDizovLayer* layer) const;
  // The detail line's label of a blend mode (empty for the modes without a name).
  static std::wstring ModeLabel(TBlendMode mode);
  // Kilobytes as the detail line shows them: above 9999 as megabytes with one decimal.
  static std::wstring SizeText(uint64_t kb);

  // ---- Mouse and keys (panel coordinates) ----
  // Press: redraws and shows the panel, except when the press is swallowed.
  int OnMouseDown(const TShow& show, CDizovEvent* event, int x, int y, TButtonType button,
                  CDizovViewLayerEvent* out);
  int OnMouseMove(CDizovView* view, int x, int y);
  int OnMouseUp(CDizovEvent* event, int x, int y, TButtonType button, CDizovViewLayerEvent* out);
  // The layer whose properties to open, or -1; called before the press of a double click.
  int OnDoubleClick(CDizovEvent* event);
  void OnKeyDown(CDizovView* view);
  void OnKeyUp() { thumbPick_ = -1; }
  void UpdateThumbIndex(CDizovView* view, int p, int x);
  static bool KeyActiving();
  static bool KeyMultiSelecting();
  static bool KeyInvertSelecting();

  // ---- State the host and tests read ----
  CImageViewWin32& Surface() { return image_; }
  const CImageViewWin32& Surface() const { return image_; }
  bool Pressed() const { return pressed_; }
  bool Dragging() const { return dragging_; }
  int DragSource() const { return dragSource_; }
  int PendingActivation() const { return pendingActive_; }
  int HoverPos() const { return hover_; }
  int PreviewLayer() const { return previewLayer_; }
  bool DropPossible() const { return dropPossible_; }
  int ThumbPick() const { return thumbPick_; }
  bool EyeDragging() const { return eyeDrag_; }
  bool Swallowing() const { return swallow_; }
  int PointerX() const { return pointerX_; }
  int PointerY() const { return pointerY_; }
  const NRECT& ThumbRect() const { return thumbRect_; }
  const NRECT& MaskRect() const { return maskRect_; }
  const NRECT& LinkRect() const { return linkRect_; }
  // Source, destination, destination kind and parent of the last drop.
  const std::array<int, 4>& LastDrop() const { return lastDrop_; }
  // The drop marker of the last redraw: 0 none, 1 line, 2 box around a folder.
  int DropMarker() const { return dropMarker_; }

 private:
  int Rows(CDizovView* view) const;
  int HoverKind(CDizovView* view, const std::vector<CDizovLayer*>& layers,
                const std::vector<int>& indices) const;
  // The label's coverage through the label cache; valid until the next call.
  const CImage8& Label(const std::wstring& text, int size, bool bold);
  static void DrawLabel(CImage32& image, const CImage8& label, int x, int y, TBpp32 colour);
  void DrawThumb(CImageViewWin32& row, CDizovLayer* layer, const TDrawListInfo& info, bool hovered,
                 int hoverKind, NRECT& thumb);
  void DrawMask(CImageViewWin32& row, CDizovLayer* layer, const TDrawListInfo& info, bool hovered,
                const NRECT& thumb);
  void DrawTexts(CImageViewWin32& row, CDizovLayer* layer, CDizovView* view, const TDrawListInfo& info);
  void DrawRightItems(CImageViewWin32& row, CDizovLayer* layer, const TDrawListInfo& info, bool hovered);
  void DrawFolderPreview(CImageViewWin32& row, CDizovView* view, const TDrawListInfo& info);
  // The line or box at drop point a of n rows; rowAbs is the row under the pointer.
  void DrawDropMarker(CDizovView* view, int n, int a, int rowAbs, TDestType kind);
  // The eye press: flips visibility and adds the changed area to the view.
  int PressEye(CDizovEvent* event, int a);

  IScrollBar* bar_ = nullptr;
  CTextRender text_;
  CTextRenderCache labels_;
  bool detailView_ = true;
  int top_ = 0;
  CImageViewWin32 image_;
  CImageViewWin32 row_;
  bool pressed_ = false;
  int pointerX_ = -1, pointerY_ = -1;
  int pressX_ = 0, pressY_ = 0;
  bool dragging_ = false;
  int dragSource_ = -1;
  int dragSourcePos_ = -1;
  bool swallow_ = false;
  int pendingActive_ = -1;
  int previewLayer_ = -1;
  int hover_ = -1;
  bool dropPossible_ = false;
  int dropMarker_ = 0;
  int thumbPick_ = -1;
  bool eyeDrag_ = false;
  std::vector<bool> pressVisible_;
  std::vector<bool> touched_;
  std::array<const CImage32*, kLayerIconSlots> layerIcons_{};
  std::array<const CImage32*, 2> pins_{};
  const CImage32* gear_ = nullptr;
  CImage32 draft_;
  CImage32 lock_;
  CImage32 clip_;
  CImage32 clipInv_;
  std::array<CImage32, 2> folders_;
  NRECT thumbRect_;
  NRECT maskRect_;
  NRECT linkRect_;
  std::array<int, 4> lastDrop_{-1, -1, -1, -1};
  std::vector<CDizovLayer*> rowLayers_;
  std::vector<int> rowIndices_;
};

}  // namespace kelm
