// A saved document holds the same bytes whatever fresh image memory held while it was built and
// written (tests/support/fresh_pattern.h): new layers of every kind, a resized canvas and the
// layers' thumbnails and packed tiles carry no unwritten pixel into the file.
#include <gtest/gtest.h>

#include <string>

#include "tests/dizov/file/doc_fixture.h"
#include "tests/support/fresh_pattern.h"
#include "tests/support/temp_folder.h"

namespace velmio_test {
namespace {

using namespace kelm;

// The description and binary part of the saved document, one after the other.
std::string FreshSavedBytes(const TempFolder& folder, bool resize) {
  Doc d;
  BuildRich(d);
  // Fresh layers of every kind, left empty, over the painted ones.
  for (const TLayerType kind : {LAYER_1BPP, LAYER_8BPP, LAYER_16BPP, LAYER_32BPP, LAYER_64BPP,
                                LAYER_FOLDER, LAYER_VECTOR, LAYER_TEXT, LAYER_PEN}) {
    d.Add(kind, 40 + int(kind), L"fresh " + std::to_wstring(int(kind)));
  }
  if (resize) d.engine.Resize(333, 251, 4, false, nullptr);
  d.engine.SetCreateTime(1700000000);
  const Saved s = SaveDoc(d.engine, folder.Wide("fresh.vli"));
  return ReadBytes(s.vli) + ReadBytes(s.bin);
}

TEST(VliFreshPattern, SavedBytesDoNotDependOnFreshMemory) {
  TempFolder folder{"vlifresh"};
  for (const bool resize : {false, true}) {
    const std::string bytes = fresh_pattern::SameUnderEveryPattern(
        [&] { return FreshSavedBytes(folder, resize); },
        resize ? "saved after a canvas resize" : "saved with fresh layers");
    EXPECT_GT(bytes.size(), 1000u);
  }
}

}  // namespace
}  // namespace velmio_test
