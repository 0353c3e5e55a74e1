/*
 * Supplies Qt functions for the window colour, clipboard text and wait cursor, and puts them into
 * the base library's hook table. Each installer reads the current table, replaces its own two
 * entries and writes the table back, so the two can run in either order.
 */
#include "platform/sys_hooks_qt.h"

#include <QCursor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>

#include <string>

#include "kelm/base/sys.h"
#include "platform/clipboard_qt.h"

namespace velmio {

namespace {

uint32_t QtFormColor() { return uint32_t(QGuiApplication::palette().color(QPalette::Window).rgba()); }

// Through the same clipboard class that the core's clipboard exchange uses.
bool QtClipboardText(std::string* utf8) {
  CClipboardQt clipboard;
  kelm::TClipBytes bytes;
  // On failure the caller's string is left untouched.
  if (!clipboard.Read(kelm::CLIP_TEXT, &bytes)) return false;
  utf8->assign(bytes.begin(), bytes.end());
  return true;
}

// The handle of a wait that pushed an override cursor; null for one that did not.
kelm::TCursorHandle const kWaitPushed = reinterpret_cast<kelm::TCursorHandle>(uintptr_t(1));

bool OnInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  // The cast rejects a plain QCoreApplication, which has no cursor to override.
  return app != nullptr && QThread::currentThread() == app->thread() && qobject_cast<const QGuiApplication*>(app);
}

kelm::TCursorHandle QtSetWaitCursor() {
  if (!OnInterfaceThread()) return nullptr;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  // This marker is what lets QtSetCursor pop exactly the waits that pushed; a null handle from
  // another thread pops nothing, so the stack stays balanced.
  return kWaitPushed;
}

void QtSetCursor(kelm::TCursorHandle previous) {
  if (previous == kWaitPushed && OnInterfaceThread()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace

void InstallQtCursorHooks() {
  kelm::TSysHooks hooks = kelm::GetSysHooks();
  hooks.setWaitCursor = QtSetWaitCursor;
  hooks.setCursor = QtSetCursor;
  kelm::SetSysHooks(hooks);
}

void InstallQtFormAndClipboardHooks() {
  kelm::TSysHooks hooks = kelm::GetSysHooks();
  hooks.formColor = QtFormColor;
  hooks.clipboardText = QtClipboardText;
  kelm::SetSysHooks(hooks);
}

}  // namespace velmio
