// Row kernels whose source is an 8-bit coverage row (a brush dab, a mask, an anti-aliased
// polygon): they paint the record's colour where the source covers, onto 64-, 32-, 16-, 8- and
// 1-bit rows; plus the stretched coverage row onto 32-bit pixels and the fills of 8-bit rows.
//
// The coverage of a pixel may be modulated by a tiling paper texture and a radial airbrush
// falloff. Both are read through small per-row cursors built once per call, and the row loops
// are stamped out per combination (texture yes/no, falloff yes/no), so a plain dab pays for
// neither.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kelm/base/airbrush_table.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_family.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

// What the kernels read of a texture image: its pixel block, rows `stride` bytes apart.
struct TTexture8View {
  const uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;
};

// The view of a texture image; empty (pixels null) for a null or empty image. An empty view
// leaves the coverage unchanged.
TTexture8View TextureView(const CImage8* image);

namespace blt8_detail {

// q(x) = (x + ((x + 1) >> 8) + 1) >> 8: div255 for 8-bit products, applied unchanged to the
// products of the 16-bit domain (it is then not an exact division, and must not be "fixed").
inline uint32_t Q(uint32_t x) { return (x + ((x + 1) >> 8) + 1) >> 8; }

// Texture modulation of the coverage v by texture value t at density k. kScale is 1 in the
// 8-bit domain (v 0..255) and 257 in the 16-bit domain (v 0..65535):
//   mode 0: v = q(k·q(t·v) + (255 - k)·v)          blend of v and v·t/255 by k
//   mode 1: u = 255 - t, u = q(k·u) unless k = 255, u·kScale; v = v > u ? v - u : 0
//   mode 2: v = q(t·v), then v = q(k·v) unless k = 255
// Other modes never reach here (the cursor is not built for them).
template <uint32_t kScale>
inline uint32_t TextureStep(uint32_t v, uint32_t t, int32_t mode, uint32_t k) {
  if (mode == 0) return Q(k * Q(t * v) + (255 - k) * v);
  if (mode == 1) {
    uint32_t u = 255 - t;
    if (k != 255) u = Q(k * u);
    u *= kScale;
    return v > u ? v - u : 0;
  }
  v = Q(t * v);
  if (k != 255) v = Q(k * v);
  return v;
}

// Walks one texture row along the run: value of the current pixel, then one step right.
struct TTexCursor {
  const uint8_t* row = nullptr;
  int32_t width = 1;
  int32_t tx = 0;
  int32_t mode = 0;
  uint32_t k = 255;
  uint32_t Value() const { return row[tx]; }
  void Advance() {
    if (++tx == width) tx = 0;
  }
  // v[j] = the 8-bit texture step of s[j] for the next m pixels, then m steps on: in runs that
  // do not wrap, with the mode chosen once per run, so that the loops vectorise.
  void Run8(const uint8_t* s, uint8_t* v, int m) {
    for (int j = 0; j < m;) {
      const int len = m - j < width - tx ? m - j : width - tx;
      const uint8_t* t = row + tx;
      switch (mode) {
        case 0: Loop<0>(s + j, t, v + j, len); break;
        case 1: Loop<1>(s + j, t, v + j, len); break;
        default: Loop<2>(s + j, t, v + j, len); break;
      }
      j += len;
      tx += len;
      if (tx == width) tx = 0;
    }
  }

