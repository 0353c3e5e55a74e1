#include "platform/sys_hooks_qt.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPalette>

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

}  // namespace

void InstallQtFormAndClipboardHooks() {
  kelm::TSysHooks hooks = kelm::GetSysHooks();
  hooks.formColor = QtFormColor;
  hooks.clipboardText = QtClipboardText;
  kelm::SetSysHooks(hooks);
}

}  // namespace velmio
