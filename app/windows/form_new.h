// What the new-canvas command shares with the dialogs around it: the comic page names, the
// rounding of dialog sizes to whole pixels and the checked canvas side.
#pragma once

#include <QString>

#include <string>

#include "app/dialogs/new_win.h"

// The page object name of comic kind 0..5 (presets of the new canvas), empty for others.
QString ComicKindName(int kind);

// A dialog value in pixels to a whole pixel count: halves go away from zero; values past int's
// range give its ends, NaN 0.
int RoundPixels(double v);
// A canvas side from the size the user typed, rounded and kept within 1..kResolutionMax; true
// when it had to be changed to fit.
bool NewCanvasSide(double typed, int* side);
// What the new-canvas command tells the user when it changed a typed size, in the message
// language.
std::wstring NewCanvasClampText(int width, int height);
