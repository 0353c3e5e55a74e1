// The layers window on a real document: presses in the list (activation, Shift ranges, Ctrl
// toggles, selections from a thumbnail), the context menu's enabled items, the hover preview on
// an injected clock, the wheel, the top panel's blend list, opacity slider, menu and dialog and
// flags, the placement keys of config.xml, and the halftone and preview dialogs.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "app/windows/layer/form_layer.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/undo.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/ui/layer_list_view.h"
#include "platform/key_table.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace app_test {
namespace {

// The modifiers the test holds, which the window system reports with each pointer event.
Qt::KeyboardModifiers layerWindowMods = Qt::NoModifier;

// Bottom to top (rows at scale 1.0 are 40 pixels, row 0 at the top of the list):
//   abs 0  L0  32-bit                row 5
//   abs 1  L1  8-bit, clipped        row 4
//   abs 2  L2  32-bit in F4          row 3
//   abs 3  L3  32-bit in F4          row 2
//   abs 4  F4  open folder           row 1
//   abs 5  L5  32-bit, active        row 0
std::vector<kelm::engine_test::LayerPlan> LayerWinPlan() {
  using namespace kelm;
  return {{LAYER_32BPP, -1}, {LAYER_8BPP, -1}, {LAYER_32BPP, 4}, {LAYER_32BPP, 4}, {LAYER_FOLDER, -1}, {LAYER_32BPP, -1}};
}

uint64_t gLayerWinTick = 0;
uint64_t LayerWinTick() { return gLayerWinTick; }

class LayerWindow : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
    oldTick_ = kelm::SetTickSource(&LayerWinTick);
    gLayerWinTick = 100000;
    w_ = NewDoc(64, 48);
    ASSERT_NE(w_, nullptr);
    e_ = w_->ac->Core();
    kelm::engine_test::BuildStack(*e_, LayerWinPlan());
    e_->LayerAt(1)->SetClipping(true);
    for (int i = 0; i < e_->LayerNum(); ++i) e_->LayerAt(i)->UpdateThumb();
    e_->SetActive(5);
    FormLayer->ShowPopups = false;
    FormLayer->show();
    FormLayer->resize(230, FormLayer->ListTop() + 6 * 40 + 22 + 19);
    FormLayer->FormResize(MainForm);
    FormLayer->UpdateControl();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    velmio::KeyStateFilter::ClearAll();
    layerWindowMods = Qt::NoModifier;
    kelm::SetTickSource(oldTick_);
    MdiFixture::TearDown();
  }

  // A point on the body of list row r, in window coordinates.
  static QPoint Row(int r, int x = 150) { return {x, FormLayer->ListTop() + r * 40 + 20}; }
  static void Send(QWidget* to, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    // The window system names the modifiers held in every pointer event.
    QMouseEvent ev(type, p, to->mapToGlobal(p), button, held, layerWindowMods);
    QCoreApplication::sendEvent(to, &ev);
  }
  static void Click(QWidget* to, QPoint p, Qt::MouseButton button = Qt::LeftButton) {
    Send(to, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    Send(to, QEvent::MouseButtonPress, p, button, button);
    Send(to, QEvent::MouseButtonRelease, p, button, Qt::NoButton);
  }
  static void Key(QEvent::Type type, Qt::Key key) {
    const Qt::KeyboardModifier mod = key == Qt::Key_Shift     ? Qt::ShiftModifier
                                     : key == Qt::Key_Control ? Qt::ControlModifier
                                     : key == Qt::Key_Alt     ? Qt::AltModifier
                                                              : Qt::NoModifier;
    layerWindowMods.setFlag(mod, type == QEvent::KeyPress);
    QKeyEvent ev(type, key, Qt::NoModifier);
    velmio::KeyStateFilter::Note(&ev);
  }
  std::vector<int> Flags() const {
    std::vector<int> f;
    for (int i = 0; i < e_->LayerNum(); ++i) f.push_back(e_->Flag(i) ? 1 : 0);
    return f;
  }

  TMDIChild* w_ = nullptr;
  kelm::CDizovEngine* e_ = nullptr;
  kelm::TTickSource oldTick_ = nullptr;
};

