// The 76 functions a brush script draws and asks with. None raises a Lua error: missing or wrong
// arguments read as 0. Every number that becomes a C integer, a coordinate or a size is checked
// first: not-a-number and infinities refuse the drawing, the rest is held near the layer.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dizov/brush/brush_engine.h"
#include "dizov/brush/brush_lua_sandbox.h"
#include "dizov/brush/brush_program.h"
#include "dizov/brush/brush_script_state.h"
#include "kelm/base/math_shape.h"
#include "kelm/base/numeric.h"
#include "kelm/base/random.h"
#include "kelm/base/sys.h"
#include "kelm/pixel/pixel_blend.h"

namespace kelm {

namespace {

using Points = std::vector<CVector2<double>>;

// The n arguments of a function, read from the top of the stack: the last given is the last
// parameter, and missing leading ones read 0.
class Args {
 public:
  // The stack top is taken once, here, so an Args must be built before the function pushes its
  // first result. Pushes made later then do not shift which slots Num and Text read.
  Args(lua_State* L, int n) : L_(L), n_(n), top_(lua_gettop(L)) {}
  double Num(int i) const {
    // Counted back from the top. With n = 2 and one value given, top is 1: i = 0 lands on index 0
    // and reads 0, i = 1 lands on index 1, the given value. With three values given, the slots are
    // 2 and 3 and the first value is ignored.
    const int index = top_ - n_ + 1 + i;
    return index >= 1 ? lua_tonumber(L_, index) : 0.0;
  }
  // An integer argument for a count or a value: NaN reads 0, the rest truncated and held in
  // the 32-bit range.
  int Int(int i) const { return LuaToIntClamped(Num(i), INT32_MIN, INT32_MAX); }
  // The bytes are copied with their length, so zeros inside the text survive and the result does
  // not depend on the value staying on the Lua stack. A value that is neither string nor number
  // gives an empty text.
  std::string Text(int i) const {
    const int index = top_ - n_ + 1 + i;
    if (index < 1) return std::string();
    size_t len = 0;
    const char* s = lua_tolstring(L_, index, &len);
    return s != nullptr ? std::string(s, len) : std::string();
  }
  // Opaque colour from three integers, low 8 bits each.
  TBpp32 Color(int i) const {
    // Masked, not clamped: 256 becomes 0, 300 becomes 44 and -1 becomes 255. The three bytes are
    // then packed below a full alpha, so (255, 128, 0) gives 0xFFFF8000.
    const uint32_t r = uint32_t(Int(i)) & 0xFF, g = uint32_t(Int(i + 1)) & 0xFF,
                   b = uint32_t(Int(i + 2)) & 0xFF;
    return TBpp32::FromValue(0xFF000000u + r * 65536 + g * 256 + b);
  }
  // Wraps like the colour parts: 255 is the largest value and 256 reads as 0.
  int Opacity(int i) const { return Int(i) & 0xFF; }

