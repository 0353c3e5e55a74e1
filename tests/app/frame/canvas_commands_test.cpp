// The canvas, layer-turn and selection commands of the frame's menus, each run through its menu
// action or free function with its dialog answered by a script: the size, the undo step, the
// questions asked and what the dialog showed.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/dialogs/grid_set_win.h"
#include "app/document/canvas_commands.h"
#include "app/document/canvas_dialogs.h"
#include "app/dialogs/rotate_win.h"
#include "app/dialogs/select_width_win.h"
#include "platform/up_down.h"
#include "dizov/command/layer_flip.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "kelm/base/progress_hooks.h"
#include "dizov/undo/undo_data.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using CanvasCommands = MdiFixture;

// Reads the name of the step the next undo would take back, which is the one recorded last. With
// nothing to undo it gives an empty string, so a caption check fails as a plain mismatch instead
// of reading through null.
std::string CmdLastCaption(TMDIChild* w) {
  const kelm::CUndoData* d = w->ac->Data()->Undo()->NextUndo();
  return d != nullptr ? d->name : std::string();
}

// The texts of the message boxes asked so far.
std::vector<std::wstring> CmdQuestions() {
  // Log entries of other kinds, such as the file dialogs and modal forms, are skipped. The result
  // keeps the log's order, so a command that asks twice can be compared as a list.
  std::vector<std::wstring> texts;
  for (const shim::DialogRequest& r : shim::Dialogs::Log()) {
    if (r.kind == shim::DialogRequest::kMessage) texts.push_back(r.text.toStdWString());
  }
  return texts;
}

// Answers the next modal form with OK after set() has filled its controls.
template <class Form>
void CmdAnswerForm(std::function<void(Form*)> set, int result = shim::mrOk) {
  // The script runs later, when the form opens, so the callback and the result are captured by
  // value. A null set leaves the form as it opened, and the result is still returned.
  shim::Dialogs::Push([set, result](shim::DialogRequest& r) {
    // A form of another type gives null here. The test then fails with that form's title, and the
    // modal call still ends with the scripted result.
    auto* form = dynamic_cast<Form*>(r.form);
    EXPECT_NE(form, nullptr) << r.title.toStdString();
    if (form != nullptr && set) set(form);
    return result;
  });
}

// Writes 255 straight into the mask of the current selection, so no undo step and no selection
// type come with it. The far edges are exclusive: 10, 20, 50, 40 covers x 10 to 59 and y 20 to 59.
// Pixels selected before stay selected.
void CmdSelectRect(kelm::CDizovEngine* e, int x, int y, int w, int h) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) e->CurrentSelect()->mask.PixelSet(i, j, kelm::TBpp8{255});
  }
}

// One row of the command table: the document to create, the answers to script, the command, and
// what must be true afterwards.
struct CmdCase {
  std::string what;
  int width, height;
  std::function<void(TMDIChild*)> prepare;  // dialog answers and document set-up
  std::function<void()> run;
  std::string caption;  // of the one new undo step; empty: no step
  // Exact texts in the order asked. An empty list means that no message box may appear.
  std::vector<std::wstring> questions;
  // Given for rows that change nothing as well, where they repeat the starting size and
  // resolution.
  int newWidth, newHeight, newDpi;
};

