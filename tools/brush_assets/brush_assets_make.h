// Draws the program's built-in brush tips and texture documents. The same code makes the
// committed files (through the make_brush_assets program) and checks in a test that they are
// reproduced, so the files never drift from their source.
#pragma once

#include <string>
#include <vector>

namespace kelm {
class CImage32;
}

namespace velmio_tools {

struct TBrushAsset {
  const char* folder;  // "brush_bitmap" or "brush_texture"
  const char* file;
};

// Every file MakeBrushAssets writes, in the order it writes them.
const std::vector<TBrushAsset>& BrushAssets();

// The image as an 8-bit RGBA PNG file.
bool WritePng32(const kelm::CImage32& image, const std::string& path);

// Writes every tip (PNG) and texture document into folder/brush_bitmap and folder/brush_texture
// (which must exist). False with a message when a file could not be written.
bool MakeBrushAssets(const std::string& folder, std::string* error);

}  // namespace velmio_tools
