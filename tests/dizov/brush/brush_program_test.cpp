// The script host: loading, questions and SetParam, per-copy states, the per-dab and the
// end-of-stroke calls.
#include <gtest/gtest.h>

#include <lua.hpp>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/dizov/brush/brush_lua_test_util.h"

namespace kelm::brush_test {
namespace {

// The rig has to bring two stroke points: the dab-value test below writes the pressure of point 0
// through stroke.Data(0) without adding a point first.
TEST(DizovBrushProgram, ScriptStateRig) {
  ScriptRig rig(64, 64, 4);
  ASSERT_EQ(rig.stroke.Num(), 2);
}

TEST(DizovBrushProgram, ParametersAreSwappedThenClampedAndCountedByAnswers) {
  ScriptRig rig(64, 64, 4);
  // Each paramN returns a label, two limits and a default. param1 gives its limits in falling
  // order, 120 and 10, and ends as 10..100. param3 has its default below the range, and param10
  // exceeds 0..100 at both ends. param4 raises an error, which must not stop param10 from being
  // asked.
  rig.Script(R"(
    function main(x, y, p) end
    function param1() return "width", 120, 10, 50 end
    function param3() return "näme", 80, 20, 5 end
    function param4() error("no") end
    function param10() return "w", -5, 500, 300 end
    function use_base() return true end
    function default_size() return 5000, 2 end
    function default_name() return "Scripted 😀" end
  )");
  rig.info.name = L"before";
  EXPECT_EQ(CDizovBrushProgram::SetParam(&rig.info, true, true), "");
  const CBrushProperty& p = rig.info.property;
  // param1, param3 and param10 answer, so the count is 3. An answer keeps the slot of its own
  // function, N - 1, so param10 sits at index 9. The count is therefore no upper bound for the
  // used indices.
  EXPECT_EQ(p.num, 3);
  struct Row {
    int index;
    std::wstring label;
    int minimum, maximum, value;
  };
  const Row rows[] = {{0, L"width", 10, 100, 50},
                      {2, L"n\u00e4me", 20, 80, 20},  // 5 forced into 20..80
                      {9, L"w", 0, 100, 100}};         // 300 forced into 0..100
  for (const Row& r : rows) {
    EXPECT_EQ(p.label[size_t(r.index)], r.label) << r.index;
    EXPECT_EQ(p.minimum[size_t(r.index)], r.minimum) << r.index;
    EXPECT_EQ(p.maximum[size_t(r.index)], r.maximum) << r.index;
    EXPECT_EQ(p.value[size_t(r.index)], r.value) << r.index;
  }
  EXPECT_TRUE(p.scriptBase);
  // default_size returned 5000 and 2; the size is cut to 2000 and the minimum ratio to 1.
  EXPECT_DOUBLE_EQ(rig.info.size, 2000);
  EXPECT_DOUBLE_EQ(rig.info.baseSize, 2000);
  EXPECT_DOUBLE_EQ(rig.info.sizeMin, 1.0);
  EXPECT_EQ(rig.info.name, L"Scripted \U0001F600");
}

TEST(DizovBrushProgram, QueriesOfTheEngine) {
  ScriptRig rig(64, 64, 4);
  rig.Script(R"(
    function param2() return "x", 120, 10, 50 end
    function default_size() return 5000, -1 end
  )");
  std::wstring name;
  int mn = 0, mx = 0, df = 0;
  // Index 1 asks param2; an index outside 0..9 asks param1, which is missing.
  EXPECT_TRUE(rig.brush.GetProgramParam(&rig.stroke, 1, &name, &mn, &mx, &df));
  EXPECT_EQ(name, L"x");
  EXPECT_EQ(mn, 10);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(df, 50);
  EXPECT_FALSE(rig.brush.GetProgramParam(&rig.stroke, 12, &name, &mn, &mx, &df));
  // Both start at values the call must overwrite: 5000 becomes 2000, and the ratio of -1 is raised
  // to 0.
  double size = 0, ratio = 1;
  EXPECT_TRUE(rig.brush.GetProgramDefaultSize(&rig.stroke, &size, &ratio));
  EXPECT_EQ(size, 2000);
  EXPECT_EQ(ratio, 0);
  bool base = true;
  // The script defines neither use_base nor default_name, so the return value is what tells a
  // caller that there was no answer.
  EXPECT_FALSE(rig.brush.GetProgramBase(&rig.stroke, &base));
  EXPECT_FALSE(rig.brush.GetProgramDefaultName(&rig.stroke, &name));
  // Every question closes the states afterwards and gives the script lock back.
  EXPECT_EQ(rig.State().state, nullptr);
  EXPECT_FALSE(CDizovBrushProgram::Holds(&rig.brush));
}

TEST(DizovBrushProgram, MissingDefaultsGiveSizeTenAndRatioZero) {
  ScriptRig rig(64, 64, 4);
  rig.Script("function main() end");
  // Size, ratio and name are set to other values first, so that a reset can be told from a value
  // left alone. A missing default_size resets the size to 10 and the ratio to 0, while a missing
  // default_name keeps the old name.
  rig.info.SetSize(55, true);
  rig.info.SetSizeMin(0.5);
  rig.info.name = L"kept";
  EXPECT_EQ(CDizovBrushProgram::SetParam(&rig.info, true, true), "");
  EXPECT_EQ(rig.info.property.num, 0);
  EXPECT_DOUBLE_EQ(rig.info.size, 10);
  EXPECT_DOUBLE_EQ(rig.info.sizeMin, 0);
  EXPECT_EQ(rig.info.name, L"kept");
  EXPECT_FALSE(rig.info.property.scriptBase);
  // Not a script brush: nothing changes.
  CBrushInfo pen;
  pen.SetSize(33, true);
  EXPECT_EQ(CDizovBrushProgram::SetParam(&pen, true, true), "");
  EXPECT_DOUBLE_EQ(pen.size, 33);
}

// A script that does not load answers no question, and SetParam reports why.
TEST(DizovBrushProgram, SetParamOfAScriptThatDoesNotLoadGivesItsError) {
  ScriptRig rig(64, 64, 4);
  // param1 is defined before the line that fails, yet the parameter count below stays 0: a chunk
  // that breaks off halfway has none of its functions used. The size still falls back to 10, as
  // for a script without default_size.
  rig.Script("function param1() return 'w', 0, 100, 50 end\nx = nil + 1");
  rig.info.SetSize(55, true);
  EXPECT_NE(CDizovBrushProgram::SetParam(&rig.info, true, true).find("attempt to perform arithmetic"),
            std::string::npos);
  EXPECT_EQ(rig.info.property.num, 0);
  EXPECT_DOUBLE_EQ(rig.info.size, 10);
  EXPECT_FALSE(CDizovBrushProgram::Holds(&rig.brush));
}

TEST(DizovBrushProgram, CheckProgramAndLoadErrors) {
  ScriptRig rig(64, 64, 4);
  struct Case {
    const char* script;
    bool ok;
    const char* error;  // a part of the message
  };
  const Case cases[] = {
      {"function main(x, y, p) return x + y + p end", true, ""},
      {"function main(x, y, p)\n  return x +\nend", false, "[string \"function main(x, y, p)...\"]:3:"},
      {"function main() error('bad dab') end", false, "bad dab"},
      {"x = nil + 1", false, "attempt to perform arithmetic"},
      {"-- no main", false, "attempt to call a nil value"},
  };
  for (const Case& c : cases) {
    rig.Script(c.script);
    EXPECT_EQ(rig.brush.CheckProgram(&rig.stroke), c.ok) << c.script;
    EXPECT_NE(rig.Error().find(c.error), std::string::npos) << c.script << " -> " << rig.Error();
    EXPECT_EQ(rig.State().state, nullptr);
    EXPECT_FALSE(CDizovBrushProgram::Holds(&rig.brush));
  }
  // An unreadable file leaves the state not loaded, with the read error.
  rig.info.property.scriptFile = rig.folder.Wide("missing.bs");
  EXPECT_FALSE(rig.brush.CheckProgram(&rig.stroke));
  EXPECT_NE(rig.Error().find("cannot read"), std::string::npos);
  // An empty file runs as an empty chunk: ready, but main is missing.
  rig.Script("");
  // InitLua is called directly because CheckProgram would go on to call main and fail, which would
  // hide that the load itself succeeded. FreeLua then closes by hand the state that CheckProgram
  // closes itself.
  rig.brush.InitLua(&rig.stroke);
  EXPECT_TRUE(rig.State().ok);
  rig.brush.FreeLua();
}

TEST(DizovBrushProgram, ScriptPathsResolveInTheFolder) {
  ScriptRig rig(64, 64, 4);
  rig.Script("function main() end", "bare.bs");
  const std::wstring prefix = rig.folder.WidePrefix();
  // The folder is handed over without its trailing separator; ScriptPath has to put one in, as the
  // first row expects.
  CDizovBrushProgram::SetScriptFolder(prefix.substr(0, prefix.size() - 1));
  struct Case {
    std::wstring file, path;
  };
  const std::wstring full = rig.folder.Wide("bare.bs");
  // Only a bare name gets the folder in front. A name with a separator in it is left as a path of
  // its own, with backslashes turned into slashes, and an empty name stays empty instead of
  // becoming the folder.
  const Case cases[] = {
      {L"bare.bs", prefix + L"bare.bs"},
      {L"sub\\x.bs", L"sub/x.bs"},
      {L"sub/x.bs", L"sub/x.bs"},
      {full, full},
      {L"", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(CDizovBrushProgram::ScriptPath(c.file), c.path);
  rig.info.property.scriptFile = L"bare.bs";
  EXPECT_TRUE(rig.brush.CheckProgram(&rig.stroke)) << rig.Error();
  // The folder is a static setting that outlives this rig. Clearing it keeps it from reaching
  // later tests, and also shows that the bare name is no longer found.
  CDizovBrushProgram::SetScriptFolder(L"");
  EXPECT_FALSE(rig.brush.CheckProgram(&rig.stroke));
}

TEST(DizovBrushProgram, FirstDabReportsOnePixelWhenNothingWasDrawn) {
  ScriptRig rig(64, 64, 4);
  // The global n counts calls, so only the third dab draws. The string returned by main must cause
  // no error.
  rig.Script(R"(
    n = 0
    function main(x, y, p) n = n + 1 if n == 3 then bs_rect(1, 2, 3, 4, 0, 0, 0, 255) end return "ignored" end
  )");
  EXPECT_TRUE(rig.Dab(12.7, 30.2, true));
  // Nothing was drawn, so the dab position with its fractions dropped stands in: 12.7, 30.2 gives
  // the pixel 12, 30. The second dab also draws nothing, but reports an empty rectangle.
  EXPECT_EQ(rig.lastUpdate, NRECT(12, 30, 1, 1));
  EXPECT_TRUE(rig.Dab(14, 30, false));
  EXPECT_TRUE(rig.lastUpdate.IsNull());
  EXPECT_TRUE(rig.Dab(16, 30, false));
  // The reported area comes from what the script drew, not from the dab at 16, 30.
  EXPECT_EQ(rig.lastUpdate, NRECT(1, 2, 3, 4));
  EXPECT_EQ(rig.Error(), "");
}

TEST(DizovBrushProgram, DabValuesReachTheScript) {
  // The last two arguments, 5 and 7, are an offset that is taken off positions: the base point 30,
  // 40 reaches the script as 25, 33, bs_left(10) as 5 and bs_top(10) as 3.
  ScriptRig rig(64, 64, 4, 5, 7);
  rig.info.opacity = 0.5;
  rig.info.property.value[2] = 42;
  rig.info.property.baseX = 30;
  rig.info.property.baseY = 40;
  rig.update.colorFore = TBpp32::FromValue(0xFF102030u);
  rig.update.colorBG = TBpp32::FromValue(0xFFA0B0C0u);
  rig.Script(R"(
    function main(x, y, p)
      local r, g, b = bs_fore()
      local r2, g2, b2 = bs_bg()
      local bx, by = bs_base()
      local dx, dy = bs_dir()
      local nx, ny = bs_normal()
      bs_debug_log(table.concat({x, y, p, r, g, b, r2, g2, b2, bs_param3(), bs_opacity(),
        bs_opaque(), bs_width(), bx, by, dx, dy, nx, ny, bs_left(10), bs_top(10)}, " "))
    end
  )");
  rig.stroke.Data(0)->pressure = 0.25;
  // The dab's last argument, 3, reaches the script doubled, as a bs_width of 6. The direction is 1
  // 0 and the normal reads as (-dy, dx), hence the "-0 1" in the expected text.
  rig.Dab(8, 9, true, 0, 3);
  ASSERT_EQ(rig.State().logLines.size(), 1u) << rig.Error();
  EXPECT_EQ(rig.State().logLines[0],
            "8 9 0.25 16 32 48 160 176 192 42 0.5 0.5 6 25 33 1 0 -0 1 5 3");
}

TEST(DizovBrushProgram, EachCopyHasItsOwnStateAndGlobalsLiveOneStroke) {
  ScriptRig rig(64, 64, 4);
  CDizovBrushSymmetry sym;
  // "count or 0" would carry on an old count if globals survived, so a count of 2 at the end of
  // the second stroke proves a fresh start.
  rig.Script(R"(
    count = (count or 0)
    function main(x, y, p) count = count + 1 bs_debug_log(tostring(count)) end
    function last(x, y, p) bs_pixel_set(x, y, 0, 0, 0, 255) bs_debug_log("last " .. x .. " " .. y .. " " .. p) end
  )");
  // Two strokes of two dabs each on copy 0: the count starts again with every stroke.
  for (int s = 0; s < 2; ++s) {
    rig.brush.SetFirstDraw(true);
    rig.Dab(10, 10, true);
    rig.brush.SetFirstDraw(false);
    rig.Dab(11, 10, false);
    // The log starts again too: it would hold four lines after the second stroke otherwise.
    ASSERT_EQ(rig.State().logLines.size(), 2u);
    EXPECT_EQ(rig.State().logLines[1], "2");
  }
  // A second copy started after the first runs its own interpreter.
  rig.Dab(10, 10, true, 1);
  EXPECT_NE(rig.State(1).state, nullptr);
  EXPECT_NE(rig.State(1).state, rig.State(0).state);
  EXPECT_TRUE(rig.State(1).ok);
  // last: every ready copy with the same point, its dirty cells composited and emptied.
  rig.brush.SetSymmIndex(0);
  rig.brush.AddLuaRect(3, 3);
  EXPECT_FALSE(rig.State(0).dirty.IsNull());
  EXPECT_TRUE(rig.brush.LastProgram(&rig.stroke, &rig.update, 5, 6, 1.5));
  const auto& log = rig.State(0).logLines;
  ASSERT_GE(log.size(), 2u);
  // The pressure 1.5 is cut to 1. Both copies log into the list of copy 0, the one selected, so
  // two equal lines mean that last ran once for each copy.
  EXPECT_EQ(log[log.size() - 2], "last 5 6 1");
  EXPECT_EQ(log[log.size() - 1], "last 5 6 1");
  EXPECT_TRUE(rig.State(0).dirty.IsNull());
  EXPECT_TRUE(rig.State(1).dirty.IsNull());
  EXPECT_FALSE(CDizovBrushProgram::Holds(&rig.brush));
}

TEST(DizovBrushProgram, LastThatIsNotAFunctionReturnsFalse) {
  ScriptRig rig(64, 64, 4);
  rig.Script("function main() end last = 5");
  rig.brush.SetFirstDraw(true);
  rig.Dab(10, 10, true);
  // False means that there was no function to call; a last that raises an error still gives true,
  // as checked below.
  EXPECT_FALSE(rig.brush.LastProgram(&rig.stroke, &rig.update, 1, 1, 1));
  // A stroke without dabs starts the states first; an error in last is ignored.
  rig.Script("function main() end function last() error('x') end");
  rig.brush.SetFirstDraw(true);
  EXPECT_TRUE(rig.brush.LastProgram(&rig.stroke, &rig.update, 1, 1, 1));
}

TEST(DizovBrushProgram, TimedOutMainTurnsTheScriptOffForTheStroke) {
  ScriptRig rig(64, 64, 4);
  rig.Script("n = 0 function main() n = n + 1 bs_debug_log('dab') while true do end end");
  ThreadTimeBudgets clock;
  const uint64_t t0 = NClockCount();
  rig.Dab(10, 10, true);
  const double s = ThreadTimeBudgets::Since(t0);
  // The limit for main is about one second; the upper bound leaves room for a slow machine.
  EXPECT_GE(s, 0.9);
  EXPECT_LT(s, 3.0);
  EXPECT_NE(rig.Error().find("script timeout"), std::string::npos) << rig.Error();
  EXPECT_EQ(rig.State().state, nullptr);
  EXPECT_FALSE(rig.State().ok);
  // The script is not started again within the stroke: the dab is refused, and the log, which
  // outlives the closed state, keeps its single line.
  EXPECT_FALSE(rig.Dab(11, 10, false));
  EXPECT_EQ(rig.State().logLines.size(), 1u);
}

TEST(DizovBrushProgram, QueriesHaveTwoSeconds) {
  ScriptRig rig(64, 64, 4);
  rig.Script("function param1() while true do end end");
  ThreadTimeBudgets clock;
  const uint64_t t0 = NClockCount();
  std::wstring name;
  int a = 0, b = 0, c = 0;
  EXPECT_FALSE(rig.brush.GetProgramParam(&rig.stroke, 0, &name, &a, &b, &c));
  const double s = ThreadTimeBudgets::Since(t0);
  EXPECT_GE(s, 1.9);
  EXPECT_LT(s, 4.0);
}

TEST(DizovBrushProgram, ContextResetsAtEveryStroke) {
  ScriptRig rig(64, 64, 4);
  // The settings are made while the chunk loads, before main is called, so the reset has to come
  // before loading or it would wipe them. The interval 5 is cut to 1.
  rig.Script("bs_setmode(1) bs_setguide(3) bs_setinterval(5) function main() end");
  rig.Dab(10, 10, true);
  EXPECT_EQ(CDizovBrushScriptState::Mode(), 1);
  EXPECT_EQ(CDizovBrushProgram::GuideMode(), 3);
  EXPECT_EQ(CDizovBrushScriptState::Interval(), 1.0);
  EXPECT_EQ(CDizovBrushProgram::CurrentBrush(), &rig.brush);
  // This script sets nothing, so the zeros below can only come from the reset at the start of the
  // stroke.
  rig.Script("function main() end");
  rig.Dab(10, 10, true);
  EXPECT_EQ(CDizovBrushScriptState::Mode(), 0);
  EXPECT_EQ(CDizovBrushProgram::GuideMode(), 0);
  EXPECT_EQ(CDizovBrushScriptState::Interval(), 0.0);
  rig.brush.FreeLua();
  EXPECT_EQ(CDizovBrushProgram::CurrentBrush(), nullptr);
}

// One script stroke at a time: a second engine waits until the first one's stroke has ended.
TEST(DizovBrushProgramThreads, SecondEngineWaitsForTheStrokeToEnd) {
  ScriptRig a(64, 64, 4), b(64, 64, 4);
  a.Script("function main() bs_setmode(2) end function last() end");
  b.Script("function main() end");
  a.brush.SetFirstDraw(true);
  a.Dab(10, 10, true);
  a.brush.SetFirstDraw(false);
  EXPECT_TRUE(CDizovBrushProgram::Holds(&a.brush));
  // This flag is read while the thread still runs, so it is atomic; the plain ok is read only
  // after the join.
  std::atomic<bool> done{false};
  bool ok = false;
  std::thread t([&] {
    ok = b.brush.CheckProgram(&b.stroke);
    done = true;
  });
  // The pause gives the second engine time to get through if nothing held it back. A thread that
  // starts late cannot make the check below fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(done.load());
  // The first stroke's mode is still its own.
  EXPECT_EQ(CDizovBrushScriptState::Mode(), 2);
  // The stroke has to end before the join: the thread is waiting for the script lock, and joining
  // first would wait forever.
  EXPECT_TRUE(a.brush.LastProgram(&a.stroke, &a.update, 1, 1, 1));
  t.join();
  EXPECT_TRUE(ok) << b.Error();
  EXPECT_FALSE(CDizovBrushProgram::Holds(&a.brush));
  EXPECT_FALSE(CDizovBrushProgram::Holds(&b.brush));
}

}  // namespace
}  // namespace kelm::brush_test
