// The main configuration's section "MainWindow": defaults, the loader's conversions, the write
// order and kinds, and what a real settings file keeps across a load and a save.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/main_config.h"
#include "tests/app/config_support.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace {

using velmio_config_test::ConfigStateTest;
using velmio_config_test::Section;
using velmio_config_test::SectionMap;
using velmio_config_test::TWritten;

// These four helpers build a value as it stands in the file, a kind and a text. The comparison is
// between texts, so Real("1") would not match a stored "1.0", and a colour has to be given as a
// signed decimal number.
TWritten Num(const std::string& v) { return {"num", v}; }
TWritten Bool(bool v) { return {"bool", v ? "true" : "false"}; }
TWritten Real(const std::string& v) { return {"real", v}; }
TWritten Str(const std::string& v) { return {"str", v}; }

// The 106 keys in the order the writer puts them into a file that lacks them, each with the
// value a run without config.xml writes back (light blue and red are opaque words, alpha
// included).
std::vector<std::pair<std::string, TWritten>> DefaultsInWriteOrder() {
  // The order of the rows is part of the expectation, because the list is compared as a whole and
  // also serves as the append order in the Python comparison. The 65 rows here and the 12 + 14 + 2
  // + 10 + 3 added below make 106.
  std::vector<std::pair<std::string, TWritten>> t = {
      {"ChildLeft", Num("0")},
      {"ChildTop", Num("0")},
      {"ChildWidth", Num("550")},
      {"ChildHeight", Num("550")},
      {"GridShow", Bool(false)},
      {"PixelGridUnit", Num("8")},
      {"PixelGrid", Bool(true)},
      {"GridUnit", Num("1")},
      {"GridSubdiv", Num("1")},
      {"GridPixelX", Num("100")},
      {"GridPixelY", Num("100")},
      {"GridCmX", Real("1")},
      {"GridCmY", Real("1")},
      {"GridDivX", Num("2")},
      {"GridDivY", Num("2")},
      {"RulerShow", Bool(true)},
      {"BrushsizeShow", Bool(false)},
      {"SkipGrid", Bool(false)},
      {"FitZoom", Bool(true)},
      {"LayerPreview", Bool(false)},
      {"SelectAnts", Bool(true)},
      {"SelectColor", Bool(true)},
      {"SelectColorAlpha", Num("128")},
      {"SelectColorValue", Num("-8934445")},  // 0xFF77ABD3
      {"QuickMaskAlpha", Num("96")},
      {"QuickMaskColor", Num("-65536")},  // 0xFFFF0000
      {"LastOpenIndex", Num("0")},
      {"TabletAPI", Num("0")},
      {"TabletMode", Num("0")},
      {"TailMode", Num("0")},
      {"TabletHQ", Bool(true)},
      {"SensitiveStylus", Bool(false)},
      {"FrameMarginX", Num("2")},
      {"FrameMarginY", Num("6")},
      {"FrameMarginUnit", Num("0")},
      {"LangIndex", Num("0")},
      {"JpegQuality", Num("80")},
      {"TransformFilter", Num("2")},
      {"MeshFilter", Num("2")},
      {"TransformCenter", Bool(true)},
      {"ThumbSave", Bool(false)},
      {"ThumbFolder", Bool(true)},
      {"ThumbFolderName", Str("_thumb_")},
      {"ThumbWidth", Num("256")},
      {"TextFile", Bool(false)},
      {"AutoBackup", Bool(false)},
      {"AutoBackupFolderName", Str("_backup_")},
      {"NaviHQ", Bool(true)},
      {"DisplayFullPath", Bool(false)},
      {"AutoSave", Bool(true)},
      {"FontCaution", Bool(true)},
      {"LayerPreviewPos", Num("0")},
      {"LayerPreviewPercent", Num("50")},
      {"LayerCustomAlpha", Num("66")},
      {"ViewRotDeg", Num("30")},
      {"DragZoomType", Num("1")},
      {"DragZoomDir", Num("0")},
      {"WheelInvert", Bool(false)},
      {"RightSpoit", Bool(false)},
      {"BrushThread", Bool(true)},
      {"MultiTouchRotate", Bool(true)},
      {"SingleTouchPaint", Bool(true)},
      {"UndoLayerVisible", Bool(true)},
      {"LastOpenFile", Str("")},
      {"LastSaveFile", Str("")},
  };
  for (const char* tab : {"TabNavi", "TabLayer", "TabObject", "TabBrush", "TabBrushControl",
                          "TabColor", "TabPalette", "TabToolbar", "TabControl", "TabAlign",
                          "TabProject", "TabUndo"}) {
    t.emplace_back(tab, Bool(true));
  }
  // The key and its default text carry the same number, counted from 1: LayerName3 has "Undefined
  // 3". This text stands only for a missing key; a name stored empty stays empty.
  for (int i = 1; i <= 14; ++i) {
    t.emplace_back("LayerName" + std::to_string(i), Str("Undefined " + std::to_string(i)));
  }
  t.emplace_back("PsdLayerOptimize", Bool(true));
  t.emplace_back("LayerThumbMin", Bool(false));
  for (int i = 1; i <= 10; ++i) t.emplace_back("RecentFont" + std::to_string(i), Str(""));
  t.emplace_back("UseMonitorProfile", Bool(true));
  t.emplace_back("DarkMode", Bool(false));
  t.emplace_back("OldBlendAdd", Bool(false));
  return t;
}

