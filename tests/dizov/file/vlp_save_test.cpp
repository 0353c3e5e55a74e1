// The packed save of whole documents: what the file holds as an outside reader sees it, what a
// failed save leaves behind, the C locale, and opening without reading the binary part.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>
#include <vector>

#include "dizov/file/vli_pack.h"
#include "kelm/image/img_32.h"
#include "tests/support/requires.h"
#include "vlp_fixture.h"

namespace {

using namespace velmio_test;
using kelm::CDizovFileVLP;

class VlpSave : public VlpFolderTest {
 public:
  VlpSave() : VlpFolderTest("vlp_save") {}
};

TEST_F(VlpSave, WholeDocumentReadsBackAndPassesTheOutsideReader) {
  Doc d;
  BuildRich(d);
  d.L(0)->Edit();
  kelm::CVLISaveInfo info;
  const std::wstring path = dir.Wide("doc.vlp");
  ASSERT_TRUE(CDizovFileVLP::Save(&d.engine, path, &info));
  EXPECT_EQ(info.error, 0);
  EXPECT_TRUE(WorkEmpty());
  EXPECT_TRUE(CDizovFileVLP::IsValidStrict(path));
  for (int i = 0; i < d.engine.LayerNum(); ++i) EXPECT_FALSE(d.L(i)->IsEdited()) << i;

  const PackedEntries entries = ReadPacked(path);
  for (const char* name : {"layer0img", "layer1img", "layer2img", "layer2mask", "layer4img"}) {
    EXPECT_EQ(entries.count(name), 1u) << name;
  }
  Doc back;
  kelm::CVLIOpenInfo open;
  ASSERT_TRUE(CDizovFileVLP::Open(&back.engine, path, nullptr, &open, nullptr));
  EXPECT_TRUE(SameDocument(d.engine, back.engine));
  EXPECT_TRUE(open.missingLayers.empty());
  EXPECT_TRUE(WorkEmpty());  // the temporary description is gone too
}

TEST_F(VlpSave, MergedImageOfOneOpaqueLayer) {
  Doc d(300, 200);
  kelm::CDizovLayer* l = d.Add(kelm::LAYER_32BPP, 1, L"one");
  for (int r = 0; r < l->img32.Rows(); ++r)
    for (int c = 0; c < l->img32.Columns(); ++c) l->img32.SetTileColor(c, r, kelm::TBpp32{10, 20, 30, 255});
  l->img32.PixelSet(299, 199, kelm::TBpp32{200, 100, 50, 255});
  kelm::CVLISaveInfo info;
  ASSERT_TRUE(CDizovFileVLP::Save(&d.engine, dir.Wide("one.vlp"), &info));
  kelm::CImage32 merged;
  ASSERT_TRUE(CDizovFileVLP::OpenMerged(&merged, dir.Wide("one.vlp")));
  ASSERT_EQ(merged.Width(), 300);
  ASSERT_EQ(merged.Height(), 200);
  EXPECT_EQ(merged.PixelGet(0, 0), (kelm::TBpp32{10, 20, 30, 255}));
  EXPECT_EQ(merged.PixelGet(299, 199), (kelm::TBpp32{200, 100, 50, 255}));
  EXPECT_FALSE(CDizovFileVLP::OpenMerged(&merged, dir.Wide("missing.vlp")));
}

// Fails the n-th rename of the process from now on (0: none).
int g_failRename = 0;
bool FailNthRename(kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kRename || --g_failRename != 0; }
bool FailWrites(kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kWrite; }

// Whatever fails, the previous file stays byte for byte, the layers keep their edited marks (so
// a later save still knows what the file lacks) and no work file is left.
TEST_F(VlpSave, FailedSavesLeaveTheTargetAndTheMarks) {
  struct Row {
    const char* what;
    const char* target;
    kelm::TFileHook hook;
    int renameToFail;
    int error;
  };
  const Row rows[] = {
      {"folder missing", "none/doc.vlp", nullptr, 0, kelm::CVLISaveInfo::kErrorMerge},
      {"disk full", "doc.vlp", FailWrites, 0, kelm::CVLISaveInfo::kErrorLayer},
      // The pair's binary and description are renamed first; the third rename is the target's.
      {"target rename", "doc.vlp", FailNthRename, 3, kelm::CVLISaveInfo::kErrorMerge},
  };
  Doc old;
  BuildPainted(old, 2, 1);
  kelm::CVLISaveInfo first;
  ASSERT_TRUE(CDizovFileVLP::Save(&old.engine, dir.Wide("doc.vlp"), &first));
  const TempFolder::Bytes previous = dir.Read("doc.vlp");
  for (const Row& r : rows) {
    Doc d;
    BuildPainted(d, 3, 2);
    d.L(1)->Edit();
    d.L(2)->SetEdited(false);
    g_failRename = r.renameToFail;
    const kelm::TFileHook saved = kelm::NSetFileHook(r.hook);
    kelm::CVLISaveInfo info;
    const bool ok = CDizovFileVLP::Save(&d.engine, dir.Wide(r.target), &info);
    kelm::NSetFileHook(saved);
    EXPECT_FALSE(ok) << r.what;
    EXPECT_EQ(info.error, r.error) << r.what;
    EXPECT_EQ(dir.Read("doc.vlp"), previous) << r.what;
    EXPECT_TRUE(d.L(1)->IsEdited()) << r.what;
    EXPECT_FALSE(d.L(2)->IsEdited()) << r.what;
    EXPECT_TRUE(WorkEmpty()) << r.what;
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"doc.vlp", "work"})) << r.what;
  }
}

