// The page dialogs of the project window, offscreen: the page name rules that enable OK, the
// template and file tabs with their previews, the project's settings and the presets on the New
// tab, and the two count dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "app/windows/form_new.h"
#include "app/windows/project/form_page_add.h"
#include "app/windows/project/form_project_count.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/message_text.h"
#include "kelm/base/numeric.h"
#include "kelm/base/rect.h"
#include "kelm/ui/project_view.h"
#include "tests/app/frame_fixture.h"

namespace {

using velmio_test::TempFolder;

// A packed document of the size, filled with one colour.
bool PageDialogsSaveDoc(const std::wstring& path, int w, int h) {
  // Returns the result of Save, so a caller can assert that the file exists before it looks at the
  // dialog.
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine engine(param);
  engine.Initialize(w, h);
  kelm::CVLISaveInfo info;
  return kelm::CDizovFileVLP::Save(&engine, path, &info);
}

// Each test gets its own temporary folder, which serves as the project folder, with the templates
// in a subfolder of it. Files written by a test show up in the dialog's lists only after
// UpdateList, and FormActivate stands for a new showing of the dialog.
class PageDialogsTest : public ::testing::Test {
 protected:
  // The order matters: FrameApp comes first because no QWidget may be constructed before the
  // application object exists, and the template folder is created and set before FormCreate runs.
  void SetUp() override {
    velmio_test::FrameApp();
    std::filesystem::create_directories(folder_.Path("template"));
    form_ = std::make_unique<TFormPageAdd>();
    form_->TemplateFolder = folder_.WidePrefix() + L"template/";
    form_->FormCreate(form_.get());
    form_->ProjectFolder = folder_.WidePrefix();
  }

  // setText sends no key events, so the key handler that checks the name is called by hand.
  void Name(const QString& text) {
    form_->EditFilename->setText(text);
    form_->EditFilenameKeyUp();
  }

