// Animated PNG (APNG) files, read and written by our own chunk code over zlib: the encoder the
// time-lapse recorder writes with, and the decoder that tells animated files from still ones,
// sums their frame delays and composes every picture as a player shows it.
//
// Limits on files we read: a side of 1..kApngMaxSide and at most kReadMaxPixels pixels, chunk
// lengths below 2^31 that end inside the file, the fixed sizes of IHDR (13), acTL (8) and fcTL
// (26), PLTE of at most 256 entries, tRNS of at most 256 bytes, fdAT of at least 4 bytes, frames
// inside the canvas and sequence numbers 0, 1, 2... Damage after the first picture ends the walk
// with the pictures composed so far; a bad header refuses the file.
#pragma once

#include <cstdint>
#include <string>

#include "kelm/base/class_array.h"
#include "kelm/base/file.h"
#include "kelm/base/hash_crc32.h"
#include "kelm/base/rect.h"
#include "kelm/base/str.h"
#include "kelm/image/img_32.h"

namespace kelm {

// Largest side of an APNG canvas we read.
inline constexpr uint32_t kApngMaxSide = 32760;
// Most pictures the whole-file decode keeps.
inline constexpr int kApngMaxPictures = 1024;
// Largest piece of frame data in one IDAT or fdAT chunk the encoder writes.
inline constexpr int kApngPieceBytes = 8192;

class CApng {
 public:
  // The 13 data bytes of IHDR, in file order.
  struct TPngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t depth = 0;
    uint8_t colorType = 0;
    uint8_t compression = 0;
    uint8_t filter = 0;
    uint8_t interlace = 0;
  };

  // Codes of GetChunkType; any other type is kOther.
  enum TChunk : int {
    kOther = -1,
    kIHDR = 1,
    kIEND = 2,
    kIDAT = 3,
    ktRNS = 4,
    kiCCP = 5,
    kPLTE = 6,
    kacTL = 10,
    kfcTL = 11,
    kfdAT = 12,
  };

  // The 8 bytes 0x89 "PNG" CR LF 0x1A LF.
  static bool CheckPngHeader(const unsigned char* bytes);
  static void SetPngHeader(unsigned char* bytes);
  static bool CheckChunkType(const char* type, const char* name);
  static void SetChunkType(char* type, const char* name);
  static int GetChunkType(const char* type);
};

// Frame control (fcTL): where a frame goes, how long it shows and what happens around it.
struct TApngFrameControl {
  uint32_t sequence = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t x = 0;
  uint32_t y = 0;
  uint16_t delayNum = 0;
  uint16_t delayDen = 0;
  uint8_t dispose = 0;  // 0 none, 1 background (transparent), 2 previous
  uint8_t blend = 0;    // 0 source, 1 over
};

// Animation control (acTL).
struct TApngAnimationControl {
  uint32_t frames = 0;
  uint32_t plays = 0;  // 0: endless
};

// Writes RGBA frames: the first whole, later ones as the rectangle that changed, each shown for
// delay numerator / delay denominator seconds. The file is written beside the path and renamed
// over it by Close, so a failed recording leaves whatever stood at the path.
class CApngEncoder {
 public:
  CApngEncoder();
  // Closes the file (see Close).
  ~CApngEncoder();
  CApngEncoder(const CApngEncoder&) = delete;
  CApngEncoder& operator=(const CApngEncoder&) = delete;

  // Not open, delay denominator 24, plays 0, no frames; an open file is abandoned.
  void Initialize();
  // Starts a new file and writes the signature. False when it cannot be created.
  bool Open(const std::wstring& path, int delayDenominator, int plays);
  // The whole image as the next frame.
  bool Add(CImage32* image, int delayNumerator);
  // The region of the image as the next frame, placed at the region's position; delays keep
  // their low 16 bits. The first frame must be the whole image, which fixes the canvas; later
  // regions must lie inside the image and the canvas. False, with nothing of the frame written
  // or counted, when not open, the region is refused or compression fails; false also when a
  // write fell short (the file is then lost at Close).
  bool Add(CImage32* image, const NRECT& region, int delayNumerator);
  // Deflates the region's rows (filter 0, red, green, blue, alpha) into a malloc'ed block the
  // caller frees. False, with *out null and *outLength 0, for a region outside the image or when
  // the block cannot be had.
  static bool Encode(unsigned char** out, int* outLength, const CImage32* image,
                     const NRECT& region);
  // Writes IEND and the frame count into the reserved acTL, then renames the file over the
  // path; without frames the file holds the signature alone. True when the whole file reached
  // the disk; false when not open or any write failed (the path keeps its previous file).
  // A second call does nothing and answers false.
  bool Close();
  // A one-frame animation of the image, delay 1/1, endless.
  static bool SavePng(const std::wstring& path, CImage32* image);

