// Painting through the document window with synthetic mouse events: a new 800 x 600, 350 dpi,
// 32-bit document, a stroke with the stroke worker on and off. Only pixels near the path
// change, the stroke is one undo step, both roads paint the same pixels, and what the canvas
// shows is the view's display image. A double click is followed by a stroke that is not
// swallowed.

#include <cmath>

#include "dizov/model/layer.h"
#include "kelm/image/img_tile.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;

struct Pt {
  double x, y;
};

// Client points of the stroke, as a hand drags: a wave across the canvas centre.
std::vector<Pt> Path(QWidget* canvas) {
  std::vector<Pt> p;
  const double cx = canvas->width() / 2.0, cy = canvas->height() / 2.0;
  for (int i = 0; i <= 40; ++i) p.push_back({cx - 100 + 5 * i, cy + 30 * std::sin(i / 6.0)});
  return p;
}

void Stroke(QWidget* canvas, const std::vector<Pt>& path) {
  Mouse(canvas, QEvent::MouseButtonPress, path[0].x, path[0].y, Qt::LeftButton, Qt::LeftButton);
  for (size_t i = 1; i < path.size(); ++i)
    Mouse(canvas, QEvent::MouseMove, path[i].x, path[i].y, Qt::NoButton, Qt::LeftButton);
  Mouse(canvas, QEvent::MouseButtonRelease, path.back().x, path.back().y, Qt::LeftButton, Qt::NoButton);
}

