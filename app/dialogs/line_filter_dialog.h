// What the comic line dialogs (radial, parallel and sea-urchin lines) share: the random seed that
// makes a preview and the apply draw the same lines, the two-stage preview (a quick one at every
// change, a full one once the values have rested), and the apply through a coverage of the canvas
// filled into the active layer in the drawing colour as one undo step.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

#include "app/dialogs/filter_dialog.h"
#include "kelm/image/img_view.h"
#include "platform/surface_widget.h"
#include "kelm/base/progress.h"
#include "kelm/base/rect.h"
#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace kelm {
class CFilterLineBase;
}
namespace shim {
class TUpDown;
}

// A paint box that shows its own surface and reports drags of the left button and releases.
class TLinePickBox : public velmio::SurfaceWidget {
 public:
  TLinePickBox(QWidget* parent, const char* name, int width, int height);

  kelm::CImageViewWin32 View;
  std::function<void(int x, int y)> OnDrag;     // a move with the left button held
  std::function<void(int x, int y)> OnRelease;  // any button released over the box

 protected:
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// The targets and mode of one rasterisation; the dialog adds its own settings.
struct TLineJob {
  kelm::NRECT* area = nullptr;
  double scale = 1.0;
  kelm::CImageTile<kelm::CImage32, 128>* target32 = nullptr;
  kelm::CImageTile<kelm::CImage8, 128>* target8 = nullptr;
  kelm::CImageTile<kelm::CImage1, 128>* target1 = nullptr;
  kelm::TBpp32 color32{};
  kelm::TBpp8 color8{};
  kelm::TBpp1 color1{};
  const kelm::CImageTile<kelm::CImage8, 128>* rangeMask = nullptr;
  kelm::NRECT clip;
  int offsetX = 0, offsetY = 0;
  bool thinLine = false;
  bool oversampling = false;
  bool forceAntiAlias = false;
  kelm::TProgressCallback callback = nullptr;

  // Copies the job into the rasteriser after the dialog's settings were set.
  void Setup(kelm::CFilterLineBase& line) const;
};

class TLineFilterDialog : public TFilterDialog {
 public:
  explicit TLineFilterDialog(QWidget* owner);

  // The full preview.
  void UpdateChild() override { UpdateChild(false); }
  // The quick (true) or the full preview of the active layer in its work layer.
  void UpdateChild(bool quick);
  // The full preview once the values changed and rested for the quiet time.
  void TimerUpdateTimer() override;
  // A new scatter of the same lines: a seed from the tick, then the full preview.
  void ButtonRndClick();

  // The width label: the full line width in pixels and in millimetres at the resolution.
  static QString WidthText(int position, int dpi);
  // The resolution of the active document; 600 without one.
  static int LabelDpi();

  // The current values become the last previewed ones; the tick is stamped.
  virtual void InitState();

  // The controls every line dialog has; the wave rows only where AddWaveRows made them.
  QLabel *LabelLength = nullptr, *LabelLenValue = nullptr;
  QSlider* TrackBarLen = nullptr;
  QLabel *LabelWidth = nullptr, *LabelWidthValue = nullptr;
  QSlider* TrackBarWidth = nullptr;
  QLabel *LabelDensity = nullptr, *LabelDensityValue = nullptr;
  QSlider* TrackBarDensity = nullptr;
  QLabel *LabelLengthRandom = nullptr, *LabelLenRandomValue = nullptr;
  QSlider* TrackBarLenRandom = nullptr;
  QLabel *LabelWidthRandom = nullptr, *LabelWidthRandomValue = nullptr;
  QSlider* TrackBarWidthRandom = nullptr;
  QLabel *LabelDensityRandom = nullptr, *LabelDensityRandomValue = nullptr;
  QSlider* TrackBarDensityRandom = nullptr;
  QLabel* LabelWaveNum = nullptr;
  QLineEdit* EditWaveNum = nullptr;
  shim::TUpDown* UpDownWaveNum = nullptr;
  QLabel *LabelWavePower = nullptr, *LabelWavePowerValue = nullptr;
  QSlider* TrackBarWavePower = nullptr;
  QLabel *LabelWavePhase = nullptr, *LabelWavePhaseValue = nullptr;
  QSlider* TrackBarWavePhase = nullptr;
  QCheckBox* CheckBoxAADraw = nullptr;
  QPushButton* ButtonRnd = nullptr;
  QPushButton* ButtonReset = nullptr;
  QLabel* StatusBar = nullptr;

  uint32_t Seed() const { return seed_; }
  // Milliseconds the last full preview took; a quick preview then draws one-pixel lines from
  // kThinLineMs on.
  uint32_t LastFullMs = 0;
  // Full previews that reached a document since creation.
  int FullPreviewCount = 0;

  static constexpr int kQuietMs = 800;
  static constexpr uint32_t kThinLineMs = 151;

 protected:
  // The dialog's rasteriser with its settings and the job's, drawn into the job's targets.
  virtual void DrawLines(const TLineJob& job) = 0;
  // The values whose change the timer previews (the slider positions and the like).
  virtual std::vector<int> Values() const = 0;
  virtual void UpdateLabel() = 0;
  // Runs at every tick before the preview test: the wave controls only with waves.
  virtual void BeforeTick();
  // A slider moved: the quick preview, then the tick (nothing while the updating flag is set).
  void TrackBarChange();
  // Only the tick: the timer previews once the value rested.
  void StampChange();
  // A slider row of the grid: caption, track bar and value label; its moves run TrackBarChange.
  QSlider* AddSliderRow(QGridLayout* grid, int row, const char* labelName, const char* text, const char* trackName,
                        int min, int max, int position, const char* valueName, QLabel** label, QLabel** value);
  // The length, width, density and their randomness from the grid's first row; the next row.
  int AddLineRows(QGridLayout* grid, int length);
  // The wave count, amplitude and phase from the row on; the next row.
  int AddWaveRows(QGridLayout* grid, int row);
  // The shared settings: length, width, density, their randomness, waves and anti-aliasing.
  void GetBaseInfo(kelm::CFilterLineBase& line) const;
  // The six shared sliders' positions, then the wave count, amplitude and phase when there are.
  std::vector<int> BaseValues() const;
  void UpdateBaseLabels();
  // The six shared sliders and the waves to their defaults, with the length given.
  void ResetBase(int length);
  // The line-fill apply under the caption; halftone only on a 1-bit layer.
  void ApplyLines(const char* caption, bool halftone);

  uint32_t seed_ = 0;
  uint64_t lastChange_ = 0;
  // A pointer release on a picker: the timer previews in full.
  bool released_ = false;

 private:
  std::vector<int> lastValues_;
};

// The layer's centre for the line entries: the canvas's, or that of the bounding rectangle of
// the selection's pixels, with integer halves.
void LineCentre(kelm::CorvanCanvas* c, double* x, double* y);
// Opens a line dialog as an active-layer entry: the timer runs only during the modal loop.
void RunLineEntry(TLineFilterDialog* form, const std::function<void()>& setup);
