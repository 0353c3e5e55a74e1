// The tool options window: the panel of every tool state as the toolbar sets it and the window
// fitted to it, the item lists and presets, the hooked controls' wheel and keys, the section
// "ControlWindow" read and written, the timed update of every control into the editing state
// and the enabling rule per tool.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QWheelEvent>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <locale>
#include <string>
#include <utility>
#include <vector>

#include "app/windows/form_align.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_toolbar.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/tablet.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;

// Fixture for the window's tests. Each test calls CreateForms itself, because several of them must
// first put a config.xml or a locale in place for the windows to read while they are made.
class ToolOptions : public velmio_test::FrameTest {
 protected:
  // Set in the constructor, which gtest runs before SetUp, so the flag is already down when the
  // base's SetUp runs.
  ToolOptions() { createForms_ = false; }
  void SetUp() override {
    // The base goes first because the settings path below is built from its xdg_.
    FrameTest::SetUp();
    // The expected list items and labels are the English texts, so the language is fixed before
    // any window is made.
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    // Both directions use this folder: WriteControlSection puts config.xml here for the next
    // CreateForms, and the closing test reads the file back from here.
    settings_ = fs::path(xdg_->Root().toStdString()) / "config" / "velmio++";
    fs::create_directories(settings_);
  }
  void TearDown() override {
    // The magnification is static and outlives the test. EveryToolShowsItsPanelAndTheWindowFitsIt
    // ends at 2.0, which would otherwise carry over to the exact sizes expected at 1.0.
    kelm::CDizov::SetUIMag(1.0);
    FrameTest::TearDown();
  }
  // A config.xml holding only the tool options window's section.
  void WriteControlSection(const std::vector<std::pair<const char*, int>>& nums,
                           const std::vector<std::pair<const char*, bool>>& bools) {
    // Starts from an empty file object, so saving replaces what an earlier case wrote instead of
    // merging with it.
    kelm::CConfigFile file;
    // Numbers and booleans go through separate setters because the kind is stored with the key. A
    // key of the wrong kind is ignored on reading, which the "bool as num" case depends on.
    for (const auto& [key, v] : nums) kelm::ConfigSetNum(file, "ControlWindow", key, v);
    for (const auto& [key, v] : bools) kelm::ConfigSetBool(file, "ControlWindow", key, v);
    // A fatal assertion in a helper returns from the helper alone: the test is marked failed, but
    // the caller carries on.
    ASSERT_TRUE(file.Save((settings_ / "config.xml").wstring()));
  }
  fs::path settings_;
};

// The panels shown, by name.
std::vector<std::string> ShownPanels() {
  // Matched to FormControl->Panels() by index alone, so the names must keep that order and cover
  // its whole length. A panel inserted there needs its name inserted at the same place here.
  const char* names[] = {"BrushType", "Brush", "Fill", "Grad", "Select", "Wand", "Bucket", "Stamp", "None", "Dot",
                         "Path", "Erase", "Spoit", "SelectPen", "Move", "Div", "Text", "Liquify", "FillLasso"};
  std::vector<std::string> shown;
  const std::vector<QFrame*> panels = FormControl->Panels();
  for (size_t i = 0; i < panels.size(); ++i) {
    // isHidden reads the panel's own flag, unlike isVisible, which is also false while a parent
    // window is hidden. A panel that is showing but disabled is not counted.
    if (!panels[i]->isHidden() && panels[i]->isEnabled()) shown.push_back(names[i]);
  }
  // The names come out in Panels() order, and the expected lists are compared in that order, so
  // "BrushType" stands before its partner.
  return shown;
}

// One tool and what the window must look like for it. The height leaves out the header because the
// header is the part that changes with the magnification.
struct ToolOptPanelCase {
  int tool;  // toolbar index, -1: zoom in set on the tool state
  std::vector<std::string> panels;
  int height;  // of the panels below the header
};

