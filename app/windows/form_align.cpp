/*
 * Draws the snapping buttons into two images and turns presses on them into changes of the shared
 * CDizovAlign state; the form itself keeps just the row shown and the pictures. A press sets a
 * ruler or shape there and then calls UpdateControl, which settles the setting flag, the speed
 * button and the caption before UpdateView repaints the cells from that state. UpdateSnapView
 * picks the row from the current tool. FormCreate has to run before anything can be painted, as it
 * fixes the cell size and sizes both images.
 */
#include "app/windows/form_align.h"

#include <algorithm>

#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolButton>

#include "app/windows/form_navi.h"
#include "app/windows/form_resource.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "app/translation/window_text.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/dizov_align.h"
#include "platform/surface_widget.h"

TFormAlign* FormAlign = nullptr;

namespace {

// LoadPlace and SavePlace must use the same section, or a saved position would not be found again.
constexpr const char* kAlignSection = "AlignWindow";

// The word each ruler and shape adds to the caption (texts of the engine's message table).
constexpr int kRulerWord[TFormAlign::kBrushCells] = {97, 98, 103, 100, 101, 102, 99};
// Indexed by the cell numbers of ShapeActive, as kRulerWord is by those of RulerActive: cell 1 is
// ShapeCm and takes text 105. Reordering cells means reordering these too.
constexpr int kShapeWord[3] = {104, 105, 106};

// The white fill comes first so that a missing picture leaves a blank cell instead of undefined
// pixels. The picture is cut to the 18 by 18 design size before the interface scale is applied.
void LoadSnapIcon(const QImage& picture, kelm::CImageViewWin32* icon) {
  icon->Resize(18, 18);
  icon->Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  if (!picture.isNull()) velmio::GetDCImage(picture.copy(0, 0, 18, 18), icon);
  kelm::CDizov::ApplyUIMag(icon, 1.0);
}

// The cell order here is shared with the icons (cell + 1, since 0 is off), with kRulerWord and
// with the TBrush value a press sets; a change in one needs the same change in the others. A cell
// outside 0 to 6 is never active.
bool RulerActive(const kelm::CDizovAlign* a, int cell) {
  switch (cell) {
    case 0: return a->BrushPara();
    case 1: return a->BrushXY();
    case 2: return a->BrushFour();
    case 3: return a->BrushRadial();
    case 4: return a->BrushCircle();
    case 5: return a->BrushCurve();
    case 6: return a->Brush3D();
    default: return false;
  }
}

bool ShapeActive(const kelm::CDizovAlign* a, int cell) {
  switch (cell) {
    case 0: return a->ShapeGrid();
    case 1: return a->ShapeCm();
    case 2: return a->ShapeMm();
    default: return false;
  }
}

// Rulers whose centre, angle or points are placed on the canvas.
bool Settable(const kelm::CDizovAlign* a) {
  // BrushXY is left out, so with it the speed button stays disabled and UpdateControl clears the
  // setting flag.
  return a->BrushPara() || a->BrushFour() || a->BrushRadial() || a->BrushCircle() || a->Brush3D() ||
         a->BrushCurve();
}

}  // namespace

TFormAlign::TFormAlign(QWidget* owner) : TToolForm(owner) {
  SetBorderStyle(shim::bsSizeToolWin, 0);
  PaintBoxBrushOff = new velmio::SurfaceWidget(this);
  PaintBoxBrush = new velmio::SurfaceWidget(this);
  SpeedButtonBrush = new QToolButton(this);
  SpeedButtonBrush->setAutoRaise(true);
  SpeedButtonBrush->setToolTip(QString::fromWCharArray(L"スナップの中心・角度を設定します"));
  SpeedButtonBrush->setFocusPolicy(Qt::NoFocus);
  QObject::connect(SpeedButtonBrush, &QToolButton::clicked, this, [this] { BeginSetting(); });
}

// The images are members and are destroyed before the base class deletes the child widgets, so the
// widgets must let go of them first.
TFormAlign::~TFormAlign() {
  PaintBoxBrushOff->SetSurface(nullptr);
  PaintBoxBrush->SetSurface(nullptr);
}

