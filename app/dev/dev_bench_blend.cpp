// "Blend" and "Grad Gamma": reference pictures of the destination-alpha blend (the library's,
// a double-precision one and an integer one) and of linear against gamma-corrected grey ramps.
#include <cmath>

#include "app/dev/dev_bench_draw_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/pixel_blend.h"

namespace {

using kelm::TBpp32;
using kelm::TBpp64;
using BlendTile32 = kelm::CImageTile<kelm::CImage32, 128>;
using BlendTile64 = kelm::CImageTile<kelm::CImage64, 128>;

constexpr int kDevBlendSide = 1000;
constexpr int kDevBlendDpi = 350;

// x / 255 for the integer blend, rounded as the shifts round.
inline int DevBlendDiv255(int x) { return (x + ((x + 1) >> 8) + 1) >> 8; }

// Truncates instead of rounding: 0.5 gives 127.5 and so 127. The input has to lie in 0..1 for the
// result to fit a byte.
uint8_t DevBlendByte(double v) { return static_cast<uint8_t>(static_cast<int>(v * 255.0)); }

}  // namespace

TBpp32 DevBenchBlendDouble(TBpp32 s, TBpp32 d) {
  // out = sa + (1 - sa) da; channel = (s sa + d (1 - sa) da) / out, all in 0..1.
  const double sa = s.a / 255.0, da = d.a / 255.0;
  const double t = (1.0 - sa) * da;
  const double oa = sa + t;
  // The sum is zero only when both alphas are zero; leaving here avoids the division by zero
  // below.
  if (oa == 0.0) return TBpp32{};
  const auto ch = [&](uint8_t sc, uint8_t dc) { return DevBlendByte((sc / 255.0 * sa + dc / 255.0 * t) / oa); };
  return TBpp32{ch(s.b, d.b), ch(s.g, d.g), ch(s.r, d.r), DevBlendByte(oa)};
}

// Works in whole numbers, with v as the source's weight and w as what the source lets through of
// the destination. With both alphas 128, v = 128, w = 127 * 128 / 255 = 63 and oa = 191; a source
// channel of 200 over 100 gives (200 * 128 + 100 * 63) / 191 = 167.
TBpp32 DevBenchBlendInt(TBpp32 s, TBpp32 d) {
  const int v = DevBlendDiv255(s.a * 255);
  const int w = DevBlendDiv255((255 - v) * d.a);
  const int oa = v + w;
  if (oa == 0) return TBpp32{};
  // The weights add up to oa, so the quotient lies between the two channel values and fits a byte.
  const auto ch = [&](uint8_t sc, uint8_t dc) { return static_cast<uint8_t>((sc * v + dc * w) / oa); };
  return TBpp32{ch(s.b, d.b), ch(s.g, d.g), ch(s.r, d.r), static_cast<uint8_t>(oa)};
}

void DevBenchBlend(TFormDevBench&) {
  BlendTile32 lib, ref, integer;
  for (BlendTile32* img : {&lib, &ref, &integer}) img->Resize(kDevBlendSide, kDevBlendSide);
  for (int i = 0; i < 256; ++i) {
    for (int j = 0; j < 256; ++j) {
      // Rows step the source alpha and columns the destination alpha, so the 256 by 256 corner
      // covers every pair of alphas. The rest of the picture is not written here.
      const TBpp32 s{uint8_t(i), uint8_t(j), 128, uint8_t(i)};
      const TBpp32 d{0, uint8_t(i), uint8_t(j), uint8_t(j)};
      // PixelSetDA blends into its first argument, so it works on a copy and d stays unchanged for
      // the other two methods.
      TBpp32 blended = d;
      kelm::PixelSetDA(&blended, &s, 255);
      lib.PixelSet(j, i, blended);
      ref.PixelSet(j, i, DevBenchBlendDouble(s, d));
      integer.PixelSet(j, i, DevBenchBlendInt(s, d));
    }
  }
  // Without a main form the pictures are still computed and freed, just not shown.
  if (MainForm != nullptr) {
    for (BlendTile32* img : {&lib, &ref, &integer}) MainForm->CreateNewChild(nullptr, img, nullptr, nullptr, kDevBlendDpi);
  }
  for (BlendTile32* img : {&lib, &ref, &integer}) img->Free();
}

void DevBenchGradGamma(TFormDevBench&) {
  BlendTile32 img32;
  BlendTile64 img64;
  img32.Resize(kDevBlendSide, kDevBlendSide);
  img64.Resize(kDevBlendSide, kDevBlendSide);
  for (int y = 0; y < kDevBlendSide; ++y) {
    for (int x = 0; x < kDevBlendSide; ++x) {
      // x stops at 999, so the ramp ends at 0.999: 254 in 8 bits and 65469 in 16, never full
      // white. At x = 500 the upper half holds 127 and the lower, brightened half 186.
      double v = x / 1000.0;
      // The lower half is brightened by 1 / 2.2.
      if (y >= kDevBlendSide / 2 && v != 0.0) v = std::pow(v, 0.45454545454545453);
      const uint8_t g8 = static_cast<uint8_t>(static_cast<int>(v * 255.0));
      const uint16_t g16 = static_cast<uint16_t>(static_cast<int>(v * 65535.0));
      img32.PixelSet(x, y, TBpp32{g8, g8, g8, 255});
      img64.PixelSet(x, y, TBpp64{g16, g16, g16, 0xFFFF});
    }
  }
  if (MainForm != nullptr) {
    // The 32-bit picture goes in the second argument and the 64-bit one in the first; the unused
    // one is null.
    MainForm->CreateNewChild(nullptr, &img32, nullptr, nullptr, kDevBlendDpi);
    MainForm->CreateNewChild(&img64, nullptr, nullptr, nullptr, kDevBlendDpi);
  }
  img32.Free();
  img64.Free();
}
