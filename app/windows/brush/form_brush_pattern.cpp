// The brush window's pattern mode: the pattern folders under the settings folder with their
// thumbnail and loop caches, the listing of a folder into the pattern panel, the file commands
// (add, move, rename, delete), the folder commands, the "Pattern" and "View" menus of the mode,
// and the depth test of a pattern file.
//
// Names read from the disk are whole Unicode: a name that is not valid UTF-8 cannot be named
// back to the file system through a wide string, so it is skipped instead of missing its file
// later. Item names typed by the user must stay inside the pattern root.
#include <QComboBox>
#include <QDesktopServices>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/windows/brush/form_brush.h"
#include "app/windows/form_texture_property.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/dialogs/texture_name_win.h"
#include "app/translation/window_text.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_core.h"
#include "dizov/engine/engine.h"
#include "kelm/base/charcode.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/sys.h"
#include "kelm/win/file_enum.h"
#include "kelm/format/open_bitmap.h"
#include "kelm/format/open_psd.h"
#include "kelm/format/psd_util.h"
#include "kelm/format/save_png.h"
#include "kelm/ui/scroll_helpers.h"
#include "platform/control_events.h"
#include "platform/dialogs.h"
#include "platform/scroll_bar_qt.h"
#include "platform/surface_widget.h"

