// ReadAndWrite moves bytes inside the kernel where it can and through the buffer otherwise: both
// roads must leave the same bytes, positions and flags, also around buffered reads and writes
// of the same streams and into a file opened for appending. ReadAtAndWrite takes its bytes
// from an absolute offset and must leave the source stream exactly where it stood.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "../../support/temp_folder.h"
#include "kelm/base/file.h"

namespace {

using velmio_test::TempFolder;

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(i * 7 + i / 251);
  return s;
}

bool AllowAll(kelm::TFileStep, int64_t) { return true; }
bool FailWrites(kelm::TFileStep step, int64_t) { return step != kelm::TFileStep::kWrite; }

// The device of a folder, to tell whether two folders share a file system.
dev_t DeviceOf(const std::filesystem::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_dev : dev_t(-1);
}

TEST(FileCopy, KernelAndBufferCopiesAgree) {
  struct Row {
    const char* what;
    kelm::TFileHook hook;  // any hook sends the bytes through the buffer
    bool append;
  };
  const Row rows[] = {
      {"kernel", nullptr, false},
      {"buffer", AllowAll, false},
      {"kernel, appending", nullptr, true},
      {"buffer, appending", AllowAll, true},
  };
  // What is left after the first copy is whole buffer pieces: the buffer road zeroes the whole
  // piece that falls short, the kernel road only its missing part.
  const size_t size = 200015 + 24 * 4096;
  const std::string data = Pattern(size);
  for (const Row& r : rows) {
    TempFolder dir("file_copy");
    dir.Write("src.bin", TempFolder::Bytes(data.begin(), data.end()));
    dir.Write("dst.bin", {'o', 'l', 'd'});
    const kelm::TFileHook saved = kelm::NSetFileHook(r.hook);
    kelm::CFileSeek src, dst;
    ASSERT_TRUE(src.OpenRead(dir.Wide("src.bin")));
    ASSERT_TRUE(r.append ? dst.OpenWriteAdd(dir.Wide("dst.bin")) : dst.OpenWrite(dir.Wide("dst.bin")));
    char head[10];
    ASSERT_TRUE(src.Read(head, 10));       // a buffered read first: the copy starts behind it
    ASSERT_TRUE(dst.Write("<", 1));         // a buffered write first: the copy lands behind it
    char buf[4096];
    kelm::CFileSeek::ReadAndWrite(dst, src, buf, sizeof buf, 200000);
    ASSERT_TRUE(dst.Write(">", 1));
    char next[5];
    ASSERT_TRUE(src.Read(next, 5));        // the source is placed behind the copied bytes
    EXPECT_EQ(std::string(next, 5), data.substr(200010, 5)) << r.what;
    // Past the source's end: the rest is zeros and the source reports the short read.
    kelm::CFileSeek::ReadAndWrite(dst, src, buf, sizeof buf, 100000);
    EXPECT_EQ(src.Pos(), int64_t(200015 + 100000)) << r.what;
    EXPECT_EQ(dst.Pos(), 200002 + 100000) << r.what;
    EXPECT_TRUE(src.ReadFailed()) << r.what;
    dst.Close();
    kelm::NSetFileHook(saved);
    EXPECT_FALSE(dst.WriteFailed()) << r.what;
    const TempFolder::Bytes got = dir.Read("dst.bin");
    const std::string expect = std::string(r.append ? "old" : "") + "<" + data.substr(10, 200000) + ">" +
                               data.substr(200015) + std::string(100000 - (size - 200015), '\0');
    EXPECT_TRUE(std::string(got.begin(), got.end()) == expect) << r.what;
  }
}

