// The pointer road of pen and touch input: whether the platform reports pointer devices (a
// touchscreen or a stylus), and the latest pen or touch sample the platform layer handed in,
// in the shape the document window reads per pointer.
#pragma once

#include <cstdint>

#include "kelm/base/relaxed.h"

namespace kelm {

struct TPointerSample {
  enum Type : int32_t { kNone = 0, kPen = 3, kTouch = 2 };
  int32_t type = kNone;
  int32_t id = 0;
  double x = 0, y = 0;      // screen position
  double pressure = 0;      // 0..1
  int32_t tiltX = 0, tiltY = 0;  // degrees
  double rotation = 0;      // degrees, 0..360
  bool eraser = false;
  bool inContact = false;
};

class CTabletPC {
 public:
  // True when the platform lists a touchscreen or a stylus. Installed by the platform layer.
  using TPointerQuery = bool (*)();
  static TPointerQuery SetPointerQuery(TPointerQuery query);  // returns the one before

  CTabletPC() = default;
  CTabletPC(const CTabletPC&) = delete;
  CTabletPC& operator=(const CTabletPC&) = delete;

  bool Init();
  bool Enabled() const { return enabled_; }

  void SetSample(const TPointerSample& sample) { sample_ = sample; }
  const TPointerSample& Sample() const { return sample_; }

 private:
  CRelaxed<bool> enabled_{false};
  TPointerSample sample_;
};

}  // namespace kelm
