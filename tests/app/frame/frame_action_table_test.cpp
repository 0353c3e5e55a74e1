// The frame's action table: every command exists with its caption in its list, runs with and
// without a document with its dialogs cancelled, refreshes only once start-up has ended, and the
// commands with worked values give them.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include <set>
#include <string>
#include <vector>

#include "app/dialogs/filter_kinds.h"
#include "app/windows/form_debug_log.h"
#include "dizov/input/event.h"
#include "dizov/input/key_state.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/dizov_align.h"
#include "dizov/model/layer.h"
#include "kelm/base/run.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using ActionTable = MdiFixture;

// Answers any dialog as a user who backs out of it.
int ActionTableCancel(shim::DialogRequest& r) {
  // Backing out has its own result for each kind of dialog. Choosers, such as those for a file or
  // a folder, take the default branch, where 0 is a cancel.
  switch (r.kind) {
    case shim::DialogRequest::kMessage: return kelm::NDialog::RESULT_CANCEL;
    case shim::DialogRequest::kModal: return shim::mrCancel;
    case shim::DialogRequest::kMenu: return -1;
    default: return 0;
  }
}

// Joins the ten lists in a fixed order and keeps any duplicate, which lets the caption test find a
// command listed twice by comparing sizes. The result is a copy, so a loop over it does not walk
// the form's own lists while commands run.
std::vector<QAction*> ActionTableAll() {
  std::vector<QAction*> all;
  for (const std::vector<QAction*>* list :
       {&MainForm->ActionListFile, &MainForm->ActionListEdit, &MainForm->ActionListSelect,
        &MainForm->ActionListFilter, &MainForm->ActionListView, &MainForm->ActionListSnap,
        &MainForm->ActionListColor, &MainForm->ActionListTool, &MainForm->ActionListWindow,
        &MainForm->ActionListEtc}) {
    all.insert(all.end(), list->begin(), list->end());
  }
  return all;
}

// Runs every command once, each with a few cancelling answers ready (unused ones dropped).
void ActionTableRunAll() {
  // Quitting, closing the document and the file manager are for their own tests.
  const std::set<QAction*> skip{MainForm->ActionFileQuit, MainForm->ActionFileClose, MainForm->ActionHelpFolder};
  for (QAction* a : ActionTableAll()) {
    if (skip.count(a) != 0) continue;
    SCOPED_TRACE(a->text().toStdString());
    // One command may open several dialogs in a row; up to four of them find a cancel here.
    for (int i = 0; i < 4; ++i) shim::Dialogs::Push(ActionTableCancel);
    // QAction ignores trigger() while it is explicitly disabled, so without this a command greyed
    // out for lack of a document would be passed over without a sign.
    a->setEnabled(true);
    a->trigger();
    // An answer left in the queue would otherwise be taken by the next command's first dialog.
    shim::Dialogs::ClearScripts();
    // Lets work the command posted to the event loop run now, while the trace still names this
    // command and before the next one starts.
    QCoreApplication::processEvents();
  }
  // Switches the run flipped that outlive the frame.
  kelm::NSetMultiThread(true);
  // Both thread settings go to fixed values, not to those found before the run; ActionTableShared
  // saves neither of them.
  kelm::NSetMaxThread(0);
}

