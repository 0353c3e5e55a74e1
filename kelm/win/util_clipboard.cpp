/*
 * Puts images, text and the program's own tagged blocks on a clipboard and reads them back,
 * through one replaceable backend that falls back to a clipboard in memory. Images are first
 * turned into a complete device-independent bitmap by MakeDib, then stored by PutImage together
 * with a mark by which IsLocalClippedBitmap recognises them. Reading goes the other way: CDIB
 * interprets the bitmap block, and an own block has its tag and lengths checked before its payload
 * is copied. Bitmap buffers circulate through TakeSpare and KeepSpare, so repeated copies and
 * pastes can reuse memory already allocated.
 */
#include "kelm/win/util_clipboard.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "kelm/base/bit_ops.h"
#include "kelm/base/run.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/page_prefault.h"
#include "kelm/win/clip_bytes.h"
#include "kelm/win/win_img.h"

namespace kelm {

namespace {

constexpr int kDibHeaderBytes = 40;
// Own blocks start with these four bytes; the readers below refuse a block that does not.
constexpr uint8_t kTag[4] = {'K', 'E', 'L', 'M'};

CClipboardMemory& MemoryClipboard() {
  static CClipboardMemory clipboard;
  return clipboard;
}
IClipboard* gClipboard = nullptr;


// Room for bytes in block, its pages made resident in one request when it must grow.
void ReserveResident(TClipBytes* block, size_t bytes) {
  if (block->capacity() >= bytes) return;
  TClipBytes fresh;
  fresh.reserve(bytes);
  NPrefaultForWrite(fresh.data(), bytes);
  fresh.assign(block->begin(), block->end());
  *block = std::move(fresh);
}

// Lays out the tag, the kind at byte 4 and the length at byte 8, both little-endian, then the
// payload from kClipHeaderBytes.
TClipBytes OwnBlock(const TClipboardHeader& h, const void* payload) {
  const size_t n = payload != nullptr ? size_t(h.length) : 0;
  TClipBytes b(kClipHeaderBytes + n);
  std::memcpy(b.data(), h.tag, 4);
  ClipPutLe32(b.data() + 4, uint32_t(h.kind));
  ClipPutLe32(b.data() + 8, uint32_t(h.length));
  if (n != 0) std::memcpy(b.data() + kClipHeaderBytes, payload, n);
  return b;
}

// Bitmap rows [from, to) in memory order, one job of MakeDib's bands.
template <class Band>
struct CDibRowsJob {
  struct Param {
    const Band* band = nullptr;
    int from = 0, to = 0;
    // Stays false until the job has run, so a band that did not run counts as failed.
    bool ok = false;
  };
  static void Func(void* job) {
    auto* p = static_cast<Param*>(GetTaskFuncParam(job));
    p->ok = (*p->band)(p->from, p->to, GetTaskFuncThreadIndex(job));
  }
};

// A band holds at least this many bytes of rows: smaller ones cost more to hand out than they
// save.
constexpr int64_t kDibBandBytes = int64_t{1} << 18;

// The bitmap of a tiled image: header, palette (count entries from paletteEntry(i)), then each
// row converted by putRow(tile row, bitmap row, width) into bottom-up order. Bands of rows run on
// the job runner, each reading through the row cache of its job's slot and writing only its own
// rows, so the bytes are the same at any thread limit.
template <class Tile, class PaletteEntry, class PutRow>
bool MakeDib(const Tile& image, int bits, int paletteCount, PaletteEntry paletteEntry,
             PutRow putRow, TClipBytes* out) {
  const int w = image.Width(), h = image.Height();
  // Bitmap rows are padded to 4 bytes: 5 pixels of 8 bits are 40 bits, (40 + 31) / 32 = 2 words,
  // so 8 bytes. Computed in 64 bits because the product can pass the int range.
  const int64_t stride = ((int64_t{w} * bits + 31) / 32) * 4;
  const int64_t dataBytes = stride * h;
  const int64_t total = kDibHeaderBytes + int64_t{paletteCount} * 4 + dataBytes;
  // The header states the rows' size in 32 bits: a larger bitmap would describe itself wrongly.
  if (dataBytes > int64_t{UINT32_MAX}) return false;
  // Every byte is written below, so a reused block is not cleared first.
  TClipBytes b = ClipboardBackend().TakeSpare();
  try {
    ReserveResident(&b, size_t(total));
    b.resize(size_t(total));
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  uint8_t* p = b.data();
  // Header fields not written below must read 0, among them the compression, where 0 means plain
  // rows.
  std::memset(p, 0, kDibHeaderBytes);
  ClipPutLe32(p, kDibHeaderBytes);
  ClipPutLe32(p + 4, uint32_t(w));
  // A positive height marks the rows as bottom-up, which the row order below relies on.
  ClipPutLe32(p + 8, uint32_t(h));
  p[12] = 1;
  p[14] = uint8_t(bits);
  ClipPutLe32(p + 20, uint32_t(dataBytes));
  ClipPutLe32(p + 32, uint32_t(paletteCount));
  ClipPutLe32(p + 36, uint32_t(paletteCount));
  for (int i = 0; i < paletteCount; ++i) paletteEntry(i, p + kDibHeaderBytes + i * 4);
  uint8_t* rows = p + kDibHeaderBytes + paletteCount * 4;
  // An empty image is header and palette alone. The test also keeps a stride of 0 out of the
  // division below and h = 0 from being the upper bound of clamp.
  if (w > 0 && h > 0) {
    const int64_t used = (int64_t{w} * bits + 7) / 8;
    using P = typename Tile::PixelType;
    constexpr bool kSameBytes = std::is_same_v<P, TBpp32>;
    // The bytes of one row across whole tiles. With 128-pixel tiles of 4 bytes a pixel, a width of
    // 200 takes 2 columns, 1024 bytes, against a stride of 800.
    const int64_t spill = int64_t{image.Columns()} * Tile::kRowBytes;
    // Rows of the tiles' own layout go straight into the block, in memory order: the whole tile
    // rows a row takes spill past it only into rows of its band written later, never into the
    // next band; the band's last rows, whose spill would, go through the row cache.
    const auto band = [&](int from, int to, int slot) {
      auto* buf = image.CacheMT(slot, 0);
      if (buf == nullptr) return false;
      for (int m = from; m < to; ++m) {
        uint8_t* row = rows + stride * m;
        // Memory row 0 is the image's bottom row: with h = 100, m = 0 reads y = 99.
        const int y = h - 1 - m;
        // For stride 800, spill 1024 and to = 100, row 98 ends at 79424, within 80000, and goes
        // direct; row 99 would end at 80224 and takes the cache. Direct rows need no padding,
        // since a 32-bit row already fills its stride.
        if (kSameBytes && bits == 32 && stride * m + spill <= stride * to) {
          image.CachePush(reinterpret_cast<P*>(row), 0, y, w);
          continue;
        }
        image.CachePush(buf, 0, y, w);
        putRow(buf, row, w);
        // The padding may still hold bytes of an earlier bitmap, as the block is reused uncleared.
        std::memset(row + used, 0, size_t(stride - used));
      }
      return true;
    };
    // A stride of 16000 gives 262144 / 16000 = 16 rows as the smallest band.
    const int minRows = int(std::clamp<int64_t>(kDibBandBytes / stride, 1, h));
    // Each job reads through the row cache of its own slot, so there must not be more bands than
    // caches.
    const int bands = std::min(NProperSliceNum(h, minRows), std::max(image.CacheCount(), 1));
    if (bands <= 1) {
      if (!band(0, h, 0)) return false;
    } else {
      using Job = CDibRowsJob<decltype(band)>;
      std::vector<typename Job::Param> params;
      params.resize(size_t(bands));
      // Rounded up so that the bands cover all rows, while the min calls cut the tail: 5 rows in 4
      // bands give 0-2, 2-4, 4-5 and an empty 5-5.
      const int per = (h + bands - 1) / bands;
      for (int i = 0; i < bands; ++i) {
        params[size_t(i)].band = &band;
        params[size_t(i)].from = std::min(h, i * per);
        params[size_t(i)].to = std::min(h, (i + 1) * per);
      }
      NRun<Job>(params);
      // One failed band fails the whole bitmap, and out is left untouched.
      for (const auto& q : params) {
        if (!q.ok) return false;
      }
    }
  }
  *out = std::move(b);
  return true;
}

// The bitmap and our mark beside it, or nothing at all.
bool PutImage(bool built, TClipBytes&& dib) {
  if (!built) return false;
  TClipContents c;
  c.block[CLIP_DIB] = std::move(dib);
  TClipboardHeader h;
  h.kind = kClipOwnImage;
  c.block[CLIP_OWN] = OwnBlock(h, nullptr);
  // One Replace carries both blocks, so the bitmap and its mark arrive together and the previous
  // contents go.
  return ClipboardBackend().Replace(std::move(c));
}

// A non-null image's bitmap, built by make, and our mark beside it.
template <class Tile, class Make>
bool PutImageOf(const Tile* image, Make make) {
  if (image == nullptr) return false;
  TClipBytes dib;
  const bool built = make(*image, &dib);
  return PutImage(built, std::move(dib));
}

// Index 0 is white and 255 black: entry 55 is 255 - 55 = 200. The inverted palette lets 8-bit
// pixels be stored unchanged.
void WriteGreyEntry(int i, uint8_t* e) {
  e[0] = e[1] = e[2] = uint8_t(255 - i);
  e[3] = 0;
}

void Put8(const TBpp8* s, uint8_t* d, int w) { std::memcpy(d, s, size_t(w)); }
void Put16(const TBpp16* s, uint8_t* d, int w) {
  for (int x = 0; x < w; ++x) d[x] = Bpp8(s[x]).v;
}

template <class Tile>
bool MakeDib8Of(const Tile& image, TClipBytes* out) {
  using P = typename Tile::PixelType;
  return MakeDib(image, 8, 256, WriteGreyEntry,
                 [](const P* s, uint8_t* d, int w) {
                   if constexpr (std::is_same_v<P, TBpp8>) {
                     Put8(s, d, w);
                   } else {
                     Put16(s, d, w);
                   }
                 },
                 out);
}

template <class Tile>
bool MakeDib32Of(const Tile& image, TClipBytes* out) {
  using P = typename Tile::PixelType;
  return MakeDib(image, 32, 0, [](int, uint8_t*) {},
                 [](const P* s, uint8_t* d, int w) {
                   if constexpr (std::is_same_v<P, TBpp32>) {
                     std::memcpy(d, s, size_t(w) * 4);
                   } else {
                     for (int x = 0; x < w; ++x, d += 4) {
                       // Other pixel types are converted to 8 bits a channel first, then stored in
                       // the blue, green, red, alpha order of a 32-bit bitmap.
                       const TBpp32 c = Bpp32(s[x]);
                       d[0] = c.b;
                       d[1] = c.g;
                       d[2] = c.r;
                       d[3] = c.a;
                     }
                   }
                 },
                 out);
}

}  // namespace

// ---- Backends ----

bool CClipboardMemory::Replace(TClipContents contents) {
  if (!available_) return false;
  // The old bitmap's buffer is offered as the spare before the assignment below would drop it.
  if (contents_.block[CLIP_DIB].has_value()) KeepSpare(std::move(*contents_.block[CLIP_DIB]));
  contents_ = std::move(contents);
  return true;
}
bool CClipboardMemory::Add(TClipFormat format, const TClipBytes& bytes) {
  if (!available_ || format < 0 || format >= kClipFormatCount) return false;
  // Other formats stay as they are, unlike in Replace.
  contents_.block[format] = bytes;
  return true;
}
bool CClipboardMemory::Read(TClipFormat format, TClipBytes* out) {
  out->clear();
  if (!Has(format)) return false;
  const TClipBytes& block = *contents_.block[format];
  // The caller's buffer is reused when its capacity is enough, which is why GetClipImage passes in
  // the spare block.
  ReserveResident(out, block.size());
  out->assign(block.begin(), block.end());
  return true;
}
TClipBytes CClipboardMemory::TakeSpare() { return std::exchange(spare_, TClipBytes()); }
void CClipboardMemory::KeepSpare(TClipBytes&& block) {
  // The larger buffer is kept, as it can serve more of the later requests without growing.
  if (block.capacity() > spare_.capacity()) spare_ = std::move(block);
}
bool CClipboardMemory::Has(TClipFormat format) {
  return available_ && format >= 0 && format < kClipFormatCount &&
         contents_.block[format].has_value();
}

IClipboard* SetClipboardBackend(IClipboard* clipboard) {
  IClipboard* previous = gClipboard;
  gClipboard = clipboard;
  return previous;
}
IClipboard& ClipboardBackend() {
  return gClipboard != nullptr ? *gClipboard : MemoryClipboard();
}

// ---- Own block ----

bool SetClipboardEmpty() { return ClipboardBackend().Replace(TClipContents{}); }

bool SetClipboardOwn(const TClipboardHeader* header, const void* payload, bool empty) {
  // A negative length would turn into a huge size_t in OwnBlock.
  if (header == nullptr || header->length < 0) return false;
  TClipBytes block;
  try {
    block = OwnBlock(*header, payload);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // With empty set, all other formats are dropped; otherwise the block joins what is there, for
  // example a bitmap.
  if (empty) {
    TClipContents c;
    c.block[CLIP_OWN] = std::move(block);
    return ClipboardBackend().Replace(std::move(c));
  }
  return ClipboardBackend().Add(CLIP_OWN, block);
}

bool GetClipboardOwn(TClipboardHeader* header, TClipBytes* payload) {
  // Cleared first, so no old payload is left after a failure; header is written only on success.
  if (payload != nullptr) payload->clear();
  TClipBytes b;
  if (!ClipboardBackend().Read(CLIP_OWN, &b) || b.size() < size_t(kClipHeaderBytes)) return false;
  if (std::memcmp(b.data(), kTag, 4) != 0) return false;
  const int32_t kind = int32_t(ClipGetLe32(b.data() + 4));
  const uint32_t length = ClipGetLe32(b.data() + 8);
  // The length is another program's word: it must fit inside the block.
  if (length > b.size() - kClipHeaderBytes || length > uint32_t(INT32_MAX)) return false;
  if (kind == kClipOwnObjectsCopied || kind == kClipOwnObjectsCut) {
    // An object list must hold its fixed head, or the subtraction below would wrap around.
    if (length < uint32_t(kClipObjectListHead)) return false;
    const uint32_t n = ClipGetLe32(b.data() + kClipHeaderBytes + 12);
    // Dividing the room instead of multiplying n by 4 avoids overflow: 8 bytes after the head
    // allow at most 2 entries.
    if (n > (length - kClipObjectListHead) / 4) return false;
  }
  if (header != nullptr) {
    std::memcpy(header->tag, b.data(), 4);
    header->kind = kind;
    header->length = int32_t(length);
  }
  if (payload != nullptr) {
    // Cut at length, since the block may be longer than the payload it states.
    payload->assign(b.begin() + kClipHeaderBytes, b.begin() + kClipHeaderBytes + length);
  }
  return true;
}

bool IsLocalClippedBitmap() {
  TClipBytes b;
  if (!ClipboardBackend().Read(CLIP_OWN, &b) || b.size() < size_t(kClipHeaderBytes)) return false;
  return std::memcmp(b.data(), kTag, 4) == 0 &&
         int32_t(ClipGetLe32(b.data() + 4)) == kClipOwnImage;
}

// ---- Bitmaps ----

bool MakeClipDib32(const CImageTile<CImage32, 128>* image, TClipBytes* out) {
  // A null image gives the bitmap of a default-constructed tile image instead of a failure.
  if (image == nullptr) {
    const CImageTile<CImage32, 128> empty;
    return MakeDib32Of(empty, out);
  }
  return MakeDib32Of(*image, out);
}

bool MakeClipDib8(const CImageTile<CImage8, 128>& image, TClipBytes* out) {
  return MakeDib8Of(image, out);
}

bool MakeClipDib1(const CImageTile<CImage1, 128>& image, TClipBytes* out) {
  return MakeDib(
      image, 1, 2,
      [](int i, uint8_t* e) {
        e[0] = e[1] = e[2] = i == 0 ? 0 : 255;
        e[3] = 0;
      },
      [](const TBpp1* s, uint8_t* d, int w) {
        const uint8_t* in = reinterpret_cast<const uint8_t*>(s);
        const int bytes = (w + 7) / 8;
        for (int i = 0; i < bytes; ++i) {
          // The palette has 0 as black and 1 as white, so the bits are inverted. Their order is
          // reversed too, as the tile keeps the leftmost pixel in the lowest bit and a bitmap in
          // the highest: 0x01 becomes 0xFE, then 0x7F.
          d[i] = uint8_t(~in[i]);
          CBitOp::UpsideDown8(&d[i]);
        }
        // Positions past the width are white, whatever the tile kept there.
        const int rest = w & 7;
        // With w = 10, rest is 2 and 0xFF >> 2 = 0x3F sets the last 6 bits, leaving the 2 real
        // pixels alone.
        if (rest != 0) d[bytes - 1] |= uint8_t(0xFFu >> rest);
      },
      out);
}

bool SetClipboard(const CImageTile<CImage32, 128>* image) {
  TClipBytes dib;
  // Null is not refused here as in the other image overloads: MakeClipDib32 accepts it.
  const bool built = MakeClipDib32(image, &dib);
  return PutImage(built, std::move(dib));
}
bool SetClipboard(const CImageTile<CImage8, 128>* image) {
  return PutImageOf(image, [](const auto& i, TClipBytes* d) { return MakeClipDib8(i, d); });
}
bool SetClipboard(const CImageTile<CImage1, 128>* image) {
  return PutImageOf(image, [](const auto& i, TClipBytes* d) { return MakeClipDib1(i, d); });
}
bool SetClipboard(const CImageTile<CImage64, 128>* image) {
  return PutImageOf(image, [](const auto& i, TClipBytes* d) { return MakeDib32Of(i, d); });
}
bool SetClipboard(const CImageTile<CImage16, 128>* image) {
  return PutImageOf(image, [](const auto& i, TClipBytes* d) { return MakeDib8Of(i, d); });
}

bool SetClipboard(const std::string& text) {
  TClipContents c;
  // The bytes go in as they are, with no terminating zero added.
  c.block[CLIP_TEXT] = TClipBytes(text.begin(), text.end());
  return ClipboardBackend().Replace(std::move(c));
}

bool GetClipboardText(std::string* text) {
  TClipBytes b;
  const bool ok = ClipboardBackend().Read(CLIP_TEXT, &b);
  if (text != nullptr) text->assign(b.begin(), b.end());
  return ok;
}

bool GetClipImage(CClipImage& image) {
  TClipBytes b = ClipboardBackend().TakeSpare();
  if (!ClipboardBackend().Read(CLIP_DIB, &b)) {
    ClipboardBackend().KeepSpare(std::move(b));
    return false;
  }
  const CDIB dib(b.data(), b.size());
  switch (dib.BitCount()) {
    case 1:
      if (dib.Blt(&image.image1)) image.kind = 1;
      break;
    case 8:
      if (dib.Blt(&image.image8)) image.kind = 8;
      break;
    case 16:
    case 24:
    case 32:
      if (dib.Blt(&image.image32)) image.kind = 32;
      break;
    default:
      break;
  }
  // dib was built on b's bytes, so the buffer is handed back only after the last Blt.
  ClipboardBackend().KeepSpare(std::move(b));
  return image.kind > 0;
}

bool GetClipImage(CImage32* image) {
  if (image == nullptr) return false;
  CClipImage clip;
  if (!GetClipImage(clip)) return false;
  if (clip.kind == 32) return image->Copy(clip.image32);
  const int w = clip.kind == 8 ? clip.image8.Width() : clip.image1.Width();
  const int h = clip.kind == 8 ? clip.image8.Height() : clip.image1.Height();
  if (!image->Resize(w, h) || image->Width() != w || image->Height() != h) return false;
  for (int y = 0; y < h; ++y) {
    TBpp32* d = image->PixelAddress(0, y);
    if (clip.kind == 8) {
      const TBpp8* s = clip.image8.PixelAddress(0, y);
      // The value becomes the alpha of a black pixel: 200 gives {0, 0, 0, 200}.
      for (int x = 0; x < w; ++x) d[x] = TBpp32{0, 0, 0, s[x].v};
    } else {
      const uint8_t* s = reinterpret_cast<const uint8_t*>(clip.image1.PixelAddressY(y));
      // Pixel x sits in byte x / 8, lowest bit first: x = 10 is bit 2 of byte 1. A set bit gives
      // opaque black, a clear one full transparency.
      for (int x = 0; x < w; ++x) d[x] = TBpp32{0, 0, 0, uint8_t((s[x >> 3] >> (x & 7)) & 1 ? 255 : 0)};
    }
  }
  return true;
}

bool ClipboardIsImage() { return ClipboardBackend().Has(CLIP_DIB); }
bool ClipboardIsText() { return ClipboardBackend().Has(CLIP_TEXT); }

}  // namespace kelm
