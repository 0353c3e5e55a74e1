// The document window's one road out: SaveCanvasExt picks a writer by extension (the native pair
// and packed file, the packed file's fast form, the image writers that exist), brackets it with
// the lock, the dated backup and the companion files, and on success makes the new path the
// document's name. The save-as chooser and the close query's and menu's saves lead here.
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QSlider>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

#include "app/windows/project/form_project.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/document/save_companions.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/file_types.h"
#include "dizov/file/psd_save.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vlp_fast.h"
#include "dizov/file/vlp_names.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/format/save_bitmap.h"
#include "kelm/format/save_tiff.h"
#include "kelm/format/save_png.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "platform/dialogs.h"

namespace save_detail {

using D = kelm::NDialog;

// The save-as chooser's types, 1-based in this order.
constexpr wchar_t kSaveFilter[] =
    L"velmio+ (*.vlp)|*.vlp|velmio+ (*.vli+.vlibin)|*.vli|PSD (*.psd)|*.psd|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp|"
    L"JPEG (*.jpg)|*.jpg|TIFF (*.tif)|*.tif";

// The numbers must follow the order of kSaveFilter: a type added or moved there needs its number
// changed here too. The comparison is with lower-case text, so callers pass the result of
// GetFileExtLower. ".jpeg" and ".tiff" share the row of their short form, so "page.jpeg" gives 6,
// and an extension without a row falls back to 1, the .vlp type.
int FilterIndexOf(const std::wstring& ext) {
  if (ext == L".tif" || ext == L".tiff") return 7;
  if (ext == L".jpg" || ext == L".jpeg") return 6;
  if (ext == L".bmp") return 5;
  if (ext == L".png") return 4;
  if (ext == L".psd") return 3;
  if (ext == L".vli") return 2;
  return 1;
}

// Built anew for each save, so it takes the settings as they are at that moment. Without a main
// form the companions keep their default settings.
CSaveCompanions Companions() {
  CSaveCompanions c;
  if (MainForm != nullptr) c.settings = CompanionSettings(MainForm->Config());
  return c;
}

void Log(const std::string& line) {
  if (FormDebugLog != nullptr) FormDebugLog->PushString(line);
}

// Every pixel of a 32-bit layer opaque.
bool AllOpaque(const kelm::CImageTile<kelm::CImage32, 128>& image) {
  // The row buffer below has one element more than the tile columns need, so it is never empty,
  // even for an image without columns.
  const int w = image.Width();
  // Rows are gathered a whole tile column at a time.
  std::vector<kelm::TBpp32> row(size_t(image.Columns()) * 128 + 1);
  for (int y = 0; y < image.Height(); ++y) {
    const kelm::TBpp32* p = image.CachePush(row.data(), 0, y, w);
    // A row that cannot be had counts as not opaque. That is the careful answer: the caller then
    // keeps the alpha channel instead of dropping it.
    if (p == nullptr) return false;
    for (int x = 0; x < w; ++x)
      if (p[x].a != 255) return false;
  }
  return true;
}

}  // namespace save_detail

using save_detail::D;

// This form always asks for a name through the chooser, starting in the folder of the current
// file. The overload with a path writes without asking for one.
bool TMDIChild::SaveCanvas() {
  if (ac == nullptr || ac->Core() == nullptr) return false;
  return SaveCanvasFolder(kelm::GetFileFolder(ac->Core()->FileName()));
}

// True when a plain save has no file it may write over: the document still has the literal name
// "Untitled", or its data came from a source marked incomplete. A successful SaveCanvasExt ends
// both states by setting the name and clearing the mark.
bool TMDIChild::SaveNeedsName() const {
  if (ac == nullptr || ac->Core() == nullptr) return false;
  return ac->Core()->FileName() == L"Untitled" || (ac->Data() != nullptr && ac->Data()->incompleteSource);
}

// Passes false for normalWriter, so a .vlp may take the fast writer. When the extension is
// refused, *cancelled is not written, so a caller that reads it must set it beforehand.
bool TMDIChild::SaveCanvas(const wchar_t* path, bool* cancelled, bool addRecent) {
  const std::wstring ext = kelm::GetFileExtLower(path);
  if (IsSavableExt(ext)) return SaveCanvasExt(path, ext, cancelled, addRecent, false);
  D::Show(this, Str(1), D::TYPE_WARNING, D::BUTTON_OK);
  return false;
}

