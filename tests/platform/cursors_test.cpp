// The drawn tool cursors: every name of the table at its index, nothing at the unused indexes,
// and pictures that show on light and dark canvases alike.
#include "platform/cursors.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>
#include <QPixmap>

#include <set>

#include "qt_app.h"

namespace kelm {
namespace {

TEST(ScreenCursors, EveryTableEntryIsDrawnAtItsIndex) {
  velmio::TestApp();
  LoadScreenCursors();
  std::set<int> indexes;
  for (const TScreenCursorName& c : kScreenCursors) indexes.insert(c.index);
  ASSERT_EQ(indexes.size(), 65u);
  for (int i = -1; i <= 72; i++) {
    const bool expected = indexes.count(i) != 0;
    EXPECT_EQ(ScreenCursorLoaded(i), expected) << i;
    const QCursor cursor = ScreenCursor(i);
    if (!expected) {
      EXPECT_EQ(cursor.shape(), Qt::ArrowCursor) << i;
      continue;
    }
    ASSERT_EQ(cursor.shape(), Qt::BitmapCursor) << i;
    EXPECT_EQ(cursor.hotSpot(), QPoint(8, 8)) << i;
    const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32)) << i;
    int black = 0, white = 0;
    for (int y = 0; y < 32; y++) {
      for (int x = 0; x < 32; x++) {
        const QRgb p = image.pixel(x, y);
        if (qAlpha(p) < 255) continue;
        if (qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40) black++;
        if (qRed(p) > 215 && qGreen(p) > 215 && qBlue(p) > 215) white++;
      }
    }
    EXPECT_GT(black, 10) << i;
    EXPECT_GT(white, 10) << i;
  }
  EXPECT_FALSE(ScreenCursorLoaded(59));
}

}  // namespace
}  // namespace kelm
