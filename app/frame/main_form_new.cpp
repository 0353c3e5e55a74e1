// The frame's side of new document windows: setting up a new window, new blank documents with an
// optional comic page, windows around images or an engine made elsewhere, the captions of every
// window, hiding and restoring the tool windows, and the File menu's New and Close.
#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QMdiSubWindow>

#include <algorithm>
#include <cmath>
#include <array>

#include "app/windows/form_new.h"
#include "app/windows/project/form_project.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/dpi_limits.h"
#include "kelm/base/sys.h"

CMainConfig& TMainForm::Config() { return MainConfig; }

const CMainConfig& TMainForm::Config() const { return MainConfig; }

// ActionFileNewExecute ends here whether or not a document was made, so this has to cope with no
// active child and with tool windows that are null. Before the frame has started it does nothing.
void TMainForm::AfterAction() {
  if (!Started) return;
  if (TMDIChild* child = AC()) {
    if (child->ac != nullptr && child->ac->Event() != nullptr) child->ac->Event()->ClearKeyState();
    child->UpdateView();
  }
  if (FormNavi != nullptr) FormNavi->UpdateControl();
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}

// Kinds 1 and 2 share row 15, and 4 and 5 share row 17, so the name alone does not tell A4 from
// A5; CreateDocument sets the paper itself. Outside 0..5, or before MainForm exists, the result is
// an empty string.
QString ComicKindName(int kind) {
  static constexpr int kText[6] = {14, 15, 15, 16, 17, 17};
  if (kind < 0 || kind > 5 || MainForm == nullptr) return {};
  return QString::fromStdWString(MainForm->Str(kText[kind]));
}

// A snapshot in creation order, not stacking order, so activating a window does not reorder it.
// Subwindows holding some other widget are skipped.
std::vector<TMDIChild*> TMainForm::ChildList() const {
  std::vector<TMDIChild*> list;
  if (ClientArea == nullptr) return list;
  for (QMdiSubWindow* sub : ClientArea->subWindowList(QMdiArea::CreationOrder))
    if (auto* child = dynamic_cast<TMDIChild*>(sub->widget())) list.push_back(child);
  return list;
}

// Needs a child that already has its view and engine, otherwise it returns without marking it. A
// document opened from a file passes through twice, from WrapEngine and again from
// AfterOpenProject, so every step here must bear repeating.
void TMainForm::InitChild(TMDIChild* child) {
  if (child == nullptr || child->ac == nullptr || child->ac->View() == nullptr ||
      child->ac->Core() == nullptr)
    return;
  kelm::CDizovView* v = child->ac->View();
  kelm::CDizovEngine* e = child->ac->Core();
  if (kelm::AM()->system->fitZoom && e->Width() > 0 && e->Height() > 0) {
    // The tighter side decides: an 800 x 600 window area and a 4000 x 2000 canvas give min(0.2,
    // 0.3) = 0.2. A ratio of 1 or more is ignored, so a small canvas is not enlarged.
    const double z = std::min(double(Config().childWidth) / e->Width(),
                              double(Config().childHeight) / e->Height());
    if (z < 1.0) {
      v->Info()->SetZoom(z);
      // The fitted ratio is only a starting point; the value ZoomOut() returns after it is set is
      // the zoom that stays.
      v->Info()->SetZoom(v->Info()->ZoomOut());
    }
  }
  v->SetViewCenter();
  for (TMDIChild* w : ChildList()) w->UpdateCaption();
  child->initialized = true;
}

