// The hidden "Dev Test" window: each button draws a fixed test picture of the library's drawing,
// raster, colour and hash primitives into an off-screen 32-bit surface and shows it; a few print
// timings or values into the memo. Only "Fill Closed (Trans)" touches a document (the active
// one, with its own undo step).
//
// The surface is the screen-surface image, wrapped without a copy and drawn only from
// paintEvent at the invisible paint box's corner, as RGB32: its alpha never shows.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/math_bezier_path.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_view.h"
#include "platform/form_base.h"

class QFont;
class QPlainTextEdit;
class QPushButton;

// The sizes of the two long tests. The defaults are the ones their figures are meant for; tests
// shrink them.
struct DevTestSizes {
  // "Optimize": the side of the large tiled image set pixel by pixel three times.
  int optimizeSide = 10000;
  // "Hash": draws of plots 1, 2 and 4, calls of plot 3, and the dice thrown after them.
  int hashDraws = 5000000;
  int hashRandDraws = 2500000;
  int hashDice = 1000;
};
DevTestSizes& DevTestConfig();

// Pieces of the pictures that the checks rebuild: the easing curve k (0..6) of "Curve", heart k
// (0..19) of "Path Fill" as the filled polyline, the font of "TextOut", the textures of the
// texture-mapping tests and the sources of "Rot" (kind 0..2).
double DevTestCurve(int k, double t);
kelm::CBezierPath::Points DevTestHeart(int k);
QFont DevTestTextFont();
void DevTestTexture8(kelm::CImage32& t);
void DevTestTexture7(kelm::CImage32& t);
void DevTestTexture3(kelm::CImage32& t);
void DevTestRotSource(int kind, kelm::CImage32& src);

class TFormDevTest : public shim::FormBase<QWidget> {
 public:
  explicit TFormDevTest(QWidget* owner);
  ~TFormDevTest() override;
  void FormCreate(shim::TObject* Sender) override;
  // The surface follows the paint box and is wiped to white.
  void FormResize(shim::TObject* Sender) override;
  void FormMouseMove(shim::TObject* Sender, shim::TShiftState Shift, int X, int Y) override;

  // Schedules the surface's repaint at (ViewX, ViewY); the pixels reach the window in paintEvent.
  void UpdateView();
  int ViewX() const;
  int ViewY() const;

  // The drawing tests.
  void ButtonLineClick();
  void ButtonCircleClick();
  void ButtonLine2Click();
  void ButtonClipLineClick();
  void ButtonCurveClick();
  void ButtonCurve2Click();
  void ButtonPathClick();
  void ButtonSVGClick();
  void ButtonTextOutClick();
  // The raster and transform tests.
  void ButtonTexmapClick();
  void ButtonTexmap2Click();
  void ButtonMipmapClick();
  void ButtonRotClick();
  void ButtonBltRot32Click();
  void Button16bppClick();
  void ButtonBltGaussClick();
  void ButtonOptimizeClick();
  // The colour, hash, fill and brush tests.
  void ButtonGradClick();
  void ButtonGradOkClick();
  void ButtonHashClick();
  void ButtonClosedClick();
  void ButtonBrushPreviewClick();
  void ButtonLeakPossibleClick();
  void ButtonLeakRoughClick();
  void Leak(bool rough);

  // The memo's lines as appended (UTF-8).
  const std::vector<std::string>& Lines() const { return lines_; }
  void ClearMemo();
  void AddLine(const std::string& text);
  // The elapsed milliseconds since start, low 32 bits signed, with " ms".
  void AddTime(uint64_t start);

  kelm::CImageViewWin32 View;

  QWidget* PaintBox1 = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QPushButton *ButtonLine = nullptr, *ButtonCircle = nullptr, *ButtonBltRot32 = nullptr, *ButtonLine2 = nullptr,
              *ButtonMipmap = nullptr, *ButtonGrad = nullptr, *ButtonLeakPossible = nullptr,
              *ButtonLeakRough = nullptr, *ButtonTexmap = nullptr, *ButtonTexmap2 = nullptr, *ButtonGradOk = nullptr,
              *ButtonRot = nullptr, *ButtonCurve = nullptr, *Button16bpp = nullptr, *ButtonPath = nullptr,
              *ButtonSVG = nullptr, *ButtonHash = nullptr, *ButtonCurve2 = nullptr, *ButtonOptimize = nullptr,
              *ButtonClosed = nullptr, *ButtonBrushPreview = nullptr, *ButtonClipLine = nullptr,
              *ButtonTextOut = nullptr, *ButtonBltGauss = nullptr;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<std::string> lines_;
};
extern TFormDevTest* FormDevTest;
