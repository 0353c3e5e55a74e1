// Text balloons: sizes from points, the block layout, edges, vertical writing, rotation and the
// 1-bit mask, and the text-drawing context of the 1-bit bitmap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/text/font_dc.h"
#include "kelm/text/image_win.h"
#include "kelm/text/text_balloon.h"
#include "text_test_support.h"

namespace {

using kelm::CImage1;
using kelm::CImage32;
using kelm::CTextBalloon;
using kelm::NRECT;
using kelm::TBpp32;
using namespace text_test;

// Unit 1 makes cs, cm and lm plain pixels, so the 72 dpi passed throughout the layout tests does
// not scale anything: cs 20 is a 20-pixel font at any dpi.
CTextBalloon Balloon(std::initializer_list<const wchar_t*> lines, double cs = 20) {
  CTextBalloon b;
  b.SetFont(L"DejaVu Sans", 0);
  b.unit = 1;
  b.cs = cs;
  for (const wchar_t* l : lines) b.AddLine(l);
  return b;
}

// Width and height of one line as the renderer measures it.
NRECT Measure(const CTextBalloon& b, const std::wstring& line) {
  // GetTextRender also writes the line margin in pixels here; a single line has no use for it.
  int m = 0;
  kelm::CTextRender r = b.GetTextRender(72, m);
  NRECT box;
  // The null target with drawing off leaves only the measuring. The cast is needed because
  // DrawString also takes pointers to other kinds of target, and a bare nullptr would not pick
  // one.
  r.DrawString(static_cast<CImage32*>(nullptr), line, 0, 0, &box, false);
  return box;
}

// Bounds of the pixels whose alpha is not 0.
NRECT Ink(const CImage32& img) {
  NRECT r;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      if (img.PixelGet(x, y).a != 0) r.Add(x, y);
    }
  }
  return r;
}

TEST(TextBalloon, DefaultsCopyAndEdgeSwap) {
  CTextBalloon b;
  EXPECT_TRUE(b.font.empty());
  EXPECT_EQ(b.charset, 128u);
  EXPECT_EQ(b.cs, 10.0);
  EXPECT_TRUE(b.aa);
  EXPECT_EQ(b.color.Value(), 0xFF000000u);
  EXPECT_EQ(b.edgeColor.Value(), 0xFFFFFFFFu);
  EXPECT_EQ(b.edgeColor2.Value(), 0xFF000000u);
  EXPECT_EQ(b.LineNum(), 0);
  EXPECT_EQ(b.FirstLine(), L"");
  EXPECT_EQ(b.Line(3), L"");

  CTextBalloon src = Balloon({L"one", L"two"});
  // The 16 characters are the 11 of the name, a NUL and "tail". Copy has to stop at the NUL, so
  // the font compares equal to the 11-character name below.
  src.font = std::wstring(L"DejaVu Sans\0tail", 16);
  src.edgePixel = 2;
  src.edgePixel2 = 5;
  src.edgeColor = TBpp32::FromValue(0xFF112233u);
  src.user1 = 7;
  src.rotRad = 0.5;
  CTextBalloon dst = Balloon({L"old"});
  // dst already holds a line, so a count of 2 afterwards shows that Copy replaces the lines and
  // does not append to them.
  dst.Copy(src);
  EXPECT_EQ(dst.font, L"DejaVu Sans");
  EXPECT_EQ(dst.LineNum(), 2);
  EXPECT_EQ(dst.Line(1), L"two");
  EXPECT_EQ(dst.user1, 7);
  EXPECT_EQ(dst.rotRad, 0.5);
  // Widths and colours swap together; swapping a second time must give back the starting state,
  // including the default black outer colour.
  dst.EdgeSwap();
  EXPECT_EQ(dst.edgePixel, 5);
  EXPECT_EQ(dst.edgePixel2, 2);
  EXPECT_EQ(dst.edgeColor2.Value(), 0xFF112233u);
  dst.EdgeSwap();
  EXPECT_EQ(dst.edgePixel, 2);
  EXPECT_EQ(dst.edgeColor.Value(), 0xFF112233u);
  EXPECT_EQ(dst.edgeColor2.Value(), 0xFF000000u);
}

