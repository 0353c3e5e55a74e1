// The layered PSD reader's file walk: header, colour-mode data, image resources, layer records
// with their additional information, the merged image and the folders rebuilt from the section
// dividers. The layer pixels are psd_open_pixels.cpp's.
#include "dizov/file/psd_open.h"

#include <lcms2.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/file/psd_misc.h"
#include "dizov/model/layer.h"
#include "kelm/base/bit_ops.h"
#include "kelm/base/charcode.h"
#include "kelm/base/numeric.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// Each PackBits pair of bytes gives at most 128 samples, so a channel of n samples needs at least
// n / 64 stored bytes; deflate reaches at most about 1032 to 1.
constexpr int64_t kPsdRlePerByte = 64;
constexpr int64_t kPsdZipPerByte = 1032;

bool PsdKeyIs(const char* key, const char* word) { return std::memcmp(key, word, 4) == 0; }

uint32_t PsdBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

COpenPSD::~COpenPSD() {
  if (transform_ != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
}

uint8_t COpenPSD::Read8() {
  uint8_t v = 0;
  if (!file_.Read(&v, 1)) return 0;
  return v;
}

uint16_t COpenPSD::Read16() {
  uint16_t v = 0;
  if (!file_.Read(&v, 2)) return 0;
  ESWAP(&v, swap_);
  return v;
}

uint32_t COpenPSD::Read32() {
  uint32_t v = 0;
  if (!file_.Read(&v, 4)) return 0;
  ESWAP(&v, swap_);
  return v;
}

bool COpenPSD::SeekTo(int64_t pos) {
  if (pos < 0) return false;
  return file_.Seek(pos - file_.Pos());
}

int64_t COpenPSD::Remaining() const { return std::max<int64_t>(0, fileSize_ - file_.Pos()); }

bool COpenPSD::Open(const std::wstring& path, CDizovEngine* engine, TProgressCallback callback) {
  valid_ = false;
  cmsFlags_ = 0;
  if (engine == nullptr || !file_.OpenRead(path)) return false;
  fileSize_ = int64_t(GetFileSize(path));
  swap_ = CPSDUtil::SwapEndian();
  target_ = -1;
  hasLayerRecords_ = false;
  cut_ = false;
  imageDataPos_ = 0;
  records_.clear();
  channelList_.clear();
  endMarkers_.clear();
  width_ = height_ = 256;

  if (!ReadHeader()) {
    engine->Initialize(width_, height_, LAYER_32BPP);
    file_.Close();
    return false;
  }
  engine->Initialize(width_, height_);
  ReadPalette();
  ReadImageResourcesBlock(engine);
  ReadLayerAndMask(engine, callback);
  SeekTo(imageDataPos_);
  if (engine->LayerNum() == 0) {
    if (layerDepth_ == 1) engine->AddLayer1(nullptr, false, false);
    else if (layerDepth_ == 8) engine->AddLayer8(nullptr, false, false, 0);
    else engine->AddLayer32(nullptr, false, false);
  }
  const bool merged = ReadImageDataBlock(engine, callback);
  ApplyDivider(engine);
  if (target_ >= 0) engine->SetActive(target_);
  else engine->SetActive(std::max(engine->LayerNum() - 1, 0));
  // A 16-bit file is valid without its merged-image pass ending the file, as such files lay out
  // their merged data in ways the skip cannot always size; one whose merged data is seen to run
  // past the end of the file (cut_) or that ran out is still not valid.
  const int64_t pos = file_.Pos();
  const bool cut = cut_ || file_.ReadFailed() || pos > fileSize_;
  if (bits16_) valid_ = !cut && (merged || hasLayerRecords_);
  else valid_ = !cut && merged && pos == fileSize_;
  file_.Close();
  if (transform_ != nullptr) {
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
    transform_ = nullptr;
  }
  return true;
}

bool COpenPSD::ReadHeader() {
  uint8_t h[26];
  if (!file_.Read(h, 26) || !CPSDUtil::Check8BPS(reinterpret_cast<const char*>(h))) return false;
  const auto be16 = [&](int at) { return int(h[at]) << 8 | int(h[at + 1]); };
  channels_ = be16(12);
  const uint32_t rows = PsdBe32(h + 14), columns = PsdBe32(h + 18);
  depth_ = be16(22);
  mode_ = be16(24);
  // The sizes drive the document's allocation even when the file is refused below.
  if (rows == 0 || columns == 0 || rows > uint32_t(kMaxSide) || columns > uint32_t(kMaxSide)) return false;
  width_ = int(columns);
  height_ = int(rows);
  cmyk_ = mode_ == 4;
  rgb_ = mode_ == 3;
  bits8_ = depth_ == 8;
  bits16_ = depth_ == 16;
  layerDepth_ = 32;
  if (channels_ == 1 && mode_ == 1) layerDepth_ = 8;
  if (channels_ == 1 && mode_ == 0) layerDepth_ = 1;
  if (channels_ == 0 || mode_ >= 5) return false;
  if (bits8_) return true;
  // 16 bits a channel: RGB only (a bitmap file has one bit a sample and no 16-bit form).
  return bits16_ && rgb_;
}

void COpenPSD::ReadPalette() {
  const int64_t length = Read32();
  const int64_t start = file_.Pos();
  if (mode_ == 2) file_.Read(palette_, std::min<int64_t>(length, sizeof(palette_)));
  // Whatever the mode, the reading goes on after the section.
  SeekTo(start + length);
}

void COpenPSD::ReadImageResourcesBlock(CDizovEngine* engine) {
  const int64_t length = Read32();
  const int64_t end = file_.Pos() + length;
  bool profileHandled = false, notOnDisplay = false;
  std::vector<uint8_t> data;
  while (file_.Pos() + 12 <= end && !file_.ReadFailed()) {
    char sig[4];
    if (!file_.Read(sig, 4) || !CPSDUtil::Check8BIM(sig)) break;
    const int id = Read16();
    const int nameLength = Read8();
    file_.Seek(nameLength);
    file_.AlignSeek(2);
    const int64_t size = Read32();
    const int64_t dataAt = file_.Pos();
    if (dataAt + size > end || file_.ReadFailed()) break;
    const bool wanted = id == 1005 || id == 1024 || id == 1032 || id == 1039;
    if (wanted) {
      data.assign(size_t(size), 0);
      if (size > 0 && !file_.Read(data.data(), size)) break;
      if (id == 1005) ReadResolution(engine, data);
      if (id == 1024 && size == 2) target_ = int(data[0]) << 8 | data[1];
      if (id == 1032) ReadGuides(engine, data);
      if (id == 1039) ReadProfile(engine, data, &profileHandled, &notOnDisplay);
    }
    SeekTo(dataAt + size);
    file_.AlignSeek(2);
  }
  SeekTo(end);
  if (cmyk_ && bits8_) {
    if (!profileHandled) cmsFlags_ |= kCmsNoProfile;
    if (notOnDisplay) cmsFlags_ |= kCmsNotOnDisplay;
  }
}

void COpenPSD::ReadResolution(CDizovEngine* engine, const std::vector<uint8_t>& data) {
  if (data.size() < 16) return;
  const int64_t h = PsdBe32(&data[0]), v = PsdBe32(&data[8]);
  engine->SetDpi(int(((h + v) / 2) >> 16));
}

void COpenPSD::ReadGuides(CDizovEngine* engine, const std::vector<uint8_t>& data) {
  engine->guides.clear();
  if (data.size() < 16) return;
  const uint64_t count = std::min<uint64_t>(PsdBe32(&data[12]), (data.size() - 16) / 5);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t at = size_t(16 + 5 * i);
    CDizovGuideData g;
    g.pos = int32_t(PsdBe32(&data[at])) * 0.03125;
    g.dir = data[at + 4];
    engine->guides.push_back(g);
  }
}

