#include "dizov/command/command_install.h"

namespace kelm {

void InstallDizovCommands() {
  InstallTransformCommands();
}

}  // namespace kelm
