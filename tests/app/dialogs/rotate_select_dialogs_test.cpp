// The rotate dialog and the selection's outline, extent and colour dialogs, driven with real key
// and mouse events and run through the commands that open them.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QApplication>
#include <QTest>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/document/canvas_commands.h"
#include "app/dialogs/rotate_win.h"
#include "app/dialogs/select_mode_win.h"
#include "app/dialogs/select_width_win.h"
#include "app/windows/layer/form_layer.h"
#include "app/frame/main_form.h"
#include "dizov/command/layer_flip.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "platform/up_down.h"
#include "tests/app/filter_dialog_fixture.h"
#include "tests/app/typing.h"

namespace app_test {
namespace {

using RotSelDialogs = DialogFixture;

// A 40 x 20 thumbnail, red on its top row and blue below.
void RotSource(TFormRot* f) {
  f->Source.Resize(40, 20);
  for (int y = 0; y < 20; ++y) {
    // Row 0 is the one red row, so in the preview the place of the red pixels tells which way the
    // picture was turned; the 19 blue rows only fill the rest.
    for (int x = 0; x < 40; ++x) f->Source.PixelSet(x, y, kelm::TBpp32::FromValue(y == 0 ? 0xFFFF0000u : 0xFF0000FFu));
  }
}

// The mean column of the preview's red pixels, or -1 without any.
double RotRedColumn(const TFormRot* f) {
  // Averages x over the pixels that are exactly opaque red. A pixel blended with blue or with the
  // checkerboard is not counted, so a caller that needs a dependable mean switches smoothing off
  // first.
  double sum = 0;
  int n = 0;
  for (int y = 0; y < f->Preview.Height(); ++y) {
    for (int x = 0; x < f->Preview.Width(); ++x) {
      if (f->Preview.PixelGet(x, y).Value() == 0xFFFF0000u) {
        sum += x;
        ++n;
      }
    }
  }
  // No column is negative, so -1 cannot be mistaken for a mean. The caller asserts that the result
  // is at least 0 before it compares it.
  return n > 0 ? sum / n : -1;
}

// A pointer move without a button over the preview (QTest moves the cursor instead).
void RotHover(QWidget* box, QPoint at) {
  // The event needs the point twice, in the widget's own coordinates and on the screen. Both
  // button arguments are NoButton, which makes this a hover and not a drag.
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(box->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(box, &move);
}

// Clicks only when the box differs from the wanted state, because a click toggles it. The state is
// reached through a real click, so the dialog's own handler runs as it would for a user.
void RotSetClock(TFormRot* f, bool on) {
  if (f->CheckBoxClock->isChecked() != on) QTest::mouseClick(f->CheckBoxClock, Qt::LeftButton);
}

TEST_F(RotSelDialogs, TypedDegreesTurnThePreviewTheChosenWay) {
  TFormRot* f = FormRot;
  RotSource(f);
  // Nearest sampling keeps the red row pure.
  QTest::mouseClick(f->CheckBoxAA, Qt::LeftButton);
  // The click toggles, so this also proves that the box was checked when the test began. With it
  // still on, edge pixels would be mixed and RotRedColumn would miss them.
  ASSERT_FALSE(f->CheckBoxAA->isChecked());
  // The checkerboard: 16-pixel squares of 240 and 224 grey.
  f->UpdateView();
  // The squares alternate in both directions: square (0,0) is light, its right neighbour (1,0) is
  // dark, and the diagonal one (1,1) is light again.
  EXPECT_EQ(f->Preview.PixelGet(0, 0).Value(), 0xFFF0F0F0u);
  EXPECT_EQ(f->Preview.PixelGet(16, 0).Value(), 0xFFE0E0E0u);
  EXPECT_EQ(f->Preview.PixelGet(16, 16).Value(), 0xFFF0F0F0u);
  const double kQuarter = M_PI / 2;
  // One row after the other: text that is no number keeps the angle and picture before it.
  const struct {
    // Order matters in this table, as the rows without a number expect the angle of the row before
    // them. A clockwise turn is a negative angle: 90 gives -pi/2 with the box on and +pi/2 with it
    // off, and -90 with the box off is again -pi/2.
    const char* text;
    bool clockwise;
    double angle;
    int redSide;  // -1 left of the centre, 0 above or below it, 1 right of it
  } rows[] = {{"0", true, 0, 0},          {"90", true, -kQuarter, 1},  {"90", false, kQuarter, -1},
              {"abc", false, kQuarter, -1}, {"", false, kQuarter, -1}, {"-90", false, -kQuarter, 1},
              {"180", true, -M_PI, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    TypeText(f->EditDeg, QString::fromLatin1(r.text));
    // The box is set after the text, so a click has to work the angle out again from text already
    // there. In the last row 180 is typed with the box off, and the click then makes the angle
    // -pi.
    RotSetClock(f, r.clockwise);
    EXPECT_NEAR(f->Angle, r.angle, 1e-12);
    const double red = RotRedColumn(f);
    ASSERT_GE(red, 0);
    // The thumbnail is 20 high, so its red row lies about 10 pixels from the centre at column 150.
    // A quarter turn clockwise brings it to the right, near 160, and the other way near 140. At 0
    // and 180 degrees the row lies level across the centre and its mean stays near 150.
    EXPECT_NEAR(red, 150 + r.redSide * 10, 1.5);
  }
}

TEST_F(RotSelDialogs, BilinearOnlyWithQualityAndATurn) {
  TFormRot* f = FormRot;
  RotSource(f);
  // The four colours that exist before sampling: two checkerboard greys, red and blue. Any other
  // value in the preview must come from mixing neighbours.
  const std::set<uint32_t> plain = {0xFFF0F0F0u, 0xFFE0E0E0u, 0xFFFF0000u, 0xFF0000FFu};
  // Each of the two conditions is taken away once: 30 degrees without quality, then quality
  // without a turn. Neither may produce a mixed colour.
  const struct {
    bool quality;
    const char* degrees;
    bool blended;
  } rows[] = {{true, "30", true}, {false, "30", false}, {true, "0", false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.degrees);
    if (f->CheckBoxAA->isChecked() != r.quality) QTest::mouseClick(f->CheckBoxAA, Qt::LeftButton);
    TypeText(f->EditDeg, QString::fromLatin1(r.degrees));
    bool blended = false;
    for (int y = 0; y < f->Preview.Height() && !blended; ++y) {
      // Once a mixed pixel is found, the or skips the lookup for the rest of this row and the
      // outer loop then stops.
      for (int x = 0; x < f->Preview.Width(); ++x) blended = blended || plain.count(f->Preview.PixelGet(x, y).Value()) == 0;
    }
    EXPECT_EQ(blended, r.blended);
  }
}

// A doc with a marked active layer, for comparing the dialog's turn with the command's.
TMDIChild* RotDoc() {
  TMDIChild* w = MainForm->CreateDocument(60, 40, 350, kelm::LAYER_32BPP, false, 0, -1);
  kelm::CDizovLayer* l = w->ac->Core()->ActiveLayer();
  // Marks a shallow slope from (5,4) to (24,10), since 19 / 3 is 6 in whole numbers. It is not
  // symmetric, so a turn the wrong way gives different pixels.
  for (int x = 0; x < 20; ++x) l->img32.PixelSet(x + 5, x / 3 + 4, kelm::TBpp32::FromValue(0xFF00FF00u));
  // The pixels were written straight into the image, so the layer is told of the change
  // afterwards.
  l->OnUpdate(true);
  return w;
}

std::vector<uint32_t> RotPixels(TMDIChild* d) {
  kelm::CDizovLayer* l = d->ac->Core()->ActiveLayer();
  std::vector<uint32_t> v;
  for (int y = -10; y < 50; ++y) {
    // Reads by document position, taking the layer's offset off each coordinate. Two layers whose
    // images start at different places but show the same picture therefore compare equal. The
    // window reaches 10 pixels past the 60 x 40 canvas on each side, because a turned layer can
    // stick out.
    for (int x = -10; x < 70; ++x) v.push_back(l->img32.PixelGet(x - l->OfsX(), y - l->OfsY()).Value());
  }
  return v;
}

TEST_F(RotSelDialogs, QuarterDragShowsItsDegreesAndTurnsTheLayerOnce) {
  TMDIChild* clockwise = RotDoc();
  // This document is the reference: it is turned by the command with an exact -90 degrees, and the
  // layers turned through the dialog must match it pixel for pixel.
  kelm::command::EventLayerRotateDeg(clockwise->ac->Event(), -90, true, nullptr);
  // The same drag is shown as 90.0 or -90.0 depending on the box, while the angle behind it is
  // -pi/2 in both rows. The box changes how the number is written, not where the picture goes.
  const struct {
    bool clockBox;
    const char* shown;
  } rows[] = {{true, "90.0"}, {false, "-90.0"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.shown);
    TMDIChild* w = RotDoc();
    const int steps = UndoCount(w);
    // The answer is queued before the command runs, since the dialog opens and closes inside
    // RotateLayerRad.
    AnswerForm<TFormRot>(
        [&r](TFormRot* f) {
          RotSetClock(f, r.clockBox);
          // Hover right of the centre, then drag a quarter turn clockwise to below it.
          RotHover(f->PaintBox, QPoint(250, 150));
          QTest::mousePress(f->PaintBox, Qt::LeftButton, {}, QPoint(250, 150));
          // Around the centre (150,150) the pointer goes from straight right to straight below.
          // With y growing downwards that is a quarter turn clockwise.
          QTest::mouseMove(f->PaintBox, QPoint(150, 250));
          QTest::mouseRelease(f->PaintBox, Qt::LeftButton, {}, QPoint(150, 250));
          EXPECT_EQ(f->EditDeg->text().toStdString(), r.shown);
          EXPECT_NEAR(f->Angle, -M_PI / 2, 1e-9);
        },
        shim::mrOk);
    RotateLayerRad();
    // However many moves the drag had, the accepted turn may add just one undo step.
    EXPECT_EQ(UndoCount(w), steps + 1);
    EXPECT_EQ(RotPixels(w), RotPixels(clockwise));
  }
}

TEST_F(RotSelDialogs, DragMeasuresFromTheLastPointerPositionAcrossANewPress) {
  TFormRot* f = FormRot;
  RotSource(f);
  RotSetClock(f, true);
  TypeText(f->EditDeg, QStringLiteral("0"));
  RotHover(f->PaintBox, QPoint(250, 150));  // the last position: right of the centre
  // The press is far from the hover point on purpose. If a press started the measuring anew, the
  // next move from (150,50) to (150,49) would point the same way from the centre and give 0
  // degrees instead of a quarter turn.
  QTest::mousePress(f->PaintBox, Qt::LeftButton, {}, QPoint(150, 50));
  QTest::mouseMove(f->PaintBox, QPoint(150, 49));  // above the centre: a quarter turn back
  QTest::mouseRelease(f->PaintBox, Qt::LeftButton, {}, QPoint(150, 49));
  EXPECT_EQ(f->EditDeg->text(), QStringLiteral("-90.0"));
  EXPECT_NEAR(f->Angle, M_PI / 2, 1e-9);
  // Moves without the button only follow the pointer.
  RotHover(f->PaintBox, QPoint(50, 150));
  EXPECT_NEAR(f->Angle, M_PI / 2, 1e-9);
}

TEST_F(RotSelDialogs, OkAtZeroAndCancelLeaveTheDocument) {
  TMDIChild* w = RotDoc();
  const std::vector<uint32_t> before = RotPixels(w);
  // The rows build on each other: "abc" is no number and keeps the 0 typed before it, so OK again
  // has nothing to turn. The 45 comes last and is the one real angle, dropped by Cancel.
  const struct {
    const char* degrees;
    int result;
  } rows[] = {{"0", shim::mrOk}, {"abc", shim::mrOk}, {"45", shim::mrCancel}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.degrees);
    AnswerForm<TFormRot>([&r](TFormRot* f) { TypeText(f->EditDeg, QString::fromLatin1(r.degrees)); }, r.result);
    RotateLayerRad();
    // RotDoc paints without adding undo steps, so the count can be compared with 0 itself.
    EXPECT_EQ(UndoCount(w), 0);
    EXPECT_EQ(RotPixels(w), before);
  }
}

// ---- Outline and extent ----

TEST_F(RotSelDialogs, WidthInMillimetresAndTheExtentLimit) {
  // Without a document the label keeps its text.
  TypeText(FormSelectExtend->Edit, QStringLiteral("5"));
  EXPECT_EQ(FormSelectExtend->LabelMm->text(), QStringLiteral("( xx mm )"));
  // The label is pixels * 25.4 / dpi with two decimals: 100 at 350 dpi is 7.257, shown as 7.26,
  // and at 72 dpi 35.28. The extent dialog cuts 250 down to 100 in the box itself. The outline
  // dialog leaves 250 standing but counts with 25, the last value in range while typing, which
  // gives 1.81.
  const struct {
    int dpi;
    bool extent;  // else the outline, whose up-down keeps the last whole number in range ("25")
    const char* typed;
    const char* text;
    const char* label;
  } rows[] = {{350, true, "250", "100", "( 7.26 mm )"},  {72, true, "100", "100", "( 35.28 mm )"},
              {350, true, "2", "2", "( 0.15 mm )"},      {350, true, "abc", "abc", "( 0.15 mm )"},
              {350, false, "2", "2", "( 0.15 mm )"},     {350, false, "250", "250", "( 1.81 mm )"},
              {600, false, "100", "100", "( 4.23 mm )"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.typed) + (r.extent ? " extent" : " border"));
    // Each row opens its own document because the label takes its resolution from there; closing
    // it at the end keeps the next row from seeing this one's dpi.
    TMDIChild* w = NewDoc(50, 50, r.dpi);
    ASSERT_NE(w, nullptr);
    TSelectWidthDialog* f = r.extent ? static_cast<TSelectWidthDialog*>(FormSelectExtend) : FormSelectBorder;
    TypeText(f->Edit, QString::fromLatin1(r.typed));
    EXPECT_EQ(f->Edit->text().toStdString(), r.text);
    EXPECT_EQ(f->LabelMm->text().toStdString(), r.label);
    CloseAll();
  }
}

TEST_F(RotSelDialogs, UpDownPressRefreshesTheMillimetres) {
  MakeDoc(false);
  TFormSelectBorder* f = FormSelectBorder;
  // A fixed size makes the click point certain: at a height of 22, y = 4 falls in the upper half.
  f->UpDownPixel->resize(16, 22);
  QTest::mouseClick(f->UpDownPixel, Qt::LeftButton, {}, QPoint(8, 4));  // the upper half steps up
  EXPECT_EQ(f->UpDownPixel->Position(), 3);
  // One step up from 2 gives 3 pixels, and 3 * 25.4 / 350 is 0.218, shown as 0.22.
  EXPECT_EQ(f->LabelMm->text(), QStringLiteral("( 0.22 mm )"));
}

TEST_F(RotSelDialogs, CommandsShareTheExtentDialogAndSetTheirCaptions) {
  // The captions below are compared as English text. The language is shared by the whole program,
  // so the last line of the test puts Japanese back.
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  TMDIChild* w = MakeDoc(true);
  // The first openings' values.
  EXPECT_EQ(FormSelectBorder->ComboBox->currentIndex(), 2);
  EXPECT_EQ(FormSelectBorder->UpDownPixel->Position(), 2);
  EXPECT_TRUE(FormSelectBorder->CheckBoxRound->isChecked());
  EXPECT_EQ(FormSelectExtend->UpDownPixel->Position(), 1);
  EXPECT_FALSE(FormSelectExtend->CheckBoxRound->isChecked());
  // The first row must be one whose rounding box is enabled, since its callback clicks that box
  // and a click on a disabled box does nothing. Captions are compared exactly, including the space
  // at the end of the last one.
  const struct {
    void (*command)();
    const char* caption;
    bool roundEnabled;
  } rows[] = {{SelectExtend, "Expand Selection", true},
              {SelectShrink, "Contract Selection", true},
              {SelectBlur, "Gaussian Blur to Selection", false},
              {[] { FormLayer->EditExpandItemClick(); }, "Expand Image Area", true},
              {[] { FormLayer->EditContractItemClick(); }, "Contract Image Area", true},
              {SelectFillBorder, "Draw Selection Outline ", true}};
  // Lives outside the loop and is captured by reference, so that one opening of the extent dialog
  // changes the values and the later ones check them.
  bool first = true;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.caption);
    shim::Dialogs::Push([&r, &first](shim::DialogRequest& q) {
      auto* f = dynamic_cast<TSelectWidthDialog*>(q.form);
      EXPECT_NE(f, nullptr);
      // The expectation above does not stop the callback, so a form of another type leaves here
      // before it is used.
      if (f == nullptr) return shim::mrCancel;
      EXPECT_EQ(f->windowTitle().toStdString(), r.caption);
      EXPECT_EQ(f->CheckBoxRound->isEnabled(), r.roundEnabled);
      // The millimetres are written before the dialog shows.
      EXPECT_NE(f->LabelMm->text(), QStringLiteral("( xx mm )"));
      if (f == FormSelectExtend) {
        if (first) {
          TypeText(f->Edit, QStringLiteral("7"));
          QTest::mouseClick(f->CheckBoxRound, Qt::LeftButton);
          first = false;
        } else {
          // The amount and the rounding carry over from the first command.
          EXPECT_EQ(f->UpDownPixel->Position(), 7);
          EXPECT_TRUE(f->CheckBoxRound->isChecked());
        }
      }
      // Every row cancels, which shows two things at once: the document stays as it was, and the
      // amount and rounding are still kept in the dialog for the next command.
      return shim::mrCancel;
    });
    const std::vector<uint64_t> before = Pixels(w);
    r.command();
    // A callback still waiting would mean that the command never opened its dialog and that the
    // checks inside did not run.
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    EXPECT_EQ(UndoCount(w), 0);
    EXPECT_EQ(Pixels(w), before);
  }
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
}

