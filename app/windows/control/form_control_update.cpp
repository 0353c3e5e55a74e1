// The tool options window keeping the shared editing state in step with its controls: the timed
// update, the enabling rule, the drawing of the slider bars and previews, the brush shape and
// the symmetry presets.
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <vector>

#include "app/dialogs/grad_edit_win.h"
#include "app/windows/control/form_control.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/windows/control/pattern_stamp.h"
#include "dizov/command/layer_move.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/input/event_mouse.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/layer.h"
#include "dizov/model/dizov_tool.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/fill/grad_map_maker.h"
#include "kelm/ui/dizov_ui.h"
#include "platform/surface_widget.h"

namespace {

// Copies the controls into the shared editing state, then lets that state and the current tool
// decide what is enabled and drawn. UpdateTimer is the main path; EnableDisable runs it first so
// that its rules see fresh values, and UpdateView redraws the bars and previews of the current
// tool. The bars' values are not part of that copy: the Apply methods and the percentage handlers
// store them. Brush parameters take a route of their own, which holds them back while a stroke is
// being processed. The symmetry choice goes into static members of CDizovControl.
void CompositeLayer(const kelm::CDizovLayer* layer, int ox, int oy, kelm::CImage32* preview);

kelm::CDizovControl* Control() { return kelm::AM()->control; }
const kelm::CDizovTool* Tool() { return kelm::AM()->tool; }

int GapSize(const QCheckBox* on, const QComboBox* level) {
  return on->isChecked() ? kelm::CDizovControl::LeakIndexToValue(level->currentIndex()) : 0;
}

// The gradient editor's selected map; a blank one while the editor is not made yet (the tool
// options window is created before it).
kelm::CGradMapMaker& CustomGradient() {
  // One blank map serves all calls and lives on, so the reference stays valid after the return.
  // The editor is asked again each time, so a new selection is picked up.
  static kelm::CGradMapMaker blank;
  kelm::CGradMapMaker* selected = FormGradEdit != nullptr ? FormGradEdit->Maker() : nullptr;
  return selected != nullptr ? *selected : blank;
}

}  // namespace

// The brush parameter sets the stroke worker reads while it draws: each value is computed
// first and stored only where it changed, and nothing is stored while a stroke draws (the next
// tick catches up), so the worker never sees a passing value or a kind half switched.
void TFormControl::WriteBrushParameters() {
  kelm::CDizovControl* c = Control();
  // Needs both the eraser tool and the tick, so changing to another tool takes dither off the
  // brush that BrushInfo gives.
  const bool dither = Tool()->IsBrushEraser() && CheckBoxEraseDither->isChecked();
  const int dotSize = UpDownDot->Position();
  const int dotAA = CheckBoxDotAA->isChecked() ? kelm::CBrushUnifiedStroke::AA_ON : kelm::CBrushUnifiedStroke::AA_OFF;
  const int stampMode = ComboBoxStampMode->currentIndex();
  const int stampType = ComboBoxStampType->currentIndex();
  const int liquify = ComboBoxLiquifyType->currentIndex();
  // Stands after the last read of a control and before the first store, so a busy worker means
  // that none of the parameters below change in this run.
  if (MainForm != nullptr && MainForm->EventThreadProcessing()) return;
  kelm::CBrushInfo* brush = c->BrushInfo();
  if (brush->property.dither != dither) brush->property.dither = dither;
  kelm::CBrushInfo& dot = c->brushDot;
  if (dot.property.dotSize != dotSize) dot.property.dotSize = dotSize;
  if (dot.unified.stroke[0].aa != dotAA) dot.unified.stroke[0].aa = dotAA;
  kelm::CBrushInfo& stamp = c->brushStamp;
  // Copy takes the pattern kind and Pattern the stamp kind; each leaves a brush of its kind as it is.
  if (stampMode == 0) stamp.SetPattern();
  if (stampMode == 1) stamp.SetStamp();
  std::vector<kelm::CBrushUnifiedTip>& tips = stamp.unified.stroke[0].tips;
  // Entry 0 gives a hard edge without dither, 1 a soft edge, 2 a soft edge with dither.
  if (!tips.empty() && tips[0].softEdge != (stampType != 0)) tips[0].softEdge = stampType != 0;
  if (stamp.property.dither != (stampType == 2)) stamp.property.dither = stampType == 2;
  if (c->brushLiquify.property.liquifyMode != liquify) c->brushLiquify.property.liquifyMode = liquify;
}

