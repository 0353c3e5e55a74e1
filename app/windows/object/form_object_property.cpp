/*
 * Edits the look of one vector object and shows each step on the canvas. GetStyle loads the
 * controls from the object while their handlers are muted; after that a handler brings its own
 * control in order and calls ApplyStyle. ApplyStyle runs SetStyle through PreviewOnCurrentObject,
 * which finds the current object anew, writes its properties and redraws the layer. The opacity
 * bar is no widget: the form paints it and passes it the mouse. The width handlers must update
 * LineWidth before ApplyStyle, since SetStyle reads the width from there and not from the edit
 * box.
 */
#include "app/windows/object/form_object_property.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/owner_drawn.h"
#include "app/document/mdi_child.h"
#include "dizov/model/message_text.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"
#include "dizov/model/vector_object.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/win/color_dialog.h"
#include "platform/control_events.h"
#include "platform/number_text.h"
#include "platform/surface_widget.h"
#include "platform/unit_controls_qt.h"

TFormObjectProperty* FormObjectProperty = nullptr;

// The object is looked up at each call and not kept, so no pointer can outlive a change of
// document, layer or selection. The checks come before write is called, so a false result means
// that nothing was touched.
bool PreviewOnCurrentObject(const std::function<void(kelm::CDizovVectorProp&)>& write) {
  TMDIChild* w = TFilterDialog::ActiveWindow();
  if (w == nullptr) return false;
  kelm::CDizovLayer* layer = w->ac->Core()->ActiveLayer();
  if (layer == nullptr || !layer->IsVector()) return false;
  kelm::CDizovLayerVector& objects = layer->Vector();
  kelm::CDizovVector* object = objects.Object(objects.List().index);
  if (object == nullptr) return false;
  write(object->prop);
  // The layer draws its objects from its buffer: without the rebuild the canvas would keep the
  // old look.
  layer->UpdateVectorBuffer();
  if (kelm::CDizovView* view = w->ac->View()) view->AddDirty();
  w->FormResize(w);
  return true;
}

namespace {

// Half away from zero, as whole-number controls show doubles.
int PropertyRound(double v) { return int(std::lround(v)); }

// The label is sized to its text at once; Layout measures it again after a translation.
QLabel* PropertyLabel(QWidget* parent, const char* name, const char* text) {
  QLabel* l = MakeLabel(parent, name, text);
  l->adjustSize();
  return l;
}

}  // namespace

