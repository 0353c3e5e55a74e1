// The frame's construction, creation, first activation, language, theme and close.
#include "app/frame/main_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPalette>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWindowStateChangeEvent>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "app/frame/app_paths.h"
#include "app/windows/project/form_project.h"
#include "app/frame/form_registry.h"
#include "app/translation/main_text.h"
#include "app/translation/qt_translation.h"
#include "app/document/open_previews.h"
#include "app/frame/status_panels.h"
#include "app/frame/startup_hooks.h"
#include "app/translation/translate.h"
#include "app/frame/frame_settings.h"
#include "platform/window_place.h"
#include "dizov/brush/brush_preview.h"
#include "dizov/command/filter_frame.h"
#include "dizov/command/layer_fill.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/message_text.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/random.h"
#include "kelm/image/img_block_pool.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/tablet.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/win/display_list.h"
#include "platform/cursors.h"
#include "platform/dialogs.h"

#include "app/document/mdi_child.h"

// The outer-frame adapter of the frame's place keys.
#include "app/frame/frame_settings_qt.h"

TMainForm* MainForm = nullptr;

namespace {

// The no-window value of the watch timer: equals no window and not null, so the first tick
// treats the active document as changed.
const void* const kNoWindowSeen = reinterpret_cast<const void*>(uintptr_t(0xFFFFFFFFu));

constexpr int kDesignLeft = 193, kDesignTop = 114, kDesignClientWidth = 620, kDesignClientHeight = 376;

}  // namespace

TMainForm::TMainForm(QWidget* owner) : FormBase(owner) {
  // Before the manager's first use below: its shared editing state takes the brush engine then.
  InstallCoreHooks();

  // The frame closes as the last step of quitting; Qt must not delete it then (it lives until
  // the forms are destroyed at the end of main).
  DefaultCloseAction = shim::caHide;

  // Interface scale. Qt already scales by the device pixel ratio: only the logical density counts.
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double factor = screen != nullptr ? screen->logicalDotsPerInch() / 96.0 : 1.0;
  kelm::CDizov::SetUIMag(factor);
  kelm::CDizovSystem* system = kelm::AM()->system;
  system->anchorSize = system->anchorSize * factor;

  setWindowTitle(QString::fromUtf8(std::string("velmio+") + " (64bit)"));
  FirstActivate = true;
  TabVisible = true;
  LastFilter = 0;

  // Relative paths of the command line were made absolute before this point (main).
  QDir::setCurrent(QCoreApplication::applicationDirPath());

  ClientArea = new QMdiArea(this);
  setCentralWidget(ClientArea);
  QObject::connect(ClientArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
    if (w != nullptr) {
      LastSubWindow = w;
      return;
    }
    // The last document window has gone once its deletion has run: give the image blocks back.
    QTimer::singleShot(0, this, [this] {
      if (ClientArea->subWindowList().isEmpty()) kelm::NImageBlockPoolTrim();
    });
  });
  BuildMenus();
  BuildStatusBar();
  BuildTimers();
  geometry_ = std::make_unique<CFrameGeometryQt>(this);
  move(kDesignLeft, kDesignTop);
  resize(kDesignClientWidth, kDesignClientHeight + menuBar()->sizeHint().height() + StatusBar->sizeHint().height());
}

