#include "dizov/command/command_install.h"

#include "dizov/command/command_clipboard.h"

namespace kelm {

void InstallDizovCommands() { command::InstallClipboardCommands(); }

}  // namespace kelm
