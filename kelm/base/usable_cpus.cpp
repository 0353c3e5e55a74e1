#include "kelm/base/usable_cpus.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace kelm {

namespace {

// Larger counts are taken as this: no machine the program runs on comes near, and it keeps the
// count an int wherever it is multiplied.
constexpr int kUsableCpusCap = 1 << 20;
// Control files are a line or two; anything longer is not one.
constexpr std::streamsize kCgroupFileMax = 1 << 16;
// Affinity masks are asked for with room for this many processors at most.
constexpr int kAffinityMaxCpus = 1 << 16;

std::optional<std::string> CgroupReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::string text(static_cast<size_t>(kCgroupFileMax) + 1, '\0');
  f.read(text.data(), kCgroupFileMax + 1);
  const std::streamsize n = f.gcount();
  if (n > kCgroupFileMax) return std::nullopt;
  text.resize(static_cast<size_t>(n));
  return text;
}

std::vector<std::string_view> CgroupSplit(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = s.find(sep, start);
    parts.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// A whole decimal number without sign, 1 or more; nothing else.
std::optional<int64_t> CgroupPositive(std::string_view s) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || s[0] == '-' || ec != std::errc{} || end != s.data() + s.size() || v <= 0) {
    return std::nullopt;
  }
  return v;
}

// The file's one line without its newline, a view into text; null when the text has another
// shape.
std::optional<std::string_view> CgroupOneLine(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view s = *text;
  if (!s.empty() && s.back() == '\n') s.remove_suffix(1);
  if (s.empty() || s.find('\n') != std::string_view::npos) return std::nullopt;
  return s;
}
// A view into a temporary would dangle.
std::optional<std::string_view> CgroupOneLine(std::optional<std::string>&&) = delete;

int QuotaProcessors(int64_t quota, int64_t period) {
  const int64_t n = quota / period + (quota % period != 0 ? 1 : 0);
  return int(std::min<int64_t>(n, kUsableCpusCap));
}

// "max PERIOD" (no limit, 0) or "QUOTA PERIOD"; -1 when malformed.
int CgroupV2Limit(const std::string& dir) {
  const auto text = CgroupReadFile(dir + "/cpu.max");
  const auto line = CgroupOneLine(text);
  if (!line) return -1;
  const auto fields = CgroupSplit(*line, ' ');
  if (fields.size() != 2) return -1;
  const auto period = CgroupPositive(fields[1]);
  if (!period) return -1;
  if (fields[0] == "max") return 0;
  const auto quota = CgroupPositive(fields[0]);
  return quota ? QuotaProcessors(*quota, *period) : -1;
}

// cpu.cfs_quota_us "-1" (no limit, 0) or a quota, with cpu.cfs_period_us; -1 when malformed.
int CgroupV1Limit(const std::string& dir) {
  const auto quotaText = CgroupReadFile(dir + "/cpu.cfs_quota_us");
  const auto quotaLine = CgroupOneLine(quotaText);
  if (!quotaLine) return -1;
  if (*quotaLine == "-1") return 0;
  const auto quota = CgroupPositive(*quotaLine);
  const auto periodText = CgroupReadFile(dir + "/cpu.cfs_period_us");
  const auto periodLine = CgroupOneLine(periodText);
  const auto period = periodLine ? CgroupPositive(*periodLine) : std::nullopt;
  return quota && period ? QuotaProcessors(*quota, *period) : -1;
}