  bool IsOpen() const { return open_; }
  int Frames() const { return frames_; }

 private:
  bool WriteChunk(const char* type, const uint8_t* prefix, int prefixLength,
                  const uint8_t* data, int length);

  bool open_ = false;
  std::wstring path_;
  int delayDen_ = 24;
  int plays_ = 0;
  CFileReplace file_;
  CCRC32 crc_;
  int frames_ = 0;
  uint32_t sequence_ = 0;
  int64_t actlPos_ = 0;
  int canvasWidth_ = 0;
  int canvasHeight_ = 0;
};

// Reads an APNG (or a still PNG, whose default image is its one picture) chunk by chunk.
class CApngDecoder {
 public:
  CApngDecoder();
  CApngDecoder(const CApngDecoder&) = delete;
  CApngDecoder& operator=(const CApngDecoder&) = delete;

  // Opens the file and checks its signature.
  bool Open(const std::wstring& path);
  // Handles one chunk. When a run of IDAT or fdAT chunks ended, its picture is composed first:
  // produced is true, out the whole canvas, index the picture's number and the delays those of
  // its frame control. False at IEND, at the end of the file or at damage (see Failed).
  bool Decode(CImage32& out, bool& produced, int& index, int& delayNum, int& delayDen);
  // Every composed picture in file order, the first kApngMaxPictures of them. False when the
  // file cannot be opened, is no PNG, has a bad header, or gave no picture.
  static bool Decode(const std::wstring& path, class_array<CImage32, kApngMaxPictures>& frames);
  // The same; *damage (when not null) receives what was wrong where the walk stopped at damage,
  // and is emptied when the file ended well, so a caller can refuse a file cut short.
  static bool Decode(const std::wstring& path, class_array<CImage32, kApngMaxPictures>& frames,
                     std::string* damage);

  // Inflates the collected data and expands it into out (width x height, every PNG colour type
  // at depths 1 to 16, not interlaced). False, with out transparent, when the data does not
  // inflate to exactly the rows expected or a row has an unknown filter.
  static bool DecodeFrame(int width, int height, const CApng::TPngHeader& header,
                          CStringMerge& data, const TBpp32* palette, const uint8_t* key,
                          CImage32& out);
  static int PaethPredictor(int a, int b, int c);

  // The first acTL before the image data: the canvas size and the frame and play counts.
  static bool IsAPNG(const std::wstring& path, unsigned long& width, unsigned long& height,
                     unsigned long& frames, unsigned long& plays);
  static bool IsAPNG(const std::wstring& path);
  // Sum of the frame delays in seconds (a denominator of 0 counts as 100); 0 for a still PNG.
  static double TotalSec(const std::wstring& path);

  // The walk stopped at damage or a refused header rather than at IEND.
  bool Failed() const { return !error_.empty(); }
  // What was wrong, empty when nothing was.
  const std::string& ErrorText() const { return error_; }
  // The header refused the file: nothing can be composed.
  bool Refused() const { return refused_; }
  const CApng::TPngHeader& Header() const { return header_; }
  const TApngAnimationControl& AnimationControl() const { return actl_; }

 private:
  bool Fail(const char* message);
  bool Refuse(const char* message);
  void Compose(CImage32& out, bool& produced, int& delayNum, int& delayDen);
  bool HandleChunk(int code, const uint8_t* type, uint32_t length);

  uint64_t fileSize_ = 0;
  CFileSeek file_;
  CStringMerge data_;
  CApng::TPngHeader header_;
  TApngFrameControl fctl_;
  TApngAnimationControl actl_;
  CImage32 canvas_;
  TBpp32 palette_[256];
  uint8_t key_[6] = {};  // tRNS of grey (2 bytes) or RGB (6 bytes) images
  bool hasKey_ = false;
  int lastType_ = CApng::kOther;
  int frameCount_ = 0;
  bool defaultCounted_ = true;
  bool haveHeader_ = false;
  bool haveFrameControl_ = false;
  uint32_t nextSequence_ = 0;
  bool ended_ = false;
  bool refused_ = false;
  std::string error_;
  CCRC32 crc_;
  uint32_t lastCrc_ = 0;
};

}  // namespace kelm