// For brush tools the sum is the 48-pixel shape panel plus the tool's own panel. The pen gives 48
// + 105 = 153, which with the 32-pixel header makes a window 185 high.
const ToolOptPanelCase kToolOptPanels[] = {
    {1, {"BrushType", "Erase"}, 48 + 27},    {0, {"BrushType", "Brush"}, 48 + 105},
    {2, {"BrushType", "Dot"}, 48 + 57},      {3, {"BrushType", "Stamp"}, 48 + 117},
    {4, {"BrushType", "Liquify"}, 48 + 68},  {5, {"FillLasso"}, 220},
    {6, {"Fill"}, 156},                      {10, {"Fill"}, 156},
    {12, {"Path"}, 94},                      {13, {"Div"}, 94},
    {14, {"Bucket"}, 162},                   {15, {"Grad"}, 130},
    {16, {"Text"}, 36},                      {17, {"Move"}, 120},
    {18, {"Select"}, 81},                    {21, {"Select"}, 81},
    {22, {"Wand"}, 162},                     {23, {"SelectPen"}, 79},
    {24, {"Spoit"}, 158},                    {25, {"None"}, 33},
    {26, {"None"}, 33},                      {-1, {"None"}, 33},
};

// Walks the whole table at two magnifications. The header doubles from 32 to 64 while the width
// and the panel heights stay as listed, so the pen's window is 185 high at 1.0 and 217 at 2.0.
TEST_F(ToolOptions, EveryToolShowsItsPanelAndTheWindowFitsIt) {
  CreateForms();
  for (double mag : {1.0, 2.0}) {
    SCOPED_TRACE(mag);
    // The frame took the screen's magnification; the two windows are made again at this one.
    kelm::CDizov::SetUIMag(mag);
    // The snap bar is remade before the tool options window, since that window takes its starting
    // position from the bar.
    delete FormAlign;
    shim::CreateForm(FormAlign);
    delete FormControl;
    shim::CreateForm(FormControl);
    const int header = mag == 1.0 ? 32 : 64;
    for (const ToolOptPanelCase& c : kToolOptPanels) {
      SCOPED_TRACE(c.tool);
      if (c.tool >= 0) {
        // The toolbar route updates the panel by itself; the zoom branch below changes the tool
        // state directly and so has to call UpdatePanel.
        FormToolbar->SetActiveTool(c.tool, false);
      } else {
        kelm::AM()->tool->SetViewZoomIn();
        FormControl->UpdatePanel();
      }
      EXPECT_EQ(ShownPanels(), c.panels);
      EXPECT_EQ(FormControl->ClientWidth(), 185);
      EXPECT_EQ(FormControl->ClientHeight(), header + c.height);
      // Brush panels sit under the shape panel, the others under the header.
      QFrame* p = FormControl->CurrentPanel();
      // Two names in the expected list mean a brush tool, whose own panel is pushed down by the 48
      // pixels of the shape panel.
      EXPECT_EQ(p->y(), header + (c.panels.size() == 2 ? 48 : 0));
      EXPECT_EQ(p->x(), 0);
    }
    // The move arrows: 32-pixel pictures from 2.0 on.
    EXPECT_EQ(FormControl->SpeedButtonMoveLeft->iconSize().width(), mag >= 2.0 ? 32 : 16);
  }
}

// Gives whole window sizes as plain numbers, so an error shared by the header value and the
// table's sums would still show up here.
TEST_F(ToolOptions, TheChecksSizesAtOneAreExact) {
  CreateForms();
  struct Case {
    int tool;
    int w, h;
  };
  // Pen 32 + 48 + 105 (curve interpolation and pen pressure on a row each); eraser 32 + 48 + 27; bucket 32 + 162; a view tool 32 + 33.
  for (const Case& c : {Case{0, 185, 185}, Case{1, 185, 107}, Case{14, 185, 194}, Case{26, 185, 65}}) {
    FormToolbar->SetActiveTool(c.tool, false);
    EXPECT_EQ(FormControl->ClientWidth(), c.w) << c.tool;
    EXPECT_EQ(FormControl->ClientHeight(), c.h) << c.tool;
  }
}

std::vector<std::string> ToolOptItems(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return items;
}

