/*
 * Drawing and placement helpers without state of their own: they paint an arrow picture pixel by
 * pixel, copy a surface through a painter, and set the geometry of controls from a design size and
 * the room their contents need.
 */
#include "app/dialogs/owner_drawn.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QStatusBar>

#include <algorithm>

#include "kelm/image/img_view.h"
#include "platform/surface_widget.h"

kelm::CImage32 HandleArrowPicture() {
  constexpr int kW = 9, kH = 19, kCentre = kW / 2;
  kelm::CImage32 arrow(kW, kH);
  arrow.Fill(kelm::TBpp32::FromValue(0xFF0000FFu));
  for (int y = 0; y < kH; ++y) {
    // Rows 0 and 1 give 0, row 2 gives 1, row 6 gives 2 and row 14 gives 4; the minimum matters in
    // row 18, where (18 + 2) / 4 = 5 would leave the 9-pixel width.
    const int half = std::min(kCentre, (y + 2) / 4);
    for (int x = kCentre - half; x <= kCentre + half; ++x) {
      const bool edge = y == kH - 1 || x == kCentre - half || x == kCentre + half;
      arrow.PixelSet(x, y, kelm::TBpp32::FromValue(edge ? 0xFF000000u : 0xFFFFFFFFu));
    }
  }
  return arrow;
}

void PaintSurface(QPainter& painter, kelm::CImageViewWin32& surface, int x, int y) {
  const QImage image = velmio::SurfaceImage(surface);
  if (!image.isNull()) painter.drawImage(x, y, image);
}

void PlaceOkCancel(QWidget* ok, QWidget* cancel, int right, int y) {
  constexpr int kButtonWidth = 75, kButtonHeight = 25, kGap = 6;
  const int okWidth = std::max(kButtonWidth, ok->sizeHint().width());
  const int cancelWidth = std::max(kButtonWidth, cancel->sizeHint().width());
  // Worked from the right edge leftwards: with right = 400 and both buttons 75 wide, Cancel starts
  // at 325 and OK at 325 - 6 - 75 = 244.
  cancel->setGeometry(right - cancelWidth, y, cancelWidth, kButtonHeight);
  ok->setGeometry(right - cancelWidth - kGap - okWidth, y, okWidth, kButtonHeight);
}

QStatusBar* MakeStatusBar(QWidget* form, int y, int width) {
  auto* bar = new QStatusBar(form);
  bar->setObjectName(QStringLiteral("StatusBar"));
  bar->setSizeGripEnabled(false);
  bar->setGeometry(0, y, width, 19);
  return bar;
}

int PlaceControl(QWidget* control, int x, int y, int width, int height) {
  // A control that is neither a label nor a button stays at 0 and so keeps its design width.
  int needs = 0;
  if (const auto* l = qobject_cast<const QLabel*>(control)) {
    needs = l->fontMetrics().horizontalAdvance(l->text()) + 2 * l->margin() + 2 * l->frameWidth();
  } else if (const auto* b = qobject_cast<const QAbstractButton*>(control)) {
    needs = b->sizeHint().width();
  }
  const int w = std::max(width, needs);
  control->setGeometry(x, y, w, height);
  return w;
}
