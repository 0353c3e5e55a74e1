// The object panel over a raster layer: bands of K rows (histograms, the binarisation pattern or
// the halftone preview) above a thumbnail of the layer drawn from the pyramid level that fits
// the panel, so that a large layer's thumbnail never reads its full image.
#include <algorithm>
#include <cstdint>

#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/view/view.h"
#include "dizov/engine/engine.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/fill/fill_grad.h"
#include "kelm/filter/dither.h"
#include "kelm/filter/histogram.h"
#include "kelm/image/img_stretch.h"
#include "kelm/pixel/blt_rect.h"
#include "kelm/pixel/mipmap_tile.h"
#include "kelm/ui/dizov_ui.h"
#include "kelm/ui/list_rows.h"
#include "kelm/ui/object_view.h"
#include "kelm/ui/panel_frame.h"

namespace kelm {

namespace {

constexpr TBpp32 kRasterBlue = TBpp32::FromValue(0xFF0000FFu);
constexpr TBpp32 kRasterBars = TBpp32::FromValue(0xFFA0A0A0u);
constexpr TBpp32 kRasterChecker0 = TBpp32::FromValue(0xFFF8F8F8u);
constexpr TBpp32 kRasterChecker1 = TBpp32::FromValue(0xFFE8E8E8u);
constexpr int kRasterStripPlain = 16;  // the white strip under a screened band's title

// The text colour is looked up at each call, so a change of dark mode shows at the next redraw.
TBpp32 RasterText() { return CDizov::DarkMode() ? kListWhite : kListBlack; }

// The band titles' words in the interface language: Japanese, English, Chinese.
std::wstring RasterWords(const wchar_t* japanese, const wchar_t* english, const wchar_t* chinese) {
  // A locale that is neither English nor Chinese falls through to the Japanese words.
  switch (SLocale()) {
    case SLOCALE_ENGLISH: return english;
    case SLOCALE_CHINESE: return chinese;
    default: return japanese;
  }
}

void RasterTitle(CImage32& image, const std::wstring& text, int x, int y, int size,
                 TBpp32 colour) {
  ListText(image, text, x, y, size, false, colour);
}

void RasterCopy(CImage32& dst, int x, int y, const CImage32& src) {
  ListBlit(dst, x, y, src, BLT_COPY, 255);
}

// A picture at (0, y) over a checkerboard of its size: colour images with their colours, single
// channels as black coverage.
void RasterOverChecker(CImage32& panel, int y, const CImage32& src) {
  panel.FillChecker(0, y, src.Width(), src.Height(), kRasterChecker0, kRasterChecker1, 16, 0, y);
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL;
  BltRect(&info, panel, 0, y, src, 0, 0, src.Width(), src.Height());
}
void RasterOverChecker(CImage32& panel, int y, const CImage8& src) {
  panel.FillChecker(0, y, src.Width(), src.Height(), kRasterChecker0, kRasterChecker1, 16, 0, y);
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL;
  info.color = kListBlack;
  BltRect(&info, panel, 0, y, src, 0, 0, src.Width(), src.Height());
}
void RasterOverChecker(CImage32& panel, int y, const CImage64& src) {
  // The 64-bit picture is first narrowed pixel by pixel with Bpp32, so that the 32-bit overload
  // does the blending for both depths.
  CImage32 narrow(src.Width(), src.Height());
  for (int j = 0; j < src.Height(); ++j) {
    for (int i = 0; i < src.Width(); ++i) narrow.PixelSetNC(i, j, Bpp32(src.PixelGet(i, j)));
  }
  RasterOverChecker(panel, y, narrow);
}
void RasterOverChecker(CImage32& panel, int y, const CImage16& src) {
  CImage8 narrow(src.Width(), src.Height());
  for (int j = 0; j < src.Height(); ++j) {
    for (int i = 0; i < src.Width(); ++i) {
      // Keeps the high byte and drops the low one without rounding: 0x12FF becomes 0x12. The
      // result is then drawn as 8-bit coverage.
      narrow.PixelSet(i, j, TBpp8{static_cast<uint8_t>(src.PixelGet(i, j).v >> 8)});
    }
  }
  RasterOverChecker(panel, y, narrow);
}

// Level L of the pyramid (0: the image itself) resampled to the panel's width by area cover and
// drawn at (0, y0). A level without pixels draws nothing.
template <class Tiled, class Mip, class Plain>
void RasterThumb(CImage32& panel, int y0, const Tiled& image, const Mip& mip) {
  const int W = panel.Width();
  // The level is chosen for a box as wide as the panel and one and a half times as high: W = 200
  // asks for 200 x 300.
  const int L = CMipmapStatic<10>::FitLevel(image.Width(), image.Height(), W, int(W * 1.5));
  // Level 0 or below means the image itself. A higher level is capped at 10 as the index into the
  // pyramid, and the entry found there may still be null, hence the test that follows.
  const auto* level = L <= 0 ? &image : mip.levels[std::min(L, 10)];
  if (level == nullptr || level->Width() <= 0 || level->Height() <= 0) return;
  const int w = level->Width(), h = level->Height();
  // The height keeps the level's proportions: a 400 x 300 level in a panel 200 wide gives 150. The
  // product is formed in 64 bits so that a tall level cannot overflow it. A very flat level can
  // truncate to 0 (1000 x 4 at W = 200), and then nothing is drawn.
  const int th = static_cast<int>(int64_t{h} * W / w);
  if (W <= 0 || th <= 0) return;
  // Plain is the untiled image type that receives the scaled pixels. It also decides which
  // RasterOverChecker overload paints them.
  Plain thumb(W, th);
  Stretch(&thumb, level, 0, 0, W, th, STRETCH_AREA_COVER, nullptr);
  RasterOverChecker(panel, y0, thumb);
}

// A 1-bit layer's own image is bits: grey levels by area cover, or nearest when the panel is
// wider than the layer. Its pyramid levels are grey already.
void RasterThumb1(CImage32& panel, int y0, const CDizovLayer& layer) {
  const int W = panel.Width();
  const CImageTile<CImage1, 128>& image = layer.img1;
  const int L = CMipmapStatic<10>::FitLevel(image.Width(), image.Height(), W, int(W * 1.5));
  // From level 1 on the source is the grey pyramid, so the ordinary Stretch serves. Only level 0
  // needs Stretch1to8, which turns bits into grey.
  if (L > 0) {
    const auto* level = layer.mip1.levels[std::min(L, 10)];
    if (level == nullptr || level->Width() <= 0 || level->Height() <= 0) return;
    const int th = static_cast<int>(int64_t{level->Height()} * W / level->Width());
    if (W <= 0 || th <= 0) return;
    CImage8 thumb(W, th);
    Stretch(&thumb, level, 0, 0, W, th, STRETCH_AREA_COVER, nullptr);
    RasterOverChecker(panel, y0, thumb);
    return;
  }
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0 || W <= 0) return;
  const int th = static_cast<int>(int64_t{h} * W / w);
  if (th <= 0) return;
  CImage8 thumb(W, th);
  Stretch1to8(&thumb, &image, 0, 0, W, th, W <= w ? STRETCH_AREA_COVER : STRETCH_NEAREST,
              nullptr);
  RasterOverChecker(panel, y0, thumb);
}

}  // namespace

