/*
 * Shifts hue and changes saturation and lightness in several colour models. Each model is a
 * function object that holds the prepared parameters and turns one pixel into its new colour.
 * HsvTileKernel runs a model on tiled layers and HsvPlain runs it over a whole plain image; both
 * deal with the mask, so the models know nothing of it. The plain flag carried by some models
 * selects how negative hues are treated.
 */
#include "kelm/filter/filter_hsv.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "kelm/filter/color_tile_jobs.h"
#include "kelm/image/hue_degrees.h"
#include "kelm/pixel/pixel_color.h"

namespace kelm {

namespace {

template <class P>
constexpr uint32_t kHsvTop = std::is_same_v<P, TBpp32> ? 255 : 65535;

// Parameters reach int conversions: keep them where the conversion is defined.
int HsvClampedTrunc(double v) { return int(std::clamp(v, -1.0e6, 1.0e6)); }

// trunc(unit x M) as a channel. Factors below 0 (no lower bound is imposed on them) can push a
// component outside 0..1, so the result is clamped instead of wrapping.
template <class P, class F>
uint32_t HsvChannel(F unit) {
  const F v = unit * F(kHsvTop<P>);
  // Written as a negated comparison so that NaN also ends up as 0 and never reaches the integer
  // conversion.
  if (!(v > F(0))) return 0;
  return v >= F(kHsvTop<P>) ? kHsvTop<P> : uint32_t(v);
}

// Stores values that must already fit the channel, since the cast only narrows them. Alpha is left
// alone.
template <class P>
void HsvSetRGB(P& p, uint32_t r, uint32_t g, uint32_t b) {
  using C = decltype(p.r);
  p.r = C(r);
  p.g = C(g);
  p.b = C(b);
}

// Shifted hue; the plain-image forms never raise a negative one.
float HsvWrap(float h, bool plain) {
  // One correction is enough as long as the shift stays within a full turn: 350 + 30 gives 380 and
  // wraps to 20, and 10 - 30 gives -20 and wraps to 340.
  if (h >= 360.0f) h -= 360.0f;
  if (!plain && h < 0.0f) h += 360.0f;
  return h;
}

// ---- Integer HSV of 8-bit channels: hue in tenths of a degree, S per mille, V 0..255 ----
struct HsvIntModel {
  // The parameters in the model's integer units: a shift of 12.34 degrees is stored as 123, a
  // factor of 1.5 as 1500.
  int dh, fs, fv;
  bool plain;
  HsvIntModel(double hue, double saturation, double value, bool plainForm)
      : dh(HsvClampedTrunc(hue * 10)),
        fs(HsvClampedTrunc(saturation * 1000)),
        fv(HsvClampedTrunc(value * 1000)),
        plain(plainForm) {}
  TBpp32 operator()(const TBpp32& p) const {
    int h = 0, s = 0, v = 0;
    RGB2HSV_INT(p, &h, &s, &v);
    h += dh;
    if (h > 3599) h -= 3600;
    if (!plain && h < 0) h += 3600;
    // Factors below 0 would give negative S or V, which the conversion back has no colour for.
    const int s2 = int(std::clamp<int64_t>(int64_t{s} * fs / 1000, 0, 1000));
    const int v2 = int(std::clamp<int64_t>(int64_t{v} * fv / 1000, 0, 255));
    TBpp32 out = p;
    HSV2RGB_INT(h, s2, v2, &out);
    return out;
  }
};

// ---- HSV in single precision (16-bit channels), parameter products in double ----
struct HsvFloatModel {
  double hue, saturation, value;
  bool plain;
  template <class P>
  P operator()(const P& p) const {
    using hcl_detail::Unit;
    const float r = Unit(p.r), g = Unit(p.g), b = Unit(p.b);
    const float mx = std::max(r, std::max(g, b));
    float h = 0.0f, s = 0.0f;
    // Black would divide by zero here; it keeps hue and saturation 0.
    if (mx != 0.0f) {
      const float d = mx - std::min(r, std::min(g, b));
      s = d / mx;
      // With d = 0 there is no dominant channel, so a grey keeps hue 0.
      if (s != 0.0f) h = HsvHueOf(r, g, b, mx, d);
    }
    const float h2 = HsvWrap(float(double(h) + hue), plain);
    const float s2 = std::min(1.0f, float(double(s) * saturation));
    const float v2 = std::min(1.0f, float(double(mx) * value));
    float nr = v2, ng = v2, nb = v2;
    // Dividing by 60 yields the sector of the colour circle. A tiny negative hue raised by 360 can
    // round to exactly 360 in float, which would name a seventh sector, so it is taken as 0. At
    // saturation 0 the three channels simply stay at v2.
    if (s2 != 0.0f) HSV2RGB_F(h2 == 360.0f ? 0.0f : h2 / 60.0f, s2, v2, &nr, &ng, &nb);
    P out = p;
    HsvSetRGB(out, HsvChannel<P>(nr), HsvChannel<P>(ng), HsvChannel<P>(nb));
    return out;
  }
};

// ---- HLS, shared by HLS, HLS2 and HLS3 ----
struct HlsValues {
  // Hue in degrees, lightness and saturation as shares of 1.
  float h, l, s;
};

template <class P>
HlsValues HlsOf(const P& p) {
  using hcl_detail::Unit;
  const float r = Unit(p.r), g = Unit(p.g), b = Unit(p.b);
  const float mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
  HlsValues v{0.0f, (mx + mn) / 2.0f, 0.0f};
  // Greys leave before the division, whose divisor would be 0 for both black and white.
  if (mx == mn) return v;
  const float d = mx - mn;
  // The divisor is the largest spread possible at this lightness. Channels 1, 0.5 and 0.5 have l =
  // 0.75 and d = 0.5, so s = 0.5 / 0.5 = 1.
  v.s = v.l <= 0.5f ? d / (mx + mn) : d / (2.0f - mx - mn);
  v.h = HsvHueOf(r, g, b, mx, d);
  return v;
}

// Channels trunc(component x M) of hue h, lightness l and saturation s.
template <class P>
void HlsChannels(float h, float l, float s, uint32_t c[3]) {
  if (s == 0.0f) {
    c[0] = c[1] = c[2] = HsvChannel<P>(l);
    return;
  }
  // m2 is the highest and m1 the lowest channel level, placed evenly around l: for l = 0.75 and s
  // = 1 they are 1 and 0.5.
  const float m2 = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
  const float m1 = 2.0f * l - m2;
  // Red, green and blue read the same curve a third of a turn apart. The hues passed can lie below
  // 0 or above 360, so HLSValue has to accept them.
  c[0] = HsvChannel<P>(HLSValue(m1, m2, h + 120.0f));
  c[1] = HsvChannel<P>(HLSValue(m1, m2, h));
  c[2] = HsvChannel<P>(HLSValue(m1, m2, h - 120.0f));
}

// Scales lightness and saturation by plain factors, capped at 1. Because it multiplies, black
// stays black and a grey stays grey whatever the factors are.
struct HlsModel {
  double hue, lightness, saturation;
  bool plain;
  template <class P>
  P operator()(const P& p) const {
    const HlsValues v = HlsOf(p);
    const float h = HsvWrap(float(double(v.h) + hue), plain);
    const float l = std::min(1.0f, float(double(v.l) * lightness));
    const float s = std::min(1.0f, float(double(v.s) * saturation));
    uint32_t c[3];
    HlsChannels<P>(h, l, s, c);
    P out = p;
    HsvSetRGB(out, c[0], c[1], c[2]);
    return out;
  }
};

// Takes saturation as a factor like HlsModel, but applies lightness to the finished channels
// instead of l. The constructor's clamp to 0..2 is what keeps those channels in range, as nothing
// clamps them afterwards.
struct Hls2Model {
  double hue, lf, saturation;
  Hls2Model(double h, double lightness, double s) : hue(h), lf(std::clamp(lightness, 0.0, 2.0)), saturation(s) {}
  template <class P>
  P operator()(const P& p) const {
    const HlsValues v = HlsOf(p);
    const float h = HsvWrap(float(double(v.h) + hue), false);
    const float s = std::min(1.0f, float(double(v.s) * saturation));
    uint32_t c[3];
    HlsChannels<P>(h, v.l, s, c);
    constexpr double top = kHsvTop<P>;
    // Up to 1 the factor darkens toward 0, above it the rest is a share of the way to full. An
    // 8-bit channel of 100 becomes 50 at 0.5, 177 at 1.5 and 255 at 2.
    for (uint32_t& x : c) x = lf <= 1.0 ? uint32_t(x * lf) : x + uint32_t((top - x) * (lf - 1.0));
    P out = p;
    HsvSetRGB(out, c[0], c[1], c[2]);
    return out;
  }
};

// Takes lightness and saturation as signed percentages with 0 as neutral, and hue as whole
// degrees.
struct Hls3Model {
  int hue, lightness, saturation;
  float sf;
  Hls3Model(int h, int l, int s) : hue(h), lightness(l), saturation(s), sf(float(s) / 100.0f) {}
  template <class P>
  P operator()(const P& p) const {
    const HlsValues v = HlsOf(p);
    const float h = HsvWrap(float(hue) + v.h, false);
    float s = v.s;
    if (saturation > 0) {
      // A positive percentage covers that share of the remaining way to 1, a negative one removes
      // that share of s: 0.4 becomes 0.7 at 50 and 0.2 at -50.
      s = v.s + (1.0f - v.s) * sf;
    } else if (saturation < 0) {
      s = v.s + v.s * sf;
    }
    uint32_t c[3];
    HlsChannels<P>(h, v.l, s, c);
    constexpr int64_t top = kHsvTop<P>;
    for (uint32_t& x : c) {
      int64_t y = x;
      if (lightness < 0) {
        // Integer arithmetic, truncated toward zero: an 8-bit 200 becomes 100 at -50, and 200 + 55
        // * 50 / 100 = 227 at 50.
        y += y * lightness / 100;
      } else if (lightness > 0) {
        y += (top - y) * lightness / 100;
      }
      // Percentages beyond -100..100 would leave the channel's range.
      x = uint32_t(std::clamp<int64_t>(y, 0, top));
    }
    P out = p;
    HsvSetRGB(out, c[0], c[1], c[2]);
    return out;
  }
};

// A positive amount moves q toward 1 by that share, a negative one scales it by (1 + amount).
float HclPush(float q, float amount) {
  // For q = 0.2 an amount of 0.5 gives 0.6, and -0.5 gives 0.1.
  if (amount > 0.0f) return q + (1.0f - q) * amount;
  if (amount < 0.0f) return q * (1.0f + amount);
  return q;
}

// Works on hue, chroma and luma, with the last two pushed by signed shares. Luma is a component of
// its own, so a luma amount of 0 passes the pixel's y on unchanged while hue or chroma move.
struct HclModel {
  float hue, chroma, luma;
  template <class P>
  P operator()(const P& p) const {
    float h = 0.0f, c = 0.0f, y = 0.0f;
    RGB2HCL(p, &h, &c, &y);
    // A grey has no hue to shift: moving its marker would paint it red once chroma rises.
    if (h != -1.0f) h = HsvWrap(h + hue, false);
    P out = p;
    HCL2RGB(h, HclPush(c, chroma), HclPush(y, luma), out);
    return out;
  }
};

// The tile worker's pixel: alpha 0 untouched; under a partial mask each channel mixes old and
// new, at 8-bit precision or (Wide) at 16-bit precision.
template <class Model, bool Wide>
struct HsvTileKernel {
  using Params = Model;
  template <class P>
  static void Pixel(P& px, uint32_t m, const Model& model, int, int) {
    if (px.a == 0) return;
    const P n = model(px);
    // A full selection stores the model's result without a mix, so no rounding of the blend
    // enters.
    if (m == 255) {
      HsvSetRGB(px, n.r, n.g, n.b);
      return;
    }
    // Here the wide mix serves the 64-bit forms of HLS2, HLS3 and HCL; the 64-bit HSV and HLS
    // forms mix through Blend8.
    const auto mix = Wide ? Blend16 : Blend8;
    HsvSetRGB(px, mix(px.r, n.r, m), mix(px.g, n.g, m), mix(px.b, n.b, m));
  }
};

// Whole plain image; Reuse keeps the last source pixel and its result for runs of equal pixels.
template <bool Reuse, class I, class Model>
void HsvPlain(I* image, const CImage8* mask, const Model& model) {
  using P = typename I::Pixel;
  if (image == nullptr) return;
  P last{}, lastOut{};
  bool have = false;
  for (int y = 0; y < image->Height(); ++y) {
    for (int x = 0; x < image->Width(); ++x) {
      uint32_t m = 255;
      if (mask != nullptr) {
        m = mask->PixelGet(x, y).v;
        // Unselected pixels are skipped before any conversion and leave the remembered pair as it
        // is, so a run may continue after them or in the next row.
        if (m == 0) continue;
      }
      const P src = *image->PixelAddress(x, y);
      P out;
      // The model depends on the pixel value alone, so an equal source gives an equal result. The
      // have flag keeps the empty starting pair from being taken for a computed one.
      if (Reuse && have && src == last) {
        out = lastOut;
      } else {
        // There is no alpha test on this path, so transparent pixels are converted too, unlike in
        // the tile kernel.
        out = model(src);
        last = src;
        lastOut = out;
        have = true;
      }
      if (mask == nullptr) {
        *image->PixelAddress(x, y) = out;
      } else if constexpr (std::is_same_v<P, TBpp32>) {
        image->PixelSet(x, y, out, static_cast<unsigned char>(m));
      } else {
        // The 16-bit opacity is the mask value times 257, which maps 255 to 65535 and 128 to
        // 32896.
        image->PixelSet(x, y, out, static_cast<unsigned short>(m * 257));
      }
    }
  }
}

}  // namespace

void FilterHSV(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double hue, double saturation, double value) {
  RunColorTiles<HsvTileKernel<HsvIntModel, false>>(info, image, HsvIntModel(hue, saturation, value, false));
}
void FilterHSV(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double hue, double saturation, double value) {
  // 16-bit channels go through the float model, because the integer one holds V in only 256 steps.
  RunColorTiles<HsvTileKernel<HsvFloatModel, false>>(info, image, HsvFloatModel{hue, saturation, value, false});
}
void FilterHLS(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double hue, double lightness, double saturation) {
  RunColorTiles<HsvTileKernel<HlsModel, false>>(info, image, HlsModel{hue, lightness, saturation, false});
}
void FilterHLS(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double hue, double lightness, double saturation) {
  RunColorTiles<HsvTileKernel<HlsModel, false>>(info, image, HlsModel{hue, lightness, saturation, false});
}
void FilterHLS2(const CFilterInfo* info, CImageTile<CImage32, 128>& image, double hue, double lightness, double saturation) {
  RunColorTiles<HsvTileKernel<Hls2Model, false>>(info, image, Hls2Model(hue, lightness, saturation));
}
void FilterHLS2(const CFilterInfo* info, CImageTile<CImage64, 128>& image, double hue, double lightness, double saturation) {
  RunColorTiles<HsvTileKernel<Hls2Model, true>>(info, image, Hls2Model(hue, lightness, saturation));
}
void FilterHLS3(const CFilterInfo* info, CImageTile<CImage32, 128>& image, int hue, int lightness, int saturation) {
  RunColorTiles<HsvTileKernel<Hls3Model, false>>(info, image, Hls3Model(hue, lightness, saturation));
}
void FilterHLS3(const CFilterInfo* info, CImageTile<CImage64, 128>& image, int hue, int lightness, int saturation) {
  RunColorTiles<HsvTileKernel<Hls3Model, true>>(info, image, Hls3Model(hue, lightness, saturation));
}
void FilterHCL(const CFilterInfo* info, CImageTile<CImage32, 128>& image, float hue, float chroma, float luma) {
  RunColorTiles<HsvTileKernel<HclModel, false>>(info, image, HclModel{hue, chroma, luma});
}
void FilterHCL(const CFilterInfo* info, CImageTile<CImage64, 128>& image, float hue, float chroma, float luma) {
  RunColorTiles<HsvTileKernel<HclModel, true>>(info, image, HclModel{hue, chroma, luma});
}

void FilterHSV(CImage32* image, double hue, double saturation, double value) {
  HsvPlain<true>(image, nullptr, HsvIntModel(hue, saturation, value, true));
}
// A null mask is passed on and treats the whole image as selected, the same as the form without a
// mask.
void FilterHSV(CImage32* image, const CImage8* mask, double hue, double saturation, double value) {
  HsvPlain<true>(image, mask, HsvIntModel(hue, saturation, value, true));
}
void FilterHSV(CImage64* image, double hue, double saturation, double value) {
  HsvPlain<true>(image, nullptr, HsvFloatModel{hue, saturation, value, true});
}
void FilterHSV(CImage64* image, const CImage8* mask, double hue, double saturation, double value) {
  HsvPlain<true>(image, mask, HsvFloatModel{hue, saturation, value, true});
}
void FilterHLS(CImage32* image, double hue, double lightness, double saturation) {
  // Reuse is off for HLS, so each selected pixel is converted even within a run of equal ones.
  HsvPlain<false>(image, nullptr, HlsModel{hue, lightness, saturation, true});
}
void FilterHLS(CImage32* image, const CImage8* mask, double hue, double lightness, double saturation) {
  HsvPlain<false>(image, mask, HlsModel{hue, lightness, saturation, true});
}

}  // namespace kelm
