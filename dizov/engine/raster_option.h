// The settings of one compositing call: the background, the colour rules of 1- and 8-bit layers,
// which layers take part and whether colour management runs at the end. Callers build one on the
// stack, set the few fields they need and pass it as a pointer to constant.
#pragma once

#include <cstdint>

#include "dizov/model/dizov_core.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CRasterizeOption {
 public:
  CRasterizeOption() = default;

  // The document's background, or transparent (0) on a transparent document.
  void SetBGColor(const CDizovCore* core) {
    bgColor = core->checkerBG ? TBpp32{} : core->bgColor;
  }
  // The given colour on a transparent document, else the document's background.
  void SetBGColor(const CDizovCore* core, TBpp32 color) {
    bgColor = core->checkerBG ? color : core->bgColor;
  }

  TBpp32 bgColor = TBpp32::FromValue(0xFFFFFFFFu);  // widened for 64-bit targets
  bool forceBlackWhite = false;  // layer colours become black or white by their luma
  bool ignoreHalftone = false;   // halftoned 8-bit layers draw their density
  bool ignoreText = false;       // no text layers, no text objects
  bool showDraft = false;
  bool forScreen = false;        // false: vectors leave out 3D objects and most page guides
  bool colorManage = false;      // the colour transform over the 32-bit target at the end
  bool forceBlack = false;       // layer colours become opaque black (wins over forceBlackWhite)
  int32_t bucketTolerance = 1;   // read by the bucket reference map only
  int32_t targetLayerID = -1;    // the one layer or folder composited alone; -1 all
  bool forTransform = false;     // the target folder's content for a transform
  bool solo = false;             // the active layer alone, as a normal layer
  bool selectedOnly = false;     // only layers that count as selected
};

}  // namespace kelm
