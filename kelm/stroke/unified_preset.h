// The built-in unified brushes: each function resets a brush to the common unified default and
// tunes the few settings that make it a pen, pencil, watercolour, smudge, eraser, marker and
// so on. The image presets share one process-wide tip set.
#pragma once

#include "kelm/image/img_fwd.h"

namespace kelm {

class CBrushInfo;
class CStrokeMaterialMulti;

// The tip set of every brush an image preset made; it always holds the tip given last. Slot 0
// exists from the start (an empty material).
extern CStrokeMaterialMulti& gUnifiedMaterial;

class CUnifiedPreset {
 public:
  CUnifiedPreset() = delete;

  static void SetDefault(CBrushInfo* b);

  static void SetGPen(CBrushInfo* b);
  static void SetBrushHard(CBrushInfo* b);
  static void SetBrushSoft(CBrushInfo* b);
  static void SetWaterColor(CBrushInfo* b);
  static void SetWaterColorNew(CBrushInfo* b);
  static void SetSmudge(CBrushInfo* b);
  static void SetSmudge2(CBrushInfo* b);
  static void SetBlur(CBrushInfo* b);
  static void SetEraserHard(CBrushInfo* b);
  static void SetEraserSoft(CBrushInfo* b);
  static void SetIriNuki(CBrushInfo* b);
  static void SetInkPool(CBrushInfo* b);
  static void SetMarker(CBrushInfo* b);
  static void SetMarkerMix(CBrushInfo* b);
  static void SetOldBrushPen(CBrushInfo* b);
  static void SetOldBrushAir(CBrushInfo* b);
  static void SetSample(CBrushInfo* b, int unused);

  // Textures in the order of CBrushUnifiedStroke::SetTexture: as loaded, prepared, inverse.
  static void SetPencil(CBrushInfo* b, CImage8* t, CImage8* t2, CImage8* t2i, int textureOp,
                        double textureStrength);
  static void SetPencil_Hard(CBrushInfo* b, CImage8* t, CImage8* t2, CImage8* t2i);
  static void SetPencil_Soft(CBrushInfo* b, CImage8* t, CImage8* t2, CImage8* t2i);

  // A null first texture leaves the brush without texture (SetOldPencil sets them anyway).
  static void SetOldPencil(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2,
                           CImage8* t2i);
  static void SetOldFlat(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2, CImage8* t2i);
  static void SetOldFlat_Old(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2,
                             CImage8* t2i);
  static void SetFeltPen(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2, CImage8* t2i);
  static void SetOilPastel(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2,
                           CImage8* t2i);
};

}  // namespace kelm
