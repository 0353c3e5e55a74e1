// The object window on real documents: the caption and top menus by what the panel shows, the
// object menu's enabling rules as a table, the wheel and the drag scroll on the frame's watch
// timer, select all and inverse, the halftone line pop-up's conditions and its items, and the
// place kept in config.xml.
#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QWheelEvent>

#include <functional>
#include <string>
#include <vector>

#include "app/windows/layer/form_layer.h"
#include "app/windows/object/form_object.h"
#include "dizov/engine/engine.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/filter/dither.h"
#include "kelm/ui/object_view.h"
#include "platform/scroll_bar_qt.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace app_test {
namespace {

// Drives the global FormObject window against engine documents built in memory, calling its
// handlers directly or sending it Qt events, then reads back menu states, scroll positions and
// selections. Tests change the engine or the layer's object list first and then run FormResize or
// a menu's opening click, because the window is checked only after one of those has run. The
// selection flags, the current index and objectScrollPos belong to the layer, so helpers write
// them there and the window picks them up. The dither settings and the ObjectWindow config folder
// outlive a single table row, so the tests that use them reset them.
class ObjectWindow : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    // Captions and item texts are compared as English strings, so the locale is fixed before any
    // test body runs.
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    // With this off, the right release in the halftone test comes straight back to the test, which
    // then reads the items' ticks.
    FormObject->ShowPopups = false;
  }

  // A document of a 32-bit layer under a vector layer of n rectangles, the vector layer active
  // and its last object alone selected.
  kelm::CDizovEngine* VectorDoc(int n) {
    // The check below is an EXPECT because gtest's ASSERT macros return without a value and cannot
    // be used in a function that returns a pointer.
    TMDIChild* w = NewDoc(64, 48);
    EXPECT_NE(w, nullptr);
    kelm::CDizovEngine* e = w->ac->Core();
    kelm::engine_test::BuildStack(*e, {{kelm::LAYER_32BPP, -1}, {kelm::LAYER_VECTOR, -1}});
    // Each rectangle starts one pixel further right than the one before, so no two share a
    // position. With n of 0 the vector layer stays empty, which the menu table relies on.
    for (int i = 0; i < n; ++i) e->AddVector(e->LayerAt(1), -1)->SetRect(4 + i, 4, 10, 10);
    e->SetActive(1);
    // Done last, so that the window is laid out for the new active layer and its objects. The
    // height suits tests that don't care about scrolling; the others call Refit again with a
    // smaller one.
    Refit(180);
    return e;
  }
  // The window's panel made h pixels tall, and laid out as the frame does.
  static void Refit(int h) {
    // The handler is called by hand after the resize, so the layout runs even when the size is
    // unchanged and Qt would send no resize event. Events still queued are then drained before the
    // caller looks at the window.
    FormObject->show();
    FormObject->resize(212, FormObject->PanelTop() + h);
    FormObject->FormResize(MainForm);
    QCoreApplication::processEvents();
  }
  static kelm::CDizovLayer* Active(kelm::CDizovEngine* e) { return e->ActiveLayer(); }
  // Replaces the selection by writing through the list's pointers to the flags, past any lock or
  // rule of the window. The last index given becomes the current object: {0, 2} leaves 2 current.
  // An empty list clears the flags but leaves the current index as it was.
  static void Select(kelm::CDizovEngine* e, const std::vector<int>& indices) {
    TFormObject::TList& list = Active(e)->Vector().List();
    for (int i = 0; i < list.sel.num; ++i) *list.sel.items[i] = false;
    for (int i : indices) *list.sel.items[i] = true;
    if (!indices.empty()) list.index = indices.back();
  }
  // Client y of a point 10 pixels into the row of object k out of n. Rows run in reverse, the last
  // object on top, and move up by the scroll position. With rows of 40 pixels and a position of
  // 65, object 7 of 10 has two rows above it: 80 - 65 + 10 = 25 below the panel's top.
  static int RowY(int k, int n) {
    return FormObject->PanelTop() + (n - 1 - k) * kelm::CDizov::MagInt(40) - FormObject->Bar()->Position() + 10;
  }
  static std::vector<int> Selected(kelm::CDizovEngine* e) {
    std::vector<int> s;
    for (int i = 0; i < Active(e)->Vector().Num(); ++i) {
      if (Active(e)->Vector().Selected(i)) s.push_back(i);
    }
    return s;
  }
  // Sends one wheel event over the panel; 120 is Qt's value for one notch, and a negative delta
  // scrolls down the list. sendEvent delivers at once, so the caller can read the new position
  // straight away.
  static void Wheel(int delta) {
    const QPoint p(40, FormObject->PanelTop() + 20);
    QWheelEvent ev(p, FormObject->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(FormObject, &ev);
  }
};

