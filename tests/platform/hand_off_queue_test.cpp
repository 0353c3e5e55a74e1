// Files handed over through the real channel while the program asks the user something: they
// wait, unanswered, while a modal window is open, a dialog of ours runs (its answer not yet back
// with the code that asked) or the input is held; then they open one at a time in the order they
// came, each sender answered only after its own open. An open that itself asks holds the next
// one back, and a sender that gives up while its file waits breaks nothing. When the program
// ends, every waiting sender hears that its file was not opened.
#include "platform/hand_off_queue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kelm/base/sys.h"
#include "platform/dialogs.h"
#include "qt_app.h"

namespace shim {
namespace {

// A later start on a thread of its own: it sends one path and waits for the answer, as long as
// the open takes unless given a limit on it.
class QueueSender {
 public:
  QueueSender(const QString& path, int takenMs, int openMs = -1) {
    thread_ = std::thread([this, path, takenMs, openMs] {
      handed_ = SingleInstance::Hand(path, takenMs, openMs);
      done_ = true;
    });
  }
  ~QueueSender() {
    if (thread_.joinable()) thread_.join();
  }
  QueueSender(const QueueSender&) = delete;
  QueueSender& operator=(const QueueSender&) = delete;
  bool Done() const { return done_; }
  bool Answered() const { return done_ && handed_ == SingleInstance::Handed::kOpened; }
  SingleInstance::Handed Handed() const { return handed_; }

