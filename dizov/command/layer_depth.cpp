// Converting the selected layers to 1-bit, 8-bit density, colour, and between 8 and 16 bits per
// channel, with the capability tests the menus ask.
#include <vector>

#include "dizov/command/layer_commands.h"
#include "dizov/command/layer_context.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/sys.h"

namespace kelm::command {

namespace {

// ListFor, CaptionOf and ConvertOne each switch on this value, so a new member needs a case in all
// three. Without one, ListFor answers an empty list and the command refuses.
enum TDepthMember { DEPTH_MONO, DEPTH_DENSITY, DEPTH_COLOR, DEPTH_LC8, DEPTH_LC16 };

// Both Convert and CanConvert take their layers from here, so the menu test and the command agree
// on what can be converted.
std::vector<int> ListFor(const CDizovEngine& e, TDepthMember m) {
  switch (m) {
    case DEPTH_MONO: return e.SelectedIndexConvert(1);
    case DEPTH_DENSITY: return e.SelectedIndexConvert(8);
    case DEPTH_COLOR: return e.SelectedIndexConvert(32);
    case DEPTH_LC8: return e.SelectedIndexConvertLC(8);
    case DEPTH_LC16: return e.SelectedIndexConvertLC(16);
  }
  return {};
}

const char* CaptionOf(TDepthMember m) {
  switch (m) {
    case DEPTH_MONO: return "Layer (to 1bpp)";
    case DEPTH_DENSITY: return "Layer (to 8bpp)";
    case DEPTH_COLOR: return "Layer (to 32bpp)";
    case DEPTH_LC8: return "Layer (to 8bit/ch)";
    case DEPTH_LC16: return "Layer (to 16bit/ch)";
  }
  return "";
}

void ConvertOne(CDizovEngine& e, CDizovLayer* l, TDepthMember m, bool applyColor) {
  switch (m) {
    case DEPTH_MONO: e.ConvertLayerTo1bpp(l, nullptr); break;
    case DEPTH_DENSITY: e.ConvertLayerTo8bpp(l, applyColor, nullptr); break;
    // The caption says 32bpp whatever the document's channel depth makes of the layers.
    case DEPTH_COLOR:
      // The document decides the depth here: with LC16() the layer goes to 64bpp, otherwise to
      // 32bpp.
      if (e.LC16()) {
        e.ConvertLayerTo64bpp(l, nullptr);
      } else {
        e.ConvertLayerTo32bpp(l, nullptr);
      }
      break;
    case DEPTH_LC8:
      // The two channel-depth cases convert only the opposite colour depth. A listed layer of
      // another kind passes through unchanged.
      if (l->Is64Bpp()) e.ConvertLayerTo32bpp(l, nullptr);
      break;
    case DEPTH_LC16:
      if (l->Is32Bpp()) e.ConvertLayerTo64bpp(l, nullptr);
      break;
  }
}

// The shared body of the five commands. The liquify edit ends before the list is taken, so the
// list and the undo record see its result. False means that no layer was converted: no engine, an
// empty list or a failed capture.
bool Convert(CDizovEventBase* ev, TDepthMember m, bool applyColor, uint64_t* captureTime, uint64_t* convertTime) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return false;
  CDizovAct::EndLiquify(ev);
  const CWaitCursor wait;
  const std::vector<int> list = ListFor(*e, m);
  if (list.empty()) return false;
  const uint64_t start = NTick();
  const bool captured = ev->Undo()->PushUndoLayerIndex(*e, list, false, CaptionOf(m));
  // Written even when the capture failed, but left untouched when the list was empty. The convert
  // time is set only after a successful capture.
  if (captureTime != nullptr) *captureTime = NTick() - start;
  if (!captured) return false;
  const uint64_t begin = NTick();
  // By now the one undo step holds every listed layer, so the loop can change them one after
  // another.
  for (int i : list) ConvertOne(*e, e->LayerAt(i), m, applyColor);
  if (convertTime != nullptr) *convertTime = NTick() - begin;
  e->Edit();
  return true;
}

// A null context, or a view that is not a CDizovView, counts as having no floating transform.
bool TransformFloats(CDizovEventBase* ev) {
  const auto* view = ev != nullptr ? dynamic_cast<const CDizovView*>(ev->View()) : nullptr;
  return view != nullptr && view->Floating() != nullptr && view->Floating()->TransformMode();
}

// Only asks: unlike Convert, it leaves a pending liquify edit open and records nothing.
bool CanConvert(CDizovEventBase* ev, TDepthMember m) {
  const CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || TransformFloats(ev)) return false;
  return !ListFor(*e, m).empty();
}

}  // namespace

bool EventLayerConvertMono(CDizovEventBase* ev, uint64_t* captureTime, uint64_t* convertTime) {
  return Convert(ev, DEPTH_MONO, false, captureTime, convertTime);
}
// The only conversion that uses applyColor; the others pass false, which ConvertOne ignores for
// them.
bool EventLayerConvertDensity(CDizovEventBase* ev, bool applyColor, uint64_t* captureTime, uint64_t* convertTime) {
  return Convert(ev, DEPTH_DENSITY, applyColor, captureTime, convertTime);
}
bool EventLayerConvertARGB(CDizovEventBase* ev, uint64_t* captureTime, uint64_t* convertTime) {
  return Convert(ev, DEPTH_COLOR, false, captureTime, convertTime);
}
bool EventLayerConvertLC8(CDizovEventBase* ev, uint64_t* captureTime, uint64_t* convertTime) {
  return Convert(ev, DEPTH_LC8, false, captureTime, convertTime);
}
bool EventLayerConvertLC16(CDizovEventBase* ev, uint64_t* captureTime, uint64_t* convertTime) {
  return Convert(ev, DEPTH_LC16, false, captureTime, convertTime);
}

bool CanEventLayerConvertMono(CDizovEventBase* ev) { return CanConvert(ev, DEPTH_MONO); }
bool CanEventLayerConvertDensity(CDizovEventBase* ev) { return CanConvert(ev, DEPTH_DENSITY); }
bool CanEventLayerConvertARGB(CDizovEventBase* ev) { return CanConvert(ev, DEPTH_COLOR); }
bool CanEventLayerConvertLC8(CDizovEventBase* ev) { return CanConvert(ev, DEPTH_LC8); }
bool CanEventLayerConvertLC16(CDizovEventBase* ev) { return CanConvert(ev, DEPTH_LC16); }

}  // namespace kelm::command
