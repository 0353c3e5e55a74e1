#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "dizov/engine/engine.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/psd_save.h"
#include "kelm/base/run.h"
#include "kelm/base/str.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/pixel_types.h"

namespace kelm {

namespace {

constexpr uint16_t kPsdModeCMYK = 4;
// Bytes of one band of the four planes: small enough to stay in cache and be reused.
constexpr int64_t kPsdCmykBandBytes = int64_t{1} << 20;

// A buffer of n values, or null when it cannot be had.
template <class T>
std::unique_ptr<T[]> PsdCmykBuffer(uint64_t n) {
  if (n == 0 || n > uint64_t(PTRDIFF_MAX) / sizeof(T)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(n)]);
}

// Rows from .. to of the band starting at y0, converted into the band's four planes.
struct TPsdCmykSlice {
  const CImageTile<CImage32, 128>* composite;
  CDizovEngineCMS* cms;
  bool overWhite;
  int w;
  uint8_t* planes;
  uint64_t bandPlane;
  int y0, from, to;
  bool done;
};

void PsdCmykSliceJob(void* job) {
  auto& s = *static_cast<TPsdCmykSlice*>(GetTaskFuncParam(job));
  const int w = s.w;
  // CachePush fills whole tile rows.
  auto pixels = PsdCmykBuffer<TBpp32>((uint64_t(w) + 127) / 128 * 128);
  auto rgb = PsdCmykBuffer<uint8_t>(uint64_t(w) * 3);
  auto inks = PsdCmykBuffer<uint16_t>(uint64_t(w) * 4);
  if (!pixels || !rgb || !inks) return;
  for (int y = s.from; y < s.to; ++y) {
    const TBpp32* src = s.composite->CachePush(pixels.get(), 0, y, w);
    // Transparent areas print as paper: each pixel over opaque white, as the image filter that
    // flattens onto a colour does it. Over white at full opacity that blend is
    // div255(255 (255 - a) + c a) for every alpha: the colour itself where opaque, white where
    // transparent. One branch-free pass gathers the converter's input.
    uint8_t* o = rgb.get();
    if (s.overWhite) {
      for (int x = 0; x < w; ++x, o += 3) {
        const uint32_t a = src[x].a, paper = 255u * (255u - a);
        o[0] = uint8_t(Div255(paper + src[x].r * a));
        o[1] = uint8_t(Div255(paper + src[x].g * a));
        o[2] = uint8_t(Div255(paper + src[x].b * a));
      }
    } else {
      for (int x = 0; x < w; ++x, o += 3) {
        o[0] = src[x].r;
        o[1] = src[x].g;
        o[2] = src[x].b;
      }
    }
    // Without a transform the inks stay 0: no ink.
    std::memset(inks.get(), 0, size_t(w) * 4 * sizeof(uint16_t));
    if (s.cms != nullptr) s.cms->RGB8_To_CMYK16(rgb.get(), inks.get(), w);
    const uint64_t at = uint64_t(y - s.y0) * uint64_t(w);
    for (int k = 0; k < 4; ++k) {
      uint8_t* out = s.planes + uint64_t(k) * s.bandPlane + at;
      for (int x = 0; x < w; ++x) out[x] = uint8_t(255 - (inks[size_t(x) * 4 + size_t(k)] >> 8));
    }
  }
  s.done = true;
}

}  // namespace

bool SavePSD_CMYK(std::wstring path, CDizovEngine* engine, CImage32* thumb,
                  TPSDThumbEncoder encoder, TProgressCallback callback) {
  if (engine == nullptr) return false;
  CImageTile<CImage32, 128> composite;
  if (!composite.Resize(engine->Width(), engine->Height())) return false;
  CRasterizeOption option;
  option.SetBGColor(engine);
  engine->Raster()->Rasterize(&composite, &option);
  return SavePSD_CMYK(std::move(path), engine, composite, thumb, encoder, callback);
}

