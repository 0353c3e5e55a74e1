// The document composited into fresh images for output elsewhere (an export, a new document):
// the selection's box when there is a selection, else the whole canvas, optionally framed by crop
// marks or placed on the comic page size. Neither operation records undo or touches the source.
#pragma once

#include <cstdint>

#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

class CDizovEngine;
class CDizovEvent;

namespace command {

enum TRasterizeFrame : int32_t {
  RASTERIZE_FRAME_NONE = 0,
  RASTERIZE_FRAME_CROP_MARKS = 1,  // 2 cm around the canvas with trim marks
  RASTERIZE_FRAME_OUTER = 2,       // the comic guide's finished page size, the canvas centred
  RASTERIZE_FRAME_INNER = 3,       // its inner frame size
};

struct CRasterizeInfo {
  // The compositing switches, in the order callers pass them.
  bool forceBlackWhite = false;
  bool ignoreText = false;
  bool ignoreHalftone = false;
  // Numbered like the layer kinds: 5 a 64-bit result, 2 an 8-bit one, 1 a 1-bit one, else 32-bit.
  int32_t kind = 4;
  int32_t frame = RASTERIZE_FRAME_NONE;
  CImageTile<CImage64, 128> image64;
  CImageTile<CImage32, 128> image32;
  CImageTile<CImage8, 128> image8;
  CImageTile<CImage1, 128> image1;
};

void EventRasterize(CDizovEvent* ev, CRasterizeInfo* info);
// The receiver takes the source's resolution and a hidden copy of its comic page guide.
void EventRasterizeFinalize(const CDizovEvent* ev, CDizovEngine* receiver);

}  // namespace command
}  // namespace kelm