TMainForm::~TMainForm() {
  // The owned members go in reverse order of declaration by themselves; the channel is not ours.
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::BuildMenus() {
  QMenuBar* bar = menuBar();
  const auto menu = [bar](const char* title) { return bar->addMenu(QString::fromUtf8(title)); };
  FileItem = menu("ファイル(&F)");
  EditItem = menu("編集(&E)");
  SelectItem = menu("選択範囲(&S)");
  FilterItem = menu("フィルタ(&T)");
  ViewItem = menu("表示(&V)");
  SnapItem = menu("スナップ(&N)");
  ColorItem = menu("色(&C)");
  ToolItem = menu("ツール(&O)");
  WindowItem = menu("ウィンドウ(&W)");
  HelpItem = menu("&Help");  // designed in English: the same in every language

  const auto action = [this](std::vector<QAction*>& list, const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setShortcutContext(Qt::ApplicationShortcut);
    list.push_back(a);
    return a;
  };
  ActionFileNew = action(ActionListFile, "新規作成(&N)...");
  ActionFileClose = action(ActionListFile, "閉じる(&C)");
  ActionFileQuit = action(ActionListFile, "終了(&Q)");
  ActionHelpFolder = action(ActionListEtc, "設定フォルダを開く(&C)...");
  FileItem->addAction(ActionFileNew);
  FileItem->addAction(ActionFileClose);
  FileItem->addSeparator();
  FileItem->addAction(ActionFileQuit);
  HelpItem->addAction(ActionHelpFolder);
  ActionEditClear = action(ActionListEdit, "クリア(&D)");
  ActionEditClearThrough = action(ActionListEdit, "貫通クリア(&T)");
  ActionEditFill = action(ActionListEdit, "塗りつぶし(&F)");
  EditItem->addAction(ActionEditClear);
  EditItem->addAction(ActionEditClearThrough);
  EditItem->addAction(ActionEditFill);
  QObject::connect(ActionEditFill, &QAction::triggered, this, [this] {
    LayerFill(0);
    AfterAction();
  });
  QObject::connect(ActionEditClear, &QAction::triggered, this, [this] { ActionEditClearExecute(ActionEditClear); });
  QObject::connect(ActionEditClearThrough, &QAction::triggered, this, [this] {
    LayerClearThrough();
    AfterAction();
  });
  LayerCommands = {[](kelm::CDizovEvent* c) { return kelm::command::EventLayerFill(c); },
                   [](kelm::CDizovEvent* c) { return kelm::command::EventLayerClear(c); },
                   [](kelm::CDizovEvent* c) { return kelm::command::EventLayerClearThrough(c); }};
  QObject::connect(ActionFileQuit, &QAction::triggered, this, [this] { ActionFileQuitExecute(ActionFileQuit); });
  QObject::connect(ActionHelpFolder, &QAction::triggered, this, [this] { ActionHelpFolderExecute(ActionHelpFolder); });
  ConnectNewWindowActions();
  BuildFileActions();
  BuildCanvasActions();
  BuildEditActions();
  // The stroke diagnostics' switches; the developer menu shows them.
  const auto check = [this](const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setCheckable(true);
    return a;
  };
  HelpDevDebugStrokeVertexItem = check("Stroke Log");
  HelpDevDebugStrokeFragmentItem = check("Fragment Log");
  BuildActionTable();
}

void TMainForm::BuildStatusBar() {
  StatusBar = statusBar();
  StatusPanels = AddStatusPanels(StatusBar, {250, 200});
}

void TMainForm::BuildTimers() {
  const auto timer = [this](int ms, void (TMainForm::*handler)(TObject*)) {
    auto* t = new QTimer(this);
    t->setInterval(ms);
    QObject::connect(t, &QTimer::timeout, this, [this, handler] { (this->*handler)(this); });
    return t;
  };
  TimerWatch = timer(50, &TMainForm::TimerWatchTimer);
  TimerScroll = timer(100, &TMainForm::TimerScrollTimer);
  TimerAnt = timer(200, &TMainForm::TimerAntTimer);
}

void TMainForm::FormCreate(TObject* /*Sender*/) {
  // The application message hook; clipboard changes reach it through QClipboard::dataChanged.
  LastClipTick = kelm::NTick();
  InstallAppMessage();
  kelm::CBrushPreview::SetType(0);
  ReportedAppState = QGuiApplication::applicationState();
  QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
    ReportedAppState = state;
    if (state == Qt::ApplicationInactive) AppDeactivate(this);
  });
  kelm::NDialog::SetTitle(L"velmio+");
  FontList.ListUpFonts(true);
  RegistOpenPicturePreiew();
  kelm::NRandSeed(kelm::NTick());
  setAcceptDrops(true);

  const TAppPaths paths = AppPaths();
  if (paths.settings.empty()) {
    // No settings folder: quit once the loop runs; start-up goes on with empty paths.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  } else {
    SettingFolder = paths.settings;
    QDir().mkpath(QString::fromStdWString(SettingFolder));
  }
  if (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ActionHelpFolderExecute(ActionHelpFolder);
  InstallFolderHooks(SettingFolder);

  MainConfig.configPath = SettingFolder + L"config.xml";
  MainConfig.config.Open(MainConfig.configPath);
  MainConfig.labelPath = SettingFolder + L"label.xml";
  MainConfig.label.Open(MainConfig.labelPath);

  // The subfolders, each created when missing; a failure shows later when a file is written.
  TemplateFolder = paths.templates;
  AutoSaveFolder = paths.autosave;
  AutoSaveBackupFolder = paths.autosaveBackup;
  ICCProfileFolder = paths.iccProfile;
  DebugFolder = paths.debug;
  TmpFolder = paths.tmp;
  for (const std::wstring* f :
       {&TemplateFolder, &AutoSaveFolder, &AutoSaveBackupFolder, &ICCProfileFolder, &DebugFolder, &TmpFolder}) {
    if (!f->empty()) QDir().mkpath(QString::fromStdWString(*f));
  }
  InstallOpenRoads();

  LastActiveChild = kNoWindowSeen;
  MRUFile.Initialize(&MainConfig.config, 16, "Config", "MRUFiles");
  MRUFile.Open();
  MRUFolder.Initialize(&MainConfig.config, 8, "Config", "MRUFolders");
  MRUFolder.Open();

  kelm::AM()->SetVelmioDefault();
  kelm::LoadScreenCursors();
  kelm::AM()->tablet->Initialize(reinterpret_cast<void*>(winId()), 0, true);

  MainConfig.LoadConfig(kelm::AM()->system);
  MainConfig.LoadConfigLabel();
  LoadConfig();

  SetMode(kelm::CDizov::DarkMode());
  SetLanguage();
  // After the language is set: read before it, the notice stayed Japanese in every language.
  if (!kelm::AM()->tablet->Opened()) SetInfoStatus(NStr(23).toStdString());
  SetBrushScriptLanguage(InterfaceLang);
  TabletPC.Init();

  kelm::SetBeforeProgressCallback(BeforeProgressFunc);
  kelm::SetAfterProgressCallback(AfterProgressFunc);
  kelm::SetDisableCancelProgressCallback(DisableCancelProgressFunc);
  kelm::SetDizovCallback(VliProgress);
}

