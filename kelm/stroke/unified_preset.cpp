/*
 * Turns a brush into one of the built-in ones by overwriting its settings. A preset runs
 * SetDefault first, directly or through another preset, and then adjusts sub-stroke 0, its tip 0
 * and some brush-wide fields, so its own settings have to come after that call. Presets with an
 * image tip also copy the tip into one material set shared by the process. A later image preset
 * therefore replaces the tip under brushes made earlier, which still point to the same set.
 */
#include "kelm/stroke/unified_preset.h"

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm {

namespace {

constexpr int kPressure = CBrushInputControl::INPUT_PRESSURE;

// The set is built on the first call, so a preset may run during static initialisation, before
// gUnifiedMaterial below has been bound.
CStrokeMaterialMulti& Shared() {
  // Lives until the process ends: brushes keep pointing to it.
  static CStrokeMaterialMulti* set = new CStrokeMaterialMulti();
  return *set;
}

// These two return references into the brush itself, so presets write straight to it. Other
// sub-strokes and tips keep what SetDefault gave them.
CBrushUnifiedStroke& UnifiedS0(CBrushInfo* b) { return b->unified.stroke[0]; }
CBrushUnifiedTip& UnifiedTip0(CBrushInfo* b) { return UnifiedS0(b).tips[0]; }

void DestLayer(CBrushInfo* b) { b->unified.SetDest(CBrushUnified::DEST_LAYER); }

// With typeZero false the edge type stays as SetDefault left it; SetSmudge2 and SetBlur use it
// that way.
void SoftTip(CBrushInfo* b, double hardness, bool typeZero) {
  UnifiedTip0(b).softEdge = true;
  UnifiedTip0(b).softEdgeHardness = hardness;
  if (typeZero) UnifiedTip0(b).softEdgeType = 0;
}

// The pointers are handed on as they come, null included. Texture operation and strength are
// separate settings, which callers that need them make afterwards.
void Textures(CBrushInfo* b, CImage8* t, CImage8* t2, CImage8* t2i) {
  UnifiedS0(b).SetTexture(t, t2, t2i);
  UnifiedS0(b).UpdateTexture();
}

// The tip becomes the only content of the shared set (slot 0, layer 0), which sub-stroke 0
// then draws from.
void SharedTip(CBrushInfo* b, const CImage8* tip) {
  CStrokeMaterialMulti& set = Shared();
  // Clearing comes before the null check, so with a null tip or a failed Resize the previous tip
  // is gone too and no new one is stored.
  set.Clear();
  if (tip != nullptr) {
    CImage32 copy;
    if (copy.Resize(tip->Width(), tip->Height())) {
      // The blit then starts from known pixels, and the result depends on the tip alone.
      copy.Fill(TBpp32{});
      CBltInfo<TBpp32> info;
      info.type = BLT_NORMAL_DA;
      BltRect(&info, copy, 0, 0, *tip, 0, 0, tip->Width(), tip->Height());
      // The image is a local that ends with this block, so this relies on Set not keeping its
      // address.
      set.Set(&copy, 0, 0);
    }
  }
  // Attached even when no tip was stored, so the brush still follows whatever the set receives
  // later.
  UnifiedS0(b).SetMaterial(&set);
}

// Selects image drawing but supplies no pixels; the callers follow it with SharedTip for those.
void ImageTip(CBrushInfo* b) {
  UnifiedS0(b).SetDraw(CBrushUnifiedStroke::DRAW_NORMAL);
  UnifiedTip0(b).SetType(CBrushUnifiedTip::TYPE_BMP);
}

}  // namespace

CStrokeMaterialMulti& gUnifiedMaterial = Shared();

// Pressure drives opacity from here on unless a preset changes it: SetEraserHard switches it off,
// and SetMarker gives it a curve. The flag is set last, after the unified data has been cleared.
void CUnifiedPreset::SetDefault(CBrushInfo* b) {
  b->Initialize();
  b->SetUnified();
  b->unified.Clear();
  UnifiedS0(b).opacityControl.enabled[kPressure] = true;
}

// Also the base of SetIriNuki and SetInkPool, so a change here reaches them as well.
void CUnifiedPreset::SetGPen(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.025);
  UnifiedS0(b).prioritizeAA = true;
  b->control = 0.8;
}

