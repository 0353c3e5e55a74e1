/*
 * Draws the canvas tool cursors from their names and keeps them by index. LoadScreenCursors has to
 * run first: it fills the name table and drops cursors drawn earlier, after which ScreenCursor
 * draws each one at its first request and returns the stored copy from then on. A picture is built
 * from a crosshair at the hot spot, a glyph chosen by parts of the name and, for some names, a
 * small sign chosen by the name's ending. The pointer position at the end stands apart from this
 * and comes from Qt unless another source is set.
 */
#include "platform/cursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>
#include <cstring>
#include <optional>

namespace kelm {

// The index and not the place in the list picks the table slot, and it must stay below kTableSize.
// The names are more than labels: Glyph and Draw search them for parts and endings, so renaming an
// entry can change its picture.
const TScreenCursorName kScreenCursors[65] = {
    {5, "BRUSH"}, {24, "BRUSHDIS"}, {26, "BRUSHRULER"}, {6, "ERASER"}, {11, "BUCKET"},
    {8, "SELECT"}, {9, "SELECTPLUS"}, {10, "SELECTMINUS"}, {67, "SELECTAND"}, {12, "SELECTWAND"},
    {13, "SELECTWANDPLUS"}, {14, "SELECTWANDMINUS"}, {68, "SELECTWANDAND"}, {34, "SELECTROPE"},
    {35, "SELECTROPEPLUS"}, {36, "SELECTROPEMINUS"}, {69, "SELECTROPEAND"}, {37, "SELECTPOLYGON"},
    {38, "SELECTPOLYGONPLUS"}, {39, "SELECTPOLYGONMINUS"}, {70, "SELECTPOLYGONAND"}, {40, "SELECTELLIPSE"},
    {41, "SELECTELLIPSEPLUS"}, {42, "SELECTELLIPSEMINUS"}, {71, "SELECTELLIPSEAND"}, {15, "ZOOMIN"},
    {16, "ZOOMOUT"}, {17, "SPOIT"}, {18, "RULER"}, {19, "STAMP"}, {20, "STAMPGET"}, {21, "SELECTRANGE"},
    {22, "SELECTRANGEPLUS"}, {23, "SELECTRANGEMINUS"}, {25, "SELECTMOVE"}, {27, "GRADATION"}, {28, "BRUSHV"},
    {29, "MYCROSS"}, {30, "BRUSHSTR"}, {31, "MOVESELECT"}, {32, "MOVESELECTCOPY"}, {33, "LAYERACTIVE"},
    {43, "PATH"}, {44, "PATHMOVE"}, {45, "PATHPLUS"}, {46, "PATHMINUS"}, {47, "PATHWIDTH"}, {48, "PATH2"},
    {49, "PATHMOVE2"}, {50, "PATHPLUS2"}, {51, "PATHMINUS2"}, {52, "MOVE"}, {53, "ROT"}, {54, "PATHLR"},
    {55, "PATHUD"}, {56, "STAMPTEX"}, {57, "HANDMOVE"}, {58, "HANDROT"}, {60, "CLIP_ENABLE"},
    {61, "CLIP_DISABLE"}, {62, "MASK_ENABLE"}, {63, "MASK_DISABLE"}, {64, "LAYERLINK_ENABLE"},
    {65, "LAYERLINK_DISABLE"}, {66, "MOVELINK"},
};

namespace {

constexpr int kSize = 32;
// One more than 71, the highest index in kScreenCursors.
constexpr int kTableSize = 72;

// An empty optional marks a cursor that has not been drawn yet.
std::array<std::optional<QCursor>, kTableSize>& Table() {
  static std::array<std::optional<QCursor>, kTableSize> table;
  return table;
}

// The names loaded at each index: a cursor is drawn the first time it is asked for, since
// drawing all of them would cost every start several milliseconds.
std::array<const char*, kTableSize>& Names() {
  static std::array<const char*, kTableSize> names{};
  return names;
}

bool Has(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }
bool Ends(const char* name, const char* tail) {
  // The length test keeps name + n - t from pointing before the start of a name shorter than the
  // tail.
  const size_t n = std::strlen(name), t = std::strlen(tail);
  return n >= t && std::strcmp(name + n - t, tail) == 0;
}

// Every stroke is drawn twice, wide in white and then thin in black, so the cursor shows on any
// canvas colour.
void Outlined(QPainter& p, const QPainterPath& path) {
  // Without a brush closed shapes stay hollow, and the canvas shows through them.
  p.setBrush(Qt::NoBrush);
  // Width 3 under width 1 leaves a white rim of one pixel on each side of the black line. White
  // has to go first, or it would cover the black.
  p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
  p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPath(path);
}

// Four arms that stop 2 short of the centre, so the spot being pointed at stays visible. Cross(8,
// 8, 7) runs across from 1 to 6 and from 10 to 15.
QPainterPath Cross(double cx, double cy, double r) {
  QPainterPath path;
  path.moveTo(cx - r, cy);
  path.lineTo(cx - 2, cy);
  path.moveTo(cx + 2, cy);
  path.lineTo(cx + r, cy);
  path.moveTo(cx, cy - r);
  path.lineTo(cx, cy - 2);
  path.moveTo(cx, cy + 2);
  path.lineTo(cx, cy + r);
  return path;
}

// The tool's sign, drawn in the lower right quarter beside the hot spot at the upper left
// crosshair (8, 8), or centred for the crosshair-only and move cursors.
QPainterPath Glyph(const char* name) {
  // The first match wins and names contain one another, so the order of the tests matters:
  // BRUSHRULER has to meet RULER before BRUSH, and PATHMOVE has to meet PATH before MOVE. A name
  // that matches nothing, such as MYCROSS, gives an empty path and leaves the crosshair alone.
  QPainterPath g;
  if (Has(name, "ERASER")) {
    g.addRect(14, 16, 14, 9);
    g.moveTo(20, 16);
    g.lineTo(20, 25);
  } else if (Has(name, "BUCKET")) {
    g.moveTo(14, 18);
    g.lineTo(21, 12);
    g.lineTo(28, 19);
    g.lineTo(21, 26);
    g.closeSubpath();
  } else if (Has(name, "WAND")) {
    g.moveTo(14, 28);
    g.lineTo(26, 16);
    g.addEllipse(QPointF(26, 16), 2, 2);
  } else if (Has(name, "ROPE")) {
    g.moveTo(14, 20);
    g.cubicTo(14, 12, 28, 12, 28, 20);
    g.cubicTo(28, 26, 18, 26, 16, 22);
  } else if (Has(name, "POLYGON")) {
    g.moveTo(14, 26);
    g.lineTo(18, 14);
    g.lineTo(28, 18);
    g.lineTo(24, 28);
    g.closeSubpath();
  } else if (Has(name, "ELLIPSE")) {
    g.addEllipse(QRectF(14, 16, 14, 10));
  } else if (Has(name, "RANGE") || Ends(name, "SELECT") || Has(name, "SELECTPLUS") || Has(name, "SELECTMINUS") ||
             Has(name, "SELECTAND")) {
    // SELECT counts here just at the end of a name or with the listed suffixes, so SELECTMOVE goes
    // on to the MOVE branch.
    g.addRect(14, 15, 13, 11);
  } else if (Has(name, "ZOOM")) {
    g.addEllipse(QPointF(20, 20), 6, 6);
    g.moveTo(17, 20);
    g.lineTo(23, 20);
    // The level bar alone reads as a minus; the upright one makes it a plus for ZOOMIN.
    if (Has(name, "IN")) {
      g.moveTo(20, 17);
      g.lineTo(20, 23);
    }
  } else if (Has(name, "SPOIT")) {
    g.moveTo(14, 28);
    g.lineTo(24, 18);
    g.addEllipse(QPointF(26, 16), 3, 3);
  } else if (Has(name, "RULER")) {
    g.addRect(14, 18, 14, 6);
  } else if (Has(name, "STAMP")) {
    g.addRect(15, 22, 12, 5);
    g.addRect(19, 14, 4, 8);
  } else if (Has(name, "GRADATION")) {
    g.addRect(14, 16, 14, 10);
    g.moveTo(18, 16);
    g.lineTo(18, 26);
    g.moveTo(22, 16);
    g.lineTo(22, 26);
  } else if (Has(name, "PATH")) {
    g.addRect(18, 18, 6, 6);
    g.moveTo(14, 26);
    g.cubicTo(18, 14, 24, 30, 28, 16);
  } else if (Has(name, "HANDROT") || Ends(name, "ROT")) {
    // Moves to the start of the arc first, since arcTo would otherwise draw a line to it from the
    // current point. The sweep of 270 degrees leaves a quarter of the circle open.
    g.arcMoveTo(QRectF(14, 14, 14, 14), 30);
    g.arcTo(QRectF(14, 14, 14, 14), 30, 270);
  } else if (Has(name, "HAND") || Has(name, "MOVE")) {
    g.moveTo(21, 13);
    g.lineTo(21, 29);
    g.moveTo(13, 21);
    g.lineTo(29, 21);
  } else if (Has(name, "CLIP") || Has(name, "MASK") || Has(name, "LAYERLINK")) {
    g.addRect(14, 14, 10, 10);
    g.addRect(18, 18, 10, 10);
  } else if (Has(name, "LAYERACTIVE")) {
    g.addRect(14, 16, 14, 10);
  } else if (Has(name, "BRUSH")) {
    // This ring is centred on the hot spot, around the crosshair, and not beside it like the other
    // glyphs.
    g.addEllipse(QPointF(8, 8), 5, 5);
    g.moveTo(16, 26);
    g.lineTo(27, 15);
  }
  return g;
}

QCursor Draw(const char* name) {
  QPixmap pixmap(kSize, kSize);
  // A new QPixmap holds undefined pixels, so it is cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing, true);
  // Whole coordinates fall on pixel centres, so one-pixel lines stay solid black.
  p.translate(0.5, 0.5);
  Outlined(p, Cross(8, 8, 7));
  Outlined(p, Glyph(name));
  QPainterPath sign;
  // PLUS2 needs its own test because Ends compares the very end of the name: PATHPLUS2 does not
  // end in PLUS. The signs go in the upper right corner, clear of the crosshair.
  if (Ends(name, "PLUS") || Ends(name, "PLUS2") || Ends(name, "COPY")) {
    sign.moveTo(26, 4);
    sign.lineTo(26, 10);
    sign.moveTo(23, 7);
    sign.lineTo(29, 7);
  } else if (Ends(name, "MINUS") || Ends(name, "MINUS2")) {
    sign.moveTo(23, 7);
    sign.lineTo(29, 7);
  } else if (Ends(name, "AND")) {
    sign.addEllipse(QPointF(24, 7), 3, 3);
    sign.addEllipse(QPointF(27, 7), 3, 3);
  } else if (Ends(name, "DISABLE") || Ends(name, "DIS")) {
    sign.moveTo(23, 4);
    sign.lineTo(29, 10);
    sign.moveTo(29, 4);
    sign.lineTo(23, 10);
  }
  if (!sign.isEmpty()) Outlined(p, sign);
  // Painting has to be finished before the pixmap is handed to the cursor.
  p.end();
  return QCursor(pixmap, 8, 8);
}

}  // namespace

void LoadScreenCursors() {
  for (const TScreenCursorName& c : kScreenCursors) {
    Names()[size_t(c.index)] = c.name;
    // Dropping the drawn cursor lets a repeated call start over; the next request draws it again.
    Table()[size_t(c.index)].reset();
  }
}

QCursor ScreenCursor(int index) {
  // This also checks the range, so the table accesses below stay in bounds.
  if (!ScreenCursorLoaded(index)) return QCursor(Qt::ArrowCursor);
  std::optional<QCursor>& cursor = Table()[size_t(index)];
  if (!cursor) cursor = Draw(Names()[size_t(index)]);
  return *cursor;
}

// The range tests stand first, so Names() is never indexed with a value outside the table.
bool ScreenCursorLoaded(int index) { return index >= 0 && index < kTableSize && Names()[size_t(index)] != nullptr; }

namespace {
QPoint (*g_cursorPosSource)() = nullptr;
}  // namespace

QPoint CursorPos() { return g_cursorPosSource != nullptr ? g_cursorPosSource() : QCursor::pos(); }

void SetCursorPosSource(QPoint (*source)()) { g_cursorPosSource = source; }

}  // namespace kelm
