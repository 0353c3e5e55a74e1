/*
 * Runs the modal dialog that edits a layer's name, opacity, blend, colour, anti-aliasing, halftone
 * and effect. TFormLayer::PopupProp drives it: Initialize fills the controls from the layer,
 * copies of the old properties are kept, and after the dialog closes they are either written back
 * or handed to undo. Meanwhile list choices and mouse releases already change the live layer
 * through ControlToProp and SetColor, whereas the name and halftone wait for OK. The sliders and
 * the palette are not widgets but surfaces that FormPaint draws and the form's mouse handlers
 * feed. FormCreate has to run before Initialize, since it sizes the surfaces and sets the slider
 * ranges.
 */
#include "app/windows/layer/form_layer_property.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>

#include <algorithm>
#include <functional>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/owner_drawn.h"
#include "app/windows/form_bg_color.h"
#include "app/windows/layer/form_layer.h"
#include "app/windows/form_navi.h"
#include "app/frame/form_registry.h"
#include "app/frame/main_config.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "platform/dialogs.h"
#include "platform/surface_widget.h"

TFormLayerProperty* FormLayerProperty = nullptr;

namespace {

int LayerPropMag(int n) { return kelm::CDizov::MagInt(n); }

// Gives a window only when it also has a document, so callers need to test one pointer before
// using w->ac.
TMDIChild* PropertyActive() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->ac != nullptr ? w : nullptr;
}

// Looked up afresh by each handler. Null means no document or no active layer, and the handlers
// then leave the layer alone.
kelm::CDizovLayer* PropertyLayer() {
  TMDIChild* w = PropertyActive();
  return w != nullptr ? w->ac->Core()->ActiveLayer() : nullptr;
}

// Shows a changed layer in the document window by running that window's own resize handler.
void PropertyRefresh() {
  if (TMDIChild* w = PropertyActive(); w != nullptr) w->FormResize(w);
}

QLabel* PropertyLabel(QWidget* owner, const QString& text, int x, int y) {
  auto* label = new QLabel(text, owner);
  label->setTextFormat(Qt::PlainText);
  label->move(LayerPropMag(x), LayerPropMag(y));
  label->adjustSize();
  return label;
}

void PropertyPlace(QWidget* control, int x, int y, int w, int h) {
  control->setGeometry(LayerPropMag(x), LayerPropMag(y), LayerPropMag(w), LayerPropMag(h));
}

// The white and light grey board behind what is not a colour: cells of 8 pixels.
void PropertyChecker(kelm::CImage32* image) {
  image->FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFE0E0E0u),
                     kelm::CDizov::MagShift(16));
}

// A surface shown at its corner that hands its mouse to the dialog.
class PropertyBox : public velmio::SurfaceWidget {
 public:
  using SurfaceWidget::SurfaceWidget;
  // An unset handler just drops the event. The overrides never pass it to the base class, so a
  // press on the swatch or preview does not travel on to the form, where it would be taken for a
  // slider or palette press.
  std::function<void(QMouseEvent*)> press, move, release;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (press) press(e);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (move) move(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (release) release(e);
  }
};

}  // namespace

