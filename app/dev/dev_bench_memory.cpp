// "Max Malloc" and "File Write": how much memory the process can hold in blocks of each size, and
// how fast a large file is written, moved through, read and copied.
//
// On Linux malloc rarely fails: zeroing blocks until it does would wake the out-of-memory killer
// and take unsaved documents with it. So the blocks held at once stop at 90 % of the available
// memory (never below a floor), and a size stopped there says so.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/dev/dev_bench_runs.h"
#include "app/dev/dev_bench_win.h"
#include "app/frame/main_form.h"
#include "kelm/base/file.h"

namespace {

// Two reports on what the machine can take. For memory, blocks of each configured size are
// allocated and zeroed until an allocation fails, the cap or table is full, or time runs out, and
// all are released before the count is returned. For files, one buffer is written six times in
// different units; the last file stays on disk for the seek, read and copy timings, so the writes
// have to come first. The allocation hooks serve the memory test alone, while the file buffers use
// malloc directly.
void* DevMemoryAllocate(size_t bytes) {
  const DevBenchMemory& hooks = DevBenchMemoryHooks();
  return hooks.allocate != nullptr ? hooks.allocate(bytes) : std::malloc(bytes);
}

// A block has to go back to the allocator it came from, so the two hooks belong together: an
// allocate hook whose blocks std::free cannot take needs a release hook beside it.
void DevMemoryRelease(void* block) {
  const DevBenchMemory& hooks = DevBenchMemoryHooks();
  if (hooks.release != nullptr) {
    hooks.release(block);
  } else {
    std::free(block);
  }
}

uint64_t DevMemoryCap() {
  const DevBenchMemory& hooks = DevBenchMemoryHooks();
  const uint64_t available = hooks.available != nullptr ? hooks.available() : kelm::NAvailPhys();
  // Subtracting a tenth avoids a multiplication that could overflow: 8000 bytes available give
  // 8000 - 800 = 7200. The floor wins even when it exceeds the memory available.
  return std::max(available - available / 10, DevBenchConfig().mallocFloorBytes);
}

// A buffer of "File Write", released however the run ends.
struct DevMemoryBuffer {
  // A size of 0 leaves data null, just as a failed malloc does, so data has to be tested before
  // use.
  explicit DevMemoryBuffer(size_t bytes) : data(bytes > 0 ? std::malloc(bytes) : nullptr) {}
  ~DevMemoryBuffer() { std::free(data); }
  // A copy would free the same pointer a second time.
  DevMemoryBuffer(const DevMemoryBuffer&) = delete;
  DevMemoryBuffer& operator=(const DevMemoryBuffer&) = delete;
  void* data;
};

}  // namespace

// Returns how many blocks were held at once, or 0 when the size or the table is unusable. When an
// allocation fails neither flag is set, so a plain count means that the allocator itself refused.
int MallocTest(int64_t bytes, bool* timedOut, bool* limited) {
  const DevBenchSizes& cfg = DevBenchConfig();
  *timedOut = false;
  *limited = false;
  if (bytes <= 0 || cfg.mallocTableEntries <= 0) return 0;
  const size_t entries = size_t(cfg.mallocTableEntries);
  auto** table = static_cast<void**>(DevMemoryAllocate(entries * sizeof(void*)));
  if (table == nullptr) return 0;
  std::memset(table, 0, entries * sizeof(void*));
  // Read once, before the first block: a fresh reading in the loop would already be lowered by the
  // blocks held and count them twice.
  const uint64_t cap = DevMemoryCap();
  const uint64_t t0 = kelm::NTick();
  size_t count = 0;
  for (;;) {
    // Tested before allocating, so the total never passes the cap. With blocks of 100 and a cap of
    // 1000, count 10 asks for 1100 and stops with 10 held. A full table also counts as a limit.
    if (count == entries || uint64_t(bytes) * (count + 1) > cap) {
      *limited = true;
      break;
    }
    void* block = DevMemoryAllocate(size_t(bytes));
    if (block == nullptr) break;
    table[count++] = block;
    std::memset(block, 0, size_t(bytes));
    // The clock is checked after a block is stored and zeroed, so the block that used up the time
    // is still counted and released.
    if (kelm::NTick() - t0 > cfg.mallocTimeLimitMs) {
      *timedOut = true;
      break;
    }
  }
  for (size_t i = 0; i < count; ++i) DevMemoryRelease(table[i]);
  DevMemoryRelease(table);
  return int(count);
}

void DevBenchMaxMalloc(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  form.ClearMemo();
  for (const int size : cfg.mallocSizes) {
    bool timedOut = false, limited = false;
    form.BeforeBench();
    const int count = MallocTest(cfg.mallocUnit * size, &timedOut, &limited);
    // Multiplied as unsigned so that a large product wraps instead of being undefined as signed
    // overflow; 20 blocks of size 100 print as 2000.
    const auto total = static_cast<int32_t>(static_cast<uint32_t>(count) * static_cast<uint32_t>(size));
    const std::string text = std::to_string(total) + " [MB] (malloc/" + std::to_string(size) + "MB) ";
    form.AfterBench();
    // At most one suffix appears, since each flag is set just before leaving the loop.
    form.AppendLine(text + DevBenchLow32(form.BenchTick) + " [ms]" + (timedOut ? " (timeout)" : "") +
                    (limited ? " (limit)" : ""));
  }
}

