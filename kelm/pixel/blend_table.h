// The process-wide blend lookup tables (square root and gamma 1.8), the 2x2 averages used when
// images are sampled at half size, the two-pixel mix, the raise-only "above" paint, the
// single-channel blends, the full-ink constants and the tile-row filler.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "kelm/image/pixel_types.h"

namespace kelm {

// Square-root and gamma tables, all computed in double precision and truncated:
//   sqrtTable[i]    = trunc(sqrt(i / 255) * 255)
//   toLinear8[i]    = trunc(pow(i / 255, g) * 255),       fromLinear8[i]  with 1 / g
//   toLinear16[j]   = trunc(pow(j / 65535, g) * 65535),   fromLinear16[j] with 1 / g
// Entry 0 of each is 0. The 16-bit tables hold 64-bit entries (values never exceed 65535).
class CBlendTable {
 public:
  static constexpr double kGamma = 1.8;

  CBlendTable();
  CBlendTable(const CBlendTable&) = delete;
  CBlendTable& operator=(const CBlendTable&) = delete;

  // Rebuilds the four gamma tables (the square-root table stays). Only for private instances:
  // the process-wide table is const, because kernels on other threads read it without locks.
  void SetGamma(double exponent);

  const uint8_t* sqrtTable = nullptr;      // 256
  const uint8_t* toLinear8 = nullptr;      // 256
  const uint8_t* fromLinear8 = nullptr;    // 256
  const uint64_t* toLinear16 = nullptr;    // 65536
  const uint64_t* fromLinear16 = nullptr;  // 65536

