#include "kelm/fill/fill_liquify.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kelm/base/target_clones.h"
#include "kelm/fill/fill_circle_pixel.h"

namespace kelm {

namespace {

// n / k truncated toward zero as int64 division gives it, k != 0 fixed for a row: a double
// estimate from inv = 1 / |k|, corrected to the exact quotient (|n| < 2^63 as the rule's own
// product).
inline int64_t DivTrunc(int64_t n, uint64_t b, double inv, bool negK) {
  const bool neg = (n < 0) != negK;
  const uint64_t a = n < 0 ? 0 - uint64_t(n) : uint64_t(n);
  uint64_t q = uint64_t(double(a) * inv);
  while (q > 0 && q * b > a) --q;
  while ((q + 1) * b <= a) ++q;
  return neg ? -int64_t(q) : int64_t(q);
}

typedef double D4 __attribute__((vector_size(64)));
typedef int64_t L4 __attribute__((vector_size(64)));
typedef int32_t I4 __attribute__((vector_size(32)));
constexpr int kLanes = 8;

// What a row of expansion, contraction or push holds fixed.
struct RowTerms {
  const uint64_t* src;  // the window's sample row, null when outside it
  int64_t srcX, srcW;   // its first column and width
  int type, cx;
  int64_t pushDX;       // push: S - P along x
  int64_t ty;           // (S - P) 65536 along y
  bool push;
  int64_t k;            // the divisor (push: below opacities above it)
  double b, inv;        // |k| and 1 / |k| (0 when k is 0)
  bool negK;
};

// Eight pixels at a time in doubles, exactly the rule's integers: with 2 <= |k| < 2^50 and
// |e| < 2^35 (e = (S - P) 65536 + field - displacement), v e is below 2^51 and exact, and so
// are the quotient and the wrapped sum (below). n is a multiple of kLanes.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void Lanes(const RowTerms& t, TBpp64* d, const uint32_t* vs, int n, int x0) {
  const D4 zero = {};
  const D4 magic = zero + 6755399441055744.0;
  const I4 lane = {0, 1, 2, 3, 4, 5, 6, 7};
  const L4 negK = L4{} - int64_t{t.negK};
  for (int i = 0; i < n; i += kLanes) {
    I4 vi;
    std::memcpy(&vi, vs + i, sizeof(vi));
    const I4 x = x0 + i + lane;
    I4 sx;
    if (t.type == LIQUIFY_EXPANSION || t.type == LIQUIFY_CONTRACTION) {
      const I4 u = t.type == LIQUIFY_EXPANSION ? t.cx - x : x - t.cx;
      // trunc(12 u / 10): 6 u / 5 is an integer or at least 0.2 from one, so the rounded
      // quotient truncates alike.
      const D4 q = __builtin_convertvector(u, D4) * 12.0 / 10.0;
      sx = x + __builtin_convertvector(q, I4);
    } else {
      sx = x + int32_t(t.pushDX);
    }
    L4 f = {}, cur;
    std::memcpy(&cur, d + i, sizeof(cur));
    if (t.src != nullptr) {
      for (int l = 0; l < kLanes; ++l) {
        const int64_t at = int64_t{sx[l]} - t.srcX;
        f[l] = uint64_t(at) < uint64_t(t.srcW) ? int64_t(t.src[at]) : 0;
      }
    }
    const D4 v = __builtin_convertvector(vi, D4);
    const D4 ddx = __builtin_convertvector(__builtin_convertvector(cur, I4), D4);
    const D4 ddy = __builtin_convertvector(__builtin_convertvector(cur >> 32, I4), D4);
    const D4 fdx = __builtin_convertvector(__builtin_convertvector(f, I4), D4);
    const D4 fdy = __builtin_convertvector(__builtin_convertvector(f >> 32, I4), D4);
    const D4 ex = __builtin_convertvector(sx - x, D4) * 65536.0 + fdx - ddx;
    const D4 ey = double(t.ty) + fdy - ddy;
    // Per component the quotient as magic +- q: q = floor(a / |k|), a = |v e|, is the integer
    // nearest (a + 1/2) / |k| - 1/2, which lies within 1/2 - 1/(2 |k|) of it; the product's
    // rounding (a below 2^51) stays under 1/(2 |k|), so adding 1.5 2^52 rounds to it exactly.
    D4 sum[2];
    const D4 e[2] = {ex, ey};
    for (int c = 0; c < 2; ++c) {
      const D4 nv = v * e[c];
      const D4 a = nv < 0.0 ? -nv : nv;
      const D4 y = (a + 0.5) * t.inv - 0.5;
      D4 q = ((nv < 0.0) ^ negK) != 0 ? -y : y;
      if (t.push) q = v > double(t.k) ? e[c] : q;
      sum[c] = q + magic;
    }
    // magic +- q + displacement is an integer below 2^53: its low 32 mantissa bits are the
    // wrapped sum.
    const L4 nx = (L4)(sum[0] + ddx) & 0xFFFFFFFF;
    const L4 ny = (L4)(sum[1] + ddy) << 32;
    const L4 out = v == zero ? cur : (nx | ny);
    std::memcpy(static_cast<void*>(d + i), &out, sizeof(out));
  }
}

}  // namespace