// Returns null when there is no document slot or no engine. The colour counts only with fill, and
// a kind outside 0..5 simply makes a document without a comic page.
TMDIChild* TMainForm::CreateDocument(int width, int height, int dpi, kelm::TLayerType type, bool fill,
                                     uint32_t colour, int kind) {
  // Without a free document slot the window would hold no document at all.
  if (!kelm::AM()->CanCreateData()) return nullptr;
  auto* child = new TMDIChild(ClientArea);
  child->InitData(nullptr);
  kelm::CDizovEngine* e = child->ac != nullptr ? child->ac->Core() : nullptr;
  if (e == nullptr) {
    child->parentWidget()->close();
    return nullptr;
  }
  e->Initialize(width, height, type);
  e->SetDpi(dpi);
  if (fill) {
    e->checkerBG = false;
    // The top byte is forced to 0xFF whatever the caller passed: 0x00336699 is stored as
    // 0xFF336699.
    e->bgColor = kelm::TBpp32::FromValue(colour | 0xFF000000u);
  }
  // The cast lets one test reject both ends: -1, the index of a combo box with nothing chosen,
  // becomes a huge unsigned number and fails.
  if (unsigned(kind) <= 5u) {
    int id = 0;
    kelm::CDizovLayer* layer = e->AddLayerVector(&id, true, false);
    if (layer != nullptr) {
      layer->SetName(Str(31));
      kelm::CDizovVector* page = e->AddVector(layer, -1);
      if (page != nullptr) {
        page->SetComic(ComicKindName(kind).toStdWString());
        kelm::TComicTemplate& paper = page->prop.comic;
        // Kinds 0..2 and 3..5 run through the same sizes, B4, A4, A5, and the second group is also
        // open. Kind 4 thus gives A4 with open set. This is all settled before the layer update
        // and the thumbnail below, so they work from the final page.
        if (kind == 0 || kind == 3) paper.SetB4();
        else if (kind == 1 || kind == 4) paper.SetA4();
        else paper.SetA5();
        paper.open = kind >= 3;
      }
      layer->OnUpdate();
      if (page != nullptr) {
        page->ResizeThumb();
        page->UpdateThumb();
      }
    }
  }
  // With layers [A, B, C] and C active, the rotation gives [C, A, B], and SetActive(1) then
  // selects A, the layer just above the one moved down. A document with a single layer is left
  // alone.
  if (e->LayerNum() >= 2) {
    const int a = e->ActiveIndex();
    if (a > 0) {
      // The active layer goes to the bottom with its selection flag; the rest keep their order.
      std::rotate(e->layers.items.get(), e->layers.items.get() + a, e->layers.items.get() + a + 1);
      // The selection flags are matched to layers by position, so they must be rotated over
      // exactly the same range as the layers.
      std::rotate(e->layers.sel.items.get(), e->layers.sel.items.get() + a,
                  e->layers.sel.items.get() + a + 1);
      // The arrays were moved directly, so the index is corrected by hand to follow the moved
      // layer before SetActive switches away from it.
      e->layers.index = 0;
    }
    e->SetActive(1);
  }
  // Cleared after all the set-up, so that undo in a new document cannot take away its comic page
  // or layer order.
  if (child->ac->Data()->Undo() != nullptr) child->ac->Data()->Undo()->Clear();
  InitChild(child);
  child->FormResize(child);
  return child;
}

// Takes ownership of the engine on every path: it is deleted when no document slot is free,
// otherwise handed to the window. After a null result the caller must not touch the engine again.
// A null engine is accepted, so a failed CreateCore can be passed straight in.
static TMDIChild* WrapEngine(TMainForm* frame, kelm::CDizovEngine* engine) {
  if (engine == nullptr) return nullptr;
  if (!kelm::AM()->CanCreateData()) {
    delete engine;
    return nullptr;
  }
  auto* child = new TMDIChild(frame->ClientArea);
  child->InitData(nullptr);
  // The new window is the active one; it is handed the engine by name, not through AC().
  child->SetCore(engine);
  frame->InitChild(child);
  return child;
}

// The readers pass the one image that matches their pixel depth and null for the others. A null
// result means that no engine or no window could be made; the wait cursor is ended in that case
// too.
TMDIChild* TMainForm::CreateNewChild(kelm::CImageTile<kelm::CImage64, 128>* i64,
                                     kelm::CImageTile<kelm::CImage32, 128>* i32,
                                     kelm::CImageTile<kelm::CImage8, 128>* i8,
                                     kelm::CImageTile<kelm::CImage1, 128>* i1, int dpi) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  TMDIChild* child = WrapEngine(this, kelm::AM()->CreateCore(i64, i32, i8, i1, dpi));
  kelm::EndWaitCursor(cursor);
  return child;
}

