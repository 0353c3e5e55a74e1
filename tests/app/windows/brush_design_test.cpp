// The brush design dialog on its own: a brush loaded into the controls and stored back, the type
// families, the size steps, the pressure graph, the seeded preview, the colour chooser and the
// OK button's rule; and the brush window's property command around it (OK writes, Cancel not).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_design.h"
#include "app/frame/main_form.h"
#include "app/translation/window_text.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

namespace fs = std::filesystem;
using Tip = kelm::CBrushUnifiedTip;

// Time reported to the code under test. It stands still unless a test assigns it, so anything
// seeded from the clock repeats from run to run. The preview test changes it between two openings
// of the dialog and sets its own starting value first, so test order does not matter.
uint64_t gDesignTick = 1000;
uint64_t DesignTick() { return gDesignTick; }

// Reads in binary so that two files compare byte for byte. A file that cannot be opened gives an
// empty string, and two such files would compare equal, so callers assert that both saves
// succeeded first.
std::string DesignFileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test the shared brush design form under an English locale and a fixed clock. Tests
// call the form's handlers directly, or go through the brush window's property command with a
// scripted answer.
class BrushDesign : public velmio_test::FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The expected texts, such as "File not found [gone.png]", "Subtract" and "Unified", are the
    // English ones.
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    // Saved before the assertion below: when that fails GoogleTest skips the test body but still
    // runs TearDown, which needs the old source to put back.
    oldTick_ = kelm::SetTickSource(&DesignTick);
    f_ = FormBrushDesign;
    ASSERT_NE(f_, nullptr);
  }
  void TearDown() override {
    kelm::SetTickSource(oldTick_);
    // The tool is reached through the global AM(), so an eraser left by a test that stopped early
    // would carry over into the next one.
    kelm::AM()->tool->SetBrushPen();
    // An answer that no dialog used up would otherwise be given to the first dialog of a later
    // test.
    shim::Dialogs::ClearScripts();
    FrameTest::TearDown();
  }
  // Answers the dialog's next opening: drive() works the open form, then the result.
  static void Answer(std::function<void(TFormBrushDesign*)> drive, int result) {
    // drive and result are captured by value because the script runs only when the dialog opens,
    // after Answer has returned. What drive itself captures by reference must still be alive then,
    // so tests open the dialog in the same scope.
    shim::Dialogs::Push([drive, result](shim::DialogRequest& r) {
      // The cast gives null when the request has no form or another kind of form. The test then
      // fails without running drive, but the result is still returned so that the dialog ends.
      auto* form = dynamic_cast<TFormBrushDesign*>(r.form);
      EXPECT_NE(form, nullptr);
      if (form != nullptr && drive) drive(form);
      return result;
    });
  }
  // The brush window's list with the brush as its only, active entry.
  static kelm::CBrushInfo& OnlyBrush(const kelm::CBrushInfo& b) {
    // Done before assign, which overwrites or destroys the old list elements, so that the control
    // is not left with a pointer to one of them.
    kelm::AM()->control->SetBrushInfo(nullptr);
    FormBrush->brushList.assign(1, b);
    FormBrush->brushIndex = 0;
    FormBrush->SetBrushView(0);
    FormBrush->SetCurrentBrush();
    // The reference points into the vector: it holds only until the list is reassigned or grows.
    // The property test reads the edited brush through it.
    return FormBrush->brushList[0];
  }

  // Borrowed from the global FormBrushDesign; the fixture never deletes it.
  TFormBrushDesign* f_ = nullptr;
  kelm::TTickSource oldTick_ = nullptr;
};

