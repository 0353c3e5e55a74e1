// The APNG encoder: signature, IHDR, room for acTL, then per frame fcTL and its data (IDAT for
// the first frame, fdAT after), IEND; acTL is filled in by Close once the frame count is known.
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kelm/base/zlib_util.h"
#include "kelm/format/open_apng.h"

namespace kelm {

namespace {

// The most significant byte goes first, as PNG stores its numbers: 0x01020304 becomes the bytes 01
// 02 03 04, whatever the byte order of the machine.
void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

void PutBE16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}

// acTL with its length, type and CRC: the room reserved after IHDR.
constexpr int kActlChunkBytes = 4 + 4 + 8 + 4;

}  // namespace

CApngEncoder::CApngEncoder() = default;

// Destroying an encoder that is still open finishes and commits its file. A caller that wants to
// discard the file has to call Initialize first.
CApngEncoder::~CApngEncoder() { Close(); }

// Drops an unfinished file without committing it and puts the state back to its start. Open runs
// this first, so one encoder can write several files in turn.
void CApngEncoder::Initialize() {
  if (open_) file_.Abandon();
  open_ = false;
  path_.clear();
  delayDen_ = 24;
  plays_ = 0;
  frames_ = 0;
  sequence_ = 0;
  actlPos_ = 0;
  canvasWidth_ = canvasHeight_ = 0;
}

bool CApngEncoder::Open(const std::wstring& path, int delayDenominator, int plays) {
  Initialize();
  // These settings must follow Initialize, which resets them.
  path_ = path;
  delayDen_ = delayDenominator;
  plays_ = plays;
  if (!file_.Open(path)) return false;
  unsigned char signature[8];
  CApng::SetPngHeader(signature);
  open_ = file_.File().Write(signature, 8);
  if (!open_) file_.Abandon();
  return open_;
}

// The length field counts prefix and data but neither the type nor the CRC: an fdAT with its
// 4-byte prefix and 100 data bytes announces 104. The CRC covers type, prefix and data, starts
// from all ones and is stored complemented.
bool CApngEncoder::WriteChunk(const char* type, const uint8_t* prefix, int prefixLength,
                              const uint8_t* data, int length) {
  uint8_t head[8];
  PutBE32(head, uint32_t(prefixLength + length));
  std::memcpy(head + 4, type, 4);
  uint32_t crc = crc_.update_crc(0xFFFFFFFFu, head + 4, 4);
  crc = crc_.update_crc(crc, prefix, prefixLength);
  crc = crc_.update_crc(crc, data, length);
  uint8_t tail[4];
  PutBE32(tail, ~crc);
  CFileSeek& f = file_.File();
  bool ok = f.Write(head, 8);
  if (prefixLength > 0) ok = f.Write(prefix, prefixLength) && ok;
  if (length > 0) ok = f.Write(data, length) && ok;
  return f.Write(tail, 4) && ok;
}

bool CApngEncoder::Add(CImage32* image, int delayNumerator) {
  if (image == nullptr) return false;
  return Add(image, NRECT(0, 0, image->Width(), image->Height()), delayNumerator);
}

// The region serves twice: it selects the pixels taken from the image and gives the place of the
// frame on the canvas.
bool CApngEncoder::Add(CImage32* image, const NRECT& region, int delayNumerator) {
  if (!open_ || image == nullptr || !image->HasPixels()) return false;
  const bool first = frames_ == 0;
  if (first) {
    // The first frame fixes the canvas, so it has to cover its whole image. Later regions must end
    // inside that canvas; a negative origin is turned away by Encode.
    if (!region.Same(image->Width(), image->Height())) return false;
  } else if (int64_t(region.x) + region.width > canvasWidth_ ||
             int64_t(region.y) + region.height > canvasHeight_) {
    return false;
  }
  // Compressed before anything is written, so a frame that cannot be encoded leaves no trace.
  unsigned char* packed = nullptr;
  int packedLength = 0;
  if (!Encode(&packed, &packedLength, image, region)) return false;

  CFileSeek& f = file_.File();
  bool ok = true;
  if (first) {
    uint8_t ihdr[13] = {};
    PutBE32(ihdr, uint32_t(region.width));
    PutBE32(ihdr + 4, uint32_t(region.height));
    ihdr[8] = 8;  // bit depth
    ihdr[9] = 6;  // RGB with alpha
    ok = WriteChunk("IHDR", nullptr, 0, ihdr, 13);
    // Remembered for Close. The signature takes 8 bytes and the IHDR chunk 8 + 13 + 4, so this is
    // 33.
    actlPos_ = f.Pos();
    const uint8_t room[kActlChunkBytes] = {};
    ok = f.Write(room, kActlChunkBytes) && ok;
    canvasWidth_ = region.width;
    canvasHeight_ = region.height;
  }
  uint8_t fctl[26] = {};
  // fcTL and fdAT chunks draw from one counter, in file order, while IDAT carries no number. Three
  // frames of one piece each give fcTL 0, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
  PutBE32(fctl, sequence_++);
  PutBE32(fctl + 4, uint32_t(region.width));
  PutBE32(fctl + 8, uint32_t(region.height));
  PutBE32(fctl + 12, uint32_t(region.x));
  PutBE32(fctl + 16, uint32_t(region.y));
  PutBE16(fctl + 20, uint32_t(delayNumerator) & 0xFFFFu);
  PutBE16(fctl + 22, uint32_t(delayDen_) & 0xFFFFu);
  // Dispose none and blend source: each frame replaces its rectangle, alpha included.
  ok = WriteChunk("fcTL", nullptr, 0, fctl, 26) && ok;
  for (int at = 0; at < packedLength; at += kApngPieceBytes) {
    const int n = std::min(kApngPieceBytes, packedLength - at);
    if (first) {
      ok = WriteChunk("IDAT", nullptr, 0, packed + at, n) && ok;
    } else {
      uint8_t seq[4];
      PutBE32(seq, sequence_++);
      ok = WriteChunk("fdAT", seq, 4, packed + at, n) && ok;
    }
  }
  std::free(packed);
  ++frames_;
  return ok;
}

