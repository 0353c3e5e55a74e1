// The clipboard's bitmap and own blocks through the in-process clipboard: the writers' layout,
// round trips of every depth, other programs' bitmaps of each depth and header, and a table of
// malformed bitmaps and own blocks that must be refused cleanly.
#include "kelm/win/util_clipboard.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kelm/base/run.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_tile.h"
#include "kelm/win/win_img.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using ClipTile32 = CImageTile<CImage32, 128>;
using ClipTile8 = CImageTile<CImage8, 128>;
using ClipTile1 = CImageTile<CImage1, 128>;

void ClipPut32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4);
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t ClipGet32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// A bitmap block as another program writes it; masks go after a 40-byte header or into a longer
// one; rows are given top row first and stored bottom-up unless the height is negative.
struct ClipDibSpec {
  uint32_t headerSize = 40;
  int32_t width = 2;
  int32_t height = 2;
  int bits = 24;
  uint32_t compression = 0;
  uint32_t colorsUsed = 0;
  uint32_t masks[3] = {0, 0, 0};
  std::vector<uint32_t> palette;
};

std::vector<uint8_t> ClipDib(const ClipDibSpec& s, const std::vector<std::vector<uint8_t>>& rows) {
  std::vector<uint8_t> b(s.headerSize, 0);
  ClipPut32(b, 0, s.headerSize);
  ClipPut32(b, 4, uint32_t(s.width));
  ClipPut32(b, 8, uint32_t(s.height));
  b[12] = 1;
  b[14] = uint8_t(s.bits);
  ClipPut32(b, 16, s.compression);
  ClipPut32(b, 32, s.colorsUsed);
  if (s.compression == 3) {
    for (int i = 0; i < 3; ++i) ClipPut32(b, 40 + 4 * i, s.masks[i]);
  }
  for (uint32_t c : s.palette) ClipPut32(b, b.size(), c);
  const int h = s.height < 0 ? -s.height : s.height;
  for (int i = 0; i < int(rows.size()); ++i) {
    const auto& r = rows[s.height < 0 ? i : h - 1 - i];
    b.insert(b.end(), r.begin(), r.end());
    while (b.size() % 4 != 0) b.push_back(0);
  }
  return b;
}

void ClipPutDib(const std::vector<uint8_t>& dib) {
  TClipContents c;
  c.block[CLIP_DIB] = dib;
  ASSERT_TRUE(ClipboardBackend().Replace(c));
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = SetClipboardBackend(&memory_); }
  void TearDown() override { SetClipboardBackend(previous_); }
  CClipboardMemory memory_;
  IClipboard* previous_ = nullptr;
};