void LiquifyRow(const CLiquifyRowDab& dab, TBpp64* d, const uint32_t* vs, int n, int x0, int y) {
  const CLiquifyWindow& w = *dab.window;
  const TLiquifyType type = dab.type;
  if (type != LIQUIFY_EXPANSION && type != LIQUIFY_CONTRACTION && type != LIQUIFY_PUSH) {
    // Rotation samples along a turned row: pixel by pixel.
    for (int i = 0; i < n; ++i) {
      if (vs[i] == 0) continue;
      PixelSetLiquify_Inline(w, d + i, type, x0 + i, dab.cx, y, dab.cy, dab.radius, int(vs[i]),
                             dab.strength, dab.dirX, dab.dirY);
    }
    return;
  }
  const CLiquifyDivisor div(dab.type, dab.strength, dab.radius);
  // Without push a divisor of 0 moves nothing; with it only opacities above it move.
  if (div.k == 0 && !div.push) return;
  const uint64_t b = div.k < 0 ? 0 - uint64_t(div.k) : uint64_t(div.k);
  const double inv = b != 0 ? 1.0 / double(b) : 0.0;
  // The sample row is the same for the whole row.
  int64_t sx0, sy;
  LiquifySample(type, x0, dab.cx, y, dab.cy, dab.dirX, dab.dirY, sx0, sy);
  const uint64_t* src = uint64_t(sy - w.y) < uint64_t(w.h) ? w.px + (sy - w.y) * w.w : nullptr;
  const int64_t ty = (sy - y) * 65536;
  int i = 0;
  // The lanes' bounds (see Lanes): |S - P| <= 1.2 |P - C| + 1 below 2^19 - 2^16 while
  // |P - C| <= 2^18 along the row, columns that stay in 32-bit lanes, and 2 <= |k| < 2^50.
  const int64_t far = std::max(std::abs(int64_t{x0} - dab.cx), std::abs(int64_t{x0} + n - 1 - dab.cx));
  const bool narrow = std::abs(int64_t{x0}) < (1 << 30) && std::abs(w.x) < (1 << 30) && w.w < (1 << 30);
  if (far <= (1 << 18) && narrow && b >= 2 && b < (uint64_t{1} << 50)) {
    const RowTerms terms{src, w.x, w.w, int(type), dab.cx, sx0 - x0, ty, div.push, div.k,
                         double(b), 1.0 / double(b), div.k < 0};
    i = n & ~(kLanes - 1);
    Lanes(terms, d, vs, i, x0);
    if (i < n) {
      // The last few pixels through the lanes too, padded with opacity 0.
      TBpp64 tail[kLanes] = {};
      uint32_t tailV[kLanes] = {};
      std::copy(d + i, d + n, tail);
      std::copy(vs + i, vs + n, tailV);
      Lanes(terms, tail, tailV, kLanes, x0 + i);
      std::copy(tail, tail + (n - i), d + i);
      i = n;
    }
  }
  for (; i < n; ++i) {
    const int64_t v = vs[i];
    if (v == 0) continue;
    const int x = x0 + i;
    int64_t sx;
    if (type == LIQUIFY_EXPANSION) {
      sx = x + (int64_t{dab.cx} - x) * 12 / 10;
    } else if (type == LIQUIFY_CONTRACTION) {
      sx = x + (int64_t{x} - dab.cx) * 12 / 10;
    } else {
      sx = sx0 + i;
    }
    const uint64_t f =
        src != nullptr && uint64_t(sx - w.x) < uint64_t(w.w) ? src[sx - w.x] : 0;
    const uint64_t cur = d[i].Value();
    const int64_t ddx = int32_t(uint32_t(cur)), ddy = int32_t(uint32_t(cur >> 32));
    // t - a with the pixel's own position taken out: (S - P) 65536 + field - displacement.
    const int64_t ex = (sx - x) * 65536 + int32_t(uint32_t(f)) - ddx;
    const int64_t ey = ty + int32_t(uint32_t(f >> 32)) - ddy;
    int64_t qx, qy;
    if (div.push && v > div.k) {
      // The divisor is v itself: v e / v = e.
      qx = ex;
      qy = ey;
    } else if (b == 0) {
      continue;
    } else {
      qx = DivTrunc(v * ex, b, inv, div.k < 0);
      qy = DivTrunc(v * ey, b, inv, div.k < 0);
    }
    d[i].SetValue(uint64_t(uint32_t(int32_t(qx + ddx))) |
                  (uint64_t(uint32_t(int32_t(qy + ddy))) << 32));
  }
}