// On success the buffer belongs to the caller, who releases it with std::free as Add does. On
// failure the outputs, when given, are null and 0.
bool CApngEncoder::Encode(unsigned char** out, int* outLength, const CImage32* image,
                          const NRECT& region) {
  if (out == nullptr || outLength == nullptr) return false;
  *out = nullptr;
  *outLength = 0;
  if (image == nullptr || !image->HasPixels() || region.width < 1 || region.height < 1 ||
      region.x < 0 || region.y < 0 || int64_t(region.x) + region.width > image->Width() ||
      int64_t(region.y) + region.height > image->Height()) {
    return false;
  }
  // Each row is one filter byte and 4 bytes a pixel: a 2 x 3 region needs 9 * 3 = 27 bytes.
  const uint64_t rowBytes = 4 * uint64_t(region.width) + 1;
  const uint64_t rawSize = rowBytes * uint64_t(region.height);
  // One deflate call takes a 32-bit length.
  if (rawSize > uint64_t(INT32_MAX)) return false;
  // The worst case of deflate is a little larger than its input, so the bound needs its own test
  // against the 32-bit limit.
  const uint64_t bound = compressBound(uLong(rawSize));
  if (bound > uint64_t(INT32_MAX)) return false;
  auto* raw = static_cast<uint8_t*>(std::malloc(size_t(rawSize)));
  auto* packed = static_cast<unsigned char*>(std::malloc(size_t(bound)));
  // Either allocation may have failed alone; freeing a null pointer does nothing, so both are
  // released.
  if (raw == nullptr || packed == nullptr) {
    std::free(raw);
    std::free(packed);
    return false;
  }
  uint8_t* d = raw;
  for (int y = 0; y < region.height; ++y) {
    *d++ = 0;  // filter none: no search per row, so a frame costs its deflate alone
    const TBpp32* s = image->PixelAddressNC(region.x, region.y + y);
    for (int x = 0; x < region.width; ++x, d += 4) {
      d[0] = s[x].r;
      d[1] = s[x].g;
      d[2] = s[x].b;
      d[3] = s[x].a;
    }
  }
  int32_t length = 0;
  const bool ok = ZlibEncode(raw, int32_t(rawSize), packed, &length, int32_t(bound));
  std::free(raw);
  if (!ok) {
    std::free(packed);
    return false;
  }
  *out = packed;
  *outLength = length;
  return true;
}

bool CApngEncoder::Close() {
  if (!open_) return false;
  // Cleared before the work, so that a second Close, such as the destructor's, does not commit
  // again.
  open_ = false;
  if (frames_ > 0) {
    CFileSeek& f = file_.File();
    bool ok = WriteChunk("IEND", nullptr, 0, nullptr, 0);
    uint8_t actl[8];
    PutBE32(actl, uint32_t(frames_));
    PutBE32(actl + 4, uint32_t(plays_));
    // The position is set from the start of the file, and the acTL written there fills exactly the
    // 20 bytes reserved by Add. It has to come after IEND, because writing continues at the end of
    // the file until then.
    ok = f.SeekSet() && ok;
    ok = f.Seek(actlPos_) && ok;
    ok = WriteChunk("acTL", nullptr, 0, actl, 8) && ok;
    if (!ok) {
      file_.Abandon();
      return false;
    }
  }
  return file_.Commit();
}

bool CApngEncoder::SavePng(const std::wstring& path, CImage32* image) {
  CApngEncoder encoder;
  if (!encoder.Open(path, 1, 0)) return false;
  if (!encoder.Add(image, 1)) {
    // Without this the destructor would find the encoder open and commit the file.
    encoder.Initialize();  // leaves the path as it was
    return false;
  }
  return encoder.Close();
}

}  // namespace kelm