// Paints a white to black ramp and then screens it in place: each pixel's tone is read back from
// the image and replaced by a black dot or white. Without a layer, or with halftone type 0, the
// plain ramp stays.
void CDizovViewObject::DrawHalftonePreview(CImage32* image, int x, int y, int w, int h,
                                           const CDizovLayer* layer) {
  if (image == nullptr || w <= 0 || h <= 0) return;
  // The ramp ends at height h, not y + h: at y = h it runs across, from y = 0 diagonally.
  CGradParam param;
  param.Set(x, y, x + w, h, GRAD_LINEAR, GRAD_PAD);
  NRECT rect(x, y, w, h);
  // The ramp is drawn over white: the gradient reads what it covers.
  image->Fill(&rect, kListWhite);
  DrawGrad(*image, static_cast<CImage8*>(nullptr), &rect, 0, 0, &param, kListWhite, kListBlack,
           GRADCOLOR_AB, nullptr);
  if (layer == nullptr || layer->HalftoneType() == 0) return;
  const CHalftoneData& screen = layer->halftoneData;
  // The loop covers only the part of the rectangle inside the image, as the pixels are written by
  // plain coordinates: x = -5 starts at column 0. The screen is also asked with image coordinates,
  // so moving the rectangle does not carry the dot pattern along.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + w, image->Width()), y1 = std::min(y + h, image->Height());
  for (int py = y0; py < y1; ++py) {
    for (int px = x0; px < x1; ++px) {
      // Density runs against brightness: white (255) gives 0, black (0) gives 255. The tone has to
      // be read before the same pixel is overwritten below. No other pixel depends on it, so no
      // second buffer is needed.
      const int density = 255 - image->PixelGetY(px, py);
      // Only the lowest bit of the result decides between dot and paper.
      const bool dot = (screen.DitherPixel(px, py, density) & 1) != 0;
      image->PixelSetNC(px, py, dot ? kListBlack : kListWhite);
    }
  }
}

