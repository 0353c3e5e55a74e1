// The layered PSD reader: a PSD file (8 bits a channel in bitmap, grey, indexed, RGB and CMYK;
// 16 bits in RGB, layers plain or in "Lr16") into an empty document: size, resolution, guides,
// the embedded profile, one layer per layer record with its name, blend mode, opacity, flags,
// offset and mask, folders from the section dividers, the target layer, and a file without layer
// records as one layer from its merged image.
//
// Every size, count, offset and length of the file is outside input: sides above kMaxSide are
// refused before anything is allocated, every block is bounded by the section that holds it and
// by the file, and a pixel buffer is sized only when the channel's stored bytes can fill it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kelm/base/file.h"
#include "kelm/base/progress.h"
#include "kelm/format/open_psd.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

class CDizovEngine;
class CDizovLayer;

class COpenPSD {
 public:
  // The largest side a PSD file may state, as for the quick readers.
  static constexpr int kMaxSide = kPsdMaxSide;
  // Colour-management flags: a CMYK file carried no profile; its profile could not be aimed at
  // a display profile because none is set.
  static constexpr int kCmsNoProfile = 1;
  static constexpr int kCmsNotOnDisplay = 2;

  COpenPSD() = default;
  ~COpenPSD();
  COpenPSD(const COpenPSD&) = delete;
  COpenPSD& operator=(const COpenPSD&) = delete;

  // True once the header is accepted, whatever happens later; the engine is then a document of
  // the file's size. A file that cannot be opened leaves the engine untouched; a refused header
  // leaves one 32-bit layer of the header's size (256 x 256 when the size itself is refused).
  bool Open(const std::wstring& path, CDizovEngine* engine, TProgressCallback callback);

  // In: let each layer take the smallest kind that holds its pixels.
  bool optimizeLayer = false;
  // Out: the merged-image pass ended exactly at the end of the file; for a 16-bit file, the
  // file did not run out before the end of what was read, nor does the merged data's own layout
  // (PackBits row counts, deflate's densest packing, a stream left unended) reach past its end.
  bool Valid() const { return valid_; }
  // Out: kCmsNoProfile and kCmsNotOnDisplay.
  int CmsFlags() const { return cmsFlags_; }

 private:
  struct Record {
    int sectionType = 0;  // 0 plain, 1 open folder, 2 closed folder, 3 end marker
    int layerId = 0;
    int firstChannel = 0;  // index into channels_
    int channelCount = 0;
    int opacity = 255;
    bool clipping = false;
    int32_t rect[4] = {0, 0, 0, 0};      // top, left, bottom, right
    int32_t maskRect[4] = {0, 0, 0, 0};  // the same for the user mask
    int maskDefault = 0;
    int maskFlags = 0;
  };
  struct Channel {
    int id = 0;  // as stored, signed: -1 transparency, -2 user mask, -3 real user mask
    int64_t length = 0;
  };

  bool ReadHeader();
  void ReadPalette();
  void ReadImageResourcesBlock(CDizovEngine* engine);
  void ReadResolution(CDizovEngine* engine, const std::vector<uint8_t>& data);
  void ReadGuides(CDizovEngine* engine, const std::vector<uint8_t>& data);
  void ReadProfile(CDizovEngine* engine, const std::vector<uint8_t>& data, bool* handled,
                   bool* notOnDisplay);
  bool ReadLayerAndMask(CDizovEngine* engine, TProgressCallback callback);
  bool ReadLayerAndMask_InfoSec(CDizovEngine* engine, TProgressCallback callback, int64_t end);
  bool ReadLayerChannelInfo(Record& record, int64_t end);
  bool ReadLayerChannelEtc(Record& record, CDizovLayer* layer);
  void ReadLayerMaskInfo(Record& record, int64_t end);
  void ReadLayerName(CDizovLayer* layer, int64_t end);
  void ReadLayerAdditional(CDizovLayer* layer, int index, int64_t end);
  // The layer pixel pass (psd_open_pixels.cpp).
  bool ReadLayerChannelImageData(CDizovEngine* engine, TProgressCallback callback, int64_t end);
  bool ReadRecordPixels(CDizovEngine* engine, const Record& record);
  bool ReadUserMask(CDizovEngine* engine, const Record& record, int64_t start, int64_t end);
  void FinishRecord(CDizovEngine* engine, const Record& record,
                    CImageTile<CImage32, 128>& work, CImageTile<CImage8, 128>& alpha);
  // One channel's stored samples, [start, end) of the file, into a plain image of w x h.
  template <class Plain>
  bool DecodeChannel(Plain& image, int w, int h, int64_t start, int64_t end);
  bool ReadImageDataBlock(CDizovEngine* engine, TProgressCallback callback);
  bool SkipImageData(int compression);
  bool ReadZipPlanes(int compression, std::vector<CImage8>* planes, int keep);
  void ApplyDivider(CDizovEngine* engine);

  // Big-endian reads; past the end of the file they give 0 and leave ReadFailed set.
  uint8_t Read8();
  uint16_t Read16();
  uint32_t Read32();
  bool SeekTo(int64_t pos);
  bool ReadRunChannelLengths(std::vector<int64_t>* lengths);
  int64_t Remaining() const;

  CFileSeek file_;
  int64_t fileSize_ = 0;
  bool swap_ = true;
  // Header.
  int channels_ = 0;
  int width_ = 256;
  int height_ = 256;
  int depth_ = 8;
  int mode_ = 0;
  int layerDepth_ = 32;  // 1, 8 or 32: the kind of the merged image's layer
  bool cmyk_ = false;
  bool rgb_ = false;
  bool bits8_ = false;
  bool bits16_ = false;
  uint8_t palette_[768] = {};
  int target_ = -1;
  bool hasLayerRecords_ = false;
  bool cut_ = false;  // the merged image's data runs past the end of the file
  int64_t imageDataPos_ = 0;
  std::vector<Record> records_;
  std::vector<Channel> channelList_;
  std::vector<int> endMarkers_;
  void* transform_ = nullptr;  // lcms2 CMYK -> RGB, or null
  bool valid_ = false;
  int cmsFlags_ = 0;
};

}  // namespace kelm
