// "Polygon Rand", "Polygon Circle", "Polygon Circle 2" and "Gauss": the polygon filler on random
// quadrilaterals and many-sided circles, and the Gaussian falloff of the distance tables.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dev/dev_bench_draw_runs.h"
#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "kelm/base/airbrush_table.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_circle_tiled.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace {

using kelm::TBpp32;
using PolyTile32 = kelm::CImageTile<kelm::CImage32, 128>;

// FillPolygon is timed on random quadrilaterals and on circles of many vertices, between
// BeforeBench and AfterBench, with BenchTick printed afterwards. The Gauss test instead times the
// building of tables with NTick, plots their values as curves and ends with one untimed circle.
// Results are opened as documents when MainForm exists, except in the unfilled circle runs. Both
// polygon tests reuse one image and clear it before each run, outside the timing.
constexpr int kDevPolyDpi = 350;

struct DevPolyRandRun {
  const char* label;
  int opacity;
  bool aa;
};
const DevPolyRandRun kDevPolyRandRuns[] = {
    {"a == 255: ", 255, false}, {"a == 64: ", 64, false}, {"(AA) a == 255: ", 255, true}, {"(AA) a == 64: ", 64, true}};

struct DevPolyCircleRun {
  const char* label;
  int vertices;
  bool aa;
};
const DevPolyCircleRun kDevPolyCircleRuns[] = {
    {"NAA (360): ", 360, false}, {"AA  (360): ", 360, true}, {"NAA (360 * 50): ", 360 * 50, false},
    {"AA  (360 * 50): ", 360 * 50, true}};

