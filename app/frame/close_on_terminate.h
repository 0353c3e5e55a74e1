// A termination request (SIGTERM, or SIGHUP when the session ends) asks the frame to close
// instead of killing the process, so the close handler still writes the settings, as a desktop
// log-out would let it.
#pragma once

class QWidget;

// Catches the signals from now on; call it first thing in main(), before any form exists, so
// an early request is not lost. A request that came in before CloseOnTerminate is acted on once
// the event loop runs.
void InstallTerminateHandler();

// The window that a request closes; the loop must run for it to happen.
void CloseOnTerminate(QWidget* window);
