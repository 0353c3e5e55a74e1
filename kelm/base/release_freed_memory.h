// Giving the heap's free memory back to the system after a large free: a document closed, an
// undo history or a large layer freed.
//
// glibc keeps freed chunks for later allocations; only those that end at the top of an arena go
// back by themselves. Tiles freed by the thousand lie between chunks still in use, so a closed
// document's gigabytes stayed resident for the life of the process until malloc_trim(0) gave
// their pages back. That walk costs from a few milliseconds to a third of a second after
// gigabytes freed, so it runs on a thread of its own: a request returns at once, and requests
// made while a pass runs are served by one more pass. Elsewhere than glibc nothing is done.
//
// Never call it per stroke or per undo step: each pass walks every free chunk of the heap.
// Every function is safe to call from any thread, also during the end of the program (the
// thread is joined at exit, and later requests do nothing).
#pragma once

#include <cstdint>

namespace kelm {

// Asks for a pass of the trim; returns at once.
void ReleaseFreedMemory();

// While one lives (on any thread), requests wait for it to end: a document's teardown frees in
// many steps that each may ask, and a pass in the middle of it would hold the heap's locks the
// teardown needs. The last batch to end passes a waiting request on.
class CFreedMemoryBatch {
 public:
  CFreedMemoryBatch();
  ~CFreedMemoryBatch();
  CFreedMemoryBatch(const CFreedMemoryBatch&) = delete;
  CFreedMemoryBatch& operator=(const CFreedMemoryBatch&) = delete;
};

// Waits until the requests made before the call have been served by a finished pass; returns
// at once when none waits. For tests and benchmarks; not inside a batch.
void ReleaseFreedMemoryWait();

// Passes finished since the start (tests).
uint64_t ReleaseFreedMemoryPasses();

// Whether requests start passes (default true); off, they do nothing. For benchmarks that
// measure a close without the release.
void SetReleaseFreedMemoryEnabled(bool enabled);

}  // namespace kelm
