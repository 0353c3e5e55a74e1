// The Japanese pattern dialog: sixteen two-colour pattern tiles (size, density for polka dots,
// a transparent ground, swapped or random colours) previewed in the active layer's work layer and
// laid into the layer as a texture fill on OK. The pattern, size, density and ground box stay
// from one opening to the next; the colours are taken from the drawing and background colours
// at each opening.
#pragma once

#include "app/dialogs/filter_dialog.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class TFormFilterWagara : public TFilterDialog {
 public:
  explicit TFormFilterWagara(QWidget* owner);
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void TimerUpdateTimer() override;
  void UpdateChild() override;
  void Filter() override;
  // The tile of the chosen pattern with the current colours (the flag is not used).
  void Generate(kelm::CImageTile<kelm::CImage32, 128>& tile, bool unused) const;
  void ButtonSwapClick();
  void ButtonRandomClick();

  // The size the generator of an item takes: half the slider's for the arrow and turtle patterns.
  static int GivenSize(int item, int size);

  QLabel* LabelName = nullptr;
  QComboBox* ComboBoxType = nullptr;
  QLabel* LabelSize = nullptr;
  QSlider* TrackBarSize = nullptr;
  QLabel* LabelSizeValue = nullptr;
  QLabel* LabelDens = nullptr;
  QSlider* TrackBarDens = nullptr;
  QLabel* LabelDensValue = nullptr;
  QCheckBox* CheckBoxBG = nullptr;
  QPushButton* ButtonSwap = nullptr;
  QPushButton* ButtonRandom = nullptr;

  kelm::TBpp32 ForeColor{}, BackColor{};

  static constexpr int kQuietMs = 200;
  static constexpr int kPolkaDots = 8;
  static constexpr int kPatterns = 16;

 private:
  bool changed_ = false;
  uint64_t lastChange_ = 0;
};
extern TFormFilterWagara* FormFilterWagara;

void FilterWagaraExecute();
