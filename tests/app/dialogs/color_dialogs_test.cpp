// The colour adjustment dialogs (colour balance, chromatic aberration, channel operation and
// amplification, levels, tone curve) through their Filter-menu kinds, answered by scripts that
// work the open form with real mouse events where the form draws its own controls: OK changes
// exactly what the kernel or the filter front end changes, on the depths the dialog filters, as
// one undo step; Cancel changes nothing; the worked values, handle rules and preview triggers
// of each dialog.
#include <QComboBox>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/filter_balance_win.h"
#include "app/dialogs/filter_channel_win.h"
#include "app/dialogs/filter_chromatic_win.h"
#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/filter_level_win.h"
#include "app/dialogs/filter_tonecurve_win.h"
#include "app/dialogs/owner_drawn.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/command/filter_frame.h"
#include "kelm/filter/filter_channel.h"
#include "kelm/filter/table_filters.h"
#include "tests/app/filter_dialog_fixture.h"

namespace app_test {
namespace {

namespace cdff = kelm::filter_frame;

// The fixture's document with a 64-bit colour and a 16-bit layer added, all added layers
// selected and the patterned 32-bit layer active.
class ColorDialogs : public DialogFixture {
 public:
  // Returns null when MakeDoc fails, so callers assert on the result before using it. With the two
  // added layers the document has one layer more to watch per extra depth, which lets a test see
  // both that a filter reached a depth and that it left another alone.
  TMDIChild* MakeDeepDoc(bool selection) {
    TMDIChild* w = MakeDoc(selection);
    if (w == nullptr) return nullptr;
    {
      // The lock covers the direct work on the engine and ends with this block, before
      // UpdateViewDirty refreshes the view.
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      kelm::CDizovEngine* e = w->ac->Core();
      // Read before the two layers are added, as the index to fall back on when no visible 32-bit
      // layer is found below.
      const int active = e->ActiveIndex();
      int i64 = 0, i16 = 0;
      kelm::CDizovLayer* l64 = e->AddLayer64(&i64, false, false);
      kelm::CDizovLayer* l16 = e->AddLayer16(&i16, false, false, 0);
      for (int y = 0; y < kDocHeight; ++y) {
        for (int x = 0; x < kDocWidth; ++x) {
          // Each channel takes 16 bits. At (10, 20) the pixel has r = 2560, g = 6000 and b = 200,
          // with full alpha. b alone is masked, so r and g stay within their own bits only while x
          // is below 256 and y below 219.
          const uint64_t a = 0xFFFFu, r = uint64_t(x) * 256u, g = uint64_t(y) * 300u, b = uint64_t(x * y) & 0xFFFFu;
          l64->img64.PixelSet(x, y, kelm::TBpp64::FromValue(a << 48 | r << 32 | g << 16 | b));
          // The value differs along both axes, so a row or column mix-up shows in a comparison.
          // Sums past 65535 wrap in the uint16_t cast.
          l16->img16.PixelSet(x, y, kelm::TBpp16{uint16_t(x * 200 + y * 7)});
        }
      }
      // Starts at 1: layer 0 stays outside the selection.
      std::vector<int> all;
      for (int i = 1; i < e->LayerNum(); ++i) all.push_back(i);
      int i32 = -1;
      // Stops at the first visible 32-bit layer from index 1 upward.
      for (int i = 1; i < e->LayerNum() && i32 < 0; ++i) {
        if (e->LayerAt(i)->Is32Bpp() && e->LayerAt(i)->Visible()) i32 = i;
      }
      e->SetActive(i32 >= 0 ? i32 : active);
      e->SetActiveSelected(all);
    }
    w->UpdateViewDirty();
    return w;
  }

  // The result is 0 for a layer that is none of the five depths, so such a layer could not be
  // mistaken for a filtered one.
  static int Depth(const kelm::CDizovLayer* l) {
    return l->Is64Bpp() ? 64 : l->Is32Bpp() ? 32 : l->Is16Bpp() ? 16 : l->Is8Bpp() ? 8 : l->Is1Bpp() ? 1 : 0;
  }

  // Every pixel of one layer.
  static std::vector<uint64_t> LayerPixels(TMDIChild* w, int i) {
    // Values come row by row, widened to 64 bits, so layers of different depths share one type. A
    // layer of none of these depths gives an empty vector and therefore compares equal to itself
    // whatever happens to it.
    std::vector<uint64_t> v;
    const kelm::CDizovLayer* l = w->ac->Core()->LayerAt(i);
    for (int y = 0; y < l->Height(); ++y) {
      for (int x = 0; x < l->Width(); ++x) {
        if (l->Is64Bpp()) v.push_back(l->img64.PixelGet(x, y).Value());
        if (l->Is32Bpp()) v.push_back(l->img32.PixelGet(x, y).Value());
        if (l->Is16Bpp()) v.push_back(l->img16.PixelGet(x, y).v);
        if (l->Is8Bpp()) v.push_back(l->img8.PixelGet(x, y).v);
        if (l->Is1Bpp()) v.push_back(l->img1.PixelGet(x, y).v);
      }
    }
    return v;
  }
  // The position in the outer vector is the layer index. Two results can be matched entry by entry
  // only if no layer was added, removed or moved between the calls.
  static std::vector<std::vector<uint64_t>> AllLayers(TMDIChild* w) {
    std::vector<std::vector<uint64_t>> all;
    for (int i = 0; i < w->ac->Core()->LayerNum(); ++i) all.push_back(LayerPixels(w, i));
    return all;
  }

  // Runs a 32-bit kernel on the own tiles of every selected raster 32-bit layer, as a plain
  // caller of the kernel would, with the selection's mask.
  template <class F>
  static void Kernel32OnLayers(TMDIChild* w, F&& kernel) {
    // Stands for the expected result: the kernel gets the layer's record with the current
    // selection and works straight on the layer's image, without the dialog or the filter front
    // end. The caller has to restore the original pixels first, or the kernel would be applied a
    // second time.
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    kelm::CDizovEngine* e = w->ac->Core();
    for (const int i : e->SelectedIndexBitmap()) {
      kelm::CDizovLayer* l = e->LayerAt(i);
      // The selection may hold layers of other depths, which a 32-bit kernel cannot take. They are
      // passed over and must come out unchanged.
      if (!l->Is32Bpp()) continue;
      kelm::CFilterInfo info;
      cdff::SetLayerRecord(info, l->img32, *l, e->CurrentSelect(), nullptr);
      kernel(&info, l->img32);
      l->Optimize();  // as every change of pixels ends
    }
  }

