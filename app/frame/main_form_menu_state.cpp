// The menus' state, set each time a menu drops down: every item starts from its default and takes
// its enabled, checked and caption state from the current document, tool and settings.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include <string>

#include "app/windows/brush/form_brush.h"
#include "app/windows/form_color.h"
#include "app/windows/control/form_control.h"
#include "app/windows/form_debug_log.h"
#include "app/windows/object/form_object.h"
#include "app/windows/form_palette.h"
#include "app/windows/project/form_project.h"
#include "app/windows/form_toolbar.h"
#include "app/windows/form_undo.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/frame/menu_items.h"
#include "dizov/command/canvas_commands.h"
#include "dizov/command/corvan_filter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/file/file_types.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/filepath.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/run.h"
#include "kelm/stroke/dizov_align.h"
#include "kelm/stroke/snap_data.h"
#include "kelm/ui/texture_list_view.h"
#include "kelm/win/util_clipboard.h"

namespace {

using kelm::CorvanFilter;

// Null actions are skipped, so callers can pass a table lookup such as FilterKindItem() straight
// in and loop over actions without testing each one.
void EnableItem(QAction* a, bool enabled) {
  if (a != nullptr) a->setEnabled(enabled);
}

// The action is made checkable first because Qt shows a check mark only on a checkable action.
// setChecked() emits toggled() but not triggered(), so setting the state here does not run a
// command connected to triggered().
void CheckItem(QAction* a, bool checked) {
  if (a == nullptr) return;
  a->setCheckable(true);
  a->setChecked(checked);
}

// The row that shows a command in its menu: captions set by a menu's opening are the row's, so
// the command keeps its own.
QAction* MenuRow(QAction* a) {
  // A command without a linked row is its own row, so for a non-null action the result can be used
  // without a null test.
  QAction* row = LinkedMenuItem(a);
  return row != nullptr ? row : a;
}

// Used at the start of an opening to put a group of items into the off state, so that an early
// return later leaves them greyed instead of showing the previous opening's state.
void Disable(std::initializer_list<QAction*> actions) {
  for (QAction* a : actions) EnableItem(a, false);
}

// What the menus ask of the active document window, gathered once per opening.
struct TDoc {
  // Set even when the window has no canvas, so a non-null window does not mean there is a usable
  // document; test Doc() for that.
  TMDIChild* window = nullptr;
  kelm::CorvanCanvas* canvas = nullptr;
  kelm::CDizovEngine* engine = nullptr;
  kelm::CDizovLayer* layer = nullptr;
  kelm::CDizovSelect* select = nullptr;
  // Stays null when the canvas has no view; Transforming() then answers false.
  const kelm::CDizovViewFloating* floating = nullptr;
  // Meaningful together with Doc(): it is worked out from the window and canvas alone, so it can
  // be true while engine is null.
  bool editable = false;

  // Takes a snapshot of borrowed pointers, meant to live for one menu opening. Handlers that call
  // MenuPrelude() build it afterwards, because ending the floating state can change what the
  // document reports. A null window or canvas leaves the defaults: null pointers and editable
  // false.
  explicit TDoc(TMDIChild* w) : window(w) {
    if (w == nullptr || w->ac == nullptr) return;
    canvas = w->ac;
    engine = canvas->Core();
    if (engine != nullptr) {
      layer = engine->ActiveLayer();
      select = engine->CurrentSelect();
    }
    if (canvas->View() != nullptr) floating = canvas->View()->Floating();
    editable = !w->EditDisabled();
  }
  // The guard for the rest of a handler: engine and canvas may be dereferenced only after this is
  // true. It says nothing about layer, select or floating, which can still be null.
  bool Doc() const { return canvas != nullptr && engine != nullptr; }
  bool Transforming() const { return floating != nullptr && floating->TransformMode(); }
  // A missing selection counts as an empty one, so the act's own test is not called with null.
  bool SelectNotEmpty() const { return select != nullptr && !kelm::CDizovAct::SelectEmpty(select); }
};

// The drawing filters' own test: one layer selected, visible, unlocked, not a folder, not a mask.
bool DrawingFilterLayer(const TDoc& d) {
  // Reads the engine without a null test, so the caller must have checked Doc() first.
  const kelm::CDizovLayer* l = d.layer;
  // The selected count is tested as well as the active layer: with two layers selected the answer
  // is false even if the active one would qualify.
  return d.engine->SelectedCount() == 1 && l != nullptr && l->Visible() && !l->Locked() && !l->IsFolder() &&
         !l->OpMask();
}

}  // namespace

