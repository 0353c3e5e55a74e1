// The brush window: the built-in lists a first start builds and the material they write, the list
// files read with their fallbacks and written at close, the size steps, the frame's place keys,
// picking a brush with the mouse, and the deletion and import of brush material.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "dizov/file/brush_list_file.h"
#include "dizov/file/brush_resource_files.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/message_text.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/brush_preset.h"
#include "platform/cursors.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// Runs the brush window against a settings folder of its own, so that start, use and close can be
// checked through the files they read and write. The forms are not created at set-up: a test first
// puts its files in settings_, then calls CreateForms, which reads them. A test with several
// starts calls DestroyForms between them and keeps the folder, so what one start left there meets
// the next. Interface language and scale are shared by the whole process and are put back after
// each test.
class BrushWindow : public velmio_test::FrameTest {
 protected:
  BrushWindow() { createForms_ = false; }

  // The base SetUp has to run first, because xdg_ is read here. The language is fixed to English
  // since many tests compare brush names and captions as text.
  void SetUp() override {
    FrameTest::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    settings_ = fs::path(xdg_->Root().toStdString()) / "config" / "velmio++";
    // Made here because tests write into the folder before any form exists.
    fs::create_directories(settings_);
  }
  // Runs also when an ASSERT has ended the test early, so a scale of 1.5 or a Chinese interface
  // does not reach the next test.
  void TearDown() override {
    kelm::CDizov::SetUIMag(1.0);
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    FrameTest::TearDown();
  }

  // A config.xml holding only the brush window's section with these keys.
  void WriteBrushSection(const std::vector<std::pair<const char*, int>>& nums,
                         const std::vector<std::pair<const char*, bool>>& bools) {
    // Starts as a new object and does not load the config.xml on disk, so keys saved for an
    // earlier case are not merged in.
    kelm::CConfigFile file;
    for (const auto& [key, v] : nums) kelm::ConfigSetNum(file, "BrushWindow", key, v);
    for (const auto& [key, v] : bools) kelm::ConfigSetBool(file, "BrushWindow", key, v);
    ASSERT_TRUE(file.Save((settings_ / "config.xml").wstring()));
  }

  // A brush list file of n pens with the given active index.
  void WriteBrushList(const char* name, int n, int active) {
    // The brushes keep their default values and are told apart by name only: b0, b1 and so on. The
    // active index is passed on as given, which lets a test ask for one outside the list.
    std::vector<kelm::CBrushInfo> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) list[size_t(i)].name = L"b" + std::to_wstring(i);
    ASSERT_TRUE(kelm::CDizovFileBrush::SaveList((settings_ / name).wstring(), list, {}, active, 0));
  }

  // Counts regular files only, so a folder bearing a tip's name adds nothing. With the error code
  // overload a missing folder gives an empty walk and the result 0 instead of an exception.
  static int FilesIn(const fs::path& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec)) n += e.is_regular_file() ? 1 : 0;
    return n;
  }

  fs::path settings_;
};