  // A mouse event on the form at (x, y): button is the one pressed or released, held the
  // buttons down during the event.
  static void Mouse(QWidget* form, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton,
                    Qt::MouseButtons held = Qt::LeftButton) {
    // x and y are in the form's own coordinates. sendEvent runs the handlers before it returns, so
    // a test can check the form's state on the very next line, and the event may live on the
    // stack.
    const QPointF p(x, y);
    QMouseEvent e(type, p, form->mapToGlobal(p), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(form, &e);
  }
  static void Press(QWidget* form, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    // Qt reports the pressed button among the held ones during a press, but no longer during its
    // release. A move names no button of its own, and the held set alone tells a drag from plain
    // hovering.
    Mouse(form, QEvent::MouseButtonPress, x, y, button, button);
  }
  static void MoveHeld(QWidget* form, int x, int y) { Mouse(form, QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
  static void MoveFree(QWidget* form, int x, int y) { Mouse(form, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton); }
  static void Release(QWidget* form, int x, int y, Qt::MouseButton button = Qt::LeftButton) {
    Mouse(form, QEvent::MouseButtonRelease, x, y, button, Qt::NoButton);
  }
  // Sends four events: a press, a move to the midpoint, a move to the end and a release there. The
  // number matters where a test counts previews per event.
  static void Drag(QWidget* form, int x0, int y0, int x1, int y1) {
    Press(form, x0, y0);
    MoveHeld(form, (x0 + x1) / 2, (y0 + y1) / 2);
    MoveHeld(form, x1, y1);
    Release(form, x1, y1);
  }

  // A choice in a drop-down list as the user makes it.
  static void Choose(QComboBox* list, int index) {
    // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so the
    // signal is sent by hand. It goes out even when the index was already the current one, as when
    // a user picks the same entry again.
    list->setCurrentIndex(index);
    list->activated(index);
  }

  // The form x of a balance bar's value (the centre of the pixel that gives it).
  static int BalanceX(int bar, double value) {
    // Inverse of value = -255 + 510 (x - left) / width. Value 0 lands on the middle of the bar and
    // 120 at 375/510 of its width. Rounding to a whole pixel can miss the value by up to 255 /
    // width, so tests compare dragged values with some room.
    const kelm::NRECT& r = FormFilterBalance->Bar(bar).Rect();
    return r.x + int(std::lround((value + 255.0) * r.width / 510.0));
  }
  static int BalanceY(int bar) { return FormFilterBalance->Bar(bar).Rect().y + 10; }
  // The form x of a level bar's value.
  static int LevelX(double value) {
    // The bar is 256 pixels wide for values 0 to 255, so 255 would round to pixel 256 and is held
    // at 255. Value 64 gives pixel 64, which the bar reads back as 63.75.
    return TFormFilterLevel::kLeft + std::min(255, int(std::lround(value * 256.0 / 255.0)));
  }
};

// One dialog with two ways to the same result. set runs inside the open form; same runs after the
// dialog has closed and the OK step has been undone, and may still read the values that the form
// kept.
struct CdCase {
  const char* name;
  int kind;
  std::function<void()> set;                   // the values, as the user sets them on the open form
  std::function<void(TMDIChild*)> same;        // the same change through the kernel or the front end
  // Compared as a whole set: a listed depth that stays unchanged fails as much as an unlisted one
  // that changes.
  std::set<int> depths;                        // the depths the dialog filters
  const char* caption;
};

// The lambdas look up the global form pointers when they run, not when the list is built, so the
// list can be made before a form is open.
std::vector<CdCase> CdCases() {
  return {
      {"colour balance", kFilterKindBalance,
       [] {
         // Red +100 on the first bar.
         QWidget* f = FormFilterBalance;
         // The press is at the bar's centre, where the handle stands at 0, and the release at
         // 355/510 of the width: -255 + 355 = +100.
         const int y = FormFilterBalance->Bar(0).Rect().y + 10;
         const kelm::NRECT& r = FormFilterBalance->Bar(0).Rect();
         ColorDialogs::Drag(f, r.x + r.width / 2, y, r.x + int(std::lround(355.0 * r.width / 510.0)), y);
       },
       [](TMDIChild* w) {
         // Takes the amounts from the closed form, so pixel rounding in the drag affects both
         // results alike. The check on red catches a drag that missed the bar, after which both
         // ways would agree on doing nothing.
         kelm::TColorBalance b = FormFilterBalance->Amounts();
         EXPECT_GT(b.red, 90);
         kelm::CorvanFilter::Balance(w->ac, b, nullptr);
       },
       {32}, "Filter (Balance)"},
      {"chromatic aberration", kFilterKindChromatic,
       [] {
         // The two offsets differ in size and sign, so swapped axes or a lost sign would show in
         // the comparison.
         FormFilterChromaticAbe->TrackBarValueX->setValue(12);
         FormFilterChromaticAbe->TrackBarValueY->setValue(-7);
       },
       [](TMDIChild* w) {
         ColorDialogs::Kernel32OnLayers(w, [](const kelm::CFilterInfo* info, cdff::T32& image) {
           const cdff::T32 source(&image);
           kelm::FilterChromaticAberration(info, image, source, 12, -7);
         });
       },
       {32}, "Filter (Chromatic)"},
      {"channel operation", kFilterKindChannelOp,
       [] {
         TFormFilterARGB* f = FormFilterARGB;
         // None of the four choices is the list's own channel (0, 1, 2, 3), and no two are the
         // same, so a list that is ignored or swapped with another changes the expected arguments.
         // Entry 8 is the constant 0 and entry 11 the inverted mean of R, G and B.
         ColorDialogs::Choose(f->Lists[0], 8);
         ColorDialogs::Choose(f->Lists[1], 11);
         ColorDialogs::Choose(f->Lists[2], 5);
         ColorDialogs::Choose(f->Lists[3], 2);
       },
       [](TMDIChild* w) {
         ColorDialogs::Kernel32OnLayers(
             w, [](const kelm::CFilterInfo* info, cdff::T32& image) { kelm::FilterChannelOp(info, image, 8, 11, 5, 2); });
       },
       {32}, "Filter (ARGB)"},
      {"channel amplification", kFilterKindChannelAmp,
       [] {
         // The third bar is left at its opening value of 100, which is why the kernel below gets
         // 100 as its last argument.
         FormFilterChannel->TrackBars[0]->setValue(300);
         FormFilterChannel->TrackBars[1]->setValue(40);
       },
       [](TMDIChild* w) {
         ColorDialogs::Kernel32OnLayers(
             w, [](const kelm::CFilterInfo* info, cdff::T32& image) { kelm::FilterMul(info, image, 300, 40, 100); });
       },
       {32}, "Filter (Channel)"},
      {"levels", kFilterKindLevel,
       [] {
         // The mid handle to 64 (gamma 0.5), then the output white down to about 200.
         QWidget* f = FormFilterLevel;
         const int yIn = TFormFilterLevel::kInputTop + 10, yOut = TFormFilterLevel::kOutputTop + 10;
         // Pixel 64 reads back as 63.75, which gives gamma 2 * 63.75 / 256 = 0.498, hence the
         // tolerance of 0.01 in the check below.
         ColorDialogs::Drag(f, ColorDialogs::LevelX(128), yIn, ColorDialogs::LevelX(64), yIn);
         // Value 200 is pixel 201, read back as about 200.2. The comparison takes the form's own
         // parameters, so the exact value does not matter.
         ColorDialogs::Drag(f, ColorDialogs::LevelX(255), yOut, ColorDialogs::LevelX(200), yOut);
       },
       [](TMDIChild* w) {
         kelm::CLevelTableInfo p = FormFilterLevel->Params();
         EXPECT_NEAR(p.gamma, 0.5, 0.01);
         kelm::CorvanFilter::Level(w->ac, &p, nullptr);
       },
       {64, 32, 8}, "Filter (Level)"},
      {"tone curve", kFilterKindTonecurve,
       [] {
         // The middle of the master curve pulled up by 60 pixels.
         QWidget* f = FormFilterTonecurve;
         // The view's y grows downward, so the untouched curve runs where x + y = 255. (128, 127)
         // lies on it, and the press there adds an anchor. Moving up 60 pixels raises the output
         // for input 128 from 128 to 188.
         const int x = TFormFilterTonecurve::kViewLeft + 128, y = TFormFilterTonecurve::kViewTop + 127;
         ColorDialogs::Drag(f, x, y, x, y - 60);
       },
       [](TMDIChild* w) {
         std::vector<std::vector<double>> t = FormFilterTonecurve->Tables();
         // An edit of the master is carried to the red, green and blue curves, so the master's
         // table and red's must be equal.
         EXPECT_EQ(t[0], t[1]);
         kelm::CorvanFilter::ToneCurve16(w->ac, t[0].data(), t[1].data(), t[2].data(), t[3].data(), nullptr);
       },
       {64, 32, 8}, ""},
  };
}

// Cancel runs first on a fresh document and must leave it untouched, which makes the same pixels a
// valid start for OK. After OK one undo brings them back once more, and the direct way has to
// arrive at the same result from there.
TEST_F(ColorDialogs, OkIsTheKernelOrFrontEndOnTheirDepthsAsOneUndoStepAndCancelChangesNothing) {
  for (const bool selection : {false, true}) {
    for (const CdCase& c : CdCases()) {
      SCOPED_TRACE(std::string(c.name) + (selection ? " with a selection" : ""));
      TMDIChild* w = MakeDeepDoc(selection);
      ASSERT_NE(w, nullptr);
      const auto before = AllLayers(w);
      const int steps = UndoCount(w);
      const std::string lastCaption = UndoCaption(w);

      // The script is only registered here. It runs while FilterMenuCommand below has the dialog
      // open, so a script has to be in place before the command.
      AnswerForm<TFilterDialog>(
          [&](TFilterDialog* f) {
            c.set();
            for (int i = 0; i < 2; ++i) f->UpdateChild();
            // Preview work must exist at this point, or the check for 0 after the dialog closes
            // would prove nothing.
            EXPECT_GT(WorkNum(w), 0);
          },
          shim::mrCancel);
      FilterMenuCommand(c.kind);
      EXPECT_EQ(AllLayers(w), before);
      EXPECT_EQ(UndoCount(w), steps);
      EXPECT_EQ(UndoCaption(w), lastCaption);
      EXPECT_EQ(WorkNum(w), 0);

      // No preview is asked for explicitly this time: what OK writes must not depend on the script
      // calling UpdateChild.
      AnswerForm<TFilterDialog>([&](TFilterDialog*) { c.set(); }, shim::mrOk);
      FilterMenuCommand(c.kind);
      const auto after = AllLayers(w);
      EXPECT_EQ(UndoCount(w), steps + 1);
      EXPECT_EQ(UndoCaption(w), c.caption);
      EXPECT_EQ(WorkNum(w), 0);
      std::set<int> changed;
      for (size_t i = 0; i < after.size(); ++i) {
        // The index is valid in both snapshots because the filter changes pixels and leaves the
        // list of layers as it was.
        if (after[i] != before[i]) changed.insert(Depth(w->ac->Core()->LayerAt(int(i))));
      }
      EXPECT_EQ(changed, c.depths);

      UndoOnce(w);
      EXPECT_EQ(AllLayers(w), before);
      // Must run before CloseAll and before the next opening: it needs this document, and for some
      // cases the values still held by the form.
      c.same(w);
      EXPECT_EQ(AllLayers(w), after);
      CloseAll();
    }
  }
}

TEST_F(ColorDialogs, NoDocumentNoDialogAndRepeatOpensTheSameDialog) {
  for (const CdCase& c : CdCases()) {
    SCOPED_TRACE(c.name);
    // The log also holds the dialogs of earlier rounds, so its growth is checked and not its size.
    // The first command of each round meets no document because the previous round ended with
    // CloseAll.
    const size_t shown = shim::Dialogs::Log().size();
    FilterMenuCommand(c.kind);
    EXPECT_EQ(shim::Dialogs::Log().size(), shown);

    TMDIChild* w = MakeDoc(false);
    ASSERT_NE(w, nullptr);
    int opened = 0;
    AnswerForm<TFilterDialog>([&](TFilterDialog*) { ++opened; }, shim::mrCancel);
    FilterMenuCommand(c.kind);
    // Each opening gets its own script: one for the menu command and one for the repeat.
    AnswerForm<TFilterDialog>([&](TFilterDialog*) { ++opened; }, shim::mrCancel);
    RepeatLastFilter();
    EXPECT_EQ(opened, 2);
    // Both openings were cancelled, yet the kind is remembered for the repeat.
    EXPECT_EQ(MainForm->LastFilter, c.kind);
    CloseAll();
  }
}

TEST_F(ColorDialogs, HandleArrowIsDrawnWithTheBlueKey) {
  const kelm::CImage32 arrow = HandleArrowPicture();
  ASSERT_EQ(arrow.Width(), 9);
  ASSERT_EQ(arrow.Height(), 19);
  // Opaque pixels in ARGB order: B is the black outline, W the white inside, and K the blue that
  // marks what lies outside the arrow.
  constexpr uint32_t B = 0xFF000000u, W = 0xFFFFFFFFu, K = 0xFF0000FFu;
  struct Row {
    int y;
    uint32_t px[9];
  };
  // The rows sampled sit around the changes of width: the inside is one pixel wide in rows 2 and
  // 5, three in row 6, five in row 13 and seven from row 14 to the closed base in row 18.
  const Row rows[] = {
      {0, {K, K, K, K, B, K, K, K, K}},  {1, {K, K, K, K, B, K, K, K, K}},  {2, {K, K, K, B, W, B, K, K, K}},
      {5, {K, K, K, B, W, B, K, K, K}},  {6, {K, K, B, W, W, W, B, K, K}},  {13, {K, B, W, W, W, W, W, B, K}},
      {14, {B, W, W, W, W, W, W, W, B}}, {17, {B, W, W, W, W, W, W, W, B}}, {18, {B, B, B, B, B, B, B, B, B}},
  };
  for (const Row& r : rows) {
    for (int x = 0; x < 9; ++x) EXPECT_EQ(arrow.PixelGet(x, r.y).Value(), r.px[x]) << "row " << r.y << " column " << x;
  }
}

// ---- Colour balance ----

TEST_F(ColorDialogs, BalanceAmountsTruncateTowardZero) {
  struct Row {
    double cr, mg, yb;
    kelm::TColorBalance want;  // red, yellow, green, cyan, blue, magenta
  };
  // A positive bar value fills red, green or blue and a negative one its opposite: cyan, magenta
  // or yellow. In the third row 100.7 gives red 100, -20.2 gives magenta 20 and 255 gives blue
  // 255. Rounding down instead of toward zero would make -20.2 into 21 and -0.9 into 1.
  const Row rows[] = {
      {0.0, 0.0, 0.0, {0, 0, 0, 0, 0, 0}},
      {0.9, -0.9, 0.5, {0, 0, 0, 0, 0, 0}},
      {100.7, -20.2, 255.0, {100, 0, 0, 0, 255, 20}},
      {-255.0, 37.9, -1.5, {0, 1, 37, 255, 0, 0}},
  };
  for (const Row& r : rows) {
    const kelm::TColorBalance b = TFormFilterBalance::Amounts(r.cr, r.mg, r.yb);
    SCOPED_TRACE(std::to_string(r.cr) + " " + std::to_string(r.mg) + " " + std::to_string(r.yb));
    EXPECT_EQ(b.red, r.want.red);
    EXPECT_EQ(b.yellow, r.want.yellow);
    EXPECT_EQ(b.green, r.want.green);
    EXPECT_EQ(b.cyan, r.want.cyan);
    EXPECT_EQ(b.blue, r.want.blue);
    EXPECT_EQ(b.magenta, r.want.magenta);
  }
}

TEST_F(ColorDialogs, BalanceBarsFollowTheMouseAndPreviewOnlyAtTheRelease) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  const auto before = Pixels(w);
  const int steps = UndoCount(w);
  AnswerForm<TFormFilterBalance>(
      [&](TFormFilterBalance* f) {
        for (const QLineEdit* e : f->Edits) EXPECT_EQ(e->text(), QStringLiteral("0"));
        // Previews are counted from here on, so those made while the dialog opened do not matter.
        const int previews = f->PreviewCount;
        const kelm::NRECT& r = f->Bar(0).Rect();
        // The value under the pointer is -255 + 510 (x - left) / width.
        Press(f, r.x + 150, BalanceY(0));
        MoveHeld(f, r.x + 40, BalanceY(0));
        // The handle keeps the exact fraction under the pointer, while the edit field shows its
        // whole part, cut toward zero.
        EXPECT_DOUBLE_EQ(f->Bar(0).Pos(0), -255.0 + 510.0 * 40 / r.width);
        EXPECT_EQ(f->Edits[0]->text(), QString::number(int(std::trunc(-255.0 + 510.0 * 40 / r.width))));
        // Far outside the bar the handle stays at the end of the range.
        MoveHeld(f, r.x + 5000, BalanceY(0));
        EXPECT_EQ(f->Bar(0).Pos(0), 255.0);
        EXPECT_EQ(f->Edits[0]->text(), QStringLiteral("255"));
        MoveHeld(f, r.x - 5000, BalanceY(0));
        EXPECT_EQ(f->Bar(0).Pos(0), -255.0);
        // Three moves with the button held have changed the value and the text without a preview.
        // The release adds the one.
        EXPECT_EQ(f->PreviewCount, previews);
        Release(f, r.x - 5000, BalanceY(0));
        EXPECT_EQ(f->PreviewCount, previews + 1);
        // A click outside every bar moves nothing but still previews at the release.
        Press(f, 2, 2);
        Release(f, 2, 2);
        EXPECT_EQ(f->Bar(0).Pos(0), -255.0);
        EXPECT_EQ(f->PreviewCount, previews + 2);
        // A fraction below one shows 0 and filters as neutral.
        f->Bar(0).SetPosForce(0, 0.6);
        f->UpdateControl();
        EXPECT_EQ(f->Edits[0]->text(), QStringLiteral("0"));
      },
      shim::mrOk);
  FilterMenuCommand(kFilterKindBalance);
  EXPECT_EQ(Pixels(w), before);
  EXPECT_EQ(UndoCount(w), steps);

  // The next opening starts neutral again.
  AnswerForm<TFormFilterBalance>(
      [](TFormFilterBalance* f) {
        // The first bar was left at 0.6 by the previous opening, so this sees it being reset and
        // not just its initial state.
        for (int i = 0; i < TFormFilterBalance::kBars; ++i) EXPECT_EQ(f->Bar(i).Pos(0), 0.0);
        for (const QLineEdit* e : f->Edits) EXPECT_EQ(e->text(), QStringLiteral("0"));
      },
      shim::mrCancel);
  RepeatLastFilter();
}

TEST_F(ColorDialogs, BalanceMultiChannelKeepsTheOtherBars) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  // The order of the two passes matters: the last one ticks the box, which the check at the end of
  // the test relies on.
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "multi-channel" : "one pair at a time");
    AnswerForm<TFormFilterBalance>(
        [&](TFormFilterBalance* f) {
          f->CheckBox->setChecked(multi);
          Drag(f, BalanceX(0, 0), BalanceY(0), BalanceX(0, 120), BalanceY(0));
          const double first = f->Bar(0).Pos(0);
          EXPECT_GT(first, 100.0);
          Press(f, BalanceX(1, 0), BalanceY(1));
          EXPECT_EQ(f->Bar(0).Pos(0), first);  // the press alone changes no other bar
          MoveHeld(f, BalanceX(1, -60), BalanceY(1));
          // With the box clear, the first move on another bar returns the first one to 0; with it
          // ticked, the first bar keeps its value.
          EXPECT_EQ(f->Bar(0).Pos(0), multi ? first : 0.0);
          EXPECT_EQ(f->Edits[0]->text(), multi ? QString::number(int(first)) : QStringLiteral("0"));
          EXPECT_LT(f->Bar(1).Pos(0), -50.0);
          Release(f, BalanceX(1, -60), BalanceY(1));
          // Reset puts every bar back to the centre and previews.
          const int previews = f->PreviewCount;
          f->ButtonReset->click();
          for (int i = 0; i < TFormFilterBalance::kBars; ++i) EXPECT_EQ(f->Bar(i).Pos(0), 0.0);
          EXPECT_EQ(f->PreviewCount, previews + 1);
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindBalance);
  }
  // The box keeps its state between openings.
  EXPECT_TRUE(FormFilterBalance->CheckBox->isChecked());
}

// ---- Chromatic aberration ----

TEST_F(ColorDialogs, ChromaticLevelAndOffsetFollowTheZoom) {
  struct Row {
    double zoom;
    bool shown;
    int level;
    int offset5;  // the previewed shift of offset 5
    int offsetMinus64;
  };
  // Each level halves the picture. Level 0 serves zooms above 0.5, level 1 those from 0.5 down to
  // just above 0.25, and so on to level 9. At 1/1024 and below there is no preview. Offsets are
  // cut toward zero: 5 at half size is 2.5 and becomes 2, and -64 at level 9 is -0.125 and becomes
  // 0, not -1.
  const Row rows[] = {
      {2.0, true, 0, 5, -64},        {1.0, true, 0, 5, -64},         {0.51, true, 0, 5, -64},
      {0.5, true, 1, 2, -32},        {0.3, true, 1, 2, -32},         {0.25, true, 2, 1, -16},
      {0.2, true, 2, 1, -16},        {0.0625, true, 4, 0, -4},       {0.001953125, true, 9, 0, 0},
      {0.0009766, true, 9, 0, 0},    {0.0009765625, false, -1, 0, 0}, {0.0001, false, -1, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.zoom);
    int level = 0;
    double scale = 0.0;
    EXPECT_EQ(TFormFilterChromaticAbe::PreviewLevel(r.zoom, &level, &scale), r.shown);
    // The level and offsets in the rows without a preview are fillers and are not compared.
    if (!r.shown) continue;
    EXPECT_EQ(level, r.level);
    // A power of two is exact in a double, so plain equality is right here.
    EXPECT_EQ(scale, std::ldexp(1.0, -r.level));
    EXPECT_EQ(TFormFilterChromaticAbe::ScaledOffset(5, scale), r.offset5);
    EXPECT_EQ(TFormFilterChromaticAbe::ScaledOffset(-64, scale), r.offsetMinus64);
  }
}

TEST_F(ColorDialogs, ChromaticOpensAtTheLastPreviewAndSettlesAfterHalfASecond) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  const auto before = Pixels(w);
  const int steps = UndoCount(w);
  AnswerForm<TFormFilterChromaticAbe>(
      [&](TFormFilterChromaticAbe* f) {
        EXPECT_EQ(f->TrackBarValueX->value(), 5);
        EXPECT_EQ(f->TrackBarValueY->value(), 0);
        EXPECT_EQ(f->LabelPixelX->text(), QStringLiteral("5"));
        EXPECT_EQ(f->TrackBarValueX->minimum(), -64);
        EXPECT_EQ(f->TrackBarValueY->maximum(), 64);
        const int previews = f->PreviewCount;
        f->TrackBarValueX->setValue(9);
        // The wait must be longer than 500 ms: a tick at exactly 500 does nothing, and the tick at
        // 501 previews. A further tick with no new change in between previews nothing.
        Advance(500);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->PreviewCount, previews);
        Advance(1);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->PreviewCount, previews + 1);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->PreviewCount, previews + 1);
        // Both offsets 0: OK records nothing.
        f->TrackBarValueX->setValue(0);
        f->TrackBarValueY->setValue(0);
      },
      shim::mrOk);
  FilterMenuCommand(kFilterKindChromatic);
  EXPECT_EQ(Pixels(w), before);
  EXPECT_EQ(UndoCount(w), steps);

  // X goes back to the last previewed value (9), Y keeps its place.
  AnswerForm<TFormFilterChromaticAbe>(
      [](TFormFilterChromaticAbe* f) {
        EXPECT_EQ(f->TrackBarValueX->value(), 9);
        EXPECT_EQ(f->TrackBarValueY->value(), 0);
      },
      shim::mrCancel);
  RepeatLastFilter();
}

