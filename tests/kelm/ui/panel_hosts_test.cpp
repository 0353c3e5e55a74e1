// Each panel in a Qt widget host, as the tool windows will hold them: real QMouseEvents arrive in
// the host's client coordinates and are forwarded to the panel, whose state they move; the host
// shows the panel's surface and lends a real QScrollBar through its adapter.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWidget>

#include <string>
#include <vector>

#include "dizov/model/dizov_control.h"
#include "kelm/ui/brush_control_view.h"
#include "kelm/ui/brush_list_view.h"
#include "kelm/ui/brush_size_view.h"
#include "kelm/ui/grad_panels.h"
#include "panel_test_util.h"
#include "platform/scroll_bar_qt.h"
#include "tests/platform/qt_app.h"
#include "tests/support/control_host.h"

namespace kelm {
namespace {

// The panels' mouse handlers take the right button as BUTTON_RIGHT and any other as BUTTON_LEFT.
TButtonType PanelHostButton(int code) { return code == 2 ? BUTTON_RIGHT : BUTTON_LEFT; }

// Hands the host's mouse events to a panel's three handlers.
template <class Down, class Move, class Up>
void PanelHostWire(velmio_test::ControlHost& host, Down down, Move move, Up up) {
  // The handlers are copied into the host's callbacks, so they outlive this call. What they
  // captured by reference does not: the panel and the result variables must still exist whenever
  // the host delivers an event.
  host.onDown = [down](int x, int y, int b) { down(x, y, PanelHostButton(b)); };
  host.onMove = [move](int x, int y, int b) { move(x, y, PanelHostButton(b)); };
  host.onUp = [up](int x, int y, int b) { up(x, y, PanelHostButton(b)); };
}

uint32_t PanelHostPixel(QWidget& w, int x, int y) {
  // ARGB32 makes the pixel read as 0xAARRGGBB, the layout TBpp32::Value() uses, so the two compare
  // directly.
  return w.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(x, y);
}

// The view works on the test's own brush vector and active index through the pointers given to
// Initialize. A drag is therefore checked twice, by the pairs the handlers return and by what
// happened to that data.
TEST(PanelHost, BrushListReordersAndScrollsThroughAQScrollBar) {
  velmio::TestApp();
  panel_test::UiScope ui(1.0);
  std::vector<CBrushInfo> brushes(30);
  for (size_t i = 0; i < brushes.size(); ++i) brushes[i].name = L"B" + std::to_wstring(i);
  std::vector<CBrushListGroup> groups;
  int active = 0, stored = 0;
  QScrollBar qbar(Qt::Vertical);
  velmio::ScrollBarQt bar(&qbar);
  CDizovBrushListView view;
  view.SetRenderers({nullptr, nullptr, nullptr});
  velmio_test::ControlHost host;
  host.resize(200, 400);
  view.OnResize(200, 400, 10, 10);
  view.Initialize(&bar, 0, &brushes, &groups, &active, &stored);
  std::vector<std::pair<int, int>> results;
  // Presses and releases record their result pair, moves do not, so a whole drag leaves two
  // entries.
  PanelHostWire(
      host, [&](int x, int y, TButtonType b) { results.push_back(view.OnMouseDown(x, y, b)); },
      [&](int x, int y, TButtonType b) { view.OnMouseMove(x, y, b); },
      [&](int x, int y, TButtonType b) { results.push_back(view.OnMouseUp(x, y, b)); });
  host.SetSurface(&view.ListSurface());

  // 30 rows of 20 in 400: the bar runs to the last page.
  view.SetEndScrollbar();
  // The whole list is 30 * 20 = 600 pixels and the end position is 600 - 401 = 199, which both the
  // view and the Qt bar must show.
  EXPECT_EQ(view.BarPos(), 600 - 401);
  EXPECT_EQ(qbar.value(), 600 - 401);
  // The other direction: a value set on the Qt bar has to reach the view through the adapter.
  qbar.setValue(0);
  EXPECT_EQ(view.BarPos(), 0);

  // y = 105 is row 5 and y = 45 is row 2. The brush dragged up takes index 2, the one that stood
  // there moves to 3, and the selection goes along with the dragged brush.
  velmio_test::DragMouse(&host, QPointF(10, 105), {QPointF(10, 75), QPointF(10, 45)});
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0], std::make_pair(1, 5));
  EXPECT_EQ(results[1], std::make_pair(1, 2));
  EXPECT_EQ(brushes[2].name, L"B5");
  EXPECT_EQ(brushes[3].name, L"B2");
  EXPECT_EQ(active, 2);

