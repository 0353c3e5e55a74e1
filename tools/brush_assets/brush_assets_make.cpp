/*
 * Draws a set of brush tips and paper textures from formulas and saves them as image files. The
 * drawing functions each build an 8-bit density image: tips by filling polygon contours, textures
 * by computing a value per pixel. Two tables pair these functions with their file names, and both
 * the public list of assets and the writing loop read those tables, so the two agree. Tips become
 * PNG files with the density as alpha; textures become layered documents. Randomness comes from
 * fixed seeds and integer arithmetic, so each run draws the same shapes.
 */
#include "tools/brush_assets/brush_assets_make.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_pack.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/model/layer.h"
#include "kelm/base/charcode.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"

namespace velmio_tools {

using kelm::CImage8;
using kelm::TPolygon;
using kelm::TPolygonList;
using V = kelm::CVector2<double>;

namespace {

constexpr double kPi = std::numbers::pi;

// ---- Drawing helpers: every shape is a set of contours filled at once (non-zero), so the
// pieces of one shape never darken where they overlap ----

double Area(const TPolygon& p) {
  // Shoelace sum, left undivided: this is twice the signed area. Fill needs only the sign, which
  // tells which way round the contour runs. An empty contour gives 0.
  double a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const V& u = p[i];
    const V& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return a;
}

// Every contour turned the same way round first, so that overlapping pieces add up instead of
// cancelling; with evenOdd the contours are taken as they come (holes).
void Fill(CImage8& image, TPolygonList shape, int opacity = 255, bool evenOdd = false) {
  // The shape is taken by value, so reversing contours here leaves the caller's list alone.
  kelm::CPolygonInfo info(true);
  info.SetOSAA_Mag(4);
  if (evenOdd) {
    info.SetEvenOdd();
  } else {
    info.SetNonZero();
    for (TPolygon& p : shape) {
      // Needed because the helpers disagree in direction: Ellipse gives a positive area, the quads
      // of Stroke a negative one. Under the non-zero rule windings of +1 and -1 would sum to 0 and
      // leave a hole where a joint's disc meets its segment.
      if (Area(p) < 0) std::reverse(p.begin(), p.end());
    }
  }
  kelm::FillPolygon(&info, &image, shape, kelm::TBpp8{255}, opacity);
}

// Returns n corners without repeating the first; the angle turns the ellipse about its own centre.
TPolygon Ellipse(double cx, double cy, double rx, double ry, double angleDeg = 0, int n = 96) {
  TPolygon p;
  const double a = angleDeg * kPi / 180, ca = std::cos(a), sa = std::sin(a);
  for (int i = 0; i < n; ++i) {
    const double t = 2 * kPi * i / n;
    const double x = rx * std::cos(t), y = ry * std::sin(t);
    p.push_back(V(cx + x * ca - y * sa, cy + x * sa + y * ca));
  }
  return p;
}

TPolygon Circle(double cx, double cy, double r) { return Ellipse(cx, cy, r, r); }

// A pointed leaf (two circular arcs) from base to tip, width w at its middle.
TPolygon Leaf(V base, V tip, double w, int n = 24) {
  // Base and tip must differ, since the direction is divided by their distance.
  const V d = tip - base;
  const double len = std::hypot(d.x, d.y);
  const V u = V(d.x / len, d.y / len), nrm = V(-u.y, u.x);
  TPolygon p;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < n; ++i) {
      // The first side runs from base towards tip, the second back from the tip, each leaving out
      // its end point, so base and tip occur once in the 2n corners. The bulge is w/2 to either
      // side at t = 0.5, which makes the full width w there.
      const double t = side == 0 ? double(i) / n : 1 - double(i) / n;
      const double bulge = w / 2 * std::sin(kPi * t) * (side == 0 ? 1 : -1);
      p.push_back(V(base.x + u.x * len * t + nrm.x * bulge, base.y + u.y * len * t + nrm.y * bulge));
    }
  }
  return p;
}

