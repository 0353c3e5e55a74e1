#include "kelm/image/img_sample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_sample_kernel.h"
#include "kelm/image/img_sample_row8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"

namespace kelm {

using namespace sample_detail;

namespace {

// Image pixel at 64-bit indices; 0 outside (also beyond the int range).
template <class Image>
TSamplePixel<Image> At(const Image* img, int64_t x, int64_t y) {
  if (x < 0 || y < 0 || x >= img->Width() || y >= img->Height()) return {};
  return img->PixelGet(int(x), int(y));
}

// Cubic convolution kernel of parameter -0.75, single precision.
float Cubic(float d) {
  d = std::fabs(d);
  if (d <= 1.0f) return 1.25f * d * d * d - 2.25f * d * d + 1.0f;
  if (d <= 2.0f) return -0.75f * d * d * d + 3.75f * d * d - 6.0f * d + 3.0f;
  return 0.0f;
}

struct CubicWeights {
  float w0, w1, w2, w3;
  explicit CubicWeights(float t)
      : w0(Cubic(1.0f + t)), w1(Cubic(t)), w2(Cubic(1.0f - t)), w3(Cubic(2.0f - t)) {}
  float Sum(float v0, float v1, float v2, float v3) const {
    return w0 * v0 + w1 * v1 + w2 * v2 + w3 * v3;
  }
  double Sum(double v0, double v1, double v2, double v3) const {
    return double(w0) * v0 + double(w1) * v1 + double(w2) * v2 + double(w3) * v3;
  }
};

// (int)(sum + 0.45): +0.45 rather than +0.5 rounds a little toward zero, as stored images expect.
int64_t Round45(double s) { return int64_t(s + 0.45); }

template <class V>
V ClampTo4(int64_t v, V a, V b, V c, V d) {
  const V lo = std::min(std::min(a, b), std::min(c, d));
  const V hi = std::max(std::max(a, b), std::max(c, d));
  return V(std::clamp<int64_t>(v, lo, hi));
}

template <class P>
P Get4Single(P p0, P p1, P p2, P p3, float t) {
  if (p0 == p1 && p0 == p2 && p0 == p3) return p0;
  const CubicWeights w(t);
  const int64_t v = Round45(w.Sum(float(p0.v), float(p1.v), float(p2.v), float(p3.v)));
  return P{ClampTo4(v, p0.v, p1.v, p2.v, p3.v)};
}

// The weighted sums are taken where the integer products are exact: 8-bit channel x alpha
// (<= 65025) in single precision, as stored 32-bit images were made; 16-bit channel x alpha
// reaches 2^32, past a float's 24 bits, where single precision would truncate to a neighbouring
// integer now and then, so the 64-bit form sums in double and rounds like the 32-bit one.
template <class P>
P Get4Colour(P p0, P p1, P p2, P p3, float t) {
  using V = decltype(P{}.a);
  using S = std::conditional_t<sizeof(V) == 1, float, double>;
  constexpr V kMax = V(~V{0});
  if (p0 == p1 && p0 == p2 && p0 == p3) return p0;
  const CubicWeights w(t);
  const P p[4] = {p0, p1, p2, p3};
  P o;
  if (p0.a == kMax && p1.a == kMax && p2.a == kMax && p3.a == kMax) {
    for (V P::*ch : {&P::b, &P::g, &P::r}) {
      const int64_t c = Round45(w.Sum(S(p0.*ch), S(p1.*ch), S(p2.*ch), S(p3.*ch)));
      o.*ch = ClampTo4(c, p0.*ch, p1.*ch, p2.*ch, p3.*ch);
    }
    o.a = kMax;
    return o;
  }
  // Colour weighted by alpha; with an alpha sum that truncates to 0 the undivided sum is kept
  // (the clamp below still bounds it).
  const int64_t alpha = Round45(w.Sum(S(p0.a), S(p1.a), S(p2.a), S(p3.a)));
  for (V P::*ch : {&P::b, &P::g, &P::r}) {
    S v[4];
    for (int i = 0; i < 4; ++i) v[i] = S(uint64_t(p[i].*ch) * p[i].a);
    int64_t c = Round45(w.Sum(v[0], v[1], v[2], v[3]));
    if (alpha != 0) c /= alpha;
    o.*ch = ClampTo4(c, p0.*ch, p1.*ch, p2.*ch, p3.*ch);
  }
  o.a = ClampTo4(alpha, p0.a, p1.a, p2.a, p3.a);
  return o;
}

// Tiled images: a sampler's block that lies inside one cell is read from the cell's tile rows
// (or its flat colour) at once, instead of a cell lookup per pixel.
template <class Image>
inline constexpr bool kTiledSample = requires { typename Image::TileType; };

// Plain images whose rows are packed pixels reached without a virtual call: a block inside the
// image is read from two row addresses instead of four bounds-checked reads.
template <class Image>
inline constexpr bool kPackedRows = std::is_same_v<Image, CImage8> ||
                                    std::is_same_v<Image, CImage16> ||
                                    std::is_same_v<Image, CImage32>;

// The cell a run of samples read last: a row of samples mostly stays in one cell, so the cell's
// tile or flat colour is looked up once per cell.
template <class Image>
struct CellCursor {
  using P = TSamplePixel<Image>;
  static constexpr int64_t kN = Image::kTileSize;

  const Image* img;
  int cell = -1;
  const uint8_t* pixels = nullptr;  // the cell's tile, null for a flat cell
  ptrdiff_t pitch = 0;
  P flat{};

  explicit CellCursor(const Image* image) : img(image) {}

