// 3D scenes of vector objects: the children written, the scene rebuilt from them, and the
// files that describe a scene badly.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <numbers>

#include "dizov/file/vli_vector.h"
#include "kelm/threed/objects3d_list.h"
#include "vector_xml_fixture.h"

namespace kelm {
namespace {

using velmio_test::Parse;
using velmio_test::Print;
using velmio_test::SaveXml;
using velmio_test::VectorDoc;

// A scene with one object of each kind.
void MakeScene(CDizovVector& v) {
  v.Set3D(L"scene");
  v.rect.Set(10, 20, 64, 48);
  v.scene.culling = true;
  v.scene.shadowing = false;  // both switches away from their defaults
  CObjects3DList& list = *v.objects;
  list.cameraCount = 1;
  list.boxCount = 2;
  list.planeCount = 3;
  list.roofCount = 4;
  list.stairwayCount = 5;
  v.scene.aim.x = 1.5;
  v.scene.rz = 0.25;

  CCamera3D cam;
  cam.distance = 100;
  CObject3D* c = list.Add();
  c->SetCamera(&cam);
  c->defaultCamera = true;
  c->name = L"cam";
  c->color = TBpp32::FromValue(0xFF00FF00u);
  CObject3D* box = list.Add();
  box->SetBox(100, 50.5, 1.0 / 3);
  box->position = {1, 2, 3};
  box->rotationX = 0.5;
  box->divlong = 4;
  box->divshort = 2;
  box->name = L"box \u00e9";
  box->color = TBpp32::FromValue(0x10ABCDEFu);
  CObject3D* plane = list.Add();
  plane->SetPlaneXZ(364, 273, 3, 4);
  plane->stage = true;
  plane->billboard = true;
  CObject3D* roof = list.Add();
  roof->SetRoof(1, 2, 3, 0.5);
  roof->visible = false;
  CObject3D* stairs = list.Add();
  stairs->SetStairway(4, 5, 6, 7);
  CObject3D* mesh = list.Add();
  CVertices3D vs;
  vs.Add(0, 0, 0);
  vs.Add(1, 0, 0);
  vs.Add(1, 1, 0);
  vs.Add(0, 1, -2.5);
  CMesh3D faces;
  faces.Add(0, 1, 2);
  faces.Add(0, 1, 2, 3);
  mesh->SetObj(&vs, &faces, 10, 20, 30);
  list.Add()->name = L"none";
}

TEST(VliVector3D, WritesTheSceneChildren) {
  VectorDoc doc;
  CDizovLayerVector objects;
  MakeScene(*doc.Add(objects));
  TiXmlElement parent("L");
  CDizovFileVLIVector::Save(objects, parent, nullptr, "");
  TiXmlElement* s = parent.FirstChildElement("S");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Print(*s).substr(0, Print(*s).find("<ObjectCount")),
            R"(<S aa="false" name="scene" visible="true" alpha="255" type="3d" x="10" y="20" )"
            R"(w="64" h="48" culling="true" shadowing="false">)");
  EXPECT_EQ(Print(*s->FirstChildElement("ObjectCount")),
            R"(<ObjectCount camera="1" box="2" plane="3" roof="4" stairway="5" />)");
  EXPECT_EQ(Print(*s->FirstChildElement("Camera")),
            R"(<Camera ax="1.5" ay="0" az="0" distance="600" rx="-0.523599" ry="0" rz="0.25" )"
            R"(angle="90" />)");
  const std::string kObjects[] = {
      R"(<Object type="camera" ax="0" ay="0" az="0" distance="100" rx="-0.523599" ry="0" rz="0" )"
      R"(angle="90" defaultCamera="true" name="cam" visible="true" color="00ff00" )"
      R"(billboard="false" />)",
      R"(<Object type="box" x="100" y="50.5" z="0.333333" px="1" py="2" pz="3" rx="0.5" ry="0" )"
      R"(rz="0" divlong="4" divshort="2" name="box )"
      "\xC3\xA9"
      R"(" visible="true" color="abcdef" billboard="false" />)",
      R"(<Object type="plane_xz" x="364" z="273" stage="true" px="0" py="0" pz="0" rx="0" )"
      R"(ry="0" rz="0" divlong="1" divshort="1" name="" visible="true" color="ff0000" )"
      R"(billboard="true" />)",
      R"(<Object type="roof" x="1" y="2" z="3" m="0.5" px="0" py="0" pz="0" rx="0" ry="0" )"
      R"(rz="0" divlong="1" divshort="1" name="" visible="false" color="ff0000" )"
      R"(billboard="false" />)",
      R"(<Object type="stairway" x="4" y="5" z="6" n="7" px="0" py="0" pz="0" rx="0" ry="0" )"
      R"(rz="0" divlong="1" divshort="1" name="" visible="true" color="ff0000" )"
      R"(billboard="false" />)",
      R"(<Object type="obj" x="10" y="20" z="30" px="0" py="0" pz="0" rx="0" ry="0" rz="0" )"
      R"(divlong="1" divshort="1" name="" visible="true" color="ff0000" billboard="false">)"
      R"(<Vertices><Vertex x="0" y="0" z="0" /><Vertex x="1" y="0" z="0" />)"
      R"(<Vertex x="1" y="1" z="0" /><Vertex x="0" y="1" z="-2.5" /></Vertices>)"
      R"(<Mesh><Face num="3" idx0="0" idx1="1" idx2="2" />)"
      R"(<Face num="4" idx0="0" idx1="1" idx2="2" idx3="3" /></Mesh></Object>)",
      R"(<Object px="0" py="0" pz="0" rx="0" ry="0" rz="0" divlong="1" divshort="1" )"
      R"(name="none" visible="true" color="ff0000" billboard="false" />)",
  };
  const TiXmlElement* o = s->FirstChildElement("Objects")->FirstChildElement("Object");
  for (const std::string& expected : kObjects) {
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(Print(*o), expected);
    o = o->NextSiblingElement("Object");
  }
  EXPECT_EQ(o, nullptr);
}

