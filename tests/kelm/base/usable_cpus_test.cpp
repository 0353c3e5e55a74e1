/*
 * Checks how many processors the program believes it may use, from two sides: the CPU quota of its
 * control group and the affinity mask of the calling thread. Quota cases are text files laid out
 * under a temporary root that takes the place of the file system root, so the lookup goes from
 * proc/self/cgroup and proc/self/mountinfo to the quota files inside that tree. A quota result of
 * 0 means no limit. The second test combines such trees with masks set on short-lived threads and
 * expects the smaller bound to win.
 */
#include "kelm/base/usable_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "kelm/base/run.h"
#include "tests/support/temp_folder.h"

namespace kelm {
namespace {

// In mountinfo the fourth field is the mount's root inside its hierarchy and the fifth is the
// mount point; the file system type follows the lone dash. Here the whole hierarchy is mounted at
// /sys/fs/cgroup.
constexpr const char* kMountV2 =
    "30 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev,noexec,relatime shared:4 - cgroup2 cgroup2 "
    "rw,nsdelegate\n";
// The memory hierarchy stands first, so the right mount has to be chosen by its cpu option and not
// by its position.
constexpr const char* kMountV1 =
    "29 23 0:25 / /sys/fs/cgroup/memory rw,relatime shared:9 - cgroup cgroup rw,memory\n"
    "35 23 0:30 / /sys/fs/cgroup/cpu,cpuacct rw,nosuid shared:12 - cgroup cgroup "
    "rw,cpu,cpuacct\n";
// A version 2 line has hierarchy number 0 and nothing between the two colons.
constexpr const char* kGroupV2 = "0::/user.slice/app.scope\n";
constexpr const char* kGroupV1 = "9:memory:/user.slice\n4:cpu,cpuacct:/user.slice/app.scope\n";
// Mount point, group path and file name joined, written without the leading slash because the
// case's root goes in front.
constexpr const char* kLeafV2 = "sys/fs/cgroup/user.slice/app.scope/cpu.max";
constexpr const char* kParentV2 = "sys/fs/cgroup/user.slice/cpu.max";
constexpr const char* kLeafV1 = "sys/fs/cgroup/cpu,cpuacct/user.slice/app.scope/";

// One fake file system and the processor count its quota should give.
struct CgroupTreeCase {
  const char* name;
  const char* cgroup;     // /proc/self/cgroup; null: missing
  const char* mountinfo;  // /proc/self/mountinfo; null: missing
  // Path relative to the root, then the exact content; whether a line end is present is part of
  // the case.
  std::vector<std::pair<std::string, std::string>> files;
  // Quota divided by period and rounded up, or 0 where no limit applies.
  int expect;
};

// Lays out one case's files under folder/name and returns that root.
std::string WriteCgroupTree(const velmio_test::TempFolder& folder, const CgroupTreeCase& c) {
  const std::filesystem::path root = folder.Path(c.name);
  auto put = [&root](const std::string& rel, const std::string& text) {
    const std::filesystem::path p = root / rel;
    // An ofstream does not create folders, so they have to exist before the file is opened.
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(p, std::ios::binary) << text;
  };
  // Needed for a tree without files, where put never runs and so would not create the root.
  std::filesystem::create_directories(root);
  if (c.cgroup != nullptr) put("proc/self/cgroup", c.cgroup);
  if (c.mountinfo != nullptr) put("proc/self/mountinfo", c.mountinfo);
  for (const auto& [rel, text] : c.files) put(rel, text);
  return root.string();
}

std::string V1(const char* file) { return std::string(kLeafV1) + file; }

// Some worked values: 150000 / 100000 is 1.5 and gives 2, 50000 / 100000 gives 1, and the v1 pair
// 250000 / 100000 is 2.5 and gives 3. A huge quotient is held at 1 << 20, which is 1048576. Broken
// text counts as no limit rather than as a partly read number, so "200000 100000x" does not give
// 2.
TEST(UsableCpus, CgroupQuotaFromAFakeTree) {
  const velmio_test::TempFolder folder("cgroup");
  // The names double as folder names under one temporary folder, so they must differ; a repeated
  // name would mix the files of two cases.
  const std::vector<CgroupTreeCase> cases = {
      // cgroup v2: quota / period rounded up; "max" sets no limit.
      {"v2_two", kGroupV2, kMountV2, {{kLeafV2, "200000 100000\n"}}, 2},
      {"v2_round_up", kGroupV2, kMountV2, {{kLeafV2, "150000 100000\n"}}, 2},
      {"v2_below_one", kGroupV2, kMountV2, {{kLeafV2, "50000 100000"}}, 1},
      {"v2_max", kGroupV2, kMountV2, {{kLeafV2, "max 100000\n"}}, 0},
      {"v2_huge", kGroupV2, kMountV2, {{kLeafV2, "9223372036854775807 1\n"}}, 1 << 20},
      // An ancestor's quota bounds the group: the smallest counts.
      {"v2_parent", kGroupV2, kMountV2,
       {{kLeafV2, "max 100000\n"}, {kParentV2, "300000 100000\n"}}, 3},
      {"v2_parent_lower", kGroupV2, kMountV2,
       {{kLeafV2, "400000 100000\n"}, {kParentV2, "100000 100000\n"}}, 1},
      // Malformed files set no limit; a sound ancestor still does.
      {"v2_bad_parent_ok", kGroupV2, kMountV2,
       {{kLeafV2, "2x0000 100000\n"}, {kParentV2, "300000 100000\n"}}, 3},
      {"v2_empty", kGroupV2, kMountV2, {{kLeafV2, ""}}, 0},
      {"v2_newline", kGroupV2, kMountV2, {{kLeafV2, "\n"}}, 0},
      {"v2_one_field", kGroupV2, kMountV2, {{kLeafV2, "200000\n"}}, 0},
      {"v2_three_fields", kGroupV2, kMountV2, {{kLeafV2, "200000 100000 5\n"}}, 0},
      {"v2_two_spaces", kGroupV2, kMountV2, {{kLeafV2, "200000  100000\n"}}, 0},
      {"v2_two_lines", kGroupV2, kMountV2, {{kLeafV2, "200000 100000\n\n"}}, 0},
      {"v2_zero_period", kGroupV2, kMountV2, {{kLeafV2, "200000 0\n"}}, 0},
      {"v2_zero_quota", kGroupV2, kMountV2, {{kLeafV2, "0 100000\n"}}, 0},
      {"v2_negative", kGroupV2, kMountV2, {{kLeafV2, "-200000 100000\n"}}, 0},
      {"v2_plus", kGroupV2, kMountV2, {{kLeafV2, "+200000 100000\n"}}, 0},
      {"v2_overflow", kGroupV2, kMountV2, {{kLeafV2, "99999999999999999999 100000\n"}}, 0},
      {"v2_text_after", kGroupV2, kMountV2, {{kLeafV2, "200000 100000x\n"}}, 0},
      {"v2_max_period_bad", kGroupV2, kMountV2, {{kLeafV2, "max abc\n"}}, 0},
      {"v2_too_long", kGroupV2, kMountV2, {{kLeafV2, std::string(70000, '1') + " 100000\n"}}, 0},
      // cgroup v1: the hierarchy that holds the cpu controller.
      {"v1_three", kGroupV1, kMountV1,
       {{V1("cpu.cfs_quota_us"), "300000\n"}, {V1("cpu.cfs_period_us"), "100000\n"}}, 3},
      {"v1_unlimited", kGroupV1, kMountV1,
       {{V1("cpu.cfs_quota_us"), "-1\n"}, {V1("cpu.cfs_period_us"), "100000\n"}}, 0},
      {"v1_no_period", kGroupV1, kMountV1, {{V1("cpu.cfs_quota_us"), "300000\n"}}, 0},
      {"v1_zero_period", kGroupV1, kMountV1,
       {{V1("cpu.cfs_quota_us"), "300000\n"}, {V1("cpu.cfs_period_us"), "0\n"}}, 0},
      {"v1_minus_two", kGroupV1, kMountV1,
       {{V1("cpu.cfs_quota_us"), "-2\n"}, {V1("cpu.cfs_period_us"), "100000\n"}}, 0},
      // A container's mount shows only its own group: the group path is cut by the mount root.
      {"v1_mount_root", "4:cpu,cpuacct:/docker/abc\n",
       "40 30 0:30 /docker/abc /sys/fs/cgroup/cpu ro,nosuid - cgroup cgroup rw,cpuacct,cpu\n",
       {{"sys/fs/cgroup/cpu/cpu.cfs_quota_us", "250000\n"},
        {"sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
       3},
      {"v1_outside_mount", "4:cpu,cpuacct:/other\n",
       "40 30 0:30 /docker/abc /sys/fs/cgroup/cpu ro,nosuid - cgroup cgroup rw,cpuacct,cpu\n",
       {{"sys/fs/cgroup/cpu/cpu.cfs_quota_us", "250000\n"},
        {"sys/fs/cgroup/cpu/cpu.cfs_period_us", "100000\n"}},
       0},
      // A mount point with a space, written escaped in mountinfo.
      {"v2_escaped_mount", "0::/\n", "30 23 0:26 / /sys/fs/my\\040cg rw - cgroup2 cgroup2 rw\n",
       {{"sys/fs/my cg/cpu.max", "400000 100000\n"}}, 4},
      // Missing or malformed process files.
      {"no_cgroup_file", nullptr, kMountV2, {{kLeafV2, "200000 100000\n"}}, 0},
      {"no_mountinfo", kGroupV2, nullptr, {{kLeafV2, "200000 100000\n"}}, 0},
      {"group_not_absolute", "0::user.slice/app.scope\n", kMountV2,
       {{kLeafV2, "200000 100000\n"}}, 0},
      {"group_garbage", "garbage\n", kMountV2, {{kLeafV2, "200000 100000\n"}}, 0},
      {"mountinfo_short", kGroupV2, "30 23 0:26 / /sys/fs/cgroup - cgroup2\n",
       {{kLeafV2, "200000 100000\n"}}, 0},
      {"v2_no_files", kGroupV2, kMountV2, {}, 0},
  };
  // In v1_mount_root the mount root /docker/abc is cut from the equal group path, which leaves the
  // mount point itself as the place of the quota files. In v1_outside_mount the group /other does
  // not lie under that root, so the quota found at the mount point must not be applied.
  for (const CgroupTreeCase& c : cases) {
    EXPECT_EQ(NCgroupProcessorNum(WriteCgroupTree(folder, c)), c.expect) << c.name;
  }
}

// The processors of this thread's mask, in order.
std::vector<int> AllowedCpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  std::vector<int> cpus;
  // The call fails, for example, when the kernel's mask is larger than cpu_set_t; the empty list
  // then stops the calling test at its first assertion.
  if (sched_getaffinity(0, sizeof(set), &set) != 0) return cpus;
  for (int i = 0; i < CPU_SETSIZE; ++i) {
    if (CPU_ISSET(i, &set)) cpus.push_back(i);
  }
  return cpus;
}

TEST(UsableCpus, AffinityMaskBoundsTheCount) {
  const std::vector<int> allowed = AllowedCpus();
  ASSERT_FALSE(allowed.empty());
  EXPECT_EQ(NAffinityProcessorNum(), int(allowed.size()));
  // The running process: the runner's count is the usable one, not the system's.
  EXPECT_EQ(NProcessorNum(), NUsableProcessorNum(""));
  // A real quota on the machine that runs the test can push the count below the mask, so equality
  // is not required here.
  EXPECT_LE(NProcessorNum(), int(allowed.size()));
  // The loop below takes one and then two processors from the allowed list.
  if (allowed.size() < 2) GTEST_SKIP() << "one processor: no smaller mask to set";

  const velmio_test::TempFolder folder("affinity");
  // The trees are written before the threads start. The trailing 0 fills expect, which
  // WriteCgroupTree does not read. With neither process file present, this tree leaves the mask as
  // the sole bound.
  const std::string none = WriteCgroupTree(folder, {"none", nullptr, nullptr, {}, 0});
  const std::string quota1 =
      WriteCgroupTree(folder, {"quota1", kGroupV2, kMountV2, {{kLeafV2, "100000 100000\n"}}, 0});
  const std::string quota3 =
      WriteCgroupTree(folder, {"quota3", kGroupV2, kMountV2, {{kLeafV2, "300000 100000\n"}}, 0});
  const std::string bad =
      WriteCgroupTree(folder, {"bad", kGroupV2, kMountV2, {{kLeafV2, "1 2 3\n"}}, 0});
  // Filled by the worker and read after join, so no lock is needed. The checks stay on the test's
  // own thread, where a failed ASSERT can return from the test.
  struct Seen {
    bool set = false;
    int affinity = 0, usable = 0, quota1 = 0, quota3 = 0, bad = 0;
  };
  // A thread of its own takes the mask (the mask is per thread), so the test's own stays.
  for (const size_t k : {size_t{1}, size_t{2}}) {
    Seen seen;
    std::thread([&] {
      cpu_set_t set;
      CPU_ZERO(&set);
      // Taken from the allowed list because the permitted processors need not start at 0, and the
      // kernel refuses a mask that contains none of them.
      for (size_t i = 0; i < k; ++i) CPU_SET(allowed[i], &set);
      // Process number 0 means the calling thread. The mask must be in place before the counts
      // below are taken.
      seen.set = sched_setaffinity(0, sizeof(set), &set) == 0;
      seen.affinity = NAffinityProcessorNum();
      seen.usable = NUsableProcessorNum(none);
      seen.quota1 = NUsableProcessorNum(quota1);
      seen.quota3 = NUsableProcessorNum(quota3);
      seen.bad = NUsableProcessorNum(bad);
    }).join();
    // Without the new mask the counts would describe the old one, so comparing them with k would
    // mean nothing.
    ASSERT_TRUE(seen.set) << k;
    EXPECT_EQ(seen.affinity, int(k));
    EXPECT_EQ(seen.usable, int(k));
    EXPECT_EQ(seen.quota1, 1) << k;        // the quota is the smaller
    EXPECT_EQ(seen.quota3, int(k)) << k;   // the mask is the smaller
    EXPECT_EQ(seen.bad, int(k)) << k;      // a malformed quota falls back to the mask
  }
}

}  // namespace
}  // namespace kelm
