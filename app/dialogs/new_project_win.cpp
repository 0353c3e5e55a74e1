/*
 * Lets the user set up a project's pages and paper, and moves those settings between the controls
 * and a project view. Sizes.Size holds the paper size, which the status line shows in pixels; the
 * edits, unit lists, paper types and resolution all feed it through the handlers below. FormCreate
 * has to fill the lists before GetSetting runs, because GetSetting checks stored indices against
 * the list counts. SetSetting reads the controls back and skips numbers it can't parse.
 */
#include "app/dialogs/new_project_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/new_win.h"
#include "app/dialogs/size_dialog_parts.h"
#include "app/windows/form_new.h"
#include "app/translation/window_text.h"
#include "kelm/ui/project_view.h"
#include "platform/control_events.h"
#include "platform/number_text.h"

TFormNewProject* FormNewProject = nullptr;

namespace {

// Builds an editable list whose entries are only suggestions. The start text need not be one of
// them: the page count starts at 8 while its list offers 15, 19 and 31. The completer is removed
// because Qt's default one would extend a typed "60" to "600" in place.
QComboBox* ProjectNumberCombo(QWidget* parent, const char* name, std::initializer_list<const char*> items,
                              const char* text) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(true);
  box->setCompleter(nullptr);
  for (const char* i : items) box->addItem(QString::fromLatin1(i));
  box->setCurrentText(QString::fromLatin1(text));
  return box;
}

// A value read from a project file chosen in a list, or the fallback outside it.
int ProjectListIndex(int value, int count, int fallback) { return value >= 0 && value < count ? value : fallback; }

}  // namespace

TFormNewProject::TFormNewProject(QWidget* owner) : TModalDialog(owner), Sizes(this, false) {
  auto* outer = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;

  GroupBoxProject = new QGroupBox(QString::fromUtf8("プロジェクト設定"), this);
  GroupBoxProject->setObjectName(QStringLiteral("GroupBoxProject"));
  auto* project = new QGridLayout(GroupBoxProject);
  LabelPageNum = MakeLabel(GroupBoxProject, "LabelPageNum", "ページ数");
  ComboBoxPageNum = ProjectNumberCombo(GroupBoxProject, "ComboBoxPageNum", {"15", "19", "31"}, "8");
  LabelPageBegin = MakeLabel(GroupBoxProject, "LabelPageBegin", "開始ページ");
  ComboBoxPageBegin = ProjectNumberCombo(GroupBoxProject, "ComboBoxPageBegin", {"1", "2", "3", "4", "5"}, "1");
  ComboBoxFeed = MakeDropDownList(GroupBoxProject, "ComboBoxFeed");
  CheckBoxNombre = MakeCheckBox(GroupBoxProject, "CheckBoxNombre", "ノンブル出力", false);
  project->addWidget(LabelPageNum, 0, 0);
  project->addWidget(ComboBoxPageNum, 0, 1);
  project->addWidget(LabelPageBegin, 1, 0);
  project->addWidget(ComboBoxPageBegin, 1, 1);
  project->addWidget(ComboBoxFeed, 2, 0, 1, 2);
  project->addWidget(CheckBoxNombre, 3, 0, 1, 2);
  project->setRowStretch(4, 1);
  groups->addWidget(GroupBoxProject);

  GroupBoxPage = new QGroupBox(QString::fromUtf8("用紙設定"), this);
  GroupBoxPage->setObjectName(QStringLiteral("GroupBoxPage"));
  auto* page = new QGridLayout(GroupBoxPage);
  AddSizeRows(page, GroupBoxPage, Sizes);
  // The form's own pointers name the same widgets as those in Sizes, so a text set through one is
  // seen through the other.
  EditWidth = Sizes.EditWidth;
  EditHeight = Sizes.EditHeight;
  ComboBoxX = Sizes.ComboBoxWidthUnit;
  ComboBoxY = Sizes.ComboBoxHeightUnit;
  LabelType = MakeLabel(GroupBoxPage, "LabelType", "定型");
  ComboBoxType = MakeDropDownList(GroupBoxPage, "ComboBoxType");
  LabelReso = MakeLabel(GroupBoxPage, "LabelReso", "解像度");
  ComboBoxDpi =
      ProjectNumberCombo(GroupBoxPage, "ComboBoxDpi", {"1200", "720", "600", "350", "300", "150", "96"}, "600");
  LabelLayer = MakeLabel(GroupBoxPage, "LabelLayer", "レイヤー");
  ComboBoxLayer = MakeDropDownList(GroupBoxPage, "ComboBoxLayer");
  page->addWidget(LabelType, 2, 0);
  page->addWidget(ComboBoxType, 2, 1, 1, 2);
  page->addWidget(LabelReso, 3, 0);
  page->addWidget(ComboBoxDpi, 3, 1);
  page->addWidget(MakeLabel(GroupBoxPage, "Label4", "dpi"), 3, 2);
  page->addWidget(LabelLayer, 4, 0);
  page->addWidget(ComboBoxLayer, 4, 1, 1, 2);
  groups->addWidget(GroupBoxPage, 1);
  outer->addLayout(groups);
  AddButtons(outer);
  StatusBar = MakeStatusBar(this, "StatusBar");
  outer->addWidget(StatusBar);

  shim::OnSelect(ComboBoxType, [this] { ComboBoxTypeSelect(); });
  shim::OnKeyUp(EditWidth, [this](uint16_t) { EditWidthKeyUp(); });
  shim::OnKeyUp(EditHeight, [this](uint16_t) { EditHeightKeyUp(); });
  shim::OnSelect(ComboBoxX, [this] { ComboBoxXSelect(); });
  shim::OnSelect(ComboBoxY, [this] { ComboBoxYSelect(); });
  // The resolution can be picked or typed, so both ways have to lead to UpdateDpi.
  shim::OnSelect(ComboBoxDpi, [this] { UpdateDpi(); });
  shim::OnKeyUp(ComboBoxDpi->lineEdit(), [this](uint16_t) { UpdateDpi(); });
}

