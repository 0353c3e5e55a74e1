// The program's per-user folders. Settings live in $XDG_CONFIG_HOME/velmio++/ with the
// subfolders "template", "icc_profile", "debug" and "tmp"; autosave data in
// $XDG_STATE_HOME/velmio++/ with "autosave" and "autosave_backup". Every folder path ends in "/".
#pragma once

#include <string>

struct TAppPaths {
  std::wstring settings;  // empty when the platform names no configuration folder
  std::wstring state;
  std::wstring templates, autosave, autosaveBackup, iccProfile, debug, tmp;
};

// The folders as the environment names them; nothing is created.
TAppPaths AppPaths();
// Creates the settings and state folders and the six subfolders where missing (failures are
// ignored: a later write reports them).
void CreateAppFolders(const TAppPaths& paths);
