/*
 * Builds the test window, keeps its drawing surface in step with the window size and shows that
 * surface on screen. The constructor creates the memo and the buttons from a table, and FormCreate
 * then gives the window its size and the surface its first pixels. A click handler draws into View
 * and calls UpdateView, which only requests a repaint; paintEvent later copies View to the window.
 * Handlers that report numbers write to the memo through AddLine or AddTime. The hidden PaintBox1
 * never paints: its geometry alone says where View lies and how large it is.
 */
#include "app/dev/dev_test_win.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

#include "app/dev/dev_window_face.h"
#include "kelm/base/sys.h"
#include "app/dev/memo_lines.h"

TFormDevTest* FormDevTest = nullptr;

// Returns a reference to one object that lives for the whole run, so a change made by a caller
// holds for later clicks. ButtonOptimizeClick reads its image side from here.
DevTestSizes& DevTestConfig() {
  static DevTestSizes sizes;
  return sizes;
}

namespace {

// The table positions and margins belong to this size. FormResize subtracts the box from it to get
// the fixed margins: 735 - 712 = 23 across and 634 - 494 = 140 down.
constexpr int kDevTestDesignW = 735;
constexpr int kDevTestDesignH = 634;
constexpr int kDevTestClient = 800;
// The paint box's designed place; it keeps its distance to all four sides.
constexpr int kDevTestBoxX = 8, kDevTestBoxY = 132, kDevTestBoxW = 712, kDevTestBoxH = 494;

// One row ties a button to the form: member says which pointer field receives the new button,
// click which method it runs. The height is 25 for every button and is set in the constructor.
struct DevTestButtonRow {
  const char* caption;
  const char* name;
  QPushButton* TFormDevTest::*member;
  void (TFormDevTest::*click)();
  int x, y, w;
};

const DevTestButtonRow kDevTestButtons[] = {
    {"Line", "ButtonLine", &TFormDevTest::ButtonLine, &TFormDevTest::ButtonLineClick, 8, 8, 49},
    {"Circle", "ButtonCircle", &TFormDevTest::ButtonCircle, &TFormDevTest::ButtonCircleClick, 63, 8, 50},
    {"BltRot32", "ButtonBltRot32", &TFormDevTest::ButtonBltRot32, &TFormDevTest::ButtonBltRot32Click, 118, 8, 75},
    {"Line 2", "ButtonLine2", &TFormDevTest::ButtonLine2, &TFormDevTest::ButtonLine2Click, 199, 8, 58},
    {"Mipmap", "ButtonMipmap", &TFormDevTest::ButtonMipmap, &TFormDevTest::ButtonMipmapClick, 263, 8, 75},
    {"Grad", "ButtonGrad", &TFormDevTest::ButtonGrad, &TFormDevTest::ButtonGradClick, 368, 8, 75},
    {"Leak (Possible)", "ButtonLeakPossible", &TFormDevTest::ButtonLeakPossible,
     &TFormDevTest::ButtonLeakPossibleClick, 8, 39, 89},
    {"Leak (Rough)", "ButtonLeakRough", &TFormDevTest::ButtonLeakRough, &TFormDevTest::ButtonLeakRoughClick, 103,
     39, 90},
    {"Texmap", "ButtonTexmap", &TFormDevTest::ButtonTexmap, &TFormDevTest::ButtonTexmapClick, 199, 39, 66},
    {"Texmap2", "ButtonTexmap2", &TFormDevTest::ButtonTexmap2, &TFormDevTest::ButtonTexmap2Click, 268, 39, 75},
    {"Grad OK", "ButtonGradOk", &TFormDevTest::ButtonGradOk, &TFormDevTest::ButtonGradOkClick, 368, 39, 75},
    {"Rot", "ButtonRot", &TFormDevTest::ButtonRot, &TFormDevTest::ButtonRotClick, 8, 70, 49},
    {"Curve", "ButtonCurve", &TFormDevTest::ButtonCurve, &TFormDevTest::ButtonCurveClick, 63, 70, 75},
    {"16 bpp", "Button16bpp", &TFormDevTest::Button16bpp, &TFormDevTest::Button16bppClick, 215, 70, 66},
    {"Path Fill", "ButtonPath", &TFormDevTest::ButtonPath, &TFormDevTest::ButtonPathClick, 287, 70, 75},
    {"SVG path", "ButtonSVG", &TFormDevTest::ButtonSVG, &TFormDevTest::ButtonSVGClick, 368, 70, 75},
    {"Hash", "ButtonHash", &TFormDevTest::ButtonHash, &TFormDevTest::ButtonHashClick, 8, 101, 49},
    {"Curve2", "ButtonCurve2", &TFormDevTest::ButtonCurve2, &TFormDevTest::ButtonCurve2Click, 63, 101, 75},
    {"Optimize", "ButtonOptimize", &TFormDevTest::ButtonOptimize, &TFormDevTest::ButtonOptimizeClick, 144, 101, 75},
    {"Fill Closed (Trans)", "ButtonClosed", &TFormDevTest::ButtonClosed, &TFormDevTest::ButtonClosedClick, 225, 101,
     113},
    {"Brush Preview", "ButtonBrushPreview", &TFormDevTest::ButtonBrushPreview,
     &TFormDevTest::ButtonBrushPreviewClick, 344, 101, 99},
    {"Clip Line", "ButtonClipLine", &TFormDevTest::ButtonClipLine, &TFormDevTest::ButtonClipLineClick, 449, 101, 80},
    {"TextOut", "ButtonTextOut", &TFormDevTest::ButtonTextOut, &TFormDevTest::ButtonTextOutClick, 535, 101, 75},
    {"Blt Gauss", "ButtonBltGauss", &TFormDevTest::ButtonBltGauss, &TFormDevTest::ButtonBltGaussClick, 616, 101, 81},
};

}  // namespace

