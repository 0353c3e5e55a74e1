// A document of a chosen size with its undo ring and the recording view and command context of
// the undo tests, and small painting helpers for the command tests.
#pragma once

#include <cstdint>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/dizov/undo/edit_context_double.h"

namespace kelm::command_test {

using T1 = CImageTile<CImage1, 128>;
using T8 = CImageTile<CImage8, 128>;
using T16 = CImageTile<CImage16, 128>;
using T32 = CImageTile<CImage32, 128>;
using T64 = CImageTile<CImage64, 128>;

struct CommandDoc : engine_test::Doc {
  CommandDoc(int w, int h, const std::vector<engine_test::LayerPlan>& plan)
      : Doc(w, h), undo(&engine), view(&engine), ev(&view, &undo) {
    Build(plan);
  }
  CDizovControl& Control() { return *engine.control; }
  CDizovLayer* Active() { return engine.ActiveLayer(); }

  CDizovUndo undo;
  act_test::CRecordingView view;
  act_test::CRecordingEvent ev;
};

template <class Img, class P>
void Paint(Img& img, const NRECT& r, P value) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) img.PixelSet(x, y, value);
  }
}

inline TBpp32 C32(uint32_t v) { return TBpp32::FromValue(v); }

// The bounds of the pixels where two same-sized images differ.
template <class Img>
NRECT Changed(const Img& a, const Img& b) {
  NRECT box;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y))) {
        const NRECT p(x, y, 1, 1);
        box.Add(&p);
      }
    }
  }
  return box;
}

template <class Img>
bool Same(const Img& a, const Img& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y) {
    for (int x = 0; x < a.Width(); ++x) {
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y))) return false;
    }
  }
  return true;
}

}  // namespace kelm::command_test
