/*
 * Builds and runs two modal dialogs: one asks for a position and a size, the other for a star-like
 * polygon shown in a live preview. Each constructor creates the widgets, wraps the number edits
 * and unit boxes in adapters and connects the signals. FormCreate then hands the adapters to the
 * size managers, sets the starting values and translates the captions, so it has to run before
 * anything is typed or read. User input goes through the size managers at the current Dpi, and
 * after Run the numbers can be read from the public members or through GetGear.
 */
#include "app/windows/object/form_object_add.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/windows/control_names.h"
#include "dizov/model/dizov_control.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/math_shape.h"
#include "kelm/base/sys.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/fill/polygon_info.h"
#include "platform/surface_widget.h"
#include "platform/unit_controls_qt.h"
#include "platform/up_down.h"
#include "dizov/model/message_text.h"
#include "dizov/input/corvan_manager.h"

TFormObjectAdd* FormObjectAdd = nullptr;
TFormObjectAddPolygon* FormObjectAddPolygon = nullptr;

namespace {

// The unit names are the same in both languages, so neither Translate has to touch these boxes.
// The box belongs to its Qt owner, not to the caller.
QComboBox* AddUnitList(QWidget* owner) {
  auto* box = new QComboBox(owner);
  for (const char* unit : {"pixel", "cm", "inch"}) box->addItem(QString::fromLatin1(unit));
  return box;
}

// OK and Cancel under the page, ending the modal run.
void AddButtons(shim::FormBase<QWidget>* form, QTabWidget* page, QPushButton** ok, QPushButton** cancel) {
  *ok = new QPushButton(QStringLiteral("OK"), form);
  *cancel = new QPushButton(QStringLiteral("キャンセル"), form);
  (*ok)->setDefault(true);
  QObject::connect(*ok, &QPushButton::clicked, form, [form] { form->ModalResult = shim::mrOk; });
  QObject::connect(*cancel, &QPushButton::clicked, form, [form] { form->ModalResult = shim::mrCancel; });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(*ok);
  buttons->addWidget(*cancel);
  NameControls({{*ok, "BitBtnOk"}, {*cancel, "BitBtnCancel"}});
  auto* outer = new QVBoxLayout(form);
  outer->setContentsMargins(0, 0, 0, 4);
  outer->addWidget(page);
  outer->addLayout(buttons);
}

}  // namespace

// ---- Add object ----

