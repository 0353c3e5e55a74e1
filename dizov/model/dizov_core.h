// What a document is apart from its layers: size, resolution and working depths, file name,
// edit and revision counters, background, the comic page guide, rulers and guide lines, the
// preview cache, the per-depth copy buffers strokes and transforms restore from, and the key
// state of the current gesture. The document engine derives from it and fills the buffers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dizov/model/comic_guide.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"
#include "kelm/stroke/snap_data.h"

namespace kelm {

class CDizovTool;
class CDizovControl;
class CDizovAlign;
class CDizovSystem;

class CDizovCore {
 public:
  static constexpr int kDpiDefault = 600;

  // The four shared settings objects belong to the manager and outlive every document.
  CDizovCore(CDizovTool* tool, CDizovControl* control, CDizovAlign* align, CDizovSystem* system);
  ~CDizovCore();
  CDizovCore(const CDizovCore&) = delete;
  CDizovCore& operator=(const CDizovCore&) = delete;

  // Copies the document's description (not its buffers, caches, key states or settings): edit,
  // editID, fileName, comicGuide, snaps, guides, createTime, rev, width, height, dpi,
  // canvasDepth, layerDepth, checkerBG and bgColor.
  void Copy(const CDizovCore& src);

  // Never repeated within a process and never 0; a copy of a document keeps its own.
  uint64_t Serial() const { return serial_; }
  int Width() const { return width; }
  int Height() const { return height; }
  int Dpi() const { return dpi; }
  // The engine resizes the pixel data.
  void Resize(int w, int h) {
    width = w;
    height = h;
  }
  void SetDpi(int d) { dpi = d <= 0 ? kDpiDefault : d; }

  int CanvasDepth() const { return canvasDepth; }
  void SetCanvasDepth(int d) {
    if (d == 8 || d == 16) canvasDepth = d;
  }
  bool CanvasDepth8() const { return canvasDepth == 8; }
  bool CanvasDepth16() const { return canvasDepth == 16; }
  int LayerDepth() const { return layerDepth; }
  void SetLayerDepth(int d) {
    if (d == 8 || d == 16) layerDepth = d;
  }
  bool LayerDepth8() const { return layerDepth == 8; }
  bool LayerDepth16() const { return layerDepth == 16; }

  bool IsEdit() const { return edit; }
  void Edit() { edit = true; }
  void Save() { edit = false; }
  unsigned long long EditID() const { return editID; }
  void SetEditID(unsigned long long id) { editID = id; }
  void PushEditID() { ++editID; }
  void PopEditID() { --editID; }
  unsigned long long Rev() const { return rev; }
  void SetRev(unsigned long long r) { rev = r; }
  void IncRev() { ++rev; }
  unsigned long long CreateTime() const { return createTime; }
  void SetCreateTime(unsigned long long t) { createTime = t; }
  std::wstring FileName() const { return fileName; }
  void SetFileName(const std::wstring& name) {
    if (&name != &fileName) fileName = name;
  }

  bool ShowFrameMargin() const { return showFrameMargin; }
  void SetShowFrameMargin(bool show, int vertex) {
    showFrameMargin = show;
    frameVertex = vertex;
  }

  // Samples Shift and Ctrl.
  void UpdateKeyState();
  bool ShiftKeyDown() const { return shiftKeyDown; }
  bool CtrlKeyDown() const { return ctrlKeyDown; }
  void SetMoveShift(bool on) { moveShift = on; }
  void SetMoveCtrl(bool on) { moveCtrl = on; }
  bool MoveShift() const { return moveShift; }
  bool MoveCtrl() const { return moveCtrl; }

  // Parks the preview cache around an operation that would spoil it, and brings it back.
  void StorePreviewCache(CImage32& full, CImage32& small, double& scale) const;
  void RestorePreviewCache(const CImage32& full, const CImage32& small, const double& scale);

  // The background a rasterising pass composites over: transparent on a checkerboard canvas.
  TBpp32 BackgroundColor() const { return checkerBG ? TBpp32{} : bgColor; }

  CDizovTool* tool;
  CDizovControl* control;
  CDizovAlign* align;
  CDizovSystem* system;
  bool edit = false;
  unsigned long long editID = 0;
  std::wstring fileName = L"Untitled";
  unsigned long long createTime = 0;  // seconds since 1970, 0 = not yet set
  unsigned long long rev = 0;
  int32_t width = 10, height = 10;
  int32_t dpi = kDpiDefault;
  int32_t canvasDepth = 8;
  int32_t layerDepth = 8;
  TBpp32 bgColor = TBpp32::FromValue(0xFFFFFFFFu);
  bool checkerBG = true;
  bool checkerDark = false;
  // ---- Display options read by the view's compositor ----
  bool grayDisplay = false;  // the picture shown in grey (luma)
  std::unique_ptr<CImage32> previewCache;
  std::unique_ptr<CImage32> previewCacheSmall;
  double previewScale = 0.25;
  CImageTile<CImage64, 128> copy64;
  CImageTile<CImage32, 128> copy32;
  CImageTile<CImage16, 128> copy16;
  CImageTile<CImage8, 128> copy8;
  CImageTile<CImage1, 128> copy1;
  CImageTile<CImage8, 128> copySelect;
  CImageTile<CImage16, 128> copyLM;
  int32_t copyLayerID = -1;  // layer whose pixels copy64 .. copy1 hold
  bool showFrameMargin = false;
  int32_t frameVertex = -1;  // comic-frame vertex being dragged
  CDizovComicGuide comicGuide;
  std::vector<CSnapData> snaps;
  std::vector<CDizovGuideData> guides;
  bool shiftKeyDown = false;
  bool ctrlKeyDown = false;
  bool moveShift = false;
  bool moveCtrl = false;

 private:
  uint64_t serial_;
};

}  // namespace kelm
