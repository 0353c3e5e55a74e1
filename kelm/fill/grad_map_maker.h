// The editable gradient map: colour anchors along 0..1 rendered into a 65536-entry table.
//
// STAND-IN: only what the brush model needs until the gradient-map editor lands: anchors taking
// their colour from the foreground, the background or their own colour, straight-line segments
// (every curve is drawn linear), and the foreground-to-background preset. The full maker with
// curves, hue shift, repeat, defaults and the other presets replaces this file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/image/pixel_types.h"

namespace kelm {

template <class T>
struct CGradMap;

class CGradMapMaker {
 public:
  enum ColorType : int32_t { fore = 0, bg = 1, spec = 2 };
  enum Interp : int32_t { flat = 0, linear = 1, smooth50 = 2, smooth = 3, cubic = 4, quint = 5 };

  struct Anchor {
    double position = 0;  // 0..1
    ColorType colorType = fore;
    TBpp32 color = TBpp32::FromValue(0xFF000000u);  // used by spec anchors
    double alpha = 1.0;
    Interp interp = linear;
  };

  void SetName(const std::wstring& name) { name_ = name; }
  std::wstring GetName() const { return name_; }

  int AnchorNum() const { return int(anchors_.size()); }
  const Anchor* GetAnchor(int i) const;
  // Appends an anchor of the given source with the colour word 0xFF000000.
  void AddAnchor(ColorType type, double alpha, Interp interp, double position);

  // Entry i is the colour at ramp position i / 65535, fore and bg standing in for the anchors
  // that ask for them. Fewer than two anchors give the opaque grey ramp 0..254 (0..65534).
  void Make(CGradMap<TBpp32>* map, TBpp32 fore, TBpp32 back) const;
  void Make(CGradMap<TBpp64>* map, TBpp32 fore, TBpp32 back) const;

 private:
  std::wstring name_;
  std::vector<Anchor> anchors_;
};

class CGradMapPreset {
 public:
  // Foreground at 0 to background at 1, both opaque, linear.
  static CGradMapMaker ForeBG(const std::wstring& name);
};

}  // namespace kelm