void CUnifiedPreset::SetPencil(CBrushInfo* b, CImage8* t, CImage8* t2, CImage8* t2i,
                               int textureOp, double textureStrength) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.035);
  UnifiedS0(b).opacity = 0.5;
  b->gammaSize = 0.2;
  b->gammaOpacity = 0.5;
  Textures(b, t, t2, t2i);
  UnifiedS0(b).SetTextureOp(textureOp);
  UnifiedS0(b).SetTextureEffect(textureStrength);
  b->sizeMin = 0.5;
  SoftTip(b, 2.0, true);
}

void CUnifiedPreset::SetPencil_Hard(CBrushInfo* b, CImage8* t, CImage8* t2, CImage8* t2i) {
  SetPencil(b, t, t2, t2i, 1, 0.5);
}

void CUnifiedPreset::SetPencil_Soft(CBrushInfo* b, CImage8* t, CImage8* t2, CImage8* t2i) {
  SetPencil(b, t, t2, t2i, 2, 0.8);
}

void CUnifiedPreset::SetBrushHard(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.075);
  UnifiedS0(b).prioritizeAA = true;
  b->gammaSize = 0.8;
  b->gammaOpacity = 0.2;
  b->sizeMin = 0.05;
}

// Steps like SetBrushHard at 0.075, but has a soft edge and a sizeMin of 0.7 instead of 0.05, and
// leaves the gammas and prioritizeAA at their defaults.
void CUnifiedPreset::SetBrushSoft(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.075);
  b->sizeMin = 0.7;
  SoftTip(b, 0.8, true);
}

// Uses the wcAround and wcBrush pair (70 and 30), whereas SetWaterColorNew sets wcMix, wcWater and
// wcExt under the same MIX_WC mode.
void CUnifiedPreset::SetWaterColor(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.075);
  UnifiedS0(b).opacity = 0.4;
  UnifiedS0(b).opacityByInterval = true;
  UnifiedS0(b).SetMixColor(CBrushUnifiedStroke::MIX_WC);
  UnifiedS0(b).wcAroundEnabled = true;
  UnifiedS0(b).wcAround = 70;
  UnifiedS0(b).wcBrush = 30;
  b->sizeMin = 0.7;
}

void CUnifiedPreset::SetWaterColorNew(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.03);
  UnifiedS0(b).opacity = 1.0;
  UnifiedS0(b).opacityByInterval = true;
  UnifiedS0(b).SetMixColor(CBrushUnifiedStroke::MIX_WC);
  UnifiedS0(b).wcMix = 50;
  UnifiedS0(b).wcWater = 20;
  UnifiedS0(b).wcExt = 0;
  b->sizeMin = 0.7;
}

// Shares MIX_WC with the watercolours; what sets it apart is wcMix and wcWater at 100, against 50
// and 20 in SetWaterColorNew, and the low opacity.
void CUnifiedPreset::SetSmudge(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.075);
  UnifiedS0(b).opacity = 0.2;
  UnifiedS0(b).SetMixColor(CBrushUnifiedStroke::MIX_WC);
  UnifiedS0(b).wcMix = 100;
  UnifiedS0(b).wcWater = 100;
  UnifiedS0(b).wcExt = 0;
  b->sizeMin = 0.7;
}

void CUnifiedPreset::SetSmudge2(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.025);
  UnifiedS0(b).SetMixColor(CBrushUnifiedStroke::MIX_SMUDGE);
  SoftTip(b, 2.0, false);
  // Both sizes are replaced together so that they agree; the brush's former size is not kept.
  b->size = b->baseSize = 100;
  b->sizeMin = 0.7;
}

