// The first filter dialogs through their entries, each answered by a script that works the open
// form: OK changes the selected layers exactly as the filter front end or the kernel does, as
// one undo step that gives every byte back; Cancel leaves layers, history and view as they were;
// the settled previews follow the fake clock; values are kept or reset across openings.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <string>
#include <vector>

#include "app/windows/form_debug_log.h"
#include "app/frame/menu_items.h"
#include "app/dialogs/filter_gauss_win.h"
#include "app/dialogs/filter_hsv_win.h"
#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/filter_mosaic_win.h"
#include "app/dialogs/filter_poster_win.h"
#include "app/dialogs/filter_unsharp_win.h"
#include "dizov/command/corvan_filter.h"
#include "platform/up_down.h"
#include "tests/app/filter_dialog_fixture.h"
#include "tests/app/typing.h"

namespace app_test {
namespace {

using FilterDialogs = DialogFixture;

struct FdCase {
  const char* name;
  int kind;
  TFilterDialog* (*form)();
  std::function<void(TFilterDialog*)> set;              // the values, as the user would set them
  std::function<void(TFilterDialog*, TMDIChild*)> same;  // the same change through the front end
  const char* caption;
};

std::vector<FdCase> FdCases() {
  return {
      {"Gaussian blur", kFilterKindGauss, [] { return static_cast<TFilterDialog*>(FormFilterGauss); },
       [](TFilterDialog*) { FormFilterGauss->TrackBarRadius->setValue(40); },
       [](TFilterDialog*, TMDIChild* w) {
         kelm::CorvanFilter::Gauss(w->ac, FormFilterGauss->Radius(), nullptr);
       },
       "Filter (Gauss)"},
      {"unsharp mask", kFilterKindUnsharp, [] { return static_cast<TFilterDialog*>(FormFilterUnsharp); },
       [](TFilterDialog*) {
         FormFilterUnsharp->TrackBarRadius->setValue(40);
         FormFilterUnsharp->TrackBarApply->setValue(150);
       },
       [](TFilterDialog*, TMDIChild* w) {
         kelm::CorvanFilter::UnsharpMask(w->ac, FormFilterUnsharp->Radius(), 150, nullptr);
       },
       "Filter (UnsharpMask)"},
      {"posterize", kFilterKindPoster, [] { return static_cast<TFilterDialog*>(FormFilterPoster); },
       [](TFilterDialog*) {
         FormFilterPoster->EditStep->setText(QStringLiteral("4"));
         FormFilterPoster->UpdateChild();
       },
       [](TFilterDialog*, TMDIChild* w) { kelm::CorvanFilter::Poster(w->ac, 4, nullptr); }, "Filter (Poster)"},
      {"mosaic", kFilterKindMosaic, [] { return static_cast<TFilterDialog*>(FormFilterMosaic); },
       [](TFilterDialog*) {
         TFormFilterMosaic* f = FormFilterMosaic;
         f->CheckBoxSync->setChecked(false);
         f->UpDownX->SetPosition(5);
         f->UpDownY->SetPosition(7);
         f->ComboBoxType->setCurrentIndex(0);
       },
       [](TFilterDialog*, TMDIChild* w) { kelm::CorvanFilter::Mosaic(w->ac, 5, 7, 0); }, "Filter (Mosaic)"},
      {"hue, saturation and value", kFilterKindHSV, [] { return static_cast<TFilterDialog*>(FormFilterHSV); },
       [](TFilterDialog*) {
         TFormFilterHSV* f = FormFilterHSV;
         f->SetModel(TFormFilterHSV::kHSV);
         f->TrackBarH->setValue(90);
         f->TrackBarS->setValue(150);
         f->TrackBarV->setValue(80);
       },
       [](TFilterDialog*, TMDIChild* w) { kelm::CorvanFilter::HSV(w->ac, 270, 150, 80, nullptr); }, "Filter (HSV)"},
  };
}

TEST_F(FilterDialogs, OkIsTheFrontEndAsOneUndoStepAndCancelChangesNothing) {
  for (const bool selection : {false, true}) {
    for (const FdCase& c : FdCases()) {
      SCOPED_TRACE(std::string(c.name) + (selection ? " with a selection" : ""));
      TMDIChild* w = MakeDoc(selection);
      ASSERT_NE(w, nullptr);
      const std::vector<uint64_t> before = Pixels(w);
      const int steps = UndoCount(w);
      const std::string lastCaption = UndoCaption(w);

      // Cancel after three previews.
      AnswerForm<TFilterDialog>(
          [&](TFilterDialog* f) {
            c.set(f);
            for (int i = 0; i < 3; ++i) f->UpdateChild();
            EXPECT_GT(WorkNum(w), 0);
          },
          shim::mrCancel);
      FilterMenuCommand(c.kind);
      EXPECT_EQ(Pixels(w), before);
      EXPECT_EQ(UndoCount(w), steps);
      EXPECT_EQ(UndoCaption(w), lastCaption);
      EXPECT_EQ(WorkNum(w), 0);

      AnswerForm<TFilterDialog>([&](TFilterDialog* f) { c.set(f); }, shim::mrOk);
      FilterMenuCommand(c.kind);
      const std::vector<uint64_t> after = Pixels(w);
      EXPECT_NE(after, before);
      EXPECT_EQ(UndoCount(w), steps + 1);
      EXPECT_EQ(UndoCaption(w), c.caption);
      EXPECT_EQ(WorkNum(w), 0);

      UndoOnce(w);
      EXPECT_EQ(Pixels(w), before);
      c.same(c.form(), w);  // the front end takes the input lock itself
      EXPECT_EQ(Pixels(w), after);
      CloseAll();
    }
  }
}

TEST_F(FilterDialogs, NoDocumentNoDialog) {
  for (const FdCase& c : FdCases()) {
    SCOPED_TRACE(c.name);
    const int before = int(shim::Dialogs::Log().size());
    FilterMenuCommand(c.kind);
    EXPECT_EQ(int(shim::Dialogs::Log().size()), before);
  }
  MainForm->LastFilter = kFilterKindNone;
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  RepeatLastFilter();  // before any filter: nothing opens
  EXPECT_TRUE(shim::Dialogs::Log().empty());
}

TEST_F(FilterDialogs, FilterMenuRowsOpenTheirDialogs) {
  const std::pair<int, QAction*> rows[] = {
      {kFilterKindHSV, MainForm->ActionFilterColorHSV},       {kFilterKindPoster, MainForm->ActionFilterColorPoster},
      {kFilterKindGauss, MainForm->ActionFilterBlurGauss},    {kFilterKindMosaic, MainForm->ActionFilterPixelMosaic},
      {kFilterKindUnsharp, MainForm->ActionFilterSharpUnsharp},
  };
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  for (const FdCase& c : FdCases()) {
    SCOPED_TRACE(c.name);
    QAction* row = nullptr;
    for (const auto& r : rows) {
      if (r.first == c.kind) row = r.second;
    }
    ASSERT_NE(row, nullptr);
    // The row sits in one of the Filter menu's groups.
    bool listed = false;
    for (QAction* group : MainForm->FilterItem->actions()) {
      if (group->menu() != nullptr && group->menu()->actions().contains(LinkedMenuItem(row))) listed = true;
    }
    EXPECT_TRUE(listed);
    TFilterDialog* opened = nullptr;
    AnswerForm<TFilterDialog>([&opened](TFilterDialog* f) { opened = f; }, shim::mrCancel);
    row->trigger();
    EXPECT_EQ(opened, c.form());
    EXPECT_EQ(MainForm->LastFilter, c.kind);
  }
}

// The settled previews: 500 ms of rest are not enough, 501 are; a position already previewed
// runs none, except in the unsharp mask, which keeps a changed flag; none with the box cleared.
TEST_F(FilterDialogs, SettledPreviewsFollowTheClock) {
  struct Case {
    const char* name;
    int kind;
    TFilterDialog* (*form)();
    std::function<void(int)> move;  // one change of the value
    QCheckBox* (*box)();
    bool backPreviews;
  };
  const Case cases[] = {
      {"Gaussian blur", kFilterKindGauss, [] { return static_cast<TFilterDialog*>(FormFilterGauss); },
       [](int v) { FormFilterGauss->TrackBarRadius->setValue(v); }, [] { return FormFilterGauss->CheckBoxPreview; },
       false},
      {"unsharp mask", kFilterKindUnsharp, [] { return static_cast<TFilterDialog*>(FormFilterUnsharp); },
       [](int v) { FormFilterUnsharp->TrackBarRadius->setValue(v); },
       [] { return FormFilterUnsharp->CheckBoxPreview; }, true},
      {"mosaic", kFilterKindMosaic, [] { return static_cast<TFilterDialog*>(FormFilterMosaic); },
       [](int v) {
         // Through the arrows, as the user changes it: the sizes stay equal.
         TFormFilterMosaic* f = FormFilterMosaic;
         while (f->UpDownX->Position() < v) PressUpDown(f->UpDownX, true);
         while (f->UpDownX->Position() > v) PressUpDown(f->UpDownX, false);
         EXPECT_EQ(f->UpDownY->Position(), v);
       },
       [] { return FormFilterMosaic->CheckBoxPreview; }, false},
  };
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerForm<TFilterDialog>(
        [&](TFilterDialog* f) {
          // The show's own preview (and, for the unsharp mask, the show's moves) settle first.
          Advance(1000);
          f->TimerUpdateTimer();
          const int opened = f->PreviewCount;
          c.move(20);
          Advance(500);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->PreviewCount, opened) << "at 500 ms";
          Advance(1);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->PreviewCount, opened + 1) << "at 501 ms";
          f->TimerUpdateTimer();
          EXPECT_EQ(f->PreviewCount, opened + 1) << "once";

          c.move(30);
          c.move(20);
          Advance(501);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->PreviewCount, opened + (c.backPreviews ? 2 : 1)) << "back to the previewed value";