// "d.dddd" whatever the C locale says.
std::string DevPolyFixed4(double v) {
  char buf[64];
  // to_chars writes no terminating zero, so the string is cut at end: 0.5 gives "0.5000". A number
  // too long for the buffer gives an empty string.
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
  return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

void DevBenchPolygonRand(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  const int side = cfg.polygonRandSide;
  form.ClearMemo();
  PolyTile32 img;
  img.Resize(side, side);
  for (const DevPolyRandRun& run : kDevPolyRandRuns) {
    // The same seed for each run makes all four draw the same figures, so their times differ by
    // opacity and antialiasing alone.
    kelm::NRandSeed(0);
    img.Clear();
    // A new info per run, so that antialiasing set for one cannot carry over into another.
    kelm::CPolygonInfo info;
    if (run.aa) info.SetAA(true);
    form.BeforeBench();
    for (int i = 0; i < cfg.polygonRandCount; ++i) {
      // Each draw is a statement of its own because the order of the generator calls decides the
      // figures. These calls lie inside the timing, equally in every run.
      const int cx = kelm::NRand() % side;
      const int cy = kelm::NRand() % side;
      kelm::TPolygon points;
      for (int k = 0; k < 4; ++k) {
        const int x = cx + kelm::NRand() % cfg.polygonRandSpread;
        const int y = cy + kelm::NRand() % cfg.polygonRandSpread;
        points.push_back({double(x), double(y)});
      }
      TBpp32 c;
      c.r = uint8_t(kelm::NRand() % 255);
      c.g = uint8_t(kelm::NRand() % 255);
      c.b = uint8_t(kelm::NRand() % 255);
      c.a = 255;
      kelm::FillPolygon(&info, &img, points, c, run.opacity);
    }
    form.AfterBench();
    if (MainForm != nullptr) MainForm->CreateNewChild(nullptr, &img, nullptr, nullptr, kDevPolyDpi);
    form.AddMemo(run.label, form.BenchTick);
  }
  img.Free();
}

void DevBenchPolygonCircle(TFormDevBench& form, bool fill) {
  const int side = DevBenchConfig().polygonCircleSide;
  if (fill) {
    form.ClearMemo();
  } else {
    // The unfilled variant adds an empty line instead of clearing, so earlier results in the memo
    // stay above its own.
    form.AddMemo(std::string());
  }
  PolyTile32 img;
  img.Resize(side, side);
  // side / 2 is an integer division: a side of 1001 gives centre 500 and radius 499, which keeps
  // the outline inside the image.
  const double centre = side / 2, radius = side / 2 - 1;
  for (const DevPolyCircleRun& run : kDevPolyCircleRuns) {
    img.Clear();
    kelm::TPolygon points;
    for (int i = 0; i < run.vertices; ++i) {
      // The angle runs from 0 up to but not including a full turn, so the first point is not
      // repeated. With 360 vertices, i = 90 gives a quarter turn and the point (centre, centre +
      // radius).
      const double t = double(i) / run.vertices * 2.0 * 3.141592653589793;
      points.push_back({centre + radius * std::cos(t), centre + radius * std::sin(t)});
    }
    kelm::CPolygonInfo info;
    if (run.aa) info.SetAA(true);
    // Without span filling the edges are still set up, so the time shows their share.
    if (!fill) info.draw = false;
    form.BeforeBench();
    kelm::FillPolygon(&info, &img, points, TBpp32::FromValue(0xFF000000u), 255);
    form.AfterBench();
    if (fill && MainForm != nullptr) MainForm->CreateNewChild(nullptr, &img, nullptr, nullptr, kDevPolyDpi);
    form.AddMemo(std::string(fill ? "" : "NoFill ") + run.label, form.BenchTick);
  }
  img.Free();
}

void DevBenchGauss(TFormDevBench& form) {
  constexpr int kW = 2000, kH = 400, kBase = 300;
  form.ClearMemo();
  kelm::CImage32 img;
  img.Resize(kW, kH);
  img.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  img.DrawXLine(0, kW, kBase, TBpp32::FromValue(0xFF000000u), 255);
  // The curve is computed directly here, without a table. Larger values lie higher up: 1.0 would
  // land on row 300 - 255 = 45, and 0 on the base line.
  for (int x = 0; x < kW; ++x)
    img.PixelSet(x, kBase - int(kelm::CDistanceTable::Gauss(x / 2000.0, 1.0) * 255.0), TBpp32::FromValue(0xFF000000u));
  std::string values;
  for (double d : {0.0, 0.25, 0.5, 0.75, 1.0}) {
    if (!values.empty()) values += " : ";
    values += DevPolyFixed4(kelm::CDistanceTable::Gauss(d, 1.0));
  }
  form.AddMemo(values);
  struct Curve {
    const char* label;  // null: neither timed nor printed
    double power;
    int opacity;        // 0: plain write
  };
  const Curve curves[] = {{"Gauss Table (1.0): ", 1.0, 0}, {"Gauss Table (1.5): ", 1.5, 128}, {nullptr, 2.5, 64}, {nullptr, 4.0, 48}};
  const TBpp32 red = TBpp32::FromValue(0xFFFF0000u);
  for (const Curve& c : curves) {
    // Only the table's creation is between the two ticks; plotting is not timed.
    const uint64_t t0 = kelm::NTick();
    uint64_t* table = kelm::CDistanceTable::CreateGaussTable(2000.0, 255, 0, c.power);
    const uint64_t t1 = kelm::NTick();
    if (c.label != nullptr) form.AddMemo(c.label + DevBenchLow32(t1 - t0) + " ms");
    // Without a table the curve is left out, though its time has already been printed.
    if (table == nullptr) continue;
    for (int x = 0; x < kW; ++x) {
      // The index grows with the square of x: it comes to x * x / 500, so x = 1000 reads entry
      // 2000 and x = 1999 reads entry 7992. A change of kW or of the table's first argument has to
      // be matched here.
      const int64_t idx = int64_t(double(x) * x / 4000000.0 * 2000.0 * 4.0);
      // Entries are 64 bits wide, but only the low 32 bits are used as the height.
      const int y = kBase - int(uint32_t(table[idx]));
      if (c.opacity == 0) {
        img.PixelSet(x, y, red);
      } else {
        img.PixelSet(x, y, red, uint8_t(c.opacity));
      }
    }
    // The table belongs to this loop and comes from the C heap, so it is freed here before the
    // next curve.
    std::free(table);
  }
  if (MainForm != nullptr) MainForm->CreateNewChild(&img, nullptr, nullptr, kDevPolyDpi);

  PolyTile32 circle;
  circle.Resize(2000, 2000);
  // The white ground is set tile by tile before the circle is drawn over it.
  for (int r = 0; r < circle.Rows(); ++r)
    for (int col = 0; col < circle.Columns(); ++col) circle.SetTileColor(col, r, TBpp32::FromValue(0xFFFFFFFFu));
  kelm::CCircleInfo<TBpp32> info;
  info.color = TBpp32::FromValue(0xFF000000u);
  info.alpha = 255;
  info.aa = false;
  info.air = true;
  kelm::CMaskTexture8 mask;
  kelm::CFillCircleTiledResult result;
  // Centre and radius of 1000 in a 2000 pixel square make the circle reach all four edges.
  kelm::FillCircleTiled(&info, &circle, kelm::CCirclePos{1000.0, 1000.0, 1000.0}, mask, result);
  if (MainForm != nullptr) MainForm->CreateNewChild(nullptr, &circle, nullptr, nullptr, kDevPolyDpi);
  circle.Free();
}
