// The pen's window test: a point inside the canvas finds the canvas, a point over another
// window finds that window, a point over nothing finds nothing.
#include "platform/window_under_point.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include "qt_app.h"

namespace velmio {
namespace {

TEST(QtWindowUnderPoint, FindsTheWindowUnderAClientPoint) {
  TestApp();
  QWidget canvas;
  canvas.setGeometry(100, 100, 200, 150);
  QWidget child(&canvas);
  child.setGeometry(10, 10, 50, 50);
  QWidget other;
  other.setGeometry(400, 100, 100, 100);
  canvas.show();
  other.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
  EXPECT_EQ(QtWindowUnderPoint(&canvas, 150, 100), &canvas);
  EXPECT_EQ(QtWindowUnderPoint(&canvas, 20, 20), &canvas);  // over a child of the canvas
  EXPECT_EQ(QtWindowUnderPoint(&canvas, 350, 50), &other);
  EXPECT_EQ(QtWindowUnderPoint(&canvas, -90, -90), nullptr);
  EXPECT_EQ(QtWindowUnderPoint(nullptr, 1, 1), nullptr);
}

}  // namespace
}  // namespace velmio