TFormLayerProperty::TFormLayerProperty(QWidget* owner) : FormBase(owner) {
  SetBorderStyle(shim::bsDialog, 0);
  setWindowTitle(QStringLiteral("Layer Property"));
  setFixedSize(LayerPropMag(479), LayerPropMag(401));
  PaintHandler = true;

  LabelName = PropertyLabel(this, QStringLiteral("Name"), 8, 12);
  EditName = new QLineEdit(this);
  PropertyPlace(EditName, 72, 8, 160, 21);
  SpeedButton = new QToolButton(this);
  SpeedButton->setText(QStringLiteral(">>"));
  PropertyPlace(SpeedButton, 234, 8, 24, 21);
  PopupMenu = new QMenu(this);
  // Each action captures its own i by value, which is the index LayerItemClick uses to find the
  // configured name.
  for (size_t i = 0; i < LayerItem.size(); ++i) {
    LayerItem[i] = PopupMenu->addAction(QString());
    QObject::connect(LayerItem[i], &QAction::triggered, this, [this, i] { LayerItemClick(int(i)); });
  }

  LabelTrans = PropertyLabel(this, QStringLiteral("Opacity"), 8, 40);
  LabelAlpha = PropertyLabel(this, QStringLiteral("100%"), 222, 40);
  LabelAlpha->setMinimumWidth(LayerPropMag(40));
  LabelOp = PropertyLabel(this, QStringLiteral("Blend"), 8, 68);
  ComboBoxMode = new QComboBox(this);
  ComboBoxMode->setMaxVisibleItems(30);
  PropertyPlace(ComboBoxMode, 72, 64, 145, 21);
  CheckBoxLumi = new QCheckBox(QStringLiteral("Emission (Add Blend Option)"), this);
  PropertyPlace(CheckBoxLumi, 72, 90, 194, 17);

  LabelColor = PropertyLabel(this, QStringLiteral("Color"), 8, 116);
  auto* swatch = new PropertyBox(this);
  PaintBox = swatch;
  PropertyPlace(PaintBox, 8, 134, 32, 32);
  // Acts like a button: the colour chooser opens on a left release inside the swatch, so sliding
  // off before letting go cancels the click.
  swatch->release = [this, swatch](QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && swatch->rect().contains(e->position().toPoint())) PaintBoxClick();
  };
  LabelR = PropertyLabel(this, QStringLiteral("R : ---"), 8, 174);
  LabelG = PropertyLabel(this, QStringLiteral("G : ---"), 8, 190);
  LabelB = PropertyLabel(this, QStringLiteral("B : ---"), 8, 206);
  LabelDensity = PropertyLabel(this, QString(), 8, 226);
  // The labels were sized to their first text, and LabelDensity starts out empty. The minimum
  // width leaves room for the longer texts UpdateView sets later.
  for (QLabel* l : {LabelR, LabelG, LabelB, LabelDensity}) l->setMinimumWidth(LayerPropMag(60));

  LabelHalftone = PropertyLabel(this, QStringLiteral("Halftone"), 8, 256);
  CheckBoxHalftone = new QCheckBox(QStringLiteral("Apply"), this);
  PropertyPlace(CheckBoxHalftone, 72, 254, 60, 17);
  ComboBoxHalftoneLine = new QComboBox(this);
  ComboBoxHalftoneLine->setEditable(true);
  // Any line count may be typed, and NoInsert keeps typed values from being added to the list.
  ComboBoxHalftoneLine->setInsertPolicy(QComboBox::NoInsert);
  for (int lines : {80, 70, 60, 50, 40, 30, 20, 10}) ComboBoxHalftoneLine->addItem(QString::number(lines));
  PropertyPlace(ComboBoxHalftoneLine, 136, 252, 52, 21);
  LabelLine = PropertyLabel(this, QStringLiteral("Lines"), 192, 256);
  ComboBoxHalftoneType = new QComboBox(this);
  // The two lists are as wide as the longest English effect name needs.
  PropertyPlace(ComboBoxHalftoneType, 72, 278, 160, 21);

  LabelEffect = PropertyLabel(this, QStringLiteral("Effect"), 8, 310);
  ComboBoxEffect = new QComboBox(this);
  PropertyPlace(ComboBoxEffect, 72, 306, 160, 21);
  LabelEffectValue = PropertyLabel(this, QStringLiteral("-"), 196, 334);
  LabelEffectValue2 = PropertyLabel(this, QStringLiteral("-"), 196, 358);
  for (QLabel* l : {LabelEffectValue, LabelEffectValue2}) l->setMinimumWidth(LayerPropMag(50));

  auto* preview = new PropertyBox(this);
  PaintBoxPreview = preview;
  PropertyPlace(PaintBoxPreview, 268, 8, 199, 216);
  PaintBoxPreview->setCursor(Qt::OpenHandCursor);
  preview->press = [this](QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) PaintBoxPreviewMouseDown(e->position().toPoint().x(), e->position().toPoint().y());
  };
  // A move event carries no single button, so the held buttons are tested instead of button().
  preview->move = [this](QMouseEvent* e) {
    if (e->buttons() & Qt::LeftButton) PaintBoxPreviewMouseMove(e->position().toPoint().x(), e->position().toPoint().y());
  };

  LabelAA = PropertyLabel(this, QStringLiteral("Anti-aliasing"), 268, 236);
  ComboBoxAA = new QComboBox(this);
  // The order is part of the contract with ControlToProp, which casts the index straight to
  // TLayerAA.
  for (const char* item : {"Each", "On", "Off"}) ComboBoxAA->addItem(QString::fromLatin1(item));
  PropertyPlace(ComboBoxAA, 350, 232, 117, 21);
  CheckBoxDraft = new QCheckBox(QStringLiteral("Draft (Do not Reference/Rasterize)"), this);
  PropertyPlace(CheckBoxDraft, 240, 262, 232, 17);

  BitBtnOk = new QPushButton(QStringLiteral("OK"), this);
  BitBtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  PlaceOkCancel(BitBtnOk, BitBtnCancel, LayerPropMag(467), LayerPropMag(350));
  // The buttons only set the result; applying or undoing the edits is left to PopupProp once
  // ShowModal returns.
  QObject::connect(BitBtnOk, &QPushButton::clicked, this, [this] { ModalResult = shim::mrOk; });
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { ModalResult = shim::mrCancel; });
  QStatusBar* bar = MakeStatusBar(this, LayerPropMag(401) - 19, LayerPropMag(479));
  StatusBar = new QLabel(bar);
  StatusBar->setTextFormat(Qt::PlainText);
  bar->addWidget(StatusBar, 1);

  NameControls({{LabelName, "LabelName"},
                {EditName, "EditName"},
                {LabelTrans, "LabelTrans"},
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

  QObject::connect(SpeedButton, &QToolButton::clicked, this, [this] { SpeedButtonClick(); });
  // The activated and clicked signals come from the user, not from setCurrentIndex or setChecked,
  // so Initialize can fill the controls without writing half-loaded values back to the layer.
  QObject::connect(ComboBoxMode, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxModeSelect(); });
  QObject::connect(ComboBoxAA, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxAASelect(); });
  QObject::connect(ComboBoxEffect, qOverload<int>(&QComboBox::activated), this, [this] { ComboBoxEffectSelect(); });
  QObject::connect(CheckBoxHalftone, &QCheckBox::clicked, this, [this] { CheckBoxHalftoneClick(); });
}