QString TFormAlign::Str(int n) { return QString::fromStdWString(AlignStr(n)); }

void TFormAlign::FormCreate(shim::TObject*) {
  const double mag = kelm::CDizov::UIMag();
  if (FormResource != nullptr) {
    // Scales between 1 and 2, such as 1.5, still take the 100 list.
    const std::vector<QImage>& list = mag >= 2.0 ? FormResource->ImageList200 : FormResource->ImageList100;
    if (!list.empty()) {
      SpeedButtonBrush->setIcon(QIcon(QPixmap::fromImage(list[0])));
      SpeedButtonBrush->setIconSize(list[0].size());
    }
  }
  setAttribute(Qt::WA_InputMethodEnabled, false);
  Mode = 0;
  B = kelm::CDizov::MagInt(18);
  // The places of the design (4, 6 and 26, 6 with the speed button after the strip), the strip
  // as wide as its seven cells.
  PaintBoxBrushOff->setGeometry(4, 6, B, B);
  PaintBoxBrush->setGeometry(26, 6, kBrushCells * B, B);
  // With B = 18 the strip is 126 wide, the button starts at 26 + 126 + 6 = 158 with a size of 22,
  // and the window becomes 184 by 29.
  const int buttonLeft = 26 + kBrushCells * B + 6;
  const int buttonSize = std::max(22, B + 4);
  SpeedButtonBrush->setGeometry(buttonLeft, 4, buttonSize + 1, buttonSize);
  setFixedSize(buttonLeft + buttonSize + 4, std::max(29, 6 + B + 5));
  LoadPlace(kAlignSection, false);
  // Both images are still 0 by 0 here, so the UpdateView inside returns at its size check; this
  // call settles the button and the caption, and the painting follows at the end.
  UpdateControl(true);
  if (FormResource != nullptr) {
    const QImage* brush[8] = {&FormResource->ImageAlignBrushOff,     &FormResource->ImageAlignBrushPara,
                              &FormResource->ImageAlignBrushXY,      &FormResource->ImageAlignBrushFour,
                              &FormResource->ImageAlignBrushConcent, &FormResource->ImageAlignBrushCircle,
                              &FormResource->ImageAlignBrushCurve,   &FormResource->ImageAlignBrush3D};
    // Slot 0 is the off picture and slot i + 1 belongs to strip cell i, which is how UpdateView
    // looks them up.
    for (size_t i = 0; i < BrushIcons.size(); ++i) LoadSnapIcon(*brush[i], &BrushIcons[i]);
    const QImage* shape[4] = {&FormResource->ImageAlignShapeOff, &FormResource->ImageAlignShapeGrid,
                              &FormResource->ImageAlignShapeCm, &FormResource->ImageAlignShapeMm};
    for (size_t i = 0; i < ShapeIcons.size(); ++i) LoadSnapIcon(*shape[i], &ShapeIcons[i]);
    const QImage* handles[4] = {&FormResource->ImageCurveClose, &FormResource->ImageCurveRotate,
                                &FormResource->ImageCurveUpdown, &FormResource->ImageCurveMirror};
    // All four handles take the size of the close picture, so a larger one is cropped to it.
    const QSize size = FormResource->ImageCurveClose.size();
    for (size_t i = 0; i < CurveHandles.size(); ++i) {
      CurveHandles[i].Resize(size.width(), size.height());
      CurveHandles[i].Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
      if (!handles[i]->isNull()) velmio::GetDCImage(handles[i]->copy(0, 0, size.width(), size.height()), &CurveHandles[i]);
      kelm::CDizov::ApplyUIMag(&CurveHandles[i], 1.0);
    }
  }
  ImageOff.Resize(B, B);
  ImageStrip.Resize(kBrushCells * B, B);
  PaintBoxBrushOff->SetSurface(&ImageOff);
  PaintBoxBrush->SetSurface(&ImageStrip);
  PaintHandler = true;
  UpdateView();
}

void TFormAlign::FormPaint(shim::TObject*) { UpdateView(); }

