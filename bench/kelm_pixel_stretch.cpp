// Resampling a whole image: area cover 8192 x 8192 -> 512 x 512 and -> 0.37x, bilinear 4096 ->
// 1024, beside pixman's transformed composite (bilinear filter; a separable box convolution for
// area cover) and Qt's smooth QImage::scaled of the same pixels (wrapped, not copied). Rates are
// source bytes per second, so each ratio compares the same work. The tiled area cover runs
// serially and tile-parallel on the job runner.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <QImage>

#include <cstdint>
#include <cstring>
#include <memory>

#include "bench/bench_compare.h"
#include "kelm/base/run.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_stretch.h"
#include "kelm/image/img_tile.h"

namespace {

using Tile32 = kelm::CImageTile<kelm::CImage32, 128>;

// Mixes by xor-shifts and odd multiplications modulo 2^32. Each step is reversible, so different
// inputs give different outputs, and there is no state: a pixel's noise depends on its position
// alone, not on the order of filling.
uint32_t Hash(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

// An opaque picture with gradients and fine noise (a flat image would take the shortcuts).
kelm::CImage32* Source(int side) {
  // Slot 0 is for side 8192 and slot 1 for whichever other side is asked for first, here 4096. The
  // side is not checked on later calls, so a third size would need a slot of its own.
  static std::unique_ptr<kelm::CImage32> images[2];
  auto& img = images[side == 8192 ? 0 : 1];
  if (!img) {
    img = std::make_unique<kelm::CImage32>(side, side);
    for (int y = 0; y < side; ++y) {
      kelm::TBpp32* row = img->PixelAddress(0, y);
      for (int x = 0; x < side; ++x) {
        // With x below 8192 the index y * 8192 + x is unique to each pixel. The mask keeps the
        // noise in 0..31.
        const uint32_t n = Hash(uint32_t(y) * 8192u + uint32_t(x)) & 31;
        // Each gradient ends at 199 at most, so with noise the largest value is 230 and the
        // narrowing to 8 bits never wraps.
        row[x] = kelm::TBpp32{uint8_t((x * 200) / side + n), uint8_t((y * 200) / side + n),
                              uint8_t(((x + y) * 100) / side + n), 255};
      }
    }
  }
  // The static slot keeps ownership. Callers borrow the pointer, and the pixels stay alive for the
  // wrappers built over them.
  return img.get();
}

// Cuts the 8192 picture into 64 x 64 tiles of 128 pixels a side, so tiled and plain runs read the
// same pixels. Built on first use, before the caller's timed loop.
Tile32* TiledSource() {
  static std::unique_ptr<Tile32> tiled;
  if (!tiled) {
    const kelm::CImage32* src = Source(8192);
    tiled = std::make_unique<Tile32>();
    tiled->Resize(8192, 8192);
    for (int r = 0; r < tiled->Rows(); ++r) {
      for (int c = 0; c < tiled->Columns(); ++c) {
        kelm::CImage32* t = tiled->TileAlloc(c, r);
        for (int y = 0; y < 128; ++y) {
          // Tile (c, r) starts at source pixel (c * 128, r * 128), and one tile row is 512 bytes.
          std::memcpy(t->PixelAddress(0, y), src->PixelAddress(c * 128, r * 128 + y), 128 * 4);
        }
      }
    }
  }
  return tiled.get();
}

// For side 8192, argument 37 gives int(3031.04) = 3031, while 512 is returned as it is.
int Target(int side, int arg) { return arg == 37 ? int(side * 0.37) : arg; }

// The widening comes first because one pass over 8192 x 8192 is already 2^28 bytes, and eight
// passes would overflow a 32-bit int.
void SetRate(benchmark::State& state, int side) {
  state.SetBytesProcessed(int64_t(state.iterations()) * side * side * 4);
}

// Source and destination are made before the loop, so the timing covers the resampling but neither
// allocation nor picture building.
template <kelm::TStretchType Kind>
void StretchPlain(benchmark::State& state, int side) {
  const kelm::CImage32* src = Source(side);
  const int t = Target(side, int(state.range(0)));
  kelm::CImage32 dst(t, t);
  for (auto _ : state) {
    kelm::Stretch(&dst, src, 0, 0, t, t, Kind, nullptr);
    benchmark::DoNotOptimize(dst.Pixels());
  }
  SetRate(state, side);
}

void BM_CoverStretch(benchmark::State& state) { StretchPlain<kelm::STRETCH_AREA_COVER>(state, 8192); }
void BM_BilinearStretch(benchmark::State& state) { StretchPlain<kelm::STRETCH_BILINEAR>(state, 4096); }

void BM_CoverStretchTiled(benchmark::State& state) {
  const Tile32* src = TiledSource();
  const int t = Target(8192, int(state.range(0)));
  Tile32 dst;
  dst.Resize(t, t);
  for (auto _ : state) {
    kelm::Stretch(&dst, src, 0, 0, t, t, kelm::STRETCH_AREA_COVER, nullptr);
    benchmark::DoNotOptimize(&dst);
  }
  SetRate(state, 8192);
}

// Tile-parallel area cover at a thread limit (the second argument): beside Qt on one thread,
// beside itself on one thread at 2 and 8.
void BM_CoverStretch32Tile(benchmark::State& state) {
  const Tile32* src = TiledSource();
  const int t = Target(8192, int(state.range(0)));
  // Both values are saved because the count alone does not tell whether the limit was automatic.
  const bool wasAuto = kelm::NMaxThreadAuto();
  const int before = kelm::NMaxThread();
  kelm::NSetMaxThread(int(state.range(1)));
  Tile32 dst;
  dst.Resize(t, t);
  for (auto _ : state) {
    kelm::Stretch32Tile(&dst, src, 0, 0, t, t, kelm::STRETCH_AREA_COVER, nullptr);
    benchmark::DoNotOptimize(&dst);
  }
  // Puts the earlier limit back, passing 0 if it was automatic, so that benchmarks run later do
  // not inherit this one's thread count.
  kelm::NSetMaxThread(wasAuto ? 0 : before);
  SetRate(state, 8192);
}

void QtSmooth(benchmark::State& state, int side) {
  kelm::CImage32* src = Source(side);
  const int t = Target(side, int(state.range(0)));
  // QImage borrows this buffer without copying or freeing it. The stride of side * 4 relies on
  // rows lying back to back.
  const QImage q(reinterpret_cast<const uchar*>(src->Pixels()), side, side, side * 4,
                 QImage::Format_ARGB32);
  for (auto _ : state) {
    // The result is a new image on every pass, so its allocation is part of the time, unlike the
    // runs that reuse one destination.
    QImage out = q.scaled(t, t, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(out.constBits());
  }
  SetRate(state, side);
}
void BM_QtSmooth8192(benchmark::State& state) { QtSmooth(state, 8192); }
void BM_QtSmooth4096(benchmark::State& state) { QtSmooth(state, 4096); }

// pixman scales by the inverse transform: destination (x, y) samples source (x, y) x side / t.
void Pixman(benchmark::State& state, int side, bool box) {
  kelm::CImage32* src = Source(side);
  const int t = Target(side, int(state.range(0)));
  pixman_image_t* s = pixman_image_create_bits(
      PIXMAN_a8r8g8b8, side, side, reinterpret_cast<uint32_t*>(src->Pixels()), side * 4);
  // Left uninitialised, since the SRC operator overwrites every pixel without reading the old one.
  std::unique_ptr<uint32_t[]> out(new uint32_t[size_t(t) * t]);
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, t, t, out.get(), t * 4);
  // 8192 to 512 gives 16, and 8192 to 3031 gives about 2.703, which is then rounded to 16.16 fixed
  // point.
  const double scale = double(side) / t;
  pixman_transform_t m;
  pixman_transform_init_scale(&m, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale));
  pixman_image_set_transform(s, &m);
  if (box) {
    int n = 0;
    // The two final ones are subsample bits, giving two filter phases per axis. The call stores
    // the length of the parameter array in n.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(scale), pixman_double_to_fixed(scale), PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
    pixman_image_set_filter(s, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    // pixman copies the parameters when the filter is set, so the array can be released before
    // compositing.
    free(params);
  } else {
    // At scale 4 this reads 2 x 2 source pixels for a destination pixel that spans 4 x 4.
    pixman_image_set_filter(s, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, t, t);
    benchmark::DoNotOptimize(out.get());
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  SetRate(state, side);
}
void BM_PixmanBox(benchmark::State& state) { Pixman(state, 8192, true); }
void BM_PixmanBilinear(benchmark::State& state) { Pixman(state, 4096, false); }

// Argument: the target side, or 37 for 0.37 of the source side.
BENCHMARK(BM_CoverStretch)->Arg(512)->Arg(37)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CoverStretchTiled)->Arg(512)->Arg(37)->Unit(benchmark::kMillisecond);
// Six runs, each target at each thread limit. Wall time is used because the main thread's CPU time
// would leave out the workers, and it adds /real_time to the names.
BENCHMARK(BM_CoverStretch32Tile)
    ->ArgsProduct({{512, 37}, {1, 2, 8}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_QtSmooth8192)->Arg(512)->Arg(37)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBox)->Arg(512)->Arg(37)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BilinearStretch)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtSmooth4096)->Arg(1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PixmanBilinear)->Arg(1024)->Unit(benchmark::kMillisecond);