bool TMDIChild::SaveCanvasFolder(const std::wstring& folder) {
  if (ac == nullptr || ac->Core() == nullptr) return false;
  const std::wstring current = ac->Core()->FileName();
  int filterIndex = 1;
  // An untitled document is offered as .vlp; a named one keeps its present type, so "page.psd"
  // preselects type 3.
  if (current != L"Untitled") filterIndex = save_detail::FilterIndexOf(kelm::GetFileExtLower(current));
  const std::wstring name = kelm::GetFileName(current);
  const std::wstring ext = kelm::GetFileExtLower(name);
  // The chooser gets the name without its extension, as the type chosen there decides the new one.
  // For "page.jpeg" the extension has 5 characters including the dot, so the first 4 of 9 remain:
  // "page".
  QString chosen = QString::fromStdWString(name.substr(0, name.size() - ext.size()));
  // The given folder, else the last save's; the chooser itself falls back to the user's folders.
  std::wstring start = folder;
  if ((start.empty() || !kelm::IsFolderExists(start)) && MainForm != nullptr)
    start = kelm::GetFileFolder(MainForm->Config().lastSaveFile);
  if (!shim::Dialogs::SaveFile(this, QString(), shim::QtFilterFromBars(QString::fromWCharArray(save_detail::kSaveFilter)),
                               &filterIndex, QString::fromStdWString(start), &chosen, QStringLiteral("vlp"), true))
    return false;
  const std::wstring path = chosen.toStdWString();
  bool cancelled = false;
  // The last argument asks for the full .vlp writer, so a name picked in the chooser never goes
  // through the fast form, which builds on the file already at the target.
  const bool ok = SaveCanvasExt(path, kelm::GetFileExtLower(path), &cancelled, true, true);
  if (ok) {
    if (MainForm != nullptr) MainForm->Config().lastSaveFile = path;
  } else if (!cancelled) {
    // Shown only for a real failure. SaveCanvasExt also reports the memory and drive refusals as
    // cancelled, because it has shown their message itself and a second one would only repeat it.
    D::Show(this, Str(4), D::TYPE_WARNING, D::BUTTON_OK);
  }
  return ok;
}

// Tests that the target folder can be written to by creating a small file there and removing it.
// Paths are expected with forward slashes: "//server/share/a.vlp" is probed, "C:/work/a.vlp"
// returns true at once.
bool TMDIChild::CheckDriveAlive(const std::wstring& path) {
  // Only a network share is probed; a local folder always passes.
  if (path.rfind(L"//", 0) != 0) return true;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // A random part keeps two probes, or a planted file, from meeting.
  const std::wstring probe =
      kelm::GetFileFolder(path) + std::to_wstring(kelm::NTick()) + L"_" + kelm::VlpRandomText() + L".tmp";
  QFile f(QString::fromStdWString(probe));
  // NewOnly makes the open fail when the name exists, so the probe never truncates a file. The
  // removal below depends on this open having succeeded and so touches only the file made here.
  const bool ok = f.open(QIODevice::WriteOnly | QIODevice::NewOnly);
  if (ok) {
    f.close();
    f.remove();
  }
  kelm::EndWaitCursor(cursor);
  return ok;
}

namespace save_detail {

// The layer's own tiles when it covers the canvas exactly; else a canvas-sized copy with the
// layer at its offset (null when that cannot be made).
template <class Tile>
const Tile* CanvasSized(const kelm::CDizovEngine& e, const kelm::CDizovLayer& layer, const Tile& source,
                        Tile* trimmed) {
  // The result points either to source or to trimmed, so the caller must keep both alive while
  // using it. The usual full-size layer is written without a copy; a layer of the right size but
  // with an offset of 10 still needs one, as its pixels would otherwise land 10 off.
  if (layer.prop.ofsx == 0 && layer.prop.ofsy == 0 && source.Width() == e.Width() && source.Height() == e.Height())
    return &source;
  if (!trimmed->Resize(e.Width(), e.Height())) return nullptr;
  trimmed->CopyAligned(layer.prop.ofsx, layer.prop.ofsy, source);
  return trimmed;
}

}  // namespace save_detail