// Cuts a bracketed shortcut key out of a caption. The first "(" and the first ")" must stand
// exactly three places apart, which leaves room for two characters such as "&B". In "Blur(&B)..."
// they are at 4 and 7, so four characters go and "Blur..." remains. In "Noise (RGB)" they are at 6
// and 10, so the caption comes back unchanged, as it does when either bracket is missing.
QString RemoveKakko(const QString& caption) {
  const qsizetype open = caption.indexOf(QLatin1Char('('));
  const qsizetype close = caption.indexOf(QLatin1Char(')'));
  if (open < 0 || close < 0 || close != open + 3) return caption;
  QString out = caption;
  out.remove(open, 4);
  return out;
}

// Settles the active document before a menu reads it. EndFloating() returns update flags, which
// FormUpdate() applies before the undo and control windows refresh, so those windows show the
// settled state. Without a window or canvas it does nothing. Callers must not assume a transform
// is over afterwards: the File and Select menus still test Transforming().
void TMainForm::MenuPrelude(bool end_liquify) {
  TMDIChild* w = AC();
  if (w == nullptr || w->ac == nullptr) return;
  FormUpdate(w->ac->EndFloating(end_liquify));
  if (FormUndo != nullptr) FormUndo->UpdateControl(w);
  if (FormControl != nullptr) FormControl->EnableDisable();
}

void TMainForm::AfterSelectMenu() { AfterAction(); }

void TMainForm::FileItemClick() {
  MenuPrelude(false);
  const TDoc d(AC());
  kelm::CorvanManager* m = kelm::AM();
  // One answer gates the commands that need room for another document: new, open, from clipboard,
  // rasterize to new, and both recent lists.
  const bool slot = m->CanCreateData();
  const bool doc = d.Doc();
  // Two levels of readiness: idle means a document with no progress showing, and saveable also
  // rules out a transform. The time-lapse items need just idle, so they stay available during a
  // transform, while saving, printing and closing do not.
  const bool idle = doc && !ProgressShowing();
  const bool saveable = idle && !d.Transforming();

  EnableItem(ActionFileNew, slot);
  EnableItem(ActionFileOpen, slot);
  EnableItem(ActionFileClipboard, slot && m->HasClipboard());
  EnableItem(ActionFileProject, FormProject == nullptr || !FormProject->isVisible());
  bool named = false;
  if (doc) {
    const std::wstring name = d.engine->FileName();
    // Save is offered for a document still called "Untitled" or one whose extension can be written
    // back. For another extension Save is grey, but Save As does not depend on this test.
    named = name == L"Untitled" || IsSavableExt(kelm::GetFileExtLower(name));
  }
  EnableItem(ActionFileSave, saveable && named);
  for (QAction* a : {ActionFileSaveAs, ActionFilePrint, ActionFileClose, ActionFileRasterizeClip, ActionFileRasterCMYK})
    EnableItem(a, saveable);
  // This item is a submenu, so it is enabled through its menu action. Its rows are the recent
  // folders, hence the need for at least one.
  FileSaveAsFolderItem->menuAction()->setEnabled(saveable && MRUFolder.Num() > 0);
  EnableItem(ActionFileRasterizeNew, saveable && slot);
  // saveable implies a document, so the short circuit keeps the engine from being read when there
  // is none.
  EnableItem(ActionFileSerial, saveable && d.engine->LayerNum() > 1);
  // With a document and no progress showing, exactly one of the begin and end items is enabled.
  const bool recording = doc && d.window->lapse.Recording();
  EnableItem(ActionFileTimelapseBegin, idle && !recording);
  EnableItem(ActionFileTimelapseEnd, idle && recording);
  EnableItem(ActionFileRasterize, true);
  EnableItem(ActionFileTablet, true);
  EnableItem(ActionFileRecentFile, MRUFile.Num() > 0 && slot);
  EnableItem(ActionFileRecentFolder, MRUFolder.Num() > 0 && slot);

  // The recent lists: hidden first, then one row per entry.
  static const char* const kFileKeys[16] = {"1", "2", "3", "4", "5", "6", "7", "8", "9",
                                            "0", "q", "w", "e", "r", "t", "y"};
  // A list can be shorter than at the last opening; without this pass the rows past its new end
  // would keep showing old entries.
  for (QAction* a : ReOpenItem) a->setVisible(false);
  // Bounded by the entries and by the rows. The key is taken from kFileKeys with the same index,
  // so ReOpenItem must not grow past its 16 keys.
  for (int i = 0; i < MRUFile.Num() && i < int(ReOpenItem.size()); ++i) {
    QAction* a = ReOpenItem[size_t(i)];
    // The first row reads "&1  " and the path, the tenth uses 0 and the eleventh q. The path is
    // joined on after arg() has run, so a "%1" inside a path is not taken for a placeholder.
    a->setText(QString("&%1  ").arg(QLatin1String(kFileKeys[i])) + QString::fromStdWString(MRUFile.Get(i)));
    a->setVisible(true);
  }
  // ReSaveFolder is indexed by the size of ReOpenFolder, here and below, so it must have at least
  // as many rows.
  for (int i = 0; i < int(ReOpenFolder.size()); ++i) {
    ReOpenFolder[size_t(i)]->setVisible(false);
    ReSaveFolder[size_t(i)]->setVisible(false);
  }
  for (int i = 0; i < MRUFolder.Num() && i < int(ReOpenFolder.size()); ++i) {
    const QString text = QString("&%1  ").arg(i + 1) + QString::fromStdWString(MRUFolder.Get(i));
    // The same folder appears under the same number in both the open list and the save list.
    for (QAction* a : {ReOpenFolder[size_t(i)], ReSaveFolder[size_t(i)]}) {
      a->setText(text);
      a->setVisible(true);
    }
  }

  const kelm::CDizovSystem* s = m->system;
  CheckItem(ActionFileTabletApiBoth, s->TabletAPI() == 0);
  CheckItem(ActionFileTabletApiWintab, s->TabletAPI() == 1);
  CheckItem(ActionFileTabletApiWin32, s->TabletAPI() == 2);
  const bool pen = s->WintabEnabled();
  const int mode = MainConfig.tabletMode;
  EnableItem(ActionFileTabletInit, pen);
  EnableItem(ActionFileTabletStd, pen);
  EnableItem(ActionFileTabletPrimary, pen);
  CheckItem(ActionFileTabletStd, mode == 0);
  CheckItem(ActionFileTabletPrimary, mode == 1);
  // The high setting belongs to mode 0. In another mode the item is grey and unchecked, while the
  // stored tabletHQ value is left as it is and shows again when mode 0 returns.
  EnableItem(ActionFileTabletHigh, mode == 0 && pen);
  CheckItem(ActionFileTabletHigh, mode == 0 && MainConfig.tabletHQ);
  CheckItem(ActionFileTabletMouse, m->control->tabletMouse);
  CheckItem(ActionFileTabletSensitive, s->sensitiveStylus);
}

