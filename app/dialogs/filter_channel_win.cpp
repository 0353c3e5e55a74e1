/*
 * Holds two dialogs that rework the colour channels of the selected layers: one picks a source for
 * each of A, R, G and B, the other scales R, G and B by a percentage. Both turn their controls
 * into a kernel and hand the same kind of kernel to PreviewPerLayer for the preview and to
 * ApplyPerLayer for the final run, so the two agree. The percentage dialog guards its sliders with
 * updating_, while the source dialog listens to user choices alone and needs no guard.
 */
#include "app/dialogs/filter_channel_win.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "app/dialogs/filter_entry.h"
#include "kelm/filter/filter_channel.h"
#include "kelm/filter/table_filters.h"

TFormFilterARGB* FormFilterARGB = nullptr;
TFormFilterChannel* FormFilterChannel = nullptr;

namespace {

namespace ff = kelm::filter_frame;

// The choices, in the order A, R, G, B, are captured by value, so the kernel doesn't depend on the
// lists once it is made.
auto ChannelOpKernel(std::array<int, 4> s) {
  return ff::On<ff::T32>(
      [s](const kelm::CFilterInfo* info, auto& image) { kelm::FilterChannelOp(info, image, s[0], s[1], s[2], s[3]); });
}

auto AmplifyKernel(int r, int g, int b) {
  return ff::On<ff::T32>([=](const kelm::CFilterInfo* info, auto& image) { kelm::FilterMul(info, image, r, g, b); });
}

}  // namespace

// The position of a text is the code passed to FilterChannelOp: "255 - R" stands at index 5 and
// sends 5. Reordering the texts would change what a choice does.
const char* const TFormFilterARGB::kSourceTexts[kSources] = {
    "A", "R", "G", "B", "255 - A", "255 - R", "255 - G", "255 - B", "0", "255", "(R + G + B) / 3",
    "255 - (R + G + B) / 3"};

