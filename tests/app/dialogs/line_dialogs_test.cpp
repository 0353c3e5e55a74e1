// The radial, parallel and sea-urchin line dialogs through their Filter-menu entries, answered by
// scripts that work the open form: OK fills the active layer of each depth only inside the
// selection as one undo step; the full preview and the applied lines agree; the seed repeats a
// scatter until it is drawn anew; the quick and full previews follow the fake clock; centres,
// angles, presets and tapers behave as the user sees them.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/dialogs/filter_concent_win.h"
#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/filter_ryusen_win.h"
#include "app/dialogs/filter_uni_win.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/view/view_info.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "platform/up_down.h"
#include "tests/app/filter_dialog_fixture.h"
#include "tests/app/one_layer_doc.h"

namespace app_test {
namespace {

// Adds one helper to the dialog fixture, so that each test states the dialog kind, the work done
// in the open form and the answer in a single call.
class LineDialogs : public DialogFixture {
 protected:
  // Opens the dialog of the kind through the Filter menu; drive works the open form.
  template <class Form>
  static void LdRun(int kind, std::function<void(Form*)> drive, int result = shim::mrOk) {
    // The answer is queued before the menu command opens the dialog. When LdRun returns the dialog
    // has been answered, so callers read the layer and the undo list right after it. An empty
    // drive just answers.
    AnswerForm<Form>(std::move(drive), result);
    FilterMenuCommand(kind);
  }
};

// One row per dialog, for the tests that treat all three alike. The form is a function, so the
// global form pointer is read at the call and not when the table is built. The caption is that of
// the undo step, which the radial and parallel dialogs share.
struct LdDialog {
  const char* name;
  int kind;
  TLineFilterDialog* (*form)();
  const char* caption;
};

const std::vector<LdDialog>& LdDialogs() {
  static const std::vector<LdDialog> d = {
      {"radial", kFilterKindConcent, [] { return static_cast<TLineFilterDialog*>(FormFilterConcent); }, "Filter (Line)"},
      {"parallel", kFilterKindRyusen, [] { return static_cast<TLineFilterDialog*>(FormFilterRyusen); }, "Filter (Line)"},
      {"sea urchin", kFilterKindUni, [] { return static_cast<TLineFilterDialog*>(FormFilterUni); }, "Filter (Uni)"},
  };
  return d;
}

// An empty layer of the depth over the background, active and alone selected; its index.
int LdAddLayer(TMDIChild* w, int bits) {
  // The engine is changed under the input mutex, held until the return.
  std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
  kelm::CDizovEngine* e = w->ac->Core();
  // Stays 0 if the depth is none of the five below, in which case no layer is added.
  int i = 0;
  if (bits == 1) e->AddLayer1(&i, false, false);
  if (bits == 8) e->AddLayer8(&i, false, false, 0);
  if (bits == 16) e->AddLayer16(&i, false, false, 0);
  if (bits == 32) e->AddLayer32(&i, false, false);
  if (bits == 64) e->AddLayer64(&i, false, false);
  return i;
}

void LdActivate(TMDIChild* w, int index) {
  // The mutex is not recursive, so a caller must not hold it. In LdActivate(w, LdAddLayer(w,
  // bits)) the inner call has already released it when this one locks.
  std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
  w->ac->Core()->SetActive(index);
  w->ac->Core()->SetActiveSelected({index});
}

// Adds the rectangle to the current selection mask at full strength and clears nothing already
// there. The right and bottom bounds are exclusive: x = 10 with width 5 sets columns 10 to 14.
void LdSelect(TMDIChild* w, int x, int y, int width, int height) {
  std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
  kelm::CDizovSelect* s = w->ac->Core()->CurrentSelect();
  for (int j = y; j < y + height; ++j) {
    for (int i = x; i < x + width; ++i) s->mask.PixelSet(i, j, kelm::TBpp8{255});
  }
}

// The active layer's 32-bit work image's alpha at canvas pixel (x, y).
int LdWorkAlpha(TMDIChild* w, int x, int y) {
  // The work image is found through the active layer's index. Without an entry or a 32-bit image
  // the result is -1, which every threshold in these tests counts as not covered.
  const kelm::CDizovViewFilter* f = w->ac->View()->Filter();
  const kelm::CDizovViewFilter::Data* d = f->Entry(f->WorkIndex(w->ac->Core()->ActiveIndex()));
  return d != nullptr && d->work32 != nullptr ? d->work32->PixelGet(x, y).a : -1;
}

TEST_F(LineDialogs, OkFillsTheActiveLayerInsideTheSelectionAsOneUndoStep) {
  kelm::AM()->control->SetColor(kelm::TBpp32::FromValue(0xFF000000u));
  for (const LdDialog& dialog : LdDialogs()) {
    for (const bool selection : {false, true}) {
      TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
      ASSERT_NE(w, nullptr);
      if (selection) LdSelect(w, kSelX, kSelY, kSelW, kSelH);
      for (const int bits : {1, 8, 16, 32, 64}) {
        SCOPED_TRACE(std::string(dialog.name) + ", " + std::to_string(bits) + " bits" + (selection ? ", selection" : ""));
        const int index = LdAddLayer(w, bits);
        LdActivate(w, index);
        const kelm::CDizovLayer* l = w->ac->Core()->LayerAt(index);
        // Taken after the layer was added, so that neither the pixels nor the step count below
        // include the adding itself.
        const std::vector<uint64_t> before = LayerPixelList(l);
        const int steps = UndoCount(w);
        const std::string lastCaption = UndoCaption(w);
        LdRun<TLineFilterDialog>(dialog.kind, {});
        const std::vector<uint64_t> after = LayerPixelList(l);
        EXPECT_EQ(WorkNum(w), 0);
        // Layers of 16 and 64 bits are not filled: OK must leave the pixels, the number of undo
        // steps and the last caption as they were.
        if (bits == 16 || bits == 64) {
          EXPECT_EQ(after, before);
          EXPECT_EQ(UndoCount(w), steps);
          EXPECT_EQ(UndoCaption(w), lastCaption);
          continue;
        }
        int changed = 0, outside = 0;
        for (size_t i = 0; i < after.size(); ++i) {
          if (after[i] == before[i]) continue;
          ++changed;
          // The pixel list runs row by row, so index kDocWidth + 3 is x = 3, y = 1.
          const int x = int(i) % kDocWidth, y = int(i) / kDocWidth;
          // Counted in either case but checked only with a selection, since without one the lines
          // may go anywhere on the canvas.
          outside += x < kSelX || x >= kSelX + kSelW || y < kSelY || y >= kSelY + kSelH;
        }
        // Keeps the selection check from passing on a layer that was hardly drawn on.
        EXPECT_GT(changed, 500);
        if (selection) {
          EXPECT_EQ(outside, 0);
        }
        EXPECT_EQ(UndoCaption(w), dialog.caption);
        // One step: a single undo gives every pixel back.
        UndoOnce(w);
        // Undoing also readies the document for the next depth, which adds its layer to the same
        // one.
        EXPECT_EQ(LayerPixelList(l), before);
        EXPECT_EQ(UndoCaption(w), lastCaption);
      }
      CloseAll();
    }
  }
}

TEST_F(LineDialogs, HalftoneGivesOneBitLayersADotScreenThePlainFillDoesNot) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight, 600);
  ASSERT_NE(w, nullptr);
  const int index = LdAddLayer(w, 1);
  LdActivate(w, index);
  const kelm::CDizovLayer* l = w->ac->Core()->LayerAt(index);
  // Indexed by the halftone flag: 0 holds the plain fill, 1 the dot screen.
  std::vector<uint64_t> got[2];
  for (const bool halftone : {false, true}) {
    LdRun<TFormFilterRyusen>(kFilterKindRyusen, [halftone](TFormFilterRyusen* f) {
      // On a 1-bit layer the halftone box is offered and anti-aliasing is not.
      EXPECT_TRUE(f->CheckBoxHalftone->isEnabled());
      EXPECT_FALSE(f->CheckBoxAADraw->isEnabled());
      f->CheckBoxHalftone->setChecked(halftone);
    });
    got[halftone] = LayerPixelList(l);
    // Each run has to start from the empty layer, or the second result would contain the first.
    // The seed stays the same, so the box alone accounts for the difference.
    UndoOnce(w);
  }
  // The tapered ends become dots: set pixels the plain fill leaves clear and the reverse, and
  // holes inside the lines' runs.
  int differ = 0;
  for (size_t i = 0; i < got[0].size(); ++i) differ += got[0][i] != got[1][i];
  EXPECT_GT(differ, 50);
  // The form keeps its boxes after closing, so a later test would otherwise start with the
  // halftone on.
  FormFilterRyusen->CheckBoxHalftone->setChecked(false);
}

