// Particles of the bitmap and scatter brushes: the per-dab size, rotation, tip and scatter
// offset, the scatter density, and the rasterising of one rotated, scaled tip image per dab.
// Random values come from the shared generator in a fixed order, so one seed state gives one
// stroke.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/base/numeric.h"
#include "kelm/base/random.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rotzoom.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"

namespace kelm {

namespace {

// Property rows of the particle types.
struct ParticleRows {
  // Indexes into property.value. The scatter types leave the last two at -1, so they may be read
  // only for bitmap types; as an index, -1 would land far outside the array.
  int rotAlong, angle, random, random2 = -1, randomMaterial = -1;
};

bool IsBitmap(TBrushType t) { return t == BRUSH_BITMAP || t == BRUSH_BITMAP_WC; }
bool IsScatter(TBrushType t) {
  return t == BRUSH_SCATTER || t == BRUSH_SCATTER_WC || t == BRUSH_SCATTER_MIX;
}

// The last return serves the scatter types, whose rows 1 and 2 hold the size and its random part.
// Any other type would get those rows too, so test with IsBitmap or IsScatter first.
ParticleRows RowsOf(TBrushType t) {
  if (t == BRUSH_BITMAP) return {1, 2, 3, 7, 8};
  if (t == BRUSH_BITMAP_WC) return {1, 2, 3, 6, 7};
  return {3, 4, 5};
}

// The brush's own type wins over the one in info; info may be null only when a brush is given.
TBrushType TypeOf(const CBrushInfo* info, const CDizovBrush* brush) {
  return brush != nullptr ? brush->Type() : info->Type();
}

}  // namespace

CDizovBrushDraw::CParticle::CParticle() = default;
CDizovBrushDraw::CParticle::~CParticle() = default;

void CDizovBrushDraw::CParticle::Release() {
  mask.reset();
  color.reset();
}

// Tells whether a dab depends on the stroke's direction. Rows 1 and 3 below are the rotAlong rows
// of RowsOf and must change together with them. Without a brush, direction counts as enabled.
bool CDizovBrushDraw::NeedsDir(const CBrushInfo* info, const CDizovBrush* brush, int sub) {
  if (info == nullptr) return brush != nullptr && brush->Type() == BRUSH_PROGRAM;
  const TBrushType t = TypeOf(info, brush);
  const auto& v = info->property.value;
  const bool dirEnabled = brush == nullptr || brush->DirEnabled();
  switch (t) {
    case BRUSH_PROGRAM: return true;
    case BRUSH_UNIFIED: return sub >= 0 && sub <= 2 && info->unified.Stroke(sub).NeedsDir();
    case BRUSH_LIQUIFY: return info->property.liquifyMode == 2;
    case BRUSH_BITMAP:
    case BRUSH_BITMAP_WC: return v[1] > 0 && dirEnabled;
    case BRUSH_SCATTER:
    case BRUSH_SCATTER_WC:
    case BRUSH_SCATTER_MIX: return v[3] > 0 && dirEnabled;
    default: return false;
  }
}

// Stretches a percentage by 1.21: 50 gives 60.5 and 100 gives 121.
double CDizovBrushDraw::ScatterStrong(int value) { return value / 100.0 * 121; }

double CDizovBrushDraw::ScatterStrong(const CBrushProperty& property, int index) {
  if (index < 0 || index >= CBrushProperty::kRows) return 0;
  return ScatterStrong(property.value[size_t(index)]);
}

// The distance as a share of the dab's diameter, times strength: distance 5, radius 10 and
// strength 60.5 give 15.125. A zero radius returns 0 instead of dividing by it.
double CDizovBrushDraw::ScatterDelta(const CDizovBrushFragment* frag, double strength) {
  if (frag == nullptr || frag->radius == 0) return 0;
  return frag->distance / (2 * frag->radius) * strength;
}

// The random part only shrinks: radius 20 at 50 percent is 20, and with randomPercent 50 a draw of
// 0.5 makes it 15. No number is drawn when randomPercent is 0, so switching it on shifts every
// later draw.
double CDizovBrushDraw::ParticleSize(double radius, int sizePercent, int randomPercent) {
  double s = sizePercent * 2 * radius / 100;
  if (randomPercent > 0) s *= 1 - FRand() * randomPercent / 100;
  return s;
}

// Turns by up to half a circle either way: strokeRand 0.5 adds nothing, while 0.25 with a row
// value of 50 adds pi / 4. The number is passed in, not drawn here, so the generator's sequence
// stays as it was.
void CDizovBrushDraw::ApplyRotParamStroke(const CBrushInfo* info, int index, double strokeRand,
                                          double& angle) {
  if (info == nullptr || index < 0 || index >= CBrushProperty::kRows) return;
  const int r2 = info->property.value[size_t(index)];
  if (r2 > 0) angle += r2 * ((0.5 - strokeRand) * 2 * std::numbers::pi) / 100;
}

// Settles a dab's size, angle, tip, position and jitter numbers before GetParticle uses them. Run
// it once per dab: scatter adds to x and y, so a second call would move the dab again and draw new
// numbers. Reordering the draws changes the strokes a seed gives.
void CDizovBrushDraw::GetParticleParam(CBrushInfo* info, const CDizovBrush* brush,
                                       CDizovBrushFragment* f) {
  if (f == nullptr) return;
  f->sizeFactor[0] = 2 * f->radius;
  if (info == nullptr) return;
  const TBrushType t = TypeOf(info, brush);
  const auto& v = info->property.value;
  const bool scatter = IsScatter(t), bitmap = IsBitmap(t);
  if (scatter || bitmap) {
    const ParticleRows rows = RowsOf(t);
    if (scatter) f->sizeFactor[0] = ParticleSize(f->radius, v[1], v[2]);
    // Taken before scatter moves x and y, so the angle follows the stroke's path and not the
    // random offset.
    const double d = Atan3(f->y - f->prevY, f->x - f->prevX);
    double a = v[size_t(rows.rotAlong)] == 1 ? -d : 0;
    ApplyRotParam(true, v[size_t(rows.angle)], v[size_t(rows.random)], a);
    if (bitmap) {
      ApplyRotParamStroke(info, rows.random2, brush != nullptr ? brush->StrokeRand() : 0, a);
    }
    f->angle = a;
    const int sub = std::clamp(f->sub, 0, 2);
    // With no materials tipIndex keeps its value; this test also guards the modulo below against
    // zero.
    const int n = info->unified.Stroke(sub).MaterialNum();
    if (n > 0) {
      if (bitmap) {
        // Either a random tip or the tips in turn: with 3 tips, serial 7 takes tip 1. Only the
        // random choice uses up a number.
        f->tipIndex = v[size_t(rows.randomMaterial)] == 1 ? NRand() % n : f->serial % n;
      } else {
        f->tipIndex = NRand() % n;
      }
    }
    if (scatter) {
      // Distance uniform in 0..radius: particles crowd towards the stroke.
      const double r = FRand() * f->radius;
      const double phi = FRand() * 2 * std::numbers::pi;
      f->x += r * std::cos(phi);
      f->y += r * std::sin(phi);
      // The colour and hue jitter take their numbers with the dab, not when it is rendered:
      // the sequence then does not depend on how passes split the stroke.
      f->dabRand[0] = FRand();
      f->dabRand[1] = FRand();
    }
  }
  if (t == BRUSH_UNIFIED) {
    const int sub = std::clamp(f->sub, 0, 2);
    CBrushUnifiedStroke& s = info->unified.Stroke(sub);
    const uint64_t seed = brush != nullptr ? brush->Seed() : 0;
    f->tipIndex = UnifiedTipIndex(f->serial, CInputData{f->stylus.pressure, f->speed}, seed, s);
    const bool scatter = s.DrawNormalScatter();
    double p = 2 * f->radius;
    if (scatter) {
      p = 2 * f->radius * int(s.scatterSizePer) / 100;
      const int random = int(s.scatterRandomPer);
      if (random > 0) p *= 1 - FRand() * random / 100;
    }
    // p is the diameter, scaled by scatter. With p 40, mul 50 and transformX 150, size is 20 and
    // sizeFactor[1] is 30. Without a tip, sizeFactor[0] stays at the plain diameter set at the
    // top.
    if (const CBrushUnifiedTip* tip = s.Tip(f->tipIndex)) {
      const double size = tip->mul * p / 100;
      f->sizeFactor[0] = size;
      f->sizeFactor[1] = tip->transformX * size / 100;
      f->sizeFactor[2] = tip->transformY * size / 100;
    }
    f->angle = GetUnifiedRotate(info, f, sub, seed);
    // Drawn whether or not the dab scatters, and ahead of the offset, so both cases take these
    // numbers at the same place in the sequence.
    for (double& r : f->dabRand) r = FRand();
    if (scatter) {
      // Unlike the plain scatter types, the reach is multiplied by scatterSpread, so a dab can
      // land beyond the radius when that is above 1.
      const double r = FRand() * f->radius * s.scatterSpread;
      const double phi = FRand() * 2 * std::numbers::pi;
      f->x += r * std::cos(phi);
      f->y += r * std::sin(phi);
    }
  }
}

// Picks the level that leaves a remaining scale above 0.5 and at most 1: 0.3 takes level 1 and
// leaves 0.6, 0.25 takes level 2 and leaves 1. Scales of 1/1024 and less all take level 10, the
// highest index the mipmaps must offer.
int CDizovBrushDraw::ParticleLevel(double t) {
  if (t > 0.5) return 0;
  for (int k = 1; k <= 9; ++k) {
    if (t > std::ldexp(1.0, -(k + 1))) return k;
  }
  return 10;
}

// Finds the dab's tip and the scale that brings its longer side to the wanted size: size 50 on a
// 200 by 100 tip gives 0.25, before factor. On null, scale is not written.
CStrokeMaterial* CDizovBrushDraw::GetParticleMat(double& size, double& angle, double& scale,
                                                 CBrushInfo* info,
                                                 const CDizovBrushFragment* f) {
  if (info == nullptr || f == nullptr) return nullptr;
  size = f->sizeFactor[0];
  // GetParticle flips the tip image for a mirrored dab, so the angle has to turn the other way to
  // match.
  angle = f->mirror > 0 ? -f->angle : f->angle;
  const CBrushUnifiedStroke& s = info->unified.Stroke(std::clamp(f->sub, 0, 2));
  double factor = 1.0;
  CStrokeMaterial* m = info->IsUnified() ? s.SM_Unified(f->tipIndex, &factor)
                                         : s.SM_Old(f->tipIndex, &factor);
  // Unified tips drop the factor the lookup wrote and scale by size alone.
  if (info->IsUnified()) factor = 1.0;
  if (m == nullptr) return nullptr;
  const int side = std::max(m->density.Width(), m->density.Height());
  scale = side > 0 ? size / side * factor : 0;
  return m;
}

void CDizovBrushDraw::GetParticleSize(int width, int height, double scale, double angle,
                                      int* outW, int* outH) {
  const NRECT r(0, 0, width, height);
  double w = 0, h = 0;
  MinRotRect(&r, angle, &w, &h);
  // Odd sizes with a margin: the centre pixel is the dab centre.
  const auto odd = [](double e) {
    const int n = int(std::ceil(e));
    // An extent of 10.2 rounds up to 11 and becomes 13; 12 becomes 15. The two or three spare
    // pixels leave room for the subpixel shift.
    return (n & 1) != 0 ? n + 2 : n + 3;
  };
  if (outW != nullptr) *outW = odd(w * scale);
  if (outH != nullptr) *outH = odd(h * scale);
}

bool CDizovBrushDraw::GetParticle(CBrushInfo* info, const CDizovBrushFragment* f,
                                  CDizovBrush* brush, bool applyColor, CParticle& p,
                                  bool measureOnly, bool antiAlias) {
  DizovBench()->Begin(BENCH_MBD_FLOAT);
  double size = 0, ang = 0, t = 0;
  CStrokeMaterial* m = GetParticleMat(size, ang, t, info, f);
  if (m == nullptr) {
    DizovBench()->End(BENCH_MBD_FLOAT);
    return false;
  }
  const int level = antiAlias ? ParticleLevel(t) : 0;
  // The chosen level is already reduced by 2^level, so the rest of the scale is multiplied back:
  // 0.3 on level 1 becomes 0.6.
  const double s = antiAlias ? std::ldexp(t, level) : t;
  const CImage8* mask = m->densityMipmap.levels[level];
  const CImage32* color = m->imageMipmap.levels[level];
  if (level == 0) {
    mask = &m->density;
    color = &m->image;
  }
  p.isMask = applyColor;
  const int srcW = applyColor ? mask->Width() : color->Width();
  const int srcH = applyColor ? mask->Height() : color->Height();
  GetParticleSize(srcW, srcH, s, ang, &p.width, &p.height);
  p.left = f->x - p.width * 0.5;
  p.top = f->y - p.height * 0.5;
  p.leftInt = int(p.left);
  p.topInt = int(p.top);
  const int ofsX = brush != nullptr ? brush->LayerOfsX() : 0;
  const int ofsY = brush != nullptr ? brush->LayerOfsY() : 0;
  // Where the layer's origin lies as seen from the particle: leftInt 100 with a layer offset of 20
  // gives -120. ApplyMaskParticle uses it to line the selection up.
  p.maskOfsX = -(p.leftInt + ofsX);
  p.maskOfsY = -(p.topInt + ofsY);
  DizovBench()->End(BENCH_MBD_FLOAT);
  if (measureOnly) return true;
  if (info->IsUnified() && info->unified.TriLinear() && size < 30) {
    const CBrushUnifiedStroke& st = info->unified.Stroke(std::clamp(f->sub, 0, 2));
    // The unified renderer blits these small tips itself.
    if (!info->unified.DestLayer() || st.MixColorNone()) return true;
  }
  const TPixelGetFilter filter =
      AA2PGF_BL(f->info != nullptr ? f->info->antiAlias : true);
  // Hands the rotation the fraction leftInt and topInt cut off: left 12.5 gives leftInt 12 and ox
  // -0.5. Both truncate toward zero and must keep doing so together, or dabs at negative positions
  // shift by a pixel.
  const double ox = -(p.left - std::trunc(p.left)), oy = -(p.top - std::trunc(p.top));
  const auto rasterise = [&](auto& out, const auto* src) {
    using Img = std::remove_reference_t<decltype(*out)>;
    DizovBench()->Begin(BENCH_MBD_RESIZE);
    out = std::make_unique<Img>(p.width, p.height);
    // Pixels the rotated tip does not reach must read as empty.
    out->Fill(typename Img::Pixel{});
    DizovBench()->End(BENCH_MBD_RESIZE);
    const Img* from = src;
    Img flipped;
    if (f->mirror == 1 || f->mirror == 2) {
      // Flips a copy, since the material's image serves other dabs too.
      flipped.Copy(*src);
      if (f->mirror == 1) {
        flipped.InvertX();
      } else {
        flipped.InvertY();
      }
      from = &flipped;
    }
    DizovBench()->Begin(BENCH_MBD_ROT);
    BltRotZoomMT(out.get(), from, ang, s, filter, nullptr, 0, 0, p.width, p.height,
                 std::trunc(from->Width() * 0.5), std::trunc(from->Height() * 0.5), ox, oy);
    DizovBench()->End(BENCH_MBD_ROT);
  };
  if (applyColor) {
    rasterise(p.mask, mask);
  } else {
    rasterise(p.color, color);
  }
  return true;
}

// The particle is the target and the selection the source, so it must run before the particle is
// blitted. Without a selection the particle stays whole. GetParticle fills either mask or color,
// hence the two separate tests.
void CDizovBrushDraw::ApplyMaskParticle(CDizovBrushBuffer& buffer, CParticle& p) {
  CImageTile<CImage8, 128>* sel = buffer.select;
  if (sel == nullptr) return;
  if (p.mask != nullptr) {
    CBltInfo<TBpp8> rec;
    rec.type = BLT_SUB_I;
    BltRect(&rec, *p.mask, p.maskOfsX, p.maskOfsY, *sel, 0, 0, sel->Width(), sel->Height());
  }
  if (p.color != nullptr) {
    CBltInfo<TBpp32> rec;
    rec.type = BLT_SUB_ALPHA_I;
    BltRect(&rec, *p.color, p.maskOfsX, p.maskOfsY, *sel, 0, 0, sel->Width(), sel->Height());
  }
}

// Spreads one alpha over several dabs: 0.75 at power 0.5 becomes 0.5, and two such dabs cover 1 -
// 0.5 * 0.5 = 0.75 again. A power of 1 or more leaves alpha alone.
void CDizovBrushDraw::ApplyIntervalAlpha(double& alpha, double power) {
  if (power >= 1) return;
  // A full alpha would stay 1 at any positive power; starting from 0.999, power 0.5 gives about
  // 0.968.
  const double a = alpha >= 1 ? 0.999 : alpha;
  alpha = 1 - std::pow(1 - a, power);
}

}  // namespace kelm
