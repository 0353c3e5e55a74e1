// The font layer against outside oracles: fontconfig's choice of files, Pillow's rendering of
// the same files at the same em sizes (coverage bit for bit, ascent and descent), and
// FreeType's own hinted advances.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <string>
#include <vector>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/text/font.h"
#include "kelm/text/font_dc.h"
#include "kelm/text/text_render.h"
#include "text_test_support.h"

namespace {

using kelm::CFontDC;
using kelm::CFontRequest;
using kelm::CImage32;
using kelm::CImage8;
using kelm::TBpp32;
using namespace text_test;

std::shared_ptr<const kelm::CFont> Font(const std::wstring& face, int size, bool aa = true,
                                        uint32_t charset = 1) {
  CFontRequest r;
  r.face = face;
  r.size = size;
  r.aa = aa;
  r.charset = charset;
  return kelm::FontCreate(r);
}

// Coverage of single characters drawn black on white at cell (pad, pad) of a w x h canvas.
CImage8 DrawCoverage(const std::shared_ptr<const kelm::CFont>& font, const std::u32string& text,
                     const std::vector<int>& pens, int pad, int w, int h) {
  CImage32 canvas(w, h);
  canvas.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  CFontDC dc;
  dc.SetTarget32(canvas.Pixels(), w, h, w);
  dc.SelectFont(font);
  dc.SetTextColor(TBpp32::FromValue(0xFF000000u));
  for (size_t i = 0; i < text.size(); ++i) dc.TextOut(pad + pens[i], pad, text[i]);
  CImage8 out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out.PixelSet(x, y, kelm::TBpp8{uint8_t(255 - canvas.PixelGet(x, y).r)});
  }
  return out;
}

// Pillow's masks composited the same way (black over white, rounded division) at the pens.
CImage8 OracleCoverage(const OracleRun& run, const std::vector<int>& pens, int pad, int w, int h) {
  CImage8 white(w, h);
  white.Fill(kelm::TBpp8{255});
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    const OracleGlyph& g = run.glyphs[i];
    for (int y = 0; y < g.h; ++y) {
      for (int x = 0; x < g.w; ++x) {
        const uint32_t k = g.coverage[size_t(y) * g.w + x];
        const int px = pad + pens[i] + g.ox + x, py = pad + g.oy + y;
        const uint32_t d = white.PixelGet(px, py).v;
        white.PixelSet(px, py, kelm::TBpp8{uint8_t(kelm::Div255(d * (255 - k)))});
      }
    }
  }
  CImage8 out(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out.PixelSet(x, y, kelm::TBpp8{uint8_t(255 - white.PixelGet(x, y).v)});
  }
  return out;
}

kelm::NRECT InkBounds(const CImage8& img) {
  kelm::NRECT r;
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) {
      if (img.PixelGet(x, y).v != 0) r.Add(x, y);
    }
  }
  return r;
}

CImage8 Shift(const CImage8& img, int dx, int dy) {
  CImage8 out(img.Width(), img.Height());
  out.Fill(kelm::TBpp8{0});
  for (int y = 0; y < img.Height(); ++y) {
    for (int x = 0; x < img.Width(); ++x) out.PixelSet(x + dx, y + dy, img.PixelGet(x, y));
  }
  return out;
}

// Reports the first missing one.
bool HaveFonts() { return HaveFont(kDejaVuSans) && HaveFont(kVLGothic) && HaveFont(kWqyMicroHei); }

TEST(FontMatch, NamesAndCharsetsResolve) {
  if (!HaveFonts()) return;
  struct Case {
    std::wstring face;
    bool bold;
    uint32_t charset;
    std::vector<std::string> files;  // any of these
  };
  const Case cases[] = {
      {L"DejaVu Sans", false, 1, {kDejaVuSans}},
      {L"DejaVu Sans", true, 1, {kDejaVuSansBold}},
      {L"DejaVu Sans Mono", false, 0, {kDejaVuMono}},
      {L"VL Gothic", false, 128, {kVLGothic}},
      {L"WenQuanYi Micro Hei", false, 134, {kWqyMicroHei}},
      // The default face is not installed: the character set's language decides.
      {L"MS UI Gothic", false, 128, {kVLGothic, kVLPGothic}},
      {L"MS UI Gothic", false, 134, {kWqyMicroHei}},
      // Only what comes before the first NUL names the face.
      {std::wstring(L"DejaVu Sans Mono\0Serif", 22), false, 0, {kDejaVuMono}},
  };
  for (const Case& c : cases) {
    const std::string file = kelm::FontMatchFile(c.face, c.bold, false, c.charset);
    bool found = false;
    for (const std::string& f : c.files) found = found || f == file;
    EXPECT_TRUE(found) << "face " << std::string(c.face.begin(), c.face.end()) << " charset "
                       << c.charset << " gave " << file;
  }
  EXPECT_STREQ(kelm::CharsetLanguage(128), "ja");
  EXPECT_STREQ(kelm::CharsetLanguage(134), "zh-cn");
  EXPECT_STREQ(kelm::CharsetLanguage(136), "zh-tw");
  EXPECT_STREQ(kelm::CharsetLanguage(129), "ko");
  EXPECT_STREQ(kelm::CharsetLanguage(0), "");
  EXPECT_STREQ(kelm::CharsetLanguage(1), "");
}

