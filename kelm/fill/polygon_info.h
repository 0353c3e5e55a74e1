// The fill options of a polygon fill, apart from the fill itself so that the value classes that
// only store a fill rule (vector tips, objects) need not pull in the scan converter.
#pragma once

#include <cstdint>

namespace kelm {

class CImage8;
template <class T, int N>
class CImageTile;
class CAirBrushTable;

// The fill options every caller passes around. A plain value: the pointers are the caller's and
// must outlive the fill.
struct CPolygonInfo {
  enum TRule : int32_t { RULE_EVEN_ODD = 0, RULE_NON_ZERO = 1 };

  int32_t osaaMag = 1;  // 1..4; 4 x osaaMag sample lines per row with aaY
  bool draw = true;     // false: scan as usual, write nothing
  TRule rule = RULE_EVEN_ODD;  // any value but 0 selects non-zero
  bool aaX = false;            // fractional span ends
  bool aaY = false;            // vertical oversampling (general path)
  bool binarize = false;       // general path: coverage 0 below 128, else 255, before the mask
  bool above = false;          // write with PixelSetAbove instead of PixelSetDA
  bool mix = false;            // general path: write with PixelSetMix (wins over above)
  uint8_t mixParam = 0;        // carried for the brush engine; the fill never reads it
  const CAirBrushTable* airBrush = nullptr;  // general path: radial falloff
  const CImageTile<CImage8, 128>* mask = nullptr;  // multiplied into the alpha; 0 outside it
  int32_t maskOfsX = 0, maskOfsY = 0;
  const CImage8* texture = nullptr;  // read with wrap-around
  int32_t textureOp = 1;  // 0 multiply with strength, 1 subtract the inverted texture, 2 mul2
  int32_t textureEffect = 255;  // strength 0..255
  int32_t textureOfsX = 0, textureOfsY = 0;

  CPolygonInfo() { Init(); }
  explicit CPolygonInfo(bool aa) {
    Init();
    SetAA(aa);
  }

  // Resets everything but the mask and texture fields.
  void Init() {
    osaaMag = 1;
    draw = true;
    rule = RULE_EVEN_ODD;
    aaX = aaY = binarize = above = mix = false;
    mixParam = 0;
    airBrush = nullptr;
  }
  void SetAA(bool aa) { aaX = aaY = aa; }
  int OSAA_Mag() const { return osaaMag; }
  void SetOSAA_Mag(int m) { osaaMag = m <= 0 ? 1 : (m > 4 ? 4 : m); }
  void SetEvenOdd() { rule = RULE_EVEN_ODD; }
  void SetNonZero() { rule = RULE_NON_ZERO; }
  // Nothing asks for per-pixel work: no mask, texture, oversampling or keep-larger writing.
  bool CanFillFast() const {
    return !above && mask == nullptr && texture == nullptr && !aaY;
  }
};

}  // namespace kelm