// Compares texts as well as positions, because the selected index is what gets stored and passed
// to the editing state: reordering a list would change the meaning of saved settings.
TEST_F(ToolOptions, ListsAreCompleteWithTheirFirstSelections) {
  CreateForms();
  struct Case {
    QComboBox* box;
    std::vector<std::string> items;
    int selected;
  };
  const std::vector<std::string> leak = {"+", "++", "+++", "++++", "+++++"};
  const std::vector<std::string> ref = {"Canvas", "Active Layer"};
  // The order matters beyond the texts: an item's index also picks its preset in BrushSymm. The
  // fill list takes the first ten, up to "Rotate 5 (Mirror)", and so has no tiles.
  const std::vector<std::string> symm = {"Bilateral",        "Vertical",          "Rotate 2",
                                         "Rotate 2 (Mirror)", "Rotate 3",          "Rotate 3 (Mirror)",
                                         "Rotate 4",         "Rotate 4 (Mirror)", "Rotate 5",
                                         "Rotate 5 (Mirror)", "Tile 2x2",          "Tile 3x3",
                                         "Tile 4x4",         "2x2 (Half Drop)",   "4x4 (Half Drop)"};
  // The items run from 0 to 40, so here index and value are the same number: selection 2 is a
  // buffer of 2.
  std::vector<std::string> numbers;
  for (int i = 0; i <= 40; ++i) numbers.push_back(std::to_string(i));
  TFormControl* f = FormControl;
  const Case cases[] = {
      {f->ComboBoxBrushType, {"Line", "Polyline", "Polygon", "Rectangle", "Ellipse", "Curve"}, 0},
      {f->ComboBoxBrushSymm, symm, 0},
      {f->ComboBoxFillSymm, std::vector<std::string>(symm.begin(), symm.begin() + 10), 0},
      {f->ComboBoxBrushBuffer, numbers, 2},
      {f->ComboBoxStampMode, {"Copy", "Pattern"}, 1},
      {f->ComboBoxStampType, {"Solid", "Soft", "Dither"}, 1},
      {f->ComboBoxBucketType, ref, 0},
      {f->ComboBoxWandType, ref, 0},
      {f->ComboBoxSpoitType, ref, 0},
      {f->ComboBoxFillLassoRef, ref, 0},
      {f->ComboBoxBucketLeak, leak, 1},
      {f->ComboBoxWandLeak, leak, 1},
      {f->ComboBoxLassoLeak, leak, 1},
      {f->ComboBoxSpoitAve, {"None", "3 * 3 px Average", "5 * 5 px Average"}, 0},
      {f->ComboBoxGradColor, {"Fore to BG", "Fore to Transparent", "Transparent to Fore", "Custom"}, 0},
      {f->ComboBoxGradType, {"Linear", "Radial"}, 0},
      {f->ComboBoxGradSpread, {"Standard", "Repeat", "Reflect"}, 0},
      {f->ComboBoxLiquifyType, {"Expansion", "contraction", "Push", "Rotate Right", "Rotate Left"}, 0},
      {f->ComboBoxClosedType, {"Transparent/White", "Transparent", "White", "All"}, 0},
      {f->ComboBoxFillWidth, {"pixel", "cm", "inch"}, 0},
      {f->ComboBoxDivWidthUnit, {"px", "mm"}, 0},
      {f->ComboBoxDivHeightUnit, {"px", "mm"}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToolOptItems(c.box), c.items) << c.items.front();
    EXPECT_EQ(c.box->currentIndex(), c.selected) << c.items.front();
  }
  // The gap lists wait for their check boxes; the roundness fields start at "100".
  for (QComboBox* box : {f->ComboBoxBucketLeak, f->ComboBoxWandLeak, f->ComboBoxLassoLeak}) {
    // Their check boxes start unchecked, and the enabling rule keeps each list disabled until its
    // box is checked.
    EXPECT_FALSE(box->isEnabled());
  }
  EXPECT_EQ(f->ComboBoxFillRound->currentText().toStdString(), "100");
  EXPECT_EQ(f->UpDownFillRound->Position(), 100);
  EXPECT_EQ(f->UpDownFillRound->Increment(), 5);
}

