// Runtime dispatch between instruction sets for hot loops: the binary runs on any x86-64 and
// takes the AVX2 body where the processor has it. The dispatch runs as an ifunc resolver before
// main; ThreadSanitizer is not initialised that early and crashes, so sanitizer builds compile
// the default body only.
#pragma once

#if defined(VELMIO_NO_TARGET_CLONES) || !defined(__x86_64__)
#define VELMIO_TARGET_CLONES(...)
#else
#define VELMIO_TARGET_CLONES(...) __attribute__((target_clones(__VA_ARGS__)))
#endif
