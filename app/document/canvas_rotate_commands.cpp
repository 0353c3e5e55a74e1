// Turning the canvas, and the active layer by quarter, half and free angles.
#include <QCheckBox>
#include <QLineEdit>

#include "app/document/canvas_commands.h"
#include "app/document/canvas_dialogs.h"
#include "app/dialogs/rotate_win.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/layer_flip.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_turn.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/numeric.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/rect.h"
#include "kelm/pixel/blt_rect.h"

namespace {

constexpr int kRotateRefresh = 0xAA0;  // navigator, objects, document view and layer list resized

// Returns the active layer and stores its position in *index. A document without layers gives
// index -1 and null; an index outside the layer list also gives null, so callers test the pointer
// and not the index.
kelm::CDizovLayer* ActiveLayerOf(kelm::CDizovEngine* e, int* index) {
  *index = e->LayerNum() > 0 ? e->ActiveIndex() : -1;
  return *index >= 0 && *index < e->LayerNum() ? e->LayerAt(*index) : nullptr;
}

kelm::TRotateType LayerTurn(int kind) {
  return kind == 0 ? kelm::ROTATE_RIGHT : kind == 1 ? kelm::ROTATE_LEFT : kelm::ROTATE_180;
}

template <class Img>
void TurnThumb(kelm::TRotateType turn, Img& thumb) {
  // The scratch image starts empty and is handed to the turn as its working image; the result ends
  // up in thumb itself.
  Img scratch;
  switch (turn) {
    case kelm::ROTATE_RIGHT: kelm::RotRight(&thumb, &scratch, nullptr); break;
    case kelm::ROTATE_LEFT: kelm::RotLeft(&thumb, &scratch, nullptr); break;
    default: kelm::Rot180(&thumb, &scratch, nullptr); break;
  }
}

// The turned image's pyramid: after a quarter turn its levels take the new sizes, then every
// level is built again from the one above.
template <class Mip>
void RebuildMipmap(Mip& mip, bool quarter) {
  // A layer without a pyramid source or without a first level has nothing to rebuild.
  if (mip.source == nullptr || mip.Level(1) == nullptr) return;
  // A quarter turn swaps width and height, 300 x 200 becoming 200 x 300, so the old level sizes no
  // longer fit. A half turn keeps them.
  if (quarter) mip.ResizeLevels();
  Mip::CreateMipmapFirst(mip.Level(1), mip.source);
  // The order matters: level k is computed from level k - 1, so going upwards from 2 never reads a
  // level that still holds the unturned picture.
  for (int k = 2; k <= 10; ++k) Mip::CreateMipmap(mip.Level(k), mip.Level(k - 1));
}

// One layer depth turned in place: image, thumbnail, the zero move that re-fits the layer, the
// pyramid.
template <class Tile, class Thumb, class Mip>
void TurnLayerDepth(kelm::CDizovLayer* layer, kelm::TRotateType turn, Tile& image, Thumb& thumb, Mip& mip) {
  {
    // The inner block frees the scratch image before the thumbnail and the pyramid are worked on,
    // which keeps the peak memory lower.
    Tile scratch;
    kelm::engine_turn::TurnImage(turn, image, scratch);
  }
  TurnThumb(turn, thumb);
  layer->Move(0, 0);
  RebuildMipmap(mip, turn != kelm::ROTATE_180);
}

}  // namespace

// Turns the whole canvas through one editing command, then refreshes the windows while the
// progress state is still active. Without a document it returns before BeforeProgress, so the two
// progress calls stay paired.
void Rotate(kelm::command::TCanvasRotateType kind) {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  kelm::BeforeProgress(false);
  kelm::command::EventRotate(w->ac->Event(), kind, kelm::DizovCallback());
  MainForm->FormUpdate(kRotateRefresh);
  kelm::AfterProgress();
}

