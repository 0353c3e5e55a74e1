// The document window's text tool: a click places a new text, a double click on a text object
// opens its text window.
#include "app/windows/layer/form_layer.h"
#include "app/windows/object/form_object.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/view/view.h"
#include "kelm/base/sys.h"

namespace {
constexpr uint16_t kTextToolSpaceKey = 0x20;
}  // namespace

void TMDIChild::DoAddText(int x, int y) {
  if (ac == nullptr || ac->View() == nullptr || ac->Event() == nullptr) return;
  // Space held pans the view instead.
  if (kelm::IsKeydown(kTextToolSpaceKey) || !kelm::AM()->tool->IsText()) return;
  double px = 0, py = 0, rx = 0, ry = 0;
  ac->View()->ClientToImage(pressX, pressY, &px, &py);
  ac->View()->ClientToImage(x, y, &rx, &ry);
  kelm::CDizovEvent* ev = ac->Event();
  if (!ev->CanAddText(int(px), int(py)) || !ev->CanAddText(int(rx), int(ry))) return;
  const kelm::CDizovLayer* layer = ac->Core()->ActiveLayer();
  if (layer != nullptr && layer->IsVector()) {
    if (FormObject != nullptr) FormObject->AddText(int(rx), int(ry));
  } else if (FormLayer != nullptr) {
    FormLayer->AddLayerText(int(rx), int(ry));
  }
}

void TMDIChild::DoEditTextVector() {
  if (ac == nullptr || ac->Event() == nullptr || FormObject == nullptr) return;
  int layer = -1, object = -1;
  if (ac->Event()->CanEditTextVector(&layer, &object, true)) FormObject->PopupProp(object);
}
