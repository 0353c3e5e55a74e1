#include "dizov/diag/trace_log.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "kelm/base/file.h"
#include "kelm/base/sys.h"

namespace kelm {

namespace {

struct TSection {
  std::string name;
  uint64_t start = 0;
};

// Built before any dynamic initialisation; the stack allocates only while the log is open.
constinit CFileSeek gFile;
constinit std::vector<TSection> gSections;

}  // namespace

bool CDizovLog::Open(const std::wstring& path) {
  // OpenWrite closes a file already open; when the new one fails nothing is left to write to.
  open_ = gFile.OpenWrite(path);
  return open_;
}

void CDizovLog::CloseOpen() {
  Write("* Log Closed *");
  gFile.Close();
  open_ = false;
}

std::string CDizovLog::Indent() { return std::string(gSections.size() * 2, ' '); }

void CDizovLog::Write(std::string_view text) {
  std::string line = Indent();
  line.append(text);
  line += '\n';
  gFile.Write(line.data(), int64_t(line.size()));
  if (FILE* f = gFile.File()) std::fflush(f);
}

void CDizovLog::BeginOpen(std::string_view name) {
  Write(std::string("Begin: ").append(name));
  gSections.push_back(TSection{std::string(name), NTick()});
}

void CDizovLog::EndOpen() {
  if (gSections.empty()) return;
  const TSection s = std::move(gSections.back());
  gSections.pop_back();
  // The low 32 bits of the span, as an int.
  const int ms = static_cast<int32_t>(static_cast<uint32_t>(NTick() - s.start));
  char digits[16];
  const auto r = std::to_chars(digits, digits + sizeof digits, ms);
  Write("End: " + s.name + " [" + std::string(digits, r.ptr) + " ms]");
}

}  // namespace kelm
