// The frame window: a QMdiArea holding the document windows, the main menu and actions, the
// status bar and timers, and the objects every other window reaches through the global MainForm
// (the recent lists, fonts, settings folders, configuration).
#pragma once

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/lock_info.h"
#include "app/frame/main_config.h"
#include "app/frame/shortcut_table.h"
#include "dizov/model/layer_prop.h"
#include "kelm/image/img_fwd.h"
#include "kelm/stroke/tablet.h"
#include "kelm/win/font_list.h"
#include "kelm/win/tablet_pc.h"
#include "kelm/win/util_mru.h"
#include "platform/form_base.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QStatusBar;
class QTimer;
class TMDIChild;
class CFrameGeometry;
struct TFrameSettingsTargets;

namespace kelm {
class CConfigFile;
class CDizovEngine;
class CDizovEvent;
class CDizovLayer;
class CDizovTool;
class CDizovUndo;
class CDizovView;
class CImage32;
class CorvanData;
class CVLIOpenInfo;
}  // namespace kelm

namespace shim {
class SingleInstance;
}

namespace velmio {
class AppEventFilter;
class TabletAdapter;
}  // namespace velmio

using shim::TCloseAction;
using shim::TObject;

class TMainForm : public shim::FormBase<QMainWindow> {
 public:
  explicit TMainForm(QWidget* owner);
  ~TMainForm() override;

  // ---- Start-up and shutdown ----
  void FormCreate(TObject* Sender) override;
  void FormActivate(TObject* Sender) override;
  void FormShow(TObject* Sender) override;
  // The work of the first activation (the command line's file, the recovery offer), run once by
  // the first activation or the first show, whichever comes first.
  void FirstActivation();
  // Runs the work once the frame has been painted, at once when it has been or is not shown.
  void AfterFirstPaint(std::function<void()> work);
  void FormCloseQuery(TObject* Sender, bool& CanClose) override;
  void FormClose(TObject* Sender, TCloseAction& Action) override;
  void SetLanguage();
  // The language (0 Japanese, 1 English, 2 Chinese) of the "LangIndex" choice (0 automatic,
  // 1 Japanese, 2 English, 3 Chinese); the automatic one follows the system's QLocale::Language.
  static int ChosenLanguage(int langIndex, int systemLanguage);
  void ExitLanguage();
  void SetMode(bool dark);
  void SetTitleBar(QWidget* window);
  void AppRestore(TObject* Sender);
  void AppDeactivate(TObject* Sender);
  void HelpAbout1Execute(TObject* Sender);
  // The frame's own keys of config.xml; filled with the settings work.
  void LoadConfig();
  void SaveConfig();

  // ---- Active document and refresh ----
  TMDIChild* AC();
  TMDIChild* ACI();
  void FormUpdate(int flags);
  // The selection from content: 0 the active layer's pixels, 1 added to the selection, 2 the
  // foreground colour.
  void DoSelect2(int kind);
  void RefreshAll();
  bool EndFloating(bool end_liquify);
  bool EndFloating() { return EndFloating(true); }
  bool EndTransform();
  void EndFloatingLayerMove(TMDIChild* window, bool end_liquify);
  void EndFloatingLayerMove(bool end_liquify);
  void EndFloatingLayerMove();
  void CancelFloatingLayerMove();
  TMDIChild* CreateMDIChild(kelm::CorvanData* data);
  std::wstring Str(int index) const;
  QString NStr(int index) const;

  // Whether the progress window shows (input is dropped meanwhile).
  bool ProgressShowing() const;

  // ---- Services for other windows ----
  void SetHintStatus(const std::string& text);
  void SetInfoStatus(const std::string& text);
  void ApplyCMS(kelm::CImage32* image);
  void DisableFlick(QWidget* window);
  // Releases this user's lock of a document (nothing while locking is off).
  void LockRelease(const std::wstring& path);
  bool EventThreadProcessing();

  // ---- Opening files (the open and save work completes these) ----
  // A hand-off from a second start, a dropped file, the command line: opens the file in a new
  // document window. Until the readers are wired in it records the path and opens nothing.
  bool OpenProject(const std::wstring& path, bool addRecent, bool asTemplate);
  // The receiving side of a second start's hand-off: the tag and the UTF-16 payload as sent.
  void WMCOPYDATA(uint32_t tag, const QByteArray& payload);

  // ---- Commands ----
  void ActionFileQuitExecute(TObject* Sender);
  void ActionHelpFolderExecute(TObject* Sender);
  void TimerWatchTimer(TObject* Sender);
  void TimerScrollTimer(TObject* Sender);
  void TimerAntTimer(TObject* Sender);

