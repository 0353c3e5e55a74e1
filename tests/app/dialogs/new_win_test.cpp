// The new-image dialog: sizes in pixel, cm and inch, paper rows and resolution, the preview's
// centimetre grid, its settings and recent sizes across a restart, the template list and the
// colour profiles a blank document receives.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <lcms2.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/windows/form_color_management.h"
#include "app/windows/form_new.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/model/layer.h"
#include "kelm/base/charcode.h"
#include "kelm/base/config_file.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/requires.h"
#include "tests/support/temp_folder.h"

namespace app_test {
namespace {

using NewWin = MdiFixture;

// A released key in a control, as typing ends.
void NewWinRelease(QWidget* w) { QTest::keyClick(w, Qt::Key_End); }

// Setting the text alone sends no key event, so the End key follows: its release runs the form's
// handler as typing would, and End leaves the text as it is.
void NewWinType(QLineEdit* edit, const char* text) {
  edit->setText(QString::fromUtf8(text));
  NewWinRelease(edit);
}

// QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal is
// sent by hand. It is sent even when the index was already current, which lets a test choose the
// shown entry again.
void NewWinChoose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  box->activated(index);
}

// The resolution box is editable, so the key has to go to its inner line edit, where a user's
// typing would land.
void NewWinDpi(const char* text) {
  FormNew->ComboBoxDpi->setEditText(QString::fromUtf8(text));
  NewWinRelease(FormNew->ComboBoxDpi->lineEdit());
}

std::string NewWinStatus() { return FormNew->StatusBar->currentMessage().toStdString(); }

// The columns of the preview holding a grid line's pixel on the given row.
std::vector<int> NewWinGridColumns(int y) {
  std::vector<int> xs;
  const kelm::CImageViewWin32& v = FormNew->PreviewView;
  for (int x = 0; x < v.Width(); ++x) {
    const kelm::TBpp32 p = v.PixelGet(x, y);
    // White, black and grey have equal channels, so a clear excess of blue over red marks a grid
    // line. The columns come out in ascending order, and the tests take differences between them
    // as line distances.
    if (p.b > p.r + 20) xs.push_back(x);
  }
  return xs;
}

// One form is carried through a chain of steps, each starting from the size the step before left.
// Reordering them changes the expected numbers.
TEST_F(NewWin, FirstStartAndUnitsAndPaperRowsAndResolution) {
  TFormNew* f = FormNew;
  // First start without settings.
  EXPECT_EQ(f->EditWidth->text(), "2000");
  EXPECT_EQ(f->EditHeight->text(), "2000");
  EXPECT_EQ(f->ComboBoxX->currentIndex(), 0);
  EXPECT_EQ(f->ComboBoxY->currentIndex(), 0);
  EXPECT_EQ(f->ComboBoxDpi->currentText(), "600");
  EXPECT_EQ(f->ComboBoxLayer->currentText().toStdWString(), NewStr(2));
  EXPECT_EQ(f->ComboBoxAlpha->currentIndex(), 0);
  EXPECT_EQ(f->BackgroundColor, 0xFFFFFFFFu);
  EXPECT_EQ(NewWinStatus(), "2000 * 2000 pixel");
  ASSERT_EQ(f->ComboBoxType->count(), TFormNew::kPaperRows);
  EXPECT_EQ(f->ComboBoxType->itemText(7), "A0 ( 84.1 x 118.9 cm )");
  EXPECT_EQ(f->ComboBoxType->itemText(20), "B4 ( 25.7 x 36.4 cm )");
  EXPECT_EQ(f->ComboBoxType->itemText(24), "B8 ( 6.4 x 9.1 cm )");

  f->show();
  // The width in cm: 2000 pixels at 600 dpi.
  NewWinChoose(f->ComboBoxX, 1);
  // 2000 / 600 * 2.54 is 8.467, shown as 8.47. The pixel size must not be read back from that
  // rounded text: 8.47 cm would give 2000.79 pixels, and the next check expects exactly 2000.
  EXPECT_EQ(f->EditWidth->text(), "8.47");
  EXPECT_DOUBLE_EQ(f->PixelWidth(), 2000);
  // The shown unit again changes nothing, also over a text that is no number.
  f->EditWidth->setText("abc");
  NewWinChoose(f->ComboBoxX, 1);
  EXPECT_EQ(f->EditWidth->text(), "abc");
  EXPECT_DOUBLE_EQ(f->PixelWidth(), 2000);

  // Paper row 0 (the comic B4 page, 25.8 cm wide) at 600 dpi.
  NewWinChoose(f->ComboBoxType, 0);
  // A paper row is given in centimetres, so choosing one switches both unit boxes, although the
  // height was still in pixels.
  EXPECT_EQ(f->ComboBoxX->currentIndex(), 1);
  EXPECT_EQ(f->ComboBoxY->currentIndex(), 1);
  EXPECT_EQ(f->EditWidth->text(), "25.80");
  // 25.8 / 2.54 * 600 is 6094.488 and 36.4 / 2.54 * 600 is 8598.425. The form keeps the fraction,
  // and only the status line rounds it to whole pixels.
  EXPECT_NEAR(f->PixelWidth(), 6094.488, 0.001);
  EXPECT_NEAR(f->PixelHeight(), 8598.425, 0.001);
  EXPECT_EQ(NewWinStatus(), "6094 * 8598 pixel");
  // Typing clears the paper row but keeps the size.
  NewWinType(f->EditWidth, "25.8");
  EXPECT_EQ(f->ComboBoxType->currentIndex(), -1);
  EXPECT_NEAR(f->PixelWidth(), 6094.488, 0.001);
  // 600 to 300 dpi in cm: the boxes keep their values, the pixels halve.
  NewWinDpi("300");
  EXPECT_EQ(f->EditWidth->text(), "25.80");
  // 25.8 / 2.54 * 300 is 3047.244. The height becomes 4299.21 pixels, hence 4299 in the status
  // line.
  EXPECT_NEAR(f->PixelWidth(), 3047.244, 0.001);
  EXPECT_EQ(NewWinStatus(), "3047 * 4299 pixel");
  f->hide();
}

// With the unit in pixels, the pixel count stays fixed and the centimetres follow the resolution,
// the reverse of the cm case above. Halving 600 to 300 dpi doubles the page to 16.93 cm, so the
// lines at 0 to 16 cm make 17.
TEST_F(NewWin, GridFollowsTheResolutionInPixels) {
  TFormNew* f = FormNew;
  f->show();
  // Called directly so that the preview is drawn before its pixels are read, without waiting for a
  // paint event.
  f->UpdateView();  // as the form's paint does
  const int y = TFormNew::kPreviewHeight / 2 + 3;
  const std::vector<int> at600 = NewWinGridColumns(y);
  // 2000 pixels at 600 dpi are 8.47 cm: lines at 0..8 cm.
  ASSERT_EQ(at600.size(), 9u);
  NewWinDpi("300");
  EXPECT_DOUBLE_EQ(f->PixelWidth(), 2000);
  EXPECT_EQ(f->EditWidth->text(), "2000");
  const std::vector<int> at300 = NewWinGridColumns(y);
  ASSERT_EQ(at300.size(), 17u);
  // Twice as close together.
  EXPECT_NEAR(at300[2] - at300[0], at600[1] - at600[0], 1);
  // The page's checker cells of 8 pixels and the grey around the page.
  EXPECT_EQ(f->PreviewView.PixelGet(0, 0).Value(), TFormNew::kPreviewGrey);
  f->hide();
}

// While the resolution is unusable, the last valid size of 2000 pixels has to survive both typing
// and a change of unit, and confirming the dialog must leave neither a document nor a recent size
// behind.
TEST_F(NewWin, AResolutionThatIsNoNumberConvertsNothingAndCreatesNothing) {
  TFormNew* f = FormNew;
  struct Case {
    const char* dpi;
  };
  // 0 and below count as no number: a grid step of 0 never ends, a 0-dpi document divides by 0.
  for (const Case& c : {Case{"abc"}, Case{"0"}, Case{"-600"}, Case{""}}) {
    SCOPED_TRACE(c.dpi);
    CloseAll();
    f->show();
    // The pass before ended with the width in cm, so the unit goes back to pixels before 2000 is
    // typed.
    NewWinChoose(f->ComboBoxX, 0);
    NewWinType(f->EditWidth, "2000");
    NewWinDpi(c.dpi);
    f->UpdateView();  // as the form's paint does
    EXPECT_TRUE(NewWinGridColumns(TFormNew::kPreviewHeight / 2 + 3).empty());
    NewWinType(f->EditWidth, "1000");
    // The typed 1000 stays in the box, but the size behind it is not updated while the resolution
    // is no number.
    EXPECT_DOUBLE_EQ(f->PixelWidth(), 2000);
    NewWinChoose(f->ComboBoxX, 1);
    EXPECT_EQ(f->EditWidth->text(), "1000");
    f->hide();
    // The answer is queued before the command because the command opens the dialog and takes the
    // answer while it runs.
    shim::Dialogs::PushResult(shim::mrOk);
    MainForm->ActionFileNewExecute(MainForm->ActionFileNew);
    EXPECT_TRUE(MainForm->ChildList().empty());
    EXPECT_TRUE(f->Styles.Styles().empty());
    // The other keys are still saved; "Dpi" is not.
    kelm::CConfigFile config;
    f->SaveSettings(config, L"");
    int32_t v = 0;
    EXPECT_FALSE(kelm::ConfigGetNum(config, "NewWindow", "Dpi", v));
    EXPECT_TRUE(kelm::ConfigGetNum(config, "NewWindow", "Width", v));
    // The saved width is the last valid size, not the 1000 still standing in the box.
    EXPECT_EQ(v, 2000);
    // Puts a valid resolution back, so that the 2000 typed by the next pass is again read at a
    // usable one.
    f->ComboBoxDpi->setEditText("600");
  }
}

// Converting a double outside the range of int, or a NaN, is undefined in C++, so RoundPixels has
// to limit the value before it converts. The halves tell its rule from rounding to even, which
// would turn 2.5 into 2.
TEST_F(NewWin, RoundingHalvesAwayFromZeroAndHugeTypedSizesSaturate) {
  struct Case {
    double v;
    int rounded;
  };
  const Case cases[] = {{2.5, 3},         {-2.5, -3},         {2.49, 2},          {0.0, 0},
                        {1e30, INT_MAX},  {-1e30, INT_MIN},   {2147483647.4, INT_MAX},
                        {std::nan(""), 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundPixels(c.v), c.rounded) << c.v;
  // The status line of a typed 1e30 shows the saturated count.
  FormNew->EditWidth->setText("1e30");
  FormNew->EditWidthKeyUp();
  EXPECT_EQ(FormNew->StatusText(), L"2147483647 * 2000 pixel");
}

// Each case stores a single key, so the others show their defaults. An index out of range leaves
// the layer and alpha lists without a selection, whereas a bad unit falls back to 0, pixels. With
// no layer type selected, the confirmed document still gets a 1-bit layer.
TEST_F(NewWin, StoredValuesAreReadAsTheyAreAndBadOnesLeaveListsEmpty) {
  struct Case {
    const char* key;
    int32_t value;
    int layer, alpha, unitX;  // expected indices
    kelm::TLayerType created;
  };
  const Case cases[] = {
      {"Layer", 9, -1, 0, 0, kelm::LAYER_1BPP},   {"Layer", 1, 1, 0, 0, kelm::LAYER_8BPP},
      {"Layer", -1, -1, 0, 0, kelm::LAYER_1BPP},  {"Alpha", 5, 2, -1, 0, kelm::LAYER_32BPP},
      {"Alpha", 1, 2, 1, 0, kelm::LAYER_32BPP},   {"UnitX", 7, 2, 0, 0, kelm::LAYER_32BPP},
      {"UnitX", 3, 2, 0, 0, kelm::LAYER_32BPP},   {"UnitX", 2, 2, 0, 2, kelm::LAYER_32BPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    // Closes the document of the pass before, since each pass expects to find exactly one child
    // afterwards.
    CloseAll();
    kelm::CConfigFile config;
    kelm::ConfigSetNum(config, "NewWindow", c.key, c.value);
    // A form of its own, set up by hand in the order create then load, shows what the stored key
    // alone does, without what earlier passes left in FormNew.
    TFormNew form(nullptr);
    form.FormCreate(&form);
    form.LoadSettings(config, L"");
    EXPECT_EQ(form.ComboBoxLayer->currentIndex(), c.layer);
    EXPECT_EQ(form.ComboBoxAlpha->currentIndex(), c.alpha);
    EXPECT_EQ(form.ComboBoxX->currentIndex(), c.unitX);
    EXPECT_EQ(form.Sizes.Size.UnitX(), c.unitX);
    // Unit 2 is inches: 2000 pixels at 600 dpi are 3.33. The size stays 2000 pixels behind the
    // rounded text, which is why the created document below is 2000 wide and not 3.33 * 600 =
    // 1998.
    EXPECT_EQ(form.EditWidth->text(), c.unitX == 2 ? "3.33" : "2000");
    // Confirmed as loaded.
    FormNew->LoadSettings(config, L"");
    shim::Dialogs::PushResult(shim::mrOk);
    MainForm->ActionFileNewExecute(MainForm->ActionFileNew);
    ASSERT_EQ(MainForm->ChildList().size(), 1u);
    EXPECT_EQ(MainForm->AC()->ac->Core()->ActiveLayer()->Type(), c.created);
    EXPECT_EQ(MainForm->AC()->ac->Core()->Width(), 2000);
  }
}

// Shared by the two restart tests, which run it under different locales. The fractions in it
// matter there, because a German locale writes a decimal comma. A failed ASSERT leaves only this
// function, so the caller still goes on to its own cleanup.
void NewWinRoundTrip() {
  velmio_test::TempFolder folder("newwin_settings");
  TFormNew* f = FormNew;
  f->show();
  NewWinChoose(f->ComboBoxX, 1);
  NewWinType(f->EditWidth, "25.8");
  NewWinChoose(f->ComboBoxY, 2);
  // Changed after both sizes are set in cm and inch, so the boxes keep 25.80 and 3.33 while the
  // pixel counts shrink with the resolution.
  NewWinDpi("350");
  f->ComboBoxLayer->setCurrentIndex(1);
  f->ComboBoxAlpha->setCurrentIndex(1);
  // The bytes all differ, so channels swapped on the way to the file and back would show. The
  // value also lies above INT32_MAX.
  f->BackgroundColor = 0xFF102030u;
  f->hide();
  // A width of 25.8 in unit 1 (cm) and a height of 2000.5 in unit 0 (pixels). The line expected at
  // the end reads 2000 pixel, so the half is not rounded up there as RoundPixels would do.
  kelm::TDizovStyle style{25.8, 2000.5, 1, 0, 350};
  f->Styles.Add(&style);
  kelm::CConfigFile config;
  f->SaveSettings(config, folder.Wide("style.xml"));
  ASSERT_TRUE(config.Save(folder.Wide("config.xml")));
  // Reading the written file into a new object makes the values pass through the disk, as they do
  // between two runs of the program.
  kelm::CConfigFile back;
  ASSERT_TRUE(back.Open(folder.Wide("config.xml")));
  int32_t width = 0;
  ASSERT_TRUE(kelm::ConfigGetNum(back, "NewWindow", "Width", width));
  EXPECT_EQ(width, 3555);  // 25.8 cm at 350 dpi is 3555.1 pixels, written truncated
  TFormNew again(nullptr);
  again.FormCreate(&again);
  again.LoadSettings(back, folder.Wide("style.xml"));
  EXPECT_EQ(again.ComboBoxX->currentIndex(), 1);
  EXPECT_EQ(again.ComboBoxY->currentIndex(), 2);
  // The truncated width costs nothing visible: 3555 pixels at 350 dpi are 25.799 cm, which still
  // shows as 25.80.
  EXPECT_EQ(again.EditWidth->text(), "25.80");
  EXPECT_EQ(again.EditHeight->text(), "3.33");
  EXPECT_EQ(again.ComboBoxDpi->currentText(), "350");
  EXPECT_EQ(again.ComboBoxLayer->currentIndex(), 1);
  EXPECT_EQ(again.ComboBoxAlpha->currentIndex(), 1);
  EXPECT_EQ(again.BackgroundColor, 0xFF102030u);
  ASSERT_EQ(again.Styles.Styles().size(), 1u);
  EXPECT_EQ(StyleLine(again.Styles.Styles()[0]), L"25.80 cm * 2000 pixel (350 dpi)");
}

TEST_F(NewWin, SettingsAndRecentSizesSurviveARestart) { NewWinRoundTrip(); }

TEST_F(NewWin, SettingsSurviveARestartUnderAGermanLocale) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because a later setlocale call may overwrite the string that the returned
  // pointer refers to.
  const std::string saved = old != nullptr ? old : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // Sets the C++ global locale as well as the C one, so that both printf-style functions and newly
  // made streams use the decimal comma.
  const std::locale oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  NewWinRoundTrip();
  std::locale::global(oldGlobal);
  // Comes last because std::locale::global also sets the C locale when the given locale has a
  // name, which would replace a value restored earlier.
  std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(NewWin, RecentSizesFromConfirmedCanvases) {
  TFormNew* f = FormNew;
  // The script runs while the dialog is open. Resolution and units come before the numbers,
  // because a typed number is read in the unit and resolution then shown, and a later change of
  // unit would convert it.
  const auto confirm = [f](const char* w, int unitX, const char* h, int unitY, const char* dpi) {
    shim::Dialogs::Push([=](shim::DialogRequest&) {
      NewWinDpi(dpi);
      NewWinChoose(f->ComboBoxX, unitX);
      NewWinChoose(f->ComboBoxY, unitY);
      NewWinType(f->EditWidth, w);
      NewWinType(f->EditHeight, h);
      return shim::mrOk;
    });
    MainForm->ActionFileNewExecute(MainForm->ActionFileNew);
    CloseAll();
  };
  confirm("2000", 0, "25.8", 1, "600");
  confirm("100", 0, "100", 0, "72");
  confirm("2000", 0, "25.804", 1, "600");  // within 0.01: the same size, moved to the front
  ASSERT_EQ(f->Styles.Styles().size(), 2u);
  f->UpdateStyle();
  // One entry stands for the first and third canvas, in front of the 72 dpi one although that was
  // confirmed between them. Its 25.804 differs from 25.8 by only 0.004.
  EXPECT_EQ(f->ListBoxStyle->item(0)->text().toStdWString(), L"2000 pixel * 25.80 cm (600 dpi)");
  EXPECT_EQ(f->ListBoxStyle->item(1)->text().toStdWString(), L"100 pixel * 100 pixel (72 dpi)");
  // Picking a preset refills the boxes.
  f->show();
  f->ListBoxStyle->setCurrentRow(1);
  // Selecting a row from code is not a click, so the click handler is called by hand.
  f->ListBoxStyleClick();
  EXPECT_TRUE(f->ButtonDelete->isEnabled());
  EXPECT_EQ(f->ComboBoxDpi->currentText(), "72");
  // The last confirmed canvas had its height in cm, so the preset has to bring back the unit and
  // the resolution along with the numbers.
  EXPECT_EQ(f->ComboBoxY->currentIndex(), 0);
  EXPECT_EQ(f->EditHeight->text(), "100");
  EXPECT_DOUBLE_EQ(f->PixelHeight(), 100);
  // Delete with nothing selected removes nothing and disables the button.
  f->ListBoxStyle->setCurrentRow(-1);
  // Enabled by force, so that the check below proves the key handler itself switches the button
  // off.
  f->ButtonDelete->setEnabled(true);
  QTest::keyClick(f->ListBoxStyle, Qt::Key_Delete);
  EXPECT_EQ(f->Styles.Styles().size(), 2u);
  EXPECT_FALSE(f->ButtonDelete->isEnabled());
  // The Delete key removes the selected one.
  f->ListBoxStyle->setCurrentRow(0);
  QTest::keyClick(f->ListBoxStyle, Qt::Key_Delete);
  ASSERT_EQ(f->Styles.Styles().size(), 1u);
  EXPECT_EQ(f->Styles.Styles()[0].dpi, 72);
  f->hide();
  // 33 different sizes keep the newest 32.
  for (int i = 0; i < 33; ++i) {
    kelm::TDizovStyle s{double(100 + i), 100, 0, 0, 600};
    f->Styles.Add(&s);
  }
  ASSERT_EQ(f->Styles.Styles().size(), 32u);
  EXPECT_EQ(f->Styles.Styles().front().width, 132);
  // The widths added run from 100 to 132 and the newest stands in front. Keeping 32 leaves 132
  // down to 101, so 100 drops out together with the 72 dpi entry from before.
  EXPECT_EQ(f->Styles.Styles().back().width, 101);
}

TEST_F(NewWin, TemplateListBadFilesAndAnEmptyFolder) {
  velmio_test::TempFolder folder("newwin_templates");
  MainForm->TemplateFolder = folder.WidePrefix();
  TFormNew* f = FormNew;
  // An empty folder: nothing to choose, OK disabled on the template page.
  f->PageControl->setCurrentWidget(f->TabSheetTemplate);
  // Activating the form reads the template folder again. It is called by hand here and once more
  // below, after the files have been written.
  f->FormActivate(f);
  EXPECT_EQ(f->ListBoxTemplate->count(), 0);
  EXPECT_FALSE(f->BitBtnOk->isEnabled());
  EXPECT_EQ(f->StatusText(), NewStr(6));
  // A double click with no template selected must not confirm the dialog, so the modal result
  // stays mrNone.
  f->ListBoxTemplateDblClick();
  EXPECT_EQ(f->ModalResult, shim::mrNone);

  TMDIChild* source = NewDoc(40, 30);
  // The upper-case extension checks that the list finds templates whatever the case of their
  // ending.
  ASSERT_TRUE(source->SaveCanvas(folder.Wide("A.VLP").c_str(), nullptr, false));
  CloseAll();
  const std::vector<uint8_t> whole = folder.Read("A.VLP");
  // Makes sure that a third of the file is still a real piece of it, so that cut.vlp is a
  // truncated template and not a second empty one.
  ASSERT_GT(whole.size(), 64u);
  folder.Write("cut.vlp", std::vector<uint8_t>(whole.begin(), whole.begin() + long(whole.size() / 3)));
  folder.Write("empty.vlp", {});
  folder.Write("gone.vlp", whole);
  folder.Write("notes.txt", {'x'});
  f->FormActivate(f);
  std::vector<std::string> names;
  for (int i = 0; i < f->ListBoxTemplate->count(); ++i) names.push_back(f->ListBoxTemplate->item(i)->text().toStdString());
  std::sort(names.begin(), names.end());
  // Damaged files are listed too, since a template is only read once it is picked. The names are
  // sorted first because the order of the list is not under test.
  EXPECT_EQ(names, (std::vector<std::string>{"A.VLP", "cut.vlp", "empty.vlp", "gone.vlp"}));
  EXPECT_EQ(f->ListBoxTemplate->currentRow(), -1);

  // findItems must find the name, as front on an empty result is undefined. The check of the list
  // above ensures that. Changing the current item is what loads the preview.
  const auto pick = [f](const char* name) {
    f->ListBoxTemplate->setCurrentItem(f->ListBoxTemplate->findItems(name, Qt::MatchExactly).front());
  };
  const auto centre = [f] { return f->PreviewView.PixelGet(TFormNew::kPreviewWidth / 2, TFormNew::kPreviewHeight / 2).Value(); };
  pick("A.VLP");
  EXPECT_TRUE(f->BitBtnOk->isEnabled());
  EXPECT_EQ(f->TemplateWidth, 40);
  EXPECT_EQ(f->StatusText(), L"40 * 30 pixel");
  EXPECT_NE(centre(), TFormNew::kPreviewGrey);
  for (const char* bad : {"cut.vlp", "empty.vlp"}) {
    SCOPED_TRACE(bad);
    pick(bad);
    EXPECT_EQ(centre(), TFormNew::kPreviewGrey);
    // A template that can't be read turns the preview grey, but the width stays that of the last
    // one read, here A.VLP.
    EXPECT_EQ(f->TemplateWidth, 40);
  }
  // Removed after the list was filled, so the entry is still there to pick while its file is gone.
  std::filesystem::remove(folder.Path("gone.vlp"));
  pick("gone.vlp");
  EXPECT_EQ(f->TemplateFilename(), QString());
  f->PageControl->setCurrentWidget(f->TabSheetSize);
}

// Profiles written with Little CMS: its sRGB and a CMYK output profile of our own.
std::wstring NewWinSaveProfile(cmsHPROFILE p, const velmio_test::TempFolder& folder, const char* name,
                               std::string* description) {
  // Zeroed, so the description comes back as an empty string if the profile holds none.
  char text[256] = {};
  cmsGetProfileInfoASCII(p, cmsInfoDescription, "en", "US", text, sizeof text);
  *description = text;
  cmsSaveProfileToFile(p, folder.Utf8(name).c_str());
  // This function takes over the handle: it is saved first, then closed, and the caller must not
  // use it afterwards.
  cmsCloseProfile(p);
  return folder.Wide(name);
}

// Builds the smallest profile the test needs: an output class, CMYK, a description and a table
// each way. The tables hold no useful colours, because the tests compare only names and bytes. The
// caller has to close the returned handle.
cmsHPROFILE NewWinCmykProfile() {
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(p, 2.1);  // version 4 needs curves around a table to be written
  cmsSetDeviceClass(p, cmsSigOutputClass);
  cmsSetColorSpace(p, cmsSigCmykData);
  cmsSetPCS(p, cmsSigLabData);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", "Test press CMYK");
  cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
  // cmsWriteTag stores a copy of its own, so the list, and likewise the two pipelines below, are
  // freed right after writing.
  cmsMLUfree(mlu);
  cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
  // Two grid points for each of four inputs and three outputs make 2^4 * 3 = 48 values, all zero
  // since no table is given. The pipeline owns the stage from here and frees it with itself.
  cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, nullptr));
  cmsWriteTag(p, cmsSigAToB0Tag, toLab);
  cmsPipelineFree(toLab);
  cmsPipeline* fromLab = cmsPipelineAlloc(nullptr, 3, 4);
  cmsPipelineInsertStage(fromLab, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 4, nullptr));
  cmsWriteTag(p, cmsSigBToA0Tag, fromLab);
  cmsPipelineFree(fromLab);
  return p;
}

