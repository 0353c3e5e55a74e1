// The object panel's list over a real engine, driven by real mouse events through a widget host.
#include <gtest/gtest.h>

#include <QDir>
#include <QColor>
#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/undo_act.h"
#include "dizov/view/view.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/object_view.h"
#include "kelm/win/scroll_bar.h"
#include "object_host.h"
#include "panel_test_util.h"
#include "tests/dizov/engine/engine_fixture.h"
#include "tests/platform/qt_app.h"

namespace kelm {
namespace {

using namespace object_test;
using panel_test::Px;

// At this size ten rows of 40 fit the panel exactly: lists of up to ten objects need no scrolling,
// and the tests with 20 objects (800 pixels of rows) do.
constexpr int kObjW = 240;
constexpr int kObjH = 400;
constexpr int kObjRH = 40;
constexpr int kObjEW = 20;
// Compared for exact equality, so a probe tells an outline pixel from any blended or background
// one.
constexpr uint32_t kObjLine = 0xFF202020u;

// A document whose active layer is a vector layer of n rectangles named "O0", "O1", ...; the
// panel sits in a host of kObjW x kObjH at scale 1.
struct ObjectApp {
  ObjectApp() { velmio::TestApp(); }
};

// Bases are built before members and in this order, so the application call comes first, then the
// engine that undo and view point to, and then the widget host.
struct ObjectDoc : ObjectApp, engine_test::Doc {
  explicit ObjectDoc(int n) : undo(&engine), view(&engine) {
    // Layer 0 is a plain raster layer and layer 1 the vector layer, so an index of 1 in an undo
    // step names the layer these tests work on.
    Build({{LAYER_32BPP}, {LAYER_VECTOR}});
    for (int i = 0; i < n; ++i) {
      // Each new object lands above the earlier ones, so list index i carries the name "O" + i
      // until something is reordered.
      CDizovVector* v = engine.AddVector(Layer(), -1);
      v->SetRect(10 + i, 10, 20, 20);
      v->prop.name = L"O" + std::to_wstring(i);
    }
    // The last object is the frontmost, so every document starts with its top row active and as
    // the single selection.
    SelectOnly(n - 1);
    panel.Initialize(&bar);
    host.resize(kObjW, kObjH);
    // Each mouse handler appends its result, so flags lists the events in the order they arrived;
    // tests read back() for the latest event or a fixed index within one gesture.
    host.onDown = [this](int x, int y) { flags.push_back(panel.OnMouseDown(&host, &view, x, y, false)); };
    host.onMove = [this](int x, int y) { flags.push_back(panel.OnMouseMove(&host, &view, x, y)); };
    host.onUp = [this](int x, int y) {
      flags.push_back(panel.OnMouseUp(&host, &view, &undo, x, y, false));
    };
    host.onDouble = [this] { doubles.push_back(panel.OnDoubleClick(&host, &view)); };
    panel.OnResize(&host, &view, kObjW, kObjH);
  }
  CDizovLayer* Layer() { return engine.LayerAt(1); }
  CDizovViewObject::TList& List() { return Layer()->Vector().list; }
  // Sets the selection marks and both copies of the active index together. Tests that write them
  // by hand must keep list.index and sel.index equal too.
  void SelectOnly(int k) {
    for (int i = 0; i < List().sel.num; ++i) *List().sel.items[i] = i == k;
    List().index = k;
    List().sel.index = k;
  }
  // Indices come out in ascending order, so the expected vectors must be written in ascending
  // order as well.
  std::vector<int> Selected() {
    std::vector<int> s;
    for (int i = 0; i < List().sel.num; ++i) {
      if (*List().sel.items[i]) s.push_back(i);
    }
    return s;
  }
  // Runs from the bottom of the stack to the top, the reverse of the order in which the rows are
  // shown.
  std::vector<std::wstring> Names() {
    std::vector<std::wstring> s;
    for (int i = 0; i < List().num; ++i) s.push_back(List().items[i]->prop.name);
    return s;
  }
  std::vector<int> Visible() {
    std::vector<int> s;
    for (int i = 0; i < List().num; ++i) s.push_back(List().items[i]->prop.visible ? 1 : 0);
    return s;
  }
  // The middle of object k's row (no scrolling).
  int RowY(int k) { return (List().num - 1 - k) * kObjRH + kObjRH / 2; }

