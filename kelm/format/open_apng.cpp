// The APNG decoder and the chunk helpers both directions share.
#include "kelm/format/open_apng.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kelm/base/zlib_util.h"
#include "kelm/format/read_rows.h"
#include "kelm/pixel/blt_src32.h"

namespace kelm {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// A chunk length must stay below 2^31 (PNG's own limit).
constexpr uint32_t kMaxChunkLength = 0x7FFFFFFFu;

// PNG stores its integers with the high byte first, so they are assembled by shifts and the result
// does not depend on the machine's byte order. Each byte is widened before its shift: p[0] << 24
// as a plain int could reach the sign bit.
uint32_t Be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Walks the chunks of a file from after its signature: each Next gives a chunk's length and
// type and leaves the stream at its data. The walk ends at the end of the file or at a length
// that is too large or runs past the end.
class CChunkWalk {
 public:
  // Must succeed before the first Next. The size taken here is what Next measures every chunk
  // against. next_ is not reset, so one object serves for one walk of one file.
  bool Open(const std::wstring& path) {
    size_ = GetFileSize(path);
    unsigned char signature[8];
    return file_.OpenRead(path) && file_.Read(signature, 8) && CApng::CheckPngHeader(signature);
  }
  bool Next(uint32_t& length, int& code) {
    // The caller may have read all, part or none of the last chunk's data, so the skip is measured
    // from the current position to the stored start of the next chunk. On the first call next_ is
    // 0 and the stream already stands behind the signature.
    if (next_ != 0 && !Skip(next_ - file_.Pos())) return false;
    uint8_t head[8];
    if (uint64_t(file_.Pos()) + 8 > size_ || !file_.Read(head, 8)) return false;
    length = Be32(head);
    // The 4 bytes are the CRC that follows the data. The sum is made in 64 bits, so a huge length
    // cannot wrap round and pass.
    if (length > kMaxChunkLength || uint64_t(file_.Pos()) + length + 4 > size_) return false;
    code = CApng::GetChunkType(reinterpret_cast<const char*>(head + 4));
    next_ = file_.Pos() + int64_t(length) + 4;
    return true;
  }
  CFileSeek& File() { return file_; }

 private:
  bool Skip(int64_t n) { return n == 0 || file_.Seek(n); }

  CFileSeek file_;
  uint64_t size_ = 0;
  // Absolute position of the next chunk's length field; 0 until Next has succeeded once.
  int64_t next_ = 0;
};

// Samples per pixel of a PNG colour type; 0 for a type PNG does not have.
int Channels(int colorType) {
  switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
    default: return 0;
  }
}

// The bit depths PNG allows for each colour type.
bool DepthAllowed(int colorType, int depth) {
  switch (colorType) {
    case 0: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6: return depth == 8 || depth == 16;
    default: return false;
  }
}

// Undoes the filters of every row in place: row r starts at raw + r * (rowBytes + 1) with its
// filter byte. bpp is the byte distance of the left neighbour (at least 1). False at an unknown
// filter type.
bool Unfilter(uint8_t* raw, size_t rowBytes, int height, size_t bpp) {
  // The row above, already unfiltered, or null for the first row, where it counts as zeros. The
  // filters predict from finished bytes, so rows have to be processed from top to bottom and bytes
  // from left to right.
  const uint8_t* prior = nullptr;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = raw + size_t(y) * (rowBytes + 1);
    const int filter = row[0];
    uint8_t* c = row + 1;
    switch (filter) {
      case 0:
        break;
      case 1:
        // The first bpp bytes have no left neighbour; it counts as 0, so they are already right
        // and the loop starts behind them. The sum wraps modulo 256, as the filters require: 250 +
        // 10 gives 4.
        for (size_t i = bpp; i < rowBytes; ++i) c[i] = uint8_t(c[i] + c[i - bpp]);
        break;
      case 2:
        if (prior != nullptr) {
          for (size_t i = 0; i < rowBytes; ++i) c[i] = uint8_t(c[i] + prior[i]);
        }
        break;
      case 3:
        for (size_t i = 0; i < rowBytes; ++i) {
          const int left = i >= bpp ? c[i - bpp] : 0;
          const int up = prior != nullptr ? prior[i] : 0;
          // The average is taken from the full int sum and only the final result is cut to 8 bits.
          // With left 200 and up 100 the prediction is 300 >> 1 = 150; an 8-bit sum would have
          // wrapped to 44 and given 22.
          c[i] = uint8_t(c[i] + ((left + up) >> 1));
        }
        break;
      case 4:
        for (size_t i = 0; i < rowBytes; ++i) {
          const int left = i >= bpp ? c[i - bpp] : 0;
          const int up = prior != nullptr ? prior[i] : 0;
          const int upLeft = i >= bpp && prior != nullptr ? prior[i - bpp] : 0;
          c[i] = uint8_t(c[i] + CApngDecoder::PaethPredictor(left, up, upLeft));
        }
        break;
      default:
        return false;
    }
    prior = c;
  }
  return true;
}

