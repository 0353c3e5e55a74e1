// One stored ruler with a name, kept in documents and in the list of saved rulers. Only the
// fields of its type carry meaning.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/vector2.h"

namespace kelm {

class CDizovAlign;

class CSnapData {
 public:
  enum TType : int32_t { TYPE_PARALLEL = 0, TYPE_RADIAL = 1, TYPE_CIRCLE = 2, TYPE_CURVE = 3, TYPE_VANISH = 4 };

  CSnapData() = default;
  CSnapData(const CSnapData&) = default;
  CSnapData& operator=(const CSnapData&) = default;

  // The active ruler of align stored (parallel, vanishing, radial, circle, curve); any other
  // ruler leaves this unchanged.
  void Get(const CDizovAlign* align);
  // This ruler made the active one of align; always ends a pending ruler setting.
  void Set(CDizovAlign* align) const;

  // Follow the canvas when it is trimmed (Move) or resampled (Mul): centre, curve and
  // vanishing points; the angle does not change.
  void Move(int dx, int dy);
  void Mul(double sx, double sy);

  int32_t type = TYPE_PARALLEL;
  std::wstring name;
  double angle = 0;                 // parallel
  int32_t centerX = 0, centerY = 0;  // radial, circle
  std::vector<CVector2<double>> curve;
  bool closed = false;  // curve
  std::array<CVector2<double>, 4> vanishPos{};
  int32_t vanishNum = 0;
};

}  // namespace kelm
