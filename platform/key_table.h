// Qt keys as Windows virtual-key codes, and the live key-state table behind kelm::IsKeydown.
// Qt has no query of the keyboard's present state, so an application event filter keeps one:
// Shift, Ctrl and Alt from the modifiers of every input event, the other keys from their presses
// and releases (a repeat's press keeps its key down, a repeat's release is ignored). A key counts
// for the window it was pressed in while it is held: everything is let go when the focus moves to
// another window, when a modal window opens or closes and when the program loses the focus, since
// the release then goes elsewhere; a key still held there is down again at its next repeat. The
// canvas's own key history follows the table (CanvasInputQt::LetGoKeysReleasedElsewhere).
#pragma once

#include <QObject>

#include <cstdint>
#include <string>

class QKeyEvent;

namespace velmio {

// 0 for a key without a virtual-key code. Shifted digits of a US layout ("!" for 1) give the
// digit's code, as the key and not the character is what the canvas rules and shortcuts ask
// for; keypad keys give the keypad codes.
uint16_t QtKeyToVK(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode = 0);
uint16_t QtKeyToVK(const QKeyEvent& event);

// Shortcut keys. A shortcut names its key by the virtual-key code the Japanese layout gives the
// key's place, whatever layout is active, so that a stored combination means the same key on
// every keyboard: "@" is the key right of P, ";" the key right of L and ":" the next one.

// The name of a code as the key-capture window shows and shortcut.xml stores it ("A", "1", "F1",
// "BkSp", "PgDn", "Ins", "Del", ":", "@", "\\", ...); empty for a key that cannot be captured (the
// minus key, Space, Tab, Enter, Esc, the keypad, the modifiers among them).
std::wstring ShortcutKeyName(uint16_t vk);
// The code of a name: every name above, and "-" for the minus key; letters in either case; 0 for
// a text that names no key.
uint16_t ShortcutKeyCode(const std::wstring& name);
// The code of a key event for shortcuts: QtKeyToVK, with the punctuation keys taken by their place
// (the native scan code, or without one the place of the key on a US layout).
uint16_t ShortcutKeyOf(int qtKey, Qt::KeyboardModifiers modifiers, uint32_t nativeScanCode = 0);
uint16_t ShortcutKeyOf(const QKeyEvent& event);
// The Qt key that shows a code in a key sequence (the character the name stands for); 0 for none.
int ShortcutQtKey(uint16_t vk);

class KeyStateFilter : public QObject {
 public:
  using QObject::QObject;
  static bool IsDown(uint16_t vk);
  static void ClearAll();
  // Once InstallKeyState has run: the table hears the application's input, and a key it says is
  // up is up.
  static bool Watching();
  // Takes an input event, a window's blocking or unblocking by a modal window, or a deactivation
  // into the table. The frame's hook calls it for the events it handles before this filter sees
  // them (or swallows); a second call for the same event changes nothing.
  static void Note(const QEvent* event);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the filter on the application (once) and the key-state hook of the base library,
// keeping the other hooks. Needs a QGuiApplication.
void InstallKeyState();

}  // namespace velmio
