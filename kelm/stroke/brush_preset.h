// The built-in brushes of the default brush list, and a few more: each function turns an
// existing brush into one of them and names it. Old-style presets set their kind, size and
// pressure switches; image presets set kind, size and rows and leave the tip file to the
// caller, who installed it before.
#pragma once

#include <string>

namespace kelm {

class CBrushInfo;

class CDizovBrushPreset {
 public:
  CDizovBrushPreset() = delete;
  using TPreset = void (*)(CBrushInfo*, const std::wstring&);

  static void SetPen(CBrushInfo* b, const std::wstring& name);
  static void SetPenFade(CBrushInfo* b, const std::wstring& name);
  static void SetPenInkPool(CBrushInfo* b, const std::wstring& name);
  static void SetPencil(CBrushInfo* b, const std::wstring& name);
  static void SetPencil2(CBrushInfo* b, const std::wstring& name);
  static void SetPencil3(CBrushInfo* b, const std::wstring& name);
  static void SetEraser(CBrushInfo* b, const std::wstring& name);
  static void SetEraserCanvas(CBrushInfo* b, const std::wstring& name);
  static void SetEraserSketch(CBrushInfo* b, const std::wstring& name);
  static void SetEdge(CBrushInfo* b, const std::wstring& name);
  static void SetEdge2(CBrushInfo* b, const std::wstring& name);
  static void SetAir(CBrushInfo* b, const std::wstring& name);
  static void SetAir2(CBrushInfo* b, const std::wstring& name);
  static void SetWater(CBrushInfo* b, const std::wstring& name);
  static void SetWater2(CBrushInfo* b, const std::wstring& name);
  static void SetBlur(CBrushInfo* b, const std::wstring& name);
  static void SetFinger(CBrushInfo* b, const std::wstring& name);
  static void SetMix(CBrushInfo* b, const std::wstring& name);
  static void SetMix2(CBrushInfo* b, const std::wstring& name);

  static void SetBitmapHira(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapLeaf(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapLeaf2(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapFlower(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapParticle(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapStar(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapStar2(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapStar3(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapStalk(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapStalk2(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapStalk3(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapArrow(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapRamen(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapCorvan(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapCorvan2(CBrushInfo* b, const std::wstring& name);
  static void SetBitmapCorvan3(CBrushInfo* b, const std::wstring& name);

  // The old-style presets of the default brush list, in its order.
  static constexpr int kDefaultListOld = 15;
  static const TPreset kDefaultOld[kDefaultListOld];
  // The image presets of the default list, in its order, each with the tip file it is paired
  // with (the built-in tip written under that name).
  struct TImagePreset {
    TPreset preset;
    const wchar_t* tipFile;
  };
  static constexpr int kDefaultListImage = 13;
  static const TImagePreset kDefaultImage[kDefaultListImage];
};

}  // namespace kelm