  // Declared before form_ and therefore destroyed after it: the folder outlives the dialog that
  // points into it.
  TempFolder folder_{"page_dialogs"};
  std::unique_ptr<TFormPageAdd> form_;
};

// The file on disk is a single byte and no real document. It still blocks the name "0003", so a
// duplicate is found by file name alone, with the extension .vlp added to what was typed.
TEST_F(PageDialogsTest, PageNamesEnableOk) {
  folder_.Write("0003.vlp", {1});
  form_->UpdateList(form_->ProjectFolder);
  form_->FormActivate(form_.get());
  struct Case {
    QString name;
    const wchar_t* status;
    bool ok;
  };
  // The separators are refused even where they would give a usable relative path. The last name
  // holds a character outside the Basic Multilingual Plane, two UTF-16 units in a QString, and
  // must pass like any other.
  const Case cases[] = {
      {"", L"無効なファイル名です", false},
      {"a?b", L"無効なファイル名です", false},
      {"a:b", L"無効なファイル名です", false},
      {"sub/page", L"無効なファイル名です", false},
      {"back\\slash", L"無効なファイル名です", false},
      {"0003", L"ファイル名が重複しています", false},
      {"0004", L"", true},
      {QString::fromStdWString(L"\U0001F600 page"), L"", true},
  };
  for (const Case& c : cases) {
    Name(c.name);
    EXPECT_EQ(form_->StatusText(), c.status) << c.name.toStdString();
    EXPECT_EQ(form_->OkEnabled(), c.ok) << c.name.toStdString();
  }
  // Typing reaches the same rule.
  form_->EditFilename->clear();
  // Real key events this time, with no direct call of the handler. "0003" is taken; one more digit
  // makes "00035", which is free, so OK has to follow each change of the text.
  QTest::keyClicks(form_->EditFilename, "0003");
  EXPECT_FALSE(form_->OkEnabled());
  QTest::keyClick(form_->EditFilename, Qt::Key_5);
  EXPECT_TRUE(form_->OkEnabled());
  EXPECT_EQ(form_->EditFilename->text(), "00035");
}

TEST_F(PageDialogsTest, TemplateTabWaitsForATemplate) {
  // Saved before UpdateList, which otherwise would find no template to list.
  ASSERT_TRUE(PageDialogsSaveDoc(form_->TemplateFolder + L"b4.vlp", 200, 300));
  form_->UpdateList(form_->ProjectFolder);
  ASSERT_EQ(form_->ListBoxTemplate->count(), 1);
  form_->FormActivate(form_.get());
  Name("0001");
  // The name "0001" is valid and would enable OK on the New tab; here OK also needs a loaded
  // template.
  form_->PageControl->setCurrentIndex(TFormPageAdd::kTabTemplate);
  EXPECT_TRUE(form_->EditFilename->isEnabled());
  EXPECT_FALSE(form_->OkEnabled());
  // Selecting the row is enough to load the thumbnail, before setCurrentRow returns.
  form_->ListBoxTemplate->setCurrentRow(0);
  EXPECT_TRUE(form_->TemplateThumbLoaded);
  EXPECT_TRUE(form_->OkEnabled());
  // A new showing clears the choice but keeps the tab.
  form_->FormActivate(form_.get());
  EXPECT_EQ(form_->ActiveTab(), TFormPageAdd::kTabTemplate);
  EXPECT_FALSE(form_->TemplateThumbLoaded);
  EXPECT_EQ(form_->ListBoxTemplate->currentRow(), -1);
  EXPECT_FALSE(form_->OkEnabled());
}

TEST_F(PageDialogsTest, FileTabShowsAPreviewOfReadableFiles) {
  // Four candidates, two of them listed: notes.txt has the wrong extension, and dir.vlp is a
  // folder, which is neither listed nor searched. broken.vlp is listed although its contents are
  // unreadable, since that only shows on selection.
  ASSERT_TRUE(PageDialogsSaveDoc(folder_.Wide("page.vlp"), 600, 300));
  folder_.Write("broken.vlp", {'v', 'l', 'i'});
  folder_.Write("notes.txt", {'x'});
  std::filesystem::create_directories(folder_.Path("dir.vlp"));
  folder_.Write("dir.vlp/inner.vlp", {'x'});
  form_->UpdateList(form_->ProjectFolder);
  std::vector<std::string> listed;
  for (int i = 0; i < form_->ListBox->count(); ++i) listed.push_back(form_->ListBox->item(i)->text().toStdString());
  // Sorted so that the check doesn't depend on the order in which the dialog lists the files.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"broken.vlp", "page.vlp"}));
  form_->FormActivate(form_.get());
  Name("0001");
  // An existing file brings its own name, so the name field is switched off, and OK stays disabled
  // despite the valid "0001" until a preview has loaded.
  form_->PageControl->setCurrentIndex(TFormPageAdd::kTabFile);
  EXPECT_EQ(form_->StatusText(), L"プロジェクトと同一フォルダのファイルのみ、追加できます");
  EXPECT_FALSE(form_->EditFilename->isEnabled());
  EXPECT_FALSE(form_->LabelExt->isEnabled());
  EXPECT_FALSE(form_->OkEnabled());
  // Rows are looked up by file name because their order is not fixed here. A missing name gives
  // -1, which selects nothing.
  const auto row = [&](const char* name) {
    for (int i = 0; i < form_->ListBox->count(); ++i) {
      if (form_->ListBox->item(i)->text() == name) return i;
    }
    return -1;
  };
  // The unreadable file goes first, while no preview is loaded yet; after page.vlp the flag would
  // be true already and prove nothing.
  form_->ListBox->setCurrentRow(row("broken.vlp"));
  EXPECT_FALSE(form_->FileThumbLoaded);
  EXPECT_FALSE(form_->OkEnabled());
  form_->ListBox->setCurrentRow(row("page.vlp"));
  ASSERT_TRUE(form_->FileThumbLoaded);
  EXPECT_TRUE(form_->OkEnabled());
  // The stored thumbnail fitted into the preview, centred on a checkerboard of 5-pixel cells.
  kelm::CImage32 stored;
  int w = 0, h = 0;
  ASSERT_TRUE(kelm::CDizovFileVLP::OpenThumb(&stored, folder_.Wide("page.vlp"), &w, &h));
  const kelm::NRECT fit = kelm::FitRect(154, 187, stored.Width(), stored.Height());
  EXPECT_EQ(form_->FileThumb.Width(), fit.width);
  EXPECT_EQ(form_->FileThumb.Height(), fit.height);
  ASSERT_EQ(form_->PreviewView.Width(), 154);
  ASSERT_EQ(form_->PreviewView.Height(), 187);
  // Each half is rounded down before the subtraction. A fitted width of 153 gives left = 77 - 76 =
  // 1, where (154 - 153) / 2 would give 0 and shift the comparison below by one pixel.
  const int left = 154 / 2 - fit.width / 2, top = 187 / 2 - fit.height / 2;
  EXPECT_EQ(form_->PreviewView.PixelGet(0, 0).Value(), 0xFFFFFFFFu);
  // A cell is white when x / 5 + y / 5 is even and grey when it is odd: (5, 0) gives 1, (5, 5)
  // gives 2.
  EXPECT_EQ(form_->PreviewView.PixelGet(5, 0).Value(), 0xFFE0E0E0u);
  EXPECT_EQ(form_->PreviewView.PixelGet(5, 5).Value(), 0xFFFFFFFFu);
  EXPECT_EQ(form_->PreviewView.PixelGet(0, 186).Value(), 0xFFE0E0E0u);  // 186 / 5 is odd
  // Matches are counted and compared once, so a shifted preview gives one failure and not one for
  // each pixel.
  int same = 0;
  for (int y = 0; y < fit.height; ++y) {
    for (int x = 0; x < fit.width; ++x) {
      same += form_->PreviewView.PixelGet(left + x, top + y) == form_->FileThumb.PixelGet(x, y);
    }
  }
  EXPECT_EQ(same, fit.width * fit.height);
  EXPECT_EQ(form_->PaintBox->pixmap().width(), 154);
  // A file that cannot be read afterwards keeps the last preview.
  form_->ListBox->setCurrentRow(row("broken.vlp"));
  EXPECT_TRUE(form_->FileThumbLoaded);
}

// Width and height use different units on purpose: unit 1 is centimetres and unit 2 inches, so
// mixing up the two axes shows. At 350 dpi, 25.7 cm is about 3541 pixels and 11.5 inches is 4025.
TEST_F(PageDialogsTest, ProjectSettingsAndOwnSettings) {
  kelm::CDizovProjectView project;
  project.unitx = 1;
  project.width = 25.7;
  project.unity = 2;
  project.height = 11.5;
  project.dpi = 350;
  project.type = 1;
  project.layer = 3;
  form_->Project = &project;
  form_->GetSetting(&project);
  form_->FormActivate(form_.get());
  EXPECT_TRUE(form_->CheckBoxProject->isChecked());
  for (QWidget* w : std::vector<QWidget*>{form_->EditWidth, form_->ComboBoxX, form_->ComboBoxDpi,
                                          form_->ComboBoxType, form_->ComboBoxLayer, form_->GroupBoxPage,
                                          form_->LabelDpi}) {
    // The class name tells which kind of control failed.
    EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
  }
  EXPECT_EQ(form_->ComboBoxX->currentIndex(), 1);
  EXPECT_EQ(form_->ComboBoxY->currentIndex(), 2);
  EXPECT_EQ(form_->ComboBoxDpi->currentText(), "350");
  EXPECT_EQ(form_->ComboBoxType->currentIndex(), 1);
  EXPECT_EQ(form_->ComboBoxLayer->currentIndex(), 3);
  EXPECT_DOUBLE_EQ(form_->SizeManager.Width(), kelm::Cm2Pixel(25.7, 350));
  EXPECT_DOUBLE_EQ(form_->SizeManager.Height(), kelm::Inch2Pixel(11.5, 350));
  EXPECT_EQ(form_->EditWidth->text(), "25.7");
  EXPECT_EQ(form_->EditHeight->text(), "11.5");

  // Unchecked by the user: the controls open up and keep what is typed.
  form_->CheckBoxProject->click();
  EXPECT_TRUE(form_->EditWidth->isEnabled());
  EXPECT_TRUE(form_->GroupBoxPage->isEnabled());
  // Moved away from the project's 3, so that the 3 found after checking the box again can only
  // come from the project.
  form_->ComboBoxLayer->setCurrentIndex(0);
  form_->EditWidth->setText("10");
  form_->EditWidthKeyUp();
  EXPECT_DOUBLE_EQ(form_->SizeManager.Width(), kelm::Cm2Pixel(10, 350));
  // A typed size no longer belongs to a preset, so the preset selection is cleared.
  EXPECT_EQ(form_->ComboBoxType->currentIndex(), -1);
  // Checked again by the user: the project's settings come back.
  form_->CheckBoxProject->click();
  EXPECT_FALSE(form_->EditWidth->isEnabled());
  EXPECT_EQ(form_->ComboBoxLayer->currentIndex(), 3);
  EXPECT_EQ(form_->ComboBoxType->currentIndex(), 1);
  EXPECT_DOUBLE_EQ(form_->SizeManager.Width(), kelm::Cm2Pixel(25.7, 350));
}

TEST_F(PageDialogsTest, PresetsAndResolution) {
  // The form has to be visible, since ComboBoxTypeSelect ignores a selection on a hidden one.
  form_->show();
  form_->FormActivate(form_.get());
  // click() emits clicked as a user's click does; setChecked would not.
  form_->CheckBoxProject->click();
  form_->ComboBoxDpi->setCurrentText("600");
  form_->ComboBoxType->setCurrentIndex(1);
  // setCurrentIndex does not emit activated, the signal of a user's choice, so the handler is
  // called directly.
  form_->ComboBoxTypeSelect();
  EXPECT_EQ(form_->ComboBoxX->currentIndex(), 1);
  EXPECT_EQ(form_->ComboBoxY->currentIndex(), 1);
  EXPECT_EQ(form_->EditWidth->text(), "21.0");
  EXPECT_EQ(form_->EditHeight->text(), "29.8");
  EXPECT_DOUBLE_EQ(form_->SizeManager.Width(), kelm::Cm2Pixel(21.0, 600));
  EXPECT_DOUBLE_EQ(form_->SizeManager.Height(), kelm::Cm2Pixel(29.8, 600));
  // Another resolution keeps the pixels and shows the centimetres anew.
  const double pixels = form_->SizeManager.Width();
  // 21.0 cm at 600 dpi is about 4961 pixels; the same pixels at 300 dpi cover twice the length, 42
  // cm. The text is "42" and not "42.0" because it is computed anew, while a preset's text is
  // taken as it stands in the table.
  form_->ComboBoxDpi->setCurrentText("300");
  form_->ComboBoxDpiSelect();
  EXPECT_DOUBLE_EQ(form_->SizeManager.Width(), pixels);
  EXPECT_EQ(form_->EditWidth->text(), "42");
  EXPECT_EQ(form_->ComboBoxType->currentIndex(), -1);
  // A resolution that is not a number changes nothing, and the page takes 600 dpi.
  form_->ComboBoxDpi->setCurrentText("abc");
  form_->ComboBoxDpiSelect();
  EXPECT_DOUBLE_EQ(form_->SizeManager.Width(), pixels);
  EXPECT_EQ(form_->Dpi(), 600);
  // Zero is a number but no usable resolution, and falls back to 600 like text.
  form_->ComboBoxDpi->setCurrentText("0");
  EXPECT_EQ(form_->Dpi(), 600);
  // Typing in a size deselects the preset.
  form_->ComboBoxDpi->setCurrentText("600");
  form_->ComboBoxType->setCurrentIndex(3);
  form_->ComboBoxTypeSelect();
  EXPECT_EQ(form_->EditWidth->text(), "51.6");
  QTest::keyClick(form_->EditHeight, Qt::Key_1);
  EXPECT_EQ(form_->ComboBoxType->currentIndex(), -1);
  // Hidden, a preset selection does nothing.
  form_->hide();
  // Row 0 would put 25.8 into the width, so an unchanged 51.6 shows that the handler did nothing.
  form_->ComboBoxType->setCurrentIndex(0);
  form_->ComboBoxTypeSelect();
  EXPECT_EQ(form_->EditWidth->text(), "51.6");
}

// The strings start as "x" and "y", so a row that fails to set one of them can't pass by accident.
// Rows 3 to 5 are spreads of rows 0 to 2: the same height and twice the width, such as 25.8 and
// 51.6.
TEST(PageTemplateSize, PresetTable) {
  const char* const expected[][2] = {{"25.8", "36.4"}, {"21.0", "29.8"}, {"18.2", "25.8"},
                                     {"51.6", "36.4"}, {"42.0", "29.8"}, {"36.4", "25.8"},
                                     {"10.0", "14.8"}};
  for (int i = 0; i < 7; ++i) {
    std::string w = "x", h = "y";
    TFormNew::GetTemplateSize(w, h, i);
    EXPECT_EQ(w, expected[i][0]) << i;
    EXPECT_EQ(h, expected[i][1]) << i;
  }
  // The ISO A and JIS B rows from 7 on.
  const struct {
    // First, middle and last row of each series: 7 is A0, 11 is A4 and 15 is A8; 16 is B0, 20 is
    // B4 and 24 is B8. Sizes are in centimetres with one decimal.
    int row;
    const char* w;
    const char* h;
  } papers[] = {{7, "84.1", "118.9"}, {11, "21.0", "29.7"}, {15, "5.2", "7.4"},
                {16, "103.0", "145.6"}, {20, "25.7", "36.4"}, {24, "6.4", "9.1"}};
  for (const auto& p : papers) {
    std::string w = "x", h = "y";
    TFormNew::GetTemplateSize(w, h, p.row);
    EXPECT_EQ(w, p.w) << p.row;
    EXPECT_EQ(h, p.h) << p.row;
  }
  // 24 is the last row, so 25 is the first index past the table. Outside it both strings keep what
  // the caller put in.
  for (int i : {-1, 25, 100}) {
    std::string w = "x", h = "y";
    TFormNew::GetTemplateSize(w, h, i);
    EXPECT_EQ(w + h, "xy") << i;
  }
}

TEST(PageCountDialogs, DeleteShowsTheRangeAndTheExistingPages) {
  velmio_test::FrameApp();
  // The captions and the word for a page without a file depend on the language, and the texts
  // below are the English ones.
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  kelm::CDizovProjectView project;
  // Page 1 gets no file name, which is what the list shows as "Uncreated".
  project.SetPageNum(3);
  project.pages[0].filename = L"a.vlp";
  project.pages[2].filename = L"c\U0001F600.vlp";
  project.current = 0;
  TFormProjectDelete form;
  form.Project = &project;
  const auto listed = [&] {
    std::vector<std::wstring> names;
    for (int i = 0; i < form.ListBox->count(); ++i) names.push_back(form.ListBox->item(i)->text().toStdWString());
    return names;
  };
  form.UpDown->setValue(1);
  // Called directly because a spin box emits no change signal when it already holds the value
  // being set.
  form.UpdateCaption();
  EXPECT_EQ(form.LabelTarget->text().toStdWString(), L"Delete Page (Only p.1)");
  EXPECT_EQ(listed(), std::vector<std::wstring>{L"a.vlp"});
  form.UpDown->setValue(5);  // the change itself updates the caption
  EXPECT_EQ(form.LabelTarget->text().toStdWString(), L"Delete Pages (From p.1 to p.5)");
  // Five pages are asked for and three exist: the caption gives the full range, while the list
  // ends with the last page.
  EXPECT_EQ(listed(), (std::vector<std::wstring>{L"a.vlp", L"Uncreated", L"c\U0001F600.vlp"}));
  EXPECT_FALSE(form.ListBox->isEnabled());
  project.current = 2;
  // The caption counts from the project's first page number: 10 + 2 = 12 for the current page, and
  // 13 for the second one. Only index 2 exists, so one name is listed. Changing the project does
  // not refresh the dialog by itself here; the new spin box value does.
  project.SetPageBegin(10);
  form.UpDown->setValue(2);
  EXPECT_EQ(form.LabelTarget->text().toStdWString(), L"Delete Pages (From p.12 to p.13)");
  EXPECT_EQ(listed(), std::vector<std::wstring>{L"c\U0001F600.vlp"});
  // Both count dialogs take 1 to 999.
  TFormProjectInsert insert;
  // Values outside the range are clamped to its nearer end and not refused: 0 becomes 1 and 1000
  // becomes 999.
  for (QSpinBox* box : {form.UpDown, insert.UpDown}) {
    box->setValue(0);
    EXPECT_EQ(box->value(), 1);
    box->setValue(999);
    EXPECT_EQ(box->value(), 999);
    box->setValue(1000);
    EXPECT_EQ(box->value(), 999);
  }
}

}  // namespace
