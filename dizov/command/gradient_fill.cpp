// The gradient tool's commit into the active layer or its mask. Two-colour gradients and maps on
// 64- and 32-bit layers are drawn into the engine's edit copy, which still equals the layer, and
// the changed tiles are copied over only once the drawing finished: a cancel puts the copy back
// and leaves the layer and the history untouched.
#include "dizov/command/gradient_fill.h"

#include <string>

#include "dizov/command/busy_hold.h"
#include "dizov/command/command_install.h"
#include "dizov/command/layer_context.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/run.h"
#include "kelm/fill/fill_grad.h"
#include "kelm/fill/grad_map.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm::command {

namespace {

using Tile1 = CImageTile<CImage1, 128>;
using Tile8 = CImageTile<CImage8, 128>;
using Tile16 = CImageTile<CImage16, 128>;
using Tile32 = CImageTile<CImage32, 128>;
using Tile64 = CImageTile<CImage64, 128>;

const std::string kGradCaption = "Gradation";
const std::string kGradMapCaption = "Gradation2";

uint8_t GradDensity(TBpp32 c) { return uint8_t(255 - ARGB2Y(c)); }

// The progress bracket around the drawing.
class CGradProgress {
 public:
  CGradProgress() { BeforeProgress(false); }
  ~CGradProgress() { AfterProgress(); }
  CGradProgress(const CGradProgress&) = delete;
  CGradProgress& operator=(const CGradProgress&) = delete;
};

// What both commands work on: the layer, whether its mask is the target, the rectangle in target
// coordinates, the selection as weighting mask (null when empty) and the target's offset.
struct TGradTarget {
  CDizovEngine* e = nullptr;
  CDizovLayer* l = nullptr;
  int index = -1;
  bool mask = false;
  NRECT rect;
  const Tile8* weights = nullptr;
  int ox = 0, oy = 0;
  CGradParam param;
};

// The common beginning; false when the command does nothing.
bool TakeGradTarget(CDizovEvent* ev, double x1, double y1, double x2, double y2, TGradTarget* t) {
  t->e = EngineOf(ev);
  if (t->e == nullptr) return false;
  CDizovAct::EndLiquify(ev);
  if (x1 == x2 && y1 == y2) return false;
  t->l = t->e->ActiveLayer();
  if (t->l == nullptr || t->l->HiddenOrLocked()) return false;
  t->index = t->e->ActiveIndex();
  t->mask = t->l->OpMask() && t->l->Mask() != nullptr;
  t->ox = t->l->OpOfsX();
  t->oy = t->l->OpOfsY();
  t->rect = NRECT(0, 0, t->l->OpWidth(), t->l->OpHeight());
  CDizovSelect* s = t->e->CurrentSelect();
  if (!CDizovAct::SelectEmpty(s)) {
    t->weights = &s->mask;
    t->rect = s->mask.ColoredRect();
    t->rect.Move(-t->ox, -t->oy);
  }
  t->param.x1 = x1 - t->ox;
  t->param.y1 = y1 - t->oy;
  t->param.x2 = x2 - t->ox;
  t->param.y2 = y2 - t->oy;
  t->param.keepAlpha = t->l->ProtectAlpha();
  return !ev->busy;
}

// The edit copy of a layer image, brought up to the layer when it is not its copy.
template <class Img>
void EnsureCopy(CDizovEngine& e, const CDizovLayer& l, const Img& img, Img& copy) {
  if (e.copyLayerID != l.ID() || copy.Width() != img.Width() || copy.Height() != img.Height()) e.UpdateCopy();
}

// Copies the drawn rectangle from the edit copy into the image, or, after a cancel, the image's
// rectangle back into the copy.
template <class Img>
void Settle(Img& img, Img& copy, const NRECT& r, bool drawn) {
  if (drawn) {
    img.Sync(copy, &r);
  } else {
    copy.Sync(img, &r);
  }
}

// A two-colour gradient of the target's pixel type into img: tile jobs while the program runs
// threads, else row by row.
template <class Img>
bool DrawTwoColour(Img& img, TGradTarget& t, TImagePixel<Img> a, TImagePixel<Img> b, TGradColor mode,
                   TProgressCallback progress) {
  NRECT r = t.rect;
  auto* weights = const_cast<Tile8*>(t.weights);
  if (NMultiThread()) return DrawGradTile(img, weights, &r, t.ox, t.oy, &t.param, a, b, mode, progress);
  return DrawGrad(img, weights, &r, t.ox, t.oy, &t.param, a, b, mode, progress);
}

// Draws into the layer's edit copy with draw(copy), then records and copies the rectangle over,
// or restores the copy after a cancel. Protect-alpha colour layers drop the uniform tiles the
// drawing left in the copy.
template <class Img, class Draw>
void ThroughCopy(CDizovEvent* ev, TGradTarget& t, Img& img, Img& copy, const std::string& caption, Draw&& draw) {
  EnsureCopy(*t.e, *t.l, img, copy);
  CBusyHold busy(ev);
  CGradProgress bracket;
  const bool drawn = draw(copy);
  if (drawn) {
    if constexpr (std::is_same_v<Img, Tile32> || std::is_same_v<Img, Tile64>) {
      if (t.l->ProtectAlpha()) copy.Optimize(t.rect.x, t.rect.y, t.rect.width, t.rect.height);
    }
    ev->Undo()->PushUndoRect(img, t.rect, t.index, caption);
  }
  Settle(img, copy, t.rect, drawn);
  if (drawn) CDizovAct::LayerEdit(ev->View(), t.l, t.rect);
}

// The mask's counterpart: the mask's edit copy, the mask's undo record and refresh.
template <class Draw>
void MaskThroughCopy(CDizovEvent* ev, TGradTarget& t, const std::string& caption, Draw&& draw) {
  Tile16& mask = t.l->Mask()->image;
  Tile16& copy = t.e->copyLM;
  if (copy.Width() != mask.Width() || copy.Height() != mask.Height()) t.e->UpdateCopyLM();
  CBusyHold busy(ev);
  CGradProgress bracket;
  const bool drawn = draw(copy);
  if (drawn) ev->Undo()->PushUndoMaskRect(mask, t.rect, t.index, caption);
  Settle(mask, copy, t.rect, drawn);
  if (drawn) CDizovAct::LayerMaskEdit(ev->View(), t.l, t.rect);
}

// The 1-bit result of a colour pixel over a bit: black where the bit is set and white where it
// is clear, the colour composed over it, its density dithered.
bool GradBitOver(bool bit, TBpp32 c, const CDither& dither, int x, int y) {
  TBpp32 base = TBpp32::FromValue(bit ? 0xFF000000u : 0xFFFFFFFFu);
  PixelSetDA(&base, &c, 255);
  return dither.Exists(x, y, GradDensity(base));
}

}  // namespace

