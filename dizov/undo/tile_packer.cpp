#include "dizov/undo/tile_packer.h"

#include <snappy.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "kelm/base/bit_buffer.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/base/run.h"
#include "kelm/base/run_claim.h"
#include "kelm/image/img_1.h"
#include "kelm/image/img_16.h"
#include "kelm/image/img_32.h"
#include "kelm/image/img_64.h"
#include "kelm/image/img_8.h"
#include "kelm/image/img_block_pool.h"
#include "kelm/image/img_tile.h"
#include "kelm/image/page_prefault.h"

namespace kelm {

namespace {

constexpr uint32_t kEmpty = 128;
constexpr uint32_t kFlat = 255;
constexpr uint32_t kRaw = 0;
constexpr uint32_t kSnappy = 2;

// Backing for fresh pages asked in 2 MiB pieces on the worker threads: the system backs pages on
// several processors at once, and on virtual machines backing costs far more than the writing.
struct CPrefaultJob {
  struct Param {
    uint8_t* p;
    size_t n;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    auto* q = static_cast<Param*>(GetParallelFuncParam(job, slot, count, code));
    NPrefaultForWrite(q->p, q->n);
  }
};

// Pieces end on 2 MiB boundaries, so that no large page is asked for by two threads.
void PrefaultInPieces(uint8_t* p, size_t n) {
  constexpr uintptr_t kPiece = uintptr_t{2} << 20;
  std::vector<CPrefaultJob::Param> params;
  uint8_t* const end = p + n;
  while (p < end) {
    auto* next = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + kPiece) & ~(kPiece - 1));
    if (next > end) next = end;
    params.push_back({p, size_t(next - p)});
    p = next;
  }
  NRun<CPrefaultJob>(params);
}

}  // namespace

// The byte writing shared by the pack and by a worker's one-entry scratch; D::Reserve(n) makes
// room for n more bytes at data_ + size_.
template <class D>
class CEntryBytes {
 public:
  void U32(uint32_t v) {
    Self().Reserve(4);
    PutU32(size_, v);
    size_ += 4;
  }
  void PutU32(size_t at, uint32_t v) {
    data_[at] = uint8_t(v);
    data_[at + 1] = uint8_t(v >> 8);
    data_[at + 2] = uint8_t(v >> 16);
    data_[at + 3] = uint8_t(v >> 24);
  }
  void Bytes(const void* p, size_t n) {
    Self().Reserve(n + 3);
    std::memcpy(data_ + size_, p, n);
    size_ += n;
  }
  // Zero bytes up to the next multiple of 4.
  void Pad() {
    Self().Reserve(3);
    while (size_ % 4 != 0) data_[size_++] = 0;
  }
  uint8_t* Tail() { return data_ + size_; }
  void Advance(size_t n) { size_ += n; }
  size_t Size() const { return size_; }

 protected:
  D& Self() { return static_cast<D&>(*this); }

  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

// The pack under construction. On virtual machines the first write to new memory costs many
// times the compression, so a pack is written into a block that each thread keeps from one pack
// to the next and then copied once into memory of its exact size. A pack whose largest size
// passes kKeepBytes is written straight into a block with room for that size instead (address
// space only until written, made resident ahead of the writing), which is then trimmed and kept:
// its memory is written once. Either block grows geometrically should it run short. Freed
// packs' blocks wait in the image block pool: such a pack starts in one of them when there is
// one, and a finished pack is copied into one that fits, so that a filter applied again and
// again writes its undo step into pages already resident.
class CPackWriter : public CEntryBytes<CPackWriter> {
 public:
  static constexpr size_t kKeepBytes = size_t{64} << 20;
  static constexpr size_t kAheadInPieces = size_t{16} << 20;

