// The layers window's Convert menu and the Edit menu's commands that change the pixels or the
// place of the active layer: depth conversions, the halftone fix, opaque, line art, stretch,
// flips and turns, offset and alignment, expand, contract and homogenise.
#include <QLineEdit>
#include "platform/up_down.h"
#include <QCheckBox>

#include <algorithm>
#include <functional>

#include "app/dialogs/canvas_reso_win.h"
#include "app/document/canvas_commands.h"
#include "app/windows/layer/form_layer.h"
#include "app/frame/form_registry.h"
#include "app/windows/layer/layer_command_target.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/command/layer_commands.h"
#include "dizov/command/layer_flip.h"
#include "dizov/command/layer_grow.h"
#include "dizov/command/layer_move.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"

namespace {

void LayerEditUndoButtons() {
  if (FormUndo != nullptr) FormUndo->UpdateControl();
}

// A LayerStr question with %0 the active layer's name; true for OK (or Yes).
int LayerEditAsk(QWidget* owner, const kelm::CDizovEngine* e, int text, kelm::NDialog::Button buttons) {
  const kelm::CDizovLayer* layer = e->ActiveLayer();
  kelm::SParam(0, layer != nullptr ? layer->Name() : std::wstring());
  std::wstring message = LayerStr(text);
  kelm::SReplace(message);
  return kelm::NDialog::Show(owner, message, kelm::NDialog::TYPE_INFORMATION, buttons);
}

bool LayerEditAskOk(QWidget* owner, const kelm::CDizovEngine* e, int text) {
  return LayerEditAsk(owner, e, text, kelm::NDialog::BUTTON_OK_CANCEL) == kelm::NDialog::RESULT_OK;
}

// The undo step of the whole active layer, then a pixel conversion of the engine.
void LayerEditConvert(const TLayerTarget& d, const char* caption,
                      const std::function<void(kelm::TProgressCallback)>& convert) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::BeforeProgress(false);
  if (kelm::CDizovLayer* layer = d.e->ActiveLayer(); layer != nullptr) {
    d.ev->Undo()->PushUndoLayer(*layer, d.e->ActiveIndex(), caption);
  }
  convert(kelm::DizovCallback());
  kelm::AfterProgress();
  kelm::EndWaitCursor(cursor);
}

}  // namespace

// ---- Depth conversions ----

void TFormLayer::To1bpp() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  kelm::command::EventLayerConvertMono(d.ev);
  UpdateControl();
}

void TFormLayer::To8bpp(bool applyColor) {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  kelm::command::EventLayerConvertDensity(d.ev, applyColor);
  UpdateControl();
}

void TFormLayer::To32bpp() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  kelm::command::EventLayerConvertARGB(d.ev);
  UpdateControl();
}

void TFormLayer::Convert1bppItemClick() {
  if (!LayerTarget()) return;
  To1bpp();
  MainForm->RefreshAll();
}

void TFormLayer::Convert8bppItemClick() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  const kelm::CDizovLayer* layer = d.e->ActiveLayer();
  bool applyColor = false;
  if (layer != nullptr && layer->Is1Bpp() && layer->Color().Value() != 0xFF000000u) {
    applyColor = LayerEditAsk(this, d.e, 2, kelm::NDialog::BUTTON_YES_NO) != kelm::NDialog::RESULT_NO;
  }
  To8bpp(applyColor);
  MainForm->RefreshAll();
}

void TFormLayer::Convert32bppItemClick() {
  if (!LayerTarget()) return;
  To32bpp();
  MainForm->RefreshAll();
}

// ---- Halftone fix, opaque, line art ----

void TFormLayer::FixHalftone() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  LayerEditConvert(d, "Layer (fix)", [&d](kelm::TProgressCallback p) { d.e->ConvertFixHalftone(p); });
  UpdateControl();
}

void TFormLayer::ConvertHalftoneItemClick() {
  TLayerTarget d = LayerTarget();
  if (!d || !LayerEditAskOk(this, d.e, 6)) return;
  FixHalftone();
  MainForm->RefreshAll();
}

void TFormLayer::ConvertAlphaItemClick() {
  TLayerTarget d = LayerTarget();
  if (!d || !LayerEditAskOk(this, d.e, 4)) return;
  LayerEditConvert(d, "Layer (Opaque)", [&d](kelm::TProgressCallback p) { d.e->ConvertLayerDisableAlpha(p); });
  MainForm->RefreshAll();
}

void TFormLayer::ConvertBrightItemClick() {
  TLayerTarget d = LayerTarget();
  if (!d || !LayerEditAskOk(this, d.e, 5)) return;
  const kelm::TBpp32 fore = kelm::AM()->control->Color();
  LayerEditConvert(d, "Layer (Lineart)", [&d, fore](kelm::TProgressCallback p) { d.e->ConvertLayerBright(fore, p); });
  MainForm->RefreshAll();
}

// ---- Stretch ----

