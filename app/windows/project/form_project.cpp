/*
 * Runs the project window: a panel of page thumbnails with a scroll bar and two menus, all working
 * on one CDizovProjectView that holds the project and its current page. The panel passes mouse
 * events to that view and receives finished images through a callback, which it paints later. Page
 * commands change the current page, save the project and redraw. EditPage opens a page's document
 * or makes one through the page dialog, while the export gathers its options and runs the pages as
 * a batch. FormCreate must run before the commands, because it creates the view they use.
 */
#include "app/windows/project/form_project.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "app/windows/project/form_page_add.h"
#include "app/windows/project/form_project_count.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "app/translation/translate_tools.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer_prop.h"
#include "kelm/base/config_file.h"
#include "kelm/base/filepath.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_view.h"
#include "kelm/win/folder_dialog.h"
#include "kelm/ui/project_export.h"
#include "kelm/ui/project_nombre.h"
#include "kelm/ui/project_output.h"
#include "kelm/ui/project_view.h"
#include "platform/scroll_bar_qt.h"
#include "platform/up_down.h"

TFormProject* FormProject = nullptr;

namespace {

using D = kelm::NDialog;

// Row heights in the order of the five View entries. BuildMenu and ManageItemClick pair them with
// the menu by index, and ThumbSizeAllowed accepts only these, so a change here needs the menu
// names and the loops over five to follow.
constexpr int kProjectThumbSizes[5] = {256, 200, 150, 110, 70};

// The panel's area: paints what the project view last showed and hands the pointer to it.
class ProjectPanelWidget : public QWidget {
 public:
  // With tracking on, moves arrive without a pressed button too, so the view can follow the
  // pointer.
  explicit ProjectPanelWidget(TFormProject* form) : QWidget(form), form_(form) { setMouseTracking(true); }

 protected:
  // Draws only the stored copy and does not ask the view for a new one. Doing so would end in
  // update() and schedule the next paint from within this one. Before the first Show the image is
  // null and just the background appears.
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!form_->PanelImage.isNull()) p.drawImage(form_->PanelX, form_->PanelY, form_->PanelImage);
  }
  // May come before FormCreate has made the view; FormResize checks for that.
  void resizeEvent(QResizeEvent*) override { form_->FormResize(form_); }
  void mousePressEvent(QMouseEvent* e) override {
    // A floating operation that cannot be ended swallows the press, so the selection stays as it
    // was.
    if (MainForm != nullptr && !MainForm->EndFloating()) return;
    // Middle gives 4, right 2, and the left or any other button 1. It is stored before the view
    // handles the press.
    form_->mouseButton = e->button() == Qt::MiddleButton ? 4 : e->button() == Qt::RightButton ? 2 : 1;
    const QPoint at = e->position().toPoint();
    // The view gets the position as a move first, so it knows the place of the press even when no
    // move event came before it.
    form_->projectView->OnMouseMove(at.x(), at.y());
    form_->projectView->OnMouseDown(Show(), at.x(), at.y());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    form_->projectView->OnMouseMove(at.x(), at.y());
    form_->UpdateView();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const QPoint at = e->position().toPoint();
    bool moved = false;
    // The view reports two things: flags for what the main window has to refresh, and whether the
    // release moved something. Only a move writes the project, so a plain click does not touch the
    // file.
    const int flags = form_->projectView->OnMouseUp(at.x(), at.y(), &moved);
    if (MainForm != nullptr && flags != 0) MainForm->FormUpdate(flags);
    if (moved) form_->SaveProject();
    form_->UpdateView();
  }
  // Replaces Qt's default, which would treat the second click as another press and send it through
  // mousePressEvent.
  void mouseDoubleClickEvent(QMouseEvent*) override { form_->FormDblClick(form_); }

 private:
  // Makes the callback the view calls with a finished image and its place. The QImage refers to
  // the view's own pixels, so it is copied: painting happens later, after update(), when that
  // memory may already hold something else.
  kelm::CDizovProjectView::TShow Show() {
    return [this](const kelm::CImageViewWin32& v, int x, int y) {
      form_->PanelImage = QImage(reinterpret_cast<const uchar*>(v.Pixels()), v.Width(), v.Height(), v.Pitch(),
                                 QImage::Format_ARGB32)
                              .copy();
      form_->PanelX = x;
      form_->PanelY = y;
      update();
    };
  }
  // Lets TFormProject::UpdateView use the private Show().
  friend class ::TFormProject;
  TFormProject* form_;
};

// The action is also the context of its connection, so the handler goes away with it. triggered is
// not sent by setChecked, which lets the menu code set check marks without running the commands. A
// checkable action has already toggled when the handler runs.
QAction* ProjectAction(QMenu* menu, const QString& text, std::function<void()> click, bool checkable = false) {
  QAction* a = menu->addAction(text);
  a->setCheckable(checkable);
  QObject::connect(a, &QAction::triggered, a, [click = std::move(click)] { click(); });
  return a;
}

}  // namespace

