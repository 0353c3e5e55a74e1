/*
 * Draws text through a CFontDC character by character and builds the image output on top of that.
 * The context overload of DrawString works between SetStyleWin32 and ReleaseStyleWin32, which must
 * be paired on the same object and context because the previous font and mode are kept in members.
 * Image output goes through DrawOnWhite, which measures first and then draws into a temporary of
 * that size, whose pixels are converted afterwards.
 */
#include "kelm/text/text_render.h"

#include <algorithm>

#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_view.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/text/font.h"
#include "kelm/text/font_dc.h"

namespace kelm {

namespace {

constexpr TBpp32 kRenderWhite = TBpp32::FromValue(0xFFFFFFFFu);
constexpr TBpp32 kRenderBlack = TBpp32::FromValue(0xFF000000u);

// The context stores the pixel address, so this has to be called again after the image is resized.
void TargetOf(CFontDC& dc, CImage32& image) {
  dc.SetTarget32(image.Pixels(), image.Width(), image.Height(), image.Width());
}

}  // namespace

bool CTextRenderProp::IsSame(const CTextRenderProp& o) const {
  return face == o.face && fontType == o.fontType && charset == o.charset && size == o.size &&
         margin == o.margin && bold == o.bold && italic == o.italic && underline == o.underline &&
         strikeOut == o.strikeOut && color == o.color && aa == o.aa;
}

CTextRender::CTextRender() = default;
// Copies only the settings; a font selection in progress belongs to the object that made it.
CTextRender::CTextRender(const CTextRender& other) : prop_(other.prop_) {}
CTextRender& CTextRender::operator=(const CTextRender& other) {
  prop_ = other.prop_;
  return *this;
}
CTextRender::~CTextRender() = default;

std::shared_ptr<const CFont> CTextRender::FontOfProp() const {
  switch (prop_.fontType) {
    case CTextRenderProp::FONT_GUI:
      return FontStock(STOCK_GUI);
    case CTextRenderProp::FONT_SYSTEM:
      return FontStock(STOCK_SYSTEM);
    default:
      break;
  }
  const size_t nul = prop_.face.find(L'\0');
  if (prop_.face.empty() || nul == 0) return nullptr;
  CFontRequest req;
  req.face = prop_.face.substr(0, nul);
  req.charset = prop_.charset;
  req.size = prop_.size;
  req.bold = prop_.bold;
  req.italic = prop_.italic;
  req.underline = prop_.underline;
  req.strikeOut = prop_.strikeOut;
  req.aa = prop_.aa;
  return FontCreate(req);
}

void CTextRender::SetStyleWin32(CFontDC* dc) {
  if (dc == nullptr) return;
  hFont_ = FontOfProp();
  // Without a font the context's own stays selected, and selected_ tells the release whether there
  // is one to put back.
  if (hFont_ != nullptr) {
    hOldFont_ = dc->SelectFont(hFont_);
    selected_ = true;
  }
  oldBkMode_ = dc->SetBkMode(BK_TRANSPARENT);
  dc->SetTextColor(prop_.color);
}

void CTextRender::ReleaseStyleWin32(CFontDC* dc) {
  if (dc == nullptr) return;
  // Without this check an empty hOldFont_ would go to SelectFont, which would replace the caller's
  // font with the stock one.
  if (selected_) {
    dc->SelectFont(std::move(hOldFont_));
    hOldFont_.reset();
    selected_ = false;
  }
  hFont_.reset();
  dc->SetBkMode(oldBkMode_);
}

void CTextRender::DrawCharWin32(CFontDC* dc, const wchar_t* c, int x, int y, NRECT* r,
                                bool draw) {
  if (dc == nullptr || c == nullptr) return;
  CCharABC abc;
  dc->GetCharABCWidths(char32_t(*c), &abc);
  if (r != nullptr) r->Set(x, y, abc.Advance(), dc->GetTextMetrics().height);
  if (draw) dc->TextOut(x, y, char32_t(*c));
}

void CTextRender::DrawString(CFontDC* dc, const std::wstring& text, int x, int y, NRECT* r,
                             bool draw) {
  NRECT local;
  if (r == nullptr) r = &local;
  r->SetNull();
  if (dc == nullptr) return;
  SetStyleWin32(dc);
  // Read after the style is set, since the height comes from the selected font.
  const int height = dc->GetTextMetrics().height;
  if (text.empty()) {
    // The box 1 pixel wide lets an empty line keep its height in a layout.
    r->Set(x, y, 1, height);
  } else {
    int px = x;
    for (const wchar_t ch : text) {
      CCharABC abc;
      dc->GetCharABCWidths(char32_t(ch), &abc);
      const int advance = abc.Advance();
      if (draw) dc->TextOut(px, y, char32_t(ch));
      // A negative margin shortens the pen step but not the box. With advance 10, margin 3 gives
      // box 13 and step 13; margin -3 gives box 10 and step 7, so two characters span 17.
      NRECT box(px, y, prop_.margin >= 0 ? advance + prop_.margin : advance, height);
      r->Add(&box);
      px += advance + prop_.margin;
    }
  }
  ReleaseStyleWin32(dc);
}

void CTextRender::DrawString(CImageViewWin32* view, const std::wstring& text, int x, int y,
                             NRECT* r, bool draw) {
  if (view == nullptr) return;
  CFontDC dc;
  TargetOf(dc, *view);
  DrawString(&dc, text, x, y, r, draw);
}

void CTextRender::DrawOnWhite(CImage32& tmp, const std::wstring& text, TBpp32 color,
                              int extraWidth, NRECT* r) {
  CFontDC dc;
  DrawString(&dc, text, 0, 0, r, false);
  tmp.Resize(r->width + extraWidth, r->height);
  tmp.Fill(kRenderWhite);
  TargetOf(dc, tmp);
  // SetStyleWin32 takes the colour from prop_, so the requested one is swapped in for the drawing
  // and the old one put back.
  const TBpp32 old = prop_.color;
  prop_.color = color;
  NRECT drawn;
  DrawString(&dc, text, 0, 0, &drawn, true);
  prop_.color = old;
}

void CTextRender::DrawString(CImage32* image, const std::wstring& text, int x, int y, NRECT* r,
                             bool draw) {
  NRECT local;
  if (r == nullptr) r = &local;
  if (!draw) {
    CFontDC dc;
    DrawString(&dc, text, x, y, r, false);
    return;
  }
  // The slanted last glyph reaches past its advance.
  const int extra = prop_.italic ? std::max(0, prop_.size / 2) : 0;
  CImage32 tmp;
  // Black whatever the settings' colour, which the filter below brings in.
  DrawOnWhite(tmp, text, kRenderBlack, extra, r);
  r->Move(x, y);
  if (image == nullptr) return;
  tmp.Filter(FILTER_MEAN_TO_ALPHA, prop_.color);
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL_DA;
  info.opacity = 255;
  image->Blt(&info, r->x, r->y, &tmp);
}

void CTextRender::DrawString(CImage32& image, const std::wstring& text) {
  CImage32 tmp;
  NRECT r;
  DrawOnWhite(tmp, text, prop_.color, 0, &r);
  // ORing with 0xFF000000 sets alpha to 255 and leaves the colour bytes as they are.
  tmp.Filter(FILTER_OR, kRenderBlack);
  image.Copy(tmp);
}

void CTextRender::GetString(CImage8& image, const std::wstring& text) {
  CImage32 tmp;
  NRECT r;
  DrawOnWhite(tmp, text, kRenderBlack, 0, &r);
  image.Resize(tmp.Width(), tmp.Height());
  if (!image.HasPixels() || image.Width() != tmp.Width() || image.Height() != tmp.Height()) {
    return;
  }
  const TBpp32* s = tmp.Pixels();
  TBpp8* d = image.Pixels();
  const ptrdiff_t n = tmp.PixelCount();
  // Black over white at coverage k leaves 255 - k in each colour byte, so one byte is enough: k
  // 100 leaves 155 and gives back 100.
  for (ptrdiff_t i = 0; i < n; ++i) d[i].v = uint8_t(255 - s[i].r);
}

NRECT CTextRender::GetBlankLineRect(const CFontDC* dc, int x, int y) const {
  // Goes by the font the context has now; the settings are not applied here.
  return NRECT(x, y, 1, dc != nullptr ? dc->GetTextMetrics().height : 0);
}

}  // namespace kelm
