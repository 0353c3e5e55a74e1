// Files handed over by later starts while the program asks the user something. Opening one under
// an open question would run its open inside that question's loop: its windows would come up
// over a box that still waits for its answer, and the code that asked would go on with another
// document in front. So a hand-off waits while a modal window or one of our dialogs is open (or
// the caller says the input is held), and the waiting ones open one at a time, in the order they
// came, once nothing is asked any more; an open that itself asks something holds the next one
// back too. Each sender is answered after its own file's open returned.
//
// A termination request (the session ends) answers every waiting sender the same way: its file
// is not opened, and the sender is told the program is ending. Opening it into a program that
// is closing would run its open, and any question it asks, against the close that dismisses the
// questions; the close would then ask about the document, or drop it, moments later. The same
// answer goes to a file that comes while the close runs, and to those still waiting when the
// program ends any other way.
#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/single_instance.h"

class QTimer;

namespace shim {

class HandOffQueue : public QObject {
 public:
  using Open = std::function<void(uint32_t tag, const QByteArray& payload)>;
  // held: true while something besides a modal window keeps the user's input (may be empty).
  explicit HandOffQueue(Open open, std::function<bool()> held = {}, QObject* parent = nullptr);
  ~HandOffQueue() override;
  HandOffQueue(const HandOffQueue&) = delete;
  HandOffQueue& operator=(const HandOffQueue&) = delete;

  // Opens the hand-off now when nothing is asked and none waits before it, else queues it; the
  // reply follows its open.
  void Take(uint32_t tag, const QByteArray& payload, SingleInstance::Reply reply);
  // Hand-offs not yet opened.
  int Waiting() const { return int(waiting_.size()); }

  // The program is ending: every waiting hand-off, and every one taken until Resume(), is
  // answered that it was not opened. An open under way goes on and is answered when it returns.
  void End();
  // The end was called off (the close was refused): hand-offs open again.
  void Resume() { ending_ = false; }
  bool Ending() const { return ending_; }
  // A modal window is open, a dialog of ours runs, or the input is held.
  bool Asking() const;

  // How often waiting hand-offs look again whether they may open.
  static constexpr int kRetryMs = 50;

 private:
  struct Item {
    uint32_t tag = 0;
    QByteArray payload;
    SingleInstance::Reply reply;
  };
  void OpenWaiting();

  Open open_;
  std::function<bool()> held_;
  std::deque<Item> waiting_;
  bool opening_ = false;
  bool ending_ = false;
  QTimer* retry_ = nullptr;
};

}  // namespace shim
