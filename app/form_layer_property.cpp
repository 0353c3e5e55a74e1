/*
 * Runs the editing of one layer's properties. PopupProp loads the dialog with Initialize, takes a
 * snapshot of the layer, shows the dialog modally, and then either restores the snapshot or
 * records it for undo and applies the controls once more. While the dialog is open, the slider and
 * list handlers push the controls through ControlToProp into the active layer, looked up afresh
 * through PropertyLayer, and refresh the document window. The enabled states of LabelColor and
 * ComboBoxEffect, set by Initialize, tell the other methods which settings the layer takes.
 */
#include "app/form_layer_property.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include "app/control_names.h"
#include "app/form_layer.h"
#include "app/forms_stub.h"
#include "app/main_form.h"
#include "app/mdi_child.h"
#include "app/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "kelm/base/sys.h"
#include "platform/dialogs.h"

// PopupProp needs this set before it opens the properties of a layer that is not a text layer.
TFormLayerProperty* FormLayerProperty = nullptr;

namespace {

// Null unless the main form, its active child and that child's ac all exist, so callers can use
// w->ac after one check.
TMDIChild* PropertyActive() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->ac != nullptr ? w : nullptr;
}

// Looked up on each call and not cached, so a handler that fires without an active document gets
// null and returns.
kelm::CDizovLayer* PropertyLayer() {
  TMDIChild* w = PropertyActive();
  return w != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
}

// Makes the document window follow a changed layer by running its resize handler; does nothing
// without an active document.
void PropertyRefresh() {
  if (TMDIChild* w = PropertyActive(); w != nullptr) w->FormResize(w);
}

QLabel* PropertyLabel(QWidget* owner, const QString& text) {
  auto* label = new QLabel(text, owner);
  // QLabel otherwise detects rich text by itself; plain text shows any markup characters
  // literally.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QSlider* PropertySlider(QWidget* owner, int min, int max) {
  auto* slider = new QSlider(Qt::Horizontal, owner);
  slider->setRange(min, max);
  return slider;
}

}  // namespace

