// The material commands: pictures and panel frames over a raster layer, added, deleted, reset,
// reordered and drawn into the layer's pixels.
#include <string>

#include "dizov/command/command_install.h"
#include "dizov/command/layer_context.h"
#include "dizov/command/object_commands.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_overlay.h"
#include "dizov/input/command_table.h"
#include "dizov/input/event.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_filter.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm::command {

namespace {

// The active layer when it is a raster layer, else null; a pending liquify edit is ended first.
CDizovLayer* ActiveRaster(CDizovEventBase* ev, CDizovEngine** engine) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return nullptr;
  // Ended before the active layer is read, and even when the layer then turns out to be of another
  // kind. The engine is handed out only along with a layer, so callers test the layer first.
  CDizovAct::EndLiquify(ev);
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr || !l->TypeBitmap()) return nullptr;
  *engine = e;
  return l;
}

// The same, also for other kinds: the overlay of any layer may hold materials.
CDizovLayer* ActiveAny(CDizovEventBase* ev, CDizovEngine** engine) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return nullptr;
  CDizovAct::EndLiquify(ev);
  *engine = e;
  return e->ActiveLayer();
}

// Moves the current material one place (+1 up, -1 down), one undo step; nothing at the ends.
void StepMaterial(CDizovEventBase* ev, int step, const std::string& caption) {
  CDizovEngine* e = nullptr;
  CDizovLayer* l = ActiveAny(ev, &e);
  if (l == nullptr) return;
  CDizovLayerOverlay& o = l->Overlay();
  auto& list = o.materials;
  const int c = list.index;
  const int to = c + step;
  // With three materials and the last one current, a step up gives to = 3 and returns here, before
  // any undo step is recorded.
  if (o.Material(c) == nullptr || to < 0 || to >= list.num) return;
  // The undo call takes the old place first and the new one second, while the insert below takes
  // the new place first.
  ev->Undo()->PushUndoMatInsert(*l, e->ActiveIndex(), c, to, caption);
  e->Edit();
  list.insert(to, c);
  // The index follows the moved material, so repeating the command carries the same one further.
  list.index = to;
  o.Update();
}

}  // namespace

bool EventAddMaterial(CDizovEventBase* ev, CImage32* image, double x, double y) {
  CDizovEngine* e = nullptr;
  CDizovLayer* l = ActiveRaster(ev, &e);
  if (l == nullptr || image == nullptr) return false;
  CDizovLayerOverlay& o = l->Overlay();
  if (!o.CanAddMaterial()) return false;
  // This changes the caller's own image, ahead of both the add and the undo copy. It runs after
  // the CanAddMaterial test, so a refused call leaves the picture as it was.
  if (l->Is8Bpp() || l->Is1Bpp()) image->Filter(FILTER_GREY, TBpp32::FromValue(0));
  CDizovLayerOverlayProp p;
  p.x = x;
  p.y = y;
  o.AddImg(*image, p, true);
  CDizovLayerOverlay::Tile32 copy;
  copy.Copy(image);
  ev->Undo()->PushUndoMatAdd(*l, e->ActiveIndex(), copy, "Add Material");
  e->Edit();
  return true;
}

bool EventAddMaterialKoma(CDizovEventBase* ev, double x, double y, double w, double h, int lineWidth,
                          bool foreColor) {
  CDizovEngine* e = nullptr;
  CDizovLayer* l = ActiveRaster(ev, &e);
  if (l == nullptr) return false;
  CDizovLayerOverlay& o = l->Overlay();
  if (!o.CanAddMaterial()) return false;
  CDizovLayerOverlayProp p;
  // The frame is given by two corners, not by a size: x 10, y 20, w 100, h 50 passes (10, 20, 110,
  // 70).
  p.SetFrameRect(x, y, x + w, y + h, lineWidth);
  const CDizovControl& control = *e->control;
  TBpp32 c = foreColor ? control.Color() : TBpp32::FromValue(0xFF000000u);
  if (l->Is8Bpp()) {
    // A density layer shows only grey: the foreground's, whichever colour was asked for.
    const uint8_t g = ARGB2Y(control.Color());
    c.r = c.g = c.b = g;
  } else if (l->Is1Bpp()) {
    // A 1-bit layer has just two colours, so a nonzero Color1 gives black and zero gives white;
    // foreColor has no say here either.
    c = TBpp32::FromValue(control.Color1() != 0 ? 0xFF000000u : 0xFFFFFFFFu);
  }
  // Set after every branch, so a foreground colour with a lower alpha still gives an opaque frame.
  c.a = 255;
  p.color = c;
  o.AddFrame(p, true, true);
  // A frame has no picture, so the undo step gets an empty tile image.
  const CDizovLayerOverlay::Tile32 none;
  ev->Undo()->PushUndoMatAdd(*l, e->ActiveIndex(), none, "Add Material (Koma)");
  e->Edit();
  return true;
}

