// JPEG through libjpeg-turbo: files made by cjpeg decode exactly as djpeg decodes them, our files
// decode in djpeg close to the source at the asked quality, the memory forms match the file forms,
// CMYK pictures follow Pillow's inks, and broken or oversized data is refused cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/base/file.h"
#include "kelm/base/sys.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/image/img_32.h"
#include "tests/support/python_oracle.h"
#include "tests/support/requires.h"

namespace format_test {
namespace {

using kelm::CImage32;
using kelm::TBpp32;

// A smooth picture with some edges: JPEG keeps it well, so quality shows in the error.
CImage32 JpegPattern(int w, int h) {
  CImage32 im(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      im.PixelSet(x, y, TBpp32{uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x / 8 + y / 8) % 2 ? 200 : 40),
                               uint8_t(x % 3 == 0 ? 0 : 255)});
  return im;
}

// Smooth colour without edges: what is lost in it is the quantisation, not the chroma subsampling.
CImage32 JpegSmooth(int w, int h) {
  CImage32 im(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      im.PixelSet(x, y, TBpp32{uint8_t(128 + 100 * std::sin(x / 9.0)), uint8_t(128 + 90 * std::cos(y / 7.0)),
                               uint8_t(128 + 60 * std::sin((x + y) / 13.0)), 255});
  return im;
}

// Binary PPM of the picture's colour.
void WriteJpegPpm(const CImage32& im, const std::string& path) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << im.Width() << " " << im.Height() << "\n255\n";
  for (int y = 0; y < im.Height(); ++y)
    for (int x = 0; x < im.Width(); ++x) {
      const TBpp32 p = im.PixelGet(x, y);
      f.put(char(p.r)).put(char(p.g)).put(char(p.b));
    }
}

// A binary PNM (P5 or P6) as opaque pixels; false when it is not one.
bool ReadJpegPnm(const std::string& path, CImage32* out) {
  std::ifstream f(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  f >> magic >> w >> h >> max;
  f.get();
  if ((magic != "P5" && magic != "P6") || w < 1 || h < 1 || max != 255) return false;
  out->Resize(w, h);
  const bool grey = magic == "P5";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t c[3];
      f.read(reinterpret_cast<char*>(c), grey ? 1 : 3);
      if (grey) c[1] = c[2] = c[0];
      out->PixelSet(x, y, TBpp32{c[2], c[1], c[0], 255});
    }
  return bool(f);
}

bool HaveJpegTools() {
  return velmio::testing_deps::Have("libjpeg-turbo-progs", velmio::testing_deps::HaveProgram("djpeg") &&
                                                             velmio::testing_deps::HaveProgram("cjpeg"));
}

int RunJpegTool(const std::string& cmd) { return std::system((cmd + " 2>/dev/null").c_str()); }

// Counts the messages shown while it lives and keeps the last text.
class JpegMessages {
 public:
  JpegMessages() : saved_(kelm::GetSysHooks()) {
    kelm::TSysHooks h = saved_;
    count_ = 0;
    text_.clear();
    h.messageBox = [](void*, const std::wstring&, const std::wstring& text, kelm::NDialog::Type,
                      kelm::NDialog::Button) {
      ++count_;
      text_ = text;
      return kelm::NDialog::RESULT_OK;
    };
    kelm::SetSysHooks(h);
  }
  ~JpegMessages() { kelm::SetSysHooks(saved_); }
  int Count() const { return count_; }
  const std::wstring& Text() const { return text_; }

 private:
  kelm::TSysHooks saved_;
  static inline int count_ = 0;
  static inline std::wstring text_;
};

void ExpectSamePixels(const CImage32& a, const CImage32& b) {
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  int bad = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelGet(x, y).Value() != b.PixelGet(x, y).Value() && ++bad <= 3)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << a.PixelGet(x, y).Value() << " vs "
                      << b.PixelGet(x, y).Value();
  EXPECT_EQ(bad, 0);
}