TFormLayerProperty::TFormLayerProperty(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QStringLiteral("Layer Property"));
  EditName = new QLineEdit(this);
  SliderAlpha = PropertySlider(this, 0, 255);
  LabelAlpha = PropertyLabel(this, QString());
  ComboBoxMode = new QComboBox(this);
  CheckBoxLumi = new QCheckBox(QStringLiteral("Emission"), this);
  CheckBoxDraft = new QCheckBox(QStringLiteral("Draft"), this);
  LabelAA = PropertyLabel(this, QStringLiteral("Anti-aliasing"));
  ComboBoxAA = new QComboBox(this);
  // The order matters: ControlToProp casts the list position straight to TLayerAA, and Initialize
  // selects positions 0 to 2 on the same terms.
  for (const char* item : {"Object", "On", "Off"}) ComboBoxAA->addItem(QString::fromLatin1(item));
  LabelColor = PropertyLabel(this, QStringLiteral("Color"));
  LabelR = PropertyLabel(this, QString());
  LabelG = PropertyLabel(this, QString());
  LabelB = PropertyLabel(this, QString());
  LabelDensity = PropertyLabel(this, QString());
  LabelHalftone = PropertyLabel(this, QStringLiteral("Halftone"));
  CheckBoxHalftone = new QCheckBox(this);
  ComboBoxHalftoneType = new QComboBox(this);
  ComboBoxHalftoneLine = new QComboBox(this);
  // Editable, so the line count can be any text; PopupProp parses it and skips the halftone when
  // it is not a whole number.
  ComboBoxHalftoneLine->setEditable(true);
  for (int lines : {30, 40, 50, 60, 70, 80, 100, 120}) ComboBoxHalftoneLine->addItem(QString::number(lines));
  LabelEffect = PropertyLabel(this, QStringLiteral("Effect"));
  ComboBoxEffect = new QComboBox(this);
  SliderEffect = PropertySlider(this, 1, 10);
  SliderEffect2 = PropertySlider(this, 0, 255);
  LabelEffectValue = PropertyLabel(this, QStringLiteral("-"));
  LabelEffectValue2 = PropertyLabel(this, QStringLiteral("-"));
  StatusBar = PropertyLabel(this, QString());
  LabelName = PropertyLabel(this, QStringLiteral("Name"));
  LabelTrans = PropertyLabel(this, QStringLiteral("Opacity"));
  LabelOp = PropertyLabel(this, QStringLiteral("Blend"));
  LabelLine = PropertyLabel(this, QStringLiteral("Lines"));
  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("Cancel"), this);

  auto* grid = new QGridLayout(this);
  // The last widget of each grid row advances row with row++, so a widget added to a row must go
  // before that one or take over the increment.
  int row = 0;
  grid->addWidget(LabelName, row, 0);
  grid->addWidget(EditName, row++, 1, 1, 3);
  grid->addWidget(LabelTrans, row, 0);
  grid->addWidget(SliderAlpha, row, 1, 1, 2);
  grid->addWidget(LabelAlpha, row++, 3);
  grid->addWidget(LabelOp, row, 0);
  grid->addWidget(ComboBoxMode, row, 1, 1, 2);
  grid->addWidget(CheckBoxLumi, row++, 3);
  grid->addWidget(CheckBoxDraft, row, 0);
  grid->addWidget(LabelAA, row, 1);
  grid->addWidget(ComboBoxAA, row++, 2);
  grid->addWidget(LabelColor, row, 0);
  grid->addWidget(LabelR, row, 1);
  grid->addWidget(LabelG, row++, 2);
  grid->addWidget(LabelB, row, 1);
  grid->addWidget(LabelDensity, row++, 2);
  grid->addWidget(LabelHalftone, row, 0);
  grid->addWidget(CheckBoxHalftone, row, 1);
  grid->addWidget(ComboBoxHalftoneType, row, 2);
  grid->addWidget(ComboBoxHalftoneLine, row, 3);
  grid->addWidget(LabelLine, row++, 4);
  grid->addWidget(LabelEffect, row, 0);
  grid->addWidget(ComboBoxEffect, row++, 1, 1, 2);
  grid->addWidget(SliderEffect, row, 0, 1, 2);
  grid->addWidget(LabelEffectValue, row++, 2);
  grid->addWidget(SliderEffect2, row, 0, 1, 2);
  grid->addWidget(LabelEffectValue2, row++, 2);
  grid->addWidget(StatusBar, row++, 0, 1, 5);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(BitBtnOk);
  buttons->addWidget(BitBtnCancel);
  grid->addLayout(buttons, row++, 0, 1, 5);
  NameControls({{LabelName, "LabelName"},
                {EditName, "EditName"},
                {LabelTrans, "LabelTrans"},
                {SliderAlpha, "SliderAlpha"},
                {LabelAlpha, "LabelAlpha"},
                {LabelOp, "LabelOp"},
                {ComboBoxMode, "ComboBoxMode"},
                {CheckBoxLumi, "CheckBoxLumi"},
                {CheckBoxDraft, "CheckBoxDraft"},
                {LabelAA, "LabelAA"},
                {ComboBoxAA, "ComboBoxAA"},
                {LabelColor, "LabelColor"},
                {LabelHalftone, "LabelHalftone"},
                {CheckBoxHalftone, "CheckBoxHalftone"},
                {ComboBoxHalftoneType, "ComboBoxHalftoneType"},
                {ComboBoxHalftoneLine, "ComboBoxHalftoneLine"},
                {LabelLine, "LabelLine"},
                {LabelEffect, "LabelEffect"},
                {ComboBoxEffect, "ComboBoxEffect"},
                {StatusBar, "StatusBar"},
                {BitBtnOk, "BitBtnOk"},
                {BitBtnCancel, "BitBtnCancel"}});

  // The buttons only set ModalResult; PopupProp acts on the result once ShowModal returns.
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });

  // sliderReleased, activated and clicked do not fire when Initialize sets values from code, so
  // loading the controls never writes to the layer. valueChanged does fire then, which is why it
  // is tied only to the label refresh.
  QObject::connect(SliderAlpha, &QSlider::sliderReleased, this, [this] { AlphaReleased(); });
  QObject::connect(SliderAlpha, &QSlider::valueChanged, this, [this] { UpdateView(); });
  QObject::connect(SliderEffect, &QSlider::sliderReleased, this, [this] { EffectReleased(); });
  QObject::connect(SliderEffect2, &QSlider::sliderReleased, this, [this] { EffectReleased(); });
  QObject::connect(ComboBoxMode, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxModeSelect(); });
  QObject::connect(ComboBoxAA, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxAASelect(); });
  QObject::connect(ComboBoxEffect, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxEffectSelect(); });
  QObject::connect(CheckBoxHalftone, &QCheckBox::clicked, this, [this] { CheckBoxHalftoneClick(); });
}