TEST_F(LineDialogs, TheFullPreviewAndTheAppliedLinesAgreeAtFullSize) {
  kelm::AM()->control->SetColor(kelm::TBpp32::FromValue(0xFF000000u));
  for (const LdDialog& dialog : LdDialogs()) {
    SCOPED_TRACE(dialog.name);
    TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
    ASSERT_NE(w, nullptr);
    // At zoom 1 a pixel of the work image is a pixel of the layer, which the comparison by equal
    // coordinates relies on.
    ASSERT_EQ(w->ac->View()->Info()->Zoom(), 1.0);
    const int index = LdAddLayer(w, 32);
    LdActivate(w, index);
    std::vector<int> preview(kDocWidth * kDocHeight);
    // Reads the preview while the dialog is still open; the OK that applies the lines follows when
    // the script returns.
    LdRun<TLineFilterDialog>(dialog.kind, [&](TLineFilterDialog*) {
      for (int y = 0; y < kDocHeight; ++y) {
        for (int x = 0; x < kDocWidth; ++x) preview[y * kDocWidth + x] = LdWorkAlpha(w, x, y) >= 128;
      }
    });
    const kelm::CDizovLayer* l = w->ac->Core()->LayerAt(index);
    // Pixels beyond the canvas read as empty, so a solid pixel on the border counts as lying at an
    // edge.
    const auto alphaAt = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < kDocWidth && y < kDocHeight ? int(l->img32.PixelGet(x, y).a) : 0;
    };
    const auto applied = [&](int x, int y) { return alphaAt(x, y) >= 128; };
    int covered = 0, differ = 0, inside = 0;
    for (int y = 0; y < kDocHeight; ++y) {
      for (int x = 0; x < kDocWidth; ++x) {
        const bool a = applied(x, y);
        covered += a;
        if (a == bool(preview[y * kDocWidth + x])) continue;
        ++differ;
        // Away from every edge: the applied pixels around are all empty or all solid alike.
        bool edge = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int alpha = alphaAt(x + dx, y + dy);
            // The 3 x 3 block includes the pixel itself. An applied alpha of 140 that the preview
            // lacks is excused, being partly transparent; an alpha of 255 among eight neighbours
            // of 255 is not, and fails.
            edge = edge || (alpha > 0 && alpha < 255) || applied(x + dx, y + dy) != a;
          }
        }
        if (!edge) ADD_FAILURE() << "at " << x << ", " << y << ": " << alphaAt(x, y);
        inside += !edge;
      }
    }
    // Two blank images would agree as well, so a fair number of covered pixels is required.
    EXPECT_GT(covered, 1000);
    // Differences at edges are tolerated and appear only as the total in the message.
    EXPECT_EQ(inside, 0) << differ << " differ";
    CloseAll();
  }
}

