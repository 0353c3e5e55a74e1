/*
 * Exports brushes to container files, imports them again, and checks both the container's entries
 * and the files an import installs. The fixture keeps two installations in one temporary folder.
 * Export and Import take the tip and texture folders as arguments but find scripts through a
 * global setting, which the fixture therefore switches around an import. Containers come from
 * Export, or from WriteVlb when a test needs to choose the entries itself. Their layout is read
 * back by a separate Python reader, so that a mistake shared by packing and unpacking would still
 * show.
 */
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "brush_xml_fixture.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/packer.h"
#include "tests/support/python_oracle.h"

namespace {

using namespace velmio_test;
using kelm::CDizovFileVLB;
namespace fs = std::filesystem;
using VlbTestBytes = TempFolder::Bytes;

VlbTestBytes VlbBytes(const std::string& s) { return VlbTestBytes(s.begin(), s.end()); }

// A source and a target installation, each with its script, tip and texture folders; the
// script folder setting points at the target while a test imports.
class VlbFile : public ::testing::Test {
 protected:
  VlbFile() : dir("vlb") {
    for (const char* side : {"src", "dst"}) {
      for (const char* f : {"brush_bitmap", "brush_texture", "brush_script"}) {
        fs::create_directories(dir.Path(side) / f);
      }
    }
    // The setting is global, so the old value is saved before UseScripts replaces it, and the
    // destructor puts it back. Without that, later tests in the same process would keep pointing
    // into this test's folder.
    oldScript = kelm::CDizovFolder::GetBrushScript();
    UseScripts("src");
  }
  ~VlbFile() override { kelm::CDizovFolder::SetBrushScript(oldScript); }

  void UseScripts(const std::string& side) {
    kelm::CDizovFolder::SetBrushScript(dir.Wide(side + "/brush_script") + L"/");
  }
  std::wstring Folder(const std::string& side, const char* f) const { return dir.Wide(side + "/" + f) + L"/"; }
  bool Export(CBrushInfo& b, const std::string& file = "b.vlb") {
    return CDizovFileVLB::Export(dir.Wide(file), &b, Folder("src", "brush_bitmap"), Folder("src", "brush_texture"));
  }
  // The result is held in a variable so that the script setting returns to the source side whether
  // the import succeeded or not. An Export after a failed Import would otherwise look for scripts
  // in the target.
  bool Import(CBrushInfo& b, const std::string& file = "b.vlb") {
    UseScripts("dst");
    const bool ok =
        CDizovFileVLB::Import(dir.Wide(file), &b, Folder("dst", "brush_bitmap"), Folder("dst", "brush_texture"));
    UseScripts("src");
    return ok;
  }
  std::vector<std::string> Files(const std::string& sub) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path(sub))) names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before tests compare them
    // with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Every file under the test folder, by its path inside it.
  std::set<std::string> Tree() const {
    std::set<std::string> all;
    // Folders are listed along with files, so a stray folder made by an import would show up too.
    for (const auto& e : fs::recursive_directory_iterator(dir.Path(""))) {
      all.insert(fs::relative(e.path(), dir.Path("")).string());
    }
    return all;
  }

  TempFolder dir;
  std::wstring oldScript;
};

// A container written entry by entry: (name, bytes).
using VlbEntries = std::vector<std::pair<std::string, std::string>>;

// Writes the low byte first, whatever the machine's own byte order: 12345 is 0x3039 and becomes 39
// 30 00 00.
std::string VlbInt32(int32_t v) {
  return std::string{char(v & 255), char((v >> 8) & 255), char((v >> 16) & 255), char((v >> 24) & 255)};
}

// Prints the brush as a standalone document. The pen test compares this text with the exported
// entry byte for byte, so the declaration and the printer's layout matter as much as the element.
std::string VlbBrushText(const CBrushInfo& b) {
  TiXmlDocument doc;
  doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
  doc.InsertEndChild(BrushXmlElement(b, false, true));
  TiXmlPrinter p;
  doc.Accept(&p);
  return p.Str();
}

// Stores the entries raw and in the order given. A failing ASSERT leaves only this function, and
// the calling test carries on.
void WriteVlb(const std::wstring& path, const VlbEntries& entries) {
  kelm::CPackerEncode out;
  ASSERT_TRUE(out.Open(path));
  for (const auto& [name, bytes] : entries) {
    ASSERT_TRUE(out.AddData(bytes.data(), int32_t(bytes.size()), name, kelm::kPackerRaw));
  }
  ASSERT_TRUE(out.Save());
}

