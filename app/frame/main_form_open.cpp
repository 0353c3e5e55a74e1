// The frame's one road into documents: OpenProject and what reaches it (the open chooser, a
// double click on the empty area, files dropped on the frame, a second start's hand-off), the
// already-open test, the steps after an open, the missing-font warning and the read-timing log.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/windows/project/form_project.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/file/file_types.h"
#include "dizov/file/psd_open.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_vector.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/format/open_png.h"
#include "kelm/format/open_tiff.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "platform/dialogs.h"
#include "platform/single_instance.h"
#include "platform/dropped_files.h"

namespace open_detail {

using D = kelm::NDialog;
using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;
using Tile8 = kelm::CImageTile<kelm::CImage8, 128>;
using Tile1 = kelm::CImageTile<kelm::CImage1, 128>;

// The lock box and the already-open box; false abandons the open.
bool AccessAllowed(TMainForm& frame, const std::wstring& path) {
  if (frame.LockInfo.enabled) return frame.LockInfo.OpenCheck(&frame, path);
  if (!frame.AlreadyOpened(path)) return true;
  return D::Show(&frame, path + L"\n\n" + frame.Str(33), D::TYPE_INFORMATION, D::BUTTON_OK_CANCEL) ==
         D::RESULT_OK;
}

// A new window around an engine read from a file; the engine is gone when no window took it.
TMDIChild* WindowAround(TMainForm& frame, kelm::CDizovEngine* engine) {
  return frame.CreateNewChildWithCore(engine);
}

// The end of a native read: the log and the progress close, then the window around the engine
// with the recent list and the font check. Null when the read failed or no window took it; *read
// is the engine the window took.
TMDIChild* WindowAfterRead(TMainForm& frame, std::unique_ptr<kelm::CDizovEngine> engine, bool ok,
                           const kelm::CVLIOpenInfo& info, const std::wstring& path, bool addRecent,
                           kelm::CDizovEngine** read) {
  frame.OpenVlpLog(info);
  kelm::AfterProgress();
  if (!ok) return nullptr;
  kelm::CDizovEngine* e = engine.release();
  TMDIChild* child = WindowAround(frame, e);
  if (child == nullptr) return nullptr;
  frame.AfterOpenProject(child, path, addRecent);
  frame.FontCaution(e);
  if (read != nullptr) *read = e;
  return child;
}

TMDIChild* OpenPacked(TMainForm& frame, const std::wstring& path, bool addRecent, kelm::CVLIOpenInfo& info) {
  kelm::BeforeProgress(false);
  std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore());
  const bool ok = engine != nullptr &&
                  kelm::CDizovFileVLP::Open(engine.get(), path, &frame.FontList, &info, kelm::DizovCallback());
  kelm::CDizovEngine* e = nullptr;
  TMDIChild* child = WindowAfterRead(frame, std::move(engine), ok, info, path, addRecent, &e);
  if (child == nullptr) return nullptr;
  if (!info.missingLayers.empty()) {
    std::wstring text = frame.Str(65) + L"\n\n";
    for (const std::wstring& name : info.missingLayers) text += name + L", ";
    D::Show(nullptr, text, D::TYPE_WARNING, D::BUTTON_OK);
  }
  if (!e->CheckLayerRelation() &&
      D::Show(nullptr, frame.Str(66), D::TYPE_WARNING, D::BUTTON_YES_NO) == D::RESULT_YES) {
    e->RepairLayerRelation();
    frame.FormUpdate(0xA20);
  }
  return child;
}

