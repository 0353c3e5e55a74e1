// The lens blur dialog's progressive preview on the fake clock: the radius mapper and labels, the
// restart 300 ms after the sliders rest (once for several moves), the remembered radius, and
// slices that fill the preview in and resume after the box is cleared and checked again.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <string>
#include <vector>

#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/filter_lens_win.h"
#include "app/dialogs/progress_win.h"
#include "dizov/command/lens_blur_run.h"
#include "dizov/view/view_snap.h"
#include "kelm/base/progress_hooks.h"
#include "tests/app/filter_dialog_fixture.h"
#include "tests/app/one_layer_doc.h"

namespace app_test {
namespace {

using LensDialog = DialogFixture;
using LdT32 = kelm::CImageTile<kelm::CImage32, 128>;

// A clock that moves by the step at every reading, so that the engine's budget runs out.
struct LdClock {
  static uint64_t& Now() {
    static uint64_t now = 0;
    return now;
  }
  static uint64_t& Step() {
    static uint64_t step = 0;
    return step;
  }
  static uint64_t Tick() { return Now() += Step(); }
};

// The user's cancel arriving between the second and third report of an operation; whether the
// window offered its Cancel button then.
struct LdCancel {
  static int& Reports() {
    static int n = 0;
    return n;
  }
  static bool& ButtonEnabled() {
    static bool enabled = true;
    return enabled;
  }
  static bool AtThirdReport(kelm::CCallbackInfo info) {
    if (++Reports() == 3) FormProgress->Cancelled.Set();
    ButtonEnabled() = FormProgress->BitBtnCancel->isEnabled();
    return VliProgress(info);
  }
};

TEST_F(LensDialog, RadiusMapperLabelsAndRounding) {
  struct Case {
    int position;
    double radius;
    const char* label;
  };
  const Case cases[] = {{0, 1.0, "1.0"},  {40, 5.5, "5.5"},   {80, 10, "10"},   {100, 30, "30"},
                        {120, 50, "50"},  {170, 100, "100"},  {185, 200, "200"}, {200, 300, "300"}};
  const struct {
    int position;
    const char* label;
  } brightness[] = {{0, "2.0"}, {25, "2.5"}, {100, "4.0"}};
  TMDIChild* w = NewDoc(64, 64);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(AddOnlyLayer(w->ac->Core(), 64, 0, 0, 64, 64), nullptr);  // nothing to compute
  AnswerForm<TFormFilterLens>(
      [&](TFormFilterLens* f) {
        for (const Case& c : cases) {
          SCOPED_TRACE(c.position);
          f->TrackBarRadius->setValue(c.position);
          EXPECT_DOUBLE_EQ(f->Value(), c.radius);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->LabelRadiusValue->text().toStdString(), c.label);
        }
        for (const auto& b : brightness) {
          f->TrackBarAdjust->setValue(b.position);
          f->TimerUpdateTimer();
          EXPECT_EQ(f->LabelBrightValue->text().toStdString(), b.label);
        }
        f->TrackBarRadius->setValue(40);
        EXPECT_EQ(f->PreviewRadius(1.0), 6) << "5.5 rounded away from zero";
        EXPECT_EQ(f->PreviewRadius(0.5), 3) << "2.75";
        EXPECT_EQ(f->AppliedRadius(), 5) << "truncated";
        f->TrackBarRadius->setValue(100);
        EXPECT_EQ(f->PreviewRadius(0.25), 8) << "7.5";
        EXPECT_EQ(f->RestartCount, 0) << "a 64-bit layer previews nothing";
        EXPECT_EQ(f->PreviewCount, 0);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindLens);
}

TEST_F(LensDialog, RestartsOnceAfterTheSlidersRest) {
  TMDIChild* w = NewDoc(96, 64);
  ASSERT_NE(w, nullptr);
  ASSERT_NE(AddOnlyLayer(w->ac->Core(), 32, 0, 0, 96, 64), nullptr);
  AnswerForm<TFormFilterLens>(
      [&](TFormFilterLens* f) {
        // The first opening puts the slider from its design position 10 to 0: one restart
        // 300 ms later, besides the show's own start.
        EXPECT_EQ(f->TrackBarRadius->value(), 0);
        EXPECT_EQ(f->RestartCount, 1);
        Advance(300);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->RestartCount, 1) << "300 ms";
        Advance(1);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->RestartCount, 2) << "301 ms";
        Advance(1000);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->RestartCount, 2);

        for (const int position : {40, 50, 60}) {
          f->TrackBarRadius->setValue(position);
          Advance(100);
          f->TimerUpdateTimer();
        }
        EXPECT_EQ(f->Remembered, 0);
        Advance(201);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->RestartCount, 3) << "several moves, one restart";
        EXPECT_EQ(f->Remembered, 60);

        f->CheckBoxPreview->setChecked(false);
        f->TrackBarRadius->setValue(90);
        Advance(1000);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->RestartCount, 3) << "box cleared";
        EXPECT_EQ(f->Remembered, 60) << "not remembered with the box cleared";
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindLens);
  FormFilterLens->CheckBoxPreview->setChecked(true);
  AnswerForm<TFormFilterLens>([&](TFormFilterLens* f) { EXPECT_EQ(f->TrackBarRadius->value(), 60); }, shim::mrCancel);
  FilterMenuCommand(kFilterKindLens);
}