// ---- Settings ----

bool TProjectWindowSettings::ThumbSizeAllowed(int h) {
  for (int s : kProjectThumbSizes)
    if (s == h) return true;
  return false;
}

// Each has-flag records whether its key was found, so that ApplySettings can leave the present
// value for a missing one. The single = inside these conditions is an assignment.
void TProjectWindowSettings::Load(const kelm::CConfigFile& config) {
  int32_t n = 0;
  bool b = false;
  placed = kelm::ConfigGetNum(config, kSection, "Left", n);
  // Without a place nothing else of the section counts: the window starts as on a first run.
  if (!placed) return;
  left = n;
  if ((hasTop = kelm::ConfigGetNum(config, kSection, "Top", n))) top = n;
  if ((hasWidth = kelm::ConfigGetNum(config, kSection, "Width", n))) width = n;
  if ((hasHeight = kelm::ConfigGetNum(config, kSection, "Height", n))) height = n;
  // A height outside the list is ignored: 150 is taken, 100 leaves the default.
  if (kelm::ConfigGetNum(config, kSection, "ProjectThumbSize", n) && ThumbSizeAllowed(n)) thumbSize = n;
  if (kelm::ConfigGetBool(config, kSection, "ProjectEmpty", b)) exportEmpty = b;
  // Only 3 is accepted from the file; any other number leaves the default.
  if (kelm::ConfigGetNum(config, kSection, "ExportDigit", n) && n == 3) exportDigit = 3;
}

// Writes Left every time, and Load takes that key as the sign that the rest of the section counts.
// The digit count is reduced to 3 or 4.
void TProjectWindowSettings::Save(kelm::CConfigFile& config) const {
  kelm::ConfigSetNum(config, kSection, "Left", left);
  kelm::ConfigSetNum(config, kSection, "Top", top);
  kelm::ConfigSetNum(config, kSection, "Width", width);
  kelm::ConfigSetNum(config, kSection, "Height", height);
  kelm::ConfigSetNum(config, kSection, "ProjectThumbSize", thumbSize);
  kelm::ConfigSetBool(config, kSection, "ProjectEmpty", exportEmpty);
  kelm::ConfigSetNum(config, kSection, "ExportDigit", exportDigit == 3 ? 3 : 4);
}

// ---- Window ----

TFormProject::TFormProject(QWidget* owner)
    : shim::FormBase<QWidget>(owner) {
  SetBorderStyle(shim::bsSizeToolWin, 0);
  setWindowTitle(QString::fromStdWString(L"プロジェクト"));
  resize(192, 320);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  MainMenu = new QMenuBar(this);
  layout->setMenuBar(MainMenu);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  Panel = new ProjectPanelWidget(this);
  ScrollBarY = new QScrollBar(Qt::Vertical, this);
  ScrollBarY->setFixedWidth(17);
  ScrollBarY->setEnabled(false);
  // Clicking the scroll bar does not take the keyboard focus away from where it was.
  ScrollBarY->setFocusPolicy(Qt::NoFocus);
  row->addWidget(Panel, 1);
  row->addWidget(ScrollBarY);
  layout->addLayout(row, 1);
  // Scrolling redraws through the view. UpdateView returns while there is no view yet, so an early
  // change of the value does no harm.
  connect(ScrollBarY, &QScrollBar::valueChanged, this, [this] { UpdateView(); });
  BuildMenu();
}

// FormDestroy deletes the view here, before the scroll adapter member goes; the view was given a
// plain pointer to that adapter.
TFormProject::~TFormProject() { FormDestroy(this); }

void TFormProject::FormActivate(shim::TObject*) { TranslateOnce(); }

// The texts are translated at the first activation only; the flag is cleared once it is done.
void TFormProject::TranslateOnce() {
  if (!needTranslate) return;
  translation::TranslateProject();
  needTranslate = false;
}

