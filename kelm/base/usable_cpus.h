// How many processors this process may keep busy: the processors of its CPU affinity mask
// (taskset, container cpusets), bounded by the CPU quota of its control group (cgroup v2
// `cpu.max`, v1 `cpu.cfs_quota_us` / `cpu.cfs_period_us`). The count the system reports
// (std::thread::hardware_concurrency) ignores both, so under `taskset -c 6,7` or a two-CPU
// container quota it would have the job runner start eight workers on two processors.
#pragma once

#include <string>

namespace kelm {

// Processors in the calling thread's affinity mask; 0 when the mask cannot be read.
int NAffinityProcessorNum();

// Whole processors the CPU quota of this process's control group allows: quota / period rounded
// up, the smallest over the group and its ancestors up to the mount of the hierarchy. 0 when no
// quota applies or none can be read: a missing, unreadable or malformed file sets no limit.
// `root` is put before every path read (/proc/self/cgroup, /proc/self/mountinfo and the files
// of the group), "" for the running system; tests point it at a tree of their own.
int NCgroupProcessorNum(const std::string& root);

// The smaller of the two counts above where known, else the count the system reports; at
// least 1. `root` as for NCgroupProcessorNum.
int NUsableProcessorNum(const std::string& root);

}  // namespace kelm
