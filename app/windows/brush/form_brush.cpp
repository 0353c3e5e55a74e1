/*
 * Runs the window that shows the brush and eraser lists or, for selection and stamp tools, the
 * patterns. The lists, their groups, chosen index and scroll position live in the window, and the
 * list view works on them through pointers; SetBrushView points it at the other set. FormCreate
 * makes the list view, so many handlers return early until it has run. A pick moves the index,
 * after which SetCurrentBrush hands the brush to the drawing control, the brush settings window
 * and the active document's view. UpdateView redraws the side that windowMode selects.
 */
#include "app/windows/brush/form_brush.h"

#include <QEnterEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/windows/form_resource.h"
#include "app/windows/form_toolbar.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "app/translation/translate_tools.h"
#include "dizov/brush/brush_program.h"
#include "dizov/file/brush_resource_files.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/file.h"
#include "kelm/base/filepath.h"
#include "kelm/stroke/brush_preset.h"
#include "kelm/ui/scroll_helpers.h"
#include "platform/cursors.h"
#include "platform/scroll_bar_qt.h"
#include "platform/surface_widget.h"

namespace {

constexpr const char* kBrushSection = "BrushWindow";
// Sizes before scaling; users pass them through MagInt. The preview is 64 high in a panel of 70,
// which leaves a strip of 6 below it.
constexpr int kPanelBrushHeight = 70;
constexpr int kPreviewWidth = 193, kPreviewHeight = 64;

// The built-in brush list: a preset, the text of its name (a second text after a space, or
// " 2"), and the tip it needs (-1 none).
struct BrushWinEntry {
  // Function that fills in a freshly added brush and gives it its name; InitBrush calls it last.
  kelm::CDizovBrushPreset::TPreset preset;
  // Row number for BrushStr, looked up when the list is built, so the brush gets its name in the
  // language of that moment.
  int name;
  bool second;  // " 2" after the name
  // Index into kelm::kBuiltinTips. A value of 0 or more makes InitBrush write that tip file before
  // it adds the brush.
  int tip;
};

using P = kelm::CDizovBrushPreset;
// The order here is the order in a new list. The entry {P::SetEdge2, 5, true, -1}, for instance,
// becomes a brush named BrushStr(5) followed by " 2", with no tip file.
const BrushWinEntry kBrushWinEntries[] = {
    {P::SetPen, 0, false, -1},           {P::SetPenFade, 1, false, -1},
    {P::SetPencil, 2, false, -1},        {P::SetPencil2, 52, false, -1},
    {P::SetPencil3, 53, false, -1},      {P::SetEraser, 8, false, -1},
    {P::SetAir, 3, false, -1},           {P::SetWater, 4, false, -1},
    {P::SetWater2, 54, false, -1},       {P::SetEdge, 5, false, -1},
    {P::SetEdge2, 5, true, -1},          {P::SetBlur, 6, false, -1},
    {P::SetFinger, 7, false, -1},        {P::SetMix, 50, false, -1},
    {P::SetMix2, 50, true, -1},          {P::SetBitmapHira, 62, false, 0},
    {P::SetBitmapFlower, 61, false, 1},  {P::SetBitmapLeaf, 63, false, 2},
    {P::SetBitmapLeaf2, 64, false, 3},   {P::SetBitmapParticle, 65, false, 4},
    {P::SetBitmapArrow, 60, false, 5},   {P::SetBitmapRamen, 66, false, 6},
    {P::SetBitmapStalk, 67, false, 7},   {P::SetBitmapStalk2, 68, false, 8},
    {P::SetBitmapStalk3, 69, false, 9},  {P::SetBitmapStar, 70, false, 10},
    {P::SetBitmapStar2, 71, false, 11},  {P::SetBitmapStar3, 72, false, 12},
};
// The script brushes' names, in the order of the built-in scripts.
constexpr int kBrushWinScriptNames[kelm::kBuiltinScriptCount] = {30, 31, 32, 33, 34, 35, 37, 38, 39, 40, 41, 42};

// Must stay in rising order: ResizeSize takes the next entry as the larger size and the one before
// as the smaller.
constexpr double kBrushWinSizes[] = {1,   2,   3,   4,   5,   6,   7,    8,    9,    10,   12,   15,   20,   30,  40,
                                     50,  70,  100, 150, 200, 250, 300,  400,  500,  700,  1000, 1200, 1500, 1700, 2000};

TMDIChild* BrushWinActive() { return MainForm != nullptr ? MainForm->AC() : nullptr; }

std::wstring BrushWinSettings() { return MainForm != nullptr ? MainForm->SettingFolder : std::wstring(); }

// A file name that stays inside its folder: no separator, no parent step, not empty.
bool BrushWinBareName(const std::wstring& name) {
  return !name.empty() && name != L"." && name != L".." && name.find_first_of(L"/\\") == std::wstring::npos;
}

// Brings an index read from a file into the list's range. With three brushes, 7 becomes 2 and -1
// becomes 0; an empty list gives -1, which CurrentBrush answers with null.
void BrushWinClamp(std::vector<kelm::CBrushInfo>& list, int& index) {
  if (list.empty()) {
    index = -1;
  } else {
    index = std::clamp(index, 0, int(list.size()) - 1);
  }
}

}  // namespace

