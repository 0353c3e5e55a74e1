// Page numbers laid over open page documents: placement on the finished frame of single pages
// and spreads, pages that get none, the overlay limit, and the rendered digits themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_overlay.h"
#include "dizov/engine/engine_param.h"
#include "kelm/base/numeric.h"
#include "kelm/image/img_32.h"
#include "kelm/ui/project_nombre.h"
#include "kelm/ui/project_view.h"

namespace kelm {
namespace {

// 254 dpi: one centimetre is 100 pixels, so a 30 x 42 cm frame is 3000 x 4200 pixels.
constexpr int kNombreDpi = 254;

struct NombreDoc {
  CDizovEngineParam param;
  CDizovEngine engine{param};
  explicit NombreDoc(int w, int h) {
    engine.Initialize(w, h);
    engine.SetDpiAndUpdate(kNombreDpi);
  }
  int Num() { return engine.Overlay()->OverlayNum(); }
  const COverlayImage* At(int i) { return engine.Overlay()->Overlay(i); }
};

// Pages 1..count, right binding; every page a comic page with a 30 x 42 cm frame.
void NombreProject(CDizovProjectView& p, int count) {
  p.InitProject();
  p.SetPageNum(count);
  p.SetPageBegin(1);
  p.nombre = true;
  p.nombreInfo.nombreFont = L"DejaVu Sans";
  for (int i = 0; i < count; ++i) {
    CDizovPage& page = p.pages[size_t(i)];
    page.filename = L"p" + std::to_wstring(i) + L".vlp";
    page.comic = true;
    page.comicTemplate.SetB4();
    page.comicTemplate.outerWidth = 30;
    page.comicTemplate.outerHeight = 42;
  }
}

// Opaque dark pixels (the digits) and whether any opaque white one (an edge) is there.
void NombreInk(const CImage32& image, int* dark, int* white) {
  *dark = *white = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const uint32_t v = image.PixelGet(x, y).Value();
      const uint32_t a = v >> 24, r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
      if (a >= 0x80 && r < 0x40 && g < 0x40 && b < 0x40) ++*dark;
      if (a >= 0x80 && r > 0xC0 && g > 0xC0 && b > 0xC0) ++*white;
    }
}

TEST(ProjectNombre, SinglePagesStandOnTheirFrame) {
  CDizovProjectView p;
  NombreProject(p, 3);
  NombreDoc d(3200, 4400);
  ASSERT_EQ(int(Cm2Pixel(30, kNombreDpi)), 3000);
  struct Case {
    int index;
    int pos;
    int adjustX, adjustY;
    bool outerEdge;  // the number's right edge on the frame's right edge
  };
  // With first number 1 and right binding, page index 0 (number 1) is a left-hand page.
  ASSERT_EQ(p.Side(0), 1);
  ASSERT_EQ(p.Side(1), 0);
  const Case cases[] = {
      {1, 1, 0, 0, true},   // outside on a right-hand page: right edge
      {0, 2, 0, 0, true},   // inside on a left-hand page: right edge too
      {1, 2, 0, 0, false},  // inside on a right-hand page: left edge
      {0, 1, 0, 0, false},
      {1, 1, 10, 0, true},  // 10 mm towards the binding: 100 pixels to the left
      {1, 1, 0, 10, true},  // 10 mm up
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index << " pos " << c.pos);
    p.nombreInfo.nombrePos = c.pos;
    p.nombreInfo.nombreAdjustX = c.adjustX;
    p.nombreInfo.nombreAdjustY = c.adjustY;
    SetNombre(p, nullptr, p.pages[size_t(c.index)], &d.engine, c.index);
    ASSERT_EQ(d.Num(), 1);
    const COverlayImage* o = d.At(0);
    const int w = o->image.Width(), h = o->image.Height();
    ASSERT_GT(w, 0);
    const int shiftX = c.index == 1 ? -c.adjustX * 10 : c.adjustX * 10;
    EXPECT_EQ(o->ofsX, (c.outerEdge ? 1600 + 1500 - w : 1600 - 1500) + shiftX);
    EXPECT_EQ(o->ofsY, 2200 + 2100 - h - c.adjustY * 10);
  }
  // Hidden: against the inner edge, minus half the width, adjustments ignored.
  p.nombreInfo.nombrePos = 3;
  SetNombre(p, nullptr, p.pages[1], &d.engine, 1);
  ASSERT_EQ(d.Num(), 1);
  EXPECT_EQ(d.At(0)->ofsX, 1600 - 1500);
  EXPECT_EQ(d.At(0)->ofsY, 2200 - d.At(0)->image.Width() / 2);
}