TEST_F(ColorDialogs, ChromaticPreviewShiftsTheShownLevel) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  for (const double zoom : {1.0, 0.5}) {
    SCOPED_TRACE(zoom);
    // The zoom is set before the dialog opens, as it decides which level of the layer the preview
    // works on.
    w->Zoom(zoom);
    AnswerForm<TFormFilterChromaticAbe>(
        [&](TFormFilterChromaticAbe* f) {
          f->TrackBarValueX->setValue(5);
          f->TrackBarValueY->setValue(3);
          // Asks for the preview at once; moved sliders would otherwise wait for the timer.
          f->UpdateChild();
          std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
          kelm::CDizovEngine* e = w->ac->Core();
          kelm::CDizovViewFilter* vf = w->ac->View()->Filter();
          const int i32 = e->ActiveIndex();
          const kelm::CDizovViewFilter::Data* work = vf->Entry(vf->WorkIndex(i32));
          ASSERT_NE(work, nullptr);
          ASSERT_NE(work->work32, nullptr);
          kelm::CDizovLayer* l = e->LayerAt(i32);
          int level = 0;
          double scale = 1.0;
          // The level is taken from the view's actual zoom, so the test reads the same picture as
          // the preview. The next check makes sure that it is the expected one.
          ASSERT_TRUE(TFormFilterChromaticAbe::PreviewLevel(w->ac->View()->Info()->Zoom(), &level, &scale));
          EXPECT_EQ(level, zoom == 1.0 ? 0 : 1);
          // Level 0 is the layer's own image; the smaller ones come from its mip levels.
          const cdff::T32* source = level == 0 ? &l->img32 : l->mip32.Level(level);
          ASSERT_NE(source, nullptr);
          // Red of a shown pixel comes from dx to its right: 5 at full size, 2 at half size.
          const int dx = level == 0 ? 5 : 2, dy = level == 0 ? 3 : 1;
          // The point has to lie far enough from the edges for both shifted reads to stay inside
          // the halved picture as well.
          const int x = 20, y = 20;
          EXPECT_EQ(work->work32->PixelGet(x, y).Value() & 0x00FF0000u,
                    source->PixelGet(x + dx, y + dy).Value() & 0x00FF0000u);
          // Blue takes the opposite horizontal shift but the same vertical one: at half size blue
          // comes from (18, 21) and red from (22, 21).
          EXPECT_EQ(work->work32->PixelGet(x, y).Value() & 0x000000FFu,
                    source->PixelGet(x - dx, y + dy).Value() & 0x000000FFu);
        },
        shim::mrCancel);
    FilterMenuCommand(kFilterKindChromatic);
  }
}

