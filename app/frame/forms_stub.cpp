/*
 * Builds the program's windows in one fixed order and tears them down in the opposite one.
 * CreateForms runs Make once per window; each run notes the class name, constructs the form into
 * its global pointer and stores a function that deletes it. DestroyForms runs those functions from
 * the back, so the two lists and the global pointers are the state shared here. Code that uses a
 * form through its global relies on CreateForms having reached that form and DestroyForms not
 * having deleted it yet.
 */
#include "app/frame/forms_stub.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/frame/main_form.h"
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

// The caption is the class name without its first letter, so a class TFormX gets the title
// "FormX". The global starts null and is filled by Make.
#define VELMIO_DEFINE_STUB_FORM(T, G)                                                     \
  T::T(QWidget* owner) : FormBase(owner) { setWindowTitle(QStringLiteral(#T).mid(1)); } \
  T* G = nullptr;
VELMIO_STUB_FORMS(VELMIO_DEFINE_STUB_FORM)
#define VELMIO_DEFINE_TOOL_FORM(T, G)                                                      \
  T::T(QWidget* owner) : TToolForm(owner) { setWindowTitle(QStringLiteral(#T).mid(1)); } \
  T* G = nullptr;

// ---- Tool windows ----


#undef VELMIO_DEFINE_TOOL_FORM
#undef VELMIO_DEFINE_STUB_FORM

std::vector<std::string>& StubCalls() {
  // A function-local static is built on first use, so a form that records a call early finds the
  // list ready. Nothing here empties it; entries pile up until a caller clears the list through
  // the returned reference.
  static std::vector<std::string> calls;
  return calls;
}

void RecordStubCall(const char* call) { StubCalls().emplace_back(call); }

// The new-document page's part of the frame's close.
void TMainForm::SaveNewFormConfig() {
  // FormNew is used without a null check, so the frame may call this and HideNewForm only between
  // the creation of FormNew and its deletion.
  FormNew->SaveConfig();
}
void TMainForm::HideNewForm() { FormNew->hide(); }

TFormResource* FormResource = nullptr;
TFormLast* FormLast = nullptr;

// ---- The last form ----

TFormLast::TFormLast(QWidget* owner) : FormBase(owner) { setWindowTitle(QStringLiteral("FormLast")); }

// ---- Creation ----

namespace {

// Class names in creation order, refilled by each CreateForms; DestroyForms leaves them in place.
std::vector<std::string>& Created() {
  static std::vector<std::string> names;
  return names;
}

// Destroying this vector at program exit runs none of the stored functions, so the forms are
// deleted only if DestroyForms is called.
std::vector<std::function<void()>>& Deleters() {
  static std::vector<std::function<void()>> deleters;
  return deleters;
}

// The name must carry its one leading letter, because the object name is taken from the second
// character on: "TFormNavi" gives "FormNavi" and "TAboutBox" gives "AboutBox". An object name the
// form has set itself is kept.
template <class T>
void Make(T*& global, const char* name) {
  // Noted before construction, so the list already ends with this form while its constructor runs.
  Created().emplace_back(name);
  shim::CreateForm(global);
  // The form answers to its global pointer's name (the class's without the leading T): the
  // translation tables name a form's own caption so.
  if (global->objectName().isEmpty()) global->setObjectName(QString::fromLatin1(name + 1));
  // Captures the global itself, not the pointer it holds now, so whatever the global holds at
  // deletion time is deleted. The global must therefore outlive the list, as the file-level
  // pointers do.
  Deleters().push_back([&global] {
    delete global;
    // Forms deleted later then see null here instead of a dangling pointer.
    global = nullptr;
  });
}

}  // namespace

const std::vector<std::string>& CreatedForms() { return Created(); }

// Safe to call twice: the first call leaves the list empty, and the second does nothing.
void DestroyForms() {
  std::vector<std::function<void()>>& deleters = Deleters();
  while (!deleters.empty()) {
    // The entry is removed only after it has run, so a form's destructor must not call Make: the
    // pop would drop the new form's entry instead of this one.
    deleters.back()();
    deleters.pop_back();
  }
}

void CreateForms() {
  // Only the names are reset. A second CreateForms needs DestroyForms first, or two deleters would
  // refer to the same global.
  Created().clear();
  // Made first and so deleted last: the other forms can still reach the frame in their
  // destructors.
  Make(MainForm, "TMainForm");
  Make(FormProgress, "TFormProgress");
  Make(FormResource, "TFormResource");
  Make(FormDebugLog, "TFormDebugLog");
  Make(AboutBox, "TAboutBox");
  Make(AboutBox3, "TAboutBox3");
  Make(FormNavi, "TFormNavi");
  Make(FormLayer, "TFormLayer");
  Make(FormObject, "TFormObject");
  Make(FormColor, "TFormColor");
  Make(FormPalette, "TFormPalette");
  Make(FormToolbar, "TFormToolbar");
  Make(FormAlign, "TFormAlign");
  Make(FormControl, "TFormControl");
  Make(FormBrush, "TFormBrush");
  Make(FormBrushControl, "TFormBrushControl");
  Make(FormObjectProperty, "TFormObjectProperty");
  Make(FormLayerProperty, "TFormLayerProperty");
  Make(FormGridSet, "TFormGridSet");
  Make(FormBrushDesign, "TFormBrushDesign");
  Make(FormExport, "TFormExport");
  Make(FormObjectText, "TFormObjectText");
  Make(FormObjectImg, "TFormObjectImg");
  Make(FormNew, "TFormNew");
  Make(FormRasterizeOption, "TFormRasterizeOption");
  Make(FormPrintOut, "TFormPrintOut");
  Make(FormSelectMode, "TFormSelectMode");
  Make(FormDither, "TFormDither");
  Make(FormSelectExtend, "TFormSelectExtend");
  Make(FormRot, "TFormRot");
  Make(FormPaletteProp, "TFormPaletteProp");
  Make(FormTextureProperty, "TFormTextureProperty");
  Make(FormLayerHalftone, "TFormLayerHalftone");
  Make(FormPSDOption, "TFormPSDOption");
  Make(FormMove, "TFormMove");
  Make(FormZoom, "TFormZoom");
  Make(FormObjectAdd, "TFormObjectAdd");
  Make(FormObjectAddPolygon, "TFormObjectAddPolygon");
  Make(FormObjectComic, "TFormObjectComic");
  Make(FormSelectBorder, "TFormSelectBorder");
  Make(FormObject3D, "TFormObject3D");
  Make(FormObject3DProperty, "TFormObject3DProperty");
  Make(FormEnv, "TFormEnv");
  Make(FormTextureName, "TFormTextureName");
  Make(FormTab, "TFormTab");
  Make(FormFilterHSV, "TFormFilterHSV");
  Make(FormFilterLevel, "TFormFilterLevel");
  Make(FormFilterGauss, "TFormFilterGauss");
  Make(FormFilterMosaic, "TFormFilterMosaic");
  Make(FormFilterPoster, "TFormFilterPoster");
  Make(FormFilterBalance, "TFormFilterBalance");
  Make(FormFilterChannel, "TFormFilterChannel");
  Make(FormFilterTonecurve, "TFormFilterTonecurve");
  Make(FormFilterMotion, "TFormFilterMotion");
  Make(FormFilterRadial, "TFormFilterRadial");
  Make(FormFilterNoise, "TFormFilterNoise");
  Make(FormFilterConcent, "TFormFilterConcent");
  Make(FormFilterRyusen, "TFormFilterRyusen");
  Make(FormFilterUni, "TFormFilterUni");
  Make(FormFilterARGB, "TFormFilterARGB");
  Make(FormFilterChromaticAbe, "TFormFilterChromaticAbe");
  Make(FormFilterUnsharp, "TFormFilterUnsharp");
  Make(FormFilterLens, "TFormFilterLens");
  Make(FormKomaDiv, "TFormKomaDiv");
  Make(FormCustomLayer, "TFormCustomLayer");
  Make(FormHomo, "TFormHomo");
  Make(FormCanvasReso, "TFormCanvasReso");
  Make(FormCanvasSize, "TFormCanvasSize");
  Make(FormMoveItem, "TFormMoveItem");
  Make(FormNewProject, "TFormNewProject");
  Make(FormProject, "TFormProject");
  Make(FormPageAdd, "TFormPageAdd");
  Make(FormProjectWeb, "TFormProjectWeb");
  Make(FormProjectDelete, "TFormProjectDelete");
  Make(FormProjectInsert, "TFormProjectInsert");
  Make(FormProjectExport, "TFormProjectExport");
  Make(FormNombreAdjust, "TFormNombreAdjust");
  // A form's position in this sequence fixes both its place in CreatedForms and its turn in
  // DestroyForms; moving a line changes both.
  Make(FormDevBench, "TFormDevBench");
  Make(FormDevTest, "TFormDevTest");
  Make(FormBgColor, "TFormBgColor");
  Make(FormUndo, "TFormUndo");
  Make(FormShortcut, "TFormShortcut");
  Make(FormShortcutInput, "TFormShortcutInput");
  Make(FormName, "TFormName");
  Make(FormBrushSizeList, "TFormBrushSizeList");
  Make(FormBrushSize, "TFormBrushSize");
  Make(FormColorManagement, "TFormColorManagement");
  Make(FormFilterWagara, "TFormFilterWagara");
  Make(FormGradEdit, "TFormGradEdit");
  Make(FormOffset, "TFormOffset");
  Make(FormLayerPreview, "TFormLayerPreview");
  Make(FormLayerMerge, "TFormLayerMerge");
  Make(FormDevBrush, "TFormDevBrush");
  Make(FormLayerOpacity, "TFormLayerOpacity");
  Make(FormGradEditName, "TFormGradEditName");
  Make(FormNewTile, "TFormNewTile");
  Make(FormUserDebug, "TFormUserDebug");
  Make(FormClipSelect, "TFormClipSelect");
  // Being last here, it is the first form DestroyForms deletes.
  Make(FormLast, "TFormLast");
}
