// The clone-stamp and smudge dabs: circle fills whose colour comes from an image instead of the
// dab record. Both work pixel by pixel on one thread in integer fixed point.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

#include "kelm/base/airbrush_table.h"
#include "kelm/base/target_clones.h"
#include "kelm/fill/dither_table.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_small_shape.h"

namespace kelm {

using circle_detail::CircleBox;
using circle_detail::R8;
using circle_detail::TruncFix;

namespace {

// Squared distance in 64 bits: in 1/32 pixel a dab of radius 1000 already passes 2^32.
inline uint64_t Sq(int64_t dx, int64_t dy) { return uint64_t(dx * dx) + uint64_t(dy * dy); }

// The falloff entry of squared distance d2 within rr (both in the fill's fixed point), or 0 when
// the point is outside or the table has nothing there. rr / 256 = 0 means a dab too small for
// the table's scale.
inline uint32_t SoftValue(const CAirBrushTable& t, uint64_t d2, uint64_t rr, int64_t steps) {
  const uint64_t q = rr / 256;
  if (d2 >= rr || q == 0) return 0;
  const uint64_t i = (d2 / 256) * uint64_t(steps) / q;
  return uint32_t(t.table[i]);
}

// Sub-sample coverage 0..255 of pixel (px, py) on the dab's grid; -1 when without anti-aliasing
// the pixel stays out.
struct SubGrid {
  int N, stepX, stepY;
  int64_t xN, yN;
  uint64_t rrN;
  bool aa;
  template <class P>
  SubGrid(const CCircleInfo<P>* info, const CCirclePos& pos) {
    N = circle_detail::SampleGrid(info->sample);
    stepX = circle_detail::AtLeast1(info->sampleStepX);
    stepY = circle_detail::AtLeast1(info->sampleStepY);
    xN = circle_detail::FloorFix(pos.x * N);
    yN = circle_detail::FloorFix(pos.y * N);
    const int64_t rN = TruncFix(pos.r * N);
    rrN = uint64_t(rN * rN);
    aa = info->aa;
  }
  int Coverage(int px, int py) const {
    int inside, count;
    circle_detail::CountSubSamples(int64_t{N} * px - xN, int64_t{N} * py - yN, N, stepX, stepY,
                                   rrN, inside, count);
    int c = inside * 255 / count;
    if (!aa) {
      if (c < 128) return -1;
      c = 255;
    }
    return c;
  }
};

// v wrapped into 0 .. size - 1; a negative v maps to size - ((-v) mod size), and size to 0.
inline int Wrap(int64_t v, int size) {
  int64_t r = v >= 0 ? v % size : size - ((-v) % size);
  if (r == size) r = 0;
  return int(r);
}

template <class M>
uint32_t MaskAt(const M* mask, int x, int y) {
  return mask->PixelGet(x, y).v;  // 0 outside, the flat value where no tile is allocated
}

}  // namespace

template <class I, class M>
bool FillCircleStamp(CCircleInfo<TCirclePixel<I>>* info, I* image, const CCirclePos& pos,
                     const CMaskTexture<M>& mt, int offsetX, int offsetY) {
  using P = TCirclePixel<I>;
  if (info == nullptr || image == nullptr) return false;
  TClipFillInfo box;
  if (!CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  const double r = pos.r;
  CAirBrushTable table;
  // The table's values already carry the opacity.
  if (info->air) table.Create(r, int(info->alpha), info->airType, info->airPower);
  const bool soft = info->air && table.table != nullptr;

  const int64_t cx = circle_detail::FloorFix(pos.x * 32.0);
  const int64_t cy = circle_detail::FloorFix(pos.y * 32.0);
  const int64_t r32 = TruncFix(r * 32.0);
  const uint64_t rr = uint64_t(r32 * r32);
  const int64_t steps = TruncFix(4.0 * r);
  const bool small = r <= 3.0;
  const SubGrid grid(info, pos);
  const int width = image->Width(), height = image->Height();

  for (int py = box.y; py < box.y + box.height; ++py) {
    const int64_t y0 = int64_t{py} * 32 - cy;
    for (int px = box.x; px < box.x + box.width; ++px) {
      const int64_t x0 = int64_t{px} * 32 - cx;
      int g = 1;
      if (!small) {
        g = int(Sq(x0, y0) < rr) + int(Sq(x0 + 32, y0) < rr) + int(Sq(x0, y0 + 32) < rr) +
            int(Sq(x0 + 32, y0 + 32) < rr);
        if (g == 0) continue;
      }
      uint32_t a;
      if (soft) {
        // Sampled 4/32 pixel right of and below the corner.
        a = SoftValue(table, Sq(x0 + 4, y0 + 4), rr, steps);
        if (a == 0) continue;
        g = small ? 1 : 4;
      } else {
        a = info->alpha;
      }
      if (info->dither) {
        if (CDitherTable::Get(px, py) > a) continue;
        a = 255;
      }
      uint32_t w = a;
      if (g != 4) {
        const int c = grid.Coverage(px, py);
        if (c < 0) continue;
        w = R8(a * uint32_t(c));
      }
      if (mt.mask != nullptr) w = R8(w * MaskAt(mt.mask, px + mt.maskOfsX, py + mt.maskOfsY));
      const P s = image->PixelGet(Wrap(int64_t{px} + offsetX, width),
                                  Wrap(int64_t{py} + offsetY, height));
      const uint8_t o = uint8_t(R8(w * a));
      if (info->destAlpha) {
        image->PixelSetDA(px, py, s, o);
      } else {
        image->PixelSet(px, py, s, o);
      }
    }
  }
  return true;
}

template <class I, class M>
bool FillCircleFingerReference(CCircleInfo<TBpp16>* info, I* image, const CCirclePos& pos,
                               const CMaskTexture<M>& mt, const I* src, int srcX, int srcY) {
  if (info == nullptr || image == nullptr || src == nullptr) return false;
  if (src->Width() <= 0 || src->Height() <= 0) return false;
  TClipFillInfo box;
  if (!CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  const double r = pos.r;
  const int64_t inner = r > 2.0 ? TruncFix((r - 2.0) * 8.0) : 0;
  const uint64_t innerSq = uint64_t(inner * inner);
  const int64_t r8 = TruncFix(r * 8.0);
  const uint64_t rr = uint64_t(r8 * r8);
  const int64_t steps = TruncFix(4.0 * r);
  CAirBrushTable table;
  if (info->air) table.Create(r, int(info->alpha), info->airType, info->airPower);
  const bool soft = info->air && table.table != nullptr;
  const int64_t cx = circle_detail::FloorFix(pos.x * 8.0);
  const int64_t cy = circle_detail::FloorFix(pos.y * 8.0);
  const int64_t ix = TruncFix(pos.x), iy = TruncFix(pos.y);
  const SubGrid grid(info, pos);
  const int srcW = src->Width(), srcH = src->Height();

  // Row buffers of the full image width, reused from dab to dab on this thread.
  thread_local std::vector<TBpp16> row, srcRow;
  thread_local std::vector<TBpp8> maskRow;
  row.resize(size_t(image->Columns()) * 128);
  srcRow.resize(size_t(src->Columns()) * 128);
  // The source columns this dab reads, the same for every row.
  const int64_t shift = int64_t{srcX} - ix;
  const int sx0 = int(std::clamp<int64_t>(box.x + shift, 0, srcW - 1));
  const int sx1 = int(std::clamp<int64_t>(int64_t{box.x} + box.width - 1 + shift, 0, srcW - 1));
  const M* mask = mt.mask;
  if (mask != nullptr) maskRow.resize(size_t(mask->Columns()) * 128 + 1);

  for (int py = box.y; py < box.y + box.height; ++py) {
    const int my = py + mt.maskOfsY;
    if (mask != nullptr && (my < 0 || my >= mask->Height())) continue;
    // The mask span this row needs, clipped to the mask.
    int mx0 = 0, mx1 = 0;
    if (mask != nullptr) {
      mx0 = std::max(0, box.x + mt.maskOfsX);
      mx1 = std::min(mask->Width(), box.x + box.width + mt.maskOfsX);
      if (mx1 <= mx0) continue;
      mask->CachePush(maskRow.data(), mx0, my, mx1 - mx0);
    }
    image->CachePush(row.data(), box.x, py, box.width);
    bool changed = false;
    const int64_t y0 = int64_t{py} * 8 - cy;
    const int sy = int(std::clamp<int64_t>(py + srcY - iy, 0, srcH - 1));
    src->CachePush(srcRow.data(), sx0, sy, sx1 - sx0 + 1);
    for (int px = box.x; px < box.x + box.width; ++px) {
      const int64_t x0 = int64_t{px} * 8 - cx;
      int g = 1;
      uint32_t a;
      if (soft) {
        a = SoftValue(table, Sq(x0 + 4, y0 + 4), rr, steps);
        if (a == 0) continue;
        g = r > 3.0 ? 4 : 1;
      } else {
        if (r > 3.0) {
          if (Sq(x0, y0) < innerSq) {
            g = 4;
          } else {
            g = int(Sq(x0, y0) < rr) + int(Sq(x0 + 8, y0) < rr) + int(Sq(x0, y0 + 8) < rr) +
                int(Sq(x0 + 8, y0 + 8) < rr);
            if (g == 0) continue;
          }
        }
        a = info->alpha;
      }
      if (mask != nullptr) {
        const int mx = px + mt.maskOfsX;
        if (mx < mx0 || mx >= mx1) continue;
        const uint32_t m = maskRow[size_t(mx)].v;
        if (m == 0) continue;
        a = ((a + 1) * m) >> 8;
      }
      const int sx = int(std::clamp<int64_t>(px + shift, 0, srcW - 1));
      const uint64_t s = srcRow[size_t(sx)].v;
      if (g != 4) {
        const int c = grid.Coverage(px, py);
        if (c < 0) continue;
        a = a * uint32_t(c) / 255;
      }
      // dst = ((65535 - a) dst + a s) / 65535, rounded as the 16-bit blends round.
      TBpp16& d = row[size_t(px)];
      const uint64_t v = (65535 - uint64_t{a}) * d.v + uint64_t{a} * s;
      d.v = uint16_t((v + 1 + (v >> 16)) >> 16);
      changed = true;
    }
    if (changed) image->CachePop(row.data(), box.x, py, box.width);
  }
  return true;
}

namespace {

// The sub-sample coverage of SubGrid counted by intervals: sample row a of a pixel row has its
// samples inside where (bx + b)^2 < rrN - sy^2, that is |bx + b| <= k with k the largest
// integer whose square is below rrN - sy^2; so a pixel's hits in that row are the sampled
// columns within [-k - bx, k - bx], and the k are worked out once per pixel row. The coverage
// of each hit count is a lookup, the division done once per grid.
struct FingerCoverage {
  const SubGrid& g;
  int rows = 0;
  std::vector<int64_t> k;
  // upTo[v]: the sampled columns (multiples of stepX) below v.
  std::vector<int32_t> upTo;
  const int16_t* covOf = nullptr;

  explicit FingerCoverage(const SubGrid& grid) : g(grid) {
    rows = (g.N + g.stepY - 1) / g.stepY;
    const int perRow = (g.N + g.stepX - 1) / g.stepX;
    k.resize(size_t(rows));
    if (g.stepX > 1) {
      upTo.resize(size_t(g.N) + 1);
      for (int v = 0; v <= g.N; ++v) upTo[size_t(v)] = (v + g.stepX - 1) / g.stepX;
    }
    covOf = Table(rows * perRow, g.aa);
  }
  // covOf[i] = SubGrid::Coverage's answer for i hits of count: i 255 / count, or without
  // anti-aliasing -1 below 128 and 255 from it. The last grid's table on this thread is kept.
  static const int16_t* Table(int count, bool aa) {
    struct Cache {
      int count = -1;
      bool aa = false;
      std::vector<int16_t> of;
    };
    thread_local Cache cache;
    if (cache.count != count || cache.aa != aa) {
      cache.of.resize(size_t(count) + 1);
      for (int i = 0; i <= count; ++i) {
        const int c = i * 255 / count;
        cache.of[size_t(i)] = int16_t(aa ? c : (c < 128 ? -1 : 255));
      }
      cache.count = count;
      cache.aa = aa;
    }
    return cache.of.data();
  }
  void Row(int py) {
    const int64_t by = int64_t{g.N} * py - g.yN;
    for (int i = 0; i < rows; ++i) {
      const int64_t sy = by + int64_t{i} * g.stepY;
      k[size_t(i)] = circle_detail::SqrtBelow(int64_t(g.rrN) - sy * sy);
    }
  }
  int Coverage(int px) const {
    const int64_t bx = int64_t{g.N} * px - g.xN;
    int64_t hits = 0;
    const int64_t last = g.N - 1;
    if (g.stepX == 1) {
      for (int i = 0; i < rows; ++i) {
        const int64_t ki = k[size_t(i)];
        const int64_t lo = std::max<int64_t>(0, -ki - bx), hi = std::min<int64_t>(last, ki - bx);
        hits += std::max<int64_t>(0, hi - lo + 1);
      }
    } else {
      for (int i = 0; i < rows; ++i) {
        const int64_t ki = k[size_t(i)];
        const int64_t lo = std::max<int64_t>(0, -ki - bx), hi = std::min<int64_t>(last, ki - bx);
        if (hi >= lo) hits += upTo[size_t(hi + 1)] - upTo[size_t(lo)];
      }
    }
    return covOf[hits];
  }
};

// k pixels copied inline: a dab's span is a few tens of bytes, which a variable-length memcpy
// turned into a slow string move.
template <class P>
inline void FingerCopySpan(P* d, const P* s, int k) {
  constexpr int kBlock = 16 / int(sizeof(P));
  int i = 0;
  for (; i + kBlock <= k; i += kBlock) std::memcpy(static_cast<void*>(d + i), s + i, 16);
  for (; i < k; ++i) d[i] = s[i];
}

// Pixels [x, x + w) of row y of a tiled image into out: each cell's piece from its tile, or its
// flat colour. Only the span is copied, where the row caches move whole tile rows.
template <class I>
void FingerReadSpan(const I& img, int x, int y, int w, typename I::PixelType* out) {
  constexpr int kCell = I::kTileSize;
  const int ty = y / kCell, ry = y % kCell;
  for (int i = 0; i < w;) {
    const int px = x + i, c = px / kCell;
    const int k = std::min(w - i, kCell - px % kCell);
    if (const auto* t = img.Tile(c, ty)) {
      FingerCopySpan(out + i, t->PixelAddress(px % kCell, ry), k);
    } else {
      std::fill_n(out + i, k, img.Color(c, ty));
    }
    i += k;
  }
}

// The span back into row y as CachePop stores a cached row: every cell of the span counts a
// change and takes its piece, a flat cell made into a tile first, except a cell in the clear
// colour whose whole row would be 0 (the rest of its row is its colour).
template <class I>
void FingerWriteSpan(I& img, int x, int y, int w, const typename I::PixelType* in) {
  constexpr int kCell = I::kTileSize;
  const int ty = y / kCell, ry = y % kCell;
  for (int i = 0; i < w;) {
    const int px = x + i, c = px / kCell;
    const int k = std::min(w - i, kCell - px % kCell);
    if (img.Tile(c, ty) == nullptr && img.Color(c, ty) == img.ClearColor()) {
      bool zero = k == kCell || img.Color(c, ty).v == 0;
      for (int j = 0; j < k && zero; ++j) zero = in[i + j].v == 0;
      if (zero) {
        i += k;
        continue;
      }
    }
    if (auto* t = img.TileAlloc(c, ty)) {
      FingerCopySpan(t->PixelAddress(px % kCell, ry), in + i, k);
    }
    i += k;
  }
}

// n pixels moved toward their source pixels by one opacity a:
//   d = ((65535 - a) d + a s) / 65535, rounded as the 16-bit blends round,
// in 32-bit lanes: the sum is at most 65535^2, and with the rounding terms still below 2^32.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void FingerRun(uint16_t* d, const uint16_t* s, int n, uint32_t a) {
  const uint32_t na = 65535 - a;
  for (int i = 0; i < n; ++i) {
    const uint32_t v = na * d[i] + a * s[i];
    d[i] = uint16_t((v + 1 + (v >> 16)) >> 16);
  }
}

inline int64_t FingerFloor8(int64_t v) { return v >= 0 ? v / 8 : -((-v + 7) / 8); }
inline int64_t FingerCeil8(int64_t v) { return -FingerFloor8(-v); }

}  // namespace

template <class I, class M>
bool FillCircleFinger(CCircleInfo<TBpp16>* info, I* image, const CCirclePos& pos,
                      const CMaskTexture<M>& mt, const I* src, int srcX, int srcY) {
  if (info == nullptr || image == nullptr || src == nullptr) return false;
  if (src->Width() <= 0 || src->Height() <= 0) return false;
  TClipFillInfo box;
  if (!CircleBox(pos, image->Width(), image->Height(), &box)) return false;
  const double r = pos.r;
  const int64_t inner = r > 2.0 ? TruncFix((r - 2.0) * 8.0) : 0;
  const uint64_t innerSq = uint64_t(inner * inner);
  const int64_t r8 = TruncFix(r * 8.0);
  const uint64_t rr = uint64_t(r8 * r8);
  const int64_t steps = TruncFix(4.0 * r);
  CAirBrushTable table;
  if (info->air) table.Create(r, int(info->alpha), info->airType, info->airPower);
  const bool soft = info->air && table.table != nullptr;
  const int64_t cx = circle_detail::FloorFix(pos.x * 8.0);
  const int64_t cy = circle_detail::FloorFix(pos.y * 8.0);
  const int64_t ix = TruncFix(pos.x), iy = TruncFix(pos.y);
  const SubGrid grid(info, pos);
  FingerCoverage cover(grid);
  const int srcW = src->Width(), srcH = src->Height();

  // The dab's span of a row and the source span it reads, reused from dab to dab on this
  // thread. The source row is copied before the row is written, as the plain form's row cache
  // copies it, so a source that is the image itself reads the row as it was.
  thread_local std::vector<TBpp16> row, srcRow;
  thread_local std::vector<TBpp8> maskRow;
  const int64_t shift = int64_t{srcX} - ix;
  const int sx0 = int(std::clamp<int64_t>(box.x + shift, 0, srcW - 1));
  const int sx1 = int(std::clamp<int64_t>(int64_t{box.x} + box.width - 1 + shift, 0, srcW - 1));
  row.resize(size_t(box.width));
  srcRow.resize(size_t(sx1 - sx0 + 1));
  TBpp16* const d0 = row.data() - box.x;  // d0[px]: the span's pixel px
  const TBpp16* const s0 = srcRow.data() - sx0;
  const M* mask = mt.mask;
  if (mask != nullptr) maskRow.resize(size_t(mask->Columns()) * 128 + 1);
  // Hard dabs beyond radius 3 without a mask: a row's fully covered pixels take one opacity and
  // go through FingerRun at once, the corner tests of the others come from two limits per row.
  const bool hardRows = !soft && r > 3.0 && mask == nullptr;
  thread_local std::vector<TBpp16> runSrc;
  if (hardRows) runSrc.resize(size_t(box.width));

  for (int py = box.y; py < box.y + box.height; ++py) {
    const int my = py + mt.maskOfsY;
    if (mask != nullptr && (my < 0 || my >= mask->Height())) continue;
    int mx0 = 0, mx1 = 0;
    if (mask != nullptr) {
      mx0 = std::max(0, box.x + mt.maskOfsX);
      mx1 = std::min(mask->Width(), box.x + box.width + mt.maskOfsX);
      if (mx1 <= mx0) continue;
      mask->CachePush(maskRow.data(), mx0, my, mx1 - mx0);
    }
    FingerReadSpan(*image, box.x, py, box.width, row.data());
    bool changed = false;
    const int64_t y0 = int64_t{py} * 8 - cy;
    const int sy = int(std::clamp<int64_t>(py + srcY - iy, 0, srcH - 1));
    FingerReadSpan(*src, sx0, sy, sx1 - sx0 + 1, srcRow.data());
    cover.Row(py);
    int runA = 1, runB = 0;  // the pixels written as one run, skipped below
    int rimA = box.x, rimB = box.x + box.width - 1;
    int64_t ka = -1, kb = -1;
    if (hardRows) {
      // A corner (x0, yc) is inside exactly when |x0| <= k, k the largest integer whose square
      // is below rr - yc^2: all four corners of the pixels with x0 in [-kMin, kMin - 8], some
      // corner of those with x0 in [-kMax - 8, kMax] at most.
      ka = circle_detail::SqrtBelow(int64_t(rr) - y0 * y0);
      kb = circle_detail::SqrtBelow(int64_t(rr) - (y0 + 8) * (y0 + 8));
      const int64_t kMin = std::min(ka, kb), kMax = std::max(ka, kb);
      if (kMax < 0) continue;
      const int64_t lo = int64_t{box.x}, hi = int64_t{box.x} + box.width - 1;
      rimA = int(std::max(lo, FingerCeil8(cx - kMax - 8)));
      rimB = int(std::min(hi, FingerFloor8(cx + kMax)));
      if (kMin >= 0) {
        runA = int(std::max(lo, FingerCeil8(cx - kMin)));
        runB = int(std::min(hi, FingerFloor8(cx + kMin - 8)));
      }
      if (runA <= runB) {
        const int n = runB - runA + 1;
        const int64_t sa = runA + shift, sb = runB + shift;
        const TBpp16* from = s0 + sa;
        if (sa < 0 || sb > srcW - 1) {
          for (int i = 0; i < n; ++i) {
            runSrc[size_t(i)] = s0[std::clamp<int64_t>(sa + i, 0, srcW - 1)];
          }
          from = runSrc.data();
        }
        FingerRun(&d0[runA].v, &from->v, n, info->alpha);
        changed = true;
      }
    }
    for (int px = rimA; px <= rimB; ++px) {
      if (px == runA && runA <= runB) {
        px = runB;
        continue;
      }
      const int64_t x0 = int64_t{px} * 8 - cx;
      int g = 1;
      uint32_t a;
      if (soft) {
        a = SoftValue(table, Sq(x0 + 4, y0 + 4), rr, steps);
        if (a == 0) continue;
        g = r > 3.0 ? 4 : 1;
      } else if (hardRows) {
        g = int(x0 >= -ka && x0 <= ka) + int(x0 >= -ka - 8 && x0 <= ka - 8) +
            int(x0 >= -kb && x0 <= kb) + int(x0 >= -kb - 8 && x0 <= kb - 8);
        if (g == 0) continue;
        a = info->alpha;
      } else {
        if (r > 3.0) {
          if (Sq(x0, y0) < innerSq) {
            g = 4;
          } else {
            g = int(Sq(x0, y0) < rr) + int(Sq(x0 + 8, y0) < rr) + int(Sq(x0, y0 + 8) < rr) +
                int(Sq(x0 + 8, y0 + 8) < rr);
            if (g == 0) continue;
          }
        }
        a = info->alpha;
      }
      if (mask != nullptr) {
        const int mx = px + mt.maskOfsX;
        if (mx < mx0 || mx >= mx1) continue;
        const uint32_t m = maskRow[size_t(mx)].v;
        if (m == 0) continue;
        a = ((a + 1) * m) >> 8;
      }
      const int sx = int(std::clamp<int64_t>(px + shift, 0, srcW - 1));
      const uint64_t s = s0[sx].v;
      if (g != 4) {
        const int c = cover.Coverage(px);
        if (c < 0) continue;
        a = a * uint32_t(c) / 255;
      }
      TBpp16& d = d0[px];
      const uint64_t v = (65535 - uint64_t{a}) * d.v + uint64_t{a} * s;
      d.v = uint16_t((v + 1 + (v >> 16)) >> 16);
      changed = true;
    }
    if (changed) FingerWriteSpan(*image, box.x, py, box.width, row.data());
  }
  return true;
}

template bool FillCircleStamp<CImageTile<CImage8, 128>, CTiledImage8>(
    CCircleInfo<TBpp8>*, CImageTile<CImage8, 128>*, const CCirclePos&, const CMaskTexture8&, int,
    int);
template bool FillCircleStamp<CImageTile<CImage1, 128>, CTiledImage8>(
    CCircleInfo<TBpp1>*, CImageTile<CImage1, 128>*, const CCirclePos&, const CMaskTexture8&, int,
    int);
template bool FillCircleFinger<CImageTile<CImage16, 128>, CTiledImage8>(
    CCircleInfo<TBpp16>*, CImageTile<CImage16, 128>*, const CCirclePos&, const CMaskTexture8&,
    const CImageTile<CImage16, 128>*, int, int);
template bool FillCircleFingerReference<CImageTile<CImage16, 128>, CTiledImage8>(
    CCircleInfo<TBpp16>*, CImageTile<CImage16, 128>*, const CCirclePos&, const CMaskTexture8&,
    const CImageTile<CImage16, 128>*, int, int);

}  // namespace kelm
