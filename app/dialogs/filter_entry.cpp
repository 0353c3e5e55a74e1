/*
 * Runs a filter dialog from preparing its preview to cleaning up after it, and gives front-end
 * dialogs their preview and apply. RunFilterEntry shows the form modally and calls its Filter on
 * OK. FrontEndPreview and FrontEndApply are called by the forms themselves, with the filter passed
 * in as a function.
 */
#include "app/dialogs/filter_entry.h"

#include <QCheckBox>

#include "dizov/command/corvan_filter.h"
#include "dizov/undo/wait_cursor.h"

void RunFilterEntry(TFilterDialog* form, TFilterEntry entry, const std::function<void()>& setup) {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = TFilterDialog::ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  if (entry != TFilterEntry::FrontEnd) {
    ff::InputHold hold;
    kelm::CDizovViewFilter* f = d.view->Filter();
    if (entry == TFilterEntry::SelectedLayers) {
      f->WorkUpdate(d.engine->SelectedIndexBitmap(), kFilterWorkMargin);
    } else {
      f->WorkUpdate(kFilterWorkMargin);
    }
  }
  // Set-up comes after the work copies are built and before the dialog shows, so the first preview
  // sees the prepared values.
  if (setup) setup();
  if (form->Run() == shim::mrOk) {
    form->Filter();
    MainForm->FormUpdate(kFilterAppliedRefresh);
  }
  // The window may have gone while the dialog ran (a document closed by a script or a hook).
  w = TFilterDialog::ActiveWindow();
  if (w == nullptr) return;
  if (entry == TFilterEntry::FrontEnd) {
    kelm::CorvanFilter::AfterFilter(w->ac);
    w->CheckRepaint();
  } else {
    // The document is resolved again, because the pointers from before the dialog may be stale.
    if (ff::Resolve(w->ac, d)) {
      ff::InputHold hold;
      d.view->Filter()->WorkClear();
    }
    w->UpdateViewDirty();
  }
}

void FrontEndPreview(TFilterDialog* form, const QCheckBox* preview, const std::function<void(kelm::CorvanCanvas*)>& filter) {
  TMDIChild* w = TFilterDialog::ActiveWindow();
  if (w == nullptr) return;
  ++form->PreviewCount;
  {
    kelm::CWaitCursor wait;
    if (preview->isChecked()) {
      filter(w->ac);
    } else {
      kelm::CorvanFilter::Original_Preview(w->ac);
    }
  }
  w->CheckRepaint();
}

void FrontEndApply(const std::function<void(kelm::CorvanCanvas*)>& filter, const char* label) {
  kelm::CorvanCanvas* c = TFilterDialog::ActiveCanvas();
  // Leaving before BeforeProgress keeps the progress brackets paired.
  if (c == nullptr) return;
  kelm::BeforeProgress(false);
  if (label != nullptr) FormDebugLog->BeginProc();
  filter(c);
  if (label != nullptr) FormDebugLog->EndProc(label);
  kelm::AfterProgress();
}