TEST_F(LayerWindow, PressesActivateAndShiftOrCtrlEditTheSelection) {
  Click(FormLayer, Row(3));
  EXPECT_EQ(e_->ActiveIndex(), 2);
  // Rows map to absolute indices: row 1 is the folder.
  Click(FormLayer, Row(1));
  EXPECT_EQ(e_->ActiveIndex(), 4);
  EXPECT_EQ(Flags(), (std::vector<int>{0, 0, 0, 0, 1, 0}));
  // Shift from the folder (4) to L1 sets 1..4, both ends included.
  Key(QEvent::KeyPress, Qt::Key_Shift);
  Click(FormLayer, Row(4));
  Key(QEvent::KeyRelease, Qt::Key_Shift);
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 1, 1, 1, 0}));
  EXPECT_EQ(e_->ActiveIndex(), 4);
  // Ctrl on the active layer changes nothing; on another it toggles.
  Key(QEvent::KeyPress, Qt::Key_Control);
  Click(FormLayer, Row(1));
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 1, 1, 1, 0}));
  Click(FormLayer, Row(3));
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1, 1, 0}));
  Click(FormLayer, Row(0));
  Key(QEvent::KeyRelease, Qt::Key_Control);
  EXPECT_EQ(Flags(), (std::vector<int>{0, 1, 0, 1, 1, 1}));
  // Two or more selected: the blend list is off, the flags still act on every selected layer.
  FormLayer->UpdateControl();
  EXPECT_FALSE(FormLayer->ComboBoxBlend->isEnabled());
  ASSERT_TRUE(FormLayer->CheckBoxLock->isEnabled());
  QTest::mouseClick(FormLayer->CheckBoxLock, Qt::LeftButton);
  for (int i : {1, 3, 4, 5}) EXPECT_TRUE(e_->LayerAt(i)->Locked()) << i;
  EXPECT_FALSE(e_->LayerAt(2)->Locked());
  EXPECT_TRUE(FormLayer->CheckBoxLock->isChecked());
}

TEST_F(LayerWindow, CtrlPressOnAThumbnailTakesTheLayerAsSelection) {
  // L3 holds an opaque block; Ctrl over its thumbnail picks it, Ctrl+Shift would add.
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) e_->LayerAt(3)->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF0000FFu));
  Key(QEvent::KeyPress, Qt::Key_Control);
  const QPoint thumb = Row(2, kelm::CDizovViewLayer::INDENT_X() + kelm::CDizovViewLayer::VISIBLE_W() + 8);
  Send(FormLayer, QEvent::MouseMove, thumb, Qt::NoButton, Qt::NoButton);
  QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QCoreApplication::sendEvent(FormLayer, &ctrl);
  // List positions count from the bottom row.
  ASSERT_EQ(FormLayer->List->ThumbPick(), 3);
  Send(FormLayer, QEvent::MouseButtonPress, thumb, Qt::LeftButton, Qt::LeftButton);
  Send(FormLayer, QEvent::MouseButtonRelease, thumb, Qt::LeftButton, Qt::NoButton);
  Key(QEvent::KeyRelease, Qt::Key_Control);
  ASSERT_NE(e_->CurrentSelect(), nullptr);
  EXPECT_EQ(e_->CurrentSelect()->GetMask()->PixelGet(10, 10).v, 255);
}

TEST_F(LayerWindow, ContextMenuItemsFollowTheRowUnderThePointer) {
  struct Case {
    int row;
    bool grey;
  };
  for (const Case& c : {Case{4, true}, Case{0, false}, Case{1, false}}) {
    Click(FormLayer, Row(c.row), Qt::RightButton);
    EXPECT_EQ(FormLayer->PopupFore2Layer->isEnabled(), c.grey) << c.row;
    EXPECT_EQ(FormLayer->PopupLayer2Fore->isEnabled(), c.grey) << c.row;
    EXPECT_EQ(FormLayer->PopupCombineFolder->isEnabled(), e_->CanCombineInFolder()) << c.row;
    EXPECT_EQ(FormLayer->PopupMergeSelected->isEnabled(), e_->CanMergeSelected()) << c.row;
    EXPECT_EQ(FormLayer->PopupSelectImport->isEnabled(), e_->CanLayerToSelect()) << c.row;
  }
}