// Names must match the registered ones exactly: function, then arguments in order, then any
// suffix.
VELMIO_COMPARE("BM_CoverStretch/512", "BM_QtSmooth8192/512");
VELMIO_COMPARE("BM_CoverStretch/37", "BM_QtSmooth8192/37");
VELMIO_COMPARE("BM_CoverStretch/512", "BM_PixmanBox/512");
VELMIO_COMPARE("BM_CoverStretch/37", "BM_PixmanBox/37");
VELMIO_COMPARE("BM_CoverStretchTiled/512", "BM_CoverStretch/512");
// Qt scales on one thread: our side on one thread too.
VELMIO_COMPARE("BM_CoverStretch32Tile/512/1/real_time", "BM_QtSmooth8192/512");
// Only the left name ends in /real_time, because the Qt benchmark is registered without
// UseRealTime.
VELMIO_COMPARE("BM_CoverStretch32Tile/37/1/real_time", "BM_QtSmooth8192/37");
VELMIO_COMPARE("BM_CoverStretch32Tile/512/2/real_time", "BM_CoverStretch32Tile/512/1/real_time");
VELMIO_COMPARE("BM_CoverStretch32Tile/512/8/real_time", "BM_CoverStretch32Tile/512/1/real_time");
VELMIO_COMPARE("BM_CoverStretch32Tile/37/2/real_time", "BM_CoverStretch32Tile/37/1/real_time");
VELMIO_COMPARE("BM_CoverStretch32Tile/37/8/real_time", "BM_CoverStretch32Tile/37/1/real_time");
VELMIO_COMPARE("BM_BilinearStretch/1024", "BM_PixmanBilinear/1024");
VELMIO_COMPARE("BM_BilinearStretch/1024", "BM_QtSmooth4096/1024");

}  // namespace
