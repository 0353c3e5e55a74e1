// PSD export: a 4096 x 4096 document of eight painting-like layers (one 8-bit, two in a folder,
// two with masks) written layered with PackBits, from the engine to the closed file with the
// merged image's four compositing passes, beside ImageMagick writing the same eight layers from
// a MIFF file as a child process (its read and its write), and memcpy of the layer bytes. The
// flattened CMYK export from the composited image to the closed file beside a bare
// cmsDoTransform of the same pixels with the same profiles.
#include <benchmark/benchmark.h>
#include <lcms2.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "bench_memcpy.h"
#include "dizov/engine/engine_cms.h"
#include "dizov/engine/engine_raster.h"
#include "dizov/engine/raster_option.h"
#include "dizov/file/psd_save.h"
#include "dizov/model/layer.h"
#include "dizov_file_doc.h"
#include "kelm/base/charcode.h"

namespace {

using namespace kelm;
using velmio_bench_file::Folder;
using velmio_bench_file::Tile32;

// Times two PSD export paths against outside references, all but the memcpy working from one
// document that ThePsdDoc() builds on first use. That build copies the shared painted layers into
// an engine, writes the same pixels as raw files, has ImageMagick pack them into a MIFF file and
// opens the colour profiles. Each benchmark that needs the document fetches it before its loop, so
// the cost stays out of the timings. The exported files go to the shared scratch folder.
constexpr int kPsdDocSide = 4096;
constexpr int kPsdDocLayers = 8;
constexpr const char* kPsdSRGB = "/usr/share/color/icc/sRGB.icc";
constexpr const char* kPsdCMYK = "/usr/share/color/icc/ghostscript/ps_cmyk.icc";

// Reads the whole file into memory. A file that cannot be opened gives an empty vector, not an
// error.
std::vector<uint8_t> PsdReadFile(const char* path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), {});
}

struct PsdBenchDoc {
  // Members are initialised in declaration order, so param must stay ahead of the engine built
  // from it. The profile bytes are likewise loaded before the constructor body uses them.
  CDizovEngineParam param;
  CDizovEngine engine{param};
  std::string miff;
  std::vector<uint8_t> srgb = PsdReadFile(kPsdSRGB), cmyk = PsdReadFile(kPsdCMYK);

