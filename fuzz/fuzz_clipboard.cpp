// The clipboard's readers of other programs' blocks: the first byte chooses the bitmap reader
// (every depth, and the 32-bit delivery) or the own block's; the rest is the block.
#include <cstdint>

#include "kelm/win/util_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const kelm::TClipBytes block(data + 1, data + size);
  kelm::TClipContents contents;
  if (data[0] == 0) {
    contents.block[kelm::CLIP_DIB] = block;
    kelm::ClipboardBackend().Replace(contents);
    kelm::CClipImage image;
    kelm::GetClipImage(image);
    kelm::CImage32 i32;
    kelm::GetClipImage(&i32);
  } else {
    contents.block[kelm::CLIP_OWN] = block;
    kelm::ClipboardBackend().Replace(contents);
    kelm::TClipboardHeader header;
    kelm::TClipBytes payload;
    kelm::GetClipboardOwn(&header, &payload);
    kelm::IsLocalClippedBitmap();
  }
  return 0;
}
