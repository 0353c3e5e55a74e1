// Packed documents for the save tests: the Python reader's view of a file, and documents of
// painted raster layers whose pixels follow from a seed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "../../support/temp_folder.h"
#include "dizov/file/vli_pack.h"
#include "dizov/model/layer_mask.h"
#include "doc_fixture.h"
#include "kelm/base/charcode.h"

namespace velmio_test {

// One "PAC " entry as the reader saw it: everything of the stored entry but its name.
struct PackedEntry {
  int storage = -1;
  long stored = -1, unpacked = -1;
  std::string sha256;
  bool operator==(const PackedEntry&) const = default;
};
using PackedEntries = std::map<std::string, PackedEntry>;

// Runs vlp_oracle.py over the file; fails the test when the reader refuses it. A partial file
// (an edited-only save) need not hold every layer's entry.
inline PackedEntries ReadPacked(const std::wstring& path, bool partial = false) {
  PackedEntries out;
  const std::string cmd = "/usr/bin/python3 '" VELMIO_TEST_DIR "/vlp_oracle.py' " +
                          std::string(partial ? "--partial '" : "'") + kelm::unicode_to_utf8(path) + "' 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) {
    ADD_FAILURE() << "cannot run " << cmd;
    return out;
  }
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  EXPECT_EQ(::pclose(p), 0) << text;
  std::istringstream lines(text);
  std::string word;
  size_t count = 0;
  lines >> word >> count;
  EXPECT_EQ(word, "ok") << text;
  for (std::string name; lines >> name;) {
    PackedEntry e;
    lines >> e.storage >> e.stored >> e.unpacked >> e.sha256;
    EXPECT_TRUE(out.emplace(name, e).second) << "entry twice: " << name;
  }
  EXPECT_EQ(out.size(), count);
  return out;
}

// A test folder with a "work" folder in it that takes the packed saves' temporary files.
class VlpFolderTest : public ::testing::Test {
 public:
  explicit VlpFolderTest(const std::string& tag) : dir(tag) {
    std::filesystem::create_directory(dir.Path("work"));
    kelm::CDizovFileVLP::SetTempFolder(dir.Wide("work"));
  }
  ~VlpFolderTest() override { kelm::CDizovFileVLP::SetTempFolder(L""); }
  bool WorkEmpty() const { return std::filesystem::is_empty(dir.Path("work")); }
  TempFolder dir;
};

// n 32-bit layers with ids 10, 11, ... named "L<id>", painted from seed + id; every other layer
// has a painted mask.
inline void BuildPainted(Doc& d, int n, uint32_t seed) {
  for (int k = 0; k < n; ++k) {
    const int id = 10 + k;
    kelm::CDizovLayer* l = d.Add(kelm::LAYER_32BPP, id, L"L" + std::to_wstring(id));
    Paint(*l, seed + uint32_t(id));
    if (k % 2 == 1) {
      kelm::CDizovLayerMask* mask = l->CreateMask(d.engine.Width(), d.engine.Height(), kelm::CDizovLayerProp::OP_LAYER);
      PaintLike(mask->image, seed + 100 + uint32_t(id));
    }
  }
  d.engine.SetCreateTime(1700000000);
}

}  // namespace velmio_test
