// The lens blur dialog's progressive preview on the fake clock: the radius mapper and labels, the
// restart 300 ms after the sliders rest (once for several moves), the remembered radius, and
// slices that fill the preview in and resume after the box is cleared and checked again.
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <string>
#include <vector>

#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/filter_lens_win.h"
#include "dizov/command/lens_blur_run.h"
#include "dizov/view/view_snap.h"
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

}  // namespace
}  // namespace app_test