TFormFilterARGB::TFormFilterARGB(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowTitle(QString::fromUtf8("ARGB変換"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const char* labels[4][2] = {{"LabelA", "A = "}, {"LabelR", "R = "}, {"LabelG", "G = "}, {"LabelB", "B ="}};
  const char* lists[4] = {"ComboBoxA", "ComboBoxR", "ComboBoxG", "ComboBoxB"};
  for (int i = 0; i < 4; ++i) {
    Labels[size_t(i)] = MakeLabel(this, labels[i][0], labels[i][1]);
    Lists[size_t(i)] = MakeDropDownList(this, lists[i]);
    Lists[size_t(i)]->setMaxVisibleItems(kSources);
    grid->addWidget(Labels[size_t(i)], i, 0);
    grid->addWidget(Lists[size_t(i)], i, 1);
    // The activated signal comes from a choice by the user, not from setCurrentIndex. Filling or
    // resetting the lists therefore starts no preview, and code that wants one calls UpdateChild
    // itself.
    QObject::connect(Lists[size_t(i)], &QComboBox::activated, this, [this](int) { ListSelect(); });
  }
  layout->addLayout(grid);
  ButtonReset = new QPushButton(QString::fromUtf8("リセット"), this);
  ButtonReset->setObjectName(QStringLiteral("ButtonReset"));
  layout->addWidget(ButtonReset, 0, Qt::AlignLeft);
  layout->addStretch(1);
  AddButtons(layout);
  FitClient(this, 208, 246);
  QObject::connect(ButtonReset, &QPushButton::clicked, this, [this] { ButtonResetClick(); });
}

void TFormFilterARGB::FormCreate(shim::TObject*) {
  for (QComboBox* list : Lists) {
    list->clear();
    for (const char* text : kSourceTexts) list->addItem(QString::fromUtf8(text));
  }
  InitParam();
}

void TFormFilterARGB::InitParam() {
  for (size_t i = 0; i < 4; ++i) Lists[i]->setCurrentIndex(kIdentity[i]);
  // The lists have just been set to the identity, so there is nothing to reset and the button goes
  // grey until ListSelect finds a different choice.
  ButtonReset->setEnabled(Sources() != kIdentity);
}

std::array<int, 4> TFormFilterARGB::Sources() const {
  return {Lists[0]->currentIndex(), Lists[1]->currentIndex(), Lists[2]->currentIndex(), Lists[3]->currentIndex()};
}

void TFormFilterARGB::ListSelect() {
  ButtonReset->setEnabled(Sources() != kIdentity);
  UpdateChild();
}

void TFormFilterARGB::ButtonResetClick() {
  // The button keeps its state until the next choice in a list.
  for (size_t i = 0; i < 4; ++i) Lists[i]->setCurrentIndex(kIdentity[i]);
  UpdateChild();
}

void TFormFilterARGB::UpdateChild() {
  // Without an active document there is nothing to preview, and the call is not counted either.
  if (ActiveWindow() == nullptr) return;
  ++PreviewCount;
  const TPreviewTimes t = PreviewPerLayer(ChannelOpKernel(Sources()));
  FormDebugLog->FilterPreviewLog(t.work, t.filter, t.view);
}

void TFormFilterARGB::Filter() { ApplyPerLayer("Filter (ARGB)", "ChannelOp: ", ChannelOpKernel(Sources())); }

TFormFilterChannel::TFormFilterChannel(QWidget* owner) : TFilterDialog(owner, false) {
  setWindowTitle(QString::fromUtf8("チャンネル増幅"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  const char* names[3][2] = {{"Label1", "R"}, {"Label2", "G"}, {"Label4", "B"}};
  const char* bars[3] = {"TrackBarR", "TrackBarG", "TrackBarB"};
  const char* values[3] = {"LabelR", "LabelG", "LabelB"};
  const char* buttons[3] = {"ButtonR", "ButtonG", "ButtonB"};
  for (int i = 0; i < 3; ++i) {
    Names[size_t(i)] = MakeLabel(this, names[i][0], names[i][1]);
    TrackBars[size_t(i)] = MakeTrackBar(this, bars[i], 0, 300, kNeutral, 10);
    Values[size_t(i)] = MakeLabel(this, values[i], "100 %");
    // Sized for "300 %", the slider's maximum, so the columns don't shift as the number gains or
    // loses a digit.
    Values[size_t(i)]->setMinimumWidth(Values[size_t(i)]->fontMetrics().horizontalAdvance(QStringLiteral("300 %")) + 4);
    Resets[size_t(i)] = new QPushButton(QString::fromUtf8("リセット"), this);
    Resets[size_t(i)]->setObjectName(QString::fromLatin1(buttons[i]));
    grid->addWidget(Names[size_t(i)], i, 0);
    grid->addWidget(TrackBars[size_t(i)], i, 1);
    grid->addWidget(Values[size_t(i)], i, 2);
    grid->addWidget(Resets[size_t(i)], i, 3);
    QObject::connect(TrackBars[size_t(i)], &QSlider::valueChanged, this, [this] { SliderChange(); });
    QSlider* bar = TrackBars[size_t(i)];
    // The hold drops the slider's own signal, and caption and preview are then renewed once by
    // hand. That also works when the slider already stands at neutral, where setValue sends no
    // signal. The inner block must end before these calls so that the guard is released.
    QObject::connect(Resets[size_t(i)], &QPushButton::clicked, this, [this, bar] {
      {
        TUpdating hold(updating_);
        bar->setValue(kNeutral);
      }
      UpdateCaption();
      UpdateChild();
    });
  }
  layout->addLayout(grid);
  AddButtons(layout);
  FitClient(this, 453, 154);
}

void TFormFilterChannel::FormCreate(shim::TObject*) { updating_ = false; }

// InitParam changes the sliders without touching the texts or the preview; both catch up here when
// the form is shown.
void TFormFilterChannel::FormShow(shim::TObject*) {
  UpdateCaption();
  UpdateChild();
}

void TFormFilterChannel::FormActivate(shim::TObject*) { FocusOk(); }

void TFormFilterChannel::InitParam() {
  // Lasts until the method returns; without it every slider that moves would run a full preview of
  // its own.
  TUpdating hold(updating_);
  for (QSlider* bar : TrackBars) bar->setValue(kNeutral);
}

void TFormFilterChannel::SliderChange() {
  if (updating_) return;
  UpdateCaption();
  UpdateChild();
}

void TFormFilterChannel::UpdateCaption() {
  for (size_t i = 0; i < 3; ++i) Values[i]->setText(QString::number(TrackBars[i]->value()) + QStringLiteral(" %"));
}

void TFormFilterChannel::UpdateChild() {
  if (ActiveWindow() == nullptr) return;
  ++PreviewCount;
  const TPreviewTimes t =
      PreviewPerLayer(AmplifyKernel(TrackBars[0]->value(), TrackBars[1]->value(), TrackBars[2]->value()));
  FormDebugLog->FilterPreviewLog(t.work, t.filter, t.view);
}

void TFormFilterChannel::Filter() {
  ApplyPerLayer("Filter (Channel)", "", AmplifyKernel(TrackBars[0]->value(), TrackBars[1]->value(), TrackBars[2]->value()));
}

void FilterARGBExecute() {
  TFormFilterARGB* f = FormFilterARGB;
  // The set-up previews the lists as they stand instead of resetting them, so the choices of the
  // last run come back and show at once.
  RunFilterEntry(f, TFilterEntry::SelectedLayers, [f] { f->UpdateChild(); });
}

void FilterChannelExecute() {
  TFormFilterChannel* f = FormFilterChannel;
  // Unlike the source dialog, this one starts from neutral sliders at each opening.
  RunFilterEntry(f, TFilterEntry::SelectedLayers, [f] { f->InitParam(); });
}
