/*
 * Runs `class_array` and `class_array_sel` on elements with one-letter names, so that an order
 * reads as a string such as "AnBC" and a selection as a string of 0 and 1. The table tests fill an
 * array, run one operation and compare names, flags and current index with literal expectations.
 * In `class_array_sel` a second array, `sel`, holds the flag of element i in its slot i, and
 * ExpectSelInvariant checks that both arrays agree. Destruction is watched through a static
 * pointer in the element type, which a test sets and must reset. The last test runs random
 * operations against a plain vector that serves as the model.
 */
#include "kelm/base/class_array.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kelm {
namespace {

// An element that knows its name and reports its destruction.
struct Item {
  // Elements are made by add, which takes no name; the caller names them through the returned
  // pointer, so '?' marks one that was not named yet.
  char name = '?';
  // Shared by all elements, because the array creates them itself. A test points it at a local
  // string and must set it back to null before that string goes out of scope, or a later
  // destructor would write into a dead string.
  static std::string* destroyed;
  ~Item() {
    if (destroyed != nullptr) destroyed->push_back(name);
  }
};
std::string* Item::destroyed = nullptr;

// Visits the a.num used slots from the bottom up, since slots above the count hold null and must
// not be dereferenced. Being a template on the whole array type, it serves both containers at any
// capacity.
template <class A>
std::string Names(const A& a) {
  std::string s;
  for (int i = 0; i < a.num; ++i) s.push_back(a.items[i]->name);
  return s;
}

// Appends by position -1, so "ABC" puts A in slot 0 and C in slot 2. The pointer from add is used
// at once, so the names must fit the free capacity. On a `class_array_sel` this leaves just the
// last element selected; tests that need other flags call SetFlags afterwards.
template <class A>
void Fill(A& a, const std::string& names) {
  for (char c : names) a.add(-1)->name = c;
}

// Goes by sel.num and not by a.num, so a flag array of the wrong length shows up as a string of
// the wrong length.
template <int N>
std::string Flags(const class_array_sel<Item, N>& a) {
  std::string s;
  for (int i = 0; i < a.sel.num; ++i) s.push_back(*a.sel.items[i] ? '1' : '0');
  return s;
}

// Writes the flags directly, past the container's own operations. The current element may
// therefore end up deselected until the test sets index or calls select_adjust. The function
// returns void because ASSERT_EQ needs that.
template <int N>
void SetFlags(class_array_sel<Item, N>& a, const std::string& f) {
  ASSERT_EQ(a.sel.num, static_cast<int>(f.size()));
  for (int i = 0; i < a.sel.num; ++i) *a.sel.items[i] = f[i] == '1';
}

// The two rules every public operation of class_array_sel keeps.
template <int N>
void ExpectSelInvariant(const class_array_sel<Item, N>& a) {
  // Fatal checks, because the steps below index by these counts. A failure leaves just this
  // helper; a caller that wants to stop has to ask HasFatalFailure.
  ASSERT_EQ(a.sel.num, a.num);
  for (int i = a.num; i < N; ++i) {
    ASSERT_EQ(a.items[i], nullptr);
    ASSERT_EQ(a.sel.items[i], nullptr);
  }
  // An empty array has no current element, so its index is left unchecked.
  if (a.num == 0) return;
  // The range comes first: the flag lookup below uses index as a slot number.
  ASSERT_GE(a.index, 0);
  ASSERT_LT(a.index, a.num);
  EXPECT_TRUE(*a.sel.items[a.index]) << Flags(a) << " current " << a.index;
}

// Positions 0 to 2 insert before the element holding that slot: 1 turns ABC into AnBC, pushing B
// and C up. Anything below 0 or from the count upwards ends in slot 3.
TEST(ClassArray, AddPlacesTheNewElementAndMakesItCurrent) {
  struct Case {
    int position;
    const char* names;
    int index;
  } cases[] = {
      {-1, "ABCn", 3}, {3, "ABCn", 3}, {7, "ABCn", 3},  // all append at the top
      {0, "nABC", 0},  {1, "AnBC", 1}, {2, "ABnC", 2},
  };
  for (const Case& c : cases) {
    class_array<Item, 8> a;
    Fill(a, "ABC");
    // Starts at 1 so that an index which add failed to move is noticed in the rows expecting 0, 2
    // or 3.
    a.index = 1;
    Item* e = a.add(c.position);
    ASSERT_NE(e, nullptr);
    e->name = 'n';
    EXPECT_EQ(Names(a), c.names) << "position " << c.position;
    EXPECT_EQ(a.index, c.index) << "position " << c.position;
    EXPECT_EQ(a.num, 4);
  }
}

// The number in index is kept as long as it still names a slot. Erasing slot 0 of ABCD with index
// 2 leaves 2, which was C and is now D; erasing slot 3 with index 3 leaves three elements, so
// index drops to 2.
TEST(ClassArray, EraseClosesTheGapAndKeepsTheCurrentIndexInside) {
  struct Case {
    const char* names;
    int index, erase;
    bool result;
    const char* after;
    int indexAfter;
  } cases[] = {
      {"ABCD", 3, 3, true, "ABC", 2},   // current top element: the one below becomes current
      {"ABCD", 2, 0, true, "BCD", 2},   // below the current one: same index, next element
      {"ABCD", 1, 2, true, "ABD", 1},   // above the current one
      {"A", 0, 0, true, "", 0},         // the only element
      {"ABCD", 1, 4, false, "ABCD", 1}, // outside
      {"ABCD", 1, -1, false, "ABCD", 1},
  };
  for (const Case& c : cases) {
    class_array<Item, 8> a;
    Fill(a, c.names);
    a.index = c.index;
    // Declared after the array and so gone before the array's destructor runs. That is why the log
    // pointer goes back to null right after the erase.
    std::string destroyed;
    Item::destroyed = &destroyed;
    EXPECT_EQ(a.erase(c.erase), c.result) << c.names << " erase " << c.erase;
    Item::destroyed = nullptr;
    EXPECT_EQ(Names(a), c.after) << c.names << " erase " << c.erase;
    EXPECT_EQ(a.index, c.indexAfter) << c.names << " erase " << c.erase;
    // One destruction on success and none on refusal: closing the gap moves pointers and must not
    // destroy or copy the neighbours.
    EXPECT_EQ(destroyed.size(), c.result ? 1u : 0u);
    // The slot freed at the top must be null, as must the unused ones up to the capacity of 8.
    for (int i = a.num; i < 8; ++i) EXPECT_EQ(a.items[i], nullptr);
  }
}

TEST(ClassArray, ClearAndDestructionDestroyFromTheBottomUp) {
  std::string destroyed;
  Item::destroyed = &destroyed;
  {
    class_array<Item, 8> a;
    Fill(a, "ABC");
    // Not 0, so that a clear which reset the index would be caught.
    a.index = 2;
    a.clear();
    EXPECT_EQ(destroyed, "ABC");
    EXPECT_EQ(a.num, 0);
    EXPECT_EQ(a.index, 2);  // left as it was
    for (int i = 0; i < 8; ++i) EXPECT_EQ(a.items[i], nullptr);
    // Shows that a cleared array can be filled again, and gives the destructor at the end of the
    // scope something to destroy.
    Fill(a, "XYZ");
  }
  // ABC comes from clear and XYZ from the destructor; a second destruction of a cleared element
  // would add a letter.
  EXPECT_EQ(destroyed, "ABCXYZ");
  Item::destroyed = nullptr;
}

TEST(ClassArray, FullArrayRefusesNewElements) {
  class_array<Item, 1024> a;
  for (int i = 0; i < 1024; ++i) ASSERT_NE(a.add(-1), nullptr);
  // Differs from 1023, where the last add left the index, so both a reset and a move would show.
  a.index = 17;
  Item* bottom = a.items[0];
  // Covers appending, by -1 and by a position equal to the count, and inserting at the bottom and
  // in the middle. An insert that shifted before testing the capacity would change slot 0.
  for (int p : {-1, 0, 500, 1024}) {
    EXPECT_EQ(a.add(p), nullptr);
    EXPECT_EQ(a.num, 1024);
    EXPECT_EQ(a.index, 17);
    EXPECT_EQ(a.items[0], bottom);
  }
}

TEST(ClassArray, BlockMoves) {
  struct Case {
    // The target is counted in the old order. A block moved up lands at target - count, because
    // its own removal lowers what lies above: {5, 1, 2} takes out BC and puts it at 5 - 2 = 3,
    // giving ADE BC FGH. A block moved down lands at the target itself.
    int target, first, count;
    bool result;
    const char* after;
    // After a move this is the top element of the block, landing slot + count - 1: 3 + 2 - 1 = 4
    // in the first row.
    int index;
  } cases[] = {
      {5, 1, 2, true, "ADEBCFGH", 4},  // the block lands before F, which had index 5
      {0, 5, 3, true, "FGHABCDE", 2},
      {8, 0, 2, true, "CDEFGHAB", 7},  // a target equal to the count: to the top
      {3, 1, 2, true, "ABCDEFGH", 2},  // right behind the block: back in place
      {4, 2, 3, true, "ACDEBFGH", 3},  // inside the block: it lands at target - count
      {5, 5, 1, false, "ABCDEFGH", 9},  // target equal to first
      {9, 1, 1, false, "ABCDEFGH", 9},  // target past the top
      {-1, 1, 1, false, "ABCDEFGH", 9},
      {2, 8, 1, false, "ABCDEFGH", 9},  // first outside
      {2, -1, 1, false, "ABCDEFGH", 9},
      {2, 5, 0, false, "ABCDEFGH", 9},  // empty block
      {0, 6, 3, false, "ABCDEFGH", 9},  // block running past the top
      {1, 0, 3, false, "ABCDEFGH", 9},  // would land below slot 0
  };
  for (const Case& c : cases) {
    class_array<Item, 16> a;
    Fill(a, "ABCDEFGH");
    std::vector<Item*> before(a.items.get(), a.items.get() + 8);
    // Lies outside the eight elements and matches no successful row, so a refused move that
    // touched the index is visible.
    a.index = 9;
    EXPECT_EQ(a.inserts(c.target, c.first, c.count), c.result)
        << c.target << " " << c.first << " " << c.count;
    EXPECT_EQ(Names(a), c.after) << c.target << " " << c.first << " " << c.count;
    EXPECT_EQ(a.index, c.index) << c.target << " " << c.first << " " << c.count;
    // Elements keep their addresses: every old pointer is still held exactly once.
    std::vector<Item*> after(a.items.get(), a.items.get() + 8);
    // The order was already compared by name. Sorting both lists leaves the question whether the
    // same eight addresses are there; a lost or doubled pointer makes them differ.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(before, after);
  }
  // A target equal to the count is valid with eight elements, but a single element has nowhere to
  // go and the move is refused.
  class_array<Item, 4> one;
  Fill(one, "A");
  EXPECT_FALSE(one.inserts(1, 0, 1));
}

TEST(ClassArray, SetMoves) {
  struct Case {
    const char* names;
    int target;
    // Old slots of the elements to move. The group keeps the order of this list, so {3, 1} on
    // ABCDE places D before B. An ascending list lands at the target less the listed slots below
    // it: target 4 with {0, 1} gives 4 - 2 = 2, hence CD AB E. With {4, 0, 1} two elements remain,
    // so slot 2 is the highest possible start. An empty list, a slot outside or a duplicate
    // refuses the whole move.
    std::vector<int> list;
    bool result;
    const char* after;
  } cases[] = {
      {"ABCDE", 0, {2, 3}, true, "CDABE"},
      {"ABCDE", 4, {0, 1}, true, "CDABE"},
      {"ABCDE", 5, {0, 2}, true, "BDEAC"},
      {"ABCDE", 9, {1}, true, "ACDEB"},     // target clamped to the count
      {"ABCDE", -3, {4}, true, "EABCD"},    // target clamped to 0
      {"ABCDE", 2, {0, 1, 2, 3, 4}, true, "ABCDE"},
      {"ABCDE", 4, {3, 1}, true, "ACDBE"},     // not ascending
      {"ABCDE", 3, {4, 0, 1}, true, "CDEAB"},  // not ascending: kept inside the array
      {"ABCDE", 4, {}, false, "ABCDE"},
      {"ABCDE", 1, {5}, false, "ABCDE"},
      {"ABCDE", 1, {-1}, false, "ABCDE"},
      {"ABCDE", 1, {2, 2}, false, "ABCDE"},
      {"A", 0, {0}, false, "A"},
  };
  for (const Case& c : cases) {
    class_array<Item, 8> a;
    Fill(a, c.names);
    a.index = 1;
    EXPECT_EQ(a.inserts(c.target, c.list), c.result) << c.names << " to " << c.target;
    EXPECT_EQ(Names(a), c.after) << c.names << " to " << c.target;
    // Unlike the block move, the set move leaves the index alone, whether it succeeds or not.
    EXPECT_EQ(a.index, 1);
  }
}

TEST(ClassArraySel, AddSelectsOnlyTheNewElement) {
  class_array_sel<Item, 8> a;
  // No slot has this number, so the first check proves that add wrote the argument.
  int at = -7;
  a.add(&at)->name = 'A';
  EXPECT_EQ(at, 0);
  a.add(&at)->name = 'B';
  EXPECT_EQ(at, 1);
  a.add(&at)->name = 'C';
  EXPECT_EQ(at, 2);
  EXPECT_EQ(Flags(a), "001");
  EXPECT_EQ(a.index, 2);
  EXPECT_EQ(a.sel.index, 2);

  // With three flags set, the next add has to clear more than the flag of the former current
  // element.
  SetFlags(a, "111");
  a.add(1)->name = 'n';
  EXPECT_EQ(Names(a), "AnBC");
  EXPECT_EQ(Flags(a), "0100");
  EXPECT_EQ(a.index, 1);
  EXPECT_EQ(a.sel.index, 1);
  ExpectSelInvariant(a);

  a.add(-1)->name = 't';
  EXPECT_EQ(Names(a), "AnBCt");
  EXPECT_EQ(Flags(a), "00001");
  EXPECT_EQ(a.index, 4);
  ExpectSelInvariant(a);
}

TEST(ClassArraySel, FullArrayRefusesAndKeepsFlagsAndArgument) {
  class_array_sel<Item, 1024> a;
  int at = 0;
  for (int i = 0; i < 1024; ++i) ASSERT_NE(a.add(&at), nullptr);
  EXPECT_EQ(at, 1023);
  *a.sel.items[5] = true;
  // Not a slot number either: a refused add must not write to its argument.
  at = -42;
  EXPECT_EQ(a.add(&at), nullptr);
  EXPECT_EQ(at, -42);
  EXPECT_EQ(a.add(3), nullptr);
  EXPECT_EQ(a.num, 1024);
  EXPECT_EQ(a.sel.num, 1024);
  // Slot 5 was selected by hand and slot 1023 by the last successful add. A refused add that
  // cleared the selection before testing the capacity would lose both.
  EXPECT_TRUE(*a.sel.items[5]);
  EXPECT_TRUE(*a.sel.items[1023]);
  ExpectSelInvariant(a);
}

TEST(ClassArraySel, SelectAdjust) {
  struct Case {
    const char* flags;
    int index;
    const char* after;
    // The anchor is sel.index. It follows the index in the rows where something is corrected, even
    // in the first, where index itself stays at 2 and just the flag changes.
    int indexAfter, anchorAfter;
  } cases[] = {
      {"0000", 2, "0010", 2, 2},   // nothing selected: the current element
      {"0101", 2, "0101", 3, 3},   // current deselected: the topmost selected one
      {"1000", 3, "1000", 0, 0},
      {"0110", 1, "0110", 1, -5},  // already consistent: nothing moves
      {"0000", -1, "0000", -1, -5},  // no current element: nothing to select
      {"0000", 4, "0000", 4, -5},
  };
  for (const Case& c : cases) {
    class_array_sel<Item, 8> a;
    Fill(a, "ABCD");
    SetFlags(a, c.flags);
    a.index = c.index;
    // A marker no correction produces; finding it afterwards means select_adjust did not write the
    // anchor.
    a.sel.index = -5;
    a.select_adjust();
    EXPECT_EQ(Flags(a), c.after) << c.flags << " current " << c.index;
    EXPECT_EQ(a.index, c.indexAfter) << c.flags << " current " << c.index;
    EXPECT_EQ(a.sel.index, c.anchorAfter) << c.flags << " current " << c.index;
  }
  class_array_sel<Item, 8> empty;
  empty.index = 3;
  empty.select_adjust();
  EXPECT_EQ(empty.index, 3);
}

// Erasing first applies the index rule of `class_array` and then the fallback of select_adjust.
// With flags 0101 and slot 3 erased, index drops to 2 and the flags become 010; slot 2 is
// deselected, so the topmost selected slot 1 becomes current. With 0001 no flag is left, so slot 2
// itself gets selected.
TEST(ClassArraySel, EraseTakesTheFlagAlong) {
  struct Case {
    const char* flags;
    int index, erase;
    bool result;
    const char* after;
    const char* flagsAfter;
    int indexAfter;
  } cases[] = {
      {"0101", 3, 3, true, "ABC", "010", 1},  // the current top one: topmost selected takes over
      {"1100", 1, 1, true, "ACD", "100", 0},
      {"0001", 3, 3, true, "ABC", "001", 2},  // the only selected one: the new current is selected
      {"1001", 3, 0, true, "BCD", "001", 2},  // below the current: same index, now D
      {"0010", 2, 5, false, "ABCD", "0010", 2},
  };
  for (const Case& c : cases) {
    class_array_sel<Item, 8> a;
    Fill(a, "ABCD");
    SetFlags(a, c.flags);
    a.index = c.index;
    a.sel.index = c.index;
    EXPECT_EQ(a.erase(c.erase), c.result) << c.flags << " erase " << c.erase;
    EXPECT_EQ(Names(a), c.after) << c.flags << " erase " << c.erase;
    EXPECT_EQ(Flags(a), c.flagsAfter) << c.flags << " erase " << c.erase;
    EXPECT_EQ(a.index, c.indexAfter) << c.flags << " erase " << c.erase;
    ExpectSelInvariant(a);
  }
  // Erasing the sole element leaves nothing to select, so the fallback must cope with an empty
  // flag array.
  class_array_sel<Item, 8> a;
  Fill(a, "A");
  EXPECT_TRUE(a.erase(0));
  EXPECT_EQ(a.num, 0);
  EXPECT_EQ(a.sel.num, 0);
  EXPECT_EQ(a.index, 0);
}

// Here the target is the final slot, not one of the old order as in inserts. insert(3, 1) takes B
// out of ABCDE and puts it in slot 3 of the result, ACDBE; its flag goes with it and it becomes
// current.
TEST(ClassArraySel, InsertMovesOneElementWithItsFlag) {
  class_array_sel<Item, 8> a;
  Fill(a, "ABCDE");
  SetFlags(a, "01001");
  a.index = 4;
  EXPECT_TRUE(a.insert(3, 1));
  EXPECT_EQ(Names(a), "ACDBE");
  EXPECT_EQ(Flags(a), "00011");
  EXPECT_EQ(a.index, 3);
  EXPECT_EQ(a.sel.index, 3);
  EXPECT_TRUE(a.insert(0, 4));
  EXPECT_EQ(Names(a), "EACDB");
  EXPECT_EQ(Flags(a), "10001");
  EXPECT_EQ(a.index, 0);

  // The pairs are equal slots, then target and source outside on either side. A target equal to
  // the count, 5, is refused here, whereas inserts takes it as the top.
  for (auto [t, s] : {std::pair{2, 2}, {5, 1}, {-1, 1}, {1, 5}, {1, -1}}) {
    EXPECT_FALSE(a.insert(t, s)) << t << " " << s;
    EXPECT_EQ(Names(a), "EACDB");
    EXPECT_EQ(Flags(a), "10001");
    EXPECT_EQ(a.index, 0);
  }
}

TEST(ClassArraySel, BlockAndSetMovesInPairsKeepFlagsWithTheirElements) {
  class_array_sel<Item, 16> a;
  Fill(a, "ABCDEFGH");
  SetFlags(a, "01100000");
  a.index = 2;
  // Flags and elements are moved by separate calls with the same arguments. Leaving one out would
  // attach flags to the wrong elements.
  a.sel.inserts(5, 1, 2);
  a.inserts(5, 1, 2);
  EXPECT_EQ(Names(a), "ADEBCFGH");
  EXPECT_EQ(Flags(a), "00011000");
  EXPECT_EQ(a.index, 4);
  EXPECT_EQ(a.sel.index, 4);

  // B and C now stand in slots 3 and 4 and go to the bottom together with their two flags.
  const std::vector<int> list{3, 4};
  a.sel.inserts(0, list);
  a.inserts(0, list);
  EXPECT_EQ(Names(a), "BCADEFGH");
  EXPECT_EQ(Flags(a), "11000000");
}

TEST(ClassArraySel, ClearEmptiesTheFlagsToo) {
  class_array_sel<Item, 8> a;
  Fill(a, "ABC");
  a.clear();
  EXPECT_EQ(a.num, 0);
  EXPECT_EQ(a.sel.num, 0);
  // Had clear left old flags behind, the new flag would join them and Flags would be longer than
  // one character.
  a.add(-1)->name = 'X';
  EXPECT_EQ(Flags(a), "1");
  ExpectSelInvariant(a);
}

// Random add, erase and insert: the rules hold after every step and flags stay with their
// elements (only the fallback selection of erase may set one).
TEST(ClassArraySel, RandomOperationsKeepTheRules) {
  // The fixed seed repeats the same sequence in each run, so a failure can be reproduced.
  std::mt19937 rng(12345);
  class_array_sel<Item, 12> a;
  char nextName = 0;
  for (int step = 0; step < 5000; ++step) {
    const int op = int(rng() % 6);
    // Both run from -2 to 13 against a capacity of 12, so positions outside at either end are
    // tried as well.
    const int p = int(rng() % 16) - 2;
    const int q = int(rng() % 16) - 2;
    if (op == 0) {
      if (Item* e = a.add(p)) e->name = nextName++;
    } else if (op == 1) {
      int at = 0;
      if (Item* e = a.add(&at)) e->name = nextName++;
    } else if (op == 2 && a.num > 0) {
      // Deselect or select a few elements by hand, then normalise.
      for (int i = 0; i < a.num; ++i) *a.sel.items[i] = (rng() & 3) == 0;
      a.index = p;
      a.select_adjust();
      // With nothing selected, select_adjust leaves an index outside the array as it is. The rules
      // need a current element, so a valid index is set and the call repeated.
      if (a.index < 0 || a.index >= a.num) {
        a.index = 0;
        a.select_adjust();
      }
    } else {
      // The model is a copy of names and flags taken before the operation. An op of 2 on an empty
      // array also comes here and ends in the erase branch.
      std::vector<std::pair<char, bool>> before;
      for (int i = 0; i < a.num; ++i) before.push_back({a.items[i]->name, *a.sel.items[i]});
      if (op == 3 || op == 4) {
        const bool moved = a.insert(p, q);
        ASSERT_EQ(moved, p >= 0 && p != q && a.num > 1 && q >= 0 && q < a.num && p < a.num);
        std::vector<std::pair<char, bool>> after;
        for (int i = 0; i < a.num; ++i) after.push_back({a.items[i]->name, *a.sel.items[i]});
        if (moved) {
          // Removing first and inserting at p afterwards gives p the meaning of final slot, the
          // same as insert.
          auto moving = before[static_cast<size_t>(q)];
          before.erase(before.begin() + q);
          before.insert(before.begin() + p, moving);
        }
        ASSERT_EQ(before, after);
        // The moved element becomes current whatever its flag; the owner then normalises.
        if (moved && !*a.sel.items[p]) {
          ASSERT_EQ(a.index, p);
          a.select_adjust();
        }
      } else {
        const bool erased = a.erase(p);
        if (erased) before.erase(before.begin() + p);
        int changed = 0;
        for (int i = 0; i < a.num; ++i) {
          ASSERT_EQ(a.items[i]->name, before[static_cast<size_t>(i)].first);
          if (*a.sel.items[i] != before[static_cast<size_t>(i)].second) {
            ++changed;
            // A flag that differs from the model must be the one that erase set on the new current
            // element.
            ASSERT_EQ(i, a.index);
          }
        }
        ASSERT_LE(changed, 1);
      }
    }
    ExpectSelInvariant(a);
    // The assertions in ExpectSelInvariant leave just that helper; without this line the loop
    // would go on with a broken array.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace kelm
