// The brush engine as the model reaches it: the implementation of the model's engine interface
// that the application registers at start (RegisterDizovBrushEngine(DizovBrushEngineLink())).
#pragma once

#include "dizov/model/brush_engine_link.h"

namespace kelm {

class CDizovBrushEngineLink : public IDizovBrushEngine {
 public:
  CDizovBrush* Create() override;
  void Destroy(CDizovBrush* brush) override;

  TBrushType Type(const CDizovBrush* brush) const override;
  void SetType(CDizovBrush* brush, TBrushType type) override;
  CDizovBrushSymmetry Symmetry(const CDizovBrush* brush) const override;
  void SetSymmetry(CDizovBrush* brush, const CDizovBrushSymmetry& s) override;
  void SetTmpEraser(CDizovBrush* brush, bool on) override;
  // The ruler model's own answers (brush_snap_shape.cpp).
  void SnapShape(const CDizovAlign* align, const CDizovGrid* grid, double scale, int width,
                 int height, int dpi, double x, double y, double* outX, double* outY) override;
  bool Brush3D(const CDizovAlign* align) const override;
  void BindPen32(CDizovBrush* brush, CImageTile<CImage32, 128>* layer,
                 CImageTile<CImage32, 128>* copy, CDizovBrushDensity* density,
                 int dpi) override;
};

// The one instance of the process; lives until exit.
CDizovBrushEngineLink* DizovBrushEngineLink();

}  // namespace kelm
