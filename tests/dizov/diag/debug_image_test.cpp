// The debug image dumper: file names and numbering, one file per dump of every source kind, the
// pictures' pixels, text dumps, and silence while off.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dizov/diag/debug_image.h"
#include "kelm/base/charcode.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_kind.h"
#include "kelm/image/img_tile.h"
#include "tests/support/temp_folder.h"

namespace {

using kelm::CDizovDebugImage;
using kelm::TBpp32;
using Bytes = std::vector<uint8_t>;

// Assembles the value byte by byte, least significant first, so neither alignment nor the host's
// byte order matters. It does no bounds check: at + 3 must lie inside b.
uint32_t Get32(const Bytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A 32-bit bitmap as the dumper writes it (rows bottom-up, no padding at 4 bytes a pixel).
struct Bitmap32 {
  explicit Bitmap32(Bytes b) : bytes(std::move(b)) {}
  int Width() const { return int(Get32(bytes, 18)); }
  int Height() const { return int(Get32(bytes, 22)); }
  int Bits() const { return bytes[28]; }
  // Takes y from the top, while the file stores the bottom row first, so y is flipped before the
  // offset is computed. In a 20 x 2 picture At(16, 1) reads row 0 of the file, 64 bytes past the
  // pixel start held at offset 10, and At(0, 0) reads 80 bytes past it.
  uint32_t At(int x, int y) const {
    return Get32(bytes, Get32(bytes, 10) + (size_t(Height() - 1 - y) * size_t(Width()) + size_t(x)) * 4);
  }
  Bytes bytes;
};

// The number of the next path, read from a path made for it (which uses the number up).
int NextNumber() {
  // The empty name matters: it leaves no underscore part, so the digits end at the dot. As the
  // call takes a number itself, a dump that follows gets the returned value plus one.
  const std::wstring p = CDizovDebugImage::DumpPath(L"", CDizovDebugImage::KIND_PICTURE);
  const std::wstring digits = p.substr(CDizovDebugImage::Folder().size());
  return std::stoi(kelm::unicode_to_utf8(digits.substr(0, digits.find(L'.'))));
}

// The dumper's folder, switch and counter are static, so they outlive a test. The fixture sets and
// resets the first two; the counter runs on, which is why tests compare against NextNumber instead
// of fixed numbers.
class DizovDebugImageTest : public testing::Test {
 protected:
  void SetUp() override {
    CDizovDebugImage::SetFolder(dir_.WidePrefix());
    CDizovDebugImage::SetEnabled(true);
    // Enabled() needs both the switch and a non-empty folder, so this also proves that the folder
    // was taken.
    ASSERT_TRUE(CDizovDebugImage::Enabled());
  }
  void TearDown() override {
    CDizovDebugImage::SetEnabled(false);
    CDizovDebugImage::SetFolder(L"");
  }
  // The one file a dump made (fails unless exactly one appeared).
  std::string OnlyFile() {
    const auto names = dir_.List();
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. The empty string on the next line keeps names[0] from being read when no
    // file appeared.
    EXPECT_EQ(names.size(), 1u);
    return names.empty() ? std::string() : names[0];
  }
  // Pads like the dumper: 4 digits at least.
  static std::string Numbered(int n, const std::string& rest) {
    // The width is a minimum: 7 becomes 0007, while 10000 stays as it is.
    std::string s = std::to_string(n);
    while (s.size() < 4) s = "0" + s;
    return s + rest;
  }

  velmio_test::TempFolder dir_{"debug_image"};
};

// First in this file, so that the process has made no path before it (each test runs in a
// process of its own under CTest, and file order holds in a plain run).
TEST_F(DizovDebugImageTest, PathsAreNumberedFromZeroPaddedToFourDigitsAndNeverReset) {
  const std::wstring folder = dir_.WidePrefix();
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"", 0), folder + L"0000.bmp")
      << "the dumper's counter starts at 0 in a fresh process";
  // Uses up 1 to 9, so the next path must carry 10.
  for (int n = 1; n < 10; ++n) CDizovDebugImage::DumpPath(L"x", 0);
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"img", 0), folder + L"0010_img.bmp");
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"trace", 1), folder + L"0011_trace.txt");
  // Any other kind gives an empty path and still uses a number up.
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"x", 2), L"");
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"x", -1), L"");
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"", 1), folder + L"0014.txt");
  // The condition does the work, as each call uses a number up. It resumes at 15 and stops once
  // 9998 has been handed out, leaving 9999 for the next path.
  while (NextNumber() < 9998) {
  }
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"", 0), folder + L"9999.bmp");
  // Past four digits the number grows instead of wrapping or being cut. The name is a character
  // outside the basic plane, which takes two units where wchar_t has 16 bits.
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"\U0001F600", 0), folder + L"10000_\U0001F600.bmp");
  // The folder is a plain prefix: no separator is added.
  CDizovDebugImage::SetFolder(L"/tmp/prefix-");
  // A new folder does not restart the count: 10000 was the last number used.
  EXPECT_EQ(CDizovDebugImage::DumpPath(L"", 0), L"/tmp/prefix-10001.bmp");
  const std::wstring& self = CDizovDebugImage::Folder();
  // Hands the result of Folder() straight back, so SetFolder must cope with an argument that may
  // alias the string it is about to replace.
  CDizovDebugImage::SetFolder(self);
  EXPECT_EQ(CDizovDebugImage::Folder(), L"/tmp/prefix-");
}

