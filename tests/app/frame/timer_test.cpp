// The frame's timers on a stepped clock: the watch refreshes the tool windows once per
// activation, the edge scroll moves the view by 40 while a drag is outside, the ants timer
// stretches its own period, and the histogram catches up only after a pause of over a second and
// never while the mouse is down. Also the fill and clear commands' dispatch.
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>

#include <string>
#include <vector>

#include "dizov/engine/engine_merged.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_tool.h"
#include "app/windows/object/form_object.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "kelm/base/sys.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

// The frame's clock. When jump is armed, the first read returns now and every later read
// returns now + jump: the ants step then takes exactly jump milliseconds, however often the
// step itself reads the clock.
uint64_t gTimerNow = 100000;
uint64_t gJump = 0;
uint64_t TimerClock() {
  const uint64_t t = gTimerNow;
  if (gJump != 0) {
    gTimerNow += gJump;
    gJump = 0;
  }
  return t;
}

class Timers : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    // The tests run the handlers themselves: the frame's own timers (started at the end of
    // start-up) must not tick in between whenever events are processed.
    for (QTimer* t : {MainForm->TimerWatch, MainForm->TimerScroll, MainForm->TimerAnt}) t->stop();
    MainForm->LastActiveChild = reinterpret_cast<const void*>(uintptr_t(0xFFFFFFFFu));
    gTimerNow = 100000;
    gJump = 0;
    previous_ = kelm::SetTickSource(TimerClock);
    pointer_ = QCursor::pos();
  }
  void TearDown() override {
    // The pointer is the process's: where a test drags it, later tests would find it.
    QCursor::setPos(pointer_);
    kelm::SetTickSource(previous_);
    if (FormProgress != nullptr) FormProgress->hide();
    if (FormDebugLog != nullptr) FormDebugLog->hide();
    MdiFixture::TearDown();
  }
  kelm::TTickSource previous_ = nullptr;
  QPoint pointer_;
};

using V = std::vector<std::string>;

const V kRefreshAny = {};
const V kRefreshRest = {"TFormPalette::UpdateView",
                        "TFormLayer::FormResize",       "TFormLayer::UpdateControl",     "TFormLayer::UpdateStatus"};
const V kRefreshTail = {"TFormObject::FormResize"};
// The brush window's drag scroll is built and records nothing: its tests drive it through this
// watch.
const V kScrollWithDoc = {"TFormLayer::AutoScroll", "TFormObject::AutoScroll"};
const V kScrollNoDoc = {};

