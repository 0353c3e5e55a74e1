// Reading files into tiled images beside the peers that do the same work in the same run:
// a 100-megapixel uncompressed RGB TIFF beside tiffcp copying it (a child process, timed as
// wall time) and beside memcpy of its bytes; a large RGBA PNG beside a bare libpng decode into
// one buffer. Reading into tiles cannot beat allocating them: BM_TileAllocFloor measures that
// floor. The files are made once, in a temporary folder removed at exit.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "kelm/base/charcode.h"
#include "kelm/format/open_png.h"
#include "kelm/format/open_tiff.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTiffSide = 10000;  // 100 megapixels
constexpr int kPngSide = 4096;

struct Files {
  fs::path dir;
  fs::path tiff, tiffCopy, png;
  int64_t tiffBytes = 0;

  Files() {
    dir = fs::temp_directory_path() / ("velmio_bench_format_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    tiff = dir / "big.tif";
    tiffCopy = dir / "copy.tif";
    png = dir / "big.png";
    WriteTiff();
    WritePng();
  }
  ~Files() { fs::remove_all(dir); }

  static void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
  }
  static void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  }

  // One strip after a directory at 8, as the program writes its own TIFF files.
  void WriteTiff() {
    const uint32_t w = kTiffSide, h = kTiffSide;
    std::vector<uint8_t> head(168, 0);
    head[0] = head[1] = 'I';
    Put16(head, 2, 42);
    Put32(head, 4, 8);
    Put16(head, 8, 11);
    const uint32_t e[11][4] = {{256, 4, 1, w},   {257, 4, 1, h},         {258, 3, 3, 146},
                               {259, 3, 1, 1},   {262, 3, 1, 2},         {273, 4, 1, 168},
                               {277, 3, 1, 3},   {279, 4, 1, w * 3 * h}, {282, 5, 1, 152},
                               {283, 5, 1, 160}, {296, 3, 1, 2}};
    for (int i = 0; i < 11; ++i) {
      const size_t at = 10 + 12 * size_t(i);
      Put16(head, at, e[i][0]);
      Put16(head, at + 2, e[i][1]);
      Put32(head, at + 4, e[i][2]);
      Put32(head, at + 8, e[i][3]);
    }
    for (int i = 0; i < 3; ++i) Put16(head, 146 + 2 * size_t(i), 8);
    Put32(head, 152, 350);
    Put32(head, 156, 1);
    Put32(head, 160, 350);
    Put32(head, 164, 1);
    FILE* f = std::fopen(tiff.c_str(), "wb");
    std::fwrite(head.data(), 1, head.size(), f);
    std::vector<uint8_t> row(size_t(w) * 3);
    for (uint32_t y = 0; y < h; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        row[x * 3] = uint8_t(x);
        row[x * 3 + 1] = uint8_t(y);
        row[x * 3 + 2] = uint8_t(x ^ y);
      }
      std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
    tiffBytes = int64_t(head.size()) + int64_t(w) * 3 * h;
  }

  // RGBA with smooth gradients and some noise, so that the filters and inflate both work.
  void WritePng() {
    FILE* f = std::fopen(png.c_str(), "wb");
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, f);
    png_set_compression_level(p, 1);
    png_set_IHDR(p, info, kPngSide, kPngSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(p, info);
    std::vector<uint8_t> row(size_t(kPngSide) * 4);
    uint32_t seed = 1;
    for (int y = 0; y < kPngSide; ++y) {
      for (int x = 0; x < kPngSide; ++x) {
        seed = seed * 1664525u + 1013904223u;
        row[size_t(x) * 4] = uint8_t(x / 16 + (seed >> 30));
        row[size_t(x) * 4 + 1] = uint8_t(y / 16);
        row[size_t(x) * 4 + 2] = uint8_t((x + y) / 32);
        row[size_t(x) * 4 + 3] = uint8_t(255 - (seed >> 29));
      }
      png_write_row(p, row.data());
    }
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

void BM_OpenTiff(benchmark::State& state) {
  const Files& f = TheFiles();
  const std::wstring path = kelm::utf8_to_unicode(f.tiff.string());
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::CImageTile<kelm::CImage32, 128> image32;
    kelm::CImageTile<kelm::CImage8, 128> image8;
    kelm::CImageTile<kelm::CImage1, 128> image1;
    int depth = 0, dpi = 0;
    if (!kelm::OpenTiff(&image32, &image8, &image1, &depth, &dpi, path, nullptr) || depth != 24) {
      failure.Note("OpenTiff failed");
      continue;
    }
    benchmark::DoNotOptimize(image32.Tile(0, 0));
  }
  state.SetBytesProcessed(state.iterations() * f.tiffBytes);
}

