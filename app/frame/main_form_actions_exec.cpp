// The handlers of the action table's rows that do more than call one command: each acts on the
// active document window at the moment it runs and does nothing without one where it needs one.
#include <QAction>
#include <QCheckBox>
#include <QSlider>

#include <algorithm>
#include <cmath>

#include "app/dialogs/filter_kinds.h"
#include "app/dialogs/select_mode_win.h"
#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_control.h"
#include "app/windows/form_color.h"
#include "app/windows/form_color_management.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_debug_log.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/windows/form_toolbar.h"
#include "app/windows/form_undo.h"
#include "app/windows/form_align.h"
#include "app/windows/form_env.h"
#include "app/windows/layer/form_layer_dialogs.h"
#include "app/windows/object/form_object.h"
#include "app/windows/form_palette.h"
#include "app/windows/project/form_project.h"
#include "app/windows/form_tab.h"
#include "app/frame/developer_forms.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/command/brush_shape_stroke.h"
#include "dizov/command/canvas_commands.h"
#include "dizov/command/command_clipboard.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/ui/brush_list_view.h"
#include "kelm/win/util_clipboard.h"
#include "platform/form_base.h"

namespace {

// Folds two missing cases, no window and a window whose ac is null, into one null result, so a
// handler tests a single pointer before it runs an event command.
kelm::CDizovEvent* EventOf(TMDIChild* w) { return w != nullptr && w->ac != nullptr ? w->ac->Event() : nullptr; }

}  // namespace

// ---- File ----

void TMainForm::ActionFileTimelapseBeginExecute(TObject*) {
  if (TMDIChild* w = AC()) w->OnTimelapseBegin();
}

void TMainForm::ActionFileTimelapseEndExecute(TObject*) {
  if (TMDIChild* w = AC()) w->OnTimelapseEnd();
}

void TMainForm::ActionFileTabletSensitiveExecute(TObject*) {
  kelm::CDizovSystem* s = kelm::AM()->system;
  // Flips the stored flag instead of copying the action's check, so a second run undoes the first
  // whatever the menu shows.
  s->sensitiveStylus = !s->sensitiveStylus;
}

void TMainForm::ActionFileTabletMouseExecute(TObject*) {
  kelm::CDizovControl* c = kelm::AM()->control;
  c->tabletMouse = !c->tabletMouse;
}

void TMainForm::ActionFileEnvExecute(TObject*) {
  if (FormEnv == nullptr) return;
  TEnvCommand c;
  // The command carries addresses of the live settings, not copies, so anything written through
  // config, fileLock or fileLockUser changes the frame's own state at once.
  c.config = &MainConfig;
  c.system = kelm::AM()->system;
  c.manager = kelm::AM();
  c.fileLock = &LockInfo.enabled;
  c.fileLockUser = &LockInfo.user;
  // This and the next two are values read once, before the call. documentOpen and documentActive
  // are kept apart because child windows can exist while AC() returns null.
  c.started = Started;
  c.documentOpen = !ChildList().empty();
  c.documentActive = AC() != nullptr;
  // Asks for the active window when it is called instead of capturing one now, so it acts on
  // whichever document is active then and does nothing without one.
  c.updateViewDirty = [this] {
    if (TMDIChild* w = AC()) w->UpdateViewDirty();
  };
  c.naviResize = [] {
    if (FormNavi != nullptr) FormNavi->FormResize(FormNavi);
  };
  c.setActiveTool = [] {
    if (FormToolbar != nullptr) FormToolbar->SetActiveTool();
  };
  c.updatePaletteCombo = [] {
    if (FormPalette != nullptr) FormPalette->UpdateCombo();
  };
  // Goes through every child window, not just the active one, skipping those without an engine.
  // The layer window is refreshed after the loop so that it draws from thumbnails already rebuilt.
  c.rebuildThumbnails = [this] {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    for (TMDIChild* w : ChildList()) {
      if (w->ac == nullptr || w->ac->Core() == nullptr) continue;
      kelm::CDizovEngine* e = w->ac->Core();
      for (int i = 0; i < e->LayerNum(); ++i) {
        if (kelm::CDizovLayer* l = e->LayerAt(i)) l->UpdateThumb();
      }
    }
    if (FormLayer != nullptr) FormLayer->UpdateView();
    kelm::EndWaitCursor(cursor);
  };
  ::ActionFileEnvExecute(*FormEnv, c);
}

