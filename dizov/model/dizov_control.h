// The editing state every document shares: colours, the current brush and the brushes of the
// stamp, liquify and dot tools, every option of the tool options window, the ICC profiles found
// on the system and the roundness-to-exponent mapping of super-ellipses.
//
// Scalars are relaxed atomics: the interface thread writes them while the stroke worker reads
// them. The brushes, gradient maps, profile lists and point lists change only between strokes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dizov/model/brush_engine_link.h"
#include "kelm/base/math_linearmapper.h"
#include "kelm/base/relaxed.h"
#include "kelm/base/vector2.h"
#include "kelm/fill/grad_map_table.h"
#include "kelm/image/pixel_types.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_resource.h"
#include "kelm/stroke/brush_symmetry.h"

namespace kelm {

class CDizovEngineCMS;
class CImage1;
class CImage8;
class CImage32;

// ICC profiles found on the system, RGB and CMYK apart, with their descriptions.
class CColorProfiles {
 public:
  // Largest file examined: profiles are small, and a stray large file is not read into memory.
  static constexpr uint64_t kMaxProfileBytes = 64ull << 20;

  void ClearProfile();
  // The whole file when it is a regular file of 1 to kMaxProfileBytes bytes that reads whole;
  // false (bytes emptied) otherwise. Whether the bytes are a profile is not checked.
  static bool ReadProfile(const std::wstring& path, std::vector<uint8_t>* bytes);
  // Adds the file to the RGB or CMYK list when it is an RGB or CMYK profile; else nothing.
  void AddProfile(const std::wstring& path);
  // Descriptions longer than n code points keep their first n and get "...".
  void AbbreviateName(unsigned long long n);

  std::vector<std::wstring> rgbPaths;
  std::vector<std::string> rgbNames;  // UTF-8
  std::vector<std::wstring> cmykPaths;
  std::vector<std::string> cmykNames;
};

class CDizovControl {
 public:
  CDizovControl();
  CDizovControl(const CDizovControl&) = delete;
  CDizovControl& operator=(const CDizovControl&) = delete;

  CBrushStroke& Brush() { return brushStroke; }
  const CBrushStroke& Brush() const { return brushStroke; }
  // The brush attached to the stroke, else brushInfo.
  CBrushInfo* BrushInfo() { return brushStroke.Info() != nullptr ? brushStroke.Info() : &brushInfo; }
  const CBrushInfo* BrushInfo() const {
    return brushStroke.Info() != nullptr ? brushStroke.Info() : &brushInfo;
  }
  void SetBrushInfo(CBrushInfo* info) { brushStroke.SetInfo(info); }

  // Colours are stored opaque; a transparent foreground is the colorTrans flag.
  TBpp32 Color() const { return Opaque(color); }
  TBpp32 ColorBG() const { return Opaque(colorBG); }
  TBpp32 FillColor() const { return colorTrans ? TBpp32{} : Color(); }
  // A value with alpha 0 only sets colorTrans; any other stores the colour opaque and clears it.
  void SetColor(TBpp32 c);
  void SetColorBG(TBpp32 c) { colorBG = Opaque(c); }
  void SwapColor();
  void InitColor();
  TBpp64 Color64() const;
  TBpp64 ColorBG64() const;
  // Density for 8-bit layers: 255 minus the luminance.
  uint8_t Color8() const;
  uint8_t ColorBG8() const;
  // 1 for a luminance of 127 or less.
  uint8_t Color1() const;
  uint8_t ColorBG1() const;

  // Super-ellipse exponent of a roundness 0..1, clamped at the ends.
  double SuperEllipseRound(double roundness) const;
  double FillSuperEllipseRound() const { return SuperEllipseRound(fillRoundRatio); }
  double SelectSuperEllipseRound() const { return SuperEllipseRound(selectRoundRatio); }
  double BrushSuperEllipseRound() const { return SuperEllipseRound(brushShapeRoundRatio); }

  // Gap-closing level of a list index: 1..4 give 4, 8, 12, 15; anything else 2.
  static int LeakIndexToValue(int index);

  // Starts or ends the placing of a symmetry ruler, with no point clicked yet.
  void BeginBrushSymmetrySetting();

  CColorProfiles& Profiles() { return profiles; }
  const CColorProfiles& Profiles() const { return profiles; }

  // Converts the image for display when the engine's colour management is on. Defined with
  // the document engine's colour management.
  void ApplyCMS(CDizovEngineCMS* cms, CImage32* image);

  // Symmetry settings of brush strokes and of filled shapes.
  static CDizovBrushSymmetry g_symmBrush;
  static CDizovBrushSymmetry g_symmShape;