TEST(TextBalloon, SizesFromPointsAndPixels) {
  struct Case {
    int unit;
    double v;
    int dpi;
    double pixels;
  };
  // Unit 0 is points: v / 72 * dpi, so 72 points at 96 dpi are 96 pixels. Unit 1 takes v as it is.
  // Both are capped at 5000: 400 points at 1200 dpi would be 6666.7.
  const Case cases[] = {{0, 10.0, 350, 10.0 / 72 * 350}, {1, 10.0, 350, 10.0},
                        {0, 400, 1200, 5000},           {1, 6000, 72, 5000},
                        {0, 72, 96, 96}};
  for (const Case& c : cases) {
    CTextBalloon b;
    b.unit = c.unit;
    EXPECT_DOUBLE_EQ(b.SizeToPixel(c.v, c.dpi), c.pixels);
    EXPECT_DOUBLE_EQ(b.SizeToPseudoPt(c.v, c.dpi), c.pixels);
  }
  CTextBalloon b;
  b.cs = 10;
  b.cm = 400;
  b.lm = -1.5;
  b.unit = 0;
  int m = 0;
  // 10 / 72 * 350 is 48.6, and the character size drops the fraction.
  EXPECT_EQ(b.GetTextRender(350, m).CharSize(), 48);
  EXPECT_EQ(b.GetTextRender(1200, m).Prop().margin, 5000);
  // m still holds what the 1200 dpi call wrote: -1.5 / 72 * 1200 = -25.
  EXPECT_EQ(m, -25);  // trunc(-25.0)
  b.unit = 1;
  EXPECT_EQ(b.GetTextRender(350, m).CharSize(), 10);
  // In pixels -1.5 is cut toward zero, giving -1 and not -2.
  EXPECT_EQ(m, -1);
}

// No lines: a transparent image 3 + 2p high.
TEST(TextBalloon, EmptyBalloonIsTransparent) {
  for (auto [e1, e2] : {std::pair{0, 0}, std::pair{2, 3}}) {
    CTextBalloon b = Balloon({});
    b.edgePixel = e1;
    b.edgePixel2 = e2;
    CImage32 out;
    b.UpdateImage(&out, 72);
    // Each edge counts at the top and the bottom: widths 2 and 3 give 3 + 2 * 5 = 13 rows.
    EXPECT_EQ(out.Height(), 3 + 2 * (e1 + e2));
    EXPECT_TRUE(out.IsNull());
  }
}

TEST(TextBalloon, LayoutAlignmentAndLineMargins) {
  if (!HaveFont(kDejaVuSans)) return;
  CTextBalloon b = Balloon({L"Wide line", L"ab"});
  const NRECT l0 = Measure(b, L"Wide line"), l1 = Measure(b, L"ab");
  for (int align : {0, 1, 2}) {
    b.align = align;
    CImage32 out;
    b.UpdateImage(&out, 72);
    EXPECT_EQ(out.Width(), l0.width);
    EXPECT_EQ(out.Height(), l0.height + l1.height + 3);
    // The second line's ink lies within its aligned box.
    const int x = align == 2 ? l0.width - l1.width : align == 1 ? l0.width / 2 - l1.width / 2 : 0;
    CImage32 second;
    second.Copy(out);
    // With no line margin the second line starts right below the first. The band leaves out the 3
    // extra rows at the bottom of the block.
    const NRECT band(0, l0.height, out.Width(), l1.height);
    second.Crop(&band);
    const NRECT ink = Ink(second);
    EXPECT_GE(ink.x, x) << align;
    EXPECT_LE(ink.Right(), x + l1.width) << align;
  }
  // A negative line margin overlaps the lines; the block stays the lines' heights plus 3.
  b.align = 0;
  b.lm = -8;
  CImage32 out;
  b.UpdateImage(&out, 72);
  EXPECT_EQ(out.Height(), l0.height + l1.height + 3);
  const NRECT ink = Ink(out);
  // The second line starts 8 pixels higher, so together with the 3 extra rows at least the last 11
  // rows hold no ink.
  EXPECT_LE(ink.Bottom(), l0.height - 8 + l1.height);
  // Italic: the block is size / 2 wider and end-aligned lines move right with it.
  b.lm = 0;
  b.italic = true;
  b.align = 2;
  b.UpdateImage(&out, 72);
  // Half of the character size 20 is the extra 10. The line is measured again because b is italic
  // by now.
  EXPECT_EQ(out.Width(), Measure(b, L"Wide line").width + 10);
}

