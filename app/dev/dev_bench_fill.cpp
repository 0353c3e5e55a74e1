// "Fill 1" .. "Fill 64/16" and "Mipmap": the basic ways of filling a whole tiled image of each
// depth, and the building and updating of the mip pyramids over it.
#include <string>
#include <type_traits>

#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"
#include "kelm/pixel/blt_dispatch.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/mipmap_boost.h"
#include "kelm/pixel/mipmap_tile.h"

namespace {

using kelm::TBpp1;
using kelm::TBpp16;
using kelm::TBpp32;
using kelm::TBpp64;
using kelm::TBpp8;

template <class T>
using DevFillTile = kelm::CImageTile<T, 128>;

// The colours of one depth: flat and single-pixel writes, the destination-alpha write (32 and 64
// bits) and the row-cache fill.
template <class P, class O>
struct DevFillColours {
  P plain;
  P blend;
  O opacity;
  P cache;
};

template <class Img>
void DevFillFlat(Img& img, typename Img::PixelType colour) {
  for (int r = 0; r < img.Rows(); ++r)
    for (int c = 0; c < img.Columns(); ++c) img.SetTileColor(c, r, colour);
}

template <class Img>
void DevFillPixels(Img& img, int side, typename Img::PixelType colour) {
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) img.PixelSet(x, y, colour);
}

template <class Img>
void DevFillPixelsDA(Img& img, int side, typename Img::PixelType colour, typename Img::Opacity o) {
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) img.PixelSetDA(x, y, colour, o);
}

// Row by row through the first row buffer: fetched, filled by the row kernel, stored back.
template <class Img>
void DevFillCache(Img& img, int side, typename Img::PixelType colour) {
  kelm::CBltInfo<typename Img::PixelType> info;
  info.color = colour;
  typename Img::PixelType* buf = img.CacheMT(0, 0);
  if (buf == nullptr) return;
  for (int y = 0; y < side; ++y) {
    img.CachePush(buf, 0, y, side);
    kelm::Fill(&info, buf, 0, side);
    img.CachePop(buf, 0, y, side);
  }
}

template <class F>
void DevFillPasses(TFormDevBench& form, const char* label, F&& pass) {
  const int passes = DevBenchConfig().fillPasses;
  form.BeforeBench();
  for (int i = 0; i < passes; ++i) pass();
  form.AfterBench();
  form.AppendTime(label);
}

// The four methods of the 32- and 64-bit runs, each on a freshly reset image.
template <class T, class C>
void DevFillDeep(TFormDevBench& form, const char* header, const C& colours) {
  const int side = DevBenchConfig().fillSide;
  DevFillTile<T> img;
  img.Resize(side, side);
  form.AppendLine(header);
  form.AppendLine(std::string());
  DevFillPasses(form, "Fill Once: ", [&] { DevFillFlat(img, colours.plain); });
  img.Clear();
  DevFillPasses(form, "Fill PixelSet: ", [&] { DevFillPixels(img, side, colours.plain); });
  img.Clear();
  DevFillPasses(form, "Fill PixelSetDA: ", [&] { DevFillPixelsDA(img, side, colours.blend, colours.opacity); });
  img.Clear();
  DevFillPasses(form, "Fill Cache: ", [&] { DevFillCache(img, side, colours.cache); });
  img.Free();
}

template <class T>
void DevFillShallow(TFormDevBench& form, typename T::Pixel colour) {
  const int side = DevBenchConfig().fillSide;
  DevFillTile<T> img;
  img.Resize(side, side);
  DevFillPasses(form, "Fill Once: ", [&] { DevFillFlat(img, colour); });
  img.Clear();
  DevFillPasses(form, "Fill PS: ", [&] { DevFillPixels(img, side, colour); });
  img.Clear();
  DevFillPasses(form, "Fill Cache: ", [&] { DevFillCache(img, side, colour); });
  img.Free();
}

// ---- Mipmap ----

template <class M>
void DevMipmapFullBuild(M& m) {
  if (m.source == nullptr) return;
  M::CreateMipmapFirst(m.levels[1], m.source);
  for (int i = 1; i < 10; ++i) M::CreateMipmap(m.levels[i + 1], m.levels[i]);
}

// The configured passes, events run after each inside the timed section; a group's first line
// gets an empty line before it (outside the section).
template <class F>
void DevMipmapPasses(TFormDevBench& form, const char* label, F&& pass, bool groupStart = false) {
  const int passes = DevBenchConfig().mipmapPasses;
  form.BeforeBench();
  for (int i = 0; i < passes; ++i) {
    pass();
    ProcessMessages();
  }
  form.AfterBench();
  if (groupStart) form.AppendLine(std::string());
  form.AppendTime(label);
}

// A flat source of one colour and its pyramid, bound and sized; both released with it.
template <class M>
struct DevMipmapPair {
  DevMipmapPair(int side, typename M::SourceType::PixelType colour) {
    source.Resize(side, side);
    DevFillFlat(source, colour);
    mipmap.source = &source;
    mipmap.ResizeLevels();
  }
  ~DevMipmapPair() {
    mipmap.FreeMipmap();
    source.Free();
  }
  DevMipmapPair(const DevMipmapPair&) = delete;
  DevMipmapPair& operator=(const DevMipmapPair&) = delete;

  typename M::SourceType source;
  M mipmap;
};