// The four areas below are in form coordinates, matching what the form's mouse handlers receive.
// No widget may cover them, or it would take the mouse: the opacity bar ends at 72 + 145 = 217,
// just left of its label at 222.
QRect TFormLayerProperty::PaintBoxAlphaRect() const { return QRect(LayerPropMag(72), LayerPropMag(36), LayerPropMag(145), LayerPropMag(21)); }
QRect TFormLayerProperty::PaintBoxGradRect() const { return QRect(LayerPropMag(72), LayerPropMag(118), LayerPropMag(145), LayerPropMag(128)); }
QRect TFormLayerProperty::PaintBoxEffectRect() const { return QRect(LayerPropMag(72), LayerPropMag(332), LayerPropMag(120), LayerPropMag(20)); }
QRect TFormLayerProperty::PaintBoxEffect2Rect() const { return QRect(LayerPropMag(72), LayerPropMag(356), LayerPropMag(120), LayerPropMag(20)); }

void TFormLayerProperty::FormCreate(shim::TObject*) {
  // With no selection, ControlToProp skips the mode and anti-aliasing until Initialize has chosen
  // real entries.
  ComboBoxMode->setCurrentIndex(-1);
  ComboBoxAA->setCurrentIndex(-1);
  ComboBoxHalftoneType->clear();
  // Strings 0 to 2 name the halftone types and 3 to 5 the effects. The effect list must follow the
  // order of TEffectType, because its index is cast to that type.
  for (int i = 0; i <= 2; ++i) ComboBoxHalftoneType->addItem(QString::fromStdWString(LayerPropertyStr(i)));
  ComboBoxHalftoneType->setCurrentIndex(0);
  ComboBoxEffect->clear();
  for (int i = 3; i <= 5; ++i) ComboBoxEffect->addItem(QString::fromStdWString(LayerPropertyStr(i)));
  ComboBoxEffect->setCurrentIndex(0);
  // Both are shown before any layer's colour or thumbnail is drawn: empty, never the block's old
  // bytes.
  swatch_.Resize(PaintBox->width(), PaintBox->height());
  PropertyChecker(&swatch_);
  PaintBox->SetSurface(&swatch_);
  preview_.Resize(PaintBoxPreview->width(), PaintBoxPreview->height());
  PropertyChecker(&preview_);
  PaintBoxPreview->SetSurface(&preview_);
  const QRect a = PaintBoxAlphaRect(), e = PaintBoxEffectRect(), e2 = PaintBoxEffect2Rect();
  // The bars get their place here once; painting and hit testing both go by it. BarAlpha and
  // BarEffect2 carry one handle, index 0, on a 0 to 255 scale, while BarEffect holds a whole pixel
  // width from 1 to 10.
  BarAlpha.InitPos(a.x(), a.y(), a.width(), a.height());
  BarAlpha.InitRange(0, 255, 255);
  BarAlpha.AddPos(0);
  BarEffect.InitPos(e.x(), e.y(), e.width(), e.height());
  BarEffect.InitRange(1, 10, 1);
  BarEffect2.InitPos(e2.x(), e2.y(), e2.width(), e2.height());
  BarEffect2.InitRange(0, 255, 255);
  BarEffect2.AddPos(0);
  Palette.Initialize();
  const QRect g = PaintBoxGradRect();
  Palette.OnResize(g.width(), g.height(), kelm::CDizov::UIMag());
  UpdateView();
}

