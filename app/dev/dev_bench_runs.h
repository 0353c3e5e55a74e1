// The tests behind the Dev Bench's buttons, one function each, over the library's own kernels.
// Each prints through the window's memo and frees what it made before it returns.
#pragma once

#include <cstdint>
#include <string>

class TFormDevBench;

// "Fill 1", "Fill 8", "Fill 32" (bits 1, 8 or 32), then the two halves of "Fill 64/16".
void DevBenchFill(TFormDevBench& form, int bits);
void DevBenchFill64(TFormDevBench& form);
void DevBenchFill16(TFormDevBench& form);
void DevBenchMipmap(TFormDevBench& form);
void DevBenchCircle(TFormDevBench& form);
// kind: 0 large 32-bit circles, 1 large 64-bit ones, 2 small random 32-bit ones.
void DevBenchCircleNew(TFormDevBench& form, int kind, bool fade);
void DevBenchRot(TFormDevBench& form);
void DevBenchAlloc(TFormDevBench& form);
void DevBenchLine(TFormDevBench& form);
void DevBenchMaxMalloc(TFormDevBench& form);
void DevBenchSetGet(TFormDevBench& form);
void DevBenchFileWrite(TFormDevBench& form);

// The decimal text of the low 32 bits of v read as a signed int: how every time is printed.
std::string DevBenchLow32(uint64_t v);
