/*
 * Holds the corners and edges of a textured polygon and writes sampled texels into destination
 * pixels. Edges point at corners rather than copying them, and Intersection interpolates along an
 * edge to find x and the source position on a scan line. The TexelSet overloads convert the texel
 * to suit the destination, then pass it to a few shared templates that merge opacity and coverage
 * before the image's own setter is called. Plain and tiled images take the same path, so a change
 * to a template affects both.
 */
#include "kelm/pixel/texmap.h"

#include <algorithm>
#include <utility>


namespace kelm {

// ---- Corner list ----

bool CTexmapVertex::Add(double x, double y, double u, double v) {
  if (num_ >= kMax) return false;
  v_[num_++] = TTexmapVertex{x, y, u, v};
  return true;
}

void CTexmapVertex::Get(TTexmapVertex* out, int i) const {
  if (out != nullptr && InRange(i)) *out = v_[i];
}

// Either pointer may be null to skip that coordinate; an index outside the stored corners leaves
// both outputs untouched.
void CTexmapVertex::GetDest(double* x, double* y, int i) const {
  if (!InRange(i)) return;
  if (x != nullptr) *x = v_[i].x;
  if (y != nullptr) *y = v_[i].y;
}

namespace {

void SwapSource(TTexmapVertex& a, TTexmapVertex& b) {
  std::swap(a.u, b.u);
  std::swap(a.v, b.v);
}

}  // namespace

// Mirrors the texture left to right while the outline stays put: source u values 0, 10, 10, 0
// become 10, 0, 0, 10.
void CTexmapVertex::FlipX() {
  SwapSource(v_[0], v_[1]);
  SwapSource(v_[2], v_[3]);
}

void CTexmapVertex::FlipY() {
  SwapSource(v_[0], v_[3]);
  SwapSource(v_[1], v_[2]);
}

// The offset is added before scaling, so x = 10 with dx = 5 and scale = 2 gives 30, not 25. Edges
// already built on these corners see the new positions, since they hold pointers.
void CTexmapVertex::MulAddDest(double scale, double dx, double dy) {
  for (int i = 0; i < num_; ++i) {
    v_[i].x = (v_[i].x + dx) * scale;
    v_[i].y = (v_[i].y + dy) * scale;
  }
}

// ---- Edge list ----

bool CTexmapSide::Add(const TTexmapVertex* a, const TTexmapVertex* b) {
  if (num_ >= kMax) return false;
  // Null ends are accepted here; Intersection is what turns such an edge down.
  e_[num_++] = Edge{a, b};
  return true;
}

// Unlike the corner list's Get, a bad index overwrites the outputs, with null.
void CTexmapSide::Get(const TTexmapVertex** a, const TTexmapVertex** b, int i) const {
  const bool in = i >= 0 && i < num_;
  if (a != nullptr) *a = in ? e_[i].a : nullptr;
  if (b != nullptr) *b = in ? e_[i].b : nullptr;
}

// T is the upper end (smaller y), D the lower one; the band is [T.y, D.y).
bool CTexmapSide::Intersection(int i, double y, double* x, double* u, double* v) const {
  if (i < 0 || i >= num_ || e_[i].a == nullptr || e_[i].b == nullptr) return false;
  const TTexmapVertex& A = *e_[i].a;
  const TTexmapVertex& B = *e_[i].b;
  // A horizontal edge has no single crossing, and its zero height would be the divisor below.
  if (A.y == B.y) return false;
  const TTexmapVertex& T = A.y < B.y ? A : B;
  const TTexmapVertex& D = A.y < B.y ? B : A;
  // Written as negated comparisons so that a NaN in y or in either end's y also fails.
  if (!(y >= T.y) || !(y < D.y)) return false;
  // On the upper end the stored corner is returned as it is, with no interpolation.
  if (y == T.y) {
    *x = T.x;
    *u = T.u;
    *v = T.v;
    return true;
  }
  // The divisor is positive and t lies between 0 and 1. From (0, 0) to (10, 4), y = 1 gives t =
  // 0.25 and x = 2.5.
  const double t = (y - T.y) / (D.y - T.y);
  *x = T.x + (D.x - T.x) * t;
  *u = T.u + (D.u - T.u) * t;
  *v = T.v + (D.v - T.v) * t;
  return true;
}

// ---- Texels ----

namespace {

// Opacities outside 0..255 would wrap the unsigned products; they mean none and full.
inline uint32_t Clamp255(int32_t v) { return uint32_t(std::clamp(v, 0, 255)); }

inline unsigned char Opacity8(const CTexmapInfo* info, int coverage) {
  return TexelOpacity8(info, coverage);
}

// Keeps the product undivided, so it is finer than the 8-bit form: opacity 1 at coverage 254 gives
// 254 here but 0 there.
inline unsigned short Opacity16(const CTexmapInfo* info, int coverage) {
  return TexelOpacity16(info, coverage);
}

// The paint colour with alpha a.
inline TBpp32 Paint(const CTexmapInfo* info, uint8_t a) {
  // Works on a copy, so the settings stay unchanged; the alpha stored in info->color is replaced
  // and has no effect.
  TBpp32 c = info->color;
  c.a = a;
  return c;
}

// A zero opacity writes nothing: the destination-alpha setter would still take the colour
// into a transparent pixel.
template <class Image>
void Colour32(const CTexmapInfo* info, Image* dst, int x, int y, TBpp32 c, int coverage) {
  const unsigned char o = Opacity8(info, coverage);
  if (o != 0) dst->PixelSetDA(x, y, c, o);
}

template <class Image>
void Colour64(const CTexmapInfo* info, Image* dst, int x, int y, TBpp64 c, int coverage) {
  const unsigned short o = Opacity16(info, coverage);
  if (o != 0) dst->PixelSetDA(x, y, c, o);
}

template <class Image>
void Bit1To32(const CTexmapInfo* info, Image* dst, int x, int y, TBpp1 texel, int coverage) {
  // The threshold only drops weak pixels. Coverage from 128 up still scales the opacity, so an
  // edge at 200 is painted at 200 when info->opacity is 255. A clear bit is passed on as a colour
  // with alpha 0.
  if (coverage < 128) return;
  Colour32(info, dst, x, y, Paint(info, (texel.v & 1) ? 255 : 0), coverage);
}

template <class Image>
void Channel8(const CTexmapInfo* info, Image* dst, int x, int y, TBpp8 texel, int coverage) {
  // The texel becomes the opacity of a write of 255, not the value written. Texel 200 at opacity
  // 128 and coverage 128 goes 200, 100, 50, each division truncating.
  uint32_t g = texel.v;
  const uint32_t op = Clamp255(info->opacity), cov = Clamp255(coverage);
  if (op != 255) g = Div255(op * g);
  if (cov != 255) g = Div255(cov * g);
  dst->PixelSet(x, y, TBpp8{255}, static_cast<unsigned char>(g));
}

template <class Image>
void Bit1(Image* dst, int x, int y, TBpp1 texel, int coverage) {
  // Bits are only ever set: a clear texel leaves the destination bit as it was, and info->opacity
  // plays no part.
  if (coverage >= 128 && (texel.v & 1)) dst->PixelSet(x, y, TBpp1{1});
}

}  // namespace

void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp32 texel, int coverage) {
  Colour32(info, dst, x, y, texel, coverage);
}
// The texel is narrowed to 8 bits per channel before blending, and the 8-bit opacity applies.
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp64 texel, int coverage) {
  Colour32(info, dst, x, y, Bpp32(texel), coverage);
}
// Only the high byte of the density survives as alpha: 0x80FF paints with alpha 0x80.
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp16 texel, int coverage) {
  Colour32(info, dst, x, y, Paint(info, uint8_t(texel.v >> 8)), coverage);
}
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp8 texel, int coverage) {
  Colour32(info, dst, x, y, Paint(info, texel.v), coverage);
}
void TexelSet(const CTexmapInfo* info, CImage32* dst, int x, int y, TBpp1 texel, int coverage) {
  Bit1To32(info, dst, x, y, texel, coverage);
}
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp32 texel, int coverage) {
  Colour32(info, dst, x, y, texel, coverage);
}
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp64 texel, int coverage) {
  Colour32(info, dst, x, y, Bpp32(texel), coverage);
}
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp16 texel, int coverage) {
  Colour32(info, dst, x, y, Paint(info, uint8_t(texel.v >> 8)), coverage);
}
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp8 texel, int coverage) {
  Colour32(info, dst, x, y, Paint(info, texel.v), coverage);
}
void TexelSet(const CTexmapInfo* info, CImageTile<CImage32>* dst, int x, int y, TBpp1 texel, int coverage) {
  Bit1To32(info, dst, x, y, texel, coverage);
}

