#include "dizov/command/command_install.h"

namespace kelm {

void InstallDizovCommands() { command::InstallAreaFillCommands(); }

}  // namespace kelm
