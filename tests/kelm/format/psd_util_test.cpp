// The PSD channel codec: PackBits coding against worked byte strings and Pillow's decoder, the
// counted and uncounted decoders with their tallies, deflate with prediction, the header probes,
// placing decoded channels into tiles, and writing channels of every source depth.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "format_files.h"
#include "kelm/base/file.h"
#include "kelm/base/str.h"
#include "kelm/base/zlib_util.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_64.h"
#include "tests/support/python_oracle.h"

namespace format_test {
namespace {

using kelm::CFileSeek;
using kelm::CImage16;
using kelm::CImage8;
using kelm::CPSDUtil;
using kelm::NRECT;
using kelm::TBpp1;
using kelm::TBpp16;
using kelm::TBpp32;
using kelm::TBpp64;
using kelm::TBpp8;
using PsdTile64 = kelm::CImageTile<kelm::CImage64, 128>;

// Starts from an empty buffer, so the result is exactly the coding of src. A refusal is reported
// but not fatal: the caller still gets whatever was coded.
Bytes PsdPack(const Bytes& src) {
  Bytes out;
  EXPECT_TRUE(CPSDUtil::PackRLE(src, out));
  return out;
}

Bytes PsdRepeat(int n, uint8_t v) { return Bytes(size_t(n), v); }

// A file holding the bytes, opened for reading; the stream is at its start.
struct PsdInput {
  // Declared before the file on purpose: members are destroyed in reverse order, so the stream
  // goes before the folder that holds its file.
  TempFolder folder{"psd_util_in"};
  CFileSeek file;
  // EXPECT, since a fatal assertion cannot return from a constructor. After a failed open the test
  // goes on, and its reads fail in turn.
  explicit PsdInput(const Bytes& bytes) { EXPECT_TRUE(file.OpenRead(folder.Write("in.bin", bytes))); }
};

// Runs writes into a fresh file and returns what it holds.
template <class Fn>
Bytes PsdWritten(Fn fn) {
  // The folder has to outlive the stream and the read at the end.
  TempFolder folder("psd_util_out");
  CFileSeek file;
  EXPECT_TRUE(file.OpenWrite(folder.Wide("out.bin")));
  fn(file);
  // Closed before the failure flag is asked and the file read back, so both speak of the finished
  // file and not of bytes still held by the stream.
  file.Close();
  EXPECT_FALSE(file.WriteFailed());
  return folder.Read("out.bin");
}

// A header byte n up to 0x7F is followed by n + 1 literal bytes; n above 0x80 repeats the next
// byte 257 - n times. Packets stop at 125 bytes here, not at the 128 the coding allows, and the
// exact bytes are compared, so another valid coding of the same row fails too.
TEST(PsdPackBits, WorkedCodings) {
  const Bytes literal200 = [] {
    Bytes b;
    for (int i = 0; i < 200; ++i) b.push_back(uint8_t(i));
    return b;
  }();
  // 200 different bytes split at the packet limit: header 0x7C = 124 stands for 125 literals, 0x4A
  // = 74 for the remaining 75.
  Bytes lit125{0x7C}, lit75{0x4A};
  lit125.insert(lit125.end(), literal200.begin(), literal200.begin() + 125);
  lit75.insert(lit75.end(), literal200.begin() + 125, literal200.end());
  Bytes both = lit125;
  both.insert(both.end(), lit75.begin(), lit75.end());
  struct Case {
    const char* name;
    Bytes src;
    Bytes want;
  };
  // 300 equal bytes become 125 + 125 + 50, since 257 - 0x84 = 125 and 257 - 0xCF = 50. In abcccc
  // the first c still belongs to the literal, which leaves 257 - 0xFE = 3 repeats. A lone pair is
  // a repeat, but pairs met while a literal is open are divided between neighbouring literals.
  const Case cases[] = {
      {"empty", {}, {}},
      {"one byte", {7}, {0x00, 7}},
      {"two equal", {7, 7}, {0xFF, 7}},
      {"two different", {1, 2}, {0x01, 1, 2}},
      {"literal then repeat", {'a', 'b', 'c', 'c', 'c', 'c'}, {0x02, 'a', 'b', 'c', 0xFE, 'c'}},
      {"300 equal", PsdRepeat(300, 9), {0x84, 9, 0x84, 9, 0xCF, 9}},
      {"126 equal ends in a literal", PsdRepeat(126, 9), {0x84, 9, 0x00, 9}},
      {"literal of 200", literal200, both},
      {"equal pairs split across literals", {'a', 'b', 'b', 'c', 'c', 'd', 'd'},
       {0x01, 'a', 'b', 0x01, 'b', 'c', 0x01, 'c', 'd', 0x00, 'd'}},
  };
  for (const Case& c : cases) EXPECT_EQ(PsdPack(c.src), c.want) << c.name;
}

// The constant-row coder has its own packet limit of 120, since 257 - 0x89 = 120, so its bytes
// differ from those of the general coder for the same row. 130 gives 120 + 10 (0xF7), and 241
// gives 120 + 120 and one byte left over, coded as a literal.
TEST(PsdPackBits, ConstantRuns) {
  struct Case {
    int n;
    Bytes want;
  };
  const Case cases[] = {
      {0, {}},
      {1, {0x00, 5}},
      {2, {0xFF, 5}},
      {120, {0x89, 5}},
      {130, {0x89, 5, 0xF7, 5}},
      {241, {0x89, 5, 0x89, 5, 0x00, 5}},
  };
  for (const Case& c : cases) {
    Bytes out{0xAA};  // appends
    EXPECT_TRUE(CPSDUtil::PackRLERun(c.n, 5, out));
    Bytes want{0xAA};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(out, want) << c.n;
  }
}

// Rows of runs of 1 to 300 equal bytes and stretches of noise.
Bytes PsdRandomRow(std::mt19937& rng, int width) {
  // Stretches are added until the width is reached. The last one may overshoot by up to 299 bytes
  // and is cut off at the end, so the row has exactly the asked width.
  Bytes row;
  while (int(row.size()) < width) {
    const int run = 1 + int(rng() % 300);
    if (rng() % 2) {
      row.insert(row.end(), size_t(run), uint8_t(rng()));
    } else {
      // Just four values, so the noise is full of chance pairs and short runs, which is where the
      // coder has to choose between literal and repeat.
      for (int i = 0; i < run; ++i) row.push_back(uint8_t(rng() % 4));
    }
  }
  row.resize(size_t(width));
  return row;
}

// The counted layout of a channel: the count table, then the coded rows.
Bytes PsdCountedChannel(const std::vector<Bytes>& rows) {
  // Table and rows are gathered apart because a row's count is known after it is coded, while the
  // table comes first in the file.
  Bytes table, data;
  for (const Bytes& row : rows) {
    const Bytes coded = PsdPack(row);
    // High byte first, two bytes a row. A coded row must stay below 65536 bytes, or its count
    // would wrap; the rows used here are far shorter.
    table.push_back(uint8_t(coded.size() >> 8));
    table.push_back(uint8_t(coded.size()));
    data.insert(data.end(), coded.begin(), coded.end());
  }
  table.insert(table.end(), data.begin(), data.end());
  return table;
}

TEST(PsdPackBits, RandomRowsRoundTripThroughBothDecoders) {
  // A fixed seed: the generator's sequence is set by the standard, so a failure comes back on the
  // next run with the same rows.
  std::mt19937 rng(105);
  const int w = 700, h = 9;
  std::vector<Bytes> rows;
  for (int y = 0; y < h; ++y) rows.push_back(PsdRandomRow(rng, w));
  Bytes file = PsdCountedChannel(rows);
  file.push_back(0x5A);  // the next field of the file
  PsdInput in(file);
  std::vector<unsigned short> counts;
  // Leaves the stream at the first coded row, which is where the decoder has to start; the two
  // calls cannot change places.
  ASSERT_TRUE(CPSDUtil::ReadRLECounts(in.file, counts, h));
  CImage8 image(w, h);
  // The total is in samples and the last argument is the channel's index in the count table.
  ASSERT_TRUE(CPSDUtil::UnPackRLE(in.file, &image, w * h, counts, 0));
  for (int y = 0; y < h; ++y) {
    // Reads w bytes onward from the row's first pixel, which relies on a row of 8-bit pixels lying
    // in memory without gaps.
    const Bytes got(&image.PixelAddress(0, y)->v, &image.PixelAddress(0, y)->v + w);
    EXPECT_EQ(got, rows[size_t(y)]) << y;
  }
  uint8_t next = 0;
  ASSERT_TRUE(in.file.Read(&next, 1));
  EXPECT_EQ(next, 0x5A) << "the decoder stops right after the channel";

  // The uncounted decoder reads the same runs as one block, and the skipper walks past them.
  Bytes block(file.begin() + 2 * h, file.end());
  // The block begins after the 2 * 9 = 18 bytes of the count table and still ends with the 0x5A
  // marker, so where the stream stops can be checked again.
  PsdInput old(block);
  CImage8 whole(w, h);
  ASSERT_TRUE(CPSDUtil::UnPackRLE_Old(old.file, &whole, w * h));
  // Rows have no borders in this form, so the end of a row is in the right place when the runs
  // before it filled the block without a slip.
  for (int y = 0; y < h; ++y) EXPECT_EQ(whole.PixelGet(w - 1, y).v, rows[size_t(y)].back());
  ASSERT_TRUE(old.file.Read(&next, 1));
  EXPECT_EQ(next, 0x5A);
  PsdInput skip(block);
  // The block does not store its coded length, so skipping means walking the headers until w * h
  // decoded bytes are counted. A fresh stream is used because the decoder has moved the other one.
  ASSERT_TRUE(CPSDUtil::SeekRLE_Old(skip.file, w * h));
  ASSERT_TRUE(skip.file.Read(&next, 1));
  EXPECT_EQ(next, 0x5A);
}

// Samples are stored high byte first and packed as plain bytes, so the coder knows nothing of
// pairs. Its literals hold up to 125 bytes, an odd number, so a packet can end in the middle of a
// sample and the decoder has to join the halves.
TEST(PsdPackBits, SixteenBitSamplesRoundTrip) {
  std::mt19937 rng(106);
  const int w = 300, h = 4;
  std::vector<std::vector<uint16_t>> samples;
  std::vector<Bytes> rows;
  for (int y = 0; y < h; ++y) {
    std::vector<uint16_t> s;
    Bytes row;
    while (int(s.size()) < w) {
      // About two stretches in three hold 0x1200, whose bytes 0x12 and 0x00 alternate: equal
      // samples, yet no equal neighbouring bytes, so they code as literals.
      const uint16_t v = uint16_t(rng() % 3 == 0 ? rng() : 0x1200);
      // The second condition stops a stretch at the row's width, so samples and bytes stay in step
      // at 300 and 600.
      for (int k = 1 + int(rng() % 200); k > 0 && int(s.size()) < w; --k) {
        s.push_back(v);
        row.push_back(uint8_t(v >> 8));
        row.push_back(uint8_t(v));
      }
    }
    samples.push_back(s);
    rows.push_back(row);
  }
  PsdInput in(PsdCountedChannel(rows));
  std::vector<unsigned short> counts;
  ASSERT_TRUE(CPSDUtil::ReadRLECounts(in.file, counts, h));
  CImage16 image(w, h);
  // The total counts samples, w * h, although each of them takes two decoded bytes.
  ASSERT_TRUE(CPSDUtil::UnPackRLE(in.file, &image, w * h, counts, 0));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) ASSERT_EQ(image.PixelGet(x, y).v, samples[size_t(y)][size_t(x)]) << x << "," << y;
  }
}