TEST(ProjectNombre, DigitsAreDrawnWithTheirEdge) {
  CDizovProjectView p;
  NombreProject(p, 1);
  p.SetPageBegin(7);
  NombreDoc d(3200, 4400);
  CImage32 image;
  int x = 0, y = 0;
  // 14 points at 254 dpi: digits about 49 pixels tall.
  ASSERT_TRUE(GetNombreImage(p, nullptr, p.pages[0], d.engine, &image, &x, &y, 0));
  int dark = 0, white = 0;
  NombreInk(image, &dark, &white);
  EXPECT_GE(image.Height(), 40);
  EXPECT_GT(dark, 100);
  EXPECT_EQ(white, 0);
  // A wider number ("17" beside "7") renders wider at the same size.
  const int narrow = image.Width();
  p.SetPageBegin(17);
  ASSERT_TRUE(GetNombreImage(p, nullptr, p.pages[0], d.engine, &image, &x, &y, 0));
  EXPECT_GT(image.Width(), narrow);
  p.nombreInfo.nombreEdgeEnabled = true;
  p.nombreInfo.nombreEdgePixel = 3;
  ASSERT_TRUE(GetNombreImage(p, nullptr, p.pages[0], d.engine, &image, &x, &y, 0));
  NombreInk(image, &dark, &white);
  EXPECT_GT(dark, 100);
  EXPECT_GT(white, 100);
}

TEST(ProjectNombre, PagesWithoutANumberAndTheOverlayLimit) {
  CDizovProjectView p;
  NombreProject(p, 4);
  NombreDoc d(3200, 4400);
  SetNombre(p, nullptr, p.pages[1], &d.engine, 1);
  ASSERT_EQ(d.Num(), 1);
  p.pages[1].nombreDisabled = true;  // a disabled number removes the one shown
  SetNombre(p, nullptr, p.pages[1], &d.engine, 1);
  EXPECT_EQ(d.Num(), 0);
  p.pages[1].nombreDisabled = false;
  SetNombre(p, nullptr, p.pages[1], &d.engine, 1);
  p.pages[1].comic = false;  // not a comic page
  SetNombre(p, nullptr, p.pages[1], &d.engine, 1);
  EXPECT_EQ(d.Num(), 0);
  p.pages[1].comic = true;
  SetNombre(p, nullptr, p.pages[1], &d.engine, 1);
  ClearNombre(&d.engine);
  EXPECT_EQ(d.Num(), 0);
  // A spread page alone in its row (the last page after an even count) shows nothing.
  p.SetPageNum(1);
  NombreProject(p, 1);
  p.pages[0].spread = true;
  ASSERT_EQ(p.NeighborIndex(0), -1);
  SetNombre(p, nullptr, p.pages[0], &d.engine, 0);
  EXPECT_EQ(d.Num(), 0);
  // A full overlay list leaves the number out, never past eight.
  NombreProject(p, 3);
  CImage32 block;
  block.Resize(4, 4);
  block.Fill(TBpp32{0, 0, 0, 0});  // a new image holds whatever its block held
  CDizovEngineOverlay* o = d.engine.Overlay();
  p.pages[1].spread = true;
  SetNombre(p, nullptr, p.pages[1], &d.engine, 1);
  EXPECT_EQ(d.Num(), 2);
  for (int k = 0; k < 6; ++k) o->AddOverlay(&block);
  EXPECT_EQ(d.Num(), 8);
  EXPECT_EQ(o->AddOverlay(&block), nullptr);
}

TEST(ProjectNombre, SpreadsCarryBothNumbers) {
  CDizovProjectView p;
  NombreProject(p, 3);
  // Pages 2 and 3 (indices 1 and 2) share a row; the spread flag sits on index 1.
  ASSERT_EQ(p.NeighborIndex(1), 2);
  p.pages[1].spread = true;
  p.nombreInfo.nombrePos = 0;
  NombreDoc d(6400, 4400);
  for (int flagged : {1, 2}) {
    SCOPED_TRACE(flagged);
    SetNombre(p, nullptr, p.pages[1], &d.engine, flagged);
    ASSERT_EQ(d.Num(), 2);
    // Centred numbers on frames at W/2 -+ 1500; the left-hand page's number on the left.
    const COverlayImage* first = d.At(0);
    const COverlayImage* second = d.At(1);
    const int leftIndex = p.Side(1) == 1 ? 1 : 2;
    const COverlayImage* left = leftIndex == flagged ? first : second;
    const COverlayImage* right = leftIndex == flagged ? second : first;
    EXPECT_EQ(left->ofsX, 3200 - 1500 - left->image.Width() / 2);
    EXPECT_EQ(right->ofsX, 3200 + 1500 - right->image.Width() / 2);
  }
  p.pages[1].comicTemplate.openOffset = 1.0;  // 100 pixels further out each
  SetNombre(p, nullptr, p.pages[1], &d.engine, 1);
  ASSERT_EQ(d.Num(), 2);
  const int xs[2] = {d.At(0)->ofsX + d.At(0)->image.Width() / 2, d.At(1)->ofsX + d.At(1)->image.Width() / 2};
  EXPECT_EQ(std::min(xs[0], xs[1]), 3200 - 1600);
  EXPECT_EQ(std::max(xs[0], xs[1]), 3200 + 1600);
}

}  // namespace
}  // namespace kelm
