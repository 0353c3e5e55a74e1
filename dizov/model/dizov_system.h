// The application-wide settings the engine, the view and the input code consult while they
// work: zoom steps, selection and quick-mask display, checkerboards, the grid, rulers, comic
// frame margins, the tablet interface, the position of the last copy and view and input
// preferences. The main configuration reads and writes the keyed fields ("MainWindow" section);
// the class only initialises them and answers a few derived questions.
//
// Scalars are relaxed atomics: the interface thread writes them while the stroke worker reads
// them. The zoom table and the dither tables change only between strokes.
#pragma once

#include <cstdint>
#include <vector>

#include "dizov/model/dizov_grid.h"
#include "kelm/base/relaxed.h"
#include "kelm/filter/dither.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovSystem {
 public:
  // Layer kinds of new colour and density layers.
  static constexpr int kLayer8 = 2, kLayer16 = 3, kLayer32 = 4, kLayer64 = 5;
  static constexpr int kCopyDpiDefault = 600;

  CDizovSystem();
  CDizovSystem(const CDizovSystem&) = delete;
  CDizovSystem& operator=(const CDizovSystem&) = delete;

  // The 25 standard steps from 1/64 to 64.
  void SetZoomConstant();
  // The 73 fine steps: each standard step, then 0.2 and 0.5 of the way to the next, then 64.
  void SetZoomConstant2();

  // 0 stores 600; other values, negative ones too, are stored unchanged.
  void SetCopyDpi(int dpi) { copyDpi = dpi == 0 ? kCopyDpiDefault : dpi; }
  // The position of the last copy when the asking document (by its serial) made it, else 0, 0.
  void GetCopyPos(int* x, int* y, uint64_t documentSerial) const;

  // The platform's window colour, opaque.
  TBpp32 FormColor() const;

  int TabletAPI() const { return tabletAPI; }
  void SetTabletAPI(int api);  // clamped to 0..2
  bool WintabEnabled() const { return tabletAPI == 0 || tabletAPI == 1; }
  bool TabletPCEnabled() const { return tabletAPI == 0 || tabletAPI == 2; }

  int LayerARGB() const { return layerDepthMode == 1 ? kLayer64 : kLayer32; }
  int LayerDensity() const { return layerDepthMode == 1 ? kLayer16 : kLayer8; }

  // Keys of config.xml are given where the main configuration stores a field.
  CRelaxed<int32_t> copyX{0}, copyY{0};
  CRelaxed<int32_t> copyDpi{kCopyDpiDefault};
  // The serial of the document the last copy came from (CDizovCore::Serial); 0 for none, and
  // again 0 once that document closes.
  CRelaxed<uint64_t> copyOwner{0};
  CRelaxed<bool> auxShown{true};  // overlays drawn at all
  CRelaxed<bool> fitZoom{false};  // "FitZoom"
  CRelaxed<bool> delayUpdate{false};
  CRelaxed<int32_t> smoothingLevel{0};
  CRelaxed<bool> antsShown{true};  // cleared during serial export and trim
  CRelaxed<bool> debugStrokeRegion{false};
  CRelaxed<bool> debugLastStroke{false};
  CRelaxed<bool> debugLastFragment{false};
  CRelaxed<bool> noSmoothing{false};
  CRelaxed<bool> smoothWhileMoving{false};
  CRelaxed<bool> selectPenMode{false};  // set while the selection pen is active
  CRelaxed<bool> throughSkipsClipping{false};
  CRelaxed<bool> tailEraser{false};
  CRelaxed<int32_t> selectPenErase{0};  // 0 adds, 1 erases
  CRelaxed<TBpp32> quickMaskColor{TBpp32::FromValue(0xFFFF0000u)};  // "QuickMaskColor"
  CRelaxed<uint8_t> quickMaskAlpha{96};                              // "QuickMaskAlpha"
  CRelaxed<int32_t> selectShow{1};  // bit 0 ants ("SelectAnts"), bit 1 colour ("SelectColor")
  CRelaxed<TBpp32> selectColor{TBpp32::FromValue(0xFF77ABD3u)};  // "SelectColorValue"
  CRelaxed<uint8_t> selectColorAlpha{128};                        // "SelectColorAlpha"
  CRelaxed<TBpp32> checkerLight1{TBpp32::FromValue(0xFFF8F8F8u)};
  CRelaxed<TBpp32> checkerLight2{TBpp32::FromValue(0xFFE8E8E8u)};
  CRelaxed<int32_t> checkerSize{16};
  CRelaxed<TBpp32> checkerDark1{TBpp32::FromValue(0xFF404040u)};
  CRelaxed<TBpp32> checkerDark2{TBpp32::FromValue(0xFF202020u)};
  CRelaxed<int32_t> checkerDarkSize{16};
  // ---- Onion skin of the view's compositor ----
  CRelaxed<int32_t> onionAlpha{64};  // the nearest frame's opacity; each further one 0.55 of it
  CRelaxed<TBpp32> onionPrevColor{TBpp32::FromValue(0xFFFF0000u)};
  CRelaxed<TBpp32> onionNextColor{TBpp32::FromValue(0xFF00FF00u)};
  CRelaxed<int32_t> frameMarginX{2}, frameMarginY{6};  // "FrameMarginX", "FrameMarginY"
  CRelaxed<int32_t> frameMarginUnit{0};                // "FrameMarginUnit": 0 mm, 1 pixels
  CRelaxed<bool> rulerShow{true};                      // "RulerShow"
  CRelaxed<int32_t> rulerUnit{0};                      // 0 cm, 1 inch, 2 pixel
  // "GridShow", "PixelGridUnit", "PixelGrid", "GridUnit", "GridSubdiv", "GridPixelX",
  // "GridPixelY", "GridCmX", "GridCmY", "GridDivX", "GridDivY"
  CDizovGrid grid;
  CRelaxed<bool> rulerAvailable{true};
  CRelaxed<bool> brushsizeShow{false};  // "BrushsizeShow"
  CRelaxed<bool> skipGrid{false};       // "SkipGrid"
  CRelaxed<bool> guideShown{true};
  CRelaxed<int32_t> viewRotDeg{30};  // "ViewRotDeg": 90, 45, 30 or 15
  CRelaxed<bool> rulerShown{true};
  CRelaxed<bool> brushSizePreview{true};
  CRelaxed<bool> transformHandles{true};
  CRelaxed<bool> layerPreview{false};  // "LayerPreview"
  CRelaxed<int32_t> layerThumbSize{36};
  CRelaxed<bool> layerThumbMin{false};  // "LayerThumbMin"
  CRelaxed<int32_t> folderAddMode{0};   // read when the layer window adds a folder
  CRelaxed<bool> folderAddOpen{false};
  // A new folder gathers the selected layers when two or more are selected.
  CRelaxed<bool> folderAddGather{false};
  CRelaxed<bool> wheelInvert{false};  // "WheelInvert"
  CRelaxed<bool> wheelRotate{false};
  CRelaxed<int32_t> zoomDeltaPercent{100};  // the wheel zoom speed
  CRelaxed<int32_t> dragZoomType{0};  // "DragZoomType"
  CRelaxed<int32_t> dragZoomDir{0};   // "DragZoomDir"
  CRelaxed<bool> rightSpoit{false};   // "RightSpoit"
  CRelaxed<bool> undoLayerVisible{true};  // "UndoLayerVisible"
  CRelaxed<bool> undoLayerSelect{true};
  CRelaxed<bool> undoSelectShow{false};
  CRelaxed<bool> undoLayerMove{true};
  CRelaxed<bool> delayProcessing{false};
  CRelaxed<int64_t> delayLimit{20};  // ms
  CRelaxed<bool> delayRedraw{true};
  CRelaxed<bool> moveTransformAuto{true};  // read by the move tool's transform handling
  CRelaxed<TBpp32> canvasOutside{TBpp32::FromValue(0xFF707070u)};
  CRelaxed<bool> rulerShadow{true};
  CRelaxed<bool> rulerAllTools{false};
  CRelaxed<TBpp32> rulerColor{TBpp32::FromValue(0xFFFF0000u)};
  CRelaxed<TBpp32> rulerShadowColor{TBpp32::FromValue(0xFFFFFFFFu)};
  CRelaxed<bool> brushThread{false};  // "BrushThread"
  CRelaxed<int32_t> tabletAPI{0};     // "TabletAPI": 0 both, 1 Wintab only, 2 pointer input only
  CRelaxed<bool> sensitiveStylus{false};  // "SensitiveStylus"
  CRelaxed<bool> tabletHover{false};
  CRelaxed<double> anchorSize{7.0};
  std::vector<double> zoomTable;
  CDither dither;
  CRelaxed<TBpp32> symmetryColor{TBpp32::FromValue(0xFF00FF00u)};
  CRelaxed<TBpp32> symmetryActiveColor{TBpp32::FromValue(0xFFFF0000u)};
  CRelaxed<int32_t> symmetryAlpha{64};
  CRelaxed<int32_t> penRedrawMode{1};  // 1 tile by tile, 0 stroke by stroke
  CRelaxed<bool> selectForceAdd{false};  // override how a new selection combines
  CRelaxed<bool> selectForceSub{false};
  CRelaxed<bool> touchDisabled{false};
  CRelaxed<bool> touchZoom{true};
  CRelaxed<bool> touchRotate{false};
  CRelaxed<int32_t> layerDepthMode{0};  // 0 8 bits per channel, 1 16 bits
  CRelaxed<double> touchZoomScale{1.0};

  // ---- Canvas input: touch gestures, wheel and the host presets ----
  CRelaxed<bool> wheelDelta{false};          // raw wheel deltas to the dispatcher; never switched on
  CRelaxed<bool> twoFingerTapUndo{true};     // a quick two-finger tap undoes
  CRelaxed<bool> threeFingerTapRedo{true};   // a quick three-finger tap redoes
  CRelaxed<bool> pinchDraw{true};            // redraw the canvas while two fingers move it
  CRelaxed<bool> rotSnap{true};              // a gesture's rotation within 3° of upright snaps to 0
  CRelaxed<bool> transformFrame{true};       // the overlay draws the frame of a floating transform
  CRelaxed<int32_t> hostOption{0};           // no settings key; 1 on the tablet and phone hosts

  // ---- Canvas view update ----
  CRelaxed<TBpp32> viewBackground{TBpp32::FromValue(0xFF707070u)};  // around the canvas in the view
};

}  // namespace kelm
