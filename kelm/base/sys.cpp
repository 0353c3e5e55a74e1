/*
 * Reads time and free memory from the system and passes user-interface requests to function
 * pointers that the application installs. The clock readers try an installed source first and fall
 * back to the steady clock. Interface calls copy the hook table under a mutex, release it, then
 * call the hook, or give a headless answer where the pointer is null. Calls made before the hooks
 * are installed therefore get the headless answers.
 */
#include "kelm/base/sys.h"

#include "kelm/base/charcode.h"

#include <sys/sysinfo.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>

namespace kelm {

namespace {

uint64_t SteadyMs() {
  return uint64_t(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::atomic<TTickSource> gTickSource{nullptr};
std::atomic<TTickSource> gClockSource{nullptr};

// A function-local static is built on first use, so hooks can be set even from another unit's
// static initialiser.
std::mutex& HooksMutex() {
  static std::mutex m;
  return m;
}
// The one shared table; callers hold HooksMutex while they touch it.
TSysHooks& Hooks() {
  static TSysHooks h;
  return h;
}

int HeadlessMessageBox(void*, const std::wstring& caption, const std::wstring& text, NDialog::Type,
                       NDialog::Button button) {
  // stderr gets UTF-8 whatever the C locale says.
  std::fprintf(stderr, "%s: %s\n", unicode_to_utf8(caption).c_str(), unicode_to_utf8(text).c_str());
  switch (button) {
    case NDialog::BUTTON_OK: return NDialog::RESULT_OK;
    case NDialog::BUTTON_YES_NO: return NDialog::RESULT_NO;
    default: return NDialog::RESULT_CANCEL;
  }
}

// Parses the "MemAvailable:   123456 kB" line without touching the C locale.
uint64_t MemAvailableFromProc() {
  std::FILE* f = std::fopen("/proc/meminfo", "r");
  if (f == nullptr) return 0;
  char line[256];
  uint64_t result = 0;
  while (std::fgets(line, sizeof line, f) != nullptr) {
    static const char kKey[] = "MemAvailable:";
    bool match = true;
    // sizeof counts the closing NUL, so 13 characters are compared. A shorter line differs at its
    // own NUL, which ends the loop before stale buffer bytes are read.
    for (size_t i = 0; i + 1 < sizeof kKey; ++i)
      if (line[i] != kKey[i]) {
        match = false;
        break;
      }
    if (!match) continue;
    const char* p = line + sizeof kKey - 1;
    while (*p == ' ' || *p == '\t') ++p;
    uint64_t kb = 0;
    for (; *p >= '0' && *p <= '9'; ++p) kb = kb * 10 + uint64_t(*p - '0');
    // The figure is in units of 1024 bytes: 123456 kB gives 126418944. Without a matching line the
    // result stays 0, which sends NAvailPhys to its fallback.
    result = kb * 1024;
    break;
  }
  std::fclose(f);
  return result;
}

}  // namespace

std::atomic<int32_t> gWaitCursorCount{0};

uint64_t NTick() {
  // Loaded once, so the pointer tested is the pointer called even if another thread swaps the
  // source in between.
  const TTickSource source = gTickSource.load(std::memory_order_acquire);
  return source != nullptr ? source() : SteadyMs();
}

uint64_t NClockCount() {
  const TTickSource source = gClockSource.load(std::memory_order_acquire);
  if (source != nullptr) return source();
  return uint64_t(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// The exchange hands back the old source in one step, so a test can put it back afterwards.
TTickSource SetTickSource(TTickSource source) { return gTickSource.exchange(source, std::memory_order_acq_rel); }
TTickSource SetClockSource(TTickSource source) { return gClockSource.exchange(source, std::memory_order_acq_rel); }

void CAverageTick::begin() { startTick = NTick(); }

void CAverageTick::end() {
  // Needs a begin() before it, with the same tick source still installed, or the difference mixes
  // two time bases.
  samples.push_back(NTick() - startTick);
  if (samples.size() > 10) samples.erase(samples.begin());
}

uint64_t CAverageTick::ms() const {
  if (samples.empty()) return 0;
  uint64_t sum = 0;
  for (uint64_t s : samples) sum += s;
  // Whole milliseconds, rounded down: samples 3 and 4 give 7 / 2 = 3.
  return sum / samples.size();
}

// Replaces the whole table. To change one hook, start from GetSysHooks(), or the others go back to
// null.
void SetSysHooks(const TSysHooks& hooks) {
  std::lock_guard<std::mutex> lock(HooksMutex());
  Hooks() = hooks;
}

// Returns a copy so that no lock is held while a hook runs; a modal message box may then call back
// into these functions without deadlock.
TSysHooks GetSysHooks() {
  std::lock_guard<std::mutex> lock(HooksMutex());
  return Hooks();
}

TCursorHandle BeginWaitCursor() {
  // Counted whether or not a cursor hook is installed.
  gWaitCursorCount.fetch_add(1, std::memory_order_relaxed);
  const TSysHooks h = GetSysHooks();
  return h.setWaitCursor != nullptr ? h.setWaitCursor() : nullptr;
}

void EndWaitCursor(TCursorHandle previous) {
  const TSysHooks h = GetSysHooks();
  if (h.setCursor != nullptr) h.setCursor(previous);
}

int32_t WaitCursorCount() { return gWaitCursorCount.load(std::memory_order_relaxed); }

bool IsKeydown(uint16_t virtualKey) {
  const TSysHooks h = GetSysHooks();
  return h.isKeyDown != nullptr && h.isKeyDown(virtualKey);
}

uint32_t SystemFormColor() {
  const TSysHooks h = GetSysHooks();
  return h.formColor != nullptr ? h.formColor() : 0xFFF0F0F0u;
}

bool ClipboardText(std::string* utf8) {
  utf8->clear();
  const TSysHooks h = GetSysHooks();
  if (h.clipboardText == nullptr) return false;
  if (h.clipboardText(utf8)) return true;
  // Cleared again because a failing hook may already have written part of the text.
  utf8->clear();
  return false;
}

bool ModifierKeydown(TModifierKey key) { return IsKeydown(uint16_t(key)); }

void KeyEventClear() {}
void KeyEventDown(uint16_t) {}
void KeyEventUp(uint16_t) {}

uint64_t NAvailPhys() {
  if (const uint64_t avail = MemAvailableFromProc(); avail != 0) return avail;
  // Older kernels lack MemAvailable; free RAM is the nearest figure.
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // freeram counts blocks of mem_unit bytes; widening before the multiplication keeps the product
  // in 64 bits.
  return uint64_t(info.freeram) * info.mem_unit;
}

bool IsWin32() { return false; }
bool IsQt() { return true; }
bool IsAndroid() { return false; }
bool IsIOS() { return false; }
bool IsUnity() { return false; }
bool IsWebAssembly() { return false; }

std::wstring NDialog::gDialogTitle;

void NDialog::SetTitle(const std::wstring& title) { gDialogTitle = title; }

int NDialog::Show(void* owner, const std::wstring& caption, const std::wstring& text, Type type, Button button) {
  // Binds to one of two existing strings without copying.
  const std::wstring& shown = caption.empty() ? gDialogTitle : caption;
  const TSysHooks h = GetSysHooks();
  if (h.messageBox != nullptr) return h.messageBox(owner, shown, text, type, button);
  return HeadlessMessageBox(owner, shown, text, type, button);
}

int NDialog::Show(void* owner, const std::wstring& text, Type type, Button button) {
  return Show(owner, std::wstring(), text, type, button);
}

}  // namespace kelm