// ---- Channel operation and amplification ----

TEST_F(ColorDialogs, ChannelOperationSourcesAndReset) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  AnswerForm<TFormFilterARGB>(
      [](TFormFilterARGB* f) {
        EXPECT_EQ(f->Sources(), TFormFilterARGB::kIdentity);
        EXPECT_FALSE(f->ButtonReset->isEnabled());
        for (const QComboBox* list : f->Lists) {
          ASSERT_EQ(list->count(), 12);
          EXPECT_EQ(list->itemText(8), QStringLiteral("0"));
          EXPECT_EQ(list->itemText(11), QStringLiteral("255 - (R + G + B) / 3"));
        }
        const int previews = f->PreviewCount;
        Choose(f->Lists[0], 8);
        for (int i = 1; i < 4; ++i) Choose(f->Lists[size_t(i)], 11);
        EXPECT_EQ(f->Sources(), (std::array<int, 4>{8, 11, 11, 11}));
        EXPECT_TRUE(f->ButtonReset->isEnabled());
        // Each of the four choices previews at once, without waiting for a release or a timer.
        EXPECT_EQ(f->PreviewCount, previews + 4);
        f->ButtonReset->click();
        EXPECT_EQ(f->Sources(), TFormFilterARGB::kIdentity);
        EXPECT_TRUE(f->ButtonReset->isEnabled());  // until the next choice
        EXPECT_EQ(f->PreviewCount, previews + 5);
        // Channel 2 is already the source after the reset, so this changes no mapping. It is still
        // a choice by the user, which makes the dialog look at the mapping again, find the
        // identity and disable the button.
        Choose(f->Lists[2], 2);
        EXPECT_FALSE(f->ButtonReset->isEnabled());
        // Leaves a mapping that is not the identity, {0, 1, 6, 3}, for the next opening to show
        // although this one is cancelled.
        Choose(f->Lists[2], 6);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindChannelOp);
  // The mapping is kept and previewed as the dialog opens.
  AnswerForm<TFormFilterARGB>(
      [](TFormFilterARGB* f) {
        EXPECT_EQ(f->Sources(), (std::array<int, 4>{0, 1, 6, 3}));
        EXPECT_EQ(f->PreviewCount, 1);
      },
      shim::mrCancel);
  // The script above has not run yet; it runs in the repeat below. Clearing the counter here makes
  // the 1 it expects stand for the preview at opening alone.
  FormFilterARGB->PreviewCount = 0;
  RepeatLastFilter();
}