TEST_F(LineDialogs, TheSeedRepeatsTheScatterUntilDrawnAnew) {
  for (const LdDialog& dialog : LdDialogs()) {
    SCOPED_TRACE(dialog.name);
    TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
    ASSERT_NE(w, nullptr);
    const int index = LdAddLayer(w, 32);
    LdActivate(w, index);
    const kelm::CDizovLayer* l = w->ac->Core()->LayerAt(index);
    std::vector<uint64_t> runs[3];
    for (int run = 0; run < 3; ++run) {
      LdRun<TLineFilterDialog>(dialog.kind, [&](TLineFilterDialog* f) {
        // The first two runs leave the form as it opens, so both must scatter alike; the third
        // draws a new seed.
        if (run < 2) return;
        const uint32_t seed = f->Seed();
        const int full = f->FullPreviewCount;
        // Moves the fake clock so that the button is not pressed at the very time the dialog
        // opened.
        Advance(7);
        f->findChild<QPushButton*>(QStringLiteral("ButtonRnd"))->click();
        EXPECT_NE(f->Seed(), seed);
        // The button runs its full preview at once, without waiting for a timer tick.
        EXPECT_EQ(f->FullPreviewCount, full + 1);
      });
      runs[run] = LayerPixelList(l);
      // Gives the layer back empty, so that the three runs can be compared pixel by pixel.
      UndoOnce(w);
    }
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_NE(runs[2], runs[0]);
    CloseAll();
  }
}

TEST_F(LineDialogs, RadialCentreFollowsTheCanvasOrSelectionAndTheDrag) {
  struct Case {
    int width, height;
    bool selection;
    double x, y;
  };
  // Halves are cut to whole numbers: a width of 101 gives 50 and a height of 77 gives 38. With a
  // selection the centre is that of its rectangle, not of the canvas.
  const Case cases[] = {{101, 80, false, 50, 40}, {kDocWidth, kDocHeight, true, kSelX + kSelW / 2, kSelY + kSelH / 2},
                        {kDocWidth, 77, false, 128, 38}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    TMDIChild* w = NewDoc(c.width, c.height);
    ASSERT_NE(w, nullptr);
    if (c.selection) LdSelect(w, kSelX, kSelY, kSelW, kSelH);
    LdRun<TFormFilterConcent>(kFilterKindConcent, [&](TFormFilterConcent* f) {
      EXPECT_EQ(f->CentreX, c.x);
      EXPECT_EQ(f->CentreY, c.y);
      // Dragged beyond the thumbnail's top-left corner: the centre leaves the canvas.
      Advance(1000);
      // Lets any preview still pending from the opening run now, so that the counts taken next
      // change only through the drag.
      f->TimerUpdateTimer();
      const int quick = f->PreviewCount, full = f->FullPreviewCount;
      Mouse(f->PaintBox, QEvent::MouseButtonPress, 100, 100, Qt::LeftButton, Qt::LeftButton);
      // Ten pixels left of the box and ten above the thumbnail's top edge. The centre is not
      // clamped, so both coordinates turn negative.
      Mouse(f->PaintBox, QEvent::MouseMove, -10, f->OriginY - 10, Qt::NoButton, Qt::LeftButton);
      EXPECT_LT(f->CentreX, 0);
      EXPECT_LT(f->CentreY, 0);
      // Press and move together cost one quick preview; the full one is held back while the button
      // is down.
      EXPECT_EQ(f->PreviewCount, quick + 1);
      EXPECT_EQ(f->FullPreviewCount, full);
      // A move without the button moves nothing.
      const double x = f->CentreX;
      Mouse(f->PaintBox, QEvent::MouseMove, 100, 100, Qt::NoButton, Qt::NoButton);
      EXPECT_EQ(f->CentreX, x);
      // The drag stamps no change: the release is previewed in full at the next tick.
      f->TimerUpdateTimer();
      EXPECT_EQ(f->FullPreviewCount, full) << "before the release";
      Mouse(f->PaintBox, QEvent::MouseButtonRelease, 100, 100, Qt::LeftButton, Qt::NoButton);
      f->TimerUpdateTimer();
      EXPECT_EQ(f->FullPreviewCount, full + 1) << "after the release";
      // A further tick finds nothing to do, as the release asks for one full preview only.
      f->TimerUpdateTimer();
      EXPECT_EQ(f->FullPreviewCount, full + 1) << "once";
    }, shim::mrCancel);
    CloseAll();
  }
}

