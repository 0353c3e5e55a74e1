// The layer list's warm repaint: a 230 x 400 panel (ten rows) over a document of 10 and of 1,024
// top-level layers, thumbnails built and labels already in the label cache from a first repaint,
// beside the same visible rows drawn with QPainter into a QImage of the same size (the outside
// fill, each row's background and frame, the thumbnail with drawImage, the eye and a type icon,
// drawText for the name and the detail line), in the same run.
#include <benchmark/benchmark.h>

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <memory>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_gui_app.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/ui/layer_list_view.h"

namespace {

constexpr int kLayersWidth = 230, kLayersHeight = 400;

// A document of n top-level 32-bit layers, each with a painted corner so its thumbnail shows
// something, the top one active.
struct LayersBenchDoc {
  explicit LayersBenchDoc(int n) {
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    canvas = std::make_unique<kelm::CorvanCanvas>(&manager);
    canvas->Initialize(256, 192, 72);
    kelm::CDizovEngine* e = canvas->Core();
    e->Initialize(256, 192);
    for (int i = 0; i < n; ++i) {
      int at = 0;
      kelm::CDizovLayer* l = e->layers.add(&at);
      l->Initialize(kelm::LAYER_32BPP, 256, 192, e);
      l->SetID(i + 1);
      l->SetName(L"Layer " + std::to_wstring(i + 1));
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) l->img32.PixelSet(x + i % 128, y, kelm::TBpp32::FromValue(0xFF3060A0u));
      }
      l->UpdateThumb();
      l->SetNew(false);
    }
    e->SetActive(n - 1);
    view = canvas->Event()->view;
  }
  kelm::CorvanManager manager;
  std::unique_ptr<kelm::CorvanCanvas> canvas;
  kelm::CDizovView* view = nullptr;
};

void BM_LayerListRepaint(benchmark::State& state) {
  kelm::CDizov::SetUIMag(1.0);
  LayersBenchDoc doc(int(state.range(0)));
  kelm::CDizovViewLayer panel;
  panel.OnResize(doc.view, kLayersWidth, kLayersHeight);
  panel.UpdateView({}, doc.view);
  for (auto _ : state) {
    panel.UpdateView({}, doc.view);
    benchmark::DoNotOptimize(panel.Surface().Pixels());
  }
}
BENCHMARK(BM_LayerListRepaint)->Arg(10)->Arg(1024)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_LayerListQPainter(benchmark::State& state) {
  velmio::bench::GuiApp();
  kelm::CDizov::SetUIMag(1.0);
  const int h = kelm::CDizovViewLayer::H();
  const int rows = kLayersHeight / h;
  QImage thumb(36, 27, QImage::Format_ARGB32_Premultiplied);
  thumb.fill(QColor(0x30, 0x60, 0xA0));
  QImage icon(11, 11, QImage::Format_ARGB32_Premultiplied);
  icon.fill(QColor(0x20, 0x20, 0x20));
  std::vector<QString> names;
  for (int i = 0; i < rows; ++i) names.push_back(QStringLiteral("Layer %1").arg(1024 - i));
  const QString detail = QStringLiteral("Normal 192 kB");
  QImage image(kLayersWidth, kLayersHeight, QImage::Format_ARGB32);
  QFont nameFont, detailFont;
  nameFont.setPixelSize(h / 3);
  detailFont.setPixelSize(int((h / 3) * 0.9));
  const QColor outside(0x80, 0x80, 0x80), bg(0xFF, 0xFF, 0xFF), line(0x20, 0x20, 0x20);
  const QColor active(0x80, 0xC4, 0xF7, 196), eyeOuter(0xBF, 0xBF, 0xBF), eyeInner(0xD7, 0xD7, 0xD7);
  for (auto _ : state) {
    QPainter p(&image);
    p.fillRect(0, 0, kLayersWidth, kLayersHeight, outside);
    for (int i = 0; i < rows; ++i) {
      const int y = i * h;
      p.fillRect(0, y, kLayersWidth, h, bg);
      if (i == 0) p.fillRect(20, y, kLayersWidth - 20, h, active);
      p.setPen(Qt::NoPen);
      p.setBrush(eyeOuter);
      p.drawEllipse(QPointF(10, y + h / 2), 5, 5);
      p.setBrush(eyeInner);
      p.drawEllipse(QPointF(10, y + h / 2), 2.5, 2.5);
      p.setBrush(Qt::NoBrush);
      p.setPen(line);
      p.drawRect(0, y, 20, h);
      p.drawRect(0, y, kLayersWidth - 1, h);
      p.drawImage(47 - 18, y + h / 2 - 13, thumb);
      p.drawImage(75, y + 24, icon);
      p.setPen(Qt::black);
      p.setFont(nameFont);
      p.drawText(75, y + 6 + h / 3, names[size_t(i)]);
      p.setFont(detailFont);
      p.drawText(93, y + 25 + h / 3, detail);
    }
    p.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}
BENCHMARK(BM_LayerListQPainter)->Unit(benchmark::kMicrosecond)->UseRealTime();

VELMIO_COMPARE("BM_LayerListRepaint/1024/real_time", "BM_LayerListQPainter/real_time");
VELMIO_COMPARE("BM_LayerListRepaint/1024/real_time", "BM_LayerListRepaint/10/real_time");

}  // namespace