namespace {

namespace fs = std::filesystem;

// Panel heights before MagInt scales them. The hidden height is the strip that always remains for
// the folder box, so the preview gets the difference, 90 - 24 = 66.
constexpr int kPatternPanelShown = 90;
constexpr int kPatternPanelHidden = 24;
constexpr int kPatternComboHeight = 22;
// Used both to fill an empty pattern root and by TextureFolderDefault, which indexes it with 0 to
// 3; a change of length must be matched there.
const wchar_t* const kDefaultPatternFolders[] = {L"--", L"A", L"B", L"C"};

std::wstring PatternSettings() { return MainForm != nullptr ? MainForm->SettingFolder : std::wstring(); }

TMDIChild* PatternActiveChild() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

fs::path PatternFsPath(const std::wstring& path) { return fs::path(kelm::FileSystemPath(path)); }

// The entries of a folder in the listings' name order: folders or regular files, their names
// decoded from UTF-8; names that are not UTF-8 are left out.
std::vector<std::wstring> PatternEntries(const std::wstring& folder, bool folders) {
  // A folder that is missing or cannot be opened gives an empty list, since the iterator then
  // equals the end. An error while stepping ends the loop and keeps the names found so far.
  std::vector<std::wstring> names;
  std::error_code ec;
  for (fs::directory_iterator it(PatternFsPath(folder), ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code for each entry: one whose kind cannot be read is skipped without
    // ending the listing through ec.
    std::error_code kind;
    if (folders ? !it->is_directory(kind) : !it->is_regular_file(kind)) continue;
    const std::string name = it->path().filename().string();
    if (!kelm::IsUtf8(name.data(), name.size())) continue;
    names.push_back(kelm::utf8_to_unicode(name));
  }
  std::sort(names.begin(), names.end(), kelm::FolderNameLess);
  return names;
}

// Moves a file; false (nothing moved) when the target exists or the rename fails.
bool PatternMoveFile(const std::wstring& from, const std::wstring& to) {
  // The test comes first because rename may silently replace an existing file on some platforms. A
  // rename does not copy, so a move to another file system fails and leaves the source in place.
  if (kelm::IsFileExists(to)) return false;
  return std::rename(kelm::FileSystemPath(from).c_str(), kelm::FileSystemPath(to).c_str()) == 0;
}

// -1 stands for no box or no selection; TextureFolder turns it into an empty path, which the
// callers test for.
int PatternComboIndex(const QComboBox* box) { return box != nullptr ? box->currentIndex() : -1; }

}  // namespace

// ---- Folders ----

std::wstring TFormBrush::PatternRoot() const {
  // The settings folder is expected to end with a separator, as the name is simply appended. An
  // empty result means there is no settings folder, and callers must not build paths on it.
  const std::wstring settings = PatternSettings();
  return settings.empty() ? std::wstring() : settings + L"pattern/";
}

std::wstring TFormBrush::TextureFolder(int index) const {
  // An index out of range gives an empty string instead of the pattern root, so a command without
  // a selected folder cannot work on the root itself. With L"A" at the index, the result is the
  // root followed by A/.
  if (index < 0 || index >= int(patternFolders.size())) return std::wstring();
  return PatternRoot() + patternFolders[size_t(index)] + L"/";
}

std::wstring TFormBrush::TextureFolderDefault(int kind) const {
  // Works from the fixed table and not from the folders found on disk, so the result may name a
  // folder that does not exist. Kind 2 gives the root followed by B/; a kind outside 0 to 3 gives
  // the settings folder.
  if (kind < 0 || kind > 3) return PatternSettings();
  return PatternRoot() + kDefaultPatternFolders[kind] + L"/";
}

std::wstring TFormBrush::BrushTextureFolder() const { return PatternSettings() + L"brush_texture/"; }

void TFormBrush::CreateTextureFolder(const std::wstring& name, bool withCaches) {
  // The name may come straight from the user, so it is checked before a path is built from it. A
  // refused name creates nothing and reports nothing; PatternFolderCreateItemClick then finds no
  // such folder in its list.
  if (name.empty() || name == L"0" || !kelm::IsPatternItemName(name) || PatternRoot().empty()) return;
  const std::wstring folder = PatternRoot() + name + L"/";
  // Parents come before children, so each directory is made inside one that was handled earlier.
  // Existing levels are left alone, which lets the listing call this for every folder it finds.
  std::vector<std::wstring> levels = {PatternRoot(), folder};
  if (withCaches) levels.insert(levels.end(), {folder + L"thumb/", folder + L"loop/"});
  for (const std::wstring& f : levels) {
    if (!kelm::IsFolderExists(f)) kelm::NCreateDir(f);
  }
}

// Rebuilds patternFolders and the combo box together, in the same order, because a combo index is
// used directly as an index into patternFolders.
void TFormBrush::ListUpTextureFolder(bool createDefaults) {
  patternFolders.clear();
  for (const std::wstring& name : PatternEntries(PatternRoot(), true)) {
    patternFolders.push_back(name);
    // Gives a folder that was put there from outside its cache folders too, so ListUpTexture has
    // somewhere to save its thumbnails.
    CreateTextureFolder(name, true);
  }
  if (createDefaults && patternFolders.empty()) {
    for (const wchar_t* name : kDefaultPatternFolders) CreateTextureFolder(name, true);
    // Lists again to pick up the new folders in sorted order. Passing false stops the recursion
    // after one round even if none of them could be created.
    ListUpTextureFolder(false);
    return;
  }
  if (ComboBoxPattern == nullptr) return;
  // Clearing and filling the box would signal index changes, and Qt makes the first added item
  // current. The blocker keeps these from reaching handlers while the list is half built.
  const QSignalBlocker block(ComboBoxPattern);
  ComboBoxPattern->clear();
  for (const std::wstring& name : patternFolders) ComboBoxPattern->addItem(QString::fromStdWString(name));
}

std::wstring TFormBrush::Texture2Tmp(const std::wstring& fileName) { return kelm::PatternCacheName(fileName); }

// The resolution and depth that the reader reports are not needed here and are dropped. The wait
// cursor is ended on failure as well, as the result is returned only afterwards.
bool TFormBrush::OpenImage(kelm::CImage32* image, const std::wstring& path) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  int dpi = 0, bpp = 0;
  const bool ok = kelm::CDizov::OpenImage(image, path, &dpi, &bpp);
  kelm::EndWaitCursor(cursor);
  return ok;
}

// The thumbnail is left in the caller's image as well as saved, so AddTexture can use it without
// reading the file back. If none can be made, no cache file is written.
void TFormBrush::CreateThumb(const kelm::CImage32* source, kelm::CImage32* thumb, const std::wstring& cachePath) {
  if (source == nullptr || thumb == nullptr || !kelm::MakePatternThumb(*source, *thumb)) return;
  kelm::SavePng32(cachePath, thumb, nullptr, nullptr);
}

void TFormBrush::CreateLoop(const kelm::CImage32* source, kelm::CImage32* loop, const std::wstring& cachePath) {
  if (source == nullptr || loop == nullptr || !kelm::MakePatternLoop(*source, *loop)) return;
  kelm::SavePng32(cachePath, loop, nullptr, nullptr);
}

