// The post effect every layer carries: computed from the layer's pixels into cached result
// images that the layer shows in place of its own pixels while an effect is set. The one effect
// is the watercolour edge (normal and dull); 8- and 1-bit layers only get a coloured 32-bit
// copy. The caches stay valid while the layer calls Update with the rectangle of every change;
// a change of the settings needs a whole-image Update.
#pragma once

#include <cstdint>

#include "kelm/base/rect.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

class CDizovLayerEffect {
 public:
  enum TEffectType : int32_t { EFFECT_NONE = 0, EFFECT_WC_EDGE = 1, EFFECT_WC_EDGE2 = 2 };
  static constexpr int INITIAL_WC_PIXEL = 3;

  // The four stored settings (undo of layer properties records them).
  struct Property {
    TEffectType type = EFFECT_NONE;
    int wcPixel = INITIAL_WC_PIXEL;
    int wcAlpha = 255;
    bool wcIgnoreEdge = false;
  };

  CDizovLayerEffect();
  CDizovLayerEffect(const CDizovLayerEffect&) = delete;
  CDizovLayerEffect& operator=(const CDizovLayerEffect&) = delete;

  // Every image and level to the layer size (levels halved, even, at least 1); content dropped.
  void Resize(int w, int h);
  void Clear();
  // The settings of other, images not included.
  void CopyProp(const CDizovLayerEffect* other);
  Property Prop() const { return {type, wcPixel, wcAlpha, wcIgnoreEdge}; }
  void SetProp(const Property& p) {
    type = p.type;
    SetWcPixel(p.wcPixel);
    wcAlpha = p.wcAlpha;
    wcIgnoreEdge = p.wcIgnoreEdge;
  }

  TEffectType Type() const { return type; }
  int WcPixel() const { return wcPixel; }
  int WcAlpha() const { return wcAlpha; }
  bool WcIgnoreEdge() const { return wcIgnoreEdge; }
  bool TypeWc() const { return type == EFFECT_WC_EDGE || type == EFFECT_WC_EDGE2; }
  void SetType(TEffectType t) { type = t; }
  void SetWcPixel(int v) { wcPixel = v < 1 ? 1 : (v > 10 ? 10 : v); }
  void SetWcAlpha(int v) { wcAlpha = v; }
  void SetWcIgnoreEdge(bool v) { wcIgnoreEdge = v; }

  // The effect of the layer image over rect (null: the whole layer). 32-bit raster, text and
  // pen layers use the 32-bit form, 64-bit raster layers the 64-bit one; 8- and 1-bit layers are
  // converted with the layer colour.
  void Update(CImageTile<CImage64, 128>* layer, const NRECT* rect);
  void Update(CImageTile<CImage32, 128>* layer, const NRECT* rect);
  void Update(CImageTile<CImage8, 128>* layer, const NRECT* rect, TBpp32 color);
  void Update(CImageTile<CImage1, 128>* layer, const NRECT* rect, TBpp32 color);

  // Whole-image conversion of a 1- or 8-bit tiled image into a 32-bit one of the same size in
  // color; false (nothing changed) when the sizes differ. A source cell flat 0 becomes a flat
  // clear destination cell.
  static bool ConvertTiled(CImageTile<CImage32, 128>& dst, CImageTile<CImage8, 128>& src,
                           TBpp32 color);
  static bool ConvertTiled(CImageTile<CImage32, 128>& dst, CImageTile<CImage1, 128>& src,
                           TBpp32 color);

  CImageTile<CImage8, 128> edgeDensity;  // edge values of the whole layer, kept between updates
  CImageTile<CImage8, 128> edgeScratch;  // edge values of a partial update before the copy
  CImageTile<CImage32, 128> image32;     // result of 1-, 8- and 32-bit, text and pen layers
  CMipmapTile32 mipmap32;                // over image32
  CImageTile<CImage64, 128> image64;     // result of 64-bit layers
  CMipmapTile64 mipmap64;                // over image64

 private:
  template <class TT, class MM>
  void UpdateDeep(TT* layer, const NRECT* rect, TT& image, MM& mipmap);
  template <class TS>
  void UpdateConvert(TS* layer, const NRECT* rect, TBpp32 color);

  TEffectType type = EFFECT_NONE;
  int wcPixel = INITIAL_WC_PIXEL;
  int wcAlpha = 255;
  bool wcIgnoreEdge = false;
};

}  // namespace kelm