V Join(std::initializer_list<V> parts) {
  V all;
  for (const V& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

V Tick() {
  StubCalls().clear();
  MainForm->TimerWatchTimer(MainForm);
  return StubCalls();
}

TEST_F(Timers, WatchWithoutADocumentShowsTheTabletText) {
  MainForm->InfoText = "Tablet \xE2\x9C\x8E not found";
  MainForm->StatusPanels[1]->setText("old");
  // The first tick always refreshes: the frame starts with a value that is no window. The undo
  // bar's buttons go off without a document.
  // The navigator's button bar shows only with a document.
  FormUndo->ToolButtonUndo->setEnabled(true);
  FormNavi->ToolBar->show();
  EXPECT_EQ(Tick(), Join({kRefreshAny, kRefreshRest, kRefreshTail, kScrollNoDoc}));
  EXPECT_FALSE(FormUndo->ToolButtonUndo->isEnabled());
  EXPECT_TRUE(FormNavi->ToolBar->isHidden());
  EXPECT_EQ(MainForm->StatusPanels[1]->text(), QString::fromUtf8("Tablet \xE2\x9C\x8E not found"));
  EXPECT_EQ(Tick(), kScrollNoDoc);
}

TEST_F(Timers, WatchRefreshesOncePerActivation) {
  TMDIChild* w = NewDoc(200, 150);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(MainForm->ACI(), w);
  MainForm->StatusPanels[0]->setText("info");
  MainForm->StatusPanels[1]->setText("hint");
  w->ac->Event()->polygon.push_back({1, 2});
  gTimerNow = 123456;
  // The tool options' line width follows the document's resolution at the activation: one inch
  // is 350 pixels here.
  FormControl->ComboBoxFillWidth->setCurrentIndex(2);
  FormControl->FillWidth.OnSelectUnitX(600);
  FormControl->EditFillWidth->setText(QStringLiteral("1"));

  const V first = Join({kRefreshAny, kRefreshRest, kRefreshTail, kScrollWithDoc});
  FormBrushControl->StatusSimple->setText(QStringLiteral("old"));
  // The dither follows the activated document once.
  const int ditherUpdates = FormDither->UpdateCount;
  EXPECT_EQ(Tick(), first);
  EXPECT_EQ(FormDither->UpdateCount, ditherUpdates + 1);
  // The brush control window's size text now has the document's millimetres.
  EXPECT_TRUE(FormBrushControl->StatusText().endsWith(QStringLiteral(" [mm]")))
      << FormBrushControl->StatusText().toStdString();
  EXPECT_EQ(w->lastActiveTick, 123456u);
  EXPECT_EQ(FormControl->FillWidth.Width(), 350.0);
  EXPECT_EQ(FormControl->EditFillWidth->text().toStdString(), "1");
  // The input states were reset with the key state.
  EXPECT_TRUE(w->ac->Event()->polygon.empty());
  EXPECT_EQ(MainForm->StatusPanels[0]->text(), QString());
  EXPECT_EQ(MainForm->StatusPanels[1]->text(), QString());
  // Later ticks on the same window only scroll the lists.
  EXPECT_EQ(Tick(), kScrollWithDoc);
  EXPECT_EQ(Tick(), kScrollWithDoc);
  EXPECT_EQ(FormDither->UpdateCount, ditherUpdates + 1);

  // The layer list's stored scroll position is taken over on the next activation.
  w->ac->Core()->layerScroll = 7;
  MainForm->LastActiveChild = nullptr;
  V withScroll = Join({kRefreshAny, kRefreshRest, {"TFormLayer::UpdateView"},
                       kRefreshTail, kScrollWithDoc});
  EXPECT_EQ(Tick(), withScroll);
  EXPECT_EQ(FormLayer->ScrollBarV->value(), 7);
}

TEST_F(Timers, WatchSkipsWhileTheEngineWorksAndTreatsAnUnbuiltWindowAsNone) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  Tick();
  w->ac->Core()->working = true;
  MainForm->LastActiveChild = nullptr;
  EXPECT_EQ(Tick(), V{});
  EXPECT_EQ(MainForm->LastActiveChild, nullptr);
  w->ac->Core()->working = false;

  // Still being built: counts as no document (the tablet text, no dither update, one list).
  MainForm->InfoText = "pen";
  MainForm->LastActiveChild = w;
  w->initialized = false;
  const int ditherUpdates = FormDither->UpdateCount;
  EXPECT_EQ(Tick(), Join({kRefreshAny, kRefreshRest, kRefreshTail, kScrollNoDoc}));
  EXPECT_EQ(FormDither->UpdateCount, ditherUpdates);
  EXPECT_EQ(MainForm->StatusPanels[1]->text(), QStringLiteral("pen"));
  w->initialized = true;
  EXPECT_EQ(Tick(), Join({kRefreshAny, kRefreshRest, kRefreshTail, kScrollWithDoc}));
  EXPECT_EQ(MainForm->LastActiveChild, static_cast<const void*>(w));
}

TEST_F(Timers, ActivationWaitsForTheStrokeItsPressStarted) {
  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  QWidget* c = w->Canvas;
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseMove, x + 30, y + 10, Qt::NoButton, Qt::LeftButton);
  ASSERT_TRUE(w->ac->Event()->Mouse()->MouseDown());
  // Resetting the input states now would cut the stroke off: only the lists scroll.
  EXPECT_EQ(Tick(), kScrollWithDoc);
  EXPECT_TRUE(w->ac->Event()->Mouse()->MouseDown());
  EXPECT_NE(MainForm->LastActiveChild, static_cast<const void*>(w));
  Mouse(c, QEvent::MouseMove, x + 60, y + 20, Qt::NoButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseButtonRelease, x + 60, y + 20, Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w->ac->Data()->Undo()->count, 1);
  EXPECT_EQ(Tick(), Join({kRefreshAny, kRefreshRest, kRefreshTail, kScrollWithDoc}));
  EXPECT_EQ(MainForm->LastActiveChild, static_cast<const void*>(w));
}

TEST_F(Timers, AntIntervalTable) {
  const struct {
    uint64_t elapsed;
    int interval;
  } cases[] = {{0, 200}, {100, 200}, {101, 500}, {200, 500}, {201, 1000}, {300, 1000}, {301, 1500}, {100000, 1500}};
  for (const auto& c : cases) EXPECT_EQ(TMainForm::AntInterval(c.elapsed), c.interval) << c.elapsed;
}