// ---- Edit ----

void TMainForm::ActionEditCopyExecute(TObject*) {
  DoCopy();
  // Stamped after DoCopy has returned, and stamped whether or not anything was copied, since no
  // result is checked here.
  LastClipTick = kelm::NTick();
}

void TMainForm::ActionEditCopyMergedExecute(TObject*) {
  TMDIChild* w = AC();
  kelm::CDizovEvent* ev = EventOf(w);
  // Leaves before the clipboard is emptied, so running this with no document keeps what the user
  // copied earlier.
  if (ev == nullptr) return;
  // Has to come before EventCopyCombined; emptying the clipboard afterwards would throw away the
  // merged copy.
  kelm::SetClipboardEmpty();
  if (FormObject != nullptr) {
    FormObject->ChangeCutState();
    FormObject->UpdateView();
  }
  kelm::command::EventCopyCombined(ev);
  AfterAction();
}

void TMainForm::ActionEditDeleteDraftExecute(TObject*) {
  kelm::CDizovEvent* ev = EventOf(AC());
  if (ev == nullptr) return;
  kelm::command::EventDraftDelete(ev);
  FormUpdate(0xAA0);
  AfterAction();
}

// ---- Select ----

int TMainForm::NextSelectShow(int current, bool colour) {
  // Each command toggles its own display; where that would leave none, the other takes over.
  static constexpr int kAfterAnts[4] = {0, 2, 3, 2};
  // State 1 shows the ants, 2 the colour and 3 both. From 1 the colour command adds its display
  // and gives 3; from 3 it removes it and gives 1; from 2 removing it would leave nothing, so the
  // ants take over with 1. Entry 0 only pads the table so that the state can be the index.
  static constexpr int kAfterColour[4] = {0, 3, 1, 1};
  // Keeps the table index in range: a value outside 1 to 3 comes back unchanged, so neither
  // command moves it.
  if (current < 1 || current > 3) return current;
  return colour ? kAfterColour[current] : kAfterAnts[current];
}

// Turns a slider position into a whole number from 16 to 240: 5 gives 16, 100.9 gives 100 and 300
// gives 240. NaN is tested first because std::clamp would let it through, and converting NaN to
// int is undefined.
int TMainForm::SelectAlphaOf(double position) {
  // Truncated toward zero; a NaN counts as the least.
  const double p = std::isnan(position) ? 16.0 : std::clamp(position, 16.0, 240.0);
  return int(p);
}

void TMainForm::ActionSelectAntsExecute(TObject*) {
  kelm::CDizovSystem* s = kelm::AM()->system;
  s->selectShow = NextSelectShow(s->selectShow, false);
}

void TMainForm::ActionSelectColorExecute(TObject*) {
  kelm::CDizovSystem* s = kelm::AM()->system;
  s->selectShow = NextSelectShow(s->selectShow, true);
}

void TMainForm::ActionSelectSettingsExecute(TObject*) { SelectSettingsExecute(); }

// ---- Filter ----

void TMainForm::FilterActionExecute(int kind) {
  FilterMenuCommand(kind);
  AfterAction();
}

// Runs a filter at once on the active document. Any kind other than the negative one ends up in
// the mono branch, where every kind but kFilterKindMonoY passes 1, so callers must pass only the
// kinds meant for this path.
void TMainForm::DirectFilter(int kind) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  kelm::BeforeProgress(false);
  if (kind == kFilterKindNegaPosi) {
    kelm::CorvanFilter::NegaPosi(w->ac, kelm::DizovCallback());
  } else {
    kelm::CorvanFilter::Mono(w->ac, kind == kFilterKindMonoY ? 0 : 1, kelm::DizovCallback());
  }
  // Pairs with BeforeProgress above. Both branches fall through to it, so a return added between
  // the two would leave the progress state open.
  kelm::AfterProgress();
  w->FormResize(w);
}

// ---- View ----

