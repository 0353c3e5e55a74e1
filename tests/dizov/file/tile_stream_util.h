// Tile streams written to a scratch file and read back as bytes, and hand-made streams for the
// malformed-input cases.
#pragma once

#include <snappy.h>

#include <cstdint>
#include <string>
#include <vector>

#include "../../support/temp_folder.h"
#include "dizov/file/vli_tile_stream.h"
#include "kelm/base/file.h"
#include "kelm/base/zlib_util.h"

namespace velmio_test {

using Bytes = std::vector<uint8_t>;

inline void PutLe32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(uint8_t(v >> (8 * k)));
}
inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The stream a writer appends, as bytes; `threaded` picks GetPackedTile2_MT.
template <class I>
Bytes WriteTileStream(I& image, bool zlib, bool threaded, bool* ok = nullptr) {
  TempFolder dir("tile_stream");
  kelm::CFileSeek file;
  EXPECT_TRUE(file.OpenWrite(dir.Wide("s.bin")));
  const bool result = threaded ? kelm::GetPackedTile2_MT(image, file, zlib)
                               : kelm::GetPackedTile2_Old(image, file, zlib);
  if (ok != nullptr) {
    *ok = result;
  } else {
    EXPECT_TRUE(result);
  }
  file.Close();
  return dir.Read("s.bin");
}

inline Bytes Zlib(const Bytes& raw) {
  Bytes out(raw.size() * 2 + 64);
  int32_t n = 0;
  EXPECT_TRUE(ZlibEncode(raw.data(), int32_t(raw.size()), out.data(), &n, int32_t(out.size())));
  out.resize(size_t(n));
  return out;
}

inline Bytes Snappy(const Bytes& raw) {
  std::string out;
  snappy::Compress(reinterpret_cast<const char*>(raw.data()), raw.size(), &out);
  return Bytes(out.begin(), out.end());
}

// A stream made by hand: header, then records with any data.
struct StreamBuilder {
  StreamBuilder(uint32_t count, uint32_t tileSize) {
    PutLe32(bytes, count);
    PutLe32(bytes, tileSize);
  }
  StreamBuilder& Record(uint32_t x, uint32_t y, uint32_t method, const Bytes& data) {
    PutLe32(bytes, x);
    PutLe32(bytes, y);
    PutLe32(bytes, method);
    PutLe32(bytes, uint32_t(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    return *this;
  }
  Bytes bytes;
};

// (x, y) of every record of a stream, in order.
inline std::vector<std::pair<uint32_t, uint32_t>> RecordOrder(const Bytes& s) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (s.size() < 8) return out;
  const uint32_t n = GetLe32(s.data());
  size_t pos = 8;
  for (uint32_t k = 0; k < n && pos + 16 <= s.size(); ++k) {
    out.emplace_back(GetLe32(s.data() + pos), GetLe32(s.data() + pos + 4));
    pos += 16 + GetLe32(s.data() + pos + 12);
    pos = (pos + 3) / 4 * 4;
  }
  return out;
}

}  // namespace velmio_test
