#include "kelm/pixel/mask_grow.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include <emmintrin.h>

#include "kelm/base/run.h"
#include "kelm/base/target_clones.h"
#include "kelm/image/math_circle.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/pixel/blt_rect.h"

namespace kelm {

namespace {

constexpr int kGrowTile = 128;

template <class Mask>
constexpr bool kIsBit = std::is_same_v<Mask, CMaskTile1>;

// The full value and the bytes of one tile row.
template <class Mask>
constexpr uint8_t kFull = kIsBit<Mask> ? 1 : 255;
template <class Mask>
constexpr int kRowBytes = kIsBit<Mask> ? kGrowTile / 8 : kGrowTile;

enum class Family { kNeutral, kErode, kGrow };

// What a position outside the image reads as: neutral for the edge-neutral minimum, 0 else.
template <class Mask>
constexpr uint8_t PadValue(Family f) {
  return f == Family::kNeutral ? kFull<Mask> : 0;
}

template <class Mask>
uint8_t* TileRow(Mask* m, int c, int r, int y) {
  auto* t = m->Tile(c, r);
  return reinterpret_cast<uint8_t*>(t->Pixels()) + ptrdiff_t{y} * t->BytesPerRow();
}
template <class Mask>
const uint8_t* TileRow(const Mask& m, int c, int r, int y) {
  const auto* t = m.Tile(c, r);
  if (t == nullptr) return nullptr;
  return reinterpret_cast<const uint8_t*>(t->Pixels()) + ptrdiff_t{y} * t->BytesPerRow();
}

typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint8_t U8x64 __attribute__((vector_size(64)));

// d[i] = op(a[i], b[i]) for i < n; d may be a, and b may lie ahead of a in the same buffer:
// each block is loaded whole before it is stored.
template <class Op>
[[gnu::always_inline]] inline void CombineBody(uint8_t* d, const uint8_t* a, const uint8_t* b,
                                               size_t n) {
  size_t i = 0;
  for (; i + 64 <= n; i += 64) {
    U8x64 x, y;
    std::memcpy(&x, a + i, 64);
    std::memcpy(&y, b + i, 64);
    Op::ApplyInPlace(x, y);
    std::memcpy(d + i, &x, 64);
  }
  for (; i + 16 <= n; i += 16) {
    U8x16 x, y;
    std::memcpy(&x, a + i, 16);
    std::memcpy(&y, b + i, 16);
    const U8x16 z = Op::Apply(x, y);
    std::memcpy(d + i, &z, 16);
  }
  for (; i < n; ++i) d[i] = Op::Apply(a[i], b[i]);
}

// The extreme over every window of k consecutive lines of w bytes (van Herk, Gil-Werman): the
// lines are cut into blocks of k from line 0, and the window starting at line i is the suffix of
// i's block from i on with the prefix of the next block up to i + k - 1 (or i's whole block when
// i starts one). Three sweeps whatever k, reading the n + k - 1 lines where they lie; out[i]
// receives window i, and prefix and suffix have room for n + k - 1 lines each.
template <class Op>
[[gnu::always_inline]] inline void BlockWindowBody(const uint8_t* const* lines, size_t n, size_t k,
                                                   size_t w, uint8_t* const* out, uint8_t* prefix,
                                                   uint8_t* suffix) {
  const size_t total = n + k - 1;
  for (size_t b = 0; b < n; b += k) {
    const size_t e = std::min(b + k, total) - 1;
    std::memcpy(suffix + e * w, lines[e], w);
    for (size_t j = e; j-- > b;) CombineBody<Op>(suffix + j * w, lines[j], suffix + (j + 1) * w, w);
  }
  for (size_t j = 0; j < total; ++j) {
    if (j % k == 0) {
      std::memcpy(prefix + j * w, lines[j], w);
    } else {
      CombineBody<Op>(prefix + j * w, prefix + (j - 1) * w, lines[j], w);
    }
  }
  for (size_t i = 0; i < n; ++i) CombineBody<Op>(out[i], suffix + i * w, prefix + (i + k - 1) * w, w);
}

// Per-pixel extremes, one byte and 16 or 64 bytes at a time; on packed 1-bit bytes the bitwise
// forms are the per-pixel ones. Row and Blocks take the widest vector unit the processor has.
#define KELM_GROW_OP(Name, scalar, vector)                                                  \
  struct Name {                                                                             \
    static uint8_t Apply(uint8_t a, uint8_t b) { return scalar; }                           \
    static U8x16 Apply(U8x16 a, U8x16 b) { return vector; }                                 \
    /* x = op(x, y); by reference, as 64-byte vectors are not passed by value */          \
    static void ApplyInPlace(U8x64& a, const U8x64& b) { a = vector; }                      \
    static void Row(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t n);              \
    static void Blocks(const uint8_t* const* lines, size_t n, size_t k, size_t w,           \
                       uint8_t* const* out, uint8_t* prefix, uint8_t* suffix);              \
  };                                                                                        \
  VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")                                 \
  void Name::Row(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t n) {                \
    CombineBody<Name>(d, a, b, n);                                                          \
  }                                                                                         \
  VELMIO_TARGET_CLONES("arch=x86-64-v4", "avx2", "default")                                 \
  void Name::Blocks(const uint8_t* const* lines, size_t n, size_t k, size_t w,              \
                    uint8_t* const* out, uint8_t* prefix, uint8_t* suffix) {                \
    BlockWindowBody<Name>(lines, n, k, w, out, prefix, suffix);                             \
  }
KELM_GROW_OP(OpMin, a < b ? a : b, a < b ? a : b)
KELM_GROW_OP(OpMax, a > b ? a : b, a > b ? a : b)
KELM_GROW_OP(OpAnd, a & b, a & b)
KELM_GROW_OP(OpOr, a | b, a | b)
#undef KELM_GROW_OP

template <class Op>
void Combine(uint8_t* d, const uint8_t* a, const uint8_t* b, size_t n) {
  Op::Row(d, a, b, n);
}

// The extreme over every window of k = 2r + 1 consecutive lines of `width` bytes each: line i
// of out is the extreme of lines i .. i + 2r of in, which holds n + 2r lines and is used as
// scratch. Windows double in place (1, 2, 4, ... lines) and the binary digits of k are
// gathered into out, so each pass is one vector sweep and the work grows with log k.
template <class Op>
void WindowExtreme(uint8_t* in, int n, int r, int width, uint8_t* out) {
  const size_t w = size_t(width);
  size_t valid = size_t(n) + 2 * size_t(r);  // lines of in that hold windows of `span` lines
  size_t span = 1, gathered = 0;
  for (uint32_t bits = 2 * uint32_t(r) + 1; bits != 0; bits >>= 1) {
    if ((bits & 1) != 0) {
      const uint8_t* part = in + gathered * w;
      if (gathered == 0) {
        std::memcpy(out, part, size_t(n) * w);
      } else {
        Combine<Op>(out, out, part, size_t(n) * w);
      }
      gathered += span;
    }
    if (bits > 1) {
      valid -= span;
      Combine<Op>(in, in, in + span * w, valid * w);
      span *= 2;
    }
  }
}

// Pixels x0 .. x0 + len - 1 of row y (inside the image) as one byte each (0 or 1 for 1-bit
// masks); positions outside the image read pad.
template <class Mask, class Out>
void GatherRow(const Mask& src, int y, int64_t x0, int len, uint8_t pad, Out* out) {
  const int64_t end = x0 + len;
  const int64_t width = src.Width();
  const int row = y / kGrowTile, ty = y % kGrowTile;
  int64_t x = x0;
  while (x < end) {
    Out* o = out + (x - x0);
    if (x < 0) {
      const int64_t n = std::min<int64_t>(end, 0) - x;
      std::fill_n(o, n, Out(pad));
      x += n;
      continue;
    }
    if (x >= width) {
      std::fill_n(o, end - x, Out(pad));
      break;
    }
    const int c = int(x / kGrowTile);
    const int64_t n = std::min({int64_t(c + 1) * kGrowTile, width, end}) - x;
    const int tx = int(x % kGrowTile);
    const uint8_t* s = TileRow(src, c, row, ty);
    if (s == nullptr) {
      std::fill_n(o, n, Out(src.Color(c, row).v & (kIsBit<Mask> ? 1 : 0xFF)));
    } else if constexpr (kIsBit<Mask>) {
      for (int64_t i = 0; i < n; ++i) o[i] = Out((s[(tx + i) >> 3] >> ((tx + i) & 7)) & 1);
    } else {
      std::copy_n(s + tx, n, o);
    }
    x += n;
  }
}

// A tile row's bytes of every value: what a flat cell's rows read as.
const uint8_t* FlatRow(uint8_t v) {
  static const std::array<std::array<uint8_t, kGrowTile>, 256> rows = [] {
    std::array<std::array<uint8_t, kGrowTile>, 256> f{};
    for (size_t i = 0; i < f.size(); ++i) f[i].fill(uint8_t(i));
    return f;
  }();
  return rows[v].data();
}

// Row y of tile column c as packed tile-row bytes, where they lie: the tile's row, or a row of
// the flat colour; rows outside the image are pad. The bytes are GatherTileRow's.
template <class Mask>
const uint8_t* TileRowBytes(const Mask& src, int c, int64_t y, uint8_t pad) {
  if (y < 0 || y >= src.Height()) return FlatRow(kIsBit<Mask> ? (pad != 0 ? 0xFF : 0) : pad);
  const int row = int(y / kGrowTile);
  if (const uint8_t* s = TileRow(src, c, row, int(y % kGrowTile))) return s;
  const uint8_t v = src.Color(c, row).v;
  return FlatRow(kIsBit<Mask> ? ((v & 1) != 0 ? 0xFF : 0) : v);
}

// Row y of tile column c as packed tile-row bytes; rows outside the image are pad.
template <class Mask>
void GatherTileRow(const Mask& src, int c, int64_t y, uint8_t pad, uint8_t* out) {
  constexpr int kBytes = kRowBytes<Mask>;
  if (y < 0 || y >= src.Height()) {
    std::memset(out, kIsBit<Mask> ? (pad != 0 ? 0xFF : 0) : pad, kBytes);
    return;
  }
  const int row = int(y / kGrowTile);
  if (const uint8_t* s = TileRow(src, c, row, int(y % kGrowTile))) {
    std::memcpy(out, s, kBytes);
  } else {
    const uint8_t v = src.Color(c, row).v;
    std::memset(out, kIsBit<Mask> ? ((v & 1) != 0 ? 0xFF : 0) : v, kBytes);
  }
}

// The first n pixels of a packed destination tile row; later bits keep their values.
template <class Mask>
void StoreRow(uint8_t* dst, const uint8_t* values, int n) {
  if constexpr (kIsBit<Mask>) {
    for (int byte = 0; byte * 8 < n; ++byte) {
      const int bits = std::min(8, n - byte * 8);
      uint8_t v = 0;
      for (int b = 0; b < bits; ++b) v = uint8_t(v | ((values[byte * 8 + b] & 1) << b));
      const uint8_t keep = bits == 8 ? 0 : uint8_t(0xFF << bits);
      dst[byte] = uint8_t((dst[byte] & keep) | v);
    }
  } else {
    std::memcpy(dst, values, size_t(n));
  }
}

template <class Mask>
void StorePackedRow(uint8_t* dst, const uint8_t* packed, int n) {
  if constexpr (kIsBit<Mask>) {
    const int full = n / 8;
    std::memcpy(dst, packed, size_t(full));
    if (const int bits = n % 8) {
      const uint8_t m = uint8_t((1u << bits) - 1);
      dst[full] = uint8_t((dst[full] & ~m) | (packed[full] & m));
    }
  } else {
    std::memcpy(dst, packed, size_t(n));
  }
}

// Working memory of the calling thread, kept across the tiles it computes; a vertical job that
// works out horizontal rows holds slots 0 (those rows' sweeps) and 1 (the rows) at once.
uint8_t* Scratch(size_t bytes, int slot = 0) {
  thread_local std::vector<uint8_t> buffers[2];
  std::vector<uint8_t>& buffer = buffers[slot];
  if (buffer.size() < bytes) buffer.resize(bytes);
  return buffer.data();
}

// Rows of tile (tx, ty) of an 8-bit mask with r <= one tile of its neighbours' pixels on either
// side, as GatherRow gives them: the three cells are looked up once for all the tile's rows.
template <class Mask>
class NeighbourRows {
 public:
  NeighbourRows(const Mask& src, int tx, int ty, int r, uint8_t pad) : r_(r), pad_(pad) {
    const int64_t x0 = int64_t(tx) * kGrowTile;
    n_ = int(std::min<int64_t>(kGrowTile, src.Width() - x0));
    right_ = int(std::clamp<int64_t>(src.Width() - x0 - kGrowTile, 0, r));
    for (int k = 0; k < 3; ++k) {
      const int c = tx - 1 + k;
      const bool inside = c >= 0 && (k != 2 || right_ > 0);
      cells_[k] = inside ? CellOf(src, c, ty) : Cell{nullptr, 0, pad};
    }
  }
  void Gather(int i, uint8_t* out) const {
    Piece(cells_[0], i, kGrowTile - r_, r_, out);
    Piece(cells_[1], i, 0, n_, out + r_);
    Piece(cells_[2], i, 0, right_, out + r_ + n_);
    std::memset(out + r_ + n_ + right_, pad_, size_t(r_ - right_));
  }