NRECT LiquifyReach(TLiquifyType type, const NRECT& box, int cx, int cy, int dirX, int dirY) {
  if (box.IsNull()) return NRECT();
  int64_t x0 = INT64_MAX, y0 = INT64_MAX, x1 = INT64_MIN, y1 = INT64_MIN;
  for (int k = 0; k < 4; ++k) {
    const int x = (k & 1) != 0 ? box.x + box.width - 1 : box.x;
    const int y = (k & 2) != 0 ? box.y + box.height - 1 : box.y;
    int64_t sx, sy;
    if (!LiquifySample(type, x, cx, y, cy, dirX, dirY, sx, sy)) return NRECT();
    x0 = std::min(x0, sx);
    x1 = std::max(x1, sx);
    y0 = std::min(y0, sy);
    y1 = std::max(y1, sy);
  }
  // A pixel of margin; held inside the int range (the caller cuts it to the image).
  const auto hold = [](int64_t v) { return int(std::clamp<int64_t>(v, -(1 << 30), 1 << 30)); };
  const int l = hold(x0 - 1), t = hold(y0 - 1), r = hold(x1 + 2), b = hold(y1 + 2);
  return NRECT(l, t, r - l, b - t);
}

bool FillLiquifyDab(CCircleInfo<TBpp64>* c, CTiledImage64* field, const CCirclePos& pos,
                    const NRECT& box, const CMaskTexture8& mt) {
  if (c == nullptr || field == nullptr || box.IsNull()) return false;
  int dirX = 0, dirY = 0;
  LiquifyDirection(c->dirX, c->dirY, dirX, dirY);
  const int cx = int(std::floor(pos.x)), cy = int(std::floor(pos.y));
  // The snapshot's cells: those box touches, within the field.
  constexpr int kN = 128;
  const NRECT image(0, 0, field->Width(), field->Height());
  const int64_t c0 = int64_t{box.x} / kN * kN, r0 = int64_t{box.y} / kN * kN;
  const int64_t c1 = (int64_t{box.x} + box.width + kN - 1) / kN * kN;
  const int64_t r1 = (int64_t{box.y} + box.height + kN - 1) / kN * kN;
  const NRECT cellRect(int(c0), int(r0), int(c1 - c0), int(r1 - r0));
  const NRECT cells = NRECT::And(&cellRect, &image);
  const NRECT reach = LiquifyReach(c->liquifyType, box, cx, cy, dirX, dirY);
  const NRECT part = NRECT::And(&cells, &reach);
  thread_local std::vector<uint64_t> buffer;
  CLiquifyWindow window;
  if (!part.IsNull()) {
    const size_t w = size_t(part.width);
    buffer.resize(w * size_t(part.height));
    for (int y = part.y; y < part.y + part.height; ++y) {
      uint64_t* out = buffer.data() + size_t(y - part.y) * w;
      for (int x = part.x; x < part.x + part.width;) {
        const int col = x / kN, row = y / kN;
        const int end = std::min(part.x + part.width, (col + 1) * kN);
        if (const CImage64* t = field->Tile(col, row)) {
          std::memcpy(out + (x - part.x), t->PixelAddress(x % kN, y % kN),
                      size_t(end - x) * sizeof(uint64_t));
        } else {
          std::fill(out + (x - part.x), out + (end - part.x), field->Color(col, row).Value());
        }
        x = end;
      }
    }
    window = CLiquifyWindow{buffer.data(), part.x, part.y, part.width, part.height};
  }
  c->liquify = nullptr;
  c->liquifyWindow = &window;
  const bool drawn = FillCircleTiled(c, field, pos, mt);
  c->liquifyWindow = nullptr;
  return drawn;
}

}  // namespace kelm
