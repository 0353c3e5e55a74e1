// The selection adjustment as the vector-object list uses it: 1024 objects, the flags' own
// index serving as the anchor of range selections.
#include <gtest/gtest.h>

#include <string>

#include "kelm/base/class_array.h"

namespace kelm {
namespace {

struct VectorObject {
  int id = 0;
};
using ObjectList = class_array_sel<VectorObject, 1024>;

void SelectAdjustMake(ObjectList& list, const std::string& flags, int current, int anchor) {
  for (size_t i = 0; i < flags.size(); ++i) list.add(-1);
  for (size_t i = 0; i < flags.size(); ++i) *list.sel.items[i] = flags[i] == '1';
  list.index = current;
  list.sel.index = anchor;
}

std::string Flags(const ObjectList& list) {
  std::string s;
  for (int i = 0; i < list.sel.num; ++i) s.push_back(*list.sel.items[i] ? '1' : '0');
  return s;
}

TEST(SelectAdjust, ObjectListCases) {
  struct Case {
    const char* flags;
    int current, anchor;
    const char* flagsAfter;
    int currentAfter, anchorAfter;
  } cases[] = {
      {"000", 1, 0, "010", 1, 1},      // none selected: the current object alone
      {"101", 1, 0, "101", 2, 2},      // current deselected: the last selected one
      {"", 0, 0, "", 0, 0},            // no objects
      {"", 5, 9, "", 5, 9},
      {"000", -1, 0, "000", -1, 0},    // none selected and no current object
      {"000", 3, 2, "000", 3, 2},
      {"110", 1, 0, "110", 1, 0},      // consistent already
      {"100", 2, 2, "100", 0, 0},
  };
  for (const Case& c : cases) {
    ObjectList list;
    SelectAdjustMake(list, c.flags, c.current, c.anchor);
    list.select_adjust();
    EXPECT_EQ(Flags(list), c.flagsAfter) << c.flags << " current " << c.current;
    EXPECT_EQ(list.index, c.currentAfter) << c.flags << " current " << c.current;
    EXPECT_EQ(list.sel.index, c.anchorAfter) << c.flags << " current " << c.current;
  }
}

TEST(SelectAdjust, FullListTopmostSelectedTakesOver) {
  ObjectList list;
  SelectAdjustMake(list, std::string(1024, '0'), 1023, 0);
  *list.sel.items[1000] = true;
  *list.sel.items[7] = true;
  list.select_adjust();
  EXPECT_EQ(list.index, 1000);
  EXPECT_EQ(list.sel.index, 1000);
  EXPECT_EQ(list.add(-1), nullptr);
}

}  // namespace
}  // namespace kelm
