#include "app/frame/form_registry.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/frame/developer_forms.h"
#include "app/frame/main_form.h"
#include "app/translation/japanese_design.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"

// The new-document page, the environment dialog and the page dialogs are forms of their own
// files.
#include "app/windows/brush/form_brush_size_list.h"
#include "app/windows/form_new.h"
#include "app/windows/form_env.h"
#include "app/windows/project/form_page_add.h"
#include "app/windows/project/form_project.h"
#include "app/windows/project/form_project_count.h"

#define VELMIO_DEFINE_EMPTY_FORM(T, G, C)                                     \
  T::T(QWidget* owner) : FormBase(owner) { setWindowTitle(QStringLiteral(C)); } \
  T* G = nullptr;
VELMIO_EMPTY_FORMS(VELMIO_DEFINE_EMPTY_FORM)
#undef VELMIO_DEFINE_EMPTY_FORM

std::vector<std::string>& StubCalls() {
  static std::vector<std::string> calls;
  return calls;
}

void RecordStubCall(const char* call) { StubCalls().emplace_back(call); }

// The new-document page's part of the frame's close.
void TMainForm::SaveNewFormConfig() {
  FormNew->SaveConfig();
}
void TMainForm::HideNewForm() { FormNew->hide(); }

TFormResource* FormResource = nullptr;
TFormLast* FormLast = nullptr;

// ---- The last form ----

TFormLast::TFormLast(QWidget* owner) : FormBase(owner) { setWindowTitle(QStringLiteral("FormLast")); }

// ---- Creation ----

namespace {

// Where a form opens by its design. The tool windows place themselves: from their sections of the
// settings, else at their default places beside the frame; the brush size pop-up at the pointer,
// the diagnostic log docked to the frame's bottom, the pointer input log where it was made. Every
// dialog opens centred on the screen, each time it opens. (The frame restores its own place.)
shim::TPosition DesignPosition(const QWidget* form) {
  return form->windowType() == Qt::Tool ? shim::poDesigned : shim::poScreenCenter;
}

std::vector<std::string>& Created() {
  static std::vector<std::string> names;
  return names;
}

std::vector<std::function<void()>>& Deleters() {
  static std::vector<std::function<void()>> deleters;
  return deleters;
}

}  // namespace

const std::vector<std::string>& CreatedForms() { return Created(); }

void NoteCreatedForm(const char* name) { Created().emplace_back(name); }

void KeepCreatedForm(QWidget* form, const char* name, std::function<void()> deleter) {
  // The form answers to its global pointer's name (the class's without the leading T): the
  // translation tables name a form's own caption so.
  if (form->objectName().isEmpty()) form->setObjectName(QString::fromLatin1(name + 1));
  if (auto* placed = dynamic_cast<shim::FormBase<QWidget>*>(form)) placed->Position = DesignPosition(form);
  Deleters().push_back(std::move(deleter));
  // The tool windows take their texts as soon as they are built, before the first paint: one
  // shown at start is read long before anyone activates it.
  if (auto* tool = dynamic_cast<TToolForm*>(form)) tool->TranslateOnce();
  if (auto* project = dynamic_cast<TFormProject*>(form)) project->TranslateOnce();
  // Japanese design texts of the windows laid out from their English captions.
  translation::TranslateJapaneseDesign(name + 1);
}

TDeveloperForms& DeveloperForms() {
  static TDeveloperForms forms;
  return forms;
}

void DestroyForms() {
  std::vector<std::function<void()>>& deleters = Deleters();
  while (!deleters.empty()) {
    deleters.back()();
    deleters.pop_back();
  }
}

