/*
 * Builds the environment settings dialog and moves values between its controls and the program's
 * settings. ActionFileEnvExecute drives it: EnvCopyIn fills the controls, the dialog runs modally,
 * and EnvApply writes them back on OK, so a cancelled dialog changes no setting. The values live
 * in the main configuration, the system object, the manager and an optional file lock, all reached
 * through TEnvCommand, whose callbacks refresh the rest of the program. Combo boxes are mostly
 * stored by index, so the order of their items is part of the stored format.
 */
#include "app/form_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "app/main_config.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"

namespace {

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
std::wstring W(const QString& s) { return s.toStdWString(); }

QCheckBox* Check(QWidget* parent, const char* name) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  return box;
}

QLineEdit* Edit(QWidget* parent, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

QComboBox* Combo(QWidget* parent, const char* name, const QStringList& items) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  combo->addItems(items);
  return combo;
}

QSpinBox* UpDown(QWidget* parent, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  // Stored margins are taken as they are; the stand-in must not change them on the way through.
  spin->setRange(INT_MIN, INT_MAX);
  return spin;
}

// The rotation steps in the order of the dialog's list.
constexpr int kRotDeg[] = {90, 45, 30, 15};

// Anything not in the list falls to item 0, which is 90 degrees, so the loop need not test that
// item. A stored 60 shows as 90 and becomes 90 on OK.
int RotDegItem(int degrees) {
  for (int i = 3; i >= 1; --i) {
    if (kRotDeg[i] == degrees) return i;
  }
  return 0;
}

// The whole text as a decimal int, or false.
bool ParseInt(const QString& text, int* value) {
  const std::string s = text.toStdString();
  const char* end = s.data() + s.size();
  const auto [p, ec] = std::from_chars(s.data(), end, *value);
  // All the text must be used: "256px" and " 256" fail, as do an empty text and a number too large
  // for int. The value may have been written even then ("256px" leaves 256), so use it just on
  // true.
  return ec == std::errc() && p == end && !s.empty();
}

}  // namespace

TFormEnv* FormEnv = nullptr;

TFormEnv::TFormEnv(QWidget* owner) : shim::FormBase<QWidget>(owner) {
  setObjectName("FormEnv");
  CheckBoxThumb = Check(this, "CheckBoxThumb");
  CheckBoxThumbFolder = Check(this, "CheckBoxThumbFolder");
  EditFolderThumb = Edit(this, "EditFolderThumb");
  EditFolderThumb->setText("_thumb_");
  ComboBoxLong = Combo(this, "ComboBoxLong", {"1024", "512", "256", "128"});
  // Editable, so widths outside the four items can be typed; EnvApply checks the text.
  ComboBoxLong->setEditable(true);
  CheckBoxText = Check(this, "CheckBoxText");
  CheckBoxBackup = Check(this, "CheckBoxBackup");
  EditFolderBackup = Edit(this, "EditFolderBackup");
  EditFolderBackup->setText("_backup_");
  CheckBoxAutoSave = Check(this, "CheckBoxAutoSave");
  CheckBoxFontCaution = Check(this, "CheckBoxFontCaution");
  ComboBoxTail = Combo(this, "ComboBoxTail",
                       {QString::fromUtf8("現在のブラシ設定のまま消しゴムモード"),
                        QString::fromUtf8("一時的に消しゴムツールに切り替える")});
  UpDownFrameMarginX = UpDown(this, "UpDownFrameMarginX");
  UpDownFrameMarginY = UpDown(this, "UpDownFrameMarginY");
  ComboBoxFrameMarginUnit = Combo(this, "ComboBoxFrameMarginUnit", {"mm", "pixel"});
  CheckBoxSkipGrid = Check(this, "CheckBoxSkipGrid");
  CheckBoxLock = Check(this, "CheckBoxLock");
  EditLockUser = Edit(this, "EditLockUser");
  LabelLockUser = new QLabel(QString::fromUtf8("ロックユーザー名"), this);
  LabelLockUser->setObjectName("LabelLockUser");
  CheckBoxNavi = Check(this, "CheckBoxNavi");
  CheckBoxFullPath = Check(this, "CheckBoxFullPath");
  for (int i = 0; i < int(EditPalette.size()); ++i) {
    // Field 0 gets the suffix "__" and the others a letter: i = 1 gives "EditPaletteA", i = 2
    // "EditPaletteB".
    const QString group = i == 0 ? QString("__") : QString(QChar('A' + i - 1));
    EditPalette[i] = Edit(this, "EditPalette" + group);
  }
  ButtonLabelInit = new QPushButton(this);
  ButtonLabelInit->setObjectName("ButtonLabelInit");
  QObject::connect(ButtonLabelInit, &QPushButton::clicked, this,
                   [this] { ButtonLabelInitClick(); });
  for (int i = 0; i < int(EditLayer.size()); ++i) {
    EditLayer[i] = Edit(this, "EditLayer" + QString::number(i + 1));
  }
  CheckBoxPsdLayerOptimize = Check(this, "CheckBoxPsdLayerOptimize");
  CheckBoxLayerThumbMin = Check(this, "CheckBoxLayerThumbMin");
  // These items must keep the order of kRotDeg, which turns the index into degrees and back.
  ComboBoxRotDeg = Combo(this, "ComboBoxRotDeg", {"90", "45", "30", "15"});
  ComboBoxDragType = Combo(
      this, "ComboBoxDragType",
      {QString::fromUtf8("固定ズーム"), QString::fromUtf8("スムーズズーム"), QString::fromUtf8("無効")});
  ComboBoxDragDir = Combo(this, "ComboBoxDragDir",
                          {QString::fromUtf8("上下にドラッグ"), QString::fromUtf8("左右にドラッグ")});
  CheckBoxRightSpoit = Check(this, "CheckBoxRightSpoit");
  CheckBoxMultiTouchRot = Check(this, "CheckBoxMultiTouchRot");
  CheckBoxSingleTouchPaint = Check(this, "CheckBoxSingleTouchPaint");
  CheckBoxLayerUndo = Check(this, "CheckBoxLayerUndo");
  CheckBoxWheelDir = Check(this, "CheckBoxWheelDir");
}

