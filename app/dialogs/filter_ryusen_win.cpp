/*
 * Draws parallel speed lines from the sliders of TLineFilterDialog plus an angle and a taper box
 * of its own. The text of ComboBoxRad is the one store of the direction: typing, the list, a drag
 * in the box and the presets all write it, and Rad parses it for both the arrow and the lines.
 * After a change, UpdateChild renews the lines and UpdateView the arrow. DrawLines collects the
 * settings anew for each job it is given.
 */
#include "app/dialogs/filter_ryusen_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "kelm/base/numeric.h"
#include "kelm/fill/draw_line.h"
#include "kelm/filter/speed_lines.h"
#include "platform/control_events.h"
#include "platform/number_text.h"

TFormFilterRyusen* FormFilterRyusen = nullptr;

const char* const TFormFilterRyusen::kHalftoneOn = "ハーフトーン処理で線の抜きを滑らかに出します (600dpi 以上推奨)";
const char* const TFormFilterRyusen::kHalftoneOff = "ハーフトーン処理OFF";

namespace {

// One set of control values for ButtonResetClick. The angle is text because it goes straight into
// the edit field.
struct TRyusenPreset {
  int length, width, density, lengthRandom, densityRandom, widthRandom;
  const char* angle;
  bool taper;
};
// The first equals the design values.
constexpr TRyusenPreset kRyusenPresets[] = {{75, 33, 25, 20, 20, 0, "90", true}, {100, 25, 25, 0, 0, 0, "0", false}};

}  // namespace

TFormFilterRyusen::TFormFilterRyusen(QWidget* owner) : TLineFilterDialog(owner) {
  setWindowTitle(QString::fromUtf8("流線"));
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  PaintBox = new TLinePickBox(this, "PaintBox", 200, 293);
  top->addWidget(PaintBox, 0, Qt::AlignTop);
  auto* grid = new QGridLayout;
  // AddLineRows returns the row that the angle takes below the shared sliders.
  const int row = AddLineRows(grid, 75);
  LabelAngle = MakeLabel(this, "LabelAngle", "角度");
  ComboBoxRad = new QComboBox(this);
  ComboBoxRad->setObjectName(QStringLiteral("ComboBoxRad"));
  ComboBoxRad->setEditable(true);
  // The list offers steps of 45 degrees, but other whole numbers can be typed. NoInsert keeps
  // those out of the list.
  ComboBoxRad->setInsertPolicy(QComboBox::NoInsert);
  // The default completer would extend a typed 1 to an entry such as 135, and Rad would then read
  // a number nobody entered.
  ComboBoxRad->setCompleter(nullptr);
  ComboBoxRad->setMaxVisibleItems(20);
  ComboBoxRad->setAttribute(Qt::WA_InputMethodEnabled, false);
  for (const char* a : {"-180", "-135", "-90", "-45", "0", "45", "90", "135", "180"}) ComboBoxRad->addItem(QString::fromLatin1(a));
  ComboBoxRad->setEditText(QStringLiteral("90"));
  LabelDeg = MakeLabel(this, "LabelDeg", "度");
  auto* angle = new QHBoxLayout;
  angle->addWidget(ComboBoxRad);
  angle->addWidget(LabelDeg);
  angle->addStretch(1);
  grid->addWidget(LabelAngle, row, 0);
  grid->addLayout(angle, row, 1);
  // The rows keep their heights; the room under them stays empty.
  grid->setRowStretch(row + 1, 1);
  top->addLayout(grid, 1);
  layout->addLayout(top);
  auto* options = new QHBoxLayout;
  CheckBoxNuki = MakeCheckBox(this, "CheckBoxNuki", "抜き", true);
  ComboBoxType = MakeDropDownList(this, "ComboBoxType");
  ComboBoxType->addItem(QString::fromUtf8("デフォルト設定"));
  ComboBoxType->addItem(QString::fromUtf8("万線設定"));
  ComboBoxType->setCurrentIndex(0);
  CheckBoxHalftone = MakeCheckBox(this, "CheckBoxHalftone", "ハーフトーン", false);
  for (QWidget* c : std::initializer_list<QWidget*>{CheckBoxNuki, ComboBoxType, ButtonRnd, CheckBoxHalftone, CheckBoxAADraw,
                                                    ButtonReset}) {
    options->addWidget(c);
  }
  layout->addLayout(options);
  AddButtons(layout);
  layout->addWidget(StatusBar);
  FitClient(this, 616, 317);
  typeHook_.Set(this, ComboBoxType, shim::CHookMessage::kWheel | shim::CHookMessage::kKeyDown | shim::CHookMessage::kKeyUp);

  const auto angleTyped = [this] {
    InitState();
    UpdateChild(false);
    UpdateView();
  };
  // By the time a key is released the field has taken it, so Rad sees the new text.
  shim::OnKeyUp(ComboBoxRad->lineEdit(), [angleTyped](uint16_t) { angleTyped(); });
  shim::OnSelect(ComboBoxRad, angleTyped);
  const auto boxClick = [this] {
    // ButtonResetClick sets CheckBoxNuki while updating_ is held. Returning here keeps that from
    // starting a redraw with half of a preset in place.
    if (updating_) return;
    InitState();
    UpdateChild(false);
  };
  shim::OnClick(CheckBoxNuki, boxClick);
  shim::OnClick(CheckBoxAADraw, boxClick);
  // Qt emits clicked for a user's action but not for setChecked, so code that sets the box leaves
  // the status line alone.
  QObject::connect(CheckBoxHalftone, &QCheckBox::clicked, this, [this] { CheckBoxHalftoneMouseUp(); });
  // Choosing a preset applies it at once, by the same path as the reset button.
  shim::OnSelect(ComboBoxType, [this] { ButtonResetClick(); });
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
  PaintBox->OnDrag = [this](int x, int y) { DragAngle(x, y); };
  PaintBox->OnRelease = [this](int, int) { released_ = true; };
  UpdateView();
}

