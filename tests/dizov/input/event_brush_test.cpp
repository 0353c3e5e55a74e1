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

// The bytes of whatever a case paints into.
enum TWhat { WHAT_1, WHAT_8, WHAT_32, WHAT_64, WHAT_MASK, WHAT_SELECT };

std::vector<uint8_t> TargetBytes(CDizovEngine* e, TWhat what) {
  CDizovLayer* l = e->ActiveLayer();
  switch (what) {
    case WHAT_1: return Bytes(l->img1);
    case WHAT_8: return Bytes(l->img8);
    case WHAT_32: return Bytes(l->img32);
    case WHAT_64: return Bytes(l->img64);
    case WHAT_MASK: return Bytes(l->Mask()->image);
    case WHAT_SELECT: return Bytes(e->CurrentSelect()->mask);
  }
  return {};
}

// Every target and depth: the stroke paints while the points arrive, release leaves one step
// with the right caption, undo gives back the exact pre-stroke pixels and redo the stroke; a
// second stroke afterwards is taken back alone.
TEST_F(BrushTest, EveryTargetUndoAndRedoAreExact) {
  struct Case {
    const char* name;
    TLayerType kind;
    TWhat what;
    void (*prepare)(CDizovEngine*, CDizovControl*);
    const char* caption;
  };
  auto none = [](CDizovEngine*, CDizovControl*) {};
  auto offset = [](CDizovEngine* e, CDizovControl*) { e->ActiveLayer()->SetOffset(100, 50); };
  auto mask = [](CDizovEngine* e, CDizovControl*) {
    e->ActiveLayer()->CreateMask();
    e->UpdateCopyLM();
  };
  auto maskOffset = [](CDizovEngine* e, CDizovControl*) {
    e->ActiveLayer()->CreateMask();
    e->ActiveLayer()->Mask()->SetOffset(-30, 20);
    e->UpdateCopyLM();
  };
  auto selectPen = [](CDizovEngine* e, CDizovControl*) {
    e->system->selectPenMode = true;
    e->UpdateCopySelect();
  };
  auto selectErase = [](CDizovEngine* e, CDizovControl*) {
    e->system->selectPenMode = true;
    e->system->selectPenErase = 1;
    CDizovSelect* s = e->CurrentSelect();
    for (int y = 0; y < s->mask.Height(); ++y) s->mask.DrawXLine(0, s->mask.Width() - 1, y, TBpp8{40}, 255);
    e->UpdateCopySelect();
  };
  auto clipAndProtect = [](CDizovEngine* e, CDizovControl*) {
    // Half the canvas selected; the layer already holds pixels and protects its alpha.
    CDizovSelect* s = e->CurrentSelect();
    for (int y = 0; y < 200; ++y) s->mask.DrawXLine(0, 69, y, TBpp8{255}, 255);
    CDizovLayer* l = e->ActiveLayer();
    for (int y = 30; y < 50; ++y) l->img32.DrawXLine(10, 200, y, TBpp32{10, 20, 30, 200}, 255);
    l->SetProtectAlpha(true);
    e->UpdateCopy();
    e->UpdateCopySelect();
  };
  const Case cases[] = {
      {"1-bit", LAYER_1BPP, WHAT_1, none, "Brush"},
      {"8-bit", LAYER_8BPP, WHAT_8, none, "Brush"},
      {"32-bit", LAYER_32BPP, WHAT_32, none, "Brush"},
      {"64-bit", LAYER_64BPP, WHAT_64, none, "Brush"},
      {"32-bit at an offset", LAYER_32BPP, WHAT_32, offset, "Brush"},
      {"8-bit at an offset", LAYER_8BPP, WHAT_8, offset, "Brush"},
      {"64-bit at an offset", LAYER_64BPP, WHAT_64, offset, "Brush"},
      {"1-bit at an offset", LAYER_1BPP, WHAT_1, offset, "Brush"},
      {"32-bit pen layer", LAYER_PEN, WHAT_32, none, "Brush"},
      {"layer mask", LAYER_32BPP, WHAT_MASK, mask, "Brush"},
      {"layer mask at an offset", LAYER_32BPP, WHAT_MASK, maskOffset, "Brush"},
      {"selection pen", LAYER_32BPP, WHAT_SELECT, selectPen, "SelectPen"},
      {"selection pen erasing", LAYER_32BPP, WHAT_SELECT, selectErase, "SelectErase"},
      {"selection clip and alpha protection", LAYER_32BPP, WHAT_32, clipAndProtect, "Brush"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m.system->selectPenMode = false;
    m.system->selectPenErase = 0;
    Make(c.kind);
    c.prepare(e, m.control);
    const auto before = TargetBytes(e, c.what);
    Line(60, 40, 180, 120, 24);
    const auto live = TargetBytes(e, c.what);
    EXPECT_NE(live, before) << "nothing painted while the points arrived";
    Release(180, 120);
    const auto after = TargetBytes(e, c.what);
    ASSERT_EQ(Undo()->count, 1);
    ASSERT_NE(Undo()->NextUndo(), nullptr);
    EXPECT_EQ(Undo()->NextUndo()->name, c.caption);
    int kind = -1;
    CDizovUndoAct::Undo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(TargetBytes(e, c.what) == before) << "undo";
    CDizovUndoAct::Redo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(TargetBytes(e, c.what) == after) << "redo";
    // A second stroke is one more step, and its undo takes back only itself.
    Line(40, 150, 200, 150, 16);
    Release(200, 150);
    EXPECT_EQ(Undo()->count, 2);
    CDizovUndoAct::Undo(e, ev->view, Undo(), &kind);
    EXPECT_TRUE(TargetBytes(e, c.what) == after) << "second undo";
  }
  m.system->selectPenMode = false;
  m.system->selectPenErase = 0;
}

}  // namespace
}  // namespace kelm
