/*
 * Refreshes a cached 32- or 64-bit result image from a layer's pixels and then the mipmap levels
 * over it, which therefore come last. Layers of 32 and 64 bits go through UpdateDeep, which
 * measures edge density on the layer, copies the pixels and applies the edge to the copy; 1- and
 * 8-bit layers go through UpdateConvert, which only colours them. With a rectangle just that part
 * is redone, with null the whole image. While the type is EFFECT_NONE an update empties the caches
 * instead.
 */
#include "dizov/model/layer_effect.h"

#include "dizov/diag/bench_counter.h"
#include "kelm/filter/wc_edge.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_boost.h"

namespace kelm {

namespace {

// Copy kernel at full opacity over the rectangle, same position in both images.
template <class D, class S>
void CopyRect(D& dst, S& src, const NRECT& r, TImagePixel<D> color) {
  CBltInfo<TImagePixel<D>> info;
  info.color = color;
  BltRect(&info, dst, r.x, r.y, src, r.x, r.y, r.width, r.height);
}
template <class D, class S>
void CopyRect(D& dst, S& src, const NRECT& r) {
  CopyRect(dst, src, r, CBltInfo<TImagePixel<D>>().color);
}

// Every tile cell of src (a tile or its flat colour) into dst, sized like src.
template <class TT, class MM>
void CopyCells(TT& dst, TT& src, MM& mipmap) {
  // The levels take their sizes from the source image, so a resize of dst has to be followed by
  // ResizeLevels before anything is built on it.
  if (dst.Width() != src.Width() || dst.Height() != src.Height()) {
    dst.Resize(src.Width(), src.Height());
    mipmap.ResizeLevels();
  }
  for (int r = 0; r < src.Rows(); ++r)
    for (int c = 0; c < src.Columns(); ++c) dst.CopyTile(c, r, src);
}

// Every level in order from the one above, through the same updater as the rectangle updates,
// so that whole and partial updates build the same levels.
template <class MM>
void RebuildLevels(MM& mipmap) {
  if (mipmap.source == nullptr) return;
  CMipmapBoost::Update(mipmap, 0, 0, mipmap.source->Width(), mipmap.source->Height());
}

// Counter i around fn.
template <class Fn>
void Timed(int i, Fn fn) {
  DizovBench()->Begin(i);
  fn();
  DizovBench()->End(i);
}

template <class TS>
bool ConvertTiledT(CImageTile<CImage32, 128>& dst, TS& src, TBpp32 color) {
  if (dst.Width() != src.Width() || dst.Height() != src.Height()) return false;
  constexpr int N = 128;
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      // A cell with no tile and flat value 0 stays flat in dst; any other flat value still has to
      // be coloured like pixels.
      if (src.Tile(c, r) == nullptr && tile_detail::Value(src.Color(c, r)) == 0) {
        dst.ClearTile(c, r);
        continue;
      }
      // Cell (2, 1) covers 128 pixels each way from (256, 128).
      CopyRect(dst, src, NRECT(c * N, r * N, N, N), color);
    }
  }
  return true;
}

}  // namespace

// Both mipmaps point at image members of this same object, so a member-wise copy would leave them
// aimed at the other one. The sources are set first because ResizeLevels sizes the levels from
// them.
CDizovLayerEffect::CDizovLayerEffect() {
  mipmap32.source = &image32;
  mipmap64.source = &image64;
  mipmap32.ResizeLevels();
  mipmap64.ResizeLevels();
}

void CDizovLayerEffect::Resize(int w, int h) {
  edgeDensity.Resize(w, h);
  edgeScratch.Resize(w, h);
  image32.Resize(w, h);
  mipmap32.ResizeLevels();
  image64.Resize(w, h);
  mipmap64.ResizeLevels();
}

void CDizovLayerEffect::Clear() {
  edgeDensity.Clear();
  edgeScratch.Clear();
  image32.Clear();
  mipmap32.Clear();
  image64.Clear();
  mipmap64.Clear();
}

// wcPixel needs no clamp here: other holds either the initial 3 or a value SetWcPixel has limited
// to 1..10. The cached images keep showing the old settings until the next whole-image Update.
void CDizovLayerEffect::CopyProp(const CDizovLayerEffect* other) {
  if (other == nullptr) return;
  type = other->type;
  wcPixel = other->wcPixel;
  wcAlpha = other->wcAlpha;
  // Copied too: a duplicated layer must render as its source does.
  wcIgnoreEdge = other->wcIgnoreEdge;
}