  // The n x n block from (ix, iy) into q, row by row, when the whole block lies inside the image
  // and inside one cell. False, q untouched, otherwise (the caller reads pixel by pixel).
  template <int n>
  [[gnu::always_inline]] bool Read(int64_t ix, int64_t iy, P* q) {
    if (ix < 0 || iy < 0 || ix + n > img->Width() || iy + n > img->Height() ||
        (ix & (kN - 1)) > kN - n || (iy & (kN - 1)) > kN - n) {
      return false;
    }
    const int i = int(ix / kN) + int(iy / kN) * img->Columns();
    if (i != cell) {
      cell = i;
      const auto* t = img->TileAt(i);
      pixels = t != nullptr ? reinterpret_cast<const uint8_t*>(t->Pixels()) : nullptr;
      pitch = t != nullptr ? ptrdiff_t(t->BytesPerRow()) : 0;
      if (t == nullptr) flat = img->ColorAt(i);
    }
    if (pixels == nullptr) {
      for (int k = 0; k < n * n; ++k) q[k] = flat;
      return true;
    }
    const uint8_t* row = pixels + ptrdiff_t(iy & (kN - 1)) * pitch +
                         ptrdiff_t(ix & (kN - 1)) * ptrdiff_t(sizeof(P));
    for (int j = 0; j < n; ++j, row += pitch) std::memcpy(q + j * n, row, n * sizeof(P));
    return true;
  }
};

// Bilinear of the block q = {(x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1)}.
template <class P>
[[gnu::always_inline]] inline P BilinearBlock(const P* q, BilinearWeights w) {
  if constexpr (std::is_same_v<P, TBpp32>) {
    return TBpp32::FromValue(BilinearPairPacked(q, q + 2, PackWeights(w)));
  } else {
    return Bilinear(q[0], q[1], q[2], q[3], w);
  }
}

inline BilinearWeights WeightsAt(int64_t x, int64_t y) {
  return WeightsOf(uint32_t((x >> 8) & 255), uint32_t((y >> 8) & 255));
}

}  // namespace

TBpp8 CBicubicFloat::Get4(TBpp8 p0, TBpp8 p1, TBpp8 p2, TBpp8 p3, float t) {
  return Get4Single(p0, p1, p2, p3, t);
}
TBpp16 CBicubicFloat::Get4(TBpp16 p0, TBpp16 p1, TBpp16 p2, TBpp16 p3, float t) {
  return Get4Single(p0, p1, p2, p3, t);
}
TBpp32 CBicubicFloat::Get4(TBpp32 p0, TBpp32 p1, TBpp32 p2, TBpp32 p3, float t) {
  return Get4Colour(p0, p1, p2, p3, t);
}
TBpp64 CBicubicFloat::Get4(TBpp64 p0, TBpp64 p1, TBpp64 p2, TBpp64 p3, float t) {
  return Get4Colour(p0, p1, p2, p3, t);
}

template <class Image>
bool PixelGetAA(const Image* image, int64_t x, int64_t y, TSamplePixel<Image>& out) {
  out = {};
  const int64_t ix = x >> 16, iy = y >> 16;
  if (ix < -1 || iy < -1 || ix >= image->Width() || iy >= image->Height()) return false;
  const BilinearWeights w = WeightsAt(x, y);
  if constexpr (kTiledSample<Image>) {
    TSamplePixel<Image> q[4];
    if (CellCursor<Image>(image).template Read<2>(ix, iy, q)) {
      out = BilinearBlock(q, w);
      return true;
    }
  } else if constexpr (kPackedRows<Image>) {
    if (ix >= 0 && iy >= 0 && ix + 1 < image->Width() && iy + 1 < image->Height()) {
      const auto* r0 = image->PixelAddress(int(ix), int(iy));
      const auto* r1 = image->PixelAddress(int(ix), int(iy) + 1);
      out = Bilinear(r0[0], r0[1], r1[0], r1[1], w);
      return true;
    }
  }
  out = Bilinear(At(image, ix, iy), At(image, ix + 1, iy), At(image, ix, iy + 1),
                 At(image, ix + 1, iy + 1), w);
  return true;
}

template <class Image>
void PixelGetAALoop(const Image* image, int64_t x, int64_t y, TSamplePixel<Image>& out) {
  const int64_t w = image->Width(), h = image->Height();
  out = {};
  if (w <= 0 || h <= 0) return;
  // Most samples lie inside the image: the divisions only for those outside.
  auto wrap = [](int64_t v, int64_t n) { return v >= 0 && v < n ? v : ((v % n) + n) % n; };
  const int64_t x0 = wrap(x >> 16, w), x1 = x0 + 1 < w ? x0 + 1 : 0;
  const int64_t y0 = wrap(y >> 16, h), y1 = y0 + 1 < h ? y0 + 1 : 0;
  TSamplePixel<Image> q[4];
  bool read = false;
  if constexpr (kTiledSample<Image>) {
    read = x1 == x0 + 1 && y1 == y0 + 1 && CellCursor<Image>(image).template Read<2>(x0, y0, q);
  }
  if (!read) {
    // Wrapped coordinates lie inside the image.
    q[0] = image->PixelGet(int(x0), int(y0));
    q[1] = image->PixelGet(int(x1), int(y0));
    q[2] = image->PixelGet(int(x0), int(y1));
    q[3] = image->PixelGet(int(x1), int(y1));
  }
  if constexpr (kColour<TSamplePixel<Image>>) {
    // No shortcut for four equal pixels here: four transparent ones still give 0.
    if (q[0].a == 0 && q[1].a == 0 && q[2].a == 0 && q[3].a == 0) return;
  }
  out = BilinearBlock(q, WeightsOf(uint32_t((x >> 8) & 255), uint32_t((y >> 8) & 255)));
}

template <class Image>
bool PixelGetBC(const Image* image, int64_t x, int64_t y, TSamplePixel<Image>& out, bool wrap) {
  const int64_t w = image->Width(), h = image->Height();
  const int64_t xi = x >> 16, yi = y >> 16;
  auto bring = [wrap](int64_t v, int64_t n) {
    if (!wrap) return v;
    if (v < 0) return v + n;
    if (v >= n) return v - n;
    return v;
  };
  TSamplePixel<Image> q[16];
  bool read = false;
  // A block inside the image is the same with or without wrap.
  if constexpr (kTiledSample<Image>) {
    read = CellCursor<Image>(image).template Read<4>(xi - 1, yi - 1, q);
  }
  if (!read) {
    for (int j = 0; j < 4; ++j) {
      const int64_t row = bring(yi - 1 + j, h);
      for (int i = 0; i < 4; ++i) q[j * 4 + i] = At(image, bring(xi - 1 + i, w), row);
    }
  }
  out = Bicubic(q, Fraction(x), Fraction(y));
  return true;
}

namespace {

// n samples stepping from (x, y): over a tiled image the n x n block from (x >> 16) - back,
// (y >> 16) - back goes to fast(block, x, y) when one cell holds it, else single(x, y, out)
// takes the sample pixel by pixel; plain images always go to single.
template <int n, int back, class Image, class Fast, class Single>
[[gnu::always_inline]] inline void SampleRow(const Image* image, int64_t x, int64_t y,
                                             int64_t stepX, int64_t stepY, int count,
                                             TSamplePixel<Image>* out, Fast fast, Single single) {
  if constexpr (kTiledSample<Image>) {
    CellCursor<Image> cursor(image);
    for (int i = 0; i < count; ++i, x += stepX, y += stepY) {
      TSamplePixel<Image> q[n * n];
      if (cursor.template Read<n>((x >> 16) - back, (y >> 16) - back, q)) {
        out[i] = fast(q, x, y);
      } else {
        single(x, y, out[i]);
      }
    }
  } else {
    for (int i = 0; i < count; ++i, x += stepX, y += stepY) single(x, y, out[i]);
  }
}

#if defined(__x86_64__)
// The eight bytes at p + o0 .. p + o3, lane by lane.
__attribute__((target("avx2"), always_inline)) inline __m256i LoadPairs(const uint8_t* p, int32_t o0, int32_t o1,
                                                                       int32_t o2, int32_t o3) {
  const auto at = [p](int32_t o) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + o)); };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi64(at(o0), at(o1))),
                                 _mm_unpacklo_epi64(at(o2), at(o3)), 1);
}