void EventFillGrad(CDizovEvent* ev, double x1, double y1, double x2, double y2, TProgressCallback progress) {
  TGradTarget t;
  if (!TakeGradTarget(ev, x1, y1, x2, y2, &t)) return;
  const CDizovControl& control = *t.e->control;
  t.param.type = TGradType(int(control.gradType));
  t.param.spread = TGradSpread(int(control.gradSpread));
  t.param.antiAlias = true;
  const TGradColor mode = TGradColor(int(control.gradColor));
  const TBpp32 fore = control.Color(), back = control.ColorBG();
  CDizovLayer& l = *t.l;
  if (t.mask) {
    const TBpp16 a = Bpp16(TBpp8{GradDensity(fore)}), b = Bpp16(TBpp8{GradDensity(back)});
    MaskThroughCopy(ev, t, kGradCaption, [&](Tile16& copy) { return DrawTwoColour(copy, t, a, b, mode, progress); });
  } else if (l.Is64Bpp()) {
    ThroughCopy(ev, t, l.img64, t.e->copy64, kGradCaption,
                [&](Tile64& copy) { return DrawTwoColour(copy, t, Bpp64(fore), Bpp64(back), mode, progress); });
  } else if (l.Is32Bpp()) {
    ThroughCopy(ev, t, l.img32, t.e->copy32, kGradCaption,
                [&](Tile32& copy) { return DrawTwoColour(copy, t, fore, back, mode, progress); });
  } else if (l.Is8Bpp()) {
    ThroughCopy(ev, t, l.img8, t.e->copy8, kGradCaption, [&](Tile8& copy) {
      return DrawTwoColour(copy, t, TBpp8{GradDensity(fore)}, TBpp8{GradDensity(back)}, mode, progress);
    });
  } else if (l.Is1Bpp()) {
    const CDither& dither = t.e->system->dither;
    ThroughCopy(ev, t, l.img1, t.e->copy1, kGradCaption, [&](Tile1& copy) {
      NRECT r = t.rect;
      return DrawGrad1(copy, const_cast<Tile8*>(t.weights), &r, t.ox, t.oy, &t.param, GradDensity(fore),
                       GradDensity(back), mode, &dither, progress);
    });
  }
}