TFormObjectAdd::TFormObjectAdd(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsDialog, 0);
  setWindowTitle(QStringLiteral("オブジェクトの追加"));
  PageControl = new QTabWidget(this);
  TabSheet = new QWidget(PageControl);
  PageControl->addTab(TabSheet, QStringLiteral("矩形"));
  LabelPos = new QLabel(QStringLiteral("位置"), TabSheet);
  LabelX = new QLabel(QStringLiteral("X"), TabSheet);
  LabelY = new QLabel(QStringLiteral("Y"), TabSheet);
  EditX = new QLineEdit(QStringLiteral("0"), TabSheet);
  EditY = new QLineEdit(QStringLiteral("0"), TabSheet);
  ComboBoxX = AddUnitList(TabSheet);
  ComboBoxY = AddUnitList(TabSheet);
  ComboBoxPos = new QComboBox(TabSheet);
  // The order is a contract: UpdateControl takes index 0 as the mode with typed coordinates, and
  // Translate has to refill the box in the same order.
  for (const char* mode : {"位置指定", "表示中心", "キャンバス中心"}) ComboBoxPos->addItem(QString::fromUtf8(mode));
  LabelSize = new QLabel(QStringLiteral("サイズ"), TabSheet);
  LabelW = new QLabel(QStringLiteral("幅"), TabSheet);
  LabelH = new QLabel(QStringLiteral("高さ"), TabSheet);
  EditW = new QLineEdit(QStringLiteral("100"), TabSheet);
  EditH = new QLineEdit(QStringLiteral("100"), TabSheet);
  ComboBoxW = AddUnitList(TabSheet);
  ComboBoxH = AddUnitList(TabSheet);
  EditX->setEnabled(false);
  EditY->setEnabled(false);
  ComboBoxX->setEnabled(false);
  ComboBoxY->setEnabled(false);

  auto* grid = new QGridLayout(TabSheet);
  grid->addWidget(LabelPos, 0, 0);
  grid->addWidget(ComboBoxPos, 0, 1, 1, 2);
  grid->addWidget(LabelX, 1, 0);
  grid->addWidget(EditX, 1, 1);
  grid->addWidget(ComboBoxX, 1, 2);
  grid->addWidget(LabelY, 2, 0);
  grid->addWidget(EditY, 2, 1);
  grid->addWidget(ComboBoxY, 2, 2);
  grid->addWidget(LabelSize, 3, 0, 1, 3);
  grid->addWidget(LabelW, 4, 0);
  grid->addWidget(EditW, 4, 1);
  grid->addWidget(ComboBoxW, 4, 2);
  grid->addWidget(LabelH, 5, 0);
  grid->addWidget(EditH, 5, 1);
  grid->addWidget(ComboBoxH, 5, 2);
  AddButtons(this, PageControl, &BitBtnOk, &BitBtnCancel);
  NameControls({{TabSheet, "TabSheet"},
                {LabelPos, "LabelPos"},
                {ComboBoxPos, "ComboBoxPos"},
                {LabelSize, "LabelSize"},
                {LabelW, "LabelW"},
                {LabelH, "LabelH"}});

  // Adapters that let the size managers work on Qt widgets. The form owns the adapters, while the
  // widgets belong to their Qt parents; FormCreate passes the raw adapter pointers on, so they
  // must be made here first.
  editX_ = std::make_unique<shim::CEditBoxQt>(EditX);
  editY_ = std::make_unique<shim::CEditBoxQt>(EditY);
  editW_ = std::make_unique<shim::CEditBoxQt>(EditW);
  editH_ = std::make_unique<shim::CEditBoxQt>(EditH);
  unitX_ = std::make_unique<shim::CComboBoxQt>(ComboBoxX);
  unitY_ = std::make_unique<shim::CComboBoxQt>(ComboBoxY);
  unitW_ = std::make_unique<shim::CComboBoxQt>(ComboBoxW);
  unitH_ = std::make_unique<shim::CComboBoxQt>(ComboBoxH);

  // Position is a size manager too, with X in the place of the width and Y in that of the height.
  // textEdited fires for typing but not for setText, so text written by code does not come back in
  // here. Dpi is read at each call, so a later Initialize needs no new connections.
  QObject::connect(EditX, &QLineEdit::textEdited, this, [this] { Position.OnWidthKeyUp(Dpi); });
  QObject::connect(EditY, &QLineEdit::textEdited, this, [this] { Position.OnHeightKeyUp(Dpi); });
  QObject::connect(EditW, &QLineEdit::textEdited, this, [this] { Size.OnWidthKeyUp(Dpi); });
  QObject::connect(EditH, &QLineEdit::textEdited, this, [this] { Size.OnHeightKeyUp(Dpi); });
  QObject::connect(ComboBoxX, qOverload<int>(&QComboBox::activated), this, [this](int) { Position.OnSelectUnitX(Dpi); });
  QObject::connect(ComboBoxY, qOverload<int>(&QComboBox::activated), this, [this](int) { Position.OnSelectUnitY(Dpi); });
  QObject::connect(ComboBoxW, qOverload<int>(&QComboBox::activated), this, [this](int) { Size.OnSelectUnitX(Dpi); });
  QObject::connect(ComboBoxH, qOverload<int>(&QComboBox::activated), this, [this](int) { Size.OnSelectUnitY(Dpi); });
  // activated is not sent for setCurrentIndex, which is why FormCreate and Translate call
  // UpdateControl themselves.
  QObject::connect(ComboBoxPos, qOverload<int>(&QComboBox::activated), this, [this](int) { UpdateControl(); });
}

// Defined here, where the adapter types are complete: the header just declares them, and
// unique_ptr needs the full type to delete one.
TFormObjectAdd::~TFormObjectAdd() = default;

void TFormObjectAdd::FormCreate(shim::TObject*) {
  Dpi = 600;
  Position.Init(editX_.get(), unitX_.get(), editY_.get(), unitY_.get());
  Size.Init(editW_.get(), unitW_.get(), editH_.get(), unitH_.get());
  Position.Set(0, 0, 0, 0, Dpi);
  Size.Set(0, 0, 100, 100, Dpi);
  ComboBoxPos->setCurrentIndex(1);
  UpdateControl();
  // The constructor's captions are Japanese; other locales get English. This comes last because
  // Translate refills the mode box and ends at index 0, so the index 1 chosen above stays only in
  // the Japanese locale.
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) Translate();
}