void TMainForm::ActionViewOpenFitExecute(TObject*) {
  // The check has already flipped with the click; the setting follows it.
  kelm::AM()->system->fitZoom = ActionViewOpenFit->isChecked();
}

// A null child is allowed: the document repaint is then skipped, while the panels and the palette
// are still refreshed.
void TMainForm::AfterCMSMenu(TMDIChild* child) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  if (child != nullptr) child->UpdateViewDirty();
  FormUpdate(0x10008);
  if (FormPalette != nullptr) FormPalette->UpdateView();
  kelm::EndWaitCursor(cursor);
}

namespace {

// Colour management on the active document: proof false switches the display profile, true the
// CMYK soft proof; then the colour-management refresh.
void ToggleCMS(TMainForm& frame, bool proof) {
  TMDIChild* w = frame.AC();
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr) return;
  kelm::CDizovEngineCMS* cms = w->ac->Core()->CMS();
  if (proof) {
    cms->SetCMYKSoftProof(!cms->CMYKSoftProof());
  } else {
    cms->SetEnabled(!cms->Enabled());
  }
  frame.AfterCMSMenu(w);
}

}  // namespace

void TMainForm::ActionViewCMSExecute(TObject*) { ToggleCMS(*this, false); }

void TMainForm::ActionViewCMSCMYKExecute(TObject*) { ToggleCMS(*this, true); }

// The dialog works on the document's live colour settings, so a copy is taken first and put back
// unless the user confirms.
void TMainForm::ActionViewCMSSettingsExecute(TObject*) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr || FormColorManagement == nullptr) return;
  kelm::CDizovEngineCMS* cms = w->ac->Core()->CMS();
  kelm::CDizovEngineCMS backup;
  // Must precede SetControl and ShowModal: once the dialog holds the live object, its original
  // values could already be overwritten.
  backup.Copy(*cms);
  FormColorManagement->SetControl(cms);
  if (FormColorManagement->ShowModal() == shim::mrOk) {
    // Set only on OK, because a cancelled dialog restores the settings and leaves the document as
    // it was.
    w->changedOutsideUndo = true;
    if (FormColorManagement->CheckBoxMonitor != nullptr)
      MainConfig.useMonitorProfile = FormColorManagement->CheckBoxMonitor->isChecked();
  } else {
    cms->Copy(backup);
  }
  // Needed after cancel too: the view may have been drawn with trial settings while the dialog was
  // open and must be redrawn with the restored ones.
  AfterCMSMenu(w);
}

void TMainForm::ActionViewRulerExecute(TObject*) {
  // The check and the setting are toggled each on its own: they may disagree.
  kelm::CDizovSystem* s = kelm::AM()->system;
  s->rulerShow = !s->rulerShow;
}

void TMainForm::ActionViewGridExecute(TObject*) {
  // Takes the state from the check instead of flipping the setting, so the two agree after each
  // run.
  kelm::AM()->system->grid.SetEnabled(ActionViewGrid->isChecked());
}

void TMainForm::ActionViewPixelGridExecute(TObject*) {
  kelm::AM()->system->grid.SetPixelGrid(ActionViewPixelGrid->isChecked());
}

void TMainForm::ActionViewBrushSizeExecute(TObject*) {
  kelm::CDizovSystem* s = kelm::AM()->system;
  s->brushsizeShow = !s->brushsizeShow;
}

void TMainForm::ActionViewLayerPreviewExecute(TObject*) {
  kelm::AM()->system->layerPreview = ActionViewLayerPreview->isChecked();
}

// Used in both directions, on the stored position before it is shown and on the dialog's choice
// before it is stored, so both pass through the same mapping.
int TMainForm::LayerPreviewRadio(int position) { return TFormLayerPreview::PositionRadio(position); }

void TMainForm::ActionViewLayerPreviewSettingsExecute(TObject*) {
  if (FormLayerPreview == nullptr) return;
  // The dialog object is reused between openings, so its controls are loaded from the
  // configuration each time; otherwise choices from a cancelled opening could reappear.
  FormLayerPreview->SetItemIndex(LayerPreviewRadio(MainConfig.layerPreviewPos));
  if (FormLayerPreview->TrackBar != nullptr) FormLayerPreview->TrackBar->setValue(MainConfig.layerPreviewPercent);
  // Nothing has been written to the configuration yet, so leaving here is all that cancel needs.
  if (FormLayerPreview->ShowModal() != shim::mrOk) return;
  MainConfig.layerPreviewPos = LayerPreviewRadio(FormLayerPreview->ItemIndex());
  if (FormLayerPreview->TrackBar != nullptr) MainConfig.layerPreviewPercent = FormLayerPreview->TrackBar->value();
}