void COpenPSD::ReadProfile(CDizovEngine* engine, const std::vector<uint8_t>& data, bool* handled,
                           bool* notOnDisplay) {
  CDizovEngineCMS* cms = engine->CMS();
  if (data.empty()) return;
  if (rgb_ && bits8_) {
    if (cms != nullptr && cms->OpenProfileRGB(data.data(), data.size())) {
      cms->SetEnabled(true);
      cms->RefreshTransform();
    }
    return;
  }
  if (!cmyk_ || !bits8_) return;
  cmsHPROFILE source = cmsOpenProfileFromMem(data.data(), cmsUInt32Number(data.size()));
  if (source == nullptr) return;
  if (cmsGetColorSpace(source) != cmsSigCmykData) {
    cmsCloseProfile(source);
    return;
  }
  CFileRead display;
  const std::wstring displayPath = NDisplayProfilePath();
  cmsHPROFILE target = nullptr;
  if (!displayPath.empty() && display.Open(displayPath))
    target = cmsOpenProfileFromMem(display.Buffer(), cmsUInt32Number(display.Length()));
  if (target != nullptr && cmsGetColorSpace(target) != cmsSigRgbData) {
    cmsCloseProfile(target);
    target = nullptr;
  }
  const bool toDisplay = target != nullptr;
  if (!toDisplay) target = cmsCreate_sRGBProfile();
  if (transform_ != nullptr) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(transform_));
  transform_ = cmsCreateTransform(source, TYPE_CMYK_8, target, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  cmsCloseProfile(source);
  cmsCloseProfile(target);
  if (transform_ == nullptr) return;
  *handled = true;
  if (cms != nullptr) {
    if (toDisplay) {
      cms->OpenProfileRGB(display.Buffer(), display.Length());
      cms->OpenProfileCMYK(data.data(), data.size());
      cms->SetEnabled(true);
      cms->SetCMYKSoftProof(true);
    } else {
      cms->OpenProfileCMYK(data.data(), data.size());
    }
    cms->RefreshTransform();
  }
  if (!toDisplay) *notOnDisplay = true;
}