 private:
  lua_State* L_;
  int n_;
  int top_;
};

// Null while no brush is current. The functions below test for that and then return default values
// or draw nothing.
CDizovBrush* Brush() { return CDizovBrushProgram::CurrentBrush(); }

// How far a coordinate may reach: the layer's larger side plus the margin.
double Reach(const CDizovBrush* b) {
  return double(std::max(b->DestWidth(), b->DestHeight())) + CDizovBrushProgram::kCoordMargin;
}

// Tested before std::clamp, which returns a NaN unchanged and would quietly turn an infinity into
// the edge value.
bool Finite(std::initializer_list<double> v) {
  return std::all_of(v.begin(), v.end(), [](double d) { return std::isfinite(d); });
}

// Pushes in order, so the first number is the script's first result. The count returned is what
// Lua needs from a C function to know how many results to take.
int PushNumbers(lua_State* L, std::initializer_list<double> v) {
  for (double d : v) lua_pushnumber(L, d);
  return int(v.size());
}

int PushRgb(lua_State* L, TBpp32 c) {
  lua_pushinteger(L, c.r);
  lua_pushinteger(L, c.g);
  lua_pushinteger(L, c.b);
  return 3;
}

// K counts from 0 while the script names count from 1: bs_param1 is bs_param<0> and bs_param10 is
// bs_param<9>.
template <int K>
int bs_param(lua_State* L) {
  CDizovBrush* b = Brush();
  lua_pushinteger(L, b != nullptr ? b->ProgramParam().param[K] : 0);
  return 1;
}

int bs_setmode(lua_State* L) {
  CDizovBrushScriptState::SetMode(Args(L, 1).Int(0));
  return 0;
}

int bs_setguide(lua_State* L) {
  CDizovBrushProgram::SetGuideMode(Args(L, 1).Int(0));
  return 0;
}

int bs_setinterval(lua_State* L) {
  double v = Args(L, 1).Num(0);
  // A NaN would pass through the clamp, so it becomes 0 first and ends, like a missing argument,
  // at the lower bound 0.01.
  if (std::isnan(v)) v = 0;
  CDizovBrushScriptState::SetInterval(std::clamp(v, 0.01, 1.0));
  return 0;
}

int bs_preview(lua_State* L) {
  lua_pushboolean(L, CDizovBrushProgram::PreviewFlag());
  return 1;
}

int bs_lang(lua_State* L) {
  const std::string lang = CDizovBrushProgram::ScriptLanguage();
  lua_pushstring(L, lang.empty() ? "en" : lang.c_str());
  return 1;
}

// Shared body of the plain number getters. f runs only when a brush is current, so the lambdas may
// use their reference freely; without a brush the script gets 0.
template <class F>
int PushBrushNumber(lua_State* L, F f) {
  CDizovBrush* b = Brush();
  lua_pushnumber(L, b != nullptr ? double(f(*b)) : 0.0);
  return 1;
}

int bs_canvas_width(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.CanvasWidth(); });
}
int bs_canvas_height(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.CanvasHeight(); });
}
int bs_canvas_dpi(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.CanvasDpi(); });
}
int bs_canvas_angle(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.CanvasAngle(); });
}
int bs_canvas_zoom(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.CanvasZoom(); });
}
int bs_width(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.ProgramParam().width; });
}
int bs_width_max(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.ProgramParam().widthMax; });
}
int bs_width_min(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.ProgramParam().widthMin; });
}
int bs_opacity(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.ProgramParam().opacity; });
}

int bs_distance(lua_State* L) {
  const Args a(L, 2);
  const double s = a.Num(0) * a.Num(0) + a.Num(1) * a.Num(1);
  // A NaN sum fails the comparison and gives 0, so the root is taken of positive sums only. (3, 4)
  // gives 25 and then 5.
  lua_pushnumber(L, s > 0 ? std::sqrt(s) : 0.0);
  return 1;
}

int bs_atan(lua_State* L) {
  const Args a(L, 2);
  // The arguments are swapped on the way: Atan3 gets the script's second value first. A call with
  // a single value supplies that second one, since missing leading arguments read 0.
  lua_pushnumber(L, Atan3(a.Num(1), a.Num(0)));
  return 1;
}

// Turns (x, y) about the origin by t radians: (1, 0) with t = pi / 2 gives (0, 1), apart from
// rounding. To turn about another point, the script has to subtract it before and add it after.
int bs_rotate(lua_State* L) {
  const Args a(L, 3);
  const double x = a.Num(0), y = a.Num(1), t = a.Num(2);
  const double c = std::cos(t), s = std::sin(t);
  return PushNumbers(L, {x * c - y * s, x * s + y * c});
}

int bs_srand(lua_State* L) {
  const double v = Args(L, 1).Num(0);
  // The seed is truncated to a 32-bit integer, so 1.2 and 1.9 start the same sequence. Widening
  // through int64_t keeps the sign: -1 becomes a seed with all 64 bits set.
  NRandSeed(uint64_t(int64_t(LuaToIntClamped(v, INT32_MIN, INT32_MAX))));
  return 0;
}

int bs_rand(lua_State* L) {
  lua_pushinteger(L, NRand());
  return 1;
}

int bs_grand(lua_State* L) {
  const Args a(L, 2);
  lua_pushnumber(L, GRand(a.Num(0), a.Num(1)));
  return 1;
}

int bs_ms(lua_State* L) {
  lua_pushnumber(L, double(NTick()));
  return 1;
}

int bs_count(lua_State* L) {
  lua_pushinteger(L, CDizovBrushScriptState::Counter());
  return 1;
}

