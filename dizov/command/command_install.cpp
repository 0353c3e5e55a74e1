/*
 * Runs the installers of the nine command families in turn; the transform one lies outside the
 * command namespace, so its call has no prefix.
 */
#include "dizov/command/command_install.h"

namespace kelm {

void InstallDizovCommands() {
  command::InstallLayerStackCommands();
  command::InstallAreaFillCommands();
  InstallTransformCommands();
  command::InstallSelectCommands();
  command::InstallMaterialCommands();
  command::InstallClipboardCommands();
  command::InstallPanelCommands();
  command::InstallGradientCommands();
  command::InstallCanvasCommands();
}

}  // namespace kelm
