// The document window's transform and mesh panels driven by clicks on their controls: the 15
// degree turns (mirrored view, wrap, snap to 0), mesh divisions that never reach 1 x 1, the
// exclusive free symmetry boxes, the interpolation written to its own key only, the hidden-layer
// question on apply, and the transform command applying an open transform.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <numbers>

#include "app/frame/main_config.h"
#include "dizov/engine/engine.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "tests/app/mdi_child_fixture.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace app_test {
namespace {

using TransformPanel = MdiFixture;

TMDIChild* PanelDoc(int kind) {
  TMDIChild* w = MainForm->CreateDocument(60, 40, 350, kelm::LAYER_32BPP, false, 0, -1);
  if (w == nullptr) return nullptr;
  w->ac->Event()->control->SetColor(kelm::TBpp32::FromValue(0xFF336699u));
  MainForm->ActionEditFill->trigger();
  MainForm->DoTransform(kind);
  return w;
}

// Picks an item of a combo box as the user does: the popup's choice, which fires activated.
void PanelPick(QComboBox* c, int index) {
  c->setCurrentIndex(index);
  c->activated(index);
}

double PanelDegrees(const kelm::CDizovViewFloating* f) { return f->TransformRot() * 180.0 / std::numbers::pi; }

TEST_F(TransformPanel, RightClicksTurnBy15DegreesMirroredTheOtherWay) {
  struct Case {
    bool mirrored;
    QToolButton* TMDIChild::*button;
    int clicks;
    double degrees;
  };
  const Case cases[] = {
      {false, &TMDIChild::SpeedButtonRight, 4, 60.0},
      {true, &TMDIChild::SpeedButtonRight, 4, 300.0},
      {false, &TMDIChild::SpeedButtonLeft, 2, 330.0},
      {true, &TMDIChild::SpeedButtonLeft, 1, 15.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mirrored << " " << c.clicks);
    TMDIChild* w = PanelDoc(0);
    ASSERT_NE(w, nullptr);
    w->ac->View()->Info()->SetUseMirror(c.mirrored);
    kelm::CDizovViewFloating* f = w->ac->View()->Floating();
    ASSERT_TRUE(f->TransformMode());
    EXPECT_FALSE(w->BitBtnOk->isEnabled());
    for (int i = 0; i < c.clicks; ++i) QTest::mouseClick(w->*c.button, Qt::LeftButton);
    EXPECT_NEAR(PanelDegrees(f), c.degrees, 1e-9);
    EXPECT_TRUE(w->BitBtnOk->isEnabled());
    QTest::mouseClick(w->BitBtnCancel, Qt::LeftButton);
    EXPECT_FALSE(f->TransformMode());
    EXPECT_FALSE(w->PanelTransform->isVisible());
    CloseAll();
  }
}

TEST_F(TransformPanel, AWholeTurnIsStoredAsExactlyNone) {
  TMDIChild* w = PanelDoc(0);
  ASSERT_NE(w, nullptr);
  kelm::CDizovViewFloating* f = w->ac->View()->Floating();
  // Just short of a turn back: the next step lands within a degree of 0.
  f->SetTransformRot(15.5 * std::numbers::pi / 180.0);
  QTest::mouseClick(w->SpeedButtonLeft, Qt::LeftButton);
  EXPECT_EQ(f->TransformRot(), 0.0);
  EXPECT_FALSE(w->BitBtnOk->isEnabled());
  // Twenty-four steps are a whole turn.
  for (int i = 0; i < 24; ++i) QTest::mouseClick(w->SpeedButtonRight, Qt::LeftButton);
  EXPECT_EQ(f->TransformRot(), 0.0);
  QTest::mouseClick(w->SpeedButtonFlip, Qt::LeftButton);
  EXPECT_TRUE(f->TransformFlipX());
  EXPECT_TRUE(w->BitBtnOk->isEnabled());
  QTest::mouseClick(w->BitBtnCancel, Qt::LeftButton);
}

TEST_F(TransformPanel, MeshDivisionsNeverBothOne) {
  TMDIChild* w = PanelDoc(2);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->PanelMesh->isVisible());
  EXPECT_FALSE(w->PanelTransform->isVisible());
  kelm::CDizovViewFloating* f = w->ac->View()->Floating();
  EXPECT_EQ(w->ComboBoxMeshX->count(), 12);
  EXPECT_EQ(w->ComboBoxMeshX->currentIndex(), f->state.meshW - 2);
  struct Case {
    QComboBox* TMDIChild::*picked;
    int index;
    int x, y;  // the items then shown
  };
  const Case cases[] = {
      {&TMDIChild::ComboBoxMeshX, 0, 0, 3},   // "1" beside "4"
      {&TMDIChild::ComboBoxMeshY, 0, 1, 0},   // "1" beside "1": X becomes "2"
      {&TMDIChild::ComboBoxMeshX, 0, 0, 1},   // and back: Y becomes "2"
      {&TMDIChild::ComboBoxMeshX, 11, 11, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    PanelPick(w->*c.picked, c.index);
    EXPECT_EQ(w->ComboBoxMeshX->currentIndex(), c.x);
    EXPECT_EQ(w->ComboBoxMeshY->currentIndex(), c.y);
    EXPECT_EQ(f->state.meshW, c.x + 2);
    EXPECT_EQ(f->state.meshH, c.y + 2);
  }
  QTest::mouseClick(w->CheckBoxLock, Qt::LeftButton);
  EXPECT_TRUE(w->ac->Event()->meshMoveLock);
  QTest::mouseClick(w->CheckBoxMeshSymmY, Qt::LeftButton);
  EXPECT_TRUE(f->MeshSymmY());
  EXPECT_FALSE(f->MeshSymmX());
  QTest::mouseClick(w->BitBtnCancel2, Qt::LeftButton);
  EXPECT_FALSE(f->TransformMode());
}

TEST_F(TransformPanel, FreeSymmetryBoxesExcludeEachOther) {
  TMDIChild* w = PanelDoc(1);
  ASSERT_NE(w, nullptr);
  kelm::CDizovViewFloating* f = w->ac->View()->Floating();
  QTest::mouseClick(w->CheckBoxFreeSymmY, Qt::LeftButton);
  EXPECT_TRUE(f->TransformSymmY());
  QTest::mouseClick(w->CheckBoxFreeSymmX, Qt::LeftButton);
  EXPECT_TRUE(w->CheckBoxFreeSymmX->isChecked());
  EXPECT_FALSE(w->CheckBoxFreeSymmY->isChecked());
  EXPECT_TRUE(f->TransformSymmX());
  EXPECT_FALSE(f->TransformSymmY());
  QTest::mouseClick(w->CheckBoxPersp, Qt::LeftButton);
  EXPECT_FALSE(f->Perspective());
  QTest::mouseClick(w->BitBtnCancel, Qt::LeftButton);
}

TEST_F(TransformPanel, InterpolationAndAnchorGoToTheirOwnKeys) {
  CMainConfig& config = MainForm->Config();
  config.transformFilter = 2;
  config.meshFilter = 2;
  config.transformCenter = true;
  TMDIChild* w = PanelDoc(2);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->ac->View()->Draw()->texmapFilter, 2);
  PanelPick(w->ComboBoxFilter2, 1);
  EXPECT_EQ(config.meshFilter, 1);
  EXPECT_EQ(config.transformFilter, 2);
  EXPECT_EQ(w->ac->View()->Draw()->texmapFilter, 1);
  QTest::mouseClick(w->BitBtnCancel2, Qt::LeftButton);