void TFormFilterRyusen::FormShow(shim::TObject*) { UpdateChild(false); }

void TFormFilterRyusen::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterRyusen::InitState() {
  TLineFilterDialog::InitState();
  // Removes the halftone message, which would otherwise outlast the next change of a setting.
  StatusBar->clear();
}

double TFormFilterRyusen::Rad() const {
  int degrees = 0;
  // Text that is not a number counts as 0 degrees, so a half-typed entry still gives an angle to
  // draw. Values beyond 180 are not limited, since sine and cosine repeat.
  if (!shim::TextToInt(ComboBoxRad->currentText(), &degrees)) degrees = 0;
  return kelm::Rad(degrees);
}

void TFormFilterRyusen::UpdateView() {
  kelm::CImageViewWin32& v = PaintBox->View;
  v.FillChecker(kelm::TBpp32::FromValue(0xFFFFFFFFu), kelm::TBpp32::FromValue(0xFFE8E8E8u), 5);
  const double a = Rad(), c = std::cos(a), s = std::sin(a);
  const double cx = v.Width() / 2, cy = v.Height() / 2;
  // A thin triangle 100 long and 10 wide, with its tip at (50, 0) before the rotation. At 90
  // degrees in a view of 200 by 293, the centre is (100, 146) and the tip lands at (100, 196),
  // below it, because y grows downwards.
  const double px[3] = {50, -50, -50}, py[3] = {0, 5, -5};
  double x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    x[i] = px[i] * c - py[i] * s + cx;
    y[i] = px[i] * s + py[i] * c + cy;
  }
  // The white outline goes first and the coloured one over it, one pixel further right and down,
  // so the arrow stands out from whatever lies behind it.
  for (const auto& [shift, colour] : {std::pair{0, 0xFFFFFFFFu}, std::pair{1, 0xFFFF0000u}}) {
    for (int i = 0; i < 3; ++i) {
      // The remainder closes the outline: 0 to 1, 1 to 2, then 2 back to 0.
      const int j = (i + 1) % 3;
      kelm::DrawLineAA(&v, x[i] + shift, y[i] + shift, 255, x[j] + shift, y[j] + shift, 255,
                       kelm::TBpp32::FromValue(colour));
    }
  }
  PaintBox->update();
}