TEST_F(ToolOptions, SymmetryPresetsAndSliderRanges) {
  CreateForms();
  using S = kelm::CDizovBrushSymmetry;
  // Fields that do not apply to a type hold a marker that skips their checks: -1 for line and
  // copies, 0 for tiles. The mirror flag is checked just for rotations and halfDrop just for
  // tiles.
  struct Case {
    int item;
    S::TType type;
    int line, copies;
    bool mirror;
    int tiles;
    bool halfDrop;
  };
  // The item numbers are positions in the symmetry list above. Item 9, "Rotate 5 (Mirror)", must
  // give five copies with the mirror on; item 13, "2x2 (Half Drop)", two tiles each way with the
  // half drop on.
  const Case cases[] = {
      {0, S::TYPE_LINE, 0, -1, false, 0, false},   {1, S::TYPE_LINE, 1, -1, false, 0, false},
      {2, S::TYPE_ROTATE, -1, 2, false, 0, false}, {3, S::TYPE_ROTATE, -1, 2, true, 0, false},
      {8, S::TYPE_ROTATE, -1, 5, false, 0, false}, {9, S::TYPE_ROTATE, -1, 5, true, 0, false},
      {10, S::TYPE_TILE, -1, -1, false, 2, false}, {11, S::TYPE_TILE, -1, -1, false, 3, false},
      {12, S::TYPE_TILE, -1, -1, false, 4, false}, {13, S::TYPE_TILE, -1, -1, false, 2, true},
      {14, S::TYPE_TILE, -1, -1, false, 4, true},
  };
  for (const Case& c : cases) {
    // Items below 10 are checked in both preset arrays. From 10 on the fill list has no entry, so
    // the second pointer is null and the loop skips it.
    for (const S* s : {&FormControl->BrushSymm[size_t(c.item)],
                       c.item < 10 ? &FormControl->FillSymm[size_t(c.item)] : nullptr}) {
      if (s == nullptr) continue;
      EXPECT_EQ(s->Type(), c.type) << c.item;
      if (c.line >= 0) {
        EXPECT_EQ(s->LineType(), c.line) << c.item;
      }
      if (c.copies >= 0) {
        EXPECT_EQ(s->RotateNum(), c.copies) << c.item;
        EXPECT_EQ(s->RotateType(), 0) << c.item;
        EXPECT_EQ(s->RotateMirror(), c.mirror) << c.item;
      }
      if (c.tiles > 0) {
        EXPECT_EQ(s->TileNumX(), c.tiles) << c.item;
        EXPECT_EQ(s->TileNumY(), c.tiles) << c.item;
        EXPECT_EQ(s->HalfDrop(), c.halfDrop) << c.item;
      }
    }
  }
  EXPECT_EQ(FormControl->NoSymm.Type(), S::TYPE_NONE);
  struct Bar {
    const kelm::CMultiTrackBar* bar;
    double min, max, knob;
  };
  // The ranges differ on purpose in the table: the bucket and wand tolerances end at 254, the fill
  // lasso's at 255.
  const Bar bars[] = {{&FormControl->BarFillAlpha, 0, 100, 100},      {&FormControl->BarBucketTole, 1, 254, 1},
                      {&FormControl->BarWandTole, 1, 254, 1},         {&FormControl->BarLiquify, 1, 100, 30},
                      {&FormControl->BarFillLassoTole, 1, 255, 1},    {&FormControl->BarFillLassoDensity, 1, 100, 100}};
  for (const Bar& b : bars) {
    EXPECT_EQ(b.bar->Min(), b.min);
    EXPECT_EQ(b.bar->Max(), b.max);
    // Fatal, because Pos(0) on the next line needs a knob to exist.
    ASSERT_EQ(b.bar->PosNum(), 1);
    EXPECT_EQ(b.bar->Pos(0), b.knob);
  }
  // The value labels and the editing state follow the four bars at creation.
  EXPECT_EQ(FormControl->LabelLiquifyStrengthValue->text().toStdString(), "30");
  // The test has not called UpdateTimer, so the 30 must have reached the editing state while the
  // windows were being made.
  EXPECT_EQ(kelm::AM()->control->brushLiquify.property.liquifyStrength, 30);
  EXPECT_EQ(FormControl->LabelBucketToleValue->text().toStdString(), "1");
}

