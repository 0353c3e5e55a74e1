// The active document window and the objects behind it, the refresh flags, the ending of
// floating edits, the progress hooks, the frame's small services for other windows and the
// hand-off of a second start.
#include <QByteArray>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialogs/progress_gate.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/translation/main_text.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_mipmap.h"
#include "app/frame/frame_settings.h"
#include "kelm/base/charcode.h"
#include "kelm/base/config_file.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "platform/single_instance.h"

// The document window and its stroke worker.
#include "app/document/mdi_child.h"
#include "dizov/input/corvan_canvas_thread.h"

namespace {

// Finds the document window that commands act on and serves the other windows from it.
// ActiveSubWindow picks the MDI window, AC casts it to a document, and ACI also refuses one that
// is not initialized or is closing. The free Act functions go from ACI to the canvas and on to its
// view, undo, layer or event, giving null as soon as a link is missing. The functions that end or
// cancel a floating edit pass the flag bits they get back to FormUpdate, which turns each bit into
// refreshes of the document and the tool windows.
bool Usable(const TMDIChild* w) { return w != nullptr && w->initialized && !w->closing; }
// Only the window pointer is tested here. The canvas itself can still be null, and a window that
// is closing passes, so callers test the result and choose between AC and ACI themselves.
kelm::CorvanCanvas* Canvas(TMDIChild* w) { return w != nullptr ? w->ac : nullptr; }

// The diagnostic log's timing of one refresh step.
template <class F>
void Timed(bool& anyTimed, const char* label, F&& step) {
  FormDebugLog->BeginProc();
  step();
  FormDebugLog->EndProc(label);
  // Tells FormUpdate that the log got at least one timing, so that it closes the block with an
  // empty line.
  anyTimed = true;
}

}  // namespace

// ---- Active document ----

QMdiSubWindow* TMainForm::ActiveSubWindow() const {
  // Three sources are tried in turn: the active window, the remembered one, then the area's
  // current one. The remembered pointer is only compared with the open windows, never followed, so
  // one that has left the list is passed over.
  if (ClientArea == nullptr) return nullptr;
  if (QMdiSubWindow* w = ClientArea->activeSubWindow()) return w;
  // A floating tool window has the focus: the document the user works on is the one last
  // activated, if it is still open.
  if (LastSubWindow != nullptr && ClientArea->subWindowList().contains(LastSubWindow)) return LastSubWindow;
  return ClientArea->currentSubWindow();
}

// Null also when the sub window holds some widget other than a document. The result may still be
// initializing or closing; code that needs a working document takes ACI instead.
TMDIChild* TMainForm::AC() {
  QMdiSubWindow* w = ActiveSubWindow();
  return w != nullptr ? dynamic_cast<TMDIChild*>(w->widget()) : nullptr;
}

TMDIChild* TMainForm::ACI() {
  TMDIChild* w = AC();
  return Usable(w) ? w : nullptr;
}

kelm::CDizovView* ActView() {
  kelm::CorvanCanvas* c = MainForm != nullptr ? Canvas(MainForm->ACI()) : nullptr;
  return c != nullptr ? c->View() : nullptr;
}

kelm::CDizovUndo* ActUndo() {
  kelm::CorvanCanvas* c = MainForm != nullptr ? Canvas(MainForm->ACI()) : nullptr;
  return c != nullptr && c->Data() != nullptr ? c->Data()->Undo() : nullptr;
}

kelm::CDizovLayer* ActLayer() {
  kelm::CorvanCanvas* c = MainForm != nullptr ? Canvas(MainForm->ACI()) : nullptr;
  kelm::CDizovEngine* engine = c != nullptr ? c->Core() : nullptr;
  if (engine == nullptr) return nullptr;
  // The index is checked against both ends before use: with 3 layers, 0 to 2 give a layer, while
  // -1 or 3 gives null. An engine without layers therefore gives null for every index.
  const int i = engine->ActiveIndex();
  return i >= 0 && i < engine->LayerNum() ? engine->LayerAt(i) : nullptr;
}