// Each row gets its own document, runs one command, and is checked for the questions asked, the
// undo steps added, and the final size and resolution.
TEST_F(CanvasCommands, TableOfCommands) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  // Fetched after the locale is set, so the expected text is in the language the question will
  // use.
  const std::wstring enlarge = kelm::S(kelm::TDizovString(40));
  // Builds the prepare step of a resample row. The inner functions capture by value because they
  // run long after this call has returned.
  const auto reso = [](double w, double h, const char* dpi, int answerAsked = -1) {
    return [=](TMDIChild*) {
      CmdAnswerForm<TFormCanvasReso>([=](TFormCanvasReso* f) {
        f->Sizes.Size.SetX(w, 350);
        f->Sizes.Size.SetY(h, 350);
        f->EditDpi->setText(QString::fromUtf8(dpi));
      });
      // Scripts are used in the order pushed, so the answer to the enlargement question must
      // follow the form's answer. With the default -1 nothing is pushed, and the row expects no
      // question.
      if (answerAsked >= 0) shim::Dialogs::PushResult(answerAsked);
    };
  };
  // Same pattern as reso for the canvas size form, with the anchor in place of the resolution.
  const auto canvasSize = [](double w, double h, int anchor, int answerAsked = -1) {
    return [=](TMDIChild*) {
      CmdAnswerForm<TFormCanvasSize>([=](TFormCanvasSize* f) {
        f->Sizes.Size.SetX(w, 350);
        f->Sizes.Size.SetY(h, 350);
        f->Anchor = anchor;
      });
      if (answerAsked >= 0) shim::Dialogs::PushResult(answerAsked);
    };
  };
  // Constants like these can be read inside a lambda without a capture, which the declined 2048 x
  // 2048 clouds row relies on.
  const int kOk = kelm::NDialog::RESULT_OK, kCancel = kelm::NDialog::RESULT_CANCEL;
  // An enlargement is judged by area after rounding and clamping. 513 x 300 is 153900 against
  // 120000 and asks; 400 x 100 equals 200 x 200 and does not. The sizes -4 and 100000 become 1 x
  // 32760, which is less than 40000, so no question comes although one side grew greatly.
  const CmdCase cases[] = {
      {"resample: 512.5 wide is 513, a larger area asks", 400, 300, reso(512.5, 300, "350", kOk),
       [] { MainForm->ActionEditResample->trigger(); }, "Resolution", {enlarge + L"\n\n513 px * 300 px"}, 513, 300,
       350},
      {"resample: 512.49 is 512, a smaller area does not ask", 600, 300, reso(512.49, 300, "350"),
       [] { MainForm->ActionEditResample->trigger(); }, "Resolution", {}, 512, 300, 350},
      {"resample: an equal area (400 x 100 from 200 x 200) does not ask", 200, 200, reso(400, 100, "350"),
       [] { MainForm->ActionEditResample->trigger(); }, "Resolution", {}, 400, 100, 350},
      {"resample: a declined enlargement still sets the resolution", 200, 200, reso(300, 300, "600", kCancel),
       [] { MainForm->ActionEditResample->trigger(); }, "dpi", {enlarge + L"\n\n300 px * 300 px"}, 200, 200, 600},
      {"resample: a resolution that is no integer is 600", 200, 200, reso(200, 200, "72.5"),
       [] { MainForm->ActionEditResample->trigger(); }, "dpi", {}, 200, 200, 600},
      {"resample: a resolution of 0 or below is 600", 200, 200, reso(200, 200, "0"),
       [] { MainForm->ActionEditResample->trigger(); }, "dpi", {}, 200, 200, 600},
      {"resample: sizes beyond the limits are clamped before the comparison", 200, 200, reso(-4, 100000, "350"),
       [] { MainForm->ActionEditResample->trigger(); }, "Resolution", {}, 1, 32760, 350},
      {"resample: unchanged values record nothing", 200, 200, reso(200, 200, "350"),
       [] { MainForm->ActionEditResample->trigger(); }, "", {}, 200, 200, 350},
      {"resample: cancelled", 200, 200,
       [](TMDIChild*) { CmdAnswerForm<TFormCanvasReso>(nullptr, shim::mrCancel); },
       [] { MainForm->ActionEditResample->trigger(); }, "", {}, 200, 200, 350},
      {"canvas size: larger, asked and confirmed", 300, 200, canvasSize(400, 200, 4, kOk),
       [] { MainForm->ActionEditResize->trigger(); }, "Resize", {enlarge + L"\n\n400 px * 200 px"}, 400, 200, 350},
      {"canvas size: larger, declined", 300, 200, canvasSize(400, 200, 4, kCancel),
       [] { MainForm->ActionEditResize->trigger(); }, "", {enlarge + L"\n\n400 px * 200 px"}, 300, 200, 350},
      {"canvas size: smaller is not asked", 300, 200, canvasSize(100, 50, 0),
       [] { MainForm->ActionEditResize->trigger(); }, "Resize", {}, 100, 50, 350},
      {"canvas size: the same size with nothing outside does nothing", 300, 200, canvasSize(300, 200, 4),
       [] { MainForm->ActionEditResize->trigger(); }, "", {}, 300, 200, 350},
      {"turn right: 300 x 200 becomes 200 x 300", 300, 200, nullptr,
       [] { MainForm->ActionEditRotateRight->trigger(); }, "Rotate (Right)", {}, 200, 300, 350},
      {"turn left", 300, 200, nullptr, [] { MainForm->ActionEditRotateLeft->trigger(); }, "Rotate (Left)", {}, 200,
       300, 350},
      {"half turn", 300, 200, nullptr, [] { MainForm->ActionEditRotate180->trigger(); }, "Rotate (180deg)", {}, 300,
       200, 350},
      {"mirror", 300, 200, nullptr, [] { MainForm->ActionEditRotateMirror->trigger(); }, "Rotate (Mirror)", {}, 300,
       200, 350},
      {"upside down", 300, 200, nullptr, [] { MainForm->ActionEditRotateUpside->trigger(); },
       "Rotate (Upside Down)", {}, 300, 200, 350},
      {"crop to the selection, outside kept", 300, 200,
       [](TMDIChild* w) {
         // The selection spans x 10 to 59 and y 20 to 59, which gives the expected 50 x 40 canvas.
         // The answer No keeps the pixels outside it.
         CmdSelectRect(w->ac->Core(), 10, 20, 50, 40);
         shim::Dialogs::PushResult(kelm::NDialog::RESULT_NO);
       },
       [] { MainForm->ActionEditCrop->trigger(); }, "Trimming", {kelm::S(kelm::TDizovString(41))}, 50, 40, 350},
      {"merge all", 300, 200,
       [](TMDIChild* w) {
         int index = -1;
         w->ac->Core()->AddLayer32(&index, false, false);
         CmdAnswerForm<TFormLayerMerge>(nullptr);
       },
       [] { MainForm->ActionEditLayerMerge->trigger(); }, "Merge All", {}, 300, 200, 350},
      {"expand the selection", 300, 200,
       [](TMDIChild* w) {
         CmdSelectRect(w->ac->Core(), 10, 10, 5, 5);
         // Sets the width explicitly; the contract and blur rows pass a null callback and take the
         // value the form opens with.
         CmdAnswerForm<TFormSelectExtend>([](TFormSelectExtend* f) { f->UpDownPixel->SetPosition(3); });
       },
       [] { MainForm->ActionSelectExpand->trigger(); }, "Select (Extend)", {}, 300, 200, 350},
      {"contract the selection", 300, 200,
       [](TMDIChild* w) {
         CmdSelectRect(w->ac->Core(), 10, 10, 20, 20);
         CmdAnswerForm<TFormSelectExtend>(nullptr);
       },
       [] { MainForm->ActionSelectContract->trigger(); }, "Select (Shrink)", {}, 300, 200, 350},
      {"blur the selection", 300, 200,
       [](TMDIChild* w) {
         CmdSelectRect(w->ac->Core(), 10, 10, 20, 20);
         CmdAnswerForm<TFormSelectExtend>(nullptr);
       },
       [] { MainForm->ActionSelectGauss->trigger(); }, "Select (Gauss)", {}, 300, 200, 350},
      {"the selection to its rectangle", 300, 200, [](TMDIChild* w) { CmdSelectRect(w->ac->Core(), 10, 10, 5, 5); },
       [] { MainForm->ActionSelectRect->trigger(); }, "Select (to Rect)", {}, 300, 200, 350},
      {"border band", 300, 200,
       [](TMDIChild* w) {
         CmdSelectRect(w->ac->Core(), 20, 20, 20, 20);
         CmdAnswerForm<TFormSelectBorder>(nullptr);
       },
       [] { MainForm->ActionSelectBorder->trigger(); }, "Fill (Border)", {}, 300, 200, 350},
      {"a layer's opacity as the selection", 300, 200, nullptr, [] { SelectImportLayer(0, false); },
       "Select Pixels", {}, 300, 200, 350},
      {"the foreground colour as the selection", 300, 200, nullptr, [] { SelectForeColor(); },
       "Select (ForeColor)", {}, 300, 200, 350},
      {"clouds: 2048 x 2047 is not asked (a 1-bit layer, which the clouds leave)", 2048, 2047, nullptr,
       [] { MainForm->ActionFilterDrawCloud->trigger(); }, "", {}, 2048, 2047, 350},
      {"clouds: 2048 x 2048 asks; declined", 2048, 2048,
       [](TMDIChild*) { shim::Dialogs::PushResult(kCancel); }, [] { MainForm->ActionFilterDrawCloud->trigger(); },
       "", {MainForm->Str(44) + L"\n\n2048 * 2048 pixel"}, 2048, 2048, 350},
      {"clouds: a small selection on a large layer is not asked", 2048, 2048,
       [](TMDIChild* w) {
         // The layer has 2048 x 2048 pixels, enough to be asked about, but the selection covers
         // just 100 x 100. The empty question list shows that the selected area is what counts.
         CmdSelectRect(w->ac->Core(), 5, 7, 100, 100);
       },
       [] { MainForm->ActionFilterDrawSand->trigger(); }, "", {}, 2048, 2048, 350},
  };
  for (const CmdCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The 2048 wide rows use a 1-bit layer, which the clouds leave unchanged. Their caption is
    // therefore empty even when no question stops the command, and the rows test the question
    // alone.
    const bool big = c.width >= 2048;
    TMDIChild* w = NewDoc(c.width, c.height, 350, big ? kelm::LAYER_1BPP : kelm::LAYER_32BPP);
    ASSERT_NE(w, nullptr);
    kelm::CDizovEngine* e = w->ac->Core();
    // Cleared after the document is created and before the command runs, so the log holds this
    // row's dialogs alone.
    shim::Dialogs::ClearLog();
    if (c.prepare) c.prepare(w);
    // Read after prepare, so steps that the set-up itself may record, such as adding a layer, are
    // not counted as the command's.
    const int steps = w->ac->Data()->Undo()->count;
    c.run();
    // A script left over means that an expected dialog did not open. Together with the question
    // list this catches both a missing and a surplus question.
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    // A command has to close the progress it opened on each path, declined and cancelled ones
    // included.
    EXPECT_EQ(kelm::ProgressDepth(), 0);
    // Drops answers a failed row left behind, which would otherwise be given to the next row's
    // dialogs.
    shim::Dialogs::ClearScripts();
    EXPECT_EQ(CmdQuestions(), c.questions);
    // Exactly one step for a row with a caption and none without. A command that split its work
    // into two steps would fail here.
    EXPECT_EQ(w->ac->Data()->Undo()->count, steps + (c.caption.empty() ? 0 : 1));
    if (!c.caption.empty()) {
      EXPECT_EQ(CmdLastCaption(w), c.caption);
    }
    EXPECT_EQ(e->Width(), c.newWidth);
    EXPECT_EQ(e->Height(), c.newHeight);
    EXPECT_EQ(e->Dpi(), c.newDpi);
    CloseAll();
  }
  // The locale outlives the test body, so it is set back for the tests that follow.
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
}

