// The interpreter a brush script runs in. Brush scripts come with brush files from anywhere, so
// every state is a sandbox: its own allocator capped per state, only the base, coroutine, math,
// string, table and a reduced debug library, no file access, no byte-code loading, no pattern
// matching (Lua 5.1's matcher can crash or hang on crafted patterns), and a time budget per call
// enforced by an instruction-count hook. Every way into script code keeps that hook: xpcall's
// handler runs after the failed call has unwound (Lua calls it with hooks off when the hook
// raised the error), coroutines are armed when resumed, and the table and string functions
// check the budget before each call.
//
// Lua is linked in its C++ build: a Lua error is a C++ exception that unwinds our frames. Every
// step that touches a state therefore runs inside LuaProtected (lua_cpcall); a Lua error outside
// it would end the process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct lua_State;

namespace kelm {

class CLuaSandbox {
 public:
  static constexpr size_t kMemoryCap = size_t{256} << 20;  // bytes per state
  static constexpr int kHookInstructions = 10000;
  static constexpr double kCallSeconds = 1.0;   // main, last
  static constexpr double kQuerySeconds = 2.0;  // top level, param1..10, use_base, defaults
  // The text the budget's end raises.
  static constexpr const char* kTimeoutText = "script timeout";

  // A fresh state with the libraries opened and the unsafe functions removed; null when the
  // state cannot be made. `error` receives the reason then.
  static lua_State* Open(std::string* error);
  // Closes a state made by Open (null does nothing).
  static void Close(lua_State* L);

  // Runs fn inside lua_cpcall with a budget of `seconds` (0: none) of NClockCount, the steady
  // clock unless a test installs another. False on any Lua error, the
  // message (or a note when the error value is not a text) in *error when given.
  static bool Protected(lua_State* L, double seconds, const std::function<void(lua_State*)>& fn,
                        std::string* error = nullptr);

  // Multiplies every budget (tests shorten them; 1 restores).
  static void SetBudgetScale(double scale);

  // Whether the last budget of the state ran out.
  static bool TimedOut(lua_State* L);
  // Bytes the state holds now.
  static size_t MemoryUsed(lua_State* L);
  // Switches the count hook off or on (benchmarks measure its cost).
  static void SetHook(lua_State* L, bool on);

  // Loads the chunk (a text) and runs it with no arguments, keeping no results. Refuses byte
  // code.
  static bool RunChunk(lua_State* L, const std::string& text, std::string* error);
};

// A number from a script made safe for C: false for NaN and the infinities, otherwise truncated
// toward zero and held inside lo..hi.
bool LuaToIntChecked(double v, int64_t lo, int64_t hi, int* out);
// The same without refusal: NaN reads 0, the rest truncated and held inside lo..hi.
int LuaToIntClamped(double v, int64_t lo, int64_t hi);

}  // namespace kelm
