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
#include "kelm/base/str.h"
#include "kelm/format/psd_util.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace kelm {

namespace {

constexpr uint16_t kPsdModeCMYK = 4;

// A buffer of n values, or null when it cannot be had.
template <class T>
std::unique_ptr<T[]> PsdCmykBuffer(uint64_t n) {
  if (n == 0 || n > uint64_t(SIZE_MAX) / sizeof(T)) return nullptr;
  return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(n)]);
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

  if (engine->checkerBG) {
    // Transparent areas print as paper.
    const TBpp32 white = TBpp32::FromValue(0xFFFFFFFFu);
    for (int r = 0; r < composite.Rows(); ++r) {
      for (int c = 0; c < composite.Columns(); ++c) {
        if (CImage32* t = composite.TileAlloc(c, r)) t->Filter(FILTER_FLATTEN, white);
      }
    }
  }

  const uint64_t plane = uint64_t(w) * uint64_t(h);
  auto planes = PsdCmykBuffer<uint8_t>(plane * 4);
  auto rgb = PsdCmykBuffer<uint8_t>(uint64_t(w) * 3);
  auto inks = PsdCmykBuffer<uint16_t>(uint64_t(w) * 4);
  TBpp32* row = composite.CacheMT(0, 0);
  if (!planes || !rgb || !inks || row == nullptr) return false;
  for (int y = 0; y < h; ++y) {
    composite.CachePush(row, 0, y, w);
    for (int x = 0; x < w; ++x) {
      rgb[size_t(x) * 3] = row[x].r;
      rgb[size_t(x) * 3 + 1] = row[x].g;
      rgb[size_t(x) * 3 + 2] = row[x].b;
    }
    // Without a transform the inks stay 0: no ink.
    std::memset(inks.get(), 0, size_t(w) * 4 * sizeof(uint16_t));
    if (cms != nullptr) cms->RGB8_To_CMYK16(rgb.get(), inks.get(), w);
    const uint64_t at = uint64_t(y) * uint64_t(w);
    for (int k = 0; k < 4; ++k) {
      uint8_t* out = planes.get() + uint64_t(k) * plane + at;
      for (int x = 0; x < w; ++x) out[x] = uint8_t(255 - (inks[size_t(x) * 4 + size_t(k)] >> 8));
    }
    CallbackStep(callback, y, h);
  }
  for (int k = 0; k < 4; ++k) f.Write(planes.get() + uint64_t(k) * plane, int64_t(plane));
  if (f.WriteFailed()) return false;
  return replace.Commit();
}

}  // namespace kelm