 private:
  struct Cell {
    const uint8_t* pixels;  // null: flat
    ptrdiff_t stride;
    uint8_t flat;
  };
  static Cell CellOf(const Mask& src, int c, int ty) {
    if (const auto* t = src.Tile(c, ty)) {
      return {reinterpret_cast<const uint8_t*>(t->Pixels()), ptrdiff_t(t->BytesPerRow()), 0};
    }
    return {nullptr, 0, src.Color(c, ty).v};
  }
  static void Piece(const Cell& cell, int i, int x, int len, uint8_t* out) {
    if (cell.pixels == nullptr) {
      std::memset(out, cell.flat, size_t(len));
    } else if (len == kGrowTile) {
      std::memcpy(out, cell.pixels + i * cell.stride, kGrowTile);
    } else {
      std::memcpy(out, cell.pixels + i * cell.stride + x, size_t(len));
    }
  }
  int r_;
  uint8_t pad_;
  int n_ = 0;
  int right_ = 0;
  Cell cells_[3];
};

// Rows first .. first + count - 1 of tile (tx, ty) along rows, into rowOut(i) for row i: each
// in-image pixel becomes the extreme of the window of its row.
template <class Mask, Family F, class RowOut>
void HorizontalRows(int tx, int ty, int first, int count, const Mask* src, int r, RowOut&& rowOut) {
  using Op = std::conditional_t<F == Family::kGrow, OpMax, OpMin>;
  const int64_t s = int64_t(tx) * kGrowTile;
  const int n = int(std::min<int64_t>(kGrowTile, src->Width() - s));
  const int rows = first + count;
  if (n <= 0 || count <= 0) return;
  const int len = n + 2 * r;
  // A batch of rows lies side by side, len bytes each, and one window sweep takes them all: the
  // window of a pixel inside the image ends within its own row's bytes. Batches stay near 32 KiB.
  const int batch = int(std::clamp<int64_t>((int64_t(1) << 15) / len, 1, count));
  const size_t bytes = size_t(len) * size_t(batch);
  uint8_t* in = Scratch(2 * bytes);
  uint8_t* out = in + bytes;
  const uint8_t pad = PadValue<Mask>(F);
  for (int i0 = first; i0 < rows; i0 += batch) {
    const int m = std::min(batch, rows - i0);
    if constexpr (!kIsBit<Mask>) {
      if (r <= kGrowTile) {
        const NeighbourRows<Mask> rows3(*src, tx, ty, r, pad);
        for (int i = 0; i < m; ++i) rows3.Gather(i0 + i, in + size_t(i) * size_t(len));
      }
    }
    if (kIsBit<Mask> || r > kGrowTile) {
      for (int i = 0; i < m; ++i) {
        GatherRow(*src, ty * kGrowTile + i0 + i, s - r, len, pad, in + size_t(i) * size_t(len));
      }
    }
    WindowExtreme<Op>(in, int(size_t(len) * size_t(m) - 2 * size_t(r)), r, 1, out);
    for (int i = 0; i < m; ++i) StoreRow<Mask>(rowOut(i0 + i), out + size_t(i) * size_t(len), n);
  }
}

// The destination tile (tx, ty) along rows.
template <class Mask, Family F>
void HorizontalTile(int tx, int ty, const Mask* src, Mask* dst, int r) {
  const int rows = int(std::min<int64_t>(kGrowTile, src->Height() - int64_t(ty) * kGrowTile));
  if (rows <= 0 || dst->Tile(tx, ty) == nullptr) return;
  HorizontalRows<Mask, F>(tx, ty, 0, rows, src, r, [&](int i) { return TileRow(dst, tx, ty, i); });
}

// Rows s - r .. s + n - 1 + r of tile column tx of p.src as packed tile-row bytes, where they
// lie; rows of deferred cells are worked out into `band` (room for every row) by the horizontal
// pass p names: the bytes TileRowBytes would give had that pass made and written those tiles.
template <class Mask, Family F>
void SourceLines(const CMaskPassParam<Mask>& p, int64_t s, int n, int r, uint8_t pad,
                 const uint8_t** lines, uint8_t* band) {
  constexpr int kBytes = kRowBytes<Mask>;
  const Mask& src = *p.src;
  const int len = n + 2 * r;
  for (int j = 0; j < len; ++j) lines[j] = TileRowBytes(src, p.tx, s - r + j, pad);
  if (p.deferred == nullptr) return;
  const int64_t y0 = std::max<int64_t>(s - r, 0);
  const int64_t y1 = std::min<int64_t>(s + n + r, src.Height());
  for (int64_t y = y0; y < y1;) {
    const int cy = int(y / kGrowTile);
    const int64_t end = std::min<int64_t>(int64_t(cy + 1) * kGrowTile, y1);
    if (p.deferred[src.CellIndex(p.tx, cy)] != 0) {
      const int64_t top = int64_t(cy) * kGrowTile;
      HorizontalRows<Mask, F>(p.tx, cy, int(y - top), int(end - y), p.hSrc, p.hRadius, [&](int i) {
        const int64_t j = top + i - (s - r);
        lines[j] = band + size_t(j) * kBytes;
        return band + size_t(j) * kBytes;
      });
    }
    y = end;
  }
}

// The destination tile (tx, ty) along columns, a whole tile row at a time.
template <class Mask, Family F>
void VerticalTile(const CMaskPassParam<Mask>& p) {
  const int tx = p.tx, ty = p.ty, r = p.radius;
  const Mask* src = p.src;
  Mask* dst = p.dst;
  using Op = std::conditional_t<kIsBit<Mask>, std::conditional_t<F == Family::kGrow, OpOr, OpAnd>,
                                std::conditional_t<F == Family::kGrow, OpMax, OpMin>>;
  constexpr int kBytes = kRowBytes<Mask>;
  const int64_t s = int64_t(ty) * kGrowTile;
  const int n = int(std::min<int64_t>(kGrowTile, src->Height() - s));
  const int columns = int(std::min<int64_t>(kGrowTile, src->Width() - int64_t(tx) * kGrowTile));
  if (n <= 0 || columns <= 0 || dst->Tile(tx, ty) == nullptr) return;
  const int len = n + 2 * r;
  const uint8_t pad = PadValue<Mask>(F);
  // Doubling windows take about log2(k) + popcount(k) sweeps, the blocks three; the blocks read
  // the source rows in place and write whole destination rows straight into the tile.
  const uint32_t k = 2 * uint32_t(r) + 1;
  if (std::bit_width(k) + std::popcount(k) > 5) {
    thread_local std::vector<const uint8_t*> lines;
    thread_local std::vector<uint8_t*> outs;
    lines.resize(size_t(len));
    outs.resize(size_t(n));
    // Before slot 0 is taken below: working out deferred rows uses it too.
    SourceLines<Mask, F>(p, s, n, r, pad, lines.data(),
                         p.deferred != nullptr ? Scratch(size_t(len) * kBytes, 1) : nullptr);
    uint8_t* prefix = Scratch(3 * size_t(len) * kBytes);
    uint8_t* suffix = prefix + size_t(len) * kBytes;
    uint8_t* out = suffix + size_t(len) * kBytes;
    for (int i = 0; i < n; ++i) {
      outs[size_t(i)] = columns == kGrowTile ? TileRow(dst, tx, ty, i) : out + size_t(i) * kBytes;
    }
    Op::Blocks(lines.data(), size_t(n), k, kBytes, outs.data(), prefix, suffix);
    if (columns == kGrowTile) return;
    for (int i = 0; i < n; ++i) StorePackedRow<Mask>(TileRow(dst, tx, ty, i), out + size_t(i) * kBytes, columns);
    return;
  }
  uint8_t* in = Scratch(size_t(len) * kBytes + size_t(n) * kBytes, 1);
  uint8_t* out = in + size_t(len) * kBytes;
  if (p.deferred != nullptr) {
    // The lines are worked out in place; those that lie elsewhere are copied in.
    thread_local std::vector<const uint8_t*> lines;
    lines.resize(size_t(len));
    SourceLines<Mask, F>(p, s, n, r, pad, lines.data(), in);
    for (int j = 0; j < len; ++j) {
      uint8_t* line = in + size_t(j) * kBytes;
      if (lines[size_t(j)] != line) std::memcpy(line, lines[size_t(j)], kBytes);
    }
  } else {
    for (int j = 0; j < len; ++j) GatherTileRow(*src, tx, s - r + j, pad, in + size_t(j) * kBytes);
  }
  WindowExtreme<Op>(in, n, r, kBytes, out);
  for (int i = 0; i < n; ++i) StorePackedRow<Mask>(TileRow(dst, tx, ty, i), out + size_t(i) * kBytes, columns);
}

template <class Mask, Family F>
void RunTile(const CMaskPassParam<Mask>& p) {
  if (p.horizontal) {
    HorizontalTile<Mask, F>(p.tx, p.ty, p.src, p.dst, p.radius);
  } else {
    VerticalTile<Mask, F>(p);
  }
}

// A run of consecutive job records handed to one runner job: starting a thread per tile would
// cost more than many tiles' work.
template <class Mask>
struct PassChunk {
  TRunFunc func = nullptr;
  CMaskPassParam<Mask>* first = nullptr;
  size_t count = 0;
};

template <class Mask>
void ChunkFunc(void* job) {
  int threadIndex = 0, threadNum = 0, jobCode = 0;
  auto* chunk = static_cast<PassChunk<Mask>*>(GetParallelFuncParam(job, threadIndex, threadNum, jobCode));
  for (size_t i = 0; i < chunk->count; ++i) {
    NRunJob one{threadIndex, threadNum, jobCode, chunk->first + i};
    chunk->func(&one);
  }
}

// Radii that change nothing further are cut to a size the buffers can hold.
int ClampRadius(int r, int width, int height) {
  const int64_t cap = int64_t(width) + height;
  return int(std::clamp<int64_t>(r, 0, std::max<int64_t>(cap, 0)));
}

// The tile of a cleared cell of dst that a pass job will overwrite whole, made without filling
// it: the cell takes the colour and the change count that copying cell (c, r) of copyOf (none:
// the cleared cell) and then making its tile would give it. A deferred cell of copyOf counts as
// its tile.
template <class Mask>
bool AllocForOverwrite(Mask* dst, int c, int r, const Mask* copyOf, bool deferred = false) {
  const int i = dst->CellIndex(c, r);
  if (i < 0) return false;
  const uint64_t before = dst->Counter(i).count;
  uint64_t changes = 1;  // making the tile
  if (copyOf != nullptr) {
    const auto v = copyOf->Color(c, r);
    // A copied tile counts its allocation and its copy; a flat colour its change only.
    if (deferred || copyOf->Tile(c, r) != nullptr) {
      changes += 2;
    } else if (!(v == dst->Color(c, r))) {
      changes += 1;
    }
    dst->SetTileColor(c, r, v);
  }
  if (dst->TileAllocForOverwrite(c, r) == nullptr) return false;
  if (!dst->NoCount()) dst->Counter(i).count = before + changes;
  return true;
}

// One pass: dst becomes src's extreme along the axis. The calling thread decides which
// destination tiles can differ from their start (a copy of src for the shrinks, empty for the
// grow), creates them and hands one job per such tile to the runner. With `defer`, a horizontal
// pass leaves the cells of its whole tiles as they are and marks them there (by cell index): a
// vertical pass given them in `fused` counts them as tiles and works out their rows.
template <class Mask, Family F, class Thread>
bool Pass(const Mask* src, Mask* dst, int r, bool horizontal, TProgressCallback callback,
          const CMaskPassParam<Mask>& fused = {}, std::vector<uint8_t>* defer = nullptr) {
  if (src == nullptr || dst == nullptr || src == dst) return false;
  if (!dst->Resize(src->Width(), src->Height())) return false;
  if (defer != nullptr) defer->assign(size_t(dst->Columns()) * size_t(dst->Rows()), 0);
  r = ClampRadius(r, src->Width(), src->Height());
  const int columns = src->Columns(), rows = src->Rows();
  const int cells = horizontal ? columns : rows;
  const int64_t size = horizontal ? src->Width() : src->Height();
  std::vector<CMaskPassParam<Mask>> params;
  for (int ty = 0; ty < rows; ++ty) {
    for (int tx = 0; tx < columns; ++tx) {
      // A tile the job writes whole (every pixel in the image) needs neither the copy of src
      // nor the fill with the flat colour that the others get; the cell ends with the same
      // colour and tile and counts the same changes.
      const bool whole = int64_t(tx + 1) * kGrowTile <= src->Width() &&
                         int64_t(ty + 1) * kGrowTile <= src->Height();
      // The positions the windows of this tile's in-image pixels reach along the axis.
      const int a = horizontal ? tx : ty;
      const int64_t lo = int64_t(a) * kGrowTile - r;
      const int64_t hi = std::min<int64_t>(int64_t(a) * kGrowTile + kGrowTile - 1, size - 1) + r;
      const int c0 = int(std::max<int64_t>(lo, 0) / kGrowTile);
      const int c1 = int(std::min<int64_t>(hi / kGrowTile, cells - 1));
      const auto first = horizontal ? src->Color(c0, ty) : src->Color(tx, c0);
      bool uniform = true;
      for (int c = c0; c <= c1 && uniform; ++c) {
        const int cx = horizontal ? c : tx, cy = horizontal ? ty : c;
        uniform = src->Tile(cx, cy) == nullptr && src->Color(cx, cy) == first &&
                  (fused.deferred == nullptr || fused.deferred[src->CellIndex(cx, cy)] == 0);
      }
      // Outside positions read 0 in the eroding shrink: a window reaching them is not uniform.
      if (F == Family::kErode && uniform && first.v != 0 && (lo < 0 || hi >= size)) {
        uniform = false;
      }
      if (uniform) {
        // Every window holds only `first` (and, for the grow, perhaps zeros outside).
        if (F == Family::kGrow) {
          dst->SetTileColor(tx, ty, first);
        } else {
          dst->CopyTile(tx, ty, *src);
        }
        continue;
      }
      if (whole && defer != nullptr) {
        // The cell's colour is still the one its tile would have; its counter is not kept.
        if (F != Family::kGrow) dst->SetTileColor(tx, ty, src->Color(tx, ty));
        (*defer)[size_t(dst->CellIndex(tx, ty))] = 1;
        continue;
      }
      bool made = false;
      if (whole) {
        made = AllocForOverwrite(dst, tx, ty, F == Family::kGrow ? nullptr : src,
                                 fused.deferred != nullptr && fused.deferred[src->CellIndex(tx, ty)] != 0);
      } else {
        if (F != Family::kGrow) dst->CopyTile(tx, ty, *src);
        made = dst->TileAlloc(tx, ty) != nullptr;
      }
      if (!made) continue;
      params.push_back(CMaskPassParam<Mask>{horizontal, src, dst, tx, ty, r, fused.hSrc,
                                            fused.deferred, fused.hRadius});
    }
  }
  if (params.empty()) return true;
  const size_t t = size_t(NMaxThread());
  const size_t chunkCount = std::min(params.size(), NMultiThread() ? t * 4 : size_t(16));
  std::vector<PassChunk<Mask>> chunks(chunkCount);
  std::vector<void*> list;
  for (size_t i = 0; i < chunkCount; ++i) {
    const size_t b = params.size() * i / chunkCount, e = params.size() * (i + 1) / chunkCount;
    chunks[i] = PassChunk<Mask>{&Thread::Func, params.data() + b, e - b};
    list.push_back(&chunks[i]);
  }
  NRunInfo info(&ChunkFunc<Mask>, callback);
  NRun(&info, list);
  return info.status != 1;
}

// dst's cells become copies of src's (sizes equal), cell for cell.
template <class Mask>
void CopyCells(Mask* dst, const Mask& src) {
  dst->Resize(src.Width(), src.Height());
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) dst->CopyTile(c, r, src);
  }
}