// Identical to SetSmudge2 except for the mix mode, so tuning one usually means looking at the
// other.
void CUnifiedPreset::SetBlur(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.025);
  UnifiedS0(b).SetMixColor(CBrushUnifiedStroke::MIX_BLUR);
  SoftTip(b, 2.0, false);
  b->size = b->baseSize = 100;
  b->sizeMin = 0.7;
}

void CUnifiedPreset::SetEraserHard(CBrushInfo* b) {
  SetDefault(b);
  b->unified.SetEraser(true);
  UnifiedS0(b).SetInterval(0.075);
  UnifiedS0(b).prioritizeAA = true;
  b->control = 0.5;
  b->sizeMin = 0.7;
  UnifiedS0(b).pressureMul = 1.5;
  // Has to follow SetDefault, which enables it. SetEraserSoft leaves it on, so there pressure
  // still affects opacity.
  UnifiedS0(b).opacityControl.enabled[kPressure] = false;
}

void CUnifiedPreset::SetEraserSoft(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.075);
  b->sizeMin = 0.7;
  SoftTip(b, 0.8, true);
  b->unified.SetEraser(true);
}

void CUnifiedPreset::SetIriNuki(CBrushInfo* b) {
  SetGPen(b);
  b->postProcess.enabled = true;
  // Cleared before the fade preset is applied, so that no earlier post-process settings mix with
  // it.
  b->postProcess.Clear();
  b->postProcess.SetFadeInOutPreset();
}

void CUnifiedPreset::SetInkPool(CBrushInfo* b) {
  SetGPen(b);
  b->postProcess.enabled = true;
  b->postProcess.Clear();
  b->postProcess.SetInkPoolPreset();
}

// The number is ignored: any value gives the plain default brush.
void CUnifiedPreset::SetSample(CBrushInfo* b, int) { SetDefault(b); }

void CUnifiedPreset::SetOldBrushPen(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetInterval(0.05);
  UnifiedS0(b).prioritizeAA = true;
}

void CUnifiedPreset::SetOldBrushAir(CBrushInfo* b) { SetDefault(b); }

void CUnifiedPreset::SetMarker(CBrushInfo* b) {
  SetDefault(b);
  DestLayer(b);
  UnifiedS0(b).SetDraw(CBrushUnifiedStroke::DRAW_NORMAL);
  UnifiedTip0(b).SetType(CBrushUnifiedTip::TYPE_CIRCLE);
  UnifiedS0(b).SetInterval(0.03);
  UnifiedS0(b).prioritizeAA = true;
  b->sizeMin = 0.55;
  CBrushInputControl& c = UnifiedS0(b).opacityControl;
  // After Clear the pressure flag is set again, so opacity follows pressure whatever state Clear
  // leaves. The curve takes pressure 0.5 to 0.2 and 1 to 1, which keeps light strokes faint.
  c.Clear();
  c.enabled[kPressure] = true;
  c.curve[kPressure].Clear({{0, 0}, {0.5, 0.2}, {1, 1}});
}

void CUnifiedPreset::SetMarkerMix(CBrushInfo* b) {
  SetMarker(b);
  UnifiedS0(b).SetMixColor(CBrushUnifiedStroke::MIX_WC);
}

void CUnifiedPreset::SetOldPencil(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2,
                                  CImage8* t2i) {
  SetDefault(b);
  b->unified.SetDest(CBrushUnified::DEST_COLOR);
  // Empties sub-stroke 0 once more after SetDefault, so the image tip, scatter, material and
  // textures must be set below this line. No interval is set afterwards; it stays as Clear leaves
  // it.
  UnifiedS0(b).Clear();
  ImageTip(b);
  UnifiedS0(b).scatter = true;
  UnifiedS0(b).scatterTimes = 7;
  UnifiedS0(b).scatterSizePer = 160;
  UnifiedS0(b).scatterRandomPer = 50;
  UnifiedS0(b).scatterSpread = 0.4;
  UnifiedTip0(b).rotType = CBrushUnifiedTip::ROT_ALONG;
  UnifiedTip0(b).rotDeg = 0;
  UnifiedTip0(b).rotRandomPer = 100;
  UnifiedTip0(b).rotStrokeRandomPer = 0;
  UnifiedTip0(b).colorJitter.alpha = 100;
  SharedTip(b, tip);
  Textures(b, t, t2, t2i);
  b->gammaSize = 0.2;
  b->gammaOpacity = 0.5;
  b->sizeMin = 0.5;
}

