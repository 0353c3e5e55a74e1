#include "platform/x11_hints.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace shim {

namespace {

xcb_atom_t AtomNamed(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return atom;
}

xcb_connection_t* X11Connection() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

}  // namespace

void MarkToolWindowType(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  // Asked once a process: the names stay with the server for its lifetime.
  static const xcb_atom_t property = AtomNamed(connection, "_NET_WM_WINDOW_TYPE");
  static const xcb_atom_t types[3] = {AtomNamed(connection, "_NET_WM_WINDOW_TYPE_TOOLBAR"),
                                      AtomNamed(connection, "_NET_WM_WINDOW_TYPE_UTILITY"),
                                      AtomNamed(connection, "_NET_WM_WINDOW_TYPE_NORMAL")};
  if (property == XCB_ATOM_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, XCB_ATOM_ATOM, 32,
                      3, types);
  xcb_flush(connection);
}

void RenewTransientFor(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  const QWindow* handle = window->windowHandle();
  const QWindow* owner = handle != nullptr ? handle->transientParent() : nullptr;
  if (connection == nullptr || owner == nullptr || owner->handle() == nullptr) return;
  const xcb_window_t id = xcb_window_t(owner->winId());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                      XCB_ATOM_WINDOW, 32, 1, &id);
  xcb_flush(connection);
}

}  // namespace shim
