// The cache of tip and texture images of the current brush.
//
// STAND-IN: constructed empty and loads nothing until the brush resource loaders land.
#pragma once

namespace kelm {

class CBrushInfo;

class CDizovBrushResource {
 public:
  CDizovBrushResource() = default;
  // Would load the tip and texture files the brush names.
  void LoadBrushFiles(const CBrushInfo*) {}
};

}  // namespace kelm