int bs_base(lua_State* L) {
  CDizovBrush* b = Brush();
  if (b == nullptr) return PushNumbers(L, {-1, -1});
  const CVector2<double> base = b->ProgramParam().base;
  // (-1, -1) marks a missing base and has to be tested before the layer offset is taken off. With
  // an offset of (10, 20) the mark would otherwise reach the script as (-11, -21), which looks
  // like a real point.
  if (base.x == -1 && base.y == -1) return PushNumbers(L, {-1, -1});
  return PushNumbers(L, {base.x - b->LayerOfsX(), base.y - b->LayerOfsY()});
}

int bs_dir(lua_State* L) {
  CDizovBrush* b = Brush();
  if (b == nullptr) return PushNumbers(L, {0, 0});
  return PushNumbers(L, {b->ProgramParam().dir.x, b->ProgramParam().dir.y});
}

int bs_normal(lua_State* L) {
  CDizovBrush* b = Brush();
  if (b == nullptr) return PushNumbers(L, {0, 0});
  return PushNumbers(L, {b->ProgramParam().normal.x, b->ProgramParam().normal.y});
}

int bs_fore(lua_State* L) {
  CDizovBrush* b = Brush();
  return PushRgb(L, b != nullptr ? b->ProgramParam().fore : TBpp32{});
}

int bs_bg(lua_State* L) {
  CDizovBrush* b = Brush();
  return PushRgb(L, b != nullptr ? b->ProgramParam().bg : TBpp32{});
}

int bs_forebg(lua_State* L) {
  CDizovBrush* b = Brush();
  if (b == nullptr) return PushRgb(L, TBpp32{});
  const double t = Args(L, 1).Num(0);
  // The script's fraction becomes an opacity from 0 to 255, truncated and held in range: 0.5 gives
  // 127, 1.5 gives 255. It weighs the foreground set over c, a copy of the background, so the
  // brush's own colours stay as they are.
  const int o = LuaToIntClamped(t * 255, 0, 255);
  TBpp32 c = b->ProgramParam().bg;
  const TBpp32 f = b->ProgramParam().fore;
  PixelSet(&c, &f, static_cast<unsigned char>(o));
  return PushRgb(L, c);
}

// x, y of a reading function as integers; false for values that name no pixel.
bool PixelArgs(const Args& a, int first, int* x, int* y) {
  // Checked conversion refuses a value outside the range instead of moving it, so a far-off
  // coordinate is not answered with the colour of some other pixel. When x fails, y is not
  // converted, and the callers use neither.
  return LuaToIntChecked(a.Num(first), INT32_MIN, INT32_MAX, x) &&
         LuaToIntChecked(a.Num(first + 1), INT32_MIN, INT32_MAX, y);
}

int PushRgba(lua_State* L, TBpp32 c) {
  PushRgb(L, c);
  lua_pushinteger(L, c.a);
  return 4;
}

int bs_pixel_get(lua_State* L) {
  CDizovBrush* b = Brush();
  int x = 0, y = 0;
  if (b == nullptr || !PixelArgs(Args(L, 2), 0, &x, &y)) return PushRgba(L, TBpp32{});
  return PushRgba(L, CDizovBrushProgram::ProgPixelGet(b, x, y));
}

int bs_pixel_get_alpha(lua_State* L) {
  CDizovBrush* b = Brush();
  int x = 0, y = 0;
  const bool ok = b != nullptr && PixelArgs(Args(L, 2), 0, &x, &y);
  lua_pushinteger(L, ok ? CDizovBrushProgram::ProgPixelGetAlpha(b, x, y) : 0);
  return 1;
}

int bs_pixel_get_layer(lua_State* L) {
  CDizovBrush* b = Brush();
  const Args a(L, 3);
  int x = 0, y = 0, ofs = 0;
  // The null test comes first and ends the condition early. The layer offset is checked as
  // strictly as the coordinates, and one bad value gives the default colour.
  if (b == nullptr || !PixelArgs(a, 0, &x, &y) ||
      !LuaToIntChecked(a.Num(2), INT32_MIN, INT32_MAX, &ofs)) {
    return PushRgba(L, TBpp32{});
  }
  return PushRgba(L, CDizovBrushProgram::ProgPixelGetLayer(b, x, y, ofs));
}

