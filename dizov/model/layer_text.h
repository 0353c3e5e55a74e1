// The contents a layer carries for the text and SVG kinds. A text layer's pixels are its
// balloon rendered into an image only as large as the text; the offset places that image on the
// canvas, so whatever puts the layer's pixels on the canvas adds it. The SVG content holds
// nothing.
#pragma once

#include "kelm/base/rect.h"
#include "kelm/text/text_balloon.h"

namespace kelm {

class CDizovLayerText {
 public:
  CDizovLayerText() = default;
  CDizovLayerText(const CDizovLayerText&) = delete;
  CDizovLayerText& operator=(const CDizovLayerText&) = delete;

  void Copy(const CDizovLayerText& other) {
    tb_.Copy(other.tb_);
    ofsX_ = other.ofsX_;
    ofsY_ = other.ofsY_;
  }
  CTextBalloon& TB() { return tb_; }
  const CTextBalloon& TB() const { return tb_; }
  int OfsX() const { return ofsX_; }
  int OfsY() const { return ofsY_; }
  void SetOffset(int x, int y) {
    ofsX_ = x;
    ofsY_ = y;
  }
  void MoveOffset(int dx, int dy) {
    ofsX_ = Wrap32Add(ofsX_, dx);
    ofsY_ = Wrap32Add(ofsY_, dy);
  }
  // Where the text image lies on the canvas. Img is the layer's 32-bit image (plain or tiled).
  template <class Img>
  NRECT Rect(const Img& image) const {
    return NRECT(ofsX_, ofsY_, image.Width(), image.Height());
  }

 private:
  CTextBalloon tb_;
  int ofsX_ = 0;
  int ofsY_ = 0;
};

class CDizovLayerSVG {
 public:
  CDizovLayerSVG() = default;
};

}  // namespace kelm