// Replaces textures with the patterns of one folder and makes the missing caches on the way, so
// the first listing of a folder is slower than later ones. An index without a folder returns early
// and leaves the present list as it is.
void TFormBrush::ListUpTexture(int index) {
  const std::wstring folder = TextureFolder(index);
  if (folder.empty()) return;
  std::vector<std::wstring> files = PatternEntries(folder, false);
  // Keeps only pattern files, so other files in the folder are neither listed nor given caches.
  std::erase_if(files, [](const std::wstring& name) { return !kelm::IsPatternFile(name); });
  textures.clear();
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  for (const std::wstring& name : files) {
    kelm::CTextureInfo info;
    info.name = name;
    info.path = folder + name;
    // The cache name depends on the pattern's file name alone, and the same name serves in both
    // thumb/ and loop/. Renaming or deleting a pattern must therefore treat its caches likewise.
    const std::wstring cache = Texture2Tmp(name);
    const std::wstring thumbPath = folder + L"thumb/" + cache, loopPath = folder + L"loop/" + cache;
    // A pattern is read whole only when one of its caches is missing.
    kelm::CImage32 source;
    // tried records the attempt and read its outcome. With both caches missing, the source is
    // opened once and used twice; if it cannot be opened, the second call does not try again.
    bool read = false, tried = false;
    auto ensure = [&](const std::wstring& cachePath, auto make, kelm::CImage32* out) {
      if (!kelm::IsFileExists(cachePath)) {
        if (!tried) read = OpenImage(&source, info.path);
        tried = true;
        if (read) make(&source, out, cachePath);
      }
      // An unreadable cache leaves the picture empty: the panel neither tiles nor resamples it.
      if (!OpenImage(out, cachePath)) out->Free();
    };
    ensure(thumbPath, &TFormBrush::CreateThumb, &info.thumb);
    ensure(loopPath, &TFormBrush::CreateLoop, &info.loop);
    info.UpdateListImage();
    textures.push_back(std::move(info));
  }
  // The old index may lie past the end of the new list, so the selection goes back to the first
  // pattern. Callers that want another one set it after this call.
  if (textureView != nullptr) textureView->SetActiveIndex(0);
  kelm::EndWaitCursor(cursor);
}

void TFormBrush::ListUpTexture() { ListUpTexture(PatternComboIndex(ComboBoxPattern)); }

// ---- File commands ----

void TFormBrush::RemovePatternCaches(const std::wstring& folder, const std::wstring& fileName) const {
  const std::wstring cache = Texture2Tmp(fileName);
  kelm::NRemoveFile(folder + L"thumb/" + cache);
  kelm::NRemoveFile(folder + L"loop/" + cache);
}

// Copies the source file under its own name into the selected folder and appends it to the list;
// image must already hold that file's picture, as the caches are made from it. An existing name is
// refused with a message, so a pattern is never overwritten.
void TFormBrush::AddTexture(kelm::CImage32* image, const std::wstring& sourcePath) {
  const std::wstring folder = TextureFolder(PatternComboIndex(ComboBoxPattern));
  const std::wstring name = kelm::GetFileName(sourcePath);
  if (folder.empty() || image == nullptr || !kelm::IsPatternItemName(name)) return;
  const std::wstring destination = folder + name;
  if (kelm::IsFileExists(destination)) {
    kelm::NDialog::Show(this, BrushStr(19) + L"\n\n" + name, kelm::NDialog::TYPE_INFORMATION);
    return;
  }
  kelm::NCopyFile(sourcePath, destination);
  kelm::CTextureInfo info;
  info.name = name;
  info.path = destination;
  const std::wstring cache = Texture2Tmp(name);
  CreateThumb(image, &info.thumb, folder + L"thumb/" + cache);
  CreateLoop(image, &info.loop, folder + L"loop/" + cache);
  info.UpdateListImage();
  textures.push_back(std::move(info));
  // The new pattern goes to the end and is selected there, whatever its name; the next listing of
  // the folder puts it in sorted order.
  if (textureView != nullptr) textureView->SetActiveIndex(int(textures.size()) - 1);
  // The next paste loads the pattern again.
  if (FormTextureProperty != nullptr) FormTextureProperty->TextureFile.clear();
  // Forgets the remembered unreadable pattern, so that it does not outlast a change to the pattern
  // files.
  unreadablePattern_.clear();
}