int bs_pixel_set(lua_State* L) {
  CDizovBrush* b = Brush();
  const Args a(L, 6);
  int x = 0, y = 0;
  if (b == nullptr) return 0;
  // Reach reads the brush, so this stays below the null test. A pixel beyond the reach is dropped
  // here, where bs_rect clamps: clamped single pixels would pile up on the border.
  const int64_t reach = int64_t(Reach(b));
  if (!LuaToIntChecked(a.Num(0), -reach, reach, &x) ||
      !LuaToIntChecked(a.Num(1), -reach, reach, &y)) {
    return 0;
  }
  CDizovBrushProgram::ProgPixelSet(b, x, y, a.Color(2), a.Opacity(5));
  return 0;
}

int bs_rect(lua_State* L) {
  CDizovBrush* b = Brush();
  const Args a(L, 8);
  if (b == nullptr || !Finite({a.Num(0), a.Num(1), a.Num(2), a.Num(3)})) return 0;
  const int64_t reach = int64_t(Reach(b));
  const int x = LuaToIntClamped(a.Num(0), -reach, reach);
  const int y = LuaToIntClamped(a.Num(1), -reach, reach);
  // A size may be twice the reach, so that a rectangle starting at -reach can still extend to
  // +reach. With x = -1e9 and w = 2e9 the held values run from -reach to +reach and still cover
  // the layer. Negative sizes are passed on as negative.
  const int w = LuaToIntClamped(a.Num(2), -2 * reach, 2 * reach);
  const int h = LuaToIntClamped(a.Num(3), -2 * reach, 2 * reach);
  CDizovBrushProgram::ProgRect(b, x, y, w, h, a.Color(4), a.Opacity(7));
  return 0;
}

int bs_ellipse(lua_State* L) {
  CDizovBrush* b = Brush();
  const Args a(L, 9);
  double cx = a.Num(0), cy = a.Num(1), w = a.Num(2), h = a.Num(3);
  const double angle = a.Num(4);
  if (b == nullptr || !Finite({cx, cy, w, h, angle})) return 0;
  const double reach = Reach(b);
  cx = std::clamp(cx, -reach, reach);
  cy = std::clamp(cy, -reach, reach);
  w = std::clamp(w, -2 * reach, 2 * reach);
  h = std::clamp(h, -2 * reach, 2 * reach);
  const TBpp32 color = a.Color(5);
  const int opacity = a.Opacity(8);
  // Equal sides make a circle, for which the angle has no effect, and ProgCircle takes the radius,
  // half the width. 100 by 100 is drawn with radius 50; 100 by 60, or a circle of 2400, goes
  // through a polygon outline. The comparison uses the clamped sizes.
  if (w == h && w <= 2000) {
    CDizovBrushProgram::ProgCircle(b, cx, cy, w / 2, color, opacity, true, 1.0);
  } else {
    CShape shape;
    shape.Ellipse(cx, cy, w, h, angle);
    CDizovBrushProgram::ProgPolygon(b, shape.vertices, color, opacity);
  }
  return 0;
}

// The script passes a diameter, which is halved before it becomes an integer: 5 gives radius 2. A
// diameter of -10 is refused. The int returned serves as a truth value, and on 0 some outputs may
// not have been set.
int CircleAverageArgs(lua_State* L, int* x, int* y, int* r) {
  const Args a(L, 3);
  return LuaToIntChecked(a.Num(0), INT32_MIN, INT32_MAX, x) &&
         LuaToIntChecked(a.Num(1), INT32_MIN, INT32_MAX, y) &&
         LuaToIntChecked(a.Num(2) / 2, 0, INT32_MAX, r);
}

int bs_circle_average(lua_State* L) {
  CDizovBrush* b = Brush();
  // Preset to zeros, so a refused call still returns four numbers to the script.
  int x = 0, y = 0, r = 0, v[4] = {0, 0, 0, 0};
  if (b != nullptr && CircleAverageArgs(L, &x, &y, &r)) {
    CDizovBrushProgram::ProgCircleAverage(b, x, y, r, v);
  }
  for (int c : v) lua_pushinteger(L, c);
  return 4;
}

int bs_circle_average_f(lua_State* L) {
  CDizovBrush* b = Brush();
  int x = 0, y = 0, r = 0;
  double v[4] = {0, 0, 0, 0};
  if (b != nullptr && CircleAverageArgs(L, &x, &y, &r)) {
    CDizovBrushProgram::ProgCircleAverageF(b, x, y, r, v);
  }
  for (double c : v) lua_pushnumber(L, c);
  return 4;
}

