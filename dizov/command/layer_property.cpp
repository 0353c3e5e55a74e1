// Property commands on the active layer or the selected layers: the flag toggles and opacity,
// blend mode, reference layer, edit target, mask link, visibility record, layer and list colours.
#include <optional>
#include <string>
#include <vector>

#include "dizov/command/layer_commands.h"
#include "dizov/command/layer_context.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "dizov/undo/wait_cursor.h"

namespace kelm::command {

namespace {

struct TFlagCommand {
  bool (CDizovLayer::*get)() const;
  void (CDizovLayer::*set)(bool);
  const char* single;
  const char* multi;
  bool clipping;  // wait cursor, view refresh, and layers hidden in closed folders kept
};

constexpr TFlagCommand kClipping{&CDizovLayer::Clipping, &CDizovLayer::SetClipping, "Clipping", "Clipping2", true};
constexpr TFlagCommand kVisible{&CDizovLayer::Visible, &CDizovLayer::SetVisible, "Visible", "Visible2", false};
constexpr TFlagCommand kProtectAlpha{&CDizovLayer::ProtectAlpha, &CDizovLayer::SetProtectAlpha, "ProtectAlpha",
                                     "ProtectAlpha2", false};
constexpr TFlagCommand kLocked{&CDizovLayer::Locked, &CDizovLayer::SetLocked, "Locked", "Locked2", false};
constexpr TFlagCommand kDraft{&CDizovLayer::Draft, &CDizovLayer::SetDraft, "Draft", "Draft2", false};

void RecordProp(CDizovEventBase* ev, const CDizovLayer& layer, int index, const std::string& caption) {
  ev->Undo()->PushUndoLayerProp(index, layer.Prop(), layer.Effect().Prop(), caption);
}

// The single form records the active layer alone, the multi form the layers whose own flag is
// set (not the contents of selected folders). Each listed layer gets set(layer); skip() leaves a
// layer as it was, though its old value is in the step.
template <class Set, class Skip>
void SetOnListed(CDizovEventBase* ev, CDizovEngine& e, const char* single, const char* multi, Set set, Skip skip) {
  if (SingleForm(e)) {
    CDizovLayer* a = e.ActiveLayer();
    RecordProp(ev, *a, e.ActiveIndex(), single);
    set(a);
    return;
  }
  std::vector<int> list;
  for (int i = 0; i < e.LayerNum(); ++i) {
    if (e.Flag(i)) list.push_back(i);
  }
  ev->Undo()->PushUndoLayerProps(e, list, multi);
  for (int i : list) {
    if (!skip(i)) set(e.LayerAt(i));
  }
}

void ToggleFlag(CDizovEventBase* ev, const TFlagCommand& c) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  // Without an active layer there is no value to negate.
  const CDizovLayer* a = e->ActiveLayer();
  if (a == nullptr) return;
  std::optional<CWaitCursor> wait;
  if (c.clipping) wait.emplace();
  // Every listed layer takes the active layer's negated value, so a mixed selection ends even.
  const bool value = !(a->*c.get)();
  SetOnListed(
      ev, *e, c.single, c.multi, [&](CDizovLayer* l) { (l->*c.set)(value); },
      [&](int i) { return c.clipping && !e->LayerVisibleUI(i); });
  if (c.clipping) ev->View()->AddDirty();
  e->Edit();
}

bool InStack(const CDizovEngine& e, int index) { return index >= 0 && index < e.LayerNum(); }

}  // namespace

void EventLayerClipping(CDizovEventBase* ev) { ToggleFlag(ev, kClipping); }
void EventLayerVisible(CDizovEventBase* ev) { ToggleFlag(ev, kVisible); }
void EventLayerProtectAlpha(CDizovEventBase* ev) { ToggleFlag(ev, kProtectAlpha); }
void EventLayerLocked(CDizovEventBase* ev) { ToggleFlag(ev, kLocked); }
void EventLayerDraft(CDizovEventBase* ev) { ToggleFlag(ev, kDraft); }

void EventLayerAlpha(CDizovEventBase* ev, int alpha) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  if (e->ActiveLayer() == nullptr) return;
  const uint8_t value = uint8_t(std::clamp(alpha, 0, 255));
  SetOnListed(
      ev, *e, "Opacity", "Opacity2", [&](CDizovLayer* l) { l->SetAlpha(value); }, [](int) { return false; });
  e->Edit();
}

void EventLayerBlend(CDizovEventBase* ev, TBlendMode mode) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  CDizovLayer* a = e->ActiveLayer();
  if (a == nullptr) return;
  const CWaitCursor wait;
  RecordProp(ev, *a, e->ActiveIndex(), "Layer Property (Blend)");
  a->SetMode(mode);
  ev->View()->AddDirty();
  e->Edit();
  e->CacheThroughFolderFast(false);
}

void EventLayerReference(CDizovEventBase* ev, int index) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  if (!InStack(*e, index)) return;
  std::vector<int> all;
  for (int i = 0; i < e->LayerNum(); ++i) all.push_back(i);
  ev->Undo()->PushUndoLayerProps(*e, all, "Reference");
  for (int i : all) {
    if (i != index) e->LayerAt(i)->SetReferenced(false);
  }
  CDizovLayer* l = e->LayerAt(index);
  l->SetReferenced(!l->Referenced());
  e->Edit();
}

void EventLayerOp(CDizovEventBase* ev, int index, CDizovLayerProp::TOperand op, const std::string& caption) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || !InStack(*e, index)) return;
  CDizovLayer* l = e->LayerAt(index);
  const bool change = (op == CDizovLayerProp::OP_MASK && l->OpLayer()) ||
                      (op == CDizovLayerProp::OP_LAYER && l->OpMask());
  if (!change) return;
  RecordProp(ev, *l, index, caption);
  // Without an enabled mask the target stays on the pixels.
  l->SetOp(op);
}

void EventLayerMaskLink(CDizovEventBase* ev, int index, const std::string& caption) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr || !InStack(*e, index)) return;
  CDizovLayer* l = e->LayerAt(index);
  if (!l->HasMask()) return;
  RecordProp(ev, *l, index, caption);
  l->Prop().maskLinked = !l->Prop().maskLinked;
}

void EventBeforeChangeLayerVisible(CDizovEngine* engine, CDizovUndo* undo) {
  if (engine == nullptr || undo == nullptr) return;
  undo->PushUndoLayerVisibles(*engine, "Layer Visible");
}

void EventLayerApplyForeColor(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  CDizovAct::EndLiquify(ev);
  const std::vector<int> list = e->SelectedIndexBitmap();
  if (list.empty()) return;
  const TBpp32 color = e->control->Color();
  ev->Undo()->PushUndoLayerProps(*e, list, "LayerColor");
  for (int i : list) {
    CDizovLayer* l = e->LayerAt(i);
    if (l->TypeLayerColor()) l->SetColor(color);
  }
}

void EventLayerUIColor(CDizovEventBase* ev, TBpp32 color) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return;
  const std::vector<int> list = e->AffectedLayerIndex();
  if (list.empty()) return;
  ev->Undo()->PushUndoLayerProps(*e, list, "UI Color");
  for (int i : list) e->LayerAt(i)->SetUIColor(color);
  e->Edit();
}

}  // namespace kelm::command
