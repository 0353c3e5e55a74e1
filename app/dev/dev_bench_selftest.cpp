// The Dev Bench's self-tests of library parts: path functions, the swatch reader, the brush
// preview, the millisecond tick, the weighted chooser, the stroke benchmark and the tiles' change
// counters. They touch no document and write no file.
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "app/dev/dev_bench_doc_runs.h"
#include "app/dev/dev_bench_win.h"
#include "dizov/brush/brush_preview.h"
#include "dizov/file/palette_file.h"
#include "dizov/input/corvan_bench.h"
#include "kelm/base/charcode.h"
#include "kelm/base/filepath.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/palette_swatch.h"
#include "kelm/stroke/brush_info.h"
#include "platform/dialogs.h"

// Each button's test calls one library part and turns what it returns into memo lines, so a person
// judges the result; nothing here compares it with an expected value. The tests are independent of
// each other and keep their images and lists in local variables. Most start by clearing the memo,
// but the brush preview and tick tests add to what is already there. Wide strings from the library
// pass through unicode_to_utf8 on their way to the memo.
void DevBenchString(TFormDevBench& form) {
  form.ClearMemo();
  for (const std::wstring& line : kelm::CFilePathMisc::Test()) form.AddMemo(kelm::unicode_to_utf8(line));
}

void DevBenchAco(TFormDevBench& form) {
  int index = 1;
  QString name;
  // Cancelling the dialog or getting an empty name returns before ClearMemo, so the memo keeps its
  // text.
  if (!shim::Dialogs::OpenFile(&form, QString(), shim::QtFilterFromBars(QStringLiteral("ACO (*.aco)|*.aco")), &index,
                               QString(), &name) ||
      name.isEmpty())
    return;
  std::vector<kelm::CDizovPalette> swatches;
  std::string error;
  // A file the reader had to stop in (it reports why) counts as unread: the memo keeps what it
  // showed rather than a part of the file.
  if (!kelm::OpenACO(name.toStdWString(), swatches, &error) || !error.empty()) return;
  form.ClearMemo();
  // to_string takes the components as integers, so they appear as decimal numbers, one swatch per
  // line.
  for (const kelm::CDizovPalette& s : swatches)
    form.AddMemo(std::to_string(s.color.r) + ", " + std::to_string(s.color.g) + ", " + std::to_string(s.color.b));
}

void DevBenchBrushPreview(TFormDevBench& form) {
  kelm::CImage32 image;
  image.Resize(500, 300);
  kelm::CBrushInfo brush;
  form.BeforeBench();
  // All 100 previews go into the same image, allocated before the clock starts, so its allocation
  // is not part of the time.
  for (int i = 0; i < 100; ++i) kelm::CBrushPreview::Draw(&brush, image, 0);
  form.AfterBench();
  form.AddMemo("CBrushPreview::Draw 100 times: ", form.BenchTick);
}

void DevBenchNTick(TFormDevBench& form) {
  const uint64_t t0 = kelm::NTick();
  int32_t count = 0;
  uint32_t sum = 0;  // keeps its low 32 bits: it wraps on a fast machine
  for (;;) {
    // A busy loop that reads the tick until 1000 ms have passed. The reading that ends it is added
    // to the sum but not to the count.
    const uint64_t d = kelm::NTick() - t0;
    sum += static_cast<uint32_t>(d);
    if (d >= 1000) break;
    ++count;
  }
  form.AddMemo("NTick: " + std::to_string(count) + " times/sec");
  // Readings spread evenly average about 500, so some 4.3 million of them pass 2^31 and the sum
  // prints as negative; about 8.6 million make it wrap.
  form.AddMemo("Sum: " + std::to_string(static_cast<int32_t>(sum)));
}