void TFormNewProject::FormCreate(shim::TObject*) {
  ComboBoxFeed->addItems({NStr(0), NStr(1)});
  // The position in this list is the row passed to GetTemplateSize, so the entries must keep the
  // order of the paper rows there.
  ComboBoxType->addItems({NStr(2), NStr(3), NStr(8)});
  ComboBoxLayer->addItems({NStr(4), NStr(5), NStr(6), NStr(7)});
  ComboBoxType->setCurrentIndex(0);
  ComboBoxLayer->setCurrentIndex(0);
  ComboBoxFeed->setCurrentIndex(0);
  UpdateStatusCaption();
  FitClient(this, 436, 215);
}

std::wstring TFormNewProject::Str(int index) { return NewProjectStr(index); }
QString TFormNewProject::NStr(int index) { return QString::fromStdWString(NewProjectStr(index)); }

// Gives the resolution only when the text is a whole number of at least 1. Otherwise, as with "0",
// it returns false and leaves *dpi untouched, so callers test the result before using the value.
bool TFormNewProject::DpiValue(int* dpi) const {
  int v = 0;
  if (!shim::TextToInt(ComboBoxDpi->currentText(), &v) || v < 1) return false;
  *dpi = v;
  return true;
}

std::wstring TFormNewProject::StatusText() const { return StatusBar->currentMessage().toStdWString(); }

// A row outside the known ones, such as the -1 of an empty selection, leaves both strings as the
// caller set them.
void TFormNewProject::GetTemplateSize(std::string& width, std::string& height, int row) {
  // The comic rows of the new-image dialog, in the same order.
  if (row >= 0 && row < kKnownPaperRows) TFormNew::GetTemplateSize(width, height, row);
}

// Takes the sizes as text in centimetres and stores them at the current resolution; 10.0 cm at 600
// dpi is about 2362 pixels. An unreadable resolution or width changes nothing, while an unreadable
// height still leaves the new width stored.
void TFormNewProject::UpdateUSM(const std::string& width, const std::string& height) {
  int dpi = 0;
  double w = 0, h = 0;
  if (!DpiValue(&dpi) || !shim::TextToDouble(QString::fromStdString(width), &w)) return;
  Sizes.Size.SetX(kelm::CUnitSizeManager::UNIT_CM, w, dpi);
  if (!shim::TextToDouble(QString::fromStdString(height), &h)) return;
  Sizes.Size.SetY(kelm::CUnitSizeManager::UNIT_CM, h, dpi);
}

void TFormNewProject::ApplyTemplate(int row) {
  // Both units go to centimetres first, because the template's texts are in centimetres and are
  // put into the edits unconverted.
  ComboBoxX->setCurrentIndex(kelm::CUnitSizeManager::UNIT_CM);
  ComboBoxY->setCurrentIndex(kelm::CUnitSizeManager::UNIT_CM);
  // These stand when GetTemplateSize doesn't know the row, which gives a sheet of 10 by 10 cm.
  std::string width = "10.0", height = "10.0";
  GetTemplateSize(width, height, row);
  UpdateUSM(width, height);
  EditWidth->setText(QString::fromStdString(width));
  EditHeight->setText(QString::fromStdString(height));
}

// Calls ApplyTemplate directly, so it also works before the form is open, when ComboBoxTypeSelect
// would return at once.
void TFormNewProject::InitTemplate() {
  ApplyTemplate(0);
  ComboBoxType->setCurrentIndex(0);
  UpdateStatusCaption();
}

void TFormNewProject::ComboBoxTypeSelect() {
  // A selection reported outside an opening must not replace the size with a template's.
  if (!Opened()) return;
  ApplyTemplate(ComboBoxType->currentIndex());
  UpdateStatusCaption();
}

