/*
 * Reaches the X server through Qt's own connection, keeps the atoms it gives for the life of the
 * process, and writes a window's type list with them; without that connection the lookups yield
 * null or zero and the window is left alone.
 */
#include "platform/x11_hints.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QHash>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace shim {

xcb_connection_t* X11Connection() {
  if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 != nullptr ? x11->connection() : nullptr;
}

uint32_t X11Atom(const char* name) {
  static QHash<QByteArray, xcb_atom_t> atoms;
  const QByteArray key(name);
  const auto found = atoms.constFind(key);
  if (found != atoms.constEnd()) return *found;
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return XCB_ATOM_NONE;
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, uint16_t(key.size()), key.constData()), nullptr);
  const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  // A lookup that failed, or came before the connection existed, is not kept, so the next call
  // asks the server again.
  if (atom != XCB_ATOM_NONE) atoms.insert(key, atom);
  return atom;
}

void MarkToolWindowType(QWidget* window) {
  xcb_connection_t* connection = X11Connection();
  if (connection == nullptr) return;
  const xcb_atom_t property = X11Atom("_NET_WM_WINDOW_TYPE");
  // Order is preference: a manager takes the first type it knows, so the tool bar must stay ahead
  // of utility, with normal as the fallback.
  const xcb_atom_t types[3] = {X11Atom("_NET_WM_WINDOW_TYPE_TOOLBAR"), X11Atom("_NET_WM_WINDOW_TYPE_UTILITY"),
                               X11Atom("_NET_WM_WINDOW_TYPE_NORMAL")};
  if (property == XCB_ATOM_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window->winId()), property, XCB_ATOM_ATOM, 32,
                      3, types);
  xcb_flush(connection);
}

}  // namespace shim
