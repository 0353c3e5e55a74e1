// The File menu's commands that do more than one call: a new project, a new document from either
// clipboard, the CMYK PSD and numbered PNG exports, the print settings, the tablet settings and
// the shortcut editor.
#include <QLabel>
#include <QComboBox>

#include <algorithm>
#include <string>
#include <vector>

#include "app/windows/project/form_project.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_animation.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/file/psd_save.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/format/save_png.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/ui/project_view.h"
#include "kelm/win/file_enum.h"
#include "kelm/win/folder_dialog.h"
#include "kelm/win/util_clipboard.h"
#include "platform/dialogs.h"
#include "platform/printer_qt.h"

namespace {

using D = kelm::NDialog;

// Gives null when no document window is active, or when its controller or engine is absent, so the
// export commands need a single test before they start.
kelm::CDizovEngine* ActiveEngine(TMainForm& frame) {
  TMDIChild* child = frame.AC();
  return child != nullptr && child->ac != nullptr ? child->ac->Core() : nullptr;
}

// The save chooser over one type of file given as "description|pattern"; empty when cancelled.
std::wstring ChooseSaveFile(QWidget* owner, const char* bars, const char* suffix, bool confirmOverwrite) {
  int filterIndex = 1;
  QString chosen;
  if (!shim::Dialogs::SaveFile(owner, QString(), shim::QtFilterFromBars(QString::fromUtf8(bars)), &filterIndex,
                               QString(), &chosen, QString::fromUtf8(suffix), confirmOverwrite))
    return {};
  return chosen.toStdWString();
}

}  // namespace

// Nothing reaches the project view until the dialog is accepted, a path is chosen and the folder
// check has passed. Leaving at any earlier step keeps the open project as it was.
void TMainForm::ActionFileProjectExecute(TObject*) {
  if (FormNewProject == nullptr || FormProject == nullptr || FormProject->projectView == nullptr) return;
  FormNewProject->SetCaption(NStr(35));
  // The page count controls are enabled on each run, so the dialog does not depend on the state an
  // earlier use left them in.
  FormNewProject->LabelPageNum->setEnabled(true);
  FormNewProject->ComboBoxPageNum->setEnabled(true);
  FormNewProject->InitTemplate();
  if (FormNewProject->Run() != shim::mrOk) return;

  const std::wstring path = ChooseSaveFile(this, "velmio+ project (*.vlps)|*.vlps", "vlps", true);
  if (path.empty()) return;
  // Two projects in one folder would share their page files.
  kelm::CFileEnum files;
  files.ExtractAdd(L".vlps");
  files.ListUp(kelm::GetFileFolder(path), false);
  if (files.Num() > 0) {
    D::Show(this, Str(36), D::TYPE_WARNING, D::BUTTON_OK);
    return;
  }
  kelm::CDizovProjectView* view = FormProject->projectView;
  FormNewProject->SetSetting(true, view);
  view->InitNombre();
  // Save takes no path, so the view must hold the new one before the call.
  view->path = path;
  view->Save();
  FormProject->show();
  FormProject->FormResize(FormProject);
  AddRecent(path);
}

// Picks the source of the new document. With both clipboards filled, the system one wins if it is
// marked as preferred, otherwise the user chooses; with one filled, that one is used, and with
// none nothing happens.
void TMainForm::ActionFileClipboardExecute(TObject*) {
  kelm::CorvanManager* m = kelm::AM();
  if (m->HasClipboardBoth()) {
    if (m->clipboard.SystemDataPreferred()) {
      FileNewClipSys();
      return;
    }
    // Cancelling the choice, or having no chooser form, creates no document.
    if (FormClipSelect == nullptr || FormClipSelect->ShowModal() != shim::mrOk) return;
    const int type = FormClipSelect->Type();
    if (type == 1) FileNewClipSys();
    else if (type == 0) FileNewClipOwn();
  } else if (m->HasClipboardOwn()) {
    FileNewClipOwn();
  } else if (m->HasClipboardSystem()) {
    FileNewClipSys();
  }
}

