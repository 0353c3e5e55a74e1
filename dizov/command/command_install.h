// Points the command rows of dizov/input (command_table.h) at the commands built in this folder.
// The program calls it once at start, before any document window exists; tests call it in their
// set-up. Each command family has its own installer, declared below, defined in the family's
// file and called from InstallDizovCommands, so a new family adds one line in each place.
#pragma once

namespace kelm {

void InstallDizovCommands();

// The layer transform commit, flips, rotation, moves, placement and alignment (transform_rows.cpp).
void InstallTransformCommands();

namespace command {

// Move, duplicate, remove, merge and add layers.
void InstallLayerStackCommands();
// The area fills: polygon, line, frame and lasso fills and the brush-shape stroke.
void InstallAreaFillCommands();
// Shapes combined with the selection, the Select menu, the wand and the selections from content.
void InstallSelectCommands();
// Delete and reorder the materials of a layer.
void InstallMaterialCommands();
// Copy, cut and paste through the system clipboard.
void InstallClipboardCommands();
// Comic panel division and the path tool's picks of objects and layers.
void InstallPanelCommands();
// The gradient tool's two-colour and gradient-map fills.
void InstallGradientCommands();
// Whole-canvas commands.
void InstallCanvasCommands();

}  // namespace command
}  // namespace kelm