void TMainForm::ActionViewOnionExecute(TObject*) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr) return;
  kelm::CDizovEngine* e = w->ac->Core();
  // Tested before the wait cursor starts, so this early return has no cursor to restore.
  if (e->Animation() == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  e->Animation()->SetEnabled(!e->Animation()->Enabled());
  // Applies the index that is already active again after the switch, not a new choice. With three
  // layers and index 1 active it passes 1; with no layers it passes -1 for none.
  e->SetActive(e->LayerNum() > 0 ? e->ActiveIndex() : -1);
  FormUpdate(0x120);
  kelm::EndWaitCursor(cursor);
}

// ---- Snap ----

namespace {

void SnapRefresh() {
  if (FormAlign != nullptr) FormAlign->UpdateControl(true);
}

}  // namespace

void TMainForm::ActionSnapOffExecute(TObject*) {
  kelm::CDizovAlign* a = kelm::AM()->align;
  // With a document the window ends its own ruler; without one the brush snap is cleared directly
  // on the shared align object, so snapping can be turned off with no document open.
  if (TMDIChild* w = AC()) {
    w->StartRulerNone();
  } else {
    a->SetBrush(kelm::CDizovAlign::BRUSH_NONE);
  }
  SnapRefresh();
  // Brush snap and shape snap are separate settings, so clearing the brush alone would leave a
  // shape snap on.
  a->SetShape(kelm::CDizovAlign::SHAPE_NONE);
  SnapRefresh();
}

// Has three outcomes. While a direction is being set, another run just ends that; otherwise the
// active window starts setting one from the mouse position; with no window the parallel brush snap
// is chosen directly.
void TMainForm::ActionSnapBrushParaExecute(TObject*) {
  kelm::CDizovAlign* a = kelm::AM()->align;
  if (TMDIChild* w = AC()) {
    if (a->curveEditFlagA) {
      a->curveEditFlagA = false;
    } else if (kelm::CDizovEvent* ev = EventOf(w)) {
      const kelm::CDizovEventMouse* mouse = ev->Mouse();
      // Image coordinates are cut toward zero, so 10.9 becomes 10 and -0.5 becomes 0.
      w->StartRulerDirection(int(mouse->imagePos.x), int(mouse->imagePos.y));
    }
  } else {
    a->SetBrush(kelm::CDizovAlign::BRUSH_PARA);
  }
  SnapRefresh();
}

void TMainForm::SnapBrushExecute(int mode) {
  kelm::CDizovAlign* a = kelm::AM()->align;
  // The curve snap keeps a direction being set; the others end it.
  if (mode != kelm::CDizovAlign::BRUSH_CURVE && AC() != nullptr) a->curveEditFlagA = false;
  // The cast is unchecked, so mode must be one of the TBrush values. Setting it again when already
  // active does not turn it off.
  a->SetBrush(kelm::CDizovAlign::TBrush(mode));
  SnapRefresh();
}

// Changes only the shape snap: the brush snap and a direction being set are left alone. mode must
// be one of the TShape values, as the cast checks nothing.
void TMainForm::SnapShapeExecute(int mode) {
  kelm::AM()->align->SetShape(kelm::CDizovAlign::TShape(mode));
  SnapRefresh();
}