// Turns the system clipboard's picture into a document. The kind, 32, 8 or 1, decides which image
// is handed to CreateNewChild, and the other two image arguments stay null. A different kind
// creates no window and goes straight on to AfterAction.
void TMainForm::FileNewClipSys() {
  kelm::CClipImage clip;
  if (!kelm::GetClipImage(clip)) {
    D::Show(this, Str(19), D::TYPE_WARNING, D::BUTTON_OK);
    AfterAction();
    return;
  }
  const int dpi = kelm::AM()->system->copyDpi;
  TMDIChild* child = nullptr;
  // The question is skipped for a bitmap this program copied itself, whose alpha is kept. On any
  // answer but yes, the OR sets the alpha byte and leaves the colour: 0x00336699 becomes
  // 0xFF336699.
  if (clip.kind == 32) {
    // Another program's alpha often means nothing (a screenshot's is 0): ask before keeping it.
    if (!kelm::IsLocalClippedBitmap() &&
        D::Show(this, SS(13), D::TYPE_INFORMATION, D::BUTTON_YES_NO) != D::RESULT_YES)
      clip.image32.Filter(kelm::FILTER_OR, kelm::TBpp32::FromValue(0xFF000000u));
    child = CreateNewChild(&clip.image32, nullptr, nullptr, dpi);
  } else if (clip.kind == 8) {
    child = CreateNewChild(nullptr, &clip.image8, nullptr, dpi);
  } else if (clip.kind == 1) {
    child = CreateNewChild(nullptr, nullptr, &clip.image1, dpi);
  }
  if (child != nullptr && child->ac != nullptr && child->ac->Core() != nullptr) {
    // The layer exists only once the window has been created, so it is named afterwards and the
    // refresh then brings the new name to the display.
    if (kelm::CDizovLayer* layer = child->ac->Core()->ActiveLayer()) layer->SetName(Str(18));
    RefreshAll();
  }
  AfterAction();
}

// Builds a document from the internal clipboard by copying its engine into a newly created one.
// The new window therefore gets an engine of its own and the clipboard keeps the one it had.
void TMainForm::FileNewClipOwn() {
  kelm::CorvanManager* m = kelm::AM();
  // The order matters: clipboard.data is followed only after HasClipboardOwn has confirmed that
  // there is content.
  if (!m->HasClipboardOwn() || m->clipboard.data->engine == nullptr) return;
  kelm::CDizovEngine* engine = m->CreateCore();
  if (engine == nullptr) return;
  engine->Copy(*m->clipboard.data->engine);
  CreateNewChildWithCore(engine);
}

void TMainForm::ActionFileRasterCMYKExecute(TObject*) {
  kelm::CDizovEngine* e = ActiveEngine(*this);
  if (e == nullptr) return;
  kelm::CDizovEngineCMS* cms = e->CMS();
  // The export needs colour management switched on, the CMYK soft proof active and a usable CMYK
  // transform. The null test comes first because the others call through cms.
  if (cms == nullptr || !cms->Enabled() || !cms->CMYKSoftProof() || !cms->CanTransformCMYK()) {
    D::Show(this, Str(63), D::TYPE_WARNING, D::BUTTON_OK);
    return;
  }
  const std::wstring path = ChooseSaveFile(this, "PSD (*.psd)|*.psd", "psd", false);
  if (path.empty()) return;
  // The thumbnail is fitted to a 112 by 112 box. For a very long, thin picture the short side
  // could come out as 0, so each side is raised to at least 1 pixel.
  const kelm::NRECT fit = kelm::FitRect(112, 112, e->Width(), e->Height());
  kelm::CImage32 thumb(std::max(fit.width, 1), std::max(fit.height, 1));
  kelm::CDizovViewMisc::DrawThumbnail(e, &thumb);
  kelm::BeforeProgress(false);
  const bool ok = kelm::SavePSD_CMYK(path, e, &thumb, SaveJpegCallback, kelm::DizovCallback());
  // Runs whether or not the save succeeded, so BeforeProgress is matched before a message can
  // open.
  kelm::AfterProgress();
  if (ok) AddRecent(path);
  else D::Show(this, Str(64), D::TYPE_WARNING, D::BUTTON_OK);
}

// Pads the number to three digits, so that names sort in frame order: 7 gives 007.png, 42 gives
// 042.png and 123 gives 123.png. From 1000 on the name simply grows longer. The folder is joined
// as it stands, so it must already end with a separator.
std::wstring TMainForm::SerialFileName(const std::wstring& folder, int i) {
  const wchar_t* pad = i <= 9 ? L"00" : i <= 99 ? L"0" : L"";
  return folder + pad + std::to_wstring(i) + L".png";
}

