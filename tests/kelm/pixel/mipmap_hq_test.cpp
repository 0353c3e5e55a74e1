// The high-quality pyramid: ceil level sizes, levels resampled from the full source (an opaque
// level 1 beside Qt's smooth half-size scaling), and the single-pixel tail where each level
// quarters the alpha (or value) of the one above.
#include "kelm/pixel/mipmap_hq.h"

#include <gtest/gtest.h>

#include <QImage>


#include "tests/kelm/pixel/mipmap_fixture.h"

namespace kelm {
namespace {

using namespace mipmap_test;

// The owner's build: size, clear and make every level from the source.
template <class HQ>
void Build(HQ& m) {
  for (int k = 1; k <= 10; ++k) {
    m.levels[k]->Resize(HQ::LevelSide(m.levels[0]->Width(), k), HQ::LevelSide(m.levels[0]->Height(), k));
    m.CreateMipmap(m.levels[k], m.levels[0], k);
  }
}

TEST(MipmapHQ, SizesAndTheSinglePixelTail) {
  CImage32 src(3, 1);
  src.PixelSet(0, 0, TBpp32::FromValue(0xFF204060u));
  src.PixelSet(1, 0, TBpp32::FromValue(0xFF204060u));
  src.PixelSet(2, 0, TBpp32::FromValue(0xFF204060u));
  CMipmapHQ32 m;
  m.levels[0] = &src;
  Build(m);
  EXPECT_EQ(m.levels[1]->Width(), 2);
  EXPECT_EQ(m.levels[1]->Height(), 1);
  EXPECT_EQ(m.levels[2]->Width(), 1);
  // Levels 1 and 2 come from the source itself; then the alpha quarters at every level.
  EXPECT_EQ(m.levels[1]->PixelGet(0, 0).Value(), 0xFF204060u);
  EXPECT_EQ(m.levels[2]->PixelGet(0, 0).Value(), 0xFF204060u);
  EXPECT_EQ(m.levels[3]->PixelGet(0, 0).Value(), 0x3F204060u);
  EXPECT_EQ(m.levels[4]->PixelGet(0, 0).Value(), 0x0F204060u);
  EXPECT_EQ(m.levels[5]->PixelGet(0, 0).Value(), 0x03204060u);
  EXPECT_EQ(m.levels[6]->PixelGet(0, 0).Value(), 0x00204060u);

  CImage8 grey(1, 1);
  grey.PixelSet(0, 0, TBpp8{200});
  CMipmapHQ8 g;
  g.levels[0] = &grey;
  Build(g);
  EXPECT_EQ(g.levels[1]->PixelGet(0, 0).v, 50);
  EXPECT_EQ(g.levels[2]->PixelGet(0, 0).v, 12);

  // An index outside 1..11 always resamples; null images change nothing.
  CImage32 one(1, 1);
  m.CreateMipmap(&one, &src, 0);
  EXPECT_EQ(one.PixelGet(0, 0).a, 255);
  m.CreateMipmap(nullptr, &src, 1);
  m.CreateMipmap(&one, nullptr, 1);
  EXPECT_EQ(one.PixelGet(0, 0).a, 255);
}

TEST(MipmapHQ, OpaqueLevelOneBesideQtSmoothScale) {
  const int w = 200, h = 120;
  CImage32 src(w, h);
  QImage q(w, h, QImage::Format_ARGB32);
  OpaqueNoise(src, q, 12);
  CMipmapHQ32 m;
  m.levels[0] = &src;
  Build(m);
  const int worst = WorstBesideQtHalf(q, *m.levels[1]);
  // The area cover gives the pixel just past an exact box edge a small weight (1 / 255 of a full
  // one), which can move a channel by one more step than the plain box mean.
  EXPECT_LE(worst, 2);
  EXPECT_EQ(m.levels[3]->Width(), 25);
  EXPECT_EQ(m.levels[3]->Height(), 15);
}

}  // namespace
}  // namespace kelm
