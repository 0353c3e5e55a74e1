// The Dev Test window's drawing pictures: spans, circles, lines, clipped lines, easing curves,
// heart-shaped path fills and text.
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <numbers>

#include "app/dev/dev_test_win.h"
#include "kelm/base/math_bezier_path.h"
#include "kelm/base/random.h"
#include "kelm/fill/draw_line.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/clip.h"
#include "kelm/image/img_8.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"

using kelm::TBpp32;
using kelm::TBpp8;

namespace {

constexpr uint32_t kDevCheckerLight = 0xFFF8F8F8u;
constexpr uint32_t kDevCheckerDark = 0xFFF0F0F0u;
constexpr int kDevCheckerCell = 16;
constexpr uint32_t kDevWhite = 0xFFFFFFFFu;
// White with alpha 15: the window never shows the alpha, so it looks white.
constexpr uint32_t kDevFaintWhite = 0x0FFFFFFFu;

void DevChecker(kelm::CImageViewWin32& v) {
  v.FillChecker(TBpp32::FromValue(kDevCheckerLight), TBpp32::FromValue(kDevCheckerDark), kDevCheckerCell);
}

// The blit record most tests use: slot -1, the given kernel, full opacity, default colour.
kelm::CBltInfo<TBpp32> DevBlt(kelm::TBltType type) {
  kelm::CBltInfo<TBpp32> info;
  info.cacheSlot = -1;
  info.type = type;
  info.opacity = 255;
  return info;
}

struct DevSpanRow {
  int first, last, row0, rows, value, opacity;
};

// One row each unless rows says more; row0 steps by one per span.
constexpr DevSpanRow kDevSpans[] = {
    {100, 200, 100, 1, 255, 255}, {100, 200, 1100, 1, 255, 255}, {200, 1200, 300, 1, 255, 255},
    {50, 250, 0, 200, 255, 128},  {100, 300, 50, 200, 255, 32},  {150, 200, 100, 50, 0, 200},
};

struct DevLineRow {
  double x0, y0, x1, y1;
  unsigned char opacity;
};

// The lines are nearly level and very short: 10.8 to 11.2 is 0.4 long but crosses from column 10
// into 11, while 10.2 to 10.6 stays inside column 10. The last two rows are the same line at
// opacity 128, so the second lands on the first.
constexpr DevLineRow kDevLines2[] = {
    {10.8, 101.0, 11.2, 101.1, 255}, {10.8, 151.0, 12.2, 151.1, 255}, {10.2, 201.0, 10.6, 201.1, 255},
    {10.8, 251.0, 12.2, 251.1, 128}, {10.8, 251.0, 12.2, 251.1, 128},
};

}  // namespace

// The easing curves of "Curve": f_k(t) for k = 0..6.
double DevTestCurve(int k, double t) {
  // Each curve starts at 0, passes 0.5 at t = 0.5 and ends at 1 for t in 0..1. Case 1 is the mean
  // of cases 0 and 2.
  switch (k) {
    case 0: return t;
    case 1: return ((3 - 2 * t) * t * t + t) / 2;
    case 2: return (3 - 2 * t) * t * t;
    case 3: return t < 0.5 ? 2 * t * t : 1 - 0.5 * (2 - 2 * t) * (2 - 2 * t);
    // The denominator is smallest at t = 0.5, where it is 0.5, so the division never meets zero.
    case 4: return t * t / (t * t + (1 - t) * (1 - t));
    case 5: return t < 0.5 ? 4 * t * t * t : 1 - 0.5 * std::pow(2 - 2 * t, 3);
    default: return t < 0.5 ? 16 * std::pow(t, 5) : 1 - 0.5 * std::pow(2 - 2 * t, 5);
  }
}