void TFormLayerProperty::FormCreate(shim::TObject*) {
  // -1 means nothing is selected; ControlToProp then leaves the layer's blend mode, and likewise
  // its anti-aliasing, as it is.
  ComboBoxMode->setCurrentIndex(-1);
  ComboBoxAA->setCurrentIndex(-1);
  // Cleared first, so that a second run does not double the entries. Strings 0 to 2 name the
  // halftone types, and 3 to 5 below name the effects.
  ComboBoxHalftoneType->clear();
  for (int i = 0; i <= 2; ++i) ComboBoxHalftoneType->addItem(QString::fromStdWString(LayerPropertyStr(i)));
  ComboBoxHalftoneType->setCurrentIndex(0);
  ComboBoxEffect->clear();
  // The position in this list is used as the effect type in both directions, so the strings must
  // stay in the order of TEffectType.
  for (int i = 3; i <= 5; ++i) ComboBoxEffect->addItem(QString::fromStdWString(LayerPropertyStr(i)));
  ComboBoxEffect->setCurrentIndex(0);
  UpdateView();
}

void TFormLayerProperty::FormActivate(shim::TObject*) {
  // Focus with the whole name selected lets typing replace it at once.
  EditName->setFocus();
  EditName->selectAll();
}

// Changes controls only, never the layer, so PopupProp can still take its snapshot of the original
// values afterwards. The enabled states set here steer ControlToProp, UpdateView and the colour
// methods.
void TFormLayerProperty::Initialize(kelm::CDizovLayer* layer) {
  if (PropertyActive() == nullptr || layer == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  EditName->setText(QString::fromStdWString(layer->Name()));
  SliderAlpha->setValue(layer->Alpha());
  // QSlider clamps to its range, so a stored width outside 1 to 10 shows as the nearer end.
  SliderEffect->setValue(layer->Effect().WcPixel());
  SliderEffect2->setValue(layer->Effect().WcAlpha());
  LabelColor->setEnabled(layer->Is1Bpp() || layer->Is8Bpp());
  LabelAA->setEnabled(layer->IsVector());
  ComboBoxAA->setEnabled(layer->IsVector());
  ComboBoxAA->setCurrentIndex(layer->AA() == kelm::LAYER_AA_OFF ? 2 : layer->AA() == kelm::LAYER_AA_ON ? 1 : 0);
  // Shares the list builder of the layers window, so that Index2BlendMode can turn the chosen
  // position back into a mode.
  TFormLayer::SetBlendCombo(ComboBoxMode, layer);
  CheckBoxDraft->setChecked(layer->Draft());
  CheckBoxLumi->setChecked(layer->Prop().lumi);
  // Emission applies to the additive blend mode alone; ControlToProp clears the flag for the
  // others.
  CheckBoxLumi->setEnabled(layer->Mode() == kelm::BLEND_ADD);
  const bool grey8 = layer->Is8Bpp();
  for (QWidget* c : {static_cast<QWidget*>(LabelHalftone), static_cast<QWidget*>(CheckBoxHalftone),
                     static_cast<QWidget*>(ComboBoxHalftoneLine), static_cast<QWidget*>(ComboBoxHalftoneType)}) {
    c->setEnabled(grey8);
  }
  if (grey8) {
    CheckBoxHalftone->setChecked(layer->HalftoneType() != kelm::HALFTONE_NONE);
    // Types 1, 2 and 3 sit at positions 0, 1 and 2, and anything else shows position 0. PopupProp
    // holds the reverse mapping, so the two must change together.
    ComboBoxHalftoneType->setCurrentIndex(layer->HalftoneType() == 3 ? 2 : layer->HalftoneType() == 2 ? 1 : 0);
    ComboBoxHalftoneLine->setEditText(QString::number(layer->HalftoneLine()));
    // setChecked does not emit clicked, so the type and line lists have to be matched to the check
    // box by hand. This runs after the loop above, which has just enabled them for the 8-bit
    // layer.
    UpdateControl();
  } else {
    CheckBoxHalftone->setChecked(false);
  }
  const bool argb = layer->Is32Bpp();
  LabelEffect->setEnabled(argb);
  ComboBoxEffect->setEnabled(argb);
  // Layers that are not 32-bit show the first entry; with the list disabled, ControlToProp leaves
  // their effect alone.
  ComboBoxEffect->setCurrentIndex(argb ? int(layer->Effect().Type()) : 0);
  const bool effect = argb && layer->Effect().Type() > kelm::CDizovLayerEffect::EFFECT_NONE;
  SliderEffect->setEnabled(effect);
  SliderEffect2->setEnabled(effect);
  // Shows the offset when either part is nonzero, as in "ofsx:12 ofsy:0", and clears the text of
  // an earlier layer otherwise.
  StatusBar->setText(layer->OfsX() != 0 || layer->OfsY() != 0
                         ? QStringLiteral("ofsx:") + QString::number(layer->OfsX()) + QStringLiteral(" ofsy:") +
                               QString::number(layer->OfsY())
                         : QString());
  // Needed even though setting the opacity slider may have run it already: the colour and effect
  // labels depend on states set after that.
  UpdateView();
  kelm::EndWaitCursor(cursor);
}

// Copies the whole set of controls, whichever one changed, so each must already hold the layer's
// values through Initialize. The name, colour and halftone are not written here.
void TFormLayerProperty::ControlToProp(kelm::CDizovLayer* layer, bool folder) {
  if (layer == nullptr) return;
  layer->SetAlpha(uint8_t(SliderAlpha->value()));
  if (ComboBoxMode->currentIndex() >= 0) layer->SetMode(TFormLayer::Index2BlendMode(ComboBoxMode->currentIndex(), folder));
  // Must follow SetMode, because it tests the new mode: leaving the additive mode drops the
  // emission flag even if the box is still checked.
  layer->Prop().lumi = layer->Mode() == kelm::BLEND_ADD && CheckBoxLumi->isChecked();
  layer->SetDraft(CheckBoxDraft->isChecked());
  const int aa = ComboBoxAA->currentIndex();
  if (aa >= 0 && aa <= 2) layer->SetAA(kelm::TLayerAA(aa));
  if (ComboBoxEffect->isEnabled()) {
    kelm::CDizovLayerEffect& effect = layer->Effect();
    // An empty selection, -1, becomes 0, the entry for no effect.
    effect.SetType(kelm::CDizovLayerEffect::TEffectType(std::max(ComboBoxEffect->currentIndex(), 0)));
    effect.SetWcPixel(SliderEffect->value());
    effect.SetWcAlpha(SliderEffect2->value());
  }
}

QString TFormLayerProperty::DensityText(kelm::TBpp32 c) {
  if (c.r != c.g || c.g != c.b) return QString();
  // Integer division rounds down: grey 128 gives 127 * 100 / 255 = 49, black gives 100 and white
  // gives 0.
  return QStringLiteral("[ ") + QString::number((255 - c.r) * 100 / 255) + QStringLiteral(" % ]");
}

// Refreshes labels only. Opacity and effect numbers come from the sliders, while the colour and
// the test for an effect come from the layer, so a handler must call ControlToProp first for a new
// effect type to show.
void TFormLayerProperty::UpdateView() {
  const kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr) return;
  if (LabelColor->isEnabled()) {
    const kelm::TBpp32 c = layer->Color();
    LabelR->setText(QStringLiteral("R : ") + QString::number(c.r));
    LabelG->setText(QStringLiteral("G : ") + QString::number(c.g));
    LabelB->setText(QStringLiteral("B : ") + QString::number(c.b));
    LabelDensity->setText(DensityText(c));
  } else {
    LabelR->setText(QStringLiteral("R : ---"));
    LabelG->setText(QStringLiteral("G : ---"));
    LabelB->setText(QStringLiteral("B : ---"));
    LabelDensity->clear();
  }
  for (QLabel* l : {LabelR, LabelG, LabelB, LabelDensity}) l->setEnabled(LabelColor->isEnabled());
  // Rounds down, so 128 shows as 50% and 254 as 99%; only 255 reads 100%.
  LabelAlpha->setText(QString::number(SliderAlpha->value() * 100 / 255) + QStringLiteral("%"));
  if (layer->Effect().Type() < 1) {
    LabelEffectValue->setText(QStringLiteral("-"));
    LabelEffectValue2->setText(QStringLiteral("-"));
  } else {
    LabelEffectValue->setText(QString::number(SliderEffect->value()) + QStringLiteral(" px"));
    LabelEffectValue2->setText(QString::number(SliderEffect2->value() * 100 / 255) + QStringLiteral(" %"));
  }
}