// An edited-only save holds the image entries of the edited and new layers and is whole
// without the others; the check still refuses a save that lacks an entry it should hold.
TEST_F(VlpSave, EditedOnlySaveIsWholeWithoutTheLayersItLeavesOut) {
  struct Row {
    const char* what;
    bool editedOnly;
    bool writeBinaries;
    int newAt;  // a layer new since the last save, -1 for none
    std::vector<std::string> entries;  // the layers' entries in the file; empty: the save fails
  };
  const Row rows[] = {
      {"whole", false, true, -1, {"layer0img", "layer1img", "layer1mask", "layer2img"}},
      {"edited only", true, true, -1, {"layer1img", "layer1mask"}},
      {"edited and new", true, true, 2, {"layer1img", "layer1mask", "layer2img"}},
      {"whole without images", false, false, -1, {}},
      {"edited only without images", true, false, -1, {}},
  };
  Doc old;
  BuildPainted(old, 1, 1);
  kelm::CVLISaveInfo first;
  ASSERT_TRUE(CDizovFileVLP::Save(&old.engine, dir.Wide("doc.vlp"), &first));
  const TempFolder::Bytes previous = dir.Read("doc.vlp");
  for (const Row& r : rows) {
    dir.Write("doc.vlp", previous);
    Doc d;
    BuildPainted(d, 3, 2);
    d.engine.ClearLayerEdited();
    d.L(1)->Edit();
    if (r.newAt >= 0) d.L(r.newAt)->SetNew(true);
    kelm::CVLISaveInfo info;
    info.editedOnly = r.editedOnly;
    info.writeBinaries = r.writeBinaries;
    const std::wstring path = dir.Wide("doc.vlp");
    const bool ok = CDizovFileVLP::Save(&d.engine, path, &info);
    EXPECT_TRUE(WorkEmpty()) << r.what;
    if (r.entries.empty()) {
      EXPECT_FALSE(ok) << r.what;
      EXPECT_EQ(info.error, kelm::CVLISaveInfo::kErrorMergeCheck) << r.what;
      EXPECT_EQ(dir.Read("doc.vlp"), previous) << r.what;
      EXPECT_TRUE(d.L(1)->IsEdited()) << r.what;
      continue;
    }
    ASSERT_TRUE(ok) << r.what;
    EXPECT_EQ(info.error, 0) << r.what;
    std::vector<std::string> layerEntries;
    for (const auto& [name, entry] : ReadPacked(path, r.editedOnly))
      if (name.rfind("layer", 0) == 0) layerEntries.push_back(name);
    EXPECT_EQ(layerEntries, r.entries) << r.what;
    // By the whole-document rule the file lacks what was left out.
    EXPECT_EQ(CDizovFileVLP::IsValidStrict(path), !r.editedOnly) << r.what;
    for (int i = 0; i < d.engine.LayerNum(); ++i) EXPECT_FALSE(d.L(i)->IsEditedOrNew()) << r.what << i;
  }
}

