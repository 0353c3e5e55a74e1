// The layer's four thumbnails: the content of its kind fitted into the engine's square box,
// the whole layer or only its coloured tiles, drawn from the pyramid level that fits.
#include "dizov/model/dizov_core.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_thumb_draw.h"

namespace kelm {

namespace {

// Draws the level of the image's pyramid that fits the target; the crop rectangle R is in
// image pixels (null: the whole image).
template <class Tiled, class Mip, class Target>
void DrawThumb(const Tiled& image, Mip& mip, Target* target, const NRECT* crop) {
  if (target == nullptr) return;
  const int sw = crop != nullptr ? crop->width : image.Width();
  const int sh = crop != nullptr ? crop->height : image.Height();
  const int n = CMipmapStatic<10>::FitLevel(sw, sh, target->Width(), target->Height());
  if (n <= 0) {
    ThumbDrawLevel(&image, target, crop, 0);
  } else {
    ThumbDrawLevel(mip.levels[n], target, crop, n);
  }
}

}  // namespace

void CDizovLayer::ClearThumb() {
  thumb64.Fill(TBpp64{});
  thumb32.Fill(TBpp32{});
  thumb16.Fill(TBpp16{});
  thumb8.Fill(TBpp8{});
}

void CDizovLayer::UpdateThumb(CImage64* t64, CImage32* t32, CImage16* t16, CImage8* t8,
                              bool whole) {
  const int s = LayerThumbSize(core);
  bool crop = LayerThumbMin(core) && !whole;
  NRECT fit(0, 0, 1, 1);
  NRECT r;
  if (TypeBitmap()) {
    int w = Width(), h = Height();
    if (crop) {
      r = ColoredRectLayer();
      if (r.width <= 0 || r.height <= 0) {
        crop = false;
      } else {
        w = r.width;
        h = r.height;
      }
    }
    fit = FitRect(s, s, w, h);
  } else if (IsText()) {
    fit = FitRect(s, s, img32.Width(), img32.Height());
    crop = false;
  } else if (!IsAdjust()) {
    fit = FitRect(s, s, CanvasW(), CanvasH());
    crop = false;
  } else {
    crop = false;
  }
  // The layer's own thumbnails take the fitted size; a caller's images keep theirs. A resized
  // image starts empty rather than with stale memory.
  auto own = [&](auto* image, auto* member, auto clear) {
    if (image == member) {
      image->Resize(fit.width, fit.height);
      image->Fill(clear);
    }
  };
  own(t64, &thumb64, TBpp64{});
  own(t32, &thumb32, TBpp32{});
  own(t16, &thumb16, TBpp16{});
  own(t8, &thumb8, TBpp8{});
  const NRECT* c = crop ? &r : nullptr;
  switch (Type()) {
    case LAYER_64BPP: DrawThumb(img64, mip64, t64, c); break;
    case LAYER_32BPP:
    case LAYER_VECTOR:
    case LAYER_TEXT:
    case LAYER_PEN: DrawThumb(img32, mip32, t32, c); break;
    case LAYER_16BPP: DrawThumb(img16, mip16, t16, c); break;
    case LAYER_8BPP: DrawThumb(img8, mip8, t8, c); break;
    case LAYER_1BPP: DrawThumb(img1, mip1, t8, c); break;
    default: break;
  }
}

}  // namespace kelm
