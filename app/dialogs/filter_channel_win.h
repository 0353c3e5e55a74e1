// The two channel dialogs of the selected colour layers, previewed at every change and applied
// per layer as one undo step; other depths stay as they are.
//   TFormFilterARGB     rebuilds A, R, G and B each from one of twelve sources; the choice is
//                       kept between openings.
//   TFormFilterChannel  multiplies red, green and blue by 0..300 %; back to 100 % at every
//                       opening.
#pragma once

#include <array>

#include "app/dialogs/filter_dialog.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class TFormFilterARGB : public TFilterDialog {
 public:
  static constexpr int kSources = 12;
  // The item texts; an item's index is the source number the kernel takes.
  static const char* const kSourceTexts[kSources];
  // The identity: A from A, R from R, G from G, B from B.
  static constexpr std::array<int, 4> kIdentity{0, 1, 2, 3};

  explicit TFormFilterARGB(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void UpdateChild() override;
  void Filter() override;
  // The identity, with Reset enabled only when the mapping differs from it (so disabled).
  void InitParam();
  void ButtonResetClick();

  // The chosen sources in the order A, R, G, B.
  std::array<int, 4> Sources() const;

  std::array<QLabel*, 4> Labels{};      // LabelA, LabelR, LabelG, LabelB
  std::array<QComboBox*, 4> Lists{};    // ComboBoxA, ComboBoxR, ComboBoxG, ComboBoxB
  QPushButton* ButtonReset = nullptr;

 private:
  void ListSelect();
};
extern TFormFilterARGB* FormFilterARGB;

class TFormFilterChannel : public TFilterDialog {
 public:
  static constexpr int kNeutral = 100;

  explicit TFormFilterChannel(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void UpdateCaption();
  void UpdateChild() override;
  void Filter() override;
  // The three sliders to 100 % without previews (the entry's set-up).
  void InitParam();

  std::array<QLabel*, 3> Names{};          // Label1, Label2, Label4
  std::array<QSlider*, 3> TrackBars{};     // TrackBarR, TrackBarG, TrackBarB
  std::array<QLabel*, 3> Values{};         // LabelR, LabelG, LabelB
  std::array<QPushButton*, 3> Resets{};    // ButtonR, ButtonG, ButtonB

 private:
  void SliderChange();
};
extern TFormFilterChannel* FormFilterChannel;

void FilterARGBExecute();
void FilterChannelExecute();