// The process-wide switches the commands flip, put back when a test ends.
class ActionTableShared {
 public:
  // Copies the present values, so the guard has to be built before the test triggers its first
  // command or sets a switch by hand.
  ActionTableShared()
      : system_(*kelm::AM()->system), control_(*kelm::AM()->control), align_(*kelm::AM()->align) {
    dark_ = kelm::CDizov::DarkMode();
    select_ = system_.selectShow;
    api_ = system_.tabletAPI;
    sensitive_ = system_.sensitiveStylus;
    brushSize_ = system_.brushsizeShow;
    preview_ = system_.layerPreview;
    grid_ = system_.grid.Enabled();
    pixelGrid_ = system_.grid.PixelGrid();
    mouse_ = control_.tabletMouse;
    trans_ = control_.colorTrans;
    selectAlpha_ = system_.selectColorAlpha;
    quickAlpha_ = system_.quickMaskAlpha;
  }
  // Runs on an early return from a failed ASSERT as well, so a broken test does not pass its
  // switches on to the next one.
  ~ActionTableShared() {
    kelm::CDizov::SetDarkMode(dark_);
    system_.selectShow = select_;
    system_.tabletAPI = api_;
    system_.sensitiveStylus = sensitive_;
    system_.brushsizeShow = brushSize_;
    system_.layerPreview = preview_;
    system_.grid.SetEnabled(grid_);
    system_.grid.SetPixelGrid(pixelGrid_);
    control_.tabletMouse = mouse_;
    control_.colorTrans = trans_;
    system_.selectColorAlpha = selectAlpha_;
    system_.quickMaskAlpha = quickAlpha_;
    // The ruler is not saved by the constructor: it goes back to no snapping, whatever was set
    // before the test.
    align_.SetBrush(kelm::CDizovAlign::BRUSH_NONE);
    align_.SetShape(kelm::CDizovAlign::SHAPE_NONE);
    align_.curveEditFlagA = false;
  }
  // A copy would write the saved values back a second time, at the end of its own life.
  ActionTableShared(const ActionTableShared&) = delete;
  ActionTableShared& operator=(const ActionTableShared&) = delete;

 private:
  // References to the shared objects themselves, as the destructor writes into them; they have to
  // outlive the guard.
  kelm::CDizovSystem& system_;
  kelm::CDizovControl& control_;
  kelm::CDizovAlign& align_;
  bool dark_, sensitive_, brushSize_, preview_, grid_, pixelGrid_, mouse_, trans_;
  int select_, api_;
  uint8_t selectAlpha_, quickAlpha_;
};