 private:
  template <int kMode>
  void Loop(const uint8_t* s, const uint8_t* t, uint8_t* v, int len) const {
    for (int q = 0; q < len; ++q) v[q] = uint8_t(TextureStep<1>(s[q], t[q], kMode, k));
  }
};

// Mathematical modulo (0 <= result < m) of a 64-bit coordinate.
inline int32_t WrapCoord(int64_t v, int32_t m) {
  int64_t r = v % m;
  if (r < 0) r += m;
  return int32_t(r);
}

// The texture cursor of the run that starts at (info->x, info->y); false when the record sets no
// usable texture (none, an empty one, or a mode that leaves the coverage unchanged).
template <class T>
inline bool MakeTexCursor(const CBltInfo<T>* info, TTexCursor* cur) {
  if (info->texture == nullptr) return false;
  if (info->textureMode < 0 || info->textureMode > 2) return false;
  const TTexture8View view = TextureView(info->texture);
  if (view.pixels == nullptr || view.width <= 0 || view.height <= 0) return false;
  const int32_t ty = WrapCoord(int64_t{info->y} + info->textureY, view.height);
  cur->row = view.pixels + ptrdiff_t{ty} * view.stride;
  cur->width = view.width;
  cur->tx = WrapCoord(int64_t{info->x} + info->textureX, view.width);
  cur->mode = info->textureMode;
  // Densities outside 0..255 would wrap the unsigned blend; they mean "none" and "full".
  const int32_t k = info->textureDensity;
  cur->k = uint32_t(k < 0 ? 0 : k > 255 ? 255 : k);
  return true;
}

// The falloff of the run: pixel i lies at squared distance (dx0 + i)^2 + dy2 from the centre.
struct TFalloffRow {
  const uint64_t* w = nullptr;
  int64_t r = 1;
  int64_t r2 = 1;
  int64_t dx0 = 0;
  int64_t dy2 = 0;
  // v·w[4·d2 / r] / 65535 (div65535) inside the radius, 0 outside.
  uint64_t Apply(uint64_t v, int i) const {
    const int64_t dx = dx0 + i;
    const int64_t d2 = dx * dx + dy2;
    if (d2 >= r2) return 0;
    return Div65535(v * w[(4 * d2) / r]);
  }
};

template <class T>
inline bool MakeFalloff(const CBltInfo<T>* info, TFalloffRow* f) {
  const CAirBrushTable* t = info->falloff;
  // A table that was never built has nothing to weight with.
  if (t == nullptr || t->table == nullptr || t->radiusInt <= 0) return false;
  f->w = t->table;
  f->r = t->radiusInt;
  f->r2 = t->radiusSq;
  f->dx0 = int64_t{info->x} - t->centerIX;
  const int64_t dy = int64_t{info->y} - t->centerIY;
  f->dy2 = dy * dy;
  return true;
}

// The coverage modulation of one run, specialised on which steps are present.
template <bool kTex, bool kFall>
struct TCoverage {
  static constexpr bool kHasTexture = kTex;
  static constexpr bool kHasFalloff = kFall;
  TTexCursor tex;
  TFalloffRow fall;

  template <uint32_t kScale>
  uint32_t Texture(uint32_t v) const {
    if constexpr (kTex) return TextureStep<kScale>(v, tex.Value(), tex.mode, tex.k);
    return v;
  }
  uint32_t Falloff(uint32_t v, int i) const {
    if constexpr (kFall) return uint32_t(fall.Apply(v, i));
    (void)i;
    return v;
  }
  void Advance() {
    if constexpr (kTex) tex.Advance();
  }
};

// Calls body(coverage) with the coverage type that the record asks for. Falloff is looked at
// only when withFalloff is set (kernels without a falloff step ignore the field).
template <class T, class Body>
inline void WithCoverage(const CBltInfo<T>* info, bool withFalloff, Body&& body) {
  TTexCursor tex;
  TFalloffRow fall;
  const bool hasTex = MakeTexCursor(info, &tex);
  const bool hasFall = withFalloff && MakeFalloff(info, &fall);
  if (hasTex) {
    if (hasFall) {
      body(TCoverage<true, true>{tex, fall});
    } else {
      body(TCoverage<true, false>{tex, fall});
    }
  } else if (hasFall) {
    body(TCoverage<false, true>{tex, fall});
  } else {
    body(TCoverage<false, false>{tex, fall});
  }
}

// The 16-bit front end of pixel i with source s: v = s·257, texture first or last around the
// falloff and the opacity. s = 0 is skipped by the callers before this.
template <class Cov>
inline uint32_t Front16(const Cov& cov, uint32_t s, int i, bool texFirst, uint32_t op) {
  uint32_t v = s * 257;
  if (texFirst) v = cov.template Texture<257>(v);
  v = cov.Falloff(v, i);
  if (op != 65535) v = uint32_t(Div65535(uint64_t{v} * op));
  if (!texFirst) v = cov.template Texture<257>(v);
  return v;
}

// The 8-bit front end: v = s, texture step, then the opacity by div255 unless it is 255.
template <class Cov>
inline uint32_t Front8(const Cov& cov, uint32_t s, uint32_t op) {
  uint32_t v = cov.template Texture<1>(s);
  if (op != 255) v = Div255(v * op);
  return v;
}

// ---- The 8-bit Normal row without texture ----
// d[i] = div255(C·w + d[i]·(255 - w)) with w = s[i] at opacity O = 255, else div255(O·s[i]).
using TNormalRow8Fn = void (*)(uint8_t* d, const uint8_t* s, int n, uint32_t colour, uint32_t op);
// The same result over a layer whose pixels all hold the value `layer`, written into d without
// reading it: a cell restored from a flat colour and blended in one pass.
using TNormalFlatRow8Fn = void (*)(uint8_t* d, const uint8_t* s, int n, uint32_t colour, uint32_t op,
                                   uint32_t layer);
struct TNormalRow8Form {
  TNormalRow8Fn row = nullptr;
  TNormalFlatRow8Fn flat = nullptr;
};
// The forms of one instruction set, for tests: 0 the plain loops (the reference), 1 AVX2; nulls
// where this processor lacks it.
TNormalRow8Form NormalRow8For(int level);
// The widest form this processor has, picked once.
const TNormalRow8Form& NormalRow8();
// The AVX2 form, which NormalRow8For hands out: nulls where the processor lacks AVX2.
TNormalRow8Form NormalRow8Avx2();

}  // namespace blt8_detail