TEST_F(ClipboardTest, WritersLayOutHeaderPaletteAndPaddedBottomUpRows) {
  struct Case {
    int bits, width, height;
    uint32_t stride, palette;
  };
  const Case cases[] = {{32, 3, 2, 12, 0}, {8, 3, 2, 4, 256}, {1, 9, 2, 4, 2}, {32, 0, 0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, width " << c.width);
    bool ok = false;
    if (c.bits == 32) {
      ClipTile32 t;
      ASSERT_TRUE(t.Resize(c.width, c.height));
      if (c.width > 0) t.PixelSet(0, 0, TBpp32{1, 2, 3, 4});
      ok = SetClipboard(&t);
    } else if (c.bits == 8) {
      ClipTile8 t;
      ASSERT_TRUE(t.Resize(c.width, c.height));
      t.PixelSet(0, 0, TBpp8{200});
      ok = SetClipboard(&t);
    } else {
      ClipTile1 t;
      ASSERT_TRUE(t.Resize(c.width, c.height));
      t.PixelSet(0, 0, TBpp1{1});
      t.PixelSet(8, 0, TBpp1{1});
      ok = SetClipboard(&t);
    }
    ASSERT_TRUE(ok);
    EXPECT_TRUE(IsLocalClippedBitmap());
    TClipBytes d;
    ASSERT_TRUE(ClipboardBackend().Read(CLIP_DIB, &d));
    const uint32_t rows = 40 + 4 * c.palette;
    ASSERT_EQ(d.size(), rows + c.stride * uint32_t(c.height));
    EXPECT_EQ(ClipGet32(d, 0), 40u);
    EXPECT_EQ(int32_t(ClipGet32(d, 4)), c.width);
    EXPECT_EQ(int32_t(ClipGet32(d, 8)), c.height);
    EXPECT_EQ(d[14], c.bits);
    EXPECT_EQ(ClipGet32(d, 16), 0u);
    EXPECT_EQ(ClipGet32(d, 20), c.stride * uint32_t(c.height));
    EXPECT_EQ(ClipGet32(d, 32), c.palette);
    if (c.height == 0) continue;
    // Image row 0 is the last row of the block.
    const size_t top = rows + c.stride * uint32_t(c.height - 1);
    if (c.bits == 32) {
      EXPECT_EQ(ClipGet32(d, top), 0x04030201u);
      EXPECT_EQ(ClipGet32(d, rows), 0u);
    } else if (c.bits == 8) {
      EXPECT_EQ(ClipGet32(d, 40), 0x00FFFFFFu);         // entry 0 white
      EXPECT_EQ(ClipGet32(d, 40 + 4 * 255), 0u);         // entry 255 black
      EXPECT_EQ(d[top], 200);
    } else {
      EXPECT_EQ(ClipGet32(d, 40), 0u);
      EXPECT_EQ(ClipGet32(d, 44), 0x00FFFFFFu);
      // Set pixels are 0 bits, first pixel in the high bit; past the width white.
      EXPECT_EQ(d[top], 0x7F);
      EXPECT_EQ(d[top + 1], 0x7F);
      EXPECT_EQ(d[rows], 0xFF);
    }
  }
}

TEST_F(ClipboardTest, FlatTilesAreWrittenInTheirColour) {
  ClipTile32 t;
  ASSERT_TRUE(t.Resize(300, 2));
  t.SetTileColor(1, 0, TBpp32{9, 8, 7, 6});
  ASSERT_TRUE(SetClipboard(&t));
  CClipImage img;
  ASSERT_TRUE(GetClipImage(img));
  ASSERT_EQ(img.kind, 32);
  EXPECT_EQ(img.image32.PixelGet(127, 1), (TBpp32{}));
  EXPECT_EQ(img.image32.PixelGet(128, 1), (TBpp32{9, 8, 7, 6}));
  EXPECT_EQ(img.image32.PixelGet(255, 0), (TBpp32{9, 8, 7, 6}));
  EXPECT_EQ(img.image32.PixelGet(256, 0), (TBpp32{}));
}

TEST_F(ClipboardTest, EveryDepthGoesRoundWithItsValues) {
  // Across tile borders, with values that show a lost or swapped byte.
  const int w = 131, h = 130;
  ClipTile32 t32;
  ClipTile8 t8;
  ClipTile1 t1;
  CImageTile<CImage64, 128> t64;
  CImageTile<CImage16, 128> t16;
  for (auto* t : {&t32}) ASSERT_TRUE(t->Resize(w, h));
  ASSERT_TRUE(t8.Resize(w, h));
  ASSERT_TRUE(t1.Resize(w, h));
  ASSERT_TRUE(t64.Resize(w, h));
  ASSERT_TRUE(t16.Resize(w, h));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t v = uint8_t(x * 7 + y * 13);
      t32.PixelSet(x, y, TBpp32{v, uint8_t(v + 1), uint8_t(v + 2), uint8_t(x)});
      t8.PixelSet(x, y, TBpp8{v});
      t1.PixelSet(x, y, TBpp1{uint8_t((x + y) % 3 == 0)});
      t64.PixelSet(x, y, TBpp64{uint16_t(v * 257), uint16_t(v * 256 + 255), 65535, uint16_t(x * 256 + 255)});
      t16.PixelSet(x, y, TBpp16{uint16_t(v * 256 + 255)});
    }
  }
  struct Case {
    const char* name;
    int kind;
  };
  const Case cases[] = {{"32", 32}, {"8", 8}, {"1", 1}, {"64", 32}, {"16", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string n = c.name;
    const bool ok = n == "32"  ? SetClipboard(&t32)
                    : n == "8" ? SetClipboard(&t8)
                    : n == "1" ? SetClipboard(&t1)
                    : n == "64" ? SetClipboard(&t64)
                                : SetClipboard(&t16);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(IsLocalClippedBitmap());
    CClipImage img;
    ASSERT_TRUE(GetClipImage(img));
    ASSERT_EQ(img.kind, c.kind);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const uint8_t v = uint8_t(x * 7 + y * 13);
        if (n == "32") {
          ASSERT_EQ(img.image32.PixelGet(x, y), (TBpp32{v, uint8_t(v + 1), uint8_t(v + 2), uint8_t(x)}));
        } else if (n == "64") {
          ASSERT_EQ(img.image32.PixelGet(x, y), (TBpp32{v, v, 255, uint8_t(x)})) << x << "," << y;
        } else if (n == "1") {
          ASSERT_EQ(img.image1.PixelGet(x, y).v, (x + y) % 3 == 0 ? 1 : 0) << x << "," << y;
        } else {
          ASSERT_EQ(img.image8.PixelGet(x, y).v, v) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(ClipboardTest, OtherProgramsBitmapsReadWithTheirKindAndPixels) {
  struct Case {
    const char* name;
    ClipDibSpec spec;
    std::vector<std::vector<uint8_t>> rows;
    int kind;
    uint32_t topLeft, bottomRight;  // 32-bit pixel value, or the 8/1-bit value
  };
  ClipDibSpec s24;
  ClipDibSpec s24v5 = s24;
  s24v5.headerSize = 124;
  ClipDibSpec s24down = s24;
  s24down.height = -2;
  ClipDibSpec s32;
  s32.bits = 32;
  ClipDibSpec s32bf = s32;
  s32bf.compression = 3;
  s32bf.masks[0] = 0xFF0000, s32bf.masks[1] = 0xFF00, s32bf.masks[2] = 0xFF;
  ClipDibSpec s16;
  s16.bits = 16;
  ClipDibSpec s565 = s16;
  s565.compression = 3;
  s565.headerSize = 124;
  s565.masks[0] = 0xF800, s565.masks[1] = 0x7E0, s565.masks[2] = 0x1F;
  ClipDibSpec s555bf = s565;
  s555bf.masks[0] = 0x7C00, s555bf.masks[1] = 0x3E0;
  ClipDibSpec s8;
  s8.bits = 8;
  s8.colorsUsed = 2;
  s8.palette = {0x00FF0000, 0x00000000};  // red (luma 76), black
  ClipDibSpec s1;
  s1.bits = 1;
  s1.palette = {0x00FFFFFF, 0x00101010};  // white, dark: 1 bits are ink
  ClipDibSpec s1ours = s1;
  s1ours.palette = {0, 0x00FFFFFF};

  const std::vector<std::vector<uint8_t>> rows24 = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  const std::vector<std::vector<uint8_t>> rows32 = {{1, 2, 3, 0, 5, 6, 7, 0}, {9, 10, 11, 0, 13, 14, 15, 0}};
  // 0xFFFF white and 0x0421 / 0x0821 (one unit of each channel in 5-5-5 / 5-6-5).
  const std::vector<std::vector<uint8_t>> rows16 = {{0xFF, 0xFF, 0, 0}, {0, 0, 0x21, 0x04}};
  const std::vector<std::vector<uint8_t>> rows565 = {{0xFF, 0xFF, 0, 0}, {0, 0, 0x21, 0x08}};
  const std::vector<std::vector<uint8_t>> rows8 = {{0, 1}, {1, 0}};
  const std::vector<std::vector<uint8_t>> rows1 = {{0x80}, {0x40}};

  const Case cases[] = {
      {"24 opaque", s24, rows24, 32, 0xFF030201u, 0xFF0C0B0Au},
      {"24 V5 header", s24v5, rows24, 32, 0xFF030201u, 0xFF0C0B0Au},
      {"24 top-down", s24down, rows24, 32, 0xFF030201u, 0xFF0C0B0Au},
      {"32 alpha 0 kept", s32, rows32, 32, 0x00030201u, 0x000F0E0Du},
      {"32 bit fields", s32bf, rows32, 32, 0x00030201u, 0x000F0E0Du},
      {"16 plain is 5-5-5", s16, rows16, 32, 0xFFF8F8F8u, 0xFF080808u},
      {"16 fields 5-6-5", s565, rows565, 32, 0xFFF8FCF8u, 0xFF080408u},
      {"16 fields 5-5-5", s555bf, rows16, 32, 0xFFF8F8F8u, 0xFF080808u},
      {"8 palette luma", s8, rows8, 8, 255 - 76, 255 - 76},
      {"1 dark entry set", s1, rows1, 1, 1, 1},
      {"1 our palette", s1ours, rows1, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClipPutDib(ClipDib(c.spec, c.rows));
    EXPECT_FALSE(IsLocalClippedBitmap());
    CClipImage img;
    ASSERT_TRUE(GetClipImage(img));
    ASSERT_EQ(img.kind, c.kind);
    if (c.kind == 32) {
      EXPECT_EQ(img.image32.PixelGet(0, 0).Value(), c.topLeft);
      EXPECT_EQ(img.image32.PixelGet(1, 1).Value(), c.bottomRight);
    } else if (c.kind == 8) {
      EXPECT_EQ(img.image8.PixelGet(0, 0).v, c.topLeft);
      EXPECT_EQ(img.image8.PixelGet(1, 1).v, c.bottomRight);
      EXPECT_EQ(img.image8.PixelGet(1, 0).v, 255);
    } else {
      EXPECT_EQ(img.image1.PixelGet(0, 0).v, c.topLeft);
      EXPECT_EQ(img.image1.PixelGet(1, 1).v, c.bottomRight);
      EXPECT_EQ(img.image1.PixelGet(1, 0).v, 1 - c.topLeft);
    }
  }
}

TEST_F(ClipboardTest, MalformedBitmapsAreRefusedCleanly) {
  const std::vector<std::vector<uint8_t>> rows = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  const std::vector<uint8_t> good = ClipDib(ClipDibSpec{}, rows);
  struct Case {
    const char* name;
    size_t at;       // a 32-bit field to overwrite, or SIZE_MAX
    uint32_t value;
    size_t keep;     // bytes kept from the block, 0 for all
  };
  constexpr size_t kNone = SIZE_MAX;
  const Case cases[] = {
      {"empty", kNone, 0, 1},
      {"header cut short", kNone, 0, 39},
      {"last row cut short", kNone, 0, good.size() - 5},
      {"header size 12", 0, 12, 0},
      {"header size 64", 0, 64, 0},
      {"header size past the block", 0, 124, 0},
      {"zero width", 4, 0, 0},
      {"zero height", 8, 0, 0},
      {"negative width", 4, uint32_t(-2), 0},
      {"height INT_MIN", 8, 0x80000000u, 0},
      {"huge width", 4, 0x7FFFFFFF, 0},
      {"huge product", 4, 100000, 0},
      {"rows past the end", 8, 3, 0},
      {"top-down rows past the end", 8, uint32_t(-3), 0},
      {"compression RLE8", 16, 1, 0},
      {"compression RLE4", 16, 2, 0},
      {"compression JPEG", 16, 4, 0},
      {"compression PNG", 16, 5, 0},
      {"bit fields at 24 bits", 16, 3, 0},
      {"colours used 300", 32, 300, 0},
      {"palette past the end", 32, 256, 0},
      {"bit count 4", 12, 0x00040001, 0},
      {"bit count 0", 12, 0x00000001, 0},
      {"bit count 48", 12, 0x00300001, 0},
      {"planes 2", 12, 0x00180002, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> b = good;
    if (c.at != kNone) ClipPut32(b, c.at, c.value);
    if (c.keep != 0) b.resize(c.keep);
    ClipPutDib(b);
    CClipImage img;
    EXPECT_FALSE(GetClipImage(img));
    EXPECT_EQ(img.kind, -1);
    CImage32 i32(3, 3);
    EXPECT_FALSE(GetClipImage(&i32));
    EXPECT_EQ(i32.Width(), 3);
  }
  // Bit fields cut short, and masks we do not read.
  ClipDibSpec bf;
  bf.bits = 16;
  bf.compression = 3;
  bf.masks[0] = 0xF800, bf.masks[1] = 0x7E0, bf.masks[2] = 0x1F;
  std::vector<uint8_t> b = ClipDib(bf, {{0, 0, 0, 0}, {0, 0, 0, 0}});
  b.resize(48);
  ClipPutDib(b);
  CClipImage img;
  EXPECT_FALSE(GetClipImage(img));
  bf.masks[1] = 0x3F0;
  ClipPutDib(ClipDib(bf, {{0, 0, 0, 0}, {0, 0, 0, 0}}));
  EXPECT_FALSE(GetClipImage(img));
}

TEST_F(ClipboardTest, OwnBlockGoesRoundAndLiesAreRefused) {
  const int32_t list[] = {77, 3, 10, 2, 4, 9};
  TClipboardHeader h;
  h.kind = kClipOwnObjectsCopied;
  h.length = int32_t(sizeof list);
  ASSERT_TRUE(SetClipboardOwn(&h, list, true));
  TClipboardHeader got;
  TClipBytes payload;
  ASSERT_TRUE(GetClipboardOwn(&got, &payload));
  EXPECT_EQ(got.kind, kClipOwnObjectsCopied);
  EXPECT_EQ(got.length, 24);
  ASSERT_EQ(payload.size(), sizeof list);
  EXPECT_EQ(std::memcmp(payload.data(), list, sizeof list), 0);
  EXPECT_FALSE(IsLocalClippedBitmap());

  // An image write removes the object list; an own block added after it keeps the image.
  ClipTile8 t;
  ASSERT_TRUE(t.Resize(1, 1));
  ASSERT_TRUE(SetClipboard(&t));
  ASSERT_TRUE(GetClipboardOwn(&got, &payload));
  EXPECT_EQ(got.kind, kClipOwnImage);
  EXPECT_TRUE(payload.empty());
  TClipboardHeader none;
  none.kind = kClipOwnNone;
  ASSERT_TRUE(SetClipboardOwn(&none, nullptr, false));
  EXPECT_TRUE(ClipboardIsImage());
  EXPECT_FALSE(IsLocalClippedBitmap());

  struct Case {
    const char* name;
    std::vector<uint8_t> block;
  };
  auto block = [](const char* tag, uint32_t kind, uint32_t length, std::vector<uint32_t> words) {
    std::vector<uint8_t> b(tag, tag + 4);
    ClipPut32(b, 4, kind);
    ClipPut32(b, 8, length);
    for (uint32_t w : words) ClipPut32(b, b.size(), w);
    return b;
  };
  const Case cases[] = {
      {"short of a header", {'K', 'E', 'L', 'M', 0, 0}},
      {"foreign tag", block("KELN", kClipOwnImage, 0, {})},
      {"length past the block", block("KELM", 0, 4, {})},
      {"negative length", block("KELM", 0, 0xFFFFFFF0u, {})},
      {"list shorter than its head", block("KELM", 100, 8, {1, 2})},
      {"count past the length", block("KELM", 101, 20, {1, 2, 3, 2, 0})},
      {"huge count", block("KELM", 100, 16, {1, 2, 3, 0x40000000})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ClipboardBackend().Add(CLIP_OWN, c.block));
    EXPECT_FALSE(GetClipboardOwn(&got, &payload));
    EXPECT_TRUE(payload.empty());
  }
  // The image mark answers on its first twelve bytes alone, as a lying length does not matter.
  ASSERT_TRUE(ClipboardBackend().Add(CLIP_OWN, block("KELM", kClipOwnImage, 400, {})));
  EXPECT_TRUE(IsLocalClippedBitmap());
}

TEST_F(ClipboardTest, HeldClipboardRefusesWritesAndKeepsItsContents) {
  ASSERT_TRUE(SetClipboard(std::string("caf\xC3\xA9")));
  std::string text;
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "caf\xC3\xA9");
  EXPECT_TRUE(ClipboardIsText());
  memory_.SetAvailable(false);
  ClipTile32 t;
  ASSERT_TRUE(t.Resize(2, 2));
  EXPECT_FALSE(SetClipboard(&t));
  EXPECT_FALSE(SetClipboardEmpty());
  EXPECT_FALSE(ClipboardIsText());
  memory_.SetAvailable(true);
  EXPECT_FALSE(ClipboardIsImage());
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "caf\xC3\xA9");
  // Null deep images are refused; a null 32-bit one is a 0 x 0 bitmap, which no reader takes.
  EXPECT_FALSE(SetClipboard(static_cast<const CImageTile<CImage64, 128>*>(nullptr)));
  EXPECT_FALSE(SetClipboard(static_cast<const CImageTile<CImage16, 128>*>(nullptr)));
  EXPECT_TRUE(SetClipboard(static_cast<const ClipTile32*>(nullptr)));
  EXPECT_TRUE(IsLocalClippedBitmap());
  CClipImage img;
  EXPECT_FALSE(GetClipImage(img));
}

// A block the clipboard let go is built into again: every byte of the new bitmap is written, none
// left from the old one, whether it was larger or smaller.
TEST_F(ClipboardTest, AReusedBlockKeepsNothingOfItsOldBytes) {
  auto small = [](int bits) {
    TClipBytes d;
    if (bits == 32) {
      ClipTile32 t;
      EXPECT_TRUE(t.Resize(3, 2));
      t.PixelSet(1, 1, TBpp32{1, 2, 3, 4});
      EXPECT_TRUE(SetClipboard(&t));
    } else if (bits == 8) {
      ClipTile8 t;
      EXPECT_TRUE(t.Resize(3, 2));
      t.PixelSet(1, 1, TBpp8{7});
      EXPECT_TRUE(SetClipboard(&t));
    } else {
      ClipTile1 t;
      EXPECT_TRUE(t.Resize(9, 2));
      t.PixelSet(8, 1, TBpp1{1});
      EXPECT_TRUE(SetClipboard(&t));
    }
    EXPECT_TRUE(ClipboardBackend().Read(CLIP_DIB, &d));
    return d;
  };
  for (const int bits : {32, 8, 1}) {
    for (const int side : {60, 1}) {
      SCOPED_TRACE(testing::Message() << bits << " bits after a block of side " << side);
      CClipboardMemory fresh;
      SetClipboardBackend(&fresh);
      const TClipBytes want = small(bits);
      CClipboardMemory reused;
      SetClipboardBackend(&reused);
      // Blocks of 0xFF bytes, one kept as the spare, one read through by a paste.
      ClipTile32 full;
      ASSERT_TRUE(full.Resize(side, side));
      for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) full.PixelSet(x, y, TBpp32{255, 255, 255, 255});
      }
      ASSERT_TRUE(SetClipboard(&full));
      ASSERT_TRUE(SetClipboard(&full));
      CClipImage pasted;
      ASSERT_TRUE(GetClipImage(pasted));
      EXPECT_EQ(small(bits), want);
    }
  }
  SetClipboardBackend(&memory_);
}

// Every pixel of 32-bit images in place, across tile edges, whatever part of the last tile the
// width takes and however many rows there are.
TEST_F(ClipboardTest, ThirtyTwoBitRowsLandWholeAcrossTiles) {
  for (const int w : {130, 128, 1, 300}) {
    for (const int h : {300, 2}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h);
      ClipTile32 t;
      ASSERT_TRUE(t.Resize(w, h));
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; x += (y % 3 == 0 ? 1 : 7)) {
          t.PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(x + y + 1)});
        }
      }
      if (w == 300) t.SetTileColor(1, 0, TBpp32{9, 8, 7, 6});  // a flat cell
      ASSERT_TRUE(SetClipboard(&t));
      TClipBytes d;
      ASSERT_TRUE(ClipboardBackend().Read(CLIP_DIB, &d));
      ASSERT_EQ(d.size(), 40 + size_t(w) * size_t(h) * 4);
      int wrong = 0;
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
          const size_t at = 40 + (size_t(h - 1 - y) * size_t(w) + size_t(x)) * 4;
          wrong += ClipGet32(d, at) != t.PixelGet(x, y).Value();
        }
      }
      EXPECT_EQ(wrong, 0);
    }
  }
}

