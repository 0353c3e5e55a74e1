// The offset, move, uniformise, scale, custom layer, folder and name prompts, driven with real key
// events and run through the commands that open them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCheckBox>
#include <QSlider>
#include <QTest>

#include <cmath>
#include <string>
#include <vector>

#include "app/dialogs/distance_win.h"
#include "app/dialogs/homo_win.h"
#include "app/dialogs/prompt_wins.h"
#include "app/windows/layer/form_layer.h"
#include "app/frame/main_form.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "kelm/win/unit_size.h"
#include "tests/app/layer_command_fixture.h"
#include "tests/app/typing.h"

namespace app_test {
namespace {

using PromptDialogs = LayerCommandTest;
using TUnit = kelm::CUnitSizeManager::TUnit;

// Chooses an item with the keyboard, as a user does (each step is a choice).
void PromptChoose(QComboBox* box, int index) {
  // Home first brings the box to item 0, so the count of Down presses equals the index wherever
  // the box stood. Choosing item 2 from item 1 therefore passes through 0 and 1 again, and the
  // form handles those changes on the way.
  QTest::keyClick(box, Qt::Key_Home);
  for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
  // A failed ASSERT leaves only this helper, not the test that called it, so the caller goes on
  // with the wrong item chosen and its own checks fail after this one.
  ASSERT_EQ(box->currentIndex(), index);
}

// ---- Offset and move ----

TEST_F(PromptDialogs, OffsetConvertsAtTheDocumentResolution) {
  // The form is driven directly, without being opened by a command, so nothing resets it between
  // rows. Row two relies on this: "abc" can't be read, and the 350 pixels left by row one are what
  // still shows as 1 inch.
  TFormOffset* f = FormOffset;
  // One row after the other: units and distances stay between rows; a resolution of 0 closes
  // the document (conversions at 600 dpi, no clamp).
  const struct {
    int dpi;
    int unit;
    const char* typed;
    double pixels;
    int shownUnit;
    const char* shown;
    // The expected whole-pixel offset. With a document it is held to the canvas width of 64 either
    // way: 350 gives 64 and -5000 gives -64. Without one, 2.54 cm at 600 dpi gives the full 600,
    // and 1e30 stops at INT_MAX instead of overflowing the int.
    int offset;
  } rows[] = {{350, TUnit::UNIT_INCH, "1", 350, TUnit::UNIT_CM, "2.54", 64},
              {350, TUnit::UNIT_CM, "abc", 350, TUnit::UNIT_INCH, "1", 64},
              {600, TUnit::UNIT_CM, "1", 600 / 2.54, TUnit::UNIT_PIXEL, "236", 64},
              {350, TUnit::UNIT_PIXEL, "-5000", -5000, TUnit::UNIT_PIXEL, "-5000", -64},
              {0, TUnit::UNIT_CM, "2.54", 600, TUnit::UNIT_PIXEL, "600", 600},
              {0, TUnit::UNIT_PIXEL, "1e30", 1e30, TUnit::UNIT_PIXEL, "1e30", INT_MAX}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    // Rows with a resolution have to come before the rows with 0, because nothing in the loop
    // opens a document again for SetDpi to act on.
    if (r.dpi == 0) {
      CloseAll();
    } else {
      e_->SetDpi(r.dpi);
    }
    PromptChoose(f->ComboBoxX, r.unit);
    TypeText(f->EditX, QString::fromLatin1(r.typed));
    // The tolerance grows with the value: a fixed one would be far below the spacing of doubles
    // near 1e30, and too loose for small distances.
    EXPECT_NEAR(f->UnitSize.Width(), r.pixels, 1e-9 * std::abs(r.pixels));
    PromptChoose(f->ComboBoxX, r.shownUnit);
    // The shown text is compared just for rows that change the unit, where the form has to convert
    // it. 1 cm at 600 dpi is 236.22 pixels and shows as 236, while UnitSize was checked above with
    // its fraction.
    if (r.shownUnit != r.unit) {
      EXPECT_EQ(f->EditX->text().toStdString(), r.shown);
    }
    int dx = 0, dy = 0;
    f->GetOffset(&dx, &dy);
    EXPECT_EQ(dx, r.offset);
  }
}

TEST_F(PromptDialogs, OffsetCancelMovesNothing) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  // The answer is queued before the command runs, since the click below opens the dialog and
  // returns only when it has been answered.
  AnswerForm<TFormOffset>([](TFormOffset* f) {
    PromptChoose(f->ComboBoxX, TUnit::UNIT_PIXEL);
    TypeText(f->EditX, QStringLiteral("5"));
  }, shim::mrCancel);
  FormLayer->EditMoveOffsetItemClick();
  EXPECT_EQ(Steps(), 0);
  EXPECT_EQ(e_->LayerAt(1)->OfsX(), 0);
}

TEST_F(PromptDialogs, MovePromptResetsToPixelsAndMovesTheActiveLayer) {
  using namespace kelm;
  Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
  e_->SetDpi(600);
  CDizovLayer* l = e_->LayerAt(1);
  l->img8.PixelSet(10, 10, TBpp8{255});
  // Reads by canvas position: the layer's offset is taken off to find the pixel inside img8. The
  // marked pixel is thus found at its moved place even when that lies outside the canvas, as at y
  // = -1 after the first row.
  const auto at = [l](int x, int y) { return int(l->img8.PixelGet(x - l->OfsX(), y - l->OfsY()).v); };
  const struct {
    int unit;
    const char* x;
    const char* y;
    int result;
    int dx, dy;
  } rows[] = {{TUnit::UNIT_CM, "0.1", "-0.05", shim::mrOk, 23, -11},
              {TUnit::UNIT_INCH, "1", "1", shim::mrCancel, 0, 0},
              {TUnit::UNIT_PIXEL, "-3", "abc", shim::mrOk, -3, 0},
              // Held to the canvas in floating point before it becomes a whole number.
              {TUnit::UNIT_PIXEL, "1e30", "-1e30", shim::mrOk, 64, -48}};
  // The moves add up over the rows, so the expected place does too. The pixel goes from (10, 10)
  // to (33, -1), stays there for the cancel, then goes to (30, -1) and (94, -49). At 600 dpi 0.1
  // cm is 23.6 pixels and -0.05 cm is -11.8; both lose their fraction towards zero, giving 23 and
  // -11.
  int x = 10, y = 10;
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    AnswerForm<TFormMove>([&r](TFormMove* f) {
      // Each opening starts at 0 pixels, whatever the last one left.
      EXPECT_FALSE(f->Loading);
      EXPECT_EQ(f->Dpi, 600);
      EXPECT_EQ(f->EditX->text(), QStringLiteral("0"));
      EXPECT_EQ(f->ComboBoxY->currentIndex(), int(TUnit::UNIT_PIXEL));
      PromptChoose(f->ComboBoxX, r.unit);
      PromptChoose(f->ComboBoxY, r.unit);
      TypeText(f->EditX, QString::fromLatin1(r.x));
      TypeText(f->EditY, QString::fromLatin1(r.y));
      // Only X goes back to pixels here. Y stays in centimetres, so its -11 shows that each box is
      // converted by its own unit when the dialog is accepted.
      if (r.unit == TUnit::UNIT_CM) {
        PromptChoose(f->ComboBoxX, TUnit::UNIT_PIXEL);
        EXPECT_EQ(f->EditX->text(), QStringLiteral("23"));
      }
    }, r.result);
    MoveActiveLayerExecute();
    x += r.dx;
    y += r.dy;
    EXPECT_EQ(at(x, y), 255);
  }
  // Four rows ran, and the cancelled one must not add a step.
  EXPECT_EQ(Steps(), 3);
}

