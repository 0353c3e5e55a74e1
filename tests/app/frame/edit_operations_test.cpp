// The frame's edit operations on the active document: undo and redo with their refusals and the
// open transform they end first, the paste's choice between the two clipboards, the background's
// single undo steps, the colour commands, the whole-selection commands, cut on a locked layer,
// copy merged through the selection, the tool windows' top limit and the window list.
#include <QStringList>
#include <QAction>
#include <QClipboard>
#include <QRadioButton>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/frame/menu_items.h"
#include "app/windows/form_bg_color.h"
#include "dizov/command/command_install.h"
#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo_data.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/image/img_tile.h"
#include "kelm/win/util_clipboard.h"
#include "platform/key_table.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using EditOps = MdiFixture;

// Reads the undo list of the given window rather than the active one. Empty when there is nothing
// to undo.
std::string EditOpsCaption(TMDIChild* w) {
  const kelm::CUndoData* d = w->ac->Data()->Undo()->NextUndo();
  return d != nullptr ? d->name : std::string();
}

// A document whose only layer is filled with one colour: one undo step to take back.
TMDIChild* EditOpsFilledDoc(int width, int height, uint32_t colour) {
  TMDIChild* w = MainForm->CreateDocument(width, height, 350, kelm::LAYER_32BPP, false, 0, -1);
  if (w == nullptr) return nullptr;
  // The fill takes the control's current colour and goes to the active document, so the colour is
  // set first and the new window has to be the active one at the trigger.
  w->ac->Event()->control->SetColor(kelm::TBpp32::FromValue(colour));
  MainForm->ActionEditFill->trigger();
  return w;
}

// Tells the key filter about Space directly, without sending the event to a widget. The filter's
// state outlives the call, so each press needs its release, or Space stays held for whatever runs
// next.
void EditOpsSpace(bool down) {
  QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
  velmio::KeyStateFilter::Note(&e);
}

// A stroke begun on the canvas and left open; released by the returned call.
std::function<void()> EditOpsOpenStroke(TMDIChild* w) {
  // The returned call keeps the canvas pointer and the start point by value: it can run after this
  // function has returned, but only while the window still exists. It releases at the point where
  // the move ended.
  QWidget* c = w->Canvas;
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseMove, x + 6, y + 3, Qt::NoButton, Qt::LeftButton);
  return [c, x, y] { Mouse(c, QEvent::MouseButtonRelease, x + 6, y + 3, Qt::LeftButton, Qt::NoButton); };
}

