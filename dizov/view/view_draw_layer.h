// The state of one layer's pass through the display compositor, shared by the layer loop and the
// transformed-layer steps: the four blit records, where each merge type draws, and the layer's
// mask lists. Internal to the view's compositor files.
#pragma once

#include <vector>

#include "dizov/model/layer.h"
#include "dizov/view/view_filter.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {
class CDizovEngine;
class CDizovViewDraw;
}

namespace kelm::view_draw {

// Which of a layer's images the compositor draws: by depth, effect and visibility.
enum TDrawKind { KIND_NONE = 0, KIND_1 = 1, KIND_8 = 2, KIND_32 = 4, KIND_64 = 5 };

// The level of a layer mask's pyramid; null without a mask.
inline CImageTile16* MaskLevel(CDizovLayerMask* mask, int level) {
  if (mask == nullptr) return nullptr;
  return level == 0 ? &mask->image : mask->mip.Level(level);
}

// The image a draw kind shows at the level, or the filter's work image in its place.
template <class Fn>
void WithKindImage(CDizovLayer& l, TDrawKind kind, int level, const CDizovViewFilter::Data* work,
                   Fn&& draw) {
  if (level < 0 || level > 10) return;
  switch (kind) {
    case KIND_64:
      if (CImageTile64* img = work != nullptr ? work->work64.get() : l.Img64View(level)) draw(*img);
      return;
    case KIND_32:
      if (CImageTile32* img = work != nullptr ? work->work32.get() : l.Img32View(level)) draw(*img);
      return;
    case KIND_8:
      if (CImageTile8* img = work != nullptr ? work->work8.get() : level == 0 ? &l.img8 : l.mip8.Level(level)) {
        draw(*img);
      }
      return;
    case KIND_1:
      if (level == 0) {
        if (CImageTile1* img = work != nullptr ? work->work1.get() : &l.img1) draw(*img);
        return;
      }
      if (CImageTile8* mip = l.mip1.Level(level)) {
        if (CImageTile8* img = work != nullptr ? work->work8.get() : mip) draw(*img);
      } else if (CImageTile1* img = work != nullptr ? work->work1.get() : &l.img1) {
        draw(*img);
      }
      return;
    case KIND_NONE:
      return;
  }
}

struct CLayerRoute {
  CImage32* target = nullptr;  // dst, or the buffer of the enclosing non-pass-through folder
  CImage32* clip = nullptr;    // the clipping buffer of the layer's group
  NRECT* clipDirty = nullptr;  // its changed part
  CBltInfo<TBpp32> merge, clipRec, masking, base;
  int mergeType = 0;

  // The four records of a layer drawn at opacity alpha, cleared first.
  void Reset(const CDizovLayer& l, int alpha, int slot, bool gamma) {
    for (CBltInfo<TBpp32>* r : {&merge, &clipRec, &masking, &base}) {
      *r = CBltInfo<TBpp32>();
      r->cacheSlot = slot;
    }
    merge.type = l.MergeOp();
    merge.color = l.Color();
    merge.opacity = uint8_t(alpha);
    merge.linear = gamma;
    clipRec.type = l.ClipOp();
    clipRec.color = l.Color();
    clipRec.opacity = uint8_t(alpha);
    clipRec.linear = gamma;
    masking.type = l.MaskingType() == 1 ? BLT_SUB_ALPHA_I : BLT_SUB_ALPHA;
    masking.opacity = l.Alpha();
    base.type = BLT_NORMAL_DA;
    base.color = l.Color();
    base.opacity = uint8_t(alpha);
  }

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

  // A folder's buffer merged like one layer at (0, 0): through its own mask when given (the
  // buffer travels through a tiled copy, as masks thin tiled sources only), else through list.
  void DrawFolderBuffer(CImage32& buffer, CImageTile16* ownMask, int maskX, int maskY,
                        const CBltRectMask* list, int slot) {
    if (ownMask != nullptr) {
      CImageTile32 copy;
      copy.Resize(buffer.Width(), buffer.Height());
      CBltInfo<TBpp32> rec;
      rec.cacheSlot = slot;
      rec.type = BLT_COPY;
      BltRect(&rec, copy, 0, 0, buffer, 0, 0, buffer.Width(), buffer.Height());
      CBltRectMask own;
      own.masks.push_back({ownMask, -maskX, -maskY});
      Draw(0, 0, copy, &own);
    } else {
      Draw(0, 0, buffer, list);
    }
    ClipDirtyWhole();
  }

  // Merge type 3 after a blit over the whole buffer.
  void ClipDirtyWhole() {
    if (mergeType == 3 && clipDirty != nullptr && clip != nullptr) {
      clipDirty->Set(0, 0, clip->Width(), clip->Height());
    }
  }
};

// The document's active selection in colour at the level, its origin at (x, y) of dst, when the
// settings show it coloured (or as the quick mask).
void DrawSelectionColor(CDizovEngine* e, CImage32* dst, int level, int x, int y, int slot);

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
