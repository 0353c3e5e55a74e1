// JPEG and the uncompressed writers beside peers doing the same work in the same run:
// LoadJpeg of a 6000 x 4000 q90 file beside djpeg writing PNM to the null device (a child
// process, its start-up included) and beside a bare libjpeg-turbo decode into one buffer;
// SaveJpeg beside cjpeg -quality 90 of the same picture as PPM and beside a bare encode;
// SaveBitmap24 and SaveTiff24 of an 8000 x 6000 tiled picture beside memcpy and fwrite of the
// same bytes. Files live in a temporary folder removed at exit.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

#include "bench_compare.h"
#include "bench_failure.h"
#include "kelm/base/charcode.h"
#include "kelm/format/jpeg_file.h"
#include "kelm/format/save_bitmap.h"
#include "kelm/format/save_tiff.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace {

namespace fs = std::filesystem;

constexpr int kJpegW = 6000, kJpegH = 4000;
constexpr int kWriteW = 8000, kWriteH = 6000;

struct WriteFiles {
  fs::path dir, jpeg, ppm, out;
  kelm::CImage32 picture;
  kelm::CImageTile<kelm::CImage32, 128> tiled;

  WriteFiles() : picture(kJpegW, kJpegH) {
    dir = fs::temp_directory_path() / ("velmio_bench_write_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    jpeg = dir / "big.jpg";
    ppm = dir / "big.ppm";
    out = dir / "out";
    // Smooth gradients with some noise: a photograph's mix of flat and busy blocks.
    uint32_t seed = 1;
    for (int y = 0; y < kJpegH; ++y) {
      kelm::TBpp32* row = picture.PixelAddressNC(0, y);
      for (int x = 0; x < kJpegW; ++x) {
        seed = seed * 1664525u + 1013904223u;
        row[x] = kelm::TBpp32{uint8_t(x / 24 + (seed >> 29)), uint8_t(y / 16), uint8_t((x + y) / 40), 255};
      }
    }
    FILE* f = std::fopen(ppm.c_str(), "wb");
    std::fprintf(f, "P6\n%d %d\n255\n", kJpegW, kJpegH);
    std::vector<uint8_t> rgb(size_t(kJpegW) * 3);
    for (int y = 0; y < kJpegH; ++y) {
      const kelm::TBpp32* row = picture.PixelAddressNC(0, y);
      for (int x = 0; x < kJpegW; ++x) {
        rgb[size_t(x) * 3] = row[x].r;
        rgb[size_t(x) * 3 + 1] = row[x].g;
        rgb[size_t(x) * 3 + 2] = row[x].b;
      }
      std::fwrite(rgb.data(), 1, rgb.size(), f);
    }
    std::fclose(f);
    kelm::SaveJpeg(&picture, kelm::utf8_to_unicode(jpeg.string()).c_str(), 90);
    tiled.Resize(kWriteW, kWriteH);
    for (int y = 0; y < kWriteH; ++y)
      for (int x = 0; x < kWriteW; x += 7) tiled.PixelSet(x, y, kelm::TBpp32{uint8_t(x), uint8_t(y), 9, 200});
  }
  ~WriteFiles() { fs::remove_all(dir); }
};

WriteFiles& TheWriteFiles() {
  static WriteFiles files;
  return files;
}

void BM_LoadJpeg(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  const std::wstring path = kelm::utf8_to_unicode(f.jpeg.string());
  // Made and written once before the loop, like the bare decode's zero-filled buffer: neither
  // window holds the first touch of fresh pages (about 15 us a page on some virtual machines).
  kelm::CImage32 image(kJpegW, kJpegH);
  image.Fill(kelm::TBpp32{});
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!kelm::LoadJpeg(&image, path.c_str())) {
      failure.Note("LoadJpeg failed");
      continue;
    }
    benchmark::DoNotOptimize(image.Pixels());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kJpegW) * kJpegH);
}

void BM_DjpegToNull(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  const std::string cmd = "djpeg -pnm -outfile /dev/null '" + f.jpeg.string() + "'";
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      failure.Note("djpeg failed");
      continue;
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kJpegW) * kJpegH);
}

