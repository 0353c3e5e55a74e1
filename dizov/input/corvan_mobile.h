// A flat command interface over one canvas, for hosts without document windows (the developer
// brush benchmark makes one per run): it owns a canvas controller and a navigator and offers
// canvas, layer, filter, transform and undo commands as plain calls, layers addressed by their
// index in the stack. CorvanUtil holds static shortcuts over the manager's shared tool, colours
// and brush for the same kind of host.
#pragma once

#include <cstdint>
#include <string>

#include "kelm/image/pixel_convert.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CBrushInfo;
class CDizovLayer;
class CDizovNavigator;
class CDizovTool;
class CImageViewWin32;
class CorvanCanvas;
class CorvanManager;

class CorvanMobile {
 public:
  // On the process-wide manager; the manager's settings change for every document (tablet
  // host preset, grid off, rulers hidden).
  CorvanMobile();
  explicit CorvanMobile(CorvanManager* manager);
  // Frees the controller and navigator it made.
  ~CorvanMobile();
  CorvanMobile(const CorvanMobile&) = delete;
  CorvanMobile& operator=(const CorvanMobile&) = delete;

  CorvanCanvas* Canvas() const { return canvas; }
  CDizovNavigator* Navigator() const { return navigator; }

  // ---- View and display ----
  void OnResize(int width, int height);
  void OnResizeNavi(int width, int height);
  void OnAnts();

  // ---- New canvas: the undo ring cleared, the view unmirrored and upright ----
  void CanvasNew(int width, int height, int dpi);
  void CanvasNew1(int width, int height);
  void CanvasNew8(int width, int height);
  void CanvasNew(CImageViewWin32& image);

  // ---- Canvas commands, one undo step each (empty captions) ----
  // 0 left, 1 right, 2 mirror, 3 upside down; the image point at the view centre stays there.
  void CanvasRotate(int kind);
  void CanvasCrop();
  void CanvasResize(int width, int height, int anchor);
  void CanvasResolution(int width, int height, int dpi);
  void CanvasMerge();

  // ---- Layer commands ----
  void LayerMergeDown();
  void LayerMergeFolder();
  void LayerDuplicate();
  void DeleteLayer();
  void AddLayer32();
  void AddLayer1();
  void AddLayer8();
  void AddLayerMask();
  void AddLayerStencil();
  void AddLayerFolder();
  void AddLayerText();
  bool CanLayerMerge() const;

  // ---- Layer properties by index: an index outside the stack is ignored and reads a neutral
  // value (false, 0, an empty name). The undo step records the layer that changes. ----
  void SetLayerVisible(int index, bool visible);
  bool GetLayerVisible(int index) const;
  void SetLayerAlpha(int index, int opacity);
  int GetLayerAlpha(int index) const;
  void SetLayerBlend(int index, int mode);
  int GetLayerBlend(int index) const;
  void SetLayerColor(int index, TBpp32 color);
  TBpp32 GetLayerColor(int index) const;
  void SetLayerName(int index, const std::wstring& name);
  std::wstring GetLayerName(int index) const;
  void SetLayerClipping(int index, bool on);
  bool GetLayerClipping(int index) const;
  void SetLayerLockAlpha(int index, bool on);
  bool GetLayerLockAlpha(int index) const;
  void SetLayerEffect(int index, int type, int edgePixels);
  int GetLayerEffectType(int index) const;
  int GetLayerEffectPx(int index) const;
  void SetFolderOpen(int index, bool open);
  bool GetFolderOpen(int index) const;
  bool GetLayerMasking(int index) const;
  int GetLayerMaskingType(int index) const;
  // 1, 8 or 32 for raster layers of those depths, 0 for a folder, -1 otherwise.
  int GetLayerBpp(int index) const;
  int GetLayerIndent(int index) const;
  bool LayerClippable(int index) const;

  // ---- Filters and transforms ----
  // The gamma of a levels slider from its three positions on 0..255: 0..1 in the lower half,
  // 1..5 in the upper, exactly 1 within one step of the centre.
  static double Gamma(int low, int mid, int high);
  void FilterLinesPreview(int low, int mid, int high);
  void FilterLines(int low, int mid, int high);
  // 0 grey by luminance, 1 cloud, 2 sand, 3 negative, as far as the active layer's depth allows.
  void FilterSimple(int kind);
  void BeginSelectTransform(int kind);
  bool CancelSelectTransform();
  bool DoneSelectTransform(TPixelGetFilter filter);

  // ---- Undo ----
  int OnUndo();
  int OnRedo();
  bool CanUndo() const;
  bool CanRedo() const;

 private:
  CDizovLayer* LayerAt(int index) const;
  // Records index's properties as one layer-property step; false (nothing recorded) for an
  // index outside the stack.
  bool PushUndoLayerProp(int index);
  void Reinitialize();

  CorvanCanvas* canvas = nullptr;
  CDizovNavigator* navigator = nullptr;
  int32_t antsPhase = 0;
};

class CorvanUtil {
 public:
  CorvanUtil() = delete;

  static void SetToolBrushPen(CDizovTool* tool);
  static void SetToolBrushErase(CDizovTool* tool);
  static void SetToolFillRect(CDizovTool* tool);
  static void SetToolFillEllipse(CDizovTool* tool);
  static void SetToolGrad(CDizovTool* tool);
  static void SetToolSelectRect(CDizovTool* tool);
  static void SetToolSelectEllipse(CDizovTool* tool);
  static void SetToolSelectLasso(CDizovTool* tool);
  static void SetToolHand(CDizovTool* tool);
  static bool IsToolBrushPen(const CDizovTool* tool);
  static bool IsToolHand(const CDizovTool* tool);
  static void SetForeColor(TBpp32 color);
  static void SetBGColor(TBpp32 color);
  static TBpp32 ForeColor();
  static TBpp32 BGColor();
  static void SetBrush(CBrushInfo* brush);
};

}  // namespace kelm