// Every source kind, each dumped once.
struct DumpKind {
  // Also selects the expected extension: the entry called "text" is the one that ends in .txt.
  const char* name;
  std::function<void(const std::wstring&)> dump;
};

// A plain image's pixels are the allocator's until written: the dumps get cleared ones.
template <class I>
I DumpCleared() {
  I img(5, 3);
  img.Fill(kelm::TImagePixel<I>{});
  return img;
}

std::vector<DumpKind> EveryKind() {
  return {
      {"CImage32", [](const std::wstring& n) { CDizovDebugImage::Dump(DumpCleared<kelm::CImage32>(), n); }},
      {"CImage64", [](const std::wstring& n) { CDizovDebugImage::Dump(DumpCleared<kelm::CImage64>(), n); }},
      {"Tile32",
       [](const std::wstring& n) {
         kelm::CImageTile<kelm::CImage32, 128> t;
         // With cells of 128 pixels, a width of 130 gives two columns, the second just 2 pixels
         // wide, so the dump has to cross a cell border and handle a partly used cell.
         t.Resize(130, 3);
         CDizovDebugImage::Dump(t, n);
       }},
      {"Tile64",
       [](const std::wstring& n) {
         kelm::CImageTile<kelm::CImage64, 128> t;
         t.Resize(130, 3);
         CDizovDebugImage::Dump(t, n);
       }},
      {"CImage16", [](const std::wstring& n) { CDizovDebugImage::Dump(DumpCleared<kelm::CImage16>(), n); }},
      {"CImage8", [](const std::wstring& n) { CDizovDebugImage::Dump(DumpCleared<kelm::CImage8>(), n); }},
      {"Tile16",
       [](const std::wstring& n) {
         kelm::CImageTile<kelm::CImage16, 128> t;
         t.Resize(130, 3);
         CDizovDebugImage::Dump(t, n);
       }},
      {"Tile8",
       [](const std::wstring& n) {
         kelm::CImageTile<kelm::CImage8, 128> t;
         t.Resize(130, 3);
         CDizovDebugImage::Dump(t, n);
       }},
      {"CImage1", [](const std::wstring& n) { CDizovDebugImage::Dump(DumpCleared<kelm::CImage1>(), n); }},
      {"Tile1",
       [](const std::wstring& n) {
         kelm::CImageTile<kelm::CImage1, 128> t;
         t.Resize(130, 3);
         CDizovDebugImage::Dump(t, n);
       }},
      {"CDirtyRect", [](const std::wstring& n) { CDizovDebugImage::Dump(kelm::CDirtyRect(256, 128, 128), n); }},
      {"marker", [](const std::wstring& n) { CDizovDebugImage::Dump(n); }},
      {"text", [](const std::wstring& n) { CDizovDebugImage::Dump(std::vector<std::string>{"t"}, n); }},
  };
}

