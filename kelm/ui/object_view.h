// The object window's panel. Over a vector layer edited as a layer it lists the layer's objects,
// one row each with the frontmost on top: eye, thumbnail, kind and name, colour chips. Presses
// show and hide objects (an eye drag flips each object it crosses once), select with Ctrl and
// Shift, and a drag moves one object in the stacking order as one undo step. Over any other
// layer it is an information view of the raster layer: histograms, the binarisation or halftone
// preview and a thumbnail (object_view_raster.cpp).
//
// The panel owns no window: it draws into its own surface and shows it through the host's
// Display at (0, 0). The host forwards resize, mouse and double-click events in panel pixels,
// lends a scroll bar and eleven kind icons, and hands the returned refresh flags to its frame.
// A press acts on the row of the last move, so hosts send a move at the press point first.
// User-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "dizov/undo/refresh_flags.h"
#include "kelm/base/class_array.h"
#include "kelm/image/img_view.h"

namespace kelm {

class CDither;
class CDizovLayer;
class CDizovUndo;
class CDizovVector;
class CDizovView;
class CImage16;
class CImage64;
class CImage8;
class INaviHost;
class IScrollBar;

class CDizovViewObject {
 public:
  using TList = class_array_sel<CDizovVector, 1024>;

  static constexpr int kIcons = 11;
  // Refresh flags for the frame (0x110, 0x100, 0x120, 0x9A0).
  static constexpr uint16_t kFlagsEye = FORM_UPDATE_DOCUMENT | FORM_UPDATE_NAVIGATOR;
  static constexpr uint16_t kFlagsSelect = FORM_UPDATE_DOCUMENT;
  static constexpr uint16_t kFlagsEyeDrag = FORM_UPDATE_DOCUMENT | FORM_UPDATE_NAVIGATOR_RESIZE;
  static constexpr uint16_t kFlagsReorder = FORM_UPDATE_LAYER_RESIZE | FORM_UPDATE_DOCUMENT |
                                            FORM_UPDATE_OBJECT_RESIZE |
                                            FORM_UPDATE_NAVIGATOR_RESIZE;
  static_assert(kFlagsReorder == 0x9A0);

  CDizovViewObject();
  ~CDizovViewObject();
  CDizovViewObject(const CDizovViewObject&) = delete;
  CDizovViewObject& operator=(const CDizovViewObject&) = delete;

  // Row height and eye column width in screen pixels.
  static int RH();
  static int EW();
  // The raster view's band height.
  static int BandHeight();

  void Initialize(IScrollBar* bar) { bar_ = bar; }
  int BarPos() const;
  // Kind icons by index (text, rect, polygon, ellipse, image, stroke, frame, line, comic guide,
  // 3D, frame rect); lent, an index outside 0..10 is ignored.
  void SetLayerIcon(const CImageViewWin32* icon, int index);

  // Redraws for the view's document (null: none) and shows the surface through the host.
  void UpdateView(INaviHost* host, CDizovView* view);
  // Sizes the surface, fits the bar to the active vector list, restores the active layer's own
  // list position and redraws.
  void OnResize(INaviHost* host, CDizovView* view, int width, int height);
  uint16_t OnMouseDown(INaviHost* host, CDizovView* view, int x, int y, bool flag);
  uint16_t OnMouseMove(INaviHost* host, CDizovView* view, int x, int y);
  uint16_t OnMouseUp(INaviHost* host, CDizovView* view, CDizovUndo* undo, int x, int y,
                     bool flag);
  // The object under the pointer (-1 none or on the eye column, whose two presses both toggle).
  int OnDoubleClick(INaviHost* host, CDizovView* view);

  // The object under the pointer of the last move, -1 outside the panel or below the last row.
  int CurrentPos(const TList* list) const;
  // The y of the last pointer position over the panel, in client pixels (-1 before any).
  int PointerY() const { return pointerY_; }
  // Where a drag would drop the dragged object, -1 for nowhere.
  int DragPos(const TList* list) const;

  void UpdateViewVector(TList* list);
  void UpdateViewBitmap(CDizovLayer* layer, const CDither* dither);
  // The white-to-black ramp of (x, y, w, h) ending at (x + w, h), screened through the layer's
  // halftone when it has one. Needs no panel: the layer halftone dialog previews with it.
  static void DrawHalftonePreview(CImage32* image, int x, int y, int w, int h,
                                  const CDizovLayer* layer);
  // The band titles in the interface language: "Histogram (RGB)" of band 1, "Halftone / XLine
  // (60L)", "Binarization Setting (60L)" and their kin.
  static std::wstring HistogramTitle(int band);
  static std::wstring HalftoneTitle(const CDizovLayer& layer);
  static std::wstring BinarizationTitle(const CDither* dither);
  // The image at (0, y + 5) over a checkerboard; 16- and 8-bit images as black coverage.
  void DrawLayerThumb(const CImage64* image, int y);
  void DrawLayerThumb(const CImage32* image, int y);
  void DrawLayerThumb(const CImage16* image, int y);
  void DrawLayerThumb(const CImage8* image, int y);

  // The row's kind text and name as the list shows them (interface language).
  static std::wstring KindText(const CDizovVector& object);
  static std::wstring NameText(const CDizovVector& object);
  // Index of the kind's icon, -1 for a kind without one.
  static int KindIcon(const CDizovVector& object);

  // ---- Read by the host and tests ----
  // -1 no document, 0 raster view, 1 object list.
  int Mode() const { return mode_; }
  bool Pressed() const { return pressed_; }
  bool Dragging() const { return dragging_; }
  int DragSource() const { return dragSource_; }
  int Hover() const { return hover_; }
  bool EyeDrag() const { return eyeDrag_; }
  int Band32() const { return band32_; }
  int Band8() const { return band8_; }
  int Band1() const { return band1_; }
  const CImageViewWin32& Panel() const { return panel_; }

 private:
  int Width() const { return panel_.Width(); }
  int Height() const { return panel_.Height(); }
  void Redraw(INaviHost* host, CDizovView* view) { UpdateView(host, view); }
  // Valid, differing from the active object: the only drop that moves something.
  bool DropShown(const TList* list, int drop) const;
  void DrawRow(const TList& list, int k, int eyeState, int hover);
  void PressEye(CDizovView* view, TList& list, int k);
  void UpdateBands(CDizovView* view, int x, int y);
  // The thumbnail of a layer image or its mask at y0, from the pyramid level that fits.
  void DrawThumbAt(const CDizovLayer& layer, int y0);
  void DrawHistogramBand(const CDizovLayer& layer, int band);
  void DrawHalftoneBand(const CDizovLayer& layer);
  void DrawBinarizationBand(const CDither* dither);
  void DrawBandFrame(int band);
  void DrawRedFrame(int band);

  bool pressed_ = false;
  int pointerX_ = -1, pointerY_ = -1;
  int pressX_ = 0, pressY_ = 0;
  int mode_ = -1;
  bool dragging_ = false;
  int dragSource_ = -1;
  bool doubleClick_ = false;
  int hover_ = -1;
  int band32_ = -1, band8_ = -1, band1_ = -1;
  bool eyeDrag_ = false;
  std::vector<bool> pressVisible_;
  std::vector<bool> touched_;
  IScrollBar* bar_ = nullptr;
  CImageViewWin32 panel_;
  CImage32 row_;    // one row, reused
  CImage32 ghost_;  // the dragged row
  std::array<const CImageViewWin32*, kIcons> icons_{};
};

}  // namespace kelm