void DevBenchWeightRand(TFormDevBench& form) {
  form.ClearMemo();
  // Seeded from the clock, so the picks differ between runs and the counts only come near the
  // weights: 10 : 90 should give roughly 10 and 90 of the 100 picks.
  kelm::NRandSeed(kelm::NTick());
  struct Experiment {
    const char* label;
    std::vector<uint32_t> weights;
  };
  const Experiment experiments[] = {
      {"10 : 90", {10, 90}}, {"1 : 2 : 3 : 4", {1, 2, 3, 4}}, {"10 : 20 : 30 : 40", {10, 20, 30, 40}}};
  kelm::CRandWeight chooser;
  for (const Experiment& e : experiments) {
    // The chooser is shared by the experiments, so the previous weights have to go before new ones
    // are added; otherwise the indices would no longer match e.weights.
    chooser.Clear();
    for (const uint32_t w : e.weights) chooser.Add(w);
    std::string text;
    std::array<int, 100> counts{};
    for (int i = 0; i < 100; ++i) {
      const int index = chooser.Index(static_cast<uint32_t>(kelm::NRand()));
      ++counts[static_cast<size_t>(index)];
      text += std::to_string(index) + ", ";
    }
    form.AddMemo(std::string());
    form.AddMemo(e.label);
    form.AddMemo(text);
    // Only as many counters are printed as there are weights; the rest of the array is spare.
    for (size_t i = 0; i < e.weights.size(); ++i) form.AddMemo(std::to_string(counts[i]) + " times");
  }
}

void DevBenchStroke(TFormDevBench& form) {
  form.ClearMemo();
  for (int mode = 0; mode < 4; ++mode) {
    // Each mode gets a new image and list, so nothing drawn or reported in one mode reaches the
    // next.
    kelm::CImageTile<kelm::CImage32, 128> image;
    std::vector<std::wstring> lines;
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    kelm::CorvanBench::StrokeTest(mode, image, lines);
    // The handle from BeginWaitCursor is handed back before the memo is filled.
    kelm::EndWaitCursor(cursor);
    for (const std::wstring& line : lines) form.AddMemo(kelm::unicode_to_utf8(line));
  }
}

namespace {

using DevTile32 = kelm::CImageTile<kelm::CImage32, 128>;

void DevEditCountLine(TFormDevBench& form, const DevTile32& image) {
  // Only the counter at index 0 is read, as a sample for the image. An image without tiles has no
  // such counter and reports 0.
  const int64_t count =
      image.Columns() > 0 && image.Rows() > 0 ? static_cast<int64_t>(image.Counter(0).count) : 0;
  form.AddMemo("EditCount: " + std::to_string(static_cast<int32_t>(static_cast<uint32_t>(count))));
}

// Every tile of src into dst, rows from top to bottom, columns from left to right.
void DevCopyTiles(DevTile32& dst, const DevTile32& src) {
  // The loops follow the size of src, so dst needs at least as many rows and columns; the callers
  // resize it to the same width and height first.
  for (int r = 0; r < src.Rows(); ++r)
    for (int c = 0; c < src.Columns(); ++c) dst.CopyTile(c, r, src);
}

}  // namespace

void DevBenchTileEditCount(TFormDevBench& form) {
  form.ClearMemo();
  DevTile32 a;
  a.Resize(256, 256);
  // The count is printed at four points: after each of the two resizes, after colouring every
  // tile, and after the copy.
  DevEditCountLine(form, a);
  a.Resize(512, 512);
  DevEditCountLine(form, a);
  const kelm::TBpp32 green = kelm::TBpp32::FromValue(0xFF00FF00);
  for (int r = 0; r < a.Rows(); ++r)
    for (int c = 0; c < a.Columns(); ++c) a.SetTileColor(c, r, green);
  DevEditCountLine(form, a);
  DevTile32 b;
  b.Resize(100, 100);
  b.PixelSet(10, 10, kelm::TBpp32::FromValue(0xFFFF0000));
  b.PixelSet(11, 11, kelm::TBpp32::FromValue(0xFFFF0000));
  {
    // The pixels travel from b through c to a. The scope ends c before the last count is printed,
    // so a is examined when its direct source is gone.
    DevTile32 c;
    c.Resize(b.Width(), b.Height());
    DevCopyTiles(c, b);
    a.Resize(c.Width(), c.Height());
    DevCopyTiles(a, c);
  }
  DevEditCountLine(form, a);
}