// The keys are inserted unchanged, so the caller passes complete elements such as those
// ConfigMainKey returns. An empty string gives a file with an empty section.
std::string MainWindowFile(const std::string& keys) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Config>\n<MainWindow>\n" + keys +
         "</MainWindow>\n</Config>\n";
}

// Nothing is escaped here: a value containing & or < has to arrive as &amp; or &lt;. For example,
// ("GridDivX", "num", "0") gives <GridDivX type="num" value="0" /> and a line break.
std::string ConfigMainKey(const std::string& name, const std::string& type,
                          const std::string& value) {
  return "<" + name + " type=\"" + type + "\" value=\"" + value + "\" />\n";
}

// Tests of the path from a file through Open and LoadConfig into two places, the CMainConfig
// members and the engine's state, and back through SaveConfig. system_ and Fresh() come from the
// base class. SaveConfig only changes the tree in main.config, which many tests inspect directly;
// a file appears only when a test calls config.Save.
class MainConfigTest : public ConfigStateTest {
 protected:
  // Opens a config.xml of this text, loads it and writes it back into the object.
  void LoadAndSave(const std::string& text) { LoadAndSave(text, main_); }
  // Takes the configuration as a parameter so that a test can run several independent ones against
  // the same system_. Open has to come first, because LoadConfig reads from the tree that Open
  // fills.
  void LoadAndSave(const std::string& text, CMainConfig& main) {
    const std::wstring path = dir_.Write("config.xml", {text.begin(), text.end()});
    main.config.Open(path);
    main.LoadConfig(system_.get());
    main.SaveConfig(system_.get());
  }

  velmio_test::TempFolder dir_{"main_config"};
  CMainConfig main_;
};

TEST_F(MainConfigTest, WithoutAFileEveryKeyTakesItsDefaultAndIsWrittenInOrder) {
  // The file does not exist, so the tree holds no section and each value below is a default.
  main_.config.Open(dir_.Wide("missing.xml"));
  main_.LoadConfig(system_.get());
  // The flag depends on the stored window keys: in the table further down, a numeric ChildWidth
  // alone makes it false, while the same key stored as text leaves it true.
  EXPECT_TRUE(main_.firstRun);
  // The mode is stored as two booleans, SelectAnts and SelectColor. Mode 3 is both, 1 is the ants
  // alone and 0 is neither.
  EXPECT_EQ(system_->selectShow, 3);
  EXPECT_EQ(system_->grid.Unit(), kelm::CDizovGrid::UNIT_CM);
  EXPECT_FALSE(system_->grid.Enabled());
  EXPECT_EQ(system_->layerThumbSize, 36);
  EXPECT_EQ(system_->selectColor.load().a, 255);
  EXPECT_FALSE(kelm::CDizov::DarkMode());
  EXPECT_FALSE(kelm::UseOldPixelAdd());

  main_.SaveConfig(system_.get());
  const auto expected = DefaultsInWriteOrder();
  // Checks the expected list itself before it is used, so a row dropped from the table shows up as
  // a wrong count and not as a long difference between two lists.
  ASSERT_EQ(expected.size(), 106u);
  // Comparing the whole vectors checks order, kinds and values at once, and would also reveal a
  // key that was written twice.
  EXPECT_EQ(Section(main_.config, "MainWindow"), expected);
  EXPECT_EQ(main_.config.folders, std::vector<std::string>{"MainWindow"});
}

