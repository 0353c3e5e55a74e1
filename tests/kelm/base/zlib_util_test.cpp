/*
 * Checks zlib packing and unpacking against Python's zlib and against cut, damaged and oversized
 * data. The decoder is tried in three forms: into a fixed buffer, onto the end of a growing string
 * with an optional output limit, and from an open file. Test data is generated from fixed seeds,
 * packed with Encode, then decoded whole or spoiled. A fixture gives each test its own folder,
 * through which the Python comparison also exchanges numbered files. The last test packs on
 * several threads at once.
 */
#include "kelm/base/zlib_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "kelm/base/str.h"

namespace {

namespace fs = std::filesystem;
using ZlibUtilBytes = std::vector<unsigned char>;

// A fixed seed gives the same bytes on each run. Such data hardly shrinks, so its packed stream is
// about as long as the input.
ZlibUtilBytes ZlibUtilRandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  ZlibUtilBytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

// Text-like data that compresses well but not trivially.
ZlibUtilBytes Words(size_t n, uint32_t seed) {
  static const char* words[] = {"layer ", "brush ", "tile ", "mask ", "alpha ", "pen ", "\n"};
  std::mt19937 rng(seed);
  ZlibUtilBytes b;
  while (b.size() < n) {
    const char* w = words[rng() % 7];
    b.insert(b.end(), w, w + std::char_traits<char>::length(w));
  }
  // The loop stops after a whole word and may overshoot, so the end is cut to give exactly n
  // bytes.
  b.resize(n);
  return b;
}

ZlibUtilBytes Encode(const ZlibUtilBytes& in) {
  // Room for data that does not shrink: one percent plus 64 bytes covers the stream's overhead,
  // and the constant alone serves an empty input.
  ZlibUtilBytes out(in.size() + in.size() / 100 + 64);
  int32_t n = -1;
  // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void. A failed
  // encode is expected to set n to 0, which makes the result empty.
  EXPECT_TRUE(ZlibEncode(in.data(), int32_t(in.size()), out.data(), &n, int32_t(out.size())));
  out.resize(n);
  return out;
}

ZlibUtilBytes ZlibUtilReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return ZlibUtilBytes(std::istreambuf_iterator<char>(f), {});
}