// The edge is applied to a fresh copy of the layer's pixels, not to an earlier result, so repeated
// updates of the same area do not add up.
template <class TT, class MM>
void CDizovLayerEffect::UpdateDeep(TT* layer, const NRECT* rect, TT& image, MM& mipmap) {
  if (layer == nullptr) return;
  if (type == EFFECT_NONE) {
    Clear();
    return;
  }
  CWcEdgeParam param;
  // -1 means no edge: a type other than the two edge kinds ends in a plain copy of the pixels.
  param.type = type == EFFECT_WC_EDGE ? 0 : (type == EFFECT_WC_EDGE2 ? 1 : -1);
  param.alpha = wcAlpha;
  param.pixel = wcPixel;
  param.ignoreEdge = wcIgnoreEdge;

  if (rect != nullptr) {
    const NRECT r = *rect;
    if (param.type != -1) {
      // Edges within the effect width outside r still reach into it.
      NRECT r2 = r;
      // With the initial width of 3 the margin is 5, so a rectangle 10 wide is measured over 20.
      r2.Extend(wcPixel + 2, wcPixel + 2);
      edgeScratch.Clear();
      Timed(BENCH_WC_GET, [&] { CWcEdge::Get(layer, &edgeScratch, &r2, 16, param); });
      Timed(BENCH_WC_EXT, [&] {
        // A width of 1 uses the edge values as measured, without widening them.
        if (wcPixel >= 2) CWcEdge::ExtendBlur8(&edgeScratch, param, &r2);
      });
      Timed(BENCH_WC_CPY, [&] {
        // Only r is taken over from the scratch image: near the rim of r2 the values miss edges
        // lying further out and would spoil the ones edgeDensity keeps there.
        CopyRect(edgeDensity, edgeScratch, r);
        CopyRect(image, *layer, r);
      });
      Timed(BENCH_WC_APL, [&] { CWcEdge::Apply(&edgeDensity, &image, param, &r); });
    } else {
      CopyRect(image, *layer, r);
    }
    Timed(BENCH_WC_UPD, [&] { CMipmapBoost::Update(mipmap, r.x, r.y, r.width, r.height); });
    return;
  }

  if (param.type != -1) {
    // No rectangle cuts off neighbouring edges here, so the values go straight into edgeDensity
    // without the scratch image.
    edgeDensity.Clear();
    CWcEdge::Get(layer, &edgeDensity, nullptr, 16, param);
    if (wcPixel >= 2) CWcEdge::ExtendBlur8(&edgeDensity, param, nullptr);
    CopyCells(image, *layer, mipmap);
    CWcEdge::Apply(&edgeDensity, &image, param, nullptr);
  } else {
    CopyCells(image, *layer, mipmap);
  }
  RebuildLevels(mipmap);
}

void CDizovLayerEffect::Update(CImageTile<CImage64, 128>* layer, const NRECT* rect) {
  UpdateDeep(layer, rect, image64, mipmap64);
}

void CDizovLayerEffect::Update(CImageTile<CImage32, 128>* layer, const NRECT* rect) {
  UpdateDeep(layer, rect, image32, mipmap32);
}

// The edge settings play no part here: both edge types give the same coloured copy. For a whole
// update image32 must already have the layer's size, because ConvertTiled refuses unequal sizes
// where CopyCells would resize.
template <class TS>
void CDizovLayerEffect::UpdateConvert(TS* layer, const NRECT* rect, TBpp32 color) {
  if (layer == nullptr) return;
  if (type == EFFECT_NONE) {
    Clear();
    return;
  }
  if (rect != nullptr) {
    CopyRect(image32, *layer, *rect, color);
    Timed(BENCH_WC_UPD,
          [&] { CMipmapBoost::Update(mipmap32, rect->x, rect->y, rect->width, rect->height); });
    return;
  }
  ConvertTiled(image32, *layer, color);
  RebuildLevels(mipmap32);
}

void CDizovLayerEffect::Update(CImageTile<CImage8, 128>* layer, const NRECT* rect, TBpp32 color) {
  UpdateConvert(layer, rect, color);
}

void CDizovLayerEffect::Update(CImageTile<CImage1, 128>* layer, const NRECT* rect, TBpp32 color) {
  UpdateConvert(layer, rect, color);
}

bool CDizovLayerEffect::ConvertTiled(CImageTile<CImage32, 128>& dst, CImageTile<CImage8, 128>& src,
                                     TBpp32 color) {
  return ConvertTiledT(dst, src, color);
}

bool CDizovLayerEffect::ConvertTiled(CImageTile<CImage32, 128>& dst, CImageTile<CImage1, 128>& src,
                                     TBpp32 color) {
  return ConvertTiledT(dst, src, color);
}

}  // namespace kelm
