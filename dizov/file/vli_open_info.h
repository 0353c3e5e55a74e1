// What a caller wants of one open of a native document, and what the open reports back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelm {

class CVLIOpenInfo {
 public:
  struct LayerInfo {
    int32_t elapsedMs = 0;
    std::wstring layerName;
  };

  // Filled by the open: layers whose image record was wanted but not found.
  std::vector<std::wstring> missingLayers;
  // Add the file's layers to the open document (ids shifted above its own, sized to it); the
  // file's document settings are not read.
  bool insertLayers = false;
  // Each layer element updates the document's layer of the same id instead of adding one.
  bool updateLayers = false;
  // Refresh a raster layer after its pixels are loaded.
  bool refreshLayers = true;
  bool skipHiddenPixels = false;
  bool loadPixels = true;
  // When not -1, only the layer element of this index gets pixels.
  int32_t pixelLayerIndex = -1;
  // Filled by the open: one entry per processed layer element.
  std::vector<LayerInfo> layerTimes;
};

}  // namespace kelm