// The sample x of a row of samples of the given depth, at that depth.
inline uint32_t Sample(const uint8_t* row, size_t x, int depth) {
  switch (depth) {
    case 8: return row[x];
    case 16: return Be16(row + 2 * x);
    default: {
      const size_t bit = x * size_t(depth);
      // Small samples are packed from the high bits down. For depth 2 and x = 5 the sample starts
      // at bit 10, which is byte 1, bit 2 from the top; the shift is 8 - 2 - 2 = 4, and the mask 3
      // then drops the sample to its left. Such depths divide 8, so a sample never straddles two
      // bytes.
      const int shift = 8 - depth - int(bit & 7);
      return uint32_t(row[bit >> 3] >> shift) & ((1u << depth) - 1);
    }
  }
}

// A sample brought to 8 bits: 16-bit samples keep their high byte, small ones are scaled up
// (2-bit 0, 85, 170, 255).
inline uint8_t To8(uint32_t v, int depth) {
  if (depth == 16) return uint8_t(v >> 8);
  if (depth == 8) return uint8_t(v);
  // Multiplying by 255 before dividing by the largest value maps the full range exactly: a 4-bit 9
  // becomes 9 * 255 / 15 = 153, and 15 becomes 255.
  return uint8_t(v * 255 / ((1u << depth) - 1));
}

// One unfiltered row into pixels.
void ExpandRow(const uint8_t* row, int width, const CApng::TPngHeader& h, const TBpp32* palette,
               const uint8_t* key, TBpp32* out) {
  const int d = h.depth;
  switch (h.colorType) {
    case 0: {
      // Without a key, k is 0x10000, one above the largest 16-bit sample, so no pixel can match it
      // and all stay opaque.
      const uint32_t k = key != nullptr ? Be16(key) : 0x10000u;
      for (int x = 0; x < width; ++x) {
        // The key is compared with the sample at its own depth, before To8. At 16 bits 0x1234 and
        // 0x12FF both become 0x12, yet only the one equal to the key may turn transparent.
        const uint32_t v = Sample(row, size_t(x), d);
        const uint8_t g = To8(v, d);
        out[x] = TBpp32{g, g, g, uint8_t(v == k ? 0 : 255)};
      }
      break;
    }
    case 3:
      // A sample is at most 8 bits here and the decoder's palette has 256 entries, so an index
      // past the end of PLTE still reads a valid entry: the opaque black set when the file was
      // opened.
      for (int x = 0; x < width; ++x) out[x] = palette[Sample(row, size_t(x), d)];
      break;
    case 4:
      for (int x = 0; x < width; ++x) {
        const uint8_t g = To8(Sample(row, size_t(2 * x), d), d);
        out[x] = TBpp32{g, g, g, To8(Sample(row, size_t(2 * x + 1), d), d)};
      }
      break;
    case 2:
      for (int x = 0; x < width; ++x) {
        const uint32_t r = Sample(row, size_t(3 * x), d);
        const uint32_t g = Sample(row, size_t(3 * x + 1), d);
        const uint32_t b = Sample(row, size_t(3 * x + 2), d);
        const bool keyed =
            key != nullptr && r == Be16(key) && g == Be16(key + 2) && b == Be16(key + 4);
        // TBpp32 is filled as blue, green, red, alpha while PNG stores red first, hence the
        // reversed order here and in the RGBA case.
        out[x] = TBpp32{To8(b, d), To8(g, d), To8(r, d), uint8_t(keyed ? 0 : 255)};
      }
      break;
    default:
      for (int x = 0; x < width; ++x) {
        out[x] = TBpp32{To8(Sample(row, size_t(4 * x + 2), d), d),
                        To8(Sample(row, size_t(4 * x + 1), d), d),
                        To8(Sample(row, size_t(4 * x), d), d),
                        To8(Sample(row, size_t(4 * x + 3), d), d)};
      }
      break;
  }
}

}  // namespace

