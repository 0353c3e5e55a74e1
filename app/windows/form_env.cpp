/*
 * Builds the settings dialog and moves values between its controls and the program's settings
 * objects. ActionFileEnvExecute drives one run: EnvCopyIn fills the controls, the dialog runs
 * modally, and EnvApply writes the controls back if it ended with OK. Nothing in the settings
 * changes while the dialog is open, so Cancel needs no undo. UpdateControl is the one place that
 * decides which dependent controls and the OK button are enabled; it runs on toggles, on key
 * releases and after the controls are filled. Most list boxes store their item position as the
 * setting, so the order of their items is part of the stored format.
 */
#include "app/windows/form_env.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "app/dialogs/dialog_controls.h"
#include "app/frame/main_config.h"
#include "app/translation/window_text.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "kelm/base/filepath.h"
#include "platform/control_events.h"

namespace {

// The settings hold wide strings and the controls hold QString; Q and W convert at that border,
// one for each direction.
QString Q(const std::wstring& s) { return QString::fromStdWString(s); }
std::wstring W(const QString& s) { return s.toStdWString(); }

QCheckBox* Check(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  return box;
}

// Plain text format keeps a caption with angle brackets from being read as rich text.
QLabel* EnvLabel(QWidget* parent, const char* name, const char* caption) {
  auto* label = new QLabel(QString::fromUtf8(caption), parent);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

QGroupBox* EnvGroup(QWidget* parent, const char* name, const char* caption) {
  auto* box = new QGroupBox(QString::fromUtf8(caption), parent);
  box->setObjectName(name);
  return box;
}

// One page of the page control.
QWidget* EnvPage(QTabWidget* pages, const char* name, const char* caption) {
  // Tabs appear in the order of these calls, since addTab appends.
  auto* page = new QWidget(pages);
  page->setObjectName(name);
  pages->addTab(page, QString::fromUtf8(caption));
  return page;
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

// A new QSpinBox accepts 0 to 99; without the wider range a stored 150 would show as 99 and be
// written back as 99 on OK.
QSpinBox* UpDown(QWidget* parent, const char* name) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  // Stored margins are taken as they are; the stand-in must not change them on the way through.
  spin->setRange(INT_MIN, INT_MAX);
  return spin;
}

// The rotation steps in the order of the dialog's list.
constexpr int kRotDeg[] = {90, 45, 30, 15};

// Searches items 3 to 1 and falls back to item 0, so 30 gives 2 while both 90 and an unlisted 60
// give 0. An unlisted step therefore shows as 90, and OK stores 90.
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
  // Requiring p to reach the end rejects "12px"; from_chars itself rejects an empty text, a
  // leading space or plus sign, and a number too large for int. On those last failures the value
  // is left untouched.
  return ec == std::errc() && p == end && !s.empty();
}

}  // namespace

TFormEnv* FormEnv = nullptr;

