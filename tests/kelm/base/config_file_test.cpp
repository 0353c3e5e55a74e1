/*
 * Saves and opens `CConfigFile` objects, which hold typed values in named folders, and checks the
 * XML bytes, the values read back and the number parsing underneath. The fixture gives a test its
 * own temporary folder, in which W and P name the files. One sample content exists three times,
 * made by the setters, by TinyXML and as literal text, so that the writer is measured against
 * independent references. Damaged, foreign and cut files show what Open keeps and what its result
 * means. Locale tests change state of the whole process and put it back before they end.
 */
#include "kelm/base/config_file.h"

#include <gtest/gtest.h>
#include <tinyxml.h>
#include <unistd.h>

#include <boost/lexical_cast.hpp>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>

#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace {

namespace fs = std::filesystem;

// Opened as binary so that comparisons see the exact bytes. A file that cannot be opened reads as
// an empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Binary again, so that broken UTF-8 and control bytes reach the disk unchanged. The stream closes
// on return, which makes the file complete before a test opens it.
void WriteText(const fs::path& p, const std::string& s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

class ConfigFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time in separate folders.
    dir_ = fs::temp_directory_path() /
           ("velmio_config_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that ended before TearDown may have left a folder of this name, and some tests count
    // the entries, so the start has to be empty.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::wstring W(const std::string& name) const { return (dir_ / name).wstring(); }
  fs::path P(const std::string& name) const { return dir_ / name; }

  // Runs a shell command and returns what it printed, with error output merged in so that a
  // failure message shows it. The output goes to cmd_out inside dir_, which adds an entry: count
  // the folder before calling this.
  std::string Run(const std::string& cmd) {
    const fs::path out = dir_ / "cmd_out";
    const int rc = std::system((cmd + " > '" + out.string() + "' 2>&1").c_str());
    EXPECT_EQ(rc, 0) << cmd << "\n" << ReadText(out);
    return ReadText(out);
  }

  fs::path dir_;
};

// The document TinyXML itself prints for the same content, built with its own interface.
std::string TinyXmlPrint(const fs::path& path) {
  // The document owns what is linked into it, and elements own their children, so the nodes made
  // with new here are freed along with it.
  TiXmlDocument doc;
  doc.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
  auto* root = new TiXmlElement("Config");
  doc.LinkEndChild(root);
  auto* main = new TiXmlElement("MainWindow");
  root->LinkEndChild(main);
  auto add = [](TiXmlElement* folder, const char* key, const char* type, const char* value) {
    auto* e = new TiXmlElement(key);
    // A null type gives an element without attributes, the form in which a byte block is saved.
    if (type) {
      e->SetAttribute("type", type);
      e->SetAttribute("value", value);
    }
    folder->LinkEndChild(e);
  };
  add(main, "Left", "num", "100");
  add(main, "Maximized", "bool", "false");
  add(main, "Zoom", "real", "0.123457");
  add(main, "Title", "str", "A \"quoted\" <b>&amp;</b>\n\xE6\x97\xA5\xF0\x9F\x96\x8C");
  add(main, "Blob", nullptr, nullptr);
  root->LinkEndChild(new TiXmlElement("Empty"));
  auto* pal = new TiXmlElement("Palette");
  root->LinkEndChild(pal);
  add(pal, "Big", "real", "1e+06");
  add(pal, "Neg", "num", "-2147483648");
  FILE* f = std::fopen(path.c_str(), "wb");
  doc.SaveFile(f);
  // Closing flushes the buffer; reading the file back before that could miss its end.
  std::fclose(f);
  return ReadText(path);
}

// Must stay in step with TinyXmlPrint and kGolden: a value changed here has to change in both of
// them.
void FillSample(kelm::CConfigFile& cfg) {
  kelm::ConfigSetNum(cfg, "MainWindow", "Left", 100);
  kelm::ConfigSetBool(cfg, "MainWindow", "Maximized", false);
  // One digit more than the file keeps: six significant digits round 0.1234567 to 0.123457.
  kelm::ConfigSetReal(cfg, "MainWindow", "Zoom", 0.1234567);
  // Collects what an attribute has to escape: double quotes, angle brackets, an ampersand that
  // already looks like an entity, and a line break. The last character lies outside the 16-bit
  // range and takes four bytes in UTF-8.
  kelm::ConfigSetStrW(cfg, "MainWindow", "Title",
                      L"A \"quoted\" <b>&amp;</b>\n\u65E5\U0001F58C");
  kelm::CConfigValue blob;
  // A byte block is saved by name alone, so its three bytes do not survive the file.
  blob.SetBin("Blob", {1, 2, 3});
  cfg.SetValue("MainWindow", blob);
  int index = -1;
  // Makes a folder without values, which must still be written, as a bare element.
  cfg.SetFolder("Empty", index);
  // Seven digits before the point are more than six significant ones, so the text switches to the
  // exponent form 1e+06.
  kelm::ConfigSetReal(cfg, "Palette", "Big", 1000000.0);
  // The lowest value has no positive counterpart in 32 bits, so code that handled the digits first
  // and the sign later would overflow on it.
  kelm::ConfigSetNum(cfg, "Palette", "Neg", std::numeric_limits<int32_t>::min());
}

// The text "&amp;" in the title becomes "&amp;amp;", because its ampersand is escaped once more.
// The line break is written as a character reference, since an XML parser turns a raw one inside
// an attribute into a space.
const char* kGolden =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<Config>\n"
    "    <MainWindow>\n"
    "        <Left type=\"num\" value=\"100\" />\n"
    "        <Maximized type=\"bool\" value=\"false\" />\n"
    "        <Zoom type=\"real\" value=\"0.123457\" />\n"
    // TinyXML quotes a value holding a double quote with single quotes.
    "        <Title type=\"str\" value='A &quot;quoted&quot; &lt;b&gt;&amp;amp;&lt;/b&gt;&#x0A;"
    "\xE6\x97\xA5\xF0\x9F\x96\x8C' />\n"
    "        <Blob />\n"
    "    </MainWindow>\n"
    "    <Empty />\n"
    "    <Palette>\n"
    "        <Big type=\"real\" value=\"1e+06\" />\n"
    "        <Neg type=\"num\" value=\"-2147483648\" />\n"
    "    </Palette>\n"
    "</Config>\n";

TEST_F(ConfigFileTest, SavesTinyXmlLayoutThatOtherParsersRead) {
  kelm::CConfigFile cfg;
  FillSample(cfg);
  ASSERT_TRUE(cfg.Save(W("config.xml")));
  const std::string ours = ReadText(P("config.xml"));
  EXPECT_EQ(ours, kGolden);
  EXPECT_EQ(ours, TinyXmlPrint(P("tinyxml.xml")));
  // Only the file itself is left in the folder: the temporary was renamed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);

  VELMIO_REQUIRE_PACKAGE("libxml2-utils", velmio::testing_deps::HaveProgram("xmllint"));
  // Returning here also skips the xmllint call; the byte comparisons above have been made by then.
  if (!velmio::testing_python::PythonHas({})) return;
  // With --noout the tool prints no document, and Run checks its exit code, which reports whether
  // the file is well-formed.
  Run("xmllint --noout '" + P("config.xml").string() + "'");
  // The path is passed as an argument and read from sys.argv, so it needs no quoting inside the
  // Python text. Printing the title with repr makes the line break visible as \n.
  const std::string py = Run(
      "/usr/bin/python3 -c \"import sys, xml.etree.ElementTree as ET\n"
      "r = ET.parse(sys.argv[1]).getroot()\n"
      "print(r.tag, [f.tag for f in r])\n"
      "print(r.find('MainWindow/Left').attrib)\n"
      "print(repr(r.find('MainWindow/Title').get('value')))\n"
      "print(r.find('Palette/Big').get('value'))\" '" +
      P("config.xml").string() + "'");
  EXPECT_EQ(py,
            "Config ['MainWindow', 'Empty', 'Palette']\n"
            "{'type': 'num', 'value': '100'}\n"
            "'A \"quoted\" <b>&amp;</b>\\n\xE6\x97\xA5\xF0\x9F\x96\x8C'\n"
            "1e+06\n");
}

TEST_F(ConfigFileTest, SaveAndOpenRoundTripWithSixDigitReals) {
  kelm::CConfigFile cfg;
  FillSample(cfg);
  ASSERT_TRUE(cfg.Save(W("config.xml")));

  kelm::CConfigFile back;
  EXPECT_FALSE(back.Open(W("config.xml")));  // the byte block comes back untyped
  EXPECT_EQ(back.folders, (std::vector<std::string>{"MainWindow", "Empty", "Palette"}));
  // `folders` and `values` run in parallel by index: slot 1 is "Empty", whose list exists but
  // holds nothing.
  EXPECT_TRUE(back.values[1].empty());
  int32_t n = 0;
  EXPECT_TRUE(kelm::ConfigGetNum(back, "MainWindow", "Left", n));
  EXPECT_EQ(n, 100);
  bool b = true;
  EXPECT_TRUE(kelm::ConfigGetBool(back, "MainWindow", "Maximized", b));
  EXPECT_FALSE(b);
  double r = 0;
  EXPECT_TRUE(kelm::ConfigGetReal(back, "MainWindow", "Zoom", r));
  // Compared exactly: the value read is the one the six-digit text stands for, not the 0.1234567
  // that was set.
  EXPECT_EQ(r, 0.123457);
  EXPECT_TRUE(kelm::ConfigGetReal(back, "Palette", "Big", r));
  EXPECT_EQ(r, 1000000.0);
  EXPECT_TRUE(kelm::ConfigGetNum(back, "Palette", "Neg", n));
  EXPECT_EQ(n, std::numeric_limits<int32_t>::min());
  std::wstring w;
  EXPECT_TRUE(kelm::ConfigGetStrN(back, "MainWindow", "Title", w));
  EXPECT_EQ(w, L"A \"quoted\" <b>&amp;</b>\n\u65E5\U0001F58C");
  const kelm::CConfigValue* blob = nullptr;
  // The byte block is still found by its name, though without type or content.
  ASSERT_TRUE(back.GetValue("MainWindow", "Blob", &blob));
  EXPECT_EQ(blob->type, kelm::kConfigNone);
}

// Settings are read and written under whatever locale the user runs: Qt sets LC_ALL from the
// environment, and a German locale must still give "0.5", never "0,5".
TEST_F(ConfigFileTest, RealsIgnoreTheUsersLocale) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  // Copied into a string because the next setlocale call may overwrite the text behind the
  // returned pointer.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  const char* env = std::getenv("LC_ALL");
  // The text has to be copied before setenv, which may invalidate the pointer; after that `env`
  // serves just to tell an unset variable from a set one.
  const std::string savedEnv = env ? env : "";
  ::setenv("LC_ALL", "de_DE.UTF-8", 1);
  // An empty name takes the locale from the environment, where LC_ALL outranks the other
  // variables.
  const bool german = std::setlocale(LC_ALL, "") != nullptr;
  char probe[16];
  // printf follows the C locale, so this text tells whether the decimal comma is in force while
  // the files are written and read.
  std::snprintf(probe, sizeof probe, "%g", 0.5);
  const std::string probeText = probe;

  kelm::CConfigFile cfg;
  kelm::ConfigSetReal(cfg, "F", "Half", 0.5);
  kelm::ConfigSetReal(cfg, "F", "Small", -1.25e-7);
  // Long enough for thousands separators, which would turn it into 1.234.567 in this locale.
  kelm::ConfigSetNum(cfg, "F", "Big", 1234567);
  const bool savedOk = cfg.Save(W("de.xml"));
  kelm::CConfigFile back;
  const bool openOk = back.Open(W("de.xml"));
  double half = 0, small = 0;
  const bool gotHalf = kelm::ConfigGetReal(back, "F", "Half", half);
  kelm::ConfigGetReal(back, "F", "Small", small);

  // The locale and the variable are put back before the first assertion. A fatal failure ends the
  // test function at once and would otherwise leave later tests in the German locale.
  std::setlocale(LC_ALL, saved.c_str());
  // An unset variable is removed again and not set to an empty string, which would be a different
  // environment.
  if (env) ::setenv("LC_ALL", savedEnv.c_str(), 1); else ::unsetenv("LC_ALL");

  ASSERT_TRUE(german);
  EXPECT_EQ(probeText, "0,5");  // the locale really took effect
  ASSERT_TRUE(savedOk);
  EXPECT_TRUE(openOk);
  const std::string text = ReadText(P("de.xml"));
  EXPECT_NE(text.find("<Half type=\"real\" value=\"0.5\" />"), std::string::npos) << text;
  // The exponent comes out with two digits, as printf writes it, so -1.25e-7 is looked for as
  // -1.25e-07.
  EXPECT_NE(text.find("<Small type=\"real\" value=\"-1.25e-07\" />"), std::string::npos) << text;
  EXPECT_NE(text.find("<Big type=\"num\" value=\"1234567\" />"), std::string::npos) << text;
  EXPECT_TRUE(gotHalf);
  EXPECT_EQ(half, 0.5);
  EXPECT_EQ(small, -1.25e-7);
}