// ---- Selection colours ----

class SelModeDialog : public DialogFixture {
 protected:
  void SetUp() override {
    DialogFixture::SetUp();
    kelm::CDizovSystem* s = kelm::AM()->system;
    // Known values for the four settings, so that each test starts with labels of 128 and 96
    // whatever an earlier test stored.
    s->selectColor = kelm::TBpp32::FromValue(0xFF77ABD3u);
    s->selectColorAlpha = 128;
    s->quickMaskColor = kelm::TBpp32::FromValue(0xFFFF0000u);
    s->quickMaskAlpha = 96;
  }
  // Runs the command; drive() works the open form, then OK or Cancel.
  static void Run(std::function<void(TFormSelectMode*)> drive, int result) {
    // Queued first, because SelectSettingsExecute does not return until the dialog has been
    // answered.
    AnswerForm<TFormSelectMode>(std::move(drive), result);
    SelectSettingsExecute();
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
  }
  // A press, a drag to another point and the release there.
  static void Press(TFormSelectMode* f, QPoint at, QPoint to = QPoint(-1, -1)) {
    // A negative x stands for no second point, and the release then happens where the press was.
    if (to.x() < 0) to = at;
    QTest::mousePress(f, Qt::LeftButton, {}, at);
    QTest::mouseMove(f, to);
    QTest::mouseRelease(f, Qt::LeftButton, {}, to);
  }
};

