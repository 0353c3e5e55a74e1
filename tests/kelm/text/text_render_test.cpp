// Measuring and drawing strings per character, the compositing onto 32-bit images, coverage
// labels and the label cache.
#include <gtest/gtest.h>

#include <string>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"
#include "kelm/text/font.h"
#include "kelm/text/font_dc.h"
#include "kelm/text/text_render.h"
#include "kelm/text/text_render_cache.h"
#include "text_test_support.h"

namespace {

using kelm::CFontDC;
using kelm::CImage32;
using kelm::CImage8;
using kelm::CTextRender;
using kelm::CTextRenderCache;
using kelm::CTextRenderProp;
using kelm::NRECT;
using kelm::TBpp32;
using namespace text_test;

constexpr TBpp32 kWhite = TBpp32::FromValue(0xFFFFFFFFu);

CTextRender Render(const std::wstring& face, int size, bool aa = true) {
  CTextRender r;
  r.SetFont(face, 0);
  r.SetCharSize(size);
  r.SetAA(aa);
  return r;
}

TEST(TextRenderProp, DefaultsAndIsSame) {
  CTextRenderProp p;
  EXPECT_EQ(p.fontType, CTextRenderProp::FONT_CREATE);
  EXPECT_EQ(p.face, L"MS UI Gothic");
  EXPECT_EQ(p.charset, 128u);
  EXPECT_EQ(p.size, 10);
  EXPECT_EQ(p.margin, 0);
  EXPECT_EQ(p.color.Value(), 0xFF000000u);
  EXPECT_FALSE(p.aa || p.bold || p.italic || p.underline || p.strikeOut);
  // Each field on its own makes a difference.
  const std::vector<void (*)(CTextRenderProp&)> changes = {
      [](CTextRenderProp& q) { q.fontType = CTextRenderProp::FONT_GUI; },
      [](CTextRenderProp& q) { q.face = L"MS UI Gothic2"; },
      [](CTextRenderProp& q) { q.charset = 134; },
      [](CTextRenderProp& q) { q.size = 11; },
      [](CTextRenderProp& q) { q.margin = -1; },
      [](CTextRenderProp& q) { q.bold = true; },
      [](CTextRenderProp& q) { q.italic = true; },
      [](CTextRenderProp& q) { q.underline = true; },
      [](CTextRenderProp& q) { q.strikeOut = true; },
      [](CTextRenderProp& q) { q.color = TBpp32::FromValue(0xFF000001u); },
      [](CTextRenderProp& q) { q.aa = true; },
  };
  for (size_t i = 0; i < changes.size(); ++i) {
    CTextRenderProp q;
    changes[i](q);
    EXPECT_FALSE(p.IsSame(q)) << i;
    q.Clear();
    EXPECT_TRUE(p.IsSame(q)) << i;
  }
}

// With DejaVu Sans Mono at an advance of 8: margin -2 measures 14, margin 2 measures 20.
TEST(TextRender, MarginsMeasurePerCharacter) {
  if (!HaveFont(kDejaVuMono)) return;
  int size = 0;
  for (int s = 8; s < 30 && size == 0; ++s) {
    CTextRender r = Render(L"DejaVu Sans Mono", s);
    CFontDC dc;
    NRECT box;
    r.DrawString(&dc, L"a", 0, 0, &box, false);
    if (box.width == 8) size = s;
  }
  ASSERT_GT(size, 0);
  struct Case {
    int margin;
    NRECT whole;
    NRECT second;
  };
  CFontDC dc;
  CTextRender r = Render(L"DejaVu Sans Mono", size);
  NRECT one;
  r.DrawString(&dc, L"a", 5, 7, &one, false);
  const int h = one.height;
  const Case cases[] = {{-2, NRECT(5, 7, 14, h), NRECT(11, 7, 8, h)},
                        {2, NRECT(5, 7, 20, h), NRECT(15, 7, 10, h)},
                        {0, NRECT(5, 7, 16, h), NRECT(13, 7, 8, h)}};
  for (const Case& c : cases) {
    r.SetCharMargin(c.margin);
    NRECT whole, second;
    r.DrawString(&dc, L"ab", 5, 7, &whole, false);
    EXPECT_EQ(whole, c.whole) << c.margin;
    r.SetStyle(&dc);
    const int pen = 5 + 8 + c.margin;
    const wchar_t b = L'b';
    r.DrawChar(&dc, &b, pen, 7, &second, false);
    r.ReleaseStyle(&dc);
    second.width = c.margin >= 0 ? second.width + c.margin : second.width;
    EXPECT_EQ(second, c.second) << c.margin;
  }
  // An empty string: a 1-pixel box of the cell height.
  NRECT empty;
  r.DrawString(&dc, L"", 3, 4, &empty, false);
  EXPECT_EQ(empty, NRECT(3, 4, 1, h));
  EXPECT_EQ(r.GetBlankLineRect(&dc, 3, 4).width, 1);
  // DrawCharGdiPlus is kept and does nothing.
  NRECT untouched(1, 2, 3, 4);
  r.DrawCharGdiPlus(&dc, L"a", 0, 0, &untouched, true);
  EXPECT_EQ(untouched, NRECT(1, 2, 3, 4));
}

// A character outside the Basic Multilingual Plane is one character: one box, one advance.
TEST(TextRender, CodePointsBeyondTheBmpAreOneCharacter) {
  if (!HaveFont(kDejaVuSans)) return;
  CTextRender r = Render(L"DejaVu Sans", 20);
  r.SetCharMargin(3);
  CFontDC dc;
  r.SetStyle(&dc);
  int sum = 0;
  for (char32_t c : std::u32string(U"a\U0001D400b")) {
    kelm::CCharABC abc;
    dc.GetCharABCWidths(c, &abc);
    sum += abc.Advance() + 3;
  }
  r.ReleaseStyle(&dc);
  NRECT box;
  r.DrawString(&dc, L"a\U0001D400b", 0, 0, &box, false);
  EXPECT_EQ(std::wstring(L"a\U0001D400b").size(), 3u);
  EXPECT_EQ(box.width, sum);
}

// Composited onto a transparent image the text has the colour and the coverage as alpha; the
// opaque-on-white and coverage forms agree with it.
TEST(TextRender, ImageFormsAgree) {
  if (!HaveFont(kDejaVuSans)) return;
  CTextRender r = Render(L"DejaVu Sans", 24);
  const TBpp32 red = TBpp32::FromValue(0xFFC01020u);
  r.SetColor(red);
  CImage8 cov;
  r.GetString(cov, L"Ag");
  CImage32 onWhite;
  r.DrawString(onWhite, L"Ag");
  ASSERT_EQ(onWhite.Width(), cov.Width());
  ASSERT_EQ(onWhite.Height(), cov.Height());
  CImage32 clear(cov.Width() + 10, cov.Height() + 10);
  clear.Fill(TBpp32{});
  NRECT at;
  r.DrawString(&clear, L"Ag", 4, 6, &at, true);
  EXPECT_EQ(at, NRECT(4, 6, cov.Width(), cov.Height()));
  int ink = 0;
  for (int y = 0; y < cov.Height(); ++y) {
    for (int x = 0; x < cov.Width(); ++x) {
      const int k = cov.PixelGet(x, y).v;
      ink += k != 0;
      const TBpp32 w = onWhite.PixelGet(x, y);
      EXPECT_EQ(w.a, 255);
      EXPECT_EQ(w.r, kelm::Div255(255u * (255 - k) + red.r * k));
      const TBpp32 c = clear.PixelGet(x + 4, y + 6);
      // Black on white read back as 255 - mean, then the colour with that alpha.
      EXPECT_EQ(c.a, k);
      if (k != 0) {
        EXPECT_EQ(c.Value() & 0xFFFFFF, red.Value() & 0xFFFFFF);
      }
    }
  }
  EXPECT_GT(ink, 50);
  // A surface draws the same coverage in place, alpha untouched.
  kelm::CImageViewWin32 view(cov.Width(), cov.Height());
  view.Fill(TBpp32::FromValue(0x80FFFFFFu));
  r.SetColor(TBpp32::FromValue(0xFF000000u));
  r.DrawString(&view, L"Ag", 0, 0, nullptr, true);
  for (int y = 0; y < cov.Height(); ++y) {
    for (int x = 0; x < cov.Width(); ++x) {
      EXPECT_EQ(255 - view.PixelGet(x, y).r, cov.PixelGet(x, y).v);
      EXPECT_EQ(view.PixelGet(x, y).a, 0x80);
    }
  }
}

// The slanted last glyph reaches past its advance: the temporary is size / 2 wider.
TEST(TextRender, ItalicGetsHalfTheSizeMore) {
  if (!HaveFont(kDejaVuSans)) return;
  for (const bool italic : {false, true}) {
    CTextRender r = Render(L"DejaVu Sans", 40);
    r.SetItalic(italic);
    CImage32 img(200, 80);
    img.Fill(TBpp32{});
    NRECT at;
    r.DrawString(&img, L"lI", 10, 5, &at, true);
    int right = -1;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 200; ++x) {
        if (img.PixelGet(x, y).a != 0) right = std::max(right, x);
      }
    }
    if (italic) {
      EXPECT_GE(right, at.Right()) << "the slant is cut";
      EXPECT_LT(right, at.Right() + 20);
    } else {
      EXPECT_LT(right, at.Right());
    }
  }
}