  // Declared ahead of the other members so that the scale of 1 is in force while the panel and
  // host are built, and ends after they are gone. The pixel numbers in the tests depend on that
  // scale.
  panel_test::UiScope ui{1.0};
  CDizovUndo undo;
  CDizovView view;
  CScrollBarValue bar;
  CDizovViewObject panel;
  PanelHost host;
  std::vector<uint16_t> flags;
  std::vector<int> doubles;
};

TEST(ObjectList, RowsRunFrontmostFirstAndOnlyTheBottomRowClosesItsOutline) {
  ObjectDoc d(3);
  EXPECT_EQ(d.panel.Mode(), 1);
  EXPECT_GE(d.host.displays, 1);
  const CImageViewWin32& p = d.panel.Panel();
  // The object under y is num - 1 - y / 40: y 45 is in row 1 and gives object 1, y 119 is the last
  // pixel of row 2 and gives object 0, and y 120 is past the rows and gives -1.
  for (auto [y, k] : {std::pair{5, 2}, {kObjRH + 5, 1}, {2 * kObjRH + 39, 0}, {3 * kObjRH, -1},
                      {-1, -1}, {kObjH, -1}}) {
    MoveTo(&d.host, 100, y, false);
    EXPECT_EQ(d.panel.CurrentPos(&d.List()), k) << "y " << y;
  }
  // Takes the pointer off the rows so that no hover highlight mixes into the pixels read next.
  MoveTo(&d.host, -1, -1, false);
  // Rows 2 and 1 leave their last line to the row below: their outline is RH + 1 high.
  EXPECT_NE(Px(p, 120, kObjRH - 1), kObjLine);
  EXPECT_NE(Px(p, 120, 2 * kObjRH - 1), kObjLine);
  EXPECT_EQ(Px(p, 120, kObjRH), kObjLine);
  EXPECT_EQ(Px(p, 120, 3 * kObjRH - 1), kObjLine) << "object 0's outline is RH high";
  // The eye cell covers x 0 to 19, and its right border is the last of these columns.
  EXPECT_EQ(Px(p, kObjEW - 1, 5), kObjLine) << "eye cell";
  EXPECT_EQ(Px(p, 120, 3 * kObjRH), CDizovUI::ListOutside().Value()) << "below the last row";
}

TEST(ObjectList, PressOnTheActiveRowDragsASingleSelectionAndReducesAWiderOne) {
  ObjectDoc d(3);
  // Object 2 is already the single selected and active one, so this press arms a drag at once and
  // changes no selection.
  Press(&d.host, 100, d.RowY(2));
  EXPECT_EQ(d.panel.DragSource(), 2);
  EXPECT_TRUE(d.panel.Dragging());
  EXPECT_EQ(d.Selected(), std::vector<int>({2}));
  Release(&d.host, 100, d.RowY(2));
  EXPECT_EQ(d.panel.DragSource(), -1);

  // Widens the selection behind the panel's back while object 2 stays active, so the next press
  // has something to reduce.
  for (int i = 0; i < 3; ++i) *d.List().sel.items[i] = true;
  Press(&d.host, 100, d.RowY(2));
  EXPECT_EQ(d.Selected(), std::vector<int>({2}));
  EXPECT_EQ(d.List().index, 2);
  // Read before the release, while the last recorded flags are still those of the press.
  EXPECT_EQ(d.flags.back(), 0x100);
  Release(&d.host, 100, d.RowY(2));
  EXPECT_EQ(d.undo.count, 0) << "no drag, no step";
}

struct ObjectModifierCase {
  const char* name;
  bool shift, ctrl;
  std::vector<int> selectedBefore;
  int activeBefore;
  int pressed;
  std::vector<int> selectedAfter;
  int activeAfter;
};

// Ctrl toggles the pressed row but never empties the selection. Shift adds the range from the
// active row to the pressed one to what is selected: with {0, 4} selected and 4 active, a press on
// 3 adds 3 to 4 and gives {0, 3, 4}. The pressed row becomes active unless ctrl has just removed
// it.
TEST(ObjectList, CtrlAndShiftPressesSelect) {
  const std::vector<ObjectModifierCase> cases = {
      {"ctrl adds", false, true, {4}, 4, 1, {1, 4}, 1},
      {"ctrl removes, active moves to the top selected", false, true, {1, 4}, 1, 1, {4}, 4},
      {"ctrl on the only one keeps it", false, true, {2}, 2, 2, {2}, 2},
      {"shift down the list", true, false, {4}, 4, 1, {1, 2, 3, 4}, 1},
      {"shift up the list", true, false, {0}, 0, 3, {0, 1, 2, 3}, 3},
      {"shift keeps others", true, false, {0, 4}, 4, 3, {0, 3, 4}, 3},
      {"shift on itself", true, false, {2}, 2, 2, {2}, 2},
  };
  for (const ObjectModifierCase& c : cases) {
    ObjectDoc d(5);
    // The fixture leaves object 4 selected; clearing first makes selectedBefore the whole starting
    // state.
    for (int i = 0; i < 5; ++i) *d.List().sel.items[i] = false;
    for (int i : c.selectedBefore) *d.List().sel.items[i] = true;
    d.List().index = c.activeBefore;
    d.List().sel.index = c.activeBefore;
    // Lives until the end of the loop body, so the keys are held for the whole click.
    HeldKeys keys(c.shift, c.ctrl);
    Click(&d.host, 100, d.RowY(c.pressed));
    EXPECT_EQ(d.Selected(), c.selectedAfter) << c.name;
    EXPECT_EQ(d.List().index, c.activeAfter) << c.name;
    EXPECT_EQ(d.panel.DragSource(), -1) << c.name << ": modifiers never drag";
    // Index 1 is the result of the press within the click; the release adds its own entry after
    // it.
    EXPECT_EQ(d.flags[1], CDizovViewObject::kFlagsSelect) << c.name;
  }
}

TEST(ObjectList, EyeDragFlipsEachObjectOnceAgainstItsStateAtThePress) {
  ObjectDoc d(4);
  d.List().items[0]->prop.visible = false;
  // Cleared so that the check after the drag proves that flipping visibility marks the document as
  // edited.
  d.engine.edit = false;
  // From the top row's eye down over the two visible ones and the hidden one, then back up and
  // out to the name column: nothing flips twice, whatever the column.
  Drag(&d.host, 5, d.RowY(3),
       {{5, d.RowY(2)}, {5, d.RowY(1)}, {5, d.RowY(0)}, {150, d.RowY(1)}, {150, d.RowY(3)}});
  // Each row is inverted on its own and does not copy the first row's new state: 3, 2 and 1 go
  // from shown to hidden, while 0, hidden at the start, becomes shown.
  EXPECT_EQ(d.Visible(), std::vector<int>({1, 0, 0, 0}));
  EXPECT_EQ(d.flags[1], 0x110);
  EXPECT_EQ(d.flags[2], 0x120);
  // With the press at index 1, the path's points follow from index 2, so index 5 is the fourth
  // point, the return to object 1's row in the name column.
  EXPECT_EQ(d.flags[5], 0) << "a row already touched";
  EXPECT_TRUE(d.engine.edit);
  EXPECT_FALSE(d.panel.EyeDrag());
  // After the release a plain move flips nothing.
  MoveTo(&d.host, 5, d.RowY(2), false);
  EXPECT_EQ(d.Visible(), std::vector<int>({1, 0, 0, 0}));
}

TEST(ObjectList, ShiftOnTheEyeFlipsAllOthersAndTintsTheirEyeCells) {
  ObjectDoc d(3);
  d.List().items[1]->prop.visible = false;
  HeldKeys keys(true, false);
  // The tint depends on hovering with shift held, before any button goes down.
  MoveTo(&d.host, 5, d.RowY(1), false);
  const CImageViewWin32& p = d.panel.Panel();
  // The tint: red at 12 over the eye cells of every other row; the hovered one stays plain.
  const uint32_t plain = Px(p, 3, d.RowY(1) - 12);
  const uint32_t tinted = Px(p, 3, d.RowY(0) - 12);
  EXPECT_EQ(Px(p, 3, d.RowY(2) - 12), tinted);
  EXPECT_NE(plain, tinted);
  EXPECT_EQ(plain, 0xFFFFFFFFu);
  EXPECT_EQ((tinted >> 16) & 255, 255u) << "white under red at 12";
  // Red at opacity 12 leaves red at 255 and lowers green to about 255 - 12 = 243; the margin of
  // one allows for rounding in the blend.
  EXPECT_NEAR(int((tinted >> 8) & 255), 255 - 12, 1);
  Click(&d.host, 5, d.RowY(1));
  // Objects 0 and 2 flip to hidden. Object 1, the clicked one, was hidden before and is left as it
  // was, which is why all three end hidden.
  EXPECT_EQ(d.Visible(), std::vector<int>({0, 0, 0}));
  EXPECT_FALSE(d.panel.EyeDrag());
}

TEST(ObjectList, DraggingObjectZeroToTheTopIsOneUndoableInsert) {
  ObjectDoc d(4);
  d.SelectOnly(0);
  Press(&d.host, 100, d.RowY(0));
  MoveTo(&d.host, 100, 10, true);
  // The pointer is at y 10, in the upper half of the top row, so the drop index is the last one,
  // 3.
  EXPECT_EQ(d.panel.DragPos(&d.List()), 3);
  Release(&d.host, 100, 10);
  EXPECT_EQ(d.flags.back(), 0x9A0);
  // The object is taken out and inserted again: the three others keep their order and each moves
  // down one index.
  EXPECT_EQ(d.Names(), (std::vector<std::wstring>{L"O1", L"O2", L"O3", L"O0"}));
  EXPECT_EQ(d.List().index, 3);
  EXPECT_EQ(d.Selected(), std::vector<int>({3}));
  ASSERT_EQ(d.undo.count, 1);
  const CUndoData* step = d.undo.NextUndo();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->name, "Vector (Insert)");
  // The step holds the layer index 1, the new place 3 and the old place 0, which is what undo
  // needs to carry the object back.
  EXPECT_EQ(std::vector<int>({step->index, step->index2, step->index3}), std::vector<int>({1, 3, 0}));
  CDizovUndoAct::Undo(&d.engine, &d.view, &d.undo, nullptr);
  EXPECT_EQ(d.Names(), (std::vector<std::wstring>{L"O0", L"O1", L"O2", L"O3"}));
}

TEST(ObjectList, ShortDragsAndLockedLayersMoveNothing) {
  {
    ObjectDoc d(4);
    d.SelectOnly(0);
    // Less than half a row; then up to the middle of the row above, which is still the
    // object's own place; one pixel past it drops above object 1.
    for (int dy : {kObjRH / 2 - 1, kObjRH / 2 + 1, kObjRH}) {
      Drag(&d.host, 100, d.RowY(0), {{100, d.RowY(0) - dy}});
      EXPECT_EQ(d.Names(), (std::vector<std::wstring>{L"O0", L"O1", L"O2", L"O3"})) << dy;
      EXPECT_EQ(d.undo.count, 0);
    }
    // The press is at y 140, so this drag ends at y 99, one pixel above the middle of object 1's
    // row at y 100. Object 0 then lands at index 1 and one undo step is recorded.
    Drag(&d.host, 100, d.RowY(0), {{100, d.RowY(0) - kObjRH - 1}});
    EXPECT_EQ(d.Names(), (std::vector<std::wstring>{L"O1", L"O0", L"O2", L"O3"}));
    EXPECT_EQ(d.undo.count, 1);
  }
  {
    ObjectDoc d(4);
    d.Layer()->SetLocked(true);
    // The same gesture would carry object 0 to the top of an unlocked layer; here the press takes
    // effect and the drop does not.
    Drag(&d.host, 100, d.RowY(0), {{100, 10}});
    EXPECT_EQ(d.List().index, 0) << "a locked layer still selects";
    EXPECT_EQ(d.Names(), (std::vector<std::wstring>{L"O0", L"O1", L"O2", L"O3"}));
    EXPECT_EQ(d.undo.count, 0);
  }
}

TEST(ObjectList, TheDragShiftsRowsBetweenByTenAndTrailsAGhost) {
  ObjectDoc d(4);
  d.SelectOnly(0);
  const CImageViewWin32& p = d.panel.Panel();
  // The baseline: without a drag the top row's outline lies at y 0, so the line found at y 10
  // later can come from the shift alone.
  EXPECT_NE(Px(p, 30, 10), kObjLine);
  Press(&d.host, 100, d.RowY(0));
  MoveTo(&d.host, 100, 10, true);
  // Rows of objects 3 .. 0 make way downwards: the top row's outline now starts at y 10 (seen
  // left of the ghost).
  EXPECT_EQ(Px(p, 30, 10), kObjLine);
  EXPECT_EQ(Px(p, 30, kObjRH + 10), kObjLine);
  // The ghost trails opaque at (pointer x - press x + 50, pointer y - RH/2): its left outline
  // runs down x = 50 where the shifted row shows plain background.
  EXPECT_EQ(Px(p, 50, 20), kObjLine);
  EXPECT_EQ(Px(p, 49, 20), 0xFFFFFFFFu);
  Release(&d.host, 100, 10);
  EXPECT_NE(Px(p, 30, 10), kObjLine) << "back in place after the drop";
  EXPECT_NE(Px(p, 50, 20), kObjLine) << "no ghost";
}

// The host scrolls while a drag is held: the source row, now out of sight, is still drawn, so
// its ghost follows the pointer and the drop lands where the pointer is.
TEST(ObjectList, TheGhostOfASourceScrolledOutOfSight) {
  ObjectDoc d(20);
  d.SelectOnly(19);
  Press(&d.host, 100, d.RowY(19));
  // Written straight to the bar without telling the panel, so the following move has to pick up
  // the new position itself.
  d.bar.position = 400;  // rows 10 .. 19 above the panel
  MoveTo(&d.host, 100, 300, true);
  // The pointer is 700 pixels down the list; less half a row that is 680, and 680 / 40 = 17 rows
  // from the top, which gives index 19 - 17 = 2.
  EXPECT_EQ(d.panel.DragPos(&d.List()), 19 - (300 + 400 - kObjRH / 2) / kObjRH);
  EXPECT_EQ(Px(d.panel.Panel(), 50, 300), kObjLine) << "the ghost's left outline";
  Release(&d.host, 100, 300);
  EXPECT_EQ(d.List().items[2]->prop.name, L"O19");
}

// An object with an 8-bit thumbnail shows it in the object's colour over the checkerboard.
TEST(ObjectList, EightBitThumbnailsTakeTheObjectsColour) {
  ObjectDoc d(1);
  CDizovVector& v = *d.List().items[0];
  CImage8 dots(64, 64);
  // Full coverage in every pixel lets the object's colour hide the checkerboard, so the result can
  // be compared exactly.
  dots.Fill(TBpp8{255});
  v.SetImg8(&dots, VECTOR_IMAGE);
  v.prop.color = TBpp32::FromValue(0xFFC03010u);
  v.UpdateThumb();
  ASSERT_EQ(v.ThumbBpp(), 8);
  // The probe below sits at x 20 + 20 + 2 = 42, two pixels right of the middle of the row-high
  // square beside the eye cell, so the thumbnail must be wider than 4 to reach it.
  ASSERT_GT(v.thumb8.Width(), 4);
  d.panel.UpdateView(&d.host, &d.view);
  EXPECT_EQ(Px(d.panel.Panel(), kObjEW + kObjRH / 2 + 2, kObjRH / 2), 0xFFC03010u);
}

TEST(ObjectList, DoubleClicksReturnTheNameAndToggleTheEyeTwice) {
  ObjectDoc d(3);
  DoubleClick(&d.host, 150, d.RowY(1));
  ASSERT_EQ(d.doubles.size(), 1u);
  // On the name the result is the object's index, which is 1 here; on the eye it is -1, so a
  // caller can tell the two apart.
  EXPECT_EQ(d.doubles[0], 1);
  EXPECT_FALSE(d.panel.Pressed()) << "the press after the double click is swallowed";
  EXPECT_EQ(d.panel.DragSource(), -1);

  DoubleClick(&d.host, 5, d.RowY(1));
  ASSERT_EQ(d.doubles.size(), 2u);
  EXPECT_EQ(d.doubles[1], -1);
  EXPECT_EQ(d.Visible(), std::vector<int>({1, 1, 1})) << "flipped by both presses";
  // Shows that swallowing a press ends with the double click: a single click flips object 1 once
  // and it stays hidden.
  Click(&d.host, 5, d.RowY(1));
  EXPECT_EQ(d.Visible(), std::vector<int>({1, 0, 1})) << "the next press toggles normally";
}

// Kind texts carry the line width and vertex count where the kind has them. The name gains "(AA)"
// for polygon and text; the image, comic and 3D cases set aa as well and show that it is left out
// there.
TEST(ObjectList, KindTexts) {
  panel_test::UiScope ui(1.0);
  SetSLocale(SLOCALE_ENGLISH);
  struct KindCase {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*make)(CDizovVector&);
    std::wstring kind;
    std::wstring label;
  };
  const std::vector<KindCase> cases = {
      {"polygon", [](CDizovVector& v) { v.SetPolygon({{0, 0}, {9, 0}, {9, 9}, {4, 12}, {0, 9}}, false, 1); v.prop.aa = true; },
       L"Polygon [5 Vertex]", L"n (AA)"},
      {"frame rect", [](CDizovVector& v) { v.SetFrameRect(0, 0, 9, 9, 3); v.prop.lineWidth = 3; },
       L"Frame Rect [Width 3 px ]", L"n"},
      {"frame", [](CDizovVector& v) { v.SetFrame({{0, 0}, {9, 0}, {9, 9}}, 2); v.prop.lineWidth = 2; },
       L"Frame [Width 2 px 3 Vertex]", L"n"},
      {"image", [](CDizovVector& v) { CImage8 i(4, 4); i.Fill(TBpp8{9}); v.SetImg8(&i, VECTOR_IMAGE); v.prop.aa = true; },
       L"Image [8bpp]", L"n"},
      {"text", [](CDizovVector& v) { v.prop.type = VECTOR_TEXT; v.prop.aa = true; }, L"Text (AA)",
       L"n (AA)"},
      {"text without aa", [](CDizovVector& v) { v.prop.type = VECTOR_TEXT; v.prop.aa = false; },
       L"Text", L"n"},
      {"rect round", [](CDizovVector& v) { v.SetRect(0, 0, 9, 9); v.prop.round = true; },
       L"Rect (Round)", L"n"},
      {"rect", [](CDizovVector& v) { v.SetRect(0, 0, 9, 9); }, L"Rect", L"n"},
      {"ellipse", [](CDizovVector& v) { v.SetEllipse(0, 0, 9, 9); }, L"Ellipse", L"n"},
      {"line", [](CDizovVector& v) { v.SetLine({{0, 0}, {9, 9}}, false, 1, 4); v.prop.lineWidth = 4; },
       L"Line [Width 4 px 2 Vertex]", L"n"},
      {"stroke", [](CDizovVector& v) { v.SetStroke({{0, 0, 1}, {3, 3, 1}, {6, 6, 1}, {9, 9, 1}}, 1, 0, false); },
       L"Stroke [Width 1 px 4 Vertex]", L"n"},
      {"comic", [](CDizovVector& v) { v.prop.type = VECTOR_COMIC; v.prop.aa = true; }, L"Comic Guide", L"n"},
      {"3d", [](CDizovVector& v) { v.prop.type = VECTOR_3D; v.prop.aa = true; }, L"3D Perspective", L"n"},
  };
  for (const KindCase& c : cases) {
    CDizovVector v;
    c.make(v);
    // Set after make, so every label is built from the same name "n".
    v.prop.name = L"n";
    EXPECT_EQ(CDizovViewObject::KindText(v), c.kind) << c.name;
    EXPECT_EQ(CDizovViewObject::NameText(v), c.label) << c.name;
    EXPECT_GE(CDizovViewObject::KindIcon(v), 0) << c.name;
  }
}

