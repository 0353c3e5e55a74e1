// Nearest-neighbour stretch of a rectangle given in real coordinates from a tiled colour image
// onto a 32-bit plain image (the screen surface when printing). Source rows travel through the
// tiled image's row cache of the record's slot; each destination row gets one call of the
// stretched row kernel (copy, normal or normal onto destination alpha; other kinds draw
// nothing).
//
// Positions are 16.16 fixed point. Each row is sampled in 64 bits and handed to the kernel from
// its first sampled pixel on, so sources wider than 32767 pixels stretch like narrow ones. The
// row cache is loaded over exactly the cells the samples read (the last sample may lie one cell
// past trunc(sx) + trunc(sw)), and a sample that rounding in the clip leaves outside the source
// reads the nearest edge pixel instead of memory beside the row.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "kelm/image/clip.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blend_mode.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace blt_str_p_detail {

constexpr int64_t kOne = 65536;  // 1.0 in 16.16

// Clamps a real coordinate into [lo, hi] before it is truncated to int.
inline int ClampToInt(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (v > hi) return hi;
  return static_cast<int>(v);
}

// The real value in 16.16, truncated, kept within [lo, hi] so that the conversion is defined.
inline int64_t Fixed(double v, int64_t lo, int64_t hi) {
  const double f = std::trunc(v * double(kOne));
  if (!(f > double(lo))) return lo;
  if (f >= double(hi)) return hi;
  return static_cast<int64_t>(f);
}

// The first i in [0, count] with start + i * step >= bound (step >= 0).
inline int64_t FirstAtLeast(int64_t start, int64_t step, int64_t count, int64_t bound) {
  if (start >= bound) return 0;
  if (step == 0) return count;
  return std::min(count, (bound - start + step - 1) / step);
}

// How the count destination pixels of every row read a source row of width pixels: `lead`
// pixels sample left of it (they read pixel 0), then pixels lead .. tail - 1 inside it, then
// the rest right of it (they read pixel width - 1). Samples never decrease along the row.
struct RowPlan {
  int64_t start = 0, step = 0, count = 0, lead = 0, tail = 0;
  int first = 0, last = 0;  // the source pixels read

  RowPlan(int64_t s, int64_t st, int n, int width) : start(s), step(st), count(n) {
    lead = FirstAtLeast(start, step, count, 0);
    tail = FirstAtLeast(start, step, count, int64_t{width} * kOne);
    first = lead > 0 ? 0 : int(Sample(0));
    last = tail < count ? width - 1 : int(Sample(count - 1));
  }
  int64_t Sample(int64_t i) const { return (start + i * step) >> 16; }

  // Runs the kernel over one destination row from a source row indexed by absolute x.
  template <class Fn>
  void Run(const CBltInfo<TBpp32>* info, Fn fn, const TBpp32* src, TBpp32* dst) const {
    if (lead > 0) blt_detail::BltStrWith(info, fn, src, dst, 0, int(lead), 0, 0);
    if (tail > lead) {
      const int64_t base = Sample(lead);
      const int64_t rel = start + lead * step - base * kOne;  // in [0, 1.0)
      if (step <= std::numeric_limits<int32_t>::max()) {
        blt_detail::BltStrWith(info, fn, src + base, dst, int(lead), int(tail - lead), int(rel),
                               int(step));
      } else {
        // Steps too long for the kernel's int: one pixel at a time.
        for (int64_t i = lead; i < tail; ++i) {
          blt_detail::BltStrWith(info, fn, src + Sample(i), dst, int(i), 1, 0, 0);
        }
      }
    }
    if (count > tail) {
      blt_detail::BltStrWith(info, fn, src + last, dst, int(tail), int(count - tail), 0, 0);
    }
  }
};

}  // namespace blt_str_p_detail