void TFormProject::BuildMenu() {
  ManageItem = MainMenu->addMenu(QStringLiteral("&Manage"));
  // Check marks and enabled states are refreshed just before the menu opens, so the commands need
  // not keep them up to date themselves.
  connect(ManageItem, &QMenu::aboutToShow, this, [this] { ManageItemClick(); });
  ManagePropertyItem = ProjectAction(ManageItem, QStringLiteral("&Property..."), [this] { ManagePropertyItemClick(); });
  ManageItem->addSeparator();
  ManageExportItem = ManageItem->addMenu(QStringLiteral("&Export"));
  QMenu* exportMenu = ManageExportItem;
  ManageExportPSDItem = ProjectAction(exportMenu, QStringLiteral("&PSD File..."), [this] { ManageExportPSDItemClick(); });
  ManageExportWebItem = ProjectAction(exportMenu, QStringLiteral("&Web Image..."), [this] { ManageExportWebItemClick(); });
  ManageExportPrintItem = ProjectAction(exportMenu, QStringLiteral("&Print..."), [this] { ManageExportPrintItemClick(); });
  exportMenu->addSeparator();
  // The two digit entries are not in an action group. ManageExportDigitClick keeps exactly one of
  // them checked.
  ManageExportDigit3Item =
      ProjectAction(exportMenu, QStringLiteral("&3 digit File Name (000.xxx)"), [this] { ManageExportDigitClick(3); }, true);
  ManageExportDigit4Item =
      ProjectAction(exportMenu, QStringLiteral("&4 digit File Name (0000.xxx)"), [this] { ManageExportDigitClick(4); }, true);
  ManageExportDigit4Item->setChecked(true);
  exportMenu->addSeparator();
  ManageExportEmptyItem =
      ProjectAction(exportMenu, QStringLiteral("Export &Empty Page"), [this] { ManageExportEmptyItemClick(); }, true);
  ManageNombreItem = ProjectAction(ManageItem, QStringLiteral("&Nombre Settings..."), [this] { ManageNombreItemClick(); });
  ManageItem->addSeparator();
  ManageViewItem = ManageItem->addMenu(QStringLiteral("&View"));
  QMenu* view = ManageViewItem;
  const char* const names[5] = {"Thumbnail/Super Large", "Thumbnail/Very Large", "Thumbnail/Large",
                                "Thumbnail/Middle", "Thumbnail/Small"};
  for (int i = 0; i < 5; ++i) {
    // The height is captured by value, so each entry keeps its own size after the loop has ended.
    const int h = kProjectThumbSizes[i];
    ManageViewItems[i] = ProjectAction(view, QString::fromLatin1(names[i]), [this, h] { ResizeProjectThumb(h); }, true);
  }
  ManageFolderItem = ProjectAction(ManageItem, QStringLiteral("&Open Project Folder..."), [this] { ManageFolderItemClick(); });
  ManageItem->addSeparator();
  ManageCloseItem = ProjectAction(ManageItem, QStringLiteral("&Close"), [this] { ManageCloseItemClick(); });

  PageItem = MainMenu->addMenu(QStringLiteral("&Page"));
  connect(PageItem, &QMenu::aboutToShow, this, [this] { PageItemClick(); });
  PageCreateItem = ProjectAction(PageItem, QStringLiteral("&Create..."), [this] { PageCreateItemClick(); });
  PageItem->addSeparator();
  PageSpreadItem = ProjectAction(PageItem, QStringLiteral("2-Page &Spread"), [this] { PageSpreadItemClick(); }, true);
  PageNombreAdjustItem = PageItem->addMenu(QStringLiteral("&Nombre Adjustment"));
  // -2 is the code for the project's placement; the four entries below pass their index, 0 to 3,
  // which is the value stored in the page.
  PageNombreDefaultItem =
      ProjectAction(PageNombreAdjustItem, QStringLiteral("&Default Placement"), [this] { PageNombrePositionClick(-2); }, true);
  PageNombreAdjustItem->addSeparator();
  const char* const positions[4] = {"&Center", "&Outside", "&Inside", "&Hidden"};
  for (int i = 0; i < 4; ++i)
    PageNombrePosItems[i] =
        ProjectAction(PageNombreAdjustItem, QString::fromLatin1(positions[i]), [this, i] { PageNombrePositionClick(i); }, true);
  PageNombreAdjustItem->addSeparator();
  PageNombrePageAdjustItem = ProjectAction(PageNombreAdjustItem, QStringLiteral("&Page Adjustment"),
                                            [this] { PageNombrePageAdjustItemClick(); });
  PageNombreDisableItem =
      ProjectAction(PageItem, QStringLiteral("&Disable"), [this] { PageNombreDisableItemClick(); }, true);
  PageItem->addSeparator();
  PageInsertItem = ProjectAction(PageItem, QStringLiteral("&Insert..."), [this] { PageInsertItemClick(); });
  PageRemoveItem = ProjectAction(PageItem, QStringLiteral("&Remove..."), [this] { PageRemoveItemClick(); });
  PageItem->addSeparator();
  PageClearItem = ProjectAction(PageItem, QStringLiteral("&Clear..."), [this] { PageClearItemClick(); });
}

// The order matters: the adapter must exist before Initialize takes it, and the view before
// ApplySettings sets its row height.
void TFormProject::FormCreate(shim::TObject*) {
  setAttribute(Qt::WA_InputMethodEnabled, false);
  projectView = new kelm::CDizovProjectView();
  scrollAdapter_ = std::make_unique<velmio::ScrollBarQt>(ScrollBarY);
  projectView->Initialize(scrollAdapter_.get(), 0);
  TProjectWindowSettings s;
  if (MainForm != nullptr) s.Load(MainForm->Config().config);
  ApplySettings(s);
}

