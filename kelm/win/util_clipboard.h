// Images, the program's own block and text through the system clipboard. Everything goes through
// IClipboard, a clipboard of typed byte blocks: in-process by default (tests, and a program
// without a platform layer), the platform's one (platform/clipboard_qt.h) once installed.
//
// Images leave as a device-independent bitmap block: a 40-byte header, the palette, then the
// rows bottom-up, each padded to 4 bytes. Beside every image goes the own block: "KELM", kind,
// length (32-bit little-endian each) and the payload, so that a paste can tell our images from
// other programs'. The same block carries the object window's object lists.
//
// Blocks read back are outside data (another program can publish any of them): every size and
// offset is checked and a bad block is refused as a whole.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_fwd.h"

namespace kelm {

enum TClipFormat : int { CLIP_DIB = 0, CLIP_OWN = 1, CLIP_TEXT = 2 };
constexpr int kClipFormatCount = 3;
using TClipBytes = std::vector<uint8_t>;

// What one write puts on the clipboard: the blocks present, the others absent.
struct TClipContents {
  std::optional<TClipBytes> block[kClipFormatCount];
};

class IClipboard {
 public:
  virtual ~IClipboard() = default;
  // Empties the clipboard and puts the present blocks on it. False when the clipboard cannot
  // be had; then nothing changed.
  virtual bool Replace(TClipContents contents) = 0;
  // Puts one block on it, keeping the others.
  virtual bool Add(TClipFormat format, const TClipBytes& bytes) = 0;
  // The block of a format; false (out emptied) when there is none.
  virtual bool Read(TClipFormat format, TClipBytes* out) = 0;
  virtual bool Has(TClipFormat format) = 0;
  // A block no longer on the clipboard, for the next bitmap to be built or read into (empty when
  // none is kept), and one handed back after use: a large fresh block costs a page fault per page.
  virtual TClipBytes TakeSpare() { return {}; }
  virtual void KeepSpare(TClipBytes&&) {}
};

// The clipboard of this process alone. Unavailable, it refuses every write and reads nothing,
// as a clipboard held by another program does. It keeps the largest bitmap block it let go as
// the spare, so that copying or pasting an image again reuses resident memory.
class CClipboardMemory : public IClipboard {
 public:
  bool Replace(TClipContents contents) override;
  bool Add(TClipFormat format, const TClipBytes& bytes) override;
  bool Read(TClipFormat format, TClipBytes* out) override;
  bool Has(TClipFormat format) override;
  TClipBytes TakeSpare() override;
  void KeepSpare(TClipBytes&& block) override;
  void SetAvailable(bool on) { available_ = on; }

 private:
  TClipContents contents_;
  TClipBytes spare_;
  bool available_ = true;
};

// The clipboard the functions below use; null puts the in-process one back. Returns the previous
// one (null for the in-process one). Set on the UI thread before use.
IClipboard* SetClipboardBackend(IClipboard* clipboard);
IClipboard& ClipboardBackend();

// ---- The own block ----
constexpr int32_t kClipOwnNone = 0;            // the object window's empty list
constexpr int32_t kClipOwnObjectsCopied = 100;  // payload: an object list
constexpr int32_t kClipOwnObjectsCut = 101;
constexpr int32_t kClipOwnImage = 0xFF0000;    // the image beside it is ours
constexpr int kClipHeaderBytes = 12;
// An object list: window, layer index, object count, n, then n indices (32 bits each).
constexpr int kClipObjectListHead = 16;

struct TClipboardHeader {
  char tag[4] = {'K', 'E', 'L', 'M'};
  int32_t kind = 0;
  int32_t length = 0;
};

// ---- Clipboard operations; false when the clipboard cannot be had ----
bool SetClipboardEmpty();
// The header, then header->length bytes of payload when one is given (negative lengths are
// refused); with `empty` the clipboard is emptied first, else its other blocks stay.
bool SetClipboardOwn(const TClipboardHeader* header, const void* payload, bool empty);
// True when the block carries the tag, its length fits inside the block and, for an object
// list, its count fits inside the length; the payload (length bytes) goes to *payload.
bool GetClipboardOwn(TClipboardHeader* header, TClipBytes* payload);
bool IsLocalClippedBitmap();

// Each replaces the clipboard by the image's bitmap and the own block of kind kClipOwnImage;
// a block that cannot be built leaves the clipboard as it was. 64 bits reduce to 32 and 16 to 8
// by the high byte; the deep forms refuse null.
bool SetClipboard(const CImageTile<CImage32, 128>* image);
bool SetClipboard(const CImageTile<CImage8, 128>* image);
bool SetClipboard(const CImageTile<CImage1, 128>* image);
bool SetClipboard(const CImageTile<CImage64, 128>* image);
bool SetClipboard(const CImageTile<CImage16, 128>* image);
// Empties the clipboard and puts the text (UTF-8) on it.
bool SetClipboard(const std::string& text);
bool GetClipboardText(std::string* text);

// The bitmap blocks the writers put on the clipboard; false when the memory cannot be had. A
// null 32-bit image gives a 0 x 0 bitmap.
bool MakeClipDib32(const CImageTile<CImage32, 128>* image, TClipBytes* out);
bool MakeClipDib8(const CImageTile<CImage8, 128>& image, TClipBytes* out);
bool MakeClipDib1(const CImageTile<CImage1, 128>& image, TClipBytes* out);

// The clipboard image read for a paste: kind -1 before reading, then 1, 8 or 32 with the
// matching image filled.
struct CClipImage {
  int kind = -1;
  CImage32 image32;
  CImage8 image8;
  CImage1 image1;
};
// Reads the bitmap: 1 bit gives kind 1, 8 bits kind 8, 16, 24 and 32 bits kind 32 (24 and 16
// opaque, 32 with the alpha it carries). True when the kind is above 0.
bool GetClipImage(CClipImage& image);
// The clipboard image as 32 bits: 8 and 1 bits in opaque black with the value, or the set
// pixels, as alpha.
bool GetClipImage(CImage32* image);
bool ClipboardIsImage();
bool ClipboardIsText();

}  // namespace kelm