// A vector layer's anti-aliasing is chosen from the context menu opened over its row; the
// choice reaches the layer even with the pointer on the menu, records no step, and nothing is
// set once the menu has gone.
TEST_F(LayerWindow, VectorRowMenuSetsTheLayersAntiAliasing) {
  using namespace kelm;
  kelm::engine_test::BuildStack(*e_, {{LAYER_32BPP, -1}, {LAYER_VECTOR, -1}, {LAYER_32BPP, -1}});
  e_->SetActive(2);
  w_->ac->Data()->Undo()->Clear();
  FormLayer->FormResize(MainForm);
  FormLayer->UpdateControl();
  CDizovLayer* vector = e_->LayerAt(1);
  ASSERT_TRUE(vector->IsVector());
  ASSERT_EQ(vector->AA(), LAYER_AA_OBJECT);
  // Not over a raster row.
  Click(FormLayer, Row(0), Qt::RightButton);
  EXPECT_FALSE(FormLayer->PopupAAMenu->menuAction()->isVisible());

  FormLayer->ShowPopups = true;
  const struct {
    QAction* item;
    TLayerAA aa;
  } rows[] = {{FormLayer->AAOffItem, LAYER_AA_OFF}, {FormLayer->AAOnItem, LAYER_AA_ON},
              {FormLayer->AADefineItem, LAYER_AA_OBJECT}};
  TLayerAA before = vector->AA();
  for (const auto& r : rows) {
    Click(FormLayer, Row(1), Qt::RightButton);
    ASSERT_EQ(e_->ActiveIndex(), 1) << "a right click makes its row active";
    ASSERT_TRUE(FormLayer->PopupAAMenu->menuAction()->isVisible());
    EXPECT_TRUE(FormLayer->PopupMenu->isVisible());
    // The menu shows the layer's value ticked.
    EXPECT_EQ(FormLayer->AADefineItem->isChecked(), before == LAYER_AA_OBJECT);
    EXPECT_EQ(FormLayer->AAOnItem->isChecked(), before == LAYER_AA_ON);
    EXPECT_EQ(FormLayer->AAOffItem->isChecked(), before == LAYER_AA_OFF);
    // The pointer goes to the menu: the list has no row under it any more.
    Send(FormLayer, QEvent::MouseMove, QPoint(-5, -5), Qt::NoButton, Qt::NoButton);
    ASSERT_LT(FormLayer->List->CurrentPos(w_->ac->View()), 0);
    r.item->trigger();
    FormLayer->PopupMenu->hide();
    QCoreApplication::processEvents();
    EXPECT_EQ(vector->AA(), r.aa);
    EXPECT_EQ(w_->ac->Data()->Undo()->count, 0);
    before = r.aa;
  }
  // With the menu gone and no row under the pointer, an item changes nothing.
  FormLayer->AAOffItem->trigger();
  EXPECT_EQ(vector->AA(), LAYER_AA_OBJECT);
  FormLayer->ShowPopups = false;
}