void TFormLayerProperty::FormActivate(shim::TObject*) {
  // With the name selected, typing at once replaces it.
  EditName->setFocus();
  EditName->selectAll();
}

// Besides loading values, this sets which controls are enabled, and other methods rely on that as
// their test of the layer's kind: LabelColor enabled means the layer has an editable colour, and
// ComboBoxEffect enabled means it is 32bpp. Changing those flags elsewhere would change what gets
// written to the layer.
void TFormLayerProperty::Initialize(kelm::CDizovLayer* layer) {
  TMDIChild* w = PropertyActive();
  if (w == nullptr || layer == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  EditName->setText(QString::fromStdWString(layer->Name()));
  BarAlpha.SetPos(0, layer->Alpha());
  BarEffect.SetValue(layer->Effect().WcPixel());
  BarEffect2.SetPos(0, layer->Effect().WcAlpha());
  LabelColor->setEnabled(layer->Is1Bpp() || layer->Is8Bpp());
  // The palette starts on the layer's colour, so that a click elsewhere on the form keeps it.
  if (LabelColor->isEnabled()) Palette.OnSpoit(layer->Color());
  LabelAA->setEnabled(layer->IsVector());
  ComboBoxAA->setEnabled(layer->IsVector());
  ComboBoxAA->setCurrentIndex(layer->AA() == kelm::LAYER_AA_OFF ? 2 : layer->AA() == kelm::LAYER_AA_ON ? 1 : 0);
  // The entries depend on the layer, so the index means nothing alone; ControlToProp passes the
  // folder flag when turning it back into a mode.
  TFormLayer::SetBlendCombo(ComboBoxMode, layer);
  CheckBoxDraft->setChecked(layer->Draft());
  CheckBoxLumi->setChecked(layer->Prop().lumi);
  CheckBoxLumi->setEnabled(layer->Mode() == kelm::BLEND_ADD);
  const bool grey8 = layer->Is8Bpp();
  // Enables or disables all four halftone controls by layer kind first. For an 8bpp layer
  // UpdateControl then narrows this, greying the line count and type while the box is unchecked,
  // so it must come after this loop.
  for (QWidget* c : {static_cast<QWidget*>(LabelHalftone), static_cast<QWidget*>(CheckBoxHalftone),
                     static_cast<QWidget*>(ComboBoxHalftoneLine), static_cast<QWidget*>(ComboBoxHalftoneType)}) {
    c->setEnabled(grey8);
  }
  if (grey8) {
    CheckBoxHalftone->setChecked(layer->HalftoneType() != kelm::HALFTONE_NONE);
    // Types 1, 2, 3 appear as entries 0, 1, 2. A layer without halftone also shows entry 0, and
    // the unchecked box tells the two apart.
    ComboBoxHalftoneType->setCurrentIndex(layer->HalftoneType() == 3 ? 2 : layer->HalftoneType() == 2 ? 1 : 0);
    // Set as text rather than by index, so a count missing from the list, such as 65, is shown as
    // it is.
    ComboBoxHalftoneLine->setEditText(QString::number(layer->HalftoneLine()));
    UpdateControl();
  } else {
    CheckBoxHalftone->setChecked(false);
  }
  const bool argb = layer->Is32Bpp();
  LabelEffect->setEnabled(argb);
  ComboBoxEffect->setEnabled(argb);
  ComboBoxEffect->setCurrentIndex(argb ? int(layer->Effect().Type()) : 0);
  const bool effect = argb && layer->Effect().Type() > kelm::CDizovLayerEffect::EFFECT_NONE;
  BarEffect.SetEnabled(effect);
  BarEffect2.SetEnabled(effect);
  const kelm::NRECT fit = kelm::FitRect(preview_.Width(), preview_.Height(), layer->Width(), layer->Height());
  // A very long, thin layer can shrink to less than one pixel: 4000 by 10 fitted to a width of 199
  // is about half a pixel high. Each side is therefore kept at 1 or more.
  thumb_.Resize(std::max(1, fit.width), std::max(1, fit.height));
  // The thumbnail is made once per opening. Later redraws reuse it, so edits made in the dialog do
  // not show in it.
  kelm::CDizovViewMisc::GetLayerPropertyThumb(w->ac->View(), layer, thumb_);
  StatusBar->setText(layer->OfsX() != 0 || layer->OfsY() != 0
                         ? QStringLiteral("ofsx:") + QString::number(layer->OfsX()) + QStringLiteral(" ofsy:") +
                               QString::number(layer->OfsY())
                         : QString());
  UpdateView();
  kelm::EndWaitCursor(cursor);
}

// Copies the controls into the layer, apart from the name, colour and halftone, which have their
// own paths. It runs while the dialog is open as well as on OK, so it must give the same result
// when repeated.
void TFormLayerProperty::ControlToProp(kelm::CDizovLayer* layer, bool folder) {
  if (layer == nullptr) return;
  layer->SetAlpha(uint8_t(std::clamp(int(BarAlpha.Pos(0)), 0, 255)));
  if (ComboBoxMode->currentIndex() >= 0) layer->SetMode(TFormLayer::Index2BlendMode(ComboBoxMode->currentIndex(), folder));
  // Must follow SetMode, because it tests the mode just set. Emission is dropped for any mode but
  // add, even if the box is still checked.
  layer->Prop().lumi = layer->Mode() == kelm::BLEND_ADD && CheckBoxLumi->isChecked();
  layer->SetDraft(CheckBoxDraft->isChecked());
  const int aa = ComboBoxAA->currentIndex();
  // For layers that are not vector the list is disabled but still holds the value loaded by
  // Initialize, so the layer gets its own setting back.
  if (aa >= 0 && aa <= 2) layer->SetAA(kelm::TLayerAA(aa));
  // For layers other than 32bpp the list is disabled and the effect is left untouched.
  if (ComboBoxEffect->isEnabled()) {
    kelm::CDizovLayerEffect& effect = layer->Effect();
    effect.SetType(kelm::CDizovLayerEffect::TEffectType(std::max(ComboBoxEffect->currentIndex(), 0)));
    effect.SetWcPixel(BarEffect.GetValue());
    effect.SetWcAlpha(int(BarEffect2.Pos(0)));
  }
}

QString TFormLayerProperty::DensityText(kelm::TBpp32 c) {
  // Density is defined for greys only; any other colour gives an empty text. White is 0 and black
  // 100, and the division drops the fraction: grey 128 gives 127 * 100 / 255 = 49.
  if (c.r != c.g || c.g != c.b) return QString();
  return QStringLiteral("[ ") + QString::number((255 - c.r) * 100 / 255) + QStringLiteral(" % ]");
}

void TFormLayerProperty::DrawPreview() {
  PropertyChecker(&preview_);
  // The centred corner is kept in members because PanTo needs it to turn a mouse position back
  // into a place on the thumbnail.
  thumbLeft_ = preview_.Width() / 2 - thumb_.Width() / 2;
  thumbTop_ = preview_.Height() / 2 - thumb_.Height() / 2;
  preview_.Blt(thumbLeft_, thumbTop_, &thumb_);
  const kelm::TBpp32 black = kelm::TBpp32::FromValue(0xFF000000u);
  const int l = thumbLeft_, t = thumbTop_, r = thumbLeft_ + thumb_.Width() - 1, b = thumbTop_ + thumb_.Height() - 1;
  kelm::DrawLine(&preview_, l, t, r, t, black, 128);
  kelm::DrawLine(&preview_, l, b, r, b, black, 128);
  // The sides run from t + 1 to b - 1, leaving the corners to the top and bottom lines. A
  // thumbnail 2 pixels high has no rows between those lines, and without the test the sides would
  // run backwards.
  if (b - t > 1) {
    kelm::DrawLine(&preview_, l, t + 1, l, b - 1, black, 128);
    kelm::DrawLine(&preview_, r, t + 1, r, b - 1, black, 128);
  }
}

// Redraws everything the dialog shows from the active layer and the bars. It writes nothing to the
// layer, so handlers can call it after any change.
void TFormLayerProperty::UpdateView() {
  const kelm::CDizovLayer* layer = PropertyLayer();
  // FormPaint checks this flag, so nothing is painted while there is no layer to show.
  shown_ = layer != nullptr;
  if (!shown_) return;
  const double mag = kelm::CDizov::UIMag();
  BarAlpha.UpdateView(mag);
  BarEffect.UpdateView();
  BarEffect2.UpdateView(mag);
  const bool colour = LabelColor->isEnabled();
  if (colour && swatch_.Width() > 0) {
    kelm::TBpp32 c = layer->Color();
    c.a = 255;
    swatch_.Fill(c);
    // Colour management works on the surface, so the converted colour is read back from its centre
    // before DrawSwatch uses it.
    MainForm->ApplyCMS(&swatch_);
    TFormBgColor::DrawSwatch(&swatch_, swatch_.PixelGet(swatch_.Width() / 2, swatch_.Height() / 2));
  } else if (swatch_.Width() > 0) {
    PropertyChecker(&swatch_);
  }
  PaintBox->update();
  if (preview_.Width() > 0) DrawPreview();
  PaintBoxPreview->update();
  if (colour) {
    // The numbers come from the layer's own colour, not from the colour-managed swatch.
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
  for (QLabel* l : {LabelR, LabelG, LabelB, LabelDensity}) l->setEnabled(colour);
  Palette.UpdateView(kelm::AM()->system->FormColor());
  // Without a colour to pick the palette shows the board instead.
  if (!colour) kelm::CColorPalette::DrawChecker(&Palette.Surface(), mag);
  MainForm->ApplyCMS(&Palette.Surface());
  // The fraction is cut off, so 128 shows as 50% and 254 as 99%; only the full 255 reads 100%.
  // This runs on every mouse move, hence the text is set only when it differs.
  const QString alpha = QString::number(int(BarAlpha.Pos(0) / 255 * 100)) + QStringLiteral("%");
  if (LabelAlpha->text() != alpha) LabelAlpha->setText(alpha);
  // Goes by the layer's effect rather than the list, so a newly chosen effect must pass through
  // ControlToProp before its values appear.
  if (layer->Effect().Type() < 1) {
    LabelEffectValue->setText(QStringLiteral("-"));
    LabelEffectValue2->setText(QStringLiteral("-"));
  } else {
    const QString width = QString::number(BarEffect.GetValue()) + QStringLiteral(" px");
    const QString opacity = QString::number(int(BarEffect2.Pos(0) / 255 * 100)) + QStringLiteral(" %");
    if (LabelEffectValue->text() != width) LabelEffectValue->setText(width);
    if (LabelEffectValue2->text() != opacity) LabelEffectValue2->setText(opacity);
  }
  // Queues the repaint in which FormPaint puts the freshly drawn bars and palette on the form.
  update();
}

void TFormLayerProperty::FormPaint(shim::TObject*) {
  if (!shown_) return;
  QPainter painter(this);
  for (kelm::CMultiTrackBar* bar : {&BarAlpha, &BarEffect2}) PaintSurface(painter, *bar, bar->Rect().x, bar->Rect().y);
  PaintSurface(painter, BarEffect, BarEffect.Rect().x, BarEffect.Rect().y);
  const QRect g = PaintBoxGradRect();
  PaintSurface(painter, Palette.Surface(), g.x(), g.y());
}

// The bars take form coordinates and find out for themselves whether they were hit; the palette
// expects positions relative to its own corner.
void TFormLayerProperty::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  BarAlpha.OnMouseDown(X, Y);
  BarEffect.OnMouseDown(X, Y);
  BarEffect2.OnMouseDown(X, Y);
  const QRect g = PaintBoxGradRect();
  // The palette picks with the left button's meaning whichever button went down.
  Palette.OnMouseDown(X - g.x(), Y - g.y(), kelm::BUTTON_LEFT);
  kelm::CDizovLayer* layer = PropertyLayer();
  // Runs for a press anywhere on the form. This keeps the colour because the palette already holds
  // the layer's colour unless the press changed it.
  if (layer != nullptr && LabelColor->isEnabled()) layer->SetColor(Palette.GetColor());
  UpdateView();
}

void TFormLayerProperty::FormMouseMove(shim::TObject*, shim::TShiftState, int X, int Y) {
  BarAlpha.OnMouseMove(X, Y);
  BarEffect.OnMouseMove(X, Y);
  BarEffect2.OnMouseMove(X, Y);
  const QRect g = PaintBoxGradRect();
  Palette.OnMouseMove(X - g.x(), Y - g.y(), kelm::BUTTON_LEFT);
  kelm::CDizovLayer* layer = PropertyLayer();
  // The colour follows the mouse only during a drag in the palette's square or hue part, and the
  // document window is not refreshed until the button is released.
  if (layer != nullptr && LabelColor->isEnabled() && (Palette.SquareDragging() || Palette.HueDragging())) {
    layer->SetColor(Palette.GetColor());
  }
  UpdateView();
}

void TFormLayerProperty::FormMouseUp(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  // Read before the bars get the release, which ends their drag.
  const bool effectDragged = BarEffect.Dragging() || BarEffect2.Dragging();
  BarAlpha.OnMouseUp(X, Y);
  BarEffect.OnMouseUp(X, Y);
  BarEffect2.OnMouseUp(X, Y);
  const QRect g = PaintBoxGradRect();
  Palette.OnMouseUp(X - g.x(), Y - g.y(), kelm::BUTTON_LEFT);
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr) return;
  if (LabelColor->isEnabled()) layer->SetColor(Palette.GetColor());
  UpdateView();
  // Opacity and effect values reach the layer here, on release; during the drag only the bars and
  // their labels change.
  ControlToProp(layer, layer->IsFolder());
  // Rebuilding a layer can take a while, so it is done only when an effect bar was dragged or the
  // layer uses an effect.
  if (effectDragged || layer->UseEffect()) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    layer->OnUpdate();
    kelm::EndWaitCursor(cursor);
  }
  PropertyRefresh();
}

