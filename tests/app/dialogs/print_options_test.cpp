// The print options: the printer's labels, the thumbnail at its printed size on the scaled paper,
// the position switch moving only the framed thumbnail, and the frame of a one-pixel thumbnail.
#include <QComboBox>
#include <QLabel>

#include "app/frame/form_registry.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

// A 600 dpi printer: paper 5000 x 7040 pixels behind margins of 100 and 120.
class PrintOptionsPrinter : public kelm::IPrinterInfo, public kelm::IPrintSurface {
 public:
  kelm::TPrinterPage Page() const override {
    kelm::TPrinterPage page;
    page.dpiX = page.dpiY = 600;
    page.paperWidth = 5000;
    page.paperHeight = 7040;
    page.offsetX = 100;
    page.offsetY = 120;
    return page;
  }
  bool BeginDoc() override { return true; }
  void Blit(const kelm::CImage32&, int, int) override {}
  void Blit(const kelm::CImage32&, int, int, int, int) override {}
  void EndDoc() override {}
};

class PrintOptions : public MdiFixture {
 protected:
  void SetUp() override {
    MdiFixture::SetUp();
    FormPrintOut->PrinterInfo = &printer_;
    FormPrintOut->PrintSurface = &printer_;
    FormPrintOut->PrinterName = [] { return QStringLiteral("Test printer"); };
    FormPrintOut->ComboBoxPos->setCurrentIndex(0);
  }
  void TearDown() override {
    FormPrintOut->ComboBoxPos->setCurrentIndex(0);
    FormPrintOut->UseSystemPrinter();
    MdiFixture::TearDown();
  }
  PrintOptionsPrinter printer_;
};

TEST_F(PrintOptions, LabelsShowThePrintersPage) {
  ASSERT_TRUE(FormPrintOut->Initialize(NewDoc(100, 100, 600)->ac->Core()));
  const struct {
    QLabel* label;
    const char* text;
  } rows[] = {
      {FormPrintOut->LabelPrinterName, "Test printer"},  {FormPrintOut->LabelDpi, "600 dpi"},
      {FormPrintOut->LabelPaperX, "21.2 cm (5000 px)"},  {FormPrintOut->LabelPaperY, "29.8 cm (7040 px)"},
      {FormPrintOut->LabelMarginX, "0.4 cm (100 px)"},   {FormPrintOut->LabelMarginY, "0.5 cm (120 px)"},
  };
  for (const auto& r : rows) EXPECT_EQ(r.label->text(), QString::fromLatin1(r.text)) << r.text;
}

TEST_F(PrintOptions, ThumbnailHasItsPrintedSizeOnTheScaledPaper) {
  struct Case {
    const char* name;
    int width, dpi;
    int expected;  // 0 the paper's width, -2 half of it, else pixels
  };
  const Case cases[] = {
      {"as wide as the paper", 5000, 600, 0},
      {"half as wide", 2500, 600, -2},
      {"the same inches at half the resolution", 2500, 300, 0},
      {"one pixel", 1, 600, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(FormPrintOut->Initialize(NewDoc(c.width, 50, c.dpi)->ac->Core()));
    const int paper = FormPrintOut->Paper.Width();
    ASSERT_GT(paper, 100);
    const int want = c.expected == 0 ? paper : c.expected == -2 ? paper / 2 : c.expected;
    EXPECT_EQ(FormPrintOut->Thumbnail.Width(), want);
    CloseAll();
  }
}

TEST_F(PrintOptions, PositionMovesOnlyTheFramedThumbnail) {
  ASSERT_TRUE(FormPrintOut->Initialize(NewDoc(1000, 1000, 600)->ac->Core()));
  TFormPrintOut* f = FormPrintOut;
  const int paperX = f->PaperX, paperY = f->PaperY;
  // Upper left: where the printable area begins on the scaled paper.
  EXPECT_EQ(f->ThumbX, int(f->PaperScaleX * 100));
  EXPECT_EQ(f->ThumbY, int(f->PaperScaleY * 120));
  f->ComboBoxPos->setCurrentIndex(1);
  EXPECT_EQ(f->ThumbX, f->Paper.Width() / 2 - f->Thumbnail.Width() / 2);
  EXPECT_EQ(f->ThumbY, f->Paper.Height() / 2 - f->Thumbnail.Height() / 2);
  EXPECT_EQ(f->PaperX, paperX);
  EXPECT_EQ(f->PaperY, paperY);
  // The paper's own corner keeps its black frame.
  EXPECT_LT(f->Preview.PixelGet(paperX, paperY).r, 200);
}

TEST_F(PrintOptions, AOnePixelThumbnailHasATwoPixelFrame) {
  ASSERT_TRUE(FormPrintOut->Initialize(NewDoc(1, 1, 600)->ac->Core()));
  TFormPrintOut* f = FormPrintOut;
  f->ComboBoxPos->setCurrentIndex(1);
  ASSERT_EQ(f->Thumbnail.Width(), 1);
  const int x = f->ThumbX, y = f->ThumbY;
  // Blue at half opacity over white paper, two pixels across; the paper beyond stays white.
  for (int dx : {0, 1}) {
    const kelm::TBpp32 p = f->Paper.PixelGet(x + dx, y);
    EXPECT_GT(p.b, p.r) << dx;
  }
  EXPECT_EQ(f->Paper.PixelGet(x + 2, y).Value(), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace app_test
