// Companion 5: up to eight overlay images drawn over the composited canvas (page numbers of a
// project's pages). Each is a 32-bit tiled image with its pyramid and a canvas offset.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/mipmap_tile.h"

namespace kelm {

class CDizovEngine;

class COverlayImage {
 public:
  COverlayImage();
  COverlayImage(const COverlayImage&) = delete;
  COverlayImage& operator=(const COverlayImage&) = delete;

  void SetOfs(int x, int y) {
    ofsX = x;
    ofsY = y;
  }
  // A tiled copy of the plain image with its pyramid rebuilt.
  void Set(CImage32* src);
  // Pixels and offset of other, pyramid rebuilt.
  void Copy(const COverlayImage* other);

  CImageTile<CImage32, 128> image;
  CMipmapTile32 mipmap;
  int32_t ofsX = 0;
  int32_t ofsY = 0;

 private:
  void RebuildMipmap();
};

class CDizovEngineOverlay {
 public:
  static constexpr int kMaxOverlays = 8;

  explicit CDizovEngineOverlay(CDizovEngine* engine_) : engine(engine_) {}
  ~CDizovEngineOverlay() { ClearOverlay(); }
  CDizovEngineOverlay(const CDizovEngineOverlay&) = delete;
  CDizovEngineOverlay& operator=(const CDizovEngineOverlay&) = delete;

  void ClearOverlay();
  // A new empty overlay in the next slot; null when all eight are in use.
  COverlayImage* AddOverlay();
  COverlayImage* AddOverlay(CImage32* src);
  COverlayImage* Overlay(int i) { return i >= 0 && i < num ? items[size_t(i)].get() : nullptr; }
  const COverlayImage* Overlay(int i) const {
    return i >= 0 && i < num ? items[size_t(i)].get() : nullptr;
  }
  int OverlayNum() const { return num; }

  CDizovEngine* engine;
  std::array<std::unique_ptr<COverlayImage>, kMaxOverlays> items;
  int32_t num = 0;
};

}  // namespace kelm
