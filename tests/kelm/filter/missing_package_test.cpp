// A test whose oracle's package is missing fails under CI=true, naming the package, and skips
// elsewhere; an oracle script that breaks is a failure either way. The missing package is faked
// through VELMIO_TEST_ABSENT in a second run of this executable, filtered to one oracle test.
// (This executable is small and holds Pillow oracle tests, so the second run takes little.)
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/python_oracle.h"

namespace {

struct MissingPackageRun {
  int status = -1;
  std::string output;
};

// This executable run on one test with the given environment assignments ("-u CI" unsets).
MissingPackageRun RunSelfWith(const std::string& env, const std::string& test) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  // The child runs this one test: a runner's sharding (scripts/memcheck.sh) would give it its
  // shard of the filtered list, often nothing.
  const std::string cmd = "env -u GTEST_TOTAL_SHARDS -u GTEST_SHARD_INDEX " + env + " '" + self +
                          "' --gtest_filter=" + test + " 2>&1";
  MissingPackageRun run;
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return run;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) run.output.append(buf, n);
  run.status = ::pclose(p);
  return run;
}

bool OutputHolds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(MissingPackage, FailsUnderCiAndSkipsElsewhere) {
  // Only a package that is really there shows that nothing but the listing made it missing.
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  const struct {
    const char* test;
    const char* package;
  } cases[] = {
      {"Histogram.TiledImagesAgreeWithPillow", "python3-pil"},
      {"Histogram.TiledImagesAgreeWithPillow", "python3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.test) + " without " + c.package);
    const std::string absent = std::string("VELMIO_TEST_ABSENT=fonts-vlgothic,") + c.package;
    const MissingPackageRun ci = RunSelfWith("CI=true " + absent, c.test);
    EXPECT_NE(ci.status, 0) << ci.output;
    EXPECT_TRUE(OutputHolds(ci.output, std::string("[  FAILED  ] ") + c.test)) << ci.output;
    EXPECT_TRUE(OutputHolds(ci.output, std::string("the Debian package ") + c.package + " is missing"))
        << ci.output;
    EXPECT_TRUE(OutputHolds(ci.output, "scripts/install-deps.sh")) << ci.output;

    const MissingPackageRun local = RunSelfWith("-u CI " + absent, c.test);
    EXPECT_EQ(local.status, 0) << local.output;
    EXPECT_TRUE(OutputHolds(local.output, std::string("[  SKIPPED ] ") + c.test)) << local.output;
    EXPECT_TRUE(OutputHolds(local.output, std::string("needs the Debian package ") + c.package))
        << local.output;
  }
  // Any other value of CI is not CI, and a package only named like a listed one is not absent.
  const char* const pillowTest = "Histogram.TiledImagesAgreeWithPillow";
  const MissingPackageRun other = RunSelfWith("CI=1 VELMIO_TEST_ABSENT=python3-pil", pillowTest);
  EXPECT_EQ(other.status, 0) << other.output;
  EXPECT_TRUE(OutputHolds(other.output, "[  SKIPPED ] ")) << other.output;
  const MissingPackageRun near =
      RunSelfWith("CI=true VELMIO_TEST_ABSENT=python3-pi,python3-pillow", pillowTest);
  EXPECT_EQ(near.status, 0) << near.output;
  EXPECT_TRUE(OutputHolds(near.output, std::string("[       OK ] ") + pillowTest)) << near.output;
}

// A script that fails is the oracle's failure, not a missing package.
TEST(MissingPackage, ABrokenOracleScriptFails) {
  if (!velmio::testing_python::PythonHas({"PIL"})) return;
  bool ran = true;
  std::string out;
  namespace py = velmio::testing_python;
  EXPECT_NONFATAL_FAILURE(ran = py::RunPython("import sys\nsys.exit('broken on purpose')\n", &out),
                          "broken on purpose");
  EXPECT_FALSE(ran);
  EXPECT_NONFATAL_FAILURE(ran = py::RunPython("from PIL import Image\nImage.open('/nonexistent')\n", &out),
                          "the Python oracle failed");
  EXPECT_FALSE(ran);
}

}  // namespace