TEST_F(EditOps, UndoAndRedoAreRefusedDuringInputAndOutsideEditing) {
  TMDIChild* w = EditOpsFilledDoc(40, 30, 0xFF336699u);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEvent* ev = w->ac->Event();
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  ASSERT_EQ(layer->img32.PixelGet(5, 5).Value(), 0xFF336699u);

  // During a stroke: nothing; the stroke then ends as a step of its own.
  const std::function<void()> release = EditOpsOpenStroke(w);
  // Without an open stroke the undo below would be an ordinary one and the refusal would go
  // untested.
  ASSERT_TRUE(ev->Brush()->Drawing());
  MainForm->ActionEditUndo->trigger();
  // An undo that went through would leave a step to redo, so CanRedo() being false shows that
  // nothing was taken back.
  EXPECT_FALSE(w->CanRedo());
  release();
  ASSERT_FALSE(ev->Brush()->Drawing());

  // hold(true) brings about a state in which undo must be refused; hold(false) ends it, so that
  // the cases do not add up.
  struct Case {
    const char* name;
    std::function<void(bool)> hold;
  };
  const Case cases[] = {
      {"a hand drag",
       [ev](bool on) {
         ev->Mouse()->mouseDown = on;
         ev->Mouse()->mouseButton = on ? 4 : 1;
       }},
      {"Space held", EditOpsSpace},
      {"the view mode", [ev](bool on) { ev->SetMode(on ? kelm::CDizovEvent::MODE_VIEW : kelm::CDizovEvent::MODE_EDIT); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.hold(true);
    MainForm->ActionEditUndo->trigger();
    // The state is ended before the check, so CanRedo() is asked in normal editing and can be
    // false only because no undo happened.
    c.hold(false);
    EXPECT_FALSE(w->CanRedo());
  }
  // The Edit menu's rows and the undo bar's entry reach the same steps: the stroke, then the fill.
  MainForm->ActionEditUndo->trigger();
  ASSERT_TRUE(w->CanRedo());
  // Calls the handler directly instead of through the action. It takes back the second step, the
  // fill, which leaves the pixel at 0.
  MainForm->ActionEditUndoExecute(MainForm);
  EXPECT_EQ(layer->img32.PixelGet(5, 5).Value(), 0u);
  EditOpsSpace(true);
  // Redo obeys the same refusal: with Space held the pixel stays at 0. The trigger after the
  // release then brings the fill back.
  MainForm->ActionEditRedoExecute(MainForm);
  EditOpsSpace(false);
  EXPECT_EQ(layer->img32.PixelGet(5, 5).Value(), 0u);
  MainForm->ActionEditRedo->trigger();
  EXPECT_EQ(layer->img32.PixelGet(5, 5).Value(), 0xFF336699u);
  EXPECT_TRUE(MainForm->EditItem->actions().contains(LinkedMenuItem(MainForm->ActionEditUndo)));
  EXPECT_EQ(MainForm->ActionEditUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

TEST_F(EditOps, UndoEndsAnOpenTransformFirst) {
  TMDIChild* w = EditOpsFilledDoc(40, 30, 0xFF336699u);
  ASSERT_NE(w, nullptr);
  const int steps = w->ac->Data()->Undo()->count;
  MainForm->ActionSelectTransform->trigger();
  kelm::CDizovViewFloating* f = w->ac->View()->Floating();
  ASSERT_TRUE(f->TransformMode());
  EXPECT_TRUE(w->PanelTransform->isVisible());
  // The rotation gives the transform a pending change, so there is something to apply or keep when
  // the undo comes.
  w->TransformRot(true);
  ASSERT_TRUE(f->Transformed());

  // "Apply?" answered Cancel: the transform stays open and nothing is undone.
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_CANCEL);
  // UndoRedo takes 0 for undo and 1 for redo. The answer has to be queued before the call, because
  // the question is asked inside it.
  MainForm->UndoRedo(0);
  // The queued answer was used up, which shows that the question was really asked.
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
  EXPECT_TRUE(f->TransformMode());
  EXPECT_TRUE(w->PanelTransform->isVisible());
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps);
  EXPECT_FALSE(w->CanRedo());

  // Yes: applied as a step of its own, which the same undo then takes back; the panel goes.
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_YES);
  MainForm->UndoRedo(0);
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
  EXPECT_FALSE(f->TransformMode());
  EXPECT_FALSE(w->PanelTransform->isVisible());
  EXPECT_TRUE(w->CanRedo());
  // The fill is still there: only the applied transform was undone. Had the undo gone one step
  // further, this pixel would be 0.
  EXPECT_EQ(w->ac->Core()->ActiveLayer()->img32.PixelGet(5, 5).Value(), 0xFF336699u);
}

TEST_F(EditOps, UndoWithTheWorkerQueuesBehindItsStrokes) {
  // Switched on before the document is created, because the checks below expect the new window to
  // have a running worker already.
  kelm::AM()->system->brushThread = true;
  TMDIChild* w = EditOpsFilledDoc(60, 40, 0xFF336699u);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(w->thread, nullptr);
  ASSERT_TRUE(w->thread->Enabled());
  // A colour other than the fill's, so that one pixel tells whether the stroke or the fill is on
  // top.
  w->ac->Event()->control->SetColor(kelm::TBpp32::FromValue(0xFF00FF00u));
  const double x = w->Canvas->width() / 2.0, y = w->Canvas->height() / 2.0;
  double ix = 0, iy = 0;
  // The image point under x + 4, halfway along the stroke from x to x + 8, so the stroke passes
  // over it.
  w->ac->ClientToImage(x + 4, y, &ix, &iy);
  const kelm::CStylusParam pen;
  // The undo follows the stroke at once, while the worker may still be replaying it: it must
  // take back the stroke, never the fill under it.
  using TT = kelm::CorvanCanvas::TouchType;
  w->thread->OnTouchPress(x, y, pen, -1, TT::TOUCH_MOUSE_LEFT);
  w->thread->OnTouchMove(x + 8, y, pen, -1, TT::TOUCH_MOUSE_LEFT);
  w->thread->OnTouchRelease(x + 8, y, pen, -1, TT::TOUCH_MOUSE_LEFT);
  MainForm->UndoRedo(0);
  // Both conditions are needed: the queue can be empty while the worker is still busy with the
  // last entry it took. The window's timer step is called by hand on every try.
  ASSERT_TRUE(WaitUntil([w] {
    w->TimerActTimer();
    return w->thread->QueueSize() == 0 && !w->thread->Processing();
  }));
  // The stroke was drawn, then undone: the fill stays.
  EXPECT_TRUE(w->CanRedo());
  // Read together with CanRedo(): an undo that overtook the stroke would have removed the fill and
  // let the stroke be drawn afterwards, leaving 0xFF00FF00 here.
  EXPECT_EQ(w->ac->Core()->ActiveLayer()->img32.PixelGet(int(ix), int(iy)).Value(), 0xFF336699u);
  MainForm->UndoRedo(1);
  ASSERT_TRUE(WaitUntil([w] {
    w->TimerActTimer();
    return w->thread->QueueSize() == 0 && !w->thread->Processing();
  }));
  // The redo shows the stroke's colour at this pixel, which proves that the stroke does cover it
  // and that the check before the redo was not met by missing it.
  EXPECT_EQ(w->ac->Core()->ActiveLayer()->img32.PixelGet(int(ix), int(iy)).Value(), 0xFF00FF00u);
}

TEST_F(EditOps, PasteChoosesBetweenTheClipboards) {
  // The two source documents differ in layer kind, and that decides whether the paste asks: the
  // vector copy leads to the dialog, the 32bpp copy does not.
  TMDIChild* vector = NewDoc(6, 4, 350, kelm::LAYER_VECTOR);
  TMDIChild* plain = NewDoc(5, 4);
  TMDIChild* target = NewDoc(30, 20);
  ASSERT_NE(target, nullptr);
  struct Case {
    const char* name;
    TMDIChild* copied;
    int dialog;  // 0: not asked; else the modal result
    int type;    // the dialog's choice: 0 own, 1 system
    const char* caption;  // of the new step; empty for none
  };
  const Case cases[] = {
      {"the own copy prefers the system image", plain, 0, 0, "Paste (32bpp)"},
      {"own chosen", vector, shim::mrOk, 0, "Paste Own Clipboard"},
      {"system chosen", vector, shim::mrOk, 1, "Paste (32bpp)"},
      {"cancelled", vector, shim::mrCancel, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::CImageTile<kelm::CImage32, 128> image;
    ASSERT_TRUE(image.Resize(2, 1));
    image.PixelSet(0, 0, kelm::TBpp32::FromValue(0xFF102030u));
    ASSERT_TRUE(kelm::SetClipboard(&image));
    // Runs whatever the change of the system clipboard has queued before the own clipboard is
    // filled, so that a late notice cannot disturb the copy that follows.
    QCoreApplication::processEvents();
    kelm::AM()->clipboard.Copy(kelm::AM(), c.copied->ac->Data());
    // Both clipboards must hold something, otherwise the paste has no choice to make.
    ASSERT_TRUE(kelm::AM()->HasClipboardBoth());
    if (c.dialog != 0) {
      shim::Dialogs::Push([&c](shim::DialogRequest& r) {
        // Runs while the dialog would be open. Only the system choice is set here; for type 0 the
        // form keeps the own choice, which the end of the previous pass has set.
        EXPECT_EQ(r.form, FormClipSelect);
        if (c.type == 1) FormClipSelect->RadioButtonSys->setChecked(true);
        return c.dialog;
      });
    }
    // The paste goes to the active document, so the target is activated on each pass, whichever
    // window was active before.
    MainForm->ClientArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(target->parentWidget()));
    const int steps = target->ac->Data()->Undo()->count;
    MainForm->ActionEditPaste->trigger();
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    if (*c.caption == 0) {
      EXPECT_EQ(target->ac->Data()->Undo()->count, steps);
    } else {
      EXPECT_EQ(target->ac->Data()->Undo()->count, steps + 1);
      // The caption tells which clipboard was used: "Paste (32bpp)" for the system image, "Paste
      // Own Clipboard" for the copied layer.
      EXPECT_EQ(EditOpsCaption(target), c.caption);
    }
    // The form is shared by the passes and keeps its choice, so it is put back for the next one.
    FormClipSelect->RadioButtonOwn->setChecked(true);
  }
  // Both clipboards outlive the test and are emptied, so that no later paste finds this content.
  kelm::AM()->clipboard.Clear();
  QGuiApplication::clipboard()->clear();
}

TEST_F(EditOps, BackgroundChangesAreOneStepEach) {
  TMDIChild* w = NewDoc(20, 10);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovUndo* undo = w->ac->Data()->Undo();
  // The transparent background: toggled with a step of its own.
  const bool checker = e->checkerBG;
  // Compared with the value read before, so the test does not depend on which background a new
  // document starts with.
  MainForm->ActionViewTransBG->trigger();
  EXPECT_NE(e->checkerBG, checker);
  EXPECT_EQ(EditOpsCaption(w), "BG Color");
  MainForm->UndoRedo(0);
  EXPECT_EQ(e->checkerBG, checker);
  MainForm->UndoRedo(1);
  EXPECT_NE(e->checkerBG, checker);

  const kelm::TBpp32 old = e->bgColor;
  const kelm::TBpp32 picked = kelm::TBpp32::FromValue(0xFF204060u);
  // Cancel comes first: it has to restore the old colour and record nothing, so the OK pass starts
  // from the same state and can still compare with the old colour.
  for (int result : {int(shim::mrCancel), int(shim::mrOk)}) {
    SCOPED_TRACE(result);
    // The dialog shows what the user picks on the document while it is open.
    shim::Dialogs::Push([e, picked, result](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormBgColor);
      // Written straight to the engine, so the document already shows the picked colour when the
      // dialog closes. Cancel therefore has to put the old one back, and OK has to record a step
      // that still knows it.
      e->bgColor = picked;
      return result;
    });
    const int steps = undo->count;
    MainForm->ActionViewBGColor->trigger();
    if (result == shim::mrCancel) {
      EXPECT_EQ(e->bgColor.Value(), old.Value());
      EXPECT_EQ(undo->count, steps);
      continue;
    }
    EXPECT_EQ(e->bgColor.Value(), picked.Value());
    EXPECT_EQ(undo->count, steps + 1);
    EXPECT_EQ(EditOpsCaption(w), "BG Color");
    MainForm->UndoRedo(0);
    // The top byte is forced to FF on both sides, so only red, green and blue are compared:
    // 0x00FFFFFF and 0xFFFFFFFF would count as equal.
    EXPECT_EQ(e->bgColor.Value() | 0xFF000000u, old.Value() | 0xFF000000u);
  }
}