void TMainForm::EditItemClick() {
  MenuPrelude(false);
  const TDoc d(AC());
  // Everything starts disabled because the method can return at two points below; what has not
  // been enabled by then stays grey.
  Disable({ActionEditUndo, ActionEditRedo, ActionEditCopy, ActionEditCopyMerged, ActionEditCut, ActionEditPaste,
           ActionEditFillPat, ActionEditLayerMerge, ActionEditDeleteDraft, ActionEditCrop, ActionEditFill,
           ActionEditClear, ActionEditClearThrough, ActionEditResize, ActionEditResample, ActionEditRotate});
  if (!d.Doc()) return;
  const bool ui = !d.window->UIDisabled();
  // Undo and redo come before the editable test: they need the window's interface to be enabled,
  // but stay available when editing is disabled.
  EnableItem(ActionEditUndo, ui && d.canvas->CanUndo());
  EnableItem(ActionEditRedo, ui && d.canvas->CanRedo());
  if (!d.editable) return;
  const kelm::CDizovLayer* l = d.layer;
  // A missing layer is neither vector nor raster, so copy, cut and paste all stay off for it. A
  // vector layer counts for copying only when it holds at least one object.
  const bool vector = l != nullptr && l->IsVector();
  const bool objects = vector && l->Vector().Num() > 0;
  const bool raster = l != nullptr && !vector;
  EnableItem(ActionEditCopy, raster || objects);
  EnableItem(ActionEditCopyMerged, raster || objects);
  if (l != nullptr && !l->IsText() && !l->IsFolder()) {
    // Cutting is stricter than copying on a raster layer: copy needs just the layer, while cut
    // needs a non-empty selection and an unlocked layer. On a vector layer the objects themselves
    // are what is cut, so no selection is asked for.
    EnableItem(ActionEditCut, vector ? objects : d.SelectNotEmpty() && !l->Locked());
  }
  const bool clipImage = kelm::ClipboardIsImage() || kelm::ClipboardIsXML();
  if (raster) {
    EnableItem(ActionEditPaste, clipImage);
  } else if (vector) {
    // Besides an image or XML on the clipboard, an unlocked vector layer accepts vector objects,
    // which the object window recognises.
    EnableItem(ActionEditPaste, !l->Locked() && (clipImage || (FormObject != nullptr && FormObject->ClipboardIsVector())));
  }
  // An active index of -1 means no texture is chosen, so there is nothing to fill with. A missing
  // brush window or texture view counts the same.
  const bool texture = FormBrush != nullptr && FormBrush->textureView != nullptr &&
                       FormBrush->textureView->ActiveIndex() != -1;
  EnableItem(ActionEditFillPat, l != nullptr && !vector && !l->IsText() && !l->IsFolder() &&
                             d.engine->SelectedCount() == 1 && !l->Locked() && texture);
  EnableItem(ActionEditLayerMerge, d.engine->LayerNum() > 1);
  EnableItem(ActionEditDeleteDraft, d.canvas->Event() != nullptr && kelm::command::CanEventDraftDelete(d.canvas->Event()));
  // Crop looks at the tiles allocated in the selection's mask, a different question from
  // SelectNotEmpty(), which Cut uses.
  EnableItem(ActionEditCrop, d.select != nullptr && kelm::HasAllocatedTile(d.select->mask));
  EnableItem(ActionEditFill, d.engine->CanFillLayer());
  EnableItem(ActionEditClear, d.engine->CanClearLayer());
  EnableItem(ActionEditClearThrough, d.engine->CanClearThroughLayer());
  for (QAction* a : {ActionEditResize, ActionEditResample, ActionEditRotate}) EnableItem(a, true);
}

