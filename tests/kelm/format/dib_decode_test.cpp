// The decoder of any bitmap on blocks built by hand: palette rules, run-length packing with its
// clipping, bit fields, and a table of broken blocks that must each be refused without a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/base/sys.h"
#include "kelm/format/dib_decode.h"
#include "kelm/image/img_32.h"

namespace format_test {
namespace {

using kelm::CImage32;
using kelm::EDibDecode;
using kelm::TBpp32;

// An information header of 40 bytes with the given fields, then the palette entries (blue,
// green, red, 0) and the data.
Bytes DibBlock(int width, int height, int bits, uint32_t compression, const std::vector<uint32_t>& palette,
               const Bytes& data, uint32_t colorsUsed = 0) {
  Bytes b(40, 0);
  Put32(b, 0, 40);
  Put32(b, 4, uint32_t(width));
  Put32(b, 8, uint32_t(height));
  Put16(b, 12, 1);
  Put16(b, 14, uint32_t(bits));
  Put32(b, 16, compression);
  Put32(b, 32, colorsUsed);
  for (uint32_t c : palette) {
    const size_t at = b.size();
    Put32(b, at, c);
  }
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// The pixels as 0xRRGGBB values, row by row from the top.
std::vector<uint32_t> DibPixels(const CImage32& im) {
  std::vector<uint32_t> v;
  for (int y = 0; y < im.Height(); ++y)
    for (int x = 0; x < im.Width(); ++x) {
      const TBpp32 p = im.PixelGet(x, y);
      EXPECT_EQ(p.a, 255);
      v.push_back(p.Value() & 0xFFFFFF);
    }
  return v;
}

TEST(DibDecode, WorkedBlocks) {
  struct Case {
    const char* name;
    Bytes block;
    int width, height;
    std::vector<uint32_t> pixels;
  };
  const uint32_t red = 0xFF0000, green = 0x00FF00, blue = 0x0000FF, white = 0xFFFFFF;
  const Case cases[] = {
      // Colours used 2 of an 8-bit palette: index 7 is past it and reads entry 0. Bottom-up.
      {"8-bit, index past the palette",
       DibBlock(3, 2, 8, 0, {red, green}, Bytes{1, 7, 0, 0, 0, 1, 1, 0}, 2), 3, 2,
       {red, green, green, green, red, red}},
      // Top-down (negative height) 4-bit, the high nibble first.
      {"4-bit top-down", DibBlock(3, -1, 4, 0, {red, green, blue}, Bytes{0x12, 0x00, 0, 0}, 3), 3, 1,
       {green, blue, red}},
      // 1-bit: the palette order as given, the top bit first.
      {"1-bit (white, black)", DibBlock(9, 1, 1, 0, {white, 0}, Bytes{0x80, 0x80, 0, 0}), 9, 1,
       {0, white, white, white, white, white, white, white, 0}},
      // RLE8 from the bottom row: a run clipped at the row's end, an end of row, a delta skipping
      // the middle row and a pixel of the top one (entry 0), a literal run of 3 padded to 4
      // bytes, the end of the bitmap.
      {"rle8", DibBlock(4, 3, 8, 1, {white, red, green},
                        Bytes{9, 1, 0, 0, 0, 2, 1, 1, 0, 3, 2, 1, 2, 0, 0, 1}, 3), 4, 3,
       {white, green, red, green, white, white, white, white, red, red, red, red}},
      // RLE4: a run alternating two nibbles, a literal run of 3 (two bytes, no padding needed).
      {"rle4", DibBlock(5, 1, 4, 2, {white, red, green}, Bytes{2, 0x12, 0, 3, 0x21, 0x20, 0, 1}, 3), 5, 1,
       {red, green, green, red, green}},
      // RLE that ends before filling every row: what it left out reads entry 0.
      {"rle8 ending early", DibBlock(2, 2, 8, 1, {blue, red}, Bytes{2, 1, 0, 1}, 2), 2, 2,
       {blue, blue, red, red}},
      // 16 bits without bit fields: 5-5-5, each channel v·255 / 31.
      {"16-bit 555", DibBlock(2, 1, 16, 0, {}, Bytes{0x00, 0x7C, 0x1F, 0x00}), 2, 1, {red, blue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImage32 im;
    ASSERT_EQ(kelm::DecodeDib(c.block.data(), c.block.size(), 0, &im), EDibDecode::kOk);
    ASSERT_EQ(im.Width(), c.width);
    ASSERT_EQ(im.Height(), c.height);
    EXPECT_EQ(DibPixels(im), c.pixels);
  }
}

// Bit fields of any contiguous masks, here 4 bits each in a 16-bit pixel (0x0F00 red, 0x00F0
// green, 0x000F blue) and a 32-bit pixel with blue in the top byte.
TEST(DibDecode, BitFieldsOfAnyContiguousMasks) {
  Bytes b16 = DibBlock(1, 1, 16, 3, {0x0F00, 0x00F0, 0x000F}, Bytes{0x5F, 0x0A, 0, 0});
  CImage32 im;
  ASSERT_EQ(kelm::DecodeDib(b16.data(), b16.size(), 0, &im), EDibDecode::kOk);
  // red 0xA·255/15 = 170, green 5·17 = 85, blue 15·17 = 255.
  EXPECT_EQ(DibPixels(im), std::vector<uint32_t>{0xAA55FF});
  Bytes b32 = DibBlock(1, 1, 32, 3, {0xFF, 0xFF00, 0xFF000000}, Bytes{0x11, 0x22, 0x33, 0x44});
  ASSERT_EQ(kelm::DecodeDib(b32.data(), b32.size(), 0, &im), EDibDecode::kOk);
  EXPECT_EQ(DibPixels(im), std::vector<uint32_t>{0x112244});
}

TEST(DibDecode, BrokenBlocksAreRefused) {
  const Bytes good = DibBlock(4, 2, 8, 0, {0xFF0000, 0xFF}, Bytes(8, 1), 2);
  struct Case {
    const char* name;
    Bytes block;
    EDibDecode want;
  };
  std::vector<Case> cases;
  const auto edit = [&](const char* name, size_t at, uint32_t v, EDibDecode want = EDibDecode::kBad) {
    Bytes b = good;
    Put32(b, at, v);
    cases.push_back({name, b, want});
  };
  edit("header size 41", 0, 41);
  edit("header size past the block", 0, 124);
  edit("width 0", 4, 0);
  edit("width negative", 4, uint32_t(-4));
  edit("height 0", 8, 0);
  edit("height INT32_MIN", 8, 0x80000000u);
  edit("planes 2", 12, 0x00080002u);
  edit("3 bits", 12, 0x00030001u);
  edit("JPEG compression", 16, 4);
  cases.push_back({"RLE8 of 4 bits", DibBlock(4, 2, 4, 1, {0}, Bytes{0, 1}, 1), EDibDecode::kBad});
  cases.push_back({"RLE4 of 8 bits", DibBlock(4, 2, 8, 2, {0}, Bytes{0, 1}, 1), EDibDecode::kBad});
  edit("colours used 257", 32, 257);
  edit("colours used past the block", 32, 200);
  edit("width past our side", 4, 32761, EDibDecode::kTooLarge);
  edit("height past our side", 8, 40000, EDibDecode::kTooLarge);
  Bytes cut = good;
  CutAt(cut, good.size() - 2);  // the last row's padding is gone, and two of its pixels
  cases.push_back({"rows past the end", cut, EDibDecode::kBad});
  cases.push_back({"header cut short", Bytes(good.begin(), good.begin() + 30), EDibDecode::kBad});
  cases.push_back({"rle8 without its end", DibBlock(4, 2, 8, 1, {0}, Bytes{4, 0, 0, 0}, 1), EDibDecode::kBad});
  cases.push_back({"rle8 literal past the end", DibBlock(4, 2, 8, 1, {0}, Bytes{0, 9, 1, 1}, 1), EDibDecode::kBad});
  cases.push_back({"rle8 delta cut short", DibBlock(4, 2, 8, 1, {0}, Bytes{0, 2, 1}, 1), EDibDecode::kBad});
  cases.push_back({"rle8 top-down", DibBlock(4, -2, 8, 1, {0}, Bytes{0, 1}, 1), EDibDecode::kBad});
  cases.push_back({"overlapping masks", DibBlock(1, 1, 16, 3, {0xF800, 0x0FE0, 0x1F}, Bytes(4, 0)),
                   EDibDecode::kBad});
  cases.push_back({"mask with a gap", DibBlock(1, 1, 32, 3, {0xFF00FF, 0xFF00, 0}, Bytes(4, 0)), EDibDecode::kBad});
  cases.push_back({"16-bit mask past 16 bits", DibBlock(1, 1, 16, 3, {0x10000, 0xFF00, 0xFF}, Bytes(4, 0)),
                   EDibDecode::kBad});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImage32 im(3, 3);
    EXPECT_EQ(kelm::DecodeDib(c.block.data(), c.block.size(), 0, &im), c.want);
    // Nothing was allocated for a refused block.
    EXPECT_EQ(im.Width(), 3);
  }
  CImage32 im;
  EXPECT_EQ(kelm::DecodeDib(nullptr, 10, 0, &im), EDibDecode::kBad);
  // A data offset inside the header or past the block.
  EXPECT_EQ(kelm::DecodeDib(good.data(), good.size(), 20, &im), EDibDecode::kBad);
  EXPECT_EQ(kelm::DecodeDib(good.data(), good.size(), good.size() + 1, &im), EDibDecode::kBad);
}

// Counts the warnings shown while it lives.
class DibMessages {
 public:
  DibMessages() : saved_(kelm::GetSysHooks()) {
    kelm::TSysHooks h = saved_;
    texts_.clear();
    h.messageBox = [](void*, const std::wstring&, const std::wstring& text, kelm::NDialog::Type,
                      kelm::NDialog::Button) {
      texts_.push_back(text);
      return kelm::NDialog::RESULT_OK;
    };
    kelm::SetSysHooks(h);
  }
  ~DibMessages() { kelm::SetSysHooks(saved_); }
  const std::vector<std::wstring>& Texts() const { return texts_; }

 private:
  kelm::TSysHooks saved_;
  static inline std::vector<std::wstring> texts_;
};

// Files: the file header's offset finds the pixels; broken files answer false quietly, a size
// past ours says how many megabytes it would need.
TEST(DibDecode, FilesThroughTheirHeader) {
  TempFolder dir("dib_decode_files");
  const Bytes block = DibBlock(2, 1, 24, 0, {}, Bytes{1, 2, 3, 4, 5, 6, 0, 0});
  Bytes file{'B', 'M'};
  Put32(file, 2, uint32_t(14 + block.size() + 6));
  Put32(file, 10, 14 + 40 + 6);  // six bytes of gap before the pixels
  Put32(file, 6, 0);
  file.resize(14);
  file.insert(file.end(), block.begin(), block.begin() + 40);
  file.insert(file.end(), 6, 0xEE);
  file.insert(file.end(), block.begin() + 40, block.end());
  Put32(file, 14 + 24, 11811);  // 300 dpi
  CImage32 im;
  int dpi = 0;
  ASSERT_TRUE(kelm::OpenBitmapDIB(&im, dir.Write("gap.bmp", file), &dpi));
  EXPECT_EQ(DibPixels(im), (std::vector<uint32_t>{0x030201, 0x060504}));
  EXPECT_EQ(dpi, 300);

  struct Case {
    const char* name;
    size_t at;
    uint32_t value;
    const wchar_t* message;
  };
  const Case cases[] = {
      {"not BM", 0, 0x4D41, nullptr},
      {"offset past the end", 10, 4000, nullptr},
      {"offset inside the header", 10, 20, nullptr},
      {"40000 square", 14 + 4, 40000, nullptr},  // and the height below
      {"width 32761", 14 + 4, 32761, L"Not enough memory\n\n0 MB"},
  };
  DibMessages messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes b = file;
    Put32(b, c.at, c.value);
    if (std::string(c.name) == "40000 square") Put32(b, 14 + 8, 40000);
    EXPECT_FALSE(kelm::OpenBitmapDIB(&im, dir.Write("bad.bmp", b), &dpi));
  }
  EXPECT_EQ(messages.Texts(),
            (std::vector<std::wstring>{L"Not enough memory\n\n6103 MB", L"Not enough memory\n\n0 MB"}));
  Bytes cut = file;
  CutAt(cut, file.size() - 3);
  EXPECT_FALSE(kelm::OpenBitmapDIB(&im, dir.Write("cut.bmp", cut), &dpi));
  EXPECT_FALSE(kelm::OpenBitmapDIB(&im, dir.Wide("missing.bmp"), &dpi));
  EXPECT_EQ(messages.Texts().size(), 2u);
}

}  // namespace
}  // namespace format_test