void TFormBrush::TextureAddDialog() {
  QString chosen;
  int filterIndex = 1;
  // The pair is a label and its patterns, separated by a bar, which QtFilterFromBars turns into
  // Qt's form.
  const QString filter = shim::QtFilterFromBars(
      QString::fromStdWString(BrushStr(22) + L" (*.bmp;*.png;*.jpg;*.psd)|*.bmp;*.png;*.jpeg;*.jpg;*.psd"));
  if (!shim::Dialogs::OpenFile(this, QString(), filter, &filterIndex, QString(), &chosen)) return;
  const std::wstring path = chosen.toStdWString();
  kelm::CImage32 image;
  // A file that cannot be read as an image is not added; the refresh below runs either way.
  if (OpenImage(&image, path)) AddTexture(&image, path);
  if (textureView != nullptr) textureView->UpdateTexturePreview();
  FormResize(this);
  UpdatePatternListState();
}

void TFormBrush::PatternAddDocumentItemClick() {
  TMDIChild* w = PatternActiveChild();
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr) return;
  // The picture is read from the document's file and not from the canvas, so strokes that are not
  // yet saved do not get into the pattern.
  const std::wstring path = w->ac->Core()->FileName();
  kelm::CImage32 image;
  if (OpenImage(&image, path)) {
    AddTexture(&image, path);
  } else {
    kelm::NDialog::Show(this, BrushStr(20) + L"\n\n" + kelm::GetFileName(path), kelm::NDialog::TYPE_WARNING);
  }
  if (textureView != nullptr) textureView->UpdateTexturePreview();
  FormResize(this);
  UpdatePatternListState();
}

void TFormBrush::PatternMoveItemClick() {
  if (FormMoveItem == nullptr) return;
  FormMoveItem->SetItems(patternFolders, PatternComboIndex(ComboBoxPattern));
  if (FormMoveItem->ShowModal() != shim::mrOk) return;
  MoveTexture(FormMoveItem->Destination());
}

// Choosing the folder the pattern is already in ends at the existence test, because the file finds
// itself there.
void TFormBrush::MoveTexture(int folderIndex) {
  const int active = textureView != nullptr ? textureView->ActiveIndex() : -1;
  if (active < 0 || active >= int(textures.size())) return;
  const std::wstring from = textures[size_t(active)].path;
  const std::wstring name = kelm::GetFileName(from);
  const std::wstring target = TextureFolder(folderIndex);
  if (target.empty()) return;
  if (kelm::IsFileExists(target + name)) {
    kelm::NDialog::Show(this, BrushStr(11), kelm::NDialog::TYPE_WARNING);
    return;
  }
  // The caches are removed only after the file has really moved. They are not moved along:
  // ListUpTexture makes new ones when the target folder is listed.
  if (PatternMoveFile(from, target + name)) RemovePatternCaches(kelm::GetFileFolder(from), name);
  // Lists the source folder again, which is still the selected one, so the moved pattern
  // disappears and the first one becomes active.
  ListUpTexture();
  FormResize(this);
  UpdatePatternListState();
}

void TFormBrush::PatternNameItemClick() {
  const int active = textureView != nullptr ? textureView->ActiveIndex() : -1;
  if (active < 0 || active >= int(textures.size()) || FormTextureName == nullptr) return;
  const std::wstring path = textures[size_t(active)].path;
  const std::wstring name = kelm::GetFileName(path);
  const std::wstring ext = kelm::GetFileExt(name);
  // Only the stem is offered for editing and the extension is put back afterwards, so a rename
  // cannot change the file's type.
  FormTextureName->SetName(name.substr(0, name.size() - ext.size()), ext);
  if (FormTextureName->Run() != shim::mrOk) return;
  const std::wstring newName = FormTextureName->Name() + ext;
  // A name with a separator or a parent step would move the file out of its folder.
  if (!kelm::IsPatternItemName(FormTextureName->Name()) || !kelm::IsPatternItemName(newName)) return;
  const std::wstring folder = kelm::GetFileFolder(path);
  // An unchanged name also stops here, since the file itself already exists under it.
  if (kelm::IsFileExists(folder + newName)) {
    kelm::NDialog::Show(this, BrushStr(14), kelm::NDialog::TYPE_WARNING);
    return;
  }
  if (PatternMoveFile(path, folder + newName)) {
    // Caches are found by a name made from the pattern's own, so they follow the rename. A cache
    // that is missing here is no problem, as ListUpTexture makes it again.
    for (const wchar_t* cache : {L"thumb/", L"loop/"}) {
      PatternMoveFile(folder + cache + Texture2Tmp(name), folder + cache + Texture2Tmp(newName));
    }
  }
  ListUpTexture();
  FormResize(this);
  UpdateTextureCursor();
}

