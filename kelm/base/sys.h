// Small operating-system services of the base library: ticks, an averaging timer, the wait
// cursor, key state, free memory, platform flags and a modal message box. The user-interface
// services go through TSysHooks, which the application installs at start; until then the
// headless defaults below answer (tests run with them).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace kelm {

// Milliseconds of the steady clock (full 64 bits, it does not wrap like a 32-bit tick).
uint64_t NTick();
// The high-resolution counter, in nanoseconds of the steady clock.
uint64_t NClockCount();

// Replaces the source of NTick (tests use this to step time without sleeping); null restores
// the steady clock. Returns the source that was installed before.
using TTickSource = uint64_t (*)();
TTickSource SetTickSource(TTickSource source);
// The same for NClockCount.
TTickSource SetClockSource(TTickSource source);

// Moving average over the last 10 measured durations.
class CAverageTick {
 public:
  void begin();
  void end();
  uint64_t ms() const;

  std::vector<uint64_t> samples;  // oldest first, at most 10
  uint64_t startTick = 0;
};

// An opaque platform cursor; null is the default arrow.
using TCursorHandle = void*;

enum TModifierKey : uint16_t {
  MODIFIER_SHIFT = 0x10,
  MODIFIER_CONTROL = 0x11,
  MODIFIER_ALT = 0x12,
};

class NDialog {
 public:
  enum Type : int32_t {
    TYPE_NONE = 0,
    TYPE_INFORMATION = 1,
    TYPE_WARNING = 2,
    TYPE_QUESTION = 3,
  };
  enum Button : int32_t {
    BUTTON_OK = 0,
    BUTTON_OK_CANCEL = 1,
    BUTTON_YES_NO = 2,
    BUTTON_YES_NO_CANCEL = 3,
    BUTTON_RETRY_CANCEL = 4,
  };
  // Results of Show.
  static constexpr int RESULT_NONE = 0;
  static constexpr int RESULT_OK = 1;
  static constexpr int RESULT_CANCEL = 2;
  static constexpr int RESULT_YES = 3;
  static constexpr int RESULT_NO = 4;
  static constexpr int RESULT_RETRY = 5;

  // The caption used when none is given; set once by the main window, read on the UI thread.
  static std::wstring gDialogTitle;
  static void SetTitle(const std::wstring& title);

  // Modal box, always on top. An empty caption shows gDialogTitle.
  static int Show(void* owner, const std::wstring& caption, const std::wstring& text, Type type = TYPE_NONE,
                  Button button = BUTTON_OK);
  static int Show(void* owner, const std::wstring& text, Type type = TYPE_NONE, Button button = BUTTON_OK);
};

// What the platform layer provides. Any null member falls back to the headless default:
// - setWaitCursor: no cursor, returns null;  setCursor: nothing;
// - isKeyDown: no key is ever down;
// - messageBox: prints caption and text to stderr and answers without a user: OK for an OK box,
//   No for a Yes/No box (the only declining answer it has), Cancel for every box with Cancel;
// - formColor: the light grey 0xFFF0F0F0 of a default desktop menu bar;
// - clipboardText: the clipboard holds no text.
struct TSysHooks {
  TCursorHandle (*setWaitCursor)() = nullptr;  // shows the busy cursor, returns the previous one
  void (*setCursor)(TCursorHandle cursor) = nullptr;
  bool (*isKeyDown)(uint16_t virtualKey) = nullptr;
  // Returns one of the NDialog::RESULT_ values; owner is the platform window or null.
  int (*messageBox)(void* owner, const std::wstring& caption, const std::wstring& text, NDialog::Type type,
                    NDialog::Button button) = nullptr;
  // The colour of window and menu-bar backgrounds as 0xAARRGGBB.
  uint32_t (*formColor)() = nullptr;
  // The clipboard's text in UTF-8; false when it holds none or cannot be read.
  bool (*clipboardText)(std::string* utf8) = nullptr;
};
void SetSysHooks(const TSysHooks& hooks);
TSysHooks GetSysHooks();

// Number of BeginWaitCursor calls so far; it is never decreased.
extern std::atomic<int32_t> gWaitCursorCount;
TCursorHandle BeginWaitCursor();
void EndWaitCursor(TCursorHandle previous);
int32_t WaitCursorCount();

bool IsKeydown(uint16_t virtualKey);
// The platform's window background colour, 0xAARRGGBB (alpha as the platform gives it).
uint32_t SystemFormColor();
// The clipboard's text in UTF-8; false (text emptied) when there is none.
bool ClipboardText(std::string* utf8);
bool ModifierKeydown(TModifierKey key);
// Nothing to do here: key state is read directly when asked.
void KeyEventClear();
void KeyEventDown(uint16_t key);
void KeyEventUp(uint16_t key);

// Available physical memory in bytes, 0 when unknown.
uint64_t NAvailPhys();

// The platform this build runs on: a Qt desktop shell on a POSIX system.
bool IsWin32();
bool IsQt();
bool IsAndroid();
bool IsIOS();
bool IsUnity();
bool IsWebAssembly();

}  // namespace kelm