TEST_F(LineDialogs, TypedWaveCountsPreviewOnlyOnceRestedAndEnableTheWaveControls) {
  struct Case {
    const char* name;
    int kind;
    // The edit and the wave controls are fetched through functions because the two forms have no
    // common member for them; the form pointer is read at the call.
    QLineEdit* (*edit)();
    std::vector<QWidget*> (*wave)();
  };
  const Case cases[] = {
      {"radial", kFilterKindConcent, [] { return FormFilterConcent->EditWaveNum; },
       [] {
         TFormFilterConcent* f = FormFilterConcent;
         return std::vector<QWidget*>{f->TrackBarWavePower, f->TrackBarWavePhase, f->LabelWavePower,
                                      f->LabelWavePowerValue, f->LabelWavePhase, f->LabelWavePhaseValue};
       }},
      {"sea urchin", kFilterKindUni, [] { return FormFilterUni->EditWaveNum; },
       [] {
         TFormFilterUni* f = FormFilterUni;
         return std::vector<QWidget*>{f->TrackBarWavePower, f->TrackBarWavePhase, f->LabelWavePower,
                                      f->LabelWavePowerValue, f->LabelWavePhase, f->LabelWavePhaseValue};
       }},
  };
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LdRun<TLineFilterDialog>(c.kind, [&](TLineFilterDialog* f) {
      Advance(1000);
      f->TimerUpdateTimer();
      // The wave count is 0 at this point, and without waves their strength and phase have no use.
      for (QWidget* x : c.wave()) EXPECT_FALSE(x->isEnabled()) << x->objectName().toStdString();
      const int quick = f->PreviewCount, full = f->FullPreviewCount;
      // Selecting the old text makes the keys replace it instead of adding to it.
      c.edit()->selectAll();
      // Two keys mean two changes of the text, to 1 and then 12, and neither may start a quick
      // preview.
      QTest::keyClicks(c.edit(), QStringLiteral("12"));
      EXPECT_EQ(f->PreviewCount, quick) << "no quick preview";
      Advance(800);
      // The wait must be exceeded, not just reached: the tick at 800 ms already enables the
      // controls, while the full preview comes at 801 ms.
      f->TimerUpdateTimer();
      EXPECT_EQ(f->FullPreviewCount, full) << "at 800 ms";
      for (QWidget* x : c.wave()) EXPECT_TRUE(x->isEnabled()) << x->objectName().toStdString();
      Advance(1);
      f->TimerUpdateTimer();
      EXPECT_EQ(f->FullPreviewCount, full + 1) << "at 801 ms";
      c.edit()->selectAll();
      QTest::keyClicks(c.edit(), QStringLiteral("0"));
      // No time has passed since the keys, which shows that the controls follow the count at the
      // next tick without the rest. It also leaves the count at 0 in the form.
      f->TimerUpdateTimer();
      for (QWidget* x : c.wave()) EXPECT_FALSE(x->isEnabled()) << x->objectName().toStdString();
    }, shim::mrCancel);
  }
}

