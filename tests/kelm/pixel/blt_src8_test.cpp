// Coverage-row kernels checked against plain references written from the formulas, one pixel at
// a time, over every (coverage, destination alpha, opacity) where that is cheap and over seeded
// random rows elsewhere.
#include "kelm/pixel/blt_src8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "kelm/base/airbrush_table.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/blend_table.h"
#include "kelm/pixel/blt_src8_over.h"
#include "kelm/pixel/pixel_blend.h"
#include "tests/support/memcheck.h"

namespace kelm {
namespace {

uint32_t BltSrc8D255(uint32_t x) { return (x + 1 + ((x + 1) >> 8)) >> 8; }
uint64_t BltSrc8D65535(uint64_t x) { return (x + 1 + ((x + 1) >> 16)) >> 16; }

// ---- References, straight from the formulas ----

// Texture step; scale 1 (8-bit domain) or 257 (16-bit domain).
uint32_t BltSrc8RefTexture(uint32_t v, uint32_t t, int mode, uint32_t k, uint32_t scale) {
  switch (mode) {
    case 0:
      return BltSrc8D255(k * BltSrc8D255(t * v) + (255 - k) * v);
    case 1: {
      uint32_t u = 255 - t;
      if (k != 255) u = BltSrc8D255(k * u);
      u *= scale;
      return v > u ? v - u : 0;
    }
    case 2: {
      v = BltSrc8D255(t * v);
      if (k != 255) v = BltSrc8D255(k * v);
      return v;
    }
    default: return v;
  }
}

struct RefTex {  // optional texture value and falloff weight of one pixel
  bool tex = false;
  uint32_t t = 0;
  int mode = 1;
  uint32_t k = 255;
  bool first = false;
  bool fall = false;
  uint64_t weight = 0;  // w[4·d²/r], or ~0 outside the radius
};

uint32_t RefFront16(uint32_t s, uint32_t O, const RefTex& x) {
  uint64_t v = s * 257;
  if (x.tex && x.first) v = BltSrc8RefTexture(uint32_t(v), x.t, x.mode, x.k, 257);
  if (x.fall) v = x.weight == ~uint64_t{0} ? 0 : BltSrc8D65535(v * x.weight);
  if (O != 65535) v = BltSrc8D65535(v * O);
  if (x.tex && !x.first) v = BltSrc8RefTexture(uint32_t(v), x.t, x.mode, x.k, 257);
  return uint32_t(v);
}

// The 16-bit dab at coverage v, after the front end.
TBpp64 RefOver64Cov(TBpp64 D, TBpp64 C, uint64_t v) {
  if (D.a == 0) {
    D = C;
    D.a = uint16_t(v);
    return D;
  }
  if (v == 65535) return C;
  const uint64_t a = BltSrc8D65535(v * C.a);
  uint64_t ch[3] = {D.b, D.g, D.r};
  const uint64_t cc[3] = {C.b, C.g, C.r};
  if (D.a == 65535) {
    for (int k = 0; k < 3; ++k) ch[k] = BltSrc8D65535(ch[k] * (65535 - a) + cc[k] * a);
  } else {
    const uint64_t N = BltSrc8D65535(v * C.a + 65535 * uint64_t(D.a) - a * D.a);
    if (N == 0) return D;
    const uint64_t u = BltSrc8D65535((65535 - a) * D.a);
    for (int k = 0; k < 3; ++k) {
      if (ch[k] != cc[k]) ch[k] = (ch[k] * u + cc[k] * a) / N;
    }
    D.a = uint16_t(N);
  }
  D.b = uint16_t(ch[0]);
  D.g = uint16_t(ch[1]);
  D.r = uint16_t(ch[2]);
  return D;
}

TBpp64 RefOver64(TBpp64 D, TBpp64 C, uint32_t s, uint32_t O, const RefTex& x = {}) {
  if (s == 0) return D;
  return RefOver64Cov(D, C, RefFront16(s, O, x));
}

TBpp32 RefOver32(TBpp32 D, TBpp32 C, uint32_t s, uint32_t O, const RefTex& x = {}) {
  if (s == 0) return D;
  uint32_t v = s;
  if (x.tex) v = BltSrc8RefTexture(v, x.t, x.mode, x.k, 1);
  if (D.a == 0) {
    D = C;
    D.a = uint8_t(O == 255 ? v : BltSrc8D255(v * O));
    return D;
  }
  if (O == 255 && C.a == 255 && v == 255) return C;
  const uint32_t w = BltSrc8D255(v * O);
  uint32_t ch[3] = {D.b, D.g, D.r};
  const uint32_t cc[3] = {C.b, C.g, C.r};
  if (D.a == 255) {
    for (int k = 0; k < 3; ++k) ch[k] = BltSrc8D255(ch[k] * (255 - w) + cc[k] * w);
  } else {
    const uint32_t X = w * C.a;
    const uint32_t a = BltSrc8D255(X);
    const uint32_t T = X + 255 * D.a - a * D.a;
    if (T == 0) return D;
    const uint32_t u = (255 - a) * D.a;
    for (int k = 0; k < 3; ++k) {
      if (ch[k] != cc[k]) ch[k] = (ch[k] * u + cc[k] * X) / T;
    }
    D.a = uint8_t(BltSrc8D255(T));
  }
  D.b = uint8_t(ch[0]);
  D.g = uint8_t(ch[1]);
  D.r = uint8_t(ch[2]);
  return D;
}

TBpp32 RefOver32Plain(TBpp32 D, TBpp32 C, uint32_t s, uint32_t O) { return RefOver32(D, C, s, O); }

TBpp32 RefNormal32(TBpp32 D, TBpp32 C, uint32_t s, uint32_t O) {
  if (s == 0) return D;
  uint32_t v = s;
  if (O != 255) v = BltSrc8D255(v * O);
  if (v == 255) {
    D.b = C.b, D.g = C.g, D.r = C.r;
    return D;
  }
  const uint32_t w = BltSrc8D255(v * C.a);
  D.b = uint8_t(BltSrc8D255(D.b * (255 - w) + C.b * w));
  D.g = uint8_t(BltSrc8D255(D.g * (255 - w) + C.g * w));
  D.r = uint8_t(BltSrc8D255(D.r * (255 - w) + C.r * w));
  return D;
}

TBpp32 RefNormalI32(TBpp32 D, TBpp32 C, uint32_t s, uint32_t O) {
  if (s == 255) return D;
  uint32_t v = 255 - s;
  if (O != 255) v = BltSrc8D255(v * O);
  if (v == 255) return C;
  const uint32_t w = BltSrc8D255(v * C.a);
  D.b = uint8_t(BltSrc8D255(D.b * (255 - w) + C.b * w));
  D.g = uint8_t(BltSrc8D255(D.g * (255 - w) + C.g * w));
  D.r = uint8_t(BltSrc8D255(D.r * (255 - w) + C.r * w));
  return D;
}

TBpp32 RefSubAlpha32(TBpp32 D, TBpp32, uint32_t s, uint32_t O) {
  if (s == 0) return D;
  uint32_t v = s;
  if (O != 255) v = BltSrc8D255(v * O);
  if (v == 255 || v >= D.a) return TBpp32{};
  D.a = uint8_t(D.a - v);
  return D;
}

TBpp32 RefSubAlphaI32(TBpp32 D, TBpp32, uint32_t s, uint32_t O) {
  if (s == 255) return D;
  uint32_t b = 255 - s;
  if (O != 255) b = BltSrc8D255(b * O);
  if (b == 255 || int(D.a) - int(b) <= 0) return TBpp32{};
  D.a = uint8_t(D.a - b);
  return D;
}

TBpp32 RefSubAlpha2_32(TBpp32 D, TBpp32, uint32_t s, uint32_t O) {
  if (s == 0) return D;
  uint32_t b = s;
  if (O != 255) b = BltSrc8D255(b * O);
  if (b == 255) return TBpp32{};
  D.a = uint8_t(D.a - BltSrc8D255(b * D.a));
  return D;
}

TBpp32 RefArgbMove(TBpp32 D, TBpp32, uint32_t s, uint32_t O) {
  if (s == 0) return D;
  const uint32_t m = BltSrc8D255(127 * BltSrc8D255(s * O));
  uint8_t* c[4] = {&D.a, &D.r, &D.g, &D.b};
  for (uint8_t* p : c) *p = uint8_t(*p >= 128 ? *p - m : *p + m);
  return D;
}

TBpp32 RefCopy32(TBpp32, TBpp32 C, uint32_t s, uint32_t) {
  C.a = uint8_t(s);
  return C;
}

// ---- Harness: one row holds every (coverage, destination alpha) pair ----

// A destination colour that varies with the pair and the seed, so that equal channels happen.
TBpp32 Dest32(uint32_t s, uint32_t a, uint32_t seed) {
  const uint32_t h = (s * 2654435761u) ^ (a * 40503u) ^ (seed * 97u);
  return TBpp32{uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(a)};
}

const TBpp32 kColours32[] = {
    TBpp32{10, 200, 90, 255}, TBpp32{255, 255, 255, 128}, TBpp32{0, 0, 0, 0},
    TBpp32{33, 77, 250, 254}, TBpp32{128, 128, 128, 1},
};

using Kernel32 = void (*)(const CBltInfo<TBpp32>*, TBpp32*, const TBpp8*, int);
using BltSrc8Ref32 = TBpp32 (*)(TBpp32, TBpp32, uint32_t, uint32_t);

struct Case32 {
  const char* name;
  Kernel32 kernel;
  BltSrc8Ref32 ref;
  bool everyOpacity;  // the vectorised kernels: all 256 opacities; others a chosen few
};

// By name: gtest would otherwise print the raw bytes, padding included.
void PrintTo(const Case32& c, std::ostream* os) { *os << c.name; }

const uint32_t kSomeOpacities[] = {0, 1, 2, 100, 127, 128, 254, 255};

class Src8To32Exhaustive : public testing::TestWithParam<Case32> {};

TEST_P(Src8To32Exhaustive, EveryCoverageAlphaAndOpacity) {
  const Case32& c = GetParam();
  std::vector<TBpp8> src(65536);
  std::vector<TBpp32> dst(65536);
  for (uint32_t i = 0; i < 65536; ++i) src[i].v = uint8_t(i & 255);
  std::vector<uint32_t> opacities(kSomeOpacities, kSomeOpacities + 8);
  // Under valgrind the chosen few reach every branch of the vectorised kernels too.
  if (c.everyOpacity && !testing_memcheck::UnderMemcheck()) {
    opacities.resize(256);
    for (uint32_t op = 0; op < 256; ++op) opacities[op] = op;
  }
  int colourIndex = 0;
  for (const TBpp32& colour : kColours32) {
    if (c.everyOpacity && colourIndex == 3) break;
    for (uint32_t op : opacities) {
      CBltInfo<TBpp32> info;
      info.color = colour;
      info.opacity = uint8_t(op);
      for (uint32_t i = 0; i < 65536; ++i) dst[i] = Dest32(i & 255, i >> 8, op + 7 * colourIndex);
      c.kernel(&info, dst.data(), src.data(), 65536);
      for (uint32_t i = 0; i < 65536; ++i) {
        const TBpp32 want = c.ref(Dest32(i & 255, i >> 8, op + 7 * colourIndex), colour, i & 255, op);
        if (dst[i] != want) {
          ADD_FAILURE() << c.name << " s=" << (i & 255) << " dA=" << (i >> 8) << " op=" << op
                        << " colour=" << std::hex << colour.Value() << " got " << dst[i].Value()
                        << " want " << want.Value();
          return;
        }
      }
    }
    ++colourIndex;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, Src8To32Exhaustive,
    testing::Values(Case32{"NormalDA", static_cast<Kernel32>(&CBlt8::NormalDA), RefOver32Plain, true},
                    Case32{"Normal", static_cast<Kernel32>(&CBlt8::Normal), RefNormal32, false},
                    Case32{"Normal_I", &CBlt8::Normal_I, RefNormalI32, false},
                    Case32{"SubAlpha", static_cast<Kernel32>(&CBlt8::SubAlpha), RefSubAlpha32, false},
                    Case32{"SubAlpha_I", static_cast<Kernel32>(&CBlt8::SubAlpha_I), RefSubAlphaI32, false},
                    Case32{"SubAlpha2", static_cast<Kernel32>(&CBlt8::SubAlpha2), RefSubAlpha2_32, false},
                    Case32{"ArgbMove", &CBlt8::ArgbMove, RefArgbMove, false},
                    Case32{"Copy", static_cast<Kernel32>(&CBlt8::Copy), RefCopy32, false}),
    [](const testing::TestParamInfo<Case32>& p) { return std::string(p.param.name); });

// Each block form of the dab this processor has (baseline, AVX2 with FMA, AVX-512), whichever
// the kernel picks, at every (coverage, destination alpha) pair against the reference. Three
// layouts: coverage varying along the row; coverage constant over runs of 256 pixels, so whole
// blocks are fully covered (the core of a dab) over every destination alpha; and opacities apart
// from the coverage, all full, where a zero coverage still keeps its pixel.
TEST(Src8To32, EveryBlockFormMatchesTheReference) {
  struct Layout {
    const char* name;
    uint32_t (*coverage)(uint32_t i);
    uint32_t (*alpha)(uint32_t i);    // of the destination pixel
    uint32_t (*opacity)(uint32_t i);  // the block's separate opacity, or null for the coverage
  };
  const Layout layouts[] = {
      {"coverage along the row", [](uint32_t i) { return i & 255; }, [](uint32_t i) { return i >> 8; },
       nullptr},
      {"coverage in runs", [](uint32_t i) { return i >> 8; }, [](uint32_t i) { return i & 255; }, nullptr},
      // Runs of 512 without a zero coverage, then runs with every fifth one zero.
      {"full opacities apart",
       [](uint32_t i) { return (i >> 9) % 2 == 1 && i % 5 == 0 ? 0u : 1 + (i >> 8) % 255; },
       [](uint32_t i) { return i & 255; }, [](uint32_t) { return 255u; }},
  };
  std::vector<uint8_t> src(65536), opa(65536);
  std::vector<TBpp32> dst(65536);
  // Under valgrind two colours and the opacities at the kernels' branch points.
  const bool brief = testing_memcheck::UnderMemcheck();
  const std::vector<uint32_t> opacities =
      brief ? std::vector<uint32_t>{0, 1, 128, 255}
            : std::vector<uint32_t>(std::begin(kSomeOpacities), std::end(kSomeOpacities));
  const uint32_t colourCount = brief ? 2 : uint32_t(std::size(kColours32));
  for (const Layout& lay : layouts) {
    for (uint32_t i = 0; i < 65536; ++i) {
      src[i] = uint8_t(lay.coverage(i));
      opa[i] = uint8_t(lay.opacity != nullptr ? lay.opacity(i) : src[i]);
    }
    const uint8_t* s = src.data();
    const uint8_t* v = lay.opacity != nullptr ? opa.data() : s;
    for (int level = 0; level < 3; ++level) {
      const blt8_detail::TOver32BlockFn block = blt8_detail::Over32BlockFor(level);
      if (block == nullptr) continue;
      for (uint32_t colourIndex = 0; colourIndex < colourCount; ++colourIndex) {
        const TBpp32 colour = kColours32[colourIndex];
        for (uint32_t op : opacities) {
          const uint32_t seed = op + 7 * colourIndex;
          for (uint32_t i = 0; i < 65536; ++i) dst[i] = Dest32(src[i], lay.alpha(i), seed);
          ASSERT_EQ(block(dst.data(), s, v, 65536, colour.Value(), op), 65536) << level;
          for (uint32_t i = 0; i < 65536; ++i) {
            const TBpp32 before = Dest32(src[i], lay.alpha(i), seed);
            const TBpp32 want = src[i] == 0 ? before : RefOver32Plain(before, colour, v[i], op);
            ASSERT_EQ(dst[i], want) << lay.name << ", form " << level << " s=" << int(src[i])
                                    << " v=" << int(v[i]) << " dA=" << int(before.a)
                                    << " op=" << op << " colour=" << std::hex << colour.Value();
          }
        }
      }
    }
  }
}

// An opaque colour (a stroke's) sends every covered pixel through one quotient, whatever its
// destination alpha, so each block form is held to the reference at every (weight, destination
// alpha) pair over random destination colours: at full opacity with the coverage as weight (the
// dab's usual case), at partial opacities, and with weights apart from the coverage (a texture),
// where a covered pixel can have weight 0.
TEST(Src8To32, OpaqueColourEveryWeightAndAlphaOverRandomColours) {
  struct Case {
    uint32_t op;
    bool apart;
  };
  const Case cases[] = {{255, false}, {254, false}, {128, false}, {1, false}, {255, true}, {77, true}};
  const TBpp32 colours[] = {TBpp32{0, 255, 77, 255}, TBpp32{254, 1, 128, 255}};
  constexpr uint32_t kPairs = 65536;
  std::vector<uint8_t> cov(kPairs), weight(kPairs);
  std::vector<TBpp32> before(kPairs), dst(kPairs), want(kPairs);
  std::mt19937 rng(19);
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < kPairs; ++i) {
      weight[i] = uint8_t(i & 255);
      // Apart from the weights, the coverage is zero at every seventh pixel, and not where the
      // weight and the destination alpha are both 0.
      cov[i] = c.apart ? uint8_t(i % 7 == 3 ? 0 : 1 + i % 251) : weight[i];
    }
    const uint8_t* v = c.apart ? weight.data() : cov.data();
    for (const TBpp32& colour : colours) {
      for (int round = 0; round < 4; ++round) {
        for (uint32_t i = 0; i < kPairs; ++i) {
          before[i] = TBpp32::FromValue((rng() & 0xFFFFFFu) | (i >> 8) << 24);
          // A weight apart is what the texture step makes of full coverage.
          RefTex tex;
          tex.tex = true, tex.t = v[i], tex.mode = 2;
          want[i] = cov[i] == 0 ? before[i]
                    : c.apart   ? RefOver32(before[i], colour, 255, c.op, tex)
                                : RefOver32Plain(before[i], colour, v[i], c.op);
        }
        for (int level = 0; level < 3; ++level) {
          const blt8_detail::TOver32BlockFn block = blt8_detail::Over32BlockFor(level);
          if (block == nullptr) continue;
          dst = before;
          ASSERT_EQ(block(dst.data(), cov.data(), v, int(kPairs), colour.Value(), c.op), int(kPairs));
          uint32_t i = 0;
          while (i < kPairs && dst[i] == want[i]) ++i;
          ASSERT_EQ(i, kPairs) << "form " << level << " op=" << c.op << " apart=" << c.apart << " s="
                               << int(cov[i]) << " v=" << int(v[i]) << " before " << std::hex
                               << before[i].Value() << " colour " << colour.Value() << " got "
                               << dst[i].Value() << " want " << want[i].Value();
        }
      }
    }
  }
}

// ---- 64-bit rows: every coverage against chosen alphas and opacities ----

const uint16_t kAlphas16[] = {0, 1, 255, 256, 12345, 32768, 65280, 65534, 65535};
const uint16_t kOpacities16[] = {0, 1, 257, 20000, 32767, 65278, 65534, 65535};
const TBpp64 kColours64[] = {
    TBpp64{1000, 60000, 30000, 65535}, TBpp64{65535, 65535, 65535, 32768}, TBpp64{0, 0, 0, 0},
    TBpp64{4242, 17, 65535, 65534},
};

TBpp64 Dest64(uint32_t s, uint32_t a, uint32_t seed) {
  const uint64_t h = (uint64_t(s) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(a) * 0xC2B2AE3Dull) ^ seed;
  return TBpp64{uint16_t(h), uint16_t(h >> 16), uint16_t(h >> 32), uint16_t(a)};
}

template <class Kernel, class Ref>
void Check64(const char* name, Kernel kernel, Ref ref, int type = BLT_NORMAL_DA) {
  std::vector<TBpp8> src(256);
  std::vector<TBpp64> dst(256);
  for (uint32_t i = 0; i < 256; ++i) src[i].v = uint8_t(i);
  for (const TBpp64& colour : kColours64) {
    for (uint16_t op : kOpacities16) {
      for (uint16_t a : kAlphas16) {
        CBltInfo<TBpp64> info;
        info.type = TBltType(type);
        info.color = colour;
        info.opacity = op;
        for (uint32_t i = 0; i < 256; ++i) dst[i] = Dest64(i, a, op);
        // Every fourth row a pixel equal to the colour, which some kernels leave alone.
        if (op % 4 == 1) dst[200] = colour;
        const std::vector<TBpp64> before = dst;
        kernel(&info, dst.data(), src.data(), 256);
        for (uint32_t i = 0; i < 256; ++i) {
          const TBpp64 want = ref(before[i], colour, i, op);
          if (dst[i] != want) {
            ADD_FAILURE() << name << " s=" << i << " dA=" << before[i].a << " op=" << op << std::hex
                          << " colour=" << colour.Value() << " got " << dst[i].Value() << " want "
                          << want.Value();
            return;
          }
        }
      }
    }
  }
}

TBpp64 BltSrc8RefNormal64(TBpp64 D, TBpp64 C, uint32_t s, uint32_t O) {
  if (s == 0) return D;
  const uint64_t V = uint64_t(s) * 257;
  if (D.a == 0) return D;
  if (O == 65535 && V == 65535) {
    D.b = C.b, D.g = C.g, D.r = C.r;
    return D;
  }
  const uint64_t w = BltSrc8D65535(V * O);
  D.b = uint16_t(BltSrc8D65535(D.b * (65535 - w) + C.b * w));
  D.g = uint16_t(BltSrc8D65535(D.g * (65535 - w) + C.g * w));
  D.r = uint16_t(BltSrc8D65535(D.r * (65535 - w) + C.r * w));
  return D;
}

template <bool kKeepAlpha>
TBpp64 RefMix64(TBpp64 D, TBpp64 C, uint32_t s, uint32_t O) {
  if (D == C || s == 0) return D;
  const uint64_t v = RefFront16(s, O, {});
  const uint16_t dA0 = D.a;
  if (D.a == 0) {
    D = C;
    if (kKeepAlpha) {
      D.a = dA0;
    } else if (v != 65535) {
      D.a = uint16_t(BltSrc8D65535(v * C.a));
    }
    return D;
  }
  const uint64_t a = BltSrc8D65535(v * C.a);
  const uint64_t N = BltSrc8D65535(v * C.a + 65535 * uint64_t(D.a) - a * D.a);
  if (N == 0) return D;
  const uint64_t u = BltSrc8D65535((65535 - a) * D.a);
  if (D.b != C.b) D.b = uint16_t((D.b * u + C.b * a) / N);
  if (D.g != C.g) D.g = uint16_t((D.g * u + C.g * a) / N);
  if (D.r != C.r) D.r = uint16_t((D.r * u + C.r * a) / N);
  D.a = kKeepAlpha ? dA0 : uint16_t(BltSrc8D65535(v * C.a + (65535 - v) * dA0));
  return D;
}

TBpp64 RefAbove64(TBpp64 D, TBpp64 C, uint32_t s, uint32_t O) {
  if (s == 0) return D;
  const uint64_t v = RefFront16(s, O, {});
  if (v > D.a) {
    D = C;
    D.a = uint16_t(v);
    return D;
  }
  const uint16_t dA = D.a;
  PixelSetFastDA_Inline(&D, C, v);
  D.a = dA;
  return D;
}

// Coverage 255 clears at full opacity, any other v takes v·256; below full opacity the amount
// is div65535(amount·O).
TBpp64 RefSubAlphaBy64(TBpp64 D, uint32_t v, uint32_t O) {
  if (v == 0) return D;
  uint64_t k = v == 255 ? 65535 : v * 256;
  if (O != 65535) k = BltSrc8D65535(k * O);
  D.a = uint16_t(std::max<int64_t>(0, int64_t(D.a) - int64_t(k)));
  return D;
}

TBpp64 RefSubAlpha64(TBpp64 D, TBpp64, uint32_t s, uint32_t O) { return RefSubAlphaBy64(D, s, O); }

TBpp64 RefSubAlphaI64(TBpp64 D, TBpp64, uint32_t s, uint32_t O) { return RefSubAlphaBy64(D, 255 - s, O); }

TBpp64 RefSubAlpha2_64(TBpp64 D, TBpp64, uint32_t s, uint32_t O) {
  if (s == 0) return D;
  const uint32_t b = O == 65535 ? s : uint32_t(BltSrc8D65535(uint64_t(s) * O));
  if (b == 255) return TBpp64{};
  D.a = uint16_t(D.a - BltSrc8D255(b * D.a));
  return D;
}

TBpp64 RefMaxAlpha64(TBpp64 D, TBpp64, uint32_t s, uint32_t) {
  if (s == 255) return D;
  D.a = s == 0 ? 0 : std::min<uint16_t>(D.a, uint16_t(s * 256));
  return D;
}

TBpp64 RefDotErase64(TBpp64 D, TBpp64, uint32_t s, uint32_t O) {
  if (s >= 128) D.a = uint16_t(std::max<int>(0, int(D.a) - int(O)));
  return D;
}

// One opaque-colour block form over the first n pixels of a row, every pixel held to the
// reference: the form does whole blocks only and says how many pixels it did; pixels of no
// coverage are kept.
void CheckOver64OpaqueBlockRow(blt8_detail::TOver64BlockFn block, int level, int n, std::vector<TBpp64>& dst,
                               const std::vector<TBpp64>& before, const std::vector<uint8_t>& live,
                               const std::vector<uint32_t>& cov, const TBpp64& colour) {
  const int done = block(dst.data(), live.data(), cov.data(), n, colour);
  ASSERT_EQ(done, n / 8 * 8) << level;
  for (int i = 0; i < n; ++i) {
    const TBpp64 want = i >= done || live[size_t(i)] == 0 ? before[size_t(i)]
                                                         : RefOver64Cov(before[size_t(i)], colour, cov[size_t(i)]);
    ASSERT_EQ(dst[size_t(i)], want) << "form " << level << " at " << i << " v=" << cov[size_t(i)]
                                    << " dA=" << before[size_t(i)].a << std::hex << " colour=" << colour.Value();
  }
}

// Each block form of the 16-bit dab in an opaque colour (baseline, AVX2, AVX-512), whichever
// the kernel picks, against the reference: every coverage over chosen destination alphas, and
// every destination alpha under chosen coverages, with some pixels of no coverage (kept) and
// some channels equal to the colour's. Rows of 65536 plus a ragged end: the form does whole
// blocks only and says how many pixels it did. A block whose every blended pixel is opaque (a
// painted layer) takes a form without division, so a third sweep builds blocks of sixteen around
// that test over random coverages and pixels: all opaque; opaque but one live pixel, at each place
// in turn, of another alpha (transparent, just below opaque, or any); opaque live pixels among dead
// ones of any alpha; all random.
TEST(Src8To64, EveryOpaqueColourBlockFormMatchesTheReference) {
  const uint16_t kSome[] = {0, 1, 2, 255, 256, 4097, 32767, 32768, 51400, 65279, 65534, 65535};
  const TBpp64 kOpaque[] = {TBpp64{1000, 60000, 30000, 65535}, TBpp64{0, 0, 0, 65535},
                            TBpp64{65535, 65535, 65535, 65535}, TBpp64{4242, 17, 65535, 65535}};
  constexpr int kRow = 65536 + 13;
  // The blocks: four kinds, the odd pixel at each of sixteen places, three alphas for it.
  constexpr int kBlockRow = 16 * (4 * 16 * 3) + 11;
  std::vector<uint8_t> live(kRow);
  std::vector<uint32_t> cov(kRow);
  std::vector<TBpp64> dst(kRow), before(kRow);
  std::mt19937 rng(1916);
  // Under valgrind every other colour and every third fixed value, the first always.
  const size_t colourStep = size_t(testing_memcheck::MemcheckStep(4, 2));
  const size_t someStep = size_t(testing_memcheck::MemcheckStep(12, 4));
  for (int level = 0; level < 3; ++level) {
    const blt8_detail::TOver64BlockFn block = blt8_detail::Over64OpaqueBlockFor(level);
    if (block == nullptr) continue;
    for (size_t colourIndex = 0; colourIndex < std::size(kOpaque); colourIndex += colourStep) {
      const TBpp64& colour = kOpaque[colourIndex];
      for (int sweep = 0; sweep < 3; ++sweep) {  // 0: every coverage, 1: every alpha, 2: blocks
        for (size_t someIndex = 0; someIndex < std::size(kSome); someIndex += someStep) {
          const uint16_t fixed = kSome[someIndex];
          for (int i = 0; sweep == 2 && fixed == kSome[0] && i < kBlockRow; ++i) {
            const int b = i / 16, lane = i % 16, kind = b % 4, odd = (b / 4) % 16;
            const uint32_t r = rng();
            live[size_t(i)] = r % 6 != 0 || (kind == 1 && lane == odd) ? 1 : 0;
            cov[size_t(i)] = r % 10 == 0 ? 0 : r % 10 == 1 ? 65535 : rng() & 65535;
            uint32_t a = 65535;
            if (kind == 1 && lane == odd) a = (b / 64) % 3 == 0 ? 0 : (b / 64) % 3 == 1 ? 65534 : rng() & 65535;
            if (kind == 2 && live[size_t(i)] == 0) a = rng() & 65535;
            if (kind == 3) a = r % 3 == 0 ? 65535 : rng() & 65535;
            TBpp64 p = Dest64(cov[size_t(i)], a, r);
            if (r % 11 == 0) p.r = colour.r;
            before[size_t(i)] = dst[size_t(i)] = p;
          }
          if (sweep == 2 && fixed != kSome[0]) continue;
          for (int i = 0; sweep < 2 && i < kRow; ++i) {
            const uint32_t x = uint32_t(i) & 65535;
            const uint32_t v = sweep == 0 ? x : fixed, a = sweep == 0 ? fixed : x;
            cov[size_t(i)] = v;
            live[size_t(i)] = i % 7 == 3 ? 0 : 1;
            TBpp64 p = Dest64(v, a, fixed);
            if (i % 5 == 1) p.g = colour.g;
            before[size_t(i)] = dst[size_t(i)] = p;
          }
          ASSERT_NO_FATAL_FAILURE(
              CheckOver64OpaqueBlockRow(block, level, sweep == 2 ? kBlockRow : kRow, dst, before, live, cov, colour));
        }
      }
    }
  }
}

// A stroke's dabs over its own paint: blocks of sixteen whose live pixels have the colour's
// channels at any alpha, or are transparent, or are fully covered (whose quotient is the colour's
// channel without a division), beside the same blocks with one pixel that needs the quotient (a
// channel of its own, a partial alpha and coverage) at each place in turn, one channel after the
// other; dead pixels of any colour are kept. Each opaque-colour block form and each whole-row
// form is held to the reference.
TEST(Src8To64, OpaqueColourOverItsOwnPaintMatchesTheReference) {
  const TBpp64 kColours[] = {TBpp64{1000, 60000, 30000, 65535}, TBpp64{0, 0, 0, 65535},
                             TBpp64{65535, 65535, 65535, 65535}};
  constexpr int kBlocks = 2 * 16 * 3 * 4;  // with or without the odd pixel, its place, channel, kind
  constexpr int kLen = 16 * kBlocks + 5;
  std::mt19937 rng(4711);
  std::vector<uint8_t> live(kLen), src(kLen);
  std::vector<uint32_t> cov(kLen);
  std::vector<TBpp64> before(kLen), dst(kLen);
  for (const TBpp64& colour : kColours) {
    SCOPED_TRACE(colour.Value());
    for (int i = 0; i < kLen; ++i) {
      const int b = i / 16, lane = i % 16;
      const bool odd = b % 2 == 1 && lane == (b / 2) % 16;
      const int channel = (b / 32) % 3, kind = (b / 96) % 4;  // kind: how the others get C.k
      const uint32_t r = rng();
      live[size_t(i)] = odd || r % 5 != 0 ? 1 : 0;
      src[size_t(i)] = odd ? uint8_t(1 + rng() % 254) : r % 4 == 0 ? 255 : uint8_t(rng());
      cov[size_t(i)] = odd ? 1 + rng() % 65534 : r % 4 == 0 ? 65535 : rng() & 65535;
      TBpp64 p = colour;
      p.a = uint16_t(r % 3 == 0 ? 65534 : rng());
      if (kind >= 1 && r % 7 == 1) p = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), 0};
      if (kind >= 2 && r % 4 == 0) p = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng())};
      if (kind == 3 && live[size_t(i)] == 0) p = TBpp64{uint16_t(rng()), uint16_t(rng()), uint16_t(rng()), uint16_t(rng())};
      if (odd) {
        p = colour;
        p.a = uint16_t(1 + rng() % 65534);
        uint16_t* ch[3] = {&p.b, &p.g, &p.r};
        *ch[channel] = uint16_t(*ch[channel] ^ (0x5A5Au | (rng() & 0x8000u)));
      }
      // The whole-row forms take their coverage from the source bytes: 255 where it is full,
      // none where the pixel is dead.
      if (cov[size_t(i)] == 65535) src[size_t(i)] = 255;
      if (live[size_t(i)] == 0) src[size_t(i)] = 0;
      before[size_t(i)] = p;
    }
    for (int level = 0; level < 3; ++level) {
      const blt8_detail::TOver64BlockFn block = blt8_detail::Over64OpaqueBlockFor(level);
      if (block == nullptr) continue;
      dst = before;
      ASSERT_NO_FATAL_FAILURE(CheckOver64OpaqueBlockRow(block, level, kLen, dst, before, live, cov, colour));
    }
    for (int level = 1; level < 3; ++level) {
      const blt8_detail::TOver64PlainRowFn row = blt8_detail::Over64PlainOpaqueRowFor(level);
      if (row == nullptr) continue;
      for (const uint32_t op : {65535u, 40000u}) {
        dst = before;
        row(dst.data(), src.data(), kLen, colour, op);
        for (int i = 0; i < kLen; ++i) {
          ASSERT_EQ(dst[size_t(i)], RefOver64(before[size_t(i)], colour, src[size_t(i)], op))
              << "row form " << level << " op " << op << " at " << i;
        }
      }
    }
  }
}