TFormObjectProperty::TFormObjectProperty(QWidget* owner) : TPromptDialog(owner) {
  setObjectName(QStringLiteral("FormObjectProperty"));
  setWindowTitle(QString::fromUtf8("オブジェクト プロパティ"));
  PaintHandler = true;
  LabelName = PropertyLabel(this, "LabelName", "名前");
  EditName = new QLineEdit(this);
  EditName->setObjectName(QStringLiteral("EditName"));
  EditName->setFocusPolicy(Qt::ClickFocus);
  LabelOpaque = PropertyLabel(this, "LabelOpaque", "不透明度");
  PaintBoxAlpha = new QWidget(this);
  PaintBoxAlpha->setObjectName(QStringLiteral("PaintBoxAlpha"));
  PaintBoxAlpha->setGeometry(72, 36, 145, 21);
  PaintBoxAlpha->setEnabled(false);
  // Never shown: the form itself draws BarAlpha in this place and gets the mouse events there,
  // which a visible child widget would take away.
  PaintBoxAlpha->hide();
  LabelAlpha = PropertyLabel(this, "LabelAlpha", "100%");
  LabelColor = PropertyLabel(this, "LabelColor", "カラー");
  PaintBox = new velmio::SurfaceWidget(this);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  CheckBoxAA = MakeCheckBox(this, "CheckBoxAA", "アンチエイリアス", true);
  CheckBoxAA->setFocusPolicy(Qt::ClickFocus);
  GroupBox = new QGroupBox(QString::fromUtf8("形状"), this);
  GroupBox->setObjectName(QStringLiteral("GroupBox"));
  LabelLineWidth = PropertyLabel(GroupBox, "LabelLineWidth", "幅");
  EditLineWidth = MakeNumberEdit(GroupBox, "EditLineWidth");
  EditLineWidth->setText(QStringLiteral("1"));
  ComboBoxWidth = MakeDropDownList(GroupBox, "ComboBoxWidth");
  for (const char* unit : {"pixel", "cm", "inch"}) ComboBoxWidth->addItem(QString::fromLatin1(unit));
  UpDownLineWidth = new shim::TUpDown(GroupBox);
  UpDownLineWidth->setObjectName(QStringLiteral("UpDownLineWidth"));
  // The arrows have no associated edit box, and their position is never read. UpDownLineWidthClick
  // uses only the direction of the press and counts from the text.
  UpDownLineWidth->SetRange(0, 20000);
  UpDownLineWidth->SetPosition(10000);
  CheckBoxRound = MakeCheckBox(GroupBox, "CheckBoxRound", "角丸", false);
  LabelFillRoundRate = PropertyLabel(GroupBox, "LabelFillRoundRate", "比率");
  ComboBoxFillRound = new QComboBox(GroupBox);
  ComboBoxFillRound->setObjectName(QStringLiteral("ComboBoxFillRound"));
  ComboBoxFillRound->setEditable(true);
  // An editable combo box completes typed text from its list by default, so a typed 2 would become
  // 20. NoInsert likewise keeps typed ratios from being added to the list.
  ComboBoxFillRound->setCompleter(nullptr);
  ComboBoxFillRound->setInsertPolicy(QComboBox::NoInsert);
  ComboBoxFillRound->setFocusPolicy(Qt::ClickFocus);
  for (const char* rate : {"100", "80", "60", "40", "20"}) ComboBoxFillRound->addItem(QString::fromLatin1(rate));
  ComboBoxFillRound->setEditText(QStringLiteral("100"));
  UpDownFillRound = new shim::TUpDown(GroupBox);
  UpDownFillRound->setObjectName(QStringLiteral("UpDownFillRound"));
  UpDownFillRound->SetRange(0, 100);
  UpDownFillRound->SetIncrement(5);
  UpDownFillRound->SetAssociate(ComboBoxFillRound);
  UpDownFillRound->SetPosition(100);
  LabelFillRoundRatePercent = PropertyLabel(GroupBox, "LabelFillRoundRatePercent", "%");

  // LineWidth gets bare pointers to these adapters, so the form owns them as members and keeps
  // them for its own lifetime.
  widthEdit_ = std::make_unique<shim::CEditBoxQt>(EditLineWidth);
  widthUnit_ = std::make_unique<shim::CComboBoxQt>(ComboBoxWidth);
  LineWidth.Init(widthEdit_.get(), widthUnit_.get(), nullptr, nullptr);
  Swatch.Resize(21, 21);
  PaintBox->SetSurface(&Swatch);
  BarAlpha.InitPos(72, 36, 145, 21);
  BarAlpha.InitRange(0, 255, 255);
  BarAlpha.AddPos(0);

  // Setting a box's state runs its handler as a click does; GetStyle mutes them.
  QObject::connect(CheckBoxAA, &QCheckBox::toggled, this, [this](bool) { CheckBoxAAClick(); });
  QObject::connect(CheckBoxRound, &QCheckBox::toggled, this, [this](bool) { CheckBoxRoundClick(); });
  QObject::connect(ComboBoxFillRound, qOverload<int>(&QComboBox::activated), this,
                   [this](int) { ComboBoxFillRoundSelect(); });
  // textEdited fires for typing only, so text set by the program does not start a preview.
  QObject::connect(ComboBoxFillRound->lineEdit(), &QLineEdit::textEdited, this, [this] { ApplyStyle(); });
  QObject::connect(EditLineWidth, &QLineEdit::textEdited, this, [this] { EditLineWidthKeyUp(); });
  QObject::connect(ComboBoxWidth, qOverload<int>(&QComboBox::activated), this, [this](int) { ComboBoxWidthSelect(); });
  UpDownLineWidth->OnClick = [this](shim::TUDBtnType b) { UpDownLineWidthClick(b); };
  UpDownFillRound->OnMouseDown = [this](shim::TMouseButton, shim::TShiftState, int, int) { UpDownFillRoundMouseDown(); };
  // The press steps the ratio after its mouse-down handler: show the stepped value too.
  UpDownFillRound->OnClick = [this](shim::TUDBtnType) { ApplyStyle(); };
  shim::OnMouse(PaintBox, {[this](int, int) { PaintBoxMouseDown(); }, nullptr, nullptr});

  // Translation comes before Layout, because Layout measures the labels and places the controls by
  // their final texts.
  if (kelm::SLocale() != kelm::SLOCALE_JAPANESE) Translate();
  Layout();
  UpdateView();
}

