/*
 * Builds the export settings dialog and keeps its texts in step with the slider and the active
 * document. Showing the form writes the canvas size into the status bar, and moving the slider
 * rewrites the percentage and its colour. The settings stay in the controls, where the caller
 * reads them after the run.
 */
#include "app/dialogs/export_win.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"

TFormExport* FormExport = nullptr;

TFormExport::TFormExport(QWidget* owner) : TModalDialog(owner) {
  setWindowTitle(QString::fromUtf8("エクスポート設定"));
  auto* layout = new QVBoxLayout(this);
  CheckBoxAlpha = MakeCheckBox(this, "CheckBoxAlpha", "透過情報の保存 (PNG/TGA形式)", false);
  LabelJpeg = MakeLabel(this, "LabelJpeg", "JPEG品質");
  TrackBarJpeg = MakeTrackBar(this, "TrackBarJpeg", 5, 100, 80, 10);
  TrackBarJpeg->setMinimumWidth(100);
  LabelJpegValue = MakeLabel(this, "LabelJpegValue", "80%");
  // Room for "100%" whatever the value shown first.
  LabelJpegValue->setMinimumWidth(LabelJpegValue->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 2);
  StatusBar = MakeStatusBar(this, "StatusBar");
  layout->addWidget(CheckBoxAlpha);
  auto* row = new QHBoxLayout;
  row->addWidget(LabelJpeg);
  row->addWidget(TrackBarJpeg, 1);
  row->addWidget(LabelJpegValue);
  layout->addLayout(row);
  AddButtons(layout);
  layout->addWidget(StatusBar);
  FitClient(this, 220, 125);
  // Connected after the slider got its start value of 80, so no signal writes the first text; the
  // label is made with "80%" to match.
  QObject::connect(TrackBarJpeg, &QSlider::valueChanged, this, [this] { TrackBarJpegChange(); });
}

void TFormExport::FormShow(shim::TObject*) { UpdateCaption(); }

void TFormExport::FormActivate(shim::TObject*) { FocusOk(); }

void TFormExport::UpdateCaption() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  // Without a document or engine the status bar keeps what it showed before.
  if (w == nullptr || w->ac == nullptr || w->ac->Core() == nullptr) return;
  const kelm::CDizovEngine* e = w->ac->Core();
  StatusBar->showMessage(QStringLiteral("%1 * %2 (32bpp)").arg(e->Width()).arg(e->Height()));
}

void TFormExport::TrackBarJpegChange() {
  const int q = TrackBarJpeg->value();
  LabelJpegValue->setText(QStringLiteral("%1%").arg(q));
  // Below 80 the loss starts to show: the value is marked.
  QPalette palette = LabelJpegValue->palette();
  // From 80 up the colour comes from the dialog's palette, as the label's own may still hold the
  // red of a lower value: 79 is red, 80 is normal again.
  palette.setColor(QPalette::WindowText, q < 80 ? QColor(Qt::red) : this->palette().color(QPalette::WindowText));
  LabelJpegValue->setPalette(palette);
}
