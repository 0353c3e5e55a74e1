// Python oracles: a script run under Debian's own interpreter (where python3-pil and the
// standard library's colorsys live), and the numbers it prints.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmio::testing_python {

// Runs a Python script under Debian's interpreter and returns its standard output.
inline bool RunPython(const std::string& script, std::string* out) {
  if (!std::filesystem::exists("/usr/bin/python3")) return false;
  const auto dir = std::filesystem::temp_directory_path() /
                   ("velmio_oracle_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "oracle.py";
  std::ofstream(file) << script;
  const std::string cmd = "/usr/bin/python3 " + file.string();
  FILE* pipe = popen(cmd.c_str(), "r");
  bool ok = pipe != nullptr;
  if (pipe) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out->append(buf, n);
    ok = pclose(pipe) == 0;
  }
  std::filesystem::remove_all(dir);
  return ok;
}

inline std::vector<double> ParseNumbers(const std::string& text) {
  std::vector<double> v;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == '\n')) ++p;
    if (p == end) break;
    double x;
    auto [next, ec] = std::from_chars(p, end, x);
    if (ec != std::errc()) {
      ADD_FAILURE() << "bad number in oracle output";
      break;
    }
    v.push_back(x);
    p = next;
  }
  return v;
}

}  // namespace velmio::testing_python