// Defined here because the header only declares the two adapter classes, and their unique_ptr
// members need the complete types to delete them.
TFormObjectProperty::~TFormObjectProperty() = default;

void TFormObjectProperty::Translate() {
  setWindowTitle(QStringLiteral("Object Property"));
  const std::pair<QLabel*, const char*> labels[] = {{LabelName, "Name"},
                                                    {LabelOpaque, "Opacity"},
                                                    {LabelColor, "Color"},
                                                    {LabelLineWidth, "Width"},
                                                    {LabelFillRoundRate, "Ratio"}};
  for (const auto& [label, text] : labels) label->setText(QString::fromLatin1(text));
  CheckBoxAA->setText(QStringLiteral("Anti-aliasing"));
  CheckBoxRound->setText(QStringLiteral("Round"));
  GroupBox->setTitle(QStringLiteral("Shape"));
  BitBtnCancel->setText(QStringLiteral("Cancel"));
}

void TFormObjectProperty::Layout() {
  // The label column grows with its longest text; the bar follows it.
  int labels = 0;
  for (QLabel* l : {LabelName, LabelOpaque, LabelColor}) {
    l->adjustSize();
    labels = std::max(labels, l->width());
  }
  // Labels up to 48 pixels wide keep the column at 72. A label of 60 gives 16 + 60 + 8 = 84 and
  // moves the edit, the bar and the swatch along with it.
  const int x = std::max(72, 16 + labels + 8);
  LabelName->move(16, 12);
  EditName->setGeometry(x, 9, 180, 21);
  LabelOpaque->move(16, 40);
  PaintBoxAlpha->setGeometry(x, 36, 145, 21);
  // The bar has its own rectangle apart from the hidden widget. Both must move together, since
  // painting uses the bar's.
  BarAlpha.InitPos(x, 36, 145, 21);
  PlaceControl(LabelAlpha, x + 150, 40, 40, LabelAlpha->sizeHint().height());
  LabelColor->move(16, 68);
  PaintBox->setGeometry(x, 64, 21, 21);
  const int aa = PlaceControl(CheckBoxAA, x + 32, 66, 100, 19);

  int inner = 0;
  for (QLabel* l : {LabelLineWidth, LabelFillRoundRate}) {
    l->adjustSize();
    inner = std::max(inner, l->width());
  }
  const int gx = 12 + inner + 8;
  LabelLineWidth->move(12, 26);
  EditLineWidth->setGeometry(gx, 22, 50, 21);
  UpDownLineWidth->setGeometry(gx + 50, 22, 16, 21);
  const int unit = PlaceControl(ComboBoxWidth, gx + 72, 22, 70, 21);
  const int round = PlaceControl(CheckBoxRound, 12, 50, 80, 19);
  LabelFillRoundRate->move(12, 78);
  ComboBoxFillRound->setGeometry(gx, 74, 60, 21);
  UpDownFillRound->setGeometry(gx + 60, 74, 16, 21);
  LabelFillRoundRatePercent->move(gx + 80, 78);
  const int groupWidth = std::max({251, gx + 72 + unit + 8, 12 + round + 8});
  GroupBox->setGeometry(8, 96, groupWidth, 106);

  // The widest of four needs wins. With the column at 72 and the group at 251 it is 8 + 251 + 8 =
  // 267; a column of 84 needs 84 + 180 + 8 = 272 for the name field.
  const int width = std::max({267, 8 + groupWidth + 8, x + 180 + 8, x + 32 + aa + 8});
  PlaceOkCancel(BitBtnOk, BitBtnCancel, width - 8, 210);
  setFixedSize(width, 243);
}