TEST_F(SelModeDialog, BarsAreStoredWithin16To240AndShownSoNextTime) {
  MakeDoc(false);
  Run(
      [](TFormSelectMode* f) {
        EXPECT_EQ(f->LabelAlpha->text(), QStringLiteral("128"));
        EXPECT_EQ(f->LabelAlpha2->text(), QStringLiteral("96"));
        // Fully left, and dragged fully right past the bar's end.
        Press(f, TFormSelectMode::kBarRect.topLeft() + QPoint(0, 10), QPoint(20, 46));
        // The pointer ends at x = 280, beyond the bar, and the value stops at 255 instead of
        // running on.
        Press(f, TFormSelectMode::kBarRect2.topRight() + QPoint(0, 10), QPoint(280, 138));
        EXPECT_EQ(f->LabelAlpha->text(), QStringLiteral("0"));
        EXPECT_EQ(f->LabelAlpha2->text(), QStringLiteral("255"));
      },
      shim::mrOk);
  // The limits apply when OK stores the values, not while dragging: the labels showed 0 and 255,
  // and what is stored is 16 and 240. The next opening reads these back.
  EXPECT_EQ(kelm::AM()->system->selectColorAlpha.load(), 16);
  EXPECT_EQ(kelm::AM()->system->quickMaskAlpha.load(), 240);
  Run(
      [](TFormSelectMode* f) {
        EXPECT_EQ(f->LabelAlpha->text(), QStringLiteral("16"));
        EXPECT_EQ(f->LabelAlpha2->text(), QStringLiteral("240"));
        // Cancel stores nothing of what is changed now.
        Press(f, TFormSelectMode::kBarRect.topLeft() + QPoint(72, 10));
      },
      shim::mrCancel);
  EXPECT_EQ(kelm::AM()->system->selectColorAlpha.load(), 16);
}

