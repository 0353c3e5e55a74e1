// The layered PSD reader's layer pixel pass: each record's channels decoded, placed into a
// working image of the record's part of the document, CMYK turned into RGB, the user mask made
// into the layer's mask, and the result copied into the record's layer.
//
// Every channel is read from its own stored start to its stored length, so that a channel the
// reader skips (the real user mask, spot colours) or misreads cannot shift the ones after it.
// Placement follows the colour mode and the channel ids, not the channel count: a grey layer
// with transparency and a mask, a CMYK layer without transparency or an RGB layer with a mask
// and no transparency all come in whole.
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/file/psd_misc.h"
#include "dizov/file/psd_open.h"
#include "dizov/model/layer.h"
#include "dizov/model/layer_mask.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

// PackBits gives at most 128 samples for 2 stored bytes, deflate about 1032 for 1.
constexpr int64_t kPixelRlePerByte = 64;
constexpr int64_t kPixelZipPerByte = 1032;
// A decoded channel is a plain image: its sample count must stay an int.
constexpr int64_t kPsdMaxChannelSamples = int64_t{1} << 30;

// The sub-rectangle (x, y, w, h) of src as a plain image of its own.
template <class Plain>
bool PsdCropPlain(const Plain& src, int x, int y, int w, int h, Plain& dst) {
  if (!dst.Resize(w, h)) return false;
  for (int r = 0; r < h; ++r) {
    std::memcpy(dst.PixelAddress(0, r), src.PixelAddress(x, y + r), size_t(w) * sizeof(*dst.Pixels()));
  }
  return true;
}

// Every cell of a tiled image flat in one value.
template <class Tiled, class Pixel>
void PsdFlatAll(Tiled& image, Pixel v) {
  for (int r = 0; r < image.Rows(); ++r) {
    for (int c = 0; c < image.Columns(); ++c) image.SetTileColor(c, r, v);
  }
}

}  // namespace

template <class Plain>
bool COpenPSD::DecodeChannel(Plain& image, int w, int h, int64_t start, int64_t end) {
  constexpr int kSampleBytes = int(sizeof(*image.Pixels()));
  if (!SeekTo(start)) return false;
  const int compression = Read16();
  const int64_t avail = end - file_.Pos();
  const int64_t samples = int64_t{w} * h;
  if (file_.ReadFailed() || avail < 0 || samples <= 0 || samples > kPsdMaxChannelSamples) return false;
  switch (compression) {
    case 0: {
      const int64_t bytes = samples * kSampleBytes;
      if (bytes > avail || !image.Resize(w, h) || !file_.Read(image.Pixels(), bytes)) return false;
      if constexpr (kSampleBytes == 2) {
        for (int64_t i = 0; i < samples; ++i) ESWAP(&image.Pixels()[i].v, swap_);
      }
      return true;
    }
    case 1: {
      if (int64_t{h} * 2 > avail) return false;
      if (samples * kSampleBytes > kPixelRlePerByte * avail + 128) return false;
      std::vector<unsigned short> counts;
      return CPSDUtil::ReadRLECounts(file_, counts, h) && image.Resize(w, h) &&
             CPSDUtil::UnPackRLE(file_, &image, int(samples), counts, 0);
    }
    case 2:
    case 3:
      if (samples * kSampleBytes > kPixelZipPerByte * avail + 1024) return false;
      return image.Resize(w, h) && CPSDUtil::UnPackZip(file_, &image, uint16_t(compression));
    default:
      return false;
  }
}

bool COpenPSD::ReadLayerChannelImageData(CDizovEngine* engine, TProgressCallback callback, int64_t end) {
  bool all = true;
  const int n = int(records_.size());
  for (int i = 0; i < n; ++i) {
    CallbackStep(callback, i, n);
    const Record& record = records_[size_t(i)];
    // The channels' stored lengths bound the record: past the section nothing more is read.
    int64_t stop = file_.Pos();
    for (int c = 0; c < record.channelCount; ++c) {
      const int64_t length = channelList_[size_t(record.firstChannel + c)].length;
      if (length < 2) return false;
      stop += length;
    }
    if (stop > end) return false;
    // A record that cannot be read keeps an empty layer; the next one starts at its own place.
    if (!ReadRecordPixels(engine, record)) all = false;
    SeekTo(stop);
  }
  return all;
}