TEST_F(CanvasCommands, WithoutADocumentNothingIsAsked) {
  // Functions without parameters are listed directly; those that take one are wrapped in a lambda
  // with a fixed argument. No answers are scripted, because each command has to return before it
  // opens anything.
  for (const auto& run : std::vector<std::function<void()>>{
           EditResample, EditResize, EditTrim, EditMergeAll, [] { Rotate(kelm::command::CANVAS_ROTATE_RIGHT); },
           [] { RotateLayer(0); }, RotateLayerRad, SelectExtend, SelectFillBorder, SelectRectize, SelectForeColor,
           [] { FilterCloudExecute(0); }, PrintDocument, RenderNew, RenderCopy}) {
    run();
  }
  // Checks the whole log and not just the message boxes, so an opened settings form would fail as
  // well.
  EXPECT_TRUE(shim::Dialogs::Log().empty());
}

TEST_F(CanvasCommands, ResampleWithUnchangedValuesMarksTheDocumentEdited) {
  TMDIChild* w = NewDoc(200, 100);
  kelm::CDizovEngine* e = w->ac->Core();
  // Clears the edited state first, so that the flag checked at the end can come from the resample
  // alone.
  e->Save();
  CmdAnswerForm<TFormCanvasReso>([](TFormCanvasReso* f) {
    // The dialog shows the document's values in pixels.
    EXPECT_EQ(f->Sizes.EditWidth->text(), "200");
    EXPECT_EQ(f->Sizes.EditHeight->text(), "100");
    EXPECT_EQ(f->EditDpi->text(), "350");
  });
  EditResample();
  // Confirming the dialog marks the document edited although the values are the same, yet there is
  // no undo step. The two states are separate here and must not be derived from each other.
  EXPECT_TRUE(e->IsEdit());
  EXPECT_FALSE(w->ac->Data()->Undo()->CanUndo());
}

