// The menus' states as they drop down: without a document, on an idle one, during a stroke, with
// every document slot taken and during a transform; the recent lists' accelerators, the repeat
// item's caption, the window list, the Help menu's switches and the undo of a real stroke.
#include <QAction>
#include <QMenu>

#include <functional>
#include <string>
#include <vector>

#include "app/frame/menu_items.h"
#include "app/translation/translate.h"
#include "app/dialogs/filter_kinds.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/input/event.h"
#include "dizov/input/event_brush.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/run.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using MenuState = MdiFixture;

// A menu dropped down by the user for the lifetime of the object.
class MenuStateOpen {
 public:
  explicit MenuStateOpen(QMenu* menu) : menu_(menu) { menu_->popup(QPoint(10, 10)); }
  ~MenuStateOpen() { menu_->hide(); }
  MenuStateOpen(const MenuStateOpen&) = delete;
  MenuStateOpen& operator=(const MenuStateOpen&) = delete;

 private:
  QMenu* menu_;
};

// A stroke begun on the canvas and left open; released by the returned call.
std::function<void()> MenuStateStroke(TMDIChild* w) {
  QWidget* c = w->Canvas;
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseMove, x + 8, y + 4, Qt::NoButton, Qt::LeftButton);
  return [c, x, y] { Mouse(c, QEvent::MouseButtonRelease, x + 8, y + 4, Qt::LeftButton, Qt::NoButton); };
}

struct MenuStateRow {
  const char* name;
  QAction* action;
  bool enabled;
};

void MenuStateExpect(QMenu* menu, const std::vector<MenuStateRow>& rows) {
  const MenuStateOpen open(menu);
  for (const MenuStateRow& r : rows) EXPECT_EQ(r.action->isEnabled(), r.enabled) << r.name;
}

TEST_F(MenuState, FileAndEditWithoutAnIdleAndABusyDocument) {
  TMainForm* f = MainForm;
  // Without a document.
  MenuStateExpect(f->FileItem, {{"new", f->ActionFileNew, true},
                                {"open", f->ActionFileOpen, true},
                                {"save", f->ActionFileSave, false},
                                {"save as", f->ActionFileSaveAs, false},
                                {"close", f->ActionFileClose, false},
                                {"print", f->ActionFilePrint, false},
                                {"serial", f->ActionFileSerial, false},
                                {"recent files (empty)", f->ActionFileRecentFile, false},
                                {"tablet", f->ActionFileTablet, true}});
  MenuStateExpect(f->EditItem, {{"undo", f->ActionEditUndo, false},
                                {"copy", f->ActionEditCopy, false},
                                {"resize", f->ActionEditResize, false}});

  // An idle document of one layer: saveable, its undo step after a fill.
  TMDIChild* w = NewDoc(48, 32);
  ASSERT_NE(w, nullptr);
  w->ac->Event()->control->SetColor(kelm::TBpp32::FromValue(0xFF102030u));
  f->ActionEditFill->trigger();
  MenuStateExpect(f->FileItem, {{"save", f->ActionFileSave, true},
                                {"save as", f->ActionFileSaveAs, true},
                                {"close", f->ActionFileClose, true},
                                {"raster new", f->ActionFileRasterizeNew, true},
                                {"serial (one layer)", f->ActionFileSerial, false},
                                {"timelapse begin", f->ActionFileTimelapseBegin, true},
                                {"timelapse end", f->ActionFileTimelapseEnd, false}});
  MenuStateExpect(f->EditItem, {{"undo", f->ActionEditUndo, true},
                                {"redo", f->ActionEditRedo, false},
                                {"copy", f->ActionEditCopy, true},
                                {"cut (no selection)", f->ActionEditCut, false},
                                {"merge (one layer)", f->ActionEditLayerMerge, false},
                                {"crop (no selection)", f->ActionEditCrop, false},
                                {"resize", f->ActionEditResize, true}});

  // A stroke under way: nothing to undo and nothing to edit until it ends.
  const std::function<void()> release = MenuStateStroke(w);
  ASSERT_TRUE(w->ac->Event()->Brush()->Drawing());
  MenuStateExpect(f->EditItem, {{"undo", f->ActionEditUndo, false},
                                {"copy", f->ActionEditCopy, false},
                                {"resize", f->ActionEditResize, false}});
  MenuStateExpect(f->ViewItem, {{"zoom in", f->ActionViewZoomIn, false}});
  release();
  ASSERT_TRUE(Settle(w, 2));
  MenuStateExpect(f->EditItem, {{"undo", f->ActionEditUndo, true}, {"copy", f->ActionEditCopy, true}});
  // Closed again, every command answers its key.
  EXPECT_TRUE(f->ActionEditCopy->isEnabled());
  EXPECT_TRUE(f->ActionFileSerial->isEnabled());
}