TEST_F(EditOps, ColourCommands) {
  kelm::CDizovControl* c = kelm::AM()->control;
  // Puts back the same start before each command. The transparent flag starts on, so that a
  // command turning it off is seen to act, and the two colours differ, so that a swap shows.
  const auto set = [c] {
    c->SetColor(kelm::TBpp32::FromValue(0xFF112233u));
    c->SetColorBG(kelm::TBpp32::FromValue(0xFF445566u));
    c->colorTrans = true;
  };
  struct Case {
    const char* name;
    QAction* action;
    uint32_t fore, back;
    bool trans;
  };
  const Case cases[] = {
      {"reset: black on white, transparent off", MainForm->ActionColorInit, 0xFF000000u, 0xFFFFFFFFu, false},
      {"swap", MainForm->ActionColorSwap, 0xFF445566u, 0xFF112233u, true},
      {"transparent off", MainForm->ActionColorForeBg, 0xFF112233u, 0xFF445566u, false},
      {"transparent toggled", MainForm->ActionColorToggle, 0xFF112233u, 0xFF445566u, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    set();
    k.action->trigger();
    EXPECT_EQ(c->Color().Value(), k.fore);
    EXPECT_EQ(c->ColorBG().Value(), k.back);
    EXPECT_EQ(bool(c->colorTrans), k.trans);
  }
  c->colorTrans = false;
  MainForm->ActionColorTrans->trigger();
  EXPECT_TRUE(c->colorTrans);
  // Not during a stroke.
  TMDIChild* w = NewDoc(8, 8);
  ASSERT_NE(w, nullptr);
  set();
  const std::function<void()> release = EditOpsOpenStroke(w);
  ASSERT_TRUE(w->ac->Event()->Brush()->Drawing());
  // The same call is made during the stroke and after it; while the stroke is open, the foreground
  // must keep the colour that was just set.
  MainForm->DoColor(0);
  EXPECT_EQ(c->Color().Value(), 0xFF112233u);
  release();
  MainForm->DoColor(0);
}

TEST_F(EditOps, WholeSelectionCommands) {
  TMDIChild* w = NewDoc(16, 8);
  ASSERT_NE(w, nullptr);
  kelm::CDizovSelect* s = w->ac->Core()->CurrentSelect();
  // One selected pixel at (1,1) and an unselected one at (5,5) are enough to tell the three
  // commands apart.
  s->mask.PixelSet(1, 1, kelm::TBpp8{255});
  struct Case {
    QAction* action;
    uint8_t at11, at55;
  };
  // The rows build on each other, so their order matters: the inverse turns 255 and 0 into 0 and
  // 255, the clear drops the 255 left at (5,5), and select all raises both from 0.
  const Case cases[] = {{MainForm->ActionSelectInverse, 0, 255},
                        {MainForm->ActionSelectClear, 0, 0},
                        {MainForm->ActionSelectAll, 255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action->text().toStdString());
    const int steps = w->ac->Data()->Undo()->count;
    c.action->trigger();
    EXPECT_EQ(s->mask.PixelGet(1, 1).v, c.at11);
    EXPECT_EQ(s->mask.PixelGet(5, 5).v, c.at55);
    EXPECT_EQ(w->ac->Data()->Undo()->count, steps + 1);
  }
}

TEST_F(EditOps, CutOnALockedLayerWarnsAndChangesNothing) {
  TMDIChild* w = EditOpsFilledDoc(12, 8, 0xFF336699u);
  ASSERT_NE(w, nullptr);
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  layer->SetLocked(true);
  // Counted after the layer is locked, so only a step from the cut itself could change the number.
  const int steps = w->ac->Data()->Undo()->count;
  std::wstring said;
  int type = -1;
  // The callback runs inside the trigger below, while the captured locals are still alive. Without
  // a dialog the text would stay empty and the type -1, and the checks would fail.
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    said = r.text.toStdWString();
    type = r.type;
    return kelm::NDialog::RESULT_OK;
  });
  MainForm->ActionEditCut->trigger();
  EXPECT_EQ(said, SS(75));
  EXPECT_EQ(type, kelm::NDialog::TYPE_WARNING);
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps);
  // Unlocked, the selected pixels go into a step "Cut".
  const bool installed = kelm::EventCut.Installed();
  kelm::command::InstallClipboardCommands();
  layer->SetLocked(false);
  kelm::CDizovSelect* s = w->ac->Core()->CurrentSelect();
  // Selects the 3 x 3 block from (2,2) to (4,4): (3,3) must be emptied and (6,6) must keep the
  // fill.
  for (int y = 2; y < 5; ++y) {
    for (int x = 2; x < 5; ++x) s->mask.PixelSet(x, y, kelm::TBpp8{255});
  }
  MainForm->ActionEditCut->trigger();
  EXPECT_EQ(EditOpsCaption(w), "Cut");
  EXPECT_EQ(layer->img32.PixelGet(3, 3).Value(), 0u);
  EXPECT_EQ(layer->img32.PixelGet(6, 6).Value(), 0xFF336699u);
  if (!installed) {
    kelm::EventCut.Reset();
    kelm::EventCopy.Reset();
    kelm::EventPaste.Reset();
  }
  // The cut left its pixels on the program's own clipboard, which later tests share.
  kelm::AM()->clipboard.Clear();
}

