// The four shared settings objects held by value, for scratch documents built outside a
// document window (a document read from a packed file for its tips or texture). The bundle
// must outlive every engine built over it.
#pragma once

#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {

class CDizovEngineParam {
 public:
  CDizovTool tool;
  CDizovControl control;
  CDizovAlign align;
  CDizovSystem system;
};

}  // namespace kelm
