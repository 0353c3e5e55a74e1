// The object list and the scene: a copied list owns its objects; a copied scene keeps its own
// list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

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
  CObjects3DList copy;
  copy.Add();
  copy.Add();
  copy.Add();
  copy.Copy(src.get());
  ASSERT_EQ(copy.Num(), 2);
  EXPECT_EQ(copy.Active(), 1);
  EXPECT_NE(copy.Get(0), src->Get(0));
  src.reset();  // the copy does not share the objects
  EXPECT_FALSE(copy.Get(0)->visible);
  EXPECT_EQ(copy.Get(2), nullptr);
  EXPECT_EQ(copy.Get(-1), nullptr);

  CObjects3DList full;
  for (int i = 0; i < CObjects3DList::kCapacity; ++i) ASSERT_NE(full.Add(), nullptr);
  EXPECT_EQ(full.Add(), nullptr);
}

TEST(Scene3D, CopyKeepsItsListAndDrawsNothingWithoutOne) {
  CObjects3DList a, b;
  CScene3D s, t;
  s.Initialize(&a);
  s.fadeInactive = true;
  s.distance = 3;
  s.nearZ = 5;
  t.Initialize(&b);
  t.Copy(&s);
  EXPECT_EQ(t.Objects(), &b);
  EXPECT_FALSE(t.fadeInactive);  // a drawing switch of the caller, not of the scene's record
  EXPECT_EQ(t.nearZ, CScene3D::kNearZ);
  EXPECT_EQ(t.distance, 3);
  CImage32 color, guide;
  color.Resize(4, 3);
  guide.Resize(4, 3);
  color.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  guide.Fill(TBpp32::FromValue(0xFFFF0000u));
  t.Initialize(nullptr);
  const NRECT r(0, 0, 4, 3);
  t.Rasterlize(&color, &guide, &r);
  EXPECT_TRUE(color.IsFlat(TBpp32::FromValue(0xFFFFFFFFu)));
  EXPECT_TRUE(guide.IsFlat(TBpp32::FromValue(0xFFFF0000u)));
  EXPECT_EQ(t.ObjectIndex(&r, 1, 1), -1);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

TEST(Objects3D, NewCameraAndObjectValues) {
  const CCamera3D c;
  EXPECT_EQ(c.aim, CVector3());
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
  c.aim.Set(1, 2, 3);
  c.distance = 4, c.rx = 5, c.ry = 6, c.rz = 7, c.angle = 8;
  o.SetCamera(&c);
  EXPECT_EQ(o.type, PRIMITIVE3D_CAMERA);
  EXPECT_FALSE(o.defaultCamera);
  EXPECT_EQ(o.camera.rz, 7);
  EXPECT_EQ(o.camera.angle, 8);
  o.SetBox(1, 2, 3);
  EXPECT_EQ(o.type, PRIMITIVE3D_BOX);
  EXPECT_EQ(o.boxSize, CVector3(1, 2, 3));
  o.SetPlaneXZ(4, 5, 6, 7);
  EXPECT_EQ(o.type, PRIMITIVE3D_PLANE);
  EXPECT_EQ(o.planeSize.z, 5);
  EXPECT_EQ(o.planeDiv.z, 7);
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
  o.SetObj(&v, &m, 10, 20, 30);
  EXPECT_EQ(o.type, PRIMITIVE3D_OBJ);
  EXPECT_EQ(o.vertices.Vertex(0)->position, CVector3(1, 2, 3));
  EXPECT_EQ(o.vertices.Vertex(1), nullptr);
  EXPECT_EQ(o.mesh.Face(1)->num, 4);
  EXPECT_EQ(o.mesh.Face(2), nullptr);
  EXPECT_EQ(o.objSize.y, 20);
}

TEST(Objects3D, ActiveSelectionCountersAndAfterEdit) {
  CObjects3DList list;
  int at = -1;
  list.Add(&at)->SetBox(1, 1, 1);
  EXPECT_EQ(at, 0);
  const CCamera3D camera;
  list.Add(&at)->SetCamera(&camera);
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
  s.distance = 12;
  s.aim.y = 5;
  s.culling = true;
  s.shadowing = true;
  t.Copy(&s);
  EXPECT_EQ(t.distance, 12);
  EXPECT_DOUBLE_EQ(t.position.y, 11);  // derived again: 5 + 12 sin 30°
  EXPECT_TRUE(t.culling);
  EXPECT_TRUE(t.shadowing);
}

}  // namespace
}  // namespace kelm