TEST(VliVector3D, SceneReadsBack) {
  VectorDoc doc;
  CDizovLayerVector objects;
  MakeScene(*doc.Add(objects));
  const std::string first = SaveXml(objects);
  TiXmlDocument xml;
  CDizovLayerVector back;
  ASSERT_TRUE(CDizovFileVLIVector::Open(back, &doc.core, Parse(xml, first), nullptr, "",
                                        nullptr, nullptr));
  const CDizovVector& v = *back.Object(0);
  EXPECT_EQ(v.prop.type, VECTOR_3D);
  EXPECT_EQ(v.prop.name, L"scene");
  EXPECT_EQ(v.rect, NRECT(10, 20, 64, 48));
  EXPECT_EQ(v.image32.Width(), 64);  // rendered
  EXPECT_TRUE(v.scene.culling);
  EXPECT_FALSE(v.scene.shadowing);
  EXPECT_EQ(v.scene.aim.x, 1.5);
  EXPECT_EQ(v.scene.rz, 0.25);
  EXPECT_EQ(v.scene.rx, -0.523599);  // six significant digits were stored
  const CObjects3DList& list = *v.objects;
  ASSERT_EQ(list.Num(), 7);
  EXPECT_EQ(list.stairwayCount, 5);
  const CObject3D& cam = *list.Get(0);
  EXPECT_EQ(cam.type, PRIMITIVE3D_CAMERA);
  EXPECT_TRUE(cam.defaultCamera);
  EXPECT_EQ(cam.camera.distance, 100);
  EXPECT_EQ(cam.color.Value(), CObject3D::kColorNew);  // a camera does not take "color"
  const CObject3D& box = *list.Get(1);
  EXPECT_EQ(box.boxSize.y, 50.5);
  EXPECT_EQ(box.position, CVector3(1, 2, 3));
  // Rebuilt with real geometry: a box of 100 x 50.5 x 1/3 standing on its own origin.
  ASSERT_EQ(box.vertices.Num(), 8);
  ASSERT_EQ(box.mesh.Num(), 6);
  EXPECT_EQ(box.vertices.Vertex(1)->position, CVector3(50, 50.5, 0.333333 / 2));
  EXPECT_EQ(box.mesh.Face(0)->normal, CVector3(0, 1, 0));
  EXPECT_EQ(box.color.Value(), 0xFFABCDEFu);
  EXPECT_EQ(box.divlong, 4);
  EXPECT_EQ(box.name, L"box \u00e9");
  const CObject3D& plane = *list.Get(2);
  EXPECT_EQ(plane.type, PRIMITIVE3D_PLANE);
  EXPECT_EQ(plane.planeDiv.x, 1);  // always one cell when read
  EXPECT_EQ(plane.planeDiv.z, 1);
  EXPECT_EQ(plane.vertices.Num(), 4);
  EXPECT_EQ(list.Get(3)->mesh.Num(), 5);  // the roof's two slopes, bottom and gables
  EXPECT_TRUE(plane.stage);
  EXPECT_TRUE(plane.billboard);
  EXPECT_FALSE(list.Get(3)->visible);
  EXPECT_EQ(list.Get(4)->stairwaySteps, 7);
  EXPECT_EQ(list.Get(4)->vertices.Num(), 7 * 8);
  EXPECT_EQ(list.Get(4)->mesh.Num(), 7 * 2);
  const CObject3D& mesh = *list.Get(5);
  ASSERT_EQ(mesh.vertices.Num(), 4);
  EXPECT_EQ(mesh.vertices.Vertex(3)->position.z, -2.5);
  ASSERT_EQ(mesh.mesh.Num(), 2);
  EXPECT_EQ(mesh.mesh.Face(1)->num, 4);
  EXPECT_EQ(mesh.mesh.Face(1)->idx3, 3);
  EXPECT_EQ(mesh.objSize.z, 30);
  EXPECT_EQ(mesh.objScale, CVector3(10, 20, 30 / 2.5));
  EXPECT_EQ(list.Get(6)->type, PRIMITIVE3D_NONE);
  // The last object read is active; it is no camera, so it stays active.
  EXPECT_EQ(list.Active(), 6);
  EXPECT_TRUE(list.Selected(6));

  // Written again: the same text but for the camera's colour.
  std::string second = SaveXml(back);
  const std::string camColor = "color=\"00ff00\"";
  std::string expected = first;
  expected.replace(expected.find(camColor), camColor.size(), "color=\"ff0000\"");
  EXPECT_EQ(second, expected);
}