// The description pair; *stop when a part is missing (its box is shown, nothing else follows).
TMDIChild* OpenPair(TMainForm& frame, const std::wstring& path, const std::wstring& ext, bool addRecent,
                    kelm::CVLIOpenInfo& info, bool* stop) {
  const std::wstring description = ext == L".vlibin" ? kelm::ChangeFileExt(path, L".vli") : path;
  if (!kelm::IsFileExists(description)) {
    D::Show(nullptr, frame.Str(42) + L"\n\n" + description, D::TYPE_WARNING, D::BUTTON_OK);
    *stop = true;
    return nullptr;
  }
  const std::wstring binary = kelm::ChangeFileExt(description, L".vlibin");
  if (!kelm::IsFileExists(binary)) {
    D::Show(nullptr, frame.Str(43) + L"\n\n" + binary, D::TYPE_WARNING, D::BUTTON_OK);
    *stop = true;
    return nullptr;
  }
  // The reader takes an int length: a binary part past 2 GiB is refused rather than truncated.
  const uint64_t size = kelm::GetFileSize(binary);
  kelm::BeforeProgress(false);
  std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore());
  const bool ok = engine != nullptr && size <= uint64_t(INT32_MAX) &&
                  kelm::CDizovFileVLI::Open(*engine, description, binary, 0, int(size), &frame.FontList, info,
                                            kelm::DizovCallback());
  return WindowAfterRead(frame, std::move(engine), ok, info, description, addRecent, nullptr);
}

// A standalone vector-layer file becomes a document of the layer's size at 300 dpi. A file the
// reader refuses leaves no window (the open then reports its failure like any other).
TMDIChild* OpenVectorFile(TMainForm& frame, const std::wstring& path, bool addRecent) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore());
  bool ok = engine != nullptr;
  if (ok) {
    kelm::BeforeProgress(false);
    ok = kelm::CDizovFileVLIVector::OpenDocument(*engine, path, &frame.FontList, kelm::DizovCallback());
    kelm::AfterProgress();
  }
  TMDIChild* child = nullptr;
  if (ok) {
    kelm::CDizovEngine* e = engine.release();
    e->SetFileName(path);
    child = WindowAround(frame, e);
    if (child != nullptr) {
      if (child->ac->Data()->Undo() != nullptr) child->ac->Data()->Undo()->Clear();
      frame.AfterOpenProject(child, path, addRecent);
    }
  }
  kelm::EndWaitCursor(cursor);
  return child;
}

// *error says why a file was refused.
TMDIChild* OpenTiffFile(TMainForm& frame, const std::wstring& path, bool addRecent, kelm::TTiffError* error) {
  Tile32 i32;
  Tile8 i8;
  Tile1 i1;
  int depth = 0;
  int dpi = 600;
  kelm::BeforeProgress(false);
  const bool ok = kelm::OpenTiff(&i32, &i8, &i1, &depth, &dpi, path, kelm::DizovCallback(), error);
  kelm::AfterProgress();
  if (!ok) return nullptr;
  TMDIChild* child = nullptr;
  if (depth == 24 || depth == 32) child = frame.CreateNewChild(nullptr, &i32, nullptr, nullptr, dpi);
  else if (depth == 8) child = frame.CreateNewChild(nullptr, nullptr, &i8, nullptr, dpi);
  else if (depth == 1) child = frame.CreateNewChild(nullptr, nullptr, nullptr, &i1, dpi);
  if (child != nullptr) frame.AfterOpenProject(child, path, addRecent);
  return child;
}

TMDIChild* OpenPngFile(TMainForm& frame, const std::wstring& path, bool addRecent) {
  kelm::CPngDecoder decoder;
  if (!decoder.OpenFile(path)) return nullptr;
  kelm::BeforeProgress(false);
  TMDIChild* child = nullptr;
  if (decoder.Decode8()) {
    Tile8 image;
    if (kelm::DecodePng8(&decoder, &image, kelm::DizovCallback()))
      child = frame.CreateNewChild(nullptr, nullptr, &image, nullptr, 600);
  } else {
    Tile32 image;
    if (kelm::DecodePng32(&decoder, &image, kelm::DizovCallback()))
      child = frame.CreateNewChild(nullptr, &image, nullptr, nullptr, 600);
  }
  kelm::AfterProgress();
  // A file damaged inside its pixels opens no window: the general reader then refuses it too.
  if (child != nullptr) {
    if (kelm::CDizovEngine* e = child->ac->Core(); e->CMS() != nullptr) e->CMS()->OpenProfilePNG(path);
    frame.AfterOpenProject(child, path, addRecent);
  }
  return child;
}

