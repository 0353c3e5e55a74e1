/*
 * Builds the dialog in Qt layouts: three tab pages, each with its own fields, above a zoom row
 * that belongs to none of them. The fields start from the same constants that the two reset
 * handlers write back, so a reset returns a page to its first state. Tab indices tie the parts
 * together: the constructor adds the pages in the order of the kTab constants, and FormActivate
 * picks the field to focus by the same numbers.
 */
#include "app/dialogs/grid_set_win.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <initializer_list>

#include "app/dialogs/dialog_controls.h"
#include "platform/up_down.h"

TFormGridSet* FormGridSet = nullptr;

namespace {

constexpr char kPixelDefault[] = "100";
constexpr char kCmDefault[] = "1.0";
constexpr int kZoomDefault = 8;

// Numbers are added from 1 without gaps, so index and number differ by one: index 1 shows 2. A
// limit in shown above last, such as 40 for 32 items, leaves the popup's length uncut.
QComboBox* GridNumberList(QWidget* parent, const char* name, int last, int shown) {
  QComboBox* box = MakeDropDownList(parent, name);
  for (int i = 1; i <= last; ++i) box->addItem(QString::number(i));
  box->setMaxVisibleItems(shown);
  return box;
}

QLineEdit* GridEdit(QWidget* parent, const char* name, const char* text) {
  QLineEdit* e = MakeNumberEdit(parent, name);
  e->setText(QString::fromUtf8(text));
  return e;
}

QPushButton* GridButton(QWidget* parent, const char* name) {
  auto* b = new QPushButton(QString::fromUtf8("リセット"), parent);
  b->setObjectName(QString::fromLatin1(name));
  return b;
}

// The width and height rows of a page: caption, edit and unit each.
void GridSizeRows(QGridLayout* grid, std::initializer_list<QWidget*> width, std::initializer_list<QWidget*> height) {
  int row = 0;
  // The braces make a list of two lists, width first, so width lands in row 0 and height in row 1.
  // The column restarts at 0 for each line. Only pointers are held here, and the callers' lists
  // outlive the call.
  for (const auto& line : {width, height}) {
    int column = 0;
    for (QWidget* w : line) grid->addWidget(w, row, column++);
    ++row;
  }
}

}  // namespace

