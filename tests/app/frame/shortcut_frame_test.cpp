// The shortcut table on the frame: the actions carry the default keys on a first run and the keys
// of shortcut.xml after a restart; key presses fire their actions from the frame, a document
// window and a tool window, but not under a modal window nor, for a key without Ctrl or Alt, in a
// text field; the editor and the key-capture window driven as the user drives them.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/shortcut_keys.h"
#include "app/windows/form_shortcut.h"
#include "app/windows/form_shortcut_input.h"
#include "app/windows/form_toolbar.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using ShortcutFrame = MdiFixture;

// A key pressed and released as the window system delivers it on a US layout, with its X11 key
// code.
void ScPress(QWidget* w, int key, Qt::KeyboardModifiers mods, uint32_t scan, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, mods, scan, 0, 0, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, scan, 0, 0, text);
  QApplication::sendEvent(w, &release);
}

QKeySequence ScSeq(Qt::KeyboardModifiers mods, Qt::Key key) { return QKeySequence(QKeyCombination(mods, key)); }

// The frame's commands, without their menu rows (each row is a child of its command and shows
// its key without answering it).
std::vector<QAction*> ScFrameActions() {
  std::vector<QAction*> commands;
  for (QAction* a : MainForm->findChildren<QAction*>()) {
    if (qobject_cast<QAction*>(a->parent()) == nullptr) commands.push_back(a);
  }
  return commands;
}

// Counts the triggers of an action while it lives.
struct ScCounter {
  explicit ScCounter(QAction* a) { QObject::connect(a, &QAction::triggered, a, [this] { ++count; }); }
  int count = 0;
};