void ZlibUtilWriteFile(const fs::path& p, const ZlibUtilBytes& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class ZlibTest : public testing::Test {
 protected:
  void SetUp() override {
    // Process number and test name together keep the folders of parallel runs and of different
    // tests apart.
    dir_ = fs::temp_directory_path() /
           ("velmio_zlib_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed never reached TearDown, and a later process can get the same number,
    // so old content is removed first.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs Debian's Python zlib once over numbered files: for each n it writes zlib.compress of
  // in_n (the default level) to py_n, at level 9 to py9_n, and zlib.decompress of ours_n to dec_n.
  void Python(size_t count) {
    const fs::path py = dir_ / "oracle.py";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before Python starts. The in and ours files must already be there, as the script opens both
    // for each n.
    std::ofstream(py) << "import os, sys, zlib\n"
                         "d = sys.argv[1]\n"
                         "for n in range(int(sys.argv[2])):\n"
                         "    p = lambda s: os.path.join(d, s + '_' + str(n))\n"
                         "    data = open(p('in'), 'rb').read()\n"
                         "    open(p('py'), 'wb').write(zlib.compress(data))\n"
                         "    open(p('py9'), 'wb').write(zlib.compress(data, 9))\n"
                         "    open(p('dec'), 'wb').write(zlib.decompress(open(p('ours'), 'rb').read()))\n";
    const std::string cmd =
        "/usr/bin/python3 '" + py.string() + "' '" + dir_.string() + "' " + std::to_string(count);
    // A stream of ours that Python cannot decompress raises an exception in the script, which
    // gives a nonzero exit status and fails here.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }
  // Builds names such as in_0, the same pattern as p in the script; the two must change together.
  fs::path File(const char* kind, size_t n) const { return dir_ / (kind + ("_" + std::to_string(n))); }

  fs::path dir_;
};

struct Sample {
  const char* label;
  ZlibUtilBytes data;
};

// Covers no input, the shortest input, ordinary compressible data, extreme compression and data
// that hardly compresses.
std::vector<Sample> Samples() {
  return {{"empty", {}},
          {"one byte", {'a'}},
          {"words 100k", Words(100000, 1)},
          {"zeros 1M", ZlibUtilBytes(1 << 20, 0)},
          {"random 64k", ZlibUtilRandomBytes(65536, 2)}};
}

TEST_F(ZlibTest, EncodeMatchesPythonAndBothDecodeEachOther) {
  const std::vector<Sample> samples = Samples();
  for (size_t n = 0; n < samples.size(); ++n) {
    ZlibUtilWriteFile(File("in", n), samples[n].data);
    ZlibUtilWriteFile(File("ours", n), Encode(samples[n].data));
  }
  Python(samples.size());
  for (size_t n = 0; n < samples.size(); ++n) {
    const Sample& s = samples[n];
    SCOPED_TRACE(s.label);
    // Equal bytes ask for more than a valid stream: the compression level and settings must match
    // Python's defaults too.
    EXPECT_EQ(ZlibUtilReadFile(File("ours", n)), ZlibUtilReadFile(File("py", n)))
        << "differs from zlib.compress";
    EXPECT_EQ(ZlibUtilReadFile(File("dec", n)), s.data);

    // Python's best level gives another stream; our decoder must read it.
    const ZlibUtilBytes theirs = ZlibUtilReadFile(File("py9", n));
    // The spare byte gives the empty sample a real buffer, and shows that got carries the decoded
    // length and not the capacity.
    ZlibUtilBytes back(s.data.size() + 1);
    int32_t got = -1;
    ASSERT_TRUE(ZlibDecode(theirs.data(), int32_t(theirs.size()), back.data(), &got,
                           int32_t(back.size())));
    back.resize(got);
    EXPECT_EQ(back, s.data);
  }
}

// The length is preset to -1 before each call, so a 0 afterwards proves that the failing call
// wrote it. The exact packed size is enough, one byte less is not, and a negative input length is
// refused.
TEST_F(ZlibTest, EncodeCapacityTooSmallFailsWithZeroLength) {
  const ZlibUtilBytes in = Words(5000, 3);
  const ZlibUtilBytes packed = Encode(in);
  ZlibUtilBytes out(packed.size());
  int32_t n = -1;
  EXPECT_TRUE(ZlibEncode(in.data(), int32_t(in.size()), out.data(), &n, int32_t(out.size())));
  EXPECT_EQ(n, int32_t(packed.size()));
  n = -1;
  EXPECT_FALSE(ZlibEncode(in.data(), int32_t(in.size()), out.data(), &n, int32_t(out.size()) - 1));
  EXPECT_EQ(n, 0);
  n = -1;
  EXPECT_FALSE(ZlibEncode(in.data(), -1, out.data(), &n, int32_t(out.size())));
  EXPECT_EQ(n, 0);
}

TEST_F(ZlibTest, MemoryDecodeNeedsExactCapacityAndAWholeStream) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.label);
    const ZlibUtilBytes packed = Encode(s.data);
    // The buffer is longer than the capacity passed first, so the limit under test is the argument
    // and not the real allocation. For the empty sample that capacity is 0 and decoding must still
    // succeed.
    ZlibUtilBytes out(s.data.size() + 16);
    int32_t n = -1;
    // Exactly the inflated size is enough.
    ASSERT_TRUE(ZlibDecode(packed.data(), int32_t(packed.size()), out.data(), &n,
                           int32_t(s.data.size())));
    EXPECT_EQ(n, int32_t(s.data.size()));
    EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), out.begin()));
    if (!s.data.empty()) {
      n = -1;
      EXPECT_FALSE(ZlibDecode(packed.data(), int32_t(packed.size()), out.data(), &n,
                              int32_t(s.data.size()) - 1));
      EXPECT_EQ(n, 0);
    }
    // Cut anywhere before the end of the checksum: never a success.
    for (size_t cut : {size_t(0), size_t(1), packed.size() / 2, packed.size() - 1}) {
      n = -1;
      EXPECT_FALSE(ZlibDecode(packed.data(), int32_t(cut), out.data(), &n, int32_t(out.size())))
          << "cut at " << cut;
      EXPECT_EQ(n, 0);
    }
    // A flipped checksum byte is damage.
    ZlibUtilBytes bad = packed;
    // The exclusive or with a nonzero value is certain to change the byte, while the compressed
    // data before it stays intact.
    bad.back() ^= 0x55;
    EXPECT_FALSE(ZlibDecode(bad.data(), int32_t(bad.size()), out.data(), &n, int32_t(out.size())));
  }
}