// The highlights and colour chips against Qt's SourceOver on the same colours.
TEST(ObjectList, HighlightsAndChipsMatchQPainter) {
  ObjectDoc d(3);
  d.List().items[2]->prop.color = TBpp32::FromValue(0xFF3366CCu);
  *d.List().sel.items[1] = true;  // selected; 2 is active and selected
  MoveTo(&d.host, 100, d.RowY(0), false);  // hovered
  const CImageViewWin32& p = d.panel.Panel();
  // Paints the highlight colour once per opacity over the list background. For {64, 128} the
  // background keeps about 191/255 * 127/255, or 37 percent, so stacked highlights differ from a
  // single fill at either value.
  auto painted = [](std::initializer_list<int> opacities) {
    QImage q(1, 1, QImage::Format_ARGB32);
    q.fill(QColor::fromRgba(CDizovUI::ListBG().Value()));
    QPainter painter(&q);
    for (int o : opacities) {
      QColor c = QColor::fromRgba(UIColorHighlight().Value());
      c.setAlpha(o);
      painter.fillRect(0, 0, 1, 1, c);
    }
    painter.end();
    return q.pixel(0, 0);
  };
  // Compares the four channels one by one, alpha included, and allows a difference of one because
  // the two blenders may round differently.
  auto near = [](uint32_t a, uint32_t b) {
    for (int s = 0; s < 32; s += 8) {
      if (std::abs(int((a >> s) & 255) - int((b >> s) & 255)) > 1) return false;
    }
    return true;
  };
  // Column 200 is left of the chips, which start at x 226, and 15 pixels above the middle is y 5
  // in the top row, where the bare background shows.
  const int x = 200, dy = -15;
  EXPECT_PRED2(near, Px(p, x, d.RowY(2) + dy), painted({64, 128})) << "selected and active";
  EXPECT_PRED2(near, Px(p, x, d.RowY(1) + dy), painted({64})) << "selected";
  EXPECT_PRED2(near, Px(p, x, d.RowY(0) + dy), painted({24})) << "hovered";
  EXPECT_EQ(Px(p, 3, d.RowY(0) + dy), CDizovUI::ListBG().Value()) << "the eye cell is never lit";
  // Chips: grey square of c + 2 from (W - c - 6, RH - c - 6), colour square of c from - 5.
  const int c = 8, rowTop = 0;
  // With c = 8 the grey square covers x 226 to 235 and the colour square x 227 to 234, which
  // leaves a grey border one pixel wide. The four probes are the first and last pixel of each
  // square on the diagonal.
  EXPECT_EQ(Px(p, kObjW - c - 6, rowTop + kObjRH - c - 6), 0xFF808080u);
  EXPECT_EQ(Px(p, kObjW - c - 5, rowTop + kObjRH - c - 5), 0xFF3366CCu);
  EXPECT_EQ(Px(p, kObjW - 6, rowTop + kObjRH - 6), 0xFF3366CCu);
  EXPECT_EQ(Px(p, kObjW - 5, rowTop + kObjRH - 5), 0xFF808080u);
  // Kept beside the test executable as an artefact of the run.
  QDir().mkpath(QStringLiteral("artefacts"));
  d.host.grab().save(QStringLiteral("artefacts/object_list.png"));
}

