// The fast incremental save, judged by the stored entries an outside reader finds: unchanged
// layers must be copies of the previous file's entries (same stored bytes, new index), edited
// and new layers written afresh, and anything doubtful must end in a full save, never in stale
// pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "dizov/file/vli_pack.h"
#include "dizov/file/vlp_fast.h"
#include "vlp_fixture.h"

namespace {

using namespace velmio_test;
using kelm::CDizovFileVLP;
using kelm::CDizovFileVLPFast;

class VlpFast : public VlpFolderTest {
 public:
  VlpFast() : VlpFolderTest("vlp_fast") {}

  void PlainSave(Doc& d, const std::string& name) {
    kelm::CVLISaveInfo info;
    ASSERT_TRUE(CDizovFileVLP::Save(&d.engine, dir.Wide(name), &info));
  }
  // The first form into the test folder; the output's file name.
  std::string FastSave(Doc& d, const std::string& previous, CDizovFileVLPFast::SaveInfo& info, bool expect = true) {
    std::wstring output;
    EXPECT_EQ(CDizovFileVLPFast::Save(&d.engine, &info, dir.Wide(previous), dir.WidePrefix(), &output), expect);
    return std::filesystem::path(kelm::unicode_to_utf8(output)).filename().string();
  }
  ::testing::AssertionResult ReopensAs(Doc& d, const std::string& name) {
    Doc back;
    kelm::CVLIOpenInfo open;
    if (!CDizovFileVLP::Open(&back.engine, dir.Wide(name), nullptr, &open, nullptr))
      return ::testing::AssertionFailure() << name << " does not open";
    return SameDocument(d.engine, back.engine);
  }
};

TEST_F(VlpFast, SecondSaveCopiesEveryUnchangedEntry) {
  Doc d;
  BuildRich(d);
  d.engine.SetCreateTime(1700000000);
  PlainSave(d, "a.vlp");
  // Paint one layer without marking it: only a copy of the stored entry keeps the old pixels.
  Paint(*d.L(2), 77);
  CDizovFileVLPFast::SaveInfo info;
  const std::string out = FastSave(d, "a.vlp", info);
  const size_t cut = out.find('_', 4);
  EXPECT_TRUE(out.rfind("tmp_", 0) == 0 && cut != std::string::npos && out.size() > cut + 5 &&
              out.find_first_not_of("0123456789", 4) == cut &&
              out.find_first_not_of("0123456789", cut + 1) == out.size() - 4 && out.ends_with(".vlp"))
      << out;
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.vlp", out, "work"}));
  EXPECT_EQ(info.stepTimes.size(), 4u);
  // Every layer but the vector one: folders and pen layers are matched too, with nothing to copy.
  EXPECT_EQ(info.layerTimes.size(), 6u);
  EXPECT_EQ(info.openInfo.layerTimes.size(), size_t(d.engine.LayerNum()));

  const PackedEntries before = ReadPacked(dir.Wide("a.vlp")), after = ReadPacked(dir.Wide(out));
  int layerEntries = 0;
  for (const auto& [name, entry] : before) {
    if (name.rfind("layer", 0) != 0 || (name.find("img") == std::string::npos && name.find("mask") == std::string::npos)) continue;
    ++layerEntries;
    ASSERT_EQ(after.count(name), 1u) << name;
    EXPECT_EQ(after.at(name), entry) << name;
  }
  EXPECT_EQ(layerEntries, 5);  // four images and one mask
  d.L(2)->img32.Clear();
  Paint(*d.L(2), 3);  // what BuildRich painted, and the file still holds
  FlatCell(*d.L(2));
  EXPECT_TRUE(ReopensAs(d, out));
}

TEST_F(VlpFast, MovedLayerTakesItsEntriesToTheNewIndex) {
  Doc d;
  BuildPainted(d, 5, 1);  // masks on the layers at 1 and 3
  PlainSave(d, "a.vlp");
  d.engine.layers.insert(1, 3);
  CDizovFileVLPFast::SaveInfo info;
  const std::string out = FastSave(d, "a.vlp", info);
  const PackedEntries a = ReadPacked(dir.Wide("a.vlp")), b = ReadPacked(dir.Wide(out));
  struct Row {
    const char* now;
    const char* was;
  };
  const Row rows[] = {
      {"layer0img", "layer0img"}, {"layer1img", "layer3img"}, {"layer1mask", "layer3mask"},
      {"layer2img", "layer1img"}, {"layer2mask", "layer1mask"}, {"layer3img", "layer2img"},
      {"layer4img", "layer4img"},
  };
  for (const Row& r : rows) {
    ASSERT_EQ(b.count(r.now), 1u) << r.now;
    EXPECT_EQ(b.at(r.now), a.at(r.was)) << r.now << " from " << r.was;
  }
  EXPECT_EQ(b.count("layer3mask"), 0u);  // the layer now at 3 never had a mask
  EXPECT_EQ(b.count("layer0mask") + b.count("layer4mask"), 0u);
  EXPECT_EQ(info.layerTimes.size(), 5u);
  EXPECT_TRUE(ReopensAs(d, out));
}

TEST_F(VlpFast, AddedLayersAreWrittenAndDeletedOnesLeaveNothing) {
  Doc d;
  BuildPainted(d, 4, 2);
  PlainSave(d, "a.vlp");
  d.engine.RemoveLayer(1);
  kelm::CDizovLayer* added = d.Add(kelm::LAYER_8BPP, 50, L"added");
  Paint(*added, 50);
  added->SetEdited(false);  // not marked: the missing id alone makes it written
  CDizovFileVLPFast::SaveInfo info;
  const std::string out = FastSave(d, "a.vlp", info);
  EXPECT_EQ(info.layerTimes.size(), 3u);
  const PackedEntries a = ReadPacked(dir.Wide("a.vlp")), b = ReadPacked(dir.Wide(out));
  const int at = d.engine.FindLayerIndexByID(50);
  const std::string name = "layer" + std::to_string(at) + "img";
  ASSERT_EQ(b.count(name), 1u);
  for (const auto& [old, entry] : a) EXPECT_FALSE(entry == b.at(name)) << old;
  int images = 0;
  for (const auto& [n, entry] : b) images += n.find("img") != std::string::npos && n.rfind("layer", 0) == 0;
  EXPECT_EQ(images, 4);
  EXPECT_TRUE(ReopensAs(d, out));
}

// Whatever makes the previous file doubtful ends in a full save of the present pixels.
TEST_F(VlpFast, DoubtfulPreviousFileGivesAFullSave) {
  struct Row {
    const char* what;
    std::function<void(VlpFast&)> spoil;
  };
  const Row rows[] = {
      {"one byte short", [](VlpFast& t) { std::filesystem::resize_file(t.dir.Path("a.vlp"), std::filesystem::file_size(t.dir.Path("a.vlp")) - 1); }},
      {"not a packed file", [](VlpFast& t) { t.dir.Write("a.vlp", {'j', 'u', 'n', 'k'}); }},
      {"image entry renamed",
       [](VlpFast& t) {
         TempFolder::Bytes b = t.dir.Read("a.vlp");
         const std::string key = "layer0img";
         auto it = std::find_end(b.begin(), b.end(), key.begin(), key.end());  // the entry, not the description
         ASSERT_NE(it, b.end());
         it[5] = 'X';
         t.dir.Write("a.vlp", b);
       }},
      // The same layer ids, other pixels: a file of another document, saved over by Save As.
      {"another document",
       [](VlpFast& t) {
         Doc other;
         BuildPainted(other, 3, 9);
         other.engine.SetCreateTime(1600000000);
         t.PlainSave(other, "a.vlp");
       }},
  };
  for (const Row& r : rows) {
    Doc d;
    BuildPainted(d, 3, 5);
    PlainSave(d, "a.vlp");
    r.spoil(*this);
    CDizovFileVLPFast::SaveInfo info;
    const std::string out = FastSave(d, "a.vlp", info);
    EXPECT_TRUE(info.layerTimes.empty()) << r.what;
    EXPECT_TRUE(ReopensAs(d, out)) << r.what;
    std::filesystem::remove(dir.Path(out));
  }
}

TEST_F(VlpFast, PreviousPathAsOutputWritesNothing) {
  Doc d;
  BuildPainted(d, 2, 1);
  PlainSave(d, "a.vlp");
  const TempFolder::Bytes bytes = dir.Read("a.vlp");
  d.L(0)->Edit();
  CDizovFileVLPFast::SaveInfo info;
  EXPECT_FALSE(CDizovFileVLPFast::Save(&d.engine, &info, dir.Wide("a.vlp"), dir.Wide("x.vli"), dir.Wide("x.vlibin"),
                                       dir.Wide("a.vlp")));
  EXPECT_EQ(dir.Read("a.vlp"), bytes);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.vlp", "work"}));
  EXPECT_TRUE(info.stepTimes.empty());
  EXPECT_TRUE(d.L(0)->IsEdited());
}

TEST_F(VlpFast, MissingPreviousFileIsAPlainSave) {
  Doc d;
  BuildPainted(d, 2, 1);
  CDizovFileVLPFast::SaveInfo info;
  const std::string out = FastSave(d, "missing.vlp", info);
  EXPECT_TRUE(info.stepTimes.empty());
  EXPECT_TRUE(CDizovFileVLP::IsValidStrict(dir.Wide(out)));
  EXPECT_TRUE(ReopensAs(d, out));
}

// A failed fast save keeps the marks: the next one writes the edited layer again instead of
// copying the entry that predates the edit.
TEST_F(VlpFast, FailedSaveKeepsTheMarksForTheNextOne) {
  Doc d;
  BuildPainted(d, 3, 1);
  PlainSave(d, "a.vlp");
  Paint(*d.L(0), 99);
  d.L(0)->Edit();
  CDizovFileVLPFast::SaveInfo failed;
  EXPECT_FALSE(CDizovFileVLPFast::Save(&d.engine, &failed, dir.Wide("a.vlp"), dir.Wide("x.vli"), dir.Wide("x.vlibin"),
                                       dir.Wide("none/x.vlp")));
  EXPECT_TRUE(d.L(0)->IsEdited());
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.vlp", "work"}));
  EXPECT_EQ(failed.stepTimes.size(), 3u);  // read, write, merge
  CDizovFileVLPFast::SaveInfo info;
  const std::string out = FastSave(d, "a.vlp", info);
  EXPECT_FALSE(d.L(0)->IsEdited());
  EXPECT_EQ(info.layerTimes.size(), 2u);
  EXPECT_TRUE(ReopensAs(d, out));
}

TEST_F(VlpFast, SaveOverReplacesTheTargetInPlace) {
  Doc d;
  BuildPainted(d, 3, 1);
  CDizovFileVLPFast::SaveInfo first;
  ASSERT_TRUE(CDizovFileVLPFast::SaveOver(&d.engine, &first, dir.Wide("a.vlp")));  // no file yet
  EXPECT_TRUE(first.stepTimes.empty());
  const PackedEntries a = ReadPacked(dir.Wide("a.vlp"));
  Paint(*d.L(1), 42);
  d.L(1)->Edit();
  CDizovFileVLPFast::SaveInfo info;
  ASSERT_TRUE(CDizovFileVLPFast::SaveOver(&d.engine, &info, dir.Wide("a.vlp")));
  EXPECT_EQ(info.layerTimes.size(), 2u);
  EXPECT_EQ(dir.List(), (std::vector<std::string>{"a.vlp", "work"}));
  EXPECT_TRUE(WorkEmpty());
  const PackedEntries b = ReadPacked(dir.Wide("a.vlp"));
  EXPECT_EQ(b.at("layer0img"), a.at("layer0img"));
  EXPECT_FALSE(b.at("layer1img") == a.at("layer1img"));
  EXPECT_TRUE(ReopensAs(d, "a.vlp"));
}

}  // namespace
