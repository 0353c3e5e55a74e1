/*
 * Edits the key combinations held in MainForm->Shortcut and carries them over to the main window's
 * actions. The right-hand list is rebuilt from copies of the table's entries, and a row's position
 * is the only link back to its entry. The edit and clear handlers therefore fetch the same copies
 * again, change the one at the chosen row, hand it to Overwrite and rebuild the list. These
 * handlers leave the actions alone; the two static Apply overloads bind the table's keys to them.
 * Translate must have named the entries before the list can show readable rows.
 */
#include "app/windows/form_shortcut.h"

#include <QAction>
#include <QBoxLayout>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <utility>

#include "app/dialogs/dialog_controls.h"
#include "app/windows/form_shortcut_input.h"
#include "app/windows/form_toolbar.h"
#include "app/frame/main_form.h"
#include "app/frame/shortcut_keys.h"
#include "app/frame/shortcut_names.h"
#include "app/translation/window_text.h"
#include "kelm/base/sys.h"

TFormShortcut* FormShortcut = nullptr;

namespace {

// The group whose command names come from the toolbar's tool names (TS) instead of
// ShortcutCommandName; FileStr to BrushStr leave out this number for the same reason.
constexpr int kScToolGroup = 7;

}  // namespace

TFormShortcut::TFormShortcut(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("ショートカット設定"));
  ListBoxMenu = new QListWidget(this);
  ListBoxMenu->setObjectName(QStringLiteral("ListBoxMenu"));
  ListBoxMenu->setFixedWidth(129);
  ListView = new QTreeWidget(this);
  ListView->setObjectName(QStringLiteral("ListView"));
  ListView->setFixedWidth(325);
  ListView->setColumnCount(2);
  ListView->setHeaderLabels({QString::fromUtf8("アクション"), QString::fromUtf8("ショートカット")});
  ListView->setRootIsDecorated(false);
  ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Otherwise the header would stretch the last column itself and override the width FormActivate
  // gives it.
  ListView->header()->setStretchLastSection(false);
  ButtonEdit = new QPushButton(QString::fromUtf8("編集"), this);
  ButtonEdit->setObjectName(QStringLiteral("ButtonEdit"));
  ButtonClear = new QPushButton(QString::fromUtf8("クリア"), this);
  ButtonClear->setObjectName(QStringLiteral("ButtonClear"));
  ButtonInit = new QPushButton(QString::fromUtf8("初期化"), this);
  ButtonInit->setObjectName(QStringLiteral("ButtonInit"));
  // Closing by the title bar is the only way out without OK.
  BitBtnCancel->setEnabled(false);
  BitBtnCancel->hide();

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 8, 8, 8);
  layout->setSpacing(6);
  layout->addWidget(ListBoxMenu);
  layout->addWidget(ListView);
  auto* buttons = new QVBoxLayout;
  buttons->setSpacing(6);
  for (QPushButton* b : {ButtonEdit, ButtonClear, ButtonInit}) {
    b->setMinimumWidth(103);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  BitBtnOk->setMinimumWidth(103);
  buttons->addWidget(BitBtnOk);
  layout->addLayout(buttons);
  FitClient(this, 585, 272);

  // currentRowChanged and itemSelectionChanged also fire for keyboard moves and for changes made
  // by code, so the list and the buttons follow those too, although the handlers are named after
  // clicks.
  QObject::connect(ListBoxMenu, &QListWidget::currentRowChanged, this, [this] { ListBoxMenuClick(); });
  QObject::connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { ListViewClick(); });
  QObject::connect(ButtonEdit, &QPushButton::clicked, this, [this] { ButtonEditClick(); });
  QObject::connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
  QObject::connect(ButtonInit, &QPushButton::clicked, this, [this] { ButtonInitClick(); });
}

// The rows are added in group order, so a row number here is also a group number; GetCurrentList
// relies on that when it picks the category key.
void TFormShortcut::FormCreate(shim::TObject*) {
  {
    // Adding rows and setting the current one would emit currentRowChanged and build the command
    // list at once. Signals stay blocked until the inner scope ends, and FormShow does the first
    // fill.
    const QSignalBlocker quiet(ListBoxMenu);
    for (int i = 0; i < kShortcutGroupCount; ++i) ListBoxMenu->addItem(QString::fromStdWString(MS(i)));
    ListBoxMenu->setCurrentRow(0);
  }
  // The command rows show p.name, so the table gets its names here, ahead of that first fill.
  Translate();
}

