// The grid settings and the comic panel division, offscreen through the scripted dialog seam:
// the page shown at OK decides the grid's unit and its values are clamped, the resets, and the
// panel division's counts, sketch and remembered gaps.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <string>

#include "app/document/canvas_commands.h"
#include "app/dialogs/grid_set_win.h"
#include "app/dialogs/koma_div_win.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_grid.h"
#include "dizov/model/dizov_system.h"
#include "platform/dialogs.h"
#include "platform/up_down.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/app/typing.h"

namespace app_test {
namespace {

using PageLayoutDialogs = MdiFixture;
using LayoutGrid = kelm::CDizovGrid;

// The program's one live grid, returned by reference. Whatever a case stores stays there for the
// next, so each case first sets the values it depends on.
LayoutGrid& LayoutTheGrid() { return kelm::AM()->system->grid; }

// The members are in the order they are used: before prepares the grid, script acts on the open
// form, result closes it, and after looks at what was stored.
struct LayoutGridCase {
  const char* name;
  std::function<void(LayoutGrid&)> before;
  std::function<void(TFormGridSet*)> script;  // the form as it opened: check it, then change it
  int result;
  std::function<void(const LayoutGrid&)> after;
};

TEST_F(PageLayoutDialogs, GridSettingsOpenOnTheUnitAndStoreThePageShownAtOk) {
  using G = LayoutGrid;
  // Each setter also makes its own unit the current one, so SetGridPixel comes last and the dialog
  // opens on the pixel page. The cm and division values set before it are kept, and let a case see
  // whether another page's values were touched.
  const auto pixel40 = [](G& g) {
    g.SetGridCm(2, 3);
    g.SetGridDiv(5, 6);
    g.SetGridPixel(40, 50);
    g.SetSubdiv(7);
    g.SetPixelGridUnit(8);
  };
  const LayoutGridCase cases[] = {
      {"cm page confirmed unchanged switches the unit", pixel40,
       [](TFormGridSet* f) {
         EXPECT_EQ(f->PageControl->currentIndex(), TFormGridSet::kTabPixel);
         EXPECT_EQ(f->EditWidthCm->text(), "2.00");
         EXPECT_EQ(f->EditHeightCm->text(), "3.00");
         f->PageControl->setCurrentIndex(TFormGridSet::kTabCm);
       },
       shim::mrOk,
       [](const G& g) {
         EXPECT_EQ(g.Unit(), G::UNIT_CM);
         EXPECT_DOUBLE_EQ(g.CmX(), 2.0);
         EXPECT_DOUBLE_EQ(g.CmY(), 3.0);
         // Storing the cm page changes the unit but leaves the pixel size where it was, ready for
         // a switch back.
         EXPECT_EQ(g.PixelX(), 40);
       }},
      {"seven subdivisions open on 7; pixels clamped to 5 and 1000", pixel40,
       [](TFormGridSet* f) {
         EXPECT_EQ(f->ComboBoxDiv->currentText(), "7");
         EXPECT_EQ(f->EditWidthPixel->text(), "40");
         EXPECT_EQ(f->UpDownZoom->Position(), 8);
         EXPECT_EQ(f->EditZoom->text(), "8");
         TypeText(f->EditWidthPixel, "3");
         TypeText(f->EditHeightPixel, "2000");
         // The lists of counts start at 1, so index 2 means 3 subdivisions, and index 31 in the
         // division case further down means 32.
         f->ComboBoxDiv->setCurrentIndex(2);
       },
       shim::mrOk,
       [](const G& g) {
         EXPECT_EQ(g.Unit(), G::UNIT_PIXEL);
         EXPECT_EQ(g.PixelX(), 5);
         EXPECT_EQ(g.PixelY(), 1000);
         EXPECT_EQ(g.Subdiv(), 3);
       }},
      {"a pixel size that is no number keeps grid and subdivisions, not the emphasis", pixel40,
       [](TFormGridSet* f) {
         // One unreadable width holds back the whole pixel page, the height and the subdivisions
         // included. The emphasis belongs to no single page and is stored all the same.
         TypeText(f->EditWidthPixel, "abc");
         f->ComboBoxDiv->setCurrentIndex(0);
         TypeText(f->EditZoom, "32");
       },
       shim::mrOk,
       [](const G& g) {
         EXPECT_EQ(g.PixelX(), 40);
         EXPECT_EQ(g.PixelY(), 50);
         EXPECT_EQ(g.Subdiv(), 7);
         EXPECT_EQ(g.PixelGridUnit(), 32);
       }},
      {"cm clamped to 0.1 and 100",
       [](G& g) { g.SetGridCm(2, 3); },
       [](TFormGridSet* f) {
         EXPECT_EQ(f->PageControl->currentIndex(), TFormGridSet::kTabCm);
         // Typing accepts numbers outside the range and only storing limits them, so 0.05 becomes
         // 0.1 and 150 becomes 100.
         TypeText(f->EditWidthCm, "0.05");
         TypeText(f->EditHeightCm, "150");
       },
       shim::mrOk,
       [](const G& g) {
         EXPECT_EQ(g.Unit(), G::UNIT_CM);
         EXPECT_DOUBLE_EQ(g.CmX(), 0.1);
         EXPECT_DOUBLE_EQ(g.CmY(), 100.0);
       }},
      {"a division grid opens on its page",
       [](G& g) { g.SetGridDiv(4, 9); },
       [](TFormGridSet* f) {
         EXPECT_EQ(f->PageControl->currentIndex(), TFormGridSet::kTabDiv);
         EXPECT_EQ(f->ComboBoxWidthDiv->currentText(), "4");
         EXPECT_EQ(f->ComboBoxHeightDiv->currentText(), "9");
         f->ComboBoxWidthDiv->setCurrentIndex(31);
       },
       shim::mrOk,
       [](const G& g) {
         EXPECT_EQ(g.Unit(), G::UNIT_DIV);
         EXPECT_EQ(g.DivX(), 32);
         EXPECT_EQ(g.DivY(), 9);
       }},
      {"cancel stores nothing, not even the emphasis", pixel40,
       [](TFormGridSet* f) {
         TypeText(f->EditWidthPixel, "90");
         TypeText(f->EditZoom, "64");
         f->PageControl->setCurrentIndex(TFormGridSet::kTabDiv);
       },
       shim::mrCancel,
       [](const G& g) {
         EXPECT_EQ(g.Unit(), G::UNIT_PIXEL);
         EXPECT_EQ(g.PixelX(), 40);
         EXPECT_EQ(g.PixelGridUnit(), 8);
       }},
  };
  for (const LayoutGridCase& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutGrid& grid = LayoutTheGrid();
    c.before(grid);
    // Has to be queued before GridSet, which opens the dialog and runs the script before it
    // returns. That is also why holding the case by reference is fine.
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormGridSet);
      c.script(FormGridSet);
      return c.result;
    });
    GridSet();
    c.after(grid);
  }
}