  // ---- Form parts ----
  QMdiArea* ClientArea = nullptr;
  QStatusBar* StatusBar = nullptr;
  std::vector<QLabel*> StatusPanels;  // 250 and 200 pixels
  QMenu* FileItem = nullptr;
  QMenu* EditItem = nullptr;
  QMenu* SelectItem = nullptr;
  QMenu* FilterItem = nullptr;
  QMenu* ViewItem = nullptr;
  QMenu* SnapItem = nullptr;
  QMenu* ColorItem = nullptr;
  QMenu* ToolItem = nullptr;
  QMenu* WindowItem = nullptr;
  QMenu* HelpItem = nullptr;
  std::vector<QAction*> ActionListFile, ActionListEdit, ActionListSelect, ActionListFilter, ActionListView,
      ActionListSnap, ActionListColor, ActionListTool, ActionListWindow, ActionListEtc;
  QAction* ActionFileNew = nullptr;
  QAction* ActionFileClose = nullptr;
  QAction* ActionFileQuit = nullptr;
  QAction* ActionHelpFolder = nullptr;
  // Edit menu: fill, clear and clear through all layers, on the active document.
  QAction* ActionEditFill = nullptr;
  QAction* ActionEditClear = nullptr;
  QAction* ActionEditClearThrough = nullptr;
  // The canvas, selection, grid, clouds, merged-picture and print commands (main_form_canvas.cpp).
  void BuildCanvasActions();
  QAction *ActionEditResample = nullptr, *ActionEditResize = nullptr, *ActionEditCrop = nullptr,
          *ActionEditLayerMerge = nullptr;
  QAction *ActionEditRotateRight = nullptr, *ActionEditRotateLeft = nullptr, *ActionEditRotate180 = nullptr,
          *ActionEditRotateMirror = nullptr, *ActionEditRotateUpside = nullptr;
  QAction *ActionSelectExpand = nullptr, *ActionSelectContract = nullptr, *ActionSelectGauss = nullptr,
          *ActionSelectRect = nullptr, *ActionSelectBorder = nullptr;
  QAction* ActionViewGridSettings = nullptr;
  QAction *ActionFilterDrawCloud = nullptr, *ActionFilterDrawSand = nullptr, *ActionFilterRetry = nullptr;
  QAction *ActionFilterColorHSV = nullptr, *ActionFilterColorPoster = nullptr, *ActionFilterBlurGauss = nullptr,
          *ActionFilterPixelMosaic = nullptr, *ActionFilterSharpUnsharp = nullptr;
  QAction *ActionFileRasterizeNew = nullptr, *ActionFileRasterizeClip = nullptr, *ActionFilePrint = nullptr;
  QTimer* TimerWatch = nullptr;   // 50 ms
  QTimer* TimerScroll = nullptr;  // 100 ms
  QTimer* TimerAnt = nullptr;     // 200 ms at start

  // ---- Owned objects, in the order they are built ----
  kelm::CTabletPC TabletPC;
  kelm::StylusState Stylus;
  kelm::CMRU MRUFile;    // 16, "Config", "MRUFiles"
  kelm::CMRU MRUFolder;  // 8, "Config", "MRUFolders"
  std::string WintabText;
  std::vector<std::string> WintabLines;  // raw pen-packet traces for the diagnostic log
  std::wstring SettingFolder;            // ends in "/"; empty until FormCreate
  std::wstring TemplateFolder, AutoSaveFolder, AutoSaveBackupFolder, ICCProfileFolder, DebugFolder, TmpFolder;
  kelm::CFontList FontList;
  CLockInfo LockInfo;      // locking off, user "UserName" until the settings say otherwise
  CMainConfig MainConfig;  // config.xml and label.xml with their paths

  // ---- State ----
  int InterfaceLang = 1;  // 0 English, 1 Japanese, 2 simplified Chinese
  bool Started = false;
  // The application's state as its last change reported it.
  Qt::ApplicationState ReportedAppState = Qt::ApplicationInactive;
  // A start-up timing run (VELMIO_FIRST_PAINT_REPORT set): it quits at the first paint once
  // start-up has ended and writes no settings.
  static bool TimingRun();
  bool FirstActivate = true;
  uint64_t LastClipTick = 0;
  bool TabVisible = true;
  int LastFilter = 0;
  std::string InfoText;
  bool SaveVLPFast = true;  // the fast packed save's menu check
  bool AutoEraser = false;  // the pen's eraser end switched the tool
  // The window the watch timer saw last; starts at a value that is no window and not null.
  const void* LastActiveChild = nullptr;
  // The document window last activated: a floating tool window takes the focus without making the
  // frame's MDI area forget which document the user works on.
  QMdiSubWindow* LastSubWindow = nullptr;
  // The file named on the command line (absolute), opened at the first activation.
  std::wstring CommandLineFile;
  shim::SingleInstance* Instance = nullptr;  // the first start's channel; borrowed