 private:
  std::atomic<bool> done_{false};
  std::atomic<SingleInstance::Handed> handed_{SingleInstance::Handed::kNotTaken};
  std::thread thread_;
};

// Runs the event loop until the condition holds or the time is up; says whether it held.
bool QueuePumpUntil(const std::function<bool()>& condition, int ms = 20000) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

void QueuePumpFor(int ms) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class HandOffQueueChannel : public ::testing::Test {
 protected:
  void SetUp() override {
    velmio::TestApp();
    ASSERT_TRUE(dir_.isValid());
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    QFile::setPermissions(dir_.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", dir_.path().toUtf8());
    ASSERT_TRUE(first_.TryFirst());
    queue_ = std::make_unique<HandOffQueue>(
        [this](uint32_t, const QByteArray& payload) {
          const QString path = SingleInstance::PayloadPath(payload);
          opened_.push_back(path);
          if (onOpen_) onOpen_(path);
        },
        [this] { return held_; });
    ASSERT_TRUE(first_.Listen([this](uint32_t tag, const QByteArray& payload, const SingleInstance::Reply& reply) {
      queue_->Take(tag, payload, reply);
    }));
  }
  void TearDown() override {
    Dialogs::ClearScripts();
    qputenv("XDG_RUNTIME_DIR", saved_);
  }

  // Waits until the channel has taken the frames of this many senders, all waiting; false at once
  // when one opened instead.
  bool Arrived(int waiting) {
    QueuePumpUntil([this, waiting] { return queue_->Waiting() == waiting || !opened_.empty(); });
    return queue_->Waiting() == waiting && opened_.empty();
  }

  QTemporaryDir dir_;
  QByteArray saved_;
  SingleInstance first_;
  std::unique_ptr<HandOffQueue> queue_;
  std::vector<QString> opened_;
  std::function<void(const QString&)> onOpen_;
  bool held_ = false;
};

// Whatever asks the user, the file waits and its sender has no answer; once the question is gone
// the file opens and the sender is answered.
TEST_F(HandOffQueueChannel, AFileWaitsWhileTheUserIsAsked) {
  struct Case {
    const char* what;
    std::function<void(const std::function<void()>& whileAsked)> ask;
  };
  const Case cases[] = {
      {"a modal window",
       [](const std::function<void()>& whileAsked) {
         QDialog box;
         box.setWindowModality(Qt::ApplicationModal);
         box.show();
         whileAsked();
         box.hide();
       }},
      // A dialog of ours, its answer on its way back to the caller: no window is modal any more.
      {"a dialog still returning",
       [](const std::function<void()>& whileAsked) {
         Dialogs::Push([&whileAsked](DialogRequest&) {
           whileAsked();
           return int(kelm::NDialog::RESULT_OK);
         });
         Dialogs::Message(nullptr, QString(), QStringLiteral("asked"), kelm::NDialog::TYPE_WARNING,
                          kelm::NDialog::BUTTON_OK);
       }},
      {"the input held",
       [this](const std::function<void()>& whileAsked) {
         held_ = true;
         whileAsked();
         held_ = false;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    opened_.clear();
    const QString path = QString::fromStdWString(L"/w/\U0001F600 ") + QString::fromLatin1(c.what) + ".psd";
    std::unique_ptr<QueueSender> sender;
    c.ask([&] {
      sender = std::make_unique<QueueSender>(path, 20000);
      ASSERT_TRUE(Arrived(1));
      // Several of the queue's looks come and go.
      QueuePumpFor(HandOffQueue::kRetryMs * 6);
      EXPECT_TRUE(opened_.empty());
      EXPECT_FALSE(sender->Done()) << "answered before its file opened";
    });
    ASSERT_NE(sender, nullptr);
    ASSERT_TRUE(QueuePumpUntil([&sender] { return sender->Done(); }));
    EXPECT_TRUE(sender->Answered());
    EXPECT_EQ(opened_, std::vector<QString>{path});
    EXPECT_EQ(queue_->Waiting(), 0);
  }
  // Nothing asked: the file opens as soon as it arrives.
  opened_.clear();
  QueueSender now(QStringLiteral("/now.vlp"), 20000);
  ASSERT_TRUE(QueuePumpUntil([&now] { return now.Done(); }));
  EXPECT_TRUE(now.Answered());
  EXPECT_EQ(opened_, std::vector<QString>{QStringLiteral("/now.vlp")});
}

// Files that came during one box open in their order once it closes, one at a time: the box the
// first file's open shows, and the rest of that open, hold the others back (one more that comes
// meanwhile queues behind them), and each sender is answered after its own open only.
TEST_F(HandOffQueueChannel, WaitingFilesOpenInOrderEachAfterTheBoxBefore) {
  auto box = std::make_unique<QDialog>();
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
  QueueSender a(QStringLiteral("/a.psd"), 20000);
  ASSERT_TRUE(Arrived(1));
  QueueSender b(QStringLiteral("/b.psd"), 20000);
  ASSERT_TRUE(Arrived(2));
  QueueSender c(QStringLiteral("/c.vlp"), 20000);
  ASSERT_TRUE(Arrived(3));

  std::vector<std::string> seen;
  std::unique_ptr<QueueSender> d;
  onOpen_ = [&](const QString& path) {
    seen.push_back(path.toStdString() + (a.Done() ? " a answered" : "") + (b.Done() ? " b answered" : "") +
                   (c.Done() ? " c answered" : ""));
    if (path != QStringLiteral("/a.psd")) return;
    // The damaged file's own box, as the open shows it, and the messages the open still runs
    // after it: the next files wait through both.
    {
      QDialog own;
      own.setWindowModality(Qt::ApplicationModal);
      own.show();
      QueuePumpFor(HandOffQueue::kRetryMs * 6);
    }
    // One more start meanwhile: it queues behind the others.
    d = std::make_unique<QueueSender>(QStringLiteral("/d.vlp"), 20000);
    QueuePumpUntil([this] { return queue_->Waiting() == 3 || opened_.size() > 1; });
    QueuePumpFor(HandOffQueue::kRetryMs * 6);
    seen.push_back(opened_.size() == 1 ? "a's box closed" : "opened inside a's open");
  };
  QueuePumpFor(HandOffQueue::kRetryMs * 4);
  EXPECT_TRUE(opened_.empty());
  box->hide();
  ASSERT_TRUE(QueuePumpUntil([&] { return a.Done() && b.Done() && c.Done() && d != nullptr && d->Done(); }));
  EXPECT_TRUE(a.Answered() && b.Answered() && c.Answered() && d->Answered());
  EXPECT_EQ(opened_, (std::vector<QString>{"/a.psd", "/b.psd", "/c.vlp", "/d.vlp"}));
  // The answer is written when an open returns; the sender reads it a moment later.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], "/a.psd");
  EXPECT_EQ(seen[1], "a's box closed");
  EXPECT_EQ(seen[2].rfind("/b.psd", 0), 0u) << seen[2];
  EXPECT_EQ(seen[2].find("b answered"), std::string::npos) << seen[2];
  EXPECT_EQ(seen[3].find("c answered"), std::string::npos) << seen[3];
}

// A sender with a limit of its own on the open that gives up while its file waits leaves: the file still opens when the box closes,
// nothing answers into the closed connection, and the next start is taken as before.
TEST_F(HandOffQueueChannel, ASenderThatGivesUpWhileWaitingIsLetGo) {
  auto box = std::make_unique<QDialog>();
  box->setWindowModality(Qt::ApplicationModal);
  box->show();
  {
    QueueSender impatient(QStringLiteral("/late.psd"), 20000, 300);
    ASSERT_TRUE(Arrived(1));
    ASSERT_TRUE(QueuePumpUntil([&impatient] { return impatient.Done(); }));
    EXPECT_EQ(impatient.Handed(), SingleInstance::Handed::kGaveUp);
  }
  // Its end of the connection is gone before the open.
  QueuePumpFor(200);
  EXPECT_TRUE(opened_.empty());
  box.reset();
  ASSERT_TRUE(QueuePumpUntil([this] { return opened_.size() == 1; }));
  EXPECT_EQ(opened_[0], QStringLiteral("/late.psd"));
  QueueSender next(QStringLiteral("/next.vlp"), 20000);
  ASSERT_TRUE(QueuePumpUntil([&next] { return next.Done(); }));
  EXPECT_TRUE(next.Answered());
  EXPECT_EQ(opened_, (std::vector<QString>{"/late.psd", "/next.vlp"}));
}

// The end of the program while files wait: each waiting sender, and each that comes until the
// end is called off, hears that its file was not opened, and none opens, whatever closes the box
// afterwards; the file whose open is under way finishes and is answered as opened. Once the end
// is called off, files open again. The same several times running: the answer must not depend
// on when the queue's next look would have come.
TEST_F(HandOffQueueChannel, AtTheEndWaitingFilesAreAnsweredNotOpened) {
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    opened_.clear();
    auto box = std::make_unique<QDialog>();
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
    QueueSender a(QStringLiteral("/a.psd"), 20000);
    ASSERT_TRUE(Arrived(1));
    QueueSender b(QStringLiteral("/b.psd"), 20000);
    ASSERT_TRUE(Arrived(2));
    // The box goes in different ways relative to the end: before it, in the same pass, after it.
    if (round == 1) box->hide();
    queue_->End();
    if (round == 2) box->hide();
    EXPECT_EQ(queue_->Waiting(), 0);
    QueueSender c(QStringLiteral("/c.vlp"), 20000);
    ASSERT_TRUE(QueuePumpUntil([&] { return a.Done() && b.Done() && c.Done(); }));
    box.reset();
    QueuePumpFor(HandOffQueue::kRetryMs * 4);
    EXPECT_EQ(a.Handed(), SingleInstance::Handed::kEnding);
    EXPECT_EQ(b.Handed(), SingleInstance::Handed::kEnding);
    EXPECT_EQ(c.Handed(), SingleInstance::Handed::kEnding);
    EXPECT_TRUE(opened_.empty()) << opened_.front().toStdString();
    queue_->Resume();
    QueueSender d(QStringLiteral("/d.vlp"), 20000);
    ASSERT_TRUE(QueuePumpUntil([&d] { return d.Done(); }));
    EXPECT_TRUE(d.Answered());
    EXPECT_EQ(opened_, std::vector<QString>{QStringLiteral("/d.vlp")});
  }

  // The end comes while a file's own open asks something: that open goes on and is answered as
  // opened; the file behind it is not opened.
  opened_.clear();
  std::unique_ptr<QueueSender> behind;
  onOpen_ = [&](const QString& path) {
    if (path != QStringLiteral("/asks.psd")) return;
    QDialog own;
    own.setWindowModality(Qt::ApplicationModal);
    own.show();
    behind = std::make_unique<QueueSender>(QStringLiteral("/behind.vlp"), 20000);
    QueuePumpUntil([this] { return queue_->Waiting() == 1; });
    queue_->End();
  };
  QueueSender asks(QStringLiteral("/asks.psd"), 20000);
  ASSERT_TRUE(QueuePumpUntil([&] { return asks.Done() && behind != nullptr && behind->Done(); }));
  EXPECT_EQ(asks.Handed(), SingleInstance::Handed::kOpened);
  EXPECT_EQ(behind->Handed(), SingleInstance::Handed::kEnding);
  EXPECT_EQ(opened_, std::vector<QString>{QStringLiteral("/asks.psd")});

  // A queue that goes with files still waiting answers them the same.
  queue_->Resume();
  onOpen_ = nullptr;
  held_ = true;
  QueueSender last(QStringLiteral("/last.vlp"), 20000);
  ASSERT_TRUE(QueuePumpUntil([this] { return queue_->Waiting() == 1; }));
  queue_.reset();
  ASSERT_TRUE(QueuePumpUntil([&last] { return last.Done(); }));
  EXPECT_EQ(last.Handed(), SingleInstance::Handed::kEnding);
}

}  // namespace
}  // namespace shim
