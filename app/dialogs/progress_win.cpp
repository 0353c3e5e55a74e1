#include "app/dialogs/progress_win.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <climits>

#include "app/dialogs/progress_gate.h"
#include "app/frame/main_form.h"
#include "dizov/model/message_text.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/sys.h"

TFormProgress* FormProgress = nullptr;

namespace {

constexpr int kBarMax = 100;
constexpr int kElapsedMessage = 111;  // "%0 seconds elapsed"
constexpr uint64_t kShowAfterMs = 1000;

// A report's figure truncated toward zero, kept inside int whatever the double holds.
int TruncatedInt(double v) {
  if (!(v == v)) return 0;
  return int(std::clamp(std::trunc(v), double(INT_MIN), double(INT_MAX)));
}

std::wstring Elapsed(uint64_t seconds) {
  kelm::SParam(0, std::to_wstring(seconds));
  return kelm::S(kelm::TDizovString(kElapsedMessage));
}

}  // namespace

TFormProgress::TFormProgress(QWidget* owner)
    : FormBase(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QString::fromUtf8("処理中です..."));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 6, 0, 0);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(8, 0, 8, 0);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setRange(0, kBarMax);
  ProgressBar->setValue(0);
  ProgressBar->setTextVisible(false);
  BitBtnCancel = new QPushButton(QString::fromUtf8("中断"), this);
  BitBtnCancel->setObjectName(QStringLiteral("BitBtnCancel"));
  row->addWidget(ProgressBar, 1);
  row->addWidget(BitBtnCancel);
  layout->addLayout(row);
  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  layout->addWidget(StatusBar);
  resize(319, 56);
  // The click only marks the cancel: the operation learns of it at its next report.
  QObject::connect(BitBtnCancel, &QPushButton::clicked, this, [this] { Cancelled.Set(); });
}

void TFormProgress::FormCreate(shim::TObject*) { Cancelled.Clear(); }

void TFormProgress::Initialize() {
  StartTick = kelm::NTick();
  Cancelled.Clear();
}

void TFormProgress::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && BitBtnCancel->isEnabled()) {
    BitBtnCancel->click();
    event->accept();
    return;
  }
  FormBase::keyPressEvent(event);
}

int TFormProgress::BarPosition(const kelm::CCallbackInfo& info) {
  switch (info.kind) {
    case 0: return TruncatedInt(info.percent);
    case 1: {
      const int n = info.steps == 0 ? 1 : info.steps;
      return TruncatedInt(double(info.step) / n * 100.0);
    }
    case 2: return info.count % kBarMax;
    default: return -1;
  }
}

std::wstring TFormProgress::StatusText(const kelm::CCallbackInfo& info, uint64_t seconds) {
  switch (info.kind) {
    case 0:
      if (info.percent == 0) return {};
      return std::to_wstring(TruncatedInt(info.percent)) + L" % (" + Elapsed(seconds) + L")";
    case 1: {
      const int n = info.steps == 0 ? 1 : info.steps;
      return std::to_wstring(info.step) + L"/" + std::to_wstring(n) + L" (" + Elapsed(seconds) + L")";
    }
    case 2: return Elapsed(seconds);
    default: return {};
  }
}

bool TFormProgress::Report(const kelm::CCallbackInfo& info) {
  if (!Cancelled.OnOwnerThread()) return !Cancelled.IsSet();
  if (Cancelled.IsSet()) return false;
  const uint64_t now = kelm::NTick();
  const uint64_t elapsed = now > StartTick ? now - StartTick : 0;
  if (!isVisible() && elapsed > kShowAfterMs && !kelm::KeyDownOnProgress()) Present();
  // Qt's bar drops a value outside its range; the old toolkit's clamped it.
  if (info.kind >= 0 && info.kind <= 2) ProgressBar->setValue(std::clamp(BarPosition(info), 0, kBarMax));
  if (isVisible()) {
    const QString text = QString::fromStdWString(StatusText(info, elapsed / 1000));
    if (StatusBar->currentMessage() != text) StatusBar->showMessage(text);
    repaint();
    ProcessProgressMessages(this);
  }
  return true;
}

void TFormProgress::Present() {
  // Shown over the window the operation runs in, which keeps the activation otherwise: a window
  // system without a manager, or one whose focus follows the pointer, activates nothing itself.
  // The keyboard is taken only from a window of the program, never from another program's.
  QWidget* active = QApplication::activeWindow();
  if (active != this) returnTo_ = active;
  show();
  raise();
  if (active != nullptr) activateWindow();
}

void TFormProgress::Withdraw() {
  hide();
  QWidget* back = returnTo_.data();
  returnTo_ = nullptr;
  // Unless another window took the activation meanwhile (the user may click one once the
  // operation's input is released, not before).
  QWidget* active = QApplication::activeWindow();
  if (back != nullptr && back->isVisible() && (active == nullptr || active == this || active == back)) {
    back->activateWindow();
  }
}

bool VliProgress(kelm::CCallbackInfo info) {
  TFormProgress* form = FormProgress;
  return form == nullptr || form->Report(info);
}
