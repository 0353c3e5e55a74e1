// The property block every vector object carries: kind, name, colour and opacity, drawing
// flags, widths, the placement of an embedded image, a stroke's parameters and the paper of a
// comic page; and the capability questions the windows and tools ask of a kind. Sizes of the
// comic template are centimetres, everything else document pixels. The native vector-layer file
// stores the fields under their own names, except `color` ("c", six hex digits, only when not
// opaque black), `lineWidth` ("r"), `strokeParam` ("m", only when not 0) and `strokeFlag` (not
// stored).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "kelm/image/pixel_types.h"

namespace kelm {

enum TVectorType : int32_t {
  VECTOR_NONE = 0,  // a freshly made object; 4 is not assigned
  VECTOR_RECT = 1,
  VECTOR_POLYGON = 2,
  VECTOR_ELLIPSE = 3,
  VECTOR_FRAME = 5,       // panel border along a closed polygon
  VECTOR_FRAME_RECT = 6,  // rectangular panel border
  VECTOR_IMAGE = 7,
  VECTOR_TEXT = 8,
  VECTOR_STROKE = 9,
  VECTOR_LINE = 10,   // open polyline of a width
  VECTOR_COMIC = 11,  // paper guides and crop marks over the whole canvas
  VECTOR_3D = 12,
};

// Paper of a comic page, centimetres. The B sizes are JIS B (B4 25.7 x 36.4, not ISO).
struct TComicTemplate {
  double innerWidth = 0;   // area inside which panels are drawn
  double innerHeight = 0;
  double outerWidth = 0;   // finished (trimmed) page
  double outerHeight = 0;
  double cutSize = 0;      // bleed past the finished edge on every side
  bool open = false;       // a two-page spread
  double openOffset = 0;   // spread: each page's distance from the canvas centre line

  TComicTemplate() { SetB4(); }
  void SetB4() { Set(21.2, 30.0, 25.7, 36.4); }
  void SetA4() { Set(18.0, 26.8, 21.0, 29.7); }
  void SetA5() { Set(12.5, 18.0, 14.8, 21.0); }
  void SetB5() { Set(14.9, 21.9, 18.2, 25.7); }

 private:
  void Set(double iw, double ih, double ow, double oh) {
    innerWidth = iw, innerHeight = ih, outerWidth = ow, outerHeight = oh;
    cutSize = 0.5, open = false, openOffset = 0;
  }
};

// 0..8 are A0..A8, 9..17 B0..B8 (JIS).
enum TPaperSize : int32_t { PAPER_A0 = 0, PAPER_A4 = 4, PAPER_B0 = 9, PAPER_B4 = 13, PAPER_B8 = 17 };

// Portrait width and height of the paper in centimetres; 10 x 10 for a size outside 0..17.
void GetPaperSizeCm(double& width, double& height, TPaperSize size);

class CDizovVectorProp {
 public:
  CDizovVectorProp() { Init(); }
  void Init();

  // Capabilities by kind; 0, 4 and unknown kinds answer false (Movable: true).
  bool TypeVertex() const { return Is(type, {2, 5, 9, 10}); }        // editable vertices
  bool TypeRect() const { return Is(type, {1, 3, 6, 7, 8, 12}); }    // placed by a rectangle
  bool TypeFillRect() const { return Is(type, {1, 3, 6}); }
  bool TypePolygon() const { return Is(type, {2, 5, 10}); }
  bool TypeStroke() const { return type == VECTOR_STROKE; }
  bool LineWidthEnabled() const { return Is(type, {5, 6, 9, 10}); }
  bool SizeEnabled() const { return Is(type, {1, 3, 6}); }
  bool Fillable() const { return Is(type, {1, 2, 3, 4, 5, 9, 10}); }
  bool Roundable() const { return Is(type, {1, 2}); }
  bool Movable() const { return type != VECTOR_COMIC; }  // a comic page stays put
  bool Rotable() const { return Is(type, {2, 5, 9, 10}); }
  bool MovableVertexRect() const { return Is(type, {1, 3, 6, 12}); }

  TVectorType type;
  bool visible;
  std::wstring name;  // text objects keep their text here
  TBpp32 color;       // alpha kept at 0xFF; opacity is `alpha`
  uint8_t alpha;
  bool aa;            // anti-alias when the layer leaves it to the object
  bool oddEven;       // polygon rule: true even-odd, false non-zero
  int32_t lineWidth;
  bool round;
  double roundRate;
  double strokeParam;
  bool strokeFlag;
  int32_t dpi;        // of an embedded image: shown at document dpi / dpi times its zoom
  double zoomx, zoomy;
  int32_t repeatx, repeaty;
  TComicTemplate comic;
  // Set while the object waits, cut, to be pasted elsewhere (never stored in files).
  bool cut;

 private:
  static bool Is(TVectorType t, std::initializer_list<int> kinds) {
    for (int k : kinds) {
      if (t == k) return true;
    }
    return false;
  }
};

}  // namespace kelm