// Handed to the PSD writer together with the thumbnail. Its quality is a fixed 90 and has nothing
// to do with the jpegQuality setting that the .jpg export reads and stores.
bool SaveJpegCallback(const kelm::CImage32* image, unsigned char** block, int* length) {
  return kelm::SaveJpegStream(image, 90, block, length);
}

namespace save_detail {

// A one-layer document of the merged image.
kelm::CDizovEngine* PsdMergedCore(kelm::CImageTile<kelm::CImage32, 128>* image, int dpi) {
  // The two overloads differ only in the CreateCore argument that receives the image, which lets
  // the SavePsdMerged template serve both depths.
  return kelm::AM()->CreateCore(nullptr, image, nullptr, nullptr, dpi);
}
kelm::CDizovEngine* PsdMergedCore(kelm::CImageTile<kelm::CImage8, 128>* image, int dpi) {
  return kelm::AM()->CreateCore(nullptr, nullptr, image, nullptr, dpi);
}

// The merged image as a one-layer document with the source's resolution and colour
// management, saved by the writer.
template <class Image>
bool SavePsdMerged(kelm::CSavePSD& writer, kelm::CDizovEngine* source, Image* image, const std::wstring& path,
                   kelm::CImage32* thumb) {
  // The temporary document is owned here and freed on every return; the source document is only
  // read for its resolution and colour management.
  std::unique_ptr<kelm::CDizovEngine> merged(PsdMergedCore(image, source->Dpi()));
  if (!merged) return false;
  if (merged->CMS() != nullptr && source->CMS() != nullptr) merged->CMS()->Copy(source->CMS());
  return writer.Save(path, merged.get(), thumb, SaveJpegCallback, kelm::DizovCallback());
}

// Asks for the PSD options, then writes either the layers as they are or one merged layer. Only a
// dismissed dialog sets *cancelled; other failures return false alone, so the chooser's caller
// shows the failure text.
bool WritePsd(kelm::CDizovEngine* e, const std::wstring& path, bool* cancelled) {
  TFormPSDOption* form = FormPSDOption;
  if (form == nullptr) return false;
  form->EnableRange(false);
  form->CheckBoxColor->setEnabled(e->IncludeColoredLayer());
  form->CheckBoxCombine->setEnabled(e->LayerNum() != 1);
  form->UpdateControl(e);
  // Leaving here comes before BeforeProgress, so no AfterProgress is owed. From there on the
  // function has a single exit, which keeps the two calls paired.
  if (form->Run() != shim::mrOk) {
    *cancelled = true;
    return false;
  }
  const TFormPSDOption::TChoices o = form->Choices;
  kelm::BeforeProgress(false);
  const kelm::NRECT fit = kelm::FitRect(112, 112, e->Width(), e->Height());
  // A very long canvas can shrink to less than one pixel: 100 x 20000 fitted into 112 x 112 is
  // 0.56 wide. The minimum of 1 keeps the thumbnail from having an empty side.
  kelm::CImage32 thumb(std::max(fit.width, 1), std::max(fit.height, 1));
  kelm::CDizovViewMisc::DrawThumbnail(e, &thumb);
  kelm::CSavePSD writer;
  writer.compress = o.compress;
  bool ok = false;
  if (o.combine) {
    kelm::CRasterizeOption option;
    option.forceBlackWhite = o.forceColor;
    option.ignoreHalftone = o.ignoreHalftone;
    option.ignoreText = o.ignoreText;
    option.SetBGColor(e);
    if (o.depth == TFormPSDOption::kDepthColor) {
      kelm::CImageTile<kelm::CImage32, 128> image;
      // If the canvas-sized image cannot be made, ok stays false and the code still runs on to
      // AfterProgress.
      if (image.Resize(e->Width(), e->Height())) {
        e->Raster()->Rasterize(&image, &option, 0, e->Height(), kelm::DizovCallback());
        // Must follow Rasterize, since it looks at the finished pixels. Only the 32-bit merge has
        // an alpha channel to judge.
        writer.opaque = AllOpaque(image);
        ok = SavePsdMerged(writer, e, &image, path, &thumb);
      }
    } else {
      kelm::CImageTile<kelm::CImage8, 128> image;
      if (image.Resize(e->Width(), e->Height())) {
        e->Raster()->Rasterize(&image, &option, 0, e->Height(), kelm::DizovCallback());
        ok = SavePsdMerged(writer, e, &image, path, &thumb);
      }
    }
  } else {
    writer.forceBlackWhite = o.forceColor;
    writer.ignoreHalftone = o.ignoreHalftone;
    ok = writer.Save(path, e, &thumb, SaveJpegCallback, kelm::DizovCallback());
  }
  kelm::AfterProgress();
  return ok;
}

}  // namespace save_detail

