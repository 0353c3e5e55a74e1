// The animated PNG codec on files we build chunk by chunk (CRCs from zlib's crc32, frame data
// from zlib's compress): the encoder's exact layout and refusals, composition by dispose and
// blend operations, the frame counting of both ways an APNG may begin, delays, and a table of
// damaged files that must be refused or cut short cleanly.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/base/file.h"
#include "kelm/format/open_apng.h"

namespace format_test {
namespace {

using kelm::CApngDecoder;
using kelm::CApngEncoder;
using kelm::CImage32;
using kelm::NRECT;
using kelm::TBpp32;
using ApngPictures = kelm::class_array<CImage32, kelm::kApngMaxPictures>;

CImage32 ApngNoise(int w, int h, uint32_t seed) {
  CImage32 im(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) im.PixelSet(x, y, TBpp32::FromValue(rng()));
  return im;
}

void ApngPutBE(Bytes& b, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) b.push_back(uint8_t(v >> (8 * i)));
}

// One chunk: length, type, data, zlib's CRC of type and data.
void ApngChunk(Bytes& file, const char* type, const Bytes& data) {
  ApngPutBE(file, uint32_t(data.size()), 4);
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  file.insert(file.end(), typed.begin(), typed.end());
  ApngPutBE(file, uint32_t(crc32(0, typed.data(), uInt(typed.size()))), 4);
}

Bytes ApngSignature() { return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }

Bytes ApngIhdr(uint32_t w, uint32_t h, int depth = 8, int colorType = 6) {
  Bytes d;
  ApngPutBE(d, w, 4);
  ApngPutBE(d, h, 4);
  d.insert(d.end(), {uint8_t(depth), uint8_t(colorType), 0, 0, 0});
  return d;
}

Bytes ApngFctl(uint32_t seq, uint32_t w, uint32_t h, uint32_t x, uint32_t y, int num, int den,
               int dispose, int blend) {
  Bytes d;
  for (uint32_t v : {seq, w, h, x, y}) ApngPutBE(d, v, 4);
  ApngPutBE(d, uint32_t(num), 2);
  ApngPutBE(d, uint32_t(den), 2);
  d.push_back(uint8_t(dispose));
  d.push_back(uint8_t(blend));
  return d;
}

Bytes ApngActl(uint32_t frames, uint32_t plays) {
  Bytes d;
  ApngPutBE(d, frames, 4);
  ApngPutBE(d, plays, 4);
  return d;
}

// Rows of bytes per pixel, each behind filter byte 0, compressed by zlib.
Bytes ApngDeflate(const std::vector<Bytes>& rows) {
  Bytes raw;
  for (const Bytes& r : rows) {
    raw.push_back(0);
    raw.insert(raw.end(), r.begin(), r.end());
  }
  uLongf n = compressBound(uLong(raw.size()));
  Bytes out(n);
  EXPECT_EQ(compress(out.data(), &n, raw.data(), uLong(raw.size())), Z_OK);
  out.resize(n);
  return out;
}

// An RGBA frame of one colour.
Bytes ApngFlat(int w, int h, TBpp32 c) {
  return ApngDeflate(std::vector<Bytes>(size_t(h), [&] {
    Bytes row;
    for (int x = 0; x < w; ++x) row.insert(row.end(), {c.r, c.g, c.b, c.a});
    return row;
  }()));
}

Bytes ApngWithSeq(uint32_t seq, const Bytes& data) {
  Bytes d;
  ApngPutBE(d, seq, 4);
  d.insert(d.end(), data.begin(), data.end());
  return d;
}

const TBpp32 kApngRed{0, 0, 255, 255};
const TBpp32 kApngHalfBlue{255, 0, 0, 128};
const TBpp32 kApngClear{0, 0, 0, 0};

// Chunks after the walk: a big-endian walk over a finished file, (type, data) in order.
struct ApngChunkSeen {
  std::string type;
  Bytes data;
  bool crcOk;
};
std::vector<ApngChunkSeen> ApngWalk(const Bytes& b) {
  std::vector<ApngChunkSeen> out;
  size_t at = 8;
  while (at + 12 <= b.size()) {
    const uint32_t n = Get32BE(b, at);
    if (at + 12 + n > b.size()) break;
    ApngChunkSeen c;
    c.type.assign(b.begin() + std::ptrdiff_t(at + 4), b.begin() + std::ptrdiff_t(at + 8));
    c.data.assign(b.begin() + std::ptrdiff_t(at + 8), b.begin() + std::ptrdiff_t(at + 8 + n));
    c.crcOk = Get32BE(b, at + 8 + n) == uint32_t(crc32(0, &b[at + 4], uInt(n + 4)));
    out.push_back(std::move(c));
    at += 12 + n;
  }
  return out;
}

// The first pixel where two images differ, as text; empty when equal.
std::string ApngDiff(const CImage32& a, const CImage32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.PixelGet(x, y) == b.PixelGet(x, y)))
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
  return "";
}

