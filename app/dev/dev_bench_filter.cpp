// The Dev Bench's filter operations on the active document: its composite, a lens blur or
// median run over it, and a red shift. No control calls them; they open their results at 600 dpi.
#include <algorithm>

#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "app/document/mdi_child.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/model/select.h"
#include "kelm/base/progress_hooks.h"
#include "kelm/base/run.h"
#include "kelm/filter/filter_info.h"
#include "kelm/filter/filter_mosaic.h"
#include "kelm/filter/lens_blur.h"

namespace {

// Renders the active document into a tiled image, filters that copy and opens the result as a new
// document, leaving the original's pixels alone. GetRasterImage is the common first step of both
// filter runs. Each run looks up the engine itself beforehand, because that step gives no sign
// when there is no document.
constexpr int kDevFilterDpi = 600;

kelm::CDizovEngine* DevFilterEngine() {
  TMDIChild* w = MainForm != nullptr ? MainForm->AC() : nullptr;
  return w != nullptr && w->ac != nullptr ? w->ac->Core() : nullptr;
}

}  // namespace

void TFormDevBench::GetRasterImage(kelm::CImageTile<kelm::CImage32, 128>* image) {
  kelm::CDizovEngine* e = DevFilterEngine();
  // Returns with the image untouched, not even resized, so callers have to make sure of an active
  // document first.
  if (e == nullptr || image == nullptr) return;
  image->Resize(e->Width(), e->Height());
  kelm::CRasterizeOption option;
  // A background with zero in all four channels, so it adds no colour or alpha of its own to the
  // composite.
  option.bgColor = kelm::TBpp32{};
  e->Raster()->Rasterize(image, &option);
}

void TFormDevBench::TestFilter(int kind) {
  kelm::CDizovEngine* e = DevFilterEngine();
  if (e == nullptr) return;
  kelm::CImageTile<kelm::CImage32, 128> src, dst;
  GetRasterImage(&src);
  dst.Resize(e->Width(), e->Height());
  kelm::CFilterInfo info;
  // A document without a selection mask filters its whole image.
  kelm::CImageTile<kelm::CImage8, 128> noMask;
  kelm::CDizovSelect* select = e->CurrentSelect();
  kelm::CImageTile<kelm::CImage8, 128>* mask = select != nullptr ? select->GetMask() : nullptr;
  info.Set(dst, 0, 0, mask != nullptr ? *mask : noMask, kelm::DizovCallback());
  // Paired with AfterProgress below. There is no return between the two, and one added there would
  // leave the progress open.
  kelm::BeforeProgress(true);
  bool open = true;
  if (kind == 1) {
    open = kelm::MedianFilter(&info, src, dst, 12);
  } else if (kind == 0) {
    kelm::CLensBlur lens;
    lens.Init(&info, src, 30, 2.0);
    // The blur advances in slices until it reports that it has finished or was cancelled.
    while (!lens.finished && !lens.cancelled) {
      if (kelm::NMultiThread()) {
        lens.ProcessMT(100);
      } else {
        lens.Process(100);
      }
    }
    // The result brings its own size. Matching dst to it first gives both the same tile grid,
    // which the copy by column and row relies on.
    dst.Resize(lens.result32.Width(), lens.result32.Height());
    for (int r = 0; r < dst.Rows(); ++r)
      for (int c = 0; c < dst.Columns(); ++c) dst.CopyTile(c, r, lens.result32);
  }
  kelm::AfterProgress();
  if (open && MainForm != nullptr) MainForm->CreateNewChild(nullptr, &dst, nullptr, nullptr, kDevFilterDpi);
}

void TFormDevBench::TestColorBalance() {
  kelm::CDizovEngine* e = DevFilterEngine();
  if (e == nullptr) return;
  kelm::CImageTile<kelm::CImage32, 128> src, dst;
  GetRasterImage(&src);
  dst.Resize(src.Width(), src.Height());
  for (int y = 0; y < src.Height(); ++y) {
    for (int x = 0; x < src.Width(); ++x) {
      kelm::TBpp32 p = src.PixelGet(x, y);
      // Adds 0.2 of full scale, about 51 steps, and clamps before converting back: red 230 would
      // come to 1.102 and ends at 255 instead of wrapping. Green, blue and alpha pass through.
      p.r = static_cast<uint8_t>(static_cast<int>(255.0 * std::min(1.0, std::max(0.0, p.r / 255.0 + 0.2))));
      dst.PixelSet(x, y, p);
    }
  }
  if (MainForm != nullptr) MainForm->CreateNewChild(nullptr, &dst, nullptr, nullptr, kDevFilterDpi);
}