// Refilled on each showing, because the table may have changed since the last one, for example
// when edits were put back after the window was closed by its title bar.
void TFormShortcut::FormShow(shim::TObject*) { UpdateList(); }

// Splits the list's width 60 to 40 between name and combination: of the fixed 325 pixels, 195 and
// 130.
void TFormShortcut::FormActivate(shim::TObject*) {
  const int width = ListView->width();
  ListView->setColumnWidth(0, int(width * 0.6));
  ListView->setColumnWidth(1, int(width * 0.4));
}

// Pairs each command id with its action by hand and passes the pairs to the other overload. A new
// command needs a row here as well as in the command table.
void TFormShortcut::Apply() {
  TMainForm* f = MainForm;
  if (f == nullptr) return;
  // The commands whose action is not named "Action" and the id are marked by their own names.
  const std::pair<const wchar_t*, QAction*> pairs[] = {
      {L"FileNew", f->ActionFileNew},
      {L"FileNewClip", f->ActionFileClipboard},
      {L"FileNewProject", f->ActionFileProject},
      {L"FileOpen", f->ActionFileOpen},
      {L"FileSave", f->ActionFileSave},
      {L"FileSaveAs", f->ActionFileSaveAs},
      {L"FileTimelapseBegin", f->ActionFileTimelapseBegin},
      {L"FileTimelapseEnd", f->ActionFileTimelapseEnd},
      {L"FileClose", f->ActionFileClose},
      {L"FileRasterNew", f->ActionFileRasterizeNew},
      {L"FileRasterClip", f->ActionFileRasterizeClip},
      {L"FilePrint", f->ActionFilePrint},
      {L"FileEnv", f->ActionFileEnv},
      {L"EditUndo", f->ActionEditUndo},
      {L"EditRedo", f->ActionEditRedo},
      {L"EditCut", f->ActionEditCut},
      {L"EditCopy", f->ActionEditCopy},
      {L"EditPaste", f->ActionEditPaste},
      {L"EditCrop", f->ActionEditCrop},
      {L"EditFill", f->ActionEditFill},
      {L"EditFillPat", f->ActionEditFillPat},
      {L"EditClear", f->ActionEditClear},
      {L"EditClearThrough", f->ActionEditClearThrough},
      {L"EditResolution", f->ActionEditResample},
      {L"EditResize", f->ActionEditResize},
      {L"EditRotLeft", f->ActionEditRotateLeft},
      {L"EditRotRight", f->ActionEditRotateRight},
      {L"EditRot180", f->ActionEditRotate180},
      {L"EditRotMirror", f->ActionEditRotateMirror},
      {L"EditRotUpside", f->ActionEditRotateUpside},
      {L"EditLayerMerge", f->ActionEditLayerMerge},
      {L"EditDeleteDraft", f->ActionEditDeleteDraft},
      {L"SelectAll", f->ActionSelectAll},
      {L"SelectDeselect", f->ActionSelectClear},
      {L"SelectInverse", f->ActionSelectInverse},
      {L"SelectExpand", f->ActionSelectExpand},
      {L"SelectContract", f->ActionSelectContract},
      {L"SelectGauss", f->ActionSelectGauss},
      {L"SelectRectize", f->ActionSelectRect},
      {L"SelectTransform", f->ActionSelectTransform},
      {L"SelectMesh", f->ActionSelectMesh},
      {L"SelectDrawBorder", f->ActionSelectBorder},
      {L"FilterLast", f->ActionFilterRetry},
      {L"FilterColorLevel", f->ActionFilterColorLevel},
      {L"FilterColorTone", f->ActionFilterColorTonecurve},
      {L"FilterColorChannel", f->ActionFilterColorChannelAmp},
      {L"FilterColorARGB", f->ActionFilterColorChannelOp},
      {L"FilterColorHue", f->ActionFilterColorHSV},
      {L"FilterColorBalance", f->ActionFilterColorBalance},
      {L"FilterColorMonoY", f->ActionFilterColorMonoY},
      {L"FilterColorMonoRGB", f->ActionFilterColorMonoRGB},
      {L"FilterColorPoster", f->ActionFilterColorPoster},
      {L"FilterBlurGauss", f->ActionFilterBlurGauss},
      {L"FilterBlurMotion", f->ActionFilterBlurMotion},
      {L"FilterBlurRadial", f->ActionFilterBlurRadial},
      {L"FilterPixelMosaic", f->ActionFilterPixelMosaic},
      {L"FilterPixelNoise", f->ActionFilterPixelNoise},
      {L"FilterDrawConcent", f->ActionFilterDrawConcent},
      {L"FilterDrawRyusen", f->ActionFilterDrawRyusen},
      {L"FilterDrawUni", f->ActionFilterDrawUni},
      {L"FilterDrawCloud", f->ActionFilterDrawCloud},
      {L"FilterDrawSand", f->ActionFilterDrawSand},
      {L"ViewZoomIn", f->ActionViewZoomIn},
      {L"ViewZoomOut", f->ActionViewZoomOut},
      {L"ViewZoomAdjust", f->ActionViewFit},
      {L"ViewZoom100", f->ActionViewConst100},
      {L"ViewLeft", f->ActionViewLeft},
      {L"ViewFlipInit", f->ActionViewFlipInit},
      {L"ViewRight", f->ActionViewRight},
      {L"ViewFlip", f->ActionViewFlip},
      {L"ViewActiveLayer", f->ActionViewActiveLayer},
      {L"ViewRuler", f->ActionViewRuler},
      {L"ViewGrid", f->ActionViewGrid},
      {L"ViewPixelGrid", f->ActionViewPixelGrid},
      {L"ViewTransparentBG", f->ActionViewTransBG},
      {L"ViewBGColor", f->ActionViewBGColor},
      {L"ViewOnion", f->ActionViewOnion},
      {L"SnapOff", f->ActionSnapOff},
      {L"SnapParallel", f->ActionSnapBrushPara},
      {L"SnapCrisscross", f->ActionSnapBrushXY},
      {L"SnapFour", f->ActionSnapBrushVanish},
      {L"SnapRadial", f->ActionSnapBrushRadial},
      {L"SnapCircle", f->ActionSnapBrushCircle},
      {L"SnapCurve", f->ActionSnapBrushCurve},
      {L"Snap3D", f->ActionSnapBrush3D},
      {L"SnapGrid", f->ActionSnapShapeGrid},
      {L"SnapCm", f->ActionSnapShapeCm},
      {L"SnapMm", f->ActionSnapShapeMm},
      {L"SnapDraw", f->ActionSnapDraw},
      {L"SnapDrawIri", f->ActionSnapDrawIri},
      {L"SnapSave", f->ActionSnapSave},
      {L"ColorSwap", f->ActionColorSwap},
      {L"ColorInit", f->ActionColorInit},
      {L"ColorForeBG", f->ActionColorForeBg},
      {L"ColorTrans", f->ActionColorTrans},
      {L"ColorToggle", f->ActionColorToggle},
      {L"ToolBrush", f->ActionToolBrush},
      {L"ToolEraser", f->ActionToolEraser},
      {L"ToolDotBrush", f->ActionToolDot},
      {L"ToolStamp", f->ActionToolStamp},
      {L"ToolLiquify", f->ActionToolLiquify},
      {L"ToolFillRect", f->ActionToolFillRect},
      {L"ToolFillEllipse", f->ActionToolFillEllipse},
      {L"ToolFillPolygon", f->ActionToolFillPolygon},
      {L"ToolFillLine", f->ActionToolFillLine},
      {L"ToolFillFrame", f->ActionToolFillFrame},
      {L"ToolFillFrameRect", f->ActionToolFillFrameRect},
      {L"ToolFillLasso", f->ActionToolFillLasso},
      {L"ToolObject", f->ActionToolObject},
      {L"ToolDivide", f->ActionToolDivide},
      {L"ToolBucket", f->ActionToolBucket},
      {L"ToolGradient", f->ActionToolGrad},
      {L"ToolText", f->ActionToolText},
      {L"ToolMove", f->ActionToolMove},
      {L"ToolSelectRect", f->ActionToolSelectRect},
      {L"ToolSelectEllipse", f->ActionToolSelectEllipse},
      {L"ToolSelectPolygon", f->ActionToolSelectPolygon},
      {L"ToolLasso", f->ActionToolSelectLasso},
      {L"ToolWand", f->ActionToolSelectMagic},
      {L"ToolSelectPen", f->ActionToolSelectPen},
      {L"ToolSpoit", f->ActionToolSpoit},
      {L"ToolRuler", f->ActionToolRuler},
      {L"ToolHand", f->ActionToolHandMove},
      {L"ToolHandRot", f->ActionToolHandRot},
      {L"LayerAdd1", f->ActionLayerAdd1},
      {L"LayerAdd8", f->ActionLayerAdd8},
      {L"LayerAdd32", f->ActionLayerAdd32},
      {L"LayerAddVector", f->ActionLayerAddVector},
      {L"LayerAddFolder", f->ActionLayerAddFolder},
      {L"LayerAddMask", f->ActionLayerAddMask},
      {L"LayerAddStencil", f->ActionLayerAddStencil},
      {L"LayerDup", f->ActionLayerDup},
      {L"LayerRaster", f->ActionLayerRaster},
      {L"LayerMask", f->ActionLayerMask},
      {L"LayerMaskInv", f->ActionLayerMaskInv},
      {L"LayerMergeDown", f->ActionLayerMergeDown},
      {L"LayerMergeFolder", f->ActionLayerMergeFolder},
      {L"LayerFore2Layer", f->ActionLayerFore2Layer},
      {L"LayerLayer2Fore", f->ActionLayerLayer2Fore},
      {L"LayerProtectAlpha", f->ActionLayerProtectAlpha},
      {L"LayerClipping", f->ActionLayerClipping},
      {L"LayerLock", f->ActionLayerLock},
      {L"LayerProperty", f->ActionLayerProp},
      {L"BrushPrev", f->ActionBrushPrev},
      {L"BrushNext", f->ActionBrushNext},
      {L"BrushSizeLarge", f->ActionBrushLarge},
      {L"BrushSizeSmall", f->ActionBrushSmall},
  };
  // Stops the build when a command is added or removed without its row above. It compares the
  // counts only, so each id still has to be spelled exactly as the table knows it.
  static_assert(std::size(pairs) == kShortcutCommandCount);
  for (const auto& [id, action] : pairs) Apply(action, id);
}

