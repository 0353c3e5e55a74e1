// A most-recently-used list of paths with a fixed number of slots, kept in the settings file as
// numbered text keys ("MRUFiles0", "MRUFiles1", ...). Entry 0 is the newest; entries compare as
// exact, case-sensitive strings.
#pragma once

#include <string>
#include <vector>

namespace kelm {

class CConfigFile;

class CMRU {
 public:
  // The settings file is borrowed and must outlive the list.
  void Initialize(CConfigFile* file, int maxSize, const std::string& folder, const std::string& keyPrefix);
  // Appends the stored keys in number order after the entries held, skipping gaps and paths
  // already listed. Always true.
  bool Open();
  // Writes entries 0 .. count-1; keys at or past the count stay as they are. Always true.
  bool Save();
  // True when the path went in as a new entry; false when it was empty or already listed (then
  // it moves to the top).
  bool Add(const std::wstring& path);
  bool Top(int i);
  void Remove(int i);
  bool Exists(const std::wstring& path) const;

  int Num() const { return count_; }
  int Max() const { return maxSize_; }
  const std::wstring& Get(int i) const { return entries_[size_t(i)]; }

 private:
  CConfigFile* file_ = nullptr;
  int maxSize_ = 0;
  std::string folder_;
  std::string prefix_;
  std::vector<std::wstring> entries_;
  int count_ = 0;
};

}  // namespace kelm
