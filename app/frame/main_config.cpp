/*
 * Moves settings between the in-memory config.xml and label.xml objects and the places that use
 * them: this object's members, the engine's system and grid, the input manager and two process
 * switches. Loading and saving go through small reader and writer helpers bound to one section,
 * and the two directions are tied together only by equal key strings. The files must be opened
 * before a load and written out by the caller after a save. Stored numbers are adjusted on loading
 * for some keys, whereas saving writes what memory holds.
 */
#include "app/frame/main_config.h"

#include <algorithm>
#include <string>

#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_grid.h"
#include "dizov/model/dizov_system.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/image/pixel_types.h"
#include "kelm/pixel/pixel_blend.h"

using kelm::CConfigFile;
using kelm::CDizovGrid;
using kelm::CDizovSystem;

// The order ties each name to the element of tabHide with the same index, in loading and saving
// alike. Moving a name here makes stored flags land on other elements, and a list shorter than
// kTabFlags would still compile, with null pointers at its end.
const char* const CMainConfig::kTabKeys[kTabFlags] = {
    "TabNavi",  "TabLayer",   "TabObject",  "TabBrush",   "TabBrushControl", "TabColor",
    "TabPalette", "TabToolbar", "TabControl", "TabAlign", "TabProject",      "TabUndo"};

// Sets the root name of both objects at construction, so it is in place before the frame opens the
// files.
CMainConfig::CMainConfig() {
  config.SetRootStr("Config");
  label.SetRootStr("Config");
}

std::wstring CMainConfig::PaletteLabelDefault(int index) {
  if (index <= 0) return L"--";
  // Index 1 gives "A", 3 gives "C" and 10 gives "J"; zero and negative indexes took the branch
  // above.
  return std::wstring(1, wchar_t(L'A' + index - 1));
}

namespace {

// The label.xml keys, in group order.
const char* const kLabelKeys[CMainConfig::kPaletteLabels] = {"__", "A", "B", "C", "D", "E",
                                                            "F",  "G", "H", "I", "J"};

// The number is not padded: ("LayerName", 3) gives "LayerName3".
std::string Numbered(const char* prefix, int index) { return prefix + std::to_string(index); }

// Stored strings end at their first NUL, as the fixed-size buffers they once were did.
std::wstring UpToNul(const std::wstring& s) { return s.substr(0, s.find(L'\0')); }

// A colour key holds 0xRRGGBB in its low 24 bits; whatever the top byte says, it loads opaque.
kelm::TBpp32 OpaqueColor(int32_t v) {
  // Undoes ColorWord for opaque colours: -65536 is 0xFFFF0000, the mask leaves 0x00FF0000, and the
  // OR puts the top byte back. A stored 0x0000FF00 becomes 0xFF00FF00.
  return kelm::TBpp32::FromValue((uint32_t(v) & 0xFFFFFFu) | 0xFF000000u);
}

// The whole colour word, alpha included, as one signed number: opaque red is -65536.
int32_t ColorWord(kelm::TBpp32 c) { return int32_t(c.Value()); }

// Getters bound to one settings object and section: true and the value only when the key holds
// a value of exactly that kind.
class CSectionReader {
 public:
  CSectionReader(const CConfigFile& file, const char* section) : file_(file), section_(section) {}
  bool Num(const std::string& key, int32_t& v) const {
    return kelm::ConfigGetNum(file_, section_, key, v);
  }
  bool Bool(const std::string& key, bool& v) const {
    return kelm::ConfigGetBool(file_, section_, key, v);
  }
  bool Real(const std::string& key, double& v) const {
    return kelm::ConfigGetReal(file_, section_, key, v);
  }
  bool Str(const std::string& key, std::wstring& v) const {
    return kelm::ConfigGetStrN(file_, section_, key, v);
  }
  // For engine fields held as relaxed atomics: the field changes only when the key was read.
  template <class T>
  bool Bool(const std::string& key, kelm::CRelaxed<T>& field) const {
    // The plain local makes the inner call pick the non-template getter, since a bool cannot match
    // CRelaxed<T>; the template does not call itself.
    bool v = false;
    if (!Bool(key, v)) return false;
    field = v;
    return true;
  }
  template <class T>
  bool Num(const std::string& key, kelm::CRelaxed<T>& field) const {
    int32_t v = 0;
    if (!Num(key, v)) return false;
    field = v;
    return true;
  }