void TMainForm::SelectItemClick() {
  MenuPrelude(false);
  const TDoc d(AC());
  Disable({ActionSelectAll, ActionSelectClear, ActionSelectInverse, ActionSelectExpand, ActionSelectContract,
           ActionSelectGauss, ActionSelectRect, ActionSelectConvert, ActionSelectConvertAdd, ActionSelectFore,
           ActionSelectTransform, ActionSelectMesh, ActionSelectBorder, ActionSelectAnts, ActionSelectColor,
           ActionSelectSettings});
  // Both captions go back to their defaults first, because an opening during a transform replaces
  // one of them with text 27, and that text would otherwise remain after the transform has ended.
  MenuRow(ActionSelectTransform)->setText(NStr(26));
  MenuRow(ActionSelectMesh)->setText(NStr(48));
  const int show = kelm::AM()->system->selectShow;
  // selectShow holds two choices in one number: 1 checks the first item, 2 the second, 3 both, and
  // 0 neither. It is a system setting, so the checks are set before the return for a missing
  // document.
  CheckItem(ActionSelectAnts, show == 1 || show == 3);
  CheckItem(ActionSelectColor, show == 2 || show == 3);
  if (!d.Doc()) return;
  // During a transform just the item that matches its type is enabled, under its changed caption:
  // a rotate-zoom or free transform uses the transform item, a mesh the mesh item. For another
  // type both stay grey. The return keeps the ordinary selection commands off.
  if (d.Transforming()) {
    if (d.floating->TypeRotZoom() || d.floating->TypeFree()) {
      MenuRow(ActionSelectTransform)->setText(NStr(27));
      EnableItem(ActionSelectTransform, true);
    } else if (d.floating->TypeMesh()) {
      MenuRow(ActionSelectMesh)->setText(NStr(27));
      EnableItem(ActionSelectMesh, true);
    }
    return;
  }
  if (!d.editable) return;
  const bool some = d.SelectNotEmpty();
  EnableItem(ActionSelectAll, true);
  EnableItem(ActionSelectFore, true);
  for (QAction* a : {ActionSelectClear, ActionSelectInverse, ActionSelectExpand, ActionSelectContract,
                     ActionSelectGauss})
    EnableItem(a, some);
  // Needs a bitmap layer as well as a selection, unlike the five commands above.
  EnableItem(ActionSelectBorder, some && d.layer != nullptr && d.layer->TypeBitmap());
  // Both transform items share this one answer from the engine.
  const bool transform = d.engine->CanBeginTransformLayer();
  EnableItem(ActionSelectTransform, transform);
  EnableItem(ActionSelectMesh, transform);
  const bool toSelect = d.engine->CanLayerToSelect();
  EnableItem(ActionSelectConvert, toSelect);
  EnableItem(ActionSelectConvertAdd, toSelect);
  EnableItem(ActionSelectRect, d.select != nullptr && d.select->CanConvertRect());
}

// Maps a filter number to its menu item. The numbers start at 1, so slot 0 is a null filler and
// the number indexes directly: 13 gives ActionFilterBlurGauss. The order must match the numbers
// kept in LastFilter. A new filter needs a larger array, a higher limit in the return line and a
// longer loop in FilterItemClick().
QAction* TMainForm::FilterKindItem(int kind) const {
  const std::array<QAction*, 26> items{nullptr,
                                       ActionFilterColorLevel,
                                       ActionFilterColorTonecurve,
                                       ActionFilterColorChannelAmp,
                                       ActionFilterColorChannelOp,
                                       ActionFilterColorHSV,
                                       ActionFilterColorBalance,
                                       ActionFilterColorChromaticAbe,
                                       ActionFilterColorMonoY,
                                       ActionFilterColorMonoRGB,
                                       ActionFilterNegaPosi,
                                       ActionFilterColorPoster,
                                       ActionFilterColorGradmap,
                                       ActionFilterBlurGauss,
                                       ActionFilterBlurMotion,
                                       ActionFilterBlurRadial,
                                       ActionFilterBlurLens,
                                       ActionFilterPixelMosaic,
                                       ActionFilterPixelNoise,
                                       ActionFilterDrawConcent,
                                       ActionFilterDrawRyusen,
                                       ActionFilterDrawUni,
                                       ActionFilterDrawCloud,
                                       ActionFilterDrawSand,
                                       ActionFilterDrawWagara,
                                       ActionFilterSharpUnsharp};
  // A number outside 1 to 25, such as 0, gives null, which EnableItem() ignores and the retry step
  // treats as no filter to repeat.
  return kind >= 1 && kind <= 25 ? items[size_t(kind)] : nullptr;
}

