// Each control inside a Qt host as a tool window holds it: a host widget at an offset in a
// window, real mouse events (clicks through the window, drags with their held buttons), the
// control's state moved by them in the host's client coordinates, and the host showing the
// control's pixels. Runs offscreen, and once more on X11 under a virtual display.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "kelm/image/img_view.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/ui/color_palette.h"
#include "kelm/ui/tone_curve_editor.h"
#include "kelm/ui/track_bar.h"
#include "platform/surface_widget.h"
#include "tests/platform/qt_app.h"
#include "tests/support/control_host.h"

namespace kelm {
namespace {

using velmio_test::ControlHost;

// A window with the host at (30, 20); clicks go through the window, as the platform delivers
// them, and reach the host in its own coordinates.
struct HostWindowApp {
  HostWindowApp() { velmio::TestApp(); }
};

struct HostWindow : HostWindowApp {
  QWidget window;
  ControlHost* host;
  HostWindow(int w, int h) {
    window.resize(w + 60, h + 40);
    host = new ControlHost(&window);
    host->setGeometry(30, 20, w, h);
  }
  bool Show() {
    window.show();
    return QTest::qWaitForWindowExposed(&window);
  }
  void Click(QPoint client, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseClick(window.windowHandle(), button, {}, client + QPoint(30, 20));
  }
  void Press(QPoint client) {
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, client + QPoint(30, 20));
  }
  // The drag's moves go to the host with the held button, the release through the window (the
  // host holds the mouse since the press, also outside itself).
  void DragTo(std::initializer_list<QPoint> path) {
    QPoint last;
    for (QPoint p : path) {
      velmio_test::SendMouse(host, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
      last = p;
    }
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, last + QPoint(30, 20));
  }
  QImage Shot() { return host->grab().toImage().convertToFormat(QImage::Format_ARGB32); }
};

TEST(ControlHost, TrackBarsFollowTheMouse) {
  // A panel holding two bars, as the brush control panel does.
  CImageViewWin32 panel(260, 60);
  panel.Fill(TBpp32::FromValue(0xFFEEEEEEu));
  CMultiTrackBar opacity;
  opacity.InitPos(20, 10, 200, 12);
  opacity.InitRange(0, 100, 100);
  opacity.AddPos(50);
  CStepTrackBar steps;
  steps.InitPos(20, 35, 100, 10);
  steps.InitRange(0, 4, 0);
  auto redraw = [&] {
    opacity.Blt(&panel, 1.0);
    steps.UpdateView();
    panel.Blt(steps.Rect().x, steps.Rect().y, &steps);
  };
  redraw();
  HostWindow w(260, 60);
  w.host->SetSurface(&panel);
  w.host->onDown = [&](int x, int y, int) {
    opacity.OnMouseDown(x, y);
    steps.OnMouseDown(x, y);
  };
  w.host->onMove = [&](int x, int y, int) {
    opacity.OnMouseMove(x, y);
    steps.OnMouseMove(x, y);
  };
  w.host->onUp = [&](int x, int y, int) {
    opacity.OnMouseUp(x, y);
    steps.OnMouseUp(x, y);
  };
  w.host->onAfter = redraw;
  ASSERT_TRUE(w.Show());

  w.Press(QPoint(20 + 100, 16));  // the handle's own value
  EXPECT_TRUE(opacity.Dragging());
  EXPECT_DOUBLE_EQ(opacity.Pos(0), 50);
  w.DragTo({QPoint(20 + 150, 16), QPoint(20 + 160, 40)});
  EXPECT_FALSE(opacity.Dragging());
  EXPECT_DOUBLE_EQ(opacity.Pos(0), 80);
  EXPECT_EQ(steps.GetValue(), 0);  // the drag began on the other bar

  w.Click(QPoint(20 + 65, 40));
  EXPECT_EQ(steps.GetValue(), 3);
  EXPECT_DOUBLE_EQ(opacity.Pos(0), 80);

  // What the host shows: the filled ramp up to the handle's column, the step cells.
  const QImage shot = w.Shot();
  ASSERT_EQ(shot.width(), 260);
  EXPECT_EQ(shot.pixel(20 + 160, 10 + 6), UIColorHighlight3().Value());
  EXPECT_EQ(shot.pixel(20 + 161, 10 + 6), 0xFFFFFFFFu);
  EXPECT_EQ(shot.pixel(10, 10), 0xFFEEEEEEu);
  EXPECT_EQ(shot.pixel(20 + 61, 35 + 5), shot.pixel(20 + 1, 35 + 5));  // cell 3 is on
  EXPECT_EQ(shot.pixel(20 + 81, 35 + 5), 0xFFFFFFFFu);                 // cell 4 is off
  EXPECT_GE(w.host->events, 6);
}

TEST(ControlHost, PalettePicksWithTheMouse) {
  CColorPalette palette;
  palette.OnResize(220, 180, 1.0);
  const TBpp32 bg = TBpp32::FromValue(0xFF303030u);
  palette.UpdateView(bg);
  HostWindow w(220, 180);
  w.host->SetSurface(&palette.Surface());
  w.host->onDown = [&](int x, int y, int b) { palette.OnMouseDown(x, y, b); };
  w.host->onMove = [&](int x, int y, int b) { palette.OnMouseMove(x, y, b); };
  w.host->onUp = [&](int x, int y, int b) { palette.OnMouseUp(x, y, b); };
  w.host->onAfter = [&] { palette.UpdateView(bg); };
  ASSERT_TRUE(w.Show());

  // The strip to blue (row 60 of 180 is hue 240), then the square's top-right corner.
  w.Click(QPoint(210, 60));
  EXPECT_EQ(palette.HuePos(), 60);
  w.Press(QPoint(100, 100));
  w.DragTo({QPoint(150, 50), QPoint(400, -30)});
  EXPECT_EQ(palette.MarkerX(), 195);
  EXPECT_EQ(palette.MarkerY(), 0);
  EXPECT_EQ(palette.GetColor().Value(), 0xFF0000FFu);

  const QImage shot = w.Shot();
  EXPECT_EQ(shot.pixel(198, 100), bg.Value());  // the gap between square and strip
  EXPECT_EQ(shot.pixel(100, 170), palette.Square().PixelGet(100, 170).Value());
  EXPECT_EQ(shot.pixel(195, 0), 0xFF0000FFu);  // the marker's centre keeps the colour
  EXPECT_EQ(shot.pixel(190, 0), 0xFFFFFFFFu);  // its white ring
}

TEST(ControlHost, ToneCurveEditsWithTheMouse) {
  CToneCurve tone;
  CImageViewWin32 view(256, 256);
  tone.Draw(&view);
  HostWindow w(256, 256);
  w.host->SetSurface(&view);
  w.host->onDown = [&](int x, int y, int b) { tone.OnMouseDown(x, y, b); };
  w.host->onMove = [&](int x, int y, int) { tone.OnMouseMove(x, y); };
  w.host->onUp = [&](int, int, int) {
    tone.OnMouseUp();
    tone.ApplyToRGB();
  };
  w.host->onAfter = [&] { tone.Draw(&view); };
  ASSERT_TRUE(w.Show());

  // Press on the line at (0.75, 0.75) and pull the new anchor up to (0.75, 0.875).
  w.Press(QPoint(192, 255 - 192));
  w.DragTo({QPoint(192, 255 - 210), QPoint(192, 255 - 224)});
  const CInputOutputCurve& master = tone.Curve(CToneCurve::kMaster);
  ASSERT_EQ(master.Count(), 3);
  EXPECT_DOUBLE_EQ(master.ControlPoints()[1].x, 0.75);
  EXPECT_DOUBLE_EQ(master.ControlPoints()[1].y, 0.875);
  EXPECT_EQ(tone.Curve(CToneCurve::kBlue).ControlPoints()[1].y, 0.875);

  // The right button on the anchor removes it again.
  w.Click(QPoint(192, 255 - 224), Qt::RightButton);
  EXPECT_EQ(master.Count(), 2);

  const QImage shot = w.Shot();
  EXPECT_EQ(shot.pixel(2, 253), 0xFF000000u);  // the end anchor's square
  EXPECT_EQ(shot.pixel(192, 32), 0xFFFFFFFFu);  // the removed anchor's square is gone
}

}  // namespace
}  // namespace kelm
