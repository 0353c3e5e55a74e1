// The project window's web-image and print exports and the PSD export's page range, offscreen:
// the web dialog's size rules and settings, the files each command writes (read back by Qt's
// image readers), the range, and print jobs recorded per page.
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/dialogs/print_out_win.h"
#include "app/windows/project/form_page_add.h"
#include "app/windows/project/form_project.h"
#include "app/windows/project/form_project_web.h"
#include "dizov/engine/engine.h"
#include "kelm/base/config_file.h"
#include "kelm/ui/project_view.h"
#include "kelm/win/print_out.h"
#include "tests/app/open_save_fixture.h"

namespace app_test {
namespace {

using WebD = kelm::NDialog;

bool WebFileExists(const std::wstring& path) {
  return std::filesystem::exists(QString::fromStdWString(path).toStdString());
}

// A printer that records its jobs: 600 dpi, a 4800 x 6000 page with 100-pixel strips (a
// 4600 x 5800 printable area); each job keeps the box of its pixels that are not white.
class RecordingPrinter : public kelm::IPrinterInfo, public kelm::IPrintSurface {
 public:
  struct Job {
    int begins = 0, blits = 0, ends = 0;
    bool grey = true, opaque = true;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;  // inked box, exclusive
  };
  kelm::TPrinterPage Page() const override { return {600, 600, 4800, 6000, 100, 100}; }
  bool BeginDoc() override {
    if (refuse) return false;
    jobs.emplace_back();
    jobs.back().begins = 1;
    return true;
  }
  void Blit(const kelm::CImage32& image, int x, int y) override { Record(image, x, y); }
  void Blit(const kelm::CImage32& image, int x, int y, int, int) override { Record(image, x, y); }
  void EndDoc() override { ++jobs.back().ends; }
  std::vector<Job> jobs;
  bool refuse = false;

 private:
  void Record(const kelm::CImage32& image, int x0, int y0) {
    Job& j = jobs.back();
    ++j.blits;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) {
        const uint32_t v = image.PixelGet(x, y).Value();
        j.grey = j.grey && (v & 0xFF) == ((v >> 8) & 0xFF) && (v & 0xFF) == ((v >> 16) & 0xFF);
        j.opaque = j.opaque && (v >> 24) == 0xFF;
        if (v == 0xFFFFFFFFu) continue;
        j.left = std::min(j.left, x0 + x);
        j.top = std::min(j.top, y0 + y);
        j.right = std::max(j.right, x0 + x + 1);
        j.bottom = std::max(j.bottom, y0 + y + 1);
      }
  }
};

class ProjectExportWindow : public OpenSaveFixture {
 protected:
  kelm::CDizovProjectView& P() { return *FormProject->projectView; }

  // Three pages of 200 x 300 at 350 dpi: pages 1 and 2 made through the page dialog, page 3
  // empty; written to book.vlps and opened.
  void OpenThreePages() {
    kelm::CDizovProjectView p;
    p.InitProject();
    p.SetPageNum(3);
    p.width = 200;
    p.height = 300;
    p.dpi = 350;
    p.layer = 2;
    p.path = Doc(L"book.vlps");
    ASSERT_TRUE(p.Save());
    ASSERT_TRUE(MainForm->OpenProject(p.path, false, false));
    for (int i : {0, 1}) {
      P().current = i;
      shim::Dialogs::Push([](shim::DialogRequest& r) {
        FormPageAdd->PageControl->setCurrentIndex(TFormPageAdd::kTabNew);
        return r.form == FormPageAdd ? shim::mrOk : shim::mrCancel;
      });
      ASSERT_TRUE(FormProject->EditPage(i));
    }
    std::filesystem::create_directories(QString::fromStdWString(Doc(L"out")).toStdString());
    shim::Dialogs::ClearLog();
  }