// dst's cells become src's (sizes equal), as CopyCells leaves them, changes counted alike; the
// tiles move instead of being copied, so src is left with flat cells.
template <class Mask>
void MoveCells(Mask* dst, Mask& src) {
  dst->Resize(src.Width(), src.Height());
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      if (src.Tile(c, r) == nullptr) {
        dst->CopyTile(c, r, src);
        continue;
      }
      // The swap counts one change; a copy counts two (allocation and copy).
      dst->SwapTile(c, r, src, c, r);
      if (!dst->NoCount()) ++dst->Counter(dst->CellIndex(c, r)).count;
    }
  }
}

// Radii up to which the vertical pass works out the horizontal pass's rows itself.
constexpr int kFuseRadius = 32;

// The horizontal then the vertical pass into temporaries; the mask changes only when both
// completed. Up to kFuseRadius the horizontal result's whole tiles are never made: each
// vertical job works out the rows it reads (its tile's and r more above and below) from the
// mask, and the vertical pass takes those cells for the tiles they would be, so it decides and
// writes its cells as before.
template <class Mask, Family F, class Thread>
bool TwoPass(Mask* mask, int r, TProgressCallback callback) {
  if (mask == nullptr) return false;
  Mask a, b;
  const int hRadius = ClampRadius(r, mask->Width(), mask->Height());
  std::vector<uint8_t> deferred;
  std::vector<uint8_t>* defer = hRadius <= kFuseRadius ? &deferred : nullptr;
  if (!Pass<Mask, F, Thread>(mask, &a, r, true, callback, {}, defer)) return false;
  CMaskPassParam<Mask> fused;
  if (defer != nullptr) {
    fused.hSrc = mask;
    fused.deferred = deferred.data();
    fused.hRadius = hRadius;
  }
  if (!Pass<Mask, F, Thread>(&a, &b, r, false, callback, fused)) return false;
  a.Free();
  MoveCells(mask, b);
  return true;
}

