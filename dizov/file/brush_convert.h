// Old-style brushes (pen, airbrush, watercolour, bitmap, scatter, roller ...) turned into the
// equivalent unified brush in place: sub-stroke 0 takes over what the kind and its rows said.
#pragma once

namespace kelm {

class CBrushInfo;
class CBrushUnifiedStroke;

class CUnifiedConvert {
 public:
  CUnifiedConvert() = delete;
  // False for Blur, script and already unified brushes.
  static bool CanConvert(const CBrushInfo* brush);
  static void Convert(CBrushInfo* brush);
  // Scatter on with times, size and random percentages; spread 1.
  static void SetScatter(CBrushUnifiedStroke& s, int times, int sizePer, int randomPer);
  // When the first tip's file is a tip document, one tip per layer: copies of the first tip
  // with layer indices 1 .. count - 1.
  static void SetMultiBrushVLP(CBrushInfo* brush);
};

}  // namespace kelm
