// The project window's page-number dialogs and project settings, offscreen: changes apply live
// to the open page's numbers, Cancel restores the kept values and numbers, OK stores and writes
// the project; text that is not a number stops the stored fields there.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QSpinBox>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/new_project_win.h"
#include "app/dialogs/nombre_adjust_win.h"
#include "app/windows/project/form_page_add.h"
#include "app/windows/project/form_project.h"
#include "app/windows/project/form_project_nombre.h"
#include "app/frame/form_registry.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_overlay.h"
#include "kelm/ui/project_view.h"
#include "platform/up_down.h"
#include "tests/app/open_save_fixture.h"
#include "tests/app/typing.h"

namespace app_test {
namespace {

class ProjectNombreWindow : public OpenSaveFixture {
 protected:
  kelm::CDizovProjectView& P() { return *FormProject->projectView; }

  // Two 200 x 300 pages numbered by the project; page 1 made as a comic page and left open.
  void OpenNumberedPage() {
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
    shim::Dialogs::Push([](shim::DialogRequest&) {
      FormPageAdd->PageControl->setCurrentIndex(TFormPageAdd::kTabNew);
      FormPageAdd->ComboBoxType->setCurrentIndex(1);  // a preset with its comic page
      return shim::mrOk;
    });
    ASSERT_TRUE(FormProject->EditPage(0));
    ASSERT_TRUE(P().pages[0].comic);
    ASSERT_EQ(Overlays()->OverlayNum(), 1);
  }
  kelm::CDizovEngineOverlay* Overlays() { return FormProject->FindChild()->ac->Core()->Overlay(); }
  std::pair<int, int> NumberAt() { return {Overlays()->Overlay(0)->ofsX, Overlays()->Overlay(0)->ofsY}; }

  // The project file as read again from disk.
  std::unique_ptr<kelm::CDizovProjectView> Reread() {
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
  const Case cases[] = {
      {"10.5 shows as 10 and is stored as 10", nullptr, nullptr, 10, 2},
      {"both numbers", "12", "5.9", 12, 5},
      {"a size that is not a number stops before the edge", "abc", "7", 10.5, 2},
      {"an edge that is not a number", "14", "x", 14, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P().nombreInfo.nombreSize = 10.5;
    P().nombreInfo.nombreEdgePixel = 2;
    P().nombreInfo.nombreAdjustX = 0;
    shim::Dialogs::Push([&c](shim::DialogRequest&) {
      EXPECT_EQ(FormProjectExport->ComboBoxPt->currentText(), QStringLiteral("10"));
      EXPECT_EQ(FormProjectExport->ComboBoxEdge->currentText(), QStringLiteral("2"));
      EXPECT_FALSE(FormProjectExport->ComboBoxEdge->isEnabled());  // no edge
      if (c.size != nullptr) FormProjectExport->ComboBoxPt->setCurrentText(QString::fromLatin1(c.size));
      if (c.edge != nullptr) FormProjectExport->ComboBoxEdge->setCurrentText(QString::fromLatin1(c.edge));
      FormProjectExport->UpDownInside->setValue(4);
      return shim::mrOk;
    });
    FormProject->ManageNombreItemClick();
    EXPECT_EQ(P().nombreInfo.nombreSize, c.wantSize);
    EXPECT_EQ(P().nombreInfo.nombreEdgePixel, c.wantEdge);
    EXPECT_EQ(P().nombreInfo.nombreAdjustX, 4);
    const std::unique_ptr<kelm::CDizovProjectView> saved = Reread();
    EXPECT_EQ(saved->nombreInfo.nombreSize, c.wantSize);
    EXPECT_EQ(saved->nombreInfo.nombreAdjustX, 4);
  }
  // The menu item is there only while the project numbers its pages.
  for (bool on : {true, false}) {
    P().nombre = on;
    FormProject->ManageItemClick();
    EXPECT_EQ(FormProject->ManageNombreItem->isEnabled(), on);
  }
}

// Pixels of the preview as the dialog shows it: grey ground, dark digits, white edge pixels.
struct NombrePreviewCount {
  int grey = 0, dark = 0, white = 0, darkRight = 0;
};
NombrePreviewCount CountNombrePreview() {
  const QImage shown = FormProjectExport->PaintBox->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
  NombrePreviewCount c;
  EXPECT_EQ(shown.size(), QSize(TFormProjectExport::kPreviewWidth, TFormProjectExport::kPreviewHeight));
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) {
      const QRgb v = shown.pixel(x, y) & 0xFFFFFFu;
      c.grey += v == 0x808080u;
      c.white += v == 0xFFFFFFu;
      const bool dark = qGray(shown.pixel(x, y)) < 0x40;
      c.dark += dark;
      c.darkRight += dark && x >= shown.width() / 2;
    }
  return c;
}

TEST_F(ProjectNombreWindow, PreviewShowsFontAndEdgeNotSize) {
  OpenNumberedPage();
  shim::Dialogs::Push([](shim::DialogRequest&) {
    TFormProjectExport* f = FormProjectExport;
    // The digits at 6 pt and 600 dpi over the grey ground, no edge.
    const NombrePreviewCount plain = CountNombrePreview();
    EXPECT_EQ(f->PaintBox->pixmap().toImage().pixel(f->kPreviewWidth - 1, f->kPreviewHeight - 1) & 0xFFFFFFu,
              0x808080u);
    EXPECT_GT(plain.dark, 200);
    EXPECT_GT(plain.darkRight, 0);  // "0123456789" is wider than half the preview
    EXPECT_EQ(plain.white, 0);
    // A size typed is not the preview's: the same pixels.
    TypeText(f->ComboBoxPt->lineEdit(), QStringLiteral("22"));
    const NombrePreviewCount sized = CountNombrePreview();
    EXPECT_EQ(sized.dark, plain.dark);
    EXPECT_EQ(sized.grey, plain.grey);
    // The edge, then a wider edge: more white, the same digits inside it.
    f->CheckBoxEdge->click();
    const NombrePreviewCount edged = CountNombrePreview();
    EXPECT_GT(edged.white, 0);
    TypeText(f->ComboBoxEdge->lineEdit(), QStringLiteral("6"));
    const NombrePreviewCount wider = CountNombrePreview();
    EXPECT_GT(wider.white, edged.white);
    // A width that is not a number draws no edge.
    TypeText(f->ComboBoxEdge->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(CountNombrePreview().white, 0);
    f->CheckBoxEdge->click();
    EXPECT_EQ(CountNombrePreview().grey, plain.grey);
    return shim::mrCancel;
  });
  FormProject->ManageNombreItemClick();
}

TEST_F(ProjectNombreWindow, PageAdjustmentAppliesLiveAndRestoresOnCancel) {
  OpenNumberedPage();
  P().pages[0].nombrePos = 1;  // outside, where the adjustments count
  FormProject->UpdateNombre(FormProject->FindChild());
  const std::pair<int, int> before = NumberAt();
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
      // The binding side is the project's, not what the dialog was left at (1 after the first round).
      EXPECT_EQ(FormNewProject->ComboBoxFeed->currentIndex(), 0);
      EXPECT_TRUE(FormNewProject->CheckBoxNombre->isChecked());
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
    EXPECT_EQ(P().PageNum(), 2);
    EXPECT_EQ(P().begin, 3);
  }
}

}  // namespace
}  // namespace app_test
