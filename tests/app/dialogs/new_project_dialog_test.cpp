// The new-project dialog and one page's page-number shift, offscreen: a new project made through
// the scripted dialog, the settings written field by field with text that is no number stopping
// its step, the paper rows and units, and the live page-number shift within -1000..1000 mm.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>

#include <functional>
#include <string>

#include "app/dialogs/new_project_win.h"
#include "app/dialogs/nombre_adjust_win.h"
#include "app/windows/project/form_project.h"
#include "app/frame/main_form.h"
#include "kelm/ui/project_view.h"
#include "platform/dialogs.h"
#include "platform/up_down.h"
#include "tests/app/open_save_fixture.h"
#include "tests/app/typing.h"

namespace app_test {
namespace {

using NewProjectDialog = OpenSaveFixture;

// QComboBox emits activated only for a user's action, so setCurrentIndex alone would move the row
// without reaching a handler of that signal. The index is set first so that a handler reading
// currentIndex sees the new row.
void ProjectChoose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  Q_EMIT box->activated(index);  // as the user's choice
}

// Two answers are queued before the action runs: the first plays the new-project dialog, the
// second supplies the file name. Their order must match the order in which the action opens the
// dialogs.
TEST_F(NewProjectDialog, ANewProjectTakesThePageFormatAsShown) {
  const std::wstring file = Doc(L"book/book.vlps");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdWString(Doc(L"book"))));
  TFormNewProject* f = FormNewProject;
  shim::Dialogs::Push([f](shim::DialogRequest& r) {
    EXPECT_EQ(r.form, f);
    EXPECT_EQ(f->ComboBoxX->currentIndex(), 1);
    EXPECT_EQ(f->ComboBoxY->currentIndex(), 1);
    EXPECT_EQ(f->EditWidth->text(), "25.8");
    EXPECT_EQ(f->EditHeight->text(), "36.4");
    // Unit index 1 is centimetres, so at 600 dpi the width is 25.8 / 2.54 * 600 = 6094.49 and the
    // height 36.4 / 2.54 * 600 = 8598.43, both shown without the fraction.
    EXPECT_EQ(f->StatusText(), L"6094 * 8598 pixel");
    EXPECT_EQ(f->ComboBoxType->currentIndex(), 0);
    EXPECT_EQ(f->ComboBoxPageNum->currentText(), "8");
    EXPECT_EQ(f->ComboBoxPageBegin->currentText(), "1");
    EXPECT_EQ(f->ComboBoxFeed->currentText().toStdWString(), f->Str(0));
    EXPECT_FALSE(f->CheckBoxNombre->isChecked());
    EXPECT_EQ(f->ComboBoxLayer->count(), 4);
    // The list offers B4, A4 and A5; choosing A4 writes its size in cm.
    EXPECT_EQ(f->ComboBoxType->count(), TFormNewProject::kPaperRows);
    ProjectChoose(f->ComboBoxType, 1);
    EXPECT_EQ(f->EditWidth->text(), "21.0");
    EXPECT_EQ(f->EditHeight->text(), "29.8");
    // Back to row 0, because the checks after the action expect the B4 size and type 0 in the
    // project.
    ProjectChoose(f->ComboBoxType, 0);
    return shim::mrOk;
  });
  shim::Dialogs::Push([&file](shim::DialogRequest& r) {
    r.fileName = QString::fromStdWString(file);
    return 1;
  });
  MainForm->ActionFileProjectExecute(nullptr);
  const kelm::CDizovProjectView& v = *FormProject->projectView;
  EXPECT_EQ(v.path, file);
  EXPECT_DOUBLE_EQ(v.width, 25.8);
  EXPECT_DOUBLE_EQ(v.height, 36.4);
  EXPECT_EQ(v.unitx, 1);
  EXPECT_EQ(v.unity, 1);
  EXPECT_EQ(v.dpi, 600);
  EXPECT_EQ(v.type, 0);
  EXPECT_EQ(v.layer, 0);
  EXPECT_EQ(v.PageNum(), 8);
  EXPECT_EQ(v.begin, 1);
  EXPECT_EQ(v.dir, 0);
  EXPECT_FALSE(v.nombre);
  // A second view reads the file back, which shows that the values reached the disk and not just
  // the open project.
  kelm::CDizovProjectView back;
  bool missing = false;
  ASSERT_TRUE(back.Open(file, &missing));
  EXPECT_EQ(back.PageNum(), 8);
  EXPECT_DOUBLE_EQ(back.width, 25.8);
}

