// A block of text with its typography: lines, font, size, spacing, alignment, vertical writing,
// rotation and up to two outline edges. It renders itself into a 32-bit image with transparency
// or into a 1-bit image. Sizes are points at the document resolution (unit 0) or pixels
// (unit 1), and become at most 5000 pixels.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/image/pixel_types.h"
#include "kelm/text/text_render.h"

namespace kelm {

class CImage1;
class CImage32;

class CTextBalloon {
 public:
  // Sizes beyond this many pixels are cut to it.
  static constexpr double kMaxSizePixels = 5000;
  // The text block is cut to this many pixels a side (before the edge border).
  static constexpr int kMaxBlockPixels = 20000;

  std::wstring font;
  uint32_t charset = 128;
  bool bold = false;
  bool italic = false;
  bool strike = false;
  bool under = false;
  bool column = false;       // vertical writing: the horizontal layout turned a quarter right
  int32_t unit = 0;          // 0 points, 1 pixels
  double cs = 10.0;          // character size
  double cm = 0;             // extra space after each character
  double lm = 0;             // extra space after each line
  int32_t align = 0;         // 0 start, 1 centre, 2 end
  bool aa = true;
  TBpp32 color = TBpp32::FromValue(0xFF000000u);
  double rotRad = 0;
  TBpp32 edgeColor = TBpp32::FromValue(0xFFFFFFFFu);   // inner edge
  TBpp32 edgeColor2 = TBpp32::FromValue(0xFF000000u);  // outer edge
  int32_t edgePixel = 0;
  int32_t edgePixel2 = 0;    // beyond the inner edge
  int64_t user1 = 0;         // kept for their owners; copied, never read here
  int64_t user2 = 0;
  std::vector<std::wstring> lines;

  void SetFont(const std::wstring& face, unsigned long charsetValue) {
    font = face;
    charset = uint32_t(charsetValue);
  }
  // Every field; the face up to its first NUL.
  void Copy(const CTextBalloon& other);

  int LineNum() const { return int(lines.size()); }
  void AddLine(const std::wstring& line) { lines.push_back(line); }
  // Empty for a line that does not exist.
  std::wstring Line(int i) const;
  std::wstring FirstLine() const { return lines.empty() ? std::wstring() : lines.front(); }

  // min(5000, v in pixels at dpi).
  double SizeToPixel(double v, int dpi) const;
  double SizeToPseudoPt(double v, int dpi) const { return SizeToPixel(v, dpi); }
  void EdgeSwap();

  // A renderer with the balloon's face and style, sizes in whole pixels, colour opaque black;
  // lineMargin receives the line spacing in pixels.
  CTextRender GetTextRender(int dpi, int& lineMargin) const;

  // Renders with transparency: the text in its colour over its edges.
  void UpdateImage(CImage32* out, int dpi) const { UpdateImageCommon(out, dpi); }
  // Renders a mask of the text: set bits where it is drawn (no edges, rotation or colour).
  void UpdateImage(CImage1* out, int dpi) const { UpdateImageWin32(out, dpi); }

 private:
  void UpdateImageCommon(CImage32* out, int dpi) const;
  void UpdateImageWin32(CImage1* out, int dpi) const;
};

}  // namespace kelm