TEST(ApngEncoder, WritesTheLayoutPlayersExpect) {
  TempFolder dir("apng_layout");
  const std::wstring path = dir.Wide("a.apng");
  // Noise does not compress: the first frame needs many IDAT pieces, the second several fdAT.
  CImage32 first = ApngNoise(300, 200, 1);
  CImage32 second = ApngNoise(300, 200, 2);
  CImage32 third = ApngNoise(300, 200, 3);
  const NRECT region(10, 20, 64, 48);
  const NRECT dot(299, 199, 1, 1);
  {
    CApngEncoder enc;
    ASSERT_TRUE(enc.Open(path, 24, 3));
    ASSERT_TRUE(enc.Add(&first, 1));
    ASSERT_TRUE(enc.Add(&second, region, 70000));
    ASSERT_TRUE(enc.Add(&third, dot, 2));
    EXPECT_EQ(enc.Frames(), 3);
    ASSERT_TRUE(enc.Close());
  }
  const Bytes b = dir.Read("a.apng");
  ASSERT_GT(b.size(), 8u);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 8), ApngSignature());
  const auto chunks = ApngWalk(b);
  ASSERT_GE(chunks.size(), 4u);
  EXPECT_EQ(chunks[0].type, "IHDR");
  EXPECT_EQ(chunks[0].data, ApngIhdr(300, 200));
  // acTL fills the 20 bytes right after IHDR.
  EXPECT_EQ(Get32BE(b, 33), 8u);
  EXPECT_EQ(chunks[1].type, "acTL");
  EXPECT_EQ(chunks[1].data, ApngActl(3, 3));
  EXPECT_EQ(chunks.back().type, "IEND");

  // Sequence numbers over fcTL and fdAT, frame by frame; pieces of at most 8192 bytes, all but
  // each frame's last one full.
  uint32_t seq = 0;
  int frame = -1;
  std::vector<std::vector<size_t>> pieces;
  std::vector<Bytes> fctl;
  for (size_t i = 2; i + 1 < chunks.size(); ++i) {
    const ApngChunkSeen& c = chunks[i];
    EXPECT_TRUE(c.crcOk) << i;
    if (c.type == "fcTL") {
      ++frame;
      ASSERT_EQ(c.data.size(), 26u);
      EXPECT_EQ(Get32BE(c.data, 0), seq++);
      fctl.push_back(c.data);
      pieces.emplace_back();
    } else if (c.type == "IDAT") {
      EXPECT_EQ(frame, 0);
      pieces.back().push_back(c.data.size());
    } else {
      ASSERT_EQ(c.type, "fdAT");
      EXPECT_GT(frame, 0);
      EXPECT_EQ(Get32BE(c.data, 0), seq++);
      pieces.back().push_back(c.data.size() - 4);
    }
  }
  ASSERT_EQ(fctl.size(), 3u);
  EXPECT_EQ(fctl[0], ApngFctl(0, 300, 200, 0, 0, 1, 24, 0, 0));
  // Later frames: their own sequence numbers were checked above.
  const auto noSeq = [](const Bytes& d) { return Bytes(d.begin() + 4, d.end()); };
  EXPECT_EQ(noSeq(fctl[1]), noSeq(ApngFctl(0, 64, 48, 10, 20, 4464, 24, 0, 0)));
  EXPECT_EQ(noSeq(fctl[2]), noSeq(ApngFctl(0, 1, 1, 299, 199, 2, 24, 0, 0)));
  ASSERT_GT(pieces[0].size(), 2u);
  ASSERT_GT(pieces[1].size(), 1u);
  for (const auto& p : pieces) {
    ASSERT_FALSE(p.empty());
    for (size_t k = 0; k + 1 < p.size(); ++k) EXPECT_EQ(p[k], 8192u);
    EXPECT_LE(p.back(), 8192u);
    EXPECT_GT(p.back(), 0u);
  }

  // One picture per Add, each the whole canvas with the changed rectangles applied.
  ApngPictures pictures;
  ASSERT_TRUE(CApngDecoder::Decode(path, pictures));
  ASSERT_EQ(pictures.num, 3);
  CImage32 want(first);
  EXPECT_EQ(ApngDiff(*pictures.items[0], want), "");
  want.Blt(region.x, region.y, &second, region.x, region.y, region.width, region.height);
  EXPECT_EQ(ApngDiff(*pictures.items[1], want), "");
  want.PixelSet(299, 199, third.PixelGet(299, 199));
  EXPECT_EQ(ApngDiff(*pictures.items[2], want), "");
  unsigned long w = 0, h = 0, frames = 0, plays = 0;
  ASSERT_TRUE(CApngDecoder::IsAPNG(path, w, h, frames, plays));
  EXPECT_EQ(w, 300u);
  EXPECT_EQ(h, 200u);
  EXPECT_EQ(frames, 3u);
  EXPECT_EQ(plays, 3u);
  EXPECT_DOUBLE_EQ(CApngDecoder::TotalSec(path), 1.0 / 24 + 4464.0 / 24 + 2.0 / 24);
}