// The project's independent reader of "PAC " containers: names, storage and sizes, in order.
std::vector<std::string> OracleEntries(const TempFolder& dir, const std::string& file) {
  std::string out;
  // Sets the command-line arguments and then runs the reader as a main program. It leaves the
  // bytes of entry i in entries/i, which the tests read afterwards, so the folder is created
  // before the run.
  const std::string script = "import runpy, sys\nsys.argv = ['', 'read', r'" + dir.Utf8(file) + "', '0', r'" +
                             dir.Utf8("entries") + "']\nrunpy.run_path(r'" VELMIO_SOURCE_DIR
                             "/tests/kelm/base/packer_oracle.py', run_name='__main__')\n";
  fs::create_directories(dir.Path("entries"));
  // An empty list means that the Python run did not succeed. The callers then return early,
  // leaving out the checks that depend on it.
  if (!velmio::testing_python::RunPython(script, &out)) return {};
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // "i name storage stored unpacked offset": keep name, storage and size.
    std::istringstream f(line);
    std::string i, name, storage, stored, unpacked;
    f >> i >> name >> storage >> stored >> unpacked;
    // Equal sizes fit an entry stored without compression. A line starting "0 _Version_ 0 4 4" is
    // shortened to "_Version_ 0 4".
    EXPECT_EQ(stored, unpacked) << line;
    lines.push_back(name + " " + storage + " " + stored);
  }
  return lines;
}

TEST_F(VlbFile, APenBrushIsThreeRawEntries) {
  CBrushInfo pen;
  pen.name = L"Ink";
  ASSERT_TRUE(Export(pen));
  const std::string property = VlbBrushText(pen);
  const std::vector<std::string> entries = OracleEntries(dir, "b.vlb");
  if (HasFailure() || entries.empty()) return;
  EXPECT_EQ(entries, (std::vector<std::string>{"_Version_ 0 4", "_Property_ 0 " + std::to_string(property.size()),
                                               "_BrushFormat_ 0 4"}));
  EXPECT_EQ(dir.Read("entries/0"), VlbBytes(VlbInt32(1)));
  EXPECT_EQ(dir.Read("entries/1"), VlbBytes(property));  // the printed document, no NUL
  EXPECT_EQ(dir.Read("entries/2"), VlbBytes(VlbInt32(12345)));
  // Calling rfind with position 0 can match only at the start, so this is a prefix test that does
  // not search the rest of the text.
  EXPECT_EQ(property.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Brush type=\"pen\" name=\"Ink\"", 0), 0u)
      << property;
}

// The first place has a plain name and the others carry their numbers: stroke 0 tip 0 is
// "_ImageFile_", while stroke 0 tip 1 is "_ImageFile_0_1_". Textures follow the same pattern with
// the stroke number alone.
TEST_F(VlbFile, CarriedFilesAreNamedByStrokeAndTip) {
  EXPECT_EQ(CDizovFileVLB::ImageFileStr(0, 0), "_ImageFile_");
  EXPECT_EQ(CDizovFileVLB::ImageFileStr(0, 1), "_ImageFile_0_1_");
  EXPECT_EQ(CDizovFileVLB::ImageFileStr(1, 0), "_ImageFile_1_0_");
  EXPECT_EQ(CDizovFileVLB::TextureFileStr(0), "_TextureFile_");
  EXPECT_EQ(CDizovFileVLB::TextureFileStr(2), "_TextureFile_2_");

  CBrushInfo u;
  u.SetType(kelm::BRUSH_UNIFIED);
  u.unified.stroke[1].enabled = true;
  for (int s = 0; s < 2; ++s) {
    auto& st = u.unified.stroke[size_t(s)];
    // Gives three tips to stroke 0 and two to stroke 1, so that mixing up the stroke and tip
    // numbers would change the list of entries.
    for (int t = 0; t < 3 - s; ++t) {
      const std::string name = "tip" + std::to_string(s) + std::to_string(t) + ".png";
      // The file's content is its own name, so an entry can be traced to its source: entry 6 must
      // hold "tip11.png", the second tip of stroke 1.
      dir.Write("src/brush_bitmap/" + name, VlbBytes(name));
      kelm::CBrushUnifiedTip* tip = st.TipAlloc(t);
      tip->type = kelm::CBrushUnifiedTip::TYPE_BMP;
      tip->file = kelm::utf8_to_unicode(name);
    }
    st.textureEnabled = true;
    // The second texture is never created on disk. Export still succeeds and leaves out the
    // "_TextureFile_1_" entry.
    st.textureFile = s == 0 ? L"grain.png" : L"missing.png";
  }
  dir.Write("src/brush_texture/grain.png", VlbBytes("grain"));
  ASSERT_TRUE(Export(u));
  const std::vector<std::string> entries = OracleEntries(dir, "b.vlb");
  if (HasFailure() || entries.empty()) return;
  std::vector<std::string> names;
  for (const std::string& e : entries) names.push_back(e.substr(0, e.find(' ')));
  EXPECT_EQ(names, (std::vector<std::string>{"_Version_", "_Property_", "_ImageFile_", "_ImageFile_0_1_",
                                             "_ImageFile_0_2_", "_ImageFile_1_0_", "_ImageFile_1_1_",
                                             "_TextureFile_", "_BrushFormat_"}));
  EXPECT_EQ(dir.Read("entries/6"), VlbBytes("tip11.png"));

  CBrushInfo back;
  ASSERT_TRUE(Import(back));
  ExpectSameBrush(u, back, false, "unified brush file");
  EXPECT_EQ(Files("dst/brush_bitmap"),
            (std::vector<std::string>{"tip00.png", "tip01.png", "tip02.png", "tip10.png", "tip11.png"}));
  EXPECT_EQ(Files("dst/brush_texture"), (std::vector<std::string>{"grain.png"}));
}