  // Queues the folder chooser's answer: the folder "out/".
  void ChooseOut() {
    const std::wstring out = Doc(L"out/");
    shim::Dialogs::Push([out](shim::DialogRequest& r) {
      r.fileName = QString::fromStdWString(out);
      return 1;
    });
  }

  // Queues the web dialog's answer after edit() sets its controls.
  static void AnswerWeb(std::function<void(TFormProjectWeb*)> edit, int result = shim::mrOk) {
    shim::Dialogs::Push([edit = std::move(edit), result](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormProjectWeb);
      edit(FormProjectWeb);
      return result;
    });
  }
};

TEST_F(ProjectExportWindow, WebDialogSizeRules) {
  TFormProjectWeb* f = FormProjectWeb;
  struct Case {
    const char* name;
    bool aspect;
    bool editHeight;  // typed into the height box instead of the width box
    const char* typed;
    const char* wantWidth;
    const char* wantHeight;
  };
  const Case cases[] = {
      {"above the maximum, the other follows", true, false, "9000", "5000", "5000"},
      {"above the maximum, alone", false, false, "9000", "5000", "512"},
      {"height typed, width follows", true, true, "800", "800", "800"},
      {"not an integer: nothing", true, false, "abc", "abc", "512"},
      {"below 1 stays for the export to clamp", true, false, "-3", "-3", "-3"},
      {"the maximum itself", true, true, "5000", "5000", "5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f->CheckBoxAspect->setChecked(c.aspect);
    f->ComboBoxWidth->setCurrentText(QStringLiteral("512"));
    f->ComboBoxHeight->setCurrentText(QStringLiteral("512"));
    QComboBox* box = c.editHeight ? f->ComboBoxHeight : f->ComboBoxWidth;
    box->setCurrentText(QString::fromLatin1(c.typed));
    if (c.editHeight)
      f->HeightChanged();
    else
      f->WidthChanged();
    EXPECT_EQ(f->ComboBoxWidth->currentText(), QString::fromLatin1(c.wantWidth));
    EXPECT_EQ(f->ComboBoxHeight->currentText(), QString::fromLatin1(c.wantHeight));
  }
  // Checking the proportions copies an integer width.
  f->CheckBoxAspect->setChecked(true);
  f->ComboBoxWidth->setCurrentText(QStringLiteral("1000"));
  f->ComboBoxHeight->setCurrentText(QStringLiteral("77"));
  f->CheckBoxAspectClick();
  EXPECT_EQ(f->ComboBoxHeight->currentText(), QStringLiteral("1000"));

  // JPEG is always colour: the depth box is disabled at colour; PNG enables it again.
  f->ComboBoxBpp->setCurrentIndex(TFormProjectWeb::kBppGrey);
  f->ComboBoxFormat->setCurrentIndex(TFormProjectWeb::kFormatJpeg);
  f->ComboBoxFormatSelect();
  EXPECT_FALSE(f->ComboBoxBpp->isEnabled());
  EXPECT_EQ(f->ComboBoxBpp->currentIndex(), TFormProjectWeb::kBppColor);
  f->ComboBoxFormat->setCurrentIndex(TFormProjectWeb::kFormatPng);
  f->ComboBoxFormatSelect();
  EXPECT_TRUE(f->ComboBoxBpp->isEnabled());
  ASSERT_EQ(f->ComboBoxBpp->count(), 2);
  EXPECT_EQ(f->ComboBoxBpp->itemText(1).toStdWString(), TFormProjectWeb::Str(1));
}

TEST_F(ProjectExportWindow, WebDialogSettings) {
  TFormProjectWeb* f = FormProjectWeb;
  const char* s = TFormProjectWeb::kSection;
  struct Case {
    const char* name;
    const char* width;
    bool square;
    bool sizesWritten;
  };
  const Case cases[] = {
      {"integers", "800", false, true},
      {"a width that is not a number keeps both sizes", "abc", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kelm::CConfigFile config;
    kelm::ConfigSetNum(config, s, "ExportWidth", 1);
    kelm::ConfigSetNum(config, s, "ExportHeight", 2);
    f->ComboBoxWidth->setCurrentText(QString::fromLatin1(c.width));
    f->ComboBoxHeight->setCurrentText(QStringLiteral("1500"));
    f->CheckBoxAspect->setChecked(c.square);
    f->SaveConfig(config);
    int32_t w = 0, h = 0;
    bool square = !c.square;
    ASSERT_TRUE(kelm::ConfigGetNum(config, s, "ExportWidth", w));
    ASSERT_TRUE(kelm::ConfigGetNum(config, s, "ExportHeight", h));
    ASSERT_TRUE(kelm::ConfigGetBool(config, s, "ExportSquare", square));
    EXPECT_EQ(w, c.sizesWritten ? 800 : 1);
    EXPECT_EQ(h, c.sizesWritten ? 1500 : 2);
    EXPECT_EQ(square, c.square);
    // Read back into the dialog (as at the next start).
    f->ComboBoxWidth->setCurrentText(QStringLiteral("0"));
    f->CheckBoxAspect->setChecked(!c.square);
    f->LoadConfig(config);
    EXPECT_EQ(f->ComboBoxWidth->currentText(), QString::number(w));
    EXPECT_EQ(f->ComboBoxHeight->currentText(), QString::number(h));
    EXPECT_EQ(f->CheckBoxAspect->isChecked(), c.square);
  }
  // No keys: the controls keep their values.
  f->ComboBoxWidth->setCurrentText(QStringLiteral("1000"));
  f->LoadConfig(kelm::CConfigFile());
  EXPECT_EQ(f->ComboBoxWidth->currentText(), QStringLiteral("1000"));
}

TEST_F(ProjectExportWindow, WebExportWritesFittedImages) {
  OpenThreePages();
  struct Case {
    const char* name;
    bool nombre;  // the project numbers its pages (these pages are no comic pages: no number shows)
    int format;
    int bpp;
    const char* width;
    const char* height;
    int first, last;
    std::vector<std::wstring> written;
    int qtFormat;  // of the first file
    int w, h;
  };
  const Case cases[] = {
      // 200 x 300 pages enlarged into 800 x 800; the empty third page is not written.
      {"grey PNG, all pages", true, TFormProjectWeb::kFormatPng, TFormProjectWeb::kBppGrey, "800", "800", 1, 3,
       {L"0001.png", L"0002.png"}, QImage::Format_Grayscale8, 533, 800},
      {"JPEG of page 2 alone, width clamped to 1", false, TFormProjectWeb::kFormatJpeg, TFormProjectWeb::kBppGrey, "0",
       "800", 2, 2, {L"0002.jpg"}, QImage::Format_RGB32, 1, 1},
      {"colour PNG, page 1", false, TFormProjectWeb::kFormatPng, TFormProjectWeb::kBppColor, "60", "6000", 1, 1,
       {L"0001.png"}, QImage::Format_ARGB32, 60, 90},
      {"a range that ends before it starts writes nothing", false, TFormProjectWeb::kFormatPng,
       TFormProjectWeb::kBppGrey, "800", "800", 2, 1, {}, 0, 0, 0},
      {"a size that is not a number ends the command", false, TFormProjectWeb::kFormatPng, TFormProjectWeb::kBppGrey,
       "x", "800", 1, 3, {}, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(QString::fromStdWString(Doc(L"out")).toStdString());
    std::filesystem::create_directories(QString::fromStdWString(Doc(L"out")).toStdString());
    shim::Dialogs::ClearLog();
    P().nombre = c.nombre;
    ChooseOut();
    AnswerWeb([&c](TFormProjectWeb* f) {
      // Each showing starts at grey PNG with the depth box enabled and the whole range.
      EXPECT_EQ(f->ComboBoxFormat->currentIndex(), TFormProjectWeb::kFormatPng);
      EXPECT_EQ(f->ComboBoxBpp->currentIndex(), TFormProjectWeb::kBppGrey);
      EXPECT_TRUE(f->ComboBoxBpp->isEnabled());
      EXPECT_EQ(f->UpDownBegin->value(), 1);
      EXPECT_EQ(f->UpDownTo->value(), 3);
      EXPECT_EQ(f->UpDownTo->maximum(), 3);
      EXPECT_EQ(f->CheckBoxNombre->isEnabled(), c.nombre);
      f->CheckBoxNombre->setChecked(true);
      f->ComboBoxFormat->setCurrentIndex(c.format);
      f->ComboBoxFormatSelect();
      if (f->ComboBoxBpp->isEnabled()) f->ComboBoxBpp->setCurrentIndex(c.bpp);
      f->ComboBoxWidth->setCurrentText(QString::fromLatin1(c.width));
      f->ComboBoxHeight->setCurrentText(QString::fromLatin1(c.height));
      f->UpDownBegin->setValue(c.first);
      f->UpDownTo->setValue(c.last);
    });
    FormProject->ManageExportWebItemClick();
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    EXPECT_TRUE(Boxes().empty());
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(QString::fromStdWString(Doc(L"out")).toStdString())) {
      (void)e;
      ++files;
    }
    EXPECT_EQ(files, int(c.written.size()));
    for (const std::wstring& name : c.written) EXPECT_TRUE(WebFileExists(Doc(L"out/" + name))) << QString::fromStdWString(name).toStdString();
    if (c.written.empty()) continue;
    const QImage image(QString::fromStdWString(Doc(L"out/" + c.written[0])));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.format(), QImage::Format(c.qtFormat));
    EXPECT_EQ(image.width(), c.w);
    EXPECT_EQ(image.height(), c.h);
    EXPECT_EQ(qGray(image.pixel(image.width() / 2, image.height() / 2)), 255);  // a blank page on white
  }
}

TEST_F(ProjectExportWindow, WebExportAsksBeforeOverwritingAndReportsFailedPages) {
  OpenThreePages();
  P().pages[2].filename = L"notes.txt";  // not a page document
  {
    std::ofstream f(QString::fromStdWString(Doc(L"notes.txt")).toStdString());
    f << "x";
  }
  // A JPEG of a page outside the range still makes the PNG export ask; Cancel writes nothing.
  { std::ofstream f(QString::fromStdWString(Doc(L"out/0003.jpg")).toStdString()); }
  ChooseOut();
  shim::Dialogs::PushResult(WebD::RESULT_CANCEL);
  FormProject->ManageExportWebItemClick();
  std::vector<std::wstring> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], FormProject->Str(1));
  EXPECT_FALSE(WebFileExists(Doc(L"out/0001.png")));

  // A cancelled dialog writes nothing either.
  shim::Dialogs::ClearLog();
  ChooseOut();
  shim::Dialogs::PushResult(WebD::RESULT_OK);
  AnswerWeb([](TFormProjectWeb*) {}, shim::mrCancel);
  FormProject->ManageExportWebItemClick();
  EXPECT_FALSE(WebFileExists(Doc(L"out/0001.png")));

  // Three-digit names (so nothing to overwrite); the unreadable page is reported once, after
  // the others are written.
  shim::Dialogs::ClearLog();
  FormProject->ManageExportDigitClick(3);
  ChooseOut();
  AnswerWeb([](TFormProjectWeb* f) { f->UpDownBegin->setValue(1); });
  shim::Dialogs::PushResult(WebD::RESULT_OK);
  FormProject->ManageExportWebItemClick();
  EXPECT_TRUE(WebFileExists(Doc(L"out/001.png")));
  EXPECT_TRUE(WebFileExists(Doc(L"out/002.png")));
  EXPECT_FALSE(WebFileExists(Doc(L"out/003.png")));
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], MainForm->Str(46) + L"\n\n3");
}