 private:
  // Held by reference, so a reader must not outlive the settings object; the section name is
  // copied.
  const CConfigFile& file_;
  std::string section_;
};

class CSectionWriter {
 public:
  CSectionWriter(CConfigFile& file, const char* section) : file_(file), section_(section) {}
  void Num(const std::string& key, int32_t v) { kelm::ConfigSetNum(file_, section_, key, v); }
  void Bool(const std::string& key, bool v) { kelm::ConfigSetBool(file_, section_, key, v); }
  void Real(const std::string& key, double v) { kelm::ConfigSetReal(file_, section_, key, v); }
  void Str(const std::string& key, const std::wstring& v) {
    kelm::ConfigSetStrN(file_, section_, key, v);
  }

 private:
  CConfigFile& file_;
  std::string section_;
};

}  // namespace

// A value is loaded in one of two ways. Where a default is assigned first, a missing key resets
// the value to it; where none is, as for "RulerShow" or "ChildLeft", the value already held stays.
// Passing a member straight to the reader relies on the getter leaving it alone when the key is
// missing.
void CMainConfig::LoadConfig(CDizovSystem* system) {
  const CSectionReader in(config, kSection);
  CDizovGrid& grid = system->grid;
  int32_t n = 0;
  bool b = false;
  double r = 0;
  std::wstring s;

  // New document windows' bounds; a stored width means they were placed before.
  if (in.Num("ChildLeft", n)) childLeft = n;
  if (in.Num("ChildTop", n)) childTop = n;
  if (in.Num("ChildWidth", n)) {
    childWidth = n;
    // TFormLast::FormCreate places the document windows by default while this flag is true, so the
    // load has to run before the last form is created.
    firstRun = false;
  }
  if (in.Num("ChildHeight", n)) childHeight = n;

  in.Bool("RulerShow", system->rulerShow);
  in.Bool("BrushsizeShow", system->brushsizeShow);
  in.Bool("SkipGrid", system->skipGrid);
  in.Bool("LayerPreview", system->layerPreview);
  // Once per run: the thumbnails follow the interface scale.
  system->layerThumbSize = kelm::CDizov::MagInt(system->layerThumbSize);
  system->fitZoom = true;
  in.Bool("FitZoom", system->fitZoom);

  if (in.Num("PixelGridUnit", n)) grid.SetPixelGridUnit(n);
  if (in.Bool("PixelGrid", b)) grid.SetPixelGrid(b);
  // Only "GridShow" decides whether the grid shows; missing, it stays hidden.
  grid.SetEnabled(false);
  if (in.Bool("GridShow", b)) grid.SetEnabled(b);
  if (in.Num("GridSubdiv", n)) grid.SetSubdiv(n);
  // Each spacing sets both axes of its unit and makes that unit current, so without a stored
  // "GridUnit" the last spacing read decides the unit.
  if (in.Num("GridPixelX", n)) grid.SetGridPixel(n, grid.PixelY());
  // Each call changes one axis and passes the other back as the grid holds it. Stored 16 and 8 go
  // in as (16, old Y) and then (16, 8).
  if (in.Num("GridPixelY", n)) grid.SetGridPixel(grid.PixelX(), n);
  if (in.Real("GridCmX", r)) grid.SetGridCm(r, grid.CmY());
  if (in.Real("GridCmY", r)) grid.SetGridCm(grid.CmX(), r);
  if (in.Num("GridDivX", n)) grid.SetGridDiv(n, grid.DivY());
  if (in.Num("GridDivY", n)) grid.SetGridDiv(grid.DivX(), n);
  // Has to follow the spacings. SaveConfig stores all of them, so after "GridDivY" the division
  // unit would be current whatever the user had chosen.
  if (in.Num("GridUnit", n)) grid.SetUnit(CDizovGrid::TUnit(n));

  // A display bit is off only when its key was read as false; both off keeps the mode, since
  // a mode without either would show no selection at all.
  bool ants = true;
  bool color = true;
  // A missing key makes the reader return false, which counts as not off.
  const bool antsOff = in.Bool("SelectAnts", ants) && !ants;
  const bool colorOff = in.Bool("SelectColor", color) && !color;
  if (!antsOff && !colorOff) {
    // Bit 1 stands for the ants and bit 2 for the colour, as SaveConfig tests them. "SelectAnts"
    // false with "SelectColor" missing gives antsOff only, so the last branch sets 2.
    system->selectShow = 3;
  } else if (!antsOff) {
    system->selectShow = 1;
  } else if (!colorOff) {
    system->selectShow = 2;
  }
  // Keeps the low byte and does not clamp: 300 becomes 44 and -1 becomes 255.
  if (in.Num("SelectColorAlpha", n)) system->selectColorAlpha = uint8_t(n & 0xFF);
  if (in.Num("SelectColorValue", n)) system->selectColor = OpaqueColor(n);
  if (in.Num("QuickMaskAlpha", n)) system->quickMaskAlpha = uint8_t(n & 0xFF);
  if (in.Num("QuickMaskColor", n)) system->quickMaskColor = OpaqueColor(n);

  lastOpenIndex = 0;
  in.Num("LastOpenIndex", lastOpenIndex);
  lastOpenFile.clear();
  in.Str("LastOpenFile", lastOpenFile);
  lastSaveFile.clear();
  in.Str("LastSaveFile", lastSaveFile);
  langIndex = 0;
  if (in.Num("LangIndex", n)) langIndex = n;
  jpegQuality = 80;
  if (in.Num("JpegQuality", n)) jpegQuality = n;
  // Runs after both the default and the stored value: 0 becomes 1 and 250 becomes 100. The next
  // save then writes the clamped number.
  jpegQuality = std::clamp(jpegQuality, 1, 100);
  transformFilter = 2;
  if (in.Num("TransformFilter", n)) transformFilter = n;
  meshFilter = 2;
  if (in.Num("MeshFilter", n)) meshFilter = n;
  transformCenter = true;
  if (in.Bool("TransformCenter", b)) transformCenter = b;
  // Nearest neighbour is not brought back at start; bicubic stands in for it.
  if (transformFilter == 0) transformFilter = 2;
  // SaveConfig still writes a 0 chosen during the run, so that choice lasts until the next load
  // and comes back as 2.
  if (meshFilter == 0) meshFilter = 2;

  thumbSave = false;
  if (in.Bool("ThumbSave", b)) thumbSave = b;
  thumbFolder = true;
  if (in.Bool("ThumbFolder", b)) thumbFolder = b;
  thumbFolderName = L"_thumb_";
  if (in.Str("ThumbFolderName", s)) thumbFolderName = s;
  thumbWidth = 256;
  if (in.Num("ThumbWidth", n)) thumbWidth = n;
  textFile = false;
  if (in.Bool(kKeyTextFile, b)) textFile = b;
  autoBackup = false;
  if (in.Bool("AutoBackup", b)) autoBackup = b;
  autoBackupFolderName = L"_backup_";
  if (in.Str("AutoBackupFolderName", s)) autoBackupFolderName = s;

  for (int i = 1; i <= kLayerNames; ++i) {
    // Keys count from 1 and the array from 0: "LayerName1" fills layerName[0], whose default is
    // "Undefined 1".
    layerName[i - 1] = L"Undefined " + std::to_wstring(i);
    if (in.Str(Numbered("LayerName", i), s)) layerName[i - 1] = s;
  }
  psdLayerOptimize = true;
  if (in.Bool("PsdLayerOptimize", b)) psdLayerOptimize = b;
  in.Bool("LayerThumbMin", system->layerThumbMin);
  // The recent fonts have no default of the loader: a missing key keeps what the object holds.
  for (int i = 1; i <= kRecentFonts; ++i) {
    if (in.Str(Numbered("RecentFont", i), s)) recentFont[i - 1] = s;
  }

  if (in.Num("TabletAPI", n)) system->SetTabletAPI(n);
  tabletMode = 0;
  // A stored 5 becomes 1 and -3 becomes 0. The reader writes into the member itself, so the clamp
  // has to follow directly.
  if (in.Num("TabletMode", tabletMode)) tabletMode = std::clamp(tabletMode, 0, 1);
  tailMode = 0;
  if (in.Num(kKeyTailMode, n)) tailMode = n;
  tabletHQ = true;
  if (in.Bool("TabletHQ", b)) tabletHQ = b;
  in.Bool("SensitiveStylus", system->sensitiveStylus);
  in.Num("FrameMarginX", system->frameMarginX);
  in.Num("FrameMarginY", system->frameMarginY);
  in.Num("FrameMarginUnit", system->frameMarginUnit);

  naviHQ = true;
  if (in.Bool("NaviHQ", b)) naviHQ = b;
  displayFullPath = false;
  if (in.Bool("DisplayFullPath", b)) displayFullPath = b;
  autoSave = true;
  if (in.Bool("AutoSave", b)) autoSave = b;
  fontCaution = true;
  if (in.Bool("FontCaution", b)) fontCaution = b;
  layerPreviewPos = 0;
  if (in.Num("LayerPreviewPos", n)) layerPreviewPos = n;
  layerPreviewPercent = 50;
  if (in.Num("LayerPreviewPercent", n)) layerPreviewPercent = n;
  layerCustomAlpha = 66;
  if (in.Num("LayerCustomAlpha", n)) layerCustomAlpha = n;

  in.Num("ViewRotDeg", system->viewRotDeg);
  system->dragZoomType = 1;
  // Out-of-range numbers are dropped, not clamped: a stored 3 leaves the default 1, where clamping
  // would give 2.
  if (in.Num("DragZoomType", n) && n >= 0 && n <= 2) system->dragZoomType = n;
  // Only 1 is taken over. With any other number, or no key, the engine keeps the direction it
  // already has.
  if (in.Num("DragZoomDir", n) && n == 1) system->dragZoomDir = 1;
  in.Bool("WheelInvert", system->wheelInvert);
  system->rightSpoit = false;
  in.Bool("RightSpoit", system->rightSpoit);
  in.Bool("BrushThread", system->brushThread);
  kelm::CorvanManager* manager = kelm::AM();
  if (in.Bool("MultiTouchRotate", b)) manager->SetMultiTouchRotate(b);
  if (in.Bool("SingleTouchPaint", b)) manager->SetSingleTouchPaint(b);
  in.Bool("UndoLayerVisible", system->undoLayerVisible);

  // The member starts out all false, so this fill is what makes a missing key load as true.
  tabHide.fill(true);
  for (int i = 0; i < kTabFlags; ++i) {
    if (in.Bool(kTabKeys[i], b)) tabHide[i] = b;
  }
  useMonitorProfile = true;
  if (in.Bool("UseMonitorProfile", b)) useMonitorProfile = b;
  // The frame reads this switch back right after loading, in SetMode(DarkMode()), so the load must
  // come before the theme is applied.
  if (in.Bool("DarkMode", b)) kelm::CDizov::SetDarkMode(b);
  if (in.Bool("OldBlendAdd", b)) kelm::SetUseOldPixelAdd(b);
}