TEST_F(ToolOptions, HookedControlsGiveTheWheelAndKeysToTheWindow) {
  CreateForms();
  // The list of hooked controls and the number of armed hooks are both held to kHooked, so a
  // control added to the list without an armed hook, or the other way round, fails here.
  EXPECT_EQ(FormControl->HookedControls().size(), size_t(TFormControl::kHooked));
  int armed = 0;
  for (const shim::CHookMessage& h : FormControl->Hooks) armed += h.Armed() ? 1 : 0;
  EXPECT_EQ(armed, TFormControl::kHooked);
  // Sends one wheel notch downwards (-120). A list that takes it moves to its next item, so the
  // index tells whether the list or the window got the event.
  auto wheel = [](QWidget* w) {
    QWheelEvent e(QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w, &e);
  };
  // Each control on its tool's panel, so that it could take the event itself.
  FormToolbar->SetActiveTool(22, false);
  // The gap list is enabled only with this box checked. A disabled list would ignore the wheel
  // anyway, and the check below would then pass without proving anything about the hook.
  FormControl->CheckBoxWandLeak->setChecked(true);
  FormControl->EnableDisable();
  ASSERT_TRUE(FormControl->ComboBoxWandLeak->isEnabled());
  wheel(FormControl->ComboBoxWandLeak);
  EXPECT_EQ(FormControl->ComboBoxWandLeak->currentIndex(), 1) << "hooked: the wheel goes to the window";
  FormToolbar->SetActiveTool(0, false);
  wheel(FormControl->ComboBoxBrushBuffer);
  // One notch moves the buffer from its starting 2 to 3, which also shows that the helper's event
  // really works on a list.
  EXPECT_EQ(FormControl->ComboBoxBrushBuffer->currentIndex(), 3) << "not hooked: the list takes the wheel";
  // A key typed into a hooked edit goes to the window, not into the edit; an edit that is not
  // hooked takes it.
  FormToolbar->SetActiveTool(2, false);
  // A disabled edit would refuse the key whether hooked or not, so the unchanged "1" below counts
  // only if the edit is enabled.
  ASSERT_TRUE(FormControl->EditDot->isEnabled());
  QTest::keyClick(FormControl->EditDot, Qt::Key_3);
  EXPECT_EQ(FormControl->EditDot->text().toStdString(), "1");
  FormToolbar->SetActiveTool(14, false);
  // Emptied first, so that the typed 5 is the whole text and not a digit added to the old number.
  FormControl->EditBucketExtend->clear();
  QTest::keyClick(FormControl->EditBucketExtend, Qt::Key_5);
  EXPECT_EQ(FormControl->EditBucketExtend->text().toStdString(), "5");
  EXPECT_EQ(FormControl->UpDownBucketExtend->Position(), 5) << "the up-down follows the typed number";
}

