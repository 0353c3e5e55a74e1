// The stock lua5.1 interpreter as the reference: the sandbox offers its globals minus the removed
// ones, reports errors in its shape, and computes what it computes.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <set>
#include <sstream>

#include "tests/dizov/brush/brush_lua_test_util.h"
#include "tests/support/requires.h"

namespace kelm::brush_test {
namespace {

// An absolute path, so the shell that popen starts does not search PATH. The same constant decides
// whether the tests are skipped and which program RunLua starts.
constexpr const char* kLua = "/usr/bin/lua5.1";

// Runs the interpreter on a file; its standard output.
std::string RunLua(const velmio_test::TempFolder& folder, const std::string& code) {
  // One fixed name in the rig's folder, so a second run with the same folder overwrites the script
  // of the first.
  const std::string file = folder.Utf8("oracle.lua");
  FILE* f = std::fopen(file.c_str(), "wb");
  std::fwrite(code.data(), 1, code.size(), f);
  // Closing flushes the buffered script to disk, which must happen before the interpreter opens
  // the file.
  std::fclose(f);
  // The quotes keep a folder name with spaces in one piece. 2>&1 mixes the interpreter's error
  // messages into the result, so a script that fails there shows its reason in the text the
  // assertions print.
  FILE* p = popen(("'" + std::string(kLua) + "' '" + file + "' 2>&1").c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Splits on white space into a set, so order and repeats do not count when two listings are
// compared.
std::set<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::set<std::string> w;
  for (std::string x; in >> x;) w.insert(x);
  return w;
}

// The script's log lines of one dab, joined with line feeds.
std::string RunOurs(ScriptRig& rig, const std::string& script) {
  rig.Script(script);
  rig.Dab(10, 10, true);
  std::string out;
  // The line feed after each entry gives the text the form that print leaves, so both sides can be
  // split or compared alike.
  for (const std::string& s : rig.State().logLines) out += s + "\n";
  rig.brush.FreeLua();
  return out;
}

#define SKIP_WITHOUT_LUA() VELMIO_REQUIRE_PACKAGE("lua5.1", velmio::testing_deps::HaveProgram(kLua))

// Runs unchanged on both sides; the caller first binds the global out to print or to bs_debug_log.
// The names are sorted because pairs has no fixed order. The skip table drops globals that come
// from the harness or the command line interpreter and not from the libraries, and the bs_ test
// drops the host's drawing functions. It writes six lines, in the order the test indexes them.
const char* kListing = R"(
local function names(t, skip)
  local n = {}
  for k in pairs(t) do
    if type(k) == "string" and not skip[k] and k:sub(1, 3) ~= "bs_" then n[#n + 1] = k end
  end
  table.sort(n)
  return table.concat(n, " ")
end
local skip = {main = true, out = true, arg = true}
out(names(_G, skip))
out(names(string, {}))
out(names(debug, {}))
out(names(math, {}))
out(names(table, {}))
out(names(coroutine, {}))
)";

TEST(DizovBrushLuaOracle, GlobalsAreTheInterpretersMinusTheRemovedOnes) {
  SKIP_WITHOUT_LUA();
  ScriptRig rig(64, 64, 4);
  const std::string theirs =
      RunLua(rig.folder, std::string("out = print\n") + kListing);
  const std::string ours =
      RunOurs(rig, std::string("function main()\nout = bs_debug_log\n") + kListing + "\nend");
  std::vector<std::string> a, b;
  std::istringstream ia(theirs), ib(ours);
  for (std::string l; std::getline(ia, l);) a.push_back(l);
  for (std::string l; std::getline(ib, l);) b.push_back(l);
  ASSERT_EQ(a.size(), 6u) << theirs;
  ASSERT_EQ(b.size(), 6u) << ours << rig.Error();
  // Indexed by the listing's line: globals, string, debug, math, table, coroutine.
  const std::set<std::string> removed[6] = {
      {"io", "os", "package", "require", "module", "dofile", "loadfile", "load", "newproxy"},
      {"dump", "match", "gmatch", "gfind", "gsub"},
      {},
      {},
      {},
      {},
  };
  for (int i = 0; i < 6; ++i) {
    std::set<std::string> expect = Words(a[size_t(i)]);
    // erase must return 1, so a name listed as removed has to exist in the stock interpreter; a
    // misspelt entry fails here.
    for (const std::string& r : removed[i]) EXPECT_EQ(expect.erase(r), 1u) << r;
    // For debug the expected set is replaced outright, because it is shorter to name the two
    // functions that stay.
    if (i == 2) expect = {"getinfo", "traceback"};
    // Set equality works both ways: a missing name fails, and so does an extra one that the
    // sandbox adds.
    EXPECT_EQ(Words(b[size_t(i)]), expect) << i;
  }
  // All 76 functions are there, and nothing else begins with bs_.
  ScriptRig rig2(64, 64, 4);
  const std::string count = RunOurs(rig2, R"(function main()
    local n = 0 for k in pairs(_G) do if type(k) == "string" and k:sub(1, 3) == "bs_" then n = n + 1 end end
    bs_debug_log(tostring(n)) end)");
  EXPECT_EQ(count, "76\n");
}

TEST(DizovBrushLuaOracle, ErrorsHaveTheInterpretersShape) {
  SKIP_WITHOUT_LUA();
  // The first three fail while being compiled, the last three while running, so CheckProgram has
  // to execute the top level to report them all.
  const char* scripts[] = {
      "function main(x, y, p)\n  return x +\nend",
      "local a = 1\nlocal b = 2\nif a then\n",
      "x = = 1",
      "error('top level')",
      "local t = nil\nlocal v = t.field",
      "x = 'a' .. {}",
  };
  for (const char* s : scripts) {
    SCOPED_TRACE(s);
    ScriptRig rig(64, 64, 4);
    rig.Script(s);
    EXPECT_FALSE(rig.brush.CheckProgram(&rig.stroke));
    // loadstring names a chunk after its own text, so messages begin like [string "x = = 1"]:1:
    // and the sandbox must name its chunk the same way. The level-two long bracket passes quotes
    // and line feeds through unescaped.
    std::string code = "local s = [==[";
    code += s;
    code += "]==]\nlocal f, e = loadstring(s)\nif not f then print(e) else print(select(2, pcall(f))) end";
    std::string theirs = RunLua(rig.folder, code);
    ASSERT_FALSE(theirs.empty());
    theirs.pop_back();  // print's line feed
    EXPECT_EQ(rig.Error(), theirs);
  }
}

TEST(DizovBrushLuaOracle, QueriesAndPureResultsAgree) {
  SKIP_WITHOUT_LUA();
  ScriptRig rig(64, 64, 4);
  // Both sides run this same text. pure is local, so the global PURE is what lets the code
  // appended for each side reach it.
  const std::string script = R"(
    function param1() return "size", 1, 50, 10 end
    function param2() return "angle " .. 3 * 7, 0, 100, 33.7 end
    function param5() return "swap", 90, 20, 55 end
    function param10() return "p" .. string.format("%05.2f", math.pi), 2, 9, -4 end
    function use_base() return 1 end
    function default_size() return 12.5 * 2, 0.25 end
    function default_name() return string.upper("round") .. " " .. #"abc" end
    local function pure()
      local r = {}
      r[#r + 1] = string.format("%g %d %5.3f %x %s", 1 / 3, 42, math.sqrt(2), 255, "s")
      r[#r + 1] = table.concat({math.floor(-2.5), math.ceil(-2.5), math.fmod(7, 3), math.max(1, 9, 4),
                                math.huge, -math.huge, 2 ^ 53 + 1}, ",")
      local t = {5, 3, 9, 1} table.sort(t, function(a, b) return a > b end) r[#r + 1] = table.concat(t, ",")
      local co = coroutine.wrap(function(a) local b = coroutine.yield(a * 2) return a + b end)
      r[#r + 1] = co(4) .. " " .. co(10)
      r[#r + 1] = ("hello world"):find("o w", 1, true) .. " " .. ("abc"):rep(3) .. " " .. ("AbC"):lower()
      r[#r + 1] = string.byte("A") .. " " .. string.char(72, 105) .. " " .. select("#", 1, nil, 3)
      r[#r + 1] = tostring(tonumber("0x10")) .. " " .. tostring(tonumber("1e2")) .. " " .. tostring(nil)
      r[#r + 1] = tostring(pcall(error, "boom")) .. " " .. select(2, pcall(error, "boom", 0))
      return r
    end
    PURE = pure
  )";
  const std::string their =
      RunLua(rig.folder,
             script + R"(
      local n, a, b, c = param1() print(n, a, b, c)
      n, a, b, c = param2() print(n, a, b, c)
      n, a, b, c = param5() print(n, a, b, c)
      n, a, b, c = param10() print(n, a, b, c)
      print(use_base() and "true" or "false")
      print(default_size())
      print(default_name())
      for _, l in ipairs(PURE()) do print(l) end)");
  std::istringstream in(their);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Four parameter rows (0 to 3), then base, default size and default name (4 to 6), then the
  // eight results of pure (7 to 14). The indexes below rely on this layout.
  ASSERT_EQ(lines.size(), 15u) << their;
  rig.Script(script + "\nfunction main() for _, l in ipairs(PURE()) do bs_debug_log(l) end end");
  // The parameters: the interpreter's raw answers, swapped and clamped as documented.
  const int indexes[] = {0, 1, 4, 9};
  // The index passed in is zero-based while the Lua names start at one, so index 4 asks param5.
  // Its 90, 20, 55 comes back as the range 20 to 90 with default 55.
  for (int i = 0; i < 4; ++i) {
    std::istringstream row(lines[size_t(i)]);
    std::string name, word;
    // print puts tabs between values, so the name is read up to the tab; reading by words would
    // cut "angle 21" at the space.
    std::getline(row, name, '\t');
    double mn = 0, mx = 0, def = 0;
    row >> mn >> mx >> def;
    if (mx < mn) std::swap(mn, mx);
    std::wstring gotName;
    int a = 0, b = 0, c = 0;
    ASSERT_TRUE(rig.brush.GetProgramParam(&rig.stroke, indexes[i], &gotName, &a, &b, &c));
    EXPECT_EQ(to_string(gotName), name);
    EXPECT_EQ(a, std::max(0, int(mn)));
    EXPECT_EQ(b, std::min(100, int(mx)));
    // The default is cut toward zero, 33.7 to 33, and is not forced into the range: param10 keeps
    // -4 although its range is 2 to 9.
    EXPECT_EQ(c, int(def));
  }
  bool base = false;
  ASSERT_TRUE(rig.brush.GetProgramBase(&rig.stroke, &base));
  // use_base returns the number 1, which counts as true in Lua, as everything but nil and false
  // does.
  EXPECT_EQ(base ? "true" : "false", lines[4]);
  double size = 0, ratio = 0;
  ASSERT_TRUE(rig.brush.GetProgramDefaultSize(&rig.stroke, &size, &ratio));
  std::ostringstream sz;
  // For 25 and 0.25 the stream's default format gives the same digits as Lua's print, so the row
  // can be compared as text.
  sz << size << "\t" << ratio;
  EXPECT_EQ(sz.str(), lines[5]);
  std::wstring name;
  ASSERT_TRUE(rig.brush.GetProgramDefaultName(&rig.stroke, &name));
  EXPECT_EQ(to_string(name), lines[6]);
  rig.Dab(10, 10, true);
  ASSERT_EQ(rig.State().logLines.size(), 8u) << rig.Error();
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rig.State().logLines[i], lines[7 + i]) << i;
}

// Numbers become text and back the same way under a German locale.
TEST(DizovBrushLuaOracle, NumbersAsTextIgnoreTheLocale) {
  // Copied into a string because a later setlocale call may overwrite the buffer it returned.
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  // German writes a decimal comma, so number conversion that followed the C locale would print 0,5
  // and fail to read "2.25". The rig is built after the switch, so its whole life falls under this
  // locale.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  ScriptRig rig(64, 64, 4);
  const std::string out = RunOurs(rig, R"(function main()
    bs_debug_log(tostring(0.5) .. " " .. tostring(tonumber("2.25")) .. " " .. string.format("%.2f", 1.5) .. " " .. 3.75)
  end)");
  // The locale belongs to the whole process, so it is put back before the result is checked and
  // before later tests run.
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(out, "0.5 2.25 1.50 3.75\n");
}

}  // namespace
}  // namespace kelm::brush_test