// A carried tip meets the target folder: same bytes reuse the file, the program's "preset_"
// files are never replaced, other clashes get the next free number.
TEST_F(VlbFile, ImportInstallsOrReusesTips) {
  const struct {
    const char* tip;
    const char* there;  // bytes already at the target, or null
    const char* second;  // another file already there, or null
    const wchar_t* named;
    std::vector<std::string> files;
  } cases[] = {
      {"leaf.png", nullptr, nullptr, L"leaf.png", {"leaf.png"}},
      {"leaf.png", "LEAF", nullptr, L"leaf.png", {"leaf.png"}},
      {"leaf.png", "other", nullptr, L"leaf_2.png", {"leaf.png", "leaf_2.png"}},
      {"leaf.png", "other", "leaf_2.png", L"leaf_3.png", {"leaf.png", "leaf_2.png", "leaf_3.png"}},
      {"preset_x.png", "other", nullptr, L"preset_x.png", {"preset_x.png"}},
  };
  for (const auto& c : cases) {
    // The target is emptied for each case, because a file left by the previous one would change
    // the result. A leftover leaf_2.png, for example, would push the third case on to leaf_3.png.
    fs::remove_all(dir.Path("dst/brush_bitmap"));
    fs::create_directories(dir.Path("dst/brush_bitmap"));
    CBrushInfo b;
    b.SetType(kelm::BRUSH_BITMAP);
    b.unified.stroke[0].tips[0].file = kelm::utf8_to_unicode(c.tip);
    dir.Write(std::string("src/brush_bitmap/") + c.tip, VlbBytes("LEAF"));
    ASSERT_TRUE(Export(b));
    if (c.there != nullptr) dir.Write(std::string("dst/brush_bitmap/") + c.tip, VlbBytes(c.there));
    // With both leaf.png and leaf_2.png taken by other content, the search moves on to leaf_3.png.
    // Numbering starts at 2.
    if (c.second != nullptr) dir.Write(std::string("dst/brush_bitmap/") + c.second, VlbBytes("x"));
    CBrushInfo back;
    ASSERT_TRUE(Import(back)) << c.tip;
    EXPECT_EQ(back.unified.stroke[0].tips[0].file, c.named) << c.tip;
    EXPECT_EQ(Files("dst/brush_bitmap"), c.files) << c.tip;
    const std::string installed = kelm::unicode_to_utf8(c.named);
    // When a "preset_" file is already there, the target keeps its own bytes, "other" here, so the
    // comparison with the carried bytes is left out for that case.
    if (c.there == nullptr || std::string(c.tip).rfind("preset_", 0) != 0) {
      EXPECT_EQ(dir.Read("dst/brush_bitmap/" + installed), VlbBytes("LEAF")) << c.tip;
    }
  }
}