// Looks the combination up by id as text, turns the text into a key and binds that to the action.
// A null action is skipped, so one missing action doesn't keep the remaining commands from getting
// their keys.
void TFormShortcut::Apply(QAction* action, const std::wstring& id) {
  if (action == nullptr || MainForm == nullptr) return;
  BindShortcut(action, ShortcutKeyFromText(MainForm->Shortcut.GetShortcut(id)));
}

// Fills list with copies, so changing an entry has no effect on the table until it is passed to
// Overwrite. Without a main window the list stays as the caller passed it.
void TFormShortcut::GetCurrentList(std::vector<CShortcutPattern>& list) const {
  if (MainForm == nullptr) return;
  const int i = ListBoxMenu->currentRow();
  // currentRow is -1 when no category is chosen; the range check then gives an empty key instead
  // of reading outside the array.
  const std::wstring key = i >= 0 && i < kShortcutGroupCount ? kShortcutCategoryKeys[i] : L"";
  MainForm->Shortcut.GetCategory(list, key);
}

// Rebuilds the rows in the order GetCurrentList returns, which must stay so: the handlers use the
// row number as an index into a list fetched the same way. Sorting the view would make them change
// the wrong command.
void TFormShortcut::UpdateList() {
  ListView->clear();
  std::vector<CShortcutPattern> list;
  GetCurrentList(list);
  for (const CShortcutPattern& p : list) {
    // The item adds itself to ListView, which owns it from then on and deletes it at the next
    // clear().
    new QTreeWidgetItem(ListView, {QString::fromStdWString(p.name), QString::fromStdWString(p.Text())});
  }
  // No row stays chosen after a rebuild, so after an edit or a clear the user has to pick a row
  // again before the next one.
  ListView->setCurrentItem(nullptr);
  ListView->clearSelection();
  // Called directly because clearing a selection that is already empty emits no signal, and the
  // buttons would keep their old state.
  UpdateButton();
}