template <class M>
void DevMipmapEachTile(const typename M::SourceType& src, M& m, bool boost) {
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      if (boost) {
        kelm::CMipmapBoost::Update(m, c * 128, r * 128, 128, 128);
      } else {
        m.Update(c * 128, r * 128, 128, 128, 10);
      }
    }
  }
}

}  // namespace

void DevBenchFill(TFormDevBench& form, int bits) {
  form.ClearMemo();
  if (bits == 1) {
    DevFillShallow<kelm::CImage1>(form, TBpp1{1});
  } else if (bits == 8) {
    DevFillShallow<kelm::CImage8>(form, TBpp8{200});
  } else {
    const DevFillColours<TBpp32, uint8_t> c{TBpp32::FromValue(0xFF00FF00u), TBpp32::FromValue(0x0800FF00u), 229,
                                            TBpp32::FromValue(0xFF00FF00u)};
    DevFillDeep<kelm::CImage32>(form, "CImageTile32 ->", c);
  }
}

void DevBenchFill64(TFormDevBench& form) {
  const DevFillColours<TBpp64, uint16_t> c{TBpp64::FromValue(0xFFFF0000FFFF0000ull),
                                           TBpp64::FromValue(0x00800000FFFF0000ull), 58981,
                                           TBpp64::FromValue(0xFFFF0000FFFF0000ull)};
  DevFillDeep<kelm::CImage64>(form, "CImageTile64 ->", c);
}

void DevBenchFill16(TFormDevBench& form) {
  const int side = DevBenchConfig().fillSide;
  DevFillTile<kelm::CImage16> img;
  img.Resize(side, side);
  const TBpp16 white{0xFFFF};
  DevFillPasses(form, "Fill PS: ", [&] { DevFillPixels(img, side, white); });
  // On the tiles the pixel writes left allocated.
  DevFillPasses(form, "Fill Cache: ", [&] { DevFillCache(img, side, white); });
  img.Free();
}

void DevBenchMipmap(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  const int side = cfg.mipmapSide;
  form.ClearMemo();
  form.MemoLine = std::to_string(side) + " * " + std::to_string(side) + ", " + std::to_string(cfg.mipmapPasses) + " times";
  form.AppendLine(form.MemoLine);
  form.AppendLine(std::string());

  // Each run owns its images: a click during the pumping starts a run of its own.
  DevMipmapPair<kelm::CMipmapTile64> p64(side, TBpp64::FromValue(0xFFFF000000000000ull));
  kelm::CMipmapTile64& m64 = p64.mipmap;
  DevMipmapPasses(form, "Mipmap 64: ", [&] { DevMipmapFullBuild(m64); });

  DevMipmapPair<kelm::CMipmapTile32> p32(side, TBpp32::FromValue(0xFFFF0000u));
  DevFillTile<kelm::CImage32>& s32 = p32.source;
  kelm::CMipmapTile32& m32 = p32.mipmap;
  const auto whole = [&] { m32.Update(0, 0, side, side, 10); };
  const auto boostOnce = [&] { kelm::CMipmapBoost::Update(m32, 0, 0, s32.Width(), s32.Height()); };
  const auto boostEach = [&] { DevMipmapEachTile(s32, m32, true); };
  const auto boostMT = [&] { kelm::CMipmapBoost::UpdateMT(m32, 0, 0, s32.Width(), s32.Height()); };
  DevMipmapPasses(form, "Mipmap 32: ", [&] { DevMipmapFullBuild(m32); }, true);
  DevMipmapPasses(form, "Mipmap 32 (Part): ", whole);
  DevMipmapPasses(form, "Mipmap 32 (Part/Tiles): ", [&] { DevMipmapEachTile(s32, m32, false); });
  DevMipmapPasses(form, "Mipmap 32 (Boost/Once): ", boostOnce);
  DevMipmapPasses(form, "Mipmap 32 (Boost/EachTiles): ", boostEach);
  DevMipmapPasses(form, "Mipmap 32 (BoostMT/Once): ", boostMT);

  // Every tile holds pixels now: the pixel paths instead of the flat ones.
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const uint32_t xy = uint32_t(x + y) & 0xFF;
      s32.PixelSet(x, y, TBpp32{uint8_t(xy), uint8_t(y), uint8_t(x), uint8_t(xy)});
    }
  }
  DevMipmapPasses(form, "Mipmap 32 Noise: ", [&] { DevMipmapFullBuild(m32); }, true);
  DevMipmapPasses(form, "Mipmap 32 Noise (Part): ", whole);
  DevMipmapPasses(form, "Mipmap 32 Noise (Boost/Once): ", boostOnce);
  DevMipmapPasses(form, "Mipmap 32 Noise (Boost/EachTiles): ", boostEach);
  DevMipmapPasses(form, "Mipmap 32 Noise (BoostMT/Once): ", boostMT);

  DevMipmapPair<kelm::CMipmapTile16> p16(side, TBpp16{0xFFFF});
  kelm::CMipmapTile16& m16 = p16.mipmap;
  DevMipmapPasses(form, "Mipmap 16: ", [&] { DevMipmapFullBuild(m16); }, true);

  DevMipmapPair<kelm::CMipmapTile8> p8(side, TBpp8{240});
  kelm::CMipmapTile8& m8 = p8.mipmap;
  // On levels that are sized but not built yet.
  DevMipmapPasses(form, "Mipmap 8 (Part): ", [&] { m8.Update(0, 0, side, side, 10); });
  DevMipmapPasses(form, "Mipmap 8: ", [&] { DevMipmapFullBuild(m8); }, true);
  // The pairs go in reverse order of their making: 8, 16, 32 and 64 bits.
}
