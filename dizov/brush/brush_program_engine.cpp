// The brush engine's side of brush scripts: starting and closing the per-copy states, the
// questions the brush window asks a script, the Program renderer and the end-of-stroke call.
#include <lua.hpp>

#include <algorithm>
#include <cmath>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_lua_sandbox.h"
#include "dizov/brush/brush_program.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

namespace {

// Script files larger than this are refused before they are read.
constexpr uint64_t kScriptFileMax = uint64_t{64} << 20;

// Reads the whole script; false with a message when it cannot.
bool ReadScript(const std::wstring& path, std::string* text, std::string* error) {
  // The size is looked at before opening, so an oversized file is turned away without any of it
  // being loaded.
  const uint64_t size = GetFileSize(path);
  if (size > kScriptFileMax) {
    *error = "cannot read " + to_string(path) + ": the file is too large";
    return false;
  }
  // An existing file of size 0 is a valid script with empty text. A size of 0 for a folder or a
  // path that does not exist falls through to Open, which settles whether there is anything to
  // read.
  if (size == 0 && IsFileExists(path) && !IsFolderExists(path)) {
    text->clear();
    return true;
  }
  CFileRead file;
  if (!file.Open(path)) {
    *error = "cannot read " + to_string(path);
    return false;
  }
  // The text is taken by length and not up to a terminator, so zero bytes inside the script
  // survive.
  text->assign(reinterpret_cast<const char*>(file.Buffer()), size_t(file.Length()));
  return true;
}

// NaN fails the first comparison and comes out as 0, so a script is never handed a NaN pressure
// through this.
double Clamp01(double v) { return v > 0 ? (v < 1 ? v : 1.0) : 0.0; }

}  // namespace

// Only a bare file name is looked up in the script folder: with the folder "s", "a.lua" becomes
// "s/a.lua", while "x\a.lua" becomes "x/a.lua" and is left at that. An empty name stays empty,
// which InitLua takes as "no script".
std::wstring CDizovBrushProgram::ScriptPath(const std::wstring& file) {
  std::wstring path = file;
  std::replace(path.begin(), path.end(), L'\\', L'/');
  if (path.empty() || path.find(L'/') != std::wstring::npos) return path;
  const std::wstring folder = ScriptFolder();
  if (folder.empty()) return path;
  return folder.back() == L'/' ? folder + path : folder + L"/" + path;
}

// The slot itself stays in the vector with its dirty grid and rectangle. Clearing the pointer and
// the flags is what keeps later dabs from calling into a closed state, since the renderers test ok
// first.
void CDizovBrush::CloseLuaCopy(size_t copy) {
  if (copy >= lua.size()) return;
  CLuaSandbox::Close(lua[copy].state);
  lua[copy].state = nullptr;
  lua[copy].ok = false;
  lua[copy].mouseEvent = false;
}

// Can be called repeatedly: luaLocked records whether this brush holds the script lock, so the
// lock is given back once for each time it was taken. The vector keeps its length and workDensity
// is kept too.
void CDizovBrush::FreeLua() {
  for (size_t i = 0; i < lua.size(); ++i) CloseLuaCopy(i);
  if (programParam != nullptr) {
    programParam->work64.reset();
    programParam->work32.reset();
    programParam->work8.reset();
    programParam->work1.reset();
  }
  if (luaLocked) {
    // The current brush is cleared only if it is this one, and before the lock goes, while no
    // other engine can have set its own.
    if (CDizovBrushProgram::CurrentBrush() == this) CDizovBrushProgram::SetCurrentBrush(nullptr);
    luaLocked = false;
    CDizovBrushProgram::Unlock(this);
  }
}

