// The 3D object list in a widget host at an offset, driven by real mouse events in the host's
// client coordinates.
#include <gtest/gtest.h>

#include <QDir>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "kelm/image/pixel_convert.h"
#include "kelm/threed/camera3d.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/object_list3d_view.h"
#include "kelm/win/scroll_bar.h"
#include "object_host.h"
#include "panel_test_util.h"
#include "tests/platform/qt_app.h"

namespace kelm {
namespace {

using namespace object_test;
using panel_test::Px;

// The sizes give round numbers to trace: 240 high at 40 a row leaves room for six rows, so three
// objects fill y 20 to 139 of the host and everything below is free.
constexpr int kL3Left = 30, kL3Top = 20;
constexpr int kL3W = 200, kL3H = 240, kL3RH = 40, kL3EW = 20;

// A base class rather than a member, because bases are constructed before members: the Qt
// application must exist before the PanelHost member, a QWidget, is built.
struct List3DApp {
  List3DApp() { velmio::TestApp(); }
};

// A scene of a default camera (45 degrees), a 100 cm box and a plane, in that order; the panel
// at (30, 20) of its host, at scale 1.
struct List3DScene : List3DApp {
  List3DScene() {
    // The angle 45 and distance 321 are looked for again in viewCamera once the camera row has
    // been pressed.
    CCamera3D lens;
    lens.angle = 45;
    lens.distance = 321;
    CObject3D* cam = objects.Add();
    cam->SetCamera(&lens);
    cam->defaultCamera = true;
    cam->name = L"Cam";
    CObject3D* box = SceneAddBox(&objects, TBpp32::FromValue(0xFF3366CCu));
    box->SetBox(100, 100, 100);
    box->name = L"Box";
    CObject3D* plane = SceneAddPlane(&objects, TBpp32::FromValue(0xFF20A040u));
    plane->name = L"Plane";
    // The box starts active, so pressing the camera row is a real change, and a press on an eye
    // can be seen to leave the active object alone.
    objects.SelectOnly(1);
    panel.Initialize(&bar, kL3Top);
    panel.SetLeft(kL3Left);
    panel.SetObjects(&objects);
    panel.SetCamera(&viewCamera);
    host.resize(kL3Left + kL3W, kL3Top + kL3H);
    // PanelHost calls onMove before onDown at the same point, so the panel has the pointer's row
    // before it handles the press.
    host.onDown = [this](int x, int y) { panel.OnMouseDown(x, y, BUTTON_LEFT); After(); };
    host.onMove = [this](int x, int y) { panel.OnMouseMove(x, y); After(); };
    host.onUp = [this](int x, int y) { panel.OnMouseUp(x, y, BUTTON_LEFT); After(); };
    // No redraw here: the host calls onDown straight after onDouble, and that one ends in After().
    host.onDouble = [this] { doubles.push_back(panel.OnDoubleClick()); };
    panel.OnResize(kL3W, kL3H);
    panel.UpdateView(&host);
  }
  void After() { panel.UpdateView(&host); }
  // Host y of the middle of object k's row.
  int HostY(int k) const { return kL3Top + (objects.Num() - 1 - k) * kL3RH + kL3RH / 2; }
  // In list order, so entry 0 is the bottom row on screen.
  std::vector<std::wstring> Names() const {
    std::vector<std::wstring> s;
    for (int i = 0; i < objects.Num(); ++i) s.push_back(objects.Get(i)->name);
    return s;
  }
  std::vector<int> Visible() const {
    std::vector<int> s;
    for (int i = 0; i < objects.Num(); ++i) s.push_back(objects.Get(i)->visible ? 1 : 0);
    return s;
  }

