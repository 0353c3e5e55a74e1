// Shared pieces of the settings tests: a clean engine state per test, and the values of one
// settings section as the file would spell them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dizov/input/corvan_manager.h"
#include "dizov/model/dizov_system.h"
#include "kelm/base/charcode.h"
#include "kelm/base/config_file.h"
#include "kelm/base/dizov_globals.h"
#include "kelm/base/str.h"
#include "kelm/pixel/pixel_blend.h"

namespace velmio_config_test {

// A value as written: its type word and its text.
struct TWritten {
  std::string type;
  std::string value;
  bool operator==(const TWritten& o) const { return type == o.type && value == o.value; }
};

inline std::ostream& operator<<(std::ostream& os, const TWritten& w) {
  return os << w.type << " \"" << w.value << "\"";
}

inline TWritten Spell(const kelm::CConfigValue& v) {
  switch (v.type) {
    case kelm::kConfigBool: return {"bool", kelm::BoolToString(v.valueBool)};
    case kelm::kConfigStr: return {"str", v.valueStr};
    case kelm::kConfigReal: return {"real", kelm::DoubleToString(v.valueReal)};
    case kelm::kConfigNum: return {"num", kelm::IntToString(v.valueNum)};
    default: return {"?", ""};
  }
}

// The keys of a section in their order, with their values.
inline std::vector<std::pair<std::string, TWritten>> Section(const kelm::CConfigFile& file,
                                                             const std::string& name) {
  std::vector<std::pair<std::string, TWritten>> out;
  int index = 0;
  if (!file.FolderExists(name, index)) return out;
  for (const kelm::CConfigValue& v : file.values[index]) out.emplace_back(v.name, Spell(v));
  return out;
}

inline std::map<std::string, TWritten> SectionMap(const kelm::CConfigFile& file,
                                                  const std::string& name) {
  std::map<std::string, TWritten> out;
  for (auto& [k, v] : Section(file, name)) out.emplace(k, v);
  return out;
}

// The process-wide state the loader writes into, put back to a fresh start before each test:
// a new engine settings object, the manager's start-up defaults, both global switches off and
// the interface scale 1.
class ConfigStateTest : public testing::Test {
 public:
  static void ResetGlobals() {
    kelm::AM()->SetVelmioDefault();
    kelm::CDizov::SetDarkMode(false);
    kelm::SetUseOldPixelAdd(false);
    kelm::CDizov::SetUIMag(1.0);
  }
 protected:
  void SetUp() override { Fresh(); }
  void Fresh() {
    ResetGlobals();
    system_ = std::make_unique<kelm::CDizovSystem>();
    // The manager's defaults run before the loader and set this flag on the settings the
    // frame hands over.
    system_->brushThread = true;
  }
  void TearDown() override { ResetGlobals(); }
  std::unique_ptr<kelm::CDizovSystem> system_;
};

}  // namespace velmio_config_test