using Kernel64 = void (*)(const CBltInfo<TBpp64>*, TBpp64*, const TBpp8*, int);

TEST(Src8To64, KernelsMatchTheirFormulas) {
  Check64("NormalDA", static_cast<Kernel64>(&CBlt8::NormalDA),
          [](TBpp64 D, TBpp64 C, uint32_t s, uint32_t O) { return RefOver64(D, C, s, O); });
  Check64("Normal", static_cast<Kernel64>(&CBlt8::Normal), BltSrc8RefNormal64);
  Check64("Mix", static_cast<Kernel64>(&CBlt8::Mix), RefMix64<false>);
  Check64("MixPA", &CBlt8::MixPA, RefMix64<true>);
  Check64("Above", static_cast<Kernel64>(&CBlt8::Above), RefAbove64);
  Check64("SubAlpha", static_cast<Kernel64>(&CBlt8::SubAlpha), RefSubAlpha64);
  Check64("SubAlpha_I", static_cast<Kernel64>(&CBlt8::SubAlpha_I), RefSubAlphaI64);
  Check64("SubAlpha2", static_cast<Kernel64>(&CBlt8::SubAlpha2), RefSubAlpha2_64);
  Check64("MaxAlpha", &CBlt8::MaxAlpha, RefMaxAlpha64);
  Check64("DotErase", static_cast<Kernel64>(&CBlt8::DotErase), RefDotErase64);
  Check64("Dot", static_cast<Kernel64>(&CBlt8::Dot), [](TBpp64 D, TBpp64 C, uint32_t s, uint32_t O) {
    if (s >= 128) PixelSet(&D, &C, uint16_t(O));
    return D;
  });
  Check64("DotDA", static_cast<Kernel64>(&CBlt8::DotDA), [](TBpp64 D, TBpp64 C, uint32_t s, uint32_t O) {
    if (s >= 128) PixelSetDA(&D, &C, uint16_t(O));
    return D;
  });
}

