// The Qt sources of the core's font and monitor lists.
#pragma once

// CFontList: the font families of the system (Japanese-writing families under Shift-JIS first).
// CDisplayList: the screens' geometries in virtual-desktop pixels. Need a QGuiApplication.
void InstallFontAndDisplayLists();