// The spans go into an 8-bit mask first, and one blit then lays it over the checker. The mask has
// the size of the form, not of View: 800 x 800 against 777 x 660 after FormCreate.
void TFormDevTest::ButtonLineClick() {
  kelm::CImage8 spans(width(), height());
  spans.Fill(TBpp8{0});
  DevChecker(View);
  for (const DevSpanRow& s : kDevSpans) {
    for (int k = 0; k < s.rows; ++k) {
      spans.DrawXLine(s.first, s.last, s.row0 + k, TBpp8{uint8_t(s.value)}, uint8_t(s.opacity));
    }
  }
  kelm::CBltInfo<TBpp32> info = DevBlt(kelm::BLT_NORMAL_DA);
  kelm::BltRect(&info, View, 0, 0, spans, 0, 0, spans.Width(), spans.Height());
  UpdateView();
}

void TFormDevTest::ButtonCircleClick() {
  kelm::CImageTile<kelm::CImage8, 128> tiled;
  tiled.Resize(width(), height());
  DevChecker(View);
  kelm::CMaskTexture8 none;
  kelm::CCircleInfo<TBpp8> info;
  info.alpha = 255;
  info.aa = true;
  info.air = false;
  info.color = TBpp8{128};
  info.above = false;
  kelm::FillCircleTile(&info, &tiled, kelm::CCirclePos{100.0, 100.0, 50.0}, none);
  // The same record is reused, so only the colour and the above flag differ from the first disc.
  // The centres are about 42 pixels apart (30 on each axis), less than the size of 50, so the
  // discs overlap and the flag's effect shows there.
  info.color = TBpp8{64};
  info.above = true;
  kelm::FillCircleTile(&info, &tiled, kelm::CCirclePos{130.0, 130.0, 50.0}, none);
  kelm::CBltInfo<TBpp32> blt = DevBlt(kelm::BLT_NORMAL_DA);
  kelm::BltRect(&blt, View, 0, 0, tiled, 0, 0, tiled.Width(), tiled.Height());
  tiled.Free();
  UpdateView();
}

void TFormDevTest::ButtonLine2Click() {
  View.Fill(TBpp32::FromValue(kDevWhite));
  for (const DevLineRow& l : kDevLines2) {
    kelm::DrawLine(&View, l.x0, l.y0, l.x1, l.y1, TBpp32::FromValue(0xFF000000u), l.opacity);
  }
  UpdateView();
}

void TFormDevTest::ButtonClipLineClick() {
  View.Fill(TBpp32::FromValue(kDevWhite));
  const kelm::NRECT square(300, 300, 300, 300);
  for (int i = 0; i < 500; ++i) {
    double v[4];
    for (double& c : v) c = kelm::NRand() % 1000 - 500;
    // A line is dropped when ClipLine2 returns false; otherwise it is drawn from v as it stands
    // after the call.
    if (kelm::ClipLine2(v[0], v[1], v[2], v[3], &square)) {
      kelm::DrawLine(&View, v[0], v[1], v[2], v[3], kelm::Bpp32Random(), 255);
    }
  }
  UpdateView();
}

void TFormDevTest::ButtonCurveClick() {
  View.Fill(TBpp32::FromValue(kDevFaintWhite));
  constexpr uint32_t kColour[7] = {0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFFC0C0C0u,
                                   0xFFC0C0C0u, 0xFF000000u, 0xFF000000u};
  for (int k = 0; k < 7; ++k) {
    for (int x = 100; x <= 612; ++x) {
      // Column 612 is included, so t reaches exactly 1. The curve fills a 512 pixel square with y
      // turned upwards: f = 0 gives y 612, f = 0.5 gives 356 and f = 1 gives 100.
      const double t = (x - 100) / 512.0;
      const int y = static_cast<int>(DevTestCurve(k, t) * -512 + 612);
      View.PixelSet(x, y, TBpp32::FromValue(kColour[k]), 255);
    }
  }
  UpdateView();
}

