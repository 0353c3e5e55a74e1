// A document over its own settings bundle and a view on it, for the view's tests.
#pragma once

#include <gtest/gtest.h>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/img_tile_blend.h"

namespace kelm::view_test {

struct ViewDoc {
  explicit ViewDoc(int w = 300, int h = 200) : engine(param), view(&engine) {
    SetSLocale(SLOCALE_ENGLISH);
    engine.Initialize(w, h);
  }
  CDizovViewInfo& Info() { return *view.Info(); }

  // An empty layer of the kind on top, active.
  CDizovLayer* AddLayer(TLayerType kind) {
    int at = 0;
    CDizovLayer* l = engine.layers.add(&at);
    l->Initialize(kind, engine.Width(), engine.Height(), &engine);
    l->SetID(100 + at);
    engine.SetActive(at);
    return l;
  }

  // A 32-bit layer on top with a filled rectangle, its levels brought up to date.
  CDizovLayer* AddFilled32(const NRECT& r, uint32_t argb, TBlendMode mode = BLEND_NORMAL,
                           uint8_t alpha = 255) {
    CDizovLayer* l = AddLayer(LAYER_32BPP);
    l->SetMode(mode);
    l->SetAlpha(alpha);
    CBltInfo<TBpp32> info;
    info.type = BLT_COPY;
    info.color = TBpp32::FromValue(argb);
    l->img32.Fill(&info, r.x, r.y, r.width, r.height);
    l->OnUpdate();
    return l;
  }

  // Another view on the same document, for comparing two ways of drawing.
  struct TSecondView {
    explicit TSecondView(ViewDoc& d) : view(&d.engine) {}
    CDizovView* operator->() { return &view; }
    CDizovView view;
  };

  CDizovEngineParam param;
  CDizovEngine engine;
  CDizovView view;
};

}  // namespace kelm::view_test