void CUnifiedPreset::SetOldFlat(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2,
                                CImage8* t2i) {
  SetDefault(b);
  b->unified.SetDest(CBrushUnified::DEST_COLOR);
  ImageTip(b);
  UnifiedS0(b).SetInterval(0.02);
  UnifiedTip0(b).rotType = CBrushUnifiedTip::ROT_NONE;
  UnifiedTip0(b).rotDeg = -54;
  SharedTip(b, tip);
  // Without a first texture the other two are ignored as well. Texture operation and strength keep
  // their defaults either way.
  if (t != nullptr) Textures(b, t, t2, t2i);
  b->gammaSize = 0.2;
  b->gammaOpacity = 0.5;
  b->sizeMin = 0.8;
}

void CUnifiedPreset::SetOldFlat_Old(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2,
                                    CImage8* t2i) {
  SetDefault(b);
  // Comes after SetDefault, which had called SetUnified. The tip still goes to unified sub-stroke
  // 0 through SharedTip.
  b->SetBitmap();
  static constexpr int kRows[] = {2, 0, 35, 0, 1, 0, 0, 0};
  // Fills property slots 0 to 7 in order: slot 0 gets 2, slot 2 gets 35, slot 4 gets 1 and the
  // rest get 0.
  for (int i = 0; i < 8; ++i) b->property.value[size_t(i)] = kRows[i];
  SharedTip(b, tip);
  if (t != nullptr) Textures(b, t, t2, t2i);
  b->gammaSize = 0.2;
  b->gammaOpacity = 0.5;
  b->sizeMin = 0.8;
}

void CUnifiedPreset::SetFeltPen(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2,
                                CImage8* t2i) {
  SetDefault(b);
  DestLayer(b);
  ImageTip(b);
  UnifiedS0(b).SetInterval(0.1);
  UnifiedTip0(b).rotType = CBrushUnifiedTip::ROT_NONE;
  UnifiedTip0(b).rotDeg = 0;
  SharedTip(b, tip);
  // Operation and strength are set inside the check, so an untextured pen keeps the default values
  // for them.
  if (t != nullptr) {
    Textures(b, t, t2, t2i);
    UnifiedS0(b).SetTextureOp(1);
    UnifiedS0(b).SetTextureEffect(0.5);
  }
  UnifiedS0(b).prioritizeAA = true;
  b->gammaSize = 0;
  b->gammaOpacity = 0.1;
  b->opacity = 1.0;
  b->sizeMin = 1.0;
}

// Built like SetFeltPen, but with a denser interval (0.02 against 0.1), a tip that turns along the
// stroke from an offset of -180, and texture operation 0 at strength 0.8.
void CUnifiedPreset::SetOilPastel(CBrushInfo* b, const CImage8* tip, CImage8* t, CImage8* t2,
                                  CImage8* t2i) {
  SetDefault(b);
  DestLayer(b);
  ImageTip(b);
  UnifiedS0(b).SetInterval(0.02);
  UnifiedTip0(b).rotType = CBrushUnifiedTip::ROT_ALONG;
  UnifiedTip0(b).rotDeg = -180;
  SharedTip(b, tip);
  if (t != nullptr) {
    Textures(b, t, t2, t2i);
    UnifiedS0(b).SetTextureOp(0);
    UnifiedS0(b).SetTextureEffect(0.8);
  }
  UnifiedS0(b).prioritizeAA = true;
  b->gammaSize = 0;
  b->gammaOpacity = 0.05;
  b->opacity = 1.0;
  b->sizeMin = 1.0;
}

}  // namespace kelm