// Scripts are not matched by content as tips are. The second import finds swirl.lua with the very
// same bytes and still installs swirl_2.lua, and the brush it returns names the new copy.
TEST_F(VlbFile, AScriptIsInstalledAgainOnEveryImport) {
  CBrushInfo b;
  b.SetType(kelm::BRUSH_PROGRAM);
  b.property.scriptFile = L"swirl.lua";
  dir.Write("src/brush_script/swirl.lua", VlbBytes("-- swirl\n"));
  ASSERT_TRUE(Export(b));
  CBrushInfo first, second;
  ASSERT_TRUE(Import(first));
  ASSERT_TRUE(Import(second));
  EXPECT_EQ(first.property.scriptFile, L"swirl.lua");
  EXPECT_EQ(second.property.scriptFile, L"swirl_2.lua");
  EXPECT_EQ(Files("dst/brush_script"), (std::vector<std::string>{"swirl.lua", "swirl_2.lua"}));
  EXPECT_EQ(dir.Read("dst/brush_script/swirl_2.lua"), VlbBytes("-- swirl\n"));
}

// Only a mark other than 12345 refuses a file; short entries count as missing.
TEST_F(VlbFile, FormatMarkAndVersion) {
  CBrushInfo bitmap;
  bitmap.SetType(kelm::BRUSH_BITMAP);
  // What becomes of option2 shows which version the reader assumed. Under version 1 the 3 is kept,
  // and without a usable version entry slot 2 ends up as 50.
  const std::string oldRows = "<?xml version=\"1.0\" ?><Brush type=\"bitmap\" name=\"old\" option2=\"3\"/>";
  // The short entries hold one byte where a full number takes four. The short mark is 0x39, the
  // low byte of 12345, and the file is accepted just as if the mark were absent.
  const struct {
    const char* what;
    VlbEntries entries;
    bool ok;
    int slot2;  // -1: the brush stays untouched
  } cases[] = {
      {"mark 12344", {{"_Version_", VlbInt32(1)}, {"_Property_", oldRows}, {"_BrushFormat_", VlbInt32(12344)}}, false, -1},
      {"no mark, no version", {{"_Property_", oldRows}}, true, 50},
      {"version 1", {{"_Version_", VlbInt32(1)}, {"_Property_", oldRows}, {"_BrushFormat_", VlbInt32(12345)}}, true, 3},
      {"short version", {{"_Version_", "\1"}, {"_Property_", oldRows}}, true, 50},
      {"short mark", {{"_Property_", oldRows}, {"_BrushFormat_", "\x39"}}, true, 50},
      {"no brush element", {{"_Version_", VlbInt32(1)}, {"_Property_", "<?xml version=\"1.0\" ?><Pen/>"}}, true, -1},
      {"broken XML", {{"_Version_", VlbInt32(1)}, {"_Property_", "<Brush type='bitmap' name='x'"}}, true, -1},
      {"empty brush text", {{"_Version_", VlbInt32(1)}, {"_Property_", ""}}, true, -1},
  };
  for (const auto& c : cases) {
    WriteVlb(dir.Wide("m.vlb"), c.entries);
    CBrushInfo b;
    b.name = L"untouched";
    // A true result does not mean that a brush was read. Broken or empty brush text also returns
    // true and leaves the brush as it was, which is why the name is checked separately.
    EXPECT_EQ(Import(b, "m.vlb"), c.ok) << c.what;
    if (c.slot2 < 0) {
      EXPECT_EQ(b.name, L"untouched") << c.what;
    } else {
      EXPECT_EQ(b.name, L"old") << c.what;
      EXPECT_EQ(b.property.value[2], c.slot2) << c.what;
    }
  }
  CBrushInfo b;
  EXPECT_FALSE(CDizovFileVLB::Import(dir.Wide("none.vlb"), &b, L"", L""));
  // The file m.vlb from the last case is still there and was accepted with a real brush, so the
  // null pointer is what makes this call fail.
  EXPECT_FALSE(CDizovFileVLB::Import(dir.Wide("m.vlb"), nullptr, L"", L""));
}

