// The Qt source of the core's monitor list. The font list needs none: it reads fontconfig itself.
#pragma once

// CDisplayList: the screens' geometries in virtual-desktop pixels; CFontList keeps its fontconfig
// source. Needs a QGuiApplication.
void InstallFontAndDisplayLists();
