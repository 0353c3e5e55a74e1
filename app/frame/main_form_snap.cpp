// Rulers stored under a name in the active document, most recently used first, and brought back
// into the snapping state that every document shares.
#include <QLineEdit>

#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "kelm/stroke/snap_data.h"

namespace {

std::vector<kelm::CSnapData>* ActiveSnaps(TMainForm& frame) {
  TMDIChild* child = frame.AC();
  if (child == nullptr || child->ac == nullptr || child->ac->Core() == nullptr) return nullptr;
  return &child->ac->Core()->snaps;
}

}  // namespace

void TMainForm::SaveSnap() {
  std::vector<kelm::CSnapData>* snaps = ActiveSnaps(*this);
  if (snaps == nullptr || FormName == nullptr) return;
  FormName->EditName->setText(NStr(39));
  if (FormName->ShowModal() != shim::mrOk) return;
  kelm::CSnapData slot;
  slot.Get(kelm::AM()->align);
  slot.name = FormName->EditName->text().toStdWString();
  snaps->insert(snaps->begin(), std::move(slot));
  if (snaps->size() > size_t(kSnapSlots)) snaps->resize(size_t(kSnapSlots));
}

void TMainForm::LoadSnap(int slot) {
  std::vector<kelm::CSnapData>* snaps = ActiveSnaps(*this);
  if (snaps == nullptr || slot < 0 || slot >= int(snaps->size())) return;
  const kelm::CSnapData chosen = (*snaps)[size_t(slot)];
  if (slot != 0) {
    // Only the entries before it move down one place.
    snaps->erase(snaps->begin() + slot);
    snaps->insert(snaps->begin(), chosen);
  }
  chosen.Set(kelm::AM()->align);
  if (FormAlign != nullptr) FormAlign->UpdateControl();
}