TEST_F(ShortcutFrame, ActionsCarryTheTableAndTheFileWinsAtTheNextStart) {
  // A first run: the default keys.
  const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, none = Qt::NoModifier;
  const std::pair<QAction*, QKeySequence> firstRun[] = {
      {MainForm->ActionFileNew, ScSeq(ctrl, Qt::Key_N)},
      {MainForm->ActionFileClipboard, ScSeq(ctrl | shift, Qt::Key_N)},
      {MainForm->ActionEditFillPat, ScSeq(shift, Qt::Key_Insert)},
      {MainForm->ActionEditResample, ScSeq(ctrl | Qt::AltModifier, Qt::Key_I)},
      {MainForm->ActionLayerAdd1, ScSeq(ctrl | shift, Qt::Key_1)},
      {MainForm->ActionViewZoomIn, ScSeq(ctrl, Qt::Key_Semicolon)},
      {MainForm->ActionViewZoomOut, ScSeq(ctrl, Qt::Key_Minus)},
      {MainForm->ActionBrushLarge, ScSeq(none, Qt::Key_At)},
      {MainForm->ActionBrushSmall, ScSeq(none, Qt::Key_Colon)},
      {MainForm->ActionSnapShapeGrid, ScSeq(none, Qt::Key_F1)},
      {MainForm->ActionEditCrop, QKeySequence()},
      {MainForm->ActionWindowTab, ScSeq(none, Qt::Key_Tab)},
  };
  const auto checkFirstRun = [&] {
    for (const auto& [action, keys] : firstRun) EXPECT_EQ(action->shortcut(), keys) << keys.toString().toStdString();
    int keyed = 0;
    for (QAction* a : ScFrameActions()) keyed += a->shortcut().isEmpty() ? 0 : 1;
    EXPECT_EQ(keyed, 75 + 1);  // and Tab
  };
  checkFirstRun();
  TFormShortcut::Apply();
  checkFirstRun();

  // The close writes the file.
  const std::filesystem::path file = kelm::unicode_to_utf8(MainForm->SettingFolder + L"shortcut.xml");
  MainForm->SaveConfig();
  std::ifstream written(file);
  int lines = 0;
  for (std::string line; std::getline(written, line);) lines += line.find("<Action ") != std::string::npos;
  EXPECT_EQ(lines, 75);

  // A file naming every command with a combination of its own.
  const wchar_t* const keys = L"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Ctrl, Shift, Alt: five sets of 36 keys hold the 147 commands.
  const std::array<bool, 3> mods[] = {
      {true, false, true}, {true, true, true}, {false, true, true}, {false, false, true}, {true, true, false}};
  std::map<std::wstring, CShortcutPattern> given;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Shortcut>\n";
  for (int i = 0; i < kShortcutCommandCount; ++i) {
    const auto [c, s, a] = mods[i / 36];
    const CShortcutPattern p(kShortcutCommands[i].id, c, s, a, std::wstring(1, keys[i % 36]));
    given[p.id] = p;
    text += "<Action id=\"" + kelm::unicode_to_utf8(p.id) + "\" key=\"" + kelm::unicode_to_utf8(p.key) +
            "\" ctrl=\"" + (c ? "true" : "false") + "\" shift=\"" + (s ? "true" : "false") + "\" alt=\"" + (a ? "true" : "false") + "\" />\n";
  }
  std::ofstream(file) << text << "</Shortcut>\n";
  CloseAll();
  DestroyForms();
  CreateForms();

  const auto seq = [&given](const wchar_t* id) {
    const CShortcutPattern& p = given.at(id);
    Qt::KeyboardModifiers m;
    if (p.alt) m |= Qt::AltModifier;
    if (p.ctrl) m |= Qt::ControlModifier;
    if (p.shift) m |= Qt::ShiftModifier;
    const wchar_t k = p.key[0];
    return ScSeq(m, Qt::Key(k >= L'A' ? Qt::Key_A + (k - L'A') : Qt::Key_0 + (k - L'0')));
  };
  // The actions whose names are not "Action" and the id.
  TMainForm* f = MainForm;
  const std::pair<const wchar_t*, QAction*> renamed[] = {
      {L"FileNewClip", f->ActionFileClipboard},          {L"FileNewProject", f->ActionFileProject},
      {L"FileRasterNew", f->ActionFileRasterizeNew},     {L"FileRasterClip", f->ActionFileRasterizeClip},
      {L"EditResolution", f->ActionEditResample},        {L"EditRotLeft", f->ActionEditRotateLeft},
      {L"EditRotRight", f->ActionEditRotateRight},       {L"EditRot180", f->ActionEditRotate180},
      {L"EditRotMirror", f->ActionEditRotateMirror},     {L"EditRotUpside", f->ActionEditRotateUpside},
      {L"SelectDeselect", f->ActionSelectClear},         {L"SelectRectize", f->ActionSelectRect},
      {L"SelectDrawBorder", f->ActionSelectBorder},      {L"FilterLast", f->ActionFilterRetry},
      {L"FilterColorTone", f->ActionFilterColorTonecurve}, {L"FilterColorChannel", f->ActionFilterColorChannelAmp},
      {L"FilterColorARGB", f->ActionFilterColorChannelOp}, {L"FilterColorHue", f->ActionFilterColorHSV},
      {L"ViewZoomAdjust", f->ActionViewFit},             {L"ViewZoom100", f->ActionViewConst100},
      {L"ViewTransparentBG", f->ActionViewTransBG},      {L"SnapParallel", f->ActionSnapBrushPara},
      {L"SnapCrisscross", f->ActionSnapBrushXY},         {L"SnapFour", f->ActionSnapBrushVanish},
      {L"SnapRadial", f->ActionSnapBrushRadial},         {L"SnapCircle", f->ActionSnapBrushCircle},
      {L"SnapCurve", f->ActionSnapBrushCurve},           {L"Snap3D", f->ActionSnapBrush3D},
      {L"SnapGrid", f->ActionSnapShapeGrid},             {L"SnapCm", f->ActionSnapShapeCm},
      {L"SnapMm", f->ActionSnapShapeMm},                 {L"ColorForeBG", f->ActionColorForeBg},
      {L"ToolDotBrush", f->ActionToolDot},               {L"ToolGradient", f->ActionToolGrad},
      {L"ToolLasso", f->ActionToolSelectLasso},          {L"ToolWand", f->ActionToolSelectMagic},
      {L"ToolHand", f->ActionToolHandMove},              {L"LayerProperty", f->ActionLayerProp},
      {L"BrushSizeLarge", f->ActionBrushLarge},          {L"BrushSizeSmall", f->ActionBrushSmall},
  };
  for (const auto& [id, action] : renamed) {
    ASSERT_NE(action, nullptr) << kelm::unicode_to_utf8(id);
    EXPECT_EQ(action->shortcut(), seq(id)) << kelm::unicode_to_utf8(id);
  }
  // Every command's combination is on exactly one action; Tab stays on its own.
  const std::vector<QAction*> actions = ScFrameActions();
  for (const TShortcutCommand& c : kShortcutCommands) {
    const QKeySequence s = seq(c.id);
    EXPECT_EQ(std::count_if(actions.begin(), actions.end(), [&s](QAction* a) { return a->shortcut() == s; }), 1)
        << kelm::unicode_to_utf8(c.id);
  }
  EXPECT_EQ(MainForm->ActionWindowTab->shortcut(), ScSeq(none, Qt::Key_Tab));
  EXPECT_EQ(MainForm->ActionFileNew->shortcut(), seq(L"FileNew"));
  EXPECT_EQ(MainForm->ActionBrushNext->shortcut(), seq(L"BrushNext"));
}