// The mode kernels are the generic forms with their per-pixel function: plain with the colour
// at alpha s·257, DA writing the colour on transparent pixels.
TEST(Src8To64, ModeKernelsAreTheGenericForms) {
  Check64("Screen", static_cast<Kernel64>(&CBlt8::Screen), [](TBpp64 D, TBpp64 C, uint32_t s, uint32_t O) {
    if (s == 0) return D;
    C.a = uint16_t(s * 257);
    PixelSetScreen(&D, &C, uint16_t(O));
    return D;
  });
  Check64("MulDA", static_cast<Kernel64>(&CBlt8::MulDA), [](TBpp64 D, TBpp64 C, uint32_t s, uint32_t O) {
    if (s == 0) return D;
    C.a = uint16_t(s * 257);
    if (D.a == 0) {
      D = C;
      if (O != 65535) D.a = uint16_t(BltSrc8D65535(uint64_t(C.a) * O));
    } else if (D.a == 65535) {
      PixelSetMul(&D, &C, uint16_t(O));
    } else {
      PixelSetMulDA(&D, &C, uint16_t(O));
    }
    return D;
  });
}

TEST(Src8To32, ModeKernelsUseTheCoverageAsOpacity) {
  std::mt19937 rng(5);
  std::vector<TBpp8> src(4096);
  std::vector<TBpp32> dst(4096), want(4096);
  for (int round = 0; round < 8; ++round) {
    CBltInfo<TBpp32> info;
    info.color = TBpp32::FromValue(rng());
    info.opacity = uint8_t(rng());
    for (int i = 0; i < 4096; ++i) {
      src[i].v = uint8_t(rng() % 4 == 0 ? 0 : rng());
      dst[i] = want[i] = TBpp32::FromValue(i % 5 == 0 ? rng() & 0xFFFFFF : rng());
    }
    TBpp32 P = info.color;
    P.a = uint8_t(P.a * info.opacity / 255);
    CBlt8::Overlay(&info, dst.data(), src.data(), 4096);
    for (int i = 0; i < 4096; ++i) {
      if (src[i].v != 0) PixelSetOverlay(&want[i], &P, src[i].v);
    }
    ASSERT_EQ(0, memcmp(dst.data(), want.data(), dst.size() * 4)) << "round " << round;
    for (int i = 0; i < 4096; ++i) dst[i] = want[i];
    CBlt8::HardmixDA(&info, dst.data(), src.data(), 4096);
    for (int i = 0; i < 4096; ++i) {
      const uint8_t s = src[i].v;
      if (s == 0) continue;
      if (want[i].a == 0) {
        want[i] = P;
        if (s != 255) want[i].a = uint8_t(BltSrc8D255(P.a * s));
      } else if (want[i].a == 255) {
        PixelSetHardmix(&want[i], &P, s);
      } else {
        PixelSetHardmixDA(&want[i], &P, s);
      }
    }
    ASSERT_EQ(0, memcmp(dst.data(), want.data(), dst.size() * 4)) << "round " << round;
  }
}