// The texts and checks set while building are starting values that EnvCopyIn replaces. The
// pointers have no initial values in the class, so UpdateControl must not run until the controls
// it reads exist; the signals are connected at the end for that reason.
TFormEnv::TFormEnv(QWidget* owner) : TModalDialog(owner) {
  setObjectName("FormEnv");
  setWindowTitle(QString::fromUtf8("環境設定"));
  PageControl = new QTabWidget(this);
  PageControl->setObjectName("PageControl");
  StatusBar = MakeStatusBar(this, "StatusBar");

  // "保存"
  QWidget* save = EnvPage(PageControl, "TabSheetSave", "保存");
  auto* saveLayout = new QVBoxLayout(save);
  QGroupBox* thumb = EnvGroup(save, "GroupBoxThumb", "自動サムネイル生成 (vlp/vli 形式保存時)");
  CheckBoxThumb = Check(thumb, "CheckBoxThumb", "サムネイルを自動生成する");
  CheckBoxThumbFolder = Check(thumb, "CheckBoxThumbFolder", "フォルダを作成し保存");
  CheckBoxThumbFolder->setChecked(true);
  EditFolderThumb = Edit(thumb, "EditFolderThumb");
  EditFolderThumb->setText("_thumb_");
  ComboBoxLong = Combo(thumb, "ComboBoxLong", {"1024", "512", "256", "128"});
  // The four sizes are suggestions: any text can be typed, and EnvApply decides what to do with
  // it.
  ComboBoxLong->setEditable(true);
  ComboBoxLong->setEditText("256");
  auto* thumbGrid = new QGridLayout(thumb);
  thumbGrid->addWidget(CheckBoxThumb, 0, 0, 1, 4);
  thumbGrid->addWidget(CheckBoxThumbFolder, 1, 0, 1, 2);
  thumbGrid->addWidget(EnvLabel(thumb, "LabelFolder", "フォルダ名"), 1, 2);
  thumbGrid->addWidget(EditFolderThumb, 1, 3);
  thumbGrid->addWidget(EnvLabel(thumb, "LabelLong", "縦横の最大"), 2, 0);
  thumbGrid->addWidget(ComboBoxLong, 2, 1);
  thumbGrid->addWidget(EnvLabel(thumb, "LabelPixel", "pixel"), 2, 2);
  saveLayout->addWidget(thumb);
  QGroupBox* text = EnvGroup(save, "GroupBoxText", "テキストの自動保存 (vlp/vli形式保存時)");
  CheckBoxText = Check(text, "CheckBoxText", "テキストオブジェクトの文字列をファイル保存");
  (new QVBoxLayout(text))->addWidget(CheckBoxText);
  saveLayout->addWidget(text);
  QGroupBox* backup = EnvGroup(save, "GroupBoxBackup", "自動バックアップ (vlp/vli 形式保存時)");
  CheckBoxBackup = Check(backup, "CheckBoxBackup", "上書き前にバックアップを作る");
  EditFolderBackup = Edit(backup, "EditFolderBackup");
  EditFolderBackup->setText("_backup_");
  auto* backupGrid = new QGridLayout(backup);
  backupGrid->addWidget(CheckBoxBackup, 0, 0, 1, 2);
  backupGrid->addWidget(EnvLabel(backup, "LabelFolderBackup", "フォルダ名"), 1, 0);
  backupGrid->addWidget(EditFolderBackup, 1, 1);
  saveLayout->addWidget(backup);
  QGroupBox* autoSave = EnvGroup(save, "GroupBoxAutoSave", "オートセーブ");
  CheckBoxAutoSave = Check(autoSave, "CheckBoxAutoSave", "オートセーブ機能を有効にする");
  (new QVBoxLayout(autoSave))->addWidget(CheckBoxAutoSave);
  saveLayout->addWidget(autoSave);
  saveLayout->addStretch(1);

  // "グループ名"
  QWidget* group = EnvPage(PageControl, "TabSheetGroup", "グループ名");
  auto* groupGrid = new QGridLayout(group);
  groupGrid->addWidget(EnvLabel(group, "LabelPalette", "パレット"), 0, 0, 1, 2);
  for (int i = 0; i < int(EditPalette.size()); ++i) {
    // Entry 0 is the group without a letter, and entries 1 to 10 become A to J. For i = 3 the
    // character is 'A' + 2, giving the object name "EditPaletteC".
    const QString name = i == 0 ? QString("__") : QString(QChar('A' + i - 1));
    EditPalette[i] = Edit(group, "EditPalette" + name);
    const QString caption = i == 0 ? QString("--") : name;
    // The temporary byte arrays live until the call ends, which is enough because EnvLabel copies
    // both strings. Row i + 1 leaves row 0 to the heading.
    groupGrid->addWidget(EnvLabel(group, ("LabelPalette" + name).toLatin1().constData(), caption.toLatin1().constData()),
                         i + 1, 0);
    groupGrid->addWidget(EditPalette[i], i + 1, 1);
  }
  ButtonLabelInit = new QPushButton(QString::fromUtf8("初期化"), group);
  ButtonLabelInit->setObjectName("ButtonLabelInit");
  QObject::connect(ButtonLabelInit, &QPushButton::clicked, this, [this] { ButtonLabelInitClick(); });
  groupGrid->addWidget(ButtonLabelInit, int(EditPalette.size()) + 1, 1, Qt::AlignRight);
  // The edits fill rows 1 to 11 and the button row 12; the empty row 13 takes the spare height.
  groupGrid->setRowStretch(int(EditPalette.size()) + 2, 1);

  // "レイヤー"
  QWidget* layer = EnvPage(PageControl, "TabSheetLayer", "レイヤー");
  auto* layerLayout = new QVBoxLayout(layer);
  QGroupBox* names = EnvGroup(layer, "GroupBoxLayer", "レイヤー名の候補");
  auto* namesGrid = new QGridLayout(names);
  for (int i = 0; i < int(EditLayer.size()); ++i) {
    EditLayer[i] = Edit(names, "EditLayer" + QString::number(i + 1));
    // Two columns, filled row by row: i = 5 is EditLayer6 in row 2, column 1.
    namesGrid->addWidget(EditLayer[i], i / 2, i % 2);
  }
  layerLayout->addWidget(names);
  CheckBoxPsdLayerOptimize =
      Check(layer, "CheckBoxPsdLayerOptimize", "PSDファイル読み込み時、レイヤーのbppを最適化する");
  CheckBoxLayerThumbMin = Check(layer, "CheckBoxLayerThumbMin", "描画されている範囲をサムネイル表示");
  layerLayout->addWidget(CheckBoxPsdLayerOptimize);
  layerLayout->addWidget(CheckBoxLayerThumbMin);
  layerLayout->addStretch(1);

  // "その他"
  QWidget* other = EnvPage(PageControl, "TabSheetOther", "その他");
  auto* otherLayout = new QVBoxLayout(other);
  otherLayout->addWidget(EnvLabel(other, "LabelFrame", "枠線オブジェクトの間隔 (フレーム分割)"));
  UpDownFrameMarginX = UpDown(other, "UpDownFrameMarginX");
  UpDownFrameMarginY = UpDown(other, "UpDownFrameMarginY");
  // The item position is stored as frameMarginUnit: 0 for mm, 1 for pixel.
  ComboBoxFrameMarginUnit = Combo(other, "ComboBoxFrameMarginUnit", {"mm", "pixel"});
  auto* margins = new QHBoxLayout;
  margins->addWidget(EnvLabel(other, "LabelLeftRight", "左右"));
  margins->addWidget(UpDownFrameMarginX);
  margins->addWidget(EnvLabel(other, "LabelUpDown", "上下"));
  margins->addWidget(UpDownFrameMarginY);
  margins->addWidget(EnvLabel(other, "LabelUnit", "単位"));
  margins->addWidget(ComboBoxFrameMarginUnit);
  margins->addStretch(1);
  otherLayout->addLayout(margins);
  CheckBoxSkipGrid = Check(other, "CheckBoxSkipGrid", "ブラシスナップ中はグリッドを表示しない");
  CheckBoxNavi = Check(other, "CheckBoxNavi", "ナビゲータを常に高品質表示 (高負荷)");
  CheckBoxFullPath = Check(other, "CheckBoxFullPath", "フルパスを表示する (キャンバスウィンドウ)");
  CheckBoxLock = Check(other, "CheckBoxLock", "ファイルのロック機構を有効にする");
  LabelLockUser = EnvLabel(other, "LabelLockUser", "ロックユーザー名");
  EditLockUser = Edit(other, "EditLockUser");
  CheckBoxFontCaution = Check(other, "CheckBoxFontCaution", "存在しないフォントを使用時の警告 (VLPファイル)");
  for (QWidget* w : {static_cast<QWidget*>(CheckBoxSkipGrid), static_cast<QWidget*>(CheckBoxNavi),
                     static_cast<QWidget*>(CheckBoxFullPath), static_cast<QWidget*>(CheckBoxLock)})
    otherLayout->addWidget(w);
  auto* lock = new QHBoxLayout;
  lock->addSpacing(16);
  lock->addWidget(LabelLockUser);
  lock->addWidget(EditLockUser, 1);
  otherLayout->addLayout(lock);
  otherLayout->addWidget(CheckBoxFontCaution);
  otherLayout->addStretch(1);

  // "その他 2"
  QWidget* other2 = EnvPage(PageControl, "TabSheetOther2", "その他 2");
  auto* other2Grid = new QGridLayout(other2);
  ComboBoxTail = Combo(other2, "ComboBoxTail", {Q(EnvStr(3)), Q(EnvStr(4))});
  // These items must stay in the order of kRotDeg, which turns a position back into degrees.
  ComboBoxRotDeg = Combo(other2, "ComboBoxRotDeg", {"90", "45", "30", "15"});
  // The third item uses string 9, so the string numbers are not consecutive. What is stored is the
  // position, 0 to 2, not the string number.
  ComboBoxDragType = Combo(other2, "ComboBoxDragType", {Q(EnvStr(5)), Q(EnvStr(6)), Q(EnvStr(9))});
  ComboBoxDragDir = Combo(other2, "ComboBoxDragDir", {Q(EnvStr(7)), Q(EnvStr(8))});
  other2Grid->addWidget(EnvLabel(other2, "LabelTail", "テールスイッチ"), 0, 0);
  other2Grid->addWidget(ComboBoxTail, 0, 1, 1, 2);
  other2Grid->addWidget(EnvLabel(other2, "LabelRotDeg", "表示の回転角度"), 1, 0);
  other2Grid->addWidget(ComboBoxRotDeg, 1, 1);
  other2Grid->addWidget(EnvLabel(other2, "LabelDeg", "度"), 1, 2);
  other2Grid->addWidget(EnvLabel(other2, "LabelDragZoom", "ドラッグズーム"), 2, 0);
  other2Grid->addWidget(ComboBoxDragType, 2, 1);
  other2Grid->addWidget(ComboBoxDragDir, 2, 2);
  CheckBoxRightSpoit = Check(other2, "CheckBoxRightSpoit", "右ボタンでのスポイト");
  CheckBoxMultiTouchRot = Check(other2, "CheckBoxMultiTouchRot", "マルチタッチ時の回転操作");
  CheckBoxSingleTouchPaint = Check(other2, "CheckBoxSingleTouchPaint", "指先でのキャンバス編集");
  CheckBoxLayerUndo = Check(other2, "CheckBoxLayerUndo", "レイヤーの表示・非表示を取り消し対象にする");
  CheckBoxWheelDir = Check(other2, "CheckBoxWheelDir", "マウスホイールの方向を反転 (手前が縮小表示)");
  // Rows 0 to 2 hold the lists; the five boxes take rows 3 to 7, and the stretch goes to row 8.
  int row = 3;
  for (QCheckBox* box :
       {CheckBoxRightSpoit, CheckBoxMultiTouchRot, CheckBoxSingleTouchPaint, CheckBoxLayerUndo, CheckBoxWheelDir})
    other2Grid->addWidget(box, row++, 0, 1, 3);
  other2Grid->setRowStretch(row, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl, 1);
  AddButtons(layout);
  layout->addWidget(StatusBar);
  FitClient(this, 323, 377);

  QObject::connect(CheckBoxThumb, &QCheckBox::toggled, this, [this] { UpdateControl(); });
  QObject::connect(CheckBoxBackup, &QCheckBox::toggled, this, [this] { UpdateControl(); });
  QObject::connect(CheckBoxThumbFolder, &QCheckBox::toggled, this, [this] {
    // Must come before the message below, because UpdateControl rewrites the status bar and would
    // wipe it.
    UpdateControl();
    // Where the thumbnails go.
    StatusBar->showMessage(Q(EnvStr(CheckBoxThumbFolder->isChecked() ? 1 : 2)));
  });
  // Rechecks the name as it is typed. Text set by code releases no key, so whoever sets it that
  // way has to call UpdateControl afterwards.
  shim::OnKeyUp(EditFolderThumb, [this](uint16_t) { UpdateControl(); });
  shim::OnKeyUp(EditFolderBackup, [this](uint16_t) { UpdateControl(); });
}

