// The frame's start-up and shutdown: the windows in their order with TFormLast last and the
// timers started only by it, the folders, caption and status panels, the recent lists read and
// written, the first activation, the position question and the close's order of settings writes.
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QTimer>

#include <fstream>
#include <string>
#include <vector>

#include "app/frame/lock_info.h"
#include "app/translation/main_text.h"
#include "dizov/model/message_text.h"
#include "tests/app/frame_fixture.h"
#include "kelm/base/config_file.h"
#include "kelm/base/sys.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "platform/single_instance.h"

namespace velmio_test {
namespace {

// The creation order, written out here from the program's list of windows.
const char* const kOrder[] = {
    "TMainForm", "TFormProgress", "TFormResource", "TFormDebugLog", "TAboutBox", "TAboutBox3", "TFormNavi",
    "TFormLayer", "TFormObject", "TFormColor", "TFormPalette", "TFormToolbar", "TFormAlign", "TFormControl",
    "TFormBrush", "TFormBrushControl", "TFormObjectProperty", "TFormLayerProperty", "TFormGridSet",
    "TFormBrushDesign", "TFormExport", "TFormObjectText", "TFormObjectImg", "TFormNew", "TFormRasterizeOption",
    "TFormPrintOut", "TFormSelectMode", "TFormDither", "TFormSelectExtend", "TFormRot", "TFormPaletteProp",
    "TFormTextureProperty", "TFormLayerHalftone", "TFormPSDOption", "TFormMove", "TFormZoom", "TFormObjectAdd",
    "TFormObjectAddPolygon", "TFormObjectComic", "TFormSelectBorder", "TFormObject3D", "TFormObject3DProperty",
    "TFormEnv", "TFormTextureName", "TFormTab", "TFormFilterHSV", "TFormFilterLevel", "TFormFilterGauss",
    "TFormFilterMosaic", "TFormFilterPoster", "TFormFilterBalance", "TFormFilterChannel", "TFormFilterTonecurve",
    "TFormFilterMotion", "TFormFilterRadial", "TFormFilterNoise", "TFormFilterConcent", "TFormFilterRyusen",
    "TFormFilterUni", "TFormFilterARGB", "TFormFilterChromaticAbe", "TFormFilterUnsharp", "TFormFilterLens",
    "TFormKomaDiv", "TFormCustomLayer", "TFormHomo", "TFormCanvasReso", "TFormCanvasSize", "TFormMoveItem",
    "TFormNewProject", "TFormProject", "TFormPageAdd", "TFormProjectWeb", "TFormProjectDelete", "TFormProjectInsert",
    "TFormProjectExport", "TFormNombreAdjust", "TFormDevBench", "TFormDevTest", "TFormBgColor", "TFormUndo",
    "TFormShortcut", "TFormShortcutInput", "TFormName", "TFormBrushSizeList", "TFormBrushSize",
    "TFormColorManagement", "TFormFilterWagara", "TFormGradEdit", "TFormOffset", "TFormLayerPreview",
    "TFormLayerMerge", "TFormDevBrush", "TFormLayerOpacity", "TFormGradEditName", "TFormNewTile", "TFormUserDebug",
    "TFormClipSelect", "TFormLast"};

using StartUp = FrameTest;

// The windows already exist when the body runs, so this reads the state that start-up left behind
// and creates nothing itself.
TEST_F(StartUp, WindowsAreCreatedInOrderAndTheLastStartsTheTimers) {
  const std::vector<std::string> want(std::begin(kOrder), std::end(kOrder));
  // Whole lists are compared, so a missing, extra or swapped window fails. A window added to the
  // program needs its name in kOrder at the same position.
  EXPECT_EQ(CreatedForms(), want);
  // ASSERT rather than EXPECT, because both pointers are dereferenced below and a null one must
  // end the test here.
  ASSERT_NE(MainForm, nullptr);
  ASSERT_NE(FormLast, nullptr);
  EXPECT_EQ(FormLast->windowTitle(), QStringLiteral("FormLast"));
  EXPECT_FALSE(FormLast->isVisible());
  // The empty tile form no command opens keeps its own caption.
  ASSERT_NE(FormNewTile, nullptr);
  EXPECT_EQ(FormNewTile->windowTitle(), QStringLiteral("タイル状に並べて新規作成"));
  EXPECT_FALSE(FormNewTile->isVisible());
  EXPECT_TRUE(MainForm->Started);
  struct Timer {
    QTimer* timer;
    int ms;
  };
  // Intervals are in milliseconds, so 50 means twenty ticks a second and 200 means five. Both the
  // running state and the interval are checked, since a QTimer keeps its interval while stopped.
  for (const Timer& t : {Timer{MainForm->TimerWatch, 50}, Timer{MainForm->TimerScroll, 100},
                         Timer{MainForm->TimerAnt, 200}}) {
    EXPECT_TRUE(t.timer->isActive());
    EXPECT_EQ(t.timer->interval(), t.ms);
  }
  // The end of start-up, as the frame's calls recorded it: the object window laid out for the
  // frame's place, the palette window's group list filled.
  EXPECT_EQ(StubCalls(), (std::vector<std::string>{"TFormObject::FormResize", "TFormPalette::UpdateCombo"}));
  // The pen chosen through the toolbar loaded the current brush into the brush control window.
  EXPECT_EQ(FormBrushControl->panel.SizeBar().GetValue(), kelm::AM()->control->BrushInfo()->size);
  // The tool options window ticks from now on and shows the pen's panels; the snap bar its
  // brush row.
  EXPECT_TRUE(FormControl->TimerUpdate->isActive());
  EXPECT_EQ(FormControl->TimerUpdate->interval(), 250);
  EXPECT_EQ(FormControl->CurrentPanel(), FormControl->PanelBrush);
  EXPECT_FALSE(FormControl->PanelBrushType->isHidden());
  EXPECT_EQ(FormAlign->Mode, 0);
  EXPECT_EQ(FormToolbar->CurrentIndex, 0);
}

TEST_F(StartUp, TheFrameAloneIsNotStarted) {
  // The fixture's windows go first, so that the frame made next stands without TFormLast, whose
  // creation completes the start-up.
  DestroyForms();
  TMainForm* frame = nullptr;
  // CreateForm fills in the local pointer, so the checks below read this frame and not the one the
  // fixture made.
  shim::CreateForm(frame);
  EXPECT_FALSE(frame->Started);
  // The first activation is still to come at this point; FormActivate clears the flag.
  EXPECT_TRUE(frame->FirstActivate);
  EXPECT_FALSE(frame->TimerWatch->isActive());
  EXPECT_FALSE(frame->TimerScroll->isActive());
  EXPECT_FALSE(frame->TimerAnt->isActive());
  // This frame was made outside CreateForms, so the test deletes it itself.
  delete frame;
}

TEST_F(StartUp, CaptionPanelsAndFolders) {
  EXPECT_EQ(MainForm->windowTitle(), QStringLiteral("velmio+ (64bit)"));
  // Message boxes carry the bare program name while the frame's title adds the "(64bit)" suffix,
  // so the two titles must not be taken for one another.
  EXPECT_EQ(kelm::NDialog::gDialogTitle, L"velmio+");
  // The size is asserted first because panels 0 and 1 are indexed right after it.
  ASSERT_EQ(MainForm->StatusPanels.size(), 2u);
  EXPECT_EQ(MainForm->StatusPanels[0]->width(), 250);
  EXPECT_EQ(MainForm->StatusPanels[1]->width(), 200);
  // A QLabel guesses the format by default and would render a text such as <b>x</b> as bold. Plain
  // text shows it exactly as it was given.
  EXPECT_EQ(MainForm->StatusPanels[0]->textFormat(), Qt::PlainText);
  // qobject_cast gives null for a missing central widget as well as for one of another type, so
  // one check covers both.
  EXPECT_NE(qobject_cast<QMdiArea*>(MainForm->centralWidget()), nullptr);

  // Expected paths are built from the fixture's own root. Settings and their subfolders lie under
  // config, the two autosave folders under state.
  const QString root = xdg_->Root();
  // Holds a pointer to the frame's own string beside the path expected in it. The expected paths
  // end in a slash, so a file name can be appended directly.
  struct Folder {
    const std::wstring* path;
    QString want;
  };
  const Folder folders[] = {
      {&MainForm->SettingFolder, root + "/config/velmio++/"},
      {&MainForm->TemplateFolder, root + "/config/velmio++/template/"},
      {&MainForm->ICCProfileFolder, root + "/config/velmio++/icc_profile/"},
      {&MainForm->DebugFolder, root + "/config/velmio++/debug/"},
      {&MainForm->TmpFolder, root + "/config/velmio++/tmp/"},
      {&MainForm->AutoSaveFolder, root + "/state/velmio++/autosave/"},
      {&MainForm->AutoSaveBackupFolder, root + "/state/velmio++/autosave_backup/"},
  };
  for (const Folder& f : folders) {
    EXPECT_EQ(QString::fromStdWString(*f.path), f.want);
    // isDir is true only for a directory that exists, so this also shows that the folder is
    // present on disk after start-up and not merely named.
    EXPECT_TRUE(QFileInfo(f.want).isDir()) << f.want.toStdString();
  }
}

TEST_F(StartUp, RecentListsAreReadAtStartAndWrittenAtClose) {
  // The lists are read while the windows are created, so the fixture's windows are dropped, the
  // file is written, and CreateForms then starts up again with it in place.
  DestroyForms();
  const QString folder = xdg_->Root() + "/config/velmio++/";
  QDir().mkpath(folder);
  {
    kelm::CConfigFile file;
    // Entry 1 is left out on purpose. Reading closes the gap: MRUFiles0 and MRUFiles2 become
    // entries 0 and 1, so Num() is 2 and Get(1) is /d/b.png. The emoji lies beyond 16 bits and
    // tests the text conversion in both directions.
    kelm::ConfigSetStrN(file, "Config", "MRUFiles0", L"/d/\U0001F600.vlp");
    kelm::ConfigSetStrN(file, "Config", "MRUFiles2", L"/d/b.png");
    kelm::ConfigSetStrN(file, "Config", "MRUFolders0", L"/d/");
    ASSERT_TRUE(file.Save((folder + "config.xml").toStdWString()));
  }
  CreateForms();
  ASSERT_EQ(MainForm->MRUFile.Num(), 2);
  EXPECT_EQ(MainForm->MRUFile.Get(1), L"/d/b.png");
  EXPECT_EQ(MainForm->MRUFolder.Num(), 1);
  // Max is the capacity, not the present count: 16 files against 8 folders.
  EXPECT_EQ(MainForm->MRUFile.Max(), 16);
  EXPECT_EQ(MainForm->MRUFolder.Max(), 8);

  // A new path goes to the front and pushes the others back, so the file written at close has
  // /e/new.vlp as MRUFiles0 and the emoji path as MRUFiles1.
  MainForm->MRUFile.Add(L"/e/new.vlp");
  // Start-up has recorded calls of its own. Clearing them leaves just the close's calls for the
  // exact comparison at the end.
  StubCalls().clear();
  MainForm->show();
  EXPECT_TRUE(MainForm->close());
  EXPECT_FALSE(MainForm->TimerWatch->isActive());
  EXPECT_FALSE(MainForm->TimerAnt->isActive());
  EXPECT_FALSE(MainForm->TimerScroll->isActive());

  // A fresh object opened from disk shows what was really written, not what the program still
  // holds in memory.
  kelm::CConfigFile written;
  ASSERT_TRUE(written.Open((folder + "config.xml").toStdWString()));
  std::wstring v;
  ASSERT_TRUE(kelm::ConfigGetStrN(written, "Config", "MRUFiles0", v));
  EXPECT_EQ(v, L"/e/new.vlp");
  ASSERT_TRUE(kelm::ConfigGetStrN(written, "Config", "MRUFiles1", v));
  EXPECT_EQ(v, L"/d/\U0001F600.vlp");
  ASSERT_TRUE(kelm::ConfigGetStrN(written, "Config", "MRUFolders0", v));
  EXPECT_EQ(v, L"/d/");

  // The project window writes its own section; every stand-in recorded its save, in the
  // close's order.
  int32_t projectLeft = -1;
  // The return value tells whether the key is present, and that is the whole check. The number
  // itself depends on the window's place and is not compared.
  EXPECT_TRUE(kelm::ConfigGetNum(written, "ProjectWindow", "Left", projectLeft));
  // So do the snap bar, the tool options and the colour window.
  for (const char* section : {"AlignWindow", "ControlWindow", "BrushControlWindow"}) {
    int32_t left = -1;
    EXPECT_TRUE(kelm::ConfigGetNum(written, section, "Left", left)) << section;
  }
  int32_t colorType = -1;
  EXPECT_TRUE(kelm::ConfigGetNum(written, "ColorWindow", "Type", colorType));
  int32_t textWidth = -1;
  EXPECT_TRUE(kelm::ConfigGetNum(written, "ObjectTextWindow", "ClientWidth", textWidth));
  // Starts as false, so the true expected below can only have come from the file.
  bool webSquare = false;
  EXPECT_TRUE(kelm::ConfigGetBool(written, "ProjectWebWindow", "ExportSquare", webSquare));
  EXPECT_TRUE(webSquare);
  // The PSD options store their merge choice.
  bool combine = false;
  EXPECT_TRUE(kelm::ConfigGetBool(written, "PSDOptionWindow", "LayerCombine", combine));
  EXPECT_TRUE(combine);
  const std::vector<std::string> saves = {
      "TFormLayer::SaveConfig", "TFormObject::SaveConfig", "TFormPalette::SaveConfig"};
  // An exact comparison: a further recorded call or a changed order of the saves fails here.
  EXPECT_EQ(StubCalls(), saves);
}

TEST_F(StartUp, FirstActivationOpensTheCommandLineFileOnce) {
  const QString log = xdg_->Root() + "/opened.txt";
  // With this variable set, the program's open writes the path it was given, and a newline, to the
  // named file. That makes an attempt visible even when the open is refused.
  qputenv("VELMIO_OPEN_LOG", log.toUtf8());
  const QString file = xdg_->Root() + QString::fromStdWString(L"/\U0001F600 a.vlp");
  {
    QFile f(file);
    // Opening for writing creates an empty file, and the QFile closes it at the end of the block.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  struct Case {
    QString path;
    bool opened;
  };
  // An existing file, a path that names nothing and no path at all. Only the first reaches the
  // open; the other two pass without a box.
  const Case cases[] = {{file, true}, {xdg_->Root() + "/missing.vlp", false}, {QString(), false}};
  for (const Case& c : cases) {
    // Without this the line logged by an earlier case would be taken for this one's.
    QFile::remove(log);
    shim::Dialogs::ClearLog();
    // The empty file reaches the open, which refuses it with its box.
    if (c.opened) shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    // The previous case cleared the flag, so it is set again to replay a first activation.
    MainForm->FirstActivate = true;
    MainForm->CommandLineFile = c.path.toStdWString();
    MainForm->FormActivate(MainForm);
    // The second activation must do nothing. If it opened the file again, the log would hold the
    // path twice and the comparison below would fail.
    MainForm->FormActivate(MainForm);
    EXPECT_FALSE(MainForm->FirstActivate);
    QFile f(log);
    // A log that cannot be opened reads as an empty string, which here means that nothing was
    // opened.
    const QString got = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    EXPECT_EQ(got, c.opened ? c.path + "\n" : QString()) << c.path.toStdString();
    EXPECT_EQ(shim::Dialogs::Log().size(), c.opened ? 1u : 0u);
  }
  // The environment belongs to the whole process, so the variable is removed before other tests
  // run.
  qunsetenv("VELMIO_OPEN_LOG");
}

// Where no program opens folders (the offscreen platform has none), the command says where the
// settings folder is, in the message language.
TEST_F(StartUp, HelpFolderTellsThePathWhenNothingOpensIt) {
  struct Case {
    int locale;
    const wchar_t* text;
  };
  const Case cases[] = {{kelm::SLOCALE_ENGLISH, L"Settings folder:"}, {kelm::SLOCALE_JAPANESE, L"設定フォルダ:"}};
  // The message language is global, so the value found here is put back after the loop.
  const int saved = kelm::SLocale();
  for (const Case& c : cases) {
    kelm::SetSLocale(c.locale);
    shim::Dialogs::ClearLog();
    // The answer is queued before the command runs, because the box takes it at the moment it is
    // shown.
    shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
    MainForm->ActionHelpFolder->trigger();
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    // The expected text is the heading, a blank line and the folder's path.
    EXPECT_EQ(shim::Dialogs::Log()[0].text.toStdWString(), std::wstring(c.text) + L"\n\n" + MainForm->SettingFolder);
    EXPECT_EQ(shim::Dialogs::Log()[0].type, kelm::NDialog::TYPE_INFORMATION);
  }
  kelm::SetSLocale(saved);
}

TEST_F(StartUp, FrameOutsideEveryScreenAsksToResetItsPosition) {
  // Language 1 is English, which the question's text below relies on.
  kelm::SetSLocale(1);
  struct Case {
    int answer;
    bool reset;
  };
  for (const Case c : {Case{kelm::NDialog::RESULT_NO, false}, Case{kelm::NDialog::RESULT_YES, true}}) {
    // Far beyond the screen. The move is repeated for each answer, so both cases start from the
    // same place.
    MainForm->move(20000, 20000);
    shim::Dialogs::ClearLog();
    shim::Dialogs::PushResult(c.answer);
    // Calling the last window's FormCreate directly repeats the position check without building
    // all the windows again.
    FormLast->FormCreate(FormLast);
    ASSERT_EQ(shim::Dialogs::Log().size(), 1u);
    EXPECT_EQ(shim::Dialogs::Log()[0].text, QStringLiteral("Initialize the window position?"));
    EXPECT_EQ(shim::Dialogs::Log()[0].buttons, kelm::NDialog::BUTTON_YES_NO);
    // No leaves the frame where it was, so the left side is false; Yes moves it to 0, 0 and makes
    // it true.
    EXPECT_EQ(MainForm->Left() == 0 && MainForm->Top() == 0, c.reset);
  }
  // Inside a screen nothing is asked.
  shim::Dialogs::ClearLog();
  // Relies on the Yes case having run last, which left the frame at 0, 0. With the cases swapped
  // the frame would still be outside and the question would come again.
  FormLast->FormCreate(FormLast);
  EXPECT_TRUE(shim::Dialogs::Log().empty());
}

TEST_F(StartUp, QuitClosesTheFrame) {
  // The frame has to be visible first, or the final check would pass without the command doing
  // anything.
  MainForm->show();
  ASSERT_TRUE(MainForm->isVisible());
  // The ampersand marks Q as the menu's mnemonic key and is part of the action's text.
  EXPECT_EQ(MainForm->ActionFileQuit->text(), QString::fromUtf8("終了(&Q)"));
  MainForm->ActionFileQuit->trigger();
  EXPECT_FALSE(MainForm->isVisible());
}

TEST_F(StartUp, TextsFollowTheMessageLanguage) {
  struct Case {
    int locale, index;
    const char* text;
  };
  // Languages 0, 1 and 2 are Japanese, English and Chinese. Text 60 in Chinese comes out in
  // English, and text 7 is empty there. An unknown language such as 3, or an index such as 9999,
  // gives an empty text.
  const Case cases[] = {{1, 23, "Pen Tablet is not connected"},
                        {0, 23, "ペンタブレットは接続されていません"},
                        {2, 23, "数位板未连接"},
                        {1, 28, "Apply Transform?"},
                        {1, 15, "Doujin Comic"},
                        {2, 60, "Color Management could not be done"},
                        {2, 7, ""},
                        {3, 28, ""},
                        {1, 9999, ""}};
  for (const Case& c : cases) {
    kelm::SetSLocale(c.locale);
    EXPECT_EQ(MainForm->NStr(c.index).toStdString(), c.text) << c.index;
    // Str and NStr must return the same text, one as a wide string and the other as a QString.
    EXPECT_EQ(MainForm->NStr(c.index).toStdWString(), MainForm->Str(c.index)) << c.index;
  }
  kelm::SetSLocale(1);
}

}  // namespace
}  // namespace velmio_test

