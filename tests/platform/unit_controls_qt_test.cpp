// The size boxes over real Qt controls: the unit box follows the manager, typed text with a
// decimal comma reaches it, and choosing another unit rewrites the edit.
#include "platform/unit_controls_qt.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "kelm/win/unit_size.h"
#include "qt_app.h"

namespace {

TEST(UnitControlsQt, ManagerOverLineEditAndComboBox) {
  velmio::TestApp();
  QLineEdit width, height;
  QComboBox widthUnit, heightUnit;
  for (QComboBox* box : {&widthUnit, &heightUnit}) {
    box->addItems({QStringLiteral("pixel"), QStringLiteral("cm"), QStringLiteral("inch"), QStringLiteral("%")});
  }
  widthUnit.setCurrentIndex(3);
  shim::CEditBoxQt w(&width), h(&height);
  shim::CComboBoxQt wu(&widthUnit), hu(&heightUnit);
  kelm::CUnitSizeManager m;
  m.Init(&w, &wu, &h, &hu);
  EXPECT_EQ(widthUnit.currentIndex(), 0);
  m.Set(kelm::CUnitSizeManager::UNIT_CM, kelm::CUnitSizeManager::UNIT_PIXEL, 10, 600, 254);
  EXPECT_EQ(widthUnit.currentIndex(), 1);
  EXPECT_EQ(width.text(), QStringLiteral("10"));
  EXPECT_EQ(height.text(), QStringLiteral("600"));

  width.clear();
  QTest::keyClicks(&width, QStringLiteral("2,5"));
  m.OnWidthKeyUp(254);
  EXPECT_DOUBLE_EQ(m.Width(), 250);
  widthUnit.setCurrentIndex(0);
  m.OnSelectUnitX(254);
  EXPECT_EQ(width.text(), QStringLiteral("250"));
  EXPECT_EQ(m.UnitX(), 0);
}

}  // namespace
