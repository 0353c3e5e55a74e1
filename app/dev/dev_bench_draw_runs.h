// The Dev Bench's drawing tests: blits, polygons, the tile pipeline, blend and gamma references
// and the experiments. Each opens its results as new documents so that methods can be compared
// by eye; none reads or changes an open document unless it says so.
#pragma once

#include <cstdint>

#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

class TFormDevBench;

// "Blt Rect", "Blt Copy Tiled", "BltRect Mask", "Inline", "PixelSetBlend", "Bilinear".
void DevBenchBltRect(TFormDevBench& form);
void DevBenchBltCopy(TFormDevBench& form);
void DevBenchBltRectMask(TFormDevBench& form);
void DevBenchInline(TFormDevBench& form);
void DevBenchPixelSetBlend(TFormDevBench& form);
void DevBenchBilinear(TFormDevBench& form);

// The written-out destination-alpha blend of "Inline", on one pixel.
void DevBenchInlineBlend(kelm::TBpp32* d, const kelm::TBpp32& s);

// "Polygon Rand", "Polygon Circle" (span filling on) and "Polygon Circle 2" (off), "Gauss".
void DevBenchPolygonRand(TFormDevBench& form);
void DevBenchPolygonCircle(TFormDevBench& form, bool fill);
void DevBenchGauss(TFormDevBench& form);

// "Blend" and "Grad Gamma".
void DevBenchBlend(TFormDevBench& form);
void DevBenchGradGamma(TFormDevBench& form);
// The reference and the integer blend of "Blend" for one source over one destination.
kelm::TBpp32 DevBenchBlendDouble(kelm::TBpp32 s, kelm::TBpp32 d);
kelm::TBpp32 DevBenchBlendInt(kelm::TBpp32 s, kelm::TBpp32 d);