TEST_F(BrushWindow, FirstStartBuildsBothListsAndWritesTheirMaterial) {
  CreateForms();
  ASSERT_NE(FormBrush, nullptr);
  ASSERT_EQ(FormBrush->brushList.size(), 40u);
  ASSERT_EQ(FormBrush->eraserList.size(), 4u);
  EXPECT_EQ(FormBrush->brushIndex, 0);
  EXPECT_EQ(FormBrush->eraserIndex, 0);
  EXPECT_EQ(FilesIn(settings_ / "brush_bitmap"), kelm::kBuiltinTipCount);
  EXPECT_EQ(FilesIn(settings_ / "brush_script"), kelm::kBuiltinScriptCount);
  // Samples by position, up to 39, the last of the 40 entries. Other tests address brushes by
  // these positions, so a new built-in brush in the middle shifts their indices too.
  struct Row {
    size_t index;
    const wchar_t* name;
  };
  const Row rows[] = {{0, L"Pen"},       {10, L"EdgePen 2"},    {14, L"Mix 2"},      {15, L"Flat Brush"},
                      {27, L"Star3"},    {28, L"Bichu"},        {39, L"Stripe"}};
  for (const Row& r : rows) EXPECT_EQ(FormBrush->brushList[r.index].name, r.name) << r.index;
  EXPECT_EQ(FormBrush->brushList[15].unified.stroke[0].tips[0].File(), L"bb_hirafude_rnd.png");
  EXPECT_EQ(FormBrush->brushList[39].property.scriptFile, L"stripe_new.bs");
  EXPECT_TRUE(FormBrush->brushList[39].IsProgram());
  // Erasers: sizes 20, 100, 40, 150; the last two soft with pressure to opacity.
  const double sizes[] = {20, 100, 40, 150};
  for (size_t i = 0; i < 4; ++i) {
    const kelm::CBrushInfo& e = FormBrush->eraserList[i];
    EXPECT_TRUE(e.IsEraser()) << i;
    EXPECT_EQ(e.size, sizes[i]) << i;
    EXPECT_EQ(e.baseSize, sizes[i]) << i;
    EXPECT_EQ(e.unified.stroke[0].tips[0].softEdge, i >= 2) << i;
    EXPECT_EQ(e.name, i >= 2 ? L"Eraser (Soft)" : L"Eraser") << i;
  }
  // Every brush draws from the shared material (the current one as its files were loaded).
  for (size_t i = 1; i < FormBrush->brushList.size(); ++i)
    EXPECT_EQ(FormBrush->brushList[i].unified.stroke[0].Material(), &kelm::AM()->control->brushResource.materials[0]) << i;
  // The first place: above the object window, 212 x 220, shown, the simplified list.
  EXPECT_TRUE(FormBrush->ShownFlag);
  EXPECT_TRUE(FormBrush->isVisible());
  EXPECT_EQ(FormBrush->Width(), 212);
  EXPECT_EQ(FormBrush->Height(), 220);
  EXPECT_EQ(FormBrush->Left(), FormObject->Left());
  // The window's height of 220 is taken off, so its lower edge meets the object window's upper
  // edge.
  EXPECT_EQ(FormBrush->Top(), FormObject->Top() - 220);
  EXPECT_EQ(FormBrush->listView->ViewMode(), 0);
  // The folders are registered for the engine: bare script names resolve.
  EXPECT_EQ(kelm::CDizovFolder::GetBrushScript(), (settings_ / "brush_script").wstring() + L"/");
}

TEST_F(BrushWindow, BuiltInNamesFollowTheInterfaceLanguage) {
  CreateForms();
  struct Case {
    int locale;
    const wchar_t* edge2;
    const wchar_t* mix2;
    const wchar_t* soft;
  };
  // In the Chinese row "Mix 2" and "(Soft)" are expected in English, while the words for the edge
  // pen and the eraser are translated.
  const Case cases[] = {{kelm::SLOCALE_ENGLISH, L"EdgePen 2", L"Mix 2", L"Eraser (Soft)"},
                        {kelm::SLOCALE_JAPANESE, L"ふちペン 2", L"色混ぜ 2", L"消しゴム (ソフト)"},
                        {kelm::SLOCALE_CHINESE, L"描边笔 2", L"Mix 2", L"橡皮擦 (Soft)"}};
  for (const Case& c : cases) {
    kelm::SetSLocale(c.locale);
    // New lists for each language: the names are made when the Init calls run, so the forms need
    // not be created again after the language changes.
    std::vector<kelm::CBrushInfo> list, erasers;
    FormBrush->InitBrush(list);
    TFormBrush::InitEraser(erasers);
    ASSERT_EQ(list.size(), 40u) << c.locale;
    EXPECT_EQ(list[10].name, c.edge2) << c.locale;
    EXPECT_EQ(list[14].name, c.mix2) << c.locale;
    EXPECT_EQ(erasers[3].name, c.soft) << c.locale;
  }
}

