// A view that shows nothing, for benchmarks that run document commands without a window: the
// commands reach their engine through it and its redraw requests cost nothing.
#pragma once

#include "dizov/engine/engine.h"
#include "dizov/undo/edit_context.h"

namespace velmio::bench {

class NullView : public kelm::CDizovViewBase {
 public:
  explicit NullView(kelm::CDizovEngine* e) : engine_(e) {}
  kelm::CDizovEngine* Core() override { return engine_; }
  void AddDirty() override {}
  void AddDirty(int, int, int, int) override {}
  void UpdateView() override {}
  void UpdateViewPart(int, int, int, int) override {}
  void UpdateViewPart(int, int, int, int, const kelm::CUpdateViewState&) override {}
  void SetViewCenter() override {}
  void UpdateVectorCache(int) override {}

 private:
  kelm::CDizovEngine* engine_;
};

}  // namespace velmio::bench