void TFormObjectAdd::Translate() {
  setWindowTitle(QStringLiteral("Add Object"));
  PageControl->setTabText(0, QStringLiteral("Rect"));
  LabelPos->setText(QStringLiteral("Position"));
  LabelSize->setText(QStringLiteral("Size"));
  LabelW->setText(QStringLiteral("Width"));
  LabelH->setText(QStringLiteral("Height"));
  BitBtnCancel->setText(QStringLiteral("Cancel"));
  // clear drops the current choice along with the items, so an index has to be set again and the X
  // and Y controls brought in line with it.
  ComboBoxPos->clear();
  for (const char* mode : {"Designation", "View Center", "Canvas Center"}) ComboBoxPos->addItem(QString::fromLatin1(mode));
  ComboBoxPos->setCurrentIndex(0);
  UpdateControl();
}

void TFormObjectAdd::UpdateControl() {
  const bool designation = ComboBoxPos->currentIndex() == 0;
  for (QWidget* c : {static_cast<QWidget*>(EditX), static_cast<QWidget*>(EditY), static_cast<QWidget*>(ComboBoxX),
                     static_cast<QWidget*>(ComboBoxY)}) {
    c->setEnabled(designation);
  }
}

void TFormObjectAdd::Initialize(int dpi) {
  // Dpi is kept beside the managers' own value because the signal handlers pass it on at each
  // edit. Both have to change together, or the next keystroke would be handled at the old
  // resolution.
  Dpi = dpi;
  Position.SetDpi(dpi);
  Size.SetDpi(dpi);
}

void TFormObjectAdd::FormActivate(shim::TObject*) {
  // A disabled X cannot take the focus, so the focus is left where it is. Otherwise the whole text
  // is selected, and typing replaces the old number.
  if (!EditX->isEnabled()) return;
  EditX->setFocus();
  EditX->selectAll();
}

int TFormObjectAdd::Run() { return ShowModal(); }

// ---- Add polygon ----

TFormObjectAddPolygon::TFormObjectAddPolygon(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsDialog, 0);
  setWindowTitle(QStringLiteral("多角形"));
  PageControl = new QTabWidget(this);
  TabSheetGear = new QWidget(PageControl);
  PageControl->addTab(TabSheetGear, QStringLiteral("歯車"));
  PaintBox = new velmio::SurfaceWidget(TabSheetGear);
  // UpdateGearView draws with fixed numbers, 50 for the centre and 45 for the size, that fit this
  // 100 by 100 box, so a change here needs one there.
  PaintBox->setFixedSize(100, 100);
  LabelDia = new QLabel(QStringLiteral("直径"), TabSheetGear);
  EditR = new QLineEdit(QStringLiteral("100"), TabSheetGear);
  ComboBox = AddUnitList(TabSheetGear);
  LabelRound = new QLabel(QStringLiteral("丸み"), TabSheetGear);
  TrackBar = new QSlider(Qt::Horizontal, TabSheetGear);
  TrackBar->setRange(1, 100);
  TrackBar->setTickInterval(10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  // Set before the signal is connected, so no handler runs yet; the 50% caption below is written
  // by hand to match.
  TrackBar->setValue(50);
  LabelPer = new QLabel(QStringLiteral("50%"), TabSheetGear);
  LabelVertex = new QLabel(QStringLiteral("角数"), TabSheetGear);
  EditNum = new QLineEdit(QStringLiteral("5"), TabSheetGear);
  UpDown = new shim::TUpDown(TabSheetGear);
  // GetGear checks the typed count against this same range through Min and Max, so the limits are
  // set in one place.
  UpDown->SetRange(3, 200);
  UpDown->SetPosition(5);
  UpDown->SetAssociate(EditNum);

  auto* grid = new QGridLayout(TabSheetGear);
  grid->addWidget(PaintBox, 0, 0, 3, 1);
  grid->addWidget(LabelDia, 0, 1);
  grid->addWidget(EditR, 0, 2);
  grid->addWidget(ComboBox, 0, 3);
  grid->addWidget(LabelRound, 1, 1);
  grid->addWidget(TrackBar, 1, 2);
  grid->addWidget(LabelPer, 1, 3);
  grid->addWidget(LabelVertex, 2, 1);
  grid->addWidget(EditNum, 2, 2);
  grid->addWidget(UpDown, 2, 3);
  AddButtons(this, PageControl, &BitBtnOk, &BitBtnCancel);
  NameControls({{TabSheetGear, "TabSheetGear"},
                {LabelDia, "LabelDia"},
                {LabelRound, "LabelRound"},
                {LabelVertex, "LabelVertex"}});

  editR_ = std::make_unique<shim::CEditBoxQt>(EditR);
  unit_ = std::make_unique<shim::CComboBoxQt>(ComboBox);
  QObject::connect(EditR, &QLineEdit::textEdited, this, [this] {
    Diameter.OnWidthKeyUp(Dpi);
    UpdateGearView();
  });
  QObject::connect(ComboBox, qOverload<int>(&QComboBox::activated), this, [this](int) { Diameter.OnSelectUnitX(Dpi); });
  QObject::connect(TrackBar, &QSlider::valueChanged, this, [this](int) { TrackBarChange(); });
  // The up-down follows the typed count itself; the picture follows both.
  QObject::connect(EditNum, &QLineEdit::textEdited, this, [this] { UpdateGearView(); });
  UpDown->OnClick = [this](shim::TUDBtnType) { UpdateGearView(); };
}