// Asks for six keys with seven getters: a getter succeeds where the stored type is its own. A
// refusal must leave the output argument untouched, so a caller can preset it with a default.
TEST_F(ConfigFileTest, GettersDeliverOnlyTheirOwnType) {
  kelm::CConfigFile cfg;
  kelm::ConfigSetNum(cfg, "F", "num", 7);
  kelm::ConfigSetReal(cfg, "F", "real", 2.5);
  kelm::ConfigSetBool(cfg, "F", "bool", true);
  kelm::ConfigSetStr(cfg, "F", "str", "\xE3\x81\x82");  // あ
  // Has a name but no type. To the getters it must look the same as "missing", which is not stored
  // at all.
  kelm::CConfigValue none;
  none.name = "none";
  cfg.SetValue("F", none);

  const char* keys[] = {"num", "real", "bool", "str", "none", "missing"};
  for (const char* key : keys) {
    SCOPED_TRACE(key);
    const std::string k = key;
    // These presets differ from the stored values, so a getter that writes in spite of returning
    // false is noticed.
    int32_t n = -99;
    double r = -99;
    bool b = false;
    std::string s = "default";
    std::string sj = "default";
    std::wstring w = L"default";
    std::wstring wn = L"default";
    EXPECT_EQ(kelm::ConfigGetNum(cfg, "F", k, n), k == "num");
    EXPECT_EQ(kelm::ConfigGetReal(cfg, "F", k, r), k == "real");
    EXPECT_EQ(kelm::ConfigGetBool(cfg, "F", k, b), k == "bool");
    EXPECT_EQ(kelm::ConfigGetStr(cfg, "F", k, s), k == "str");
    EXPECT_EQ(kelm::ConfigGetStrSJIS(cfg, "F", k, sj), k == "str");
    EXPECT_EQ(kelm::ConfigGetStrW(cfg, "F", k, w), k == "str");
    EXPECT_EQ(kelm::ConfigGetStrN(cfg, "F", k, wn), k == "str");
    EXPECT_EQ(n, k == "num" ? 7 : -99);
    EXPECT_EQ(r, k == "real" ? 2.5 : -99);
    EXPECT_EQ(b, k == "bool");
    EXPECT_EQ(s, k == "str" ? "\xE3\x81\x82" : "default");
    // The same character in two encodings: stored as the UTF-8 bytes E3 81 82, delivered here as
    // the Shift-JIS bytes 82 A0.
    EXPECT_EQ(sj, k == "str" ? "\x82\xA0" : "default");
    EXPECT_EQ(w, k == "str" ? L"\u3042" : L"default");
    EXPECT_EQ(wn, w);
    // The same key in a missing folder is missing.
    n = -99;
    // The folder is checked as well as the key: "num" exists in F but not in G.
    EXPECT_FALSE(kelm::ConfigGetNum(cfg, "G", k, n));
    EXPECT_EQ(n, -99);
  }
  // Legacy code-page text is stored as UTF-8.
  kelm::ConfigSetStrSJIS(cfg, "F", "sjis", "\x82\xA0");
  std::string s;
  EXPECT_TRUE(kelm::ConfigGetStr(cfg, "F", "sjis", s));
  EXPECT_EQ(s, "\xE3\x81\x82");
}