void TFormDevTest::ButtonCurve2Click() {
  View.Fill(TBpp32::FromValue(kDevWhite));
  const int w = View.Width();
  const double h = View.Height();
  // Four curves rise from the bottom edge. At t = 0.5 with h = 660 the black, red and magenta ones
  // all give y 330 and the blue sine gives 193; magenta is set last, so it wins where they meet.
  for (int x = 0; x < w; ++x) {
    const double t = static_cast<double>(x) / w;
    View.PixelSet(x, static_cast<int>(h - t * h), TBpp32::FromValue(0xFF000000u));
    View.PixelSet(x, static_cast<int>((1 - std::cos(std::numbers::pi * t)) * -0.5 * h + h),
                  TBpp32::FromValue(0xFFFF0000u));
    View.PixelSet(x, static_cast<int>(h - std::sin(std::numbers::pi * t / 2) * h), TBpp32::FromValue(0xFF0000FFu));
    View.PixelSet(x, static_cast<int>(h - (3 - 2 * t) * t * t * h), TBpp32::FromValue(0xFFFF00FFu));
  }
  UpdateView();
}

// Heart k of "Path Fill" as the polyline that is filled.
kelm::CBezierPath::Points DevTestHeart(int k) {
  // The size grows by 10 per heart and the offset by 15, 25, 35 and so on: k = 0, 1, 2, 3 give s =
  // 5, 15, 25, 35 and o = 10, 25, 50, 85.
  const double s = 5 + 10 * k;
  const double o = 10 + 15 * k + 5 * k * (k - 1);
  kelm::CBezierPath path;
  // Two cubic curves, mirror images about x = 0, run up to the notch at (0, -1.3) and back to the
  // start. Scaling has to come before Move, or it would multiply the offset as well.
  path.SetM(0, 0);
  path.AddC(-1, -1, -0.5, -2, 0, -1.3);
  path.AddC(0.5, -2, 1, -1, 0, 0);
  path.MoveCenter();
  path.Mul(1.0, 0.65);
  path.Mul(s, s);
  path.Move(o, o);
  kelm::CBezierPath::Points points;
  path.ExportVertex(points);
  return points;
}

void TFormDevTest::ButtonPathClick() {
  View.Fill(TBpp32::FromValue(kDevWhite));
  const kelm::CPolygonInfo aa(true);
  for (int k = 0; k < 20; ++k) {
    kelm::FillPolygon(&aa, &View, DevTestHeart(k), kelm::Bpp32Random(), 255);
  }
  UpdateView();
}

// The font of "TextOut": a cell 120 pixels high, the face left to fontconfig.
QFont DevTestTextFont() {
  QFont f(QStringLiteral("Jet Set"));
  f.setPixelSize(120);
  // The pixel size is corrected by the measured ratio: a cell of 150 at size 120 gives 120 * 120 /
  // 150 = 96. A cell of 0 skips the division.
  const double cell = QFontMetricsF(f).height();
  // CreateFont's positive height is the cell height (ascent + descent), not the em size.
  if (cell > 0) f.setPixelSize(std::max(1, static_cast<int>(120.0 * 120.0 / cell)));
  return f;
}

void TFormDevTest::ButtonTextOutClick() {
  View.Fill(TBpp32::FromValue(kDevWhite));
  {
    // The image wraps View's own pixels without a copy, so the painter writes straight into the
    // surface. The inner block ends the painter before UpdateView asks for a repaint.
    QImage wrap(reinterpret_cast<uchar*>(View.Pixels()), View.Width(), View.Height(), View.Pitch(),
                QImage::Format_ARGB32);
    QPainter p(&wrap);
    const QFont f = DevTestTextFont();
    p.setFont(f);
    p.setPen(Qt::black);
    // The cell's top-left corner at (0, 300): the baseline lies an ascent below it.
    p.drawText(QPointF(0, 300 + QFontMetricsF(f).ascent()), QStringLiteral("gjpqy Pig"));
  }
  UpdateView();
}
