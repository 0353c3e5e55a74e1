// Scripts written to break the host: each must end in its failure path (the error set, the
// state not ready, the question unanswered) within its time budget, and the process must live.
#include <gtest/gtest.h>

#include "kelm/base/sys.h"
#include "tests/dizov/brush/brush_lua_test_util.h"

namespace kelm::brush_test {
namespace {

struct Hostile {
  const char* name;
  const char* body;  // Lua statements
};

// Budgets run at a twentieth of their length here (the full lengths have their own tests).
constexpr double kScale = 0.05;
// What the sanitizers may add to a budget: the last step before a check (a full collection, a
// big allocation) runs on. The slowest case took 0.33 s in all under the sanitizers at a load
// of 42 on 8 cores, measured in real time; the budgets and figures here are the thread's
// processor time, which the load does not stretch.
constexpr double kSlack = 0.75;

const Hostile kHostile[] = {
    {"endless loop", "while true do end"},
    {"memory by strings", "local s = string.rep('x', 2^24) local t = {} for i = 1, 100 do t[i] = s .. i end"},
    {"memory by tables", "local t = {} while true do t[#t + 1] = {1, 2, 3, 4, 5, 6, 7, 8} end"},
    {"huge string.rep", "local s = string.rep('x', 1e15)"},
    {"empty string.rep", "local s = string.rep('', 1e15) error('returned at once: ' .. #s)"},
    {"recursive pattern", "string.find('ab', string.rep('.-', 400000))"},
    {"backtracking pattern", "string.find(string.rep('a', 5000), string.rep('.-', 8) .. 'x')"},
    {"match", "string.match('aaa', '(a*)*b')"},
    {"gsub", "string.gsub('aaa', 'a', 'b')"},
    {"gmatch", "for w in string.gmatch('a b', '%a+') do end"},
    {"method pattern", "local s = ('x'):rep(10) s:find('.-x')"},
    {"collector loop", "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end p = nil collectgarbage()"},
    {"dofile", "dofile()"},
    {"loadfile", "loadfile()"},
    {"load", "load(function() return nil end)"},
    {"io", "io.write('x')"},
    {"os", "os.exit(3)"},
    {"require", "require('os')"},
    {"string.dump", "assert(loadstring(string.dump(function() end)))()"},
    {"binary chunk", "assert(loadstring('\\27Lua\\81\\0\\1\\4\\8\\4\\8\\0'))()"},
    {"sethook", "debug.sethook() while true do end"},
    {"debug.debug", "debug.debug()"},
    {"getupvalue", "debug.getupvalue(loadstring, 1)"},
    {"error object", "error({})"},
    {"caught timeout", "while true do pcall(function() while true do end end) end"},
    {"coroutine loop", "local co = coroutine.wrap(function() while true do end end) co()"},
    {"deep recursion", "local function f() return 1 + f() end f()"},
    {"metamethod recursion", "local t = setmetatable({}, {}) getmetatable(t).__index = function(s, k) return s[k] end local x = t.a"},
    // Lua 5.1 calls a message handler with hooks off when the count hook raised the error.
    {"handler loops after timeout", "xpcall(function() while true do end end, function() while true do end end)"},
    {"handler loops after error", "xpcall(function() error('x') end, function() while true do end end)"},
    {"handler allocates after timeout", "xpcall(function() while true do end end, function() local t = {} while true do t[#t + 1] = {1, 2, 3} end end)"},
    {"handler calls xpcall again", "local function h() return xpcall(function() while true do end end, h) end xpcall(function() while true do end end, h)"},
    {"handler caught by pcall", "while true do pcall(xpcall, function() while true do end end, function() while true do end end) end"},
    {"handler in a coroutine", "coroutine.wrap(function() xpcall(function() while true do end end, function() while true do end end) end)()"},
    {"coroutine resumed forever", "local co = coroutine.create(function() while true do coroutine.yield() end end) while true do coroutine.resume(co) end"},
    {"coroutine catches timeout", "local co = coroutine.create(function() while true do pcall(function() while true do end end) end end) while true do coroutine.resume(co) end"},
    {"table __gc", "setmetatable({}, {__gc = function() while true do end end}) collectgarbage() while true do end"},
    {"__tostring loops", "tostring(setmetatable({}, {__tostring = function() while true do end end}))"},
    {"__lt loops in sort", "local m = {__lt = function() while true do end end} table.sort({setmetatable({}, m), setmetatable({}, m)})"},
    {"__concat loops", "local x = setmetatable({}, {__concat = function() while true do end end}) .. 'a'"},
    {"collector tuning", "collectgarbage('setstepmul', 1e9) collectgarbage('setpause', 0) local t = {} while true do t[#t + 1] = {} end"},
    {"collections in a loop", "local t = {} for i = 1, 2e5 do t[i] = {} end while true do collectgarbage() end"},
    {"table shifts in a loop", "local t = {} for i = 1, 2e5 do t[i] = i end while true do table.insert(t, 1, 0) table.remove(t, 1) end"},
    {"long plain find", "local s = string.rep('a', 2^22) local p = string.rep('a', 2^14) .. 'b' assert(not string.find(s, p, 1, true)) error('not found')"},
};

struct Placement {
  const char* name;
  std::string (*wrap)(const std::string& body);
};

std::string AtTop(const std::string& b) { return b + "\nfunction main() end\nfunction last() end"; }
std::string InMain(const std::string& b) {
  return "function main(x, y, p)\n" + b + "\nend\nfunction last() end";
}
std::string InLast(const std::string& b) {
  return "function main() end\nfunction last(x, y, p)\n" + b + "\nend";
}
std::string InParam(const std::string& b) {
  return "function main() end\nfunction param1()\n" + b + "\nreturn 'a', 1, 2, 3\nend";
}
std::string InDefaultSize(const std::string& b) {
  return "function main() end\nfunction default_size()\n" + b + "\nreturn 5, 0.5\nend";
}

// On the thread's processor time (ThreadTimeBudgets).
uint64_t HostileNow() { return kelm::NClockCount(); }
double Seconds(uint64_t t0) { return ThreadTimeBudgets::Since(t0); }

TEST(DizovBrushLuaHostile, EveryPlacementEndsInItsFailurePath) {
  ShortBudgets budgets(kScale);
  ThreadTimeBudgets clock;
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.name);
    ScriptRig rig(64, 64, 4);
    // Top level: the state is not ready and the error is kept.
    {
      rig.Script(AtTop(h.body));
      const auto t0 = HostileNow();
      rig.brush.SetFirstDraw(true);
      rig.Dab(10, 10, true);
      EXPECT_LT(Seconds(t0), 2.0 * kScale + kSlack);
      EXPECT_FALSE(rig.State().ok);
      EXPECT_FALSE(rig.Error().empty());
      EXPECT_FALSE(rig.brush.CheckProgram(&rig.stroke));
    }
    // In main: the error is set; the process lives on and the next dab is safe.
    {
      rig.Script(InMain(h.body));
      const auto t0 = HostileNow();
      rig.brush.SetFirstDraw(true);
      rig.Dab(10, 10, true);
      EXPECT_LT(Seconds(t0), 1.0 * kScale + kSlack);
      EXPECT_FALSE(rig.Error().empty());
      rig.Dab(11, 10, false);
      rig.brush.SetFirstDraw(false);
      EXPECT_FALSE(rig.brush.CheckProgram(&rig.stroke));
    }
    // In last: the error is ignored, the states are closed.
    {
      rig.Script(InLast(h.body));
      rig.brush.SetFirstDraw(true);
      rig.Dab(10, 10, true);
      rig.brush.SetFirstDraw(false);
      const auto t0 = HostileNow();
      EXPECT_TRUE(rig.brush.LastProgram(&rig.stroke, &rig.update, 1, 1, 1));
      EXPECT_LT(Seconds(t0), 1.0 * kScale + kSlack);
      EXPECT_EQ(rig.State().state, nullptr);
    }
    // In the questions: unanswered.
    {
      rig.Script(InParam(h.body));
      std::wstring name;
      int a = 0, b = 0, c = 0;
      const auto t0 = HostileNow();
      EXPECT_FALSE(rig.brush.GetProgramParam(&rig.stroke, 0, &name, &a, &b, &c));
      EXPECT_LT(Seconds(t0), 2.0 * kScale + kSlack);
      rig.Script(InDefaultSize(h.body));
      double size = 0, ratio = 0;
      EXPECT_FALSE(rig.brush.GetProgramDefaultSize(&rig.stroke, &size, &ratio));
      rig.info.SetType(BRUSH_PROGRAM);
      rig.info.SetSize(77, true);
      CDizovBrushProgram::SetParam(&rig.info, true, false);
      EXPECT_DOUBLE_EQ(rig.info.size, 10);  // no answer: the default size
    }
    EXPECT_FALSE(CDizovBrushProgram::Holds(&rig.brush));
  }
}

