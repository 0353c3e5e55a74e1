/*
 * Builds the layers window's four small dialogs (halftone, merge, opacity, preview placement) in
 * code and answers their controls. The halftone dialog works live: each user change is read from
 * its controls, written to the active layer and drawn into a preview image, and undoing that on
 * Cancel is left to the caller. The other three touch no layer and only hold values for the caller
 * to read. OK and Cancel are wired the same way in all four: each sets ModalResult, which ends the
 * modal run.
 */
#include "app/windows/layer/form_layer_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <charconv>
#include <string>

#include "app/windows/control_names.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/layer.h"
#include "kelm/base/sys.h"
#include "kelm/ui/object_view.h"
#include "platform/surface_widget.h"

// These four start out null and are not assigned here. The halftone and custom opacity commands
// use theirs without a test, so the dialogs must exist before those commands can run.
TFormLayerHalftone* FormLayerHalftone = nullptr;
TFormLayerMerge* FormLayerMerge = nullptr;
TFormLayerOpacity* FormLayerOpacity = nullptr;
TFormLayerPreview* FormLayerPreview = nullptr;

namespace {

// OK and Cancel ending the modal run, on a row of their own.
void LayerDialogButtons(shim::FormBase<QWidget>* form, QBoxLayout* outer, QPushButton** ok, QPushButton** cancel) {
  // Hands the two buttons back through ok and cancel so each dialog can keep them as members. The
  // form is their parent and the context of both connections, so Qt deletes the buttons and drops
  // the connections along with it.
  auto* row = new QHBoxLayout;
  *ok = new QPushButton(QStringLiteral("OK"), form);
  *cancel = new QPushButton(QStringLiteral("キャンセル"), form);
  row->addStretch(1);
  row->addWidget(*ok);
  row->addWidget(*cancel);
  outer->addLayout(row);
  NameControls({{*ok, "BitBtnOk"}, {*cancel, "BitBtnCancel"}});
  QObject::connect(*ok, &QPushButton::clicked, form, [form] { form->ModalResult = shim::mrOk; });
  QObject::connect(*cancel, &QPushButton::clicked, form, [form] { form->ModalResult = shim::mrCancel; });
}

// Looked up again at each use instead of being stored, so the dialog keeps no layer pointer that
// could go stale. Null without a document, a canvas or an active layer.
kelm::CDizovLayer* HalftoneLayer() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->ac != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
}

// Every key release in the line box updates the layer.
class HalftoneLineBox : public QComboBox {
 public:
  HalftoneLineBox(TFormLayerHalftone* form, QWidget* parent) : QComboBox(parent), form_(form) {}

 protected:
  void keyReleaseEvent(QKeyEvent* e) override {
    // The base class handles the key first; the form's handler then reads the text as it stands
    // afterwards.
    QComboBox::keyReleaseEvent(e);
    form_->ComboBoxHalftoneLineKeyUp();
  }

 private:
  // Not owned. The form is also this box's parent widget, so it outlives the box.
  TFormLayerHalftone* form_;
};

}  // namespace

// ---- Halftone ----

