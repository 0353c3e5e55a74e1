// The pixel entries of image and text objects: the object's image at its bit depth as a line
// stream, zlib-compressed in the packer.
#include <tinyxml.h>

#include <cstdlib>
#include <memory>

#include "dizov/file/vli_line_stream.h"
#include "dizov/file/vli_vector.h"
#include "dizov/file/vli_vector_detail.h"
#include "dizov/model/vector_object.h"
#include "kelm/base/bit_buffer.h"
#include "kelm/base/packer.h"
#include "kelm/base/xml.h"

namespace kelm::vli_vector_detail {

namespace {

constexpr int kStreamStart = 1 << 20;  // bytes the line stream's buffer starts with

struct FreeData {
  void operator()(unsigned char* p) const { std::free(p); }
};

template <class Tile, class Set>
void Build(const unsigned char* data, int length, int w, int h, Set set) {
  Tile image;
  if (!image.Resize(w, h)) return;
  // A stream cut short keeps the rows it holds; rows outside the image are never written.
  ExtractPackedTile_Old(image, data, length);
  set(image);
}

}  // namespace

void SavePixels(const CDizovVector& v, CPackerEncode& packer, const std::string& name) {
  CBitBuffer buffer(kStreamStart);
  bool ok = true;
  if (v.bpp == 32) ok = GetPackedTile_Old(v.image32, buffer);
  if (v.bpp == 8) ok = GetPackedTile_Old(v.image8, buffer);
  if (v.bpp == 1) ok = GetPackedTile_Old(v.image1, buffer);
  // A stream that could not be completed is left out rather than stored cut short: the reader
  // then treats the object's pixels as missing.
  if (!ok || buffer.Failed()) return;
  packer.AddData(buffer.m_data, buffer.m_pos, name, kPackerZlib);
}

bool OpenPixels(CDizovVector& v, CPackerDecode& packer, const std::string& name,
                const TiXmlElement* s, int kind) {
  TPackerHeader header{};
  unsigned char* raw = nullptr;
  const bool found = packer.Get(name, header, &raw);
  std::unique_ptr<unsigned char, FreeData> data(raw);
  if (!found) return false;
  const std::string bpp = Attribute(s, "bpp");
  if (data == nullptr || (bpp != "32" && bpp != "8" && bpp != "1")) return true;
  const int w = Int(s, "width"), h = Int(s, "height");
  // The sides drive the allocation: refuse what no image of ours can be before allocating.
  constexpr int kMax = CDizovFileVLIVector::kMaxImageSide;
  if (w < 1 || h < 1 || w > kMax || h > kMax) return true;
  const int length = int(header.unpackedSize);
  const auto type = TVectorType(kind);
  if (bpp == "32") {
    Build<CDizovVector::TileImage32>(data.get(), length, w, h,
                                     [&](const auto& img) { v.SetImg32(img, type); });
  } else if (bpp == "8") {
    Build<CDizovVector::TileImage8>(data.get(), length, w, h,
                                    [&](const auto& img) { v.SetImg8(img, type); });
  } else {
    Build<CDizovVector::TileImage1>(data.get(), length, w, h,
                                    [&](const auto& img) { v.SetImg1(img, type); });
  }
  return true;
}

}  // namespace kelm::vli_vector_detail