// Changes the layer and then moves the palette to the same colour. Without the second step the
// next click on the form would write the palette's old colour back.
void TFormLayerProperty::SetActiveColor(kelm::TBpp32 color) {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr || !LabelColor->isEnabled()) return;
  color.a = 255;
  layer->SetColor(color);
  Palette.OnSpoit(color);
  UpdateView();
  PropertyRefresh();
}

void TFormLayerProperty::UpdateControl() {
  ComboBoxHalftoneLine->setEnabled(CheckBoxHalftone->isChecked());
  ComboBoxHalftoneType->setEnabled(CheckBoxHalftone->isChecked());
}

void TFormLayerProperty::ComboBoxModeSelect() {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr) return;
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  ControlToProp(layer, layer->IsFolder());
  PropertyRefresh();
  // Read after ControlToProp, so it sees the new mode. The check mark itself is kept, so leaving
  // add and coming back turns emission on again.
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
  // A new effect type has to be worked into the layer before the document window is refreshed.
  layer->OnUpdate();
  PropertyRefresh();
  const bool on = ComboBoxEffect->currentIndex() > 0;
  BarEffect.SetEnabled(on);
  BarEffect2.SetEnabled(on);
  kelm::EndWaitCursor(cursor);
  // Comes last so that the bars are drawn in the enabled state set just above.
  UpdateView();
}

