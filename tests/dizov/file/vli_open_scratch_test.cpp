// Opening keeps the file's layer order whatever the tree looks like, refuses a tree no stack can
// hold, and a failed open of any mode leaves the document exactly as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "doc_fixture.h"

namespace {

using namespace velmio_test;
using namespace kelm;

// One element: name, id, parent id (-1 none) and kind word.
struct ScratchElement {
  const char* name;
  int id, parent;
  const char* type;
};

std::string ScratchDescription(const std::vector<ScratchElement>& layers, int active) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Velmio width=\"64\" height=\"48\" dpi=\"350\">"
                     "<Layers active=\"" + std::to_string(active) + "\">";
  for (const ScratchElement& e : layers) {
    text += std::string("<Layer width=\"64\" height=\"48\" name=\"") + e.name + "\" id=\"" + std::to_string(e.id) +
            "\" parentId=\"" + std::to_string(e.parent) + "\" type=\"" + e.type + "\"/>";
  }
  return text + "</Layers></Velmio>";
}

// The document every failed open must leave alone: two painted layers, one in a folder.
void ScratchTarget(Doc& d) {
  Paint(*d.Add(LAYER_32BPP, 1, L"Keep"), 91);
  CDizovLayer* inner = d.Add(LAYER_8BPP, 2, L"Inner");
  Paint(*inner, 92);
  inner->SetParentID(3);
  d.Add(LAYER_FOLDER, 3, L"Box");
  d.engine.SetDpi(144);
  d.engine.SetActive(1);
}

class VliOpenScratch : public ::testing::Test {
 protected:
  TempFolder folder{"vliscratch"};
  bool OpenDescription(CDizovEngine& doc, const std::string& text, CVLIOpenInfo& info) {
    WriteDocBytes(folder.Wide("t.vli"), text);
    const std::wstring none = folder.Wide("none.vlibin");
    return CDizovFileVLI::Open(doc, folder.Wide("t.vli"), none, 0, 0, nullptr, info, nullptr);
  }
};

// Failed on main: a layer naming a parent that was read before it went directly above that
// parent's top-level entry, so later layers came out below it and the active index named
// another layer.
TEST_F(VliOpenScratch, EveryArrangementKeepsTheFileOrder) {
  struct Row {
    const char* what;
    std::vector<ScratchElement> layers;
    int active;
  } rows[] = {
      {"members below their folder", {{"a", 1, 3, "32bpp"}, {"b", 2, 3, "8bpp"}, {"F", 3, -1, "folder"}, {"c", 4, -1, "1bpp"}}, 1},
      {"folder before its members", {{"F", 1, -1, "folder"}, {"a", 2, 1, "32bpp"}, {"b", 3, 1, "32bpp"}, {"c", 4, -1, "8bpp"}}, 2},
      {"members after another folder's", {{"a", 1, 2, "32bpp"}, {"F", 2, -1, "folder"}, {"G", 3, -1, "folder"}, {"b", 4, 3, "32bpp"}, {"c", 5, 3, "1bpp"}}, 4},
      {"nested folders before members", {{"F", 1, -1, "folder"}, {"G", 2, 1, "folder"}, {"a", 3, 2, "32bpp"}, {"b", 4, 1, "32bpp"}, {"c", 5, -1, "32bpp"}}, 3},
      {"member of a later folder between", {{"F", 1, -1, "folder"}, {"a", 2, 4, "32bpp"}, {"b", 3, 1, "vector"}, {"G", 4, -1, "folder"}}, 2},
  };
  for (const Row& r : rows) {
    for (const bool insert : {false, true}) {
      const std::string what = std::string(r.what) + (insert ? " (inserted)" : "");
      Doc d;
      if (insert) d.Add(LAYER_32BPP, 1, L"Base");
      CVLIOpenInfo info;
      info.insertLayers = insert;
      ASSERT_TRUE(OpenDescription(d.engine, ScratchDescription(r.layers, r.active), info)) << what;
      const int first = insert ? 1 : 0;
      ASSERT_EQ(d.engine.LayerNum(), first + int(r.layers.size())) << what;
      for (size_t k = 0; k < r.layers.size(); ++k) {
        const CDizovLayer* l = d.L(first + int(k));
        EXPECT_EQ(unicode_to_utf8(l->Name()), r.layers[k].name) << what << " slot " << k;
      }
      // The parents are the file's (shifted by the id base when inserting).
      const int shift = insert ? 2 : 0;
      for (size_t k = 0; k < r.layers.size(); ++k) {
        const CDizovLayer* l = d.L(first + int(k));
        EXPECT_EQ(l->ID(), r.layers[k].id + shift) << what << " slot " << k;
        EXPECT_EQ(l->ParentID(), r.layers[k].parent == -1 ? -1 : r.layers[k].parent + shift) << what << " slot " << k;
      }
      const std::string activeName = insert ? r.layers.back().name : r.layers[size_t(r.active)].name;
      EXPECT_EQ(unicode_to_utf8(d.engine.ActiveLayer()->Name()), activeName) << what;
    }
  }
}