// A decoder independent of ours reads the rows, so a mistake shared by our coder and decoder would
// still show.
TEST(PsdPackBits, PillowDecodesOurRows) {
  std::mt19937 rng(107);
  std::string hex;
  std::vector<Bytes> rows;
  for (int i = 0; i < 6; ++i) {
    rows.push_back(PsdRandomRow(rng, 1 + int(rng() % 900)));
    const Bytes coded = PsdPack(rows.back());
    // The decoded length goes in front of the hex, because the script has to give the image its
    // width before it decodes.
    hex += std::to_string(rows.back().size()) + " " + kelm::IntToHexStr(coded.data(), int(coded.size())) + "\n";
  }
  const std::string script =
      "from PIL import Image\n"
      "rows = '''" + hex + "'''\n"
      "for line in rows.split('\\n'):\n"
      "    if not line: continue\n"
      "    n, data = line.split()\n"
      "    im = Image.frombytes('L', (int(n), 1), bytes.fromhex(data), 'packbits', 'L')\n"
      "    print(' '.join(str(v) for v in im.getdata()))\n";
  std::string out;
  // When the script cannot be run the test ends here without comparing anything.
  if (!velmio::testing_python::RunPython(script, &out)) return;
  const std::vector<double> got = velmio::testing_python::ParseNumbers(out);
  std::vector<double> want;
  // The rows are joined, so a row decoded too short or too long shifts what follows and changes
  // the total length. Bytes are held exactly by double, so plain equality is enough.
  for (const Bytes& row : rows) want.insert(want.end(), row.begin(), row.end());
  EXPECT_EQ(got, want);
}