template <class Mask>
void OptimizeAll(Mask* m) {
  for (int r = 0; r < m->Rows(); ++r) {
    for (int c = 0; c < m->Columns(); ++c) m->OptimizeTile(c, r, true);
  }
}

template <class Mask>
void Blend(Mask* dst, Mask& src, TBltType type) {
  CBltInfo<typename Mask::PixelType> info;
  info.type = type;
  BltRect(&info, *dst, 0, 0, src, 0, 0, src.Width(), src.Height());
}

template <class Mask>
int32_t Read(const Mask& m, int x, int y) {
  return m.PixelGet(x, y).v;
}

// dst becomes the larger of dst and src pixel by pixel (sizes equal), what the raise-only blit
// does at full opacity, cell by cell: flat cells stay flat and meet in one comparison.
template <class Mask>
void MergeMax(Mask* dst, const Mask& src) {
  using Op = std::conditional_t<kIsBit<Mask>, OpOr, OpMax>;
  using P = typename Mask::PixelType;
  constexpr size_t kBytes = size_t(kRowBytes<Mask>) * kGrowTile;
  for (int r = 0; r < src.Rows(); ++r) {
    for (int c = 0; c < src.Columns(); ++c) {
      const auto* st = src.Tile(c, r);
      const P sv = src.Color(c, r);
      if (st == nullptr) {
        if (sv.v == 0) continue;
        if (dst->Tile(c, r) == nullptr) {
          const P dv = dst->Color(c, r);
          dst->SetTileColor(c, r, P{uint8_t(Op::Apply(dv.v, sv.v))});
          continue;
        }
      }
      auto* dt = dst->TileAlloc(c, r);
      if (dt == nullptr) continue;
      uint8_t* d = reinterpret_cast<uint8_t*>(dt->Pixels());
      if (st != nullptr) {
        Combine<Op>(d, d, reinterpret_cast<const uint8_t*>(st->Pixels()), kBytes);
      } else {
        uint8_t fill[kBytes];
        std::memset(fill, kIsBit<Mask> ? ((sv.v & 1) != 0 ? 0xFF : 0) : sv.v, kBytes);
        Combine<Op>(d, d, fill, kBytes);
      }
    }
  }
}

// n pixels (x .. x + n - 1, y) of a mask, 0 outside.
template <class Mask>
void ReadRun(const Mask& m, int x, int y, int n, int32_t* out) {
  if (y < 0 || y >= m.Height()) {
    std::fill_n(out, n, 0);
  } else {
    GatherRow(m, y, x, n, 0, out);
  }
}

// The rows y - r .. y + r of a mask around the row being sampled, one byte a pixel with r
// columns of 0 on either side, so that the disc sampler reads pixels by index. Each image row is
// unpacked once per scan.
template <class Mask>
class RowWindow {
 public:
  // Whether the window of radius r over the mask stays within a modest buffer.
  static bool Fits(const Mask& m, int r) {
    return (int64_t(m.Width()) + 2 * r) * (2 * int64_t(r) + 1) <= (int64_t(1) << 26);
  }
  RowWindow(const Mask& m, int r)
      : mask_(m), r_(r), stride_(size_t(m.Width()) + 2 * size_t(r)), count_(2 * r + 1),
        buffer_(stride_ * size_t(count_)), loaded_(size_t(count_), INT64_MIN) {}