// Resets the text fields and not the configuration, so the defaults take effect on OK and are
// dropped on cancel.
void TFormEnv::ButtonLabelInitClick() {
  for (int i = 0; i < int(EditPalette.size()); ++i) {
    EditPalette[i]->setText(Q(CMainConfig::PaletteLabelDefault(i)));
  }
}

// Needs config, system and manager to be set, as they are used without a test; the two lock
// pointers may be null.
void EnvCopyIn(TFormEnv& f, const TEnvCommand& c) {
  const CMainConfig& m = *c.config;
  const kelm::CDizovSystem& s = *c.system;
  f.CheckBoxThumb->setChecked(m.thumbSave);
  f.CheckBoxThumbFolder->setChecked(m.thumbFolder);
  f.EditFolderThumb->setText(Q(m.thumbFolderName));
  // Set as text and not by index, so a stored width such as 300, which is not in the list, is
  // shown unchanged.
  f.ComboBoxLong->setEditText(QString::number(m.thumbWidth));
  f.CheckBoxText->setChecked(m.textFile);
  f.UpdateControl();
  f.CheckBoxBackup->setChecked(m.autoBackup);
  f.EditFolderBackup->setText(Q(m.autoBackupFolderName));
  f.CheckBoxAutoSave->setChecked(m.autoSave);
  f.CheckBoxFontCaution->setChecked(m.fontCaution);
  f.UpdateControl();

  f.ComboBoxTail->setCurrentIndex(m.tailMode);
  f.UpDownFrameMarginX->setValue(s.frameMarginX);
  f.UpDownFrameMarginY->setValue(s.frameMarginY);
  f.ComboBoxFrameMarginUnit->setCurrentIndex(s.frameMarginUnit);
  f.CheckBoxSkipGrid->setChecked(s.skipGrid);

  // A document's lock is never taken or released under another user while it is open.
  const bool lockEditable = !c.documentOpen;
  f.CheckBoxLock->setEnabled(lockEditable);
  f.EditLockUser->setEnabled(lockEditable);
  f.LabelLockUser->setEnabled(lockEditable);
  // Without a lock pointer the control keeps its earlier state, and EnvApply likewise writes
  // nothing back.
  if (c.fileLock != nullptr) f.CheckBoxLock->setChecked(*c.fileLock);
  if (c.fileLockUser != nullptr) f.EditLockUser->setText(Q(*c.fileLockUser));

  f.CheckBoxNavi->setChecked(m.naviHQ);
  f.CheckBoxFullPath->setChecked(m.displayFullPath);
  for (size_t i = 0; i < f.EditPalette.size(); ++i) f.EditPalette[i]->setText(Q(m.paletteLabel[i]));
  for (size_t i = 0; i < f.EditLayer.size(); ++i) f.EditLayer[i]->setText(Q(m.layerName[i]));
  f.CheckBoxPsdLayerOptimize->setChecked(m.psdLayerOptimize);
  f.CheckBoxLayerThumbMin->setChecked(s.layerThumbMin);

  f.ComboBoxRotDeg->setCurrentIndex(RotDegItem(s.viewRotDeg));
  f.ComboBoxDragType->setCurrentIndex(s.dragZoomType);
  f.ComboBoxDragDir->setCurrentIndex(s.dragZoomDir);
  f.CheckBoxRightSpoit->setChecked(s.rightSpoit);
  f.CheckBoxMultiTouchRot->setChecked(c.manager->GetMultiTouchRotate());
  f.CheckBoxSingleTouchPaint->setChecked(c.manager->GetSingleTouchPaint());
  f.CheckBoxLayerUndo->setChecked(s.undoLayerVisible);
  f.CheckBoxWheelDir->setChecked(s.wheelInvert);
}

