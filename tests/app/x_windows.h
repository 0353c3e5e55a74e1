// The X server's own view of the program's windows, read with xwininfo and xdotool: for the
// window tests that check on a real server where windows are and how they stack.
#pragma once

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace app_test {

// A tool's standard output; empty when it did not end within ten seconds.
inline QString XToolOutput(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  return p.waitForFinished(10000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

inline QString XHex(qulonglong id) { return "0x" + QString::number(id, 16); }

inline bool XViewable(const QString& id) { return XToolOutput("xwininfo", {"-id", id}).contains("IsViewable"); }

// The child of the root that holds the window: the window itself without a window manager, the
// manager's frame around it under one.
inline QString XTopOf(const QString& id) {
  const QRegularExpression parentLine("Parent window id: (0x[0-9a-f]+)");
  const QRegularExpression rootLine("Root window id: (0x[0-9a-f]+)");
  QString at = id;
  for (int depth = 0; depth < 8; ++depth) {
    const QString tree = XToolOutput("xwininfo", {"-id", at, "-tree"});
    const QRegularExpressionMatch parent = parentLine.match(tree), root = rootLine.match(tree);
    if (!parent.hasMatch() || !root.hasMatch() || parent.captured(1) == root.captured(1)) return at;
    at = parent.captured(1);
  }
  return at;
}

// The root's children, top-most first (the order xwininfo lists them in).
inline QStringList XStack() {
  QStringList ids;
  const QRegularExpression line("^\\s+(0x[0-9a-f]+) ");
  for (const QString& l : XToolOutput("xwininfo", {"-root", "-children"}).split('\n')) {
    const QRegularExpressionMatch m = line.match(l);
    if (m.hasMatch()) ids.push_back(m.captured(1));
  }
  return ids;
}

// The windows titled exactly so, as xdotool finds them, mapped or not (decimal ids made hex).
inline QStringList XWindowsNamed(const QString& title) {
  QStringList ids;
  for (const QString& n : XToolOutput("xdotool", {"search", "--name", "^" + QRegularExpression::escape(title) + "$"})
                              .split('\n', Qt::SkipEmptyParts)) {
    ids.push_back(XHex(n.toULongLong()));
  }
  return ids;
}

// Those of them on screen.
inline QStringList XShownNamed(const QString& title) {
  QStringList shown;
  for (const QString& id : XWindowsNamed(title))
    if (XViewable(id)) shown.push_back(id);
  return shown;
}

}  // namespace app_test