  // Loads the rows the disc centred on row y reads.
  void Center(int y) {
    for (int64_t yy = int64_t(y) - r_; yy <= int64_t(y) + r_; ++yy) {
      const size_t slot = size_t(((yy % count_) + count_) % count_);
      if (loaded_[slot] == yy) continue;
      loaded_[slot] = yy;
      uint8_t* row = buffer_.data() + slot * stride_;
      if (yy < 0 || yy >= mask_.Height()) {
        std::memset(row, 0, stride_);
      } else {
        GatherRow(mask_, int(yy), -int64_t(r_), int(stride_), 0, row);
      }
    }
  }
  // Pixel (x, yy) for |x - column| and |yy - centre| within r of a pixel inside the image.
  const uint8_t* At(int x, int yy) const {
    const size_t slot = size_t(((int64_t(yy) % count_) + count_) % count_);
    return buffer_.data() + slot * stride_ + (int64_t(x) + r_);
  }

 private:
  const Mask& mask_;
  int r_;
  size_t stride_;
  int count_;
  std::vector<uint8_t> buffer_;
  std::vector<int64_t> loaded_;
};

template <class Mask>
int32_t Read(const RowWindow<Mask>& w, int x, int y) {
  return *w.At(x, y);
}
template <class Mask>
void ReadRun(const RowWindow<Mask>& w, int x, int y, int n, int32_t* out) {
  const uint8_t* p = w.At(x, y);
  for (int i = 0; i < n; ++i) out[i] = p[i];
}

// Runs scan(source, center) over a row window of the mask when one fits, else over the mask
// itself; center(y) prepares the source for row y.
template <class Mask, class Scan>
bool WithRowWindow(const Mask& mask, int r, Scan&& scan) {
  if (RowWindow<Mask>::Fits(mask, r)) {
    RowWindow<Mask> window(mask, r);
    return scan(window, [&window](int y) { window.Center(y); });
  }
  return scan(mask, [](int) {});
}

}  // namespace

// ---- Workers ----

template <class Mask>
void ShrinkX_Tile2(int tx, int ty, const Mask* src, Mask* dst, int r) {
  HorizontalTile<Mask, Family::kNeutral>(tx, ty, src, dst, r);
}
template <class Mask>
void ShrinkY_Tile2(int tx, int ty, const Mask* src, Mask* dst, int r) {
  VerticalTile<Mask, Family::kNeutral>(CMaskPassParam<Mask>{false, src, dst, tx, ty, r});
}
template <class Mask>
void ShrinkX_Tile(int tx, int ty, const Mask* src, Mask* dst, int r) {
  HorizontalTile<Mask, Family::kErode>(tx, ty, src, dst, r);
}
template <class Mask>
void ShrinkY_Tile(int tx, int ty, const Mask* src, Mask* dst, int r) {
  VerticalTile<Mask, Family::kErode>(CMaskPassParam<Mask>{false, src, dst, tx, ty, r});
}
template <class Mask>
void ExtendX_Tile(int tx, int ty, const Mask* src, Mask* dst, int r) {
  HorizontalTile<Mask, Family::kGrow>(tx, ty, src, dst, r);
}
template <class Mask>
void ExtendY_Tile(int tx, int ty, const Mask* src, Mask* dst, int r) {
  VerticalTile<Mask, Family::kGrow>(CMaskPassParam<Mask>{false, src, dst, tx, ty, r});
}

template <class Mask>
void CShrinkThread2<Mask>::Func(void* job) {
  int i = 0, n = 0, code = 0;
  RunTile<Mask, Family::kNeutral>(*static_cast<Param*>(GetParallelFuncParam(job, i, n, code)));
}
template <class Mask>
void CShrinkThread<Mask>::Func(void* job) {
  int i = 0, n = 0, code = 0;
  RunTile<Mask, Family::kErode>(*static_cast<Param*>(GetParallelFuncParam(job, i, n, code)));
}
template <class Mask>
void CExtendThread<Mask>::Func(void* job) {
  int i = 0, n = 0, code = 0;
  RunTile<Mask, Family::kGrow>(*static_cast<Param*>(GetParallelFuncParam(job, i, n, code)));
}

// ---- Passes ----

template <class Mask>
bool ShrinkX2(const Mask* src, Mask* dst, int r, TProgressCallback callback) {
  return Pass<Mask, Family::kNeutral, CShrinkThread2<Mask>>(src, dst, r, true, callback);
}
template <class Mask>
bool ShrinkY2(const Mask* src, Mask* dst, int r, TProgressCallback callback) {
  return Pass<Mask, Family::kNeutral, CShrinkThread2<Mask>>(src, dst, r, false, callback);
}
template <class Mask>
bool ShrinkX(const Mask* src, Mask* dst, int r, TProgressCallback callback) {
  return Pass<Mask, Family::kErode, CShrinkThread<Mask>>(src, dst, r, true, callback);
}
template <class Mask>
bool ShrinkY(const Mask* src, Mask* dst, int r, TProgressCallback callback) {
  return Pass<Mask, Family::kErode, CShrinkThread<Mask>>(src, dst, r, false, callback);
}
template <class Mask>
bool ExtendX(const Mask* src, Mask* dst, int r, TProgressCallback callback) {
  return Pass<Mask, Family::kGrow, CExtendThread<Mask>>(src, dst, r, true, callback);
}
template <class Mask>
bool ExtendY(const Mask* src, Mask* dst, int r, TProgressCallback callback) {
  return Pass<Mask, Family::kGrow, CExtendThread<Mask>>(src, dst, r, false, callback);
}

// ---- Square and cross shapes ----

template <class Mask>
bool Shrink2(Mask* mask, int r, TProgressCallback callback) {
  return TwoPass<Mask, Family::kNeutral, CShrinkThread2<Mask>>(mask, r, callback);
}
template <class Mask>
bool Shrink(Mask* mask, int r, TProgressCallback callback) {
  return TwoPass<Mask, Family::kErode, CShrinkThread<Mask>>(mask, r, callback);
}
template <class Mask>
bool Extend(Mask* mask, int r, TProgressCallback callback) {
  return TwoPass<Mask, Family::kGrow, CExtendThread<Mask>>(mask, r, callback);
}

template <class Mask>
bool ExtendXY(Mask* mask, int r, TProgressCallback callback) {
  if (mask == nullptr) return false;
  Mask h, v;
  if (!ExtendX(mask, &h, r, callback)) return false;
  if (!ExtendY(mask, &v, r, callback)) return false;
  mask->Clear();
  MergeMax(mask, h);
  MergeMax(mask, v);
  return true;
}

// ---- Round shapes ----

namespace {

// Calls fn(x) for every pixel of row y that a cell of `cells` may make a candidate: cells
// without a tile whose flat colour is `skip` are passed over whole.
template <class Mask, class Fn>
void ForCandidateCells(const Mask& cells, int y, uint8_t skip, Fn&& fn) {
  const int row = y / kGrowTile;
  for (int c = 0; c < cells.Columns(); ++c) {
    if (cells.Tile(c, row) == nullptr && cells.Color(c, row).v == skip) continue;
    const int x1 = std::min(cells.Width(), (c + 1) * kGrowTile);
    for (int x = c * kGrowTile; x < x1; ++x) fn(x);
  }
}

// The disc extremes of one row from a row window: a disc row at offset dy covers the columns
// within w(|dy|) of the centre, and w only falls as |dy| grows, so the rows sharing one w form
// two mirrored runs. Per such group the rows are combined pixel by pixel and then one sliding
// window of width 2w + 1 runs along the result; the extreme over the groups is the extreme over
// the disc, the same set of pixels the ring buffers read, with the window's 0 outside the image.
template <class Op>
class DiscRows {
 public:
  explicit DiscRows(int r) : r_(r) {
    std::vector<NPOS> spans;
    CCircleMisc::GetCircleEdge(spans, r);
    // Spans run dy = -r .. r; the half-width of |dy| = d is the right end of row r + d.
    for (int d = 0; d <= r; ++d) {
      const int w = spans[2 * size_t(r + d) + 1].x;
      if (d == 0 || w != groups_.back().w) groups_.push_back({w, d, d});
      groups_.back().last = d;
    }
  }

  // Calls set(x, v) for each column of xs (ascending) with the extreme over the disc at (x, y).
  // Columns far apart are computed as separate runs so that no work spans a long gap.
  template <class Window, class Set>
  void Row(const Window& window, const std::vector<int>& xs, int y, uint8_t identity, Set&& set) {
    size_t begin = 0;
    while (begin < xs.size()) {
      size_t end = begin + 1;
      while (end < xs.size() && int64_t(xs[end]) - xs[end - 1] <= 2 * int64_t(r_) + 1) ++end;
      const int x0 = xs[begin], n = xs[end - 1] - x0 + 1;
      acc_.assign(size_t(n), identity);
      for (const Group& g : groups_) {
        const int len = n + 2 * g.w;
        in_.resize(size_t(len));
        out_.resize(size_t(n));
        bool first = true;
        for (int d = g.first; d <= g.last; ++d) {
          for (int yy : {y - d, y + d}) {
            const uint8_t* row = window.At(x0 - g.w, yy);
            if (first) {
              std::memcpy(in_.data(), row, size_t(len));
            } else {
              Combine<Op>(in_.data(), in_.data(), row, size_t(len));
            }
            first = false;
            if (d == 0) break;
          }
        }
        WindowExtreme<Op>(in_.data(), n, g.w, 1, out_.data());
        Combine<Op>(acc_.data(), acc_.data(), out_.data(), size_t(n));
      }
      for (size_t i = begin; i < end; ++i) set(xs[i], acc_[size_t(xs[i] - x0)]);
      begin = end;
    }
  }