TFormLayerHalftone::TFormLayerHalftone(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("網点の設定"));
  auto* outer = new QVBoxLayout(this);
  PaintBox = new velmio::SurfaceWidget(this);
  PaintBox->setFixedSize(220, 69);
  outer->addWidget(PaintBox);
  auto* row = new QHBoxLayout;
  LabelHalftone = new QLabel(QStringLiteral("網点"), this);
  CheckBoxHalftone = new QCheckBox(QStringLiteral("適用"), this);
  row->addWidget(LabelHalftone);
  row->addWidget(CheckBoxHalftone);
  outer->addLayout(row);
  row = new QHBoxLayout;
  ComboBoxHalftoneLine = new HalftoneLineBox(this, this);
  ComboBoxHalftoneLine->setEditable(true);
  // The default completer of an editable combo box would extend a typed "5" to "50" from the list,
  // and the key handler would then preview 50 lines. Without it, the text is what the user typed.
  ComboBoxHalftoneLine->setCompleter(nullptr);
  for (const char* n : {"80", "70", "60", "50", "40", "30", "20", "10"}) ComboBoxHalftoneLine->addItem(QString::fromLatin1(n));
  // Only an initial text; PopupHalftone writes the layer's own line count before the dialog is
  // shown.
  ComboBoxHalftoneLine->setEditText(QStringLiteral("59"));
  LabelLine = new QLabel(QStringLiteral("線"), this);
  ComboBoxHalftoneType = new QComboBox(this);
  row->addWidget(ComboBoxHalftoneLine);
  row->addWidget(LabelLine);
  row->addWidget(ComboBoxHalftoneType);
  outer->addLayout(row);
  LayerDialogButtons(this, outer, &BitBtnOk, &BitBtnCancel);
  NameControls({{LabelHalftone, "LabelHalftone"}, {CheckBoxHalftone, "CheckBoxHalftone"},
                {ComboBoxHalftoneLine, "ComboBoxHalftoneLine"}, {LabelLine, "LabelLine"},
                {ComboBoxHalftoneType, "ComboBoxHalftoneType"}});
  // The activated and clicked signals come from user actions only, so a caller can preset the
  // controls without changing the layer.
  QObject::connect(ComboBoxHalftoneLine, qOverload<int>(&QComboBox::activated), this,
                   [this](int) { ComboBoxHalftoneLineSelect(); });
  QObject::connect(CheckBoxHalftone, &QCheckBox::clicked, this, [this] { CheckBoxHalftoneClick(); });
  QObject::connect(ComboBoxHalftoneType, qOverload<int>(&QComboBox::activated), this,
                   [this](int) { ComboBoxHalftoneTypeSelect(); });
}

// PaintBox is a child widget, deleted by the Qt base class after this class's members, Preview
// included, are gone. Detaching the surface first keeps the widget from holding a pointer to a
// destroyed image.
TFormLayerHalftone::~TFormLayerHalftone() { PaintBox->SetSurface(nullptr); }

void TFormLayerHalftone::FormCreate(shim::TObject*) {
  ComboBoxHalftoneType->clear();
  // The order matters: HalftoneType and TypeItem take an item's index plus one as its halftone
  // type.
  for (const char* t : {"Dot", "Row Line", "Column Line"}) ComboBoxHalftoneType->addItem(QString::fromLatin1(t));
  ComboBoxHalftoneType->setCurrentIndex(0);
  // Gives the preview the paint box's fixed size, 220 by 69. Until this has run, UpdateView finds
  // no width and draws nothing.
  Preview.Resize(PaintBox->width(), PaintBox->height());
  PaintHandler = true;
}

void TFormLayerHalftone::FormActivate(shim::TObject*) {
  if (BitBtnOk->isEnabled()) BitBtnOk->setFocus();
}

void TFormLayerHalftone::FormPaint(shim::TObject*) { UpdateView(); }

// 0 with the box unticked, otherwise the item index plus one: "Dot" is 1, "Row Line" 2 and "Column
// Line" 3. The type list keeps its choice while the box is off, so ticking it again brings the
// earlier type back.
int TFormLayerHalftone::HalftoneType() const {
  return CheckBoxHalftone->isChecked() ? ComboBoxHalftoneType->currentIndex() + 1 : 0;
}

// The way back from a type to its item: 3 gives 2 and 2 gives 1. Everything else gives item 0,
// including type 0, so a layer without halftone opens with "Dot" preselected.
int TFormLayerHalftone::TypeItem(int type) { return type == 3 ? 2 : type == 2 ? 1 : 0; }

// Writes the controls' state to the active layer as a preview, with no undo step; PopupHalftone
// records one on OK or puts the old values back.
void TFormLayerHalftone::UpdateHalftone() {
  kelm::CDizovLayer* layer = HalftoneLayer();
  if (layer == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  const std::string text = ComboBoxHalftoneLine->currentText().trimmed().toStdString();
  int line = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), line);
  // The whole text must be one number that fits an int. An empty box, "6x" or an overflowing value
  // leaves the layer as it is, which happens naturally halfway through typing.
  if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) {
    layer->SetHalftone(kelm::THalftoneType(HalftoneType()), line, false);
  }
  kelm::EndWaitCursor(cursor);
}

