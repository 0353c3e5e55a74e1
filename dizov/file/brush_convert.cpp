/*
 * Rewrites an old-style brush in place as a unified one. Convert first reads what depends on the
 * old kind, then calls SetUnified, and a switch on the remembered kind fills sub-stroke 0 and its
 * first tip from the brush's numbered rows. Kinds that draw with an image file may also gain one
 * tip per document layer through SetMultiBrushVLP. Texture and interval are set last, for every
 * kind alike.
 */
#include "dizov/file/brush_convert.h"

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_pack.h"
#include "kelm/base/filepath.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/brush_resource.h"

namespace kelm {

namespace {

using S = CBrushUnifiedStroke;
using Tip = CBrushUnifiedTip;

int Row(const CBrushInfo* b, int row) { return b->property.value[size_t(row)]; }

// The old brush opacity moves into the first tip; brush and sub-stroke become opaque.
void CarryOpacity(CBrushInfo* b, double o) {
  // The tip counts opacity in whole percent while brush and sub-stroke use fractions of 1, and the
  // cast drops the rest: 0.5 becomes 50 and 0.125 becomes 12.
  b->unified.stroke[0].tips[0].opacity = int(o * 100);
  b->unified.stroke[0].opacity = 1.0;
  b->opacity = 1.0;
}

void MixWC(S& s, int mix, int water, int ext) {
  s.SetMixColor(S::MIX_WC);
  s.wcMix = mix;
  s.wcWater = water;
  s.wcExt = ext;
}

}  // namespace

bool CUnifiedConvert::CanConvert(const CBrushInfo* b) {
  return b != nullptr && b->Type() != BRUSH_BLUR && !b->IsUnified() && !b->IsProgram();
}

void CUnifiedConvert::SetScatter(S& s, int times, int sizePer, int randomPer) {
  s.scatter = true;
  s.scatterTimes = times;
  s.scatterSizePer = sizePer;
  s.scatterRandomPer = randomPer;
  s.scatterSpread = 1.0;
}

void CUnifiedConvert::SetMultiBrushVLP(CBrushInfo* b) {
  if (b == nullptr) return;
  S& s0 = b->unified.stroke[0];
  const std::wstring file = s0.tips[0].file;
  if (GetFileExtLower(file) != L".vlp") return;
  CDizovBrushReader* reader = BrushReader();
  if (reader == nullptr) return;
  std::wstring path = reader->BrushBitmapFolder() + file;
  for (wchar_t& c : path) {
    if (c == L'\\') c = L'/';
  }
  CDizovEngineParam param;
  CDizovEngine doc(param);
  // A document that cannot be opened leaves the brush with its single tip.
  if (!CDizovFileVLP::OpenInfo(&doc, path)) return;
  // Starts at 1 because the existing tip stands for layer 0: a document of three layers adds two
  // tips, with indices 1 and 2.
  for (int i = 1; i < doc.LayerNum(); ++i) {
    // Copied by value before TipAdd, so the source stays good even if adding a tip moves the
    // others.
    const Tip first = s0.tips[0];
    Tip* t = s0.TipAdd();
    if (t == nullptr) break;
    *t = first;
    t->layerIndex = i;
  }
}

void CUnifiedConvert::Convert(CBrushInfo* b) {
  if (!CanConvert(b)) return;
  // Kind, step, opacity and texture use are read before SetUnified, because afterwards the brush
  // no longer answers as its old kind.
  const TBrushType t = b->Type();
  const double step = CBrushInfo::GetUpdateStep(b, t, 0);
  const double o = b->opacity;
  S& s0 = b->unified.stroke[0];
  const bool hadTexture = !s0.textureFile.empty();

  b->SetUnified();
  CBrushUnified& u = b->unified;
  // The cases use this reference only before SetMultiBrushVLP, which adds tips and might move
  // them; CarryOpacity looks the first tip up again for that reason.
  Tip& tip = s0.tips[0];
  switch (t) {
    case BRUSH_PEN:
      u.SetDest(CBrushUnified::DEST_MONO);
      s0.prioritizeAA = true;
      tip.opacity = 100;
      break;
    case BRUSH_AIR:
      b->opacity = 1.0;
      u.SetDest(CBrushUnified::DEST_MONO);
      s0.prioritizeAA = false;
      s0.opacity = 1.0;
      tip.softEdge = true;
      tip.opacity = int(o * 100);
      break;
    case BRUSH_WC:
      u.SetDest(CBrushUnified::DEST_LAYER);
      b->opacity = 1.0;
      s0.opacity = 1.0;
      // The row numbers depend on the kind: mix and extension come from rows 0 and 1 here, 6 and 7
      // for scatter, 4 and 5 for bitmap. Water is 0 in all three.
      MixWC(s0, Row(b, 0), 0, Row(b, 1));
      tip.opacity = int(o * 100);
      break;
    case BRUSH_ERASE:
      u.SetDest(CBrushUnified::DEST_MONO);
      u.SetEraser(true);
      s0.prioritizeAA = true;
      break;
    case BRUSH_FINGER:
      u.SetDest(CBrushUnified::DEST_LAYER);
      s0.SetMixColor(S::MIX_SMUDGE);
      tip.softEdge = true;
      tip.softEdgeHardness = 1.0;
      break;
    case BRUSH_ROLLER:
      s0.SetDraw(S::DRAW_ROLLER);
      tip.SetType(Tip::TYPE_BMP);
      if (Row(b, 0) == 0) s0.SetDrawColor(Tip::COLOR_MAT);
      break;
    case BRUSH_SCATTER:
      u.SetDest(CBrushUnified::DEST_LAYER);
      tip.SetType(Tip::TYPE_BMP);
      SetScatter(s0, Row(b, 0), Row(b, 1), Row(b, 2));
      if (Row(b, 6) == 0) s0.SetDrawColor(Tip::COLOR_MAT);
      SetMultiBrushVLP(b);
      break;
    case BRUSH_SCATTER_WC:
      u.SetDest(CBrushUnified::DEST_LAYER);
      tip.SetType(Tip::TYPE_BMP);
      SetScatter(s0, Row(b, 0), Row(b, 1), Row(b, 2));
      MixWC(s0, Row(b, 6), 0, Row(b, 7));
      // The added tips are copies from before the carry-over: they keep the old tip opacity.
      SetMultiBrushVLP(b);
      CarryOpacity(b, o);
      break;
    case BRUSH_BITMAP:
      u.SetDest(CBrushUnified::DEST_LAYER);
      tip.SetType(Tip::TYPE_BMP);
      if (Row(b, 4) == 0) s0.SetDrawColor(Tip::COLOR_MAT);
      SetMultiBrushVLP(b);
      break;
    case BRUSH_BITMAP_WC:
      u.SetDest(CBrushUnified::DEST_LAYER);
      tip.SetType(Tip::TYPE_BMP);
      MixWC(s0, Row(b, 4), 0, Row(b, 5));
      SetMultiBrushVLP(b);
      CarryOpacity(b, o);
      break;
    case BRUSH_MIX:
    case BRUSH_SCATTER_MIX:
      u.SetDest(CBrushUnified::DEST_LAYER);
      b->opacity = 1.0;
      s0.opacity = 1.0;
      MixWC(s0, 100, 100, 0);
      if (t == BRUSH_SCATTER_MIX) {
        s0.tips[0].SetType(Tip::TYPE_BMP);
        SetScatter(s0, Row(b, 0), Row(b, 1), Row(b, 2));
        SetMultiBrushVLP(b);
      }
      break;
    // A kind without a case still becomes unified and gets the texture and interval below.
    default:
      break;
  }
  if (hadTexture) s0.SetTextureEnabled(true);
  // The interval is half the old update step, so a step of 0.5 gives 0.25.
  s0.SetInterval(step / 2);
}

}  // namespace kelm
