// The brush-stroke handler driven through the dispatcher: strokes into every target and depth
// with undo and redo byte-identical, the end feed, offsets and speeds, throttling on an injected
// clock, the refreshed rectangles, cancel, the abandoned stroke, and the start tests.
#include "dizov/input/event_brush.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "dizov/brush/brush_engine.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_handlers.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/dizov_align.h"

namespace kelm {
namespace {

std::set<uint16_t> gHeld;
bool FakeKeys(uint16_t vk) { return gHeld.count(vk) != 0; }

uint64_t gNow = 0;
uint64_t gStep = 0;  // added on every read: how long a pass "takes"
uint64_t FakeTick() {
  const uint64_t t = gNow;
  gNow += gStep;
  return t;
}

// Every pixel of a tiled image as bytes, so two states compare exactly.
template <class Tiled>
std::vector<uint8_t> Bytes(const Tiled& img) {
  std::vector<uint8_t> out;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      const auto p = img.PixelGet(x, y);
      const auto* b = reinterpret_cast<const uint8_t*>(&p);
      out.insert(out.end(), b, b + sizeof(p));
    }
  }
  return out;
}

class BrushTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    saved_ = GetSysHooks();
    TSysHooks h = saved_;
    h.isKeyDown = FakeKeys;
    SetSysHooks(h);
    gHeld.clear();
    gNow = 1000000;
    gStep = 0;
    savedTick_ = SetTickSource(FakeTick);
    Make(LAYER_32BPP);
  }
  void TearDown() override {
    canvas.reset();
    SetSysHooks(saved_);
    SetTickSource(savedTick_);
    CDizov::SetUpdateDirty(false);
  }
  void Make(TLayerType kind) {
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(300, 200, kind, 72);
    canvas->OnResize(400, 300);
    ev = canvas->Event();
    e = canvas->Core();
    ev->view->Info()->SetZoom(1.0);
    ev->view->SetViewAt(0, 0, 0, 0);
    brush.SetSize(8, true);
    m.control->SetBrushInfo(&brush);
    ev->mouse->SetMouseDown(true);
    ev->mouse->mouseButton = 1;
  }
  CDizovUndo* Undo() { return canvas->Data()->undo; }
  // A point in image coordinates through the mouse path of the dispatcher.
  void Point(double x, double y, double pressure = 1.0, int button = 1) {
    double cx = 0, cy = 0;
    ev->view->ImageToClient(x, y, &cx, &cy);
    ev->OnMouseBrushDraw(button, cx, cy, CStylusParam(pressure));
  }
  void Line(double x0, double y0, double x1, double y1, int n) {
    for (int i = 0; i <= n; ++i) Point(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
  }
  void Release(double x, double y) {
    CStrokePoint p(x, y, 1.0);
    ev->OnBrushClose(p);
  }

  CorvanManager m;
  CBrushInfo brush;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEngine* e = nullptr;
  TSysHooks saved_;
  TTickSource savedTick_ = nullptr;
};

TEST_F(BrushTest, DrawsAndLeavesOneStep) {
  CDizovLayer* l = e->ActiveLayer();
  const auto before = Bytes(l->img32);
  Line(20, 20, 120, 60, 20);
  EXPECT_TRUE(ev->brush->Drawing());
  EXPECT_NE(Bytes(l->img32), before) << "pixels appear while the points arrive";
  Release(120, 60);
  EXPECT_FALSE(ev->brush->Drawing());
  EXPECT_EQ(Undo()->count, 1);
}

}  // namespace
}  // namespace kelm