  // Declared first, so the scale is set before the panel and host are built, and the scope ends
  // after both are gone.
  panel_test::UiScope ui{1.0};
  CObjects3DList objects;
  CCamera3D viewCamera;
  CScrollBarValue bar;
  CDizovViewList3D panel;
  // Declared after the panel and therefore destroyed before it; the host keeps a pointer to the
  // panel's image, and its handlers call the panel.
  PanelHost host;
  std::vector<int> doubles;
};

TEST(ObjectList3D, LastObjectOnTopInTheHostsCoordinates) {
  List3DScene s;
  EXPECT_EQ(s.host.shownX, kL3Left);
  EXPECT_EQ(s.host.shownY, kL3Top);
  // Edges of the rows: y 60 is the first pixel of the box's row, y 139 the last of the camera's;
  // 140, just below the rows, and 19, just above the panel, hit none.
  for (auto [y, k] : {std::pair{kL3Top + 1, 2}, {kL3Top + kL3RH, 1}, {kL3Top + 2 * kL3RH + 39, 0},
                      {kL3Top + 3 * kL3RH, -1}, {kL3Top - 1, -1}}) {
    MoveTo(&s.host, kL3Left + 100, y, false);
    EXPECT_EQ(s.panel.CurrentPos(), k) << y;
  }
  EXPECT_EQ(CDizovViewList3D::KindText(*s.objects.Get(1)), L"Box [100 x 100 x 100 cm]");
  // The star marks the default camera, in the kind text as well as in the name.
  EXPECT_EQ(CDizovViewList3D::KindText(*s.objects.Get(0)), L"*Camera [45 deg]");
  EXPECT_EQ(CDizovViewList3D::NameText(*s.objects.Get(0)), L"*Cam");
  EXPECT_EQ(CDizovViewList3D::NameText(*s.objects.Get(1)), L"Box");
}

TEST(ObjectList3D, KindTexts) {
  struct KindCase {
    void (*make)(CObject3D&);
    std::wstring text;
  };
  // Numbers are rounded to at most two decimals and lose trailing zeros: 0.126 gives 0.13, 12.5
  // stays 12.5 and 7 stays 7.
  const std::vector<KindCase> cases = {
      {[](CObject3D& o) { CCamera3D c; c.angle = 100.0 / 3; o.SetCamera(&c); }, L"Camera [33.33 deg]"},
      {[](CObject3D& o) { o.SetBox(12.5, 0.126, 7); }, L"Box [12.5 x 0.13 x 7 cm]"},
      {[](CObject3D& o) { o.SetPlaneXZ(250.5, 80, 2, 2); }, L"Plane [250.5 x 80 cm]"},
      {[](CObject3D& o) { o.SetRoof(300, 150, 200, 0.5); }, L"Roof [300 x 150 x 200 cm]"},
      {[](CObject3D& o) { o.SetStairway(90, 120.126, 300, 5); }, L"Stairway [90 x 120.13 x 300 cm]"},
      {[](CObject3D& o) {
         // An Obj has no dimensions to print, so its text counts the vertices.
         o.type = PRIMITIVE3D_OBJ;
         for (int i = 0; i < 7; ++i) o.vertices.Add(i, 0, 0);
       },
       L"Obj [7 vertices]"},
  };
  for (const KindCase& c : cases) {
    CObject3D o;
    c.make(o);
    EXPECT_EQ(CDizovViewList3D::KindText(o), c.text);
  }
}

TEST(ObjectList3D, EyePressesNeverHideCameras) {
  List3DScene s;
  Click(&s.host, kL3Left + 5, s.HostY(0));
  EXPECT_EQ(s.Visible(), std::vector<int>({1, 1, 1}));
  {
    // Ctrl on the box's eye hides the other objects but leaves the camera shown. The scope ends
    // before the next click, which then toggles the box alone.
    HeldKeys keys(false, true);
    Click(&s.host, kL3Left + 5, s.HostY(1));
  }
  EXPECT_EQ(s.Visible(), std::vector<int>({1, 1, 0}));
  Click(&s.host, kL3Left + 5, s.HostY(1));
  EXPECT_EQ(s.Visible(), std::vector<int>({1, 0, 0}));
  EXPECT_EQ(s.objects.Active(), 1) << "the eye does not activate";
}

TEST(ObjectList3D, PressingACameraMakesItTheViewsCameraOnce) {
  List3DScene s;
  Click(&s.host, kL3Left + 100, s.HostY(0));
  EXPECT_EQ(s.objects.Active(), 0);
  EXPECT_TRUE(s.objects.Selected(0));
  EXPECT_FALSE(s.objects.Selected(1));
  EXPECT_EQ(s.viewCamera.angle, 45);
  EXPECT_EQ(s.viewCamera.distance, 321);
  // Pressing the active row again changes nothing but starts a drag.
  s.viewCamera.angle = 60;
  Press(&s.host, kL3Left + 100, s.HostY(0));
  // Copying the lens a second time would have put 45 back.
  EXPECT_EQ(s.viewCamera.angle, 60);
  EXPECT_EQ(s.panel.DragSource(), 0);
  Release(&s.host, kL3Left + 100, s.HostY(0));
  // A right press changes nothing.
  s.panel.OnMouseMove(kL3Left + 100, s.HostY(2));
  // Sent to the panel directly, because the host's handlers pass BUTTON_LEFT for every press.
  s.panel.OnMouseDown(kL3Left + 100, s.HostY(2), BUTTON_RIGHT);
  EXPECT_EQ(s.objects.Active(), 0);
  EXPECT_EQ(s.panel.DragSource(), -1);
}

TEST(ObjectList3D, DraggingTheBottomRowUpReordersWithoutUndo) {
  List3DScene s;
  // The camera is made active beforehand, so the press only starts the drag.
  s.objects.SelectOnly(0);
  Press(&s.host, kL3Left + 100, s.HostY(0));
  // From y 120 to y 79 is 41 pixels, well past the half row a drag needs, and 79 lies in the box's
  // row.
  MoveTo(&s.host, kL3Left + 100, s.HostY(1) - 1, true);
  EXPECT_EQ(s.panel.DragPos(), 1);
  Release(&s.host, kL3Left + 100, s.HostY(1) - 1);
  EXPECT_EQ(s.Names(), (std::vector<std::wstring>{L"Box", L"Cam", L"Plane"}));
  EXPECT_EQ(s.objects.Active(), 1);
  EXPECT_TRUE(s.objects.Selected(1));
  EXPECT_EQ(s.panel.DragSource(), -1);
  // Less than half a row: nothing.
  Press(&s.host, kL3Left + 100, s.HostY(1));
  // From y 80 to y 61 is 19 pixels, one short of half a row.
  MoveTo(&s.host, kL3Left + 100, s.HostY(1) - kL3RH / 2 + 1, true);
  EXPECT_EQ(s.panel.DragPos(), -1);
  Release(&s.host, kL3Left + 100, s.HostY(1) - kL3RH / 2 + 1);
  EXPECT_EQ(s.Names(), (std::vector<std::wstring>{L"Box", L"Cam", L"Plane"}));
}

TEST(ObjectList3D, InsertMovesObjectsWithTheirFlags) {
  // The target is the object's final index, counted after it has left its old place: moving A from
  // 0 to 2 in ABCD gives BCAD. Equal or out-of-range indices return false and leave the order as
  // it was.
  struct InsertCase {
    int to, from;
    bool moved;
    std::wstring order;
  };
  const std::vector<InsertCase> cases = {{0, 3, true, L"DABC"},  {2, 0, true, L"BCAD"},
                                         {3, 3, false, L"ABCD"}, {-1, 2, false, L"ABCD"},
                                         {4, 1, false, L"ABCD"}, {1, 4, false, L"ABCD"}};
  for (const InsertCase& c : cases) {
    CObjects3DList list;
    for (wchar_t n : std::wstring(L"ABCD")) list.Add()->name = std::wstring(1, n);
    // The moved object is the selected one, so its flag can be followed; when the source index is
    // no object, 0 stands in.
    list.SelectOnly(c.from >= 0 && c.from < 4 ? c.from : 0);
    EXPECT_EQ(list.Insert(c.to, c.from), c.moved) << c.to << " " << c.from;
    std::wstring order;
    for (int i = 0; i < 4; ++i) order += list.Get(i)->name;
    EXPECT_EQ(order, c.order) << c.to << " " << c.from;
    if (c.moved) {
      EXPECT_EQ(list.Active(), c.to);
      EXPECT_TRUE(list.Selected(c.to)) << "the flag travels with its object";
    }
  }
  CObjects3DList one;
  one.Add();
  EXPECT_FALSE(one.Insert(0, 1));
}

TEST(ObjectList3D, DoubleClicksOnNameAndEye) {
  List3DScene s;
  // The host receives press, release, double click and release; the double click calls onDouble
  // and then onDown, so the panel sees two presses.
  DoubleClick(&s.host, kL3Left + 100, s.HostY(2));
  ASSERT_EQ(s.doubles.size(), 1u);
  EXPECT_EQ(s.doubles[0], 2);
  EXPECT_FALSE(s.panel.Pressed()) << "the press after it is ignored";
  // On the eye both presses count: the first hides the box and the second shows it again, while
  // OnDoubleClick gives -1 instead of a row.
  DoubleClick(&s.host, kL3Left + 5, s.HostY(1));
  ASSERT_EQ(s.doubles.size(), 2u);
  EXPECT_EQ(s.doubles[1], -1);
  EXPECT_EQ(s.Visible(), std::vector<int>({1, 1, 1})) << "toggled by both presses";
}

// Without the host's scene the list draws empty and presses change nothing; a camera row
// pressed before the host lent its view camera becomes active without one.
TEST(ObjectList3D, MissingSceneOrCameraIsTolerated) {
  // Needed here because this test builds a PanelHost before any List3DScene.
  velmio::TestApp();
  panel_test::UiScope ui(1.0);
  CDizovViewList3D empty;
  PanelHost host;
  empty.OnResize(50, 60);
  empty.UpdateView(&host);
  EXPECT_EQ(Px(empty.Panel(), 25, 30), CDizovUI::ListOutside().Value());
  empty.OnMouseMove(10, 10);
  EXPECT_EQ(empty.OnMouseDown(10, 10, BUTTON_LEFT), 0);
  EXPECT_EQ(empty.OnMouseUp(10, 10, BUTTON_LEFT), 0);
  EXPECT_EQ(empty.OnDoubleClick(), -1);

  List3DScene s;
  // The row must still become active although there is no view camera to receive the lens.
  s.panel.SetCamera(nullptr);
  Click(&s.host, kL3Left + 100, s.HostY(0));
  EXPECT_EQ(s.objects.Active(), 0);
}

TEST(ObjectList3D, HighlightAndChipMatchQPainter) {
  List3DScene s;
  const CImageViewWin32& p = s.panel.Panel();
  // One pixel is enough: QPainter blends the highlight at 128 over the list background with its
  // default SourceOver mode.
  QImage q(1, 1, QImage::Format_ARGB32);
  q.fill(QColor::fromRgba(CDizovUI::ListBG().Value()));
  QPainter painter(&q);
  QColor c = QColor::fromRgba(UIColorHighlight().Value());
  c.setAlpha(128);
  painter.fillRect(0, 0, 1, 1, c);
  // Painting has to end before the pixel is read back.
  painter.end();
  const uint32_t want = q.pixel(0, 0);
  const uint32_t got = Px(p, 150, kL3RH + 3);  // the box's row, active
  // All four channels are compared, alpha included, with a tolerance of 1 for different rounding.
  for (int sh = 0; sh < 32; sh += 8) {
    EXPECT_NEAR(int((got >> sh) & 255), int((want >> sh) & 255), 1) << sh;
  }
  // The tint leaves out the eye column at the left of the row.
  EXPECT_EQ(Px(p, 3, kL3RH + 3), CDizovUI::ListBG().Value());
  // Chip of the box: grey c + 2 at (W - c - 6, RH - c - m - 1), colour c at (W - c - 5, RH - c - m).
  const int cc = 10, m = 5, row = kL3RH;
  // Traced in the box's row, which starts at y 40: the grey frame begins at (184, 64), the colour
  // runs from (185, 65) to (194, 74), and grey follows at (195, 75).
  EXPECT_EQ(Px(p, kL3W - cc - 6, row + kL3RH - cc - m - 1), 0xFF808080u);
  EXPECT_EQ(Px(p, kL3W - cc - 5, row + kL3RH - cc - m), 0xFF3366CCu);
  EXPECT_EQ(Px(p, kL3W - 6, row + kL3RH - m - 1), 0xFF3366CCu);
  EXPECT_EQ(Px(p, kL3W - 5, row + kL3RH - m), 0xFF808080u);
  // The camera row has none.
  EXPECT_EQ(Px(p, kL3W - cc - 5, 2 * kL3RH + kL3RH - cc - m), CDizovUI::ListBG().Value());
  QDir().mkpath(QStringLiteral("artefacts"));
  s.host.grab().save(QStringLiteral("artefacts/object_list3d.png"));
}

}  // namespace
}  // namespace kelm