// ---- Single-channel rows: every (source, destination, opacity) ----

template <class Px, class Kernel, class Ref>
void CheckSingle(const char* name, Kernel kernel, Ref ref, std::initializer_list<uint32_t> colours,
                 std::initializer_list<uint32_t> opacities, uint32_t key = 0) {
  constexpr uint32_t kMax = sizeof(Px) == 1 ? 255 : 65535;
  std::vector<TBpp8> src(256 * 256);
  std::vector<Px> dst(src.size());
  for (uint32_t c : colours) {
    for (uint32_t op : opacities) {
      CBltInfo<Px> info;
      info.color.v = decltype(info.color.v)(c);
      info.opacity = decltype(info.opacity)(op);
      info.keyColor.v = decltype(info.keyColor.v)(key);
      for (uint32_t i = 0; i < src.size(); ++i) {
        src[i].v = uint8_t(i & 255);
        // Destinations sweep the whole range in 256 steps, ends included.
        dst[i].v = decltype(dst[i].v)((i >> 8) * kMax / 255);
      }
      kernel(&info, dst.data(), src.data(), int(src.size()));
      for (uint32_t i = 0; i < src.size(); ++i) {
        const uint32_t want = ref(uint32_t((i >> 8) * kMax / 255), c, i & 255, op, key);
        if (dst[i].v != want) {
          ADD_FAILURE() << name << " s=" << (i & 255) << " d=" << (i >> 8) * kMax / 255 << " op=" << op
                        << " c=" << c << " got " << dst[i].v << " want " << want;
          return;
        }
      }
    }
  }
}

using K16 = void (*)(const CBltInfo<TBpp16>*, TBpp16*, const TBpp8*, int);
using K8 = void (*)(const CBltInfo<TBpp8>*, TBpp8*, const TBpp8*, int);

