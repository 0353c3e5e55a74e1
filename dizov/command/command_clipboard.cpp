#include "dizov/command/command_clipboard.h"

#include <string>
#include <vector>

#include "dizov/command/command_install.h"
#include "dizov/command/layer_commands.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_aa.h"
#include "dizov/model/layer_text.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/refresh_flags.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/win/util_clipboard.h"

namespace kelm::command {

namespace {

using ClipT64 = CImageTile<CImage64, 128>;
using ClipT32 = CImageTile<CImage32, 128>;
using ClipT16 = CImageTile<CImage16, 128>;
using ClipT8 = CImageTile<CImage8, 128>;
using ClipT1 = CImageTile<CImage1, 128>;

constexpr int kCutFlags = FORM_UPDATE_LAYER | FORM_UPDATE_NAVIGATOR_RESIZE | FORM_UPDATE_DOCUMENT;
constexpr int kPasteFlags = FORM_UPDATE_LAYER_RESIZE | FORM_UPDATE_DOCUMENT |
                            FORM_UPDATE_OBJECT_RESIZE | FORM_UPDATE_NAVIGATOR_RESIZE;
constexpr TDizovString kMsgKeepOpacity = TDizovString(13);

CDizovEngine* ClipEngine(CDizovEventBase* event) {
  if (event == nullptr || event->View() == nullptr) return nullptr;
  return event->View()->Core();
}

// Every copy path ends here: the source is this document, at its resolution.
void NoteCopySource(CDizovEngine* e) {
  if (e->system == nullptr) return;
  e->system->copyOwner = e->Serial();
  e->system->SetCopyDpi(e->Dpi());
}

void NoteCopyPos(CDizovEngine* e, int x, int y) {
  if (e->system == nullptr) return;
  e->system->copyX = x;
  e->system->copyY = y;
}

// The selection's mask, or null when nothing is selected. A whole selection keeps no pixels of
// its own (flat cells only), yet it is a selection: the mask itself, not GetMask, which answers
// only for masks holding pixels.
const ClipT8* SelectionMask(CDizovEngine* e) {
  CDizovSelect* s = e->CurrentSelect();
  if (s == nullptr || CDizovAct::SelectEmpty(s)) return nullptr;
  return &s->mask;
}

// The masking kernel of a copy: the copied value loses the inverse of the selection value, or
// the removal kernel of a cut: the value loses the selection value itself.
template <class P>
TBltType ClipMaskKernel(bool removal) {
  constexpr bool kAlpha = std::is_same_v<P, TBpp32> || std::is_same_v<P, TBpp64>;
  if (removal) return kAlpha ? BLT_SUB_ALPHA : BLT_SUB;
  return kAlpha ? BLT_SUB_ALPHA_I : BLT_SUB_I;
}

// Blits the selection over the target: the selection's pixel (sx + i, sy + j) falls on the
// target's (dx + i, dy + j).
template <class Tile>
void ApplySelection(Tile& target, int dx, int dy, const ClipT8& select, const NRECT& r,
                    bool removal) {
  CBltInfo<typename Tile::PixelType> info;
  info.type = ClipMaskKernel<typename Tile::PixelType>(removal);
  BltRect(&info, target, dx, dy, const_cast<ClipT8&>(select), r.x, r.y, r.width, r.height);
}

// The box of the source (an image at offset ox, oy on the canvas) into out, masked by the
// selection when one is given.
template <class Tile>
bool CopyBox(const Tile& src, int ox, int oy, const NRECT& box, const ClipT8* select, Tile* out) {
  if (!out->Resize(box.width, box.height)) return false;
  CBltInfo<typename Tile::PixelType> info;
  info.type = BLT_COPY;
  BltRect(&info, *out, ox - box.x, oy - box.y, const_cast<Tile&>(src), 0, 0, src.Width(),
          src.Height());
  if (select != nullptr) ApplySelection(*out, 0, 0, *select, box, false);
  return true;
}

// An image at offset (ox, oy) onto the clipboard: through the selection's box, or whole. A layer
// pushed off the top or left edge goes from its first painted pixel on.
template <class Tile>
void CopyImage(CDizovEngine* e, const Tile& image, int ox, int oy) {
  const ClipT8* select = SelectionMask(e);
  if (select != nullptr) {
    const NRECT box = select->ColoredRectDetail();
    Tile part;
    if (CopyBox(image, ox, oy, box, select, &part)) SetClipboard(&part);
    NoteCopyPos(e, box.x, box.y);
    return;
  }
  NoteCopyPos(e, 0, 0);
  if (ox < 0 || oy < 0) {
    const NRECT painted = image.ColoredRectDetail();
    const NRECT box(painted.x, painted.y, image.Width() - painted.x, image.Height() - painted.y);
    Tile part;
    const NRECT whole(0, 0, box.width, box.height);
    if (box.width > 0 && box.height > 0 && CopyBox(image, -box.x, -box.y, whole, nullptr, &part)) {
      SetClipboard(&part);
    }
    return;
  }
  SetClipboard(&image);
}

// The selected layers composited into a canvas-size 32-bit image, each through its own merge
// kernel and opacity: text at its text offset, vector objects and folders drawn alone into a
// canvas-size image first. 16-, 64-bit, pen and adjustment layers add nothing.
void CompositeSelected(CDizovEngine* e, ClipT32* out) {
  out->Resize(e->Width(), e->Height());
  for (int i : e->SelectedIndexCopy()) {
    CDizovLayer* layer = e->LayerAt(i);
    if (layer == nullptr) continue;
    CBltInfo<TBpp32> info;
    info.type = layer->MergeOp();
    info.opacity = layer->Alpha();
    info.color = layer->Color();
    const int ox = layer->OfsX(), oy = layer->OfsY();
    if (layer->IsText()) {
      const int tx = ox + layer->Text().OfsX(), ty = oy + layer->Text().OfsY();
      BltRect(&info, *out, tx, ty, layer->img32, 0, 0, layer->img32.Width(), layer->img32.Height());
    } else if (layer->IsVector() || layer->IsFolder()) {
      ClipT32 drawn;
      if (layer->IsVector()) {
        if (!drawn.Resize(e->Width(), e->Height())) continue;
        layer->Vector().RenderObjects(e->Width(), e->Height(), &drawn, LAYER_AA_OBJECT);
      } else if (e->Raster() != nullptr) {
        e->Raster()->RasterizeLayer(&drawn, layer);
      }
      BltRect(&info, *out, 0, 0, drawn, 0, 0, drawn.Width(), drawn.Height());
    } else if (layer->Is32Bpp()) {
      BltRect(&info, *out, ox, oy, layer->img32, 0, 0, layer->img32.Width(), layer->img32.Height());
    } else if (layer->Is8Bpp()) {
      BltRect(&info, *out, ox, oy, layer->img8, 0, 0, layer->img8.Width(), layer->img8.Height());
    } else if (layer->Is1Bpp()) {
      BltRect(&info, *out, ox, oy, layer->img1, 0, 0, layer->img1.Width(), layer->img1.Height());
    }
  }
}

// A composite of the canvas's size onto the clipboard, through the selection's box or whole.
void CopyCanvas(CDizovEngine* e, const ClipT32& canvas) { CopyImage(e, canvas, 0, 0); }

// The cut of one image of the layer (or the mask): record, copy through the selection, remove.
template <class Tile>
NRECT CutImage(CDizovUndo* undo, Tile& image, int ox, int oy, int index, const ClipT8* select,
               const NRECT& box, bool whole) {
  static const std::string kCaption = "Cut";
  NRECT r = box;
  r.Move(-ox, -oy);
  if (whole) {
    SetClipboard(&image);
    image.Clear();
    return NRECT(0, 0, image.Width(), image.Height());
  }
  if (undo != nullptr) {
    if constexpr (std::is_same_v<Tile, ClipT16>) {
      undo->PushUndoMaskRect(image, r, index, kCaption);
    } else {
      undo->PushUndoRect(image, r, index, kCaption);
    }
  }
  Tile part;
  if (CopyBox(image, ox, oy, box, select, &part)) SetClipboard(&part);
  // The removal: selection pixel (X, Y) of the canvas lands on image pixel (X - ox, Y - oy).
  ApplySelection(image, -ox, -oy, *select, NRECT(0, 0, select->Width(), select->Height()), true);
  return r;
}

}  // namespace

int EventCopy(CDizovEventBase* event) {
  CDizovEngine* e = ClipEngine(event);
  if (e == nullptr) return 0;
  CWaitCursor wait;
  if (e->SelectedCount() >= 2) {
    ClipT32 canvas;
    CompositeSelected(e, &canvas);
    CopyCanvas(e, canvas);
    NoteCopySource(e);
    return 0;
  }
  CDizovLayer* layer = e->ActiveLayer();
  if (layer != nullptr) {
    const int ox = layer->OfsX(), oy = layer->OfsY();
    if (layer->OpMask()) {
      CDizovLayerMask* m = layer->Mask();
      CopyImage(e, m->image, m->OfsX(), m->OfsY());
    } else if (layer->IsText()) {
      // The rendered text whole, whatever is selected.
      SetClipboard(&layer->img32);
      NoteCopyPos(e, 0, 0);
    } else if (layer->IsFolder()) {
      ClipT32 folder;
      if (e->Raster() != nullptr) e->Raster()->RasterizeLayer(&folder, layer);
      CopyCanvas(e, folder);
    } else if (layer->Is64Bpp()) {
      // Copied as cut does: the high byte of each channel.
      CopyImage(e, layer->img64, ox, oy);
    } else if (layer->Is32Bpp()) {
      CopyImage(e, layer->img32, ox, oy);
    } else if (layer->Is16Bpp()) {
      CopyImage(e, layer->img16, ox, oy);
    } else if (layer->Is8Bpp()) {
      CopyImage(e, layer->img8, ox, oy);
    } else if (layer->Is1Bpp()) {
      CopyImage(e, layer->img1, ox, oy);
    }
  }
  NoteCopySource(e);
  return 0;
}

void EventCopyCombined(CDizovEventBase* event) {
  CDizovEngine* e = ClipEngine(event);
  if (e == nullptr || e->Raster() == nullptr) return;
  CWaitCursor wait;
  CRasterizeOption option;
  option.solo = e->SoloMode();
  option.SetBGColor(e);
  ClipT32 canvas;
  if (canvas.Resize(e->Width(), e->Height())) {
    const ClipT8* select = SelectionMask(e);
    if (select != nullptr) {
      const NRECT box = select->ColoredRectDetail();
      e->Raster()->Rasterize(&canvas, &option, box.y, box.height, nullptr);
    } else {
      e->Raster()->Rasterize(&canvas, &option);
    }
    CopyCanvas(e, canvas);
  }
  NoteCopySource(e);
}

int EventCut(CDizovEventBase* event, bool wholeLayer) {
  CDizovEngine* e = ClipEngine(event);
  if (e == nullptr) return 0;
  CDizovAct::EndLiquify(event);
  CWaitCursor wait;
  CDizovLayer* layer = e->ActiveLayer();
  const int index = e->ActiveIndex();
  const ClipT8* select = SelectionMask(e);
  if (select == nullptr && !wholeLayer) {
    NoteCopySource(e);
    return 0;
  }
  NoteCopySource(e);
  if (layer == nullptr) return 0;
  const bool whole = select == nullptr;
  const NRECT box = whole ? NRECT(0, 0, e->Width(), e->Height()) : select->ColoredRectDetail();
  NoteCopyPos(e, box.x, box.y);
  CDizovUndo* undo = event->Undo();
  static const std::string kCaption = "Cut";

  // The mask while it is edited: the step records the mask's rectangle.
  if (layer->OpMask()) {
    CDizovLayerMask* m = layer->Mask();
    if (whole && undo != nullptr) undo->PushUndoLayer(*layer, index, kCaption);
    const NRECT r = CutImage(undo, m->image, m->OfsX(), m->OfsY(), index, select, box, whole);
    e->SetLayerEdit(layer);
    CDizovAct::LayerMaskEdit(event->View(), layer, r);
    return kCutFlags;
  }
  const int ox = layer->OfsX(), oy = layer->OfsY();
  if (whole && undo != nullptr &&
      (layer->Is64Bpp() || layer->Is32Bpp() || layer->Is8Bpp() || layer->Is1Bpp())) {
    undo->PushUndoLayer(*layer, index, kCaption);
  }
  NRECT r;
  bool cut = true;
  if (layer->Is64Bpp()) {
    r = CutImage(undo, layer->img64, ox, oy, index, select, box, whole);
  } else if (layer->Is32Bpp()) {
    r = CutImage(undo, layer->img32, ox, oy, index, select, box, whole);
  } else if (layer->Is8Bpp()) {
    r = CutImage(undo, layer->img8, ox, oy, index, select, box, whole);
  } else if (layer->Is1Bpp()) {
    r = CutImage(undo, layer->img1, ox, oy, index, select, box, whole);
  } else {
    // A 16-bit layer loses nothing but is refreshed; other kinds stay as they are.
    if (!layer->Is16Bpp()) return 0;
    cut = false;
  }
  if (whole && cut) layer->OnUpdateClear();
  e->SetLayerEdit(layer);
  CDizovAct::LayerEdit(event->View(), layer, r);
  return kCutFlags;
}

int EventCut(CDizovEventBase* event) { return EventCut(event, false); }

int EventPaste(CDizovEventBase* event) {
  CClipImage image;
  if (!GetClipImage(image)) return 0;
  if (image.kind == 32 && !IsLocalClippedBitmap()) {
    const int answer = NDialog::Show(nullptr, S(kMsgKeepOpacity), NDialog::TYPE_INFORMATION,
                                     NDialog::BUTTON_YES_NO);
    if (answer != NDialog::RESULT_YES) {
      TBpp32* p = image.image32.Pixels();
      for (ptrdiff_t i = 0, n = image.image32.PixelCount(); i < n; ++i) p[i].a = 255;
    }
  }
  return EventPaste(event, image);
}

int EventPaste(CDizovEventBase* event, CClipImage& image) {
  if (ClipEngine(event) == nullptr || image.kind <= 0) return 0;
  CDizovAct::EndLiquify(event);
  const char* caption = image.kind == 32  ? "Paste (32bpp)"
                        : image.kind == 8 ? "Paste (8bpp)"
                                          : "Paste (1bpp)";
  // A new layer, or an image object on a vector layer, at this document's copy position.
  EventLayerAdd(event, image.kind == 32 ? &image.image32 : nullptr,
                image.kind == 8 ? &image.image8 : nullptr, image.kind == 1 ? &image.image1 : nullptr,
                caption);
  return kPasteFlags;
}

void InstallClipboardCommands() {
  kelm::EventCopy.Install([](CDizovEvent* e) { return command::EventCopy(e); });
  kelm::EventCut.Install([](CDizovEvent* e) { return command::EventCut(e); });
  kelm::EventPaste.Install([](CDizovEvent* e) { return command::EventPaste(e); });
}

}  // namespace kelm::command
