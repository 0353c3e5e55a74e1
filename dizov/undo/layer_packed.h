// One layer kept for the undo history: a property-only copy of the layer (properties, name,
// effect settings, halftone, vector objects), tile packs of its pixels and mask, and copies of
// its pen strokes, materials and dirty cells. It restores into an existing layer, as a whole or
// over the rectangle it was packed from.
#pragma once

#include <cstdint>
#include <memory>

#include "dizov/model/layer_prop.h"
#include "dizov/undo/tile_packer.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDirtyRect;
class CDizovCore;
class CDizovLayer;
class CDizovLayerOverlay;
class CDizovLayerPen;

class CDizovLayerPacked {
 public:
  using Pack1 = CTilePacker<CImageTile<CImage1, 128>>;
  using Pack8 = CTilePacker<CImageTile<CImage8, 128>>;
  using Pack16 = CTilePacker<CImageTile<CImage16, 128>>;
  using Pack32 = CTilePacker<CImageTile<CImage32, 128>>;
  using Pack64 = CTilePacker<CImageTile<CImage64, 128>>;

  CDizovLayerPacked();
  ~CDizovLayerPacked();
  CDizovLayerPacked(const CDizovLayerPacked&) = delete;
  CDizovLayerPacked& operator=(const CDizovLayerPacked&) = delete;

  void Clear();
  // The whole layer: its kind's image, mask with size, offset, enabled byte and edit target, pen
  // strokes, materials and dirty cells.
  void Encode(const CDizovLayer& layer, CDizovCore* core);
  // Everything Encode packed, the layer resized to the packed size; nothing when empty.
  void Decode(CDizovLayer& layer, CDizovCore* core) const;
  // The tiles that a canvas rectangle touches, of the kind's image (with editCopies also of its
  // edit copy when that holds anything) and of the mask; materials and dirty cells.
  void EncodeRect(const CDizovLayer& layer, CDizovCore* core, const NRECT& r, bool editCopies);
  // What EncodeRect packed. Pen strokes, materials and text content stay as they are.
  void DecodeRect(CDizovLayer& layer, CDizovCore* core) const;

  // Bytes counted towards the undo memory cap: every pack's buffer, the property copy and the
  // materials.
  int64_t Size() const;

  bool Empty() const { return layerCopy_ == nullptr; }
  const CDizovLayer* LayerCopy() const { return layerCopy_.get(); }
  bool HasMaskPack() const { return maskPack_ != nullptr; }

 private:
  void StartCopy(const CDizovLayer& layer, CDizovCore* core);

  std::unique_ptr<CDizovLayer> layerCopy_;
  int compress_ = 2;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::unique_ptr<Pack64> pack64_;
  std::unique_ptr<Pack32> pack32_;
  // 16-bit density layers are packed like the other depths, so that undoing their removal
  // brings their pixels back.
  std::unique_ptr<Pack16> pack16_;
  std::unique_ptr<Pack8> pack8_;
  std::unique_ptr<Pack1> pack1_;
  std::unique_ptr<Pack64> copy64_;
  std::unique_ptr<Pack32> copy32_;
  std::unique_ptr<Pack16> copy16_;
  std::unique_ptr<Pack8> copy8_;
  std::unique_ptr<Pack1> copy1_;
  std::unique_ptr<Pack16> maskPack_;
  CDizovLayerProp::TOperand maskOp_ = CDizovLayerProp::OP_LAYER;
  int32_t maskWidth_ = 0;
  int32_t maskHeight_ = 0;
  double maskOfsX_ = 0;
  double maskOfsY_ = 0;
  uint8_t maskEnabled_ = 0;
  std::unique_ptr<CDizovLayerOverlay> overlay_;
  std::unique_ptr<CDizovLayerPen> penData_;
  std::unique_ptr<CDirtyRect> dirty_;
};

}  // namespace kelm