// The values are set straight on the controls without opening the dialog, all different from the
// defaults, so that any field a button resets can be told from one it leaves alone.
TEST_F(PageLayoutDialogs, GridResetsTouchOnlyTheirPage) {
  TFormGridSet* f = FormGridSet;
  f->EditWidthPixel->setText("300");
  f->EditHeightPixel->setText("400");
  f->EditWidthCm->setText("5.00");
  f->EditHeightCm->setText("6.00");
  f->ComboBoxDiv->setCurrentIndex(6);
  f->UpDownZoom->SetPosition(100);
  f->ButtonResetCm->click();
  EXPECT_EQ(f->EditWidthCm->text(), "1.0");
  EXPECT_EQ(f->EditHeightCm->text(), "1.0");
  // The emphasis is shared by the pages, so the cm button resets it too. It is raised to 100 again
  // below to show that the pixel button does the same.
  EXPECT_EQ(f->UpDownZoom->Position(), 8);
  EXPECT_EQ(f->ComboBoxDiv->currentIndex(), 6);  // the subdivisions are the pixel page's
  EXPECT_EQ(f->EditWidthPixel->text(), "300");
  f->UpDownZoom->SetPosition(100);
  f->ButtonResetPixel->click();
  EXPECT_EQ(f->EditWidthPixel->text(), "100");
  EXPECT_EQ(f->EditHeightPixel->text(), "100");
  EXPECT_EQ(f->ComboBoxDiv->currentIndex(), 0);
  EXPECT_EQ(f->UpDownZoom->Position(), 8);
  EXPECT_EQ(f->EditWidthCm->text(), "1.0");
  // The emphasis stays within 2..256 however it is typed or stepped.
  TypeText(f->EditZoom, "1");
  // A typed number below 2 is refused and the old 8 stays. It is not raised to 2.
  EXPECT_EQ(f->UpDownZoom->Position(), 8);
  f->UpDownZoom->SetPosition(256);
  PressUpDown(f->UpDownZoom, true);
  EXPECT_EQ(f->UpDownZoom->Position(), 256);
}

