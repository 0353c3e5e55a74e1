// The object window's clipboard and vector-layer file members. Copy and cut put a reference to
// the selected objects on the clipboard; paste copies the objects named out of their still-open
// document into the active vector layer, one undo step in each document it changes, and a cut
// block moves them once. A block that no longer fits its document only gets cleared.
#include <QVariant>

#include <string>
#include <thread>

#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/windows/object/form_object.h"
#include "app/windows/form_undo.h"
#include "app/frame/font_list.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/file/vli_vector.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/undo.h"
#include "kelm/base/sys.h"
#include "kelm/win/clip_vector.h"
#include "kelm/win/util_clipboard.h"
#include "platform/dialogs.h"

namespace {

constexpr const char* kObjectWindowNumber = "velmioWindowNumber";
constexpr const char* kRvlFilter = "RVL (*.rvl)|*.rvl";

// Null for a missing window or one without its ac, so callers have one pointer to test.
kelm::CDizovEngine* ClipEngine(TMDIChild* w) { return w != nullptr && w->ac != nullptr ? w->ac->Core() : nullptr; }
kelm::CDizovUndo* ClipUndo(TMDIChild* w) { return w != nullptr && w->ac != nullptr ? w->ac->Data()->Undo() : nullptr; }

std::vector<TMDIChild*> OpenWindows() {
  return MainForm != nullptr ? MainForm->ChildList() : std::vector<TMDIChild*>{};
}

TMDIChild* WindowOfNumber(int32_t number) {
  for (TMDIChild* w : OpenWindows()) {
    // The property is tested first because WindowNumber would give a number to a window that has
    // none, and a search must not do that.
    if (w->property(kObjectWindowNumber).isValid() && TFormObject::WindowNumber(w) == number) return w;
  }
  return nullptr;
}

}  // namespace

// Numbers start at 1 and stay with the window as a property: the first window asked gets 1, the
// next 2, and asking the first again gives 1. The counter is not turned back when a window closes,
// so a block naming a closed window does not match a later one. Zero means no window.
int32_t TFormObject::WindowNumber(TMDIChild* w) {
  static int32_t last = 0;
  if (w == nullptr) return 0;
  const QVariant v = w->property(kObjectWindowNumber);
  if (v.isValid()) return v.toInt();
  w->setProperty(kObjectWindowNumber, ++last);
  return last;
}

void TFormObject::ClearVectorClipboard() { kelm::ClearClipVector(); }

// Looks at the header alone; the block may still fail GetClipVector if its document has changed or
// closed since.
bool TFormObject::ClipboardIsVector() {
  kelm::TClipboardHeader h;
  return kelm::GetClipboardOwn(&h, nullptr) && h.length != 0 &&
         (h.kind == kelm::kClipOwnObjectsCopied || h.kind == kelm::kClipOwnObjectsCut);
}

void TFormObject::SetClipboard(int32_t kind) {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  kelm::CDizovEngine* e = ClipEngine(w);
  if (e == nullptr) return;
  kelm::TClipVector v;
  v.kind = kind;
  v.window = WindowNumber(w);
  v.layer = e->ActiveIndex();
  // The block holds positions and the total count, not objects: with three objects and the last
  // two selected, count is 3 and indices are 1 and 2. The selection flags are a list of their own,
  // so the loop stops at the shorter of the two.
  if (const TList* list = e->ActiveVectors()) {
    v.count = list->num;
    for (int i = 0; i < list->num && i < list->sel.num; ++i) {
      if (*list->sel.items[i]) v.indices.push_back(i);
    }
  } else if (const kelm::CDizovLayer* layer = e->ActiveLayer()) {
    v.count = layer->Vector().Num();
  }
  kelm::SetClipVector(v);
  // A copy needs this as much as a cut, since it replaces a block whose objects may still be
  // marked as cut.
  ChangeCutState();
}

void TFormObject::SetClipboardCopy() {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  SetClipboard(kelm::kClipOwnObjectsCopied);
  kelm::EndWaitCursor(cursor);
}

