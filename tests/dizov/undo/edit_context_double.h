// Recording doubles of the canvas view and the command context: every call is
// kept as a line of text, so a test can compare the calls and their arguments
// with what the steps must make.
#pragma once

#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/undo/edit_context.h"
#include "dizov/undo/undo.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace kelm::act_test {

inline std::string Rect(int x, int y, int w, int h) {
  return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
         std::to_string(h);
}

class CRecordingView : public CDizovViewBase {
 public:
  explicit CRecordingView(CDizovEngine *e) : engine(e) {}
  CDizovEngine *Core() override { return engine; }
  void AddDirty() override { calls.push_back("AddDirty"); }
  void AddDirty(int x, int y, int w, int h) override {
    calls.push_back("AddDirty " + Rect(x, y, w, h));
  }
  void UpdateView() override { calls.push_back("UpdateView"); }
  void UpdateViewPart(int x, int y, int w, int h) override {
    calls.push_back("UpdateViewPart " + Rect(x, y, w, h));
  }
  void UpdateViewPart(int x, int y, int w, int h, const CUpdateViewState &) override {
    calls.push_back("UpdateViewPart state " + Rect(x, y, w, h));
  }
  void SetViewCenter() override { calls.push_back("SetViewCenter"); }
  void UpdateVectorCache(int index) override {
    calls.push_back("UpdateVectorCache " + std::to_string(index));
  }

  CDizovEngine *engine;
  std::vector<std::string> calls;
};

class CRecordingEvent : public CDizovEventBase {
 public:
  CRecordingEvent(CDizovViewBase *v, CDizovUndo *u) : view(v), undo(u) {}
  CDizovViewBase *View() override { return view; }
  CDizovUndo *Undo() override { return undo; }
  void SyncCopy(CDizovLayer *, const NRECT &r) override {
    syncs.push_back(Rect(r.x, r.y, r.width, r.height));
  }

  CDizovViewBase *view;
  CDizovUndo *undo;
  std::vector<std::string> syncs;
};

// A document with its undo ring and the two recording doubles, built from a layer plan.
struct ContextDoc : engine_test::Doc {
  explicit ContextDoc(const std::vector<engine_test::LayerPlan> &plan)
      : undo(&engine), view(&engine), ev(&view, &undo) {
    Build(plan);
  }
  CDizovUndo undo;
  CRecordingView view;
  CRecordingEvent ev;
};

}  // namespace kelm::act_test