TEST_F(ColorDialogs, AmplificationPercentsClipAndResetOneChannel) {
  struct Row {
    int r, g, b;
  };
  // Covers the neutral setting, both ends of the range and a value that clips partway: at 250
  // percent 102 becomes 255 and brighter values stay there.
  const Row rows[] = {{100, 100, 100}, {300, 100, 0}, {0, 250, 300}};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.r) + " " + std::to_string(row.g) + " " + std::to_string(row.b));
    TMDIChild* w = MakeDoc(false);
    ASSERT_NE(w, nullptr);
    const int i32 = w->ac->Core()->ActiveIndex();
    const std::vector<uint64_t> before = LayerPixels(w, i32);
    AnswerForm<TFormFilterChannel>(
        [&](TFormFilterChannel* f) {
          // From the second round on this also shows that the bars return to 100, as the round
          // before may have left them elsewhere.
          for (const QSlider* s : f->TrackBars) EXPECT_EQ(s->value(), 100);
          f->TrackBars[0]->setValue(row.r);
          f->TrackBars[1]->setValue(row.g);
          f->TrackBars[2]->setValue(row.b);
          EXPECT_EQ(f->Values[0]->text(), QString::number(row.r) + QStringLiteral(" %"));
        },
        shim::mrOk);
    FilterMenuCommand(kFilterKindChannelAmp);
    const std::vector<uint64_t> after = LayerPixels(w, i32);
    ASSERT_EQ(after.size(), before.size());
    // A sample is enough, as every pixel goes through the same sum.
    for (size_t i = 0; i < before.size(); i += 97) {
      const auto channel = [](uint64_t v, int shift) { return int((v >> shift) & 0xFF); };
      // Integer arithmetic, cut before the clip: 33 at 250 percent is 82, not 82.5 or 83.
      const auto scaled = [](int c, int percent) { return std::min(255, c * percent / 100); };
      EXPECT_EQ(channel(after[i], 24), channel(before[i], 24));
      EXPECT_EQ(channel(after[i], 16), scaled(channel(before[i], 16), row.r)) << i;
      EXPECT_EQ(channel(after[i], 8), scaled(channel(before[i], 8), row.g)) << i;
      EXPECT_EQ(channel(after[i], 0), scaled(channel(before[i], 0), row.b)) << i;
    }
    CloseAll();
  }

  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  AnswerForm<TFormFilterChannel>(
      [](TFormFilterChannel* f) {
        for (QSlider* s : f->TrackBars) s->setValue(200);
        // Counted after the three sliders have moved, so the difference is the reset's own single
        // preview.
        const int previews = f->PreviewCount;
        f->Resets[1]->click();
        EXPECT_EQ(f->TrackBars[0]->value(), 200);
        EXPECT_EQ(f->TrackBars[1]->value(), 100);
        EXPECT_EQ(f->TrackBars[2]->value(), 200);
        EXPECT_EQ(f->Values[1]->text(), QStringLiteral("100 %"));
        EXPECT_EQ(f->PreviewCount, previews + 1);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindChannelAmp);
}