// Counted decoding of hand-made rows: the tally, the exact end of the last row, the total. A
// failing channel keeps what it decoded and leaves zero past it, never the block's old bytes.
TEST(PsdPackBits, CountedDecoderTallies) {
  struct Case {
    const char* name;
    int w, h;
    std::vector<unsigned short> counts;
    Bytes data;
    bool ok;
    Bytes pixels;  // the image afterwards (0xEE: not written)
  };
  // Counts are coded bytes, headers included. With counts 2 and 1 the second row takes two bytes,
  // which fails the channel although its pixels are already decoded; the same excess in the first
  // row is tolerated. A header 0xFD asks for 4 pixels in a row of 2: the row is filled, the
  // channel fails and the next row stays zero. A literal that the file cuts short leaves none of
  // its bytes.
  const Case cases[] = {
      {"no-op header costs one byte", 3, 1, {3}, {0x80, 0xFE, 4}, true, {4, 4, 4}},
      {"rows end on their counts", 2, 2, {2, 3}, {0xFF, 1, 0x01, 2, 3}, true, {1, 1, 2, 3}},
      {"the last row passes its count", 2, 2, {2, 1}, {0xFF, 1, 0xFF, 2}, false, {1, 1, 2, 2}},
      {"an earlier row may pass its count", 2, 2, {1, 2}, {0xFF, 1, 0xFF, 2}, true, {1, 1, 2, 2}},
      {"too few bytes in total", 3, 1, {2}, {0xFF, 1}, false, {1, 1, 0}},
      {"a run past the row's end", 2, 2, {2, 2}, {0xFD, 1, 0xFF, 2}, false, {1, 1, 0, 0}},
      {"the file ends inside a run", 4, 1, {5}, {0x03, 1, 2}, false, {0, 0, 0, 0}},
      {"the file ends in the second row", 2, 2, {2, 2}, {0xFF, 1, 0x01, 7}, false, {1, 1, 0, 0}},
      {"counts for fewer rows: refused unread", 1, 2, {2}, {0x00, 1}, false, {0xEE, 0xEE}},
  };
  for (const Case& c : cases) {
    PsdInput in(c.data);
    CImage8 image(c.w, c.h);
    // A value that is neither zero nor in the data tells three outcomes apart: decoded, cleared,
    // and never touched, as when the counts are refused.
    image.Fill(TBpp8{0xEE});
    EXPECT_EQ(CPSDUtil::UnPackRLE(in.file, &image, c.w * c.h, c.counts, 0), c.ok) << c.name;
    for (int i = 0; i < c.w * c.h; ++i) EXPECT_EQ(image.PixelGet(i % c.w, i / c.w).v, c.pixels[size_t(i)]) << c.name;
  }
  // The table of a later channel: rows of channel 1 follow those of channel 0.
  PsdInput second(Bytes{0xFF, 6});
  CImage8 image(2, 1);
  // For channel 1 of a one-row image the count is entry 1 * 1 + 0 = 1, that is 2, and the 9
  // belongs to channel 0.
  ASSERT_TRUE(CPSDUtil::UnPackRLE(second.file, &image, 2, {9, 2}, 1));
  EXPECT_EQ(image.PixelGet(1, 0).v, 6);
  CImage16 wide(2, 1);
  // The count of 4 matches the 4 coded bytes, so the failure can come only from the output: header
  // 0x02 gives 3 bytes where two samples need 4.
  PsdInput odd(Bytes{0x02, 1, 2, 3});
  EXPECT_FALSE(CPSDUtil::UnPackRLE(odd.file, &wide, 2, {4}, 0)) << "three bytes are no two samples";
}

