// Image, text and comic-page objects added at the top of the active vector layer, and the
// selected objects moved together onto the canvas centre.
#include <cmath>
#include <string>

#include "dizov/command/layer_context.h"
#include "dizov/command/object_commands.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_vector.h"
#include "dizov/model/vector_object.h"
#include "dizov/undo/act.h"
#include "dizov/undo/undo.h"
#include "kelm/text/text_balloon.h"

namespace kelm::command {

namespace {

// Appends an object to the active vector layer and records its step; null, recording nothing,
// when there is no vector layer or the list is full. The caller fills the object, then Finish.
CDizovVector* AddObject(CDizovEventBase* ev, const std::string& caption, CDizovLayer** layer) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return nullptr;
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr || !l->IsVector()) return nullptr;
  const int k = l->Vector().AddIndex();
  CDizovVector* v = e->AddVector(l, k);
  if (v == nullptr) return nullptr;
  ev->Undo()->PushUndoVectorAdd(e->ActiveIndex(), k, caption);
  *layer = l;
  return v;
}

void Finish(CDizovEventBase* ev, CDizovLayer* layer) {
  layer->OnUpdate();
  EngineOf(ev)->Edit();
}

}  // namespace

void EventVectorAddImage(CDizovEventBase* ev, const CImage32& image, const std::wstring& name) {
  CDizovLayer* l = nullptr;
  CDizovVector* v = AddObject(ev, "Vector (Add)", &l);
  if (v == nullptr) return;
  v->SetImg32(&image, VECTOR_IMAGE);
  v->prop.name = name;
  v->prop.dpi = EngineOf(ev)->Dpi();
  Finish(ev, l);
}

void EventVectorAddText(CDizovEventBase* ev, const CTextBalloon& balloon, int x, int y,
                        const std::wstring& text) {
  CDizovLayer* l = nullptr;
  CDizovVector* v = AddObject(ev, "Vector (Add Text)", &l);
  if (v == nullptr) return;
  v->SetText(text);
  v->Text().Copy(balloon);
  v->prop.color = balloon.color;
  v->prop.aa = balloon.aa;
  v->SetOffset(x, y);
  v->UpdateText();
  Finish(ev, l);
}

void EventVectorAddComicGuide(CDizovEventBase* ev, const TComicTemplate& paper, const std::wstring& description) {
  CDizovLayer* l = nullptr;
  CDizovVector* v = AddObject(ev, "Vector (Add Template)", &l);
  if (v == nullptr) return;
  // The paper first: the page's image is drawn from it when the kind is set.
  TComicTemplate& c = v->prop.comic;
  c.innerWidth = paper.innerWidth;
  c.innerHeight = paper.innerHeight;
  c.outerWidth = paper.outerWidth;
  c.outerHeight = paper.outerHeight;
  c.cutSize = paper.cutSize;
  v->SetComic(description);
  Finish(ev, l);
}

int EventVectorObjectCenter(CDizovEventBase* ev) {
  CDizovEngine* e = EngineOf(ev);
  if (e == nullptr) return 0;
  CDizovAct::EndLiquify(ev);
  CDizovLayer* l = e->ActiveLayer();
  if (l == nullptr || l->HiddenOrLocked()) return 0;
  if (!l->IsVector()) return kVectorCenterFlags;
  CDizovLayerVector& list = l->Vector();
  CDizovVector* active = list.Object(list.List().index);
  if (active == nullptr) return kVectorCenterFlags;
  bool any = false;
  for (int i = 0; i < list.Num() && !any; ++i) any = list.Selected(i);
  if (!any) {
    CDizovAct::VectorEdit(ev, l, active);
    return kVectorCenterFlags;
  }
  // Hidden objects stay where they are: the undo step moves the selected visible ones only.
  double sx = 0, sy = 0;
  int n = 0;
  for (int i = 0; i < list.Num(); ++i) {
    const CDizovVector* v = list.Object(i);
    if (!list.Selected(i) || !v->prop.visible) continue;
    double cx = 0, cy = 0;
    v->RegionCenter(&cx, &cy);
    sx += cx;
    sy += cy;
    ++n;
  }
  if (n == 0) return 0;
  const double dx = (e->Width() / 2) - sx / n;
  const double dy = (e->Height() / 2) - sy / n;
  ev->Undo()->PushUndoVectorMoves(*l, e->ActiveIndex(), dx, dy, "Vector Centering");
  const int mx = int(std::trunc(dx)), my = int(std::trunc(dy));
  for (int i = 0; i < list.Num(); ++i) {
    CDizovVector* v = list.Object(i);
    if (!list.Selected(i) || !v->prop.visible) continue;
    v->MoveOffset(mx, my);
    v->UpdateThumb();
  }
  CDizovAct::VectorEdit(ev, l, active);
  return kVectorCenterFlags;
}

}  // namespace kelm::command
