#include "app/dialogs/prompt_dialog.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"

QGridLayout* TPromptDialog::ControlGrid() {
  if (grid_ == nullptr) {
    layout_ = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    layout_->addLayout(grid_);
    AddButtons(layout_);
  }
  return grid_;
}

int ActiveDocumentDpi(int fallback) {
  kelm::CorvanCanvas* c = TFilterDialog::ActiveCanvas();
  return c != nullptr ? c->Core()->Dpi() : fallback;
}
