// The renderer table and the small functions the renderers build their requests with.
#include "dizov/brush/brush_draw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dizov/brush/brush_engine.h"
#include "kelm/base/random.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// Indexed by TBrushType.
constexpr CDizovBrushDraw::Func kDrawTable[kBrushTypeNum] = {
    &CDizovBrushDraw::DrawPen,        &CDizovBrushDraw::DrawAir,
    &CDizovBrushDraw::DrawWC,         &CDizovBrushDraw::DrawErase,
    &CDizovBrushDraw::DrawDotAA,      &CDizovBrushDraw::DrawEdge,
    &CDizovBrushDraw::DrawEdge2,      &CDizovBrushDraw::DrawBlur,
    &CDizovBrushDraw::DrawFinger,     &CDizovBrushDraw::DrawMix,
    &CDizovBrushDraw::DrawProgram,    &CDizovBrushDraw::DrawBitmap,
    &CDizovBrushDraw::DrawBitmapWC,   &CDizovBrushDraw::DrawScatter,
    &CDizovBrushDraw::DrawScatterWC,  &CDizovBrushDraw::DrawScatterMix,
    &CDizovBrushDraw::DrawStamp,      &CDizovBrushDraw::DrawPattern,
    &CDizovBrushDraw::DrawRoller,     &CDizovBrushDraw::DrawUnified,
    &CDizovBrushDraw::DrawLiquify,
};

// The defaults are what a caller receives when no sub-stroke can be read: no image, operation 1,
// full strength 255 and no offset. The image pointer is borrowed, as nothing here copies or frees
// it, so the image must outlive the request or blit record it ends up in.
struct TextureValues {
  const CImage8* image = nullptr;
  int op = 1;
  int effect = 255;
  int ofsX = 0, ofsY = 0;
};

TextureValues TextureOf(const CBrushInfo* info, int sub, const CDizovBrush* brush, bool invert) {
  TextureValues t;
  // Only sub-strokes 0 to 2 are looked up; a null info or another index leaves the defaults
  // instead of reaching Stroke().
  if (info == nullptr || sub < 0 || sub > 2) return t;
  const CBrushUnifiedStroke& s = info->unified.Stroke(sub);
  t.image = s.Texture2_Tip(invert);
  t.op = s.TextureOp();
  t.effect = s.TextureEffect8();
  // The offsets are the one part that comes from the engine. With a null brush they stay 0, while
  // image, operation and strength are still filled in.
  if (brush != nullptr) {
    t.ofsX = brush->TextureOfsX(sub);
    t.ofsY = brush->TextureOfsY(sub);
  }
  return t;
}

// One body serves all four pixel depths, so the ApplyTextureTip overloads cannot drift apart. All
// five fields are overwritten, which clears a texture left in a reused record.
template <class P>
void WriteTexture(CBltInfo<P>& rec, const TextureValues& t) {
  rec.texture = t.image;
  rec.textureMode = t.op;
  rec.textureDensity = t.effect;
  rec.textureX = t.ofsX;
  rec.textureY = t.ofsY;
}

}  // namespace

CDizovBrushDraw::Func CDizovBrushDraw::GetFuncDraw(TBrushType type) {
  // As unsigned, a negative type becomes a huge number (-1 turns into 4294967295), so the single
  // comparison below rejects both ends of the range.
  const auto i = static_cast<uint32_t>(type);
  return i < uint32_t(kBrushTypeNum) ? kDrawTable[i] : &DrawPen;
}

CMaskTexture8 CDizovBrushDraw::GetCircleMaskTexture(const CBrushInfo* info, int sub, bool invert,
                                                    CTiledImage8* mask, int maskOfsX,
                                                    int maskOfsY, const CDizovBrush* brush) {
  const TextureValues t = TextureOf(info, sub, brush, invert);
  CMaskTexture8 mt;
  mt.mask = mask;
  mt.maskOfsX = maskOfsX;
  mt.maskOfsY = maskOfsY;
  mt.texture = t.image;
  mt.textureMode = t.op;
  mt.textureStrength = t.effect;
  mt.textureOfsX = t.ofsX;
  mt.textureOfsY = t.ofsY;
  return mt;
}

CMaskTexture8 CDizovBrushDraw::GetCircleMaskTexture(const CBrushInfo* info, int sub, bool invert,
                                                    CTiledImage8* mask,
                                                    const CDizovBrush* brush) {
  // Zero offsets suit dabs placed in canvas coordinates; DrawAir on a 1-bit layer works in layer
  // coordinates and passes the layer offset through the longer overload.
  return GetCircleMaskTexture(info, sub, invert, mask, 0, 0, brush);
}

void CDizovBrushDraw::ApplyTextureTip(CBltInfo<TBpp64>& rec, const CBrushInfo* info, int sub,
                                      const CDizovBrush* brush, bool invert) {
  WriteTexture(rec, TextureOf(info, sub, brush, invert));
}
void CDizovBrushDraw::ApplyTextureTip(CBltInfo<TBpp32>& rec, const CBrushInfo* info, int sub,
                                      const CDizovBrush* brush, bool invert) {
  WriteTexture(rec, TextureOf(info, sub, brush, invert));
}
void CDizovBrushDraw::ApplyTextureTip(CBltInfo<TBpp16>& rec, const CBrushInfo* info, int sub,
                                      const CDizovBrush* brush, bool invert) {
  WriteTexture(rec, TextureOf(info, sub, brush, invert));
}
void CDizovBrushDraw::ApplyTextureTip(CBltInfo<TBpp8>& rec, const CBrushInfo* info, int sub,
                                      const CDizovBrush* brush, bool invert) {
  WriteTexture(rec, TextureOf(info, sub, brush, invert));
}

bool CDizovBrushDraw::GetSp(const CBrushStroke* stroke, int index, double t, CStrokePoint& p0,
                            CStrokePoint& p1) {
  // On this path p0 and p1 are left untouched.
  if (stroke == nullptr) return false;
  stroke->GetInterpolate(index, t, &p0, nullptr);
  const double t2 = t + 0.01;
  // With t = 0.995, t2 is 1.005, so p1 is read from segment index + 1 at 0.005. Only this call
  // decides the result; that of the first is dropped.
  const bool ok = t2 >= 1.0 ? stroke->GetInterpolate(index + 1, t2 - 1.0, &p1, nullptr)
                            : stroke->GetInterpolate(index, t2, &p1, nullptr);
  p0.pressure = std::clamp(p0.pressure, 0.0, 1.0);
  p1.pressure = std::clamp(p1.pressure, 0.0, 1.0);
  return ok;
}

void CDizovBrushDraw::ApplyRotParam(bool keep, int angle, int random, double& rot) {
  if (!keep) rot = 0;
  // An angle of 75 gives 25 / -50 = -0.5, a turn of -pi/2. The sum is not wrapped back into one
  // turn.
  rot += (angle - 50) / -50.0 * std::numbers::pi;
  // Sign first, then the share: the draws keep this order.
  const double signedRandom = (NRand() & 1) != 0 ? random : -random;
  // With random 20 and a draw of 0.5 the turn is 0.1 pi, or 18 degrees, either way. Both numbers
  // are drawn even when random is 0, so that setting does not shift later draws.
  rot += FRand() * (signedRandom / 100.0) * std::numbers::pi;
}

}  // namespace kelm
