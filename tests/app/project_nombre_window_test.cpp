// The project window's page-number dialogs and project settings, offscreen: changes apply live
// to the open page's numbers, Cancel restores the kept values and numbers, OK stores and writes
// the project; text that is not a number stops the stored fields there.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/new_project_win.h"
#include "app/dialogs/nombre_adjust_win.h"
#include "app/form_page_add.h"
#include "app/form_project.h"
#include "app/form_project_nombre.h"
#include "app/forms_stub.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_overlay.h"
#include "kelm/ui/project_view.h"
#include "platform/up_down.h"
#include "tests/app/open_save_fixture.h"
#include "tests/app/typing.h"

namespace app_test {
namespace {

// Drives the project, page-number and page windows through scripted dialogs and compares three
// states: the project in memory, the number drawn over the open page, and the project file read
// back. Each test first calls OpenNumberedPage, since P() and the overlay helpers need an open
// project with a page window. A test queues its answer with Dialogs::Push, then calls the menu
// handler that shows the dialog. The queued function runs inside that call, edits the form's
// controls, and returns OK or Cancel. What must hold while the dialog is up is therefore checked
// inside the function, and the outcome after the handler returns.
class ProjectNombreWindow : public OpenSaveFixture {
 protected:
  kelm::CDizovProjectView& P() { return *FormProject->projectView; }

  // Two 200 x 300 pages numbered by the project; page 1 made as a comic page and left open.
  void OpenNumberedPage() {
    // Serves only to write the file. OpenProject then loads it into the project window, and from
    // there on P() is the project under test, a separate object from p.
    kelm::CDizovProjectView p;
    p.InitProject();
    p.SetPageNum(2);
    p.width = 200;
    p.height = 300;
    p.dpi = 350;
    p.path = Doc(L"book.vlps");
    ASSERT_TRUE(p.Save());
    ASSERT_TRUE(MainForm->OpenProject(p.path, false, false));
    P().nombre = true;
    P().nombreInfo.nombreFont = L"DejaVu Sans";
    P().current = 0;
    // Queued before EditPage, which shows the page dialog and returns only once it has been
    // answered.
    shim::Dialogs::Push([](shim::DialogRequest&) {
      FormPageAdd->PageControl->setCurrentIndex(TFormPageAdd::kTabNew);
      FormPageAdd->ComboBoxType->setCurrentIndex(1);  // a preset with its comic page
      return shim::mrOk;
    });
    ASSERT_TRUE(FormProject->EditPage(0));
    ASSERT_TRUE(P().pages[0].comic);
    // NumberAt reads overlay 0, so the page number must be the only overlay on the page.
    ASSERT_EQ(Overlays()->OverlayNum(), 1);
  }
  kelm::CDizovEngineOverlay* Overlays() { return FormProject->FindChild()->ac->Core()->Overlay(); }
  std::pair<int, int> NumberAt() { return {Overlays()->Overlay(0)->ofsX, Overlays()->Overlay(0)->ofsY}; }

  // The project file as read again from disk.
  std::unique_ptr<kelm::CDizovProjectView> Reread() {
    // A fresh object, so the values come from the file and not from the project in memory. A
    // failed open is reported, but the object is still returned.
    auto r = std::make_unique<kelm::CDizovProjectView>();
    bool missing = false;
    EXPECT_TRUE(r->Open(P().path, &missing));
    return r;
  }
};

TEST_F(ProjectNombreWindow, SettingsApplyLiveAndCancelRestores) {
  OpenNumberedPage();
  const std::pair<int, int> before = NumberAt();
  std::pair<int, int> during;
  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.form, FormProjectExport);
    FormProjectExport->ComboBoxAlign->setCurrentIndex(1);  // outside
    FormProjectExport->UpdateControl();
    FormProjectExport->UpdateAdjust();
    EXPECT_EQ(P().nombreInfo.nombrePos, 1);
    // Taken while the dialog is still open; after Cancel the number is back at its old place.
    during = NumberAt();
    FormProjectExport->ComboBoxAlign->setCurrentIndex(3);  // hidden: no adjustments to edit
    FormProjectExport->UpdateControl();
    EXPECT_FALSE(FormProjectExport->UpDownInside->isEnabled());
    EXPECT_FALSE(FormProjectExport->LabelUpper->isEnabled());
    return shim::mrCancel;
  });
  FormProject->ManageNombreItemClick();
  EXPECT_NE(during, before);  // the open page followed the change at once
  EXPECT_EQ(P().nombreInfo.nombrePos, 0);
  EXPECT_EQ(NumberAt(), before);
  EXPECT_EQ(Reread()->nombreInfo.nombrePos, 0);  // Cancel wrote nothing
}