int bs_rect_average(lua_State*) { return 0; }

// Points into the current brush's parameters, so the points outlast a single call and gather until
// bs_fill or bs_polygon_clear empties them. A non-null result also means that Brush() is not null,
// which bs_polygon relies on when it calls Reach.
Points* Polygon() {
  CDizovBrush* b = Brush();
  return b != nullptr ? &b->ProgramParam().polygon : nullptr;
}

int bs_polygon(lua_State* L) {
  Points* poly = Polygon();
  const Args a(L, 2);
  if (poly == nullptr || !Finite({a.Num(0), a.Num(1)})) return 0;
  // Points past the limit are dropped without telling the script; those already stored remain.
  if (poly->size() >= CDizovBrushProgram::kPolygonMax) return 0;
  const double reach = Reach(Brush());
  poly->emplace_back(std::clamp(a.Num(0), -reach, reach), std::clamp(a.Num(1), -reach, reach));
  return 0;
}

int bs_polygon_move(lua_State* L) {
  Points* poly = Polygon();
  const Args a(L, 2);
  if (poly == nullptr || !Finite({a.Num(0), a.Num(1)})) return 0;
  for (auto& p : *poly) {
    p.x += a.Num(0);
    p.y += a.Num(1);
  }
  return 0;
}

int bs_polygon_move_center(lua_State*) {
  Points* poly = Polygon();
  // An empty polygon has to leave here, as the mean below divides by the number of points.
  if (poly == nullptr || poly->empty()) return 0;
  double sx = 0, sy = 0;
  for (const auto& p : *poly) {
    sx += p.x;
    sy += p.y;
  }
  // The centre is the mean of the vertices, not of the area, so a side with many points pulls it
  // over. For (0, 0), (4, 0), (4, 2), (0, 2) it is (2, 1). The sum is finished before the second
  // loop moves anything.
  sx /= double(poly->size());
  sy /= double(poly->size());
  for (auto& p : *poly) {
    p.x -= sx;
    p.y -= sy;
  }
  return 0;
}

int bs_polygon_rotate(lua_State* L) {
  Points* poly = Polygon();
  const double t = Args(L, 1).Num(0);
  if (poly == nullptr || !std::isfinite(t)) return 0;
  const double c = std::cos(t), s = std::sin(t);
  // Both new coordinates are computed from the old pair before the assignment. Writing p.x first
  // would feed the turned x into y. The centre is the origin, so a script calls
  // bs_polygon_move_center first to turn a shape in place.
  for (auto& p : *poly) p = {p.x * c - p.y * s, p.x * s + p.y * c};
  return 0;
}

int bs_polygon_mul(lua_State* L) {
  Points* poly = Polygon();
  const Args a(L, 2);
  if (poly == nullptr || !Finite({a.Num(0), a.Num(1)})) return 0;
  // Scales about the origin, so a shape away from it also shifts. A negative factor mirrors, and 0
  // flattens the polygon onto an axis.
  for (auto& p : *poly) {
    p.x *= a.Num(0);
    p.y *= a.Num(1);
  }
  return 0;
}

int bs_polygon_region(lua_State* L) {
  Points* poly = Polygon();
  FRECT r;
  if (poly != nullptr) {
    for (const auto& p : *poly) r.Add(p.x, p.y);
  }
  // The negative size tells the script that there is no region, as opposed to one lying at (0, 0).
  if (r.IsNull()) return PushNumbers(L, {0, 0, -1, -1});
  return PushNumbers(L, {r.x, r.y, r.width, r.height});
}

int bs_polygon_clear(lua_State*) {
  if (Points* poly = Polygon()) poly->clear();
  return 0;
}

// Like Polygon(), points into the current brush, so the path builds up over several calls until
// bs_fill, bs_bezier_clear or bs_bezier_begin empties it.
CBezierPath* Bezier() {
  CDizovBrush* b = Brush();
  return b != nullptr ? &b->ProgramParam().bezier : nullptr;
}

// n coordinates of a path function, held near the layer; false when one is not finite.
template <int N>
bool PathArgs(lua_State* L, double (&v)[N]) {
  const Args a(L, N);
  const double reach = Brush() != nullptr ? Reach(Brush()) : 0;
  for (int i = 0; i < N; ++i) {
    v[i] = a.Num(i);
    if (!std::isfinite(v[i])) return false;
    v[i] = std::clamp(v[i], -reach, reach);
  }
  return true;
}

