/*
 * Runs the kelm file stream, the whole-file loader and the copy, compare, lookup and remove
 * functions against real files. Each FileTest case gets its own folder from SetUp, and TearDown
 * deletes it. Put and Get use standard streams, so an error in the kelm streams cannot cancel
 * itself out by acting on both sides. A stream that has written must be closed before Get reads
 * the file, because bytes may still sit in its buffer.
 */
#include "kelm/base/file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kelm/base/charcode.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test, with a name that is not ASCII so that every call must pass the
// UTF-8 form of the wide path; removed afterwards.
class FileTest : public ::testing::Test {
 protected:
  // The process id keeps test programs running side by side apart, the counter the tests within
  // one process. create_directory returns false for an existing folder, so leftovers fail the test
  // instead of mixing in.
  void SetUp() override {
    static std::atomic<int> counter{0};
    const std::wstring base = kelm::utf8_to_unicode(fs::temp_directory_path().string());
    m_dir = base + L"/velmio-file-" + std::to_wstring(getpid()) + L"-" +
            std::to_wstring(counter++) + L"-фото😀";
    ASSERT_TRUE(fs::create_directory(Sys(m_dir)));
  }
  void TearDown() override { fs::remove_all(Sys(m_dir)); }

  static fs::path Sys(const std::wstring& p) { return fs::path(kelm::unicode_to_utf8(p)); }
  std::wstring P(const std::wstring& name) const { return m_dir + L"/" + name; }

  static void Put(const std::wstring& path, const std::string& bytes) {
    std::ofstream f(Sys(path), std::ios::binary);
    f.write(bytes.data(), std::streamsize(bytes.size()));
  }
  // A missing file gives an empty string just as an empty file does, so absence has to be checked
  // with IsFileExists.
  static std::string Get(const std::wstring& path) {
    std::ifstream f(Sys(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Repeatable bytes, so expected contents are recomputed, not stored: with seed 0 they begin 0,
  // 16, 32, 49. With equal seeds a shorter pattern is a prefix of a longer one.
  static std::string Pattern(size_t n, int seed = 0) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + size_t(seed)) >> 3);
    return s;
  }

  std::wstring m_dir;
};

TEST_F(FileTest, ClosedStreamDoesNothingAndReportsBothFailures) {
  kelm::CFileSeek f;
  EXPECT_TRUE(f.ReadFailed());
  EXPECT_TRUE(f.WriteFailed());
  EXPECT_EQ(f.File(), nullptr);
  char buf[4] = {};
  EXPECT_FALSE(f.Read(buf, 4));
  EXPECT_FALSE(f.Write(buf, 4));
  EXPECT_FALSE(f.WriteNum(1, 2));
  EXPECT_FALSE(f.Seek(100));
  EXPECT_FALSE(f.SeekSet());
  f.AlignSeek(4);
  f.AlignWrite(4);
  // The refused Seek(100) was not counted. On an open stream a refused seek does change the
  // position.
  EXPECT_EQ(f.Pos(), 0);
  EXPECT_FALSE(f.OpenRead(P(L"missing")));
  EXPECT_TRUE(f.ReadFailed());
  EXPECT_TRUE(f.WriteFailed());
}

