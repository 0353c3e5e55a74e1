// New document windows from the frame: blank documents with and without a comic page, File ▸
// New through its dialog, File ▸ Close, the placement of further windows, and hiding and
// restoring the tool windows.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/dizov_globals.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using NewWindow = MdiFixture;

TEST_F(NewWindow, ComicKinds) {
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  struct Case {
    int kind;
    const wchar_t* page;  // empty: a plain document
    double outerWidth;    // finished paper width, cm
    bool spread;
  };
  const Case cases[] = {
      {-1, L"", 0, false},
      {0, L"Pro Comic", 25.7, false},
      {1, L"Doujin Comic", 21.0, false},
      {2, L"Doujin Comic", 14.8, false},
      {3, L"Pro Comic (2-Page Spread)", 25.7, true},
      {4, L"Doujin Comic (2-Page Spread)", 21.0, true},
      {5, L"Doujin Comic (2-Page Spread)", 14.8, true},
      {6, L"", 0, false},
      {-2, L"", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TMDIChild* w = NewDoc(300, 200, 350, kelm::LAYER_8BPP, c.kind);
    ASSERT_NE(w, nullptr);
    kelm::CDizovEngine* e = w->ac->Core();
    EXPECT_TRUE(w->initialized);
    EXPECT_EQ(MainForm->AC(), w);
    EXPECT_FALSE(w->ac->Data()->Undo()->CanUndo());
    EXPECT_EQ(e->Dpi(), 350);
    if (std::wstring(c.page).empty()) {
      ASSERT_EQ(e->LayerNum(), 1);
      EXPECT_EQ(e->ActiveIndex(), 0);
      EXPECT_EQ(e->LayerAt(0)->Type(), kelm::LAYER_8BPP);
    } else {
      // The page layer at the bottom, the drawing layer of the chosen kind active above it.
      ASSERT_EQ(e->LayerNum(), 2);
      EXPECT_EQ(e->ActiveIndex(), 1);
      EXPECT_EQ(e->LayerAt(1)->Type(), kelm::LAYER_8BPP);
      kelm::CDizovLayer* bottom = e->LayerAt(0);
      EXPECT_EQ(bottom->Type(), kelm::LAYER_VECTOR);
      EXPECT_EQ(bottom->Name(), L"Background");
      ASSERT_NE(e->VectorAt(0, 0), nullptr);
      EXPECT_EQ(e->VectorAt(0, 1), nullptr);
      const kelm::CDizovVector* page = e->VectorAt(0, 0);
      EXPECT_EQ(page->prop.type, kelm::VECTOR_COMIC);
      EXPECT_EQ(page->prop.name, c.page);
      EXPECT_DOUBLE_EQ(page->prop.comic.outerWidth, c.outerWidth);
      EXPECT_EQ(page->prop.comic.open, c.spread);
      EXPECT_EQ(page->core, e);
    }
  }
  kelm::SetSLocale(kelm::SLOCALE_JAPANESE);
  TMDIChild* w = NewDoc(100, 100, 350, kelm::LAYER_32BPP, 4);
  EXPECT_EQ(w->ac->Core()->LayerAt(0)->Name(), L"背景");
  EXPECT_EQ(w->ac->Core()->VectorAt(0, 0)->prop.name, L"同人誌用 (見開き)");
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
}

TEST_F(NewWindow, BackgroundFill) {
  TMDIChild* plain = MainForm->CreateDocument(50, 40, 72, kelm::LAYER_32BPP, false, 0x00123456u, -1);
  // The engine's own default: checkerboard, white.
  EXPECT_TRUE(plain->ac->Core()->checkerBG);
  EXPECT_EQ(plain->ac->Core()->bgColor.Value(), 0xFFFFFFFFu);
  // Filled: the colour with its alpha forced opaque, even from alpha 0.
  TMDIChild* filled = MainForm->CreateDocument(50, 40, 72, kelm::LAYER_32BPP, true, 0x00123456u, -1);
  EXPECT_FALSE(filled->ac->Core()->checkerBG);
  EXPECT_EQ(filled->ac->Core()->bgColor.Value(), 0xFF123456u);
}

TEST_F(NewWindow, FileNewThroughTheDialog) {
  struct Case {
    const char* width;
    const char* height;
    const char* dpi;
    int layerItem;
    int alphaItem;
    int typeItem;
    int modal;
    // Expected: no window when width is 0.
    int w, h, dpiOut;
    kelm::TLayerType type;
    int layers;
    bool clamped;  // the user is told the size was changed to fit
  };
  constexpr int kMax = kelm::CDizov::kResolutionMax;
  const Case cases[] = {
      {"800", "600", "350", 2, 0, -1, shim::mrOk, 800, 600, 350, kelm::LAYER_32BPP, 1, false},
      {"99.5", "-0.5", "600", 0, 0, -1, shim::mrOk, 100, 1, 600, kelm::LAYER_1BPP, 1, true},
      {"1e12", "64", "350", 0, 0, -1, shim::mrOk, kMax, 64, 350, kelm::LAYER_1BPP, 1, true},
      {"1e30", "32760.5", "350", 0, 0, -1, shim::mrOk, kMax, kMax, 350, kelm::LAYER_1BPP, 1, true},
      // A text that is no number creates nothing and says nothing.
      {"nan", "64", "350", 0, 0, -1, shim::mrOk, 0, 0, 0, kelm::LAYER_1BPP, 0, false},
      {"120.49", "64", "72", 1, 1, 3, shim::mrOk, 120, 64, 72, kelm::LAYER_8BPP, 2, false},
      {"99.49", "99.5", "350", 2, 0, -1, shim::mrOk, 99, 100, 350, kelm::LAYER_32BPP, 1, false},
      {"64", "64", "x", 3, 0, -1, shim::mrOk, 0, 0, 0, kelm::LAYER_VECTOR, 0, false},
      {"64", "64", "0", 3, 0, -1, shim::mrOk, 0, 0, 0, kelm::LAYER_VECTOR, 0, false},
      {"64", "64", "-350", 3, 0, -1, shim::mrOk, 0, 0, 0, kelm::LAYER_VECTOR, 0, false},
      {"64", "64", "600", 2, 0, -1, shim::mrCancel, 0, 0, 0, kelm::LAYER_32BPP, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const size_t before = MainForm->ChildList().size();
    shim::Dialogs::Push([&](shim::DialogRequest& r) {
      EXPECT_EQ(r.kind, shim::DialogRequest::kModal);
      EXPECT_EQ(r.form, FormNew);
      EXPECT_EQ(FormNew->ComboBoxType->currentIndex(), -1);
      EXPECT_FALSE(FormNew->ButtonDelete->isEnabled());
      FormNew->ComboBoxDpi->setCurrentText(c.dpi);
      FormNew->EditWidth->setText(c.width);
      FormNew->EditWidthKeyUp();
      FormNew->EditHeight->setText(c.height);
      FormNew->EditHeightKeyUp();
      FormNew->ComboBoxLayer->setCurrentIndex(c.layerItem);
      FormNew->ComboBoxAlpha->setCurrentIndex(c.alphaItem);
      FormNew->ComboBoxType->setCurrentIndex(c.typeItem);
      return c.modal;
    });
    if (c.clamped) {
      shim::Dialogs::Push([&c](shim::DialogRequest& r) {
        EXPECT_EQ(r.kind, shim::DialogRequest::kMessage);
        EXPECT_EQ(r.text.toStdWString(), NewCanvasClampText(c.w, c.h));
        return int(kelm::NDialog::RESULT_OK);
      });
    }
    MainForm->ActionFileNewExecute(MainForm->ActionFileNew);
    EXPECT_EQ(shim::Dialogs::Pending(), 0);
    if (c.w == 0) {
      EXPECT_EQ(MainForm->ChildList().size(), before);
      continue;
    }
    ASSERT_EQ(MainForm->ChildList().size(), before + 1);
    kelm::CDizovEngine* e = MainForm->AC()->ac->Core();
    EXPECT_EQ(e->Width(), c.w);
    EXPECT_EQ(e->Height(), c.h);
    EXPECT_EQ(e->Dpi(), c.dpiOut);
    EXPECT_EQ(e->LayerNum(), c.layers);
    EXPECT_EQ(e->ActiveLayer()->Type(), c.type);
    EXPECT_EQ(e->checkerBG, c.alphaItem == 0);
  }
}

TEST_F(NewWindow, FileCloseAndPlacement) {
  // Nothing to close: nothing happens.
  MainForm->ActionFileCloseExecute(MainForm->ActionFileClose);
  std::vector<QRect> frames;
  for (int i = 0; i < 6; ++i) {
    TMDIChild* w = NewDoc(64, 64);
    frames.push_back(w->parentWidget()->geometry());
  }
  QMdiSubWindow* sub = MainForm->ClientArea->subWindowList().front();
  const int step = sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sub) +
                   sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
  ASSERT_GT(step, 0);
  const CMainConfig& c = MainForm->Config();
  for (int i = 0; i < 6; ++i) {
    const int offset = step * (i % 3);
    EXPECT_EQ(frames[size_t(i)], QRect(c.childLeft + offset, c.childTop + offset, c.childWidth, c.childHeight))
        << i;
  }
  // Close takes the active window only, through its normal close.
  TMDIChild* active = MainForm->AC();
  MainForm->ActionFileCloseExecute(MainForm->ActionFileClose);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const std::vector<TMDIChild*> left = MainForm->ChildList();
  EXPECT_EQ(left.size(), 5u);
  EXPECT_EQ(std::find(left.begin(), left.end(), active), left.end());
}

TEST_F(NewWindow, NoFreeDocumentSlot) {
  // Every slot taken: no window is made, and an engine handed over is freed.
  std::vector<TMDIChild*> made;
  for (int i = 0; i <= kelm::CorvanManager::kSlots && kelm::AM()->CanCreateData(); ++i) made.push_back(NewDoc(8, 8));
  ASSERT_FALSE(made.empty());
  ASSERT_LE(int(made.size()), kelm::CorvanManager::kSlots);
  const size_t before = MainForm->ChildList().size();
  EXPECT_EQ(NewDoc(8, 8), nullptr);
  EXPECT_EQ(MainForm->CreateNewChildWithCore(kelm::AM()->CreateCore(8, 8, kelm::LAYER_32BPP, 72)), nullptr);
  EXPECT_EQ(MainForm->ChildList().size(), before);
  // A freed slot makes room again.
  CloseAll();
  EXPECT_NE(NewDoc(8, 8), nullptr);
}

TEST_F(NewWindow, ToolWindowToggle) {
  const std::array<QWidget*, 12> tools = MainForm->TabWindows();
  CMainConfig& c = MainForm->Config();
  const auto saved = c.tabHide;
  for (QWidget* w : tools) w->show();
  MainForm->TabRemembered.fill(true);
  // TabLayer off: the layers window stays.
  c.tabHide.fill(true);
  c.tabHide[1] = false;
  ASSERT_TRUE(MainForm->TabVisible);
  MainForm->ChangeTabState();
  EXPECT_FALSE(MainForm->TabVisible);
  for (int i = 0; i < 12; ++i) {
    // The project window is never touched without an open project.
    const bool expect = i == 1 || i == TMainForm::kTabProject;
    EXPECT_EQ(tools[size_t(i)]->isVisible(), expect) << i;
  }
  // Restoring follows each window's remembered visibility, whatever its switch; the user closed
  // the layers window by hand meanwhile, and its remembered visibility says shown.
  tools[1]->hide();
  MainForm->TabRemembered[3] = false;
  MainForm->ChangeTabState();
  EXPECT_TRUE(MainForm->TabVisible);
  for (int i = 0; i < 12; ++i) {
    const bool expect = i != 3;
    EXPECT_EQ(tools[size_t(i)]->isVisible(), expect) << i;
  }
  for (QWidget* w : tools) w->hide();
  c.tabHide = saved;
  MainForm->TabRemembered.fill(true);
}

}  // namespace
}  // namespace app_test