// A thick line through the points: one quad per segment and a disc at each joint.
void Stroke(TPolygonList& shape, const std::vector<V>& pts, double width,
            std::function<double(double)> taper = nullptr) {
  // Only appends contours; the caller fills them together with the rest of its shape. The taper is
  // a factor on the width, its argument running from 0 to 1 by point index, not by length. Writing
  // the test as i + 1 < size keeps an empty list from wrapping below zero.
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    const double t0 = double(i) / double(pts.size() - 1), t1 = double(i + 1) / double(pts.size() - 1);
    const double w0 = width * (taper ? taper(t0) : 1) / 2, w1 = width * (taper ? taper(t1) : 1) / 2;
    const V a = pts[i], b = pts[i + 1], d = b - a;
    const double len = std::hypot(d.x, d.y);
    // A repeated point has no direction to divide by, so its segment is dropped.
    if (len <= 0) continue;
    const V n(-d.y / len, d.x / len);
    shape.push_back({V(a.x + n.x * w0, a.y + n.y * w0), V(b.x + n.x * w1, b.y + n.y * w1),
                     V(b.x - n.x * w1, b.y - n.y * w1), V(a.x - n.x * w0, a.y - n.y * w0)});
    // The disc sits at the segment's end, so the first point of a line stays square while the last
    // is round. Half-widths of 0.3 pixel or less get none.
    if (w1 > 0.3) shape.push_back(Ellipse(b.x, b.y, w1, w1, 0, 24));
  }
}

TPolygon Rect(double x, double y, double w, double h) {
  return {V(x, y), V(x + w, y), V(x + w, y + h), V(x, y + h)};
}