TFormGridSet::TFormGridSet(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("グリッド設定"));
  auto* outer = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));

  TabSheetPixel = new QWidget(PageControl);
  TabSheetPixel->setObjectName(QStringLiteral("TabSheetPixel"));
  auto* pixel = new QGridLayout(TabSheetPixel);
  LabelWidthPx = MakeLabel(TabSheetPixel, "LabelWidthPx", "幅");
  EditWidthPixel = GridEdit(TabSheetPixel, "EditWidthPixel", kPixelDefault);
  LabelHeightPx = MakeLabel(TabSheetPixel, "LabelHeightPx", "高さ");
  EditHeightPixel = GridEdit(TabSheetPixel, "EditHeightPixel", kPixelDefault);
  LabelDiv = MakeLabel(TabSheetPixel, "LabelDiv", "分割数");
  ComboBoxDiv = GridNumberList(TabSheetPixel, "ComboBoxDiv", 10, 10);
  ButtonResetPixel = GridButton(TabSheetPixel, "ButtonResetPixel");
  GridSizeRows(pixel, {LabelWidthPx, EditWidthPixel, MakeLabel(TabSheetPixel, "Label2", "pixel")},
               {LabelHeightPx, EditHeightPixel, MakeLabel(TabSheetPixel, "Label4", "pixel")});
  // GridSizeRows has filled rows 0 and 1 in columns 0 to 2. Row 2 is therefore free, and the reset
  // button stands in column 3, clear of the unit labels.
  pixel->addWidget(LabelDiv, 2, 0);
  pixel->addWidget(ComboBoxDiv, 2, 1);
  pixel->addWidget(ButtonResetPixel, 2, 3);
  PageControl->addTab(TabSheetPixel, QStringLiteral("Pixel"));

  TabSheetCm = new QWidget(PageControl);
  TabSheetCm->setObjectName(QStringLiteral("TabSheetCm"));
  auto* cm = new QGridLayout(TabSheetCm);
  LabelWidthCm = MakeLabel(TabSheetCm, "LabelWidthCm", "幅");
  EditWidthCm = GridEdit(TabSheetCm, "EditWidthCm", kCmDefault);
  LabelHeightCm = MakeLabel(TabSheetCm, "LabelHeightCm", "高さ");
  EditHeightCm = GridEdit(TabSheetCm, "EditHeightCm", kCmDefault);
  ButtonResetCm = GridButton(TabSheetCm, "ButtonResetCm");
  GridSizeRows(cm, {LabelWidthCm, EditWidthCm, MakeLabel(TabSheetCm, "Label7", "cm")},
               {LabelHeightCm, EditHeightCm, MakeLabel(TabSheetCm, "Label8", "cm")});
  cm->addWidget(ButtonResetCm, 2, 3);
  PageControl->addTab(TabSheetCm, QStringLiteral("cm"));

  TabSheetDiv = new QWidget(PageControl);
  TabSheetDiv->setObjectName(QStringLiteral("TabSheetDiv"));
  auto* div = new QGridLayout(TabSheetDiv);
  LabelWidthDiv = MakeLabel(TabSheetDiv, "LabelWidthDiv", "幅");
  ComboBoxWidthDiv = GridNumberList(TabSheetDiv, "ComboBoxWidthDiv", 32, 40);
  LabelHeightDiv = MakeLabel(TabSheetDiv, "LabelHeightDiv", "高さ");
  ComboBoxHeightDiv = GridNumberList(TabSheetDiv, "ComboBoxHeightDiv", 32, 40);
  // Index 1 is the number 2, so the page opens with 2 by 2 divisions rather than with an undivided
  // canvas.
  ComboBoxWidthDiv->setCurrentIndex(1);
  ComboBoxHeightDiv->setCurrentIndex(1);
  div->addWidget(LabelWidthDiv, 0, 0);
  div->addWidget(ComboBoxWidthDiv, 0, 1);
  div->addWidget(LabelHeightDiv, 1, 0);
  div->addWidget(ComboBoxHeightDiv, 1, 1);
  // Row 2 is empty and takes the spare height, which keeps the two lists together at the top of
  // the page.
  div->setRowStretch(2, 1);
  PageControl->addTab(TabSheetDiv, QString::fromUtf8("分割"));
  // The kTab constants are positions in the order of the addTab calls above. Moving a page means
  // changing them too, or this line and FormActivate address the wrong page.
  PageControl->setCurrentIndex(kTabPixel);
  outer->addWidget(PageControl);

  auto* zoom = new QHBoxLayout;
  LabelZoom = MakeLabel(this, "LabelZoom", "拡大時の強調単位");
  // The text repeats kZoomDefault as a literal: change the two together. The edit has to exist
  // before the up-down that is bound to it on the next line.
  EditZoom = GridEdit(this, "EditZoom", "8");
  UpDownZoom = MakeUpDown(this, "UpDownZoom", EditZoom, 2, 256, kZoomDefault);
  LabelPixel = MakeLabel(this, "LabelPixel", "px");
  zoom->addWidget(LabelZoom);
  zoom->addWidget(EditZoom);
  zoom->addWidget(UpDownZoom);
  zoom->addWidget(LabelPixel);
  zoom->addStretch(1);
  outer->addLayout(zoom);
  AddButtons(outer);
  StatusBar = MakeStatusBar(this, "StatusBar");
  outer->addWidget(StatusBar);
  FitClient(this, 239, 201);

  QObject::connect(ButtonResetPixel, &QPushButton::clicked, this, [this] { ButtonResetPixelClick(); });
  QObject::connect(ButtonResetCm, &QPushButton::clicked, this, [this] { ButtonResetCmClick(); });
}

// Focus goes to the first field of the page that is showing. The text is selected so that typing
// replaces it; the division page has a list there and needs no selection.
void TFormGridSet::FormActivate(shim::TObject*) {
  switch (PageControl->currentIndex()) {
    case kTabPixel:
      EditWidthPixel->setFocus();
      EditWidthPixel->selectAll();
      break;
    case kTabCm:
      EditWidthCm->setFocus();
      EditWidthCm->selectAll();
      break;
    default: ComboBoxWidthDiv->setFocus(); break;
  }
}

// Index 0 of the subdivision list is 1, meaning no further subdivision. The zoom step is shared
// with the other pages, so resetting this page changes it for them as well.
void TFormGridSet::ButtonResetPixelClick() {
  EditWidthPixel->setText(QString::fromLatin1(kPixelDefault));
  EditHeightPixel->setText(QString::fromLatin1(kPixelDefault));
  ComboBoxDiv->setCurrentIndex(0);
  UpDownZoom->SetPosition(kZoomDefault);
}

void TFormGridSet::ButtonResetCmClick() {
  EditWidthCm->setText(QString::fromLatin1(kCmDefault));
  EditHeightCm->setText(QString::fromLatin1(kCmDefault));
  UpDownZoom->SetPosition(kZoomDefault);
}
