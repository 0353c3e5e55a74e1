// Listing a pattern folder in the brush window: the first listing of 50 JPEG patterns, which
// reads each one, fits its 50 x 50 thumbnail, tiles its 256 x 128 loop picture and writes both as
// PNG (zlib level 6), beside ImageMagick doing the same work in this process through MagickWand
// (box filter, level 6 with adaptive filtering). Then the warm listing, which reads only the 100
// caches, beside bare libpng reading the same 100 files into memory. Goals: the first listing
// faster than ImageMagick; the warm listing within 1.2 x libpng.
#include <benchmark/benchmark.h>
#include <png.h>

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/windows/brush/form_brush.h"
#include "app/frame/form_registry.h"
#include "bench_app_frame.h"
#include "bench_compare.h"
#include "kelm/base/file.h"
#include "kelm/ui/pattern_folder.h"

#ifdef VELMIO_BENCH_MAGICKWAND
#include <wand/MagickWand.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr int kPatterns = 50;
constexpr int kPatternSide = 256;
const wchar_t kBenchFolder[] = L"bench_listing";

// "p1000.jpg" ... (appended piece by piece: GCC 12 warns wrongly on chained string +).
std::string PatternFileName(int i) {
  std::string name = "p";
  name += std::to_string(1000 + i);
  name += ".jpg";
  return name;
}

fs::path FolderPath() { return fs::path(kelm::FileSystemPath(FormBrush->PatternRoot() + kBenchFolder)); }

// The folder of 50 photo-like JPEGs (made once per run) and its index in the folder list.
int BenchFolder() {
  static const int index = [] {
    velmio::bench::AppFrame();
    const fs::path dir = FolderPath();
    fs::create_directories(dir / "thumb");
    fs::create_directories(dir / "loop");
    for (int i = 0; i < kPatterns; ++i) {
      QImage image(kPatternSide, kPatternSide, QImage::Format_RGB32);
      for (int y = 0; y < kPatternSide; ++y) {
        for (int x = 0; x < kPatternSide; ++x) {
          image.setPixel(x, y, qRgb((x * 3 + i * 7) & 255, (y * 5 + x / 4) & 255, ((x ^ y) + i) & 255));
        }
      }
      image.save(QString::fromStdString((dir / PatternFileName(i)).string()), "JPG", 90);
    }
    FormBrush->ListUpTextureFolder(false);
    for (size_t k = 0; k < FormBrush->patternFolders.size(); ++k)
      if (FormBrush->patternFolders[k] == kBenchFolder) return int(k);
    std::abort();
  }();
  return index;
}

void DropCaches() {
  for (const char* sub : {"thumb", "loop"}) {
    fs::remove_all(FolderPath() / sub);
    fs::create_directories(FolderPath() / sub);
  }
}

void BM_PatternListingFirst(benchmark::State& state) {
  const int index = BenchFolder();
  for (auto _ : state) {
    state.PauseTiming();
    DropCaches();
    state.ResumeTiming();
    FormBrush->ListUpTexture(index);
  }
  if (FormBrush->textures.size() != size_t(kPatterns)) state.SkipWithError("not every pattern was listed");
  state.SetItemsProcessed(state.iterations() * kPatterns);
}

void BM_PatternListingWarm(benchmark::State& state) {
  const int index = BenchFolder();
  FormBrush->ListUpTexture(index);
  for (auto _ : state) FormBrush->ListUpTexture(index);
  state.SetItemsProcessed(state.iterations() * kPatterns);
}

// The 100 caches read whole into RGBA memory with libpng's simplified reader.
void BM_PatternCachesLibpng(benchmark::State& state) {
  const int index = BenchFolder();
  FormBrush->ListUpTexture(index);
  std::vector<std::string> files;
  for (const char* sub : {"thumb", "loop"})
    for (const fs::directory_entry& e : fs::directory_iterator(FolderPath() / sub)) files.push_back(e.path().string());
  if (files.size() != size_t(2 * kPatterns)) state.SkipWithError("caches missing");
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    for (const std::string& f : files) {
      png_image image{};
      image.version = PNG_IMAGE_VERSION;
      if (png_image_begin_read_from_file(&image, f.c_str()) == 0) std::abort();
      image.format = PNG_FORMAT_RGBA;
      pixels.resize(PNG_IMAGE_SIZE(image));
      if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) std::abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * kPatterns);
}

#ifdef VELMIO_BENCH_MAGICKWAND
// Per pattern: read the JPEG; fit it into 50 x 50 by a box filter, centred on a transparent
// square; tile it over a transparent 256 x 128 picture; write both as PNG.
void BM_PatternListingMagick(benchmark::State& state) {
  BenchFolder();
  MagickWandGenesis();
  const fs::path out = fs::temp_directory_path() / "velmio_bench_magick";
  fs::create_directories(out);
  std::vector<std::string> sources;
  for (int i = 0; i < kPatterns; ++i) sources.push_back((FolderPath() / PatternFileName(i)).string());
  PixelWand* clear = NewPixelWand();
  PixelSetColor(clear, "none");
  for (auto _ : state) {
    int n = 0;
    for (const std::string& src : sources) {
      MagickWand* pattern = NewMagickWand();
      if (MagickReadImage(pattern, src.c_str()) == MagickFalse) std::abort();
      MagickWand* thumb = CloneMagickWand(pattern);
      const size_t w = MagickGetImageWidth(thumb), h = MagickGetImageHeight(thumb);
      const double scale = 50.0 / double(w > h ? w : h);
      MagickResizeImage(thumb, size_t(double(w) * scale + 0.5), size_t(double(h) * scale + 0.5), BoxFilter, 1.0);
      MagickSetImageBackgroundColor(thumb, clear);
      MagickSetGravity(thumb, CenterGravity);
      MagickSetImageAlphaChannel(thumb, SetAlphaChannel);
      MagickExtentImage(thumb, 50, 50, -ssize_t(25 - MagickGetImageWidth(thumb) / 2),
                        -ssize_t(25 - MagickGetImageHeight(thumb) / 2));
      MagickSetImageCompressionQuality(thumb, 65);
      const std::string name = std::to_string(n++);
      if (MagickWriteImage(thumb, ("png32:" + (out / ("t" + name + ".png")).string()).c_str()) == MagickFalse) std::abort();
      MagickWand* loop = NewMagickWand();
      MagickNewImage(loop, 256, 128, clear);
      MagickWand* tiled = MagickTextureImage(loop, pattern);
      MagickSetImageCompressionQuality(tiled, 65);
      if (MagickWriteImage(tiled, ("png32:" + (out / ("l" + name + ".png")).string()).c_str()) == MagickFalse) std::abort();
      DestroyMagickWand(tiled);
      DestroyMagickWand(loop);
      DestroyMagickWand(thumb);
      DestroyMagickWand(pattern);
    }
  }
  DestroyPixelWand(clear);
  fs::remove_all(out);
  state.SetItemsProcessed(state.iterations() * kPatterns);
}
BENCHMARK(BM_PatternListingMagick)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_PatternListingFirst/real_time", "BM_PatternListingMagick/real_time");
#endif

}  // namespace

BENCHMARK(BM_PatternListingFirst)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternListingWarm)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PatternCachesLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();
VELMIO_COMPARE("BM_PatternListingWarm/real_time", "BM_PatternCachesLibpng/real_time");