TEST(ObjectList, CutObjectsAreFadedAndEdgeChipsPeekOut) {
  ObjectDoc d(2);
  // Kept as a reference, so reads after each UpdateView see the newly drawn pixels.
  const CImageViewWin32& p = d.panel.Panel();
  const uint32_t before = Px(p, 200, d.RowY(0) - 15);
  d.List().items[0]->prop.cut = true;
  d.panel.UpdateView(&d.host, &d.view);
  // White at 196 over the outside grey 0x80: 0x80 + (0xFF - 0x80) * 196 / 255 within one.
  const int expect = 0x80 + (0xFF - 0x80) * 196 / 255;
  EXPECT_EQ(before, 0xFFFFFFFFu);
  // 127 * 196 / 255 is 97 in whole numbers, so the expected grey is 128 + 97 = 225. One channel is
  // enough because both colours are grey.
  EXPECT_NEAR(int(Px(p, 200, d.RowY(0) - 15) & 255), expect, 1);

  CDizovVector& text = *d.List().items[1];
  text.prop.type = VECTOR_TEXT;
  text.Text().edgePixel = 2;
  text.Text().edgeColor = TBpp32::FromValue(0xFF00FF00u);
  d.panel.UpdateView(&d.host, &d.view);
  // The edge chip shows at (224, 24), up and left of the object's own chip, whose grey border
  // starts at (226, 26). The pixel at (223, 23) is the edge chip's own grey border.
  EXPECT_EQ(Px(p, kObjW - 8 - 8, kObjRH - 8 - 8), 0xFF00FF00u);
  EXPECT_EQ(Px(p, kObjW - 8 - 9, kObjRH - 8 - 9), 0xFF808080u);
}