// Without a stored place the window takes its starting position, and the export entries keep the
// checks from BuildMenu.
void TFormProject::ApplySettings(const TProjectWindowSettings& s) {
  if (!s.placed) {
    InitWindowPos();
    return;
  }
  restoreVisible = true;
  // Missing values fall back to the present geometry. With only Left and Width stored, the top and
  // height stay as they are.
  SetBounds(s.left, s.hasTop ? s.top : Top(), s.hasWidth ? s.width : Width(), s.hasHeight ? s.height : Height());
  if (projectView != nullptr) projectView->SetH(s.thumbSize);
  ManageExportEmptyItem->setChecked(s.exportEmpty);
  ManageExportDigit3Item->setChecked(s.exportDigit == 3);
  ManageExportDigit4Item->setChecked(s.exportDigit != 3);
}

TProjectWindowSettings TFormProject::Settings() const {
  TProjectWindowSettings s;
  s.placed = true;
  s.left = Left();
  s.top = Top();
  s.width = Width();
  s.height = Height();
  // Without a view the smallest listed height is reported, a value that Load will accept again.
  s.thumbSize = projectView != nullptr ? projectView->rowHeight : 70;
  s.exportEmpty = ExportEmpty();
  s.exportDigit = ExportFourDigits() ? 4 : 3;
  return s;
}

// Setting the pointer to null makes a second call harmless, as the destructor calls this too, and
// lets FormResize, UpdateView and UpdateThumb return early afterwards.
void TFormProject::FormDestroy(shim::TObject*) {
  delete projectView;
  projectView = nullptr;
}

void TFormProject::InitWindowPos() {
  const int top = MainForm != nullptr ? MainForm->MaxTop(0) : 0;
  SetBounds(0, top, 230, 360);
}

void TFormProject::SaveConfig() {
  if (MainForm != nullptr) Settings().Save(MainForm->Config().config);
}

// The view is given the size of the panel, not of the window, so the menu bar and the scroll bar
// are already left out. It also redraws, and so serves as the full refresh after the row height or
// the number of pages has changed.
void TFormProject::FormResize(shim::TObject*) {
  if (projectView == nullptr || Panel == nullptr) return;
  projectView->OnResize(Panel->width(), Panel->height());
  UpdateView();
}

// The cast holds because the constructor puts a ProjectPanelWidget into Panel before FormCreate
// makes the view tested above.
void TFormProject::UpdateView() {
  if (projectView == nullptr) return;
  auto* panel = static_cast<ProjectPanelWidget*>(Panel);
  projectView->UpdateView(panel->Show());
}

std::wstring TFormProject::Str(int n) const { return ProjectStr(n); }
QString TFormProject::NStr(int n) const { return QString::fromStdWString(Str(n)); }

std::string TFormProject::PageString(int number) { return kelm::ProjectPageString(number); }

bool TFormProject::ExportFourDigits() const { return !ManageExportDigit3Item->isChecked(); }
bool TFormProject::ExportEmpty() const { return ManageExportEmptyItem->isChecked(); }

std::wstring TFormProject::Folder() const { return projectView->Folder(); }

// A failed write shows a warning with the project's path and returns false. Without a main window
// the message text is empty and just the path appears.
bool TFormProject::SaveProject() {
  if (projectView->Save()) return true;
  D::Show(this, (MainForm != nullptr ? MainForm->Str(46) : std::wstring()) + L"\n\n" + projectView->path,
          D::TYPE_WARNING, D::BUTTON_OK);
  return false;
}

// ---- Opening a project ----

bool TFormProject::OpenProjectFile(const std::wstring& path, bool addRecent) {
  // The old project is cleared before the new one is read. When something is missing the user is
  // asked, and on a refusal the half-read project is cleared again and the window is not shown.
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  bool missing = false;
  projectView->InitProject();
  const bool ok = projectView->Open(path, &missing);
  // The wait cursor ends before the question, so the user answers it with the normal pointer.
  kelm::EndWaitCursor(cursor);
  if (missing && MainForm != nullptr &&
      D::Show(MainForm, MainForm->Str(12) + L"\n\n" + MainForm->Str(13), D::TYPE_WARNING, D::BUTTON_OK_CANCEL) !=
          D::RESULT_OK) {
    projectView->InitProject();
    return false;
  }
  show();
  // Comes after show(), so the view gets the panel's laid-out size.
  FormResize(this);
  if (addRecent && MainForm != nullptr) {
    MainForm->AddRecent(path);
  }
  return ok;
}

// ---- Pages and their documents ----

void TFormProject::FindChildren(std::vector<TMDIChild*>& children) const {
  // Adds the open documents that belong to a page of the project. The vector is not cleared first,
  // so the caller passes an empty one. Those added have an engine, which lets EditPage read their
  // file names without checking again.
  if (MainForm == nullptr) return;
  for (TMDIChild* w : MainForm->ChildList()) {
    if (w->ac != nullptr && w->ac->Core() != nullptr && projectView->PageIncluded(w->ac->Core()->FileName()))
      children.push_back(w);
  }
}

