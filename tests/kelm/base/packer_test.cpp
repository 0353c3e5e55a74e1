/*
 * Writes containers with CPackerEncode, reads them back with CPackerDecode and checks the bytes
 * against the expected layout, zlib's own output and a Python script. A container is a chain of
 * entries, each a 132-byte header followed by its stored data, and a lookup by name follows the
 * chain from the start or from a set offset. Writing goes Open, then AddData or a BeginAddData and
 * EndAddData pair, then Save, whose result reports earlier write failures. The fixture gives each
 * test its own directory, while damaged files, streamed entries and the 2 GiB limit have tests of
 * their own.
 */
#include "kelm/base/packer.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using PackerBytes = std::vector<unsigned char>;

// The seed fixes the bytes, so a test can build the same content again to compare. Random bytes do
// not shrink under deflate, which makes the stored data larger than the content.
PackerBytes RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  PackerBytes b(n);
  for (auto& c : b) c = static_cast<unsigned char>(rng());
  return b;
}

PackerBytes Compressible(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  PackerBytes b(n);
  // Repeats the four letters of "tile" and raises about one in eight by one, so the data
  // compresses well without being a plain repetition.
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>("tile"[i % 4] + (rng() % 8 == 0));
  return b;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
PackerBytes ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return PackerBytes(std::istreambuf_iterator<char>(f), {});
}