// The thumbnail size follows the interface scale once, rounded up.
TEST_F(MainConfigTest, LayerThumbnailSizeFollowsTheInterfaceScale) {
  const struct {
    double scale;
    // The base size is 36: a scale of 1.1 gives 39.6 and so 40, while 1.25 gives exactly 45 and
    // needs no rounding.
    int size;
  } cases[] = {{1.0, 36}, {1.5, 54}, {1.25, 45}, {1.1, 40}, {2.0, 72}};
  for (const auto& c : cases) {
    // The scale is a static setting and not part of the system object, so it is set before the
    // system is made and loaded.
    kelm::CDizov::SetUIMag(c.scale);
    // A new system for each row keeps a size that is already scaled from being the starting point
    // of the next one.
    kelm::CDizovSystem system;
    CMainConfig config;
    // No file is opened, so the size comes from the default and the scale alone.
    config.LoadConfig(&system);
    EXPECT_EQ(system.layerThumbSize, c.size) << c.scale;
  }
}

// One row of the conversion table. The keys become the content of "MainWindow", and expect names
// only the keys the row is about; they are looked up by name, so their order is free.
struct TLoadCase {
  const char* name;
  std::string keys;
  std::vector<std::pair<std::string, TWritten>> expect;  // as written back
  // Left unset, the flag is not checked. A plain bool could not tell "expected false" from "not of
  // interest".
  std::optional<bool> firstRun = std::nullopt;
};