// Scripts that behave on their first calls and attack on a later one: a global counts the
// calls, and from the second on each entry runs a hostile body. Each later call ends within
// its budget in its failure path.
TEST(DizovBrushLuaHostile, LaterCallsStayBudgeted) {
  ShortBudgets budgets(kScale);
  ThreadTimeBudgets clock;
  const std::string later = "calls = (calls or 0) + 1\nif calls >= 2 then\n";
  for (const Hostile& h : kHostile) {
    SCOPED_TRACE(h.name);
    ScriptRig rig(64, 64, 4);
    // main: the first dab is clean, the second fails.
    rig.Script("function main(x, y, p)\n" + later + h.body + "\nend\nend\nfunction last() end");
    rig.brush.SetFirstDraw(true);
    rig.Dab(10, 10, true);
    EXPECT_EQ(rig.Error(), "");
    rig.brush.SetFirstDraw(false);
    auto t0 = HostileNow();
    rig.Dab(11, 10, false);
    EXPECT_LT(Seconds(t0), 1.0 * kScale + kSlack);
    EXPECT_FALSE(rig.Error().empty());
    // last after a clean main.
    rig.Script("function main() calls = (calls or 0) + 1 end\nfunction last(x, y, p)\n" + later +
               h.body + "\nend\nend");
    rig.brush.SetFirstDraw(true);
    rig.Dab(10, 10, true);
    EXPECT_EQ(rig.Error(), "");
    rig.brush.SetFirstDraw(false);
    t0 = HostileNow();
    EXPECT_TRUE(rig.brush.LastProgram(&rig.stroke, &rig.update, 1, 1, 1));
    EXPECT_LT(Seconds(t0), 1.0 * kScale + kSlack);
    EXPECT_EQ(rig.State().state, nullptr);
  }
}