// ---- Uniformise ----

TEST_F(PromptDialogs, UniformiseProposesFromTheForegroundAndAppliesTheTypedLevel) {
  using namespace kelm;
  // The proposal is the inverse of the grey foreground: black gives 255, 0x80 gives 255 - 128 =
  // 127, white gives 0. The label drops the fraction, so 127 of 255 is 49%. The bar begins at 1
  // and stands there for level 0, yet the level applied is still 0, as the "-5" row shows. 300 is
  // cut to 255.
  const struct {
    uint32_t foreground;
    const char* typed;  // null: the proposal as it is
    const char* proposed;
    const char* label;
    int bar;
    int result;
    int applied;  // -1: nothing applied
  } rows[] = {{0xFF000000u, nullptr, "255", "100%", 255, shim::mrOk, 255},
              {0xFF808080u, nullptr, "127", "49%", 127, shim::mrOk, 127},
              {0xFFFFFFFFu, nullptr, "0", "0%", 1, shim::mrCancel, -1},
              {0xFF000000u, "300", "255", "100%", 255, shim::mrOk, 255},
              {0xFF000000u, "abc", "255", "100%", 255, shim::mrOk, 255},
              {0xFF000000u, "-5", "255", "0%", 1, shim::mrOk, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::string(r.proposed) + " " + (r.typed != nullptr ? r.typed : ""));
    // A new stack for each row makes Steps() count from 0 again and drops the level applied by the
    // row before. The pixel starts at 40, a value that no row applies, so an untouched layer can't
    // pass for a changed one.
    Stack({{LAYER_32BPP, -1}, {LAYER_8BPP, -1}}, 1);
    e_->LayerAt(1)->img8.PixelSet(2, 2, TBpp8{40});
    AM()->control->SetColor(TBpp32::FromValue(r.foreground));
    AnswerForm<TFormHomo>([&r](TFormHomo* f) {
      EXPECT_EQ(f->EditValue->text().toStdString(), r.typed == nullptr ? r.proposed : "255");
      if (r.typed != nullptr) TypeText(f->EditValue, QString::fromLatin1(r.typed));
      EXPECT_EQ(f->LabelValue->text().toStdString(), r.label);
      EXPECT_EQ(f->TrackBar->value(), r.bar);
    }, r.result);
    FormLayer->EditHomogenItemClick();
    EXPECT_EQ(Steps(), r.applied < 0 ? 0 : 1);
    EXPECT_EQ(int(e_->LayerAt(1)->img8.PixelGet(2, 2).v), r.applied < 0 ? 40 : r.applied);
    // The form is shared between rows and tests, so its box is not left holding "abc" or "-5".
    FormHomo->EditValue->setText(QStringLiteral("255"));
  }
}