void TFormShortcut::UpdateButton() {
  const bool chosen = SelectedRow() >= 0;
  ButtonEdit->setEnabled(chosen);
  ButtonClear->setEnabled(chosen);
}

// Returns the row of the selected item, or -1 when there is none. It asks for the selection and
// not the current item, since a tree can have a current item that isn't selected. Single selection
// mode means first() is the only one.
int TFormShortcut::SelectedRow() const {
  const QList<QTreeWidgetItem*> chosen = ListView->selectedItems();
  return chosen.isEmpty() ? -1 : ListView->indexOfTopLevelItem(chosen.first());
}

void TFormShortcut::ListBoxMenuClick() { UpdateList(); }

void TFormShortcut::ListViewClick() { UpdateButton(); }

// Runs the capture window on the chosen entry and stores the result. The table changes only if
// that window ends with OK, a key was captured and the row lies inside the fetched list.
void TFormShortcut::ButtonEditClick() {
  std::vector<CShortcutPattern> list;
  GetCurrentList(list);
  const int i = SelectedRow();
  // The capture window starts from the entry's present combination. Its Pattern member serves for
  // both input and result.
  if (i >= 0 && i < int(list.size())) FormShortcutInput->Pattern = list[size_t(i)];
  if (FormShortcutInput->Run() != shim::mrOk) return;
  const CShortcutPattern captured = FormShortcutInput->Pattern;
  // An empty key is not stored here; removing a combination is left to ButtonClearClick.
  if (captured.key.empty() || i < 0 || i >= int(list.size())) return;
  CShortcutPattern& p = list[size_t(i)];
  // Only the key and the three modifiers are taken over, so the entry keeps its own id, name and
  // category from the table.
  p.key = captured.key;
  p.ctrl = captured.ctrl;
  p.shift = captured.shift;
  p.alt = captured.alt;
  MainForm->Shortcut.Overwrite(&p);
  // Reads the table again instead of patching the row, so the column shows what Overwrite really
  // stored.
  UpdateList();
}

