// A document core to hang layers on, and packer round trips through a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "../../support/temp_folder.h"
#include "dizov/model/dizov_core.h"
#include "dizov/model/dizov_system.h"
#include "dizov/model/layer.h"
#include "kelm/base/packer.h"

namespace velmio_test {

struct LayerDoc {
  explicit LayerDoc(int w = 300, int h = 200) : core(nullptr, nullptr, nullptr, &system) {
    core.Resize(w, h);
    core.SetDpi(350);
  }
  kelm::CDizovSystem system;
  kelm::CDizovCore core;
};

// An entry of a container: its stored form and content.
struct ReadEntry {
  bool found = false;
  kelm::TPackerHeader header{};
  std::vector<unsigned char> bytes;
};

inline ReadEntry GetEntry(const std::wstring& path, const std::string& name) {
  ReadEntry e;
  kelm::CPackerDecode dec;
  if (!dec.Open(path)) return e;
  unsigned char* data = nullptr;
  e.found = dec.Get(name, e.header, &data);
  if (data != nullptr) {
    e.bytes.assign(data, data + e.header.unpackedSize);
    std::free(data);
  }
  return e;
}

}  // namespace velmio_test
