#include "kelm/image/texture_record.h"

#include <gtest/gtest.h>

#include "kelm/image/img_stretch.h"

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

// The 25 x 25 area-cover picture of an image, the reference the list pictures are held to.
CImage32 ListShrunk(const CImage32& source) {
  CImage32 out(25, 25);
  Stretch(&out, &source, 0, 0, 25, 25, STRETCH_AREA_COVER, nullptr);
  return out;
}

CImage32 ListSolid(int w, int h, uint32_t v) {
  CImage32 out(w, h);
  out.Fill(Px(v));
  return out;
}

// The list pictures come from all of thumb and from only the top-left 100 x 100 of loop: a 2 : 1
// thumbnail averages pixel pairs, and the loop's blue far part never shows.
TEST(TextureInfo, ListImagesShrinkThumbAndLoopCorner) {
  CTextureInfo t;
  ASSERT_TRUE(t.thumb.Resize(50, 50));
  t.thumb.Fill(Px(0xFF0000FFu));
  t.thumb.Fill(0, 0, 24, 50, Px(0xFFFF0000u));
  ASSERT_TRUE(t.loop.Resize(256, 128));
  t.loop.Fill(Px(0xFF0000FFu));
  t.loop.Fill(0, 0, 100, 100, Px(0xFF00FF00u));
  t.loop.Fill(96, 96, 4, 4, Px(0xFFFF0000u));
  t.UpdateListImage();
  ASSERT_EQ(t.listThumb.Width(), 25);
  ASSERT_EQ(t.listThumb.Height(), 25);
  // Column 11 covers thumb columns 22-23 (red), column 12 covers 24-25 (blue): nothing mixes.
  EXPECT_EQ(t.listThumb.PixelGet(11, 7).b, 0);
  EXPECT_GE(t.listThumb.PixelGet(11, 7).r, 250);
  EXPECT_EQ(t.listThumb.PixelGet(12, 7).r, 0);
  EXPECT_GE(t.listThumb.PixelGet(12, 7).b, 250);
  CImage32 corner = ListSolid(100, 100, 0xFF00FF00u);
  corner.Fill(96, 96, 4, 4, Px(0xFFFF0000u));
  const CImage32 cornerShrunk = ListShrunk(corner);
  EXPECT_TRUE(t.listLoop.IsSame(&cornerShrunk));
  EXPECT_EQ(t.listLoop.PixelGet(24, 24).b, 0);
  EXPECT_GT(t.listLoop.PixelGet(24, 24).r, 250);
}

// A pattern that could not be read has empty pictures: they are never resampled, and their list
// pictures end up empty rather than holding an older pattern's.
// A record of an unreadable pattern is copied whenever the list grows: its pictures must stay
// empty, not become 1 x 1 images the panel would tile.
TEST(TextureInfo, CopiesKeepEmptyPicturesEmpty) {
  CTextureInfo a;
  Paint(a);
  a.thumb.Free();
  a.listLoop.Free();
  CTextureInfo b(a);
  CTextureInfo c;
  Paint(c);
  c = a;
  for (const CTextureInfo* t : {&b, &c}) {
    EXPECT_EQ(t->thumb.Width(), 0);
    EXPECT_EQ(t->listLoop.Width(), 0);
    EXPECT_TRUE(t->loop.IsSame(&a.loop));
  }
}

TEST(TextureInfo, EmptyPicturesGiveEmptyListImages) {
  CTextureInfo t;
  Paint(t);
  t.thumb.Free();
  t.loop.Free();
  t.UpdateListImage();
  EXPECT_EQ(t.listThumb.Width(), 0);
  EXPECT_EQ(t.listLoop.Width(), 0);
  // A loop smaller than the corner: what it has, shrunk with the clear rest.
  ASSERT_TRUE(t.loop.Resize(4, 4));
  t.loop.Fill(Px(0xFFFF0000u));
  t.UpdateListImage();
  CImage32 corner = ListSolid(100, 100, 0);
  corner.Fill(0, 0, 4, 4, Px(0xFFFF0000u));
  const CImage32 cornerShrunk = ListShrunk(corner);
  EXPECT_TRUE(t.listLoop.IsSame(&cornerShrunk));
  EXPECT_EQ(t.listLoop.PixelGet(24, 24).a, 0);
}

}  // namespace
}  // namespace kelm