void TFormBrush::PatternDeleteItemClick() {
  const int active = textureView != nullptr ? textureView->ActiveIndex() : -1;
  const std::wstring folder = TextureFolder(PatternComboIndex(ComboBoxPattern));
  if (folder.empty() || active < 0 || active >= int(textures.size())) return;
  const kelm::CTextureInfo& record = textures[size_t(active)];
  if (kelm::NDialog::Show(this, BrushStr(21) + L"\n\n" + record.name, kelm::NDialog::TYPE_INFORMATION,
                          kelm::NDialog::BUTTON_OK_CANCEL) != kelm::NDialog::RESULT_OK) {
    return;
  }
  // Copied before the erase, because record refers into the vector and is no longer valid for this
  // pattern afterwards.
  const std::wstring name = kelm::GetFileName(record.path);
  kelm::NRemoveFile(record.path);
  textures.erase(textures.begin() + active);
  RemovePatternCaches(folder, name);
  // Deleting from the middle keeps the index, so the next pattern becomes active. Deleting the
  // last one goes back to the first: of 3 patterns with 2 active, 2 remain and the index becomes
  // 0.
  if (active >= int(textures.size())) textureView->SetActiveIndex(0);
  FormResize(this);
  UpdatePatternListState();
}

void TFormBrush::PatternFolderCreateItemClick() {
  if (FormName == nullptr) return;
  FormName->EditName->setText(QStringLiteral("Folder"));
  if (FormName->ShowModal() != shim::mrOk) return;
  const std::wstring name = FormName->EditName->text().toStdWString();
  CreateTextureFolder(name, true);
  ListUpTextureFolder(false);
  // If the name was refused or could not be created, the loop finds no match and the first folder
  // is shown. A name that already exists simply selects that folder.
  int index = 0;
  for (int i = 0; i < int(patternFolders.size()); ++i) {
    if (patternFolders[size_t(i)] == name) index = i;
  }
  ListUpTexture(index);
  if (ComboBoxPattern != nullptr) {
    // The folder was listed just above, so the box is moved without signalling the change.
    const QSignalBlocker block(ComboBoxPattern);
    ComboBoxPattern->setCurrentIndex(index);
  }
  FormResize(this);
}

// Returned by reference so that the action can be replaced, for example to avoid starting a file
// manager. It may also be set to an empty function; the caller tests for that.
std::function<void(const std::wstring&)>& TFormBrush::OpenFolderHook() {
  static std::function<void(const std::wstring&)> hook = [](const std::wstring& folder) {
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(folder)));
  };
  return hook;
}

void TFormBrush::PatternFolderOpenItemClick() {
  const std::wstring folder = TextureFolder(PatternComboIndex(ComboBoxPattern));
  if (!folder.empty() && OpenFolderHook()) OpenFolderHook()(folder);
}

// Returns 1 or 8 after filling the matching image, and 32 for everything else: other formats,
// other depths, an unreadable header, a failed read or a null image for the depth found. On 32 the
// caller has to read the file as a full-colour image itself.
int TFormBrush::CheckTextureBpp(const std::wstring& path, kelm::CImage1* image1, kelm::CImage8* image8) {
  const std::wstring ext = kelm::GetFileExtLower(path);
  if (ext == L".bmp") {
    int bits = 0, dpi = 0;
    bool compressed = false, colour = false;
    if (!kelm::CheckBitmapHeader(path, &bits, &compressed, &colour)) return 32;
    if (bits == 1 && image1 != nullptr && kelm::OpenBitmap1(*image1, path, &dpi, nullptr)) return 1;
    // An 8-bit bitmap whose header check reports colour is not taken as greyscale and falls
    // through to 32.
    if (bits == 8 && !colour && image8 != nullptr && kelm::OpenBitmap8(*image8, path, &dpi, nullptr)) return 8;
  } else if (ext == L".psd") {
    int depth = 0;
    if (!kelm::CPSDUtil::CheckPSDHeader(path, &depth)) return 32;
    if (depth == 1 && image1 != nullptr && kelm::OpenPSD(path, nullptr, image1)) return 1;
    if (depth == 8 && image8 != nullptr && kelm::OpenPSD(path, image8, nullptr)) return 8;
  }
  return 32;
}

