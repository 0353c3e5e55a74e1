#include "app/dev/memo_lines.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>

void AppendMemoLine(QPlainTextEdit* memo, std::vector<std::string>& lines, const std::string& text) {
  const QString q = QString::fromStdString(text);
  // The first line fills the document's one block; every later one opens a block of its own
  // (appendPlainText would fill an empty first block, losing a leading empty line).
  if (lines.empty()) {
    memo->setPlainText(q);
  } else {
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    end.insertBlock();
    end.insertText(q);
  }
  lines.push_back(text);
  memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
}