// ---- CApng ----

bool CApng::CheckPngHeader(const unsigned char* bytes) {
  return bytes != nullptr && std::memcmp(bytes, kSignature, 8) == 0;
}

void CApng::SetPngHeader(unsigned char* bytes) { std::memcpy(bytes, kSignature, 8); }

bool CApng::CheckChunkType(const char* type, const char* name) {
  return std::memcmp(type, name, 4) == 0;
}

void CApng::SetChunkType(char* type, const char* name) { std::memcpy(type, name, 4); }

// Looks at exactly 4 bytes, so type needs no terminating zero. The comparison is case sensitive,
// and a type outside the table gives kOther, which the decoder skips.
int CApng::GetChunkType(const char* type) {
  static constexpr struct {
    const char* name;
    int code;
  } kTypes[] = {{"IHDR", kIHDR}, {"IEND", kIEND}, {"IDAT", kIDAT}, {"tRNS", ktRNS},
                {"iCCP", kiCCP}, {"PLTE", kPLTE}, {"acTL", kacTL}, {"fcTL", kfcTL},
                {"fdAT", kfdAT}};
  for (const auto& t : kTypes) {
    if (CheckChunkType(type, t.name)) return t.code;
  }
  return kOther;
}

// ---- CApngDecoder ----

CApngDecoder::CApngDecoder() {
  for (TBpp32& p : palette_) p = TBpp32{0, 0, 0, 255};
}

// Resets the state of an earlier file, so one decoder can be opened again; the canvas is sized and
// cleared later, at IHDR. When opening fails, ended_ makes every later Decode answer false, but no
// error text is set, so Failed() stays false and the caller has to look at this result.
bool CApngDecoder::Open(const std::wstring& path) {
  fileSize_ = GetFileSize(path);
  data_.Clear();
  header_ = {};
  fctl_ = {};
  actl_ = {};
  for (TBpp32& p : palette_) p = TBpp32{0, 0, 0, 255};
  hasKey_ = false;
  lastType_ = CApng::kOther;
  frameCount_ = 0;
  defaultCounted_ = true;
  haveHeader_ = haveFrameControl_ = false;
  nextSequence_ = 0;
  ended_ = refused_ = false;
  error_.clear();
  lastCrc_ = 0;
  unsigned char signature[8];
  if (!file_.OpenRead(path) || !file_.Read(signature, 8) || !CApng::CheckPngHeader(signature)) {
    file_.Close();
    ended_ = true;
    return false;
  }
  return true;
}

bool CApngDecoder::Fail(const char* message) {
  // The first message is kept, since later failures are often only consequences of the first one.
  // Collected frame data is dropped and ended_ stops the walk; pictures already handed out are
  // unaffected.
  if (error_.empty()) error_ = message;
  ended_ = true;
  data_.Clear();
  return false;
}

bool CApngDecoder::Refuse(const char* message) {
  // Set for trouble up to and including IHDR. The whole-file Decode then answers false, whereas a
  // plain Fail lets it keep the pictures it has.
  refused_ = true;
  return Fail(message);
}