// The size stays 100 x 80 in both rounds, so the tick is the one thing that can make the command
// act.
TEST_F(CanvasCommands, CanvasSizeDeletesPixelsOutsideOnlyWhenTicked) {
  for (const bool crop : {true, false}) {
    SCOPED_TRACE(crop);
    TMDIChild* w = NewDoc(100, 80);
    kelm::CDizovEngine* e = w->ac->Core();
    kelm::CDizovLayer* layer = e->ActiveLayer();
    // Moving the layer by -20 takes this pixel from x 5 to x -15, outside the canvas but still
    // stored in the layer.
    layer->img32.PixelSet(5, 5, kelm::TBpp32::FromValue(0xFF102030u));
    layer->Move(-20, 0);  // the pixel lies left of the canvas now
    layer->OnUpdate(true);
    // Without a pixel outside, both rounds would do nothing and the ticked one could not show a
    // deletion.
    ASSERT_TRUE(e->HasOutsideCanvasPixel());
    CmdAnswerForm<TFormCanvasSize>([crop](TFormCanvasSize* f) { f->CheckBoxCrop->setChecked(crop); });
    EditResize();
    // Ticked, the pixel goes and one can undo it. Not ticked, the confirmed dialog records nothing
    // and the pixel stays.
    EXPECT_EQ(w->ac->Data()->Undo()->CanUndo(), crop);
    EXPECT_EQ(e->HasOutsideCanvasPixel(), !crop);
    CloseAll();
  }
}

TEST_F(CanvasCommands, CropLeavesTheAntsOnAndARectangleUnselected) {
  TMDIChild* w = NewDoc(120, 90);
  kelm::CDizovEngine* e = w->ac->Core();
  // Lies outside the selection, which spans x 30 to 69 and y 20 to 49, so the crop has something
  // to delete.
  e->ActiveLayer()->img32.PixelSet(100, 80, kelm::TBpp32::FromValue(0xFF0000FFu));
  e->ActiveLayer()->OnUpdate(true);
  CmdSelectRect(e, 30, 20, 40, 30);
  // CmdSelectRect fills the mask but leaves the type alone, so the rectangle type is set by hand.
  e->CurrentSelect()->type = kelm::CDizovSelect::TYPE_RECT;
  // Yes deletes what lies outside the new canvas, the opposite of the table's crop row, which
  // answers No.
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_YES);
  MainForm->ActionEditCrop->trigger();
  EXPECT_EQ(e->Width(), 40);
  EXPECT_EQ(e->Height(), 30);
  // The flag for showing the ants stays on even though the selection itself is now empty, so it
  // does not tell whether anything is selected.
  EXPECT_TRUE(kelm::AM()->system->antsShown);
  EXPECT_TRUE(kelm::CDizovAct::SelectEmpty(e->CurrentSelect()));
  EXPECT_FALSE(e->HasOutsideCanvasPixel());
}

TEST_F(CanvasCommands, TheMergeDialogKeepsItsTicksAndFollowsTheBackground) {
  TMDIChild* w = NewDoc(50, 40);
  // With the checkered background on, the form's background box must be disabled; the second
  // opening checks that it is enabled again once the flag is off.
  w->ac->Core()->checkerBG = true;
  CmdAnswerForm<TFormLayerMerge>([](TFormLayerMerge* f) {
    EXPECT_FALSE(f->CheckBoxBG->isEnabled());
    f->CheckBoxHidden->setChecked(true);
  });
  EditMergeAll();
  w->ac->Core()->checkerBG = false;
  CmdAnswerForm<TFormLayerMerge>([](TFormLayerMerge* f) {
    EXPECT_TRUE(f->CheckBoxBG->isEnabled());
    // The tick set at the first opening and confirmed with OK has to be there at the next one. The
    // checks run before the script returns Cancel, so this second opening merges nothing.
    EXPECT_TRUE(f->CheckBoxHidden->isChecked());
  }, shim::mrCancel);
  EditMergeAll();
}

// A level's side after a quarter turn: the side times 0.5 to the power of the level (repeated
// halving in doubles), truncated, odd ones up by one, 0 as 1.
int CmdLevelSide(int side, int level) {
  // Each level is computed from level 0, not from the level above. For 101, level 2 is 25.25, cut
  // to 25 and raised to 26, and level 3 is 12.6, cut to 12. Halving the 26 instead would give 13
  // and then 14.
  double f = 1;
  for (int i = 0; i < level; ++i) f *= 0.5;
  int v = int(side * f);
  if (v % 2 == 1) ++v;
  // The zero case comes after the odd case on purpose: a side cut to 0 ends as 1, while one cut to
  // 1 was already raised to 2. For 33 that makes level 5 a 2 and level 6 a 1.
  return v == 0 ? 1 : v;
}

