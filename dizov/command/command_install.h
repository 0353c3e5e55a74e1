// Points the command rows of dizov/input (command_table.h) at the commands built in this folder.
// The program calls it once at start, before any document window exists; tests call it in their
// set-up. Each command family has its own installer, declared below, defined in the family's
// file and called from InstallDizovCommands, so a new family adds one line in each place.
#pragma once

namespace kelm {

void InstallDizovCommands();

namespace command {

// Copy, cut and paste through the system clipboard.
void InstallClipboardCommands();

}  // namespace command
}  // namespace kelm