int CApngDecoder::PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = p > a ? p - a : a - p;
  const int pb = p > b ? p - b : b - p;
  const int pc = p > c ? p - c : c - p;
  // Returns whichever neighbour lies closest to a + b - c, with ties going to a, then b, then c;
  // encoders rely on that order. For a = 100, b = 50, c = 60 the estimate is 90 and the distances
  // are 10, 40 and 30, so a is taken. On the first row b and c are 0, which always gives a.
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

bool CApngDecoder::DecodeFrame(int width, int height, const CApng::TPngHeader& header,
                               CStringMerge& data, const TBpp32* palette, const uint8_t* key,
                               CImage32& out) {
  const int channels = Channels(header.colorType);
  bool ok = false;
  // The size is set before the format is judged, so that out has the asked size and is transparent
  // even when the data turns out to be unusable. Compose relies on this to tell lack of memory
  // from damaged data.
  if (out.Resize(width, height) && out.Width() == width && out.Height() == height) {
    out.Fill(TBpp32{0, 0, 0, 0});
    ok = channels != 0 && DepthAllowed(header.colorType, header.depth) && header.interlace == 0;
  }
  const uint64_t bits = uint64_t(width) * uint64_t(channels) * header.depth;
  // Rows are padded to whole bytes, and each has one filter byte in front. A 5 pixel wide, 2-bit
  // grey picture has 10 bits, so 2 bytes per row, and inflates to 3 * height bytes.
  const size_t rowBytes = size_t((bits + 7) / 8);
  const uint64_t rawSize = (uint64_t(rowBytes) + 1) * uint64_t(height);
  // One inflate call takes 32-bit sizes.
  ok = ok && rawSize <= uint64_t(INT32_MAX) && data.Length() <= uint64_t(INT32_MAX);
  uint8_t* raw = nullptr;
  if (ok) {
    raw = new (std::nothrow) uint8_t[size_t(rawSize)];
    ok = raw != nullptr;
  }
  if (ok) {
    int32_t produced = 0;
    // The buffer holds exactly the expected rows, and a stream that yields fewer bytes fails as
    // well; otherwise Unfilter would work on uninitialised memory.
    ok = ZlibDecode(data.Buffer(), int32_t(data.Length()), raw, &produced, int32_t(rawSize)) &&
         uint64_t(produced) == rawSize;
  }
  // Distance to the same byte of the pixel on the left: 8 for 16-bit RGBA, 3 for 8-bit RGB. Below
  // 8 bits per pixel the division gives 0, and the filters then work on the neighbouring byte,
  // hence the minimum of 1.
  const size_t bpp = std::max<size_t>(1, size_t(channels) * header.depth / 8);
  ok = ok && Unfilter(raw, rowBytes, height, bpp);
  if (ok) {
    for (int y = 0; y < height; ++y) {
      ExpandRow(raw + size_t(y) * (rowBytes + 1) + 1, width, header, palette, key,
                out.PixelAddressNC(0, y));
    }
  } else if (out.HasPixels()) {
    out.Fill(TBpp32{0, 0, 0, 0});
  }
  delete[] raw;
  // Emptied on success and failure alike, so the next run of data chunks starts its own zlib
  // stream.
  data.Clear();
  return ok;
}