// Works on the copy chosen by symmIndex. Copy 0 opens the stroke: it takes the lock and resets the
// shared parameters and work images, so it has to come before the other copies, which only get a
// state of their own. Failures leave a message in the parameters and ok false, and the renderers
// then skip that copy.
void CDizovBrush::InitLua(CBrushStroke* stroke) {
  CDizovBrushProgramParam& p = *programParam;
  const CBrushInfo* info = stroke != nullptr ? stroke->Info() : nullptr;
  const int w = DestWidth(), h = DestHeight();
  const size_t copy = size_t(symmIndex);
  if (copy == 0) {
    // Whatever an earlier stroke left open is closed first, along with its lock, so that Lock
    // below starts from a clean slate.
    FreeLua();
    luaStroke = stroke;
    if (!CDizovBrushProgram::Lock(this)) {
      // Another engine's script stroke never ended: this one draws nothing rather than
      // sharing the script context with it.
      p.error = CDizovBrushProgram::kBusyText;
      return;
    }
    luaLocked = true;
    CDizovBrushProgram::Init(this);
    p.width = p.widthMax = 1.0;
    p.widthMin = 0.5;
    p.opacity = 1.0;
    for (int i = 0; i < 10; ++i) p.param[i] = info != nullptr ? info->property.value[size_t(i)] : 0;
    p.base = info != nullptr ? CVector2<double>{info->property.baseX, info->property.baseY}
                             : CVector2<double>{-1, -1};
    p.polygon.clear();
    p.bezier.Clear();
    p.FreeWork();
    const bool select = buffer.select != nullptr;
    // A work image is made just for the layer's own kind, and only if a selection, the temporary
    // eraser or protected alpha asks for it. The 8-bit and 1-bit kinds take no account of
    // protected alpha.
    if (layerType == LAYER_KIND_32 && (select || tmpEraser || protectAlpha)) {
      p.work32 = std::make_unique<CImageTile<CImage32, 128>>();
      p.work32->Resize(w, h);
    }
    if (layerType == LAYER_KIND_64 && (select || tmpEraser || protectAlpha)) {
      p.work64 = std::make_unique<CImageTile<CImage64, 128>>();
      p.work64->Resize(w, h);
    }
    if (layerType == LAYER_KIND_8 && (select || tmpEraser)) {
      p.work8 = std::make_unique<CImageTile<CImage8, 128>>();
      p.work8->Resize(w, h);
    }
    if (layerType == LAYER_KIND_1 && (select || tmpEraser)) {
      p.work1 = std::make_unique<CImageTile<CImage1, 128>>();
      p.work1->Resize(w, h);
    }
    p.workDensity = std::make_unique<CImageTile<CImage8, 128>>();
    // With an engine bound, the density covers the whole canvas; otherwise it covers the
    // destination.
    if (buffer.engine != nullptr) {
      p.workDensity->Resize(canvasWidth, canvasHeight);
    } else {
      p.workDensity->Resize(w, h);
    }
  } else if (!luaLocked) {
    if (!CDizovBrushProgram::Lock(this)) {
      p.error = CDizovBrushProgram::kBusyText;
      return;
    }
    luaLocked = true;
  }
  // Grows to one slot per symmetric copy and at least up to this copy: with SymmNum() 0 and copy 0
  // there is still one slot. It must happen before the reference below is taken, because a resize
  // may move the elements.
  if (lua.size() < size_t(std::max(SymmNum(), 1)) || lua.size() <= copy) {
    lua.resize(std::max(size_t(std::max(SymmNum(), 1)), copy + 1));
  }
  CDizovBrushLua& l = lua[copy];
  // Closes a state left in this slot before the pointer is overwritten, which would otherwise leak
  // it.
  CloseLuaCopy(copy);
  l.logLines.clear();
  l.dirty.Resize(w, h, 128, true);
  l.rect.SetNull();
  p.error.clear();
  std::string error;
  l.state = CLuaSandbox::Open(&error);
  if (l.state == nullptr) {
    p.error = error;
    return;
  }
  // Registration can raise Lua errors, so it too runs as a protected call. If it fails the
  // half-prepared state is closed at once, whereas a script that fails to load leaves its state
  // open, with ok false, until the next close.
  if (!CLuaSandbox::Protected(l.state, 0, CDizovBrushProgram::Register, &error)) {
    p.error = error;
    CloseLuaCopy(copy);
    return;
  }
  const std::wstring path = CDizovBrushProgram::ScriptPath(info != nullptr ? info->property.scriptFile
                                                                 : std::wstring());
  // Having no script is not an error: the message stays empty and ok stays false, so the copy
  // draws nothing.
  if (path.empty()) return;
  std::string text;
  if (!ReadScript(path, &text, &error)) {
    p.error = error;
    return;
  }
  // Running the chunk executes the script's top level, which is what defines main, last and the
  // other globals that are looked up later. This is the only place where ok becomes true.
  if (CLuaSandbox::RunChunk(l.state, text, &error)) {
    l.ok = true;
  } else {
    p.error = error;
  }
}

