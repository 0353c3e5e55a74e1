#include "platform/sys_hooks_qt.h"

#include <QClipboard>
#include <QCursor>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QThread>

#include <string>

#include "kelm/base/sys.h"

namespace velmio {

namespace {

uint32_t QtFormColor() { return uint32_t(QGuiApplication::palette().color(QPalette::Window).rgba()); }

bool QtClipboardText(std::string* utf8) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  const QString text = clipboard->text();
  if (text.isNull()) return false;
  const QByteArray bytes = text.toUtf8();
  utf8->assign(bytes.constData(), size_t(bytes.size()));
  return true;
}

// The handle of a wait that pushed an override cursor; null for one that did not.
kelm::TCursorHandle const kWaitPushed = reinterpret_cast<kelm::TCursorHandle>(uintptr_t(1));

bool OnInterfaceThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app != nullptr && QThread::currentThread() == app->thread() && qobject_cast<const QGuiApplication*>(app);
}

kelm::TCursorHandle QtSetWaitCursor() {
  if (!OnInterfaceThread()) return nullptr;
  QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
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