// Copy merged composites every layer through the selection's box, not the active layer alone.
TEST_F(EditOps, CopyMergedCopiesTheCompositeThroughTheSelection) {
  TMDIChild* w = EditOpsFilledDoc(12, 8, 0xFF336699u);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEngine* e = w->ac->Core();
  int at = 0;
  kelm::CDizovLayer* top = e->AddLayer32(&at, true, false);
  ASSERT_NE(top, nullptr);
  // The upper layer gets a single green pixel and is otherwise transparent, so the blue fill below
  // shows through everywhere else.
  top->img32.PixelSet(3, 3, kelm::TBpp32::FromValue(0xFF00FF00u));
  // With the upper layer active, a copy of the active layer alone would have nothing at (2,2),
  // where the composite shows the fill.
  e->SetActive(at);
  kelm::CDizovSelect* s = e->CurrentSelect();
  // Selects x 2 to 5 and y 2 to 4, which makes the copied box 4 wide and 3 high.
  for (int y = 2; y < 5; ++y) {
    for (int x = 2; x < 6; ++x) s->mask.PixelSet(x, y, kelm::TBpp8{255});
  }
  // The box's last corner is only half selected, to show that the mask's strength reaches the copy
  // and not just its outline.
  s->mask.PixelSet(5, 4, kelm::TBpp8{128});
  const int steps = w->ac->Data()->Undo()->count;
  MainForm->ActionEditCopyMerged->trigger();
  kelm::CClipImage got;
  ASSERT_TRUE(kelm::GetClipImage(got));
  ASSERT_EQ(got.kind, 32);
  ASSERT_EQ(got.image32.Width(), 4);
  ASSERT_EQ(got.image32.Height(), 3);
  // The copy starts at the box's corner (2,2), so its (1,1) is (3,3) in the document, and the
  // (3,2) read below is the half selected (5,4).
  EXPECT_EQ(got.image32.PixelGet(1, 1).Value(), 0xFF00FF00u) << "the upper layer";
  EXPECT_EQ(got.image32.PixelGet(0, 0).Value(), 0xFF336699u) << "the lower layer under it";
  EXPECT_EQ(got.image32.PixelGet(3, 2).a, 128) << "masked by the selection";
  EXPECT_TRUE(kelm::IsLocalClippedBitmap());
  // The system also remembers where the box lay, its upper left corner (2,2), and the serial of
  // the engine it was copied from.
  EXPECT_EQ(kelm::AM()->system->copyX.load(), 2);
  EXPECT_EQ(kelm::AM()->system->copyY.load(), 2);
  EXPECT_EQ(kelm::AM()->system->copyOwner.load(), e->Serial());
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps) << "a copy records nothing";
  QGuiApplication::clipboard()->clear();
}

