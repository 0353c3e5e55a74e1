// Traditional Japanese pattern tiles. Each generator resizes a plain 32-bit image to one repeat
// of its pattern (discarding what it held), fills every pixel with the ground colour G (which may
// be transparent) and draws the pattern in colour P, including the parts of the neighbouring
// repeats that reach into the tile, so that the tile repeats seamlessly in both directions.
// S is the cell size in pixels; sizes below 1 are taken as 1 and sizes above kMaxCell as
// kMaxCell. A tile the image cannot hold leaves it at 1 x 1 in G.
#pragma once

#include <vector>

#include "kelm/base/vector2.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CImage8;
class CImage32;

class CWagara {
 public:
  using Point = CVector2<double>;
  using Points = std::vector<Point>;

  // Keeps every tile size inside int; far beyond any tile an image can hold.
  static constexpr int kMaxCell = 1 << 20;

  // Tiles, width x height.
  static void Seigaiha(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);       // 2S x S
  static void HishiSeigaiha(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);  // 2S x S
  static void Sippou(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);         // S x S
  static void Sippou2(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);        // S x S
  static void Sangi(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);          // 2S x 2S
  // (4S + 2h) x (2S + 2o), h = S / 5, o = 3S when tall, else 2S.
  static void Yagasuri(CImage32& image, int S, TBpp32 P, TBpp32 G, bool tall, bool aa);
  // S x (int)(sqrt(3) S).
  static void Uroko(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);
  static void Chidori(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);  // 2S x 2S
  // S x S; dot radius density / 200 S, density held in 5..100.
  static void Mizutama(CImage32& image, int S, TBpp32 P, TBpp32 G, int density, bool aa);
  static void Suribitta(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);  // S x S
  // 2K x 6S, K = (int)(sqrt(3) S).
  static void Kikkou(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);
  static void Ichimatsu(CImage32& image, int S, TBpp32 P, TBpp32 G);  // 2S x 2S
  // (int)(2 sqrt(3) S) x 2S.
  static void Asanoha(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);
  // S x (int)(2.5 S).
  static void Tatewaku(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);
  static void Hundou(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);  // S x S
  // (int)(2.1 S) x S.
  static void Higaki(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);
  // About 2.17S x 2.5S: ten steps across, twenty down, on a 60 degree lattice of step S / 4.
  static void Sayagata(CImage32& image, int S, TBpp32 P, TBpp32 G, bool aa);
  static void Tatejima(CImage32& image, int S, TBpp32 P, TBpp32 G);  // S x S
  static void Yokojima(CImage32& image, int S, TBpp32 P, TBpp32 G);  // S x S

  // ---- Support routines ----
  // Six concentric discs about (x, y) of radii r, 5a, 4a, 3a, 2a and a (a = r / 6), largest
  // first, alternately P and G (255 and 0 in a mask): three rings round a central disc.
  static void DrawSeigaiha(CImage32& image, double x, double y, double r, TBpp32 P, TBpp32 G,
                           bool aa);
  static void DrawSeigaiha(CImage8& mask, double x, double y, double r, bool aa);
  // Replaces the list with the outline band, of width w, of the pointed-top hexagon about
  // (cx, cy) with half-width dx and side dy.
  static void SetKikkou(Points& points, double cx, double cy, double dx, double dy, double w);
  // The four step vectors of the lattice: (0, -d) turned by 60 degrees, that turned by 60, that
  // by 120, that by 60.
  static void SayagataUnit(double d, Point& u0, Point& u1, Point& u2, Point& u3);
  // Adds n steps along vector k (0..3; others add nothing) to the point.
  static void GetSayagata(double d, Point& point, int k, int n);
  // The same, then appends the point to the list.
  static void PushSayagata(double d, Points& points, Point& point, int k, int n);
  // One four-armed figure starting at (x, y), filled non-zero.
  static void DrawSayagata(double d, CImage32& image, double x, double y, TBpp32 color, bool aa);
};

}  // namespace kelm