namespace velmio_test {
namespace {

TEST_F(StartUp, HandOffOpensOnlyWithItsTagAndAFreeDocumentSlot) {
  const QString log = xdg_->Root() + "/opened.txt";
  qputenv("VELMIO_OPEN_LOG", log.toUtf8());
  const QString path = QString::fromStdWString(L"/h/\U0001F600.vlp");
  const QByteArray payload = shim::SingleInstance::PathPayload(path);
  // Reads the log afresh at each call and gives an empty string while no log exists, so it can be
  // used before and after an open.
  const auto opened = [&log] {
    QFile f(log);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
  };
  // The payload is valid here and only the tag differs, so the tag alone must stop the open.
  MainForm->WMCOPYDATA(0x48064807, payload);
  MainForm->WMCOPYDATA(shim::SingleInstance::kTag, QByteArray());  // only comes forward
  EXPECT_EQ(opened(), QString());
  // The path names no file: the open says so.
  shim::Dialogs::PushResult(kelm::NDialog::RESULT_OK);
  MainForm->WMCOPYDATA(shim::SingleInstance::kTag, payload);
  EXPECT_EQ(opened(), path + "\n");

  // With every document slot taken nothing more is opened.
  kelm::CorvanManager* manager = kelm::AM();
  // Keeps the documents that fill the slots, because they must be handed back to the shared
  // manager at the end.
  std::vector<kelm::CorvanData*> taken;
  while (manager->CanCreateData()) taken.push_back(manager->CreateData());
  MainForm->WMCOPYDATA(shim::SingleInstance::kTag, payload);
  // The log still holds the single line from before; another open would have added a second one.
  EXPECT_EQ(opened(), path + "\n");
  for (kelm::CorvanData* d : taken) manager->FreeData(d);
  qunsetenv("VELMIO_OPEN_LOG");
}

}  // namespace
}  // namespace velmio_test

