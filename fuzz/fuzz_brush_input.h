// Inputs of the brush readers, shared by the libFuzzer targets and the replay-and-mutate test
// of the sanitizer build.
//
// BrushElementInput: the input is XML text; its root is read as a brush element (byte 0's low
// bit picks version 0 or 1). What was read must write an element that reads back.
// BrushFileInput: the input is a brush file, imported into a scratch tree of the three resource
// folders. Whatever names the file carries, nothing may appear outside those folders.
#pragma once

#include <tinyxml.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "dizov/file/brush_xml.h"
#include "dizov/file/vli_description.h"
#include "fuzz/fuzz_file.h"
#include "kelm/base/charcode.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/stroke/brush_info.h"

namespace fuzz {

inline void BrushElementInput(const uint8_t* data, size_t size) {
  if (size == 0) return;
  TiXmlDocument doc;
  if (!kelm::VliParseDescription(doc, reinterpret_cast<const char*>(data), size)) return;
  TiXmlElement* root = doc.RootElement();
  if (root == nullptr) return;
  kelm::CBrushInfo brush;
  kelm::CDizovFileVLB::GetElement(root, brush, true, (data[0] & 1) != 0 ? 0 : 1);
  TiXmlElement again("Brush");
  kelm::CDizovFileVLB::SetElement(again, brush, true, true);
  kelm::CBrushInfo back;
  if (!kelm::CDizovFileVLB::GetElement(&again, back, true, 1)) std::abort();
}

// The scratch tree beside the input file: the three folders two levels down in it, so that a
// name climbing out of a folder still lands where the check below sees it. Emptied every run.
inline void BrushFileInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  if (!WriteInput(data, size)) return;
  const std::wstring& input = InputPath();
  const fs::path root = fs::path(std::string(input.begin(), input.end()) + ".tree");
  const fs::path base = root / "a" / "b";
  const char* folders[] = {"brush_bitmap", "brush_texture", "brush_script"};
  std::error_code ec;
  fs::remove_all(root, ec);
  for (const char* f : folders) fs::create_directories(base / f, ec);
  const auto folder = [&](const char* f) { return kelm::utf8_to_unicode((base / f).string()) + L"/"; };
  const std::wstring oldScript = kelm::CDizovFolder::GetBrushScript();
  kelm::CDizovFolder::SetBrushScript(folder("brush_script"));
  kelm::CBrushInfo brush;
  kelm::CDizovFileVLB::Import(input, &brush, folder("brush_bitmap"), folder("brush_texture"));
  kelm::CDizovFolder::SetBrushScript(oldScript);
  // Only the folders and plain files directly inside the three.
  for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
    const fs::path& p = e.path();
    const bool path = p == root / "a" || p == base;
    const bool folderItself = e.is_directory() && p.parent_path() == base;
    const bool fileInFolder = e.is_regular_file() && p.parent_path().parent_path() == base;
    if (!path && !folderItself && !fileInFolder) std::abort();
  }
  fs::remove_all(root, ec);
}

}  // namespace fuzz
