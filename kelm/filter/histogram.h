// Counting pixel values into histograms of 256 bins supplied by the caller (nothing here
// allocates or clears). A colour pixel counts when its alpha is not 0, unweighted: the combined
// histogram takes three counts per pixel (under red, green and blue), the channel histograms
// one each. A 64-bit channel counts under its high byte. An 8-bit pixel counts under its value,
// zero included.
//
// The plain overloads walk the pixel block row by row; the tiled ones walk the image's width and
// height cell by cell, a flat cell counting its colour once per pixel it covers.
#pragma once

#include <cstdint>

#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

void GetHistBuf(unsigned long long* hist, const CImage64* image);
void GetHistBuf(unsigned long long* hist, const CImage32* image);
void GetHistBuf(unsigned long long* hist, const CImage8* image);
void GetHistBuf(unsigned long long* red, unsigned long long* green, unsigned long long* blue,
                const CImage64* image);
void GetHistBuf(unsigned long long* red, unsigned long long* green, unsigned long long* blue,
                const CImage32* image);

void GetHistBuf(unsigned long long* hist, const CImageTile<CImage64, 128>* image);
void GetHistBuf(unsigned long long* hist, const CImageTile<CImage32, 128>* image);
void GetHistBuf(unsigned long long* hist, const CImageTile<CImage8, 128>* image);
void GetHistBuf(unsigned long long* red, unsigned long long* green, unsigned long long* blue,
                const CImageTile<CImage64, 128>* image);
void GetHistBuf(unsigned long long* red, unsigned long long* green, unsigned long long* blue,
                const CImageTile<CImage32, 128>* image);

// Clears the combined table only (the channel tables are added to), then counts every pixel of
// the image, visible or not, into all four and stores the mean of (R + G + B) / 3 (0 for a
// null image).
void GetHistogramAll(const CImage32* image, unsigned long long* combined, unsigned long long* red,
                     unsigned long long* green, unsigned long long* blue, double* mean);

// The drawings fill or blend into the whole image; column j shows bin trunc(j / W * 256), and
// bins below low or above high are dimmed with 0xFFA0A0A0 at opacity 64.
// One table: bars in the foreground colour on the background, each bar's height
// trunc(H * count / max * scale) + 1 rows (only the dimming with an all-zero table).
void DrawHistogram(const unsigned long long* hist, CImage32* image, double scale, TBpp32 foreground,
                   TBpp32 background, int low, int high);
// Three tables: red, green and blue bars of trunc(H * count / max * scale) rows added at opacity
// 162 on 0xFF404040, max over all three; overlaps mix towards white.
void DrawHistogram(const unsigned long long* red, const unsigned long long* green, const unsigned long long* blue,
                   CImage32* image, double scale, int low, int high);
// Any number of bins, bin i in column i (not scaled to the width): mode 1 bars of
// trunc(count / max * H * 0.8) + 1 rows, mode 0 of trunc(count / mean * H * 0.5) + 1 rows,
// blended at the opacity; empty bins draw nothing, and so do other modes.
void DrawHistogram(const unsigned long long* hist, int bins, CImage32* image, TBpp32 color, unsigned char opacity,
                   int mode);

}  // namespace kelm