TMDIChild* OpenBitmapFile(TMainForm& frame, const std::wstring& path, bool addRecent) {
  int bits = 0;
  bool compressed = false;
  bool colour = false;
  if (!kelm::CheckBitmapHeader(path, &bits, &compressed, &colour)) return nullptr;
  kelm::BeforeProgress(false);
  int dpi = 96;
  TMDIChild* child = nullptr;
  if (bits == 24 || (bits == 8 && colour)) {
    Tile32 image;
    const bool ok = bits == 24 ? kelm::OpenBitmap24(image, path, &dpi, kelm::DizovCallback())
                               : kelm::OpenBitmap8Color(image, path, &dpi, kelm::DizovCallback());
    if (ok) child = frame.CreateNewChild(nullptr, &image, nullptr, nullptr, dpi);
  } else if (bits == 8) {
    Tile8 image;
    if (kelm::OpenBitmap8(image, path, &dpi, kelm::DizovCallback()))
      child = frame.CreateNewChild(nullptr, nullptr, &image, nullptr, dpi);
  } else if (bits == 1) {
    Tile1 image;
    if (kelm::OpenBitmap1(image, path, &dpi, kelm::DizovCallback()))
      child = frame.CreateNewChild(nullptr, nullptr, nullptr, &image, dpi);
  }
  kelm::AfterProgress();
  if (child != nullptr) frame.AfterOpenProject(child, path, addRecent);
  return child;
}

// A layered PSD file. The box about an incomplete read depends only on the reader's valid flag,
// so a file it could open in part still opens after the box.
TMDIChild* OpenPsdFile(TMainForm& frame, const std::wstring& path, bool addRecent) {
  kelm::COpenPSD reader;
  reader.optimizeLayer = frame.Config().psdLayerOptimize;
  kelm::BeforeProgress(false);
  std::unique_ptr<kelm::CDizovEngine> engine(kelm::AM()->CreateCore());
  const bool ok = engine != nullptr && reader.Open(path, engine.get(), kelm::DizovCallback());
  // The read is over: its progress window goes before the box, which would sit under it.
  kelm::AfterProgress();
  // A warning naming the file, as every other reader's refusal is.
  if (!reader.Valid()) D::Show(&frame, L"Not a valid PSD file\n\n" + path, D::TYPE_WARNING, D::BUTTON_OK);
  if (!ok) return nullptr;
  TMDIChild* child = WindowAround(frame, engine.release());
  if (child == nullptr) return nullptr;
  // What the reader left out would be lost from the file by a save over it.
  if (!reader.Valid() && child->ac->Data() != nullptr) child->ac->Data()->incompleteSource = true;
  frame.AfterOpenProject(child, path, addRecent);
  if (const int flags = reader.CmsFlags(); flags != 0) {
    std::wstring text = frame.Str(60) + L"\n\n";
    if ((flags & kelm::COpenPSD::kCmsNoProfile) != 0) text += frame.Str(61) + L"\n";
    if ((flags & kelm::COpenPSD::kCmsNotOnDisplay) != 0) text += frame.Str(62);
    D::Show(&frame, text, D::TYPE_INFORMATION, D::BUTTON_OK);
  }
  return child;
}

// The general reader: JPEG (once it has a reader) and a second try for what a branch refused.
TMDIChild* OpenGeneral(TMainForm& frame, const std::wstring& path, const std::wstring& ext, bool addRecent) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  kelm::CImage32 image;
  int dpi = 600;
  int bpp = 0;
  TMDIChild* child = nullptr;
  if (kelm::CDizov::OpenImageExt(&image, path, ext, &dpi, &bpp)) {
    child = frame.CreateNewChild(&image, nullptr, nullptr, dpi);
    if (child != nullptr) {
      kelm::CDizovEngine* e = child->ac->Core();
      if ((ext == L".jpg" || ext == L".jpeg") && e->CMS() != nullptr) e->CMS()->OpenProfileJpeg(path);
      frame.AfterOpenProject(child, path, addRecent);
    }
  }
  kelm::EndWaitCursor(cursor);
  return child;
}