TEST(ObjectList, EachVectorLayerKeepsItsScrollPosition) {
  ObjectDoc d(20);
  d.Layer()->objectScrollPos = 120;
  // The resize makes the panel take up the position stored in the layer.
  d.panel.OnResize(&d.host, &d.view, kObjW, kObjH);
  EXPECT_EQ(d.panel.BarPos(), 120);
  EXPECT_TRUE(d.bar.enabled);
  MoveTo(&d.host, 100, 5, false);
  // 120 pixels are three whole rows, so the pointer at y 5 is over the fourth row from the top,
  // object 16.
  EXPECT_EQ(d.panel.CurrentPos(&d.List()), 19 - 3);
  d.Layer()->objectScrollPos = 5000;  // clamped to the range
  d.panel.OnResize(&d.host, &d.view, kObjW, kObjH);
  // The largest position is 800 - 401 = 399, since the visible page counts as one pixel more than
  // the panel's height.
  EXPECT_EQ(d.panel.BarPos(), 20 * kObjRH - (kObjH + 1));
}

TEST(ObjectList, WithoutADocumentOnlyTheOutsideShows) {
  // No ObjectDoc is built here, so the application and the scale that it would supply are set up
  // by hand.
  velmio::TestApp();
  panel_test::UiScope ui(1.0);
  CDizovViewObject panel;
  PanelHost host;
  panel.OnResize(&host, nullptr, 50, 60);
  EXPECT_EQ(panel.Mode(), -1);
  EXPECT_EQ(Px(panel.Panel(), 25, 30), CDizovUI::ListOutside().Value());
  // With a null view each mouse handler reports no change, and the double click gives the same -1
  // as when no object's name is hit.
  EXPECT_EQ(panel.OnMouseDown(&host, nullptr, 5, 5, false), 0);
  EXPECT_EQ(panel.OnMouseMove(&host, nullptr, 5, 5), 0);
  EXPECT_EQ(panel.OnMouseUp(&host, nullptr, nullptr, 5, 5, false), 0);
  EXPECT_EQ(panel.OnDoubleClick(&host, nullptr), -1);
}

}  // namespace
}  // namespace kelm
