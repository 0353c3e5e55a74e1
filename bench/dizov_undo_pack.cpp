// Undo tile packs against snappy itself: packing a whole 4096 x 4096 32-bit layer (noisy,
// smooth gradients, mostly flat) beside RawCompress of the same tile bytes, unpacking beside
// RawUncompress into the same number of tile blocks, and a 512 MiB 64-bit noise layer to show
// that the pack's buffer grows without recopying. Ratios near 1 mean the pack format costs
// next to nothing on top of the compression. The same through the undo history: a rectangle
// step over the whole layer pushed into a ring (which drops old steps past its memory cap as
// it goes), and that step's pack put back into the layer.
#include <benchmark/benchmark.h>
#include <snappy.h>
#include <sys/mman.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "bench_compare.h"
#include "bench_failure.h"
#include "dizov/undo/tile_packer.h"
#include "dizov/undo/undo.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_tile.h"

namespace {

using kelm::CImage32;
using kelm::CImage64;
using kelm::CTilePacker;
using Tile32 = kelm::CImageTile<CImage32, 128>;
using Tile64 = kelm::CImageTile<CImage64, 128>;

enum Kind { kNoisy = 0, kSmooth = 1, kFlat = 2 };

uint64_t Next(uint64_t& s) {
  s ^= s << 13;
  s ^= s >> 7;
  s ^= s << 17;
  return s;
}

template <class I>
uint8_t* Block(I& image, int c, int r) {
  return reinterpret_cast<uint8_t*>(image.TileAlloc(c, r)->Pixels());
}

template <class I>
void FillNoise(I& image, int c, int r, uint64_t& s) {
  uint8_t* b = Block(image, c, r);
  const size_t n = size_t(I::kRowBytes) * I::kTileSize;
  for (size_t k = 0; k < n; k += 8) {
    const uint64_t v = Next(s);
    std::memcpy(b + k, &v, 8);
  }
}

template <class I>
std::unique_ptr<I> MakeImage(int side, Kind kind) {
  auto image = std::make_unique<I>();
  image->Resize(side, side);
  uint64_t s = 0x9E3779B97F4A7C15ull;
  for (int r = 0; r < image->Rows(); ++r) {
    for (int c = 0; c < image->Columns(); ++c) {
      if (kind == kNoisy) {
        FillNoise(*image, c, r, s);
      } else if constexpr (!std::is_same_v<I, Tile32>) {
        continue;  // the 64-bit layer is measured noisy only
      } else if (kind == kSmooth) {
        auto* px = reinterpret_cast<kelm::TBpp32*>(Block(*image, c, r));
        for (int y = 0; y < 128; ++y) {
          for (int x = 0; x < 128; ++x) {
            const int gx = c * 128 + x, gy = r * 128 + y;
            px[y * 128 + x] = kelm::TBpp32{uint8_t(gx >> 4), uint8_t(gy >> 4),
                                          uint8_t((gx + gy) >> 5), 255};
          }
        }
      } else if ((c * 7 + r * 3) % 10 == 0) {
        FillNoise(*image, c, r, s);  // one cell in ten drawn, the rest one colour
      } else {
        image->SetTileColor(c, r, kelm::TBpp32{40, 80, 120, 255});
      }
    }
  }
  return image;
}

template <class I>
const I& Image(int side, Kind kind) {
  static std::unique_ptr<I> images[3];
  static int sides[3] = {};
  if (images[kind] == nullptr || sides[kind] != side) {
    images[kind] = MakeImage<I>(side, kind);
    sides[kind] = side;
  }
  return *images[kind];
}

// The allocated tiles' blocks, in grid order.
template <class I>
std::vector<const char*> Blocks(const I& image) {
  std::vector<const char*> out;
  for (int i = 0; i < image.Count(); ++i) {
    if (const auto* t = image.TileAt(i)) out.push_back(reinterpret_cast<const char*>(t->Pixels()));
  }
  return out;
}

constexpr size_t kBlock32 = 128 * 512;
constexpr size_t kBlock64 = 128 * 1024;

template <class I>
void Encode(benchmark::State& state, int side, Kind kind) {
  const I& image = Image<I>(side, kind);
  int64_t bytes = 0;
  for (auto _ : state) {
    CTilePacker<I> pack;
    pack.Encode(image, nullptr, true);
    bytes = pack.ByteCount();
    benchmark::DoNotOptimize(pack.Bytes());
  }
  state.counters["pack_MiB"] = double(bytes) / (1 << 20);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.Width()) * image.Height() *
                          int64_t(I::kRowBytes / 128));
}