TMDIChild* TMainForm::CreateNewChild(kelm::CImage32* i32, kelm::CImage8* i8, kelm::CImage1* i1, int dpi) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  TMDIChild* child = WrapEngine(this, kelm::AM()->CreateCore(i32, i8, i1, dpi));
  kelm::EndWaitCursor(cursor);
  return child;
}

TMDIChild* TMainForm::CreateNewChildWithCore(kelm::CDizovEngine* engine) { return WrapEngine(this, engine); }

void TMainForm::UpdateAllChildCaption() {
  for (TMDIChild* w : ChildList()) w->UpdateCaption();
}

// The position is the key: TabSwitch, TabRemembered and kTabProject all use the same index, so
// reordering this list would apply one window's settings to another. Entries may be null.
std::array<QWidget*, 12> TMainForm::TabWindows() const {
  return {FormNavi,    FormLayer,   FormObject,  FormBrush,   FormBrushControl, FormColor,
          FormPalette, FormToolbar, FormControl, FormAlign,   FormProject,      FormUndo};
}

// A window whose index has no flag in the settings counts as switched off, so ChangeTabState does
// not hide it.
bool TMainForm::TabSwitch(int i) const {
  return i >= 0 && i < CMainConfig::kTabFlags && Config().tabHide[size_t(i)];
}

// One command for both directions; TabVisible holds the state before the call and is flipped only
// after the loop has read it. Hiding touches just the windows whose switch is on, while restoring
// follows TabRemembered, so a window remembered as closed stays closed.
void TMainForm::ChangeTabState() {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const std::array<QWidget*, 12> windows = TabWindows();
  for (int i = 0; i < 12; ++i) {
    QWidget* w = windows[size_t(i)];
    // The project window takes part only while a project is open, and none can be yet.
    if (w == nullptr || i == kTabProject) continue;
    if (TabVisible) {
      if (TabSwitch(i)) w->hide();
    } else {
      w->setVisible(TabRemembered[size_t(i)]);
    }
  }
  BringForward();
  kelm::EndWaitCursor(cursor);
  TabVisible = !TabVisible;
}

void TMainForm::BringForward() {
  // Without a window manager a raised frame would cover the box and keep the keyboard that the
  // box's loop waits for: the program would look frozen.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    modal->raise();
    modal->activateWindow();
    return;
  }
  raise();
  activateWindow();
  // The tool windows are raised after the frame, since raising the frame may have put it above
  // them. Hidden ones are left as they are.
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w != this && w->windowType() == Qt::Tool && w->isVisible()) w->raise();
  }
}

// Always leaves a side in 1..kMax, and returns true when the rounded size had to be changed to get
// there.
bool NewCanvasSide(double typed, int* side) {
  constexpr int kMax = kelm::CDizov::kResolutionMax;
  // Kept within the range before rounding: an int cannot hold every double typed.
  const double v = std::isfinite(typed) ? std::clamp(typed, -1.0, double(kMax) + 1.0) : 0.0;
  // The bounds above lie one step outside the valid range on purpose: kMax + 5000 becomes kMax +
  // 1, which still differs from the final side and so is reported. Clamping straight to 1..kMax
  // would hide the change. NaN and infinity enter as 0 and come out as 1, also reported.
  const int rounded = RoundPixels(v);
  *side = std::clamp(rounded, 1, kMax);
  return *side != rounded;
}

// Names both final sides even if only one was changed. Any locale other than English and Chinese
// gets the Japanese text.
std::wstring NewCanvasClampText(int width, int height) {
  const std::wstring max = std::to_wstring(kelm::CDizov::kResolutionMax);
  const std::wstring size = std::to_wstring(width) + L" x " + std::to_wstring(height);
  switch (kelm::SLocale()) {
    case kelm::SLOCALE_ENGLISH:
      return L"A canvas side is 1 to " + max + L" pixels: the canvas is made " + size + L" pixels.";
    case kelm::SLOCALE_CHINESE: return L"画布的边长为 1 到 " + max + L" 像素：画布尺寸为 " + size + L" 像素。";
    default: return L"キャンバスの辺は 1 から " + max + L" ピクセルです: " + size + L" ピクセルで作成します。";
  }
}

