// The window-sized copies and fills stored past the caches against memcpy and a plain fill, at
// every alignment of the block and lengths around the 16- and 64-byte steps.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "dizov/view/view_stream.h"

namespace kelm::view_test {
namespace {

const size_t kStreamLengths[] = {0, 1, 3, 15, 16, 17, 63, 64, 65, 127, 200, 4099};

std::vector<unsigned char> StreamPattern(size_t n, unsigned seed) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(seed + i * 131 + (i >> 7));
  return v;
}

TEST(ViewStream, CopyIsMemcpy) {
  for (size_t len : kStreamLengths)
    for (size_t at = 0; at < 16; ++at)
      for (size_t from = 0; from < 16; from += 5) {
        SCOPED_TRACE(testing::Message() << "length " << len << " at " << at << " from " << from);
        const std::vector<unsigned char> src = StreamPattern(len + 32, 7);
        std::vector<unsigned char> got = StreamPattern(len + 32, 99), want = got;
        view_stream::Copy(got.data() + at, src.data() + from, len);
        std::memcpy(want.data() + at, src.data() + from, len);
        ASSERT_EQ(got, want);
      }
}

// Whole pixels at any byte alignment (a pixel has byte alignment): the pattern's bytes keep
// their order across the aligned middle.
TEST(ViewStream, FillIsAPixelFill) {
  const TBpp32 c = TBpp32::FromValue(0x80C0E0F1u);
  for (size_t len : kStreamLengths)
    for (size_t at = 0; at < 16; ++at) {
      SCOPED_TRACE(testing::Message() << "pixels " << len << " at " << at);
      std::vector<unsigned char> got = StreamPattern(len * 4 + 32, 3), want = got;
      view_stream::Fill(reinterpret_cast<TBpp32*>(got.data() + at), len, c);
      for (size_t i = 0; i < len; ++i) std::memcpy(want.data() + at + i * 4, &c, 4);
      ASSERT_EQ(got, want);
    }
}

}  // namespace
}  // namespace kelm::view_test