// One stored section per row, each value read and written back: what the loader makes of
// wrong kinds, values out of range and missing partners.
TEST_F(MainConfigTest, StoredValuesAreConvertedAsTheLoaderSays) {
  // Grid: a GridDivX of 0 becomes 1 and, with GridUnit missing, sets unit 3; when pixel and
  // centimetre spacings are both present, the centimetre one is read later and leaves unit 1. A
  // stored GridUnit overrides this choice. Colours: 16777215 is 0x00FFFFFF, loads as 0xFFFFFFFF
  // and is written as -1. Alphas: 300 is 256 + 44, so 44 remains, and -1 becomes 255. Out-of-range
  // values are either clamped (JpegQuality 150 to 100) or replaced by the default (DragZoomType 3
  // to 1), depending on the key.
  const std::vector<TLoadCase> cases = {
      {"division count 0, unit missing",
       ConfigMainKey("GridDivX", "num", "0"),
       {{"GridDivX", Num("1")}, {"GridDivY", Num("2")}, {"GridUnit", Num("3")}}},
      {"spacings clamped, last one read sets the unit",
       ConfigMainKey("GridPixelX", "num", "2") + ConfigMainKey("GridSubdiv", "num", "20") +
           ConfigMainKey("GridCmY", "real", "0.05"),
       {{"GridPixelX", Num("5")},
        {"GridPixelY", Num("100")},
        {"GridSubdiv", Num("10")},
        {"GridCmY", Real("0.1")},
        {"GridCmX", Real("1")},
        {"GridUnit", Num("1")}}},
      {"pixel spacing only makes the unit pixel",
       ConfigMainKey("GridPixelY", "num", "2000"),
       {{"GridPixelY", Num("1000")}, {"GridUnit", Num("0")}}},
      {"a stored unit wins, even outside the known ones",
       ConfigMainKey("GridDivY", "num", "7") + ConfigMainKey("GridUnit", "num", "9"),
       {{"GridDivY", Num("7")}, {"GridUnit", Num("9")}}},
      {"grid shown only by its own key",
       ConfigMainKey("PixelGrid", "bool", "false") + ConfigMainKey("PixelGridUnit", "num", "-4") +
           ConfigMainKey("GridShow", "bool", "true"),
       {{"PixelGrid", Bool(false)}, {"PixelGridUnit", Num("-4")}, {"GridShow", Bool(true)}}},
      {"ants off, colour missing: colour only",
       ConfigMainKey("SelectAnts", "bool", "false"),
       {{"SelectAnts", Bool(false)}, {"SelectColor", Bool(true)}}},
      {"colour off: ants only",
       ConfigMainKey("SelectColor", "bool", "false") + ConfigMainKey("SelectAnts", "bool", "true"),
       {{"SelectAnts", Bool(true)}, {"SelectColor", Bool(false)}}},
      {"both off keep the constructor's ants",
       ConfigMainKey("SelectAnts", "bool", "false") + ConfigMainKey("SelectColor", "bool", "false"),
       {{"SelectAnts", Bool(true)}, {"SelectColor", Bool(false)}}},
      {"colours load opaque from their low 24 bits; alphas keep their low 8",
       ConfigMainKey("SelectColorValue", "num", "-16777216") +
           ConfigMainKey("QuickMaskColor", "num", "16777215") +
           ConfigMainKey("SelectColorAlpha", "num", "300") +
           ConfigMainKey("QuickMaskAlpha", "num", "-1"),
       {{"SelectColorValue", Num("-16777216")},
        {"QuickMaskColor", Num("-1")},
        {"SelectColorAlpha", Num("44")},
        {"QuickMaskAlpha", Num("255")}}},
      {"a transparent colour word loads opaque",
       ConfigMainKey("QuickMaskColor", "num", "305419896"),  // 0x12345678
       {{"QuickMaskColor", Num("-13347208")}}},              // 0xFF345678
      {"JPEG quality 0", ConfigMainKey("JpegQuality", "num", "0"), {{"JpegQuality", Num("1")}}},
      {"JPEG quality 150",
       ConfigMainKey("JpegQuality", "num", "150"),
       {{"JpegQuality", Num("100")}}},
      {"JPEG quality as text is no quality",
       ConfigMainKey("JpegQuality", "str", "90"),
       {{"JpegQuality", Num("80")}}},
      {"key names are case-sensitive",
       ConfigMainKey("jpegquality", "num", "50") + ConfigMainKey("childwidth", "num", "10"),
       {{"JpegQuality", Num("80")}, {"jpegquality", Num("50")}, {"ChildWidth", Num("550")}},
       true},
      {"nearest neighbour is not restored",
       ConfigMainKey("TransformFilter", "num", "0") + ConfigMainKey("MeshFilter", "num", "0"),
       {{"TransformFilter", Num("2")}, {"MeshFilter", Num("2")}}},
      {"other filters stay",
       ConfigMainKey("TransformFilter", "num", "1") + ConfigMainKey("MeshFilter", "num", "7"),
       {{"TransformFilter", Num("1")}, {"MeshFilter", Num("7")}}},
      {"tablet mode and interface clamped high",
       ConfigMainKey("TabletMode", "num", "5") + ConfigMainKey("TabletAPI", "num", "9"),
       {{"TabletMode", Num("1")}, {"TabletAPI", Num("2")}}},
      {"tablet mode and interface clamped low",
       ConfigMainKey("TabletMode", "num", "-3") + ConfigMainKey("TabletAPI", "num", "-1"),
       {{"TabletMode", Num("0")}, {"TabletAPI", Num("0")}}},
      {"drag zoom values outside their lists",
       ConfigMainKey("DragZoomType", "num", "3") + ConfigMainKey("DragZoomDir", "num", "2"),
       {{"DragZoomType", Num("1")}, {"DragZoomDir", Num("0")}}},
      {"drag zoom values inside their lists",
       ConfigMainKey("DragZoomType", "num", "0") + ConfigMainKey("DragZoomDir", "num", "1"),
       {{"DragZoomType", Num("0")}, {"DragZoomDir", Num("1")}}},
      {"an empty layer name stays empty, a missing one is the default",
       ConfigMainKey("LayerName3", "str", ""),
       {{"LayerName3", Str("")}, {"LayerName4", Str("Undefined 4")}}},
      {"document-window width alone",
       ConfigMainKey("ChildWidth", "num", "700"),
       {{"ChildLeft", Num("0")},
        {"ChildTop", Num("0")},
        {"ChildWidth", Num("700")},
        {"ChildHeight", Num("550")}},
       false},
      {"document-window width as text",
       ConfigMainKey("ChildWidth", "str", "700"),
       {{"ChildWidth", Num("550")}},
       true},
      {"unlimited keys are taken as stored",
       ConfigMainKey("ThumbWidth", "num", "99999") + ConfigMainKey("LangIndex", "num", "7") +
           ConfigMainKey("ViewRotDeg", "num", "20") +
           ConfigMainKey("LayerPreviewPos", "num", "-2") + ConfigMainKey("TailMode", "num", "1") +
           ConfigMainKey("TextFile", "bool", "true"),
       {{"ThumbWidth", Num("99999")},
        {"LangIndex", Num("7")},
        {"ViewRotDeg", Num("20")},
        {"LayerPreviewPos", Num("-2")},
        {"TailMode", Num("1")},
        {"TextFile", Bool(true)}}},
      {"defaults written before the read give way to stored values",
       ConfigMainKey("FitZoom", "bool", "false") + ConfigMainKey("RightSpoit", "bool", "true") +
           ConfigMainKey("BrushThread", "bool", "false") +
           ConfigMainKey("TabUndo", "bool", "false") +
           ConfigMainKey("AutoBackupFolderName", "str", "") +
           ConfigMainKey("ThumbFolderName", "str", "\xE3\x82\xB5\xF0\x9F\x98\x80"),
       {{"FitZoom", Bool(false)},
        {"RightSpoit", Bool(true)},
        {"BrushThread", Bool(false)},
        {"TabNavi", Bool(true)},
        {"TabUndo", Bool(false)},
        {"AutoBackupFolderName", Str("")},
        {"ThumbFolderName", Str("\xE3\x82\xB5\xF0\x9F\x98\x80")}}},
      {"manager and process switches",
       ConfigMainKey("MultiTouchRotate", "bool", "false") +
           ConfigMainKey("SingleTouchPaint", "bool", "false") +
           ConfigMainKey("DarkMode", "bool", "true") + ConfigMainKey("OldBlendAdd", "bool", "true"),
       {{"MultiTouchRotate", Bool(false)},
        {"SingleTouchPaint", Bool(false)},
        {"DarkMode", Bool(true)},
        {"OldBlendAdd", Bool(true)}}},
      {"an unknown kind counts as missing",
       ConfigMainKey("NaviHQ", "int", "0") + ConfigMainKey("GridCmX", "num", "3") +
           ConfigMainKey("RulerShow", "str", "false"),
       {{"NaviHQ", Bool(true)}, {"GridCmX", Real("1")}, {"RulerShow", Bool(true)}}},
  };
  for (const TLoadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the engine state between rows; a value left over from the row before could otherwise
    // pass for a default or hide one.
    Fresh();
    CMainConfig main;
    LoadAndSave(MainWindowFile(c.keys), main);
    // A map is enough here, since the write order is checked by the test without a file.
    const auto written = SectionMap(main.config, "MainWindow");
    for (const auto& [key, value] : c.expect) {
      const auto it = written.find(key);
      // Has to stop the test, because the next line dereferences the iterator.
      ASSERT_NE(it, written.end()) << key;
      EXPECT_EQ(it->second, value) << key;
    }
    // Asks whether the row has an expectation, not whether that expectation is true; a row that
    // expects false is checked as well.
    if (c.firstRun) {
      EXPECT_EQ(main.firstRun, *c.firstRun);
    }
  }
}