void TMainForm::ActionFileNewExecute(TObject*) {
  if (!Started || FormNew == nullptr) return;
  FormNew->UpdateStyle();
  // Drops the comic kind chosen last time; if the user leaves it at -1, CreateDocument adds no
  // comic page.
  FormNew->ComboBoxType->setCurrentIndex(-1);
  FormNew->ButtonDelete->setEnabled(false);
  if (FormNew->Run() == shim::mrOk) {
    if (FormNew->SizePageActive()) {
      int dpi = 0;
      double typedW = 0, typedH = 0;
      // A text that is no number creates nothing and records no size; nothing is said.
      if (FormNew->DpiValue(&dpi) &&
          kelm::CUnitSizeManager::ParseNumber(FormNew->EditWidth->text().toStdWString(), &typedW) &&
          kelm::CUnitSizeManager::ParseNumber(FormNew->EditHeight->text().toStdWString(), &typedH)) {
        // The style keeps the numbers, units and dpi as typed, before the canvas sides are clamped
        // and the dpi is bounded below.
        kelm::TDizovStyle style;
        style.width = typedW;
        style.height = typedH;
        style.widthUnit = FormNew->Sizes.Size.UnitX();
        style.heightUnit = FormNew->Sizes.Size.UnitY();
        style.dpi = dpi;
        FormNew->Styles.Add(&style);
        // Sizes from the dialog are checked like any other: a canvas side stays within 1..max,
        // and the user is told when the size was changed to fit.
        int w = 0, h = 0;
        const bool clampedW = NewCanvasSide(FormNew->PixelWidth(), &w);
        const bool clampedH = NewCanvasSide(FormNew->PixelHeight(), &h);
        if (clampedW || clampedH)
          kelm::NDialog::Show(this, NewCanvasClampText(w, h), kelm::NDialog::TYPE_INFORMATION,
                              kelm::NDialog::BUTTON_OK);
        static constexpr kelm::TLayerType kTypes[4] = {kelm::LAYER_1BPP, kelm::LAYER_8BPP, kelm::LAYER_32BPP,
                                                       kelm::LAYER_VECTOR};
        const int item = FormNew->ComboBoxLayer->currentIndex();
        const kelm::TLayerType type = item >= 0 && item < 4 ? kTypes[item] : kelm::LAYER_1BPP;
        TMDIChild* child = CreateDocument(w, h, kelm::BoundDpi(dpi), type, FormNew->ComboBoxAlpha->currentIndex() == 1,
                                          FormNew->BackgroundColor, FormNew->ComboBoxType->currentIndex());
        FormNew->ApplyProfile(child);
      }
    } else {
      // Opened with addRecent false, so the template enters neither the recent list nor
      // lastOpenFile.
      const QString path = FormNew->TemplateFilename();
      if (!path.isEmpty() && OpenProject(path.toStdWString(), false, false) && AC() != nullptr &&
          AC()->ac != nullptr && AC()->ac->Core() != nullptr) {
        kelm::CDizovEngine* e = AC()->ac->Core();
        // OpenProject left the template's path as the document's name, and Save takes its target
        // from that name. The caption is rebuilt afterwards because it was made with the old one.
        e->SetFileName(L"Untitled");
        AC()->UpdateCaption();
        e->SetCreateTime(0);
        e->SetRev(0);
        // The new work is no longer the template file: another user may open the template.
        LockRelease(path.toStdWString());
      }
    }
  }
  AfterAction();
}

// Meant to run once, after the actions exist: each further call would add another connection, and
// one click would then run the handler several times.
void TMainForm::ConnectNewWindowActions() {
  if (ActionFileNew != nullptr)
    QObject::connect(ActionFileNew, &QAction::triggered, this, [this] { ActionFileNewExecute(ActionFileNew); });
  if (ActionFileClose != nullptr)
    QObject::connect(ActionFileClose, &QAction::triggered, this, [this] { ActionFileCloseExecute(ActionFileClose); });
}

void TMainForm::ActionFileCloseExecute(TObject*) {
  TMDIChild* child = AC();
  if (child == nullptr) return;
  // Closing the subwindow takes its frame along with the document; closing the child directly is
  // the fallback for one that has no such parent.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(child->parentWidget())) sub->close();
  else child->close();
}