// Writes the colour to the active layer at once and refreshes both the labels and the document;
// does nothing for layers without a colour of their own.
void TFormLayerProperty::SetActiveColor(kelm::TBpp32 color) {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr || !LabelColor->isEnabled()) return;
  // The colour is stored fully opaque whatever alpha the caller passes.
  color.a = 255;
  layer->SetColor(color);
  UpdateView();
  PropertyRefresh();
}

// Looks at the check box alone and not at the layer's depth, so Initialize calls it only for 8-bit
// layers.
void TFormLayerProperty::UpdateControl() {
  ComboBoxHalftoneLine->setEnabled(CheckBoxHalftone->isChecked());
  ComboBoxHalftoneType->setEnabled(CheckBoxHalftone->isChecked());
}

// Dragging only moves the percentage label through valueChanged; the layer and the document change
// once, here on release.
void TFormLayerProperty::AlphaReleased() {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr) return;
  ControlToProp(layer, layer->IsFolder());
  UpdateView();
  PropertyRefresh();
}

void TFormLayerProperty::EffectReleased() {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr) return;
  ControlToProp(layer, layer->IsFolder());
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // Runs after ControlToProp so that the layer updates itself from the new effect values, and
  // before the document refresh that shows them.
  layer->OnUpdate();
  kelm::EndWaitCursor(cursor);
  UpdateView();
  PropertyRefresh();
}