TFormBrush* FormBrush = nullptr;

// Builds the widgets and connections but loads nothing. The list view comes later, in FormCreate,
// so the signal handlers set up here have to cope with a null listView.
TFormBrush::TFormBrush(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsSizeToolWin, shim::biSystemMenu);
  setWindowTitle(QStringLiteral("ブラシ"));
  PanelBrush = new QWidget(this);
  PaintBoxBrush = new velmio::SurfaceWidget(PanelBrush);
  ListBox = new velmio::SurfaceWidget(this);
  // The window takes the panel's mouse events in its own client coordinates.
  ListBox->setAttribute(Qt::WA_TransparentForMouseEvents);
  PaintBoxBrush->setAttribute(Qt::WA_TransparentForMouseEvents);
  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setEnabled(false);
  ScrollBarY->setFocusPolicy(Qt::NoFocus);
  bar_ = std::make_unique<velmio::ScrollBarQt>(ScrollBarY);
  // The bar serves both modes, so its value is stored for whichever list is on show. During a mode
  // switch UpdateView returns at once, and nothing is drawn half switched.
  QObject::connect(ScrollBarY, &QScrollBar::valueChanged, this, [this] {
    if (listView != nullptr && windowMode == 0) listView->SaveScrollPos();
    if (windowMode == 1) UpdatePatternListState();
    UpdateView();
  });
  Timer = new QTimer(this);
  Timer->setInterval(100);
  QObject::connect(Timer, &QTimer::timeout, this, [this] { TimerTimer(); });
  // Without tracking, Qt reports moves only while a button is held, and the hover handling in
  // FormMouseMove would not run.
  setMouseTracking(true);
  setAcceptDrops(true);
  BuildMenus();
}

TFormBrush::~TFormBrush() {
  // The surfaces that UpdateView hands out belong to the list view. Members are destroyed before
  // the QWidget base deletes the child widgets, so the widgets must let go of the surfaces first.
  ListBox->SetSurface(nullptr);
  PaintBoxBrush->SetSurface(nullptr);
  // The editing state must not keep a brush of the lists that go with this window.
  kelm::CDizovControl* control = kelm::AM()->control;
  const kelm::CBrushInfo* current = control->brushStroke.Info();
  for (const std::vector<kelm::CBrushInfo>* list : {&brushList, &eraserList}) {
    // The address range test tells whether the current brush is an element of this list without
    // reading the brush. A brush held elsewhere, such as the control's own brushInfo, is left in
    // place.
    if (current != nullptr && !list->empty() && current >= list->data() && current < list->data() + list->size()) {
      control->SetBrushInfo(nullptr);
    }
  }
}

// Zero when the preview is off, so the panel takes up no height.
int TFormBrush::PreviewHeight() const { return brushPreview ? kelm::CDizov::MagInt(kPanelBrushHeight) : 0; }