bool COpenPSD::ReadLayerAndMask(CDizovEngine* engine, TProgressCallback callback) {
  const int64_t length = Read32();
  const int64_t start = file_.Pos();
  imageDataPos_ = start + length;
  if (length == 0 || file_.ReadFailed()) return false;
  const int64_t end = std::min(imageDataPos_, fileSize_);
  const int64_t infoLength = Read32();
  if (infoLength > 0) {
    return ReadLayerAndMask_InfoSec(engine, callback, std::min(file_.Pos() + infoLength, end));
  }
  // Layers of 16-bit files live in the "Lr16" block of the global additional information.
  const int64_t globalMask = Read32();
  SeekTo(file_.Pos() + globalMask + (globalMask & 1));
  while (file_.Pos() + 12 <= end && !file_.ReadFailed()) {
    char sig[4], key[4];
    file_.Read(sig, 4);
    if (!CPSDUtil::Check8BIM(sig)) break;
    file_.Read(key, 4);
    const int64_t blockLength = Read32();
    const int64_t blockStart = file_.Pos();
    if (blockStart + blockLength > end) break;
    if (PsdKeyIs(key, "Lr16")) return ReadLayerAndMask_InfoSec(engine, callback, blockStart + blockLength);
    SeekTo(blockStart + blockLength);
  }
  return false;
}

bool COpenPSD::ReadLayerAndMask_InfoSec(CDizovEngine* engine, TProgressCallback callback, int64_t end) {
  const int count = std::abs(int(int16_t(Read16())));
  for (int i = 0; i < count; ++i) {
    const int64_t recordStart = file_.Pos();
    // A record takes at least 34 bytes before its channel list.
    if (file_.ReadFailed() || recordStart + 34 > end) break;
    hasLayerRecords_ = true;
    CallbackStep(callback, i, count);
    CDizovLayer* layer = engine->AddLayer32(nullptr, false, false);
    if (layer == nullptr) return false;
    Record record;
    record.layerId = layer->ID();
    bool whole = ReadLayerChannelInfo(record, end) && ReadLayerChannelEtc(record, layer);
    const int64_t extra = Read32();
    const int64_t extraStart = file_.Pos();
    const int64_t extraEnd = extraStart + extra;
    whole = whole && extraEnd <= end && !file_.ReadFailed();
    if (!whole) {
      // A count that claims more records than there are runs into the channel data, which
      // begins where the last whole record ended: the records read so far keep their pixels.
      engine->RemoveLayer(engine->FindLayerIndexByID(record.layerId));
      channelList_.resize(size_t(record.firstChannel));
      SeekTo(recordStart);
      break;
    }
    records_.push_back(record);
    if (extra != 0) {
      ReadLayerMaskInfo(records_.back(), extraEnd);
      const int64_t ranges = Read32();
      SeekTo(std::min(file_.Pos() + ranges, extraEnd));
      ReadLayerName(layer, extraEnd);
      ReadLayerAdditional(layer, i, extraEnd);
    }
    SeekTo(extraEnd);
  }
  return ReadLayerChannelImageData(engine, callback, end);
}

