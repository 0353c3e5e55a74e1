// The process-wide script context, the script lock, and filling a script brush from its script.
#include "dizov/brush/brush_program.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_script_state.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_info.h"

namespace kelm {

CDizovBrushProgramParam::CDizovBrushProgramParam() = default;
CDizovBrushProgramParam::~CDizovBrushProgramParam() = default;

void CDizovBrushProgramParam::FreeWork() {
  work64.reset();
  work32.reset();
  work8.reset();
  work1.reset();
  workDensity.reset();
}

namespace {

// The lock is held from a brush engine's script start to the closing of its states, which may
// happen on another thread than the start (a stroke worker starts, the UI thread's engine
// destruction closes): so it is an owner token guarded by a mutex, not a held std::mutex.
struct ScriptLock {
  std::mutex m;
  std::condition_variable cv;
  const void* owner = nullptr;
  int depth = 0;
};

ScriptLock& TheLock() {
  static ScriptLock lock;
  return lock;
}

// Only the lock's owner reads or writes these.
CDizovBrush* g_currentBrush = nullptr;
int g_guideMode = 0;

std::atomic<bool> g_preview{false};
std::mutex g_languageMutex;
std::string g_language;
std::wstring g_folder;  // under g_languageMutex too

}  // namespace

bool CDizovBrushProgram::Lock(const void* owner) {
  ScriptLock& l = TheLock();
  std::unique_lock<std::mutex> g(l.m);
  if (!l.cv.wait_for(g, std::chrono::duration<double>(kLockWait),
                     [&] { return l.owner == nullptr || l.owner == owner; })) {
    return false;
  }
  l.owner = owner;
  ++l.depth;
  return true;
}

void CDizovBrushProgram::Unlock(const void* owner) {
  ScriptLock& l = TheLock();
  std::lock_guard<std::mutex> g(l.m);
  if (l.owner != owner || l.depth <= 0) return;
  if (--l.depth == 0) {
    l.owner = nullptr;
    l.cv.notify_all();
  }
}

bool CDizovBrushProgram::Holds(const void* owner) {
  ScriptLock& l = TheLock();
  std::lock_guard<std::mutex> g(l.m);
  return l.owner == owner && l.depth > 0;
}

CDizovBrush* CDizovBrushProgram::CurrentBrush() { return g_currentBrush; }
void CDizovBrushProgram::SetCurrentBrush(CDizovBrush* brush) { g_currentBrush = brush; }
int CDizovBrushProgram::GuideMode() { return g_guideMode; }
void CDizovBrushProgram::SetGuideMode(int v) { g_guideMode = v; }
bool CDizovBrushProgram::PreviewFlag() { return g_preview.load(std::memory_order_relaxed); }
void CDizovBrushProgram::SetPreviewFlag(bool on) {
  g_preview.store(on, std::memory_order_relaxed);
}

std::string CDizovBrushProgram::ScriptLanguage() {
  std::lock_guard<std::mutex> g(g_languageMutex);
  return g_language;
}

void CDizovBrushProgram::SetScriptLanguage(const std::string& code) {
  std::lock_guard<std::mutex> g(g_languageMutex);
  g_language = code;
}

std::wstring CDizovBrushProgram::ScriptFolder() {
  std::lock_guard<std::mutex> g(g_languageMutex);
  return g_folder;
}

void CDizovBrushProgram::SetScriptFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> g(g_languageMutex);
  g_folder = folder;
}

void CDizovBrushProgram::Init(CDizovBrush* brush) {
  g_currentBrush = brush;
  g_guideMode = 0;
  CDizovBrushScriptState::Reset();
}

std::string CDizovBrushProgram::SetParam(CBrushInfo* info, bool setDefault, bool setName) {
  if (info == nullptr || info->Type() != BRUSH_PROGRAM) return std::string();
  CBrushProperty& prop = info->property;
  prop.num = 0;
  CBrushStroke stroke;
  stroke.SetInfo(info);
  CDizovBrush engine;
  // The questions below start and close states again and again; the script context stays
  // this call's in between.
  if (!Lock(&engine)) return kBusyText;
  // Each question below loads the script into a state of its own. A question whose function the
  // script does not define fails in its state as it would here, so a first look at what the
  // script defines spares those states (a start reads every script brush of the list). When the
  // script does not load, every question runs as it is and reports its own error.
  std::array<bool, CDizovBrush::kProgramQuestions> defined;
  defined.fill(true);
  const bool surveyed = engine.GetProgramQuestions(&stroke, &defined);
  const auto asks = [&](int question) { return !surveyed || defined[size_t(question)]; };
  std::string result;
  for (int k = 0; k < CBrushProperty::kRows; ++k) {
    std::wstring name;
    int minimum = 0, maximum = 0, def = 0;
    if (!asks(CDizovBrush::kAskParam1 + k)) {
      // Loaded without error: the question's own state would have left no error either.
      result.clear();
      continue;
    }
    if (engine.GetProgramParam(&stroke, k, &name, &minimum, &maximum, &def)) {
      prop.label[size_t(k)] = name;
      prop.minimum[size_t(k)] = minimum;
      prop.maximum[size_t(k)] = maximum;
      if (setDefault) prop.value[size_t(k)] = def;
      ++prop.num;
    }
    result = engine.ProgramParam().error;
  }
  prop.ForceValue();
  prop.scriptBase = false;
  bool base = false;
  if (asks(CDizovBrush::kAskBase) && engine.GetProgramBase(&stroke, &base)) prop.scriptBase = base;
  if (setDefault) {
    double size = 10.0, ratio = 0.0;
    double s = 0, r = 0;
    if (asks(CDizovBrush::kAskDefaultSize) && engine.GetProgramDefaultSize(&stroke, &s, &r)) {
      size = s;
      ratio = r;
    }
    info->SetSize(size, true);
    info->SetSizeMin(ratio);
  }
  if (setName) {
    std::wstring name;
    if (asks(CDizovBrush::kAskDefaultName) && engine.GetProgramDefaultName(&stroke, &name) && !name.empty()) info->name = name;
  }
  engine.FreeLua();
  Unlock(&engine);
  return result;
}

}  // namespace kelm