TEST(Src8To16, KernelsMatchTheirFormulas) {
  const auto ops = {0u, 1u, 257u, 32768u, 65534u, 65535u};
  const auto colours = {0u, 1000u, 65535u};
  auto paint = [](uint64_t D, uint64_t C, uint64_t v) {
    return uint32_t(BltSrc8D65535(C * v + (65535 - v) * D));
  };
  CheckSingle<TBpp16>("Copy", static_cast<K16>(&CBlt8::Copy),
                      [](uint32_t, uint32_t, uint32_t s, uint32_t, uint32_t) { return s == 255 ? 65535u : s * 256; },
                      colours, ops);
  CheckSingle<TBpp16>("Normal", static_cast<K16>(&CBlt8::Normal),
                      [&](uint32_t D, uint32_t C, uint32_t s, uint32_t O, uint32_t) {
                        return s == 0 ? D : paint(D, C, RefFront16(s, O, {}));
                      },
                      colours, ops);
  CheckSingle<TBpp16>("Above", static_cast<K16>(&CBlt8::Above),
                      [&](uint32_t D, uint32_t C, uint32_t s, uint32_t O, uint32_t) {
                        if (s == 0) return D;
                        const uint32_t b = paint(D, C, RefFront16(s, O, {}));
                        return b > D ? b : D;
                      },
                      colours, ops);
  CheckSingle<TBpp16>("Mix", static_cast<K16>(&CBlt8::Mix),
                      [&](uint32_t D, uint32_t C, uint32_t s, uint32_t O, uint32_t) {
                        if (D == C) return D;
                        uint64_t v = s * 257;
                        if (O != 65535) v = BltSrc8D65535(v * O);
                        return paint(D, C, v);
                      },
                      colours, ops);
  CheckSingle<TBpp16>("Sub", static_cast<K16>(&CBlt8::Sub),
                      [](uint32_t D, uint32_t, uint32_t s, uint32_t, uint32_t) {
                        return s == 0 ? D : (D > s * 257 ? D - s * 257 : 0);
                      },
                      colours, ops);
  CheckSingle<TBpp16>("Sub_I", static_cast<K16>(&CBlt8::Sub_I),
                      [](uint32_t D, uint32_t, uint32_t s, uint32_t, uint32_t) {
                        const uint32_t v = (255 - s) * 257;
                        return s == 255 ? D : (D > v ? D - v : 0);
                      },
                      colours, ops);
  CheckSingle<TBpp16>(
      "Sub2", static_cast<K16>(&CBlt8::Sub2),
      [](uint32_t D, uint32_t, uint32_t s, uint32_t, uint32_t) {
        return s == 0 ? D : uint32_t(D - BltSrc8D65535(uint64_t(s * 257) * D));
      },
      colours, ops);
}

TEST(Src8To8, KernelsMatchTheirFormulas) {
  std::vector<uint32_t> all(256);
  for (uint32_t i = 0; i < 256; ++i) all[i] = i;
  const auto colours = {0u, 77u, 255u};
  auto mix = [](uint32_t D, uint32_t C, uint32_t w) { return BltSrc8D255(C * w + D * (255 - w)); };
  struct Case {
    const char* name;
    K8 kernel;
    std::function<uint32_t(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t)> ref;
  };
  const Case cases[] = {
      {"Copy", static_cast<K8>(&CBlt8::Copy),
       [](uint32_t, uint32_t, uint32_t s, uint32_t, uint32_t) { return s; }},
      {"And", &CBlt8::And,
       [](uint32_t D, uint32_t, uint32_t s, uint32_t, uint32_t) { return D & s; }},
      {"Or", static_cast<K8>(&CBlt8::Or),
       [](uint32_t D, uint32_t, uint32_t s, uint32_t, uint32_t) { return D | s; }},
      {"Mul", static_cast<K8>(&CBlt8::Mul),
       [](uint32_t D, uint32_t, uint32_t s, uint32_t, uint32_t) { return BltSrc8D255(D * s); }},
      {"Normal", static_cast<K8>(&CBlt8::Normal),
       [&](uint32_t D, uint32_t C, uint32_t s, uint32_t O, uint32_t) {
         if (s == 0) return D;
         if (O == 255 && s == 255) return C;
         return mix(D, C, O == 255 ? s : BltSrc8D255(O * s));
       }},
      {"Add", static_cast<K8>(&CBlt8::Add),
       [](uint32_t D, uint32_t, uint32_t s, uint32_t O, uint32_t) {
         return std::min(255u, D + BltSrc8D255(s * O));
       }},
      {"Sub", static_cast<K8>(&CBlt8::Sub),
       [](uint32_t D, uint32_t, uint32_t s, uint32_t O, uint32_t) {
         if (s == 0) return D;
         const uint32_t v = O == 255 ? s : BltSrc8D255(s * O);
         return D > v ? D - v : 0;
       }},
      {"Sub2", static_cast<K8>(&CBlt8::Sub2),
       [](uint32_t D, uint32_t, uint32_t s, uint32_t O, uint32_t) {
         if (s == 0) return D;
         const uint32_t b = O == 255 ? s : BltSrc8D255(s * O);
         return b == 255 ? 0 : D - BltSrc8D255(b * D);
       }},
      {"Sub_I", static_cast<K8>(&CBlt8::Sub_I),
       [](uint32_t D, uint32_t, uint32_t s, uint32_t O, uint32_t) {
         const uint32_t k = BltSrc8D255((255 - s) * O);
         return D > k ? D - k : 0;
       }},
      {"Above", static_cast<K8>(&CBlt8::Above),
       [&](uint32_t D, uint32_t, uint32_t s, uint32_t O, uint32_t) {
         return std::max(D, mix(D, s, O));
       }},
      {"Key", &CBlt8::Key,
       [&](uint32_t D, uint32_t, uint32_t s, uint32_t O, uint32_t K) {
         return s == K ? D : mix(D, s, O);
       }},
      {"Dot", static_cast<K8>(&CBlt8::Dot),
       [&](uint32_t D, uint32_t C, uint32_t s, uint32_t O, uint32_t) {
         return s >= 128 ? mix(D, C, O) : D;
       }},
      {"DotErase", static_cast<K8>(&CBlt8::DotErase),
       [](uint32_t D, uint32_t, uint32_t s, uint32_t O, uint32_t) {
         return s >= 128 ? (D > O ? D - O : 0) : D;
       }},
  };
  // Under valgrind the opacities at the kernels' branch points.
  const std::vector<uint32_t> opacities =
      testing_memcheck::UnderMemcheck()
          ? std::vector<uint32_t>{0, 128, 255}
          : std::vector<uint32_t>(std::begin(kSomeOpacities), std::end(kSomeOpacities));
  for (const Case& c : cases) {
    for (uint32_t colour : colours) {
      std::vector<TBpp8> src(65536), dst(65536);
      for (uint32_t op : opacities) {
        CBltInfo<TBpp8> info;
        info.color.v = uint8_t(colour);
        info.opacity = uint8_t(op);
        info.keyColor.v = uint8_t(colour);  // the key tests reuse the colours as key values
        for (uint32_t i = 0; i < 65536; ++i) {
          src[i].v = uint8_t(i & 255);
          dst[i].v = uint8_t(i >> 8);
        }
        c.kernel(&info, dst.data(), src.data(), 65536);
        for (uint32_t i = 0; i < 65536; ++i) {
          const uint32_t want = c.ref(i >> 8, colour, i & 255, op, colour);
          if (dst[i].v != want) {
            ADD_FAILURE() << c.name << " s=" << (i & 255) << " d=" << (i >> 8) << " op=" << op
                          << " c=" << colour << " got " << int(dst[i].v) << " want " << want;
            goto next_case;
          }
        }
      }
    }
  next_case:;
  }
}

// The 8-bit Normal row runs in vector lanes: every colour, and rows of every length at every
// start, against the per-pixel formula.
TEST(Src8To8, NormalRowsOfEveryLengthAndColour) {
  std::mt19937 rng(81);
  auto ref = [](uint32_t D, uint32_t C, uint32_t s, uint32_t O) {
    if (s == 0) return D;
    if (O == 255 && s == 255) return C;
    const uint32_t w = O == 255 ? s : BltSrc8D255(O * s);
    return BltSrc8D255(C * w + D * (255 - w));
  };
  std::vector<TBpp8> src(80), dst(80), before(80);
  for (int k = 0; k < 2000; ++k) {
    const int start = int(rng() % 8), n = int(rng() % 72);
    CBltInfo<TBpp8> info;
    info.color.v = uint8_t(k < 256 ? k : rng());
    info.opacity = uint8_t(rng() % 3 == 0 ? 255 : rng());
    for (size_t i = 0; i < src.size(); ++i) {
      src[i].v = uint8_t(rng() % 4 == 0 ? (rng() % 2) * 255 : rng());
      dst[i].v = before[i].v = uint8_t(rng());
    }
    CBlt8::Normal(&info, dst.data() + start, src.data() + start, n);
    for (int i = 0; i < int(dst.size()); ++i) {
      const bool in = i >= start && i < start + n;
      const uint32_t want = in ? ref(before[i].v, info.color.v, src[i].v, info.opacity) : before[i].v;
      ASSERT_EQ(want, dst[i].v) << "i " << i << " start " << start << " n " << n << " c "
                                << int(info.color.v) << " op " << int(info.opacity);
    }
  }
}

// Each form of the 8-bit Normal row this processor has, against the plain loops (level 0). The
// form over one layer value: every colour, layer value and source byte at opacities of each
// branch, with a tail past the vector steps, against the plain row over a row of that value. The
// in-place row: every (source, pixel) pair for every colour, and random rows of every length at
// every start with a guard pixel past the row. A wrong reciprocal or rounding, the wrong side of
// C = D, a lane out of order, a tail pixel or a store past the row fails.
TEST(Src8To8, EveryNormalRowFormMatchesThePlainLoops) {
  const blt8_detail::TNormalRow8Form plain = blt8_detail::NormalRow8For(0);
  const uint32_t ops[] = {0, 1, 2, 128, 204, 254, 255};
  const std::vector<uint32_t> colours = [] {
    std::vector<uint32_t> all(256);
    for (uint32_t i = 0; i < 256; ++i) all[i] = i;
    return testing_memcheck::UnderMemcheck() ? std::vector<uint32_t>{0, 1, 77, 128, 254, 255} : all;
  }();
  for (int level = 0; level <= 1; ++level) {
    const blt8_detail::TNormalRow8Form form = blt8_detail::NormalRow8For(level);
    if (form.row == nullptr) continue;
    SCOPED_TRACE(::testing::Message() << "level " << level);
    std::mt19937 rng(8108u + unsigned(level));
    // Every source byte, then a tail of 13 the vector steps leave.
    constexpr int kFlatRow = 256 + 13;
    std::vector<uint8_t> s(kFlatRow), want(kFlatRow), got(kFlatRow + 1);
    for (int i = 0; i < kFlatRow; ++i) s[size_t(i)] = uint8_t(i < 256 ? i : rng());
    for (uint32_t op : ops) {
      for (uint32_t c : colours) {
        for (uint32_t v = 0; v < 256; ++v) {
          std::fill(want.begin(), want.end(), uint8_t(v));
          plain.row(want.data(), s.data(), kFlatRow, c, op);
          std::fill(got.begin(), got.end(), uint8_t(~v));
          form.flat(got.data(), s.data(), kFlatRow, c, op, v);
          if (std::memcmp(got.data(), want.data(), kFlatRow) != 0 || got[kFlatRow] != uint8_t(~v)) {
            int i = 0;
            while (i < kFlatRow && got[size_t(i)] == want[size_t(i)]) ++i;
            ADD_FAILURE() << "flat: op " << op << " c " << c << " layer " << v << " first difference at " << i;
            return;
          }
        }
      }
    }
    if (level == 0) continue;  // the plain row is the reference itself
    std::vector<uint8_t> pairS(65536), pairD(65536), rowWant(65536);
    for (uint32_t i = 0; i < 65536; ++i) {
      pairS[i] = uint8_t(i & 255);
      pairD[i] = uint8_t(i >> 8);
    }
    for (uint32_t op : ops) {
      for (uint32_t c : colours) {
        rowWant = pairD;
        plain.row(rowWant.data(), pairS.data(), 65536, c, op);
        std::vector<uint8_t> rowGot = pairD;
        form.row(rowGot.data(), pairS.data(), 65536, c, op);
        ASSERT_EQ(rowGot, rowWant) << "row: op " << op << " c " << c;
      }
    }
    for (int k = 0; k < 3000; ++k) {
      const int start = int(rng() % 32), n = k < 200 ? k % 100 : int(rng() % 300);
      const uint32_t c = rng() % 4 == 0 ? (rng() % 2) * 255 : rng() % 256;
      const uint32_t op = rng() % 3 == 0 ? 255 : rng() % 256;
      std::vector<uint8_t> src(size_t(start + n + 1)), dst(size_t(start + n + 1));
      for (size_t i = 0; i < src.size(); ++i) {
        src[i] = uint8_t(rng() % 4 == 0 ? (rng() % 2) * 255 : rng());
        dst[i] = uint8_t(rng());
      }
      std::vector<uint8_t> ref = dst;
      plain.row(ref.data() + start, src.data() + start, n, c, op);
      form.row(dst.data() + start, src.data() + start, n, c, op);
      ASSERT_EQ(dst, ref) << "row: start " << start << " n " << n << " c " << c << " op " << op;
    }
  }
}