TEST_F(ToolOptions, NoSectionGivesTheCreationStateUnderTheSnapBar) {
  CreateForms();
  TFormControl* f = FormControl;
  EXPECT_TRUE(f->isVisible());
  EXPECT_TRUE(f->ShownFlag);
  EXPECT_EQ(f->Left(), FormAlign->Left());
  // With no stored position the window sits directly below the snap bar, with the left edges in
  // line.
  EXPECT_EQ(f->Top(), FormAlign->Top() + FormAlign->Height());
  for (QCheckBox* on : {f->CheckBoxBrushAA, f->CheckBoxFillAA, f->CheckBoxSelectAA, f->CheckBoxBrushBezier,
                        f->CheckBoxBucketProtect, f->CheckBoxBrushPress, f->CheckBoxWandRef, f->CheckBoxSelectPenAA,
                        f->CheckBoxEnvDiv, f->CheckBoxFillLassoAA}) {
    EXPECT_TRUE(on->isChecked()) << on->text().toStdString();
  }
  for (QCheckBox* off : {f->CheckBoxBucketLeak, f->CheckBoxWandLeak, f->CheckBoxTextAA, f->CheckBoxMoveUndo,
                         f->CheckBoxDotAA, f->CheckBoxEraseDither, f->CheckBoxBucketAA}) {
    EXPECT_FALSE(off->isChecked()) << off->text().toStdString();
  }
  EXPECT_EQ(f->ComboBoxBrushBuffer->currentIndex(), 2);
  EXPECT_EQ(f->EditFillWidth->text().toStdString(), "15");
  // The width is held twice, as text in the edit and as a pixel value in FillWidth; both must
  // start at 15.
  EXPECT_EQ(f->FillWidth.Width(), 15.0);
  EXPECT_EQ(f->UpDownDivWidth->Position(), 4);
  // No tablet here: pen pressure keeps its check but cannot be changed, and no rule of the
  // window enables it again.
  if (!kelm::AM()->tablet->Opened()) {
    // WA_ForceDisabled marks a widget disabled by itself. isEnabled would also be false for a box
    // that merely sits on a disabled panel, so it could not tell the two apart.
    EXPECT_TRUE(f->CheckBoxBrushPress->testAttribute(Qt::WA_ForceDisabled));
    // Choosing the pen shows the panel with this box, and EnableDisable then applies the rules
    // once more: the two steps most likely to enable it again.
    FormToolbar->SetActiveTool(0, false);
    f->EnableDisable();
    EXPECT_TRUE(f->CheckBoxBrushPress->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_TRUE(f->CheckBoxBrushPress->isChecked());
  }
  // No input method for the window and its three typed-in lists.
  for (QWidget* w : {static_cast<QWidget*>(f), static_cast<QWidget*>(f->ComboBoxBrushBuffer),
                     static_cast<QWidget*>(f->ComboBoxStampMode), static_cast<QWidget*>(f->ComboBoxStampType)}) {
    EXPECT_FALSE(w->testAttribute(Qt::WA_InputMethodEnabled));
  }
}

// Each case is a full start: write the section, make the windows, check, destroy them. Numbers
// outside a range are clamped, while list indexes that fit no item are dropped in favour of the
// creation state.
TEST_F(ToolOptions, StoredKeysRestoreAndOddValuesAreSafe) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, int>> nums;
    std::vector<std::pair<const char*, bool>> bools;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"buffer above", {{"Left", 40}, {"BrushBuffer", 57}}, {}, [] {
         // 57 is clamped to the last item, 40.
         EXPECT_EQ(FormControl->ComboBoxBrushBuffer->currentIndex(), 40);
       }},
      {"buffer below", {{"Left", 40}, {"BrushBuffer", -3}}, {}, [] {
         EXPECT_EQ(FormControl->ComboBoxBrushBuffer->currentIndex(), 0);
       }},
      {"bool as num", {{"Left", 40}, {"BrushAA", 0}}, {}, [] { EXPECT_TRUE(FormControl->CheckBoxBrushAA->isChecked()); }},
      {"index 99", {{"Left", 40}, {"GradColor", 99}, {"FillBucketLeakIndex", -1}, {"BrushStamp", 3}}, {}, [] {
         // None of the three indexes fits its list: 99 of four colours, -1 for the gap, 3 of three
         // stamp types. Each list keeps its first selection, 0, 1 and 1, instead of going to the
         // nearest end.
         EXPECT_EQ(FormControl->ComboBoxGradColor->currentIndex(), 0);
         EXPECT_EQ(FormControl->ComboBoxBucketLeak->currentIndex(), 1);
         EXPECT_EQ(FormControl->ComboBoxStampType->currentIndex(), 1);
         // The timed update copies the lists into the editing state, so this shows that the bad
         // indexes do not get through there either.
         FormControl->UpdateTimer();
         EXPECT_EQ(kelm::AM()->control->gradColor, 0);
         EXPECT_EQ(kelm::AM()->control->brushStampType, 1);
       }},
      {"up-downs clamp", {{"Left", 40}, {"BrushDot", 9}, {"FillBucketExtend", -40}, {"DivideValueX", 0}}, {}, [] {
         // The up-downs clamp to their own ends: 9 becomes 3, -40 becomes -32 and 0 becomes 1. The
         // edit's text has to follow the clamped position, not the stored number.
         EXPECT_EQ(FormControl->UpDownDot->Position(), 3);
         EXPECT_EQ(FormControl->EditDot->text().toStdString(), "3");
         EXPECT_EQ(FormControl->UpDownBucketExtend->Position(), -32);
         EXPECT_EQ(FormControl->UpDownDivWidth->Position(), 1);
       }},
      {"hidden", {{"Left", 40}, {"Top", 60}, {"FillWidth", 236}}, {{"Visible", false}, {"TextAA", true}}, [] {
         EXPECT_FALSE(FormControl->isVisible());
         EXPECT_FALSE(FormControl->ShownFlag);
         EXPECT_EQ(FormControl->Left(), 40);
         EXPECT_EQ(FormControl->Top(), 60);
         EXPECT_EQ(FormControl->EditFillWidth->text().toStdString(), "236");
         EXPECT_EQ(FormControl->FillWidth.Width(), 236.0);
         EXPECT_TRUE(FormControl->CheckBoxTextAA->isChecked());
       }},
      {"top without left", {{"Top", 300}}, {{"Visible", false}}, [] {
         EXPECT_TRUE(FormControl->isVisible()) << "\"Visible\" is read only with \"Left\"";
         EXPECT_EQ(FormControl->Top(), FormAlign->Top() + FormAlign->Height());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before CreateForms, since the section is read while the windows are being made.
    WriteControlSection(c.nums, c.bools);
    CreateForms();
    c.check();
    DestroyForms();
  }
}

