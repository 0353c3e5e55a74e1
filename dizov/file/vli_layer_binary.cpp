// The records of one layer's pixels and of its mask.
#include <cstdint>

#include "dizov/file/vli_file.h"
#include "dizov/file/vli_line_stream.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_tile_stream.h"
#include "dizov/model/layer.h"
#include "kelm/base/bit_buffer.h"
#include "kelm/base/packer.h"

namespace kelm {

namespace {

constexpr int kLineStreamInitialBytes = 1 << 20;

bool Skip(const CDizovLayer& layer, const CVLISaveInfo& info) {
  return !info.writeBinaries || (info.editedOnly && !layer.IsEditedOrNew());
}

// A tile stream written straight into the container as one raw entry.
template <class I>
bool AddTileStream(CPackerEncode& packer, const std::string& name, I& image, bool zlib) {
  int32_t at = 0;
  CFileSeek& file = packer.BeginAddData(at);
  if (at < 0) return false;
  const int64_t start = file.Pos();
  const bool written = GetPackedTile2_MT(image, file, zlib);
  const int64_t size = file.Pos() - start;
  if (size > INT32_MAX) return false;
  const bool ended = packer.EndAddData(at, int32_t(size), name);
  // A write that fell short anywhere in the container so far spoils this record too.
  return written && ended && !file.WriteFailed();
}

// A line stream built in memory and added as one zlib entry.
template <class I>
bool AddLineStream(CPackerEncode& packer, const std::string& name, const I& image) {
  CBitBuffer buffer(kLineStreamInitialBytes);
  if (!GetPackedTile_Old(image, buffer) || buffer.Failed()) return false;
  return packer.AddData(buffer.m_data, buffer.m_pos, name, kPackerZlib);
}

template <class I>
bool AddImage(CPackerEncode& packer, int binType, const std::string& name, I& image, bool zlib) {
  if (binType == 2) return AddTileStream(packer, name, image, zlib);
  if (binType == 1) return AddLineStream(packer, name, image);
  return true;
}

}  // namespace

bool CDizovFileVLI::SaveLayerBinary(CPackerEncode& packer, int binType, const std::string& name,
                                    CDizovLayer& layer, const CVLISaveInfo& info) {
  if (Skip(layer, info)) return true;
  if (layer.Is64Bpp()) return AddImage(packer, binType, name, layer.img64, info.zlib);
  if (layer.Is32Bpp()) return AddImage(packer, binType, name, layer.img32, info.zlib);
  if (layer.Is8Bpp()) return AddImage(packer, binType, name, layer.img8, info.zlib);
  if (layer.Is1Bpp()) return AddImage(packer, binType, name, layer.img1, info.zlib);
  // The rendered text goes only into tile streams.
  if (layer.IsText() && binType == 2) return AddTileStream(packer, name, layer.img32, info.zlib);
  return true;
}

bool CDizovFileVLI::SaveMaskBinary(CPackerEncode& packer, int binType, const std::string& name,
                                   CDizovLayer& layer, const CVLISaveInfo& info) {
  if (Skip(layer, info)) return true;
  if (binType != 2 || layer.Mask() == nullptr) return true;
  return AddTileStream(packer, name, layer.Mask()->image, info.zlib);
}

}  // namespace kelm