TMDIChild* TFormProject::FindChild() const {
  // Looks for the document of the current page by its exact path. Null means there is no current
  // page or its file is not open, and UpdateNombre accepts that.
  if (MainForm == nullptr || projectView->Page() == nullptr) return nullptr;
  const std::wstring path = projectView->PagePath();
  for (TMDIChild* w : MainForm->ChildList()) {
    if (w->ac != nullptr && w->ac->Core() != nullptr && w->ac->Core()->FileName() == path) return w;
  }
  return nullptr;
}

void TFormProject::UpdateThumb(const std::wstring& path) {
  if (projectView == nullptr) return;
  bool matched = false;
  // Goes through all pages instead of stopping at the first match, so that pages sharing a file
  // are all refreshed. The panel is redrawn once at the end, and only if something matched.
  for (int i = 0; i < projectView->PageNum(); ++i) {
    const kelm::CDizovPage* page = projectView->Page(i);
    if (!page->Exists() || projectView->PagePath(i) != path) continue;
    projectView->UpdateThumbnail(i, nullptr);
    matched = true;
  }
  if (matched) UpdateView();
}

kelm::CDizovPage* TFormProject::FirstExistPage() {
  for (int i = 0; i < projectView->PageNum(); ++i)
    if (projectView->Page(i)->Exists()) return projectView->Page(i);
  // When no page has a file the first page is returned, so a caller still has to test Exists().
  return projectView->Page(0);
}

// The new height comes first, since the thumbnails are remade for it; FormResize then lays out and
// redraws the rows.
void TFormProject::ResizeProjectThumb(int h) {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  projectView->SetH(h);
  projectView->UpdateThumb();
  FormResize(this);
  kelm::EndWaitCursor(cursor);
}

void TFormProject::FormDblClick(shim::TObject*) {
  // With Shift, Alt or Ctrl held, a double click opens nothing.
  if (kelm::IsKeydown(kelm::MODIFIER_SHIFT) || kelm::IsKeydown(kelm::MODIFIER_ALT) ||
      kelm::IsKeydown(kelm::MODIFIER_CONTROL))
    return;
  const int index = projectView->OnDoubleClick();
  if (index != -1) EditPage(index);
  // Set even when no page was hit. Qt still sends the release of the second click afterwards, and
  // that goes to OnMouseUp.
  projectView->doubleClicked = true;
}

bool TFormProject::EditPage(int index) {
  // Works on the view's current page, while index is used for its number, neighbour and thumbnail;
  // the two must mean the same page. It returns false when there is no main window or page, when a
  // spread blocks the page, or when the dialog is missing or cancelled.
  if (MainForm == nullptr) return false;
  const std::wstring folder = Folder();
  kelm::CDizovPage* page = projectView->Page();
  if (page == nullptr) return false;
  if (page->Exists()) {
    const std::wstring path = folder + page->filename;
    // A page that is already open is brought to the front instead of being opened a second time.
    if (MainForm->AlreadyOpened(path)) {
      std::vector<TMDIChild*> children;
      FindChildren(children);
      for (TMDIChild* w : children) {
        if (w->ac->Core()->FileName() == path) {
          // The parent of a document in the MDI area is its sub-window, and that is what has to be
          // activated.
          auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
          if (sub != nullptr && MainForm->ClientArea != nullptr) MainForm->ClientArea->setActiveSubWindow(sub);
          w->setFocus();
          break;
        }
      }
      return true;
    }
    if (MainForm->OpenProject(path, false, false)) {
      TMDIChild* child = MainForm->AC();
      if (child != nullptr && child->ac != nullptr) {
        // The page number is drawn into the document after it has been opened, and the document is
        // refreshed to show it.
        if (projectView->nombre) SetNombre(*page, child->ac->Core(), index);
        child->UpdateViewDirty();
      }
    }
    return true;
  }
  const kelm::CDizovPage* neighbour = projectView->Page(projectView->NeighborIndex(index));
  // The neighbour's spread already covers this page, so it gets no document of its own.
  // PageItemClick disables the Create entry for the same reason, but a double click arrives here
  // directly.
  if (neighbour != nullptr && neighbour->spread) return false;

  TFormPageAdd* dialog = FormPageAdd;
  if (dialog == nullptr) return false;
  dialog->UpdateList(folder);
  // Needed before ShowModal: the dialog looks in this folder to see whether the typed name is
  // taken, and reads previews from it.
  dialog->ProjectFolder = folder;
  dialog->GetSetting(projectView);
  // Suggests the page number as the name: with begin at 3, the page at index 2 gets the text for
  // 5.
  dialog->EditFilename->setText(QString::fromStdString(PageString(projectView->begin + index)));
  if (dialog->ShowModal() != shim::mrOk) return false;

  const std::wstring name = dialog->EditFilename->text().toStdWString() + L".vlp";
  const std::wstring path = folder + name;
  // Fetched again, because the pointer from before the dialog may not outlast the events handled
  // while it was open.
  page = projectView->Page();
  // The new document window becomes the page: saved under the page's name, its thumbnail read,
  // the project written once (a failed write warns once per command) and its number drawn.
  auto adopt = [&](TMDIChild* child) {
    bool cancelled = false;
    // The steps build on each other: the file must exist and the page must carry its name before
    // the thumbnail can be read from it, and the project is saved with that name.
    child->SaveCanvas(path.c_str(), &cancelled, false);
    child->UpdateCaption();
    page->filename = name;
    projectView->UpdateThumbnail(index, nullptr);
    SaveProject();
    if (projectView->nombre && child->ac != nullptr) {
      SetNombre(*page, child->ac->Core(), index);
      child->UpdateViewDirty();
    }
  };
  switch (dialog->ActiveTab()) {
    case TFormPageAdd::kTabNew: {
      // In the order of the entries in the dialog's layer box. An index outside 0 to 3, such as -1
      // for no choice, gives a 1 bpp layer.
      static const kelm::TLayerType kinds[4] = {kelm::LAYER_1BPP, kelm::LAYER_8BPP, kelm::LAYER_32BPP,
                                                kelm::LAYER_VECTOR};
      const int item = dialog->ComboBoxLayer->currentIndex();
      const kelm::TLayerType kind = item >= 0 && item < 4 ? kinds[item] : kelm::LAYER_1BPP;
      // The sizes are in pixels and the cast drops any fraction. The preset index may be -1 when
      // the size was typed by hand.
      TMDIChild* child = MainForm->CreateDocument(int(dialog->SizeManager.Width()), int(dialog->SizeManager.Height()),
                                                  dialog->Dpi(), kind, false, 0, dialog->ComboBoxType->currentIndex());
      // If no document could be made, the page stays empty and the project is not written.
      if (child == nullptr) return true;
      adopt(child);
      break;
    }
    case TFormPageAdd::kTabTemplate: {
      QListWidgetItem* item = dialog->ListBoxTemplate->currentItem();
      if (item == nullptr) break;
      const std::wstring templatePath = MainForm->TemplateFolder + item->text().toStdWString();
      // The template is opened as a document, which adopt then saves under the page's path, so the
      // template's own file is not written to.
      if (!MainForm->OpenProject(templatePath, false, true)) break;
      TMDIChild* child = MainForm->AC();
      if (child == nullptr) break;
      adopt(child);
      break;
    }
    // The file is already in the project's folder, so only its name is recorded. No document is
    // opened and no page number is drawn here.
    default: {
      QListWidgetItem* item = dialog->ListBox->currentItem();
      if (item == nullptr) break;
      page->filename = item->text().toStdWString();
      projectView->UpdateThumbnail(index, nullptr);
      SaveProject();
      break;
    }
  }
  UpdateView();
  return true;
}

