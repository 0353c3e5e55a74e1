// How a whole document turns or flips (the canvas rotation commands and the pen layer's
// stroke rotation share it).
#pragma once

#include <cstdint>

namespace kelm {

enum TRotateType : int32_t {
  ROTATE_RIGHT = 0,        // a quarter turn clockwise
  ROTATE_LEFT = 1,         // a quarter turn counter-clockwise
  ROTATE_MIRROR = 2,       // left-right flip
  ROTATE_UPSIDE_DOWN = 3,  // top-bottom flip
  ROTATE_180 = 4,          // a half turn
};

}  // namespace kelm