TEST_F(MenuState, EditUndoTakesBackARealStroke) {
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  const int steps = w->ac->Data()->Undo()->count;
  MenuStateStroke(w)();
  ASSERT_TRUE(Settle(w, steps + 1));
  ASSERT_EQ(w->ac->Data()->Undo()->count, steps + 1);
  ASSERT_FALSE(layer->ColoredRectCanvas().IsNull());
  {
    const MenuStateOpen open(MainForm->EditItem);
    ASSERT_TRUE(MainForm->ActionEditUndo->isEnabled());
  }
  MainForm->ActionEditUndo->trigger();
  EXPECT_TRUE(layer->ColoredRectCanvas().IsNull());
  EXPECT_TRUE(w->CanRedo());
}

TEST_F(MenuState, ThirtyTwoDocumentsLeaveNoSlotForANewOne) {
  TMainForm* f = MainForm;
  f->MRUFile.Add(L"/tmp/a.png");
  while (kelm::AM()->CanCreateData()) ASSERT_NE(NewDoc(8, 8), nullptr);
  EXPECT_EQ(f->ChildList().size(), 32u);
  MenuStateExpect(f->FileItem, {{"new", f->ActionFileNew, false},
                                {"open", f->ActionFileOpen, false},
                                {"new from clipboard", f->ActionFileClipboard, false},
                                {"recent files", f->ActionFileRecentFile, false},
                                {"raster new", f->ActionFileRasterizeNew, false},
                                {"save as", f->ActionFileSaveAs, true}});
}

TEST_F(MenuState, AnOpenTransformOffersOnlyItsApply) {
  TMainForm* f = MainForm;
  TMDIChild* w = NewDoc(40, 30);
  ASSERT_NE(w, nullptr);
  w->ac->Event()->control->SetColor(kelm::TBpp32::FromValue(0xFF336699u));
  f->ActionEditFill->trigger();
  f->ActionSelectTransform->trigger();
  ASSERT_TRUE(w->ac->View()->Floating()->TransformMode());
  MenuStateExpect(f->FileItem, {{"save", f->ActionFileSave, false},
                                {"save as", f->ActionFileSaveAs, false},
                                {"print", f->ActionFilePrint, false},
                                {"close", f->ActionFileClose, false},
                                {"raster clip", f->ActionFileRasterizeClip, false},
                                {"raster new", f->ActionFileRasterizeNew, false}});
  {
    const MenuStateOpen open(f->SelectItem);
    EXPECT_TRUE(f->ActionSelectTransform->isEnabled());
    EXPECT_EQ(LinkedMenuItem(f->ActionSelectTransform)->text(), f->NStr(27));
    for (QAction* a : {f->ActionSelectAll, f->ActionSelectMesh, f->ActionSelectClear, f->ActionSelectFore})
      EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  }
  // Applied: the caption is the command's own again.
  f->ActionSelectTransform->trigger();
  const MenuStateOpen open(f->SelectItem);
  EXPECT_EQ(LinkedMenuItem(f->ActionSelectTransform)->text(), f->NStr(26));
  EXPECT_TRUE(f->ActionSelectAll->isEnabled());
}

TEST_F(MenuState, RecentFilesCarryTheirAccelerators) {
  TMainForm* f = MainForm;
  for (int i = 15; i >= 0; --i) f->MRUFile.Add(L"/tmp/file" + std::to_wstring(i) + L".png");
  ASSERT_EQ(f->MRUFile.Num(), 16);
  {
    const MenuStateOpen open(f->FileItem);
    struct Row {
      int index;
      const char* prefix;
    };
    const Row rows[] = {{0, "&1  "}, {8, "&9  "}, {9, "&0  "}, {10, "&q  "}, {15, "&y  "}};
    for (const Row& r : rows) {
      EXPECT_TRUE(f->ReOpenItem[size_t(r.index)]->text().startsWith(QLatin1String(r.prefix))) << r.index;
      EXPECT_TRUE(f->ReOpenItem[size_t(r.index)]->isVisible());
    }
    EXPECT_EQ(f->ReOpenItem[10]->text().toStdString(), "&q  /tmp/file10.png");
  }
  while (f->MRUFile.Num() > 3) f->MRUFile.Remove(f->MRUFile.Num() - 1);
  const MenuStateOpen open(f->FileItem);
  int shown = 0;
  for (QAction* a : f->ReOpenItem) shown += a->isVisible() ? 1 : 0;
  EXPECT_EQ(shown, 3);
}