TEST_F(LineDialogs, ParallelAngleFromTextAndIndicator) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  LdRun<TFormFilterRyusen>(kFilterKindRyusen, [&](TFormFilterRyusen* f) {
    // Copies the indicator's pixels into a list, so that two drawings can be compared whole.
    const auto indicator = [f] {
      std::vector<uint32_t> v;
      for (int y = 0; y < f->PaintBox->View.Height(); ++y) {
        for (int x = 0; x < f->PaintBox->View.Width(); ++x) v.push_back(f->PaintBox->View.PixelGet(x, y).Value());
      }
      return v;
    };
    f->ComboBoxRad->setEditText(QStringLiteral("0"));
    f->UpdateView();
    const std::vector<uint32_t> right = indicator();
    // Pointing right: the wide end is on the left, the tip on the right.
    const int cx = f->PaintBox->width() / 2, cy = f->PaintBox->height() / 2;
    // Both samples lie 3 pixels below the axis and 49 from the centre. The wide end covers such a
    // point; the tip is too narrow there, so the other sample shows one of the two background
    // shades.
    EXPECT_EQ(f->PaintBox->View.PixelGet(cx - 49, cy + 3).Value(), 0xFFFF0000u);
    const uint32_t tipSide = f->PaintBox->View.PixelGet(cx + 49, cy + 3).Value();
    EXPECT_TRUE(tipSide == 0xFFFFFFFFu || tipSide == 0xFFE8E8E8u) << std::hex << tipSide;

    struct Typed {
      const char* text;
      int degrees;
    };
    // Text that is not a whole number counts as 0 degrees: 12.5 gives 0, not 12. The sign is
    // accepted.
    for (const Typed& t : {Typed{"", 0}, Typed{"abc", 0}, Typed{"12.5", 0}, Typed{"-45", -45}, Typed{"90", 90}}) {
      SCOPED_TRACE(t.text);
      f->ComboBoxRad->lineEdit()->selectAll();
      // The old text is removed with a key of its own, so the empty case is a real edit too
      // although it types nothing.
      QTest::keyClick(f->ComboBoxRad->lineEdit(), Qt::Key_Delete);
      QTest::keyClicks(f->ComboBoxRad->lineEdit(), QString::fromLatin1(t.text));
      EXPECT_NEAR(f->Rad(), kelm::Rad(t.degrees), 1e-12);
      if (t.degrees == 0) {
        // A rejected text must also redraw the arrow, not just return 0 from Rad.
        EXPECT_EQ(indicator(), right);
      }
    }

    struct Drag {
      int dx, dy;
      const char* angle;
    };
    // y grows downwards, so angles run clockwise on the screen: an offset of (0, 50) is 90 degrees
    // and (30, 30) is 45.
    for (const Drag& d : {Drag{0, 50, "90"}, Drag{-50, 0, "180"}, Drag{50, 0, "0"}, Drag{30, 30, "45"}}) {
      SCOPED_TRACE(d.angle);
      const int quick = f->PreviewCount, full = f->FullPreviewCount;
      Mouse(f->PaintBox, QEvent::MouseButtonPress, cx, cy, Qt::LeftButton, Qt::LeftButton);
      Mouse(f->PaintBox, QEvent::MouseMove, cx + d.dx, cy + d.dy, Qt::NoButton, Qt::LeftButton);
      EXPECT_EQ(f->ComboBoxRad->currentText().toStdString(), d.angle);
      EXPECT_EQ(f->PreviewCount, quick + 1);
      EXPECT_EQ(f->FullPreviewCount, full);
      Mouse(f->PaintBox, QEvent::MouseButtonRelease, cx + d.dx, cy + d.dy, Qt::LeftButton, Qt::NoButton);
      // Passes the 800 ms rest, after which the tick turns the drag's quick preview into a full
      // one.
      Advance(801);
      f->TimerUpdateTimer();
      EXPECT_EQ(f->FullPreviewCount, full + 1);
    }
  }, shim::mrCancel);
}

TEST_F(LineDialogs, PresetsAndResetRunOneFullPreviewAndKeepSeedCentreAndAntiAliasing) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  LdRun<TFormFilterRyusen>(kFilterKindRyusen, [&](TFormFilterRyusen* f) {
    struct Step {
      const char* name;
      std::function<void()> act;
      // In the order of the vector built in the check: length, width, density, then the random
      // parts of length, density and width.
      std::vector<int> sliders;
      const char* angle;
      bool taper;
    };
    // Setting the index in code does not emit activated, the signal of a user's choice, so the
    // steps emit it themselves. The reset step first moves two sliders away, to give the button
    // something to restore.
    const Step steps[] = {
        {"preset 1", [f] { f->ComboBoxType->setCurrentIndex(1); Q_EMIT f->ComboBoxType->activated(1); },
         {100, 25, 25, 0, 0, 0}, "0", false},
        {"preset 0", [f] { f->ComboBoxType->setCurrentIndex(0); Q_EMIT f->ComboBoxType->activated(0); },
         {75, 33, 25, 20, 20, 0}, "90", true},
        {"reset", [f] {
           f->TrackBarLen->setValue(10);
           f->TrackBarWidthRandom->setValue(60);
           f->ButtonReset->click();
         },
         {75, 33, 25, 20, 20, 0}, "90", true},
    };
    // Switched away from the state restored at the end, so that a preset or reset that touched the
    // box would show.
    f->CheckBoxAADraw->setChecked(false);
    const uint32_t seed = f->Seed();
    for (const Step& s : steps) {
      SCOPED_TRACE(s.name);
      const int full = f->FullPreviewCount;
      s.act();
      // Several sliders, the angle and the taper may change in one step, yet they must add up to a
      // single full preview.
      EXPECT_EQ(f->FullPreviewCount, full + 1);
      EXPECT_EQ((std::vector<int>{f->TrackBarLen->value(), f->TrackBarWidth->value(), f->TrackBarDensity->value(),
                                  f->TrackBarLenRandom->value(), f->TrackBarDensityRandom->value(),
                                  f->TrackBarWidthRandom->value()}),
                s.sliders);
      EXPECT_EQ(f->ComboBoxRad->currentText().toStdString(), s.angle);
      EXPECT_EQ(f->CheckBoxNuki->isChecked(), s.taper);
      EXPECT_FALSE(f->CheckBoxAADraw->isChecked());
      EXPECT_EQ(f->Seed(), seed);
      // Nothing left for the timer.
      Advance(2000);
      // Long past the rest time, so a change left pending by the step would cause a second full
      // preview here.
      f->TimerUpdateTimer();
      EXPECT_EQ(f->FullPreviewCount, full + 1);
    }
    f->CheckBoxAADraw->setChecked(true);
  }, shim::mrCancel);
  LdRun<TFormFilterConcent>(kFilterKindConcent, [&](TFormFilterConcent* f) {
    // Moves the centre off its starting place; otherwise a reset that put it back would go
    // unnoticed.
    f->PickCentre(10, 20);
    const double x = f->CentreX, y = f->CentreY;
    f->CheckBoxAADraw->setChecked(false);
    const uint32_t seed = f->Seed();
    // Gives the reset a value to put back to 0, proving that it acted while the centre, seed and
    // box stayed.
    f->TrackBarAspect->setValue(40);
    const int full = f->FullPreviewCount;
    f->ButtonReset->click();
    EXPECT_EQ(f->FullPreviewCount, full + 1);
    EXPECT_EQ(f->TrackBarAspect->value(), 0);
    EXPECT_EQ(f->CentreX, x);
    EXPECT_EQ(f->CentreY, y);
    EXPECT_EQ(f->Seed(), seed);
    EXPECT_FALSE(f->CheckBoxAADraw->isChecked());
    f->CheckBoxAADraw->setChecked(true);
  }, shim::mrCancel);
}

