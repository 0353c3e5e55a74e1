// The 8-bit blend modes against pixman's PDF blend operators on opaque pixels at full opacity.
// There premultiplied and straight alpha coincide, so both compute the bare mode function B(d, s).
// pixman rounds its divisions where we truncate, hence "within 1" for several modes; colour
// dodge, colour burn and soft light use other formulas on purpose (256-scaled quotients, the
// square-root soft light), and those differences are pinned on named pairs below.
#include <pixman.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "kelm/pixel/pixel_blend.h"

namespace {

using kelm::TBpp32;
using Fn = void (*)(TBpp32*, const TBpp32*, unsigned char);

// dst = src OP dst, through pixman. pixman's regions are 16-bit, so long runs are laid out as
// an image of rows of 1024 or 1000 pixels.
std::vector<TBpp32> PixmanComposite(pixman_op_t op, const std::vector<TBpp32>& src,
                                    std::vector<TBpp32> dst) {
  const int n = int(src.size());
  const int w = n % 1024 == 0 ? std::min(n, 1024) : n % 1000 == 0 ? std::min(n, 1000) : n;
  const int h = n / w;
  EXPECT_EQ(w * h, n);
  pixman_image_t* s = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, w, h, reinterpret_cast<uint32_t*>(const_cast<TBpp32*>(src.data())), w * 4);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h,
                                               reinterpret_cast<uint32_t*>(dst.data()), w * 4);
  pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
  pixman_image_unref(s);
  pixman_image_unref(d);
  return dst;
}

std::vector<TBpp32> Ours(Fn fn, const std::vector<TBpp32>& src, std::vector<TBpp32> dst) {
  for (size_t i = 0; i < src.size(); ++i) fn(&dst[i], &src[i], 255);
  return dst;
}

// All 65,536 (d, s) pairs, each channel a different arrangement of the pairs; opaque.
void AllPairs(std::vector<TBpp32>* src, std::vector<TBpp32>* dst) {
  for (int d = 0; d < 256; ++d) {
    for (int s = 0; s < 256; ++s) {
      dst->push_back(TBpp32{uint8_t(d ^ 0x5A), uint8_t(s), uint8_t(d), 255});
      src->push_back(TBpp32{uint8_t(s ^ 0xA5), uint8_t(d), uint8_t(s), 255});
    }
  }
}

int MaxDiff(const std::vector<TBpp32>& a, const std::vector<TBpp32>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    worst = std::max({worst, std::abs(a[i].b - b[i].b), std::abs(a[i].g - b[i].g),
                      std::abs(a[i].r - b[i].r), std::abs(a[i].a - b[i].a)});
  }
  return worst;
}

struct Agreement {
  const char* name;
  pixman_op_t op;
  Fn plain, da;
  int tolerance;
};

TEST(PixmanOracle, SeparableModesAllPairs) {
  const Agreement cases[] = {
      {"darken", PIXMAN_OP_DARKEN, kelm::PixelSetDark, kelm::PixelSetDarkDA, 0},
      {"lighten", PIXMAN_OP_LIGHTEN, kelm::PixelSetLight, kelm::PixelSetLightDA, 0},
      {"difference", PIXMAN_OP_DIFFERENCE, kelm::PixelSetDiff, kelm::PixelSetDiffDA, 0},
      {"multiply", PIXMAN_OP_MULTIPLY, kelm::PixelSetMul, kelm::PixelSetMulDA, 1},
      {"screen", PIXMAN_OP_SCREEN, kelm::PixelSetScreen, kelm::PixelSetScreenDA, 1},
      {"overlay", PIXMAN_OP_OVERLAY, kelm::PixelSetOverlay, kelm::PixelSetOverlayDA, 1},
      {"exclusion", PIXMAN_OP_EXCLUSION, kelm::PixelSetExclusion, kelm::PixelSetExclusionDA, 1},
      {"hard light", PIXMAN_OP_HARD_LIGHT, kelm::PixelSetHardLight, kelm::PixelSetHardLightDA, 1},
  };
  std::vector<TBpp32> src, dst;
  AllPairs(&src, &dst);
  for (const Agreement& c : cases) {
    const std::vector<TBpp32> want = PixmanComposite(c.op, src, dst);
    EXPECT_LE(MaxDiff(Ours(c.plain, src, dst), want), c.tolerance) << c.name;
    // Onto an opaque destination at full strength the DA form is the bare mode too.
    EXPECT_LE(MaxDiff(Ours(c.da, src, dst), want), c.tolerance) << c.name << " DA";
  }
}