void CreateForms() {
  Created().clear();
  MakeForm(MainForm, "TMainForm");
  // Before any other window: the tool windows shown from their FormCreate belong to it.
  shim::SetOwnerFrame(MainForm);
  MakeForm(FormProgress, "TFormProgress");
  MakeForm(FormResource, "TFormResource");
  MakeForm(FormDebugLog, "TFormDebugLog");
  MakeForm(AboutBox, "TAboutBox");
  MakeForm(AboutBox3, "TAboutBox3");
  MakeForm(FormNavi, "TFormNavi");
  MakeForm(FormLayer, "TFormLayer");
  MakeForm(FormObject, "TFormObject");
  MakeForm(FormColor, "TFormColor");
  MakeForm(FormPalette, "TFormPalette");
  MakeForm(FormToolbar, "TFormToolbar");
  MakeForm(FormAlign, "TFormAlign");
  MakeForm(FormControl, "TFormControl");
  MakeForm(FormBrush, "TFormBrush");
  MakeForm(FormBrushControl, "TFormBrushControl");
  MakeForm(FormObjectProperty, "TFormObjectProperty");
  MakeForm(FormLayerProperty, "TFormLayerProperty");
  MakeForm(FormGridSet, "TFormGridSet");
  MakeForm(FormBrushDesign, "TFormBrushDesign");
  MakeForm(FormExport, "TFormExport");
  MakeForm(FormObjectText, "TFormObjectText");
  MakeForm(FormObjectImg, "TFormObjectImg");
  MakeForm(FormNew, "TFormNew");
  MakeForm(FormRasterizeOption, "TFormRasterizeOption");
  MakeForm(FormPrintOut, "TFormPrintOut");
  MakeForm(FormSelectMode, "TFormSelectMode");
  MakeForm(FormDither, "TFormDither");
  MakeForm(FormSelectExtend, "TFormSelectExtend");
  MakeForm(FormRot, "TFormRot");
  MakeForm(FormPaletteProp, "TFormPaletteProp");
  MakeForm(FormTextureProperty, "TFormTextureProperty");
  MakeForm(FormLayerHalftone, "TFormLayerHalftone");
  MakeForm(FormPSDOption, "TFormPSDOption");
  MakeForm(FormMove, "TFormMove");
  MakeForm(FormZoom, "TFormZoom");
  MakeForm(FormObjectAdd, "TFormObjectAdd");
  MakeForm(FormObjectAddPolygon, "TFormObjectAddPolygon");
  MakeForm(FormObjectComic, "TFormObjectComic");
  MakeForm(FormSelectBorder, "TFormSelectBorder");
  MakeForm(FormObject3D, "TFormObject3D");
  MakeForm(FormObject3DProperty, "TFormObject3DProperty");
  MakeForm(FormEnv, "TFormEnv");
  MakeForm(FormTextureName, "TFormTextureName");
  MakeForm(FormTab, "TFormTab");
  MakeForm(FormFilterHSV, "TFormFilterHSV");
  MakeForm(FormFilterLevel, "TFormFilterLevel");
  MakeForm(FormFilterGauss, "TFormFilterGauss");
  MakeForm(FormFilterMosaic, "TFormFilterMosaic");
  MakeForm(FormFilterPoster, "TFormFilterPoster");
  MakeForm(FormFilterBalance, "TFormFilterBalance");
  MakeForm(FormFilterChannel, "TFormFilterChannel");
  MakeForm(FormFilterTonecurve, "TFormFilterTonecurve");
  MakeForm(FormFilterMotion, "TFormFilterMotion");
  MakeForm(FormFilterRadial, "TFormFilterRadial");
  MakeForm(FormFilterNoise, "TFormFilterNoise");
  MakeForm(FormFilterConcent, "TFormFilterConcent");
  MakeForm(FormFilterRyusen, "TFormFilterRyusen");
  MakeForm(FormFilterUni, "TFormFilterUni");
  MakeForm(FormFilterARGB, "TFormFilterARGB");
  MakeForm(FormFilterChromaticAbe, "TFormFilterChromaticAbe");
  MakeForm(FormFilterUnsharp, "TFormFilterUnsharp");
  MakeForm(FormFilterLens, "TFormFilterLens");
  MakeForm(FormKomaDiv, "TFormKomaDiv");
  MakeForm(FormCustomLayer, "TFormCustomLayer");
  MakeForm(FormHomo, "TFormHomo");
  MakeForm(FormCanvasReso, "TFormCanvasReso");
  MakeForm(FormCanvasSize, "TFormCanvasSize");
  MakeForm(FormMoveItem, "TFormMoveItem");
  MakeForm(FormNewProject, "TFormNewProject");
  MakeForm(FormProject, "TFormProject");
  MakeForm(FormPageAdd, "TFormPageAdd");
  MakeForm(FormProjectWeb, "TFormProjectWeb");
  MakeForm(FormProjectDelete, "TFormProjectDelete");
  MakeForm(FormProjectInsert, "TFormProjectInsert");
  MakeForm(FormProjectExport, "TFormProjectExport");
  MakeForm(FormNombreAdjust, "TFormNombreAdjust");
  if (DeveloperForms().CreateBenchAndTest) DeveloperForms().CreateBenchAndTest();
  MakeForm(FormBgColor, "TFormBgColor");
  MakeForm(FormUndo, "TFormUndo");
  MakeForm(FormShortcut, "TFormShortcut");
  MakeForm(FormShortcutInput, "TFormShortcutInput");
  MakeForm(FormName, "TFormName");
  MakeForm(FormBrushSizeList, "TFormBrushSizeList");
  MakeForm(FormBrushSize, "TFormBrushSize");
  MakeForm(FormColorManagement, "TFormColorManagement");
  MakeForm(FormFilterWagara, "TFormFilterWagara");
  MakeForm(FormGradEdit, "TFormGradEdit");
  MakeForm(FormOffset, "TFormOffset");
  MakeForm(FormLayerPreview, "TFormLayerPreview");
  MakeForm(FormLayerMerge, "TFormLayerMerge");
  if (DeveloperForms().CreateBrushTest) DeveloperForms().CreateBrushTest();
  MakeForm(FormLayerOpacity, "TFormLayerOpacity");
  MakeForm(FormGradEditName, "TFormGradEditName");
  MakeForm(FormNewTile, "TFormNewTile");
  MakeForm(FormUserDebug, "TFormUserDebug");
  MakeForm(FormClipSelect, "TFormClipSelect");
  MakeForm(FormLast, "TFormLast");
}
