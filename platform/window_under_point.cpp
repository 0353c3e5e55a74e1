#include "platform/window_under_point.h"

#include <QApplication>
#include <QWidget>

namespace velmio {

void* QtWindowUnderPoint(void* window, int clientX, int clientY) {
  const QWidget* widget = static_cast<const QWidget*>(window);
  if (widget == nullptr) return nullptr;
  const QPoint global = widget->mapToGlobal(QPoint(clientX, clientY));
  QWidget* under = QApplication::widgetAt(global);
  if (under == nullptr) return nullptr;
  // The canvas is compared with the widget the dispatcher was given, not its children.
  for (QWidget* w = under; w != nullptr; w = w->parentWidget()) {
    if (w == widget) return w;
  }
  return under->window();
}

}  // namespace velmio
