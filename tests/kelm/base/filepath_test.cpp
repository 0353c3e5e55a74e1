/*
 * Checks the functions that split paths, change extensions, convert to lower case and judge names,
 * and the search for an unused path. Most are string functions run over tables of inputs and
 * expected results. NoDuplicatePath asks the disk, so its tests use a fixture with a folder of its
 * own, filled before the call. In the tables a slash alone separates folders, and an extension
 * starts at the last dot of the file name, never at a dot in a folder.
 */
#include "kelm/base/filepath.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "kelm/base/charcode.h"

namespace {

namespace fs = std::filesystem;

TEST(FilePath, SplitsIntoFolderNameAndExtension) {
  // The folder keeps its final slash and the extension its dot, so the parts join again without
  // anything added. A name whose only dot comes first is all extension.
  const struct {
    std::wstring path, folder, name, ext, extLower;
  } cases[] = {
      {L"/home/u/photo.PnG", L"/home/u/", L"photo.PnG", L".PnG", L".png"},
      {L"/home/u/", L"/home/u/", L"", L"", L""},
      {L"bare.txt", L"", L"bare.txt", L".txt", L".txt"},
      {L"bare", L"", L"bare", L"", L""},
      {L"/a.b/file", L"/a.b/", L"file", L"", L""},
      {L"/x/a.tar.gz", L"/x/", L"a.tar.gz", L".gz", L".gz"},
      {L"/x/.hidden", L"/x/", L".hidden", L".hidden", L".hidden"},
      {L"/x/name.", L"/x/", L"name.", L".", L"."},
      {L"/デスクトップ/写真.JPG", L"/デスクトップ/", L"写真.JPG", L".JPG", L".jpg"},
      {L"/x/😀.ÄB", L"/x/", L"😀.ÄB", L".ÄB", L".äb"},
      // The backslash is an ordinary character here.
      {L"C:\\x\\a.png", L"", L"C:\\x\\a.png", L".png", L".png"},
      {L"", L"", L"", L"", L""},
  };
  for (const auto& c : cases) {
    const std::string where = kelm::unicode_to_utf8(c.path);
    EXPECT_EQ(kelm::GetFileFolder(c.path), c.folder) << where;
    EXPECT_EQ(kelm::GetFileName(c.path), c.name) << where;
    EXPECT_EQ(kelm::GetFileExt(c.path), c.ext) << where;
    EXPECT_EQ(kelm::GetFileExtLower(c.path), c.extLower) << where;
    EXPECT_EQ(kelm::GetFileFolder(c.path) + kelm::GetFileName(c.path), c.path) << where;
  }
  EXPECT_EQ(kelm::CFilePathMisc::FolderString(), L"/");
}

TEST(FilePath, ChangeFileExtOnlyTouchesTheFileName) {
  // Everything from the last dot on gives way to the ending as it stands, so the ending need not
  // begin with a dot: photo.png with _thumb.png becomes photo_thumb.png.
  const struct {
    std::wstring path, ending, result;
  } cases[] = {
      {L"/x/photo.png", L".jpg", L"/x/photo.jpg"},
      {L"/x/photo.png", L"", L"/x/photo"},
      {L"/x/photo.png", L"_thumb.png", L"/x/photo_thumb.png"},
      {L"/x/a.tar.gz", L"", L"/x/a.tar"},
      {L"/x/notes", L".txt", L"/x/notes"},    // no dot: unchanged, nothing appended
      {L"/x/", L".png", L"/x/"},              // no file name
      {L"", L".png", L""},
      {L"/a.b/file", L".png", L"/a.b/file"},  // a dotted folder is not an extension
      {L"/a.b/file.psd", L".png", L"/a.b/file.png"},
      {L"/x/.hidden", L".bak", L"/x/.bak"},
      {L"/写真/夏.PSD", L".png", L"/写真/夏.png"},
      {L"name.old", L".new", L"name.new"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kelm::ChangeFileExt(c.path, c.ending), c.result) << kelm::unicode_to_utf8(c.path);
}

TEST(FilePath, LowerCaseKnowsEveryScript) {
  EXPECT_EQ(kelm::GetLower(L"AbC D 茨城 EFG 心理学 e xYZ .PSD .JPEG"),
            L"abc d 茨城 efg 心理学 e xyz .psd .jpeg");
  // U+10400 lies above U+FFFF, so the conversion has to work on whole code points, not on 16-bit
  // units.
  EXPECT_EQ(kelm::GetLower(L"ÉCOLE ΣΟΦΙΑ ЖУК \U00010400"), L"école σοφια жук \U00010428");
}

TEST(FilePath, GoodFilenames) {
  // A quotation mark and a lone dot are accepted; the empty name is refused.
  const struct {
    std::wstring name;
    bool good;
  } cases[] = {{L"", false},           {L"a:b", false},   {L"a|b", false},  {L"a/b", false},
               {L"a\\b", false},       {L"a*", false},    {L"a?", false},   {L"<a", false},
               {L"a>", false},         {L"say \"hi\"", true}, {L"with space.png", true},
               {L"写真😀.png", true},  {L".", true}};
  for (const auto& c : cases)
    EXPECT_EQ(kelm::IsGoodFilename(c.name), c.good) << kelm::unicode_to_utf8(c.name);
}

TEST(FilePath, SlashPathTurnsBackslashes) {
  EXPECT_EQ(kelm::SlashPath(L"C:\\Users\\太郎\\a.png"), L"C:/Users/太郎/a.png");
  EXPECT_EQ(kelm::SlashPath(L"/already/fine"), L"/already/fine");
}

TEST(FilePath, SelfTestReport) {
  const auto lines = kelm::CFilePathMisc::Test();
  // Four sections of 13 lines and a last one of 5, 57 in all. The indexes below rely on this, so a
  // wrong count stops the test here.
  ASSERT_EQ(lines.size(), 4u * 13u + 5u);
  const std::wstring rule(37, L'=');
  for (size_t s = 0; s < 4; ++s) {
    // The path stands at b + 2 and the results at b + 5, b + 8 and b + 11. They are recomputed
    // from the path line, not compared with fixed text.
    const size_t b = s * 13;
    EXPECT_EQ(lines[b], rule);
    EXPECT_EQ(lines[b + 1], L"Path ->");
    EXPECT_EQ(lines[b + 4], L"GetFileName ->");
    EXPECT_EQ(lines[b + 5], kelm::GetFileName(lines[b + 2]));
    EXPECT_EQ(lines[b + 7], L"GetFileFolder ->");
    EXPECT_EQ(lines[b + 8], kelm::GetFileFolder(lines[b + 2]));
    EXPECT_EQ(lines[b + 10], L"GetFileExt ->");
    EXPECT_EQ(lines[b + 11], kelm::GetFileExt(lines[b + 2]));
    EXPECT_EQ(lines[b + 12], L"");
  }
  EXPECT_EQ(lines[2 * 13 + 2].find(L'.'), std::wstring::npos);  // the name without extension
  EXPECT_EQ(lines[3 * 13 + 2], L"X");
  EXPECT_EQ(lines[52], rule);
  EXPECT_EQ(lines[53], L"Source String ->");
  EXPECT_EQ(lines[54], L"AbC D 茨城 EFG 心理学 e xYZ .PSD .JPEG");
  EXPECT_EQ(lines[55], L"GetLower ->");
  EXPECT_EQ(lines[56], L"abc d 茨城 efg 心理学 e xyz .psd .jpeg");
}

class NoDuplicate : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> counter{0};
    m_dir = kelm::utf8_to_unicode(fs::temp_directory_path().string()) + L"/velmio-path-" +
            std::to_wstring(getpid()) + L"-" + std::to_wstring(counter++) + L"-写真";
    ASSERT_TRUE(fs::create_directory(kelm::unicode_to_utf8(m_dir)));
  }
  void TearDown() override { fs::remove_all(kelm::unicode_to_utf8(m_dir)); }
  std::wstring P(const std::wstring& name) const { return m_dir + L"/" + name; }
  void Touch(const std::wstring& name) const {
    std::ofstream(kelm::unicode_to_utf8(P(name))) << "x";
  }
  std::wstring m_dir;
};