  CBrushStroke brushStroke;
  CBrushInfo brushInfo;
  CBrushInfo brushStamp;
  CBrushInfo brushLiquify;
  CBrushInfo brushDot;
  CDizovBrushPtr dizovBrush;
  CDizovBrushResource brushResource;
  CColorProfiles profiles;
  CLinearMapper superEllipseMapper;
  CRelaxed<TBpp32> color{TBpp32::FromValue(0xFF000000u)};
  CRelaxed<TBpp32> colorBG{TBpp32::FromValue(0xFFFFFFFFu)};
  CRelaxed<bool> colorTrans{false};
  CRelaxed<int32_t> brushShape{0};  // 0 freehand, 1 line, 2 polyline, 3 polygon, 4 rect, 5 ellipse, 7 curve
  CRelaxed<bool> brushShapeCenter{false};
  CRelaxed<bool> brushAA{true};
  CRelaxed<bool> brushPress{true};
  CRelaxed<bool> brushErase{false};  // like colorTrans, the brush erases
  CRelaxed<bool> brushShapeFill{false};
  CRelaxed<int32_t> brushShapeSides{30};
  CRelaxed<bool> lowBrushLatency{false};
  CRelaxed<double> brushUpdateScale{1.0};
  CRelaxed<bool> brushTestRedraw{true};
  CRelaxed<bool> brushShapeRound{false};
  CRelaxed<double> brushShapeRoundRatio{1.0};
  CRelaxed<bool> brushShapeAspect{false};
  CRelaxed<bool> symmetrySetting{false};
  CRelaxed<double> symmetryHoverX{0.0}, symmetryHoverY{0.0};
  std::vector<CVector2<double>> symmetryPoints;
  CRelaxed<bool> tabletPCPen{false};
  CRelaxed<int32_t> brushBezier{1};
  CRelaxed<int32_t> brushBuffer{2};
  CRelaxed<bool> tabletMouse{false};
  CRelaxed<int32_t> brushStampMode{0};
  CRelaxed<int32_t> brushStampType{0};
  // At most one is set; not owned.
  CRelaxed<CImage32*> stampImage32{nullptr};
  CRelaxed<CImage8*> stampImage8{nullptr};
  CRelaxed<CImage1*> stampImage1{nullptr};
  CRelaxed<bool> spoitIgnoreColor{false};
  CRelaxed<bool> spoitIgnoreDraft{false};
  CRelaxed<bool> spoitHover{false};
  CRelaxed<int32_t> spoitType{0};
  CRelaxed<int32_t> spoitAverage{0};  // 0 none, 1 3 x 3, 2 5 x 5
  CRelaxed<bool> spoitTrans{false};
  CRelaxed<bool> fillAA{false};
  CRelaxed<bool> fillCenter{false};
  CRelaxed<double> fillWidth{10.0};
  CRelaxed<int32_t> fillAlpha{255};
  CRelaxed<bool> fillOddEven{false};
  CRelaxed<bool> fillAspect{false};
  CRelaxed<int32_t> fillReserved{0};
  CRelaxed<bool> fillRound{false};
  CRelaxed<double> fillRoundRatio{1.0};
  CRelaxed<int32_t> fillBucketType{0};
  CRelaxed<bool> fillBucketRefVisible{true};
  CRelaxed<bool> fillBucketRefSelect{false};
  CRelaxed<bool> fillBucketProtect{true};
  CRelaxed<bool> fillBucketAA{false};
  CRelaxed<int32_t> fillBucketExtend{0};
  CRelaxed<int32_t> fillBucketLeak{0};
  CRelaxed<int32_t> fillBucketTole{1};
  CRelaxed<int32_t> fillBucketReserved{0};
  CRelaxed<bool> fillClosed{false};
  CRelaxed<int32_t> fillClosedType{0};
  CRelaxed<int32_t> fillLassoRef{0};
  CRelaxed<int32_t> fillLassoDensity{255};
  CRelaxed<bool> fillClosedFirst{true};
  CRelaxed<bool> fillLassoAA{true};
  CRelaxed<int32_t> fillLassoExtend{0};
  CRelaxed<int32_t> fillLassoLeak{0};
  CRelaxed<int32_t> fillLassoTole{1};
  CRelaxed<bool> fillLassoRefSelect{false};
  CRelaxed<int32_t> fillLassoReserved{0};
  CRelaxed<int32_t> gradColor{1};
  CRelaxed<int32_t> gradType{0};
  CRelaxed<int32_t> gradSpread{0};
  CGradMap<TBpp32> gradMap32;
  CGradMap<TBpp64> gradMap64;
  CRelaxed<int32_t> selectOp{0};
  CRelaxed<bool> selectAA{true};
  CRelaxed<bool> selectCenter{false};
  CRelaxed<bool> selectOddEven{false};
  CRelaxed<bool> selectAspect{false};
  CRelaxed<bool> selectRound{false};
  CRelaxed<double> selectRoundRatio{1.0};
  CRelaxed<int32_t> selectWandType{0};
  CRelaxed<int32_t> selectWandExtend{0};
  CRelaxed<int32_t> selectWandLeak{0};
  CRelaxed<bool> selectWandRef{true};
  CRelaxed<int32_t> selectWandTole{1};
  CRelaxed<bool> selectWandAA{false};
  CRelaxed<bool> selectPenAA{true};
  CRelaxed<bool> pickLayerLock{false};
  CRelaxed<bool> pickLayerVisible{true};
  CRelaxed<bool> pickLayerFolder{false};
  CRelaxed<bool> pickLayerDraft{true};
  CRelaxed<bool> moveActive{false};
  CRelaxed<bool> moveUndo{true};
  CRelaxed<bool> moveHandleLock{false};
  CRelaxed<bool> moveSnapEdge{false};
  CRelaxed<bool> moveSnapCenter{false};
  CRelaxed<bool> pathLayerRect{true};  // the path tool picks layers by a dragged rectangle
  CRelaxed<bool> divideEnv{true};
  CRelaxed<int32_t> divideValueX{4}, divideValueY{8};
  CRelaxed<int32_t> divideUnitX{0}, divideUnitY{0};  // 0 pixels, 1 mm

  // ---- Host presets and the sketch option set ----
  CRelaxed<bool> fillBucketDrag{true};  // the bucket fills along a drag; off on mobile hosts
  CRelaxed<bool> sketchOption{false};
  CRelaxed<bool> moveUndoFollow{false};  // follows the layer-move undo switch (moveUndo)
  CRelaxed<bool> spoitSketch{false};     // the colour pick's sketch option

 private:
  static TBpp32 Opaque(TBpp32 c) {
    c.a = 255;
    return c;
  }
};

}  // namespace kelm