void TFormLayer::EditStretchItemClick() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  kelm::CDizovLayer* layer = d.e->ActiveLayer();
  if (layer == nullptr) return;
  const int w0 = layer->Width(), h0 = layer->Height();
  TFormCanvasReso* f = FormCanvasReso;
  f->AspectLock = true;
  f->Engine = d.e;
  f->Sizes.Size.Set(kelm::CUnitSizeManager::UNIT_PIXEL, kelm::CUnitSizeManager::UNIT_PIXEL, w0, h0, d.e->Dpi());
  f->AspectLock = false;
  f->AspectSource = 1;
  f->setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(21))));
  f->EditDpi->setText(QString::number(d.e->Dpi()));
  f->EditDpi->setEnabled(false);
  if (f->Run() != shim::mrOk) return;
  int w = 0, h = 0;
  RoundedCanvasSize(f->Sizes.Size.Width(), f->Sizes.Size.Height(), &w, &h);
  if (int64_t(w) * h > int64_t(w0) * h0 && !AskEnlargement(d.w, w, h)) return;
  if (w == w0 && h == h0) return;
  kelm::BeforeProgress(false);
  d.ev->Undo()->PushUndoLayer(*layer, d.e->ActiveIndex(), "Layer (Resize)");
  layer->Resample(double(w) / w0, double(h) / h0, false, kelm::DizovCallback());
  kelm::CDizovAct::LayerEdit(d.w->ac->View(), layer);
  MainForm->FormUpdate(0x221);
  LayerEditUndoButtons();
  kelm::AfterProgress();
}

// ---- Flips, turns, moves ----

namespace {

void LayerEditFlip(int (*command)(kelm::CDizovEventBase*)) {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const int flags = command(d.ev);
  kelm::EndWaitCursor(cursor);
  MainForm->FormUpdate(flags);
  LayerEditUndoButtons();
}

}  // namespace

void TFormLayer::EditRotateMirrorItemClick() { LayerEditFlip(kelm::command::EventLayerMirror); }
void TFormLayer::EditRotateUpsideItemClick() { LayerEditFlip(kelm::command::EventLayerUpsideDown); }

void TFormLayer::EditRotateItemClick(int kind) {
  if (!LayerTarget()) return;
  RotateLayer(kind);
}

void TFormLayer::EditRotateRadItemClick() {
  if (!LayerTarget()) return;
  RotateLayerRad();
}

void TFormLayer::EditMoveOffsetItemClick() {
  TLayerTarget d = LayerTarget();
  if (!d || FormOffset->Run() != shim::mrOk) return;
  int dx = 0, dy = 0;
  FormOffset->GetOffset(&dx, &dy);
  if (dx == 0 && dy == 0) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::command::EventLayerMoveOffset(d.ev, dx, dy);
  kelm::EndWaitCursor(cursor);
  MainForm->FormUpdate(0xA20);
}

void TFormLayer::MoveAlign(int position) {
  TLayerTarget d = LayerTarget();
  if (!d || position < 0 || position > 8) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::command::EventLayerMoveAlign(d.ev, position);
  kelm::EndWaitCursor(cursor);
  MainForm->FormUpdate(0x200);
  LayerEditUndoButtons();
}

// ---- Expand, contract, homogenise ----

namespace {

void LayerEditGrow(bool expand) {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  TFormSelectExtend* f = FormSelectExtend;
  f->setWindowTitle(QString::fromStdWString(kelm::S(kelm::TDizovString(expand ? 38 : 39))));
  f->UpdateCaption();
  f->CheckBoxRound->setEnabled(true);
  if (f->Run() != shim::mrOk) return;
  const int px = std::max(f->UpDownPixel->Position(), 1);
  const bool round = f->CheckBoxRound->isChecked();
  kelm::BeforeProgress(round);
  if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
  if (expand) {
    kelm::command::EventLayerExtend(d.ev, px, round, kelm::DizovCallback());
  } else {
    kelm::command::EventLayerShrink(d.ev, px, round, kelm::DizovCallback());
  }
  if (FormDebugLog != nullptr) FormDebugLog->EndProc(expand ? "Extend: " : "Contract: ");
  MainForm->FormUpdate(0xAA0);
  LayerEditUndoButtons();
  kelm::AfterProgress();
}

}  // namespace

void TFormLayer::EditExpandItemClick() { LayerEditGrow(true); }
void TFormLayer::EditContractItemClick() { LayerEditGrow(false); }

void TFormLayer::EditHomogenItemClick() {
  TLayerTarget d = LayerTarget();
  if (!d) return;
  FormHomo->Init();
  if (FormHomo->Run() != shim::mrOk) return;
  const int level = FormHomo->Value();
  kelm::BeforeProgress(false);
  kelm::command::EventLayerHomogen(d.ev, uint8_t(level), kelm::DizovCallback());
  d.w->FormResize(d.w);
  kelm::AfterProgress();
}