namespace {

// Calls fn(x, y, pressure) with one result, which is dropped.
bool CallEntry(lua_State* L, const char* fn, double x, double y, double pressure, double seconds,
               std::string* error) {
  // A function the script does not define is fetched as nil; calling nil raises a Lua error, so
  // the caller gets false and a message like for any other failure.
  return CLuaSandbox::Protected(
      L, seconds,
      [&](lua_State* s) {
        lua_getfield(s, LUA_GLOBALSINDEX, fn);
        lua_pushnumber(s, x);
        lua_pushnumber(s, y);
        lua_pushnumber(s, pressure);
        lua_call(s, 3, 1);
      },
      error);
}

// Asks the loaded script of copy 0 a question and closes the states, also on failure.
template <class F>
bool AskScript(CDizovBrush* brush, CBrushStroke* stroke, F&& ask) {
  // InitLua does its full set-up only for copy 0, so the index has to be reset before it.
  brush->SetSymmIndex(0);
  brush->InitLua(stroke);
  bool ok = false;
  CDizovBrushLua& l = brush->Lua(0);
  if (l.ok && l.state != nullptr) ok = CLuaSandbox::Protected(l.state, CLuaSandbox::kQuerySeconds, ask, nullptr);
  // The answers must already be in C++ variables by now: strings from lua_tolstring belong to the
  // state and die with it. That is why each question copies its text inside the callback.
  brush->FreeLua();
  return ok;
}

// lua_tonumber gives 0 for nil and for anything that is not a number, so a missing answer reads as
// 0.
int ToInt(lua_State* s, int index) {
  return LuaToIntClamped(lua_tonumber(s, index), INT32_MIN, INT32_MAX);
}

}  // namespace

// Loads the script and calls main once at (0, 0) with full pressure, so a script passes only if it
// both loads and runs. The Lock here is paired with the Unlock at the end, apart from the one
// InitLua takes and FreeLua returns.
bool CDizovBrush::CheckProgram(CBrushStroke* stroke) {
  if (!CDizovBrushProgram::Lock(this)) {
    programParam->error = CDizovBrushProgram::kBusyText;
    return false;
  }
  symmIndex = 0;
  InitLua(stroke);
  bool ok = false;
  if (lua[0].ok) {
    std::string error;
    ok = CallEntry(lua[0].state, "main", 0, 0, 1.0, CLuaSandbox::kCallSeconds, &error);
    if (!ok) programParam->error = error;
  }
  FreeLua();
  CDizovBrushProgram::Unlock(this);
  return ok;
}

bool CDizovBrush::GetProgramParam(CBrushStroke* stroke, int k, std::wstring* name,
                                  int* minimum, int* maximum, int* def) {
  // k counts from 0 and the script's functions from 1: k = 9 asks param10. A k outside 0 to 9 asks
  // param1.
  const std::string fn = "param" + std::to_string(k >= 0 && k <= 9 ? k + 1 : 1);
  std::string text;
  int mn = 0, mx = 0, df = 0;
  const bool ok = AskScript(this, stroke, [&](lua_State* s) {
    lua_getfield(s, LUA_GLOBALSINDEX, fn.c_str());
    // Lua pads missing results with nil, so the four stack positions exist however few values the
    // script returns.
    lua_call(s, 0, 4);
    size_t len = 0;
    const char* t = lua_tolstring(s, -4, &len);
    text.assign(t != nullptr ? t : "", t != nullptr ? len : 0);
    mn = ToInt(s, -3);
    mx = ToInt(s, -2);
    df = ToInt(s, -1);
  });
  if (!ok) return false;
  // Swapped first, then limited: answers of 120 and -5 become 0 and 100. The default is passed on
  // without being fitted into that range.
  if (mx < mn) std::swap(mn, mx);
  if (mn < 0) mn = 0;
  if (mx > 100) mx = 100;
  if (name != nullptr) *name = to_nstring(text);
  if (minimum != nullptr) *minimum = mn;
  if (maximum != nullptr) *maximum = mx;
  if (def != nullptr) *def = df;
  return true;
}

bool CDizovBrush::GetProgramBase(CBrushStroke* stroke, bool* base) {
  bool b = false;
  const bool ok = AskScript(this, stroke, [&](lua_State* s) {
    lua_getfield(s, LUA_GLOBALSINDEX, "use_base");
    lua_call(s, 0, 1);
    // By Lua's rules only nil and false count as false; a script that returns 0 answers yes.
    b = lua_toboolean(s, -1) != 0;
  });
  if (ok && base != nullptr) *base = b;
  return ok;
}

