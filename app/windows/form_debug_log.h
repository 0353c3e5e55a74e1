// The diagnostic log window: a small tool window on top that collects timing lines, the
// benchmark reports and three status lines. Hidden, every call that writes text returns after
// one visibility test, so timers and input handlers may call it freely. Showing it docks it at
// the frame's lower left and turns the benchmark counters on; hiding turns them off.
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/form_base.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TFormDebugLog : public shim::FormBase<QWidget> {
 public:
  explicit TFormDebugLog(QWidget* owner);

  void FormCreate(shim::TObject* Sender) override;
  void FormShow(shim::TObject* Sender) override;
  void FormHide(shim::TObject* Sender) override;
  void FormResize(shim::TObject* Sender) override;

  // Text arguments are UTF-8.
  // One line, while the window shows and "Add Log" is checked.
  void PushString(const std::string& text);
  // The text and an empty line after it, each gated as PushString.
  void PushStringCR(const std::string& text);
  // A batch of lines repainted once; pairs nest, the outermost end repaints.
  void PushStringBegin();
  void PushStringEnd();
  void ClearString();
  // Starts the clock EndProc reads (shown or not).
  void BeginProc();
  // label + the milliseconds since BeginProc + " [ms]", while the window shows ("Add Log" or
  // not); the start stays, so a second call measures from the same point.
  void EndProc(const std::string& label = std::string());
  // Status line 0, 1 or 2 while the window shows; other kinds do nothing.
  void UpdateLabel(int kind, const std::string& text);
  // The active document's pointer state on status line 1 ("NULL" without a document).
  void UpdateTouchLabel();
  // The filter preview's three timings on status line 0.
  void FilterPreviewLog(uint64_t work, uint64_t filter, uint64_t view);
  void Button1Click();

  // The status line texts and the log's lines as written (UTF-8), beside the controls.
  std::string Labels[3];
  std::vector<std::string> Lines;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  // Written by the frame's timer.
  QLabel* LabelEditID = nullptr;
  QPlainTextEdit* Memo = nullptr;
  QPushButton* Button1 = nullptr;
  QCheckBox* CheckBoxAdd = nullptr;

 private:
  void Append(const std::string& text);

  uint64_t startTick_ = 0;
  int batchDepth_ = 0;
};
extern TFormDebugLog* FormDebugLog;