void CApngDecoder::Compose(CImage32& out, bool& produced, int& delayNum, int& delayDen) {
  // lastType_ is still the kind of the run that just ended; Decode changes it only after the
  // following chunk has been handled. An IDAT run covers the canvas given by the header, an fdAT
  // run the rectangle of its frame control.
  const bool animation = lastType_ == CApng::kfdAT;
  const int w = animation ? int(fctl_.width) : int(header_.width);
  const int h = animation ? int(fctl_.height) : int(header_.height);
  const int x = animation ? int(fctl_.x) : 0;
  const int y = animation ? int(fctl_.y) : 0;
  if (!animation && haveFrameControl_ &&
      (fctl_.width != header_.width || fctl_.height != header_.height || fctl_.x != 0 ||
       fctl_.y != 0)) {
    Fail("the frame of the default image is not the whole canvas");
    return;
  }
  // Only a frame control that precedes the data applies to it.
  const uint8_t dispose = haveFrameControl_ ? fctl_.dispose : 0;
  const uint8_t blend = haveFrameControl_ ? fctl_.blend : 0;
  // Uses up the frame control, so the next fcTL is accepted and an fdAT without a new one is
  // refused. fctl_ itself keeps its values, because the delays are read from it below.
  haveFrameControl_ = false;

  CImage32 kept;
  // Dispose 2 brings back the canvas as it was before this frame, so the copy has to be made
  // before anything is drawn.
  if (dispose == 2 && !kept.Copy(canvas_)) {
    Fail("not enough memory");
    return;
  }
  CImage32 frame;
  const bool decoded = DecodeFrame(w, h, header_, data_, palette_, hasKey_ ? key_ : nullptr, frame);
  // DecodeFrame keeps the size when the data is bad, so a wrong size can only come from a failed
  // Resize.
  if (frame.Width() != w || frame.Height() != h) {
    Fail("not enough memory");
    return;
  }
  // Damaged frame data is noted but does not end the walk: the frame takes part as a transparent
  // rectangle and later frames are still composed.
  if (!decoded && error_.empty()) error_ = "a frame's data is damaged";
  if (!animation) {
    if (!canvas_.Copy(frame)) {
      Fail("not enough memory");
      return;
    }
  } else if (blend == 0) {
    // Source mode replaces the rectangle, alpha included, so transparent pixels of the frame make
    // holes in the canvas.
    canvas_.Blt(x, y, &frame);
  } else {
    // Over: the compositor's normal blend onto a destination with alpha, at full opacity. Its
    // per-pixel form needs no kernel table, so the readers stay free of the kernels' library.
    for (int row = 0; row < h; ++row) {
      TBpp32* d = canvas_.PixelAddressNC(x, y + row);
      const TBpp32* s = frame.PixelAddressNC(0, row);
      for (int col = 0; col < w; ++col) blt32::NormalDA(d + col, s + col, 255, blt32::Gamma8{});
    }
  }
  // The picture is handed out before disposal, since dispose describes what happens to the canvas
  // after the frame has been shown.
  if (!out.Copy(canvas_)) {
    Fail("not enough memory");
    return;
  }
  produced = true;
  // For an image without a frame control, fctl_ still holds the zeros from Open, so a still PNG
  // reports a delay of 0/0.
  delayNum = fctl_.delayNum;
  delayDen = fctl_.delayDen;
  if (animation && frameCount_ == 1 && !defaultCounted_) {
    defaultCounted_ = true;
  } else {
    ++frameCount_;
  }
  if (dispose == 1) {
    canvas_.Fill(x, y, w, h, TBpp32{0, 0, 0, 0});
  } else if (dispose == 2) {
    canvas_.Copy(kept);
  }
}