TEST_F(ConfigFileTest, FoldersAndValuesKeepTheirOrder) {
  kelm::CConfigFile cfg;
  EXPECT_EQ(cfg.root, "Config");
  kelm::ConfigSetNum(cfg, "A", "k", 1);
  kelm::ConfigSetNum(cfg, "B", "x", 1);
  kelm::ConfigSetNum(cfg, "B", "y", 2);
  kelm::ConfigSetNum(cfg, "B", "z", 3);
  // A second set of the same key, with another type, replaces it at its place.
  kelm::CConfigValue v;
  v.SetBool("k", true);
  // The result tells whether the key is new: false for the replaced "k", true for "k2" below.
  EXPECT_FALSE(cfg.SetValue("A", v));
  ASSERT_EQ(cfg.values[0].size(), 1u);
  EXPECT_EQ(cfg.values[0][0].type, kelm::kConfigBool);
  // The setter takes the name too, so the same object can be reused for another key.
  v.SetBool("k2", true);
  EXPECT_TRUE(cfg.SetValue("A", v));

  int index = -1;
  // Asking for an existing folder returns its index and adds no second one.
  cfg.SetFolder("B", index);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(cfg.folders.size(), 2u);
  EXPECT_TRUE(cfg.FolderExists("B", index));
  EXPECT_FALSE(cfg.FolderExists("b", index));  // case matters

  EXPECT_TRUE(kelm::ConfigRemoveValue(cfg, "B", "y"));
  EXPECT_FALSE(kelm::ConfigRemoveValue(cfg, "B", "y"));
  // Removing "y" closes the gap, so "z" moves from slot 2 to slot 1 and the order stays.
  ASSERT_EQ(cfg.values[1].size(), 2u);
  EXPECT_EQ(cfg.values[1][0].name, "x");
  EXPECT_EQ(cfg.values[1][1].name, "z");
  EXPECT_TRUE(kelm::CConfigFile::ValueExists(cfg.values[1], "z", index));
  EXPECT_EQ(index, 1);

  EXPECT_TRUE(kelm::ConfigRemoveFolder(cfg, "A"));
  EXPECT_FALSE(kelm::ConfigRemoveFolder(cfg, "A"));
  EXPECT_EQ(cfg.folders, std::vector<std::string>{"B"});
  ASSERT_EQ(cfg.values.size(), 1u);
  // The value lists move with the folder names: once A is gone, slot 0 holds the list of B with
  // "x" and "z". If just the names moved, B would now show the values of A.
  EXPECT_EQ(cfg.values[0].size(), 2u);

  kelm::CConfigValue* p = nullptr;
  ASSERT_TRUE(cfg.GetValue("B", "z", &p));
  // The pointer leads into the stored value and not to a copy, so this write is what the getter
  // below returns.
  p->valueNum = 42;
  int32_t n = 0;
  EXPECT_TRUE(kelm::ConfigGetNum(cfg, "B", "z", n));
  EXPECT_EQ(n, 42);

  kelm::CConfigValue copy(*p);
  EXPECT_EQ(copy.name, "z");
  EXPECT_EQ(copy.valueNum, 42);
}

