// The brush list's warm repaint: a text-mode list of 1,000 brushes at interface scale 2 in a
// 600 x 1400 surface, its labels already in the label cache from a first repaint, beside the same
// visible rows drawn with QPainter (fillRect for the surface, each row, the active row's
// highlight and the colour square with its frame, drawText for the two labels) into a QImage of
// the same size, in the same run.
#include <benchmark/benchmark.h>

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_gui_app.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/ui/brush_list_view.h"
#include "kelm/ui/dizov_ui.h"

namespace {

constexpr int kListBrushes = 1000;
constexpr int kListWidth = 600, kListHeight = 1400;
constexpr int kListActive = 3;

std::vector<kelm::CBrushInfo> ListBenchBrushes() {
  std::vector<kelm::CBrushInfo> brushes(kListBrushes);
  for (int i = 0; i < kListBrushes; ++i) {
    kelm::CBrushInfo& b = brushes[size_t(i)];
    b.name = L"Brush " + std::to_wstring(i) + (i % 3 == 0 ? L" soft" : L" hard");
    b.type = kelm::TBrushType(i % 20);
    b.SetSize(1.5 + (i % 40) * 3.25, true);
  }
  return brushes;
}

void BM_BrushListRepaint(benchmark::State& state) {
  kelm::CDizov::SetUIMag(2.0);
  std::vector<kelm::CBrushInfo> brushes = ListBenchBrushes();
  std::vector<kelm::CBrushListGroup> groups;
  int active = kListActive, scroll = 0;
  kelm::CDizovBrushListView view;
  view.SetRenderers({nullptr, nullptr, nullptr});
  view.OnResize(kListWidth, kListHeight, 10, 10);
  view.Initialize(0, &brushes, &groups, &active, &scroll);
  view.UpdateView(false);
  for (auto _ : state) {
    view.UpdateView(false);
    benchmark::DoNotOptimize(view.ListSurface().Pixels());
  }
  kelm::CDizov::SetUIMag(1.0);
}
BENCHMARK(BM_BrushListRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BrushListQPainter(benchmark::State& state) {
  velmio::bench::GuiApp();
  kelm::CDizov::SetUIMag(2.0);
  const std::vector<kelm::CBrushInfo> brushes = ListBenchBrushes();
  const int hl = kelm::CDizovBrushListView::HL1();
  const int square = int(hl * 0.7);
  std::vector<QString> sizes, names;
  for (int i = 0; i * hl < kListHeight && i < kListBrushes; ++i) {
    const kelm::CBrushInfo& b = brushes[size_t(i)];
    sizes.push_back(QString::fromStdWString(b.size >= 100 ? kelm::IntToStringN(int(b.size))
                                                          : kelm::DoubleToStringN(b.size, 1)));
    names.push_back(QString::fromStdWString(b.name));
  }
  QImage image(kListWidth, kListHeight, QImage::Format_ARGB32);
  QFont font;
  font.setPixelSize((hl / 3) * 2);
  const QColor outside(0x80, 0x80, 0x80), bg(0xFF, 0xFF, 0xFF), frame(0x80, 0x80, 0x80);
  const QColor activeFill(0x80, 0xC4, 0xF7, 196), squareFrame(0, 0, 0, 128);
  const int rings = 2;
  for (auto _ : state) {
    QPainter p(&image);
    p.setFont(font);
    p.fillRect(0, 0, kListWidth, kListHeight, outside);
    for (size_t i = 0; i < sizes.size(); ++i) {
      const int y = int(i) * hl;
      p.fillRect(0, y, kListWidth, hl, frame);
      p.fillRect(1, y + 1, kListWidth - 2, hl - 1, bg);
      if (int(i) == kListActive) p.fillRect(1, y + 1, kListWidth - 2, hl - 1, activeFill);
      const int sx = hl / 2 - square / 2, sy = y + hl / 2 - square / 2;
      p.fillRect(sx, sy, square, square,
                 QColor::fromRgba(kelm::CDizovBrushListView::ThumbColor(brushes[i].type).Value()));
      // The square's frame: as many one-pixel rings as the scale, black at 128.
      for (int k = 0; k < rings; ++k) {
        const int s = square - 2 * k;
        p.fillRect(sx + k, sy + k, s, 1, squareFrame);
        p.fillRect(sx + k, sy + k + s - 1, s, 1, squareFrame);
        p.fillRect(sx + k, sy + k + 1, 1, s - 2, squareFrame);
        p.fillRect(sx + k + s - 1, sy + k + 1, 1, s - 2, squareFrame);
      }
      p.setPen(Qt::black);
      p.drawText(kelm::CDizov::MagInt(22), y + kelm::CDizov::MagInt(5) + (hl / 3) * 2, sizes[i]);
      p.drawText(kelm::CDizov::MagInt(54), y + kelm::CDizov::MagInt(5) + (hl / 3) * 2, names[i]);
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
  kelm::CDizov::SetUIMag(1.0);
}
BENCHMARK(BM_BrushListQPainter)->Unit(benchmark::kMicrosecond)->UseRealTime();

VELMIO_COMPARE("BM_BrushListRepaint/real_time", "BM_BrushListQPainter/real_time");

}  // namespace
