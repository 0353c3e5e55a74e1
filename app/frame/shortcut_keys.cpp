#include "app/frame/shortcut_keys.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/windows/tool_form.h"
#include "platform/key_table.h"

namespace {

std::vector<std::pair<QPointer<QAction>, TShortcutKey>>& Bindings() {
  static std::vector<std::pair<QPointer<QAction>, TShortcutKey>> bindings;
  return bindings;
}

// The Qt key of a press whose shortcut override was taken: the press itself is swallowed.
int gTakenKey = 0;

bool EatPrefix(std::wstring& text, const wchar_t* prefix) {
  const std::wstring p = prefix;
  if (text.size() <= p.size()) return false;  // a lone "Ctrl+" leaves no key: not a prefix
  for (size_t i = 0; i < p.size(); ++i) {
    if (std::towlower(wint_t(text[i])) != std::towlower(wint_t(p[i]))) return false;
  }
  text.erase(0, p.size());
  return true;
}

bool FrameWindow(const QWidget* window) {
  return window == MainForm || dynamic_cast<const TToolForm*>(window) != nullptr ||
         dynamic_cast<const TMDIChild*>(window) != nullptr;
}

bool TextField(const QWidget* w) {
  if (const auto* edit = qobject_cast<const QLineEdit*>(w)) return !edit->isReadOnly();
  if (const auto* edit = qobject_cast<const QTextEdit*>(w)) return !edit->isReadOnly();
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(w)) return !edit->isReadOnly();
  return qobject_cast<const QAbstractSpinBox*>(w) != nullptr;
}

enum class TScMatch { kNone, kTyped, kAction };

// The action a key event stands for, if the frame answers it here.
TScMatch MatchShortcut(QObject* receiver, const QKeyEvent& key, QAction** action) {
  const auto* w = qobject_cast<const QWidget*>(receiver);
  if (w == nullptr || QApplication::activeModalWidget() != nullptr || !FrameWindow(w->window())) {
    return TScMatch::kNone;
  }
  const Qt::KeyboardModifiers m = key.modifiers();
  const TShortcutKey pressed{velmio::ShortcutKeyOf(key), bool(m & Qt::ControlModifier), bool(m & Qt::ShiftModifier),
                             bool(m & Qt::AltModifier)};
  if (pressed.vk == 0) return TScMatch::kNone;
  for (const auto& [bound, combination] : Bindings()) {
    if (bound.isNull() || !(combination == pressed)) continue;
    if (!pressed.ctrl && !pressed.alt && TextField(w)) return TScMatch::kTyped;
    *action = bound.data();
    return TScMatch::kAction;
  }
  return TScMatch::kNone;
}

}  // namespace

TShortcutKey ShortcutKeyFromText(const std::wstring& text) {
  TShortcutKey key;
  std::wstring rest = text;
  for (bool more = true; more;) {
    more = false;
    if (EatPrefix(rest, L"Ctrl+")) more = key.ctrl = true;
    if (EatPrefix(rest, L"Shift+")) more = key.shift = true;
    if (EatPrefix(rest, L"Alt+")) more = key.alt = true;
  }
  key.vk = velmio::ShortcutKeyCode(rest);
  if (key.vk == 0) return {};
  return key;
}

QKeySequence ShortcutSequence(const TShortcutKey& key) {
  const int qtKey = velmio::ShortcutQtKey(key.vk);
  if (qtKey == 0) return {};
  Qt::KeyboardModifiers m;
  if (key.ctrl) m |= Qt::ControlModifier;
  if (key.shift) m |= Qt::ShiftModifier;
  if (key.alt) m |= Qt::AltModifier;
  return QKeySequence(QKeyCombination(m, Qt::Key(qtKey)));
}

void BindShortcut(QAction* action, const TShortcutKey& key) {
  auto& bindings = Bindings();
  std::erase_if(bindings, [action](const auto& b) { return b.first.isNull() || b.first == action; });
  action->setShortcut(ShortcutSequence(key));
  // The sequence is shown in the menus; the key itself is matched here by its place. Qt's own
  // match by character would fire it a second time, or clash with other windows' own keys.
  action->setShortcutContext(Qt::WidgetShortcut);
  if (key.vk != 0) bindings.emplace_back(action, key);
}

bool TakeShortcutKey(QObject* receiver, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // A press from the window system reaches the top-level QWindow first, which hands it on to its
  // focus widget: the match and the swallow belong to that second step, where the receiver is
  // the widget the key is for.
  if (!receiver->isWidgetType()) return false;
  if (type == QEvent::ShortcutOverride) {
    // Every press starts with its override; what an earlier one left is void.
    gTakenKey = 0;
  } else if (gTakenKey != 0 && gTakenKey == key->key()) {
    gTakenKey = 0;
    QAction* action = nullptr;
    if (MatchShortcut(receiver, *key, &action) == TScMatch::kAction && action->isEnabled()) action->trigger();
    return true;
  }
  QAction* action = nullptr;
  switch (MatchShortcut(receiver, *key, &action)) {
    case TScMatch::kNone:
      return false;
    case TScMatch::kTyped:
      // Qt's own shortcut map must not take it from the field either.
      if (type == QEvent::ShortcutOverride) event->accept();
      return type == QEvent::ShortcutOverride;
    case TScMatch::kAction:
      break;
  }
  if (type == QEvent::ShortcutOverride) {
    // The action runs at the press that follows, so that a window it opens does not see the key.
    event->accept();
    gTakenKey = key->key();
    return true;
  }
  if (action->isEnabled()) action->trigger();
  return true;
}