  // The document windows in creation order.
  std::vector<TMDIChild*> ChildList() const;
  // Zoom, centring and captions of a new window; then it counts as initialised.
  void InitChild(TMDIChild* child);
  // A new blank document window; kind 0..5 adds a comic page (see ComicKindName). The new window,
  // or null when no document slot is free.
  TMDIChild* CreateDocument(int width, int height, int dpi, kelm::TLayerType type, bool fill, uint32_t colour,
                            int kind);
  // New windows around copies of the given images (any may be null) or around an engine made
  // elsewhere, which the window then owns.
  TMDIChild* CreateNewChild(kelm::CImageTile<kelm::CImage64, 128>* i64, kelm::CImageTile<kelm::CImage32, 128>* i32,
                            kelm::CImageTile<kelm::CImage8, 128>* i8, kelm::CImageTile<kelm::CImage1, 128>* i1,
                            int dpi);
  TMDIChild* CreateNewChild(kelm::CImage32* i32, kelm::CImage8* i8, kelm::CImage1* i1, int dpi);
  TMDIChild* CreateNewChildWithCore(kelm::CDizovEngine* engine);
  void UpdateAllChildCaption();
  // The twelve tool windows of the hide-windows command, in the order of their switches.
  static constexpr int kTabProject = 10;
  std::array<QWidget*, 12> TabWindows() const;
  bool TabSwitch(int i) const;
  // Each tool window's remembered visibility (what it saves in its settings); shown by default.
  std::array<bool, 12> TabRemembered{true, true, true, true, true, true, true, true, true, true, true, true};
  void ChangeTabState();
  // Raises and activates the frame, then every shown tool window over it: without a window
  // manager nothing else keeps a tool window above a frame that was raised. While a modal window
  // is open, that window instead: the frame must not cover the question it waits on.
  void BringForward();
  // Wires ActionFileNew and ActionFileClose to the two handlers below; the menus call it.
  void ConnectNewWindowActions();
  void ActionFileNewExecute(TObject* Sender);
  void ActionFileCloseExecute(TObject* Sender);
  // The after-action refresh that ends most menu commands.
  void AfterAction();
  // The main configuration (MainConfig).
  CMainConfig& Config();
  const CMainConfig& Config() const;

  // The open chooser (several files, in its order); true when the last chosen file opened.
  bool OpenProjectDialog(const std::wstring& initialDir);
  // A double click on the empty document area: the open chooser in the last file's folder.
  void FormDblClick(TObject* Sender) override;
  // Files dropped on the frame, whole paths, until no document slot is left.
  void DropFiles(const std::vector<std::wstring>& paths);
  // Whether a document window shows this file (".vlibin" stands for its ".vli"), case-sensitive.
  bool AlreadyOpened(const std::wstring& path);
  void AfterOpenProject(TMDIChild* child, const std::wstring& path, bool addRecent);
  void FontCaution(kelm::CDizovEngine* engine);
  bool LackFont(kelm::CDizovEngine* engine);
  void OpenVlpLog(const kelm::CVLIOpenInfo& info);
  // Start-up: the packed files' work folder, the drop and double-click routes.
  void InstallOpenRoads();
  // The File menu's Open, Save and Save As rows and their handlers.
  void BuildFileActions();
  void ActionFileOpenExecute(TObject* Sender);
  void ActionFileSaveExecute(TObject* Sender);
  void ActionFileSaveAsExecute(TObject* Sender);
  QAction* ActionFileOpen = nullptr;
  QAction* ActionFileSave = nullptr;
  QAction* ActionFileSaveAs = nullptr;

  // The one application event filter (installed by FormCreate), called once per event; true
  // swallows the event. handled is only ever set.
  bool AppMessage(QObject* receiver, QEvent* event, bool& handled);
  void InstallAppMessage();
  // The hook's clipboard step: the system clipboard changed (QClipboard::dataChanged).
  void ClipboardUpdate();
  // The pointer road (touch points, and the pen when "TabletAPI" gives it to the pointer road),
  // the tablet road (pen packets and proximity) and the diagnostic message log.
  void ProcessTabletPCMessage(TMDIChild* child, QObject* receiver, QEvent* event, bool& handled);
  void ProcessWintabMessage(TMDIChild* child, QObject* receiver, QEvent* event, bool& handled);
  void ProcessDebugMessage(QEvent* event);
  // The tablet pen's position in the client coordinates (device pixels) of the target (the
  // document window's canvas, else the frame), with its pressure, altitude and azimuth.
  void GetWintabCoord(QWidget* target, double& x, double& y, double& pressure, double& altitude,
                      double& azimuth);
  bool ResetTablet();
  // Hides or restores the chosen tool windows once start-up has ended; the Tab key, caught by
  // the hook before focus navigation can take it.
  QAction* ActionWindowTab = nullptr;
  void ActionWindowTabExecute(TObject* Sender);
  int TailMode() const;
  // "Wintab Log" of the developer menu: one line per pen packet, written out when the pen leaves.
  bool WintabLog = false;
  // The tool the pen's eraser end switched away from (the toolbar's own record until the tool
  // windows are built).
  // Shared pointers: their deleters are made where the types are complete (the hook's file).
  std::shared_ptr<velmio::TabletAdapter> TabletFeed;  // Qt pen events into the tablet state
  std::shared_ptr<velmio::AppEventFilter> AppFilter;