TEST(FontMatch, EmbedNULFaceKeepsItsPrefix) {
  if (!HaveFonts()) return;
  const std::wstring face(L"DejaVu Sans Mono\0junk", 21);
  auto f = Font(face, 20);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->File(), kDejaVuMono);
}

// Single glyphs and their metrics equal Pillow's from the same file at the same em size, in
// both grey ("L") and mono ("1") rendering.
TEST(FontGlyph, EqualsPillowBitForBit) {
  if (!HaveFonts()) return;
  struct Face {
    const wchar_t* name;
    const char* file;
    uint32_t charset;
    std::vector<int> ppems;
    std::u32string chars;
  };
  const Face faces[] = {
      {L"DejaVu Sans", kDejaVuSans, 0, {9, 12, 16, 24, 40}, U"gAéW"},
      {L"VL Gothic", kVLGothic, 128, {12, 16, 24}, U"あ漢"},
      {L"WenQuanYi Micro Hei", kWqyMicroHei, 134, {12, 16, 24}, U"汉"},
  };
  std::vector<OracleRequest> requests;
  for (const Face& f : faces) {
    for (int ppem : f.ppems) {
      for (const char* mode : {"L", "1"}) requests.push_back({f.file, ppem, mode, f.chars});
    }
  }
  std::vector<OracleRun> runs;
  if (!RunGlyphOracle(requests, &runs)) return;
  size_t k = 0;
  for (const Face& f : faces) {
    for (int ppem : f.ppems) {
      for (const bool aa : {true, false}) {
        const OracleRun& run = runs[k++];
        auto font = Font(f.name, -ppem, aa, f.charset);
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->File(), f.file);
        EXPECT_EQ(font->Metrics().ppem, ppem);
        EXPECT_EQ(font->Metrics().ascent, run.ascent) << f.file << " " << ppem;
        EXPECT_EQ(font->Metrics().descent, run.descent) << f.file << " " << ppem;
        for (size_t i = 0; i < f.chars.size(); ++i) {
          const std::u32string one(1, f.chars[i]);
          OracleRun single;
          single.glyphs.push_back(run.glyphs[i]);
          const int pad = ppem, size = 4 * ppem;
          const CImage8 ours = DrawCoverage(font, one, {0}, pad, size, size);
          const CImage8 theirs = OracleCoverage(single, {0}, pad, size, size);
          if (aa) {
            EXPECT_TRUE(SameImage(ours, theirs))
                << f.file << " ppem " << ppem << " U+" << std::hex << uint32_t(f.chars[i]) << "\n"
                << DumpDiff(ours, theirs);
          } else {
            // Pillow places mono masks by its grey layout, which can differ from the mono
            // bitmap's own bearings by a pixel; the placement is checked against FreeType in
            // AbcSumsToFreeTypeAdvance. The shape must be equal bit for bit.
            const kelm::NRECT a = InkBounds(ours), b = InkBounds(theirs);
            EXPECT_EQ(a.width, b.width);
            EXPECT_EQ(a.height, b.height);
            EXPECT_LE(std::abs(a.x - b.x), 1);
            EXPECT_LE(std::abs(a.y - b.y), 1);
            const CImage8 shifted = Shift(theirs, a.x - b.x, a.y - b.y);
            EXPECT_TRUE(SameImage(ours, shifted))
                << f.file << " ppem " << ppem << " mono U+" << std::hex << uint32_t(f.chars[i])
                << "\n" << DumpDiff(ours, shifted);
          }
        }
      }
    }
  }
}