// The writers cut large bitmaps into bands of rows on the job runner: the blocks are the same at
// thread limits 1, 2 and 16 (32-bit rows straight from the tiles, whose last tile row of a band
// must not spill into the next band; 8- and 1-bit rows through each slot's row cache), and the
// 32-bit one holds every pixel in place.
// Its suite name carries "Threads": the ThreadSanitizer build runs it.
using ClipboardThreads = ClipboardTest;

TEST_F(ClipboardThreads, RowBandsGiveTheSameBlockAtEveryThreadLimit) {
  constexpr int kBandsH = 1100;
  ClipTile32 t32;
  ASSERT_TRUE(t32.Resize(1000, kBandsH));  // 16 bands of 69 rows at limit 16; 1000 = 7 x 128 + 104
  for (int y = 0; y < kBandsH; ++y) {
    for (int x = 0; x < 1000; ++x) {
      t32.PixelSet(x, y, TBpp32{uint8_t(x), uint8_t(y), uint8_t(x ^ y), uint8_t(x + 3 * y)});
    }
  }
  t32.SetTileColor(2, 3, TBpp32{9, 8, 7, 6});
  ClipTile8 t8;
  ASSERT_TRUE(t8.Resize(2000, kBandsH));  // 8 bands
  for (int y = 0; y < kBandsH; y += 3) {
    for (int x = 0; x < 2000; x += 5) t8.PixelSet(x, y, TBpp8{uint8_t(x + y)});
  }
  t8.SetTileColor(4, 1, TBpp8{77});
  ClipTile1 t1;
  ASSERT_TRUE(t1.Resize(20003, kBandsH));  // 8 bands; 3 pixels into the last byte
  for (int y = 0; y < kBandsH; y += 7) {
    for (int x = y % 11; x < 20003; x += 13) t1.PixelSet(x, y, TBpp1{1});
  }
  t1.SetTileColor(150, 5, TBpp1{1});
  auto blocks = [&] {
    std::vector<TClipBytes> out(3);
    EXPECT_TRUE(SetClipboard(&t32));
    EXPECT_TRUE(ClipboardBackend().Read(CLIP_DIB, &out[0]));
    EXPECT_TRUE(SetClipboard(&t8));
    EXPECT_TRUE(ClipboardBackend().Read(CLIP_DIB, &out[1]));
    EXPECT_TRUE(SetClipboard(&t1));
    EXPECT_TRUE(ClipboardBackend().Read(CLIP_DIB, &out[2]));
    return out;
  };
  std::vector<TClipBytes> serial;
  {
    testing_threads::ThreadLimit one(1);
    serial = blocks();
  }
  testing_threads::HandOutEveryBatch handOut;
  for (const int limit : {2, 16}) {
    SCOPED_TRACE(testing::Message() << "limit " << limit);
    testing_threads::ThreadLimit threads(limit);
    const int64_t handOuts = NRunCallerCounts().handOuts;
    // A band that wrote into the next one shows only when that one ran first: several tries.
    for (int round = 0; round < 4; ++round) {
      const std::vector<TClipBytes> banded = blocks();
      for (size_t i = 0; i < banded.size(); ++i) EXPECT_TRUE(banded[i] == serial[i]) << i;
    }
    EXPECT_GT(NRunCallerCounts().handOuts, handOuts);
  }
  int wrong = 0;
  for (int y = 0; y < kBandsH; ++y) {
    for (int x = 0; x < 1000; ++x) {
      const size_t at = 40 + (size_t(kBandsH - 1 - y) * 1000 + size_t(x)) * 4;
      wrong += ClipGet32(serial[0], at) != t32.PixelGet(x, y).Value();
    }
  }
  EXPECT_EQ(wrong, 0);
}

