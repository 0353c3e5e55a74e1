// The Help menu: the interface language (for the next start), the processing switches, and the
// developer submenu of test windows, logs and display switches, which stays hidden with two more
// items until the about box reveals them.
#include <QAction>
#include <QMenu>

#include <functional>
#include <string>

#include "app/frame/developer_forms.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/run.h"

// Creates the Help menu's items and its language, developer and thread submenus, then empties
// HelpItem and refills it in its final order. Some rows, such as ActionHelpMT and
// ActionHelpFolder, are not made here and must exist before the call. A click writes straight to
// its setting, which lives in the manager's system object, in kelm::CDizov, in MainConfig or in
// the frame. RevealDeveloperMenu later shows the rows that the build hides at its end.
void TMainForm::BuildHelpMenu() {
  // Makes one action owned by the frame and not yet in a menu. Qt flips the check of a checkable
  // action before it sends triggered, so a command that reads isChecked() sees the new state.
  const auto item = [this](const char* caption, bool checkable, std::function<void()> run) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setCheckable(checkable);
    QObject::connect(a, &QAction::triggered, this, std::move(run));
    return a;
  };
  // Items that only flip their own check: the parts that read them look at the check.
  const auto flag = [item](const char* caption) { return item(caption, true, [] {}); };

  HelpLangItem = new QMenu(QString::fromUtf8("Language"), this);
  static const char* const kLang[4] = {"Auto", "Japanese", "English", "Chinese (Simplified)"};
  // The addresses of the members let one loop create and store the items. The position is also the
  // value kept in langIndex: 0 is Auto, 1 Japanese, 2 English and 3 Chinese.
  std::array<QAction**, 4> lang{&HelpLangAutoItem, &HelpLangJapaneseItem, &HelpLangEnglishItem, &HelpLangChineseItem};
  // The command captures i by value, as it runs long after the loop has ended.
  for (int i = 0; i < 4; ++i) {
    *lang[size_t(i)] = item(kLang[i], true, [this, i] { HelpLangExecute(i); });
    HelpLangItem->addAction(*lang[size_t(i)]);
  }

  HelpDevItem = new QMenu(QString::fromUtf8("開発者用メニュー(&D)"), this);
  // The submenu's own row is kept as an action, because hiding that action is what removes the
  // submenu from the Help menu.
  ActionHelpDev = HelpDevItem->menuAction();
  HelpDevBrushTestItem = item("Brush Test...", false, [] {
    // The callback is tested at each click, so the row does nothing as long as no brush test
    // window has been registered.
    if (DeveloperForms().ShowBrushTest) DeveloperForms().ShowBrushTest();
  });
  HelpDevPenStroke = item("Pen Stroke", true, [] { kelm::AM()->system->penRedrawMode = 0; });
  HelpDevPenTile = item("Pen Tile", true, [] { kelm::AM()->system->penRedrawMode = 1; });
  HelpDevSCItem = item("Clear SC", false, [] {});
  HelpDevDebugLayerItem = item("Show Layer ID", true, [] {
    // Flips the stored switch itself and does not look at the row's check; the layer window is
    // then redrawn, if there is one.
    kelm::CDizov::SetDebugLayerID(!kelm::CDizov::DebugLayerID());
    if (FormLayer != nullptr) FormLayer->UpdateView();
  });
  HelpDevDebugWMItem = item("Show Window Message", true, [] {
    SetShowWindowMessage(!ShowWindowMessage());
    // Copies the value just flipped, so after a click here both message switches agree.
    SetAppMessageDebug(ShowWindowMessage());
  });
  HelpDevDebugStrokeRawItem = item("Tablet Packet Log", true, [this] { WintabLog = HelpDevDebugStrokeRawItem->isChecked(); });
  HelpDevDebugStrokeRegionItem = item("Show Stroke Update Region", true, [this] {
    kelm::AM()->system->debugStrokeRegion = HelpDevDebugStrokeRegionItem->isChecked();
  });
  HelpDevDebugLastFragmentItem = item("Show Last Fragment", true, [this] {
    kelm::AM()->system->debugLastFragment = HelpDevDebugLastFragmentItem->isChecked();
    // Redraws the active document at once. With no document open, only the setting changes.
    if (TMDIChild* w = AC()) w->UpdateView();
  });
  HelpDevDebugLastStrokeItem = item("Show Last Stroke", true, [this] {
    kelm::AM()->system->debugLastStroke = HelpDevDebugLastStrokeItem->isChecked();
    if (TMDIChild* w = AC()) w->UpdateView();
  });
  HelpDevMultiTouchEmu = flag("Multi Touch Emulation");
  static const char* const kMM[4] = {"CPU View", "MM View 0", "MM View 1", "MM View 2"};
  // Row 0 is the CPU view, and rows 1 to 3 are the mipmap test views that HelpMipmapExecute turns
  // into modes 0 to 2.
  for (int i = 0; i < 4; ++i) HelpDevMM[size_t(i)] = item(kMM[i], true, [this, i] { HelpMipmapExecute(i); });
  for (QAction* a : {ActionHelpDevBench, HelpDevBrushTestItem, ActionHelpDevTest, HelpDevPenStroke, HelpDevPenTile,
                     HelpDevSCItem, HelpDevDebugLayerItem, HelpDevDebugWMItem, HelpDevDebugStrokeRawItem,
                     HelpDevDebugStrokeVertexItem, HelpDevDebugStrokeFragmentItem, HelpDevDebugStrokeRegionItem,
                     HelpDevDebugLastFragmentItem, HelpDevDebugLastStrokeItem, HelpDevMultiTouchEmu}) {
    HelpDevItem->addAction(a);
  }
  HelpDevItem->addSeparator();
  for (QAction* a : HelpDevMM) HelpDevItem->addAction(a);

  // The menu's row of the debug command: a row of its own, so that hiding the row leaves the
  // command's key working.
  HelpDebugViewItem = item("デバッグ表示(&S)", true, [this] { ActionHelpDebugExecute(ActionHelpDebug); });

  HelpMaxThreadItem = new QMenu(QString::fromUtf8("最大スレッド数(&T)"), this);
  HelpThreadAutoItem = item("自動", true, [this] { HelpThreadExecute(0); });
  // Setting the check from code sends no triggered signal, so this marks the row without calling
  // HelpThreadExecute.
  HelpThreadAutoItem->setChecked(true);
  HelpMaxThreadItem->addAction(HelpThreadAutoItem);
  static constexpr int kThreads[6] = {2, 4, 6, 8, 12, 16};
  for (int i = 0; i < 6; ++i) {
    const int n = kThreads[i];
    // The text made by to_string lives only until this statement ends, which is enough because
    // item copies it into a QString at once. The command keeps its own copy of n.
    HelpThreadItem[size_t(i)] = item(std::to_string(n).c_str(), true, [this, n] { HelpThreadExecute(n); });
    HelpMaxThreadItem->addAction(HelpThreadItem[size_t(i)]);
  }
  HelpBrushUpdateDirty = item("ブラシ表示更新の最適化(&O)", true,
                              [] { kelm::CDizov::SetUpdateDirty(!kelm::CDizov::UpdateDirty()); });
  HelpSaveVLPFastItem = item("VLPファイル保存の高速化(&F)", true, [this] { SaveVLPFast = HelpSaveVLPFastItem->isChecked(); });
  // The check starts from the stored setting, because the command later copies the check back into
  // SaveVLPFast. Starting out of step would make the first click store the wrong value.
  HelpSaveVLPFastItem->setChecked(SaveVLPFast);
  HelpEventThreadItem = item("ブラシ描画を別スレッド化 (&B)", true, [] {
    kelm::CDizovSystem* s = kelm::AM()->system;
    s->brushThread = !s->brushThread;
  });
  HelpGammaItem = item("ガンマ補正 (テスト実装) (&G)", true, [this] {
    kelm::CDizov::SetDrawGamma(!kelm::CDizov::DrawGamma());
    // The active window is resized with its present setting so that the picture is rebuilt with
    // the changed gamma.
    if (TMDIChild* w = AC()) w->DoResize(true);
  });

  // Qt deletes cleared actions that belong to the menu alone. The actions added again below must
  // therefore have another owner, as those made here have in the frame.
  HelpItem->clear();
  HelpItem->addMenu(HelpLangItem);
  HelpItem->addSeparator();
  HelpItem->addMenu(HelpDevItem);
  HelpItem->addAction(HelpDebugViewItem);
  HelpItem->addAction(ActionHelpMT);
  HelpItem->addMenu(HelpMaxThreadItem);
  for (QAction* a : {HelpBrushUpdateDirty, HelpSaveVLPFastItem, HelpEventThreadItem, HelpGammaItem}) {
    HelpItem->addAction(a);
  }
  HelpItem->addSeparator();
  HelpItem->addAction(ActionHelpFolder);
  HelpItem->addAction(ActionHelpVersion);
  // Hidden until the about box's seventh press; their commands still run from the keys.
  ActionHelpDev->setVisible(false);
  HelpDebugViewItem->setVisible(false);
  HelpGammaItem->setVisible(false);
}

// Shows the same rows that the end of BuildHelpMenu hides, so a row added to one list belongs in
// the other. Calling it again changes nothing.
void TMainForm::RevealDeveloperMenu() {
  ActionHelpDev->setVisible(true);
  HelpDebugViewItem->setVisible(true);
  HelpGammaItem->setVisible(true);
}

void TMainForm::HelpLangExecute(int index) {
  // Choosing the current language again ends here, without a call to ExitLanguage.
  if (MainConfig.langIndex == index) return;
  MainConfig.langIndex = index;
  ExitLanguage();
}

// A count of 0 comes from the automatic row; the other rows pass their number of threads.
void TMainForm::HelpThreadExecute(int count) { kelm::NSetMaxThread(count); }

// Row 0 switches the mipmap test off and leaves its mode alone. The other rows switch it on and
// pass a mode one lower than the row, so "MM View 2", row 3, sets mode 2.
void TMainForm::HelpMipmapExecute(int item) {
  kelm::CorvanManager* m = kelm::AM();
  if (item <= 0) {
    m->SetMipmapTest(false);
    return;
  }
  m->SetMipmapTest(true);
  m->SetMipmapTestMode(item - 1);
}
