/*
 * Lets the user turn a thumbnail by typing degrees or by dragging, with both ways ending in the
 * one Angle in radians. Typing or clicking the direction box goes through UpdateRad and then
 * UpdateView. A drag goes from the preview widget to PaintBoxMouseMove, which changes Angle first
 * and writes the degrees back into the edit. UpdateView redraws the preview from Source, Angle and
 * the quality box.
 */
#include "app/dialogs/rotate_win.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "kelm/base/numeric.h"
#include "kelm/pixel/blt_rotzoom.h"
#include "platform/control_events.h"
#include "platform/number_text.h"
#include "platform/surface_widget.h"

TFormRot* FormRot = nullptr;

namespace {

// The preview box: every pointer move reaches the dialog with the left button's state.
class TRotatePreview : public velmio::SurfaceWidget {
 public:
  TRotatePreview(QWidget* parent, TFormRot* form) : SurfaceWidget(parent), form_(form) {
    // Without tracking, Qt sends moves only while a button is held, and the last position would be
    // out of date when a drag starts.
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* event) override {
    const QPoint p = event->position().toPoint();
    form_->PaintBoxMouseMove((event->buttons() & Qt::LeftButton) != 0, p.x(), p.y());
  }

 private:
  TFormRot* form_;
};

}  // namespace

TFormRot::TFormRot(QWidget* owner) : TPromptDialog(owner) {
  // Nothing to turn until a caller fills the thumbnail.
  Source.Fill(kelm::TBpp32{});
  setWindowTitle(QString::fromUtf8("指定角回転"));
  LabelRot = MakeLabel(this, "LabelRot", "角度");
  EditDeg = MakeNumberEdit(this, "EditDeg");
  EditDeg->setText(QStringLiteral("0"));
  LabelDeg = MakeLabel(this, "LabelDeg", "度");
  CheckBoxClock = MakeCheckBox(this, "CheckBoxClock", "時計周り", true);
  CheckBoxAA = MakeCheckBox(this, "CheckBoxAA", "高品質処理", true);
  PaintBox = new TRotatePreview(this, this);
  PaintBox->setObjectName(QStringLiteral("PaintBox"));
  // The widget has the size of the Preview image, so pointer positions and image pixels share one
  // coordinate system.
  PaintBox->setFixedSize(PreviewWidth, PreviewHeight);
  PaintBox->SetSurface(&Preview);
  auto* row = new QHBoxLayout;
  for (QWidget* w : std::initializer_list<QWidget*>{LabelRot, EditDeg, LabelDeg, CheckBoxClock, CheckBoxAA}) {
    row->addWidget(w);
  }
  row->addStretch(1);
  QGridLayout* grid = ControlGrid();
  grid->addLayout(row, 0, 0);
  grid->addWidget(PaintBox, 1, 0, Qt::AlignHCenter);
  FitClient(this, 314, 382);
  shim::OnKeyUp(EditDeg, [this](uint16_t) {
    UpdateRad();
    UpdateView();
  });
  shim::OnClick(CheckBoxClock, [this] {
    UpdateRad();
    UpdateView();
  });
  shim::OnClick(CheckBoxAA, [this] { UpdateView(); });
  UpdateView();
}

// The caller fills Source after construction, so the picture drawn by the constructor has to be
// redone when the dialog opens.
void TFormRot::FormShow(shim::TObject*) { UpdateView(); }

void TFormRot::FormActivate(shim::TObject*) {
  // Typing replaces the number.
  EditDeg->setFocus();
  EditDeg->selectAll();
}

// The sign comes from the direction box: 90 gives 90 / 360 * 2 * pi = 1.571, stored as -1.571 when
// clockwise is checked. Unreadable text returns before the sign step, so a click on the box then
// changes nothing.
void TFormRot::UpdateRad() {
  double degrees = 0;
  if (!shim::TextToDouble(EditDeg->text(), &degrees)) return;
  Angle = degrees / 360 * 2 * M_PI;
  if (CheckBoxClock->isChecked()) Angle = -Angle;
}

void TFormRot::UpdateView() {
  for (int y = 0; y < Preview.Height(); ++y) {
    for (int x = 0; x < Preview.Width(); ++x) {
      // Squares of 16 pixels: (0, 0) has an even sum and gets 240, (16, 0) an odd one and gets
      // 224. The whole board is redrawn so that nothing of the previous turn remains.
      const uint32_t v = ((x / 16 + y / 16) & 1) != 0 ? 224u : 240u;
      Preview.PixelSet(x, y, kelm::TBpp32::FromValue(0xFF000000u | v << 16 | v << 8 | v));
    }
  }
  // At angle 0 and scale 1 there is nothing to interpolate, so the unturned thumbnail uses nearest
  // even with the quality box checked.
  const kelm::TPixelGetFilter filter =
      CheckBoxAA->isChecked() && Angle != 0 ? kelm::PGF_Bilinear : kelm::PGF_Nearest;
  const kelm::CVector2<double> scale(1, 1);
  kelm::BltRotZoomTiled(&Preview, &Source, Angle, 1.0, filter, &scale, 0, 0, Preview.Width(), Preview.Height(),
                        Source.Width() / 2, Source.Height() / 2, 0, 0, nullptr);
  PaintBox->update();
}

void TFormRot::PaintBoxMouseMove(bool leftDown, int x, int y) {
  if (leftDown) {
    const int cx = PaintBox->width() / 2, cy = PaintBox->height() / 2;
    const double last = kelm::Atan3(LastY - cy, LastX - cx);
    const double now = kelm::Atan3(y - cy, x - cx);
    // Screen y grows downwards, so a clockwise drag raises the pointer's angle, while Angle is
    // negative for clockwise; hence the subtraction. A quarter turn clockwise from 0 gives -pi /
    // 2, shown as 90.0 with the clockwise box checked.
    Angle -= now - last;
    const double shown = (CheckBoxClock->isChecked() ? -Angle : Angle) * 180 / M_PI;
    // Only the text is rounded to one decimal; Angle keeps its full value, as setText raises no
    // key event that would parse the text back.
    EditDeg->setText(QString::number(shown, 'f', 1));
    UpdateView();
  }
  // Recorded with or without the button, so a drag starts from where the pointer is and the
  // picture does not jump.
  LastX = x;
  LastY = y;
}
