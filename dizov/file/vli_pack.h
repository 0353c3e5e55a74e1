// The packed native document (".vlp"): a 20-byte header ("vlipack\0", a reserved 0, the two
// lengths, little-endian) followed by the description and the binary container, byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelm {

class CImage32;

class CDizovFileVLP {
 public:
  struct TVLIPack {
    char magic[8];
    uint32_t reserved;
    uint32_t descriptionLength;
    uint32_t binaryLength;
  };
  static constexpr int kHeaderSize = 20;

  static void InitVLIPack(TVLIPack& pack);
  // The file exists and is exactly as long as its header says (lengths added in 64 bits, so a
  // header cannot wrap into a match); below 2 GiB.
  static bool IsValid(const std::wstring& path);
  // IsValid, the description parses, and every "64bpp", "32bpp", "8bpp", "1bpp" and "text"
  // layer's "bin" entry is in the binary part.
  static bool IsValidStrict(const std::wstring& path);
  // Joins a description file and a binary file (a missing one counts as empty) into the packed
  // file, through a replacement of the output: the old output stays until the new one is whole.
  static bool Merge(const std::wstring& description, const std::wstring& binary,
                    const std::wstring& output);
  // The description followed by one zero byte, and the binary part's byte range; false for a
  // file that is not a whole packed document (magic, reserved field, lengths).
  static bool OpenPrepareMem(const std::wstring& path, std::vector<char>& description,
                             int* binaryStart, int* binaryEnd);
  // The stored thumbnail and the document size.
  static bool OpenThumb(CImage32* image, const std::wstring& path, int* width, int* height);
};

}  // namespace kelm