void TFormFilterRyusen::DragAngle(int x, int y) {
  const int cx = PaintBox->width() / 2, cy = PaintBox->height() / 2;
  // Rad accepts whole degrees only, so the fraction is cut towards zero: 44.9 becomes 44 and -44.9
  // becomes -44.
  const int degrees = int(std::trunc(kelm::Deg(kelm::Atan3(double(y - cy), double(x - cx)))));
  // Setting the text raises neither the key nor the selection handler, so both redraws are called
  // here. This is the one place that passes true to UpdateChild.
  ComboBoxRad->setEditText(QString::number(degrees));
  UpdateView();
  UpdateChild(true);
}

void TFormFilterRyusen::CheckBoxHalftoneMouseUp() {
  // The preview never shows the screen: only the status line changes.
  StatusBar->setText(QString::fromUtf8(CheckBoxHalftone->isChecked() ? kHalftoneOn : kHalftoneOff));
}

void TFormFilterRyusen::GetLineInfo(kelm::CFilterLineParallel& line) const {
  // The shared settings come from the base class; only the taper and the angle are added here.
  GetBaseInfo(line);
  line.fade = CheckBoxNuki->isChecked();
  line.angle = Rad();
}

void TFormFilterRyusen::DrawLines(const TLineJob& job) {
  kelm::CFilterLineParallel line;
  GetLineInfo(line);
  job.Setup(line);
  line.Rasterlize(job.area, job.scale);
}

// The angle and the taper are not among these values, so their own handlers have to ask for the
// new preview.
std::vector<int> TFormFilterRyusen::Values() const { return BaseValues(); }

void TFormFilterRyusen::UpdateLabel() { UpdateBaseLabels(); }

void TFormFilterRyusen::ButtonResetClick() {
  // No selection, index -1, falls back to the first preset, and the upper bound matches the two
  // entries of the table.
  const int index = std::clamp(ComboBoxType->currentIndex(), 0, 1);
  const TRyusenPreset& p = kRyusenPresets[index];
  {
    // The guard covers only the block of setters. It ends before the calls below, so the whole
    // preset leads to one refresh with all its values in place.
    TUpdating u(updating_);
    TrackBarLen->setValue(p.length);
    TrackBarWidth->setValue(p.width);
    TrackBarDensity->setValue(p.density);
    TrackBarLenRandom->setValue(p.lengthRandom);
    TrackBarDensityRandom->setValue(p.densityRandom);
    TrackBarWidthRandom->setValue(p.widthRandom);
    ComboBoxRad->setEditText(QString::fromLatin1(p.angle));
    CheckBoxNuki->setChecked(p.taper);
  }
  UpdateChild(false);
  UpdateView();
  InitState();
}

// The halftone choice enters here alone; GetLineInfo does not pass it on.
void TFormFilterRyusen::Filter() { ApplyLines("Filter (Line)", CheckBoxHalftone->isChecked()); }

void FilterRyusenExecute() {
  TFormFilterRyusen* f = FormFilterRyusen;
  RunLineEntry(f, [f] {
    const kelm::CDizovLayer* l = TFilterDialog::ActiveCanvas()->Core()->ActiveLayer();
    // A 1-bit pixel is either on or off, so smoothed edges are offered for the other depths and
    // the halftone for this one. With no active layer the boxes are set as for a layer of another
    // depth.
    const bool bits1 = l != nullptr && l->Is1Bpp();
    f->CheckBoxAADraw->setEnabled(!bits1);
    f->CheckBoxHalftone->setEnabled(bits1);
  });
}