void TFormEnv::FormActivate(shim::TObject*) { FocusOk(); }

// Derives everything from the current state of the controls, so it can be called at any time after
// construction and any number of times.
void TFormEnv::UpdateControl() {
  const bool thumb = CheckBoxThumb->isChecked();
  const bool folder = CheckBoxThumbFolder->isChecked();
  CheckBoxThumbFolder->setEnabled(thumb);
  ComboBoxLong->setEnabled(thumb);
  EditFolderThumb->setEnabled(thumb && folder);
  // The name is checked whether thumbnails are on or not: it is stored either way.
  bool ok = true;
  if (folder) ok = kelm::IsGoodFilename(W(EditFolderThumb->text()));
  // Written before the backup name is looked at, so the message speaks of the thumbnail name
  // alone. An empty text clears an earlier message.
  StatusBar->showMessage(ok ? QString() : Q(EnvStr(0)));
  const bool backup = CheckBoxBackup->isChecked();
  EditFolderBackup->setEnabled(backup);
  // Testing ok first keeps a good backup name from overriding a bad thumbnail name.
  if (backup && ok) ok = kelm::IsGoodFilename(W(EditFolderBackup->text()));
  BitBtnOk->setEnabled(ok);
}

void TFormEnv::ButtonLabelInitClick() {
  for (int i = 0; i < int(EditPalette.size()); ++i) {
    // Fills the edits only; the labels reach the configuration through EnvApply, so Cancel drops
    // the reset.
    EditPalette[i]->setText(Q(CMainConfig::PaletteLabelDefault(i)));
  }
}