TEST_F(ActionTable, ListsHoldEveryCommandOnceWithItsCaption) {
  struct Row {
    QAction* action;
    const char* caption;
  };
  TMainForm* f = MainForm;
  const Row rows[] = {
      {f->ActionFileNew, "新規作成(&N)..."},
      {f->ActionFileSerial, "レイヤーを連番出力..."},
      {f->ActionFileTabletApiBoth, "Tablet: both roads"},
      {f->ActionFileTabletInit, "タブレットの初期化(&I)"},
      {f->ActionFileTabletHigh, "高精度の座標を使用する(&H)"},
      {f->ActionEditClear, "クリア(&D)"},
      {f->ActionEditClearThrough, "貫通クリア(&T)"},
      {f->ActionEditRotate180, "180度回転(&1)"},
      {f->ActionEditDeleteDraft, "下書きレイヤーを全て削除(&J)"},
      {f->ActionSelectExpand, "領域の拡張(&E)..."},
      {f->ActionSelectAnts, "選択範囲を蟻表示(&N)"},
      {f->ActionFilterBlurGauss, "ガウスぼかし(&G)..."},
      {f->ActionFilterDrawSand, "砂模様(&S)"},
      {f->ActionFilterRetry, "最後に呼び出したフィルタ"},
      {f->ActionViewConst33, "33%"},
      {f->ActionViewPixelGrid, "拡大時のピクセル単位グリッドの表示"},
      {f->ActionSnapDrawIri, "曲線スナップを描画 (入り抜き) (&I)"},
      {f->ActionColorExportAco, "カラーパレットのエクスポート (ACO)..."},
      {f->ActionToolFillLasso, "囲って塗る"},
      {f->ActionToolHandRot, "手のひら (回転)"},
      {f->ActionWindowUndo, "取り消し・やり直しの表示(&U)"},
      {f->ActionHelpFolder, "設定フォルダを開く(&C)..."},
      {f->ActionLayerCombineFolder, "フォルダにまとめる(&L)"},
      {f->ActionBrushSmall, "直径を小さくする"},
  };
  for (const Row& r : rows) {
    // ASSERT rather than EXPECT, since the next line dereferences the action.
    ASSERT_NE(r.action, nullptr) << r.caption;
    // toStdString gives UTF-8, so the captions above must be stored as UTF-8 too. The comparison
    // is exact and includes the & that marks the access key.
    EXPECT_EQ(r.action->text().toStdString(), r.caption);
  }
  // No command in two lists, none twice; no caption names a tablet vendor's interface.
  const std::vector<QAction*> all = ActionTableAll();
  // The set drops repeats, so the two sizes agree only when no action occurs twice, be it within
  // one list or across two.
  const std::set<QAction*> once(all.begin(), all.end());
  EXPECT_EQ(once.size(), all.size());
  // Exact counts: adding or removing a command in either list means changing the number here.
  EXPECT_EQ(f->ActionListTool.size(), 28u);
  EXPECT_EQ(f->ActionListEtc.size(), 6u + 29u + 4u);
  for (QAction* a : all) {
    EXPECT_FALSE(a->text().isEmpty());
    for (const char* vendor : {"Wintab", "Wacom", "TabletPC", "Microsoft"})
      EXPECT_FALSE(a->text().contains(QLatin1String(vendor))) << a->text().toStdString();
  }
  // The seventeen holders carry submenus and no command.
  const std::vector<QAction*> holders{
      f->ActionFileRecentFile, f->ActionFileRecentFolder, f->ActionFileRasterize,  f->ActionFileTablet,
      f->ActionEditRotate,     f->ActionFilterColor,      f->ActionFilterSharp,    f->ActionFilterBlur,
      f->ActionFilterPixel,    f->ActionFilterDraw,       f->ActionViewConst,      f->ActionSnapBrush,
      f->ActionSnapShape,      f->ActionToolBrushGroup,   f->ActionToolShapeGroup, f->ActionToolSelectGroup,
      f->ActionHelpDev};
  for (QAction* h : holders) {
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h->menu(), nullptr) << h->text().toStdString();
    EXPECT_FALSE(h->menu()->actions().isEmpty()) << h->text().toStdString();
  }
  // Every command but the keyboard-only ones has a row in some menu.
  for (const std::vector<QAction*>* list :
       {&f->ActionListFile, &f->ActionListEdit, &f->ActionListSelect, &f->ActionListFilter, &f->ActionListView,
        &f->ActionListSnap, &f->ActionListColor, &f->ActionListTool, &f->ActionListWindow}) {
    for (QAction* a : *list) {
      // associatedObjects names what the action has been added to, and is empty for a command that
      // was created but put nowhere. ActionListEtc is left out of the lists walked here.
      EXPECT_FALSE(a->associatedObjects().isEmpty()) << a->text().toStdString();
    }
  }
  EXPECT_EQ(f->ActionSnapShapeGrid->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(f->ActionSnapShapeMm->shortcut(), QKeySequence(Qt::Key_F3));
}

TEST_F(ActionTable, EveryCommandRunsWithoutAndWithADocument) {
  // Declared before anything runs, so it holds the values from before both passes and puts them
  // back after the last one.
  const ActionTableShared keep;
  // Neither clipboard holds anything an earlier test left: new-from-clipboard then opens nothing.
  QGuiApplication::clipboard()->clear();
  kelm::AM()->clipboard.Clear();
  ActionTableRunAll();
  // With each dialog cancelled, no command of the first pass may have made a document. This also
  // makes sure that the second pass starts with just the one created below.
  ASSERT_TRUE(MainForm->ChildList().empty());
  TMDIChild* w = NewDoc(48, 32);
  ASSERT_NE(w, nullptr);
  ActionTableRunAll();
  // The commands acted on the document (new views, layers) and left it usable.
  EXPECT_FALSE(MainForm->ChildList().empty());
  EXPECT_NE(MainForm->AC(), nullptr);
}