TEST_F(MenuState, RetryFollowsTheLastFilter) {
  TMainForm* f = MainForm;
  TMDIChild* w = NewDoc(32, 32);
  ASSERT_NE(w, nullptr);
  struct Case {
    int kind;
    bool enabled;
    std::string caption;
  };
  // The retry row takes the caption of the filter's row, in the menu's language, without its
  // bracketed accelerator.
  struct Language {
    int locale;
    const char* start;
    const char* gauss;
  };
  const Language languages[] = {{kelm::SLOCALE_ENGLISH, "Last Filter", "Gaussian Blur..."},
                                {kelm::SLOCALE_CHINESE, "上次滤镜操作", "高斯模糊..."}};
  for (const Language& l : languages) {
    SCOPED_TRACE(l.start);
    kelm::SetSLocale(l.locale);
    translation::TranslateMainMenu();
    f->LastFilter = 0;
    {
      const MenuStateOpen open(f->FilterItem);
      EXPECT_FALSE(f->ActionFilterRetry->isEnabled());
      EXPECT_EQ(LinkedMenuItem(f->ActionFilterRetry)->text().toStdString(), l.start);
    }
    f->LastFilter = kFilterKindGauss;
    {
      const MenuStateOpen open(f->FilterItem);
      EXPECT_EQ(LinkedMenuItem(f->ActionFilterRetry)->text().toStdString(), l.gauss);
      EXPECT_EQ(f->ActionFilterRetry->isEnabled(), f->ActionFilterBlurGauss->isEnabled());
      EXPECT_TRUE(f->ActionFilterRetry->isEnabled());
    }
    // A kind outside 1..25 leaves the item off with the caption it had.
    f->LastFilter = 26;
    const MenuStateOpen open(f->FilterItem);
    EXPECT_FALSE(f->ActionFilterRetry->isEnabled());
    EXPECT_EQ(LinkedMenuItem(f->ActionFilterRetry)->text().toStdString(), l.gauss);
  }
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
}

TEST_F(MenuState, RemoveKakkoTakesOnlyAThreeLetterBracket) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"ガウスぼかし(&G)...", "ガウスぼかし..."},
      {"(&A)Start", "Start"},
      {"End(&Z)", "End"},
      {"Two (&A) (&B)", "Two  (&B)"},
      {"Long(&AB)", "Long(&AB)"},
      {"Short(&)", "Short(&)"},
      {"No bracket", "No bracket"},
      {"Close)(&Q)", "Close)(&Q)"},
      {"Open(&Q", "Open(&Q"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveKakko(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;
  }
}

TEST_F(MenuState, WindowListShowsTheFirstFive) {
  TMainForm* f = MainForm;
  for (int i = 0; i < 6; ++i) ASSERT_NE(NewDoc(16, 16), nullptr);
  f->ActivateChild(1);
  const MenuStateOpen open(f->WindowItem);
  int shown = 0;
  for (QAction* a : f->MDIChildItem) shown += a->isVisible() ? 1 : 0;
  EXPECT_EQ(shown, 5);
  EXPECT_TRUE(f->MDIChildSepalate->isVisible());
  EXPECT_TRUE(f->MDIChildItem[1]->isChecked());
  EXPECT_FALSE(f->MDIChildItem[0]->isChecked());
  EXPECT_TRUE(f->MDIChildItem[4]->text().startsWith(QLatin1String("&5 ")));
  EXPECT_TRUE(f->ActionWindowNewView->isEnabled());
  EXPECT_EQ(LinkedMenuItem(f->ActionWindowTab)->text(), f->NStr(4));
}