// The outputs are written only on success, so a script without default_size leaves the caller's
// values as they were.
bool CDizovBrush::GetProgramDefaultSize(CBrushStroke* stroke, double* size, double* ratio) {
  double sz = 0, rt = 0;
  const bool ok = AskScript(this, stroke, [&](lua_State* s) {
    lua_getfield(s, LUA_GLOBALSINDEX, "default_size");
    lua_call(s, 0, 2);
    sz = lua_tonumber(s, -2);
    rt = lua_tonumber(s, -1);
  });
  if (!ok) return false;
  // NaN takes the lower bound, like a missing value.
  sz = std::isnan(sz) ? CBrushInfo::kSizeMin : std::clamp(sz, CBrushInfo::kSizeMin,
                                                           CBrushInfo::kSizeMax);
  rt = std::isnan(rt) ? 0.0 : std::clamp(rt, 0.0, 1.0);
  if (size != nullptr) *size = sz;
  if (ratio != nullptr) *ratio = rt;
  return true;
}

bool CDizovBrush::GetProgramDefaultName(CBrushStroke* stroke, std::wstring* name) {
  std::string text;
  const bool ok = AskScript(this, stroke, [&](lua_State* s) {
    lua_getfield(s, LUA_GLOBALSINDEX, "default_name");
    lua_call(s, 0, 1);
    size_t len = 0;
    const char* t = lua_tolstring(s, -1, &len);
    text.assign(t != nullptr ? t : "", t != nullptr ? len : 0);
  });
  if (ok && name != nullptr) *name = to_nstring(text);
  return ok;
}

bool CDizovBrush::GetProgramQuestions(CBrushStroke* stroke, std::array<bool, kProgramQuestions>* defined) {
  // The order is the order of the result array: 0 to 9 are the parameters, then use_base,
  // default_size and default_name.
  static constexpr const char* kNames[kProgramQuestions] = {
      "param1", "param2", "param3", "param4", "param5", "param6", "param7",
      "param8", "param9", "param10", "use_base", "default_size", "default_name"};
  std::array<bool, kProgramQuestions> found{};
  const bool ok = AskScript(this, stroke, [&](lua_State* s) {
    for (int i = 0; i < kProgramQuestions; ++i) {
      lua_getfield(s, LUA_GLOBALSINDEX, kNames[i]);
      found[size_t(i)] = lua_isfunction(s, -1);
      // Popped each round, so the stack does not grow over the loop.
      lua_pop(s, 1);
    }
  });
  if (ok && defined != nullptr) *defined = found;
  return ok;
}

// Keeps two records. The rectangle covers one dab: DrawProgram empties it before calling main and
// reports it afterwards. The grid collects cells until LastProgram has put them on the layer. A
// copy index without a slot is booked on copy 0.
void CDizovBrush::AddLuaRect(const NRECT* r) {
  if (r == nullptr || lua.empty() || r->width <= 0 || r->height <= 0) return;
  CDizovBrushLua& l = lua[size_t(symmIndex) < lua.size() ? size_t(symmIndex) : 0];
  l.rect.Add(r);
  l.dirty.Add(r);
}

void CDizovBrush::AddLuaRect(int x, int y) {
  const NRECT r(x, y, 1, 1);
  AddLuaRect(&r);
}

// True only if last ran for at least one copy and no loaded copy lacked it; the first copy without
// it ends the loop. Copies that failed to load are passed over and do not spoil the result.
bool CDizovBrush::LastProgram(CBrushStroke* stroke, CDizovBrushUpdateInfo* up, double x,
                              double y, double pressure) {
  // If firstDraw[0] is still set, copy 0 is started here so that the loop has a state to ask.
  if (firstDraw[0]) {
    symmIndex = 0;
    InitLua(stroke);
  }
  CDizovBrushProgramParam& p = *programParam;
  CBrushInfo* info = stroke != nullptr ? stroke->Info() : nullptr;
  const double size = up != nullptr ? up->size : 1.0;
  if (up != nullptr) {
    p.fore = up->colorFore;
    p.bg = up->colorBG;
    p.antialias = up->antiAlias;
  }
  p.opacity = info != nullptr ? info->opacity : 1.0;
  p.width = p.widthMax = info != nullptr ? info->Size(size, 1.0) : size;
  p.widthMin = info != nullptr ? info->Size(size, 0.0) : size;
  const double press = Clamp01(pressure);
  bool any = false;
  bool result = true;
  for (size_t copy = 0; copy < lua.size(); ++copy) {
    symmIndex = copy;
    CDizovBrushLua& l = lua[copy];
    if (!l.ok) continue;
    bool isFunction = false;
    CLuaSandbox::Protected(l.state, CLuaSandbox::kQuerySeconds, [&](lua_State* s) {
      lua_getfield(s, LUA_GLOBALSINDEX, "last");
      isFunction = lua_isfunction(s, -1);
    });
    if (!isFunction) {
      result = false;
      break;
    }
    CDizovBrushProgram::SetCurrentBrush(this);
    std::string ignored;
    // An error in last is dropped on purpose: the copy still counts as run, and the cells marked
    // before the error are still put on the layer below.
    CallEntry(l.state, "last", x, y, press, CLuaSandbox::kCallSeconds, &ignored);
    any = true;
    for (const NRECT& r : l.dirty.GetRectsMinChunk()) {
      switch (layerType) {
        case LAYER_KIND_64: UpdateBlt64(info, up, r); break;
        case LAYER_KIND_32: UpdateBlt32(info, up, r); break;
        case LAYER_KIND_16: UpdateBlt16(info, up, r); break;
        case LAYER_KIND_8: UpdateBlt8(info, up, r); break;
        case LAYER_KIND_1: UpdateBlt1(info, up, r); break;
        default: break;
      }
    }
    l.dirty.Clear();
  }
  // The states are not needed past the stroke's end; closing them here gives the script lock
  // back at once, so another engine (a preview, the brush window) can run a script.
  FreeLua();
  return result && any;
}