TEST_F(LineDialogs, ParallelHalftoneBoxByDepthAndItsStatusWithoutPreview) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  for (const int bits : {32, 8, 1}) {
    SCOPED_TRACE(bits);
    LdActivate(w, LdAddLayer(w, bits));
    LdRun<TFormFilterRyusen>(kFilterKindRyusen, [&](TFormFilterRyusen* f) {
      EXPECT_EQ(f->CheckBoxHalftone->isEnabled(), bits == 1);
      EXPECT_EQ(f->CheckBoxAADraw->isEnabled(), bits != 1);
      if (bits != 1) return;
      const int previews = f->PreviewCount;
      // A real click, because the status text answers the user's action. It tells the new state
      // and draws no preview.
      QTest::mouseClick(f->CheckBoxHalftone, Qt::LeftButton);
      EXPECT_EQ(f->StatusBar->text(), QString::fromUtf8(TFormFilterRyusen::kHalftoneOn));
      QTest::mouseClick(f->CheckBoxHalftone, Qt::LeftButton);
      EXPECT_EQ(f->StatusBar->text(), QString::fromUtf8(TFormFilterRyusen::kHalftoneOff));
      EXPECT_EQ(f->PreviewCount, previews);
      // The next settled state empties it again.
      f->CheckBoxNuki->click();
      EXPECT_EQ(f->StatusBar->text(), QString());
      // The second click puts the taper back as it was, since the form keeps it.
      f->CheckBoxNuki->click();
    }, shim::mrCancel);
  }
}

TEST_F(LineDialogs, ParallelDensityOneOnASmallCanvasDrawsALine) {
  TMDIChild* w = NewDoc(16, 16);
  ASSERT_NE(w, nullptr);
  const int index = LdAddLayer(w, 32);
  LdActivate(w, index);
  const std::vector<uint64_t> before = LayerPixelList(w->ac->Core()->LayerAt(index));
  // The lowest density on a 16 x 16 canvas could round down to no line at all; at least one must
  // still be drawn.
  LdRun<TFormFilterRyusen>(kFilterKindRyusen, [](TFormFilterRyusen* f) { f->TrackBarDensity->setValue(1); });
  EXPECT_NE(LayerPixelList(w->ac->Core()->LayerAt(index)), before);
  // Puts back the density that preset 0 uses, so that later tests draw the usual number of lines.
  FormFilterRyusen->TrackBarDensity->setValue(25);
}