TEST_F(NewWin, ProfilesGoToNewBlankDocuments) {
  velmio_test::TempFolder folder("newwin_profiles");
  std::string rgbName, cmykName;
  const std::wstring rgb = NewWinSaveProfile(cmsCreate_sRGBProfile(), folder, "srgb.icc", &rgbName);
  const std::wstring cmyk = NewWinSaveProfile(NewWinCmykProfile(), folder, "press.icc", &cmykName);
  ASSERT_FALSE(rgbName.empty());
  ASSERT_EQ(cmykName, "Test press CMYK");
  // Has the ending of a profile but not the content, to show that the content decides.
  const std::wstring text = folder.Write("notes.icc", {'n', 'o', 't'});
  kelm::CColorProfiles& profiles = FormColorManagement->Profiles;
  // The list belongs to a form that other code shares, so it is emptied first to make the counts
  // and entry positions below hold, and emptied again at the end, when the files go away.
  profiles = kelm::CColorProfiles();
  profiles.AddProfile(rgb);
  profiles.AddProfile(cmyk);
  ASSERT_EQ(profiles.rgbPaths.size(), 1u);
  ASSERT_EQ(profiles.cmykPaths.size(), 1u);

  TFormNew* f = FormNew;
  // A CMYK profile stored as the RGB one, and a file that is no profile: both cleared.
  f->RGBProfile = cmyk;
  f->CMYKProfile = text;
  // Makes the hand-called FormShow behave as on a first opening, when it checks the stored paths
  // and fills the lists.
  f->FirstShow = true;
  f->FormShow(f);
  EXPECT_TRUE(f->RGBProfile.empty());
  EXPECT_TRUE(f->CMYKProfile.empty());
  EXPECT_EQ(f->LabelProfileRGB->text(), "-----");
  // Two fixed entries come first, so the only profile of each kind sits at index 2, which the
  // choices below rely on.
  ASSERT_EQ(f->ComboBoxProfileRGB->count(), 3);
  EXPECT_EQ(f->ComboBoxProfileRGB->itemText(0).toStdWString(), ColorManagementStr(10));
  EXPECT_EQ(f->ComboBoxProfileRGB->itemText(1).toStdWString(), NewStr(20));
  EXPECT_EQ(f->ComboBoxProfileRGB->itemText(2).toStdString(), rgbName);
  EXPECT_EQ(f->ComboBoxProfileCMYK->itemText(2).toStdString(), cmykName);

  NewWinChoose(f->ComboBoxProfileRGB, 2);
  NewWinChoose(f->ComboBoxProfileCMYK, 2);
  EXPECT_EQ(f->RGBProfile, rgb);
  EXPECT_EQ(f->LabelProfileRGB->text().toStdString(), rgbName);
  EXPECT_EQ(f->LabelProfileCMYK->text().toStdString(), cmykName);
  shim::Dialogs::PushResult(shim::mrOk);
  MainForm->ActionFileNewExecute(MainForm->ActionFileNew);
  ASSERT_EQ(MainForm->ChildList().size(), 1u);
  kelm::CDizovEngineCMS* cms = MainForm->AC()->ac->Core()->CMS();
  const auto bytesOf = [&folder](const char* name) { return folder.Read(name); };
  // The document must hold the file's bytes unchanged, not a profile written anew from them.
  EXPECT_EQ(cms->ProfileDataRGB(), bytesOf("srgb.icc"));
  EXPECT_EQ(cms->ProfileDataCMYK(), bytesOf("press.icc"));
  CloseAll();

  // Entry 1 clears the path and the label says so; the next document gets no RGB profile.
  NewWinChoose(f->ComboBoxProfileRGB, 1);
  EXPECT_TRUE(f->RGBProfile.empty());
  EXPECT_EQ(f->LabelProfileRGB->text(), "-----");
  // A listed profile whose file was removed: cleared at once, and the label does not name it.
  std::filesystem::remove(folder.Path("press.icc"));
  // Entry 2 is already the current one. The helper still sends activated, so the form looks at the
  // file again and finds it missing.
  NewWinChoose(f->ComboBoxProfileCMYK, 2);
  EXPECT_TRUE(f->CMYKProfile.empty());
  EXPECT_EQ(f->LabelProfileCMYK->text(), "-----");
  shim::Dialogs::PushResult(shim::mrOk);
  MainForm->ActionFileNewExecute(MainForm->ActionFileNew);
  ASSERT_EQ(MainForm->ChildList().size(), 1u);
  // The old pointer went with the closed document. It is fetched before NewDoc adds a second
  // child, while the active one is still the document made through the dialog.
  cms = MainForm->AC()->ac->Core()->CMS();
  // As any document made without the dialog.
  const kelm::CDizovEngineCMS* plain = NewDoc(8, 8)->ac->Core()->CMS();
  EXPECT_EQ(cms->ProfileDataRGB(), plain->ProfileDataRGB());
  EXPECT_EQ(cms->ProfileDataCMYK(), plain->ProfileDataCMYK());
  profiles = kelm::CColorProfiles();
}

}  // namespace
}  // namespace app_test