TEST(FileCopy, CopyFromAnOffsetLeavesTheSourceWhereItStood) {
  struct Row {
    const char* what;
    kelm::TFileHook hook;  // any hook sends the bytes through the buffer
    bool append;
    bool otherFileSystem;  // the source in shared memory: the kernel refuses the copy
  };
  const Row rows[] = {
      {"kernel", nullptr, false, false},
      {"buffer", AllowAll, false, false},
      {"kernel, appending", nullptr, true, false},
      {"buffer, appending", AllowAll, true, false},
      {"source on another file system", nullptr, false, true},
  };
  const size_t size = 300007;
  const std::string data = Pattern(size);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    TempFolder dir("file_copy_at");
    std::wstring srcPath = dir.Write("src.bin", TempFolder::Bytes(data.begin(), data.end()));
    if (r.otherFileSystem) {
      const std::filesystem::path shared = "/dev/shm";
      if (DeviceOf(shared) == dev_t(-1) || DeviceOf(shared) == DeviceOf(dir.Path(""))) continue;
      const std::filesystem::path file = shared / ("velmio_copy_at_" + std::to_string(::getpid()));
      std::filesystem::copy_file(dir.Path("src.bin"), file, std::filesystem::copy_options::overwrite_existing);
      srcPath = kelm::utf8_to_unicode(file.string());
    }
    dir.Write("dst.bin", {'o', 'l', 'd'});
    const kelm::TFileHook saved = kelm::NSetFileHook(r.hook);
    kelm::CFileSeek src, dst;
    ASSERT_TRUE(src.OpenRead(srcPath));
    ASSERT_TRUE(r.append ? dst.OpenWriteAdd(dir.Wide("dst.bin")) : dst.OpenWrite(dir.Wide("dst.bin")));
    char head[10];
    ASSERT_TRUE(src.Read(head, 10));  // buffered: the stream's file position is past its place
    ASSERT_TRUE(dst.Write("<", 1));    // buffered: the copy lands behind it
    char buf[4096];
    kelm::CFileSeek::ReadAtAndWrite(dst, src, 5000, buf, sizeof buf, 200000);
    ASSERT_TRUE(dst.Write("|", 1));
    // A second copy from before the first, as an index hands out entries in any order.
    kelm::CFileSeek::ReadAtAndWrite(dst, src, 3, buf, sizeof buf, 4097);
    char next[5];
    ASSERT_TRUE(src.Read(next, 5));  // the source reads on from where it was
    EXPECT_EQ(std::string(next, 5), data.substr(10, 5));
    EXPECT_EQ(src.Pos(), 15);
    EXPECT_FALSE(src.ReadFailed());
    EXPECT_EQ(dst.Pos(), 1 + 200000 + 1 + 4097);
    // Running past the source's end, starting past it, and a negative offset: zeros where the
    // source has no bytes, the source's flag set, its place kept. (The buffer road zeroes the
    // whole piece that falls short, so the run ends the source on a piece's end.)
    kelm::CFileSeek::ReadAtAndWrite(dst, src, int64_t(size) - 4096, buf, sizeof buf, 10000);
    EXPECT_TRUE(src.ReadFailed());
    kelm::CFileSeek::ReadAtAndWrite(dst, src, int64_t(size) + 100, buf, sizeof buf, 20);
    kelm::CFileSeek::ReadAtAndWrite(dst, src, -1, buf, sizeof buf, 30);
    EXPECT_EQ(src.Pos(), 15);
    ASSERT_TRUE(dst.Write(">", 1));
    EXPECT_EQ(dst.Pos(), 1 + 200000 + 1 + 4097 + 10000 + 20 + 30 + 1);
    // Nothing asked, or no buffer: nothing moves.
    kelm::CFileSeek::ReadAtAndWrite(dst, src, 0, buf, sizeof buf, 0);
    kelm::CFileSeek::ReadAtAndWrite(dst, src, 0, nullptr, sizeof buf, 10);
    EXPECT_EQ(dst.Pos(), 1 + 200000 + 1 + 4097 + 10000 + 20 + 30 + 1);
    dst.Close();
    src.Close();
    kelm::NSetFileHook(saved);
    if (r.otherFileSystem) kelm::NRemoveFile(srcPath);
    EXPECT_FALSE(dst.WriteFailed());
    const TempFolder::Bytes got = dir.Read("dst.bin");
    const std::string expect = std::string(r.append ? "old" : "") + "<" + data.substr(5000, 200000) + "|" +
                               data.substr(3, 4097) + data.substr(size - 4096) + std::string(10000 - 4096, '\0') +
                               std::string(50, '\0') + ">";
    EXPECT_TRUE(std::string(got.begin(), got.end()) == expect);
  }
}