bool SavePSD_CMYK(std::wstring path, CDizovEngine* engine, CImageTile<CImage32, 128>& composite,
                  CImage32* thumb, TPSDThumbEncoder encoder, TProgressCallback callback) {
  if (engine == nullptr) return false;
  const int w = engine->Width(), h = engine->Height();
  if (composite.Width() != w || composite.Height() != h) return false;
  CFileReplace replace;
  if (!replace.Open(path)) return false;
  CFileSeek& f = replace.File();
  const bool swap = CPSDUtil::SwapEndian();

  CStringMerge head;
  head.Add("8BPS");
  head.AddWORD(1, swap);
  for (int i = 0; i < 6; ++i) head.AddBYTE(0);
  head.AddWORD(4, swap);  // four inks, no alpha
  head.AddDWORD(uint32_t(h), swap);
  head.AddDWORD(uint32_t(w), swap);
  head.AddWORD(8, swap);
  head.AddWORD(kPsdModeCMYK, swap);
  head.AddDWORD(0, swap);  // no colour mode data
  CStringMerge res;
  CPSDMisc::SetResolutionResource(res, engine->Dpi(), swap);
  CPSDMisc::SetThumbResource(res, thumb, swap, encoder);
  CPSDMisc::SetGuideResource(res, engine, swap);
  CDizovEngineCMS* cms = engine->CMS();
  if (cms != nullptr && cms->HasProfileCMYK()) CPSDMisc::SetICCResource(res, cms->ProfileDataCMYK(), swap);
  if (res.Length() > 0xFFFFFFFFu) return false;
  head.AddDWORD(uint32_t(res.Length()), swap);
  f.Write(head.Buffer(), int64_t(head.Length()));
  f.Write(res.Buffer(), int64_t(res.Length()));
  CStringMerge tail;
  tail.AddDWORD(0, swap);  // no layers
  tail.AddWORD(CPSDUtil::kRaw, swap);
  f.Write(tail.Buffer(), int64_t(tail.Length()));

  // The four planes follow one another in the file. They are filled a band of rows at a time
  // and each plane's part of the band written at its place: a whole-image buffer would be tens
  // of megabytes of fresh pages, whose first touch costs more than the conversion itself. The
  // rows of a band are converted in parallel slices (the colour transform is most of the work).
  const uint64_t plane = uint64_t(w) * uint64_t(h);
  const int64_t planesAt = f.Pos();
  const int band = int(std::clamp<int64_t>(kPsdCmykBandBytes / (int64_t{w} * 4), 1, h));
  auto planes = PsdCmykBuffer<uint8_t>(uint64_t(w) * uint64_t(band) * 4);
  if (!planes) return false;
  const uint64_t bandPlane = uint64_t(w) * uint64_t(band);
  // Built once here: the slices only run it.
  if (cms != nullptr) cms->RGB8_To_CMYK16(nullptr, nullptr, 0);
  const int slices = std::min(band, NProperThread(NMaxThread()) * 2);
  std::vector<TPsdCmykSlice> jobs(static_cast<size_t>(slices));
  std::vector<void*> params;
  params.reserve(static_cast<size_t>(slices));
  for (int y0 = 0; y0 < h; y0 += band) {
    const int rows = std::min(band, h - y0);
    params.clear();
    for (int i = 0; i < slices; ++i) {
      TPsdCmykSlice& j = jobs[size_t(i)];
      j = TPsdCmykSlice{&composite, cms, engine->checkerBG, w, planes.get(), bandPlane, y0,
                        y0 + rows * i / slices, y0 + rows * (i + 1) / slices, false};
      if (j.to > j.from) params.push_back(&j);
    }
    NRunInfo run(PsdCmykSliceJob);
    NRun(&run, params);
    for (const void* p : params)
      if (!static_cast<const TPsdCmykSlice*>(p)->done) return false;
    for (int y = y0; y < y0 + rows; ++y) CallbackStep(callback, y, h);
    const int64_t bytes = int64_t(rows) * w;
    for (int k = 0; k < 4; ++k) {
      const int64_t to = planesAt + int64_t(k) * int64_t(plane) + int64_t(y0) * w;
      if (f.Pos() != to && !f.Seek(to - f.Pos())) return false;
      f.Write(planes.get() + uint64_t(k) * bandPlane, bytes);
    }
  }
  if (f.WriteFailed()) return false;
  return replace.Commit();
}

}  // namespace kelm