  explicit CPackWriter(size_t bound) : bound_(bound) {
    if (bound_ > kKeepBytes) {
      uint64_t bytes = 0;
      if (void* p = NImageLargeBlockTake(kKeepBytes, UINT64_MAX, &bytes)) {
        data_ = static_cast<uint8_t*>(p);
        cap_ = resident_ = size_t(bytes);
        direct_ = pooled_ = true;
        return;
      }
      if (void* p = std::malloc(bound_)) {
        data_ = static_cast<uint8_t*>(p);
        cap_ = bound_;
        direct_ = true;
        return;
      }
      // No room for the largest size: the kept block grows as for a smaller pack.
    }
    Kept& k = kept();
    std::swap(data_, k.data);
    std::swap(cap_, k.cap);
    resident_ = cap_;
  }
  ~CPackWriter() {
    Kept& k = kept();
    if (!direct_ && data_ != nullptr && cap_ <= kKeepBytes && k.data == nullptr) {
      k.data = data_;
      k.cap = cap_;
    } else {
      std::free(data_);
    }
  }
  CPackWriter(const CPackWriter&) = delete;
  CPackWriter& operator=(const CPackWriter&) = delete;
  // Room for n more bytes; throws std::bad_alloc like any failed allocation.
  void Reserve(size_t n) {
    Room(n);
    if (size_ + n > resident_) {
      // Back the pages about to be written in one request rather than a fault per page; where
      // worker threads may run, a longer stretch ahead in pieces on all of them.
      const bool pieces = NMultiThread() && NMaxThread() > 1;
      const size_t ahead = pieces ? kAheadInPieces : size_t{1} << 20;
      const size_t from = std::max(resident_, size_);
      const size_t to = std::min(cap_, size_ + n + ahead);
      if (pieces) {
        PrefaultInPieces(data_ + from, to - from);
      } else {
        NPrefaultForWrite(data_ + from, to - from);
      }
      resident_ = to;
    }
  }
  // The finished pack in a block of its own of at least cap bytes (cap >= Size()); *bytes is the
  // block's size, at most an eighth more than cap.
  uint8_t* Finish(size_t cap, size_t* bytes) {
    if (direct_) {
      uint8_t* p = data_;
      if (cap <= cap_ && cap_ - cap <= cap / 8) {
        *bytes = cap_;
      } else if (pooled_ && size_ < cap_ / 2) {
        // A small pack in a large pooled block: the block goes back for a larger pack.
        p = Fitting(cap, bytes);
        std::memcpy(p, data_, size_);
        NImageLargeBlockGive(data_, cap_);
      } else {
        void* q = std::realloc(data_, cap);
        if (q == nullptr) throw std::bad_alloc();
        p = static_cast<uint8_t*>(q);
        *bytes = cap;
      }
      data_ = nullptr;
      size_ = cap_ = resident_ = 0;
      return p;
    }
    uint8_t* p = Fitting(cap, bytes);
    std::memcpy(p, data_, size_);
    return p;
  }
  // Bytes the block holds past the pack, and those of them already resident.
  size_t Free() const { return cap_ - size_; }
  size_t Backed() const { return resident_ > size_ ? resident_ - size_ : 0; }
  // Room for n more bytes without backing them: the caller's threads write them (and so back
  // them) and then count them with Written.
  uint8_t* Room(size_t n) {
    if (size_ + n > cap_) {
      size_t cap = cap_ < (size_t{1} << 20) ? (size_t{1} << 20) : cap_;
      while (cap < size_ + n) cap *= 2;
      // A pooled block short of the pack grows only to the pack's largest size.
      if (direct_ && bound_ >= size_ + n) cap = std::min(cap, bound_);
      void* p = std::realloc(data_, cap);
      if (p == nullptr) throw std::bad_alloc();
      data_ = static_cast<uint8_t*>(p);
      cap_ = cap;
    }
    return data_ + size_;
  }
  void Written(size_t n) {
    size_ += n;
    resident_ = std::max(resident_, size_);
  }

 private:
  // A pooled block of cap bytes to an eighth more, else a fresh one of cap bytes backed in one
  // request instead of a fault per page.
  uint8_t* Fitting(size_t cap, size_t* bytes) {
    uint64_t got = 0;
    if (void* kept = NImageLargeBlockTake(cap, cap + cap / 8, &got)) {
      *bytes = size_t(got);
      return static_cast<uint8_t*>(kept);
    }
    auto* p = static_cast<uint8_t*>(std::malloc(cap));
    if (p == nullptr) throw std::bad_alloc();
    NPrefaultForWrite(p, size_);
    *bytes = cap;
    return p;
  }

  struct Kept {
    uint8_t* data = nullptr;
    size_t cap = 0;
    ~Kept() { std::free(data); }
  };
  static Kept& kept() {
    thread_local Kept k;
    return k;
  }