bool COpenPSD::ReadRecordPixels(CDizovEngine* engine, const Record& record) {
  const int64_t top = record.rect[0], left = record.rect[1];
  const int64_t w = int64_t{record.rect[3]} - left, h = int64_t{record.rect[2]} - top;
  if (w < 0 || h < 0) return false;
  // Only the part inside the document is kept: the layer ends at the document's size anyway.
  const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(left + w, width_), y1 = std::min<int64_t>(top + h, height_);
  const int cw = int(std::max<int64_t>(x1 - x0, 0)), ch = int(std::max<int64_t>(y1 - y0, 0));
  const bool visible = cw > 0 && ch > 0;

  // Colour without a transparency channel is opaque; a record without colour stays empty.
  bool hasAlpha = false, hasColour = false;
  for (int c = 0; c < record.channelCount; ++c) {
    const int id = channelList_[size_t(record.firstChannel + c)].id;
    hasAlpha |= id == -1;
    hasColour |= id >= 0 && id <= 3;
  }
  const bool opaque = hasColour && !hasAlpha;
  CImageTile<CImage32, 128> work;
  CImageTile<CImage8, 128> alpha;
  if (!work.Resize(cw, ch)) return false;
  if (cmyk_) {
    // Inks the record lacks are blank (255 in the file's sense); without transparency opaque.
    if (!alpha.Resize(cw, ch)) return false;
    if (hasColour) PsdFlatAll(work, TBpp32::FromValue(0xFFFFFFFFu));
    PsdFlatAll(alpha, TBpp8{uint8_t(opaque ? 255 : 0)});
  } else if (opaque) {
    PsdFlatAll(work, TBpp32::FromValue(0xFF000000u));
  }
  const bool grey = !cmyk_ && !rgb_;

  int64_t at = file_.Pos();
  for (int c = 0; c < record.channelCount; ++c) {
    const Channel& channel = channelList_[size_t(record.firstChannel + c)];
    const int64_t start = at, stop = at + channel.length;
    at = stop;
    const int id = channel.id;
    if (id == -2) {
      if (!ReadUserMask(engine, record, start, stop)) return false;
      continue;
    }
    // Spot colours, the real user mask and ids no layout knows are passed over by their length.
    const bool placed = cmyk_ ? (id >= -1 && id <= 3) : grey ? (id == 0 || id == -1) : (id >= -1 && id <= 2);
    if (!placed || !visible) continue;
    const int wide = id & 0xFFFF;
    const auto place = [&](auto& plain) {
      using Plain = std::remove_reference_t<decltype(plain)>;
      Plain cropped;
      Plain* src = &plain;
      if (cw != w || ch != h) {
        if (!PsdCropPlain(plain, int(x0 - left), int(y0 - top), cw, ch, cropped)) return false;
        src = &cropped;
      }
      if (cmyk_) CPSDUtil::GetChannel5T(&work, &alpha, src, wide);
      else if (grey) CPSDUtil::GetChannel2T(&work, src, wide);
      else CPSDUtil::GetChannel4T(&work, src, wide);
      return true;
    };
    bool ok = false;
    if (bits16_) {
      CImage16 plain;
      ok = DecodeChannel(plain, int(w), int(h), start, stop) && place(plain);
    } else {
      CImage8 plain;
      ok = DecodeChannel(plain, int(w), int(h), start, stop) && place(plain);
    }
    if (!ok) return false;
  }
  FinishRecord(engine, record, work, alpha);
  return true;
}