// The engine's fields themselves, not only what the writer makes of them.
TEST_F(MainConfigTest, EngineFieldsReceiveTheirKeys) {
  // A loader and a writer that mixed up two fields in the same way would still pass a comparison
  // of files, so the fields are read directly here.
  LoadAndSave(MainWindowFile(
      ConfigMainKey("SelectColorValue", "num", "-65536") + ConfigMainKey("GridCmX", "real", "2.5") +
      ConfigMainKey("LayerThumbMin", "bool", "true") +
      ConfigMainKey("SensitiveStylus", "bool", "true") +
      ConfigMainKey("FrameMarginUnit", "num", "1") + ConfigMainKey("LastOpenIndex", "num", "4") +
      ConfigMainKey("RecentFont2", "str", "Noto Sans")));
  // -65536 as a 32-bit word is 0xFFFF0000, opaque red.
  EXPECT_EQ(system_->selectColor.load().Value(), 0xFFFF0000u);
  EXPECT_DOUBLE_EQ(system_->grid.CmX(), 2.5);
  EXPECT_TRUE(system_->layerThumbMin);
  EXPECT_TRUE(system_->sensitiveStylus);
  EXPECT_EQ(system_->frameMarginUnit, 1);
  EXPECT_EQ(main_.lastOpenIndex, 4);
  // Keys count from 1 and the array from 0, so RecentFont2 lands in element 1. RecentFont1 is not
  // in the file, and element 0 stays empty.
  EXPECT_EQ(main_.recentFont[1], L"Noto Sans");
  EXPECT_EQ(main_.recentFont[0], L"");
}