// The kernel over one layer value exists for the untextured Normal alone, and gives what the
// kernel gives over a row of that value.
TEST(Src8To8, FlatLayerFormOnlyForTheUntexturedNormal) {
  CImage8 texture(5, 3);
  struct Case {
    TBltType type;
    bool textured;
    bool has;
  };
  const Case cases[] = {{BLT_NORMAL, false, true}, {BLT_NORMAL, true, false}, {BLT_SUB, false, false},
                        {BLT_COPY, false, false}, {BLT_SUB2, false, false}};
  for (const Case& k : cases) {
    CBltInfo<TBpp8> info;
    info.type = k.type;
    info.color.v = 200;
    info.opacity = 204;
    if (k.textured) info.texture = &texture;
    const CBlt8::FnOnFlat8 fn = CBlt8::OnFlatFunc(&info);
    EXPECT_EQ(fn != nullptr, k.has) << "type " << k.type << " texture " << k.textured;
    if (fn == nullptr) continue;
    std::vector<TBpp8> src(300), want(300, TBpp8{90}), got(300, TBpp8{3});
    for (size_t i = 0; i < src.size(); ++i) src[i].v = uint8_t(i * 37);
    CBlt8::Normal(&info, want.data(), src.data(), 300);
    fn(&info, TBpp8{90}, got.data(), src.data(), 300);
    for (size_t i = 0; i < src.size(); ++i) ASSERT_EQ(got[i].v, want[i].v) << i;
  }
}

// 1-bit rows: the selected bits change at any bit position; every other bit of the bytes stays.
TEST(Src8To1, BitsChangeOnlyWhereTheCoverageSays) {
  using K1 = void (*)(const CBltInfo<TBpp1>*, TBpp1*, int, const TBpp8*, int);
  struct Case {
    const char* name;
    K1 kernel;
    int set;  // 1 set, 0 clear
    bool whenCovered;
  };
  const Case cases[] = {{"Or", static_cast<K1>(&CBlt8::Or), 1, true},
                        {"Dot", static_cast<K1>(&CBlt8::Dot), 1, true},
                        {"Sub", static_cast<K1>(&CBlt8::Sub), 0, true},
                        {"DotErase", static_cast<K1>(&CBlt8::DotErase), 0, true},
                        {"Sub_I", static_cast<K1>(&CBlt8::Sub_I), 0, false}};
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    for (int pos = 0; pos < 19; ++pos) {
      std::vector<TBpp8> src(37);
      for (auto& s : src) s.v = uint8_t(rng());
      src[0].v = 127;
      src[1].v = 128;
      std::vector<TBpp1> row(12);
      for (auto& b : row) b.v = uint8_t(rng());
      const std::vector<TBpp1> before = row;
      CBltInfo<TBpp1> info;
      c.kernel(&info, row.data(), pos, src.data(), int(src.size()));
      for (int b = 0; b < 96; ++b) {
        const bool old = (before[b / 8].v >> (b % 8)) & 1;
        bool want = old;
        const int i = b - pos;
        if (i >= 0 && i < int(src.size()) && (src[i].v >= 128) == c.whenCovered) want = c.set == 1;
        ASSERT_EQ(want, bool((row[b / 8].v >> (b % 8)) & 1)) << c.name << " pos " << pos << " bit " << b;
      }
    }
  }
}

// ---- Texture and falloff ----

TEST(Src8Coverage, TextureStepMatchesItsFormulaEverywhere) {
  for (int mode = -1; mode <= 3; ++mode) {
    for (uint32_t k : {0u, 1u, 128u, 254u, 255u}) {
      for (uint32_t t = 0; t < 256; ++t) {
        for (uint32_t v = 0; v < 256; ++v) {
          if (mode < 0 || mode > 2) continue;  // the cursor is never built for other modes
          ASSERT_EQ(BltSrc8RefTexture(v, t, mode, k, 1),
                    blt8_detail::TextureStep<1>(v, t, mode, k));
          const uint32_t v16 = v * 257 - (v & 1) * 100;
          ASSERT_EQ(BltSrc8RefTexture(v16, t, mode, k, 257),
                    blt8_detail::TextureStep<257>(v16, t, mode, k));
        }
      }
    }
  }
  // Worked values: a white texture leaves the coverage, a black one at full density removes it.
  EXPECT_EQ(200u, blt8_detail::TextureStep<1>(200, 255, 1, 255));
  EXPECT_EQ(0u, blt8_detail::TextureStep<1>(200, 0, 1, 255));
  EXPECT_EQ(0u, blt8_detail::TextureStep<257>(65535, 0, 1, 255));
}

// The dab kernels with a texture cursor built by hand (a 5 x 1 texture row entered at 3), before
// and after the falloff, against the references.
TEST(Src8Coverage, DabKernelsApplyTextureAndFalloffInOrder) {
  CAirBrushTable table;
  table.Create(20.0, 65535, 0, 1.0);
  table.SetCenter(30.7, 12.2);
  const uint8_t texRow[5] = {0, 60, 128, 200, 255};
  std::mt19937 rng(3);
  for (int mode = 0; mode <= 2; ++mode) {
    for (bool first : {false, true}) {
      for (uint32_t k : {255u, 100u}) {
        CBltInfo<TBpp64> info;
        info.color = TBpp64{100, 40000, 65535, 50000};
        info.opacity = 50000;
        info.textureFirst = first;
        info.falloff = &table;
        info.x = 5;
        info.y = 20;
        blt8_detail::TCoverage<true, true> cov;
        cov.tex = blt8_detail::TTexCursor{texRow, 5, 3, mode, k};
        ASSERT_TRUE(blt8_detail::MakeFalloff(&info, &cov.fall));
        std::vector<TBpp8> src(64);
        std::vector<TBpp64> dst(64), want(64);
        for (int i = 0; i < 64; ++i) {
          src[i].v = uint8_t(rng());
          dst[i] = want[i] = TBpp64::FromValue(uint64_t(rng()) << 32 | rng());
          if (i % 7 == 0) dst[i].a = want[i].a = 0;
        }
        blt8_detail::Over64Loop<false>(cov, &info, dst.data(), src.data(), 64);
        for (int i = 0; i < 64; ++i) {
          RefTex x;
          x.tex = true;
          x.t = texRow[(3 + i) % 5];
          x.mode = mode;
          x.k = k;
          x.first = first;
          x.fall = true;
          const int64_t dx = 5 + i - 30, dy = 20 - 12;
          const int64_t d2 = dx * dx + dy * dy;
          x.weight = d2 < 400 ? table.table[4 * d2 / 20] : ~uint64_t{0};
          want[i] = RefOver64(want[i], info.color, src[i].v, info.opacity, x);
        }
        ASSERT_EQ(0, memcmp(dst.data(), want.data(), 64 * 8)) << mode << first << k;

        CBltInfo<TBpp32> info32;
        info32.color = TBpp32{9, 99, 199, 240};
        info32.opacity = 200;
        blt8_detail::TCoverage<true, false> cov32;
        cov32.tex = blt8_detail::TTexCursor{texRow, 5, 3, mode, k};
        std::vector<TBpp32> d32(64), w32(64);
        for (int i = 0; i < 64; ++i) d32[i] = w32[i] = TBpp32::FromValue(rng());
        blt8_detail::Over32Loop<false>(cov32, &info32, d32.data(), src.data(), 64);
        for (int i = 0; i < 64; ++i) {
          RefTex x;
          x.tex = true;
          x.t = texRow[(3 + i) % 5];
          x.mode = mode;
          x.k = k;
          w32[i] = RefOver32(w32[i], info32.color, src[i].v, 200, x);
        }
        ASSERT_EQ(0, memcmp(d32.data(), w32.data(), 64 * 4)) << mode << first << k;
      }
    }
  }
}