 private:
  struct Group {
    int w;      // half-width of the rows
    int first;  // smallest |dy| with this half-width
    int last;   // largest
  };
  int r_;
  std::vector<Group> groups_;
  std::vector<uint8_t> in_, out_, acc_;
};

// Samples the candidate columns xs of row y: by disc rows over a row window, else (a window too
// large to hold) by the ring-buffer sampler reading the mask itself.
template <class Mask, class Op, class Source, class Set>
void SampleDiscRow(const Source& source, CCircleSampler& sampler, DiscRows<Op>& rows,
                   const std::vector<int>& xs, int y, Set&& set) {
  if constexpr (std::is_same_v<Source, Mask>) {
    int last = -999;
    for (int x : xs) {
      sampler.MoveTo(source, last, x, y);
      set(x, uint8_t(sampler.Value(kFull<Mask>)));
      last = x;
    }
  } else {
    rows.Row(source, xs, y, std::is_same_v<Op, OpMax> ? uint8_t{0} : kFull<Mask>, set);
  }
}

}  // namespace

template <class Mask>
bool ExtendRound(Mask* mask, int r, TProgressCallback callback) {
  if (mask == nullptr) return false;
  const int width = mask->Width(), height = mask->Height();
  r = ClampRadius(r, width, height);
  // Candidates: pixels the square reaches but the cross does not decide.
  Mask a(mask);
  if (!Extend(&a, r, callback)) return false;
  Mask b(mask);
  if (!ExtendXY(&b, r, callback)) return false;
  Blend(&a, b, BLT_SUB);
  OptimizeAll(&a);

  Mask c;
  if (!c.Resize(width, height)) return false;
  CCircleSampler sampler(r, true);
  DiscRows<OpMax> rows(r);
  std::vector<int> xs;
  const bool done = WithRowWindow(*mask, r, [&](const auto& source, auto center) {
    for (int y = 0; y < height; ++y) {
      xs.clear();
      ForCandidateCells(a, y, 0, [&](int x) {
        if (Read(a, x, y) != 0) xs.push_back(x);
      });
      if (!xs.empty()) {
        center(y);
        SampleDiscRow<Mask>(source, sampler, rows, xs, y, [&](int x, uint8_t v) {
          c.PixelSet(x, y, typename Mask::PixelType{v});
        });
      }
      if (y % 10 == 0 && !CallbackPercent(callback, 100.0 * y / height)) return false;
    }
    return true;
  });
  if (!done) return false;
  mask->Clear();
  MergeMax(mask, b);
  MergeMax(mask, c);
  OptimizeAll(mask);
  return true;
}

template <class Mask>
bool _ShrinkRound(Mask* mask, int r, int kind, TProgressCallback callback) {
  if (mask == nullptr) return false;
  const int width = mask->Width(), height = mask->Height();
  r = ClampRadius(r, width, height);
  Mask p(mask);
  if (kind == 2 && !Shrink2(&p, r, callback)) return false;
  if (kind == 1 && !Shrink(&p, r, callback)) return false;
  Mask s(mask);
  CCircleSampler sampler(r, false);
  DiscRows<OpMin> rows(r);
  std::vector<int> xs;
  const bool done = WithRowWindow(*mask, r, [&](const auto& source, auto center) {
    for (int y = 0; y < height; ++y) {
      xs.clear();
      ForCandidateCells(*mask, y, 0, [&](int x) {
        if (Read(*mask, x, y) != 0 && Read(p, x, y) != kFull<Mask>) xs.push_back(x);
      });
      if (!xs.empty()) {
        center(y);
        SampleDiscRow<Mask>(source, sampler, rows, xs, y, [&](int x, uint8_t v) {
          s.PixelSetBelow(x, y, typename Mask::PixelType{v});
        });
      }
      if (y % 10 == 0 && !CallbackPercent(callback, 100.0 * y / height)) return false;
    }
    return true;
  });
  if (!done) return false;
  p.Free();
  CopyCells(mask, s);
  return true;
}

// ---- Ring buffer and disc sampler ----

template <class Mask>
void CPeakRingBuffer::Init(const Mask& mask, int x, int y, int n) {
  size = std::max(n, 0);
  items.resize(size_t(size));
  ReadRun(mask, x, y, size, items.data());
  cursor = 0;
  Rescan(0);
}

void CPeakRingBuffer::Rescan(int first) {
  peak = 0;
  int32_t running = sentinel;
  for (int k = 0; k < size; ++k) {
    int i = first + k;
    if (i >= size) i -= size;
    const int32_t v = items[size_t(i)];
    if (maxMode ? v >= running : v <= running) {
      peak = i;
      running = v;
    }
  }
}

void CPeakRingBuffer::Push(int32_t v) {
  if (size <= 0) return;
  const int c = cursor;
  items[size_t(c)] = v;
  cursor = c + 1 == size ? 0 : c + 1;
  if (c == peak) {
    Rescan(c);
  } else if (maxMode ? items[size_t(peak)] <= v : items[size_t(peak)] >= v) {
    peak = c;
  }
}

CCircleSampler::CCircleSampler(int r, bool maximum) : maxMode(maximum) {
  CCircleMisc::GetCircleEdge(spans, r);
  rings.assign(spans.size() / 2, CPeakRingBuffer(maximum ? -1 : 256, maximum));
}

template <class Mask>
void CCircleSampler::InitCue(const Mask& mask, int x, int y) {
  for (size_t k = 0; k < rings.size(); ++k) {
    const NPOS& l = spans[2 * k];
    const NPOS& r = spans[2 * k + 1];
    rings[k].Init(mask, x + l.x, y + l.y, r.x - l.x + 1);
  }
}

template <class Mask>
void CCircleSampler::Advance(const Mask& mask, int x, int y) {
  for (size_t k = 0; k < rings.size(); ++k) {
    const NPOS& r = spans[2 * k + 1];
    rings[k].Push(Read(mask, x + r.x, y + r.y));
  }
}

template <class Mask>
void CCircleSampler::MoveTo(const Mask& mask, int last, int x, int y) {
  // Sliding over a short gap costs less than refilling every ring; the windows, and so the
  // extremes, are the same either way.
  if (last >= 0 && x > last && int64_t(x) - last <= int64_t(spans.size()) / 2 + 1) {
    for (int k = last + 1; k <= x; ++k) Advance(mask, k, y);
  } else {
    InitCue(mask, x, y);
  }
}

int32_t CCircleSampler::Value(int32_t full) const {
  if (maxMode) {
    int32_t v = 0;
    for (const CPeakRingBuffer& ring : rings) {
      const int32_t p = ring.Peak();
      if (p == full) return full;
      v = std::max(v, p);
    }
    return v;
  }
  int32_t v = full;
  for (const CPeakRingBuffer& ring : rings) {
    const int32_t p = ring.Peak();
    if (p == 0) return 0;
    v = std::min(v, p);
  }
  return v;
}

// ---- Two-level masks as packed bit rows ----