void TMainForm::FilterItemClick() {
  MenuPrelude(true);
  const TDoc d(AC());
  // The submenus themselves stay enabled even without a document, so they can still be opened; it
  // is their entries that go grey.
  for (QAction* a : {ActionFilterColor, ActionFilterSharp, ActionFilterBlur, ActionFilterPixel, ActionFilterDraw})
    EnableItem(a, true);
  EnableItem(ActionFilterRetry, false);
  for (int kind = 1; kind <= 25; ++kind) EnableItem(FilterKindItem(kind), false);
  if (d.Doc() && d.editable) {
    kelm::CorvanCanvas* c = d.canvas;
    EnableItem(ActionFilterColorLevel, CorvanFilter::Level_Enabled(c));
    EnableItem(ActionFilterColorTonecurve, CorvanFilter::ToneCurve_Enabled(c));
    EnableItem(ActionFilterColorChannelOp, CorvanFilter::ChannelOp_Enabled(c));
    EnableItem(ActionFilterColorPoster, CorvanFilter::Poster_Enabled(c));
    EnableItem(ActionFilterColorHSV, CorvanFilter::HLS_Enabled(c));
    EnableItem(ActionFilterColorChromaticAbe, CorvanFilter::ChromaticAb_Enabled(c));
    const bool mono = CorvanFilter::Mono_Enabled(c);
    EnableItem(ActionFilterColorMonoY, mono);
    EnableItem(ActionFilterColorMonoRGB, mono);
    EnableItem(ActionFilterNegaPosi, CorvanFilter::NegaPosi_Enabled(c));
    EnableItem(ActionFilterBlurGauss, CorvanFilter::Gauss_Enabled(c));
    EnableItem(ActionFilterSharpUnsharp, CorvanFilter::UnsharpMask_Enabled(c));
    EnableItem(ActionFilterColorGradmap, CorvanFilter::GradMap_Enabled(c));
    EnableItem(ActionFilterPixelNoise, CorvanFilter::Noise_Enabled(c));
    EnableItem(ActionFilterPixelMosaic, CorvanFilter::Mosaic_Enabled(c));
    // Cloud and sand share one test and are told apart by its second argument, 0 and 1.
    EnableItem(ActionFilterDrawCloud, CorvanFilter::Simple_Enabled(c, 0));
    EnableItem(ActionFilterDrawSand, CorvanFilter::Simple_Enabled(c, 1));
    EnableItem(ActionFilterDrawWagara, CorvanFilter::Pattern_Enabled(c));
    const bool drawing = DrawingFilterLayer(d);
    for (QAction* a : {ActionFilterDrawConcent, ActionFilterDrawRyusen, ActionFilterDrawUni}) EnableItem(a, drawing);
    // The greatest depth among the selected layers sets the limits. At 8, motion and radial blur
    // pass while lens blur and the two channel filters do not; at 32 the depth allows all five.
    // The blurs also need the single drawable layer tested above, whereas the channel filters
    // accept several selected layers.
    const int bpp = d.engine->SelectedMaxBpp();
    const bool notMask = d.layer != nullptr && !d.layer->OpMask();
    const bool channel = bpp >= 32 && !d.engine->SelectedIndexBitmap().empty() && notMask;
    EnableItem(ActionFilterColorChannelAmp, channel);
    EnableItem(ActionFilterColorBalance, channel);
    EnableItem(ActionFilterBlurMotion, bpp >= 8 && drawing);
    EnableItem(ActionFilterBlurRadial, bpp >= 8 && drawing);
    EnableItem(ActionFilterBlurLens, bpp >= 32 && drawing);
  }
  // Must come after all the filters have their state, because Retry copies the enabled state of
  // the last one used. Its caption is that filter's row text without the shortcut key, which
  // leaves Retry its own key. With no last filter it stays grey and keeps its caption.
  if (QAction* item = FilterKindItem(LastFilter)) {
    EnableItem(ActionFilterRetry, item->isEnabled());
    MenuRow(ActionFilterRetry)->setText(RemoveKakko(MenuRow(item)->text()));
  }
}