// Writes one PNG for each animation frame into a chosen folder. With no frames both loops have
// nothing to do, and the command ends without a file or a message.
void TMainForm::ActionFileSerialExecute(TObject*) {
  kelm::CDizovEngine* e = ActiveEngine(*this);
  if (e == nullptr) return;
  const std::wstring folder = kelm::CFolderDialog().GetPath(this);
  if (folder.empty()) return;
  const std::vector<int> frames = e->Animation()->GetFrameLayerIndex();
  std::vector<std::wstring> names;
  names.reserve(frames.size());
  // Numbers count from 0 in frame order and are not layer indices. names[i] belongs to frames[i],
  // which the write loop relies on.
  for (size_t i = 0; i < frames.size(); ++i) names.push_back(SerialFileName(folder, int(i)));
  // Every name is checked before the first file is written: an export never mixes old and new
  // frames.
  for (const std::wstring& name : names) {
    if (kelm::IsFileExists(name)) {
      D::Show(this, Str(45) + L"\n\n" + name, D::TYPE_WARNING, D::BUTTON_OK);
      return;
    }
  }
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  std::wstring failed;
  // Stops at the first file that cannot be written. Frames saved before it stay on disk, and
  // failed holds the name for the message.
  for (size_t i = 0; i < frames.size() && failed.empty(); ++i) {
    // A new image for each frame, so no pixels of the previous frame can remain in this one.
    kelm::CImageTile<kelm::CImage32, 128> image;
    if (kelm::CDizovLayer* layer = e->LayerAt(frames[i])) e->Raster()->RasterizeLayer(&image, layer);
    // Without the checkered background the frame is flattened onto bgColor. Every tile position is
    // visited, not just those the layer painted, so that the colour covers the empty areas too.
    if (!e->checkerBG) {
      for (int r = 0; r < image.Rows(); ++r)
        for (int c = 0; c < image.Columns(); ++c)
          if (kelm::CImage32* tile = image.TileAlloc(c, r)) tile->Filter(kelm::FILTER_FLATTEN, e->bgColor);
    }
    // Written whole or not at all (the writer replaces the file only when complete).
    if (!kelm::SavePng32(names[i], &image, nullptr, nullptr)) failed = names[i];
  }
  kelm::EndWaitCursor(cursor);
  if (!failed.empty()) D::Show(this, Str(64) + L"\n\n" + failed, D::TYPE_WARNING, D::BUTTON_OK);
}

void TMainForm::ActionFilePrintSettingsExecute(TObject*) {
  shim::Dialogs::Print(this, &shim::ProgramPrinter());
  AfterAction();
}

// ResetTablet refuses while a brush stroke is being drawn and returns false; the status text then
// stays as it was.
void TMainForm::ActionFileTabletInitExecute(TObject*) {
  if (ResetTablet()) SetInfoStatus(NStr(22).toStdString());
}

void TMainForm::ActionFileTabletStdExecute(TObject*) {
  // Stored before the reset, because ResetTablet reads the mode from MainConfig. The same order
  // holds for the other tablet settings below.
  MainConfig.tabletMode = 0;
  ActionFileTabletInitExecute(this);
  AfterAction();
}

void TMainForm::ActionFileTabletPrimaryExecute(TObject*) {
  MainConfig.tabletMode = 1;
  ActionFileTabletInitExecute(this);
  AfterAction();
}

void TMainForm::ActionFileTabletHighExecute(TObject*) {
  MainConfig.tabletHQ = !MainConfig.tabletHQ;
  ActionFileTabletInitExecute(this);
  AfterAction();
}

void TMainForm::ActionFileTabletApiExecute(int api) { kelm::AM()->system->SetTabletAPI(api); }

void TMainForm::ActionFileShortcutExecute(TObject*) {
  if (FormShortcut == nullptr) return;
  // The backup is taken before the editor runs, so that leaving it without OK puts the list back
  // as it was. Apply is called only on OK.
  Shortcut.backup = Shortcut.list;
  if (FormShortcut->Run() == shim::mrOk) TFormShortcut::Apply();
  else Shortcut.list = Shortcut.backup;
}
