// The Qt versions of the platform hooks that read the window colour and the clipboard text.
#pragma once

namespace velmio {

// Installs them into the base library's hooks, keeping the other hooks as they are. Needs a
// QGuiApplication.
void InstallQtFormAndClipboardHooks();

}  // namespace velmio