// Does not call MenuPrelude(), so the document is read as it stands, a transform in progress
// included.
void TMainForm::ViewItemClick() {
  const TDoc d(AC());
  kelm::CDizovSystem* s = kelm::AM()->system;
  Disable({ActionViewZoomIn, ActionViewZoomOut, ActionViewFit, ActionViewConst, ActionViewLeft, ActionViewRight,
           ActionViewFlip, ActionViewFlipInit, ActionViewActiveLayer, ActionViewTransBG, ActionViewBGColor,
           ActionViewOnion, ActionViewCMS, ActionViewCMSCMYK, ActionViewCMSSettings});
  CheckItem(ActionViewTransBG, false);
  // These checks mirror system settings, not the document, so they are set whether or not one is
  // open.
  CheckItem(ActionViewOpenFit, s->fitZoom);
  CheckItem(ActionViewRuler, s->rulerShow);
  CheckItem(ActionViewGrid, s->grid.Enabled());
  CheckItem(ActionViewPixelGrid, s->grid.PixelGrid());
  CheckItem(ActionViewBrushSize, s->brushsizeShow);
  CheckItem(ActionViewLayerPreview, s->layerPreview);
  if (d.Doc() && !d.window->UIDisabled()) {
    for (QAction* a : {ActionViewZoomIn, ActionViewZoomOut, ActionViewFit, ActionViewConst, ActionViewLeft,
                       ActionViewRight, ActionViewFlip, ActionViewActiveLayer, ActionViewTransBG, ActionViewOnion,
                       ActionViewCMSSettings})
      EnableItem(a, true);
    const kelm::CDizovViewInfo* info = d.canvas->View() != nullptr ? d.canvas->View()->Info() : nullptr;
    CheckItem(ActionViewFlip, info != nullptr && info->UseMirror());
    CheckItem(ActionViewActiveLayer, d.engine->SoloMode());
    EnableItem(ActionViewFlipInit, info != nullptr && info->UseRM());
    CheckItem(ActionViewTransBG, d.engine->checkerBG);
    // The background colour can be chosen only while the checkerboard is off.
    EnableItem(ActionViewBGColor, !d.engine->checkerBG);
    CheckItem(ActionViewOnion, d.engine->Animation() != nullptr && d.engine->Animation()->Enabled());
    kelm::CDizovEngineCMS* cms = d.engine->CMS();
    // on can be true only with a non-null cms, which is what makes the bare cms call in the CMYK
    // line below valid. CMYK display is therefore offered only once colour management is enabled
    // and able to do it.
    const bool on = cms != nullptr && cms->Enabled();
    EnableItem(ActionViewCMS, cms != nullptr && cms->CanTransformDisp());
    CheckItem(ActionViewCMS, on);
    EnableItem(ActionViewCMSCMYK, on && cms->CanTransformCMYK());
    CheckItem(ActionViewCMSCMYK, cms != nullptr && cms->CMYKSoftProof());
  }
  // Runs with or without a document, but not before the frame has finished starting.
  if (Started) AfterSelectMenu();
}

void TMainForm::SnapItemClick() {
  const TDoc d(AC());
  const kelm::CorvanManager* m = kelm::AM();
  const kelm::CDizovAlign* a = m->align;
  const int brush = a->brush;
  const int shape = a->shape;
  const std::array<QAction*, 7> brushes{ActionSnapBrushPara,   ActionSnapBrushXY,    ActionSnapBrushVanish,
                                        ActionSnapBrushRadial, ActionSnapBrushCircle, ActionSnapBrushCurve,
                                        ActionSnapBrush3D};
  // The stored ruler number is one above the array index, because 0 means off: brush 6 checks
  // index 5, the curve. The array order must follow those numbers.
  for (int i = 0; i < 7; ++i) CheckItem(brushes[size_t(i)], brush == i + 1);
  CheckItem(ActionSnapShapeGrid, shape == 1);
  CheckItem(ActionSnapShapeCm, shape == 2);
  CheckItem(ActionSnapShapeMm, shape == 3);
  const kelm::CDizovTool* tool = m->tool;
  const bool allTools = m->system->rulerAllTools;
  // With rulerAllTools set, the brush rulers serve whatever tool is chosen and the shape menu is
  // grey. Otherwise the current tool decides which of the two is offered.
  const bool brushMenu = tool->IsBrush() || allTools;
  const bool shapeMenu = (tool->IsSelect() || tool->IsFill()) && !allTools;
  EnableItem(ActionSnapBrush, brushMenu);
  EnableItem(ActionSnapShape, shapeMenu);
  // Off is judged by the setting that governs the current tool. With shape 0, brush 3 and
  // rulerAllTools unset, it is checked for a selection tool but not for a brush.
  CheckItem(ActionSnapOff, (shapeMenu && shape == 0) || (brushMenu && brush == 0));
  // Rulers 1, 3, 4, 5 and 6 can be saved. That excludes 0 (off), 2 (XY) and 7 (3D), and nothing
  // can be saved while curveEditFlagA is set.
  const bool add = d.Doc() && d.editable && !a->curveEditFlagA &&
                   (brush == 1 || brush == 3 || brush == 4 || brush == 5 || brush == 6);
  // Drawing along the ruler is for the curve alone, with at least three points and a bitmap layer
  // as target. The Iri variant also needs the curve to be open.
  const bool draw = add && brush == 6 && d.layer != nullptr && d.layer->TypeBitmap() && a->curve.size() >= 3;
  EnableItem(ActionSnapSave, add);
  EnableItem(ActionSnapDraw, draw);
  EnableItem(ActionSnapDrawIri, draw && !a->curveClosed);

  // Hidden before the document test, so slots belonging to a document that was active earlier do
  // not linger when none is open.
  for (QAction* item : SnapSlotItem) item->setVisible(false);
  if (!d.Doc()) return;
  const std::vector<kelm::CSnapData>& list = d.engine->snaps;
  for (int i = 0; i < int(SnapSlotItem.size()) && i < int(list.size()); ++i) {
    static constexpr int kKindText[5] = {97, 100, 101, 102, 103};
    const int kind = list[size_t(i)].type;
    const QString kindName =
        kind >= 0 && kind < 5 ? QString::fromStdWString(SS(kKindText[kind])) : QString();
    QAction* item = SnapSlotItem[size_t(i)];
    // The remainder turns the tenth slot's key into 0. The ruler's name is joined on after arg(),
    // so percent signs in it stay as they are.
    item->setText(QString("&%1 ").arg((i + 1) % 10) + kindName + " : " +
                  QString::fromStdWString(list[size_t(i)].name));
    item->setVisible(true);
  }
}