TEST_F(FileTest, ReadingCountsRequestedLengthsAndKeepsFailureSticky) {
  Put(P(L"data.bin"), "0123456789");
  kelm::CFileSeek f;
  ASSERT_TRUE(f.OpenRead(P(L"data.bin")));
  EXPECT_FALSE(f.ReadFailed());
  EXPECT_TRUE(f.WriteFailed());
  EXPECT_NE(f.File(), nullptr);

  char buf[32] = {};
  // Zero and negative lengths return false but are no read failure: position and flag both stay as
  // they were.
  EXPECT_FALSE(f.Read(buf, 0));
  EXPECT_FALSE(f.Read(buf, -5));
  EXPECT_EQ(f.Pos(), 0);
  EXPECT_FALSE(f.ReadFailed());

  ASSERT_TRUE(f.Read(buf, 4));
  EXPECT_EQ(std::string(buf, 4), "0123");
  EXPECT_FALSE(f.Read(buf, 20));  // past the end
  EXPECT_TRUE(f.ReadFailed());
  // 4 + 20: the requested length is counted although the file holds ten bytes, so after a short
  // read Pos is not the place in the file.
  EXPECT_EQ(f.Pos(), 24);
  EXPECT_TRUE(f.SeekSet());
  EXPECT_TRUE(f.Read(buf, 2));  // a good read does not clear the flag
  EXPECT_TRUE(f.ReadFailed());

  f.Close();  // close keeps the flags
  EXPECT_EQ(f.Pos(), 0);
  EXPECT_EQ(f.File(), nullptr);
  EXPECT_TRUE(f.ReadFailed());
  EXPECT_FALSE(f.OpenRead(P(L"missing")));  // a failed open changes no flag
  EXPECT_TRUE(f.ReadFailed());
  // A successful open clears the flag; SeekSet, a good read, Close and a failed open have all left
  // it set.
  ASSERT_TRUE(f.OpenRead(P(L"data.bin")));
  EXPECT_FALSE(f.ReadFailed());
}

TEST_F(FileTest, SeekIsRelativeAndCountsEvenWhenRefused) {
  Put(P(L"data.bin"), Pattern(300));
  kelm::CFileSeek f;
  ASSERT_TRUE(f.OpenRead(P(L"data.bin")));
  ASSERT_TRUE(f.SeekSet());
  ASSERT_TRUE(f.Seek(100));
  EXPECT_EQ(f.Pos(), 100);
  char c[3];
  ASSERT_TRUE(f.Read(c, 3));
  EXPECT_EQ(std::string(c, 3), Pattern(300).substr(100, 3));
  ASSERT_TRUE(f.Seek(-50));
  EXPECT_EQ(f.Pos(), 53);
  ASSERT_TRUE(f.Read(c, 1));
  EXPECT_EQ(c[0], Pattern(300)[53]);
  EXPECT_FALSE(f.Seek(-1000));  // before the start: refused, but counted
  EXPECT_EQ(f.Pos(), 54 - 1000);
  ASSERT_TRUE(f.SeekSet());
  EXPECT_EQ(f.Pos(), 0);
  // AlignSeek moves to the next multiple only when not on one already.
  ASSERT_TRUE(f.Seek(5));
  f.AlignSeek(4);
  EXPECT_EQ(f.Pos(), 8);
  f.AlignSeek(4);
  EXPECT_EQ(f.Pos(), 8);
  ASSERT_TRUE(f.Read(c, 1));
  EXPECT_EQ(c[0], Pattern(300)[8]);
  // Offsets taken from a hostile file: the count saturates rather than overflowing.
  f.Seek(INT64_MAX);
  // The read at 8 left the count at 9, so the first of these two seeks would already pass
  // INT64_MAX.
  f.Seek(INT64_MAX);
  EXPECT_EQ(f.Pos(), INT64_MAX);
  f.Read(c, 1);
  EXPECT_EQ(f.Pos(), INT64_MAX);
}

