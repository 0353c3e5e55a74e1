// The recent list: adding past the size, moving a listed path up, loading keys with gaps and
// duplicates, saving only the valid entries, and the edge indexes.
#include "kelm/win/util_mru.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelm/base/config_file.h"

namespace kelm {
namespace {

std::vector<std::wstring> Entries(const CMRU& mru) {
  std::vector<std::wstring> out;
  for (int i = 0; i < mru.Num(); i++) out.push_back(mru.Get(i));
  return out;
}

std::wstring P(int i) { return L"/home/a/\U0001F600" + std::to_wstring(i) + L".vlp"; }

TEST(MRU, AddingPastTheSizeKeepsTheNewestFirst) {
  CConfigFile file;
  CMRU mru;
  mru.Initialize(&file, 16, "Config", "MRUFiles");
  for (int i = 0; i < 17; i++) EXPECT_TRUE(mru.Add(P(i)));
  ASSERT_EQ(mru.Num(), 16);
  for (int i = 0; i < 16; i++) EXPECT_EQ(mru.Get(i), P(16 - i)) << i;
  EXPECT_FALSE(mru.Exists(P(0)));
}

TEST(MRU, AddingAListedPathMovesItUpAndReturnsFalse) {
  CMRU mru;
  mru.Initialize(nullptr, 16, "Config", "MRUFiles");
  for (int i = 9; i >= 0; i--) mru.Add(P(i));  // entry k holds P(k)
  EXPECT_FALSE(mru.Add(P(5)));
  const std::vector<std::wstring> want = {P(5), P(0), P(1), P(2), P(3), P(4), P(6), P(7), P(8), P(9)};
  EXPECT_EQ(Entries(mru), want);
  EXPECT_FALSE(mru.Add(L""));
  EXPECT_EQ(mru.Num(), 10);
  // Comparison is exact: another case is another path.
  EXPECT_TRUE(mru.Add(L"/HOME/A/\U0001F6005.vlp"));
}

TEST(MRU, TopAndRemoveAtTheEdges) {
  CMRU mru;
  mru.Initialize(nullptr, 8, "Config", "MRUFolders");
  for (int i = 3; i >= 0; i--) mru.Add(P(i));
  const std::vector<std::wstring> start = {P(0), P(1), P(2), P(3)};
  EXPECT_TRUE(mru.Top(0));
  EXPECT_EQ(Entries(mru), start);
  EXPECT_FALSE(mru.Top(-1));
  EXPECT_FALSE(mru.Top(4));
  EXPECT_TRUE(mru.Top(3));
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{P(3), P(0), P(1), P(2)}));
  mru.Remove(4);
  mru.Remove(-1);
  EXPECT_EQ(mru.Num(), 4);
  mru.Remove(1);
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{P(3), P(1), P(2)}));
  // The freed slot takes a new entry again.
  EXPECT_TRUE(mru.Add(P(7)));
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{P(7), P(3), P(1), P(2)}));
}

TEST(MRU, OpenClosesGapsAndDropsDuplicates) {
  CConfigFile file;
  ConfigSetStrN(file, "Config", "MRUFiles0", L"/a/x.vlp");
  ConfigSetStrN(file, "Config", "MRUFiles2", L"/a/\U0001F600.png");
  ConfigSetStrN(file, "Config", "MRUFiles3", L"/a/x.vlp");
  // Another type under a key of the list is no entry; another section is not read.
  ConfigSetNum(file, "Config", "MRUFiles4", 7);
  ConfigSetStrN(file, "Other", "MRUFiles5", L"/b/y.vlp");
  CMRU mru;
  mru.Initialize(&file, 16, "Config", "MRUFiles");
  EXPECT_TRUE(mru.Open());
  EXPECT_EQ(Entries(mru), (std::vector<std::wstring>{L"/a/x.vlp", L"/a/\U0001F600.png"}));
}

TEST(MRU, SaveWritesTheValidEntriesAndLeavesLaterKeys) {
  CConfigFile file;
  ConfigSetStrN(file, "Config", "MRUFiles3", L"/old/kept.vlp");
  CMRU mru;
  mru.Initialize(&file, 16, "Config", "MRUFiles");
  mru.Add(L"/b.vlp");
  mru.Add(L"/a.vlp");
  EXPECT_TRUE(mru.Save());
  std::wstring v;
  ASSERT_TRUE(ConfigGetStrN(file, "Config", "MRUFiles0", v));
  EXPECT_EQ(v, L"/a.vlp");
  ASSERT_TRUE(ConfigGetStrN(file, "Config", "MRUFiles1", v));
  EXPECT_EQ(v, L"/b.vlp");
  EXPECT_FALSE(ConfigGetStrN(file, "Config", "MRUFiles2", v));
  ASSERT_TRUE(ConfigGetStrN(file, "Config", "MRUFiles3", v));
  EXPECT_EQ(v, L"/old/kept.vlp");

  // Read back by a new list: the order survives (the stale key 3 joins at the end).
  CMRU again;
  again.Initialize(&file, 16, "Config", "MRUFiles");
  again.Open();
  EXPECT_EQ(Entries(again), (std::vector<std::wstring>{L"/a.vlp", L"/b.vlp", L"/old/kept.vlp"}));
}

}  // namespace
}  // namespace kelm