// ---- Page numbers ----

void TFormProject::SetNombre(const kelm::CDizovPage& page, kelm::CDizovEngine* engine, int index) {
  // The main window's fonts are passed on when there is one, otherwise null.
  if (engine == nullptr) return;
  kelm::SetNombre(*projectView, MainForm != nullptr ? &MainForm->FontList : nullptr, page, engine, index);
}

void TFormProject::ClearNombre(kelm::CDizovEngine* engine) {
  if (engine != nullptr) kelm::ClearNombre(engine);
}

void TFormProject::UpdateNombre(TMDIChild* child) {
  // Accepts null, so the result of FindChild can be passed straight in. The page is found by the
  // document's file name, and a document outside the project is left alone. With numbering off for
  // the project, a number drawn earlier is removed.
  if (child == nullptr || child->ac == nullptr || child->ac->Core() == nullptr) return;
  kelm::CDizovEngine* engine = child->ac->Core();
  int index = -1;
  const kelm::CDizovPage* page = projectView->Page(engine->FileName(), &index);
  if (page == nullptr) return;
  if (projectView->nombre)
    SetNombre(*page, engine, index);
  else
    ClearNombre(engine);
  child->FormResize(child);
  child->update();
}

// When the page is not open only the project is saved; EditPage draws the number when the page is
// opened later.
void TFormProject::UpdateNombrePos() {
  UpdateNombre(FindChild());
  SaveProject();
}

void TFormProject::PageNombrePositionClick(int pos) {
  kelm::CDizovPage* page = projectView->Page();
  if (page == nullptr) return;
  // A new position starts without the page's earlier fine adjustment.
  page->ResetNombreAdjust();
  // For -2 the project's position is copied into the page: with the project at 1 the page stores
  // 1, not -1, which stands for following the project.
  page->nombrePos = pos == -2 ? projectView->nombreInfo.nombrePos : pos;
  UpdateNombrePos();
}

void TFormProject::PageNombreDisableItemClick() {
  kelm::CDizovPage* page = projectView->Page();
  if (page == nullptr) return;
  page->nombreDisabled = !page->nombreDisabled;
  // Updates the open document and saves the project; the panel needs its own redraw below.
  UpdateNombrePos();
  UpdateView();
}

// ---- Page commands ----

void TFormProject::AfterPageChange() {
  // Used when the number of pages has changed, so the rows are laid out again. Commands that alter
  // just one page call UpdateView instead.
  SaveProject();
  FormResize(this);
}

