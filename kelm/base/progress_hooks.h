// The seam between long library operations and the windows: hooks the application registers
// once at start, and the calls a long operation makes around its work:
//   BeforeProgress(cancellable); work with DizovCallback() as progress function; AfterProgress().
// Without hooks only the wait cursor and the key flag are managed.
#pragma once

#include "kelm/base/progress.h"

namespace kelm {

void SetBeforeProgressCallback(void (*hook)(bool cancellable));
void SetAfterProgressCallback(void (*hook)());
void SetDisableCancelProgressCallback(void (*hook)());
void SetDizovCallback(TProgressCallback callback);

// Pairs may nest (an operation calling another): the wait cursor is taken by the outermost
// BeforeProgress and given back by the matching AfterProgress; the hooks run for every pair.
void BeforeProgress(bool cancellable);
void AfterProgress();
void DisableCancelProgress();
// Shift or Ctrl was held at the last BeforeProgress.
bool KeyDownOnProgress();
// Null when the application registered none.
TProgressCallback DizovCallback();
// Number of BeforeProgress calls not yet closed.
int ProgressDepth();

// The clipboard's text (read as UTF-8) parses as an XML document.
bool ClipboardIsXML();

}  // namespace kelm