  // Scrolled by the user: the same press picks the row 60 pixels further down.
  qbar.setValue(60);
  // Entries from the earlier drag have to go, since results[0] is read as the newest press.
  results.clear();
  velmio_test::DragMouse(&host, QPointF(10, 5), {});
  // 5 + 60 = 65, and 65 / 20 gives row 3.
  EXPECT_EQ(results[0], std::make_pair(1, 3));

  // The right button presses without selecting.
  results.clear();
  velmio_test::DragMouse(&host, QPointF(10, 45), {}, Qt::RightButton);
  EXPECT_EQ(results[0], std::make_pair(0, 0));
  // Still the 3 chosen by the previous left press.
  EXPECT_EQ(active, 3);

  // The surface is drawn here so that the host's picture has current content to be compared with.
  view.UpdateView(false);
  EXPECT_EQ(PanelHostPixel(host, 150, 3), view.ListSurface().PixelGet(150, 3).Value());
}

TEST(PanelHost, BrushSizePicksTheCellUnderThePointer) {
  velmio::TestApp();
  panel_test::UiScope ui(1.0);
  const std::vector<double> sizes = {1, 2, 3, 5, 8, 13, 21};
  CDizovBrushSizeView view;
  // The surface gets its size from the number of brush sizes, so this comes before the host is
  // fitted to it.
  view.DoResize(sizes);
  velmio_test::ControlHost host;
  host.resize(view.Shown().Width(), view.Shown().Height());
  host.SetSurface(&view.Shown());
  double chosen = 0;
  int repaints = 0;
  PanelHostWire(
      host, [&](int, int, TButtonType) { view.SetPressed(true); },
      [&](int x, int y, TButtonType) {
        // SetAct answers true when the active cell changes. Both moves of the drag end in the same
        // cell, so the view is redrawn once, as the repaint count confirms.
        if (view.SetAct(x, y)) {
          view.UpdateView(sizes);
          ++repaints;
        }
      },
      [&](int, int, TButtonType) {
        view.SetPressed(false);
        // The active cell may be none, or one without a size, so the index is checked before it is
        // used on the vector.
        if (view.Active() >= 0 && view.Active() < int(sizes.size())) {
          chosen = sizes[size_t(view.Active())];
        }
      });
  velmio_test::DragMouse(&host, QPointF(5, 5), {QPointF(45, 60), QPointF(50, 70)});
  EXPECT_EQ(view.Active(), 6);
  EXPECT_EQ(chosen, 21);
  EXPECT_EQ(repaints, 1);
  EXPECT_EQ(PanelHostPixel(host, 43, 53), view.Shown().PixelGet(43, 53).Value());
}