// ---- Levels ----

TEST_F(ColorDialogs, LevelGammaOfTheMidHandle) {
  struct Row {
    double black, mid, white, gamma;
  };
  // With r = (mid - black) / (white - black + 1), gamma is 2r in the lower half and 8 (r - 0.5) +
  // 1 in the upper. So 64 / 256 gives 0.5 and 192 / 256 gives 3. Around the centre gamma is held
  // at exactly 1: for 0 to 255 that covers handles whose whole part is 127, 128 or 129.
  const Row rows[] = {
      {0, 128, 255, 1.0},
      {0, 64, 255, 0.5},
      {0, 192, 255, 3.0},
      {0, 127, 255, 1.0},
      {0, 129.9, 255, 1.0},
      {0, 126.9, 255, 2.0 * 126.9 / 256.0},          // two below the centre's whole part
      {0, 130, 255, (130.0 / 256.0 - 0.5) * 8.0 + 1.0},  // two above it
      {0, 255, 255, (255.0 / 256.0 - 0.5) * 8.0 + 1.0},
      {100, 101, 200, 2.0 / 101.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.black) + " " + std::to_string(r.mid) + " " + std::to_string(r.white));
    EXPECT_NEAR(TFormFilterLevel::Gamma(r.black, r.mid, r.white), r.gamma, 1e-12);
  }
}

TEST_F(ColorDialogs, LevelOpensResetWithTheCountedHistogram) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  // A plain count of the active layer: three counts per visible pixel.
  std::vector<uint64_t> all(256, 0);
  {
    const kelm::CDizovLayer* l = w->ac->Core()->LayerAt(w->ac->Core()->ActiveIndex());
    for (int y = 0; y < l->Height(); ++y) {
      for (int x = 0; x < l->Width(); ++x) {
        const uint32_t v = l->img32.PixelGet(x, y).Value();
        // Fully transparent pixels are left out, whatever colour they hold.
        if ((v >> 24) == 0) continue;
        ++all[(v >> 16) & 0xFF];
        ++all[(v >> 8) & 0xFF];
        ++all[v & 0xFF];
      }
    }
  }
  // The tallest bin sets the scale of the drawn columns. The division below needs at least one
  // visible pixel in the layer.
  const uint64_t most = *std::max_element(all.begin(), all.end());
  AnswerForm<TFormFilterLevel>(
      [&](TFormFilterLevel* f) {
        EXPECT_EQ(f->EditLow->text(), QStringLiteral("0"));
        EXPECT_EQ(f->EditMid->text(), QStringLiteral("128"));
        EXPECT_EQ(f->EditHigh->text(), QStringLiteral("255"));
        EXPECT_EQ(f->EditLow2->text(), QStringLiteral("0"));
        EXPECT_EQ(f->EditHigh2->text(), QStringLiteral("255"));
        EXPECT_TRUE(f->LabelGamma->text().endsWith(QStringLiteral(": 1.00"))) << f->LabelGamma->text().toStdString();
        EXPECT_EQ(f->ComboBoxHist->currentIndex(), 0);
        EXPECT_EQ(f->Histogram().histAll, all);
        // Each column a bin, black from the bottom, the tallest the full height.
        kelm::CImageViewWin32& view = f->HistogramView();
        ASSERT_EQ(view.Width(), 256);
        ASSERT_EQ(view.Height(), 100);
        for (int x = 0; x < 256; ++x) {
          int black = 0;
          for (int y = 0; y < 100; ++y) black += view.PixelGet(x, y).Value() == 0xFF000000u ? 1 : 0;
          // One pixel is added to each column, so an empty bin still shows one black pixel, a bin
          // half as tall as the highest shows 51, and the highest is held at 100 instead of 101.
          const int height = std::min(100, int(100.0 * double(all[size_t(x)]) / double(most)) + 1);
          EXPECT_EQ(black, height) << "column " << x;
        }
        // The bars at their design places; the handle arrows' tips at trunc(v 256 / 255 - 4) + 4.
        EXPECT_EQ(f->InputBar().Rect().x, 44);
        EXPECT_EQ(f->InputBar().Rect().y, 108);
        EXPECT_EQ(f->OutputBar().Rect().y, 136);
        EXPECT_EQ(f->InputBar().Rect().width, 256);
        // For 128 the formula gives trunc(124.5) + 4 = 128, so column 128 holds the black tip and
        // column 127 beside it is still white.
        EXPECT_EQ(f->InputBar().PixelGet(int(128 * 256.0 / 255.0 - 4) + 4, 2).Value(), 0xFF000000u);
        EXPECT_EQ(f->InputBar().PixelGet(int(128 * 256.0 / 255.0 - 4) + 3, 2).Value(), 0xFFFFFFFFu);
        // The output bar runs from black to white.
        const uint32_t dark = f->OutputBar().Background().PixelGet(0, 10).Value();
        const uint32_t light = f->OutputBar().Background().PixelGet(255, 10).Value();
        EXPECT_LT(dark & 0xFF, 4u);
        EXPECT_GT(light & 0xFF, 250u);
        // Moved handles are back at the next opening.
        f->InputBar().SetPosForce(TFormFilterLevel::kBlack, 30.0);
        f->OutputBar().SetPosForce(TFormFilterLevel::kOutWhite, 30.0);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindLevel);
  AnswerForm<TFormFilterLevel>(
      [](TFormFilterLevel* f) {
        EXPECT_EQ(f->InputBar().Pos(TFormFilterLevel::kBlack), 0.0);
        EXPECT_EQ(f->OutputBar().Pos(TFormFilterLevel::kOutWhite), 255.0);
      },
      shim::mrCancel);
  RepeatLastFilter();
}