bool CMaskBits::Resize(int w, int h) {
  width_ = height_ = 0;
  words_ = 0;
  bits_.clear();
  if (w < 0 || h < 0) return false;
  const size_t words = (size_t(w) + 63) / 64;
  // The pixel count is capped as the tiled images cap their cells.
  if (int64_t(w) * h > (int64_t(1) << 36)) return false;
  try {
    bits_.assign(words * size_t(h), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  width_ = w;
  height_ = h;
  words_ = words;
  return true;
}

namespace {

// Bits x + s of a padded row for word i (s > 0: from the right, s < 0: from the left): the
// row has words before 0 and past its end to read.
[[gnu::always_inline]] inline uint64_t ShiftedWord(const uint64_t* a, ptrdiff_t i, ptrdiff_t q,
                                                   int b, bool right) {
  if (right) return b == 0 ? a[i + q] : (a[i + q] >> b) | (a[i + q + 1] << (64 - b));
  return b == 0 ? a[i - q] : (a[i - q] << b) | (a[i - q - 1] >> (64 - b));
}

// out[i] = op(a[i], a shifted by s) for i in [from, to); a separate loop per kind of shift
// lets each vectorise.
template <bool kAnd>
[[gnu::always_inline]] inline void ShiftCombine(uint64_t* out, const uint64_t* a, const uint64_t* c,
                                                ptrdiff_t from, ptrdiff_t to, int64_t s) {
  const bool right = s >= 0;
  const int64_t t = right ? s : -s;
  const ptrdiff_t q = ptrdiff_t(t >> 6);
  const int b = int(t & 63);
  if (b == 0) {
    for (ptrdiff_t i = from; i < to; ++i) {
      const uint64_t v = right ? c[i + q] : c[i - q];
      out[i] = kAnd ? a[i] & v : a[i] | v;
    }
  } else if (right) {
    for (ptrdiff_t i = from; i < to; ++i) {
      const uint64_t v = (c[i + q] >> b) | (c[i + q + 1] << (64 - b));
      out[i] = kAnd ? a[i] & v : a[i] | v;
    }
  } else {
    for (ptrdiff_t i = from; i < to; ++i) {
      const uint64_t v = (c[i - q] << b) | (c[i - q - 1] >> (64 - b));
      out[i] = kAnd ? a[i] & v : a[i] | v;
    }
  }
}

// The horizontal pass of one row: out[x] = op over in[x - r .. x + r], outside the row the
// identity of op (0 for OR, every bit for AND). u and v are rows of n words with pad words
// before and after (pad > r / 64 + 1), their pads after already the identity. Windows of 2^m
// pixels double m times (2^m <= 2r + 1 < 2^(m + 1)); two of them, overlapping, make the window
// of 2r + 1. Positions left of the row take part in the doubling, as the final windows read them.
template <bool kAnd>
[[gnu::always_inline]] inline void BitRowBody(const uint64_t* in, size_t n, int r, uint64_t last,
                                              uint64_t* out, uint64_t* u, uint64_t* v,
                                              ptrdiff_t pad) {
  const uint64_t f = kAnd ? ~uint64_t{0} : 0;
  for (ptrdiff_t i = -pad; i < 0; ++i) u[i] = f;
  std::memcpy(u, in, n * 8);
  u[n - 1] = (u[n - 1] & last) | (f & ~last);
  int64_t len = 1;
  while (2 * len <= 2 * int64_t(r) + 1) {
    ShiftCombine<kAnd>(v, u, u, -pad, ptrdiff_t(n), len);
    std::swap(u, v);
    len *= 2;
  }
  // Window [x - r, x - r + len - 1] and window [x + r + 1 - len, x + r].
  for (size_t i = 0; i < n; ++i) {
    const ptrdiff_t qa = ptrdiff_t(r >> 6), qb = ptrdiff_t((len - r - 1) >> 6);
    const uint64_t a = ShiftedWord(u, ptrdiff_t(i), qa, r & 63, false);
    const uint64_t b = ShiftedWord(u, ptrdiff_t(i), qb, int((len - r - 1) & 63), false);
    out[i] = kAnd ? a & b : a | b;
  }
  out[n - 1] &= last;
}

struct BitRowOps {
  static void Or(const uint64_t* in, size_t n, int r, uint64_t last, uint64_t* out, uint64_t* u,
                 uint64_t* v, ptrdiff_t pad);
  static void And(const uint64_t* in, size_t n, int r, uint64_t last, uint64_t* out, uint64_t* u,
                  uint64_t* v, ptrdiff_t pad);
};
VELMIO_TARGET_CLONES("avx2", "default")
void BitRowOps::Or(const uint64_t* in, size_t n, int r, uint64_t last, uint64_t* out, uint64_t* u,
                   uint64_t* v, ptrdiff_t pad) {
  BitRowBody<false>(in, n, r, last, out, u, v, pad);
}
VELMIO_TARGET_CLONES("avx2", "default")
void BitRowOps::And(const uint64_t* in, size_t n, int r, uint64_t last, uint64_t* out, uint64_t* u,
                    uint64_t* v, ptrdiff_t pad) {
  BitRowBody<true>(in, n, r, last, out, u, v, pad);
}

// Rows of one band job of a square pass on bits.
struct BitBandParam {
  const CMaskBits* src;
  CMaskBits* dst;
  int y0, y1;
  int rh, rv;  // horizontal and vertical radius, each at most the image's extent
  bool shrink;
};

constexpr int kBitBand = 128;

void BitBand(const BitBandParam& p) {
  const CMaskBits& src = *p.src;
  CMaskBits& dst = *p.dst;
  const size_t n = src.Words();
  const int h = src.Height();
  const uint64_t last = src.LastWordMask();
  const uint64_t f = p.shrink ? ~uint64_t{0} : 0;
  const ptrdiff_t pad = ptrdiff_t(p.rh >> 6) + 2;
  thread_local std::vector<uint64_t> uv, horizontal, fill, prefix, suffix;
  thread_local std::vector<const uint8_t*> lines;
  thread_local std::vector<uint8_t*> outs;
  const size_t padded = n + 2 * size_t(pad);
  uv.assign(2 * padded, f);
  uint64_t* u = uv.data() + pad;
  uint64_t* v = uv.data() + padded + pad;
  auto row = [&](int y, uint64_t* out) {
    if (p.rh == 0) {
      std::memcpy(out, src.Row(y), n * 8);
    } else if (p.shrink) {
      BitRowOps::And(src.Row(y), n, p.rh, last, out, u, v, pad);
    } else {
      BitRowOps::Or(src.Row(y), n, p.rh, last, out, u, v, pad);
    }
  };
  const int count = p.y1 - p.y0;
  if (p.rv == 0) {
    for (int y = p.y0; y < p.y1; ++y) row(y, dst.Row(y));
    return;
  }
  // The horizontal rows the band's windows read; rows outside the image read the identity.
  const int top = p.y0 - p.rv, len = count + 2 * p.rv;
  horizontal.resize(size_t(len) * n);
  fill.assign(n, f);
  lines.resize(size_t(len));
  for (int j = 0; j < len; ++j) {
    const int y = top + j;
    if (y < 0 || y >= h) {
      lines[size_t(j)] = reinterpret_cast<const uint8_t*>(fill.data());
      continue;
    }
    uint64_t* o = horizontal.data() + size_t(j) * n;
    row(y, o);
    lines[size_t(j)] = reinterpret_cast<const uint8_t*>(o);
  }
  outs.resize(size_t(count));
  for (int i = 0; i < count; ++i) outs[size_t(i)] = reinterpret_cast<uint8_t*>(dst.Row(p.y0 + i));
  prefix.resize(size_t(len) * n);
  suffix.resize(size_t(len) * n);
  const size_t k = 2 * size_t(p.rv) + 1;
  auto* pre = reinterpret_cast<uint8_t*>(prefix.data());
  auto* suf = reinterpret_cast<uint8_t*>(suffix.data());
  if (p.shrink) {
    OpAnd::Blocks(lines.data(), size_t(count), k, n * 8, outs.data(), pre, suf);
  } else {
    OpOr::Blocks(lines.data(), size_t(count), k, n * 8, outs.data(), pre, suf);
  }
}

void BitBandFunc(void* job) {
  int i = 0, n = 0, code = 0;
  BitBand(*static_cast<BitBandParam*>(GetParallelFuncParam(job, i, n, code)));
}

bool SquareBits(const CMaskBits& src, CMaskBits& dst, int r, bool shrink) {
  if (&src == &dst || !dst.Reshape(src.Width(), src.Height())) return false;
  if (src.Width() == 0 || src.Height() == 0) return true;
  r = std::max(r, 0);
  // A window reaching past both ends of the row (or column) already covers all of it.
  const int rh = std::min(r, src.Width()), rv = std::min(r, src.Height());
  std::vector<BitBandParam> params;
  for (int y = 0; y < src.Height(); y += kBitBand)
    params.push_back({&src, &dst, y, std::min(y + kBitBand, src.Height()), rh, rv, shrink});
  std::vector<void*> list;
  for (BitBandParam& p : params) list.push_back(&p);
  NRunInfo info(&BitBandFunc);
  NRun(&info, list);
  return true;
}

}  // namespace

bool GrowBits(const CMaskBits& src, CMaskBits& dst, int r) { return SquareBits(src, dst, r, false); }
bool ShrinkBits2(const CMaskBits& src, CMaskBits& dst, int r) {
  return SquareBits(src, dst, r, true);
}

bool PackMask8(const CMaskTile8& src, CMaskBits& dst) {
  if (!dst.Resize(src.Width(), src.Height())) return false;
  const int w = src.Width(), h = src.Height();
  for (int r = 0; r < src.Rows(); ++r) {
    const int rows = std::min(kGrowTile, h - r * kGrowTile);
    for (int c = 0; c < src.Columns(); ++c) {
      const int cols = std::min(kGrowTile, w - c * kGrowTile);
      // The cell's two words of a row, its pixels past the width left 0.
      uint64_t m0, m1;
      CMaskBits::CellWordMasks(cols, m0, m1);
      const size_t k = 2 * size_t(c);
      const bool two = k + 1 < dst.Words();
      const CImage8* t = src.Tile(c, r);
      if (t == nullptr) {
        const uint8_t v = src.Color(c, r).v;
        if (v != 0 && v != 255) return false;
        if (v == 0) continue;
        for (int ty = 0; ty < rows; ++ty) {
          uint64_t* o = dst.Row(r * kGrowTile + ty) + k;
          o[0] = m0;
          if (two) o[1] = m1;
        }
        continue;
      }
      for (int ty = 0; ty < rows; ++ty) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(t->PixelAddress(0, ty));
        uint64_t set[2] = {0, 0}, odd[2] = {0, 0};
        for (int j = 0; j < 8; ++j) {
          const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * j));
          const __m128i zero = _mm_cmpeq_epi8(x, _mm_setzero_si128());
          const __m128i full = _mm_cmpeq_epi8(x, _mm_set1_epi8(-1));
          const uint64_t z = uint64_t(uint32_t(_mm_movemask_epi8(zero)));
          const uint64_t e = uint64_t(uint32_t(_mm_movemask_epi8(_mm_or_si128(zero, full))));
          set[j >> 2] |= (~z & 0xFFFF) << (16 * (j & 3));
          odd[j >> 2] |= (~e & 0xFFFF) << (16 * (j & 3));
        }
        if (((odd[0] & m0) | (odd[1] & m1)) != 0) return false;
        uint64_t* o = dst.Row(r * kGrowTile + ty) + k;
        o[0] = set[0] & m0;
        if (two) o[1] = set[1] & m1;
      }
    }
  }
  return true;
}