// Bilinear of four blocks whose alphas differ, as Bilinear has it lane by lane: pa, pb, pc, pd
// hold the blocks' pixels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1), one block a lane.
// k = alpha x weight, alpha Div255x(sum k), colour sum(colour x k) / sum k: the sums stay below
// 2^24 and the divisors at most 65025, where the truncated single-precision quotient is the
// integer one; a sum of 0 gives 0.
__attribute__((target("avx2"), always_inline)) inline __m128i Bilinear4Mixed(
    __m128i pa, __m128i pb, __m128i pc, __m128i pd, __m128i w00, __m128i w10, __m128i w01,
    __m128i w11) {
  const __m128i byte = _mm_set1_epi32(255);
  const __m128i ka = _mm_mullo_epi32(_mm_srli_epi32(pa, 24), w00);
  const __m128i kb = _mm_mullo_epi32(_mm_srli_epi32(pb, 24), w10);
  const __m128i kc = _mm_mullo_epi32(_mm_srli_epi32(pc, 24), w01);
  const __m128i kd = _mm_mullo_epi32(_mm_srli_epi32(pd, 24), w11);
  const __m128i sum = _mm_add_epi32(_mm_add_epi32(ka, kb), _mm_add_epi32(kc, kd));
  const __m128 divisor = _mm_cvtepi32_ps(sum);
  __m128i o = _mm_setzero_si128();
  for (int shift = 0; shift < 24; shift += 8) {
    const __m128i n = _mm_add_epi32(
        _mm_add_epi32(_mm_mullo_epi32(_mm_and_si128(_mm_srli_epi32(pa, shift), byte), ka),
                      _mm_mullo_epi32(_mm_and_si128(_mm_srli_epi32(pb, shift), byte), kb)),
        _mm_add_epi32(_mm_mullo_epi32(_mm_and_si128(_mm_srli_epi32(pc, shift), byte), kc),
                      _mm_mullo_epi32(_mm_and_si128(_mm_srli_epi32(pd, shift), byte), kd)));
    const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), divisor));
    o = _mm_or_si128(o, _mm_sll_epi32(q, _mm_cvtsi32_si128(shift)));
  }
  const __m128i one = _mm_set1_epi32(1);
  const __m128i alpha = _mm_srli_epi32(
      _mm_add_epi32(_mm_add_epi32(sum, _mm_srli_epi32(_mm_add_epi32(sum, one), 8)), one), 8);
  o = _mm_or_si128(o, _mm_slli_epi32(alpha, 24));
  return _mm_andnot_si128(_mm_cmpeq_epi32(sum, _mm_setzero_si128()), o);
}

// The rest of Bilinear4At where the sixteen alphas differ: lane by lane, same where a block's
// four alphas agree and are not 0, a block's own pixel where its four pixels are equal and
// transparent, and Bilinear4Mixed for the rest.
__attribute__((target("avx2"))) void Bilinear4Blocks(__m256i top, __m256i bottom, __m128i fx, __m128i fy,
                                                     __m128i same, TBpp32* out) {
  const __m256i even = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i t = _mm256_permutevar8x32_epi32(top, even), b = _mm256_permutevar8x32_epi32(bottom, even);
  const __m128i pa = _mm256_castsi256_si128(t), pb = _mm256_extracti128_si256(t, 1);
  const __m128i pc = _mm256_castsi256_si128(b), pd = _mm256_extracti128_si256(b, 1);
  const sample_detail::BilinearWeights4 w = sample_detail::WeightsOf4(fx, fy);
  const __m128i mixed = Bilinear4Mixed(pa, pb, pc, pd, w.w00, w.w10, w.w01, w.w11);
  const __m128i alphaBits = _mm_set1_epi32(int32_t(0xFF000000u));
  const __m128i aa = _mm_and_si128(pa, alphaBits);
  const __m128i equalAlpha = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi32(aa, _mm_and_si128(pb, alphaBits)),
                    _mm_cmpeq_epi32(aa, _mm_and_si128(pc, alphaBits))),
      _mm_cmpeq_epi32(aa, _mm_and_si128(pd, alphaBits)));
  const __m128i clear = _mm_cmpeq_epi32(aa, _mm_setzero_si128());
  const __m128i equalPixels = _mm_and_si128(
      _mm_and_si128(_mm_cmpeq_epi32(pa, pb), _mm_cmpeq_epi32(pa, pc)), _mm_cmpeq_epi32(pa, pd));
  const __m128i transparent = _mm_and_si128(pa, equalPixels);
  __m128i v = _mm_blendv_epi8(mixed, same, equalAlpha);
  v = _mm_blendv_epi8(v, transparent, _mm_and_si128(equalAlpha, clear));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
}

