// The services the core leaves for the program to install at start: the editing commands, the
// brush engine, the pen's window test, the brush previews' theme, the packed-document reader, and
// the brush resource folders with their reader and built-in textures.
#pragma once

#include <string>

// Before the document manager's first use (the shared editing state takes the brush engine from
// the registration when it is made); starts the release of freed memory.
void InstallCoreHooks();
// Once the settings folder is known: the three brush folders are made where missing, the brush
// resources read through them, the preset texture documents written (at every start, as the
// brush window's set-up does while that window is a stand-in).
void InstallFolderHooks(const std::wstring& settingFolder);
// The brush scripts' language code for the interface language (0 English, 1 Japanese,
// 2 simplified Chinese).
void SetBrushScriptLanguage(int interfaceLang);
// Once the QApplication exists: the Qt side of forms, clipboard, cursors, the key-state table and
// message boxes, the font and display lists, and the event loop's turns as the release's batch.
void InstallQtHooks();