TEST_F(CanvasCommands, LayerQuarterTurnResizesThePyramid) {
  // The rule on the worked sizes: level 0 of 101 x 33.
  const int worked[10][2] = {{50, 16}, {26, 8}, {12, 4}, {6, 2}, {4, 2}, {2, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}};
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(CmdLevelSide(101, k), worked[k - 1][0]) << k;
    EXPECT_EQ(CmdLevelSide(33, k), worked[k - 1][1]) << k;
  }
  TMDIChild* w = NewDoc(33, 101);
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  // Marks the whole top row. The left turn takes (x, 0) to (0, 32 - x), so the row becomes a
  // column whose two ends are checked below.
  for (int x = 0; x < 33; ++x) layer->img32.PixelSet(x, 0, kelm::TBpp32::FromValue(0xFFFFFFFFu));
  layer->OnUpdate(true);
  RotateLayer(1);
  EXPECT_EQ(CmdLastCaption(w), "Layer (Rotate)");
  // The turned row lies along the left edge, from (0, 32) up to (0, 0) of the turned image.
  const int W = layer->img32.Width(), H = layer->img32.Height();
  // The turned image may be larger than the canvas, so its size is bounded from below and the
  // expected level sizes are worked out from what it really is.
  EXPECT_GE(W, 33);
  EXPECT_GE(H, 101);
  for (int k = 1; k <= 10; ++k) {
    ASSERT_NE(layer->mip32.Level(k), nullptr);
    EXPECT_EQ(layer->mip32.Level(k)->Width(), CmdLevelSide(W, k)) << k;
    EXPECT_EQ(layer->mip32.Level(k)->Height(), CmdLevelSide(H, k)) << k;
  }
  // Takes canvas coordinates and subtracts the layer's offset, because the turn may leave the
  // layer's image starting somewhere other than the canvas corner.
  const auto at = [layer](int x, int y) { return layer->img32.PixelGet(x - layer->OfsX(), y - layer->OfsY()).Value(); };
  EXPECT_EQ(at(0, 32), 0xFFFFFFFFu);
  EXPECT_EQ(at(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(at(1, 0), 0u);
  // Level 1 is built from the turned image.
  EXPECT_NE(layer->mip32.Level(1)->PixelGet((0 - layer->OfsX()) / 2, (16 - layer->OfsY()) / 2).Value(), 0u);
  // A half turn keeps every level's size.
  int sizes[11][2];
  // Indexed by level, from 1, to compare each level before and after the half turn.
  for (int k = 1; k <= 10; ++k) sizes[k][0] = layer->mip32.Level(k)->Width(), sizes[k][1] = layer->mip32.Level(k)->Height();
  RotateLayer(2);
  EXPECT_EQ(layer->img32.Width(), W);
  for (int k = 1; k <= 10; ++k) {
    EXPECT_EQ(layer->mip32.Level(k)->Width(), sizes[k][0]) << k;
    EXPECT_EQ(layer->mip32.Level(k)->Height(), sizes[k][1]) << k;
  }
}

// Every raster depth turns; a 16- or 64-bit layer no longer records a step that changes nothing.
TEST_F(CanvasCommands, LayerTurnsOfEveryRasterDepth) {
  for (const kelm::TLayerType type :
       {kelm::LAYER_1BPP, kelm::LAYER_8BPP, kelm::LAYER_16BPP, kelm::LAYER_32BPP, kelm::LAYER_64BPP}) {
    for (const int kind : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "type " << type << " turn " << kind);
      TMDIChild* w = NewDoc(40, 40, 350, type);
      kelm::CDizovEngine* e = w->ac->Core();
      kelm::CDizovLayer* layer = e->ActiveLayer();
      // The helpers below choose the image to write and read by this type, so a layer of another
      // type would make the checks meaningless.
      ASSERT_EQ(layer->Type(), type);
      // One marked pixel at (3, 1) of a square layer: right (38, 3), left (1, 36), half (36, 38).
      const auto mark = [&](int x, int y) {
        // Each depth keeps its pixels in an image member of its own, so the mark is written to the
        // one that belongs to the layer's type.
        switch (type) {
          case kelm::LAYER_1BPP: layer->img1.PixelSet(x, y, kelm::TBpp1{1}); break;
          case kelm::LAYER_8BPP: layer->img8.PixelSet(x, y, kelm::TBpp8{200}); break;
          case kelm::LAYER_16BPP: layer->img16.PixelSet(x, y, kelm::TBpp16{50000}); break;
          case kelm::LAYER_32BPP: layer->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF112233u)); break;
          default: layer->img64.PixelSet(x, y, kelm::TBpp64{1000, 2000, 3000, 65535}); break;
        }
      };
      const auto marked = [&](int x, int y) {
        switch (type) {
          case kelm::LAYER_1BPP: return layer->img1.PixelGet(x, y).v != 0;
          case kelm::LAYER_8BPP: return layer->img8.PixelGet(x, y).v == 200;
          case kelm::LAYER_16BPP: return layer->img16.PixelGet(x, y).v == 50000;
          case kelm::LAYER_32BPP: return layer->img32.PixelGet(x, y).Value() == 0xFF112233u;
          default: return layer->img64.PixelGet(x, y).a == 65535;
        }
      };
      mark(3, 1);
      layer->OnUpdate(true);
      RotateLayer(kind);
      EXPECT_EQ(CmdLastCaption(w), "Layer (Rotate)");
      // On a side of 40, a right turn takes (x, y) to (39 - y, x), a left turn to (y, 39 - x) and
      // a half turn to (39 - x, 39 - y). For (3, 1) that gives the three places listed, indexed by
      // kind.
      const int at[3][2] = {{38, 3}, {1, 36}, {36, 38}};
      EXPECT_TRUE(marked(at[kind][0], at[kind][1]));
      // The old place must be empty, which shows that the content was moved and not copied.
      EXPECT_FALSE(marked(3, 1));
      CloseAll();
    }
  }
}

TEST_F(CanvasCommands, LayerTurnOfAVectorLayerRecordsNothing) {
  TMDIChild* w = NewDoc(300, 200, 350, kelm::LAYER_32BPP, 0);
  kelm::CDizovEngine* e = w->ac->Core();
  e->SetActive(0);
  // Confirms that layer 0 is the vector layer; on a raster layer the turn would record a step.
  ASSERT_EQ(e->ActiveLayer()->Type(), kelm::LAYER_VECTOR);
  const int steps = w->ac->Data()->Undo()->count;
  RotateLayer(0);
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps);
}

