// "Rot (AA/MT)", "Alloc", "Line" and "Pixel Set/Get": the rotate-zoom blit, tile and image
// allocation, horizontal spans, and the ways of writing and reading every pixel of 32-bit images.
#include <algorithm>
#include <memory>
#include <numbers>
#include <string>

#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rotzoom.h"

namespace {

using kelm::TBpp32;
using DevImageTile32 = kelm::CImageTile<kelm::CImage32, 128>;

// Times basic operations on 32-bit images and prints one line per method. The sizes and pass
// counts come from DevBenchConfig, and the work is passed as a lambda to one of two timing
// helpers. Several runs depend on what the previous one left in the image, such as allocated tiles
// or written pixels, so their order is part of the measurement.
constexpr TBpp32 kDevImageGreen = TBpp32::FromValue(0xFF00FF00u);

template <class F>
void DevImageTimed(TFormDevBench& form, const std::string& label, F&& work) {
  // Only the work lies between the two timer calls; building and printing the line stays outside
  // the measured span.
  form.BeforeBench();
  work();
  form.AfterBench();
  form.AppendTime(label);
}

// As DevImageTimed, the line shown at once.
template <class F>
void DevImageTimedShown(TFormDevBench& form, const std::string& label, F&& work) {
  form.BeforeBench();
  work();
  form.AfterBench();
  form.MemoLine = label + DevBenchLow32(form.BenchTick) + " ms";
  form.AddMemo(form.MemoLine);
}

std::string DevImageSize(int a, int b) { return std::to_string(a) + " * " + std::to_string(b); }

// The pixels of P's row y that are really there: none when its pixels could not be had.
int DevImagePlainRow(kelm::CImage32& p, int y, int side, TBpp32** row) {
  *row = p.PixelAddress(0, y);
  return *row == nullptr ? 0 : std::min(side, p.Width());
}

// A tiled and a plain image of one side, released with it.
struct DevImagePair {
  explicit DevImagePair(int side) {
    t.Resize(side, side);
    p.Resize(side, side);
  }
  // Only the tiled image is freed explicitly; p is left to its own destructor, which runs after
  // this body.
  ~DevImagePair() { t.Free(); }
  DevImagePair(const DevImagePair&) = delete;
  DevImagePair& operator=(const DevImagePair&) = delete;

  DevImageTile32 t;
  kelm::CImage32 p;
};

}  // namespace

void DevBenchRot(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  form.ClearMemo();
  int n = cfg.rotSide;
  for (int round = 0; round < cfg.rotRounds; ++round) {
    form.AppendLine(std::string());
    form.MemoLine = DevImageSize(n, n) + " px, " + std::to_string(cfg.rotCalls) + " times";
    form.AppendLine(form.MemoLine);
    kelm::CImage32 target, source;
    target.Resize(n, n);
    target.FillChecker(TBpp32::FromValue(0xFFFFFFFFu), TBpp32::FromValue(0xFF000000u), 8);
    source.Resize(n, n);
    // Any picture times the same; a written one keeps the turned pixels defined.
    source.FillChecker(TBpp32::FromValue(0xFF808080u), TBpp32::FromValue(0xFF204060u), 16);
    // Serves as the turning centre and, at the end of the round, as the next side: from 1000 the
    // rounds use 1000, 500, 250 and so on.
    const int c = n / 2;
    const auto calls = [&](bool aa, bool mt) {
      for (int k = 0; k < cfg.rotCalls; ++k) {
        // Steps of 36 degrees, so ten calls make a full turn and the angles then repeat. The
        // target is not reset between calls, and later pictures land on earlier ones.
        const double angle = k * std::numbers::pi / 5.0;
        if (mt) {
          kelm::BltRotZoom32MT(&target, &source, angle, 1.1, aa, nullptr, c, c);
        } else {
          kelm::BltRotZoom32(&target, &source, angle, 1.1, aa, nullptr, c, c);
        }
      }
    };
    DevImageTimed(form, "Rot (NA): ", [&] { calls(false, false); });
    DevImageTimed(form, "Rot (AA): ", [&] { calls(true, false); });
    DevImageTimed(form, "Rot (AA) MT: ", [&] { calls(true, true); });
    n = c;
  }
}

void DevBenchAlloc(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  const int side = cfg.allocSide;
  form.ClearMemo();
  form.MemoLine = DevImageSize(side, side) + ", " + std::to_string(cfg.allocPasses) + " times";
  form.AppendLine(form.MemoLine);
  form.AppendLine(std::string());
  DevImageTile32 t;
  t.Resize(side, side);
  // One pixel at the corner of every tile: each write of a reset image makes its tile.
  const auto corners = [&] {
    // Steps by the tile size, so one write reaches each tile. A side of 1000 gives 8 positions per
    // axis, 64 writes in all.
    for (int y = 0; y < side; y += 128)
      for (int x = 0; x < side; x += 128) t.PixelSet(x, y, kDevImageGreen);
  };
  DevImageTimed(form, "Tile32 Alloc First: ", [&] {
    for (int i = 0; i < cfg.allocPasses; ++i) {
      // The reset is inside the timed loop, so the figure covers dropping the tiles as well as
      // making them again.
      t.Clear();
      corners();
    }
  });
  // Must follow the run above, whose last pass leaves the tiles allocated; the difference between
  // the two lines is then the cost of allocation.
  DevImageTimed(form, "Tile32 PixelSet (Allocated): ", [&] {
    for (int i = 0; i < cfg.allocPasses; ++i) corners();
  });
  const auto images = [&](bool fill) {
    for (int i = 0; i < cfg.allocPasses; ++i) {
      // The image is created and destroyed within the pass, so its release is timed too.
      auto img = std::make_unique<kelm::CImage32>();
      img->Resize(side, side);
      // Touches the whole image, so this line also pays for memory that the system supplies only
      // on first use.
      if (fill) img->Fill(TBpp32::FromValue(0xFFFF00FFu));
    }
  };
  DevImageTimed(form, "Alloc Img32: ", [&] { images(false); });
  DevImageTimed(form, "Fill Img32: ", [&] { images(true); });
  t.Free();
}

