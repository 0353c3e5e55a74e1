/*
 * Shifts hue and scales saturation and value with one of four colour models, previewing at every
 * slider change without a timer. UpdateChild and Filter read the sliders in the same way and pass
 * the values through WithModelKernel, which picks the kernel for PreviewPerLayer or ApplyPerLayer.
 * The entry calls InitParam before the dialog shows, and FormShow then makes the first preview.
 * The updating flag keeps InitParam's slider moves from previewing.
 */
#include "app/dialogs/filter_hsv_win.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "kelm/filter/filter_hsv.h"

TFormFilterHSV* FormFilterHSV = nullptr;

namespace {

namespace ff = kelm::filter_frame;

// Each model's kernels with their argument order; a model without a kernel for a depth leaves
// layers of that depth as they are.
struct HsvValues {
  // The hue comes from HueShift, the other two from Factor; the kernels take them in different
  // orders.
  double hue, saturation, value;
};

auto StandardKernel(HsvValues v) {
  // FilterHLS2 takes the value before the saturation, as FilterHLS does below, while FilterHSV and
  // FilterHCL take the saturation first. All are plain numbers, so a swap would compile unnoticed.
  return ff::On<ff::T32>(
      [v](const kelm::CFilterInfo* info, auto& image) { kelm::FilterHLS2(info, image, v.hue, v.value, v.saturation); });
}
auto HsvKernel(HsvValues v) {
  return ff::On<ff::T64, ff::T32>(
      [v](const kelm::CFilterInfo* info, auto& image) { kelm::FilterHSV(info, image, v.hue, v.saturation, v.value); });
}
auto HlsKernel(HsvValues v) {
  return ff::On<ff::T64, ff::T32>(
      [v](const kelm::CFilterInfo* info, auto& image) { kelm::FilterHLS(info, image, v.hue, v.value, v.saturation); });
}
auto HclKernel(HsvValues v) {
  // This kernel has only a T32 overload and takes floats, so the doubles are narrowed here.
  return ff::On<ff::T32>([v](const kelm::CFilterInfo* info, auto& image) {
    kelm::FilterHCL(info, image, float(v.hue), float(v.saturation), float(v.value));
  });
}

// Runs f with the chosen model's kernel.
template <class F>
void WithModelKernel(int model, HsvValues v, F&& f) {
  switch (model) {
    case TFormFilterHSV::kStandard: f(StandardKernel(v), "Hue (HLS2): "); break;
    case TFormFilterHSV::kHSV: f(HsvKernel(v), "Hue (HSV): "); break;
    case TFormFilterHSV::kHLS: f(HlsKernel(v), "Hue (HLS): "); break;
    case TFormFilterHSV::kHCL: f(HclKernel(v), "Hue (HCL): "); break;
    // An unknown model, such as the -1 of a group with nothing checked, never calls f, so nothing
    // is filtered.
    default: break;
  }
}

}  // namespace