// Rows of every short length, with and without texture, against the reference, at both depths:
// the 8-bit dab's vector blocks take eight pixels and the rest goes one by one; the 16-bit dab
// in an opaque colour runs whole rows sixteen lanes a step with the last step masked. Half the
// colours are opaque; the pixels either side of the row must stay as they were.
template <class P>
void CheckDabRowsOfEveryLength(uint32_t seed) {
  constexpr bool kWide = sizeof(P) == 8;
  constexpr uint32_t kMax = kWide ? 65535 : 255;
  const uint8_t texRow[7] = {0, 60, 128, 200, 255, 3, 90};
  std::mt19937 rng(seed);
  const auto guard = [] {
    P g;
    std::memset(static_cast<void*>(&g), 0x5A, sizeof g);
    return g;
  }();
  for (int n = 0; n <= 300; n += (n < 40 ? 1 : 37)) {
    for (bool tex : {false, true}) {
      CBltInfo<P> info;
      const uint64_t raw = uint64_t(rng()) << 32 | rng();
      info.color = P::FromValue(static_cast<decltype(info.color.Value())>(raw));
      if (rng() % 2 != 0) info.color.a = decltype(info.color.a)(kMax);
      info.opacity = decltype(info.opacity)(rng() % 3 == 0 ? kMax : rng() & kMax);
      std::vector<TBpp8> src(static_cast<size_t>(n));
      std::vector<P> dst(static_cast<size_t>(n) + 2), want;
      for (int i = 0; i < n; ++i) {
        src[size_t(i)].v = uint8_t(rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? 255 : rng());
        const uint64_t d = uint64_t(rng()) << 32 | rng();
        P& p = dst[size_t(i) + 1];
        p = P::FromValue(static_cast<decltype(p.Value())>(d));
        if (rng() % 3 == 0) p.a = decltype(p.a)(rng() % 2 ? 0 : kMax);
      }
      dst.front() = dst.back() = guard;
      want = dst;
      blt8_detail::TCoverage<true, false> cov;
      cov.tex = blt8_detail::TTexCursor{texRow, 7, 2, 0, 180};
      if (!tex) {
        CBlt8::NormalDA(&info, dst.data() + 1, src.data(), n);
      } else if constexpr (kWide) {
        blt8_detail::Over64Loop<false>(cov, &info, dst.data() + 1, src.data(), n);
      } else {
        blt8_detail::Over32Loop<false>(cov, &info, dst.data() + 1, src.data(), n);
      }
      for (int i = 0; i < n; ++i) {
        RefTex x;
        x.tex = tex;
        x.t = texRow[(2 + i) % 7];
        x.mode = 0;
        x.k = 180;
        P& w = want[size_t(i) + 1];
        if constexpr (kWide) {
          w = RefOver64(w, info.color, src[size_t(i)].v, info.opacity, x);
        } else {
          w = RefOver32(w, info.color, src[size_t(i)].v, info.opacity, x);
        }
      }
      for (size_t i = 0; i < dst.size(); ++i) {
        ASSERT_EQ(want[i], dst[i]) << sizeof(P) * 8 << " bits, n " << n << " at " << int(i) - 1
                                   << " texture " << tex << " opacity " << info.opacity;
      }
    }
  }
}

TEST(Src8Coverage, DabRowsOfEveryLength) {
  CheckDabRowsOfEveryLength<TBpp32>(9);
  CheckDabRowsOfEveryLength<TBpp64>(10);
}

// Through the record: the texture is read with wrap-around at (x + i + textureX, y + textureY),
// negative offsets included; the image's own PixelGetLoop is the reference read.
TEST(Src8Coverage, TextureThroughTheRecord) {
  CImage8 paper(13, 5);  // not a power of two: the wrap divides
  std::mt19937 rng(17);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 13; ++x) paper.PixelAddress(x, y)->v = uint8_t(rng());
  }
  CImage8 pow2(8, 4);  // powers of two: the wrap masks
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) pow2.PixelAddress(x, y)->v = uint8_t(rng());
  }
  CAirBrushTable table;
  table.Create(30.0, 65535, 1, 1.0);
  table.SetCenter(-5.5, 7.0);
  constexpr int n = 70;
  std::vector<TBpp8> src(n);
  for (auto& v : src) v.v = uint8_t(rng() % 5 == 0 ? 0 : rng());
  for (const CImage8* tex : {&paper, &pow2}) {
    for (int mode = 0; mode <= 3; ++mode) {
      for (bool first : {false, true}) {
        for (bool falloff : {false, true}) {
          const int x0 = int(rng() % 200) - 100, y0 = int(rng() % 200) - 100;
          const int tx = int(rng() % 100) - 50, ty = int(rng() % 100) - 50;
          const uint32_t k = rng() % 2 ? 255 : rng() % 256;
          auto texAt = [&](int i) {
            RefTex x;
            x.tex = mode <= 2;
            x.t = tex->PixelGetLoop(x0 + i + tx, y0 + ty).v;
            x.mode = mode;
            x.k = k;
            x.first = first;
            x.fall = falloff;
            const int64_t dx = x0 + i - table.centerIX, dy = y0 - table.centerIY;
            const int64_t d2 = dx * dx + dy * dy;
            x.weight = d2 < table.radiusSq ? table.table[4 * d2 / table.radiusInt] : ~uint64_t{0};
            return x;
          };
          auto setup = [&](auto& info) {
            info.texture = tex;
            info.textureMode = mode;
            info.textureDensity = int32_t(k);
            info.textureX = tx;
            info.textureY = ty;
            info.textureFirst = first;
            info.falloff = falloff ? &table : nullptr;
            info.x = x0;
            info.y = y0;
          };
          SCOPED_TRACE(testing::Message() << "mode " << mode << " first " << first << " falloff "
                                          << falloff << " at " << x0 << "," << y0);
          CBltInfo<TBpp64> i64;
          setup(i64);
          i64.type = BLT_NORMAL_DA;
          i64.color = TBpp64{5, 50000, 1234, 60000};
          i64.opacity = 45000;
          std::vector<TBpp64> d64(n), w64(n);
          for (int i = 0; i < n; ++i) d64[i] = w64[i] = TBpp64::FromValue(uint64_t(rng()) << 32 | rng());
          Blt(&i64, src.data(), 0, d64.data(), 0, n);
          for (int i = 0; i < n; ++i) w64[i] = RefOver64(w64[i], i64.color, src[i].v, i64.opacity, texAt(i));
          ASSERT_EQ(0, memcmp(d64.data(), w64.data(), n * 8));

          // 32-bit rows read the texture but no falloff.
          CBltInfo<TBpp32> i32;
          setup(i32);
          i32.type = BLT_NORMAL_DA;
          i32.color = TBpp32{5, 50, 123, 200};
          i32.opacity = 190;
          std::vector<TBpp32> d32(n), w32(n);
          for (int i = 0; i < n; ++i) d32[i] = w32[i] = TBpp32::FromValue(rng());
          Blt(&i32, src.data(), 0, d32.data(), 0, n);
          for (int i = 0; i < n; ++i) {
            RefTex x = texAt(i);
            x.fall = false;
            w32[i] = RefOver32(w32[i], i32.color, src[i].v, i32.opacity, x);
          }
          ASSERT_EQ(0, memcmp(d32.data(), w32.data(), n * 4));

          // 16-bit density: Normal has the whole front end, Sub2 the texture step alone.
          CBltInfo<TBpp16> i16;
          setup(i16);
          i16.color.v = 50000;
          i16.opacity = 40000;
          std::vector<TBpp16> d16(n), w16(n);
          for (int i = 0; i < n; ++i) d16[i] = w16[i] = TBpp16{uint16_t(rng())};
          i16.type = BLT_NORMAL;
          Blt(&i16, src.data(), 0, d16.data(), 0, n);
          i16.type = BLT_SUB2;
          Blt(&i16, src.data(), 0, d16.data(), 0, n);
          for (int i = 0; i < n; ++i) {
            if (src[i].v == 0) continue;
            const uint64_t v = RefFront16(src[i].v, 40000, texAt(i));
            uint64_t D = BltSrc8D65535(50000 * v + (65535 - v) * w16[i].v);
            RefTex x = texAt(i);
            const uint64_t v2 =
                x.tex ? BltSrc8RefTexture(src[i].v * 257, x.t, mode, k, 257) : src[i].v * 257;
            D = D - BltSrc8D65535(v2 * D);
            w16[i].v = uint16_t(D);
          }
          ASSERT_EQ(0, memcmp(d16.data(), w16.data(), n * 2));

          // 8-bit Normal: texture step, no falloff.
          CBltInfo<TBpp8> i8;
          setup(i8);
          i8.type = BLT_NORMAL;
          i8.color.v = 200;
          i8.opacity = 150;
          std::vector<TBpp8> d8(n), w8(n);
          for (int i = 0; i < n; ++i) d8[i] = w8[i] = TBpp8{uint8_t(rng())};
          Blt(&i8, src.data(), 0, d8.data(), 0, n);
          for (int i = 0; i < n; ++i) {
            if (src[i].v == 0) continue;
            RefTex x = texAt(i);
            const uint32_t v = x.tex ? BltSrc8RefTexture(src[i].v, x.t, mode, k, 1) : src[i].v;
            const uint32_t w = BltSrc8D255(150 * v);
            w8[i].v = uint8_t(BltSrc8D255(200 * w + w8[i].v * (255 - w)));
          }
          ASSERT_EQ(0, memcmp(d8.data(), w8.data(), n));
        }
      }
    }
  }
}

// Through the record: a pixel outside the falloff radius gets no coverage (but, on a transparent
// pixel, still takes the colour at alpha 0).
TEST(Src8Coverage, FalloffThroughTheRecord) {
  CAirBrushTable table;
  table.Create(4.0, 65535, 2, 1.0);  // linear ramp: weight grows toward the rim
  table.SetCenter(10.0, 3.0);
  CBltInfo<TBpp64> info;
  info.type = BLT_NORMAL_DA;
  info.color = TBpp64{1, 2, 3, 65535};
  info.falloff = &table;
  info.x = 4;
  info.y = 3;
  std::vector<TBpp8> src(12, TBpp8{255});
  std::vector<TBpp64> dst(12);
  Blt(&info, src.data(), 0, dst.data(), 0, 12);
  for (int i = 0; i < 12; ++i) {
    const int64_t dx = 4 + i - 10;
    const uint64_t want = dx * dx < 16 ? BltSrc8D65535(65535 * table.table[4 * dx * dx / 4]) : 0;
    EXPECT_EQ(want, dst[i].a) << "pixel " << i;
    EXPECT_EQ(1, dst[i].b);
  }
  // An empty table weights nothing.
  CAirBrushTable empty;
  info.falloff = &empty;
  std::vector<TBpp64> plain(12);
  Blt(&info, src.data(), 0, plain.data(), 0, 12);
  EXPECT_EQ(65535, plain[0].a);
}

TEST(Src8Coverage, AirBrushTableWorkedValues) {
  uint64_t* t = CDistanceTable::CreateGaussTable(10, 255, 0, 1);
  ASSERT_NE(nullptr, t);
  EXPECT_EQ(255u, t[0]);
  EXPECT_EQ(45u, t[10]);
  for (int i = 40; i < 60; ++i) EXPECT_EQ(0u, t[i]);
  free(t);
  t = CDistanceTable::CreateGaussTable(10, 255, 2, 1);
  EXPECT_EQ(127u, t[10]);
  EXPECT_EQ(255u, t[59]);
  free(t);
  EXPECT_EQ(nullptr, CDistanceTable::CreateGaussTable(1e12, 255, 0, 1));
  EXPECT_DOUBLE_EQ(1.0, CDistanceTable::Gauss(0, 1));
  EXPECT_NEAR(0.3246, CDistanceTable::Gauss2(0.5, 1), 1e-4);
  CAirBrushTable a;
  a.Create(0.5, 255, 0, 2.0);
  EXPECT_EQ(1, a.radiusInt);
  EXPECT_EQ(1, a.radiusSq);
  a.SetCenter(-3.7, 2.9);
  EXPECT_EQ(-3, a.centerIX);
  EXPECT_EQ(2, a.centerIY);
}