TEST_F(EditOps, ToolWindowsStayBelowTheMenuBar) {
  const QMenuBar* bar = MainForm->menuBar();
  const int below = bar->mapToGlobal(QPoint(0, bar->height())).y();
  // A wanted top of 0 would lie under the menu bar and is pushed down; one already below the bar
  // comes back unchanged. With the bar ending at y 60, MaxTop(0) gives at least 60 and MaxTop(560)
  // gives 560.
  EXPECT_GE(MainForm->MaxTop(0), below);
  EXPECT_EQ(MainForm->MaxTop(below + 500), below + 500);
}

TEST_F(EditOps, FixedZoomRowsSetTheirZoomOnTheActiveWindow) {
  TMDIChild* a = NewDoc(40, 30);
  TMDIChild* b = NewDoc(40, 30);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(MainForm->ViewConstItem, nullptr);
  struct Row {
    const char* caption;
    double zoom;
  };
  // In menu order; two rows read "100%", the second hidden.
  const Row rows[] = {{"12.5%", 0.125}, {"25%", 0.25}, {"33%", 1.0 / 3.0}, {"50%", 0.5},  {"66%", 2.0 / 3.0},
                      {"100%", 1.0},    {"100%", 1.0}, {"150%", 1.5},      {"200%", 2.0}, {"300%", 3.0}};
  std::vector<QAction*> items;
  for (QAction* item : MainForm->ViewConstItem->actions()) {
    // Separators are left out so that the index matches the table. Hidden items stay in, since
    // actions() lists them too.
    if (!item->isSeparator()) items.push_back(item);
  }
  // Has to stop the test on a mismatch, because the loop below uses the same index for the items
  // and the table.
  ASSERT_EQ(items.size(), std::size(rows));
  const double aZoom = a->ac->View()->Info()->Zoom();
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(rows[i].caption);
    EXPECT_EQ(items[i]->text(), QString::fromLatin1(rows[i].caption));
    // From a zoom no row gives, so that each row is seen to act.
    b->ac->View()->Info()->SetZoom(0.7);
    items[i]->trigger();
    // The thirds have no exact binary value, so the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(b->ac->View()->Info()->Zoom(), rows[i].zoom);
  }
  EXPECT_EQ(a->ac->View()->Info()->Zoom(), aZoom) << "only the active window zooms";
  // The second "100%" row exists, but the submenu shows "100%" once.
  EXPECT_EQ(items[6]->objectName(), QStringLiteral("ViewZoom100bItem"));
  QStringList shown;
  for (QAction* item : items) {
    if (item->isVisible()) shown.push_back(item->text());
  }
  EXPECT_EQ(shown.count(QStringLiteral("100%")), 1);
  // Ten rows less the hidden second "100%" leave nine on screen.
  EXPECT_EQ(shown.size(), qsizetype(std::size(rows)) - 1);
}