TEST_F(BrushWindow, ATipThatCannotBeWrittenLeavesItsBrushOut) {
  // A folder where each tip must go: writing fails also for root.
  fs::create_directories(settings_ / "brush_bitmap");
  // A file cannot be opened for writing where a folder of the same name stands, whatever the
  // user's rights.
  for (const kelm::TBuiltinBrushFile& tip : kelm::kBuiltinTips)
    fs::create_directories(settings_ / "brush_bitmap" / fs::path(tip.file));
  CreateForms();
  // Thirteen brushes drop out, the former entries 15 to 27. Entry 14 keeps its place and Bichu
  // moves from 28 to 28 - 13 = 15.
  ASSERT_EQ(FormBrush->brushList.size(), 27u);
  EXPECT_EQ(FormBrush->brushList[14].name, L"Mix 2");
  // A newly made preset to compare with: the name alone would not show whether the entry just
  // before the gap kept its own settings.
  kelm::CBrushInfo mix2;
  kelm::CDizovBrushPreset::SetMix2(&mix2, L"Mix 2");
  EXPECT_EQ(FormBrush->brushList[14].Type(), mix2.Type());
  EXPECT_EQ(FormBrush->brushList[14].size, mix2.size);
  EXPECT_EQ(FormBrush->brushList[14].opacity, mix2.opacity);
  EXPECT_EQ(FormBrush->brushList[15].name, L"Bichu");
}

TEST_F(BrushWindow, ListFilesAreClampedOrFallBack) {
  struct Case {
    int count;        // brushes written, -1: a file that is not XML
    int active;
    size_t size;
    int index;
  };
  // For ten brushes the valid indices are 0 to 9, so 99 becomes 9, -5 becomes 0 and 4 stays. The
  // unreadable file gives the 40 built-in brushes with the first one active.
  const Case cases[] = {{10, 99, 10, 9}, {10, -5, 10, 0}, {10, 4, 10, 4}, {-1, 0, 40, 0}};
  for (const Case& c : cases) {
    if (c.count < 0) {
      // The unnamed stream is closed at the end of this statement, so the text is on disk before
      // CreateForms reads it. It also replaces the list that the case before wrote.
      std::ofstream(settings_ / "brush.xml") << "not xml at all";
    } else {
      WriteBrushList("brush.xml", c.count, c.active);
    }
    CreateForms();
    EXPECT_EQ(FormBrush->brushList.size(), c.size) << c.active;
    EXPECT_EQ(FormBrush->brushIndex, c.index) << c.active;
    // The eraser list is untouched by the brush list's file.
    EXPECT_EQ(FormBrush->eraserList.size(), 4u) << c.active;
    // The list files are read as the forms are created, so each case needs new forms.
    DestroyForms();
  }
}

TEST_F(BrushWindow, CloseWritesTheListsAndAnEmptyListDeletesItsFile) {
  CreateForms();
  FormBrush->eraserList.clear();
  FormBrush->eraserIndex = -1;
  // An old file is planted so that its deletion can be seen; without it the check for a missing
  // eraser.xml would prove nothing.
  std::ofstream(settings_ / "eraser.xml") << "old";
  FormBrush->sizeList = {3, 7.5};
  MainForm->show();
  // The lists are written by closing the main window; no save is called on the brush window
  // itself.
  ASSERT_TRUE(MainForm->close());
  EXPECT_TRUE(fs::exists(settings_ / "brush.xml"));
  EXPECT_FALSE(fs::exists(settings_ / "eraser.xml"));
  EXPECT_TRUE(fs::exists(settings_ / "brush_size.xml"));
  std::string out;
  const std::string script =
      "import xml.etree.ElementTree as E\n"
      "d = '" + settings_.string() + "/'\n"
      "b = E.parse(d + 'brush.xml').getroot()\n"
      "print(len(b.find('Brushes')))\n"
      "s = E.parse(d + 'brush_size.xml').getroot()\n"
      "print(' '.join(x.get('value') for x in s.iter('Size')))\n"
      "c = E.parse(d + 'config.xml').getroot().find('BrushWindow')\n"
      "print(' '.join(k.tag for k in c))\n";
  // Python's own XML parser reads the files, so an error shared by the program's writer and reader
  // would still show. If the script cannot be run, the test ends here.
  if (!velmio::testing_python::RunPython(script, &out)) return;
  EXPECT_EQ(out, "40\n3 7.5\nLeft Top Width Height Visible PatternViewMode BrushPreview PatternPreview BrushListType2\n");
  // The next start takes the written list, and builds the erasers again.
  DestroyForms();
  CreateForms();
  EXPECT_EQ(FormBrush->brushList.size(), 40u);
  EXPECT_EQ(FormBrush->eraserList.size(), 4u);
  EXPECT_EQ(FormBrush->sizeList, (std::vector<double>{3, 7.5}));
}

