// The main configuration: config.xml and label.xml held in memory, and the values of section
// "MainWindow" that belong to no single window. The frame opens both files at start, calls
// LoadConfig and LoadConfigLabel, and at shutdown SaveConfig and SaveConfigLabel before it
// writes both files back. Values that belong to the engine (view, grid, selection display, pen
// and touch input) go straight into the engine settings, the manager and two process switches.
//
// The windows read and change the members directly; nothing reaches disk before shutdown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kelm/base/config_file.h"

namespace kelm {
class CDizovSystem;
}

class CMainConfig {
 public:
  static constexpr int kPaletteLabels = 11;
  static constexpr int kLayerNames = 14;
  static constexpr int kRecentFonts = 10;
  static constexpr int kTabFlags = 12;

  // The section the loader and writer use, and the two keys whose names are ours to choose:
  // the text-export switch and the pen tail switch (eight characters each).
  static constexpr const char* kSection = "MainWindow";
  static constexpr const char* kKeyTextFile = "TextFile";
  static constexpr const char* kKeyTailMode = "TailMode";
  static constexpr const char* kLabelSection = "Palette";

  CMainConfig();
  CMainConfig(const CMainConfig&) = delete;
  CMainConfig& operator=(const CMainConfig&) = delete;

  // Reads section "MainWindow" of the opened config.xml object into the members, into system
  // and its grid, into the manager and into the dark-theme and old-additive-blend switches.
  // Every key gets its default first; a missing or mistyped key keeps it.
  void LoadConfig(kelm::CDizovSystem* system);
  // Writes the 106 values of the section back into the config.xml object, unconditionally and
  // as they are in memory. Only the in-memory object changes.
  void SaveConfig(kelm::CDizovSystem* system);

  // The eleven palette group labels from and to section "Palette" of the label.xml object.
  void LoadConfigLabel();
  void SaveConfigLabel();

  // The group's own text ("--", "A" ... "J"): the label's default and what the palette window
  // shows for an empty label.
  static std::wstring PaletteLabelDefault(int index);

  // ---- Members, in the order of their keys' table ----
  bool firstRun = true;  // document-window bounds still to be computed at the end of start-up
  std::wstring configPath;
  kelm::CConfigFile config;
  std::wstring labelPath;
  kelm::CConfigFile label;
  int32_t lastOpenIndex = 0;  // "LastOpenIndex"
  std::wstring lastOpenFile;  // "LastOpenFile"
  std::wstring lastSaveFile;  // "LastSaveFile"
  // "LangIndex": the interface language chosen for the next start (0 automatic, 1 Japanese,
  // 2 English, 3 simplified Chinese); the running language was fixed from it at start.
  int32_t langIndex = 0;
  int32_t jpegQuality = 80;      // "JpegQuality", 1..100 after loading
  int32_t transformFilter = 2;   // "TransformFilter": 0 nearest, 1 bilinear, 2 bicubic
  int32_t meshFilter = 2;        // "MeshFilter"
  bool transformCenter = true;   // "TransformCenter"
  bool thumbSave = false;        // "ThumbSave"
  bool thumbFolder = true;       // "ThumbFolder"
  std::wstring thumbFolderName;  // "ThumbFolderName"
  int32_t thumbWidth = 256;      // "ThumbWidth"
  bool textFile = false;         // kKeyTextFile: text objects' strings to a file on native saves
  bool autoBackup = false;       // "AutoBackup"
  std::wstring autoBackupFolderName;  // "AutoBackupFolderName"
  bool naviHQ = true;                 // "NaviHQ"
  bool displayFullPath = false;       // "DisplayFullPath"
  bool autoSave = true;               // "AutoSave"
  bool fontCaution = true;            // "FontCaution"
  std::array<std::wstring, kPaletteLabels> paletteLabel;  // label.xml "Palette": "__", "A" ... "J"
  std::array<std::wstring, kLayerNames> layerName;        // "LayerName1" ... "LayerName14"
  bool psdLayerOptimize = true;                           // "PsdLayerOptimize"
  int32_t layerPreviewPos = 0;                            // "LayerPreviewPos"
  int32_t layerPreviewPercent = 50;                       // "LayerPreviewPercent"
  int32_t layerCustomAlpha = 66;                          // "LayerCustomAlpha"
  // "TabNavi", "TabLayer", "TabObject", "TabBrush", "TabBrushControl", "TabColor",
  // "TabPalette", "TabToolbar", "TabControl", "TabAlign", "TabProject", "TabUndo"
  std::array<bool, kTabFlags> tabHide{};
  int32_t tabletMode = 0;  // "TabletMode": 0 standard, 1 primary display
  int32_t tailMode = 0;    // kKeyTailMode: 0 erase with the brush, 1 switch to the eraser tool
  bool tabletHQ = true;    // "TabletHQ"
  bool useMonitorProfile = true;                       // "UseMonitorProfile"
  std::array<std::wstring, kRecentFonts> recentFont;   // "RecentFont1" ... "RecentFont10"
  int32_t childLeft = 0, childTop = 0, childWidth = 550, childHeight = 550;  // "Child..."

  static const char* const kTabKeys[kTabFlags];
};