namespace velmio_test {
namespace {

TEST_F(StartUp, LocksAreReleasedAtStartAndAtClose) {
  DestroyForms();
  const QString folder = xdg_->Root() + "/config/velmio++/";
  QDir().mkpath(folder);
  const std::wstring settings = folder.toStdWString();
  const std::wstring doc = (xdg_->Root() + QString::fromStdWString(L"/\U0001F600.vlp")).toStdWString();
  // A separate lock object plays an earlier run that ended without releasing its lock.
  CLockInfo earlier;
  earlier.enabled = true;
  earlier.LockAdd(settings, doc);
  // Makes sure the lock file was there at all; otherwise its absence after start-up would prove
  // nothing.
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdWString(doc + L".lock")));

  CreateForms();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdWString(doc + L".lock")));
  std::vector<std::wstring> list;
  // The lock is recorded in two places, a .lock file beside the document and a list in the
  // settings folder. Both must be cleared.
  CLockInfo::GetLockList(settings, list);
  EXPECT_TRUE(list.empty());

  // A lock taken in this run goes when the frame closes.
  MainForm->LockInfo.enabled = true;
  MainForm->LockInfo.LockAdd(settings, doc);
  ASSERT_TRUE(QFileInfo::exists(QString::fromStdWString(doc + L".lock")));
  MainForm->show();
  EXPECT_TRUE(MainForm->close());
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdWString(doc + L".lock")));
}

}  // namespace
}  // namespace velmio_test