TEST_F(Timers, AntsTimerStretchesItsPeriodByItsOwnStep) {
  ASSERT_NE(NewDoc(160, 120), nullptr);
  EXPECT_EQ(MainForm->TimerAnt->interval(), 200);
  // A step of each length, in an order that moves the period both ways.
  for (const auto& [step, interval] : std::vector<std::pair<uint64_t, int>>{
           {301, 1500}, {100, 200}, {101, 500}, {300, 1000}, {0, 200}, {200, 500}}) {
    gJump = step;
    MainForm->TimerAntTimer(MainForm);
    EXPECT_EQ(MainForm->TimerAnt->interval(), interval) << step;
  }
  // While the progress window shows the step (and so its timing) is skipped.
  FormProgress->show();
  gJump = 301;
  MainForm->TimerAntTimer(MainForm);
  EXPECT_EQ(MainForm->TimerAnt->interval(), 500);
  FormProgress->hide();
  gJump = 0;

  // The edit id goes to the log window's label only while it shows.
  FormDebugLog->LabelEditID->setText("");
  MainForm->TimerAntTimer(MainForm);
  EXPECT_EQ(FormDebugLog->LabelEditID->text(), QString());
  FormDebugLog->show();
  MainForm->TimerAntTimer(MainForm);
  EXPECT_EQ(FormDebugLog->LabelEditID->text().toStdString(),
            "Edit ID: " + std::to_string(MainForm->ACI()->ac->Core()->EditID()));
}

TEST_F(Timers, AntsTimerWithoutADocumentDoesNothing) {
  MainForm->TimerAnt->setInterval(200);
  gJump = 500;
  StubCalls().clear();
  MainForm->TimerAntTimer(MainForm);
  EXPECT_EQ(MainForm->TimerAnt->interval(), 200);
  EXPECT_TRUE(StubCalls().empty());
}

TEST_F(Timers, HistogramCatchesUpFrom1001Ms) {
  TMDIChild* w = NewDoc(100, 80);
  ASSERT_NE(w, nullptr);
  kelm::CDizovLayer* layer = ActLayer();
  ASSERT_NE(layer, nullptr);
  FormDebugLog->show();
  const struct {
    uint64_t since;
    bool updates;
  } cases[] = {{0, false}, {999, false}, {1000, false}, {1001, true}, {60000, true}};
  for (const auto& c : cases) {
    layer->SetNeedHistUpdate(true);
    layer->editTime = 500000;
    gTimerNow = 500000 + c.since;
    StubCalls().clear();
    FormDebugLog->Lines.clear();
    // The navigator's thumbnail is redrawn (and the dirty rectangle emptied) with the update.
    w->ac->Core()->Merged()->DirtyRect() = kelm::NRECT(0, 0, 4, 4);
    MainForm->CheckLayerUpdate(w);
    EXPECT_EQ(!layer->NeedHistUpdate(), c.updates) << c.since;
    EXPECT_EQ(w->ac->Core()->Merged()->DirtyRect().IsNull(), c.updates) << c.since;
    if (c.updates) {
      EXPECT_EQ(StubCalls(), (V{"TFormLayer::UpdateStatus", "TFormLayer::UpdateView", "TFormObject::UpdateView"}));
      // The clock stands still during the update: every span is 0.
      EXPECT_EQ(FormDebugLog->Lines, (V{"Hist: 0[ms]    Layer/Object: 0[ms]    OtherView: 0[ms] ", ""}));
    } else {
      EXPECT_TRUE(StubCalls().empty()) << c.since;
      EXPECT_TRUE(FormDebugLog->Lines.empty()) << c.since;
    }
  }
  // Nothing to update: nothing happens, however long ago the edit was.
  layer->SetNeedHistUpdate(false);
  StubCalls().clear();
  MainForm->CheckLayerUpdate(w);
  EXPECT_TRUE(StubCalls().empty());
  // A long command of the context holds it off, and so does the progress window.
  layer->SetNeedHistUpdate(true);
  w->ac->Event()->busy = true;
  MainForm->CheckLayerUpdate(w);
  EXPECT_TRUE(layer->NeedHistUpdate());
  w->ac->Event()->busy = false;
  FormProgress->show();
  MainForm->CheckLayerUpdate(w);
  EXPECT_TRUE(layer->NeedHistUpdate());
  FormProgress->hide();
  // The ants timer runs the check on its tick.
  MainForm->TimerAntTimer(MainForm);
  EXPECT_FALSE(layer->NeedHistUpdate());
}