void TMainForm::ActionSnapDrawExecute(bool taper) {
  kelm::CDizovEvent* ev = EventOf(AC());
  if (ev == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // Draws along the curve held by the shared align object, not one belonging to the document, so
  // the curve in force at this moment is the one used.
  kelm::command::EventFillBrush(ev, kelm::AM()->align->curve, taper, true);
  FormUpdate(0x920);
  kelm::EndWaitCursor(cursor);
  AfterAction();
}

// ---- Colour ----

void TMainForm::ColorPickerExecute(int type) {
  // The type is set before ReflectType so that the window shows the new one. DoColor runs even
  // when the colour window does not exist.
  if (FormColor != nullptr) {
    FormColor->PaletteType = type;
    FormColor->ReflectType();
  }
  DoColor(0);
}

void TMainForm::ActionColorShowLargeExecute(TObject*) {
  if (FormPalette == nullptr) return;
  kelm::CDizovPaletteView& view = FormPalette->PaletteView;
  // Switches between normal and one and a half times size. Testing for above 1.0 instead of equal
  // to 1.5 means any enlarged value, such as 1.25, goes back to 1.0.
  view.SetShowMul(view.ShowMul() > 1.0 ? 1.0 : 1.5);
  FormPalette->UpdateView();
}

void TMainForm::ActionColorLockPaletteExecute(TObject*) {
  if (FormPalette == nullptr) return;
  FormPalette->PaletteView.SetLocked(!FormPalette->PaletteView.Locked());
}

// ---- Tool ----

void TMainForm::ActionToolExecute(int index) {
  if (FormToolbar != nullptr) FormToolbar->SetActiveTool(index, false);
}

// ---- Window ----

void TMainForm::ActionWindowNewViewExecute(TObject*) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr || w->ac->Data() == nullptr) return;
  // The new window is given the same Data pointer as the current one, so both are views of one
  // document, not copies.
  TMDIChild* view = CreateMDIChild(w->ac->Data());
  InitChild(view);
  // Asks for the active window again, since creating a child may have changed which one is active;
  // w may no longer be it.
  if (TMDIChild* active = AC()) active->FormResize(active);
}

// i indexes both TabWindows() and TabRemembered, so the two must keep the same order. An index out
// of range or an empty slot is ignored.
void TMainForm::ToggleToolWindow(int i) {
  const std::array<QWidget*, 12> windows = TabWindows();
  if (i < 0 || i >= int(windows.size()) || windows[size_t(i)] == nullptr) return;
  QWidget* w = windows[size_t(i)];
  // This is the new state, read before the change. The widget, the remembered entry and the form's
  // own flag are all set from it so that they cannot drift apart.
  const bool shown = !w->isVisible();
  w->setVisible(shown);
  TabRemembered[size_t(i)] = shown;
  // The list holds plain widgets, and only a TToolForm has the flag; for anything else the cast
  // gives null and the step is skipped.
  if (auto* tool = dynamic_cast<TToolForm*>(w)) tool->ShownFlag = shown;
}

void TMainForm::ActionWindowTabSettingsExecute(TObject*) {
  if (FormTab == nullptr) return;
  std::array<bool, TFormTab::kWindows> flags{};
  // Editing happens on a local copy, which is written back only when Edit returns true, so a
  // cancelled dialog leaves the configuration untouched.
  for (int i = 0; i < TFormTab::kWindows; ++i) flags[size_t(i)] = MainConfig.tabHide[size_t(i)];
  if (!FormTab->Edit(flags)) return;
  for (int i = 0; i < TFormTab::kWindows; ++i) MainConfig.tabHide[size_t(i)] = flags[size_t(i)];
}

// The tool windows' default places, each from the outer frames of those it is placed by.
void TMainForm::PlaceToolWindows() {
  // The order matters: a window placed by another's frame must come after it, or it would be
  // positioned from a place that is about to change. Fit a new window in after those it depends
  // on.
  if (FormNavi != nullptr) FormNavi->InitWindowPos();
  if (FormAlign != nullptr) FormAlign->InitWindowPos();
  if (FormControl != nullptr) FormControl->InitWindowPos();
  if (FormUndo != nullptr) FormUndo->InitWindowPos();
  if (FormLayer != nullptr) FormLayer->InitWindowPos();
  if (FormObject != nullptr) FormObject->InitWindowPos();
  if (FormBrush != nullptr) FormBrush->InitWindowPos();
  if (FormBrushControl != nullptr) FormBrushControl->InitWindowPos();
  if (FormColor != nullptr) FormColor->InitWindowPos();
  if (FormPalette != nullptr) FormPalette->InitWindowPos();
  if (FormToolbar != nullptr) FormToolbar->InitWindowPos();
  if (FormProject != nullptr) FormProject->InitWindowPos();
  // Comes after the toolbar has been placed because the document windows' default position takes
  // its width, with 0 standing in when there is no toolbar.
  TMDIChild::InitWindowPos(Width(), Height(), FormToolbar != nullptr ? FormToolbar->Width() : 0);
}