TEST_F(PromptDialogs, UniformiseBarWritesTheLevel) {
  TFormHomo* f = FormHomo;
  TypeText(f->EditValue, QStringLiteral("100"));
  EXPECT_EQ(f->TrackBar->value(), 100);
  // Home stops at the bar's minimum of 1, which is 0.39% and shows as 0%. Level 0 can be reached
  // by typing but not with the bar.
  QTest::keyClick(f->TrackBar, Qt::Key_Home);
  EXPECT_EQ(f->EditValue->text(), QStringLiteral("1"));
  EXPECT_EQ(f->LabelValue->text(), QStringLiteral("0%"));
  QTest::keyClick(f->TrackBar, Qt::Key_End);
  EXPECT_EQ(f->EditValue->text(), QStringLiteral("255"));
  EXPECT_EQ(f->LabelValue->text(), QStringLiteral("100%"));
}

// ---- Scale ----

TEST_F(PromptDialogs, ScaleEditsFollowEachOtherWhileLinked) {
  TFormZoom* f = FormZoom;
  // One row after the other.
  const struct {
    // Linked boxes copy the raw text, not a number: "7a" and the empty text cross over as they
    // are. Unlinked rows leave the other box with what an earlier row put there, which is why Y
    // still reads "7a" when X becomes 80.
    bool linked;
    bool intoX;
    const char* typed;
    const char* x;
    const char* y;
  } rows[] = {{true, true, "150", "150", "150"},
              {true, false, "7a", "7a", "7a"},
              {false, true, "80", "80", "7a"},
              {false, false, "90", "80", "90"},
              {true, true, "", "", ""}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    if (f->CheckBoxAspect->isChecked() != r.linked) QTest::mouseClick(f->CheckBoxAspect, Qt::LeftButton);
    // Ticking the box copies nothing by itself.
    TypeText(r.intoX ? f->EditX : f->EditY, QString::fromLatin1(r.typed));
    EXPECT_EQ(f->EditX->text().toStdString(), r.x);
    EXPECT_EQ(f->EditY->text().toStdString(), r.y);
  }
}

TEST_F(PromptDialogs, StretchAsksBothPercentages) {
  // A null y leaves the boxes linked, so the 62.5 typed into X must come back for both. Text that
  // is no number makes the call return false even though the dialog was accepted with OK.
  const struct {
    bool fixed;
    const char* x;
    const char* y;
    int result;
    bool ok;
    double sx, sy;
  } rows[] = {{false, "62.5", nullptr, shim::mrOk, true, 62.5, 62.5},
              {true, "50", "200", shim::mrOk, true, 50, 200},
              {false, "abc", nullptr, shim::mrOk, false, 0, 0},
              {true, "50", nullptr, shim::mrCancel, false, 0, 0}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.x);
    AnswerForm<TFormZoom>([&r](TFormZoom* f) {
      EXPECT_EQ(f->windowTitle(), r.fixed ? QStringLiteral("Stretch (Fixed Pos)") : QStringLiteral("Stretch"));
      EXPECT_EQ(f->EditX->text(), QStringLiteral("100"));
      EXPECT_EQ(f->EditY->text(), QStringLiteral("100"));
      // An earlier row may have left the box unticked. It is ticked first so that the click below
      // surely unlinks; otherwise typing 200 into Y would overwrite the 50 in X.
      if (!f->CheckBoxAspect->isChecked()) QTest::mouseClick(f->CheckBoxAspect, Qt::LeftButton);
      TypeText(f->EditX, QString::fromLatin1(r.x));
      if (r.y != nullptr) {
        QTest::mouseClick(f->CheckBoxAspect, Qt::LeftButton);
        TypeText(f->EditY, QString::fromLatin1(r.y));
      }
    }, r.result);
    double sx = 0, sy = 0;
    EXPECT_EQ(AskObjectStretch(r.fixed, &sx, &sy), r.ok);
    if (r.ok) {
      EXPECT_EQ(sx, r.sx);
      EXPECT_EQ(sy, r.sy);
    }
  }
  // No document: no dialog.
  CloseAll();
  double sx = 0, sy = 0;
  EXPECT_FALSE(AskObjectStretch(false, &sx, &sy));
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
}

