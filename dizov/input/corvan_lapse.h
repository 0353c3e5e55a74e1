// Records the making of a picture as an animated PNG: each tick of the document window offers
// the canvas, and when the document looks different and the frame interval has passed, a frame
// of fixed size is added (after the first, only its changed rectangle). Frames play at 1 / fps
// seconds each, however long the user took; the finished picture is held for one second.
#pragma once

#include <cstdint>
#include <string>

#include "kelm/format/open_apng.h"
#include "kelm/image/img_32.h"

namespace kelm {

class CorvanCanvas;

class CorvanLapse {
 public:
  static constexpr int kMaxSide = 2048;
  static constexpr uint32_t kBarColour = 0xFF202020u;  // around a frame of another aspect

  CorvanLapse() = default;
  // Ends a recording (the last frame held), then frees the images and the encoder.
  ~CorvanLapse();
  CorvanLapse(const CorvanLapse&) = delete;
  CorvanLapse& operator=(const CorvanLapse&) = delete;

  // Starts a new file, forgetting the previous recording's frames. Sides are clamped to
  // 1..2048 and fps to at least 1. A file that cannot be created is not reported: additions
  // are then dropped by the encoder.
  void Begin(std::wstring path, int width, int height, int fps, bool followMirror,
             bool showSelection, bool quality);
  // True when a frame was written: not while a transform or layer move runs, at most fps a
  // second unless forced, and only when the canvas looks different from the last frame's
  // (unless forced).
  bool Add(CorvanCanvas* canvas, bool force, int delay);
  bool Add(CorvanCanvas* canvas) { return Add(canvas, false, 1); }
  // Adds the last frame once more, held fps / fps = one second, and closes the file.
  void End();
  // Bytes of the file at the path (the encoder writes beside it until it closes).
  uint64_t Size() const;

  bool Recording() const { return recording; }
  int Width() const { return width; }
  int Height() const { return height; }
  int Fps() const { return fps; }
  // Milliseconds spent rendering the cache, stretching, comparing and encoding.
  uint64_t CacheMs() const { return cacheMs; }
  uint64_t StretchMs() const { return stretchMs; }
  uint64_t DiffMs() const { return diffMs; }
  uint64_t EncodeMs() const { return encodeMs; }

 private:
  CApngEncoder encoder;
  std::wstring path;
  bool recording = false;
  CImage32 frame;
  CImage32 lastFrame;
  CImage32 lastCache;
  uint64_t lastTick = 0;
  int32_t width = 1, height = 1;
  int32_t fps = 1;
  bool followMirror = true;
  bool showSelection = false;
  bool quality = true;  // draft layers are recorded
  uint64_t cacheMs = 0, stretchMs = 0, diffMs = 0, encodeMs = 0;
};

}  // namespace kelm
