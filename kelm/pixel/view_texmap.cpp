#include "kelm/pixel/view_texmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kelm/image/img_sample.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

namespace {

// More source pixels than this per destination pixel: the span is skipped.
constexpr double kMaxSourcePerPixel = 1000.0;
// Fixed-point positions are clamped to ±2^46 (±2^30 pixels), so that a position plus a whole
// row of steps (at most 1000 pixels each) stays far inside int64.
constexpr double kFixLimit = 70368744177664.0;

// value × 65536 truncated toward zero.
int64_t Fix16(double v) { return static_cast<int64_t>(std::clamp(v * 65536.0, -kFixLimit, kFixLimit)); }

// The first pixel whose centre lies at or beyond v (v in a range int holds): (int)v + 1 when the
// fraction exceeds one half, else (int)v.
int FirstCentre(double v) {
  const int i = static_cast<int>(v);
  return v - i > 0.5 ? i + 1 : i;
}

// The last row whose centre lies at or before v.
int LastCentre(double v) {
  const int i = static_cast<int>(v);
  return v - i < 0.5 ? i - 1 : i;
}

int64_t Wrap(int64_t v, int64_t n) { return ((v % n) + n) % n; }

TBpp32 Sample(const CTexmapInfo& info, const CImage32* src, int64_t u, int64_t v) {
  TBpp32 c;
  switch (info.filter) {
    case PGF_Bicubic:
      PixelGetBC(src, u, v, c, false);
      return c;
    case PGF_Bilinear:
      if (info.wrap) {
        PixelGetAALoop(src, u, v, c);
      } else {
        PixelGetAA(src, u, v, c);  // 0 outside, drawn as it is
      }
      return c;
    default: {
      int64_t x = u >> 16, y = v >> 16;
      const int64_t w = src->Width(), h = src->Height();
      if (w <= 0 || h <= 0) return c;
      if (info.wrap) {
        x = Wrap(x, w);
        y = Wrap(y, h);
      } else if (x < 0 || y < 0 || x >= w || y >= h) {
        return c;
      }
      return src->PixelGet(int(x), int(y));
    }
  }
}

// The weight of pixel (x, y): the mask's value (255 without one), then the paper texture with
// strength W:
//   multiply  Q = S·Q / 255, then Q·W / 255;
//   subtract  X = (255 - S)·W / 255; Q - X where Q > X, else nothing;
//   mix       Q = (S·Q / 255)·W / 255 + Q·(255 - W) / 255 (one division over the sum).
uint32_t Coverage(const CTexmapInfo& info, const CImageTile<CImage8>* mask, int x, int y) {
  uint32_t q = mask != nullptr ? mask->PixelGet(x, y).v : 255;
  if (q == 0) return 0;
  const CImage8* tex = info.texture;
  if (tex == nullptr || tex->Width() <= 0 || tex->Height() <= 0) return q;
  const int tx = int(Wrap(int64_t{x} + info.textureOffsetX, tex->Width()));
  const int ty = int(Wrap(int64_t{y} + info.textureOffsetY, tex->Height()));
  const uint32_t s = tex->PixelGet(tx, ty).v;
  const uint32_t w = uint32_t(std::clamp(info.textureEffect, 0, 255));
  switch (info.textureOp) {
    case 2:
      q = Div255(s * q);
      if (w != 255) q = Div255(q * w);
      return q;
    case 1: {
      uint32_t k = 255 - s;
      if (w != 255) k = Div255(k * w);
      return q > k ? q - k : 0;
    }
    case 0:
      return Div255(Div255(s * q) * w + q * (255 - w));
    default:
      return q;
  }
}

struct Crossing {
  double x, u, v;
};

}  // namespace

bool Texmap(const CTexmapInfo* info, CImageViewWin32* dst, const CImage32* src,
            const CImageTile<CImage8>* mask, const CTexmapVertex* corners) {
  if (info == nullptr || dst == nullptr || src == nullptr || corners == nullptr) return false;
  const int n = corners->Num();
  if (n < 3) return false;
  const int width = dst->Width(), height = dst->Height();
  if (width <= 0 || height <= 0) return true;

  double ymin = HUGE_VAL, ymax = -HUGE_VAL;
  for (int i = 0; i < n; ++i) {
    const TTexmapVertex* c = corners->Vertex(i);
    if (!std::isfinite(c->x) || !std::isfinite(c->y) || !std::isfinite(c->u) ||
        !std::isfinite(c->v)) {
      return true;
    }
    ymin = std::min(ymin, c->y);
    ymax = std::max(ymax, c->y);
  }
  // Rows whose centre lies within [ymin, ymax], inside the surface. Clamped first so that the
  // conversions stay in range.
  const int first = std::max(FirstCentre(std::clamp(ymin, -2.0, height + 2.0)), 0);
  const int last = std::min(LastCentre(std::clamp(ymax, -2.0, height + 2.0)), height - 1);

  CTexmapSide sides;
  for (int i = 0; i < n; ++i) sides.Add(corners->Vertex(i), corners->Vertex((i + 1) % n));

  const bool centred = info->filter == PGF_Bilinear || info->filter == PGF_Bicubic;
  for (int j = first; j <= last; ++j) {
    const double y = j + 0.5;
    Crossing hit[2];
    int found = 0;
    for (int i = 0; i < sides.Num() && found < 2; ++i) {
      Crossing c;
      if (!sides.Intersection(i, y, &c.x, &c.u, &c.v)) continue;
      if (found == 1 && c.x == hit[0].x) continue;  // the shared corner of two sides
      hit[found++] = c;
    }
    if (found < 2) continue;
    if (hit[0].x == hit[1].x || (hit[0].x <= 0 && hit[1].x <= 0) ||
        (hit[0].x >= width && hit[1].x >= width)) {
      continue;
    }
    Crossing L = hit[0], R = hit[1];
    if (R.x < L.x) std::swap(L, R);
    const double du = (R.u - L.u) / (R.x - L.x), dv = (R.v - L.v) / (R.x - L.x);
    if (!(std::abs(du) <= kMaxSourcePerPixel) || !(std::abs(dv) <= kMaxSourcePerPixel)) continue;
    if (L.x < 0) {
      L.u -= L.x * du;
      L.v -= L.x * dv;
      L.x = 0;
    }
    if (R.x > width) R.x = width;
    const int c0 = FirstCentre(L.x), c1 = FirstCentre(R.x);
    // From the crossing to the centre of the first pixel.
    const double frac = L.x - static_cast<int>(L.x);
    const double a = frac > 0.5 ? 1.5 - frac : 0.5 - frac;
    L.u += du * a;
    L.v += dv * a;
    if (c0 >= c1) continue;

    int64_t u = Fix16(L.u), v = Fix16(L.v);
    const int64_t stepU = Fix16(du), stepV = Fix16(dv);
    // Filtered samples weigh the pixels whose centres surround the position.
    if (centred) {
      u -= 32768;
      v -= 32768;
    }
    for (int x = c0; x < c1; ++x, u += stepU, v += stepV) {
      const uint32_t q = Coverage(*info, mask, x, j);
      if (q == 0) continue;
      TexelSet(info, dst, x, j, Sample(*info, src, u, v), int(q));
    }
  }
  return true;
}

}  // namespace kelm