void TMainForm::ActionWindowInitExecute(TObject*) {
  if (kelm::NDialog::Show(this, Str(29), kelm::NDialog::TYPE_INFORMATION, kelm::NDialog::BUTTON_OK_CANCEL) !=
      kelm::NDialog::RESULT_OK)
    return;
  PlaceToolWindows();
  AfterAction();
}

void TMainForm::ActionWindowCanvasFixExecute(TObject*) {
  TMDIChild* w = AC();
  // The child sits inside a surrounding frame widget, and it is that frame's position and size
  // that are stored, not the child's.
  QWidget* frame = w != nullptr ? w->parentWidget() : nullptr;
  // A maximized or minimized frame does not have its normal geometry, and storing it would give
  // later windows a wrong default.
  if (frame == nullptr || frame->isMaximized() || frame->isMinimized()) return;
  MainConfig.childLeft = frame->x();
  MainConfig.childTop = frame->y();
  MainConfig.childWidth = frame->width();
  MainConfig.childHeight = frame->height();
}

void TMainForm::ActionWindowThemeExecute(bool dark) {
  // The mode changes first, so that the updates below redraw with the new theme.
  SetMode(dark);
  FormUpdate(0x1AA0);
  // Cached brush thumbnails were drawn under the previous theme and would otherwise be shown
  // again, so the cache is emptied before the brush window is laid out.
  if (FormBrush != nullptr && FormBrush->listView != nullptr) FormBrush->listView->ClearThumbCache();
  if (FormBrush != nullptr) FormBrush->FormResize(FormBrush);
  if (FormBrushControl != nullptr) FormBrushControl->FormResize(FormBrushControl);
  if (FormProject != nullptr) FormProject->FormResize(FormProject);
}

// ---- Help ----

void TMainForm::ActionHelpVersionExecute(TObject*) {
  if (AboutBox != nullptr) AboutBox->ShowModal();
}

void TMainForm::ActionHelpDevBenchExecute(TObject*) {
  // The hook is tested before the call, so the command does nothing when no bench has been
  // registered.
  if (DeveloperForms().ShowBench) DeveloperForms().ShowBench();
}

void TMainForm::ActionHelpDevTestExecute(TObject*) {
  if (DeveloperForms().ShowTest) DeveloperForms().ShowTest();
}

void TMainForm::ActionHelpDebugExecute(TObject*) {
  if (FormDebugLog == nullptr) return;
  FormDebugLog->setVisible(!FormDebugLog->isVisible());
}

void TMainForm::ActionHelpMTExecute(TObject*) {
  // The click has flipped the check already.
  kelm::NSetMultiThread(ActionHelpMT->isChecked());
  AfterAction();
}

// ---- Layers ----

void TMainForm::LayerPrelude() {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  // EndFloating runs first, as the argument, and its result tells FormUpdate what to refresh. The
  // undo and control windows follow because ending a floating state can change what they should
  // show.
  FormUpdate(w->ac->EndFloating(false));
  if (FormUndo != nullptr) FormUndo->UpdateControl(w);
  if (FormControl != nullptr) FormControl->EnableDisable();
}

// Enables every action in the lists without looking at the document, so handlers must check for
// themselves that there is something to act on. Qt does not fire the shortcut of a disabled
// action, so enabling is what lets the keys work.
void TMainForm::EnableCommandKeys() {
  // The lists are taken by address, so no vector is copied. An action list added to the frame must
  // be added here as well, or its actions are not enabled by this call.
  for (const std::vector<QAction*>* list : {&ActionListFile, &ActionListEdit, &ActionListSelect, &ActionListFilter,
                                            &ActionListView, &ActionListSnap, &ActionListColor, &ActionListTool,
                                            &ActionListWindow, &ActionListEtc}) {
    for (QAction* a : *list) a->setEnabled(true);
  }
}