void TFormAlign::FormMouseDown(shim::TObject*, shim::TMouseButton, shim::TShiftState, int X, int Y) {
  if (PaintBoxBrushOff->geometry().contains(X, Y)) {
    PaintBoxBrushOffMouseDown();
  } else if (PaintBoxBrush->geometry().contains(X, Y)) {
    // The strip handler expects x from the strip's own left edge: with the strip at 26, a press at
    // X = 50 arrives as 24, which is cell 1 when B is 18.
    PaintBoxBrushMouseDown(X - PaintBoxBrush->x());
  }
}

void TFormAlign::InitWindowPos() {
  // Goes directly below the navigator, left edges aligned; without a navigator the bar keeps its
  // present position.
  if (FormNavi != nullptr) SetBounds(FormNavi->Left(), FormNavi->Top() + FormNavi->Height(), Width(), Height());
  ShowPlaced();
}

void TFormAlign::SaveConfig() { SavePlace(kAlignSection, false); }

// The two fills squeeze the contrast as well as darken: black ends near 48 and white near 191, so
// an inactive icon stays readable.
void TFormAlign::Off(kelm::CImageViewWin32* image, int x, int y) const {
  image->Fill(x, y, B, B, kelm::TBpp32::FromValue(0xFFFFFFFFu), 64);
  image->Fill(x, y, B, B, kelm::TBpp32::FromValue(0xFF000000u), 64);
}

void TFormAlign::UpdateView() {
  // Holds off painting until FormCreate has sized both images. Later calls copy each icon afresh
  // before dimming it, so the dimming never adds up over repaints.
  if (ImageOff.Width() != B || ImageStrip.Width() != kBrushCells * B) return;
  const kelm::CDizovAlign* a = kelm::AM()->align;
  if (Mode == 0) {
    ImageOff.Blt(0, 0, &BrushIcons[0]);
    if (!a->BrushNone()) Off(&ImageOff, 0, 0);
    for (int i = 0; i < kBrushCells; ++i) {
      ImageStrip.Blt(i * B, 0, &BrushIcons[size_t(i + 1)]);
      if (!RulerActive(a, i)) Off(&ImageStrip, i * B, 0);
    }
  } else {
    // Three shape cells cover less than half of the seven-cell strip; without this fill the brush
    // icons would remain visible in the other four.
    ImageStrip.Fill(kelm::AM()->system->FormColor());
    ImageOff.Blt(0, 0, &ShapeIcons[0]);
    if (!a->ShapeNone()) Off(&ImageOff, 0, 0);
    for (int i = 0; i < 3; ++i) {
      ImageStrip.Blt(i * B, 0, &ShapeIcons[size_t(i + 1)]);
      if (!ShapeActive(a, i)) Off(&ImageStrip, i * B, 0);
    }
  }
  PaintBoxBrushOff->update();
  PaintBoxBrush->update();
}

QString TFormAlign::CaptionText(int mode) {
  const kelm::CDizovAlign* a = kelm::AM()->align;
  std::wstring text = AlignStr(0) + L" ";
  if (mode == 0) {
    if (a->BrushNone()) text += L"off";
    for (int i = 0; i < kBrushCells; ++i) {
      if (RulerActive(a, i)) text += kelm::S(kelm::TDizovString(kRulerWord[i]));
    }
  } else {
    if (a->ShapeNone()) text += L"off";
    for (int i = 0; i < 3; ++i) {
      if (ShapeActive(a, i)) text += kelm::S(kelm::TDizovString(kShapeWord[i]));
    }
  }
  return QString::fromStdWString(text);
}

void TFormAlign::UpdateControl(bool redraw) {
  kelm::CDizovAlign* a = kelm::AM()->align;
  const bool settable = Settable(a);
  // A ruler with nothing to place must not leave the bar in setting mode, for instance after
  // switching from a half-placed curve to BrushXY.
  if (!settable) a->curveEditFlagA = false;
  bool enable = false;
  if (TMDIChild* w = MainForm != nullptr ? MainForm->ACI() : nullptr; w != nullptr) {
    // The button can start a setting only while a document is active and no setting is already
    // running.
    enable = settable && !a->curveEditFlagA;
    if (redraw) w->UpdateView();
  }
  // A freshly chosen curve or vanishing-point ruler starts by taking its points.
  if (a->BrushCurve() && a->curve.size() < 2) {
    // This also overrides the press handlers, which clear the flag before they call here: choosing
    // the curve cell with fewer than two points turns setting straight back on.
    a->curveEditFlagA = true;
    enable = false;
  }
  // At vanishNum 3 every update forces setting mode on; from 4 onwards the flag is left as it was
  // found.
  if (a->BrushFour() && a->vanishNum < 4) {
    a->curveEditFlagA = true;
    enable = false;
  }
  SpeedButtonBrush->setEnabled(enable);
  SetCaption(CaptionText(Mode));
  UpdateView();
}