// The config, system and manager pointers are used without a test and must be set; the two lock
// pointers may be null. Changing a check box here fires its toggled signal, so UpdateControl may
// run while the page is only half filled.
void EnvCopyIn(TFormEnv& f, const TEnvCommand& c) {
  const CMainConfig& m = *c.config;
  const kelm::CDizovSystem& s = *c.system;
  f.CheckBoxThumb->setChecked(m.thumbSave);
  f.CheckBoxThumbFolder->setChecked(m.thumbFolder);
  f.EditFolderThumb->setText(Q(m.thumbFolderName));
  // Set as text rather than by position, because the stored width need not be one of the listed
  // sizes.
  f.ComboBoxLong->setEditText(QString::number(m.thumbWidth));
  f.CheckBoxText->setChecked(m.textFile);
  f.UpdateControl();
  f.CheckBoxBackup->setChecked(m.autoBackup);
  f.EditFolderBackup->setText(Q(m.autoBackupFolderName));
  f.CheckBoxAutoSave->setChecked(m.autoSave);
  f.CheckBoxFontCaution->setChecked(m.fontCaution);
  // Needed although the toggles call it too: a check box that already had the right state sends no
  // signal, and the backup name is set after its box. It also replaces the folder message left by
  // the thumbnail toggle.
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
  // With a null pointer the control keeps what it showed before.
  if (c.fileLock != nullptr) f.CheckBoxLock->setChecked(*c.fileLock);
  if (c.fileLockUser != nullptr) f.EditLockUser->setText(Q(*c.fileLockUser));

  f.CheckBoxNavi->setChecked(m.naviHQ);
  f.CheckBoxFullPath->setChecked(m.displayFullPath);
  // The configuration must have an entry for each of the eleven group edits, and likewise for the
  // fourteen layer names below.
  for (size_t i = 0; i < f.EditPalette.size(); ++i) f.EditPalette[i]->setText(Q(m.paletteLabel[i]));
  for (size_t i = 0; i < f.EditLayer.size(); ++i) f.EditLayer[i]->setText(Q(m.layerName[i]));
  f.CheckBoxPsdLayerOptimize->setChecked(m.psdLayerOptimize);
  f.CheckBoxLayerThumbMin->setChecked(s.layerThumbMin);

  f.ComboBoxRotDeg->setCurrentIndex(RotDegItem(s.viewRotDeg));
  f.ComboBoxDragType->setCurrentIndex(s.dragZoomType);
  f.ComboBoxDragDir->setCurrentIndex(s.dragZoomDir);
  f.CheckBoxRightSpoit->setChecked(s.rightSpoit);
  // The two touch switches belong to the manager, not to the engine settings, so they go through
  // its getters here and its setters in EnvApply.
  f.CheckBoxMultiTouchRot->setChecked(c.manager->GetMultiTouchRotate());
  f.CheckBoxSingleTouchPaint->setChecked(c.manager->GetSingleTouchPaint());
  f.CheckBoxLayerUndo->setChecked(s.undoLayerVisible);
  f.CheckBoxWheelDir->setChecked(s.wheelInvert);
}

