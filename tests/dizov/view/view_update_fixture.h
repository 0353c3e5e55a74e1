// A small busy document with a view sized to a client area, and the full composite the view's
// pictures are checked against.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_update_state.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {

// Layers: a half-transparent red block, a multiply block and a small opaque one.
struct UpdateDoc : ViewDoc {
  UpdateDoc(int w, int h, int cw, int ch) : ViewDoc(w, h) {
    engine.checkerBG = false;
    // The pipeline's pictures alone: no editing aids or ruler strips over the canvas.
    param.system.auxShown = false;
    param.system.rulerShow = false;
    AddFilled32(NRECT(w / 8, h / 6, w / 2, h / 2), 0x80FF2010u);
    AddFilled32(NRECT(w / 3, h / 3, w / 2, h / 2), 0xFF20C0F0u, BLEND_MUL);
    AddFilled32(NRECT(w / 2 + 3, 5, 17, 23), 0xFF102030u);
    view.Resize(cw, ch);
  }
  // The full-size picture the compositor draws for the whole canvas.
  CImage32 Composite() {
    CImage32 out(engine.Width(), engine.Height());
    CImage32 tile(128, 128);
    for (int ty = 0; ty * 128 < engine.Height(); ++ty)
      for (int tx = 0; tx * 128 < engine.Width(); ++tx) {
        view.Draw()->RasterizeTile(&tile, tx, ty);
        out.Blt(tx * 128, ty * 128, &tile);
      }
    return out;
  }
  // Paints a rectangle of the top layer and brings its levels up to date (the view is not told).
  CDizovLayer* PaintTop(int x, int y, int w, int h, uint32_t argb) {
    CDizovLayer* top = engine.LayerAt(engine.LayerNum() - 1);
    CBltInfo<TBpp32> info;
    info.type = BLT_COPY;
    info.color = TBpp32::FromValue(argb);
    top->img32.Fill(&info, x, y, w, h);
    top->OnUpdate(x, y, w, h, false);
    return top;
  }
  // Drops the queue and returns the union it held.
  NRECT TakeQueued() {
    NRECT r = view.Dirty().Rect(view.View());
    view.Dirty().Clear();
    return r;
  }
};

// Number of differing pixels (all four channels compared).
inline int64_t DiffCount(const CImage32& a, const CImage32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int64_t n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      n += a.PixelGet(x, y) != b.PixelGet(x, y);
  return n;
}

}  // namespace kelm::view_test
