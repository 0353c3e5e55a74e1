// The environment dialog and the command that drives it. The dialog's five pages hold the
// controls (named as the program's designers named them); the command fills them from the main
// configuration, the engine settings, the manager and the lock list, shows the dialog and, on
// OK, copies everything back and applies what must take effect at once.
//
// The dialog checks only the two folder names: a name that cannot be a folder disables OK.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "app/dialogs/modal_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class CMainConfig;

namespace kelm {
class CDizovSystem;
class CorvanManager;
}  // namespace kelm

class TFormEnv : public TModalDialog {
 public:
  explicit TFormEnv(QWidget* owner = nullptr);
  void FormActivate(shim::TObject* Sender) override;

  // Enables the controls that depend on others and checks the folder names: a thumbnail folder
  // name (while thumbnails go into a folder) or a backup folder name (while backups are on)
  // that cannot be a folder disables OK; only the thumbnail name says why.
  void UpdateControl();
  // Puts the default group names back into the eleven edits; no label changes by itself.
  void ButtonLabelInitClick();

  QTabWidget* PageControl;
  QStatusBar* StatusBar;
  // "保存"
  QCheckBox* CheckBoxThumb;
  QCheckBox* CheckBoxThumbFolder;
  QLineEdit* EditFolderThumb;
  QComboBox* ComboBoxLong;  // editable: "1024", "512", "256", "128"
  QCheckBox* CheckBoxText;
  QCheckBox* CheckBoxBackup;
  QLineEdit* EditFolderBackup;
  QCheckBox* CheckBoxAutoSave;
  QCheckBox* CheckBoxFontCaution;
  // "その他"
  QComboBox* ComboBoxTail;
  QSpinBox* UpDownFrameMarginX;
  QSpinBox* UpDownFrameMarginY;
  QComboBox* ComboBoxFrameMarginUnit;
  QCheckBox* CheckBoxSkipGrid;
  QCheckBox* CheckBoxLock;
  QLineEdit* EditLockUser;
  QLabel* LabelLockUser;
  QCheckBox* CheckBoxNavi;
  QCheckBox* CheckBoxFullPath;
  // "グループ名": EditPalette__, EditPaletteA ... EditPaletteJ
  std::array<QLineEdit*, 11> EditPalette;
  QPushButton* ButtonLabelInit;
  // "レイヤー": EditLayer1 ... EditLayer14
  std::array<QLineEdit*, 14> EditLayer;
  QCheckBox* CheckBoxPsdLayerOptimize;
  QCheckBox* CheckBoxLayerThumbMin;
  // "その他 2"
  QComboBox* ComboBoxRotDeg;  // "90", "45", "30", "15"
  QComboBox* ComboBoxDragType;
  QComboBox* ComboBoxDragDir;
  QCheckBox* CheckBoxRightSpoit;
  QCheckBox* CheckBoxMultiTouchRot;
  QCheckBox* CheckBoxSingleTouchPaint;
  QCheckBox* CheckBoxLayerUndo;
  QCheckBox* CheckBoxWheelDir;
};

// What the environment command works on, and the frame's services it calls.
struct TEnvCommand {
  CMainConfig* config = nullptr;
  kelm::CDizovSystem* system = nullptr;
  kelm::CorvanManager* manager = nullptr;
  bool* fileLock = nullptr;              // the lock list's switch
  std::wstring* fileLockUser = nullptr;  // and user name
  bool started = true;                   // start-up has finished
  bool documentOpen = false;             // some document window is open
  bool documentActive = false;           // a document window is active
  std::function<void()> updateViewDirty;    // redraw the active document's whole view
  std::function<void()> naviResize;         // the navigator follows
  std::function<void()> setActiveTool;      // the toolbar re-applies its tool
  std::function<void()> updatePaletteCombo; // the palette window's group list
  // Wait cursor, every layer of every open document rebuilds its thumbnail, the layer window
  // refreshes.
  std::function<void()> rebuildThumbnails;
};

// The dialog from the current values; after OK, the values back from it with their immediate
// effects, in the command's order.
void EnvCopyIn(TFormEnv& form, const TEnvCommand& command);
void EnvApply(const TFormEnv& form, const TEnvCommand& command);

// TMainForm::ActionFileEnvExecute: the dialog runs through its modal seam (ShowModal).
void ActionFileEnvExecute(TFormEnv& form, const TEnvCommand& command);

// The dialog, created once at start with the other forms.
extern TFormEnv* FormEnv;