// Every call reads one chunk head, and most calls produce no picture. The last picture normally
// appears on the call that meets IEND, which answers false, so callers must look at produced even
// when the result is false.
bool CApngDecoder::Decode(CImage32& out, bool& produced, int& index, int& delayNum,
                          int& delayDen) {
  produced = false;
  index = frameCount_;
  if (ended_) return false;
  const char* damage = nullptr;
  uint32_t length = 0;
  int code = CApng::kOther;
  uint8_t head[8];
  // Bounds are checked against the file size before reading. Trouble is only remembered in damage
  // at this point, because a run of data still open has to be composed first.
  if (uint64_t(file_.Pos()) + 8 > fileSize_ || !file_.Read(head, 8)) {
    damage = "the file ends before IEND";
  } else {
    length = Be32(head);
    code = CApng::GetChunkType(reinterpret_cast<const char*>(head + 4));
    if (length > kMaxChunkLength) {
      damage = "a chunk length is 2^31 or more";
    } else if (uint64_t(file_.Pos()) + length + 4 > fileSize_) {
      damage = "a chunk runs past the end of the file";
    }
  }
  // A run of data chunks ends at the first chunk of another kind; its picture is composed
  // before that chunk is looked at, also when the file is damaged there.
  if ((lastType_ == CApng::kIDAT || lastType_ == CApng::kfdAT) &&
      (damage != nullptr || code != lastType_)) {
    Compose(out, produced, delayNum, delayDen);
    if (ended_) return false;
  }
  // Once the header is known, damage ends the walk and keeps what was composed. Before that there
  // is no canvas, so the file is refused as a whole.
  if (damage != nullptr) return haveHeader_ ? Fail(damage) : Refuse(damage);
  if (code == CApng::kIEND) {
    ended_ = true;
    return false;
  }
  if (!HandleChunk(code, head + 4, length)) return false;
  // Set only after the chunk was accepted. Skipped chunks count too, so any foreign chunk between
  // two data chunks ends the run.
  lastType_ = code;
  // The end of the file is found by the next step, which composes a run still open.
  return true;
}