TFormDevTest::TFormDevTest(QWidget* owner) : FormBase(owner) {
  setWindowTitle(QStringLiteral("Dev Test"));
  SetDevWindowFace(this, true);
  resize(kDevTestDesignW, kDevTestDesignH);

  PaintBox1 = new QWidget(this);
  PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
  PaintBox1->setGeometry(kDevTestBoxX, kDevTestBoxY, kDevTestBoxW, kDevTestBoxH);
  // Kept hidden because the form itself paints this area; the widget only carries the rectangle.
  PaintBox1->hide();

  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setGeometry(449, 8, 272, 87);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);

  for (const DevTestButtonRow& row : kDevTestButtons) {
    auto* b = new QPushButton(QString::fromLatin1(row.caption), this);
    b->setObjectName(QString::fromLatin1(row.name));
    b->setGeometry(row.x, row.y, row.w, 25);
    this->*row.member = b;
    // The pointer is captured by value because the loop variable is gone when the click arrives.
    // With the form as context object, Qt drops the connection when the form is destroyed.
    const auto click = row.click;
    QObject::connect(b, &QPushButton::clicked, this, [this, click] { (this->*click)(); });
  }
  // The surface starts empty and takes the paint box's size at the first resize.
  View.Free();
}

TFormDevTest::~TFormDevTest() = default;

void TFormDevTest::FormCreate(shim::TObject*) {
  resize(kDevTestClient, kDevTestClient);
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    const QRect g = s->availableGeometry();
    // Centres on the free area of the main screen: a width of 1920 gives (1920 - 800) / 2 = 560.
    // Without a screen the window stays where it is.
    move(g.x() + (g.width() - kDevTestClient) / 2, g.y() + (g.height() - kDevTestClient) / 2);
  }
  // A hidden window gets no resize event: the layout and the surface follow the size now.
  FormResize(this);
}

void TFormDevTest::FormResize(shim::TObject*) {
  // The box goes first, since the size check and the surface below both read it. A form of 800 x
  // 800 gives 777 x 660; one smaller than the margins gives 0 instead of a negative size.
  PaintBox1->setGeometry(kDevTestBoxX, kDevTestBoxY, std::max(width() - (kDevTestDesignW - kDevTestBoxW), 0),
                         std::max(height() - (kDevTestDesignH - kDevTestBoxH), 0));
  // Qt also delivers a resize that was pending while hidden (at show, at grab): only a new size
  // wipes the picture.
  if (View.Width() == PaintBox1->width() && View.Height() == PaintBox1->height()) return;
  View.Resize(PaintBox1->width(), PaintBox1->height());
  // A new size discards the picture: the whole surface turns white until a button draws again.
  View.Fill(kelm::TBpp32::FromValue(0xFFFFFFFFu));
  UpdateView();
}

void TFormDevTest::FormMouseMove(shim::TObject*, shim::TShiftState, int, int) {}

int TFormDevTest::ViewX() const { return PaintBox1->x(); }
int TFormDevTest::ViewY() const { return PaintBox1->y(); }

// The area is given in form coordinates, so the box offset is added and the buttons and memo are
// left out of the request.
void TFormDevTest::UpdateView() { update(ViewX(), ViewY(), View.Width(), View.Height()); }

void TFormDevTest::paintEvent(QPaintEvent* event) {
  FormBase::paintEvent(event);
  // Covers the time before the first resize, when the constructor has freed the surface, and a box
  // shrunk to nothing.
  if (!View.HasPixels() || View.Width() <= 0 || View.Height() <= 0) return;
  // The surface's block read as RGB32: the same bytes, the alpha byte ignored.
  const QImage wrap(reinterpret_cast<const uchar*>(View.Pixels()), View.Width(), View.Height(), View.Pitch(),
                    QImage::Format_RGB32);
  QPainter p(this);
  p.drawImage(ViewX(), ViewY(), wrap);
}

// The stored lines and the visible text are cleared together, because AppendMemoLine works on both
// and they must agree.
void TFormDevTest::ClearMemo() {
  lines_.clear();
  Memo->clear();
}

void TFormDevTest::AddLine(const std::string& text) {
  AppendMemoLine(Memo, lines_, text);
}

void TFormDevTest::AddTime(uint64_t start) {
  // start has to come from kelm::NTick. The difference is cut to 32 bits and read as signed, so 5
  // prints "5 ms" and values from 2^31 up to 2^32 - 1 print as negative.
  const uint64_t ms = kelm::NTick() - start;
  AddLine(std::to_string(static_cast<int32_t>(static_cast<uint32_t>(ms))) + " ms");
}

void TFormDevTest::ButtonSVGClick() {}