// The script types counts while the dialog is open, and the sketch is read after it has closed. It
// therefore has to end with 3 rows and 2 columns, the division that the pixel checks expect.
TEST_F(PageLayoutDialogs, PanelDivisionNeedsMoreThanOnePanelAndSketchesIt) {
  TFormKomaDiv* f = FormKomaDiv;
  struct {
    const char* rows;
    const char* columns;
    bool ok;
  } const counts[] = {{"1", "1", false}, {"2", "1", true}, {"1", "2", true}, {"3", "2", true}};
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    // Design values: two rows, one column.
    EXPECT_TRUE(f->BitBtnOk->isEnabled());
    for (const auto& c : counts) {
      SCOPED_TRACE(std::string(c.rows) + " x " + c.columns);
      TypeText(f->EditRow, c.rows);
      TypeText(f->EditColumn, c.columns);
      EXPECT_EQ(f->BitBtnOk->isEnabled(), c.ok);
    }
    // The arrows do the same: down to one row disables, up again enables.
    TypeText(f->EditColumn, "1");
    PressUpDown(f->UpDownRow, false);
    // The last count in the table left 3 rows, so two steps down reach 1. With one column that is
    // a single panel, which is nothing to divide.
    PressUpDown(f->UpDownRow, false);
    EXPECT_EQ(f->UpDownRow->Position(), 1);
    EXPECT_FALSE(f->BitBtnOk->isEnabled());
    PressUpDown(f->UpDownColumn, true);
    EXPECT_TRUE(f->BitBtnOk->isEnabled());
    // Three rows by two columns: a frame, two lines across, one down.
    TypeText(f->EditRow, "3");
    TypeText(f->EditColumn, "2");
    return shim::mrCancel;
  });
  EXPECT_EQ(f->Run(), shim::mrCancel);
  // The form keeps its sketch after closing, also on Cancel, so the last drawing can still be
  // read.
  const kelm::CImageViewWin32& s = f->Sketch();
  ASSERT_EQ(s.Width(), TFormKomaDiv::kSketchWidth);
  ASSERT_EQ(s.Height(), TFormKomaDiv::kSketchHeight);
  const auto black = [&s](int x, int y) { return s.PixelGet(x, y).Value() == 0xFF000000u; };
  // A row or column counts only if every pixel in it is black. A line crossing it blackens just
  // the pixels where they meet, so rows and columns can be counted apart.
  int fullRows = 0, fullColumns = 0;
  for (int y = 0; y < s.Height(); ++y) {
    bool all = true;
    for (int x = 0; x < s.Width(); ++x) all = all && black(x, y);
    fullRows += all;
  }
  for (int x = 0; x < s.Width(); ++x) {
    bool all = true;
    for (int y = 0; y < s.Height(); ++y) all = all && black(x, y);
    fullColumns += all;
  }
  EXPECT_EQ(fullRows, 2 + 2);     // the frame's top and bottom, and y = 26 and 53
  EXPECT_EQ(fullColumns, 2 + 1);  // the frame's sides and x = 37
  // The counts alone don't say where the lines are. These points do: 80 / 3 is 26, 160 / 3 is 53
  // and 75 / 2 is 37 in whole numbers, each probed 10 pixels in from the frame.
  EXPECT_TRUE(black(10, 80 / 3) && black(10, 160 / 3) && black(75 / 2, 10));
  EXPECT_FALSE(black(10, 10));
}

// The first opening takes the gaps from the system settings. After OK the form's own values win
// over them, until the button for the initial values fetches the settings again.
TEST_F(PageLayoutDialogs, PanelGapsStartFromTheEnvironmentThenKeepTheLastUsed) {
  kelm::CDizovSystem* s = kelm::AM()->system;
  s->frameMarginX = 4;
  s->frameMarginY = 12;
  s->frameMarginUnit = 1;
  TFormKomaDiv* f = FormKomaDiv;
  const auto expectGaps = [f](const char* x, const char* y, int unit) {
    EXPECT_EQ(f->EditFrameMarginX->text(), x);
    EXPECT_EQ(f->EditFrameMarginY->text(), y);
    EXPECT_EQ(f->ComboBoxFrameMarginUnit->currentIndex(), unit);
  };
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    expectGaps("4", "12", 1);
    TypeText(f->EditFrameMarginX, "9");
    // Moves the unit away from the stored 1, so the second opening can show that the unit is
    // remembered along with the gap.
    f->ComboBoxFrameMarginUnit->setCurrentIndex(0);
    return shim::mrOk;
  });
  f->Run();
  s->frameMarginX = 5;  // the environment changed meanwhile: the dialog keeps its own
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    expectGaps("9", "12", 0);
    f->ButtonInit->click();
    // The button reads the settings as they are now, so the gap is 5 and not the 4 of the first
    // opening, and the unit returns to 1.
    expectGaps("5", "12", 1);
    return shim::mrCancel;
  });
  f->Run();
}

}  // namespace
}  // namespace app_test