TEST(VliVector3D, ReadingRulesAndBadScenes) {
  VectorDoc doc;
  const struct {
    const char* what;
    const char* xml;
    std::function<void(const CDizovVector&)> check;
  } kRows[] = {
      {"bare", R"(<S type="3d"/>)",
       [](auto& v) {
         EXPECT_EQ(v.rect, NRECT(0, 0, 0, 0));
         EXPECT_EQ(v.objects->Num(), 0);
         EXPECT_EQ(v.objects->boxCount, 0);
         EXPECT_EQ(v.scene.distance, 600);
         EXPECT_DOUBLE_EQ(v.scene.rx, -std::numbers::pi / 6);
         EXPECT_EQ(v.scene.angle, 90);
       }},
      {"empty objects", R"(<S type="3d" w="8" h="4"><Objects/></S>)",
       [](auto& v) {
         EXPECT_EQ(v.objects->Num(), 0);
         EXPECT_EQ(v.image32.Width(), 8);  // still rendered
       }},
      {"camera without rx and rz", R"(<S type="3d"><Camera ax="1" distance="5" rz=""/></S>)",
       [](auto& v) {
         EXPECT_EQ(v.scene.rx, 0);
         EXPECT_EQ(v.scene.rz, 0);
         EXPECT_EQ(v.scene.angle, 0);
         EXPECT_EQ(v.scene.distance, 5);
       }},
      {"faces", R"(<S type="3d"><Objects><Object type="obj" x="1"><Vertices>
         <Vertex x="0"/><Vertex y="1"/><Vertex z="2"/></Vertices><Mesh>
         <Face num="3" idx0="0" idx1="1" idx2="2"/>
         <Face num="5" idx0="0" idx1="1" idx2="2"/>
         <Face num="3" idx0="0" idx1="1" idx2="3"/>
         <Face num="3" idx0="-1" idx1="1" idx2="2"/>
         <Face num="4" idx0="0" idx1="1" idx2="2"/>
         <Face num="4" idx0="2" idx1="1" idx2="0" idx3="0"/>
         </Mesh></Object></Objects></S>)",
       [](auto& v) {
         const CObject3D& o = *v.objects->Get(0);
         ASSERT_EQ(o.mesh.Num(), 3);
         EXPECT_EQ(o.mesh.Face(0)->num, 3);
         EXPECT_EQ(o.mesh.Face(1)->num, 4);  // idx3 missing reads as 0
         EXPECT_EQ(o.mesh.Face(2)->idx0, 2);
         EXPECT_EQ(o.vertices.Vertex(2)->position.z, 2);
       }},
      {"mesh without lists", R"(<S type="3d"><Objects><Object type="obj"/></Objects></S>)",
       [](auto& v) {
         EXPECT_EQ(v.objects->Get(0)->type, PRIMITIVE3D_OBJ);
         EXPECT_EQ(v.objects->Get(0)->vertices.Num(), 0);
       }},
      {"camera last", R"(<S type="3d"><Objects><Object type="box"/>
         <Object type="camera" color="123456" px="9"/></Objects></S>)",
       [](auto& v) {
         EXPECT_EQ(v.objects->Active(), 0);
         EXPECT_TRUE(v.objects->Selected(0));
         EXPECT_FALSE(v.objects->Selected(1));
         EXPECT_EQ(v.objects->Get(1)->position.x, 0);
         EXPECT_EQ(v.objects->Get(1)->color.Value(), CObject3D::kColorNew);
         EXPECT_EQ(v.objects->Get(1)->camera.distance, 0);
       }},
      {"odd kinds", R"(<S type="3d"><Objects><Object type="Box" color="" visible="no"/>
         <Object type="plane_xz" divlong="0"/></Objects></S>)",
       [](auto& v) {
         EXPECT_EQ(v.objects->Get(0)->type, PRIMITIVE3D_NONE);
         EXPECT_EQ(v.objects->Get(0)->color.Value(), 0xFF000000u);
         EXPECT_FALSE(v.objects->Get(0)->visible);
         EXPECT_EQ(v.objects->Get(1)->divlong, 0);
         EXPECT_EQ(v.objects->Get(1)->divshort, 0);
       }},
      {"huge stairway", R"(<S type="3d"><Objects><Object type="stairway" x="1" y="1" z="1"
         n="2147483647"/></Objects></S>)",
       [](auto& v) {
         // The count is kept as stored; the geometry stops at the step limit.
         EXPECT_EQ(v.objects->Get(0)->stairwaySteps, 2147483647);
         EXPECT_EQ(v.objects->Get(0)->vertices.Num(), 8 * CVertices3D::kStairwayStepsMax);
       }},
  };
  for (const auto& r : kRows) {
    TiXmlDocument xml;
    CDizovLayerVector back;
    ASSERT_TRUE(CDizovFileVLIVector::Open(back, &doc.core,
                                          Parse(xml, std::string("<L>") + r.xml + "</L>"),
                                          nullptr, "", nullptr, nullptr))
        << r.what;
    SCOPED_TRACE(r.what);
    r.check(*back.Object(0));
  }

  // A scene list takes at most 1024 objects; a bad number fails the reading.
  std::string many = "<L><S type=\"3d\"><Objects>";
  for (int i = 0; i < 1030; ++i) many += "<Object type=\"box\"/>";
  many += "</Objects></S></L>";
  TiXmlDocument xml;
  CDizovLayerVector back;
  EXPECT_TRUE(CDizovFileVLIVector::Open(back, &doc.core, Parse(xml, many), nullptr, "", nullptr,
                                        nullptr));
  EXPECT_EQ(back.Object(0)->objects->Num(), 1024);
  const char* kBad[] = {
      R"(<S type="3d"><Objects><Object type="obj"><Mesh><Face num="3" idx0="x"/></Mesh></Object></Objects></S>)",
      R"(<S type="3d"><ObjectCount box="1.5"/></S>)",
      R"(<S type="3d"><Camera angle="wide"/></S>)",
      R"(<S type="3d"><Objects><Object type="stairway" n="2.0"/></Objects></S>)",
  };
  for (const char* bad : kBad) {
    TiXmlDocument d;
    CDizovLayerVector out;
    std::string error;
    EXPECT_FALSE(CDizovFileVLIVector::Open(out, &doc.core,
                                           Parse(d, std::string("<L>") + bad + "</L>"), nullptr,
                                           "", nullptr, nullptr, &error))
        << bad;
    EXPECT_EQ(out.Num(), 1);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace kelm
