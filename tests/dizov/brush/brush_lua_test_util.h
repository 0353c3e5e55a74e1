// A brush engine bound to a layer of one kind with a script brush whose script the test writes.
#pragma once

#include <time.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "dizov/brush/brush_lua_sandbox.h"
#include "dizov/brush/brush_program.h"
#include "dizov/brush/brush_script_state.h"
#include "kelm/base/sys.h"
#include "tests/dizov/brush/brush_draw_test_util.h"
#include "tests/support/temp_folder.h"

namespace kelm::brush_test {

struct ScriptRig : Rig {
  // A folder of its own: two rigs of one test must not share their script files.
  velmio_test::TempFolder folder{"brushlua" + std::to_string(NextRig())};
  static int NextRig() {
    static std::atomic<int> n{0};
    return n.fetch_add(1);
  }

  ScriptRig(int w, int h, int kind, int ofsX = 0, int ofsY = 0) : Rig(w, h, kind, ofsX, ofsY) {
    info.SetType(BRUSH_PROGRAM);
    brush.SetType(BRUSH_PROGRAM);
    stroke.Add(CStrokePoint(10, 10, 1.0));
    stroke.Add(CStrokePoint(20, 10, 1.0));
  }
  ~ScriptRig() { brush.FreeLua(); }

  // Writes the script and makes it the brush's.
  void Script(const std::string& text, const std::string& name = "s.bs") {
    info.property.scriptFile = folder.Write(name, velmio_test::TempFolder::Bytes(text.begin(),
                                                                                 text.end()));
  }
  // One dab of copy `copy` at (x, y); first starts the states.
  bool Dab(double x, double y, bool first, int copy = 0, double r = 4) {
    CDizovBrushFragment f = Rig::Dab(x, y, r);
    f.first = first;
    f.symmIndex = copy;
    brush.SetSymmIndex(uint64_t(copy));
    // The stroke is evaluated at its first segment's start: put the point there.
    stroke.Data(0)->x = x;
    stroke.Data(0)->y = y;
    stroke.Data(1)->x = x + 10;
    stroke.Data(1)->y = y;
    f.index = 0;
    f.t = 0;
    bool drew = false;
    CDizovBrushDraw::DrawProgram(&brush, &f, drew);
    lastUpdate = f.update;
    return drew;
  }
  const std::string& Error() const { return brush.ProgramParam().error; }
  CDizovBrushLua& State(int copy = 0) { return brush.Lua(copy); }

  NRECT lastUpdate;
};

// Budgets shortened for the length of a test; restored after.
struct ShortBudgets {
  explicit ShortBudgets(double scale) { CLuaSandbox::SetBudgetScale(scale); }
  ~ShortBudgets() { CLuaSandbox::SetBudgetScale(1.0); }
};

// Script budgets (and the figures a test takes) on the calling thread's processor time while
// one lives: a loaded machine takes the processor away between any two steps, which stretches
// real time without bound but leaves this clock standing, so a figure is the script's own work.
struct ThreadTimeBudgets {
  static uint64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1'000'000'000u + uint64_t(t.tv_nsec);
  }
  // Seconds of this clock since t0, a reading of NClockCount.
  static double Since(uint64_t t0) { return double(NClockCount() - t0) / 1e9; }

  ThreadTimeBudgets() : saved(SetClockSource(&Now)) {}
  ~ThreadTimeBudgets() { SetClockSource(saved); }
  ThreadTimeBudgets(const ThreadTimeBudgets&) = delete;
  ThreadTimeBudgets& operator=(const ThreadTimeBudgets&) = delete;

  TTickSource saved;
};

}  // namespace kelm::brush_test