double DistanceToPath(double x, double y, const std::vector<Pt>& image) {
  double best = 1e300;
  for (size_t i = 0; i + 1 < image.size(); ++i) {
    const double ax = image[i].x, ay = image[i].y, bx = image[i + 1].x, by = image[i + 1].y;
    const double dx = bx - ax, dy = by - ay, len = dx * dx + dy * dy;
    double t = len > 0 ? ((x - ax) * dx + (y - ay) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    best = std::min(best, std::hypot(x - (ax + t * dx), y - (ay + t * dy)));
  }
  return best;
}

// The changed pixels of the active layer: their count and the largest distance from the path.
struct Change {
  int64_t count = 0;
  double farthest = 0;
  std::vector<uint32_t> pixels;
};

std::vector<uint32_t> ChildStrokePixels(const Tile32& t, int w, int h) {
  std::vector<uint32_t> v;
  v.reserve(size_t(w) * size_t(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(t.PixelGet(x, y).Value());
  return v;
}

Change Compare(const std::vector<uint32_t>& before, const Tile32& after, const std::vector<Pt>& imagePath,
               int w, int h) {
  Change c;
  c.pixels = ChildStrokePixels(after, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      if (c.pixels[i] == before[i]) continue;
      ++c.count;
      c.farthest = std::max(c.farthest, DistanceToPath(x + 0.5, y + 0.5, imagePath));
    }
  return c;
}

class StrokeWindow : public MdiFixture {
 protected:
  Change Paint(bool worker, int doubleClicksFirst) {
    kelm::AM()->system->brushThread = worker;
    TMDIChild* w = NewDoc(800, 600, 350, kelm::LAYER_32BPP);
    EXPECT_NE(w, nullptr);
    if (w == nullptr) return {};
    QCoreApplication::processEvents();
    w->Zoom(1.0);
    w->ac->View()->SetViewCenter();
    w->UpdateView();
    kelm::CDizovEngine* e = w->ac->Core();
    std::vector<uint32_t> before = ChildStrokePixels(e->ActiveLayer()->img32, 800, 600);
    if (doubleClicksFirst > 0) {
      const Pt p = {w->Canvas->width() / 2.0, w->Canvas->height() / 2.0};
      Mouse(w->Canvas, QEvent::MouseButtonPress, p.x, p.y, Qt::LeftButton, Qt::LeftButton);
      Mouse(w->Canvas, QEvent::MouseButtonRelease, p.x, p.y, Qt::LeftButton, Qt::NoButton);
      Mouse(w->Canvas, QEvent::MouseButtonDblClick, p.x, p.y, Qt::LeftButton, Qt::LeftButton);
      Mouse(w->Canvas, QEvent::MouseButtonRelease, p.x, p.y, Qt::LeftButton, Qt::NoButton);
      EXPECT_TRUE(Settle(w, 0));
      w->ac->Data()->Undo()->Clear();
      before = ChildStrokePixels(e->ActiveLayer()->img32, 800, 600);
    }
    const std::vector<Pt> path = Path(w->Canvas);
    std::vector<Pt> imagePath;
    for (const Pt& p : path) {
      const QPointF d = w->Canvas->ToDevice(QPointF(p.x, p.y));
      double ix = 0, iy = 0;
      w->ac->ClientToImage(d.x(), d.y(), &ix, &iy);
      imagePath.push_back({ix, iy});
    }
    Stroke(w->Canvas, path);
    EXPECT_TRUE(Settle(w, 1));
    EXPECT_EQ(w->ac->Data()->Undo()->count, 1) << "one stroke, one undo step";
    const Change c = Compare(before, e->ActiveLayer()->img32, imagePath, 800, 600);
    // What the canvas shows is what the view composed.
    w->UpdateView();
    QCoreApplication::processEvents();
    const QImage shown = w->Canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    kelm::CImageViewWin32& display = *w->ac->View()->View();
    int64_t off = 0;
    for (int y = 0; y < std::min(shown.height(), display.Height()); ++y)
      for (int x = 0; x < std::min(shown.width(), display.Width()); ++x)
        off += (shown.pixel(x, y) & 0xFFFFFFu) != (display.PixelGet(x, y).Value() & 0xFFFFFFu);
    EXPECT_EQ(off, 0);
    return c;
  }
};

TEST_F(StrokeWindow, WorkerOnAndOffPaintTheSamePixelsNearThePath) {
  const Change direct = Paint(false, 0);
  CloseAll();
  const Change worker = Paint(true, 0);
  for (const Change* c : {&direct, &worker}) {
    EXPECT_GT(c->count, 1000);
    EXPECT_LT(c->farthest, 40.0);  // the default pen is far thinner than that
  }
  EXPECT_EQ(direct.count, worker.count);
  EXPECT_TRUE(direct.pixels == worker.pixels);
}

TEST_F(StrokeWindow, DoubleClickThenAStrokeThatIsNotSwallowed) {
  for (bool worker : {false, true}) {
    SCOPED_TRACE(worker);
    const Change c = Paint(worker, 1);
    EXPECT_GT(c.count, 1000);
    CloseAll();
  }
}

TEST_F(StrokeWindow, ResizeDuringAWorkerStrokeWaitsForItsEnd) {
  kelm::AM()->system->brushThread = true;
  TMDIChild* w = NewDoc(800, 600, 350, kelm::LAYER_32BPP);
  ASSERT_NE(w, nullptr);
  QCoreApplication::processEvents();
  const int width0 = w->ac->View()->ClientWidth(), height0 = w->ac->View()->ClientHeight();
  ASSERT_EQ(width0, w->Canvas->DeviceWidth());
  const std::vector<Pt> path = Path(w->Canvas);
  Mouse(w->Canvas, QEvent::MouseButtonPress, path[0].x, path[0].y, Qt::LeftButton, Qt::LeftButton);
  for (size_t i = 1; i < 10; ++i)
    Mouse(w->Canvas, QEvent::MouseMove, path[i].x, path[i].y, Qt::NoButton, Qt::LeftButton);
  ASSERT_TRUE(w->thread->Processing());
  // The window grows while the worker holds the stroke: the view keeps its size.
  QWidget* frame = w->parentWidget();
  frame->resize(frame->width() + 100, frame->height() + 80);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w->resizePending);
  EXPECT_EQ(w->ac->View()->ClientWidth(), width0);
  EXPECT_EQ(w->ac->View()->ClientHeight(), height0);
  // Once the stroke is done the timer carries the resize out, to the final size.
  Mouse(w->Canvas, QEvent::MouseButtonRelease, path[9].x, path[9].y, Qt::LeftButton, Qt::NoButton);
  EXPECT_TRUE(Settle(w, 1));
  // The worker marks its stroke done just after it empties its queue, and a tick finds the
  // controller busy while the worker holds it: wait for the tick that carries the resize out,
  // however long the worker is held back.
  EXPECT_TRUE(WaitUntil([w] {
    w->TimerActTimer();
    return !w->resizePending;
  }));
  EXPECT_EQ(w->ac->View()->ClientWidth(), w->Canvas->DeviceWidth());
  EXPECT_EQ(w->ac->View()->ClientHeight(), w->Canvas->DeviceHeight());
  EXPECT_EQ(w->ac->View()->ClientWidth(), width0 + 100);
}

}  // namespace
}  // namespace app_test