TEST_F(LayerWindow, HoverPreviewWaits400MsAfterAPressAndLeavesOnTheEye) {
  kelm::AM()->system->layerPreview = true;
  // A press and release only: a move onto the row first would already show its preview.
  Send(FormLayer, QEvent::MouseButtonPress, Row(3), Qt::LeftButton, Qt::LeftButton);
  Send(FormLayer, QEvent::MouseButtonRelease, Row(3), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(e_->ActiveIndex(), 2);
  const uint64_t pressed = gLayerWinTick;
  gLayerWinTick = pressed + 399;
  Send(FormLayer, QEvent::MouseMove, Row(2), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(FormLayer->PreviewLayer, -1);
  gLayerWinTick = pressed + 400;
  Send(FormLayer, QEvent::MouseMove, Row(2, 151), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(FormLayer->PreviewLayer, 3);
  EXPECT_TRUE(FormLayer->LayerPreviewShowing());
  // The folder's icon previews its row too; the eye column removes it.
  Send(FormLayer, QEvent::MouseMove, Row(1, kelm::CDizovViewLayer::VISIBLE_W() + 10), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(FormLayer->PreviewLayer, 4);
  Send(FormLayer, QEvent::MouseMove, Row(1, 5), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(FormLayer->PreviewLayer, -1);
  // Off, nothing shows.
  kelm::AM()->system->layerPreview = false;
  Send(FormLayer, QEvent::MouseMove, Row(2), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(FormLayer->PreviewLayer, -1);
}

TEST_F(LayerWindow, WheelStepsHalfARowWithinTheBar) {
  FormLayer->resize(230, FormLayer->ListTop() + 2 * 40 + 22 + 19);
  FormLayer->FormResize(MainForm);
  ASSERT_TRUE(FormLayer->ScrollBarV->isEnabled());
  auto wheel = [](int delta) {
    const QPoint p = Row(0);
    QWheelEvent ev(p, FormLayer->mapToGlobal(p), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(FormLayer, &ev);
  };
  wheel(-120);
  EXPECT_EQ(FormLayer->ScrollBarV->value(), 20);
  for (int i = 0; i < 20; ++i) wheel(-120);
  // The bar runs over 0 .. 239 with a page of 80: it stops at max - page.
  EXPECT_EQ(FormLayer->ScrollBarV->value(), 6 * 40 - 1 - 80);
  for (int i = 0; i < 20; ++i) wheel(120);
  EXPECT_EQ(FormLayer->ScrollBarV->value(), 0);
}

TEST(LayerWindowBlend, PositionsAndModesBothWays) {
  struct Case {
    int mode;
    bool folder;
    int index;
  };
  const Case cases[] = {{0, true, 0},    {1, true, 1},    {1, false, 0},   {4, false, 0},  {16, false, 0},
                        {4, true, 1},    {16, true, 1},   {0, false, 0},   {5, false, 3},  {17, false, 14},
                        {24, false, 21}, {24, true, 22},  {3, true, 3},    {15, false, 13}};
  kelm::engine_test::Doc doc(8, 8);
  doc.Build({{kelm::LAYER_32BPP, -1}, {kelm::LAYER_FOLDER, -1}});
  kelm::CDizovEngine& engine = doc.engine;
  for (const Case& c : cases) {
    kelm::CDizovLayer* l = engine.LayerAt(c.folder ? 1 : 0);
    l->SetMode(kelm::TBlendMode(c.mode));
    EXPECT_EQ(TFormLayer::BlendMode2Index(l), c.index) << c.mode << " " << c.folder;
    // The way back gives the mode, except the ones without an entry.
    const int back = (c.mode == 4 || c.mode == 16 || (c.mode == 0 && !c.folder)) ? 1 : c.mode;
    EXPECT_EQ(TFormLayer::Index2BlendMode(c.index, c.folder), back) << c.mode << " " << c.folder;
  }
  EXPECT_EQ(TFormLayer::Index2BlendMode(0, true), kelm::BLEND_THROUGH);
  EXPECT_EQ(TFormLayer::Index2BlendMode(0, false), kelm::BLEND_NORMAL);
  for (int outside : {-1, 22, 99}) EXPECT_EQ(TFormLayer::Index2BlendMode(outside, false), kelm::BLEND_NORMAL);
  EXPECT_EQ(TFormLayer::Index2BlendMode(23, true), kelm::BLEND_NORMAL);
}

TEST_F(LayerWindow, BlendListShowsThroughForFoldersAndAppliesWithUndo) {
  Click(FormLayer, Row(1));
  FormLayer->UpdateControl();
  ASSERT_EQ(FormLayer->ComboBoxBlend->count(), 23);
  EXPECT_EQ(FormLayer->ComboBoxBlend->itemText(0), QStringLiteral("Through"));
  EXPECT_EQ(FormLayer->ComboBoxBlend->currentIndex(), 0);
  const int steps = w_->ac->Data()->Undo()->count;
  FormLayer->ComboBoxBlend->setCurrentIndex(3);  // "Add/Emission"
  FormLayer->ComboBoxBlendSelect();
  EXPECT_EQ(e_->LayerAt(4)->Mode(), kelm::TBlendMode(3));
  EXPECT_EQ(w_->ac->Data()->Undo()->count, steps + 1);
  Click(FormLayer, Row(0));
  FormLayer->UpdateControl();
  ASSERT_EQ(FormLayer->ComboBoxBlend->count(), 22);
  EXPECT_EQ(FormLayer->ComboBoxBlend->itemText(0), QStringLiteral("Normal"));
  FormLayer->ComboBoxBlend->setCurrentIndex(0);
  FormLayer->ComboBoxBlendSelect();
  EXPECT_EQ(e_->LayerAt(5)->Mode(), kelm::BLEND_NORMAL);
  // An 8-bit layer cannot protect its alpha.
  Click(FormLayer, Row(4));
  FormLayer->UpdateControl();
  EXPECT_FALSE(FormLayer->CheckBoxProtect->isEnabled());
  EXPECT_FALSE(FormLayer->CheckBoxProtect->isChecked());
}

TEST_F(LayerWindow, OpacitySliderAppliesOnReleaseOnly) {
  const int width = FormLayer->PaintBoxAlpha->width();
  struct Case {
    int pressX, moveX;
    int alpha;
  };
  // Far left, beyond the right end, and a press without movement at the middle.
  for (const Case& c : {Case{10, -30, 0}, Case{10, width + 40, 255}, Case{width / 2, width / 2, 255 * (width / 2) / width}}) {
    e_->LayerAt(5)->SetAlpha(200);
    const int steps = w_->ac->Data()->Undo()->count;
    Send(FormLayer->PaintBoxAlpha, QEvent::MouseButtonPress, QPoint(c.pressX, 5), Qt::LeftButton, Qt::LeftButton);
    Send(FormLayer->PaintBoxAlpha, QEvent::MouseMove, QPoint(c.moveX, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(e_->LayerAt(5)->Alpha(), 200) << "untouched mid-drag";
    EXPECT_EQ(FormLayer->LabelAlphaValue->text(), TFormLayer::Per(c.alpha));
    Send(FormLayer->PaintBoxAlpha, QEvent::MouseButtonRelease, QPoint(c.moveX, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(e_->LayerAt(5)->Alpha(), c.alpha) << c.moveX;
    EXPECT_EQ(w_->ac->Data()->Undo()->count, steps + 1);
  }
}

TEST_F(LayerWindow, OpacityMenuAndDialog) {
  struct Item {
    int item;
    int alpha;
    const char* label;
  };
  for (const Item& c : {Item{0, 26, "10%"}, Item{4, 128, "50%"}, Item{9, 255, "100%"}}) {
    FormLayer->OpacityItemClick(c.item);
    EXPECT_EQ(e_->LayerAt(5)->Alpha(), c.alpha);
    EXPECT_EQ(FormLayer->LabelAlphaValue->text().toStdString(), c.label);
  }
  FormLayer->ShowOpacityMenu();
  EXPECT_EQ(FormLayer->OpacityItems[10]->text(), QStringLiteral("66 %"));
  FormLayer->OpacityItemClick(10);
  EXPECT_EQ(e_->LayerAt(5)->Alpha(), kelm::ToAlpha255(66));

  struct Typed {
    const char* text;
    int custom;  // after the dialog
    int alpha;
  };
  const Typed typed[] = {{"150", 100, 255}, {"-4", 0, 0}, {" 40 ", 40, kelm::ToAlpha255(40)},
                         // Not whole numbers: nothing changes.
                         {"x", 40, kelm::ToAlpha255(40)}, {"4.5", 40, kelm::ToAlpha255(40)},
                         {"", 40, kelm::ToAlpha255(40)}, {"99999999999", 40, kelm::ToAlpha255(40)}};
  for (const Typed& t : typed) {
    shim::Dialogs::Push([&](shim::DialogRequest& r) {
      EXPECT_EQ(r.form, FormLayerOpacity);
      FormLayerOpacity->EditOpacity->setText(QString::fromLatin1(t.text));
      return shim::mrOk;
    });
    FormLayer->OpacityItemClick(11);
    EXPECT_EQ(MainForm->MainConfig.layerCustomAlpha, t.custom) << t.text;
    EXPECT_EQ(e_->LayerAt(5)->Alpha(), t.alpha) << t.text;
  }
  // The dialog opens with the custom percentage; Cancel changes nothing.
  shim::Dialogs::Push([](shim::DialogRequest&) {
    EXPECT_EQ(FormLayerOpacity->EditOpacity->text(), QStringLiteral("40"));
    FormLayerOpacity->EditOpacity->setText(QStringLiteral("10"));
    return shim::mrCancel;
  });
  FormLayer->OpacityItemClick(11);
  EXPECT_EQ(MainForm->MainConfig.layerCustomAlpha, 40);
}

TEST_F(LayerWindow, ControlsWithoutADocument) {
  CloseAll();
  FormLayer->UpdateControl();
  EXPECT_EQ(FormLayer->ComboBoxBlend->count(), 0);
  EXPECT_FALSE(FormLayer->ComboBoxBlend->isEnabled());
  EXPECT_FALSE(FormLayer->LabelAlphaValue->isVisible());
  EXPECT_EQ(FormLayer->AlphaBar.Pos(0), 255.0);
  for (QCheckBox* b : {FormLayer->CheckBoxProtect, FormLayer->CheckBoxLock, FormLayer->CheckBoxClipping}) {
    EXPECT_FALSE(b->isEnabled());
  }
  for (QToolButton* b : {FormLayer->SpeedButtonAdd1, FormLayer->SpeedButtonRemove}) EXPECT_FALSE(b->isEnabled());
  // Handlers do nothing.
  FormLayer->OpacityItemClick(0);
  Click(FormLayer, Row(0));
}

TEST_F(LayerWindow, StatusShowsTheActiveDocumentsMemory) {
  FormLayer->UpdateStatus();
  const QString fresh = FormLayer->StatusBar->text();
  EXPECT_EQ(fresh.toStdWString(), w_->ac->UsedMemoryString());
  EXPECT_TRUE(fresh.startsWith(QStringLiteral("[L] "))) << fresh.toStdString();
  EXPECT_TRUE(fresh.endsWith(QStringLiteral("  [U] 0 B"))) << fresh.toStdString();
  // A recorded step changes the undo figure the next update shows.
  w_->ac->Data()->undo->PushUndoLayer(*e_->LayerAt(5), 5, "step");
  FormLayer->UpdateStatus();
  EXPECT_NE(FormLayer->StatusBar->text(), fresh);
  EXPECT_EQ(FormLayer->StatusBar->text().toStdWString(), w_->ac->UsedMemoryString());
  // While a stroke worker holds the input, the figures shown stay.
  const QString shown = FormLayer->StatusBar->text();
  w_->ac->Data()->undo->PushUndoLayer(*e_->LayerAt(5), 5, "step");
  {
    std::promise<void> held, release;
    std::thread worker([&] {
      std::lock_guard<std::mutex> input(kelm::CorvanCanvas::InputMutex());
      held.set_value();
      release.get_future().wait();
    });
    held.get_future().wait();
    FormLayer->UpdateStatus();
    EXPECT_EQ(FormLayer->StatusBar->text(), shown);
    release.set_value();
    worker.join();
  }
  FormLayer->UpdateStatus();
  EXPECT_NE(FormLayer->StatusBar->text(), shown);
  CloseAll();
  FormLayer->UpdateStatus();
  EXPECT_TRUE(FormLayer->StatusBar->text().isEmpty());
}

TEST_F(LayerWindow, ConfigPlacesTheWindowOnlyWithLeft) {
  kelm::CConfigFile& config = MainForm->MainConfig.config;
  struct Case {
    bool left;
    bool visible;
    bool detail;
    bool shown;       // expected
    bool detailSeen;  // expected
  };
  for (const Case& c : {Case{false, false, true, true, false}, Case{true, false, true, false, true},
                        Case{true, true, false, true, false}}) {
    config.RemoveFolder("LayerWindow");
    if (c.left) kelm::ConfigSetNum(config, "LayerWindow", "Left", 40);
    kelm::ConfigSetNum(config, "LayerWindow", "Top", 300);
    kelm::ConfigSetBool(config, "LayerWindow", "Visible", c.visible);
    kelm::ConfigSetBool(config, "LayerWindow", "DetailView", c.detail);
    TFormLayer form(nullptr);
    form.FormCreate(&form);
    EXPECT_EQ(form.ShownFlag, c.shown) << c.left;
    EXPECT_EQ(form.isVisible(), c.shown) << c.left;
    EXPECT_EQ(form.List->DetailView(), c.detailSeen) << c.left;
    if (!c.left) {
      EXPECT_EQ(form.Width(), kelm::CDizov::MagInt(230));
      EXPECT_NE(form.Top(), 300);
    }
    shim::TCloseAction action = shim::caHide;
    form.FormClose(&form, action);
    form.SaveConfig();
    bool visible = true;
    EXPECT_TRUE(kelm::ConfigGetBool(config, "LayerWindow", "Visible", visible));
    EXPECT_FALSE(visible);
    form.FormDestroy(&form);
  }
}

TEST_F(LayerWindow, HalftoneDialogWritesTheLayerLive) {
  Click(FormLayer, Row(4));
  ASSERT_EQ(e_->ActiveIndex(), 1);
  TFormLayerHalftone* d = FormLayerHalftone;
  EXPECT_EQ(d->ComboBoxHalftoneLine->currentText(), QStringLiteral("59"));
  d->CheckBoxHalftone->setChecked(true);
  d->ComboBoxHalftoneType->setCurrentIndex(1);
  d->ComboBoxHalftoneLine->setEditText(QString());
  d->show();
  QTest::keyClick(d->ComboBoxHalftoneLine, Qt::Key_4);
  EXPECT_EQ(e_->LayerAt(1)->HalftoneLine(), 5);
  EXPECT_EQ(e_->LayerAt(1)->HalftoneType(), kelm::THalftoneType(2));
  QTest::keyClick(d->ComboBoxHalftoneLine, Qt::Key_5);
  EXPECT_EQ(e_->LayerAt(1)->HalftoneLine(), 45);
  // A text that is no number keeps the last value.
  QTest::keyClick(d->ComboBoxHalftoneLine, Qt::Key_X);
  EXPECT_EQ(e_->LayerAt(1)->HalftoneLine(), 45);
  QTest::keyClick(d->ComboBoxHalftoneLine, Qt::Key_Backspace);
  // The frame of the preview: black at opacity 128 over white.
  EXPECT_EQ(d->Preview.PixelGet(0, 0).r, 127);
  EXPECT_EQ(d->Preview.PixelGet(5, 5).r, 255);
  d->CheckBoxHalftone->click();
  EXPECT_EQ(e_->LayerAt(1)->HalftoneType(), kelm::THalftoneType(0));
  EXPECT_FALSE(d->ComboBoxHalftoneLine->isEnabled());
  d->hide();
  struct TypeCase {
    int type, item;
  };
  for (const TypeCase& c : {TypeCase{0, 0}, TypeCase{1, 0}, TypeCase{2, 1}, TypeCase{3, 2}, TypeCase{7, 0}}) {
    EXPECT_EQ(TFormLayerHalftone::TypeItem(c.type), c.item) << c.type;
  }
}

TEST_F(LayerWindow, PreviewDialogPositionsAndSizeCaption) {
  const int radio[9] = {0, 3, 6, 1, 4, 7, 2, 5, 8};
  for (int p = 0; p < 9; ++p) {
    EXPECT_EQ(TFormLayerPreview::PositionRadio(p), radio[p]) << p;
    EXPECT_EQ(TFormLayerPreview::PositionRadio(radio[p]), p) << p;
  }
  FormLayerPreview->SetItemIndex(TFormLayerPreview::PositionRadio(5));
  EXPECT_EQ(FormLayerPreview->ItemIndex(), 7);
  FormLayerPreview->TrackBar->setValue(30);
  EXPECT_EQ(FormLayerPreview->LabelSizeValue->text(), QStringLiteral("30 %"));
  EXPECT_TRUE(FormLayerMerge->CheckBoxBG->isChecked());
  EXPECT_FALSE(FormLayerMerge->CheckBoxHidden->isChecked());
}

}  // namespace
}  // namespace app_test