bool COpenPSD::ReadLayerChannelInfo(Record& record, int64_t end) {
  record.firstChannel = int(channelList_.size());
  for (int k = 0; k < 4; ++k) record.rect[k] = int32_t(Read32());
  const int n = Read16();
  if (file_.Pos() + int64_t{n} * 6 > end) return false;
  record.channelCount = n;
  for (int c = 0; c < n; ++c) {
    Channel ch;
    ch.id = int16_t(Read16());
    ch.length = Read32();
    channelList_.push_back(ch);
  }
  return !file_.ReadFailed();
}

bool COpenPSD::ReadLayerChannelEtc(Record& record, CDizovLayer* layer) {
  char sig[4], key[4];
  file_.Read(sig, 4);
  if (!CPSDUtil::Check8BIM(sig)) return false;
  file_.Read(key, 4);
  CPSDMisc::KeyToLayerMode(key, layer);
  record.opacity = Read8();
  record.clipping = Read8() == 1;
  const int flags = Read8();
  layer->SetProtectAlpha((flags & 1) != 0);
  layer->SetVisible((flags & 2) == 0);
  Read8();
  return true;
}

void COpenPSD::ReadLayerMaskInfo(Record& record, int64_t end) {
  const int64_t size = Read32();
  const int64_t start = file_.Pos();
  if (size == 0) return;
  if (size >= 18 && start + size <= end) {
    for (int k = 0; k < 4; ++k) record.maskRect[k] = int32_t(Read32());
    record.maskDefault = Read8();
    record.maskFlags = Read8();
  }
  // Whatever the record holds after these (parameters, the real user mask), it ends at its size.
  SeekTo(std::min(start + size, end));
}

void COpenPSD::ReadLayerName(CDizovLayer* layer, int64_t end) {
  const int64_t start = file_.Pos();
  const int n = Read8();
  if (start + 1 + n > end) return;
  std::string name(size_t(n), '\0');
  if (n > 0) file_.Read(name.data(), n);
  layer->SetName(sjis_to_unicode(name));
  SeekTo(std::min(start + ((1 + n + 3) & ~3), end));
}

void COpenPSD::ReadLayerAdditional(CDizovLayer* layer, int index, int64_t end) {
  while (file_.Pos() + 12 <= end && !file_.ReadFailed()) {
    char sig[4], key[4];
    file_.Read(sig, 4);
    file_.Read(key, 4);
    const int64_t length = Read32();
    const int64_t start = file_.Pos();
    if (start + length > end) break;
    if (PsdKeyIs(key, "luni") && length >= 4) {
      const int64_t n = std::min<int64_t>(Read32(), (length - 4) / 2);
      std::vector<uint8_t> bytes(size_t(n * 2));
      if (n > 0) file_.Read(bytes.data(), n * 2);
      CPSDMisc::SetLayerNameByUnicode(layer, bytes.data(), int(bytes.size()));
    } else if (PsdKeyIs(key, "lsct") && length >= 4) {
      uint8_t block[12] = {};
      file_.Read(block, std::min<int64_t>(length, 12));
      const int type = int(PsdBe32(block));
      if (type == 3) endMarkers_.push_back(index);
      if (type >= 1 && type <= 3) records_[size_t(index)].sectionType = type;
      if (length >= 12) CPSDMisc::KeyToLayerMode(reinterpret_cast<const char*>(block + 8), layer);
    }
    SeekTo(start + length);
  }
}

