#include "dizov/brush/brush_lua_sandbox.h"

#include <lua.hpp>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <locale.h>

#include "kelm/base/sys.h"

namespace kelm {

namespace {

std::atomic<double> g_budgetScale{1.0};

// What the allocator and the hook of one state keep; the allocator's user pointer, so that every
// thread (coroutine) of the state finds it.
struct Box {
  size_t used = 0;
  bool budget = false;
  bool expired = false;
  bool hook = true;
  uint64_t deadlineNs = 0;  // on NClockCount, which tests may replace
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
        (box->expired || NClockCount() >= box->deadlineNs)) {
      box->expired = true;
      return nullptr;
    }
  }
  void* p = std::realloc(ptr, nsize);
  if (p == nullptr) return nullptr;
  box->used = box->used - osize + nsize;
  return p;
}

void Hook(lua_State* L, lua_Debug*);

// The count hook of a thread as the state's budget wants it. Once the budget has run out every
// instruction raises, so a script that catches the error with pcall cannot go on: the
// instructions around its pcall raise too. A thread already armed keeps its count.
void ArmThread(lua_State* T, const Box* box) {
  if (!box->hook) {
    lua_sethook(T, nullptr, 0, 0);
    return;
  }
  const int count = box->expired ? 1 : CLuaSandbox::kHookInstructions;
  if (lua_gethook(T) != Hook || lua_gethookmask(T) != LUA_MASKCOUNT ||
      (box->expired && lua_gethookcount(T) != 1)) {
    lua_sethook(T, Hook, LUA_MASKCOUNT, count);
  }
}

bool PastDeadline(Box* box) {
  if (!box->budget) return false;
  if (!box->expired && NClockCount() < box->deadlineNs) return false;
  box->expired = true;
  return true;
}

void Hook(lua_State* L, lua_Debug*) {
  Box* box = BoxOf(L);
  if (!PastDeadline(box)) return;
  ArmThread(L, box);
  luaL_error(L, CLuaSandbox::kTimeoutText);
}

// For library functions whose one call can run long without a Lua instruction for the count
// hook to see (sorting, shifting or joining big tables, a full collection): the budget is
// checked before each call, so its end is overrun by one call at most.
void CheckBudget(lua_State* L) {
  Box* box = BoxOf(L);
  if (!PastDeadline(box)) return;
  ArmThread(L, box);
  luaL_error(L, CLuaSandbox::kTimeoutText);
}

void ArmHook(lua_State* L, Box* box) {
  box->hook ? lua_sethook(L, Hook, LUA_MASKCOUNT, CLuaSandbox::kHookInstructions)
            : lua_sethook(L, nullptr, 0, 0);
}

// Calls the function in upvalue 1 with the arguments of this call, keeping all its results.
int CallOriginal(lua_State* L) {
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

int Budgeted(lua_State* L) {
  CheckBudget(L);
  return CallOriginal(L);
}

// xpcall with its handler called after the failed call has unwound, as a plain call under the
// budget. Lua 5.1 calls the handler at the point of the error, and when the count hook raised
// it (the budget's end) hooks are still off there: a looping handler would never be stopped.
int SafeXpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_pushvalue(L, 1);
  if (lua_pcall(L, 0, LUA_MULTRET, 0) == 0) {
    lua_pushboolean(L, 1);
    lua_replace(L, 2);
    return lua_gettop(L) - 1;
  }
  lua_pushvalue(L, 2);
  lua_insert(L, 3);
  lua_pcall(L, 1, 1, 0);  // its result, or its own error
  lua_pushboolean(L, 0);
  lua_insert(L, 3);
  return 2;
}

// coroutine.resume, with the thread's hook armed first: a thread made while the hook was off
// (or by an earlier call) runs under this call's budget.
int SafeResume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  ArmThread(co, BoxOf(L));
  return CallOriginal(L);
}

// The function coroutine.wrap returns: upvalue 1 the thread, 2 the resume above.
int SafeWrapped(lua_State* L) {
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_insert(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 2);
  lua_call(L, n + 1, LUA_MULTRET);
  if (!lua_toboolean(L, 1)) {
    if (lua_isstring(L, -1)) {
      luaL_where(L, 1);
      lua_insert(L, -2);
      lua_concat(L, 2);
    }
    return lua_error(L);
  }
  return lua_gettop(L) - 1;
}