// The form's names read from its own side: GetBrushInfo loads a brush into the controls,
// SetBrushInfo writes the controls into a brush. Each case loads a source, checks the controls,
// may type a size, then stores into a copy and checks that.
TEST_F(BrushDesign, BrushesGoThroughTheControlsAndBack) {
  struct Case {
    const char* what;
    void (*make)(kelm::CBrushInfo&);
    bool eraserTool;
    const char* typed;  // the size field's text before storing; null keeps the loaded one
    // Length of the type list and the selected index. The list depends on the brush's family: 9
    // entries for the pen family, 7 for the scatter and roller family, and 1 for a script brush or
    // while the eraser tool is active.
    int typeEntries, typeEntry;
    const char* stabiText;
    int alphaSlider;
    kelm::TBrushType storedType;
    int storedCorrection;
    double storedOpacity, storedSize;
  };
  // Values are limited on the way through. A stabiliser of 57 becomes 40 and -5 becomes -1, shown
  // as "----". Opacity passes through a slider in whole percent: 0.126 is 12.6, shown as 13 and
  // stored as 0.13, while 0.124 ends as 0.12. Size stays within 0.1 to 2000, and text that is no
  // number leaves the loaded size.
  const Case cases[] = {
      {"pen", [](kelm::CBrushInfo&) {}, false, nullptr, 9, 0, "----", 100, kelm::BRUSH_PEN, -1, 1.0, 10},
      {"dot pen keeps its type", [](kelm::CBrushInfo& b) { b.SetDot(); }, false, nullptr, 9, 0, "----", 100,
       kelm::BRUSH_DOT_AA, -1, 1.0, 10},
      {"stamp keeps its type", [](kelm::CBrushInfo& b) { b.SetStamp(); }, false, nullptr, 9, 0, "----", 100,
       kelm::BRUSH_STAMP, -1, 1.0, 10},
      {"unified keeps its type", [](kelm::CBrushInfo& b) { b.SetUnified(); }, false, nullptr, 9, 0, "----", 100,
       kelm::BRUSH_UNIFIED, -1, 1.0, 10},
      {"liquify keeps its type", [](kelm::CBrushInfo& b) { b.SetLiquify(); }, false, nullptr, 9, 0, "----", 100,
       kelm::BRUSH_LIQUIFY, -1, 1.0, 10},
      {"eraser tool makes an eraser", [](kelm::CBrushInfo& b) { b.SetWC(); }, true, nullptr, 1, 0, "----", 100,
       kelm::BRUSH_ERASE, -1, 1.0, 10},
      {"watercolour", [](kelm::CBrushInfo& b) { b.SetWC(); }, false, nullptr, 9, 2, "----", 100, kelm::BRUSH_WC, -1,
       1.0, 10},
      {"airbrush", [](kelm::CBrushInfo& b) { b.SetAir(); }, false, nullptr, 9, 3, "----", 100, kelm::BRUSH_AIR, -1,
       1.0, 10},
      {"mix", [](kelm::CBrushInfo& b) { b.SetMix(); }, false, nullptr, 9, 8, "----", 100, kelm::BRUSH_MIX, -1, 1.0,
       10},
      {"scatter", [](kelm::CBrushInfo& b) { b.SetScatter(); }, false, nullptr, 7, 2, "----", 100,
       kelm::BRUSH_SCATTER, -1, 1.0, 10},
      {"roller", [](kelm::CBrushInfo& b) { b.SetRoller(); }, false, nullptr, 7, 6, "----", 100, kelm::BRUSH_ROLLER,
       -1, 1.0, 10},
      {"script", [](kelm::CBrushInfo& b) { b.SetProgram(); }, false, nullptr, 1, 0, "----", 100,
       kelm::BRUSH_PROGRAM, -1, 1.0, 10},
      {"stabiliser above 40", [](kelm::CBrushInfo& b) { b.correction = 57; }, false, nullptr, 9, 0, "40", 100,
       kelm::BRUSH_PEN, 40, 1.0, 10},
      {"stabiliser below -1", [](kelm::CBrushInfo& b) { b.correction = -5; }, false, nullptr, 9, 0, "----", 100,
       kelm::BRUSH_PEN, -1, 1.0, 10},
      {"stabiliser 0", [](kelm::CBrushInfo& b) { b.correction = 0; }, false, nullptr, 9, 0, "0", 100,
       kelm::BRUSH_PEN, 0, 1.0, 10},
      {"opacity rounds half away", [](kelm::CBrushInfo& b) { b.opacity = 0.126; }, false, nullptr, 9, 0, "----", 13,
       kelm::BRUSH_PEN, -1, 0.13, 10},
      {"opacity 0.124", [](kelm::CBrushInfo& b) { b.opacity = 0.124; }, false, nullptr, 9, 0, "----", 12,
       kelm::BRUSH_PEN, -1, 0.12, 10},
      {"size above the range", [](kelm::CBrushInfo&) {}, false, "5000", 9, 0, "----", 100, kelm::BRUSH_PEN, -1, 1.0,
       2000},
      {"size 0", [](kelm::CBrushInfo&) {}, false, "0", 9, 0, "----", 100, kelm::BRUSH_PEN, -1, 1.0, 0.1},
      {"size not a number", [](kelm::CBrushInfo& b) { b.SetSize(33, true); }, false, "x", 9, 0, "----", 100,
       kelm::BRUSH_PEN, -1, 1.0, 33},
      {"size with a fraction", [](kelm::CBrushInfo&) {}, false, "12.5", 9, 0, "----", 100, kelm::BRUSH_PEN, -1, 1.0,
       12.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Must come before the load: with the eraser tool active even a watercolour brush gets the
    // one-entry list and is stored as an eraser.
    if (c.eraserTool) kelm::AM()->tool->SetBrushEraser();
    kelm::CBrushInfo source;
    c.make(source);
    f_->GetBrushInfo(&source);
    EXPECT_EQ(f_->ComboBoxType->count(), c.typeEntries);
    EXPECT_EQ(f_->ComboBoxType->currentIndex(), c.typeEntry);
    EXPECT_EQ(f_->ComboBoxStabi->currentText().toStdString(), c.stabiText);
    EXPECT_EQ(f_->trackAlpha.Pos(0), c.alphaSlider);
    // Typed after the load, which fills this field from the brush, and only in the cases that test
    // typing.
    if (c.typed != nullptr) f_->ComboBoxWidth->setEditText(QString::fromLatin1(c.typed));
    kelm::CBrushInfo target;
    // Starting from a copy of the source shows that storing keeps a type the list has no entry of
    // its own for: dot pen, stamp, unified and liquify all load as entry 0, like a plain pen.
    target.Copy(&source);
    f_->SetBrushInfo(&target);
    EXPECT_EQ(target.Type(), c.storedType);
    EXPECT_EQ(target.correction, c.storedCorrection);
    EXPECT_DOUBLE_EQ(target.opacity, c.storedOpacity);
    EXPECT_DOUBLE_EQ(target.size, c.storedSize);
    EXPECT_DOUBLE_EQ(target.baseSize, c.storedSize);
    // Back to the pen, so that the eraser case does not decide the type list of the cases after
    // it.
    kelm::AM()->tool->SetBrushPen();
  }
}

TEST_F(BrushDesign, FilesColoursAndBlendsThatTheListsDoNotHold) {
  const std::wstring bitmaps = FormBrush->BrushBitmapFolder();
  fs::create_directories(fs::path(bitmaps));
  // One byte, not an image: the case only needs a file of that name to exist. The temporary stream
  // closes at the end of the statement, so the file is complete before the first load.
  std::ofstream(fs::path(bitmaps + L"here.png")) << "x";
  // What the status bar shows after loading, and what a store then leaves in the brush. storedTip
  // is compared only for brushes that use a bitmap file; elsewhere it is a filler.
  struct Case {
    const char* what;
    void (*make)(kelm::CBrushInfo&);
    const wchar_t* status;
    const wchar_t* storedTip;
    const wchar_t* storedTexture;
    Tip::TDrawColor storedColor;
    kelm::TBlendMode storedBlend;
  };
  // The order counts, because one form serves all cases: the gradient case follows the transparent
  // one to show that a colour without a list entry is kept, not replaced by the entry selected
  // before. An unknown texture is stored as no texture and Invert as Normal, while a missing tip
  // keeps its file name.
  const Case cases[] = {
      {"a tip that is there",
       [](kelm::CBrushInfo& b) {
         b.SetBitmap();
         b.unified.stroke[0].tips[0].SetFile(L"here.png");
       },
       L"here.png", L"here.png", L"", Tip::COLOR_FORE, kelm::BLEND_NORMAL},
      {"a missing tip keeps its name",
       [](kelm::CBrushInfo& b) {
         b.SetBitmap();
         b.unified.stroke[0].tips[0].SetFile(L"gone.png");
       },
       L"File not found [gone.png]", L"gone.png", L"", Tip::COLOR_FORE, kelm::BLEND_NORMAL},
      {"an unknown texture",
       [](kelm::CBrushInfo& b) { b.unified.stroke[0].textureFile = L"nothere.vlp"; }, L"", L"", L"",
       Tip::COLOR_FORE, kelm::BLEND_NORMAL},
      {"a material draw colour stays",
       [](kelm::CBrushInfo& b) { b.unified.stroke[0].drawColor = Tip::COLOR_MAT; }, L"", L"", L"",
       Tip::COLOR_MAT, kelm::BLEND_NORMAL},
      {"transparent", [](kelm::CBrushInfo& b) { b.unified.stroke[0].drawColor = Tip::COLOR_TRANS; }, L"", L"", L"",
       Tip::COLOR_TRANS, kelm::BLEND_NORMAL},
      {"a gradient after transparent stays",
       [](kelm::CBrushInfo& b) { b.unified.stroke[0].drawColor = Tip::COLOR_GRAD; }, L"", L"", L"",
       Tip::COLOR_GRAD, kelm::BLEND_NORMAL},
      {"hard mix", [](kelm::CBrushInfo& b) { b.blend = kelm::BLEND_HARDMIX; }, L"", L"", L"", Tip::COLOR_FORE,
       kelm::BLEND_HARDMIX},
      {"invert is not offered", [](kelm::CBrushInfo& b) { b.blend = kelm::BLEND_INVERSE; }, L"", L"", L"",
       Tip::COLOR_FORE, kelm::BLEND_NORMAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kelm::CBrushInfo source;
    c.make(source);
    f_->GetBrushInfo(&source);
    EXPECT_EQ(f_->StatusBar->currentMessage().toStdWString(), c.status);
    kelm::CBrushInfo target;
    target.Copy(&source);
    f_->SetBrushInfo(&target);
    if (target.UseBitmapFile()) {
      EXPECT_EQ(target.unified.stroke[0].tips[0].File(), c.storedTip);
    }
    EXPECT_EQ(target.unified.stroke[0].textureFile, c.storedTexture);
    EXPECT_EQ(target.unified.stroke[0].drawColor, c.storedColor);
    EXPECT_EQ(target.blend, c.storedBlend);
  }
  // The texture operation survives whether or not the list offers operations: without texture
  // files it offers none.
  const fs::path textures(FormBrush->BrushTextureFolder());
  // parent_path drops a trailing separator, so a folder a/tex/ would move to a/tex_away, beside
  // the original, where a plain rename is enough.
  const fs::path away = textures.parent_path().string() + "_away";
  // The round with texture files runs first; the second moves the folder away, and it is put back
  // after the loop.
  for (bool empty : {false, true}) {
    SCOPED_TRACE(empty);
    if (empty) {
      fs::rename(textures, away);
      // The list is filled by this call, so it has to follow every move of the folder.
      f_->InitBrushTextureCombo();
      EXPECT_EQ(f_->ComboBoxTextureOp->count(), 0);
    }
    kelm::CBrushInfo op;
    // With an empty list no selection can supply the 2 that is expected back, so the second round
    // proves that the value is carried outside the combo box.
    op.unified.stroke[0].textureOp = 2;
    f_->GetBrushInfo(&op);
    kelm::CBrushInfo opTarget;
    opTarget.Copy(&op);
    f_->SetBrushInfo(&opTarget);
    EXPECT_EQ(opTarget.unified.stroke[0].textureOp, 2);
  }
  fs::rename(away, textures);
  f_->InitBrushTextureCombo();
  // Blend entries are the engine's names, Invert left out.
  ASSERT_EQ(f_->ComboBoxBlend->count(), 21);
  EXPECT_EQ(f_->ComboBoxBlend->itemText(3).toStdString(), "Subtract");
  EXPECT_EQ(f_->ComboBoxBlend->itemText(4).toStdString(), "Divide");
  // Draw colour entries 0..3 are fore, background, specified and transparent.
  const Tip::TDrawColor entries[] = {Tip::COLOR_FORE, Tip::COLOR_BG, Tip::COLOR_SPEC, Tip::COLOR_TRANS};
  // The array is in list order, so i is both the colour to load and the entry expected. The colour
  // chooser test relies on entry 2 being the specified colour.
  for (int i = 0; i < 4; ++i) {
    kelm::CBrushInfo b;
    b.unified.stroke[0].drawColor = entries[i];
    f_->GetBrushInfo(&b);
    EXPECT_EQ(f_->ComboBoxDrawColor->currentIndex(), i);
  }
}

TEST_F(BrushDesign, TypeChoiceInstallsTheTypeDefaults) {
  // entry counts within the list of the family that make sets up. stabi is a list index here, not
  // a stabiliser value: index 0 is "----" or -1, so index 6 means 5.
  struct Case {
    void (*make)(kelm::CBrushInfo&);
    int entry;
    kelm::TBrushType type;
    const char* width;
    int minSlider, alphaSlider, stabi;
    bool pressTrans;
  };
  // The same entry means different types in different families: entry 6 is blur for a pen but
  // roller for a bitmap brush, and entry 2 is watercolour or scatter.
  const Case cases[] = {
      {[](kelm::CBrushInfo&) {}, 1, kelm::BRUSH_ERASE, "10", 0, 100, 0, false},
      {[](kelm::CBrushInfo&) {}, 2, kelm::BRUSH_WC, "50", 70, 100, 0, true},
      {[](kelm::CBrushInfo&) {}, 8, kelm::BRUSH_MIX, "50", 70, 30, 0, true},
      {[](kelm::CBrushInfo&) {}, 6, kelm::BRUSH_BLUR, "50", 50, 100, 0, false},
      {[](kelm::CBrushInfo& b) { b.SetBitmap(); }, 6, kelm::BRUSH_ROLLER, "50", 80, 100, 6, false},
      {[](kelm::CBrushInfo& b) { b.SetBitmap(); }, 2, kelm::BRUSH_SCATTER, "50", 50, 100, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    kelm::CBrushInfo b;
    c.make(b);
    f_->GetBrushInfo(&b);
    f_->ComboBoxType->setCurrentIndex(c.entry);
    // Called by hand, since setting the index from code does not send Qt's activated signal, which
    // stands for a user's choice.
    f_->ComboBoxTypeSelect();
    EXPECT_EQ(f_->brushInfo.Type(), c.type);
    EXPECT_EQ(f_->ComboBoxWidth->currentText().toStdString(), c.width);
    EXPECT_EQ(f_->trackMin.Pos(0), c.minSlider);
    EXPECT_EQ(f_->trackAlpha.Pos(0), c.alphaSlider);
    EXPECT_EQ(f_->ComboBoxStabi->currentIndex(), c.stabi);
    EXPECT_EQ(f_->CheckBoxPressTrans->isChecked(), c.pressTrans);
    kelm::CBrushInfo target;
    target.Copy(&b);
    f_->SetBrushInfo(&target);
    EXPECT_EQ(target.Type(), c.type);
  }
  // A pen chosen on purpose turns a dot pen into a pen.
  kelm::CBrushInfo dot;
  dot.SetDot();
  f_->GetBrushInfo(&dot);
  // The dot pen already loads as entry 0, so the index does not change. It is the handler call
  // that makes this a deliberate choice, unlike the plain round trip, which keeps the dot type.
  f_->ComboBoxType->setCurrentIndex(0);
  f_->ComboBoxTypeSelect();
  f_->SetBrushInfo(&dot);
  EXPECT_EQ(dot.Type(), kelm::BRUSH_PEN);
  // A new unified brush previews at 0.3 but stores the slider and the typed name.
  kelm::CBrushInfo unified;
  unified.SetUnified();
  f_->GetBrushInfo(&unified);
  f_->SetDefaultSetting(kelm::BRUSH_UNIFIED);
  EXPECT_DOUBLE_EQ(f_->brushInfo.opacity, 0.3);
  EXPECT_EQ(f_->brushInfo.name, L"Unified");
  // Typed after the defaults, which name the working brush "Unified". Storing takes the field's
  // text, and the opacity from the slider at 100, not the 0.3 of the working brush.
  f_->EditName->setText(QStringLiteral("mine"));
  f_->SetBrushInfo(&unified);
  EXPECT_DOUBLE_EQ(unified.opacity, 1.0);
  EXPECT_EQ(unified.name, L"mine");
}

TEST_F(BrushDesign, SizeStepsAndThePressureGraph) {
  // A click moves to the next value on a scale whose steps grow with the size: 3 to 3.5, 10 to 9,
  // 30 to 28, 100 to 95, 200 to 190. A value between steps lands on the scale, so 12.7 goes up to
  // 13, not 13.7. The upper end and text that is no number stay as they are.
  const struct {
    const char* from;
    bool up;
    const char* to;
  } steps[] = {{"10", false, "9"},    {"30", false, "28"},  {"100", false, "95"}, {"200", false, "190"},
               {"0.5", false, "0.1"}, {"9.5", true, "10"},  {"2000", true, "2000"}, {"31", true, "32"},
               {"12.7", true, "13"},  {"3", true, "3.5"},   {"x", true, "x"}};
  kelm::CBrushInfo b;
  b.SetSize(20, true);
  f_->GetBrushInfo(&b);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.from);
    f_->ComboBoxWidth->setEditText(QString::fromLatin1(s.from));
    const int previews = f_->previewCount;
    f_->UpDownSizeClick(s.up);
    EXPECT_EQ(f_->ComboBoxWidth->currentText().toStdString(), s.to);
    // Exactly one redraw for each click, even when the text did not change, as for 2000 and "x".
    EXPECT_EQ(f_->previewCount, previews + 1);
    double n = 0;
    // std::stod throws on "x", so that case checks only the text and the redraw.
    if (std::string(s.to) != "x") {
      n = std::stod(s.to);
      EXPECT_DOUBLE_EQ(f_->brushInfo.size, n);
      EXPECT_DOUBLE_EQ(f_->brushInfo.baseSize, n);
    }
  }

  // Columns of the 76-pixel graph: 0.01 at the left edge, linear at the centre.
  const struct {
    // Left of centre the control is x / 38, with 0.01 in place of 0, so column 19 gives 0.5. From
    // the centre on it is (x - 38) / 38 * 3 + 1, so column 75 gives about 3.92.
    int x;
    double control;
  } columns[] = {{0, 0.01}, {19, 0.5}, {38, 1.0}, {75, 37.0 / 38 * 3 + 1}};
  for (const auto& c : columns) {
    SCOPED_TRACE(c.x);
    f_->PressMouseDown(shim::mbLeft, shim::ssLeft, c.x, 10);
    EXPECT_DOUBLE_EQ(f_->brushInfo.control, c.control);
    // Counted after the press, so the one redraw expected below belongs to the release; the press
    // only sets the control value.
    const int previews = f_->previewCount;
    f_->PressMouseUp();
    EXPECT_EQ(f_->previewCount, previews + 1);
  }
  // A drag follows the pointer; outside the graph nothing changes.
  f_->PressMouseDown(shim::mbLeft, shim::ssLeft, 0, 10);
  // Column 57 gives 19 / 38 * 3 + 1 = 2.5.
  f_->PressMouseMove(shim::ssLeft, 57, 10);
  EXPECT_DOUBLE_EQ(f_->brushInfo.control, 2.5);
  // Columns run from 0 to 75, so 76 is the first one outside; the value is neither changed nor
  // clamped to the edge.
  f_->PressMouseMove(shim::ssLeft, 76, 10);
  EXPECT_DOUBLE_EQ(f_->brushInfo.control, 2.5);
  f_->PressMouseUp();
  // This move still reports the left button as held, yet changes nothing: the drag ended with the
  // release, so the button flag alone does not continue it.
  f_->PressMouseMove(shim::ssLeft, 0, 10);
  EXPECT_DOUBLE_EQ(f_->brushInfo.control, 2.5);
  f_->PressMouseDown(shim::mbLeft, shim::ssLeft, 76, 10);
  EXPECT_DOUBLE_EQ(f_->brushInfo.control, 2.5);
  // The right button sets it back to linear and redraws the preview at once.
  const int previews = f_->previewCount;
  // The position plays no part: as a left press, column 70 would give about 3.53, not 1.0.
  f_->PressMouseDown(shim::mbRight, shim::ssRight, 70, 70);
  EXPECT_DOUBLE_EQ(f_->brushInfo.control, 1.0);
  EXPECT_EQ(f_->previewCount, previews + 1);
  // Through the widget: a left press at the left edge.
  f_->show();
  QCoreApplication::processEvents();
  const QPoint at = f_->PaintBoxPress->mapTo(f_, QPoint(0, 10));
  Q_UNUSED(at);
  // The control is 1.0 after the right click, so 0.01 can only come from this event reaching the
  // form's handler through the paint box.
  Mouse(f_->PaintBoxPress, QEvent::MouseButtonPress, 0, 10, Qt::LeftButton, Qt::LeftButton);
  Mouse(f_->PaintBoxPress, QEvent::MouseButtonRelease, 0, 10, Qt::LeftButton, Qt::NoButton);
  EXPECT_DOUBLE_EQ(f_->brushInfo.control, 0.01);
  f_->hide();
}

TEST_F(BrushDesign, PreviewKeepsItsSeedWhileOpenAndColourChooserSwapsRedAndBlue) {
  // A scatter brush of the built-in list, current so that its tip is loaded.
  int scatter = -1;
  // No break, so the last scatter brush in the list is taken; -1 stays when there is none, and the
  // assertion stops the test before it is used as an index.
  for (size_t i = 0; i < FormBrush->brushList.size(); ++i) {
    if (FormBrush->brushList[i].TypeScatter()) scatter = int(i);
  }
  ASSERT_GE(scatter, 0);
  FormBrush->brushIndex = scatter;
  FormBrush->SetBrushView(0);
  FormBrush->SetCurrentBrush();
  // Copies the preview row by row into a vector, because the picture itself is drawn over by the
  // next update.
  const auto pixels = [](TFormBrushDesign* f) {
    const kelm::CImageViewWin32& v = f->viewPrev;
    std::vector<uint32_t> out;
    for (int y = 0; y < v.Height(); ++y)
      for (int x = 0; x < v.Width(); ++x) out.push_back(v.PixelGet(x, y).Value());
    return out;
  };
  std::vector<uint32_t> first, again, reopened;
  gDesignTick = 1000;
  // Two pictures within one opening, the second after a forced redraw. They must match, so a
  // redraw must not pick a new seed.
  Answer([&](TFormBrushDesign* f) {
    first = pixels(f);
    f->UpdatePreview();
    again = pixels(f);
  }, shim::mrCancel);
  FormBrush->PropPopupBrush();
  // Set before the dialog opens again. Both openings end in Cancel and leave the brush alone, so
  // the clock is the only thing the test changes between first and reopened.
  gDesignTick = 777777;
  Answer([&](TFormBrushDesign* f) { reopened = pixels(f); }, shim::mrCancel);
  FormBrush->PropPopupBrush();
  EXPECT_EQ(first, again);
  EXPECT_NE(first, reopened);
  // The preview is capped at 100 pixels; the working brush keeps its size.
  kelm::CBrushInfo big;
  // Five times the preview's cap: the limit must not be written back into the working brush, or OK
  // would shrink the brush.
  big.SetSize(500, true);
  f_->GetBrushInfo(&big);
  f_->UpdatePreview();
  EXPECT_DOUBLE_EQ(f_->brushInfo.size, 500);

  // The chooser works in the Windows order (red low) both ways; Cancel changes nothing.
  kelm::CBrushInfo b;
  // The bytes are blue, green, red, alpha, so Value() reads 0xFFAABBCC. The chooser has red lowest
  // and is offered the same colour as 0xCCBBAA.
  b.unified.stroke[0].strokeColorSpec = kelm::TBpp32{0xCC, 0xBB, 0xAA, 255};
  f_->GetBrushInfo(&b);
  // The script changes the colour but returns 0, which counts as Cancel, so the new colour must be
  // ignored.
  shim::Dialogs::Push([](shim::DialogRequest& r) {
    EXPECT_EQ(r.kind, shim::DialogRequest::kColor);
    r.color = 0x00FFEEDD;
    return 0;
  });
  f_->SpecColorMouseDown();
  EXPECT_EQ(f_->brushInfo.unified.stroke[0].strokeColorSpec.Value(), 0xFFAABBCCu);
  EXPECT_EQ(f_->brushInfo.unified.stroke[0].drawColor, Tip::COLOR_FORE);
  uint32_t offered = 0;
  // Accepted this time: 0x00332211 is red 0x11, green 0x22, blue 0x33, and comes back as
  // 0xFF112233 with full alpha.
  shim::Dialogs::Push([&offered](shim::DialogRequest& r) {
    offered = r.color;
    r.color = 0x00332211;
    return 1;
  });
  f_->SpecColorMouseDown();
  EXPECT_EQ(offered & 0xFFFFFFu, 0xCCBBAAu);
  EXPECT_EQ(f_->brushInfo.unified.stroke[0].strokeColorSpec.Value(), 0xFF112233u);
  // Accepting a colour also switches the draw colour to the specified one; after Cancel it was
  // still the foreground.
  EXPECT_EQ(f_->brushInfo.unified.stroke[0].drawColor, Tip::COLOR_SPEC);
  EXPECT_EQ(f_->ComboBoxDrawColor->currentIndex(), 2);
  kelm::CBrushInfo target;
  // A fresh brush, whose draw colour is the foreground, so both values checked below must come
  // from the dialog.
  f_->SetBrushInfo(&target);
  EXPECT_EQ(target.unified.stroke[0].drawColor, Tip::COLOR_SPEC);
  EXPECT_EQ(target.unified.stroke[0].strokeColorSpec.Value(), 0xFF112233u);
}

TEST_F(BrushDesign, PropertyCommandWritesOnOkOnly) {
  kelm::CBrushInfo start;
  start.name = L"keep";
  start.SetSize(25, true);
  kelm::CBrushInfo& brush = OnlyBrush(start);
  const fs::path before = fs::path(xdg_->Root().toStdString()) / "before.xml";
  const fs::path after = fs::path(xdg_->Root().toStdString()) / "after.xml";
  // Saved before the dialog opens, and again after Cancel with the same arguments, so a difference
  // between the files can only come from the brushes or groups. Comparing whole files also covers
  // settings that no line here names.
  ASSERT_TRUE(TFormBrush::SaveBrushFile(FormBrush->brushList, FormBrush->brushGroups, before.wstring(), 0, 0));
  // Cancel after edits in every part of the dialog: the brush's bytes stay.
  Answer([](TFormBrushDesign* f) {
    EXPECT_EQ(f->EditName->text(), QStringLiteral("keep"));
    EXPECT_TRUE(f->BitBtnOk->isEnabled());
    f->EditName->setText(QStringLiteral("changed"));
    f->ComboBoxWidth->setEditText(QStringLiteral("40"));
    f->UpdateWidth();
    f->PressMouseDown(shim::mbLeft, shim::ssLeft, 60, 10);
    f->PressMouseUp();
    f->ComboBoxType->setCurrentIndex(2);
    f->ComboBoxTypeSelect();
  }, shim::mrCancel);
  EXPECT_FALSE(FormBrush->PropPopupBrush());
  ASSERT_TRUE(TFormBrush::SaveBrushFile(FormBrush->brushList, FormBrush->brushGroups, after.wstring(), 0, 0));
  EXPECT_EQ(DesignFileBytes(before), DesignFileBytes(after));

  // OK writes the dialog's settings into the active brush, which becomes current again.
  Answer([](TFormBrushDesign* f) {
    f->EditName->setText(QStringLiteral("edited"));
    // Entry 2 is watercolour, whose defaults put the size at 50.
    f->ComboBoxType->setCurrentIndex(2);
    f->ComboBoxTypeSelect();
    // After the type, whose defaults set the size.
    f->ComboBoxWidth->setEditText(QStringLiteral("40"));
    // Index 4 means a stabiliser of 3, since index 0 stands for -1.
    f->ComboBoxStabi->setCurrentIndex(4);
  }, shim::mrOk);
  EXPECT_TRUE(FormBrush->PropPopupBrush());
  // Read through the reference taken at the start: OK changes the brush in place and does not
  // replace the list.
  EXPECT_EQ(brush.name, L"edited");
  EXPECT_EQ(brush.Type(), kelm::BRUSH_WC);
  EXPECT_DOUBLE_EQ(brush.size, 40);
  EXPECT_EQ(brush.correction, 3);
  EXPECT_EQ(kelm::AM()->control->BrushInfo()->name, L"edited");
  // Editing writes no list file.
  EXPECT_FALSE(fs::exists(fs::path(FormBrush->BrushFilePath())));

  // OK follows the name: a use that ended with an empty name leaves it disabled only for that
  // name; the next brush loaded with a name enables it.
  Answer([](TFormBrushDesign* f) {
    f->EditName->setText(QString());
    // Setting the text from code is no key press, so the handler that applies the name rule to the
    // OK button is called directly.
    f->EditNameKeyUp();
    EXPECT_FALSE(f->BitBtnOk->isEnabled());
  }, shim::mrCancel);
  FormBrush->PropPopupBrush();
  // The last dialog was cancelled, so this brush is still named "edited", and loading it must
  // enable the button again.
  f_->GetBrushInfo(&brush);
  EXPECT_TRUE(f_->BitBtnOk->isEnabled());
  kelm::CBrushInfo unnamed;
  unnamed.name.clear();
  f_->GetBrushInfo(&unnamed);
  EXPECT_FALSE(f_->BitBtnOk->isEnabled());
}

}  // namespace
}  // namespace app_test
