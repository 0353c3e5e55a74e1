// Giving freed memory back to the system after a large free: a document closed, an undo history
// or a large layer freed.
//
// glibc keeps freed chunks for later allocations; only those that end at the top of an arena go
// back by themselves, so a closed document's memory stayed resident until malloc_trim(0) gave
// its pages back. That walk holds each arena's lock while it runs, so every allocation meanwhile
// waits for it: the image block pool therefore keeps the tiles (the bulk of a document) in
// mappings of its own and gives them back in a step of the pass (see img_block_pool.h), which
// leaves the heap's trim little to walk. The pass runs on a thread of its own: a request returns
// at once, and requests made while a pass runs are served by one more pass. Elsewhere than glibc
// the heap's part does nothing.
//
// The thread is started once at the program's start (ReleaseFreedMemoryStart); a request made
// before starts it. When no thread can be made, requests are left undone: nothing throws and
// nothing waits. At the end of the program a pass that runs is not waited for: its steps stop
// between pieces of their work, and the thread is left to end with the process.
//
// Never call it per stroke or per undo step: each pass walks every free chunk of the heap.
// Every function is safe to call from any thread, also during the end of the program (later
// requests do nothing).
#pragma once

#include <cstdint>

namespace kelm {

// Starts the releaser's thread unless it runs; true when it runs. Never throws.
bool ReleaseFreedMemoryStart();

// Asks for a pass; returns at once. Never throws.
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

// The window's thread works in turns of its event loop, and every command runs inside one. A
// request made on the thread named here opens a turn, which holds passes back as a batch does
// until ReleaseFreedMemoryTurnEnd (called when the loop next goes to wait for events): a command
// that frees several large layers (a folder removed, a merge, an undo of the whole document)
// makes one pass once it has returned. Requests from other threads wait for an open turn too.
void SetReleaseFreedMemoryTurnThread(bool isTurnThread);
void ReleaseFreedMemoryTurnEnd();

// Waits until the requests made before the call have been served by a finished pass; returns
// at once when none waits or no thread runs. A waiter does not wait for batches to end: the
// pass it waits for runs inside them. For tests and benchmarks.
void ReleaseFreedMemoryWait();

// Passes finished since the start (tests).
uint64_t ReleaseFreedMemoryPasses();

// Whether requests start passes (default true); off, they do nothing. For benchmarks that
// measure a close without the release.
void SetReleaseFreedMemoryEnabled(bool enabled);

// A step every pass runs before the heap's trim, on the releaser's thread (the image block pool
// gives its free blocks back there). Adding one already there does nothing; at most 8.
using TReleaseStep = void (*)();
void AddReleaseFreedMemoryStep(TReleaseStep step);
void RemoveReleaseFreedMemoryStep(TReleaseStep step);
// True once the program ends: a step stops between pieces of its work.
bool ReleaseFreedMemoryStopping();

// Test seam: called on the requesting thread after each request is counted (null: none).
void SetReleaseFreedMemoryRequestHook(void (*hook)());

// The releaser's counts (tests): requests counted, requests a begun pass covers, requests
// served by a finished pass, whether batches (or the turn) hold requests back, whether a pass
// runs and whether the thread runs.
struct TReleaseFreedMemoryCounts {
  uint64_t asked = 0;
  uint64_t begun = 0;
  uint64_t served = 0;
  bool held = false;
  bool running = false;
  bool started = false;
};
TReleaseFreedMemoryCounts ReleaseFreedMemoryCounts();

}  // namespace kelm