// The view settings are stored before the redraw callbacks run, so that these find the new values.
// Each callback may be empty and is then skipped.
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
  // A list without a selection reports -1, which must not index kRotDeg; the old step then stays.
  if (rot >= 0 && rot <= 3) s.viewRotDeg = kRotDeg[rot];
  s.dragZoomType = f.ComboBoxDragType->currentIndex();
  s.dragZoomDir = f.ComboBoxDragDir->currentIndex();
  s.rightSpoit = f.CheckBoxRightSpoit->isChecked();
  c.manager->SetMultiTouchRotate(f.CheckBoxMultiTouchRot->isChecked());
  c.manager->SetSingleTouchPaint(f.CheckBoxSingleTouchPaint->isChecked());
  s.undoLayerVisible = f.CheckBoxLayerUndo->isChecked();
  s.wheelInvert = f.CheckBoxWheelDir->isChecked();
  int width = 0;
  // A typed "5000" is stored as 2048 and "0" as 1, while "abc" leaves the old width. This lenient
  // handling is why the size does not take part in enabling OK.
  if (ParseInt(f.ComboBoxLong->currentText(), &width)) m.thumbWidth = std::clamp(width, 1, 2048);

  if (c.documentActive) {
    if (c.updateViewDirty) c.updateViewDirty();
    if (c.naviResize) c.naviResize();
  }
  // Runs with or without an active document, unlike the two view callbacks above.
  if (c.setActiveTool) c.setActiveTool();
  for (size_t i = 0; i < f.EditPalette.size(); ++i) m.paletteLabel[i] = W(f.EditPalette[i]->text());
  // Comes after the labels are stored, since the group list shows them.
  if (c.updatePaletteCombo) c.updatePaletteCombo();
  for (size_t i = 0; i < f.EditLayer.size(); ++i) m.layerName[i] = W(f.EditLayer[i]->text());
  m.psdLayerOptimize = f.CheckBoxPsdLayerOptimize->isChecked();
  s.layerThumbMin = f.CheckBoxLayerThumbMin->isChecked();
}

// The same form serves each run. Filling it anew discards whatever a cancelled run left in the
// controls.
void ActionFileEnvExecute(TFormEnv& form, const TEnvCommand& c) {
  // Before start-up has finished the command does nothing, not even fill the form.
  if (!c.started) return;
  EnvCopyIn(form, c);
  // Remembered before the dialog runs, because EnvApply overwrites the setting.
  const bool thumbMin = c.system->layerThumbMin;
  if (form.Run() == shim::mrOk) EnvApply(form, c);
  // Rebuilding touches every layer of every open document, so it happens only if the setting
  // really changed. After Cancel, EnvApply has not run and the comparison normally finds no
  // difference.
  if (c.system->layerThumbMin != thumbMin && c.rebuildThumbnails) c.rebuildThumbnails();
}
