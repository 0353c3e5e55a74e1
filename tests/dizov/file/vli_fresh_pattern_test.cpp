// A saved document reads back with the same pixels whatever fresh image memory held while it was built and
// written (tests/support/fresh_pattern.h): new layers of every kind, a resized canvas and the
// layers' packed tiles carry no unwritten pixel into the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"

#include "tests/dizov/file/doc_fixture.h"
#include "tests/support/fresh_pattern.h"
#include "tests/support/temp_folder.h"

namespace velmio_test {
namespace {

using namespace kelm;

// The document saved and opened again: its composite in 32 and 64 bits and the pixels of every
// layer as read from the file. (The file's bytes also hold clock times, so they are not compared.)
std::vector<uint64_t> FreshSavedPixels(const TempFolder& folder, bool resize) {
  Doc d;
  BuildRich(d);
  // Fresh layers of every kind, left empty, over the painted ones.
  for (const TLayerType kind : {LAYER_1BPP, LAYER_8BPP, LAYER_16BPP, LAYER_32BPP, LAYER_64BPP,
                                LAYER_FOLDER, LAYER_VECTOR, LAYER_TEXT, LAYER_PEN}) {
    d.Add(kind, 40 + int(kind), L"fresh " + std::to_wstring(int(kind)));
  }
  if (resize) d.engine.Resize(333, 251, 4, false, nullptr);
  const Saved s = SaveDoc(d.engine, folder.Wide("fresh.vli"));
  Doc back;
  CVLIOpenInfo info;
  EXPECT_TRUE(OpenDoc(back.engine, s, info));
  CRasterizeOption option;
  CImage32 c32(back.engine.Width(), back.engine.Height());
  CImage64 c64(back.engine.Width(), back.engine.Height());
  back.engine.Raster()->Rasterize(&c32, &option, nullptr);
  back.engine.Raster()->Rasterize(&c64, &option, nullptr);
  std::vector<uint64_t> out = fresh_pattern::Pixels(c32);
  const auto add = [&](const std::vector<uint64_t>& v) { out.insert(out.end(), v.begin(), v.end()); };
  add(fresh_pattern::Pixels(c64));
  for (int i = 0; i < back.engine.LayerNum(); ++i) {
    const CDizovLayer& l = *back.L(i);
    add(fresh_pattern::Pixels(l.img64));
    add(fresh_pattern::Pixels(l.img32));
    add(fresh_pattern::Pixels(l.img16));
    add(fresh_pattern::Pixels(l.img8));
    add(fresh_pattern::Pixels(l.img1));
  }
  return out;
}

TEST(VliFreshPattern, SavedPixelsDoNotDependOnFreshMemory) {
  TempFolder folder{"vlifresh"};
  for (const bool resize : {false, true}) {
    const std::vector<uint64_t> pixels = fresh_pattern::SameUnderEveryPattern(
        [&] { return FreshSavedPixels(folder, resize); },
        resize ? "saved after a canvas resize" : "saved with fresh layers");
    EXPECT_GT(pixels.size(), 1000u);
  }
}

}  // namespace
}  // namespace velmio_test
