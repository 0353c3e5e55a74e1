// Row kernels whose source is a run of 16-bit values (density or alpha, 0 empty to 65535 full):
// CBlt16 into 64-, 32-, 16-, 8- and 1-bit rows and the fills of 16-bit rows (CFill16). A 16-bit
// source carries no colour: kernels that paint take the record's colour and use the source value
// as coverage; the others raise, lower or replace the destination's alpha, density or bit.
#pragma once

#include <cstdint>

#include "kelm/image/pixel_types.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_family.h"
#include "kelm/pixel/blt_info.h"

namespace kelm {

class CBlt16 : public TBltFamily<TBpp16> {
 public:
  // The mode wrappers with the per-pixel function passed at run time; the mode kernels the
  // selectors return are the same loops with the function bound at compile time.
  //   Blend: c' = colour with alpha scaled by the opacity; f(d, c', v) for every v != 0
  //   (v >> 8 into 32-bit rows).
  //   BlendDA: onto a transparent pixel c' with alpha c'.A·v / 65535; fDA on partly
  //   transparent pixels, f on opaque ones.
  static void Blend(Pixel64 f, const Rec64* info, TBpp64* d, const TBpp16* s, int n);
  static void BlendDA(Pixel64 fDA, Pixel64 f, const Rec64* info, TBpp64* d, const TBpp16* s, int n);
  static void Blend(Pixel32 f, const Rec32* info, TBpp32* d, const TBpp16* s, int n);
  static void BlendDA(Pixel32 fDA, Pixel32 f, const Rec32* info, TBpp32* d, const TBpp16* s, int n);

  // ---- Into 64-bit rows ----
  static void Copy(const Rec64* info, TBpp64* d, const TBpp16* s, int n);
  static void Normal(const Rec64* info, TBpp64* d, const TBpp16* s, int n);
  static void NormalDA(const Rec64* info, TBpp64* d, const TBpp16* s, int n);
  static void SubAlpha(const Rec64* info, TBpp64* d, const TBpp16* s, int n);
  static void SubAlpha2(const Rec64* info, TBpp64* d, const TBpp16* s, int n);

  // ---- Into 32-bit rows ----
  static void Copy(const Rec32* info, TBpp32* d, const TBpp16* s, int n);
  static void Normal(const Rec32* info, TBpp32* d, const TBpp16* s, int n);
  static void NormalDA(const Rec32* info, TBpp32* d, const TBpp16* s, int n);
  static void SubAlpha(const Rec32* info, TBpp32* d, const TBpp16* s, int n);
  static void SubAlpha_I(const Rec32* info, TBpp32* d, const TBpp16* s, int n);
  static void SubAlpha2(const Rec32* info, TBpp32* d, const TBpp16* s, int n);
  static void SubAlpha2_I(const Rec32* info, TBpp32* d, const TBpp16* s, int n);

  // ---- Into 16-bit rows ----
  static void Copy(const Rec16* info, TBpp16* d, const TBpp16* s, int n);
  static void Or(const Rec16* info, TBpp16* d, const TBpp16* s, int n);
  static void Normal(const Rec16* info, TBpp16* d, const TBpp16* s, int n);
  static void Sub(const Rec16* info, TBpp16* d, const TBpp16* s, int n);
  static void Sub2(const Rec16* info, TBpp16* d, const TBpp16* s, int n);

  // ---- Into 8-bit rows ----
  static void Copy(const Rec8* info, TBpp8* d, const TBpp16* s, int n);
  static void Normal(const Rec8* info, TBpp8* d, const TBpp16* s, int n);
  static void Sub(const Rec8* info, TBpp8* d, const TBpp16* s, int n);
  static void Sub2(const Rec8* info, TBpp8* d, const TBpp16* s, int n);

  // ---- Into 1-bit rows: pixel i is bit pos + i of the row; the threshold is 32768 ----
  static void Or(const Rec1* info, TBpp1* row, int pos, const TBpp16* s, int n);
  static void Sub(const Rec1* info, TBpp1* row, int pos, const TBpp16* s, int n);
  static void Sub_I(const Rec1* info, TBpp1* row, int pos, const TBpp16* s, int n);
};

// Fills of 16-bit rows: pixels x .. x + n - 1 take the record's colour.
class CFill16 {
 public:
  using Rec = CBltInfo<TBpp16>;
  static TFillFunc<TBpp16> GetFunc(const Rec* info) { return GetFillFunc(info); }
  static void Copy(const Rec* info, TBpp16* row, int x, int n);
  static void Normal(const Rec* info, TBpp16* row, int x, int n);
  static void Above(const Rec* info, TBpp16* row, int x, int n);
  // The span between x0 and x1 with fractional coverage at both ends, clipped to the row.
  static void SpanAA(const Rec* info, TBpp16* row, int width, double x0, double x1);
};

}  // namespace kelm
