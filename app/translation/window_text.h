// The run-time text tables of the tool windows, the layer, palette and toolbar windows, the
// object and project windows and the dialogs (the frame's is MainStr in app/translation/main_text.h, the
// document window's ChildStr in app/document/mdi_child.h). Each gives the numbered text in the message
// language, or an empty text for a missing row or another language code.
#pragma once

#include <string>

// Tool windows.
std::wstring ControlStr(int index);
std::wstring AlignStr(int index);
std::wstring BrushStr(int index);
std::wstring BrushControlStr(int index);
std::wstring BrushDesignStr(int index);
std::wstring ColorManagementStr(int index);

// Layer, palette and toolbar windows. LayerStr rows hold "%0"; the layer window fills it.
std::wstring LayerStr(int index);
std::wstring LayerHalftoneStr(int index);
// Rows 0 to 2 are LayerHalftoneStr's.
std::wstring LayerPropertyStr(int index);
std::wstring PaletteStr(int index);
std::wstring ToolbarStr(int index);

// Object and project windows.
std::wstring ObjectStr(int index);
// Rows 12 to 17 (names of the scene's objects) are the same for every language code.
std::wstring Object3DStr(int index);
// Row i is NewStr row i + 10.
std::wstring ObjectComicStr(int index);
std::wstring ObjectTextStr(int index);
std::wstring ProjectStr(int index);
// Fills "%0" and "%1" from kelm::SParam itself.
std::wstring ProjectDeleteStr(int index);
std::wstring ProjectExportStr(int index);
std::wstring ProjectWebStr(int index);

// Dialogs and the shortcut editor.
std::wstring NewStr(int index);
std::wstring NewProjectStr(int index);
std::wstring EnvStr(int index);
std::wstring PrintOutStr(int index);
std::wstring PSDOptionStr(int index);
std::wstring RasterizeOptionStr(int index);
std::wstring SelectBorderStr(int index);
std::wstring TextureNameStr(int index);
std::wstring DitherStr(int index);
std::wstring FilterBalanceStr(int index);
std::wstring FilterLevelStr(int index);
std::wstring FilterMosaicStr(int index);
std::wstring WagaraStr(int index);
std::wstring GradStr(int index);
std::wstring ShortcutStr(int index);
std::wstring ShortcutInputStr(int index);
std::wstring ShortcutMenuStr(int index);