void TFormProject::PageCreateItemClick() {
  // Passing the current index keeps it in step with the current page that EditPage reads.
  if (projectView->Page() != nullptr) EditPage(projectView->current);
}

void TFormProject::PageSpreadItemClick() {
  kelm::CDizovPage* page = projectView->Page();
  if (page == nullptr) return;
  // Does not look at the neighbour; PageItemClick has already disabled the entry where no spread
  // is possible.
  page->spread = !page->spread;
  SaveProject();
  UpdateView();
}

void TFormProject::PageInsertItemClick() {
  if (projectView->Page() == nullptr || FormProjectInsert == nullptr) return;
  // The count starts at 1 each time, not at the last number used.
  FormProjectInsert->UpDown->setValue(1);
  if (FormProjectInsert->ShowModal() != shim::mrOk) return;
  projectView->Insert(FormProjectInsert->UpDown->value());
  AfterPageChange();
}

void TFormProject::PageRemoveItemClick() {
  if (projectView->Page() == nullptr || FormProjectDelete == nullptr) return;
  FormProjectDelete->Project = projectView;
  FormProjectDelete->UpDown->setValue(1);
  FormProjectDelete->UpdateCaption();
  if (FormProjectDelete->ShowModal() != shim::mrOk) return;
  projectView->Remove(FormProjectDelete->UpDown->value());
  AfterPageChange();
}

void TFormProject::PageClearItemClick() {
  kelm::CDizovPage* page = projectView->Page();
  if (page == nullptr) return;
  // The question names the file that the page will lose; anything but OK leaves the page as it is.
  if (D::Show(this, Str(4) + L"\n\n" + page->filename, D::TYPE_INFORMATION, D::BUTTON_OK_CANCEL) != D::RESULT_OK)
    return;
  page->Clear();
  SaveProject();
  UpdateView();
}

// ---- Project commands ----

void TFormProject::ManageFolderItemClick() {
  const std::wstring folder = Folder();
  // Only a folder is handed to the desktop: a project path without one would open whatever the
  // desktop does with an empty or odd path.
  std::error_code error;
  // The error_code form reports a missing or unreadable folder as false instead of throwing.
  if (folder.empty() || !std::filesystem::is_directory(std::filesystem::path(QString::fromStdWString(folder).toStdString()), error))
    return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdWString(folder)));
  kelm::EndWaitCursor(cursor);
}

void TFormProject::ManageCloseItemClick() {
  // Saved before Close, while the project is still there. A failed save only shows its warning;
  // the project is closed all the same.
  SaveProject();
  projectView->Close();
  hide();
}

// Both are set because a click toggles the entry: clicking the checked one would otherwise leave
// neither checked.
void TFormProject::ManageExportDigitClick(int digits) {
  ManageExportDigit3Item->setChecked(digits == 3);
  ManageExportDigit4Item->setChecked(digits != 3);
}

void TFormProject::ManageExportEmptyItemClick() {
  // The action toggles its own check; nothing else depends on it until an export.
}

// ---- Export ----

void TFormProject::ManageExportPSDItemClick() {
  // Asks in three stages, the folder, overwriting and the options, and stops without writing
  // anything when one of them is refused.
  if (projectView->IsClosed()) return;
  const std::wstring folder = kelm::CFolderDialog().GetPath(this);
  if (folder.empty()) return;
  kelm::TProjectExportOptions o;
  o.format = kelm::TProjectExportOptions::kPsd;
  o.fourDigits = ExportFourDigits();
  o.exportEmpty = ExportEmpty();
  o.first = projectView->begin;
  // Page numbers, both ends included: with begin at 3 and ten pages the range is 3 to 12.
  o.last = projectView->begin + projectView->PageNum() - 1;
  const kelm::CProjectExport exporter(*projectView, MainForm != nullptr ? &MainForm->FontList : nullptr);
  // The check covers the whole project, because a smaller range can be chosen only in the dialog
  // that follows.
  if (exporter.AnyOutputExists(folder, o) &&
      D::Show(this, Str(0), D::TYPE_WARNING, D::BUTTON_OK_CANCEL) != D::RESULT_OK)
    return;
  TFormPSDOption* form = FormPSDOption;
  if (form == nullptr) return;
  // The option form is a shared global, so the controls this export depends on are set explicitly
  // instead of keeping what an earlier use left there.
  form->EnableRange(true);
  form->LabelDepth->setEnabled(true);
  form->ComboBoxBpp->setEnabled(true);
  form->ComboBoxBpp->setCurrentIndex(TFormPSDOption::kDepthGrey);
  form->CheckBoxCombine->setChecked(true);
  form->CheckBoxCombine->setEnabled(false);  // pages are always written merged
  form->CheckBoxColor->setEnabled(true);
  form->CheckBoxColor->setChecked(true);
  form->CheckBoxHalftone->setEnabled(true);
  // The limits before the positions, which they keep within range.
  for (shim::TUpDown* u : {form->UpDownBegin, form->UpDownTo}) u->SetRange(o.first, o.last);
  form->UpDownBegin->SetPosition(o.first);
  form->UpDownTo->SetPosition(o.last);
  if (form->Run() != shim::mrOk) return;
  // Replaces the full range with the one chosen in the dialog.
  o.first = form->RangeBegin;
  o.last = form->RangeTo;
  const TFormPSDOption::TChoices c = form->Choices;
  o.grey = c.depth == TFormPSDOption::kDepthGrey;
  o.compress = c.compress;
  o.forceColor = c.forceColor;
  o.ignoreHalftone = c.ignoreHalftone;
  o.ignoreText = c.ignoreText;
  kelm::BeforeProgress(false);
  // Returns the numbers of the pages that could not be written; the batch is over before they are
  // reported.
  const std::vector<int> failed = exporter.Run(folder, o, SaveJpegCallback, kelm::DizovCallback());
  kelm::AfterProgress();
  ExportFailed(failed);
}