// Only greys or ungreys the fields; the halftone itself is applied by PopupProp on OK.
void TFormLayerProperty::CheckBoxHalftoneClick() { UpdateControl(); }

void TFormLayerProperty::PaintBoxClick() {
  kelm::CDizovLayer* layer = PropertyLayer();
  if (layer == nullptr || !LabelColor->isEnabled()) return;
  const kelm::TBpp32 c = layer->Color();
  // The chooser speaks 0x00BBGGRR.
  uint32_t chosen = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
  // Starts zeroed on each call, so custom colours mixed in the chooser are not carried over to the
  // next time.
  std::array<uint32_t, 16> custom{};
  if (!shim::Dialogs::Color(this, &chosen, &custom)) return;
  // The fields are given in the order blue, green, red, alpha. Red 255, green 128, blue 0 goes out
  // as 0x000080FF and comes back as {0, 128, 255, 255}.
  SetActiveColor(kelm::TBpp32{uint8_t(chosen >> 16), uint8_t(chosen >> 8), uint8_t(chosen), 255});
}

void TFormLayerProperty::PanTo(int x, int y) {
  TMDIChild* w = PropertyActive();
  // An empty thumbnail would make the scale below divide by zero.
  if (w == nullptr || thumb_.Width() < 1) return;
  // One scale serves both directions. With a document 1990 wide and a thumbnail 199 wide it is 10,
  // so a point 50 pixels right of the thumbnail's edge centres the view on x = 500. Points outside
  // the thumbnail are passed on unclamped.
  const double scale = double(w->ac->Core()->Width()) / thumb_.Width();
  w->ac->View()->Event()->OnViewCenter(int((x - thumbLeft_) * scale), int((y - thumbTop_) * scale));
  w->CheckRepaint();
  if (FormNavi != nullptr) FormNavi->UpdateView();
}

