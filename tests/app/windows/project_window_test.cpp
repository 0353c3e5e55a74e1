// The project window, offscreen: a project opened from its file, pages made through scripted
// page dialogs and reopened after a restart, page documents focused rather than opened twice,
// thumbnails refreshed by a save, the window's settings, page numbers on open page documents,
// menu enabling and the warnings of failed project saves and missing pages.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/windows/project/form_page_add.h"
#include "app/windows/project/form_project.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_overlay.h"
#include "kelm/base/config_file.h"
#include "kelm/ui/project_view.h"
#include "tests/app/open_save_fixture.h"

namespace app_test {
namespace {

using D = kelm::NDialog;

class ProjectWindow : public OpenSaveFixture {
 protected:
  kelm::CDizovProjectView& P() { return *FormProject->projectView; }

  // A project of count empty pages of 200 x 300 pixels at 350 dpi, written to book.vlps.
  std::wstring WriteProject(int count) {
    kelm::CDizovProjectView p;
    p.InitProject();
    p.SetPageNum(count);
    p.width = 200;
    p.height = 300;
    p.dpi = 350;
    p.layer = 2;
    p.path = Doc(L"book.vlps");
    EXPECT_TRUE(p.Save());
    return p.path;
  }

  // Answers the next page dialog on the given tab (the name as the window proposed it).
  static void AnswerPageDialog(int tab, int preset = -1) {
    shim::Dialogs::Push([tab, preset](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormPageAdd);
      FormPageAdd->PageControl->setCurrentIndex(tab);
      if (preset >= 0) FormPageAdd->ComboBoxType->setCurrentIndex(preset);
      return shim::mrOk;
    });
  }

  bool Create(int index, int preset = -1) {
    P().current = index;
    AnswerPageDialog(TFormPageAdd::kTabNew, preset);
    return FormProject->EditPage(index);
  }
};

TEST_F(ProjectWindow, PagesMadeThroughThePageDialogAndReopened) {
  const std::wstring path = WriteProject(3);
  ASSERT_TRUE(MainForm->OpenProject(path, true, false));
  EXPECT_TRUE(FormProject->isVisible());
  ASSERT_EQ(P().PageNum(), 3);
  EXPECT_EQ(Windows(), 0);

  ASSERT_TRUE(Create(0));
  ASSERT_TRUE(Create(1));
  EXPECT_TRUE(std::filesystem::exists(QString::fromStdWString(Doc(L"0001.vlp")).toStdString()));
  EXPECT_TRUE(std::filesystem::exists(QString::fromStdWString(Doc(L"0002.vlp")).toStdString()));
  EXPECT_EQ(Windows(), 2);
  TMDIChild* second = MainForm->AC();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->ac->Core()->Width(), 200);
  EXPECT_EQ(second->ac->Core()->FileName(), Doc(L"0002.vlp"));
  EXPECT_TRUE(second->ProjectManaged());

  // Page 2 becomes a spread over page 3: the covered page opens nothing (no dialog is answered).
  P().current = 1;
  FormProject->PageSpreadItemClick();
  P().current = 2;
  EXPECT_FALSE(FormProject->EditPage(2));
  EXPECT_EQ(Windows(), 2);

  // A page already open is focused, not loaded again.
  P().current = 0;
  EXPECT_TRUE(FormProject->EditPage(0));
  EXPECT_EQ(Windows(), 2);
  ASSERT_NE(FormProject->FindChild(), nullptr);
  EXPECT_EQ(FormProject->FindChild()->ac->Core()->FileName(), Doc(L"0001.vlp"));
  std::vector<TMDIChild*> children{nullptr};
  FormProject->FindChildren(children);
  EXPECT_EQ(children.size(), 3u);  // appended after what was there

  // The project file as another process reads it after a restart.
  kelm::CDizovProjectView reread;
  bool missing = true;
  ASSERT_TRUE(reread.Open(path, &missing));
  EXPECT_FALSE(missing);
  ASSERT_EQ(reread.PageNum(), 3);
  EXPECT_EQ(reread.pages[0].filename, L"0001.vlp");
  EXPECT_EQ(reread.pages[1].filename, L"0002.vlp");
  EXPECT_EQ(reread.pages[2].filename, L"");
  EXPECT_TRUE(reread.pages[1].spread);

  CloseAll();
  FormProject->ManageCloseItemClick();
  EXPECT_FALSE(FormProject->isVisible());
  EXPECT_TRUE(P().IsClosed());
  ASSERT_TRUE(MainForm->OpenProject(path, false, false));
  EXPECT_EQ(P().pages[1].filename, L"0002.vlp");
  P().current = 1;
  EXPECT_TRUE(FormProject->EditPage(1));
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(MainForm->AC()->ac->Core()->FileName(), Doc(L"0002.vlp"));
}