// A whole string is Pillow's glyphs placed at our pen positions (A + B + C per character).
TEST(FontGlyph, StringIsGlyphsAtPenPositions) {
  if (!HaveFonts()) return;
  const std::u32string text = U"Wg Aé";
  std::vector<OracleRun> runs;
  if (!RunGlyphOracle({{kDejaVuSans, 16, "L", text}}, &runs)) return;
  auto font = Font(L"DejaVu Sans", -16);
  CFontDC dc;
  dc.SelectFont(font);
  std::vector<int> pens;
  int pen = 0;
  for (char32_t c : text) {
    pens.push_back(pen);
    kelm::CCharABC abc;
    ASSERT_TRUE(dc.GetCharABCWidths(c, &abc));
    pen += abc.Advance();
  }
  const CImage8 ours = DrawCoverage(font, text, pens, 8, pen + 16, 40);
  const CImage8 theirs = OracleCoverage(runs[0], pens, 8, pen + 16, 40);
  EXPECT_TRUE(SameImage(ours, theirs)) << DumpDiff(ours, theirs);

  // The string drawn by the renderer is the same picture.
  kelm::CTextRender r;
  r.SetFont(L"DejaVu Sans", 0);
  r.SetCharSize(-16);
  r.SetAA(true);
  CImage8 label;
  r.GetString(label, L"Wg Aé");
  EXPECT_EQ(label.Width(), pen);
  for (int y = 0; y < label.Height(); ++y) {
    for (int x = 0; x < label.Width(); ++x) {
      ASSERT_EQ(label.PixelGet(x, y).v, ours.PixelGet(x + 8, y + 8).v) << x << "," << y;
    }
  }
}

// A + B + C is FreeType's own hinted advance for the same load flags.
TEST(FontGlyph, AbcSumsToFreeTypeAdvance) {
  if (!HaveFonts()) return;
  FT_Library lib;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  FT_Face face;
  ASSERT_EQ(FT_New_Face(lib, kDejaVuSans, 0, &face), 0);
  for (int ppem : {9, 13, 27}) {
    ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, ppem), 0);
    for (bool aa : {true, false}) {
      CFontDC dc;
      dc.SelectFont(Font(L"DejaVu Sans", -ppem, aa));
      for (char32_t c : std::u32string(U"iWm.é")) {
        ASSERT_EQ(FT_Load_Char(face, c, FT_LOAD_DEFAULT | (aa ? 0 : FT_LOAD_TARGET_MONO)), 0);
        ASSERT_EQ(FT_Render_Glyph(face->glyph, aa ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO),
                  0);
        kelm::CCharABC abc;
        ASSERT_TRUE(dc.GetCharABCWidths(c, &abc));
        EXPECT_EQ(abc.Advance(), face->glyph->advance.x >> 6);
        EXPECT_EQ(abc.a, face->glyph->bitmap_left);
        EXPECT_EQ(abc.b, int(face->glyph->bitmap.width));
        EXPECT_EQ(dc.Font()->Glyph(c, !aa)->top, face->glyph->bitmap_top);
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}

// The em size is the largest whose cell fits the asked height; 0 asks for the stock height and
// -h for an em of h.
TEST(FontSize, CellHeightChoosesLargestFittingEm) {
  if (!HaveFonts()) return;
  for (int cell : {1, 2, 5, 10, 13, 16, 31, 48, 100}) {
    auto f = Font(L"DejaVu Sans", cell);
    ASSERT_NE(f, nullptr);
    const int ppem = f->Metrics().ppem;
    EXPECT_GE(ppem, 1);
    if (ppem > 1) {
      EXPECT_LE(f->Metrics().height, cell) << cell;
    }
    auto next = Font(L"DejaVu Sans", -(ppem + 1));
    EXPECT_GT(next->Metrics().height, cell) << cell;
    EXPECT_EQ(f->Metrics().height, f->Metrics().ascent + f->Metrics().descent);
  }
  EXPECT_EQ(Font(L"DejaVu Sans", 0)->Metrics().ppem,
            Font(L"DejaVu Sans", kelm::kStockCellHeight)->Metrics().ppem);
  EXPECT_EQ(Font(L"DejaVu Sans", -20)->Metrics().ppem, 20);
  // Beyond any size a caller asks for: bounded, no crash.
  EXPECT_NE(Font(L"DejaVu Sans", 2000000000), nullptr);
  EXPECT_NE(Font(L"DejaVu Sans", -2000000000), nullptr);
}

TEST(FontFallback, MissingCharactersComeFromAnotherFace) {
  if (!HaveFonts()) return;
  auto f = Font(L"DejaVu Sans", 24);
  EXPECT_EQ(f->FileFor(U'A'), kDejaVuSans);
  const std::string cjk = f->FileFor(U'あ');
  EXPECT_TRUE(cjk == kVLGothic || cjk == kVLPGothic || cjk == kWqyMicroHei) << cjk;
  // Measured boxes match drawn extents, per character.
  CFontDC dc;
  dc.SelectFont(f);
  for (char32_t c : std::u32string(U"Aあ")) {
    kelm::CCharABC abc;
    ASSERT_TRUE(dc.GetCharABCWidths(c, &abc));
    EXPECT_GT(abc.b, 0);
    const int pad = 30, w = 100, h = 60;
    const CImage8 cov = DrawCoverage(f, std::u32string(1, c), {0}, pad, w, h);
    int minX = w, maxX = -1;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (cov.PixelGet(x, y).v != 0) minX = std::min(minX, x), maxX = std::max(maxX, x);
      }
    }
    EXPECT_EQ(minX, pad + abc.a);
    EXPECT_EQ(maxX + 1, pad + abc.a + abc.b);
  }
}

