/*
 * Adds noise by two routes that share Amount and ColorMode: the thumbnail callbacks run
 * FilterNoise on tiles, while OK passes the same two values to CorvanFilter::Noise through the
 * filter front end. Initialize prepares an opening by seeding the generator, setting the state of
 * the colour list and loading the thumbnail. After that, a change of slider or list only redraws
 * the thumbnail.
 */
#include "app/dialogs/filter_noise_win.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "dizov/command/corvan_filter.h"
#include "kelm/base/sys.h"
#include "kelm/filter/filter_mosaic.h"
#include "platform/control_events.h"

TFormFilterNoise* FormFilterNoise = nullptr;

namespace {
using T32 = kelm::CImageTile<kelm::CImage32, 128>;
using T8 = kelm::CImageTile<kelm::CImage8, 128>;
using T1 = kelm::CImageTile<kelm::CImage1, 128>;
}  // namespace

TFormFilterNoise::TFormFilterNoise(QWidget* owner)
    : TFilterDialog(owner, false),
      Thumb(this, {[this](const kelm::CFilterInfo* info, T32& image, T32&) -> T32& {
                     // The noise is written into the image itself, so the callbacks return image
                     // and leave the spare one unnamed. Only the 32-bit callback passes a colour
                     // mode.
                     kelm::FilterNoise(info, image, Amount(), ColorMode());
                     return image;
                   },
                   [this](const kelm::CFilterInfo* info, T8& image, T8&) -> T8& {
                     kelm::FilterNoise(info, image, Amount());
                     return image;
                   },
                   [this](const kelm::CFilterInfo* info, T1& image, T1&) -> T1& {
                     kelm::FilterNoise(info, image, Amount());
                     return image;
                   }}) {
  setWindowTitle(QString::fromUtf8("ノイズ"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Thumb.PaintBox, 0, Qt::AlignTop);
  auto* side = new QVBoxLayout;
  auto* grid = new QGridLayout;
  LabelStrength = MakeLabel(this, "LabelStrength", "強度");
  TrackBar = MakeTrackBar(this, "TrackBar", 1, 512, 32, 16);
  LabelValue = MakeLabel(this, "LabelValue", "32");
  LabelValue->setMinimumWidth(LabelValue->fontMetrics().horizontalAdvance(QStringLiteral("5120")));
  grid->addWidget(LabelStrength, 0, 0);
  grid->addWidget(TrackBar, 0, 1);
  grid->addWidget(LabelValue, 0, 2);
  side->addLayout(grid);
  ComboBox = MakeDropDownList(this, "ComboBox");
  ComboBox->addItem(QStringLiteral("RGB"));
  ComboBox->addItem(QString::fromUtf8("グレースケール"));
  side->addWidget(ComboBox);
  side->addStretch(1);
  AddButtons(side);
  layout->addLayout(side, 1);
  FitClient(this, 432, 166);
  QObject::connect(TrackBar, &QSlider::valueChanged, this, [this](int v) {
    LabelValue->setText(QString::number(v));
    UpdateView(true);
  });
  shim::OnSelect(ComboBox, [this] { UpdateView(true); });
}

void TFormFilterNoise::FormCreate(shim::TObject*) {
  // Entry 0 is the coloured noise. A combo box without a selection would report -1, and ColorMode
  // returns the index unchanged.
  ComboBox->setCurrentIndex(0);
  Thumb.Resize();
}

void TFormFilterNoise::FormShow(shim::TObject*) { UpdateView(true); }

void TFormFilterNoise::FormActivate(shim::TObject*) { FocusOk(); }

// The slider runs from 1 to 512, so the amount lies between 1/512 and 1.0. The starting position
// 32 gives 0.0625.
double TFormFilterNoise::Amount() const { return TrackBar->value() * (1.0 / 512.0); }

int TFormFilterNoise::ColorMode() const { return ComboBox->currentIndex(); }

void TFormFilterNoise::Initialize() {
  TMDIChild* w = ActiveWindow();
  // With no document window the seed, the list and the thumbnail stay as they were.
  if (w == nullptr) return;
  // One seed per opening: every redraw of this opening shows the same pattern.
  kelm::NoiseSeed(kelm::NTick());
  const kelm::CDizovLayer* l = w->ac->Core()->ActiveLayer();
  // Disabling the list keeps its index, so ColorMode still returns the last choice for layers of
  // other depths.
  ComboBox->setEnabled(l != nullptr && l->Is32Bpp());
  Thumb.Initialize();
}

void TFormFilterNoise::Filter() {
  // Both values are read once, on OK, and travel in the closure by value.
  const double amount = Amount();
  const int mode = ColorMode();
  FrontEndApply([amount, mode](kelm::CorvanCanvas* c) { kelm::CorvanFilter::Noise(c, amount, mode); }, nullptr);
}

void FilterNoiseExecute() {
  RunFilterEntry(FormFilterNoise, TFilterEntry::ActiveLayer, [] { FormFilterNoise->Initialize(); });
}