TEST_F(LineDialogs, UrchinTapersAndReach) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  const int index = LdAddLayer(w, 32);
  LdActivate(w, index);
  const kelm::CDizovLayer* l = w->ac->Core()->LayerAt(index);
  // Each box points one end of the line, so an end is wide exactly when its box is clear. The
  // centre slider is enabled only with both boxes checked.
  struct Case {
    bool outside, inside;
    bool centreEnabled;
    bool wideAtOuterEnd, wideAtInnerEnd;
  };
  const Case cases[] = {{true, true, true, false, false},
                        {true, false, false, false, true},
                        {false, true, false, true, false},
                        {false, false, false, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.outside) + std::to_string(c.inside));
    LdRun<TFormFilterUni>(kFilterKindUni, [&](TFormFilterUni* f) {
      // One line lies on the horizontal axis: no randomness, no wave, full length.
      f->TrackBarLen->setValue(100);
      f->TrackBarLenRandom->setValue(0);
      f->TrackBarDensityRandom->setValue(0);
      f->TrackBarWidthRandom->setValue(0);
      f->TrackBarOffsetRandom->setValue(0);
      f->TrackBarDensity->setValue(1);
      // The slider counts half pixels: 16 is a width of 8, hence 4 on each side of the axis.
      f->TrackBarWidth->setValue(16);
      f->CheckBoxOutside->setChecked(c.outside);
      f->CheckBoxInside->setChecked(c.inside);
      EXPECT_EQ(f->TrackBarCenter->isEnabled(), c.centreEnabled);
    });
    // The line from the centre (128, 96) to the ellipse at (256, 96), half width 4: an end
    // reaches there at full width unless it is pointed.
    EXPECT_EQ(l->img32.PixelGet(130, 96).a >= 128, !c.inside);
    EXPECT_EQ(l->img32.PixelGet(253, 96).a >= 128, !c.outside);
    // Six pixels before the outer end and 3 below the axis, inside the half width of 4. Only an
    // end at full width covers it; the next check does the same 6 pixels from the centre.
    EXPECT_EQ(l->img32.PixelGet(250, 99).a >= 128, c.wideAtOuterEnd);
    EXPECT_EQ(l->img32.PixelGet(134, 99).a >= 128, c.wideAtInnerEnd);
    UndoOnce(w);
  }
  // Undoes the slider and box settings of the four cases in the form itself; the enabled centre
  // slider shows that both tapers are checked again.
  FormFilterUni->ButtonResetClick();
  EXPECT_TRUE(FormFilterUni->TrackBarCenter->isEnabled());
}

TEST_F(LineDialogs, CancelAfterPreviewsChangesNothing) {
  for (const LdDialog& dialog : LdDialogs()) {
    SCOPED_TRACE(dialog.name);
    TMDIChild* w = MakeDoc(true);
    ASSERT_NE(w, nullptr);
    const std::vector<uint64_t> before = Pixels(w);
    const int steps = UndoCount(w);
    const std::string lastCaption = UndoCaption(w);
    LdRun<TLineFilterDialog>(dialog.kind, [&](TLineFilterDialog* f) {
      // Looked up by object name, because the script holds the form through the base type shared
      // by the three dialogs.
      f->findChild<QSlider*>(QStringLiteral("TrackBarDensity"))->setValue(60);
      f->UpdateChild(false);
      f->findChild<QPushButton*>(QStringLiteral("ButtonRnd"))->click();
      // Proves that a preview existed, without which the zero after the cancel would say nothing.
      EXPECT_GT(WorkNum(w), 0);
    }, shim::mrCancel);
    EXPECT_EQ(Pixels(w), before);
    EXPECT_EQ(UndoCount(w), steps);
    EXPECT_EQ(UndoCaption(w), lastCaption);
    EXPECT_EQ(WorkNum(w), 0);
    // Cancelling restores the document but not the sliders, so the density is put back by hand.
    dialog.form()->findChild<QSlider*>(QStringLiteral("TrackBarDensity"))->setValue(25);
    CloseAll();
  }
}

TEST_F(LineDialogs, QuickPreviewsDrawThinLinesAfterASlowFullOneAndNeverWait) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  LdActivate(w, LdAddLayer(w, 32));
  LdRun<TFormFilterConcent>(kFilterKindConcent, [&](TFormFilterConcent* f) {
    // Counts work pixels with any coverage. Thin lines lower this count, which is how the two ways
    // of drawing are told apart.
    const auto covered = [w] {
      int n = 0;
      for (int y = 0; y < kDocHeight; ++y) {
        for (int x = 0; x < kDocWidth; ++x) n += LdWorkAlpha(w, x, y) > 0;
      }
      return n;
    };
    f->UpdateChild(false);
    const int full = covered();
    // The duration is measured on the clock that stands still, so the test has to set the slow
    // values itself below.
    EXPECT_EQ(f->LastFullMs, 0u) << "the fake clock stands";
    struct Case {
      uint32_t lastFull;
      bool thin;
    };
    // The quick preview thins its lines only when the last full one took more than 150 ms: 150
    // still draws them in full, 151 does not.
    for (const Case& c : {Case{150, false}, Case{151, true}, Case{4000, true}}) {
      SCOPED_TRACE(c.lastFull);
      f->LastFullMs = c.lastFull;
      const int waits = kelm::WaitCursorCount();
      f->UpdateChild(true);
      // A quick preview must not raise the wait cursor, however slow the last full one was.
      EXPECT_EQ(kelm::WaitCursorCount(), waits);
      const int quick = covered();
      if (c.thin) {
        EXPECT_GT(quick, 0);
        EXPECT_LT(quick, full / 2);
      } else {
        EXPECT_EQ(quick, full);
      }
    }
    const int waits = kelm::WaitCursorCount();
    f->UpdateChild(false);
    // The full preview raises the wait cursor once, and it covers as much as at the start: the
    // thin drawing in between left no trace.
    EXPECT_EQ(kelm::WaitCursorCount(), waits + 1);
    EXPECT_EQ(covered(), full);
  }, shim::mrCancel);
}

