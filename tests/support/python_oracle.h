// Python oracles: a script run under Debian's own interpreter (where python3-pil and the
// standard library's colorsys live), and the numbers it prints.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "requires.h"

namespace velmio::testing_python {

inline constexpr const char* kPython = "/usr/bin/python3";

// The modules our oracles import that the python3 package does not bring, with their packages.
struct ModulePackage {
  const char* module;
  const char* package;
};
inline constexpr ModulePackage kModulePackages[] = {{"PIL", "python3-pil"},
                                                    {"snappy", "python3-snappy"},
                                                    {"numpy", "python3-numpy"},
                                                    {"scipy", "python3-scipy"}};

inline const char* PackageOfModule(std::string_view module) {
  for (const ModulePackage& m : kModulePackages)
    if (module == m.module) return m.package;
  return nullptr;
}

// Whether the interpreter imports the module; asked once per process.
inline bool Imports(const std::string& module) {
  static std::map<std::string, bool> known;
  const auto it = known.find(module);
  if (it != known.end()) return it->second;
  const std::string cmd = std::string(kPython) + " -c 'import " + module + "' >/dev/null 2>&1";
  return known[module] = std::system(cmd.c_str()) == 0;
}

// True when Debian's interpreter and the packages of the named modules (PIL, snappy, numpy,
// scipy) are there; otherwise reports the missing package (a skip, or a failure under CI) and
// returns false.
inline bool PythonHas(std::initializer_list<const char*> modules, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE()) {
  namespace deps = velmio::testing_deps;
  if (!deps::Have("python3", deps::HaveProgram(kPython), file, line)) return false;
  for (const char* module : modules) {
    const char* package = PackageOfModule(module);
    if (package == nullptr) {
      ADD_FAILURE_AT(file, line) << "no Debian package is known for the Python module " << module;
      return false;
    }
    // A package listed as absent is not asked for: that saves starting the interpreter.
    if (!deps::Have(package, !deps::FakedAbsent(package) && Imports(module), file, line)) return false;
  }
  return true;
}

// Whether a line of the script imports the module ("import m", "import a, m", "from m import").
inline bool ScriptImports(const std::string& script, std::string_view module) {
  const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("import") == std::string::npos) continue;
    for (size_t at = line.find(module); at != std::string::npos; at = line.find(module, at + 1)) {
      const size_t end = at + module.size();
      if ((at == 0 || !isName(line[at - 1])) && (end == line.size() || !isName(line[end]))) return true;
    }
  }
  return false;
}

// PythonHas for the modules the script imports.
inline bool PythonReadyFor(const std::string& script, const char* file = __builtin_FILE(),
                           int line = __builtin_LINE()) {
  if (!PythonHas({}, file, line)) return false;
  for (const ModulePackage& m : kModulePackages)
    if (ScriptImports(script, m.module) && !PythonHas({m.module}, file, line)) return false;
  return true;
}

// Runs a Python script under Debian's interpreter and returns its standard output. False when
// the interpreter or a module's package is missing (reported as PythonHas does) or when the
// script fails, which is a test failure showing its error output: the test must then return.
inline bool RunPython(const std::string& script, std::string* out, const char* file = __builtin_FILE(),
                      int line = __builtin_LINE()) {
  if (!PythonReadyFor(script, file, line)) return false;
  const auto dir = std::filesystem::temp_directory_path() / ("velmio_oracle_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto scriptFile = dir / "oracle.py";
  const auto errFile = dir / "stderr.txt";
  std::ofstream(scriptFile) << script;
  const std::string cmd = std::string(kPython) + " " + scriptFile.string() + " 2>" + errFile.string();
  FILE* pipe = popen(cmd.c_str(), "r");
  bool ok = pipe != nullptr;
  if (pipe) {
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out->append(buf, n);
    ok = pclose(pipe) == 0;
  }
  if (!ok) {
    std::ifstream err(errFile);
    const std::string text((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
    ADD_FAILURE_AT(file, line) << "the Python oracle failed:\n" << text << "\nits output:\n" << *out;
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