// The row-count table of a PackBits merged image, summed per channel. Rows may carry bytes that
// decode to nothing (ImageMagick ends each row with a no-op): a channel ends where its counts say,
// not where its last run does. A table past the end of the file marks it cut.
bool COpenPSD::ReadRunChannelLengths(std::vector<int64_t>* lengths) {
  const int64_t rows = int64_t{channels_} * height_;
  std::vector<unsigned short> counts;
  if (rows * 2 > Remaining() || !CPSDUtil::ReadRLECounts(file_, counts, int(rows))) {
    cut_ = true;
    return false;
  }
  lengths->assign(size_t(channels_), 0);
  for (int64_t i = 0; i < rows; ++i) (*lengths)[size_t(i / height_)] += counts[size_t(i)];
  return true;
}

bool COpenPSD::SkipImageData(int compression) {
  const int64_t rowBytes = layerDepth_ == 1 ? (int64_t{width_} + 7) / 8 : int64_t{width_} * (bits16_ ? 2 : 1);
  const int64_t total = rowBytes * height_;
  if (compression == 1) {
    std::vector<int64_t> ends;
    if (!ReadRunChannelLengths(&ends)) return false;
    // The counts tell where the rows end, whether or not the runs decode as this walk expects.
    int64_t rowsEnd = 0;
    for (const int64_t length : ends) rowsEnd += length;
    if (rowsEnd > Remaining()) {
      cut_ = true;
      return false;
    }
    for (int c = 0; c < channels_; ++c) {
      if (total > kPsdRlePerByte * Remaining() + 128) return false;
      const int64_t start = file_.Pos();
      if (!CPSDUtil::SeekRLE_Old(file_, int(total))) return false;
      SeekTo(start + ends[size_t(c)]);
    }
    return true;
  }
  if (compression == 2 || compression == 3) {
    // Deflated channels say their length only by ending: one stream for all of them or one a
    // channel, inflated and dropped. A stream that meets the end of the file is cut.
    if (ReadZipPlanes(compression, nullptr, 0)) return true;
    if (cut_) return false;
    for (int c = 0; c < channels_; ++c) {
      // Even deflate's densest packing would not fit the samples into what is left.
      if (total > kPsdZipPerByte * Remaining() + 1024) {
        cut_ = true;
        return false;
      }
      bool ok = false;
      if (bits16_) {
        CImage16 scratch(width_, height_);
        ok = CPSDUtil::UnPackZip(file_, &scratch, uint16_t(compression));
      } else {
        CImage8 scratch(int(rowBytes), height_);
        ok = CPSDUtil::UnPackZip(file_, &scratch, uint16_t(compression));
      }
      if (!ok) {
        cut_ = file_.Pos() >= fileSize_;
        return false;
      }
    }
    return true;
  }
  return file_.Seek(total * channels_);
}

// The merged image deflated as one stream for all its channels, as the published layout has it:
// each channel's rows go on where the one before ended, so the channels decode as one tall image.
// The first keep planes are kept. False, with the file back where it was, for any other data;
// a stream that met the end of the file marks the file cut.
bool COpenPSD::ReadZipPlanes(int compression, std::vector<CImage8>* planes, int keep) {
  const int64_t start = file_.Pos();
  const int64_t rowBytes = layerDepth_ == 1 ? (int64_t{width_} + 7) / 8 : width_;
  const int64_t rows = int64_t{height_} * channels_;
  const int64_t total = rowBytes * rows * (bits16_ ? 2 : 1);
  // The inflater fills at most 2 GiB at once: a larger image is left to the per-channel read.
  if (total > std::numeric_limits<int32_t>::max()) return false;
  // Samples that even deflate's densest packing cannot fit into the rest of the file run past it.
  if (total > kPsdZipPerByte * Remaining() + 1024) {
    cut_ = true;
    return false;
  }
  const auto decode = [&](auto& tall, int64_t width) {
    if (!tall.Resize(int(width), int(rows)) || !CPSDUtil::UnPackZip(file_, &tall, uint16_t(compression))) {
      return false;
    }
    for (int c = 0; c < keep; ++c) {
      CImage8& plane = (*planes)[size_t(c)];
      if (!plane.Resize(int(rowBytes), height_)) return false;
      const auto* src = tall.PixelAddress(0, c * height_);
      // Of a 16-bit sample the layer takes the high byte.
      for (int64_t i = 0; i < rowBytes * height_; ++i) plane.Pixels()[i].v = uint8_t(src[i].v >> (bits16_ ? 8 : 0));
    }
    return true;
  };
  CImage16 wide;
  CImage8 narrow;
  if (bits16_ ? decode(wide, width_) : decode(narrow, rowBytes)) return true;
  if (file_.Pos() >= fileSize_) cut_ = true;
  file_.SeekSet();
  file_.Seek(start);
  return false;
}

