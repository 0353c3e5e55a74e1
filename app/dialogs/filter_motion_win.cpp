/*
 * Drives one motion blur from two values, the direction in angle_ and the slider's strength, into
 * three places: the thumbnail, the canvas preview and the active layer. Pad and slider events
 * stamp lastChange_ and redraw the dialog at once. The timer compares that stamp and the last
 * previewed values before it calls UpdateChild, so the costlier canvas preview waits until the
 * input rests. During a drag the thumbnail is redrawn unblurred, and the release of the button
 * brings the blur back.
 */
#include "app/dialogs/filter_motion_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "dizov/command/corvan_filter.h"
#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/filter/line_blur.h"
#include "platform/control_events.h"

TFormFilterMotion* FormFilterMotion = nullptr;

namespace {
using T32 = kelm::CImageTile<kelm::CImage32, 128>;
using T8 = kelm::CImageTile<kelm::CImage8, 128>;

constexpr int kPadSize = 64;
}  // namespace

TFormFilterMotion::TFormFilterMotion(QWidget* owner)
    : TFilterDialog(owner, true),
      Thumb(this, {[this](const kelm::CFilterInfo* info, T32& image, T32& spare) -> T32& {
                     // This form of the blur leaves its result in spare, which therefore takes the
                     // size of the image first and is what the callback returns. Strength and
                     // angle are read at each call, so a redraw needs no other hand-over of the
                     // values.
                     spare.Resize(image.Width(), image.Height());
                     kelm::MotionBlur(info, image, spare, Strength(), angle_);
                     return spare;
                   },
                   [this](const kelm::CFilterInfo* info, T8& image, T8& spare) -> T8& {
                     spare.Resize(image.Width(), image.Height());
                     kelm::MotionBlur(info, image, spare, Strength(), angle_);
                     return spare;
                   },
                   {}}) {
  setWindowTitle(QString::fromUtf8("移動ぼかし"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Thumb.PaintBox, 0, Qt::AlignTop);
  auto* side = new QVBoxLayout;
  auto* grid = new QGridLayout;
  LabelDir = MakeLabel(this, "LabelDir", "方向");
  Pad.Resize(kPadSize, kPadSize);
  // DrawPad ends by updating PaintBoxDir, so the box must exist before the first call below.
  PaintBoxDir = new TThumbBox(this, "PaintBoxDir", &Pad, kPadSize, kPadSize);
  PaintBoxDir->setCursor(Qt::CrossCursor);
  // The pad needs no document: drawn at once, it never shows the block's old bytes.
  DrawPad();
  LabelStrength = MakeLabel(this, "LabelStrength", "強さ");
  TrackBarStrength = MakeTrackBar(this, "TrackBarStrength", 1, 128, 4, 16);
  LabelStrengthValue = MakeLabel(this, "LabelStrengthValue", "4");
  // Room for one digit more than the maximum of 128 needs, so the columns keep their place as the
  // number grows.
  LabelStrengthValue->setMinimumWidth(LabelStrengthValue->fontMetrics().horizontalAdvance(QStringLiteral("1280")));
  grid->addWidget(LabelDir, 0, 0);
  grid->addWidget(PaintBoxDir, 0, 1, Qt::AlignLeft);
  grid->addWidget(LabelStrength, 1, 0);
  grid->addWidget(TrackBarStrength, 1, 1);
  grid->addWidget(LabelStrengthValue, 1, 2);
  side->addLayout(grid);
  CheckBoxPreview = MakeCheckBox(this, "CheckBoxPreview", "プレビュー", false);
  side->addWidget(CheckBoxPreview);
  side->addStretch(1);
  AddButtons(side);
  layout->addLayout(side, 1);
  FitClient(this, 431, 174);

  const auto point = [this](int x, int y, bool left) {
    if (left) PointAt(x, y);
  };
  PaintBoxDir->OnDown = point;
  PaintBoxDir->OnMove = point;
  // PointAt asks for the unfiltered thumbnail, so without this redraw the blur would stay hidden
  // after a drag.
  PaintBoxDir->OnUp = [this](int, int, bool) { UpdateView(true); };
  // The value label follows the slider through the timer only.
  QObject::connect(TrackBarStrength, &QSlider::valueChanged, this, [this] {
    lastChange_ = kelm::NTick();
    UpdateView(true);
  });
  shim::OnClick(CheckBoxPreview, [this] { UpdateChild(); });
}

void TFormFilterMotion::FormCreate(shim::TObject*) {
  Thumb.Resize();
  Pad.Resize(PaintBoxDir->width(), PaintBoxDir->height());
  DrawPad();
}

void TFormFilterMotion::FormShow(shim::TObject*) {
  UpdateView(true);
  if (CheckBoxPreview->isChecked()) UpdateChild();
}

void TFormFilterMotion::FormActivate(shim::TObject*) { FocusOk(); }

double TFormFilterMotion::Strength() const { return TrackBarStrength->value(); }

void TFormFilterMotion::PointAt(int x, int y) {
  lastChange_ = kelm::NTick();
  // Offsets are taken from the middle of the box, with y growing downwards. In a box of 64 by 64,
  // pixel (32, 60) gives dx 0 and dy 28, a quarter turn, which points straight down.
  angle_ = kelm::Atan3(double(y - PaintBoxDir->height() / 2), double(x - PaintBoxDir->width() / 2));
  UpdateView(false);
}

void TFormFilterMotion::UpdateView(bool filtered) {
  if (ActiveWindow() == nullptr) return;
  Thumb.UpdateView(filtered);
  DrawPad();
}

void TFormFilterMotion::DrawPad() {
  const int w = Pad.Width(), h = Pad.Height();
  Pad.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  // The half pixel puts the centre in the middle of a pixel. A pad 64 wide gives cx 32.5 and r
  // 25.6, so the line is 51.2 long and ends one pixel inside the disc of radius 26.6.
  const double cx = w / 2 + 0.5, cy = h / 2 + 0.5, r = 0.8 * (w / 2);
  kelm::CCircleInfo<kelm::TBpp32> disc;
  disc.color = kelm::TBpp32::FromValue(0xFFA0A0A0u);
  disc.alpha = 255;
  disc.sample = 5;
  kelm::FillCircle(&disc, &Pad, kelm::CCirclePos{cx, cy, r + 1.0});
  const double dx = r * std::cos(angle_), dy = r * std::sin(angle_);
  kelm::DrawLineAA(&Pad, cx + dx, cy + dy, 255, cx - dx, cy - dy, 255, kelm::TBpp32::FromValue(0xFF000000u));
  DrawThumbFrame(Pad);
  PaintBoxDir->update();
}

void TFormFilterMotion::TimerUpdateTimer() {
  if (!Opened()) return;
  LabelStrengthValue->setText(QString::number(TrackBarStrength->value()));
  if (!CheckBoxPreview->isChecked() || !QuietFor(lastChange_, kQuietMs)) return;
  // The stored values start at angle 0 and strength 4, the same as the controls, so an untouched
  // dialog starts no preview from here. Exact comparison of the angles works because lastAngle_ is
  // a plain copy.
  if (angle_ == lastAngle_ && TrackBarStrength->value() == lastStrength_) return;
  // Stored before the preview, so that the next tick finds nothing new and does not repeat it.
  lastAngle_ = angle_;
  lastStrength_ = TrackBarStrength->value();
  UpdateChild();
}

void TFormFilterMotion::UpdateChild() {
  const double strength = Strength(), angle = angle_;
  FrontEndPreview(this, CheckBoxPreview, [strength, angle](kelm::CorvanCanvas* c) {
    kelm::CorvanFilter::MotionBlur_Preview(c, strength, angle);
  });
}

void TFormFilterMotion::Filter() {
  namespace ff = kelm::filter_frame;
  // Copied into locals so that the closure carries its own numbers. One generic lambda serves both
  // tile types, and the blur works in place here, without the second image the thumbnail uses.
  const double strength = Strength(), angle = angle_;
  ApplyActiveLayer("Filter (MotionBlur)",
                   ff::On<ff::T32, ff::T8>([strength, angle](const kelm::CFilterInfo* info, auto& image) {
                     kelm::MotionBlur(info, image, strength, angle);
                   }),
                   "MotionBlur32: ", "MotionBlur8: ");
}

void FilterMotionExecute() {
  RunFilterEntry(FormFilterMotion, TFilterEntry::ActiveLayer, [] { FormFilterMotion->Initialize(); });
}