void TFormBrush::FormCreate(shim::TObject*) {
  // The built-in sizes go in first, so that the list is filled even when there is no settings
  // folder and OpenBrushSizeFile returns early.
  InitSizeList(sizeList);
  OpenBrushSizeFile();
  brushPreview = true;
  patternPreview = true;
  setAttribute(Qt::WA_InputMethodEnabled, false);
  listView = std::make_unique<kelm::CDizovBrushListView>();
  // The view receives pointers to this window's own lists, index and scroll position, so a choice
  // made in the view is what CurrentBrush sees. The lists may still be filled afterwards, as
  // happens below.
  listView->Initialize(bar_.get(), ListTop(), &brushList, &brushGroups, &brushIndex, &brushScroll);
  eraserShown_ = false;

  if (FormResource != nullptr && !FormResource->ImageGear12.isNull()) {
    velmio::GetDCImage(FormResource->ImageGear12, &gearIcon);
    TFormToolbar::MakeAlphaImage(gearIcon);
    kelm::CDizov::ApplyUIMag(&gearIcon, 1.0);
  }
  listView->SetIconGear(&gearIcon);

  const kelm::CConfigFile* config = ToolFormConfig();
  if (LoadToolFormPlace(this, kBrushSection, true, &ShownFlag)) {
    kelm::ConfigGetNum(*config, kBrushSection, "PatternViewMode", patternViewMode);
    kelm::ConfigGetBool(*config, kBrushSection, "BrushPreview", brushPreview);
    kelm::ConfigGetBool(*config, kBrushSection, "PatternPreview", patternPreview);
    // A saved place without a list type is from before the thumbnail default.
    int32_t listType = 1;
    kelm::ConfigGetNum(*config, kBrushSection, "BrushListType2", listType);
    listView->SetViewMode(listType);
    // Top and preview switch are handed over again, because the view was initialized before the
    // saved settings were read.
    listView->SetTop(ListTop());
    listView->SetPreviewEnabled(brushPreview);
  } else {
    InitWindowPos();
  }

  const std::wstring settings = BrushWinSettings();
  if (!settings.empty()) {
    const std::wstring folders[3] = {BrushScriptFolder(), BrushBitmapFolder(), settings + L"brush_texture/"};
    for (const std::wstring& f : folders) {
      // The error_code form of create_directories reports failure without throwing, so a folder
      // that cannot be made does not stop the window from opening.
      std::error_code ec;
      if (!kelm::IsFolderExists(f)) std::filesystem::create_directories(std::filesystem::path(f), ec);
    }
    kelm::CDizovFolder::SetBrushScript(folders[0]);
    kelm::CDizovFolder::SetBrushBitmap(folders[1]);
    kelm::CDizovFolder::SetBrushTexture(folders[2]);
    kelm::CDizovBrushProgram::SetScriptFolder(folders[0]);
  }
  // Comes after the folders are made and announced: when no saved list can be opened, the built-in
  // lists are created, which writes tip and script files under the settings folder.
  OpenBrushFile();
  CreatePatternSide();
  listView->UpdateScrollbar();
  PaintHandler = true;
  FormResize(this);
  // Started last, once the list view and the lists that its ticks work on are ready.
  Timer->start();
}

void TFormBrush::InitWindowPos() {
  ShowPlaced();
  const int width = kelm::CDizov::MagInt(212), height = kelm::CDizov::MagInt(220);
  if (FormObject != nullptr) {
    // Places the window directly above FormObject. If the scaled height is 220 and FormObject's
    // top is at 500, this window's top is 280 and the two edges meet.
    SetBounds(FormObject->Left(), FormObject->Top() - height, width, height);
  } else {
    SetBounds(Left(), Top(), width, height);
  }
}

void TFormBrush::SaveConfig() {
  SavePlace(kBrushSection, true);
  kelm::CConfigFile* config = ToolFormConfig();
  if (config == nullptr) return;
  // Once a texture view exists it holds the mode in use, so the member is refreshed from it before
  // saving. Without one, the member's own value is written.
  if (textureView != nullptr) patternViewMode = textureView->Mode();
  kelm::ConfigSetNum(*config, kBrushSection, "PatternViewMode", patternViewMode);
  kelm::ConfigSetBool(*config, kBrushSection, "BrushPreview", brushPreview);
  kelm::ConfigSetBool(*config, kBrushSection, "PatternPreview", patternPreview);
  kelm::ConfigSetNum(*config, kBrushSection, "BrushListType2", listView != nullptr ? listView->ViewMode() : 0);
}

void TFormBrush::Translate() {
  translation::TranslateBrush();
}

void TFormBrush::UpdateCaption() {
  setWindowTitle(QString::fromStdWString(BrushStr(windowMode == 0 ? 17 : 18)));
}

// While the pointer is over a brush row the title is left alone; the plain caption returns when no
// row is hovered.
void TFormBrush::UpdateControl() {
  if (windowMode == 0 && (listView == nullptr || listView->HoverIndex() < 0)) UpdateCaption();
}

// ---- Files ----

std::wstring TFormBrush::BrushFilePath() const { return BrushWinSettings() + L"brush.xml"; }
// The name is joined on without a separator, so the settings folder has to end with one. With no
// settings folder the result would be a bare relative name, which is why the open and save methods
// test for that first.
std::wstring TFormBrush::EraserFilePath() const { return BrushWinSettings() + L"eraser.xml"; }
std::wstring TFormBrush::BrushSizeFilePath() const { return BrushWinSettings() + L"brush_size.xml"; }
std::wstring TFormBrush::BrushBitmapFolder() const { return BrushWinSettings() + L"brush_bitmap/"; }
std::wstring TFormBrush::BrushScriptFolder() const { return BrushWinSettings() + L"brush_script/"; }

bool TFormBrush::OpenBrushFile(std::vector<kelm::CBrushInfo>& list, std::vector<kelm::CBrushListGroup>& groups,
                               const std::wstring& path, int* index, int* scroll) {
  return kelm::CDizovFileBrush::OpenList(path, list, groups, index, scroll);
}