  // Status panels 0 and 1 emptied.
  void ClearStatus();
  // Once editing has paused for more than a second: the active layer's histogram rebuilt and the
  // windows that show it refreshed, with a timing line in the diagnostic log.
  void CheckLayerUpdate(TMDIChild* window);
  // UpdateViewDirty on every other document window whose controller shows the same document.
  void UpdateOtherView(TMDIChild* window);
  // Fill (mode 0) or texture popup (mode 1), clear and clear-through of the active layer.
  void LayerFill(int mode);
  void LayerClear();
  void LayerClearThrough();
  // The view commands of the active document: 0 mirror, 1 clear the rotation, 2 clear rotation
  // and mirror, 3 and 4 turn left and right by the rotation step, 5 the active layer alone.
  void SetView(int kind);
  // The highest top a tool window may take: not above the frame's client area and menu bar.
  int MaxTop(int top) const;
  // Undo, redo and clear of the active document, as the undo bar reaches them.
  void ActionEditUndoExecute(TObject* Sender);
  void ActionEditRedoExecute(TObject* Sender);

  // ---- Edit operations on the active document (app/main_form_edit*.cpp) ----
  // kind 0 undo, 1 redo: refused during a stroke, a hand drag, a held Space or outside edit
  // mode; an open transform is ended first (kept open: nothing is undone).
  void UndoRedo(int kind);
  void DoSelect(int kind);     // 0 all, 1 none, 2 invert
  void DoTransform(int kind);  // 0 transform, 1 free, 2 mesh; applies an open transform
  void BeginTransform(int kind);
  void DoZoom(int kind);  // 0 in, 1 out, 2 fit
  void SetZoom(double zoom);
  void DoColor(int kind);  // 0 defaults, 1 swap, 2 transparent off, 3 on, 4 toggle
  void DoCut();
  void DoCopy();
  void DoPaste();
  void DoTransBG();
  void DoBGColor();
  void ActivateChild(int index);
  // The menu rows of the operations above and the window list (MDIChildItem0..4).
  void BuildEditActions();
  void UpdateWindowList();
  QAction *ActionEditUndo = nullptr, *ActionEditRedo = nullptr, *ActionEditCut = nullptr,
          *ActionEditCopy = nullptr, *ActionEditPaste = nullptr;
  QAction *ActionSelectAll = nullptr, *ActionSelectClear = nullptr, *ActionSelectInverse = nullptr,
          *ActionSelectTransform = nullptr, *ActionSelectMesh = nullptr;
  QAction *ActionViewZoomIn = nullptr, *ActionViewZoomOut = nullptr, *ActionViewFit = nullptr;
  QAction *ActionViewLeft = nullptr, *ActionViewFlipInit = nullptr, *ActionViewRight = nullptr,
          *ActionViewFlip = nullptr, *ActionViewActiveLayer = nullptr;
  QAction *ActionViewTransBG = nullptr, *ActionViewBGColor = nullptr;
  QAction *ActionColorInit = nullptr, *ActionColorSwap = nullptr, *ActionColorForeBg = nullptr,
          *ActionColorTrans = nullptr, *ActionColorToggle = nullptr;
  std::array<QAction*, 5> MDIChildItem{};
  QAction* ViewZoom100bItem = nullptr;
  void ActionEditClearExecute(TObject* Sender);
  // The memory release of every document window, in window order.
  void HeapSecure();
  // The ants timer's next period for a step of the given milliseconds.
  static int AntInterval(uint64_t elapsed);
  // The edge scroll of a client point (x, y) in a w x h client area: 40 toward the edge the
  // point has left, in each direction, else 0.
  static void EdgeScroll(int x, int y, int w, int h, int* dx, int* dy);
  // The editing commands on the active document's command context behind LayerFill, LayerClear
  // and LayerClearThrough; each returns refresh flags. They are installed with the editing
  // commands; a null one does nothing.
  struct TLayerCommands {
    int (*fill)(kelm::CDizovEvent* context) = nullptr;
    int (*clear)(kelm::CDizovEvent* context) = nullptr;
    int (*clearThrough)(kelm::CDizovEvent* context) = nullptr;
  };
  TLayerCommands LayerCommands;