namespace kelm {
namespace {

TEST(Camera3D, DefaultsDerivedPositionAndRecord) {
  CCamera3D c;
  EXPECT_NEAR(c.position.x, 0, 1e-12);
  EXPECT_NEAR(c.position.y, 300, 1e-12);
  EXPECT_NEAR(c.position.z, -300 * std::sqrt(3.0), 1e-12);
  c.aim.Set(10, 0, 0);
  c.ry = std::numbers::pi / 2;  // a yaw of a quarter turn looks along -x
  c.rx = 0;
  c.SetAim();
  EXPECT_NEAR(c.position.x, 10 + 600, 1e-9);
  EXPECT_NEAR(c.position.z, 0, 1e-9);

  TPrimitive3DCamera r{1, 2, 3, 40, 0.1, 0.2, 0.3, 50};
  c.Set(r);
  EXPECT_TRUE(c.IsSame(r));
  EXPECT_EQ(c.aim, CVector3(1, 2, 3));
  EXPECT_EQ(c.rz, 0.3);
  CVector3 sight(0, 0, 1);
  sight.RotateArroundX(0.1);
  sight.RotateArroundY(0.2);
  sight.Mul(40);
  EXPECT_EQ(c.position, CVector3(1 - sight.x, 2 - sight.y, 3 - sight.z));
  const double kDiffs[] = {1e-9, -1e-9, 100};
  for (double d : kDiffs) {
    TPrimitive3DCamera other = r;
    other.distance += d;
    EXPECT_FALSE(c.IsSame(other)) << d;
  }
  TPrimitive3DCamera other = r;
  other.az = 4;
  EXPECT_FALSE(c.IsSame(other));

  CCamera3D d;
  c.position = CVector3();  // stale: Copy derives it again
  d.Copy(&c);
  EXPECT_EQ(d.position, CVector3(1 - sight.x, 2 - sight.y, 3 - sight.z));
  EXPECT_EQ(d.angle, 50);
  CObject3D o;
  o.SetCamera(&d);
  EXPECT_TRUE(d.IsSame(o.camera));
  EXPECT_TRUE(o.vertices.Num() == 0 && o.mesh.Num() == 0);
}

TEST(Object3D, KindsAreBuiltCopiedAndPlaced) {
  CObject3D box;
  box.SetBox(100, 100, 100);
  EXPECT_EQ(box.vertices.Num(), 8);
  EXPECT_EQ(box.mesh.Num(), 6);
  EXPECT_EQ(box.mesh.Face(0)->normal, CVector3(0, 1, 0));
  EXPECT_EQ(box.vertices.Vertex(0)->color.Value(), CObject3D::kColorNew);
  box.position.Set(1, 2, 3);
  box.rotationY = 0.5;
  box.name = L"b";
  box.color = CObject3D::ColorDefault();
  CObject3D copy;
  copy.Copy(&box);
  EXPECT_EQ(copy.vertices.Num(), 8);  // rebuilt, not taken over
  EXPECT_EQ(copy.vertices.Vertex(0)->color, CObject3D::ColorDefault());
  EXPECT_EQ(copy.position, CVector3(1, 2, 3));
  EXPECT_EQ(copy.rotationY, 0.5);
  EXPECT_EQ(copy.name, L"b");
  copy.Copy(nullptr);
  EXPECT_EQ(copy.name, L"b");

  // A mesh keeps its own coordinates; objScale brings it to its size; a flat axis keeps 1.
  CVertices3D v;
  v.Add(-1, 0, 2);
  v.Add(3, 0, 4);
  v.Add(3, 0, 7);
  CMesh3D m;
  m.Add(0, 1, 2);
  CObject3D mesh;
  mesh.SetObj(&v, &m, 8, 50, 10);
  EXPECT_EQ(mesh.type, PRIMITIVE3D_OBJ);
  EXPECT_EQ(mesh.vertices.Vertex(1)->position, CVector3(3, 0, 4));
  EXPECT_EQ(mesh.objScale, CVector3(2, 1, 2));
  EXPECT_EQ(mesh.objBound.minZ, 2);
  EXPECT_EQ(mesh.vertices.flatAxis, 1);  // the copy recomputed the axes
  mesh.SetObj(16, 5, 5);
  EXPECT_EQ(mesh.objScale, CVector3(4, 1, 1));
  EXPECT_EQ(mesh.vertices.Vertex(2)->position, CVector3(3, 0, 7));
  CObject3D empty;
  empty.SetObj(&v, &m, 1, 2, 3);
  CVertices3D none;
  empty.SetObj(&none, &m, 1, 2, 3);
  EXPECT_EQ(empty.objScale, CVector3(0.25, 1, 0.6));  // the old bound stays
  // Refresh empties a mesh; Copy then takes the source's lists.
  CObject3D meshCopy;
  meshCopy.Copy(&mesh);
  EXPECT_EQ(meshCopy.vertices.Num(), 3);
  EXPECT_EQ(meshCopy.mesh.Num(), 1);
  EXPECT_EQ(meshCopy.objScale, CVector3(4, 1, 1));
  meshCopy.Refresh();
  EXPECT_EQ(meshCopy.vertices.Num(), 0);
  EXPECT_EQ(meshCopy.mesh.Num(), 0);

  CObject3D bound;
  bound.SetBox(7, 7, 7);
  bound.SetBound(0, 1, 2, 3, 4, 5);
  EXPECT_EQ(bound.type, PRIMITIVE3D_BOX);
  EXPECT_EQ(bound.boxSize, CVector3(7, 7, 7));
  EXPECT_EQ(bound.vertices.Vertex(7)->position, CVector3(0, 2, 4));
  EXPECT_EQ(bound.mesh.Num(), 6);
  EXPECT_EQ(bound.mesh.Face(0)->normal, CVector3());  // not computed

  CObject3D plane;
  plane.SetPlaneXZ(10, 10, 1, 1);
  EXPECT_TRUE(plane.CanMove());
  plane.stage = true;
  EXPECT_TRUE(plane.IsStage());
  EXPECT_FALSE(plane.CanDelete());
  EXPECT_FALSE(plane.CanMove());
  plane.MovePos(2, 3);
  plane.MoveY(-1);
  EXPECT_EQ(plane.position, CVector3(2, -1, 3));
  CObject3D camera;
  const CCamera3D eye;
  camera.SetCamera(&eye);
  EXPECT_TRUE(camera.CanDelete());
  EXPECT_FALSE(camera.CanMove());
}

TEST(Object3D, SetBottomStandsTheLowestCornerThere) {
  const double halfTurn = std::numbers::pi;
  const struct {
    const char* what;
    double rx, rz;
    double height;
    double y;
  } kRows[] = {
      {"upright", 0, 0, 0, 0},
      {"upside down", halfTurn, 0, 0, 100},
      {"on its side", 0, halfTurn / 2, 20, 70},
      {"raised", 0, 0, 5, 5},
  };
  for (const auto& row : kRows) {
    CObject3D box;
    box.SetBox(100, 100, 100);
    box.position.Set(3, 77, 4);
    box.rotationX = row.rx;
    box.rotationZ = row.rz;
    box.SetBottom(row.height);
    EXPECT_NEAR(box.position.y, row.y, 1e-9) << row.what;
    EXPECT_EQ(box.position.x, 3) << row.what;
    // The lowest corner, placed, is at the height.
    C44Matrix place;
    box.rotationY = 0;
    place.SetRotorMatrix(&box.position, box.rotationX, 0, box.rotationZ);
    double lowest = 1e300;
    for (int i = 0; i < box.vertices.Num(); ++i) {
      CVector3 p;
      place.Transform(&box.vertices.Vertex(i)->position, &p);
      lowest = std::min(lowest, p.y);
    }
    EXPECT_NEAR(lowest, row.height, 1e-9) << row.what;
  }
  // A mesh is grounded with its scale.
  CVertices3D v;
  v.Add(0, 2, 0);
  v.Add(1, 4, 0);
  v.Add(0, 4, 1);
  CMesh3D m;
  m.Add(0, 1, 2);
  CObject3D mesh;
  mesh.SetObj(&v, &m, 1, 10, 1);
  mesh.SetBottom(0);
  EXPECT_EQ(mesh.position.y, -10);
  // Nothing to stand on: the start value shows through.
  CObject3D camera;
  const CCamera3D eye;
  camera.SetCamera(&eye);
  camera.SetBottom(1);
  EXPECT_EQ(camera.position.y, 1 - CObject3D::kBottomStart);
}

TEST(Objects3DList, AddDuplicateDeleteAndSelection) {
  CObjects3DList list;
  CObjects3DList full;
  for (int i = 0; i < CObjects3DList::kCapacity; ++i) ASSERT_NE(full.Add(), nullptr);
  full.SetActive(5);
  full.SetSelected(9, true);
  full.SetSelected(CObjects3DList::kCapacity - 1, false);
  EXPECT_EQ(full.Add(), nullptr);
  EXPECT_EQ(full.Num(), CObjects3DList::kCapacity);
  // A full list still clears the flags and selects the active object again.
  EXPECT_TRUE(full.Selected(5));
  EXPECT_FALSE(full.Selected(9));
  EXPECT_EQ(full.Duplicate(), nullptr);

  int at = -1;
  list.Add(&at)->name = L"a";
  list.Add(&at)->name = L"b";
  list.Add(&at)->name = L"c";
  list.Get(0)->SetBox(1, 2, 3);
  list.SelectOnly(0);
  CObject3D* d = list.Duplicate(&at);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(at, 1);
  EXPECT_EQ(list.Get(1), d);
  EXPECT_EQ(list.Get(1)->name, L"a");
  EXPECT_EQ(list.Get(1)->vertices.Num(), 8);
  EXPECT_EQ(list.Get(2)->name, L"b");
  EXPECT_EQ(list.Active(), 1);
  EXPECT_TRUE(list.Selected(1));
  EXPECT_FALSE(list.Selected(0));
  list.SelectOnly(3);
  list.Duplicate(&at);
  EXPECT_EQ(at, 4);
  EXPECT_EQ(list.Get(4)->name, L"c");
  ASSERT_EQ(list.Num(), 5);

  CObjects3DList empty;
  at = 77;
  ASSERT_NE(empty.Duplicate(&at), nullptr);  // nothing active: an empty object
  EXPECT_EQ(at, 77);
  EXPECT_EQ(empty.Num(), 1);
  EXPECT_EQ(empty.Get(0)->type, PRIMITIVE3D_NONE);
  empty.DeleteActive();
  EXPECT_EQ(empty.Num(), 0);
  EXPECT_EQ(empty.Active(), 0);
  empty.DeleteActive();  // nothing to delete
  EXPECT_EQ(empty.Num(), 0);

  // Deleting the default camera hands the role to the first camera left.
  CObjects3DList cams;
  const CCamera3D eye;
  SceneAddBox(&cams, CObject3D::ColorDefault());
  cams.Add()->SetCamera(&eye);
  cams.Add()->SetCamera(&eye);
  cams.Add()->SetCamera(&eye);
  cams.SetDefaultCamera(2);
  EXPECT_EQ(cams.DefaultCameraIndex(), 2);
  EXPECT_EQ(cams.ObjectNum(PRIMITIVE3D_CAMERA), 3);
  cams.SelectOnly(2);
  cams.DeleteActive();
  EXPECT_EQ(cams.Num(), 3);
  EXPECT_EQ(cams.Active(), 2);
  EXPECT_TRUE(cams.Selected(2));
  EXPECT_EQ(cams.DefaultCameraIndex(), 1);
  EXPECT_FALSE(cams.Get(2)->defaultCamera);
  cams.SelectOnly(2);  // the last object: the one below becomes active
  cams.DeleteActive();
  EXPECT_EQ(cams.Active(), 1);
  EXPECT_EQ(cams.DefaultCameraIndex(), 1);
  cams.DeleteActive();  // the only camera left was the default one
  EXPECT_EQ(cams.DefaultCameraIndex(), -1);
  EXPECT_EQ(cams.Num(), 1);
  EXPECT_EQ(cams.Active(), 0);
  EXPECT_TRUE(cams.Selected(0));
}

// The 3D window copies the list when it opens and copies it back when it closes: every object
// keeps its billboard flag, set or not, and the other fields Copy carries, through both copies.
TEST(Objects3DList, CopiesThereAndBackKeepEachObjectsBillboardFlag) {
  CObjects3DList src;
  const CCamera3D eye;
  src.Add()->SetCamera(&eye);
  SceneAddBox(&src, CObject3D::ColorDefault());
  SceneAddPlane(&src, CObject3D::ColorStage());
  SceneAddRoof(&src, CObject3D::ColorDefault());
  SceneAddBox(&src, CObject3D::ColorDefault());
  const bool flags[] = {false, true, false, true, true};
  ASSERT_EQ(src.Num(), 5);
  for (int i = 0; i < src.Num(); ++i) {
    CObject3D* o = src.Get(i);
    o->billboard = flags[i];
    o->name = L"o" + std::to_wstring(i);
    o->position.Set(i, 2.0 * i, -i);
    o->rotationY = 0.25 * i;
    o->visible = i % 2 == 0;
  }
  CObjects3DList window, back;
  window.Copy(&src);
  back.Copy(&window);
  for (const CObjects3DList* list : {&window, &back}) {
    ASSERT_EQ(list->Num(), src.Num());
    for (int i = 0; i < src.Num(); ++i) {
      SCOPED_TRACE(i);
      const CObject3D* o = list->Get(i);
      EXPECT_EQ(o->billboard, flags[i]);
      EXPECT_EQ(o->type, src.Get(i)->type);
      EXPECT_EQ(o->name, src.Get(i)->name);
      EXPECT_EQ(o->position, src.Get(i)->position);
      EXPECT_EQ(o->rotationY, src.Get(i)->rotationY);
      EXPECT_EQ(o->visible, src.Get(i)->visible);
    }
  }
}

TEST(Objects3DList, CopyAfterEditCountersAndStage) {
  CObjects3DList src;
  const CCamera3D eye;
  src.Add()->SetCamera(&eye);
  SceneAddBox(&src, CObject3D::ColorDefault());
  SceneAddRoof(&src, CObject3D::ColorDefault());
  src.SetSelected(0, true);
  src.SetSelected(1, true);
  src.SetActive(1);
  src.roofCount = 9;
  CObjects3DList copy;
  copy.Copy(&src);
  ASSERT_EQ(copy.Num(), 3);
  EXPECT_EQ(copy.Active(), 1);
  EXPECT_FALSE(copy.Selected(0));
  EXPECT_TRUE(copy.Selected(1));
  EXPECT_FALSE(copy.Selected(2));
  EXPECT_EQ(copy.roofCount, 9);
  EXPECT_EQ(copy.Get(2)->mesh.Num(), 5);
  copy.Copy(nullptr);
  EXPECT_EQ(copy.Num(), 0);
  EXPECT_EQ(copy.roofCount, 0);

  // A camera active: object 0 becomes active even when it is a camera itself.
  src.SelectOnly(0);
  src.AfterEdit();
  EXPECT_EQ(src.Active(), 0);
  EXPECT_TRUE(src.Selected(0));
  EXPECT_EQ(src.StageIndex(), -1);
  CObject3D* plane = SceneAddPlane(&src, CObject3D::ColorStage());
  EXPECT_FALSE(plane->stage);  // only the window or the layer command make a stage
  plane->stage = true;
  EXPECT_EQ(src.StageIndex(), 3);
  src.boxCount = 4;
  src.Clear();
  EXPECT_EQ(src.Num(), 0);
  EXPECT_EQ(src.boxCount, 0);
  EXPECT_EQ(src.Active(), 3);  // kept, now outside the list
  src.cameraCount = 2;
  src.ClearPrimitiveCount();
  EXPECT_EQ(src.cameraCount, 0);
}

TEST(Objects3DList, SceneAddGivesGroundedPrimitives) {
  const struct {
    const char* what;
    CObject3D* (*add)(CObjects3DList*, TBpp32);
    TPrimitive3D type;
    int vertices;
  } kRows[] = {
      {"box", SceneAddBox, PRIMITIVE3D_BOX, 8},
      {"plane", SceneAddPlane, PRIMITIVE3D_PLANE, 4},
      {"roof", SceneAddRoof, PRIMITIVE3D_ROOF, 6},
      {"stairway", SceneAddStairway, PRIMITIVE3D_STAIRWAY, 40},
  };
  for (const auto& row : kRows) {
    CObjects3DList list;
    list.Add();
    CObject3D* o = row.add(&list, TBpp32::FromValue(0x20406080u));
    ASSERT_NE(o, nullptr) << row.what;
    EXPECT_EQ(o->type, row.type) << row.what;
    EXPECT_EQ(o->vertices.Num(), row.vertices) << row.what;
    EXPECT_EQ(o->color.Value(), 0xFF406080u) << row.what;
    // Built before the colour was set: the vertices keep the new-object colour.
    EXPECT_EQ(o->vertices.Vertex(0)->color.Value(), CObject3D::kColorNew) << row.what;
    EXPECT_EQ(o->position.y, 0) << row.what;  // standing on the ground
    EXPECT_EQ(list.Active(), 1) << row.what;
    EXPECT_TRUE(list.Selected(1) && !list.Selected(0)) << row.what;
  }
  CObjects3DList list;
  EXPECT_EQ(SceneAddStairway(&list, CObject3D::ColorDefault())->stairwaySize,
            CVector3(100, 20, 20));
  EXPECT_EQ(SceneAddRoof(&list, CObject3D::ColorDefault())->roofCenter, 0.5);
  EXPECT_EQ(SceneAddPlane(&list, CObject3D::ColorDefault())->planeSize.x, 200);
  EXPECT_EQ(CObject3D::ColorDefault().Value(), 0xFF40FF40u);
  EXPECT_EQ(CObject3D::ColorStage().Value(), 0xFFD0D0D0u);
}

}  // namespace
}  // namespace kelm