// A failing channel keeps what it decoded and leaves zero past it.
TEST(PsdPackBits, UncountedDecodersNeedTheExactTotal) {
  struct Case {
    const char* name;
    Bytes data;
    int total;
    bool ok;
    Bytes pixels;  // the block afterwards
  };
  // The total is what has to be met exactly. 0xFC gives 257 - 252 = 5 bytes against a total of 4:
  // the four that fit are kept and the call fails. A total below the size of the block is no
  // failure as long as the runs meet it; the rest of the block is cleared.
  const Case cases[] = {
      {"exact", {0xFE, 1, 0x00, 2}, 4, true, {1, 1, 1, 2}},
      {"no-op headers produce nothing", {0x80, 0xFD, 1}, 4, true, {1, 1, 1, 1}},
      {"passes the total", {0xFC, 1}, 4, false, {1, 1, 1, 1}},
      {"file ends first", {0xFF, 1}, 4, false, {1, 1, 0, 0}},
      {"literal cut by the end", {0x05, 1, 2}, 4, false, {0, 0, 0, 0}},
      {"a short total leaves the rest zero", {0xFF, 5}, 2, true, {5, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    PsdInput in(c.data);
    CImage8 image(2, 2);
    image.Fill(TBpp8{0xEE});
    EXPECT_EQ(CPSDUtil::UnPackRLE_Old(in.file, &image, c.total), c.ok) << c.name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(image.PixelGet(i % 2, i / 2).v, c.pixels[size_t(i)]) << c.name << " " << i;
    // The skipper gets the same bytes from the start and must agree with the decoder on every
    // verdict, since it stands in for it when a channel is passed over.
    PsdInput skip(c.data);
    EXPECT_EQ(CPSDUtil::SeekRLE_Old(skip.file, c.total), c.ok) << c.name;
  }
  // 257 - 0xF9 = 8 meets the total of 8, so what fails the call is the block having room for 4.
  PsdInput in(Bytes{0xF9, 3});  // 8 bytes into a block of 4: cut, and a failure
  CImage8 small(2, 2);
  EXPECT_FALSE(CPSDUtil::UnPackRLE_Old(in.file, &small, 8));
  EXPECT_EQ(small.PixelGet(1, 1).v, 3);
}

Bytes PsdDeflate(const Bytes& raw) {
  // Deflate can make a very short input longer, so the buffer has 64 bytes to spare. Its capacity
  // is passed last, and n returns the length really used.
  Bytes out(raw.size() + 64);
  int32_t n = 0;
  EXPECT_TRUE(::ZlibEncode(raw.data(), int32_t(raw.size()), out.data(), &n, int32_t(out.size())));
  out.resize(size_t(n));
  return out;
}

TEST(PsdZip, PredictionAndByteOrder) {
  {
    // The stored bytes are differences to the pixel on the left, modulo 256, and start afresh in
    // each row: 10, 10 + 5 = 15, 15 + 250 = 265 or 9, then 1, 1 + 2 = 3, 3 + 3 = 6.
    Bytes file = PsdDeflate({10, 5, 250, 1, 2, 3});
    const size_t end = file.size();
    file.push_back(0x77);
    PsdInput in(file);
    CImage8 image(3, 2);
    ASSERT_TRUE(CPSDUtil::UnPackZip(in.file, &image, CPSDUtil::kZipPredict));
    const uint8_t want[] = {10, 15, 9, 1, 3, 6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(image.PixelGet(i % 3, i / 3).v, want[i]) << i;
    // The stream must stand right behind the deflate data, even if the decoder took in more input
    // than it used; otherwise the next field would be read from the wrong place.
    EXPECT_EQ(in.file.Pos(), int64_t(end));
    uint8_t next = 0;
    ASSERT_TRUE(in.file.Read(&next, 1));
    EXPECT_EQ(next, 0x77);
  }
  struct Case {
    unsigned short compression;
    Bytes raw;
    std::vector<uint16_t> want;
  };
  // Samples are stored high byte first. With prediction the sum is taken on whole samples: 0x0001
  // + 0xFFFF wraps to 0. Adding high and low bytes separately would lose the carry and give
  // 0xFF00.
  const Case cases[] = {
      {CPSDUtil::kZip, {0x12, 0x34, 0xFF, 0x01}, {0x1234, 0xFF01}},
      {CPSDUtil::kZipPredict, {0x00, 0x01, 0xFF, 0xFF}, {1, 0}},
  };
  for (const Case& c : cases) {
    PsdInput in(PsdDeflate(c.raw));
    CImage16 image(2, 1);
    ASSERT_TRUE(CPSDUtil::UnPackZip(in.file, &image, c.compression));
    EXPECT_EQ(image.PixelGet(0, 0).v, c.want[0]);
    EXPECT_EQ(image.PixelGet(1, 0).v, c.want[1]);
  }
}

TEST(PsdZip, DamagedOrShortStreamsFail) {
  const Bytes good = PsdDeflate({1, 2, 3, 4});
  Bytes cut = good;
  DropLast(cut, 3);
  Bytes bad = good;
  bad[2] ^= 0xFF;
  struct Case {
    const char* name;
    Bytes data;
    unsigned short compression;
  };
  // The streams of 2 and 6 bytes are intact and fail only because the channel holds exactly 4. In
  // the last case the data is good too, and the compression code alone causes the refusal.
  const Case cases[] = {
      {"cut", cut, CPSDUtil::kZip},
      {"damaged", bad, CPSDUtil::kZip},
      {"fewer bytes than the channel", PsdDeflate({1, 2}), CPSDUtil::kZip},
      {"more bytes than the channel", PsdDeflate({1, 2, 3, 4, 5, 6}), CPSDUtil::kZip},
      {"not a zip code", good, CPSDUtil::kRLE},
  };
  for (const Case& c : cases) {
    PsdInput in(c.data);
    CImage8 image(2, 2);
    EXPECT_FALSE(CPSDUtil::UnPackZip(in.file, &image, c.compression)) << c.name;
  }
}

TEST(PsdHeaderProbe, DepthByChannelsAndMode) {
  struct Case {
    const char* name;
    const char* sig;
    int channels, mode;
    bool ok;
    int depth;
    bool gray;
  };
  // The depth is that of the image to open, not the bits of a channel: a second channel turns
  // greyscale from 8 into 32, while the grey probe still says yes because it goes by the mode.
  const Case cases[] = {
      {"bitmap", "8BPS", 1, 0, true, 1, false},
      {"greyscale", "8BPS", 1, 1, true, 8, true},
      {"indexed", "8BPS", 1, 2, true, 32, false},
      {"greyscale with alpha", "8BPS", 2, 1, true, 32, true},
      {"rgb", "8BPS", 3, 3, true, 32, false},
      {"no signature", "8BPX", 1, 1, false, -7, false},
  };
  TempFolder folder("psd_probe");
  for (const Case& c : cases) {
    Bytes head(26, 0);
    std::copy(c.sig, c.sig + 4, head.begin());
    // These header fields are two bytes, high byte first, so setting the low byte is enough for
    // small values: version at 4, channels at 12, mode at 24. The rest stays zero.
    head[5] = 1;
    head[13] = uint8_t(c.channels);
    head[25] = uint8_t(c.mode);
    const std::wstring path = folder.Write("h.psd", head);
    // A depth the probe never returns, so a refused file can be seen to leave the caller's
    // variable alone.
    int depth = -7;
    EXPECT_EQ(CPSDUtil::CheckPSDHeader(path, &depth), c.ok) << c.name;
    EXPECT_EQ(depth, c.depth) << c.name;
    EXPECT_EQ(CPSDUtil::CheckPSDGray(path), c.gray) << c.name;
  }
  int depth = -7;
  EXPECT_FALSE(CPSDUtil::CheckPSDHeader(folder.Write("short.psd", {'8', 'B', 'P', 'S'}), &depth));
  EXPECT_FALSE(CPSDUtil::CheckPSDHeader(folder.Wide("missing.psd"), &depth));
  EXPECT_EQ(depth, -7);
  EXPECT_TRUE(CPSDUtil::Check8BIM("8BIM"));
  EXPECT_FALSE(CPSDUtil::Check8BIM("8BPS"));
  EXPECT_TRUE(CPSDUtil::Check8BPS("8BPS"));
}

TEST(PsdPlaceChannel, EachLayoutFillsItsSlot) {
  // Smaller than the 200 x 3 destination both ways, so that writing past the channel's right or
  // lower edge would show.
  CImage8 src8(130, 2);
  CImage16 src16(130, 2);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 130; ++x) {
      src8.PixelSetNC(x, y, TBpp8{uint8_t(x + y)});
      // The sample's high byte equals the 8-bit sample and the low byte is filled, so both sources
      // must place the same value, 9 at (8, 1), once narrowed.
      src16.PixelSetNC(x, y, TBpp16{uint16_t((x + y) << 8 | 0x7F)});
    }
  }
  const TBpp32 start{1, 2, 3, 4};  // b, g, r, a
  enum Family { k1T, k2T, k4T, k5T };
  struct Case {
    const char* name;
    Family family;
    int channel;
    TBpp32 want;  // at a sample of 9; 0 marks the slot that gets the sample
    int alpha;    // the 8-bit alpha image after 5T, -1 untouched
  };
  // In the four-ink layout the inks sit in colour slots: cyan in a, magenta in g, yellow in b and
  // black in r. That leaves no slot for alpha, which goes to the separate 8-bit image. 1T
  // overwrites the pixel and makes it opaque, while 2T grey keeps the alpha already there.
  // Channels a layout does not know change nothing.
  const Case cases[] = {
      {"1T grey", k1T, 5, {9, 9, 9, 255}, -1},
      {"2T grey", k2T, 0, {9, 9, 9, 4}, -1},
      {"2T alpha", k2T, CPSDUtil::kChannelAlpha, {1, 2, 3, 9}, -1},
      {"2T other", k2T, 1, {1, 2, 3, 4}, -1},
      {"4T red", k4T, 0, {1, 2, 9, 4}, -1},
      {"4T green", k4T, 1, {1, 9, 3, 4}, -1},
      {"4T blue", k4T, 2, {9, 2, 3, 4}, -1},
      {"4T alpha", k4T, CPSDUtil::kChannelAlpha, {1, 2, 3, 9}, -1},
      {"4T user mask", k4T, CPSDUtil::kChannelMask, {1, 2, 3, 4}, -1},
      {"5T cyan", k5T, 0, {1, 2, 3, 9}, -1},
      {"5T magenta", k5T, 1, {1, 9, 3, 4}, -1},
      {"5T yellow", k5T, 2, {9, 2, 3, 4}, -1},
      {"5T black", k5T, 3, {1, 2, 9, 4}, -1},
      {"5T alpha", k5T, CPSDUtil::kChannelAlpha, {1, 2, 3, 4}, 9},
  };
  for (const Case& c : cases) {
    for (int wide = 0; wide < 2; ++wide) {
      // New images for each case, so a slot filled by an earlier case cannot pass for a result of
      // this one.
      Tile32 dst;
      Tile8 alpha;
      ASSERT_TRUE(dst.Resize(200, 3));
      ASSERT_TRUE(alpha.Resize(200, 3));
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 200; ++x) dst.PixelSet(x, y, start);
      }
      // Generic, because the 8-bit and 16-bit sources are different types; the switch is then
      // written once for both.
      auto place = [&](const auto* src) {
        switch (c.family) {
          case k1T: CPSDUtil::GetChannel1T(&dst, src); break;
          case k2T: CPSDUtil::GetChannel2T(&dst, src, c.channel); break;
          case k4T: CPSDUtil::GetChannel4T(&dst, src, c.channel); break;
          case k5T: CPSDUtil::GetChannel5T(&dst, &alpha, src, c.channel); break;
        }
      };
      if (wide) {
        place(&src16);
      } else {
        place(&src8);
      }
      const std::string at = std::string(c.name) + (wide ? " 16-bit" : " 8-bit");
      EXPECT_EQ(dst.PixelGet(8, 1), c.want) << at;  // sample 8 + 1 = 9
      EXPECT_EQ(dst.PixelGet(150, 1), start) << at << ": beyond the channel's width";
      EXPECT_EQ(dst.PixelGet(8, 2), start) << at << ": beyond the channel's height";
      // The alpha image was never filled, so untouched reads as 0.
      EXPECT_EQ(alpha.PixelGet(8, 1).v, c.alpha < 0 ? 0 : c.alpha) << at;
    }
  }
}