void RotateLayer(int kind) {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  int index = -1;
  kelm::CDizovLayer* layer = ActiveLayerOf(e, &index);
  // Vector layers are turned away here, before the undo push, so they leave no undo step behind.
  if (layer == nullptr || layer->Type() == kelm::LAYER_VECTOR) return;
  kelm::BeforeProgress(false);
  // The undo step must be taken before the first pixel moves, since the turn below overwrites the
  // layer in place.
  w->ac->Event()->Undo()->PushUndoLayer(*layer, index, "Layer (Rotate)");
  if (kind >= 0 && kind <= 2) {
    const kelm::TRotateType turn = LayerTurn(kind);
    switch (layer->Type()) {
      case kelm::LAYER_32BPP: TurnLayerDepth(layer, turn, layer->img32, layer->thumb32, layer->mip32); break;
      case kelm::LAYER_8BPP:
        TurnLayerDepth(layer, turn, layer->img8, layer->thumb8, layer->mip8);
        // The halftone of an 8-bit layer is derived from its pixels, so it is set up and refreshed
        // after the turn.
        layer->SetHalftone();
        layer->UpdateHalftone();
        break;
      case kelm::LAYER_1BPP: TurnLayerDepth(layer, turn, layer->img1, layer->thumb8, layer->mip1); break;
      // The 16- and 64-bit raster layers turn the same way, so their undo step is never empty.
      case kelm::LAYER_16BPP: TurnLayerDepth(layer, turn, layer->img16, layer->thumb16, layer->mip16); break;
      case kelm::LAYER_64BPP: TurnLayerDepth(layer, turn, layer->img64, layer->thumb64, layer->mip64); break;
      default: break;
    }
  }
  e->UpdateCopy();
  kelm::AfterProgress();
  w->FormResize(w);
  e->Edit();
  FormNavi->FormResize(FormNavi);
  FormLayer->FormResize(FormLayer);
  FormUndo->UpdateControl();
}

// Turns the active layer by a free angle. A small picture of the layer is made first as the
// dialog's preview source; the layer itself is touched only after OK with an angle other than 0.
void RotateLayerRad() {
  TMDIChild* w = MainForm->AC();
  if (w == nullptr || w->ac == nullptr) return;
  int index = -1;
  kelm::CDizovLayer* layer = ActiveLayerOf(w->ac->Core(), &index);
  if (layer == nullptr) return;
  TFormRot* f = FormRot;
  const kelm::NRECT fit = kelm::FitRect(f->PreviewWidth, f->PreviewHeight, layer->Width(), layer->Height());
  // A very long, thin layer can shrink to nothing in one direction when fitted to the preview, so
  // each side is held at 1 pixel or more.
  const int tw = std::max(fit.width, 1), th = std::max(fit.height, 1);
  kelm::CImage64 t64(tw, th);
  kelm::CImage32 t32(tw, th);
  kelm::CImage16 t16(tw, th);
  kelm::CImage8 t8(tw, th);
  // One call takes a target for each depth, and the switch below picks the one that matches the
  // layer's type.
  layer->UpdateThumb(&t64, &t32, &t16, &t8, false);
  f->Source.Resize(tw, th);
  switch (layer->Type()) {
    case kelm::LAYER_1BPP:
    case kelm::LAYER_8BPP: {
      // 1- and 8-bit layers come as an 8-bit thumbnail without colours of its own, so it is drawn
      // in opaque black over opaque white.
      f->Source.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
      kelm::CBltInfo<kelm::TBpp32> info;
      info.type = kelm::BLT_NORMAL;
      info.color = kelm::TBpp32::FromValue(0xFF000000u);
      kelm::BltRect(&info, f->Source, 0, 0, t8, 0, 0, tw, th);
      break;
    }
    case kelm::LAYER_32BPP:
    case kelm::LAYER_VECTOR: f->Source.Copy(t32); break;
    default: break;
  }
  f->EditDeg->setText(QStringLiteral("0"));
  f->Angle = 0;
  // Both Cancel and an angle of 0 leave here, before any undo step is made.
  if (f->Run() != shim::mrOk || f->Angle == 0) return;
  kelm::BeforeProgress(false);
  // If the command throws, flags stays 0, and the progress end and the refreshes below still run.
  int flags = 0;
  try {
    flags = kelm::command::EventLayerRotateDeg(w->ac->Event(), kelm::Deg(f->Angle), f->CheckBoxAA->isChecked(),
                                               kelm::DizovCallback());
  } catch (...) {
    // A turn that cannot finish (memory) leaves the undo step to restore the layer.
  }
  kelm::AfterProgress();
  MainForm->FormUpdate(flags);
  FormUndo->UpdateControl();
}