TEST(TextRender, BadSizesAndFacesDoNotCrash) {
  if (!HaveFont(kDejaVuSans)) return;
  for (int size : {0, -1, -30, 1, 100000, -100000}) {
    CTextRender r = Render(L"DejaVu Sans", size);
    CImage8 cov;
    r.GetString(cov, L".");
    EXPECT_GE(cov.Width(), 1);
    EXPECT_GE(cov.Height(), 1);
    EXPECT_LE(cov.Height(), 10000);  // an em of at most 5000
  }
  // An empty face keeps the context's font; stock fonts are used by kind.
  for (auto type : {CTextRenderProp::FONT_GUI, CTextRenderProp::FONT_SYSTEM,
                    CTextRenderProp::FONT_CREATE}) {
    CTextRender r;
    r.SetFont(L"", 0);
    r.SetFont(type);
    CFontDC dc;
    NRECT box;
    r.DrawString(&dc, L"x", 0, 0, &box, false);
    EXPECT_GT(box.width, 0);
    EXPECT_EQ(dc.Font(), kelm::FontStock(kelm::STOCK_GUI).get());  // restored after the call
  }
  CTextRender sys;
  sys.SetFont(CTextRenderProp::FONT_SYSTEM);
  CFontDC dc;
  NRECT box;
  sys.DrawString(&dc, L"x", 0, 0, &box, false);
  EXPECT_EQ(box.height, kelm::FontStock(kelm::STOCK_SYSTEM)->Metrics().height);
}

