// Masking layers in 64-bit composites, against the 32-bit composite of the same document as the
// oracle: every layer holds 8-bit values (64-bit layers hold them widened by 257), so the 64-bit
// composite must equal the 32-bit one widened, up to the rounding that the 8-bit arithmetic
// does and the 16-bit arithmetic does not.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "engine_fixture.h"

namespace kelm::engine_test {
namespace {

constexpr int kMask64W = 70, kMask64H = 48;

// The bound, per channel, on |64-bit value - 257 x 8-bit value|. The 8-bit composite truncates
// the base's alpha (its opacity product; a 64-bit base is also narrowed by a shift) and the
// erase amount once each, each by less than one 8-bit step (257) against the 16-bit values (an
// 8-bit mask's coverage scales by 256, not 257, less than a step too); the alpha thus differs
// by less than two steps. Over an opaque background the colour moves by at most that alpha
// difference, plus one step of the 8-bit blend's own truncation. A mask that does not mask
// misses by far more.
constexpr int kMask64Bound = 3 * 257;

enum TMask64Depth { MASK64_1, MASK64_8, MASK64_32, MASK64_64, MASK64_FOLDER };

const char* Mask64DepthName(int d) {
  static const char* const names[] = {"1-bit", "8-bit", "32-bit", "64-bit", "folder"};
  return names[d];
}

TLayerType Mask64Kind(int d) {
  switch (d) {
    case MASK64_1: return LAYER_1BPP;
    case MASK64_8: return LAYER_8BPP;
    case MASK64_64: return LAYER_64BPP;
    default: return LAYER_32BPP;
  }
}

// A random 8-bit-per-channel pixel: a third fully transparent, a third opaque.
TBpp32 Mask64Pixel(std::mt19937& rng) {
  const uint32_t k = rng() % 3;
  const uint32_t a = k == 0 ? 0 : k == 1 ? 255 : rng() % 256;
  return TBpp32::FromValue((a << 24) | (rng() & 0xFFFFFFu));
}

// Fills a bitmap layer of any depth with random content of 8-bit precision.
void Mask64Fill(CDizovLayer* l, std::mt19937& rng) {
  for (int y = 0; y < kMask64H; ++y) {
    for (int x = 0; x < kMask64W; ++x) {
      switch (l->Type()) {
        case LAYER_1BPP: l->img1.PixelSet(x, y, TBpp1{uint8_t(rng() & 1)}); break;
        case LAYER_8BPP: {
          const uint32_t k = rng() % 3;
          l->img8.PixelSet(x, y, TBpp8{uint8_t(k == 0 ? 0 : k == 1 ? 255 : rng())});
          break;
        }
        case LAYER_64BPP: l->img64.PixelSet(x, y, Bpp64(Mask64Pixel(rng))); break;
        default: l->img32.PixelSet(x, y, Mask64Pixel(rng)); break;
      }
    }
  }
}

// Base (masked) layer at index 0, then the masking layer or a normal folder holding one 32-bit
// layer; the masking one is the top layer.
void Mask64Build(Doc& d, int masked, int masking, int kind, int baseAlpha, int maskAlpha,
                 std::mt19937& rng) {
  if (masking == MASK64_FOLDER) {
    d.Build({{Mask64Kind(masked)}, {LAYER_32BPP, 2}, {LAYER_FOLDER}});
    d.L(2)->SetMode(BLEND_NORMAL);
    Mask64Fill(d.L(1), rng);
  } else {
    d.Build({{Mask64Kind(masked)}, {Mask64Kind(masking)}});
    Mask64Fill(d.L(1), rng);
  }
  Mask64Fill(d.L(0), rng);
  d.L(0)->SetColor(TBpp32::FromValue(0xFF2060C0u));
  d.L(0)->SetAlpha(baseAlpha);
  CDizovLayer* top = d.L(d.engine.LayerNum() - 1);
  top->SetColor(TBpp32::FromValue(0xFFE04010u));
  top->SetMasking(true);
  top->SetMaskingType(kind);
  top->SetAlpha(maskAlpha);
}

// The first pixel out of the bound, or empty. Colour is compared only where both composites
// show something: under alpha 0 it carries nothing.
std::string Mask64Diff(const CImage32& p32, const CImage64& p64) {
  for (int y = 0; y < kMask64H; ++y) {
    for (int x = 0; x < kMask64W; ++x) {
      const TBpp64 want = Bpp64(p32.PixelGet(x, y)), got = p64.PixelGet(x, y);
      const bool shown = want.a != 0 && got.a != 0;
      const int dif[4] = {shown ? want.b - got.b : 0, shown ? want.g - got.g : 0,
                          shown ? want.r - got.r : 0, want.a - got.a};
      for (int c : dif) {
        if (std::abs(c) > kMask64Bound) {
          char buf[128];
          std::snprintf(buf, sizeof buf, "(%d, %d): 32-bit %08X widened %016llX, 64-bit %016llX",
                        x, y, p32.PixelGet(x, y).Value(),
                        static_cast<unsigned long long>(want.Value()),
                        static_cast<unsigned long long>(got.Value()));
          return buf;
        }
      }
    }
  }
  return {};
}

// Every masking kind (mask, stencil), every depth of the masking layer (and a masking folder),
// every depth of the masked layer, at full and partial opacities, over a transparent and an
// opaque background.
TEST(RasterMask64, EqualsTheWidened32BitCompositeForEveryMaskingKindAndDepth) {
  const int depths[] = {MASK64_1, MASK64_8, MASK64_32, MASK64_64};
  const int maskings[] = {MASK64_1, MASK64_8, MASK64_32, MASK64_64, MASK64_FOLDER};
  const int opacities[][2] = {{255, 255}, {200, 128}};
  std::mt19937 rng(74);
  for (int kind : {0, 1}) {
    for (int masking : maskings) {
      for (int masked : depths) {
        for (const auto& op : opacities) {
          for (const bool opaqueBg : {false, true}) {
            SCOPED_TRACE(std::string(kind == 1 ? "stencil" : "mask") + ", " +
                         Mask64DepthName(masking) + " masking " + Mask64DepthName(masked) +
                         ", opacities " + std::to_string(op[0]) + "/" + std::to_string(op[1]) +
                         (opaqueBg ? ", opaque background" : ", transparent background"));
            Doc d(kMask64W, kMask64H);
            Mask64Build(d, masked, masking, kind, op[0], op[1], rng);
            CRasterizeOption o;
            if (!opaqueBg) o.bgColor = TBpp32{};
            CImage32 p32(kMask64W, kMask64H);
            CImage64 p64(kMask64W, kMask64H);
            d.engine.Raster()->RasterizeSlice(&p32, nullptr, &o, 0, 0);
            d.engine.Raster()->RasterizeSlice(nullptr, &p64, &o, 0, 0);
            EXPECT_EQ(Mask64Diff(p32, p64), "");
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelm::engine_test
