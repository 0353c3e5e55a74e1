// The size candidates' dialog: lines written from the list and read back, clamped, skipped or
// replaced by the default candidates, in the classic number form under any locale.
#include <gtest/gtest.h>

#include <QLocale>
#include <QPlainTextEdit>

#include <clocale>
#include <cstdio>
#include <locale>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/windows/brush/form_brush_size_list.h"
#include "tests/app/frame_fixture.h"
#include "tests/support/requires.h"

namespace app_test {
namespace {

// Qt widgets can't be built without an application object, so the suite asks FrameApp for it once,
// before any test makes a dialog.
class BrushSizeList : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { velmio_test::FrameApp(); }
};

std::vector<double> SizeListRead(TFormBrushSizeList& dialog, const char* text) {
  dialog.Memo->setPlainText(QString::fromUtf8(text));
  // Starts with a 42 that no case expects, so a result without it shows that GetList replaces the
  // vector's content instead of appending.
  std::vector<double> sizes{42.0};
  dialog.GetList(sizes);
  return sizes;
}

void SizeListRoundTrip() {
  TFormBrushSizeList dialog(nullptr);
  const std::vector<double> sizes{1, 1.5, 10, 0.1, 2000, 12.25};
  dialog.SetList(sizes);
  EXPECT_EQ(dialog.Memo->toPlainText(), QStringLiteral("1\n1.5\n10\n0.1\n2000\n12.25"));
  std::vector<double> back;
  dialog.GetList(back);
  EXPECT_EQ(back, sizes);
}

TEST_F(BrushSizeList, LinesAreClampedSkippedOrDefaulted) {
  TFormBrushSizeList dialog(nullptr);
  std::vector<double> defaults;
  TFormBrush::InitSizeList(defaults);
  ASSERT_EQ(defaults.size(), 30u);
  struct SizeListCase {
    const char* text;
    std::vector<double> sizes;
  };
  // Traced for the first case: 0.5 is kept, "abc" and the blank line are skipped, 3000 comes down
  // to 2000 and -1 comes up to 0.1. The defaults appear only when no line gives a number.
  const SizeListCase cases[] = {
      {"0.5\nabc\n\n3000\n-1", {0.5, 2000, 0.1}},
      {" 7 \n7\n3", {7, 7, 3}},  // blanks around a number, duplicates and order kept
      {"0.05\n2000.5\n1e2", {0.1, 2000, 100}},
      {"1,5\n2", {2}},  // the classic form only
      {"inf\nnan\n5", {5}},
      {"", defaults},
      {"abc\n\nx1", defaults},
      {"nan", defaults},
  };
  for (const SizeListCase& c : cases) EXPECT_EQ(SizeListRead(dialog, c.text), c.sizes) << c.text;
}

TEST_F(BrushSizeList, WholeSizesWithoutAFractionAndTheListReadsBack) { SizeListRoundTrip(); }

TEST_F(BrushSizeList, GermanLocaleKeepsThePoint) {
  if (!velmio::testing_deps::HaveGermanLocale()) return;
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, since a later setlocale call may overwrite the string it returned.
  const std::string saved = old != nullptr ? old : "C";
  // Checked before anything has changed, so a failure here leaves no locale to restore.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  const std::locale oldGlobal = std::locale::global(std::locale("de_DE.UTF-8"));
  const QLocale oldQt;
  // Qt keeps its own default locale, apart from the C and C++ ones, so all three are switched.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5");  // the locale is really in force
  SizeListRoundTrip();
  QLocale::setDefault(oldQt);
  std::locale::global(oldGlobal);
  // Comes last because std::locale::global can itself set the C locale.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
}  // namespace app_test
