// The random part of the names of a packed save's work files.
#pragma once

#include <string>

namespace kelm {

// A non-negative number in decimal from a generator seeded once from the system's entropy
// source: work files of two saves at the same moment, or of two processes, never share a name,
// and nobody can create one ahead of the save.
std::wstring VlpRandomText();

}  // namespace kelm