bool TFormBrush::SaveBrushFile(const std::vector<kelm::CBrushInfo>& list,
                               const std::vector<kelm::CBrushListGroup>& groups, const std::wstring& path, int index,
                               int scroll) {
  // An empty list is stored by deleting its file. std::filesystem::remove does not treat an absent
  // file as an error, and the result here is true either way.
  if (list.empty()) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(path), ec);
    return true;
  }
  kelm::CDizovFileBrush::SaveList(path, list, groups, index, scroll);
  return true;
}

void TFormBrush::OpenBrushFile() {
  if (BrushWinSettings().empty()) return;
  // The loops below point the first stroke of each brush at this shared material, for loaded and
  // built-in brushes alike. A brush added to a list later needs the same step.
  kelm::CStrokeMaterialMulti* material = &kelm::AM()->control->brushResource.materials[0];
  if (!OpenBrushFile(brushList, brushGroups, BrushFilePath(), &brushIndex, &brushScroll)) InitBrush(brushList);
  // The index comes from the file and may not fit the list that was read, so it is clamped before
  // use.
  BrushWinClamp(brushList, brushIndex);
  for (kelm::CBrushInfo& b : brushList) b.unified.stroke[0].SetMaterial(material);
  if (!OpenBrushFile(eraserList, eraserGroups, EraserFilePath(), &eraserIndex, &eraserScroll)) InitEraser(eraserList);
  BrushWinClamp(eraserList, eraserIndex);
  for (kelm::CBrushInfo& b : eraserList) b.unified.stroke[0].SetMaterial(material);
}

void TFormBrush::SaveBrushFile() {
  if (BrushWinSettings().empty()) return;
  // Takes the bar's position into the shown list's scroll variable before it is written. In
  // pattern mode the bar belongs to the patterns and would give a wrong value.
  if (listView != nullptr && windowMode == 0) listView->SaveScrollPos();
  SaveBrushFile(brushList, brushGroups, BrushFilePath(), brushIndex, brushScroll);
  SaveBrushFile(eraserList, eraserGroups, EraserFilePath(), eraserIndex, eraserScroll);
}

void TFormBrush::OpenBrushSizeFile() {
  if (BrushWinSettings().empty()) return;
  const std::wstring path = BrushSizeFilePath();
  kelm::CDizovFileBrushSize::OpenList(path.c_str(), sizeList);
}

void TFormBrush::SaveBrushSizeFile() {
  if (BrushWinSettings().empty()) return;
  const std::wstring path = BrushSizeFilePath();
  kelm::CDizovFileBrushSize::SaveList(path.c_str(), sizeList);
}

void TFormBrush::InitSizeList(std::vector<double>& sizes) {
  sizes.assign(std::begin(kBrushWinSizes), std::end(kBrushWinSizes));
}

// The strict comparison keeps the first of two equally near sizes: with the built-in sizes, 11
// lies as far from 10 as from 12 and gives index 9, the entry 10. An empty list gives -1.
int TFormBrush::NearestBrushSizeIndex(double size) const {
  int best = -1;
  double distance = 99999;
  for (size_t i = 0; i < sizeList.size(); ++i) {
    const double d = std::abs(sizeList[i] - size);
    if (d < distance) {
      distance = d;
      best = int(i);
    }
  }
  return best;
}

// ---- Built-in lists ----

void TFormBrush::AddBmp(std::vector<kelm::CBrushInfo>& list, int tip) {
  // If the tip file cannot be written, no brush is added. InitBrush notices this from the
  // unchanged list size.
  if (!kelm::WriteBuiltinBrushFile(kelm::kBuiltinTips[tip], BrushWinSettings())) return;
  kelm::CBrushInfo b;
  b.unified.stroke[0].tips[0].SetFile(kelm::kBuiltinTips[tip].file);
  list.push_back(std::move(b));
}

void TFormBrush::AddBs(std::vector<kelm::CBrushInfo>& list, int script, const std::wstring& name) {
  if (!kelm::WriteBuiltinBrushFile(kelm::kBuiltinScripts[script], BrushWinSettings())) return;
  kelm::CBrushInfo b;
  kelm::MakeBuiltinScriptBrush(&b, kelm::kBuiltinScripts[script].file, name);
  list.push_back(std::move(b));
}

void TFormBrush::InitBrush(std::vector<kelm::CBrushInfo>& list) {
  for (const BrushWinEntry& e : kBrushWinEntries) {
    const std::wstring name = BrushStr(e.name) + (e.second ? L" 2" : L"");
    if (e.tip >= 0) {
      const size_t before = list.size();
      AddBmp(list, e.tip);
      // Without a new entry, list.back() would be the previous brush, and the preset would
      // overwrite it.
      if (list.size() == before) continue;
    } else {
      list.emplace_back();
    }
    e.preset(&list.back(), name);
  }
  // The script brushes follow the presets. kBrushWinScriptNames runs parallel to kBuiltinScripts,
  // so inserting a script means inserting its name row at the same index.
  for (int i = 0; i < kelm::kBuiltinScriptCount; ++i) AddBs(list, i, BrushStr(kBrushWinScriptNames[i]));
}