void TFormLayerHalftone::UpdateView() {
  const kelm::CDizovLayer* layer = HalftoneLayer();
  if (layer == nullptr || Preview.Width() < 1) return;
  // Drawn from the layer itself, not from the controls, so UpdateHalftone has to run first for a
  // change to show.
  kelm::CDizovViewObject::DrawHalftonePreview(&Preview, 0, 0, Preview.Width(), Preview.Height(), layer);
  const kelm::TBpp32 black = kelm::TBpp32::FromValue(0xFF000000u);
  const int w = Preview.Width(), h = Preview.Height();
  for (int x = 0; x < w; ++x) {
    Preview.PixelSet(x, 0, black, 128);
    // A preview one row high has its top and bottom edge in the same row; the test keeps that row
    // from being drawn twice.
    if (h > 1) Preview.PixelSet(x, h - 1, black, 128);
  }
  // Leaves out the first and last row, whose corner pixels the loop above has already set. With 69
  // rows, y runs from 1 to 67.
  for (int y = 1; y + 1 < h; ++y) {
    Preview.PixelSet(0, y, black, 128);
    if (w > 1) Preview.PixelSet(w - 1, y, black, 128);
  }
  PaintBox->SetSurface(&Preview);
  PaintBox->update();
}

void TFormLayerHalftone::ComboBoxHalftoneLineSelect() {
  // While the dialog is hidden, a call must not write its leftover values to whichever layer
  // happens to be active.
  if (!isVisible()) return;
  UpdateHalftone();
  UpdateView();
}

// Typing takes the same path as picking from the list, including its visibility test.
void TFormLayerHalftone::ComboBoxHalftoneLineKeyUp() { ComboBoxHalftoneLineSelect(); }

void TFormLayerHalftone::CheckBoxHalftoneClick() {
  if (!isVisible()) return;
  UpdateHalftone();
  UpdateView();
  // Line count and type can be changed only while the halftone is on, the same rule PopupHalftone
  // applies when it fills the dialog.
  ComboBoxHalftoneLine->setEnabled(CheckBoxHalftone->isChecked());
  ComboBoxHalftoneType->setEnabled(CheckBoxHalftone->isChecked());
}

void TFormLayerHalftone::ComboBoxHalftoneTypeSelect() {
  UpdateHalftone();
  UpdateView();
}

// ---- Merge ----

TFormLayerMerge::TFormLayerMerge(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("レイヤーの結合"));
  auto* outer = new QVBoxLayout(this);
  CheckBoxHidden = new QCheckBox(QStringLiteral("非表示レイヤーを残す"), this);
  CheckBoxText = new QCheckBox(QStringLiteral("テキストレイヤーを残す"), this);
  CheckBoxBG = new QCheckBox(QStringLiteral("背景色を含めて結合（推奨）"), this);
  // The background box starts ticked, the other two unticked. No handler is attached to them: the
  // ticks are simply there to be read once the dialog closes.
  CheckBoxBG->setChecked(true);
  for (QCheckBox* box : {CheckBoxHidden, CheckBoxText, CheckBoxBG}) outer->addWidget(box);
  LayerDialogButtons(this, outer, &BitBtnOk, &BitBtnCancel);
  NameControls({{CheckBoxHidden, "CheckBoxHidden"}, {CheckBoxText, "CheckBoxText"}, {CheckBoxBG, "CheckBoxBG"}});
}

// ---- Opacity ----

TFormLayerOpacity::TFormLayerOpacity(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("不透明度の指定"));
  auto* outer = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  LabelOpacity = new QLabel(QStringLiteral("不透明度"), this);
  // A placeholder that OpacityItemClick replaces with the stored percentage before showing the
  // dialog. The field accepts any text; checking and clamping are done by ParsePercent after OK.
  EditOpacity = new QLineEdit(QStringLiteral("66"), this);
  LabelPer = new QLabel(QStringLiteral("%"), this);
  row->addWidget(LabelOpacity);
  row->addWidget(EditOpacity);
  row->addWidget(LabelPer);
  outer->addLayout(row);
  LayerDialogButtons(this, outer, &BitBtnOk, &BitBtnCancel);
  NameControls({{LabelOpacity, "LabelOpacity"}, {EditOpacity, "EditOpacity"}, {LabelPer, "LabelPer"}});
}