bool CApngDecoder::HandleChunk(int code, const uint8_t* type, uint32_t length) {
  if (!haveHeader_ && code != CApng::kIHDR) return Refuse("data before IHDR");
  // Chunks that carry nothing we use are skipped unread (their CRC unchecked).
  const bool used = code == CApng::kIHDR || code == CApng::kPLTE || code == CApng::ktRNS ||
                    code == CApng::kIDAT || code == CApng::kacTL || code == CApng::kfcTL ||
                    code == CApng::kfdAT;
  if (!used) return file_.Seek(int64_t(length) + 4) || Fail("read error");

  switch (code) {
    case CApng::kIHDR:
      if (haveHeader_) return Fail("a second IHDR");
      if (length != 13) return Refuse("IHDR is not 13 bytes");
      break;
    case CApng::kPLTE:
      if (length % 3 != 0 || length > 768) return Fail("PLTE is not 1 to 256 colours");
      break;
    case CApng::ktRNS:
      if (length > 256) return Fail("tRNS is over 256 bytes");
      break;
    case CApng::kacTL:
      if (length != 8) return Fail("acTL is not 8 bytes");
      break;
    case CApng::kfcTL:
      if (length != 26) return Fail("fcTL is not 26 bytes");
      // The previous fcTL is still unused here, because Compose would have cleared the flag when
      // the data of its frame ended.
      if (haveFrameControl_) return Fail("a frame without data");
      break;
    case CApng::kfdAT:
      if (length < 4) return Fail("fdAT is under 4 bytes");
      // The IDAT run is composed before the chunk after it is handled, so a count of 0 means that
      // no default image has come yet.
      if (frameCount_ == 0) return Fail("fdAT before IDAT");
      if (!haveFrameControl_) return Fail("fdAT without fcTL");
      break;
    case CApng::kIDAT:
      // A second run of IDAT is refused: the first one was already composed when another chunk
      // interrupted it.
      if (frameCount_ > 0 && lastType_ != CApng::kIDAT) return Fail("IDAT chunks apart");
      break;
    default:
      break;
  }

  // Type and data together, for the CRC.
  std::vector<uint8_t> chunk;
  try {
    // The length was checked against the file size in Decode, so a small file cannot ask for a
    // huge block by naming a large length.
    chunk.resize(size_t(length) + 4);
  } catch (const std::bad_alloc&) {
    return Fail("not enough memory");
  }
  std::memcpy(chunk.data(), type, 4);
  uint8_t crcBytes[4];
  if ((length > 0 && !file_.Read(chunk.data() + 4, int64_t(length))) || !file_.Read(crcBytes, 4)) {
    return Fail("read error");
  }
  lastCrc_ = Be32(crcBytes);
  // The CRC covers the 4 type bytes and the data but not the length, which is why the type was
  // copied in front. Nothing of the chunk is used before the check passes.
  if (crc_.get_crc(chunk.data(), int(chunk.size())) != lastCrc_) {
    return code == CApng::kIHDR ? Refuse("bad CRC") : Fail("bad CRC");
  }
  const uint8_t* d = chunk.data() + 4;

  switch (code) {
    case CApng::kIHDR: {
      CApng::TPngHeader h;
      h.width = Be32(d);
      h.height = Be32(d + 4);
      h.depth = d[8];
      h.colorType = d[9];
      h.compression = d[10];
      h.filter = d[11];
      h.interlace = d[12];
      // Size limits come before any allocation and before header_ is stored. They also make the
      // later casts of width and height to int lossless.
      if (h.width < 1 || h.height < 1 || h.width > kApngMaxSide || h.height > kApngMaxSide ||
          !ReadSizeOk(h.width, h.height)) {
        return Refuse("the canvas size is 0 or too large");
      }
      // Interlace 1 is legal PNG and passes here, but DecodeFrame does not expand it: such a file
      // gives a transparent picture and the damaged data message.
      if (!DepthAllowed(h.colorType, h.depth) || h.compression != 0 || h.filter != 0 ||
          h.interlace > 1) {
        return Refuse("IHDR holds values PNG does not have");
      }
      header_ = h;
      if (!canvas_.Resize(int(h.width), int(h.height)) || canvas_.Width() != int(h.width) ||
          canvas_.Height() != int(h.height)) {
        return Refuse("not enough memory");
      }
      canvas_.Fill(TBpp32{0, 0, 0, 0});
      haveHeader_ = true;
      break;
    }
    case CApng::kPLTE:
      for (uint32_t i = 0; i < length / 3; ++i, d += 3) {
        // Only the colours change. The alpha already in the entry is kept, so the result is the
        // same whether tRNS comes before or after PLTE.
        palette_[i] = TBpp32{d[2], d[1], d[0], palette_[i].a};
      }
      break;
    case CApng::ktRNS:
      // For palette images tRNS holds one alpha per entry, and entries beyond its length stay
      // opaque. For grey and RGB it is a single key colour of 16-bit samples, kept as stored and
      // compared in ExpandRow; any other combination is ignored.
      if (header_.colorType == 3) {
        for (uint32_t i = 0; i < length; ++i) palette_[i].a = d[i];
      } else if ((header_.colorType == 0 && length == 2) ||
                 (header_.colorType == 2 && length == 6)) {
        std::memcpy(key_, d, length);
        hasKey_ = true;
      }
      break;
    case CApng::kIDAT:
      data_.Add(d, length);
      break;
    case CApng::kacTL:
      actl_.frames = Be32(d);
      actl_.plays = Be32(d + 4);
      break;
    case CApng::kfcTL: {
      TApngFrameControl f;
      f.sequence = Be32(d);
      f.width = Be32(d + 4);
      f.height = Be32(d + 8);
      f.x = Be32(d + 12);
      f.y = Be32(d + 16);
      f.delayNum = Be16(d + 20);
      f.delayDen = Be16(d + 22);
      f.dispose = d[24];
      f.blend = d[25];
      // fcTL and fdAT share one counter. A file with two frames may run fcTL 0, IDAT, fcTL 1, fdAT
      // 2, fdAT 3; IDAT carries no number. A gap or a repeat ends the walk.
      if (f.sequence != nextSequence_) return Fail("sequence numbers out of order");
      ++nextSequence_;
      // The sums are made in 64 bits: with x = 0xFFFFFFFF and width 2 a 32-bit sum would wrap to 1
      // and pass. Compose draws through row addresses and depends on the rectangle lying inside
      // the canvas.
      if (f.width < 1 || f.height < 1 || uint64_t(f.x) + f.width > header_.width ||
          uint64_t(f.y) + f.height > header_.height) {
        return Fail("a frame leaves the canvas");
      }
      if (f.dispose > 2 || f.blend > 1) return Fail("unknown dispose or blend operation");
      fctl_ = f;
      haveFrameControl_ = true;
      if (frameCount_ == 1 && f.sequence == 0) defaultCounted_ = false;
      break;
    }
    case CApng::kfdAT:
      if (Be32(d) != nextSequence_) return Fail("sequence numbers out of order");
      ++nextSequence_;
      // The 4-byte sequence number is not part of the image data. Without it the pieces join into
      // one zlib stream, just like those of IDAT.
      data_.Add(d + 4, length - 4);
      break;
    default:
      break;
  }
  return true;
}