// The bytes that SetChannel wrote, after the table when rle.
struct PsdChannelOut {
  Bytes bytes;
  int64_t result;
};

template <class Fn>
PsdChannelOut PsdChannel(Fn fn) {
  PsdChannelOut out{};
  out.bytes = PsdWritten([&](CFileSeek& f) {
    // The brackets show that writing starts where the stream stands and leaves it right behind the
    // channel. A count table completed by going back would, without a return to the end, put the
    // closing bracket in the wrong place.
    f.Write("<", 1);
    out.result = fn(f);
    f.Write(">", 1);
  });
  return out;
}

TEST(PsdSetChannel, WorkedRowsAndTheirTable) {
  // Never written to, so it reads as 0, and the mask is stored inverted: rows of 300 bytes 0xFF,
  // coded 125 + 125 + 50.
  Tile8 zeroMask;
  ASSERT_TRUE(zeroMask.Resize(300, 2));
  const PsdChannelOut mask = PsdChannel([&](CFileSeek& f) {
    return CPSDUtil::SetChannelMask(f, zeroMask, true, NRECT(0, 0, 300, 2));
  });
  const Bytes maskRow{0x84, 0xFF, 0x84, 0xFF, 0xCF, 0xFF};
  Bytes want{'<', 0, 6, 0, 6};
  for (int i = 0; i < 2; ++i) want.insert(want.end(), maskRow.begin(), maskRow.end());
  want.push_back('>');
  EXPECT_EQ(mask.bytes, want);
  // The result is the size in the file: two rows of 6 bytes and a table of 2 bytes a row.
  EXPECT_EQ(mask.result, 12 + 4);

  Tile8 density;
  ASSERT_TRUE(density.Resize(130, 1));
  const PsdChannelOut red = PsdChannel([&](CFileSeek& f) {
    // Channel 0 takes red, 0x33, from the colour and not from the density image. The row is
    // constant and shows the 120-byte packets of the run coder: 120 + 10, 4 bytes and 2 for the
    // count.
    return CPSDUtil::SetChannel(f, density, TBpp32{0x11, 0x22, 0x33, 0xFF}, 0, true, NRECT(0, 0, 130, 1));
  });
  EXPECT_EQ(red.bytes, (Bytes{'<', 0, 4, 0x89, 0x33, 0xF7, 0x33, '>'}));
  EXPECT_EQ(red.result, 6);
}