void TFormBrush::InitEraser(std::vector<kelm::CBrushInfo>& list) {
  struct Eraser {
    double size;
    bool soft;
  };
  // Two hard erasers of size 20 and 100, then two soft ones of 40 and 150. The soft ones get
  // BrushStr(51) added to the name, which tells the two kinds apart in the list.
  const Eraser erasers[] = {{20, false}, {100, false}, {40, true}, {150, true}};
  for (const Eraser& e : erasers) {
    kelm::CBrushInfo b;
    b.SetEraser();
    b.opacity = 1;
    b.name = e.soft ? BrushStr(8) + L" " + BrushStr(51) : BrushStr(8);
    b.SetStatus(e.size, true, e.soft, e.soft ? 0.6 : 0.0);
    b.SetSize(e.size, true);
    b.unified.stroke[0].tips[0].softEdge = e.soft;
    list.push_back(std::move(b));
  }
}

std::wstring TFormBrush::ImportBrushMaterial(const std::wstring& source, std::wstring* fileName) const {
  // The target's name can differ from the source's, so fileName is filled from the target below; a
  // brush must name the copied file. copy_file is called without an overwrite option and fails if
  // the target exists.
  const std::wstring target = kelm::NoDuplicatePath(BrushBitmapFolder() + kelm::GetFileName(source));
  std::error_code ec;
  // A failed copy must add no brush: a brush naming a tip that is not there draws nothing.
  if (!std::filesystem::copy_file(std::filesystem::path(source), std::filesystem::path(target), ec) || ec) {
    if (fileName != nullptr) fileName->clear();
    return std::wstring();
  }
  if (fileName != nullptr) *fileName = kelm::GetFileName(target);
  return target;
}

// Deletes from disk the files used by one brush of the shown list. It has to run while that brush
// is still in the list, because the count of users includes the brush itself and a file goes when
// that count is exactly 1.
void TFormBrush::RemoveMaterialAndScript(int index) {
  std::vector<kelm::CBrushInfo>& shown = eraserShown_ ? eraserList : brushList;
  if (index < 0 || index >= int(shown.size())) return;
  const kelm::CBrushInfo& b = shown[size_t(index)];
  // Material is shared by file name between both lists: it goes only with its last user.
  const auto users = [this](auto uses) {
    int n = 0;
    for (const std::vector<kelm::CBrushInfo>* list : {&brushList, &eraserList})
      for (const kelm::CBrushInfo& other : *list) n += uses(other) ? 1 : 0;
    return n;
  };
  std::error_code ec;
  if (b.IsProgram()) {
    const std::wstring script = b.property.scriptFile;
    // A name with a separator or a parent step could point outside the folder, and an empty one
    // would name the folder itself; in these cases nothing is deleted.
    if (BrushWinBareName(script) && users([&](const kelm::CBrushInfo& o) { return o.IsProgram() && o.ScriptUsing(script); }) == 1) {
      std::filesystem::remove(std::filesystem::path(kelm::CDizovFolder::GetBrushScript() + script), ec);
    }
  }
  // A separate test rather than an else, so both the script and the tip are considered for the
  // same brush.
  if (b.UseBitmapFile()) {
    const std::wstring tip = b.unified.stroke[0].tips[0].File();
    if (BrushWinBareName(tip) &&
        users([&](const kelm::CBrushInfo& o) { return o.UseBitmapFile() && o.unified.stroke[0].tips[0].File() == tip; }) == 1) {
      std::filesystem::remove(std::filesystem::path(BrushBitmapFolder() + tip), ec);
    }
  }
}

// ---- The current brush ----

kelm::CBrushInfo* TFormBrush::CurrentBrush() {
  // The result points into the vector, so it goes stale when the list grows, shrinks or is
  // reordered. Call this again after such a change instead of keeping the pointer.
  std::vector<kelm::CBrushInfo>& list = eraserShown_ ? eraserList : brushList;
  const int index = eraserShown_ ? eraserIndex : brushIndex;
  if (index < 0 || index >= int(list.size())) return nullptr;
  return &list[size_t(index)];
}