  PsdBenchDoc() {
    engine.Initialize(kPsdDocSide, kPsdDocSide);
    velmio_bench_file::Layers& src = velmio_bench_file::Data();
    std::string rawArgs;
    for (int k = 0; k < kPsdDocLayers; ++k) {
      CDizovLayer* l = nullptr;
      if (k == 2) {
        l = engine.AddLayer8(nullptr, false, false, 0);
      } else if (k == 5) {
        l = engine.AddLayerFolder(nullptr, false, false);
      } else {
        l = engine.AddLayer32(nullptr, false, false);
      }
      l->SetID(k + 1);
      // IDs are k + 1, so the folder made at k = 5 has ID 6, and layers 3 and 4 name it as their
      // parent before it exists. The other layers get -1.
      l->SetParentID(k == 3 || k == 4 ? 6 : -1);
      const Tile32& t = *src.tiled[size_t(k)];
      if (l->Is32Bpp()) {
        for (int r = 0; r < t.Rows(); ++r)
          for (int c = 0; c < t.Columns(); ++c) l->img32.CopyTile(c, r, t, c, r);
      } else if (l->Is8Bpp()) {
        // The 8-bit layer takes only the alpha of the painted pixels; their colour is dropped.
        for (int y = 0; y < t.Height(); ++y)
          for (int x = 0; x < t.Width(); x += 1) l->img8.PixelSet(x, y, TBpp8{t.PixelGet(x, y).a});
      }
      if (k == 1 || k == 3) {
        CDizovLayerMask* m = l->CreateMask(kPsdDocSide, kPsdDocSide, CDizovLayerProp::OP_LAYER);
        // The mask covers a rectangle with a horizontal ramp from 500 * 20 = 10000 to 2999 * 20 =
        // 59980, which fits in 16 bits.
        for (int y = 1000; y < 2000; ++y)
          for (int x = 500; x < 3000; ++x) m->image.PixelSet(x, y, TBpp16{uint16_t(x * 20)});
      }
    }
    // The folder must lie directly above its members: move it there by its id order.
    engine.SetActive(0);
    engine.checkerBG = true;
    // The same eight layers as ImageMagick reads them.
    for (int k = 0; k < kPsdDocLayers; ++k) {
      const std::string raw = (Folder() / ("layer" + std::to_string(k) + ".rgba")).string();
      // The stream closes at the end of each pass, so the file is complete before convert reads
      // it. Each one takes 4096 * 4096 * 4 bytes, 64 MiB, in the scratch folder.
      std::ofstream f(raw, std::ios::binary);
      const Tile32& t = *src.tiled[size_t(k)];
      std::vector<uint8_t> row(size_t(kPsdDocSide) * 4);
      for (int y = 0; y < kPsdDocSide; ++y) {
        for (int x = 0; x < kPsdDocSide; ++x) {
          const TBpp32 p = t.PixelGet(x, y);
          // The channels are written one by one because the rgba: format expects the byte order R,
          // G, B, A, whatever order TBpp32 has in memory.
          row[size_t(x) * 4] = p.r, row[size_t(x) * 4 + 1] = p.g, row[size_t(x) * 4 + 2] = p.b, row[size_t(x) * 4 + 3] = p.a;
        }
        f.write(reinterpret_cast<const char*>(row.data()), std::streamsize(row.size()));
      }
      rawArgs += " rgba:'" + raw + "'";
    }
    miff = (Folder() / "layers.miff").string();
    // Raw rgba files have no header, so the size and depth must be given ahead of them.
    const std::string cmd = "convert -size " + std::to_string(kPsdDocSide) + "x" + std::to_string(kPsdDocSide) +
                            " -depth 8" + rawArgs + " '" + miff + "' 2>/dev/null";
    // An empty path marks the failure, and BM_PsdMagickLayered then skips itself instead of timing
    // a missing input.
    if (std::system(cmd.c_str()) != 0) miff.clear();
    CDizovEngineCMS* cms = engine.CMS();
    cms->OpenProfileRGB(srgb.data(), srgb.size());
    cms->OpenProfileDisp(srgb.data(), srgb.size());
    cms->OpenProfileCMYK(cmyk.data(), cmyk.size());
    cms->SetCMYKSoftProof(true);
  }
};

PsdBenchDoc& ThePsdDoc() {
  static PsdBenchDoc doc;
  return doc;
}

void BM_PsdSaveLayered(benchmark::State& state) {
  PsdBenchDoc& d = ThePsdDoc();
  const std::wstring path = utf8_to_unicode((Folder() / "layered.psd").string());
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    // The writer is created inside the loop, so each save starts from a new object and its setup
    // is part of the time.
    CSavePSD w;
    if (!w.Save(path, &d.engine, nullptr, nullptr, nullptr)) failure.Note("save failed");
  }
}
BENCHMARK(BM_PsdSaveLayered)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_PsdMagickLayered(benchmark::State& state) {
  PsdBenchDoc& d = ThePsdDoc();
  if (d.miff.empty()) {
    state.SkipWithError("ImageMagick could not make the MIFF file");
    return;
  }
  const std::string cmd = "convert '" + d.miff + "' -compress RLE '" + (Folder() / "magick.psd").string() + "'";
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) failure.Note("convert failed");
  }
}
BENCHMARK(BM_PsdMagickLayered)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// Iterations(1) and UseRealTime() both become part of the registered name, so changing the
// iteration count means changing these strings too.
VELMIO_COMPARE("BM_PsdSaveLayered/iterations:1/real_time", "BM_PsdMagickLayered/iterations:1/real_time");

