/*
 * Turns a kind into a selection: 0 and 1 use the active layer's index, 2 the colour; any other
 * just refreshes.
 */
#include "app/document/canvas_commands.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"

void TMainForm::DoSelect2(int kind) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  if (kind == 0 || kind == 1) {
    SelectImportLayer(w->ac->Core()->ActiveIndex(), kind == 1);
  } else if (kind == 2) {
    SelectForeColor();
  }
  RefreshAll();
}
