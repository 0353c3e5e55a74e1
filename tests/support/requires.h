// Tests that need something installed outside the build (an oracle program, a Python module, a
// font, a locale, an ICC profile) ask for its Debian package here. When it is missing they skip
// with the package's name, except under CI=true: CI installs every package through
// scripts/install-deps.sh, so a missing one there is a broken install step, and the test fails.
// VELMIO_TEST_ABSENT (a comma list of package names) makes packages count as missing, to check
// that this really happens.
#pragma once

#include <gtest/gtest.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmio::testing_deps {

inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

// True when VELMIO_TEST_ABSENT lists the package.
inline bool FakedAbsent(std::string_view package) {
  const char* list = std::getenv("VELMIO_TEST_ABSENT");
  if (list == nullptr) return false;
  std::string_view rest(list);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view name = rest.substr(0, comma);
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name == package) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// True when the package is there. Otherwise records a failure (CI) or a skip (elsewhere) for the
// running test and returns false: the test must then return without checking anything more.
// Usable from helpers; a test body can use VELMIO_REQUIRE_PACKAGE instead.
inline bool Have(std::string_view package, bool present, const char* file = __builtin_FILE(),
                 int line = __builtin_LINE()) {
  const bool faked = FakedAbsent(package);
  if (present && !faked) return true;
  const std::string why = faked ? " (listed in VELMIO_TEST_ABSENT)" : "";
  if (InCi()) {
    // Fatal, so that a fixture's SetUp stops the test body too. The macros return from their
    // function; the lambdas keep them from returning from this one.
    [&] {
      GTEST_FAIL_AT(file, line) << "the Debian package " << package << " is missing" << why
                                << ": scripts/install-deps.sh installs it, and under CI=true a "
                                   "missing package fails the test instead of skipping it";
    }();
  } else {
    [&] { GTEST_SKIP() << "needs the Debian package " << package << why << " (scripts/install-deps.sh)"; }();
  }
  return false;
}

inline bool HaveFile(const char* path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// An executable found by its full path or on PATH.
inline bool HaveProgram(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::string_view rest(path != nullptr ? path : "/usr/bin:/bin");
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

// Whether the C library knows the locale, without changing the current one.
inline bool HaveLocale(const char* name) {
  const locale_t l = ::newlocale(LC_ALL_MASK, name, static_cast<locale_t>(0));
  if (l == static_cast<locale_t>(0)) return false;
  ::freelocale(l);
  return true;
}

// The German locale every test of locale-independent numbers runs under.
inline bool HaveGermanLocale(const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  return Have("locales-all", HaveLocale("de_DE.UTF-8"), file, line);
}

}  // namespace velmio::testing_deps

// In a test body: returns from it (skipped, or failed under CI) when the package is missing.
#define VELMIO_REQUIRE_PACKAGE(package, present) \
  if (!::velmio::testing_deps::Have((package), (present), __FILE__, __LINE__)) return