kelm::CDizovEvent* ActEvent() {
  kelm::CorvanCanvas* c = MainForm != nullptr ? Canvas(MainForm->ACI()) : nullptr;
  return c != nullptr ? c->Event() : nullptr;
}

// ---- Refresh ----

void TMainForm::FormUpdate(int flags) {
  // Bits are independent and can be combined; they run in the order written here, not in the order
  // of their values. For example 0x30 updates the navigator (0x10) and then resizes it (0x20), and
  // both steps are timed.
  if (flags == 0) return;
  TMDIChild* child = AC();
  bool timed = false;
  if (flags & 0x400) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    FormBrush->FormResize(this);
    FormBrush->UpdateView();
    FormBrush->ClearBrushCache();
    kelm::EndWaitCursor(cursor);
  }
  if (flags & 0x4) {
    FormBrushControl->SetBrushSize();
    FormBrushControl->FormResize(this);
    FormBrushControl->UpdateCaption(0);
  }
  // The bits in this block (0x100, 0x200, 0x40000, 0x80000 and 0x20000) need a document and are
  // dropped silently without one. The tool window bits outside it run either way.
  if (child != nullptr) {
    if (flags & 0x100) {
      // The results are cleared before the update and fetched right after it, so they cover this
      // one update. They are written to the log after the timed step has ended, which keeps the
      // logging out of the measured time.
      std::vector<std::wstring> bench;
      Timed(timed, "MU_CHILD: ", [child, &bench] {
        kelm::CorvanCanvas::ClearViewBenchResult();
        child->UpdateView();
        bench = kelm::CorvanCanvas::GetViewBenchResult();
      });
      FormDebugLog->PushString(std::string());
      for (const std::wstring& line : bench) FormDebugLog->PushString(kelm::unicode_to_utf8(line));
    }
    if (flags & 0x200) Timed(timed, "MU_CHILD_R: ", [child, this] { child->FormResize(this); });
    kelm::CorvanCanvas* canvas = Canvas(child);
    kelm::CDizovView* view = canvas != nullptr ? canvas->View() : nullptr;
    if ((flags & 0x40000) && view != nullptr) {
      view->ResizeScrollBar();
      view->CorrectScrollBar();
    }
    if ((flags & 0x80000) && view != nullptr) {
      kelm::CDizovViewMisc::DisplayLayerPreview(view, FormLayer->PreviewLayer, MainConfig.layerPreviewPos,
                                                MainConfig.layerPreviewPercent);
      child->CheckRepaint();
    }
    if (flags & 0x20000) {
      kelm::CDizovEngine* engine = canvas != nullptr ? canvas->Core() : nullptr;
      // Without layers there is no valid active index, so -1 is passed. The folder is opened
      // before the layer window lays itself out and scrolls to the active layer, since both follow
      // from the engine's state.
      if (engine != nullptr) engine->OpenBelongFolder(engine->LayerNum() > 0 ? engine->ActiveIndex() : -1);
      FormLayer->FormResize(this);
      FormLayer->ShowActiveTop();
      FormLayer->UpdateControl();
    }
  }
  if (flags & 0x8) FormColor->UpdateView();
  if (flags & 0x1000) FormColor->OnSpoit();
  if (flags & 0x1) {
    FormLayer->UpdateView();
    FormLayer->UpdateControl();
  }
  if (flags & 0x800) {
    FormLayer->FormResize(this);
    FormLayer->UpdateControl();
  }
  if (flags & 0x2) FormObject->UpdateView();
  if (flags & 0x80) FormObject->FormResize(this);
  if (flags & 0x10) Timed(timed, "MU_NAVI: ", [] { FormNavi->UpdateView(); });
  if (flags & 0x20) Timed(timed, "MU_NAVI_R: ", [] { FormNavi->DoResize(true); });
  if (flags & 0x2000) {
    FormToolbar->UpdateView();
    FormControl->UpdateView();
  }
  if (flags & 0x4000) {
    FormToolbar->SetActiveTool();
    FormBrush->ChangeMode();
  }
  if (flags & 0x40) FormAlign->UpdateControl();
  // Bit 0x2000 above already updates this window together with the toolbar; this bit is for
  // callers that need the control window alone.
  if (flags & 0x10000) FormControl->UpdateView();
  if (timed) FormDebugLog->PushString(std::string());
}