void TFormBrush::SetCurrentBrush(bool repaint) {
  kelm::CorvanManager* manager = kelm::AM();
  kelm::CBrushInfo* brush = CurrentBrush();
  if (brush == nullptr) {
    // With nothing chosen, the control falls back on its own brushInfo, so it does not keep
    // pointing at a brush that may have left the list.
    manager->control->SetBrushInfo(&manager->control->brushInfo);
  } else {
    manager->SetBrushInfo(brush);
    manager->control->brushResource.LoadBrushFiles(brush);
  }
  if (FormBrushControl != nullptr) {
    FormBrushControl->InitBrush();
    FormBrushControl->UpdateView();
    FormBrushControl->UpdateCaption(0);
  }
  // The layout pass also redraws the stroke preview, which has to show the newly chosen brush.
  FormResize(this);
  if (TMDIChild* w = BrushWinActive(); w != nullptr && w->ac != nullptr && w->ac->View() != nullptr) {
    // The view receives null when no brush is chosen, unlike the control above.
    w->ac->View()->SetCurrentBrush(brush);
    if (repaint) w->UpdateView();
  }
  if (FormControl != nullptr) FormControl->EnableDisable();
}

void TFormBrush::SetBrushView(int view) {
  if ((view != 0 && view != 1) || listView == nullptr) return;
  // The bar still shows the outgoing list, so its position must be stored before Initialize ties
  // the view to the other list's scroll variable.
  if (windowMode == 0) listView->SaveScrollPos();
  // This flag and the list given to the view must change together, since CurrentBrush picks its
  // list by the flag. The brush in use does not change here; that takes a call to SetCurrentBrush.
  eraserShown_ = view == 1;
  if (eraserShown_) {
    listView->Initialize(bar_.get(), ListTop(), &eraserList, &eraserGroups, &eraserIndex, &eraserScroll);
  } else {
    listView->Initialize(bar_.get(), ListTop(), &brushList, &brushGroups, &brushIndex, &brushScroll);
  }
}

void TFormBrush::ChangeMode() {
  const kelm::CorvanManager* manager = kelm::AM();
  const bool pen = manager->system->selectPenMode;
  // Selection tools and the brush stamp show the patterns, except in select pen mode, where the
  // brush list is needed. Tools of neither kind keep the present mode and just get a new layout.
  if ((manager->tool->IsSelect() || manager->tool->IsBrushStamp()) && !pen) {
    ChangeMode(1);
  } else if (manager->tool->IsBrush() || pen) {
    ChangeMode(0);
  } else {
    FormResize(this);
  }
}

void TFormBrush::ChangeMode(int mode) {
  // Worked out before windowMode changes, because afterwards a real switch could not be told from
  // a repeated call.
  const bool toPatterns = mode == 1 && windowMode != 1;
  if (mode != windowMode) {
    // Moving the bar further down sends valueChanged while windowMode still holds the old mode.
    // With this flag set, the UpdateView in that handler returns without drawing.
    switchingMode = true;
    // The brush list's position is put aside here and put back in the bar when mode 0 returns.
    if (windowMode == 0) savedBrushScroll = ScrollBarY->value();
    PanelBrush->setVisible(mode == 0 && brushPreview);
    ShowPatternSide(mode == 1);
    if (mode == 0) bar_->SetPosition(savedBrushScroll);
    switchingMode = false;
    windowMode = mode;
    UpdateCaption();
  }
  FormResize(this);
  // The pattern list comes back where its folder was left, not at the brush list's position
  // (which the next scroll event would otherwise store as the folder's).
  if (toPatterns && textureView != nullptr) {
    kelm::ForceSetScrollBar(bar_.get(), patternListState.Restore(ComboBoxPattern->currentIndex()).second);
    UpdateView();
  }
}

bool TFormBrush::ResizeSize(bool larger) {
  kelm::CBrushInfo* brush = CurrentBrush();
  if (brush == nullptr || sizeList.empty()) return false;
  // Starts from the nearest listed size and moves on only if that does not already lie in the
  // wanted direction. With the built-in sizes, a brush of 14 is nearest to 15: larger gives 15,
  // smaller gives 12. From exactly 15 the results are 20 and 12.
  const int n = NearestBrushSizeIndex(brush->size);
  const double c = sizeList[size_t(n)];
  double size = c;
  if (larger && c <= brush->size && n + 1 < int(sizeList.size())) size = sizeList[size_t(n + 1)];
  if (!larger && c >= brush->size && n > 0) size = sizeList[size_t(n - 1)];
  brush->size = size;
  brush->ForceSize();
  return true;
}

void TFormBrush::OnLargeSize() {
  if (!ResizeSize(true)) return;
  SetCurrentBrush(true);
  FormResize(this);
}

void TFormBrush::OnSmallSize() {
  if (!ResizeSize(false)) return;
  SetCurrentBrush(true);
  FormResize(this);
}