TEST_F(MenuState, HelpSwitchesAndTheDeveloperMenu) {
  TMainForm* f = MainForm;
  // Hidden until the about box reveals them; the debug command keeps its key meanwhile.
  EXPECT_FALSE(f->ActionHelpDev->isVisible());
  EXPECT_FALSE(f->HelpDebugViewItem->isVisible());
  EXPECT_FALSE(f->HelpGammaItem->isVisible());
  EXPECT_TRUE(f->ActionHelpDebug->isVisible());

  f->HelpThreadItem[4]->trigger();  // 12
  {
    const MenuStateOpen open(f->HelpItem);
    EXPECT_TRUE(f->HelpThreadItem[4]->isChecked());
    EXPECT_FALSE(f->HelpThreadAutoItem->isChecked());
    EXPECT_TRUE(f->HelpMaxThreadItem->menuAction()->isEnabled());
  }
  f->HelpThreadAutoItem->trigger();
  EXPECT_TRUE(kelm::NMaxThreadAuto());

  // Multi-threading off withdraws the thread count.
  f->ActionHelpMT->trigger();
  EXPECT_FALSE(kelm::NMultiThread());
  {
    const MenuStateOpen open(f->HelpItem);
    EXPECT_FALSE(f->HelpMaxThreadItem->menuAction()->isEnabled());
  }
  f->ActionHelpMT->trigger();
  EXPECT_TRUE(kelm::NMultiThread());

  kelm::CorvanManager* m = kelm::AM();
  f->HelpDevMM[3]->trigger();
  EXPECT_TRUE(m->GetMipmapTest());
  EXPECT_EQ(m->GetMipmapTestMode(), 2);
  f->HelpDevMM[0]->trigger();
  EXPECT_FALSE(m->GetMipmapTest());
  EXPECT_EQ(m->GetMipmapTestMode(), 2);
  {
    const MenuStateOpen open(f->HelpItem);
    EXPECT_TRUE(f->HelpDevMM[0]->isChecked());
    EXPECT_FALSE(f->HelpDevMM[3]->isChecked());
  }

  f->RevealDeveloperMenu();
  EXPECT_TRUE(f->ActionHelpDev->isVisible());
  EXPECT_TRUE(f->HelpDebugViewItem->isVisible());
  EXPECT_TRUE(f->HelpGammaItem->isVisible());
}

TEST_F(MenuState, LanguageChoiceAppliesAtTheNextStart) {
  TMainForm* f = MainForm;
  f->MainConfig.langIndex = 2;
  {
    const MenuStateOpen open(f->HelpItem);
    EXPECT_TRUE(f->HelpLangEnglishItem->isChecked());
    EXPECT_TRUE(f->HelpLangItem->menuAction()->isEnabled());
  }
  // The language in effect: no message, no restart.
  f->HelpLangEnglishItem->trigger();
  EXPECT_EQ(shim::Dialogs::Log().size(), 0u);
  EXPECT_TRUE(f->isVisible());
  EXPECT_EQ(f->MainConfig.langIndex, 2);

  // With a document open the choice stays: the close it leads to asks about the documents.
  ASSERT_NE(NewDoc(8, 8), nullptr);
  {
    const MenuStateOpen open(f->HelpItem);
    EXPECT_TRUE(f->HelpLangItem->menuAction()->isEnabled());
    EXPECT_TRUE(f->HelpLangChineseItem->isEnabled());
  }
  CloseAll();

  // Another language: stored, the user told, the frame closed.
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  f->HelpLangChineseItem->trigger();
  EXPECT_EQ(f->MainConfig.langIndex, 3);
  ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(shim::Dialogs::Log()[0].text, f->NStr(47));
  EXPECT_FALSE(f->isVisible());
}

}  // namespace
}  // namespace app_test