TEST_F(EditOps, WindowListActivatesByCreationOrder) {
  TMDIChild* a = NewDoc(10, 10);
  TMDIChild* b = NewDoc(12, 10);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(MainForm->AC(), b);
  // Two documents fill entries 0 and 1 in the order they were created, so entry 2 stays hidden and
  // entry 1, the active window, is checked.
  MainForm->UpdateWindowList();
  EXPECT_TRUE(MainForm->MDIChildItem[1]->isVisible());
  EXPECT_FALSE(MainForm->MDIChildItem[2]->isVisible());
  EXPECT_TRUE(MainForm->MDIChildItem[1]->isChecked());
  // Minimised first, so that choosing the entry has to restore the window as well as activate it.
  qobject_cast<QMdiSubWindow*>(a->parentWidget())->showMinimized();
  MainForm->MDIChildItem[0]->trigger();
  EXPECT_EQ(MainForm->AC(), a);
  EXPECT_FALSE(qobject_cast<QMdiSubWindow*>(a->parentWidget())->isMinimized());
  // With two documents open, entry 4 has no window behind it, and triggering it must leave the
  // active one as it was.
  MainForm->MDIChildItem[4]->trigger();  // no such window
  EXPECT_EQ(MainForm->AC(), a);
}

}  // namespace
}  // namespace app_test