TEST_F(ProjectExportWindow, PsdExportWritesTheChosenRange) {
  OpenThreePages();
  struct Case {
    const char* name;
    int begin, to;
    std::vector<bool> written;  // 0001 .. 0003
  };
  const Case cases[] = {
      {"page 2 alone", 2, 2, {false, true, false}},
      {"the whole project (the empty page skipped)", 1, 3, {true, true, false}},
      {"an end before the start", 2, 1, {false, false, false}},
      {"outside the bounds: kept within them", 0, 9, {true, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(QString::fromStdWString(Doc(L"out")).toStdString());
    std::filesystem::create_directories(QString::fromStdWString(Doc(L"out")).toStdString());
    ChooseOut();
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormPSDOption);
      EXPECT_TRUE(FormPSDOption->RangeEnabled);
      EXPECT_EQ(FormPSDOption->RangeMin, 1);
      EXPECT_EQ(FormPSDOption->RangeMax, 3);
      EXPECT_EQ(FormPSDOption->RangeBegin, 1);
      EXPECT_EQ(FormPSDOption->RangeTo, 3);
      // Always merged, in grey, with layer colours forced and the halftone box offered.
      EXPECT_FALSE(FormPSDOption->CombineEnabled);
      EXPECT_TRUE(FormPSDOption->Choices.combine);
      EXPECT_EQ(FormPSDOption->Choices.depth, TFormPSDOption::kDepthGrey);
      EXPECT_TRUE(FormPSDOption->ColorEnabled);
      EXPECT_TRUE(FormPSDOption->Choices.forceColor);
      EXPECT_TRUE(FormPSDOption->HalftoneEnabled);
      EXPECT_TRUE(FormPSDOption->EditBegin->isEnabled());
      FormPSDOption->RangeBegin = c.begin;
      FormPSDOption->RangeTo = c.to;
      return shim::mrOk;
    });
    FormProject->ManageExportPSDItemClick();
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(WebFileExists(Doc(L"out/000" + std::to_wstring(i + 1) + L".psd")), c.written[i]) << i + 1;
  }
}