// A file written by another run: its other sections and unknown keys stay as they are, known
// keys keep their places (even when stored with another kind), missing ones follow in write
// order. Python's own XML reader compares the two files as trees.
TEST_F(MainConfigTest, SavedFileKeepsForeignContentAndKeyPositions) {
  // The section mixes the cases that matter: keys the loader does not know (Left, Unknown1,
  // Unknown2), a known key of the wrong kind (JpegQuality as text), a colour without alpha, and an
  // element without any attributes. Foreign sections stand before and after it, so a section that
  // moved would be noticed.
  const std::string original =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Config>\n"
      "<BrushWindow>\n" +
      ConfigMainKey("Width", "num", "300") + ConfigMainKey("Name", "str", "Round &lt;5&gt;") +
      "</BrushWindow>\n<MainWindow>\n" + ConfigMainKey("Left", "num", "12") +
      ConfigMainKey("JpegQuality", "str", "90") +
      ConfigMainKey("Unknown1", "str", "keep &amp; me") + ConfigMainKey("GridCmX", "real", "1.5") +
      ConfigMainKey("SelectColorValue", "num", "16711680") +
      ConfigMainKey("Unknown2", "bool", "true") + ConfigMainKey("LayerName2", "str", "Ink") +
      "<Bare />\n</MainWindow>\n<Extra>\n" + ConfigMainKey("A", "num", "1") +
      "</Extra>\n</Config>\n";
  const std::wstring path = dir_.Write("config.xml", {original.begin(), original.end()});
  main_.config.Open(path);
  main_.LoadConfig(system_.get());
  main_.SaveConfig(system_.get());
  // Written under another name, so that config.xml remains as the original for the comparison.
  ASSERT_TRUE(main_.config.Save(dir_.Wide("written.xml")));

  std::string order;
  // Only the names go into the file, separated by spaces; the script splits them at white space,
  // so a key name must not contain any.
  for (const auto& [key, value] : DefaultsInWriteOrder()) order += key + " ";
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before Python opens it.
  std::ofstream(dir_.Path("order.txt")) << order;

  // In "MainWindow" the old key names have to be the beginning of the new list, and the rest has
  // to equal the write order without the keys that were already there. zip stops at the shorter
  // list, so each old key is compared with the key now at its place, and attributes must match
  // only for names outside the write order. Other sections must be equal as whole trees. The
  // printed values let the C++ side check the conversions.
  const std::string script = R"PY(
import sys, xml.etree.ElementTree as ET
a = ET.parse(sys.argv[1]).getroot()
b = ET.parse(sys.argv[2]).getroot()
order = open(sys.argv[3]).read().split()
def same(x, y):
    return x.tag == y.tag and x.attrib == y.attrib and len(x) == len(y) and \
        all(same(p, q) for p, q in zip(x, y))
problems = []
if [s.tag for s in a] != [s.tag for s in b]:
    problems.append("sections %s -> %s" % ([s.tag for s in a], [s.tag for s in b]))
for s, t in zip(a, b):
    if s.tag != "MainWindow":
        if not same(s, t):
            problems.append("section %s changed" % s.tag)
        continue
    old = [k.tag for k in s]
    new = [k.tag for k in t]
    if new[:len(old)] != old:
        problems.append("positions %s -> %s" % (old, new[:len(old)]))
    if new[len(old):] != [k for k in order if k not in old]:
        problems.append("appended %s" % new[len(old):])
    for k, m in zip(s, t):
        if k.tag not in order and k.attrib != m.attrib:
            problems.append("unknown %s changed" % k.tag)
    kinds = {k.tag: (k.get("type"), k.get("value")) for k in t}
    for tag in ("JpegQuality", "GridCmX", "SelectColorValue", "LayerName2", "Unknown1", "Left"):
        print(tag, kinds[tag][0], kinds[tag][1])
print("problems", len(problems))
for p in problems:
    print(p)
)PY";
  std::ofstream(dir_.Path("compare.py")) << script;
  std::string out;
  // The short program sets sys.argv itself and then runs compare.py as __main__, so the script
  // finds its three paths from index 1 on. The paths are placed inside single-quoted Python
  // literals and therefore must not contain a quote or a backslash.
  if (!velmio::testing_python::RunPython(
      "import runpy, sys\nsys.argv = ['compare.py', '" + dir_.Utf8("config.xml") + "', '" +
          dir_.Utf8("written.xml") + "', '" + dir_.Utf8("order.txt") + "']\nrunpy.run_path('" +
          dir_.Utf8("compare.py") + "', run_name='__main__')\n",
      &out)) return;
  // The text "90" does not count as a quality, so the default 80 replaces it as a number in the
  // same place. 16711680 is 0x00FF0000, which loads as 0xFFFF0000 and is written as -65536. The
  // entity in Unknown1 appears as a plain & because the XML reader has decoded it.
  EXPECT_EQ(out,
            "JpegQuality num 80\n"
            "GridCmX real 1.5\n"
            "SelectColorValue num -65536\n"
            "LayerName2 str Ink\n"
            "Unknown1 str keep & me\n"
            "Left num 12\n"
            "problems 0\n");
}