// ---- Edge cases of the dispatch ----

TEST(Src8Edges, CopyAndFallbacks) {
  const TBpp8 s{0};
  CBltInfo<TBpp32> i32;
  i32.color = TBpp32{1, 2, 3, 200};
  const TBpp32 d32{50, 60, 70, 80};
  EXPECT_EQ((TBpp32{1, 2, 3, 0}), BlendTest(&i32, &d32, &s));  // copy writes alpha 0 too
  i32.type = TBltType(999);                                   // falls back to Normal
  const TBpp8 full{255};
  EXPECT_EQ((TBpp32{1, 2, 3, 80}), BlendTest(&i32, &d32, &full));
  // Into 64-bit rows type 0 composites like NormalDA.
  CBltInfo<TBpp64> i64;
  const TBpp64 d64{};
  EXPECT_EQ((TBpp64{0, 0, 0, 65535}), BlendTest(&i64, &d64, &full));
  // 64-bit Normal leaves transparent pixels; 32-bit Normal paints their colour.
  i64.type = BLT_NORMAL;
  EXPECT_EQ(d64, BlendTest(&i64, &d64, &full));
  i32.type = BLT_NORMAL;
  const TBpp32 clear{};
  EXPECT_EQ((TBpp32{1, 2, 3, 0}), BlendTest(&i32, &clear, &full));
  // 32-bit NormalDA writes C exactly only with an opaque colour.
  i32.type = BLT_NORMAL_DA;
  i32.color = TBpp32{10, 20, 30, 255};
  const TBpp32 half{200, 200, 200, 128};
  EXPECT_EQ(i32.color, BlendTest(&i32, &half, &full));
  // 16-bit copy.
  CBltInfo<TBpp16> i16;
  const TBpp16 d16{};
  const TBpp8 s254{254};
  EXPECT_EQ(65535, BlendTest(&i16, &d16, &full).v);
  EXPECT_EQ(65024, BlendTest(&i16, &d16, &s254).v);
  // 64-bit SubAlpha scales by 256.
  i64.type = BLT_SUB_ALPHA;
  const TBpp64 opaque{0, 0, 0, 65535};
  EXPECT_EQ(511, BlendTest(&i64, &opaque, &s254).a);
  // A null row or a non-positive count writes nothing.
  TBpp32 row[2] = {d32, d32};
  Blt(&i32, static_cast<const TBpp8*>(nullptr), 0, row, 0, 2);
  Blt(&i32, &full, 0, row, 0, 0);
  Blt(&i32, &full, 0, row, 0, -3);
  EXPECT_EQ(d32, row[0]);
}

// ---- Stretch and fills ----

TEST(Src8Stretch, NearestNeighbourByType) {
  // The caller keeps start + j·step inside the row: 6 pixels at up to 1.5 steps reach index 7.
  const TBpp8 src[8] = {{0}, {100}, {255}, {7}, {128}, {0}, {254}, {1}};
  CBltInfo<TBpp32> info;
  info.color = TBpp32{1, 2, 3, 250};
  info.opacity = 200;
  for (int type : {BLT_COPY, BLT_NORMAL, BLT_NORMAL_DA, BLT_ADD}) {
    info.type = TBltType(type);
    for (int step : {0, 0x8000, 0x10000, 0x18000}) {
      TBpp32 dst[9], want[9];
      for (int j = 0; j < 9; ++j) dst[j] = want[j] = TBpp32{90, 80, 70, uint8_t(j * 30)};
      BltStr(&info, src, dst, 1, 6, 0x4000, 4, step);
      for (int j = 0; j < 6; ++j) {
        const uint32_t s = src[(0x4000 + j * step) >> 16].v;
        TBpp32& D = want[1 + j];
        if (type == BLT_COPY) {
          D = info.color;
          D.a = uint8_t(s);
        } else if (type == BLT_NORMAL && s != 0) {
          const uint32_t m = BltSrc8D255(s * 200);
          if (m == 255) {
            D = info.color;
          } else {
            PixelSet(&D, &info.color, uint8_t(m));
          }
        } else if (type == BLT_NORMAL_DA && s != 0) {
          PixelSetDA(&D, &info.color, uint8_t(BltSrc8D255(s * 200)));
        }
      }
      ASSERT_EQ(0, memcmp(dst, want, sizeof dst)) << "type " << type << " step " << step;
    }
  }
}

TEST(Src8Fill, RunFills) {
  CBltInfo<TBpp8> info;
  info.color.v = 100;
  for (int type : {BLT_COPY, BLT_NORMAL, BLT_NORMAL_DA, BLT_ABOVE, BLT_SUB}) {
    for (uint32_t op : {255u, 128u, 0u}) {
      info.type = TBltType(type);
      info.opacity = uint8_t(op);
      TBpp8 row[8];
      for (int i = 0; i < 8; ++i) row[i].v = uint8_t(i * 36);
      Fill(&info, row, 2, 4);
      for (int i = 0; i < 8; ++i) {
        const uint32_t D = uint32_t(i * 36);
        uint32_t want = D;
        if (i >= 2 && i < 6) {
          if (type == BLT_NORMAL || type == BLT_NORMAL_DA) {
            want = op == 255 ? 100 : BltSrc8D255(D * (255 - op) + 100 * op);
          } else if (type == BLT_ABOVE) {
            want = std::max(D, op == 255 ? 100u : BltSrc8D255(op * 100));
          } else {
            want = 100;
          }
        }
        EXPECT_EQ(want, row[i].v) << "type " << type << " op " << op << " pixel " << i;
      }
    }
  }
}

TEST(Src8Fill, SpanEndsAreTakenBeforeClamping) {
  struct Case {
    double x0, x1;
    int width;
    std::vector<int> m;  // expected opacity per pixel (-1 unchanged), at O = 200
  };
  const uint32_t O = 200;
  auto m = [&](uint32_t cov) { return int(BltSrc8D255(cov * O)); };
  const Case cases[] = {
      {2.5, 2.5, 8, {-1, -1, 0, -1, -1, -1, -1, -1}},
      {2.25, 2.75, 8, {-1, -1, m(127), -1, -1, -1, -1, -1}},
      {1.5, 4.25, 8, {-1, m(128), int(O), int(O), m(63), -1, -1, -1}},
      {4.25, 1.5, 8, {-1, m(128), int(O), int(O), m(63), -1, -1, -1}},
      {-3.5, 1.5, 8, {int(O), m(127), -1, -1, -1, -1, -1, -1}},
      {5.5, 12.0, 8, {-1, -1, -1, -1, -1, m(128), int(O), int(O)}},
      {-2.0, -0.5, 8, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {8.0, 9.0, 8, {-1, -1, -1, -1, -1, -1, -1, -1}},
      {-1e300, 1e300, 4, {int(O), int(O), int(O), int(O), -1, -1, -1, -1}},
      {std::nan(""), 3.0, 8, {-1, -1, -1, -1, -1, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    CBltInfo<TBpp8> info;
    info.color.v = 250;
    info.opacity = uint8_t(O);
    TBpp8 row[8];
    for (auto& p : row) p.v = 10;
    FillAA(&info, row, c.width, c.x0, c.x1);
    for (int i = 0; i < 8; ++i) {
      const int want =
          c.m[i] < 0 ? 10
                     : (c.m[i] == 255 ? 250 : int(BltSrc8D255(250 * c.m[i] + 10 * (255 - c.m[i]))));
      EXPECT_EQ(want, row[i].v) << c.x0 << ".." << c.x1 << " pixel " << i;
    }
  }
}

// ---- Threads: rows painted from several threads equal the serial result ----

TEST(Src8KernelsThreads, RowsFromManyThreadsMatchTheSerialResult) {
  constexpr int W = 513, H = 96;
  CAirBrushTable table;
  table.Create(200.0, 65535, 1, 1.5);
  table.SetCenter(250.0, 40.0);
  std::mt19937 rng(21);
  std::vector<TBpp8> mask(W * H);
  for (auto& m : mask) m.v = uint8_t(rng());
  std::vector<TBpp64> base64(W * H);
  std::vector<TBpp32> base32(W * H);
  for (int i = 0; i < W * H; ++i) {
    base64[i] = TBpp64::FromValue(uint64_t(rng()) << 32 | rng());
    base32[i] = TBpp32::FromValue(rng());
  }
  const int types64[] = {BLT_NORMAL_DA, BLT_MIX, BLT_ABOVE, BLT_SCREEN_DA};
  const int types32[] = {BLT_NORMAL_DA, BLT_NORMAL, BLT_SUB_ALPHA, BLT_OVERLAY_DA};
  auto paint = [&](int threads, std::vector<TBpp64>& out64, std::vector<TBpp32>& out32) {
    out64 = base64;
    out32 = base32;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
      pool.emplace_back([&, t] {
        for (int y = t; y < H; y += threads) {
          for (int k = 0; k < 4; ++k) {
            CBltInfo<TBpp64> i64;  // each thread its own record, as the drivers do
            i64.type = TBltType(types64[k]);
            i64.color = TBpp64{1000, 2000, 60000, 50000};
            i64.opacity = 40000;
            i64.falloff = &table;
            i64.x = 0;
            i64.y = y;
            Blt(&i64, mask.data() + y * W, 0, out64.data() + y * W, 0, W);
            CBltInfo<TBpp32> i32;
            i32.type = TBltType(types32[k]);
            i32.color = TBpp32{10, 20, 250, 200};
            i32.opacity = 180;
            i32.linear = k == 0;
            Blt(&i32, mask.data() + y * W, 0, out32.data() + y * W, 0, W);
          }
        }
      });
    }
    for (auto& th : pool) th.join();
  };
  std::vector<TBpp64> serial64, par64;
  std::vector<TBpp32> serial32, par32;
  paint(1, serial64, serial32);
  for (int threads : {2, 16}) {
    paint(threads, par64, par32);
    EXPECT_EQ(0, memcmp(serial64.data(), par64.data(), serial64.size() * 8)) << threads;
    EXPECT_EQ(0, memcmp(serial32.data(), par32.data(), serial32.size() * 4)) << threads;
  }
}

}  // namespace
}  // namespace kelm
