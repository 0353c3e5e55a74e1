// The state of one layer's pass through the display compositor, shared by the layer loop and the
// transformed-layer steps: the four blit records, where each merge type draws, and the layer's
// mask lists. Internal to the view's compositor files.
#pragma once

#include <vector>

#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {
class CDizovViewDraw;
}

namespace kelm::view_draw {

struct CLayerRoute {
  CImage32* target = nullptr;  // dst, or the buffer of the enclosing non-pass-through folder
  CImage32* clip = nullptr;    // the clipping buffer of the layer's group
  NRECT* clipDirty = nullptr;  // its changed part
  CBltInfo<TBpp32> merge, clipRec, masking, base;
  int mergeType = 0;

  // The destination and record of the merge type; null without a buffer.
  CImage32* Route(CBltInfo<TBpp32>** record) {
    switch (mergeType) {
      case 1:
        *record = &clipRec;
        return clip;
      case 2:
        *record = &masking;
        return clip;
      case 3:
        *record = &base;
        return clip;
      default:
        *record = &merge;
        return target;
    }
  }

  // A whole source at display (x, y) by the merge type; a group base records what it changed.
  template <class S>
  void Draw(int x, int y, S& src, const CBltRectMask* list) {
    CBltInfo<TBpp32>* rec = nullptr;
    CImage32* d = Route(&rec);
    if (d == nullptr) return;
    rec->dirty.SetNull();
    BltRect(rec, *d, x, y, src, 0, 0, src.Width(), src.Height(), list);
    if (mergeType == 3 && clipDirty != nullptr) clipDirty->Add(&rec->dirty);
  }

  // Merge type 3 after a blit over the whole buffer.
  void ClipDirtyWhole() {
    if (mergeType == 3 && clipDirty != nullptr && clip != nullptr) {
      clipDirty->Set(0, 0, clip->Width(), clip->Height());
    }
  }
};

// The transformed copy of layer `index` (the floating selection moves it) onto the route's target.
// folderMasks hold the pass-through folders' masks with offsets from the display origin; (ownX,
// ownY) is the layer's display position minus its mask's.
void DrawTransformed(CDizovViewDraw& draw, CLayerRoute& route, int index, CImage32* dst,
                     const NRECT& rect, int level, double scale, int slot,
                     const std::vector<CBltRectMask::Mask>& folderMasks, int ownX, int ownY);
// The grey picture of masks transformed without their layer, over dst.
void DrawMaskOnlyTransforms(CDizovViewDraw& draw, CImage32* dst, const NRECT& rect, int level,
                            double scale, int slot);

}  // namespace kelm::view_draw