TEST_F(ShortcutFrame, KeysFireTheirActionsWhereTheFrameAnswers) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  ScCounter add1(MainForm->ActionLayerAdd1), zoomIn(MainForm->ActionViewZoomIn),
      zoomOut(MainForm->ActionViewZoomOut), brush(MainForm->ActionToolBrush);
  struct Source {
    const char* name;
    QWidget* widget;
  } const sources[] = {{"frame", MainForm}, {"document", w->Canvas}, {"tool window", FormColor}};
  int expected = 0;
  for (const Source& s : sources) {
    SCOPED_TRACE(s.name);
    ++expected;
    // Shift+1 arrives as "!" on a US layout.
    ScPress(s.widget, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10);
    EXPECT_EQ(add1.count, expected);
    ScPress(s.widget, Qt::Key_Semicolon, Qt::ControlModifier, 47);
    EXPECT_EQ(zoomIn.count, expected);
    ScPress(s.widget, Qt::Key_Minus, Qt::ControlModifier, 20);
    EXPECT_EQ(zoomOut.count, expected);
    ScPress(s.widget, Qt::Key_B, Qt::NoModifier, 56, QStringLiteral("b"));
    EXPECT_EQ(brush.count, expected);
  }
  // The key right of L on a German layout is the same key.
  ScPress(w->Canvas, Qt::Key_Odiaeresis, Qt::ControlModifier, 47);
  EXPECT_EQ(zoomIn.count, expected + 1);

  // In a tool window's text field a plain key is typed; a combination with Ctrl still fires.
  auto* edit = new QLineEdit(FormLayer);
  FormLayer->show();
  edit->setFocus();
  ScPress(edit, Qt::Key_B, Qt::NoModifier, 56, QStringLiteral("b"));
  EXPECT_EQ(brush.count, expected);
  EXPECT_EQ(edit->text(), QStringLiteral("b"));
  ScPress(edit, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10);
  EXPECT_EQ(add1.count, expected + 1);
  delete edit;

  // Nothing fires under a modal window.
  QWidget modal;
  modal.setWindowModality(Qt::ApplicationModal);
  modal.show();
  ASSERT_EQ(QApplication::activeModalWidget(), &modal);
  for (QWidget* target : {static_cast<QWidget*>(MainForm), static_cast<QWidget*>(&modal)}) {
    ScPress(target, Qt::Key_Exclam, Qt::ControlModifier | Qt::ShiftModifier, 10);
    ScPress(target, Qt::Key_B, Qt::NoModifier, 56, QStringLiteral("b"));
  }
  EXPECT_EQ(add1.count, expected + 1);
  EXPECT_EQ(brush.count, expected);
  modal.hide();
}