TEST_F(ProjectWindow, ASaveFromThePageWindowRefreshesItsThumbnail) {
  ASSERT_TRUE(MainForm->OpenProject(WriteProject(2), false, false));
  ASSERT_TRUE(Create(0));
  TMDIChild* w = MainForm->AC();
  // Marks on the kept thumbnails: a re-read replaces them with the document's picture.
  const uint32_t kMark = 0xFF123456u;
  for (kelm::CDizovPage& page : P().pages) {
    page.sourceThumb.Resize(4, 4);
    page.sourceThumb.Fill(kelm::TBpp32::FromValue(kMark));
  }
  bool cancelled = false;
  // Saved elsewhere: no page names that path, nothing is re-read.
  ASSERT_TRUE(w->SaveCanvas(Doc(L"copy.vlp").c_str(), &cancelled, false));
  EXPECT_EQ(P().pages[0].sourceThumb.PixelGet(0, 0).Value(), kMark);
  ASSERT_TRUE(w->SaveCanvas(Doc(L"0001.vlp").c_str(), &cancelled, false));
  const kelm::CImage32& after = P().pages[0].sourceThumb;
  ASSERT_GT(after.Width(), 4);
  EXPECT_NE(after.PixelGet(after.Width() / 2, after.Height() / 2).Value(), kMark);
  EXPECT_EQ(P().pages[1].sourceThumb.PixelGet(0, 0).Value(), kMark);  // an empty page stays
}

TEST_F(ProjectWindow, MissingPagesAskAndCancelResetsTheProject) {
  kelm::CDizovProjectView p;
  p.SetPageNum(2);
  p.pages[0].filename = L"gone.vlp";
  p.path = Doc(L"lost.vlps");
  ASSERT_TRUE(p.Save());
  for (int answer : {D::RESULT_CANCEL, D::RESULT_OK}) {
    SCOPED_TRACE(answer);
    shim::Dialogs::ClearLog();
    FormProject->hide();
    shim::Dialogs::PushResult(answer);
    const bool opened = MainForm->OpenProject(p.path, false, false);
    const std::vector<std::wstring> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], MainForm->Str(12) + L"\n\n" + MainForm->Str(13));
    EXPECT_EQ(opened, answer == D::RESULT_OK);
    EXPECT_EQ(FormProject->isVisible(), answer == D::RESULT_OK);
    EXPECT_EQ(P().PageNum(), answer == D::RESULT_OK ? 2 : 0);
  }
}

TEST_F(ProjectWindow, AFailedProjectSaveWarnsOncePerCommand) {
  ASSERT_TRUE(MainForm->OpenProject(WriteProject(2), false, false));
  P().path = Doc(L"no-such-folder/book.vlps");
  P().current = 0;
  shim::Dialogs::ClearLog();
  shim::Dialogs::PushResult(D::RESULT_OK);
  FormProject->PageSpreadItemClick();
  const std::vector<std::wstring> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], MainForm->Str(46) + L"\n\n" + P().path);
}

