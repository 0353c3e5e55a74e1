// What the program tells an X window manager about its windows beyond what Qt lets it choose.
// Nothing off the X11 platform.
#pragma once

class QWidget;

namespace shim {

// Names a tool window a tool bar ahead of Qt's utility type, before it is mapped. Managers that
// draw a frame's buttons from the Motif hints show the close button alone either way; openbox
// takes its minimise and maximise buttons from the type only, and minimising a window that is
// transient for the frame hides the whole program.
void MarkToolWindowType(QWidget* window);

// Writes the window's owner (WM_TRANSIENT_FOR) once more, as Qt wrote it when the window was
// mapped. A manager that did not know the owner then (openbox, when the owner was mapped later)
// treats the window as owned by no one until the owner is named again.
void RenewTransientFor(QWidget* window);

}  // namespace shim