// Engine values are fetched from the engine here rather than from copies, so changes made anywhere
// during the run are picked up. A key added to LoadConfig needs its line here too, or a change to
// it is lost at exit. The caller has to save the settings object to disk afterwards.
void CMainConfig::SaveConfig(CDizovSystem* system) {
  CSectionWriter out(config, kSection);
  const CDizovGrid& grid = system->grid;

  out.Num("ChildLeft", childLeft);
  out.Num("ChildTop", childTop);
  out.Num("ChildWidth", childWidth);
  out.Num("ChildHeight", childHeight);
  out.Bool("GridShow", grid.Enabled());
  out.Num("PixelGridUnit", grid.PixelGridUnit());
  out.Bool("PixelGrid", grid.PixelGrid());
  // Stored as the enumerator's number, which LoadConfig casts back; renumbering TUnit would change
  // the meaning of existing files.
  out.Num("GridUnit", int32_t(grid.Unit()));
  out.Num("GridSubdiv", grid.Subdiv());
  out.Num("GridPixelX", grid.PixelX());
  out.Num("GridPixelY", grid.PixelY());
  out.Real("GridCmX", grid.CmX());
  out.Real("GridCmY", grid.CmY());
  out.Num("GridDivX", grid.DivX());
  out.Num("GridDivY", grid.DivY());
  out.Bool("RulerShow", system->rulerShow);
  out.Bool("BrushsizeShow", system->brushsizeShow);
  out.Bool("SkipGrid", system->skipGrid);
  out.Bool("FitZoom", system->fitZoom);
  out.Bool("LayerPreview", system->layerPreview);
  // Read once so that both flags come from the same value. A 3 writes true and true, a 2 writes
  // false and true.
  const int32_t show = system->selectShow;
  out.Bool("SelectAnts", (show & 1) != 0);
  out.Bool("SelectColor", (show & 2) != 0);
  out.Num("SelectColorAlpha", system->selectColorAlpha.load());
  // The alpha byte is written along with the colour, but loading replaces it with 0xFF; the
  // separate alpha key carries the strength.
  out.Num("SelectColorValue", ColorWord(system->selectColor));
  out.Num("QuickMaskAlpha", system->quickMaskAlpha.load());
  out.Num("QuickMaskColor", ColorWord(system->quickMaskColor));
  out.Num("LastOpenIndex", lastOpenIndex);
  out.Num("TabletAPI", system->TabletAPI());
  out.Num("TabletMode", tabletMode);
  out.Num(kKeyTailMode, tailMode);
  out.Bool("TabletHQ", tabletHQ);
  out.Bool("SensitiveStylus", system->sensitiveStylus);
  out.Num("FrameMarginX", system->frameMarginX);
  out.Num("FrameMarginY", system->frameMarginY);
  out.Num("FrameMarginUnit", system->frameMarginUnit);
  out.Num("LangIndex", langIndex);
  out.Num("JpegQuality", jpegQuality);
  out.Num("TransformFilter", transformFilter);
  out.Num("MeshFilter", meshFilter);
  out.Bool("TransformCenter", transformCenter);
  out.Bool("ThumbSave", thumbSave);
  out.Bool("ThumbFolder", thumbFolder);
  out.Str("ThumbFolderName", thumbFolderName);
  out.Num("ThumbWidth", thumbWidth);
  out.Bool(kKeyTextFile, textFile);
  out.Bool("AutoBackup", autoBackup);
  out.Str("AutoBackupFolderName", autoBackupFolderName);
  out.Bool("NaviHQ", naviHQ);
  out.Bool("DisplayFullPath", displayFullPath);
  out.Bool("AutoSave", autoSave);
  out.Bool("FontCaution", fontCaution);
  out.Num("LayerPreviewPos", layerPreviewPos);
  out.Num("LayerPreviewPercent", layerPreviewPercent);
  out.Num("LayerCustomAlpha", layerCustomAlpha);
  out.Num("ViewRotDeg", system->viewRotDeg);
  out.Num("DragZoomType", system->dragZoomType);
  out.Num("DragZoomDir", system->dragZoomDir);
  out.Bool("WheelInvert", system->wheelInvert);
  out.Bool("RightSpoit", system->rightSpoit);
  out.Bool("BrushThread", system->brushThread);
  const kelm::CorvanManager* manager = kelm::AM();
  out.Bool("MultiTouchRotate", manager->GetMultiTouchRotate());
  out.Bool("SingleTouchPaint", manager->GetSingleTouchPaint());
  out.Bool("UndoLayerVisible", system->undoLayerVisible);
  // The cut is made on the stored copy only: "ab", NUL, "cd" is written as "ab" and the member
  // keeps its full length.
  out.Str("LastOpenFile", UpToNul(lastOpenFile));
  out.Str("LastSaveFile", UpToNul(lastSaveFile));
  for (int i = 0; i < kTabFlags; ++i) out.Bool(kTabKeys[i], tabHide[i]);
  for (int i = 1; i <= kLayerNames; ++i) {
    out.Str(Numbered("LayerName", i), UpToNul(layerName[i - 1]));
  }
  out.Bool("PsdLayerOptimize", psdLayerOptimize);
  out.Bool("LayerThumbMin", system->layerThumbMin);
  for (int i = 1; i <= kRecentFonts; ++i) {
    // Every slot is written, empty ones too, so a font removed from the list during the run does
    // not come back from an older value.
    out.Str(Numbered("RecentFont", i), UpToNul(recentFont[i - 1]));
  }
  out.Bool("UseMonitorProfile", useMonitorProfile);
  // There is no member for this or the next value; both are asked from the switches that
  // LoadConfig set.
  out.Bool("DarkMode", kelm::CDizov::DarkMode());
  out.Bool("OldBlendAdd", kelm::UseOldPixelAdd());
}

void CMainConfig::LoadConfigLabel() {
  const CSectionReader in(label, kLabelSection);
  for (int i = 0; i < kPaletteLabels; ++i) {
    // The default goes into the element first and the reader overwrites it only on success, so
    // group 3 without a "C" key shows "C". Each load resets the groups whose keys are missing.
    paletteLabel[i] = PaletteLabelDefault(i);
    in.Str(kLabelKeys[i], paletteLabel[i]);
  }
}

void CMainConfig::SaveConfigLabel() {
  CSectionWriter out(label, kLabelSection);
  // Defaults are written as well, so after the first save each group has a stored label. Changes
  // to PaletteLabelDefault then no longer reach those groups through loading.
  for (int i = 0; i < kPaletteLabels; ++i) out.Str(kLabelKeys[i], UpToNul(paletteLabel[i]));
}
