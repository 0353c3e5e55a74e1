// Posterisation, monochrome, levels, brightness and line extraction: the menu's enable tests,
// the formulas against numpy over the raw pixels, worked values, kinds outside the menu's, and
// the levels dialog's histograms against numpy counts over whole tiles.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dizov/command/corvan_filter.h"
#include "kelm/filter/color_table.h"
#include "kelm/image/histogram_table.h"
#include "tests/dizov/command/filter_canvas.h"
#include "tests/dizov/command/filter_raw.h"
#include "tests/support/python_oracle.h"

namespace kelm {
namespace {

using namespace filter_test;

// Runs the five enable tests in a fixed order and returns one digit per test, so "10110" reads as
// posterise, levels and brightness enabled, mono and line extraction disabled.
std::string ToneEnabledRow(CorvanCanvas* c) {
  bool (*const tests[])(CorvanCanvas*) = {CorvanFilter::Poster_Enabled, CorvanFilter::Mono_Enabled,
                                          CorvanFilter::Level_Enabled, CorvanFilter::Brightness_Enabled,
                                          CorvanFilter::LineExt_Enabled};
  std::string row;
  for (auto* test : tests) row += test(c) ? '1' : '0';
  return row;
}

TEST(CorvanFilterTone, EnableTestsOverTheLayerSets) {
  // The setup step runs after the canvas is built and before the tests are asked, for states that
  // a layer plan alone does not express, such as a mask target or a hidden layer.
  struct Case {
    const char* name;
    Stack plan;
    std::function<void(FilterCanvas&)> setup;
    std::string want;  // Poster, Mono, Level, Brightness, LineExt
  };
  auto none = [](FilterCanvas&) {};
  // Mono and line extraction need colour pixels, so a 16- or 8-bit layer alone gives "10110". In
  // the last row the 8-bit layer does not switch them off, because the 32-bit layer beside it can
  // be filtered.
  const Case cases[] = {
      {"only 16-bit", {{LAYER_16BPP}}, none, "10110"},
      {"only 64-bit", {{LAYER_64BPP}}, none, "11111"},
      {"only 32-bit", {{LAYER_32BPP}}, none, "11111"},
      {"only 8-bit", {{LAYER_8BPP}}, none, "10110"},
      {"only 1-bit", {{LAYER_1BPP}}, none, "00000"},
      {"mask as edit target", {{LAYER_32BPP}}, [](FilterCanvas& d) { d.MaskTarget(0); }, "10100"},
      {"hidden", {{LAYER_32BPP}}, [](FilterCanvas& d) { d.L(0)->SetVisible(false); }, "00000"},
      {"two filterable layers", {{LAYER_32BPP}, {LAYER_8BPP}}, none, "11111"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(c.plan);
    c.setup(d);
    EXPECT_EQ(ToneEnabledRow(&d.canvas), c.want);
  }
}

// Runs the script in a fresh folder holding the given files; the numbers it prints, or nothing
// when python3 with numpy is missing.
bool RunToneOracle(const std::string& tag, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files,
                   const std::string& script, std::vector<double>* numbers) {
  // The process id keeps test processes running at the same time out of each other's folders. The
  // tag separates the two users of this helper.
  const auto dir = std::filesystem::temp_directory_path() / ("velmio_tone_" + tag + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // Files are written under bare names, and the script is started with a chdir into the folder, so
  // it can open them without knowing the path.
  for (const auto& [name, bytes] : files) WriteRaw(dir / name, bytes);
  std::string text;
  const bool ran = velmio::testing_python::RunPython("import os\nos.chdir('" + dir.string() + "')\n" + script, &text);
  // The folder goes whether or not the script ran; its output is already in text by then. On
  // failure the caller's numbers are left untouched.
  std::filesystem::remove_all(dir);
  if (ran) *numbers = velmio::testing_python::ParseNumbers(text);
  return ran;
}

// Per case, numpy's `want` for the red, green and blue of visible pixels and `want8` for the
// density layer; printed: differing colour channels, changed alphas, differing densities.
constexpr const char* kTonePrelude = R"(
import numpy as np
i32 = np.fromfile('in32', dtype=np.uint8).reshape(-1, 4).astype(np.int64)
o32 = np.fromfile('out32', dtype=np.uint8).reshape(-1, 4).astype(np.int64)
i8 = np.fromfile('in8', dtype=np.uint8).astype(np.int64)
o8 = np.fromfile('out8', dtype=np.uint8).astype(np.int64)
vis = i32[:, 3] != 0
rgb = i32[:, :3]
)";
// Appended after the prelude and the case's own lines, which must have defined want with three
// columns and want8 with one value per density pixel. A full match prints three zeros.
constexpr const char* kToneReport = R"(
print(int((want[vis] != o32[vis, :3]).sum()), int((o32[:, 3] != i32[:, 3]).sum()), int((want8 != o8).sum()))
)";

// Applies each filter to a 32-bit and an 8-bit layer, dumps the pixels before and after, and lets
// numpy compute the expected values. The prelude widens to int64, so 230 + 50 reaches 280 and is
// clipped to 255 instead of wrapping.
TEST(CorvanFilterTone, FormulasAgainstNumpy) {
  struct Case {
    const char* name;
    std::function<bool(CorvanCanvas*)> apply;
    const char* want;
  };
  // Static because a lambda without captures takes its address. inMid is 128 / 255, about 0.502,
  // the middle value at which the levels leave each 8-bit value unchanged.
  static CLevelTableInfo defaults = [] {
    CLevelTableInfo l;
    l.inMid = 128.0 / 255.0;
    return l;
  }();
  // The density layer counts the other way round: a higher value is darker. Brightness +50
  // therefore raises a red of 100 to 150 but lowers a density of 100 to 50, and a density of 30
  // ends at 0.
  const Case cases[] = {
      {"posterise 2 steps: 0-127 to 0, 128-255 to 255",
       [](CorvanCanvas* c) { return CorvanFilter::Poster(c, 2, nullptr); },
       "want = np.where(rgb < 128, 0, 255)\nwant8 = np.where(i8 < 128, 0, 255)"},
      {"default levels leave every value", [](CorvanCanvas* c) { return CorvanFilter::Level(c, &defaults, nullptr); },
       "want = rgb\nwant8 = i8"},
      {"mono kind 1: the truncated mean; density layers have no kernel",
       [](CorvanCanvas* c) { return CorvanFilter::Mono(c, 1, nullptr); },
       "want = np.repeat((rgb.sum(axis=1) // 3)[:, None], 3, axis=1)\nwant8 = i8"},
      {"brightness +50 lightens colour and density alike",
       [](CorvanCanvas* c) { return CorvanFilter::Brightness(c, 50, 0, nullptr); },
       "want = np.clip(rgb + 50, 0, 255)\nwant8 = np.clip(i8 - 50, 0, 255)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(200, 150, {{LAYER_32BPP}, {LAYER_8BPP}});
    // Copied out before the call because the filters work in place; afterwards the input pixels
    // are gone.
    const std::vector<uint8_t> in32 = Rgba8(d.L(0)->img32), in8 = Values8(d.L(1)->img8);
    ASSERT_TRUE(c.apply(&d.canvas));
    std::vector<double> numbers;
    // Without an interpreter there is nothing to compare with, so the test ends here having
    // checked just the return value of the filter.
    if (!RunToneOracle("f",
                       {{"in32", in32}, {"in8", in8}, {"out32", Rgba8(d.L(0)->img32)}, {"out8", Values8(d.L(1)->img8)}},
                       std::string(kTonePrelude) + c.want + kToneReport, &numbers)) {
      return;
    }
    EXPECT_EQ(numbers, (std::vector<double>{0, 0, 0}));
  }
}

TEST(CorvanFilterTone, MonoWorkedPixels) {
  // Values are written as alpha, red, green, blue. 0xFF1E3C5B is (30, 60, 91), whose sum 181
  // divided by 3 truncates to 60, or 0x3C.
  struct Case {
    int kind;
    TBpp32 in;
    uint32_t want;
  };
  // A fully transparent pixel stays transparent; the after-step's tile optimisation clears the
  // colour it hid.
  const Case cases[] = {
      {1, TBpp32::FromValue(0xFF1E3C5Bu), 0xFF3C3C3Cu},  // (30, 60, 91) -> 60
      {1, TBpp32::FromValue(0x801E3C5Bu), 0x803C3C3Cu},
      {1, TBpp32::FromValue(0x001E3C5Bu), 0},
      {0, TBpp32::FromValue(0x00FF0000u), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    FilterCanvas d(Stack{{LAYER_32BPP}});
    d.L(0)->img32.PixelSet(5, 7, c.in);
    ASSERT_TRUE(CorvanFilter::Mono(&d.canvas, c.kind, nullptr));
    EXPECT_EQ(d.L(0)->img32.PixelGet(5, 7).Value(), c.want);
  }
}

// The menu passes kinds 0 and 1 only; any other kind must not filter with a guessed kernel or
// record a step.
TEST(CorvanFilterTone, MonoKindsOutsideTheMenuDoNothing) {
  // Values on both sides of the valid pair 0 and 1, so a range check that tests one end alone
  // would be noticed.
  for (int kind : {-1, 2, 7}) {
    SCOPED_TRACE(kind);
    FilterCanvas d(Stack{{LAYER_32BPP}});
    const std::vector<std::string> before = d.Md5s();
    const int steps = d.Undo()->count;
    // Run before the real call, so the digests below cover the preview as well as the refused
    // filter.
    CorvanFilter::Mono_Preview(&d.canvas, kind);
    EXPECT_FALSE(CorvanFilter::Mono(&d.canvas, kind, nullptr));
    EXPECT_EQ(d.Undo()->count, steps);
    EXPECT_EQ(d.Md5s(), before);
  }
}

// Whole tiles as stored, cell by cell: the oracle counts every pixel of every cell.
template <class Img, class Put>
void DumpCells(const CImageTile<Img, 128>& image, Put&& put) {
  // A cell without a stored tile has just a flat colour, which is passed on for each of its 128 x
  // 128 pixels. Skipping such cells would lose 16384 counts apiece.
  for (int i = 0; i < image.Count(); ++i) {
    const Img* tile = image.TileAt(i);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) put(tile != nullptr ? tile->PixelGet(x, y) : image.ColorAt(i));
  }
}

std::vector<uint8_t> HistBytes(const CorvanFilterHistogram& h) {
  // Writes each count as eight bytes, lowest first, whatever the host's byte order. With 256
  // entries per table this gives 4 * 256 * 8 = 8192 bytes in the order all, red, green, blue,
  // which the script reads as a 4 x 256 array.
  std::vector<uint8_t> out;
  for (const std::vector<uint64_t>* t : {&h.histAll, &h.histR, &h.histG, &h.histB})
    for (uint64_t v : *t)
      for (int b = 0; b < 8; ++b) out.push_back(uint8_t(v >> (8 * b)));
  return out;
}

// Prints the differing counts between numpy's bincounts and the four tables.
constexpr const char* kHistOracle = R"(
import numpy as np
got = np.fromfile('hist', dtype='<u8').reshape(4, 256).astype(np.int64)
kind = open('kind').read()
def bins(v):
    return np.bincount(v, minlength=256)
if kind == '8':
    v = np.fromfile('cells', dtype=np.uint8).astype(np.int64)
    want = np.stack([bins(v), np.zeros(256, np.int64), np.zeros(256, np.int64), np.zeros(256, np.int64)])
else:
    dt = np.uint8 if kind == '32' else '<u2'
    p = np.fromfile('cells', dtype=dt).reshape(-1, 4).astype(np.int64)
    if kind == '64':
        p = p >> 8
    p = p[p[:, 3] != 0]
    want = np.stack([bins(p[:, :3].ravel()), bins(p[:, 0]), bins(p[:, 1]), bins(p[:, 2])])
print(int((want != got).sum()), int(got.sum()))
)";

// Each depth gets noise plus flat cells chosen for the counting rules. The cells are dumped with
// DumpCells, and the script builds its own tables to compare with those of GetHistogram.
TEST(CorvanFilterTone, HistogramsAgainstNumpyBincount) {
  struct Case {
    const char* name;
    TLayerType kind;
  };
  const Case cases[] = {{"64-bit", LAYER_64BPP}, {"32-bit", LAYER_32BPP}, {"8-bit", LAYER_8BPP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 200 x 150: the right and bottom cells reach past the layer and count whole.
    FilterCanvas d(200, 150, {{c.kind}});
    CDizovLayer* l = d.L(0);
    std::vector<uint8_t> cells;
    std::string kind;
    if (c.kind == LAYER_64BPP) {
      // The blue value 0x30FF tests the reduction to 8 bits: a shift by 8 puts it in bin 0x30,
      // where rounding would choose 0x31.
      l->img64.SetTileColor(1, 1, TBpp64{0x1000, 0x2000, 0x30FF, 0x8000});
      // Alpha 0, so none of this cell's colours may be counted.
      l->img64.SetTileColor(0, 1, TBpp64{0x1000, 0x2000, 0x3000, 0});
      DumpCells(l->img64, [&](TBpp64 p) {
        // Low byte first, to match the little-endian 16-bit type the script reads.
        for (uint16_t v : {p.r, p.g, p.b, p.a}) cells.insert(cells.end(), {uint8_t(v), uint8_t(v >> 8)});
      });
      kind = "64";
    } else if (c.kind == LAYER_32BPP) {
      // Alpha 0x80 counts like full alpha: a pixel is either counted once per channel or, at alpha
      // 0, not at all.
      l->img32.SetTileColor(1, 1, TBpp32::FromValue(0x80102030u));
      l->img32.SetTileColor(0, 1, TBpp32::FromValue(0x00405060u));
      DumpCells(l->img32, [&](TBpp32 p) { cells.insert(cells.end(), {p.r, p.g, p.b, p.a}); });
      kind = "32";
    } else {
      // Density has no alpha, so a flat 0 cell is counted in bin 0 and not skipped as empty.
      l->img8.SetTileColor(1, 0, TBpp8{0});
      l->img8.SetTileColor(1, 1, TBpp8{77});
      DumpCells(l->img8, [&](TBpp8 p) { cells.push_back(p.v); });
      kind = "8";
    }
    CorvanFilterHistogram h;
    h.histR[3] = 99;  // stale counts are cleared
    CorvanFilter::GetHistogram(&d.canvas, h);
    std::vector<double> numbers;
    if (!RunToneOracle("h", {{"cells", cells}, {"hist", HistBytes(h)}, {"kind", {kind.begin(), kind.end()}}},
                       kHistOracle, &numbers)) {
      return;
    }
    ASSERT_EQ(numbers.size(), 2u);
    EXPECT_EQ(numbers[0], 0);
    // The second number is the sum over the tables. It has to be positive, or two sets of empty
    // tables would pass as equal.
    EXPECT_GT(numbers[1], 0);
  }
}

// Sums one table, so a test can show that no count landed outside the bins it names.
uint64_t Total(const std::vector<uint64_t>& t) {
  uint64_t s = 0;
  for (uint64_t v : t) s += v;
  return s;
}

TEST(CorvanFilterTone, HistogramEdgeCases) {
  {
    SCOPED_TRACE("8-bit layer of absent flat-0 tiles: 16384 per cell in bin 0");
    // 300 x 200 takes 3 x 2 cells of 128, so bin 0 should hold 6 * 16384 = 98304 counts, more than
    // the 60000 pixels of the layer.
    FilterCanvas d(300, 200, {{LAYER_8BPP}});
    d.L(0)->img8.Clear();
    CorvanFilterHistogram h;
    CorvanFilter::GetHistogram(&d.canvas, h);
    EXPECT_EQ(h.histAll[0], 16384u * uint64_t(d.L(0)->img8.Count()));
    EXPECT_EQ(Total(h.histAll), h.histAll[0]);
    // A density layer fills histAll alone; the colour tables stay at zero.
    EXPECT_EQ(Total(h.histR) + Total(h.histG) + Total(h.histB), 0u);
  }
  struct Case {
    const char* name;
    TLayerType kind;
  };
  // Two reasons for empty tables: cleared colour layers hold just transparent pixels, and 16- and
  // 1-bit layers are kinds that the histogram does not count.
  const Case empty[] = {
      {"empty 32-bit", LAYER_32BPP}, {"empty 64-bit", LAYER_64BPP}, {"16-bit", LAYER_16BPP}, {"1-bit", LAYER_1BPP}};
  for (const Case& c : empty) {
    SCOPED_TRACE(c.name);
    FilterCanvas d(Stack{{c.kind}});
    d.L(0)->img32.Clear();
    d.L(0)->img64.Clear();
    CorvanFilterHistogram h;
    // A stale count, to show that the tables are reset even for a kind that adds nothing.
    h.histAll[9] = 5;
    CorvanFilter::GetHistogram(&d.canvas, h);
    EXPECT_EQ(Total(h.histAll) + Total(h.histR) + Total(h.histG) + Total(h.histB), 0u);
  }
}

// A folder over one normal layer composites alone to that layer's pixels: the same tables.
TEST(CorvanFilterTone, FolderHistogramIsItsSoloComposite) {
  // The 32-bit layer is indented by 1 and the folder follows it in the stack, which makes index 0
  // the folder's content and index 1 the folder.
  FilterCanvas d(200, 150, {{LAYER_32BPP, 1}, {LAYER_FOLDER}});
  // Opaque pixels: compositing over transparent keeps them exactly.
  T32& img = d.L(0)->img32;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) img.PixelSet(x, y, TBpp32::FromValue(img.PixelGet(x, y).Value() | 0xFF000000u));
  // The pixels were written directly, so the layer has to be told before anything is composited
  // from it.
  d.L(0)->OnUpdate();
  d.e->SetActive(0);
  CorvanFilterHistogram layer;
  CorvanFilter::GetHistogram(&d.canvas, layer);
  d.e->SetActive(1);
  CorvanFilterHistogram folder;
  CorvanFilter::GetHistogram(&d.canvas, folder);
  // Three counts for each of the 200 * 150 opaque pixels, 90000 in total. The layer's own tables
  // can match although they cover whole cells, because the pixels beyond its edge are transparent
  // and not counted.
  EXPECT_EQ(Total(folder.histAll), 3u * 200u * 150u);
  EXPECT_EQ(folder.histAll, layer.histAll);
  EXPECT_EQ(folder.histR, layer.histR);
  EXPECT_EQ(folder.histB, layer.histB);
}

}  // namespace
}  // namespace kelm