// The lines a refused TIFF file adds to the failure box: why, in the interface language, and
// libtiff's own words where it gave any.
std::wstring TiffRefusalText(const TMainForm& frame, const kelm::TTiffError& error) {
  int row = 0;
  switch (error.refusal) {
    case kelm::TTiffRefusal::kNotTiff: row = 90; break;
    case kelm::TTiffRefusal::kDamaged: row = 91; break;
    case kelm::TTiffRefusal::kCompression: row = 92; break;
    case kelm::TTiffRefusal::kLayout: row = 93; break;
    case kelm::TTiffRefusal::kTooLarge: row = 94; break;
    case kelm::TTiffRefusal::kNoMemory: row = 95; break;
    default: return std::wstring();
  }
  std::wstring text = L"\n\n" + frame.Str(row);
  if (!error.detail.empty()) text += L"\n(" + QString::fromStdString(error.detail).toStdWString() + L")";
  return text;
}

// Lines of the open's timing batch, in the system's narrow text.
std::string Line(const std::string& label, long long ms) { return label + std::to_string(ms) + " ms"; }

// Drops on the frame and on its document area (which would otherwise swallow them), and the
// double click on the empty area.
class FrameOpenFilter : public QObject {
 public:
  FrameOpenFilter(TMainForm* frame) : QObject(frame), frame_(frame) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        if (e->mimeData() != nullptr && e->mimeData()->hasUrls()) {
          e->acceptProposedAction();
          return true;
        }
        return false;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        const std::vector<std::wstring> paths = shim::DroppedLocalFiles(e->mimeData());
        e->acceptProposedAction();
        frame_->DropFiles(paths);
        return true;
      }
      case QEvent::MouseButtonDblClick:
        if (frame_->ClientArea != nullptr && watched == frame_->ClientArea->viewport()) {
          frame_->FormDblClick(frame_);
          return true;
        }
        return false;
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  TMainForm* frame_;
};

}  // namespace open_detail

using open_detail::D;

// A test names a file in VELMIO_OPEN_LOG to see every path that arrives at the open, and every
// one that opened a window ("opened " before it), from another process.
static void OpenLog(const QByteArray& prefix, const std::wstring& path) {
  if (const char* log = std::getenv("VELMIO_OPEN_LOG"); log != nullptr && *log != '\0') {
    if (FILE* f = std::fopen(log, "ab")) {
      const QByteArray line = prefix + QString::fromStdWString(path).toUtf8() + '\n';
      std::fwrite(line.constData(), 1, size_t(line.size()), f);
      std::fclose(f);
    }
  }
}

bool TMainForm::OpenProject(const std::wstring& path, bool addRecent, bool /*asTemplate*/) {
  OpenLog(QByteArray(), path);
  if (!kelm::IsFileExists(path)) {
    D::Show(this, path + L"\n\n" + Str(32), D::TYPE_WARNING, D::BUTTON_OK);
    return false;
  }
  const std::wstring ext = kelm::GetFileExtLower(path);
  // A brush script becomes a brush in the brush window; it opens no document, so the open
  // reports false without a failure message.
  if (ext == L".bs") {
    if (FormBrush != nullptr) FormBrush->DropBrushScript(path);
    return false;
  }
  if (!open_detail::AccessAllowed(*this, path)) return false;
  // A project opens into the project window, which shows its pages; it makes no document.
  if (ext == L".vlps") return FormProject != nullptr && FormProject->OpenProjectFile(path, addRecent);

  kelm::CVLIOpenInfo info;
  kelm::TTiffError tiffError;
  TMDIChild* opened = nullptr;
  if (ext == L".vlp") {
    opened = open_detail::OpenPacked(*this, path, addRecent, info);
  } else if (ext == L".vli" || ext == L".vlibin") {
    bool stop = false;
    opened = open_detail::OpenPair(*this, path, ext, addRecent, info, &stop);
    if (stop) return false;
  } else if (ext == L".rvl") {
    opened = open_detail::OpenVectorFile(*this, path, addRecent);
  } else if (ext == L".tif" || ext == L".tiff") {
    opened = open_detail::OpenTiffFile(*this, path, addRecent, &tiffError);
  } else if (ext == L".png") {
    opened = open_detail::OpenPngFile(*this, path, addRecent);
  } else if (ext == L".bmp") {
    opened = open_detail::OpenBitmapFile(*this, path, addRecent);
  } else if (ext == L".psd") {
    opened = open_detail::OpenPsdFile(*this, path, addRecent);
  }
  // The general reader never takes a refused PSD, whose reader has said why, nor a refused TIFF,
  // which it would read the same way.
  const bool tiff = ext == L".tif" || ext == L".tiff";
  if (opened == nullptr && ext != L".psd" && !tiff) opened = open_detail::OpenGeneral(*this, path, ext, addRecent);

  if (opened == nullptr) {
    const std::wstring why = tiff ? open_detail::TiffRefusalText(*this, tiffError) : std::wstring();
    D::Show(this, Str(34) + L"\n\n" + path + why, D::TYPE_WARNING, D::BUTTON_OK);
    return false;
  }
  if (addRecent) MainConfig.lastOpenFile = path;
  LockInfo.LockAdd(SettingFolder, path);
  OpenLog("opened ", path);
  return true;
}