// Four samples whose blocks' top-left pixels lie at byte offsets at from base (rows pitch bytes
// apart), with 16.16 positions px, py for their fractions: each as BilinearPairPacked takes it.
// Where all sixteen alphas agree, Bilinear4 alone; else lane by lane Bilinear4 where a block's
// four alphas agree and are not 0, a block's own pixel where its four pixels are equal and
// transparent (0 for unequal transparent ones), and Bilinear4Mixed for the rest.
__attribute__((target("avx2"), always_inline)) inline void Bilinear4At(const uint8_t* base, const uint8_t* below,
                                                                      __m128i at, __m128i px, __m128i py,
                                                                      TBpp32* out) {
  const __m128i frac = _mm_set1_epi32(255);
  // Each block's pair of pixels by a plain 8-byte load: two gathers of four took longer here.
  const int32_t o0 = _mm_cvtsi128_si32(at), o1 = _mm_extract_epi32(at, 1);
  const int32_t o2 = _mm_extract_epi32(at, 2), o3 = _mm_extract_epi32(at, 3);
  const __m256i top = LoadPairs(base, o0, o1, o2, o3), bottom = LoadPairs(below, o0, o1, o2, o3);
  const __m128i fx = _mm_and_si128(_mm_srli_epi32(px, 8), frac);
  const __m128i fy = _mm_and_si128(_mm_srli_epi32(py, 8), frac);
  const __m128i same = sample_detail::Bilinear4(top, bottom, fx, fy);
  if (sample_detail::SameAlpha4(top, bottom)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), same);
    return;
  }
  Bilinear4Blocks(top, bottom, fx, fy, same, out);
}

// Eight samples as two Bilinear4At steps give them (at, px, py: eight lanes), with the weights
// of all eight made at once.
__attribute__((target("avx2"), always_inline)) inline void Bilinear8At(const uint8_t* base, const uint8_t* below,
                                                                      __m256i at, __m256i px, __m256i py,
                                                                      TBpp32* out) {
  const __m256i frac = _mm256_set1_epi32(255);
  const __m128i lo = _mm256_castsi256_si128(at), hi = _mm256_extracti128_si256(at, 1);
  const int32_t o0 = _mm_cvtsi128_si32(lo), o1 = _mm_extract_epi32(lo, 1);
  const int32_t o2 = _mm_extract_epi32(lo, 2), o3 = _mm_extract_epi32(lo, 3);
  const int32_t o4 = _mm_cvtsi128_si32(hi), o5 = _mm_extract_epi32(hi, 1);
  const int32_t o6 = _mm_extract_epi32(hi, 2), o7 = _mm_extract_epi32(hi, 3);
  const __m256i top0 = LoadPairs(base, o0, o1, o2, o3), bottom0 = LoadPairs(below, o0, o1, o2, o3);
  const __m256i top1 = LoadPairs(base, o4, o5, o6, o7), bottom1 = LoadPairs(below, o4, o5, o6, o7);
  const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(px, 8), frac);
  const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(py, 8), frac);
  const sample_detail::BilinearWeights8 k = sample_detail::WeightsOf8(fx, fy);
  const __m256i tw = _mm256_or_si256(k.w00, _mm256_slli_epi32(k.w10, 16));
  const __m256i bw = _mm256_or_si256(k.w01, _mm256_slli_epi32(k.w11, 16));
  // Per 128-bit half, pixels (0, 1) and (4, 5), then (2, 3) and (6, 7): each four's weights as
  // Bilinear4 lays them out.
  const __m256i wl = _mm256_unpacklo_epi32(tw, bw), wh = _mm256_unpackhi_epi32(tw, bw);
  const __m128i same0 = sample_detail::Bilinear4Packed(top0, bottom0, _mm256_permute2x128_si256(wl, wh, 0x20));
  const __m128i same1 = sample_detail::Bilinear4Packed(top1, bottom1, _mm256_permute2x128_si256(wl, wh, 0x31));
  const bool first = sample_detail::SameAlpha4(top0, bottom0);
  const bool second = sample_detail::SameAlpha4(top1, bottom1);
  if (first) _mm_storeu_si128(reinterpret_cast<__m128i*>(out), same0);
  else Bilinear4Blocks(top0, bottom0, _mm256_castsi256_si128(fx), _mm256_castsi256_si128(fy), same0, out);
  if (second) _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), same1);
  else Bilinear4Blocks(top1, bottom1, _mm256_extracti128_si256(fx, 1), _mm256_extracti128_si256(fy, 1), same1, out + 4);
}

// Byte offset of the top-left pixel of every block at 16.16 positions px, py.
__attribute__((target("avx2"), always_inline)) inline __m128i BlockOffsets(__m128i px, __m128i py,
                                                                          __m128i rowBytes) {
  return _mm_add_epi32(_mm_mullo_epi32(_mm_srai_epi32(py, 16), rowBytes), _mm_slli_epi32(_mm_srai_epi32(px, 16), 2));
}

__attribute__((target("avx2"), always_inline)) inline __m256i BlockOffsets8(__m256i px, __m256i py,
                                                                           __m256i rowBytes) {
  return _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(py, 16), rowBytes),
                          _mm256_slli_epi32(_mm256_srai_epi32(px, 16), 2));
}