bool COpenPSD::ReadImageDataBlock(CDizovEngine* engine, TProgressCallback callback) {
  const int compression = Read16();
  if (file_.ReadFailed() || compression > 3) return false;
  if (hasLayerRecords_) return SkipImageData(compression);
  CDizovLayer* layer = engine->ActiveLayer();
  if (layer == nullptr) return false;
  const int w = width_, h = height_;
  const int64_t rowBytes = layerDepth_ == 1 ? (int64_t{w} + 7) / 8 : w;
  const int sampleBytes = bits16_ ? 2 : 1;
  const int used = std::min(channels_, 4);
  std::vector<int64_t> runLengths;
  if (compression == 1 && !ReadRunChannelLengths(&runLengths)) return false;
  // A channel's buffer is made only when the rest of the file can hold its samples.
  const int64_t total = rowBytes * h * sampleBytes;
  const int64_t perByte = compression == 1 ? kPsdRlePerByte : compression == 0 ? 1 : kPsdZipPerByte;
  std::vector<CImage8> planes(4);
  int made = 0;
  bool ok = true;
  if ((compression == 2 || compression == 3) && channels_ > 1 && ReadZipPlanes(compression, &planes, used)) {
    made = used;
  }
  for (int c = made; c < used && ok; ++c) {
    if (total > perByte * Remaining() + 1024 || !planes[size_t(c)].Resize(int(rowBytes), h)) {
      ok = false;
      break;
    }
    made = c + 1;
    CImage8& plane = planes[size_t(c)];
    if (compression == 2 || compression == 3) {
      if (bits16_) {
        CImage16 wide(w, h);
        ok = CPSDUtil::UnPackZip(file_, &wide, uint16_t(compression));
        for (int64_t i = 0; i < int64_t{w} * h; ++i) plane.Pixels()[i].v = uint8_t(wide.Pixels()[i].v >> 8);
      } else {
        ok = CPSDUtil::UnPackZip(file_, &plane, uint16_t(compression));
      }
      continue;
    }
    // Raw and PackBits samples are bytes; of 16-bit samples the high byte comes first.
    CImage8 wide;
    if (sampleBytes == 2 && !wide.Resize(int(rowBytes * 2), h)) return false;
    CImage8& target = sampleBytes == 1 ? plane : wide;
    if (compression == 1) {
      const int64_t start = file_.Pos();
      ok = CPSDUtil::UnPackRLE_Old(file_, &target, int(total));
      if (ok) SeekTo(start + runLengths[size_t(c)]);
    } else {
      // A cut channel keeps the samples the file holds and the rest is zero, as the decoders
      // leave a channel that ends early: the layer shows no bytes nobody wrote.
      auto* bytes = reinterpret_cast<uint8_t*>(target.Pixels());
      const int64_t have = std::min(total, Remaining());
      const int64_t kept = have > 0 && file_.Read(bytes, have) ? have : 0;
      std::memset(bytes + kept, 0, size_t(total - kept));
      ok = kept == total;
    }
    if (sampleBytes == 2) {
      for (int64_t i = 0; i < int64_t{w} * h; ++i) plane.Pixels()[i] = wide.Pixels()[2 * i];
    }
  }
  if (made == 0) return false;
  // Channels the file lacks read as 0, inks as 255 (no ink).
  for (int c = made; c < 4; ++c) {
    if (!planes[size_t(c)].Resize(int(rowBytes), h)) return false;
    std::fill_n(planes[size_t(c)].Pixels(), rowBytes * h, TBpp8{uint8_t(cmyk_ ? 255 : 0)});
  }
  if (layerDepth_ == 1) {
    CImageTile<CImage1, 128>& image = layer->img1;
    std::vector<TBpp1> row(size_t(image.Columns()) * 16 + 16);
    for (int y = 0; y < h; ++y) {
      CallbackPercent(callback, y, h * used);
      TBpp1* buf = image.CachePush(row.data(), 0, y, w);
      if (buf == nullptr) continue;
      const TBpp8* src = planes[0].PixelAddress(0, y);
      for (int64_t i = 0; i < rowBytes; ++i) {
        uint8_t b = src[i].v;
        CBitOp::UpsideDown8(&b);
        buf[i].v = b;
      }
      image.CachePop(buf, 0, y, w);
    }
  } else if (layerDepth_ == 8) {
    CImageTile<CImage8, 128>& image = layer->img8;
    std::vector<TBpp8> row(size_t(image.Columns()) * 128);
    for (int y = 0; y < h; ++y) {
      CallbackPercent(callback, y, h * used);
      TBpp8* buf = image.CachePush(row.data(), 0, y, w);
      if (buf == nullptr) continue;
      const TBpp8* src = planes[0].PixelAddress(0, y);
      for (int x = 0; x < w; ++x) buf[x].v = uint8_t(255 - src[x].v);
      image.CachePop(buf, 0, y, w);
    }
  } else if (cmyk_) {
    CPSDMisc::CMYK2RGB_ICC(planes[0], planes[1], planes[2], planes[3], layer->img32, transform_);
  } else {
    CImageTile<CImage32, 128>& image = layer->img32;
    std::vector<TBpp32> row(size_t(image.Columns()) * 128);
    const bool grey = !rgb_ && mode_ != 2;
    for (int y = 0; y < h; ++y) {
      CallbackPercent(callback, y, h * used);
      TBpp32* buf = image.CachePush(row.data(), 0, y, w);
      if (buf == nullptr) continue;
      const TBpp8* r = planes[0].PixelAddress(0, y);
      const TBpp8* g = planes[grey ? 0 : 1].PixelAddress(0, y);
      const TBpp8* b = planes[grey ? 0 : 2].PixelAddress(0, y);
      for (int x = 0; x < w; ++x) {
        TBpp32& p = buf[x];
        if (mode_ == 2) {
          const int v = r[x].v;
          p = TBpp32{palette_[512 + v], palette_[256 + v], palette_[v], 255};
        } else {
          p = TBpp32{b[x].v, g[x].v, r[x].v, 255};
        }
      }
      image.CachePop(buf, 0, y, w);
    }
  }
  layer->OnUpdate();
  return ok;
}

