/*
 * Builds the window that edits a project's page-number settings, and runs the project window
 * commands that open it, the per-page adjustment dialog and the project properties. User input
 * goes through UpdateAdjust into Project->nombreInfo and on to NombreRefresh, while UpdateView
 * redraws the sample digits and UpdateControl greys out fields that do not apply.
 * ManageNombreItemClick attaches the project with Initialize, loads the controls with ShowSettings
 * and runs the window, then saves or puts the kept copy back and detaches. The loading_ flag
 * separates filling the controls from editing them.
 */
#include "app/windows/project/form_project_nombre.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialogs/nombre_adjust_win.h"
#include "app/windows/project/form_project.h"
#include "app/dialogs/dialog_controls.h"
#include "app/windows/project/form_project_count.h"
#include "app/dialogs/new_project_win.h"
#include "app/frame/main_form.h"
#include "app/translation/window_text.h"
#include "kelm/image/img_32.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/text/text_balloon.h"
#include "kelm/ui/project_view.h"
#include "kelm/win/font_list.h"
#include "platform/up_down.h"

TFormProjectExport* FormProjectExport = nullptr;

namespace {

// QSpinBox starts with the range 0 to 99 and clamps what it is given, so the range is set first: a
// stored -5, a shift opposite to the label's direction, would otherwise show as 0.
QSpinBox* NombreMmBox(QWidget* form) {
  auto* box = new QSpinBox(form);
  box->setRange(-1000, 1000);
  box->setValue(0);
  return box;
}

// The value is the text, not an item: 11 is a valid size though the list lacks it. Readers convert
// currentText() and must handle text that is not a number.
QComboBox* NombreNumberBox(QWidget* form, std::initializer_list<const char*> items, const char* text) {
  auto* box = new QComboBox(form);
  box->setEditable(true);
  for (const char* i : items) box->addItem(QString::fromLatin1(i));
  box->setCurrentText(QString::fromLatin1(text));
  return box;
}

// The current page's open document shows the numbers as they now stand.
void NombreRefresh() {
  if (FormProject != nullptr) FormProject->UpdateNombre(FormProject->FindChild());
}

}  // namespace

// ---- The project's number settings ----

