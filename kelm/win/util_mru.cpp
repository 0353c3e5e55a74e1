/*
 * Holds recent paths in a vector of fixed size whose first count_ elements are in use, newest
 * first, and reorders them in place. Initialize has to run first, since it sizes the vector that
 * the other methods index. Open merges stored paths into that vector, while Add, Top and Remove
 * change memory alone until Save writes the entries back.
 */
#include "kelm/win/util_mru.h"

#include <algorithm>

#include "kelm/base/config_file.h"

namespace kelm {

void CMRU::Initialize(CConfigFile* file, int maxSize, const std::string& folder, const std::string& keyPrefix) {
  file_ = file;
  maxSize_ = std::max(0, maxSize);
  folder_ = folder;
  prefix_ = keyPrefix;
  entries_.resize(size_t(maxSize_));
  count_ = std::min(count_, maxSize_);
}

bool CMRU::Open() {
  for (int i = 0; i < maxSize_; i++) {
    // The count is not reset: a list opened twice keeps what it holds and appends only new paths.
    if (i >= count_) entries_[size_t(i)].clear();
    std::wstring value;
    if (file_ == nullptr || !ConfigGetStrN(*file_, folder_, prefix_ + std::to_string(i), value)) continue;
    if (count_ < maxSize_ && !Exists(value)) entries_[size_t(count_++)] = std::move(value);
  }
  return true;
}

bool CMRU::Save() {
  if (file_ == nullptr) return true;
  for (int i = 0; i < count_; i++) ConfigSetStrN(*file_, folder_, prefix_ + std::to_string(i), entries_[size_t(i)]);
  return true;
}

bool CMRU::Add(const std::wstring& path) {
  if (path.empty() || maxSize_ <= 0) return false;
  for (int i = count_ - 1; i >= 0; i--) {
    if (entries_[size_t(i)] == path) {
      Top(i);
      return false;
    }
  }
  // In a full list the last entry is overwritten: with 3 of 3 slots used, moved is 2, entries 1
  // and 0 shift to 2 and 1, and count_ stays 3.
  const int moved = std::min(count_, maxSize_ - 1);
  for (int i = moved; i > 0; i--) entries_[size_t(i)] = std::move(entries_[size_t(i - 1)]);
  entries_[0] = path;
  count_ = std::min(count_ + 1, maxSize_);
  return true;
}

bool CMRU::Top(int i) {
  if (i < 0 || i >= count_) return false;
  std::rotate(entries_.begin(), entries_.begin() + i, entries_.begin() + i + 1);
  return true;
}

void CMRU::Remove(int i) {
  if (i < 0 || i >= count_) return;
  // Carries the removed entry to the last used slot, which is then cleared, keeping the others in
  // order.
  std::rotate(entries_.begin() + i, entries_.begin() + i + 1, entries_.begin() + count_);
  entries_[size_t(--count_)].clear();
}

bool CMRU::Exists(const std::wstring& path) const {
  return std::find(entries_.begin(), entries_.begin() + count_, path) != entries_.begin() + count_;
}

}  // namespace kelm