// Takes the starting values in *alpha and *jpegQuality and returns the user's choices in them. A
// quality of 0 means "not a JPEG" and disables the quality controls. The document must exist, as
// ac is used unchecked. A .bmp or .tif arrives with quality 0 and no alpha allowed, so it returns
// true without a dialog; a .png on a transparent canvas is asked about alpha only.
bool TMDIChild::ExportDialog(int* width, int* height, bool alphaAllowed, bool* alpha, int* jpegQuality) {
  int w = ac->Core()->Width();
  int h = ac->Core()->Height();
  kelm::CDizov::ForceResolution(w, h);
  *width = w;
  *height = h;
  TFormExport* f = FormExport;
  if (f == nullptr) return false;
  f->CheckBoxAlpha->setChecked(*alpha);
  f->CheckBoxAlpha->setEnabled(alphaAllowed);
  const bool jpeg = *jpegQuality != 0;
  for (QWidget* c : std::initializer_list<QWidget*>{f->LabelJpeg, f->LabelJpegValue, f->TrackBarJpeg})
    c->setEnabled(jpeg);
  if (jpeg) {
    f->TrackBarJpeg->setValue(*jpegQuality);
    f->UpdateCaption();
  }
  // Nothing to ask.
  if (!jpeg && !alphaAllowed) return true;
  if (f->Run() != shim::mrOk) return false;
  *alpha = f->CheckBoxAlpha->isChecked();
  // Read even when the quality was not offered: the caller only uses it for JPEG files.
  *jpegQuality = f->TrackBarJpeg->value();
  return true;
}

bool TMDIChild::RenderImage(kelm::CImageTile<kelm::CImage32, 128>* image, bool alphaAllowed, bool* alpha,
                            int* jpegQuality) {
  int w = 0;
  int h = 0;
  if (!ExportDialog(&w, &h, alphaAllowed, alpha, jpegQuality)) return false;
  kelm::CDizovEngine* e = ac->Core();
  if (!image->Resize(e->Width(), e->Height())) return false;
  kelm::CRasterizeOption option;
  // With alpha the picture is drawn over an empty pixel value; without it the canvas's background
  // colour goes underneath.
  option.bgColor = *alpha ? kelm::TBpp32{} : e->bgColor;
  option.colorManage = true;
  // Progress starts only after the dialog and the allocation, so neither early return leaves it
  // open.
  kelm::BeforeProgress(false);
  e->Raster()->Rasterize(image, &option, 0, e->Height(), kelm::DizovCallback());
  kelm::AfterProgress();
  return true;
}