bool TMainForm::AlreadyOpened(const std::wstring& path) {
  const std::wstring name =
      kelm::GetFileExtLower(path) == L".vlibin" ? kelm::ChangeFileExt(path, L".vli") : path;
  for (TMDIChild* w : ChildList()) {
    if (w->ac != nullptr && w->ac->Core() != nullptr && w->ac->Core()->FileName() == name) return true;
  }
  return false;
}

void TMainForm::AfterOpenProject(TMDIChild* child, const std::wstring& path, bool addRecent) {
  if (child == nullptr) return;
  InitChild(child);
  RefreshAll();
  if (addRecent) {
    AddRecent(path);
  }
  if (child->ac != nullptr && child->ac->Core() != nullptr) child->ac->Core()->SetFileName(path);
  // The caption was built before the window knew its file.
  child->UpdateCaption();
}

void TMainForm::FontCaution(kelm::CDizovEngine* engine) {
  if (!MainConfig.fontCaution || engine == nullptr) return;
  std::vector<std::wstring> used;
  engine->UsedFonts(used);
  std::wstring missing;
  for (const std::wstring& name : used)
    if (!FontList.FontExists(name)) missing += name + L"\n";
  if (!missing.empty()) D::Show(nullptr, Str(30) + L"\n\n" + missing, D::TYPE_WARNING, D::BUTTON_OK);
}

bool TMainForm::LackFont(kelm::CDizovEngine* engine) {
  if (engine == nullptr) return false;
  std::vector<std::wstring> used;
  engine->UsedFonts(used);
  for (const std::wstring& name : used)
    if (!FontList.FontExists(name)) return true;
  return false;
}

void TMainForm::OpenVlpLog(const kelm::CVLIOpenInfo& info) {
  if (FormDebugLog == nullptr) return;
  kelm::CDizovBench* bench = kelm::DizovBench();
  const long long decode = bench->Ms(kelm::BENCH_VLP_DECODE);
  const long long mipmap = bench->Ms(kelm::BENCH_VLP_MIPMAP);
  FormDebugLog->PushStringBegin();
  FormDebugLog->PushString(open_detail::Line("Decode: ", decode));
  FormDebugLog->PushString(open_detail::Line("Mipmap: ", mipmap));
  FormDebugLog->PushString(open_detail::Line("Decode + Mipmap: ", decode + mipmap));
  FormDebugLog->PushString("");
  FormDebugLog->PushStringEnd();
  bench->ClearVlp();
  long long total = 0;
  for (const kelm::CVLIOpenInfo::LayerInfo& l : info.layerTimes) {
    FormDebugLog->PushStringCR(
        open_detail::Line("Layer [" + QString::fromStdWString(l.layerName).toStdString() + "] ", l.elapsedMs));
    total += l.elapsedMs;
  }
  FormDebugLog->PushStringCR(open_detail::Line("Total: ", total));
}

bool TMainForm::OpenProjectDialog(const std::wstring& initialDir) {
  int filterIndex = MainConfig.lastOpenIndex > 0 ? MainConfig.lastOpenIndex : 1;
  QStringList files;
  if (!shim::Dialogs::OpenFiles(this, QString(), shim::QtFilterFromBars(QString::fromStdWString(OpenImageFilter())),
                                &filterIndex, QString::fromStdWString(initialDir), &files))
    return false;
  bool last = false;
  for (const QString& f : files) last = OpenProject(f.toStdWString(), true, false);
  if (last) MainConfig.lastOpenIndex = filterIndex;
  return last;
}