TEST_F(NoDuplicate, FindsTheFirstFreeNumberedName) {
  Touch(L"brush.png");
  Touch(L"brush_2.png");
  Touch(L"notes");
  Touch(L"a.tar.gz");
  fs::create_directory(kelm::unicode_to_utf8(P(L"taken")));  // a folder counts as taken
  fs::create_directory(kelm::unicode_to_utf8(P(L"my.dir")));
  Touch(L"my.dir/file");
  Touch(L"夏😀.psd");
  // The number goes before the last dot and starts at 2; brush_2.png is taken as well, so
  // brush.png moves on to 3. The dot in my.dir belongs to the folder, so file gets its number at
  // the end.
  const struct {
    std::wstring path, result;
  } cases[] = {
      {P(L"brush.png"), P(L"brush_3.png")},
      {P(L"notes"), P(L"notes_2")},
      {P(L"a.tar.gz"), P(L"a.tar_2.gz")},
      {P(L"taken"), P(L"taken_2")},
      {P(L"free.png"), P(L"free.png")},
      {P(L"my.dir/file"), P(L"my.dir/file_2")},
      {P(L"夏😀.psd"), P(L"夏😀_2.psd")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(kelm::NoDuplicatePath(c.path), c.result) << kelm::unicode_to_utf8(c.path);
}

TEST_F(NoDuplicate, GivesUpAfterItsBound) {
  for (const wchar_t* n : {L"x.png", L"x_2.png", L"x_3.png", L"x_4.png"}) Touch(n);
  // Three tries cover x_2, x_3 and x_4, all taken, so the result is empty; a fourth reaches x_5.
  EXPECT_EQ(kelm::NoDuplicatePath(P(L"x.png"), 3), L"");
  EXPECT_EQ(kelm::NoDuplicatePath(P(L"x.png"), 4), P(L"x_5.png"));
  EXPECT_EQ(kelm::NoDuplicatePath(P(L"x.png"), 0), L"");
  // The path itself is tried before any numbered name and does not count against the bound, so
  // even 0 returns a free path.
  EXPECT_EQ(kelm::NoDuplicatePath(P(L"free.png"), 0), P(L"free.png"));
}

}  // namespace