// Stretches the source rectangle (sx, sy, sw, sh) onto the destination rectangle (dx, dy, dw,
// dh), both real, after ClipBltStrInfo: rows trunc(dy) .. trunc(dy + dh) - 1, columns from
// trunc(dx), trunc(dw) of them. Destination row y reads source row trunc(srcY / 65536), srcY
// starting at sy and growing by the vertical step per row. With a kernel that leaves the
// destination alone over an empty source (SkipableOp), rows whose sampled cells are all clear
// are passed over. False when clipping leaves nothing or a value is not finite; true otherwise,
// also when the record's slot has no row cache (nothing is drawn then).
template <class D, class S>
bool BltStrP(const CBltInfo<TBpp32>* info, D* dst, double dx, double dy, double dw, double dh,
             const S& src, double sx, double sy, double sw, double sh) {
  static_assert(std::is_base_of_v<CImage32, D>, "a 32-bit plain destination");
  static_assert(kIsTiledImage<S> && std::is_same_v<TImagePixel<S>, TBpp32>,
                "a 32-bit tiled source");
  using namespace blt_str_p_detail;
  if (info == nullptr || dst == nullptr) return false;
  for (const double v : {dx, dy, dw, dh, sx, sy, sw, sh}) {
    if (!std::isfinite(v)) return false;
  }
  TClipBltStrInfo ci;
  ci.sx = sx, ci.sy = sy, ci.sw = sw, ci.sh = sh;
  ci.dx = dx, ci.dy = dy, ci.dw = dw, ci.dh = dh;
  const int srcW = src.Width(), srcH = src.Height();
  const int dstW = dst->Width(), dstH = dst->Height();
  const TClipSize ss{srcW, srcH};
  const TClipSize ds{dstW, dstH};
  if (!ClipBltStrInfo(&ss, &ds, &ci)) return false;
  if (srcW <= 0 || srcH <= 0) return false;

  const int first = ClampToInt(std::trunc(ci.dy), 0, dstH);
  const int end = ClampToInt(std::trunc(ci.dy + ci.dh), 0, dstH);
  const int left = ClampToInt(std::trunc(ci.dx), 0, dstW);
  const int count = ClampToInt(std::trunc(ci.dw), 0, dstW - left);
  const auto fn = GetBltStrFunc<TBpp32>(info);
  if (first >= end || count <= 0 || fn == nullptr) return true;

  // A step beyond the whole source lands outside it from the second sample on, whatever its
  // exact length, so longer steps are cut there.
  const RowPlan plan(Fixed(ci.sx, -int64_t{srcW + 1} * kOne, int64_t{srcW + 1} * kOne),
                     Fixed(ci.stepX, 0, int64_t{srcW + 1} * kOne), count, srcW);
  int64_t fy = Fixed(ci.sy, 0, int64_t{srcH + 1} * kOne);
  const int64_t stepY = Fixed(ci.stepY, 0, int64_t{srcH + 1} * kOne);
  const int spanX = plan.first;
  const int spanW = plan.last - plan.first + 1;
  const int slot = info->cacheSlot == -1 ? 0 : info->cacheSlot;
  const bool skippable = SkipableOp(info->type);

  for (int y = first; y < end; ++y, fy += stepY) {
    const int64_t ys = fy / kOne;
    if (ys >= srcH) break;
    if (skippable && !src.IsLineColored(spanX, int(ys), spanW)) continue;
    TBpp32* buf = src.CacheMT(slot, int(ys));
    if (buf == nullptr) continue;
    if (src.CachePush(buf, spanX, int(ys), spanW) == nullptr) continue;
    plan.Run(info, fn, buf, dst->PixelAddress(left, y));
  }
  return true;
}

#define KELM_BLT_STR_P_PAIRS(X) X(CImageViewWin32, CImageTile32)

#define KELM_BLT_STR_P_EXTERN(D, S)                                                          \
  extern template bool BltStrP<D, S>(const CBltInfo<TBpp32>*, D*, double, double, double, \
                                     double, const S&, double, double, double, double);
KELM_BLT_STR_P_PAIRS(KELM_BLT_STR_P_EXTERN)
#undef KELM_BLT_STR_P_EXTERN

}  // namespace kelm