TEST_F(DizovDebugImageTest, EveryKindWritesExactlyOneNumberedFile) {
  for (const DumpKind& k : EveryKind()) {
    SCOPED_TRACE(k.name);
    // NextNumber takes n - 1, the dump should take n, and the later call must then return n + 1. A
    // dump that used two numbers, or none, would break that last check.
    const int n = NextNumber() + 1;
    k.dump(L"k");
    const std::string ext = std::string(k.name) == "text" ? ".txt" : ".bmp";
    EXPECT_EQ(dir_.List(), std::vector<std::string>{Numbered(n, "_k" + ext)});
    EXPECT_EQ(NextNumber(), n + 1) << "one number per dump";
    // Clears the folder for the next kind, whose listing must again hold a single file.
    std::filesystem::remove(dir_.Path(Numbered(n, "_k" + ext)));
  }
}

TEST_F(DizovDebugImageTest, NothingIsWrittenOrCountedWhileOffOrWithoutAFolder) {
  const int before = NextNumber();
  for (int mode = 0; mode < 2; ++mode) {
    // Mode 0 has a folder but is switched off; mode 1 is switched on but has no folder. Either one
    // alone must silence the dumper.
    if (mode == 0) {
      CDizovDebugImage::SetEnabled(false);
    } else {
      CDizovDebugImage::SetEnabled(true);
      CDizovDebugImage::SetFolder(L"");
    }
    EXPECT_FALSE(CDizovDebugImage::Enabled());
    for (const DumpKind& k : EveryKind()) {
      k.dump(L"k");
      k.dump(L"");
    }
  }
  CDizovDebugImage::SetFolder(dir_.WidePrefix());
  // One more than before: this call's own number, with none spent by the silent dumps.
  EXPECT_EQ(NextNumber(), before + 1);
  EXPECT_TRUE(dir_.List().empty());
}

TEST_F(DizovDebugImageTest, A64BitImageIsNarrowedAndShownOverTheCheckerboard) {
  kelm::CImage64 image(20, 2);
  // The channels FFFF, 1234, 5678 and 9ABC narrow to FF, 12, 56 and 9A. The squares are 8 pixels
  // wide, so x = 0, 8 and 16 fall on light, dark and light.
  image.Fill(kelm::TBpp64::FromValue(0xFFFF123456789ABCull));
  image.PixelSet(0, 0, kelm::TBpp64{});          // transparent: the light square
  image.PixelSet(8, 0, kelm::TBpp64{});          // the dark square
  image.PixelSet(16, 1, kelm::TBpp64{});         // light again
  const int n = NextNumber() + 1;
  CDizovDebugImage::Dump(image, L"wide");
  ASSERT_EQ(OnlyFile(), Numbered(n, "_wide.bmp"));
  const Bitmap32 bmp(dir_.Read(OnlyFile()));
  ASSERT_EQ(bmp.Width(), 20);
  ASSERT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Bits(), 32);
  // The header field counts pixels per metre: 600 / 0.0254 is about 23622.
  EXPECT_EQ(Get32(bmp.bytes, 38), 23622u) << "600 dpi";
  EXPECT_EQ(bmp.At(0, 0), 0xFFE0E0E0u);
  EXPECT_EQ(bmp.At(8, 0), 0xFFC0C0C0u);
  EXPECT_EQ(bmp.At(16, 1), 0xFFE0E0E0u);
  EXPECT_EQ(bmp.At(1, 0), 0xFF12569Au) << "each channel keeps its high byte";
}