TFormFilterHSV::TFormFilterHSV(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowTitle(QString::fromUtf8("色相・彩度・明度"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  LabelHue = MakeLabel(this, "LabelHue", "色相");
  TrackBarH = MakeTrackBar(this, "TrackBarH", 0, 360, 180, 45);
  Label1 = MakeLabel(this, "Label1", "Label1");
  LabelSaturation = MakeLabel(this, "LabelSaturation", "彩度");
  TrackBarS = MakeTrackBar(this, "TrackBarS", 0, 200, 100, 25);
  Label2 = MakeLabel(this, "Label2", "Label2");
  LabelValue = MakeLabel(this, "LabelValue", "明度");
  TrackBarV = MakeTrackBar(this, "TrackBarV", 0, 200, 100, 25);
  Label3 = MakeLabel(this, "Label3", "Label3");
  QLabel* names[3] = {LabelHue, LabelSaturation, LabelValue};
  QSlider* bars[3] = {TrackBarH, TrackBarS, TrackBarV};
  QLabel* values[3] = {Label1, Label2, Label3};
  // Room for the widest caption keeps the sliders from changing width as the numbers change.
  const int valueWidth = Label1->fontMetrics().horizontalAdvance(QStringLiteral("-180"));
  for (int r = 0; r < 3; ++r) {
    grid->addWidget(names[r], r, 0);
    grid->addWidget(bars[r], r, 1);
    values[r]->setMinimumWidth(valueWidth);
    grid->addWidget(values[r], r, 2);
    QObject::connect(bars[r], &QSlider::valueChanged, this, [this] { SliderChange(); });
  }
  layout->addLayout(grid);
  RadioGroup = new QGroupBox(QString::fromUtf8("操作する色空間"), this);
  RadioGroup->setObjectName(QStringLiteral("RadioGroup"));
  auto* columns = new QGridLayout(RadioGroup);
  items_ = new QButtonGroup(this);
  const char* items[] = {"標準", "HSV", "HLS", "HCL"};
  for (int i = 0; i < 4; ++i) {
    auto* b = new QRadioButton(QString::fromUtf8(items[i]), RadioGroup);
    // The position in the list becomes the button's id, which Model returns and WithModelKernel
    // compares with the model constants. The texts must therefore stay in the order of those
    // constants.
    items_->addButton(b, i);
    // Two columns, filled row by row: HLS, index 2, goes to row 1, column 0.
    columns->addWidget(b, i / 2, i % 2);
  }
  items_->button(kStandard)->setChecked(true);
  // idClicked answers to clicks and not to setChecked, so SetModel changes the model without a
  // preview.
  QObject::connect(items_, &QButtonGroup::idClicked, this, [this](int) {
    UpdateCaption();
    UpdateChild();
  });
  layout->addWidget(RadioGroup);
  AddButtons(layout);
  FitClient(this, 332, 231);
}

void TFormFilterHSV::FormCreate(shim::TObject*) { updating_ = false; }

void TFormFilterHSV::FormShow(shim::TObject*) {
  UpdateCaption();
  UpdateChild();
}

void TFormFilterHSV::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterHSV::InitParam() {
  // Without the flag each setValue that moves a slider would start its own preview. The model is
  // left alone and so carries over to the next opening.
  TUpdating hold(updating_);
  TrackBarH->setValue(180);
  TrackBarS->setValue(100);
  TrackBarV->setValue(100);
}

int TFormFilterHSV::Model() const { return items_->checkedId(); }

void TFormFilterHSV::SetModel(int model) {
  // An id without a button is ignored and the current choice stays.
  if (QAbstractButton* b = items_->button(model)) b->setChecked(true);
}

QString TFormFilterHSV::SignedText(int v) { return (v > 0 ? QStringLiteral("+") : QString()) + QString::number(v); }

void TFormFilterHSV::UpdateCaption() {
  // The captions count from the middle of each slider: a hue position of 225 shows +45, 180 shows
  // 0, and a saturation position of 70 shows -30.
  Label1->setText(SignedText(TrackBarH->value() - 180));
  Label2->setText(SignedText(TrackBarS->value() - 100));
  Label3->setText(SignedText(TrackBarV->value() - 100));
}

void TFormFilterHSV::SliderChange() {
  if (updating_) return;
  UpdateCaption();
  UpdateChild();
}

void TFormFilterHSV::UpdateChild() {
  if (ActiveWindow() == nullptr) return;
  ++PreviewCount;
  const HsvValues v{double(HueShift(TrackBarH->value())), Factor(TrackBarS->value()), Factor(TrackBarV->value())};
  // The times stay zero when no kernel runs, and the log line is still written.
  TPreviewTimes t;
  // The work copies are rebuilt for each preview, so every result starts from the layers and not
  // from the previous preview.
  WithModelKernel(Model(), v, [&](const auto& kernel, const char*) { t = PreviewPerLayer(kernel); });
  FormDebugLog->FilterPreviewLog(t.work, t.filter, t.view);
}

void TFormFilterHSV::Filter() {
  const HsvValues v{double(HueShift(TrackBarH->value())), Factor(TrackBarS->value()), Factor(TrackBarV->value())};
  WithModelKernel(Model(), v, [&](const auto& kernel, const char* label) { ApplyPerLayer("Filter (HSV)", label, kernel); });
}

void FilterHSVExecute() {
  TFormFilterHSV* f = FormFilterHSV;
  RunFilterEntry(f, TFilterEntry::SelectedLayers, [f] { f->InitParam(); });
}