// Decoded bytes go after what the string already holds: the six letters of "prefix" stay in front
// and the length becomes 6 plus the sample's size.
TEST_F(ZlibTest, MergeDecodeAppendsWholeContentAndRefusesBrokenStreams) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.label);
    const ZlibUtilBytes packed = Encode(s.data);
    kelm::CStringMerge merge;
    merge.Add("prefix");
    ASSERT_TRUE(ZlibDecode(packed.data(), int32_t(packed.size()), merge));
    ASSERT_EQ(merge.Length(), 6 + s.data.size());
    EXPECT_EQ(std::string(merge.c_str(), 6), "prefix");
    EXPECT_TRUE(std::equal(s.data.begin(), s.data.end(), merge.Buffer() + 6));

    // A cut at 2 leaves just the two-byte zlib header with no data behind it.
    for (size_t cut : {size_t(0), size_t(2), packed.size() / 2, packed.size() - 1}) {
      kelm::CStringMerge partial;
      EXPECT_FALSE(ZlibDecode(packed.data(), int32_t(cut), partial)) << "cut at " << cut;
    }
    ZlibUtilBytes bad = packed;
    bad[0] = 0x00;  // not a zlib header
    kelm::CStringMerge damaged;
    EXPECT_FALSE(ZlibDecode(bad.data(), int32_t(bad.size()), damaged));
  }
}

TEST_F(ZlibTest, MergeDecodeStopsAtItsOutputLimit) {
  // A megabyte of zeros packs into about a kilobyte: the limit, not the input, must bound it.
  const ZlibUtilBytes zeros(1 << 20, 0);
  const ZlibUtilBytes packed = Encode(zeros);
  struct Case {
    uint64_t limit;
    bool ok;
  };
  // The limit is inclusive: 1048576 zeros fit a limit of 1048576 and fail at 1048575.
  for (const Case c : {Case{0, false}, Case{2048, false}, Case{zeros.size() - 1, false},
                       Case{zeros.size(), true}, Case{zeros.size() + 1, true}}) {
    SCOPED_TRACE(c.limit);
    kelm::CStringMerge merge;
    EXPECT_EQ(ZlibDecode(packed.data(), int32_t(packed.size()), merge, c.limit), c.ok);
    // Holds after a failure as well: whatever was appended before the stop may not pass the limit.
    EXPECT_LE(merge.Length(), c.limit);
    if (c.ok) {
      EXPECT_EQ(merge.Length(), zeros.size());
    }
  }
  // An empty stream fits any limit.
  const ZlibUtilBytes none = Encode({});
  kelm::CStringMerge merge;
  EXPECT_TRUE(ZlibDecode(none.data(), int32_t(none.size()), merge, 0));
}