TEST(JpegFile, CjpegFilesDecodeAsDjpegDecodesThem) {
  if (!HaveJpegTools()) return;
  struct Case {
    const char* name;
    int w, h;
    const char* options;
  };
  const Case cases[] = {
      {"baseline", 64, 48, "-quality 85"},
      {"progressive", 70, 45, "-progressive -quality 90"},
      {"grey", 33, 17, "-grayscale"},
      {"restart", 100, 40, "-restart 1 -quality 75"},
      {"444", 41, 29, "-sample 1x1 -quality 95"},
      {"odd", 1, 1, ""},
      {"odd_tall", 3, 97, "-sample 2x2"},
      {"odd_wide", 129, 2, "-optimize"},
  };
  TempFolder dir("jpeg_cjpeg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ppm = dir.Utf8("in.ppm"), jpg = dir.Utf8("in.jpg"), pnm = dir.Utf8("out.pnm");
    WriteJpegPpm(JpegPattern(c.w, c.h), ppm);
    ASSERT_EQ(RunJpegTool(std::string("cjpeg ") + c.options + " -outfile " + jpg + " " + ppm), 0);
    ASSERT_EQ(RunJpegTool("djpeg -pnm -outfile " + pnm + " " + jpg), 0);
    CImage32 expected, got;
    ASSERT_TRUE(ReadJpegPnm(pnm, &expected));
    ASSERT_TRUE(kelm::LoadJpeg(&got, dir.Wide("in.jpg").c_str()));
    ExpectSamePixels(got, expected);
    // The memory form reads the same bytes the same way.
    const Bytes bytes = dir.Read("in.jpg");
    CImage32 fromMemory;
    ASSERT_TRUE(kelm::LoadJpegStream(&fromMemory, bytes.data(), int(bytes.size())));
    ExpectSamePixels(fromMemory, expected);
  }
}

double JpegPsnr(const CImage32& a, const CImage32& b) {
  double sum = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      const TBpp32 p = a.PixelGet(x, y), q = b.PixelGet(x, y);
      for (const int d : {p.r - q.r, p.g - q.g, p.b - q.b}) sum += double(d) * d;
    }
  const double mse = sum / (3.0 * a.Width() * a.Height());
  return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Our files decode in djpeg near the source, better with the quality, and ImageMagick estimates
// the quality we asked for; the stream form gives the file's bytes.
TEST(JpegFile, OurFilesDecodeElsewhereAtTheirQuality) {
  if (!HaveJpegTools()) return;
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/identify"));
  struct Case {
    int quality;
    double minPsnr;
  };
  const Case cases[] = {{50, 36.0}, {80, 39.0}, {95, 43.0}};
  const CImage32 source = JpegSmooth(96, 80);
  TempFolder dir("jpeg_ours");
  double lastPsnr = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quality);
    const std::wstring path = dir.Wide("ours.jpg");
    ASSERT_TRUE(kelm::SaveJpeg(&source, path.c_str(), c.quality));
    ASSERT_EQ(RunJpegTool("djpeg -pnm -outfile " + dir.Utf8("ours.pnm") + " " + dir.Utf8("ours.jpg")), 0);
    CImage32 decoded;
    ASSERT_TRUE(ReadJpegPnm(dir.Utf8("ours.pnm"), &decoded));
    const double psnr = JpegPsnr(source, decoded);
    EXPECT_GT(psnr, c.minPsnr);
    EXPECT_GT(psnr, lastPsnr);
    lastPsnr = psnr;

    FILE* p = popen(("identify -format %Q " + dir.Utf8("ours.jpg")).c_str(), "r");
    ASSERT_NE(p, nullptr);
    int q = 0;
    EXPECT_EQ(std::fscanf(p, "%d", &q), 1);
    pclose(p);
    EXPECT_NEAR(q, c.quality, 1);

    unsigned char* block = nullptr;
    int size = 0;
    ASSERT_TRUE(kelm::SaveJpegStream(&source, c.quality, &block, &size));
    const Bytes file = dir.Read("ours.jpg");
    EXPECT_EQ(Bytes(block, block + size), file);
    std::free(block);
  }
}

// Alpha is not looked at: a transparent pixel keeps its stored colour. The packed-rows form
// reads red, green, blue at (y·w + x)·3 and encodes exactly what the image form encodes.
TEST(JpegFile, AlphaIgnoredAndPackedRowsMatchTheImage) {
  constexpr int w = 32, h = 16;
  CImage32 image(w, h);
  std::vector<unsigned char> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Left half transparent black, right half opaque red; one green pixel pins the order.
      const bool green = x == 20 && y == 3;
      const TBpp32 c = x < w / 2 ? TBpp32{0, 0, 0, 0} : green ? TBpp32{0, 255, 0, 255} : TBpp32{30, 20, 250, 255};
      image.PixelSet(x, y, c);
      unsigned char* p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = c.r;
      p[1] = c.g;
      p[2] = c.b;
    }
  unsigned char *a = nullptr, *b = nullptr;
  int sizeA = 0, sizeB = 0;
  ASSERT_TRUE(kelm::SaveJpegStream(&image, 90, &a, &sizeA));
  ASSERT_TRUE(kelm::SaveJpegStream(rgb.data(), w, h, 90, &b, &sizeB));
  EXPECT_EQ(Bytes(a, a + sizeA), Bytes(b, b + sizeB));
  CImage32 back;
  ASSERT_TRUE(kelm::LoadJpegStream(&back, a, sizeA));
  ASSERT_EQ(back.Width(), w);
  const TBpp32 black = back.PixelGet(3, 10), red = back.PixelGet(28, 12);
  EXPECT_EQ(black.a, 255);
  EXPECT_LT(black.r + black.g + black.b, 20);
  EXPECT_GT(red.r, 230);
  EXPECT_LT(red.g + red.b, 80);
  std::free(a);
  std::free(b);
}