void TFormObject::SetClipboardCut() {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  SetClipboard(kelm::kClipOwnObjectsCut);
  kelm::EndWaitCursor(cursor);
}

bool TFormObject::GetClipVector(kelm::TClipVector* block, TMDIChild** source, std::vector<kelm::CDizovVector*>* objects) {
  *source = nullptr;
  objects->clear();
  // The callback reports how many objects the named layer holds now, or -1 when the window or
  // layer is gone or the layer is not a vector one; the block is judged against that. The pointers
  // used without a test below rely on success meaning that window and layer were found.
  const bool ok = kelm::GetClipVector(block, [](int32_t window, int32_t layer) {
    kelm::CDizovEngine* e = ClipEngine(WindowOfNumber(window));
    kelm::CDizovLayer* l = e != nullptr ? e->LayerAt(layer) : nullptr;
    return l != nullptr && l->IsVector() ? l->Vector().Num() : -1;
  });
  if (!ok) return false;
  *source = WindowOfNumber(block->window);
  kelm::CDizovLayer* layer = ClipEngine(*source)->LayerAt(block->layer);
  // These pointers still belong to the source layer; nothing is copied here.
  for (int32_t i : block->indices) objects->push_back(layer->Vector().Object(i));
  return true;
}

void TFormObject::ChangeCutState() {
  // Marks are rebuilt from nothing: first cleared in each open document, then set on the objects
  // of a cut block that still fits. Any change of the clipboard block has to be followed by this
  // call.
  for (TMDIChild* w : OpenWindows()) {
    if (kelm::CDizovEngine* e = ClipEngine(w)) e->InitCutState();
  }
  kelm::TClipVector block;
  TMDIChild* source = nullptr;
  std::vector<kelm::CDizovVector*> objects;
  if (GetClipVector(&block, &source, &objects) && block.kind == kelm::kClipOwnObjectsCut) {
    for (kelm::CDizovVector* v : objects) v->prop.cut = true;
  }
  if (isVisible()) UpdateView();
}

void TFormObject::PasteClipboard() {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::TClipVector block;
  TMDIChild* source = nullptr;
  std::vector<kelm::CDizovVector*> objects;
  TMDIChild* active = MainForm != nullptr ? MainForm->AC() : nullptr;
  kelm::CDizovEngine* de = ClipEngine(active);
  kelm::CDizovLayer* dest = de != nullptr ? de->ActiveLayer() : nullptr;
  // The frame pastes here only onto a vector layer; anything else keeps the block for later.
  if (dest == nullptr || !dest->IsVector()) {
    kelm::EndWaitCursor(cursor);
    return;
  }
  if (!GetClipVector(&block, &source, &objects)) {
    ClearVectorClipboard();
    ChangeCutState();
    kelm::EndWaitCursor(cursor);
    return;
  }
  kelm::CDizovEngine* se = ClipEngine(source);
  kelm::CDizovLayer* src = se->LayerAt(block.layer);
  const bool cut = block.kind == kelm::kClipOwnObjectsCut;
  const int destIndex = de->ActiveIndex();
  // Undo steps are recorded before anything changes. A move inside one document is a single step
  // holding both layers, so one undo takes back paste and removal together; between two documents
  // each gets its own step.
  if (cut && source == active) {
    ClipUndo(active)->PushUndoLayer2(*src, *dest, block.layer, destIndex, "Cut/Paste Vector");
  } else {
    ClipUndo(active)->PushUndoLayer(*dest, destIndex, "Paste Vector");
  }
  TList& list = dest->Vector().List();
  std::vector<int> pasted;
  for (kelm::CDizovVector* from : objects) {
    int at = -1;
    // add reports the slot it used, and that slot is what gets selected later; no place in the
    // list is assumed.
    kelm::CDizovVector* to = list.add(&at);
    // A full list skips the rest; the step is already recorded.
    if (to == nullptr) continue;
    to->Copy(from, de);
    pasted.push_back(at);
  }
  dest->UpdateThumb();
  de->InitCutState();
  // The old selection is dropped first, so that just the pasted objects end up selected.
  for (int i = 0; i < list.sel.num; ++i) *list.sel.items[i] = false;
  for (int i : pasted) *list.sel.items[i] = true;
  list.select_adjust();
  if (cut) {
    // The source's step must come before Delete, while the layer still has the objects. Delete
    // goes by pointer, since pasting into the same layer may have shifted the block's indices.
    if (source != active) ClipUndo(source)->PushUndoLayer(*src, block.layer, "Cut Vector");
    src->Vector().Delete(objects);
    src->UpdateThumb();
    ClearVectorClipboard();
    ChangeCutState();
    if (source != active) source->UpdateViewDirty();
  }
  active->FormResize(this);
  if (MainForm != nullptr) MainForm->FormUpdate(0x8A0);
  kelm::EndWaitCursor(cursor);
}

