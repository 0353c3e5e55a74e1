/*
 * Checks which extensions count as loadable or savable and the filter strings offered for opening
 * and importing. One test compares both predicates with a table of exact texts, and another
 * compares the filters with literal strings under several locale numbers. The last test joins the
 * two sides: it cuts the filters into patterns and asks the predicates about them, so a kind added
 * to only one side shows up. The filter text follows the locale set through SetSLocale.
 */
#include "dizov/file/file_types.h"

#include <gtest/gtest.h>

#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"

namespace {

TEST(FileTypes, ExtensionsAreComparedWhole) {
  struct Row {
    const wchar_t* ext;
    bool loadable, savable;
  };
  const Row rows[] = {
      {L".jpg", true, true},    {L".jpeg", true, true},   {L".png", true, true},
      {L".tif", true, true},    {L".tiff", true, true},   {L".bmp", true, true},
      {L".rvl", true, false},   {L".vlp", true, true},    {L".vli", true, true},
      {L".vlps", true, false},  {L".psd", true, true},
      // Callers lower-case first: anything else is a different text.
      {L".PNG", false, false},  {L".Vlp", false, false},
      // The companion file is never a document by itself.
      {L".vlibin", false, false}, {L"", false, false},    {L".", false, false},
      {L"png", false, false},   {L".png ", false, false}, {L".jp", false, false},
      {L".vl", false, false},   {L".gif", false, false},  {L".png\U0001F600", false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(IsLoadableExt(r.ext), r.loadable) << '"' << kelm::unicode_to_utf8(r.ext) << '"';
    EXPECT_EQ(IsSavableExt(r.ext), r.savable) << '"' << kelm::unicode_to_utf8(r.ext) << '"';
  }
}

TEST(FileTypes, FiltersInEachLanguage) {
  struct Row {
    int locale;
    const wchar_t* image;
    const wchar_t* project;
  };
  const Row rows[] = {
      {kelm::SLOCALE_JAPANESE, L"画像ファイル", L"プロジェクト"},
      {kelm::SLOCALE_ENGLISH, L"Image File", L"Project"},
      {kelm::SLOCALE_CHINESE, L"图像文件", L"项目"},
      {7, L"画像ファイル", L"プロジェクト"},
  };
  // The locale outlives this test, so it is put back at the end. The checks in the loop are
  // EXPECTs, which don't leave the function, so a mismatch can't skip the restore.
  const int saved = kelm::SLocale();
  for (const Row& r : rows) {
    kelm::SetSLocale(r.locale);
    EXPECT_EQ(OpenImageFilter(),
              std::wstring(r.image) +
                  L"|*.bmp;*.png;*.jpeg;*.jpg;*.tif;*.tiff;*.vlp;*.vli;*.vlibin;*.rvl;*.psd"
                  L"|velmio+ (*.vlp)|*.vlp"
                  L"|velmio+ (*.vli+.vlibin)|*.vli;*.vlibin"
                  L"|velmio+" + r.project + L" (*.vlps)|*.vlps"
                  L"|PSD (*.psd)|*.psd|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp"
                  L"|JPEG (*.jpg)|*.jpg;*.jpeg|TIFF (*.tif)|*.tif;*.tiff");
    EXPECT_EQ(ImportImageFilter(),
              std::wstring(r.image) +
                  L"|*.bmp;*.png;*.jpeg;*.jpg;*.tif;*.tiff|PNG (*.png)|*.png|BMP (*.bmp)|*.bmp"
                  L"|JPEG (*.jpg)|*.jpg;*.jpeg|TIFF (*.tif)|*.tif;*.tiff");
  }
  kelm::SetSLocale(saved);
  EXPECT_EQ(FileTypeText(39), L"");
}

// Every pattern of the open filter names a kind that opens, and the import filter offers only
// kinds that both open and are written (the plain images).
TEST(FileTypes, FilterPatternsAgreeWithTheTests) {
  auto patterns = [](const std::wstring& filter) {
    std::vector<std::wstring> out;
    size_t field = 0, start = 0;
    // Runs one step past the end so that the last field, which has no bar after it, is closed too.
    // Fields alternate between label and pattern list: in "PNG (*.png)|*.png" field 0 is skipped
    // and field 1 is split at the semicolons.
    for (size_t i = 0; i <= filter.size(); ++i) {
      if (i < filter.size() && filter[i] != L'|') continue;
      if (field++ % 2 == 1) {
        const std::wstring list = filter.substr(start, i - start);
        for (size_t a = 0; a <= list.size();) {
          size_t b = list.find(L';', a);
          if (b == std::wstring::npos) b = list.size();
          out.push_back(list.substr(a, b - a));
          a = b + 1;
        }
      }
      start = i + 1;
    }
    return out;
  };
  for (const std::wstring& p : patterns(OpenImageFilter())) {
    // Must stop the test here: for an empty pattern, substr(1) below would throw. Removing the
    // star turns "*.png" into ".png", the form the predicates take.
    ASSERT_EQ(p.substr(0, 1), L"*");
    EXPECT_EQ(IsLoadableExt(p.substr(1)), p != L"*.vlibin") << kelm::unicode_to_utf8(p);
  }
  for (const std::wstring& p : patterns(ImportImageFilter())) {
    EXPECT_TRUE(IsLoadableExt(p.substr(1)) && IsSavableExt(p.substr(1))) << kelm::unicode_to_utf8(p);
  }
}

}  // namespace