bool EventDeleteMaterial(CDizovEventBase* ev) {
  CDizovEngine* e = nullptr;
  CDizovLayer* l = ActiveAny(ev, &e);
  if (l == nullptr) return false;
  CDizovLayerOverlay& o = l->Overlay();
  if (!o.Exists()) return false;
  // Recorded while the material is still in the list; after the erase the current index would no
  // longer lead to it.
  ev->Undo()->PushUndoMatDelete(*l, e->ActiveIndex(), "Delete Material");
  e->Edit();
  o.materials.erase(o.materials.index);
  o.Update();
  return true;
}

bool EventResetMaterial(CDizovEventBase* ev, bool resetScale, bool resetAngle, const std::string& caption) {
  CDizovEngine* e = nullptr;
  CDizovLayer* l = ActiveAny(ev, &e);
  if (l == nullptr) return false;
  CDizovLayerOverlay& o = l->Overlay();
  CDizovLayerOverlayData* m = o.Material(o.materials.index);
  if (m == nullptr) return false;
  // The step has to be recorded before the fields below are overwritten. The position is not
  // touched by either reset.
  ev->Undo()->PushUndoMatMove(*l, e->ActiveIndex(), caption);
  e->Edit();
  if (resetScale) m->mulx = m->muly = 1.0;
  if (resetAngle) m->rot = 0;
  o.Update();
  return true;
}

void EventUpperMaterial(CDizovEventBase* ev, const std::string& caption) { StepMaterial(ev, 1, caption); }

void EventLowerMaterial(CDizovEventBase* ev, const std::string& caption) { StepMaterial(ev, -1, caption); }

void EventMergeMaterial(CDizovEventBase* ev, const std::string& caption) {
  CDizovEngine* e = nullptr;
  CDizovLayer* l = ActiveRaster(ev, &e);
  // Layers of 16 bits have no blend branch below, so they leave here, before an undo step is
  // pushed or the overlay is cleared.
  if (l == nullptr || !l->Overlay().Exists() || l->Is16Bpp()) return;
  CDizovLayerOverlay& o = l->Overlay();
  // The whole layer is recorded, since the blend overwrites its pixels, unlike the other commands
  // here, which change only the list of materials.
  ev->Undo()->PushUndoLayer(*l, e->ActiveIndex(), caption);
  e->Edit();
  // The overlay is in canvas pixels; the layer's pixel (0, 0) lies at its offset on the canvas.
  const int dx = -l->OfsX(), dy = -l->OfsY();
  // What gets drawn is the overlay's one composed image, not the materials one by one. With a
  // layer offset of 30, dx is -30 and overlay column 30 lands on layer column 0.
  const int w = o.image.Width(), h = o.image.Height();
  if (l->Is32Bpp()) {
    CBltInfo<TBpp32> info;
    info.type = BLT_NORMAL_DA;
    BltRect(&info, l->img32, dx, dy, o.image, 0, 0, w, h);
  } else if (l->Is64Bpp()) {
    CBltInfo<TBpp64> info;
    info.type = BLT_NORMAL_DA;
    BltRect(&info, l->img64, dx, dy, o.image, 0, 0, w, h);
  } else if (l->Is8Bpp()) {
    CBltInfo<TBpp8> info;
    info.type = BLT_NORMAL_DA;
    BltRect(&info, l->img8, dx, dy, o.image, 0, 0, w, h);
  } else {
    CBltInfo<TBpp1> info;
    info.type = BLT_NORMAL;
    BltRect(&info, l->img1, dx, dy, o.image, 0, 0, w, h);
  }
  CDizovAct::LayerEdit(ev->View(), l);
  // Cleared last because its image is the source of the blend above; left in place, the materials
  // would lie over their own merged copy.
  o.Clear();
}

void InstallMaterialCommands() {
  // The kelm:: prefix picks the command entry of that name; the bare name inside the lambda finds
  // the function of this namespace. Deleting reports 1 or 0, while the two moves return nothing
  // and so answer 0.
  kelm::EventDeleteMaterial.Install([](CDizovEvent* ev) { return EventDeleteMaterial(ev) ? 1 : 0; });
  kelm::EventUpperMaterial.Install([](CDizovEvent* ev, const std::string& caption) {
    EventUpperMaterial(ev, caption);
    return 0;
  });
  kelm::EventLowerMaterial.Install([](CDizovEvent* ev, const std::string& caption) {
    EventLowerMaterial(ev, caption);
    return 0;
  });
}

}  // namespace kelm::command