// The refresh is observed through a side effect: it clears the key state of the document's event
// object. Each case holds Shift down, triggers one command and looks whether the key is still
// held.
TEST_F(ActionTable, RefreshRunsOnlyAfterStartUpAndOnlyForMarkedRows) {
  TMDIChild* w = NewDoc(40, 30);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEvent* ev = w->ac->Event();
  struct Case {
    const char* name;
    bool started;
    QAction* action;
    bool cleared;
  };
  // The brush-size display is marked for the refresh; the shape snap is not.
  const Case cases[] = {
      {"marked, before the end of start-up", false, MainForm->ActionViewBrushSize, false},
      {"marked, after", true, MainForm->ActionViewBrushSize, true},
      {"unmarked, after", true, MainForm->ActionSnapShapeGrid, false},
      {"the layer clear, marked", true, MainForm->ActionEditClear, true},
      {"the tablet mapping, marked through its own handler", true, MainForm->ActionFileTabletStd, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ev->OnKeyDown(kelm::CDizovKeyState::kShift);
    // Proves that the key registered; otherwise NoKeydown would be true after the command whether
    // or not a refresh ran. It stands before Started is changed, so a failure here leaves that
    // flag alone.
    ASSERT_FALSE(ev->NoKeydown());
    MainForm->Started = c.started;
    c.action->trigger();
    MainForm->Started = true;
    EXPECT_EQ(ev->NoKeydown(), c.cleared);
    // Releases Shift in the cases where no refresh did, so each case starts from the same state.
    ev->ClearKeyState();
  }
}

TEST_F(ActionTable, SelectionDisplayStepsAndTrackBarClamp) {
  const ActionTableShared keep;
  struct Step {
    int from, afterAnts, afterColour;
  };
  // Each row gives the state after either command, both taken from the same start. The commands
  // move among 1, 2 and 3; a value outside that range, such as 0, 4 or -1, stays as it is.
  const Step steps[] = {{1, 2, 3}, {2, 3, 1}, {3, 2, 1}, {0, 0, 0}, {4, 4, 4}, {-1, -1, -1}};
  kelm::CDizovSystem* s = kelm::AM()->system;
  for (const Step& t : steps) {
    SCOPED_TRACE(t.from);
    s->selectShow = t.from;
    MainForm->ActionSelectAnts->trigger();
    EXPECT_EQ(int(s->selectShow), t.afterAnts);
    // Back to the start value, so the second command does not build on the first. From 1 the
    // colour command gives 3, but from the 2 that the ants command left it would give 1.
    s->selectShow = t.from;
    MainForm->ActionSelectColor->trigger();
    EXPECT_EQ(int(s->selectShow), t.afterColour);
  }
  // The last row left -1 here; the dialog part below starts from a state in range.
  s->selectShow = 1;
  struct Clamp {
    double position;
    int stored;
  };
  // The range is 16 to 240 with both ends allowed, and a fraction is cut off, not rounded: 100.9
  // gives 100.
  const Clamp clamps[] = {{5, 16}, {250, 240}, {16, 16}, {240, 240}, {100.9, 100}, {-3, 16}};
  for (const Clamp& c : clamps) EXPECT_EQ(TMainForm::SelectAlphaOf(c.position), c.stored) << c.position;

  // The dialog answered OK stores clamped opacities; Cancel changes nothing.
  s->selectColorAlpha = 5;
  // Both opacities start out of range, so OK without touching a control must still change them: 5
  // to 16 and 250 to 240. Cancel comes first, to show that opening the dialog does not clamp by
  // itself.
  s->quickMaskAlpha = 250;
  shim::Dialogs::PushResult(shim::mrCancel);
  MainForm->ActionSelectSettings->trigger();
  EXPECT_EQ(int(s->selectColorAlpha), 5);
  shim::Dialogs::PushResult(shim::mrOk);
  MainForm->ActionSelectSettings->trigger();
  EXPECT_EQ(int(s->selectColorAlpha), 16);
  EXPECT_EQ(int(s->quickMaskAlpha), 240);
}

TEST_F(ActionTable, LayerPreviewPlacesExchangeBothWays) {
  struct Pair {
    int position, radio;
  };
  // The places form a 3 x 3 grid with rows and columns exchanged: radio = position % 3 * 3 +
  // position / 3. Position 5 gives 2 * 3 + 1 = 7, and 7 gives 1 * 3 + 2 = 5. The mapping is its
  // own inverse, so one function serves both directions, and 0, 4 and 8 stay in place.
  const Pair pairs[] = {{0, 0}, {1, 3}, {2, 6}, {3, 1}, {4, 4}, {5, 7}, {6, 2}, {7, 5}, {8, 8}};
  for (const Pair& p : pairs) {
    EXPECT_EQ(TMainForm::LayerPreviewRadio(p.position), p.radio) << p.position;
    EXPECT_EQ(TMainForm::LayerPreviewRadio(p.radio), p.position) << p.radio;
  }
}

TEST_F(ActionTable, RetryRunsTheLastFilterAgainWithoutADialog) {
  TMDIChild* w = NewDoc(8, 8);
  ASSERT_NE(w, nullptr);
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  const kelm::TBpp32 red = kelm::TBpp32::FromValue(0xFFFF0000u);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) layer->img32.PixelSet(x, y, red);
  // Counted from here, as the checks below are about added undo steps, not about the total.
  const int steps = w->ac->Data()->Undo()->count;

  // Before any filter the repeat does nothing.
  MainForm->LastFilter = 0;
  MainForm->ActionFilterRetry->trigger();
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps);

  MainForm->ActionFilterColorMonoRGB->trigger();
  EXPECT_EQ(MainForm->LastFilter, kFilterKindMonoRGB);
  ASSERT_EQ(w->ac->Data()->Undo()->count, steps + 1);
  const uint32_t grey = layer->img32.PixelGet(3, 3).Value();
  // Compares the blue byte with the green one. Pure red passes this as well, both being 0, so the
  // next check is needed to show that the filter changed the pixel.
  EXPECT_EQ(grey & 0xFFu, (grey >> 8) & 0xFFu);
  EXPECT_NE(grey, 0xFFFF0000u);
  MainForm->ActionFilterRetry->trigger();
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps + 2);
  EXPECT_EQ(MainForm->LastFilter, kFilterKindMonoRGB);
  // No dialog was opened by the filter's first run either, not just by the repeat.
  EXPECT_EQ(shim::Dialogs::Log().size(), 0u);
}

