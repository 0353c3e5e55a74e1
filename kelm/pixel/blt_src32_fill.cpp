// Fills of 32-bit rows with the record's colour C: by type (Fill) and over a real span with
// fractional end coverage (FillAA). Linear light is not read.
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "kelm/pixel/blt_src32.h"

namespace kelm {

void CFill32::Copy(const Info* info, TBpp32* row, int start, int count) {
  if (count <= 0) return;
  // Whole 64-byte blocks of the colour: fixed-size copies become wide stores, where the
  // pixel-by-pixel struct assignment stays four bytes at a time.
  constexpr int kBlock = 16;
  TBpp32 block[kBlock];
  for (TBpp32& p : block) p = info->color;
  void* out = row + start;
  int i = 0;
  for (; i + kBlock <= count; i += kBlock) {
    std::memcpy(static_cast<char*>(out) + size_t(i) * 4, static_cast<const void*>(block),
                sizeof block);
  }
  std::memcpy(static_cast<char*>(out) + size_t(i) * 4, static_cast<const void*>(block),
              size_t(count - i) * 4);
}

void CFill32::Normal(const Info* info, TBpp32* row, int start, int count) {
  Blend<PixelSet>(info, row, start, count);
}

namespace {

// div255(t) = (t + ((t + 1) >> 8) + 1) >> 8 in 16-bit lanes, for t up to 65025.
__attribute__((target("avx2"))) inline __m256i Div255Lanes(__m256i t) {
  const __m256i one = _mm256_set1_epi16(1);
  return _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(_mm256_add_epi16(t, one), 8)), one), 8);
}

// PixelSet of colour c at weight e = div255(op·C.A) onto opaque pixels, eight at a time:
// d = div255(d·(255 - e) + C·e) per colour channel in 16-bit lanes (no term passes 65025),
// alpha kept at 255. Blocks with a pixel that is not opaque go to the scalar rows. Returns the
// pixels done, a multiple of 8.
__attribute__((target("avx2"))) int NormalDAOpaqueAvx2(const CFill32::Info* info, TBpp32* row,
                                                       int start, int count) {
  const TBpp32 c = info->color;
  const uint32_t e = Div255(uint32_t(info->opacity) * c.a);
  const __m256i keep = _mm256_set1_epi16(int16_t(255 - e));
  const __m256i ce = _mm256_setr_epi16(int16_t(c.b * e), int16_t(c.g * e), int16_t(c.r * e), 0,
                                       int16_t(c.b * e), int16_t(c.g * e), int16_t(c.r * e), 0,
                                       int16_t(c.b * e), int16_t(c.g * e), int16_t(c.r * e), 0,
                                       int16_t(c.b * e), int16_t(c.g * e), int16_t(c.r * e), 0);
  const __m256i alpha = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    auto* p = reinterpret_cast<__m256i*>(row + start + i);
    const __m256i d = _mm256_loadu_si256(p);
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(d, alpha), alpha)) != -1) {
      CFill32::BlendDA<PixelSetDA, PixelSet>(info, row, start + i, 8);
      continue;
    }
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), keep), ce);
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), keep), ce);
    _mm256_storeu_si256(p, _mm256_or_si256(_mm256_packus_epi16(Div255Lanes(lo), Div255Lanes(hi)), alpha));
  }
  return i;
}

using TOpaqueRun = int (*)(const CFill32::Info*, TBpp32*, int, int);
TOpaqueRun PickOpaqueRun() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? NormalDAOpaqueAvx2 : nullptr;
}
const TOpaqueRun kOpaqueRun = PickOpaqueRun();

}  // namespace