namespace {

// The label's size: the file's bytes in decimal megabytes.
std::string DevFileSize() { return std::to_string(DevBenchConfig().fileBytes / 1000000) + " MB "; }

void DevFileWriteTest(TFormDevBench& form, const QString& folder, const uint8_t* data, const char* name,
                      int64_t block, const char* label, bool remove) {
  const int64_t total = DevBenchConfig().fileBytes;
  const QString path = folder + QLatin1String(name);
  form.BeforeBench();
  {
    // Opening and closing fall inside the timing, and the inner scope ends the file object before
    // the clock stops.
    kelm::CFileSeek out;
    out.OpenWrite(path.toStdWString());
    // Whole blocks only: a total of 1000 in blocks of 300 writes 3 blocks, 900 bytes. A block size
    // of 0 writes nothing.
    const int64_t blocks = block > 0 ? total / block : 0;
    for (int64_t i = 0; i < blocks; ++i) out.Write(data + i * block, block);
    out.Close();
  }
  form.AfterBench();
  form.AppendTime(DevFileSize() + label);
  if (remove) QFile::remove(path);
  ProcessMessages();
}

// One pass over the file: from its start, the configured steps, each a read or a move.
template <class F>
void DevFilePasses(TFormDevBench& form, const QString& path, const char* verb, F&& step) {
  const DevBenchSizes& cfg = DevBenchConfig();
  kelm::CFileSeek in;
  in.OpenRead(path.toStdWString());
  // Unlike the write test, the clock starts once the file is open and stops before it is closed.
  form.BeforeBench();
  for (int pass = 0; pass < cfg.filePasses; ++pass) {
    in.SeekSet();
    for (int l = 0; l < cfg.fileSteps; ++l) step(in, l);
  }
  form.AfterBench();
  in.Close();
  std::string text = DevFileSize();
  text.append(verb).append("(").append(std::to_string(cfg.filePasses)).append(" times): ");
  form.AppendTime(text);
  ProcessMessages();
}

}  // namespace

void DevBenchFileWrite(TFormDevBench& form) {
  const DevBenchSizes& cfg = DevBenchConfig();
  form.ClearMemo();
  const int64_t total = cfg.fileBytes;
  if (total <= 0 || cfg.fileSteps <= 0) return;
  DevMemoryBuffer source{static_cast<size_t>(total)};
  DevMemoryBuffer readBuffer{static_cast<size_t>(total)};
  if (source.data == nullptr || readBuffer.data == nullptr) return;
  // A folder of its own, removed with whatever it holds however the run ends.
  const QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/velmio-bench-XXXXXX"));
  const QString folder = dir.path() + QLatin1Char('/');

  form.BeforeBench();
  auto* words = static_cast<uint32_t*>(source.data);
  for (int64_t i = 0; i < total / 4; ++i) words[i] = uint32_t(i);
  form.AfterBench();
  form.AppendTime(DevFileSize() + "Memset: ");

  const auto* data = static_cast<const uint8_t*>(source.data);
  struct Write {
    const char* name;
    const char* label;
  };
  static constexpr Write kWrites[6] = {
      {"bench_once.test", "File Write (Once): "},
      {"bench_512_b.test", "File Write (512 bytes unit): "},
      {"bench_512_kb.test", "File Write (512 kilo bytes unit): "},
      {"bench_4_kb.test", "File Write (4 kilo bytes unit): "},
      {"bench_32_kb.test", "File Write (32 kilo bytes unit): "},
      {"bench_4_mb.test", "File Write (4 mega bytes unit): "},
  };
  // Every file but the sixth is deleted right after its timing; that one is the input of the
  // passes and the copy below.
  for (int i = 0; i < 6; ++i)
    DevFileWriteTest(form, folder, data, kWrites[i].name, cfg.fileBlocks[i], kWrites[i].label, i != 5);

  const QString kept = folder + QStringLiteral("bench_4_mb.test");
  // Rounded down, so a pass never runs past the total: 1000 bytes in 300 steps give 3 per step and
  // cover 900. The read at l * step therefore stays inside readBuffer too.
  const int64_t step = total / cfg.fileSteps;
  DevFilePasses(form, kept, "Seek ", [&](kelm::CFileSeek& in, int) { in.Seek(step); });
  auto* read = static_cast<uint8_t*>(readBuffer.data);
  DevFilePasses(form, kept, "Read ",
                [&](kelm::CFileSeek& in, int l) { in.Read(read + int64_t(l) * step, step); });
  int64_t next = 0;
  DevFilePasses(form, kept, "Read/Seek ", [&](kelm::CFileSeek& in, int l) {
    // The lambda is shared by all passes, so the slot counter has to restart with each one, or
    // later passes would write further and further into the buffer.
    if (l == 0) next = 0;
    if (l % 10 == 0) {
      // One step in ten is read and the other nine are skipped; the pieces are packed together, so
      // steps 0, 10 and 20 fill slots 0, 1 and 2.
      in.Read(read + next * step, step);
      ++next;
    } else {
      in.Seek(step);
    }
  });

  const QString copy = folder + QStringLiteral("bench_4_mb_2.test");
  // The lower bound of 1 keeps a negative setting from becoming a huge size_t.
  DevMemoryBuffer chunk{static_cast<size_t>(std::max<int64_t>(cfg.fileCopyChunk, 1))};
  form.BeforeBench();
  {
    kelm::CFileSeek in, out;
    in.OpenRead(kept.toStdWString());
    out.OpenWrite(copy.toStdWString());
    if (chunk.data != nullptr) kelm::CFileSeek::ReadAndWrite(out, in, chunk.data, cfg.fileCopyChunk, total);
  }
  form.AfterBench();
  QFile::remove(kept);
  QFile::remove(copy);
  form.AppendTime(DevFileSize() + "ReadAndWrite: ");
}