TEST_F(FileTest, NumericWritesAreLittleEndianAndPaddingIsExact) {
  kelm::CFileSeek f;
  ASSERT_TRUE(f.OpenWrite(P(L"out.bin")));
  EXPECT_FALSE(f.WriteFailed());
  EXPECT_TRUE(f.ReadFailed());
  std::string expect;
  // Low byte first. Widths outside 1 to 4 return false and must leave no byte in the file.
  const struct {
    int32_t value;
    int bytes;
    bool ok;
    std::string written;
  } nums[] = {
      {0x11223344, 1, true, "\x44"},
      {0x11223344, 2, true, "\x44\x33"},
      {0x11223344, 3, true, "\x44\x33\x22"},
      {0x11223344, 4, true, "\x44\x33\x22\x11"},
      {-2, 4, true, "\xFE\xFF\xFF\xFF"},
      {0x11223344, 0, false, ""},
      {0x11223344, 5, false, ""},
      {0x11223344, -1, false, ""},
  };
  for (const auto& n : nums) {
    EXPECT_EQ(f.WriteNum(n.value, n.bytes), n.ok) << n.bytes;
    expect += n.written;
  }
  EXPECT_TRUE(f.WriteDWORD(0xA1B2C3D4));
  expect += "\xD4\xC3\xB2\xA1";
  EXPECT_EQ(f.Pos(), int64_t(expect.size()));  // 17

  // The padding follows from the position passed in, not from where the stream stands: 9 needs
  // three bytes to reach 12, and -1 needs one to reach 0. The zero strings are built from a count
  // because a literal starting with a null character would give an empty std::string.
  const struct {
    int64_t position;
    bool fill;
    std::string written;
  } aligns[] = {{8, true, ""},
                {9, true, "\xFF\xFF\xFF"},
                {10, false, std::string(2, '\0')},
                {11, false, std::string(1, '\0')},
                {-1, true, "\xFF"}};
  for (const auto& a : aligns) {
    EXPECT_TRUE(f.WriteAlignDWORD(a.position, a.fill));
    expect += a.written;
  }
  // The count is 25 here, so seven zeros follow. The outer % 8 makes an aligned position give no
  // padding instead of eight bytes.
  const int64_t before = f.Pos();
  f.AlignWrite(8);
  expect += std::string(size_t((8 - before % 8) % 8), '\0');
  EXPECT_EQ(f.Pos() % 8, 0);
  f.AlignWrite(8);  // already aligned
  EXPECT_TRUE(f.WriteBufferByte("end", 3));
  expect += "end";
  f.Close();
  EXPECT_FALSE(f.WriteFailed());
  EXPECT_EQ(Get(P(L"out.bin")), expect);
}

TEST_F(FileTest, OpenWriteAddAppendsWhilePositionCountsFromZero) {
  Put(P(L"log.bin"), Pattern(100));
  kelm::CFileSeek f;
  ASSERT_TRUE(f.OpenWriteAdd(P(L"log.bin")));
  EXPECT_TRUE(f.Write("0123456789", 10));
  // The 100 bytes already there are not counted, so after OpenWriteAdd Pos is no offset in the
  // file.
  EXPECT_EQ(f.Pos(), 10);
  f.Close();
  EXPECT_EQ(Get(P(L"log.bin")), Pattern(100) + "0123456789");
  // Nothing there yet: the file is created.
  ASSERT_TRUE(f.OpenWriteAdd(P(L"new.bin")));
  EXPECT_TRUE(f.Write("ab", 2));
  f.Close();
  EXPECT_EQ(Get(P(L"new.bin")), "ab");
  // A folder is no file to open.
  kelm::NCreateDir(P(L"sub"));
  EXPECT_FALSE(f.OpenWriteAdd(P(L"sub")));
  EXPECT_FALSE(f.OpenRead(P(L"sub")));
}

TEST_F(FileTest, ReadAndWriteCopiesInBufferPieces) {
  const std::string data = Pattern(10000, 5);
  Put(P(L"src.bin"), data);
  kelm::CFileSeek src, dst;
  ASSERT_TRUE(src.OpenRead(P(L"src.bin")));
  ASSERT_TRUE(dst.OpenWrite(P(L"dst.bin")));
  char buf[4096];
  kelm::CFileSeek::ReadAndWrite(dst, src, buf, sizeof buf, 0);
  EXPECT_EQ(src.Pos(), 0);
  // More than two buffers full, for instance 4096 + 4096 + 808. The next call goes on from where
  // both streams stand, so together they copy the source once.
  kelm::CFileSeek::ReadAndWrite(dst, src, buf, sizeof buf, 9000);
  kelm::CFileSeek::ReadAndWrite(dst, src, buf, sizeof buf, 1000);
  EXPECT_EQ(src.Pos(), 10000);
  EXPECT_EQ(dst.Pos(), 10000);
  EXPECT_FALSE(src.ReadFailed());
  // Past the end of the source: flags set, the copy goes on with zeros, not stale bytes.
  kelm::CFileSeek::ReadAndWrite(dst, src, buf, sizeof buf, 10);
  EXPECT_TRUE(src.ReadFailed());
  EXPECT_FALSE(dst.WriteFailed());
  dst.Close();
  EXPECT_EQ(Get(P(L"dst.bin")), data + std::string(10, '\0'));
}