  // A key press or release for the active document's canvas, as a virtual-key code: the frame's
  // and the tool windows' key events all end here.
  void OnWheneverKeydown(uint16_t key);
  void OnWheneverKeyup(uint16_t key);
  void FormKeyDown(TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;
  void FormKeyUp(TObject* Sender, uint16_t& Key, shim::TShiftState Shift) override;

  // The developer menu's check items "Stroke Log" (the stroke's points) and "Fragment Log" (its
  // dabs) of the stroke diagnostics.
  QAction* HelpDevDebugStrokeVertexItem = nullptr;
  QAction* HelpDevDebugStrokeFragmentItem = nullptr;

  // The 200 ms timer's autosave step; the first activation's recovery offer; a document's autosave
  // folder removed (remove true) or kept after a save or its last window's close.
  void AutoSave();
  void AutoSaveRecover();
  void AutoSaveClean(TMDIChild* child, bool remove);
  // A termination request's first step: every changed document's recovery written whole at
  // once, so that a kill after the request loses nothing.
  void AutoSaveBeforeEnd();
  // The autosave driver over the frame's folders and its active window; made at first use once
  // the folders are known (app/frame/main_form_autosave.cpp).
  std::shared_ptr<struct TFrameAutoSave> AutoSaveParts;

  // ---- File menu commands ----
  void ActionFileProjectExecute(TObject* Sender);
  void ActionFileClipboardExecute(TObject* Sender);
  void FileNewClipSys();
  void FileNewClipOwn();
  void ActionFileRasterCMYKExecute(TObject* Sender);
  void ActionFileSerialExecute(TObject* Sender);
  void ActionFilePrintSettingsExecute(TObject* Sender);
  void ActionFileTabletInitExecute(TObject* Sender);
  void ActionFileTabletStdExecute(TObject* Sender);
  void ActionFileTabletPrimaryExecute(TObject* Sender);
  void ActionFileTabletHighExecute(TObject* Sender);
  // The tablet interface: 0 both roads, 1 the tablet packets only, 2 the pointer road only.
  void ActionFileTabletApiExecute(int api);
  void ActionFileShortcutExecute(TObject* Sender);
  // The numbered export's file of frame i in folder (which ends in "/"): "000.png" ... "999.png",
  // then the number as it is.
  static std::wstring SerialFileName(const std::wstring& folder, int i);
  CVelmioShortcut Shortcut;

  // ---- Recent files and folders ----
  // The path to the recent files and its folder, without a trailing separator, to the recent
  // folders.
  void AddRecent(const std::wstring& path);
  bool OpenMRUFile(int index);
  bool OpenMRUFolder(int index);
  bool SaveMRUFolder(int index);
  // The menu rows ReOpenItem0..15, ReOpenFolder0..7 and ReSaveFolder0..7.
  void ReOpenItemClick(int n) { OpenMRUFile(n); }
  void ReOpenFolderClick(int n) { OpenMRUFolder(n); }
  void ReSaveFolderClick(int n) { SaveMRUFolder(n); }

  // ---- Stored rulers of the active document ----
  static constexpr int kSnapSlots = 10;
  void SaveSnap();
  void LoadSnap(int slot);
  void SnapItemClick(int n) { LoadSnap(n); }  // Snap0Item..Snap9Item

  // ---- Palette files of the shown swatch group ----
  void ActionColorImportPalExecute(TObject* Sender);
  void ActionColorExportPalExecute(TObject* Sender);
  void ActionColorImportAcoExecute(TObject* Sender);
  void ActionColorExportAcoExecute(TObject* Sender);


  // ---- The action table (app/main_form_actions*.cpp) ----
  // Builds every action the earlier builders did not, then lays out the ten menus in their order.
  void BuildActionTable();
  void FillMenus();
  QAction *ActionFileProject = nullptr, *ActionFileClipboard = nullptr, *ActionFileTimelapseBegin = nullptr,
          *ActionFileTimelapseEnd = nullptr, *ActionFileRasterCMYK = nullptr, *ActionFileSerial = nullptr,
          *ActionFilePrintSettings = nullptr, *ActionFileTabletApiBoth = nullptr,
          *ActionFileTabletApiWintab = nullptr, *ActionFileTabletApiWin32 = nullptr,
          *ActionFileTabletInit = nullptr, *ActionFileTabletStd = nullptr, *ActionFileTabletPrimary = nullptr,
          *ActionFileTabletHigh = nullptr, *ActionFileTabletSensitive = nullptr, *ActionFileTabletMouse = nullptr,
          *ActionFileEnv = nullptr, *ActionFileShortcut = nullptr;
  QAction *ActionEditCopyMerged = nullptr, *ActionEditFillPat = nullptr, *ActionEditDeleteDraft = nullptr;
  QAction *ActionSelectConvert = nullptr, *ActionSelectConvertAdd = nullptr, *ActionSelectFore = nullptr,
          *ActionSelectAnts = nullptr, *ActionSelectColor = nullptr, *ActionSelectSettings = nullptr;
  QAction *ActionFilterColorLevel = nullptr, *ActionFilterColorTonecurve = nullptr,
          *ActionFilterColorChannelAmp = nullptr, *ActionFilterColorChannelOp = nullptr,
          *ActionFilterColorBalance = nullptr, *ActionFilterColorChromaticAbe = nullptr,
          *ActionFilterColorMonoY = nullptr, *ActionFilterColorMonoRGB = nullptr, *ActionFilterNegaPosi = nullptr,
          *ActionFilterColorGradmap = nullptr, *ActionFilterBlurMotion = nullptr, *ActionFilterBlurRadial = nullptr,
          *ActionFilterBlurLens = nullptr, *ActionFilterPixelNoise = nullptr, *ActionFilterDrawConcent = nullptr,
          *ActionFilterDrawRyusen = nullptr, *ActionFilterDrawUni = nullptr, *ActionFilterDrawWagara = nullptr;
  QAction *ActionViewConst12 = nullptr, *ActionViewConst25 = nullptr, *ActionViewConst33 = nullptr,
          *ActionViewConst50 = nullptr, *ActionViewConst66 = nullptr, *ActionViewConst100 = nullptr,
          *ActionViewConst150 = nullptr, *ActionViewConst200 = nullptr, *ActionViewConst300 = nullptr;
  QAction *ActionViewOpenFit = nullptr, *ActionViewCMS = nullptr, *ActionViewCMSCMYK = nullptr,
          *ActionViewCMSSettings = nullptr, *ActionViewRuler = nullptr, *ActionViewGrid = nullptr,
          *ActionViewPixelGrid = nullptr, *ActionViewBrushSize = nullptr, *ActionViewLayerPreview = nullptr,
          *ActionViewLayerPreviewSettings = nullptr, *ActionViewOnion = nullptr;
  QAction *ActionSnapOff = nullptr, *ActionSnapBrushPara = nullptr, *ActionSnapBrushXY = nullptr,
          *ActionSnapBrushVanish = nullptr, *ActionSnapBrushRadial = nullptr, *ActionSnapBrushCircle = nullptr,
          *ActionSnapBrushCurve = nullptr, *ActionSnapBrush3D = nullptr, *ActionSnapShapeGrid = nullptr,
          *ActionSnapShapeCm = nullptr, *ActionSnapShapeMm = nullptr, *ActionSnapDraw = nullptr,
          *ActionSnapDrawIri = nullptr, *ActionSnapSave = nullptr;
  QAction *ActionColorBar = nullptr, *ActionColorWheel = nullptr, *ActionColorShowLarge = nullptr,
          *ActionColorLockPalette = nullptr, *ActionColorImportPal = nullptr, *ActionColorExportPal = nullptr,
          *ActionColorImportAco = nullptr, *ActionColorExportAco = nullptr;
  // The 28 tools, by their toolbar index.
  std::array<QAction*, 28> ActionTool{};
  QAction *&ActionToolBrush = ActionTool[0], *&ActionToolEraser = ActionTool[1], *&ActionToolDot = ActionTool[2],
          *&ActionToolStamp = ActionTool[3], *&ActionToolLiquify = ActionTool[4],
          *&ActionToolFillLasso = ActionTool[5], *&ActionToolFillRect = ActionTool[6],
          *&ActionToolFillEllipse = ActionTool[7], *&ActionToolFillPolygon = ActionTool[8],
          *&ActionToolFillLine = ActionTool[9], *&ActionToolFillFrame = ActionTool[10],
          *&ActionToolFillFrameRect = ActionTool[11], *&ActionToolObject = ActionTool[12],
          *&ActionToolDivide = ActionTool[13], *&ActionToolBucket = ActionTool[14], *&ActionToolGrad = ActionTool[15],
          *&ActionToolText = ActionTool[16], *&ActionToolMove = ActionTool[17],
          *&ActionToolSelectRect = ActionTool[18], *&ActionToolSelectEllipse = ActionTool[19],
          *&ActionToolSelectPolygon = ActionTool[20], *&ActionToolSelectLasso = ActionTool[21],
          *&ActionToolSelectMagic = ActionTool[22], *&ActionToolSelectPen = ActionTool[23],
          *&ActionToolSpoit = ActionTool[24], *&ActionToolRuler = ActionTool[25],
          *&ActionToolHandMove = ActionTool[26], *&ActionToolHandRot = ActionTool[27];
  QAction *ActionWindowNewView = nullptr, *ActionWindowNavi = nullptr, *ActionWindowLayer = nullptr,
          *ActionWindowLayerInfo = nullptr, *ActionWindowBrush = nullptr, *ActionWindowBrushControl = nullptr,
          *ActionWindowColor = nullptr, *ActionWindowPalette = nullptr, *ActionWindowUndo = nullptr,
          *ActionWindowTabSettings = nullptr, *ActionWindowInit = nullptr, *ActionWindowCanvasFix = nullptr,
          *ActionWindowLightUI = nullptr, *ActionWindowDarkUI = nullptr;
  QAction *ActionHelpVersion = nullptr, *ActionHelpDevBench = nullptr, *ActionHelpDevTest = nullptr,
          *ActionHelpDebug = nullptr, *ActionHelpMT = nullptr;
  QAction *ActionLayerAdd1 = nullptr, *ActionLayerAdd8 = nullptr, *ActionLayerAdd32 = nullptr,
          *ActionLayerAdd64 = nullptr, *ActionLayerAdd16 = nullptr, *ActionLayerAddPen = nullptr,
          *ActionLayerAddLM = nullptr, *ActionLayerRemoveLM = nullptr, *ActionLayerApplyLM = nullptr,
          *ActionLayerEnableLM = nullptr, *ActionLayerAddVector = nullptr, *ActionLayerAddFolder = nullptr,
          *ActionLayerAddMask = nullptr, *ActionLayerAddStencil = nullptr, *ActionLayerProtectAlpha = nullptr,
          *ActionLayerClipping = nullptr, *ActionLayerLock = nullptr, *ActionLayerDup = nullptr,
          *ActionLayerRaster = nullptr, *ActionLayerMask = nullptr, *ActionLayerMaskInv = nullptr,
          *ActionLayerProp = nullptr, *ActionLayerDelete = nullptr, *ActionLayerMergeDown = nullptr,
          *ActionLayerMergeFolder = nullptr, *ActionLayerMergeSelected = nullptr, *ActionLayerFore2Layer = nullptr,
          *ActionLayerLayer2Fore = nullptr, *ActionLayerCombineFolder = nullptr;
  QAction *ActionBrushPrev = nullptr, *ActionBrushNext = nullptr, *ActionBrushLarge = nullptr,
          *ActionBrushSmall = nullptr;
  // The seventeen submenu holders: each is its submenu's own menu action, with no handler.
  QMenu *FileRecentFileItem = nullptr, *FileRecentFolderItem = nullptr, *FileSaveAsFolderItem = nullptr,
        *FileRasterItem = nullptr, *FileTabletItem = nullptr, *EditRotateItem = nullptr,
        *FilterColorItem = nullptr, *FilterSharpItem = nullptr, *FilterBlurItem = nullptr,
        *FilterPixelItem = nullptr, *FilterDrawItem = nullptr, *ViewConstItem = nullptr,
        *SnapBrushItem = nullptr, *SnapShapeItem = nullptr, *ToolBrushGroupItem = nullptr,
        *ToolShapeGroupItem = nullptr, *ToolSelectGroupItem = nullptr, *HelpDevItem = nullptr,
        *HelpLangItem = nullptr, *HelpMaxThreadItem = nullptr;
  QAction *ActionFileRecentFile = nullptr, *ActionFileRecentFolder = nullptr, *ActionFileRasterize = nullptr,
          *ActionFileTablet = nullptr, *ActionEditRotate = nullptr, *ActionFilterColor = nullptr,
          *ActionFilterSharp = nullptr, *ActionFilterBlur = nullptr, *ActionFilterPixel = nullptr,
          *ActionFilterDraw = nullptr, *ActionViewConst = nullptr, *ActionSnapBrush = nullptr,
          *ActionSnapShape = nullptr, *ActionToolBrushGroup = nullptr, *ActionToolShapeGroup = nullptr,
          *ActionToolSelectGroup = nullptr, *ActionHelpDev = nullptr;
  // Menu rows that are not actions: the recent lists, the stored rulers and the window list's
  // separator.
  std::array<QAction*, 16> ReOpenItem{};
  std::array<QAction*, 8> ReOpenFolder{}, ReSaveFolder{};
  std::array<QAction*, kSnapSlots> SnapSlotItem{};
  QAction* MDIChildSepalate = nullptr;

  // Handlers of the actions above that do more than one call.
  void ActionFileTimelapseBeginExecute(TObject* Sender);
  void ActionFileTimelapseEndExecute(TObject* Sender);
  void ActionFileTabletSensitiveExecute(TObject* Sender);
  void ActionFileTabletMouseExecute(TObject* Sender);
  void ActionFileEnvExecute(TObject* Sender);
  void ActionEditCopyExecute(TObject* Sender);
  void ActionEditCopyMergedExecute(TObject* Sender);
  void ActionEditDeleteDraftExecute(TObject* Sender);
  void ActionSelectAntsExecute(TObject* Sender);
  void ActionSelectColorExecute(TObject* Sender);
  void ActionSelectSettingsExecute(TObject* Sender);
  // The selection display's next value (bit 0 ants, bit 1 colour) after the ants (colour false)
  // or the colour (true) command; values outside 1..3 stay.
  static int NextSelectShow(int current, bool colour);
  // A selection colour track bar's position as its stored opacity.
  static int SelectAlphaOf(double position);
  // Runs a filter of the given last-filter kind from the menu.
  void FilterActionExecute(int kind);
  // Monochrome (kind 8 luminance, 9 mean) and negative (10) on the active document, no dialog.
  void DirectFilter(int kind);
  void ActionViewOpenFitExecute(TObject* Sender);
  void ActionViewCMSExecute(TObject* Sender);
  void ActionViewCMSCMYKExecute(TObject* Sender);
  void ActionViewCMSSettingsExecute(TObject* Sender);
  void ActionViewRulerExecute(TObject* Sender);
  void ActionViewGridExecute(TObject* Sender);
  void ActionViewPixelGridExecute(TObject* Sender);
  void ActionViewBrushSizeExecute(TObject* Sender);
  void ActionViewLayerPreviewExecute(TObject* Sender);
  void ActionViewLayerPreviewSettingsExecute(TObject* Sender);
  void ActionViewOnionExecute(TObject* Sender);
  void AfterCMSMenu(TMDIChild* child);
  // The stored layer-preview place (row by row) and the dialog's radio index (column by column)
  // exchange by the same map.
  static int LayerPreviewRadio(int position);
  void ActionSnapOffExecute(TObject* Sender);
  void ActionSnapBrushParaExecute(TObject* Sender);
  // Brush snaps 2..5 and 7 (clearing the direction flag with a window) and 6 (keeping it).
  void SnapBrushExecute(int mode);
  void SnapShapeExecute(int mode);
  void ActionSnapDrawExecute(bool taper);
  void ColorPickerExecute(int type);
  void ActionColorShowLargeExecute(TObject* Sender);
  void ActionColorLockPaletteExecute(TObject* Sender);
  void ActionToolExecute(int index);
  void ActionWindowNewViewExecute(TObject* Sender);
  // Shows or hides tool window i of TabWindows() and remembers it.
  void ToggleToolWindow(int i);
  void ActionWindowTabSettingsExecute(TObject* Sender);
  void ActionWindowInitExecute(TObject* Sender);
  // The window-reset placement of the tool windows and the document windows, without asking.
  void PlaceToolWindows();
  void ActionWindowCanvasFixExecute(TObject* Sender);
  void ActionWindowThemeExecute(bool dark);
  void ActionHelpVersionExecute(TObject* Sender);
  void ActionHelpDevBenchExecute(TObject* Sender);
  void ActionHelpDevTestExecute(TObject* Sender);
  void ActionHelpDebugExecute(TObject* Sender);
  void ActionHelpMTExecute(TObject* Sender);
  // What the layer commands run first on the active document.
  void LayerPrelude();
  // Every command enabled again once a menu closes: the keys reach them between openings.
  void EnableCommandKeys();

  // ---- The Help menu's switches and the developer menu (app/frame/main_form_help.cpp) ----
  void BuildHelpMenu();
  void HelpLangExecute(int index);  // 0 automatic, 1 Japanese, 2 English, 3 Chinese
  void HelpThreadExecute(int count);  // 0 automatic
  void HelpMipmapExecute(int item);   // 0 off, 1..3 on with mode 0..2
  QAction *HelpLangAutoItem = nullptr, *HelpLangJapaneseItem = nullptr, *HelpLangEnglishItem = nullptr,
          *HelpLangChineseItem = nullptr;
  QAction *HelpDevBrushTestItem = nullptr, *HelpDevPenStroke = nullptr, *HelpDevPenTile = nullptr,
          *HelpDevSCItem = nullptr, *HelpDevDebugLayerItem = nullptr, *HelpDevDebugWMItem = nullptr,
          *HelpDevDebugStrokeRawItem = nullptr, *HelpDevDebugStrokeRegionItem = nullptr,
          *HelpDevDebugLastFragmentItem = nullptr, *HelpDevDebugLastStrokeItem = nullptr,
          *HelpDevMultiTouchEmu = nullptr;
  std::array<QAction*, 4> HelpDevMM{};
  QAction *HelpThreadAutoItem = nullptr, *HelpBrushUpdateDirty = nullptr, *HelpSaveVLPFastItem = nullptr,
          *HelpEventThreadItem = nullptr, *HelpGammaItem = nullptr, *HelpDebugViewItem = nullptr;
  std::array<QAction*, 6> HelpThreadItem{};  // 2, 4, 6, 8, 12, 16
  // The about box's seventh press: the developer submenu and the two hidden items show.
  void RevealDeveloperMenu();

  // ---- Menu state, set from scratch each time a menu drops down (app/frame/main_form_menu_state.cpp) ----
  void FileItemClick();
  void EditItemClick();
  void SelectItemClick();
  void FilterItemClick();
  void ViewItemClick();
  void SnapItemClick();
  void ColorItemClick();
  void ToolItemClick();
  void WindowItemClick();
  void HelpItemClick();
  void AfterSelectMenu();
  // The File, Edit, Select, Filter and Tool menus' first step on the active document.
  void MenuPrelude(bool end_liquify);
  // The Filter menu's item of a last-filter kind (1..25), null for any other.
  QAction* FilterKindItem(int kind) const;

 protected:
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void BuildMenus();
  void BuildStatusBar();
  void BuildTimers();
  // What the frame's own keys are read into and written from.
  TFrameSettingsTargets FrameTargets();
  // The new-document page's part of the close.
  void SaveNewFormConfig();
  void HideNewForm();
  // Every window's settings, the brush files, the recent lists, config.xml and label.xml.
  void SaveSettingsAtClose();
  // The document window of the frame that the user works in: the active one, or the one last
  // activated while a floating tool window holds the focus.
  QMdiSubWindow* ActiveSubWindow() const;
  // Resets the mouse, brush and key states of the active document's input.
  void ResetActiveInput();

  std::unique_ptr<CFrameGeometry> geometry_;
  bool firstPaintReported_ = false;
  bool framePainted_ = false;
  std::vector<std::function<void()>> afterFirstPaint_;
};

extern TMainForm* MainForm;

// The usable active document window's objects; null without one.
kelm::CDizovView* ActView();
kelm::CDizovUndo* ActUndo();
kelm::CDizovLayer* ActLayer();
kelm::CDizovEvent* ActEvent();

// The library's progress hooks.
void BeforeProgressFunc(bool allow_cancel);
void AfterProgressFunc();
void DisableCancelProgressFunc();

// Message id of kelm::S in the current message language.
std::wstring SS(int id);

// A caption without its bracketed accelerator ("Blur(&G)..." gives "Blur..."): the first "(" and
// the three characters after it go when the first ")" stands exactly three places after it.
QString RemoveKakko(const QString& caption);


// Runs every waiting event once and returns; never waits.
void ProcessMessages();

// The message-debugging switch of the developer menu (false at start), read by the pen routing
// and the document window's mouse handling; and "Show Window Message".
bool AppMessageDebug();
void SetAppMessageDebug(bool on);
bool ShowWindowMessage();
void SetShowWindowMessage(bool on);
// Pointer messages refused so far because a tablet pen was in proximity.
int PointerCanceledCount();
