#include "dizov/brush/brush_lua_sandbox.h"

#include <lua.hpp>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <locale.h>

namespace kelm {

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<double> g_budgetScale{1.0};

// What the allocator and the hook of one state keep; the allocator's user pointer, so that every
// thread (coroutine) of the state finds it.
struct Box {
  size_t used = 0;
  bool budget = false;
  bool expired = false;
  bool hook = true;
  Clock::time_point deadline{};
};

Box* BoxOf(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return static_cast<Box*>(ud);
}

constexpr size_t kLargeAlloc = size_t{64} << 10;

void* Alloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  Box* box = static_cast<Box*>(ud);
  if (ptr == nullptr) osize = 0;
  if (nsize == 0) {
    std::free(ptr);
    box->used -= osize;
    return nullptr;
  }
  if (nsize > osize) {
    // Refusing a request makes Lua raise its memory error inside the running call.
    if (nsize - osize > CLuaSandbox::kMemoryCap - box->used) return nullptr;
    // Library functions work on whole strings without the count hook seeing them; their large
    // results are where the budget is checked between hooks.
    if (box->budget && nsize >= kLargeAlloc &&
        (box->expired || Clock::now() >= box->deadline)) {
      box->expired = true;
      return nullptr;
    }
  }
  void* p = std::realloc(ptr, nsize);
  if (p == nullptr) return nullptr;
  box->used = box->used - osize + nsize;
  return p;
}

void Hook(lua_State* L, lua_Debug*) {
  Box* box = BoxOf(L);
  if (!box->budget) return;
  if (!box->expired && Clock::now() < box->deadline) return;
  if (!box->expired) {
    box->expired = true;
    // From now on every instruction raises, so a script that catches the error with pcall
    // cannot go on: the instructions around its pcall raise too.
    lua_sethook(L, Hook, LUA_MASKCOUNT, 1);
  }
  luaL_error(L, CLuaSandbox::kTimeoutText);
}

void ArmHook(lua_State* L, Box* box) {
  if (box->hook) {
    lua_sethook(L, Hook, LUA_MASKCOUNT, CLuaSandbox::kHookInstructions);
  } else {
    lua_sethook(L, nullptr, 0, 0);
  }
}

// string.find with a plain search only: the pattern matcher of Lua 5.1 recurses without bound
// and backtracks exponentially.
int SafeFind(lua_State* L) {
  size_t len = 0;
  const char* p = lua_tolstring(L, 2, &len);
  const bool plain = lua_toboolean(L, 4) != 0;
  if (!plain && p != nullptr && std::strpbrk(p, "^$*+?.([%-") != nullptr) {
    return luaL_error(L, "string patterns are not available; use string.find(s, p, 1, true)");
  }
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

// string.rep built here: the original appends byte by byte out of the hook's reach (seconds for
// a large result), and with an empty piece loops count times without allocating. The result
// is made in memory of the state, so the cap holds.
int SafeRep(lua_State* L) {
  size_t len = 0;
  const char* s = luaL_checklstring(L, 1, &len);
  const double n = luaL_checknumber(L, 2);
  if (!(n >= 1) || len == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  if (n * double(len) > double(CLuaSandbox::kMemoryCap)) {
    return luaL_error(L, "string.rep: result too large");
  }
  const size_t total = len * size_t(n);
  char* buf = static_cast<char*>(lua_newuserdata(L, total));
  std::memcpy(buf, s, len);
  for (size_t done = len; done < total;) {
    const size_t step = std::min(done, total - done);
    std::memcpy(buf + done, buf, step);
    done += step;
  }
  lua_pushlstring(L, buf, total);
  return 1;
}

// loadstring for source text only: crafted byte code breaks the virtual machine.
int SafeLoadString(lua_State* L) {
  size_t len = 0;
  const char* s = lua_tolstring(L, 1, &len);
  if (s != nullptr && len > 0 && s[0] == LUA_SIGNATURE[0]) {
    lua_pushnil(L);
    lua_pushliteral(L, "binary chunks are not accepted");
    return 2;
  }
  const int top = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, top, LUA_MULTRET);
  return lua_gettop(L);
}

void Wrap(lua_State* L, int table, const char* name, lua_CFunction f) {
  lua_getfield(L, table, name);
  lua_pushcclosure(L, f, 1);
  lua_setfield(L, table, name);
}

void Remove(lua_State* L, int table, const char* name) {
  lua_pushnil(L);
  lua_setfield(L, table, name);
}

// Opens the libraries through lua_call (luaL_openlibs would add io, os and package) and takes
// away what a brush script must not reach.
void Setup(lua_State* L) {
  const luaL_Reg libs[] = {{"", luaopen_base},
                           {LUA_MATHLIBNAME, luaopen_math},
                           {LUA_STRLIBNAME, luaopen_string},
                           {LUA_TABLIBNAME, luaopen_table},
                           {LUA_DBLIBNAME, luaopen_debug}};
  for (const luaL_Reg& lib : libs) {
    lua_pushcfunction(L, lib.func);
    lua_pushstring(L, lib.name);
    lua_call(L, 1, 0);
  }
  for (const char* name : {"dofile", "loadfile", "load", "newproxy"}) {
    Remove(L, LUA_GLOBALSINDEX, name);
  }
  Wrap(L, LUA_GLOBALSINDEX, "loadstring", SafeLoadString);

  lua_getglobal(L, LUA_STRLIBNAME);
  const int str = lua_gettop(L);
  for (const char* name : {"dump", "match", "gmatch", "gfind", "gsub"}) Remove(L, str, name);
  Wrap(L, str, "find", SafeFind);
  Wrap(L, str, "rep", SafeRep);
  lua_pop(L, 1);

  // The debug library keeps what error reports need; the rest reaches into other functions'
  // locals, upvalues, environments and the hook.
  lua_getglobal(L, LUA_DBLIBNAME);
  const int dbg = lua_gettop(L);
  lua_createtable(L, 0, 2);
  for (const char* name : {"traceback", "getinfo"}) {
    lua_getfield(L, dbg, name);
    lua_setfield(L, -2, name);
  }
  lua_setglobal(L, LUA_DBLIBNAME);
  lua_pop(L, 1);
}

// Lua turns numbers into text and back with sprintf and strtod, which follow the C locale: a
// German locale would make tostring(0.5) "0,5" and tonumber("0.5") nil. Scripts run under the
// "C" locale of their thread, whatever the program's locale is.
locale_t ClassicLocale() {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
  return c;
}

struct Job {
  const std::function<void(lua_State*)>* fn;
};

int Trampoline(lua_State* L) {
  Job* job = static_cast<Job*>(lua_touserdata(L, 1));
  lua_pop(L, 1);
  (*job->fn)(L);
  return 0;
}

}  // namespace