// The locale does not reach the file: under a German locale the same document gives the same
// stored entries and the same description, its update time aside.
TEST_F(VlpSave, GermanLocaleChangesOnlyTheTimes) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  auto save = [&](const char* locale, const std::string& name) {
    const bool set = SaveRichUnder(locale, [&](kelm::CDizovEngine& doc) {
      kelm::CVLISaveInfo info;
      EXPECT_TRUE(CDizovFileVLP::Save(&doc, dir.Wide(name), &info));
    });
    std::vector<char> text;
    int start = 0, end = 0;
    EXPECT_TRUE(CDizovFileVLP::OpenPrepareMem(dir.Wide(name), text, &start, &end));
    std::string description(text.data());
    const size_t a = description.find("<UpdateTime"), b = description.find("/>", a);
    description.erase(a, b - a);
    PackedEntries entries = ReadPacked(dir.Wide(name));
    // The fixture's profile, made by Little CMS, carries the second it was made in.
    EXPECT_EQ(entries.erase("icc_rgb"), 1u);
    return std::make_tuple(set, description, entries);
  };
  const auto c = save("C", "c.vlp");
  const auto de = save("de_DE.UTF-8", "de.vlp");
  ASSERT_TRUE(std::get<0>(de));
  EXPECT_EQ(std::get<1>(c), std::get<1>(de));
  EXPECT_EQ(std::get<2>(c), std::get<2>(de));
  EXPECT_NE(std::get<1>(c).find("rad=\"0.125\""), std::string::npos);  // reals are written
}

// Opening cuts the description out without reading the binary part: a packed file whose binary
// part is 512 MiB (sparse on disk) is prepared without the process growing by anything like it.
TEST_F(VlpSave, PreparingLeavesTheBinaryPartOnDisk) {
  const std::string text = "<Velmio width=\"10\" height=\"10\"/>";
  const uint32_t binary = 512u << 20;
  TempFolder::Bytes header = {'v', 'l', 'i', 'p', 'a', 'c', 'k', 0};
  for (uint32_t v : {0u, uint32_t(text.size()), binary})
    for (int k = 0; k < 4; ++k) header.push_back(uint8_t(v >> (8 * k)));
  header.insert(header.end(), text.begin(), text.end());
  const std::wstring path = dir.Write("big.vlp", header);
  std::filesystem::resize_file(dir.Path("big.vlp"), header.size() + binary);
  ASSERT_TRUE(CDizovFileVLP::IsValid(path));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    std::vector<char> description;
    int start = 0, end = 0;
    const bool ok = CDizovFileVLP::OpenPrepareMem(path, description, &start, &end) &&
                    start == int(20 + text.size()) && end == int(20 + text.size() + binary) &&
                    std::string(description.data()) == text;
    ::getrusage(RUSAGE_SELF, &after);
    const long grownKb = after.ru_maxrss - before.ru_maxrss;
    ::_exit(!ok ? 1 : grownKb > 64 * 1024 ? 2 : 0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not prepared, 2: the binary part was read";
}

}  // namespace