// A writer that cannot make its bitmap leaves the clipboard as it was: here one whose rows would
// pass the 32-bit size its header states (no allocation is tried).
TEST_F(ClipboardTest, ABitmapPastItsHeaderSizeLeavesTheClipboardUnchanged) {
  ASSERT_TRUE(SetClipboard(std::string("kept")));
  ClipTile32 huge;
  ASSERT_TRUE(huge.Resize(70000, 70000));  // flat cells only: 19.6 GB as a bitmap
  EXPECT_FALSE(SetClipboard(&huge));
  std::string text;
  ASSERT_TRUE(GetClipboardText(&text));
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(ClipboardIsImage());
}

TEST_F(ClipboardTest, DeepImagesAsThirtyTwoBits) {
  ClipTile8 t;
  ASSERT_TRUE(t.Resize(2, 1));
  t.PixelSet(0, 0, TBpp8{90});
  ASSERT_TRUE(SetClipboard(&t));
  CImage32 out;
  ASSERT_TRUE(GetClipImage(&out));
  EXPECT_EQ(out.PixelGet(0, 0), (TBpp32{0, 0, 0, 90}));
  EXPECT_EQ(out.PixelGet(1, 0), (TBpp32{0, 0, 0, 0}));
  ClipTile1 t1;
  ASSERT_TRUE(t1.Resize(2, 1));
  t1.PixelSet(1, 0, TBpp1{1});
  ASSERT_TRUE(SetClipboard(&t1));
  ASSERT_TRUE(GetClipImage(&out));
  EXPECT_EQ(out.PixelGet(0, 0), (TBpp32{0, 0, 0, 0}));
  EXPECT_EQ(out.PixelGet(1, 0), (TBpp32{0, 0, 0, 255}));
}

}  // namespace
}  // namespace kelm
