// The canvas size dialog (units with percent, aspect lock, anchor picker, preview frame) and the
// image size dialog that also scales layers (linked units, aspect from canvas or layer,
// resolution), opened by their commands and driven by key releases, choices and clicks.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <string>

#include "app/document/canvas_commands.h"
#include "app/dialogs/canvas_reso_win.h"
#include "app/dialogs/canvas_size_win.h"
#include "app/windows/layer/form_layer.h"
#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "tests/app/mdi_child_fixture.h"

namespace app_test {
namespace {

using CanvasSizeWin = MdiFixture;

void SizeWinType(QLineEdit* edit, const char* text) {
  edit->setText(QString::fromUtf8(text));
  QTest::keyClick(edit, Qt::Key_End);
}

void SizeWinChoose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  box->activated(index);
}

// Opens a size dialog through its command; the script runs inside the opening and cancels.
template <class Form>
void SizeWinOpen(const std::function<void()>& command, const std::function<void(Form*)>& script) {
  shim::Dialogs::Push([script](shim::DialogRequest& r) {
    auto* form = dynamic_cast<Form*>(r.form);
    EXPECT_NE(form, nullptr);
    if (form != nullptr) script(form);
    return int(shim::mrCancel);
  });
  command();
  EXPECT_EQ(shim::Dialogs::Pending(), 0);
}

bool SizeWinRedAt(const TFormCanvasSize* f, int x, int y) {
  const kelm::TBpp32 p = f->PreviewView.PixelGet(x, y);
  return p.r > p.g + 60 && p.r > p.b + 60;
}

bool SizeWinLightAt(const TFormCanvasSize* f, int x, int y) {
  const kelm::TBpp32 p = f->PreviewView.PixelGet(x, y);
  return p.r > 150 && p.g > 150 && p.b > 150;
}

TEST_F(CanvasSizeWin, ThumbnailAspectAndPercent) {
  NewDoc(1000, 500);
  SizeWinOpen<TFormCanvasSize>(EditResize, [](TFormCanvasSize* f) {
    EXPECT_EQ(f->Thumb.Width(), 180);
    EXPECT_EQ(f->Thumb.Height(), 90);
    EXPECT_DOUBLE_EQ(f->ScaleX, 0.18);
    EXPECT_EQ(f->ThumbLeft, 0);
    EXPECT_EQ(f->ThumbTop, 55);
    EXPECT_EQ(f->EditWidth->text(), "1000");
    // The size unchanged: the red frame on the thumbnail's edge.
    EXPECT_TRUE(SizeWinRedAt(f, 90, 55));
    EXPECT_TRUE(SizeWinRedAt(f, 0, 100));
    EXPECT_TRUE(SizeWinRedAt(f, 179, 100));
    EXPECT_TRUE(SizeWinRedAt(f, 90, 144));
    EXPECT_FALSE(SizeWinRedAt(f, 90, 54));
    // The aspect from the canvas.
    f->CheckBoxAspect->setChecked(true);
    SizeWinType(f->EditWidth, "2000");
    EXPECT_EQ(f->EditHeight->text(), "1000");
    SizeWinType(f->EditHeight, "100");
    EXPECT_EQ(f->EditWidth->text(), "200");
    f->CheckBoxAspect->setChecked(false);
    // Percent of the canvas at opening.
    SizeWinChoose(f->ComboBoxX, 3);
    SizeWinType(f->EditWidth, "50");
    EXPECT_DOUBLE_EQ(f->Sizes.Size.Width(), 500);
    // A text that is no number keeps the size.
    SizeWinType(f->EditWidth, "x");
    EXPECT_DOUBLE_EQ(f->Sizes.Size.Width(), 500);
  });
}

TEST_F(CanvasSizeWin, AnchorsFromClicks) {
  NewDoc(1000, 500);
  struct Case {
    int side;  // of the picker
    int x, y;
    int anchor;
  };
  const Case cases[] = {
      {60, 30, 30, 4}, {60, 50, 5, 2}, {60, 1, 1, 0},  {60, 59, 59, 8},
      {60, 5, 45, 6},  {60, 19, 20, 3},
      // A picker whose side is no multiple of 3: its last pixels stay in the last column or row.
      {62, 61, 61, 8}, {62, 61, 0, 2}, {62, 0, 61, 6}, {65, 64, 64, 8},
  };
  SizeWinOpen<TFormCanvasSize>(EditResize, [&cases](TFormCanvasSize* f) {
    f->show();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.side) + ": " + std::to_string(c.x) + ", " + std::to_string(c.y));
      f->PaintBox->setFixedSize(c.side, c.side);
      QTest::mouseClick(f->PaintBox, Qt::LeftButton, Qt::NoModifier, QPoint(c.x, c.y));
      EXPECT_EQ(f->Anchor, c.anchor);
    }
    // Any button sets it.
    QTest::mouseClick(f->PaintBox, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    EXPECT_EQ(f->Anchor, 4);
    // The picker marks the chosen cell.
    const kelm::TBpp32 corner = f->AnchorView.PixelGet(20, 20);
    EXPECT_GT(corner.r, corner.g + 60);
    f->PaintBox->setFixedSize(TFormCanvasSize::kPickerSide, TFormCanvasSize::kPickerSide);
    f->hide();
  });
}