TEST_F(SelModeDialog, PressOutsideTheBarsChangesNothing) {
  Run(
      [](TFormSelectMode* f) {
        // Taken after the dialog has opened, so the writes of its first filling do not count.
        const int writes = f->LabelWrites;
        for (const QPoint at : {QPoint(5, 5), QPoint(88, 46), QPoint(234, 46), QPoint(150, 100)}) {
          Press(f, at);
          EXPECT_EQ(f->LabelAlpha->text(), QStringLiteral("128"));
          EXPECT_EQ(f->LabelAlpha2->text(), QStringLiteral("96"));
        }
        // Labels are written only when their text changes.
        EXPECT_EQ(f->LabelWrites, writes);
      },
      shim::mrOk);
  // OK stores the values again, and as 128 and 96 both lie within 16 to 240 they come back
  // unchanged.
  EXPECT_EQ(kelm::AM()->system->selectColorAlpha.load(), 128);
  EXPECT_EQ(kelm::AM()->system->quickMaskAlpha.load(), 96);
}

TEST_F(SelModeDialog, SwatchesTakeTheChosenColourOpaqueAndStayIndependent) {
  // The stored colour is given an alpha of 0x40 so that the test can tell whether the dialog makes
  // it opaque.
  kelm::AM()->system->selectColor = kelm::TBpp32::FromValue(0x40123456u);
  // In the first row the chooser is cancelled while its colour is set to 0, which must be ignored;
  // the swatch keeps 123456 but its alpha becomes FF. In the second row 0x00332211 has red in the
  // lowest byte, so it is read as red 11, green 22, blue 33.
  const struct {
    bool confirm;
    uint32_t chosen;  // 0x00BBGGRR
    uint32_t color;
  } rows[] = {{false, 0, 0xFF123456u}, {true, 0x00332211u, 0xFF112233u}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.confirm);
    uint32_t offered = 0;
    Run(
        [&r, &offered](TFormSelectMode* f) {
          // Queued from inside the open dialog, because the click on the swatch below opens a
          // second one on top of it.
          shim::Dialogs::Push([&r, &offered](shim::DialogRequest& q) {
            EXPECT_EQ(q.kind, shim::DialogRequest::kColor);
            // The colour offered must be read before the next line overwrites it with the answer.
            offered = q.color;
            q.color = r.chosen;
            return r.confirm ? 1 : 0;
          });
          QTest::mouseClick(f->PaintBox, Qt::LeftButton, {}, QPoint(8, 8));
          EXPECT_EQ(f->Color.Value(), r.color);
          EXPECT_EQ(f->Color2.Value(), 0xFFFF0000u);
        },
        shim::mrOk);
    EXPECT_EQ(offered, 0x00563412u);  // the swatch in the chooser's order
    EXPECT_EQ(kelm::AM()->system->selectColor.load().Value(), r.color);
    EXPECT_EQ(kelm::AM()->system->quickMaskColor.load().Value(), 0xFFFF0000u);
    // OK has just stored an opaque colour, so the translucent one is put back for the next row.
    kelm::AM()->system->selectColor = kelm::TBpp32::FromValue(0x40123456u);
  }
}

}  // namespace
}  // namespace app_test
