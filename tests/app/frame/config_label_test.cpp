// The palette group labels and label.xml.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/frame/main_config.h"
#include "tests/app/config_support.h"
#include "tests/support/temp_folder.h"

namespace {

using velmio_config_test::Section;
using velmio_config_test::TWritten;

// The index joins this list to kDefaults: entry 0 pairs "__" with "--", and from entry 1 on the
// key and its default label are the same letter. A new key needs an entry at the same place in
// both arrays.
const char* const kKeys[] = {"__", "A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
const wchar_t* const kDefaults[] = {L"--", L"A", L"B", L"C", L"D", L"E",
                                    L"F",  L"G", L"H", L"I", L"J"};

std::string Text(const velmio_test::TempFolder::Bytes& b) { return {b.begin(), b.end()}; }

// A label runs from label.xml through Open into main_.label, through LoadConfigLabel into
// paletteLabel, and back by SaveConfigLabel and Save. GoogleTest builds a new fixture for each
// test, so main_ and the folder are shared only by the steps inside one test.
class LabelConfigTest : public testing::Test {
 protected:
  // Loads label.xml of this text (none for null), returns what the file holds after a save.
  std::string LoadAndSave(const char* text) {
    // With null text this path is only named and no file is created, so Open meets a missing file.
    std::wstring path = dir_.Wide("label.xml");
    // The range ends at strlen, so the text may hold UTF-8 bytes but no NUL.
    if (text != nullptr) path = dir_.Write("label.xml", {text, text + std::strlen(text)});
    main_.label.Open(path);
    main_.LoadConfigLabel();
    main_.SaveConfigLabel();
    // The result goes to a second name, which leaves the input file as it was. EXPECT is used
    // because ASSERT needs a function that returns void.
    EXPECT_TRUE(main_.label.Save(dir_.Wide("saved.xml")));
    return Text(dir_.Read("saved.xml"));
  }
  std::vector<std::wstring> Labels() const {
    return {main_.paletteLabel.begin(), main_.paletteLabel.end()};
  }

  velmio_test::TempFolder dir_{"label_config"};
  CMainConfig main_;
};

TEST_F(LabelConfigTest, NoFileGivesTheDefaultsAndAFileOfElevenKeys) {
  const std::string saved = LoadAndSave(nullptr);
  EXPECT_EQ(Labels(), std::vector<std::wstring>(std::begin(kDefaults), std::end(kDefaults)));
  std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Config>\n    <Palette>\n";
  for (const char* key : kKeys) {
    // Only "__" has a value that differs from its name; key A gives the line <A type="str"
    // value="A" />, indented by eight spaces.
    const std::string value = std::string(key) == "__" ? "--" : key;
    expected += "        <" + std::string(key) + " type=\"str\" value=\"" + value + "\" />\n";
  }
  expected += "    </Palette>\n</Config>\n";
  EXPECT_EQ(saved, expected);
  // kDefaults is indexed up to kPaletteLabels - 1, so the array has to grow whenever that constant
  // does.
  for (int i = 0; i < CMainConfig::kPaletteLabels; ++i) {
    EXPECT_EQ(CMainConfig::PaletteLabelDefault(i), kDefaults[i]);
  }
}

TEST_F(LabelConfigTest, StoredLabelsAndWhatTheFileKeeps) {
  const struct {
    const char* name;
    const char* file;
    std::vector<std::wstring> labels;
    std::vector<std::pair<std::string, TWritten>> palette;  // the first keys after saving
    // The count catches keys beyond the listed ones: in the first row 12 is the eleven known keys
    // plus the foreign K, in the last row the eleven plus the lower-case a.
    size_t count;                                           // keys in "Palette" after saving
    std::vector<std::string> folders;
  } cases[] = {
      {"empty label, wrong kind, other characters, foreign keys and sections",
       "<Config><Other><x type=\"num\" value=\"1\" /></Other><Palette>"
       "<K type=\"str\" value=\"extra\" /><C type=\"num\" value=\"4\" />"
       "<A type=\"str\" value=\"\" /><J type=\"str\" value=\"\xE8\x89\xB2&amp;\xF0\x9F\x8E\xA8\" />"
       "</Palette></Config>",
       {L"--", L"", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"\u8272&\U0001F3A8"},
       {{"K", {"str", "extra"}},
        {"C", {"str", "C"}},
        {"A", {"str", ""}},
        {"J", {"str", "\xE8\x89\xB2&\xF0\x9F\x8E\xA8"}},
        {"__", {"str", "--"}},
        {"B", {"str", "B"}},
        {"D", {"str", "D"}},
        {"E", {"str", "E"}},
        {"F", {"str", "F"}},
        {"G", {"str", "G"}},
        {"H", {"str", "H"}},
        {"I", {"str", "I"}}},
       12,
       {"Other", "Palette"}},
      {"another root: nothing read, only the palette written",
       "<Labels><Palette><A type=\"str\" value=\"x\" /></Palette></Labels>",
       {std::begin(kDefaults), std::end(kDefaults)},
       {},
       11,
       {"Palette"}},
      {"case of keys matters",
       "<Config><Palette><a type=\"str\" value=\"lower\" /></Palette></Config>",
       {std::begin(kDefaults), std::end(kDefaults)},
       {{"a", {"str", "lower"}}, {"__", {"str", "--"}}},
       12,
       {"Palette"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row starts from an empty CConfigFile, but paletteLabel still holds the labels of the
    // row before. The second row therefore also shows that a load without usable keys puts the
    // defaults back over the first row's empty A and changed J.
    main_.label = kelm::CConfigFile();
    LoadAndSave(c.file);
    EXPECT_EQ(Labels(), c.labels);
    EXPECT_EQ(main_.label.folders, c.folders);
    const auto palette = Section(main_.label, "Palette");
    // The loop below indexes palette by the row's list, so a wrong size has to stop the test
    // first.
    ASSERT_EQ(palette.size(), c.count);
    for (size_t i = 0; i < c.palette.size(); ++i) EXPECT_EQ(palette[i], c.palette[i]) << i;
  }
}

// Labels set while the program ran come back at the next start, cut at a NUL.
TEST_F(LabelConfigTest, LabelsSurviveARestart) {
  // Loading without an opened file fills in the defaults, which is why label 1 is expected to be
  // "A" at the end.
  main_.LoadConfigLabel();
  main_.paletteLabel[0] = L"Skin";
  main_.paletteLabel[5] = L"";
  // The explicit length 8 (three letters, the NUL, four letters) keeps the NUL inside the string;
  // without it the constructor would stop after "Sky" and the cut would not be tested.
  main_.paletteLabel[10] = std::wstring(L"Sky\0tail", 8);
  main_.SaveConfigLabel();
  ASSERT_TRUE(main_.label.Save(dir_.Wide("label.xml")));

  // A second object shares nothing with main_, so its labels can come only from the file.
  CMainConfig next;
  next.label.Open(dir_.Wide("label.xml"));
  next.LoadConfigLabel();
  EXPECT_EQ(next.paletteLabel[0], L"Skin");
  EXPECT_EQ(next.paletteLabel[5], L"");
  EXPECT_EQ(next.paletteLabel[10], L"Sky");
  EXPECT_EQ(next.paletteLabel[1], L"A");
}

// A disk that fills up during the write, or a settings folder that has gone: the save fails,
// the old file stays whole and nothing is left behind.
TEST_F(LabelConfigTest, FailedWriteKeepsTheOldFile) {
  main_.LoadConfigLabel();
  main_.SaveConfigLabel();
  ASSERT_TRUE(main_.label.Save(dir_.Wide("label.xml")));
  const auto before = dir_.Read("label.xml");
  // 4096 characters push the new content far beyond the limit set below, which is only 100 bytes
  // above the old size.
  main_.paletteLabel[1] = std::wstring(4096, L'x');
  main_.SaveConfigLabel();

  // A file-size limit stands in for the full disk, and holds for root too.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. When it is ignored, the write call fails with an error
  // instead, and Save can report it.
  const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
  // without privileges.
  small.rlim_cur = before.size() + 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked only after the limit and the signal handler are restored,
  // because the limit applies to every file this process writes.
  const bool ok = main_.label.Save(dir_.Wide("label.xml"));
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldSignal);

  EXPECT_FALSE(ok);
  EXPECT_EQ(dir_.Read("label.xml"), before);
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"label.xml"});
  // The folder "gone" was never created, and the listing afterwards shows that the failed save did
  // not create it either.
  EXPECT_FALSE(main_.label.Save(dir_.Wide("gone/label.xml")));
  EXPECT_EQ(dir_.List(), std::vector<std::string>{"label.xml"});
}

}  // namespace