TEST(FileCopy, ReadAtReadsByPositionAndReportsShortReads) {
  TempFolder dir("file_read_at");
  const std::string data = Pattern(5000);
  const std::wstring path = dir.Write("src.bin", TempFolder::Bytes(data.begin(), data.end()));
  kelm::CFileSeek f;
  char buf[100];
  EXPECT_FALSE(f.ReadAt(0, buf, 10));  // closed
  ASSERT_TRUE(f.OpenRead(path));
  ASSERT_TRUE(f.Read(buf, 7));
  ASSERT_TRUE(f.ReadAt(4990, buf, 10));
  EXPECT_EQ(std::string(buf, 10), data.substr(4990));
  EXPECT_FALSE(f.ReadAt(0, buf, 0));
  EXPECT_FALSE(f.ReadFailed());
  ASSERT_TRUE(f.Read(buf, 3));  // the stream read on from its own place
  EXPECT_EQ(std::string(buf, 3), data.substr(7, 3));
  EXPECT_EQ(f.Pos(), 10);
  struct Bad {
    int64_t offset, length;
  };
  for (const Bad& b : {Bad{4995, 10}, Bad{5000, 1}, Bad{-1, 1}}) {
    kelm::CFileSeek g;
    ASSERT_TRUE(g.OpenRead(path));
    EXPECT_FALSE(g.ReadAt(b.offset, buf, b.length)) << b.offset;
    EXPECT_TRUE(g.ReadFailed()) << b.offset;
    EXPECT_EQ(g.Pos(), 0) << b.offset;
  }
  // A stream that also writes reads back its own buffered bytes.
  dir.Write("w.bin", {'a', 'b'});
  kelm::CFileSeek w;
  ASSERT_TRUE(w.OpenWriteAdd(dir.Wide("w.bin")));
  ASSERT_TRUE(w.Write("cdef", 4));
  ASSERT_TRUE(w.SeekSet());
  ASSERT_TRUE(w.Write("AB", 2));  // buffered over bytes the file already holds
  kelm::CFileSeek copy;
  ASSERT_TRUE(copy.OpenWrite(dir.Wide("copy.bin")));
  kelm::CFileSeek::ReadAtAndWrite(copy, w, 1, buf, sizeof buf, 4);
  copy.Close();
  EXPECT_EQ(dir.Read("copy.bin"), (TempFolder::Bytes{'B', 'c', 'd', 'e'}));
  ASSERT_TRUE(w.Write("C", 1));
  ASSERT_TRUE(w.ReadAt(1, buf, 3));
  EXPECT_EQ(std::string(buf, 3), "BCd");
}

TEST(FileCopy, FailedDestinationWritesAreReported) {
  struct Row {
    const char* what;
    const char* target;    // empty: a file of the test's folder
    kelm::TFileHook hook;
  };
  // A device takes no kernel copy, so the full one also checks the road through the buffer.
  const Row rows[] = {
      {"full device", "/dev/full", nullptr},
      {"every write refused", "", FailWrites},
  };
  const std::string data = Pattern(100000);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (*r.target != '\0' && !std::filesystem::exists(r.target)) continue;
    TempFolder dir("file_copy_fail");
    const std::wstring srcPath = dir.Write("src.bin", TempFolder::Bytes(data.begin(), data.end()));
    const std::wstring target = *r.target != '\0' ? kelm::utf8_to_unicode(r.target) : dir.Wide("dst.bin");
    kelm::CFileSeek src, dst;
    ASSERT_TRUE(src.OpenRead(srcPath));
    ASSERT_TRUE(dst.OpenWrite(target));
    const kelm::TFileHook saved = kelm::NSetFileHook(r.hook);
    char buf[4096];
    kelm::CFileSeek::ReadAtAndWrite(dst, src, 100, buf, sizeof buf, 90000);
    EXPECT_EQ(dst.Pos(), 90000);
    dst.Close();
    kelm::NSetFileHook(saved);
    EXPECT_TRUE(dst.WriteFailed());
    EXPECT_FALSE(src.ReadFailed());
    EXPECT_EQ(src.Pos(), 0);
  }
}

}  // namespace