// Rows 3 to 5 are the spreads: the single page's width doubled at the same height, as 2 * 25.8 =
// 51.6 for row 3. A row outside 0..5 leaves both strings as the caller passed them, hence the "w"
// and "h" markers for 6 and -1.
TEST(NewProjectPaper, TheLookupKnowsTheSpreadsTheListDoesNotOffer) {
  const struct {
    int row;
    const char *width, *height;
  } rows[] = {{0, "25.8", "36.4"}, {1, "21.0", "29.8"}, {2, "18.2", "25.8"}, {3, "51.6", "36.4"},
              {4, "42.0", "29.8"}, {5, "36.4", "25.8"}, {6, "w", "h"},       {-1, "w", "h"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.row);
    std::string width = "w", height = "h";
    TFormNewProject::GetTemplateSize(width, height, r.row);
    EXPECT_EQ(width, r.width);
    EXPECT_EQ(height, r.height);
  }
}

// One run of the dialog: edit changes the fields while it is open, pages is handed to SetSetting
// as its first argument, and check looks at the view written afterwards.
struct ProjectSettingCase {
  const char* name;
  bool pages;
  std::function<void(TFormNewProject*)> edit;  // after InitTemplate, from the design values
  std::function<void(const kelm::CDizovProjectView&)> check;
};

