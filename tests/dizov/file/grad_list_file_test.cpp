// The gradient list and the single-gradient file: saved defaults, import names, positions and
// damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "dizov/file/grad_list_file.h"
#include "dizov/file/res_xml_file.h"
#include "kelm/base/charcode.h"
#include "kelm/fill/grad_map_preset.h"

namespace {

using kelm::CDizovFileGrad;
using kelm::CGradMapMaker;

// Put before each handwritten text, so the tables below start at the top element.
const std::string kGradListHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n";

std::vector<uint8_t> GradListBytes(const std::string& s) { return {s.begin(), s.end()}; }

// Collects the working names from Prop(), not the saved ones in PropSrc().
std::vector<std::wstring> GradNames(const std::vector<CGradMapMaker>& list) {
  std::vector<std::wstring> names;
  for (const CGradMapMaker& g : list) names.push_back(g.Prop().name);
  return names;
}

// A gradient that never took a default.
CGradMapMaker GradFresh(const wchar_t* name) {
  CGradMapMaker g = kelm::CGradMapPreset::ForeBG(name);
  g.SetHasDefault(false);
  return g;
}

// A gradient edited after its default was taken: working and saved state differ.
CGradMapMaker GradEdited(const wchar_t* name, const wchar_t* savedName) {
  // The order matters. The default is taken while the gradient still has savedName and its preset
  // repeat, and the edits after it reach only the working state. PropSrc() therefore keeps the old
  // values while Prop() holds the new name and repeat 5.
  CGradMapMaker g = kelm::CGradMapPreset::BarberPole(savedName);
  g.SetAsDefault();
  g.SetHasDefault(true);
  g.Prop().name = name;
  g.Prop().repeat = 5;
  g.SetImportFileName(L"from.vlg");
  return g;
}

TEST(GradListFile, SaveTakesMissingDefaultsAndTheListRoundTrips) {
  velmio_test::TempFolder dir("grad_list_rt");
  std::vector<CGradMapMaker> list = {GradFresh(L"fresh \U0001F305"),
                                     GradEdited(L"edited", L"saved")};
  ASSERT_FALSE(list[0].HasDefault());
  // Changed while there is no default yet, so the saved copy can show 40 after reading only if
  // saving took the default from the current state.
  list[0].Prop().hue = 40;
  const std::wstring path = dir.Wide("grad.xml");
  ASSERT_TRUE(CDizovFileGrad::SaveList(path, list));
  // Saving also updates the caller's list: the entry in memory now has its default, not just the
  // one in the file.
  EXPECT_TRUE(list[0].HasDefault());
  EXPECT_FALSE(list[0].Changed());

  // The entry already in the list must disappear: a size of 2 after opening shows that OpenList
  // replaces the contents and doesn't append.
  std::vector<CGradMapMaker> back = {kelm::CGradMapPreset::Stripe(L"old")};
  CDizovFileGrad::OpenList(path, back);
  ASSERT_EQ(back.size(), 2u);
  // The fresh gradient's saved copy is its state at saving; the edited one keeps its own.
  EXPECT_EQ(back[0].PropSrc().name, L"fresh \U0001F305");
  EXPECT_EQ(back[0].PropSrc().hue, 40);
  EXPECT_FALSE(back[0].Changed());
  EXPECT_EQ(back[1].Prop().name, L"edited");
  EXPECT_EQ(back[1].Prop().repeat, 5);
  EXPECT_EQ(back[1].PropSrc().name, L"saved");
  // The preset's repeat from before the edit to 5, so saving did not overwrite a default that
  // already existed.
  EXPECT_EQ(back[1].PropSrc().repeat, 1);
  EXPECT_TRUE(back[1].Changed());
  EXPECT_EQ(back[1].ImportFileName(), L"from.vlg");
  EXPECT_EQ(back[1].Anchors().size(), list[1].Anchors().size());
}

TEST(GradListFile, ExportDropsTheImportNameAndImportSetsItsOwn) {
  velmio_test::TempFolder dir("grad_vlg");
  const CGradMapMaker sunset = GradEdited(L"sunset", L"sunset0");
  CGradMapMaker fresh = GradFresh(L"fresh");
  ASSERT_TRUE(CDizovFileGrad::ExportVLG(dir.Wide("a.vlg"), sunset));
  ASSERT_TRUE(CDizovFileGrad::ExportVLG(dir.Wide("f.vlg"), fresh));
  EXPECT_EQ(sunset.ImportFileName(), L"from.vlg");
  EXPECT_FALSE(fresh.HasDefault()) << "export works on a copy";
  // The copy has a name that was unknown at export. An import name of "b.vlg" can therefore come
  // only from the path being read, not from the contents.
  std::filesystem::copy_file(dir.Path("a.vlg"), dir.Path("b.vlg"));

  // The position is the index the new gradient will have: 0 puts it in front, 1 between the two,
  // and 2, the size of the list, at the end.
  const struct {
    const char* file;
    int position;
    std::vector<std::wstring> names;
  } cases[] = {
      {"b.vlg", 0, {L"sunset", L"x", L"y"}},
      {"b.vlg", 1, {L"x", L"sunset", L"y"}},
      {"b.vlg", 2, {L"x", L"y", L"sunset"}},
      {"f.vlg", 2, {L"x", L"y", L"fresh"}},
  };
  for (const auto& c : cases) {
    std::vector<CGradMapMaker> list = {kelm::CGradMapPreset::Stripe(L"x"),
                                       kelm::CGradMapPreset::Stripe(L"y")};
    ASSERT_TRUE(CDizovFileGrad::ImportVLG(dir.Wide(c.file), list, c.position)) << c.file;
    EXPECT_EQ(GradNames(list), c.names) << c.file << " at " << c.position;
    const CGradMapMaker& got = list[size_t(c.position)];
    EXPECT_EQ(got.ImportFileName(), kelm::utf8_to_unicode(c.file));
    // The imported state is its own default, whatever the file held.
    EXPECT_TRUE(got.HasDefault());
    // The exported sunset had a saved name and repeat unlike its working ones, so an unchanged
    // state here means the import replaced the saved copy.
    EXPECT_FALSE(got.Changed());
  }
}

// Texts of list files and single-gradient files, read into a list of two.
TEST(GradListFile, ReadingFilesAtTheEdges) {
  const std::string g = "<Gradient><Prop name=\"g1\"/></Gradient>";
  // The name is read before the hue fails to convert, which is why a gradient called "bad" can
  // still appear in a list.
  const std::string bad = "<Gradient><Prop name=\"bad\" hue=\"x\"/></Gradient>";
  // Both readers get the same texts, though they look in different places: OpenList takes
  // gradients inside Gradients, while ImportVLG takes the first one directly under Root. They also
  // differ on failure. A missing file leaves the list alone in both, but text that can't be parsed
  // empties the list for OpenList and changes nothing for ImportVLG. After a damaged number
  // OpenList keeps what it has read and skips the rest, so g, bad, g gives two entries, whereas
  // ImportVLG inserts nothing.
  const struct {
    const char* what;
    std::string text;  // null-free; empty: no file
    std::vector<std::wstring> list;  // after OpenList
    std::vector<std::wstring> imported;  // after ImportVLG at position 1
  } cases[] = {
      {"no file", "", {L"x", L"y"}, {L"x", L"y"}},
      {"empty Gradients", "<Root><Gradients/></Root>", {}, {L"x", L"y"}},
      {"no Gradients", "<Root>" + g + "</Root>", {}, {L"x", L"g1", L"y"}},
      {"two gradients; a single-gradient file takes only the first",
       "<Root>" + g + "<Gradient><Prop name=\"g2\"/></Gradient><Gradients>" + g + g + "</Gradients></Root>",
       {L"g1", L"g1"}, {L"x", L"g1", L"y"}},
      {"a damaged number ends the list with the gradient as read",
       "<Root>" + bad + "<Gradients>" + g + bad + g + "</Gradients></Root>", {L"g1", L"bad"},
       {L"x", L"y"}},
      {"not XML", "<Root><Gradients>", {}, {L"x", L"y"}},
      {"another top element", "<Gradients>" + g + "</Gradients>", {}, {L"x", L"y"}},
  };
  velmio_test::TempFolder dir("grad_list_edges");
  for (const auto& c : cases) {
    // An empty text selects a path that is never written, which makes the missing-file case.
    const std::wstring path = c.text.empty() ? dir.Wide("none.xml")
                                             : dir.Write("g.xml", GradListBytes(kGradListHead + c.text));
    for (const bool import : {false, true}) {
      std::vector<CGradMapMaker> list = {kelm::CGradMapPreset::Stripe(L"x"),
                                         kelm::CGradMapPreset::Stripe(L"y")};
      if (import) {
        CDizovFileGrad::ImportVLG(path, list, 1);
      } else {
        CDizovFileGrad::OpenList(path, list);
      }
      EXPECT_EQ(GradNames(list), import ? c.imported : c.list) << c.what << (import ? " import" : " list");
    }
  }
}

TEST(GradListFile, OversizedListsAreRefused) {
  std::string text = kGradListHead + "<Root><Gradients>";
  // The bound is inclusive, so the file holds one gradient more than the limit, the smallest count
  // that must be refused.
  for (int i = 0; i <= kelm::kResMaxListItems; ++i) text += "<Gradient/>";
  velmio_test::TempFolder dir("grad_list_big");
  const std::wstring path = dir.Write("g.xml", GradListBytes(text + "</Gradients></Root>"));
  // Starts with three entries to show that a refused file leaves an empty list, neither the old
  // contents nor the items up to the limit.
  std::vector<CGradMapMaker> list(3);
  std::string error;
  CDizovFileGrad::OpenList(path, list, &error);
  EXPECT_TRUE(list.empty());
  EXPECT_NE(error.find("more than"), std::string::npos) << error;
}

}  // namespace