namespace velmio_test {
namespace {

// A document window stand-in that refuses to close while asked to.
class Refusing : public QWidget {
 public:
  bool refuse = false;
  int asked = 0;

 protected:
  // A close event arrives accepted, so only ignore() turns it into a refusal. The count goes up
  // first, so refused requests are counted too.
  void closeEvent(QCloseEvent* event) override {
    asked++;
    if (refuse) event->ignore();
  }
};

TEST_F(StartUp, ClosingTheFrameAsksEveryWindowAndStopsAtARefusal) {
  auto* first = new Refusing;
  auto* second = new Refusing;
  auto* third = new Refusing;
  second->refuse = true;
  // addSubWindow wraps the widget in a sub-window owned by the area, and the attribute is set on
  // that wrapper. Closing it therefore deletes the wrapper together with the widget inside.
  for (Refusing* w : {first, second, third}) MainForm->ClientArea->addSubWindow(w)->setAttribute(Qt::WA_DeleteOnClose);
  MainForm->show();
  StubCalls().clear();
  EXPECT_FALSE(MainForm->close());
  EXPECT_TRUE(MainForm->isVisible());
  // Qt deletes such a window through deleteLater, so the first widget can still be read here
  // although its window has closed. Read these counts before anything that runs the event loop.
  EXPECT_EQ(first->asked, 1);
  EXPECT_EQ(second->asked, 1);
  EXPECT_EQ(third->asked, 0);  // never asked after the refusal
  EXPECT_TRUE(StubCalls().empty());  // no settings were written
  // A refused close must leave the frame working, so its timers may stop only after every window
  // has agreed.
  EXPECT_TRUE(MainForm->TimerWatch->isActive());

  second->refuse = false;
  EXPECT_TRUE(MainForm->close());
  EXPECT_FALSE(MainForm->isVisible());
  // Deletion is deferred, so closed sub-windows may still be listed. Either an empty list or a
  // hidden front window counts as closed.
  EXPECT_TRUE(MainForm->ClientArea->subWindowList().isEmpty() ||
              !MainForm->ClientArea->subWindowList().front()->isVisible());
}

}  // namespace
}  // namespace velmio_test