void TFormNewProject::EditWidthKeyUp() {
  int dpi = 0;
  if (DpiValue(&dpi)) Sizes.Size.OnWidthKeyUp(dpi);
  // A size typed by hand no longer stands for a standard paper, so the type shows no selection.
  // SetSetting then stores -1 as the type.
  ComboBoxType->setCurrentIndex(-1);
  UpdateStatusCaption();
}

void TFormNewProject::EditHeightKeyUp() {
  int dpi = 0;
  if (DpiValue(&dpi)) Sizes.Size.OnHeightKeyUp(dpi);
  ComboBoxType->setCurrentIndex(-1);
  UpdateStatusCaption();
}

void TFormNewProject::ComboBoxXSelect() {
  int dpi = 0;
  if (DpiValue(&dpi)) Sizes.Size.OnSelectUnitX(dpi);
}

void TFormNewProject::ComboBoxYSelect() {
  int dpi = 0;
  if (DpiValue(&dpi)) Sizes.Size.OnSelectUnitY(dpi);
}

// Runs at every key, so typing 600 applies 6, 60 and 600 in turn. While the text is no valid
// resolution, as after clearing the box, the last size, type and status line stay as they are.
void TFormNewProject::UpdateDpi() {
  int dpi = 0;
  if (!DpiValue(&dpi)) return;
  Sizes.Size.UpdateDpi(dpi);
  UpdateStatusCaption();
  ComboBoxType->setCurrentIndex(-1);
}

// Reads the size from Sizes.Size and not from the edits, so it has to be called after the size was
// updated.
void TFormNewProject::UpdateStatusCaption() {
  StatusBar->showMessage(QStringLiteral("%1 * %2 pixel")
                             .arg(RoundPixels(Sizes.Size.Width()))
                             .arg(RoundPixels(Sizes.Size.Height())));
}

// Leaves the page count and first page boxes as they are; the other settings come from the view.
void TFormNewProject::GetSetting(const kelm::CDizovProjectView* view) {
  if (view == nullptr) return;
  // A project file may hold anything: what no list offers falls back to its first entry.
  const int unitX = ProjectListIndex(view->unitx, 3, 0), unitY = ProjectListIndex(view->unity, 3, 0);
  ComboBoxX->setCurrentIndex(unitX);
  ComboBoxY->setCurrentIndex(unitY);
  ComboBoxFeed->setCurrentIndex(ProjectListIndex(view->dir, ComboBoxFeed->count(), 0));
  CheckBoxNombre->setChecked(view->nombre);
  ComboBoxDpi->setCurrentText(QString::number(view->dpi));
  // Unlike the other lists, an unknown type becomes -1, no selection, and not the first paper.
  // With three entries, 2 is kept while 3 and the stored -1 of a hand-typed size both give -1.
  ComboBoxType->setCurrentIndex(ProjectListIndex(view->type, ComboBoxType->count(), -1));
  ComboBoxLayer->setCurrentIndex(ProjectListIndex(view->layer, ComboBoxLayer->count(), 0));
  int dpi = 0;
  // The resolution is read back from the box filled above, so a stored 0 is refused here and
  // Sizes.Size keeps its former size.
  if (DpiValue(&dpi)) Sizes.Size.Set(unitX, unitY, view->width, view->height, dpi);
  UpdateStatusCaption();
}

void TFormNewProject::SetSetting(bool pages, kelm::CDizovProjectView* view) {
  if (view == nullptr) return;
  // A count outside 1..9999 would empty the project or make pages without end: not a number.
  const auto count = [](const QString& text, int* n) {
    return shim::TextToInt(text, n) && *n >= 1 && *n <= kelm::kProjectMaxPages;
  };
  // The return inside leaves only this lambda. With pages set, a count of 0 skips both the count
  // and the first page, yet the direction and everything after it are still stored. Without pages,
  // the count is neither read nor changed.
  [&] {
    int n = 0;
    if (pages) {
      if (!count(ComboBoxPageNum->currentText(), &n)) return;
      view->SetPageNum(n);
    }
    if (shim::TextToInt(ComboBoxPageBegin->currentText(), &n)) view->SetPageBegin(n);
  }();
  view->SetPageDir(ComboBoxFeed->currentIndex());
  view->SetNombre(CheckBoxNombre->isChecked());
  // Stores value by value and stops at the first unreadable size: a width of 21.0 with a height of
  // "abc" stores 21 and keeps the view's old height and resolution. The numbers are those in the
  // edits, in the units stored below, not pixels.
  [&] {
    double w = 0, h = 0;
    if (!shim::TextToDouble(EditWidth->text(), &w)) return;
    view->width = w;
    if (!shim::TextToDouble(EditHeight->text(), &h)) return;
    view->height = h;
    int dpi = 0;
    if (DpiValue(&dpi)) view->dpi = dpi;
  }();
  view->unitx = ComboBoxX->currentIndex();
  view->unity = ComboBoxY->currentIndex();
  view->type = ComboBoxType->currentIndex();
  view->layer = ComboBoxLayer->currentIndex();
}