// Names in a brush file come from outside: whatever they hold, files land only in the three
// folders, under the last part of the name.
TEST_F(VlbFile, ImportWritesNothingOutsideItsFolders) {
  // Both kinds of slash end a folder part, so "a\\..\\..\\b.png" is installed as b.png. The empty
  // name, ".", ".." and "d/" have no usable last part and install nothing, which leaves four files
  // from eight names.
  const char* names[] = {"../x.png", "/abs/y.png", "a\\..\\..\\b.png", "", ".", "..", "sub/../../c.png", "d/"};
  CBrushInfo u;
  u.SetType(kelm::BRUSH_UNIFIED);
  u.unified.stroke[1].enabled = true;
  u.unified.stroke[2].enabled = true;
  for (size_t i = 0; i < std::size(names); ++i) {
    kelm::CBrushUnifiedTip* t = u.unified.stroke[0].TipAlloc(int(i));
    t->type = kelm::CBrushUnifiedTip::TYPE_BMP;
    t->file = kelm::utf8_to_unicode(names[i]);
  }
  u.unified.stroke[0].textureEnabled = true;
  u.unified.stroke[0].textureFile = L"../../t.png";
  u.unified.stroke[1].textureEnabled = true;
  u.unified.stroke[1].textureFile = L"..";
  u.unified.stroke[2].textureEnabled = true;
  u.unified.stroke[2].textureFile = L"/etc/passwd";
  VlbEntries entries = {{"_Version_", VlbInt32(1)}, {"_Property_", VlbBrushText(u)}};
  // The entries are added by hand, which gives each name some bytes to install without a source
  // file having to exist under it.
  for (size_t i = 0; i < std::size(names); ++i) entries.push_back({CDizovFileVLB::ImageFileStr(0, int(i)), "tip"});
  for (int s = 0; s < 3; ++s) entries.push_back({CDizovFileVLB::TextureFileStr(s), "tex"});
  CBrushInfo script;
  script.SetType(kelm::BRUSH_PROGRAM);
  script.property.scriptFile = L"../../evil.lua";
  WriteVlb(dir.Wide("u.vlb"), entries);
  WriteVlb(dir.Wide("s.vlb"), {{"_Property_", VlbBrushText(script)}, {"_BrushScript_", "x"}});
  // The snapshot is taken after both containers are written, so they do not count as files added
  // by the import.
  const std::set<std::string> before = Tree();

  CBrushInfo b, s;
  EXPECT_TRUE(Import(b, "u.vlb"));
  EXPECT_TRUE(Import(s, "s.vlb"));
  std::set<std::string> added;
  for (const std::string& f : Tree()) {
    if (before.count(f) == 0) added.insert(f);
  }
  EXPECT_EQ(added, (std::set<std::string>{"dst/brush_bitmap/x.png", "dst/brush_bitmap/y.png",
                                          "dst/brush_bitmap/b.png", "dst/brush_bitmap/c.png",
                                          "dst/brush_texture/t.png", "dst/brush_texture/passwd",
                                          "dst/brush_script/evil.lua"}));
  // The names inside the brush are shortened as well, so that it refers to the file as installed
  // and not to the path it arrived with.
  EXPECT_EQ(b.unified.stroke[0].tips[0].file, L"x.png");
  EXPECT_EQ(b.unified.stroke[0].tips[2].file, L"b.png");
  EXPECT_EQ(s.property.scriptFile, L"evil.lua");
  EXPECT_EQ(b.unified.stroke[2].textureFile, L"passwd");
}

TEST_F(VlbFile, ExportReportsWriteFailures) {
  CBrushInfo b = RichUnifiedBrush();
  dir.Write("b.vlb", VlbBytes("old"));
  // The hook refuses the write step and lets the others pass, so Export gets as far as writing and
  // fails there. It is taken out again before the checks, because the second export below has to
  // be able to write.
  const kelm::TFileHook old = kelm::NSetFileHook([](kelm::TFileStep step, int64_t) {
    return step != kelm::TFileStep::kWrite;
  });
  const bool ok = Export(b);
  kelm::NSetFileHook(old);
  EXPECT_FALSE(ok);
  // A failed export leaves the earlier file at that path with its old content.
  EXPECT_EQ(dir.Read("b.vlb"), VlbBytes("old"));
  EXPECT_FALSE(CDizovFileVLB::Export(dir.Wide("no/such/folder/b.vlb"), &b, L"", L""));

  ASSERT_TRUE(Export(b));
  CBrushInfo back;
  ASSERT_TRUE(Import(back));
  ExpectSameBrush(b, back, false, "rich unified brush file");
}