// The fields are written on every run, changed or not, so a value put into one of them elsewhere
// lasts only until the next run. To change such an option, change its control.
void TFormControl::UpdateTimer() {
  const kelm::CDizovTool* t = Tool();
  kelm::CDizovControl* c = Control();
  c->brushAA = CheckBoxBrushAA->isChecked();
  c->brushPress = CheckBoxBrushPress->isChecked();
  c->brushBezier = CheckBoxBrushBezier->isChecked() ? 1 : 0;
  c->brushBuffer = ComboBoxBrushBuffer->currentIndex();
  const int stampMode = ComboBoxStampMode->currentIndex();
  c->brushStampMode = stampMode;
  c->brushStampType = ComboBoxStampType->currentIndex();
  WriteBrushParameters();
  if (t->IsBrushStamp() && stampMode == 1) {
    PointStampAtPattern(c);
    UpdateView();
  }
  c->spoitType = ComboBoxSpoitType->currentIndex();
  c->spoitIgnoreColor = CheckBoxSpoitIgnore->isChecked();
  c->spoitIgnoreDraft = CheckBoxSpoitDraft->isChecked();
  c->spoitTrans = CheckBoxSpoitTrans->isChecked();
  c->spoitAverage = ComboBoxSpoitAve->currentIndex();
  c->fillAA = CheckBoxFillAA->isChecked();
  c->fillBucketType = ComboBoxBucketType->currentIndex();
  c->fillBucketExtend = UpDownBucketExtend->Position();
  c->fillBucketAA = CheckBoxBucketAA->isChecked();
  c->fillBucketProtect = CheckBoxBucketProtect->isChecked();
  // With the box off the result is 0, whatever level is still selected in the list.
  c->fillBucketLeak = GapSize(CheckBoxBucketLeak, ComboBoxBucketLeak);
  c->fillRound = CheckBoxFillRound->isChecked();
  // The percentage becomes a fraction, 25 to 0.25; dividing by an integer 100 would give 0 for
  // everything from 0 to 99.
  c->fillRoundRatio = UpDownFillRound->Position() / 100.0;
  // Taken from the width member, not from the edit's text, which may be in a unit other than
  // pixels.
  c->fillWidth = FillWidth.Width();
  c->fillOddEven = CheckBoxFillOddEven->isChecked();
  c->fillAspect = CheckBoxFillAspect->isChecked();
  c->fillCenter = CheckBoxFillCenter->isChecked();
  c->gradColor = ComboBoxGradColor->currentIndex();
  c->gradType = ComboBoxGradType->currentIndex();
  c->gradSpread = ComboBoxGradSpread->currentIndex();
  c->selectAA = CheckBoxSelectAA->isChecked();
  c->selectWandType = ComboBoxWandType->currentIndex();
  c->selectWandExtend = UpDownWandExtend->Position();
  c->selectWandRef = CheckBoxWandRef->isChecked();
  c->selectWandAA = CheckBoxWandAA->isChecked();
  c->selectPenAA = CheckBoxSelectPenAA->isChecked();
  c->selectWandLeak = GapSize(CheckBoxWandLeak, ComboBoxWandLeak);
  c->selectOddEven = CheckBoxSelectOddEven->isChecked();
  c->selectAspect = CheckBoxSelectAspect->isChecked();
  c->selectCenter = CheckBoxSelectCenter->isChecked();
  c->selectRound = CheckBoxSelectRound->isChecked();
  c->selectRoundRatio = UpDownSelectRound->Position() / 100.0;
  c->divideEnv = CheckBoxEnvDiv->isChecked();
  c->divideValueX = UpDownDivWidth->Position();
  c->divideValueY = UpDownDivHeight->Position();
  c->divideUnitX = ComboBoxDivWidthUnit->currentIndex();
  c->divideUnitY = ComboBoxDivHeightUnit->currentIndex();
  c->moveActive = CheckBoxMoveActive->isChecked();
  c->moveUndo = CheckBoxMoveUndo->isChecked();
  c->fillClosed = CheckBoxClosed->isChecked();
  c->fillClosedType = ComboBoxClosedType->currentIndex();
  c->fillLassoRef = ComboBoxFillLassoRef->currentIndex();
  c->fillLassoExtend = UpDownFillLassoExtend->Position();
  c->fillLassoAA = CheckBoxFillLassoAA->isChecked();
  // No control stands behind this flag: each run puts it back to false.
  c->fillClosedFirst = false;
  c->fillLassoLeak = GapSize(CheckBoxLassoLeak, ComboBoxLassoLeak);
}

