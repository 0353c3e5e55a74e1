// Lookup tables of the point filters (one output level per input level) and their application
// to one plain image, in practice one 128 x 128 tile. 8-bit tables have 256 entries and serve
// 8-bit images and the colours of 32-bit images; 16-bit tables have 65,536 and serve 16-bit
// images and the colours of 64-bit images. Three tables come in the order R, G, B; alpha is
// never mapped. Divisions are in double precision, "trunc" converts toward zero.
//
// Parameters the dialogs never pass (inLow >= inHigh, gamma <= 0, fewer than two levels, a
// negative factor, curve values outside 0..N, NaN) still give a table: every entry is clamped to
// 0..N and NaN becomes 0, so nothing undefined reaches an integer conversion.
#pragma once

#include <cstdint>

#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

// The levels parameters, all normalised to 0..1 (the dialog's 0..255 positions / 255).
struct CLevelTableInfo {
  double inLow = 0.0;   // input black point
  double inMid = 0.5;   // the middle slider; no table reads it
  double inHigh = 1.0;  // input white point, above inLow
  double outLow = 0.0;  // output for input black
  double outHigh = 1.0; // output for input white
  double gamma = 1.0;   // > 0; the table raises to 1 / gamma, so larger values brighten
};

class CColorTable {
 public:
  static constexpr int kSize8 = 256;
  static constexpr int kSize16 = 65536;

  // t[i] = N - i.
  static void MakeNegaPosi(uint8_t table[kSize8]);
  static void MakeNegaPosi(uint16_t table[kSize16]);
  // x = clamp(i / N, inLow, inHigh); u = (x - inLow) / (inHigh - inLow);
  // t[i] = trunc(((outHigh - outLow) u^(1 / gamma) + outLow) N).
  static void MakeLevel(uint8_t table[kSize8], const CLevelTableInfo* info);
  static void MakeLevel(uint16_t table[kSize16], const CLevelTableInfo* info);
  // s = N / n, q = N / (n - 1); t[i] = trunc(min(N, trunc(i / s) q)).
  static void MakePoster(uint8_t table[kSize8], int n);
  static void MakePoster(uint16_t table[kSize16], int n);
  // Amplification by m percent: t[i] = min(255, trunc(i m / 100)).
  static void MakeMul(uint8_t table[kSize8], int m);
  // t[i] = trunc(curve[i]); curve has N + 1 entries.
  static void MakeCurve(uint8_t table[kSize8], const double* curve);
  static void MakeCurve(uint16_t table[kSize16], const double* curve);
  // Brightness a (in 8-bit levels, added after the contrast) and contrast b (percent,
  // -100..100): k = 1 + 3b / 100 for b > 0 (4 at 100), (b + 100) / 100 for b < 0 (0 at -100),
  // 1 for b = 0; 8 bits t[i] = clamp(trunc((i - 128) k + 128.0) + a, 0, 255), 16 bits
  // t[i] = clamp(trunc((i - 32768) k + 32768.0) + 256 a, 0, 65535).
  static void MakeBright(uint8_t table[kSize8], int a, int b);
  static void MakeBright(uint16_t table[kSize16], int a, int b);

  // Every pixel mapped, fully transparent ones too (alpha stays).
  static void Transform(CImage64* image, const uint16_t* r, const uint16_t* g, const uint16_t* b);
  static void Transform(CImage32* image, const uint8_t* r, const uint8_t* g, const uint8_t* b);
  static void Transform(CImage16* image, const uint16_t* t);
  static void Transform(CImage8* image, const uint8_t* t);

  // Through a mask tile of the image's size (nothing when the sizes differ) or, without one, the
  // uniform value `flat` (0 does nothing). Each pixel of mask value m != 0 takes its table value
  // by the depth's opacity-weighted write: 8 bits Div255(new m + old (255 - m)); 16 bits with
  // M = 257 m, (new M + old (65535 - M)) >> 16; 32 and 64 bits weighted by the pixel's own alpha
  // too (alpha kept, a transparent pixel left alone).
  static void Transform(CImage64* image, const CImage8* mask, TBpp8 flat, const uint16_t* r, const uint16_t* g,
                        const uint16_t* b);
  static void Transform(CImage32* image, const CImage8* mask, TBpp8 flat, const uint8_t* r, const uint8_t* g,
                        const uint8_t* b);
  static void Transform(CImage16* image, const CImage8* mask, TBpp8 flat, const uint16_t* t);
  static void Transform(CImage8* image, const CImage8* mask, TBpp8 flat, const uint8_t* t);
};

}  // namespace kelm