// Draws the given image at its own size, 5 pixels below y. Unlike DrawThumbAt, this chooses no
// pyramid level and does no scaling. Null draws nothing.
void CDizovViewObject::DrawLayerThumb(const CImage64* image, int y) {
  if (image != nullptr) RasterOverChecker(panel_, y + 5, *image);
}
void CDizovViewObject::DrawLayerThumb(const CImage32* image, int y) {
  if (image != nullptr) RasterOverChecker(panel_, y + 5, *image);
}
void CDizovViewObject::DrawLayerThumb(const CImage16* image, int y) {
  if (image != nullptr) RasterOverChecker(panel_, y + 5, *image);
}
void CDizovViewObject::DrawLayerThumb(const CImage8* image, int y) {
  if (image != nullptr) RasterOverChecker(panel_, y + 5, *image);
}

// Chooses the rows by layer kind and depth. The panel is not cleared here, so a layer that is
// neither drawn as a layer nor as a mask leaves the earlier picture in place.
void CDizovViewObject::UpdateViewBitmap(CDizovLayer* layer, const CDither* dither) {
  if (layer == nullptr) return;
  const int K = BandHeight();
  if (layer->OpLayer()) {
    switch (layer->Type()) {
      case LAYER_1BPP:
        DrawBinarizationBand(dither);
        // The thumbnail begins 5 pixels under the last band: with K = 100 that is 105 after one
        // band and 205 after two. The offsets must match the number of bands drawn in each case.
        DrawThumbAt(*layer, K + 5);
        break;
      case LAYER_8BPP:
        DrawHistogramBand(*layer, 0);
        DrawHalftoneBand(*layer);
        DrawThumbAt(*layer, 2 * K + 5);
        break;
      case LAYER_32BPP:
      case LAYER_64BPP:
        DrawThumbAt(*layer, 2 * K + 5);
        DrawHistogramBand(*layer, 0);
        DrawHistogramBand(*layer, 1);
        break;
      default: break;
    }
  } else if (layer->OpMask()) {
    DrawThumbAt(*layer, 5);
  }
}

void CDizovViewObject::DrawThumbAt(const CDizovLayer& layer, int y0) {
  // The mask is tested before the type, so a mask layer never reaches the switch. OpMask is taken
  // to mean that Mask() is not null.
  if (layer.OpMask()) {
    const CDizovLayerMask& m = *layer.Mask();
    // Plain appears in no parameter and cannot be deduced, which is why the template arguments are
    // spelled out in these calls.
    RasterThumb<CImageTile<CImage16, 128>, CMipmapTile16, CImage16>(panel_, y0, m.image, m.mip);
    return;
  }
  switch (layer.Type()) {
    case LAYER_1BPP: RasterThumb1(panel_, y0, layer); break;
    case LAYER_8BPP:
      RasterThumb<CImageTile<CImage8, 128>, CMipmapTile8, CImage8>(panel_, y0, layer.img8,
                                                                    layer.mip8);
      break;
    case LAYER_32BPP:
      RasterThumb<CImageTile<CImage32, 128>, CMipmapTile32, CImage32>(panel_, y0, layer.img32,
                                                                       layer.mip32);
      break;
    case LAYER_64BPP:
      RasterThumb<CImageTile<CImage64, 128>, CMipmapTile64, CImage64>(panel_, y0, layer.img64,
                                                                       layer.mip64);
      break;
    default: break;
  }
}