TEST_F(ProjectNombreWindow, SettingsStoredOnOk) {
  OpenNumberedPage();
  struct Case {
    const char* name;
    const char* size;  // typed; null leaves the box as shown
    const char* edge;
    double wantSize;
    int wantEdge;
  };
  // OK reads the size first, then the edge, and stops at the first text that is not a number. With
  // "abc" and "7" the size keeps 10.5 and the edge keeps 2, although 7 is valid; with "14" and "x"
  // the size is already 14 and only the edge stays 2. An edge of "5.9" loses its fraction and
  // becomes 5.
  const Case cases[] = {
      {"10.5 shows as 10 and is stored as 10", nullptr, nullptr, 10, 2},
      {"both numbers", "12", "5.9", 12, 5},
      {"a size that is not a number stops before the edge", "abc", "7", 10.5, 2},
      {"an edge that is not a number", "14", "x", 14, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set anew for each case, because the one before leaves its own numbers in the same project.
    // The half in 10.5 tells a size that was kept from one read back from the box, which shows 10.
    P().nombreInfo.nombreSize = 10.5;
    P().nombreInfo.nombreEdgePixel = 2;
    P().nombreInfo.nombreAdjustX = 0;
    shim::Dialogs::Push([&c](shim::DialogRequest&) {
      EXPECT_EQ(FormProjectExport->ComboBoxPt->currentText(), QStringLiteral("10"));
      EXPECT_EQ(FormProjectExport->ComboBoxEdge->currentText(), QStringLiteral("2"));
      EXPECT_FALSE(FormProjectExport->ComboBoxEdge->isEnabled());  // no edge
      // Both texts are set from code, which works on the disabled edge box too; OK still reads it,
      // as the stored 5 shows.
      if (c.size != nullptr) FormProjectExport->ComboBoxPt->setCurrentText(QString::fromLatin1(c.size));
      if (c.edge != nullptr) FormProjectExport->ComboBoxEdge->setCurrentText(QString::fromLatin1(c.edge));
      FormProjectExport->UpDownInside->setValue(4);
      return shim::mrOk;
    });
    FormProject->ManageNombreItemClick();
    EXPECT_EQ(P().nombreInfo.nombreSize, c.wantSize);
    EXPECT_EQ(P().nombreInfo.nombreEdgePixel, c.wantEdge);
    // Expected in all four cases: text that stops the size or the edge holds back neither the
    // adjustment nor the writing of the file.
    EXPECT_EQ(P().nombreInfo.nombreAdjustX, 4);
    const std::unique_ptr<kelm::CDizovProjectView> saved = Reread();
    EXPECT_EQ(saved->nombreInfo.nombreSize, c.wantSize);
    EXPECT_EQ(saved->nombreInfo.nombreAdjustX, 4);
  }
  // The menu item is there only while the project numbers its pages.
  for (bool on : {true, false}) {
    P().nombre = on;
    // Opening the Manage menu is what refreshes the item, so it is called after each change of the
    // flag.
    FormProject->ManageItemClick();
    EXPECT_EQ(FormProject->ManageNombreItem->isEnabled(), on);
  }
}

TEST_F(ProjectNombreWindow, PageAdjustmentAppliesLiveAndRestoresOnCancel) {
  OpenNumberedPage();
  P().pages[0].nombrePos = 1;  // outside, where the adjustments count
  // Moves the number to its outside place before the position is noted. Otherwise the change of
  // side alone could make the later comparison differ, even if the adjustments did nothing.
  FormProject->UpdateNombre(FormProject->FindChild());
  const std::pair<int, int> before = NumberAt();
  // Cancel goes first because it must leave everything as it was: the OK pass again expects the
  // dialog to start at 0 and the number to move away from the same position.
  for (int answer : {shim::mrCancel, shim::mrOk}) {
    SCOPED_TRACE(answer);
    std::pair<int, int> during;
    shim::Dialogs::Push([&](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormNombreAdjust);
      EXPECT_EQ(FormNombreAdjust->UpDownInside->Position(), 0);
      TypeText(FormNombreAdjust->EditInsideMm, QStringLiteral("5"));
      TypeText(FormNombreAdjust->EditUpperMm, QStringLiteral("-3"));
      EXPECT_EQ(P().pages[0].nombreAdjustX, 5);
      during = NumberAt();
      return answer;
    });
    FormProject->PageNombrePageAdjustItemClick();
    EXPECT_NE(during, before);
    const bool ok = answer == shim::mrOk;
    EXPECT_EQ(P().pages[0].nombreAdjustX, ok ? 5 : 0);
    EXPECT_EQ(P().pages[0].nombreAdjustY, ok ? -3 : 0);
    EXPECT_EQ(Reread()->pages[0].nombreAdjustX, ok ? 5 : 0);
    if (!ok) {
      EXPECT_EQ(NumberAt(), before);
    }
  }
}

TEST_F(ProjectNombreWindow, ProjectSettingsThroughTheNewProjectDialog) {
  OpenNumberedPage();
  // Feed index 1 is chosen below, so starting from 0 makes it a real change. The first page number
  // 3 must show in the dialog and survive both answers.
  P().dir = 0;
  P().begin = 3;
  for (int answer : {shim::mrCancel, shim::mrOk}) {
    SCOPED_TRACE(answer);
    shim::Dialogs::Push([answer](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormNewProject);
      EXPECT_EQ(FormNewProject->windowTitle(), FormProject->NStr(3));
      EXPECT_FALSE(FormNewProject->ComboBoxPageNum->isEnabled());
      EXPECT_EQ(FormNewProject->ComboBoxPageNum->currentText(), QStringLiteral("2"));
      EXPECT_EQ(FormNewProject->ComboBoxPageBegin->currentText(), QStringLiteral("3"));
      EXPECT_EQ(FormNewProject->EditWidth->text(), QStringLiteral("200"));
      EXPECT_EQ(FormNewProject->ComboBoxDpi->currentText(), QStringLiteral("350"));
      FormNewProject->ComboBoxFeed->setCurrentIndex(1);
      // Even a count typed here is not the settings' to write.
      FormNewProject->ComboBoxPageNum->setCurrentText(QStringLiteral("7"));
      return answer;
    });
    FormProject->ManagePropertyItemClick();
    const bool ok = answer == shim::mrOk;
    EXPECT_EQ(P().dir, ok ? 1 : 0);
    EXPECT_EQ(Reread()->dir, ok ? 1 : 0);
    // Still 2 after OK as well, although the dialog's box held 7 when it closed.
    EXPECT_EQ(P().PageNum(), 2);
    EXPECT_EQ(P().begin, 3);
  }
}

}  // namespace
}  // namespace app_test
