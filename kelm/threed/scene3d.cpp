/*
 * Draws the 3D scene as perspective outlines with filled shadows, and finds the object under a
 * point. The methods that take a rectangle first call SetShowRect, which derives the scale, focal
 * factor and roll that ToScreen reads, and then build the world-to-camera matrix. Face corners
 * pass through the object's matrix and the view into camera space, where lines are cut at nearZ
 * before the division by depth. While outlines are drawn, opposite face sides yield vanishing
 * points or parallel angles, which are gathered locally and stored in guides_ under guideMutex_ at
 * the end.
 */
#include "kelm/threed/scene3d.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "kelm/base/line.h"
#include "kelm/base/numeric.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/pixel_blend.h"
#include "kelm/threed/objects3d_list.h"

namespace kelm {

namespace {

constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kLabelKey = 0xFF0000FFu;
constexpr unsigned char kFadeStrength = 196;        // inactive lines toward white
constexpr unsigned char kShadowFadeStrength = 128;  // inactive shadows toward white
constexpr unsigned char kTenthLineStrength = 32;    // every tenth grid line toward black
constexpr unsigned char kHorizonOpacity = 96;

// c blended toward the opaque colour `to` at the strength.
TBpp32 Toward(TBpp32 c, uint32_t to, unsigned char strength) {
  const TBpp32 t = TBpp32::FromValue(to);
  PixelSet(&c, &t, strength);
  return c;
}

bool Finite(const CVector2<double>& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

CVector3 Mid(const CVector3& a, const CVector3& b) {
  return CVector3((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5);
}

// The camera-space corners of a triangle or quad; false for other faces or a missing vertex.
bool FaceCorners(const CObject3D* obj, const CFace3D& f, const C44Matrix& m, CVector3* out) {
  if (f.num != 3 && f.num != 4) return false;
  for (int k = 0; k < f.num; ++k) {
    const CVertex3D* v = obj->vertices.Vertex(f.Index(k));
    // The corners before this one are already written to out, so callers must not use it after
    // false.
    if (v == nullptr) return false;
    m.Transform(&v->position, &out[k]);
  }
  return true;
}

}  // namespace

// The edges whose middles carry the active object's axis labels.
struct CScene3D::TLabelEdges {
  bool has[3] = {false, false, false};
  CVector3 a[3], b[3];

  void Set(int axis, const CVector3& p, const CVector3& q) {
    // A second call for the same axis replaces the first, so the last edge given carries the
    // label.
    has[axis] = true;
    a[axis] = p;
    b[axis] = q;
  }
};

// The list and label pointers are copied, so both scenes refer to the same objects and images. The
// guides are read through src.Guides(), which holds src's lock; the mutex is not copied, as each
// scene guards its own guides.
CScene3D::CScene3D(const CScene3D& src)
    : CCamera3D(src),
      list(src.list),
      labelX(src.labelX),
      labelY(src.labelY),
      labelZ(src.labelZ),
      fadeInactive(src.fadeInactive),
      nearZ(src.nearZ),
      culling(src.culling),
      shadowing(src.shadowing),
      showRect(src.showRect),
      scale(src.scale),
      focal(src.focal),
      roll(src.roll),
      guides_(src.Guides()) {}

// Takes less than the copy constructor: the camera and two switches. The list, labels, projection
// and guides of this scene stay as they are.
void CScene3D::Copy(const CScene3D* src) {
  if (src == nullptr || src == this) return;
  CCamera3D::Copy(src);
  culling = src->culling;
  shadowing = src->shadowing;
}

TScene3DGuides CScene3D::Guides() const {
  // The lock covers the copying of the return value, so the caller gets a snapshot that later
  // drawing does not change.
  std::lock_guard<std::mutex> lock(guideMutex_);
  return guides_;
}

// ---- Projection ----

void CScene3D::SetShowRect(const NRECT* rect) {
  showRect = *rect;
  const double w = showRect.width / 10.0, h = showRect.height / 10.0;
  const double sum = w * w + h * h;
  // This is the rectangle's diagonal in pixels: 300 x 400 gives 30 and 40, a sum of 2500 and a
  // scale of 10 * 50 = 500. An empty rectangle gives 0, which puts each point at the centre.
  scale = sum > 0 ? 10 * std::sqrt(sum) : sum;
  focal = 1;
  // The focal factor grows as the view angle narrows: 90 degrees gives tan(45) = 1 and 60 degrees
  // gives tan(60), about 1.73. Angles outside 0 .. 180 keep 1, as the tangent would be useless
  // there.
  if (angle > 0 && angle < 180) focal = std::tan(std::numbers::pi / 2 - Rad(angle * 0.5));
  roll = rz;
}

// Divides by depth, applies the roll and moves the result to the rectangle's centre. With focal 1,
// scale 500, no roll and a 300 x 400 rectangle at (0, 0), the point (1, 2, 10) becomes (0.1, 0.2)
// and lands on (200, 100). A depth of 0 gives the centre. Depths behind the camera are not
// rejected here, so line and shadow drawing check nearZ first.
void CScene3D::ToScreen(const CVector3* v, CVector2<double>* out) const {
  double x = 0, y = 0;
  if (focal != 0 && v->z != 0) {
    const double k = 1 / (v->z / focal);
    x = v->x * k;
    y = v->y * k;
  }
  if (roll != 0) {
    const double c = std::cos(roll), s = std::sin(roll);
    const double rx = x * c - y * s, ry = y * c + x * s;
    x = rx;
    y = ry;
  }
  out->x = showRect.x + showRect.width * 0.5 + x * scale;
  // Camera y points up and image y points down, hence the minus.
  out->y = showRect.y + showRect.height * 0.5 - y * scale;
}

// Cuts the segment at the near plane by moving whichever end lies in front of it, in place. False
// means that both ends are too near and nothing is left to draw. With nearZ 1 and depths 0 and 4,
// t is 0.25, so an x running from 0 to 8 is cut at 2.
bool CScene3D::NearClip(CVector3* a, CVector3* b) const {
  const double n = nearZ;
  if (a->z < n && b->z < n) return false;
  if (a->z >= n && b->z >= n) return true;
  CVector3* f = a->z < n ? a : b;
  const CVector3* g = f == a ? b : a;
  if (f->z == g->z) return true;
  const double t = (n - f->z) / (g->z - f->z);
  f->Set(f->x + (g->x - f->x) * t, f->y + (g->y - f->y) * t, n);
  return true;
}

// ---- Drawing primitives ----

void CScene3D::DrawLine3D(CImage32* image, int, const CVector3* a, const CVector3* b,
                          TBpp32 color, int width) const {
  // NearClip moves an end point, so it works on copies; the caller's corners are used again for
  // the next edge and the grid.
  CVector3 p = *a, q = *b;
  if (!NearClip(&p, &q)) return;
  CVector2<double> sp, sq;
  ToScreen(&p, &sp);
  ToScreen(&q, &sq);
  DrawLine2D(image, 0, &sp, &sq, color, width);
}

void CScene3D::DrawLine2D(CImage32* image, int, const CVector2<double>* p,
                          const CVector2<double>* q, TBpp32 color, int width) const {
  if (image == nullptr || !Finite(*p) || !Finite(*q)) return;
  if (width != 1 && width != 2) return;
  DrawLine(image, p->x, p->y, q->x, q->y, color, 255);
  if (width == 2) {
    // The second line is shifted by one pixel across the main direction: down for a mostly
    // horizontal line, right for a steep or exactly diagonal one. Shifting along the line would
    // not thicken it.
    const bool wide = std::fabs(p->x - q->x) > std::fabs(p->y - q->y);
    const double sx = wide ? 0 : 1, sy = wide ? 1 : 0;
    DrawLine(image, p->x + sx, p->y + sy, q->x + sx, q->y + sy, color, 255);
  }
}

void CScene3D::DrawLineDiv(CImage32* image, int, const CVector3* a, const CVector3* b,
                           const CVector3* c, const CVector3* d, TBpp32 color,
                           int count) const {
  if (count < 1) return;
  count = std::min(count, kLineDivMax);
  const TBpp32 dark = Toward(color, kBlack, kTenthLineStrength);
  // A count of 4 draws three lines, at 0.25, 0.5 and 0.75; the two outer edges are the caller's.
  // a-b and c-d must run the same way, or the lines would cross each other.
  const double step = 1.0 / count;
  for (int i = 1; i < count; ++i) {
    const double t = i * step;
    const CVector3 p(a->x + (b->x - a->x) * t, a->y + (b->y - a->y) * t,
                     a->z + (b->z - a->z) * t);
    const CVector3 q(c->x + (d->x - c->x) * t, c->y + (d->y - c->y) * t,
                     c->z + (d->z - c->z) * t);
    DrawLine3D(image, 0, &p, &q, i % 10 == 0 ? dark : color, 1);
  }
}

void CScene3D::FillShadow(CImage32* image, const CVector3* points, int count,
                          TBpp32 color) const {
  if (image == nullptr || count < 1) return;
  for (int i = 0; i < count; ++i) {
    // A polygon with one corner before the near plane is dropped whole; it is not clipped as lines
    // are.
    if (points[i].z < nearZ) return;
  }
  TPolygon polygon(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    ToScreen(&points[i], &polygon[size_t(i)]);
    if (!Finite(polygon[size_t(i)])) return;
  }
  const CPolygonInfo info;
  FillPolygon(&info, image, polygon, color, 255);
}

void CScene3D::DrawXYZ(CImage32* image, const CVector3* a, const CVector3* b, int axis) const {
  const CImage32* label = axis == 0 ? labelX : axis == 1 ? labelY : axis == 2 ? labelZ : nullptr;
  if (image == nullptr || label == nullptr) return;
  const CVector3 m = Mid(*a, *b);
  // Written as a negated comparison so that a depth that is not a number is turned away too.
  if (!(m.z > nearZ)) return;
  CVector2<double> s;
  ToScreen(&m, &s);
  if (!Finite(s)) return;
  const double lim = 1e9;  // far outside any image; keeps the int conversion defined
  const int x = int(std::clamp(std::trunc(s.x), -lim, lim));
  const int y = int(std::clamp(std::trunc(s.y), -lim, lim));
  CBltInfo<TBpp32> key;
  key.type = BLT_KEY;
  key.opacity = 255;
  key.keyColor = TBpp32::FromValue(kLabelKey);
  image->Blt(&key, x, y, label);
}

// ---- Transforms ----

void CScene3D::Object2WorldMatrix(const CObject3D* obj, C44Matrix* out) const {
  // A billboard takes the camera's turn about y in place of its own, so it keeps facing the view
  // as the camera swings round.
  const double turnY = obj->billboard ? ry : obj->rotationY;
  if (obj->type == PRIMITIVE3D_OBJ) {
    // Only a mesh is scaled here, because its vertices keep their own coordinates; the primitives
    // have their sizes built into the vertices.
    out->SetRotorMatrixMul(&obj->position, obj->rotationX, turnY, obj->rotationZ,
                           obj->objScale.x, obj->objScale.y, obj->objScale.z);
  } else {
    out->SetRotorMatrix(&obj->position, obj->rotationX, turnY, obj->rotationZ);
  }
}

// Undoes the camera's placement: first the move, then the turn about y, then the one about x, each
// negated. The product's left operand acts first, so swapping operands changes the view. The
// camera's rz is left out because ToScreen applies it as the roll; adding it here would roll the
// picture twice.
void CScene3D::World2CameraMatrix(C44Matrix* out) const {
  C44Matrix move, y, x;
  move.SetMove(-position.x, -position.y, -position.z);
  y.SetYRotation(-ry);
  x.SetXRotation(-rx);
  y.GetMul(&y, &x);
  out->GetMul(&move, &y);
}

void CScene3D::FaceNormalMatrix(const CObject3D* obj, C44Matrix* out) const {
  // The zero position keeps any shift out of the matrix, since a direction must only be turned.
  const CVector3 origin;
  C44Matrix turn, y, x;
  turn.SetRotorMatrix(&origin, obj->rotationX, obj->rotationY, obj->rotationZ);
  y.SetYRotation(-ry);
  x.SetXRotation(-rx);
  y.GetMul(&y, &x);
  out->GetMul(&turn, &y);
}

// Tells along which axis an edge mainly runs. x or y must be strictly the largest difference, so
// ties fall through to 2.
int CScene3D::GetAxis(const CVector3* a, const CVector3* b) {
  const double dx = std::fabs(a->x - b->x), dy = std::fabs(a->y - b->y),
               dz = std::fabs(a->z - b->z);
  if (dx > dy && dx > dz) return 0;
  if (dy > dz && dy > dx) return 1;
  return 2;
}

// Gives the axis that two different axes leave over, which for two sides of a face is the one
// across it. Two equal axes end in the final return and give 1.
int CScene3D::OtherAxis(int i, int j) {
  if ((i == 0 && j == 1) || (i == 1 && j == 0)) return 2;
  if ((i == 1 && j == 2) || (i == 2 && j == 1)) return 0;
  return 1;
}

// ---- Rasteriser ----

void CScene3D::DrawGrid(CImage32* image, const CObject3D* obj, const CFace3D& face,
                        const CVector3* q, TBpp32 color) const {
  const double l1 = q[0].Distance(&q[1]), l2 = q[1].Distance(&q[2]);
  int count1, count2;
  // The longer side gets divlong parts and the shorter one divshort: sides of 100 and 20 put
  // divlong along q[0]-q[1]. Within 0.1 the sides count as equal, so that rounding does not decide
  // which is longer.
  if (std::fabs(l1 - l2) >= 0.1) {
    count1 = l1 >= l2 ? obj->divlong : obj->divshort;
    count2 = l1 >= l2 ? obj->divshort : obj->divlong;
  } else {
    // A square face: its axis in the object's own coordinates decides.
    const CVertices3D& v = obj->vertices;
    // The vertices are used without a null check because FaceCorners has already found each corner
    // of this face.
    const int p = GetAxis(&v.Vertex(face.idx0)->position, &v.Vertex(face.idx1)->position);
    const int r = GetAxis(&v.Vertex(face.idx1)->position, &v.Vertex(face.idx2)->position);
    const int axis = OtherAxis(p, r);
    const bool longer = axis == v.shortAxis && axis != v.longAxis && v.flatAxis == -1;
    count1 = count2 = longer ? obj->divlong : obj->divshort;
  }
  // The ends are given as 0-1 and 3-2, not 2-3, so that both sides run the same way and the lines
  // stay parallel to the other pair.
  if (count1 >= 2) DrawLineDiv(image, 0, &q[0], &q[1], &q[3], &q[2], color, count1);
  if (count2 >= 2) DrawLineDiv(image, 0, &q[1], &q[2], &q[0], &q[3], color, count2);
}

// Looks at both pairs of opposite sides of a projected quad. Sides whose screen angles differ by
// less than 0.1 degrees give a parallel angle; otherwise the crossing of their extended lines is a
// vanishing point. If no crossing is found, the pair adds nothing.
void CScene3D::AddGuides(const CVector3* q, TScene3DGuides* guides) const {
  CVector2<double> s[4];
  for (int k = 0; k < 4; ++k) ToScreen(&q[k], &s[k]);
  const double tol = Rad(0.1);
  auto ang = [](const CVector2<double>& p, const CVector2<double>& r) {
    return Atan3(r.y - p.y, r.x - p.x);
  };
  // Sides a-b and c-d, with d-c tried as well so that either winding counts as parallel.
  auto pair = [&](int a, int b, int c, int d) {
    const double first = ang(s[a], s[b]);
    if (std::fabs(first - ang(s[d], s[c])) < tol || std::fabs(first - ang(s[c], s[d])) < tol) {
      guides->parallelAngles.push_back(first);
      return;
    }
    const CLine one(&s[a], &s[b]), two(&s[c], &s[d]);
    CVector2<double> cross;
    if (one.Cross(&two, &cross)) guides->vanishingPoints.push_back(cross);
  };
  pair(0, 1, 3, 2);
  pair(1, 2, 3, 0);
}

// Draws the outline and grid of one object and, for the active one, adds its guides and axis
// labels. The guides go to the caller's record, so no lock is needed while drawing.
void CScene3D::DrawObject(CImage32* image, const CObject3D* obj, bool active,
                          const C44Matrix& view, TScene3DGuides* guides) const {
  if (image == nullptr || !obj->visible || obj->type == PRIMITIVE3D_CAMERA) return;
  TBpp32 color = obj->color;
  if (!active && fadeInactive) color = Toward(color, kWhite, kFadeStrength);
  C44Matrix place, m;
  Object2WorldMatrix(obj, &place);
  m.GetMul(&place, &view);
  const bool mesh = obj->type == PRIMITIVE3D_OBJ;
  // Planes and stairways are left out, so their faces show from both sides.
  const bool cull = culling && (obj->type == PRIMITIVE3D_BOX || obj->type == PRIMITIVE3D_ROOF ||
                                obj->type == PRIMITIVE3D_OBJ);
  TLabelEdges labels;
  for (int i = 0; i < obj->mesh.Num(); ++i) {
    const CFace3D& f = *obj->mesh.Face(i);
    CVector3 q[4];
    if (!FaceCorners(obj, f, m, q)) continue;
    const bool quad = f.num == 4;
    // Labels come before culling: a face turned away still shows its edges' directions.
    if (active && quad && !mesh) {
      switch (obj->type) {
        case PRIMITIVE3D_BOX:
          // Two faces are enough for a box: the first supplies the x and z edges, the second the y
          // edge.
          if (i == 0) {
            labels.Set(0, q[0], q[1]);
            labels.Set(2, q[1], q[2]);
          } else if (i == 1) {
            labels.Set(1, q[0], q[1]);
          }
          break;
        case PRIMITIVE3D_PLANE:
          // Each face of a divided plane comes through here, so the labels end up on the last one.
          labels.Set(0, q[0], q[1]);
          labels.Set(2, q[1], q[2]);
          break;
        case PRIMITIVE3D_ROOF:
        case PRIMITIVE3D_STAIRWAY:
          if (i == 1) {
            labels.Set(0, q[0], q[1]);
            labels.Set(2, q[1], q[2]);
          }
          break;
        default:
          break;
      }
    }
    if (cull) {
      CVector2<double> a, b, c;
      ToScreen(&q[0], &a);
      ToScreen(&q[1], &b);
      ToScreen(&q[2], &c);
      // The sign gives the winding on screen. Corners (0, 0), (10, 0), (10, 10) give 10 * 10 - 0 =
      // 100 and are drawn; in the reverse order the value is negative and the face is skipped. A
      // face seen edge-on gives 0 and is kept.
      if ((b.x - a.x) * (c.y - b.y) - (c.x - b.x) * (b.y - a.y) < 0) continue;
    }
    const int width = mesh ? 1 : 2;
    for (int k = 0; k < f.num; ++k) DrawLine3D(image, 0, &q[k], &q[(k + 1) % f.num], color, width);
    if (quad && !mesh) {
      DrawGrid(image, obj, f, q, color);
      if (active) AddGuides(q, guides);
    }
  }
  // Labels wait until the faces are done, so that this object's lines do not run over them.
  for (int axis = 0; axis < 3; ++axis) {
    if (labels.has[axis]) DrawXYZ(image, &labels.a[axis], &labels.b[axis], axis);
  }
}

void CScene3D::DrawShadow(CImage32* image, const CObject3D* obj, bool active,
                          const C44Matrix& view) const {
  if (image == nullptr || !obj->visible || obj->type == PRIMITIVE3D_CAMERA || obj->IsStage()) {
    return;
  }
  TBpp32 color = TBpp32::FromValue(kBlack);
  if (!active && fadeInactive) color = Toward(color, kWhite, kShadowFadeStrength);
  C44Matrix place, drop, m;
  Object2WorldMatrix(obj, &place);
  drop.SetShadowMatrix();
  // The flattening has to stand between placement and view, because the ground is a plane of world
  // space; after the view it would flatten along the camera's axes.
  m.GetMul(&place, &drop);
  m.GetMul(&m, &view);
  for (int i = 0; i < obj->mesh.Num(); ++i) {
    CVector3 q[4];
    const CFace3D& f = *obj->mesh.Face(i);
    if (FaceCorners(obj, f, m, q)) FillShadow(image, q, f.num, color);
  }
}

void CScene3D::DrawHorizon(CImage32* image, const C44Matrix& view) const {
  // A point very far out on the ground, at height 0, stands in for the horizon; only its projected
  // height is used.
  const CVector3 far(kFar, 0, kFar);
  CVector3 v;
  view.Transform(&far, &v);
  double y = 0;
  if (focal != 0 && v.z != 0) y = v.y * (1 / (v.z / focal));
  const double yh = showRect.y + showRect.height * 0.5 - y * scale;
  const double h = image->Height();
  // Lines more than two image heights away are dropped; for a height of 400 that leaves -800 up to
  // 800. The negated test also stops a value that is not a number. The image must not be null
  // here; Rasterlize checks it.
  if (!(yh >= -2 * h && yh < 2 * h)) return;
  const int cx = showRect.x + showRect.width / 2, cy = showRect.y + showRect.height / 2;
  // The height was found without roll, so the line is now turned about the rectangle's centre, in
  // the same sense as ToScreen turns points. Its ends lie two widths out on each side, to reach
  // past the edges when tilted.
  const double d = yh - cy, c = std::cos(rz), s = std::sin(rz);
  const double ends[2][2] = {{-2.0 * showRect.width, d}, {2.0 * showRect.width, d}};
  double p[2][2];
  for (int i = 0; i < 2; ++i) {
    p[i][0] = ends[i][0] * c + ends[i][1] * s + cx;
    p[i][1] = -ends[i][0] * s + ends[i][1] * c + cy;
  }
  const TBpp32 black = TBpp32::FromValue(kBlack);
  DrawLine(image, p[0][0], p[0][1], p[1][0], p[1][1], black, kHorizonOpacity);
  const bool wide = std::fabs(p[0][0] - p[1][0]) > std::fabs(p[0][1] - p[1][1]);
  const double sx = wide ? 0 : 1, sy = wide ? 1 : 0;
  DrawLine(image, p[0][0] + sx, p[0][1] + sy, p[1][0] + sx, p[1][1] + sy, black,
           kHorizonOpacity);
}

void CScene3D::RasterlizeObject(CImage32* image, const NRECT* rect, const CObject3D* obj,
                                bool active) {
  if (list == nullptr || obj == nullptr) return;
  SetShowRect(rect);
  C44Matrix view;
  World2CameraMatrix(&view);
  TScene3DGuides found;
  DrawObject(image, obj, active, view, &found);
  // Guides are appended here, so they add up over a series of single objects, whereas Rasterlize
  // replaces them. The lock is taken only after drawing, which keeps it short.
  std::lock_guard<std::mutex> lock(guideMutex_);
  guides_.vanishingPoints.insert(guides_.vanishingPoints.end(), found.vanishingPoints.begin(),
                                 found.vanishingPoints.end());
  guides_.parallelAngles.insert(guides_.parallelAngles.end(), found.parallelAngles.begin(),
                                found.parallelAngles.end());
}

void CScene3D::RasterlizeShadow(CImage32* image, const NRECT* rect, const CObject3D* obj,
                                bool active) {
  if (list == nullptr || obj == nullptr) return;
  SetShowRect(rect);
  C44Matrix view;
  World2CameraMatrix(&view);
  DrawShadow(image, obj, active, view);
}

void CScene3D::Rasterlize(CImage32* image, CImage32* shadowImage, const NRECT* rect) {
  if (list == nullptr) return;
  SetShowRect(rect);
  C44Matrix view;
  World2CameraMatrix(&view);
  TScene3DGuides found;
  // The horizon is drawn first, so that objects cover it.
  if (image != nullptr) DrawHorizon(image, view);

  struct TDepth {
    const CObject3D* obj;
    double z;
  };
  std::vector<TDepth> order;
  order.reserve(size_t(list->Num()));
  for (int i = 0; i < list->Num(); ++i) {
    const CObject3D* o = list->Get(i);
    if (o == nullptr) continue;
    CVector3 v;
    view.Transform(&o->position, &v);
    // A depth that is not a number would break the sort's ordering; such objects draw nothing.
    const double z = std::isnan(v.z) ? -std::numeric_limits<double>::infinity() : v.z;
    // The stage gets the depth kFar to be drawn before nearer objects, whatever its position.
    // Others count by the depth of their position, not of their faces.
    order.push_back({o, o->IsStage() ? kFar : z});
  }
  // Farthest first, so that nearer objects are drawn over farther ones; equal depths keep the list
  // order.
  std::stable_sort(order.begin(), order.end(),
                   [](const TDepth& a, const TDepth& b) { return a.z > b.z; });

  const CObject3D* activeObj = list->Get(list->Active());
  for (const TDepth& d : order) {
    const bool active = d.obj == activeObj;
    DrawObject(image, d.obj, active, view, &found);
    // A mesh yields no labels or guides of its own, so the active one also gets its bounding box
    // drawn as an active box, which does.
    if (active && d.obj->type == PRIMITIVE3D_OBJ && d.obj->visible) {
      CObject3D box;
      box.position = d.obj->position;
      box.rotationX = d.obj->rotationX;
      box.rotationY = d.obj->rotationY;
      box.rotationZ = d.obj->rotationZ;
      box.billboard = d.obj->billboard;
      box.color = d.obj->color;
      box.color.a = 255;
      box.divlong = box.divshort = 1;
      const TBound3D& b = d.obj->objBound;
      const CVector3& k = d.obj->objScale;
      // A box is not scaled by Object2WorldMatrix, so the bounds are scaled beforehand: -2 .. 3 at
      // scale 20 becomes -40 .. 60. The colour is set earlier because SetBound passes it to the
      // vertices.
      box.SetBound(b.minX * k.x, b.maxX * k.x, b.minY * k.y, b.maxY * k.y, b.minZ * k.z,
                   b.maxZ * k.z);
      DrawObject(image, &box, true, view, &found);
    }
    if (shadowing) DrawShadow(shadowImage, d.obj, active, view);
  }
  std::lock_guard<std::mutex> lock(guideMutex_);
  // The whole record is swapped in at once, so Guides() returns either the previous drawing's
  // guides or this one's, not a mixture.
  guides_ = std::move(found);
}

// Tests the point against each projected face of the visible objects and keeps the one with the
// smallest mean corner depth. Cameras and stages are passed over, and culling plays no part, so
// faces turned away can be hit too.
int CScene3D::ObjectIndex(const NRECT* rect, int x, int y) {
  if (list == nullptr) return -1;
  SetShowRect(rect);
  C44Matrix view;
  World2CameraMatrix(&view);
  double best = kFar;
  int found = -1;
  for (int i = 0; i < list->Num(); ++i) {
    const CObject3D* o = list->Get(i);
    if (o == nullptr || o->type == PRIMITIVE3D_CAMERA || !o->visible || o->IsStage()) continue;
    C44Matrix place, m;
    Object2WorldMatrix(o, &place);
    m.GetMul(&place, &view);
    for (int j = 0; j < o->mesh.Num(); ++j) {
      const CFace3D& f = *o->mesh.Face(j);
      CVector3 q[4];
      if (!FaceCorners(o, f, m, q)) continue;
      const double depth =
          f.num == 3 ? (q[0].z + q[1].z + q[2].z) / 3 : (q[0].z + q[1].z + q[2].z + q[3].z) * 0.25;
      // The comparison is strict, so at equal depth the earlier face stays. A depth that is not a
      // number fails it as well.
      if (!(depth < best && depth >= nearZ)) continue;
      CVector2<double> c[4];
      for (int k = 0; k < f.num; ++k) ToScreen(&q[k], &c[k]);
      bool pos = true, neg = true;
      for (int k = 0; k < f.num; ++k) {
        const CVector2<double>& a = c[k];
        const CVector2<double>& b = c[(k + 1) % f.num];
        // The point is inside when it lies on the same side of each edge; accepting both signs
        // covers either winding. For a square from (0, 0) to (10, 10), the point (5, 5) gives 50
        // four times, while (10, 5) gives a 0 and misses.
        const double e = (a.x - x) * (b.y - a.y) - (a.y - y) * (b.x - a.x);
        pos = pos && e > 0;
        neg = neg && e < 0;
      }
      if (pos || neg) {
        found = i;
        best = depth;
      }
    }
  }
  // A point that hits no object falls to the stage, or to -1 when there is none.
  return found >= 0 ? found : list->StageIndex();
}

}  // namespace kelm
