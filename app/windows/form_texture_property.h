// "Paste Pattern": the modal dialog in which the pattern picked in the brush window is given its
// density, hue, zoom, angle and offset before it fills the active layer. Every change redraws the
// live preview on the canvas through the brush window, quickly while a control is dragged and in
// full when it is let go. The form also holds the loaded pattern between openings: its image at
// its own depth, the repeat image tiled from it and that image's mipmap chain.
#pragma once

#include <string>

#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/ui/track_bar.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace shim {
class TUpDown;
}
namespace velmio {
class SurfaceWidget;
}

class TFormTextureProperty : public shim::FormBase<QWidget> {
 public:
  explicit TFormTextureProperty(QWidget* owner = nullptr);
  ~TFormTextureProperty() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  void FormPaint(shim::TObject* Sender) override;

  // A new pattern: density 100 %, hue 0, zoom 100 %; offset and angle stay.
  void Initialize();
  // Rebuilds the repeat image of depth 32, 8 or 1 from the pattern of that depth.
  void UpdateTextureT(int bpp);
  double Zoom() const;
  int Alpha() const;
  void UpdateCaption();
  // The canvas preview, quick (interactive) or full, when a document is open.
  void UpdateChildView(bool interactive);
  int PosFromZoom() const;
  int PosFromDeg() const;
  int GetZoomFromPos(int x) const;
  int GetDegFromPos(int x) const;
  static void DrawSlider(kelm::CImageViewWin32& view, int x);
  void UpdateView();
  void UpdateFillAlpha();
  void UpdateColor();
  void UpdateDeg();
  void UpdateZoom();

  // ---- Handlers ----
  void PaintBoxMouseDown(int x, int y);
  void PaintBoxMouseMove(int x, int y);
  void PaintBoxMouseUp(int x, int y);
  void PaintBoxFillAlphaMouseDown(int x, int y);
  void PaintBoxFillAlphaMouseMove(int x, int y);
  void PaintBoxFillAlphaMouseUp(int x, int y);
  void UpDownFillAlphaClick();
  void EditFillAlphaKeyUp();
  void PaintBoxColorMouseDown(int x, int y);
  void PaintBoxColorMouseMove(int x, int y);
  void PaintBoxColorMouseUp(int x, int y);
  void PaintBoxDegMouseDown(int x, int y);
  void PaintBoxDegMouseMove(int x, int y);
  void PaintBoxDegMouseUp(int x, int y);
  void UpDownDegClick();
  void EditDegKeyUp();
  void ButtonResetRadClick();
  void ComboBoxZoomSelect();
  void PaintBoxZoomMouseDown(int x, int y);
  void PaintBoxZoomMouseMove(int x, int y);
  void PaintBoxZoomMouseUp(int x, int y);
  void ButtonResetClick();
  void CheckBoxToneClick();
  void CheckBoxSelectClick();

  // ---- The pattern, read and written by the brush window ----
  int TextureBpp = 32;
  kelm::CImage32 Texture32;
  kelm::CImage8 Texture8;
  kelm::CImage1 Texture1;
  std::wstring TextureFile;
  kelm::CImageTile<kelm::CImage32, 128> Loop32;
  kelm::CImageTile<kelm::CImage8, 128> Loop8;
  kelm::CImageTile<kelm::CImage1, 128> Loop1;
  kelm::CMipmapTileLoop32 Mip32;
  kelm::CMipmapTileLoop8 Mip8;
  kelm::CMipmapTile1 Mip1;
  kelm::CImageViewWin32 TextureView;
  kelm::CImageViewWin32 PreviewView;

  // ---- The settings ----
  double OffsetX = 0, OffsetY = 0;
  int DragX = 0, DragY = 0;
  bool Dragging = false;
  int ZoomPercent = 100;
  bool ZoomDragging = false;
  int Degree = 0;
  bool DegDragging = false;
  kelm::CImageViewWin32 ZoomView;
  kelm::CImageViewWin32 DegView;
  kelm::CMultiTrackBar FillAlphaBar;
  kelm::CMultiTrackBar ColorBar;

  velmio::SurfaceWidget* PaintBox = nullptr;
  QGroupBox* GroupBox = nullptr;
  QLabel* LabelZoom = nullptr;
  QComboBox* ComboBoxZoom = nullptr;
  QLabel* LabelBai = nullptr;
  velmio::SurfaceWidget* PaintBoxZoom = nullptr;
  QLabel* LabelAngle = nullptr;
  velmio::SurfaceWidget* PaintBoxDeg = nullptr;
  QLineEdit* EditDeg = nullptr;
  shim::TUpDown* UpDownDeg = nullptr;
  QLabel* LabelDeg = nullptr;
  QPushButton* ButtonResetRad = nullptr;
  QLabel* LabelDensity = nullptr;
  velmio::SurfaceWidget* PaintBoxFillAlpha = nullptr;
  QLineEdit* EditFillAlpha = nullptr;
  shim::TUpDown* UpDownFillAlpha = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* LabelHue = nullptr;
  velmio::SurfaceWidget* PaintBoxColor = nullptr;
  QLabel* LabelColor = nullptr;
  QLabel* LabelX = nullptr;
  QLabel* LabelY = nullptr;
  QPushButton* ButtonReset = nullptr;
  QCheckBox* CheckBoxTone = nullptr;
  QPushButton* BitBtnOk = nullptr;
  QPushButton* BitBtnCancel = nullptr;
  QCheckBox* CheckBoxSelect = nullptr;
  QStatusBar* StatusBar = nullptr;

 private:
  // Shows a redrawn picture in its box.
  static void Show(velmio::SurfaceWidget* box);
  // The view zoom of the open document, 0 without one.
  static double DocumentZoom();
  void SetZoomText();
};
extern TFormTextureProperty* FormTextureProperty;
