// The frame's view commands on the active document, and the top limit of the tool windows.
#include <QMenuBar>

#include <algorithm>

#include "app/windows/form_navi.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "kelm/base/sys.h"

void TMainForm::SetView(int kind) {
  TMDIChild* w = AC();
  // This return stands before BeginWaitCursor, so leaving here needs no EndWaitCursor.
  if (w == nullptr || w->ac == nullptr || w->ac->View() == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::CDizovViewEvent* view = w->ac->View()->Event();
  int flags = 0;
  switch (kind) {
    case 0: view->OnReverse(); break;
    case 1: view->OnSetRot(0, true); break;
    case 2: view->OnClearRotMirror(); break;
    case 3:
    // Kinds 3 and 4 differ in the first argument alone: 3 passes false, 4 true. The result becomes
    // the flags for FormUpdate, which kinds 0 to 2 leave at 0.
    case 4: flags = w->ac->Event()->OnViewRotate(kind == 4, kelm::AM()->system->viewRotDeg); break;
    case 5: {
      kelm::CDizovEngine* e = w->ac->Core();
      e->SetSoloMode(!e->SoloMode());
      flags = 0x200;
      break;
    }
    default: break;
  }
  w->CheckRepaint();
  w->UpdateCaption();
  if (FormNavi != nullptr) FormNavi->UpdateView();
  kelm::EndWaitCursor(cursor);
  FormUpdate(flags);
  if (FormNavi != nullptr) FormNavi->UpdateControl();
}

// The result is at least 8 pixels below the menu bar. With the frame at y 100 and a menu 22 high
// the limit is 100 + 22 + 8 = 130, so 50 becomes 130 and 200 stays.
int TMainForm::MaxTop(int top) const {
  const QMenuBar* menu = menuBar();
  return std::max(top, geometry().y() + (menu != nullptr ? menu->height() : 0) + 8);
}
