// Threaded circle fills give exactly the pixels of their serial forms, at thread limits 1, 2 and
// 16, over every depth and the dab modes that read shared data (mask, texture, falloff table,
// dither table).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "circle_test_util.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"

namespace kelm {
namespace {

using circle_test::Background;
using circle_test::Dump;
using circle_test::ThreadLimit;

constexpr int kLimits[] = {1, 2, 16};

template <class P>
std::vector<std::pair<std::string, std::function<void(CCircleInfo<P>&)>>> Modes() {
  std::vector<std::pair<std::string, std::function<void(CCircleInfo<P>&)>>> m;
  m.push_back({"plain", [](CCircleInfo<P>&) {}});
  m.push_back({"air", [](CCircleInfo<P>& c) { c.air = true; c.airType = 1; }});
  m.push_back({"dither", [](CCircleInfo<P>& c) { c.dither = true; }});
  m.push_back({"hard", [](CCircleInfo<P>& c) { c.aa = false; c.sample = 3; c.sampleStepX = 2; }});
  if constexpr (std::is_same_v<P, TBpp8> || std::is_same_v<P, TBpp16>) {
    m.push_back({"above", [](CCircleInfo<P>& c) { c.above = true; }});
    m.push_back({"accumulate", [](CCircleInfo<P>& c) { c.accumulate = true; }});
  }
  if constexpr (std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>) {
    m.push_back({"keep alpha", [](CCircleInfo<P>& c) { c.destAlpha = false; }});
  }
  return m;
}

template <class P>
P Colour() {
  if constexpr (std::is_same_v<P, TBpp1>) return TBpp1{1};
  if constexpr (std::is_same_v<P, TBpp8>) return TBpp8{200};
  if constexpr (std::is_same_v<P, TBpp16>) return TBpp16{51234};
  if constexpr (std::is_same_v<P, TBpp32>) return TBpp32::FromValue(0xC0336699u);
  if constexpr (std::is_same_v<P, TBpp64>) return TBpp64::FromValue(0xC000330066009900ull);
}

template <class T>
void BandsMatchSerial(bool mix) {
  using P = typename T::Pixel;
  CTiledImage8 mask;
  ASSERT_TRUE(mask.Resize(400, 300));
  Background(mask, 5);
  mask.SetTileColor(1, 1, TBpp8{0});  // a cell that hides the dab
  const CImage8 texture = circle_test::Texture(37, 29, 9);
  int index = 0;
  for (const auto& [name, set] : Modes<P>()) {
    // Plain both ways; the other modes alternate, so mask and texture meet each kind of write.
    const std::vector<int> variants = index == 0 ? std::vector<int>{0, 1} : std::vector<int>{index % 2};
    ++index;
    for (int withMask : variants) {
      CCircleInfo<P> dab = circle_test::Dab(Colour<P>(), CircleFull<P>() * 3 / 4);
      set(dab);
      CMaskTexture8 mt;
      if (withMask) {
        mt.mask = &mask;
        mt.maskOfsX = -20;
        mt.maskOfsY = 13;
        mt.texture = &texture;
      }
      // Threads start at radius 256; the image holds the rim's lower arc and some inside.
      const CCirclePos pos{130.4, 290.7, 300.25};
      CImageTile<T, 128> serial;
      ASSERT_TRUE(serial.Resize(256, 150));
      Background(serial, 3);
      if (mix) {
        if constexpr (std::is_same_v<P, TBpp64>) {
          ASSERT_TRUE(FillCircleMix(&dab, &serial, pos, mt));
        }
      } else {
        ASSERT_TRUE(FillCircleTile(&dab, &serial, pos, mt));
      }
      const auto expected = Dump(serial);
      for (int limit : kLimits) {
        ThreadLimit tl(limit);
        CImageTile<T, 128> threaded;
        ASSERT_TRUE(threaded.Resize(256, 150));
        Background(threaded, 3);
        if (mix) {
          if constexpr (std::is_same_v<P, TBpp64>) {
            ASSERT_TRUE(FillCircleMix_Auto(&dab, &threaded, pos, mt));
          }
        } else {
          ASSERT_TRUE(FillCircle_Auto(&dab, &threaded, pos, mt));
        }
        EXPECT_TRUE(Dump(threaded) == expected)
            << name << (withMask ? " masked" : "") << " at thread limit " << limit;
      }
    }
  }
}

TEST(CircleFillBandsThreads, EveryDepthMatchesSerialSpans) {
  BandsMatchSerial<CImage1>(false);
  BandsMatchSerial<CImage8>(false);
  BandsMatchSerial<CImage16>(false);
  BandsMatchSerial<CImage32>(false);
  BandsMatchSerial<CImage64>(false);
  BandsMatchSerial<CImage64>(true);
}

// A clipped height below the band count leaves bands empty; the result is still the serial one.
TEST(CircleFillBandsThreads, ShortBoxLeavesBandsEmpty) {
  ThreadLimit tl(8);
  auto dab = circle_test::Dab(TBpp8{255}, 255);
  const CCirclePos pos{200.0, -297.0, 300.0};  // only 3 rows of the box are inside
  CMaskTexture8 mt;
  CImageTile<CImage8, 128> a, b;
  ASSERT_TRUE(a.Resize(400, 300));
  ASSERT_TRUE(b.Resize(400, 300));
  ASSERT_TRUE(FillCircleTile(&dab, &a, pos, mt));
  ASSERT_TRUE(FillCircle_MT(&dab, &b, pos, mt));
  EXPECT_TRUE(Dump(a) == Dump(b));
  EXPECT_GT(circle_test::Sum(a), 0u);
}

template <class T>
void TiledMatchesAcrossLimits() {
  using P = typename T::Pixel;
  CTiledImage8 mask;
  ASSERT_TRUE(mask.Resize(600, 600));
  Background(mask, 11);
  const CImage8 texture = circle_test::Texture(50, 41, 4);
  struct Setup {
    const char* name;
    bool air, maskOn, textureOn, translucent;
  };
  const Setup setups[] = {{"translucent", false, false, false, true},
                          {"air and texture", true, false, true, true},
                          {"mask", false, true, false, false}};
  for (const Setup& s : setups) {
    auto dab = circle_test::Dab(Colour<P>(), s.translucent ? CircleFull<P>() / 2 : CircleFull<P>());
    dab.air = s.air;
    CMaskTexture8 mt;
    if (s.maskOn) mt.mask = &mask;
    if (s.textureOn) {
      mt.texture = &texture;
      mt.textureMode = 0;
      mt.textureStrength = 200;
    }
    // 25 cells, 16 of them on the rim: enough jobs for threads.
    const CCirclePos pos{300.3, 298.8, 250.5};
    std::vector<uint64_t> first;
    for (int limit : kLimits) {
      ThreadLimit tl(limit);
      CImageTile<T, 128> img;
      ASSERT_TRUE(img.Resize(600, 590));
      Background(img, 7);
      CFillCircleTiledResult res;
      ASSERT_TRUE(FillCircleTiled(&dab, &img, pos, mt, res));
      ASSERT_GE(res.jobTiles, 16) << s.name;
      // Mask cells flat 0 drop their jobs, which may leave fewer than 16 to run.
      if (!s.maskOn) {
        EXPECT_EQ(res.threads, limit) << s.name;
      }
      if (first.empty()) {
        first = Dump(img);
      } else {
        EXPECT_TRUE(Dump(img) == first) << s.name << " at thread limit " << limit;
      }
    }
  }
}

TEST(CircleFillTiledThreads, EveryDepthMatchesAcrossThreadLimits) {
  TiledMatchesAcrossLimits<CImage8>();
  TiledMatchesAcrossLimits<CImage16>();
  TiledMatchesAcrossLimits<CImage32>();
  TiledMatchesAcrossLimits<CImage64>();
}

// On an empty image the flat cells hold exactly what the per-tile kernel would have painted, so
// the tiled fill equals the kernel run over every tile of the box.
template <class T>
void TiledMatchesPerTile(double r) {
  using P = typename T::Pixel;
  for (uint32_t alpha : {CircleFull<P>(), CircleFull<P>() * 2 / 5}) {
    auto dab = circle_test::Dab(Colour<P>(), alpha);
    const CCirclePos pos{300.6, 271.2, r};
    CImageTile<T, 128> tiled, perTile;
    ASSERT_TRUE(tiled.Resize(600, 560));
    ASSERT_TRUE(perTile.Resize(600, 560));
    CFillCircleTiledResult res;
    ASSERT_TRUE(FillCircleTiled(&dab, &tiled, pos, CMaskTexture8{}, res));
    EXPECT_GT(res.flatTiles, 0);
    for (int ty = 0; ty < perTile.Rows(); ++ty) {
      for (int tx = 0; tx < perTile.Columns(); ++tx) {
        const CFillCircleTiledParam prm =
            circle_test::CellRecord(tx, ty, pos, NRECT(0, 0, 600, 560));
        CFillCircleTiledUtil::Fill(&dab, perTile.TileAlloc(tx, ty), prm);
      }
    }
    EXPECT_TRUE(Dump(tiled) == Dump(perTile)) << "alpha " << alpha;
  }
}

TEST(CircleFillTiledThreads, FlatCellsEqualPerTileKernel) {
  TiledMatchesPerTile<CImage8>(270.0);
  TiledMatchesPerTile<CImage16>(270.0);
  TiledMatchesPerTile<CImage32>(270.0);
  TiledMatchesPerTile<CImage64>(270.0);
}

}  // namespace
}  // namespace kelm
