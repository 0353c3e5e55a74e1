/*
 * Picks a centre and strength on a reduced copy of the active layer and blurs the layer itself on
 * OK. Initialize finds the starting centre, fills the thumbnails and sets PlaceX, PlaceY and
 * Scale, on which the other methods rely. PickCentre uses these to turn view pixels into layer
 * pixels, and UpdateView uses them the other way round. The centre is kept in layer pixels
 * throughout, so Filter needs no conversion.
 */
#include "app/dialogs/filter_radial_win.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/filter/line_blur.h"
#include "kelm/pixel/blt_rect.h"

TFormFilterRadial* FormFilterRadial = nullptr;

namespace {

constexpr int kViewSize = 150;

// The plain thumbnail copied into a tiled image of its size, blurred there and drawn onto the
// view at (x, y).
template <class Tiled, class Plain>
void DrawBlurredThumb(kelm::CImageViewWin32& view, int x, int y, Plain& thumb, double strength, int cx, int cy) {
  // The blur changes its image in place, so it works on a copy made for each redraw. Blurring the
  // stored thumbnail would add a new blur on top of the last one at every slider step.
  Tiled image;
  image.Resize(thumb.Width(), thumb.Height());
  kelm::CBltInfo<kelm::TImagePixel<Tiled>> copy;
  copy.type = kelm::BLT_COPY;
  kelm::BltRect(&copy, image, 0, 0, thumb, 0, 0, thumb.Width(), thumb.Height());
  kelm::CFilterInfo info;
  info.rect = kelm::NRECT(0, 0, view.Width(), view.Height());
  kelm::RadialBlur(&info, image, strength, cx, cy, 0);
  DrawOnThumb(view, x, y, image);
}

}  // namespace

TFormFilterRadial::TFormFilterRadial(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowTitle(QString::fromUtf8("放射状ぼかし"));
  auto* layout = new QHBoxLayout(this);
  Image.Resize(kViewSize, kViewSize);
  // Shown before any document is drawn into it (and with none at all): the empty checker, never
  // the block's old bytes.
  DrawThumbChecker(Image);
  PaintBox = new TThumbBox(this, "PaintBox", &Image, kViewSize, kViewSize);
  PaintBox->setCursor(Qt::CrossCursor);
  layout->addWidget(PaintBox, 0, Qt::AlignTop);
  auto* side = new QVBoxLayout;
  auto* grid = new QGridLayout;
  LabelStrength = MakeLabel(this, "LabelStrength", "強さ");
  TrackBarStrength = MakeTrackBar(this, "TrackBarStrength", 1, 256, 25, 32);
  LabelStrengthValue = MakeLabel(this, "LabelStrengthValue", "25");
  LabelStrengthValue->setMinimumWidth(LabelStrengthValue->fontMetrics().horizontalAdvance(QStringLiteral("2560")));
  grid->addWidget(LabelStrength, 0, 0);
  grid->addWidget(TrackBarStrength, 0, 1);
  grid->addWidget(LabelStrengthValue, 0, 2);
  side->addLayout(grid);
  side->addStretch(1);
  AddButtons(side);
  layout->addLayout(side, 1);
  FitClient(this, 402, 164);
  const auto pick = [this](int x, int y, bool left) {
    if (left) PickCentre(x, y);
  };
  PaintBox->OnDown = pick;
  PaintBox->OnMove = pick;
  QObject::connect(TrackBarStrength, &QSlider::valueChanged, this, [this](int v) {
    UpdateView();
    LabelStrengthValue->setText(QString::number(v));
  });
}

void TFormFilterRadial::FormCreate(shim::TObject*) {
  Image.Resize(PaintBox->width(), PaintBox->height());
  DrawThumbChecker(Image);
}

void TFormFilterRadial::FormShow(shim::TObject*) { UpdateView(); }