// The checks that can refuse come first, while lock, name and change state are untouched. Then the
// lock is released, WriteDocument runs, and only its success changes the document's state.
bool TMDIChild::SaveCanvasExt(const std::wstring& path, const std::wstring& ext, bool* cancelled, bool addRecent,
                              bool normalWriter) {
  bool dummy = false;
  // A caller may pass null when it does not care; the local stands in, so the code below can write
  // through the pointer freely.
  if (cancelled == nullptr) cancelled = &dummy;
  *cancelled = false;
  if (ac == nullptr || ac->Core() == nullptr) return false;
  kelm::CDizovEngine* e = ac->Core();

  unsigned long long needed = 0;
  const bool heapOk = kelm::AM()->HeapTestForSave(e, &needed);
  // Bytes to whole megabytes, rounded down: 3500000 bytes are shown as 3 MB.
  const std::wstring size = std::to_wstring(needed / 1048576ull) + L" MB";
  if (!heapOk) {
    D::Show(this, Str(9) + L"\n\n" + size, D::TYPE_WARNING, D::BUTTON_OK);
    *cancelled = true;
    HeapSecure();
    return false;
  }
  save_detail::Log("HeapTest: " + std::to_string(needed / 1048576ull) + " MB");

  if (!CheckDriveAlive(path)) {
    D::Show(this, L"Access Failed\n\n" + kelm::GetFileFolder(path), D::TYPE_WARNING, D::BUTTON_OK);
    *cancelled = true;
    return false;
  }

  // Copied before anything changes, as the failure path needs the old name to take its lock back.
  // Both ways out after the release add a lock again: the old name on failure, the new path on
  // success.
  const std::wstring previous = e->FileName();
  if (MainForm != nullptr) MainForm->LockRelease(previous);
  const bool ok = WriteDocument(path, ext, cancelled, normalWriter);
  if (!ok) {
    // The document keeps its old name, so it keeps its old lock too.
    if (MainForm != nullptr) MainForm->LockInfo.LockAdd(MainForm->SettingFolder, previous);
    return false;
  }

  e->SetFileName(path);
  // The file now holds this picture: later saves may write over it.
  if (ac->Data() != nullptr) ac->Data()->incompleteSource = false;
  // A page of the open project shows its new picture in the project window.
  if (FormProject != nullptr) FormProject->UpdateThumb(path);
  // With the file written, the undo history counts as unchanged from here; changedOutsideUndo
  // below is cleared for the same reason. Resetting either before the write would make a failed
  // save look like a saved document.
  if (ac->Data() != nullptr && ac->Data()->Undo() != nullptr) ac->Data()->Undo()->changeCount = 0;
  e->Save();
  if (MainForm != nullptr) {
    MainForm->UpdateAllChildCaption();
    MainForm->LockInfo.LockAdd(MainForm->SettingFolder, path);
    if (addRecent) {
      MainForm->AddRecent(path);
    }
    MainForm->RefreshAll();
    MainForm->activateWindow();
  }
  changedOutsideUndo = false;
  // The autosave is tidied only after the real file has been written, so a failed or cancelled
  // save does not reach this.
  if (MainForm != nullptr) MainForm->AutoSaveClean(this, true);
  autoSave.OnSaved();
  return true;
}

