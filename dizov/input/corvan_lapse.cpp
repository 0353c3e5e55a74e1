#include "dizov/input/corvan_lapse.h"

#include <algorithm>

#include "dizov/input/corvan_canvas.h"
#include "dizov/input/event.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_mipmap.h"
#include "kelm/base/file.h"
#include "kelm/base/rect.h"
#include "kelm/base/sys.h"
#include "kelm/image/img_stretch.h"

namespace kelm {

CorvanLapse::~CorvanLapse() { End(); }

void CorvanLapse::Begin(std::wstring newPath, int w, int h, int newFps, bool mirror, bool selection,
                        bool highQuality) {
  fps = std::max(1, newFps);
  encoder.Open(newPath, fps, 0);
  path = std::move(newPath);
  recording = true;
  followMirror = mirror;
  showSelection = selection;
  quality = highQuality;
  width = std::clamp(w, 1, kMaxSide);
  height = std::clamp(h, 1, kMaxSide);
  lastCache.Resize(1, 1);
  lastFrame.Resize(1, 1);
  frame.Resize(width, height);
  lastTick = 0;
  cacheMs = stretchMs = diffMs = encodeMs = 0;
}

bool CorvanLapse::Add(CorvanCanvas* canvas, bool force, int delay) {
  // A file that failed to open takes nothing: no work for frames that cannot be written.
  if (canvas == nullptr || canvas->View() == nullptr || !recording || !encoder.IsOpen()) return false;
  const uint64_t now = NTick();
  if (canvas->View()->Floating()->TransformMode() || canvas->Event()->LayerMoving()) return false;
  if (!force && now - lastTick < uint64_t(1000 / fps)) return false;

  CDizovViewMisc::MipmapParam param;
  param.SetHandCache(canvas->View());
  param.showSelection = showSelection;
  param.followMirror = followMirror;
  // Quality is the render's draft switch: without it draft layers stay out of the frames.
  param.showDraft = quality;
  uint64_t t = NTick();
  // Reused while the document is unchanged: then this costs nothing.
  const CImage32* cache = canvas->GetViewCache(2 * width, 2 * height, param, true);
  cacheMs += NTick() - t;
  if (cache->Width() < 1 || cache->Height() < 1) return false;
  if (!force && cache->IsSame(&lastCache)) return false;

  t = NTick();
  const NRECT fit = FitRect(width, height, cache->Width(), cache->Height());
  CImage32 stretched;
  stretched.Resize(std::max(1, fit.width), std::max(1, fit.height));
  Stretch(&stretched, cache, 0, 0, stretched.Width(), stretched.Height(), STRETCH_AREA_COVER, nullptr);
  stretchMs += NTick() - t;

  frame.Fill(TBpp32::FromValue(kBarColour));
  frame.Blt(width / 2 - stretched.Width() / 2, height / 2 - stretched.Height() / 2, &stretched);

  if (encoder.Frames() > 0) {
    t = NTick();
    const NRECT changed = frame.DiffRect(&lastFrame);
    diffMs += NTick() - t;
    t = NTick();
    // A forced frame of an unchanged picture still takes its time on playback: one pixel.
    encoder.Add(&frame, changed.width > 0 ? changed : NRECT(0, 0, 1, 1), delay);
  } else {
    t = NTick();
    encoder.Add(&frame, delay);
  }
  encodeMs += NTick() - t;

  lastTick = now;
  lastCache.Copy(*cache);
  lastFrame.Copy(frame);
  return true;
}

void CorvanLapse::End() {
  if (!recording) return;
  if (encoder.Frames() > 0) encoder.Add(&frame, NRECT(0, 0, width, height), fps);
  encoder.Close();
  recording = false;
}

uint64_t CorvanLapse::Size() const { return GetFileSize(path); }

}  // namespace kelm