// The 8-bit-source kernel family. Kernels are named after the blit type that selects them and
// overloaded by destination record; each takes (record, destination, source, count), the 1-bit
// ones (record, destination row start, bit index, source, count).
class CBlt8 : public TBltFamily<TBpp8> {
 public:
  // Generic mode kernels: the plain form applies f with the coverage as the source alpha; the DA
  // form picks f on opaque pixels, fDA on partly transparent ones and writes the colour on
  // transparent ones. The named mode kernels below behave exactly like these.
  static void Blend(Pixel64 f, const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void BlendDA(Pixel64 fDA, Pixel64 f, const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void Blend(Pixel32 f, const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void BlendDA(Pixel32 fDA, Pixel32 f, const Rec32* info, TBpp32* d, const TBpp8* s, int n);

#define KELM_BLT8_MODE_DECL(Name)                                                 \
  static void Name(const Rec64* info, TBpp64* d, const TBpp8* s, int n);          \
  static void Name##DA(const Rec64* info, TBpp64* d, const TBpp8* s, int n);      \
  static void Name(const Rec32* info, TBpp32* d, const TBpp8* s, int n);          \
  static void Name##DA(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  KELM_BLT8_MODE_DECL(Add)
  KELM_BLT8_MODE_DECL(Add2)
  KELM_BLT8_MODE_DECL(Sub)
  KELM_BLT8_MODE_DECL(Mul)
  KELM_BLT8_MODE_DECL(Div)
  KELM_BLT8_MODE_DECL(Overlay)
  KELM_BLT8_MODE_DECL(Screen)
  KELM_BLT8_MODE_DECL(Light)
  KELM_BLT8_MODE_DECL(Dark)
  KELM_BLT8_MODE_DECL(Diff)
  KELM_BLT8_MODE_DECL(Exclusion)
  KELM_BLT8_MODE_DECL(Dodge)
  KELM_BLT8_MODE_DECL(Burn)
  KELM_BLT8_MODE_DECL(DodgeLinear)
  KELM_BLT8_MODE_DECL(BurnLinear)
  KELM_BLT8_MODE_DECL(SoftLight)
  KELM_BLT8_MODE_DECL(HardLight)
  KELM_BLT8_MODE_DECL(HslHue)
  KELM_BLT8_MODE_DECL(HslSaturation)
  KELM_BLT8_MODE_DECL(HslColor)
  KELM_BLT8_MODE_DECL(HslLuminosity)
  KELM_BLT8_MODE_DECL(Hardmix)
  KELM_BLT8_MODE_DECL(Inv)
#undef KELM_BLT8_MODE_DECL

  // ---- Into 64-bit rows ----
  static void Normal(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void NormalDA(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void SubAlpha(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void SubAlpha_I(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void SubAlpha2(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void Mix(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void MixPA(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void Above(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void MaxAlpha(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void Dot(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void DotDA(const Rec64* info, TBpp64* d, const TBpp8* s, int n);
  static void DotErase(const Rec64* info, TBpp64* d, const TBpp8* s, int n);

  // ---- Into 32-bit rows ----
  static void Copy(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void Normal(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void NormalDA(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void SubAlpha(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void SubAlpha_I(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void SubAlpha2(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void Normal_I(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void ArgbMove(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void Dot(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void DotDA(const Rec32* info, TBpp32* d, const TBpp8* s, int n);
  static void DotErase(const Rec32* info, TBpp32* d, const TBpp8* s, int n);

  // ---- Into 16-bit density rows ----
  static void Copy(const Rec16* info, TBpp16* d, const TBpp8* s, int n);
  static void Normal(const Rec16* info, TBpp16* d, const TBpp8* s, int n);
  static void Above(const Rec16* info, TBpp16* d, const TBpp8* s, int n);
  static void Mix(const Rec16* info, TBpp16* d, const TBpp8* s, int n);
  static void Sub(const Rec16* info, TBpp16* d, const TBpp8* s, int n);
  static void Sub_I(const Rec16* info, TBpp16* d, const TBpp8* s, int n);
  static void Sub2(const Rec16* info, TBpp16* d, const TBpp8* s, int n);

  // ---- Into 8-bit rows ----
  static void Copy(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void And(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Or(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Normal(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Add(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Sub(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Mul(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Above(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Sub_I(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Sub2(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Key(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void Dot(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  static void DotErase(const Rec8* info, TBpp8* d, const TBpp8* s, int n);
  // The 8-bit kernel of info over layer pixels that all hold `layer`: d is written without being
  // read. Null where the record's kernel has no such form (the caller restores, then blends).
  using FnOnFlat8 = void (*)(const Rec8* info, TBpp8 layer, TBpp8* d, const TBpp8* s, int n);
  static FnOnFlat8 OnFlatFunc(const Rec8* info);

  // ---- Into 1-bit rows: pixel i is bit (pos + i) of the row ----
  static void Or(const Rec1* info, TBpp1* row, int pos, const TBpp8* s, int n);
  static void Sub(const Rec1* info, TBpp1* row, int pos, const TBpp8* s, int n);
  static void Sub_I(const Rec1* info, TBpp1* row, int pos, const TBpp8* s, int n);
  static void Dot(const Rec1* info, TBpp1* row, int pos, const TBpp8* s, int n);
  static void DotErase(const Rec1* info, TBpp1* row, int pos, const TBpp8* s, int n);

  // ---- Stretched coverage row onto 32-bit pixels (copy, normal, normal-DA) ----
  static void StrCopy(const Rec32* info, TBpp32* d, const TBpp8* src, int n, int start, int step);
  static void StrNormal(const Rec32* info, TBpp32* d, const TBpp8* src, int n, int start, int step);
  static void StrNormalDA(const Rec32* info, TBpp32* d, const TBpp8* src, int n, int start,
                          int step);
};

// Fills of 8-bit rows: pixels x .. x + n - 1 of the row take the record's colour.
class CFill8 {
 public:
  using Rec = CBltInfo<TBpp8>;
  static TFillFunc<TBpp8> GetFunc(const Rec* info) { return GetFillFunc(info); }
  static void Copy(const Rec* info, TBpp8* row, int x, int n);
  static void Normal(const Rec* info, TBpp8* row, int x, int n);
  static void Above(const Rec* info, TBpp8* row, int x, int n);
  // The span between x0 and x1 with fractional coverage at both ends, clipped to the row.
  static void SpanAA(const Rec* info, TBpp8* row, int width, double x0, double x1);
};

}  // namespace kelm
