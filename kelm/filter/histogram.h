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

}  // namespace kelm