// What the wrapped functions keep of their meaning: xpcall's results and handler, coroutines
// through resume and wrap, a plain find from every start, the collector's own options.
TEST(DizovBrushLuaHostile, WrappedFunctionsKeepTheirMeaning) {
  ScriptRig rig(64, 64, 4);
  rig.Script(R"(
local ok, a, b = xpcall(function() return 1, 2 end, function(e) return 'h' end)
assert(ok == true and a == 1 and b == 2)
local ok2, m = xpcall(function() error('boom', 0) end, function(e) return 'handled ' .. e end)
assert(ok2 == false and m == 'handled boom')
local ok3 = xpcall(function() error('boom') end, function(e) error('again') end)
assert(ok3 == false)
local co = coroutine.create(function(x) local y = coroutine.yield(x + 1) return y * 2 end)
local r1, v1 = coroutine.resume(co, 1)
local r2, v2 = coroutine.resume(co, 5)
assert(r1 and v1 == 2 and r2 and v2 == 10 and coroutine.status(co) == 'dead')
assert(not coroutine.resume(co))
local gen = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)
assert(gen() == 1 and gen() == 2 and gen() == 3)
local bad = coroutine.wrap(function() error('inside', 0) end)
local okw, ew = pcall(bad)
assert(not okw and ew == 'inside')
local s = 'abcabc'
assert(s:find('bc') == 2 and select(2, s:find('bc')) == 3)
assert(s:find('bc', 3) == 5 and s:find('bc', -2) == 5 and s:find('bc', -100) == 2)
assert(s:find('', 10) == 7 and s:find('x') == nil and s:find('a.', 1, true) == nil)
assert(not pcall(collectgarbage, 'setpause', 0))
assert(collectgarbage('count') > 0)
collectgarbage()
table.sort({3, 1, 2})
assert(table.concat({'a', 'b'}, ',') == 'a,b' and string.upper('a') == 'A' and unpack({7}) == 7)
function main() end
)");
  rig.Dab(10, 10, true);
  EXPECT_EQ(rig.Error(), "");
  EXPECT_TRUE(rig.State().ok);
}

// A script file that is byte code is refused before it is loaded.
TEST(DizovBrushLuaHostile, ByteCodeFileIsRefused) {
  ScriptRig rig(64, 64, 4);
  rig.Script(std::string("\x1bLua\x51\x00\x01\x04\x08\x04\x08\x00", 12));
  rig.Dab(10, 10, true);
  EXPECT_FALSE(rig.State().ok);
  EXPECT_NE(rig.Error().find("binary"), std::string::npos);
}

// A metatable on the globals that loops: even looking up main runs under the budget.
TEST(DizovBrushLuaHostile, LoopingGlobalsLookupIsBudgeted) {
  ShortBudgets budgets(kScale);
  ScriptRig rig(64, 64, 4);
  rig.Script("setmetatable(_G, {__index = function() while true do end end})");
  rig.Dab(10, 10, true);
  EXPECT_NE(rig.Error().find("script timeout"), std::string::npos) << rig.Error();
  EXPECT_FALSE(rig.State().ok);
  EXPECT_FALSE(rig.brush.LastProgram(&rig.stroke, &rig.update, 1, 1, 1));
}