void EventFillGrad2(CDizovEvent* ev, double x1, double y1, double x2, double y2, TProgressCallback progress) {
  TGradTarget t;
  if (!TakeGradTarget(ev, x1, y1, x2, y2, &t)) return;
  CDizovControl& control = *t.e->control;
  CGradMap<TBpp32>& map32 = control.gradMap32;
  CGradMap<TBpp64>& map64 = control.gradMap64;
  t.param.type = map32.type;
  t.param.spread = map32.spread;
  t.param.antiAlias = map32.antiAlias;
  CDizovLayer& l = *t.l;
  const NRECT& r = t.rect;
  auto drawMap = [&](auto& img, auto& map) { return DrawGradMapTile(img, t.weights, &r, t.ox, t.oy, &t.param, &map, progress); };
  if (t.mask) {
    // Through a 64-bit picture of the map: the mask moves toward its density by its alpha.
    Tile16& mask = l.Mask()->image;
    Tile64 picture;
    picture.Resize(mask.Width(), mask.Height());
    CBusyHold busy(ev);
    CGradProgress bracket;
    if (!drawMap(picture, map64)) return;
    ev->Undo()->PushUndoMaskRect(mask, r, t.index, kGradMapCaption);
    CBltInfo<TBpp16> info;
    info.type = BLT_NORMAL_DA;
    BltRect(&info, mask, r.x, r.y, picture, r.x, r.y, r.width, r.height);
    CDizovAct::LayerMaskEdit(ev->View(), &l, r);
  } else if (l.Is64Bpp()) {
    ThroughCopy(ev, t, l.img64, t.e->copy64, kGradMapCaption, [&](Tile64& copy) { return drawMap(copy, map64); });
  } else if (l.Is32Bpp()) {
    ThroughCopy(ev, t, l.img32, t.e->copy32, kGradMapCaption, [&](Tile32& copy) { return drawMap(copy, map32); });
  } else if (l.Is8Bpp() || l.Is1Bpp()) {
    // Through a colour picture of the map, composed into the density or the dots.
    Tile32 picture;
    picture.Resize(l.Width(), l.Height());
    CBusyHold busy(ev);
    CGradProgress bracket;
    if (!drawMap(picture, map32)) return;
    if (l.Is8Bpp()) {
      ev->Undo()->PushUndoRect(l.img8, r, t.index, kGradMapCaption);
      CBltInfo<TBpp8> info;
      info.type = BLT_NORMAL_DA;
      BltRect(&info, l.img8, r.x, r.y, picture, r.x, r.y, r.width, r.height);
    } else {
      ev->Undo()->PushUndoRect(l.img1, r, t.index, kGradMapCaption);
      const CDither& dither = t.e->system->dither;
      const NRECT whole(0, 0, l.Width(), l.Height());
      const NRECT area = NRECT::And(&r, &whole);
      for (int y = area.y; y < area.Bottom(); ++y) {
        for (int x = area.x; x < area.Right(); ++x) {
          const bool bit = GradBitOver(l.img1.PixelGet(x, y).v != 0, picture.PixelGet(x, y), dither, x, y);
          l.img1.PixelSet(x, y, TBpp1{uint8_t(bit ? 1 : 0)});
        }
      }
    }
    CDizovAct::LayerEdit(ev->View(), &l, r);
  }
}

void InstallGradientCommands() {
  kelm::EventFillGrad.Install([](CDizovEvent* ev, double x1, double y1, double x2, double y2, TProgressCallback p) {
    EventFillGrad(ev, x1, y1, x2, y2, p);
    return 0;
  });
  kelm::EventFillGrad2.Install([](CDizovEvent* ev, double x1, double y1, double x2, double y2, TProgressCallback p) {
    EventFillGrad2(ev, x1, y1, x2, y2, p);
    return 0;
  });
}

}  // namespace kelm::command