TEST_F(NewProjectDialog, SettingsAreWrittenStepByStepUntilATextIsNoNumber) {
  // 3 and 5 are the values the loop below gives the view before the dialog runs, so finding them
  // again means that the page step wrote nothing.
  const auto untouchedPages = [](const kelm::CDizovProjectView& v) {
    EXPECT_EQ(v.PageNum(), 3);
    EXPECT_EQ(v.begin, 5);
  };
  const ProjectSettingCase cases[] = {
      {"all written", true, [](TFormNewProject* f) { f->ComboBoxPageNum->setCurrentText("12"); },
       [](const kelm::CDizovProjectView& v) {
         EXPECT_EQ(v.PageNum(), 12);
         EXPECT_EQ(v.begin, 1);
         EXPECT_DOUBLE_EQ(v.width, 25.8);
         EXPECT_EQ(v.dpi, 600);
         EXPECT_EQ(v.type, 0);
       }},
      {"page count no number: pages and first page kept, the rest written", true,
       [](TFormNewProject* f) {
         f->ComboBoxPageNum->setCurrentText("abc");
         f->ComboBoxFeed->setCurrentIndex(1);
         f->CheckBoxNombre->setChecked(true);
         f->ComboBoxLayer->setCurrentIndex(2);
       },
       [&](const kelm::CDizovProjectView& v) {
         // The first page "1" is a valid number, yet it is not written: it comes after the count
         // in the same step, and the bad count ends that step. The later steps still run.
         untouchedPages(v);
         EXPECT_EQ(v.dir, 1);
         EXPECT_TRUE(v.nombre);
         EXPECT_DOUBLE_EQ(v.width, 25.8);
         EXPECT_EQ(v.layer, 2);
       }},
      {"no pages at all is no count", true, [](TFormNewProject* f) { f->ComboBoxPageNum->setCurrentText("0"); },
       untouchedPages},
      {"a count without end is no count", true,
       [](TFormNewProject* f) { f->ComboBoxPageNum->setCurrentText("10000"); }, untouchedPages},
      {"without the count the first page is still written", false,
       [](TFormNewProject* f) {
         // With pages false the 40 is ignored and the view keeps its 3 pages, while the first page
         // changes from 5 to 2.
         f->ComboBoxPageNum->setCurrentText("40");
         f->ComboBoxPageBegin->setCurrentText("2");
       },
       [](const kelm::CDizovProjectView& v) {
         EXPECT_EQ(v.PageNum(), 3);
         EXPECT_EQ(v.begin, 2);
       }},
      {"height no number: the width stays written, height and resolution kept", true,
       [](TFormNewProject* f) {
         // Width, height and resolution are written in that order within one step. "x" stops it
         // after the width, so the valid 300 is never reached and the height stays at the 1024 set
         // by InitProject.
         f->EditWidth->setText("20");
         f->EditHeight->setText("x");
         f->ComboBoxDpi->setCurrentText("300");
       },
       [](const kelm::CDizovProjectView& v) {
         EXPECT_DOUBLE_EQ(v.width, 20.0);
         EXPECT_DOUBLE_EQ(v.height, 1024.0);
         EXPECT_EQ(v.dpi, 600 + 1);
         EXPECT_EQ(v.unitx, 1);  // the units after the stopped step are written
       }},
      {"a resolution of 0 is no resolution", true, [](TFormNewProject* f) { f->ComboBoxDpi->setCurrentText("0"); },
       [](const kelm::CDizovProjectView& v) {
         // The height precedes the resolution, so it is already written when the 0 is refused.
         EXPECT_DOUBLE_EQ(v.height, 36.4);
         EXPECT_EQ(v.dpi, 600 + 1);
       }},
      {"a typed width clears the paper row", true,
       [](TFormNewProject* f) { TypeText(f->EditWidth, "30"); },
       [](const kelm::CDizovProjectView& v) {
         EXPECT_EQ(v.type, -1);
         EXPECT_DOUBLE_EQ(v.width, 30.0);
       }},
      {"inch for the width alone: both units stored", true,
       [](TFormNewProject* f) {
         // Changing the unit converts the text of that direction only: 25.8 cm / 2.54 = 10.157,
         // shown as 10.16 inch, while the height remains in centimetres.
         ProjectChoose(f->ComboBoxX, 2);
         EXPECT_EQ(f->EditWidth->text(), "10.16");
         EXPECT_EQ(f->EditHeight->text(), "36.4");
       },
       [](const kelm::CDizovProjectView& v) {
         EXPECT_EQ(v.unitx, 2);
         EXPECT_EQ(v.unity, 1);
         EXPECT_DOUBLE_EQ(v.width, 10.16);
       }},
  };
  TFormNewProject* f = FormNewProject;
  for (const ProjectSettingCase& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::CDizovProjectView v;
    v.InitProject();
    v.SetPageNum(3);
    v.SetPageBegin(5);
    // One off the 600 shown in the dialog, so that a resolution left alone can be told from one
    // written.
    v.dpi = 601;
    // The cases share one form, so what an earlier case edited must be put back here. InitTemplate
    // restores the paper size and units; without it the "x" typed as a height would stop the next
    // case too.
    f->ComboBoxPageNum->setCurrentText("8");
    f->ComboBoxPageBegin->setCurrentText("1");
    f->ComboBoxDpi->setCurrentText("600");
    f->ComboBoxFeed->setCurrentIndex(0);
    f->CheckBoxNombre->setChecked(false);
    f->ComboBoxLayer->setCurrentIndex(0);
    f->InitTemplate();
    // The lambda holds c and f by reference, which is sound because Run calls it within the same
    // pass of the loop.
    shim::Dialogs::Push([&](shim::DialogRequest&) {
      c.edit(f);
      return shim::mrOk;
    });
    ASSERT_EQ(f->Run(), shim::mrOk);
    f->SetSetting(c.pages, &v);
    c.check(v);
  }
}