// Keys as the window system delivers them: to the top-level QWindow, whose shortcut override and
// press reach the application filter first with the window object and then with its focus
// widget. Sending to a widget skips that first step.
TEST_F(ShortcutFrame, KeysThroughTheTopLevelWindowFireTheirActions) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  ScCounter undo(MainForm->ActionEditUndo), zoomIn(MainForm->ActionViewZoomIn),
      add1(MainForm->ActionLayerAdd1), brush(MainForm->ActionToolBrush);
  MainForm->ActionEditFill->trigger();
  ASSERT_TRUE(w->CanUndo());
  FormColor->show();
  FormLayer->show();
  QCoreApplication::processEvents();
  QWindow* frame = MainForm->windowHandle();
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(FormColor->windowHandle(), nullptr);

  // A frame key with the canvas focused: one undo, and the step is taken back.
  w->Canvas->setFocus();
  QTest::keyClick(frame, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undo.count, 1);
  EXPECT_TRUE(w->CanRedo());
  // A key without modifiers and one with Shift, from a tool window.
  QTest::keyClick(FormColor->windowHandle(), Qt::Key_B);
  EXPECT_EQ(brush.count, 1);
  QTest::keyClick(FormColor->windowHandle(), Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(add1.count, 1);

  // A text field of a tool window keeps its typed letter; Ctrl combinations still fire there.
  auto* edit = new QLineEdit(FormLayer);
  edit->show();
  edit->setFocus();
  QTest::keyClick(FormLayer->windowHandle(), Qt::Key_B, Qt::NoModifier);
  EXPECT_EQ(edit->text(), QStringLiteral("b"));
  EXPECT_EQ(brush.count, 1);
  QTest::keyClick(FormLayer->windowHandle(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(undo.count, 2);
  delete edit;

  // A key given another combination in the shortcut settings fires by the new one only.
  const QKeySequence old = MainForm->ActionViewZoomIn->shortcut();
  const QKeySequence free = ScSeq(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_F9);
  for (QAction* a : ScFrameActions()) ASSERT_NE(a->shortcut(), free) << a->text().toStdString();
  BindShortcut(MainForm->ActionViewZoomIn, ShortcutKeyFromText(L"Ctrl+Shift+F9"));
  ASSERT_EQ(MainForm->ActionViewZoomIn->shortcut(), free);
  QTest::keyClick(frame, Qt::Key_F9, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(zoomIn.count, 1);
  QTest::keyClick(frame, Qt::Key_Semicolon, Qt::ControlModifier);
  EXPECT_EQ(zoomIn.count, 1);
  BindShortcut(MainForm->ActionViewZoomIn, ShortcutKeyFromText(L"Ctrl+;"));
  EXPECT_EQ(MainForm->ActionViewZoomIn->shortcut(), old);
}

// Keys typed into a text field of a tool window, through its top-level QWindow: a user's own
// Alt+letter key fires there as a Ctrl one does, a plain letter is typed, and a key taken once
// for its command is no longer held back: the same letter typed next reaches the field.
TEST_F(ShortcutFrame, UserKeysInATextFieldFireAndLettersStillType) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  const QKeySequence altQ = ScSeq(Qt::AltModifier, Qt::Key_Q), ctrlJ = ScSeq(Qt::ControlModifier, Qt::Key_J);
  for (QAction* a : ScFrameActions()) {
    ASSERT_NE(a->shortcut(), altQ) << a->text().toStdString();
    ASSERT_NE(a->shortcut(), ctrlJ) << a->text().toStdString();
  }
  BindShortcut(MainForm->ActionViewZoomIn, ShortcutKeyFromText(L"Alt+Q"));
  BindShortcut(MainForm->ActionViewZoomOut, ShortcutKeyFromText(L"Ctrl+J"));
  ScCounter zoomIn(MainForm->ActionViewZoomIn), zoomOut(MainForm->ActionViewZoomOut);
  FormLayer->show();
  QCoreApplication::processEvents();
  QWindow* window = FormLayer->windowHandle();
  ASSERT_NE(window, nullptr);
  auto* edit = new QLineEdit(FormLayer);
  edit->show();
  edit->setFocus();
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* text;  // the field's text after the key
    int zoomIns, zoomOuts;
  };
  const Step steps[] = {
      {Qt::Key_Q, Qt::AltModifier, "", 1, 0},      {Qt::Key_Q, Qt::NoModifier, "q", 1, 0},
      {Qt::Key_J, Qt::ControlModifier, "q", 1, 1}, {Qt::Key_J, Qt::NoModifier, "qj", 1, 1},
      {Qt::Key_J, Qt::ControlModifier, "qj", 1, 2}, {Qt::Key_Q, Qt::AltModifier, "qj", 2, 2},
      {Qt::Key_Q, Qt::NoModifier, "qjq", 2, 2},
  };
  int n = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << ++n);
    QTest::keyClick(window, s.key, s.mods);
    EXPECT_EQ(edit->text().toStdString(), s.text);
    EXPECT_EQ(zoomIn.count, s.zoomIns);
    EXPECT_EQ(zoomOut.count, s.zoomOuts);
  }
  delete edit;
  BindShortcut(MainForm->ActionViewZoomIn, ShortcutKeyFromText(L"Ctrl+;"));
  BindShortcut(MainForm->ActionViewZoomOut, ShortcutKeyFromText(L"Ctrl+-"));
}

