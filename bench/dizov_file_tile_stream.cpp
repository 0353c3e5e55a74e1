// Layer records of a save and an open: ten 4000 x 4000 32-bit layers of painting-like content
// (flat areas, gradients, strokes, transparent holes) written as tile streams (zlib, and snappy
// as the autosave writes them) at thread limits 1, 2 and 8, and read back, beside bare libpng
// writing and reading the same layers as RGBA PNG at its defaults and memcpy of the raw bytes.
// The whole document is saved (description, thumbnail and the pair replaced on disk) and opened
// (layers decoded in parallel, refreshed) at the same limits, and saved with only one of the
// ten layers edited. Files go to /dev/shm where it exists, so the disk does not take part.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "dizov_file_doc.h"
#include "dizov/engine/engine.h"
#include "dizov/engine/engine_param.h"
#include "dizov/file/vli_file.h"
#include "dizov/file/vli_open_info.h"
#include "dizov/file/vli_save_info.h"
#include "dizov/file/vli_tile_stream.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "kelm/base/charcode.h"
#include "kelm/base/file.h"
#include "kelm/base/run.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_tile.h"

namespace {

namespace fs = std::filesystem;

using namespace velmio_bench_file;

// The buffer takes the file's size before the file is opened, so one fread fills it. A short read
// gives an empty vector instead of a partly filled one.
std::vector<unsigned char> ReadAll(const fs::path& p) {
  std::vector<unsigned char> out(fs::file_size(p));
  FILE* f = std::fopen(p.c_str(), "rb");
  if (f != nullptr) {
    if (std::fread(out.data(), 1, out.size(), f) != out.size()) out.clear();
    std::fclose(f);
  }
  return out;
}

// The layers go one after another into a single file, so the position after the last one is the
// total for all the streams of a pass. The thread limit is set through a free function and
// outlives this benchmark, hence the old value is put back at the end.
void SaveStreams(benchmark::State& state, bool zlib) {
  Layers& d = Data();
  const int old = kelm::NMaxThread();
  kelm::NSetMaxThread(int(state.range(0)));
  const std::wstring path = kelm::utf8_to_unicode((Folder() / "layers.bin").string());
  int64_t bytes = 0;
  for (auto _ : state) {
    kelm::CFileSeek file;
    file.OpenWrite(path);
    for (auto& t : d.tiled) kelm::GetPackedTile2_MT(*t, file, zlib);
    // Read while the file is still open, and assigned rather than added, so the counter shows the
    // size of one pass however many passes run.
    bytes = file.Pos();
    file.Close();
  }
  kelm::NSetMaxThread(old);
  state.counters["MB_written"] = double(bytes) / 1e6;
  // The rate counts raw pixel bytes, not written ones, so that zlib, snappy and PNG stay
  // comparable although their output sizes differ.
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

void BM_TileStreamSaveZlib(benchmark::State& state) { SaveStreams(state, true); }
void BM_TileStreamSaveSnappy(benchmark::State& state) { SaveStreams(state, false); }

// Each layer's stream read back on the calling thread.
void BM_TileStreamOpen(benchmark::State& state) {
  Layers& d = Data();
  // Built once and kept in the shared layer data, before the timed loop. Each layer gets its own
  // stream here, because the reader below takes one buffer with its length; one.bin is overwritten
  // for each layer and read back at once.
  if (d.zlibStreams.empty()) {
    for (auto& t : d.tiled) {
      const fs::path p = Folder() / "one.bin";
      kelm::CFileSeek file;
      file.OpenWrite(kelm::utf8_to_unicode(p.string()));
      kelm::GetPackedTile2_MT(*t, file, true);
      file.Close();
      d.zlibStreams.push_back(ReadAll(p));
    }
  }
  for (auto _ : state) {
    for (auto& s : d.zlibStreams) {
      // A fresh image for each layer, so making and freeing its tiles is part of the measured
      // time.
      Tile32 image;
      image.Resize(kSide, kSide);
      kelm::ExtractPackedTile2_Old(image, s.data(), int(s.size()));
      benchmark::DoNotOptimize(image.Count());
    }
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

// One layer as an RGBA PNG at libpng's defaults; false when libpng fails.
bool WritePng(const kelm::CImage32& img, const fs::path& p) {
  FILE* f = std::fopen(p.c_str(), "wb");
  if (f == nullptr) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 when first called. If a later libpng call fails, control jumps back here with
  // a nonzero value, and the structs and the file are released in this branch.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Must come before the first row; without it red and blue would be swapped in the file.
  png_set_bgr(png);  // our pixels are B, G, R, A in memory
  // Each row's address is asked for separately, so this loop does not depend on how rows follow
  // each other in memory.
  for (int y = 0; y < kSide; ++y) png_write_row(png, reinterpret_cast<png_const_bytep>(img.PixelAddressNC(0, y)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose flushes what is still buffered, so its failure also means an incomplete PNG.
  return std::fclose(f) == 0;
}

// The layers as PNG files in memory, written once by whichever of the PNG benchmarks runs first
// (the repetitions run in random order).
void EnsurePngs(Layers& d) {
  if (!d.pngs.empty()) return;
  const fs::path p = Folder() / "layer.png";
  for (auto& img : d.plain) {
    WritePng(*img, p);
    // Read back before the next layer overwrites the same path.
    d.pngs.push_back(ReadAll(p));
  }
}

void BM_PngWrite(benchmark::State& state) {
  Layers& d = Data();
  const fs::path p = Folder() / "layer.png";
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    for (auto& img : d.plain) {
      // A failure is noted and the loop goes on with the next layer.
      if (!WritePng(*img, p)) {
        failure.Note("libpng failed");
        continue;
      }
    }
  }
  // Called after the timed loop: it is needed only for the size counter and may have to write all
  // the layers again.
  EnsurePngs(d);
  int64_t bytes = 0;
  for (auto& png : d.pngs) bytes += int64_t(png.size());
  state.counters["MB_written"] = double(bytes) / 1e6;
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

// Read cursor over a PNG held in memory. It borrows the bytes, and the read callback moves pos
// forward by each amount libpng asks for.
struct PngSource {
  const std::vector<unsigned char>* bytes;
  size_t pos;
};

// Decodes every layer into one buffer of 4000 * 4000 * 4 = 64,000,000 bytes, allocated outside the
// timed loop.
void BM_PngRead(benchmark::State& state) {
  Layers& d = Data();
  EnsurePngs(d);
  std::vector<unsigned char> pixels(size_t(kSide) * kSide * 4);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    for (auto& bytes : d.pngs) {
      png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
      png_infop info = png_create_info_struct(png);
      PngSource src{&bytes, 0};
      if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        failure.Note("libpng failed");
        continue;
      }
      // libpng takes a plain function pointer, so the lambda captures nothing and gets its cursor
      // back through png_get_io_ptr.
      png_set_read_fn(png, &src, [](png_structp p, png_bytep out, png_size_t n) {
        auto* s = static_cast<PngSource*>(png_get_io_ptr(p));
        std::memcpy(out, s->bytes->data() + s->pos, n);
        s->pos += n;
      });
      png_read_info(png, info);
      // One pass over the rows is enough because WritePng stores them without interlacing. With
      // 8-bit RGBA a row is 4000 * 4 = 16,000 bytes, so row 2 starts at byte 32,000.
      for (int y = 0; y < kSide; ++y) png_read_row(png, pixels.data() + size_t(y) * kSide * 4, nullptr);
      png_read_end(png, nullptr);
      png_destroy_read_struct(&png, &info, nullptr);
    }
    benchmark::DoNotOptimize(pixels.data());
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

std::wstring DocPath() { return kelm::utf8_to_unicode((Folder() / "doc.vli").string()); }

void SaveDocument(benchmark::State& state, bool zlib, bool editedOnly) {
  Document& d = Doc();
  const int old = kelm::NMaxThread();
  kelm::NSetMaxThread(int(state.range(0)));
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    if (editedOnly) {
      state.PauseTiming();
      // Repeated before each pass with the clock stopped, so every timed save starts with just the
      // layer at index 3 edited, whatever the save before it did to the flags.
      for (int i = 0; i < d.engine.LayerNum(); ++i) d.engine.LayerAt(i)->SetEdited(false);
      d.engine.LayerAt(3)->Edit();
      state.ResumeTiming();
    }
    kelm::CVLISaveInfo info;
    info.zlib = zlib;
    info.editedOnly = editedOnly;
    if (!kelm::CDizovFileVLI::Save(d.engine, DocPath(), info)) failure.Note("save failed");
  }
  kelm::NSetMaxThread(old);
  // The whole document's raw size counts even when editedOnly is set, so that rate is per
  // document, not per byte rewritten.
  state.SetBytesProcessed(state.iterations() * RawBytes());
}
void BM_DocumentSave(benchmark::State& state) { SaveDocument(state, true, false); }
void BM_DocumentSaveSnappy(benchmark::State& state) { SaveDocument(state, false, false); }
void BM_DocumentSaveEditedOnly(benchmark::State& state) { SaveDocument(state, true, true); }

// Saves the pair itself first, untimed and before the thread limit changes, so it does not depend
// on a save benchmark having run.
void BM_DocumentOpen(benchmark::State& state) {
  Document& d = Doc();
  {
    kelm::CVLISaveInfo info;
    kelm::CDizovFileVLI::Save(d.engine, DocPath(), info);
  }
  const std::wstring bin = kelm::utf8_to_unicode((Folder() / "doc.vlibin").string());
  const int old = kelm::NMaxThread();
  kelm::NSetMaxThread(int(state.range(0)));
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    state.PauseTiming();
    auto target = std::make_unique<Document>();
    state.ResumeTiming();
    kelm::CVLIOpenInfo info;
    // The binary part is the whole .vlibin file, hence start 0 and the file's size. The size is
    // passed as int, so the file must stay below 2 GB.
    if (!kelm::CDizovFileVLI::Open(target->engine, DocPath(), bin, 0, int(kelm::GetFileSize(bin)), nullptr, info,
                                   nullptr))
      failure.Note("open failed");
    state.PauseTiming();
    // Dropped explicitly while the clock is stopped; left to the end of the scope, the destructor
    // would run after ResumeTiming and be timed.
    target.reset();
    state.ResumeTiming();
  }
  kelm::NSetMaxThread(old);
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

void BM_LayersMemcpy(benchmark::State& state) {
  Layers& d = Data();
  std::vector<unsigned char> out(size_t(kSide) * kSide * 4);
  for (auto _ : state) {
    // One copy per layer starting at pixel (0, 0), which relies on the rows lying in memory
    // without gaps.
    for (auto& img : d.plain) std::memcpy(out.data(), img->PixelAddressNC(0, 0), out.size());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * RawBytes());
}

}  // namespace

// Wall time is used because work done on other threads would not show in the calling thread's CPU
// time.
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_PngRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TileStreamSaveZlib)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TileStreamSaveSnappy)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TileStreamOpen)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
// No fixed iteration count: the library chooses it, and the name therefore has no "iterations:"
// part.
BENCHMARK(BM_LayersMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DocumentSave)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DocumentSaveSnappy)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DocumentSaveEditedOnly)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_DocumentOpen)->Arg(1)->Arg(2)->Arg(8)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// These strings must match the registered names exactly: Arg(1), Iterations(1) and UseRealTime()
// give "/1/iterations:1/real_time". Changing a registration above means changing its names here.
VELMIO_COMPARE("BM_TileStreamSaveZlib/1/iterations:1/real_time", "BM_PngWrite/iterations:1/real_time");
VELMIO_COMPARE("BM_TileStreamSaveZlib/8/iterations:1/real_time", "BM_PngWrite/iterations:1/real_time");
VELMIO_COMPARE("BM_TileStreamSaveSnappy/8/iterations:1/real_time", "BM_PngWrite/iterations:1/real_time");
VELMIO_COMPARE("BM_TileStreamOpen/iterations:1/real_time", "BM_PngRead/iterations:1/real_time");
VELMIO_COMPARE("BM_TileStreamSaveZlib/8/iterations:1/real_time", "BM_LayersMemcpy/real_time");
VELMIO_COMPARE("BM_DocumentSave/1/iterations:1/real_time", "BM_PngWrite/iterations:1/real_time");
VELMIO_COMPARE("BM_DocumentSave/8/iterations:1/real_time", "BM_PngWrite/iterations:1/real_time");
VELMIO_COMPARE("BM_DocumentSaveSnappy/8/iterations:1/real_time", "BM_PngWrite/iterations:1/real_time");
VELMIO_COMPARE("BM_DocumentOpen/1/iterations:1/real_time", "BM_PngRead/iterations:1/real_time");
VELMIO_COMPARE("BM_DocumentOpen/8/iterations:1/real_time", "BM_PngRead/iterations:1/real_time");
// The edited-only save is set against the full zlib save at the same thread limit, 8, rather than
// against PNG.
VELMIO_COMPARE("BM_DocumentSaveEditedOnly/8/iterations:1/real_time", "BM_DocumentSave/8/iterations:1/real_time");
