// The orbiting camera of a 3D scene and the record a camera object stores it in. The camera
// looks at its aim point from distance along the line of sight (0, 0, 1) turned by the pitch rx
// and then the yaw ry; its position is always derived from those (SetAim).
#pragma once

#include "kelm/threed/vector3d.h"

namespace kelm {

// The camera settings of a camera object.
struct TPrimitive3DCamera {
  double ax = 0, ay = 0, az = 0;  // aim point
  double distance = 0;
  double rx = 0, ry = 0, rz = 0;  // pitch, yaw, roll; radians
  double angle = 0;               // angle of view, degrees
};

class CCamera3D {
 public:
  static constexpr double kDefaultDistance = 600;
  static constexpr double kDefaultAngle = 90;
  static constexpr double kDefaultRxDegrees = -30;

  CCamera3D() { Initialize(); }

  void Initialize();
  // Derives position from aim, rx, ry and distance; callers that change those call it.
  void SetAim();
  void Set(const TPrimitive3DCamera& c);
  bool IsSame(const TPrimitive3DCamera& c) const;
  void Copy(const CCamera3D* src);

  CVector3 position;  // the eye, derived
  double ry = 0;      // yaw, radians
  double rx = 0;      // pitch, radians
  double rz = 0;      // roll of the picture, radians
  double angle = 0;   // angle of view, degrees
  CVector3 aim;
  double distance = 0;
};

}  // namespace kelm