TEST(PsdSetChannel, RawRowsOfEveryDepth) {
  Tile32 t32;
  PsdTile64 t64;
  Tile8 t8;
  Tile1 t1;
  ASSERT_TRUE(t32.Resize(140, 2));
  ASSERT_TRUE(t64.Resize(140, 2));
  ASSERT_TRUE(t8.Resize(140, 2));
  ASSERT_TRUE(t1.Resize(140, 2));
  t32.PixelSet(129, 1, TBpp32{10, 20, 30, 40});
  // The low bytes are not zero, so the expected 0x0A for 0x0AFF shows that the high byte is taken,
  // without rounding up.
  t64.PixelSet(129, 1, TBpp64{0x0AFF, 0x1400, 0x1E80, 0x28FF});
  t8.PixelSet(129, 1, TBpp8{77});
  t1.PixelSet(129, 1, TBpp1{1});
  t1.PixelSet(130, 1, TBpp1{0});
  const TBpp32 color{1, 2, 3, 4};
  // Rectangle (127, 0, 16, 3): columns 127..142 pass the right edge, row 2 lies below.
  const NRECT r(127, 0, 16, 3);
  struct Case {
    const char* name;
    int channel;
    std::function<int64_t(CFileSeek&, bool)> write;
    int at;          // the byte at (129, 1)
    int elsewhere;   // every other byte
  };
  // With an 8-bit or 1-bit source, channels 0 to 2 give the flat colour, also outside the image,
  // and channel 3 gives the pixels: the density as it is, a set bit as 255. Outside the image
  // those read as 0, and the inverted mask therefore as 255.
  const Case cases[] = {
      {"32 red", 0, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannel(f, t32, 0, rle, r); }, 30, 0},
      {"32 alpha", 3, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannel(f, t32, 3, rle, r); }, 40, 0},
      {"64 blue", 2, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannel(f, t64, 2, rle, r); }, 0x0A, 0},
      {"64 green", 1, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannel(f, t64, 1, rle, r); }, 0x14, 0},
      {"8 colour", 1, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannel(f, t8, color, 1, rle, r); }, 2, 2},
      {"8 density", 3, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannel(f, t8, color, 3, rle, r); }, 77, 0},
      {"1 colour", 0, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannel(f, t1, color, 0, rle, r); }, 3, 3},
      {"1 ink", 3, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannel(f, t1, color, 3, rle, r); }, 255, 0},
      {"mask", 3, [&](CFileSeek& f, bool rle) { return CPSDUtil::SetChannelMask(f, t8, rle, r); }, 255 - 77, 255},
  };
  for (const Case& c : cases) {
    Bytes want(16 * 3, uint8_t(c.elsewhere));
    // Column 129 is 129 - 127 = 2 in the rectangle and row 1 starts at byte 16, so the pixel is
    // byte 18.
    want[16 + 2] = uint8_t(c.at);
    const PsdChannelOut raw = PsdChannel([&](CFileSeek& f) { return c.write(f, false); });
    // Raw rows have no count table, so the result is 16 * 3 bytes even though part of the
    // rectangle lies outside the image.
    EXPECT_EQ(raw.result, 48) << c.name;
    EXPECT_EQ(Bytes(raw.bytes.begin() + 1, raw.bytes.end() - 1), want) << c.name;
    // The PackBits form decodes to the same rows.
    const PsdChannelOut packed = PsdChannel([&](CFileSeek& f) { return c.write(f, true); });
    // The result covers table and coded rows; the 2 taken off are the brackets.
    ASSERT_EQ(packed.result, int64_t(packed.bytes.size()) - 2) << c.name;
    EXPECT_EQ(packed.bytes.back(), '>') << c.name;
    PsdInput in(Bytes(packed.bytes.begin() + 1, packed.bytes.end() - 1));
    std::vector<unsigned short> counts;
    ASSERT_TRUE(CPSDUtil::ReadRLECounts(in.file, counts, 3));
    CImage8 back(16, 3);
    ASSERT_TRUE(CPSDUtil::UnPackRLE(in.file, &back, 48, counts, 0)) << c.name;
    for (int i = 0; i < 48; ++i) EXPECT_EQ(back.PixelGet(i % 16, i / 16).v, want[size_t(i)]) << c.name << " " << i;
  }
  // The one pixel set in this image lies in another tile, so this one must still be missing after
  // the rectangle was read across it.
  EXPECT_EQ(t32.Tile(0, 0), nullptr) << "writing allocates no tile";
}