void TFormBrush::PickIndex(int index) {
  // -1 means there is no brush to move to, so the present choice stays.
  if (index == -1) return;
  // The active index has to move first, because SetCurrentBrush finds its brush through that
  // index.
  listView->SetActiveIndex(index);
  SetCurrentBrush(true);
  UpdateView();
}

void TFormBrush::OnNextBrush() {
  if (listView != nullptr) PickIndex(listView->NextIndex());
}

void TFormBrush::OnPrevBrush() {
  if (listView != nullptr) PickIndex(listView->PrevIndex());
}

// ---- Drawing and layout ----

void TFormBrush::FormResize(shim::TObject*) {
  // A resize can only be laid out once FormCreate has made the list view.
  if (listView == nullptr) return;
  const int barWidth = ScrollBarY->sizeHint().width();
  // In pattern mode the preview panel is hidden, so the content begins right under the menu.
  const int top = windowMode == 0 ? ListTop() : MenuHeight();
  // At least one pixel, so that a very narrow window does not lead to a zero or negative size.
  const int width = std::max(1, ClientWidth() - barWidth);
  const int height = std::max(1, ClientHeight() - top);
  ScrollBarY->setGeometry(ClientWidth() - barWidth, top, barWidth, height);
  MainMenu->setGeometry(0, 0, ClientWidth(), MenuHeight());
  PanelBrush->setGeometry(0, MenuHeight(), width, PreviewHeight());
  PanelBrush->setVisible(windowMode == 0 && brushPreview);
  const int pw = std::max(1, std::min(kelm::CDizov::MagInt(kPreviewWidth), width));
  const int ph = kelm::CDizov::MagInt(kPreviewHeight);
  PaintBoxBrush->setGeometry(0, 0, pw, ph);
  // The pattern side has a layout of its own; the rest of this method concerns the brush list.
  if (windowMode != 0) {
    PatternResize();
    return;
  }
  listView->SetTop(top);
  listView->OnResize(width, height, pw, ph);
  // A hidden window draws its stroke preview when shown (FormShow): at start-up it is sized
  // before anyone can see it.
  if (brushPreview && isVisible()) listView->UpdateBrushPreview();
  UpdateView();
  listView->UpdateScrollbar();
}

void TFormBrush::FormShow(shim::TObject*) {
  // The preview panel shows in brush mode alone, so there is nothing to draw for the patterns or
  // with the preview switched off.
  if (listView == nullptr || windowMode != 0 || !brushPreview) return;
  listView->UpdateBrushPreview();
  PaintBoxBrush->update();
}

void TFormBrush::UpdateView() {
  if (listView == nullptr || switchingMode) return;
  const int grey = kelm::CDizov::DarkMode() ? 220 : 128;
  // The gear is recoloured in place on each redraw, so it follows a change of dark mode: a light
  // grey of 220 on dark, 128 otherwise.
  TFormToolbar::SetRGB(gearIcon, grey, grey, grey);
  if (windowMode == 0) {
    listView->UpdateView(false);
    kelm::CImageViewWin32& list = listView->ListSurface();
    // Surface and geometry are set again after each redraw, since the list's size may have changed
    // with the window or the layout.
    ListBox->SetSurface(&list);
    ListBox->setGeometry(0, listView->Top(), list.Width(), list.Height());
    ListBox->update();
    if (brushPreview) {
      PaintBoxBrush->SetSurface(&listView->PreviewSurface());
      PaintBoxBrush->update();
    }
  } else {
    PatternUpdateView();
  }
  UpdateControl();
}

void TFormBrush::FormPaint(shim::TObject*) { UpdateView(); }

void TFormBrush::ClearBrushCache() {
  if (listView != nullptr) listView->ClearThumbCache(kelm::AM()->control->BrushInfo());
}

// ---- Mouse ----

void TFormBrush::FormMouseDown(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  // The click is dropped when EndFloating returns false.
  if (MainForm != nullptr && !MainForm->EndFloating()) return;
  if (TMDIChild* w = BrushWinActive(); (w != nullptr && w->EditDisabled()) || listView == nullptr) return;
  // Clicks on the preview stay with the preview: the left button acts on it, and other buttons do
  // nothing rather than reach the list.
  if (windowMode == 0 && OnPreviewBox(X, Y)) {
    if (Button == shim::mbLeft) PaintBoxBrushMouseDown();
    return;
  }
  // Any button other than the right one counts as left. The value is kept because the move and
  // release handlers pass it to the list view.
  buttonType = Button == shim::mbRight ? kelm::BUTTON_RIGHT : kelm::BUTTON_LEFT;
  if (windowMode == 0) AfterListPress(listView->OnMouseDown(X, Y, buttonType));
  if (windowMode == 1 && textureView != nullptr) PatternMouseDown(X, Y);
  UpdateView();
}

