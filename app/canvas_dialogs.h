// The dialogs of the canvas, selection and grid commands, as far as those
// commands read and prime them: each holds the controls with their names and starting values,
// has no layout of its own yet, and runs through the dialog seam (shim::Dialogs::Modal), where a
// test's script sets the controls before it answers.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "kelm/image/img_32.h"
#include "kelm/win/print_out.h"
#include "kelm/win/unit_size.h"
#include "app/dialogs/print_out_win.h"
#include "app/dialogs/rasterize_option_win.h"
#include "platform/form_base.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPrinter;
class QSpinBox;

namespace kelm {
class CDizovEngine;
}

namespace shim {
class CEditBoxQt;
class CComboBoxQt;
}  // namespace shim

// The base of these stand-ins: Run shows nothing of its own yet and answers OK when no script
// takes the request.
class TCanvasDialog : public shim::FormBase<QWidget> {
 public:
  explicit TCanvasDialog(QWidget* owner);
  // The modal result (shim::mrOk to go on).
  int Run();
};

// Width and height behind two edit boxes with unit lists, in pixels as doubles.
class TSizeControls {
 public:
  explicit TSizeControls(QWidget* owner);
  ~TSizeControls();
  QLineEdit* EditWidth = nullptr;
  QLineEdit* EditHeight = nullptr;
  QComboBox* ComboBoxWidthUnit = nullptr;
  QComboBox* ComboBoxHeightUnit = nullptr;
  kelm::CUnitSizeManager Size;

 private:
  std::unique_ptr<shim::CEditBoxQt> w_, h_;
  std::unique_ptr<shim::CComboBoxQt> wu_, hu_;
};

// The resolution dialog: new size and dots per inch.
class TFormCanvasReso : public TCanvasDialog {
 public:
  explicit TFormCanvasReso(QWidget* owner);
  TSizeControls Sizes;
  QLineEdit* EditDpi = nullptr;
  QCheckBox* CheckBoxAspect = nullptr;
  kelm::CDizovEngine* Engine = nullptr;
  bool AspectLock = false;  // while set, typing a size does not correct the other
  int AspectSource = 0;     // 0 the document's size, 1 the active layer's
};
extern TFormCanvasReso* FormCanvasReso;

// The canvas size dialog: new size around an anchor (column + 3 x row), deleting what lies
// outside when CheckBoxCrop is ticked.
class TFormCanvasSize : public TCanvasDialog {
 public:
  explicit TFormCanvasSize(QWidget* owner);
  // Takes the document whose thumbnail the dialog shows.
  void Initialize(kelm::CDizovEngine* engine);
  TSizeControls Sizes;
  QCheckBox* CheckBoxCrop = nullptr;
  QCheckBox* CheckBoxAspect = nullptr;
  int Anchor = 4;
  kelm::CDizovEngine* Engine = nullptr;
};
extern TFormCanvasSize* FormCanvasSize;

// The free rotation of a layer: the angle in radians, typed in degrees, negated when clockwise.
class TFormRot : public TCanvasDialog {
 public:
  explicit TFormRot(QWidget* owner);
  // The typed degrees into the angle.
  void OnEditDeg();
  kelm::CImage32 Source;  // the layer's picture the preview turns
  int PreviewWidth = 300, PreviewHeight = 300;
  double Angle = 0;
  QLineEdit* EditDeg = nullptr;
  QCheckBox* CheckBoxClock = nullptr;
  QCheckBox* CheckBoxAA = nullptr;
};
extern TFormRot* FormRot;

// Expand, contract and blur of the selection: a pixel count 1..100 and the round-corner switch.
class TFormSelectExtend : public TCanvasDialog {
 public:
  explicit TFormSelectExtend(QWidget* owner);
  void UpdateCaption() {}
  QSpinBox* UpDownPixel = nullptr;
  QCheckBox* CheckBoxRound = nullptr;
};
extern TFormSelectExtend* FormSelectExtend;

// The band along the selection edge: inside, outside or on the boundary, 1..100 pixels wide.
class TFormSelectBorder : public TCanvasDialog {
 public:
  explicit TFormSelectBorder(QWidget* owner);
  void UpdateCaption() {}
  QComboBox* ComboBox = nullptr;
  QSpinBox* UpDownPixel = nullptr;
  QCheckBox* CheckBoxRound = nullptr;
};
extern TFormSelectBorder* FormSelectBorder;

// The grid settings: a page each for pixel, cm and division spacing, and the emphasis unit.
class TFormGridSet : public TCanvasDialog {
 public:
  explicit TFormGridSet(QWidget* owner);
  int PageIndex = 0;  // 0 pixel, 1 cm, 2 division
  QLineEdit* EditWidthPixel = nullptr;
  QLineEdit* EditHeightPixel = nullptr;
  QComboBox* ComboBoxDiv = nullptr;  // subdivisions "1".."10"
  QLineEdit* EditWidthCm = nullptr;
  QLineEdit* EditHeightCm = nullptr;
  QComboBox* ComboBoxWidthDiv = nullptr;  // "1".."32"
  QComboBox* ComboBoxHeightDiv = nullptr;
  QSpinBox* UpDownZoom = nullptr;  // 2..256
};
extern TFormGridSet* FormGridSet;