TEST_F(ProjectExportWindow, PrintMakesAJobPerPage) {
  OpenThreePages();
  // Page 1 inked black all over, so that its job shows where the page lands.
  P().current = 0;
  TMDIChild* first = FormProject->FindChild();
  ASSERT_NE(first, nullptr);
  kelm::CDizovLayer* layer = first->ac->Core()->ActiveLayer();
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->Type(), kelm::LAYER_1BPP);  // the page dialog's first preset
  for (int y = 0; y < 300; ++y)
    for (int x = 0; x < 200; ++x) layer->img1.PixelSet(x, y, kelm::TBpp1{1});
  layer->OnUpdate();
  layer->SetEdited(true);  // else a save over the file keeps the layer it holds
  bool cancelled = false;
  ASSERT_TRUE(first->SaveCanvas(Doc(L"0001.vlp").c_str(), &cancelled, false));

  // No printer: text 2 and nothing else is asked.
  FormProject->PrinterSource = [] { return TFormProject::TPrinter{}; };
  shim::Dialogs::PushResult(WebD::RESULT_OK);
  FormProject->ManageExportPrintItemClick();
  std::vector<std::wstring> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], FormProject->Str(2));
  EXPECT_EQ(shim::Dialogs::Pending(), 0);

  RecordingPrinter printer;
  FormProject->PrinterSource = [&printer] { return TFormProject::TPrinter{&printer, &printer}; };
  kelm::IPrinterInfo* const dialogPrinter = FormPrintOut->PrinterInfo;
  struct Case {
    const char* name;
    int rasterAnswer, printAnswer;
    bool empty;
    int position;
    size_t jobs;
  };
  const Case cases[] = {
      {"rasterize options cancelled", shim::mrCancel, shim::mrOk, false, 0, 0},
      {"print dialog cancelled", shim::mrOk, shim::mrCancel, false, 0, 0},
      {"the two pages with files, at the corner", shim::mrOk, shim::mrOk, false, 0, 2},
      {"empty pages too, centred", shim::mrOk, shim::mrOk, true, 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer.jobs.clear();
    FormProject->ManageExportEmptyItem->setChecked(c.empty);
    shim::Dialogs::Push([&c](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormRasterizeOption);
      // Pages print in grey; the colour and halftone choices are the user's.
      EXPECT_FALSE(FormRasterizeOption->ComboBoxBpp->isEnabled());
      EXPECT_EQ(FormRasterizeOption->ComboBoxBpp->currentIndex(), 1);
      EXPECT_TRUE(FormRasterizeOption->CheckBoxHalftone->isEnabled());
      return c.rasterAnswer;
    });
    if (c.rasterAnswer == shim::mrOk)
      shim::Dialogs::Push([&c](shim::DialogRequest& r) {
        EXPECT_EQ(r.form, FormPrintOut);
        // One copy, not to be changed; the project's printer and its first page previewed.
        EXPECT_EQ(FormPrintOut->UpDownNum->value(), 1);
        EXPECT_FALSE(FormPrintOut->UpDownNum->isEnabled());
        EXPECT_FALSE(FormPrintOut->EditNum->isEnabled());
        EXPECT_EQ(FormPrintOut->Info.printPixelW, 4600);
        // 200 x 300 at 350 dpi printed at 600 dpi on the paper fitted into the preview.
        const double w = FormPrintOut->Paper.Width() * (600.0 / 350) * 200 / 4800;
        EXPECT_NEAR(FormPrintOut->Thumbnail.Width(), w, 1.0);
        FormPrintOut->ComboBoxPos->setCurrentIndex(c.position);
        return c.printAnswer;
      });
    FormProject->ManageExportPrintItemClick();
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    EXPECT_EQ(FormPrintOut->PrinterInfo, dialogPrinter);  // the dialog has its own printer back
    ASSERT_EQ(printer.jobs.size(), c.jobs);
    for (const RecordingPrinter::Job& j : printer.jobs) {
      EXPECT_EQ(j.begins, 1);
      EXPECT_EQ(j.ends, 1);
      EXPECT_TRUE(j.grey);
      EXPECT_TRUE(j.opaque);
    }
    if (c.jobs == 0) continue;
    // Page 1 at its size: 200 x 300 at 350 dpi is 342 x 514 printer pixels, at the printable
    // corner or centred in the 4600 x 5800 area (2300 - 171, 2900 - 257). The blank pages
    // send no pixels.
    const RecordingPrinter::Job& page1 = printer.jobs[0];
    EXPECT_EQ(page1.left, c.position == 1 ? 2129 : 0);
    EXPECT_EQ(page1.top, c.position == 1 ? 2643 : 0);
    EXPECT_NEAR(page1.right - page1.left, 342, 1);
    EXPECT_NEAR(page1.bottom - page1.top, 514, 1);
    for (size_t k = 1; k < printer.jobs.size(); ++k) EXPECT_EQ(printer.jobs[k].blits, 0) << k;
  }

  // A printer that starts no job: every page is named in one warning after the batch.
  printer.refuse = true;
  shim::Dialogs::ClearLog();
  shim::Dialogs::Push([](shim::DialogRequest&) { return shim::mrOk; });
  shim::Dialogs::Push([](shim::DialogRequest&) { return shim::mrOk; });
  shim::Dialogs::PushResult(WebD::RESULT_OK);
  FormProject->ManageExportPrintItemClick();
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], MainForm->Str(46) + L"\n\n1, 2, 3");
  FormProject->PrinterSource = nullptr;
}

}  // namespace
}  // namespace app_test