// ---- Custom layer, folder, name ----

TEST_F(PromptDialogs, CustomLayerWithEverySlotUsedProposesSlotZeroAndNeedsAName) {
  // All eight slots get a name, so there is no free one to propose and the form falls back to slot
  // 0.
  for (int i = 0; i < 8; ++i) FormLayer->CustomLayers[size_t(i)].name = L"Slot" + std::to_wstring(i);
  AnswerForm<TFormCustomLayer>([](TFormCustomLayer* f) {
    EXPECT_EQ(f->ComboBox->currentIndex(), 0);
    EXPECT_EQ(f->ComboBox->count(), 8);
    EXPECT_TRUE(f->BitBtnOk->isEnabled());
    TypeText(f->EditName, QString());
    EXPECT_FALSE(f->BitBtnOk->isEnabled());
    TypeText(f->EditName, QStringLiteral("Ink"));
    EXPECT_TRUE(f->BitBtnOk->isEnabled());
  });
  FormLayer->LayerAddCustomCurrentItemClick();
  // OK writes just the chosen slot; the neighbour is checked to show that the others keep their
  // names.
  EXPECT_EQ(FormLayer->CustomLayers[0].name, L"Ink");
  EXPECT_EQ(FormLayer->CustomLayers[1].name, L"Slot1");
  AnswerForm<TFormCustomLayer>([](TFormCustomLayer* f) { TypeText(f->EditName, QStringLiteral("Other")); },
                               shim::mrCancel);
  FormLayer->LayerAddCustomCurrentItemClick();
  EXPECT_EQ(FormLayer->CustomLayers[0].name, L"Ink");
}

TEST_F(PromptDialogs, MoveItemRefusesThePatternsOwnFolder) {
  TFormMoveItem* f = FormMoveItem;
  // The source is the folder the pattern is in, and choosing it again must disable OK. {2, 2}
  // starts enabled and ends disabled, {0, 2} the other way round. For {1, 0} the box already
  // stands on item 0, so the state comes from SetItems alone.
  const struct {
    int source;
    int chosen;
    bool ok;
  } rows[] = {{0, 0, false}, {0, 2, true}, {2, 2, false}, {2, 1, true}, {1, 0, true}};
  for (const auto& r : rows) {
    // Both indexes in one number: source 2 and chosen 1 read as 21.
    SCOPED_TRACE(r.source * 10 + r.chosen);
    f->SetItems({L"Default", L"Wood", L"Cloth"}, r.source);
    // Item 0 is chosen at first.
    EXPECT_EQ(f->BitBtnOk->isEnabled(), r.source != 0);
    PromptChoose(f->ComboBox, r.chosen);
    EXPECT_EQ(f->BitBtnOk->isEnabled(), r.ok);
    EXPECT_EQ(f->Destination(), r.chosen);
  }
}

TEST_F(PromptDialogs, SnapNameMayBeEmpty) {
  const struct {
    const char* typed;
    int result;
    size_t stored;
  } rows[] = {{"", shim::mrOk, 1}, {"Grid", shim::mrCancel, 1}, {"Grid", shim::mrOk, 2}};
  // The snaps add up over the rows: an accepted empty name counts as one, the cancel adds none,
  // and "Grid" makes two.
  for (const auto& r : rows) {
    SCOPED_TRACE(r.typed);
    AnswerForm<TFormName>([&r](TFormName* f) {
      EXPECT_EQ(f->EditName->text(), QStringLiteral("No Settings"));
      TypeText(f->EditName, QString::fromLatin1(r.typed));
    }, r.result);
    MainForm->SaveSnap();
    EXPECT_EQ(e_->snaps.size(), r.stored);
  }
  // New snaps go to the front, so the unnamed first one has moved to the back.
  EXPECT_EQ(e_->snaps.back().name, L"");
  EXPECT_EQ(e_->snaps.front().name, L"Grid");
}

}  // namespace
}  // namespace app_test