// The text's colour over the inner edge over the outer edge.
TEST(TextBalloon, EdgesSurroundTheText) {
  if (!HaveFont(kDejaVuSans)) return;
  CTextBalloon b = Balloon({L"I"}, 40);
  // Without anti-aliasing each pixel along the row is one pure colour, so exact comparisons work.
  b.aa = false;
  b.color = TBpp32::FromValue(0xFF0000FFu);
  b.edgeColor = TBpp32::FromValue(0xFF00FF00u);
  b.edgeColor2 = TBpp32::FromValue(0xFFFF0000u);
  b.edgePixel = 2;
  b.edgePixel2 = 3;
  CImage32 plain;
  CTextBalloon noEdge = b;
  noEdge.Copy(b);
  // Only the edges differ between the two balloons, so the plain image gives the position of the
  // text inside the edged one.
  noEdge.edgePixel = noEdge.edgePixel2 = 0;
  noEdge.UpdateImage(&plain, 72);
  CImage32 out;
  b.UpdateImage(&out, 72);
  // Both edges lie on both sides: 2 * (2 + 3) = 10.
  ASSERT_EQ(out.Width(), plain.Width() + 10);
  ASSERT_EQ(out.Height(), plain.Height() + 10);
  const NRECT text = Ink(plain);
  // Along the middle row: outer edge, inner edge, text, inner edge, outer edge.
  const int y = 5 + text.y + text.height / 2;
  // The edges push the text 5 pixels right and down from its place in the plain image. An "I" is
  // used because its stem fills the leftmost ink column at mid height. Going left from it come 2
  // inner pixels, 3 outer ones, then transparency at left - 6.
  const int left = 5 + text.x;
  EXPECT_EQ(out.PixelGet(left, y).Value(), 0xFF0000FFu);
  EXPECT_EQ(out.PixelGet(left - 1, y).Value(), 0xFF00FF00u);
  EXPECT_EQ(out.PixelGet(left - 2, y).Value(), 0xFF00FF00u);
  EXPECT_EQ(out.PixelGet(left - 3, y).Value(), 0xFFFF0000u);
  EXPECT_EQ(out.PixelGet(left - 5, y).Value(), 0xFFFF0000u);
  EXPECT_EQ(out.PixelGet(left - 6, y).a, 0);
}

TEST(TextBalloon, ColumnAndRotationTurnTheBlock) {
  if (!HaveFont(kDejaVuSans)) return;
  CTextBalloon b = Balloon({L"ab", L"c"});
  CImage32 flat, turned;
  b.UpdateImage(&flat, 72);
  b.column = true;
  b.UpdateImage(&turned, 72);
  ASSERT_EQ(turned.Width(), flat.Height());
  ASSERT_EQ(turned.Height(), flat.Width());
  // Quarter turn right: (x, y) shows flat (y, H - 1 - x); the first line is the rightmost column.
  for (int y = 0; y < turned.Height(); ++y) {
    for (int x = 0; x < turned.Width(); ++x) {
      ASSERT_EQ(turned.PixelGet(x, y), flat.PixelGet(y, flat.Height() - 1 - x));
    }
  }
  // Column mode goes off again so that the rotation alone is compared with the flat block.
  b.column = false;
  b.rotRad = std::acos(-1.0) / 4;
  CImage32 rotated;
  b.UpdateImage(&rotated, 72);
  // A w x h block turned by 45 degrees has a bounding box of (w + h) * sqrt(0.5) on both sides;
  // the tolerance of 1 leaves room for rounding to whole pixels.
  const double s = std::sqrt(0.5);
  EXPECT_NEAR(rotated.Width(), (flat.Width() + flat.Height()) * s, 1.0);
  EXPECT_NEAR(rotated.Height(), (flat.Width() + flat.Height()) * s, 1.0);
  EXPECT_FALSE(rotated.IsNull());
}