// n samples from local 16.16 (x, y) by (stepX, stepY), the upper pixels of a block whose top-left
// pixel lies at (x >> 16, y >> 16) read at base + (y >> 16) pitch + 4 (x >> 16), its lower ones
// `below - base` bytes further, every block known to lie inside the memory so addressed, eight a
// step (Bilinear8At), then four (Bilinear4At); with `tail`, the last one to three as well, in
// lanes whose spare ones repeat the last sample (each lane is sampled on its own, and only the
// wanted ones are kept). Returns how many it wrote (a multiple of 4 without `tail`, else n);
// local positions stay below 2^23, so 32-bit lanes hold them.
__attribute__((target("avx2"), always_inline)) inline int BilinearLanes(const uint8_t* base, const uint8_t* below,
                                                                       ptrdiff_t pitch, int64_t x, int64_t y,
                                                                       int64_t stepX, int64_t stepY, int n,
                                                                       TBpp32* out, bool tail) {
  const __m128i k = _mm_setr_epi32(0, 1, 2, 3);
  __m128i px = _mm_add_epi32(_mm_set1_epi32(int32_t(x)), _mm_mullo_epi32(k, _mm_set1_epi32(int32_t(stepX))));
  __m128i py = _mm_add_epi32(_mm_set1_epi32(int32_t(y)), _mm_mullo_epi32(k, _mm_set1_epi32(int32_t(stepY))));
  const __m128i stepX4 = _mm_set1_epi32(int32_t(stepX * 4)), stepY4 = _mm_set1_epi32(int32_t(stepY * 4));
  const __m128i rowBytes = _mm_set1_epi32(int32_t(pitch));
  int i = 0;
  if (n >= 8) {
    // Eight a step; the lanes hold the same positions modulo 2^32 as four-lane steps would.
    const __m256i k8 = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i px8 = _mm256_add_epi32(_mm256_set1_epi32(int32_t(x)), _mm256_mullo_epi32(k8, _mm256_set1_epi32(int32_t(stepX))));
    __m256i py8 = _mm256_add_epi32(_mm256_set1_epi32(int32_t(y)), _mm256_mullo_epi32(k8, _mm256_set1_epi32(int32_t(stepY))));
    const __m256i stepX8 = _mm256_set1_epi32(int32_t(stepX * 8)), stepY8 = _mm256_set1_epi32(int32_t(stepY * 8));
    const __m256i rowBytes8 = _mm256_set1_epi32(int32_t(pitch));
    for (; i + 8 <= n; i += 8) {
      Bilinear8At(base, below, BlockOffsets8(px8, py8, rowBytes8), px8, py8, out + i);
      px8 = _mm256_add_epi32(px8, stepX8);
      py8 = _mm256_add_epi32(py8, stepY8);
    }
    px = _mm256_castsi256_si128(px8);
    py = _mm256_castsi256_si128(py8);
  }
  for (; i + 4 <= n; i += 4) {
    Bilinear4At(base, below, BlockOffsets(px, py, rowBytes), px, py, out + i);
    px = _mm_add_epi32(px, stepX4);
    py = _mm_add_epi32(py, stepY4);
  }
  if (!tail || i == n) return i;
  const int left = n - i;
  const __m128i last = _mm_set1_epi32(left - 1);
  // Lanes past the last wanted one take its position: a block known to lie inside.
  const __m128i pick = _mm_min_epi32(k, last);
  const __m128i tx = _mm_castps_si128(_mm_permutevar_ps(_mm_castsi128_ps(px), pick));
  const __m128i ty = _mm_castps_si128(_mm_permutevar_ps(_mm_castsi128_ps(py), pick));
  alignas(16) TBpp32 four[4];
  Bilinear4At(base, below, BlockOffsets(tx, ty, rowBytes), tx, ty, four);
  std::memcpy(static_cast<void*>(out + i), four, size_t(left) * sizeof(TBpp32));
  return n;
}

// n samples of one cell's tile (rows pitch bytes apart), from local 16.16 (x, y) by (stepX,
// stepY), every block known to lie inside the tile (BilinearLanes).
__attribute__((target("avx2"))) int BilinearCellAvx2(const uint8_t* base, ptrdiff_t pitch,
                                                     int64_t x, int64_t y, int64_t stepX,
                                                     int64_t stepY, int n, TBpp32* out, bool tail) {
  return BilinearLanes(base, base + pitch, pitch, x, y, stepX, stepY, n, out, tail);
}

// n samples whose blocks all take their upper pixels from one row (top) and their lower ones
// from another (bottom), as across the seam of two cells one above the other: from 16.16 x
// local to the rows by stepX, y only giving the fractions (BilinearLanes with no row step).
__attribute__((target("avx2"))) int BilinearSeamAvx2(const uint8_t* top, const uint8_t* bottom,
                                                     int64_t x, int64_t y, int64_t stepX,
                                                     int64_t stepY, int n, TBpp32* out) {
  return BilinearLanes(top, bottom, 0, x, y & 0xFFFF, stepX, stepY, n, out, true);
}

// The samples of PixelGetAAInside, four a step; returns how many it wrote (a multiple of 4).
__attribute__((target("avx2"))) int BilinearPointsAvx2(const uint8_t* base, ptrdiff_t pitch, const int32_t* x,
                                                       const int32_t* y, int n, TBpp32* out) {
  const __m128i rowBytes = _mm_set1_epi32(int32_t(pitch));
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
    const __m128i py = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
    Bilinear4At(base, base + pitch, BlockOffsets(px, py, rowBytes), px, py, out + i);
  }
  return i;
}

using TBilinearCellFn = int (*)(const uint8_t*, ptrdiff_t, int64_t, int64_t, int64_t, int64_t, int,
                                TBpp32*, bool);
TBilinearCellFn BilinearCellForm() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? BilinearCellAvx2 : nullptr;
}

using TBilinearSeamFn = int (*)(const uint8_t*, const uint8_t*, int64_t, int64_t, int64_t, int64_t, int,
                                TBpp32*);
TBilinearSeamFn BilinearSeamForm() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? BilinearSeamAvx2 : nullptr;
}

using TBilinearPointsFn = int (*)(const uint8_t*, ptrdiff_t, const int32_t*, const int32_t*, int, TBpp32*);
TBilinearPointsFn BilinearPointsForm() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? BilinearPointsAvx2 : nullptr;
}
#endif

// How many of the positions p, p + step, p + 2 step, ... (16.16) have their whole part in
// [lo, lo + span], p's own known to: the whole part moves one way only, so they are the first
// ones, up to the last position before the bound it heads for.
inline int64_t StepsInside(int64_t p, int64_t step, int64_t lo, int64_t span) {
  if (step > 0) return (((lo + span + 1) << 16) - 1 - p) / step + 1;
  if (step < 0) return (p - (lo << 16)) / -step + 1;
  return INT64_MAX;
}