// mountinfo writes space, tab, newline and backslash in paths as \ and three octal digits.
std::string MountUnescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' &&
        s[i + 2] >= '0' && s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
      out.push_back(char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0')));
      i += 3;
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

struct CgroupMount {
  std::string root;   // the hierarchy's folder that is mounted
  std::string point;  // where it is mounted
};

// The mount of the cgroup2 hierarchy (v2) or of the v1 hierarchy that holds the cpu controller.
std::optional<CgroupMount> FindCgroupMount(const std::string& mountinfo, bool v2) {
  std::istringstream lines(mountinfo);
  std::string line;
  while (std::getline(lines, line)) {
    const auto f = CgroupSplit(line, ' ');
    const auto dash = std::find(f.begin(), f.end(), std::string_view("-"));
    if (dash - f.begin() < 6 || f.end() - dash < 4) continue;
    const std::string_view type = dash[1];
    bool match = false;
    if (v2) {
      match = type == "cgroup2";
    } else if (type == "cgroup") {
      const auto options = CgroupSplit(dash[3], ',');
      match = std::find(options.begin(), options.end(), std::string_view("cpu")) != options.end();
    }
    if (match) return CgroupMount{MountUnescape(f[3]), MountUnescape(f[4])};
  }
  return std::nullopt;
}

// The group's folder relative to the mount; null when the group lies outside the mounted part.
std::optional<std::string> InsideMount(const std::string& group, const std::string& mountRoot) {
  if (mountRoot == "/") return group == "/" ? std::string() : group;
  if (group == mountRoot) return std::string();
  if (group.size() > mountRoot.size() && group.compare(0, mountRoot.size(), mountRoot) == 0 &&
      group[mountRoot.size()] == '/') {
    return group.substr(mountRoot.size());
  }
  return std::nullopt;
}

// The group path of this process in /proc/self/cgroup: the "0::" line (v2) or the line whose
// controllers include cpu (v1).
std::optional<std::string> OwnGroup(const std::string& text, bool v2) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t a = line.find(':');
    const size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string_view id(line.data(), a);
    const std::string_view controllers(line.data() + a + 1, b - a - 1);
    std::string path = line.substr(b + 1);
    if (path.empty() || path[0] != '/') continue;
    if (v2) {
      if (id == "0" && controllers.empty()) return path;
    } else {
      const auto names = CgroupSplit(controllers, ',');
      if (std::find(names.begin(), names.end(), std::string_view("cpu")) != names.end()) {
        return path;
      }
    }
  }
  return std::nullopt;
}

int CgroupLimitOf(const std::string& root, const std::string& cgroups,
                  const std::string& mountinfo, bool v2) {
  const auto group = OwnGroup(cgroups, v2);
  if (!group) return 0;
  const auto mount = FindCgroupMount(mountinfo, v2);
  if (!mount) return 0;
  auto rel = InsideMount(*group, mount->root);
  if (!rel) return 0;
  // The group and each ancestor inside the mount: a parent's quota bounds its children too.
  int limit = 0;
  for (;;) {
    if (rel->find("/..") != std::string::npos) return 0;
    const int n = v2 ? CgroupV2Limit(root + mount->point + *rel)
                     : CgroupV1Limit(root + mount->point + *rel);
    if (n > 0) limit = limit == 0 ? n : std::min(limit, n);
    if (rel->empty()) return limit;
    rel->resize(rel->rfind('/'));
  }
}

}  // namespace

int NAffinityProcessorNum() {
  for (int cpus = 1024; cpus <= kAffinityMaxCpus; cpus *= 4) {
    cpu_set_t* set = CPU_ALLOC(size_t(cpus));
    if (set == nullptr) return 0;
    const size_t bytes = CPU_ALLOC_SIZE(size_t(cpus));
    CPU_ZERO_S(bytes, set);
    const int rc = sched_getaffinity(0, bytes, set);
    const int n = rc == 0 ? CPU_COUNT_S(bytes, set) : 0;
    CPU_FREE(set);
    if (rc == 0) return std::min(n, kUsableCpusCap);
    if (errno != EINVAL) return 0;  // EINVAL: the kernel's mask is larger; ask with more room
  }
  return 0;
}

int NCgroupProcessorNum(const std::string& root) {
  const auto cgroups = CgroupReadFile(root + "/proc/self/cgroup");
  const auto mountinfo = CgroupReadFile(root + "/proc/self/mountinfo");
  if (!cgroups || !mountinfo) return 0;
  // A unified (v2) hierarchy holds the cpu controller when it is mounted; else a v1 one.
  const int v2 = CgroupLimitOf(root, *cgroups, *mountinfo, true);
  if (v2 > 0) return v2;
  return CgroupLimitOf(root, *cgroups, *mountinfo, false);
}

int NUsableProcessorNum(const std::string& root) {
  int n = NAffinityProcessorNum();
  if (n <= 0) n = int(std::min<unsigned>(std::thread::hardware_concurrency(), kUsableCpusCap));
  const int quota = NCgroupProcessorNum(root);
  if (quota > 0) n = n > 0 ? std::min(n, quota) : quota;
  return std::max(n, 1);
}

}  // namespace kelm
