/*
 * Copies a ruler between CSnapData and CDizovAlign in both directions and lets the stored copy
 * follow canvas changes. Get and Set cover the same five kinds, with BRUSH_FOUR paired with
 * TYPE_VANISH. Fields that belong to another kind keep their old values on the receiving side, so
 * type or brush must be checked before reading them.
 */
#include "kelm/stroke/snap_data.h"

#include "kelm/stroke/dizov_align.h"

namespace kelm {

void CSnapData::Get(const CDizovAlign* a) {
  switch (a->brush) {
    case CDizovAlign::BRUSH_PARA:
      type = TYPE_PARALLEL;
      angle = a->paraAngle;
      break;
    case CDizovAlign::BRUSH_FOUR:
      type = TYPE_VANISH;
      vanishPos = a->vanishPos;
      vanishNum = a->vanishNum;
      break;
    case CDizovAlign::BRUSH_RADIAL:
    case CDizovAlign::BRUSH_CIRCLE:
      type = a->brush == CDizovAlign::BRUSH_RADIAL ? TYPE_RADIAL : TYPE_CIRCLE;
      centerX = a->centerX;
      centerY = a->centerY;
      break;
    case CDizovAlign::BRUSH_CURVE:
      type = TYPE_CURVE;
      curve = a->curve;
      closed = a->curveClosed;
      break;
    default:
      break;
  }
}

void CSnapData::Set(CDizovAlign* a) const {
  a->curvePending = false;
  switch (type) {
    case TYPE_PARALLEL:
      a->brush = CDizovAlign::BRUSH_PARA;
      a->paraAngle = angle;
      break;
    case TYPE_RADIAL:
    case TYPE_CIRCLE:
      a->brush = type == TYPE_RADIAL ? CDizovAlign::BRUSH_RADIAL : CDizovAlign::BRUSH_CIRCLE;
      a->centerX = centerX;
      a->centerY = centerY;
      break;
    case TYPE_CURVE:
      a->brush = CDizovAlign::BRUSH_CURVE;
      a->curve = curve;
      // The committed copy is replaced too; otherwise RevertCurve would bring back the points of
      // the previous ruler.
      a->curveSaved = curve;
      a->curveClosed = closed;
      break;
    case TYPE_VANISH:
      a->brush = CDizovAlign::BRUSH_FOUR;
      a->vanishPos = vanishPos;
      a->vanishNum = vanishNum;
      break;
    default:
      break;
  }
}

void CSnapData::Move(int dx, int dy) {
  centerX += dx;
  centerY += dy;
  for (CVector2<double>& p : curve) p += CVector2<double>(dx, dy);
  for (CVector2<double>& p : vanishPos) p += CVector2<double>(dx, dy);
}

void CSnapData::Mul(double sx, double sy) {
  // The cast drops the fraction toward zero, as CDizovAlign::Mul does, so equal centres stay equal
  // when both are scaled.
  centerX = int32_t(centerX * sx);
  centerY = int32_t(centerY * sy);
  for (CVector2<double>& p : curve) p.Set(p.x * sx, p.y * sy);
  for (CVector2<double>& p : vanishPos) p.Set(p.x * sx, p.y * sy);
}

}  // namespace kelm