TEST_F(ObjectWindow, CaptionAndMenusFollowWhatThePanelShows) {
  FormObject->FormResize(MainForm);
  EXPECT_EQ(FormObject->View->Mode(), -1);
  EXPECT_EQ(FormObject->windowTitle().toStdString(), "Layer Information");
  EXPECT_FALSE(FormObject->ObjectItem->menuAction()->isEnabled());
  EXPECT_FALSE(FormObject->SelectItem->menuAction()->isEnabled());
  EXPECT_EQ(TFormObject::ActiveVector(), nullptr);

  kelm::CDizovEngine* e = VectorDoc(3);
  EXPECT_EQ(FormObject->View->Mode(), 1);
  EXPECT_EQ(FormObject->windowTitle().toStdString(), "Layer Information (Vector)");
  EXPECT_TRUE(FormObject->ObjectItem->menuAction()->isEnabled());
  EXPECT_TRUE(FormObject->SelectItem->menuAction()->isEnabled());
  // Compares addresses, not contents: the window has to work on the layer's own list, since edits
  // to a copy would never reach the document.
  EXPECT_EQ(TFormObject::ActiveVector(), &Active(e)->Vector().List());

  e->SetActive(0);
  FormObject->FormResize(MainForm);
  EXPECT_EQ(FormObject->View->Mode(), 0);
  EXPECT_EQ(FormObject->windowTitle().toStdString(), "Layer Information (Bitmap)");
  EXPECT_FALSE(FormObject->ObjectItem->menuAction()->isEnabled());
  EXPECT_EQ(TFormObject::ActiveVector(), nullptr);
  // With no vector layer the opening menus leave everything off.
  FormObject->ObjectItemClick();
  FormObject->SelectItemClick();
  EXPECT_FALSE(FormObject->ObjectAddItem->isEnabled());
  EXPECT_FALSE(FormObject->SelectAllItem->isEnabled());
}