namespace {

// One job per row of cells: first every cell's kind (0 all clear, 1 all set, 2 mixed), then,
// once the calling thread has made the mixed cells' tiles, their pixels.
struct UnpackParam {
  const CMaskBits* src;
  CMaskTile8* dst;
  uint8_t* kinds;
  int r;
  bool expand;
};

void UnpackFunc(void* job) {
  int ti = 0, tn = 0, code = 0;
  const UnpackParam& p = *static_cast<UnpackParam*>(GetParallelFuncParam(job, ti, tn, code));
  const CMaskBits& src = *p.src;
  const int rows = std::min(kGrowTile, src.Height() - p.r * kGrowTile);
  const int columns = p.dst->Columns();
  for (int c = 0; c < columns; ++c) {
    const size_t k = 2 * size_t(c);
    const bool two = k + 1 < src.Words();
    uint8_t& kind = p.kinds[size_t(p.r) * size_t(columns) + size_t(c)];
    if (!p.expand) {
      uint64_t m0, m1;
      CMaskBits::CellWordMasks(std::min(kGrowTile, src.Width() - c * kGrowTile), m0, m1);
      uint64_t any = 0, all = ~uint64_t{0};
      for (int ty = 0; ty < rows; ++ty) {
        const uint64_t* s = src.Row(p.r * kGrowTile + ty) + k;
        const uint64_t w1 = two ? s[1] : 0;
        any |= (s[0] & m0) | (w1 & m1);
        all &= (s[0] | ~m0) & (w1 | ~m1);
      }
      kind = any == 0 ? 0 : all == ~uint64_t{0} ? 1 : 2;
      continue;
    }
    CImage8* t = kind == 2 ? p.dst->Tile(c, p.r) : nullptr;
    if (t == nullptr) continue;
    // Byte j of a spread byte of bits is 0xFF where bit j is set.
    const __m128i sel = _mm_set1_epi64x(int64_t(0x8040201008040201u));
    for (int ty = 0; ty < kGrowTile; ++ty) {
      uint8_t* o = reinterpret_cast<uint8_t*>(t->PixelAddress(0, ty));
      if (ty >= rows) {
        std::memset(o, 0, kGrowTile);
        continue;
      }
      const uint64_t* s = src.Row(p.r * kGrowTile + ty) + k;
      const uint64_t bits[2] = {s[0], two ? s[1] : 0};
      for (int j = 0; j < 8; ++j) {
        const uint64_t b = bits[j >> 2] >> (16 * (j & 3));
        const __m128i x = _mm_set_epi64x(int64_t(((b >> 8) & 0xFF) * 0x0101010101010101u),
                                         int64_t((b & 0xFF) * 0x0101010101010101u));
        const __m128i e = _mm_cmpeq_epi8(_mm_and_si128(x, sel), sel);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16 * j), e);
      }
    }
  }
}

}  // namespace

void UnpackMask8(const CMaskBits& src, CMaskTile8& dst) {
  dst.Resize(src.Width(), src.Height());
  if (dst.Width() != src.Width() || dst.Height() != src.Height() || dst.Columns() == 0) return;
  std::vector<uint8_t> kinds(size_t(dst.Columns()) * size_t(dst.Rows()));
  std::vector<UnpackParam> params;
  for (int r = 0; r < dst.Rows(); ++r) params.push_back({&src, &dst, kinds.data(), r, false});
  std::vector<void*> list;
  for (UnpackParam& p : params) list.push_back(&p);
  NRunInfo classify(&UnpackFunc);
  NRun(&classify, list);
  // Tiles are made on the calling thread only.
  for (int r = 0; r < dst.Rows(); ++r) {
    for (int c = 0; c < dst.Columns(); ++c) {
      const uint8_t kind = kinds[size_t(r) * size_t(dst.Columns()) + size_t(c)];
      if (kind == 1) dst.SetTileColor(c, r, TBpp8{255});
      if (kind == 2) dst.TileAllocForOverwrite(c, r);
    }
  }
  for (UnpackParam& p : params) p.expand = true;
  NRunInfo expand(&UnpackFunc);
  NRun(&expand, list);
}

// ---- Plain 8-bit masks ----

namespace {
template <class Grow>
void GrowPlain(CImage8* mask, Grow&& grow) {
  if (mask == nullptr) return;
  CMaskTile8 tiled;
  tiled.Copy(mask);
  if (grow(&tiled)) tiled.Export(mask);
}
}  // namespace

void Extend(CImage8* mask, int r) {
  GrowPlain(mask, [r](CMaskTile8* m) { return Extend(m, r, nullptr); });
}

void ExtendRound(CImage8* mask, int r) {
  GrowPlain(mask, [r](CMaskTile8* m) { return ExtendRound(m, r, nullptr); });
}

// ---- Instances: 1-bit and 8-bit masks ----

#define KELM_MASK_GROW_INSTANCES(M)                                                     \
  template bool ShrinkX2<M>(const M*, M*, int, TProgressCallback);                      \
  template bool ShrinkY2<M>(const M*, M*, int, TProgressCallback);                      \
  template bool ShrinkX<M>(const M*, M*, int, TProgressCallback);                       \
  template bool ShrinkY<M>(const M*, M*, int, TProgressCallback);                       \
  template bool ExtendX<M>(const M*, M*, int, TProgressCallback);                       \
  template bool ExtendY<M>(const M*, M*, int, TProgressCallback);                       \
  template void ShrinkX_Tile2<M>(int, int, const M*, M*, int);                          \
  template void ShrinkY_Tile2<M>(int, int, const M*, M*, int);                          \
  template void ShrinkX_Tile<M>(int, int, const M*, M*, int);                           \
  template void ShrinkY_Tile<M>(int, int, const M*, M*, int);                           \
  template void ExtendX_Tile<M>(int, int, const M*, M*, int);                           \
  template void ExtendY_Tile<M>(int, int, const M*, M*, int);                           \
  template struct CShrinkThread2<M>;                                                    \
  template struct CShrinkThread<M>;                                                     \
  template struct CExtendThread<M>;                                                     \
  template bool Shrink2<M>(M*, int, TProgressCallback);                                 \
  template bool Shrink<M>(M*, int, TProgressCallback);                                  \
  template bool Extend<M>(M*, int, TProgressCallback);                                  \
  template bool ExtendXY<M>(M*, int, TProgressCallback);                                \
  template bool ExtendRound<M>(M*, int, TProgressCallback);                             \
  template bool _ShrinkRound<M>(M*, int, int, TProgressCallback);                       \
  template void CPeakRingBuffer::Init<M>(const M&, int, int, int);                      \
  template void CCircleSampler::InitCue<M>(const M&, int, int);                         \
  template void CCircleSampler::Advance<M>(const M&, int, int);                         \
  template void CCircleSampler::MoveTo<M>(const M&, int, int, int);

KELM_MASK_GROW_INSTANCES(CMaskTile1)
KELM_MASK_GROW_INSTANCES(CMaskTile8)

#undef KELM_MASK_GROW_INSTANCES

}  // namespace kelm
