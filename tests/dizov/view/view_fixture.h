// A document over its own settings bundle and a view on it, for the view's tests.
#pragma once

#include <gtest/gtest.h>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"

namespace kelm::view_test {

struct ViewDoc {
  explicit ViewDoc(int w = 300, int h = 200) : engine(param), view(&engine) {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(w, h);
  }
  CDizovViewInfo& Info() { return *view.Info(); }

  CDizovEngineParam param;
  CDizovEngine engine;
  CDizovView view;
};

}  // namespace kelm::view_test