// The settings are saved and reopened through a file, shown in the dialog for the open project,
// and then partly carried into the dialog for the next new one.
TEST_F(NewProjectDialog, ProjectSettingsShowTheProjectAndReachTheNextNewProject) {
  kelm::CDizovProjectView p;
  p.InitProject();
  p.SetPageNum(20);
  p.SetPageBegin(3);
  p.dir = 1;
  p.nombre = true;
  p.unitx = 2;
  p.unity = 0;
  p.width = 8.5;
  p.height = 3000;
  p.dpi = 300;
  p.type = -1;
  p.path = Doc(L"twenty.vlps");
  ASSERT_TRUE(p.Save());
  ASSERT_TRUE(MainForm->OpenProject(p.path, false, false));
  FormProject->projectView->layer = 3;  // the project file keeps no layer kind
  TFormNewProject* f = FormNewProject;
  shim::Dialogs::Push([f](shim::DialogRequest&) {
    // The page count of an existing project is shown but cannot be edited here, and it is still 20
    // after OK.
    EXPECT_FALSE(f->ComboBoxPageNum->isEnabled());
    EXPECT_FALSE(f->LabelPageNum->isEnabled());
    EXPECT_EQ(f->ComboBoxPageNum->currentText(), "20");
    EXPECT_EQ(f->ComboBoxPageBegin->currentText(), "3");
    EXPECT_EQ(f->EditWidth->text(), "8.5");
    EXPECT_EQ(f->EditHeight->text(), "3000");
    EXPECT_EQ(f->ComboBoxX->currentIndex(), 2);
    EXPECT_EQ(f->ComboBoxY->currentIndex(), 0);
    EXPECT_EQ(f->ComboBoxType->currentIndex(), -1);
    EXPECT_EQ(f->ComboBoxLayer->currentIndex(), 3);
    EXPECT_TRUE(f->CheckBoxNombre->isChecked());
    // Each direction uses its own unit: 8.5 inch * 300 dpi = 2550, while unit index 0 is pixels
    // and leaves 3000 as it is.
    EXPECT_EQ(f->StatusText(), L"2550 * 3000 pixel");
    return shim::mrOk;
  });
  FormProject->ManagePropertyItemClick();
  EXPECT_EQ(FormProject->projectView->PageNum(), 20);
  // The next new project starts from these values, on B4 in cm.
  shim::Dialogs::Push([f](shim::DialogRequest&) {
    EXPECT_TRUE(f->ComboBoxPageNum->isEnabled());
    EXPECT_EQ(f->ComboBoxPageBegin->currentText(), "3");
    EXPECT_EQ(f->ComboBoxFeed->currentIndex(), 1);
    EXPECT_EQ(f->ComboBoxDpi->currentText(), "300");
    EXPECT_EQ(f->ComboBoxLayer->currentIndex(), 3);
    EXPECT_EQ(f->EditWidth->text(), "25.8");
    EXPECT_EQ(f->ComboBoxType->currentIndex(), 0);
    // Cancelling ends the action before a file name is asked for, so no second answer is queued.
    return shim::mrCancel;
  });
  MainForm->ActionFileProjectExecute(nullptr);
}

TEST_F(NewProjectDialog, PageNumberShiftIsLiveAndStopsAtAMetre) {
  // No project page is open in a window: the page changes, nothing is redrawn.
  kelm::CDizovPage page;
  TFormNombreAdjust* f = FormNombreAdjust;
  f->Initialize(&page);
  f->UpDownInside->SetPosition(0);
  f->UpDownUpper->SetPosition(0);
  TypeText(f->EditInsideMm, "12");
  TypeText(f->EditUpperMm, "-7");
  EXPECT_EQ(page.nombreAdjustX, 12);
  EXPECT_EQ(page.nombreAdjustY, -7);
  // Each row starts one step short of its limit and presses three times: 999 goes to 1000 and the
  // other two presses change nothing. The field pointer refers into page, so the live value is
  // checked along with the control.
  struct {
    shim::TUpDown* upDown;
    int start;
    bool up;
    int32_t* field;
    int end;
  } const arrows[] = {{f->UpDownInside, 999, true, &page.nombreAdjustX, 1000},
                      {f->UpDownUpper, -999, false, &page.nombreAdjustY, -1000}};
  for (const auto& a : arrows) {
    a.upDown->SetPosition(a.start);
    for (int i = 0; i < 3; ++i) PressUpDown(a.upDown, a.up);
    EXPECT_EQ(a.upDown->Position(), a.end);
    EXPECT_EQ(*a.field, a.end);
  }
  // Typed key by key, the position follows the text while it is in range: "500", not "5000".
  TypeText(f->EditInsideMm, "5000");
  EXPECT_EQ(page.nombreAdjustX, 500);
  // The form outlives the local page, so it must be detached before page goes out of scope. Typing
  // afterwards no longer reaches the page, which keeps its 500.
  f->Initialize(nullptr);
  TypeText(f->EditInsideMm, "3");
  EXPECT_EQ(page.nombreAdjustX, 500);
}

}  // namespace
}  // namespace app_test
