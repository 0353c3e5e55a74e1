// Rewrites the built-in tips and texture documents under the given folder (normally
// tools/brush_assets/files); the brush scripts there are written by hand.
#include <cstdio>
#include <string>

#include "dizov/model/message_text.h"
#include "tools/brush_assets/brush_assets_make.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_brush_assets FOLDER\n");
    return 2;
  }
  kelm::SetSLocale(kelm::SLOCALE_ENGLISH);
  std::string error;
  if (!velmio_tools::MakeBrushAssets(argv[1], &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