void CDizovViewObject::DrawBandFrame(int band) {
  const int K = BandHeight();
  DrawPanelFrame(panel_, 0, band * K, Width(), K, kListBlack, 128);
}

// Two nested one-pixel rings make a frame two pixels thick. It is blended over what is there, so
// callers draw it after the band's picture and black frame.
void CDizovViewObject::DrawRedFrame(int band) {
  const int K = BandHeight();
  DrawPanelFrame(panel_, 0, band * K, Width(), K, kListRed, 96);
  DrawPanelFrame(panel_, 1, band * K + 1, Width() - 2, K - 2, kListRed, 96);
}

// Band 0: the luminance histogram; band 1: red, green and blue together.
void CDizovViewObject::DrawHistogramBand(const CDizovLayer& layer, int band) {
  const int W = Width(), K = BandHeight();
  const int top = band * K;
  // The picture goes inside the one-pixel frame, so at least one pixel must remain after taking 2
  // from each side. A smaller band still gets its line, frame and title.
  if (W > 2 && K > 2) {
    // The bars are drawn 256 columns wide, matching the 256 entries asked of each histogram, and
    // only then scaled to the band's inner width.
    CImage32 bars(256, K);
    if (band == 0) {
      // A histogram with fewer than 256 entries counts as absent, and a flat fill takes its place.
      // The RGB band needs all three channels.
      if (layer.histValue.size() >= 256) {
        const TBpp32 bg = CDizov::DarkMode() ? TBpp32::FromValue(0xFF404040u) : kListWhite;
        DrawHistogram(layer.histValue.data(), &bars, 1.0, kRasterBars, bg, 0, 255);
      } else {
        bars.Fill(kListWhite);
      }
    } else if (layer.histR.size() >= 256 && layer.histG.size() >= 256 &&
               layer.histB.size() >= 256) {
      DrawHistogram(layer.histR.data(), layer.histG.data(), layer.histB.data(), &bars, 1.0, 0,
                    255);
    } else {
      bars.Fill(TBpp32::FromValue(0xFF404040u));
    }
    CImage32 stretched(W - 2, K - 2);
    Stretch(&stretched, &bars, 0, 0, W - 2, K - 2, STRETCH_AREA_COVER, nullptr);
    RasterCopy(panel_, 1, top + 1, stretched);
  }
  // A faint line marks the middle of the value range in the upper half of the band: for W = 200
  // and K = 100 it stands at x = 100 and runs 50 pixels down.
  panel_.DrawYLine(W / 2, top, top + K / 2, kRasterBlue, 32);
  DrawBandFrame(band);
  RasterTitle(panel_, HistogramTitle(band), 3, top + 3, 11, band == 0 ? RasterText() : kListWhite);
  // 8-bit layers keep their selected band in band8_, the deeper ones in band32_. Comparing with
  // the band being drawn puts the red frame on one row at most.
  const int value = layer.Type() == LAYER_8BPP ? band8_ : band32_;
  if (value == band) DrawRedFrame(band);
}

std::wstring CDizovViewObject::HistogramTitle(int band) {
  return band == 0 ? RasterWords(L"ヒストグラム", L"Histogram", L"直方图")
                   : RasterWords(L"ヒストグラム (RGB)", L"Histogram (RGB)", L"直方图 (RGB)");
}

std::wstring CDizovViewObject::HalftoneTitle(const CDizovLayer& layer) {
  std::wstring title = RasterWords(L"ハーフトーン", L"Halftone", L"网点");
  switch (layer.HalftoneType()) {
    case HALFTONE_CIRCLE: title += RasterWords(L" / 網点 (", L" / Circle (", L" / 圆点 ("); break;
    case HALFTONE_XLINE: title += RasterWords(L" / 横ライン (", L" / XLine (", L" / 横线 ("); break;
    case HALFTONE_YLINE: title += RasterWords(L" / 縦ライン (", L" / YLine (", L" / 竖线 ("); break;
    // Returns at once because the other cases leave a bracket open, which the last line closes
    // after the line count, as in "Halftone / Circle (60L)".
    default: return title + RasterWords(L" / なし", L" / None", L" / 无");
  }
  return title + IntToStringN(layer.HalftoneLine()) + L"L)";
}

