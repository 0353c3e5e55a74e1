/*
 * Turns SVG path text into cubic segments through CBezierPath and compares them with values worked
 * out by hand. The tests climb from the bottom: splitting text into tokens, classifying characters
 * and command letters, converting numbers, then reading whole paths and calling the command
 * members directly. Segments flattens a path into rows of eight doubles and Line builds the row
 * expected for a straight line, so a path can be compared with plain vector equality. Refused and
 * malformed text is covered too, including what remains in the path after a refusal.
 */
#include "kelm/base/math_svg.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "kelm/base/math_bezier_path.h"
#include "tests/support/requires.h"

namespace {

using kelm::CBezierPath;

// One segment as its eight control values: x0 y0 x1 y1 x2 y2 x3 y3.
using Seg = std::vector<double>;

// Pairs the x and y curves of the same index into one row, in path order. The comparison is exact,
// with no tolerance, and an empty path gives an empty list.
std::vector<Seg> Segments(const CBezierPath& p) {
  std::vector<Seg> out;
  for (int i = 0; i < p.Num(); ++i) {
    const kelm::CBezier* x = p.X(i);
    const kelm::CBezier* y = p.Y(i);
    out.push_back({x->p0, y->p0, x->p1, y->p1, x->p2, y->p2, x->p3, y->p3});
  }
  return out;
}

// A straight line is a cubic whose control points sit on its ends: Line(0, 0, 10, 5) is {0, 0, 0,
// 0, 10, 5, 10, 5}. The smooth commands depend on this, since they mirror the second control
// point.
Seg Line(double x0, double y0, double x1, double y1) { return {x0, y0, x0, y0, x1, y1, x1, y1}; }

// Numbers may touch without a separator: a minus sign or a second dot starts a new token. The
// letter e is a token of its own, so 1e-3 falls into three, which is why exponents are refused
// further down.
TEST(SvgTokens, SplitsNumbersAndLetters) {
  const struct {
    const char* data;
    std::vector<std::string> tokens;
  } cases[] = {
      {"-8.47-50.182", {"-8.47", "-50.182"}},
      {"10-5", {"10", "-5"}},
      {"1.2.3", {"1.2", ".3"}},
      {"-.5.5", {"-.5", ".5"}},
      {"M10,10L+5 6", {"M", "10", "10", "L", "5", "6"}},
      {"1e-3", {"1", "e", "-3"}},
      {"\t\n 7 ,, 8", {"7", "8"}},
      {"--5", {"-", "-5"}},
      {"z", {"z"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> tokens;
    CBezierPath::SVG_Parse(c.data, tokens);
    EXPECT_EQ(tokens, c.tokens) << c.data;
  }
  // A NUL ends the text.
  std::vector<std::string> tokens;
  // The length 11 counts the NUL and the five characters behind it. Without it the string would
  // end at the NUL before the parser saw it.
  CBezierPath::SVG_Parse(std::string("M 1 2\0L 3 4", 11), tokens);
  EXPECT_EQ(tokens, (std::vector<std::string>{"M", "1", "2"}));
}

TEST(SvgTokens, CharacterClassesAndCommands) {
  int dots = 0;
  EXPECT_TRUE(CBezierPath::IsNumber('7', false, dots));
  // The second argument decides whether a minus sign is accepted; a plus sign is refused even
  // then.
  EXPECT_TRUE(CBezierPath::IsNumber('-', true, dots));
  EXPECT_FALSE(CBezierPath::IsNumber('-', false, dots));
  EXPECT_FALSE(CBezierPath::IsNumber('+', true, dots));
  EXPECT_EQ(dots, 0);
  // The dot counter is passed by reference. The calls above leave it at 0 and this dot raises it
  // to 1, which lets a caller notice a second dot.
  EXPECT_TRUE(CBezierPath::IsNumber('.', false, dots));
  EXPECT_EQ(dots, 1);
  EXPECT_TRUE(CBezierPath::IsAlphabet('q'));
  EXPECT_TRUE(CBezierPath::IsAlphabet('Z'));
  EXPECT_FALSE(CBezierPath::IsAlphabet('5'));
  EXPECT_FALSE(CBezierPath::IsAlphabet('\xe9'));

  const struct {
    const char* token;
    CBezierPath::TSVGCommand command;
    bool relative;
  } cases[] = {
      {"M", CBezierPath::kSvgMove, false}, {"m", CBezierPath::kSvgMove, true},
      {"l", CBezierPath::kSvgLine, true},  {"H", CBezierPath::kSvgHLine, false},
      {"v", CBezierPath::kSvgVLine, true}, {"C", CBezierPath::kSvgCubic, false},
      {"s", CBezierPath::kSvgSmoothCubic, true}, {"Q", CBezierPath::kSvgQuad, false},
      {"t", CBezierPath::kSvgSmoothQuad, true},  {"Z", CBezierPath::kSvgClose, false},
      {"z", CBezierPath::kSvgClose, false},      {"A", CBezierPath::kSvgNone, false},
      {"a", CBezierPath::kSvgNone, false},       {"e", CBezierPath::kSvgNone, false},
  };
  for (const auto& c : cases) {
    CBezierPath::TSVGCommand cmd = CBezierPath::kSvgMove;
    // Both outputs start with values that differ from the expected ones, apart from the command of
    // the two move rows, so an output left unwritten shows up. For a refused letter the relative
    // flag is not checked.
    bool rel = !c.relative;
    EXPECT_EQ(CBezierPath::SVG_Command(c.token, cmd, rel), c.command != CBezierPath::kSvgNone) << c.token;
    EXPECT_EQ(cmd, c.command) << c.token;
    if (c.command != CBezierPath::kSvgNone) {
      EXPECT_EQ(rel, c.relative) << c.token;
    }
  }
}

TEST(SvgTokens, NumbersIgnoreTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  // The string is copied because a later setlocale call may overwrite the storage behind the
  // returned pointer.
  const std::string saved = old ? old : "C";
  // Without the locale (reported as missing) the checks still run under the C locale.
  const bool german = velmio::testing_deps::HaveGermanLocale();
  if (german) {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  }
  // German writes a decimal comma, so a conversion that follows the locale would stop at the dot
  // and give 0 here instead of 0.5.
  EXPECT_EQ(kelm::SvgTokenToDouble("0.5"), 0.5);
  EXPECT_EQ(kelm::SvgTokenToDouble("-.25"), -0.25);
  EXPECT_EQ(kelm::SvgTokenToDouble("12."), 12);
  EXPECT_EQ(kelm::SvgTokenToDouble("-"), 0);
  EXPECT_EQ(kelm::SvgTokenToDouble("."), 0);
  EXPECT_EQ(kelm::SvgTokenToDouble(""), 0);
  EXPECT_EQ(kelm::SvgTokenToDouble(std::string(400, '9')), 0);  // beyond a double
  CBezierPath p;
  EXPECT_TRUE(p.SVG_Path("M 0.5,1.25 L 2.75 3.5"));
  EXPECT_EQ(Segments(p), std::vector<Seg>{Line(0.5, 1.25, 2.75, 3.5)});
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  std::setlocale(LC_ALL, saved.c_str());
}

// Markers hold one value per segment, 1 where a subpath begins. Number pairs after a move draw
// lines, and a quadratic stores its single control point twice. For T after Q, the control (5, 5)
// mirrored about the current point (10, 0) gives (15, -5).
TEST(SvgPath, ReadsPathData) {
  const struct {
    const char* data;
    std::vector<Seg> segments;
    std::vector<int> markers;
  } cases[] = {
      {"M 0 0 L 10 5 L 0 10 L 3 5 Z",
       {Line(0, 0, 10, 5), Line(10, 5, 0, 10), Line(0, 10, 3, 5), Line(3, 5, 0, 0)},
       {1, 0, 0, 0}},
      {"M10 10 20 20", {Line(10, 10, 20, 20)}, {1}},
      {"m 10 10 20 20", {Line(10, 10, 30, 30)}, {1}},
      {"M0 0 L10-5", {Line(0, 0, 10, -5)}, {1}},
      {"M 0 0 Q 10 10 20 0", {{0, 0, 10, 10, 10, 10, 20, 0}}, {1}},
      {"M 0 0 Z", {Line(0, 0, 0, 0)}, {1}},
      // Reflection of a line's second control point (its end) is the current point itself.
      {"M 0 0 L 10 0 S 20 10 30 0", {Line(0, 0, 10, 0), {10, 0, 10, 0, 20, 10, 30, 0}}, {1, 0}},
      {"5 5 M 1 1", {}, {}},
      {"M 0 0 L 10 0 z 5 5 L 1 1", {Line(0, 0, 10, 0), Line(10, 0, 0, 0), Line(0, 0, 5, 5)}, {1, 0, 0}},
      // H and V, absolute and relative.
      {"M 1 2 H 5 v 3 h -2 V 0", {Line(1, 2, 5, 2), Line(5, 2, 5, 5), Line(5, 5, 3, 5), Line(3, 5, 3, 0)}, {1, 0, 0, 0}},
      // Smooth cubic after a cubic mirrors its second control point; smooth quadratic after a
      // quadratic mirrors the stored cubic control.
      {"M0 0C0 10 10 10 10 0S20 -10 20 0", {{0, 0, 0, 10, 10, 10, 10, 0}, {10, 0, 10, -10, 20, -10, 20, 0}}, {1, 0}},
      {"M0 0Q5 5 10 0T20 0", {{0, 0, 5, 5, 5, 5, 10, 0}, {10, 0, 15, -5, 15, -5, 20, 0}}, {1, 0}},
      {"M 0 0 t 4 0", {{0, 0, 0, 0, 0, 0, 4, 0}}, {1}},
      // Two subpaths; the second move is relative to where the first ended (after z: its start).
      {"M 0 0 L 4 0 L 4 4 z m 10 0 l 2 0", {Line(0, 0, 4, 0), Line(4, 0, 4, 4), Line(4, 4, 0, 0), Line(10, 0, 12, 0)}, {1, 0, 0, 1}},
      // Incomplete trailing numbers are dropped.
      {"M 0 0 L 1 1 2", {Line(0, 0, 1, 1)}, {1}},
  };
  for (const auto& c : cases) {
    CBezierPath p;
    p.AddL(99, 99);  // replaced by the reading
    EXPECT_TRUE(p.SVG_Path(c.data)) << c.data;
    EXPECT_EQ(Segments(p), c.segments) << c.data;
    EXPECT_EQ(p.Markers(), c.markers) << c.data;
  }
}

TEST(SvgPath, AsAnEditorWritesIt) {
  // Relative commands with implicit repeats, comma pairs, signs gluing numbers together.
  CBezierPath p;
  ASSERT_TRUE(p.SVG_Path(
      "m 10,10 c 5,0 10,5 10,10 0,5 -5,10 -10,10 -5,0 -10,-5 -10,-10 0,-5 5,-10 10,-10 z "
      "M 40,10 h 10 v 10 h -10 z m 5,2.5 -.5.5 .5.5z"));
  // The first subpath has four curves and a close, the second three lines and a close, the third
  // two lines and a close: 5 + 4 + 3 = 12.
  const std::vector<Seg> segs = Segments(p);
  ASSERT_EQ(segs.size(), 12u);
  EXPECT_EQ(segs[0], (Seg{10, 10, 15, 10, 20, 15, 20, 20}));
  EXPECT_EQ(segs[1], (Seg{20, 20, 20, 25, 15, 30, 10, 30}));
  EXPECT_EQ(segs[3], (Seg{0, 20, 0, 15, 5, 10, 10, 10}));
  EXPECT_EQ(segs[4], Line(10, 10, 10, 10));  // the close of a subpath already closed
  EXPECT_EQ(segs[5], Line(40, 10, 50, 10));
  EXPECT_EQ(segs[8], Line(40, 20, 40, 10));
  // m after z starts from the subpath start (40, 10); the pairs after it draw relative lines.
  EXPECT_EQ(segs[9], Line(45, 12.5, 44.5, 13));
  EXPECT_EQ(segs[10], Line(44.5, 13, 45, 13.5));
  EXPECT_EQ(segs[11], Line(45, 13.5, 45, 12.5));
  // Subpaths start at segments 0, 5 and 9.
  EXPECT_EQ(p.Markers(), (std::vector<int>{1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0}));
  EXPECT_TRUE(p.ManyPath());
}

TEST(SvgPath, RefusesArcsExponentsAndEmptyText) {
  const struct {
    const char* data;
    int segmentsKept;
  } cases[] = {
      {"M0 0 A 5 5 0 0 1 10 0", 0},
      {"M0 0 L 5 0 a 5 5 0 0 1 10 0", 1},
      {"M0 0 L 1e2 0", 0},
      {"M 0 0 L 10 1e-3", 1},  // 10 and 1 complete the line before the letter e stops it
      {"M 0 0 L 3 3 X", 1},
      {"", 0},
      {" , \t\n", 0},
  };
  for (const auto& c : cases) {
    CBezierPath p;
    EXPECT_FALSE(p.SVG_Path(c.data)) << c.data;
    // A refusal does not roll back: segments completed before the offending token stay in the
    // path. In "L 1e2 0" the e arrives when the line has just one number, so nothing is kept.
    EXPECT_EQ(p.Num(), c.segmentsKept) << c.data;
  }
}

TEST(SvgPath, MalformedTextNeverCrashes) {
  const char* cases[] = {"-", ".", "M", "M - . - .", "ZZZZ", "M 1 2 3 4 5 6 7 C", "--..--1..2",
                         "S 1 2 3 4 T 5 6", "M 1 1 z z z L", "\x01\x7f\xff M 1 1 L 2 2", "q0 0 0 0"};
  for (const char* data : cases) {
    CBezierPath p;
    // The result is ignored because this test asks just for finite coordinates, whether the text
    // is accepted or not.
    p.SVG_Path(data);
    for (int i = 0; i < p.Num(); ++i) {
      EXPECT_TRUE(std::isfinite(p.X(i)->p1) && std::isfinite(p.Y(i)->p3)) << data;
    }
  }
  // Random bytes from the path alphabet and beyond.
  std::mt19937 rng(17);
  const std::string alphabet = "MmLlHhVvCcSsQqTtZzAae0123456789.-+, \t";
  for (int round = 0; round < 2000; ++round) {
    std::string s;
    const int len = rng() % 40;
    for (int i = 0; i < len; ++i) s += (rng() % 8 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
    CBezierPath p;
    p.SVG_Path(s);
    std::vector<std::vector<kelm::CVector2<double>>> lists;
    // Exporting walks whatever path the random text left behind; no output is compared.
    p.ExportVertex(lists);
  }
}

// Capital members take absolute coordinates, small ones offsets from the current point. SVG_s
// mirrors (5, 2) about (5, 3) to (5, 4), and SVG_T mirrors (4, 6) about (5, 5) to (6, 4). The move
// adds no segment, so seven calls give six.
TEST(SvgPath, CommandMembers) {
  CBezierPath p;
  p.SVG_M(1, 1);
  p.SVG_l(2, 0);
  p.SVG_c(1, 0, 2, 1, 2, 2);
  p.SVG_s(0, 2, -2, 2);
  p.SVG_q(1, 1, 2, 0);
  p.SVG_T(10, 3);
  p.SVG_Z();
  const std::vector<Seg> segs = Segments(p);
  ASSERT_EQ(segs.size(), 6u);
  EXPECT_EQ(segs[0], Line(1, 1, 3, 1));
  EXPECT_EQ(segs[1], (Seg{3, 1, 4, 1, 5, 2, 5, 3}));
  EXPECT_EQ(segs[2], (Seg{5, 3, 5, 4, 5, 5, 3, 5}));
  EXPECT_EQ(segs[3], (Seg{3, 5, 4, 6, 4, 6, 5, 5}));
  EXPECT_EQ(segs[4], (Seg{5, 5, 6, 4, 6, 4, 10, 3}));
  EXPECT_EQ(segs[5], Line(10, 3, 1, 1));
  // S with no segment yet reflects about the current point.
  CBezierPath q;
  q.SVG_m(2, 3);
  q.SVG_S(5, 5, 6, 6);
  EXPECT_EQ(Segments(q)[0], (Seg{2, 3, 2, 3, 5, 5, 6, 6}));
}

}  // namespace