// Follows one width through the whole round: typed in centimetres, held as exact pixels, written
// as a whole number and shown again in pixels at the next start.
TEST_F(ToolOptions, CloseWritesEveryKeyInOrderAndWidthsFollowTheUnit) {
  CreateForms();
  TFormControl* f = FormControl;
  // 1 cm at 600 dots per inch (no document) is 236.22 pixels, written as 236.
  f->ComboBoxFillWidth->setCurrentIndex(1);
  // Passes the resolution in directly, so the conversion does not depend on a document being open.
  f->FillWidth.OnSelectUnitX(600);
  f->EditFillWidth->setText(QStringLiteral("1"));
  f->SetFillWidth();
  EXPECT_NEAR(f->FillWidth.Width(), 600 / 2.54, 1e-9);
  f->UpdateTimer();
  // The editing state gets the unrounded 236.22; rounding to 236 happens only when the key is
  // written.
  EXPECT_NEAR(kelm::AM()->control->fillWidth, 600 / 2.54, 1e-9);
  f->CheckBoxBucketLeak->setChecked(true);
  f->ComboBoxBucketLeak->setCurrentIndex(4);
  // Closing the tool window just hides it and clears ShownFlag, which is what "Visible" is written
  // from. The window must still exist when the frame closes below.
  f->close();
  EXPECT_FALSE(f->ShownFlag);
  MainForm->show();
  ASSERT_TRUE(MainForm->close());
  std::string out;
  // Reads the file with Python's own XML parser, so the key order, the values and the stored types
  // are checked independently of the code that wrote them.
  const std::string script =
      "import xml.etree.ElementTree as E\n"
      "c = E.parse('" + (settings_ / "config.xml").string() + "').getroot().find('ControlWindow')\n"
      "print(' '.join(k.tag for k in c))\n"
      "print(' '.join(c.find(k).get('value') for k in ('FillWidth', 'Visible', 'FillBucketLeak', "
      "'FillBucketLeakIndex', 'BrushBuffer')))\n"
      "print(' '.join(c.find(k).get('type') for k in ('FillWidth', 'Visible')))\n";
  if (!velmio::testing_python::RunPython(script, &out)) return;
  EXPECT_EQ(out,
            "Left Top Visible BrushAA BrushBezier BrushDot BrushStamp BrushStampMode BrushBuffer MoveActive2 MoveUndo "
            "FillAA FillWidth FillOddEven FillBucketExtend FillBucketType FillBucketAA FillBucketProtect FillBucketLeak "
            "FillBucketLeakIndex FillLassoLeak FillLassoLeakIndex SelectAA SelectOddEven SelectWandExtend "
            "SelectWandType SelectPenAA SelectWandRef SelectWandAA SelectWandLeak SelectWandLeakIndex GradColor "
            "GradType GradSpread SpoitIgnoreColor SpoitIgnoreDraft SpoitTrans DivideValueX DivideValueY DivideUnitX "
            "DivideUnitY TextAA\n"
            "236 false true 4 2\n"
            "num bool\n");
  // The next start shows the pixels in the pixel unit, and stays hidden.
  DestroyForms();
  // The second start reads the file just written. No key holds the fill width's unit, so the
  // stored number is taken as pixels and the unit list is back at its first item.
  CreateForms();
  EXPECT_EQ(FormControl->EditFillWidth->text().toStdString(), "236");
  EXPECT_EQ(FormControl->ComboBoxFillWidth->currentIndex(), 0);
  EXPECT_FALSE(FormControl->isVisible());
}