lua_State* CLuaSandbox::Open(std::string* error) {
  Box* box = new Box;
  lua_State* L = lua_newstate(Alloc, box);
  if (L == nullptr) {
    delete box;
    if (error != nullptr) *error = "not enough memory";
    return nullptr;
  }
  std::string e;
  if (!Protected(L, 0, Setup, &e)) {
    Close(L);
    if (error != nullptr) *error = e;
    return nullptr;
  }
  return L;
}

void CLuaSandbox::Close(lua_State* L) {
  if (L == nullptr) return;
  Box* box = BoxOf(L);
  lua_close(L);
  delete box;
}

bool CLuaSandbox::Protected(lua_State* L, double seconds,
                            const std::function<void(lua_State*)>& fn, std::string* error) {
  if (L == nullptr) {
    if (error != nullptr) *error = "no script state";
    return false;
  }
  Box* box = BoxOf(L);
  box->budget = seconds > 0;
  box->expired = false;
  if (box->budget) {
    const double scaled = seconds * g_budgetScale.load(std::memory_order_relaxed);
    box->deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(scaled));
  }
  ArmHook(L, box);
  const int top = lua_gettop(L);
  Job job{&fn};
  const locale_t c = ClassicLocale();
  const locale_t previous = c != locale_t(nullptr) ? uselocale(c) : locale_t(nullptr);
  const int status = lua_cpcall(L, Trampoline, &job);
  if (previous != locale_t(nullptr)) uselocale(previous);
  box->budget = false;
  if (status != 0) {
    if (error != nullptr) {
      const char* m = lua_tostring(L, -1);
      *error = m != nullptr ? m : "(error object is not a string)";
    }
  }
  lua_settop(L, top);
  return status == 0;
}

void CLuaSandbox::SetBudgetScale(double scale) {
  g_budgetScale.store(scale, std::memory_order_relaxed);
}

bool CLuaSandbox::TimedOut(lua_State* L) { return L != nullptr && BoxOf(L)->expired; }

size_t CLuaSandbox::MemoryUsed(lua_State* L) { return L != nullptr ? BoxOf(L)->used : 0; }

void CLuaSandbox::SetHook(lua_State* L, bool on) {
  if (L != nullptr) BoxOf(L)->hook = on;
}

bool CLuaSandbox::RunChunk(lua_State* L, const std::string& text, std::string* error) {
  if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
    if (error != nullptr) *error = "binary chunks are not accepted";
    return false;
  }
  return Protected(
      L, kQuerySeconds,
      [&text](lua_State* s) {
        if (luaL_loadstring(s, text.c_str()) != 0) lua_error(s);
        lua_call(s, 0, LUA_MULTRET);
      },
      error);
}

bool LuaToIntChecked(double v, int64_t lo, int64_t hi, int* out) {
  if (!std::isfinite(v)) return false;
  *out = LuaToIntClamped(v, lo, hi);
  return true;
}

int LuaToIntClamped(double v, int64_t lo, int64_t hi) {
  if (std::isnan(v)) v = 0;
  if (v <= double(lo)) return int(lo);
  if (v >= double(hi)) return int(hi);
  return int(int64_t(v));
}

}  // namespace kelm