// The current tool selects the blocks that run. Controls of other tools keep the state they had
// until this runs again with their tool chosen.
void TFormControl::EnableDisable() {
  UpdateTimer();
  const kelm::CDizovTool* t = Tool();
  const kelm::CDizovControl* c = Control();
  if (t->IsBrushPen()) {
    const kelm::CBrushInfo* b = c->BrushInfo();
    // The brush can take these options out of the user's hands: a correction other than -1 closes
    // the buffer list, and a first stroke whose aa is not AA_TOOL closes the antialiasing box.
    CheckBoxBrushDither->setEnabled(b->DitherEnabled());
    ComboBoxBrushBuffer->setEnabled(b->correction == -1);
    CheckBoxBrushAA->setEnabled(b->unified.stroke[0].aa == kelm::CBrushUnifiedStroke::AA_TOOL);
  }
  if (t->IsMove()) {
    TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
    kelm::CDizovEvent* ev = w != nullptr && w->ac != nullptr ? w->ac->Event() : nullptr;
    // Without an open document ev is null, which turns off this button and the four arrows alike.
    ButtonLayerDone->setEnabled(ev != nullptr && kelm::command::CanLayerMoveDetermine(ev));
    const bool onePixel = ev != nullptr && kelm::command::CanLayerMove1px(ev);
    for (QToolButton* b : {SpeedButtonMoveLeft, SpeedButtonMoveUp, SpeedButtonMoveDown, SpeedButtonMoveRight}) {
      b->setEnabled(onePixel);
    }
  }
  if (t->IsFill()) {
    const bool width = t->IsFillLine() || t->IsFillFrame() || t->IsFillFrameRect();
    // The casts give the braced list one element type; a loop over mixed pointer types would not
    // compile.
    for (QWidget* w : {static_cast<QWidget*>(EditFillWidth), static_cast<QWidget*>(LabelFillWidth),
                       static_cast<QWidget*>(ComboBoxFillWidth)}) {
      w->setEnabled(width);
    }
    const bool round = t->IsFillPolygon() || t->IsFillRect();
    for (QWidget* w : {static_cast<QWidget*>(CheckBoxFillRound), static_cast<QWidget*>(ComboBoxFillRound),
                       static_cast<QWidget*>(UpDownFillRound), static_cast<QWidget*>(LabelFillRoundRate),
                       static_cast<QWidget*>(LabelFillRoundRatePercent)}) {
      w->setEnabled(round);
    }
    const bool square = t->IsFillRect() || t->IsFillEllipse() || t->IsFillFrameRect();
    CheckBoxFillAspect->setEnabled(square);
    CheckBoxFillCenter->setEnabled(square);
    CheckBoxFillAA->setEnabled(true);
    CheckBoxFillOddEven->setEnabled(t->IsFillPolygon());
    ComboBoxBucketLeak->setEnabled(CheckBoxBucketLeak->isChecked());
    const bool closed = CheckBoxClosed->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ComboBoxClosedType), static_cast<QWidget*>(LabelFillLassoRef),
                       static_cast<QWidget*>(ComboBoxFillLassoRef), static_cast<QWidget*>(LabelFillLassoTole),
                       static_cast<QWidget*>(LabelFillLassoToleValue), static_cast<QWidget*>(CheckBoxLassoLeak),
                       static_cast<QWidget*>(ComboBoxLassoLeak)}) {
      w->setEnabled(closed);
    }
    // The bar is not a QWidget and cannot join the list above, so it takes a call of its own.
    BarFillLassoTole.SetEnabled(closed);
  }
  if (t->IsSelect()) {
    CheckBoxSelectOddEven->setEnabled(t->IsSelectPolygon() || t->IsSelectLasso());
    const bool square = t->IsSelectRect() || t->IsSelectEllipse();
    CheckBoxSelectAspect->setEnabled(square);
    CheckBoxSelectCenter->setEnabled(square);
    const bool round = t->IsSelectPolygon() || t->IsSelectRect();
    for (QWidget* w : {static_cast<QWidget*>(CheckBoxSelectRound), static_cast<QWidget*>(ComboBoxSelectRound),
                       static_cast<QWidget*>(UpDownSelectRound)}) {
      w->setEnabled(round);
    }
    // Antialiasing is closed for a rectangle with square corners and opens with rounding.
    // selectRound already holds the present tick, because UpdateTimer ran at the top.
    CheckBoxSelectAA->setEnabled(!t->IsSelectRect() || c->selectRound);
    CheckBoxWandRef->setEnabled(ComboBoxWandType->currentIndex() == 0);
    ComboBoxWandLeak->setEnabled(CheckBoxWandLeak->isChecked());
  }
}