void TFormBrush::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  if (listView == nullptr) return;
  if (windowMode == 0) listView->OnMouseMove(X, Y, buttonType);
  if (windowMode == 1 && textureView != nullptr) PatternMouseMove(X, Y);
  if (windowMode == 0 && OnPreviewBox(X, Y)) {
    PaintBoxBrushMouseMove();
  } else {
    // Takes back the cursor of the preview box once the pointer has left it.
    unsetCursor();
  }
  UpdateView();
  UpdateControl();
  // Notes that the pointer has been in the window, so that CheckCursorInside knows there may be a
  // hover mark to clear.
  cursorInside = true;
}

void TFormBrush::FormMouseUp(shim::TObject*, shim::TMouseButton Button, shim::TShiftState, int X, int Y) {
  if (listView == nullptr) return;
  if (windowMode == 0) {
    const kelm::CDizovBrushListView::TMouseResult r = listView->OnMouseUp(X, Y, buttonType);
    AfterListPress(r);
    // A left release on a row's gear opens the brush properties. A right release calls GroupPopup
    // whatever the list view returned.
    if (Button == shim::mbLeft && r.first == kelm::CDizovBrushListView::CODE_GEAR) {
      PropPopupBrush();
    } else if (Button == shim::mbRight) {
      GroupPopup(X, Y);
    }
  } else if (windowMode == 1 && textureView != nullptr) {
    PatternMouseUp(X, Y);
  }
  UpdateView();
}

// A press or release that picked a row makes its brush current.
void TFormBrush::AfterListPress(const kelm::CDizovBrushListView::TMouseResult& r) {
  if (r.first != kelm::CDizovBrushListView::CODE_SELECTED) return;
  SetCurrentBrush(true);
  UpdateView();
  UpdateControl();
}

void TFormBrush::FormDblClick(shim::TObject*) {
  if (listView == nullptr || windowMode != 0) return;
  listView->OnDoubleClick();
  // The event carries no position, so the pointer's place is read from the screen and turned into
  // window coordinates. A double click on a group row does not open the properties.
  const QPoint p = mapFromGlobal(kelm::CursorPos());
  bool onGroup = false;
  if (listView->GetIndex(p.x(), p.y(), onGroup) >= 0 && !onGroup) PropPopupBrush();
}

void TFormBrush::WheelBy(int rows, bool& Handled) {
  // Handled is left untouched when there is nothing to scroll, so the caller can see that the
  // wheel was not used.
  if (listView == nullptr || !ScrollBarY->isEnabled()) return;
  const int row = windowMode == 1 ? kelm::CDizovTextureView::kRowHeight : listView->HL();
  // One step moves by one row of the list on show. At position 30 with rows of 40, a step up gives
  // -10, which becomes 0. The inner max keeps the upper bound from falling below 0, which
  // std::clamp does not allow.
  bar_->SetPosition(std::clamp(bar_->Position() + rows * row, 0, std::max(0, bar_->Max())));
  kelm::ForceScrollBar(bar_.get());
  UpdateView();
  Handled = true;
}

void TFormBrush::FormMouseWheelDown(shim::TObject*, shim::TShiftState, int, int, bool& Handled) { WheelBy(1, Handled); }

void TFormBrush::FormMouseWheelUp(shim::TObject*, shim::TShiftState, int, int, bool& Handled) { WheelBy(-1, Handled); }

void TFormBrush::TimerTimer() {
  // The timer ticks every 100 ms, but a redraw happens only when the list view reports that it has
  // something new.
  if (listView != nullptr && windowMode == 0 && listView->OnTimer()) UpdateView();
}

void TFormBrush::CheckCursorInside() {
  if (listView == nullptr) return;
  const QPoint p = mapFromGlobal(kelm::CursorPos());
  // The list's area in window coordinates; the menu and the preview above it count as outside.
  const QRect panel(0, listView->Top(), listView->ListSurface().Width(), listView->ListSurface().Height());
  const bool inside = panel.contains(p);
  // Acts on the change from inside to outside, so repeated calls with the pointer elsewhere do not
  // redraw. Row and group hover marks are both cleared before the redraw, or the old mark would be
  // drawn again.
  if (!inside && cursorInside) {
    listView->SetOnIndex(-1);
    listView->SetOnIndexGroup(-1);
    UpdateCaption();
    UpdateView();
  }
  cursorInside = inside;
}

void TFormBrush::enterEvent(QEnterEvent* event) {
  TToolForm::enterEvent(event);
  // Enter and leave use the same check, which goes by the pointer's real position and not by the
  // kind of event.
  CheckCursorInside();
}

void TFormBrush::leaveEvent(QEvent* event) {
  TToolForm::leaveEvent(event);
  CheckCursorInside();
}