  size_t cap_ = 0;
  size_t resident_ = 0;
  size_t bound_ = 0;
  bool direct_ = false;
  bool pooled_ = false;  // data_ came from the image block pool
};

namespace {

uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

template <class I>
constexpr size_t kBlockBytes = size_t(I::kRowBytes) * size_t(I::kTileSize);

// The most bytes an entry can take: its header, a length and the larger of the raw and the
// worst compressed block, with padding.
template <class I>
size_t EntryBound() {
  return 20 + std::max(snappy::MaxCompressedLength(kBlockBytes<I>), kBlockBytes<I>) + 3;
}

// The most bytes a pack of n entries can take: the count and n entries.
template <class I>
size_t PackBound(uint64_t n) {
  return 4 + size_t(n) * EntryBound<I>();
}

template <class I>
const uint8_t* Block(const typename I::TileType* t) {
  return reinterpret_cast<const uint8_t*>(t->Pixels());
}

template <class I, class W>
void WriteFlat(W& w, typename I::PixelType v, uint32_t counter) {
  w.U32(kFlat);
  w.U32(counter);
  w.Bytes(&v, sizeof v);
  w.Pad();
}

template <class I, class W>
void WriteEntry(W& w, const I& image, int c, int r, bool flatTest, int mode) {
  using P = typename I::PixelType;
  const int i = image.CellIndex(c, r);
  const uint32_t counter = i >= 0 ? uint32_t(image.Counter(i).count) : 0;
  w.U32(uint32_t(c));
  w.U32(uint32_t(r));
  const typename I::TileType* t = image.Tile(c, r);
  if (t == nullptr) {
    const P v = image.Color(c, r);
    if (tile_detail::Value(v) != 0) {
      WriteFlat<I>(w, v, counter);
    } else {
      w.U32(kEmpty);
      w.U32(counter);
    }
    return;
  }
  const uint8_t* block = Block<I>(t);
  P v{};
  if (flatTest && tile_detail::IsFlatBlock<P, I::kRowBytes>(block, I::kTileSize, &v)) {
    WriteFlat<I>(w, v, counter);
    return;
  }
  w.U32(uint32_t(mode));
  w.U32(counter);
  constexpr size_t raw = kBlockBytes<I>;
  if (mode == int(kRaw)) {
    w.U32(uint32_t(raw));
    w.Bytes(block, raw);
    w.Pad();
  } else if (mode == int(kSnappy)) {
    // Compressed straight into the pack behind its length field: no scratch copy.
    w.Reserve(4 + snappy::MaxCompressedLength(raw) + 3);
    const size_t lengthAt = w.Size();
    w.Advance(4);
    size_t out = 0;
    snappy::RawCompress(reinterpret_cast<const char*>(block), raw,
                        reinterpret_cast<char*>(w.Tail()), &out);
    w.PutU32(lengthAt, uint32_t(out));
    w.Advance(out);
    w.Pad();
  }
}

// One entry written into a block with room for it: a worker's scratch.
class CScratchEntry : public CEntryBytes<CScratchEntry> {
 public:
  explicit CScratchEntry(uint8_t* data) { data_ = data; }
  void Reserve(size_t) {}
};

// Entries written on the worker threads in two passes over the cells. The first writes each
// entry into the worker's scratch for its size; once the places are summed, the second writes
// runs of cells in order, each entry straight into its place. Snappy may store past the end of
// its output, within the room it asks for: an entry whose room reaches past its run (which another
// worker writes) goes through the scratch instead, as the last run's never need to. The bytes are
// those of the serial writing, and the fresh pages under them are backed on every worker.
template <class I>
struct CEntryJob {
  struct Shared {
    const I* image = nullptr;
    const std::pair<int, int>* cells = nullptr;
    bool flatTest = false;
    int mode = 0;
    uint8_t* pack = nullptr;      // room for every entry (second pass)
    size_t backed = 0;            // bytes from pack on that are resident already
    std::vector<size_t> at;       // the entries' sizes (first pass), then where each starts
    std::vector<size_t> runs;     // the runs' first cells and, last, the cell count
    std::atomic<size_t> next{0};  // the next cell (first pass) or run (second pass) to take
  };
  struct Param {
    Shared* shared;
  };
  static void Func(void* job) {
    int slot = 0, count = 0, code = 0;
    Shared& s = *static_cast<Param*>(GetParallelFuncParam(job, slot, count, code))->shared;
    thread_local std::vector<uint8_t> scratch;
    if (scratch.size() < EntryBound<I>()) scratch.resize(EntryBound<I>());
    if (s.pack == nullptr) {
      for (size_t k = s.next.fetch_add(1); k + 1 < s.at.size(); k = s.next.fetch_add(1)) {
        CScratchEntry e(scratch.data());
        WriteEntry(e, *s.image, s.cells[k].first, s.cells[k].second, s.flatTest, s.mode);
        s.at[k] = e.Size();
      }
      return;
    }
    for (size_t r = s.next.fetch_add(1); r + 1 < s.runs.size(); r = s.next.fetch_add(1)) {
      const size_t runEnd = s.at[s.runs[r + 1]];
      const bool last = r + 2 == s.runs.size();
      for (size_t k = s.runs[r]; k < s.runs[r + 1]; ++k) {
        const size_t from = s.at[k], end = s.at[k + 1];
        // Fresh pages under a large entry are backed in one request.
        if (end > s.backed && end - from >= 2 * kPageBytes) {
          const size_t b = std::max(from, s.backed);
          NPrefaultForWrite(s.pack + b, end - b);
        }
        const bool direct = last || from + EntryBound<I>() <= runEnd;
        CScratchEntry e(direct ? s.pack + from : scratch.data());
        WriteEntry(e, *s.image, s.cells[k].first, s.cells[k].second, s.flatTest, s.mode);
        if (!direct) std::memcpy(s.pack + from, scratch.data(), e.Size());
      }
    }
  }
  static constexpr size_t kPageBytes = 4096;
};

// Tiles' bytes from which a pack is written on the worker threads, and fresh bytes of the block
// from which they do (on virtual machines the first writes to fresh pages cost far more than the
// compression: a first large pack took longer than the filter after it at 8 threads), and the
// least a batch of them holds.
constexpr size_t kThreadedPackBytes = size_t{2} << 20;
constexpr size_t kThreadedBatchBytes = size_t{1} << 20;

// Writes the count cells from cells on the worker threads into the room the block has now.
template <class I>
void WriteBatch(CPackWriter& w, const I& image, const std::pair<int, int>* cells, size_t count, bool flatTest,
                int mode) {
  using Job = CEntryJob<I>;
  typename Job::Shared s;
  s.image = &image;
  s.cells = cells;
  s.flatTest = flatTest;
  s.mode = mode;
  s.at.assign(count + 1, 0);
  std::vector<typename Job::Param> params(size_t(NMaxThread()), {&s});
  NRun<Job>(params);
  size_t sum = 0;
  for (size_t& a : s.at) sum += std::exchange(a, sum);
  // Runs of about equal bytes, a few per thread.
  const size_t runs = std::min(count, params.size() * 4);
  for (size_t k = 0; k < count; ++k) {
    if (s.runs.size() < runs && s.at[k] >= sum / runs * s.runs.size()) s.runs.push_back(k);
  }
  s.runs.push_back(count);
  s.pack = w.Room(0);
  s.backed = w.Backed();
  s.next.store(0);
  NRun<Job>(params);
  w.Written(s.at[count]);
}

// The count and the cells' entries, in the cells' order. Large packs go to the worker threads in
// batches that fit the block as it is, at their largest size; the entry after a batch, when the
// rest of the block is too short for another, is written here, so that the block grows (or not)
// exactly where the serial writing grows it.
template <class I>
void WriteEntries(CPackWriter& w, const I& image, const std::vector<std::pair<int, int>>& cells, bool flatTest,
                  int mode) {
  w.U32(uint32_t(cells.size()));
  const bool threads = NMultiThread() && NMaxThread() > 1 && cells.size() * kBlockBytes<I> >= kThreadedPackBytes;
  const size_t least = threads ? std::max<size_t>(1, kThreadedBatchBytes / kBlockBytes<I>) : SIZE_MAX;
  for (size_t k = 0; k < cells.size();) {
    const size_t fit = std::min(w.Free() / EntryBound<I>(), cells.size() - k);
    // Only fresh memory pays for the second pass: resident pages take the pack as fast as one
    // thread compresses it.
    if (fit >= least && w.Free() - w.Backed() >= kThreadedPackBytes) {
      WriteBatch(w, image, cells.data() + k, fit, flatTest, mode);
      k += fit;
    } else {
      WriteEntry(w, image, cells[k].first, cells[k].second, flatTest, mode);
      ++k;
    }
  }
}

// Walks the pack's entries without touching an image: the counts, modes and lengths must fit
// the bytes and the tile size, so that a damaged pack is refused before anything changes.
template <class I>
bool CheckPack(const uint8_t* p, size_t n) {
  if (n < 4) return false;
  const uint32_t count = GetU32(p);
  size_t at = 4;
  for (uint32_t k = 0; k < count; ++k) {
    if (n - at < 16) return false;
    const uint32_t mode = GetU32(p + at + 8);
    at += 16;
    if (mode == kEmpty) continue;
    if (mode == kFlat) {
      const size_t len = Align4(sizeof(typename I::PixelType));
      if (n - at < len) return false;
      at += len;
      continue;
    }
    if (mode != kRaw && mode != kSnappy) return false;
    if (n - at < 4) return false;
    const size_t len = GetU32(p + at);
    at += 4;
    if (mode == kRaw && len != kBlockBytes<I>) return false;
    if (n - at < len) return false;
    const size_t padded = Align4(len);
    at += padded <= n - at ? padded : n - at;
  }
  return true;
}

}  // namespace

template <class I>
CTilePacker<I>::CTilePacker(int mode) : mode_(mode) {}

template <class I>
CTilePacker<I>::~CTilePacker() {
  ReleaseBlock();
}

template <class I>
void CTilePacker<I>::ReleaseBlock() {
  if (buffer_ == nullptr || buffer_->m_data == nullptr) return;
  NImageLargeBlockGive(buffer_->m_data, blockBytes_);
  buffer_->m_data = nullptr;
  blockBytes_ = 0;
}

template <class I>
const uint8_t* CTilePacker<I>::Bytes() const {
  return buffer_ != nullptr ? buffer_->m_data : nullptr;
}

template <class I>
int64_t CTilePacker<I>::Size() const {
  return hasData_ && buffer_ != nullptr ? int64_t(buffer_->m_size) : 0;
}

template <class I>
void CTilePacker<I>::Store(CPackWriter& w) {
  // The buffer holds int32 sizes; a bigger pack is an allocation that cannot be made.
  const int64_t n = int64_t(w.Size());
  const int64_t capacity = 1024 * (n / 1024 + 1);
  if (capacity > INT32_MAX) throw std::bad_alloc();
  // What the buffer holds after receiving the pack in one write with its 1024-byte step.
  auto buffer = std::make_unique<CBitBuffer>(1024);
  size_t block = 0;
  buffer->m_data = w.Finish(size_t(capacity), &block);
  buffer->m_size = int32_t(capacity);
  buffer->m_pos = int32_t(n);
  ReleaseBlock();
  buffer_ = std::move(buffer);
  blockBytes_ = block;
  bytes_ = n;
  hasData_ = true;
}

template <class I>
void CTilePacker<I>::Encode(const I& image, const NRECT* r, bool flatTest) {
  constexpr int64_t N = I::kTileSize;
  width_ = image.Width();
  height_ = image.Height();
  int64_t x0 = 0, y0 = 0, x1 = width_, y1 = height_;
  if (r != nullptr) {
    x0 = std::max<int64_t>(x0, r->x);
    y0 = std::max<int64_t>(y0, r->y);
    x1 = std::min<int64_t>(x1, int64_t{r->x} + r->width);
    y1 = std::min<int64_t>(y1, int64_t{r->y} + r->height);
  }
  int64_t c0 = 0, r0 = 0, cols = 0, rows = 0;
  if (x1 > x0 && y1 > y0) {
    c0 = x0 / N;
    r0 = y0 / N;
    cols = (x1 + N - 1) / N - c0;
    rows = (y1 + N - 1) / N - r0;
  }
  std::vector<std::pair<int, int>> cells;
  cells.reserve(size_t(cols * rows));
  for (int64_t row = r0; row < r0 + rows; ++row) {
    for (int64_t c = c0; c < c0 + cols; ++c) cells.emplace_back(int(c), int(row));
  }
  CPackWriter w(PackBound<I>(cells.size()));
  WriteEntries(w, image, cells, flatTest, mode_);
  Store(w);
}

template <class I>
void CTilePacker<I>::Encode(const I& image, const CDirtyRect& dirty, bool flatTest) {
  std::vector<NRECT> cells;
  dirty.GetRects(cells);
  if (cells.empty()) return;
  constexpr int N = I::kTileSize;
  width_ = image.Width();
  height_ = image.Height();
  std::vector<std::pair<int, int>> at;
  at.reserve(cells.size());
  for (const NRECT& cell : cells) at.emplace_back(cell.x / N, cell.y / N);
  CPackWriter w(PackBound<I>(at.size()));
  WriteEntries(w, image, at, flatTest, mode_);
  Store(w);
}

namespace {

// What putting one entry back did: the next entry follows, the decode stops with true (a tile
// that could not be made: the tiles so far stay), or with false (a payload that does not
// unpack).
enum class TApplied { kNext, kStop, kFail };

// Puts back the entry whose header starts at `at` and moves `at` past it.
template <class I>
TApplied ApplyEntry(I& image, const uint8_t* p, size_t n, size_t& at) {
  using P = typename I::PixelType;
  const int c = int(GetU32(p + at));
  const int r = int(GetU32(p + at + 4));
  const uint32_t mode = GetU32(p + at + 8);
  const uint32_t counter = GetU32(p + at + 12);
  at += 16;
  const int i = image.CellIndex(c, r);
  if (mode == kEmpty) {
    image.ClearTile(c, r);
  } else if (mode == kFlat) {
    P v{};
    std::memcpy(&v, p + at, sizeof v);
    at += Align4(sizeof v);
    image.SetTileColor(c, r, v);
  } else {
    const size_t len = GetU32(p + at);
    const uint8_t* data = p + at + 4;
    at = std::min(n, at + 4 + Align4(len));
    if (i < 0) return TApplied::kNext;
    typename I::TileType* t = image.TileAlloc(c, r);
    if (t == nullptr) return TApplied::kStop;
    uint8_t* block = reinterpret_cast<uint8_t*>(t->Pixels());
    if (mode == kRaw) {
      std::memcpy(block, data, kBlockBytes<I>);
    } else {
      const char* z = reinterpret_cast<const char*>(data);
      size_t rawLength = 0;
      if (!snappy::GetUncompressedLength(z, len, &rawLength) || rawLength != kBlockBytes<I> ||
          !snappy::RawUncompress(z, len, reinterpret_cast<char*>(block))) {
        return TApplied::kFail;
      }
    }
  }
  if (i >= 0 && !image.NoCount()) image.Counter(i).count = counter;
  return TApplied::kNext;
}

// Compressed tiles' bytes from which a pack is unpacked on the worker threads.
constexpr size_t kThreadedUnpackBytes = size_t{2} << 20;

// A compressed entry of a cell in the grid: where its header and its payload are, and the tile
// it unpacks into once made.
template <class I>
struct CSnappyEntry {
  size_t header;
  const char* z;
  size_t len;
  uint8_t* block;
  int cell;
  uint32_t counter;
  bool fresh;                  // the tile was made for it
  typename I::PixelType flat;  // the cell's value
  bool unpacked;
};

// The pack put back with the compressed entries unpacked on the worker threads: the entries
// in order, a compressed one's tile made (and counted), then the payloads unpacked into their
// tiles and their counters set, each tile's bytes and counter those of the serial decode. Checking the payloads
// first, so that a damaged one would stop the decode where the serial one stops, costs as much
// as unpacking them: a damaged payload (which no pack this file writes holds) gives false and
// the bytes the serial decode leaves in its tile and before it, with the entries after it put
// back as well. False without changing the
// image when the pack is not one for that: too few compressed bytes, or a cell listed twice,
// whose later entry could free the tile an earlier one unpacks into.
template <class I>
bool DecodeThreaded(I& image, const uint8_t* p, size_t n, bool* result) {
  if (!NMultiThread() || NMaxThread() <= 1) return false;
  const uint32_t count = GetU32(p);
  std::vector<CSnappyEntry<I>> entries;
  std::vector<uint8_t> listed(size_t(std::max(image.Count(), 0)), 0);
  size_t at = 4;
  for (uint32_t k = 0; k < count; ++k) {
    const size_t header = at;
    const int i = image.CellIndex(int(GetU32(p + at)), int(GetU32(p + at + 4)));
    const uint32_t mode = GetU32(p + at + 8);
    at += 16;
    if (mode == kFlat) {
      at += Align4(sizeof(typename I::PixelType));
    } else if (mode != kEmpty) {
      const size_t len = GetU32(p + at);
      if (mode == kSnappy && i >= 0) {
        CSnappyEntry<I> e{};
        e.header = header;
        e.z = reinterpret_cast<const char*>(p + at + 4);
        e.len = len;
        e.cell = i;
        entries.push_back(e);
      }
      at = std::min(n, at + 4 + Align4(len));
    }
    if (i < 0) continue;
    if (listed[size_t(i)] != 0) return false;
    listed[size_t(i)] = 1;
  }
  if (entries.size() * kBlockBytes<I> < kThreadedUnpackBytes) return false;
  at = 4;
  size_t next = 0;
  TApplied applied = TApplied::kNext;
  for (uint32_t k = 0; k < count && applied == TApplied::kNext; ++k) {
    if (next == entries.size() || entries[next].header != at) {
      applied = ApplyEntry(image, p, n, at);
      continue;
    }
    CSnappyEntry<I>& s = entries[next];
    size_t rawLength = 0;
    if (!snappy::GetUncompressedLength(s.z, s.len, &rawLength) || rawLength != kBlockBytes<I>) {
      applied = ApplyEntry(image, p, n, at);  // refused as the serial decode refuses it
      break;
    }
    const int c = int(GetU32(p + at)), r = int(GetU32(p + at + 4));
    s.counter = GetU32(p + at + 12);
    s.fresh = image.Tile(c, r) == nullptr;
    // Unfilled: a payload of the tile's size writes every byte of it.
    typename I::TileType* t = image.TileAllocForOverwrite(c, r);
    if (t == nullptr) {
      applied = TApplied::kStop;
      break;
    }
    s.block = reinterpret_cast<uint8_t*>(t->Pixels());
    s.flat = image.Color(c, r);
    at = std::min(n, size_t(s.z - reinterpret_cast<const char*>(p)) + Align4(s.len));
    ++next;
  }
  NRunClaimed(int64_t(next), 0, nullptr, [&](int64_t e, int) {
    CSnappyEntry<I>& s = entries[size_t(e)];
    char* block = reinterpret_cast<char*>(s.block);
    s.unpacked = snappy::RawUncompress(s.z, s.len, block);
    // A damaged payload leaves the bytes the serial decode leaves: what it unpacked over the
    // tile as it was, a new one filled with the cell's value.
    if (s.unpacked || !s.fresh) return;
    tile_detail::FillRow(s.block, kBlockBytes<I>, s.flat);
    (void)snappy::RawUncompress(s.z, s.len, block);
  });
  // A tile unpacked takes its stored counter; a damaged one keeps its count, as serially.
  bool unpacked = true;
  for (size_t e = 0; e < next; ++e) {
    unpacked = unpacked && entries[e].unpacked;
    if (entries[e].unpacked && !image.NoCount()) image.Counter(entries[e].cell).count = entries[e].counter;
  }
  *result = unpacked && applied != TApplied::kFail;
  return true;
}

}  // namespace

template <class I>
bool CTilePacker<I>::Decode(I& image) const {
  if (!hasData_ || buffer_ == nullptr || width_ != image.Width() || height_ != image.Height()) {
    return false;
  }
  const uint8_t* p = buffer_->m_data;
  const size_t n = size_t(bytes_);
  if (!CheckPack<I>(p, n)) return false;
  bool result = true;
  if (DecodeThreaded(image, p, n, &result)) return result;
  const uint32_t count = GetU32(p);
  size_t at = 4;
  for (uint32_t k = 0; k < count; ++k) {
    const TApplied applied = ApplyEntry(image, p, n, at);
    if (applied != TApplied::kNext) return applied == TApplied::kStop;
  }
  return true;
}

template <class I>
bool HoldsAnyPixel(const I& image) {
  for (int i = 0; i < image.Count(); ++i) {
    if (image.TileAt(i) != nullptr || tile_detail::Value(image.ColorAt(i)) != 0) return true;
  }
  return false;
}

template bool HoldsAnyPixel(const CImageTile<CImage1, 128>&);
template bool HoldsAnyPixel(const CImageTile<CImage8, 128>&);
template bool HoldsAnyPixel(const CImageTile<CImage16, 128>&);
template bool HoldsAnyPixel(const CImageTile<CImage32, 128>&);
template bool HoldsAnyPixel(const CImageTile<CImage64, 128>&);

template class CTilePacker<CImageTile<CImage1, 128>>;
template class CTilePacker<CImageTile<CImage8, 128>>;
template class CTilePacker<CImageTile<CImage16, 128>>;
template class CTilePacker<CImageTile<CImage32, 128>>;
template class CTilePacker<CImageTile<CImage64, 128>>;

}  // namespace kelm
