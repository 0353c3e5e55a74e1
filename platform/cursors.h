// The canvas tool cursors, drawn by QPainter (no picture files): 65 cursors at fixed
// screen-cursor indexes 5..71 (59 and below 5 unused), each a 32 x 32 picture with its hot spot.
#pragma once

#include <QCursor>
#include <QPoint>

namespace kelm {

struct TScreenCursorName {
  int index;
  const char* name;
};
// The cursors in loading order.
extern const TScreenCursorName kScreenCursors[65];

// Puts every cursor of the table into the screen's cursor table; each is drawn when it is first
// asked for. Needs a QGuiApplication.
void LoadScreenCursors();
// The cursor at a screen-cursor index; the arrow for an index that holds none.
QCursor ScreenCursor(int index);
// Whether LoadScreenCursors put a cursor at the index.
bool ScreenCursorLoaded(int index);

// The pointer's screen position (GetCursorPos): QCursor::pos(), unless a test put its own
// source in (null restores it).
QPoint CursorPos();
void SetCursorPosSource(QPoint (*source)());

}  // namespace kelm