          const int beforeBox = f->PreviewCount;
          c.box()->setChecked(false);  // shows the unfiltered layers at once
          EXPECT_EQ(f->PreviewCount, beforeBox + 1);
          c.move(40);
          Advance(2000);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->PreviewCount, beforeBox + 1) << "box cleared";
          c.box()->setChecked(true);
          EXPECT_EQ(f->PreviewCount, beforeBox + 2);
        },
        shim::mrCancel);
    FilterMenuCommand(c.kind);
    EXPECT_FALSE(c.form()->Opened());
    // A hidden form's timer does nothing.
    const int closed = c.form()->PreviewCount;
    c.move(50);
    Advance(1000);
    c.form()->TimerUpdateTimer();
    EXPECT_EQ(c.form()->PreviewCount, closed);
  }
}

TEST_F(FilterDialogs, RadiusLabelsAndMappers) {
  struct Case {
    int position;
    const char* gauss;
    const char* unsharp;
  };
  const Case cases[] = {{0, "0.5", "0.5"},  {4, "1.0", "1.0"},  {10, "1.7", "1.7"},   {79, "9.9", "9.9"},
                        {80, "10", "10"},   {100, "30", "30"},  {120, "50", "50"},    {160, "90", "75"},
                        {170, "100", "81"}, {200, "500", "100"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    FormFilterGauss->TrackBarRadius->setValue(c.position);
    FormFilterUnsharp->TrackBarRadius->setValue(c.position);
    EXPECT_EQ(TFormFilterGauss::RadiusText(FormFilterGauss->Radius()).toStdString(), c.gauss);
    EXPECT_EQ(TFormFilterGauss::RadiusText(FormFilterUnsharp->Radius()).toStdString(), c.unsharp);
  }
  FormFilterGauss->TrackBarRadius->setValue(4);
  EXPECT_DOUBLE_EQ(FormFilterGauss->Radius(), 0.975);
  FormFilterGauss->TrackBarRadius->setValue(10);
  EXPECT_DOUBLE_EQ(FormFilterGauss->Radius(), 1.6875);
  EXPECT_EQ(TFormFilterGauss::RadiusText(10.9).toStdString(), "10");
  EXPECT_EQ(TFormFilterGauss::RadiusText(9.96).toStdString(), "10.0");
}

TEST_F(FilterDialogs, HueValuesAndLabels) {
  struct Case {
    int h, s, v;
    int shift;
    double sf, vf;
    const char *l1, *l2, *l3;
  };
  const Case cases[] = {
      // Each row moves the hue slider, whose change writes all three labels.
      {0, 0, 200, 180, 0.0, 2.0, "-180", "-100", "+100"}, {360, 200, 0, 180, 2.0, 0.0, "+180", "+100", "-100"},
      {90, 125, 60, 270, 1.25, 0.6, "-90", "+25", "-40"},  {179, 101, 99, 359, 1.01, 0.99, "-1", "+1", "-1"},
      {181, 100, 100, 1, 1.0, 1.0, "+1", "0", "0"},        {180, 100, 100, 0, 1.0, 1.0, "0", "0", "0"},
  };
  TFormFilterHSV* f = FormFilterHSV;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.h);
    EXPECT_EQ(TFormFilterHSV::HueShift(c.h), c.shift);
    EXPECT_DOUBLE_EQ(TFormFilterHSV::Factor(c.s), c.sf);
    EXPECT_DOUBLE_EQ(TFormFilterHSV::Factor(c.v), c.vf);
    f->TrackBarH->setValue(c.h);
    f->TrackBarS->setValue(c.s);
    f->TrackBarV->setValue(c.v);
    EXPECT_EQ(f->Label1->text().toStdString(), c.l1);
    EXPECT_EQ(f->Label2->text().toStdString(), c.l2);
    EXPECT_EQ(f->Label3->text().toStdString(), c.l3);
  }
}

