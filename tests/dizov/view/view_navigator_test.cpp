// The navigator model: its mappings, the stretch choice, the thumbnail cache key, the outline of
// the shown area (rectangle and turned quad) and drags sent as Qt mouse events to a panel widget,
// with Ctrl and Space held through the application's key-state table.
#include <gtest/gtest.h>

#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <string>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "dizov/view/view_navigator.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_view.h"
#include "platform/key_table.h"
#include "tests/dizov/view/view_fixture.h"
#include "tests/platform/qt_app.h"

namespace kelm {
namespace {

using view_test::ViewDoc;

constexpr uint32_t kRed = 0xFFFF0000u;

// A 400 x 300 document with a view of 200 x 100 client pixels and a navigator panel of
// 260 x 220 under a 20-pixel toolbar: the preview fits as 260 x 195 at (0, 2).
struct Navi {
  Navi() : d(400, 300) {
    d.view.Resize(200, 100);
    nav.Initialize(20);
    nav.OnResize(&d.view, 260, 220, false, 1, false);
  }
  ViewDoc d;
  CDizovNavigator nav;
};

TEST(ViewNavigator, MappingsWorkedValues) {
  Navi n;
  ASSERT_EQ(n.nav.Image()->Width(), 260);
  ASSERT_EQ(n.nav.Image()->Height(), 200);
  const CImage32& t = *n.d.engine.previewCache;
  ASSERT_EQ(t.Width(), 260);
  ASSERT_EQ(t.Height(), 195);
  int x = -1, y = -1;
  n.nav.NaviImgPos(&n.d.view, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 3) << "200 / 2 - 195 / 2 in integers";
  const struct {
    int x, y;
    double ix, iy;
  } toImage[] = {{0, 3, 0.0, 0.0}, {100, 50, 100 / 0.65, 47 / 0.65}, {260, 198, 400.0, 300.0}, {-13, 0, -20.0, -3 / 0.65}};
  for (const auto& c : toImage) {
    double ix = 0, iy = 0;
    n.nav.ClientToImage(&n.d.view, c.x, c.y, &ix, &iy);
    EXPECT_DOUBLE_EQ(ix, c.ix) << c.x;
    EXPECT_DOUBLE_EQ(iy, c.iy) << c.y;
  }
  n.d.Info().SetZoom(2.0);
  const struct {
    int a, b, x, y;
  } toClient[] = {{0, 0, 0, 3}, {800, 600, 260, 198}, {100, 31, 32, 13}, {-7, -7, -2, 1}};
  for (const auto& c : toClient) {
    int cx = -1, cy = -1;
    n.nav.ImageToClient(&n.d.view, c.a, c.b, &cx, &cy);
    EXPECT_EQ(cx, c.x) << c.a;
    EXPECT_EQ(cy, c.y) << c.b;
  }
  // Without a view everything is the origin.
  double ix = 5, iy = 5;
  n.nav.ClientToImage(nullptr, 10, 10, &ix, &iy);
  EXPECT_EQ(ix + iy, 0.0);
  n.nav.NaviImgPos(nullptr, &x, &y);
  EXPECT_EQ(x + y, 0);
  n.nav.ImageToClient(nullptr, 10, 10, &x, &y);
  EXPECT_EQ(x + y, 0);
}

// A picture of no width or height maps to the origin and outlines nothing; a panel shorter than
// its toolbar keeps a 1 x 1 picture.
TEST(ViewNavigator, DegeneratePicturesAreSafe) {
  Navi n;
  n.d.engine.previewCache->Free();
  ASSERT_EQ(n.d.engine.previewCache->Width(), 0);
  double ix = 7, iy = 7;
  n.nav.ClientToImage(&n.d.view, 30, 30, &ix, &iy);
  EXPECT_TRUE(std::isfinite(ix) && std::isfinite(iy));
  EXPECT_EQ(ix, 0.0);
  EXPECT_EQ(iy, 0.0);
  n.nav.UpdateView(nullptr, &n.d.view);
  for (int y = 0; y < n.nav.Image()->Height(); y += 7)
    for (int x = 0; x < n.nav.Image()->Width(); x += 7) ASSERT_NE(n.nav.Image()->PixelGet(x, y).Value(), kRed);

  CDizovNavigator tall;
  tall.Initialize(50);
  tall.OnResize(&n.d.view, 120, 30, false, 0, false);
  EXPECT_EQ(tall.Image()->Width(), 120);
  EXPECT_EQ(tall.Image()->Height(), 1);
  CDizovNavigator none;
  none.OnResize(nullptr, 0, 0, false, 0, false);
  EXPECT_EQ(none.Image()->Width(), 1);
  EXPECT_EQ(none.sourceDraws, 0);
}

// Up to 102,400 pixels the area-averaging stretch; above, the fast one unless smoothing is asked.
TEST(ViewNavigator, StretchChoice) {
  CImage32 src(642, 640);
  for (int y = 0; y < 640; ++y)
    for (int x = 0; x < 642; ++x) src.PixelSet(x, y, TBpp32::FromValue(((x + y) & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u));
  const struct {
    int w, h;
    bool smooth, area;
  } cases[] = {{320, 320, false, true}, {321, 320, false, false}, {321, 320, true, true}, {100, 50, false, true}};
  for (const auto& c : cases) {
    CImage32 got(c.w, c.h), area(c.w, c.h), fast(c.w, c.h);
    CDizovNavigator::Draw(&got, &src, c.smooth);
    Stretch(&area, &src, 0, 0, c.w, c.h, STRETCH_AREA_COVER, nullptr);
    fast.BltStr(&src);
    const CImage32& want = c.area ? area : fast;
    int diff = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) diff += got.PixelGet(x, y).Value() != want.PixelGet(x, y).Value();
    EXPECT_EQ(diff, 0) << c.w << " x " << c.h << (c.smooth ? " smooth" : "");
    // The two stretches tell apart here: averaging gives grey, the fast one black or white.
    const uint8_t g = got.PixelGet(c.w / 2, c.h / 2).r;
    EXPECT_EQ(g > 20 && g < 235, c.area);
  }
}

// The source picture is drawn again only when view, preview scale or stamp change, or forced;
// a resize at the same scale only re-stretches it.
TEST(ViewNavigator, SourcePictureCacheKey) {
  Navi n;
  EXPECT_EQ(n.nav.sourceDraws, 1) << "the first resize with a view draws";
  EXPECT_EQ(n.nav.cacheView, &n.d.view);
  EXPECT_EQ(n.nav.cacheStamp, 1u);
  const double scale = n.nav.cacheScale;
  const uint32_t paper = n.d.engine.previewCache->PixelGet(100, 100).Value();
  ASSERT_EQ(paper >> 24, 0xFFu) << "the first draw shows the opaque paper";
  const struct {
    const char* what;
    int w, h;
    uint64_t stamp;
    bool force;
    int draws;
  } steps[] = {
      {"same key", 260, 220, 1, false, 1},      {"panel a little wider", 270, 220, 1, false, 1},
      {"new stamp", 270, 220, 2, false, 2},     {"forced", 270, 220, 2, true, 3},
      {"same again", 270, 220, 2, false, 3},    {"much smaller: another scale", 60, 60, 2, false, 4},
  };
  for (const auto& s : steps) {
    n.nav.OnResize(&n.d.view, s.w, s.h, false, s.stamp, s.force);
    EXPECT_EQ(n.nav.sourceDraws, s.draws) << s.what;
    EXPECT_EQ(n.d.engine.previewCache->Width(), FitRect(s.w, s.h - 20, 400, 300).width) << s.what;
    // Whether drawn again or only stretched again, the picture shows the document, never the
    // clear pixels of a resized cache.
    const CImage32& shown = *n.d.engine.previewCache;
    EXPECT_EQ(shown.PixelGet(shown.Width() / 2, shown.Height() / 2).Value(), paper) << s.what;
  }
  EXPECT_NE(n.nav.cacheScale, scale);
  ViewDoc::TSecondView other(n.d);
  other->Resize(50, 50);
  n.nav.OnResize(&other.view, 60, 60, false, 2, false);
  EXPECT_EQ(n.nav.sourceDraws, 5) << "another view";
}

// The outlined area of an unturned view: red, red and a faint white rectangle nested; when the
// area is narrower than two picture pixels, one-pixel lines.
TEST(ViewNavigator, ShownAreaRectangle) {
  Navi n;
  n.d.engine.previewCache->Fill(TBpp32::FromValue(0xFF204060u), 255);
  n.nav.listOutside = TBpp32::FromValue(0xFF111111u);
  struct Case {
    double zoom, viewX, viewY;
  };
  for (const Case& c : {Case{1.0, 40, 30}, Case{0.5, 0, 0}, Case{2.0, 120, 80}}) {
    n.d.Info().SetZoom(c.zoom);
    n.d.Info().SetView(c.viewX, c.viewY);
    double icx = 0, icy = 0;
    n.d.view.ClientToImage(100, 50, &icx, &icy);
    const double s = 0.65, z = n.d.Info().Zoom();
    const int X = int(std::trunc((icx - 100 / z) * s)), Y = 3 + int(std::trunc((icy - 50 / z) * s));
    const int W = int(std::trunc(200 / z * s)), H = int(std::trunc(100 / z * s));
    n.nav.UpdateView(nullptr, &n.d.view);
    const CImageViewWin32& v = *n.nav.Image();
    SCOPED_TRACE("zoom " + std::to_string(z));
    EXPECT_EQ(v.PixelGet(X, Y).Value(), kRed);
    EXPECT_EQ(v.PixelGet(X + W - 2, Y + H - 2).Value(), kRed) << "outer corner, W - 1 wide";
    EXPECT_EQ(v.PixelGet(X + 1, Y + 1).Value(), kRed);
    EXPECT_EQ(v.PixelGet(X + W - 3, Y + (H - 2) / 2).Value(), kRed);
    const TBpp32 faint = v.PixelGet(X + 2, Y + 2);
    EXPECT_GT(faint.r, 0x20);
    EXPECT_LT(faint.r, 0xFF) << "white at 96 over the picture";
    EXPECT_EQ(v.PixelGet(X + 3, Y + 3).Value(), 0xFF204060u) << "inside";
    EXPECT_EQ(v.PixelGet(X + W - 1, Y).Value(), 0xFF204060u) << "right of the outer rectangle";
    EXPECT_EQ(v.PixelGet(5, 1).Value(), 0xFF111111u) << "above the picture: the panel colour";
  }
  // A 4 x 4 client shows 2.6 picture pixels: the outer rectangle one pixel wide, the inner ones
  // collapsed to single pixels.
  n.d.view.Resize(4, 4);
  n.d.Info().SetZoom(1.0);
  n.d.Info().SetView(0, 0);
  const int X = int(std::trunc((200 - 2) * 0.65)), Y = 3 + int(std::trunc((150 - 2) * 0.65));
  n.nav.UpdateView(nullptr, &n.d.view);
  const CImageViewWin32& v = *n.nav.Image();
  EXPECT_EQ(v.PixelGet(X, Y).Value(), kRed);
  EXPECT_EQ(v.PixelGet(X + 1, Y).Value(), 0xFF204060u) << "one pixel wide";
  EXPECT_EQ(v.PixelGet(X, Y + 1).Value(), 0xFF204060u) << "one pixel high";
  EXPECT_EQ(v.PixelGet(X + 1, Y + 1).Value(), kRed);
  const TBpp32 faint = v.PixelGet(X + 2, Y + 2);
  EXPECT_TRUE(faint.r > 0x20 && faint.r < 0xFF && faint.g > 0x40) << std::hex << faint.Value();
  EXPECT_EQ(v.PixelGet(X + 3, Y + 3).Value(), 0xFF204060u);
}

// A turned view is outlined by its quad, not by a rectangle: red on the edges, white one pixel
// down and right, nothing at the corners of the quad's bounding box.
TEST(ViewNavigator, ShownAreaQuadOfTurnedView) {
  Navi n;
  n.d.engine.previewCache->Fill(TBpp32::FromValue(0xFF000000u), 255);
  n.d.Info().SetZoom(1.0);
  n.d.Info().SetView(80, 60);
  const double r = 3.141592653589793 / 6;
  n.d.Info().SetRot(r);
  double icx = 0, icy = 0;
  n.d.view.ClientToImage(100, 50, &icx, &icy);
  n.nav.UpdateView(nullptr, &n.d.view);
  const CImageViewWin32& v = *n.nav.Image();
  double px[4], py[4];
  const double cx[4] = {-100, 100, 100, -100}, cy[4] = {-50, -50, 50, 50};
  for (int i = 0; i < 4; ++i) {
    px[i] = (cx[i] * std::cos(r) - cy[i] * std::sin(r) + icx) * 0.65;
    py[i] = (cx[i] * std::sin(r) + cy[i] * std::cos(r) + icy) * 0.65 + 3;
  }
  int reddish = 0, whitish = 0;
  for (int i = 0; i < 4; ++i) {
    for (int k = 2; k <= 8; ++k) {  // points along edge i
      const double t = k / 10.0;
      const int x = int(px[i] + t * (px[(i + 1) % 4] - px[i])), y = int(py[i] + t * (py[(i + 1) % 4] - py[i]));
      bool red = false, white = false;
      for (int dy = -1; dy <= 2; ++dy)
        for (int dx = -1; dx <= 2; ++dx) {
          const TBpp32 p = v.PixelGet(x + dx, y + dy);
          red |= p.r > 100 && p.g < 60;
          white |= p.r > 100 && p.g > 100 && p.b > 100;
        }
      reddish += red;
      whitish += white;
    }
  }
  EXPECT_EQ(reddish, 28) << "every sampled edge point has red beside it";
  EXPECT_GE(whitish, 20) << "the white line shows beside the red";
  const double minX = *std::min_element(px, px + 4), minY = *std::min_element(py, py + 4);
  EXPECT_EQ(v.PixelGet(int(minX) + 4, int(minY) + 4).Value(), 0xFF000000u) << "bounding-box corner untouched";
}

// ---- Drags through a Qt panel ----

struct FakeEvent : INaviEvent {
  explicit FakeEvent(CDizovView* v) : view(v) {}
  CDizovView* NaviView() override { return view; }
  void OnNaviMouseMove(int x, int y) override { calls.push_back("move " + std::to_string(x) + " " + std::to_string(y)); }
  void OnNaviZoom(int cx, int cy, int d) override {
    calls.push_back("zoom " + std::to_string(cx) + " " + std::to_string(cy) + " " + std::to_string(d));
  }
  void OnNaviMouseUp() override { calls.push_back("up"); }
  CDizovView* view;
  std::vector<std::string> calls;
};

// The navigator's window: mouse events in, the picture shown through the host seam.
class Panel : public QWidget, public INaviHost {
 public:
  Panel(CDizovNavigator& n, FakeEvent& e) : nav(n), event(e) {
    resize(260, 220);
    setMouseTracking(true);
  }
  void Display(const CImageViewWin32& image, int x, int y) override {
    shown = QImage(reinterpret_cast<const uchar*>(image.PixelAddress(0, 0)), image.Width(), image.Height(),
                   image.Pitch(), QImage::Format_ARGB32)
                .copy();
    shownAt = QPoint(x, y);
    ++displays;
  }
  CDizovNavigator& nav;
  FakeEvent& event;
  QImage shown;
  QPoint shownAt;
  int displays = 0;

