/*
 * Runs one timed brush stroke on a temporary canvas and reports the result in the window's
 * caption. Both buttons lead to the same routine and differ only in the mode they pass. It saves
 * the shared settings, builds canvas and view, computes a circle in image coordinates, then paints
 * it point by point through mouse events or in a single call. The clock runs only around that
 * painting step. The combo boxes are read by index, so the order of their items has to match the
 * table and the switch that interpret them.
 */
#include "app/dev/dev_brush_win.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <cmath>
#include <numbers>
#include <string>

#include "app/dev/dev_window_face.h"
#include "dizov/diag/bench_counter.h"
#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/corvan_mobile.h"
#include "dizov/input/event.h"
#include "dizov/model/dizov_control.h"
#include "dizov/model/dizov_system.h"
#include "dizov/view/view.h"
#include "dizov/view/view_event.h"
#include "dizov/view/view_info.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/sys.h"

TFormDevBrush* FormDevBrush = nullptr;

namespace {

constexpr int kDevBrushClient = 800;
constexpr int kDevBrushDesignW = 573, kDevBrushDesignH = 237;
// Indexed by ComboBoxDiv's current item, so the entries must stay in the order of the labels given
// in the constructor.
constexpr int kDevBrushDiv[] = {4, 8, 16, 64, 256, 2560, 25600};
// The benchmark counters of the caption: drawing, blitting, mipmaps.
constexpr int kDevBrushDraw = 17, kDevBrushBlt = 18, kDevBrushMm = 12;

// What building a canvas facade changes in the shared settings (the tablet preset, the grid
// switch), taken before a run and put back after it, however the run ends.
class DevBrushSettingsGuard {
 public:
  // Reads through the manager pointer kept in m_, which the destructor uses again to write the
  // values back. A further setting needs a member, a read here and a write there.
  DevBrushSettingsGuard() : m_(kelm::AM()) {
    const kelm::CDizovSystem& s = *m_->system;
    const kelm::CDizovControl& c = *m_->control;
    gridOn_ = s.grid.Enabled();
    pixelGrid_ = s.grid.PixelGrid();
    rulerShow_ = s.rulerShow;
    selectShow_ = s.selectShow;
    wheelInvert_ = s.wheelInvert;
    viewRotDeg_ = s.viewRotDeg;
    rightSpoit_ = s.rightSpoit;
    dragZoomType_ = s.dragZoomType;
    hostOption_ = s.hostOption;
    pinchDraw_ = s.pinchDraw;
    throughSkipsClipping_ = s.throughSkipsClipping;
    lowBrushLatency_ = c.lowBrushLatency;
    fillBucketDrag_ = c.fillBucketDrag;
    updateDirty_ = kelm::CDizov::UpdateDirty();
  }
  ~DevBrushSettingsGuard() {
    kelm::CDizovSystem& s = *m_->system;
    kelm::CDizovControl& c = *m_->control;
    s.grid.SetEnabled(gridOn_);
    s.grid.SetPixelGrid(pixelGrid_);
    s.rulerShow = rulerShow_;
    s.selectShow = selectShow_;
    s.wheelInvert = wheelInvert_;
    s.viewRotDeg = viewRotDeg_;
    s.rightSpoit = rightSpoit_;
    s.dragZoomType = dragZoomType_;
    s.hostOption = hostOption_;
    s.pinchDraw = pinchDraw_;
    s.throughSkipsClipping = throughSkipsClipping_;
    c.lowBrushLatency = lowBrushLatency_;
    c.fillBucketDrag = fillBucketDrag_;
    kelm::CDizov::SetUpdateDirty(updateDirty_);
  }
  // A copy would write the saved values back a second time, at the end of its own life.
  DevBrushSettingsGuard(const DevBrushSettingsGuard&) = delete;
  DevBrushSettingsGuard& operator=(const DevBrushSettingsGuard&) = delete;