// A layer that is its own ancestor cannot be stacked: the open is refused and the document
// keeps everything it had. Failed on main, which cut the loop and opened.
TEST_F(VliOpenScratch, ParentLoopsAreRefusedCleanly) {
  struct Row {
    const char* what;
    std::vector<ScratchElement> layers;
  } rows[] = {
      {"own parent", {{"a", 1, -1, "32bpp"}, {"F", 2, 2, "folder"}}},
      {"two folders in each other", {{"F", 7, 8, "folder"}, {"G", 8, 7, "folder"}}},
      {"three round", {{"a", 1, 3, "32bpp"}, {"F", 2, 4, "folder"}, {"G", 3, 2, "folder"}, {"H", 4, 3, "folder"}}},
      {"loop beside duplicate ids", {{"a", 5, -1, "32bpp"}, {"b", 5, -1, "32bpp"}, {"F", 7, 8, "folder"}, {"G", 8, 7, "folder"}}},
  };
  for (const Row& r : rows) {
    for (const int mode : {0, 1, 2}) {
      const std::string what = std::string(r.what) + " mode " + std::to_string(mode);
      Doc d, reference;
      ScratchTarget(d);
      ScratchTarget(reference);
      std::vector<ScratchElement> layers = r.layers;
      if (mode == 2) {
        // Update in place: the loop is made between the document's own folder and layer.
        layers = {{"Keep", 1, 3, "32bpp"}, {"Box", 3, 1, "folder"}};
      }
      CVLIOpenInfo info;
      info.insertLayers = mode == 1;
      info.updateLayers = mode == 2;
      EXPECT_FALSE(OpenDescription(d.engine, ScratchDescription(layers, 0), info)) << what;
      EXPECT_TRUE(SameDocument(reference.engine, d.engine)) << what;
    }
  }
  // Duplicate ids alone are still repaired, not refused.
  Doc d;
  CVLIOpenInfo info;
  ASSERT_TRUE(OpenDescription(d.engine, ScratchDescription({{"a", 5, -1, "32bpp"}, {"b", 5, -1, "32bpp"}}, 0), info));
  EXPECT_NE(d.L(0)->ID(), d.L(1)->ID());
}

// A layer record that does not decode, in every kind that has one, refuses a plain, an inserting
// and an updating open alike, with the document as it was. Failed on main: the plain open had
// reset the document, the others had added or resized layers before the bad record.
TEST_F(VliOpenScratch, DamagedRecordInEveryKindChangesNothing) {
  const TLayerType kinds[] = {LAYER_64BPP, LAYER_32BPP, LAYER_8BPP, LAYER_1BPP, LAYER_TEXT};
  for (const TLayerType kind : kinds) {
    // The source: a good 32-bit layer, then the damaged one, both ids the target also has.
    Doc src(300, 200);
    Paint(*src.Add(LAYER_32BPP, 1, L"Keep"), 31);
    Paint(*src.Add(kind, 2, L"Inner"), 32);
    const std::wstring vli = folder.Wide("src" + std::to_string(int(kind)) + ".vli");
    const Saved s = SaveDoc(src.engine, vli);
    // The second element states a narrower layer than its record holds: the record no longer
    // fits, as when it is damaged or comes from another save.
    std::string text = ReadBytes(s.vli);
    const size_t second = text.find("<Layer ", text.find("<Layer ") + 1);
    ASSERT_NE(second, std::string::npos);
    const size_t width = text.find("width=\"300\"", second);
    ASSERT_NE(width, std::string::npos);
    text.replace(width, 11, "width=\"100\"");
    WriteDocBytes(s.vli, text);
    for (const int mode : {0, 1, 2}) {
      const std::string what = "kind " + std::to_string(int(kind)) + " mode " + std::to_string(mode);
      Doc d, reference;
      ScratchTarget(d);
      ScratchTarget(reference);
      if (mode == 2) {
        // The layer to update must be of the element's kind.
        for (Doc* x : {&d, &reference}) {
          x->engine.Initialize(300, 200);
          Paint(*x->Add(LAYER_32BPP, 1, L"Old"), 93);
          Paint(*x->Add(kind, 2, L"OldInner"), 94);
          x->engine.SetActive(0);
        }
      }
      CVLIOpenInfo info;
      info.insertLayers = mode == 1;
      info.updateLayers = mode == 2;
      EXPECT_FALSE(OpenDoc(d.engine, s, info)) << what;
      EXPECT_TRUE(SameDocument(reference.engine, d.engine)) << what;
    }
  }
}

}  // namespace