namespace app_test {
namespace {

using MenuChecks = MdiFixture;

TEST_F(MenuChecks, ToolColourAndViewChecksFollowTheState) {
  TMainForm* f = MainForm;
  f->ActionToolBucket->trigger();
  {
    const MenuStateOpen open(f->ToolItem);
    EXPECT_TRUE(f->ActionToolBucket->isChecked());
    EXPECT_FALSE(f->ActionToolBrush->isChecked());
  }
  f->ActionToolBrush->trigger();
  {
    const MenuStateOpen open(f->ToolItem);
    EXPECT_TRUE(f->ActionToolBrush->isChecked());
    EXPECT_FALSE(f->ActionToolBucket->isChecked());
  }

  f->ActionColorTrans->trigger();
  {
    const MenuStateOpen open(f->ColorItem);
    EXPECT_TRUE(f->ActionColorTrans->isChecked());
    EXPECT_FALSE(f->ActionColorForeBg->isChecked());
  }
  f->ActionColorForeBg->trigger();
  {
    const MenuStateOpen open(f->ColorItem);
    EXPECT_FALSE(f->ActionColorTrans->isChecked());
    EXPECT_TRUE(f->ActionColorForeBg->isChecked());
  }

  TMDIChild* w = NewDoc(40, 30);
  ASSERT_NE(w, nullptr);
  {
    const MenuStateOpen open(f->ViewItem);
    EXPECT_FALSE(f->ActionViewFlip->isChecked());
    EXPECT_FALSE(f->ActionViewFlipInit->isEnabled());
    EXPECT_TRUE(f->ActionViewZoomIn->isEnabled());
  }
  f->ActionViewFlip->trigger();
  {
    const MenuStateOpen open(f->ViewItem);
    EXPECT_TRUE(f->ActionViewFlip->isChecked());
    EXPECT_TRUE(f->ActionViewFlipInit->isEnabled());
  }
  f->ActionViewFlipInit->trigger();
}

TEST_F(MenuChecks, CurveSnapItemsFollowTheRuler) {
  TMainForm* f = MainForm;
  TMDIChild* w = NewDoc(64, 48);
  ASSERT_NE(w, nullptr);
  kelm::CDizovAlign* a = kelm::AM()->align;
  f->ActionSnapBrushCurve->trigger();
  a->curve = {{10, 10}, {30, 20}, {50, 10}};
  a->curveEditFlagA = false;
  a->curveClosed = false;
  struct Case {
    const char* name;
    std::function<void()> set;
    bool save, draw, taper;
  };
  const Case cases[] = {
      {"an open curve of three points", [] {}, true, true, true},
      {"a closed curve", [a] { a->curveClosed = true; }, true, true, false},
      {"two points", [a] { a->curve.pop_back(); }, true, false, false},
      {"a ruler being placed", [a] { a->curveEditFlagA = true; }, false, false, false},
      {"the horizontal snap", [a] { a->SetBrush(kelm::CDizovAlign::BRUSH_XY); }, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set();
    const MenuStateOpen open(f->SnapItem);
    EXPECT_EQ(f->ActionSnapSave->isEnabled(), c.save);
    EXPECT_EQ(f->ActionSnapDraw->isEnabled(), c.draw);
    EXPECT_EQ(f->ActionSnapDrawIri->isEnabled(), c.taper);
    EXPECT_EQ(f->ActionSnapBrushCurve->isChecked(), a->BrushCurve());
  }
  a->curveEditFlagA = false;
  a->SetBrush(kelm::CDizovAlign::BRUSH_NONE);
}

TEST_F(MenuChecks, WindowPlaceAndResetAskBeforeActing) {
  TMainForm* f = MainForm;
  TMDIChild* w = NewDoc(40, 30);
  ASSERT_NE(w, nullptr);
  QWidget* frame = w->parentWidget();
  ASSERT_NE(frame, nullptr);
  frame->showMaximized();
  QCoreApplication::processEvents();
  f->MainConfig.childWidth = 123;
  f->ActionWindowCanvasFix->trigger();
  EXPECT_EQ(f->MainConfig.childWidth, 123);
  frame->showNormal();
  frame->setGeometry(20, 30, 300, 200);
  QCoreApplication::processEvents();
  f->ActionWindowCanvasFix->trigger();
  EXPECT_EQ(f->MainConfig.childLeft, frame->x());
  EXPECT_EQ(f->MainConfig.childWidth, frame->width());

  // The reset asks first; Cancel moves no window.
  ASSERT_NE(FormNavi, nullptr);
  FormNavi->move(321, 234);
  const QPoint before = FormNavi->pos();
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_CANCEL);
  f->ActionWindowInit->trigger();
  EXPECT_EQ(FormNavi->pos(), before);
  ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
  EXPECT_EQ(shim::Dialogs::Log()[0].text, f->NStr(29));
}

TEST_F(MenuChecks, ColourManagementSwitchesFlipOnTheActiveDocumentOnly) {
  TMainForm* f = MainForm;
  f->ActionViewCMS->trigger();  // no document: nothing to flip
  TMDIChild* w = NewDoc(16, 16);
  ASSERT_NE(w, nullptr);
  kelm::CDizovEngineCMS* cms = w->ac->Core()->CMS();
  const bool on = cms->Enabled(), proof = cms->CMYKSoftProof();
  f->ActionViewCMS->trigger();
  EXPECT_EQ(cms->Enabled(), !on);
  EXPECT_EQ(cms->CMYKSoftProof(), proof);
  f->ActionViewCMSCMYK->trigger();
  EXPECT_EQ(cms->CMYKSoftProof(), !proof);
  EXPECT_EQ(cms->Enabled(), !on);
  f->ActionViewCMS->trigger();
  f->ActionViewCMSCMYK->trigger();
  EXPECT_EQ(cms->Enabled(), on);
  EXPECT_EQ(cms->CMYKSoftProof(), proof);
}

}  // namespace
}  // namespace app_test