// Segments a path may hold; each flattens into at most 2^20 points anyway, and bs_fill checks
// the sum.
constexpr int kBezierSegmentsMax = 1 << 16;

// Includes the null test, so the callers go straight on to use p. A path of 65535 segments still
// accepts another; one of 65536 does not.
bool BezierRoom(const CBezierPath* p) { return p != nullptr && p->Num() < kBezierSegmentsMax; }

int bs_bezier_begin(lua_State* L) {
  double v[2];
  CBezierPath* p = Bezier();
  // The arguments are checked before the path is cleared, so a call with a bad number leaves the
  // earlier path as it was.
  if (p == nullptr || !PathArgs(L, v)) return 0;
  p->Clear();
  p->SetM(v[0], v[1]);
  return 0;
}

int bs_bezier_m(lua_State* L) {
  double v[2];
  CBezierPath* p = Bezier();
  // Unlike bs_bezier_begin, this does not clear the path first.
  if (p != nullptr && PathArgs(L, v)) p->SetM(v[0], v[1]);
  return 0;
}

int bs_bezier_c(lua_State* L) {
  double v[6];
  CBezierPath* p = Bezier();
  if (BezierRoom(p) && PathArgs(L, v)) p->AddC(v[0], v[1], v[2], v[3], v[4], v[5]);
  return 0;
}

int bs_bezier_v(lua_State* L) {
  double v[4];
  CBezierPath* p = Bezier();
  if (BezierRoom(p) && PathArgs(L, v)) p->AddV(v[0], v[1], v[2], v[3]);
  return 0;
}

int bs_bezier_y(lua_State* L) {
  double v[4];
  CBezierPath* p = Bezier();
  if (BezierRoom(p) && PathArgs(L, v)) p->AddY(v[0], v[1], v[2], v[3]);
  return 0;
}

int bs_bezier_l(lua_State* L) {
  double v[2];
  CBezierPath* p = Bezier();
  if (BezierRoom(p) && PathArgs(L, v)) p->AddL(v[0], v[1]);
  return 0;
}

int bs_bezier_svgpath(lua_State* L) {
  CBezierPath* p = Bezier();
  if (p == nullptr) return 0;
  const std::string text = Args(L, 1).Text(0);
  // A text can hold no more segments than it has characters.
  if (size_t(p->Num()) + text.size() > size_t(kBezierSegmentsMax) * 16) return 0;
  p->SVG_Path(text);
  return 0;
}

int bs_bezier_move(lua_State* L) {
  const Args a(L, 2);
  CBezierPath* p = Bezier();
  if (p != nullptr && Finite({a.Num(0), a.Num(1)})) p->Move(a.Num(0), a.Num(1));
  return 0;
}

int bs_bezier_move_center(lua_State*) {
  if (CBezierPath* p = Bezier()) p->MoveCenter();
  return 0;
}

int bs_bezier_rotate(lua_State* L) {
  const double t = Args(L, 1).Num(0);
  CBezierPath* p = Bezier();
  if (p != nullptr && std::isfinite(t)) p->Rotate(t);
  return 0;
}

int bs_bezier_mul(lua_State* L) {
  const Args a(L, 2);
  CBezierPath* p = Bezier();
  if (p != nullptr && Finite({a.Num(0), a.Num(1)})) p->Mul(a.Num(0), a.Num(1));
  return 0;
}

int bs_bezier_region(lua_State* L) {
  CBezierPath* p = Bezier();
  FRECT r;
  if (p != nullptr) {
    for (int i = 0; i < p->Num(); ++i) {
      // All four control points are added, so the region encloses the curve but may be larger.
      // From (0, 0) to (10, 0) with both inner points at y = 10, the curve rises only to 7.5 while
      // the region reaches 10.
      const CBezier* bx = p->X(i);
      const CBezier* by = p->Y(i);
      r.Add(bx->p0, by->p0);
      r.Add(bx->p1, by->p1);
      r.Add(bx->p2, by->p2);
      r.Add(bx->p3, by->p3);
    }
  }
  if (r.IsNull()) return PushNumbers(L, {0, 0, -1, -1});
  return PushNumbers(L, {r.x, r.y, r.width, r.height});
}

