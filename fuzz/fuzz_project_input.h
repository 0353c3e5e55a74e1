// Input of the project-file reader, shared by the libFuzzer target and the replay-and-mutate
// test of the sanitizer build: any bytes given as a ".vlps" file must open or be refused, a
// refused file leaves no pages, and what opened must save and read back to the same bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_file.h"
#include "kelm/base/file.h"
#include "kelm/ui/project_view.h"

namespace fuzz {

inline std::string ProjectSavedBytes(const kelm::CDizovProjectView& p) {
  kelm::CFileRead read;
  if (!read.Open(p.path)) std::abort();
  return std::string(reinterpret_cast<const char*>(read.Buffer()), size_t(read.Length()));
}

inline void ProjectOpenInput(const uint8_t* data, size_t size) {
  if (!WriteInput(data, size)) return;
  kelm::CDizovProjectView p;
  bool missing = false;
  if (!p.Open(InputPath(), &missing)) {
    if (!p.IsClosed() || missing) std::abort();
    return;
  }
  if (p.current != (p.IsClosed() ? -1 : 0) || p.begin < 0 || p.dpi < 1) std::abort();
  // Saved beside the input (the same folder, so the pages find the same files), reopened and
  // saved again: a lossy first write is allowed (six significant digits), a second change is not.
  p.path = InputPath() + L".vlps";
  if (!p.Save()) return;
  const std::string first = ProjectSavedBytes(p);
  kelm::CDizovProjectView back;
  if (!back.Open(p.path, &missing)) std::abort();
  if (!back.Save()) return;
  if (ProjectSavedBytes(back) != first) std::abort();
  std::error_code ec;
  std::filesystem::remove(kelm::FileSystemPath(p.path), ec);
}

}  // namespace fuzz
