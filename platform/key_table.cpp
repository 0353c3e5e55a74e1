#include "platform/key_table.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

#include <array>
#include <atomic>
#include <cwctype>
#include <utility>

#include "kelm/base/sys.h"

namespace velmio {

namespace {

// Windows codes used below.
constexpr uint16_t kVkNumpad0 = 0x60, kVkF1 = 0x70;

uint16_t KeypadVK(int key) {
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t(kVkNumpad0 + (key - Qt::Key_0));
  switch (key) {
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Period: case Qt::Key_Comma: return 0x6E;
    case Qt::Key_Slash: return 0x6F;
    case Qt::Key_Enter: return 0x0D;
    default: return 0;
  }
}

// The shifted digit row of a US keyboard, "!" over 1 to ")" over 0.
uint16_t ShiftedDigitVK(int key) {
  switch (key) {
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    default: return 0;
  }
}

std::array<std::atomic<bool>, 256> gDown{};

std::atomic<bool> gWatching{false};

bool HookIsKeyDown(uint16_t vk) { return KeyStateFilter::IsDown(vk); }

}  // namespace

uint16_t QtKeyToVK(int key, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode) {
  // Under X11 the scan code names the key's place: the digit row is 10..19 whatever the layout
  // prints on it.
  if (nativeScanCode >= 10 && nativeScanCode <= 19 && !(modifiers & Qt::KeypadModifier) &&
      QGuiApplication::platformName() == QLatin1String("xcb")) {
    return nativeScanCode == 19 ? uint16_t('0') : uint16_t('1' + (nativeScanCode - 10));
  }
  if (modifiers & Qt::KeypadModifier) {
    if (const uint16_t vk = KeypadVK(key)) return vk;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint16_t('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return uint16_t('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return uint16_t(kVkF1 + (key - Qt::Key_F1));
  if (const uint16_t vk = ShiftedDigitVK(key)) return vk;
  switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: case Qt::Key_AltGr: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Kana_Lock: case Qt::Key_Katakana: case Qt::Key_Hiragana_Katakana: return 0x15;
    case Qt::Key_Kanji: return 0x19;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Henkan: return 0x1C;
    case Qt::Key_Muhenkan: return 0x1D;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Help: return 0x2F;
    case Qt::Key_Meta: case Qt::Key_Super_L: return 0x5B;
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    // The punctuation keys of a US layout, shifted or not.
    case Qt::Key_Semicolon: case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal: case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma: case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus: case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period: case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash: case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft: case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft: case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash: case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight: case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe: case Qt::Key_QuoteDbl: return 0xDE;
    case Qt::Key_Asterisk: return '8';  // shifted 8 of a US layout
    default: return 0;
  }
}

uint16_t QtKeyToVK(const QKeyEvent& event) {
  return QtKeyToVK(event.key(), event.modifiers(), event.nativeScanCode());
}

namespace {

struct TShortcutKeyRow {
  uint16_t vk;
  const wchar_t* name;
  int qtKey;
};

// The named keys besides digits, letters and F1 to F12. The punctuation codes are the Japanese
// layout's: 0xBA is ":" (right of ";"), 0xBB is ";" (right of L), 0xC0 is "@" (right of P).
constexpr TShortcutKeyRow kShortcutKeyRows[] = {
    {0x08, L"BkSp", Qt::Key_Backspace},  {0x21, L"PgUp", Qt::Key_PageUp},   {0x22, L"PgDn", Qt::Key_PageDown},
    {0x23, L"End", Qt::Key_End},         {0x24, L"Home", Qt::Key_Home},     {0x25, L"Left", Qt::Key_Left},
    {0x26, L"Up", Qt::Key_Up},           {0x27, L"Right", Qt::Key_Right},   {0x28, L"Down", Qt::Key_Down},
    {0x2D, L"Ins", Qt::Key_Insert},      {0x2E, L"Del", Qt::Key_Delete},    {0xBA, L":", Qt::Key_Colon},
    {0xBB, L";", Qt::Key_Semicolon},     {0xBC, L",", Qt::Key_Comma},       {0xBE, L".", Qt::Key_Period},
    {0xC0, L"@", Qt::Key_At},            {0xDB, L"[", Qt::Key_BracketLeft}, {0xDC, L"\\", Qt::Key_Backslash},
    {0xDD, L"]", Qt::Key_BracketRight},
};
constexpr uint16_t kVkMinus = 0xBD;

// X11 key codes of the punctuation places (evdev codes plus 8) and the Japanese layout's codes
// there.
constexpr std::array<std::pair<uint32_t, uint16_t>, 14> kPlaceVK = {{
    {20, kVkMinus}, {21, 0xDE}, {34, 0xC0}, {35, 0xDB}, {47, 0xBB}, {48, 0xBA}, {49, 0xF3},
    {51, 0xDD}, {59, 0xBC}, {60, 0xBE}, {61, 0xBF}, {94, 0xE2}, {97, 0xE2}, {132, 0xDC},
}};

// A US layout's punctuation codes (those QtKeyToVK gives) to the Japanese codes of the same place.
uint16_t JapaneseAtUSPlace(uint16_t vk) {
  switch (vk) {
    case 0xBA: return 0xBB;
    case 0xBB: return 0xDE;
    case 0xC0: return 0xF3;
    case 0xDB: return 0xC0;
    case 0xDC: return 0xDD;
    case 0xDD: return 0xDB;
    case 0xDE: return 0xBA;
    default: return vk;
  }
}

}  // namespace

std::wstring ShortcutKeyName(uint16_t vk) {
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return std::wstring(1, wchar_t(vk));
  if (vk >= kVkF1 && vk < kVkF1 + 12) return L"F" + std::to_wstring(vk - kVkF1 + 1);
  for (const TShortcutKeyRow& row : kShortcutKeyRows) {
    if (row.vk == vk) return row.name;
  }
  return {};
}

uint16_t ShortcutKeyCode(const std::wstring& name) {
  if (name == L"-") return kVkMinus;
  if (name.size() == 1) {
    const wchar_t c = name[0] >= L'a' && name[0] <= L'z' ? wchar_t(name[0] - L'a' + L'A') : name[0];
    if ((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z')) return uint16_t(c);
  }
  const auto same = [&name](const std::wstring& other) {
    if (other.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      if (std::towupper(wint_t(name[i])) != std::towupper(wint_t(other[i]))) return false;
    }
    return true;
  };
  for (uint16_t vk = kVkF1; vk < kVkF1 + 12; ++vk) {
    if (same(ShortcutKeyName(vk))) return vk;
  }
  for (const TShortcutKeyRow& row : kShortcutKeyRows) {
    if (same(row.name)) return row.vk;
  }
  return 0;
}

uint16_t ShortcutKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode) {
  if (!(modifiers & Qt::KeypadModifier)) {
    for (const auto& [place, vk] : kPlaceVK) {
      if (place == nativeScanCode) return vk;
    }
  }
  const uint16_t vk = QtKeyToVK(qtKey, modifiers, nativeScanCode);
  return vk >= 0xBA && vk <= 0xDE ? JapaneseAtUSPlace(vk) : vk;
}

uint16_t ShortcutKeyOf(const QKeyEvent& event) {
  return ShortcutKeyOf(event.key(), event.modifiers(), event.nativeScanCode());
}

int ShortcutQtKey(uint16_t vk) {
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= kVkF1 && vk < kVkF1 + 12) return Qt::Key_F1 + (vk - kVkF1);
  if (vk == kVkMinus) return Qt::Key_Minus;
  for (const TShortcutKeyRow& row : kShortcutKeyRows) {
    if (row.vk == vk) return row.qtKey;
  }
  return 0;
}

bool KeyStateFilter::IsDown(uint16_t vk) { return vk < gDown.size() && gDown[vk].load(std::memory_order_relaxed); }

bool KeyStateFilter::Watching() { return gWatching.load(std::memory_order_relaxed); }

void KeyStateFilter::ClearAll() {
  for (std::atomic<bool>& d : gDown) d.store(false, std::memory_order_relaxed);
}

namespace {

bool IsModifierVK(uint16_t vk) {
  return vk == kelm::MODIFIER_SHIFT || vk == kelm::MODIFIER_CONTROL || vk == kelm::MODIFIER_ALT;
}

// The events whose modifiers are the window system's own word on Shift, Ctrl and Alt at that
// moment. Enter, leave and hover events are Qt's own and carry what it last knew.
bool CarriesModifiers(QEvent::Type type) {
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

void SetDown(uint16_t vk, bool down) {
  if (vk != 0 && vk < gDown.size()) gDown[vk].store(down, std::memory_order_relaxed);
}

void TakeModifiers(Qt::KeyboardModifiers modifiers) {
  SetDown(kelm::MODIFIER_SHIFT, modifiers & Qt::ShiftModifier);
  SetDown(kelm::MODIFIER_CONTROL, modifiers & Qt::ControlModifier);
  SetDown(kelm::MODIFIER_ALT, modifiers & Qt::AltModifier);
}

}  // namespace

void KeyStateFilter::Note(const QEvent* event) {
  const QEvent::Type type = event->type();
  switch (type) {
    // A press that a shortcut takes never arrives as KeyPress; its ShortcutOverride does.
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
    case QEvent::KeyRelease: {
      const auto* key = static_cast<const QKeyEvent*>(event);
      const uint16_t vk = QtKeyToVK(*key);
      // A repeat's press says the key is still down (one held across a change of windows is
      // known again); its release, which some window systems send before it, says nothing.
      if (key->isAutoRepeat()) {
        if (type != QEvent::KeyRelease) SetDown(vk, true);
        return;
      }
      // A modifier's own event says what became of it; its modifiers() name the state around it,
      // which differs between window systems.
      if (!IsModifierVK(vk)) TakeModifiers(key->modifiers());
      SetDown(vk, type != QEvent::KeyRelease);
      return;
    }
    // Releases that go to another window or program never reach us: whatever was held is let go
    // when the keyboard changes hands (a modal window opens or closes, the program loses the
    // focus). Modifiers come back with the next input event.
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
    case QEvent::ApplicationDeactivate:
      ClearAll();
      return;
    // The state the change names: one sent without a deactivation (hidden, suspended, or
    // inactive on a platform that reports states of its own) lets go as well.
    case QEvent::ApplicationStateChange:
      if (static_cast<const QApplicationStateChangeEvent*>(event)->applicationState() != Qt::ApplicationActive) {
        ClearAll();
      }
      return;
    default:
      if (CarriesModifiers(type)) TakeModifiers(static_cast<const QInputEvent*>(event)->modifiers());
      return;
  }
}

bool KeyStateFilter::eventFilter(QObject* watched, QEvent* event) {
  Note(event);
  return QObject::eventFilter(watched, event);
}

void InstallKeyState() {
  static KeyStateFilter* filter = nullptr;
  if (filter == nullptr) {
    filter = new KeyStateFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    // A key held while the focus moves to another window is that window's no more: its release
    // may go to a window of another program, or be taken before it reaches us.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QObject::connect(app, &QGuiApplication::focusWindowChanged, filter, [] { KeyStateFilter::ClearAll(); });
    }
    gWatching.store(true, std::memory_order_relaxed);
  }
  kelm::TSysHooks hooks = kelm::GetSysHooks();
  hooks.isKeyDown = HookIsKeyDown;
  kelm::SetSysHooks(hooks);
}

}  // namespace velmio