// Numbers that are not numbers, infinite or huge, and piles of points and text: the functions
// draw nothing or something clipped, and stay within their limits.
TEST(DizovBrushLuaHostile, BadArgumentsToDrawingFunctions) {
  // The million-point loop must reach the cap, not the time limit, on a loaded machine.
  ShortBudgets budgets(5.0);
  ThreadTimeBudgets clock;
  struct Case {
    const char* name;
    const char* body;
  };
  const Case cases[] = {
      {"rect", "bs_rect(0/0, 1, 5, 5, 0, 0, 0, 255) bs_rect(1, 1/0, 5, 5, 0, 0, 0, 255)"
               "bs_rect(1e300, -1e300, 1e300, 1e300, 0, 0, 0, 255) bs_rect(-1e300, -1e300, 1e300, 1e300, 1e300, 0/0, -1/0, 1e300)"},
      {"ellipse", "bs_ellipse(0/0, 1, 5, 5, 0, 0, 0, 0, 255) bs_ellipse(1, 1, 1/0, 5, 0, 0, 0, 0, 255)"
                  "bs_ellipse(1e300, 1e300, 1e300, 1e300, 0, 0, 0, 0, 255) bs_ellipse(5, 5, 1e300, 3, 1e300, 0, 0, 0, 255)"},
      {"pixel", "bs_pixel_set(0/0, 1, 0, 0, 0, 255) bs_pixel_set(1e300, -1e300, 0, 0, 0, 255)"
                "bs_pixel_set(1, 1, 1e300, 0/0, -1/0, 1e300) bs_pixel_get(0/0, 1e300) bs_pixel_get_layer(1, 1, 0/0)"},
      {"polygon", "bs_polygon(0/0, 1) bs_polygon(1e300, 1) bs_polygon(1, -1/0) bs_polygon(5, 5) bs_polygon(1e300, 1e300)"
                  "bs_polygon_mul(1e300, 1e300) bs_polygon_mul(1e300, 1e300) bs_fill(0, 0, 0, 255)"},
      {"bezier", "bs_bezier_begin(0, 0) bs_bezier_c(1e300, 1e300, -1e300, 1e300, 0/0, 5) bs_bezier_c(1e300, 1e300, -1e300, 1e300, 10, 5)"
                 "bs_bezier_mul(1e300, 1e300) bs_bezier_mul(1e300, 1e300) bs_fill(0, 0, 0, 255)"},
      {"many bezier segments", "bs_bezier_begin(0, 0) for i = 1, 70000 do bs_bezier_c(1000, 0, 0, 1000, 50, 50) end bs_fill(0, 0, 0, 255)"},
      {"million points", "for i = 1, 1100000 do bs_polygon(i % 100, i % 77) end bs_fill(0, 0, 0, 255)"},
      {"circle average", "bs_circle_average(0/0, 1, 1e300) bs_circle_average_f(1, 1, 1/0) bs_circle_average(5, 5, 1e300)"},
      {"log", "local s = string.rep('x', 2^20 - 10) for i = 1, 1100 do bs_debug_log(s) end bs_debug_log('tail')"},
      {"interval", "bs_setinterval(0/0) bs_srand(0/0) bs_setmode(1e300) bs_setmode(0)"},
      {"forebg", "bs_forebg(0/0) bs_forebg(1e300) bs_rotate(0/0, 1, 1e300) bs_distance(1e300, 1e300)"},
  };
  for (const int kind : {1, 2, 4, 5}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " kind " + std::to_string(kind));
      ScriptRig rig(300, 200, kind, 7, -3);
      CImageTile<CImage8, 128> select;
      select.Resize(300, 200);
      CBltInfo<TBpp8> fill;
      fill.color = TBpp8{200};
      select.Fill(&fill, 0, 0, 300, 200);
      rig.Bind(kind, &select);
      rig.Script(std::string("function main()\n") + c.body + "\nend");
      rig.Dab(10, 10, true);
      EXPECT_EQ(rig.Error(), "");
      size_t total = 0;
      for (const std::string& s : rig.State().logLines) total += s.size();
      EXPECT_LE(total, CDizovBrushProgram::kLogMax);
      EXPECT_LE(rig.brush.ProgramParam().polygon.size(), CDizovBrushProgram::kPolygonMax);
    }
  }
}

}  // namespace
}  // namespace kelm::brush_test