TEST_F(DizovDebugImageTest, ADirtyGridIsBlackWithAWhiteSquarePerDirtyCell) {
  kelm::CDirtyRect grid(384, 256, 128);
  ASSERT_EQ(grid.TileWidth(), 3);
  ASSERT_EQ(grid.TileHeight(), 2);
  grid.SetDirty(1, 0, nullptr);
  CDizovDebugImage::Dump(grid, L"grid");
  const Bitmap32 bmp(dir_.Read(OnlyFile()));
  ASSERT_EQ(bmp.Width(), 384);
  ASSERT_EQ(bmp.Height(), 256);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 384; ++x) {
      // Cell (1, 0) covers x 128 to 255 and y 0 to 127; the square is inset by 2 pixels on each
      // side, giving 130 to 253 and 2 to 125.
      const bool white = x >= 130 && x <= 253 && y >= 2 && y <= 125;
      ASSERT_EQ(bmp.At(x, y), white ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_F(DizovDebugImageTest, TheMarkerIsEightByEightOfOpaqueGreen) {
  CDizovDebugImage::Dump(L"here");
  const Bitmap32 bmp(dir_.Read(OnlyFile()));
  ASSERT_EQ(bmp.Width(), 8);
  ASSERT_EQ(bmp.Height(), 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(bmp.At(x, y), 0xFF00FF00u);
  }
}

TEST_F(DizovDebugImageTest, ATextDumpIsEachLineAndALineFeed) {
  CDizovDebugImage::Dump(std::vector<std::string>{"a", "b"});
  const std::string name = OnlyFile();
  EXPECT_EQ(name.substr(name.size() - 4), ".txt");
  EXPECT_EQ(name.find('_'), std::string::npos) << "no name, no underscore";
  // The last line gets its line feed too, and comparing raw bytes would reveal a carriage return
  // added by a text-mode write.
  EXPECT_EQ(dir_.Read(name), (Bytes{'a', '\n', 'b', '\n'}));
}

TEST_F(DizovDebugImageTest, SixteenBitValuesAreNarrowedIntoAnEightBitPicture) {
  kelm::CImage16 image(3, 1);
  image.PixelSet(0, 0, kelm::TBpp16{0xFFFF});
  // The low byte FF separates cutting from rounding: cutting gives 0x12, stored as 0xED, while
  // rounding would give 0x13 and 0xEC.
  image.PixelSet(1, 0, kelm::TBpp16{0x12FF});
  image.PixelSet(2, 0, kelm::TBpp16{0x00FF});
  CDizovDebugImage::Dump(image);
  const Bytes b = dir_.Read(OnlyFile());
  // 14 + 40 header bytes and a palette of 256 x 4 put the pixels at 1078; the row of 3 is padded
  // to 4 bytes, hence 1082.
  ASSERT_EQ(b.size(), 1082u);
  EXPECT_EQ(b[28], 8);
  // Stored as 255 - v of the narrowed values 0xFF, 0x12, 0x00.
  EXPECT_EQ((Bytes{b[1078], b[1079], b[1080], b[1081]}), (Bytes{0x00, 0xED, 0xFF, 0x00}));
}

TEST_F(DizovDebugImageTest, AFailedWriteStillUsesItsNumberUp) {
  // The subfolder does not exist, so opening the file fails. The empty listing at the end also
  // shows that the dumper does not create it.
  CDizovDebugImage::SetFolder(dir_.WidePrefix() + L"missing/");
  const int n = NextNumber();
  CDizovDebugImage::Dump(kelm::CImage8(2, 2), L"lost");
  CDizovDebugImage::Dump(std::vector<std::string>{"lost"}, L"lost");
  // The two failed dumps took n + 1 and n + 2.
  EXPECT_EQ(NextNumber(), n + 3);
  EXPECT_TRUE(dir_.List().empty());
}

}  // namespace
