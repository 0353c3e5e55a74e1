/*
 * Forwards the model's engine calls to the CDizovBrush passed in with each call. The link holds no
 * state of its own, so one shared instance serves every brush. A brush from Create is a plain heap
 * object and is released through Destroy.
 */
#include "dizov/brush/brush_engine_link.h"

#include "dizov/brush/brush_engine.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace kelm {

CDizovBrush* CDizovBrushEngineLink::Create() { return new CDizovBrush(); }

void CDizovBrushEngineLink::Destroy(CDizovBrush* brush) { delete brush; }

TBrushType CDizovBrushEngineLink::Type(const CDizovBrush* brush) const { return brush->Type(); }

void CDizovBrushEngineLink::SetType(CDizovBrush* brush, TBrushType type) { brush->SetType(type); }

CDizovBrushSymmetry CDizovBrushEngineLink::Symmetry(const CDizovBrush* brush) const {
  return brush->GetSymmetry();
}

void CDizovBrushEngineLink::SetSymmetry(CDizovBrush* brush, const CDizovBrushSymmetry& s) {
  brush->SetSymmetry(s);
}

void CDizovBrushEngineLink::SetTmpEraser(CDizovBrush* brush, bool on) { brush->SetTmpEraser(on); }

void CDizovBrushEngineLink::BindPen32(CDizovBrush* brush, CImageTile<CImage32, 128>* layer,
                                      CImageTile<CImage32, 128>* copy,
                                      CDizovBrushDensity* density, int dpi) {
  // Without a layer the canvas becomes 0 by 0. The layer and its copy are still handed on as
  // given, after the canvas has been set.
  const int w = layer != nullptr ? layer->Width() : 0;
  const int h = layer != nullptr ? layer->Height() : 0;
  brush->SetCanvas(w, h, dpi, 0.0, 1.0);
  brush->Set32(nullptr, layer, copy, nullptr, density, nullptr);
}

CDizovBrushEngineLink* DizovBrushEngineLink() {
  static CDizovBrushEngineLink link;
  return &link;
}

}  // namespace kelm
