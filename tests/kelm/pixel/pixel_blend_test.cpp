// The per-pixel blend functions against a slow reference written directly from the formulas
// (signed 64-bit arithmetic, every step spelled out, no templates), plus the worked values.
#include "kelm/pixel/pixel_blend.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/memcheck.h"

namespace {

using kelm::TBpp32;
using kelm::TBpp64;

// ------------------------------------------------------------------------------------------
// Reference
// ------------------------------------------------------------------------------------------

enum Mode {
  // The order is a contract. kFns is indexed by these values, IsHsl needs kHue to kLuminosity side
  // by side, and the separable sweeps run from kAdd to kHardmix, which leaves kNormal and kInv
  // out. kModeCount must stay last.
  kNormal, kAdd, kAdd2, kSub, kMul, kDiv, kOverlay, kScreen, kLight, kDark, kDiff, kExclusion,
  kDodge, kBurn, kDodgeLinear, kBurnLinear, kSoftLight, kHardLight, kHue, kSaturation, kColor,
  kLuminosity, kHardmix, kInv, kModeCount
};

// Channels in the order B, G, R, A, as wide signed values.
using PixelBlendCh = std::array<int64_t, 4>;

// Division by m with shifts: for 8 bits, 254 gives (255 + 0) >> 8 = 0 and 255 gives (256 + 1) >> 8
// = 1. The inverse mode passes negative x, where the right shift rounds down: -2 gives -1 and
// -65025 gives -255.
int64_t RDiv(int64_t x, int64_t m) {
  return m == 255 ? (x + 1 + ((x + 1) >> 8)) >> 8 : (x + 1 + ((x + 1) >> 16)) >> 16;
}

// Both depths are widened to one signed type, so a single comparison serves them and intermediate
// results can go below zero or above the channel range.
PixelBlendCh ToCh(const TBpp32& p) { return {p.b, p.g, p.r, p.a}; }
PixelBlendCh ToCh(const TBpp64& p) { return {p.b, p.g, p.r, p.a}; }

// Single precision and the grouping of the terms matter here: the result is truncated and compared
// for equality, so a differently rounded last bit can move it by one step.
int64_t RefSoftLight16(int64_t d, int64_t s) {
  float D = float(d) / 65535.0f, S = float(s) / 65535.0f, t;
  if (S >= 0.5f) {
    float q = D == 0.0f ? 0.0f : std::sqrt(D);
    t = (D + D) * (1.0f - S) + ((S + S) - 1.0f) * q;
  } else {
    t = (D + D) * S + ((1.0f - (S + S)) * D) * D;
  }
  return int64_t(t * 65535.0f);
}

// The upper branch is 1 - 2(1 - D)(1 - S), written as a product with -2 plus 1. With d 0 and s
// 65535 the product is 0 and the result 65535. Keep the order of operations, as in the soft light
// reference.
int64_t RefHardLight16(int64_t d, int64_t s) {
  float D = float(d) / 65535.0f, S = float(s) / 65535.0f, t;
  if (S >= 0.5f) {
    t = ((1.0f - D) * -2.0f) * (1.0f - S) + 1.0f;
  } else {
    t = S * (D + D);
  }
  return int64_t(t * 65535.0f);
}

// The mode table, one channel.
int64_t RefF(Mode mode, int64_t d, int64_t s, int64_t m) {
  // For 8 bits unit is 256 and half is 128. The quotient modes scale by unit rather than m, which
  // pairs with the s + 1 and unit - s divisors below.
  const int64_t unit = m + 1, half = (m + 1) / 2;
  switch (mode) {
    case kAdd:
    case kDodgeLinear: return std::min(m, d + s);
    case kSub: return std::max<int64_t>(0, d - s);
    case kMul: return RDiv(d * s, m);
    // The divisor s + 1 cannot be zero, and a full s leaves d as it is: d · 256 / 256. With s 0
    // any d above 0 is clipped to m.
    case kDiv: return std::min(m, d * unit / (s + 1));
    case kOverlay:
      // The factor 2m + 1 - 2d is 1, not 0, at full d. So d 255 over s 0 gives 255 - 255 / 255 =
      // 254, while d 128 over s 0 gives 255 - 255 = 0.
      return d >= half ? m - RDiv((m - s) * (2 * m + 1 - 2 * d), m) : RDiv(2 * d * s, m);
    case kScreen: return m - RDiv((m - s) * (m - d), m);
    case kLight: return std::max(d, s);
    case kDark: return std::min(d, s);
    case kDiff: return std::abs(d - s);
    case kExclusion: return d + s - RDiv(2 * d * s, m);
    // s is at most m, so the divisor is at least 1. At full s any d above 0 saturates and d 0
    // stays 0.
    case kDodge: return std::min(m, d * unit / (unit - s));
    // Dodge's mirror image on the inverted destination. With d 155 and s 127 it is 100 · 256 / 128
    // = 200, and 255 - 200 = 55. A full d stays full even under s 0, since its numerator is 0.
    case kBurn: return m - std::min(m, (m - d) * unit / (s + 1));
    case kBurnLinear: return std::max<int64_t>(0, d + s - m);
    case kSoftLight:
      if (m == 65535) return RefSoftLight16(d, s);
      if (s >= 128) {
        // The root is cut to an integer before it is weighted: d 64 gives 127.75, so 127. At s 255
        // the other term vanishes and the result is that root.
        const int64_t sq = int64_t(std::sqrt(d / 255.0) * 255.0);
        return RDiv((2 * s - 255) * sq, m) + RDiv(2 * d * (255 - s), m);
      }
      // The divisions are nested and each truncates, so they cannot be merged. For numerators this
      // large the shift form can fall one short: 255 · 255 · 255 gives 65024, so d 255 under s 0
      // comes out as 254.
      return RDiv(RDiv((255 - 2 * s) * d * d, m), m) + RDiv(2 * d * s, m);
    case kHardLight:
      if (m == 65535) return RefHardLight16(d, s);
      return s >= 128 ? 255 - RDiv(2 * (255 - s) * (255 - d), m) : RDiv(2 * s * d, m);
    case kHardmix: return d + s >= m ? m : 0;
    // Normal, add2, inverse and the HSL modes are worked out by the callers and must not get here.
    // Failing the test keeps a new mode without a formula from passing as 0.
    default: ADD_FAILURE() << "no table entry for mode " << mode; return 0;
  }
}

// A range test on the enum, so an enumerator put between kHue and kLuminosity would count as HSL.
bool IsHsl(Mode mode) { return mode >= kHue && mode <= kLuminosity; }

// HSL result (R, G, B order returned as B, G, R in Ch positions 0..2); false: hue mode on a grey
// destination when the grey test applies.
bool RefHsl(Mode mode, const PixelBlendCh& d, const PixelBlendCh& s, int64_t m, bool greyTest,
            PixelBlendCh* r) {
  // The conversions are the library's own, RGB2HCL and HCL2RGB. This reference therefore checks
  // which components are exchanged and how the result is blended, not the colour conversion
  // itself.
  float dh, dc, dl, sh, sc, sl;
  const float fm = float(m);
  kelm::RGB2HCL(float(d[2]) / fm, float(d[1]) / fm, float(d[0]) / fm, &dh, &dc, &dl);
  kelm::RGB2HCL(float(s[2]) / fm, float(s[1]) / fm, float(s[0]) / fm, &sh, &sc, &sl);
  // RGB2HCL marks a colour without hue by -1. The return comes before r is written, so a caller
  // that gets false must not use r.
  if (mode == kHue && greyTest && dh == -1.0f) return false;
  // The destination's components are the starting point and each mode replaces its own from the
  // source. Hue, for example, keeps the destination's c and l.
  float h = dh, c = dc, l = dl;
  if (mode == kHue) h = sh;
  if (mode == kSaturation) c = sc;
  if (mode == kColor) h = sh, c = sc;
  if (mode == kLuminosity) l = sl;
  uint64_t rr, gg, bb;
  kelm::HCL2RGB(h, c, l, &rr, &gg, &bb, uint64_t(m));
  const int64_t mask = m;  // the pixel forms keep the low 8 or 16 bits
  (*r)[0] = int64_t(bb) & mask;
  (*r)[1] = int64_t(gg) & mask;
  (*r)[2] = int64_t(rr) & mask;
  return true;
}

PixelBlendCh RefPlain(Mode mode, PixelBlendCh d, const PixelBlendCh& s, int64_t op, int64_t m,
                      bool oldAdd) {
  // Normal and inverse have their own arithmetic; the other modes share the path below: find e,
  // compute the mode's result, mix it in by e. No branch writes d[3], because the plain forms keep
  // the destination's alpha.
  if (mode == kNormal) {
    if (m == 255) {
      if (op == 0 || s[3] == 0) return d;
      if (s[3] == 255 && op == 255) return {s[0], s[1], s[2], d[3]};
      // Opacity and source alpha combine into one strength. Opacity 128 with alpha 255 gives e =
      // 128, so d 0 under s 255 becomes 255 · 128 / 255 = 128.
      const int64_t e = RDiv(op * s[3], m);
      for (int i = 0; i < 3; ++i) d[i] = RDiv(d[i] * (255 - e) + s[i] * e, m);
      return d;
    }
    if (s[3] == 65535 && op == 65535) return {s[0], s[1], s[2], d[3]};
    // There is no early return for zero strength here. With e 0 each channel is d · 65535 / 65535,
    // which gives d back exactly.
    const int64_t e = op == 65535 ? s[3] : RDiv(s[3] * op, m);
    for (int i = 0; i < 3; ++i) d[i] = RDiv(d[i] * (65535 - e) + s[i] * e, m);
    return d;
  }
  if (mode == kInv) {
    const int64_t e = RDiv(s[3] * op, m);
    for (int i = 0; i < 3; ++i) {
      // k is the strength scaled by how dark the source is, so white gives 0 and changes nothing.
      // Black at full strength gives k 255: d 100 becomes 100 + 55 · 255 / 255 = 155. Above half
      // the added term is negative, and d 255 ends at 0.
      const int64_t k = RDiv((m - s[i]) * e, m);
      d[i] = d[i] + RDiv((m - 2 * d[i]) * k, m);
    }
    return d;
  }
  const int64_t e = RDiv(op * s[3], m);
  // Small strengths also end here: opacity 10 with source alpha 20 gives 200 / 255 = 0.
  if (e == 0) return d;
  // The source is scaled by e first and the sum clipped afterwards. With d 200, s 100 and opacity
  // 128 that is 200 + 50 = 250, while the table's add clips 300 to 255 and then mixes to 227.
  if (mode == kAdd2 || (mode == kAdd && oldAdd)) {
    for (int i = 0; i < 3; ++i) d[i] = std::min(m, d[i] + RDiv(s[i] * e, m));
    return d;
  }
  PixelBlendCh r{};
  if (IsHsl(mode)) {
    if (!RefHsl(mode, d, s, m, true, &r)) return d;
  } else {
    for (int i = 0; i < 3; ++i) r[i] = RefF(mode, d[i], s[i], m);
  }
  for (int i = 0; i < 3; ++i) d[i] = e == m ? r[i] : RDiv(d[i] * (m - e) + r[i] * e, m);
  return d;
}

PixelBlendCh RefDA8(Mode mode, PixelBlendCh d, const PixelBlendCh& s, int64_t op, bool oldAdd) {
  const int64_t m = 255;
  // E is the undivided source strength, up to 65025, and e the same cut to 8 bits. Both are
  // needed: weights and alpha use E, the overlap and the mixing use e.
  const int64_t E = op * s[3], e = RDiv(E, m), da = RDiv(d[3] * 255, m);
  if (mode == kNormal) {
    // A is the resulting alpha times 255: source cover plus destination cover minus their overlap.
    // Opacity 255 with both alphas 128 gives 32640 + 32640 - 16384 = 48896, so alpha 191.
    const int64_t A = E + d[3] * 255 - e * da;
    if (A == 0) return d;
    // F is the part of the destination that still shows. E + F equals A, so the colour is a true
    // weighted mean and stays within the channel range.
    const int64_t F = (255 - e) * da;
    for (int i = 0; i < 3; ++i)
      if (d[i] != s[i]) d[i] = (s[i] * E + d[i] * F) / A;
    d[3] = RDiv(A, m);
    return d;
  }
  if (mode == kInv) {
    const int64_t A = (255 - E / 255) * d[3] + E;
    if (A == 0) return d;
    const int64_t F = ((65025 - E) / 255) * d[3];
    // w weighs the inverted colour v against the normally composited n. It is 0 on a transparent
    // destination, which then takes the source colour, and 255 on an opaque one, where the result
    // equals the plain form.
    const int64_t w = d[3] * (A / 255) / 255;
    for (int i = 0; i < 3; ++i) {
      const int64_t v = d[i] + RDiv((255 - 2 * d[i]) * RDiv((255 - s[i]) * e, m), m);
      const int64_t n = (E * s[i] + F * d[i]) / A;
      d[i] = (n * (255 - w) + v * w) / 255;
    }
    d[3] = A / 255;
    return d;
  }
  const int64_t A = E + d[3] * 255 - e * da;
  // A is 0 only when neither side covers anything. The pixel is left alone, and the divisions by A
  // below are never reached with 0.
  if (A == 0) return d;
  PixelBlendCh r{};
  const bool add2 = mode == kAdd2 || (mode == kAdd && oldAdd);
  if (add2) {
    for (int i = 0; i < 3; ++i) r[i] = std::min<int64_t>(255, d[i] + RDiv(e * s[i], m));
  } else {
    if (IsHsl(mode)) {
      // The grey test is off, so RefHsl fills r in every case and its return value can be ignored.
      // Hue onto grey is composited at 8 bits.
      RefHsl(mode, d, s, m, false, &r);
    } else {
      for (int i = 0; i < 3; ++i) r[i] = RefF(mode, d[i], s[i], m);
    }
    // Add2 skips this mix because its source was already scaled by e. Mixing again would apply the
    // strength twice.
    if (e < 255)
      for (int i = 0; i < 3; ++i) r[i] = RDiv((255 - e) * d[i] + r[i] * e, m);
  }
  // w says how far the mode's result counts against plain compositing, since a mode needs a
  // destination to act on. On an opaque destination A runs from 65025 to 65279, so w is 255 or 256
  // and r stands. At destination alpha 0 it is 0 and the source colour is taken.
  int64_t w = (A + 510) >> 8;
  if (d[3] != 255) w = RDiv(w * d[3], m);
  if (w < 255) {
    const int64_t F = (255 - e) * da;
    for (int i = 0; i < 3; ++i) {
      const int64_t n = (s[i] * E + d[i] * F) / A;
      r[i] = RDiv(r[i] * w + n * (255 - w), m);
    }
  }
  return {r[0], r[1], r[2], RDiv(A, m)};
}

PixelBlendCh RefDA16(Mode mode, PixelBlendCh d, const PixelBlendCh& s, int64_t op, bool oldAdd) {
  const int64_t m = 65535;
  const int64_t E = op * s[3], e = RDiv(E, m), da = RDiv(d[3] * 65535, m);
  if (mode == kInv) {
    // Our choice for 16-bit channels: the exact-division formula of 8 bits, scaled.
    const int64_t A = (m - E / m) * d[3] + E;
    if (A == 0) return d;
    const int64_t F = ((m * m - E) / m) * d[3];
    const int64_t w = d[3] * (A / m) / m;
    for (int i = 0; i < 3; ++i) {
      const int64_t v = d[i] + RDiv((m - 2 * d[i]) * RDiv((m - s[i]) * e, m), m);
      const int64_t n = (E * s[i] + F * d[i]) / A;
      d[i] = (n * (m - w) + v * w) / m;
    }
    d[3] = A / m;
    return d;
  }
  // Unlike 8 bits, alpha and weights are cut to 16 bits before the colours are divided. A tiny
  // source on a transparent pixel can thus reach a = 0 and change nothing: opacity 1 with alpha
  // 65534 does.
  const int64_t a = RDiv(E + d[3] * 65535 - e * da, m);
  if (a == 0) return d;
  const int64_t F = RDiv((65535 - e) * da, m);
  if (mode == kNormal) {
    // The rounded weights need not add up to a, so an equal channel would drift without the test
    // below. Opacity 2 and source alpha 62258 over alpha 32768 give e 1, F 32767 and a 32769: a
    // shared 40000 would become 39998.
    for (int i = 0; i < 3; ++i)
      if (d[i] != s[i]) d[i] = (s[i] * e + d[i] * F) / a;
    d[3] = a;
    return d;
  }
  PixelBlendCh r{};
  const bool add2 = mode == kAdd2 || (mode == kAdd && oldAdd);
  if (add2) {
    for (int i = 0; i < 3; ++i) r[i] = std::min(m, d[i] + RDiv(e * s[i], m));
  } else {
    if (IsHsl(mode)) {
      // Here hue onto grey returns the pixel untouched, alpha included, unlike the 8-bit form.
      if (!RefHsl(mode, d, s, m, mode == kHue, &r)) return d;
    } else {
      for (int i = 0; i < 3; ++i) r[i] = RefF(mode, d[i], s[i], m);
    }
    if (e < 65535)
      for (int i = 0; i < 3; ++i) r[i] = RDiv((65535 - e) * d[i] + r[i] * e, m);
  }
  // On an opaque destination a is 65535, so no compositing is mixed in.
  const int64_t w = d[3] == 65535 ? a : RDiv(d[3] * a, m);
  if (w < 65535) {
    for (int i = 0; i < 3; ++i) {
      const int64_t n = (s[i] * e + d[i] * F) / a;
      r[i] = RDiv(r[i] * w + n * (65535 - w), m);
    }
  }
  return {r[0], r[1], r[2], a};
}

// ------------------------------------------------------------------------------------------
// The functions under test, by mode
// ------------------------------------------------------------------------------------------

struct Fns {
  // Also the parameterised test's name, so it must be a valid identifier part and unique. p8 and
  // p16 are the forms that keep alpha, da8 and da16 those that also update it.
  const char* name;
  void (*p8)(TBpp32*, const TBpp32*, unsigned char);
  void (*da8)(TBpp32*, const TBpp32*, unsigned char);
  void (*p16)(TBpp64*, const TBpp64*, unsigned short);
  void (*da16)(TBpp64*, const TBpp64*, unsigned short);
};

// The library overloads each name by pixel type, and the type of the member being initialised
// picks the overload. One name therefore fills both depths.
#define FNS(Name) \
  {#Name, kelm::PixelSet##Name, kelm::PixelSet##Name##DA, kelm::PixelSet##Name, kelm::PixelSet##Name##DA}

// Rows must follow enum Mode. A swapped row would compare a function with another mode's
// reference, and a row left out would leave null pointers at the end.
const Fns kFns[kModeCount] = {
    {"Normal", kelm::PixelSet, kelm::PixelSetDA, kelm::PixelSet, kelm::PixelSetDA},
    FNS(Add), FNS(Add2), FNS(Sub), FNS(Mul), FNS(Div), FNS(Overlay), FNS(Screen), FNS(Light),
    FNS(Dark), FNS(Diff), FNS(Exclusion), FNS(Dodge), FNS(Burn), FNS(DodgeLinear),
    FNS(BurnLinear), FNS(SoftLight), FNS(HardLight), FNS(HslHue), FNS(HslSaturation),
    FNS(HslColor), FNS(HslLuminosity), FNS(Hardmix), FNS(Inv),
};

#undef FNS

// Channel values that matter (ends, the branch points of the formulas) mixed with random ones.
struct Gen {
  std::mt19937 rng;
  int64_t m;
  explicit Gen(uint32_t seed, int64_t max) : rng(seed), m(max) {}
  int64_t Value() {
    // Six of the sixteen picks are fixed values: the ends, their neighbours and both sides of the
    // half-way branch (127 and 128 for 8 bits). The other ten draw from the whole range.
    const uint32_t pick = rng() % 16;
    const int64_t half = (m + 1) / 2;
    switch (pick) {
      case 0: return 0;
      case 1: return m;
      case 2: return half;
      case 3: return half - 1;
      case 4: return 1;
      case 5: return m - 1;
      default: return int64_t(rng() % uint32_t(m + 1));
    }
  }
};

template <class Px>
Px FromCh(const PixelBlendCh& c) {
  using T = decltype(Px{}.b);
  // The casts narrow silently, so the values must already lie in the channel range, as Gen's do.
  return Px{T(c[0]), T(c[1]), T(c[2]), T(c[3])};
}

std::string Show(const PixelBlendCh& c) {
  return "(" + std::to_string(c[0]) + "," + std::to_string(c[1]) + "," + std::to_string(c[2]) +
         "," + std::to_string(c[3]) + ")";
}

// where() names the case; it is called only on a failure, since building that text for every
// one of the millions of cases cost more than the blends themselves.
template <class Where>
void CheckRange(const PixelBlendCh& r, int64_t m, const Where& where) {
  // A failed ASSERT leaves only this function; the calling test carries on to its own comparison.
  for (int64_t v : r) ASSERT_TRUE(v >= 0 && v <= m) << where() << " result " << Show(r);
}

// The add switch is global, and a failed ASSERT returns early from a test, so the reset has to sit
// in a destructor. It sets false rather than the earlier value, so guards must not be nested.
class OldAddGuard {
 public:
  explicit OldAddGuard(bool on) { kelm::SetUseOldPixelAdd(on); }
  ~OldAddGuard() { kelm::SetUseOldPixelAdd(false); }
};

// Every mode, plain and DA, both depths, against the reference on random and edge pixels; add
// with the old-add switch off and on.
class PixelBlendModes : public testing::TestWithParam<int> {};

TEST_P(PixelBlendModes, MatchesReference) {
  const int mode = GetParam();
  for (bool oldAdd : {false, true}) {
    OldAddGuard guard(oldAdd);
    {
      // Only kAdd reads the switch in the reference, so the other modes run once.
      if (oldAdd && mode != kAdd) continue;
      const Fns& f = kFns[mode];
      const int n = (IsHsl(Mode(mode)) ? 20000 : 60000) /
                    kelm::testing_memcheck::MemcheckStep(60000, 4000);
      // Fixed seeds per mode make a failing case repeatable. Both passes of kAdd see the same
      // pixels, and the braced initialisers below draw their values from left to right.
      Gen g8(1234 + mode, 255), g16(5678 + mode, 65535);
      for (int i = 0; i < n; ++i) {
        PixelBlendCh d{g8.Value(), g8.Value(), g8.Value(), g8.Value()};
        PixelBlendCh s{g8.Value(), g8.Value(), g8.Value(), g8.Value()};
        const int64_t op = g8.Value();
        const auto at8 = [&] {
          return std::string(f.name) + " 8-bit d=" + Show(d) + " s=" + Show(s) +
                 " op=" + std::to_string(op);
        };
        const TBpp32 sp = FromCh<TBpp32>(s);
        TBpp32 dp = FromCh<TBpp32>(d);
        f.p8(&dp, &sp, uint8_t(op));
        const PixelBlendCh want = RefPlain(Mode(mode), d, s, op, 255, oldAdd);
        CheckRange(want, 255, at8);
        ASSERT_EQ(ToCh(dp), want) << "plain " << at8();
        // The plain call wrote into dp, so the DA form needs a fresh destination.
        dp = FromCh<TBpp32>(d);
        f.da8(&dp, &sp, uint8_t(op));
        const PixelBlendCh wantDA = RefDA8(Mode(mode), d, s, op, oldAdd);
        CheckRange(wantDA, 255, at8);
        ASSERT_EQ(ToCh(dp), wantDA) << "DA " << at8();

        // d and s are reused for 16 bits. at8 holds them by reference and would describe the wrong
        // case from here on.
        d = {g16.Value(), g16.Value(), g16.Value(), g16.Value()};
        s = {g16.Value(), g16.Value(), g16.Value(), g16.Value()};
        const int64_t op16 = g16.Value();
        const auto at16 = [&] {
          return std::string(f.name) + " 16-bit d=" + Show(d) + " s=" + Show(s) +
                 " op=" + std::to_string(op16);
        };
        const TBpp64 sq = FromCh<TBpp64>(s);
        TBpp64 dq = FromCh<TBpp64>(d);
        f.p16(&dq, &sq, uint16_t(op16));
        const PixelBlendCh want16 = RefPlain(Mode(mode), d, s, op16, 65535, oldAdd);
        CheckRange(want16, 65535, at16);
        ASSERT_EQ(ToCh(dq), want16) << "plain " << at16();
        dq = FromCh<TBpp64>(d);
        f.da16(&dq, &sq, uint16_t(op16));
        const PixelBlendCh wantDA16 = RefDA16(Mode(mode), d, s, op16, oldAdd);
        CheckRange(wantDA16, 65535, at16);
        ASSERT_EQ(ToCh(dq), wantDA16) << "DA " << at16();
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(PixelBlend, PixelBlendModes, testing::Range(0, int(kModeCount)),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(kFns[info.param].name);
                         });

// The mode table over every (d, s) pair of 8-bit channels at full strength onto an opaque
// destination, where plain and DA must both give exactly B(d, s).
TEST(PixelBlend, SeparableModesExhaustiveAtFullStrength) {
  // Under valgrind every d against a spread of s that keeps both ends.
  const int sStep = kelm::testing_memcheck::MemcheckStep(256, 32);
  for (int mode = kAdd; mode <= kHardmix; ++mode) {
    // RefF works on one channel at a time and has no entry for these modes.
    if (IsHsl(Mode(mode)) || mode == kAdd2) continue;
    for (int d = 0; d < 256; ++d) {
      // The start shifts with d, so neighbouring rows test different s. With a step of 8, d 3
      // visits 3, 11 and so on to 251, then 252 to 255 one by one.
      for (int s = d % sStep; s < 256; s += (s == 0 || s + sStep >= 256) ? 1 : sStep) {
        const int64_t want = RefF(Mode(mode), d, s, 255);
        ASSERT_TRUE(want >= 0 && want <= 255) << kFns[mode].name << " d=" << d << " s=" << s;
        const TBpp32 sp{uint8_t(s), uint8_t(s), uint8_t(s), 255};
        // Green holds the complement of d, so a function that mixed up its channels would fail on
        // one of the two comparisons.
        TBpp32 dp{uint8_t(d), uint8_t(255 - d), uint8_t(d), 255};
        TBpp32 dd = dp;
        kFns[mode].p8(&dp, &sp, 255);
        kFns[mode].da8(&dd, &sp, 255);
        ASSERT_EQ(dp.b, want) << kFns[mode].name << " d=" << d << " s=" << s;
        ASSERT_EQ(dd.b, want) << kFns[mode].name << " DA d=" << d << " s=" << s;
        ASSERT_EQ(dp.g, RefF(Mode(mode), 255 - d, s, 255)) << kFns[mode].name;
        ASSERT_EQ(dd.a, 255);
      }
    }
  }
}

// 16-bit results stay inside 0..65535 for a dense sweep, floats included.
TEST(PixelBlend, SixteenBitModesStayInRange) {
  // Every value near both ends of the range, a sweep between them; under valgrind narrower ends
  // and a coarser sweep.
  const int64_t band = kelm::testing_memcheck::UnderMemcheck() ? 20 : 300;
  // The steps for d and s differ by 8, so the two do not run through the same values.
  const int64_t wide = 97 * kelm::testing_memcheck::MemcheckStep(16, 2);
  const auto next = [band](int64_t v, int64_t step) {
    return v + (v < band || v > 65535 - band ? 1 : step);
  };
  for (int mode = kAdd; mode <= kHardmix; ++mode) {
    if (IsHsl(Mode(mode)) || mode == kAdd2) continue;
    for (int64_t d = 0; d <= 65535; d = next(d, wide)) {
      for (int64_t s = 0; s <= 65535; s = next(s, wide - 8)) {
        const TBpp64 sp{uint16_t(s), uint16_t(s), uint16_t(s), 65535};
        TBpp64 dp{uint16_t(d), uint16_t(d), uint16_t(d), 65535};
        kFns[mode].p16(&dp, &sp, 65535);
        ASSERT_EQ(int64_t(dp.b), RefF(Mode(mode), d, s, 65535)) << kFns[mode].name << " " << d << " " << s;
        // The pixel field is 16 bits wide and would hide an overflow by wrapping. The range is
        // therefore checked on the wide reference value.
        const int64_t want = RefF(Mode(mode), d, s, 65535);
        ASSERT_TRUE(want >= 0 && want <= 65535) << kFns[mode].name << " " << d << " " << s;
      }
    }
  }
}

// Opacity 0 or source alpha 0 leaves every pixel, alpha included, as it was.
TEST(PixelBlend, ZeroOpacityOrSourceAlphaChangesNothing) {
  const TBpp32 d8{10, 200, 130, 77};
  const TBpp64 d16{1000, 52000, 33000, 20000};
  for (const Fns& f : kFns) {
    // Pass 0 has opacity 0 under a visible source, pass 1 full opacity under a source of alpha 0.
    // The partial destination alpha makes the DA forms run their division: A and F are both 255 ·
    // 77, so each colour comes back exactly.
    for (int which = 0; which < 2; ++which) {
      const TBpp32 s8{90, 10, 250, uint8_t(which ? 0 : 200)};
      const uint8_t op8 = which ? 255 : 0;
      const TBpp64 s16{9000, 100, 65000, uint16_t(which ? 0 : 40000)};
      const uint16_t op16 = which ? 65535 : 0;
      TBpp32 p = d8;
      f.p8(&p, &s8, op8);
      EXPECT_EQ(p, d8) << f.name;
      p = d8;
      f.da8(&p, &s8, op8);
      EXPECT_EQ(p, d8) << f.name << " DA";
      TBpp64 q = d16;
      f.p16(&q, &s16, op16);
      EXPECT_EQ(q, d16) << f.name;
      q = d16;
      f.da16(&q, &s16, op16);
      EXPECT_EQ(q, d16) << f.name << " DA";
    }
  }
}

// ------------------------------------------------------------------------------------------
// Worked values
// ------------------------------------------------------------------------------------------

struct Worked {
  // One value serves all three colour channels of an opaque destination. want is the resulting
  // channel.
  Mode mode;
  uint8_t d, s, sA, op;
  uint8_t want;
};

TEST(PixelBlend, WorkedValues8) {
  const Worked cases[] = {
      {kNormal, 0, 255, 255, 128, 128},
      {kOverlay, 255, 0, 255, 255, 254},  // 511 - 2d, not 510 - 2d
      {kOverlay, 128, 0, 255, 255, 0},
      {kOverlay, 255, 255, 255, 255, 255},
      {kSoftLight, 255, 255, 255, 255, 255},
      {kInv, 0, 0, 255, 255, 255},
      {kInv, 100, 0, 255, 255, 155},
      {kInv, 255, 0, 255, 255, 0},
      {kInv, 100, 255, 255, 255, 100},
      {kAdd, 200, 100, 255, 128, 227},  // mix(200, 255, 128)
      {kDiv, 100, 127, 255, 255, 200},  // 100·256 / 128
      {kDodge, 100, 128, 255, 255, 200},
      {kBurn, 155, 127, 255, 255, 55},
      {kHardmix, 100, 155, 255, 255, 255},
      {kHardmix, 100, 154, 255, 255, 0},
  };
  for (const Worked& c : cases) {
    const TBpp32 s{c.s, c.s, c.s, c.sA};
    TBpp32 d{c.d, c.d, c.d, 255};
    kFns[c.mode].p8(&d, &s, c.op);
    EXPECT_EQ(d.r, c.want) << kFns[c.mode].name << " d=" << int(c.d) << " s=" << int(c.s);
    EXPECT_EQ(d.a, 255);
  }
}

TEST(PixelBlend, DivisionsTruncate) {
  EXPECT_EQ(kelm::Div255(128 * 255), 128u);
  EXPECT_EQ(kelm::Div255(254), 0u);
  EXPECT_EQ(kelm::Div255(255), 1u);
  // The inverse needs these exact ends: 255 + (-255) brings a full channel to 0, and an error of
  // one would wrap it in the unsigned field.
  EXPECT_EQ(kelm::blend_detail::Depth8::DivS(-65025), -255);
  EXPECT_EQ(kelm::blend_detail::Depth16::DivS(-int64_t(65535) * 65535), -65535);
}

// The 8-bit "over" colours divide in single precision (several channels at once): for numerators
// below 2^24 and divisors up to 65025 the truncated float quotient is the integer floor. The
// critical numerators are those next to multiples of the divisor.
TEST(PixelBlend, FloatQuotientIsTheFloorForOverColours) {
  // Under valgrind a spread of divisors, the largest ones (the widest numerators) all kept.
  const uint32_t step = uint32_t(kelm::testing_memcheck::MemcheckStep(65025, 2000));
  for (uint32_t a = 1; a <= 65025; a += (a + 256 > 65025) ? 1 : step) {
    for (uint32_t k = 0; k <= 255; ++k) {
      for (uint32_t n : {k * a - 1, k * a, k * a + 1}) {
        // For k 0 the first numerator wraps around and is dropped, and quotients above 255 cannot
        // be channels. The largest numerator kept, 255 · 65025 = 16581375, is below 2^24, so each
        // converts to float exactly.
        if (n > 255 * a || (k == 0 && n == 0xFFFFFFFFu)) continue;
        ASSERT_EQ(uint32_t(float(n) / float(a)), n / a) << n << " / " << a;
      }
    }
  }
}

TEST(PixelBlend, OldAddSwitch) {
  EXPECT_FALSE(kelm::UseOldPixelAdd());
  const TBpp32 s{100, 100, 100, 255};
  TBpp32 d{200, 200, 200, 255};
  kelm::PixelSetAdd(&d, &s, 128);
  EXPECT_EQ(d.r, 227);
  {
    OldAddGuard guard(true);
    EXPECT_TRUE(kelm::UseOldPixelAdd());
    d = {200, 200, 200, 255};
    kelm::PixelSetAdd(&d, &s, 128);
    EXPECT_EQ(d.r, 250);  // min(255, 200 + div255(100·128))
    d = {200, 200, 200, 255};
    kelm::PixelSetAddDA(&d, &s, 128);
    // On an opaque destination the DA form gives the plain result.
    EXPECT_EQ(d.r, 250);
    TBpp64 q{51400, 51400, 51400, 65535};
    const TBpp64 s16{25700, 25700, 25700, 65535};
    kelm::PixelSetAdd(&q, &s16, 32896);
    // 25700 · 32896 / 65535 is 12900, so the sum is 64300 and the upper limit is not reached.
    EXPECT_EQ(q.r, 51400 + kelm::Div65535(25700ull * 32896));
  }
  EXPECT_FALSE(kelm::UseOldPixelAdd());
}

TEST(PixelBlend, NormalCopiesAtFullStrengthAndKeepsAlpha) {
  const TBpp32 s{1, 2, 3, 255};
  TBpp32 d{9, 9, 9, 40};
  kelm::PixelSet(&d, &s, 255);
  EXPECT_EQ(d, (TBpp32{1, 2, 3, 40}));
  const TBpp64 s16{100, 200, 300, 65535};
  TBpp64 q{9, 9, 9, 4000};
  kelm::PixelSet(&q, &s16, 65535);
  EXPECT_EQ(q, (TBpp64{100, 200, 300, 4000}));
}

TEST(PixelBlend, SixteenToEightNormal) {
  // e = div255((255·65535) >> 8) = 255: the high bytes are copied.
  const TBpp64 s{0x12FF, 0x3400, 0xFFFF, 65535};
  TBpp32 d{200, 200, 200, 7};
  kelm::PixelSet(&d, &s, 255);
  EXPECT_EQ(d, (TBpp32{0x12, 0x34, 0xFF, 7}));
  // Half alpha: e = div255((255·32768) >> 8) = div255(32640) = 128.
  const TBpp64 h{0, 0, 0xFF00, 32768};
  d = {0, 0, 0, 255};
  kelm::PixelSet(&d, &h, 255);
  // The high byte of 0xFF00 is 255, so red is 255 · 128 / 255 = 128.
  EXPECT_EQ(d.r, kelm::Div255(255 * 128));
  EXPECT_EQ(d.b, 0);
  // No early return: a zero-alpha source still runs the formula and changes nothing.
  const TBpp64 z{0xFF00, 0xFF00, 0xFF00, 0};
  d = {5, 6, 7, 8};
  kelm::PixelSet(&d, &z, 255);
  EXPECT_EQ(d, (TBpp32{5, 6, 7, 8}));
}

TEST(PixelBlend, NormalDAOntoTransparentAndOpaque) {
  const TBpp32 s{10, 20, 30, 255};
  TBpp32 d{200, 100, 0, 0};
  kelm::PixelSetDA(&d, &s, 255);
  // Colour stored under alpha 0 has weight 0, so the old 200 and 100 must leave no trace.
  EXPECT_EQ(d, (TBpp32{10, 20, 30, 255}));
  d = {200, 100, 0, 255};
  const TBpp32 half{10, 20, 30, 128};
  kelm::PixelSetDA(&d, &half, 255);
  EXPECT_EQ(d.a, 255);
  const TBpp64 s16{10, 20, 30, 65535};
  TBpp64 q{200, 100, 0, 0};
  kelm::PixelSetDA(&q, &s16, 65535);
  EXPECT_EQ(q, s16);
}

TEST(PixelBlend, MultiplyByWhiteChangesNothing) {
  for (uint8_t a : {1, 128, 255}) {
    const TBpp32 s{255, 255, 255, a};
    TBpp32 d{12, 34, 56, 78};
    kelm::PixelSetMul(&d, &s, 200);
    // White gives B(d, 255) = d, and mixing d with itself at any strength returns d. Alpha 78
    // shows that the plain form leaves it alone.
    EXPECT_EQ(d, (TBpp32{12, 34, 56, 78}));
  }
  const TBpp64 s16{65535, 65535, 65535, 40000};
  TBpp64 q{1200, 3400, 56000, 7800};
  kelm::PixelSetMul(&q, &s16, 50000);
  EXPECT_EQ(q, (TBpp64{1200, 3400, 56000, 7800}));
}

// Hue onto a grey destination: plain forms and the 16-bit DA form change nothing (alpha
// included); the 8-bit DA form composites it like any other pixel.
TEST(PixelBlend, HueOnGreyDestination) {
  // Fields are in the order B, G, R, A, so this is opaque red.
  const TBpp32 s{0, 0, 255, 255};
  for (uint8_t grey : {0, 17, 128, 255}) {
    TBpp32 d{grey, grey, grey, 255};
    kelm::PixelSetHslHue(&d, &s, 255);
    EXPECT_EQ(d, (TBpp32{grey, grey, grey, 255}));
  }
  const TBpp64 s16{0, 0, 65535, 65535};
  TBpp64 q{4369, 4369, 4369, 30000};
  kelm::PixelSetHslHueDA(&q, &s16, 65535);
  EXPECT_EQ(q, (TBpp64{4369, 4369, 4369, 30000}));
  q = {4369, 4369, 4369, 65535};
  kelm::PixelSetHslHue(&q, &s16, 65535);
  EXPECT_EQ(q, (TBpp64{4369, 4369, 4369, 65535}));

  // Transparent black under an opaque red: the source composited normally.
  TBpp32 d{0, 0, 0, 0};
  kelm::PixelSetHslHueDA(&d, &s, 255);
  EXPECT_EQ(d, s);
  // Half-transparent grey: alpha rises and the red mixes in.
  d = {100, 100, 100, 128};
  kelm::PixelSetHslHueDA(&d, &s, 255);
  // The opaque source makes A full, and w is 255 · 128 / 255 = 128. The colour is about half the
  // hue result and half pure red, because F is 0.
  EXPECT_EQ(d.a, 255);
  EXPECT_GT(d.r, d.g);
}

// Our choice for 16-bit inverse: the 8-bit formula scaled to 16 bits.
TEST(PixelBlend, SixteenBitInverse) {
  const TBpp64 black{0, 0, 0, 65535};
  TBpp64 q{0, 1000, 65535, 123};
  kelm::PixelSetInv(&q, &black, 65535);
  // Black at full strength inverts completely, 65535 - 1000 = 64535, and the plain form keeps
  // alpha 123.
  EXPECT_EQ(q, (TBpp64{65535, 64535, 0, 123}));
  const TBpp64 white{65535, 65535, 65535, 65535};
  q = {0, 1000, 65535, 123};
  kelm::PixelSetInv(&q, &white, 65535);
  EXPECT_EQ(q, (TBpp64{0, 1000, 65535, 123}));
  // Onto an opaque destination the DA form is the plain one.
  q = {0, 1000, 65535, 65535};
  kelm::PixelSetInvDA(&q, &black, 65535);
  EXPECT_EQ(q, (TBpp64{65535, 64535, 0, 65535}));
}

}  // namespace