void TFormLayerProperty::ComboBoxModeSelect() {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  ControlToProp(layer, layer->IsFolder());
  PropertyRefresh();
  // Reads the mode from the layer, so it has to come after ControlToProp has stored the new one.
  CheckBoxLumi->setEnabled(layer->Mode() == kelm::BLEND_ADD);
  kelm::EndWaitCursor(cursor);
}

void TFormLayerProperty::ComboBoxAASelect() {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  ControlToProp(layer, layer->IsFolder());
  PropertyRefresh();
  kelm::EndWaitCursor(cursor);
}

void TFormLayerProperty::ComboBoxEffectSelect() {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  ControlToProp(layer, layer->IsFolder());
  layer->OnUpdate();
  PropertyRefresh();
  // Position 0 means no effect, which leaves the width and opacity sliders nothing to set.
  const bool on = ComboBoxEffect->currentIndex() > 0;
  SliderEffect->setEnabled(on);
  SliderEffect2->setEnabled(on);
  kelm::EndWaitCursor(cursor);
  // Comes after ControlToProp, since the value labels switch between "-" and numbers by the
  // layer's stored effect type.
  UpdateView();
}

void TFormLayerProperty::CheckBoxHalftoneClick() { UpdateControl(); }

void TFormLayerProperty::PaintBoxClick() {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr || !LabelColor->isEnabled()) return;
  const kelm::TBpp32 c = layer->Color();
  // The chooser speaks 0x00BBGGRR.
  uint32_t chosen = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
  // Starts as zeros on each call, so custom colours from an earlier chooser are not carried over.
  std::array<uint32_t, 16> custom{};
  if (!shim::Dialogs::Color(this, &chosen, &custom)) return;
  // Unpacks in the reverse of the packing above, blue first: red 255, green 128, blue 0 travels as
  // 0x000080FF and comes back as 0, 128, 255.
  SetActiveColor(kelm::TBpp32{uint8_t(chosen >> 16), uint8_t(chosen >> 8), uint8_t(chosen), 255});
}