TEST(ApngEncoder, RefusedFramesLeaveNoTrace) {
  TempFolder dir("apng_refused");
  CImage32 image = ApngNoise(40, 30, 7);
  CImage32 bigger = ApngNoise(50, 30, 8);
  // The reference: one good frame.
  {
    CApngEncoder enc;
    ASSERT_TRUE(enc.Open(dir.Wide("ref.apng"), 10, 0));
    ASSERT_TRUE(enc.Add(&image, 5));
    ASSERT_TRUE(enc.Close());
  }
  const Bytes reference = dir.Read("ref.apng");
  struct Case {
    const char* name;
    CImage32* image;
    NRECT region;
  } cases[] = {
      {"past the right edge", &image, NRECT(30, 0, 11, 5)},
      {"past the bottom edge", &image, NRECT(0, 29, 5, 2)},
      {"negative x", &image, NRECT(-1, 0, 5, 5)},
      {"negative y", &image, NRECT(0, -1, 5, 5)},
      {"no width", &image, NRECT(3, 3, 0, 5)},
      {"no height", &image, NRECT(3, 3, 5, 0)},
      {"inside the image, past the canvas", &bigger, NRECT(40, 0, 10, 10)},
      {"no image", nullptr, NRECT(0, 0, 1, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CApngEncoder enc;
    ASSERT_TRUE(enc.Open(dir.Wide("t.apng"), 10, 0));
    ASSERT_TRUE(enc.Add(&image, 5));
    EXPECT_FALSE(enc.Add(c.image, c.region, 5));
    EXPECT_EQ(enc.Frames(), 1);
    ASSERT_TRUE(enc.Close());
    EXPECT_EQ(dir.Read("t.apng"), reference);
  }
  // The first frame fixes the canvas: it must be the whole image.
  CApngEncoder enc;
  ASSERT_TRUE(enc.Open(dir.Wide("first.apng"), 10, 0));
  EXPECT_FALSE(enc.Add(&image, NRECT(0, 0, 39, 30), 5));
  EXPECT_EQ(enc.Frames(), 0);
  // Nothing open: nothing to add to.
  CApngEncoder closed;
  EXPECT_FALSE(closed.Add(&image, 1));
  EXPECT_FALSE(closed.Close());
}

TEST(ApngEncoder, TinyRegionsAndEmptyFiles) {
  TempFolder dir("apng_tiny");
  // A 1 x 1 frame deflates to more bytes than its 5 raw ones: it must still be written whole.
  CImage32 a(1, 1), b(1, 1);
  a.PixelSet(0, 0, kApngRed);
  b.PixelSet(0, 0, kApngHalfBlue);
  ASSERT_TRUE(CApngEncoder::SavePng(dir.Wide("one.apng"), &a));
  {
    CApngEncoder enc;
    ASSERT_TRUE(enc.Open(dir.Wide("two.apng"), 1, 0));
    ASSERT_TRUE(enc.Add(&a, 1));
    ASSERT_TRUE(enc.Add(&b, NRECT(0, 0, 1, 1), 1));
  }  // closed by the destructor
  ApngPictures pictures;
  ASSERT_TRUE(CApngDecoder::Decode(dir.Wide("one.apng"), pictures));
  ASSERT_EQ(pictures.num, 1);
  EXPECT_EQ(pictures.items[0]->PixelGet(0, 0), kApngRed);
  pictures.clear();
  ASSERT_TRUE(CApngDecoder::Decode(dir.Wide("two.apng"), pictures));
  ASSERT_EQ(pictures.num, 2);
  EXPECT_EQ(pictures.items[1]->PixelGet(0, 0), kApngHalfBlue);

  // Closed without frames: the signature alone, which is no animation.
  {
    CApngEncoder enc;
    ASSERT_TRUE(enc.Open(dir.Wide("none.apng"), 1, 0));
    EXPECT_TRUE(enc.Close());
    EXPECT_FALSE(enc.Close());
  }
  EXPECT_EQ(dir.Read("none.apng"), ApngSignature());
  EXPECT_FALSE(CApngDecoder::IsAPNG(dir.Wide("none.apng")));
  pictures.clear();
  EXPECT_FALSE(CApngDecoder::Decode(dir.Wide("none.apng"), pictures));
  EXPECT_EQ(CApngDecoder::TotalSec(dir.Wide("none.apng")), 0.0);
}

int gApngWritesLeft = 0;
bool ApngFailLaterWrites(kelm::TFileStep step, int64_t) {
  return step != kelm::TFileStep::kWrite || gApngWritesLeft-- > 0;
}

TEST(ApngEncoder, FullDiskKeepsThePreviousFile) {
  TempFolder dir("apng_full");
  const Bytes old = {'o', 'l', 'd'};
  const std::wstring path = dir.Write("a.apng", old);
  CImage32 image = ApngNoise(64, 64, 9);
  // The disk fills at the signature, in the first frame, in a later frame and at Close.
  for (int writes : {0, 3, 8, 20}) {
    SCOPED_TRACE(writes);
    gApngWritesLeft = writes;
    const kelm::TFileHook previous = kelm::NSetFileHook(&ApngFailLaterWrites);
    bool ok = true;
    {
      CApngEncoder enc;
      ok = enc.Open(path, 10, 0);
      for (int i = 0; i < 3 && ok; ++i) ok = enc.Add(&image, NRECT(0, 0, 64, 64), 1);
      if (ok) ok = enc.Close();
    }
    kelm::NSetFileHook(previous);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dir.Read("a.apng"), old);
  }
}

TEST(ApngEncoder, KeepsTheFirst1024PicturesOfLongerFiles) {
  TempFolder dir("apng_many");
  CImage32 image(3, 2);
  image.Fill(kApngRed);
  {
    CApngEncoder enc;
    ASSERT_TRUE(enc.Open(dir.Wide("m.apng"), 30, 0));
    ASSERT_TRUE(enc.Add(&image, 1));
    for (int i = 1; i < 1030; ++i) {
      image.PixelSet(i % 3, 1, TBpp32::FromValue(uint32_t(i) | 0xFF000000u));
      ASSERT_TRUE(enc.Add(&image, NRECT(i % 3, 1, 1, 1), 1));
    }
  }
  ApngPictures pictures;
  ASSERT_TRUE(CApngDecoder::Decode(dir.Wide("m.apng"), pictures));
  ASSERT_EQ(pictures.num, 1024);
  EXPECT_EQ(pictures.items[1023]->PixelGet(1023 % 3, 1), TBpp32::FromValue(1023u | 0xFF000000u));
  EXPECT_NEAR(CApngDecoder::TotalSec(dir.Wide("m.apng")), 1030.0 / 30, 1e-9);
}

// ---- Decoding files built by hand ----

struct ApngFile {
  Bytes b = ApngSignature();
  ApngFile& Add(const char* type, const Bytes& data) {
    ApngChunk(b, type, data);
    return *this;
  }
};

// A 2 x 1 canvas: left pixel x = 0, right x = 1.
struct ApngTwoPixels {
  TBpp32 left, right;
};

TEST(ApngDecoder, ComposesByDisposeAndBlend) {
  TempFolder dir("apng_compose");
  const TBpp32 green{0, 255, 0, 255};
  // Half-blue over red onto a destination with alpha: the normal blend of the compositor.
  const TBpp32 over{128, 0, 127, 255};
  struct Case {
    const char* name;
    int dispose, blend;
    std::vector<ApngTwoPixels> pictures;
  } cases[] = {
      // The default image is red | green; frame 1 puts half-blue on the left; frame 2 puts red on
      // the right, after frame 1 was disposed of.
      {"none, source", 0, 0, {{kApngRed, green}, {kApngHalfBlue, green}, {kApngHalfBlue, kApngRed}}},
      {"none, over", 0, 1, {{kApngRed, green}, {over, green}, {over, kApngRed}}},
      {"background, source", 1, 0, {{kApngRed, green}, {kApngHalfBlue, green}, {kApngClear, kApngRed}}},
      {"previous, over", 2, 1, {{kApngRed, green}, {over, green}, {kApngRed, kApngRed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApngFile f;
    f.Add("IHDR", ApngIhdr(2, 1)).Add("acTL", ApngActl(3, 0));
    f.Add("fcTL", ApngFctl(0, 2, 1, 0, 0, 1, 10, 0, 0));
    f.Add("IDAT", ApngDeflate({{255, 0, 0, 255, 0, 255, 0, 255}}));
    f.Add("fcTL", ApngFctl(1, 1, 1, 0, 0, 2, 10, c.dispose, c.blend));
    f.Add("fdAT", ApngWithSeq(2, ApngFlat(1, 1, kApngHalfBlue)));
    f.Add("fcTL", ApngFctl(3, 1, 1, 1, 0, 3, 0, 0, c.blend));
    f.Add("fdAT", ApngWithSeq(4, ApngFlat(1, 1, kApngRed)));
    f.Add("IEND", {});
    const std::wstring path = dir.Write("c.apng", f.b);

    CApngDecoder d;
    ASSERT_TRUE(d.Open(path));
    CImage32 out;
    bool produced = false;
    int index = 0, num = 0, den = 0;
    size_t k = 0;
    std::vector<int> delays;
    while (d.Decode(out, produced, index, num, den) || produced) {
      if (!produced) continue;
      ASSERT_LT(k, c.pictures.size());
      EXPECT_EQ(out.PixelGet(0, 0), c.pictures[k].left) << k;
      EXPECT_EQ(out.PixelGet(1, 0), c.pictures[k].right) << k;
      EXPECT_EQ(index, int(k));
      delays.push_back(num * 100 + den);
      ++k;
    }
    EXPECT_EQ(k, c.pictures.size());
    EXPECT_EQ(delays, (std::vector<int>{110, 210, 300}));
    EXPECT_FALSE(d.Failed()) << d.ErrorText();
    // A denominator of 0 counts as 100.
    EXPECT_DOUBLE_EQ(CApngDecoder::TotalSec(path), 0.1 + 0.2 + 0.03);
  }
}

TEST(ApngDecoder, CountsTheDefaultImageOutsideTheAnimation) {
  TempFolder dir("apng_default");
  // IDAT before the first fcTL: the default image is shown first but is no animation frame.
  ApngFile f;
  f.Add("IHDR", ApngIhdr(1, 1)).Add("acTL", ApngActl(2, 0));
  f.Add("IDAT", ApngFlat(1, 1, kApngRed));
  f.Add("fcTL", ApngFctl(0, 1, 1, 0, 0, 1, 4, 0, 0));
  f.Add("fdAT", ApngWithSeq(1, ApngFlat(1, 1, kApngHalfBlue)));
  f.Add("fcTL", ApngFctl(2, 1, 1, 0, 0, 1, 4, 0, 0));
  f.Add("fdAT", ApngWithSeq(3, ApngFlat(1, 1, kApngClear)));
  f.Add("IEND", {});
  const std::wstring path = dir.Write("d.apng", f.b);
  ApngPictures pictures;
  ASSERT_TRUE(CApngDecoder::Decode(path, pictures));
  ASSERT_EQ(pictures.num, 3);  // one more than acTL announces
  EXPECT_EQ(pictures.items[0]->PixelGet(0, 0), kApngRed);
  EXPECT_EQ(pictures.items[1]->PixelGet(0, 0), kApngHalfBlue);
  EXPECT_EQ(pictures.items[2]->PixelGet(0, 0), kApngClear);
  EXPECT_DOUBLE_EQ(CApngDecoder::TotalSec(path), 0.5);
}

TEST(ApngDecoder, ExpandsEveryColourTypeWithItsTransparency) {
  TempFolder dir("apng_types");
  struct Case {
    const char* name;
    int depth, colorType;
    std::vector<std::pair<const char*, Bytes>> before;  // chunks between IHDR and IDAT
    Bytes row;                                          // one row of 3 pixels, unfiltered
    std::vector<TBpp32> want;
  } cases[] = {
      {"palette with tRNS", 8, 3,
       {{"PLTE", {10, 20, 30, 40, 50, 60}}, {"tRNS", {0}}},
       {0, 1, 2},
       // Entry 0 fully transparent; entry 2 lies beyond PLTE: opaque black.
       {{30, 20, 10, 0}, {60, 50, 40, 255}, {0, 0, 0, 255}}},
      {"2-bit palette", 2, 3,
       {{"PLTE", {1, 2, 3, 4, 5, 6, 7, 8, 9}}},
       {0b10'01'00'00},
       {{9, 8, 7, 255}, {6, 5, 4, 255}, {3, 2, 1, 255}}},
      {"2-bit grey", 2, 0, {}, {0b11'10'01'00}, {{255, 255, 255, 255}, {170, 170, 170, 255}, {85, 85, 85, 255}}},
      {"grey key", 8, 0, {{"tRNS", {0, 7}}}, {7, 8, 255}, {{7, 7, 7, 0}, {8, 8, 8, 255}, {255, 255, 255, 255}}},
      {"16-bit grey with alpha", 16, 4, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       {{1, 1, 1, 3}, {5, 5, 5, 7}, {9, 9, 9, 11}}},
      {"RGB key", 8, 2, {{"tRNS", {0, 1, 0, 2, 0, 3}}}, {1, 2, 3, 1, 2, 4, 9, 9, 9},
       {{3, 2, 1, 0}, {4, 2, 1, 255}, {9, 9, 9, 255}}},
      {"16-bit RGBA", 16, 6, {}, {1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 0, 11, 0, 12, 0},
       {{3, 2, 1, 4}, {7, 6, 5, 8}, {11, 10, 9, 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApngFile f;
    f.Add("IHDR", ApngIhdr(3, 1, c.depth, c.colorType));
    for (const auto& [type, data] : c.before) f.Add(type, data);
    f.Add("IDAT", ApngDeflate({c.row})).Add("IEND", {});
    const std::wstring path = dir.Write("t.png", f.b);
    EXPECT_FALSE(CApngDecoder::IsAPNG(path));
    ApngPictures pictures;
    ASSERT_TRUE(CApngDecoder::Decode(path, pictures));
    ASSERT_EQ(pictures.num, 1);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(pictures.items[0]->PixelGet(x, 0), c.want[size_t(x)]) << x;
  }
}

// ---- Damaged files ----

// A good three-picture file, as chunks that the cases below change one at a time.
std::vector<std::pair<std::string, Bytes>> ApngGoodChunks() {
  return {
      {"IHDR", ApngIhdr(4, 4)},
      {"acTL", ApngActl(3, 0)},
      {"fcTL", ApngFctl(0, 4, 4, 0, 0, 1, 10, 0, 0)},
      {"IDAT", ApngFlat(4, 4, kApngRed)},
      {"fcTL", ApngFctl(1, 2, 2, 1, 1, 1, 10, 0, 0)},
      {"fdAT", ApngWithSeq(2, ApngFlat(2, 2, kApngHalfBlue))},
      {"fcTL", ApngFctl(3, 1, 1, 3, 3, 1, 10, 0, 0)},
      {"fdAT", ApngWithSeq(4, ApngFlat(1, 1, kApngClear))},
      {"IEND", {}},
  };
}

TEST(ApngDecoder, RefusesOrCutsShortDamagedFiles) {
  TempFolder dir("apng_damage");
  using Chunks = std::vector<std::pair<std::string, Bytes>>;
  // Offset of the IDAT chunk's length: signature, IHDR (25), acTL (20), fcTL (38).
  static constexpr size_t kIdatAt = 8 + 25 + 20 + 38;
  struct Case {
    const char* name;
    void (*chunks)(Chunks&);  // a change of the chunks, or null
    void (*bytes)(Bytes&);    // a change of the built file, or null
    bool decodes;             // Decode(path, frames) answers true
    int pictures;
    bool animated;            // IsAPNG
  };
  const Case cases[] = {
      {"intact", nullptr, nullptr, true, 3, true},
      {"no IEND", nullptr, [](Bytes& b) { CutAt(b, b.size() - 12); }, true, 3, true},
      {"cut in the last fdAT", nullptr, [](Bytes& b) { CutAt(b, b.size() - 20); }, true, 2, true},
      // The data that is there is composed: it does not inflate, so the picture is transparent.
      {"cut in IDAT", [](Chunks& c) { c.resize(4); c.back().second.resize(3); }, nullptr, true, 1, true},
      {"length of 2^31", nullptr, [](Bytes& b) { Put32BE(b, kIdatAt, 0x80000000u); }, false, 0, true},
      {"length past the end", nullptr,
       [](Bytes& b) { Put32BE(b, kIdatAt + 12 + Get32BE(b, kIdatAt), 0x7FFFFFF0u); }, true, 1, true},
      {"width 0", [](Chunks& c) { c[0].second = ApngIhdr(0, 4); }, nullptr, false, 0, true},
      {"height over 32760", [](Chunks& c) { c[0].second = ApngIhdr(4, 32761); }, nullptr, false, 0, true},
      {"IHDR of 12 bytes", [](Chunks& c) { c[0].second.pop_back(); }, nullptr, false, 0, true},
      {"bit depth 3", [](Chunks& c) { c[0].second = ApngIhdr(4, 4, 3, 6); }, nullptr, false, 0, true},
      {"data before IHDR", [](Chunks& c) { std::swap(c[0], c[1]); }, nullptr, false, 0, true},
      {"acTL of 7 bytes", [](Chunks& c) { c[1].second.pop_back(); }, nullptr, false, 0, false},
      {"fcTL of 25 bytes", [](Chunks& c) { c[4].second.pop_back(); }, nullptr, true, 1, true},
      {"fcTL past the right edge",
       [](Chunks& c) { c[4].second = ApngFctl(1, 2, 2, 3, 1, 1, 10, 0, 0); }, nullptr, true, 1, true},
      {"fcTL offset that wraps",
       [](Chunks& c) { c[4].second = ApngFctl(1, 2, 2, 0xFFFFFFFFu, 1, 1, 10, 0, 0); }, nullptr,
       true, 1, true},
      {"fcTL of no width", [](Chunks& c) { c[6].second = ApngFctl(3, 0, 1, 3, 3, 1, 10, 0, 0); },
       nullptr, true, 2, true},
      {"unknown dispose", [](Chunks& c) { c[6].second = ApngFctl(3, 1, 1, 3, 3, 1, 10, 3, 0); },
       nullptr, true, 2, true},
      {"fdAT of 3 bytes", [](Chunks& c) { c[5].second.resize(3); }, nullptr, true, 1, true},
      {"fdAT sequence skips", [](Chunks& c) { Put32BE(c[5].second, 0, 5); }, nullptr, true, 1, true},
      {"fcTL sequence repeats", [](Chunks& c) { Put32BE(c[6].second, 0, 2); }, nullptr, true, 2, true},
      {"fdAT without fcTL", [](Chunks& c) { c.erase(c.begin() + 4); }, nullptr, true, 1, true},
      {"fcTL without data", [](Chunks& c) { c.erase(c.begin() + 5); }, nullptr, true, 1, true},
      {"PLTE of 257 colours", [](Chunks& c) { c.insert(c.begin() + 1, {"PLTE", Bytes(771, 1)}); },
       nullptr, false, 0, true},
      {"PLTE not of whole colours", [](Chunks& c) { c.insert(c.begin() + 1, {"PLTE", Bytes(4, 1)}); },
       nullptr, false, 0, true},
      {"tRNS of 257 bytes", [](Chunks& c) { c.insert(c.begin() + 1, {"tRNS", Bytes(257, 1)}); },
       nullptr, false, 0, true},
      {"bad CRC in IDAT", nullptr, [](Bytes& b) { b[kIdatAt + 10] ^= 1; }, false, 0, true},
      {"bad CRC in fdAT", nullptr, [](Bytes& b) { b[b.size() - 12 - 5] ^= 1; }, true, 2, true},
      {"IDAT not deflate", [](Chunks& c) { c[3].second = Bytes(20, 7); }, nullptr, true, 3, true},
      {"frame data too short",
       [](Chunks& c) { c[5].second = ApngWithSeq(2, ApngFlat(2, 1, kApngHalfBlue)); }, nullptr,
       true, 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Chunks chunks = ApngGoodChunks();
    if (c.chunks != nullptr) c.chunks(chunks);
    ApngFile f;
    for (const auto& [type, data] : chunks) f.Add(type.c_str(), data);
    if (c.bytes != nullptr) c.bytes(f.b);
    const std::wstring path = dir.Write("bad.apng", f.b);
    ApngPictures pictures;
    EXPECT_EQ(CApngDecoder::Decode(path, pictures), c.decodes);
    EXPECT_EQ(pictures.num, c.pictures);
    EXPECT_EQ(CApngDecoder::IsAPNG(path), c.animated);
    // The form that tells the damage gives the same pictures, and the step walk's complaint.
    ApngPictures told;
    std::string damage = "stale";
    EXPECT_EQ(CApngDecoder::Decode(path, told, &damage), c.decodes);
    EXPECT_EQ(told.num, c.pictures);
    for (int i = 0; i < pictures.num; ++i) {
      EXPECT_EQ(pictures.items[i]->Width(), 4);
      EXPECT_EQ(pictures.items[i]->Height(), 4);
    }
    // What could not be decoded is transparent, never left uninitialised.
    const std::string name = c.name;
    if (name == "IDAT not deflate" || name == "cut in IDAT") {
      EXPECT_EQ(pictures.items[0]->PixelGet(0, 0), kApngClear);
    }
    if (name == "frame data too short") {
      EXPECT_EQ(pictures.items[1]->PixelGet(1, 1), kApngClear);
      EXPECT_EQ(pictures.items[1]->PixelGet(0, 0), kApngRed);
    }
    CApngDecoder d;
    if (d.Open(path)) {
      CImage32 out;
      bool produced = false;
      int index = 0, num = 0, den = 0;
      while (d.Decode(out, produced, index, num, den)) {
      }
      EXPECT_EQ(d.Failed(), name != "intact");
      EXPECT_EQ(d.ErrorText().empty(), name == "intact");
      EXPECT_EQ(damage, d.ErrorText());
    }
  }
  // Too short for a signature, or not one.
  for (size_t n = 0; n <= 8; ++n) {
    SCOPED_TRACE(n);
    Bytes b = ApngSignature();
    CutAt(b, n);
    if (n == 8) b[0] = 0x88;
    const std::wstring path = dir.Write("short.apng", b);
    ApngPictures pictures;
    EXPECT_FALSE(CApngDecoder::Decode(path, pictures));
    std::string damage;
    EXPECT_FALSE(CApngDecoder::Decode(path, pictures, &damage));
    EXPECT_EQ(damage, "the file cannot be read or is no PNG");
    EXPECT_FALSE(CApngDecoder::IsAPNG(path));
    EXPECT_EQ(CApngDecoder::TotalSec(path), 0.0);
  }
  ApngPictures pictures;
  EXPECT_FALSE(CApngDecoder::Decode(dir.Wide("missing.apng"), pictures));
}

}  // namespace
}  // namespace format_test
