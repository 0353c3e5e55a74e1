#include "dizov/command/command_install.h"

#include "dizov/command/select_commands.h"

namespace kelm {

void InstallDizovCommands() {
  InstallSelectCommands();
}

}  // namespace kelm
