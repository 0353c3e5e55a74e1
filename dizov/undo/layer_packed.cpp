/*
 * Packing starts from a property copy, then fills just the tile pack that fits the layer's kind,
 * so a null pack means that there was nothing of that sort to keep. Restoring runs in the same
 * direction: properties first, because they bring back the kind that selects the pack, then
 * pixels, then mask and dirty cells. Encode pairs with Decode and EncodeRect with DecodeRect; the
 * rectangle pair stores no mask size, offset or pen strokes, so its packs do not suit Decode.
 */
#include "dizov/undo/layer_packed.h"

#include <type_traits>
#include <utility>
#include <vector>

#include "dizov/model/layer.h"
#include "kelm/base/dirty_rect.h"

namespace kelm {

namespace {

// NONE stands for a kind whose pixels are not packed.
enum class TDepth { NONE, D1, D8, D16, D32, D64 };

// The image a whole-layer pack keeps: pen and text layers hold their pixels at 32 bits.
TDepth WholeDepth(TLayerType t) {
  // Packing and restoring both choose through this mapping, so they agree on the pack; a kind that
  // is not listed keeps its properties but no pixels.
  switch (t) {
    case LAYER_1BPP: return TDepth::D1;
    case LAYER_8BPP: return TDepth::D8;
    case LAYER_16BPP: return TDepth::D16;
    case LAYER_32BPP:
    case LAYER_TEXT:
    case LAYER_PEN: return TDepth::D32;
    case LAYER_64BPP: return TDepth::D64;
    default: return TDepth::NONE;
  }
}

// A rectangle pack keeps the raster kinds only: pen and text layers are redrawn from their
// content, which a rectangle pack does not hold.
TDepth RectDepth(TLayerType t) {
  return t == LAYER_TEXT || t == LAYER_PEN ? TDepth::NONE : WholeDepth(t);
}

// A null r packs the whole image. With flatTest a tile of one colour shrinks to a short entry: at
// 32 bits 20 bytes (column, row, mode, counter, colour) instead of 128 * 128 * 4 = 65536.
template <class P, class I>
std::unique_ptr<P> PackImage(const I& image, const NRECT* r, bool flatTest, int mode) {
  auto pack = std::make_unique<P>(mode);
  pack->Encode(image, r, flatTest);
  return pack;
}

// A null pack leaves the image untouched.
template <class P, class I>
void DecodeInto(const std::unique_ptr<P>& pack, I& image) {
  if (pack != nullptr) pack->Decode(image);
}

// Counts the buffer's size, not the bytes used: a pack of 3000 bytes counts as 1024 * (3000 / 1024
// + 1) = 3072.
template <class P>
int64_t PackSize(const std::unique_ptr<P>& pack) {
  return pack != nullptr ? pack->Size() : 0;
}

}  // namespace

CDizovLayerPacked::CDizovLayerPacked() = default;
CDizovLayerPacked::~CDizovLayerPacked() = default;

void CDizovLayerPacked::Clear() {
  layerCopy_.reset();
  pack64_.reset();
  pack32_.reset();
  pack16_.reset();
  pack8_.reset();
  pack1_.reset();
  copy64_.reset();
  copy32_.reset();
  copy16_.reset();
  copy8_.reset();
  copy1_.reset();
  maskPack_.reset();
  overlay_.reset();
  penData_.reset();
  dirty_.reset();
  width_ = height_ = maskWidth_ = maskHeight_ = 0;
  maskOfsX_ = maskOfsY_ = 0;
  maskEnabled_ = 0;
  maskOp_ = CDizovLayerProp::OP_LAYER;
}

void CDizovLayerPacked::StartCopy(const CDizovLayer& layer, CDizovCore* core) {
  // Cleared first, so that an object used again for another kind keeps no pack of the former one,
  // which Size would still count.
  Clear();
  layerCopy_ = std::make_unique<CDizovLayer>();
  layerCopy_->CopyProp(layer, core, true);
}

void CDizovLayerPacked::Encode(const CDizovLayer& layer, CDizovCore* core) {
  StartCopy(layer, core);
  switch (WholeDepth(layer.Type())) {
    case TDepth::D1: pack1_ = PackImage<Pack1>(layer.img1, nullptr, true, compress_); break;
    case TDepth::D8: pack8_ = PackImage<Pack8>(layer.img8, nullptr, true, compress_); break;
    case TDepth::D16: pack16_ = PackImage<Pack16>(layer.img16, nullptr, true, compress_); break;
    case TDepth::D32: pack32_ = PackImage<Pack32>(layer.img32, nullptr, true, compress_); break;
    case TDepth::D64: pack64_ = PackImage<Pack64>(layer.img64, nullptr, true, compress_); break;
    case TDepth::NONE: break;
  }
  if (const CDizovLayerMask* m = layer.Mask()) {
    maskPack_ = PackImage<Pack16>(m->image, nullptr, true, compress_);
    maskWidth_ = m->Width();
    maskHeight_ = m->Height();
    maskOp_ = layer.Op();
    maskOfsX_ = m->OfsX();
    maskOfsY_ = m->OfsY();
    maskEnabled_ = m->enabled ? 1 : 0;
  }
  // A pen layer keeps its strokes beside the 32-bit pixels packed above, so both come back without
  // a redraw.
  if (layer.IsPen()) {
    penData_ = std::make_unique<CDizovLayerPen>();
    penData_->Copy(layer.Pen());
  }
  if (layer.Overlay().Exists()) {
    overlay_ = std::make_unique<CDizovLayerOverlay>();
    overlay_->Copy(layer.Overlay());
  }
  // The dirty cells tell where the edit copy lags behind the image, so they belong to the same
  // moment as the pixels.
  dirty_ = std::make_unique<CDirtyRect>();
  dirty_->Copy(layer.copyDirty);
  width_ = layer.Width();
  height_ = layer.Height();
}

void CDizovLayerPacked::Decode(CDizovLayer& layer, CDizovCore* core) const {
  if (layerCopy_ == nullptr) return;
  // Kind, properties, name, effect settings, halftone, vector objects and text come back here.
  layer.CopyProp(*layerCopy_, core, false);
  // Needed before the pixels: a tile pack refuses an image whose width or height differs from the
  // packed one.
  layer.Resize(width_, height_);
  // The type read here is the one CopyProp has just restored, not the one the layer had on entry.
  switch (WholeDepth(layer.Type())) {
    case TDepth::D1: DecodeInto(pack1_, layer.img1); break;
    case TDepth::D8: DecodeInto(pack8_, layer.img8); break;
    case TDepth::D16: DecodeInto(pack16_, layer.img16); break;
    case TDepth::D32: DecodeInto(pack32_, layer.img32); break;
    case TDepth::D64: DecodeInto(pack64_, layer.img64); break;
    case TDepth::NONE: break;
  }
  layer.OnUpdate();
  // OnUpdate runs once more for a vector layer, after Update3D.
  if (layer.IsVector()) {
    layer.Update3D();
    layer.OnUpdate();
  }
  if (layer.IsPen() && penData_ != nullptr) layer.Pen().Copy(*penData_);
  if (overlay_ != nullptr) {
    layer.Overlay().Copy(*overlay_);
  } else {
    // No packed overlay means that the layer had none, so one added since is removed; the mask is
    // treated alike below.
    layer.Overlay().Clear();
  }
  if (maskPack_ != nullptr) {
    // Created at the mask's own packed size, which may differ from the layer's and has to match
    // for its pack to decode.
    if (CDizovLayerMask* m = layer.CreateMask(maskWidth_, maskHeight_, maskOp_)) {
      m->Clear();
      maskPack_->Decode(m->image);
      m->OnUpdate();
      m->SetOffset(int(maskOfsX_), int(maskOfsY_));
      m->enabled = maskEnabled_ != 0;
    }
    // Set even when the mask could not be created.
    layer.SetOp(maskOp_);
  } else {
    layer.RemoveMask();
  }
  layer.Edit();
  if (dirty_ != nullptr) layer.copyDirty.Copy(*dirty_);
}

void CDizovLayerPacked::EncodeRect(const CDizovLayer& layer, CDizovCore* core, const NRECT& r,
                                   bool editCopies) {
  StartCopy(layer, core);
  // From canvas to layer coordinates. For a layer at x offset 300, a rectangle at x 500 of width
  // 100 covers 200 to 299 in the layer, so tile columns 1 and 2 (pixels 128 to 383) are packed
  // whole.
  const NRECT lr(&r, -layer.OfsX(), -layer.OfsY());
  // The image of the kind's depth and, when asked and it holds anything, its edit copy (kept
  // as it is: no flat detection, so its tiles stay tiles).
  auto packRect = [&](auto& pack, auto& copyPack, const auto& image, const auto& copy) {
    using P = typename std::remove_reference_t<decltype(pack)>::element_type;
    pack = PackImage<P>(image, &lr, true, compress_);
    // An edit copy without tiles or coloured cells gets no pack, and DecodeRect then leaves the
    // layer's copy alone.
    if (editCopies && HoldsAnyPixel(copy)) copyPack = PackImage<P>(copy, &lr, false, compress_);
  };
  switch (RectDepth(layer.Type())) {
    case TDepth::D1: packRect(pack1_, copy1_, layer.img1, layer.copy1); break;
    case TDepth::D8: packRect(pack8_, copy8_, layer.img8, layer.copy8); break;
    case TDepth::D16: packRect(pack16_, copy16_, layer.img16, layer.copy16); break;
    case TDepth::D32: packRect(pack32_, copy32_, layer.img32, layer.copy32); break;
    case TDepth::D64: packRect(pack64_, copy64_, layer.img64, layer.copy64); break;
    case TDepth::NONE: break;
  }
  if (layer.Overlay().Exists()) {
    overlay_ = std::make_unique<CDizovLayerOverlay>();
    overlay_->Copy(layer.Overlay());
  }
  if (const CDizovLayerMask* m = layer.Mask()) {
    // The mask has an offset of its own, so the rectangle is moved separately for it.
    const NRECT mr(&r, -m->OfsX(), -m->OfsY());
    maskPack_ = PackImage<Pack16>(m->image, &mr, true, compress_);
  }
  dirty_ = std::make_unique<CDirtyRect>();
  dirty_->Copy(layer.copyDirty);
  width_ = layer.Width();
  height_ = layer.Height();
}

void CDizovLayerPacked::DecodeRect(CDizovLayer& layer, CDizovCore* core) const {
  if (layerCopy_ == nullptr) return;
  // The property copy carries the strokes and text of the time of the pack; a rectangle pack
  // leaves the layer's present ones in place.
  std::vector<CPenObject> strokes;
  // Swapping takes the present strokes out without copying them and leaves CopyProp an empty list
  // to fill. The second swap puts them back, and the packed ones go with the local vector.
  std::swap(strokes, layer.Pen().objects);
  CDizovLayerText text;
  text.Copy(layer.Text());
  layer.CopyProp(*layerCopy_, core, false);
  std::swap(strokes, layer.Pen().objects);
  layer.Text().Copy(text);
  auto decodeRect = [](const auto& pack, const auto& copyPack, auto& image, auto& copy) {
    DecodeInto(pack, image);
    DecodeInto(copyPack, copy);
  };
  // There is no Resize here, so the layer must still have the size it was packed at, or its pack
  // changes nothing.
  switch (RectDepth(layer.Type())) {
    case TDepth::D1: decodeRect(pack1_, copy1_, layer.img1, layer.copy1); break;
    case TDepth::D8: decodeRect(pack8_, copy8_, layer.img8, layer.copy8); break;
    case TDepth::D16: decodeRect(pack16_, copy16_, layer.img16, layer.copy16); break;
    case TDepth::D32: decodeRect(pack32_, copy32_, layer.img32, layer.copy32); break;
    case TDepth::D64: decodeRect(pack64_, copy64_, layer.img64, layer.copy64); break;
    case TDepth::NONE: break;
  }
  layer.OnUpdate();
  // Unlike Decode, this neither creates nor removes a mask: unless both the layer and the pack
  // have one, nothing is decoded.
  if (CDizovLayerMask* m = layer.Mask(); m != nullptr && maskPack_ != nullptr) {
    maskPack_->Decode(m->image);
    m->OnUpdate();
  }
  if (dirty_ != nullptr) layer.copyDirty.Copy(*dirty_);
  layer.Edit();
}

int64_t CDizovLayerPacked::Size() const {
  // An object never encoded, or cleared since, counts as nothing.
  if (layerCopy_ == nullptr) return 0;
  // Every pack counts, the mask's too: 128 steps of mask edits must not escape the cap.
  int64_t n = PackSize(pack64_) + PackSize(pack32_) + PackSize(pack16_) + PackSize(pack8_) +
              PackSize(pack1_) + PackSize(copy64_) + PackSize(copy32_) + PackSize(copy16_) +
              PackSize(copy8_) + PackSize(copy1_) + PackSize(maskPack_);
  n += int64_t(layerCopy_->Size());
  if (overlay_ != nullptr) n += int64_t(overlay_->Size());
  return n;
}

}  // namespace kelm
