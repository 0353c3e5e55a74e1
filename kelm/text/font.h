// The engine's own small font layer over FreeType and fontconfig. A font is asked for by face
// name, cell height, weight, slant and the Windows character set of the text (which becomes a
// fontconfig language); fontconfig picks the file, and characters that file lacks come from the
// faces fontconfig sorts after it. Glyphs are loaded hinted with FT_LOAD_DEFAULT (plus
// FT_LOAD_TARGET_MONO for the mono path) and kept per font, so measuring and drawing a character
// render it once.
//
// Every FreeType and fontconfig object sits behind one process-wide lock: fonts may be used from
// several threads at once, and glyphs are handed out as immutable shared copies.
//
// Sizes: a positive size is the cell height (ascent + descent of FreeType's size metrics, each
// rounded up to whole pixels); the pixel em size is the largest, at least 1, whose cell does not
// exceed it. A negative size -h asks for an em of h pixels; 0 for the stock cell height. Sizes
// beyond 5000 pixels either way are cut to 5000.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelm {

// Windows character set number to fontconfig language: 128 "ja", 134 "zh-cn", 136 "zh-tw",
// 129 "ko", anything else none (empty).
const char* CharsetLanguage(uint32_t charset);

struct CFontRequest {
  std::wstring face;       // family name; cut at its first NUL
  uint32_t charset = 1;    // Windows character set, only its language is used
  int size = 0;            // cell height (> 0), -em height (< 0) or 0 for the stock height
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  bool aa = true;          // anti-aliased glyphs; false renders them mono
};

// One rendered glyph: 8-bit coverage (0 or 255 for mono glyphs), rows top-down.
struct CGlyph {
  int left = 0;      // bitmap left of the pen (the A width)
  int top = 0;       // bitmap top above the baseline
  int width = 0;     // bitmap width (the B width)
  int rows = 0;
  int advance = 0;   // hinted advance in whole pixels (A + B + C)
  std::vector<uint8_t> coverage;  // width x rows
};

struct CFontMetrics {
  int ascent = 0;
  int descent = 0;
  int height = 0;          // ascent + descent
  int ppem = 0;            // pixel em size
  int underlineTop = 0;    // rows below the baseline where the underline starts
  int underlineThick = 1;
  int strikeTop = 0;       // rows above the baseline of the strike-out's top edge
  int strikeThick = 1;
};

class CFont {
 public:
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;
  ~CFont();

  const CFontMetrics& Metrics() const { return metrics_; }
  bool Underline() const { return underline_; }
  bool StrikeOut() const { return strikeOut_; }
  bool AA() const { return aa_; }
  // The file fontconfig chose and whether it asked for synthetic bold or slant.
  const std::string& File() const;
  bool Emboldened() const;
  bool Slanted() const;
  // The glyph of code point c, mono when asked or when the font is not anti-aliased. Characters
  // of no face render the primary face's missing-glyph shape. Null only when FreeType fails.
  std::shared_ptr<const CGlyph> Glyph(char32_t c, bool mono) const;
  // The file of the face that draws c (the primary file unless a fallback has it).
  std::string FileFor(char32_t c) const;

  struct Impl;

 private:
  friend std::shared_ptr<const CFont> FontCreate(const CFontRequest& request);
  explicit CFont(Impl* impl);
  Impl* impl_;
  CFontMetrics metrics_;
  bool underline_ = false;
  bool strikeOut_ = false;
  bool aa_ = true;
};

// Fonts are made once per distinct request and shared; null when no font can be had at all.
std::shared_ptr<const CFont> FontCreate(const CFontRequest& request);

// The stock fonts, approximations of the system's: GUI is "sans-serif" of cell 13, system is
// "sans-serif" bold of cell 16. Made on first use and never freed.
enum TStockFont : int32_t { STOCK_GUI = 0, STOCK_SYSTEM = 1 };
std::shared_ptr<const CFont> FontStock(TStockFont which);
constexpr int kStockCellHeight = 13;

// The file fontconfig gives for a face name, weight and character set (for diagnostics and
// tests); empty when nothing matches.
std::string FontMatchFile(const std::wstring& face, bool bold, bool italic, uint32_t charset);

// The scalable fonts fontconfig lists, one entry per listed pattern (the styles of a family fold
// into one): every family name, the localized ones included, in fontconfig's order, and the
// Windows character set of the first of Japanese (128), simplified Chinese (134), traditional
// Chinese (136) and Korean (129) the font covers, else 0. Empty when fontconfig cannot start.
struct CFontFamilyNames {
  std::vector<std::wstring> names;
  uint32_t charset = 0;
};
std::vector<CFontFamilyNames> FontFamilies();

// Drops every cached glyph (fonts and matches stay). For measurements of cold rendering.
void FontClearGlyphs();

}  // namespace kelm