void TMainForm::FormActivate(TObject* /*Sender*/) {
  FirstActivation();
  FirstActivate = false;
}

void TMainForm::FormShow(TObject* /*Sender*/) {
  // Without a window manager the frame may never be activated: the first show starts the same
  // work once the window is up, whichever of the two comes first.
  if (FirstActivate) QTimer::singleShot(0, this, [this] { FirstActivation(); });
}

void TMainForm::FirstActivation() {
  if (!FirstActivate) return;
  // Cleared first: a box shown below activates the frame again.
  FirstActivate = false;
  // Before the command line's file opens: a dialog it brings up shows its translated texts.
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) translation::VelmioMenuTranslate();
  // What may ask or warn waits for the frame to be drawn: a box over a black screen tells the
  // user nothing about what it belongs to.
  AfterFirstPaint([this] {
    if (!CommandLineFile.empty() && QFileInfo(QString::fromStdWString(CommandLineFile)).isFile()) {
      OpenProject(CommandLineFile, false, false);
    }
    AutoSaveRecover();
  });
}

void TMainForm::AfterFirstPaint(std::function<void()> work) {
  // A frame that is not on screen has no paint to wait for.
  if (framePainted_ || !isVisible()) {
    work();
    return;
  }
  afterFirstPaint_.push_back(std::move(work));
}

int TMainForm::ChosenLanguage(int langIndex, int systemLanguage) {
  switch (langIndex) {
    case 2:
      return kelm::SLOCALE_ENGLISH;
    case 3:
      return kelm::SLOCALE_CHINESE;
    case 0:
      if (systemLanguage == QLocale::Chinese) return kelm::SLOCALE_CHINESE;
      return systemLanguage == QLocale::Japanese ? kelm::SLOCALE_JAPANESE : kelm::SLOCALE_ENGLISH;
    default:
      return kelm::SLOCALE_JAPANESE;
  }
}

void TMainForm::SetLanguage() {
  const int language = ChosenLanguage(MainConfig.langIndex, QLocale::system().language());
  if (language != kelm::SLOCALE_JAPANESE) kelm::SetSLocale(language);
  translation::InstallQtTranslation(language);
  // The brush scripts number their languages otherwise: English 0, Japanese 1, Chinese 2.
  InterfaceLang = language == kelm::SLOCALE_ENGLISH ? 0 : language == kelm::SLOCALE_CHINESE ? 2 : 1;
}

void TMainForm::ExitLanguage() {
  kelm::NDialog::Show(this, Str(47), kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_OK);
  close();
}