// Removes the chosen combination without asking. The entry itself stays in the table, so its row
// remains, with no key.
void TFormShortcut::ButtonClearClick() {
  const int i = SelectedRow();
  if (i < 0) return;
  std::vector<CShortcutPattern> list;
  GetCurrentList(list);
  if (i >= int(list.size())) return;
  CShortcutPattern& p = list[size_t(i)];
  p.key.clear();
  // The modifiers go together with the key; otherwise the entry would still carry a Ctrl, Shift or
  // Alt belonging to no key.
  p.ctrl = p.shift = p.alt = false;
  MainForm->Shortcut.Overwrite(&p);
  UpdateList();
}

// Any answer but Yes leaves the table as it is. The reset isn't limited to the category on show:
// SetDefault is called on the whole table, and edits made in other categories since the window
// opened go too.
void TFormShortcut::ButtonInitClick() {
  const int answer = kelm::NDialog::Show(static_cast<QWidget*>(this), Str(0), kelm::NDialog::TYPE_INFORMATION,
                                         kelm::NDialog::BUTTON_YES_NO);
  if (answer != kelm::NDialog::RESULT_YES) return;
  MainForm->Shortcut.SetDefault();
  UpdateList();
}

// Does nothing before the main window exists, as the table belongs to it.
void TFormShortcut::Translate() {
  if (MainForm != nullptr) Translate(MainForm->Shortcut);
}

// Goes through the fixed command list and names the entries of table by id. A command in group 7,
// row 3 gets the tool name TS(3) and the category MS(7); one in group 0, row 3 gets
// ShortcutCommandName(0, 3) and MS(0).
void TFormShortcut::Translate(CVelmioShortcut& table) {
  for (const TShortcutCommand& c : kShortcutCommands) {
    const std::wstring name = c.group == kScToolGroup ? TS(c.row) : ShortcutCommandName(c.group, c.row);
    table.Translate(c.id, name, MS(c.group));
  }
}

// The number in each of these is the command group, the same numbering that c.group, MS and the
// rows of ListBoxMenu use. Reordering the groups means changing them all together, along with
// kScToolGroup.
std::wstring TFormShortcut::FileStr(int n) { return ShortcutCommandName(0, n); }
std::wstring TFormShortcut::EditStr(int n) { return ShortcutCommandName(1, n); }
std::wstring TFormShortcut::SelectStr(int n) { return ShortcutCommandName(2, n); }
std::wstring TFormShortcut::FilterStr(int n) { return ShortcutCommandName(3, n); }
std::wstring TFormShortcut::ViewStr(int n) { return ShortcutCommandName(4, n); }
std::wstring TFormShortcut::SnapStr(int n) { return ShortcutCommandName(5, n); }
std::wstring TFormShortcut::ColorStr(int n) { return ShortcutCommandName(6, n); }
std::wstring TFormShortcut::LayerStr(int n) { return ShortcutCommandName(8, n); }
std::wstring TFormShortcut::BrushStr(int n) { return ShortcutCommandName(9, n); }
std::wstring TFormShortcut::MS(int n) { return ShortcutMenuStr(n); }
// Takes the names from the toolbar, so a tool is called the same in this editor as there.
std::wstring TFormShortcut::TS(int n) { return TFormToolbar::Str(n); }
std::wstring TFormShortcut::Str(int n) { return ShortcutStr(n); }