// The bilinear row over a 32-bit tiled image: the samples whose blocks stay inside the cell
// (and the image) the run entered are taken with the cell's rows at hand, two bounds tests a
// sample instead of the cursor's cell lookup; the rest as PixelGetAA takes them. The bits are
// those of the general form (BilinearBlock of the same block).
template <class Image>
void BilinearRow32(const Image* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int n,
                   TBpp32* out) {
  constexpr int64_t kN = Image::kTileSize;
  const int64_t w = image->Width(), h = image->Height();
  const int columns = image->Columns();
  int i = 0;
  while (i < n) {
    const int64_t ix = x >> 16, iy = y >> 16;
    if (ix < 0 || iy < 0 || ix + 2 > w || iy + 2 > h) {
      PixelGetAA(image, x, y, out[i]);
      ++i, x += stepX, y += stepY;
      continue;
    }
    if ((ix & (kN - 1)) > kN - 2 || (iy & (kN - 1)) > kN - 2) {
#if defined(__x86_64__)
      if ((ix & (kN - 1)) <= kN - 2) {
        // Across the seam of two cells one above the other: a walk along a cell's last row meets
        // such a block every sample. The samples from i on that keep this row and stay in the
        // column of cells read the upper cell's last row and the lower cell's first at once.
        static const TBilinearSeamFn seam = BilinearSeamForm();
        const int64_t cx = ix & ~(kN - 1), cy = iy & ~(kN - 1);
        const auto* upper = image->TileAt(int(cx / kN) + int(cy / kN) * columns);
        const auto* lower = image->TileAt(int(cx / kN) + int(cy / kN + 1) * columns);
        if (seam != nullptr && upper != nullptr && lower != nullptr) {
          const uint64_t limX = uint64_t(std::min(kN - 2, w - 2 - cx));
          const int64_t left = n - i;
          const int64_t lastX = x + (left - 1) * stepX, lastY = y + (left - 1) * stepY;
          const bool lastInside = uint64_t((lastX >> 16) - cx) <= limX && (lastY >> 16) == iy;
          const int64_t run = lastInside ? left
                                         : std::min({left, StepsInside(x, stepX, cx, int64_t(limX)),
                                                     StepsInside(y, stepY, iy, 0)});
          if (run >= 2) {
            const auto* top = reinterpret_cast<const uint8_t*>(upper->Pixels()) +
                              (kN - 1) * ptrdiff_t(upper->BytesPerRow());
            const auto* bottom = reinterpret_cast<const uint8_t*>(lower->Pixels());
            const int done = seam(top, bottom, x - (cx << 16), y, stepX, stepY, int(run), out + i);
            i += done;
            x += done * stepX;
            y += done * stepY;
            continue;
          }
        }
      }
#endif
      // A block inside the image across cells: its four pixels looked up one by one.
      TBpp32 q[4];
      image->PixelGet2x2(int(ix), int(iy), q[0], q[1], q[2], q[3]);
      const uint32_t v = BilinearPairPacked(q, q + 2, PackWeights(WeightsAt(x, y)));
      std::memcpy(static_cast<void*>(out + i), &v, sizeof v);
      ++i, x += stepX, y += stepY;
      continue;
    }
    // The cell's origin, and how far into it a block's top-left pixel may go.
    const int64_t cx = ix & ~(kN - 1), cy = iy & ~(kN - 1);
    const uint64_t limX = uint64_t(std::min(kN - 2, w - 2 - cx));
    const uint64_t limY = uint64_t(std::min(kN - 2, h - 2 - cy));
    const int cell = int(cx / kN) + int(cy / kN) * columns;
    const auto* t = image->TileAt(cell);
    const auto inside = [&] {
      return i < n && uint64_t((x >> 16) - cx) <= limX && uint64_t((y >> 16) - cy) <= limY;
    };
    if (t == nullptr) {
      TBpp32 flat[2];
      flat[0] = flat[1] = image->ColorAt(cell);
      do {
        const uint32_t v = BilinearPairPacked(flat, flat, PackWeights(WeightsAt(x, y)));
        std::memcpy(static_cast<void*>(out + i), &v, sizeof v);
        ++i, x += stepX, y += stepY;
      } while (inside());
      continue;
    }
    const uint8_t* base = reinterpret_cast<const uint8_t*>(t->Pixels());
    const ptrdiff_t pitch = ptrdiff_t(t->BytesPerRow());
#if defined(__x86_64__)
    static const TBilinearCellFn wide = BilinearCellForm();
    if (wide != nullptr) {
      // The samples from i on that stay in the cell: a straight walk leaves a box once only,
      // so when its last sample lies inside, all do (without the bounds' divisions).
      const int64_t left = n - i;
      const int64_t lastX = x + (left - 1) * stepX, lastY = y + (left - 1) * stepY;
      const bool lastInside =
          uint64_t((lastX >> 16) - cx) <= limX && uint64_t((lastY >> 16) - cy) <= limY;
      const int64_t run = lastInside ? left
                                     : std::min({left, StepsInside(x, stepX, cx, int64_t(limX)),
                                                 StepsInside(y, stepY, cy, int64_t(limY))});
      if (run >= 2) {
        const int done = wide(base, pitch, x - (cx << 16), y - (cy << 16), stepX, stepY,
                              int(run), out + i, true);
        i += done;
        x += done * stepX;
        y += done * stepY;
        if (!inside()) continue;
      }
    }
#endif
    do {
      const uint8_t* row = base + ((y >> 16) - cy) * pitch;
      const auto* r0 = reinterpret_cast<const TBpp32*>(row) + ((x >> 16) - cx);
      const auto* r1 = reinterpret_cast<const TBpp32*>(row + pitch) + ((x >> 16) - cx);
      // Stored as the value (B lowest): taken apart into the pixel's bytes it was put
      // together again byte by byte.
      const uint32_t v = BilinearPairPacked(r0, r1, PackWeights(WeightsAt(x, y)));
      std::memcpy(static_cast<void*>(out + i), &v, sizeof v);
      ++i, x += stepX, y += stepY;
    } while (inside());
  }
}

}  // namespace