// The bar is redrawn before the box is asked to paint; update() only queues that paint, so several
// calls in a row can end in one repaint.
void TFormControl::ShowSlider(kelm::CMultiTrackBar& bar, velmio::SurfaceWidget* box) {
  // A disabled bar is drawn too: it shows as a plain grey field.
  bar.UpdateView(kelm::CDizov::UIMag());
  box->SetSurface(&bar);
  box->update();
}

// The tests stand alone instead of in an else chain, since one tool can answer to several: a lasso
// fill that also counts as a fill gets three bars.
void TFormControl::UpdateView() {
  const kelm::CDizovTool* t = Tool();
  if (t->IsFill()) ShowSlider(BarFillAlpha, PaintBoxFillAlpha);
  if (t->IsFillBucket()) ShowSlider(BarBucketTole, PaintBoxBucketTole);
  if (t->IsFillLasso()) {
    ShowSlider(BarFillLassoTole, PaintBoxFillLassoTole);
    ShowSlider(BarFillLassoDensity, PaintBoxFillLassoDensity);
  }
  if (t->IsSelectWand()) ShowSlider(BarWandTole, PaintBoxWandTole);
  if (t->IsBrushLiquify()) ShowSlider(BarLiquify, PaintBoxLiquifyStrength);
  if (t->IsGrad()) {
    DrawGradPreview();
    PaintBoxGrad->update();
  }
  if (t->IsBrushStamp()) DrawStampPreviews();
}

namespace {

// The layer's pixels with (ox, oy) of the preview at the layer's origin, composited normally;
// density and 1-bit layers in the layer's colour.
void CompositeLayer(const kelm::CDizovLayer* layer, int ox, int oy, kelm::CImage32* preview) {
  // A 64 by 64 preview centred on layer point (100, 50) is called with ox = 32 - 100 = -68 and oy
  // = 32 - 50 = -18, so preview pixel (32, 32) reads layer pixel (100, 50).
  const int w = preview->Width(), h = preview->Height();
  kelm::CImage32 part(w, h);
  part.Fill(kelm::TBpp32{});
  const kelm::TBpp32 colour = layer->Color();
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // x and y stay inside part, but lx and ly can fall outside the layer, below zero too, when
      // the point shown is near an edge.
      const int lx = x - ox, ly = y - oy;
      kelm::TBpp32 p;
      // Density and 1-bit layers supply only the alpha, the latter 255 for any set bit.
      // DrawStampPreviews lets three types through, so default means the 1-bit one.
      switch (layer->Type()) {
        case kelm::LAYER_32BPP: p = layer->img32.PixelGet(lx, ly); break;
        case kelm::LAYER_8BPP: p = colour, p.a = layer->img8.PixelGet(lx, ly).v; break;
        default: p = colour, p.a = layer->img1.PixelGet(lx, ly).v != 0 ? 255 : 0; break;
      }
      part.PixelSetNC(x, y, p);
    }
  }
  // Blending the copy, instead of writing its pixels into the preview, lets the checkerboard show
  // through where the layer is transparent.
  kelm::CBltInfo<kelm::TBpp32> info;
  info.type = kelm::BLT_NORMAL;
  info.opacity = 255;
  preview->Blt(&info, 0, 0, &part);
}

}  // namespace