// The first half drags rows in the list, the second drags a stop of the gradient that the list
// then has selected. Both panels work directly on the makers vector.
TEST(PanelHost, GradientListAndStopEditor) {
  velmio::TestApp();
  panel_test::UiScope ui(1.0);
  std::vector<CGradMapMaker> makers(5);
  for (int i = 0; i < 5; ++i) {
    makers[size_t(i)].Init(L"M" + std::to_wstring(i), GRAD_LINEAR, GRAD_PAD);
    // Black, white and blue at 0, 0.5 and 1. The middle stop is the one dragged later.
    makers[size_t(i)].AddAnchor(TBpp32::FromValue(0xFF000000u), 1.0, CGradMapMaker::linear, 0.0);
    makers[size_t(i)].AddAnchor(TBpp32::FromValue(0xFFFFFFFFu), 1.0, CGradMapMaker::linear, 0.5);
    makers[size_t(i)].AddAnchor(TBpp32::FromValue(0xFF0000FFu), 1.0, CGradMapMaker::linear, 1.0);
  }
  QScrollBar qbar(Qt::Vertical);
  velmio::ScrollBarQt bar(&qbar);
  CDizovGradList list;
  list.Init(&makers, &bar);
  list.OnResize(120, 90);
  velmio_test::ControlHost listHost;
  listHost.resize(120, 90);
  listHost.SetSurface(&list.Surface());
  PanelHostWire(
      listHost, [&](int x, int y, TButtonType) { list.OnMouseDown(x, y); },
      [&](int x, int y, TButtonType) { list.OnMouseMove(x, y); },
      [&](int x, int y, TButtonType) { list.OnMouseUp(x, y); });
  // Rows are 30 pixels high: the press at 45 takes row 1 and the release at 75 is over row 2.
  // Inserting before row 2 puts the gradient back where it was.
  velmio_test::DragMouse(&listHost, QPointF(10, 45), {QPointF(10, 60), QPointF(10, 75)});
  EXPECT_EQ(list.GetIndex(), 1);  // before the row under the pointer: no move
  qbar.setValue(30);              // rows 1..3 in view
  // With the scroll of 30 added, the press at 5 is 35, row 1, and the release at 65 is 95, row 3.
  // M1 goes in before M3 and ends at index 2.
  velmio_test::DragMouse(&listHost, QPointF(10, 5), {QPointF(10, 40), QPointF(10, 65)});
  std::vector<std::wstring> names;
  for (const CGradMapMaker& m : makers) names.push_back(m.GetName());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"M0", L"M2", L"M1", L"M3", L"M4"}));
  EXPECT_EQ(list.GetIndex(), 2);

  CDizovGradEdit edit;
  edit.OnResize(120, 30);
  velmio_test::ControlHost editHost;
  editHost.resize(120, 30);
  editHost.SetSurface(&edit);
  // Fetched after the reordering, so that it belongs to the gradient now selected.
  CGradMapMaker* map = list.Maker();
  PanelHostWire(
      editHost, [&](int x, int y, TButtonType) { edit.OnMouseDown(map, x, y); },
      [&](int x, int y, TButtonType) { edit.OnMouseMove(map, x, y); },
      [&](int, int, TButtonType) { edit.OnMouseUp(); });
  // The press at x = 60 takes the stop at 0.5, and x = 40 must give 0.3, not 40 / 120. That fits a
  // track of 100 pixels with 10 left free at each end: (40 - 10) / 100 = 0.3.
  velmio_test::DragMouse(&editHost, QPointF(60, 15), {QPointF(55, 15), QPointF(40, 15)});
  EXPECT_EQ(edit.Selected(), 1);
  EXPECT_DOUBLE_EQ(map->GetAnchor(1)->position, 0.3);
  edit.UpdateView(nullptr, map, TBpp32::FromValue(0xFF202020u));
  EXPECT_EQ(PanelHostPixel(editHost, 40, 15), edit.PixelGet(40, 15).Value());
}

TEST(PanelHost, BrushControlOptionFollowsTheDrag) {
  velmio::TestApp();
  panel_test::UiScope ui(1.0);
  CDizovControl control;
  // This points at the control's live brush, which the view is expected to edit, so the results
  // can be read back through it.
  CBrushInfo* b = control.BrushInfo();
  b->property.Init(0, L"Steps", 1, 5, 1);
  b->property.num = 1;
  CDizovBrushControlView view;
  view.Initialize(nullptr, nullptr, nullptr, nullptr, nullptr, &control);
  view.OnResize(260, 120);
  velmio_test::ControlHost host;
  host.resize(260, 120);
  host.SetSurface(&view);
  PanelHostWire(
      host, [&](int x, int y, TButtonType t) { view.OnMouseDown(x, y, t); },
      [&](int x, int y, TButtonType t) { view.OnMouseMove(x, y, t); },
      [&](int x, int y, TButtonType t) { view.OnMouseUp(x, y, t); });
  // The track's place is asked of the view, so the mouse positions follow the panel's layout.
  const NRECT r = CDizovBrushControlView::OptionTrackRect(0);
  velmio_test::DragMouse(&host, QPointF(r.x + 2, r.y + 3), {QPointF(r.x + 25, r.y + 3)});
  EXPECT_EQ(b->property.value[0], 3);
  EXPECT_FALSE(view.Pressed());
  // The size slider: half way is a size of 25, the base size kept.
  const double base = b->baseSize;
  // No moves are given: the press alone has to set the slider. 83 + 60 is the middle of a track
  // that starts at 83 and is 120 pixels long.
  velmio_test::DragMouse(&host, QPointF(83 + 60, 10), {});
  EXPECT_DOUBLE_EQ(b->size, 25);
  EXPECT_EQ(b->baseSize, base);
  view.UpdateView(1.0);
  EXPECT_EQ(PanelHostPixel(host, r.x + 4, r.y + 4), view.PixelGet(r.x + 4, r.y + 4).Value());
}

}  // namespace
}  // namespace kelm