void TMainForm::SetMode(bool dark) {
  kelm::CDizov::SetDarkMode(dark);
  kelm::AM()->system->canvasOutside = kelm::CDizovUI::CanvasOutside();
  QPalette palette = ClientArea->palette();
  const QColor background = dark ? QColor(0x40, 0x40, 0x40) : QGuiApplication::palette().color(QPalette::Dark);
  ClientArea->setBackground(background);
  ClientArea->setPalette(palette);
  SetTitleBar(this);
}

void TMainForm::SetTitleBar(QWidget* /*window*/) {
  // The window manager draws the frame; there is no dark-frame request to make here.
}

void TMainForm::AppRestore(TObject* /*Sender*/) {
  kelm::CTablet* tablet = kelm::AM()->tablet;
  if (tablet->Opened()) tablet->Reset(reinterpret_cast<void*>(winId()), tablet->Mode(), tablet->HighResolution());
  ResetActiveInput();
}

void TMainForm::AppDeactivate(TObject* /*Sender*/) {
  if (AC() == nullptr) return;
  // Inside an operation that holds the canvas input (a fill whose progress window runs the
  // messages), ending the brush, the mouse state and the lasso's points would pull them from
  // under it: done once it has ended. A timer's events wait while such an operation runs.
  if (kelm::filter_frame::InputHeldHere()) {
    QTimer::singleShot(50, this, [this] {
      // The user may have come back while it ran: the input is theirs again (a Space pressed
      // since then is held), and nothing is reset.
      if (ReportedAppState == Qt::ApplicationActive) return;
      AppDeactivate(this);
    });
    return;
  }
  EndFloatingLayerMove(AC(), false);
  ResetActiveInput();
}

void TMainForm::HelpAbout1Execute(TObject* /*Sender*/) { AboutBox->ShowModal(); }

void TMainForm::changeEvent(QEvent* event) {
  FormBase::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) AppRestore(this);
  }
}