// Each call starts again from the checkerboard, so nothing of an earlier source remains when there
// is none to show. The frame comes last and lies on top.
void TFormControl::DrawStampPreviews() {
  for (kelm::CImageViewWin32* image : {&ImageStamp, &ImageStamp2}) {
    // Squares of 8 pixels: the pattern repeats every 16.
    image->FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFD0D0D0u), 16);
  }
  // The first image's size serves both, so the two have to be equally large for the second to be
  // centred and framed correctly.
  const int w = ImageStamp.Width(), h = ImageStamp.Height();
  kelm::CDizovEvent* ev = ActEvent();
  const kelm::CDizovEventMouse* m = ev != nullptr ? ev->Mouse() : nullptr;
  const kelm::CDizovLayer* layer = ActLayer();
  if (ComboBoxStampMode->currentIndex() == 0 && m != nullptr && m->stampSourceSet && layer != nullptr &&
      (layer->Type() == kelm::LAYER_32BPP || layer->Type() == kelm::LAYER_8BPP || layer->Type() == kelm::LAYER_1BPP)) {
    const int sx = m->stampSourceX, sy = m->stampSourceY;
    CompositeLayer(layer, w / 2 - sx, h / 2 - sy, &ImageStamp);
    // Once the first press has anchored the stroke, the point it copies now.
    if (!m->stampPending) {
      // The distance from the stroke's anchor, cut to whole pixels. With the source at 40, the
      // anchor at 100 and the pointer at 130.6, dx is 30 and layer column 70 stands in the middle.
      const int dx = int(m->imagePos.x - m->stampTargetX), dy = int(m->imagePos.y - m->stampTargetY);
      CompositeLayer(layer, w / 2 - sx - dx, h / 2 - sy - dy, &ImageStamp2);
    }
  }
  if (ComboBoxStampMode->currentIndex() == 1) DrawPatternStampPreview(ImageStamp);
  for (kelm::CImageViewWin32* image : {&ImageStamp, &ImageStamp2}) {
    kelm::CDizovUI::DrawBox(image, 0, 0, w, h, 0, kelm::TBpp32::FromValue(0xFF000000u), 128);
  }
  PaintBoxStamp->update();
  PaintBoxStamp2->update();
}

void TFormControl::DrawGradPreview() {
  kelm::CDizovControl* c = Control();
  ImageGrad.Resize(PaintBoxGrad->width(), PaintBoxGrad->height());
  kelm::CDizovUI::DrawGradPreview(ImageGrad, kelm::TGradColor(int(c->gradColor)), kelm::TGradType(int(c->gradType)),
                                  kelm::TGradSpread(int(c->gradSpread)), c->Color(), c->ColorBG(), CustomGradient(),
                                  c->gradMap32, c->gradMap64);
  // Colour management runs before the icon and the frame are added, so it changes the gradient
  // alone.
  if (MainForm != nullptr) MainForm->ApplyCMS(&ImageGrad);
  kelm::CBltInfo<kelm::TBpp32> info;
  info.type = kelm::BLT_NORMAL_DA;
  info.opacity = 255;
  const int w = ImageGrad.Width(), h = ImageGrad.Height();
  // Puts the gear at the right end, centred in height: a 200 by 24 image, a 16-pixel icon and a
  // margin of 3 give (181, 4).
  ImageGrad.Blt(&info, w - kelm::CDizov::MagInt(3) - GearIcon.Width(), h / 2 - GearIcon.Height() / 2, &GearIcon);
  kelm::CDizovUI::DrawBox(&ImageGrad, 0, 0, w, h, 0, kelm::TBpp32::FromValue(0xFFADADADu), 255);
}

