// Brush tips as images ready for every dab size (the picture, its density and a ten-level
// pyramid of each), and sets of up to 64 of them.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/pixel/mipmap_hq.h"

namespace kelm {

class CStrokeMaterial {
 public:
  CStrokeMaterial();
  CStrokeMaterial(const CStrokeMaterial&) = delete;
  CStrokeMaterial& operator=(const CStrokeMaterial&) = delete;

  // Copies the image and rebuilds the density and both pyramids. Nothing for a null image.
  void Set(const CImage32* image, const std::wstring& file, int layerIndex);
  void Set(const CImage32* image, int layerIndex) { Set(image, std::wstring(), layerIndex); }

  // The larger side of the picture.
  int MaxSide() const { return std::max(image.Width(), image.Height()); }

  std::wstring file;
  int32_t layerIndex = 0;
  bool hasAlpha = false;  // some pixel of image is below alpha 255
  CImage32 image;
  CMipmapHQ<CImage32, 10, TBpp32> imageMipmap;  // level 0 is image
  CImage8 density;  // 255 - luma of each pixel over white
  CMipmapHQ<CImage8, 10, TBpp8> densityMipmap;  // level 0 is density

 private:
  void Rebuild();
};

class CStrokeMaterialMulti {
 public:
  static constexpr int kSlots = 64;

  CStrokeMaterialMulti();
  CStrokeMaterialMulti(const CStrokeMaterialMulti&) = delete;
  CStrokeMaterialMulti& operator=(const CStrokeMaterialMulti&) = delete;

  // Empties slots 1..63; slot 0 keeps its material.
  void Clear();
  int Num() const;
  // A new material in the slot; nothing for a slot outside 0..63.
  void Set(const CImage32* image, const std::wstring& file, int slot, int layerIndex);
  void Set(const CImage32* image, int slot, int layerIndex) {
    Set(image, std::wstring(), slot, layerIndex);
  }

  // The material of the slot; an index outside 0..63 reads slot 0, an empty slot gives slot 0's.
  CStrokeMaterial* SM(int index);
  // As SM, writing the material's size relative to the largest tip of the set through z.
  CStrokeMaterial* SafeSM(int index, double* z);
  // Old multi-tip brushes: index modulo the filled slots.
  CStrokeMaterial* SM_Old(int index, double* z);
  // Unified brushes: index modulo the sub-stroke's tip count.
  CStrokeMaterial* SM_Unified(int index, double* z, int tipCount);
  // Relative size of the slot's material; 1.0 outside 0..63 or for an empty slot.
  double GetZ(int index) const;

 private:
  int ReferenceSide() const;
  CStrokeMaterial* Resolve(int index, double* z);

  std::array<std::unique_ptr<CStrokeMaterial>, kSlots> slots_;
};

}  // namespace kelm
