// PNG writing and plain decoding beside bare libpng doing the same work in the same run, and the
// animated PNG encoder beside libpng writing the same frame as a still PNG. Windows: image in
// memory to closed file, or file to decoded image. Files go to /dev/shm where it exists, so that
// the disk (and the writers' sync before their rename) does not drown the encoding measured.
// The writers compare on a 2048 x 2048 picture (seconds a pass at 4096 x 4096, where the reader
// and the animation compare).
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "kelm/base/charcode.h"
#include "kelm/format/open_apng.h"
#include "kelm/format/open_png.h"
#include "kelm/format/save_png.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 4096;
constexpr int kWriteSide = 2048;
constexpr int kFrameW = 1920, kFrameH = 1080;

// Painting-like: smooth gradients with a little noise in colour and alpha.
void Paint(kelm::CImage32& im, int w, int h) {
  im.Resize(w, h);
  uint32_t seed = 7;
  for (int y = 0; y < h; ++y) {
    kelm::TBpp32* row = im.PixelAddressNC(0, y);
    for (int x = 0; x < w; ++x) {
      seed = seed * 1664525u + 1013904223u;
      row[x] = kelm::TBpp32{uint8_t((x + y) / 32), uint8_t(y / 16), uint8_t(x / 16 + (seed >> 30)),
                            uint8_t(255 - (seed >> 29))};
    }
  }
}

// The bytes libpng is handed: red, green, blue, alpha.
std::vector<uint8_t> Rgba(const kelm::CImage32& im) {
  std::vector<uint8_t> out;
  out.reserve(size_t(im.PixelCount()) * 4);
  for (int y = 0; y < im.Height(); ++y) {
    const kelm::TBpp32* row = im.PixelAddressNC(0, y);
    for (int x = 0; x < im.Width(); ++x) out.insert(out.end(), {row[x].r, row[x].g, row[x].b, row[x].a});
  }
  return out;
}

struct Data {
  fs::path dir;
  kelm::CImage32 plain, frame, writePlain;
  kelm::CImageTile<kelm::CImage32, 128> writeTiled;
  std::vector<uint8_t> plainRgba, frameRgba, writeRgba;

  Data() {
    const fs::path base = access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path();
    dir = base / ("velmio_bench_png_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    Paint(plain, kSide, kSide);
    Paint(frame, kFrameW, kFrameH);
    Paint(writePlain, kWriteSide, kWriteSide);
    writeTiled.Resize(kWriteSide, kWriteSide);
    for (int y = 0; y < kWriteSide; ++y)
      for (int x = 0; x < kWriteSide; ++x) writeTiled.PixelSet(x, y, writePlain.PixelGet(x, y));
    plainRgba = Rgba(plain);
    frameRgba = Rgba(frame);
    writeRgba = Rgba(writePlain);
  }
  ~Data() { fs::remove_all(dir); }
  std::wstring Wide(const char* name) const { return kelm::utf8_to_unicode((dir / name).string()); }
  std::string Narrow(const char* name) const { return (dir / name).string(); }
};

const Data& TheData() {
  static const Data data;
  return data;
}

// Bare libpng: rows already in its order, default level and filters, sBIT as ours writes it.
void LibpngWrite(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h) {
  FILE* f = std::fopen(path.c_str(), "wb");
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  png_init_io(p, f);
  png_set_IHDR(p, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color_8 bits{};
  bits.red = bits.green = bits.blue = bits.alpha = 8;
  png_set_sBIT(p, info, &bits);
  png_write_info(p, info);
  for (int y = 0; y < h; ++y) png_write_row(p, rgba.data() + size_t(y) * size_t(w) * 4);
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  std::fclose(f);
}

template <class Image>
void SavePng32Bench(benchmark::State& state, const Image& image, const char* name) {
  const std::wstring path = TheData().Wide(name);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!kelm::SavePng32(path, &image, nullptr, nullptr)) failure.Note("SavePng32 failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kWriteSide) * kWriteSide * 4);
}

void BM_SavePng32Plain(benchmark::State& state) { SavePng32Bench(state, TheData().writePlain, "plain.png"); }
void BM_SavePng32Tiled(benchmark::State& state) { SavePng32Bench(state, TheData().writeTiled, "tiled.png"); }

void BM_LibpngWrite(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) LibpngWrite(d.Narrow("peer.png"), d.writeRgba, kWriteSide, kWriteSide);
  state.SetBytesProcessed(state.iterations() * int64_t(kWriteSide) * kWriteSide * 4);
}

// The file both readers decode, written by the peer (libpng's default filters) once for the
// process: a write takes seconds, and the iteration count's estimate calls each reader often.
const Data& ReadData() {
  static const bool written = [] {
    LibpngWrite(TheData().Narrow("read.png"), TheData().plainRgba, kSide, kSide);
    return true;
  }();
  (void)written;
  return TheData();
}

// Decoding that file: ours into a plain image made once, libpng's simplified reader into a
// buffer made once.
void BM_DecodePng32Plain(benchmark::State& state) {
  const Data& d = ReadData();
  // Made and written once before the loop, as the bare read's zero-filled buffer is: neither window
  // holds the first touch of fresh pages (about 15 us a page on some virtual machines).
  kelm::CImage32 image(kSide, kSide);
  image.Fill(kelm::TBpp32{});
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::CPngDecoder decoder;
    if (!decoder.OpenFile(d.Wide("read.png")) || !kelm::DecodePng32(&decoder, &image, nullptr)) {
      failure.Note("DecodePng32 failed");
      continue;
    }
    benchmark::DoNotOptimize(image.Pixels());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

void BM_LibpngImageRead(benchmark::State& state) {
  const Data& d = ReadData();
  std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, d.Narrow("read.png").c_str()) == 0) {
      failure.Note("png_image_begin_read_from_file failed");
      continue;
    }
    image.format = PNG_FORMAT_RGBA;
    png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

// One 1920 x 1080 frame as a whole animation file: open, add, close.
void BM_ApngFrame(benchmark::State& state) {
  const Data& d = TheData();
  kelm::CImage32& frame = const_cast<kelm::CImage32&>(d.frame);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::CApngEncoder enc;
    if (!enc.Open(d.Wide("frame.apng"), 30, 0) || !enc.Add(&frame, 1) || !enc.Close()) failure.Note("APNG frame failed");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kFrameW) * kFrameH * 4);
}

