// The object window's clipboard block: not the objects themselves but a reference to them in a
// document still open in this run (its window number, the layer, the layer's object count when
// written and the indices of the chosen objects). Paste copies them out of that document.
//
// Block: the own header ("KELM", kind 100 copied or 101 cut, length 16 + 4n), then 32-bit
// little-endian window, layer, count, n and the n indices ascending. Any program can publish
// our type, so the reader trusts nothing: the length must be exactly 16 + 4n with n in
// 0..1024, and the run's 8-byte token must follow the payload, so that a block of another
// running copy of the program (whose window numbers mean other windows) never counts.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kelm {

constexpr int kClipVectorMaxObjects = 1024;
constexpr int kClipVectorTokenBytes = 8;

struct TClipVector {
  int32_t kind = 0;
  int32_t window = 0;
  int32_t layer = -1;
  int32_t count = 0;
  std::vector<int32_t> indices;
};

// This run's token (random, chosen at first use); a test sets another to play a second copy.
uint64_t ClipInstanceToken();
void SetClipInstanceToken(uint64_t token);

// Empties the clipboard and puts the block of v (kind, window, layer, count, indices) on it.
bool SetClipVector(const TClipVector& v);
// Puts the empty block (kind 0, length 0) beside the clipboard's other formats.
bool ClearClipVector();

// What the reader asks of the open documents: the object count of vector layer `layer` of
// window `window`, or -1 when no such window is open or that layer is missing or of another kind.
using TClipVectorSource = std::function<int(int32_t window, int32_t layer)>;

// Reads and checks the block: ours and of this run, kind 100 or 101, a well-formed payload, the
// window open, its layer a vector layer whose count matches, every index below the count and
// above the one before. False for anything else; *out may then be partly filled.
bool GetClipVector(TClipVector* out, const TClipVectorSource& source);

}  // namespace kelm