int bs_bezier_clear(lua_State*) {
  if (CBezierPath* p = Bezier()) p->Clear();
  return 0;
}

// Draws the collected polygon first and the path second, both in the same colour and opacity. Both
// are emptied afterwards even when the path was too long to draw, so each fill needs its shapes
// built anew.
int bs_fill(lua_State* L) {
  CDizovBrush* b = Brush();
  if (b == nullptr) return 0;
  const Args a(L, 4);
  const TBpp32 color = a.Color(0);
  const int opacity = a.Opacity(3);
  CDizovBrushProgramParam& p = b->ProgramParam();
  if (!p.polygon.empty()) CDizovBrushProgram::ProgPolygon(b, p.polygon, color, opacity);
  p.polygon.clear();
  if (p.bezier.Num() > 0) {
    // The flattened path must stay within the polygon limit.
    size_t points = 0;
    // Only counts, so that an oversized path is refused before memory is spent on flattening it.
    // Each segment adds its subdivisions plus one, and the loop stops as soon as the sum passes
    // the limit.
    for (int i = 0; i < p.bezier.Num() && points <= CDizovBrushProgram::kPolygonMax; ++i) {
      points += size_t(p.bezier.SubdivNum(i)) + 1;
    }
    if (points <= CDizovBrushProgram::kPolygonMax) {
      // A path in several parts is drawn by one ProgPolygons call that sees all the outlines
      // together, instead of one fill per outline.
      if (p.bezier.ManyPath()) {
        std::vector<Points> polys;
        p.bezier.ExportVertex(polys);
        CDizovBrushProgram::ProgPolygons(b, polys, color, opacity);
      } else {
        Points poly;
        p.bezier.ExportVertex(poly);
        CDizovBrushProgram::ProgPolygon(b, poly, color, opacity);
      }
    }
  }
  p.bezier.Clear();
  return 0;
}

int bs_reset(lua_State*) {
  if (CDizovBrush* b = Brush()) CDizovBrushProgram::ProgReset(b);
  return 0;
}

int bs_debug_log(lua_State* L) {
  CDizovBrush* b = Brush();
  // The log lines belong to the brush's first Lua entry, so Lua(0) must not be reached while there
  // is none.
  if (b == nullptr || b->LuaSize() == 0) return 0;
  const int index = lua_gettop(L);
  size_t len = 0;
  // Takes the last argument, as Args does. A value without a text form, such as a table, gives
  // null with length 0 and is logged as an empty line.
  const char* text = index >= 1 ? lua_tolstring(L, index, &len) : nullptr;
  std::vector<std::string>& lines = b->Lua(0).logLines;
  size_t total = 0;
  for (const std::string& s : lines) total += s.size();
  // Text past the limit is dropped, before it is copied: a script writing in a loop cannot
  // fill the memory.
  if (len > CDizovBrushProgram::kLogMax - total) return 0;
  lines.emplace_back(text != nullptr ? text : "", len);
  return 0;
}

int bs_left(lua_State* L) {
  CDizovBrush* b = Brush();
  // Takes the layer's x offset off a coordinate, as bs_base does for the base point: 100 with an
  // offset of 30 gives 70. bs_top does the same for y. Without a brush the value comes back
  // unchanged.
  lua_pushnumber(L, Args(L, 1).Num(0) - (b != nullptr ? b->LayerOfsX() : 0));
  return 1;
}

int bs_top(lua_State* L) {
  CDizovBrush* b = Brush();
  lua_pushnumber(L, Args(L, 1).Num(0) - (b != nullptr ? b->LayerOfsY() : 0));
  return 1;
}

int bs_stroke_length(lua_State* L) {
  return PushBrushNumber(L, [](CDizovBrush& b) { return b.FragListLength(0); });
}

int bs_app_name(lua_State* L) {
  lua_pushstring(L, CDizovBrushProgram::kAppName);
  return 1;
}

int bs_app_version(lua_State* L) {
  lua_pushstring(L, CDizovBrushProgram::kAppVersion);
  return 1;
}

struct Entry {
  const char* name;
  lua_CFunction fn;
};