void DevBenchLine(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  const int side = cfg.lineSide;
  form.ClearMemo();
  DevImagePair images(side);
  DevImageTile32& t = images.t;
  kelm::CImage32& p = images.p;
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u);
  // The span reaches one past the last column and is clipped there.
  const auto lines = [&](auto& img, uint8_t opacity) {
    for (int i = 0; i < cfg.linePasses; ++i)
      for (int y = 0; y < side; ++y) img.DrawXLine(0, side, y, red, opacity);
  };
  DevImageTimed(form, "Line T: ", [&] { lines(t, 255); });
  DevImageTimed(form, "Line P: ", [&] { lines(p, 255); });
  // Both images are now full of opaque red. They are reset before the runs at opacity 5, so that
  // the blending starts from an empty ground.
  t.Clear();
  DevImageTimed(form, "Line T (A): ", [&] { lines(t, 5); });
  p.Fill(TBpp32{});
  DevImageTimed(form, "Line P (A): ", [&] { lines(p, 5); });
}

void DevBenchSetGet(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  const int side = cfg.setGetSide;
  const int passes = cfg.setGetPasses;
  form.ClearMemo();
  DevImagePair images(side);
  DevImageTile32& t = images.t;
  kelm::CImage32& p = images.p;
  // One row buffer shared by the cached write and read runs. If it is null, those runs skip their
  // work but still print a time.
  TBpp32* buf = t.CacheMT(0, 0);

  form.MemoLine = DevImageSize(side, side) + " px, " + std::to_string(passes) + " times";
  form.AddMemo(form.MemoLine);
  form.AddMemo(std::string());
  // Two loop shapes for the same pixels: this one calls back per pixel, the next per row. Being
  // generic, they let the compiler inline the callback, which keeps call overhead out of the
  // comparison.
  const auto each = [&](auto&& pixel) {
    for (int i = 0; i < passes; ++i)
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) pixel(x, y);
  };
  const auto rows = [&](auto&& row) {
    for (int i = 0; i < passes; ++i)
      for (int y = 0; y < side; ++y) row(y);
  };
  // The first run on the tiled image, so its first pass also allocates the tiles; the tiled runs
  // after it find them in place.
  DevImageTimedShown(form, "Set (Tiled): ", [&] { each([&](int x, int y) { t.PixelSet(x, y, kDevImageGreen); }); });
  DevImageTimedShown(form, "Set (Tiled/Cache): ", [&] {
    rows([&](int y) {
      if (buf == nullptr || t.CachePush(buf, 0, y, side) == nullptr) return;
      for (int x = 0; x < side; ++x) buf[x] = kDevImageGreen;
      // Stores the buffer back into the tiles; without it the row would change only in the buffer.
      // The cached read below changes nothing and so leaves this step out.
      t.CachePop(buf, 0, y, side);
    });
  });
  DevImageTimedShown(form, "Set (Tiled/DrawXLine): ",
                     [&] { rows([&](int y) { t.DrawXLine(0, side - 1, y, kDevImageGreen, 255); }); });
  DevImageTimedShown(form, "Set (Plain): ", [&] { each([&](int x, int y) { p.PixelSet(x, y, kDevImageGreen); }); });
  DevImageTimedShown(form, "Set (Plain/Ptr): ", [&] {
    rows([&](int y) {
      TBpp32* row = nullptr;
      const int n = DevImagePlainRow(p, y, side, &row);
      for (int x = 0; x < n; ++x) row[x] = kDevImageGreen;
    });
  });

  form.AddMemo(std::string());
  // Every read adds its red byte, so that no read can be left out; wraps as a 32-bit sum.
  uint32_t sum = 0;
  // The read runs rely on the writes above having filled both images.
  DevImageTimedShown(form, "Get (Tiled): ", [&] { each([&](int x, int y) { sum += t.PixelGet(x, y).r; }); });
  DevImageTimedShown(form, "Get (Tiled/Cache): ", [&] {
    rows([&](int y) {
      if (buf == nullptr || t.CachePush(buf, 0, y, side) == nullptr) return;
      for (int x = 0; x < side; ++x) sum += buf[x].r;
    });
  });
  DevImageTimedShown(form, "Get (Plain): ", [&] { each([&](int x, int y) { sum += p.PixelGet(x, y).r; }); });
  DevImageTimedShown(form, "Get (Plain/Ptr): ", [&] {
    rows([&](int y) {
      TBpp32* row = nullptr;
      const int n = DevImagePlainRow(p, y, side, &row);
      for (int x = 0; x < n; ++x) sum += row[x].r;
    });
  });
  form.AddMemo(std::string());
  // The pixels were set to a green whose red byte is 0, so the expected sum is 0. The cast prints
  // a sum above 2147483647 as a negative number.
  form.AddMemo("Sum: " + std::to_string(static_cast<int32_t>(sum)));
}
