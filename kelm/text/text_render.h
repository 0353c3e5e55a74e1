// Short runs of text drawn one character at a time, so that a per-character margin can be
// applied: into a text drawing context, a screen surface, a 32-bit image (composited in the
// text colour) or an 8-bit coverage image. Boxes are per character: the advance (A + B + C) wide
// and the cell high; the pen moves by advance + margin.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "kelm/base/rect.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CFont;
class CFontDC;
class CImage8;
class CImage32;
class CImageViewWin32;

class CTextRenderProp {
 public:
  // Where the font comes from: the stock GUI font, the stock system font or one made from the
  // face name and style.
  enum TFont : int32_t { FONT_GUI = 0, FONT_SYSTEM = 1, FONT_CREATE = 2 };

  TFont fontType = FONT_CREATE;
  // Stored in settings and files as it is; fontconfig finds a face for the character set when
  // this one is not installed.
  std::wstring face = L"MS UI Gothic";
  uint32_t charset = 128;
  int32_t size = 10;     // cell height in pixels; 0 stock height, -h an em of h pixels
  int32_t margin = 0;    // extra advance after every character, may be negative
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  TBpp32 color = TBpp32::FromValue(0xFF000000u);
  bool aa = false;

  void Clear() { *this = CTextRenderProp(); }
  // Every field equal, the colour included.
  bool IsSame(const CTextRenderProp& other) const;
};

class CTextRender {
 public:
  CTextRender();
  CTextRender(const CTextRender& other);
  CTextRender& operator=(const CTextRender& other);
  ~CTextRender();
  void Clear() { prop_.Clear(); }

  const CTextRenderProp& Prop() const { return prop_; }
  void SetProp(const CTextRenderProp& prop) { prop_ = prop; }
  void SetFont(const std::wstring& face, uint32_t charset) {
    prop_.face = face;
    prop_.charset = charset;
  }
  void SetFont(CTextRenderProp::TFont type) { prop_.fontType = type; }
  void SetBold(bool v) { prop_.bold = v; }
  void SetItalic(bool v) { prop_.italic = v; }
  void SetUnderline(bool v) { prop_.underline = v; }
  void SetStrikeOut(bool v) { prop_.strikeOut = v; }
  void SetAA(bool v) { prop_.aa = v; }
  void SetColor(TBpp32 c) { prop_.color = c; }
  void SetCharSize(int size) { prop_.size = size; }
  void SetCharMargin(int margin) { prop_.margin = margin; }
  int CharSize() const { return prop_.size; }

  // Selects the font of the settings into the context (a font setting with an empty face keeps
  // the context's font), the transparent background and the text colour; Release undoes it.
  void SetStyleWin32(CFontDC* dc);
  void SetStyle(CFontDC* dc) { SetStyleWin32(dc); }
  void ReleaseStyleWin32(CFontDC* dc);
  void ReleaseStyle(CFontDC* dc) { ReleaseStyleWin32(dc); }

  // r becomes (x, y, advance, cell height) of the first character, which is also drawn when
  // draw is set. The caller has prepared the context.
  void DrawCharWin32(CFontDC* dc, const wchar_t* c, int x, int y, NRECT* r, bool draw);
  void DrawChar(CFontDC* dc, const wchar_t* c, int x, int y, NRECT* r, bool draw) {
    DrawCharWin32(dc, c, x, y, r, draw);
  }
  // A range measurement no caller uses: kept as a call that does nothing.
  void DrawCharGdiPlus(CFontDC*, const wchar_t*, int, int, NRECT*, bool) {}

  // Measures (and draws when draw is set) at (x, y); r receives the union of the character
  // boxes, (x, y, 1, cell height) for an empty string. r may be null.
  void DrawString(CFontDC* dc, const std::wstring& text, int x, int y, NRECT* r, bool draw);
  void DrawString(CImageViewWin32* view, const std::wstring& text, int x, int y, NRECT* r,
                  bool draw);
  // Composites the text in the settings' colour onto the image, respecting its alpha.
  void DrawString(CImage32* image, const std::wstring& text, int x, int y, NRECT* r, bool draw);
  // The image becomes the text in the colour on opaque white, sized to the text.
  void DrawString(CImage32& image, const std::wstring& text);
  // The image becomes the text's coverage (0 background, 255 full ink), sized to the text.
  void GetString(CImage8& image, const std::wstring& text);
  // (x, y, 1, height of the context's font).
  NRECT GetBlankLineRect(const CFontDC* dc, int x, int y) const;

 private:
  std::shared_ptr<const CFont> FontOfProp() const;
  // Black text on white in a plain image of the measured size; r receives the measure.
  void DrawOnWhite(CImage32& tmp, const std::wstring& text, TBpp32 color, int extraWidth,
                   NRECT* r);

  std::shared_ptr<const CFont> hFont_;
  std::shared_ptr<const CFont> hOldFont_;
  bool selected_ = false;
  int oldBkMode_ = 0;
  CTextRenderProp prop_;
};

}  // namespace kelm