void TexelSet(const CTexmapInfo* info, CImage64* dst, int x, int y, TBpp64 texel, int coverage) {
  Colour64(info, dst, x, y, texel, coverage);
}
void TexelSet(const CTexmapInfo* info, CImageTile<CImage64>* dst, int x, int y, TBpp64 texel, int coverage) {
  Colour64(info, dst, x, y, texel, coverage);
}
// The texel is widened first, so the blend runs at 16-bit opacity even though the source has 8
// bits per channel.
void TexelSet(const CTexmapInfo* info, CImageTile<CImage64>* dst, int x, int y, TBpp32 texel, int coverage) {
  Colour64(info, dst, x, y, Bpp64(texel), coverage);
}

void TexelSet(const CTexmapInfo* info, CImage64* dst, int x, int y, TBpp32 texel, int coverage) {
  Colour64(info, dst, x, y, Bpp64(texel), coverage);
}

// No zero test here, unlike the colour helpers: an opacity of 0 is still handed to PixelSet.
void TexelSet(const CTexmapInfo* info, CImage16* dst, int x, int y, TBpp16 texel, int coverage) {
  dst->PixelSet(x, y, texel, Opacity16(info, coverage));
}
void TexelSet(const CTexmapInfo* info, CImageTile<CImage16>* dst, int x, int y, TBpp16 texel, int coverage) {
  dst->PixelSet(x, y, texel, Opacity16(info, coverage));
}
// Raise-only: the density texel times the coverage (at most 65025); otherwise the texel widened
// by 256 blended at the 16-bit opacity.
namespace {
template <class Image>
void Density8To16(const CTexmapInfo* info, Image* dst, int x, int y, TBpp8 texel, int coverage) {
  // The raising branch does not read info->opacity; coverage alone scales the texel, so 200 at
  // full coverage offers 51000. The blending branch uses 200 * 256 = 51200 and puts coverage into
  // the opacity instead.
  if (info->above) {
    dst->PixelSetAbove(x, y, TBpp16{uint16_t(texel.v * Clamp255(coverage))});
  } else {
    dst->PixelSet(x, y, TBpp16{uint16_t(texel.v * 256)}, Opacity16(info, coverage));
  }
}
}  // namespace
void TexelSet(const CTexmapInfo* info, CImageTile<CImage16>* dst, int x, int y, TBpp8 texel, int coverage) {
  Density8To16(info, dst, x, y, texel, coverage);
}
void TexelSet(const CTexmapInfo* info, CImage16* dst, int x, int y, TBpp8 texel, int coverage) {
  Density8To16(info, dst, x, y, texel, coverage);
}

// The 8-bit destinations ignore info->color and info->above; only the opacity is read.
void TexelSet(const CTexmapInfo* info, CImage8* dst, int x, int y, TBpp8 texel, int coverage) {
  Channel8(info, dst, x, y, texel, coverage);
}
void TexelSet(const CTexmapInfo* info, CImageTile<CImage8>* dst, int x, int y, TBpp8 texel, int coverage) {
  Channel8(info, dst, x, y, texel, coverage);
}

// The settings parameter is unnamed because a 1-bit write depends on the texel and coverage alone.
void TexelSet(const CTexmapInfo*, CImage1* dst, int x, int y, TBpp1 texel, int coverage) {
  Bit1(dst, x, y, texel, coverage);
}
void TexelSet(const CTexmapInfo*, CImageTile<CImage1>* dst, int x, int y, TBpp1 texel, int coverage) {
  Bit1(dst, x, y, texel, coverage);
}

}  // namespace kelm