void TMainForm::paintEvent(QPaintEvent* event) {
  FormBase::paintEvent(event);
  if (!framePainted_) {
    framePainted_ = true;
    // Queued: the rest of the window is drawn and shown in the same pass, after this event.
    if (!afterFirstPaint_.empty()) {
      QTimer::singleShot(0, this, [this] {
        std::vector<std::function<void()>> work;
        work.swap(afterFirstPaint_);
        for (std::function<void()>& w : work) w();
      });
    }
  }
  // The start-up benchmark's mark: the first paint once start-up has ended, as a monotonic time
  // on standard output; the program then quits.
  if (TimingRun() && Started && !firstPaintReported_) {
    firstPaintReported_ = true;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("first-paint %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  }
}

void TMainForm::FormCloseQuery(TObject* /*Sender*/, bool& CanClose) {
  // Each document window asks its own question; the first refusal keeps the frame open.
  for (QMdiSubWindow* w : ClientArea->subWindowList(QMdiArea::CreationOrder)) {
    if (!w->close()) {
      CanClose = false;
      return;
    }
  }
  CanClose = true;
}

void TMainForm::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) {
  TimerWatch->stop();
  TimerAnt->stop();
  TimerScroll->stop();

  // A start-up timing run leaves the settings as it found them: its quit closes the tool windows
  // before the frame, and saved here they would stay hidden at the next ordinary start.
  if (!TimingRun()) SaveSettingsAtClose();
  if (!SettingFolder.empty()) CLockInfo::LockReleaseAll(SettingFolder);

  for (QWidget* w : std::initializer_list<QWidget*>{FormNavi, FormLayer, FormObject, FormObjectText, FormBrush,
                                                    FormBrushControl, FormAlign, FormColor, FormPalette,
                                                    FormToolbar, FormControl}) {
    w->hide();
  }
  HideNewForm();
  if (QMdiSubWindow* w = ActiveSubWindow(); w != nullptr && w->isMaximized()) w->showNormal();
}

bool TMainForm::TimingRun() {
  static const bool timing = qEnvironmentVariableIsSet("VELMIO_FIRST_PAINT_REPORT");
  return timing;
}

void TMainForm::SaveSettingsAtClose() {
  FormUndo->SaveConfig();
  FormNavi->SaveConfig();
  FormLayer->SaveConfig();
  FormProject->SaveConfig();
  FormObject->SaveConfig();
  FormObjectText->SaveConfig();
  FormBrush->SaveConfig();
  FormBrush->SaveBrushFile();
  FormBrush->SaveBrushSizeFile();
  FormBrushControl->SaveConfig();
  FormAlign->SaveConfig();
  FormControl->SaveConfig();
  FormColor->SaveConfig();
  FormPalette->SaveConfig();
  FormToolbar->SaveConfig();
  SaveNewFormConfig();
  FormPSDOption->SaveConfig();
  FormProjectWeb->SaveConfig();

  SaveConfig();
  MainConfig.SaveConfig(kelm::AM()->system);
  MainConfig.SaveConfigLabel();
  MRUFile.Save();
  MRUFolder.Save();
  // A file that cannot be written keeps its old contents; shutdown goes on.
  if (!SettingFolder.empty()) {
    MainConfig.config.Save(MainConfig.configPath);
    MainConfig.label.Save(MainConfig.labelPath);
  }
}

void TMainForm::ActionFileQuitExecute(TObject* /*Sender*/) { close(); }

void TMainForm::ActionHelpFolderExecute(TObject* /*Sender*/) {
  // Only ever a folder of ours, opened as a local URL: never a shell.
  const QString folder = QString::fromStdWString(SettingFolder);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
  kelm::EndWaitCursor(cursor);
  if (opened) return;
  // Nothing here opens folders (a bare X server, a minimal desktop): say where it is instead.
  static const wchar_t* const kFolderText[3] = {L"設定フォルダ:", L"Settings folder:", L"设置文件夹："};
  const int locale = kelm::SLocale();
  const wchar_t* text = kFolderText[locale == kelm::SLOCALE_ENGLISH || locale == kelm::SLOCALE_CHINESE ? locale : 0];
  kelm::NDialog::Show(this, std::wstring(text) + L"\n\n" + SettingFolder, kelm::NDialog::TYPE_INFORMATION,
                      kelm::NDialog::BUTTON_OK);
}

void ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

// The default document-window placement, from the frame's outer size as its settings left it
// (the whole screen on a first run) and the toolbar window's.
static void PlaceDocumentWindows() {
  TMDIChild::InitWindowPos(MainForm->Width(), MainForm->Height(), FormToolbar->Width());
}

// The end of start-up: run when the last form has been created.
void TFormLast::FormCreate(TObject* /*Sender*/) {
  TMainForm* frame = MainForm;
  kelm::CDisplayList displays;
  displays.ListUpDisplay();
  const int cx = frame->Left() + frame->Width() / 2;
  const int cy = frame->Top() + frame->Height() / 2;
  if (!displays.IsInsideDisplay(cx, cy) &&
      kelm::NDialog::Show(nullptr, SS(14), kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_YES_NO) ==
          kelm::NDialog::RESULT_YES) {
    frame->SetWindowState(shim::wsNormal);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect full = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    frame->SetBounds(full.x(), full.y(), full.width(), full.height());
    // The tool windows are placed anew by the window-reset command once they exist.
  }
  FormBrush->SetCurrentBrush();
  FormBrush->UpdateControl();
  FormToolbar->SetActiveTool(0, false);
  if (!kelm::AM()->tablet->Opened() && FormControl->CheckBoxBrushPress != nullptr) {
    FormControl->CheckBoxBrushPress->setEnabled(false);
  }
  FormPalette->UpdateCombo();
  if (frame->MainConfig.firstRun) PlaceDocumentWindows();
  // A first start under a window manager that does not say beforehand what frame it gives: the
  // tool windows were placed by each other's guessed outer sizes. Once the frame and they are
  // framed, they are placed anew by the real ones.
  if (frame->MainConfig.firstRun && !shim::DecorationKnown(frame)) {
    std::vector<QWidget*> windows{frame};
    for (TToolForm* form : std::initializer_list<TToolForm*>{FormNavi, FormAlign, FormControl, FormUndo, FormLayer,
                                                             FormObject, FormBrush, FormBrushControl, FormColor,
                                                             FormPalette, FormToolbar}) {
      if (form != nullptr && form->ShownFlag) windows.push_back(form);
    }
    shim::WhenFramed(windows, [] {
      if (MainForm != nullptr) MainForm->PlaceToolWindows();
    });
  }
  frame->TimerWatch->start();
  frame->TimerScroll->start();
  frame->TimerAnt->start();
  if (FormControl->TimerUpdate != nullptr) FormControl->TimerUpdate->start();
  frame->Started = true;
}