TEST_F(Timers, HistogramWaitsForTheMouseAfterAStroke) {
  TMDIChild* w = NewDoc(300, 200);
  ASSERT_NE(w, nullptr);
  kelm::CDizovLayer* layer = ActLayer();
  QWidget* c = w->Canvas;
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  gTimerNow = 200000;
  Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseMove, x + 20, y + 5, Qt::NoButton, Qt::LeftButton);
  ASSERT_TRUE(w->ac->Event()->Mouse()->MouseDown());
  // Long after an edit, but the button is still held.
  layer->SetNeedHistUpdate(true);
  layer->editTime = 200000;
  gTimerNow = 210000;
  MainForm->TimerAntTimer(MainForm);
  EXPECT_TRUE(layer->NeedHistUpdate());
  Mouse(c, QEvent::MouseButtonRelease, x + 20, y + 5, Qt::LeftButton, Qt::NoButton);
  ASSERT_FALSE(w->ac->Event()->Mouse()->MouseDown());
  ASSERT_TRUE(layer->NeedHistUpdate());
  const uint64_t edited = layer->EditTime();
  gTimerNow = edited + 1000;
  MainForm->TimerAntTimer(MainForm);
  EXPECT_TRUE(layer->NeedHistUpdate());
  gTimerNow = edited + 1001;
  MainForm->TimerAntTimer(MainForm);
  EXPECT_FALSE(layer->NeedHistUpdate());
}

TEST_F(Timers, EdgeScrollTable) {
  const struct {
    int x, y, dx, dy;
  } cases[] = {
      {50, 50, 0, 0},   {2, 50, 40, 0},  {3, 50, 0, 0},    {-30, 50, 40, 0}, {97, 50, 0, 0},
      {98, 50, -40, 0}, {50, 2, 0, 40},  {50, 98, 0, -40}, {0, 0, 40, 40},   {120, 120, -40, -40},
  };
  for (const auto& c : cases) {
    int dx = 7, dy = 7;
    TMainForm::EdgeScroll(c.x, c.y, 100, 100, &dx, &dy);
    EXPECT_EQ(dx, c.dx) << c.x << "," << c.y;
    EXPECT_EQ(dy, c.dy) << c.x << "," << c.y;
  }
}

TEST_F(Timers, RectangleDragOutsideScrollsEvery100Ms) {
  TMDIChild* w = NewDoc(2000, 1500);
  ASSERT_NE(w, nullptr);
  QWidget* c = w->Canvas;
  kelm::CDizovTool* tool = w->ac->Core()->tool;
  tool->SetSelectRect();
  const QPoint centre(c->width() / 2, c->height() / 2);
  const auto at = [c](int x, int y) { QCursor::setPos(c->mapToGlobal(QPoint(x, y))); };
  at(centre.x(), centre.y());
  if (QCursor::pos() != c->mapToGlobal(centre)) GTEST_SKIP() << "the platform cannot place the cursor";
  Mouse(c, QEvent::MouseButtonPress, centre.x(), centre.y(), Qt::LeftButton, Qt::LeftButton);
  ASSERT_TRUE(w->ac->Event()->Mouse()->MouseDown());

  const auto view = [w] { return std::make_pair(w->ac->View()->Info()->ViewX(), w->ac->View()->Info()->ViewY()); };
  // Inside: nothing moves.
  auto before = view();
  MainForm->TimerScrollTimer(MainForm);
  EXPECT_EQ(view(), before);

  // Past the left edge: the same step every tick, horizontally only.
  at(1, centre.y());
  MainForm->TimerScrollTimer(MainForm);
  const auto one = view();
  MainForm->TimerScrollTimer(MainForm);
  const auto two = view();
  EXPECT_NE(one.first, before.first);
  EXPECT_EQ(one.second, before.second);
  EXPECT_DOUBLE_EQ(two.first - one.first, one.first - before.first);

  // Over the bottom edge: vertically, the other way round than the left edge's sign would say.
  at(centre.x(), c->height() - 1);
  before = view();
  MainForm->TimerScrollTimer(MainForm);
  EXPECT_EQ(view().first, before.first);
  EXPECT_NE(view().second, before.second);

  // Back inside: scrolling stops.
  at(centre.x(), centre.y());
  before = view();
  MainForm->TimerScrollTimer(MainForm);
  MainForm->TimerScrollTimer(MainForm);
  EXPECT_EQ(view(), before);

  // After the release no scroll is wanted, even outside.
  Mouse(c, QEvent::MouseButtonRelease, centre.x(), centre.y(), Qt::LeftButton, Qt::NoButton);
  at(1, 1);
  before = view();
  MainForm->TimerScrollTimer(MainForm);
  EXPECT_EQ(view(), before);
}

