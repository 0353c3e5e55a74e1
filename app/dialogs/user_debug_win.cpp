/*
 * Shows pointer reports as text lines in a read-only box and copies them out again. AddStylus
 * formats a report with StylusLine and hands it to Add, which is the way into the box for
 * ready-made lines too. The box itself is the only store: Lines reads the text back from it, and
 * the copy button builds its text from Lines, so Clear also empties what a later copy can deliver.
 */
#include "app/dialogs/user_debug_win.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/dialog_controls.h"
#include "kelm/win/util_clipboard.h"

TFormUserDebug* FormUserDebug = nullptr;

namespace {

const char* PointerMessageName(uint64_t message) {
  switch (message) {
    case 0x0246: return "WM_POINTERDOWN";
    case 0x0245: return "WM_POINTERUPDATE";
    case 0x024A: return "WM_POINTERLEAVE";
    default: return "";
  }
}

const char* PointerTypeName(unsigned long type) {
  switch (type) {
    case 1: return "PT_POINTER";
    case 2: return "PT_TOUCH";
    case 3: return "PT_PEN";
    case 4: return "PT_MOUSE";
    case 5: return "PT_TOUCHPAD";
    default: return "";
  }
}

}  // namespace

TFormUserDebug::TFormUserDebug(QWidget* owner) : FormBase(owner, Qt::Tool | Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("User Debug"));
  auto* outer = new QVBoxLayout(this);
  Memo = new QPlainTextEdit(this);
  Memo->setObjectName(QStringLiteral("Memo"));
  Memo->setReadOnly(true);
  Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  outer->addWidget(Memo, 1);
  auto* buttons = new QHBoxLayout;
  ButtonClear = new QPushButton(QStringLiteral("Clear"), this);
  ButtonClear->setObjectName(QStringLiteral("ButtonClear"));
  ButtonCopy = new QPushButton(QStringLiteral("Copy to Clipboard"), this);
  ButtonCopy->setObjectName(QStringLiteral("ButtonCopy"));
  for (QPushButton* b : {ButtonClear, ButtonCopy}) {
    FitButtonToCaption(b);
    buttons->addWidget(b);
  }
  buttons->addStretch(1);
  outer->addLayout(buttons);
  resize(263, 372);
  QObject::connect(ButtonClear, &QPushButton::clicked, this, [this] { ButtonClearClick(); });
  QObject::connect(ButtonCopy, &QPushButton::clicked, this, [this] { ButtonCopyClick(); });
}

// Nothing is queued for a hidden window, so lines sent before it is shown do not turn up later.
void TFormUserDebug::Add(const std::string& line) {
  if (!isVisible()) return;
  Memo->appendPlainText(QString::fromUtf8(line.data(), qsizetype(line.size())));
}

// The separators are written even around an empty name, so the fields keep their order: an unknown
// message gives " 1 PT_PEN 512 [0]" with a leading space, and an unknown type leaves two spaces in
// a row.
std::string TFormUserDebug::StylusLine(uint64_t message, int id, unsigned long type, int pressure, int touches) {
  std::string line = PointerMessageName(message);
  line += ' ';
  line += std::to_string(id);
  line += ' ';
  line += PointerTypeName(type);
  line += ' ';
  line += std::to_string(pressure);
  line += " [";
  line += std::to_string(touches);
  line += ']';
  return line;
}

void TFormUserDebug::AddStylus(uint64_t message, int id, unsigned long type, int pressure, int touches) {
  Add(StylusLine(message, id, type, pressure, touches));
}

void TFormUserDebug::ButtonClearClick() { Memo->clear(); }

std::vector<std::string> TFormUserDebug::Lines() const {
  std::vector<std::string> lines;
  // Splitting an empty text would give one empty string; returning early makes a cleared log count
  // as no lines.
  if (Memo->document()->isEmpty()) return lines;
  for (const QString& l : Memo->toPlainText().split(QLatin1Char('\n'))) lines.push_back(l.toStdString());
  return lines;
}

void TFormUserDebug::ButtonCopyClick() {
  std::string text;
  for (const std::string& l : Lines()) {
    // Each line gets its own line feed, the last one too: lines a and b become "a\nb\n", and an
    // empty log gives an empty text.
    text += l;
    text += '\n';
  }
  kelm::SetClipboard(text);
}