// ---- Vector-layer files ----

void TFormObject::ObjectImportFileItemClick() {
  int index = 1;
  QString path;
  if (shim::Dialogs::OpenFile(this, QString(), shim::QtFilterFromBars(QString::fromLatin1(kRvlFilter)), &index,
                              QString(), &path)) {
    ImportRVL(path.toStdWString());
  }
}

// Replaces the content of the active layer. False means there was no vector layer to load into; a
// file that could not be read is reported by the warning, not by the result.
bool TFormObject::ImportRVL(const std::wstring& path) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  kelm::CDizovEngine* e = ClipEngine(w);
  kelm::CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr || !layer->IsVector()) {
    kelm::EndWaitCursor(cursor);
    return false;
  }
  // Recorded before the clear, so that undo brings the old objects back.
  ClipUndo(w)->PushUndoLayer(*layer, e->ActiveIndex(), "Vector (Import)");
  layer->Vector().List().clear();
  const bool read = kelm::CDizovFileVLIVector::Open(layer, path, &MainForm->FontList, nullptr);
  for (int i = 0; i < layer->Vector().Num(); ++i) {
    kelm::CDizovVector* v = layer->Vector().Object(i);
    // Each loaded object is tied to this document's engine before its thumbnail is made.
    v->core = e;
    v->ResizeThumb();
    v->UpdateThumb();
  }
  w->UpdateView();
  if (FormLayer != nullptr) FormLayer->FormResize(this);
  if (FormNavi != nullptr) FormNavi->FormResize(this);
  FormResize(this);
  // The cursor is put back before the warning, which waits for the user.
  kelm::EndWaitCursor(cursor);
  // A file that cannot be read leaves the layer empty (the step stays): say so, with the path.
  if (!read) {
    kelm::NDialog::Show(this, Str(5) + L"\n" + path, kelm::NDialog::TYPE_WARNING, kelm::NDialog::BUTTON_OK);
  }
  return true;
}

void TFormObject::ObjectExportItemClick() { ExportRVL(); }

bool TFormObject::ExportRVL() {
  // The chooser's first type (its index 0 in the chooser's own counting).
  int index = 1;
  QString path;
  if (!shim::Dialogs::SaveFile(this, QString(), shim::QtFilterFromBars(QString::fromLatin1(kRvlFilter)), &index,
                               QString(), &path, QStringLiteral("rvl"), true)) {
    return false;
  }
  ExportRVL(path.toStdWString());
  return true;
}

bool TFormObject::ExportRVL(const std::wstring& path) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  kelm::CDizovEngine* e = ClipEngine(w);
  if (e != nullptr && e->ActiveLayer() != nullptr) {
    // Writes the active layer together with the document's width and height. Nothing in the
    // document changes, so there is no undo step.
    kelm::CDizovFileVLIVector::Save(e->Width(), e->Height(), e->ActiveLayer(), path, false);
  }
  kelm::EndWaitCursor(cursor);
  return true;
}