// The hue dialog times its previews: each one writes the work-copy, filter and view times as the
// debug log window's status line while that window shows (the clock stands still: all 0), and
// nothing while it is hidden.
TEST_F(FilterDialogs, HuePreviewTimesReachTheShownDebugLog) {
  ASSERT_NE(MakeDoc(false), nullptr);
  const std::string line = "[Filter Preview] Work: 0 ms   Filter: 0 ms   View: 0 ms";
  for (const bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    FormDebugLog->setVisible(shown);
    FormDebugLog->Labels[0] = "before";
    int previews = 0;
    std::string after;
    AnswerForm<TFormFilterHSV>(
        [&](TFormFilterHSV* f) {
          const int before = f->PreviewCount;
          f->TrackBarH->setValue(90);
          previews = f->PreviewCount - before;
          // Read at once: a later canvas repaint writes its own status line there.
          after = FormDebugLog->Labels[0];
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindHSV);
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(after, shown ? line : "before");
  }
  FormDebugLog->hide();
}

// What each dialog shows at its next opening, by the menu and by the repeat command.
TEST_F(FilterDialogs, KeptOrResetAcrossOpenings) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  // Gaussian blur: first at position 4 ("1.0"); then at the last previewed position, even when
  // the slider moved on with the preview off.
  AnswerForm<TFormFilterGauss>(
      [](TFormFilterGauss* f) {
        EXPECT_EQ(f->TrackBarRadius->value(), 4);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->LabelPixel->text().toStdString(), "1.0");
        f->TrackBarRadius->setValue(30);
        Advance(501);
        f->TimerUpdateTimer();
        f->CheckBoxPreview->setChecked(false);
        f->TrackBarRadius->setValue(60);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindGauss);
  AnswerForm<TFormFilterGauss>(
      [](TFormFilterGauss* f) {
        EXPECT_EQ(f->TrackBarRadius->value(), 30);
        EXPECT_FALSE(f->CheckBoxPreview->isChecked());
        f->CheckBoxPreview->setChecked(true);
      },
      shim::mrCancel);
  RepeatLastFilter();

  // Unsharp mask: 4 and 100 first ("1.0", "100 %"), then the positions of the last preview.
  AnswerForm<TFormFilterUnsharp>(
      [](TFormFilterUnsharp* f) {
        EXPECT_EQ(f->TrackBarRadius->value(), 4);
        EXPECT_EQ(f->TrackBarApply->value(), 100);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->LabelRadiusValue->text().toStdString(), "1.0");
        EXPECT_EQ(f->LabelApplyValue->text().toStdString(), "100 %");
        f->TrackBarApply->setValue(250);
        Advance(501);
        f->TimerUpdateTimer();
        f->TrackBarApply->setValue(20);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindUnsharp);
  AnswerForm<TFormFilterUnsharp>([](TFormFilterUnsharp* f) { EXPECT_EQ(f->TrackBarApply->value(), 250); },
                                 shim::mrCancel);
  RepeatLastFilter();

  // Hue: neutral at every opening, the model kept.
  AnswerForm<TFormFilterHSV>(
      [](TFormFilterHSV* f) {
        EXPECT_EQ(f->Label1->text().toStdString(), "0");
        f->SetModel(TFormFilterHSV::kHLS);
        f->TrackBarH->setValue(10);
        f->TrackBarS->setValue(10);
      },
      shim::mrOk);
  FilterMenuCommand(kFilterKindHSV);
  AnswerForm<TFormFilterHSV>(
      [](TFormFilterHSV* f) {
        EXPECT_EQ(f->TrackBarH->value(), 180);
        EXPECT_EQ(f->TrackBarS->value(), 100);
        EXPECT_EQ(f->TrackBarV->value(), 100);
        EXPECT_EQ(f->Model(), TFormFilterHSV::kHLS);
      },
      shim::mrCancel);
  RepeatLastFilter();

  // Posterize keeps its count; a text that is no count in range leaves it.
  AnswerForm<TFormFilterPoster>(
      [](TFormFilterPoster* f) {
        EXPECT_EQ(f->Steps(), 2);
        f->EditStep->setText(QStringLiteral("9"));
        f->EditStep->setText(QStringLiteral("257"));
        f->EditStep->setText(QStringLiteral("x"));
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindPoster);
  AnswerForm<TFormFilterPoster>([](TFormFilterPoster* f) { EXPECT_EQ(f->Steps(), 9); }, shim::mrCancel);
  RepeatLastFilter();
  EXPECT_EQ(MainForm->LastFilter, kFilterKindPoster);
}

TEST_F(FilterDialogs, MosaicShapeOnlyWithASelection) {
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection);
    TMDIChild* w = MakeDoc(selection);
    ASSERT_NE(w, nullptr);
    AnswerForm<TFormFilterMosaic>(
        [selection](TFormFilterMosaic* f) {
          EXPECT_EQ(f->ComboBoxType->isEnabled(), selection);
          EXPECT_EQ(f->LabelShape->isEnabled(), selection);
          EXPECT_EQ(f->ComboBoxType->currentIndex(), 1);
          EXPECT_EQ(f->ComboBoxType->count(), 2);
        },
        shim::mrCancel);
    FilterMosaicExecute();
    CloseAll();
  }
}