// ---- Preview place ----

TFormLayerPreview::TFormLayerPreview(QWidget* owner) : shim::FormBase<QWidget>(owner, Qt::Dialog) {
  setWindowTitle(QStringLiteral("レイヤープレビューの設定"));
  auto* outer = new QVBoxLayout(this);
  auto* group = new QGroupBox(QStringLiteral("位置"), this);
  auto* grid = new QGridLayout(group);
  // Makes the nine buttons exclusive and gives each its item index as ID, which is what ItemIndex
  // and SetItemIndex work with.
  RadioGroup = new QButtonGroup(this);
  const char* items[9] = {"Top Left",   "Left Center",   "Bottom Left", "Top Center",  "Center",
                          "Bottom Center", "Top Right", "Right Center", "Bottom Right"};
  for (int i = 0; i < 9; ++i) {
    auto* b = new QRadioButton(QString::fromLatin1(items[i]), group);
    RadioGroup->addButton(b, i);
    // Three columns filled column by column.
    grid->addWidget(b, i % 3, i / 3);
  }
  // One button is ticked from the start, so ItemIndex has a valid answer even if the user picks
  // nothing.
  RadioGroup->button(0)->setChecked(true);
  outer->addWidget(group);
  auto* row = new QHBoxLayout;
  LabelSize = new QLabel(QStringLiteral("サイズ"), this);
  TrackBar = new QSlider(Qt::Horizontal, this);
  TrackBar->setRange(10, 90);
  TrackBar->setTickInterval(10);
  TrackBar->setTickPosition(QSlider::TicksBelow);
  // Set before the signal is connected, so the size label is still empty at this point; FormShow
  // fills it in.
  TrackBar->setValue(10);
  LabelSizeValue = new QLabel(this);
  row->addWidget(LabelSize);
  row->addWidget(TrackBar, 1);
  row->addWidget(LabelSizeValue);
  outer->addLayout(row);
  LayerDialogButtons(this, outer, &BitBtnOk, &BitBtnCancel);
  // The frame and its buttons are one radio group: the frame carries the group's name.
  NameControls({{group, "RadioGroup"}, {LabelSize, "LabelSize"}, {TrackBar, "TrackBar"}});
  QObject::connect(TrackBar, &QSlider::valueChanged, this, [this](int) { TrackBarChange(); });
}

// Needed on showing because valueChanged fires only when the value really changes, so an untouched
// slider would leave the label blank.
void TFormLayerPreview::FormShow(shim::TObject*) { UpdateCaption(); }
void TFormLayerPreview::TrackBarChange() { UpdateCaption(); }
void TFormLayerPreview::UpdateCaption() { LabelSizeValue->setText(QString::number(TrackBar->value()) + " %"); }

// Converts between numbering the nine places row by row and the buttons' column by column order.
// Place 1, the top row's middle, gives 1 * 3 + 0 = 3, "Top Center"; place 5 gives 2 * 3 + 1 = 7,
// "Right Center". Applying it twice returns the starting number, so it serves both directions.
// Anything outside 0 to 8 becomes 0.
int TFormLayerPreview::PositionRadio(int n) { return n >= 0 && n < 9 ? (n % 3) * 3 + n / 3 : 0; }
// Returns -1 when no button is ticked, as after SetItemIndex with an index outside the items.
int TFormLayerPreview::ItemIndex() const { return RadioGroup->checkedId(); }
void TFormLayerPreview::SetItemIndex(int i) {
  if (QAbstractButton* b = RadioGroup->button(i)) {
    b->setChecked(true);
    return;
  }
  // An index outside the items chooses none; an exclusive group will not uncheck its last button.
  RadioGroup->setExclusive(false);
  for (QAbstractButton* b : RadioGroup->buttons()) b->setChecked(false);
  // Exclusivity is switched back on at once, so the user's next click again ticks one button
  // alone.
  RadioGroup->setExclusive(true);
}