 private:
  kelm::CorvanManager* m_;
  bool gridOn_, pixelGrid_, rulerShow_, wheelInvert_, rightSpoit_, pinchDraw_, throughSkipsClipping_;
  bool lowBrushLatency_, fillBucketDrag_, updateDirty_;
  int32_t selectShow_, viewRotDeg_, dragZoomType_, hostOption_;
};

// The box is not editable, so its index alone identifies the choice. The parent owns it and
// deletes it.
QComboBox* DevBrushCombo(QWidget* parent, const char* name, QRect place, std::initializer_list<const char*> items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setEditable(false);
  box->setGeometry(place);
  for (const char* item : items) box->addItem(QString::fromUtf8(item));
  return box;
}

}  // namespace

TFormDevBrush::TFormDevBrush(QWidget* owner) : FormBase(owner, Qt::Window | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("Brush Test"));
  SetDevWindowFace(this, true);
  resize(kDevBrushDesignW, kDevBrushDesignH);

  // Item order is what Stroke switches on: index 1 is 6,000 px, index 2 is 12,000 px, and anything
  // else falls back to 3,000 px.
  ComboBoxCanvas =
      DevBrushCombo(this, "ComboBoxCanvas", QRect(8, 8, 97, 21), {"3,000 px 25 %", "6,000 px 12 %", "12,000 px 6 %"});
  ComboBoxDiv =
      DevBrushCombo(this, "ComboBoxDiv", QRect(111, 8, 66, 21), {"4", "8", "16", "64", "256", "2560", "25600"});
  CheckBoxProcess = new QCheckBox(QStringLiteral("Process Msg"), this);
  CheckBoxProcess->setObjectName(QStringLiteral("CheckBoxProcess"));
  CheckBoxProcess->setGeometry(183, 8, 82, 17);
  CheckBoxProcess->setChecked(true);
  ButtonStroke = new QPushButton(QStringLiteral("Mouse Stroke"), this);
  ButtonStroke->setObjectName(QStringLiteral("ButtonStroke"));
  ButtonStroke->setGeometry(8, 32, 97, 25);
  ButtonFill = new QPushButton(QStringLiteral("Fill Brush"), this);
  ButtonFill->setObjectName(QStringLiteral("ButtonFill"));
  ButtonFill->setGeometry(111, 32, 66, 25);
  QObject::connect(ButtonStroke, &QPushButton::clicked, this, [this] { ButtonStrokeClick(); });
  QObject::connect(ButtonFill, &QPushButton::clicked, this, [this] { ButtonFillClick(); });
}

// Replaces the design size with a square client area and preselects 16 segments on the smallest
// canvas. The window is centred in the area the desktop leaves free: with 1920 x 1040 at origin 0,
// 0 it moves to 560, 120. Without a primary screen the position is left alone.
void TFormDevBrush::FormCreate(shim::TObject*) {
  resize(kDevBrushClient, kDevBrushClient);
  ComboBoxDiv->setCurrentIndex(2);
  ComboBoxCanvas->setCurrentIndex(0);
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->availableGeometry();
    move(g.x() + (g.width() - kDevBrushClient) / 2, g.y() + (g.height() - kDevBrushClient) / 2);
  }
}

int TFormDevBrush::GetDiv() const {
  const int i = ComboBoxDiv->currentIndex();
  // Qt reports index -1 when nothing is selected; the range test turns that into 1 instead of
  // reading outside the table.
  return i >= 0 && i < static_cast<int>(std::size(kDevBrushDiv)) ? kDevBrushDiv[i] : 1;
}

void TFormDevBrush::ButtonStrokeClick() { Stroke(0, GetDiv()); }
void TFormDevBrush::ButtonFillClick() { Stroke(1, GetDiv()); }

void TFormDevBrush::SetStroke(int size, std::vector<kelm::CVector2<double>>& points, int div) {
  points.clear();
  const double b = kelm::AM()->control->BrushInfo()->Size();
  // No segments is no circle (the angle step would be 0 / 0).
  if (div <= 0) return;
  // With size 3000 and a brush of 40, c is 1500 and r is 1500 - 20 - 10 = 1470, so the first point
  // is (1500, 30) and the brush's upper edge lies 10 pixels inside the canvas.
  const double c = size * 0.5;
  const double r = c - 0.5 * b - 10.0;
  // The inclusive bound adds the closing point. Since y grows downwards, sine for x and minus
  // cosine for y start at the top and run clockwise: div 4 gives top, right, bottom, left, top.
  for (int i = 0; i <= div; ++i) {
    const double a = static_cast<double>(i) / div * 2 * std::numbers::pi;
    points.push_back({c + r * std::sin(a), c - r * std::cos(a)});
  }
}