void BM_LibpngFrame(benchmark::State& state) {
  const Data& d = TheData();
  for (auto _ : state) LibpngWrite(d.Narrow("frame.png"), d.frameRgba, kFrameW, kFrameH);
  state.SetBytesProcessed(state.iterations() * int64_t(kFrameW) * kFrameH * 4);
}

// An animation file on a 4096 x 4096 canvas whose first frame is written: the later frames'
// benchmarks add to it. Each keeps its own for the process, opened at its first call, since the
// first frame takes seconds and the small rectangle's iteration count's estimate calls it often.
struct LaterFile {
  explicit LaterFile(const char* name) {
    const Data& d = TheData();
    ok = enc.Open(d.Wide(name), 30, 0) && enc.Add(const_cast<kelm::CImage32*>(&d.plain), 1);
  }
  ~LaterFile() { enc.Initialize(); }
  kelm::CApngEncoder enc;
  bool ok = false;
};

// Later frames on that canvas: a 64 x 64 changed rectangle, and the whole canvas.
void ApngLater(benchmark::State& state, LaterFile& file, const kelm::NRECT& region) {
  kelm::CImage32& canvas = const_cast<kelm::CImage32&>(TheData().plain);
  if (!file.ok) {
    state.SkipWithError("APNG first frame failed");
    return;
  }
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!file.enc.Add(&canvas, region, 1)) failure.Note("APNG frame failed");
  }
}

void BM_ApngRect64(benchmark::State& state) {
  static LaterFile file("later_rect.apng");
  ApngLater(state, file, kelm::NRECT(1000, 2000, 64, 64));
}
void BM_ApngWhole4096(benchmark::State& state) {
  static LaterFile file("later_whole.apng");
  ApngLater(state, file, kelm::NRECT(0, 0, kSide, kSide));
}

BENCHMARK(BM_SavePng32Plain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_SavePng32Tiled)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_LibpngWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_DecodePng32Plain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_LibpngImageRead)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ApngFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_LibpngFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_ApngRect64)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ApngWhole4096)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

VELMIO_COMPARE("BM_SavePng32Plain/min_time:0.500/real_time", "BM_LibpngWrite/min_time:0.500/real_time");
VELMIO_COMPARE("BM_SavePng32Tiled/min_time:0.500/real_time", "BM_LibpngWrite/min_time:0.500/real_time");
VELMIO_COMPARE("BM_DecodePng32Plain/min_time:0.500/real_time",
               "BM_LibpngImageRead/min_time:0.500/real_time");
VELMIO_COMPARE("BM_ApngFrame/min_time:0.500/real_time", "BM_LibpngFrame/min_time:0.500/real_time");
VELMIO_COMPARE("BM_ApngRect64/min_time:1.000/real_time", "BM_ApngWhole4096/min_time:0.500/real_time");

}  // namespace