TEST_F(ColorDialogs, LevelHandlesKeepTheirRules) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  const int yIn = TFormFilterLevel::kInputTop + 10, yOut = TFormFilterLevel::kOutputTop + 10;
  AnswerForm<TFormFilterLevel>(
      [&](TFormFilterLevel* f) {
        struct Row {
          double mid;
          const char* label;
        };
        // The mouse reaches values of 255 / 256 steps: 63.75, 127.5 and 129.48 here.
        const Row rows[] = {{64, "0.50"}, {127.5, "1.00"}, {129.5, "1.00"}, {64, "0.50"}};
        for (const Row& r : rows) {
          // The drag starts wherever the previous row left the handle, so the rows build on one
          // another. One pixel is 255 / 256 of a value, which is what the tolerance of 1.0 below
          // allows for.
          Drag(f, LevelX(f->InputBar().Pos(TFormFilterLevel::kMid)), yIn, LevelX(r.mid), yIn);
          EXPECT_NEAR(f->InputBar().Pos(TFormFilterLevel::kMid), r.mid, 1.0);
          EXPECT_TRUE(f->LabelGamma->text().endsWith(QString::fromLatin1(r.label))) << f->LabelGamma->text().toStdString();
        }
        // Sets 192 exactly, which the mouse cannot reach, and needs UpdateControl to bring the
        // label up to date.
        f->InputBar().SetPosForce(TFormFilterLevel::kMid, 192.0);
        f->UpdateControl();
        EXPECT_TRUE(f->LabelGamma->text().endsWith(QStringLiteral(": 3.00"))) << f->LabelGamma->text().toStdString();
        // The black handle stops one short of the mid, which re-centres at every step: the
        // press at 0 centres it at 127.5, the first move stops black at 126.5.
        const int previews = f->PreviewCount;
        Press(f, LevelX(0), yIn);
        EXPECT_EQ(f->InputBar().Pos(TFormFilterLevel::kMid), 127.5);
        MoveHeld(f, LevelX(255), yIn);
        // The pointer asks for about 254, but black may not pass mid - 1 = 126.5. The mid handle
        // then moves to the new centre, (126.5 + 255) / 2 = 190.75, and so gamma stays at 1.00.
        EXPECT_EQ(f->InputBar().Pos(TFormFilterLevel::kBlack), 126.5);
        EXPECT_EQ(f->InputBar().Pos(TFormFilterLevel::kMid), 190.75);
        EXPECT_TRUE(f->LabelGamma->text().endsWith(QStringLiteral("1.00")));
        // Each further move gains half of what is left: black goes to 189.75, then 221.375, toward
        // 253, where the mid would be 254. It comes very close without reaching it, so the edit
        // field shows the whole part 252.
        for (int i = 0; i < 40; ++i) MoveHeld(f, LevelX(255), yIn);
        Release(f, LevelX(255), yIn);
        EXPECT_GT(f->InputBar().Pos(TFormFilterLevel::kBlack), 252.9);
        EXPECT_LT(f->InputBar().Pos(TFormFilterLevel::kBlack), 253.0);
        EXPECT_GT(f->InputBar().Pos(TFormFilterLevel::kMid), 253.9);
        EXPECT_EQ(f->EditLow->text(), QStringLiteral("252"));
        // Unlike the colour balance bars, this dialog previews at each event of a drag.
        EXPECT_EQ(f->PreviewCount, previews + 43);  // press, 41 moves, release
        // The output handles may cross.
        Drag(f, LevelX(255), yOut, LevelX(50), yOut);
        Drag(f, LevelX(0), yOut, LevelX(200), yOut);
        EXPECT_GT(f->OutputBar().Pos(TFormFilterLevel::kOutBlack), f->OutputBar().Pos(TFormFilterLevel::kOutWhite));
        EXPECT_EQ(f->EditLow2->text(), QString::number(int(f->OutputBar().Pos(TFormFilterLevel::kOutBlack))));
        EXPECT_EQ(f->EditHigh2->text(), QString::number(int(f->OutputBar().Pos(TFormFilterLevel::kOutWhite))));
        // A move without a drag changes nothing and previews nothing.
        const int still = f->PreviewCount;
        MoveFree(f, LevelX(10), yIn);
        EXPECT_EQ(f->PreviewCount, still);
        // A click outside both bars moves no handle but refreshes and previews.
        const double black = f->InputBar().Pos(TFormFilterLevel::kBlack);
        Press(f, 2, 2);
        Release(f, 2, 2);
        EXPECT_EQ(f->InputBar().Pos(TFormFilterLevel::kBlack), black);
        // One preview for the press and one for the release, although neither touched a handle.
        EXPECT_EQ(f->PreviewCount, still + 2);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindLevel);
}

TEST_F(ColorDialogs, LevelHistogramChoiceRedrawsWithoutAPreview) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  AnswerForm<TFormFilterLevel>(
      [](TFormFilterLevel* f) {
        EXPECT_EQ(f->ComboBoxHist->itemText(1), QStringLiteral("RGB"));
        // The combined view is black on white, the three channels are added on dark grey.
        const auto count = [f](uint32_t colour) {
          int n = 0;
          for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 256; ++x) n += f->HistogramView().PixelGet(x, y).Value() == colour ? 1 : 0;
          }
          return n;
        };
        EXPECT_GT(count(0xFFFFFFFFu), 0);
        EXPECT_EQ(count(0xFF404040u), 0);
        const int previews = f->PreviewCount;
        Choose(f->ComboBoxHist, 1);
        EXPECT_EQ(f->PreviewCount, previews);
        EXPECT_EQ(count(0xFFFFFFFFu), 0);
        EXPECT_GT(count(0xFF404040u), 0);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindLevel);
  // The choice stays; the object window's call chooses before the dialog shows.
  for (const int channel : {-1, 0, 1}) {
    SCOPED_TRACE(channel);
    // -1 leaves the list as it stands, so the expected index is read before the dialog opens. In
    // the first round that is the 1 chosen above.
    const int want = channel == -1 ? FormFilterLevel->ComboBoxHist->currentIndex() : channel;
    AnswerForm<TFormFilterLevel>([&](TFormFilterLevel* f) { EXPECT_EQ(f->ComboBoxHist->currentIndex(), want); },
                                 shim::mrCancel);
    FilterLevelExecute(channel);
  }
}

// ---- Tone curve ----