// The angle typed in degrees goes to the layer command negated when the turn is clockwise: the
// result equals the command's own -90 turn of a twin document, not its +90.
TEST_F(CanvasCommands, FreeTurnTakesTheDialogsAngle) {
  // Makes identical documents that differ just in the turn applied directly by the command. The
  // drawn line slopes, so turns in opposite directions give different pictures.
  const auto twin = [](double degrees) {
    TMDIChild* d = NewDoc(60, 30);
    kelm::CDizovLayer* l = d->ac->Core()->ActiveLayer();
    for (int x = 0; x < 10; ++x) l->img32.PixelSet(x, x / 2, kelm::TBpp32::FromValue(0xFF00FF00u));
    l->OnUpdate(true);
    if (degrees != 0) kelm::command::EventLayerRotateDeg(d->ac->Event(), degrees, true, nullptr);
    return d;
  };
  TMDIChild* minus = twin(-90);
  TMDIChild* plus = twin(90);
  // Created last, so it is the active window, the one that RotateLayerRad works on. Zero degrees
  // leaves it unturned for the dialog.
  TMDIChild* w = twin(0);
  CmdAnswerForm<TFormRot>([](TFormRot* f) {
    EXPECT_EQ(f->EditDeg->text(), "0");
    EXPECT_GT(f->Source.Width(), 0);
    f->EditDeg->setText(QStringLiteral("90"));
    f->CheckBoxClock->setChecked(true);
    f->UpdateRad();
  });
  RotateLayerRad();
  EXPECT_EQ(CmdLastCaption(w), "Rotate Layer");
  // Samples canvas positions ten pixels beyond each edge of the 60 x 30 canvas, through the
  // layer's offset. Two layers compare equal when they show the same picture, even if their
  // offsets differ.
  const auto pixels = [](TMDIChild* d) {
    kelm::CDizovLayer* l = d->ac->Core()->ActiveLayer();
    std::vector<uint32_t> v;
    for (int y = -10; y < 40; ++y) {
      for (int x = -10; x < 70; ++x) v.push_back(l->img32.PixelGet(x - l->OfsX(), y - l->OfsY()).Value());
    }
    return v;
  };
  EXPECT_EQ(pixels(w), pixels(minus));
  // Rules out a picture on which both directions would look alike, which would make the check
  // above pass for a wrong sign.
  EXPECT_NE(pixels(w), pixels(plus));

  // 0 degrees, or a cancel, records nothing.
  const int steps = w->ac->Data()->Undo()->count;
  CmdAnswerForm<TFormRot>(nullptr);
  RotateLayerRad();
  CmdAnswerForm<TFormRot>([](TFormRot* f) {
    f->EditDeg->setText(QStringLiteral("45"));
    f->UpdateRad();
  }, shim::mrCancel);
  RotateLayerRad();
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps);
}

TEST_F(CanvasCommands, FreeTurnPreviewOfDensityIsBlackOnWhite) {
  TMDIChild* w = NewDoc(300, 300, 350, kelm::LAYER_8BPP);
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  // The layer's colour is red, but the preview must show density alone: full density in the left
  // half is black and none in the right half is white.
  layer->SetColor(kelm::TBpp32::FromValue(0xFFFF0000u));
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < 150; ++x) layer->img8.PixelSet(x, y, kelm::TBpp8{255});
  }
  layer->OnUpdate(true);
  CmdAnswerForm<TFormRot>([](TFormRot* f) {
    EXPECT_EQ(f->Source.Width(), 300);
    EXPECT_EQ(f->Source.PixelGet(10, 10).Value(), 0xFF000000u);
    EXPECT_EQ(f->Source.PixelGet(290, 10).Value(), 0xFFFFFFFFu);
  }, shim::mrCancel);
  RotateLayerRad();
}

// The band along the selection's edge: the boundary kind of width 5 grows by 3 and shrinks by 2.
TEST_F(CanvasCommands, BorderBandOnTheBoundary) {
  TMDIChild* w = NewDoc(80, 80);
  kelm::CDizovEngine* e = w->ac->Core();
  // The band is painted in the foreground colour, so the checks look for this blue.
  w->ac->Event()->control->SetColor(kelm::TBpp32::FromValue(0xFF0000FFu));
  // The selection spans 20 to 39. Grown by 3 it reaches 17 to 42 and shrunk by 2 it is 22 to 37;
  // the difference is 17 to 21 and 38 to 42, five pixels on each side. Row 30 is sampled, far from
  // the corners.
  CmdSelectRect(e, 20, 20, 20, 20);
  CmdAnswerForm<TFormSelectBorder>([](TFormSelectBorder* f) {
    EXPECT_EQ(f->ComboBox->currentIndex(), 2);
    f->UpDownPixel->SetPosition(5);
    f->CheckBoxRound->setChecked(false);
  });
  SelectFillBorder();
  const kelm::CDizovLayer* layer = e->ActiveLayer();
  const auto painted = [layer](int x) { return layer->img32.PixelGet(x, 30).Value() == 0xFF0000FFu; };
  EXPECT_FALSE(painted(16));
  for (int x = 17; x <= 21; ++x) EXPECT_TRUE(painted(x)) << x;
  for (int x = 22; x <= 37; ++x) EXPECT_FALSE(painted(x)) << x;
  for (int x = 38; x <= 42; ++x) EXPECT_TRUE(painted(x)) << x;
  EXPECT_FALSE(painted(43));
}

TEST_F(CanvasCommands, BlurDisablesTheRoundBoxUntilTheNextExpand) {
  TMDIChild* w = NewDoc(60, 60);
  CmdSelectRect(w->ac->Core(), 10, 10, 20, 20);
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  // Blur and expand use the same form type, so blur comes first here: expand then has to enable
  // the box and change the title that blur left.
  CmdAnswerForm<TFormSelectExtend>([](TFormSelectExtend* f) {
    EXPECT_FALSE(f->CheckBoxRound->isEnabled());
    EXPECT_EQ(f->windowTitle(), "Gaussian Blur to Selection");
  }, shim::mrCancel);
  SelectBlur();
  CmdAnswerForm<TFormSelectExtend>([](TFormSelectExtend* f) {
    EXPECT_TRUE(f->CheckBoxRound->isEnabled());
    EXPECT_EQ(f->windowTitle(), "Expand Selection");
    // A typed count above the range is held at 100.
    f->UpDownPixel->SetPosition(250);
    EXPECT_EQ(f->UpDownPixel->Position(), 100);
  }, shim::mrCancel);
  SelectExtend();
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  // Both forms were cancelled, so neither command may have left a step.
  EXPECT_FALSE(w->ac->Data()->Undo()->CanUndo());
}