bool COpenPSD::ReadUserMask(CDizovEngine* engine, const Record& record, int64_t start, int64_t end) {
  const int64_t top = record.maskRect[0], left = record.maskRect[1];
  const int64_t w = int64_t{record.maskRect[3]} - left, h = int64_t{record.maskRect[2]} - top;
  if (w < 0 || h < 0) return false;
  if (w == 0 || h == 0) return true;
  CDizovLayer* layer = engine->FindLayerByID(record.layerId);
  CImage8 plain8;
  CImage16 plain16;
  const bool ok = bits16_ ? DecodeChannel(plain16, int(w), int(h), start, end)
                          : DecodeChannel(plain8, int(w), int(h), start, end);
  if (!ok) return false;
  if (layer == nullptr) return true;
  CDizovLayerMask* mask = layer->CreateMask(CDizovLayerProp::OP_LAYER);
  if (mask == nullptr) return true;
  CImageTile<CImage16, 128>& image = mask->image;
  // The file's mask shows the layer where it is white, ours where it is 0.
  if (record.maskDefault == 0) PsdFlatAll(image, TBpp16{65535});
  const int64_t x0 = std::max<int64_t>(left, 0), y0 = std::max<int64_t>(top, 0);
  const int64_t x1 = std::min<int64_t>(left + w, image.Width());
  const int64_t y1 = std::min<int64_t>(top + h, image.Height());
  std::vector<TBpp16> row(size_t(image.Columns()) * 128);
  for (int64_t y = y0; y < y1 && x0 < x1; ++y) {
    TBpp16* buf = image.CachePush(row.data(), int(x0), int(y), int(x1 - x0));
    if (buf == nullptr) continue;
    for (int64_t x = x0; x < x1; ++x) {
      const int64_t i = (y - top) * w + (x - left);
      uint16_t v;
      if (bits16_) {
        v = uint16_t(~plain16.Pixels()[i].v);
      } else {
        const uint8_t inv = uint8_t(~plain8.Pixels()[i].v);
        v = inv == 255 ? 65535 : uint16_t(inv << 8);
      }
      buf[x].v = v;
    }
    image.CachePop(buf, int(x0), int(y), int(x1 - x0));
  }
  image.Optimize(0, 0, image.Width(), image.Height());
  mask->ResizeMipmap();
  mask->OnUpdate();
  layer->Prop().maskLinked = (record.maskFlags & 1) == 0;
  mask->SetEnabled((record.maskFlags & 2) == 0);
  return true;
}

void COpenPSD::FinishRecord(CDizovEngine* engine, const Record& record, CImageTile<CImage32, 128>& work,
                            CImageTile<CImage8, 128>& alpha) {
  if (cmyk_ && work.Width() > 0 && work.Height() > 0) CPSDMisc::CMYK2RGB_ICC(work, alpha, transform_);
  CDizovLayer* layer = engine->FindLayerByID(record.layerId);
  if (layer == nullptr) return;
  layer->SetAlpha(uint8_t(record.opacity));
  layer->SetClipping(record.clipping);
  const int x0 = std::max(record.rect[1], 0), y0 = std::max(record.rect[0], 0);
  CImageTile<CImage32, 128>& image = layer->img32;
  if (image.Width() != width_ || image.Height() != height_) image.Resize(width_, height_);
  std::vector<TBpp32> src(size_t(work.Columns()) * 128), dst(size_t(image.Columns()) * 128);
  const int w = work.Width();
  for (int y = 0; y < work.Height(); ++y) {
    const TBpp32* s = work.CachePush(src.data(), 0, y, w);
    TBpp32* d = image.CachePush(dst.data(), x0, y0 + y, w);
    if (s == nullptr || d == nullptr) continue;
    // Into the still empty layer the bitwise or is a copy.
    for (int x = 0; x < w; ++x) d[x0 + x] = TBpp32::FromValue(d[x0 + x].Value() | s[x].Value());
    image.CachePop(d, x0, y0 + y, w);
    // A working tile goes as soon as its last row is copied.
    if (y % 128 == 127 || y == work.Height() - 1) {
      for (int c = 0; c < work.Columns(); ++c) work.ClearTile(c, y / 128);
    }
  }
  image.Optimize(0, 0, image.Width(), image.Height());
  const bool changed = optimizeLayer && layer->OptimizeType();
  if (!changed) layer->OnUpdate();
  layer->SetNeedHistUpdate(true);
}

}  // namespace kelm
