// The 3D stand-ins: a copied list owns its objects; a copied scene keeps its own list.
#include <gtest/gtest.h>

#include <memory>

#include "kelm/image/img_32.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/threed/scene3d.h"

namespace kelm {
namespace {

TEST(Objects3D, CopyIsDeepAndFullListRefuses) {
  auto src = std::make_unique<CObjects3DList>();
  EXPECT_EQ(src->Num(), 0);
  src->Add()->visible = false;
  src->Add();
  src->SetActive(1);
  src->flag = true;
  CObjects3DList copy;
  copy.Add();
  copy.Add();
  copy.Add();
  copy.Copy(src.get());
  ASSERT_EQ(copy.Num(), 2);
  EXPECT_EQ(copy.Active(), 1);
  EXPECT_TRUE(copy.flag);
  EXPECT_NE(copy.Get(0), src->Get(0));
  src.reset();  // the copy does not share the objects
  EXPECT_FALSE(copy.Get(0)->visible);
  EXPECT_EQ(copy.Get(2), nullptr);
  EXPECT_EQ(copy.Get(-1), nullptr);

  CObjects3DList full;
  for (int i = 0; i < CObjects3DList::kCapacity; ++i) ASSERT_NE(full.Add(), nullptr);
  EXPECT_EQ(full.Add(), nullptr);
}

TEST(Scene3D, CopyKeepsItsListAndRasterlizeLeavesImages) {
  CObjects3DList a, b;
  CScene3D s, t;
  s.Initialize(&a);
  s.ruler3D = true;
  s.cameraDistance = 3;
  t.Initialize(&b);
  t.Copy(&s);
  EXPECT_EQ(t.Objects(), &b);
  EXPECT_TRUE(t.ruler3D);
  EXPECT_EQ(t.cameraDistance, 3);
  CImage32 color, guide;
  color.Resize(4, 3);
  guide.Resize(4, 3);
  color.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  guide.Fill(TBpp32::FromValue(0xFFFF0000u));
  t.Rasterlize(&color, &guide, NRECT(0, 0, 4, 3));
  EXPECT_EQ(color.PixelGet(3, 2).Value(), 0xFFFFFFFFu);
  EXPECT_EQ(guide.PixelGet(0, 0).Value(), 0xFFFF0000u);
}

}  // namespace
}  // namespace kelm