TEST_F(ObjectWindow, ObjectMenuEnablingRules) {
  // One row of the table: a fresh vector layer of so many rectangles, a setup step that changes
  // it, and the names of the items expected to be on. Those names must stand in the order of the
  // items array below, because the two are compared as plain strings.
  struct Case {
    const char* name;
    int objects;
    std::function<void(kelm::CDizovEngine*, kelm::CDizovLayer*)> setup;
    std::string enabled;  // of Add Copy Delete Transform Import Export Property Convert ToPolygon ToFrame
                          // ToFrameRect ToImage Comic Move
  };
  // Retypes the existing rectangles in place, object i taking t[i], so the list may not be longer
  // than the row's object count. Only the type changes; rows that depend on the shape call
  // SetFrame instead.
  auto kinds = [](std::vector<kelm::TVectorType> t) {
    return [t](kelm::CDizovEngine*, kelm::CDizovLayer* l) {
      for (size_t i = 0; i < t.size(); ++i) l->Vector().Object(int(i))->prop.type = t[i];
    };
  };
  auto sel = [](std::vector<int> s) { return [s](kelm::CDizovEngine* e, kelm::CDizovLayer*) { Select(e, s); }; };
  // Runs a before b on the same layer. Both are captured by value because the returned function is
  // called later, from the table.
  auto both = [](auto a, auto b) { return [a, b](kelm::CDizovEngine* e, kelm::CDizovLayer* l) { a(e, l); b(e, l); }; };
  const std::vector<kelm::CDizovVector::Points> rectPts = {{{0, 0}, {10, 0}, {10, 8}, {0, 8}}};
  // Rows differ in one condition at a time. Import is on only for the empty layer, and Copy needs
  // exactly one selected object on an unlocked layer. Property also accepts several objects when
  // all are texts: two texts have it, a text with a rectangle does not. Comic and Move go off when
  // the current object is a comic guide.
  const Case cases[] = {
      {"empty unlocked layer", 0, [](kelm::CDizovEngine*, kelm::CDizovLayer*) {}, "Add Import Comic"},
      {"one rect selected", 1, sel({0}), "Add Copy Delete Transform Export Property Convert Comic Move"},
      {"two of three selected", 3, sel({0, 2}), "Add Delete Transform Export Comic Move"},
      {"locked with one selected", 2, [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) {
         l->SetLocked(true);
         Select(e, {1});
       }, "Export Convert Comic Move"},
      {"two texts", 2, both(kinds({kelm::VECTOR_TEXT, kelm::VECTOR_TEXT}), sel({0, 1})),
       "Add Delete Transform Export Property Comic Move"},
      {"a text and a rect", 2, both(kinds({kelm::VECTOR_TEXT, kelm::VECTOR_RECT}), sel({0, 1})),
       "Add Delete Transform Export Comic Move"},
      {"one text", 1, both(kinds({kelm::VECTOR_TEXT}), sel({0})),
       "Add Copy Delete Transform Export Property Convert ToImage Comic Move"},
      {"polygon", 1, both(kinds({kelm::VECTOR_POLYGON}), sel({0})),
       "Add Copy Delete Transform Export Property Convert ToFrame Comic Move"},
      {"frame rect", 1, both(kinds({kelm::VECTOR_FRAME_RECT}), sel({0})),
       "Add Copy Delete Transform Export Property Convert ToFrame Comic Move"},
      {"frame along a rectangle", 1, [&](kelm::CDizovEngine* e, kelm::CDizovLayer* l) {
         // Four corners of an upright rectangle, so the frame can also turn back into a frame
         // rectangle. The triangle in the next row is the same kind of object, yet loses
         // ToFrameRect because of its outline alone.
         l->Vector().Object(0)->SetFrame(rectPts[0], 2);
         Select(e, {0});
       }, "Add Copy Delete Transform Export Property Convert ToPolygon ToFrameRect Comic Move"},
      {"frame along a triangle", 1, [](kelm::CDizovEngine* e, kelm::CDizovLayer* l) {
         l->Vector().Object(0)->SetFrame({{0, 0}, {10, 0}, {5, 8}}, 2);
         Select(e, {0});
       }, "Add Copy Delete Transform Export Property Convert ToPolygon Comic Move"},
      {"a comic guide current", 2, both(kinds({kelm::VECTOR_RECT, kelm::VECTOR_COMIC}), sel({1})),
       "Add Copy Delete Transform Export Property Convert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::CDizovEngine* e = VectorDoc(c.objects);
    c.setup(e, Active(e));
    // The move items keep their state when there is no current object: start them on.
    for (QAction* a : {FormObject->ObjectMoveItem, FormObject->ObjectStretchItem}) a->setEnabled(true);
    // Opening the menu is what works out the enabled states, so it has to come after the setup.
    FormObject->ObjectItemClick();
    const std::pair<const char*, QAction*> items[] = {
        {"Add", FormObject->ObjectAddItem},           {"Copy", FormObject->ObjectCopyItem},
        {"Delete", FormObject->ObjectDeleteItem},     {"Transform", FormObject->ObjectTransformItem},
        {"Import", FormObject->ObjectImportItem},     {"Export", FormObject->ObjectExportItem},
        {"Property", FormObject->ObjectPropertyItem}, {"Convert", FormObject->ObjectConvertItem},
        {"ToPolygon", FormObject->ObjectConvertPolygonItem}, {"ToFrame", FormObject->ObjectConvertFrameItem},
        {"ToFrameRect", FormObject->ObjectConvertFrameRectItem}, {"ToImage", FormObject->ObjectConvertImageItem},
        {"Comic", FormObject->ObjectAddComicItem},    {"Move", FormObject->ObjectMoveItem}};
    // Joins the names of the enabled items with single spaces, in array order. Comparing one
    // string catches an item that is wrongly on as well as one wrongly off, and a failure prints
    // the whole set.
    std::string seen;
    for (const auto& [name, item] : items) {
      if (!item->isEnabled()) continue;
      if (!seen.empty()) seen += ' ';
      seen += name;
    }
    // An empty layer has no current object: the move items kept their (on) state.
    EXPECT_EQ(seen, c.objects == 0 ? std::string(c.enabled) + " Move" : c.enabled);
    // Closes the row's document so the next one starts without its layers or selection.
    CloseAll();
  }
}

TEST_F(ObjectWindow, WheelStepsHalfARowAndALayoutKeepsIt) {
  kelm::CDizovEngine* e = VectorDoc(2);
  // Two rows fit in the 180-pixel panel, so the bar is off and the wheel must leave the position
  // at 0.
  ASSERT_FALSE(FormObject->ScrollBarY->isEnabled());
  Wheel(-120);
  EXPECT_EQ(FormObject->Bar()->Position(), 0);

  // Brings the layer to ten objects, far more than a 100-pixel panel can show.
  for (int i = 0; i < 8; ++i) e->AddVector(Active(e), -1)->SetRect(1, 1, 5, 5);
  Refit(100);
  ASSERT_TRUE(FormObject->ScrollBarY->isEnabled());
  const int half = kelm::CDizov::MagInt(40) / 2;
  Wheel(-120);
  EXPECT_EQ(FormObject->Bar()->Position(), half);
  // The position is kept on the layer as well as in the bar, and that is what lets the layout
  // below bring it back.
  EXPECT_EQ(Active(e)->objectScrollPos, half);
  FormObject->FormResize(MainForm);
  EXPECT_EQ(FormObject->Bar()->Position(), half);
  // Forty half rows make twenty rows, twice the length of the list, so the position must stop at
  // the end. The last page may pass the ten rows by one pixel at most.
  for (int i = 0; i < 40; ++i) Wheel(-120);
  const int bottom = FormObject->Bar()->Position();
  EXPECT_GT(bottom, half);
  EXPECT_LE(bottom + FormObject->Bar()->PageSize(), 10 * kelm::CDizov::MagInt(40) + 1);
  for (int i = 0; i < 40; ++i) Wheel(120);
  EXPECT_EQ(FormObject->Bar()->Position(), 0);
  EXPECT_EQ(Active(e)->objectScrollPos, 0);
}

TEST_F(ObjectWindow, DraggingAboveTheListScrollsHalfARowPerWatchTick) {
  kelm::CDizovEngine* e = VectorDoc(10);
  Refit(100);
  ASSERT_TRUE(FormObject->ScrollBarY->isEnabled());
  const int half = kelm::CDizov::MagInt(40) / 2;
  // Set on the layer and loaded into the bar by the layout. The extra 5 keeps the position off the
  // half-row grid, so the last step up has less than a full step left.
  Active(e)->objectScrollPos = 3 * half + 5;
  FormObject->FormResize(MainForm);
  ASSERT_EQ(FormObject->Bar()->Position(), 3 * half + 5);
  MainForm->TimerWatchTimer(MainForm);  // the watch takes the new window on first

  // Inside the panel nothing scrolls, even while dragging (a press on any row drags it).
  const QPoint press(60, RowY(7, 10));
  Mouse(FormObject, QEvent::MouseButtonPress, press.x(), press.y(), Qt::LeftButton, Qt::LeftButton);
  ASSERT_TRUE(FormObject->View->Dragging());
  // The watch tick goes by the real cursor, not by the mouse events sent to the form, so the
  // cursor is moved as well.
  QCursor::setPos(FormObject->mapToGlobal(press));
  MainForm->TimerWatchTimer(MainForm);
  EXPECT_EQ(FormObject->Bar()->Position(), 3 * half + 5);

  QCursor::setPos(FormObject->mapToGlobal(QPoint(60, FormObject->PanelTop() - 5)));
  std::vector<int> positions;
  for (int tick = 0; tick < 5; ++tick) {
    MainForm->TimerWatchTimer(MainForm);
    positions.push_back(FormObject->Bar()->Position());
  }
  // With a half row of 20 the start is 65, and the ticks give 45, 25, 5, 0, 0: the fourth stops at
  // 0 instead of reaching -15, and the fifth stays there.
  EXPECT_EQ(positions, (std::vector<int>{2 * half + 5, half + 5, 5, 0, 0}));
  EXPECT_EQ(Active(e)->objectScrollPos, 0);

  // Below the panel it scrolls down until the end.
  QCursor::setPos(FormObject->mapToGlobal(QPoint(60, FormObject->height() + 5)));
  MainForm->TimerWatchTimer(MainForm);
  EXPECT_EQ(FormObject->Bar()->Position(), half);
  Mouse(FormObject, QEvent::MouseButtonRelease, press.x(), press.y(), Qt::LeftButton, Qt::NoButton);
  EXPECT_FALSE(FormObject->View->Dragging());
  // The cursor is still below the panel, so only the end of the drag can account for the position
  // staying put.
  MainForm->TimerWatchTimer(MainForm);
  EXPECT_EQ(FormObject->Bar()->Position(), half);
}

TEST_F(ObjectWindow, SelectAllAndInverse) {
  kelm::CDizovEngine* e = VectorDoc(4);
  Select(e, {1, 3});
  // The enabled states are refreshed when the menu opens, so this is called again after the
  // selection changes.
  FormObject->SelectItemClick();
  EXPECT_TRUE(FormObject->SelectAllItem->isEnabled());
  EXPECT_TRUE(FormObject->SelectInverseItem->isEnabled());
  FormObject->SelectInverseItemClick();
  EXPECT_EQ(Selected(e), (std::vector<int>{0, 2}));
  FormObject->SelectAllItemClick();
  EXPECT_EQ(Selected(e), (std::vector<int>{0, 1, 2, 3}));
  // All selected: nothing left to select or invert.
  FormObject->SelectItemClick();
  EXPECT_FALSE(FormObject->SelectAllItem->isEnabled());
  EXPECT_FALSE(FormObject->SelectInverseItem->isEnabled());
  // Inverted anyway, the list keeps its current object selected.
  Active(e)->Vector().List().index = 2;
  FormObject->SelectInverseItemClick();
  EXPECT_EQ(Selected(e), (std::vector<int>{2}));
}

TEST_F(ObjectWindow, HalftoneLinePopupConditionsAndItems) {
  // These settings belong to the application's system object and not to the document, so the test
  // puts the default line count and halftone type back at its end.
  kelm::CDither& dither = kelm::AM()->system->dither;
  struct Case {
    const char* name;
    kelm::TLayerType kind;
    kelm::TDither ditherKind;
    int lines;
    bool shown;
    // Items run from finer to coarser screens: 80 is item 0, 70 item 1, 60 item 2 and 10 item 7. A
    // screen of 45 matches none, so the pop-up is offered with nothing ticked.
    int ticked;  // item index, -1 none
  };
  const Case cases[] = {
      {"1-bit, screen of 60", kelm::LAYER_1BPP, kelm::DITHER_HALFTONE, 60, true, 2},
      {"1-bit, screen of 80", kelm::LAYER_1BPP, kelm::DITHER_HALFTONE, 80, true, 0},
      {"1-bit, screen of 45", kelm::LAYER_1BPP, kelm::DITHER_HALFTONE, 45, true, -1},
      {"1-bit, ordered dither", kelm::LAYER_1BPP, kelm::DITHER_ORDER, 60, false, -1},
      {"8-bit layer", kelm::LAYER_8BPP, kelm::DITHER_HALFTONE, 60, false, -1},
      {"vector layer", kelm::LAYER_VECTOR, kelm::DITHER_HALFTONE, 60, false, -1},
  };
  // The resolution of 350 differs from the 600 given to the dither below, so the later check can
  // tell which of the two the item used.
  TMDIChild* w = NewDoc(64, 48, 350);
  kelm::CDizovEngine* e = w->ac->Core();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::engine_test::BuildStack(*e, {{c.kind, -1}});
    dither.SetHalftoneInfo(c.lines, 600);
    dither.SetType(c.ditherKind);
    // Clears ticks left by the previous row, so that one found afterwards was set by this call.
    for (QAction* a : FormObject->LineItems) a->setChecked(false);
    EXPECT_EQ(FormObject->PrepareHalftonePopup(), c.shown);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(FormObject->LineItems[size_t(i)]->isChecked(), i == c.ticked) << i;
  }
  // A right release on the panel prepares the pop-up.
  kelm::engine_test::BuildStack(*e, {{kelm::LAYER_1BPP, -1}});
  // No row of the table ticks item 1, so finding it ticked shows that the right release did the
  // work.
  dither.SetHalftoneInfo(70, 600);
  dither.SetType(kelm::DITHER_HALFTONE);
  Refit(150);
  const int y = FormObject->PanelTop() + 20;
  Mouse(FormObject, QEvent::MouseButtonPress, 30, y, Qt::RightButton, Qt::RightButton);
  Mouse(FormObject, QEvent::MouseButtonRelease, 30, y, Qt::RightButton, Qt::NoButton);
  EXPECT_TRUE(FormObject->LineItems[1]->isChecked());
  // "10L" sets a 10-line screen at the document's resolution.
  EXPECT_EQ(FormObject->LineItems[7]->text().toStdString(), "10L");
  FormObject->LineItems[7]->trigger();
  EXPECT_EQ(dither.HalftoneLines(), 10);
  EXPECT_EQ(dither.HalftoneDpi(), 350);
  EXPECT_EQ(dither.Kind(), kelm::DITHER_HALFTONE);
  dither.SetHalftoneInfo(kelm::CDither::kLinesDefault, 600);
  dither.SetType(kelm::DITHER_HALFTONE);
}