TEST_F(ConfigFileTest, OpenMergesAndReadsOnPastBadValues) {
  WriteText(P("a.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
            "<Config>\n"
            "  <W>\n"
            "    <Flag type=\"bool\" value=\"True\" />\n"      // only "true" is true
            "    <On type=\"bool\" value=\"true\" />\n"
            "    <Bare />\n"                                   // no type: untyped
            "    <Odd type=\"int\" value=\"3\" />\n"           // unknown type word
            "    <Num type=\"num\" value=\"12abc\" />\n"       // damaged number
            "    <Real type=\"real\" value=\"1,5\" />\n"       // damaged real
            "    <Wide type=\"num\" value=\"99999999999\" />\n"  // out of range
            "    <Ok type=\"num\" value=\"-5\" />\n"
            "    <Ok type=\"num\" value=\"6\" />\n"            // later wins
            "    <Deep type=\"num\" value=\"1\"><Inner type=\"num\" value=\"2\" /></Deep>\n"
            "    text <!-- comment -->\n"
            "  </W>\n"
            "  <X><Only type=\"str\" value=\"\" /></X>\n"
            "  <W><Late type=\"real\" value=\"2.5e3\" /><Ok type=\"num\" value=\"7\" /></W>\n"
            "</Config>\n");
  kelm::CConfigFile cfg;
  kelm::ConfigSetNum(cfg, "Before", "Kept", 1);
  // Puts W and its Ok into the object before the file is read. The file then gives Ok the values
  // -5 and 6 and, in its second W element, 7; the last one stands, in the slot made here.
  kelm::ConfigSetNum(cfg, "W", "Ok", 0);
  EXPECT_FALSE(cfg.Open(W("a.xml")));  // no exception, and everything else is read

  EXPECT_EQ(cfg.folders, (std::vector<std::string>{"Before", "W", "X"}));
  // Starts as true, so the false read from "True" must really have been delivered.
  bool b = true;
  EXPECT_TRUE(kelm::ConfigGetBool(cfg, "W", "Flag", b));
  EXPECT_FALSE(b);
  EXPECT_TRUE(kelm::ConfigGetBool(cfg, "W", "On", b));
  EXPECT_TRUE(b);
  // Unreadable values are stored under their names without a type. They make Open return false but
  // do not stop the reading.
  for (const char* key : {"Bare", "Odd", "Num", "Real", "Wide"}) {
    const kelm::CConfigValue* v = nullptr;
    ASSERT_TRUE(cfg.GetValue("W", key, &v)) << key;
    EXPECT_EQ(v->type, kelm::kConfigNone) << key;
  }
  int32_t n = 0;
  EXPECT_TRUE(kelm::ConfigGetNum(cfg, "W", "Ok", n));
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(kelm::ConfigGetNum(cfg, "W", "Deep", n));
  EXPECT_EQ(n, 1);
  // One level below a folder is read as values. Deep counts with its own attributes, while the
  // element nested inside it is not taken.
  const kelm::CConfigValue* inner = nullptr;
  EXPECT_FALSE(cfg.GetValue("W", "Inner", &inner));
  double r = 0;
  EXPECT_TRUE(kelm::ConfigGetReal(cfg, "W", "Late", r));
  EXPECT_EQ(r, 2500.0);
  // An empty string is a valid value; the preset "x" shows that it was delivered.
  std::string s = "x";
  EXPECT_TRUE(kelm::ConfigGetStr(cfg, "X", "Only", s));
  EXPECT_EQ(s, "");
  EXPECT_TRUE(kelm::ConfigGetNum(cfg, "Before", "Kept", n));

  // Order within the merged folder: the existing value first, then in file order.
  std::vector<std::string> keys;
  // Slot 1 is W, because "Before" was created first.
  for (const auto& v : cfg.values[1]) keys.push_back(v.name);
  EXPECT_EQ(keys, (std::vector<std::string>{"Ok", "Flag", "On", "Bare", "Odd", "Num", "Real",
                                            "Wide", "Deep", "Late"}));

  // Untyped values go back out as they were read (ConfigFileTest.UnreadValuesAreWrittenBackAsRead).
  ASSERT_TRUE(cfg.Save(W("b.xml")));
  EXPECT_NE(ReadText(P("b.xml")).find("        <Num type=\"num\" value=\"12abc\" />\n"), std::string::npos);
}

// A value this version cannot read (a type word of a later version, a damaged number) keeps its
// text through a read and a write; a setter replaces it whole. Failed before: such values were
// written back as bare elements, their text lost.
TEST_F(ConfigFileTest, UnreadValuesAreWrittenBackAsRead) {
  // An element serves as both input and expected output. The rows cover unknown type words,
  // numbers that do not parse or do not fit, and elements lacking the type, the value or both.
  const struct {
    const char* element;  // as read, and as it must be written back
  } rows[] = {
      {"<Odd type=\"int\" value=\"3\" />"},
      {"<Colour type=\"color\" value=\"#ff0000 &amp; &lt;more&gt;\" />"},
      {"<Num type=\"num\" value=\"12abc\" />"},
      {"<Real type=\"real\" value=\"1,5\" />"},
      {"<Wide type=\"num\" value=\"99999999999\" />"},
      {"<Empty type=\"later\" value=\"\" />"},
      {"<TypeOnly type=\"later\" />"},
      {"<ValueOnly value=\"x\" />"},
      {"<Bare />"},
  };
  // Built in the exact layout of Save, four spaces a level, so that the two files can be compared
  // as a whole.
  std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Config>\n    <W>\n";
  for (const auto& r : rows) file += std::string("        ") + r.element + "\n";
  file += "    </W>\n</Config>\n";
  WriteText(P("unread.xml"), file);
  kelm::CConfigFile cfg;
  EXPECT_FALSE(cfg.Open(W("unread.xml")));
  ASSERT_TRUE(cfg.Save(W("unread2.xml")));
  // Comparing bytes also covers the order, the escapes in the Colour row and the difference
  // between an empty value and none at all.
  EXPECT_EQ(ReadText(P("unread2.xml")), file);
  // Still untyped for the getters; a setter replaces the kept text.
  int32_t n = 0;
  EXPECT_FALSE(kelm::ConfigGetNum(cfg, "W", "Num", n));
  kelm::ConfigSetNum(cfg, "W", "Odd", 4);
  ASSERT_TRUE(cfg.Save(W("unread3.xml")));
  const std::string back = ReadText(P("unread3.xml"));
  EXPECT_NE(back.find("<Odd type=\"num\" value=\"4\" />"), std::string::npos);
  // The old type word must be gone; a setter that changed the value but kept the stored text would
  // leave it behind.
  EXPECT_EQ(back.find("type=\"int\""), std::string::npos);
}

// The rows share one object and depend on their order: the count stays at 1 while nothing is read,
// and the first cut file adds G and H to reach 3.
TEST_F(ConfigFileTest, OpenOfMissingBrokenOrForeignFilesKeepsContents) {
  kelm::CConfigFile cfg;
  kelm::ConfigSetNum(cfg, "F", "k", 5);
  struct Case {
    const char* label;
    const char* text;  // null: no file
    // False reports an untyped value and not an unusable file, so a missing file gives true. The
    // row cut after `type=` gives false, because its element b is kept without a type.
    bool result;
    size_t folders;
  } cases[] = {
      {"missing file", nullptr, true, 1},
      {"empty file", "", true, 1},
      {"another root", "<Other><F><k type=\"num\" value=\"9\" /></F></Other>", true, 1},
      {"not XML", "\x01\x02 garbage", true, 1},
      // A text cut inside a UTF-8 character, or any other byte that is not UTF-8, is no settings
      // file: nothing of it is read.
      {"cut inside a character", "<Config><F><K type=\"str\" value=\"a\xF4", true, 1},
      {"not UTF-8", "<Config><G><a type=\"str\" value=\"caf\xE9\" /></G></Config>", true, 1},
      // The loader keeps what it built before the error; an element cut inside its attributes
      // is kept without them, so it counts as untyped.
      {"cut inside an element", "<Config><G><a type=\"num\" value=\"1\" /></G><H><b type=", false, 3},
      {"cut after an element", "<Config><H><c type=\"num\" value=\"3\" />", true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.text) WriteText(P("c.xml"), c.text);
    // The name none.xml is not written by any row, while c.xml is overwritten by the rows that
    // have a text.
    EXPECT_EQ(cfg.Open(W(c.text ? "c.xml" : "none.xml")), c.result);
    EXPECT_EQ(cfg.folders.size(), c.folders);
    int32_t n = 0;
    EXPECT_TRUE(kelm::ConfigGetNum(cfg, "F", "k", n));
    // The file with another root holds 9 under the same folder and key, so a 5 here proves that it
    // was ignored.
    EXPECT_EQ(n, 5);
  }
  int32_t n = 0;
  EXPECT_TRUE(kelm::ConfigGetNum(cfg, "G", "a", n));
  EXPECT_EQ(n, 1);
  EXPECT_TRUE(kelm::ConfigGetNum(cfg, "H", "c", n));
  EXPECT_EQ(n, 3);

  // Another root name is honoured when set.
  kelm::CConfigFile labels;
  // The root name decides both which files Open accepts and what Save writes, as the last
  // comparison shows.
  labels.SetRootStr("Other");
  WriteText(P("o.xml"), "<Other><F><k type=\"num\" value=\"9\" /></F></Other>");
  EXPECT_TRUE(labels.Open(W("o.xml")));
  EXPECT_TRUE(kelm::ConfigGetNum(labels, "F", "k", n));
  EXPECT_EQ(n, 9);
  ASSERT_TRUE(labels.Save(W("o2.xml")));
  EXPECT_EQ(ReadText(P("o2.xml")),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Other>\n    <F>\n"
            "        <k type=\"num\" value=\"9\" />\n    </F>\n</Other>\n");
}

TEST_F(ConfigFileTest, SaveReplacesTheFileOnlyWhenComplete) {
  kelm::CConfigFile cfg;
  kelm::ConfigSetNum(cfg, "F", "k", 1);
  ASSERT_TRUE(cfg.Save(W("s.xml")));
  kelm::ConfigSetNum(cfg, "F", "k", 2);
  ASSERT_TRUE(cfg.Save(W("s.xml")));  // over an existing file
  kelm::CConfigFile back;
  ASSERT_TRUE(back.Open(W("s.xml")));
  int32_t n = 0;
  EXPECT_TRUE(kelm::ConfigGetNum(back, "F", "k", n));
  EXPECT_EQ(n, 2);

  // Save does not create the folder it is asked to write into.
  EXPECT_FALSE(cfg.Save(W("no_such_folder/s.xml")));
  // A folder where the file should go cannot be replaced: false, and nothing is left behind.
  fs::create_directories(P("taken.xml") / "inside");
  EXPECT_FALSE(cfg.Save(W("taken.xml")));
  EXPECT_TRUE(fs::is_directory(P("taken.xml")));
  // The entries are s.xml and taken.xml; a temporary file left by a failed save would be a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

TEST(ConfigTextTest, ToIntAndToDoubleFollowLexicalCast) {
  // The exception to the rule in the test's name: lexical_cast itself throws on an empty text,
  // whereas here it counts as zero.
  EXPECT_EQ(kelm::ToInt(""), 0);
  EXPECT_EQ(kelm::ToDouble(""), 0.0);
  EXPECT_EQ(kelm::ToInt("-42"), -42);
  EXPECT_EQ(kelm::ToInt("2147483647"), 2147483647);
  EXPECT_EQ(kelm::ToDouble("0.5"), 0.5);
  EXPECT_EQ(kelm::ToDouble("1e+06"), 1e6);
  EXPECT_EQ(kelm::ToDouble("-1.25e-07"), -1.25e-7);
  // Refused are a rest after the number, spaces on either side, a fraction, and 2147483648, one
  // more than the largest 32-bit value accepted above.
  for (const char* bad : {"12a", " 1", "1 ", "2147483648", "1.5", "abc"}) {
    EXPECT_THROW(kelm::ToInt(bad), boost::bad_lexical_cast) << bad;
  }
  for (const char* bad : {"1,5", "x", "1.0.0", " 2"}) {
    EXPECT_THROW(kelm::ToDouble(bad), boost::bad_lexical_cast) << bad;
  }
  // The forms without the exception take and refuse the same texts, also inside a longer text.
  double d = 7;
  // Both start at 7, so the zero for an empty text must have been written.
  int32_t i = 7;
  EXPECT_TRUE(kelm::TryToDouble("", &d));
  EXPECT_EQ(d, 0.0);
  // The view covers "+12" and is followed by an x, not by a terminating null. A parser that ran on
  // to the end of the C string would read the x and refuse.
  EXPECT_TRUE(kelm::TryToInt(std::string_view("+12x").substr(0, 3), &i));
  EXPECT_EQ(i, 12);
  // Nine characters cut the view right behind the exponent, before the space and the 2.
  EXPECT_TRUE(kelm::TryToDouble(std::string_view("-1.25e-07 2").substr(0, 9), &d));
  EXPECT_EQ(d, -1.25e-7);
  // A single leading plus is accepted, as "+12" shows, but a second sign is not.
  for (const char* bad : {"12a", " 1", "1 ", "2147483648", "1.5", "abc", "+-1", "++1"}) {
    EXPECT_FALSE(kelm::TryToInt(bad, &i)) << bad;
  }
  // The last text is well-formed but larger than a double can hold, and is refused instead of
  // becoming infinity.
  for (const char* bad : {"1,5", "x", "1.0.0", " 2", "1e400"}) {
    EXPECT_FALSE(kelm::TryToDouble(bad, &d)) << bad;
  }
}

// A program-wide C++ locale with a decimal comma must not change how files read.
TEST(ConfigTextTest, NumbersIgnoreTheGlobalLocale) {
  // A facet with the German signs, so the test does not depend on an installed locale.
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character with value 3 means groups of three digits, so 12345 would be written as
    // 12.345.
    std::string do_grouping() const override { return "\3"; }
  };
  // The locale takes over the facet and deletes it when it is no longer used, so there is no
  // delete for this new.
  const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
  // Puts the former locale back when the test ends, also if a conversion throws unexpectedly.
  struct Restore {
    std::locale old;
    ~Restore() { std::locale::global(old); }
  } restore{before};
  EXPECT_EQ(kelm::ToDouble("0.5"), 0.5);
  EXPECT_EQ(kelm::ToDouble("+2.25"), 2.25);
  EXPECT_EQ(kelm::ToInt("+12345"), 12345);
  // Under the installed facet "0,5" would be one half and "12.345" a grouped 12345; both must be
  // refused.
  EXPECT_THROW(kelm::ToDouble("0,5"), boost::bad_lexical_cast);
  EXPECT_THROW(kelm::ToInt("12.345"), boost::bad_lexical_cast);
  EXPECT_THROW(kelm::ToInt("+-1"), boost::bad_lexical_cast);
}

// The texts brush and gradient files meet, under the German locale that Qt would install from
// the environment: numbers keep their point, and nothing but the whole number is taken.
TEST(ConfigTextTest, ToIntAndToDoubleOverFileTextsUnderAGermanLocale) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // The two flags tell which conversion accepts the text; i and d count just where their flag is
  // true and are filled with 0 otherwise. "1e3" is a double of 1000 but no integer, and "0x10" is
  // neither.
  const struct {
    const char* text;
    bool intOk;
    int32_t i;
    bool doubleOk;
    double d;
  } cases[] = {
      {"+1", true, 1, true, 1},        {" 1", false, 0, false, 0},     {"1e", false, 0, false, 0},
      {"0x10", false, 0, false, 0},    {"1e400", false, 0, false, 0},  {"0,5", false, 0, false, 0},
      {"0.5", false, 0, true, 0.5},    {"-0", true, 0, true, -0.0},    {"1e3", false, 0, true, 1000},
      {"-2147483648", true, INT32_MIN, true, -2147483648.0},
  };
  // The checks in the loop are not fatal, so a failing row does not keep the test from reaching
  // the line that restores the locale.
  for (const auto& c : cases) {
    if (c.intOk) {
      EXPECT_EQ(kelm::ToInt(c.text), c.i) << c.text;
    } else {
      EXPECT_THROW(kelm::ToInt(c.text), boost::bad_lexical_cast) << c.text;
    }
    if (c.doubleOk) {
      EXPECT_EQ(kelm::ToDouble(c.text), c.d) << c.text;
    } else {
      EXPECT_THROW(kelm::ToDouble(c.text), boost::bad_lexical_cast) << c.text;
    }
  }
  // Not-a-number converts, as lexical_cast lets it: the brush readers treat it themselves.
  EXPECT_TRUE(std::isnan(kelm::ToDouble("nan")));
  EXPECT_THROW(kelm::ToInt("nan"), boost::bad_lexical_cast);
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