void TFormAlign::UpdateSnapView(bool redraw) {
  const kelm::CDizovTool* tool = kelm::AM()->tool;
  int mode = -1;
  // Shapes are asked first, so a tool that answered yes to both would get the shape row. With
  // neither, mode stays -1 and the row is kept.
  if (tool->ShapeSnappable()) {
    mode = 1;
  } else if (tool->BrushSnappable()) {
    mode = 0;
  }
  if (mode != -1 && mode != Mode) {
    SpeedButtonBrush->setVisible(mode == 0);
    Mode = mode;
    UpdateView();
  }
  // Has to follow the change of Mode, because the caption is built for the row now shown.
  UpdateControl(redraw);
}

void TFormAlign::BeginSetting() {
  TMDIChild* w = MainForm != nullptr ? MainForm->ACI() : nullptr;
  if (w == nullptr) return;
  kelm::CDizovAlign* a = kelm::AM()->align;
  // This ruler is handed to the document, starting from the centre of the view, or from 0, 0 when
  // there is no view. Its points are not cleared and the setting flag is not raised here.
  if (a->BrushPara()) {
    double x = 0, y = 0;
    if (kelm::CDizovView* view = ActView(); view != nullptr) view->GetViewCenter(&x, &y);
    w->StartRulerDirection(int(x), int(y));
    UpdateControl(true);
  } else if (a->BrushFour() || a->BrushRadial() || a->BrushCircle() || a->Brush3D() || a->BrushCurve()) {
    // The other rulers are placed afresh: the flag goes up and the old points are dropped, and
    // UpdateControl then disables the speed button while the flag is set.
    a->curveEditFlagA = true;
    a->curveClosed = false;
    // The last press's hit on the old curve and a pending curve mean nothing for the new one.
    a->curveEditFlagB = false;
    a->curvePending = false;
    a->InitVanish();
    a->curve.clear();
    UpdateControl(true);
  }
  // MainForm cannot be null here, since w came from it. Activating it moves the keyboard from the
  // bar to the window with the canvas.
  MainForm->activateWindow();
}

void TFormAlign::PaintBoxBrushOffMouseDown() {
  // A press during event processing is dropped, not queued, so the shared state does not change
  // under work in progress.
  if (MainForm != nullptr && MainForm->EventThreadProcessing()) return;
  kelm::CDizovAlign* a = kelm::AM()->align;
  if (Mode == 0) {
    a->SetBrush(kelm::CDizovAlign::BRUSH_NONE);
  } else {
    a->SetShape(kelm::CDizovAlign::SHAPE_NONE);
  }
  a->curveEditFlagA = false;
  UpdateControl(true);
}

void TFormAlign::PaintBoxBrushMouseDown(int x) {
  if (MainForm != nullptr && MainForm->EventThreadProcessing()) return;
  kelm::CDizovAlign* a = kelm::AM()->align;
  // With B = 18, x = 40 gives cell 2 and so TBrush(3): the enum values follow the cells, starting
  // at 1. In the shape row a press from x = 54 on sets no shape. The test of B prevents a division
  // by zero.
  const int cell = B > 0 ? x / B : -1;
  if (Mode == 0 && cell >= 0 && cell < kBrushCells) a->SetBrush(kelm::CDizovAlign::TBrush(cell + 1));
  if (Mode == 1 && cell >= 0 && cell < 3) a->SetShape(kelm::CDizovAlign::TShape(cell + 1));
  a->curveEditFlagA = false;
  UpdateControl(true);
}
