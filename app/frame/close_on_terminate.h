// A termination request (SIGTERM, or SIGHUP when the session ends) asks the frame to close
// instead of killing the process, so the close handler still writes the settings, as a desktop
// log-out would let it; what must survive a kill that follows is written first.
#pragma once

#include <functional>

class QWidget;

// Catches the signals from now on; call it first thing in main(), before any form exists, so
// an early request is not lost. A request that came in before CloseOnTerminate is acted on once
// the event loop runs.
void InstallTerminateHandler();

// The window that a request closes; the loop must run for it to happen. beforeClose, when
// given, runs at the request before anything else (the autosave of changed documents, so that a
// kill while the close asks its questions loses nothing) and again just before the close once
// modal windows ended; it must be quick and ask nothing. afterClose, when given, hears whether
// the close went through (the user may refuse it at a question it asks).
void CloseOnTerminate(QWidget* window, std::function<void()> beforeClose = {},
                      std::function<void(bool closed)> afterClose = {});