void TMainForm::ColorItemClick() {
  for (QAction* a : {ActionColorForeBg, ActionColorTrans, ActionColorToggle, ActionColorLockPalette,
                     ActionColorImportPal, ActionColorImportAco})
    EnableItem(a, true);
  const bool colours = FormPalette != nullptr && !FormPalette->ActivePalette().empty();
  EnableItem(ActionColorExportPal, colours);
  EnableItem(ActionColorExportAco, colours);
  const bool trans = kelm::AM()->control->colorTrans;
  // One flag drives both items, so exactly one of them is checked.
  CheckItem(ActionColorForeBg, !trans);
  CheckItem(ActionColorTrans, trans);
  // Without a colour window neither the bar nor the wheel is checked.
  CheckItem(ActionColorBar, FormColor != nullptr && FormColor->PaletteType == 0);
  CheckItem(ActionColorWheel, FormColor != nullptr && FormColor->PaletteType == 1);
  // There is no separate flag for large swatches: a display factor above 1.0 is what counts as
  // large.
  CheckItem(ActionColorShowLarge, FormPalette != nullptr && FormPalette->PaletteView.ShowMul() > 1.0);
  CheckItem(ActionColorLockPalette, FormPalette != nullptr && FormPalette->PaletteView.Locked());
}

void TMainForm::ToolItemClick() {
  MenuPrelude(false);
  for (QAction* a : {ActionToolBrushGroup, ActionToolShapeGroup, ActionToolSelectGroup}) EnableItem(a, true);
  const int current = TFormToolbar::ToolIndex();
  // At most one tool is checked; an index outside the list leaves them all unchecked.
  for (int i = 0; i < int(ActionTool.size()); ++i) CheckItem(ActionTool[size_t(i)], i == current);
}

void TMainForm::WindowItemClick() {
  // Before start-up has finished the window items keep whatever state they had.
  if (!Started) return;
  UpdateWindowList();
  MenuRow(ActionWindowTab)->setText(NStr(TabVisible ? 4 : 5));
  EnableItem(ActionWindowTabSettings, TabVisible);
  EnableItem(ActionWindowInit, TabVisible);
  EnableItem(ActionWindowNewView, AC() != nullptr);
  // Each number is a position in the array from TabWindows(). The jump from 6 to 11 is deliberate
  // indexing: positions 7 to 10 have no item in this list.
  const std::array<std::pair<QAction*, int>, 8> windows{{{ActionWindowNavi, 0},
                                                        {ActionWindowLayer, 1},
                                                        {ActionWindowLayerInfo, 2},
                                                        {ActionWindowBrush, 3},
                                                        {ActionWindowBrushControl, 4},
                                                        {ActionWindowColor, 5},
                                                        {ActionWindowPalette, 6},
                                                        {ActionWindowUndo, 11}}};
  const std::array<QWidget*, 12> tools = TabWindows();
  // A position without a window is null and shows as unchecked.
  for (const auto& [action, i] : windows) CheckItem(action, tools[size_t(i)] != nullptr && tools[size_t(i)]->isVisible());
  CheckItem(ActionWindowLightUI, !kelm::CDizov::DarkMode());
  CheckItem(ActionWindowDarkUI, kelm::CDizov::DarkMode());

  const std::vector<TMDIChild*> children = ChildList();
  // This value counts just when no document window is active: the command is then offered if
  // exactly one exists. With an active window the test below replaces it.
  bool fix = children.size() == 1;
  if (TMDIChild* w = AC()) {
    const QWidget* frame = w->parentWidget();
    // The frame must be neither maximized nor minimized and must differ from the stored position
    // or size in at least one value. A stored left of 0 and a frame at 10 enable the command; when
    // all four values match there is nothing to do and it is grey.
    fix = frame != nullptr && !frame->isMaximized() && !frame->isMinimized() &&
          (frame->x() != MainConfig.childLeft || frame->y() != MainConfig.childTop ||
           frame->width() != MainConfig.childWidth || frame->height() != MainConfig.childHeight);
  }
  EnableItem(ActionWindowCanvasFix, fix);
}

