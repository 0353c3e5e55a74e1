// A document window's canvas for the mouse tool tests: 64 x 48 pixels at 72 dpi shown at zoom 1
// in a 200 x 150 client area, with fake held keys and a fake clock, and the press, move and
// release steps as the canvas controller runs them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/input/command_standins.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/brush_info.h"

namespace kelm::mouse_test {

using Pt = CVector2<double>;

inline std::set<uint16_t>& HeldKeys() {
  static std::set<uint16_t> held;
  return held;
}
inline bool FakeKeyDown(uint16_t vk) { return HeldKeys().count(vk) != 0; }
inline uint64_t& FakeNow() {
  static uint64_t now = 0;
  return now;
}
inline uint64_t FakeTick() { return FakeNow(); }

class MouseCanvasFixture : public ::testing::Test {
 public:
  void SetUp() override { Open(LAYER_32BPP); }
  void TearDown() override { Close(); }

  void Open(TLayerType kind) {
    opened_ = true;
    SetSLocale(SLOCALE_ENGLISH);
    savedHooks_ = GetSysHooks();
    TSysHooks h = savedHooks_;
    h.isKeyDown = FakeKeyDown;
    SetSysHooks(h);
    savedTick_ = SetTickSource(FakeTick);
    FakeNow() = 1000000;
    HeldKeys().clear();
    canvas = std::make_unique<CorvanCanvas>(&m);
    canvas->Initialize(64, 48, kind, 72);
    canvas->OnResize(200, 150);
    ev = canvas->Event();
    mouse = ev->mouse;
    e = canvas->Core();
    m.control->SetBrushInfo(&brush);
    ev->view->Info()->SetZoom(1.0);
    StandInCalls().clear();
  }
  // Puts the hooks back; nothing when Open never ran (a skipped test).
  void Close() {
    if (!opened_) return;
    opened_ = false;
    canvas.reset();
    SetTickSource(savedTick_);
    SetSysHooks(savedHooks_);
    StandInCalls().clear();
    HeldKeys().clear();
  }

  Pt Client(Pt image) const {
    Pt c;
    ev->view->ImageToClient(image.x, image.y, &c.x, &c.y);
    return c;
  }
  // The pointer at an image point, as the hover step leaves it.
  void PointAt(Pt image) {
    mouse->imagePos = image;
    ev->view->ImageToClient(image.x, image.y, &mouse->clientPos.x, &mouse->clientPos.y);
  }
  // A key pressed and held, as the key rules and the live keyboard see it.
  void Hold(uint16_t vk) {
    HeldKeys().insert(vk);
    ev->OnKeyDown(vk);
  }
  int Press(Pt at, int button = 1) {
    FakeNow() += 1000;
    const Pt c = Client(at);
    ev->OnMouseHover(c.x, c.y, true);
    return ev->OnMouseDown(button, c.x, c.y, 1.0);
  }
  void MoveTo(Pt at, int button = 1) {
    const Pt c = Client(at);
    ev->OnMouseHover(c.x, c.y, true);
    ev->OnMouseMove(button, c.x, c.y, 1.0);
  }
  // The move to the release point, then the release; the release's refresh bits.
  int Release(Pt at, int button = 1) {
    MoveTo(at, button);
    const Pt c = Client(at);
    return ev->OnMouseUp(button, c.x, c.y, 0);
  }
  int Drag(Pt from, Pt to, int button = 1) {
    Press(from, button);
    return Release(to, button);
  }
  // Steps that can be undone: recorded ones less those undone.
  int Steps() const { return ev->undo->count + ev->undo->redoOffset; }
  std::string LastCaption() {
    CUndoData* u = ev->undo->NextUndo();
    return u != nullptr ? u->name : std::string();
  }
  int CountCalls(const std::string& name) const {
    int n = 0;
    for (const TStandInCall& c : StandInCalls()) n += c.name == name ? 1 : 0;
    return n;
  }

  CorvanManager m;
  CBrushInfo brush;
  std::unique_ptr<CorvanCanvas> canvas;
  CDizovEvent* ev = nullptr;
  CDizovEventMouse* mouse = nullptr;
  CDizovEngine* e = nullptr;

 private:
  TSysHooks savedHooks_;
  TTickSource savedTick_ = nullptr;
  bool opened_ = false;
};

}  // namespace kelm::mouse_test
