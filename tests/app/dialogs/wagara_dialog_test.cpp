// The Japanese pattern dialog through its Filter-menu entry: the tile each item gives its
// generator, the polka-dot density, the transparent ground, swapped and random colours, the
// previews the fake clock and the controls trigger, the colours taken anew at each opening, and
// OK as one undo step.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/filter_wagara_win.h"
#include "app/translation/window_text.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "kelm/fill/fill_pattern.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "tests/app/filter_dialog_fixture.h"
#include "tests/app/one_layer_doc.h"

namespace app_test {
namespace {

using WagaraDialog = DialogFixture;
using WgTile = kelm::CImageTile<kelm::CImage32, 128>;

// Runs each test through a script that AnswerForm queues and that works on the form once
// FilterMenuCommand has opened it. The queueing therefore comes before the command, and the
// colours, which the dialog reads at opening, are set before both. Inside a script the controls
// are moved by hand, and the result is read from Generate as a tile or from PreviewCount as a
// number of redraws. The last test looks at the document instead, comparing its pixels and undo
// count before and after.
std::vector<uint32_t> WgPixels(const WgTile& t) { return Image32PixelList(t); }

// Goes through the same tile type as the generated pattern, so both lists come from one routine in
// one order and can be compared with ==.
std::vector<uint32_t> WgPixels(const kelm::CImage32& image) {
  WgTile t;
  t.Copy(&image);
  return WgPixels(t);
}

// Values are 0xAARRGGBB. Call it before the menu command: a dialog already open keeps the colours
// it took.
void WgSetColours(uint32_t fore, uint32_t back) {
  kelm::AM()->control->SetColor(kelm::TBpp32::FromValue(fore));
  kelm::AM()->control->SetColorBG(kelm::TBpp32::FromValue(back));
}

TEST_F(WagaraDialog, ItemsGiveTheirGeneratorsTheSize) {
  WgSetColours(0xFF102030u, 0xFFF0E0D0u);
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  using W = kelm::CWagara;
  const kelm::TBpp32 p = kelm::TBpp32::FromValue(0xFF102030u), g = kelm::TBpp32::FromValue(0xFFF0E0D0u);
  struct Case {
    int item;
    int size;  // what the generator gets for the slider's 33
    // A lambda without captures converts to a plain function pointer, so generators with different
    // extra flags fit one signature.
    void (*make)(kelm::CImage32&, int, kelm::TBpp32, kelm::TBpp32);
  };
  // Items 4, 5 and 10 get half the slider value in whole numbers, 33 / 2 = 16, and the others get
  // the full 33. Items 4 and 5 share a generator and differ in one flag.
  const Case cases[] = {
      {0, 33, [](kelm::CImage32& i, int s, kelm::TBpp32 a, kelm::TBpp32 b) { W::Seigaiha(i, s, a, b, true); }},
      {4, 16, [](kelm::CImage32& i, int s, kelm::TBpp32 a, kelm::TBpp32 b) { W::Yagasuri(i, s, a, b, false, true); }},
      {5, 16, [](kelm::CImage32& i, int s, kelm::TBpp32 a, kelm::TBpp32 b) { W::Yagasuri(i, s, a, b, true, true); }},
      {10, 16, [](kelm::CImage32& i, int s, kelm::TBpp32 a, kelm::TBpp32 b) { W::Kikkou(i, s, a, b, true); }},
      {11, 33, [](kelm::CImage32& i, int s, kelm::TBpp32 a, kelm::TBpp32 b) { W::Ichimatsu(i, s, a, b); }},
      {15, 33, [](kelm::CImage32& i, int s, kelm::TBpp32 a, kelm::TBpp32 b) { W::Sayagata(i, s, a, b, true); }},
  };
  // The script captures locals by reference. They are still alive when it runs, because the
  // command that opens the form is given in this same function.
  AnswerForm<TFormFilterWagara>(
      [&](TFormFilterWagara* f) {
        // A failed ASSERT here leaves only the script, not the test; the form is then still closed
        // with Cancel.
        ASSERT_EQ(f->ComboBoxType->count(), TFormFilterWagara::kPatterns);
        for (int i = 0; i < f->ComboBoxType->count(); ++i) {
          EXPECT_EQ(f->ComboBoxType->itemText(i).toStdWString(), WagaraStr(i));
        }
        f->TrackBarSize->setValue(33);
        for (const Case& c : cases) {
          SCOPED_TRACE(c.item);
          f->ComboBoxType->setCurrentIndex(c.item);
          WgTile tile;
          // Setting the index is enough for Generate to draw the new item; neither a preview nor
          // the activated signal is needed first.
          f->Generate(tile, false);
          kelm::CImage32 expected;
          c.make(expected, c.size, p, g);
          EXPECT_EQ(WgPixels(tile), WgPixels(expected));
          // Checked apart from the pixels, so a failure tells a wrong size from a wrong drawing.
          EXPECT_EQ(TFormFilterWagara::GivenSize(c.item, 33), c.size);
        }
        // The density test's first check comes before it chooses an item and needs one without
        // density.
        f->ComboBoxType->setCurrentIndex(0);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindWagara);
}

TEST_F(WagaraDialog, DensityOnlyForPolkaDotsAndTheGroundBox) {
  WgSetColours(0xFF000000u, 0xFF80C0FFu);
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  AnswerForm<TFormFilterWagara>(
      [&](TFormFilterWagara* f) {
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the helper
        // emits it to make the form update its controls.
        const auto choose = [f](int item) {
          f->ComboBoxType->setCurrentIndex(item);
          Q_EMIT f->ComboBoxType->activated(item);
        };
        EXPECT_FALSE(f->TrackBarDens->isEnabled());
        choose(TFormFilterWagara::kPolkaDots);
        EXPECT_TRUE(f->TrackBarDens->isEnabled());
        f->TrackBarDens->setValue(70);
        choose(3);
        EXPECT_FALSE(f->TrackBarDens->isEnabled());
        // Disabling the slider must not reset it: 70 is still there for the return to the dots.
        EXPECT_EQ(f->TrackBarDens->value(), 70);
        choose(TFormFilterWagara::kPolkaDots);
        EXPECT_TRUE(f->TrackBarDens->isEnabled());

        // The ground between the dots: the background colour, or transparent 0 whatever it is.
        struct Case {
          bool transparent;
          uint32_t ground, absent;
        };
        // The order true, false makes each setChecked a real change from an unchecked start; a
        // check box signals nothing when its state stays the same, and the preview count would not
        // rise.
        for (const Case& c : {Case{true, 0u, 0xFF80C0FFu}, Case{false, 0xFF80C0FFu, 0u}}) {
          const int previews = f->PreviewCount;
          f->CheckBoxBG->setChecked(c.transparent);
          EXPECT_EQ(f->PreviewCount, previews + 1) << "at once";
          WgTile tile;
          f->Generate(tile, false);
          const std::vector<uint32_t> v = WgPixels(tile);
          // The dots are opaque black, 0xFF000000, which differs from transparent 0 in alpha, so
          // they are not counted as ground.
          EXPECT_GT(std::count(v.begin(), v.end(), c.ground), 0);
          EXPECT_EQ(std::count(v.begin(), v.end(), c.absent), 0);
        }
        choose(0);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindWagara);
}

TEST_F(WagaraDialog, SwapAndRandomColours) {
  WgSetColours(0xFF112233u, 0xFF445566u);
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  AnswerForm<TFormFilterWagara>(
      [&](TFormFilterWagara* f) {
        int previews = f->PreviewCount;
        f->ButtonSwap->click();
        EXPECT_EQ(f->ForeColor.Value(), 0xFF445566u);
        EXPECT_EQ(f->BackColor.Value(), 0xFF112233u);
        // The increment also moves the baseline on, so the count after the random clicks is
        // measured from here.
        EXPECT_EQ(f->PreviewCount, ++previews);
        // Alpha kept; a channel is 0..254.
        f->ForeColor = kelm::TBpp32::FromValue(0x80FFFFFFu);
        // Two different alphas show up a mix-up between the colours, and channels starting at 255
        // must all be replaced by the first click. Assigning the fields directly adds no preview.
        f->BackColor = kelm::TBpp32::FromValue(0x40FFFFFFu);
        bool varied = false;
        // 300 clicks draw 2 colours of 3 channels, 1800 values. If 255 could be drawn as often as
        // the rest, the chance of missing it every time would be (255/256)^1800, below 0.1 %.
        for (int i = 0; i < 300; ++i) {
          const uint32_t fore = f->ForeColor.Value();
          f->ButtonRandom->click();
          for (const kelm::TBpp32 c : {f->ForeColor, f->BackColor}) {
            EXPECT_NE(c.r, 255);
            EXPECT_NE(c.g, 255);
            EXPECT_NE(c.b, 255);
          }
          EXPECT_EQ(f->ForeColor.a, 0x80);
          EXPECT_EQ(f->BackColor.a, 0x40);
          // One click may draw the colour it replaces, so a single change in the whole run is
          // enough.
          varied = varied || f->ForeColor.Value() != fore;
        }
        EXPECT_TRUE(varied);
        EXPECT_EQ(f->PreviewCount, previews + 300);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindWagara);
  // Taken anew from the drawing and background colours at the next opening.
  WgSetColours(0xFF00FF00u, 0xFF0000FFu);
  // The first opening ended with alphas 0x80 and 0x40, so colours left over from it could not pass
  // for these opaque ones.
  AnswerForm<TFormFilterWagara>(
      [](TFormFilterWagara* f) {
        EXPECT_EQ(f->ForeColor.Value(), 0xFF00FF00u);
        EXPECT_EQ(f->BackColor.Value(), 0xFF0000FFu);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindWagara);
}

TEST_F(WagaraDialog, SizeChangesPreviewOnceRested) {
  TMDIChild* w = MakeDoc(false);
  ASSERT_NE(w, nullptr);
  AnswerForm<TFormFilterWagara>(
      [&](TFormFilterWagara* f) {
        const int opened = f->PreviewCount;
        // The timer handler is called by hand and time moves only through Advance, so the test
        // does not depend on real waiting.
        f->TimerUpdateTimer();
        EXPECT_EQ(f->PreviewCount, opened) << "nothing changed";
        f->TrackBarSize->setValue(60);
        EXPECT_EQ(f->PreviewCount, opened);
        Advance(200);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->PreviewCount, opened) << "at 200 ms";
        // The label follows the slider without waiting for the preview, which is still due here.
        EXPECT_EQ(f->findChild<QLabel*>(QStringLiteral("LabelSizeValue"))->text(), QStringLiteral("60"));
        Advance(1);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->PreviewCount, opened + 1) << "at 201 ms";
        // A long rest brings no second preview: the one change has been used up.
        Advance(1000);
        f->TimerUpdateTimer();
        EXPECT_EQ(f->PreviewCount, opened + 1) << "once";
        f->TrackBarSize->setValue(32);
      },
      shim::mrCancel);
  FilterMenuCommand(kFilterKindWagara);
}

TEST_F(WagaraDialog, OkLaysThePatternAsOneUndoStepAndCancelChangesNothing) {
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection);
    TMDIChild* w = MakeDoc(selection);
    ASSERT_NE(w, nullptr);
    const std::vector<uint64_t> before = Pixels(w);
    const int steps = UndoCount(w);
    // The swap makes a preview inside the dialog, so Cancel has something to take back.
    AnswerForm<TFormFilterWagara>([](TFormFilterWagara* f) { f->ButtonSwap->click(); }, shim::mrCancel);
    FilterMenuCommand(kFilterKindWagara);
    EXPECT_EQ(Pixels(w), before);
    EXPECT_EQ(UndoCount(w), steps);
    EXPECT_EQ(WorkNum(w), 0);
    // An empty script presses OK with the controls untouched. The document is still as it was
    // before the cancelled run, so the same baseline serves.
    AnswerForm<TFormFilterWagara>({}, shim::mrOk);
    FilterMenuCommand(kFilterKindWagara);
    EXPECT_NE(Pixels(w), before);
    EXPECT_EQ(UndoCount(w), steps + 1);
    EXPECT_EQ(WorkNum(w), 0);
    UndoOnce(w);
    EXPECT_EQ(Pixels(w), before);
    CloseAll();
  }
}

}  // namespace
}  // namespace app_test