TEST_F(ActionTable, SnapCommandsSetTheSharedRuler) {
  const ActionTableShared keep;
  kelm::CDizovAlign* a = kelm::AM()->align;
  a->SetShape(kelm::CDizovAlign::SHAPE_NONE);
  struct Case {
    QAction* action;
    int brush, shape;
  };
  // The rows depend on their order, since a brush command leaves the shape alone and a shape
  // command the brush. Brush 7 from the third row is still there when the fourth sets shape 2,
  // that shape stays when the fifth sets brush 1, and the last row clears both.
  const Case cases[] = {
      {MainForm->ActionSnapBrushXY, 2, 0},     {MainForm->ActionSnapBrushRadial, 4, 0},
      {MainForm->ActionSnapBrush3D, 7, 0},     {MainForm->ActionSnapShapeCm, 7, 2},
      {MainForm->ActionSnapBrushPara, 1, 2},   {MainForm->ActionSnapOff, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action->text().toStdString());
    c.action->trigger();
    EXPECT_EQ(int(a->brush), c.brush);
    EXPECT_EQ(int(a->shape), c.shape);
  }
}

TEST_F(ActionTable, DebugCommandTogglesTheLogWindowAndKeepsItsKeyWhileHidden) {
  ASSERT_NE(FormDebugLog, nullptr);
  FormDebugLog->hide();
  // A QAction that is not visible does not answer its shortcut, so the command has to stay visible
  // while the log window is hidden.
  EXPECT_TRUE(MainForm->ActionHelpDebug->isVisible());
  MainForm->ActionHelpDebug->trigger();
  EXPECT_TRUE(FormDebugLog->isVisible());
  MainForm->ActionHelpDebug->trigger();
  EXPECT_FALSE(FormDebugLog->isVisible());
}

}  // namespace
}  // namespace app_test
