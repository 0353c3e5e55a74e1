// One input of the native-file readers: the line and tile streams of every image type, and a
// description with its binary part as the opener and the thumbnail readers take them. Shared by
// the libFuzzer target and the replay-and-mutate test of the sanitizer build.
//
// Byte 0: the mode (low two bits: 0 line stream, 1 tile stream, 2 description with binary,
// 3 thumbnail) and the image type (next bits, modulo 5). Streams: bytes 1 and 2 give the image
// size (1 + 3 x byte), the rest is the stream. Descriptions: bytes 1 and 2 the description's
// length (little-endian), then the description, then the binary part. Where the document
// engine is linked (VELMIO_FUZZ_DOCUMENT, the sanitizer build's replay), the description mode
// also opens the whole document, or, for a root "VL", the standalone vector-layer file.
#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dizov/file/vli_description.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_line_stream.h"
#include "dizov/file/vli_tile_stream.h"
#include "dizov/file/vli_value.h"
#include "fuzz/fuzz_file.h"
#include "kelm/base/packer.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

#ifdef VELMIO_FUZZ_DOCUMENT
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_vector.h"
#endif

namespace fuzz {

// Largest image side the description mode sizes (the opener's own limit is larger; this keeps
// one input within the fuzzer's memory cap).
constexpr int kVliFuzzMaxSide = 2048;

template <class I>
void VliStream(bool tiles, int w, int h, const unsigned char* data, int length) {
  I image;
  if (!image.Resize(w, h)) return;
  if (tiles) {
    kelm::ExtractPackedTile2_Old(image, data, length);
  } else {
    kelm::ExtractPackedTile_Old(image, data, length);
  }
}

inline void VliStreamOfType(int type, bool tiles, int w, int h, const unsigned char* data, int length) {
  switch (type) {
    case 0: VliStream<kelm::CImageTile<kelm::CImage1, 128>>(tiles, w, h, data, length); break;
    case 1: VliStream<kelm::CImageTile<kelm::CImage8, 128>>(tiles, w, h, data, length); break;
    case 2: VliStream<kelm::CImageTile<kelm::CImage16, 128>>(tiles, w, h, data, length); break;
    case 3: VliStream<kelm::CImageTile<kelm::CImage32, 128>>(tiles, w, h, data, length); break;
    default: VliStream<kelm::CImageTile<kelm::CImage64, 128>>(tiles, w, h, data, length); break;
  }
}

// Every record a description names, read as the opener reads it.
inline void VliRecords(const TiXmlDocument& doc, kelm::CPackerDecode& packer) {
  const TiXmlElement* root = doc.FirstChildElement("Velmio");
  const TiXmlElement* layers = root != nullptr ? root->FirstChildElement("Layers") : nullptr;
  for (const TiXmlElement* l = layers != nullptr ? layers->FirstChildElement("Layer") : nullptr; l != nullptr;
       l = l->NextSiblingElement("Layer")) {
    for (const TiXmlElement* e : {l, l->FirstChildElement("LayerMask")}) {
      if (e == nullptr) continue;
      int32_t w = 0, h = 0;
      if (kelm::VliGetInt(e, "width", &w) != kelm::TVliValue::kRead ||
          kelm::VliGetInt(e, "height", &h) != kelm::TVliValue::kRead) {
        continue;
      }
      if (w < 1 || h < 1 || w > kVliFuzzMaxSide || h > kVliFuzzMaxSide) continue;
      kelm::TPackerHeader header;
      unsigned char* entry = nullptr;
      if (!packer.Get(kelm::VliGetText(e, "bin"), header, &entry)) continue;
      const std::string type = kelm::VliGetText(e, "type");
      const int kind = e != l ? 2 : type == "1bpp" ? 0 : type == "8bpp" ? 1 : type == "64bpp" ? 4 : 3;
      VliStreamOfType(kind, kelm::VliGetText(e, "binType") == "2", w, h, entry, int(header.unpackedSize));
      std::free(entry);
    }
  }
}

// The description text as a file of its own beside the input; false when it cannot be written.
inline bool VliWriteText(const std::wstring& path, const char* text, size_t size) {
  const std::string p(path.begin(), path.end());
  FILE* f = std::fopen(p.c_str(), "wb");
  if (f == nullptr) return false;
  std::fwrite(text, 1, size, f);
  std::fclose(f);
  return true;
}

inline void VliInput(const uint8_t* data, size_t size) {
  if (size < 3) return;
  const int mode = data[0] & 3;
  const int type = (data[0] >> 2) % 5;
  const unsigned char* rest = data + 3;
  const size_t restSize = size - 3;
  if (mode <= 1) {
    VliStreamOfType(type, mode == 1, 1 + 3 * data[1], 1 + 3 * data[2], rest, int(restSize));
    return;
  }
  const size_t textSize = size_t(data[1]) | size_t(data[2]) << 8;
  if (textSize > restSize) return;
  const char* text = reinterpret_cast<const char*>(rest);
  if (!WriteInput(rest + textSize, restSize - textSize)) return;
  const std::wstring& binary = InputPath();
  if (mode == 2) {
    TiXmlDocument doc;
    if (!kelm::VliParseDescription(doc, text, textSize)) return;
    kelm::CPackerDecode packer;
    if (packer.Open(binary)) VliRecords(doc, packer);
#ifdef VELMIO_FUZZ_DOCUMENT
    // Canvases beyond the fuzzing side are refused here to keep one input small; the opener's
    // own checks are tested with sizes up to its limit.
    const TiXmlElement* root = doc.FirstChildElement("Velmio");
    int32_t w = 1, h = 1;
    if (root != nullptr && (kelm::VliGetInt(root, "width", &w) == kelm::TVliValue::kRead && w > kVliFuzzMaxSide)) return;
    if (root != nullptr && (kelm::VliGetInt(root, "height", &h) == kelm::TVliValue::kRead && h > kVliFuzzMaxSide)) return;
    // A standalone vector-layer file ("VL") opens as a document of its own size.
    if (const TiXmlElement* vl = doc.FirstChildElement("VL")) {
      if (kelm::VliGetInt(vl, "w", &w) == kelm::TVliValue::kRead && w > kVliFuzzMaxSide) return;
      if (kelm::VliGetInt(vl, "h", &h) == kelm::TVliValue::kRead && h > kVliFuzzMaxSide) return;
      const std::wstring rvl = binary + L".rvl";
      if (VliWriteText(rvl, text, textSize)) {
        kelm::CDizovEngineParam param;
        kelm::CDizovEngine engine(param);
        kelm::CDizovFileVLIVector::OpenDocument(engine, rvl, nullptr, nullptr);
      }
      return;
    }
    const std::wstring path = binary + L".vli";
    if (VliWriteText(path, text, textSize)) {
      kelm::CDizovEngineParam param;
      kelm::CDizovEngine engine(param);
      engine.Initialize(16, 16);
      kelm::CVLIOpenInfo info;
      kelm::CDizovFileVLI::Open(engine, path, binary, 0, int(restSize - textSize), nullptr, info, nullptr);
    }
#endif
    return;
  }
  std::vector<char> description(text, text + textSize);
  description.push_back('\0');
  kelm::CImage32 thumb;
  int w = 0, h = 0;
  kelm::CDizovFileVLI::OpenThumbFast(thumb, description, binary, 0, 0, &w, &h);
  const std::wstring path = binary + L".vli";
  if (VliWriteText(path, text, textSize)) {
    kelm::CDizovFileVLI::OpenThumb(thumb, path, binary, 0, int(restSize - textSize), &w, &h);
  }
}

}  // namespace fuzz