TEST_F(BrushWindow, LargerAndSmallerStepThroughTheCandidates) {
  CreateForms();
  struct Case {
    bool larger;
    double from, to;
  };
  // A step goes to the next candidate beyond the current size, not to the nearest one: 16 goes up
  // to 20 although 15 is closer, and 11 goes down to 10. At the ends 2000 and 1 stay, while 0.5,
  // below the smallest candidate, goes up to 1.
  const Case cases[] = {{true, 15, 20},  {true, 16, 20}, {true, 17.5, 20}, {true, 2000, 2000},
                        {false, 15, 12}, {false, 1, 1},  {false, 11, 10},  {true, 0.5, 1}};
  // The pointer is kept for the whole test, so the brush can still be read after brushIndex is set
  // to -1.
  kelm::CBrushInfo* b = FormBrush->CurrentBrush();
  ASSERT_NE(b, nullptr);
  for (const Case& c : cases) {
    b->size = c.from;
    // A value that no case uses, to show that a step changes size and leaves baseSize alone.
    b->baseSize = 33;
    if (c.larger) {
      FormBrush->OnLargeSize();
    } else {
      FormBrush->OnSmallSize();
    }
    EXPECT_EQ(b->size, c.to) << c.from << (c.larger ? " up" : " down");
    EXPECT_EQ(b->baseSize, 33) << c.from;
  }
  // Ties go to the lower index; an empty list has no nearest candidate and steps nothing.
  EXPECT_EQ(FormBrush->NearestBrushSizeIndex(11), 9);
  FormBrush->sizeList.clear();
  EXPECT_EQ(FormBrush->NearestBrushSizeIndex(11), -1);
  // With the default candidates 15 would go up to 20, so an unchanged size shows that the empty
  // list stopped the step.
  b->size = 15;
  FormBrush->OnLargeSize();
  EXPECT_EQ(b->size, 15);
  // No active brush: nothing happens.
  TFormBrush::InitSizeList(FormBrush->sizeList);
  EXPECT_EQ(FormBrush->sizeList.size(), 30u);
  FormBrush->brushIndex = -1;
  FormBrush->OnLargeSize();
  EXPECT_EQ(b->size, 15);
}

TEST_F(BrushWindow, ThePlaceKeysFollowLeft) {
  struct Case {
    std::vector<std::pair<const char*, int>> nums;
    std::vector<std::pair<const char*, bool>> bools;
    bool shown;
    int listType;
  };
  const Case cases[] = {
      // Without "Left" the other keys are not read: default place, shown, simplified list.
      {{{"Top", 300}, {"BrushListType2", 1}}, {{"Visible", false}}, true, 0},
      // "Left" without a list type gives the thumbnail list.
      {{{"Left", 40}, {"Top", 300}}, {}, true, 1},
      {{{"Left", 40}, {"Top", 300}, {"BrushListType2", 0}}, {{"Visible", false}}, false, 0},
  };
  for (const Case& c : cases) {
    WriteBrushSection(c.nums, c.bools);
    CreateForms();
    // Looks at the first number only, so a case that has "Left" must list it first. The
    // std::string makes this a comparison of text, not of pointers.
    const bool hasLeft = c.nums.front().first == std::string("Left");
    EXPECT_EQ(FormBrush->ShownFlag, c.shown);
    EXPECT_EQ(FormBrush->isVisible(), c.shown);
    EXPECT_EQ(FormBrush->listView->ViewMode(), c.listType);
    if (hasLeft) {
      EXPECT_EQ(FormBrush->Left(), 40);
      EXPECT_EQ(FormBrush->Top(), 300);
    } else {
      EXPECT_EQ(FormBrush->Top(), FormObject->Top() - FormBrush->Height());
    }
    // A hidden window still writes its place.
    FormBrush->SaveConfig();
    int32_t left = -1;
    // Starts as true so that the hidden case passes only if false is really read from the section.
    bool visible = true;
    EXPECT_TRUE(kelm::ConfigGetNum(MainForm->MainConfig.config, "BrushWindow", "Left", left));
    EXPECT_TRUE(kelm::ConfigGetBool(MainForm->MainConfig.config, "BrushWindow", "Visible", visible));
    EXPECT_EQ(visible, c.shown);
    DestroyForms();
  }
}

