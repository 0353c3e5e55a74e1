// The coverage kernels against pixman, a compositor we did not write.
#include <gtest/gtest.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kelm/pixel/blt_src8.h"

namespace kelm {
namespace {

// pixman's saturating ADD of a8 images is our 8-to-8 Add at full opacity: min(255, d + s).
TEST(Src8Pixman, AddOfA8ImagesEverywhere) {
  std::vector<uint8_t> src(65536), dst(65536);
  for (uint32_t i = 0; i < 65536; ++i) {
    src[i] = uint8_t(i & 255);
    dst[i] = uint8_t(i >> 8);
  }
  std::vector<uint8_t> ours(dst);
  // pixman rows are 4-byte aligned: 256 x 256 images with stride 256.
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8, 256, 256, reinterpret_cast<uint32_t*>(src.data()), 256);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8, 256, 256, reinterpret_cast<uint32_t*>(dst.data()), 256);
  pixman_image_composite32(PIXMAN_OP_ADD, s, nullptr, d, 0, 0, 0, 0, 0, 0, 256, 256);
  pixman_image_unref(s);
  pixman_image_unref(d);

  CBltInfo<TBpp8> info;
  info.type = BLT_ADD;
  Blt(&info, reinterpret_cast<const TBpp8*>(src.data()), 0, reinterpret_cast<TBpp8*>(ours.data()), 0, 65536);
  for (uint32_t i = 0; i < 65536; ++i) {
    ASSERT_EQ(dst[i], ours[i]) << "d=" << (i >> 8) << " s=" << (i & 255);
  }
}

// pixman OVER of a solid colour through an a8 mask onto a8r8g8b8 is the dab: our NormalDA onto
// straight-alpha 32-bit rows. pixman works premultiplied with rounding divisions, we work
// straight with truncating ones, so the two agree only within a tolerance, taken on the
// premultiplied result:
// - alpha: pixman rounds m·Ca/255 + dA·(255 - ...)/255, we truncate div255(T) once: at most 1;
// - colour (premultiplied): the same two roundings per term plus our truncated straight
//   channel times alpha/255 on the way back: at most 3.
// The colours are opaque, as a brush colour is: onto transparent and opaque pixels the dab does
// not read the colour's alpha (a transparent pixel takes alpha v whatever C.A is), so only an
// opaque colour is the same operation as pixman's.
TEST(Src8Pixman, SolidOverThroughA8MaskIsTheDab) {
  constexpr int W = 256, H = 64;
  std::mt19937 rng(1234);
  const TBpp32 colours[] = {TBpp32{20, 140, 250, 255}, TBpp32{255, 0, 77, 255}, TBpp32{3, 3, 3, 255}};
  int worstA = 0, worstC = 0;
  for (const TBpp32& C : colours) {
    std::vector<uint8_t> mask(W * H);
    std::vector<TBpp32> straight(W * H);
    std::vector<uint32_t> premul(W * H);
    for (int i = 0; i < W * H; ++i) {
      mask[i] = uint8_t(i % 5 == 0 ? 255 : i % 7 == 0 ? 0 : rng());
      TBpp32 p = TBpp32::FromValue(rng());
      if (i % 3 == 0) p.a = 255;
      if (i % 11 == 0) p.a = 0;
      straight[i] = p;
      const uint32_t a = p.a;
      auto pm = [a](uint32_t c) { return (c * a + 127) / 255; };
      premul[i] = a << 24 | pm(p.r) << 16 | pm(p.g) << 8 | pm(p.b);
    }
    // The premultiplied destination pixman sees is what our straight pixels stand for.
    pixman_color_t pc{uint16_t(C.r * C.a / 255 * 257), uint16_t(C.g * C.a / 255 * 257),
                      uint16_t(C.b * C.a / 255 * 257), uint16_t(C.a * 257)};
    pixman_image_t* solid = pixman_image_create_solid_fill(&pc);
    pixman_image_t* m = pixman_image_create_bits(PIXMAN_a8, W, H, reinterpret_cast<uint32_t*>(mask.data()), W);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, premul.data(), W * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, solid, m, d, 0, 0, 0, 0, 0, 0, W, H);
    pixman_image_unref(solid);
    pixman_image_unref(m);
    pixman_image_unref(d);

    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    info.color = C;
    for (int y = 0; y < H; ++y) {
      Blt(&info, reinterpret_cast<const TBpp8*>(mask.data()) + y * W, 0, straight.data() + y * W, 0, W);
    }
    for (int i = 0; i < W * H; ++i) {
      const TBpp32 ours = straight[i];
      const uint32_t theirs = premul[i];
      const int da = std::abs(int(ours.a) - int(theirs >> 24));
      worstA = std::max(worstA, da);
      ASSERT_LE(da, 1) << "pixel " << i << " mask " << int(mask[i]);
      const uint8_t oc[3] = {ours.b, ours.g, ours.r};
      for (int k = 0; k < 3; ++k) {
        const int mine = int((oc[k] * uint32_t(ours.a) + 127) / 255);
        const int dc = std::abs(mine - int((theirs >> (8 * k)) & 255));
        worstC = std::max(worstC, dc);
        ASSERT_LE(dc, 3) << "pixel " << i << " channel " << k << " mask " << int(mask[i]);
      }
    }
  }
  RecordProperty("worst_alpha", worstA);
  RecordProperty("worst_colour", worstC);
}

}  // namespace
}  // namespace kelm
