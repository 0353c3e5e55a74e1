// Moving pixels between a layer's image and another image: the mask burnt in for good, the
// layer cleared outside a selection, and the drawn part copied out as brush material.
#include "dizov/model/layer.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

// The whole of src onto dst at (x, y) through one kernel at full opacity; single-channel
// sources draw in opaque black.
template <class D, class S>
void BlitWhole(D& dst, S& src, int x, int y, TBltType type) {
  CBltInfo<TImagePixel<D>> info;
  info.cacheSlot = -1;
  info.type = type;
  SetDefaultFillColor(info.color);
  BltRect(&info, dst, x, y, src, 0, 0, src.Width(), src.Height());
}

}  // namespace

bool CDizovLayer::ApplyMask() {
  if (IsVector() || mask == nullptr) return false;
  const int dx = mask->ofsx - prop.ofsx, dy = mask->ofsy - prop.ofsy;
  CImageTile<CImage16, 128>& m = mask->image;
  switch (Type()) {
    case LAYER_64BPP: BlitWhole(img64, m, dx, dy, BLT_SUB_ALPHA2); break;
    case LAYER_32BPP: BlitWhole(img32, m, dx, dy, BLT_SUB_ALPHA2); break;
    // 16-bit density loses the mask's full 16-bit value, as 8-bit density loses its high byte.
    case LAYER_16BPP: BlitWhole(img16, m, dx, dy, BLT_SUB); break;
    case LAYER_8BPP: BlitWhole(img8, m, dx, dy, BLT_SUB); break;
    case LAYER_1BPP: BlitWhole(img1, m, dx, dy, BLT_SUB); break;
    default: break;
  }
  return RemoveMask();
}

void CDizovLayer::ApplySelect(CImageTile<CImage8, 128>* select) {
  // An empty selection changes nothing, caches and thumbnails included.
  if (select == nullptr || select->Count() == 0) return;
  bool any = false;
  for (int i = 0; i < select->Count() && !any; ++i)
    any = select->TileAt(i) != nullptr || select->ColorAt(i).v != 0;
  if (!any) return;
  const int x = -prop.ofsx, y = -prop.ofsy;
  switch (Type()) {
    case LAYER_64BPP: BlitWhole(img64, *select, x, y, BLT_SUB_ALPHA_I); break;
    case LAYER_32BPP: BlitWhole(img32, *select, x, y, BLT_SUB_ALPHA_I); break;
    case LAYER_16BPP: BlitWhole(img16, *select, x, y, BLT_SUB_I); break;
    case LAYER_8BPP: BlitWhole(img8, *select, x, y, BLT_SUB_I); break;
    case LAYER_1BPP: BlitWhole(img1, *select, x, y, BLT_SUB_I); break;
    default: return;
  }
  OnUpdate(true);
}

bool CDizovLayer::GetMultiBrushImage(CImage32& target, bool crop) {
  auto draw = [&](auto& image) {
    const NRECT r = crop ? image.ColoredRectDetail() : NRECT(0, 0, image.Width(), image.Height());
    if (r.width <= 0 || r.height <= 0) return false;
    target.Resize(r.width, r.height);
    target.Fill(TBpp32{});
    BlitWhole(target, image, -r.x, -r.y, BLT_NORMAL_DA);
    return true;
  };
  switch (Type()) {
    case LAYER_32BPP: return draw(img32);
    case LAYER_8BPP: return draw(img8);
    case LAYER_1BPP: return draw(img1);
    default: return false;
  }
}

}  // namespace kelm
