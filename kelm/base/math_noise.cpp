#include "kelm/base/math_noise.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kelm/base/target_clones.h"

namespace kelm {
namespace {

constexpr int kReference[256] = {
    151, 160, 137, 91, 90, 15, 131, 13, 201, 95, 96, 53, 194, 233, 7, 225,
    140, 36, 103, 30, 69, 142, 8, 99, 37, 240, 21, 10, 23, 190, 6, 148,
    247, 120, 234, 75, 0, 26, 197, 62, 94, 252, 219, 203, 117, 35, 11, 32,
    57, 177, 33, 88, 237, 149, 56, 87, 174, 20, 125, 136, 171, 168, 68, 175,
    74, 165, 71, 134, 139, 48, 27, 166, 77, 146, 158, 231, 83, 111, 229, 122,
    60, 211, 133, 230, 220, 105, 92, 41, 55, 46, 245, 40, 244, 102, 143, 54,
    65, 25, 63, 161, 1, 216, 80, 73, 209, 76, 132, 187, 208, 89, 18, 169,
    200, 196, 135, 130, 116, 188, 159, 86, 164, 100, 109, 198, 173, 186, 3, 64,
    52, 217, 226, 250, 124, 123, 5, 202, 38, 147, 118, 126, 255, 82, 85, 212,
    207, 206, 59, 227, 47, 16, 58, 17, 182, 189, 28, 42, 223, 183, 170, 213,
    119, 248, 152, 2, 44, 154, 163, 70, 221, 153, 101, 155, 167, 43, 172, 9,
    129, 22, 39, 253, 19, 98, 108, 110, 79, 113, 224, 232, 178, 185, 112, 104,
    218, 246, 97, 228, 251, 34, 242, 193, 238, 210, 144, 12, 191, 179, 162, 241,
    81, 51, 145, 235, 249, 14, 239, 107, 49, 192, 214, 31, 181, 199, 106, 157,
    184, 84, 204, 176, 115, 121, 50, 45, 127, 4, 150, 254, 138, 236, 205, 93,
    222, 114, 67, 29, 24, 72, 243, 141, 128, 195, 78, 66, 215, 61, 156, 180,
};

struct Doubled {
  int v[512];
  constexpr Doubled() : v() {
    for (int i = 0; i < 512; ++i) v[i] = kReference[i & 255];
  }
};
constexpr Doubled kDoubled;

// 6t^5 - 15t^4 + 10t^3: zero first and second derivatives at both cell faces.
inline double Fade(double t) { return t * t * t * (t * (t * 6 - 15) + 10); }

inline double Lerp(double t, double a, double b) { return a + t * (b - a); }

// The twelve cube-edge gradients, padded to sixteen, chosen by the low four hash bits.
inline double Grad(int hash, double x, double y, double z) {
  const int h = hash & 15;
  const double u = h < 8 ? x : y;
  const double v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
  return ((h & 1) == 0 ? u : -u) + ((h & 2) == 0 ? v : -v);
}

// Splits a coordinate into its cell index (whole part truncated toward zero, & 255) and its
// fraction (negative for negative coordinates). With a period the whole part is first reduced
// modulo it, remainder keeping the dividend's sign.
struct Axis {
  int cell = 0;
  int next = 0;
  double frac = 0;
};

inline Axis SplitAxis(double c, int period) {
  Axis a;
  int whole;
  if (c > -2147483648.0 && c < 2147483648.0) {
    whole = static_cast<int>(c);  // truncation toward zero
    a.frac = c - whole;
    if (period > 0) whole %= period;
  } else if (std::isfinite(c)) {
    // Far coordinates: reduce in doubles, where an int conversion could overflow. Whole
    // values mod 256 keep the low eight bits of their two's-complement form.
    double w = std::trunc(c);
    a.frac = c - w;
    if (period > 0) w = std::fmod(w, static_cast<double>(period));
    whole = static_cast<int>(std::fmod(w, 256.0));
  } else {
    a.frac = c - c;  // NaN: the noise of a non-number is not a number
    whole = 0;
  }
  a.cell = whole & 255;
  a.next = period > 0 ? (a.cell + 1) % period : a.cell + 1;
  return a;
}

}  // namespace

const int* PerlinPermutation() { return kDoubled.v; }

double Perlin(double x, double y, double z, int period, const int* p) {
  if (!p) p = kDoubled.v;
  const Axis ax = SplitAxis(x, period);
  const Axis ay = SplitAxis(y, period);
  const Axis az = SplitAxis(z, period);
  const double xf = ax.frac, yf = ay.frac, zf = az.frac;
  const double u = Fade(xf), v = Fade(yf), w = Fade(zf);

  const int xi = ax.cell, xn = ax.next, yi = ay.cell, yn = ay.next, zi = az.cell, zn = az.next;
  const int aaa = p[p[p[xi] + yi] + zi];
  const int aba = p[p[p[xi] + yn] + zi];
  const int aab = p[p[p[xi] + yi] + zn];
  const int abb = p[p[p[xi] + yn] + zn];
  const int baa = p[p[p[xn] + yi] + zi];
  const int bba = p[p[p[xn] + yn] + zi];
  const int bab = p[p[p[xn] + yi] + zn];
  const int bbb = p[p[p[xn] + yn] + zn];

  double x1 = Lerp(u, Grad(aaa, xf, yf, zf), Grad(baa, xf - 1, yf, zf));
  double x2 = Lerp(u, Grad(aba, xf, yf - 1, zf), Grad(bba, xf - 1, yf - 1, zf));
  const double y1 = Lerp(v, x1, x2);
  x1 = Lerp(u, Grad(aab, xf, yf, zf - 1), Grad(bab, xf - 1, yf, zf - 1));
  x2 = Lerp(u, Grad(abb, xf, yf - 1, zf - 1), Grad(bbb, xf - 1, yf - 1, zf - 1));
  const double y2 = Lerp(v, x1, x2);
  return (Lerp(w, y1, y2) + 1) * 0.5;
}

double OctavePerlin(double x, double y, double z, int octaves, double persistence, int period,
                    const int* perm) {
  double total = 0;
  double frequency = 1;
  double amplitude = 1;
  double weight = 0;
  for (int i = 0; i < octaves; ++i) {
    total += amplitude * Perlin(x * frequency, y * frequency, z * frequency, period, perm);
    weight += amplitude;
    amplitude *= persistence;
    frequency *= 2;
  }
  // The noise filter turns every value into a colour; a 0/0 here would poison the whole layer.
  if (weight == 0) return 0.5;
  return total / weight;
}

CPerlinRows::CPerlinRows(const double* xs, int n, int octaves, double persistence, const int* perm)
    : n_(std::max(n, 0)), octaves_(octaves), persistence_(persistence), perm_(perm ? perm : kDoubled.v) {
  double amplitude = 1, top = 1;
  for (int i = 0; i < octaves; ++i) {
    weight_ += amplitude;
    amplitude *= persistence;
    if (i > 0) top *= 2;
  }
  // The run form needs whole cells found by a plain conversion at every octave.
  plain_ = octaves <= 0 || octaves > 60 || weight_ == 0;
  for (int k = 0; k < n_ && !plain_; ++k) plain_ = !(xs[k] >= 0 && xs[k] * top < 2147483648.0);
  if (plain_) {
    xs_.assign(xs, xs + n_);
    return;
  }
  frac_.resize(size_t(n_) * size_t(octaves));
  fade_.resize(frac_.size());
  first_.push_back(0);
  double frequency = 1;
  for (int i = 0; i < octaves; ++i) {
    double* frac = frac_.data() + size_t(i) * size_t(n_);
    double* fade = fade_.data() + size_t(i) * size_t(n_);
    for (int k = 0; k < n_;) {
      const int whole = static_cast<int>(xs[k] * frequency);
      int end = k + 1;
      while (end < n_ && static_cast<int>(xs[end] * frequency) == whole) ++end;
      runs_.push_back(Run{k, end, whole & 255});
      const double w = static_cast<double>(whole);
      for (int j = k; j < end; ++j) {
        frac[j] = xs[j] * frequency - w;
        fade[j] = Fade(frac[j]);
      }
      k = end;
    }
    first_.push_back(int(runs_.size()));
    frequency *= 2;
  }
}

namespace {

// One octave of a row: amplitude * Perlin(x, y, 0) added to total for the points of each run,
// which share their cell and so their four corner hashes. With z = 0 the z fraction and fade are
// 0, the back face drops out of the last interpolation (y1 + 0 (y2 - y1) is y1 but for the sign
// of a zero, which the + 1 removes) and each gradient is a x + b y with a, b in {-1, 0, 1}.
// The first octave stores its term, as 0 + t is t to the bit (t is never -0: amplitude 1 times a
// sum with + 1); the last divides by the weight.
template <bool kFirst, bool kLast, class Run>
[[gnu::always_inline]] inline void PerlinOctave(const Run* run, const Run* end, const double* frac, const double* fade,
                                                double y, const int* p, double amplitude, double weight, double* total) {
  const Axis ay = SplitAxis(y, 0);
  const double yf = ay.frac, yf1 = ay.frac - 1, v = Fade(ay.frac);
  for (; run != end; ++run) {
    const int xi = run->cell, xn = xi + 1;
    const int aa = p[p[p[xi] + ay.cell]], ab = p[p[p[xi] + ay.next]];
    const int ba = p[p[p[xn] + ay.cell]], bb = p[p[p[xn] + ay.next]];
    const double aax = Grad(aa, 1, 0, 0), aay = Grad(aa, 0, 1, 0), bax = Grad(ba, 1, 0, 0), bay = Grad(ba, 0, 1, 0);
    const double abx = Grad(ab, 1, 0, 0), aby = Grad(ab, 0, 1, 0), bbx = Grad(bb, 1, 0, 0), bby = Grad(bb, 0, 1, 0);
    const double gaa0 = aay * yf, gba0 = bay * yf, gab0 = aby * yf1, gbb0 = bby * yf1;
    for (int i = run->begin; i < run->end; ++i) {
      const double xf = frac[i], xf1 = xf - 1;
      const double u = fade[i];
      const double x1 = Lerp(u, aax * xf + gaa0, bax * xf1 + gba0);
      const double x2 = Lerp(u, abx * xf + gab0, bbx * xf1 + gbb0);
      const double term = amplitude * ((Lerp(v, x1, x2) + 1) * 0.5);
      const double sum = kFirst ? term : total[i] + term;
      total[i] = kLast ? sum / weight : sum;
    }
  }
}

}  // namespace

VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void CPerlinRows::AddOctave(int octave, double y, double amplitude, double* total) const {
  const double* frac = frac_.data() + size_t(octave) * size_t(n_);
  const double* fade = fade_.data() + size_t(octave) * size_t(n_);
  const Run* const run = runs_.data() + first_[size_t(octave)];
  const Run* const end = runs_.data() + first_[size_t(octave) + 1];
  const bool first = octave == 0, last = octave == octaves_ - 1;
  if (first && last) {
    PerlinOctave<true, true>(run, end, frac, fade, y, perm_, amplitude, weight_, total);
  } else if (first) {
    PerlinOctave<true, false>(run, end, frac, fade, y, perm_, amplitude, weight_, total);
  } else if (last) {
    PerlinOctave<false, true>(run, end, frac, fade, y, perm_, amplitude, weight_, total);
  } else {
    PerlinOctave<false, false>(run, end, frac, fade, y, perm_, amplitude, weight_, total);
  }
}

void CPerlinRows::Row(double y, double* out) const {
  if (plain_) {
    for (int k = 0; k < n_; ++k) out[k] = OctavePerlin(xs_[size_t(k)], y, 0.0, octaves_, persistence_, 0, perm_);
    return;
  }
  double frequency = 1, amplitude = 1;
  for (int i = 0; i < octaves_; ++i) {
    AddOctave(i, y * frequency, amplitude, out);
    amplitude *= persistence_;
    frequency *= 2;
  }
}

void OctavePerlinRow(const double* xs, int n, double y, int octaves, double persistence, const int* perm,
                     double* out) {
  CPerlinRows(xs, n, octaves, persistence, perm).Row(y, out);
}

}  // namespace kelm