std::wstring CDizovViewObject::BinarizationTitle(const CDither* dither) {
  std::wstring title = S(static_cast<TDizovString>(46));
  if (dither != nullptr && dither->Kind() == DITHER_HALFTONE) {
    title += L" (" + IntToStringN(dither->HalftoneLines()) + L"L)";
  }
  return title;
}

void CDizovViewObject::DrawHalftoneBand(const CDizovLayer& layer) {
  const int W = Width(), K = BandHeight();
  // The band's top and height are both K, so the ramp's end points (0, K) and (W, K) lie level and
  // the tones run straight from left to right.
  DrawHalftonePreview(&panel_, 0, K, W, K, &layer);
  const THalftoneType type = layer.HalftoneType();
  if (type == HALFTONE_CIRCLE || type == HALFTONE_XLINE || type == HALFTONE_YLINE) {
    // Laid over the finished dots at opacity 220, so that the title stays readable while the
    // screen shows through faintly. An unscreened ramp gets no strip.
    panel_.Fill(0, K, W, kRasterStripPlain, kListWhite, 220);
  }
  RasterTitle(panel_, HalftoneTitle(layer), 3, K + 3, 11, RasterText());
  DrawBandFrame(1);
  if (band8_ == 1) DrawRedFrame(1);
}

void CDizovViewObject::DrawBinarizationBand(const CDither* dither) {
  const int W = Width(), K = BandHeight();
  if (W <= 2 || K <= 2) return;
  CImage32 band(W - 2, K - 2);
  band.Fill(kListWhite);
  RasterTitle(band, BinarizationTitle(dither), 5, 5, 12, kListBlack);
  // Leaves a margin of MagInt(4) on either side: if MagInt(8) is 8, a panel 202 wide gives a strip
  // of 192.
  const int pw = W - 2 - CDizov::MagInt(8), ph = CDizov::MagInt(40);
  if (pw > 0 && ph > 0) {
    CImage32 strip(pw, ph);
    strip.Fill(kListWhite);
    // Without a dither the loop does not run and the strip stays white inside its frame.
    for (int i = 0; i < pw && dither != nullptr; ++i) {
      // The level rises with the column and stops short of 255: in a strip of 192, column 96 gives
      // 127 and the last one 253. Each column is tested down its whole height, which shows the
      // pattern at that level.
      const auto level = static_cast<unsigned char>(int(double(i) / pw * 255.0));
      for (int j = 0; j < ph; ++j) {
        if (dither->Exists(i, j, level)) strip.PixelSetNC(i, j, kListBlack);
      }
    }
    DrawPanelFrame(strip, 0, 0, pw, ph, kListBlack, 128);
    RasterCopy(band, CDizov::MagInt(4), CDizov::MagInt(24), strip);
  }
  RasterCopy(panel_, 0, 0, band);
  if (band1_ == 0) DrawRedFrame(0);
}

// Only records which band was hit; the red frame moves when the panel is next drawn. A missing
// view, engine or layer, or a negative y, leaves the selection alone.
void CDizovViewObject::UpdateBands(CDizovView* view, int, int y) {
  CDizovEngine* e = view != nullptr ? view->Core() : nullptr;
  const CDizovLayer* layer = e != nullptr ? e->ActiveLayer() : nullptr;
  if (layer == nullptr || y < 0) return;
  const int K = BandHeight();
  // With K = 40, y = 39 is band 0, y = 40 is band 1 and y = 80 gives -1. As -1 equals no band, a
  // hit below the bands removes the red frame.
  const int band = y < K ? 0 : y < 2 * K ? 1 : -1;
  switch (layer->Type()) {
    case LAYER_32BPP: band32_ = band; break;
    case LAYER_8BPP: band8_ = band; break;
    // A 1-bit layer has a single band, so a hit in the second row deselects as well.
    case LAYER_1BPP: band1_ = band == 0 ? 0 : -1; break;
    default: break;
  }
}

}  // namespace kelm
