// What the program tells an X window manager about its windows beyond what Qt lets it choose.
// Nothing off the X11 platform.
#pragma once

#include <cstdint>

class QWidget;
struct xcb_connection_t;

namespace shim {

// The connection to the X server when the program runs on the X window system; null elsewhere.
xcb_connection_t* X11Connection();

// The server's atom of that name, asked once a process (names stay with the server for its
// lifetime); XCB_ATOM_NONE (0) when the server did not give one.
uint32_t X11Atom(const char* name);

// Names a tool window a tool bar ahead of Qt's utility type, before it is mapped. Managers that
// draw a frame's buttons from the Motif hints show the close button alone either way; openbox
// takes its minimise and maximise buttons from the type only, and minimising a window that is
// transient for the frame hides the whole program.
void MarkToolWindowType(QWidget* window);

}  // namespace shim