TFormProjectExport::TFormProjectExport(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("ノンブル設定（プロジェクト）"));
  auto* outer = new QVBoxLayout(this);
  GroupBoxNom = new QGroupBox(QStringLiteral("ノンブル設定"), this);
  auto* form = new QFormLayout(GroupBoxNom);
  LabelLocation = new QLabel(QStringLiteral("位置"), this);
  ComboBoxAlign = new QComboBox(this);
  // The item index is stored as nombrePos without any mapping, so the order of these four texts is
  // part of the project data. UpdateControl also relies on index 3 being the hidden number.
  for (int i = 0; i < 4; ++i) ComboBoxAlign->addItem(QString::fromStdWString(Str(i)));
  ComboBoxAlign->setCurrentIndex(0);
  LabelFont = new QLabel(QStringLiteral("フォント"), this);
  ComboBoxFont = new QComboBox(this);
  LabelSize = new QLabel(QStringLiteral("サイズ"), this);
  ComboBoxPt = NombreNumberBox(this, {"8", "10", "12", "14", "18", "22"}, "10");
  LabelPt = new QLabel(QStringLiteral("pt"), this);
  CheckBoxEdge = new QCheckBox(QStringLiteral("フチ"), this);
  LabelEdge = new QLabel(QStringLiteral("幅"), this);
  ComboBoxEdge = NombreNumberBox(this, {"1", "2", "3", "4", "5", "6", "7", "8"}, "3");
  LabelPixel = new QLabel(QStringLiteral("px"), this);
  UpDownInside = NombreMmBox(this);
  LabelInside = new QLabel(QStringLiteral("mm 内側へ"), this);
  UpDownUpper = NombreMmBox(this);
  LabelUpper = new QLabel(QStringLiteral("mm 上へ"), this);
  form->addRow(LabelLocation, ComboBoxAlign);
  form->addRow(LabelFont, ComboBoxFont);
  form->addRow(LabelSize, ComboBoxPt);
  form->addRow(LabelPt);
  form->addRow(CheckBoxEdge);
  form->addRow(LabelEdge, ComboBoxEdge);
  form->addRow(LabelPixel);
  form->addRow(UpDownInside, LabelInside);
  form->addRow(UpDownUpper, LabelUpper);
  outer->addWidget(GroupBoxNom);
  PaintBox = new QLabel(this);
  PaintBox->setFixedSize(kPreviewWidth, kPreviewHeight);
  outer->addWidget(PaintBox);
  NameControls({{GroupBoxNom, "GroupBoxNom"}, {LabelLocation, "LabelLocation"}, {LabelFont, "LabelFont"},
                {LabelSize, "LabelSize"}, {CheckBoxEdge, "CheckBoxEdge"}, {LabelEdge, "LabelEdge"},
                {LabelInside, "LabelInside"}, {LabelUpper, "LabelUpper"}});
  ProjectDialogButtons(this, outer, &BitBtnOk, &BitBtnCancel);

  connect(ComboBoxAlign, &QComboBox::activated, this, [this] {
    UpdateControl();
    UpdateAdjust();
  });
  connect(ComboBoxFont, &QComboBox::activated, this, [this] {
    UpdateView();
    UpdateAdjust();
  });
  for (QComboBox* box : {ComboBoxPt, ComboBoxEdge}) {
    // The size box skips UpdateView because the preview ignores the chosen size; the edge width
    // affects both the preview and the project.
    const bool edge = box == ComboBoxEdge;
    connect(box, &QComboBox::activated, this, [this, edge] {
      if (edge) UpdateView();
      UpdateAdjust();
    });
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, edge] {
      if (edge) UpdateView();
      UpdateAdjust();
    });
  }
  connect(CheckBoxEdge, &QCheckBox::clicked, this, [this] {
    UpdateView();
    UpdateControl();
    UpdateAdjust();
  });
  // The signals connected above fire for user input only, but valueChanged also fires when code
  // calls setValue, which is why UpdateAdjust has to check loading_.
  for (QSpinBox* box : {UpDownInside, UpDownUpper})
    connect(box, &QSpinBox::valueChanged, this, [this] { UpdateAdjust(); });
  UpdateView();
}

std::wstring TFormProjectExport::Str(int n) { return ProjectExportStr(n); }

void TFormProjectExport::FormActivate(shim::TObject*) { UpdateFontList(); }

void TFormProjectExport::UpdateFontList() {
  // A filled list is not filled again, which would append each font a second time. With no list at
  // hand the flag stays set, so the next activation tries again.
  if (!fontListPending) return;
  const kelm::CFontList* fonts = Fonts != nullptr ? Fonts : MainForm != nullptr ? &MainForm->FontList : nullptr;
  if (fonts == nullptr) return;
  loading_ = true;
  for (int i = 0; i < fonts->FontNum(); ++i) ComboBoxFont->addItem(QString::fromStdWString(fonts->FontName(i)));
  if (fontIndex >= 0 && fontIndex < ComboBoxFont->count()) ComboBoxFont->setCurrentIndex(fontIndex);
  loading_ = false;
  fontListPending = false;
  UpdateView();
  // The list and the window grow to the longest name.
  FitComboToEntries(ComboBoxFont);
  // The layout is recomputed first so that sizeHint() counts the refitted font box; expandedTo
  // then lets the window grow but not shrink.
  layout()->activate();
  resize(size().expandedTo(sizeHint()));
}

void TFormProjectExport::ShowSettings(const kelm::CDizovProjectView& project) {
  const kelm::CDizovNombreInfo& n = project.nombreInfo;
  // The spin boxes report a changed value at once. Without the flag, setting UpDownInside would
  // run UpdateAdjust, which would write the old UpDownUpper value into nombreAdjustY; with the
  // attached project, as in ManageNombreItemClick, the stored value would be lost before it is
  // shown.
  loading_ = true;
  const int font = ComboBoxFont->findText(QString::fromStdWString(n.nombreFont));
  if (font >= 0) ComboBoxFont->setCurrentIndex(font);
  ComboBoxAlign->setCurrentIndex(n.nombrePos);
  ComboBoxPt->setCurrentText(QString::number(int(n.nombreSize)));  // 10.5 shows as 10
  CheckBoxEdge->setChecked(n.nombreEdgeEnabled);
  ComboBoxEdge->setCurrentText(QString::number(n.nombreEdgePixel));
  UpDownInside->setValue(n.nombreAdjustX);
  UpDownUpper->setValue(n.nombreAdjustY);
  loading_ = false;
  // setChecked and setCurrentIndex do not raise clicked or activated, so the enabled states and
  // the preview are brought up to date by hand.
  UpdateControl();
  UpdateView();
}