TEST_F(LineDialogs, OneBitLayersPreviewInTheirEightBitWorkImageWhenReduced) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  LdActivate(w, LdAddLayer(w, 1));
  struct Case {
    double zoom;
    bool eightBit;
  };
  // The 1-bit work image serves at zoom 1 and above; below 1 the 8-bit one takes its place.
  for (const Case& c : {Case{1.0, false}, Case{2.0, false}, Case{0.5, true}, Case{0.25, true}}) {
    SCOPED_TRACE(c.zoom);
    // Set before the dialog opens, so that its first preview already uses this zoom.
    w->ac->View()->Info()->SetZoom(c.zoom);
    ASSERT_EQ(w->ac->View()->Info()->Zoom(), c.zoom);
    LdRun<TFormFilterConcent>(kFilterKindConcent, [&](TFormFilterConcent*) {
      const kelm::CDizovViewFilter* f = w->ac->View()->Filter();
      const kelm::CDizovViewFilter::Data* d = f->Entry(f->WorkIndex(w->ac->Core()->ActiveIndex()));
      // A failed ASSERT in a lambda leaves the lambda only, so it guards the reads below but does
      // not end the test.
      ASSERT_NE(d, nullptr);
      int set = 0;
      if (c.eightBit) {
        ASSERT_NE(d->work8, nullptr);
        for (int y = 0; y < d->work8->Height(); ++y) {
          for (int x = 0; x < d->work8->Width(); ++x) set += d->work8->PixelGet(x, y).v != 0;
        }
      } else {
        ASSERT_NE(d->work1, nullptr);
        for (int y = 0; y < d->work1->Height(); ++y) {
          for (int x = 0; x < d->work1->Width(); ++x) set += d->work1->PixelGet(x, y).v != 0;
        }
      }
      EXPECT_GT(set, 100);
    }, shim::mrCancel);
  }
  w->ac->View()->Info()->SetZoom(1.0);
}

TEST_F(LineDialogs, ParallelPresetListIgnoresWheelAndKeys) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  LdRun<TFormFilterRyusen>(kFilterKindRyusen, [&](TFormFilterRyusen* f) {
    // From index 0 both the wheel step down and the Down key would move an ordinary list to 1, so
    // an unchanged index means that they were ignored.
    ASSERT_EQ(f->ComboBoxType->currentIndex(), 0);
    const int full = f->FullPreviewCount;
    QWheelEvent wheel(QPointF(5, 5), f->ComboBoxType->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f->ComboBoxType, &wheel);
    QTest::keyClick(f->ComboBoxType, Qt::Key_Down);
    EXPECT_EQ(f->ComboBoxType->currentIndex(), 0);
    EXPECT_EQ(f->FullPreviewCount, full);
  }, shim::mrCancel);
}

TEST_F(LineDialogs, MenuKindsOpenTheirDialogsAndRepeat) {
  for (const LdDialog& dialog : LdDialogs()) {
    SCOPED_TRACE(dialog.name);
    const size_t before = shim::Dialogs::Log().size();
    FilterMenuCommand(dialog.kind);
    // The log of opened dialogs must not grow, because the command has no document to work on.
    EXPECT_EQ(shim::Dialogs::Log().size(), before) << "no document, no dialog";
  }
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  for (const LdDialog& dialog : LdDialogs()) {
    SCOPED_TRACE(dialog.name);
    for (int run = 0; run < 2; ++run) {
      bool opened = false;
      AnswerForm<TLineFilterDialog>(
          [&](TLineFilterDialog* f) {
            // Set by the script alone, so it stays false if no dialog opens or a different form
            // answers.
            opened = f == dialog.form();
            EXPECT_TRUE(f->TimerUpdate->isActive());
          },
          shim::mrCancel);
      if (run == 0) FilterMenuCommand(dialog.kind);
      // The second round opens the dialog through the repeat command, which has to remember the
      // kind chosen in the first.
      if (run == 1) RepeatLastFilter();
      EXPECT_TRUE(opened);
      EXPECT_FALSE(dialog.form()->TimerUpdate->isActive()) << "the timer runs only while open";
    }
  }
}

TEST_F(LineDialogs, WidthLabelInPixelsAndMillimetres) {
  struct Case {
    int position, dpi;
    const char* text;
  };
  // Pixels are half the position, and millimetres are pixels times 25.4 over the dpi. Position 33
  // gives 16.5 px, and 16.5 x 25.4 / 600 = 0.6985, shown as 0.70.
  for (const Case& c : {Case{33, 600, "16.50 px / 0.70 mm"}, Case{4, 350, "2.00 px / 0.15 mm"},
                        Case{100, 72, "50.00 px / 17.64 mm"}}) {
    EXPECT_EQ(TLineFilterDialog::WidthText(c.position, c.dpi).toStdString(), c.text);
  }
  // Without a document the label counts at 600 dpi.
  EXPECT_EQ(TLineFilterDialog::LabelDpi(), 600);
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight, 300);
  ASSERT_NE(w, nullptr);
  // With a document open its own resolution replaces the 600.
  EXPECT_EQ(TLineFilterDialog::LabelDpi(), 300);
}

}  // namespace
}  // namespace app_test