// ---- Selection, the panel and the cursor ----

void TFormBrush::UpdatePatternListState() {
  // Outside the pattern mode the shared scroll bar serves the brush list, so its position must not
  // be stored for a pattern folder.
  if (windowMode != 1 || textureView == nullptr) return;
  patternListState.Store(PatternComboIndex(ComboBoxPattern), textureView->ActiveIndex(), bar_->Position());
}

void TFormBrush::ComboBoxPatternSelect() {
  const int i = PatternComboIndex(ComboBoxPattern);
  if (i < 0 || textureView == nullptr) return;
  // Has to come before the remembered selection is restored, as listing a folder sets the active
  // index to 0.
  ListUpTexture(i);
  // Folders past the remembered ones start at their first pattern, scrolled to the top.
  const auto [active, scroll] = patternListState.Restore(i);
  textureView->SetActiveIndex(active);
  FormResize(this);
  // The position is restored after the resize, which lays out the new list first, and before
  // UpdateView draws it.
  kelm::ForceSetScrollBar(bar_.get(), scroll);
  UpdateTextureCursor();
  UpdateView();
}

int TFormBrush::PatternPanelHeight() const {
  return kelm::CDizov::MagInt(patternPreview ? kPatternPanelShown : kPatternPanelHidden);
}

void TFormBrush::UpdatePatternPanel() {
  // The panel's height decides where the list begins, so the view gets its new top before the
  // window is laid out again.
  if (textureView != nullptr) textureView->Initialize(MenuHeight() + PatternPanelHeight(), &textures);
  FormResize(this);
}

