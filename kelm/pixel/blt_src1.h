// Row kernels whose source is a 1-bit row (a 1-bit layer or mask): CBlt1 paints the record's
// colour through the set bits onto colour rows, writes full or empty density onto
// single-channel rows and combines bit runs with a logical operation onto 1-bit rows; plus the
// fills of 1-bit rows and the stretched 1-bit row onto 32-bit pixels.
//
// Kernels take both row starts and both positions: pixel i of the run reads source bit
// srcPos + i and writes destination pixel dstPos + i.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_family.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

class CBlt1 : public TBltFamily<TBpp1> {
 public:
  // The mode wrappers with the per-pixel function passed at run time: f(pixel, colour, opacity)
  // on every on pixel; the DA form picks f on opaque pixels, fDA on partly transparent ones and
  // writes the colour with alpha = opacity on transparent ones.
  static void Blend(Pixel64 f, const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void BlendDA(Pixel64 fDA, Pixel64 f, const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src,
                      int srcPos, int n);
  static void Blend(Pixel32 f, const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void BlendDA(Pixel32 fDA, Pixel32 f, const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src,
                      int srcPos, int n);

  // ---- Into 64-bit rows ----
  static void Normal(const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void NormalDA(const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  // The alpha of on pixels (SubAlpha) or off pixels (SubAlpha_I) loses the opacity.
  static void SubAlpha(const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void SubAlpha_I(const Rec64* info, TBpp64* dst, int dstPos, const TBpp1* src, int srcPos, int n);

  // ---- Into 32-bit rows ----
  static void Copy(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Or(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Xor(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Normal(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Inv(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void NormalDA(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void SubAlpha(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void SubAlpha_I(const Rec32* info, TBpp32* dst, int dstPos, const TBpp1* src, int srcPos, int n);

  // ---- Into single-channel rows: full density on, none off ----
  static void Copy(const Rec16* info, TBpp16* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Copy(const Rec8* info, TBpp8* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Or(const Rec8* info, TBpp8* dst, int dstPos, const TBpp1* src, int srcPos, int n);

  // ---- Into 1-bit rows: one bit operation over the run, a byte at a time ----
  static void Copy(const Rec1* info, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void And(const Rec1* info, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Or(const Rec1* info, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Xor(const Rec1* info, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n);
  static void Sub(const Rec1* info, TBpp1* dst, int dstPos, const TBpp1* src, int srcPos, int n);

  // ---- Stretched row onto 32-bit pixels: pixel i reads bit (start + i·step) >> 16 ----
  static void StrCopy(const Rec32* info, TBpp32* dst, const TBpp1* src, int n, int start, int step);
  static void StrNormal(const Rec32* info, TBpp32* dst, const TBpp1* src, int n, int start, int step);
  static void StrNormalDA(const Rec32* info, TBpp32* dst, const TBpp1* src, int n, int start, int step);
};

// Fills of 1-bit rows with bit 0 of the record's colour.
class CFill1 {
 public:
  using Rec = CBltInfo<TBpp1>;
  static TFillFunc<TBpp1> GetFunc(const Rec* info) { return GetFillFunc(info); }
  static void Copy(const Rec* info, TBpp1* row, int x, int n);
  static void And(const Rec* info, TBpp1* row, int x, int n);
  static void Or(const Rec* info, TBpp1* row, int x, int n);
  static void Xor(const Rec* info, TBpp1* row, int x, int n);
  // Bits trunc(lo) .. trunc(lo) + trunc(hi - lo + 1) - 1 become the colour's bit, clipped to
  // the row like the spans of the other depths. No partial coverage.
  static void SpanAA(const Rec* info, TBpp1* row, int width, double x0, double x1);
};

}  // namespace kelm