TEST(FontSynthesis, BoldAndItalicFollowFontconfig) {
  if (!HaveFonts()) return;
  CFontRequest r;
  r.face = L"DejaVu Sans";
  r.size = 30;
  r.italic = true;
  auto italic = kelm::FontCreate(r);
  EXPECT_TRUE(italic->Slanted());  // no italic file among the test fonts
  r.italic = false;
  r.bold = true;
  auto bold = kelm::FontCreate(r);
  EXPECT_EQ(bold->File(), kDejaVuSansBold);  // a real bold face: nothing synthesised
  EXPECT_FALSE(bold->Emboldened());
  r.face = L"VL Gothic";
  r.charset = 128;
  auto vlBold = kelm::FontCreate(r);
  r.bold = false;
  auto vl = kelm::FontCreate(r);
  EXPECT_TRUE(vlBold->Emboldened());
  auto ink = [](const kelm::CGlyph& g) {
    int n = 0;
    for (uint8_t v : g.coverage) n += v;
    return n;
  };
  EXPECT_GT(ink(*vlBold->Glyph(U'漢', false)), ink(*vl->Glyph(U'漢', false)));
  // The slanted "l" leans right: its top row's ink starts right of its bottom row's.
  auto g = italic->Glyph(U'l', false);
  auto firstInk = [&](int row) {
    for (int x = 0; x < g->width; ++x) {
      if (g->coverage[size_t(row) * g->width + x] > 128) return x;
    }
    return -1;
  };
  EXPECT_GT(firstInk(0), firstInk(g->rows - 1));
}

// Underline and strike-out are bars over the whole advance, below and above the baseline.
TEST(FontLines, UnderlineAndStrikeOutSpanTheAdvance) {
  if (!HaveFonts()) return;
  for (const bool underline : {true, false}) {
    CFontRequest r;
    r.face = L"DejaVu Sans";
    r.size = 30;
    r.underline = underline;
    r.strikeOut = !underline;
    auto f = kelm::FontCreate(r);
    CFontDC dc;
    dc.SelectFont(f);
    kelm::CCharABC abc;
    ASSERT_TRUE(dc.GetCharABCWidths(U' ', &abc));
    const CImage8 cov = DrawCoverage(f, U" ", {0}, 10, 60, 60);
    int rows = 0;
    for (int y = 0; y < 60; ++y) {
      int n = 0;
      for (int x = 0; x < 60; ++x) n += cov.PixelGet(x, y).v == 255;
      if (n == 0) continue;
      ++rows;
      EXPECT_EQ(n, abc.Advance()) << y;
      const int baseline = 10 + f->Metrics().ascent;
      if (underline) {
        EXPECT_GE(y, baseline);
        EXPECT_LT(y, 10 + f->Metrics().height);
      } else {
        EXPECT_LT(y, baseline);
      }
    }
    EXPECT_GE(rows, 1);
  }
}

// A 1-bit target gets the mono glyph: set bits exactly where mono coverage is full.
TEST(FontDC, OneBitTargetSetsMonoBits) {
  if (!HaveFonts()) return;
  auto f = Font(L"DejaVu Sans", 20, true);
  const int w = 40, h = 30, pitch = 8;
  std::vector<uint8_t> bits(size_t(pitch) * h, 0);
  CFontDC dc;
  dc.SetTarget1(bits.data(), w, h, pitch);
  dc.SelectFont(f);
  ASSERT_TRUE(dc.TextOut(5, 3, U'R'));
  auto g = f->Glyph(U'R', true);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool set = (bits[size_t(y) * pitch + x / 8] >> (7 - x % 8)) & 1;
      const int gx = x - 5 - g->left, gy = y - 3 - f->Metrics().ascent + g->top;
      const bool ink = gx >= 0 && gx < g->width && gy >= 0 && gy < g->rows &&
                       g->coverage[size_t(gy) * g->width + gx] == 255;
      ASSERT_EQ(set, ink) << x << "," << y;
    }
  }
  // Drawing on a context without a target or font does nothing harmful.
  CFontDC measure;
  EXPECT_TRUE(measure.TextOut(0, 0, U'x'));
}

}  // namespace