// Gear is a member and is destroyed before the QWidget base deletes its child PaintBox, so the box
// must let go of the image first.
TFormObjectAddPolygon::~TFormObjectAddPolygon() {
  PaintBox->SetSurface(nullptr);
}

void TFormObjectAddPolygon::FormCreate(shim::TObject*) {
  Dpi = 600;
  // A diameter is one number, so there is no second edit or unit box to give; the width stands for
  // it.
  Diameter.Init(editR_.get(), unit_.get(), nullptr, nullptr);
  Diameter.Set(0, 0, 100, 0, Dpi);
  // The image takes the box's size before the first drawing, since UpdateGearView loops over the
  // image's own width and height.
  Gear.Resize(PaintBox->width(), PaintBox->height());
  PaintBox->SetSurface(&Gear);
  UpdateGearView();
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) Translate();
}

void TFormObjectAddPolygon::Translate() {
  setWindowTitle(QStringLiteral("Polygon"));
  PageControl->setTabText(0, QStringLiteral("Gear"));
  LabelDia->setText(QStringLiteral("Diameter"));
  LabelRound->setText(QStringLiteral("Round"));
  LabelVertex->setText(QStringLiteral("Vertex"));
  BitBtnCancel->setText(QStringLiteral("Cancel"));
}

void TFormObjectAddPolygon::TrackBarChange() {
  UpdateGearView();
  LabelPer->setText(QString::number(TrackBar->value()) + "%");
}

// Diameter 100, slider 50 and the text 12 give radius 50, ratio 0.5 and 12 points. The texts 2,
// 201 and 5.5 and an empty edit all give false.
bool TFormObjectAddPolygon::GetGear(double* radius, double* ratio, int* points) const {
  *radius = Diameter.Width() * 0.5;
  *ratio = TrackBar->value() / 100.0;
  // The up-down keeps its last good position while the edit shows something else: what the
  // user sees must read as a count in the range, or there is no count.
  bool ok = false;
  const int typed = EditNum->text().trimmed().toInt(&ok);
  if (!ok || typed < UpDown->Min() || typed > UpDown->Max()) return false;
  *points = typed;
  return true;
}

void TFormObjectAddPolygon::UpdateGearView() {
  const int w = Gear.Width(), h = Gear.Height();
  for (int y = 0; y < h; ++y) {
    kelm::TBpp32* row = Gear.PixelAddress(0, y);
    for (int x = 0; x < w; ++x) {
      // Squares of 5 pixels, white where the sum of the two square indexes is even: pixel (7, 3)
      // gives 1 + 0 and is grey, pixel (7, 8) gives 1 + 1 and is white.
      const bool light = ((x / 5) + (y / 5)) % 2 == 0;
      row[x] = light ? kelm::TBpp32{255, 255, 255, 255} : kelm::TBpp32{0xE8, 0xE8, 0xE8, 255};
    }
  }
  kelm::CShape shape;
  // The count comes from the up-down, not from the text, so half-typed input still leaves a number
  // to draw with. The diameter plays no part in the picture.
  shape.Gear(50, 50, 45, TrackBar->value() / 100.0, UpDown->Position());
  kelm::CPolygonInfo info;
  // Both axes follow the application's fill setting. FormCreate already draws, so AM() and its
  // control must exist before it runs.
  const bool aa = kelm::AM()->control->fillAA;
  info.aaX = aa;
  info.aaY = aa;
  kelm::FillPolygon<kelm::CImage32>(&info, &Gear, shape.vertices, kelm::AM()->control->Color(), 255);
  PaintBox->update();
}

int TFormObjectAddPolygon::Run() { return ShowModal(); }