// New pages from the system, given back at the end: malloc would hand a freed block of a few
// megabytes straight back (its mapping threshold grows with each freed mapping), warm.
class FreshPages {
 public:
  explicit FreshPages(size_t n) : n_(n) {
    void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    p_ = p == MAP_FAILED ? nullptr : static_cast<char*>(p);
  }
  ~FreshPages() {
    if (p_ != nullptr) munmap(p_, n_);
  }
  FreshPages(const FreshPages&) = delete;
  FreshPages& operator=(const FreshPages&) = delete;
  char* data() const { return p_; }

 private:
  char* p_ = nullptr;
  size_t n_ = 0;
};

// With fresh, the output goes to new pages each time, as a pack without a pool of kept blocks
// would: on virtual machines the first write to new memory costs far more than the compression.
template <class I>
void Compress(benchmark::State& state, int side, Kind kind, size_t block, bool fresh) {
  const I& image = Image<I>(side, kind);
  const std::vector<const char*> blocks = Blocks(image);
  const size_t stride = snappy::MaxCompressedLength(block);
  std::vector<char> warm(fresh ? 0 : blocks.size() * stride);
  velmio::bench::TLoopFailure failure(state);
  for (auto _ : state) {
    std::unique_ptr<FreshPages> own(fresh ? new FreshPages(blocks.size() * stride) : nullptr);
    char* out = fresh ? own->data() : warm.data();
    if (out == nullptr) {
      failure.Note("no memory");
      continue;
    }
    size_t at = 0;
    for (size_t k = 0; k < blocks.size(); ++k) {
      size_t n = 0;
      snappy::RawCompress(blocks[k], block, out + at, &n);
      at += n;
    }
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.Width()) * image.Height() *
                          int64_t(I::kRowBytes / 128));
}

void BM_PackEncode(benchmark::State& state) { Encode<Tile32>(state, 4096, Kind(state.range(0))); }
void BM_SnappyCompress(benchmark::State& state) {
  Compress<Tile32>(state, 4096, Kind(state.range(0)), kBlock32, false);
}
void BM_SnappyCompressFresh(benchmark::State& state) {
  Compress<Tile32>(state, 4096, Kind(state.range(0)), kBlock32, true);
}

void BM_PackDecode(benchmark::State& state) {
  const Tile32& image = Image<Tile32>(4096, Kind(state.range(0)));
  CTilePacker<Tile32> pack;
  pack.Encode(image, nullptr, true);
  Tile32 target;
  target.Resize(4096, 4096);
  pack.Decode(target);  // tiles made once; the loop measures the unpacking
  for (auto _ : state) benchmark::DoNotOptimize(pack.Decode(target));
  state.SetBytesProcessed(int64_t(state.iterations()) * 4096 * 4096 * 4);
}

void BM_SnappyUncompress(benchmark::State& state) {
  const Tile32& image = Image<Tile32>(4096, Kind(state.range(0)));
  const std::vector<const char*> blocks = Blocks(image);
  std::vector<std::string> packed(blocks.size());
  for (size_t k = 0; k < blocks.size(); ++k) {
    snappy::Compress(blocks[k], kBlock32, &packed[k]);
  }
  std::vector<char> out(blocks.size() * kBlock32);
  for (auto _ : state) {
    for (size_t k = 0; k < blocks.size(); ++k) {
      benchmark::DoNotOptimize(
          snappy::RawUncompress(packed[k].data(), packed[k].size(), out.data() + k * kBlock32));
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 4096 * 4096 * 4);
}

void BM_PackEncode64Big(benchmark::State& state) { Encode<Tile64>(state, 8192, kNoisy); }
void BM_SnappyCompress64Big(benchmark::State& state) {
  Compress<Tile64>(state, 8192, kNoisy, kBlock64, false);
}
void BM_SnappyCompressFresh64Big(benchmark::State& state) {
  Compress<Tile64>(state, 8192, kNoisy, kBlock64, true);
}

// Steps of the whole image, pushed the way a command records them.
template <class I>
void PushRect(benchmark::State& state, int side, Kind kind) {
  const I& image = Image<I>(side, kind);
  kelm::CDizovUndo ring(nullptr);
  for (auto _ : state) {
    ring.PushUndoRect(image, kelm::NRECT(0, 0, side, side), 0, "Fill");
    benchmark::DoNotOptimize(ring.NextUndo());
  }
  state.counters["held"] = ring.count;
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(side) * side *
                          int64_t(I::kRowBytes / 128));
}