TEST_F(ShortcutFrame, CtrlZUndoesOneStrokeStep) {
  TMDIChild* w = NewDoc(120, 90);
  ASSERT_NE(w, nullptr);
  MainForm->ActionEditFill->trigger();
  QWidget* c = w->Canvas;
  const double x = c->width() / 2.0, y = c->height() / 2.0;
  Mouse(c, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseMove, x + 9, y + 4, Qt::NoButton, Qt::LeftButton);
  Mouse(c, QEvent::MouseButtonRelease, x + 9, y + 4, Qt::LeftButton, Qt::NoButton);
  ASSERT_TRUE(Settle(w, 2));
  ASSERT_FALSE(w->CanRedo());
  ScPress(c, Qt::Key_Z, Qt::ControlModifier, 52);
  EXPECT_TRUE(w->CanRedo());
  EXPECT_TRUE(w->CanUndo());  // the fill is still there to take back
  ScPress(c, Qt::Key_Y, Qt::ControlModifier, 29);
  EXPECT_FALSE(w->CanRedo());
}

TEST_F(ShortcutFrame, EditorAndCaptureWindow) {
  const int language = kelm::SLocale();
  kelm::SetSLocale(1);
  TFormShortcut::Translate();
  TFormShortcut* f = FormShortcut;
  TFormShortcutInput* in = FormShortcutInput;
  const std::vector<CShortcutPattern> before = MainForm->Shortcut.list;
  const auto row = [f](int i) {
    const QTreeWidgetItem* item = f->ListView->topLevelItem(i);
    return item == nullptr ? std::string("-") : (item->text(0) + "|" + item->text(1)).toStdString();
  };
  const auto choose = [f](int i) { f->ListView->setCurrentItem(f->ListView->topLevelItem(i)); };

  shim::Dialogs::Push([&](shim::DialogRequest& r) {
    EXPECT_EQ(r.form, f);
    EXPECT_EQ(f->size(), QSize(585, 272));
    EXPECT_EQ(f->ListView->columnWidth(0), 195);
    EXPECT_EQ(f->ListView->columnWidth(1), 130);
    EXPECT_EQ(f->ListView->topLevelItemCount(), 13);
    EXPECT_EQ(row(0), "New|Ctrl+N");
    EXPECT_FALSE(f->ButtonEdit->isEnabled());
    f->ListBoxMenu->setCurrentRow(3);
    EXPECT_EQ(f->ListView->topLevelItemCount(), 20);
    EXPECT_EQ(row(0), "Last Filter|Ctrl+F");

    // Ctrl+S on Crop: a clash with File -> Save, taken over.
    f->ListBoxMenu->setCurrentRow(1);
    EXPECT_EQ(row(9), "Crop|");
    choose(9);
    EXPECT_TRUE(f->ButtonEdit->isEnabled() && f->ButtonClear->isEnabled());
    shim::Dialogs::Push([in](shim::DialogRequest& q) {
      EXPECT_EQ(q.form, in);
      EXPECT_EQ(in->Pattern.id, L"EditCrop");
      EXPECT_EQ(in->size(), QSize(349, 172));
      QTest::keyPress(in, Qt::Key_Control, Qt::ControlModifier);
      EXPECT_EQ(in->Label1->text(), "Ctrl + ");
      EXPECT_FALSE(in->BitBtnOk->isEnabled());
      QTest::keyPress(in, Qt::Key_S, Qt::ControlModifier);
      EXPECT_EQ(in->Label1->text(), "Ctrl + S");
      EXPECT_EQ(in->Label2->text(), "Key is duplicated.");
      EXPECT_EQ(in->Label3->text(), "File -> Save");
      EXPECT_FALSE(in->BitBtnOk->isEnabled());
      EXPECT_FALSE(in->ButtonOver->isHidden());
      in->ButtonOver->click();
      return in->ModalResult;
    });
    f->ButtonEdit->click();
    EXPECT_EQ(row(9), "Crop|Ctrl+S");
    EXPECT_EQ(MainForm->Shortcut.GetShortcut(L"FileSave"), L"");
    EXPECT_FALSE(f->ButtonEdit->isEnabled());

    // A capture cancelled leaves the table and the choice.
    choose(0);
    shim::Dialogs::Push([in](shim::DialogRequest&) {
      QTest::keyPress(in, Qt::Key_Q);
      EXPECT_TRUE(in->BitBtnOk->isEnabled());
      return shim::mrCancel;
    });
    f->ButtonEdit->click();
    EXPECT_EQ(row(0), "Undo|Ctrl+Z");
    EXPECT_TRUE(f->ButtonEdit->isEnabled());

    f->ButtonClear->click();
    EXPECT_EQ(row(0), "Undo|");
    // No keeps everything; Yes puts back the defaults.
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_NO);
    f->ButtonInit->click();
    EXPECT_EQ(row(0), "Undo|");
    shim::Dialogs::Push([](shim::DialogRequest& q) {
      EXPECT_EQ(q.text.toStdString(), "Are you sure you want to initialize?");
      return kelm::NDialog::RESULT_YES;
    });
    f->ButtonInit->click();
    EXPECT_EQ(row(0), "Undo|Ctrl+Z");
    EXPECT_EQ(row(9), "Crop|");
    f->ButtonClear->click();  // nothing chosen: nothing cleared
    EXPECT_EQ(row(0), "Undo|Ctrl+Z");
    choose(2);
    f->ButtonClear->click();
    MainForm->Shortcut.Overwrite(std::make_unique<CShortcutPattern>(L"ViewGrid").get());
    return shim::mrCancel;  // the title bar
  });
  MainForm->ActionFileShortcutExecute(nullptr);
  EXPECT_EQ(MainForm->Shortcut.list, before);
  EXPECT_EQ(MainForm->ActionEditCut->shortcut(), QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key_X)));

  // OK: the cleared key leaves its action too.
  shim::Dialogs::Push([&](shim::DialogRequest&) {
    EXPECT_EQ(f->ListBoxMenu->currentRow(), 1);  // the category chosen last time
    choose(2);
    f->ButtonClear->click();
    return shim::mrOk;
  });
  MainForm->ActionFileShortcutExecute(nullptr);
  EXPECT_EQ(MainForm->Shortcut.GetShortcut(L"EditCut"), L"");
  EXPECT_TRUE(MainForm->ActionEditCut->shortcut().isEmpty());
  kelm::SetSLocale(language);
}

