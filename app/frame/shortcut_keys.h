// The frame's key combinations as they reach its actions. The combination of a command is
// stored by key name ("Ctrl+Shift+1", "Ctrl+;"); here it becomes a key code of the shortcut key
// table and the action's key sequence, and a key press from the frame, a document window or a
// tool window triggers the action bound to its combination. The match goes by key code, not by
// Qt's key: Shift+1 arrives as "!" and "@" sits on a different key on each layout.
#pragma once

#include <QKeySequence>

#include <cstdint>
#include <string>

class QAction;
class QEvent;
class QObject;

struct TShortcutKey {
  uint16_t vk = 0;  // 0: no combination
  bool ctrl = false;
  bool shift = false;
  bool alt = false;
  friend bool operator==(const TShortcutKey&, const TShortcutKey&) = default;
};

// "Ctrl+", "Shift+" and "Alt+" in front of a key name, in any order and letter case; a text whose
// key part names no key gives no combination.
TShortcutKey ShortcutKeyFromText(const std::wstring& text);
// The sequence the action shows; empty without a combination.
QKeySequence ShortcutSequence(const TShortcutKey& key);
// Gives the action the combination (no combination: none), replacing what it had.
void BindShortcut(QAction* action, const TShortcutKey& key);

// The frame's hook step, for a key press or its shortcut override: true when the key was taken
// for an action. Nothing fires while a modal window is open, in windows that are not the
// frame's, or, for a key without Ctrl or Alt, while a text field has the focus (the key is
// typed there instead).
bool TakeShortcutKey(QObject* receiver, QEvent* event);
