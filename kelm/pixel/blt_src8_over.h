// The dab operation: source-over of the record's colour at the coverage of an 8-bit row, onto
// 64- and 32-bit rows with straight alpha. These are the hottest kernels of the family (every
// brush dab runs through them), so they live apart from the rest of the family.
#pragma once

#include <cstdint>

#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_src8.h"

namespace kelm::blt8_detail {

// ---- 16-bit channels ----
// With v the coverage from the 16-bit front end:
//   D.A = 0:      D = C, D.A = v
//   v = 65535:    D = C
//   a = div65535(v·C.A)
//   D.A = 65535:  D.k = div65535(D.k·(65535 - a) + C.k·a)
//   otherwise:    N = div65535(v·C.A + 65535·D.A - a·D.A), nothing when N = 0;
//                 u = div65535((65535 - a)·D.A); D.k = (D.k·u + C.k·a) / N where D.k != C.k;
//                 D.A = N
// With `linear` the colour channels are blended through the 16-bit gamma tables.
template <bool kLinear>
inline void Over64Pixel(TBpp64& D, const TBpp64& C, uint64_t v, const uint64_t* to,
                        const uint64_t* from) {
  if (D.a == 0) {
    D = C;
    D.a = uint16_t(v);
    return;
  }
  if (v == 65535) {
    D = C;
    return;
  }
  const uint64_t a = Div65535(v * C.a);
  if (D.a == 65535) {
    if constexpr (kLinear) {
      D.b = uint16_t(from[Div65535(to[D.b] * (65535 - a) + to[C.b] * a)]);
      D.g = uint16_t(from[Div65535(to[D.g] * (65535 - a) + to[C.g] * a)]);
      D.r = uint16_t(from[Div65535(to[D.r] * (65535 - a) + to[C.r] * a)]);
    } else {
      D.b = uint16_t(Div65535(D.b * (65535 - a) + C.b * a));
      D.g = uint16_t(Div65535(D.g * (65535 - a) + C.g * a));
      D.r = uint16_t(Div65535(D.r * (65535 - a) + C.r * a));
    }
    return;
  }
  const uint64_t dA = D.a;
  const uint64_t N = Div65535(v * C.a + 65535 * dA - a * dA);
  if (N == 0) return;
  const uint64_t u = Div65535((65535 - a) * dA);
  if constexpr (kLinear) {
    if (D.b != C.b) D.b = uint16_t(from[(to[D.b] * u + to[C.b] * a) / N]);
    if (D.g != C.g) D.g = uint16_t(from[(to[D.g] * u + to[C.g] * a) / N]);
    if (D.r != C.r) D.r = uint16_t(from[(to[D.r] * u + to[C.r] * a) / N]);
  } else {
    if (D.b != C.b) D.b = uint16_t((D.b * u + C.b * a) / N);
    if (D.g != C.g) D.g = uint16_t((D.g * u + C.g * a) / N);
    if (D.r != C.r) D.r = uint16_t((D.r * u + C.r * a) / N);
  }
  D.a = uint16_t(N);
}

// The same without `linear`, eight pixels at a time over the leading multiple of eight of
// count; returns how many pixels it did. s holds the sources (0 leaves a pixel), v the coverages
// from the front end. Bit-exact with Over64Pixel<false>.
int Over64Block(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C);

// Its form for an opaque colour (C.A = 65535) of one instruction set, for tests: 0 the baseline,
// 1 AVX2, 2 AVX-512; null where this processor lacks it.
using TOver64BlockFn = int (*)(TBpp64* d, const uint8_t* s, const uint32_t* v, int n, TBpp64 C);
TOver64BlockFn Over64OpaqueBlockFor(int level);

// The whole row of the dab without texture or falloff in an opaque colour (C.A = 65535), opacity
// op <= 65535, in masked lanes (AVX-512, else AVX2); null where the processor has no such form.
// Bit-exact with Front16Plain followed by Over64Pixel<false>.
using TOver64PlainRowFn = void (*)(TBpp64* d, const uint8_t* s, int n, TBpp64 C, uint32_t op);
extern const TOver64PlainRowFn kOver64PlainOpaqueRow;
// Its form of one instruction set, for tests: 1 AVX2, 2 AVX-512; null where this processor
// lacks it.
TOver64PlainRowFn Over64PlainOpaqueRowFor(int level);

// Front16 of m sources without texture or falloff, opacity op <= 65535, into v: 0 for s = 0.
void Front16Plain(const uint8_t* s, uint32_t* v, int m, uint32_t op);

template <bool kLinear, class Cov>
inline void Over64Loop(Cov cov, const CBltInfo<TBpp64>* info, TBpp64* d, const TBpp8* s, int n) {
  const TBpp64 C = info->color;
  const uint32_t op = info->opacity;
  const bool texFirst = info->textureFirst;
  const uint64_t* to = BlendTable()->toLinear16;
  const uint64_t* from = BlendTable()->fromLinear16;
  if constexpr (!kLinear) {
    // The front end runs first over a chunk, then the blocks take the coverages.
    if constexpr (!Cov::kHasTexture && !Cov::kHasFalloff) {
      if (C.a == 65535 && kOver64PlainOpaqueRow != nullptr) {
        kOver64PlainOpaqueRow(d, reinterpret_cast<const uint8_t*>(s), n, C, op);
        return;
      }
    }
    constexpr int kChunk = 256;
    uint32_t v[kChunk];
    for (int k = 0; k < n; k += kChunk) {
      const int m = n - k < kChunk ? n - k : kChunk;
      if constexpr (!Cov::kHasTexture && !Cov::kHasFalloff) {
        Front16Plain(reinterpret_cast<const uint8_t*>(s + k), v, m, op);
      } else {
        for (int j = 0; j < m; ++j, cov.Advance()) {
          v[j] = s[k + j].v == 0 ? 0 : Front16(cov, s[k + j].v, k + j, texFirst, op);
        }
      }
      const int done = Over64Block(d + k, reinterpret_cast<const uint8_t*>(s + k), v, m, C);
      for (int j = done; j < m; ++j) {
        if (s[k + j].v != 0) Over64Pixel<false>(d[k + j], C, v[j], to, from);
      }
    }
    return;
  }
  for (int i = 0; i < n; ++i, cov.Advance()) {
    if (s[i].v == 0) continue;
    const uint32_t v = Front16(cov, s[i].v, i, texFirst, op);
    Over64Pixel<kLinear>(d[i], C, v, to, from);
  }
}

inline void Over64Row(const CBltInfo<TBpp64>* info, TBpp64* d, const TBpp8* s, int n) {
  if (n <= 0) return;
  // A dab without texture, falloff or linear blending (a stroke's) skips the coverage set-up
  // of every row: its row would take the same call below.
  if (!info->linear && info->texture == nullptr && info->falloff == nullptr && info->color.a == 65535 &&
      kOver64PlainOpaqueRow != nullptr) {
    kOver64PlainOpaqueRow(d, reinterpret_cast<const uint8_t*>(s), n, info->color, info->opacity);
    return;
  }
  WithCoverage(info, true, [&](auto cov) {
    if (info->linear) {
      Over64Loop<true>(cov, info, d, s, n);
    } else {
      Over64Loop<false>(cov, info, d, s, n);
    }
  });
}

// ---- 8-bit channels ----
// v = s after the texture step; the opacity O enters below, C.A only where D.A is partial:
//   D.A = 0:                      D = C, D.A = v (O = 255) or div255(v·O)
//   O = 255, C.A = 255, v = 255:  D = C
//   w = div255(v·O)
//   D.A = 255:  D.k = div255(D.k·(255 - w) + C.k·w)
//   otherwise:  X = w·C.A, a = div255(X), T = X + 255·D.A - a·D.A, nothing when T = 0;
//               u = (255 - a)·D.A; D.k = (D.k·u + C.k·X) / T where D.k != C.k; D.A = div255(T)
template <bool kLinear>
inline void Over32Pixel(TBpp32& D, const TBpp32& C, uint32_t v, uint32_t op, const uint8_t* to,
                        const uint8_t* from) {
  if (D.a == 0) {
    D = C;
    D.a = uint8_t(op == 255 ? v : Div255(v * op));
    return;
  }
  if (op == 255 && C.a == 255 && v == 255) {
    D = C;
    return;
  }
  const uint32_t w = Div255(v * op);
  if (D.a == 255) {
    if constexpr (kLinear) {
      D.b = from[Div255(to[D.b] * (255 - w) + to[C.b] * w)];
      D.g = from[Div255(to[D.g] * (255 - w) + to[C.g] * w)];
      D.r = from[Div255(to[D.r] * (255 - w) + to[C.r] * w)];
    } else {
      D.b = uint8_t(Div255(D.b * (255 - w) + C.b * w));
      D.g = uint8_t(Div255(D.g * (255 - w) + C.g * w));
      D.r = uint8_t(Div255(D.r * (255 - w) + C.r * w));
    }
    return;
  }
  const uint32_t dA = D.a;
  const uint32_t X = w * C.a;
  const uint32_t a = Div255(X);
  const uint32_t T = X + 255 * dA - a * dA;
  if (T == 0) return;
  const uint32_t u = (255 - a) * dA;
  if constexpr (kLinear) {
    if (D.b != C.b) D.b = from[(to[D.b] * u + to[C.b] * X) / T];
    if (D.g != C.g) D.g = from[(to[D.g] * u + to[C.g] * X) / T];
    if (D.r != C.r) D.r = from[(to[D.r] * u + to[C.r] * X) / T];
  } else {
    if (D.b != C.b) D.b = uint8_t((D.b * u + C.b * X) / T);
    if (D.g != C.g) D.g = uint8_t((D.g * u + C.g * X) / T);
    if (D.r != C.r) D.r = uint8_t((D.r * u + C.r * X) / T);
  }
  D.a = uint8_t(Div255(T));
}

// The same without `linear`, eight pixels at a time over the leading multiple of eight of
// count; returns how many pixels it did. s holds the sources (0 leaves a pixel), v the coverages
// after the texture step. Bit-exact with Over32Pixel<false>.
int Over32Block(TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour, uint32_t op);

// The block form of one instruction set, for tests: 0 the baseline, 1 AVX2 with FMA, 2 AVX-512;
// null where this processor lacks it.
using TOver32BlockFn = int (*)(TBpp32* d, const uint8_t* s, const uint8_t* v, int n, uint32_t colour,
                               uint32_t op);
TOver32BlockFn Over32BlockFor(int level);

template <bool kLinear, class Cov>
inline void Over32Loop(Cov cov, const CBltInfo<TBpp32>* info, TBpp32* d, const TBpp8* s, int n) {
  const TBpp32 C = info->color;
  const uint32_t op = info->opacity;
  const uint8_t* to = BlendTable()->toLinear8;
  const uint8_t* from = BlendTable()->fromLinear8;
  if constexpr (!kLinear) {
    if constexpr (!Cov::kHasTexture) {
      const int done = Over32Block(d, reinterpret_cast<const uint8_t*>(s), reinterpret_cast<const uint8_t*>(s), n,
                                   C.Value(), op);
      for (int i = done; i < n; ++i) {
        if (s[i].v != 0) Over32Pixel<false>(d[i], C, s[i].v, op, to, from);
      }
    } else {
      // The texture step runs first over a chunk, then the blocks take the coverages.
      constexpr int kChunk = 256;
      uint8_t v[kChunk];
      for (int k = 0; k < n; k += kChunk) {
        const int m = n - k < kChunk ? n - k : kChunk;
        cov.tex.Run8(reinterpret_cast<const uint8_t*>(s + k), v, m);
        const int done = Over32Block(d + k, reinterpret_cast<const uint8_t*>(s + k), v, m, C.Value(), op);
        for (int j = done; j < m; ++j) {
          if (s[k + j].v != 0) Over32Pixel<false>(d[k + j], C, v[j], op, to, from);
        }
      }
    }
    return;
  }
  for (int i = 0; i < n; ++i, cov.Advance()) {
    if (s[i].v == 0) continue;
    const uint32_t v = cov.template Texture<1>(s[i].v);
    Over32Pixel<kLinear>(d[i], C, v, op, to, from);
  }
}

inline void Over32Row(const CBltInfo<TBpp32>* info, TBpp32* d, const TBpp8* s, int n) {
  if (n <= 0) return;
  WithCoverage(info, false, [&](auto cov) {
    if (info->linear) {
      Over32Loop<true>(cov, info, d, s, n);
    } else {
      Over32Loop<false>(cov, info, d, s, n);
    }
  });
}

}  // namespace kelm::blt8_detail