int gCommandCalls[3];
kelm::CDizovEvent* gCommandContext = nullptr;
int Fill(kelm::CDizovEvent* e) { return gCommandContext = e, ++gCommandCalls[0], 0x2; }
int Clear(kelm::CDizovEvent* e) { return gCommandContext = e, ++gCommandCalls[1], 0x2; }
int ClearThrough(kelm::CDizovEvent* e) { return gCommandContext = e, ++gCommandCalls[2], 0x2; }

TEST_F(Timers, FillAndClearDispatch) {
  const TMainForm::TLayerCommands installed = MainForm->LayerCommands;
  MainForm->LayerCommands = {Fill, Clear, ClearThrough};
  const auto run = [](auto op) {
    gCommandCalls[0] = gCommandCalls[1] = gCommandCalls[2] = 0;
    gCommandContext = nullptr;
    StubCalls().clear();
    op();
    return std::vector<int>{gCommandCalls[0], gCommandCalls[1], gCommandCalls[2]};
  };
  using I = std::vector<int>;
  // Without a document nothing happens.
  EXPECT_EQ(run([] { MainForm->LayerFill(0); }), (I{0, 0, 0}));
  EXPECT_EQ(run([] { MainForm->LayerFill(1); }), (I{0, 0, 0}));
  EXPECT_EQ(run([] { MainForm->LayerClear(); }), (I{0, 0, 0}));
  EXPECT_EQ(run([] { MainForm->LayerClearThrough(); }), (I{0, 0, 0}));
  EXPECT_TRUE(StubCalls().empty());

  TMDIChild* raster = NewDoc(64, 48);
  ASSERT_NE(raster, nullptr);
  const int waits = kelm::WaitCursorCount();
  EXPECT_EQ(run([] { MainForm->LayerFill(0); }), (I{1, 0, 0}));
  EXPECT_EQ(gCommandContext, raster->ac->Event());
  // The command's flags went to FormUpdate (0x2: the object window).
  EXPECT_EQ(StubCalls(), V{"TFormObject::UpdateView"});
  EXPECT_EQ(kelm::WaitCursorCount(), waits + 1);
  // The pattern fill goes to the paste, which needs a picked pattern: a first start's folders are
  // empty, so no dialog opens (an unanswered one would fail here).
  const size_t dialogs = shim::Dialogs::Log().size();
  EXPECT_EQ(run([] { MainForm->LayerFill(1); }), (I{0, 0, 0}));
  EXPECT_EQ(shim::Dialogs::Log().size(), dialogs);
  EXPECT_EQ(run([] { MainForm->LayerFill(2); }), (I{0, 0, 0}));
  EXPECT_TRUE(StubCalls().empty());
  EXPECT_EQ(run([] { MainForm->LayerClear(); }), (I{0, 1, 0}));
  EXPECT_EQ(run([] { MainForm->LayerClearThrough(); }), (I{0, 0, 1}));

  // On a vector layer the clear removes the selected objects instead, and clear-through does
  // nothing.
  TMDIChild* vector = NewDoc(64, 48, 350, kelm::LAYER_VECTOR);
  ASSERT_NE(vector, nullptr);
  ASSERT_EQ(MainForm->ACI(), vector);
  ASSERT_NE(ActLayer(), nullptr);
  ASSERT_EQ(ActLayer()->Type(), kelm::LAYER_VECTOR);
  for (int i = 0; i < 2; ++i) vector->ac->Core()->AddVector(ActLayer(), -1)->SetRect(4 * i, 2, 5, 5);
  TFormObject::TList& objects = ActLayer()->Vector().List();
  for (int i = 0; i < objects.sel.num; ++i) *objects.sel.items[i] = true;
  EXPECT_EQ(run([] { MainForm->LayerClear(); }), (I{0, 0, 0}));
  EXPECT_EQ(ActLayer()->Vector().Num(), 0);
  ASSERT_NE(vector->ac->Data()->Undo()->NextUndo(), nullptr);
  EXPECT_EQ(vector->ac->Data()->Undo()->NextUndo()->name, "Vector (Deletes)");
  StubCalls().clear();
  EXPECT_EQ(run([] { MainForm->LayerClearThrough(); }), (I{0, 0, 0}));
  EXPECT_TRUE(StubCalls().empty());
  MainForm->LayerCommands = installed;
}

}  // namespace
}  // namespace app_test
