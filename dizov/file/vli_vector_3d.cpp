// The 3D scene of a vector object in XML.
#include <tinyxml.h>

#include "dizov/file/vli_vector_detail.h"
#include "dizov/model/vector_detail.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/str.h"
#include "kelm/base/xml.h"
#include "kelm/threed/objects3d_list.h"

namespace kelm::vli_vector_detail {

using vector_detail::SatInt;

namespace {

// Uses the general number form, not the three decimals of CDizovFileVLIVector::ToString, so a
// small value such as 0.0001 is not lost.
void SetReal(TiXmlElement* e, const char* name, double v) {
  e->SetAttribute(name, DoubleToString(v));
}

// Shared by the scene camera and camera objects, so that ReadCamera can read either. The names
// here must match the ones it asks for.
void SetCameraValues(TiXmlElement* e, double ax, double ay, double az, double distance,
                     double rx, double ry, double rz, double angle) {
  SetReal(e, "ax", ax);
  SetReal(e, "ay", ay);
  SetReal(e, "az", az);
  SetReal(e, "distance", distance);
  SetReal(e, "rx", rx);
  SetReal(e, "ry", ry);
  SetReal(e, "rz", rz);
  SetReal(e, "angle", angle);
}

void SetXYZ(TiXmlElement* e, const CVector3& p) {
  SetReal(e, "x", p.x);
  SetReal(e, "y", p.y);
  SetReal(e, "z", p.z);
}

// Faces refer to vertices by their position in the list, so the vertices must be written in list
// order and none may be left out.
void SaveMesh(const CObject3D& o, TiXmlElement* e) {
  auto* vertices = new TiXmlElement("Vertices");
  for (int i = 0; i < o.vertices.Num(); ++i) {
    auto* v = new TiXmlElement("Vertex");
    SetXYZ(v, o.vertices.Vertex(i)->position);
    vertices->LinkEndChild(v);
  }
  e->LinkEndChild(vertices);
  auto* mesh = new TiXmlElement("Mesh");
  for (int i = 0; i < o.mesh.Num(); ++i) {
    const CFace3D& f = *o.mesh.Face(i);
    auto* face = new TiXmlElement("Face");
    face->SetAttribute("num", IntToString(f.num));
    static const char* const kIdx[4] = {"idx0", "idx1", "idx2", "idx3"};
    // Four indices for a quad, three for any other num. OpenMesh takes back only faces whose num
    // is 3 or 4.
    for (int k = 0; k < (f.num == 4 ? 4 : 3); ++k) face->SetAttribute(kIdx[k], IntToString(f.Index(k)));
    mesh->LinkEndChild(face);
  }
  e->LinkEndChild(mesh);
}

// Writes the attributes of the shape under its type, then the placement, then what all types
// share. The same names mean different things by type: "x", "y" and "z" are sizes here, and the
// position goes into "px", "py" and "pz".
void SaveObject(const CObject3D& o, TiXmlElement* e) {
  switch (o.type) {
    case PRIMITIVE3D_CAMERA: {
      const TPrimitive3DCamera& c = o.camera;
      e->SetAttribute("type", "camera");
      SetCameraValues(e, c.ax, c.ay, c.az, c.distance, c.rx, c.ry, c.rz, c.angle);
      e->SetAttribute("defaultCamera", BoolToString(o.defaultCamera));
      break;
    }
    case PRIMITIVE3D_BOX:
      e->SetAttribute("type", "box");
      SetXYZ(e, o.boxSize);
      break;
    case PRIMITIVE3D_ROOF:
      e->SetAttribute("type", "roof");
      SetXYZ(e, o.roofSize);
      SetReal(e, "m", o.roofCenter);
      break;
    case PRIMITIVE3D_STAIRWAY:
      e->SetAttribute("type", "stairway");
      SetXYZ(e, o.stairwaySize);
      e->SetAttribute("n", IntToString(o.stairwaySteps));
      break;
    case PRIMITIVE3D_PLANE:
      e->SetAttribute("type", "plane_xz");
      SetReal(e, "x", o.planeSize.x);
      SetReal(e, "z", o.planeSize.z);
      e->SetAttribute("stage", BoolToString(o.stage));
      break;
    case PRIMITIVE3D_OBJ:
      e->SetAttribute("type", "obj");
      SetXYZ(e, o.objSize);
      break;
    default:
      break;
  }
  // For a camera, "rx", "ry" and "rz" already hold the camera's own values; writing the object's
  // rotation would replace them.
  if (o.type != PRIMITIVE3D_CAMERA) {
    SetReal(e, "px", o.position.x);
    SetReal(e, "py", o.position.y);
    SetReal(e, "pz", o.position.z);
    SetReal(e, "rx", o.rotationX);
    SetReal(e, "ry", o.rotationY);
    SetReal(e, "rz", o.rotationZ);
    e->SetAttribute("divlong", IntToString(o.divlong));
    e->SetAttribute("divshort", IntToString(o.divshort));
  }
  SetAttributeNstring(e, "name", o.name);
  e->SetAttribute("visible", BoolToString(o.visible));
  // Written for cameras as well, although OpenObject does not apply it to them.
  e->SetAttribute("color", ColorLower(o.color.Value()));
  e->SetAttribute("billboard", BoolToString(o.billboard));
  if (o.type == PRIMITIVE3D_OBJ) SaveMesh(o, e);
}

// Camera values shared by the scene camera and camera objects; "rz" only when present.
void ReadCamera(const TiXmlElement* e, CCamera3D& c) {
  // Fills c in place. A camera without "rz" keeps the value c had before the call.
  c.aim.x = Num(e, "ax");
  c.aim.y = Num(e, "ay");
  c.aim.z = Num(e, "az");
  c.distance = Num(e, "distance");
  c.rx = Num(e, "rx");
  c.ry = Num(e, "ry");
  c.angle = Num(e, "angle");
  if (Has(e, "rz")) c.rz = Num(e, "rz");
  c.SetAim();
}

void OpenMesh(CObject3D& o, TiXmlElement* e) {
  // Vertices and faces are gathered in local lists, and o receives both at once, with its size,
  // through SetObj at the end. The vertices must be read first, because the faces are checked
  // against their number. Both elements are found by name, so their order in the file does not
  // matter.
  CVertices3D vertices;
  TiXmlElement* vs = e->FirstChildElement("Vertices");
  // Without a "Vertices" element the list stays empty, and then no face can pass the index test
  // below.
  for (TiXmlElement* v = vs != nullptr ? vs->FirstChildElement("Vertex") : nullptr; v != nullptr;
       v = v->NextSiblingElement("Vertex")) {
    const double x = Num(v, "x"), y = Num(v, "y"), z = Num(v, "z");
    vertices.Add(x, y, z);
  }
  CMesh3D mesh;
  TiXmlElement* ms = e->FirstChildElement("Mesh");
  for (TiXmlElement* f = ms != nullptr ? ms->FirstChildElement("Face") : nullptr; f != nullptr;
       f = f->NextSiblingElement("Face")) {
    const int num = Int(f, "num");
    // Skips just this face; the ones after it are still read.
    if (num != 3 && num != 4) continue;
    int idx[4] = {0, 0, 0, 0};
    static const char* const kIdx[4] = {"idx0", "idx1", "idx2", "idx3"};
    bool inside = true;
    for (int k = 0; k < num; ++k) {
      idx[k] = Int(f, kIdx[k]);
      // One bad index settles it, since inside cannot become true again. With 4 vertices the valid
      // indices are 0 to 3, so a face 0, 1, 4 is dropped whole.
      inside = inside && idx[k] >= 0 && idx[k] < vertices.Num();
    }
    // A face naming a vertex that is not in the list would be drawn from outside it.
    if (!inside) continue;
    if (num == 3) mesh.Add(idx[0], idx[1], idx[2]);
    if (num == 4) mesh.Add(idx[0], idx[1], idx[2], idx[3]);
  }
  o.SetObj(&vertices, &mesh, Num(e, "x"), Num(e, "y"), Num(e, "z"));
}

// Reads the common attributes first, then sets the shape by type, then the placement and colour.
// An unknown type matches no branch: the object gets no shape from here but still takes its
// placement and colour.
void OpenObject(CObject3D& o, TiXmlElement* e) {
  // Kept for the end: a camera does not take it. Missing, it is black.
  const uint32_t rgb = HexStrToNum(Attribute(e, "color"));
  o.name = AttributeNstring(e, "name");
  // A missing "visible" or "billboard" leaves the value the object already has.
  if (Has(e, "visible")) o.visible = ToBool(Attribute(e, "visible"));
  if (Has(e, "billboard")) o.billboard = ToBool(Attribute(e, "billboard"));
  const std::string type = Attribute(e, "type");
  if (type == "camera") {
    // A temporary is needed because ReadCamera fills a CCamera3D, the type of the scene camera.
    // Without "rz" the camera object gets the value a new CCamera3D starts with.
    CCamera3D camera;
    ReadCamera(e, camera);
    o.SetCamera(&camera);
    o.defaultCamera = ToBool(Attribute(e, "defaultCamera"));
    return;  // a camera takes no placement and no colour
  }
  if (type == "box") {
    const double x = Num(e, "x"), y = Num(e, "y"), z = Num(e, "z");
    o.SetBox(x, y, z);
  } else if (type == "roof") {
    const double x = Num(e, "x"), y = Num(e, "y"), z = Num(e, "z"), m = Num(e, "m");
    o.SetRoof(x, y, z, m);
  } else if (type == "stairway") {
    const double x = Num(e, "x"), y = Num(e, "y"), z = Num(e, "z");
    o.SetStairway(x, y, z, Int(e, "n"));
  } else if (type == "plane_xz") {
    const double x = Num(e, "x"), z = Num(e, "z");
    o.SetPlaneXZ(x, z, 1, 1);
    if (Has(e, "stage")) o.stage = ToBool(Attribute(e, "stage"));
  } else if (type == "obj") {
    OpenMesh(o, e);
  }
  // Placement and divisions are set after the shape, so the file's values stand whatever the shape
  // calls above put there.
  o.position.Set(Num(e, "px"), Num(e, "py"), Num(e, "pz"));
  o.rotationX = Num(e, "rx");
  o.rotationY = Num(e, "ry");
  o.rotationZ = Num(e, "rz");
  o.divlong = Int(e, "divlong");
  o.divshort = Int(e, "divshort");
  // The top byte is forced to full, whatever the file says: 0x00FF8000 becomes 0xFFFF8000.
  o.color = TBpp32::FromValue(rgb | 0xFF000000u);
}

}  // namespace

// Writes the rectangle and the two scene flags on s itself, then three children: "ObjectCount",
// "Camera" and "Objects". The scene's name is not written here; Open3D expects it in the "name"
// that Save puts on every object.
void Save3D(const CDizovVector& v, TiXmlElement* s) {
  s->SetAttribute("x", IntToString(v.rect.x));
  s->SetAttribute("y", IntToString(v.rect.y));
  s->SetAttribute("w", IntToString(v.rect.width));
  s->SetAttribute("h", IntToString(v.rect.height));
  s->SetAttribute("culling", BoolToString(v.scene.culling));
  s->SetAttribute("shadowing", BoolToString(v.scene.shadowing));

  const CObjects3DList* list = v.objects;
  // These are the list's own counters, not a tally of the objects written below, and there is none
  // for meshes of type "obj". A null list writes zeros.
  auto* count = new TiXmlElement("ObjectCount");
  count->SetAttribute("camera", IntToString(list != nullptr ? list->cameraCount : 0));
  count->SetAttribute("box", IntToString(list != nullptr ? list->boxCount : 0));
  count->SetAttribute("plane", IntToString(list != nullptr ? list->planeCount : 0));
  count->SetAttribute("roof", IntToString(list != nullptr ? list->roofCount : 0));
  count->SetAttribute("stairway", IntToString(list != nullptr ? list->stairwayCount : 0));
  s->LinkEndChild(count);

  const CCamera3D& c = v.scene;
  auto* camera = new TiXmlElement("Camera");
  SetCameraValues(camera, c.aim.x, c.aim.y, c.aim.z, c.distance, c.rx, c.ry, c.rz, c.angle);
  s->LinkEndChild(camera);

  auto* objects = new TiXmlElement("Objects");
  // With a null list the loop does not run, and an empty "Objects" element is still written.
  for (int i = 0; list != nullptr && i < list->Num(); ++i) {
    auto* o = new TiXmlElement("Object");
    SaveObject(*list->Get(i), o);
    objects->LinkEndChild(o);
  }
  s->LinkEndChild(objects);
}

// Set3D must come first: v.objects is dereferenced below without a test, and the flags, counters,
// camera and objects read after it replace what it set up.
void Open3D(CDizovVector& v, TiXmlElement* s) {
  v.Set3D(AttributeNstring(s, "name"));
  // Read as reals and brought to integers by SatInt, so "10.7" gives 10, although Save3D writes
  // whole numbers.
  const double x = Num(s, "x"), y = Num(s, "y"), w = Num(s, "w"), h = Num(s, "h");
  v.rect.Set(SatInt(x), SatInt(y), SatInt(w), SatInt(h));
  v.scene.culling = ToBool(Attribute(s, "culling"));
  v.scene.shadowing = ToBool(Attribute(s, "shadowing"));
  CObjects3DList& list = *v.objects;
  if (const TiXmlElement* count = s->FirstChildElement("ObjectCount")) {
    // The counters are taken from the file, not counted from the objects read below. Without
    // "ObjectCount" they stay as they were after Set3D.
    list.cameraCount = Int(count, "camera");
    list.boxCount = Int(count, "box");
    list.planeCount = Int(count, "plane");
    list.roofCount = Int(count, "roof");
    list.stairwayCount = Int(count, "stairway");
  }
  if (const TiXmlElement* camera = s->FirstChildElement("Camera")) ReadCamera(camera, v.scene);
  if (TiXmlElement* objects = s->FirstChildElement("Objects")) {
    for (TiXmlElement* e = objects->FirstChildElement("Object"); e != nullptr;
         e = e->NextSiblingElement("Object")) {
      CObject3D* o = list.Add();
      if (o == nullptr) break;  // a full list takes no more
      OpenObject(*o, e);
    }
  }
  // Run once at the end, when the scene camera and the objects are all in place, not after each
  // object.
  v.Update3D();
  list.AfterEdit();
}

}  // namespace kelm::vli_vector_detail