// Writes the controls back in an order that matters: the callbacks run between the assignments and
// may read settings, so what a callback depends on has to be stored before it is called.
void EnvApply(const TFormEnv& f, const TEnvCommand& c) {
  CMainConfig& m = *c.config;
  kelm::CDizovSystem& s = *c.system;
  m.thumbSave = f.CheckBoxThumb->isChecked();
  m.thumbFolder = f.CheckBoxThumbFolder->isChecked();
  m.thumbFolderName = W(f.EditFolderThumb->text());
  m.textFile = f.CheckBoxText->isChecked();
  m.autoBackup = f.CheckBoxBackup->isChecked();
  m.autoBackupFolderName = W(f.EditFolderBackup->text());
  m.autoSave = f.CheckBoxAutoSave->isChecked();
  m.fontCaution = f.CheckBoxFontCaution->isChecked();
  m.tailMode = f.ComboBoxTail->currentIndex();
  // Taken even while disabled: they still show the values they were given.
  if (c.fileLock != nullptr) *c.fileLock = f.CheckBoxLock->isChecked();
  if (c.fileLockUser != nullptr) *c.fileLockUser = W(f.EditLockUser->text());
  m.naviHQ = f.CheckBoxNavi->isChecked();
  m.displayFullPath = f.CheckBoxFullPath->isChecked();
  s.frameMarginX = f.UpDownFrameMarginX->value();
  s.frameMarginY = f.UpDownFrameMarginY->value();
  s.frameMarginUnit = f.ComboBoxFrameMarginUnit->currentIndex();
  s.skipGrid = f.CheckBoxSkipGrid->isChecked();
  const int rot = f.ComboBoxRotDeg->currentIndex();
  // With no item selected the index is -1 and the stored step stays as it was.
  if (rot >= 0 && rot <= 3) s.viewRotDeg = kRotDeg[rot];
  s.dragZoomType = f.ComboBoxDragType->currentIndex();
  s.dragZoomDir = f.ComboBoxDragDir->currentIndex();
  s.rightSpoit = f.CheckBoxRightSpoit->isChecked();
  c.manager->SetMultiTouchRotate(f.CheckBoxMultiTouchRot->isChecked());
  c.manager->SetSingleTouchPaint(f.CheckBoxSingleTouchPaint->isChecked());
  s.undoLayerVisible = f.CheckBoxLayerUndo->isChecked();
  s.wheelInvert = f.CheckBoxWheelDir->isChecked();
  int width = 0;
  // Text that is not a whole number keeps the old width; a number is brought into 1 to 2048, so
  // 5000 becomes 2048 and 0 becomes 1.
  if (ParseInt(f.ComboBoxLong->currentText(), &width)) m.thumbWidth = std::clamp(width, 1, 2048);

  // The view and navigator refresh just for an active document, after the frame margins, grid and
  // navigator quality above are stored. Each callback may be left empty.
  if (c.documentActive) {
    if (c.updateViewDirty) c.updateViewDirty();
    if (c.naviResize) c.naviResize();
  }
  if (c.setActiveTool) c.setActiveTool();
  for (size_t i = 0; i < f.EditPalette.size(); ++i) m.paletteLabel[i] = W(f.EditPalette[i]->text());
  // Comes after the loop that stores the labels, so the combo box can be rebuilt from the new
  // ones.
  if (c.updatePaletteCombo) c.updatePaletteCombo();
  for (size_t i = 0; i < f.EditLayer.size(); ++i) m.layerName[i] = W(f.EditLayer[i]->text());
  m.psdLayerOptimize = f.CheckBoxPsdLayerOptimize->isChecked();
  s.layerThumbMin = f.CheckBoxLayerThumbMin->isChecked();
}

// Does nothing until the program has started. After the dialog it rebuilds the layer thumbnails if
// their setting changed.
void ActionFileEnvExecute(TFormEnv& form, const TEnvCommand& c) {
  if (!c.started) return;
  EnvCopyIn(form, c);
  // Remembered before EnvApply can overwrite it. After a cancel both values are equal, so the
  // rebuild is skipped without a separate test.
  const bool thumbMin = c.system->layerThumbMin;
  if (form.ShowModal() == shim::mrOk) EnvApply(form, c);
  if (c.system->layerThumbMin != thumbMin && c.rebuildThumbnails) c.rebuildThumbnails();
}