void BM_PushUndoRect(benchmark::State& state) { PushRect<Tile32>(state, 4096, Kind(state.range(0))); }
void BM_PushUndoRect64Big(benchmark::State& state) { PushRect<Tile64>(state, 8192, kNoisy); }

void BM_UndoRectDecode(benchmark::State& state) {
  const Tile32& image = Image<Tile32>(4096, Kind(state.range(0)));
  kelm::CDizovUndo ring(nullptr);
  ring.PushUndoRect(image, kelm::NRECT(0, 0, 4096, 4096), 0, "Fill");
  const auto& pack = *ring.NextUndo()->pack32;
  Tile32 target;
  target.Resize(4096, 4096);
  pack.Decode(target);  // tiles made once; the loop measures the unpacking
  for (auto _ : state) benchmark::DoNotOptimize(pack.Decode(target));
  state.SetBytesProcessed(int64_t(state.iterations()) * 4096 * 4096 * 4);
}

}  // namespace

BENCHMARK(BM_PushUndoRect)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UndoRectDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PushUndoRect64Big)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PackEncode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnappyCompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnappyCompressFresh)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnappyUncompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackEncode64Big)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SnappyCompress64Big)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SnappyCompressFresh64Big)->Unit(benchmark::kMillisecond)->Iterations(3);

VELMIO_COMPARE("BM_PackEncode/0", "BM_SnappyCompress/0");
VELMIO_COMPARE("BM_PackEncode/1", "BM_SnappyCompress/1");
VELMIO_COMPARE("BM_PackEncode/2", "BM_SnappyCompress/2");
VELMIO_COMPARE("BM_PackEncode/0", "BM_SnappyCompressFresh/0");
VELMIO_COMPARE("BM_PackEncode/1", "BM_SnappyCompressFresh/1");
VELMIO_COMPARE("BM_PackEncode/2", "BM_SnappyCompressFresh/2");
VELMIO_COMPARE("BM_PackDecode/0", "BM_SnappyUncompress/0");
VELMIO_COMPARE("BM_PackDecode/1", "BM_SnappyUncompress/1");
VELMIO_COMPARE("BM_PackDecode/2", "BM_SnappyUncompress/2");
VELMIO_COMPARE("BM_PackEncode64Big/iterations:3", "BM_SnappyCompress64Big/iterations:3");
VELMIO_COMPARE("BM_PackEncode64Big/iterations:3", "BM_SnappyCompressFresh64Big/iterations:3");
VELMIO_COMPARE("BM_PushUndoRect/0", "BM_SnappyCompressFresh/0");
VELMIO_COMPARE("BM_PushUndoRect/1", "BM_SnappyCompressFresh/1");
VELMIO_COMPARE("BM_PushUndoRect/2", "BM_SnappyCompressFresh/2");
VELMIO_COMPARE("BM_PushUndoRect/0", "BM_SnappyCompress/0");
VELMIO_COMPARE("BM_PushUndoRect/1", "BM_SnappyCompress/1");
VELMIO_COMPARE("BM_PushUndoRect/2", "BM_SnappyCompress/2");
VELMIO_COMPARE("BM_UndoRectDecode/0", "BM_SnappyUncompress/0");
VELMIO_COMPARE("BM_UndoRectDecode/1", "BM_SnappyUncompress/1");
VELMIO_COMPARE("BM_UndoRectDecode/2", "BM_SnappyUncompress/2");
VELMIO_COMPARE("BM_PushUndoRect64Big/iterations:3", "BM_SnappyCompressFresh64Big/iterations:3");