namespace {

// n bilinear samples of a plain 32-bit image stepping from (x, y): those whose blocks lie inside
// the image are read straight from its rows, four at a time where the CPU allows (the bits of
// BilinearPairPacked); single(x, y, out) takes the others. With transparentIsZero a block of
// four transparent pixels gives 0, as the repeating sampler has it, where the packed form keeps
// four equal ones as they are.
template <bool transparentIsZero, class Single>
void PlainRow32(const CImage32* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int n,
                TBpp32* out, Single single) {
  const int64_t w = image->Width(), h = image->Height();
  const auto* base = reinterpret_cast<const uint8_t*>(image->Pixels());
  const ptrdiff_t pitch = ptrdiff_t(image->BytesPerRow());
#if defined(__x86_64__)
  static const TBilinearCellFn wide = BilinearCellForm();
  // The four-lane walk keeps positions, steps and byte offsets in 32-bit lanes.
  const bool lanes = wide != nullptr && w < 32768 && h * int64_t(pitch) < (int64_t{1} << 31) &&
                     std::abs(stepX) < (int64_t{1} << 28) && std::abs(stepY) < (int64_t{1} << 28);
#endif
  int i = 0;
  while (i < n) {
    const int64_t ix = x >> 16, iy = y >> 16;
    if (ix < 0 || iy < 0 || ix > w - 2 || iy > h - 2) {
      single(x, y, out[i]);
      ++i, x += stepX, y += stepY;
      continue;
    }
    // The samples from i on whose blocks lie inside: a straight walk leaves the image once.
    const int run = int(std::min({int64_t(n - i), StepsInside(x, stepX, 0, w - 2),
                                  StepsInside(y, stepY, 0, h - 2)}));
    int k = 0;
#if defined(__x86_64__)
    if (lanes && run >= 2) k = wide(base, pitch, x, y, stepX, stepY, run, out + i, true);
#endif
    for (int64_t px = x + k * stepX, py = y + k * stepY; k < run; ++k, px += stepX, py += stepY) {
      const auto* r0 = reinterpret_cast<const TBpp32*>(base + (py >> 16) * pitch) + (px >> 16);
      const auto* r1 = reinterpret_cast<const TBpp32*>(reinterpret_cast<const uint8_t*>(r0) + pitch);
      const uint32_t v = BilinearPairPacked(r0, r1, PackWeights(WeightsAt(px, py)));
      std::memcpy(static_cast<void*>(out + i + k), &v, sizeof v);
    }
    if constexpr (transparentIsZero) {
      // Only a result without alpha can come from four transparent pixels.
      for (int64_t j = 0, px = x, py = y; j < run; ++j, px += stepX, py += stepY) {
        if (out[i + j].a != 0) continue;
        const auto* r0 = reinterpret_cast<const TBpp32*>(base + (py >> 16) * pitch) + (px >> 16);
        const auto* r1 = reinterpret_cast<const TBpp32*>(reinterpret_cast<const uint8_t*>(r0) + pitch);
        if ((r0[0].a | r0[1].a | r1[0].a | r1[1].a) == 0) out[i + j] = TBpp32{};
      }
    }
    i += run;
    x += run * stepX;
    y += run * stepY;
  }
}

}  // namespace

template <class Image>
void PixelGetAARow(const Image* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int n,
                   TSamplePixel<Image>* out) {
  using P = TSamplePixel<Image>;
  if constexpr (kTiledSample<Image> && std::is_same_v<P, TBpp32>) {
    BilinearRow32(image, x, y, stepX, stepY, n, out);
    return;
  } else if constexpr (std::is_same_v<Image, CImage32>) {
    PlainRow32<false>(image, x, y, stepX, stepY, n, out,
                      [image](int64_t px, int64_t py, TBpp32& o) { PixelGetAA(image, px, py, o); });
    return;
  } else if constexpr (std::is_same_v<Image, CImage8>) {
    BilinearRow8(image, x, y, stepX, stepY, n, out);
    return;
  }
  SampleRow<2, 0>(
      image, x, y, stepX, stepY, n, out,
      [](const P* q, int64_t px, int64_t py) { return BilinearBlock(q, WeightsAt(px, py)); },
      [image](int64_t px, int64_t py, P& o) { PixelGetAA(image, px, py, o); });
}

template <class Image>
void PixelGetNearestRow(const Image* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                        int n, TSamplePixel<Image>* out) {
  using P = TSamplePixel<Image>;
  constexpr int64_t kN = Image::kTileSize;
  const int64_t w = image->Width(), h = image->Height();
  const int columns = image->Columns();
  int i = 0;
  while (i < n) {
    const int64_t ix = x >> 16, iy = y >> 16;
    if (uint64_t(ix) >= uint64_t(w) || uint64_t(iy) >= uint64_t(h)) {
      out[i] = P{};
      ++i, x += stepX, y += stepY;
      continue;
    }
    // The samples from i on that stay in this cell (and the image).
    const int64_t cx = ix & ~(kN - 1), cy = iy & ~(kN - 1);
    const int run = int(std::min({int64_t(n - i), StepsInside(x, stepX, cx, std::min(kN - 1, w - 1 - cx)),
                                  StepsInside(y, stepY, cy, std::min(kN - 1, h - 1 - cy))}));
    const int cell = int(cx / kN) + int(cy / kN) * columns;
    if (const auto* t = image->TileAt(cell)) {
      const uint8_t* base = reinterpret_cast<const uint8_t*>(t->Pixels());
      const ptrdiff_t pitch = ptrdiff_t(t->BytesPerRow());
      for (int k = 0; k < run; ++k, x += stepX, y += stepY) {
        std::memcpy(static_cast<void*>(out + i + k),
                    base + ((y >> 16) - cy) * pitch + ((x >> 16) - cx) * int64_t(sizeof(P)), sizeof(P));
      }
    } else {
      std::fill_n(out + i, run, image->ColorAt(cell));
      x += run * stepX;
      y += run * stepY;
    }
    i += run;
  }
}

template <class Image>
void PixelGetBCRow(const Image* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY, int n,
                   TSamplePixel<Image>* out) {
  using P = TSamplePixel<Image>;
  SampleRow<4, 1>(
      image, x, y, stepX, stepY, n, out,
      [](const P* q, int64_t px, int64_t py) { return Bicubic(q, Fraction(px), Fraction(py)); },
      [image](int64_t px, int64_t py, P& o) { PixelGetBC(image, px, py, o, false); });
}

void PixelGetAAInside(const CImage32* image, const int32_t* x, const int32_t* y, int n, TBpp32* out) {
  const auto* base = reinterpret_cast<const uint8_t*>(image->Pixels());
  const ptrdiff_t pitch = ptrdiff_t(image->BytesPerRow());
  int i = 0;
#if defined(__x86_64__)
  static const TBilinearPointsFn wide = BilinearPointsForm();
  if (wide != nullptr) i = wide(base, pitch, x, y, n, out);
#endif
  for (; i < n; ++i) {
    const auto* r0 = reinterpret_cast<const TBpp32*>(base + ptrdiff_t(y[i] >> 16) * pitch) + (x[i] >> 16);
    const auto* r1 = reinterpret_cast<const TBpp32*>(reinterpret_cast<const uint8_t*>(r0) + pitch);
    const uint32_t v = BilinearPairPacked(r0, r1, PackWeights(WeightsAt(x[i], y[i])));
    std::memcpy(static_cast<void*>(out + i), &v, sizeof v);
  }
}

void PixelGetAALoopRow(const CImage32* image, int64_t x, int64_t y, int64_t stepX, int64_t stepY,
                       int n, TBpp32* out) {
  PlainRow32<true>(image, x, y, stepX, stepY, n, out,
                   [image](int64_t px, int64_t py, TBpp32& o) { PixelGetAALoop(image, px, py, o); });
}

