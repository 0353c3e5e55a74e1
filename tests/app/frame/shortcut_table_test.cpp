// The shortcut table without a frame: the command list with its default keys, the text form of a
// combination, the category, clash and move operations, shortcut.xml written byte for byte and
// read back by Python's own XML parser, the reader's edge cases, and the commands' display names
// in the three languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/windows/form_shortcut.h"
#include "app/frame/shortcut_table.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

namespace app_test {
namespace {

// The default combinations as the command list gives them, in list order.
constexpr const char* kScDefaults =
    "FileNew Ctrl+N\nFileNewClip Ctrl+Shift+N\nFileOpen Ctrl+O\nFileSave Ctrl+S\nFileSaveAs Ctrl+Shift+S\n"
    "FileClose Ctrl+W\nFilePrint Ctrl+P\nFileEnv Ctrl+K\n"
    "EditUndo Ctrl+Z\nEditRedo Ctrl+Y\nEditCut Ctrl+X\nEditCopy Ctrl+C\nEditPaste Ctrl+V\nEditFill Ins\n"
    "EditFillPat Shift+Ins\nEditClear Del\nEditClearThrough Shift+Del\nEditResolution Ctrl+Alt+I\n"
    "EditResize Ctrl+Alt+C\n"
    "SelectAll Ctrl+A\nSelectDeselect Ctrl+D\nSelectInverse Ctrl+Shift+I\nSelectTransform Ctrl+T\n"
    "SelectMesh Ctrl+Shift+T\nSelectDrawBorder Ctrl+B\n"
    "FilterLast Ctrl+F\nFilterColorLevel Ctrl+L\nFilterColorHue Ctrl+U\n"
    "ViewZoomIn Ctrl+;\nViewZoomOut Ctrl+-\nViewZoomAdjust Ctrl+0\nViewLeft Left\nViewFlipInit Up\n"
    "ViewRight Right\nViewFlip Down\nViewGrid Ctrl+G\n"
    "SnapOff 1\nSnapParallel 2\nSnapCrisscross 3\nSnapFour 4\nSnapRadial 5\nSnapCircle 6\nSnapCurve 7\n"
    "Snap3D 8\nSnapGrid F1\nSnapCm F2\nSnapMm F3\n"
    "ColorInit D\nColorSwap X\n"
    "ToolBrush B\nToolEraser E\nToolDotBrush Shift+B\nToolFillRect N\nToolObject O\nToolDivide Shift+O\n"
    "ToolBucket G\nToolGradient Shift+G\nToolText T\nToolMove V\nToolSelectRect M\nToolLasso L\nToolWand W\n"
    "ToolSelectPen S\nToolSpoit I\nToolHand H\nToolHandRot R\n"
    "LayerAdd1 Ctrl+Shift+1\nLayerAdd8 Ctrl+Shift+2\nLayerAdd32 Ctrl+Shift+3\nLayerAddVector Ctrl+Shift+4\n"
    "LayerAddFolder Ctrl+Shift+5\n"
    "BrushPrev [\nBrushNext ]\nBrushSizeLarge @\nBrushSizeSmall :\n";

// One default from the list above, widened: the command id and its full combination, such as
// FileNewClip with Ctrl+Shift+N.
struct ScDefault {
  std::wstring id;
  std::wstring text;
};

// Reads kScDefaults as alternating words, so it relies on no id and no combination containing a
// space. List order is kept, and the golden file below depends on it.
std::vector<ScDefault> ScDefaultList() {
  std::vector<ScDefault> list;
  std::istringstream lines(kScDefaults);
  for (std::string id, text; lines >> id >> text;) {
    // Widening character by character is right only because the ids and keys in the list are plain
    // ASCII.
    list.push_back({std::wstring(id.begin(), id.end()), std::wstring(text.begin(), text.end())});
  }
  return list;
}

// The file line of a default, from its text form: the key is what follows the last modifier.
std::string ScFileLine(const ScDefault& d) {
  // The same ASCII rule, the other way round: each wide character fits in one byte.
  std::string text(d.text.begin(), d.text.end());
  const auto has = [&text](const char* m) { return text.find(m) != std::string::npos ? "true" : "false"; };
  // The flags have to be taken before the loop below strips the modifiers from the text.
  const std::string ctrl = has("Ctrl+"), shift = has("Shift+"), alt = has("Alt+");
  for (const char* m : {"Ctrl+", "Shift+", "Alt+"}) {
    if (text.rfind(m, 0) == 0) text.erase(0, std::string(m).size());
    if (text.rfind(m, 0) == 0) text.erase(0, std::string(m).size());
  }
  // The key goes in without XML escaping, which holds as long as no default key is a quote, an
  // ampersand or an angle bracket. The four leading spaces and the space before the closing slash
  // are part of the byte comparison.
  return "    <Action id=\"" + std::string(d.id.begin(), d.id.end()) + "\" key=\"" + text + "\" ctrl=\"" + ctrl +
         "\" shift=\"" + shift + "\" alt=\"" + alt + "\" />\n";
}

// Opened in binary so that line ends are compared as they are on disk. A missing file reads as an
// empty string.
std::string ScReadBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Counts by the key alone: a command that holds only a modifier, shown as "Ctrl+", is not counted.
int ScKeyed(const CVelmioShortcut& t) {
  return int(std::count_if(t.list.begin(), t.list.end(), [](const CShortcutPattern& p) { return !p.key.empty(); }));
}

// Checks a newly built table against the list in both directions: each command has its listed text
// or none, and the number of commands with a key equals the length of the list.
TEST(ShortcutTable, CommandListAndDefaultKeys) {
  const CVelmioShortcut table;
  ASSERT_EQ(table.list.size(), 147u);
  std::set<std::wstring> ids;
  for (const CShortcutPattern& p : table.list) {
    EXPECT_TRUE(ids.insert(p.id).second) << "twice: " << kelm::unicode_to_utf8(p.id);
    // Until Translate has run, a command's display name is its id and its category is empty; the
    // language test at the end relies on this to spot untranslated commands.
    EXPECT_EQ(p.name, p.id);
    EXPECT_TRUE(p.category.empty());
  }
  // Exactly the listed defaults, every other command without a key; no two alike.
  const std::vector<ScDefault> defaults = ScDefaultList();
  ASSERT_EQ(defaults.size(), 75u);
  std::set<std::wstring> texts;
  for (const CShortcutPattern& p : table.list) {
    // A listed id that no command has would never be found from this side; the count of 75 after
    // the loop would then come out short.
    const auto d = std::find_if(defaults.begin(), defaults.end(), [&p](const ScDefault& x) { return x.id == p.id; });
    const std::wstring expected = d == defaults.end() ? L"" : d->text;
    EXPECT_EQ(table.GetShortcut(p.id), expected) << kelm::unicode_to_utf8(p.id);
    EXPECT_EQ(p.Text(), expected) << kelm::unicode_to_utf8(p.id);
    // Commands without a key all share the empty text, so only real combinations are checked for
    // being unique.
    if (!expected.empty()) {
      EXPECT_TRUE(texts.insert(expected).second) << kelm::unicode_to_utf8(expected);
    }
  }
  EXPECT_EQ(ScKeyed(table), 75);
  EXPECT_EQ(table.GetShortcut(L"NoSuchCommand"), L"");
  // Ids are matched with their case: the command is FileNew.
  EXPECT_EQ(table.GetShortcut(L"filenew"), L"");

  // The ten category keys cut the list into runs of these lengths, in order, every command once.
  const std::pair<const wchar_t*, size_t> categories[] = {{L"File", 13}, {L"Edit", 19}, {L"Select", 10},
                                                          {L"Filter", 20}, {L"View", 15}, {L"Snap", 14},
                                                          {L"Color", 5},  {L"Tool", 28}, {L"Layer", 19},
                                                          {L"Brush", 4}};
  // Start of the current category in the whole list. File covers indexes 0 to 12, so Edit starts
  // at 13 and Select at 13 + 19 = 32; the ten lengths add up to 147.
  size_t at = 0;
  for (const auto& [key, count] : categories) {
    std::vector<CShortcutPattern> run;
    table.GetCategory(run, key);
    // Has to stop the test on a wrong length, because the loop below indexes both lists by count.
    ASSERT_EQ(run.size(), count) << kelm::unicode_to_utf8(key);
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(run[i], table.list[at + i]) << kelm::unicode_to_utf8(key);
    at += count;
  }
  EXPECT_EQ(at, table.list.size());
  // GetCategory appends to the vector it is given and does not empty it first: two calls for the
  // four Brush commands give eight entries, and index 4 is the first one again. An empty key
  // selects nothing rather than everything.
  std::vector<CShortcutPattern> twice;
  table.GetCategory(twice, L"");
  EXPECT_TRUE(twice.empty());
  table.GetCategory(twice, L"Brush");
  table.GetCategory(twice, L"Brush");
  ASSERT_EQ(twice.size(), 8u);
  EXPECT_EQ(twice[4].id, L"BrushPrev");
}

// A combination is written in the order Ctrl, Shift, Alt, key, whatever is set. With a modifier
// and no key the text ends in a plus sign, which is what a user sees while only Ctrl is held down.
TEST(ShortcutTable, TextFormOfACombination) {
  struct Row {
    bool ctrl, shift, alt;
    const wchar_t* key;
    const wchar_t* text;
  } const rows[] = {
      {true, true, false, L"", L"Ctrl+Shift+"}, {true, false, false, L"", L"Ctrl+"},
      {false, false, true, L"", L"Alt+"},       {false, false, false, L"", L""},
      {true, true, true, L"F12", L"Ctrl+Shift+Alt+F12"}, {false, true, true, L"Del", L"Shift+Alt+Del"},
      {false, false, false, L";", L";"},        {true, false, true, L"I", L"Ctrl+Alt+I"},
  };
  for (const Row& r : rows) {
    CVelmioShortcut table;
    const CShortcutPattern p(L"EditCrop", r.ctrl, r.shift, r.alt, r.key);
    // EditCrop has no default key, so the text read back can only come from this row.
    table.Overwrite(&p);
    EXPECT_EQ(p.Text(), r.text);
    EXPECT_EQ(table.GetShortcut(L"EditCrop"), r.text);
  }
  const struct {
    const wchar_t* text;
    const wchar_t* part;
    const wchar_t* result;
  } adds[] = {{L"", L"Ctrl", L"Ctrl"}, {L"Ctrl", L"", L"Ctrl+"}, {L"Ctrl", L"Shift", L"Ctrl+Shift"}, {L"", L"", L""}};
  // The plus sign goes in whenever there is already some text, even if the added part is empty:
  // "Ctrl" and "" give "Ctrl+", while "" and "" stay empty.
  for (const auto& a : adds) {
    std::wstring text = a.text;
    CVelmioShortcut::AddString(text, a.part);
    EXPECT_EQ(text, a.result);
  }
}

// Follows the steps of giving a key to another command: look for the holder, take the key from it,
// store it on the new command, then reset.
TEST(ShortcutTable, ClashesMovesAndResets) {
  CVelmioShortcut table;
  struct Row {
    bool ctrl, shift, alt;
    const wchar_t* key;
    const wchar_t* found;  // null: no clash
  } const rows[] = {
      {true, false, false, L"Z", L"EditUndo"}, {false, false, false, L"B", L"ToolBrush"},
      {false, true, false, L"B", L"ToolDotBrush"}, {true, false, false, L"Q", nullptr},
      {true, true, false, L"1", L"LayerAdd1"}, {false, false, false, L"1", L"SnapOff"},
      {false, false, false, L"", L"FileNewProject"}, {true, false, true, L"I", L"EditResolution"},
      {false, false, false, L"z", nullptr},
  };
  // All three modifiers count as well as the key: Ctrl+Shift+1 finds LayerAdd1, plain 1 finds
  // SnapOff. An empty pattern also counts as a clash, with the first command that has no key, so a
  // caller must rule out an empty key itself.
  for (const Row& r : rows) {
    // Starts with a marker id to show that the output argument is left alone when there is no
    // clash.
    CShortcutPattern found(L"untouched");
    const bool clash = table.IsDuplicate(CShortcutPattern(L"x", r.ctrl, r.shift, r.alt, r.key), found);
    EXPECT_EQ(clash, r.found != nullptr) << kelm::unicode_to_utf8(r.key);
    EXPECT_EQ(found.id, r.found != nullptr ? r.found : L"untouched");
  }

  // Names survive resets; unknown ids change nothing.
  table.Translate(L"FileSave", L"Save", L"File");
  // Snapshot with the default keys and one translated name. It serves twice: for the calls with
  // unknown ids just below, and for SetDefault at the end, which has to bring back the keys
  // without losing the name.
  const std::vector<CShortcutPattern> named = table.list;
  table.Translate(L"NoSuchCommand", L"x", L"y");
  table.Overwrite(std::make_unique<CShortcutPattern>(L"NoSuchCommand", true, true, true, L"Q").get());
  table.Delete(CShortcutPattern(L"NoSuchCommand"));
  EXPECT_EQ(table.list, named);

  // Taking Ctrl+S over: the holder loses it, the new command alone has it.
  const CShortcutPattern wanted(L"EditCrop", true, false, false, L"S");
  // Filled by IsDuplicate with the whole entry of the holder, name included, so the clash can be
  // shown to the user and the same object handed to Delete.
  CShortcutPattern holder;
  ASSERT_TRUE(table.IsDuplicate(wanted, holder));
  EXPECT_EQ(holder.id, L"FileSave");
  EXPECT_EQ(holder.name, L"Save");
  table.Delete(holder);
  table.Overwrite(&wanted);
  EXPECT_EQ(table.GetShortcut(L"FileSave"), L"");
  EXPECT_EQ(table.GetShortcut(L"EditCrop"), L"Ctrl+S");
  // The same question now finds the asking command itself, since IsDuplicate does not leave out
  // the pattern's own id.
  ASSERT_TRUE(table.IsDuplicate(wanted, holder));
  EXPECT_EQ(holder.id, L"EditCrop");

  table.ClearKey();
  EXPECT_EQ(ScKeyed(table), 0);
  // With every key cleared, an empty pattern matches the very first command.
  ASSERT_TRUE(table.IsDuplicate(CShortcutPattern(L"x"), holder));
  EXPECT_EQ(holder.id, L"FileNew");
  // Also removes the Ctrl+S given to EditCrop, which has no default of its own; otherwise the
  // lists would differ.
  table.SetDefault();
  EXPECT_EQ(table.list, named);
}

// Gives each test its own temporary folder, as the test framework builds a new fixture for every
// test. Path is the wide form that the table's Save and Open take; Bytes and Write go round the
// table and handle the raw file, so a test can check or plant exact contents, invalid UTF-8
// included.
class ShortcutFile : public testing::Test {
 protected:
  std::wstring Path() const { return dir_.Wide("shortcut.xml"); }
  std::string Bytes() const { return ScReadBytes(dir_.Path("shortcut.xml")); }
  void Write(const std::string& text) const { std::ofstream(dir_.Path("shortcut.xml"), std::ios::binary) << text; }
  velmio_test::TempFolder dir_{"shortcut_file"};
};

constexpr const char* kScDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

// Two independent checks of Save: the exact bytes against lines built from the default list, then
// the values as a foreign XML parser sees them.
TEST_F(ShortcutFile, WrittenByteForByteAndReadByPython) {
  const CVelmioShortcut table;
  table.Save(Path());
  // Holds only the commands that have a key, 75 lines in command order; the others leave no trace
  // in the file.
  std::string golden = std::string(kScDecl) + "<Shortcut>\n";
  for (const ScDefault& d : ScDefaultList()) golden += ScFileLine(d);
  golden += "</Shortcut>\n";
  EXPECT_EQ(Bytes(), golden);

  // Prints the root tag and the number of children, then seven words for each action: the tag,
  // whether the attributes came in the expected order, and the five values.
  const std::string script =
      "import xml.etree.ElementTree as E\n"
      "r = E.parse('" + dir_.Utf8("shortcut.xml") + "').getroot()\n"
      "print(r.tag, len(r))\n"
      "for a in r: print(a.tag, list(a.attrib) == ['id', 'key', 'ctrl', 'shift', 'alt'], a.get('id'),"
      " a.get('key'), a.get('ctrl'), a.get('shift'), a.get('alt'))\n";
  std::string out;
  // A false result ends the test here, leaving only the byte comparison done.
  if (!velmio::testing_python::RunPython(script, &out)) return;
  std::istringstream lines(out);
  std::string tag;
  int count = 0;
  lines >> tag >> count;
  EXPECT_EQ(tag, "Shortcut");
  EXPECT_EQ(count, 75);
  CVelmioShortcut read;
  // Drops the defaults first, so that the final comparison proves that each key came out of the
  // file.
  read.ClearKey();
  // Splitting on blanks works because no default has an empty key or one with a space; either
  // would shift the words that follow. The order check arrives as Python prints a boolean, "True".
  for (std::string action, order, id, key, ctrl, shift, alt; lines >> action >> order >> id >> key >> ctrl >> shift >> alt;) {
    EXPECT_EQ(action, "Action");
    EXPECT_EQ(order, "True") << id;
    const CShortcutPattern p(kelm::utf8_to_unicode(id), ctrl == "true", shift == "true", alt == "true",
                             kelm::utf8_to_unicode(key));
    read.Overwrite(&p);
  }
  EXPECT_EQ(read.list, table.list);

  // An empty table is two lines.
  CVelmioShortcut empty;
  empty.ClearKey();
  empty.Save(Path());
  EXPECT_EQ(Bytes(), std::string(kScDecl) + "<Shortcut />\n");
}

// Edits cover a key with all three modifiers, a default taken away, a backslash and a named key,
// each on a different command.
TEST_F(ShortcutFile, SaveAndOpenRoundTrip) {
  CVelmioShortcut table;
  const CShortcutPattern edits[] = {{L"EditCrop", true, true, true, L"F12"}, {L"FileNew", false, false, false, L""},
                                    {L"ViewOnion", false, false, true, L"\\"}, {L"FilterDrawSand", false, true, false, L"PgDn"}};
  for (const CShortcutPattern& p : edits) table.Overwrite(&p);
  // A modifier without a key is not written.
  const CShortcutPattern ctrlOnly(L"SnapSave", true, false, false, L"");
  table.Overwrite(&ctrlOnly);
  table.Save(Path());
  EXPECT_EQ(Bytes().find("SnapSave"), std::string::npos);
  CVelmioShortcut read;
  // The reading table starts out with the defaults, so Open has to clear them: FileNew is absent
  // from the file and must not keep its Ctrl+N.
  read.Open(Path());
  CVelmioShortcut expected = table;
  // Since the lone Ctrl was not written, SnapSave comes back with no modifier at all; the expected
  // list is adjusted for this one difference.
  expected.Overwrite(std::make_unique<CShortcutPattern>(L"SnapSave").get());
  EXPECT_EQ(read.list, expected.list);
  EXPECT_EQ(read.GetShortcut(L"ViewOnion"), L"Alt+\\");
}

TEST_F(ShortcutFile, ReadingEdgeCases) {
  // Left without its closing tag, which each row adds after its own actions.
  const std::string open = std::string(kScDecl) + "<Shortcut>\n";
  struct Row {
    const char* what;
    std::string text;  // empty: no file
    // Tells the two outcomes apart. 75 means nothing was taken from the file and the defaults
    // stand, as for a missing file, broken XML, bad UTF-8 or another root. Once the root is right
    // the table starts from no keys, so a file with no usable action gives 0, not 75.
    int keyed;         // commands with a key afterwards
    std::vector<std::pair<const wchar_t*, const wchar_t*>> texts;
  } const rows[] = {
      {"no file", "", 75, {{L"FileNew", L"Ctrl+N"}}},
      {"not XML", "<Shortcut><Action id=", 75, {{L"FileNew", L"Ctrl+N"}}},
      {"not UTF-8", open + "<Action id=\"FileNew\" key=\"\xFF\" /></Shortcut>", 75, {{L"FileNew", L"Ctrl+N"}}},
      {"another root", std::string(kScDecl) + "<Shortcuts><Action id=\"EditCrop\" key=\"Q\" /></Shortcuts>", 75,
       {{L"EditCrop", L""}, {L"EditUndo", L"Ctrl+Z"}}},
      {"no actions", open + "</Shortcut>", 0, {{L"FileNew", L""}}},
      {"unknown ids only", open + "<Action id=\"Nothing\" key=\"N\" ctrl=\"true\" /></Shortcut>", 0, {}},
      {"later duplicate wins",
       open + "<Action id=\"EditCrop\" key=\"Q\" ctrl=\"true\" /><Action id=\"EditCrop\" key=\"W\" alt=\"true\" />"
              "</Shortcut>",
       1, {{L"EditCrop", L"Alt+W"}}},
      {"flag without key", open + "<Action id=\"FileNew\" ctrl=\"true\" /></Shortcut>", 0, {{L"FileNew", L"Ctrl+"}}},
      {"id in another case", open + "<Action id=\"filenew\" key=\"N\" /></Shortcut>", 0, {{L"FileNew", L""}}},
      {"flags other than true",
       open + "<Action id=\"FileNew\" key=\"N\" ctrl=\"True\" shift=\"1\" alt=\"yes\" /></Shortcut>", 1,
       {{L"FileNew", L"N"}}},
      {"two commands, one combination",
       open + "<Action id=\"FileNew\" key=\"N\" /><Action id=\"ToolFillRect\" key=\"N\" />"
              "<Other id=\"EditCrop\" key=\"Q\" /></Shortcut>",
       2, {{L"FileNew", L"N"}, {L"ToolFillRect", L"N"}, {L"EditCrop", L""}}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // Keeps the rows independent of their order: a row with an empty text must find no file.
    // Removing one that does not exist is not an error.
    std::filesystem::remove(dir_.Path("shortcut.xml"));
    if (!r.text.empty()) Write(r.text);
    CVelmioShortcut table;
    // Set before Open to show that reading changes keys only: the name and the number of commands
    // are checked after every row, failed reads included.
    table.Translate(L"FileNew", L"New", L"File");
    table.Open(Path());
    EXPECT_EQ(ScKeyed(table), r.keyed);
    for (const auto& [id, text] : r.texts) EXPECT_EQ(table.GetShortcut(id), text) << kelm::unicode_to_utf8(id);
    EXPECT_EQ(table.list[0].name, L"New");
    EXPECT_EQ(table.list.size(), 147u);
  }
}

// Makes Save fail at the write, the sync and the rename in turn; after each failure the earlier
// contents must be intact.
TEST_F(ShortcutFile, AFailedWriteKeepsTheOldFileWhole) {
  Write("old file");
  // Static, so that the hook below can read it without capturing anything.
  static int failAt;
  for (const kelm::TFileStep step : {kelm::TFileStep::kWrite, kelm::TFileStep::kSync, kelm::TFileStep::kRename}) {
    failAt = int(step);
    const kelm::TFileHook before =
        kelm::NSetFileHook([](kelm::TFileStep s, int64_t) { return int(s) != failAt; });
    CVelmioShortcut().Save(Path());
    // The earlier hook goes back before the next round, so each round fails at its own step only
    // and the last Save runs unhindered.
    kelm::NSetFileHook(before);
    EXPECT_EQ(Bytes(), "old file") << failAt;
  }
  // Nothing but the file is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.Path("")), {}), 1);
  // With no step failing, the same call does replace the old file, which shows that the failures
  // above came from the hook.
  CVelmioShortcut().Save(Path());
  EXPECT_EQ(Bytes().rfind(kScDecl, 0), 0u);
}

// Besides the sampled names, every command must get some name and category in every language. The
// samples include names that differ between categories or coincide, such as EditFill and
// ToolBucket, which share one in Japanese and Chinese but not in English.
TEST(ShortcutNames, EveryCommandNamedInEachLanguage) {
  const int saved = kelm::SLocale();
  // The index into both arrays is the language number passed to SetSLocale; a null entry means
  // that this language is not checked for the row.
  struct Row {
    const wchar_t* id;
    const wchar_t* names[3];       // Japanese, English, Chinese
    const wchar_t* categories[3];
  } const rows[] = {
      {L"FileSave", {L"保存", L"Save", L"保存"}, {L"ファイル", L"File", L"文件"}},
      {L"SnapSave", {L"ブラシスナップの保存", L"Save", L"保存对齐设置"}, {L"スナップ", L"Snap", L"对齐"}},
      {L"EditFill", {L"塗りつぶし", L"Fill", L"填充"}, {L"編集", L"Edit", L"编辑"}},
      {L"ToolBucket", {L"塗りつぶし", L"Bucket", L"填充"}, {L"ツール", L"Tool", L"工具"}},
      {L"EditRotMirror", {L"左右反転", L"Flip Horizontally", L"水平翻转"}, {L"編集", L"Edit", L"编辑"}},
      {L"ViewFlip", {L"左右反転", L"Flip (Mirror)", L"水平翻转"}, {L"表示", L"View", L"视图"}},
      {L"SelectGauss", {L"ガウスぼかし", L"Gaussian", L"高斯模糊"}, {L"選択範囲", L"Select", L"选择"}},
      {L"FilterBlurGauss", {L"ガウスぼかし", L"Gaussian Blur", L"高斯模糊"}, {L"フィルタ", L"Filter", L"滤镜"}},
      {L"EditClearThrough", {L"貫通クリア", L"Clear Through", L"Clear Through"}, {L"編集", L"Edit", L"编辑"}},
      {L"LayerAddMask", {L"追加・マスク (8bpp)", L"Add (Mask/8bpp)", L"Add (Mask/8bpp)"}, {L"レイヤー", L"Layer", L"图层"}},
      {L"LayerAddStencil", {L"追加・ステンシル (8bpp)", L"Add (Stencil/8bpp)", L"Add (Stencil/8bpp)"},
       {L"レイヤー", L"Layer", L"图层"}},
      {L"ToolLiquify", {L"歪みブラシ", L"Liquify", L"Liquify"}, {L"ツール", L"Tool", L"工具"}},
      {L"ToolFillLasso", {L"投げなわ塗り", L"Fill Lasso", L"Fill Lasso"}, {L"ツール", L"Tool", L"工具"}},
      {L"ToolBrush", {L"ブラシ", L"Brush", L"画笔"}, {L"ツール", L"Tool", L"工具"}},
      {L"BrushPrev", {L"前のブラシ", L"Prev Brush", L"上一个画笔"}, {L"ブラシ", L"Brush", L"画笔"}},
      {L"SnapOff", {L"Off", L"Off", L"Off"}, {L"スナップ", L"Snap", L"对齐"}},
      {L"SnapCm", {L"cm", L"cm", L"cm"}, {L"スナップ", L"Snap", L"对齐"}},
      {L"SnapMm", {L"mm", L"mm", L"mm"}, {L"スナップ", L"Snap", L"对齐"}},
      {L"SnapFour", {L"消失点スナップ", L"Vanishing Point", L"消失点尺"}, {L"スナップ", L"Snap", L"对齐"}},
      {L"ViewZoom100", {L"表示倍率設定 100%", L"Set Zoom 100%", L"缩放倍率 100%"}, {L"表示", L"View", L"视图"}},
      {L"FilterDrawConcent", {L"集中線", L"Radial Lines", L"集中线"}, {L"フィルタ", L"Filter", L"滤镜"}},
      {L"FilterDrawRyusen", {L"流線", L"Parallel Lines", L"流线"}, {L"フィルタ", L"Filter", L"滤镜"}},
      {L"FilterDrawUni", {L"ウニフラッシュ", L"Sea Urchin Lines", L"密集式闪光"}, {L"フィルタ", L"Filter", L"滤镜"}},
      {L"FileTimelapseBegin", {nullptr, L"Start Timelapse Recording", nullptr}, {nullptr, L"File", nullptr}},
      {L"FilterLast", {nullptr, L"Last Filter", nullptr}, {nullptr, L"Filter", nullptr}},
      {L"ToolHandRot", {nullptr, L"Hand (Rotation)", nullptr}, {nullptr, L"Tool", nullptr}},
      {L"LayerProperty", {nullptr, L"Property", nullptr}, {nullptr, L"Layer", nullptr}},
  };
  for (int language = 0; language < 3; ++language) {
    SCOPED_TRACE(language);
    kelm::SetSLocale(language);
    // A new table for each language, so no name left over from the previous round can hide a
    // missing one.
    CVelmioShortcut table;
    TFormShortcut::Translate(table);
    for (const CShortcutPattern& p : table.list) {
      // The id is the name a table starts with, so a name equal to it means that Translate passed
      // the command by.
      EXPECT_FALSE(p.name.empty() || p.name == p.id) << kelm::unicode_to_utf8(p.id);
      EXPECT_FALSE(p.category.empty()) << kelm::unicode_to_utf8(p.id);
    }
    for (const Row& r : rows) {
      const auto p = std::find_if(table.list.begin(), table.list.end(), [&r](const CShortcutPattern& x) { return x.id == r.id; });
      // Stops before the iterator is used if a row names an id that is not in the table.
      ASSERT_NE(p, table.list.end());
      if (r.names[language] != nullptr) {
        EXPECT_EQ(p->name, r.names[language]) << kelm::unicode_to_utf8(r.id);
      }
      if (r.categories[language] != nullptr) {
        EXPECT_EQ(p->category, r.categories[language]) << kelm::unicode_to_utf8(r.id);
      }
    }
    // One past the end of a table names nothing.
    EXPECT_EQ(TFormShortcut::FileStr(13), L"");
    // Indexes count within the category from 0: the four Brush commands are 0 to 3, and the last
    // of the 13 File commands is 12. A negative index gives an empty name as well.
    EXPECT_EQ(TFormShortcut::BrushStr(4), L"");
    EXPECT_EQ(TFormShortcut::LayerStr(-1), L"");
    EXPECT_FALSE(TFormShortcut::FileStr(12).empty());
    // Keys and flags are not the names' business.
    EXPECT_EQ(table.GetShortcut(L"FileNew"), L"Ctrl+N");
  }
  // The language is shared by the whole process, so later tests would otherwise run in Chinese.
  kelm::SetSLocale(saved);
}

}  // namespace
}  // namespace app_test