TEST_F(FileTest, PositionsAndSizesBeyond4GiB) {
  // 4294967306, which becomes 10 when cut to 32 bits, so a narrow type on the way would show up as
  // a wrong position or size.
  const int64_t big = (int64_t(1) << 32) + 10;
  kelm::CFileSeek f;
  ASSERT_TRUE(f.OpenWrite(P(L"sparse.bin")));
  ASSERT_TRUE(f.Seek(big));  // leaves a hole; no disk space is used
  ASSERT_TRUE(f.Write("tail", 4));
  EXPECT_EQ(f.Pos(), big + 4);
  f.Close();
  if (f.WriteFailed()) GTEST_SKIP() << "the file system refuses sparse files this large";
  EXPECT_EQ(kelm::GetFileSize(P(L"sparse.bin")), uint64_t(big + 4));
  ASSERT_TRUE(f.OpenRead(P(L"sparse.bin")));
  ASSERT_TRUE(f.SeekSet());
  ASSERT_TRUE(f.Seek(big));
  char c[4];
  ASSERT_TRUE(f.Read(c, 4));
  EXPECT_EQ(std::string(c, 4), "tail");
}

TEST_F(FileTest, LostBytesAtCloseAreAWriteFailure) {
  kelm::CFileSeek f;
  // On Linux a write to /dev/full fails for lack of space. The single byte waits in the buffer, so
  // Write succeeds and the loss appears when Close flushes it: success is known only after Close.
  if (!f.OpenWrite(L"/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_TRUE(f.Write("x", 1));  // buffered
  f.Close();
  EXPECT_TRUE(f.WriteFailed());
}

TEST_F(FileTest, FileReadLoadsWholeFilesAndKeepsOldContentsOnFailure) {
  Put(P(L"a.bin"), Pattern(5000));
  Put(P(L"empty.bin"), "");
  kelm::NCreateDir(P(L"folder"));
  kelm::CFileRead r;
  EXPECT_EQ(r.Buffer(), nullptr);
  EXPECT_EQ(r.Length(), 0u);
  ASSERT_TRUE(r.Open(P(L"a.bin")));
  ASSERT_EQ(r.Length(), 5000u);
  EXPECT_EQ(std::memcmp(r.Buffer(), Pattern(5000).data(), 5000), 0);
  // An empty file is refused like a missing one, and so is the pattern, although a.bin would match
  // it. Each failure must leave both buffer and length untouched.
  for (const wchar_t* bad : {L"empty.bin", L"missing.bin", L"folder", L"*.bin"}) {
    EXPECT_FALSE(r.Open(P(bad))) << bad;
    ASSERT_EQ(r.Length(), 5000u) << bad;
    EXPECT_EQ(std::memcmp(r.Buffer(), Pattern(5000).data(), 5000), 0) << bad;
  }
  const char mem[] = "in memory";
  ASSERT_TRUE(r.OpenMem(mem, 9));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r.Buffer()), size_t(r.Length())), "in memory");
  // Unlike Open on an empty file, loading zero bytes from memory succeeds and replaces the old
  // contents.
  ASSERT_TRUE(r.OpenMem(mem, 0));
  EXPECT_EQ(r.Length(), 0u);
}

