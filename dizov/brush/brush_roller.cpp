// The roller: a strip of the brush's tip images, side by side, laid along the stroke. Every dab
// from the third on texture-maps the next piece of the strip onto the quadrilateral between the
// oldest and the middle of the last three dab centres; how far the strip has run follows the
// painted distance, not the number of dabs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "dizov/brush/brush_draw.h"
#include "dizov/brush/brush_engine.h"
#include "dizov/diag/bench_counter.h"
#include "kelm/base/hash_murmur.h"
#include "kelm/base/target_clones.h"
#include "kelm/fill/fill_circle.h"
#include "kelm/fill/fill_polygon.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/pixel_color.h"
#include "kelm/pixel/texmap.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_info.h"
#include "kelm/stroke/stroke_material.h"
#include "kelm/stroke/stroke_path.h"

namespace kelm {

namespace {

// Property rows of the roller brush.
constexpr int kRowHue = 1, kRowHueJitter = 2, kRowOneCycle = 3, kRowRepeat = 4, kRowRandom = 5;

// A zero vector is returned unchanged, so coinciding centres do not divide by zero.
CVector2<double> Unit(CVector2<double> d) {
  const double len = std::sqrt(d.x * d.x + d.y * d.y);
  if (len != 0) {
    d.x /= len;
    d.y /= len;
  }
  return d;
}

// Turned by -pi/2 through its cosine and sine, as the strip's normals are.
CVector2<double> Normal(CVector2<double> d) {
  // In effect (x, y) becomes (y, -x), so (1, 0) turns to (0, -1) up to rounding: the computed
  // cosine is a tiny number and not exactly 0.
  const double c = std::cos(-std::numbers::pi / 2), s = std::sin(-std::numbers::pi / 2);
  return CVector2<double>(d.x * c - d.y * s, d.x * s + d.y * c);
}

}  // namespace

// Keeps the last three centres and gives the quadrilateral between the first two; w is half the
// strip's width. The far edge uses the direction of the next segment, which is why a third centre
// is needed. On the next call that segment supplies the near edge, so neighbouring pieces share an
// edge without a gap. The first two calls only collect and return false.
bool CDizovBrushRoller::AddPos(double x, double y, double w, std::vector<CVector2<double>>& quad,
                               double& run) {
  points.emplace_back(x, y);
  if (points.size() < 3) return false;
  if (points.size() > 3) points.erase(points.begin());
  const CVector2<double> p0 = points[0], p1 = points[1], p2 = points[2];
  const double dx = p0.x - p1.x, dy = p0.y - p1.y;
  // Distance measured in strip widths: centres 30 apart with w = 10 give 1.5.
  run = std::sqrt(dx * dx + dy * dy) / (2 * w);
  const CVector2<double> nA = Normal(Unit(CVector2<double>(p1.x - p0.x, p1.y - p0.y)));
  const CVector2<double> nB = Normal(Unit(CVector2<double>(p2.x - p1.x, p2.y - p1.y)));
  // The corners go round: start and end on the plus side, then end and start on the minus side.
  // DrawRoller attaches its texture coordinates in this order. Where two centres coincide, that
  // edge shrinks to a point.
  quad.emplace_back(p0.x + nA.x * w, p0.y + nA.y * w);
  quad.emplace_back(p1.x + nB.x * w, p1.y + nB.y * w);
  quad.emplace_back(p1.x - nB.x * w, p1.y - nB.y * w);
  quad.emplace_back(p0.x - nA.x * w, p0.y - nA.y * w);
  return true;
}

// Picks the material for place i along the strip. Without repeat, places past the end stay on the
// last one: with last = 2, place 5 uses 2. The random choice hashes the place with the stroke's
// seed, so a place drawn again by a later dab gets the same material.
CStrokeMaterial* CDizovBrushRoller::MaterialOld(int i, int last, CBrushInfo* info,
                                                uint64_t seed) {
  if (info == nullptr) return nullptr;
  const auto& v = info->property.value;
  int k = i;
  if (v[kRowRepeat] <= 0 && i >= last) k = last;
  const CBrushUnifiedStroke& s = info->unified.Stroke(0);
  if (v[kRowRandom] > 0) {
    // The hash is reduced here, unsigned, so that every value picks a material.
    const uint32_t n = uint32_t(std::max(1, s.MaterialNum()));
    k = int(NRandHashPosi(uint64_t(uint32_t(k)), uint32_t(seed)) % n);
  }
  return s.SM_Old(k, nullptr);
}

CStrokeMaterial* CDizovBrushRoller::MaterialUnified(int n,
                                                    const CDizovBrushDraw::CInputData& input,
                                                    CBrushUnifiedStroke& s, uint64_t seed) {
  // A negative tip index means no material for this dab.
  const int tip = CDizovBrushDraw::UnifiedTipIndex(n, input, seed, s);
  if (tip < 0) return nullptr;
  double factor = 1;
  // SM_Unified needs somewhere to put its factor; the value is not used here.
  return s.SM_Unified(tip, &factor);
}

// The ratio of drawn width to tip height picks the mipmap level, with level 0 being the full
// image. Without antialiasing the full image is always used. The pointer refers into the material,
// so the caller does not own it.
CImage8* CDizovBrushRoller::Level8(CStrokeMaterial* m, double width, bool aa) {
  if (m == nullptr || m->density.Height() <= 0) return nullptr;
  const int level = aa ? CDizovBrushDraw::ParticleLevel(width / m->density.Height()) : 0;
  return level == 0 ? &m->density : m->densityMipmap.levels[level];
}

// Same choice as Level8, measured on the colour image instead of the density.
CImage32* CDizovBrushRoller::Level32(CStrokeMaterial* m, double width, bool aa) {
  if (m == nullptr || m->image.Height() <= 0) return nullptr;
  const int level = aa ? CDizovBrushDraw::ParticleLevel(width / m->image.Height()) : 0;
  return level == 0 ? &m->image : m->imageMipmap.levels[level];
}

CImage8* CDizovBrushRoller::Mipmap8(int n, const CDizovBrushDraw::CInputData& input,
                                    CBrushUnifiedStroke& s, uint64_t seed, double width,
                                    bool aa) {
  return Level8(MaterialUnified(n, input, s, seed), width, aa);
}

CImage32* CDizovBrushRoller::Mipmap32(int n, const CDizovBrushDraw::CInputData& input,
                                      CBrushUnifiedStroke& s, uint64_t seed, double width,
                                      bool aa) {
  return Level32(MaterialUnified(n, input, s, seed), width, aa);
}

namespace {

// Eight 32-bit lanes, one whole pixel in each.
typedef uint32_t GreyU32x8 __attribute__((vector_size(32)));

// Black becomes the foreground, white the background, each channel by the grey
// u = (r + g + b) / 3 and rounded division by 255:
//   t = (255 - u) fore + u back, channel = (((t + 1) >> 8) + t + 1) >> 8
// Eight pixels a step: u = (s 43691) >> 17 is s / 3 for every sum s <= 765 (the error
// s / 393216 stays below 1/3), and every term fits 32-bit lanes.
VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")
void GreysToColours(TBpp32* p, int n, TBpp32 fore, TBpp32 back) {
  // Checked at the white end: u = 255 with a background channel of 200 gives t = 51000; 51001 >> 8
  // is 199, and 51200 >> 8 is 200, the background exactly. The lambda is generic so that the
  // vector loop and the scalar tail share one formula.
  const auto ch = [](auto u, uint32_t fc, uint32_t bc) {
    const auto t = (255 - u) * fc + u * bc;
    return (((t + 1) >> 8) + t + 1) >> 8;
  };
  int x = 0;
  for (; x + 8 <= n; x += 8) {
    GreyU32x8 v;
    // Copied through memcpy because a row of pixels need not be aligned to 32 bytes.
    std::memcpy(&v, p + x, sizeof v);
    const GreyU32x8 u = (((v & 255) + ((v >> 8) & 255) + ((v >> 16) & 255)) * 43691) >> 17;
    // The top byte, alpha, is carried over; only the three colour bytes are replaced.
    v = (v & 0xFF000000u) | ch(u, fore.b, back.b) | ch(u, fore.g, back.g) << 8 |
        ch(u, fore.r, back.r) << 16;
    std::memcpy(static_cast<void*>(p + x), &v, sizeof v);
  }
  // The last pixels, at most seven, give the same results, because the multiplication above equals
  // the division by 3 for every possible sum.
  for (; x < n; ++x) {
    TBpp32& q = p[x];
    const uint32_t u = (uint32_t(q.r) + q.g + q.b) / 3;
    q.r = uint8_t(ch(u, fore.r, back.r));
    q.g = uint8_t(ch(u, fore.g, back.g));
    q.b = uint8_t(ch(u, fore.b, back.b));
  }
}

}  // namespace

void CDizovBrushRoller::ApplyColor(int i, CImage32* image, CDizovBrushFragment* f,
                                   uint64_t seed) {
  if (image == nullptr) return;
  ApplyColor(i, image, NRECT(0, 0, image->Width(), image->Height()), f, seed);
}

// Two independent steps on the part of r inside the image: greys to foreground and background
// first, then the hue turn. The order matters, since the second step skips greys and so acts on
// the colours the first one made.
void CDizovBrushRoller::ApplyColor(int i, CImage32* image, const NRECT& r,
                                   CDizovBrushFragment* f, uint64_t seed) {
  const CBrushInfo* bi = f != nullptr && f->stroke != nullptr ? f->stroke->Info() : nullptr;
  if (bi == nullptr || image == nullptr || !image->HasPixels()) return;
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  // Added in 64 bits, so that a rectangle near the integer limit cannot overflow before it is cut
  // to the image.
  const int x1 = int(std::min<int64_t>(int64_t{r.x} + r.width, image->Width()));
  const int y1 = int(std::min<int64_t>(int64_t{r.y} + r.height, image->Height()));
  if (x0 >= x1 || y0 >= y1) return;
  if (bi->ApplyColor() && f->info != nullptr) {
    for (int y = y0; y < y1; ++y) {
      GreysToColours(image->PixelAddress(x0, y), x1 - x0, f->info->colorFore, f->info->colorBG);
    }
  }
  const int hue = bi->property.value[kRowHue], jitter = bi->property.value[kRowHueJitter];
  // The hue rows belong to the roller; other brush types that come through here get the first step
  // only.
  if (bi->Type() != BRUSH_ROLLER || (hue == 0 && jitter == 0)) return;
  // Hashed once per place, so a whole tip turns by one angle and keeps it when later dabs draw it
  // again.
  const uint32_t a = NRandHashPosi(uint64_t(uint32_t(i)), uint32_t(seed));
  // Tenths of a degree.
  const int shift = jitter * (int(a % 1800) - 3600) / 100 + 36 * hue;
  for (int y = y0; y < y1; ++y) {
    TBpp32* row = image->PixelAddress(0, y);
    for (int x = x0; x < x1; ++x) {
      TBpp32& p = row[x];
      // A grey has no hue to turn.
      if (p.r == p.g && p.g == p.b) continue;
      int hh = 0, ss = 0, vv = 0;
      RGB2HSV_INT(p, &hh, &ss, &vv);
      hh += shift;
      // Brings the angle back into one turn: 3500 + 360 = 3860 becomes 260.
      for (int k = 0; k < 2 && hh >= 3600; ++k) hh -= 3600;
      if (hh < 0) hh += 3600;
      HSV2RGB_INT(hh, ss, vv, &p);
    }
  }
}

// Each dab builds a short strip of the tips from the current place on, then maps the stretch
// covered since the last dab onto the new quadrilateral. The roller of this sub-stroke and copy
// carries the centres and the total run between dabs, so dabs must arrive in stroke order.
void CDizovBrushDraw::DrawRoller(CDizovBrush* b, CDizovBrushFragment* f, bool& drew) {
  CBrushInfo* bi = f->stroke != nullptr ? f->stroke->Info() : nullptr;
  if (bi == nullptr) return;
  CStrokeMaterialMulti* set = bi->unified.Stroke(0).Material();
  if (set == nullptr) return;
  const int sub = std::clamp(f->sub, 0, 2);
  if (f->symmIndex < 0 || f->symmIndex >= b->RollerNum(sub)) return;
  CDizovBrushRoller& roller = b->Roller(sub, f->symmIndex);
  const int ox = b->LayerOfsX(), oy = b->LayerOfsY();
  std::vector<CVector2<double>> quad;
  double run = 0;
  // The roller works in canvas coordinates, hence the layer offset added here. The first two dabs
  // end at this point with their centre stored.
  if (!roller.AddPos(f->x + ox, f->y + oy, f->radius, quad, run)) return;
  std::vector<CVector2<double>> back;
  back.reserve(quad.size());
  for (const auto& q : quad) back.emplace_back(q.x - ox, q.y - oy);
  // The update area is wanted in layer coordinates, so the offset is taken off again; the mapping
  // further down uses the canvas quadrilateral.
  f->UpdatePoints(back, 0, 0);

  const bool aa = f->info != nullptr ? f->info->antiAlias : true;
  CTexmapInfo ti;
  ti.filter = AA2PGF_BL(aa);
  // Lets texture positions past the strip's end come round to its start, which is how a single tip
  // repeats.
  ti.wrap = true;
  ti.opacity = int(f->pressAlpha * 255);
  const auto& v = bi->property.value;
  const bool colourise = bi->ApplyColor() || v[kRowHue] != 0 || v[kRowHueJitter] != 0;
  const int num = set->Num();
  // The whole part of the total counts the tips already used up, the fraction is the position
  // inside the current one.
  const int first = int(roller.total);
  const bool oneCycle = v[kRowOneCycle] > 0;
  if (oneCycle && first >= num) return;
  const int last = num - 1;
  const uint64_t seed = b->Seed();
  CStrokeMaterial* m = CDizovBrushRoller::MaterialOld(first, last, bi, seed);
  if (m == nullptr || m->image.Height() <= 0) return;
  // The level is chosen once, from the first tip, and used for all tips of this strip so that they
  // are taken at the same reduction.
  const int level = aa ? ParticleLevel(2 * f->radius / m->image.Height()) : 0;
  const auto colourAt = [level](CStrokeMaterial* mat) -> const CImage32* {
    return level == 0 ? &mat->image : mat->imageMipmap.levels[level];
  };
  const auto coverageAt = [level](CStrokeMaterial* mat) -> const CImage8* {
    return level == 0 ? &mat->density : mat->densityMipmap.levels[level];
  };
  const CImage32* tip = colourAt(m);
  if (tip == nullptr) return;
  const int G = tip->Width(), H = tip->Height();
  // Wide enough for the current tip and its successor, and for more when the tips are narrow: 20
  // by 50 gives 100, five tips. A single tip needs only its own width. The two extra rows stay
  // empty, one above and one below, so that the filter has blank pixels to blend with at the
  // strip's edges.
  const int SW = num >= 2 ? 2 * std::max(G, H) : G, SH = H + 2;
  const int kind = b->LayerType();
  const bool colour = kind == LAYER_KIND_64 || kind == LAYER_KIND_32;
  CImage32 strip32;
  CImage8 strip8;
  if (colour) {
    strip32.Resize(SW, SH);
    strip32.Fill(TBpp32{});
  } else {
    strip8.Resize(SW, SH);
    strip8.Fill(TBpp8{});
  }
  // Consecutive places are laid side by side until the strip is full. A missing image ends the
  // filling and the rest stays empty.
  for (int k = first, x0 = 0; x0 < SW; ++k, x0 += G) {
    CStrokeMaterial* mk = CDizovBrushRoller::MaterialOld(k, last, bi, seed);
    if (mk == nullptr) break;
    if (colour) {
      const CImage32* img = colourAt(mk);
      if (img == nullptr) break;
      strip32.Blt(x0, 1, img);
      // The colouring is pixel by pixel: the tip's copy in the strip takes it in place.
      if (colourise) {
        CDizovBrushRoller::ApplyColor(k, &strip32, NRECT(x0, 1, img->Width(), img->Height()), f,
                                      seed);
      }
    } else {
      const CImage8* img = coverageAt(mk);
      if (img == nullptr) break;
      strip8.Blt(x0, 1, img);
    }
  }
  // Converts strip widths into tip lengths, since a tip's height is stretched over the full width:
  // a 40 by 20 tip with a run of 1.5 advances 0.75 tips.
  const double S = double(H) / G * run;
  // The old total is kept because this piece starts there; the new total is where the next dab
  // continues.
  const double before = roller.total;
  roller.total += S;
  if (oneCycle) {
    // One tip with one cycle: without wrapping, it cannot start over within this piece.
    if (num < 2) {
      ti.wrap = false;
    } else if (first >= last) {
      // Nothing follows the last material.
      if (colour) {
        strip32.Fill(G, 1, G, H, TBpp32{});
      } else {
        strip8.Fill(G, 1, G, H, TBpp8{});
      }
    }
  }
  // The strip begins at tip number first, so only the fraction counts. With a total of 2.25 and G
  // = 40 the piece starts at 10, and an advance of 0.75 ends it at 40.
  const double u0 = (before - first) * G, u1 = u0 + S * G;
  double vNear = 0, vFar = SH;
  // Mirrored dabs exchange the two sides of the strip and keep its direction of travel.
  if (f->mirror != 0) std::swap(vNear, vFar);
  CTexmapVertex corners;
  corners.Add(quad[0].x, quad[0].y, u0, vNear);
  corners.Add(quad[1].x, quad[1].y, u1, vNear);
  corners.Add(quad[2].x, quad[2].y, u1, vFar);
  corners.Add(quad[3].x, quad[3].y, u0, vFar);
  CDizovBrushBuffer& buf = b->Buffer();
  // The strip matches the layer kind: 64-bit and 32-bit layers take colour, the others only
  // coverage. A 1-bit layer shares the 8-bit density buffer.
  switch (kind) {
    case LAYER_KIND_64:
      if (buf.densU64[0] != nullptr) Texmap(&ti, buf.densU64[0], &strip32, buf.select, &corners);
      break;
    case LAYER_KIND_32:
      if (buf.dens32 != nullptr) Texmap(&ti, buf.dens32, &strip32, buf.select, &corners);
      break;
    case LAYER_KIND_16:
      if (buf.densU16[0] != nullptr) Texmap(&ti, buf.densU16[0], &strip8, buf.select, &corners);
      break;
    case LAYER_KIND_8:
    case LAYER_KIND_1:
      if (buf.density != nullptr) {
        Texmap(&ti, &buf.density->dens8, &strip8, buf.select, &corners);
      }
      break;
    default: return;
  }
  drew = true;
}

namespace {

// The side of int(2r) + 2 leaves more than half a pixel around the circle: r = 10 gives 22 pixels
// with the centre at 11.
template <class I, class P>
void TipCircle(I& image, double r, P color, int alpha, bool aa) {
  DizovBench()->Begin(BENCH_MBD_CIRCLE);
  const int n = int(2 * r) + 2;
  image.Resize(n, n);
  image.Fill(P{});
  CCircleInfo<P> c;
  c.color = color;
  c.alpha = TCircleAlpha<P>(alpha);
  c.aa = aa;
  c.sample = 5;
  c.sampleStepX = 1;
  c.sampleStepY = 1;
  c.destAlpha = true;
  c.airPower = 1.0;
  FillCircle(&c, &image, CCirclePos{n * 0.5, n * 0.5, r});
  DizovBench()->End(BENCH_MBD_CIRCLE);
  DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
}

// The height follows the radius and the width keeps the outline's proportions: with r = 10 the
// height is 22, and a 30 by 20 outline becomes 33 wide. A flat outline gives an empty image one
// pixel wide, so callers still get a usable size.
template <class I, class P>
void TipPath(I& image, const CStrokePath& path, double r, P color, bool aa) {
  DizovBench()->Begin(BENCH_MBD_POLY);
  CBezierPath outline = path.BezierPath();
  const FRECT box = outline.Rect();
  const int h = int(2 * r) + 2;
  // An outline without extent has no shape to fit.
  const int w = box.height > 0 && box.width > 0 ? int(box.width / box.height * h) : 0;
  image.Resize(std::max(w, 1), h);
  image.Fill(P{});
  if (w > 0) {
    // Fitting changes the outline, which is a local copy; the caller's path stays as it is.
    outline.Fit(w * 0.5, h * 0.5, w, h);
    std::vector<CBezierPath::Points> polygons;
    outline.ExportVertex(polygons);
    CPolygonInfo info(aa);
    info.rule = path.Rule();
    FillPolygon(&info, &image, polygons, color, 255);
  }
  DizovBench()->End(BENCH_MBD_POLY);
  DizovBench()->Inc(BENCH_MBD_DRAW_TIMES);
}

}  // namespace

// The grey value carries the strength here, so the circle is drawn at full alpha; the colour
// variant takes its alpha from the caller.
void CDizovBrushDraw::GetRollerTipCircle(CImage8& image, double r, int value, bool aa) {
  TipCircle(image, r, TBpp8{uint8_t(value)}, 255, aa);
}

void CDizovBrushDraw::GetRollerTipCircle(CImage32& image, double r, TBpp32 color, int alpha,
                                         bool aa) {
  TipCircle(image, r, color, alpha, aa);
}

void CDizovBrushDraw::GetRollerTipPath(CImage8& image, const CStrokePath& path, double r,
                                       int value, bool aa) {
  TipPath(image, path, r, TBpp8{uint8_t(value)}, aa);
}

void CDizovBrushDraw::GetRollerTipPath(CImage32& image, const CStrokePath& path, double r,
                                       TBpp32 color, bool aa) {
  TipPath(image, path, r, color, aa);
}

}  // namespace kelm
