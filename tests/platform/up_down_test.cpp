// The up-down control and the control events of the option windows: a position always in range,
// an associate that shows it and whose typed whole number it follows, presses that step by the
// increment on either half; check-box clicks also from code, combo selects only from the user,
// key-ups from an edit.
#include "platform/up_down.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "platform/control_events.h"
#include "tests/platform/qt_app.h"

namespace {

void UpDownPress(QWidget* w, int y, Qt::MouseButton button = Qt::LeftButton) {
  QMouseEvent e(QEvent::MouseButtonPress, QPointF(4, y), QPointF(4, y), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

TEST(UpDown, PositionStaysInRangeAndTheAssociateShowsIt) {
  velmio::TestApp();
  QWidget host;
  QLineEdit edit(&host);
  shim::TUpDown ud(&host);
  ud.SetRange(-32, 32);
  ud.SetAssociate(&edit);
  struct Case {
    int set, want;
  };
  const Case cases[] = {{0, 0}, {31, 31}, {32, 32}, {33, 32}, {-32, -32}, {-1000, -32}, {INT32_MAX, 32}};
  for (const Case& c : cases) {
    ud.SetPosition(c.set);
    EXPECT_EQ(ud.Position(), c.want) << c.set;
    EXPECT_EQ(edit.text().toStdString(), std::to_string(c.want)) << c.set;
  }
  // A narrower range pulls the position in; an upside-down one collapses to its minimum.
  ud.SetRange(1, 3);
  EXPECT_EQ(ud.Position(), 3) << "32 pulled in to the new maximum";
  ud.SetPosition(3);
  ud.SetRange(5, 2);
  EXPECT_EQ(ud.Max(), 5);
  EXPECT_EQ(ud.Position(), 5);
}

TEST(UpDown, PositionFollowsATypedWholeNumberInRangeOnly) {
  velmio::TestApp();
  QWidget host;
  QComboBox box(&host);
  box.setEditable(true);
  box.addItems({"100", "80", "60"});
  shim::TUpDown ud(&host);
  ud.SetRange(0, 100);
  ud.SetIncrement(5);
  ud.SetPosition(100);
  ud.SetAssociate(&box);
  struct Case {
    const char* typed;
    int want;
  };
  // Each row replaces the text; text that is no whole number in range keeps the position.
  const Case cases[] = {{"35", 35}, {" 40 ", 40}, {"abc", 40}, {"101", 40}, {"-1", 40}, {"7.5", 40},
                        {"", 40},   {"0", 0},     {"100", 100}};
  for (const Case& c : cases) {
    box.lineEdit()->setText(QString::fromLatin1(c.typed));
    EXPECT_EQ(ud.Position(), c.want) << '"' << c.typed << '"';
  }
  // Typed key by key, each whole number on the way counts: "2.5" stops at 2.
  box.lineEdit()->clear();
  QTest::keyClicks(box.lineEdit(), QStringLiteral("2.5"));
  EXPECT_EQ(ud.Position(), 2);
  box.lineEdit()->clear();
  QTest::keyClicks(box.lineEdit(), QStringLiteral("100"));
  EXPECT_EQ(ud.Position(), 100);
  // The text stays as typed until a step writes the new position.
  QTest::keyClicks(box.lineEdit(), QStringLiteral("x"));
  EXPECT_EQ(box.currentText().toStdString(), "100x");
  ud.SetPosition(35);
  UpDownPress(&ud, 1);
  EXPECT_EQ(ud.Position(), 40);
  EXPECT_EQ(box.currentText().toStdString(), "40");
}

TEST(UpDown, PressesStepEitherHalfAndReportAfterTheMouseDown) {
  velmio::TestApp();
  QWidget host;
  QLineEdit edit(&host);
  shim::TUpDown ud(&host);
  ud.resize(16, 21);
  ud.SetRange(1, 100);
  ud.SetIncrement(5);
  ud.SetAssociate(&edit);
  std::vector<std::string> log;
  ud.OnMouseDown = [&](shim::TMouseButton, shim::TShiftState, int, int y) {
    log.push_back("down " + std::to_string(y) + " at " + std::to_string(ud.Position()));
  };
  ud.OnClick = [&](shim::TUDBtnType b) {
    log.push_back(std::string(b == shim::btNext ? "next" : "prev") + " " + std::to_string(ud.Position()));
  };
  struct Case {
    int y;
    int want;
    const char* click;
  };
  // Upper half 0..9 steps up, lower half 10..20 down; the ends clamp but still report.
  const Case cases[] = {{0, 6, "next 6"},      {9, 11, "next 11"},  {10, 6, "prev 6"},
                        {20, 1, "prev 1"},     {15, 1, "prev 1"}};
  ud.SetPosition(1);
  for (const Case& c : cases) {
    log.clear();
    const int before = ud.Position();
    UpDownPress(&ud, c.y);
    EXPECT_EQ(ud.Position(), c.want) << c.y;
    EXPECT_EQ(edit.text().toStdString(), std::to_string(c.want));
    EXPECT_EQ(log, (std::vector<std::string>{"down " + std::to_string(c.y) + " at " + std::to_string(before), c.click}));
  }
  ud.SetPosition(98);
  UpDownPress(&ud, 2);
  EXPECT_EQ(ud.Position(), 100);
  // A disabled control takes no presses.
  ud.setEnabled(false);
  QTest::mouseClick(&ud, Qt::LeftButton, Qt::NoModifier, QPoint(4, 16));
  EXPECT_EQ(ud.Position(), 100);
}

TEST(ControlEvents, ClicksFromCodeSelectsFromTheUserKeyUpsFromTheEdit) {
  velmio::TestApp();
  QWidget host;
  QCheckBox check(&host);
  QComboBox box(&host);
  box.addItems({"a", "b", "c"});
  QLineEdit edit(&host);
  int clicks = 0, selects = 0;
  std::vector<uint16_t> keys;
  shim::OnClick(&check, [&] { ++clicks; });
  shim::OnSelect(&box, [&] { ++selects; });
  shim::OnKeyUp(&edit, [&](uint16_t vk) { keys.push_back(vk); });
  check.setChecked(true);
  check.setChecked(true);  // no change, no click
  check.setChecked(false);
  EXPECT_EQ(clicks, 2);
  box.setCurrentIndex(2);
  EXPECT_EQ(selects, 0) << "a selection made by code is no user's choice";
  QTest::keyClick(&box, Qt::Key_Up);
  EXPECT_EQ(box.currentIndex(), 1);
  EXPECT_EQ(selects, 1);
  QTest::keyClick(&edit, Qt::Key_A);
  QTest::keyClick(&edit, Qt::Key_5);
  EXPECT_EQ(keys, (std::vector<uint16_t>{'A', '5'}));
  EXPECT_EQ(edit.text().toStdString(), "a5");
}

}  // namespace