void TFormBrush::UpdateTextureCursor() {
  if (PaintBoxPattern == nullptr) return;
  // An empty folder leaves index 0 active with no pattern behind it, so the size is tested as
  // well.
  const bool active = textureView != nullptr && textureView->ActiveIndex() >= 0 &&
                      textureView->ActiveIndex() < int(textures.size());
  PaintBoxPattern->setCursor(active ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

void TFormBrush::PaintBoxPatternMouseMove() { UpdateTextureCursor(); }

void TFormBrush::PaintBoxPatternMouseDown() {
  if (textureView != nullptr && textureView->ActiveIndex() >= 0 && textureView->ActiveIndex() < int(textures.size())) {
    PropPopupTexture();
  }
}

// ---- Menus ----

void TFormBrush::BuildPatternMenus() {
  auto add = [this](QMenu* menu, const char* text, std::function<void()> click) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    connect(a, &QAction::triggered, this, [click = std::move(click)] { click(); });
    return a;
  };
  PatternItem = MainMenu->addMenu(QStringLiteral("&Pattern"));
  connect(PatternItem, &QMenu::aboutToShow, this, [this] { PatternItemClick(); });
  PatternAddFileItem = add(PatternItem, "Add (From &File)", [this] { TextureAddDialog(); });
  PatternAddDocumentItem = add(PatternItem, "Add (From &Canvas)", [this] { PatternAddDocumentItemClick(); });
  PatternMoveItem = add(PatternItem, "&Move...", [this] { PatternMoveItemClick(); });
  PatternItem->addSeparator();
  PatternNameItem = add(PatternItem, "Edit &Name...", [this] { PatternNameItemClick(); });
  PatternFolderOpenItem = add(PatternItem, "&Open Pattern Folder...", [this] { PatternFolderOpenItemClick(); });
  PatternFolderCreateItem = add(PatternItem, "C&reate Pattern Folder...", [this] { PatternFolderCreateItemClick(); });
  PatternItem->addSeparator();
  PatternDeleteItem = add(PatternItem, "&Delete", [this] { PatternDeleteItemClick(); });

  ViewPatternItem = MainMenu->addMenu(QStringLiteral("&View"));
  connect(ViewPatternItem, &QMenu::aboutToShow, this, [this] { ViewPatternItemClick(); });
  ViewPatternNormalItem = add(ViewPatternItem, "&Normal", [this] { ViewPatternModeClick(0); });
  ViewPatternListItem = add(ViewPatternItem, "&List", [this] { ViewPatternModeClick(1); });
  ViewPatternCatalogueItem = add(ViewPatternItem, "&Catalogue", [this] { ViewPatternModeClick(2); });
  ViewPatternItem->addSeparator();
  ViewPatternPreviewItem = add(ViewPatternItem, "Show &Preview", [this] { ViewPatternPreviewItemClick(); });
  for (QAction* a : {ViewPatternNormalItem, ViewPatternListItem, ViewPatternCatalogueItem, ViewPatternPreviewItem}) {
    a->setCheckable(true);
  }
  // The default mark only; ViewPatternItemClick sets all the marks from the view's state whenever
  // the menu opens.
  ViewPatternNormalItem->setChecked(true);
}

void TFormBrush::PatternItemClick() {
  const bool any = !textures.empty();
  PatternDeleteItem->setEnabled(any);
  PatternNameItem->setEnabled(any);
  PatternMoveItem->setEnabled(any);
  TMDIChild* w = PatternActiveChild();
  // Adding from the canvas needs a file on disk, so a document still called Untitled leaves the
  // item disabled.
  const bool saved = w != nullptr && w->ac != nullptr && w->ac->Core() != nullptr &&
                     w->ac->Core()->FileName() != L"Untitled";
  PatternAddDocumentItem->setEnabled(saved);
}

void TFormBrush::ViewPatternItemClick() {
  const int mode = textureView != nullptr ? textureView->Mode() : 0;
  ViewPatternNormalItem->setChecked(mode == 0);
  ViewPatternListItem->setChecked(mode == 1);
  ViewPatternCatalogueItem->setChecked(mode == 2);
  ViewPatternPreviewItem->setChecked(patternPreview);
}

void TFormBrush::ViewPatternModeClick(int mode) {
  if (textureView != nullptr) textureView->SetMode(mode);
  // Reads the mode back from the view, so the remembered value matches what is displayed. Without
  // a view the requested mode is kept, and CreatePatternSide applies it later.
  patternViewMode = textureView != nullptr ? textureView->Mode() : mode;
  FormResize(this);
}

void TFormBrush::ViewPatternPreviewItemClick() {
  patternPreview = !patternPreview;
  UpdatePatternPanel();
}

// ---- Creation, layout, drawing and the mouse ----

void TFormBrush::CreatePatternSide() {
  PanelPattern = new QWidget(this);
  ComboBoxPattern = new QComboBox(PanelPattern);
  ComboBoxPattern->setMaxVisibleItems(20);
  ComboBoxPattern->setFocusPolicy(Qt::NoFocus);
  PaintBoxPattern = new velmio::SurfaceWidget(PanelPattern);
  shim::OnSelect(ComboBoxPattern, [this] { ComboBoxPatternSelect(); });
  shim::OnMouse(PaintBoxPattern, {[this](int, int) { PaintBoxPatternMouseDown(); },
                                  [this](int, int) { PaintBoxPatternMouseMove(); }, nullptr});
  BuildPatternMenus();
  textureView = std::make_unique<kelm::CDizovTextureView>();
  // The view gets the address of textures, so that member is refilled in place by the listings and
  // must outlive the view's use of it.
  textureView->Initialize(bar_.get(), MenuHeight() + PatternPanelHeight(), &textures);
  textureView->SetMode(patternViewMode);
  patternViewMode = textureView->Mode();
  const std::wstring root = PatternRoot();
  // Only the root is made here; ListUpTextureFolder(true) then adds the default folders if it is
  // empty.
  if (!root.empty() && !kelm::IsFolderExists(root)) kelm::NCreateDir(root);
  ListUpTextureFolder(true);
  ListUpTexture(0);
  ComboBoxPattern->setCurrentIndex(patternFolders.empty() ? -1 : 0);
  hookPattern.Set(this, ComboBoxPattern, shim::CHookMessage::kWheel | shim::CHookMessage::kKeyDown | shim::CHookMessage::kKeyUp);
  ShowPatternSide(windowMode == 1);
}

// Swaps the two pairs of menus and the panel but does not change windowMode, which the caller must
// keep in step. Before CreatePatternSide has run it does nothing.
void TFormBrush::ShowPatternSide(bool on) {
  if (PanelPattern == nullptr) return;
  PanelPattern->setVisible(on);
  PatternItem->menuAction()->setVisible(on);
  ViewPatternItem->menuAction()->setVisible(on);
  BrushItem->menuAction()->setVisible(!on);
  ViewItem->menuAction()->setVisible(!on);
  // The list box serves both modes, so it stays visible while its surface changes.
  ListBox->setVisible(true);
}

void TFormBrush::PatternResize() {
  if (textureView == nullptr) return;
  const int barWidth = ScrollBarY->sizeHint().width();
  const int panel = PatternPanelHeight();
  const int top = MenuHeight() + panel;
  // Sizes are held at 1 or more, so a window smaller than its panel and bar does not give the view
  // an empty or negative surface.
  const int width = std::max(1, ClientWidth() - barWidth);
  const int height = std::max(1, ClientHeight() - top);
  PanelPattern->setGeometry(0, MenuHeight(), ClientWidth(), panel);
  ComboBoxPattern->setGeometry(0, 0, ClientWidth(), kPatternComboHeight);
  // If MagInt leaves the numbers unchanged, the shown panel gives 90 - 24 = 66 and the hidden one
  // 24 - 24 = 0, raised to 1.
  const int previewHeight = std::max(1, panel - kelm::CDizov::MagInt(kPatternPanelHidden));
  PaintBoxPattern->setGeometry(0, kelm::CDizov::MagInt(kPatternPanelHidden), width, previewHeight);
  PaintBoxPattern->setVisible(patternPreview);
  ScrollBarY->setGeometry(ClientWidth() - barWidth, top, barWidth, height);
  // The view is given its top and sizes before PatternUpdateView takes its surfaces; the scroll
  // bar is brought up to date last, for the finished layout.
  textureView->Initialize(top, &textures);
  textureView->OnResize(width, height, width, previewHeight);
  PatternUpdateView();
  textureView->UpdateScrollbar();
}

void TFormBrush::PatternUpdateView() {
  if (textureView == nullptr) return;
  textureView->UpdateView();
  kelm::CImageViewWin32& list = textureView->ListSurface();
  // The widgets are given pointers to surfaces that the view owns, so these are set again on every
  // update and the view must outlive their use.
  ListBox->SetSurface(&list);
  ListBox->setGeometry(0, textureView->Top(), list.Width(), list.Height());
  ListBox->update();
  PaintBoxPattern->SetSurface(&textureView->PreviewSurface());
  PaintBoxPattern->update();
}

void TFormBrush::PatternMouseDown(int x, int y) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const kelm::CDizovTextureViewEvent e = textureView->OnMouseDown(x, y, buttonType);
  // The wait cursor ends before the event is handled, because pressing the active pattern opens
  // its properties, which should not appear under a wait cursor.
  kelm::EndWaitCursor(cursor);
  if (e.kind == kelm::CDizovTextureViewEvent::KIND_PRESSED_ACTIVE) {
    PropPopupTexture();
  } else if (e.kind == kelm::CDizovTextureViewEvent::KIND_SELECTED) {
    const kelm::TCursorHandle again = kelm::BeginWaitCursor();
    textureView->UpdateTexturePreview();
    UpdateView();
    UpdateControl();
    kelm::EndWaitCursor(again);
  }
  // Stored after the press has been handled, so that returning to this folder restores the new
  // selection.
  UpdatePatternListState();
  UpdateTextureCursor();
  UpdateView();
}

void TFormBrush::PatternMouseMove(int x, int y) {
  textureView->OnMouseMove(x, y, buttonType);
  UpdateView();
  UpdateControl();
}

void TFormBrush::PatternMouseUp(int x, int y) {
  textureView->OnMouseUp(x, y, buttonType);
  UpdateView();
}

void TFormBrush::DropPatternFiles(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    kelm::CImage32 image;
    // Files are taken one at a time: one that cannot be opened is skipped and the rest still go
    // in. The preview and layout are refreshed once, after the last file.
    if (OpenImage(&image, path)) AddTexture(&image, path);
  }
  if (textureView != nullptr) textureView->UpdateTexturePreview();
  FormResize(this);
}