// Replaces existing content. The stream is flushed and closed on return, so the file can be opened
// again at once.
void WriteFile(const fs::path& p, const PackerBytes& b) {
  std::ofstream f(p, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Assembles the value byte by byte, so neither the byte order of the machine nor the alignment of
// the position matters. The caller makes sure that four bytes are there.
uint32_t Le32(const PackerBytes& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
         uint32_t(b[at + 3]) << 24;
}

// The counterpart of Le32, used to overwrite a single header field in a finished container.
void PutLe32(PackerBytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Frees the malloc'ed content a reader hands out.
struct Content {
  // Starts as null, which free accepts, so a refused read needs no special care. Use a fresh
  // Content for each read: a second pointer written here would leak the first.
  unsigned char* data = nullptr;
  ~Content() { std::free(data); }
  // The length has to come from the header of the same read; with a null pointer it is ignored and
  // the result is empty.
  PackerBytes bytes(size_t n) const { return data ? PackerBytes(data, data + n) : PackerBytes(); }
};

// The data is the content before compression, whatever the storage kind says.
struct Entry {
  std::string name;
  uint32_t storage;
  PackerBytes data;
};

class PackerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("velmio_packer_" + std::to_string(::getpid()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removes what an aborted run with the same process id may have left.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::wstring W(const std::string& name) const { return (dir_ / name).wstring(); }
  fs::path P(const std::string& name) const { return dir_ / name; }

  // A failed ASSERT in here leaves this helper but not the test that called it, which carries on
  // with an incomplete file.
  void WriteContainer(const std::string& file, const std::vector<Entry>& entries) {
    kelm::CPackerEncode enc;
    ASSERT_TRUE(enc.Open(W(file)));
    for (const Entry& e : entries) {
      ASSERT_TRUE(enc.AddData(e.data.data(), int32_t(e.data.size()), e.name, e.storage)) << e.name;
    }
    ASSERT_TRUE(enc.Save());
  }

  // Runs the Python container oracle; returns its standard output.
  std::string Oracle(const std::string& args) {
    // The output goes through a file in the test's directory because std::system returns just the
    // exit status. The arguments pass through a shell, so callers put paths in single quotes.
    const fs::path out = dir_ / "oracle_stdout";
    const std::string cmd = "/usr/bin/python3 '" VELMIO_TEST_DIR "/packer_oracle.py' " + args +
                            " > '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream f(out);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  fs::path dir_;
};

// The samples sit on the edges of the format: empty content in both storage kinds, a name of 63
// characters, the longest that leaves room for its NUL in a 64-byte field, and data that grows
// when compressed.
std::vector<Entry> SampleEntries() {
  return {
      {"empty_raw", kelm::kPackerRaw, {}},
      {"empty_zlib", kelm::kPackerZlib, {}},
      {"thumb", kelm::kPackerZlib, Compressible(50000, 1)},
      {"icc_rgb", kelm::kPackerRaw, RandomBytes(3000, 2)},
      {"noise", kelm::kPackerZlib, RandomBytes(70000, 3)},  // grows when compressed
      {std::string(63, 'n'), kelm::kPackerRaw, {'x'}},
      {"_Version_", kelm::kPackerRaw, {'1', '0'}},
      // Deflate's best ratio, close to the reader's bound of 1032:1, is still accepted.
      {"zeros", kelm::kPackerZlib, PackerBytes(size_t(4) << 20, 0)},
  };
}

TEST_F(PackerTest, EntriesRoundTripAndFollowTheHeaderLayout) {
  const std::vector<Entry> entries = SampleEntries();
  WriteContainer("c.bin", entries);

  kelm::CPackerDecode dec;
  ASSERT_TRUE(dec.Open(W("c.bin")));
  const PackerBytes file = ReadFile(P("c.bin"));
  EXPECT_EQ(dec.Length(), int32_t(file.size()));

  // The expected offset of the current header. It advances by the entrySize that was read, so a
  // wrong size makes the next magic check fail, and it must end exactly at the file size.
  size_t pos = 0;
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.name);
    kelm::TPackerHeader h;
    Content c;
    c.data = reinterpret_cast<unsigned char*>(0x1);  // must be reset before anything else
    ASSERT_TRUE(dec.Get(e.name, h, &c.data));
    EXPECT_EQ(h.storage, e.storage);
    EXPECT_EQ(h.unpackedSize, e.data.size());
    // The 132 header bytes are 4 of magic, four 32-bit fields, 48 reserved bytes and 64 for the
    // name.
    EXPECT_EQ(h.entrySize, h.storedSize + 132);
    // An empty entry succeeds with a null pointer, so callers must judge by the returned bool and
    // not by the pointer.
    if (e.data.empty()) {
      EXPECT_EQ(c.data, nullptr);
    }
    EXPECT_EQ(c.bytes(h.unpackedSize), e.data);
    if (e.storage == kelm::kPackerRaw) {
      EXPECT_EQ(h.storedSize, e.data.size());
    }
    if (e.name == "noise") {
      EXPECT_GT(h.storedSize, h.unpackedSize);
    }

    kelm::TPackerHeader hh;
    ASSERT_TRUE(dec.GetHeader(e.name, hh));
    // Both lookups must fill the header with identical bytes, so either can supply the sizes.
    EXPECT_EQ(std::memcmp(&hh, &h, sizeof h), 0);

    Content d;
    // The static call takes the path and a start offset and needs no decoder that is already open.
    ASSERT_TRUE(kelm::CPackerDecode::GetDirect(W("c.bin"), 0, e.name, hh, &d.data));
    EXPECT_EQ(d.bytes(hh.unpackedSize), e.data);

    // The bytes in the file: magic, sizes, zero reserved bytes, NUL-padded name, and the next
    // header exactly entrySize bytes on.
    ASSERT_LE(pos + 132, file.size());
    EXPECT_EQ(std::memcmp(&file[pos], "PAC ", 4), 0);
    EXPECT_EQ(Le32(file, pos + 4), h.entrySize);
    EXPECT_EQ(Le32(file, pos + 8), e.storage);
    EXPECT_EQ(Le32(file, pos + 12), h.storedSize);
    EXPECT_EQ(Le32(file, pos + 16), h.unpackedSize);
    EXPECT_EQ(PackerBytes(file.begin() + pos + 20, file.begin() + pos + 68), PackerBytes(48, 0));
    // The whole 64-byte field is compared, so leftover bytes behind the name's end would be
    // noticed.
    PackerBytes name(64, 0);
    std::memcpy(name.data(), e.name.data(), e.name.size());
    EXPECT_EQ(PackerBytes(file.begin() + pos + 68, file.begin() + pos + 132), name);
    if (e.storage == kelm::kPackerZlib) {
      // What zlib's own one-call compress writes at the default level.
      PackerBytes ref(compressBound(e.data.size()));
      // compress reads this as the capacity of the buffer and replaces it with the compressed
      // length.
      uLongf n = ref.size();
      ASSERT_EQ(compress(ref.data(), &n, e.data.data(), e.data.size()), Z_OK);
      EXPECT_EQ(PackerBytes(file.begin() + pos + 132, file.begin() + pos + 132 + h.storedSize),
                PackerBytes(ref.begin(), ref.begin() + n));
    }
    pos += h.entrySize;
  }
  EXPECT_EQ(pos, file.size());

  kelm::TPackerHeader h;
  Content c;
  EXPECT_FALSE(dec.Get("missing", h, &c.data));
  EXPECT_EQ(c.data, nullptr);
  EXPECT_FALSE(dec.GetHeader("thum", h));  // no prefix matches
}

TEST_F(PackerTest, RefusedEntriesWriteNothing) {
  kelm::CPackerEncode enc;
  ASSERT_TRUE(enc.Open(W("n.bin")));
  // Three bytes lie behind this pointer, so reading any of the huge sizes below would run off the
  // end.
  const PackerBytes data = {1, 2, 3};
  EXPECT_FALSE(enc.AddData(data.data(), 3, std::string(64, 'x'), kelm::kPackerRaw));
  EXPECT_FALSE(enc.AddData(data.data(), 3, std::string(64, 'x'), kelm::kPackerZlib));
  EXPECT_FALSE(enc.AddData(data.data(), 3, "bad storage", 2));
  EXPECT_FALSE(enc.AddData(data.data(), -1, "negative", kelm::kPackerRaw));
  // Compressed content larger than a reader accepts: refused before the data is read.
  EXPECT_FALSE(enc.AddData(data.data(), int32_t(kelm::kPackerMaxUnpackedSize) + 1, "huge",
                           kelm::kPackerZlib));
  EXPECT_FALSE(enc.AddData(data.data(), INT32_MAX, "huge", kelm::kPackerZlib));
  // A refused entry is not a write failure: the save still succeeds and leaves an empty container.
  EXPECT_TRUE(enc.Save());
  EXPECT_EQ(fs::file_size(P("n.bin")), 0u);  // nothing was written

  kelm::TPackerHeader h;
  // The filler shows which fields InitHeader writes: any byte still 0xEE afterwards was left
  // alone.
  std::memset(&h, 0xEE, sizeof h);
  // Magic, storage and reserved bytes are set even when the name is refused, so the header must
  // not be used unless the result is true.
  EXPECT_FALSE(kelm::CPackerEncode::InitHeader(h, std::string(64, 'y'), 1));
  EXPECT_EQ(std::memcmp(h.magic, "PAC ", 4), 0);
  EXPECT_EQ(h.storage, 1u);
  EXPECT_EQ(PackerBytes(h.reserved, h.reserved + 48), PackerBytes(48, 0));
  EXPECT_EQ(PackerBytes(h.name, h.name + 64), PackerBytes(64, 0xEE));  // left as it was
  EXPECT_EQ(h.storedSize, 0xEEEEEEEEu);                    // sizes untouched

  EXPECT_TRUE(kelm::CPackerEncode::InitHeader(h, std::string(63, 'y'), 0));
  EXPECT_EQ(std::string(h.name, 63), std::string(63, 'y'));
  // This byte held the 0xEE filler, so a zero here proves that the rest of the name field is
  // written as well.
  EXPECT_EQ(h.name[63], '\0');
}

TEST_F(PackerTest, FirstEntryOfANameWinsAndEveryLookupStartsAtTheStart) {
  WriteContainer("d.bin", {{"a", kelm::kPackerRaw, {1}},
                           {"dup", kelm::kPackerRaw, {2}},
                           {"dup", kelm::kPackerZlib, {3, 3}},
                           {"z", kelm::kPackerRaw, {4}}});
  kelm::CPackerDecode dec;
  ASSERT_TRUE(dec.Open(W("d.bin")));
  kelm::TPackerHeader h;
  Content c1, c2, c3;
  ASSERT_TRUE(dec.Get("dup", h, &c1.data));
  EXPECT_EQ(c1.bytes(h.unpackedSize), PackerBytes{2});
  ASSERT_TRUE(dec.GetHeader("dup", h));
  // The storage kind tells the twins apart: the first is raw, the second compressed. GetHeader has
  // to choose the same one as Get.
  EXPECT_EQ(h.storage, kelm::kPackerRaw);
  ASSERT_TRUE(dec.Get("z", h, &c2.data));  // leaves the stream at the end
  ASSERT_TRUE(dec.GetHeader("a", h));
  ASSERT_TRUE(dec.Get("a", h, &c3.data));
  EXPECT_EQ(c3.bytes(h.unpackedSize), PackerBytes{1});
}

// The index of one pass serves lookups in any order, as many as there are entries.
TEST_F(PackerTest, ManyLookupsInAnyOrderThroughTheIndex) {
  // Length and fill byte together identify an entry. The byte repeats after 256 entries, but the
  // length does not match then: entries 0 and 256 both hold zeros, one of them and five of them.
  std::vector<Entry> entries;
  for (int i = 0; i < 300; ++i)
    entries.push_back({"layer" + std::to_string(i) + "img",
                       i % 2 ? kelm::kPackerZlib : kelm::kPackerRaw,
                       PackerBytes(size_t(i % 7 + 1), uint8_t(i))});
  entries.push_back({"layer5img", kelm::kPackerRaw, {0xEE}});  // a later twin never wins
  WriteContainer("many.bin", entries);
  kelm::CPackerDecode dec;
  ASSERT_TRUE(dec.Open(W("many.bin")));
  std::vector<int> order(300);
  // 7919 and 300 share no factor, so this visits each entry once in a jumping order: 0, 119, 238,
  // 57 and so on.
  for (int i = 0; i < 300; ++i) order[size_t(i)] = (i * 7919) % 300;
  for (int i : order) {
    kelm::TPackerHeader h;
    Content c;
    ASSERT_TRUE(dec.Get("layer" + std::to_string(i) + "img", h, &c.data)) << i;
    EXPECT_EQ(c.bytes(h.unpackedSize), PackerBytes(size_t(i % 7 + 1), uint8_t(i))) << i;
  }
  kelm::TPackerHeader h;
  // Neither a number just past the last entry nor a shared beginning may match; names are compared
  // whole.
  EXPECT_FALSE(dec.GetHeader("layer300img", h));
  EXPECT_FALSE(dec.GetHeader("layer", h));
}

TEST_F(PackerTest, OffsetSkipsTheDescriptionBeforeTheContainer) {
  WriteContainer("c.bin", {{"layer0", kelm::kPackerZlib, Compressible(10000, 5)},
                           {"thumb", kelm::kPackerRaw, {9, 8, 7}}});
  const std::string xml = "<?xml version=\"1.0\" ?><Doc/>\n";
  PackerBytes combined(xml.begin(), xml.end());
  const PackerBytes container = ReadFile(P("c.bin"));
  // The container simply follows the text, so its first header lies at the length of the text.
  combined.insert(combined.end(), container.begin(), container.end());
  WriteFile(P("doc.bin"), combined);
  const int32_t start = int32_t(xml.size());

  kelm::CPackerDecode dec;
  ASSERT_TRUE(dec.Open(W("doc.bin")));
  kelm::TPackerHeader h;
  EXPECT_FALSE(dec.GetHeader("thumb", h));  // offset 0: the description is no header
  // A lookup from offset 0 has already run on this decoder, so nothing remembered from it may
  // survive the change.
  dec.SetOffset(start);
  Content c;
  ASSERT_TRUE(dec.Get("thumb", h, &c.data));
  EXPECT_EQ(c.bytes(h.unpackedSize), (PackerBytes{9, 8, 7}));

  Content d;
  ASSERT_TRUE(kelm::CPackerDecode::GetDirect(W("doc.bin"), start, "layer0", h, &d.data));
  EXPECT_EQ(d.bytes(h.unpackedSize), Compressible(10000, 5));

  // Offsets outside the file never move the scan.
  for (int32_t bad : {-1, -start, INT32_MIN, int32_t(combined.size()) + 1, INT32_MAX}) {
    SCOPED_TRACE(bad);
    // The good offset was in force before this loop. The lookup must fail all the same, so a bad
    // offset does not quietly keep the last good one.
    dec.SetOffset(bad);
    EXPECT_FALSE(dec.GetHeader("thumb", h));
    Content e;
    EXPECT_FALSE(kelm::CPackerDecode::GetDirect(W("doc.bin"), bad, "thumb", h, &e.data));
    EXPECT_EQ(e.data, nullptr);
  }
  Content none;
  // A file that does not exist is reported as false, like a missing entry.
  EXPECT_FALSE(kelm::CPackerDecode::GetDirect(W("missing.bin"), 0, "thumb", h, &none.data));
}

TEST_F(PackerTest, StreamedEntriesAreFilledInAfterTheirData) {
  const PackerBytes big = RandomBytes(200000, 9);
  kelm::CPackerEncode enc;
  ASSERT_TRUE(enc.Open(W("s.bin")));
  ASSERT_TRUE(enc.AddData(big.data(), 10, "before", kelm::kPackerZlib));

  int32_t pos = -1;
  // Writes a zero header as a placeholder, reports its position in pos and returns the stream for
  // the caller to append the data.
  kelm::CFileSeek& s = enc.BeginAddData(pos);
  // The data begins here, behind the placeholder; the size given to EndAddData counts from this
  // point and leaves out the header.
  const int64_t start = s.Pos();
  // Writes 200000 bytes as three pieces of 65536 and a last one of 3392.
  for (size_t at = 0; at < big.size(); at += 65536) {
    s.Write(big.data() + at, int64_t(std::min<size_t>(65536, big.size() - at)));
  }
  const int32_t size = int32_t(s.Pos() - start);
  // A refused call leaves the entry open, so the correct call two lines on can still complete it.
  EXPECT_FALSE(enc.EndAddData(pos, size - 1, "layer"));  // must describe exactly the data
  EXPECT_FALSE(enc.EndAddData(pos + 1, size, "layer"));
  EXPECT_TRUE(enc.EndAddData(pos, size, "layer"));

  int32_t pos2 = -1;
  kelm::CFileSeek& s2 = enc.BeginAddData(pos2);
  // This entry is never ended, so its header stays zero.
  s2.Write(big.data(), 5);
  // Adding behind an open entry succeeds, but a reader cannot get past the zero header to reach
  // it.
  ASSERT_TRUE(enc.AddData(big.data(), 7, "behind", kelm::kPackerRaw));
  // A refused name leaves the zero placeholder, which ends every later scan.
  int32_t pos3 = -1;
  kelm::CFileSeek& s3 = enc.BeginAddData(pos3);
  s3.Write(big.data(), 3);
  EXPECT_FALSE(enc.EndAddData(pos3, 3, std::string(64, 'L')));
  ASSERT_TRUE(enc.AddData(big.data(), 4, "lost", kelm::kPackerRaw));
  // Neither the unfinished entry nor the refused name counts as a write failure.
  EXPECT_TRUE(enc.Save());
  (void)pos2;

  kelm::CPackerDecode dec;
  ASSERT_TRUE(dec.Open(W("s.bin")));
  kelm::TPackerHeader h;
  Content c;
  ASSERT_TRUE(dec.Get("layer", h, &c.data));
  EXPECT_EQ(h.storage, kelm::kPackerRaw);
  EXPECT_EQ(h.entrySize, uint32_t(size) + 132);
  EXPECT_EQ(c.bytes(h.unpackedSize), big);
  EXPECT_TRUE(dec.GetHeader("before", h));
  // The second placeholder was never filled in: it ends the scan.
  EXPECT_FALSE(dec.GetHeader("behind", h));
  EXPECT_FALSE(dec.GetHeader("lost", h));
}

TEST_F(PackerTest, RenamingCopyCarriesStoredBytesUnchanged) {
  const std::vector<Entry> entries = {{"a", kelm::kPackerRaw, RandomBytes(150000, 11)},
                                      {"b", kelm::kPackerZlib, Compressible(300000, 12)},
                                      {"c", kelm::kPackerZlib, RandomBytes(140000, 13)},
                                      {"e", kelm::kPackerRaw, {}}};
  WriteContainer("src.bin", entries);
  const PackerBytes src = ReadFile(P("src.bin"));

  kelm::CPackerDecode dec;
  ASSERT_TRUE(dec.Open(W("src.bin")));
  kelm::CFileSeek dst;
  ASSERT_TRUE(dst.OpenWrite(W("dst.bin")));
  // The copies are made in another order than the source, so the decoder has to move backwards as
  // well as forwards.
  EXPECT_TRUE(dec.Get("c", "copy_c", dst));
  EXPECT_TRUE(dec.Get("a", std::string(63, 'A'), dst));
  EXPECT_TRUE(dec.Get("e", "copy_e", dst));
  // Both refusals must come before the first byte is written, or the target would hold half an
  // entry and break the chain.
  const int64_t before = dst.Pos();
  EXPECT_FALSE(dec.Get("b", std::string(64, 'B'), dst));  // would lose the name's NUL
  EXPECT_FALSE(dec.Get("missing", "x", dst));
  EXPECT_EQ(dst.Pos(), before);  // nothing written for either
  // The entry whose new name was refused can still be copied under a shorter one.
  EXPECT_TRUE(dec.Get("b", "copy_b", dst));
  // Closing first puts the data on disk before the file is read back below.
  dst.Close();
  EXPECT_FALSE(dst.WriteFailed());

  // Source entries by position, to compare header and data bytes.
  auto find = [](const PackerBytes& file, const std::string& name) {
    // Steps from header to header by the stored size at offset 12, independently of the decoder,
    // and returns the largest size_t when the name is not there. The name is read up to its NUL.
    for (size_t pos = 0; pos + 132 <= file.size(); pos += 132 + Le32(file, pos + 12)) {
      if (std::string(reinterpret_cast<const char*>(&file[pos + 68])) == name) return pos;
    }
    return size_t(-1);
  };
  const PackerBytes out = ReadFile(P("dst.bin"));
  const std::pair<std::string, std::string> copies[] = {
      {"c", "copy_c"}, {"a", std::string(63, 'A')}, {"e", "copy_e"}, {"b", "copy_b"}};
  for (const auto& [from, to] : copies) {
    SCOPED_TRACE(to);
    const size_t s = find(src, from), d = find(out, to);
    ASSERT_NE(s, size_t(-1));
    ASSERT_NE(d, size_t(-1));
    const uint32_t stored = Le32(src, s + 12);
    // The first 68 bytes cover magic, sizes, storage kind and reserved bytes, and they must be
    // carried over unchanged. The name behind them is the one part of the header that differs.
    EXPECT_EQ(PackerBytes(src.begin() + s, src.begin() + s + 68),
              PackerBytes(out.begin() + d, out.begin() + d + 68));
    PackerBytes name(64, 0);
    std::memcpy(name.data(), to.data(), to.size());
    EXPECT_EQ(PackerBytes(out.begin() + d + 68, out.begin() + d + 132), name);
    EXPECT_EQ(PackerBytes(src.begin() + s + 132, src.begin() + s + 132 + stored),
              PackerBytes(out.begin() + d + 132, out.begin() + d + 132 + stored));
  }
  Content c;
  kelm::TPackerHeader h;
  ASSERT_TRUE(kelm::CPackerDecode::GetDirect(W("dst.bin"), 0, "copy_b", h, &c.data));
  EXPECT_EQ(c.bytes(h.unpackedSize), Compressible(300000, 12));
}

TEST_F(PackerTest, SaveReportsFailedOpenAndWrites) {
  kelm::CPackerEncode enc;
  EXPECT_FALSE(enc.Open(W("no_such_folder/x.bin")));
  const PackerBytes data = {1, 2, 3};
  // The result is ignored here; what counts is that Save still fails after the failed open.
  enc.AddData(data.data(), 3, "a", kelm::kPackerRaw);
  EXPECT_FALSE(enc.Save());

  // The container replaces only files: a device at the path is refused, never renamed over.
  if (fs::exists("/dev/full")) {
    kelm::CPackerEncode device;
    EXPECT_FALSE(device.Open(L"/dev/full"));
    EXPECT_FALSE(device.Save());
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }

  // Every write failing as on a full disk: the save fails and the old file stays.
  WriteFile(P("full.bin"), {9, 9});
  kelm::CPackerEncode full;
  ASSERT_TRUE(full.Open(W("full.bin")));
  // The hook is asked before each file step, and false makes that step fail. This one fails the
  // writes and lets other steps through. The previous hook is returned so that it can be put back.
  const kelm::TFileHook old = kelm::NSetFileHook(
      [](kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kWrite; });
  // The entry is accepted although its bytes cannot be written, so a caller must check Save and
  // not rely on AddData.
  EXPECT_TRUE(full.AddData(data.data(), 3, "a", kelm::kPackerRaw));
  EXPECT_FALSE(full.Save());
  kelm::NSetFileHook(old);
  EXPECT_EQ(ReadFile(P("full.bin")), (PackerBytes{9, 9}));
  // The old file is the sole entry in the directory, so the failed save left no temporary file
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

// Positions pass through 32-bit values: past 2 GiB the writer refuses instead of writing headers
// with wrapped positions. A sparse file keeps this quick.
TEST_F(PackerTest, WriterRefusesToGrowPast2GiB) {
  kelm::CPackerEncode enc;
  ASSERT_TRUE(enc.Open(W("big.bin")));
  const PackerBytes data = {1, 2, 3};
  ASSERT_TRUE(enc.AddData(data.data(), 3, "small", kelm::kPackerRaw));
  int32_t pos = -1;
  kelm::CFileSeek& s = enc.BeginAddData(pos);
  // Seeking writes nothing. The single byte that follows ends at 2147483648, one more than an
  // int32_t can hold.
  ASSERT_TRUE(s.Seek(INT32_MAX));
  ASSERT_TRUE(s.Write(data.data(), 1));
  const int32_t size = int32_t(s.Pos() - pos - 132);  // what a caller computes, wrapped
  EXPECT_FALSE(enc.EndAddData(pos, size, "layer"));
  EXPECT_FALSE(enc.AddData(data.data(), 3, "after", kelm::kPackerRaw));
  // A container that ran past the limit cannot be saved, even though its first entry was fine.
  EXPECT_FALSE(enc.Save());

  // Just below the limit is still fine.
  kelm::CPackerEncode edge;
  ASSERT_TRUE(edge.Open(W("edge.bin")));
  int32_t p = -1;
  kelm::CFileSeek& e = edge.BeginAddData(p);
  ASSERT_TRUE(e.Seek(INT32_MAX - 132 - 1));
  ASSERT_TRUE(e.Write(data.data(), 1));
  EXPECT_TRUE(edge.EndAddData(p, INT32_MAX - 132, "edge"));
  EXPECT_FALSE(edge.AddData(data.data(), 0, "next", kelm::kPackerRaw));  // 132 more won't fit
  EXPECT_FALSE(edge.Save());
  fs::remove(P("big.bin"));
  fs::remove(P("edge.bin"));
}

// A damaged container is refused entry by entry, cleanly: no crash, no allocation from an
// unchecked size, a null data pointer.
TEST_F(PackerTest, MalformedContainersAreRefused) {
  const PackerBytes a = RandomBytes(100, 21), b = Compressible(5000, 22), c = RandomBytes(10, 23);
  WriteContainer("base.bin",
                 {{"a", kelm::kPackerRaw, a}, {"b", kelm::kPackerZlib, b}, {"c", kelm::kPackerRaw, c}});
  const PackerBytes base = ReadFile(P("base.bin"));
  const size_t posA = 0, posB = 132 + a.size();
  // Read from the file instead of written as a constant, because the compressed length depends on
  // zlib.
  const size_t storedB = Le32(base, posB + 12);
  const size_t posC = posB + 132 + storedB;

  // One kind of damage and what should survive it. Damage to the chain, such as a wrong magic or
  // stored size, hides that entry and the ones after it from both lookups. Damage to content,
  // unpacked size or storage kind costs Get that one entry, while GetHeader still finds it.
  struct Case {
    const char* label;
    std::function<void(PackerBytes&)> damage;
    const char* get;     // per entry a, b, c: 1 when Get delivers it
    const char* header;  // per entry: 1 when GetHeader finds it
  };
  const Case cases[] = {
      {"intact", [](PackerBytes&) {}, "111", "111"},
      {"empty file", [](PackerBytes& f) { f.clear(); }, "000", "000"},
      {"truncated header", [&](PackerBytes& f) { f.resize(posC + 60); }, "110", "110"},
      {"truncated data", [&](PackerBytes& f) { f.erase(f.end() - 3, f.end()); }, "110", "110"},
      {"wrong magic mid-file", [&](PackerBytes& f) { f[posB + 3] = 'X'; }, "100", "100"},
      {"zero placeholder first", [&](PackerBytes& f) { std::fill(f.begin(), f.begin() + 132, 0); },
       "000", "000"},
      {"stored size past the end",
       [&](PackerBytes& f) { PutLe32(f, posB + 12, uint32_t(f.size())); }, "100", "100"},
      {"stored size negative as int32", [&](PackerBytes& f) { PutLe32(f, posA + 12, 0xFFFFFF00u); },
       "000", "000"},
      {"stored size top bit", [&](PackerBytes& f) { PutLe32(f, posA + 12, 0x80000064u); }, "000",
       "000"},
      {"raw unpacked differs from stored", [&](PackerBytes& f) { PutLe32(f, posA + 16, 1u << 30); },
       "011", "111"},
      {"raw unpacked smaller than stored", [&](PackerBytes& f) { PutLe32(f, posC + 16, 5); }, "110",
       "111"},
      {"huge unpacked size", [&](PackerBytes& f) { PutLe32(f, posB + 16, 0xFFFFFFFFu); }, "101",
       "111"},
      {"unpacked over the bound",
       [&](PackerBytes& f) { PutLe32(f, posB + 16, kelm::kPackerMaxUnpackedSize + 1); }, "101",
       "111"},
      {"unpacked over deflate's ratio",
       [&](PackerBytes& f) { PutLe32(f, posB + 16, uint32_t(storedB * 1032 + 1)); }, "101", "111"},
      {"unpacked one more than inflated",
       [&](PackerBytes& f) { PutLe32(f, posB + 16, uint32_t(b.size() + 1)); }, "101", "111"},
      {"unpacked one less than inflated",
       [&](PackerBytes& f) { PutLe32(f, posB + 16, uint32_t(b.size() - 1)); }, "101", "111"},
      {"damaged zlib data",
       [&](PackerBytes& f) {
         f[posB + 132 + storedB / 2] ^= 0xFF;
         // This byte is the second of zlib's two-byte stream header, so inflating is refused at
         // the start. The container's own sizes stay correct, which is why the entry behind it can
         // still be read.
         f[posB + 133] ^= 0xFF;
       },
       "101", "111"},
      {"unknown storage", [&](PackerBytes& f) { PutLe32(f, posC + 8, 7); }, "110", "111"},
  };
  const char* names[] = {"a", "b", "c"};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.label);
    PackerBytes f = base;
    k.damage(f);
    WriteFile(P("bad.bin"), f);
    kelm::CPackerDecode dec;
    // Opening succeeds even for an empty file; damage shows up at the lookup.
    ASSERT_TRUE(dec.Open(W("bad.bin")));
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(names[i]);
      kelm::TPackerHeader h;
      // Get and GetDirect each hand out their own memory, so each needs its own owner.
      Content g, d;
      const bool got = dec.Get(names[i], h, &g.data);
      EXPECT_EQ(got, k.get[i] == '1');
      if (!got) {
        EXPECT_EQ(g.data, nullptr);
      }
      EXPECT_EQ(kelm::CPackerDecode::GetDirect(W("bad.bin"), 0, names[i], h, &d.data), got);
      EXPECT_EQ(dec.GetHeader(names[i], h), k.header[i] == '1');
      kelm::CFileSeek dst;
      ASSERT_TRUE(dst.OpenWrite(W("copy.bin")));
      // The renaming copy follows the header column, not the Get column: it moves stored bytes
      // without unpacking them, so an entry with an unknown storage kind or damaged data is still
      // copied.
      EXPECT_EQ(dec.Get(names[i], "copy", dst), k.header[i] == '1');
    }
  }
}

TEST_F(PackerTest, PythonOracleReadsOurContainersAndWritesOnesWeRead) {
  const std::vector<Entry> entries = SampleEntries();
  WriteContainer("ours.bin", entries);
  // Behind a prefix, as in a document file.
  const std::string prefix = "<Doc/>";
  PackerBytes withPrefix(prefix.begin(), prefix.end());
  const PackerBytes ours = ReadFile(P("ours.bin"));
  withPrefix.insert(withPrefix.end(), ours.begin(), ours.end());
  WriteFile(P("ours_prefixed.bin"), withPrefix);

  fs::create_directories(dir_ / "out");
  const std::string listing = Oracle("read '" + P("ours_prefixed.bin").string() + "' " +
                                     std::to_string(prefix.size()) + " '" + (dir_ / "out").string() + "'");
  std::istringstream lines(listing);
  std::string line;
  size_t i = 0;
  for (; std::getline(lines, line); ++i) {
    // Stops before an index past the samples is used, in case the script lists more entries than
    // were written.
    ASSERT_LT(i, entries.size()) << line;
    std::istringstream fields(line);
    size_t index, storage;
    std::string name;
    // A line holds index, name and storage kind, separated by tabs. The variable first receives
    // the index as text and then the name.
    std::getline(fields, name, '\t');
    index = std::stoul(name);
    std::getline(fields, name, '\t');
    fields >> storage;
    EXPECT_EQ(index, i);
    EXPECT_EQ(name, entries[i].name);
    EXPECT_EQ(storage, entries[i].storage);
    // The script stores the unpacked content of an entry in a file named after its index.
    EXPECT_EQ(ReadFile(dir_ / "out" / std::to_string(i)), entries[i].data) << name;
  }
  // Catches a listing that is too short, including an empty one, where the loop would have checked
  // nothing.
  EXPECT_EQ(i, entries.size());

  // The other way: the oracle writes at other compression levels; we read every entry.
  std::ofstream entryList(P("entries.txt"));
  for (size_t k = 0; k < entries.size(); ++k) {
    const fs::path content = dir_ / ("in" + std::to_string(k));
    WriteFile(content, entries[k].data);
    // The third field is the compression level, 1 for even and 9 for odd entries. Neither is
    // zlib's default, so the reader meets streams that the encoder does not write itself.
    entryList << entries[k].name << '\t' << entries[k].storage << '\t' << (k % 2 ? 9 : 1) << '\t'
           << content.string() << '\n';
  }
  // The list must be complete on disk before the script opens it.
  entryList.close();
  Oracle("write '" + P("theirs.bin").string() + "' '" + P("entries.txt").string() + "'");
  kelm::CPackerDecode dec;
  ASSERT_TRUE(dec.Open(W("theirs.bin")));
  for (const Entry& e : entries) {
    kelm::TPackerHeader h;
    Content c;
    ASSERT_TRUE(dec.Get(e.name, h, &c.data)) << e.name;
    EXPECT_EQ(c.bytes(h.unpackedSize), e.data) << e.name;
  }
}

}  // namespace
