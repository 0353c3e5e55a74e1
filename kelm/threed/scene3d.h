// A 3D scene: the orbiting camera plus what it takes to project a list of 3D objects (not owned)
// into a 32-bit image as perspective guides for drawing: wireframes with grids on quad faces, a
// horizon, ground shadows into a second image, axis labels, and the active object's vanishing
// points and parallel screen directions, which the brush's perspective snapping reads.
//
// Camera space looks along +z with +y up; screen y grows downward. Nothing is drawn nearer to the
// eye than nearZ. The guide lists are written by Rasterlize on the UI thread while the stroke
// worker may read them: they are gathered locally, published under a lock, and read as copies.
#pragma once

#include <mutex>
#include <vector>

#include "kelm/base/rect.h"
#include "kelm/base/vector2.h"
#include "kelm/image/pixel_types.h"
#include "kelm/threed/camera3d.h"
#include "kelm/threed/mesh3d.h"
#include "kelm/threed/vector3d.h"

namespace kelm {

class CImage32;
class CObject3D;
class CObjects3DList;

// The perspective guides of the active object, as the last drawing left them.
struct TScene3DGuides {
  std::vector<CVector2<double>> vanishingPoints;  // where opposite quad edges meet on screen
  std::vector<double> parallelAngles;  // Atan3(dy, dx) of opposite edges parallel on screen
};

class CScene3D : public CCamera3D {
 public:
  static constexpr double kNearZ = 2.0;
  // The depth a stage sorts at, the horizon's far ground point and the start of picking.
  static constexpr double kFar = 999999999.9;
  // Grid cells of one DrawLineDiv: counts typed or read from files can be huge.
  static constexpr int kLineDivMax = 1024;

  CScene3D() = default;
  // Copies share the list and labels; the guides are copied under the source's lock.
  CScene3D(const CScene3D& src);
  CScene3D& operator=(const CScene3D&) = delete;

  // Attaches the list that the drawing operations draw (not owned; null detaches).
  void Initialize(CObjects3DList* objects) { list = objects; }
  CObjects3DList* Objects() const { return list; }
  // The camera (position derived again), culling and shadowing; everything else stays.
  void Copy(const CScene3D* src);

  // Projection values from the screen rectangle, the angle of view and the roll.
  void SetShowRect(const NRECT* rect);
  void ToScreen(const CVector3* v, CVector2<double>* out) const;
  // Clips the camera-space segment against nearZ in place; false when all of it is nearer.
  bool NearClip(CVector3* a, CVector3* b) const;

  // The drawing primitives, all at full opacity. The int argument is not used. Segments and
  // polygons with a coordinate that is not a finite number are skipped.
  void DrawLine3D(CImage32* image, int, const CVector3* a, const CVector3* b, TBpp32 color,
                  int width) const;
  // Width 1, or 2: a second line one pixel across the longer direction; other widths draw
  // nothing.
  void DrawLine2D(CImage32* image, int, const CVector2<double>* p, const CVector2<double>* q,
                  TBpp32 color, int width) const;
  // The count - 1 inner lines of the grid between the edges a-b and c-d (count at most
  // kLineDivMax), every tenth darker.
  void DrawLineDiv(CImage32* image, int, const CVector3* a, const CVector3* b,
                   const CVector3* c, const CVector3* d, TBpp32 color, int count) const;
  // Fills the projected polygon; nothing when any point is nearer than nearZ.
  void FillShadow(CImage32* image, const CVector3* points, int count, TBpp32 color) const;
  // The label of axis 0, 1 or 2 at the middle of a-b, blue (0xFF0000FF) as its key colour.
  void DrawXYZ(CImage32* image, const CVector3* a, const CVector3* b, int axis) const;

  void Object2WorldMatrix(const CObject3D* obj, C44Matrix* out) const;
  void World2CameraMatrix(C44Matrix* out) const;
  void FaceNormalMatrix(const CObject3D* obj, C44Matrix* out) const;
  // The axis along which a and b differ most; ties fall to the later axis.
  static int GetAxis(const CVector3* a, const CVector3* b);
  // The third of two different axes; every other pair gives 1.
  static int OtherAxis(int i, int j);

  // One object's wireframe, grids, and (active) labels and guides, which are appended to the
  // published lists.
  void RasterlizeObject(CImage32* image, const NRECT* rect, const CObject3D* obj, bool active);
  void RasterlizeShadow(CImage32* image, const NRECT* rect, const CObject3D* obj, bool active);
  // The whole scene, deepest object first; shadowImage may be null. Replaces the guides.
  void Rasterlize(CImage32* image, CImage32* shadowImage, const NRECT* rect);
  // The object whose face nearest to the eye lies under (x, y); else the stage; else -1.
  int ObjectIndex(const NRECT* rect, int x, int y);

  // A copy of the guides the last drawing left.
  TScene3DGuides Guides() const;

  CObjects3DList* list = nullptr;
  const CImage32* labelX = nullptr;  // not owned; null draws no label
  const CImage32* labelY = nullptr;
  const CImage32* labelZ = nullptr;
  bool fadeInactive = false;  // every object but the active one drawn close to white
  double nearZ = kNearZ;
  bool culling = false;
  bool shadowing = true;
  NRECT showRect = NRECT(0, 0, 640, 480);
  double scale = 0;  // derived by SetShowRect
  double focal = 1;
  double roll = 0;

 private:
  struct TLabelEdges;
  void DrawObject(CImage32* image, const CObject3D* obj, bool active, const C44Matrix& view,
                  TScene3DGuides* guides) const;
  void DrawGrid(CImage32* image, const CObject3D* obj, const CFace3D& face, const CVector3* q,
                TBpp32 color) const;
  void AddGuides(const CVector3* q, TScene3DGuides* guides) const;
  void DrawShadow(CImage32* image, const CObject3D* obj, bool active, const C44Matrix& view) const;
  void DrawHorizon(CImage32* image, const C44Matrix& view) const;

  mutable std::mutex guideMutex_;
  TScene3DGuides guides_;
};

}  // namespace kelm