// Kernel attribute files claim a size of a page but give far fewer bytes: a short read.
TEST_F(FileTest, FileReadRefusesAShortRead) {
  const char* candidates[] = {"/sys/kernel/mm/transparent_hugepage/enabled",
                              "/sys/kernel/profiling", "/sys/power/state"};
  std::wstring shortFile;
  for (const char* c : candidates) {
    std::error_code ec;
    const auto claimed = fs::file_size(c, ec);
    if (ec || claimed == 0) continue;
    std::ifstream f(c, std::ios::binary);
    const std::string got(std::istreambuf_iterator<char>(f), {});
    // An empty result may mean that the file could not be read at all, so it does not count as a
    // short read.
    if (!got.empty() && got.size() < claimed) {
      shortFile = kelm::utf8_to_unicode(c);
      break;
    }
  }
  if (shortFile.empty()) GTEST_SKIP() << "no file here reads shorter than its size";
  Put(P(L"a.bin"), "abc");
  kelm::CFileRead r;
  ASSERT_TRUE(r.Open(P(L"a.bin")));
  // The file opens and claims a size above zero, so the shortage shows up when its bytes are read.
  EXPECT_FALSE(r.Open(shortFile));
  ASSERT_EQ(r.Length(), 3u);
  EXPECT_EQ(std::memcmp(r.Buffer(), "abc", 3), 0);
}

TEST_F(FileTest, ExistenceSizeAndFolders) {
  Put(P(L"写真.png"), "12345");
  Put(P(L"b.txt"), "");
  Put(P(L"[a]x.dat"), "");
  ASSERT_TRUE(kelm::NCreateDir(P(L"sub")));
  EXPECT_FALSE(kelm::NCreateDir(P(L"sub")));             // exists
  EXPECT_FALSE(kelm::NCreateDir(P(L"x/y")));             // one level only
  const struct {
    std::wstring path;
    bool exists, folder;
    // Folders, missing paths and patterns give 0 just as an empty file does, so a size of 0 does
    // not show that a file is there.
    uint64_t size;
  } cases[] = {
      {P(L"写真.png"), true, false, 5}, {P(L"b.txt"), true, false, 0},
      {P(L"sub"), true, true, 0},       {P(L"missing"), false, false, 0},
      {m_dir, true, true, 0},           {P(L"*.png"), true, false, 0},
      {P(L"?.txt"), true, false, 0},    {P(L"s*"), true, true, 0},
      {P(L"*.gif"), false, false, 0},   {P(L"??.png"), true, false, 0},
      {P(L"?.png"), false, false, 0},   {P(L"[a]*"), true, false, 0},
      {P(L"*x.d?t"), true, false, 0},   {P(L"*.*"), true, true, 0},   {std::wstring(L"a\0b", 3), false, false, 0},
      {L"", false, false, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kelm::IsFileExists(c.path), c.exists) << kelm::unicode_to_utf8(c.path);
    EXPECT_EQ(kelm::IsFolderExists(c.path), c.folder) << kelm::unicode_to_utf8(c.path);
    EXPECT_EQ(kelm::GetFileSize(c.path), c.size) << kelm::unicode_to_utf8(c.path);
  }
  Put(P(L"sub/inner"), "x");
  EXPECT_FALSE(kelm::NRemoveDir(P(L"sub")));   // not empty
  EXPECT_FALSE(kelm::NRemoveFile(P(L"sub")));  // a folder is no file
  EXPECT_TRUE(kelm::NRemoveFile(P(L"sub/inner")));
  EXPECT_FALSE(kelm::IsFileExists(P(L"sub/inner")));
  EXPECT_TRUE(kelm::NRemoveDir(P(L"sub")));
  EXPECT_FALSE(kelm::IsFolderExists(P(L"sub")));
  EXPECT_FALSE(kelm::NRemoveFile(P(L"missing")));
}

