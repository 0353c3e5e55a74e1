// The data the program carries inside itself: the built-in brush tips, scripts and texture
// documents, found by their resource names ("VLI_BMP_STAR", "VLI_BS_MOCO", "VLI_TEX_CANVAS").
#pragma once

#include <cstddef>
#include <string>

namespace kelm {

struct TResourceData {
  const unsigned char* data = nullptr;
  size_t size = 0;
  bool Found() const { return data != nullptr; }
};

// Empty (not Found) for an unknown name.
TResourceData FindResource(const std::string& name);

}  // namespace kelm