  // Set by the frame when a transform starts: no handler writes anything.
  MainForm->DoTransform(0);
  EXPECT_EQ(w->ComboBoxFilter->currentIndex(), 2);
  EXPECT_EQ(w->ComboBoxAnchor->currentIndex(), 0);
  EXPECT_EQ(config.meshFilter, 1);
  PanelPick(w->ComboBoxFilter, 0);
  EXPECT_EQ(config.transformFilter, 0);
  EXPECT_EQ(config.meshFilter, 1);
  PanelPick(w->ComboBoxAnchor, 1);
  EXPECT_FALSE(config.transformCenter);
  EXPECT_FALSE(w->ac->View()->Floating()->TransformCenter());
  QTest::mouseClick(w->BitBtnCancel, Qt::LeftButton);
}

TEST_F(TransformPanel, ApplyAsksAboutHiddenLayersInTheFolder) {
  TMDIChild* w = MainForm->CreateDocument(40, 30, 350, kelm::LAYER_32BPP, false, 0, -1);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEngine* e = w->ac->Core();
  // Two filled layers in a folder, the lower one hidden; the folder active.
  kelm::engine_test::BuildStack(*e, {{kelm::LAYER_32BPP, 2}, {kelm::LAYER_32BPP, 2}, {kelm::LAYER_FOLDER, -1}});
  kelm::CDizovLayer* hidden = e->LayerAt(0);
  kelm::CDizovLayer* shown = e->LayerAt(1);
  for (kelm::CDizovLayer* l : {hidden, shown}) {
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) l->img32.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF336699u));
    }
  }
  hidden->SetVisible(false);
  ASSERT_TRUE(e->IncludeHiddenLayer(2));
  w->UpdateViewDirty();

  MainForm->DoTransform(0);
  ASSERT_TRUE(w->ac->View()->Floating()->TransformMode());
  w->ac->View()->Floating()->SetTransformOfsX(10);
  QString asked;
  shim::Dialogs::Push([&asked](shim::DialogRequest& r) {
    asked = r.text;
    return kelm::NDialog::RESULT_NO;
  });
  // The command again applies the open transform.
  MainForm->ActionSelectTransform->trigger();
  EXPECT_EQ(asked.toStdWString(), ChildStr(7));
  EXPECT_FALSE(w->ac->View()->Floating()->TransformMode());
  EXPECT_FALSE(w->PanelTransform->isVisible());
  // No: the visible layer moved, the hidden one stayed.
  EXPECT_EQ(shown->img32.PixelGet(2, 2).Value(), 0u);
  EXPECT_EQ(hidden->img32.PixelGet(2, 2).Value(), 0xFF336699u);
}

}  // namespace
}  // namespace app_test