 protected:
  static TButtonType Button(Qt::MouseButton b) {
    return b == Qt::LeftButton ? BUTTON_LEFT : b == Qt::RightButton ? BUTTON_RIGHT : BUTTON_MIDDLE;
  }
  void mousePressEvent(QMouseEvent* e) override {
    held = Button(e->button());
    nav.OnMouseDown(this, &event, e->position().toPoint().x(), e->position().toPoint().y(), held);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    nav.OnMouseMove(this, &event, e->position().toPoint().x(), e->position().toPoint().y(), held);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    nav.OnMouseUp(this, &event, e->position().toPoint().x(), e->position().toPoint().y(), held);
  }
  TButtonType held = BUTTON_LEFT;
};

// The modifiers are those held, as the window system puts them on every mouse event: the key
// table takes Shift, Ctrl and Alt from them.
void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, int x, int y,
           Qt::KeyboardModifiers keys = Qt::NoModifier) {
  QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), button, held, keys);
  QCoreApplication::sendEvent(w, &e);
}

TEST(ViewNavigator, DragsScrollAndZoom) {
  velmio::TestApp();
  const TSysHooks saved = GetSysHooks();
  velmio::InstallKeyState();
  velmio::KeyStateFilter::ClearAll();
  Navi n;
  n.d.Info().SetView(60, 40);
  FakeEvent ev(&n.d.view);
  Panel panel(n.nav, ev);
  panel.show();
  double ax = 0, ay = 0;
  n.d.view.ClientToImage(100, 50, &ax, &ay);
  const std::string anchor = std::to_string(int(std::trunc(ax))) + " " + std::to_string(int(std::trunc(ay)));

  // A left drag scrolls: each position mapped below the toolbar, truncated.
  Mouse(&panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 100, 70);
  Mouse(&panel, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 66, 23);
  Mouse(&panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 66, 23);
  EXPECT_EQ(ev.calls, (std::vector<std::string>{"move 153 72", "move 101 0", "up"}));
  EXPECT_EQ(panel.displays, 2);
  EXPECT_EQ(panel.shownAt, QPoint(0, 20)) << "shown below the toolbar";
  EXPECT_EQ(panel.shown.width(), 260);
  EXPECT_FALSE(n.nav.dragging);

  // A right drag zooms about the view's centre by the vertical step since the last move (up is
  // positive); with "DragZoomDir" set, by the horizontal step.
  ev.calls.clear();
  Mouse(&panel, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, 100, 70);
  Mouse(&panel, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, 104, 60);
  Mouse(&panel, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, 90, 65);
  Mouse(&panel, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, 90, 65);
  EXPECT_EQ(ev.calls, (std::vector<std::string>{"zoom " + anchor + " 0", "zoom " + anchor + " 10",
                                                "zoom " + anchor + " -5", "up"}));
  ev.calls.clear();
  n.d.engine.system->dragZoomDir = 1;
  Mouse(&panel, QEvent::MouseButtonPress, Qt::MiddleButton, Qt::MiddleButton, 100, 70);
  Mouse(&panel, QEvent::MouseMove, Qt::NoButton, Qt::MiddleButton, 90, 0);
  EXPECT_EQ(ev.calls.back(), "zoom " + anchor + " 10");
  Mouse(&panel, QEvent::MouseButtonRelease, Qt::MiddleButton, Qt::NoButton, 90, 0);
  n.d.engine.system->dragZoomDir = 0;

  // Left with Ctrl and Space held zooms; with Ctrl alone it scrolls.
  ev.calls.clear();
  QTest::keyPress(&panel, Qt::Key_Control);
  Mouse(&panel, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, 100, 70, Qt::ControlModifier);
  EXPECT_EQ(ev.calls.back().substr(0, 4), "move");
  QTest::keyPress(&panel, Qt::Key_Space, Qt::ControlModifier);
  Mouse(&panel, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 100, 50, Qt::ControlModifier);
  EXPECT_EQ(ev.calls.back(), "zoom " + anchor + " 20");
  QTest::keyRelease(&panel, Qt::Key_Space, Qt::ControlModifier);
  QTest::keyRelease(&panel, Qt::Key_Control);
  Mouse(&panel, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, 100, 40);
  EXPECT_EQ(ev.calls.back().substr(0, 4), "move");
  Mouse(&panel, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, 100, 40);

  // Moves without a drag only remember the position.
  ev.calls.clear();
  Mouse(&panel, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, 12, 13);
  EXPECT_TRUE(ev.calls.empty());
  EXPECT_EQ(n.nav.mouseX, 12);
  EXPECT_EQ(n.nav.mouseY, 13);

  // A busy engine leaves the window as it was.
  const int before = panel.displays;
  n.d.engine.SetWorking(true);
  n.nav.UpdateView(&panel, &n.d.view);
  EXPECT_EQ(panel.displays, before);
  n.d.engine.SetWorking(false);
  SetSysHooks(saved);
}

}  // namespace
}  // namespace kelm
