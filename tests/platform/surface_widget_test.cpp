// The Qt adaptor of the screen surface: the wrapped image shares the surface's block, and a
// widget that shows a surface has the surface's colours when grabbed.
#include "platform/surface_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>

#include "qt_app.h"

namespace velmio {
namespace {

QApplication& App() { return TestApp(); }

TEST(SurfaceWidget, ImageSharesTheBlock) {
  App();
  kelm::CImageViewWin32 s(7, 5);
  s.Fill(kelm::TBpp32::FromValue(0xFF204060u));
  QImage image = SurfaceImage(s);
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.format(), QImage::Format_ARGB32);
  EXPECT_EQ(image.constBits(), reinterpret_cast<const uchar*>(s.Pixels()));
  EXPECT_EQ(image.bytesPerLine(), 28);
  s.PixelSet(6, 4, kelm::TBpp32::FromValue(0xFF112233u));
  EXPECT_EQ(image.pixel(6, 4), 0xFF112233u);
  EXPECT_EQ(image.pixel(0, 0), 0xFF204060u);

  kelm::CImageViewWin32 empty(0, 0);
  EXPECT_TRUE(SurfaceImage(empty).isNull());
}

TEST(SurfaceWidget, GrabShowsTheSurfaceColours) {
  App();
  kelm::CImageViewWin32 s(64, 48);
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      const uint32_t c = x < 32 ? (y < 24 ? 0xFFFF0000u : 0xFF00FF00u)
                                : (y < 24 ? 0xFF0000FFu : 0xFF7F3F1Fu);
      s.PixelSet(x, y, kelm::TBpp32::FromValue(c));
    }
  }
  SurfaceWidget w;
  w.resize(64, 48);
  w.SetSurface(&s);
  const QImage shot = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(shot.width(), 64);
  ASSERT_EQ(shot.height(), 48);
  for (int y = 0; y < 48; y += 5) {
    for (int x = 0; x < 64; x += 5) {
      EXPECT_EQ(shot.pixel(x, y), s.PixelGet(x, y).Value()) << x << "," << y;
    }
  }

  // Dirty regions of the shown surface are consumed; others stay.
  kelm::CImageViewWin32 other(8, 8);
  kelm::CImageViewDirty dirty;
  dirty.Push(&s, 0, 0, 10, 10);
  dirty.Push(&other, 0, 0, 2, 2);
  s.PixelSet(3, 3, kelm::TBpp32::FromValue(0xFFFFFFFFu));
  w.UpdateDirty(dirty);
  EXPECT_EQ(dirty.Size(), 1u);
  EXPECT_EQ(dirty.View(), &other);
  EXPECT_EQ(w.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(3, 3), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace velmio
