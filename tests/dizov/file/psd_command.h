// The standard output of a command line, for the PSD tests' outside programs (transicc,
// ImageMagick's convert).
#pragma once

#include <cstdio>
#include <string>

namespace velmio_test {

// True when the command ran and ended with status 0; *out receives what it printed.
inline bool PsdCommandOutput(const std::string& cmd, std::string* out) {
  FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return false;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out->append(buf, n);
  return pclose(pipe) == 0;
}

}  // namespace velmio_test