// The length is fixed by kFunctionCount, so the constant and the table change together. An entry
// too many does not compile; one too few leaves a null name for Register to pass to Lua. bs_opaque
// and bs_opacity are two names for one function.
constexpr Entry kFunctions[CDizovBrushProgram::kFunctionCount] = {
    {"bs_param1", bs_param<0>},
    {"bs_param2", bs_param<1>},
    {"bs_param3", bs_param<2>},
    {"bs_param4", bs_param<3>},
    {"bs_param5", bs_param<4>},
    {"bs_param6", bs_param<5>},
    {"bs_param7", bs_param<6>},
    {"bs_param8", bs_param<7>},
    {"bs_param9", bs_param<8>},
    {"bs_param10", bs_param<9>},
    {"bs_setmode", bs_setmode},
    {"bs_setguide", bs_setguide},
    {"bs_setinterval", bs_setinterval},
    {"bs_preview", bs_preview},
    {"bs_lang", bs_lang},
    {"bs_canvas_width", bs_canvas_width},
    {"bs_canvas_height", bs_canvas_height},
    {"bs_canvas_dpi", bs_canvas_dpi},
    {"bs_canvas_angle", bs_canvas_angle},
    {"bs_canvas_zoom", bs_canvas_zoom},
    {"bs_width", bs_width},
    {"bs_width_max", bs_width_max},
    {"bs_width_min", bs_width_min},
    {"bs_opaque", bs_opacity},
    {"bs_opacity", bs_opacity},
    {"bs_distance", bs_distance},
    {"bs_atan", bs_atan},
    {"bs_rotate", bs_rotate},
    {"bs_srand", bs_srand},
    {"bs_rand", bs_rand},
    {"bs_grand", bs_grand},
    {"bs_ms", bs_ms},
    {"bs_count", bs_count},
    {"bs_base", bs_base},
    {"bs_dir", bs_dir},
    {"bs_normal", bs_normal},
    {"bs_fore", bs_fore},
    {"bs_bg", bs_bg},
    {"bs_forebg", bs_forebg},
    {"bs_pixel_get", bs_pixel_get},
    {"bs_pixel_get_alpha", bs_pixel_get_alpha},
    {"bs_pixel_get_layer", bs_pixel_get_layer},
    {"bs_pixel_set", bs_pixel_set},
    {"bs_rect", bs_rect},
    {"bs_ellipse", bs_ellipse},
    {"bs_circle_average", bs_circle_average},
    {"bs_circle_average_f", bs_circle_average_f},
    {"bs_rect_average", bs_rect_average},
    {"bs_polygon", bs_polygon},
    {"bs_polygon_move", bs_polygon_move},
    {"bs_polygon_move_center", bs_polygon_move_center},
    {"bs_polygon_rotate", bs_polygon_rotate},
    {"bs_polygon_mul", bs_polygon_mul},
    {"bs_polygon_region", bs_polygon_region},
    {"bs_polygon_clear", bs_polygon_clear},
    {"bs_bezier_begin", bs_bezier_begin},
    {"bs_bezier_m", bs_bezier_m},
    {"bs_bezier_c", bs_bezier_c},
    {"bs_bezier_v", bs_bezier_v},
    {"bs_bezier_y", bs_bezier_y},
    {"bs_bezier_l", bs_bezier_l},
    {"bs_bezier_svgpath", bs_bezier_svgpath},
    {"bs_bezier_move", bs_bezier_move},
    {"bs_bezier_move_center", bs_bezier_move_center},
    {"bs_bezier_rotate", bs_bezier_rotate},
    {"bs_bezier_mul", bs_bezier_mul},
    {"bs_bezier_region", bs_bezier_region},
    {"bs_bezier_clear", bs_bezier_clear},
    {"bs_fill", bs_fill},
    {"bs_reset", bs_reset},
    {"bs_debug_log", bs_debug_log},
    {"bs_left", bs_left},
    {"bs_top", bs_top},
    {"bs_stroke_length", bs_stroke_length},
    {"bs_app_name", bs_app_name},
    {"bs_app_version", bs_app_version},
};

}  // namespace

// Sets each function as a global of L, replacing a global that already has the name. lua_setfield
// pops the closure just pushed, so the stack ends as it began.
void CDizovBrushProgram::Register(lua_State* L) {
  for (const Entry& e : kFunctions) {
    lua_pushcclosure(L, e.fn, 0);
    lua_setfield(L, LUA_GLOBALSINDEX, e.name);
  }
}

}  // namespace kelm