// The 1-bit mask is the mono text without the 3 rows: bits where the non-AA image is opaque.
TEST(TextBalloon, OneBitMaskMatchesMonoImage) {
  if (!HaveFont(kDejaVuSans)) return;
  for (const bool column : {false, true}) {
    CTextBalloon b = Balloon({L"Mask", L"xy"});
    // Mono text has no partial coverage, so alpha 255 is an exact match for a set bit.
    b.aa = false;
    b.align = 1;
    b.column = column;
    CImage32 rgba;
    CImage1 mask;
    b.UpdateImage(&rgba, 72);
    b.UpdateImage(&mask, 72);
    if (column) {
      ASSERT_EQ(mask.Width() + 3, rgba.Width());
      ASSERT_EQ(mask.Height(), rgba.Height());
    } else {
      ASSERT_EQ(mask.Width(), rgba.Width());
      ASSERT_EQ(mask.Height() + 3, rgba.Height());
    }
    int set = 0;
    for (int y = 0; y < mask.Height(); ++y) {
      for (int x = 0; x < mask.Width(); ++x) {
        const bool bit = mask.PixelGet(x, y).v != 0;
        set += bit;
        // The 3 extra rows are at the bottom of the flat block. The quarter turn moves them to the
        // left, so in column mode mask column x is image column x + 3.
        ASSERT_EQ(bit, rgba.PixelGet(column ? x + 3 : x, y).a == 255) << x << "," << y;
      }
    }
    // Two blank images would also agree at each pixel; the count rules that out.
    EXPECT_GT(set, 20);
  }
}

// Blocks are cut to 20000 pixels a side; sizes to 5000.
TEST(TextBalloon, HugeBlocksAreCut) {
  if (!HaveFont(kDejaVuSans)) return;
  CTextBalloon b = Balloon({}, 10);
  // 4000 characters pass the limit as soon as each advances more than 5 pixels.
  b.AddLine(std::wstring(4000, L'M'));
  CImage32 out;
  b.UpdateImage(&out, 72);
  EXPECT_EQ(out.Width(), 20000);
  CImage1 mask;
  b.UpdateImage(&mask, 72);
  EXPECT_EQ(mask.Width(), 20000);
  // Edge widths too large for any image: a 1 x 1 transparent image, as a failed allocation.
  for (auto [e1, e2] : {std::pair{1 << 20, 0}, std::pair{INT32_MAX, INT32_MAX}}) {
    CTextBalloon edged = Balloon({L"x"});
    edged.edgePixel = e1;
    edged.edgePixel2 = e2;
    edged.UpdateImage(&out, 72);
    EXPECT_EQ(out.Width(), 1);
    EXPECT_EQ(out.Height(), 1);
    EXPECT_TRUE(out.IsNull());
  }
  // Values no file should hold: no crash, the text drawn at sane sizes.
  CTextBalloon odd = Balloon({L"x"});
  // For a NaN angle with extreme sizes only an image at least 1 pixel wide is required, not a
  // particular result.
  odd.rotRad = std::nan("");
  odd.cs = 1e-300;
  odd.lm = -1e300;
  odd.UpdateImage(&out, 72);
  EXPECT_GE(out.Width(), 1);
  // An infinite angle counts as no rotation: the image must equal the one drawn with angle 0.
  odd.rotRad = INFINITY;
  odd.cs = 12;
  odd.lm = 0;
  CImage32 straight;
  odd.UpdateImage(&out, 72);
  odd.rotRad = 0;
  odd.UpdateImage(&straight, 72);
  EXPECT_TRUE(out.IsSame(&straight));
  // The mask has none of the 3 extra rows, so with no lines it becomes 1 x 1, replacing the
  // 20000-pixel mask from above.
  CTextBalloon empty = Balloon({});
  empty.UpdateImage(&mask, 72);
  EXPECT_EQ(mask.Width(), 1);
  EXPECT_EQ(mask.Height(), 1);
}