// Expects ac and its core to exist, which SaveCanvasExt has checked. Returns true only for a
// written file. The branches run from special to general: a single layer's own tiles, .vli, .vlp,
// .psd, then a flattened picture for the rest.
bool TMDIChild::WriteDocument(const std::wstring& path, const std::wstring& ext, bool* cancelled, bool normalWriter) {
  kelm::CDizovEngine* e = ac->Core();
  const int dpi = e->Dpi();

  // One raster layer on a transparent canvas without a display transform: its own tiles.
  kelm::CDizovLayer* layer = e->ActiveLayer();
  kelm::CDizovEngineCMS* cms = e->CMS();
  // Tiles written directly would miss this transform, so a document that has one takes the
  // flattened route, which renders with colour management.
  const bool displayTransform = cms != nullptr && cms->Enabled() && cms->CanTransformDisp();
  // One 8-bit layer on a transparent canvas saved as .png stays 8-bit through SavePng8; with a
  // background colour the same layer is rendered and written by SavePng24. A 32-bit layer goes
  // directly only to .bmp, since for .png the alpha question further down still has to be settled.
  if (e->LayerNum() == 1 && layer != nullptr && !layer->IsVector() && e->checkerBG && !displayTransform &&
      (layer->Type() == kelm::LAYER_1BPP || layer->Type() == kelm::LAYER_8BPP ||
       layer->Type() == kelm::LAYER_32BPP) &&
      (ext == L".bmp" || ((ext == L".png" || ext == L".tif" || ext == L".tiff") &&
                          layer->Type() != kelm::LAYER_32BPP))) {
    if (ext == L".tif" || ext == L".tiff") {
      // Reached by 8- and 1-bit layers: the density or the ink as they are.
      kelm::BeforeProgress(false);
      bool ok = false;
      if (layer->Type() == kelm::LAYER_8BPP) {
        kelm::CImageTile<kelm::CImage8, 128> trimmed;
        const auto* src = save_detail::CanvasSized(*e, *layer, layer->img8, &trimmed);
        ok = src != nullptr && kelm::SaveTiff8(*src, dpi, path, kelm::DizovCallback());
      } else if (layer->Type() == kelm::LAYER_1BPP) {
        kelm::CImageTile<kelm::CImage1, 128> trimmed;
        const auto* src = save_detail::CanvasSized(*e, *layer, layer->img1, &trimmed);
        ok = src != nullptr && kelm::SaveTiff1(*src, dpi, path, kelm::DizovCallback());
      }
      kelm::AfterProgress();
      return ok;
    }
    if (ext != L".bmp" && ext != L".png") return false;
    const bool png = ext == L".png";
    kelm::BeforeProgress(false);
    bool ok = false;
    if (layer->Type() == kelm::LAYER_32BPP) {
      kelm::CImageTile<kelm::CImage32, 128> trimmed;
      const auto* src = save_detail::CanvasSized(*e, *layer, layer->img32, &trimmed);
      ok = src != nullptr && kelm::SaveBitmap24(*src, path, dpi, kelm::DizovCallback());
    } else if (layer->Type() == kelm::LAYER_8BPP) {
      kelm::CImageTile<kelm::CImage8, 128> trimmed;
      const auto* src = save_detail::CanvasSized(*e, *layer, layer->img8, &trimmed);
      ok = src != nullptr && (png ? kelm::SavePng8(path, src, kelm::DizovCallback())
                                  : kelm::SaveBitmap8(*src, path, dpi, kelm::DizovCallback()));
    } else {
      kelm::CImageTile<kelm::CImage1, 128> trimmed;
      const auto* src = save_detail::CanvasSized(*e, *layer, layer->img1, &trimmed);
      ok = src != nullptr && (png ? kelm::SavePng1(path, src, kelm::DizovCallback())
                                  : kelm::SaveBitmap1(*src, path, dpi, kelm::DizovCallback()));
    }
    kelm::AfterProgress();
    return ok;
  }

  // Only the .vli and .vlp branches use this; PSD and the image formats get no backup and no
  // companion files.
  CSaveCompanions companions = save_detail::Companions();
  if (ext == L".vli") {
    kelm::BeforeProgress(false);
    // Has to come before the write, while the path still holds the previous file.
    companions.BackupAuto(path, ext, this);
    if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
    kelm::CVLISaveInfo info(kelm::DizovCallback());
    const bool ok = kelm::CDizovFileVLI::Save(*e, path, info);
    if (FormDebugLog != nullptr) FormDebugLog->EndProc("SaveVLI: ");
    // The companions describe the saved picture, so they are written only once the file itself is.
    if (ok) {
      companions.SaveThumbAuto(*e, path);
      companions.SaveTextAuto(*e, path);
    }
    kelm::AfterProgress();
    return ok;
  }

  if (ext == L".vlp") {
    kelm::BeforeProgress(false);
    companions.BackupAuto(path, ext, this);
    bool ok = false;
    int error = 0;
    // The fast form needs both the main form's setting and a save that did not come from the
    // chooser.
    if (MainForm != nullptr && MainForm->SaveVLPFast && !normalWriter) {
      if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
      kelm::CDizovFileVLPFast::SaveInfo fast;
      fast.callback = kelm::DizovCallback();
      // The previous file is the target itself: the result replaces it by a rename beside it.
      ok = kelm::CDizovFileVLPFast::SaveOver(e, &fast, path);
      // A failed fast save is not yet a failed save: the full writer tries the same path, and its
      // result and error code are the ones that count below.
      if (!ok) {
        kelm::CVLISaveInfo info(kelm::DizovCallback());
        ok = kelm::CDizovFileVLP::Save(e, path, &info);
        error = info.error;
        save_detail::Log("SaveVLP Fast Failed!");
        save_detail::Log("");
      }
      if (FormDebugLog != nullptr) FormDebugLog->EndProc("SaveVLP Fast: ");
      save_detail::Log("");
      if (ok && error == 0 && FormDebugLog != nullptr && !fast.stepTimes.empty()) {
        static const char* const kSteps[] = {"Bench (Read Core Info): ", "Bench (Save Edited): ",
                                             "Bench (Merge): ", "Bench (Valid): "};
        FormDebugLog->PushStringBegin();
        // The limit of 4 matches the labels in kSteps; further step times would have no label and
        // are left out.
        for (size_t i = 0; i < fast.stepTimes.size() && i < 4; ++i)
          FormDebugLog->PushString(kSteps[i] + std::to_string(fast.stepTimes[i]) + " ms");
        FormDebugLog->PushString("");
        for (uint64_t ms : fast.layerTimes)
          FormDebugLog->PushString("Bench (Layer Binary Export): " + std::to_string(ms) + " ms");
        FormDebugLog->PushString("");
        for (const kelm::CVLIOpenInfo::LayerInfo& l : fast.openInfo.layerTimes)
          FormDebugLog->PushString("Bench (Read Core Info): [" + QString::fromStdWString(l.layerName).toStdString() +
                                   "] " + std::to_string(l.elapsedMs) + " ms");
        FormDebugLog->PushStringEnd();
      }
    } else {
      if (FormDebugLog != nullptr) FormDebugLog->BeginProc();
      kelm::CVLISaveInfo info(kelm::DizovCallback());
      ok = kelm::CDizovFileVLP::Save(e, path, &info);
      error = info.error;
      if (FormDebugLog != nullptr) FormDebugLog->EndProc("SaveVLP: ");
      save_detail::Log("");
    }
    if (ok) {
      companions.SaveThumbAuto(*e, path);
      companions.SaveTextAuto(*e, path);
    }
    kelm::AfterProgress();
    // The message waits until AfterProgress has run, so it does not appear while the progress is
    // still open.
    if (!ok) {
      D::Show(this, L"Error Code = " + std::to_wstring(error), D::TYPE_WARNING, D::BUTTON_OK);
    }
    return ok;
  }

  if (ext == L".psd") return save_detail::WritePsd(e, path, cancelled);

  // Flattened formats.
  bool alphaAllowed = ext == L".png" && e->checkerBG;
  bool alpha = alphaAllowed;
  int quality = (ext == L".jpg" || ext == L".jpeg") && MainForm != nullptr ? MainForm->Config().jpegQuality : 0;
  // Sets what the export dialog offers. A fully opaque 32-bit layer loses the alpha choice, a
  // partly transparent one starts with alpha on, and a single layer of another type starts with it
  // off but may still turn it on. Several layers would be merged for good in the file, so the user
  // must agree first.
  if (e->LayerNum() == 1) {
    if (layer != nullptr && layer->Type() == kelm::LAYER_32BPP) {
      if (save_detail::AllOpaque(layer->img32)) alphaAllowed = alpha = false;
    } else {
      alpha = false;
    }
  } else if (D::Show(this, Str(2), D::TYPE_INFORMATION, D::BUTTON_OK_CANCEL) != D::RESULT_OK) {
    *cancelled = true;
    return false;
  }
  kelm::CImageTile<kelm::CImage32, 128> image;
  if (!RenderImage(&image, alphaAllowed, &alpha, &quality)) {
    *cancelled = true;
    return false;
  }
  if (ext == L".jpg" || ext == L".jpeg") {
    kelm::CImage32 plain;
    // SaveJpeg takes a plain bitmap, not tiles. A size that differs after the export means the
    // copy was not made, and nothing is written then.
    image.Export(&plain);
    if (plain.Width() != image.Width() || plain.Height() != image.Height()) return false;
    if (!kelm::SaveJpeg(&plain, path.c_str(), quality)) return false;
    // Only a written file keeps its quality for the next export.
    if (MainForm != nullptr) MainForm->Config().jpegQuality = quality;
    return true;
  }
  if (ext == L".tif" || ext == L".tiff") {
    kelm::BeforeProgress(false);
    const bool ok = kelm::SaveTiff24(image, dpi, path, kelm::DizovCallback());
    kelm::AfterProgress();
    return ok;
  }
  if (ext != L".bmp" && ext != L".png") return false;
  kelm::BeforeProgress(false);
  bool ok = false;
  if (ext == L".png") {
    // The working profile is handed over; the writers embed none.
    kelm::CPngColorProfile profile;
    const bool rgbProfile = cms != nullptr && cms->HasProfileRGB();
    if (rgbProfile) {
      profile.name = cms->ProfileNameRGB();
      profile.data = cms->ProfileDataRGB();
    }
    // Null tells the PNG writers that there is no RGB profile. The profile object lives outside
    // the if so that the pointer stays valid during the write.
    kelm::CPngColorProfile* p = rgbProfile ? &profile : nullptr;
    ok = alpha ? kelm::SavePng32(path, &image, p, kelm::DizovCallback())
               : kelm::SavePng24(path, &image, p, kelm::DizovCallback());
  } else {
    ok = kelm::SaveBitmap24(image, path, dpi, kelm::DizovCallback());
  }
  kelm::AfterProgress();
  return ok;
}