// CMYK pictures from ImageMagick, with and without an embedded profile. Pillow reads the inks
// (in the ink sense, whatever Adobe's marker says); without a profile we must give
// 255·(1 − C)(1 − K) of each within rounding, with one Little CMS's perceptual transform to
// sRGB as Pillow's ImageCms makes it, within 2.
TEST(JpegFile, CmykPicturesFollowTheirInksOrTheirProfile) {
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/convert"));
  const char* profile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
  VELMIO_REQUIRE_PACKAGE("libgs-common", velmio::testing_deps::HaveFile(profile));
  struct Case {
    const char* name;
    std::string convert;  // ImageMagick's arguments between the source and the target
    int tolerance;
  };
  const Case cases[] = {
      {"plain", "-colorspace CMYK -quality 95", 1},
      {"profile", std::string("-profile /usr/share/color/icc/sRGB.icc -profile ") + profile + " -quality 95", 2},
  };
  TempFolder dir("jpeg_cmyk");
  WriteJpegPpm(JpegPattern(40, 24), dir.Utf8("src.ppm"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string jpg = dir.Utf8(std::string(c.name) + ".jpg");
    ASSERT_EQ(RunJpegTool("convert " + dir.Utf8("src.ppm") + " " + c.convert + " " + jpg), 0);
    std::string out;
    const std::string script =
        "from PIL import Image, ImageCms\n"
        "im = Image.open('" + jpg + "')\n"
        "assert im.mode == 'CMYK'\n"
        "icc = im.info.get('icc_profile')\n"
        "assert (icc is not None) == " + (std::string(c.name) == "profile" ? "True" : "False") + "\n"
        "w, h = im.size\nprint(w, h)\n"
        "if icc:\n"
        "    import io\n"
        "    rgb = ImageCms.profileToProfile(im, ImageCms.ImageCmsProfile(io.BytesIO(icc)), "
        "ImageCms.createProfile('sRGB'), renderingIntent=0, outputMode='RGB')\n"
        "    for p in rgb.getdata(): print(*p)\n"
        "else:\n"
        "    for c, m, y, k in im.getdata():\n"
        "        print(round((255-c)*(255-k)/255), round((255-m)*(255-k)/255), round((255-y)*(255-k)/255))\n";
    if (!velmio::testing_python::RunPython(script, &out)) return;
    std::istringstream in(out);
    int w = 0, h = 0;
    in >> w >> h;
    CImage32 got;
    ASSERT_TRUE(kelm::LoadJpeg(&got, dir.Wide(std::string(c.name) + ".jpg").c_str()));
    ASSERT_EQ(got.Width(), w);
    ASSERT_EQ(got.Height(), h);
    int worst = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        int r = 0, g = 0, b = 0;
        in >> r >> g >> b;
        const TBpp32 p = got.PixelGet(x, y);
        worst = std::max({worst, std::abs(p.r - r), std::abs(p.g - g), std::abs(p.b - b)});
        ASSERT_EQ(p.a, 255);
      }
    EXPECT_LE(worst, c.tolerance);
  }
}

