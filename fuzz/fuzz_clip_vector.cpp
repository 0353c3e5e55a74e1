// The object block reader: the input is the clipboard's own block as another program could
// publish it. The token bytes of this run are chosen as all zero except the first, so that the
// fuzzer can reach the checks behind it; window 7 is open with a vector layer 0 of up to 255
// objects (the first input byte), layer 1 is of another kind.
#include <cstdint>

#include "kelm/win/clip_vector.h"
#include "kelm/win/util_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  kelm::SetClipInstanceToken(1);
  const int objects = data[0];
  kelm::TClipContents contents;
  contents.block[kelm::CLIP_OWN] = kelm::TClipBytes(data + 1, data + size);
  kelm::ClipboardBackend().Replace(contents);
  kelm::TClipVector v;
  kelm::GetClipVector(&v, [objects](int32_t window, int32_t layer) {
    return window == 7 && layer == 0 ? objects : -1;
  });
  return 0;
}