// Widths typed with a point or a comma, written and read back, under a German locale.
TEST_F(ToolOptions, WidthsDoNotFollowTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because the string setlocale returns may be overwritten by the next call.
  const std::string saved = old != nullptr ? old : "C";
  // Comes before any locale is changed, so this early return has nothing to put back.
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // The C++ global locale is separate from the C one and is what new streams take, so both are
  // switched to cover either way of reading and writing numbers.
  const std::locale oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  WriteControlSection({{"Left", 10}, {"FillWidth", 236}}, {});
  // Made after the switch, so the stored width is also loaded under the German locale.
  CreateForms();
  EXPECT_EQ(FormControl->EditFillWidth->text().toStdString(), "236");
  struct Case {
    int unit;
    const char* text;
    double pixels;
  };
  // 1 cm at 600 dots per inch is 236.22 pixels; 1.5 inch 900.
  for (const Case& c : {Case{1, "1", 600 / 2.54}, Case{2, "1.5", 900}, Case{2, "1,5", 900}, Case{0, "12,5", 12.5},
                        Case{0, "x", 12.5}}) {
    FormControl->ComboBoxFillWidth->setCurrentIndex(c.unit);
    FormControl->FillWidth.OnSelectUnitX(600);
    FormControl->EditFillWidth->setText(QString::fromLatin1(c.text));
    // Turns the text into pixels in the chosen unit, accepting point or comma: 1.5 inch at 600 is
    // 900 either way. Text that is no number leaves the width alone, so "x" expects the 12.5 of
    // the case before it and must stay last.
    FormControl->SetFillWidth();
    EXPECT_NEAR(FormControl->FillWidth.Width(), c.pixels, 1e-9) << c.text;
  }
  // Back to a width with a fraction, 236.22 pixels, so that saving has something to round.
  FormControl->ComboBoxFillWidth->setCurrentIndex(1);
  FormControl->FillWidth.OnSelectUnitX(600);
  FormControl->EditFillWidth->setText(QStringLiteral("1"));
  FormControl->SetFillWidth();
  FormControl->SaveConfig();
  int32_t width = 0;
  EXPECT_TRUE(kelm::ConfigGetNum(*ToolFormConfig(), "ControlWindow", "FillWidth", width));
  EXPECT_EQ(width, 236);
  // A width no key can hold is written at the key's end, not as whatever the cast gives.
  FormControl->ComboBoxFillWidth->setCurrentIndex(0);
  FormControl->FillWidth.OnSelectUnitX(600);
  // Both values are far outside 32 bits, where a plain cast of a double has no defined result in
  // C++. The sign picks which end of the range is expected.
  for (const char* huge : {"1e300", "-1e300"}) {
    FormControl->EditFillWidth->setText(QString::fromLatin1(huge));
    FormControl->SetFillWidth();
    FormControl->SaveConfig();
    EXPECT_TRUE(kelm::ConfigGetNum(*ToolFormConfig(), "ControlWindow", "FillWidth", width));
    EXPECT_EQ(width, huge[0] == '-' ? INT32_MIN : INT32_MAX) << huge;
  }
  DestroyForms();
  std::locale::global(oldGlobal);
  // Comes after the C++ locale is restored, because setting a named global locale also sets the C
  // one; in this order the saved C locale has the last word.
  std::setlocale(LC_ALL, saved.c_str());
}

// While the brush window exists, the editing state points at a brush the window owns. Deleting the
// window has to clear that pointer, or the next update would write into freed memory.
TEST_F(ToolOptions, ABrushWindowMadeAgainLeavesNoBrushBehind) {
  CreateForms();
  ASSERT_NE(kelm::AM()->control->brushStroke.Info(), nullptr);
  ASSERT_EQ(kelm::AM()->control->BrushInfo(), FormBrush->CurrentBrush());
  delete FormBrush;
  // delete leaves the global pointing at the old object, so it is cleared by hand until the window
  // is made again.
  FormBrush = nullptr;
  // The editing state falls back on its own brush, which the timed update may write.
  EXPECT_EQ(kelm::AM()->control->brushStroke.Info(), nullptr);
  FormToolbar->SetActiveTool(1, false);
  FormControl->CheckBoxEraseDither->setChecked(true);
  FormControl->EnableDisable();
  // With the eraser active, the dither box must now land in the editing state's own brushInfo,
  // since no window's brush is attached.
  EXPECT_TRUE(kelm::AM()->control->brushInfo.property.dither);
  // Made again so that the teardown finds the full set of windows.
  shim::CreateForm(FormBrush);
}

}  // namespace
}  // namespace app_test