// coroutine.wrap through coroutine.create (upvalue 1) and the resume above (upvalue 2).
int SafeWrap(lua_State* L) {
  lua_settop(L, 1);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 1, 1);
  lua_pushvalue(L, lua_upvalueindex(2));
  lua_pushcclosure(L, SafeWrapped, 2);
  return 1;
}

// collectgarbage without the tuning options: a pause of 0 with a huge step multiplier makes
// every allocation a full collection, out of the count hook's sight.
int SafeCollect(lua_State* L) {
  const char* option = luaL_optstring(L, 1, "collect");
  if (std::strcmp(option, "setpause") == 0 || std::strcmp(option, "setstepmul") == 0) {
    return luaL_error(L, "collectgarbage: '%s' is not available", option);
  }
  CheckBudget(L);
  return CallOriginal(L);
}

// string.find with a plain search only: the pattern matcher of Lua 5.1 recurses without bound
// and backtracks exponentially. The search itself is glibc's memmem, linear in the text: Lua's
// own compares the whole needle at every place its first byte matches, which for a long
// needle in a long text runs for seconds in one call.
int SafeFind(lua_State* L) {
  size_t len = 0, plen = 0;
  const char* s = luaL_checklstring(L, 1, &len);
  const char* p = luaL_checklstring(L, 2, &plen);
  const bool plain = lua_toboolean(L, 4) != 0;
  if (!plain && std::strpbrk(p, "^$*+?.([%-") != nullptr) {
    return luaL_error(L, "string patterns are not available; use string.find(s, p, 1, true)");
  }
  // The start as Lua counts it: 1-based, negative from the end, held inside the text.
  lua_Integer init = luaL_optinteger(L, 3, 1);
  if (init < 0) init += lua_Integer(len) + 1;
  init = std::clamp<lua_Integer>(init - 1, 0, lua_Integer(len));
  const void* hit = memmem(s + init, len - size_t(init), p, plen);
  if (hit == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  const size_t at = size_t(static_cast<const char*>(hit) - s);
  lua_pushinteger(L, lua_Integer(at + 1));
  lua_pushinteger(L, lua_Integer(at + plen));
  return 2;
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

// Every C function of a library table, each wrapped in its own closure.
void WrapAll(lua_State* L, int table, lua_CFunction f) {
  std::vector<std::string> names;
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING && lua_iscfunction(L, -1)) {
      names.emplace_back(lua_tostring(L, -2));
    }
    lua_pop(L, 1);
  }
  for (const std::string& name : names) Wrap(L, table, name.c_str(), f);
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

  Wrap(L, LUA_GLOBALSINDEX, "xpcall", SafeXpcall);
  Wrap(L, LUA_GLOBALSINDEX, "collectgarbage", SafeCollect);
  Wrap(L, LUA_GLOBALSINDEX, "unpack", Budgeted);

  lua_getglobal(L, LUA_COLIBNAME);
  const int co = lua_gettop(L);
  Wrap(L, co, "resume", SafeResume);
  lua_getfield(L, co, "create");
  lua_getfield(L, co, "resume");
  lua_pushcclosure(L, SafeWrap, 2);
  lua_setfield(L, co, "wrap");
  lua_pop(L, 1);

  lua_getglobal(L, LUA_STRLIBNAME);
  const int str = lua_gettop(L);
  for (const char* name : {"dump", "match", "gmatch", "gfind", "gsub"}) Remove(L, str, name);
  lua_pushcfunction(L, SafeFind);
  lua_setfield(L, str, "find");
  lua_pushcfunction(L, SafeRep);
  lua_setfield(L, str, "rep");
  WrapAll(L, str, Budgeted);
  lua_pop(L, 1);

  lua_getglobal(L, LUA_TABLIBNAME);
  WrapAll(L, lua_gettop(L), Budgeted);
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
    box->deadlineNs = NClockCount() + uint64_t(std::llround(scaled * 1e9));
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