void TFormProjectExport::UpdateView() {
  const kelm::CFontList* fonts = Fonts != nullptr ? Fonts : MainForm != nullptr ? &MainForm->FontList : nullptr;
  const int index = ComboBoxFont->currentIndex();
  kelm::CTextBalloon balloon;
  if (fonts != nullptr && index >= 0 && index < fonts->FontNum()) {
    const std::wstring face = fonts->FontName(index);
    balloon.SetFont(face, fonts->Charset(face));
  }
  balloon.unit = 0;
  balloon.cs = 6;
  balloon.column = false;
  balloon.AddLine(L"0123456789");
  if (CheckBoxEdge->isChecked()) {
    bool ok = false;
    const int edge = ComboBoxEdge->currentText().toInt(&ok);
    balloon.edgeColor = kelm::TBpp32::FromValue(0xFFFFFFFFu);
    balloon.edgePixel = ok ? edge : 0;
  }
  kelm::CImage32 digits;
  balloon.UpdateImage(&digits, 600);
  // The buffer is reused between calls; the fill removes the previous digits before the new ones
  // are blended over the grey.
  Preview.Fill(kelm::TBpp32::FromValue(0xFF808080u));
  kelm::CBltInfo<kelm::TBpp32> blend;
  blend.cacheSlot = -1;
  blend.type = kelm::BLT_NORMAL_DA;
  blend.opacity = 255;
  kelm::BltRect(&blend, Preview, 0, 0, digits, 0, 0, digits.Width(), digits.Height());
  const QImage image(reinterpret_cast<const uchar*>(Preview.Pixels()), Preview.Width(), Preview.Height(),
                     Preview.Pitch(), QImage::Format_ARGB32);
  // The QImage only borrows Preview's pixels, so copy() gives the image memory of its own, and
  // later drawing into Preview cannot reach the label.
  PaintBox->setPixmap(QPixmap::fromImage(image.copy()));
}

void TFormProjectExport::UpdateAdjust() {
  if (Project == nullptr || loading_) return;
  kelm::CDizovNombreInfo& n = Project->nombreInfo;
  n.nombreFont = ComboBoxFont->currentText().toStdWString();
  n.nombreAdjustX = UpDownInside->value();
  n.nombreAdjustY = UpDownUpper->value();
  n.nombrePos = ComboBoxAlign->currentIndex();
  n.nombreEdgeEnabled = CheckBoxEdge->isChecked();
  bool ok = false;
  const double size = ComboBoxPt->currentText().toDouble(&ok);
  // The edge is read only after a valid size. Size 10.5 with edge 2.9 stores 10.5 and 2, since the
  // cast drops the fraction; an emptied size box keeps both stored numbers, even if the edge text
  // is valid.
  if (ok) {
    n.nombreSize = size;
    const double edge = ComboBoxEdge->currentText().toDouble(&ok);
    if (ok) n.nombreEdgePixel = int32_t(edge);
  }
  NombreRefresh();
}

void TFormProjectExport::UpdateControl() {
  const bool edge = CheckBoxEdge->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(ComboBoxEdge), static_cast<QWidget*>(LabelEdge),
                     static_cast<QWidget*>(LabelPixel)})
    w->setEnabled(edge);
  const bool placed = ComboBoxAlign->currentIndex() != 3;
  for (QWidget* w : {static_cast<QWidget*>(UpDownInside), static_cast<QWidget*>(LabelInside),
                     static_cast<QWidget*>(UpDownUpper), static_cast<QWidget*>(LabelUpper)})
    w->setEnabled(placed);
}

