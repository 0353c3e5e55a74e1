// Reading the profile embedded in PNG and JPEG files: hand-built layouts, files written by
// ImageMagick and Pillow, and a table of broken files that must yield nothing, with no
// allocation beyond what the file itself could justify.
#include "kelm/format/icc_embedded.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "tests/kelm/format/icc_embedded_cases.h"
#include "tests/support/python_oracle.h"
#include "tests/support/temp_folder.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes export this, though GCC's headers do not declare it.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onAlloc)(const volatile void*,
                                                                         size_t),
                                                         void (*onFree)(const volatile void*));
#define VELMIO_ALLOCATION_HOOKS 1
#endif

// Largest single allocation while tracking is on, seen through the sanitizer's allocation hook:
// the readers must not size a block from a length they have not checked against the file.
namespace {
std::atomic<bool> g_track{false};
std::atomic<size_t> g_largest{0};

#ifdef VELMIO_ALLOCATION_HOOKS
void OnAlloc(const volatile void*, size_t n) {
  if (!g_track.load(std::memory_order_relaxed)) return;
  size_t seen = g_largest.load(std::memory_order_relaxed);
  while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
  }
}
void OnFree(const volatile void*) {}
#endif

bool TrackAllocations() {
#ifdef VELMIO_ALLOCATION_HOOKS
  static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnAlloc, OnFree) != 0;
  return installed;
#else
  return false;
#endif
}
}  // namespace

namespace {

using icc_files::Bytes;
using velmio_test::TempFolder;

Bytes IccEmbeddedPattern(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    b[i] = uint8_t(seed >> 24);
  }
  return b;
}

struct Read {
  bool found = false;
  Bytes profile;
  size_t largest = 0;
};

Read ReadFile(const std::wstring& path, bool png) {
  Read r;
  g_largest = 0;
  g_track = true;
  r.found =
      png ? kelm::ReadPngIccProfile(path, &r.profile) : kelm::ReadJpegIccProfile(path, &r.profile);
  g_track = false;
  r.largest = g_largest;
  return r;
}

TEST(IccEmbedded, PngFirstNonEmptyIccpChunkGivesTheProfile) {
  TempFolder dir("icc_png");
  const Bytes a = IccEmbeddedPattern(3000, 1);
  const Bytes b = IccEmbeddedPattern(500, 2);
  struct Case {
    const char* label;
    Bytes file;
    Bytes expect;
  };
  const Case cases[] = {
      {"one chunk", icc_files::Png({{"iCCP", icc_files::IccpBody(a)}}), a},
      {"long name", icc_files::Png({{"iCCP", icc_files::IccpBody(a, 0, std::string(79, 'n'))}}), a},
      // A zero-length iCCP is skipped like any empty chunk.
      {"empty chunk first", icc_files::Png({{"iCCP", {}}, {"iCCP", icc_files::IccpBody(b)}}), b},
      {"first chunk wins",
       icc_files::Png({{"iCCP", icc_files::IccpBody(a)}, {"iCCP", icc_files::IccpBody(b)}}), a},
      {"after other chunks",
       icc_files::Png({{"gAMA", Bytes{0, 0, 0xB1, 0x8F}}, {"iCCP", icc_files::IccpBody(b)}}), b},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Read r = ReadFile(dir.Write("a.png", c.file), true);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.profile, c.expect);
  }
}