// The table turns list items into shape numbers and has no 6: the sixth item gives 7. An unticked
// box, no selection (-1) or an item past the table gives 0. Tools that are neither brush nor
// selection leave the shape alone.
void TFormControl::UpdateBrushType() {
  const kelm::CDizovTool* t = Tool();
  kelm::CDizovControl* c = Control();
  if (t->IsBrush()) {
    static constexpr int kShape[6] = {1, 2, 3, 4, 5, 7};
    const int item = ComboBoxBrushType->currentIndex();
    c->brushShape = !CheckBoxBrushShape->isChecked() ? 0 : item >= 0 && item < 6 ? kShape[item] : 0;
  }
  if (t->IsSelect()) c->brushShape = 0;
}

// Brushes and shapes each have their own shared preset, and only the kinds the current tool
// supports are updated. A box that is off or an index outside the presets stores NoSymm. With
// redraw false the document's view is not refreshed.
void TFormControl::UpdateSymm(bool redraw) {
  const kelm::CDizovTool* t = Tool();
  if (t->TypeBrushSymmetry(false)) {
    const int i = ComboBoxBrushSymm->currentIndex();
    kelm::CDizovControl::g_symmBrush =
        CheckBoxBrushSymm->isChecked() && i >= 0 && i < kBrushSymmItems ? BrushSymm[size_t(i)] : NoSymm;
  }
  if (t->TypeShapeSymmetry()) {
    const int i = ComboBoxFillSymm->currentIndex();
    kelm::CDizovControl::g_symmShape =
        CheckBoxFillSymm->isChecked() && i >= 0 && i < kFillSymmItems ? FillSymm[size_t(i)] : NoSymm;
  }
  if (redraw && MainForm != nullptr) {
    if (TMDIChild* w = MainForm->AC(); w != nullptr) w->UpdateView();
  }
}

namespace {

// Handle 0 of the bar, truncated, shown in its label.
int ShowBarValue(const kelm::CMultiTrackBar& bar, QLabel* label) {
  // The label and the caller get the same cut value: 49.8 reads 49 and is stored as 49.
  const int v = int(bar.Pos(0));
  label->setText(QString::number(v));
  return v;
}

}  // namespace

// BindSlider runs this after each redraw, so the tolerance follows the bar during the drag without
// waiting for UpdateTimer.
void TFormControl::ApplyWandTole() { Control()->selectWandTole = ShowBarValue(BarWandTole, LabelWandToleValue); }

void TFormControl::ApplyBucketTole() {
  Control()->fillBucketTole = ShowBarValue(BarBucketTole, LabelBucketToleValue);
}

void TFormControl::ApplyLiquify() {
  Control()->brushLiquify.property.liquifyStrength = ShowBarValue(BarLiquify, LabelLiquifyStrengthValue);
}

void TFormControl::ApplyFillLassoTole() {
  Control()->fillLassoTole = ShowBarValue(BarFillLassoTole, LabelFillLassoToleValue);
}

// The sense is reversed: ticking the box closes the width and height fields. Their values stay,
// and UpdateTimer goes on copying them.
void TFormControl::UpdateDivControl() {
  const bool on = !CheckBoxEnvDiv->isChecked();
  for (QWidget* w : {static_cast<QWidget*>(LabelDivWidth), static_cast<QWidget*>(EditDivWidth),
                     static_cast<QWidget*>(UpDownDivWidth), static_cast<QWidget*>(ComboBoxDivWidthUnit),
                     static_cast<QWidget*>(LabelDivHeight), static_cast<QWidget*>(EditDivHeight),
                     static_cast<QWidget*>(UpDownDivHeight), static_cast<QWidget*>(ComboBoxDivHeightUnit)}) {
    w->setEnabled(on);
  }
}

// Entry 3 takes its colours from the gradient editor's map. Type and spread are only greyed out,
// so their selections are still there when another entry is picked.
void TFormControl::UpdateGradControl() {
  const bool on = ComboBoxGradColor->currentIndex() != 3;
  ComboBoxGradType->setEnabled(on);
  ComboBoxGradSpread->setEnabled(on);
}