// ---- The project window's commands ----

void TFormProject::ManageNombreItemClick() {
  TFormProjectExport* form = FormProjectExport;
  if (form == nullptr) return;
  // A copy by value, taken before the window is attached, because live edits write into this same
  // nombreInfo. Its font name is also the one looked up below.
  const kelm::CDizovNombreInfo kept = projectView->nombreInfo;
  form->Initialize(projectView);
  const kelm::CFontList* fonts = form->Fonts != nullptr ? form->Fonts : MainForm != nullptr ? &MainForm->FontList : nullptr;
  if (fonts != nullptr) {
    for (int i = 0; i < fonts->FontNum(); ++i) {
      if (fonts->FontName(i) != kept.nombreFont) continue;
      form->FirstInit();
      form->fontIndex = i;
      break;
    }
  }
  form->ShowSettings(*projectView);
  if (form->ShowModal() == shim::mrOk) {
    kelm::CDizovNombreInfo& n = projectView->nombreInfo;
    n.nombreFont = form->ComboBoxFont->currentText().toStdWString();
    n.nombrePos = form->ComboBoxAlign->currentIndex();
    n.nombreAdjustX = form->UpDownInside->value();
    n.nombreAdjustY = form->UpDownUpper->value();
    n.nombreEdgeEnabled = form->CheckBoxEdge->isChecked();
    bool ok = false;
    const double size = form->ComboBoxPt->currentText().toDouble(&ok);
    if (ok) {
      n.nombreSize = size;
      const double edge = form->ComboBoxEdge->currentText().toDouble(&ok);
      if (ok) n.nombreEdgePixel = int32_t(edge);
    }
    SaveProject();
  } else {
    // Restoring the data alone would leave the open document showing the last live edit, so the
    // number is updated there as well.
    projectView->nombreInfo = kept;
    UpdateNombre(FindChild());
  }
  // The window object outlives this call, so the pointer is cleared; UpdateAdjust then returns
  // early until the next Initialize.
  form->Initialize(nullptr);
}

void TFormProject::PageNombrePageAdjustItemClick() {
  kelm::CDizovPage* page = projectView->Page();
  TFormNombreAdjust* form = FormNombreAdjust;
  if (page == nullptr || form == nullptr) return;
  // The whole page is copied so that assigning it back undoes whatever changed on it while the
  // dialog ran. The pointer is fetched once and must stay valid until Run returns, since both
  // outcomes write through it.
  const kelm::CDizovPage kept = *page;
  form->Initialize(page);
  form->UpDownInside->SetPosition(page->nombreAdjustX);
  form->UpDownUpper->SetPosition(page->nombreAdjustY);
  if (form->Run() == shim::mrOk) {
    page->nombreAdjustX = form->UpDownInside->Position();
    page->nombreAdjustY = form->UpDownUpper->Position();
    SaveProject();
  } else {
    *page = kept;
    UpdateNombre(FindChild());
  }
  // The page may go with the project: the dialog must not keep pointing at it.
  form->Initialize(nullptr);
}

void TFormProject::ManagePropertyItemClick() {
  TFormNewProject* form = FormNewProject;
  if (form == nullptr) return;
  // The new-project dialog as the settings dialog: the page count is shown, not changed here.
  form->SetCaption(NStr(3));
  form->LabelPageNum->setEnabled(false);
  form->ComboBoxPageNum->setEnabled(false);
  form->GetSetting(projectView);
  form->ComboBoxPageNum->setCurrentText(QString::number(projectView->PageNum()));
  form->ComboBoxPageBegin->setCurrentText(QString::number(projectView->begin));
  // The project is handed to SetSetting only after OK, so this command keeps no copy to restore.
  if (form->Run() != shim::mrOk) return;
  form->SetSetting(false, projectView);
  SaveProject();
  FormResize(this);
  std::vector<TMDIChild*> children;
  FindChildren(children);
  // These settings belong to the whole project, so every child found is updated, where the two
  // commands above refresh only the one from FindChild().
  for (TMDIChild* child : children) UpdateNombre(child);
}