void TMainForm::UpdateWindowList() {
  // At most five windows are listed, and only while one of them is active.
  const QList<QMdiSubWindow*> list = ClientArea != nullptr ? ClientArea->subWindowList(QMdiArea::CreationOrder)
                                                           : QList<QMdiSubWindow*>();
  // Creation order keeps each document's number steady when another one is activated.
  const QMdiSubWindow* active = ActiveSubWindow();
  // Hidden first and shown again by the first listed row, so no separator is left above an empty
  // list.
  MDIChildSepalate->setVisible(false);
  for (int i = 0; i < int(MDIChildItem.size()); ++i) {
    QAction* a = MDIChildItem[size_t(i)];
    a->setVisible(false);
    // Continues instead of leaving the loop, so that the remaining rows are hidden too.
    if (active == nullptr || i >= list.size()) continue;
    MDIChildSepalate->setVisible(true);
    a->setCheckable(true);
    // The title is filled in last, so a "%1" or "%2" inside it is not replaced.
    a->setText(QString("&%1 %2").arg(i + 1).arg(list[i]->windowTitle()));
    a->setChecked(list[i] == active);
    a->setVisible(true);
  }
}

void TMainForm::HelpItemClick() {
  CheckItem(HelpDebugViewItem, FormDebugLog != nullptr && FormDebugLog->isVisible());
  EnableItem(HelpDevSCItem, AC() != nullptr);
  CheckItem(HelpDevDebugLayerItem, kelm::CDizov::DebugLayerID());
  CheckItem(HelpDevDebugWMItem, ShowWindowMessage());
  const bool multi = kelm::NMultiThread();
  CheckItem(ActionHelpMT, multi);
  // A thread limit means something only with multithreading on, so the submenu follows that
  // switch.
  HelpMaxThreadItem->menuAction()->setEnabled(multi);
  CheckItem(HelpEventThreadItem, kelm::AM()->system->brushThread);
  CheckItem(HelpBrushUpdateDirty, kelm::CDizov::UpdateDirty());
  CheckItem(HelpGammaItem, kelm::CDizov::DrawGamma());
  const int pen = kelm::AM()->system->penRedrawMode;
  CheckItem(HelpDevPenStroke, pen == 0);
  CheckItem(HelpDevPenTile, pen == 1);
  const bool automatic = kelm::NMaxThreadAuto();
  CheckItem(HelpThreadAutoItem, automatic);
  // In automatic mode the limit becomes 0, which matches none of the numbers below, so only the
  // automatic item is checked. A manual limit that is not in the table, such as 3, checks no item.
  const int limit = automatic ? 0 : kelm::NMaxThread();
  static constexpr int kThreads[6] = {2, 4, 6, 8, 12, 16};
  for (int i = 0; i < 6; ++i) CheckItem(HelpThreadItem[size_t(i)], limit == kThreads[i]);
  const kelm::CorvanManager* m = kelm::AM();
  CheckItem(HelpDevMM[0], !m->GetMipmapTest());
  // Item 0 stands for the test being off, so the modes are shifted by one: mode 0 checks item 1
  // and mode 2 checks item 3.
  for (int i = 1; i < 4; ++i) CheckItem(HelpDevMM[size_t(i)], m->GetMipmapTest() && m->GetMipmapTestMode() == i - 1);
  // Choosable with documents open too: the restart it asks for closes them through the frame's
  // normal close, which asks about every unsaved one.
  HelpLangItem->menuAction()->setEnabled(true);
  // The order must match MainConfig.langIndex: 0 automatic, 1 Japanese, 2 English, 3 Chinese.
  const std::array<QAction*, 4> lang{HelpLangAutoItem, HelpLangJapaneseItem, HelpLangEnglishItem,
                                     HelpLangChineseItem};
  for (int i = 0; i < 4; ++i) CheckItem(lang[size_t(i)], MainConfig.langIndex == i);
}
