#include "dizov/command/command_install.h"

namespace kelm {

void InstallDizovCommands() {
  command::InstallLayerStackCommands();
  command::InstallMaterialCommands();
}

}  // namespace kelm
