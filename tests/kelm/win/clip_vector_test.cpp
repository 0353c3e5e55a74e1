// The object block through the in-process clipboard: the written bytes, a round trip, the checks
// against the open documents, and a table of malformed blocks (any program can publish our type)
// that must each count as stale without reading past the block.
#include "kelm/win/clip_vector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelm/win/util_clipboard.h"

namespace kelm {
namespace {

constexpr uint64_t kVecToken = 0x1122334455667788ull;

void VecPut32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// A block as any program could write it: header length and n given apart from the indices.
std::vector<uint8_t> VecBlock(int32_t kind, int32_t length, int32_t window, int32_t layer, int32_t count, int32_t n,
                              const std::vector<int32_t>& indices, bool token = true, uint64_t tokenValue = kVecToken) {
  std::vector<uint8_t> b = {'K', 'E', 'L', 'M'};
  VecPut32(b, uint32_t(kind));
  VecPut32(b, uint32_t(length));
  for (int32_t v : {window, layer, count, n}) VecPut32(b, uint32_t(v));
  for (int32_t i : indices) VecPut32(b, uint32_t(i));
  if (token) {
    VecPut32(b, uint32_t(tokenValue));
    VecPut32(b, uint32_t(tokenValue >> 32));
  }
  return b;
}

void VecPublish(const std::vector<uint8_t>& block) {
  TClipContents c;
  c.block[CLIP_OWN] = block;
  ASSERT_TRUE(ClipboardBackend().Replace(c));
}

// Window 5 has a vector layer 2 of ten objects; its layer 1 is of another kind.
int VecSource(int32_t window, int32_t layer) { return window == 5 && layer == 2 ? 10 : -1; }

class ClipVector : public ::testing::Test {
 protected:
  void SetUp() override { SetClipInstanceToken(kVecToken); }
  void TearDown() override { SetClipboardEmpty(); }
};

TEST_F(ClipVector, WritesHeaderPayloadAndTokenAndReadsThemBack) {
  TClipVector v;
  v.kind = kClipOwnObjectsCut;
  v.window = 5;
  v.layer = 2;
  v.count = 10;
  v.indices = {0, 3, 9};
  ASSERT_TRUE(SetClipVector(v));
  TClipBytes raw;
  ASSERT_TRUE(ClipboardBackend().Read(CLIP_OWN, &raw));
  EXPECT_EQ(raw, VecBlock(101, 28, 5, 2, 10, 3, {0, 3, 9}));
  // Writing empties the clipboard's other formats.
  EXPECT_FALSE(ClipboardBackend().Has(CLIP_DIB));

  TClipVector back;
  ASSERT_TRUE(GetClipVector(&back, VecSource));
  EXPECT_EQ(back.kind, 101);
  EXPECT_EQ(back.window, 5);
  EXPECT_EQ(back.layer, 2);
  EXPECT_EQ(back.count, 10);
  EXPECT_EQ(back.indices, (std::vector<int32_t>{0, 3, 9}));
}

TEST_F(ClipVector, EmptyBlockKeepsOtherFormatsAndCountsAsNothing) {
  TClipContents c;
  c.block[CLIP_TEXT] = TClipBytes{'h', 'i'};
  ASSERT_TRUE(ClipboardBackend().Replace(c));
  ASSERT_TRUE(ClearClipVector());
  EXPECT_TRUE(ClipboardBackend().Has(CLIP_TEXT));
  TClipboardHeader h;
  TClipBytes payload;
  ASSERT_TRUE(GetClipboardOwn(&h, &payload));
  EXPECT_EQ(h.kind, 0);
  EXPECT_EQ(h.length, 0);
  TClipVector v;
  EXPECT_FALSE(GetClipVector(&v, VecSource));
}

TEST_F(ClipVector, MalformedOrForeignBlocksAreStale) {
  struct Case {
    const char* name;
    std::vector<uint8_t> block;
  };
  std::vector<uint8_t> badTag = VecBlock(100, 20, 5, 2, 10, 1, {4});
  badTag[0] = 'X';
  std::vector<uint8_t> beyond = VecBlock(100, 20, 5, 2, 10, 1, {4}, false);
  beyond[8] = 200;  // the header claims more bytes than follow
  std::vector<uint8_t> truncated = VecBlock(100, 20, 5, 2, 10, 1, {4});
  truncated.resize(22);
  const std::vector<Case> cases = {
      {"wrong tag", badTag},
      {"header only", VecBlock(100, 0, 0, 0, 0, 0, {}, false)},
      {"image marker", VecBlock(0xFF0000, 20, 5, 2, 10, 1, {4})},
      {"empty kind with a payload", VecBlock(0, 20, 5, 2, 10, 1, {4})},
      {"length under 16", VecBlock(100, 12, 5, 2, 10, 0, {})},
      {"length above 16 + 4n", VecBlock(100, 24, 5, 2, 10, 1, {4, 5})},
      {"length below 16 + 4n", VecBlock(100, 20, 5, 2, 10, 2, {4, 5})},
      {"n negative", VecBlock(100, 16, 5, 2, 10, -1, {})},
      {"n above 1024", VecBlock(100, 16 + 4 * 1025, 5, 2, 10, 1025, std::vector<int32_t>(1025, 0))},
      {"header length beyond the data", beyond},
      {"truncated payload", truncated},
      {"no token", VecBlock(100, 20, 5, 2, 10, 1, {4}, false)},
      {"another instance's token", VecBlock(100, 20, 5, 2, 10, 1, {4}, true, kVecToken + 1)},
      {"unknown window", VecBlock(100, 20, 6, 2, 10, 1, {4})},
      {"layer of another kind", VecBlock(100, 20, 5, 1, 10, 1, {4})},
      {"negative layer", VecBlock(100, 20, 5, -1, 10, 1, {4})},
      {"count differs", VecBlock(100, 20, 5, 2, 11, 1, {4})},
      {"index at the count", VecBlock(100, 20, 5, 2, 10, 1, {10})},
      {"index negative", VecBlock(100, 20, 5, 2, 10, 1, {-1})},
      {"indices descending", VecBlock(100, 24, 5, 2, 10, 2, {5, 4})},
      {"index twice", VecBlock(101, 24, 5, 2, 10, 2, {4, 4})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VecPublish(c.block);
    TClipVector v;
    EXPECT_FALSE(GetClipVector(&v, VecSource));
  }
  // The well-formed neighbour of the cases counts.
  VecPublish(VecBlock(100, 24, 5, 2, 10, 2, {4, 5}));
  TClipVector v;
  EXPECT_TRUE(GetClipVector(&v, VecSource));
}

TEST_F(ClipVector, UnavailableClipboardReadsAndWritesNothing) {
  CClipboardMemory closed;
  closed.SetAvailable(false);
  IClipboard* previous = SetClipboardBackend(&closed);
  TClipVector v;
  v.kind = kClipOwnObjectsCopied;
  EXPECT_FALSE(SetClipVector(v));
  EXPECT_FALSE(ClearClipVector());
  EXPECT_FALSE(GetClipVector(&v, VecSource));
  SetClipboardBackend(previous);
}

}  // namespace
}  // namespace kelm