// A save that cannot finish answers false and leaves what stood at the path.
TEST(JpegFile, AFailedSaveLeavesThePathAlone) {
  TempFolder dir("jpeg_save_fail");
  const CImage32 im = JpegSmooth(16, 16);
  EXPECT_FALSE(kelm::SaveJpeg(nullptr, dir.Wide("x.jpg").c_str(), 80));
  EXPECT_FALSE(kelm::SaveJpeg(&im, dir.Wide("missing/x.jpg").c_str(), 80));
  struct Case {
    const char* name;
    kelm::TFileHook hook;
  };
  const Case cases[] = {
      {"sync fails", [](kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kSync; }},
      {"rename fails", [](kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kRename; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write("old.jpg", Bytes{1, 2, 3});
    const kelm::TFileHook saved = kelm::NSetFileHook(c.hook);
    const bool ok = kelm::SaveJpeg(&im, dir.Wide("old.jpg").c_str(), 80);
    kelm::NSetFileHook(saved);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dir.Read("old.jpg"), (Bytes{1, 2, 3}));
    EXPECT_EQ(dir.List(), std::vector<std::string>{"old.jpg"});
  }
}

// A good little JPEG to break.
Bytes GoodJpeg() {
  const CImage32 im = JpegPattern(24, 16);
  unsigned char* block = nullptr;
  int size = 0;
  EXPECT_TRUE(kelm::SaveJpegStream(&im, 80, &block, &size));
  Bytes b(block, block + size);
  std::free(block);
  return b;
}

// Offset of the first byte after the marker FF <m>, or 0.
size_t AfterJpegMarker(const Bytes& b, uint8_t m) {
  for (size_t i = 0; i + 1 < b.size(); ++i)
    if (b[i] == 0xFF && b[i + 1] == m) return i + 2;
  return 0;
}

TEST(JpegFile, BrokenDataIsRefusedWithoutAMessage) {
  const Bytes good = GoodJpeg();
  const size_t sos = AfterJpegMarker(good, 0xDA);
  const size_t sof = AfterJpegMarker(good, 0xC0);
  ASSERT_GT(sos, 0u);
  ASSERT_GT(sof, 0u);
  const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases = {
      {"png named .jpg", Bytes(std::begin(png), std::end(png))},
      {"soi only", Bytes{0xFF, 0xD8}},
      {"cut in the headers", Bytes(good.begin(), good.begin() + std::ptrdiff_t(sof + 3))},
      {"cut after the scan header", Bytes(good.begin(), good.begin() + std::ptrdiff_t(sos + 12))},
      {"cut before the end", Bytes(good.begin(), good.end() - 40)},
  };
  Bytes zeroWidth = good;
  zeroWidth[sof + 5] = zeroWidth[sof + 6] = 0;
  cases.push_back({"zero width", zeroWidth});
  Bytes badTable = good;
  const size_t dht = AfterJpegMarker(good, 0xC4);
  ASSERT_GT(dht, 0u);
  badTable[dht] = 0xFF;  // a table length past the file
  cases.push_back({"table length past the end", badTable});

  TempFolder dir("jpeg_broken");
  JpegMessages messages;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CImage32 im;
    EXPECT_FALSE(kelm::LoadJpegStream(&im, c.bytes.data(), int(c.bytes.size())));
    EXPECT_FALSE(kelm::LoadJpeg(&im, dir.Write("b.jpg", c.bytes).c_str()));
  }
  EXPECT_EQ(messages.Count(), 0);
  CImage32 im;
  EXPECT_FALSE(kelm::LoadJpeg(&im, dir.Wide("missing.jpg").c_str()));
  EXPECT_FALSE(kelm::LoadJpegStream(&im, nullptr, 10));
  EXPECT_EQ(messages.Count(), 0);
}

// A frame header larger than we take shows the megabytes it would need and allocates nothing;
// the memory form stays silent.
TEST(JpegFile, OversizedFrameShowsNotEnoughMemory) {
  struct Case {
    int w, h;
    const wchar_t* text;
  };
  const Case cases[] = {
      {40000, 40000, L"Not enough memory\n\n6103 MB"},
      {32761, 8, L"Not enough memory\n\n0 MB"},
      {8, 40000, L"Not enough memory\n\n1 MB"},
  };
  const Bytes good = GoodJpeg();
  const size_t sof = AfterJpegMarker(good, 0xC0);
  TempFolder dir("jpeg_huge");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    Bytes b = good;
    b[sof + 3] = uint8_t(c.h >> 8);
    b[sof + 4] = uint8_t(c.h);
    b[sof + 5] = uint8_t(c.w >> 8);
    b[sof + 6] = uint8_t(c.w);
    JpegMessages messages;
    CImage32 im;
    EXPECT_FALSE(kelm::LoadJpeg(&im, dir.Write("h.jpg", b).c_str()));
    EXPECT_EQ(messages.Count(), 1);
    EXPECT_EQ(messages.Text(), c.text);
    EXPECT_LE(im.Width(), 1);
    EXPECT_FALSE(kelm::LoadJpegStream(&im, b.data(), int(b.size())));
    EXPECT_EQ(messages.Count(), 1);
  }
}

// A target that cannot take any size, as when memory runs out.
class JpegRefusingImage : public CImage32 {
 public:
  bool Resize(int, int) override { return false; }
};

// The target refuses a size we accept: the same message, with the picture's megabytes.
TEST(JpegFile, ATargetThatCannotTakeTheSizeShowsNotEnoughMemory) {
  Bytes b = GoodJpeg();
  const size_t sof = AfterJpegMarker(b, 0xC0);
  ASSERT_GT(sof, 0u);
  for (const size_t at : {sof + 3, sof + 5}) {
    b[at] = 4096 >> 8;
    b[at + 1] = 4096 & 0xFF;
  }
  TempFolder dir("jpeg_refusing");
  JpegMessages messages;
  JpegRefusingImage im;
  EXPECT_FALSE(kelm::LoadJpeg(&im, dir.Write("r.jpg", b).c_str()));
  EXPECT_EQ(messages.Count(), 1);
  EXPECT_EQ(messages.Text(), L"Not enough memory\n\n64 MB");
  EXPECT_FALSE(kelm::LoadJpegStream(&im, b.data(), int(b.size())));
  EXPECT_EQ(messages.Count(), 1);
}

}  // namespace
}  // namespace format_test