void TFormObjectProperty::FormActivate(shim::TObject*) {
  EditName->setFocus();
  EditName->selectAll();
}

void TFormObjectProperty::FormPaint(shim::TObject*) {
  QPainter painter(this);
  const kelm::NRECT& r = BarAlpha.Rect();
  PaintSurface(painter, BarAlpha, r.x, r.y);
}

void TFormObjectProperty::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseDown(x, y);
  UpdateView();
}

void TFormObjectProperty::FormMouseMove(shim::TObject*, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseMove(x, y);
  UpdateView();
}

// Dragging only redraws the bar and its label. The object is written on release, which spares a
// rebuild of the layer for each mouse move.
void TFormObjectProperty::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int x, int y) {
  BarAlpha.OnMouseUp(x, y);
  UpdateView();
  ApplyStyle();
}

// Rounding lets the ends of the range show early: 254 gives 99.6 and reads 100%, 1 gives 0.39 and
// reads 0%.
QString TFormObjectProperty::AlphaText(double value) {
  return QString::number(PropertyRound(value * 100 / 255)) + QLatin1Char('%');
}

void TFormObjectProperty::UpdateView() {
  Swatch.Fill(Color);
  PaintBox->update();
  BarAlpha.UpdateView(kelm::CDizov::UIMag());
  const QString text = AlphaText(BarAlpha.Pos(0));
  // This runs on each mouse move over the dialog, so the label is left alone while its text stays
  // the same.
  if (LabelAlpha->text() != text) {
    LabelAlpha->setText(text);
    ++LabelWrites;
  }
  update();
}

void TFormObjectProperty::GetStyle(const kelm::CDizovVector* object) {
  // Held to the end of the method. The check box handlers test updating_ and return, otherwise
  // loading would write half-loaded controls back into the object.
  TUpdating muted(updating_);
  const kelm::CDizovVectorProp& p = object->prop;
  // The width is stored in pixels and is shown in that unit each time, whatever unit was chosen at
  // the last showing. 600 dpi is passed as the fallback for the document's resolution.
  LineWidth.Set(kelm::CUnitSizeManager::UNIT_PIXEL, kelm::CUnitSizeManager::UNIT_PIXEL, p.lineWidth, 0,
                ActiveDocumentDpi(600));
  EditName->setText(QString::fromStdWString(p.name));
  BarAlpha.SetPos(0, p.alpha);
  // A plain rectangle has its anti-aliasing box disabled. The box is enabled again below when the
  // rectangle has round corners.
  CheckBoxAA->setEnabled(p.type != kelm::VECTOR_RECT);
  CheckBoxAA->setChecked(p.aa);
  Color = p.color;
  const bool width = p.LineWidthEnabled();
  for (QWidget* c : {static_cast<QWidget*>(EditLineWidth), static_cast<QWidget*>(LabelLineWidth),
                     static_cast<QWidget*>(ComboBoxWidth), static_cast<QWidget*>(UpDownLineWidth)}) {
    c->setEnabled(width);
  }
  const bool roundable = p.Roundable();
  CheckBoxRound->setEnabled(roundable);
  // The box is checked only for kinds that can be round, so a leftover round flag on another kind
  // is not shown.
  CheckBoxRound->setChecked(roundable && p.round);
  if (CheckBoxRound->isChecked() && !CheckBoxAA->isEnabled()) CheckBoxAA->setEnabled(true);
  for (QWidget* c : {static_cast<QWidget*>(LabelFillRoundRate), static_cast<QWidget*>(ComboBoxFillRound),
                     static_cast<QWidget*>(UpDownFillRound), static_cast<QWidget*>(LabelFillRoundRatePercent)}) {
    c->setEnabled(roundable);
  }
  // The ratio is stored as a fraction and shown in percent: 0.8 becomes 80 here, and SetStyle
  // divides by 100 again.
  UpDownFillRound->SetPosition(PropertyRound(p.roundRate * 100));
  UpdateView();
}