// Round growth can take long: its progress window offers Cancel; the plain one does not.
TEST_F(CanvasCommands, RoundExpandOffersCancel) {
  TMDIChild* w = NewDoc(60, 60);
  CmdSelectRect(w->ac->Core(), 10, 10, 20, 20);
  // The order switches the box both ways, so a button state left over from the previous run cannot
  // pass for the right one.
  for (const bool round : {true, false, true}) {
    SCOPED_TRACE(round);
    CmdAnswerForm<TFormSelectExtend>([round](TFormSelectExtend* f) { f->CheckBoxRound->setChecked(round); });
    SelectExtend();
    // Read after the command has finished; the progress form still shows the state it was last
    // opened with.
    EXPECT_EQ(FormProgress->BitBtnCancel->isEnabled(), round);
    EXPECT_EQ(CmdLastCaption(w), "Select (Extend)");
  }
  CmdAnswerForm<TFormSelectExtend>(nullptr);
  // The last expand was round and left Cancel enabled, so the blur has to disable it itself.
  SelectBlur();
  EXPECT_FALSE(FormProgress->BitBtnCancel->isEnabled());
}

TEST_F(CanvasCommands, SelectionFromLayerAndForegroundColour) {
  TMDIChild* w = NewDoc(40, 30);
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  // Three neighbours that differ in one property each: an opaque match, the same colour with alpha
  // 254, and an opaque colour one step off in its lowest channel.
  layer->img32.PixelSet(5, 5, kelm::TBpp32::FromValue(0xFF336699u));
  layer->img32.PixelSet(6, 5, kelm::TBpp32::FromValue(0xFE336699u));  // matches but not opaque
  layer->img32.PixelSet(7, 5, kelm::TBpp32::FromValue(0xFF336698u));
  layer->OnUpdate(true);
  const auto selected = [e](int x, int y) { return e->CurrentSelect()->mask.PixelGet(x, y).v; };

  // Lies away from the drawn pixels, so it shows whether the import adds to the selection or
  // replaces it.
  CmdSelectRect(e, 20, 20, 2, 2);
  SelectImportLayer(e->ActiveIndex(), true);
  EXPECT_EQ(selected(20, 20), 255);  // kept by the add variant
  EXPECT_EQ(selected(5, 5), 255);
  SelectImportLayer(e->ActiveIndex(), false);
  EXPECT_EQ(selected(20, 20), 0);
  // The mask takes the pixel's alpha as it is, so 0xFE becomes 254 and is not rounded up to fully
  // selected.
  EXPECT_EQ(selected(6, 5), 254);

  w->ac->Event()->control->SetColor(kelm::TBpp32::FromValue(0xFF336699u));
  SelectForeColor();
  EXPECT_EQ(selected(5, 5), 255);
  // The colour match is stricter than the import: the pixel has to be opaque as well as equal in
  // colour, and a difference of one in a channel is enough to leave it out.
  EXPECT_EQ(selected(6, 5), 0);
  EXPECT_EQ(selected(7, 5), 0);
}

// Clouds and sand draw on the active layer, one step each, and are remembered for the repeat.
TEST_F(CanvasCommands, CloudsAndSandAreRemembered) {
  TMDIChild* w = NewDoc(64, 48);
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  MainForm->ActionFilterDrawCloud->trigger();
  EXPECT_EQ(CmdLastCaption(w), "Filter (Cloud)");
  EXPECT_EQ(MainForm->LastFilter, 22);
  EXPECT_FALSE(layer->ColoredRectCanvas().IsNull());
  // Taken after the first clouds, so the counts below are one for the repeated clouds, two with
  // the sand, and three with the repeated sand.
  const int steps = w->ac->Data()->Undo()->count;
  MainForm->ActionFilterRetry->trigger();
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps + 1);
  EXPECT_EQ(CmdLastCaption(w), "Filter (Cloud)");
  MainForm->ActionFilterDrawSand->trigger();
  EXPECT_EQ(CmdLastCaption(w), "Filter (Sand)");
  // Sand replaces the clouds as the remembered filter, so the next retry has to draw sand.
  EXPECT_EQ(MainForm->LastFilter, 23);
  MainForm->ActionFilterRetry->trigger();
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps + 3);
  EXPECT_EQ(CmdLastCaption(w), "Filter (Sand)");
  // Another kind asks nothing and draws nothing.
  FilterCloudExecute(5);
  EXPECT_EQ(w->ac->Data()->Undo()->count, steps + 3);
}