TEST_F(BrushWindow, TheDefaultSizeFollowsTheInterfaceScale) {
  CreateForms();
  // The scale changes after the forms exist, so the place is worked out again by hand: 212 x 1.5 =
  // 318 and 220 x 1.5 = 330.
  kelm::CDizov::SetUIMag(1.5);
  FormBrush->InitWindowPos();
  EXPECT_EQ(FormBrush->Width(), 318);
  EXPECT_EQ(FormBrush->Height(), 330);
}

TEST_F(BrushWindow, TheCaptionIsTranslatedAtTheFirstActivationOnly) {
  CreateForms();
  // Set by hand, so the result does not depend on whether creating the forms has already activated
  // the window.
  FormBrush->FirstActivation = true;
  FormBrush->FormActivate(FormBrush);
  EXPECT_EQ(FormBrush->windowTitle().toStdString(), "Brush");
  // A caption no translation gives: a second translation would turn it back into "Brush".
  FormBrush->setWindowTitle(QStringLiteral("kept"));
  FormBrush->FormActivate(FormBrush);
  EXPECT_EQ(FormBrush->windowTitle().toStdString(), "kept");
}

QPoint BrushWinFarAway() { return QPoint(-5000, -5000); }

TEST_F(BrushWindow, LeavingTheListClearsTheHoverAndTheWheelScrollsByARow) {
  CreateForms();
  FormBrush->resize(220, 300);
  // Called directly so that the list is laid out for the new size before Top and HL are read.
  FormBrush->FormResize(FormBrush);
  kelm::CDizovBrushListView& v = *FormBrush->listView;
  // The middle of row 2: with rows of 20 this is 50 below the list's top. It holds only while the
  // list is not scrolled.
  const double y = v.Top() + 2 * v.HL() + v.HL() / 2.0;
  Mouse(FormBrush, QEvent::MouseMove, 30, y, Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(v.HoverIndex(), 2);
  EXPECT_TRUE(FormBrush->cursorInside);
  kelm::SetCursorPosSource(BrushWinFarAway);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(FormBrush, &leave);
  kelm::SetCursorPosSource(nullptr);
  EXPECT_EQ(v.HoverIndex(), -1);
  EXPECT_FALSE(FormBrush->cursorInside);

  // 40 rows of 20 in a short window: the wheel moves by one row, never past either end.
  ASSERT_TRUE(FormBrush->ScrollBarY->isEnabled());
  const struct {
    bool down;
    int pos;
  } steps[] = {{false, 0}, {true, v.HL()}, {true, 2 * v.HL()}, {false, v.HL()}};
  // The steps build on one another: up at the top stays at 0, then 20, 40 and back to 20 for rows
  // of 20.
  for (const auto& s : steps) {
    bool handled = false;
    if (s.down) {
      FormBrush->FormMouseWheelDown(FormBrush, 0, 0, 0, handled);
    } else {
      FormBrush->FormMouseWheelUp(FormBrush, 0, 0, 0, handled);
    }
    EXPECT_EQ(v.BarPos(), s.pos);
  }
}

// ---- Material ----

TEST_F(BrushWindow, DeletedMaterialGoesOnlyWithItsLastUserInEitherList) {
  CreateForms();
  const fs::path bitmap = settings_ / "brush_bitmap";
  const fs::path script = settings_ / "brush_script";
  // Targets outside both material folders, for the names further down that try to reach them.
  std::ofstream(settings_ / "outside.png") << "x";
  std::ofstream(settings_ / "outside.bs") << "x";
  // Entry 25 uses bb_star.png; an eraser made a bitmap user of it too.
  kelm::CBrushInfo star = FormBrush->brushList[25];
  ASSERT_EQ(star.unified.stroke[0].tips[0].File(), L"bb_star.png");
  FormBrush->eraserList.push_back(star);
  FormBrush->RemoveMaterialAndScript(25);
  EXPECT_TRUE(fs::exists(bitmap / "bb_star.png")) << "the eraser list still uses it";
  FormBrush->eraserList.pop_back();
  // The call removes files only and leaves the list as it is, so index 25 still means the star
  // brush. That entry itself does not count as a remaining user.
  FormBrush->RemoveMaterialAndScript(25);
  EXPECT_FALSE(fs::exists(bitmap / "bb_star.png"));
  // Two script brushes share a script: the first deletion keeps it.
  FormBrush->brushList.push_back(FormBrush->brushList[28]);
  FormBrush->RemoveMaterialAndScript(28);
  EXPECT_TRUE(fs::exists(script / "bichu.bs"));
  FormBrush->brushList.pop_back();
  FormBrush->RemoveMaterialAndScript(28);
  EXPECT_FALSE(fs::exists(script / "bichu.bs"));
  // Names that leave the folder are never deleted.
  struct Case {
    std::wstring tip;
    std::wstring script;
  };
  // Three ways out of the folder: climbing with "..", an absolute path, which replaces the folder
  // when paths are joined, and the parent folder itself.
  const Case cases[] = {{L"../outside.png", L"../outside.bs"},
                        {(settings_ / "outside.png").wstring(), (settings_ / "outside.bs").wstring()},
                        {L"..", L".."}};
  // Copied, because the loop replaces the whole brush list. It has to be a script brush for its
  // script name to be tried.
  const kelm::CBrushInfo script0 = FormBrush->brushList[29];
  ASSERT_TRUE(script0.IsProgram());
  for (const Case& c : cases) {
    kelm::CBrushInfo tip = star;
    tip.unified.stroke[0].tips[0].SetFile(c.tip);
    kelm::CBrushInfo prog = script0;
    prog.property.scriptFile = c.script;
    // With just these two entries no other brush in the list uses the files, so being shared
    // cannot be what keeps them.
    FormBrush->brushList = {tip, prog};
    FormBrush->RemoveMaterialAndScript(0);
    FormBrush->RemoveMaterialAndScript(1);
    EXPECT_TRUE(fs::exists(settings_ / "outside.png"));
    EXPECT_TRUE(fs::exists(settings_ / "outside.bs"));
  }
  // Out of range: nothing.
  FormBrush->RemoveMaterialAndScript(-1);
  // The last case left two entries, so 2 is the first index past the end.
  FormBrush->RemoveMaterialAndScript(2);
}

TEST_F(BrushWindow, ImportCopiesUnderAFreeNameOrGivesNothing) {
  CreateForms();
  const fs::path source = settings_ / "leaf.png";
  // The content is no real picture: the import has to copy the file without decoding it.
  std::ofstream(source) << "png";
  // The name for the failing import starts filled, so the last check shows that it is emptied and
  // not merely left alone.
  std::wstring first, second, missing = L"kept";
  const std::wstring a = FormBrush->ImportBrushMaterial(source.wstring(), &first);
  const std::wstring b = FormBrush->ImportBrushMaterial(source.wstring(), &second);
  EXPECT_EQ(first, L"leaf.png");
  // The first copy already holds leaf.png in the folder, so the second gets another name. The
  // returned paths are full ones, the names bare.
  EXPECT_NE(second, first);
  EXPECT_TRUE(fs::exists(a));
  EXPECT_TRUE(fs::exists(b));
  // A copy that fails gives no path, so no brush is added for it.
  EXPECT_EQ(FormBrush->ImportBrushMaterial((settings_ / "none.png").wstring(), &missing), L"");
  EXPECT_EQ(missing, L"");
}

}  // namespace
}  // namespace app_test
