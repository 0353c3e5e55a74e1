// Documents as PSD files: layered (one record per layer, folders as section dividers, masks as
// user masks, a merged composite as the image data), single-layer (the one layer as a greyscale,
// bitmap or RGB image), and flattened CMYK. 8 bits a channel, big-endian, written through
// CFileReplace, so a failed export leaves whatever stood at the path.
//
// The layered export changes the document and puts it back: a paper layer "BG" in the
// background colour is inserted at the bottom for its duration when the background is not
// checkered, and the current and selected layers are restored afterwards. Two changes remain:
// the document's caches are cleared and every folder's 32-bit image is left empty.
//
// Every length the format stores in 32 bits is checked: a file whose channel or section would
// pass 4 GiB - 1, or whose PackBits row would pass a 16-bit count, is not written (false).
#pragma once

#include <string>
#include <vector>

#include "dizov/file/psd_misc.h"
#include "kelm/base/file.h"
#include "kelm/base/progress.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;

// Whether the document needs the layered form: anything but exactly one layer, or a single
// layer that is a vector layer, has a transparent pixel (32- or 64-bit), a mask, an offset, a
// size other than the document's, or materials.
bool CheckSaveAsLayerIncludedPSD(const CDizovEngine* engine);

class CSavePSD {
 public:
  CSavePSD() = default;
  CSavePSD(const CSavePSD&) = delete;
  CSavePSD& operator=(const CSavePSD&) = delete;

  // The whole export; true when the file was written and replaced the path. The thumbnail (may
  // be null) is encoded by the encoder; progress is reported, never asked.
  bool Save(std::wstring path, CDizovEngine* engine, CImage32* thumb, TPSDThumbEncoder encoder,
            TProgressCallback callback);

  // The steps, in the order Save runs them; each writes to the open stream.
  // order and count from layers: the record sequence read from order's end, -1 a divider.
  void SetDivider(CDizovEngine* engine);
  void WriteHeader(CDizovEngine* engine, bool swap);
  void WriteColorModeData();
  void WriteImageResources(CDizovEngine* engine, CImage32* thumb, TPSDThumbEncoder encoder,
                           bool swap);
  void WriteLayerAndMask(CDizovEngine* engine, TProgressCallback callback, bool swap);

  // Options, set between construction and Save.
  bool compress = true;          // PackBits (1) for every channel, else raw (0)
  bool forceBlackWhite = false;  // 1- and 8-bit layers in black or white instead of their colour
  bool ignoreHalftone = false;   // halftoned 8-bit layers from their density
  bool opaque = false;           // single-layer colour without an alpha channel

  // The working lists of the last Save.
  int width = 0, height = 0;
  bool layered = false;
  std::vector<CDizovLayer*> layers;
  std::vector<int> order;
  int count = 0;

 private:
  // The stream of the replacement being written.
  CFileSeek& File() { return replace_.File(); }
  void WriteMergedImage(CDizovEngine* engine, TProgressCallback callback);
  void WriteSingleLayer(CDizovEngine* engine, TProgressCallback callback);
  // Notes a length that does not fit its 32-bit field.
  void CheckLength(uint64_t n) {
    if (n > 0xFFFFFFFFu) tooLong_ = true;
  }

  CFileReplace replace_;
  bool tooLong_ = false;
};

// The document composited, converted to CMYK through its colour management and written without
// layers: four raw 8-bit ink planes, 255 no ink. A checkered background is flattened onto white.
// False when the file cannot be created, a buffer cannot be allocated, or a write falls short.
bool SavePSD_CMYK(std::wstring path, CDizovEngine* engine, CImage32* thumb,
                  TPSDThumbEncoder encoder, TProgressCallback callback);
// The same from the document's composite made beforehand (a 32-bit tiled image of its size, on
// its background), which is flattened onto white in place when the background is checkered.
bool SavePSD_CMYK(std::wstring path, CDizovEngine* engine, CImageTile<CImage32, 128>& composite,
                  CImage32* thumb, TPSDThumbEncoder encoder, TProgressCallback callback);

}  // namespace kelm