TEST(PsdSetChannel, EmptyRectangleAndOverlongRows) {
  Tile32 image;
  ASSERT_TRUE(image.Resize(8, 8));
  for (bool rle : {false, true}) {
    // An empty rectangle writes nothing at all, not even a count table when packing is asked for.
    const PsdChannelOut out = PsdChannel([&](CFileSeek& f) { return CPSDUtil::SetChannel(f, image, 0, rle, NRECT()); });
    EXPECT_EQ(out.result, 0);
    EXPECT_EQ(out.bytes, (Bytes{'<', '>'}));
  }
  // Noise codes to more than a 16-bit count can hold once a row passes about 65000 bytes.
  Tile8 noise;
  const int w = 66000;
  ASSERT_TRUE(noise.Resize(w, 1));
  // Alternating 0 and 1 has no equal neighbours, so the row becomes 66000 / 125 = 528 literals
  // with a header each: 66528 bytes, above the 65535 a count can hold. Channel 3 is used because
  // the colour channels of this source would be constant and pack to almost nothing.
  for (int x = 0; x < w; ++x) noise.PixelSet(x, 0, TBpp8{uint8_t(x & 1)});
  const PsdChannelOut out = PsdChannel([&](CFileSeek& f) {
    return CPSDUtil::SetChannel(f, noise, TBpp32{}, 3, true, NRECT(0, 0, w, 1));
  });
  // Failure is -1, distinct from the 0 of an empty rectangle.
  EXPECT_EQ(out.result, -1);
}

}  // namespace
}  // namespace format_test