bool CApngDecoder::Decode(const std::wstring& path,
                          class_array<CImage32, kApngMaxPictures>& frames) {
  return Decode(path, frames, nullptr);
}

bool CApngDecoder::Decode(const std::wstring& path,
                          class_array<CImage32, kApngMaxPictures>& frames, std::string* damage) {
  if (damage != nullptr) damage->clear();
  CApngDecoder decoder;
  if (!decoder.Open(path)) {
    if (damage != nullptr) *damage = "the file cannot be read or is no PNG";
    return false;
  }
  CImage32 picture;
  bool produced = false;
  int index = 0, num = 0, den = 0;
  bool any = false;
  bool more = true;
  // frames is not emptied first, so entries it already holds count towards the limit. Stopping at
  // the limit is not damage and leaves the error text empty.
  while (more && frames.num < kApngMaxPictures) {
    more = decoder.Decode(picture, produced, index, num, den);
    // Tested before the loop condition sees more, because the call that returns false may still
    // have produced the last picture.
    if (!produced) continue;
    any = true;
    CImage32* copy = frames.add(-1);
    if (copy == nullptr || !copy->Copy(picture)) {
      if (damage != nullptr) *damage = "not enough memory";
      return false;
    }
  }
  if (damage != nullptr) *damage = decoder.ErrorText();
  // Damage after the first picture still answers true; a caller that wants only whole files has to
  // look at *damage.
  return any && !decoder.Refused();
}

bool CApngDecoder::IsAPNG(const std::wstring& path, unsigned long& width, unsigned long& height,
                          unsigned long& frames, unsigned long& plays) {
  // Only the chunk structure is walked: no CRC is checked and no image data is read. For a still
  // PNG the answer is false, though width and height may already have been written from IHDR.
  CChunkWalk walk;
  if (!walk.Open(path)) return false;
  uint32_t length = 0;
  int code = 0;
  // acTL must come before the image data; readers ignore one after it.
  while (walk.Next(length, code) && code != CApng::kIDAT && code != CApng::kIEND) {
    uint8_t d[13];
    if (code == CApng::kIHDR && length == 13 && walk.File().Read(d, 13)) {
      width = Be32(d);
      height = Be32(d + 4);
    } else if (code == CApng::kacTL && length == 8 && walk.File().Read(d, 8)) {
      frames = Be32(d);
      plays = Be32(d + 4);
      return true;
    }
  }
  return false;
}

bool CApngDecoder::IsAPNG(const std::wstring& path) {
  unsigned long w = 0, h = 0, f = 0, p = 0;
  return IsAPNG(path, w, h, f, p);
}

double CApngDecoder::TotalSec(const std::wstring& path) {
  // Without this test a PNG whose acTL is missing or comes after the image data would still have
  // its fcTL delays summed.
  if (!IsAPNG(path)) return 0;
  CChunkWalk walk;
  if (!walk.Open(path)) return 0;
  double sum = 0;
  uint32_t length = 0;
  int code = 0;
  while (walk.Next(length, code) && code != CApng::kIEND) {
    uint8_t d[26];
    if (code == CApng::kfcTL && length == 26 && walk.File().Read(d, 26)) {
      const int den = Be16(d + 22);
      // A denominator of 0 stands for hundredths of a second, so 5/0 adds 0.05 s and 1/24 adds
      // about 0.042 s. Dividing as double keeps the fractions.
      sum += double(Be16(d + 20)) / double(den == 0 ? 100 : den);
    }
  }
  return sum;
}

}  // namespace kelm