void CDizovBrushDraw::DrawProgram(CDizovBrush* brush, CDizovBrushFragment* frag, bool& drew) {
  CBrushStroke* stroke = frag->stroke;
  CBrushInfo* info = stroke != nullptr ? stroke->Info() : nullptr;
  // On the first dab InitLua starts the state of the copy that is current in the brush, so each
  // copy passes through here once per stroke.
  if (frag->first) brush->InitLua(stroke);
  const double size = frag->info != nullptr ? frag->info->size : 1.0;
  const double sizeMax = info != nullptr ? info->Size(size, 1.0) : size;
  const double sizeMin = info != nullptr ? info->Size(size, 0.0) : size;
  const int copy = int(brush->SymmIndex());
  if (copy >= brush->LuaSize()) return;
  CDizovBrushLua& l = brush->Lua(copy);
  if (!l.ok) return;
  CDizovBrushProgram::SetCurrentBrush(brush);
  CStrokePoint p0, p1;
  if (stroke != nullptr) {
    GetSp(stroke, frag->index, frag->t, p0, p1);
  } else {
    p0 = p1 = CStrokePoint(frag->x, frag->y, 1.0);
  }
  // Both points are moved to the symmetric copy before the direction is taken, so that direction
  // and normal belong to the copy and not to the original stroke.
  brush->GetSymmetricPos(copy, &p0.x, &p0.y);
  brush->GetSymmetricPos(copy, &p1.x, &p1.y);
  CDizovBrushProgramParam& p = brush->ProgramParam();
  double dx = p1.x - p0.x, dy = p1.y - p0.y;
  const double len = std::sqrt(dx * dx + dy * dy);
  // Coinciding points leave the direction and the normal at zero instead of dividing by zero. A
  // step of (3, 4) has length 5 and gives the direction (0.6, 0.8) and the normal (-0.8, 0.6).
  if (len != 0) {
    dx /= len;
    dy /= len;
  }
  p.dir = {dx, dy};
  p.normal = {-dy, dx};
  if (frag->info != nullptr) {
    p.fore = frag->info->colorFore;
    p.bg = frag->info->colorBG;
    p.antialias = frag->info->antiAlias;
  }
  p.opacity = info != nullptr ? info->opacity : 1.0;
  p.width = 2 * frag->radius;
  p.widthMax = sizeMax;
  p.widthMin = sizeMin;
  l.rect.SetNull();
  // Set before the call, because a script may have painted part of its dab before it fails.
  drew = true;
  std::string error;
  if (!CallEntry(l.state, "main", p0.x, p0.y, p0.pressure, CLuaSandbox::kCallSeconds, &error)) {
    p.error = error;
    // A script that ran out of time would do so again at every dab: it is off for the rest of
    // the stroke.
    if (CLuaSandbox::TimedOut(l.state)) {
      lua_State* s = l.state;
      l.state = nullptr;
      l.ok = false;
      CLuaSandbox::Close(s);
    }
  }
  // A first dab that marked nothing still reports one pixel at its position, so that the fragment
  // gets a rectangle that is not null.
  if (frag->first && l.rect.IsNull()) {
    l.rect = NRECT(LuaToIntClamped(p0.x, INT32_MIN, INT32_MAX),
                   LuaToIntClamped(p0.y, INT32_MIN, INT32_MAX), 1, 1);
  }
  frag->Update(&l.rect);
}

}  // namespace kelm
