// The application filter hands each event to its handler once: a key, mouse or tablet event
// that a child leaves unaccepted climbs to the parents and Qt shows the application's filters
// every step, which must not count as new events; a new event at the same address to the same
// widget is a new event; a true handler swallows the event; a removed filter sees nothing.
#include "platform/app_event_filter.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWidget>

#include <memory>
#include <functional>
#include <vector>

#include "tests/platform/qt_app.h"

namespace {

// A key press comes with a shortcut check of its own (ShortcutOverride), a separate event.
QEvent::Type gCounted = QEvent::KeyPress;

// Leaves every input event unaccepted, so that Qt hands it to the parent; counts arrivals of
// the type under test.
class Passive : public QWidget {
 public:
  using QWidget::QWidget;
  int seen = 0;

 protected:
  bool event(QEvent* e) override {
    if (e->isInputEvent()) {
      seen += e->type() == gCounted;
      e->ignore();
      return false;
    }
    return QWidget::event(e);
  }
};

struct TSeen {
  QObject* receiver;
  QEvent::Type type;
};

class AppFilter : public ::testing::Test {
 protected:
  void SetUp() override {
    velmio::TestApp();
    top = std::make_unique<Passive>();
    middle = new Passive(top.get());
    leaf = new Passive(middle);
    filter = std::make_unique<velmio::AppEventFilter>([this](QObject* r, QEvent* e) {
      if (e->type() != gCounted || !r->isWidgetType()) return false;
      seen.push_back({r, e->type()});
      return swallow;
    });
    filter->Install();
  }
  void TearDown() override { filter.reset(); }

  std::unique_ptr<Passive> top;
  Passive* middle = nullptr;
  Passive* leaf = nullptr;
  std::unique_ptr<velmio::AppEventFilter> filter;
  std::vector<TSeen> seen;
  bool swallow = false;
};

TEST_F(AppFilter, AnEventClimbingTheParentsIsHandledOnce) {
  const QPointF p(3, 4);
  // Kept for the process, as Qt keeps the devices it lists.
  static const auto* pen = new QPointingDevice("pen", 4301, QInputDevice::DeviceType::Stylus,
                                        QPointingDevice::PointerType::Pen,
                                        QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
  struct TCase {
    const char* name;
    std::function<void()> send;
    QEvent::Type type;
  };
  const TCase cases[] = {
      {"key", [&] { QKeyEvent e(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier); QCoreApplication::sendEvent(leaf, &e); },
       QEvent::KeyPress},
      {"mouse",
       [&] {
         QMouseEvent e(QEvent::MouseButtonPress, p, leaf->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
         QCoreApplication::sendEvent(leaf, &e);
       },
       QEvent::MouseButtonPress},
      {"tablet",
       [&] {
         QTabletEvent e(QEvent::TabletMove, pen, p, leaf->mapToGlobal(p), 0.5, 0, 0, 0, 0, 0, Qt::NoModifier,
                        Qt::NoButton, Qt::NoButton);
         QCoreApplication::sendEvent(leaf, &e);
       },
       QEvent::TabletMove},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    gCounted = c.type;
    seen.clear();
    top->seen = middle->seen = leaf->seen = 0;
    c.send();
    // The event did climb: every widget saw it.
    EXPECT_EQ(leaf->seen, 1);
    EXPECT_EQ(middle->seen, 1);
    EXPECT_EQ(top->seen, 1);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].receiver, leaf);
    EXPECT_EQ(seen[0].type, c.type);
  }
  gCounted = QEvent::KeyPress;
}

// The leaf changes its cursor while it handles the key (Qt sends it a cursor change then), as
// the canvas does: the key's climb to the parents is still one event.
TEST_F(AppFilter, AnEventSentDuringTheClimbDoesNotSplitIt) {
  gCounted = QEvent::KeyRelease;
  filter = std::make_unique<velmio::AppEventFilter>([this](QObject* r, QEvent* e) {
    if (e->type() != gCounted || !r->isWidgetType()) return false;
    seen.push_back({r, e->type()});
    if (r == leaf) leaf->setCursor(leaf->cursor().shape() == Qt::CrossCursor ? Qt::ArrowCursor : Qt::CrossCursor);
    return false;
  });
  filter->Install();
  for (int round = 0; round < 2; ++round) {
    seen.clear();
    QKeyEvent e(QEvent::KeyRelease, Qt::Key_R, Qt::NoModifier);
    QCoreApplication::sendEvent(leaf, &e);
    ASSERT_EQ(seen.size(), 1u) << round;
    EXPECT_EQ(seen[0].receiver, leaf) << round;
    EXPECT_EQ(top->seen, round + 1) << round;
  }
  gCounted = QEvent::KeyPress;
}

TEST_F(AppFilter, ANewEventAtTheSameAddressIsANewEvent) {
  // Events made one after another in the same stack slot, to the same and to other widgets.
  for (QWidget* target : {static_cast<QWidget*>(leaf), static_cast<QWidget*>(leaf),
                          static_cast<QWidget*>(middle), static_cast<QWidget*>(top.get())}) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_W, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
  }
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].receiver, leaf);
  EXPECT_EQ(seen[1].receiver, leaf);
  EXPECT_EQ(seen[2].receiver, middle);
  EXPECT_EQ(seen[3].receiver, top.get());
}

TEST_F(AppFilter, ATrueHandlerSwallowsAndARemovedFilterSeesNothing) {
  swallow = true;
  QKeyEvent e(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier);
  QCoreApplication::sendEvent(leaf, &e);
  EXPECT_EQ(leaf->seen + middle->seen + top->seen, 0);
  EXPECT_EQ(seen.size(), 1u);
  swallow = false;
  const uint64_t calls = filter->Calls();
  filter->Remove();
  EXPECT_FALSE(filter->Installed());
  QKeyEvent f(QEvent::KeyPress, Qt::Key_E, Qt::NoModifier);
  QCoreApplication::sendEvent(leaf, &f);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(leaf->seen, 1);
  EXPECT_EQ(filter->Calls(), calls);
}

}  // namespace
