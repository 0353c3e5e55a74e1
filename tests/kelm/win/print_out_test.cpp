// The printer page kept in pixels, inches and centimetres, the refusal of a printer without a
// resolution, and the fitted print recorded through the print interface.
#include "kelm/win/print_out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelm/base/sys.h"

namespace kelm {
namespace {

// Reports one fixed page. The fields are the resolution across and down, the paper size in pixels,
// then the margin across and down. The page is copied, so a temporary can be passed in.
class PageOf : public IPrinterInfo {
 public:
  explicit PageOf(const TPrinterPage& p) : page_(p) {}
  TPrinterPage Page() const override { return page_; }

 private:
  TPrinterPage page_;
};

// Every call in order, as text.
class RecordedPrinter : public IPrintSurface {
 public:
  // The attempt is recorded even when it is refused, which lets a test tell a refused start from
  // no start at all.
  bool BeginDoc() override {
    calls.push_back("begin");
    return canStart;
  }
  void Blit(const CImage32& image, int x, int y) override {
    calls.push_back("blit " + std::to_string(image.Width()) + "x" + std::to_string(image.Height()) + " at " +
                    std::to_string(x) + "," + std::to_string(y));
  }
  // Recorded under another word than the unscaled overload, so the text shows which of the two was
  // called.
  void Blit(const CImage32& image, int x, int y, int w, int h) override {
    calls.push_back("stretch " + std::to_string(image.Width()) + "x" + std::to_string(image.Height()) + " to " +
                    std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h));
  }
  void EndDoc() override { calls.push_back("end"); }

  bool canStart = true;
  std::vector<std::string> calls;
};

TEST(PrintOutInfo, A4At600Dpi) {
  CPrintOutInfo info;
  EXPECT_EQ(info.dpiX, 0);
  ASSERT_TRUE(info.GetInfo(PageOf({600, 600, 4960, 7016, 100, 100})));
  EXPECT_EQ(info.dpiX, 600);
  EXPECT_EQ(info.dpiY, 600);
  EXPECT_EQ(info.paperPixelW, 4960);
  EXPECT_EQ(info.paperPixelH, 7016);
  // 4960 / 600 is 8.2667 inches, or 20.997 cm. The usual A4 figures are rounded, hence the
  // tolerance.
  EXPECT_NEAR(info.paperInchW, 8.27, 0.005);
  EXPECT_NEAR(info.paperInchH, 11.69, 0.005);
  EXPECT_NEAR(info.paperCmW, 21.0, 0.005);
  EXPECT_NEAR(info.paperCmH, 29.7, 0.005);
  EXPECT_EQ(info.marginPixelX, 100);
  EXPECT_DOUBLE_EQ(info.marginInchY, 100.0 / 600);
  EXPECT_DOUBLE_EQ(info.marginCmX, 100.0 / 600 * 2.54);
  // The margin comes off both sides: 4960 - 2 * 100 = 4760.
  EXPECT_EQ(info.printPixelW, 4760);
  EXPECT_EQ(info.printPixelH, 6816);
  EXPECT_DOUBLE_EQ(info.printInchW, 4960.0 / 600 - 2 * (100.0 / 600));
  EXPECT_DOUBLE_EQ(info.printCmH, 7016.0 / 600 * 2.54 - 2 * (100.0 / 600 * 2.54));
  // The axes apart: another resolution and margin across.
  ASSERT_TRUE(info.GetInfo(PageOf({300, 150, 2480, 1754, 50, 20})));
  EXPECT_DOUBLE_EQ(info.paperInchH, 1754.0 / 150);
  EXPECT_DOUBLE_EQ(info.marginInchY, 20.0 / 150);
  // Across 2480 - 2 * 50 = 2380, down 1754 - 2 * 20 = 1714. Unequal values on the two axes would
  // expose a mix-up between them.
  EXPECT_EQ(info.printPixelW, 2380);
  EXPECT_EQ(info.printPixelH, 1714);
}

TEST(PrintOutInfo, NoResolutionGivesFalseAndZeros) {
  for (const TPrinterPage& page : {TPrinterPage{0, 600, 4960, 7016, 100, 100}, TPrinterPage{600, 0, 4960, 7016, 100, 100},
                                   TPrinterPage{-300, -300, 4960, 7016, 100, 100}}) {
    CPrintOutInfo info;
    // Filled from a good page first, so the zeros below show that a refusal clears the old values
    // and does not merely leave a new object untouched.
    ASSERT_TRUE(info.GetInfo(PageOf({600, 600, 4960, 7016, 100, 100})));
    EXPECT_FALSE(info.GetInfo(PageOf(page)));
    EXPECT_EQ(info.dpiX, 0);
    EXPECT_EQ(info.dpiY, 0);
    EXPECT_EQ(info.paperPixelW, 0);
    EXPECT_EQ(info.printPixelH, 0);
    EXPECT_EQ(info.paperInchW, 0);
    EXPECT_EQ(info.marginCmY, 0);
    EXPECT_EQ(info.printCmW, 0);
  }
}

TEST(PrintOutInfo, PrintMaxFitsAtThePrintableCorner) {
  CPrintOutInfo info;
  ASSERT_TRUE(info.GetInfo(PageOf({600, 600, 4960, 7016, 100, 100})));  // printable 4760 x 6816
  // The smaller of the two scales decides. For 1000x500 they are 4.76 across and 13.6 down, giving
  // 4760 by 500 * 4.76 = 2380. For 3x7 the height decides, and 6816 * 3 / 7 = 2921.1 becomes 2921.
  const struct {
    int w, h;
    const char* stretch;
  } cases[] = {
      {1000, 500, "stretch 1000x500 to 0,0 4760x2380"},    // wide: the full width
      {500, 1000, "stretch 500x1000 to 0,0 3408x6816"},    // tall: the full height
      {4760, 6816, "stretch 4760x6816 to 0,0 4760x6816"},  // the area's own ratio
      {3, 7, "stretch 3x7 to 0,0 2921x6816"},              // the other side truncated
  };
  for (const auto& c : cases) {
    CImage32 image;
    ASSERT_TRUE(image.Resize(c.w, c.h));
    RecordedPrinter printer;
    // The count is read before each print and compared with its value afterwards, since it keeps
    // growing from case to case.
    const int waits = WaitCursorCount();
    EXPECT_TRUE(info.PrintMax(printer, image));
    // Comparing the whole list also proves there is a single draw, between begin and end. The
    // target starts at 0,0 although the margins are 100, so the surface's origin is the printable
    // corner.
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"begin", c.stretch, "end"}));
    EXPECT_EQ(WaitCursorCount(), waits + 1);
  }
  // A job that cannot start draws nothing and ends nothing.
  CImage32 image;
  ASSERT_TRUE(image.Resize(10, 10));
  RecordedPrinter refusing;
  refusing.canStart = false;
  EXPECT_FALSE(info.PrintMax(refusing, image));
  // Only the attempt is recorded: after a refused BeginDoc, PrintMax must call neither Blit nor
  // EndDoc.
  EXPECT_EQ(refusing.calls, (std::vector<std::string>{"begin"}));
}

}  // namespace
}  // namespace kelm
