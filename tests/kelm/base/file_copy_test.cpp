// ReadAndWrite moves bytes inside the kernel where it can and through the buffer otherwise: both
// roads must leave the same bytes, positions and flags, also around buffered reads and writes
// of the same streams and into a file opened for appending.
#include <gtest/gtest.h>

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

}  // namespace
