// The readers take paths, so each input is written to a file of this process first. The file
// lives in /dev/shm when it exists (no disk traffic at millions of runs) and is named after the
// process, so parallel fuzzing jobs never share one.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

inline const std::wstring& InputPath() {
  static const std::wstring path = [] {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    const std::string p = std::string(dir) + "/velmio-fuzz-" + std::to_string(getpid());
    return std::wstring(p.begin(), p.end());
  }();
  return path;
}

// Replaces the file's contents with the input; false when the file cannot be written.
inline bool WriteInput(const uint8_t* data, size_t size) {
  const std::wstring& w = InputPath();
  const std::string p(w.begin(), w.end());
  FILE* f = std::fopen(p.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

}  // namespace fuzz
