#include "kelm/image/texture_record.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TBpp32 Px(uint32_t v) { return TBpp32::FromValue(v); }

// Each image gets its own size and a pixel that tells it apart.
void Paint(CTextureInfo& t) {
  t.name = L"\U0001F3A8 canvas.png";
  t.path = L"/home/u/patterns/\U0001F3A8 canvas.png";
  CImage32* images[] = {&t.thumb, &t.loop, &t.listThumb, &t.listLoop};
  const int sizes[][2] = {{50, 50}, {256, 128}, {25, 25}, {25, 25}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(images[i]->Resize(sizes[i][0], sizes[i][1]));
    images[i]->Fill(Px(0x80000000u + uint32_t(i)));
    images[i]->PixelSet(3, 4, Px(0xFF112233u + uint32_t(i)));
  }
}

void ExpectSame(const CTextureInfo& a, const CTextureInfo& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.path, b.path);
  const CImage32* x[] = {&a.thumb, &a.loop, &a.listThumb, &a.listLoop};
  const CImage32* y[] = {&b.thumb, &b.loop, &b.listThumb, &b.listLoop};
  for (int i = 0; i < 4; ++i) {
    EXPECT_TRUE(x[i]->IsSame(y[i])) << "image " << i;
    if (x[i] != y[i]) {
      EXPECT_NE(x[i]->Pixels(), y[i]->Pixels()) << "image " << i;
    }
  }
}

TEST(TextureInfo, DefaultIsEmptyWithOnePixelImages) {
  CTextureInfo t;
  EXPECT_TRUE(t.name.empty());
  EXPECT_TRUE(t.path.empty());
  for (const CImage32* i : {&t.thumb, &t.loop, &t.listThumb, &t.listLoop}) {
    EXPECT_EQ(i->Width(), 1);
    EXPECT_EQ(i->Height(), 1);
  }
}

TEST(TextureInfo, CopiesOwnTheirPixels) {
  CTextureInfo a;
  Paint(a);
  CTextureInfo b(a);
  ExpectSame(a, b);
  CTextureInfo c;
  c = a;
  ExpectSame(a, c);
  // Changing the original leaves the copies alone.
  a.loop.PixelSet(0, 0, Px(0xFFFFFFFFu));
  a.name = L"x";
  EXPECT_EQ(b.loop.PixelGet(0, 0), Px(0x80000001u));
  EXPECT_EQ(c.loop.PixelGet(0, 0), Px(0x80000001u));
  EXPECT_EQ(b.name, L"\U0001F3A8 canvas.png");
}

TEST(TextureInfo, SelfAssignmentKeepsEverything) {
  CTextureInfo a;
  Paint(a);
  CTextureInfo before(a);
  CTextureInfo& same = a;
  a = same;
  ExpectSame(a, before);
}

}  // namespace
}  // namespace kelm
