// Settings files: any bytes given as config.xml must load or be refused, and what loaded must
// survive being read back through every getter.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "kelm/base/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzz::WriteInput(data, size)) return 0;
  kelm::CConfigFile file;
  file.Open(fuzz::InputPath());
  // Each getter converts the stored text its own way.
  for (size_t i = 0; i < file.folders.size(); ++i) {
    for (const kelm::CConfigValue& value : file.values[i]) {
      const std::string& folder = file.folders[i];
      bool b = false;
      int32_t n = 0;
      double r = 0;
      std::string s;
      std::wstring w;
      kelm::ConfigGetBool(file, folder, value.name, b);
      kelm::ConfigGetNum(file, folder, value.name, n);
      kelm::ConfigGetReal(file, folder, value.name, r);
      kelm::ConfigGetStr(file, folder, value.name, s);
      kelm::ConfigGetStrSJIS(file, folder, value.name, s);
      kelm::ConfigGetStrW(file, folder, value.name, w);
    }
  }
  return 0;
}