// Calls the windows directly instead of going through FormUpdate, and does nothing while the
// active document is initializing or closing.
void TMainForm::RefreshAll() {
  TMDIChild* w = ACI();
  if (w == nullptr) return;
  w->DoResize(false);
  FormNavi->FormResize(this);
  FormLayer->FormResize(this);
  FormObject->FormResize(this);
  FormUndo->UpdateControl();
}

// Returns false only when EndTransform does, that is when the user chose to keep the transform
// open; the caller must then give up its own operation. Having no usable document counts as
// success.
bool TMainForm::EndFloating(bool end_liquify) {
  kelm::CorvanCanvas* canvas = Canvas(ACI());
  if (canvas == nullptr) return true;
  int flags = canvas->EndFloating(end_liquify);
  // Ending a liquify always asks for a navigator resize, even if the canvas reports nothing: 0
  // becomes 0x20. Without it, 0 makes FormUpdate return at once.
  if (end_liquify) flags |= 0x20;
  FormUpdate(flags);
  return EndTransform();
}

// True means that no transform is in the way any more. One that was opened but not changed is
// cancelled without a question, as there is nothing to lose.
bool TMainForm::EndTransform() {
  kelm::CorvanCanvas* canvas = Canvas(AC());
  if (canvas == nullptr || canvas->View() == nullptr) return true;
  kelm::CDizovViewFloating* floating = canvas->View()->Floating();
  if (floating == nullptr || !floating->TransformMode()) return true;
  TMDIChild* w = AC();
  if (!floating->Transformed()) {
    w->CancelTransform();
    return true;
  }
  // Yes applies and No discards. Any other result leaves the transform open and returns false, so
  // UndoRedo, for one, stops there.
  const int answer = kelm::NDialog::Show(this, Str(28), kelm::NDialog::TYPE_INFORMATION,
                                         kelm::NDialog::BUTTON_YES_NO_CANCEL);
  if (answer == kelm::NDialog::RESULT_YES) w->ApplyTransform();
  else if (answer == kelm::NDialog::RESULT_NO) w->CancelTransform();
  else return false;
  return true;
}

// Unlike EndFloating, this asks nothing about an open transform and reports no result, so a caller
// cannot be stopped by the user here.
void TMainForm::EndFloatingLayerMove(TMDIChild* window, bool end_liquify) {
  kelm::CorvanCanvas* canvas = Canvas(window);
  if (canvas == nullptr) return;
  FormUpdate(canvas->EndFloating(end_liquify));
  FormUndo->UpdateControl(window);
  FormControl->EnableDisable();
}

void TMainForm::EndFloatingLayerMove(bool end_liquify) { EndFloatingLayerMove(AC(), end_liquify); }
void TMainForm::EndFloatingLayerMove() { EndFloatingLayerMove(AC(), false); }

void TMainForm::CancelFloatingLayerMove() {
  kelm::CorvanCanvas* canvas = Canvas(ACI());
  if (canvas == nullptr || canvas->Event() == nullptr) return;
  FormUpdate(canvas->Event()->OnLayerMoveCancel());
  FormUndo->UpdateControl();
  FormControl->EnableDisable();
}

TMDIChild* TMainForm::CreateMDIChild(kelm::CorvanData* data) {
  auto* child = new TMDIChild(ClientArea);
  child->InitData(data);
  return child;
}

void TMainForm::ResetActiveInput() {
  kelm::CorvanCanvas* canvas = Canvas(AC());
  if (canvas != nullptr && canvas->Event() != nullptr) canvas->Event()->InitStates(true);
}

std::wstring TMainForm::Str(int index) const { return MainStr(index); }
QString TMainForm::NStr(int index) const { return QString::fromStdWString(MainStr(index)); }
std::wstring SS(int id) { return kelm::S(kelm::TDizovString(id)); }

// ---- Progress hooks ----

