// The two dialogs that ask for a new object's numbers before the add commands make it: where a
// rectangle-like object goes and how large it is (each number in pixels, cm or inches), and the
// star-shaped polygon (its diameter, the inner-to-outer radius ratio and its points) with a live
// picture of the shape. Both keep their values between showings.
#pragma once

#include <memory>

#include "kelm/image/img_view.h"
#include "kelm/win/unit_size.h"
#include "platform/form_base.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;

namespace shim {
class CComboBoxQt;
class CEditBoxQt;
class TUpDown;
}  // namespace shim

namespace velmio {
class SurfaceWidget;
}

class TFormObjectAdd : public shim::FormBase<QWidget> {
 public:
  explicit TFormObjectAdd(QWidget* owner);
  ~TFormObjectAdd() override;
  void FormCreate(shim::TObject* Sender) override;
  void FormActivate(shim::TObject* Sender) override;
  // The document's resolution: the kept pixels shown again at it.
  void Initialize(int dpi);
  // X and Y take input only in the "Designation" mode.
  void UpdateControl();
  // The English captions; the mode box's items replaced and its first item chosen.
  void Translate();
  // The modal result (shim::mrOk to go on).
  int Run();

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheet = nullptr;
  QLabel *LabelPos = nullptr, *LabelX = nullptr, *LabelY = nullptr, *LabelSize = nullptr, *LabelW = nullptr,
         *LabelH = nullptr;
  QLineEdit *EditX = nullptr, *EditY = nullptr, *EditW = nullptr, *EditH = nullptr;
  QComboBox *ComboBoxX = nullptr, *ComboBoxY = nullptr, *ComboBoxW = nullptr, *ComboBoxH = nullptr,
            *ComboBoxPos = nullptr;
  QPushButton *BitBtnOk = nullptr, *BitBtnCancel = nullptr;

  int Dpi = 600;
  kelm::CUnitSizeManager Position;
  kelm::CUnitSizeManager Size;

 private:
  std::unique_ptr<shim::CEditBoxQt> editX_, editY_, editW_, editH_;
  std::unique_ptr<shim::CComboBoxQt> unitX_, unitY_, unitW_, unitH_;
};
extern TFormObjectAdd* FormObjectAdd;

class TFormObjectAddPolygon : public shim::FormBase<QWidget> {
 public:
  explicit TFormObjectAddPolygon(QWidget* owner);
  ~TFormObjectAddPolygon() override;
  void FormCreate(shim::TObject* Sender) override;
  // The radius in pixels, the radius ratio (0.01 .. 1.00) and the points; false when the point
  // count cannot be read: the edit holds no whole number from 3 to 200 (radius and ratio are
  // written already, the points are not).
  bool GetGear(double* radius, double* ratio, int* points) const;
  // The picture: the star filled in the drawing colour over a checkerboard.
  void UpdateGearView();
  void TrackBarChange();
  void Translate();
  int Run();

  QTabWidget* PageControl = nullptr;
  QWidget* TabSheetGear = nullptr;
  velmio::SurfaceWidget* PaintBox = nullptr;
  QLabel *LabelDia = nullptr, *LabelRound = nullptr, *LabelPer = nullptr, *LabelVertex = nullptr;
  QLineEdit* EditR = nullptr;
  QComboBox* ComboBox = nullptr;
  QSlider* TrackBar = nullptr;
  QLineEdit* EditNum = nullptr;
  shim::TUpDown* UpDown = nullptr;
  QPushButton *BitBtnOk = nullptr, *BitBtnCancel = nullptr;

  int Dpi = 600;
  kelm::CUnitSizeManager Diameter;
  kelm::CImageViewWin32 Gear;

 private:
  std::unique_ptr<shim::CEditBoxQt> editR_;
  std::unique_ptr<shim::CComboBoxQt> unit_;
};
extern TFormObjectAddPolygon* FormObjectAddPolygon;
