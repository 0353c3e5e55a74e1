// The Qt versions of the platform hooks that read the window colour and the clipboard text.
#pragma once

namespace velmio {

// Installs them into the base library's hooks, keeping the other hooks as they are. Needs a
// QGuiApplication.
void InstallQtFormAndClipboardHooks();

// The wait cursor as an application override cursor (a stack: each wait pushes one, its end pops
// it). Only the interface thread touches the cursor; a wait begun on another thread shows none.
void InstallQtCursorHooks();

}  // namespace velmio