TPolygon Star(double cx, double cy, double outer, double inner) {
  TPolygon p;
  for (int k = 0; k < 10; ++k) {
    // Corners are 36 degrees apart, starting at -90 degrees, which is straight up because y grows
    // downwards; even corners are the points, odd ones the notches.
    const double a = -kPi / 2 + kPi * k / 5;
    const double r = k % 2 == 0 ? outer : inner;
    p.push_back(V(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  return p;
}

// A small deterministic generator: the same numbers on every machine.
struct Lcg {
  uint32_t s;
  explicit Lcg(uint32_t seed) : s(seed) {}
  // Unsigned overflow gives the modulus of 2^32; the new state is also the result.
  uint32_t Next() { return s = s * 1664525u + 1013904223u; }
  // In [0, 1). The low 8 bits are dropped because the low bits of such a generator repeat after
  // short periods.
  double Unit() { return (Next() >> 8) / double(1 << 24); }
};

// Depends only on its arguments, so texture pixels can be computed in any order. The last shift
// folds high bits into the low ones, which the callers take with & 255 or %.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

CImage8 Blank(int w, int h) {
  CImage8 image;
  image.Resize(w, h);
  image.Fill(kelm::TBpp8{0});
  return image;
}

// ---- Tips ----

CImage8 Hirafude() {
  CImage8 im = Blank(256, 256);
  Lcg r(11);
  // Six bristle streaks, each soft: three nested ellipses of rising density.
  for (int i = 0; i < 6; ++i) {
    // Declarators are evaluated left to right, so the draws have a fixed order; adding or moving
    // one changes every later streak. The centre stays within 120 to 136 and rx below 120, which
    // keeps the streak inside the 256 pixels.
    const double cy = 48 + i * 32 + (r.Unit() - 0.5) * 8, cx = 128 + (r.Unit() - 0.5) * 16;
    const double rx = 96 + r.Unit() * 24, ry = 9 + r.Unit() * 4;
    for (int k = 0; k < 3; ++k) {
      // A separate Fill per ellipse, so that the densities build up; in one call they would merge
      // into a single flat shape. With ry = 10 the three half-heights are 10, 7 and 4.
      Fill(im, {Ellipse(cx, cy, rx * (1 - 0.12 * k), ry * (1 - 0.3 * k))}, 90);
    }
  }
  return im;
}

CImage8 Flower() {
  CImage8 im = Blank(256, 256);
  TPolygonList s;
  for (int i = 0; i < 4; ++i) {
    const double a = i * 90.0, ar = a * kPi / 180;
    // Each petal's long axis points outwards. Its centre is 56 out and its radius 58, so petals
    // overlap the middle by 2 pixels, and the disc covers the gaps between them.
    s.push_back(Ellipse(128 + 56 * std::cos(ar), 128 + 56 * std::sin(ar), 58, 34, a));
  }
  s.push_back(Circle(128, 128, 30));
  Fill(im, s);
  return im;
}

CImage8 LeafSprout() {
  CImage8 im = Blank(230, 230);
  TPolygonList s;
  Stroke(s, {V(115, 220), V(114, 170), V(115, 120)}, 8);
  s.push_back(Leaf(V(115, 122), V(115, 12), 56));
  s.push_back(Leaf(V(113, 150), V(18, 88), 50));
  s.push_back(Leaf(V(117, 150), V(212, 88), 50));
  Fill(im, s);
  return im;
}

CImage8 LeafSingle() {
  CImage8 im = Blank(192, 192);
  TPolygonList s;
  s.push_back(Leaf(V(20, 172), V(172, 20), 84, 32));
  Stroke(s, {V(8, 184), V(30, 162)}, 6);
  Fill(im, s);
  return im;
}

CImage8 Particle() {
  CImage8 im = Blank(256, 256);
  // Twice the usual corners, as this circle is large: its flat sides stray from the true circle by
  // about 0.016 pixel instead of 0.064.
  Fill(im, {Ellipse(128, 128, 120, 120, 0, 192)});
  return im;
}

CImage8 Arrow() {
  CImage8 im = Blank(512, 512);
  TPolygonList s;
  // Two chevrons, each 80 pixels thick along any row and 96 apart; the second one's point lands on
  // the right edge, 272 + 240 = 512.
  for (double x0 : {96.0, 272.0}) {
    s.push_back({V(x0, 96), V(x0 + 80, 96), V(x0 + 240, 256), V(x0 + 80, 416), V(x0, 416),
                 V(x0 + 160, 256)});
  }
  Fill(im, s);
  return im;
}

CImage8 Ramen() {
  // A meander band: the key of one period, 512 pixels wide, with borders above and below.
  CImage8 im = Blank(512, 512);
  TPolygonList s;
  const double t = 40;  // line width
  s.push_back(Rect(0, 16, 512, t));
  s.push_back(Rect(0, 456, 512, t));
  // A square spiral of lines: in from the bottom left, around and down the right.
  const std::vector<V> key = {V(0, 392), V(392, 392), V(392, 120), V(120, 120), V(120, 296),
                              V(296, 296), V(296, 216), V(216, 216)};
  for (size_t i = 0; i + 1 < key.size(); ++i) {
    const V a = key[i], b = key[i + 1];
    // Growing each line by t / 2 at both ends makes neighbours share a full square at the corner.
    // The first line becomes x from -20 to 412 and y from 372 to 412.
    const double x = std::min(a.x, b.x) - t / 2, y = std::min(a.y, b.y) - t / 2;
    s.push_back(Rect(x, y, std::abs(b.x - a.x) + t, std::abs(b.y - a.y) + t));
  }
  // The bar ends at 472 + 40 = 512, where the next period's bottom line begins.
  s.push_back(Rect(472, 96, t, 320));
  Fill(im, s);
  return im;
}

std::vector<V> Wave(double w, double cy, double amp, double periods, double phase, int n = 128) {
  std::vector<V> p;
  // Includes both ends, n + 1 points. With a whole number of periods the line leaves the right
  // edge at the height it entered on the left.
  for (int i = 0; i <= n; ++i) {
    const double x = w * i / n;
    p.push_back(V(x, cy + amp * std::sin(2 * kPi * periods * x / w + phase)));
  }
  return p;
}

std::vector<V> Curl(double cx, double cy, double r0, double turns, double dir) {
  std::vector<V> p;
  for (int i = 0; i <= 48; ++i) {
    // The radius shrinks evenly to a fifth: 22 ends at 4.4. The sign of dir picks the turning
    // direction.
    const double t = double(i) / 48, a = dir * 2 * kPi * turns * t, r = r0 * (1 - 0.8 * t);
    p.push_back(V(cx + r * std::cos(a), cy + r * std::sin(a)));
  }
  return p;
}

CImage8 Stalk() {
  CImage8 im = Blank(512, 197);
  TPolygonList s;
  Stroke(s, Wave(512, 98, 36, 2, 0), 7);
  for (int i = 0; i < 4; ++i) {
    const double x = 64 + i * 128, up = i % 2 == 0 ? -1 : 1;
    // The same formula as the Wave call above, so leaves start on the stalk; change both together.
    // Here x falls on the extremes of the wave: y is 134 for i = 0 and 62 for i = 1. The leaf
    // points back across the stalk and the curl sits on the outer side, centred at 174 and 22.
    const double y = 98 + 36 * std::sin(2 * kPi * 2 * x / 512);
    s.push_back(Leaf(V(x, y), V(x + 40, y + up * 58), 30));
    Stroke(s, Curl(x + 32, y - up * 40, 22, 1.25, up), 4);
  }
  Fill(im, s);
  return im;
}

CImage8 Stalk2() {
  CImage8 im = Blank(512, 111);
  TPolygonList s;
  Stroke(s, Wave(512, 56, 18, 3, 0.5), 5);
  for (int i = 0; i < 12; ++i) {
    // The step is 512 / 12, four leaves to each of the three periods.
    const double x = 21 + i * 42.67, up = i % 2 == 0 ? -1 : 1;
    // Must repeat the amplitude, periods and phase given to Wave above.
    const double y = 56 + 18 * std::sin(2 * kPi * 3 * x / 512 + 0.5);
    s.push_back(Leaf(V(x, y), V(x + 16, y + up * 30), 14, 16));
  }
  Fill(im, s);
  return im;
}

CImage8 Stalk3() {
  CImage8 im = Blank(512, 192);
  TPolygonList s;
  Stroke(s, {V(0, 96), V(512, 96)}, 8);
  for (int i = 0; i < 6; ++i) {
    const double x = 40 + i * 86;
    s.push_back(Leaf(V(x, 94), V(x + 36, 16), 34));
    s.push_back(Leaf(V(x, 98), V(x + 36, 176), 34));
  }
  Fill(im, s);
  return im;
}

CImage8 StarTip(double innerRatio) {
  CImage8 im = Blank(256, 256);
  // Centred 8 pixels low because a star reaches less far down than up: it spans y from 12 to about
  // 236.
  Fill(im, {Star(128, 136, 124, 124 * innerRatio)});
  return im;
}

CImage8 StarOutline() {
  CImage8 im = Blank(256, 256);
  // The inner star is a hole.
  Fill(im, {Star(128, 136, 124, 124 * 0.45), Star(128, 136, 96, 96 * 0.45)}, 255, true);
  return im;
}

CImage8 Water() {
  CImage8 im = Blank(256, 256);
  Lcg r(7);
  for (int i = 0; i < 60; ++i) {
    // The distance is uniform, not the area, so discs crowd towards the middle.
    const double a = r.Unit() * 2 * kPi, d = r.Unit() * 70;
    const double rad = 20 + r.Unit() * 40;
    // One Fill per disc, at an opacity of 20 to 49, so overlaps grow denser.
    Fill(im, {Circle(128 + d * std::cos(a), 128 + d * std::sin(a), rad)}, 20 + int(r.Unit() * 30));
  }
  return im;
}

// ---- Textures (densities) ----

// Smooth value noise: hashed corners of cells of `cell` pixels, blended bilinearly in integers.
int ValueNoise(int x, int y, int cell, uint32_t seed) {
  // Needs x and y of at least 0 and a positive cell, as division and remainder truncate towards
  // zero.
  const int cx = x / cell, cy = y / cell, fx = x % cell, fy = y % cell;
  const int a = int(Hash(cx, cy, seed) & 255), b = int(Hash(cx + 1, cy, seed) & 255);
  const int c = int(Hash(cx, cy + 1, seed) & 255), d = int(Hash(cx + 1, cy + 1, seed) & 255);
  const int top = a * (cell - fx) + b * fx, bottom = c * (cell - fx) + d * fx;
  // The weights add up to cell * cell, so the result stays within 0 to 255. With cell 4, x = 1, y
  // = 0 and corners 100 and 200, top is 100 * 3 + 200 = 500 and the result 500 * 4 / 16 = 125.
  return (top * (cell - fy) + bottom * fy) / (cell * cell);
}

CImage8 Texture(int w, int h, const std::function<int(int, int)>& f) {
  CImage8 im = Blank(w, h);
  for (int y = 0; y < h; ++y) {
    // Clamped before the cast, which would otherwise wrap: 256 would turn into 0.
    for (int x = 0; x < w; ++x) im.PixelAddress(x, y)->v = uint8_t(std::clamp(f(x, y), 0, 255));
  }
  return im;
}

// Threads over and under each other in 8-pixel cells; each thread darker at its middle.
CImage8 Canvas() {
  return Texture(512, 512, [](int x, int y) {
    const bool horizontal = ((x / 8) + (y / 8)) % 2 == 0;
    const int across = horizontal ? y % 8 : x % 8;
    // Across the 8 pixels this gives 40, 80, 120, 160, 160, 120, 80, 40; the sum below then lies
    // within 80 to 223.
    const int profile = 40 * (4 - std::abs(across * 2 - 7) / 2);
    return 40 + profile + int(Hash(x, y, 1) % 24);
  });
}

// A diagonal twill of fine threads.
CImage8 Cloth() {
  return Texture(746, 746, [](int x, int y) {
    const int d = (x + 2 * y) % 6;
    // A symmetric ridge over six steps: 0, 70, 140, 140, 70, 0. Each row down shifts it two pixels
    // to the left, which makes the diagonal.
    const int profile = d < 3 ? 70 * d : 70 * (5 - d);
    return 30 + profile / 2 + ValueNoise(x, y, 32, 3) / 3 + int(Hash(x, y, 4) % 16);
  });
}

CImage8 Noise() {
  return Texture(512, 512, [](int x, int y) { return int(Hash(x, y, 5) & 255); });
}

CImage8 Noise2() {
  return Texture(512, 512, [](int x, int y) {
    // Each noise layer has a seed of its own; with a shared one the coarse layer would reuse the
    // fine layer's corner values.
    return (ValueNoise(x, y, 4, 6) + ValueNoise(x, y, 16, 7)) / 2;
  });
}

// Paper grain: octaves of value noise.
CImage8 Sketch() {
  return Texture(512, 512, [](int x, int y) {
    const int n = ValueNoise(x, y, 64, 8) / 4 + ValueNoise(x, y, 16, 9) / 4 +
                  ValueNoise(x, y, 4, 10) / 4 + ValueNoise(x, y, 2, 11) / 4;
    // Stretches the contrast and relies on the clamp in Texture: n up to 64 gives 0, 128 gives
    // 128, and 192 or more gives 255.
    return (n - 64) * 2;
  });
}

// ---- Writers ----

}  // namespace

// RGBA 8 bits, no time or text chunks: the bytes depend only on the pixels (and libpng's
// deflate).
bool WritePng32(const kelm::CImage32& image, const std::string& path) {
  // The folder must already exist. On a later failure the partly written file stays on disk.
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // Created before setjmp, so that a jump out of libpng does not skip its destructor.
  std::vector<png_byte> row(size_t(image.Width()) * 4, 0);
  bool ok = png != nullptr && info != nullptr;
  // A libpng error in the block below jumps back here with a nonzero value and lands in the else
  // branch, which also serves a failed creation.
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.Height(); ++y) {
      for (int x = 0; x < image.Width(); ++x) {
        const kelm::TBpp32 c = *image.PixelAddress(x, y);
        png_byte* p = &row[size_t(x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(&png, &info);
  // The file is closed whatever happened before, and a failing close counts as a failure because
  // buffered bytes may only be written then.
  return std::fclose(f) == 0 && ok;
}

namespace {

// A tip: black, with the density as alpha.
bool WriteTip(const CImage8& image, const std::string& path) {
  kelm::CImage32 rgba;
  if (!rgba.Resize(image.Width(), image.Height())) return false;
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      *rgba.PixelAddress(x, y) = kelm::TBpp32{0, 0, 0, image.PixelAddress(x, y)->v};
    }
  }
  return WritePng32(rgba, path);
}

// 600 dpi, the texture as the first (8-bit) layer, then empty 8-bit layers that carry the
// names in the other languages.
bool WriteTexture(CImage8& texture, const std::vector<std::wstring>& names,
                  const std::string& path) {
  kelm::CDizovEngineParam param;
  kelm::CDizovEngine doc(param);
  doc.Initialize(&texture);
  doc.SetDpi(600);
  doc.SetCreateTime(1767225600);  // fixed, so that only the save moment differs between runs
  // The first name is meant for the layer holding the texture, so anything but exactly one layer
  // after Initialize is refused.
  if (doc.LayerNum() != 1) return false;
  doc.LayerAt(0)->SetName(names[0]);
  for (size_t i = 1; i < names.size(); ++i) {
    kelm::CDizovLayer* l = doc.AddLayer8(nullptr, false, false, 0);
    if (l == nullptr) return false;
    l->SetName(names[i]);
  }
  kelm::CVLISaveInfo info;
  return kelm::CDizovFileVLP::Save(&doc, kelm::utf8_to_unicode(path), &info);
}

struct TTip {
  TBrushAsset asset;
  // A plain function pointer, so a lambda in the table must not capture anything.
  CImage8 (*draw)();
};

const TTip kTips[] = {
    {{"brush_bitmap", "bb_hirafude_rnd.png"}, Hirafude},
    {{"brush_bitmap", "bb_flower.png"}, Flower},
    {{"brush_bitmap", "bb_leaf.png"}, LeafSprout},
    {{"brush_bitmap", "bb_leaf2.png"}, LeafSingle},
    {{"brush_bitmap", "bb_particle.png"}, Particle},
    {{"brush_bitmap", "bb_arrow.png"}, Arrow},
    {{"brush_bitmap", "bb_ramen.png"}, Ramen},
    {{"brush_bitmap", "bb_stalk.png"}, Stalk},
    {{"brush_bitmap", "bb_stalk2.png"}, Stalk2},
    {{"brush_bitmap", "bb_stalk3.png"}, Stalk3},
    {{"brush_bitmap", "bb_star.png"}, [] { return StarTip(0.38); }},
    {{"brush_bitmap", "bb_star2.png"}, [] { return StarTip(0.55); }},
    {{"brush_bitmap", "bb_star3.png"}, StarOutline},
    {{"brush_bitmap", "bb_water.png"}, Water},
};

struct TTexture {
  TBrushAsset asset;
  CImage8 (*draw)();
  // Needs at least one entry, because WriteTexture reads names[0]; four names give a document of
  // four layers.
  std::vector<std::wstring> names;
};

const std::vector<TTexture>& Textures() {
  static const std::vector<TTexture> list = {
      {{"brush_texture", "preset_canvas.vlp"}, Canvas,
       {L"ja:キャンバス", L"en:Canvas", L"zh_Hans:帆布", L"ko:캔버스"}},
      {{"brush_texture", "preset_cloth.vlp"}, Cloth, {L"ja:布地", L"en:Cloth", L"zh_Hans:布", L"ko:천"}},
      {{"brush_texture", "preset_noise.vlp"}, Noise,
       {L"ja:ノイズ", L"en:Noise", L"zh_Hans:噪声", L"ko:소음"}},
      {{"brush_texture", "preset_noise2.vlp"}, Noise2,
       {L"ja:ノイズ2", L"en:Noise2", L"zh_Hans:噪声2", L"ko:소음2"}},
      {{"brush_texture", "preset_sketch.vlp"}, Sketch,
       {L"ja:スケッチブック", L"en:Sketchbook", L"zh_Hans:写生簿", L"ko:스케치북"}},
  };
  return list;
}

}  // namespace

// Tips first, then textures, in the order MakeBrushAssets writes them.
const std::vector<TBrushAsset>& BrushAssets() {
  static const std::vector<TBrushAsset> list = [] {
    std::vector<TBrushAsset> l;
    for (const TTip& t : kTips) l.push_back(t.asset);
    for (const TTexture& t : Textures()) l.push_back(t.asset);
    return l;
  }();
  return list;
}

// Stops at the first file that fails and leaves those already written in place. The error text is
// set only on failure and may be null.
bool MakeBrushAssets(const std::string& folder, std::string* error) {
  for (const TTip& t : kTips) {
    const std::string path = folder + "/" + t.asset.folder + "/" + t.asset.file;
    if (!WriteTip(t.draw(), path)) {
      if (error != nullptr) *error = "cannot write " + path;
      return false;
    }
  }
  for (const TTexture& t : Textures()) {
    const std::string path = folder + "/" + t.asset.folder + "/" + t.asset.file;
    // Held in a variable because WriteTexture takes a non-const reference, which a temporary
    // cannot bind to.
    CImage8 texture = t.draw();
    if (!WriteTexture(texture, t.names, path)) {
      if (error != nullptr) *error = "cannot write " + path;
      return false;
    }
  }
  return true;
}

}  // namespace velmio_tools