TEST(TextRenderCache, HoldsMaxPlusOneAndEvictsLeastRecentlyUsed) {
  if (!HaveFont(kDejaVuSans)) return;
  CTextRenderCache cache;
  EXPECT_EQ(cache.Max(), 10u);
  CTextRenderProp p;
  p.face = L"DejaVu Sans";
  p.size = 12;
  CImage8 out;
  bool hit = true;
  for (int i = 0; i < 11; ++i) {
    cache.GetString(p, out, L"label " + std::to_wstring(i), hit);
    EXPECT_FALSE(hit);
  }
  EXPECT_EQ(cache.Size(), 11u);
  // Use label 0 again: label 1 is now the least recently used.
  cache.GetString(p, out, L"label 0", hit);
  EXPECT_TRUE(hit);
  CImage8 direct;
  CTextRender r;
  r.SetProp(p);
  r.GetString(direct, L"label 0");
  EXPECT_TRUE(SameImage(out, direct));
  cache.GetString(p, out, L"label 11", hit);
  EXPECT_FALSE(hit);
  EXPECT_EQ(cache.Size(), 11u);
  cache.GetString(p, out, L"label 0", hit);
  EXPECT_TRUE(hit);
  cache.GetString(p, out, L"label 2", hit);
  EXPECT_TRUE(hit);
  cache.GetString(p, out, L"label 1", hit);
  EXPECT_FALSE(hit) << "label 1 should have been evicted";

  // Two requests that differ only in colour make two entries with the same image.
  cache.SetMax(10);
  EXPECT_EQ(cache.Size(), 0u);
  CImage8 black, blue;
  cache.GetString(p, black, L"x", hit);
  p.color = TBpp32::FromValue(0xFF0000FFu);
  cache.GetString(p, blue, L"x", hit);
  EXPECT_FALSE(hit);
  EXPECT_EQ(cache.Size(), 2u);
  EXPECT_TRUE(SameImage(black, blue));
}

TEST(TextRenderCache, CoverageIsTheCachedImageItself) {
  if (!HaveFont(kDejaVuSans)) return;
  CTextRenderCache cache;
  CTextRenderProp p;
  p.face = L"DejaVu Sans";
  p.size = 14;
  bool hit = true;
  const CImage8* first = &cache.Coverage(p, L"Brush 12", hit);
  EXPECT_FALSE(hit);
  CImage8 direct;
  CTextRender r;
  r.SetProp(p);
  r.GetString(direct, L"Brush 12");
  EXPECT_TRUE(SameImage(*first, direct));
  // Other labels in between: a hit hands back the same image, not a copy.
  cache.Coverage(p, L"Brush 13", hit);
  EXPECT_EQ(&cache.Coverage(p, L"Brush 12", hit), first);
  EXPECT_TRUE(hit);
  // GetString copies that image.
  CImage8 out;
  cache.GetString(p, out, L"Brush 12", hit);
  EXPECT_TRUE(hit);
  EXPECT_TRUE(SameImage(out, direct));
}

}  // namespace
