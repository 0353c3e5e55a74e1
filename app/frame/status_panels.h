// A row of fixed-width text fields on a status bar, side by side as panels: they never overlap,
// and a window narrower than the row cuts the last fields off at its edge.
#pragma once

#include <vector>

class QLabel;
class QStatusBar;

// Adds one plain-text field per width, left to right, and returns them in that order.
std::vector<QLabel*> AddStatusPanels(QStatusBar* bar, const std::vector<int>& widths);