// Damaged copies of a good file: cut at many lengths and with bytes changed. None may crash or
// write outside the three folders.
TEST_F(VlbFile, DamagedFilesStayInsideTheFolders) {
  CBrushInfo u = RichUnifiedBrush();
  dir.Write("src/brush_texture/paper \xF0\x9F\x93\x84.png", VlbBytes("paper"));
  fs::create_directories(dir.Path("src/brush_bitmap/tips"));
  dir.Write("src/brush_bitmap/tips/leaf.png", VlbBytes("leaf"));
  ASSERT_TRUE(Export(u));
  const VlbTestBytes good = dir.Read("b.vlb");
  const std::set<std::string> before = Tree();
  // The fixed seed makes the damage repeat from run to run. The generator's sequence is set by the
  // C++ standard but the distribution's mapping is not, so another standard library may pick other
  // lengths and positions.
  std::mt19937 rng(92);
  for (int round = 0; round < 160; ++round) {
    VlbTestBytes bad = good;
    // Even rounds cut the file at any length from 0 to the full size, so an empty file and an
    // undamaged one are both possible. Odd rounds overwrite 1 to 7 bytes, for example 2 in round 1
    // and 7 in round 13, and the same position may be picked twice.
    if (round % 2 == 0) {
      bad.resize(std::uniform_int_distribution<size_t>(0, good.size())(rng));
    } else {
      for (int k = 0; k < 1 + round % 7; ++k) {
        bad[std::uniform_int_distribution<size_t>(0, bad.size() - 1)(rng)] = uint8_t(rng());
      }
    }
    dir.Write("bad.vlb", bad);
    CBrushInfo b;
    // The result is ignored on purpose: a damaged file may still be readable, so either answer is
    // acceptable. What counts is where files appear.
    Import(b, "bad.vlb");
    for (const std::string& f : Tree()) {
      // The target is not emptied between rounds, so files from earlier rounds are checked again.
      // The file bad.vlb is the test's own and was written after the snapshot.
      if (before.count(f) == 0 && f != "bad.vlb") {
        ASSERT_EQ(f.rfind("dst/", 0), 0u) << f;
        // Two slashes mean a file directly inside one of the target's folders, as in
        // "dst/brush_bitmap/leaf.png". A carried subfolder would make three.
        ASSERT_EQ(std::count(f.begin(), f.end(), '/'), 2) << f;
      }
    }
  }
}

// A switched-off sub-stroke leaves no element: the files of the ones after it travel under the
// place they take when read.
TEST_F(VlbFile, FilesFollowTheirSubStrokePastASwitchedOffOne) {
  // Sub-stroke 1 is left switched off but still gets a tip and a texture, so its files would be
  // noticed if they travelled. Sub-stroke 2 is written without it and comes back as sub-stroke 1,
  // which is where the checks look for on.png and ontex.png.
  CBrushInfo u;
  u.SetType(kelm::BRUSH_UNIFIED);
  u.unified.stroke[2].enabled = true;
  for (int s : {1, 2}) {
    auto& st = u.unified.stroke[size_t(s)];
    st.tips[0].type = kelm::CBrushUnifiedTip::TYPE_BMP;
    st.tips[0].file = s == 1 ? L"off.png" : L"on.png";
    st.textureEnabled = true;
    st.textureFile = s == 1 ? L"offtex.png" : L"ontex.png";
  }
  for (const char* f : {"brush_bitmap/off.png", "brush_bitmap/on.png", "brush_texture/offtex.png", "brush_texture/ontex.png"}) {
    // Each file contains its own path, so the last check can tell that on.png was installed with
    // its own bytes and not with those of off.png.
    dir.Write(std::string("src/") + f, VlbBytes(f));
  }
  ASSERT_TRUE(Export(u));
  CBrushInfo back;
  ASSERT_TRUE(Import(back));
  EXPECT_EQ(back.unified.stroke[1].tips[0].file, L"on.png");
  EXPECT_EQ(back.unified.stroke[1].textureFile, L"ontex.png");
  EXPECT_EQ(Files("dst/brush_bitmap"), (std::vector<std::string>{"on.png"}));
  EXPECT_EQ(Files("dst/brush_texture"), (std::vector<std::string>{"ontex.png"}));
  EXPECT_EQ(dir.Read("dst/brush_bitmap/on.png"), VlbBytes("brush_bitmap/on.png"));
}

}  // namespace