TEST(ImageWin, OneBitSectionPastesSetBits) {
  kelm::CImageWin win;
  EXPECT_FALSE(win.Create1(0, 5));
  // This would take 10^10 bits, about 1.25 GB. The refusal must leave win usable for the next
  // Create1.
  EXPECT_FALSE(win.Create1(100000, 100000));
  ASSERT_TRUE(win.Create1(13, 4));
  EXPECT_EQ(win.BitCount(), 1);
  CImage1 img;
  // A 1-bit target takes on the section's size: img starts out empty and ends 13 wide, with no bit
  // set as nothing was drawn.
  win.Paste(&img);
  EXPECT_EQ(img.Width(), 13);
  EXPECT_TRUE(img.IsNull());
  if (HaveFont(kDejaVuSans)) {
    ASSERT_TRUE(win.Create1(30, 20));
    win.hDC()->TextOut(2, 1, U'H');
    win.Paste(&img);
    EXPECT_FALSE(img.IsNull());
    // The text starts at (2, 1), so the corner must stay clear; a set bit here would mean inverted
    // or misplaced pixels.
    EXPECT_EQ(img.PixelGet(0, 0).v, 0);
  }
  // Free may be called twice, and a Paste after it leaves the target as it was.
  win.Free();
  win.Free();
  CImage1 untouched(3, 3);
  untouched.Fill(true);
  win.Paste(&untouched);
  EXPECT_EQ(untouched.Width(), 3);
}

TEST(ImageWin, EightAndTwentyFourBitSectionsPasteOnlyIntoTheirKind) {
  // Rows are bottom-up and padded: width 3 takes 4 bytes at 8 bits and 12 at 24 bits.
  struct Case {
    int bits, rowBytes;
  };
  for (const Case c : {Case{8, 4}, Case{24, 12}}) {
    SCOPED_TRACE(c.bits);
    kelm::CImageWin win;
    ASSERT_TRUE(c.bits == 8 ? win.Create8(3, 2) : win.Create24(3, 2));
    EXPECT_EQ(win.BitCount(), c.bits);
    // Rows are padded to a multiple of 4 bytes: 3 * 3 = 9 becomes 12 at 24 bits.
    ASSERT_EQ(win.RowBytes(), c.rowBytes);
    uint8_t* bits = win.hBitmap();
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0) << "zeroed";
    // Image row 0 is the block's last row.
    bits[c.rowBytes + 0] = 10;
    // At 8 bits the three bytes are pixels 0, 1 and 2 of the row; at 24 bits they are the three
    // colour channels of pixel 0.
    bits[c.rowBytes + 1] = 20;
    bits[c.rowBytes + 2] = 30;
    kelm::CImage8 i8(3, 2);
    CImage32 i32(3, 2);
    // The markers 99 and 9 show whether Paste wrote to the target of the other kind.
    i8.PixelSet(0, 0, kelm::TBpp8{99});
    i32.PixelSet(0, 0, TBpp32{9, 9, 9, 9});
    win.Paste(&i8);
    win.Paste(&i32);
    if (c.bits == 8) {
      EXPECT_EQ(i8.PixelGet(0, 0).v, 10);
      EXPECT_EQ(i8.PixelGet(2, 0).v, 30);
      EXPECT_EQ(i8.PixelGet(0, 1).v, 0);
      EXPECT_EQ(i32.PixelGet(0, 0), (TBpp32{9, 9, 9, 9})) << "another kind's target stays";
    } else {
      EXPECT_EQ(i32.PixelGet(0, 0), (TBpp32{10, 20, 30, 255}));
      // A 24-bit section has no alpha, so Paste fills in 255 even for pixels left at zero.
      EXPECT_EQ(i32.PixelGet(0, 1), (TBpp32{0, 0, 0, 255}));
      EXPECT_EQ(i8.PixelGet(0, 0).v, 99);
    }
    // Unlike the 1-bit case, a target of another size is neither resized nor written.
    kelm::CImage8 wrongSize(2, 2);
    wrongSize.PixelSet(0, 0, kelm::TBpp8{7});
    win.Paste(&wrongSize);
    EXPECT_EQ(wrongSize.PixelGet(0, 0).v, 7);
    win.Free();
    EXPECT_EQ(win.hBitmap(), nullptr);
    win.Free();
  }
}

}  // namespace