void TFormDevBrush::DrawStroke(kelm::CorvanMobile& mobile, const std::vector<kelm::CVector2<double>>& points) {
  kelm::DizovBench()->ClearBrush();
  kelm::CDizovView* view = mobile.Canvas()->View();
  kelm::CDizovEvent* ev = mobile.Canvas()->Event();
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    double x = 0, y = 0;
    view->ImageToClient(points[i].x, points[i].y, &x, &y);
    // Five points give one press, three moves and one release. A single point gets both press and
    // release, which is why the release is tested separately; an empty list sends nothing.
    if (i == 0) ev->OnMouseDown(1, x, y, 1.0);
    if (i == n - 1) {
      ev->OnMouseUp(1, x, y, 1.0);
    } else if (i != 0) {
      ev->OnMouseMove(1, x, y, 1.0);
    }
    if (CheckBoxProcess->isChecked()) QCoreApplication::processEvents();
  }
}

void TFormDevBrush::Stroke(int mode, int div) {
  int size = 3000;
  double zoom = 0.25;
  // Side and zoom change together so that the window area stays equal: 3000 x 0.25, 6000 x 0.125
  // and 12000 x 0.0625 are all 750.
  switch (ComboBoxCanvas->currentIndex()) {
    case 1: size = 6000, zoom = 0.125; break;
    case 2: size = 12000, zoom = 0.25 * 0.25; break;
    default: break;
  }
  // Declared before the facade, so it is destroyed after it: the settings go back once the canvas
  // is gone.
  const DevBrushSettingsGuard settings;
  // Released after the run: no run depends on the canvas of an earlier one.
  kelm::CorvanMobile mobile;
  kelm::CorvanCanvas* canvas = mobile.Canvas();
  canvas->Core()->checkerBG = false;
  mobile.CanvasNew(size, size, 600);
  const int side = static_cast<int>(size * zoom);
  mobile.OnResize(side, side);
  kelm::CDizovView* view = canvas->View();
  view->Event()->OnZoom(zoom);
  view->SetViewCenter(size / 2, size / 2);
  view->Info()->AddView(1.0, 1.0);
  // Brings the view up to date before the clock starts, which keeps this first update out of the
  // measured time.
  view->UpdateView();
  LastViewWidth = view->ClientWidth();
  LastViewHeight = view->ClientHeight();

  std::vector<kelm::CVector2<double>> stroke;
  SetStroke(size, stroke, div);
  const uint64_t t0 = kelm::NTick();
  if (mode == 0) {
    DrawStroke(mobile, stroke);
  } else if (mode == 1) {
    const kelm::TCursorHandle cursor = kelm::BeginWaitCursor();
    kelm::EventFillBrush(canvas->Event(), stroke, false, kelm::AM()->control->brushBezier == 1);
    kelm::EndWaitCursor(cursor);
  }
  const uint64_t t1 = kelm::NTick();
  view->UpdateView();

  const kelm::CDizovBench* bench = kelm::DizovBench();
  const int draw = bench->Ms(kDevBrushDraw), blt = bench->Ms(kDevBrushBlt), mm = bench->Ms(kDevBrushMm);
  const int total = static_cast<int32_t>(static_cast<uint32_t>(t1 - t0));
  // What the three counters do not account for: a total of 120 with 70, 20 and 10 leaves 20.
  const int etc = total - draw - blt - mm;
  setWindowTitle(QString::fromStdString(std::to_string(total) + " ms -> " + std::to_string(draw) + " : " +
                                        std::to_string(blt) + " : " + std::to_string(mm) + " : " +
                                        std::to_string(etc) + " (draw : blt : mm : etc)"));
  // Must follow the reads above, since the caption is built from these counters.
  kelm::DizovBench()->ClearAll();
}