void TFormObjectProperty::SetStyle(kelm::CDizovVectorProp& prop) const {
  // The bar runs from 0 to 255, so the truncated value fits the byte.
  prop.alpha = uint8_t(std::trunc(BarAlpha.Pos(0)));
  prop.aa = CheckBoxAA->isChecked();
  prop.color = Color;
  // The question goes to the properties being written. A kind without a line width keeps its
  // stored value, and the same holds below for roundness when the round box is disabled.
  if (prop.LineWidthEnabled()) prop.lineWidth = PropertyRound(LineWidth.Width());
  if (CheckBoxRound->isEnabled()) {
    prop.round = CheckBoxRound->isChecked();
    prop.roundRate = UpDownFillRound->Position() / 100.0;
  }
}

void TFormObjectProperty::ApplyStyle() {
  PreviewOnCurrentObject([this](kelm::CDizovVectorProp& prop) { SetStyle(prop); });
}

void TFormObjectProperty::PaintBoxMouseDown() {
  // The colour dialog expects red and blue in swapped places, so the value is converted before the
  // dialog and back after it.
  uint32_t c = Color.Value();
  kelm::RGB2BGR(&c);
  if (kelm::ColorDialog(this, kelm::kColorDialogFullOpen | kelm::kColorDialogAnyColor, &c)) {
    kelm::RGB2BGR(&c);
    Color = kelm::TBpp32::FromValue(c);
    // The swatch colour stays opaque; how opaque the object is comes from the bar and goes into
    // prop.alpha.
    Color.a = 255;
  }
  UpdateView();
  ApplyStyle();
}

void TFormObjectProperty::CheckBoxAAClick() {
  if (updating_) return;
  ApplyStyle();
}

void TFormObjectProperty::CheckBoxRoundClick() {
  if (updating_) return;
  CheckBoxAA->setEnabled(CheckBoxRound->isChecked());
  ApplyStyle();
}

void TFormObjectProperty::ComboBoxFillRoundSelect() {
  // Choosing a ratio implies round corners. If the box was off, checking it already applies the
  // style through its toggled handler. If it was on, no signal comes, and the call below does the
  // work.
  CheckBoxRound->setChecked(true);
  ApplyStyle();
}

void TFormObjectProperty::UpDownFillRoundMouseDown() {
  CheckBoxRound->setChecked(true);
  ApplyStyle();
}

void TFormObjectProperty::EditLineWidthKeyUp() {
  // Reads the typed text into LineWidth first. The other way round, ApplyStyle would write the
  // width from before the key stroke.
  LineWidth.OnWidthKeyUp(ActiveDocumentDpi(600));
  ApplyStyle();
}

void TFormObjectProperty::ComboBoxWidthSelect() {
  LineWidth.OnSelectUnitX(ActiveDocumentDpi(600));
  // The arrows step by whole pixels, so they are disabled for cm and inch.
  UpDownLineWidth->setEnabled(ComboBoxWidth->currentIndex() == kelm::CUnitSizeManager::UNIT_PIXEL);
}

void TFormObjectProperty::UpDownLineWidthClick(shim::TUDBtnType button) {
  if (ComboBoxWidth->currentIndex() != kelm::CUnitSizeManager::UNIT_PIXEL) return;
  int width = 0;
  if (!shim::TextToInt(EditLineWidth->text(), &width)) return;
  // The width never steps below 1: from 5 the arrows give 6 or 4, from 1 the down arrow gives 1
  // again.
  width = std::max(1, width + (button == shim::btNext ? 1 : -1));
  EditLineWidth->setText(QString::number(width));
  if (TFilterDialog::ActiveWindow() == nullptr) return;
  // Text set by the program does not fire textEdited, so LineWidth has to be told the new width
  // here before the style is applied.
  LineWidth.SetX(double(width), ActiveDocumentDpi(600));
  ApplyStyle();
}