TEST_F(CanvasCommands, TopLeftPositionOfTheFirstStoredTile) {
  TMDIChild* w = NewDoc(600, 400);
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  int x = -1, y = -1;
  // The layer has no stored tile yet, so both outputs become 0; the starting -1 shows that they
  // were really written.
  GetTopLeftPos(layer, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  // A flat cell of any value does not count.
  layer->img32.SetTileColor(0, 0, kelm::TBpp32::FromValue(0xFF00FF00u));
  // Falls in tile (2, 1) of 128 pixels a side. The result is that tile's centre, 2 * 128 + 64 =
  // 320 and 128 + 64 = 192, and not the pixel's own position. The later tile (3, 2) must not win.
  layer->img32.PixelSet(2 * 128 + 5, 1 * 128 + 7, kelm::TBpp32::FromValue(0xFF000000u));
  layer->img32.PixelSet(3 * 128 + 5, 2 * 128 + 7, kelm::TBpp32::FromValue(0xFF000000u));
  GetTopLeftPos(layer, &x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 192);
  // A null layer is allowed and resets the outputs, which still hold 320 and 192 from the call
  // before.
  GetTopLeftPos(nullptr, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

// The two texts are typed into the fields of each page, and the page chosen decides which of them
// count.
struct CmdGridCase {
  std::string what;
  int page;
  const char *a, *b;  // the page's two values
  int unit;
  double x, y;  // the spacing of that unit afterwards
};

TEST_F(CanvasCommands, GridPagesClampTheirValues) {
  using G = kelm::CDizovGrid;
  // Values outside a page's range are moved to its nearest limit: 3 becomes 5 and 2000 becomes
  // 1000 in pixels, 0.05 becomes 0.1 and 250 becomes 100 in centimetres. Text that is not a number
  // is rejected instead, and the unit then stays as it was.
  const CmdGridCase cases[] = {
      {"pixel below", 0, "3", "2000", G::UNIT_PIXEL, 5, 1000},
      {"cm outside", 1, "0.05", "250", G::UNIT_CM, 0.1, 100.0},
      // '.' is the decimal mark whatever the locale: the grid stays in millimetres.
      {"cm with a comma", 1, "1,5", "2", G::UNIT_MM, 7, 7},
      {"division 4 x 3", 2, "4", "3", G::UNIT_DIV, 4, 3},
  };
  NewDoc(50, 50);
  // The grid belongs to the application's settings and not to the document, so each row starts by
  // setting the values again.
  G& grid = kelm::AM()->system->grid;
  for (const CmdGridCase& c : cases) {
    SCOPED_TRACE(c.what);
    grid.SetGridPixel(40, 40);
    grid.SetGridCm(2, 2);
    grid.SetGridDiv(7, 7);
    // Set last, so that the grid is in millimetres when the form opens.
    grid.SetGridMm(10, 10);
    CmdAnswerForm<TFormGridSet>([&c](TFormGridSet* f) {
      // A grid in millimetres opens on the pixel page.
      EXPECT_EQ(f->PageControl->currentIndex(), TFormGridSet::kTabPixel);
      EXPECT_EQ(f->EditWidthCm->text(), "2.00");
      f->PageControl->setCurrentIndex(c.page);
      f->EditWidthPixel->setText(c.a), f->EditHeightPixel->setText(c.b);
      f->EditWidthCm->setText(c.a), f->EditHeightCm->setText(c.b);
      // Entry 0 stands for one division, so "4" selects index 3. Rows for other pages may give -1
      // here, as "0.05" does, which clears the choice on a page that is not used.
      f->ComboBoxWidthDiv->setCurrentIndex(QString(c.a).toInt() - 1);
      f->ComboBoxHeightDiv->setCurrentIndex(QString(c.b).toInt() - 1);
      f->UpDownZoom->SetPosition(16);
    });
    GridSet();
    EXPECT_EQ(grid.Unit(), c.unit);
    // The millimetre row falls through to the division values, which must still be the 7 x 7 set
    // at the start of the round.
    const double x = c.unit == G::UNIT_PIXEL ? grid.PixelX() : c.unit == G::UNIT_CM ? grid.CmX() : grid.DivX();
    const double y = c.unit == G::UNIT_PIXEL ? grid.PixelY() : c.unit == G::UNIT_CM ? grid.CmY() : grid.DivY();
    EXPECT_DOUBLE_EQ(x, c.x);
    EXPECT_DOUBLE_EQ(y, c.y);
    // The emphasis applies on each page, even in the row whose spacing is rejected.
    EXPECT_EQ(grid.PixelGridUnit(), 16);
    // The pixel and centimetre fields were filled in too, so these checks show that pages not
    // chosen are left unread.
    if (c.unit == G::UNIT_DIV || c.unit == G::UNIT_MM) {
      EXPECT_EQ(grid.PixelX(), 40);
      EXPECT_DOUBLE_EQ(grid.CmX(), 2.0);
    }
  }
  // A value that is no number leaves spacing and unit; the emphasis still applies. Cancel
  // changes nothing.
  grid.SetGridPixel(40, 40);
  CmdAnswerForm<TFormGridSet>([](TFormGridSet* f) {
    f->EditWidthPixel->setText(QString());
    f->UpDownZoom->SetPosition(4);
  });
  GridSet();
  EXPECT_EQ(grid.PixelX(), 40);
  EXPECT_EQ(grid.PixelGridUnit(), 4);
  // 100 is a valid spacing that OK would have stored, so the unchanged 40 comes from the cancel.
  CmdAnswerForm<TFormGridSet>([](TFormGridSet* f) { f->EditWidthPixel->setText("100"); }, shim::mrCancel);
  GridSet();
  EXPECT_EQ(grid.PixelX(), 40);
}

TEST_F(CanvasCommands, RoundedSizes) {
  // Halves round up and the result is held between 1 and 32760: 0.4 rounds to 0 and becomes 1, and
  // 32760.5 would be 32761 and becomes 32760. 1e12 does not fit in an int, so the limit has to be
  // applied while the value is still a double.
  const struct {
    double w, h;
    int rw, rh;
  } cases[] = {{512.5, 512.49, 513, 512}, {0.4, -3, 1, 1}, {32760.4, 32760.5, 32760, 32760}, {1e12, -1e12, 32760, 1}};
  for (const auto& c : cases) {
    int w = 0, h = 0;
    RoundedCanvasSize(c.w, c.h, &w, &h);
    EXPECT_EQ(w, c.rw) << c.w;
    EXPECT_EQ(h, c.rh) << c.h;
  }
}

}  // namespace
}  // namespace app_test