// ---- The layers window's entry ----

void TFormLayer::PopupProp(int index) {
  TMDIChild* w = PropertyActive();
  // Holding Ctrl or Alt suppresses the dialog.
  if (w == nullptr || kelm::IsKeydown(kelm::MODIFIER_CONTROL) || kelm::IsKeydown(kelm::MODIFIER_ALT)) return;
  ClearLayerPreview();
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->LayerAt(index);
  if (layer == nullptr) return;
  // Text layers go to their own editor and never reach the property dialog.
  if (layer->Type() == kelm::LAYER_TEXT) {
    PopupTextLayer(w, layer, index);
    return;
  }
  TFormLayerProperty* f = FormLayerProperty;
  f->Initialize(layer);
  // The halftone is not edited live, so these values serve only to tell on OK whether it changed
  // and has to be rebuilt.
  const kelm::THalftoneType type0 = layer->HalftoneType();
  const int line0 = layer->HalftoneLine();
  // Must be taken before ShowModal, because the handlers write into the layer while the dialog is
  // open.
  f->SavedProp = layer->Prop();
  f->SavedEffect = layer->Effect().Prop();
  const int result = f->ShowModal();
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  // Any result other than OK counts as Cancel. The name and halftone need no restoring here, as
  // they are written only after OK.
  if (result != shim::mrOk) {
    layer->Prop() = f->SavedProp;
    layer->Effect().SetProp(f->SavedEffect);
    // Once the old effect is back, the layer has to update before the window is refreshed, or the
    // picture would keep the abandoned effect.
    layer->OnUpdate();
    w->FormResize(w);
    kelm::EndWaitCursor(cursor);
    return;
  }
  // Records the snapshot and not the layer's present state, which already carries the live edits.
  // It is pushed before the name and the remaining controls are written.
  w->ac->Event()->Undo()->PushUndoLayerProp(e->ActiveIndex(), f->SavedProp, f->SavedEffect, "Layer Property");
  layer->SetName(f->EditName->text().toStdWString());
  // Also picks up controls without a live handler, such as the draft and emission boxes.
  f->ControlToProp(layer, layer->IsFolder());
  const int item = f->ComboBoxHalftoneType->currentIndex();
  // An unchecked box means no halftone; otherwise positions 0, 1 and 2 give types 1, 2 and 3, with
  // no selection falling back to 1.
  const kelm::THalftoneType type =
      !f->CheckBoxHalftone->isChecked() ? kelm::HALFTONE_NONE : kelm::THalftoneType(item == 1 ? 2 : item == 2 ? 3 : 1);
  bool number = false;
  const int line = f->ComboBoxHalftoneLine->currentText().toInt(&number);
  // A line count that is not a whole number leaves the halftone as it was.
  if (number && f->CheckBoxHalftone->isEnabled() && (type != type0 || line != line0)) {
    const uint64_t start = kelm::NTick();
    // Reached only when the type or line count differs, so an OK without such a change skips the
    // timed rebuild.
    layer->SetHalftone(type, line, true);
    layer->UpdateHalftone();
    if (FormDebugLog != nullptr) FormDebugLog->PushString(std::to_string(kelm::NTick() - start) + " [ms]");
  }
  UpdateControl();
  UpdateView();
  MainForm->FormUpdate(0x200 | 0x80 | 0x20);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  e->Edit();
  kelm::EndWaitCursor(cursor);
}