// Enter presses OK and Esc Cancel from any control that does not take the key; activation
// focuses OK, or the number field with its text selected.
TEST_F(FilterDialogs, KeysAndFocus) {
  struct Case {
    const char* name;
    TFilterDialog* (*form)();
    QWidget* (*focused)();
  };
  const Case cases[] = {
      {"Gaussian blur", [] { return static_cast<TFilterDialog*>(FormFilterGauss); },
       [] { return static_cast<QWidget*>(FormFilterGauss->BitBtnOk); }},
      {"posterize", [] { return static_cast<TFilterDialog*>(FormFilterPoster); },
       [] { return static_cast<QWidget*>(FormFilterPoster->EditStep); }},
      {"hue", [] { return static_cast<TFilterDialog*>(FormFilterHSV); },
       [] { return static_cast<QWidget*>(FormFilterHSV->BitBtnOk); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFilterDialog* f = c.form();
    f->show();
    f->FormActivate(f);
    EXPECT_EQ(f->focusWidget(), c.focused());
    for (const auto& [key, result] : {std::pair{Qt::Key_Return, shim::mrOk}, std::pair{Qt::Key_Escape, shim::mrCancel},
                                      std::pair{Qt::Key_Enter, shim::mrOk}}) {
      f->ModalResult = shim::mrNone;
      QKeyEvent press(QEvent::KeyPress, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      QCoreApplication::sendEvent(c.focused(), &press);
      EXPECT_EQ(f->ModalResult, result) << key;
    }
    f->hide();
  }
  FormFilterPoster->EditStep->setText(QStringLiteral("12"));
  FormFilterPoster->show();
  FormFilterPoster->FormActivate(FormFilterPoster);
  EXPECT_EQ(FormFilterPoster->EditStep->selectedText().toStdString(), "12");
  FormFilterPoster->hide();
}

}  // namespace
}  // namespace app_test