// Saving twice, and a second run over the first run's file, give the same bytes.
TEST_F(MainConfigTest, WritingAgainGivesIdenticalBytes) {
  // The first two values change on their way through: the spacing is shortened when written, and
  // 255 loads as the opaque 0xFF0000FF. The saves must agree from the first one on, not only after
  // a second pass.
  LoadAndSave(MainWindowFile(ConfigMainKey("GridCmX", "real", "0.123456789") +
                             ConfigMainKey("QuickMaskColor", "num", "255") +
                             ConfigMainKey("LastOpenFile", "str", "/home/a/\xF0\x9F\x98\x80.vli")));
  ASSERT_TRUE(main_.config.Save(dir_.Wide("first.xml")));
  // This time the tree already holds all the keys, so the writer has to replace the values in
  // place; appending them again would make the second file longer.
  main_.SaveConfig(system_.get());
  ASSERT_TRUE(main_.config.Save(dir_.Wide("second.xml")));
  EXPECT_EQ(dir_.Read("first.xml"), dir_.Read("second.xml"));

  // The second run gets a reset engine and a new CMainConfig, so what it writes can come only from
  // second.xml.
  Fresh();
  CMainConfig next;
  next.config.Open(dir_.Wide("second.xml"));
  next.LoadConfig(system_.get());
  next.SaveConfig(system_.get());
  ASSERT_TRUE(next.config.Save(dir_.Wide("third.xml")));
  EXPECT_EQ(dir_.Read("second.xml"), dir_.Read("third.xml"));
  EXPECT_EQ(next.lastOpenFile, L"/home/a/\U0001F600.vli");
  // The file keeps six digits after the point here, so 0.123456789 comes back as 0.123457.
  EXPECT_DOUBLE_EQ(system_->grid.CmX(), 0.123457);
}

// Every member survives a save and the next run's load.
TEST_F(MainConfigTest, ChangedValuesSurviveARestart) {
  // Loading first gives the members not set below their defaults. A value equal to its default
  // would prove nothing in this test, since a key lost on the way comes back as the default too.
  main_.LoadConfig(system_.get());
  main_.childLeft = 10;
  main_.childTop = 20;
  main_.childWidth = 640;
  main_.childHeight = 480;
  main_.lastOpenIndex = 3;
  main_.lastOpenFile = L"/a/b.vlp";
  // Length 13 is eight characters of path, the NUL and four more, so the NUL really is in the
  // member. The part from the NUL on does not reach the file, and the next run reads "/c/d.png".
  main_.lastSaveFile = std::wstring(L"/c/d.png\0junk", 13);
  main_.langIndex = 2;
  main_.jpegQuality = 95;
  main_.transformFilter = 1;
  main_.meshFilter = 1;
  main_.transformCenter = false;
  main_.thumbSave = true;
  main_.thumbFolder = false;
  main_.thumbFolderName = L"thumbs";
  main_.thumbWidth = 512;
  main_.textFile = true;
  main_.autoBackup = true;
  main_.autoBackupFolderName = L"bak";
  main_.naviHQ = false;
  main_.displayFullPath = true;
  main_.autoSave = false;
  main_.fontCaution = false;
  main_.layerName[13] = L"\u7DDA\u753B";
  main_.psdLayerOptimize = false;
  main_.layerPreviewPos = 8;
  main_.layerPreviewPercent = 75;
  main_.layerCustomAlpha = 30;
  main_.tabHide[4] = false;
  main_.tabletMode = 1;
  main_.tailMode = 1;
  main_.tabletHQ = false;
  main_.useMonitorProfile = false;
  main_.recentFont[9] = L"IPAGothic";
  // The unit is not set separately: the UNIT_DIV expected after the restart follows from this
  // call.
  system_->grid.SetGridDiv(4, 5);
  system_->grid.SetEnabled(true);
  system_->selectShow = 2;
  system_->selectColor = kelm::TBpp32::FromValue(0xFF102030u);
  system_->viewRotDeg = 15;
  system_->dragZoomDir = 1;
  system_->wheelInvert = true;
  system_->undoLayerVisible = false;
  system_->SetTabletAPI(1);
  // Single-touch painting belongs to the object behind kelm::AM() and dark mode is static in
  // CDizov. Neither is a member of main_, yet SaveConfig has to collect both.
  kelm::AM()->SetSingleTouchPaint(false);
  kelm::CDizov::SetDarkMode(true);
  main_.SaveConfig(system_.get());
  ASSERT_TRUE(main_.config.Save(dir_.Wide("config.xml")));
  // A snapshot of the whole section, compared at the end with what the second run writes; it
  // covers the members that have no check of their own.
  const auto first = Section(main_.config, "MainWindow");

  // Has to come before the load, otherwise the engine would still hold the values set above and a
  // key that is never read would go unnoticed.
  Fresh();
  CMainConfig next;
  next.config.Open(dir_.Wide("config.xml"));
  next.LoadConfig(system_.get());
  EXPECT_FALSE(next.firstRun);
  EXPECT_EQ(next.lastSaveFile, L"/c/d.png");
  EXPECT_EQ(next.layerName[13], L"\u7DDA\u753B");
  EXPECT_EQ(system_->grid.Unit(), kelm::CDizovGrid::UNIT_DIV);
  EXPECT_TRUE(system_->grid.Enabled());
  EXPECT_EQ(system_->selectShow, 2);
  EXPECT_FALSE(kelm::AM()->GetSingleTouchPaint());
  EXPECT_TRUE(kelm::CDizov::DarkMode());
  next.SaveConfig(system_.get());
  // Equality means that each key was written, read and written again with the same kind, text and
  // position.
  EXPECT_EQ(Section(next.config, "MainWindow"), first);
}