void TFormLayerProperty::PaintBoxPreviewMouseDown(int x, int y) { PanTo(x, y); }
void TFormLayerProperty::PaintBoxPreviewMouseMove(int x, int y) { PanTo(x, y); }

void TFormLayerProperty::SpeedButtonClick() {
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  for (size_t i = 0; i < LayerItem.size(); ++i) {
    // Names are read again at each opening, so changes to the configuration show up. A name "A&B"
    // becomes "A&&B" in the menu and is displayed as "A&B".
    const std::wstring name = MainForm != nullptr ? MainForm->Config().layerName[i] : std::wstring();
    // Shown as written: no letter of a name becomes an accelerator.
    LayerItem[i]->setText(QString::fromStdWString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
  }
  kelm::EndWaitCursor(cursor);
  shim::Dialogs::Menu(PopupMenu, QCursor::pos());
}

void TFormLayerProperty::LayerItemClick(int index) {
  if (MainForm == nullptr || index < 0 || index >= int(LayerItem.size())) return;
  // Takes the name from the configuration, not from the menu item, whose text has its ampersands
  // doubled. The layer is renamed only on OK.
  EditName->setText(QString::fromStdWString(MainForm->Config().layerName[size_t(index)]));
}

// ---- The layers window's entry ----

void TFormLayer::PopupProp(int index) {
  TMDIChild* w = PropertyActive();
  // With Ctrl or Alt held the dialog does not open.
  if (w == nullptr || kelm::IsKeydown(kelm::MODIFIER_CONTROL) || kelm::IsKeydown(kelm::MODIFIER_ALT)) return;
  ClearLayerPreview();
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->LayerAt(index);
  if (layer == nullptr) return;
  // Text layers are handed to their own editor and never reach this dialog.
  if (layer->Type() == kelm::LAYER_TEXT) {
    PopupTextLayer(w, layer, index);
    return;
  }
  TFormLayerProperty* f = FormLayerProperty;
  f->Initialize(layer);
  // The old state must be copied before ShowModal, because the dialog edits the live layer while
  // it is open.
  const kelm::THalftoneType type0 = layer->HalftoneType();
  const int line0 = layer->HalftoneLine();
  f->SavedProp = layer->Prop();
  f->SavedEffect = layer->Effect().Prop();
  const int result = f->ShowModal();
  const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
  if (result != shim::mrOk) {
    // Cancel undoes the live edits: properties and effect go back first, then the layer is rebuilt
    // from them, and only then is the window redrawn. No undo step is pushed.
    layer->Prop() = f->SavedProp;
    layer->Effect().SetProp(f->SavedEffect);
    layer->OnUpdate();
    w->FormResize(w);
    kelm::EndWaitCursor(cursor);
    return;
  }
  // Undo is given the saved copies, since the layer's current properties may already have been
  // changed from inside the dialog.
  w->ac->Event()->Undo()->PushUndoLayerProp(e->ActiveIndex(), f->SavedProp, f->SavedEffect, "Layer Property");
  layer->SetName(f->EditName->text().toStdWString());
  // Needed even after the live edits, because the draft and emission boxes have no handler of
  // their own and may have changed since the last call.
  f->ControlToProp(layer, layer->IsFolder());
  const int item = f->ComboBoxHalftoneType->currentIndex();
  // The reverse of the mapping in Initialize: entries 0, 1, 2 give types 1, 2, 3, and an unchecked
  // box gives none, which removes an existing halftone.
  const kelm::THalftoneType type =
      !f->CheckBoxHalftone->isChecked() ? kelm::HALFTONE_NONE : kelm::THalftoneType(item == 1 ? 2 : item == 2 ? 3 : 1);
  bool number = false;
  // Text such as "60.5" or an empty field fails to convert and leaves number false.
  const int line = f->ComboBoxHalftoneLine->currentText().toInt(&number);
  // A line count that is not a whole number leaves the halftone as it was.
  if (number && f->CheckBoxHalftone->isEnabled() && (type != type0 || line != line0)) {
    const uint64_t start = kelm::NTick();
    layer->SetHalftone(type, line, true);
    layer->UpdateHalftone();
    if (FormDebugLog != nullptr) FormDebugLog->PushString(std::to_string(kelm::NTick() - start) + " [ms]");
  }
  // These two are the layers window's own methods, not the dialog's methods of the same names.
  UpdateControl();
  UpdateView();
  MainForm->FormUpdate(0x200 | 0x80 | 0x20);
  if (FormUndo != nullptr) FormUndo->UpdateControl();
  e->Edit();
  kelm::EndWaitCursor(cursor);
}
