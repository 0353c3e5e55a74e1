/*
 * Lays out lines of text, draws them and turns the result into an image. Both renderers take a
 * CTextRender from GetTextRender, measure the lines to size the block, then draw them at their
 * aligned positions, stepping by height plus margin as the measurement does. The 32-bit path draws
 * black on white, derives coverage from the darkness, colours text and edges, then applies the
 * quarter turn and the free rotation in that order. The 1-bit path draws into a CImageWin and
 * applies just the quarter turn.
 */
#include "kelm/text/text_balloon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kelm/base/numeric.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_rotate.h"
#include "kelm/image/pixel_convert.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/blt_rotzoom.h"
#include "kelm/pixel/mask_grow.h"
#include "kelm/text/font_dc.h"
#include "kelm/text/image_win.h"

namespace kelm {

namespace {

constexpr TBpp32 kOpaqueWhite = TBpp32::FromValue(0xFFFFFFFFu);
constexpr TBpp32 kOpaqueBlack = TBpp32::FromValue(0xFF000000u);

// Truncated toward zero; sizes read from files may be anything: NaN becomes 0 and values below
// any int the lowest bound, instead of an undefined conversion.
int TruncPixels(double v) {
  if (std::isnan(v)) return 0;
  if (v < -1e9) return -1000000000;
  return int(std::trunc(v));
}

// The block of the lines: their boxes measured at (0, 0) stacked with the line margin.
struct Layout {
  std::vector<NRECT> boxes;
  int width = 0;
  int height = 0;
};

// Sums in 64 bits: line margins come from files and may be huge.
template <class Measure>
Layout MeasureLines(const std::vector<std::wstring>& lines, int m, bool italic, int charSize,
                    Measure measure) {
  Layout l;
  int64_t y = 0, bottom = 0;
  int64_t width = 0;
  bool any = false;
  for (const std::wstring& line : lines) {
    NRECT box = measure(line);
    l.boxes.push_back(box);
    width = std::max<int64_t>(width, box.width);
    const int64_t b = y + box.height + m;
    // The first line sets bottom even when it is negative, later ones only raise it. Two lines of
    // 20 with margin 5 give 25, then 50, trailing margin included.
    bottom = any ? std::max(bottom, b) : b;
    any = true;
    y += box.height + m;
  }
  int64_t height = std::max<int64_t>(0, bottom);
  if (italic) width += charSize / 2;
  // A negative margin is handed back for each line, because the last line still needs its full
  // height: two lines of 20 with margin -5 sum to 30 and end up at 40, while the cells reach down
  // to 35.
  if (m < 0) height += -int64_t{m} * int64_t(lines.size());
  l.width = int(std::clamp<int64_t>(width, 0, CTextBalloon::kMaxBlockPixels));
  l.height = int(std::clamp<int64_t>(height, 0, CTextBalloon::kMaxBlockPixels));
  return l;
}

int AlignOffset(int align, int blockWidth, int lineWidth) {
  if (align == 2) return blockWidth - lineWidth;
  if (align == 1) return blockWidth / 2 - lineWidth / 2;
  return 0;
}

// The 8-bit coverage grown by a disc of radius r, in a tiled mask for the round grow.
void GrowRound(const CImage8& c, int r, CMaskTile8* out) {
  out->Resize(c.Width(), c.Height());
  CBltInfo<TBpp8> copy;
  // The mask is a copy, so c stays ungrown for the other edge and the text.
  BltRect(&copy, *out, 0, 0, const_cast<CImage8&>(c), 0, 0, c.Width(), c.Height());
  ExtendRound(out, r, nullptr);
}

template <class Src>
void Paint(CImage32* out, Src& coverage, TBpp32 color) {
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL_DA;
  info.opacity = 255;
  info.color = color;
  BltRect(&info, *out, 0, 0, coverage, 0, 0, coverage.Width(), coverage.Height());
}

}  // namespace

void CTextBalloon::Copy(const CTextBalloon& o) {
  // Copying onto itself would lose the lines, since they are cleared before the loop reads the
  // source.
  if (&o == this) return;
  const size_t nul = o.font.find(L'\0');
  font = nul == std::wstring::npos ? o.font : o.font.substr(0, nul);
  charset = o.charset;
  bold = o.bold;
  italic = o.italic;
  strike = o.strike;
  under = o.under;
  column = o.column;
  unit = o.unit;
  cs = o.cs;
  cm = o.cm;
  lm = o.lm;
  align = o.align;
  aa = o.aa;
  color = o.color;
  rotRad = o.rotRad;
  edgeColor = o.edgeColor;
  edgeColor2 = o.edgeColor2;
  edgePixel = o.edgePixel;
  edgePixel2 = o.edgePixel2;
  user1 = o.user1;
  user2 = o.user2;
  lines.clear();
  for (const std::wstring& line : o.lines) lines.push_back(line);
}

std::wstring CTextBalloon::Line(int i) const {
  return i >= 0 && i < LineNum() ? lines[size_t(i)] : std::wstring();
}

double CTextBalloon::SizeToPixel(double v, int dpi) const {
  const double px = unit == 0 ? Inch2Pixel(v / 72.0, dpi) : v;
  // Only the upper end is cut; negative margins pass through.
  return std::min(kMaxSizePixels, px);
}

void CTextBalloon::EdgeSwap() {
  std::swap(edgeColor, edgeColor2);
  std::swap(edgePixel, edgePixel2);
}

CTextRender CTextBalloon::GetTextRender(int dpi, int& lineMargin) const {
  CTextRender r;
  r.SetFont(font, charset);
  r.SetBold(bold);
  r.SetItalic(italic);
  r.SetStrikeOut(strike);
  r.SetUnderline(under);
  r.SetAA(aa);
  r.SetCharSize(TruncPixels(SizeToPixel(cs, dpi)));
  r.SetCharMargin(TruncPixels(SizeToPixel(cm, dpi)));
  r.SetColor(kOpaqueBlack);
  lineMargin = TruncPixels(SizeToPixel(lm, dpi));
  return r;
}

void CTextBalloon::UpdateImageCommon(CImage32* out, int dpi) const {
  if (out == nullptr) return;
  int m = 0;
  CTextRender r = GetTextRender(dpi, m);
  CImage32 w;
  Layout l = MeasureLines(lines, m, italic, r.CharSize(), [&](const std::wstring& line) {
    NRECT box;
    // With draw false w is left alone; passing it selects the CImage32 overload.
    r.DrawString(&w, line, 0, 0, &box, false);
    return box;
  });
  l.height = std::min(l.height + 3, kMaxBlockPixels);

  // Edge widths come from files: a border that does not fit an int leaves the 1 x 1 image a
  // failed allocation leaves, instead of overflowing.
  const int64_t p64 = int64_t{edgePixel} + edgePixel2;
  // The border goes on both sides: a width of 100 with edges 2 and 3 gives 100 + 2 * 5 = 110.
  const int64_t ww = l.width + 2 * p64, wh = l.height + 2 * p64;
  const bool fits = ww >= 0 && wh >= 0 && ww <= INT32_MAX && wh <= INT32_MAX;
  const int p = fits ? int(p64) : 0;
  if (!fits || !w.Resize(int(ww), int(wh))) {
    out->Resize(1, 1);
    out->Fill(TBpp32{});
    return;
  }
  w.Fill(kOpaqueWhite);
  int64_t y = p;
  // y is kept in 64 bits and checked before each cast to int, so huge margins end the loop rather
  // than wrap.
  for (size_t i = 0; i < lines.size() && y > INT32_MIN && y < INT32_MAX; ++i) {
    const int x = p + AlignOffset(align, l.width, l.boxes[i].width);
    NRECT drawn;
    r.DrawString(&w, lines[i], x, int(y), &drawn, true);
    y += drawn.height + m;
  }

  if (edgePixel == 0 && edgePixel2 == 0) {
    out->Copy(w);
    out->Filter(FILTER_MEAN_TO_ALPHA, color);
  } else {
    CImage8 c(w.Width(), w.Height());
    if (c.Width() == w.Width() && c.Height() == w.Height()) {
      const TBpp32* s = w.Pixels();
      TBpp8* d = c.Pixels();
      for (ptrdiff_t i = 0; i < w.PixelCount(); ++i) d[i].v = uint8_t(255 - ARGB2Y(s[i]));
    }
    out->Resize(w.Width(), w.Height());
    out->Fill(TBpp32{});
    // Painted from the outside in, each layer covering the middle of the one before. Both discs
    // grow from the text itself, so edges 2 and 3 need radii 2 and 5 to leave a 3 pixel outer
    // ring.
    if (edgePixel2 > 0) {
      CMaskTile8 e2;
      GrowRound(c, edgePixel + edgePixel2, &e2);
      Paint(out, e2, edgeColor2);
    }
    if (edgePixel > 0) {
      CMaskTile8 e1;
      GrowRound(c, edgePixel, &e1);
      Paint(out, e1, edgeColor);
    }
    Paint(out, c, color);
  }

  if (column) {
    CImage32 scratch;
    RotRight(out, &scratch, nullptr);
  }
  // A non-finite angle (from a file) turns nothing rather than sizing the image by NaN.
  if (rotRad != 0 && std::isfinite(rotRad)) {
    // out is resized and cleared below, so the rotation needs its own copy as the source.
    CImage32 t;
    t.Copy(*out);
    const NRECT size(t.Width(), t.Height());
    double bw = 0, bh = 0;
    MinRotRect(&size, rotRad, &bw, &bh);
    out->Resize(int(std::ceil(bw)), int(std::ceil(bh)));
    out->Fill(TBpp32{});
    BltRotZoom(out, &t, -rotRad, 1.0, AA2PGF_BL(aa), nullptr, 0, 0, out->Width(), out->Height(),
               t.Width() * 0.5, t.Height() * 0.5, 0, 0);
  }
}

void CTextBalloon::UpdateImageWin32(CImage1* out, int dpi) const {
  if (out == nullptr) return;
  int m = 0;
  CTextRender r = GetTextRender(dpi, m);
  r.SetColor(kOpaqueWhite);
  CImageWin win;
  // The 1 x 1 block gives the context a 1-bit target, so measuring uses the mono glyphs that
  // drawing will use; with no target an anti-aliased font would be measured by its grey glyphs.
  win.Create1(1, 1);
  Layout l = MeasureLines(lines, m, italic, r.CharSize(), [&](const std::wstring& line) {
    NRECT box;
    r.DrawString(win.hDC(), line, 0, 0, &box, false);
    return box;
  });
  // This also fails when there are no lines, because the height is then 0; the result is a single
  // clear pixel.
  if (!win.Create1(l.width, l.height)) {
    out->Resize(1, 1);
    out->Fill(false);
    return;
  }
  int64_t y = 0;
  for (size_t i = 0; i < lines.size() && y > INT32_MIN && y < INT32_MAX; ++i) {
    NRECT drawn;
    r.DrawString(win.hDC(), lines[i], AlignOffset(align, l.width, l.boxes[i].width), int(y),
                 &drawn, true);
    y += drawn.height + m;
  }
  CImage1 img;
  win.Paste(&img);
  if (column) {
    CImage1 scratch;
    RotRight(&img, &scratch, nullptr);
  }
  out->Copy(img);
}

}  // namespace kelm
