/*
 * Turns the text of SVG path data into segments of a CBezierPath. SVG_Path empties the path, has
 * SVG_Parse cut the string into one-letter command tokens and number tokens, then walks the
 * tokens, keeping the current command and a list of pending numbers. As soon as that list holds
 * enough operands, SVG_CheckNum passes them to the handler for the command and empties it. The
 * relative handlers add the current point (curX_, curY_) and end in the same SetM, AddL or AddC
 * calls as the absolute ones.
 */
#include "kelm/base/math_svg.h"

#include <charconv>
#include <system_error>

#include "kelm/base/math_bezier_path.h"

namespace kelm {

double SvgTokenToDouble(std::string_view token) {
  double v = 0;
  const char* end = token.data() + token.size();
  const auto res = std::from_chars(token.data(), end, v, std::chars_format::fixed);
  // Both tests are needed: from_chars succeeds on a valid prefix, so only the end pointer shows
  // that the whole token was a number.
  if (res.ec != std::errc() || res.ptr != end) return 0;
  return v;
}

bool CBezierPath::IsAlphabet(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The caller passes first while its token is still empty, so '-' can only open a number. Dots are
// counted here but limited by the caller.
bool CBezierPath::IsNumber(char c, bool first, int& dots) {
  if (c >= '0' && c <= '9') return true;
  if (c == '.') {
    ++dots;
    return true;
  }
  return c == '-' && first;
}

void CBezierPath::SVG_Parse(const std::string& data, std::vector<std::string>& tokens) {
  const size_t n = data.size();
  size_t i = 0;
  // A NUL inside the string ends the data, even when more characters follow.
  while (i < n && data[i] != '\0') {
    const char c = data[i];
    if (IsAlphabet(c)) {
      tokens.emplace_back(1, c);
      ++i;
    } else if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
      // A second dot ends the number and begins the next one: "1.2.3" is 1.2 and .3.
      std::string token;
      int dots = 0;
      // The character that stops this loop is left for the outer one, so "10-5" gives 10 and -5.
      // The outer test admits only characters that IsNumber takes as a first character, so every
      // pass consumes something and no token is empty; SVG_Path relies on that when it reads
      // token[0].
      while (i < n && data[i] != '\0') {
        int d = dots;
        if (!IsNumber(data[i], token.empty(), d) || d > 1) break;
        dots = d;
        token += data[i++];
      }
      tokens.push_back(std::move(token));
    } else {
      ++i;  // separators, '+', and anything else
    }
  }
}

bool CBezierPath::SVG_Command(const std::string& token, TSVGCommand& command, bool& relative) {
  command = kSvgNone;
  relative = false;
  if (token.size() != 1) return false;
  const char c = token[0];
  switch (c) {
    case 'M': case 'm': command = kSvgMove; break;
    case 'L': case 'l': command = kSvgLine; break;
    case 'H': case 'h': command = kSvgHLine; break;
    case 'V': case 'v': command = kSvgVLine; break;
    case 'C': case 'c': command = kSvgCubic; break;
    case 'S': case 's': command = kSvgSmoothCubic; break;
    case 'Q': case 'q': command = kSvgQuad; break;
    case 'T': case 't': command = kSvgSmoothQuad; break;
    case 'Z': case 'z': command = kSvgClose; break;
    default: return false;
  }
  // 'z' counts as absolute because closing takes no coordinates.
  relative = c >= 'a' && c <= 'z' && c != 'z';
  return true;
}

bool CBezierPath::SVG_CheckNum(TSVGCommand command, bool relative, std::vector<double>& v) {
  // Operands per command, indexed by the TSVGCommand value; the order here must follow the enum.
  static constexpr int kTaken[10] = {0, 2, 2, 1, 1, 6, 4, 4, 2, 0};
  if (command <= kSvgNone || command >= kSvgClose) return false;
  if (static_cast<int>(v.size()) < kTaken[command]) return false;
  switch (command) {
    case kSvgMove: relative ? SVG_m(v[0], v[1]) : SVG_M(v[0], v[1]); break;
    case kSvgLine: relative ? SVG_l(v[0], v[1]) : SVG_L(v[0], v[1]); break;
    case kSvgHLine: relative ? SVG_h(v[0]) : SVG_H(v[0]); break;
    case kSvgVLine: relative ? SVG_v(v[0]) : SVG_V(v[0]); break;
    case kSvgCubic:
      relative ? SVG_c(v[0], v[1], v[2], v[3], v[4], v[5]) : SVG_C(v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
    case kSvgSmoothCubic: relative ? SVG_s(v[0], v[1], v[2], v[3]) : SVG_S(v[0], v[1], v[2], v[3]); break;
    case kSvgQuad: relative ? SVG_q(v[0], v[1], v[2], v[3]) : SVG_Q(v[0], v[1], v[2], v[3]); break;
    case kSvgSmoothQuad: relative ? SVG_t(v[0], v[1]) : SVG_T(v[0], v[1]); break;
    default: return false;
  }
  // Emptying the list lets the same command run again on the numbers that follow, without a new
  // letter.
  v.clear();
  return true;
}

bool CBezierPath::SVG_Path(const std::string& data) {
  Clear();
  std::vector<std::string> tokens;
  SVG_Parse(data, tokens);
  if (tokens.empty()) return false;
  TSVGCommand command = kSvgNone;
  bool relative = false;
  std::vector<double> numbers;
  for (const std::string& token : tokens) {
    if (IsAlphabet(token[0])) {
      // An unknown letter ends the parse with false, but the segments added before it stay in the
      // path.
      if (!SVG_Command(token, command, relative)) return false;
      // Closing needs no operands, so it runs at its letter; SVG_CheckNum refuses it.
      if (command == kSvgClose) SVG_Z();
    } else {
      numbers.push_back(SvgTokenToDouble(token));
      // Further pairs after a move draw lines.
      if (SVG_CheckNum(command, relative, numbers) && command == kSvgMove) command = kSvgLine;
    }
  }
  return true;
}

// Mirrors the second control point of the last segment through the current point, for the smooth
// commands: with p2 at (8, 6) and the current point at (10, 10) it gives (12, 14). Without any
// segment it is the current point itself.
CVector2<double> CBezierPath::Reflection() const {
  if (x_.empty()) return {curX_, curY_};
  return {2 * curX_ - x_.back().p2, 2 * curY_ - y_.back().p2};
}

void CBezierPath::SVG_M(double x, double y) { SetM(x, y); }
void CBezierPath::SVG_m(double x, double y) { SetM(curX_ + x, curY_ + y); }
void CBezierPath::SVG_L(double x, double y) { AddL(x, y); }
void CBezierPath::SVG_l(double x, double y) { AddL(curX_ + x, curY_ + y); }
void CBezierPath::SVG_H(double x) { AddL(x, curY_); }
void CBezierPath::SVG_h(double x) { AddL(curX_ + x, curY_); }
void CBezierPath::SVG_V(double y) { AddL(curX_, y); }
void CBezierPath::SVG_v(double y) { AddL(curX_, curY_ + y); }

void CBezierPath::SVG_C(double x1, double y1, double x2, double y2, double x, double y) {
  AddC(x1, y1, x2, y2, x, y);
}

void CBezierPath::SVG_c(double x1, double y1, double x2, double y2, double x, double y) {
  // All three points are offsets from the point where the segment starts, not from one another.
  const double cx = curX_, cy = curY_;
  AddC(cx + x1, cy + y1, cx + x2, cy + y2, cx + x, cy + y);
}

void CBezierPath::SVG_S(double x2, double y2, double x, double y) {
  const CVector2<double> r = Reflection();
  AddC(r.x, r.y, x2, y2, x, y);
}

void CBezierPath::SVG_s(double x2, double y2, double x, double y) {
  const double cx = curX_, cy = curY_;
  SVG_S(cx + x2, cy + y2, cx + x, cy + y);
}

// Quadratics are stored with both cubic controls on the quadratic control point (not the
// exact two-thirds conversion); stored brush outlines were drawn that way.
void CBezierPath::SVG_Q(double x1, double y1, double x, double y) { AddC(x1, y1, x1, y1, x, y); }

void CBezierPath::SVG_q(double x1, double y1, double x, double y) {
  const double cx = curX_, cy = curY_;
  SVG_Q(cx + x1, cy + y1, cx + x, cy + y);
}

// Quadratics keep their single control point in both cubic controls, so the mirrored p2 is the
// next quadratic control point and again fills both places.
void CBezierPath::SVG_T(double x, double y) {
  const CVector2<double> r = Reflection();
  AddC(r.x, r.y, r.x, r.y, x, y);
}

void CBezierPath::SVG_t(double x, double y) { SVG_T(curX_ + x, curY_ + y); }

void CBezierPath::SVG_Z() { AddL(startX_, startY_); }

}  // namespace kelm