TEST_F(ProjectWindow, SettingsKeepTheirRules) {
  struct Case {
    const char* name;
    bool left;
    int thumb;
    int digit;
    bool empty;
    int wantThumb, wantDigit;
    bool wantEmpty;
  };
  const Case cases[] = {
      {"no Left: nothing else read", false, 256, 3, true, 70, 4, false},
      {"a height outside the five", true, 120, 4, false, 70, 4, false},
      {"the largest", true, 256, 3, true, 256, 3, true},
      {"digits other than 3", true, 110, 5, false, 110, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::CConfigFile config;
    const char* s = TProjectWindowSettings::kSection;
    if (c.left) kelm::ConfigSetNum(config, s, "Left", 40);
    kelm::ConfigSetNum(config, s, "ProjectThumbSize", c.thumb);
    kelm::ConfigSetNum(config, s, "ExportDigit", c.digit);
    kelm::ConfigSetBool(config, s, "ProjectEmpty", c.empty);
    TProjectWindowSettings read;
    read.Load(config);
    EXPECT_EQ(read.placed, c.left);
    EXPECT_EQ(read.thumbSize, c.wantThumb);
    EXPECT_EQ(read.exportDigit, c.wantDigit);
    EXPECT_EQ(read.exportEmpty, c.wantEmpty);
  }
  // Through the window: saved and read back.
  FormProject->ResizeProjectThumb(256);
  FormProject->ManageExportDigitClick(3);
  FormProject->ManageExportEmptyItem->setChecked(true);
  kelm::CConfigFile config;
  FormProject->Settings().Save(config);
  TProjectWindowSettings read;
  read.Load(config);
  FormProject->ApplySettings(TProjectWindowSettings());
  EXPECT_EQ(P().rowHeight, 256);  // a default placement leaves the panel as it was
  FormProject->ResizeProjectThumb(70);
  FormProject->ApplySettings(read);
  EXPECT_TRUE(FormProject->restoreVisible);
  EXPECT_EQ(P().rowHeight, 256);
  EXPECT_FALSE(FormProject->ExportFourDigits());
  EXPECT_TRUE(FormProject->ExportEmpty());
  FormProject->ManageItemClick();
  EXPECT_TRUE(FormProject->ManageViewItems[0]->isChecked());
  EXPECT_FALSE(FormProject->ManageViewItems[4]->isChecked());
}

TEST_F(ProjectWindow, PageMenuEnabling) {
  ASSERT_TRUE(MainForm->OpenProject(WriteProject(1), false, false));
  P().current = 0;
  FormProject->PageItemClick();
  EXPECT_FALSE(FormProject->PageRemoveItem->isEnabled());
  EXPECT_TRUE(FormProject->PageCreateItem->isEnabled());
  EXPECT_FALSE(FormProject->PageClearItem->isEnabled());
  EXPECT_FALSE(FormProject->PageSpreadItem->isEnabled());  // a page alone in its row
  P().Insert(0, 2);
  P().pages[1].filename = L"x.vlp";
  P().pages[1].spread = true;
  P().current = 2;  // inside the spread of page 2
  FormProject->PageItemClick();
  EXPECT_TRUE(FormProject->PageRemoveItem->isEnabled());
  EXPECT_FALSE(FormProject->PageCreateItem->isEnabled());
  EXPECT_FALSE(FormProject->PageSpreadItem->isEnabled());
  P().current = 1;
  FormProject->PageItemClick();
  EXPECT_TRUE(FormProject->PageClearItem->isEnabled());
  EXPECT_TRUE(FormProject->PageSpreadItem->isChecked());
  // Clearing asks, then leaves the file's name off the page (the file itself is not touched).
  shim::Dialogs::PushResult(D::RESULT_OK);
  FormProject->PageClearItemClick();
  EXPECT_FALSE(P().pages[1].Exists());
  FormProject->PageItemClick();
  EXPECT_TRUE(FormProject->PageCreateItem->isEnabled());
}

TEST_F(ProjectWindow, PageNumbersOnOpenPageDocuments) {
  ASSERT_TRUE(MainForm->OpenProject(WriteProject(2), false, false));
  P().nombre = true;
  P().nombreInfo.nombreFont = L"DejaVu Sans";
  ASSERT_TRUE(Create(0, 1));  // the A4 preset adds the comic page
  ASSERT_TRUE(P().pages[0].comic);
  TMDIChild* w = FormProject->FindChild();
  ASSERT_NE(w, nullptr);
  kelm::CDizovEngineOverlay* overlays = w->ac->Core()->Overlay();
  ASSERT_EQ(overlays->OverlayNum(), 1);
  const int centreX = overlays->Overlay(0)->ofsX;
  FormProject->PageNombrePositionClick(1);  // outside: away from the centre
  ASSERT_EQ(overlays->OverlayNum(), 1);
  EXPECT_NE(overlays->Overlay(0)->ofsX, centreX);
  EXPECT_EQ(P().pages[0].nombrePos, 1);
  FormProject->PageNombreDisableItemClick();
  EXPECT_EQ(overlays->OverlayNum(), 0);
  FormProject->PageNombreDisableItemClick();
  EXPECT_EQ(overlays->OverlayNum(), 1);
  P().nombre = false;  // numbering off removes them
  FormProject->UpdateNombre(w);
  EXPECT_EQ(overlays->OverlayNum(), 0);
}

TEST_F(ProjectWindow, PsdExportOfEveryPageAndItsFailures) {
  ASSERT_TRUE(MainForm->OpenProject(WriteProject(3), false, false));
  ASSERT_TRUE(Create(0));
  P().pages[2].filename = L"notes.txt";  // not a page document: reported, never written
  {
    std::ofstream f(QString::fromStdWString(Doc(L"notes.txt")).toStdString());
    f << "x";
  }
  std::filesystem::create_directories(QString::fromStdWString(Doc(L"out")).toStdString());
  const std::wstring out = Doc(L"out/");
  auto chooseOut = [out](shim::DialogRequest& r) {
    r.fileName = QString::fromStdWString(out);
    return 1;
  };
  // Cancelled chooser: nothing asked after it.
  shim::Dialogs::PushResult(0);
  FormProject->ManageExportPSDItemClick();
  EXPECT_EQ(Boxes().size(), 0u);

  shim::Dialogs::ClearLog();
  shim::Dialogs::Push(chooseOut);
  shim::Dialogs::PushResult(shim::mrOk);      // PSD options
  shim::Dialogs::PushResult(D::RESULT_OK);    // the failed pages
  FormProject->ManageExportPSDItemClick();
  EXPECT_TRUE(std::filesystem::exists(QString::fromStdWString(Doc(L"out/0001.psd")).toStdString()));
  EXPECT_FALSE(std::filesystem::exists(QString::fromStdWString(Doc(L"out/0002.psd")).toStdString()));  // empty
  EXPECT_FALSE(std::filesystem::exists(QString::fromStdWString(Doc(L"out/0003.psd")).toStdString()));
  std::vector<std::wstring> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], MainForm->Str(46) + L"\n\n3");

  // The existing file asks first; Cancel writes nothing more.
  shim::Dialogs::ClearLog();
  shim::Dialogs::Push(chooseOut);
  shim::Dialogs::PushResult(D::RESULT_CANCEL);
  FormProject->ManageExportPSDItemClick();
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], FormProject->Str(0));
}

}  // namespace
}  // namespace app_test