TEST_F(ColorDialogs, ToneCurveMouseEditsAnchors) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  const int left = TFormFilterTonecurve::kViewLeft, top = TFormFilterTonecurve::kViewTop;
  AnswerForm<TFormFilterTonecurve>(
      [&](TFormFilterTonecurve* f) {
        // A reference to the form's live curves, so every check below sees the state after the
        // latest event.
        kelm::CToneCurve& c = f->Curves();
        EXPECT_TRUE(f->ComboBoxCh->isEnabled());
        EXPECT_EQ(c.Curve(0).Count(), 2);
        const auto points = [&] { return c.Curve(0).ControlPoints(); };
        // The two end anchors, kept as the state that the curve must return to once an inner
        // anchor has been removed.
        const auto identity = points();
        struct Row {
          const char* name;
          int x, y;
          Qt::MouseButton button;
          int count;  // anchors after the click
        };
        // Editor pixels: (0, 255) and (255, 0) are the end anchors.
        const Row rows[] = {
            {"right click on the lower end", 0, 255, Qt::RightButton, 2},
            {"right click on the upper end", 255, 0, Qt::RightButton, 2},
            {"left click beyond 7 px", 128, 40, Qt::LeftButton, 2},
            {"left click on the line adds", 128, 127, Qt::LeftButton, 3},
            {"right click on the inner anchor removes it", 128, 127, Qt::RightButton, 2},
        };
        for (const Row& r : rows) {
          SCOPED_TRACE(r.name);
          const int previews = f->PreviewCount;
          Press(f, left + r.x, top + r.y, r.button);
          Release(f, left + r.x, top + r.y, r.button);
          EXPECT_EQ(c.Curve(0).Count(), r.count);
          // Press and release together make one preview, even when the click changed no anchor.
          EXPECT_EQ(f->PreviewCount, previews + 1);
          if (r.count == 2) {
            EXPECT_EQ(points(), identity);
          }
        }
        // Editing red, then the master chosen and the mouse moved: red, green, blue follow it.
        Choose(f->ComboBoxCh, 1);
        // (64, 191) lies on the line, so the press adds an anchor to the red curve and the drag
        // lifts its output from 64 to 105. Green stays on the identity, as an edit of one colour
        // is not shared.
        Drag(f, left + 64, top + 191, left + 64, top + 150);
        EXPECT_EQ(c.Curve(1).Count(), 3);
        EXPECT_NE(c.Curve(1).ControlPoints(), c.Curve(0).ControlPoints());
        EXPECT_EQ(c.Curve(2).ControlPoints(), identity);
        Choose(f->ComboBoxCh, 0);
        EXPECT_NE(c.Curve(1).ControlPoints(), c.Curve(0).ControlPoints());  // the choice alone copies nothing
        // Hovering without a button is enough to copy the master, and it does so over the red
        // edit. The curves are therefore back on the identity, which the cursor positions below
        // count on.
        MoveFree(f, left + 200, top + 200);
        for (int i = 1; i < 4; ++i) EXPECT_EQ(c.Curve(i).ControlPoints(), c.Curve(0).ControlPoints()) << i;
        // The cursor tells anchors, the line and the rest apart.
        MoveFree(f, left + 0, top + 255);
        EXPECT_EQ(f->cursor().shape(), Qt::SizeAllCursor);
        // 100 + 155 = 255 puts this point on the line; (100, 20) further down is far from both the
        // line and the anchors.
        MoveFree(f, left + 100, top + 155);
        EXPECT_EQ(f->cursor().shape(), Qt::CrossCursor);
        MoveFree(f, left + 100, top + 20);
        EXPECT_EQ(f->cursor().shape(), Qt::ArrowCursor);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindTonecurve);
  // Every opening starts from the identity on the master.
  AnswerForm<TFormFilterTonecurve>(
      [](TFormFilterTonecurve* f) {
        EXPECT_EQ(f->Curves().Channel(), 0);
        EXPECT_EQ(f->ComboBoxCh->currentIndex(), 0);
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(f->Curves().Curve(i).IsIdentity()) << i;
      },
      shim::mrCancel);
  RepeatLastFilter();
}

TEST_F(ColorDialogs, ToneCurveOnAnEightBitLayerFollowsTheMaster) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  int i8 = -1;
  {
    std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
    kelm::CDizovEngine* e = w->ac->Core();
    for (int i = 0; i < e->LayerNum(); ++i) {
      if (e->LayerAt(i)->Is8Bpp()) i8 = i;
    }
    ASSERT_GE(i8, 0);
    // The 8-bit layer is made active and the sole selected one before the dialog opens, because
    // the channel list is enabled or disabled by what it finds then.
    e->SetActive(i8);
    e->SetActiveSelected({i8});
  }
  const std::vector<uint64_t> before = LayerPixels(w, i8);
  std::vector<std::vector<double>> tables;
  AnswerForm<TFormFilterTonecurve>(
      [&](TFormFilterTonecurve* f) {
        EXPECT_FALSE(f->ComboBoxCh->isEnabled());
        EXPECT_FALSE(f->LabelEdit->isEnabled());
        EXPECT_EQ(f->ComboBoxCh->currentText(), QStringLiteral("RGB"));
        const int x = TFormFilterTonecurve::kViewLeft + 128, y = TFormFilterTonecurve::kViewTop + 127;
        // Moves the new anchor to (138, 177), which is input 138 with output 78, so the layer gets
        // darker.
        Drag(f, x, y, x + 10, y + 50);
        // Taken while the dialog is open and kept outside the script for the direct call further
        // down.
        tables = f->Tables();
      },
      shim::mrOk);
  FilterMenuCommand(kFilterKindTonecurve);
  const std::vector<uint64_t> after = LayerPixels(w, i8);
  ASSERT_EQ(tables.size(), 4u);
  EXPECT_NE(after, before);
  EXPECT_FALSE(FormFilterTonecurve->Curves().Curve(0).IsIdentity());
  // The same master with identity colour curves gives the same layer.
  UndoOnce(w);
  EXPECT_EQ(LayerPixels(w, i8), before);
  std::vector<double> identity;
  // A newly made curve is the identity; its table stands in for red, green and blue.
  kelm::CInputOutputCurve().GetCurve16(identity);
  std::vector<double> r = identity, g = identity, b = identity;
  // Equal pixels show that the colour curves, which followed the master in the dialog, have no
  // effect on an 8-bit layer.
  kelm::CorvanFilter::ToneCurve16(w->ac, tables[0].data(), r.data(), g.data(), b.data(), nullptr);
  EXPECT_EQ(LayerPixels(w, i8), after);
}

TEST_F(ColorDialogs, ToneCurveIdentityOkStillRecordsAStep) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  const auto before = Pixels(w);
  const int steps = UndoCount(w);
  // The empty script presses OK without touching a curve. Neutral colour balance and zero
  // chromatic offsets record nothing, but here a step is added even though the pixels stay the
  // same.
  AnswerForm<TFormFilterTonecurve>([](TFormFilterTonecurve*) {}, shim::mrOk);
  FilterMenuCommand(kFilterKindTonecurve);
  EXPECT_EQ(UndoCount(w), steps + 1);
  EXPECT_EQ(UndoCaption(w), "");
  EXPECT_EQ(Pixels(w), before);
}

}  // namespace
}  // namespace app_test