// The floor of any reader into tiles: every tile of the same image allocated (first touch of
// 400 MB of fresh memory) and freed, without reading anything.
void BM_TileAllocFloor(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    kelm::CImageTile<kelm::CImage32, 128> image;
    image.Resize(kTiffSide, kTiffSide);
    for (int r = 0; r < image.Rows(); ++r) {
      for (int c = 0; c < image.Columns(); ++c) benchmark::DoNotOptimize(image.TileAlloc(c, r));
    }
  }
  state.SetBytesProcessed(state.iterations() * f.tiffBytes);
}

void BM_TiffcpCopy(benchmark::State& state) {
  const Files& f = TheFiles();
  const std::string cmd = "tiffcp -c none '" + f.tiff.string() + "' '" + f.tiffCopy.string() + "'";
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      failure.Note("tiffcp failed");
      continue;
    }
  }
  state.SetBytesProcessed(state.iterations() * f.tiffBytes);
}

void BM_TiffBytesMemcpy(benchmark::State& state) {
  const Files& f = TheFiles();
  std::vector<uint8_t> src(size_t(f.tiffBytes), 1), dst(size_t(f.tiffBytes));
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * f.tiffBytes);
}

void BM_DecodePng32(benchmark::State& state) {
  const Files& f = TheFiles();
  const std::wstring path = kelm::utf8_to_unicode(f.png.string());
  // Made once, like the peer's buffer: each decode reuses the freed tiles' memory.
  kelm::CImageTile<kelm::CImage32, 128> image;
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    kelm::CPngDecoder d;
    if (!d.OpenFile(path) || !kelm::DecodePng32(&d, &image, nullptr)) {
      failure.Note("DecodePng32 failed");
      continue;
    }
    benchmark::DoNotOptimize(image.Tile(0, 0));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kPngSide) * kPngSide * 4);
}

// libpng alone: the whole image into one buffer, with its default error handling. The buffer is
// allocated once (a fresh 64 MB buffer would page-fault on every decode, which ours does not).
void BM_LibpngDecode(benchmark::State& state) {
  const Files& f = TheFiles();
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    FILE* file = std::fopen(f.png.c_str(), "rb");
    png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    png_init_io(p, file);
    png_read_info(p, info);
    const size_t rowBytes = png_get_rowbytes(p, info);
    const uint32_t h = png_get_image_height(p, info);
    pixels.resize(rowBytes * h);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; ++y) rows[y] = pixels.data() + rowBytes * y;
    png_read_image(p, rows.data());
    png_read_end(p, info);
    png_destroy_read_struct(&p, &info, nullptr);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kPngSide) * kPngSide * 4);
}

BENCHMARK(BM_OpenTiff)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TileAllocFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TiffcpCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TiffBytesMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodePng32)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

VELMIO_COMPARE("BM_OpenTiff/min_time:2.000/real_time", "BM_TiffcpCopy/min_time:2.000/real_time");
VELMIO_COMPARE("BM_OpenTiff/min_time:2.000/real_time", "BM_TiffBytesMemcpy/real_time");
VELMIO_COMPARE("BM_OpenTiff/min_time:2.000/real_time",
               "BM_TileAllocFloor/min_time:2.000/real_time");
VELMIO_COMPARE("BM_DecodePng32/min_time:2.000/real_time",
               "BM_LibpngDecode/min_time:2.000/real_time");

}  // namespace