void BeforeProgressFunc(bool allow_cancel) {
  // With cancelling allowed the window is only prepared here, not presented. Without it the window
  // is presented at once, unless KeyDownOnProgress reports a key.
  if (FormProgress == nullptr) return;
  FormProgress->Initialize();
  FormProgress->BitBtnCancel->setEnabled(allow_cancel);
  if (!allow_cancel && !kelm::KeyDownOnProgress()) FormProgress->Present();
}

// The window is withdrawn at every depth, the messages only at the outermost: at depth 2 they stay
// held, at depth 1 they are released, even if there is no progress window.
void AfterProgressFunc() {
  if (FormProgress != nullptr) FormProgress->Withdraw();
  // At the outermost end only: a nested operation's caller may still hold the input.
  if (kelm::ProgressDepth() <= 1) ReleaseProgressMessages();
}

void DisableCancelProgressFunc() {
  if (FormProgress == nullptr || !FormProgress->isVisible()) return;
  FormProgress->BitBtnCancel->setEnabled(false);
  ProcessProgressMessages(FormProgress);
}

// ---- Services for other windows ----

void TMainForm::SetHintStatus(const std::string& text) {
  QLabel* panel = StatusPanels[1];
  // Both conversions use UTF-8, so the shown text compares directly with the new one, and a
  // repeated hint does not touch the label.
  if (panel->text().toStdString() == text) return;
  panel->setText(QString::fromStdString(text));
}

void TMainForm::SetInfoStatus(const std::string& text) {
  InfoText = text;
  StatusPanels[0]->setText(QString::fromStdString(text));
}

// The image is left as it is when there is no usable document or its engine has no colour
// management.
void TMainForm::ApplyCMS(kelm::CImage32* image) {
  kelm::CorvanCanvas* canvas = Canvas(ACI());
  kelm::CDizovEngine* engine = canvas != nullptr ? canvas->Core() : nullptr;
  if (engine != nullptr && engine->CMS() != nullptr) engine->CMS()->TransformAuto(image);
}

void TMainForm::DisableFlick(QWidget* window) {
  // No system pen gestures to switch off here; what matters is that no input method reads the
  // pen as text.
  if (window != nullptr) window->setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool TMainForm::EventThreadProcessing() {
  TMDIChild* w = AC();
  return w != nullptr && w->thread != nullptr && w->thread->Brushing();
}

// ---- The frame's own keys ----

TFrameSettingsTargets TMainForm::FrameTargets() {
  // The targets hold pointers into the frame and lambdas that capture it, so they must not outlive
  // it. LoadConfig and SaveConfig each build a new set for one call, which keeps reading and
  // writing on the same fields.
  TFrameSettingsTargets t;
  t.frame = geometry_.get();
  t.control = kelm::AM()->control;
  t.fileLock = &LockInfo.enabled;
  t.fileLockUser = &LockInfo.user;
  // Locks an earlier run left behind are released whatever the switch says.
  t.releaseLocks = [this] { CLockInfo::LockReleaseAll(SettingFolder); };
  // A first run keeps the default keys; either way every command's key goes on its action.
  t.loadShortcuts = [this] {
    // Opening comes first: Apply puts on the actions whatever keys the table holds at that moment.
    Shortcut.Open(SettingFolder + kShortcutFileName);
    TFormShortcut::Apply();
  };
  t.saveShortcuts = [this] { Shortcut.Save(SettingFolder + kShortcutFileName); };
  t.saveVLPFast = &SaveVLPFast;
  t.autoEraser = &AutoEraser;
  t.tablet = kelm::AM()->tablet;
  // Asking for winId makes Qt create the native window if the frame has none yet.
  t.window = reinterpret_cast<void*>(winId());
  t.mainConfig = &MainConfig;
  return t;
}

void TMainForm::LoadConfig() { LoadFrameSettings(MainConfig.config, FrameTargets()); }
void TMainForm::SaveConfig() { SaveFrameSettings(MainConfig.config, FrameTargets()); }

void TMainForm::LockRelease(const std::wstring& path) { LockInfo.LockRelease(SettingFolder, path); }

bool TMainForm::ProgressShowing() const { return FormProgress != nullptr && FormProgress->isVisible(); }
