// What lies under the pointer: the handles, outlines and bodies of the active vector layer's
// selected objects, the handles of the current material, and the handles and inside of the
// floating transform. Handles are measured in client pixels against the anchor radius; a handle
// is within reach only strictly inside it.
#pragma once

namespace kelm {

class CAnchorInfo;
class CDizovEvent;
class CTransformInfo;

class CDizovEventAnchor {
 public:
  CDizovEventAnchor() = delete;

  // The anchor radius in client pixels: the settings' radius (already scaled by the interface
  // scale) times the canvas's device pixel ratio, since client pixels are device pixels.
  static double Reach(const CDizovEvent* ev);

  // Distance between client point (x, y) and image point (ax, ay) in client pixels into
  // *distance (may be null); true when it is within reach.
  static bool NearToAnchor(const CDizovEvent* ev, double x, double y, double ax, double ay,
                           double* distance);
  static void SetAnchorInfo(CAnchorInfo& info, int layer, int object, int anchor);

  // The vector objects of the active layer under client point (x, y); fills the hit flags of
  // info. True when an anchor, an image or text handle, or the body of a selected object was
  // found.
  static bool OnVector(CDizovEvent* ev, int x, int y, CAnchorInfo& info);
  // The handle of the active layer's current material within reach (rectangle handle order, or
  // polygon point k and edge middle N + k); -1 for none and without a current material.
  static int OnMaterial(CDizovEvent* ev, int x, int y);
  // The floating transform under client point (x, y): 0 a handle (info.anchor names it), 1
  // inside, 2 outside, -1 none of these. With press the rotate-zoom handles become the
  // transform's anchors and the transform state is pushed onto its own undo stack.
  static int OnTransform(CDizovEvent* ev, int x, int y, CTransformInfo& info, bool press);
};

}  // namespace kelm