 private:
  std::unique_ptr<uint8_t[]> sqrt_;
  std::unique_ptr<uint8_t[]> to8_;
  std::unique_ptr<uint8_t[]> from8_;
  std::unique_ptr<uint64_t[]> to16_;
  std::unique_ptr<uint64_t[]> from16_;
};

// The one table of the process, built on first use (thread-safe) and never destroyed, so that
// neither static initialisation nor destruction order can expose a half-built or freed table.
// Read-only: nothing can change it while kernels run.
inline const CBlendTable* BlendTable() {
  static const CBlendTable* const table = new CBlendTable();
  return table;
}

// ---- 2x2 averages of the block p[0], p[1], p[stride], p[stride + 1] (stride in pixels) ----

// Alpha-weighted mean; opaque blocks take the plain mean, transparent ones give 0.
TBpp32 PixelGetAverage2x2(const TBpp32* p, int stride);
// As above with the weights quartered (floor(alpha / 4)) and the alpha floor(sum / 4).
TBpp64 PixelGetAverage2x2(const TBpp64* p, int stride);
inline TBpp16 PixelGetAverage2x2(const TBpp16* p, int stride) {
  return TBpp16{uint16_t((uint32_t(p[0].v) + p[1].v + p[stride].v + p[stride + 1].v) / 4)};
}
inline TBpp8 PixelGetAverage2x2(const TBpp8* p, int stride) {
  return TBpp8{uint8_t((uint32_t(p[0].v) + p[1].v + p[stride].v + p[stride + 1].v) / 4)};
}

// The same averages taken in linear light through the given tables.
TBpp32 PixelGetAverage2x2Gamma(const TBpp32* p, int stride, const uint8_t* toLinear,
                               const uint8_t* fromLinear);
TBpp64 PixelGetAverage2x2Gamma(const TBpp64* p, int stride, const uint64_t* toLinear,
                               const uint64_t* fromLinear);

// Plain mean of the colour channels, alpha forced opaque.
TBpp32 PixelGetAverage2x2Fast(const TBpp32* p, int stride);
TBpp64 PixelGetAverage2x2Fast(const TBpp64* p, int stride);

// Alpha-weighted mean of two pixels, alpha floor((a.A + b.A) / 2).
TBpp32 PixelMix(const TBpp32* a, const TBpp32* b);
TBpp64 PixelMix(const TBpp64* a, const TBpp64* b);

// ---- 16-bit composites used by brushes ----

// Straight-alpha "over" of c onto d at coverage v (0..65535). The full-coverage shortcut needs
// an opaque c as well: with v = 65535 and c.A < 65535 it blends.
inline void PixelSetFastDA_Inline(TBpp64* d, const TBpp64& c, uint64_t v) {
  if (d->a == 0) {
    *d = c;
    if (v != 65535) d->a = uint16_t(Div65535(c.a * v));
    return;
  }
  if (v == 65535 && c.a == 65535) {
    *d = c;
    return;
  }
  const uint64_t a = Div65535(c.a * v);
  if (d->a == 65535) {
    d->b = uint16_t(Div65535(d->b * (65535 - a) + c.b * a));
    d->g = uint16_t(Div65535(d->g * (65535 - a) + c.g * a));
    d->r = uint16_t(Div65535(d->r * (65535 - a) + c.r * a));
    return;
  }
  const uint64_t dA = d->a;
  const uint64_t n = Div65535(c.a * v + 65535 * dA - a * dA);
  if (n == 0) return;
  const uint64_t u = Div65535((65535 - a) * dA);
  // Equal channels are left alone: the division would give them back anyway.
  if (d->b != c.b) d->b = uint16_t((d->b * u + c.b * a) / n);
  if (d->g != c.g) d->g = uint16_t((d->g * u + c.g * a) / n);
  if (d->r != c.r) d->r = uint16_t((d->r * u + c.r * a) / n);
  d->a = uint16_t(n);
}

// Raise-only paint: the alpha becomes max(d.A, op) while the colour moves toward the source.
inline void PixelSetAbove(TBpp64* d, const TBpp64* s, uint16_t op) {
  const uint16_t dA = d->a;
  if (dA < op) {
    *d = *s;
    d->a = op;
    return;
  }
  PixelSetFastDA_Inline(d, *s, op);
  d->a = dA;
}

// Raise-only density: d changes only where the blend would make it denser.
inline void PixelSetAbove(TBpp16* d, const TBpp16* s, uint16_t op) {
  if (op == 65535) {
    if (s->v > d->v) d->v = s->v;
    return;
  }
  const uint64_t v = Div65535(uint64_t(s->v) * op + uint64_t(d->v) * (65535 - op));
  if (v > d->v) d->v = uint16_t(v);
}

// ---- Single-channel blends ----

// d = (d * (65535 - op) + s * op) >> 16: divides by 65536, a shade lower than the 64-bit forms.
inline void PixelSet(TBpp16* d, const TBpp16* s, uint16_t op) {
  if (op == 0) return;
  if (op == 65535) {
    d->v = s->v;
    return;
  }
  d->v = uint16_t((uint32_t(d->v) * (65535u - op) + uint32_t(s->v) * op) >> 16);
}

// d = div255(s * op + (255 - op) * d)
inline void PixelSet(TBpp8* d, const TBpp8* s, uint8_t op) {
  d->v = uint8_t(Div255(uint32_t(s->v) * op + (255u - op) * d->v));
}

// d = min(255, d + div255(op * s))
inline void PixelSetAdd(TBpp8* d, const TBpp8* s, uint8_t op) {
  const uint32_t v = d->v + Div255(uint32_t(op) * s->v);
  d->v = uint8_t(v > 255 ? 255 : v);
}

// d = max(0, d - div255(op * s))
inline void PixelSetSub(TBpp8* d, const TBpp8* s, uint8_t op) {
  const uint32_t k = Div255(uint32_t(op) * s->v);
  d->v = uint8_t(d->v > k ? d->v - k : 0);
}

// ---- Full ink: single-channel images hold density, so "black" is the maximum there ----

inline void PixelSetBlack(TBpp1* p) { p->v = 1; }
inline void PixelSetBlack(TBpp8* p) { p->v = 255; }
inline void PixelSetBlack(TBpp16* p) { p->v = 65535; }
inline void PixelSetBlack(TBpp32* p) { *p = TBpp32{0, 0, 0, 255}; }
inline void PixelSetBlack(TBpp64* p) { *p = TBpp64{0, 0, 0, 65535}; }

// ---- Fill one tile row of `bytes` bytes with a pixel value ----
// For 16-, 32- and 64-bit values a remainder shorter than a pixel is left untouched.

void FillTileLine(uint8_t* row, int bytes, TBpp1 value);
void FillTileLine(uint8_t* row, int bytes, TBpp8 value);
void FillTileLine(uint8_t* row, int bytes, TBpp16 value);
void FillTileLine(uint8_t* row, int bytes, TBpp32 value);
void FillTileLine(uint8_t* row, int bytes, TBpp64 value);

}  // namespace kelm