void TFormFilterRadial::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterRadial::Initialize() {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  ff::InputHold hold;
  kelm::CDizovLayer* l = d.engine->ActiveLayer();
  // The canvas centre is not corrected by the layer's offset; the selection's middle is.
  CentreX = d.engine->Width() / 2;
  CentreY = d.engine->Height() / 2;
  kelm::CDizovSelect* sel = d.engine->CurrentSelect();
  // A selection whose mask has no allocated tile counts as none and leaves the canvas centre in
  // force.
  if (sel != nullptr && kelm::HasAllocatedTile(sel->mask)) {
    const kelm::NRECT r = sel->mask.ColoredRectDetail();
    // The mask is in canvas coordinates, so the layer's offset is taken off. A rectangle at x 100
    // with width 50 and a layer offset of 20 gives 100 + 25 - 20 = 105.
    CentreX = r.x + r.width / 2 - (l != nullptr ? l->OfsX() : 0);
    CentreY = r.y + r.height / 2 - (l != nullptr ? l->OfsY() : 0);
  }
  // The centre is already set here, but an empty layer has nothing to scale, and a width of 0
  // would be the divisor of Scale below.
  if (l == nullptr || l->Width() <= 0 || l->Height() <= 0) return;
  const kelm::NRECT fit = kelm::FitRect(Image.Width(), Image.Height(), l->Width(), l->Height());
  // UpdateThumb takes one image for each depth, so all four get the size. UpdateView later draws
  // from the 32-bit or the 8-bit one.
  thumb64_.Resize(fit.width, fit.height);
  thumb32_.Resize(fit.width, fit.height);
  thumb16_.Resize(fit.width, fit.height);
  thumb8_.Resize(fit.width, fit.height);
  l->UpdateThumb(&thumb64_, &thumb32_, &thumb16_, &thumb8_, false);
  // Centres the thumbnail in the view. If a layer of 600 by 300 fits as 150 by 75 in a view of
  // 150, PlaceX is 0, PlaceY is 75 - 37 = 38 and Scale is 0.25.
  PlaceX = Image.Width() / 2 - fit.width / 2;
  PlaceY = Image.Height() / 2 - fit.height / 2;
  Scale = double(fit.width) / l->Width();
}

void TFormFilterRadial::PickCentre(int x, int y) {
  // The inverse of the mapping in UpdateView. With places 0 and 38 and Scale 0.25, view pixel (75,
  // 75) becomes layer point (300, 148). Points beside the thumbnail are accepted too and give a
  // centre outside the layer.
  CentreX = int((x - PlaceX) * (1.0 / Scale));
  CentreY = int((y - PlaceY) * (1.0 / Scale));
  UpdateView();
}

void TFormFilterRadial::UpdateView() {
  namespace ff = kelm::filter_frame;
  TMDIChild* w = ActiveWindow();
  ff::Doc d;
  if (w == nullptr || !ff::Resolve(w->ac, d)) return;
  DrawThumbChecker(Image);
  // The blur at the thumbnail's scale: centre and strength scaled down with it.
  const int cx = int(CentreX * Scale), cy = int(CentreY * Scale);
  // At Scale 0.25 a strength of 100 becomes 25, which covers the same share of the picture as 100
  // does on the layer.
  const double strength = TrackBarStrength->value() * Scale;
  const kelm::CDizovLayer* l = d.engine->ActiveLayer();
  // A layer of another depth draws no picture, so the marker then stands on the bare checker.
  if (l != nullptr && l->Is32Bpp()) {
    DrawBlurredThumb<kelm::CImageTile<kelm::CImage32, 128>>(Image, PlaceX, PlaceY, thumb32_, strength, cx, cy);
  } else if (l != nullptr && l->Is8Bpp()) {
    DrawBlurredThumb<kelm::CImageTile<kelm::CImage8, 128>>(Image, PlaceX, PlaceY, thumb8_, strength, cx, cy);
  }
  const double mx = cx + PlaceX, my = cy + PlaceY;
  kelm::CCircleInfo<kelm::TBpp32> disc;
  disc.alpha = 255;
  // Painted from the largest to the smallest, as each disc covers the middle of the one before.
  // What remains is a black ring, a white ring and a black core, visible on light and dark
  // pictures alike.
  for (const auto& [radius, colour] : {std::pair{8.5, 0xFF000000u}, {7.0, 0xFFFFFFFFu}, {4.0, 0xFF000000u}}) {
    disc.color = kelm::TBpp32::FromValue(colour);
    kelm::FillCircle(&disc, &Image, kelm::CCirclePos{mx, my, radius});
  }
  PaintBox->update();
}

void TFormFilterRadial::Filter() {
  namespace ff = kelm::filter_frame;
  // Unlike the thumbnail, the layer gets the unscaled strength and centre.
  const double strength = TrackBarStrength->value();
  const int cx = CentreX, cy = CentreY;
  ApplyActiveLayer("Filter (RadialBlur)",
                   ff::On<ff::T32, ff::T8>([strength, cx, cy](const kelm::CFilterInfo* info, auto& image) {
                     kelm::RadialBlur(info, image, strength, cx, cy, 0);
                   }),
                   "RadialBlur32: ", "RadialBlur8: ");
}

void FilterRadialExecute() {
  RunFilterEntry(FormFilterRadial, TFilterEntry::ActiveLayer, [] { FormFilterRadial->Initialize(); });
}