TEST(PixmanOracle, HslModesRandomColours) {
  const Agreement cases[] = {
      {"hue", PIXMAN_OP_HSL_HUE, kelm::PixelSetHslHue, kelm::PixelSetHslHueDA, 1},
      {"saturation", PIXMAN_OP_HSL_SATURATION, kelm::PixelSetHslSaturation,
       kelm::PixelSetHslSaturationDA, 1},
      {"color", PIXMAN_OP_HSL_COLOR, kelm::PixelSetHslColor, kelm::PixelSetHslColorDA, 1},
      {"luminosity", PIXMAN_OP_HSL_LUMINOSITY, kelm::PixelSetHslLuminosity,
       kelm::PixelSetHslLuminosityDA, 1},
  };
  std::mt19937 rng(20261214);
  std::vector<TBpp32> src(300000), dst(300000);
  for (size_t i = 0; i < src.size(); ++i) {
    src[i] = TBpp32::FromValue(rng() | 0xFF000000u);
    dst[i] = TBpp32::FromValue(rng() | 0xFF000000u);
  }
  for (const Agreement& c : cases) {
    const std::vector<TBpp32> want = PixmanComposite(c.op, src, dst);
    EXPECT_LE(MaxDiff(Ours(c.plain, src, dst), want), c.tolerance) << c.name;
    EXPECT_LE(MaxDiff(Ours(c.da, src, dst), want), c.tolerance) << c.name << " DA";
  }
}

// Named pairs where our dodge, burn and soft light deliberately differ from pixman's.
struct Pinned {
  const char* name;
  pixman_op_t op;
  Fn fn;
  uint8_t d, s;
  uint8_t ours, pixman;
};

TEST(PixmanOracle, DodgeBurnSoftLightDifferOnPurpose) {
  const Pinned cases[] = {
      // Dodge divides by 256 - s, pixman by 255 - s with rounding: a near-white source
      // saturates there, not here.
      {"dodge", PIXMAN_OP_COLOR_DODGE, kelm::PixelSetDodge, 1, 254, 128, 255},
      {"dodge", PIXMAN_OP_COLOR_DODGE, kelm::PixelSetDodge, 100, 128, 200, 201},
      {"dodge", PIXMAN_OP_COLOR_DODGE, kelm::PixelSetDodge, 64, 127, 127, 128},
      {"dodge", PIXMAN_OP_COLOR_DODGE, kelm::PixelSetDodge, 1, 255, 255, 255},
      {"dodge", PIXMAN_OP_COLOR_DODGE, kelm::PixelSetDodge, 0, 255, 0, 0},
      // Burn divides by s + 1: a near-black source does not clear a light destination.
      {"burn", PIXMAN_OP_COLOR_BURN, kelm::PixelSetBurn, 254, 1, 127, 0},
      {"burn", PIXMAN_OP_COLOR_BURN, kelm::PixelSetBurn, 200, 64, 39, 36},
      {"burn", PIXMAN_OP_COLOR_BURN, kelm::PixelSetBurn, 128, 128, 3, 2},
      {"burn", PIXMAN_OP_COLOR_BURN, kelm::PixelSetBurn, 64, 254, 64, 63},
      {"burn", PIXMAN_OP_COLOR_BURN, kelm::PixelSetBurn, 255, 0, 255, 255},
      // Soft light uses sqrt(d) over the whole upper branch (the PDF formula only above d = 1/4)
      // and truncates: dark destinations under light sources come out much lighter.
      {"soft light", PIXMAN_OP_SOFT_LIGHT, kelm::PixelSetSoftLight, 1, 255, 15, 3},
      {"soft light", PIXMAN_OP_SOFT_LIGHT, kelm::PixelSetSoftLight, 1, 200, 8, 2},
      {"soft light", PIXMAN_OP_SOFT_LIGHT, kelm::PixelSetSoftLight, 200, 200, 213, 215},
      {"soft light", PIXMAN_OP_SOFT_LIGHT, kelm::PixelSetSoftLight, 128, 128, 127, 128},
      {"soft light", PIXMAN_OP_SOFT_LIGHT, kelm::PixelSetSoftLight, 255, 0, 254, 255},
      {"soft light", PIXMAN_OP_SOFT_LIGHT, kelm::PixelSetSoftLight, 64, 0, 16, 16},
  };
  for (const Pinned& c : cases) {
    const std::vector<TBpp32> src{TBpp32{c.s, c.s, c.s, 255}};
    const std::vector<TBpp32> dst{TBpp32{c.d, c.d, c.d, 255}};
    const TBpp32 mine = Ours(c.fn, src, dst)[0];
    const TBpp32 theirs = PixmanComposite(c.op, src, dst)[0];
    EXPECT_EQ(mine.r, c.ours) << c.name << " d=" << int(c.d) << " s=" << int(c.s);
    EXPECT_EQ(theirs.r, c.pixman) << c.name << " d=" << int(c.d) << " s=" << int(c.s);
  }
}

}  // namespace