void TFormProject::ExportFailed(const std::vector<int>& pages) {
  // Nothing is shown when every page succeeded. Pages 3 and 7 appear as "3, 7".
  if (pages.empty() || MainForm == nullptr) return;
  // One warning after the batch, naming every page that is missing from the output.
  std::wstring list;
  for (int n : pages) list += (list.empty() ? L"" : L", ") + std::to_wstring(n);
  D::Show(this, MainForm->Str(46) + L"\n\n" + list, D::TYPE_WARNING, D::BUTTON_OK);
}

// ---- Menu enabling ----

void TFormProject::ManageItemClick() {
  // A layer move still floating in the active document is ended first, so the commands find it in
  // a settled state.
  if (MainForm != nullptr) MainForm->EndFloatingLayerMove(MainForm->AC(), true);
  ManageNombreItem->setEnabled(projectView->nombre);
  // A running export reads from the project, so Close is off while the progress window is visible.
  ManageCloseItem->setEnabled(FormProgress == nullptr || !FormProgress->isVisible());
  for (int i = 0; i < 5; ++i) ManageViewItems[i]->setChecked(projectView->rowHeight == kProjectThumbSizes[i]);
}

void TFormProject::PageItemClick() {
  // Also done before the page check, so the layer move ends even when there is no current page.
  if (MainForm != nullptr) MainForm->EndFloatingLayerMove(MainForm->AC(), true);
  const kelm::CDizovPage* page = projectView->Page();
  if (page == nullptr) return;
  // P is the project's position and Q the page's own, where -1 follows the project. With P at 1
  // and Q at -1, the default entry is checked and no position is. With Q at 2, position 2 is
  // checked and the default entry can be chosen to go back.
  const int P = projectView->nombreInfo.nombrePos;
  const int Q = page->nombrePos;
  const bool hasFile = page->Exists();
  bool adjust = false, disable = false;
  if (projectView->nombre) {
    // Placement needs a file and a number that is not switched off for the page. Disabling needs
    // only the project's numbering, so it can be set before the page has a file.
    adjust = !page->nombreDisabled && hasFile;
    disable = true;
  }
  // Comes after the numbering test and overrides it: a page that is not a comic page offers
  // neither entry.
  if (!page->comic) adjust = disable = false;
  PageNombreAdjustItem->setEnabled(adjust);
  PageNombreDisableItem->setEnabled(disable);
  PageNombreDefaultItem->setEnabled(Q != -1 && Q != P);
  for (int i = 0; i < 4; ++i) PageNombrePosItems[i]->setEnabled(P != i);
  PageNombreDefaultItem->setChecked(Q == -1 || Q == P);
  for (int i = 0; i < 4; ++i) PageNombrePosItems[i]->setChecked(Q == i);
  PageCreateItem->setEnabled(!hasFile);
  PageClearItem->setEnabled(hasFile);
  PageSpreadItem->setChecked(page->spread);
  PageNombreDisableItem->setChecked(page->nombreDisabled);
  // The last remaining page cannot be removed.
  PageRemoveItem->setEnabled(projectView->PageNum() > 1);
  // Looks at the position in effect. At 3, the Hidden entry, there is no number to move, so P at 3
  // with Q at -1 disables it too.
  PageNombrePageAdjustItem->setEnabled((Q == -1 ? P : Q) != 3);
  const kelm::CDizovPage* neighbour = projectView->Page(projectView->NeighborIndex(projectView->current));
  // A spread needs a neighbour that is not one itself. Without a neighbour only the spread entry
  // is off. A neighbour that is a spread covers this page, so Create goes off as well; that has to
  // follow the earlier line that sets Create from the file.
  if (neighbour == nullptr) {
    PageSpreadItem->setEnabled(false);
  } else if (!neighbour->spread) {
    PageSpreadItem->setEnabled(true);
  } else {
    PageSpreadItem->setEnabled(false);
    PageCreateItem->setEnabled(false);
  }
}
