// A temporary folder made for one test or suite and removed with it. Its name holds characters
// outside ASCII and outside the Basic Multilingual Plane, since the code under test takes wide
// paths and must carry them to the file system intact.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kelm/base/charcode.h"

namespace velmio_test {

class TempFolder {
 public:
  using Bytes = std::vector<uint8_t>;

  explicit TempFolder(const std::string& tag) {
    path_ = std::filesystem::temp_directory_path() /
            std::filesystem::path("velmio_" + tag + "_" + std::to_string(::getpid()) +
                                  "_\xC3\xBC\xF0\x9F\x98\x80");
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  std::filesystem::path Path(const std::string& name) const { return path_ / name; }
  std::string Utf8(const std::string& name) const { return Path(name).string(); }
  std::wstring Wide(const std::string& name) const { return kelm::utf8_to_unicode(Utf8(name)); }
  // The folder itself with a trailing '/', as a path prefix.
  std::wstring WidePrefix() const { return kelm::utf8_to_unicode(path_.string()) + L"/"; }

  std::wstring Write(const std::string& name, const Bytes& bytes) const {
    std::ofstream f(Path(name), std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return Wide(name);
  }
  Bytes Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), {});
  }
  // The names of the entries, sorted.
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace velmio_test