// A zlib stream of `zeros` zero bytes, deflated a mebibyte at a time so the test never holds
// the inflated size itself.
Bytes DeflatedZeros(uint64_t zeros) {
  const Bytes block(1 << 20, 0);
  z_stream z{};
  deflateInit(&z, Z_BEST_SPEED);
  Bytes out;
  unsigned char window[1 << 16];
  int ret = Z_OK;
  while (ret != Z_STREAM_END) {
    const uint64_t n = std::min<uint64_t>(zeros, block.size());
    z.next_in = const_cast<Bytef*>(block.data());
    z.avail_in = uInt(n);
    zeros -= n;
    const int flush = zeros == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = window;
      z.avail_out = sizeof window;
      ret = deflate(&z, flush);
      out.insert(out.end(), window, window + (sizeof window - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

TEST(IccEmbedded, PngInflatingPastTheLimitGivesNothing) {
  TempFolder dir("icc_bomb");
  // The exact limit is accepted (ZlibDecode's own test); one byte more is refused.
  Bytes body{'i', 'c', 'c', 0, 0};
  const Bytes packed = DeflatedZeros(kelm::kMaxEmbeddedIccBytes + 1);
  body.insert(body.end(), packed.begin(), packed.end());
  const Bytes file = icc_files::Png({{"iCCP", body}});
  ASSERT_LT(file.size(), size_t(1) << 20);
  const Read r = ReadFile(dir.Write("bomb.png", file), true);
  EXPECT_TRUE(r.found);
  EXPECT_TRUE(r.profile.empty());
}

// ImageMagick embeds a real profile file; Python's zlib inflates the chunk on its own.
TEST(IccEmbedded, PngWrittenByImageMagickMatchesTheProfileFileAndPythonsInflate) {
  const char* icc = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";
  VELMIO_REQUIRE_PACKAGE("icc-profiles-free", velmio::testing_deps::HaveFile(icc));
  VELMIO_REQUIRE_PACKAGE("imagemagick", velmio::testing_deps::HaveProgram("/usr/bin/convert"));
  TempFolder dir("icc_magick");
  const std::string png = dir.Utf8("magick.png");
  const std::string cmd =
      std::string("/usr/bin/convert -size 5x3 xc:'#336699' -profile ") + icc + " '" + png + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string out;
  if (!velmio::testing_python::RunPython("import struct, zlib\n"
                                        "d = open(r'''" +
                                            png +
                                            "''', 'rb').read()\n"
                                            "p = 8\n"
                                            "while p < len(d):\n"
                                            "    n, = struct.unpack('>I', d[p:p+4])\n"
                                            "    if d[p+4:p+8] == b'iCCP':\n"
                                            "        c = d[p+8:p+8+n]\n"
                                            "        i = c.index(b'\\0')\n"
                                            "        open(r'''" +
                                            dir.Utf8("py.icc") +
                                            "''', 'wb').write(zlib.decompress(c[i+2:]))\n"
                                            "        break\n"
                                            "    p += 12 + n\n",
                                        &out)) return;
  const Read r = ReadFile(dir.Wide("magick.png"), true);
  EXPECT_TRUE(r.found);
  std::ifstream f(icc, std::ios::binary);
  const Bytes original((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(r.profile, original);
  EXPECT_EQ(r.profile, dir.Read("py.icc"));
}

TEST(IccEmbedded, JpegJoinsIccSegmentsInFileOrderAndSkipsOthers) {
  TempFolder dir("icc_jpeg");
  const Bytes p = IccEmbeddedPattern(5000, 3);
  const Bytes head(p.begin(), p.begin() + 2000);
  const Bytes tail(p.begin() + 2000, p.end());
  const std::string icc("ICC_PROFILE\0", 12);
  struct Case {
    const char* label;
    std::vector<std::pair<uint32_t, Bytes>> segments;
    Bytes expect;
  };
  const Case cases[] = {
      {"two segments", icc_files::IccSegments(p, 2000 + 1500), p},
      // Sequence numbers are not looked at: file order is the order.
      {"numbers ignored",
       {{0xFFE2, icc_files::IccSegmentBody(head, 7, 9)},
        {0xFFE2, icc_files::IccSegmentBody(tail, 1, 1)}},
       p},
      {"others between",
       {{0xFFE2, icc_files::IccSegmentBody(head, 1, 2)},
        {0xFFE2, icc_files::IccSegmentBody(p, 1, 1, std::string("MPF\0", 4) + std::string(8, 0))},
        {0xFFE1, Bytes(300, 'x')},
        {0xFFE2, Bytes{'I', 'C', 'C'}},
        {0xFFDB, Bytes(65, 1)},
        {0xFFE2, icc_files::IccSegmentBody(tail, 2, 2)}},
       p},
      {"header alone", {{0xFFE2, icc_files::IccSegmentBody({}, 1, 1)}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Read r = ReadFile(dir.Write("a.jpg", icc_files::Jpeg(c.segments)), false);
    EXPECT_EQ(r.found, !c.expect.empty());
    EXPECT_EQ(r.profile, c.expect);
  }
}

// Pillow splits a profile above 64 KiB over several APP2 segments of its own making.
TEST(IccEmbedded, JpegWrittenByPillowWithALargeProfile) {
  TempFolder dir("icc_pillow");
  const Bytes p = IccEmbeddedPattern(150000, 4);
  const std::wstring icc = dir.Write("p.icc", p);
  (void)icc;
  std::string out;
  if (!velmio::testing_python::RunPython(
      "from PIL import Image\n"
      "p = open(r'''" +
          dir.Utf8("p.icc") +
          "''', 'rb').read()\n"
          "Image.new('RGB', (8, 8), (10, 200, 30)).save(r'''" +
          dir.Utf8("p.jpg") +
          "''', icc_profile=p)\n"
          "print(open(r'''" +
          dir.Utf8("p.jpg") + "''', 'rb').read().count(b'ICC_PROFILE\\0'))\n",
      &out)) return;
  EXPECT_GE(std::atoi(out.c_str()), 3);
  const Read r = ReadFile(dir.Wide("p.jpg"), false);
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.profile, p);
}

TEST(IccEmbedded, BrokenFilesYieldNothingAndAllocateWithinTheFile) {
  TempFolder dir("icc_broken");
  const Bytes p = IccEmbeddedPattern(3000, 5);
  const bool tracked = TrackAllocations();
  for (const icc_files::Broken& b : icc_files::BrokenFiles(p)) {
    SCOPED_TRACE(b.label);
    const Read r = ReadFile(dir.Write(b.png ? "b.png" : "b.jpg", b.file), b.png);
    EXPECT_EQ(r.found, b.found);
    EXPECT_TRUE(r.profile.empty());
    // Besides the file's own bytes: the path's strings and zlib's state and window.
    if (tracked) {
      EXPECT_LE(r.largest, 2 * b.file.size() + 65536);
    }
  }
  // A path that is not there.
  Bytes none;
  EXPECT_FALSE(kelm::ReadPngIccProfile(dir.Wide("missing.png"), &none));
  EXPECT_FALSE(kelm::ReadJpegIccProfile(dir.Wide("missing.jpg"), &none));
}

}  // namespace