// A file of other windows' sections gets the section at its end; a display mode of 0 goes out as
// two false values, which the next start does not turn back into 0.
TEST_F(MainConfigTest, MissingSectionIsAppendedAndModeZeroKeepsTheDefault) {
  // The inner section has the same name as the root element, so this also checks that the two are
  // not confused: "Config" must stay an ordinary section between the other two.
  const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Config><BrushWindow>" +
                           ConfigMainKey("Width", "num", "3") + "</BrushWindow><Config>" +
                           ConfigMainKey("MRUFiles0", "str", "a") + "</Config></Config>\n";
  main_.config.Open(dir_.Write("config.xml", {text.begin(), text.end()}));
  main_.LoadConfig(system_.get());
  system_->selectShow = 0;
  main_.SaveConfig(system_.get());
  EXPECT_EQ(main_.config.folders,
            (std::vector<std::string>{"BrushWindow", "Config", "MainWindow"}));
  const auto written = SectionMap(main_.config, "MainWindow");
  EXPECT_EQ(written.at("SelectAnts"), Bool(false));
  EXPECT_EQ(written.at("SelectColor"), Bool(false));

  Fresh();
  CMainConfig next;
  // Hands the tree to the next run directly, without a file in between.
  next.config = main_.config;
  next.LoadConfig(system_.get());
  // Two stored false values leave the mode as the reset engine has it, which is 1, the ants alone.
  // Missing keys would have given 3 instead.
  EXPECT_EQ(system_->selectShow, 1);
}

// Numbers in the file never follow the user's locale, which Qt takes from the environment.
TEST_F(MainConfigTest, GermanLocaleWritesAndReadsAPoint) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The pointer from setlocale refers to storage that a later call may overwrite, so the name is
  // copied before the locale changes.
  const std::string saved = old ? old : "C";
  // Without the German locale on the system the test ends here, before any process-wide setting
  // has been touched.
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // Both settings matter: the printf family follows the C locale, while newly made streams follow
  // the global C++ locale.
  const std::locale oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the locale is really in force

  main_.LoadConfig(system_.get());
  system_->grid.SetGridCm(1.5, 0.25);
  main_.SaveConfig(system_.get());
  // The result is only stored. A failed ASSERT at this point would return with the German locale
  // still in force for the tests that follow.
  const bool saved_ok = main_.config.Save(dir_.Wide("config.xml"));
  CMainConfig next;
  next.config.Open(dir_.Wide("config.xml"));
  // A separate system makes sure that the spacings checked at the end were read from the file and
  // are not the ones set in system_.
  kelm::CDizovSystem system;
  next.LoadConfig(&system);

  // The order matters: setting a named global C++ locale also sets the C locale, so the saved C
  // locale is put back last.
  std::locale::global(oldGlobal);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(saved_ok);
  const auto bytes = dir_.Read("config.xml");
  const std::string text(bytes.begin(), bytes.end());
  // With the locale's decimal comma the value would read "1,5" and this search would find nothing.
  EXPECT_NE(text.find("<GridCmX type=\"real\" value=\"1.5\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<GridCmY type=\"real\" value=\"0.25\" />"), std::string::npos);
  // 1.5 and 0.25 are exact in binary, so plain equality can be used after the trip through text.
  EXPECT_EQ(system.grid.CmX(), 1.5);
  EXPECT_EQ(system.grid.CmY(), 0.25);
}

}  // namespace