bool PixelGetBL(const CImage8* image, int64_t x, int64_t y, TBpp8& out, const int* ease, bool wrap) {
  const int64_t w = image->Width(), h = image->Height();
  const int64_t ix = x >> 16, iy = y >> 16;
  uint32_t fx = uint32_t((x >> 8) & 255), fy = uint32_t((y >> 8) & 255);
  if (ease != nullptr) {
    // A table beyond 0..255 would turn the weights negative.
    fx = uint32_t(std::clamp(ease[fx], 0, 255));
    fy = uint32_t(std::clamp(ease[fy], 0, 255));
  }
  const auto at = [&](int64_t c, int64_t r) -> uint32_t {
    if (wrap) {
      if (w <= 0 || h <= 0) return 0;
      c %= w;
      r %= h;
      if (c < 0) c += w;
      if (r < 0) r += h;
    }
    return At(image, c, r).v;
  };
  const auto d = [](uint32_t t) { return (t + 1 + ((t + 1) >> 8)) >> 8; };
  const uint32_t top = at(ix - 1, iy - 1) * (255 - fx) + at(ix, iy - 1) * fx;
  const uint32_t bottom = at(ix - 1, iy) * (255 - fx) + at(ix, iy) * fx;
  out.v = uint8_t(d((255 - fy) * d(top) + fy * d(bottom)));
  return true;
}

template <class Image>
void CoveredPixel(const Image* image, int64_t stepX, int64_t stepY, int x, int y,
                  TSamplePixel<Image>& out) {
  using P = TSamplePixel<Image>;
  const CoverSpan cols = CoverSpan::Of(x, stepX, image->Width());
  const CoverSpan rows = CoverSpan::Of(y, stepY, image->Height());
  out = P{};
  if (rows.first > rows.last || cols.first > cols.last) return;
  CoverSum<P> sum;
  sum.Start(At(image, cols.first, rows.first));
  for (int64_t r = rows.first; r <= rows.last; ++r) {
    CoverRow(sum, cols, rows.Weight(r), rows.Edge(r),
             [image, r](int64_t c) { return At(image, c, r); });
  }
  out = sum.Result();
}

namespace {

template <class Image>
void CoveredBits(const Image* image, int64_t stepX, int64_t stepY, int x, int y, TBpp8& out) {
  const CoverSpan cols = CoverSpan::Of(x, stepX, image->Width());
  const CoverSpan rows = CoverSpan::Of(y, stepY, image->Height());
  uint64_t set = 0, all = 0;
  for (int64_t r = rows.first; r <= rows.last; ++r) {
    for (int64_t c = cols.first; c <= cols.last; ++c) {
      const uint32_t w = rows.Edge(r) || cols.Edge(c) ? EdgeWeight(rows.Weight(r), cols.Weight(c))
                                                       : 65025u;
      all += w;
      if ((At(image, c, r).v & 1) != 0) set += w;
    }
  }
  out = TBpp8{uint8_t(set == 0 ? 0 : set * 255 / all)};
}

}  // namespace

void CoveredPixel1(const CImage1* image, int64_t stepX, int64_t stepY, int x, int y, TBpp8& out) {
  CoveredBits(image, stepX, stepY, x, y, out);
}
void CoveredPixel1(const CImageTile<CImage1, 128>* image, int64_t stepX, int64_t stepY, int x,
                   int y, TBpp8& out) {
  CoveredBits(image, stepX, stepY, x, y, out);
}

using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

#define KELM_SAMPLE_INSTANCES(Image)                                                      \
  template bool PixelGetAA<Image>(const Image*, int64_t, int64_t, TSamplePixel<Image>&);  \
  template bool PixelGetBC<Image>(const Image*, int64_t, int64_t, TSamplePixel<Image>&,   \
                                  bool);                                                  \
  template void CoveredPixel<Image>(const Image*, int64_t, int64_t, int, int,             \
                                    TSamplePixel<Image>&);                                \
  template void PixelGetAARow<Image>(const Image*, int64_t, int64_t, int64_t, int64_t, int, \
                                     TSamplePixel<Image>*);                                 \
  template void PixelGetBCRow<Image>(const Image*, int64_t, int64_t, int64_t, int64_t, int, \
                                     TSamplePixel<Image>*);

KELM_SAMPLE_INSTANCES(CImage8)
KELM_SAMPLE_INSTANCES(CImage16)
KELM_SAMPLE_INSTANCES(CImage32)
KELM_SAMPLE_INSTANCES(CImage64)
KELM_SAMPLE_INSTANCES(CImageViewWin32)
KELM_SAMPLE_INSTANCES(Tile8)
KELM_SAMPLE_INSTANCES(Tile16)
KELM_SAMPLE_INSTANCES(Tile32)
KELM_SAMPLE_INSTANCES(Tile64)
#undef KELM_SAMPLE_INSTANCES

template void PixelGetNearestRow<Tile8>(const Tile8*, int64_t, int64_t, int64_t, int64_t, int, TBpp8*);
template void PixelGetNearestRow<Tile16>(const Tile16*, int64_t, int64_t, int64_t, int64_t, int, TBpp16*);
template void PixelGetNearestRow<Tile32>(const Tile32*, int64_t, int64_t, int64_t, int64_t, int, TBpp32*);
template void PixelGetNearestRow<Tile64>(const Tile64*, int64_t, int64_t, int64_t, int64_t, int, TBpp64*);

template void PixelGetAALoop<CImage32>(const CImage32*, int64_t, int64_t, TBpp32&);
template void PixelGetAALoop<CImageViewWin32>(const CImageViewWin32*, int64_t, int64_t, TBpp32&);
// The tiled sources of texture mapping; the 16- and 64-bit ones divide exactly like their
// non-wrapping samplers.
template void PixelGetAALoop<Tile8>(const Tile8*, int64_t, int64_t, TBpp8&);
template void PixelGetAALoop<Tile16>(const Tile16*, int64_t, int64_t, TBpp16&);
template void PixelGetAALoop<Tile32>(const Tile32*, int64_t, int64_t, TBpp32&);
template void PixelGetAALoop<Tile64>(const Tile64*, int64_t, int64_t, TBpp64&);

}  // namespace kelm
