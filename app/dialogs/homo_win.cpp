/*
 * Keeps one level in three views: the text of EditValue is the source, and the track bar and the
 * percentage follow it. Value() parses that text anew at each call, so no separate number can fall
 * out of step. While code moves the bar, updating_ keeps its handler from writing back into the
 * edit.
 */
#include "app/dialogs/homo_win.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <algorithm>

#include "app/dialogs/dialog_controls.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_control.h"
#include "platform/control_events.h"
#include "platform/number_text.h"

TFormHomo* FormHomo = nullptr;

TFormHomo::TFormHomo(QWidget* owner) : TPromptDialog(owner) {
  setWindowTitle(QString::fromUtf8("領域の均一化 (0以外)"));
  LabelOpacity = MakeLabel(this, "LabelOpacity", "不透明度");
  EditValue = MakeNumberEdit(this, "EditValue");
  EditValue->setText(QStringLiteral("255"));
  TrackBar = MakeTrackBar(this, "TrackBar", 1, 255, 255, 64);
  LabelValue = MakeLabel(this, "LabelValue", "100%");
  LabelValue->setMinimumWidth(LabelValue->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
  QGridLayout* grid = ControlGrid();
  grid->addWidget(LabelOpacity, 0, 0);
  grid->addWidget(EditValue, 0, 1);
  grid->addWidget(TrackBar, 0, 2);
  grid->addWidget(LabelValue, 0, 3);
  FitClient(this, 258, 102);
  QObject::connect(TrackBar, &QSlider::valueChanged, this, [this](int position) {
    // Only the user's moves: the bar cannot show 0, which a typed or proposed level may be.
    if (updating_ || position == Value()) return;
    EditValue->setText(QString::number(position));
    UpdateCaption();
  });
  shim::OnKeyUp(EditValue, [this](uint16_t) {
    // setValue signals at once. Without the guard a typed 0 would move the bar to 1, and the
    // handler would then replace the text with 1.
    TUpdating busy(updating_);
    TrackBar->setValue(Value());
    UpdateCaption();
  });
}

void TFormHomo::FormActivate(shim::TObject*) {
  EditValue->setFocus();
  EditValue->selectAll();
}

void TFormHomo::Init() {
  const kelm::TBpp32 c = kelm::AM()->control->Color();
  // Dark colours propose high levels: black gives 255, white 0, and (200, 100, 50) gives 255 - 116
  // = 139.
  const int v = 255 - (c.r + c.g + c.b) / 3;
  TUpdating busy(updating_);
  EditValue->setText(QString::number(v));
  TrackBar->setValue(v);
  UpdateCaption();
}

int TFormHomo::Value(const QString& text) {
  int v = 0;
  return shim::TextToInt(text, &v) ? std::clamp(v, 0, 255) : 255;
}

int TFormHomo::Value() const { return Value(EditValue->text()); }

// Integer division: 128 gives 50, 254 gives 99, and only 255 reaches 100.
int TFormHomo::Per() const { return Value() * 100 / 255; }

void TFormHomo::UpdateCaption() { LabelValue->setText(QString::number(Per()) + QLatin1Char('%')); }