// libjpeg-turbo alone: the file into one BGRA buffer, default error handling.
void BM_BareJpegDecode(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  std::vector<uint8_t> pixels(size_t(kJpegW) * kJpegH * 4);
  for (auto _ : state) {
    FILE* file = std::fopen(f.jpeg.c_str(), "rb");
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW row = pixels.data() + size_t(cinfo.output_scanline) * kJpegW * 4;
      jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::fclose(file);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kJpegW) * kJpegH);
}

void BM_SaveJpeg(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  const std::wstring path = kelm::utf8_to_unicode(f.out.string() + ".jpg");
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!kelm::SaveJpeg(&f.picture, path.c_str(), 90)) {
      failure.Note("SaveJpeg failed");
      continue;
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kJpegW) * kJpegH);
}

void BM_CjpegQ90(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  const std::string cmd = "cjpeg -quality 90 -outfile '" + f.out.string() + ".c.jpg' '" + f.ppm.string() + "'";
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) {
      failure.Note("cjpeg failed");
      continue;
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kJpegW) * kJpegH);
}

// libjpeg-turbo alone: the same pixels and settings into a file through stdio, synced before it
// is closed as every save of ours is.
void BM_BareJpegEncode(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  const std::string path = f.out.string() + ".b.jpg";
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = kJpegW;
    cinfo.image_height = kJpegH;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW row = reinterpret_cast<JSAMPROW>(f.picture.PixelAddressNC(0, int(cinfo.next_scanline)));
      jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fflush(file);
    ::fsync(::fileno(file));
    std::fclose(file);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(kJpegW) * kJpegH);
}

void BM_SaveBitmap24(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  const std::wstring path = kelm::utf8_to_unicode(f.out.string() + ".bmp");
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!kelm::SaveBitmap24(f.tiled, path, 350, nullptr)) {
      failure.Note("SaveBitmap24 failed");
      continue;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kWriteW) * kWriteH * 3);
}

void BM_SaveTiff24(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  const std::wstring path = kelm::utf8_to_unicode(f.out.string() + ".tif");
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (!kelm::SaveTiff24(f.tiled, 350, path, nullptr)) {
      failure.Note("SaveTiff24 failed");
      continue;
    }
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kWriteW) * kWriteH * 3);
}

// The floor of both writers: the file's bytes copied row by row and written with fwrite, then
// closed and synced as the writers' replace does.
void BM_RowsMemcpyFwrite(benchmark::State& state) {
  WriteFiles& f = TheWriteFiles();
  const std::string path = f.out.string() + ".raw";
  const size_t rowBytes = size_t(kWriteW) * 3;
  std::vector<uint8_t> src(rowBytes * 16, 0x40), row(rowBytes);
  for (auto _ : state) {
    FILE* file = std::fopen(path.c_str(), "wb");
    for (int y = 0; y < kWriteH; ++y) {
      std::memcpy(row.data(), src.data() + (size_t(y) % 16) * rowBytes, rowBytes);
      std::fwrite(row.data(), 1, rowBytes, file);
    }
    std::fflush(file);
    ::fsync(::fileno(file));
    std::fclose(file);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kWriteW) * kWriteH * 3);
}

BENCHMARK(BM_LoadJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_DjpegToNull)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_BareJpegDecode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_SaveJpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_CjpegQ90)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_BareJpegEncode)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_SaveBitmap24)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_SaveTiff24)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_RowsMemcpyFwrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);

VELMIO_COMPARE("BM_LoadJpeg/min_time:0.500/real_time", "BM_DjpegToNull/min_time:0.500/real_time");
VELMIO_COMPARE("BM_LoadJpeg/min_time:0.500/real_time", "BM_BareJpegDecode/min_time:0.500/real_time");
VELMIO_COMPARE("BM_SaveJpeg/min_time:0.500/real_time", "BM_CjpegQ90/min_time:0.500/real_time");
VELMIO_COMPARE("BM_SaveJpeg/min_time:0.500/real_time", "BM_BareJpegEncode/min_time:0.500/real_time");
VELMIO_COMPARE("BM_SaveBitmap24/min_time:0.500/real_time", "BM_RowsMemcpyFwrite/min_time:0.500/real_time");
VELMIO_COMPARE("BM_SaveTiff24/min_time:0.500/real_time", "BM_RowsMemcpyFwrite/min_time:0.500/real_time");

}  // namespace