void TMainForm::FormDblClick(TObject*) {
  // Folder names go through the settings as UTF-8, which loses nothing: no code-page round trip.
  OpenProjectDialog(kelm::GetFileFolder(MainConfig.lastOpenFile));
}

void TMainForm::DropFiles(const std::vector<std::wstring>& paths) {
  // Whole paths: nothing is cut to a fixed buffer.
  for (const std::wstring& p : paths) {
    if (!kelm::AM()->CanCreateData()) break;
    OpenProject(p, true, false);
  }
}

void TMainForm::WMCOPYDATA(uint32_t tag, const QByteArray& payload) {
  if (tag != shim::SingleInstance::kTag) return;
  // An empty payload only asks to come forward.
  if (!payload.isEmpty()) {
    const QString path = shim::SingleInstance::PayloadPath(payload);
    // Open only when a document can still be made, as a dropped file is.
    if (!path.isEmpty() && kelm::AM()->CanCreateData()) OpenProject(path.toStdWString(), true, false);
  }
  if (isMinimized()) showNormal();
  BringForward();
}

// ---- File menu: Open, Save, Save As ----

void TMainForm::InstallOpenRoads() {
  if (!TmpFolder.empty()) kelm::CDizovFileVLP::SetTempFolder(TmpFolder);
  auto* filter = new open_detail::FrameOpenFilter(this);
  installEventFilter(filter);
  if (ClientArea != nullptr) {
    ClientArea->setAcceptDrops(true);
    ClientArea->viewport()->setAcceptDrops(true);
    ClientArea->viewport()->installEventFilter(filter);
  }
}

void TMainForm::BuildFileActions() {
  const auto action = [this](const char* caption) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setShortcutContext(Qt::ApplicationShortcut);
    ActionListFile.push_back(a);
    return a;
  };
  ActionFileOpen = action("開く(&O)...");
  ActionFileSave = action("保存(&S)");
  ActionFileSaveAs = action("名前を付けて保存(&A)...");
  if (FileItem != nullptr) {
    // After New, before Close, as the menu lists them.
    QAction* before = ActionFileClose;
    FileItem->insertAction(before, ActionFileOpen);
    FileItem->insertAction(before, ActionFileSave);
    FileItem->insertAction(before, ActionFileSaveAs);
  }
  QObject::connect(ActionFileOpen, &QAction::triggered, this, [this] { ActionFileOpenExecute(ActionFileOpen); });
  QObject::connect(ActionFileSave, &QAction::triggered, this, [this] { ActionFileSaveExecute(ActionFileSave); });
  QObject::connect(ActionFileSaveAs, &QAction::triggered, this,
                   [this] { ActionFileSaveAsExecute(ActionFileSaveAs); });
}

void TMainForm::ActionFileOpenExecute(TObject*) {
  // The active document's folder, else the last file opened's; the chooser itself falls back to
  // the user's folders.
  std::wstring folder;
  if (TMDIChild* child = AC(); child != nullptr && child->ac != nullptr && child->ac->Core() != nullptr &&
                               child->ac->Core()->FileName() != L"Untitled")
    folder = kelm::GetFileFolder(child->ac->Core()->FileName());
  if (folder.empty() || !kelm::IsFolderExists(folder)) folder = kelm::GetFileFolder(MainConfig.lastOpenFile);
  OpenProjectDialog(folder);
  AfterAction();
}

void TMainForm::ActionFileSaveExecute(TObject*) {
  TMDIChild* child = AC();
  if (child == nullptr || child->ac == nullptr || child->ac->Core() == nullptr) return;
  const std::wstring name = child->ac->Core()->FileName();
  if (child->SaveNeedsName()) {
    ActionFileSaveAsExecute(ActionFileSaveAs);
    return;
  }
  bool cancelled = false;
  const bool ok = child->SaveCanvas(name.c_str(), &cancelled, !child->ProjectManaged());
  AfterAction();
  if (!ok && !cancelled) D::Show(this, Str(46), D::TYPE_WARNING, D::BUTTON_OK);
}

void TMainForm::ActionFileSaveAsExecute(TObject*) {
  if (TMDIChild* child = AC()) child->SaveCanvas();
  AfterAction();
}