TEST_F(ObjectWindow, PlaceFromConfigOnlyWithLeft) {
  kelm::CConfigFile& config = MainForm->MainConfig.config;
  struct Case {
    bool left;
    bool visible;
    bool shown;  // expected
  };
  // The first row stores Visible as false and still expects the window shown: without Left the
  // saved place is ignored as a whole, Top, Width and Visible included.
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
    SCOPED_TRACE(c.left);
    // Also drops what SaveConfig wrote in the previous row; a leftover Left would turn the
    // default-place case into a saved one.
    config.RemoveFolder("ObjectWindow");
    if (c.left) kelm::ConfigSetNum(config, "ObjectWindow", "Left", 40);
    kelm::ConfigSetNum(config, "ObjectWindow", "Top", 300);
    kelm::ConfigSetNum(config, "ObjectWindow", "Width", 250);
    kelm::ConfigSetBool(config, "ObjectWindow", "Visible", c.visible);
    // A separate form, so the shared FormObject keeps its place. Its create and destroy handlers
    // are called by hand around the checks.
    TFormObject form(nullptr);
    form.FormCreate(&form);
    EXPECT_EQ(form.ShownFlag, c.shown);
    EXPECT_EQ(form.isVisible(), c.shown);
    if (c.left) {
      EXPECT_EQ(form.Top(), 300);
      EXPECT_EQ(form.Width(), 250);
    } else {
      // The default place: 212 x 225 left of the layer window, 4 pixels above the status bar.
      EXPECT_EQ(form.Width(), kelm::CDizov::MagInt(212));
      EXPECT_EQ(form.Height(), kelm::CDizov::MagInt(225));
      EXPECT_EQ(form.Left() + form.Width(), FormLayer->Left());
      const int status = MainForm->StatusBar->isVisible() ? MainForm->StatusBar->height() : 0;
      // Subtracting the height from both sides gives the rule for the top edge: it sits above the
      // status bar, but never higher than MaxTop(0) when the main window is too short. A hidden
      // status bar counts as zero height.
      EXPECT_EQ(form.Top() + form.Height(), std::max(MainForm->Top() + MainForm->Height() - 4 - status,
                                                     MainForm->MaxTop(0) + form.Height()));
    }
    // A width unlike both the stored 250 and the default, so the saved value has to come from the
    // form's present size.
    form.resize(230, 260);
    shim::TCloseAction action = shim::caHide;
    // Closing comes before saving, so Visible must be stored as false even in the rows where the
    // form was shown.
    form.FormClose(&form, action);
    form.SaveConfig();
    // Both variables start at values the checks would reject, so a read that leaves them untouched
    // fails.
    int width = 0;
    bool visible = true;
    EXPECT_TRUE(kelm::ConfigGetNum(config, "ObjectWindow", "Width", width));
    EXPECT_EQ(width, form.Width());
    EXPECT_TRUE(kelm::ConfigGetBool(config, "ObjectWindow", "Visible", visible));
    EXPECT_FALSE(visible);
    form.FormDestroy(&form);
  }
}

}  // namespace
}  // namespace app_test