TEST_F(FileTest, CopiesByTheSystemAndByOwnPieces) {
  // Sizes around a 4096-byte piece: none, less than one, exactly one, exactly two, and two with
  // 1809 bytes over.
  const struct {
    const wchar_t* name;
    size_t size;
  } sources[] = {{L"empty", 0}, {L"one", 1}, {L"piece", 4096}, {L"two", 8192}, {L"odd", 10001}};
  for (const auto& s : sources) {
    Put(P(s.name), Pattern(s.size, int(s.size)));
    // Rewritten in each round so that the empty and the one-byte source meet a longer target,
    // whose old tail must not survive.
    Put(P(L"own"), "stale contents");
    ASSERT_TRUE(kelm::NCopyFile_Own(P(s.name), P(L"own"))) << s.size;
    EXPECT_EQ(Get(P(L"own")), Pattern(s.size, int(s.size)));
    ASSERT_TRUE(kelm::NCopyFile(P(s.name), P(L"sys"))) << s.size;
    EXPECT_EQ(Get(P(L"sys")), Pattern(s.size, int(s.size)));
  }
  // A missing source creates nothing.
  EXPECT_FALSE(kelm::NCopyFile_Own(P(L"missing"), P(L"never")));
  EXPECT_FALSE(kelm::IsFileExists(P(L"never")));
  EXPECT_FALSE(kelm::NCopyFile(P(L"missing"), P(L"never")));
  // Copying a file onto itself must not empty it.
  EXPECT_FALSE(kelm::NCopyFile_Own(P(L"odd"), P(L"odd")));
  EXPECT_EQ(Get(P(L"odd")), Pattern(10001, 10001));
  // The destination folder does not exist.
  EXPECT_FALSE(kelm::NCopyFile_Own(P(L"odd"), P(L"nofolder/odd")));
}

TEST_F(FileTest, IsFileSameComparesEveryByte) {
  std::string last = Pattern(9000);
  last.back() ^= 1;
  std::string first = Pattern(9000);
  first[0] ^= 1;
  Put(P(L"e1"), "");
  Put(P(L"e2"), "");
  Put(P(L"a"), Pattern(9000));
  Put(P(L"a2"), Pattern(9000));
  Put(P(L"last"), last);
  Put(P(L"first"), first);
  Put(P(L"short"), Pattern(8999));
  // Two empty files are the same, two missing ones are not. The file short is a prefix of a, so
  // its length alone tells them apart.
  const struct {
    const wchar_t *a, *b;
    bool same;
  } cases[] = {{L"e1", L"e2", true},      {L"a", L"a2", true},    {L"a", L"a", true},
               {L"a", L"last", false},    {L"a", L"first", false}, {L"a", L"short", false},
               {L"e1", L"missing", false}, {L"missing", L"missing2", false}};
  for (const auto& c : cases)
    EXPECT_EQ(kelm::IsFileSame(P(c.a), P(c.b)), c.same)
        << kelm::unicode_to_utf8(c.a) << " " << kelm::unicode_to_utf8(c.b);
}

TEST_F(FileTest, WidePathsReachTheDiskAsUtf8) {
  const std::wstring name = L"茨城 😀 Ω.txt";
  FILE* f = kelm::NFOpen(P(name), L"wb");
  ASSERT_NE(f, nullptr);
  std::fputs("hi", f);
  std::fclose(f);
  const fs::path expected = Sys(m_dir) / fs::path(kelm::unicode_to_utf8(name));
  EXPECT_TRUE(fs::exists(expected));
  EXPECT_EQ(kelm::GetFileSize(P(name)), 2u);
  EXPECT_EQ(kelm::NFOpen(P(L"missing"), L"rb"), nullptr);
  EXPECT_EQ(kelm::FileSystemPath(name), kelm::unicode_to_utf8(name));
}

TEST(FileTemp, TempPathIsAFolderEndingWithSeparator) {
  const std::wstring t = kelm::NTempPath();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.back(), L'/');
  EXPECT_TRUE(kelm::IsFolderExists(t));
}

}  // namespace