void BM_PsdLayerBytesMemcpy(benchmark::State& state) {
  velmio::bench::MemcpyBytes(state, size_t(kPsdDocSide) * kPsdDocSide * 4 * kPsdDocLayers);
}
BENCHMARK(BM_PsdLayerBytesMemcpy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
VELMIO_COMPARE("BM_PsdSaveLayered/iterations:1/real_time", "BM_PsdLayerBytesMemcpy/iterations:1/real_time");

void BM_PsdSaveCMYK(benchmark::State& state) {
  PsdBenchDoc& d = ThePsdDoc();
  const std::wstring path = utf8_to_unicode((Folder() / "cmyk.psd").string());
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    // Compositing is kept out of the time, since the bare transform it is compared with also
    // starts from finished pixels.
    state.PauseTiming();
    CImageTile<CImage32, 128> composite;
    composite.Resize(kPsdDocSide, kPsdDocSide);
    CRasterizeOption option;
    option.SetBGColor(&d.engine);
    d.engine.Raster()->Rasterize(&composite, &option);
    state.ResumeTiming();
    if (!SavePSD_CMYK(path, &d.engine, composite, nullptr, nullptr, nullptr)) failure.Note("save failed");
  }
}
BENCHMARK(BM_PsdSaveCMYK)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PsdBareCMYKTransform(benchmark::State& state) {
  PsdBenchDoc& d = ThePsdDoc();
  cmsHPROFILE in = cmsOpenProfileFromMem(d.srgb.data(), cmsUInt32Number(d.srgb.size()));
  cmsHPROFILE out = cmsOpenProfileFromMem(d.cmyk.data(), cmsUInt32Number(d.cmyk.size()));
  // Three bytes go in and four 16-bit inks come out per pixel, which sets the sizes of rgb and
  // inks below.
  cmsHTRANSFORM t = cmsCreateTransform(in, TYPE_RGB_8, out, TYPE_CMYK_16, INTENT_PERCEPTUAL, cmsFLAGS_BLACKPOINTCOMPENSATION);
  // The pixels the export converts: the composite flattened onto white.
  CImageTile<CImage32, 128> composite;
  composite.Resize(kPsdDocSide, kPsdDocSide);
  CRasterizeOption option;
  option.SetBGColor(&d.engine);
  d.engine.Raster()->Rasterize(&composite, &option);
  std::vector<uint8_t> rgb(size_t(kPsdDocSide) * kPsdDocSide * 3);
  for (int y = 0; y < kPsdDocSide; ++y)
    for (int x = 0; x < kPsdDocSide; ++x) {
      TBpp32 p = composite.PixelGet(x, y);
      // Over white, as the export flattens a checkered background.
      const int a = p.a;
      // Alpha 255 keeps the colour and alpha 0 gives 255. For a value of 100 at alpha 128 the
      // result is (12800 + 32385) / 255 = 177.
      p.r = uint8_t((p.r * a + 255 * (255 - a)) / 255);
      p.g = uint8_t((p.g * a + 255 * (255 - a)) / 255);
      p.b = uint8_t((p.b * a + 255 * (255 - a)) / 255);
      uint8_t* o = &rgb[(size_t(y) * kPsdDocSide + size_t(x)) * 3];
      o[0] = p.r, o[1] = p.g, o[2] = p.b;
    }
  // One row of inks is enough: each row overwrites the last, as only the conversion is timed and
  // the result is not kept.
  std::vector<uint16_t> inks(size_t(kPsdDocSide) * 4);
  for (auto _ : state) {
    for (int y = 0; y < kPsdDocSide; ++y)
      cmsDoTransform(t, rgb.data() + size_t(y) * kPsdDocSide * 3, inks.data(), kPsdDocSide);
    benchmark::ClobberMemory();
  }
  cmsDeleteTransform(t);
  cmsCloseProfile(in);
  cmsCloseProfile(out);
}
BENCHMARK(BM_PsdBareCMYKTransform)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
VELMIO_COMPARE("BM_PsdSaveCMYK/iterations:3/real_time", "BM_PsdBareCMYKTransform/iterations:3/real_time");

}  // namespace