// Each tick computes about 100 ms of rows; clearing the box shows the unblurred layer and
// checking it again resumes; the finished preview equals the engine run at once on the work
// copy at the preview radius.
TEST_F(LensDialog, SlicesFillInAndResume) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  kelm::CDizovLayer* l = AddOnlyLayer(w->ac->Core(), 32, 0, 0, kDocWidth, kDocHeight);
  ASSERT_NE(l, nullptr);
  AnswerForm<TFormFilterLens>(
      [&](TFormFilterLens* f) {
        kelm::CDizovViewFilter* vf = w->ac->View()->Filter();
        f->TrackBarRadius->setValue(60);
        f->TrackBarAdjust->setValue(50);
        Advance(301);
        f->TimerUpdateTimer();  // restarts and runs the first slice at once
        ASSERT_EQ(f->RestartCount, 2);
        LdClock::Now() = Clock();
        LdClock::Step() = 20;
        const kelm::TTickSource old = kelm::SetTickSource(&LdClock::Tick);
        f->CheckBoxPreview->setChecked(false);
        const LdT32 plain(vf->Entry(0)->work32.get());
        f->CheckBoxPreview->setChecked(true);
        const int restarts = f->RestartCount;
        // The restart's slice ran under the frozen clock: restart again under the moving one.
        f->InitProgressPreview();
        f->UpdateChild();
        EXPECT_TRUE(f->Running()) << "one slice is not enough";
        const std::vector<uint32_t> part = Image32PixelList(*vf->Entry(0)->work32);
        EXPECT_NE(part, Image32PixelList(plain));
        f->CheckBoxPreview->setChecked(false);
        EXPECT_EQ(Image32PixelList(*vf->Entry(0)->work32), Image32PixelList(plain)) << "unblurred at once";
        f->CheckBoxPreview->setChecked(true);
        EXPECT_EQ(Image32PixelList(*vf->Entry(0)->work32).size(), part.size());
        int slices = 0;
        while (f->Running() && slices < 1000) {
          f->TimerUpdateTimer();
          ++slices;
        }
        kelm::SetTickSource(old);
        EXPECT_GT(slices, 1);
        EXPECT_EQ(f->RestartCount, restarts + 1) << "resumed, not restarted";
        LdT32 once(&plain);
        kelm::CLensBlur engine;
        kelm::CFilterInfo info;
        kelm::SetFilterInfoPreview(w->ac->View(), l, &info);
        kelm::LensBlurInto(engine, &info, once, engine.result32, 8, 3.0);
        EXPECT_EQ(Image32PixelList(*vf->Entry(0)->work32), Image32PixelList(once));
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindLens);
}

// Filters open the progress window with its Cancel disabled, so they run to their end; a report
// the callback refuses still stops the OK after the slice at hand: the rows done stay blurred,
// the rest is the layer as it was, and the one undo step restores it whole.
TEST_F(LensDialog, ARefusedReportDuringOkKeepsAnUndoablePartialBlur) {
  TMDIChild* w = NewDoc(kDocWidth, kDocHeight);
  ASSERT_NE(w, nullptr);
  kelm::CDizovLayer* l = AddOnlyLayer(w->ac->Core(), 32, 0, 0, kDocWidth, kDocHeight);
  ASSERT_NE(l, nullptr);
  const std::vector<uint64_t> before = LayerPixelList(l);
  const LdT32 source(&l->img32);
  const int steps = UndoCount(w);
  int radius = 0;
  double bright = 0;
  kelm::TTickSource old = nullptr;
  AnswerForm<TFormFilterLens>(
      [&](TFormFilterLens* f) {
        f->TrackBarRadius->setValue(40);
        radius = f->AppliedRadius();
        bright = f->Bright();
        // The OK runs on a clock that moves, so that reports pass the throttle.
        LdClock::Now() = Clock();
        LdClock::Step() = 30;
        old = kelm::SetTickSource(&LdClock::Tick);
      },
      shim::mrOk);
  LdCancel::Reports() = 0;
  kelm::SetDizovCallback(&LdCancel::AtThirdReport);
  FilterMenuCommand(kFilterKindLens);
  kelm::SetDizovCallback(&VliProgress);
  kelm::SetTickSource(old);
  EXPECT_GE(LdCancel::Reports(), 3);
  EXPECT_FALSE(LdCancel::ButtonEnabled()) << "a filter's progress window offers no Cancel";

  LdT32 whole(&source);
  kelm::CLensBlur engine;
  kelm::CFilterInfo info;
  info.Set(whole, nullptr);
  kelm::LensBlurInto(engine, &info, whole, engine.result32, radius, bright);
  const std::vector<uint32_t> full32 = Image32PixelList(whole);
  const std::vector<uint64_t> after = LayerPixelList(l), full(full32.begin(), full32.end());
  ASSERT_EQ(after.size(), full.size());
  const auto row = [](const std::vector<uint64_t>& px, int y) {
    return std::vector<uint64_t>(px.begin() + ptrdiff_t(y) * kDocWidth, px.begin() + ptrdiff_t(y + 1) * kDocWidth);
  };
  int done = 0;
  while (done < kDocHeight && row(after, done) == row(full, done)) ++done;
  EXPECT_GT(done, 0) << "rows were blurred before the cancel";
  EXPECT_LT(done, kDocHeight) << "the blur stopped";
  for (int y = done; y < kDocHeight; ++y) EXPECT_EQ(row(after, y), row(before, y)) << "row " << y;

  EXPECT_EQ(UndoCount(w), steps + 1);
  EXPECT_EQ(UndoCaption(w), "Filter (Lens Blur)");
  UndoOnce(w);
  EXPECT_EQ(LayerPixelList(l), before);
}

}  // namespace
}  // namespace app_test