// C whole when it is opaque at full opacity; else PixelSet onto opaque pixels, PixelSetDA onto
// partly transparent ones, and C with alpha div255(op·C.A) onto transparent ones.
void CFill32::NormalDA(const Info* info, TBpp32* row, int start, int count) {
  const TBpp32 c = info->color;
  const unsigned char op = info->opacity;
  if (c.a == 255 && op == 255) {
    Copy(info, row, start, count);
    return;
  }
  // Grid and guide lines over the opaque work image: the vector rows (PixelSet does nothing for
  // a clear colour or opacity 0, which the scalar rows handle).
  if (kOpaqueRun != nullptr && op != 0 && c.a != 0 && count >= 8) {
    const int done = kOpaqueRun(info, row, start, count);
    start += done;
    count -= done;
  }
  BlendDA<PixelSetDA, PixelSet>(info, row, start, count);
}

// No shortcut for an opaque colour at full opacity: the modes change the colour even then.
void CFill32::AddDA(const Info* info, TBpp32* row, int start, int count) {
  BlendDA<PixelSetAddDA, PixelSetAdd>(info, row, start, count);
}
void CFill32::SubDA(const Info* info, TBpp32* row, int start, int count) {
  BlendDA<PixelSetSubDA, PixelSetSub>(info, row, start, count);
}
void CFill32::MulDA(const Info* info, TBpp32* row, int start, int count) {
  BlendDA<PixelSetMulDA, PixelSetMul>(info, row, start, count);
}

// C over [lo, hi] of a row of width pixels; the end pixels take the covered fraction of the
// opacity (trunc(frac·255)), where the pixel index of each end is taken before clamping to the
// row. PixelSet onto opaque pixels, PixelSetDA onto the others.
void CFill32::FillAA(const Info* info, TBpp32* row, int width, double x0, double x1) {
  if (row == nullptr || std::isnan(x0) || std::isnan(x1)) return;
  double lo = x0 < x1 ? x0 : x1;
  double hi = x0 < x1 ? x1 : x0;
  if (hi < 0 || lo >= width) return;
  // Truncation toward zero before clamping. An end beyond the row only has to differ from
  // every pixel index (and from the other end), so it is held as -1 or width instead of a
  // value that an int could not take.
  const int64_t iLo = lo <= -1 ? -1 : int64_t(lo);
  const int64_t iHi = hi >= width ? int64_t{width} : int64_t(hi);
  if (hi >= width) hi = width - 1;
  if (lo < 0) lo = 0;
  const int first = int(lo);
  const TBpp32 c = info->color;
  const uint32_t op = info->opacity;
  auto frac = [](double v) { return v - std::trunc(v); };
  if (iLo == iHi) {
    const uint32_t cover = uint32_t((frac(hi) - frac(lo)) * 255.0);
    PixelSetDA(row + first, &c, uint8_t(Div255(cover * op)));
    return;
  }
  const int last = int(hi);
  const uint32_t loCover = 255u - uint32_t(frac(lo) * 255.0);
  const uint32_t hiCover = uint32_t(frac(hi) * 255.0);
  for (int k = first; k <= last; ++k) {
    uint32_t m = op;
    if (k == iLo) m = Div255(loCover * op);
    if (k == iHi) m = Div255(hiCover * op);
    if (row[k].a == 255) {
      PixelSet(row + k, &c, uint8_t(m));
    } else {
      PixelSetDA(row + k, &c, uint8_t(m));
    }
  }
}

constinit const TBltKernelTable<CFillRow<TBpp32>::Func> CFillRow<TBpp32>::kernels = [] {
  TBltKernelTable<CFillRow<TBpp32>::Func> t;
  t.at[BLT_COPY] = &CFill32::Copy;
  t.at[BLT_NORMAL] = &CFill32::Normal;
  t.at[BLT_NORMAL_DA] = &CFill32::NormalDA;
  t.at[BLT_ADD_DA] = &CFill32::AddDA;
  t.at[BLT_SUB_DA] = &CFill32::SubDA;
  t.at[BLT_MUL_DA] = &CFill32::MulDA;
  return t;
}();
constinit const TFillAAFunc<TBpp32> CFillRow<TBpp32>::spanAA = &CFill32::FillAA;

}  // namespace kelm