void COpenPSD::ApplyDivider(CDizovEngine* engine) {
  const int n = std::min<int>(int(records_.size()), engine->LayerNum());
  for (int i = 0; i < n; ++i) {
    const int type = records_[size_t(i)].sectionType;
    if (type != 1 && type != 2) continue;
    CDizovLayer* layer = engine->LayerAt(i);
    layer->SetType(LAYER_FOLDER);
    if (type == 2) layer->SetOpenFolder(false);
  }
  const auto isFolder = [&](int i) {
    const int t = records_[size_t(i)].sectionType;
    return t == 1 || t == 2;
  };
  int d = 0;
  for (int i = 0; i < n; ++i) {
    const int f = isFolder(i) ? 1 : 0;
    const int k = d - f;
    if (records_[size_t(i)].sectionType == 3) {
      d = k + 1;
      continue;
    }
    if (d != f) {
      int c = k;
      for (int j = i + 1; j < n; ++j) {
        if (records_[size_t(j)].sectionType == 3) ++c;
        else if (isFolder(j)) --c;
        if (c + 1 == k) {
          engine->LayerAt(i)->SetParentID(engine->LayerAt(j)->ID());
          break;
        }
      }
    }
    d = d == f ? 0 : k;
  }
  for (auto it = endMarkers_.rbegin(); it != endMarkers_.rend(); ++it) {
    if (*it < engine->LayerNum()) engine->RemoveLayer(*it);
  }
}

}  // namespace kelm
