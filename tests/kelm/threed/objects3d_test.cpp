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

namespace kelm {
namespace {

TEST(Objects3D, NewCameraAndObjectValues) {
  const CCamera3D c;
  EXPECT_EQ(c.ax, 0);
  EXPECT_EQ(c.distance, 600);
  EXPECT_DOUBLE_EQ(c.rx, -30.0 * 3.14159265358979323846 / 180.0);
  EXPECT_EQ(c.ry, 0);
  EXPECT_EQ(c.rz, 0);
  EXPECT_EQ(c.angle, 90);
  const CObject3D o;
  EXPECT_EQ(o.type, PRIMITIVE3D_NONE);
  EXPECT_EQ(o.divlong, 1);
  EXPECT_EQ(o.divshort, 1);
  EXPECT_TRUE(o.visible);
  EXPECT_FALSE(o.billboard);
}

TEST(Objects3D, SettersStoreKindAndValues) {
  CObject3D o;
  o.defaultCamera = true;
  CCamera3D c;
  c.ax = 1, c.ay = 2, c.az = 3, c.distance = 4, c.rx = 5, c.ry = 6, c.rz = 7, c.angle = 8;
  o.SetCamera(c);
  EXPECT_EQ(o.type, PRIMITIVE3D_CAMERA);
  EXPECT_FALSE(o.defaultCamera);
  EXPECT_EQ(o.camera.rz, 7);
  EXPECT_EQ(o.camera.angle, 8);
  o.SetBox(1, 2, 3);
  EXPECT_EQ(o.type, PRIMITIVE3D_BOX);
  EXPECT_EQ(o.boxSize, (CPoint3D{1, 2, 3}));
  o.SetPlaneXZ(4, 5, 6, 7);
  EXPECT_EQ(o.type, PRIMITIVE3D_PLANE);
  EXPECT_EQ(o.planeSizeZ, 5);
  EXPECT_EQ(o.planeDivZ, 7);
  o.SetRoof(1, 2, 3, 0.5);
  EXPECT_EQ(o.type, PRIMITIVE3D_ROOF);
  EXPECT_EQ(o.roofCenter, 0.5);
  o.SetStairway(1, 2, 3, 9);
  EXPECT_EQ(o.type, PRIMITIVE3D_STAIRWAY);
  EXPECT_EQ(o.stairwaySteps, 9);
  CVertices3D v;
  v.Add(1, 2, 3);
  CMesh3D m;
  m.Add(0, 0, 0);
  m.Add(0, 0, 0, 0);
  o.SetObj(v, m, 10, 20, 30);
  EXPECT_EQ(o.type, PRIMITIVE3D_OBJ);
  EXPECT_EQ(o.vertices.Vertex(0), (CPoint3D{1, 2, 3}));
  EXPECT_EQ(o.vertices.Vertex(1), CPoint3D{});
  EXPECT_EQ(o.mesh.Face(1).num, 4);
  EXPECT_EQ(o.mesh.Face(2).num, 0);
  EXPECT_EQ(o.objSize.y, 20);
}

TEST(Objects3D, ActiveSelectionCountersAndAfterEdit) {
  CObjects3DList list;
  int at = -1;
  list.Add(&at)->SetBox(1, 1, 1);
  EXPECT_EQ(at, 0);
  list.Add(&at)->SetCamera(CCamera3D());
  EXPECT_EQ(at, 1);
  EXPECT_EQ(list.Active(), 1);
  EXPECT_TRUE(list.Selected(1));
  EXPECT_FALSE(list.Selected(0));
  list.boxCount = 3;
  list.stairwayCount = 2;
  CObjects3DList copy;
  copy.Copy(&list);
  EXPECT_EQ(copy.boxCount, 3);
  EXPECT_EQ(copy.stairwayCount, 2);
  EXPECT_TRUE(copy.Selected(1));
  EXPECT_EQ(copy.Get(1)->type, PRIMITIVE3D_CAMERA);
  // A camera is never left active.
  list.AfterEdit();
  EXPECT_EQ(list.Active(), 0);
  EXPECT_TRUE(list.Selected(0));
  EXPECT_FALSE(list.Selected(1));
  list.Add();
  list.AfterEdit();  // a box is active: nothing changes
  EXPECT_EQ(list.Active(), 2);
  CObjects3DList empty;
  empty.AfterEdit();
  EXPECT_EQ(empty.Num(), 0);
}

TEST(Scene3D, CopyTakesCameraAndSwitches) {
  CScene3D s, t;
  s.camera.distance = 12;
  s.culling = true;
  s.shadowing = true;
  t.Copy(&s);
  EXPECT_EQ(t.camera.distance, 12);
  EXPECT_TRUE(t.culling);
  EXPECT_TRUE(t.shadowing);
}

}  // namespace
}  // namespace kelm