TEST_F(ZlibTest, FileDecodeCountsConsumedBytesAndStopsAtTheFileEnd) {
  // Reads grow from 8 KiB by doubling to 256 KiB: long enough to span reads of every size and
  // several of the largest.
  const ZlibUtilBytes data = ZlibUtilRandomBytes(1200000, 7);
  const ZlibUtilBytes packed = Encode(data);
  // The sum is 516096, so the check after it asks for more than 1040384 packed bytes, room for two
  // further reads of 256 KiB.
  constexpr size_t kGrown = 8192 + 16384 + 32768 + 65536 + 131072 + 262144;  // before the first full-size read
  ASSERT_GT(packed.size(), kGrown + 2 * 262144u);
  const ZlibUtilBytes prefix = {'H', 'D', 'R', '!'};
  // Follows the stream in the file, so a block read near the end can take in bytes that do not
  // belong to it.
  const ZlibUtilBytes trailer = Words(10000, 8);

  ZlibUtilBytes file = prefix;
  file.insert(file.end(), packed.begin(), packed.end());
  file.insert(file.end(), trailer.begin(), trailer.end());
  const fs::path path = dir_ / "stream.bin";
  ZlibUtilWriteFile(path, file);

  ZlibUtilBytes out(data.size());
  int32_t n = -1, consumed = -1;
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // Decoding starts at the file's current position, so the four header bytes have to be skipped
    // first.
    std::fseek(f, long(prefix.size()), SEEK_SET);
    EXPECT_TRUE(ZlibDecode(f, out.data(), &n, int32_t(out.size()), &consumed));
    std::fclose(f);
  }
  EXPECT_EQ(n, int32_t(data.size()));
  // Counted from where decoding began and only up to the stream's end: neither the header nor
  // trailer bytes read along with the last block are included.
  EXPECT_EQ(consumed, int32_t(packed.size()));
  EXPECT_EQ(out, data);

  // Output one byte short.
  {
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, long(prefix.size()), SEEK_SET);
    EXPECT_FALSE(ZlibDecode(f, out.data(), &n, int32_t(out.size()) - 1, &consumed));
    EXPECT_EQ(n, 0);
    std::fclose(f);
  }

  // The file ends before the stream does, at block edges and inside blocks: every cut stops
  // with false instead of feeding inflate stale bytes or spinning.
  for (size_t cut : {size_t(0), size_t(1), size_t(8191), size_t(8192), size_t(8193),
                     size_t(16384 + 100), size_t(8192 + 16384), size_t(8192 + 16384 + 1), kGrown,
                     kGrown + 262144 + 5, packed.size() - 1}) {
    // The cuts at 8191, 8192 and 8193 lie around the end of the first read, and 24576 is the end
    // of the second. A cut of 0 leaves an empty file.
    const fs::path cutPath = dir_ / "cut.bin";
    // Opening for output empties the file, so nothing from the previous cut stays behind the new
    // end.
    ZlibUtilWriteFile(cutPath, ZlibUtilBytes(packed.begin(), packed.begin() + cut));
    FILE* f = std::fopen(cutPath.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    n = -1;
    EXPECT_FALSE(ZlibDecode(f, out.data(), &n, int32_t(out.size()), &consumed)) << "cut " << cut;
    EXPECT_EQ(n, 0);
    // The count may not pass the bytes that are really in the file, even when decoding fails.
    EXPECT_LE(consumed, int32_t(cut));
    std::fclose(f);
  }
}

// The document writer compresses tiles on worker threads: each call keeps its own stream.
TEST(ZlibThreadsTest, ParallelEncodeMatchesSerial) {
  std::vector<ZlibUtilBytes> inputs;
  // Lengths from 30000 to 37000 and separate seeds make the inputs differ, so a result stored
  // under the wrong index would show.
  for (uint32_t i = 0; i < 8; ++i) inputs.push_back(Words(30000 + i * 1000, 100 + i));
  std::vector<ZlibUtilBytes> serial;
  for (const ZlibUtilBytes& in : inputs) serial.push_back(Encode(in));
  // Given its full size before the threads start. Each thread then assigns its own element and the
  // vector never reallocates, so no lock is needed.
  std::vector<ZlibUtilBytes> parallel(inputs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < inputs.size(); ++i) {
    // The index is captured by value because the loop goes on changing i; the vectors are captured
    // by reference and outlive the threads through the join below.
    threads.emplace_back([&, i] {
      ZlibUtilBytes out(inputs[i].size() + 1024);
      int32_t n = 0;
      // A failed encode leaves the element empty, which cannot equal the serial result, so the
      // comparison after the join reports it.
      if (ZlibEncode(inputs[i].data(), int32_t(inputs[i].size()), out.data(), &n,
                     int32_t(out.size()))) {
        out.resize(n);
        parallel[i] = out;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(parallel, serial);
}

}  // namespace