TEST_F(ShortcutFrame, CaptureWindowNamesWhatIsPressed) {
  const int language = kelm::SLocale();
  kelm::SetSLocale(1);
  TFormShortcut::Translate();
  TFormShortcutInput* in = FormShortcutInput;
  in->Pattern = MainForm->Shortcut.list[0];
  // Shown modally, as the editor shows it: the frame's own keys (Tab) stay out.
  in->setWindowModality(Qt::ApplicationModal);
  in->show();
  struct Press {
    int key;
    Qt::KeyboardModifiers mods;
    uint32_t scan;
  };
  struct Row {
    std::vector<Press> presses;  // held together, released at the end
    const char* label1;
    const wchar_t* key;
    bool ctrl, shift, alt;
    bool ok;
    const char* holder;  // "" for none
  } const rows[] = {
      {{{Qt::Key_Control, Qt::ControlModifier, 37}, {Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, 50},
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, 39}},
       "Ctrl + Shift + S", L"S", true, true, false, false, "File -> Save As"},
      {{{Qt::Key_Q, Qt::NoModifier, 24}}, "Q", L"Q", false, false, false, true, ""},
      {{{Qt::Key_BracketLeft, Qt::NoModifier, 34}}, "@", L"@", false, false, false, false, "Brush -> Large Size"},
      {{{Qt::Key_Insert, Qt::ShiftModifier, 118}}, "Shift + Ins", L"Ins", false, true, false, false,
       "Edit -> Fill Pattern"},
      {{{Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, 96}}, "Ctrl + Shift + Alt + F12",
       L"F12", true, true, true, true, ""},
      {{{Qt::Key_B, Qt::NoModifier, 56}}, "B", L"B", false, false, false, false, "Tool -> Brush"},
      {{{Qt::Key_Minus, Qt::NoModifier, 20}}, "", L"", false, false, false, false, ""},
      {{{Qt::Key_Space, Qt::NoModifier, 65}}, "", L"", false, false, false, false, ""},
      {{{Qt::Key_Tab, Qt::NoModifier, 23}}, "", L"", false, false, false, false, ""},
      {{{Qt::Key_Return, Qt::NoModifier, 36}}, "", L"", false, false, false, false, ""},
      {{{Qt::Key_Enter, Qt::KeypadModifier, 104}}, "", L"", false, false, false, false, ""},
      {{{Qt::Key_5, Qt::KeypadModifier, 84}}, "", L"", false, false, false, false, ""},
      {{{Qt::Key_Control, Qt::ControlModifier, 37}, {Qt::Key_Minus, Qt::ControlModifier, 20}}, "Ctrl + ", L"", true,
       false, false, false, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.label1);
    for (const Press& p : r.presses) {
      QKeyEvent e(QEvent::KeyPress, p.key, p.mods, p.scan, 0, 0, {});
      QApplication::sendEvent(in, &e);
    }
    EXPECT_EQ(in->Label1->text().toStdString(), r.label1);
    EXPECT_EQ(in->Pattern.key, r.key);
    EXPECT_EQ(in->Pattern.ctrl, r.ctrl);
    EXPECT_EQ(in->Pattern.shift, r.shift);
    EXPECT_EQ(in->Pattern.alt, r.alt);
    EXPECT_EQ(in->BitBtnOk->isEnabled(), r.ok);
    EXPECT_EQ(in->Label3->text().toStdString(), r.holder);
    EXPECT_EQ(in->ButtonOver->isVisible(), *r.holder != '\0');
    EXPECT_EQ(in->Pattern.id, L"FileNew");
    const Press& last = r.presses.back();
    QKeyEvent up(QEvent::KeyRelease, last.key, last.mods, last.scan, 0, 0, {});
    QApplication::sendEvent(in, &up);
    EXPECT_EQ(in->KeyDownCount, 0);
  }
  // A clash cancelled changes nothing in the table.
  EXPECT_EQ(MainForm->Shortcut.GetShortcut(L"FileSaveAs"), L"Ctrl+Shift+S");
  in->hide();
  in->setWindowModality(Qt::NonModal);
  kelm::SetSLocale(language);
}

}  // namespace
}  // namespace app_test
