// The parts of a PSD file that are not channel bytes: blend keys, image-resource blocks and layer
// names. One static class serves the writers (psd_misc_write.cpp) and the reader, which adds its
// side in a file of its own.
//
// A resource block is "8BIM", the 16-bit id, a Pascal name padded so that the block is even so
// far, the 32-bit data length, the data and one zero byte when the data length is odd. Numbers
// are big-endian: swap is CPSDUtil::SwapEndian's answer.
#pragma once

#include <cstdint>
#include <vector>

#include "kelm/image/img_fwd.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;
class CStringMerge;

// Turns the thumbnail into a JPEG stream in a block from malloc (*block, *length); the writer
// copies the bytes and frees the block. Its answer is not consulted: without a block the
// thumbnail resource is left out.
using TPSDThumbEncoder = bool (*)(const CImage32* image, unsigned char** block, int* length);

class CPSDMisc {
 public:
  // Resource ids.
  static constexpr uint16_t kResResolution = 1005;
  static constexpr uint16_t kResTargetLayer = 1024;
  static constexpr uint16_t kResThumbnail = 1036;
  static constexpr uint16_t kResGuides = 1032;
  static constexpr uint16_t kResICCProfile = 1039;
  // The longest Pascal name; the "luni" block keeps the whole name.
  static constexpr int kMaxPascalName = 255;
  // The name of the record that closes a folder, as other writers give it: readers that find it
  // empty report the folder as damaged.
  static constexpr const wchar_t* kDividerName = L"</Layer group>";

  // ---- Write side ----
  // The layer's four-byte blend key: inverse and linear dodge have none of their own and go as
  // "norm", add and its second form both as "lddg"; an unknown mode as "norm".
  static const char* ModeString(const CDizovLayer* layer);
  static const char* ModeString(int mode);

  // The resolution block: dpi as 16.16 fixed point, pixels per inch, sizes in centimetres.
  static void SetResolutionResource(CStringMerge& sm, int dpi, bool swap);
  // The thumbnail block: a 28-byte header and the encoder's JPEG stream. Nothing without an
  // image, an encoder or a stream.
  static void SetThumbResource(CStringMerge& sm, const CImage32* image, bool swap,
                               TPSDThumbEncoder encoder);
  // The target-layer block: the layer's position in the document, 0xFFFF for none.
  static void SetTargetResource(CStringMerge& sm, unsigned short index, bool swap);
  // The guides block; nothing when the document has no guides.
  static void SetGuideResource(CStringMerge& sm, const CDizovEngine* engine, bool swap);
  // The colour-profile block holding the bytes; nothing for an empty profile.
  static void SetICCResource(CStringMerge& sm, const std::vector<uint8_t>& profile, bool swap);

  // The layer's name in the legacy code page as a Pascal string padded with zeros to a multiple
  // of 4; a name past 255 bytes is cut before the character that would pass them. Null (the
  // record closing a folder): kDividerName.
  static void SetMBLayerNameToSM(CStringMerge& sm, const CDizovLayer* layer);
  // The "luni" block: the whole name in UTF-16 big-endian with its unit count. Null: kDividerName.
  static void SetUnicodeLayerNameToSM(CStringMerge& sm, const CDizovLayer* layer, bool swap);

  // ---- Read side (psd_misc_read.cpp) ----
  // The blend mode of a four-byte key as stored; "norm" and keys without a mode of their own
  // leave the layer's mode as it is (no key gives add 2, inverse or linear dodge).
  static void KeyToLayerMode(const char* key, CDizovLayer* layer);
  // The layer's name from count bytes of big-endian UTF-16, cut at the first NUL.
  static void SetLayerNameByUnicode(CDizovLayer* layer, const uint8_t* bytes, int count);

  // CMYK into RGB. The packed form holds the inks as the file stores them (255 = no ink): yellow
  // in blue, magenta in green, black in red, cyan in alpha; its alpha comes from the separate
  // 8-bit image (0 outside it). The plane form fills every pixel of dst from the four planes (a
  // pixel outside a plane reads 0) with alpha 255. Without a transform each colour channel is
  // trunc((1 - (255 - s) / 255) (1 - (255 - k) / 255) 255) of its ink s and black k, in doubles;
  // with one (a Little CMS CMYK8 -> RGB8 transform) each row goes through it as inks 255 - s.
  static void CMYK2RGB(TBpp32& pixel);  // alpha kept
  static void CMYK2RGB(CImageTile<CImage32, 128>& packed, CImageTile<CImage8, 128>& alpha);
  static void CMYK2RGB(CImage8& c, CImage8& m, CImage8& y, CImage8& k, CImageTile<CImage32, 128>& dst);
  static void CMYK2RGB_ICC(CImageTile<CImage32, 128>& packed, CImageTile<CImage8, 128>& alpha,
                           void* transform);
  static void CMYK2RGB_ICC(CImage8& c, CImage8& m, CImage8& y, CImage8& k, CImageTile<CImage32, 128>& dst,
                           void* transform);
};

}  // namespace kelm