TEST_F(CanvasSizeWin, FramesOfALargerCanvasAtAnchorsZeroAndEight) {
  NewDoc(1000, 500);
  SizeWinOpen<TFormCanvasSize>(EditResize, [](TFormCanvasSize* f) {
    SizeWinType(f->EditWidth, "2000");
    SizeWinType(f->EditHeight, "1000");
    // Anchor 0: from the thumbnail's top-left corner to the right and down.
    QTest::mouseClick(f->PaintBox, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    ASSERT_EQ(f->Anchor, 0);
    EXPECT_TRUE(SizeWinRedAt(f, 100, 55));
    EXPECT_TRUE(SizeWinRedAt(f, 0, 120));
    EXPECT_TRUE(SizeWinLightAt(f, 100, 56));  // the inner frame
    EXPECT_FALSE(SizeWinRedAt(f, 100, 144));
    // Anchor 8: left and up; the inner frame lies on the thumbnail's last row and column.
    QTest::mouseClick(f->PaintBox, Qt::LeftButton, Qt::NoModifier, QPoint(59, 59));
    ASSERT_EQ(f->Anchor, 8);
    EXPECT_TRUE(SizeWinRedAt(f, 100, 145));
    EXPECT_TRUE(SizeWinLightAt(f, 100, 144));
    EXPECT_TRUE(SizeWinLightAt(f, 179, 100));
    EXPECT_FALSE(SizeWinRedAt(f, 100, 55));
    // A width of 1 pixel still draws a one-pixel frame; no inner frame below 3 preview pixels.
    QTest::mouseClick(f->PaintBox, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    SizeWinType(f->EditWidth, "1");
    EXPECT_TRUE(SizeWinRedAt(f, 0, 100));
    EXPECT_TRUE(SizeWinRedAt(f, 1, 100));
    EXPECT_FALSE(SizeWinRedAt(f, 2, 100));
    // Typed sizes far past any canvas draw nothing beyond the picture.
    SizeWinType(f->EditWidth, "1e30");
    EXPECT_TRUE(SizeWinRedAt(f, 100, 55));
  });
}

TEST_F(CanvasSizeWin, ImageSizeUnitsFollowEachOtherAndTheResolution) {
  struct Case {
    const char* what;
    std::function<void(TFormCanvasReso*)> act;
    const char* width;
    const char* height;
    double pixelWidth;
  };
  const Case cases[] = {
      {"aspect: 1500 wide is 1000 high", [](TFormCanvasReso* f) { SizeWinType(f->EditWidth, "1500"); }, "1500",
       "1000", 1500},
      {"cm chosen in the width list", [](TFormCanvasReso* f) { SizeWinChoose(f->ComboBoxX, 1); }, "21.77", "14.51",
       3000},
      {"cm chosen in the height list", [](TFormCanvasReso* f) { SizeWinChoose(f->ComboBoxY, 1); }, "21.77", "14.51",
       3000},
      {"cm at 700 dpi keeps the cm and doubles the pixels",
       [](TFormCanvasReso* f) {
         SizeWinChoose(f->ComboBoxX, 1);
         SizeWinType(f->EditDpi, "700");
       },
       "21.77", "14.51", 21.77 * 700 / 2.54},
      {"pixels at 700 dpi keep their pixels", [](TFormCanvasReso* f) { SizeWinType(f->EditDpi, "700"); }, "3000",
       "2000", 3000},
      {"50 % and the aspect",
       [](TFormCanvasReso* f) {
         SizeWinChoose(f->ComboBoxX, 3);
         SizeWinType(f->EditWidth, "50");
       },
       "50", "50", 1500},
      {"a cleared resolution converts at 600",
       [](TFormCanvasReso* f) {
         SizeWinChoose(f->ComboBoxX, 1);
         SizeWinType(f->EditDpi, "");
       },
       "21.77", "14.51", 21.77 * 600 / 2.54},
      {"a resolution of 0 converts at 600",
       [](TFormCanvasReso* f) {
         SizeWinChoose(f->ComboBoxX, 1);
         SizeWinType(f->EditDpi, "0");
       },
       "21.77", "14.51", 21.77 * 600 / 2.54},
      {"without the aspect lock the height stays",
       [](TFormCanvasReso* f) {
         f->CheckBoxAspect->setChecked(false);
         SizeWinType(f->EditWidth, "1500");
         f->CheckBoxAspect->setChecked(true);
       },
       "1500", "2000", 1500},
  };
  NewDoc(3000, 2000, 350);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SizeWinOpen<TFormCanvasReso>(EditResample, [&c](TFormCanvasReso* f) {
      EXPECT_EQ(f->EditWidth->text(), "3000");
      EXPECT_EQ(f->EditHeight->text(), "2000");
      EXPECT_EQ(f->EditDpi->text(), "350");
      EXPECT_TRUE(f->EditDpi->isEnabled());
      EXPECT_TRUE(f->CheckBoxAspect->isChecked());
      c.act(f);
      EXPECT_EQ(f->EditWidth->text().toStdString(), c.width);
      EXPECT_EQ(f->EditHeight->text().toStdString(), c.height);
      EXPECT_EQ(f->ComboBoxX->currentIndex(), f->ComboBoxY->currentIndex());
      EXPECT_NEAR(f->Sizes.Size.Width(), c.pixelWidth, 1e-6);
    });
  }
}

TEST_F(CanvasSizeWin, ResolutionTextsAsTheCommandsReadThem) {
  struct Case {
    const char* text;
    int dpi;
  };
  const Case cases[] = {{"350", 350}, {"72.5", 600}, {"", 600},   {"abc", 600},
                        {"0", 600},   {"-5", 600},   {" 72", 600}, {"1", 1}};
  for (const Case& c : cases) {
    FormCanvasReso->EditDpi->setText(QString::fromUtf8(c.text));
    EXPECT_EQ(FormCanvasReso->Dpi(), c.dpi) << c.text;
  }
}

TEST_F(CanvasSizeWin, LayerScalingKeepsTheLayersAspect) {
  TMDIChild* w = NewDoc(1000, 1000);
  kelm::CDizovEngine* e = w->ac->Core();
  kelm::CDizovLayer* layer = e->ActiveLayer();
  ASSERT_TRUE(layer->Resize(400, 100));
  ASSERT_EQ(layer->Width(), 400);
  SizeWinOpen<TFormCanvasReso>([] { FormLayer->EditStretchItemClick(); }, [](TFormCanvasReso* f) {
    EXPECT_FALSE(f->EditDpi->isEnabled());
    EXPECT_EQ(f->EditWidth->text(), "400");
    SizeWinType(f->EditWidth, "200");
    EXPECT_EQ(f->EditHeight->text(), "50");
    SizeWinType(f->EditHeight, "300");
    EXPECT_EQ(f->EditWidth->text(), "1200");
  });
}

}  // namespace
}  // namespace app_test
