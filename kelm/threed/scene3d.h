// Camera and view of a 3D vector object over a list of objects it does not own. This stand-in
// keeps the settings the document model copies and the calls it makes; until the rasteriser
// exists, Rasterlize leaves both images as the caller prepared them (a 3D object shows white).
#pragma once

#include "kelm/base/rect.h"
#include "kelm/threed/camera3d.h"

namespace kelm {

class CImage32;
class CObjects3DList;

class CScene3D {
 public:
  // Camera, projection and view settings; the attached list stays.
  void Copy(const CScene3D* src);
  // Attaches the list that Rasterlize draws (not owned; null detaches).
  void Initialize(CObjects3DList* objects) { objects_ = objects; }
  CObjects3DList* Objects() const { return objects_; }

  // Renders the objects into color and their guide lines into guide over rect.
  void Rasterlize(CImage32* color, CImage32* guide, const NRECT& rect) const;

  bool ruler3D = false;  // the 3D ruler is the active brush ruler: guides are drawn for it
  double cameraDistance = 10;
  double cameraRotX = 0, cameraRotY = 0, cameraRotZ = 0;
  double fov = 0.5;  // radians
  CCamera3D camera;  // the scene's own camera, stored with the object
  bool culling = false;
  bool shadowing = false;

 private:
  CObjects3DList* objects_ = nullptr;
};

}  // namespace kelm
