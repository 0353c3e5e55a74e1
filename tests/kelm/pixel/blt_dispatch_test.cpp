#include "kelm/pixel/blt_dispatch.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kelm {
namespace {

// ---- The pair table, written as documented -----------------------------------------------------
//
// `own` lists the types with a kernel of their own: a number or range selects the kernel named
// after each type, "a and b -> Name" selects the named kernel. `otherwise` names the kernel every
// other value selects (negative values and values above 70 included), or "none".
//
// Each row of the expanded table is one (pair, type) for the types -1, 0..70, 71, INT_MIN and
// INT_MAX. What the dispatch must return for it:
// - the kernel the table names, once the family supplies it (the once_kernels_land column);
// - until then, the pair's fallback kernel, or nothing while that is missing too.
// Rows still waiting for their kernel are reported and their pair is marked skipped; they turn
// green without edits here when the kernel families fill in their tables.

struct BltDispatchExpected {
  // Indexed by type; each entry is the index of the kernel to run, or -1 when the type does
  // nothing.
  int kernel[kBltTypeCount];
  int fallback;
  // Types outside 0..70 must not index the array, so they take the fallback directly.
  int For(int32_t type) const { return IsBltType(type) ? kernel[type] : fallback; }
};

// Searches the real name list, so the table can only use names the dispatch knows. An unknown name
// is reported as a failure and gives -2, which stays distinct from the -1 of "none". The first
// match wins, which relies on the names being unique; KernelNames checks that.
int KernelIndexByName(const std::string& name) {
  if (name == "none") return -1;
  for (int32_t t = 0; t < kBltTypeCount; ++t) {
    if (name == BltKernelName(t)) return t;
  }
  ADD_FAILURE() << "unknown kernel name " << name;
  return -2;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  const size_t b = s.find_last_not_of(' ');
  // For a blank string a is npos, and substr would throw on it, so that case returns early.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Every type starts at the fallback, and the comma-separated items then overwrite single entries.
// "2, 4 and 28 -> Normal" with "Copy" gives 2 for type 2, 4 for types 4 and 28, and 0 for all the
// others. Numbers index the array unchecked, so a table row must stay within 0..70.
BltDispatchExpected Expand(const std::string& own, const std::string& otherwise) {
  BltDispatchExpected e{};
  e.fallback = KernelIndexByName(otherwise);
  for (int& k : e.kernel) k = e.fallback;
  std::stringstream list(own);
  std::string item;
  while (std::getline(list, item, ',')) {
    item = Trim(item);
    if (item.empty() || item == "none") continue;
    // The arrow has to be looked for before the dash: "->" contains a '-', so "4 and 28 -> Normal"
    // would otherwise be read as a range.
    const size_t arrow = item.find("->");
    if (arrow != std::string::npos) {
      const int kernel = KernelIndexByName(Trim(item.substr(arrow + 2)));
      std::stringstream types(item.substr(0, arrow));
      std::string word;
      while (types >> word) {
        // The words left of the arrow are split at blanks; whatever is not "and" must be a number.
        if (word != "and") e.kernel[std::stoi(word)] = kernel;
      }
    } else if (const size_t dash = item.find('-'); dash != std::string::npos) {
      // Both ends belong to the range: "4-51" covers 48 types, each selecting the kernel of its
      // own number.
      for (int t = std::stoi(item.substr(0, dash)); t <= std::stoi(item.substr(dash + 1)); ++t) {
        e.kernel[t] = t;
      }
    } else {
      e.kernel[std::stoi(item)] = std::stoi(item);
    }
  }
  return e;
}

// Gives 75 values: all valid types, the neighbours just outside on both sides, and the extremes of
// int32_t. Types -1 to 71 come in ascending order, which lets Describe join neighbouring rows.
std::vector<int32_t> TypesUnderTest() {
  std::vector<int32_t> types = {-1};
  for (int32_t t = 0; t <= 71; ++t) types.push_back(t);
  types.insert(types.end(), {INT_MIN, INT_MAX});
  return types;
}

// What the dispatch of one pair kind returns for a type.
template <class S, class T>
struct PairSelect {
  using Table = CBltPair<S, T>;
  // Wraps the real dispatch in the form CheckRows expects: a Table with route and kernels, and a
  // Select that takes a plain number. FillSelect and StrSelect below do the same for fills and
  // stretches.
  static typename Table::Func Select(int32_t type) {
    CBltInfo<T> info;
    info.type = static_cast<TBltType>(type);
    // The typed null pointer tells the overloaded function which source format is meant.
    return GetBltFunc(&info, static_cast<const S*>(nullptr));
  }
};
template <class T>
struct FillSelect {
  using Table = CFillRow<T>;
  static typename Table::Func Select(int32_t type) {
    CBltInfo<T> info;
    info.type = static_cast<TBltType>(type);
    return GetFillFunc(&info);
  }
};
template <class S>
struct StrSelect {
  using Table = CBltStrRow<S>;
  static typename Table::Func Select(int32_t type) {
    // Stretching is looked up with a 32-bit destination record, so only the source format varies,
    // and it is named explicitly in the call.
    CBltInfo<TBpp32> info;
    info.type = static_cast<TBltType>(type);
    return GetBltStrFunc<S>(&info);
  }
};

// A row whose own kernel is not written yet: the type and the index of the kernel it should get.
struct Waiting {
  int32_t type;
  int kernel;
};

// Checks every row of one pair; returns the rows still waiting for their kernel.
template <class Sel>
std::vector<Waiting> CheckRows(const BltDispatchExpected& e) {
  const auto& kernels = Sel::Table::kernels;
  std::vector<Waiting> waiting;
  for (int32_t type : TypesUnderTest()) {
    const int once_kernels_land = e.For(type);
    SCOPED_TRACE(testing::Message() << "type " << type << " once kernels land: "
                                    << (once_kernels_land >= 0 ? BltKernelName(once_kernels_land)
                                                               : "none"));
    // The route is data: it must match now, whatever kernels exist.
    EXPECT_EQ(BltRouteKernel(Sel::Table::route, type), once_kernels_land);

    const auto got = Sel::Select(type);
    // Must come before the table lookup below, because -1 is not a valid index.
    if (once_kernels_land < 0) {
      EXPECT_EQ(got, nullptr);  // the type does nothing for this pair, by design
      continue;
    }
    if (const auto kernel = kernels.at[once_kernels_land]; kernel != nullptr) {
      EXPECT_EQ(got, kernel);  // kernel present
      continue;
    }
    // A pair may have no fallback at all, so the index is tested before use.
    const auto fallback = e.fallback >= 0 ? kernels.at[e.fallback] : nullptr;
    EXPECT_EQ(got, fallback);  // fallback, or none while the fallback is missing too
    // The row is recorded even though the fallback matched; waiting is a state to report, not a
    // failure.
    waiting.push_back({type, once_kernels_land});
  }
  return waiting;
}

// "-1..3:Copy 4:Normal ..." for the report of rows still waiting.
std::string Describe(const std::vector<Waiting>& rows) {
  std::string out;
  // There is no increment here: the end of the body moves i past the whole run it has just
  // written.
  for (size_t i = 0; i < rows.size();) {
    size_t j = i;
    // A run grows only while the kernel stays the same and the types are consecutive, so 4:Normal
    // and 28:Normal remain two entries. Adding 1 in 64 bits avoids signed overflow should a row
    // follow INT_MAX.
    while (j + 1 < rows.size() && rows[j + 1].kernel == rows[i].kernel &&
           int64_t(rows[j + 1].type) == int64_t(rows[j].type) + 1) {
      ++j;
    }
    out += " " + std::to_string(rows[i].type);
    // A run of one type is written without "..".
    if (j > i) out += ".." + std::to_string(rows[j].type);
    out += std::string(":") + BltKernelName(rows[i].kernel);
    i = j + 1;
  }
  return out;
}

struct PairCase {
  const char* name;
  const char* own;
  const char* otherwise;
  // A pointer to the CheckRows instance for the pair. It hides the pixel types, so one
  // parameterized test can serve pairs of different types.
  std::vector<Waiting> (*check)(const BltDispatchExpected&);
};

// clang-format off
const PairCase kPairs[] = {
  // source -> destination        types with a kernel of their own                every other type
  {"From32To64", "4-51, 52, 53, 58",                                               "Copy",     CheckRows<PairSelect<TBpp32, TBpp64>>},
  {"From32To32", "1, 2, 4-51, 52, 53, 54, 63, 64",                                 "Copy",     CheckRows<PairSelect<TBpp32, TBpp32>>},
  {"From32To16", "none",                                                           "Copy",     CheckRows<PairSelect<TBpp32, TBpp16>>},
  {"From32To8",  "4 and 28 -> Normal, 7, 65, 67",                                  "Copy",     CheckRows<PairSelect<TBpp32, TBpp8>>},
  {"From32To1",  "7",                                                              "Normal",   CheckRows<PairSelect<TBpp32, TBpp1>>},
  {"From64To64", "2, 4-51, 52, 53, 54, 56",                                        "Copy",     CheckRows<PairSelect<TBpp64, TBpp64>>},
  {"From64To32", "4-51, 52, 53, 54, 55",                                           "Copy",     CheckRows<PairSelect<TBpp64, TBpp32>>},
  {"From64To16", "28",                                                             "Copy",     CheckRows<PairSelect<TBpp64, TBpp16>>},
  {"From64To8",  "4, 7, 59",                                                       "Copy",     CheckRows<PairSelect<TBpp64, TBpp8>>},
  {"From16To64", "4-51, 52, 54",                                                   "Copy",     CheckRows<PairSelect<TBpp16, TBpp64>>},
  {"From16To32", "4-51, 52, 53, 54, 55",                                           "Copy",     CheckRows<PairSelect<TBpp16, TBpp32>>},
  {"From16To16", "2, 4 and 28 -> Normal, 7, 52 -> Sub, 54 and 60 -> Sub2",         "Copy",     CheckRows<PairSelect<TBpp16, TBpp16>>},
  {"From16To8",  "4 and 28 -> Normal, 7, 52 -> Sub, 54 and 60 -> Sub2",            "Copy",     CheckRows<PairSelect<TBpp16, TBpp8>>},
  {"From16To1",  "7 and 52 -> Sub, 59, 68, 70",                                    "Or",       CheckRows<PairSelect<TBpp16, TBpp1>>},
  {"From8To64",  "4-27, 29-51, 52, 53, 54, 56, 57, 58, 66, 68, 69, 70",            "NormalDA", CheckRows<PairSelect<TBpp8, TBpp64>>},
  {"From8To32",  "0, 5-51, 52, 53, 54, 61, 62, 68, 69, 70",                        "Normal",   CheckRows<PairSelect<TBpp8, TBpp32>>},
  {"From8To16",  "4 and 28 -> Normal, 7, 56, 58, 59, 60",                          "Copy",     CheckRows<PairSelect<TBpp8, TBpp16>>},
  {"From8To8",   "1, 2, 4 and 28 -> Normal, 5, 7, 8, 58, 59, 60, 63, 68, 70",      "Copy",     CheckRows<PairSelect<TBpp8, TBpp8>>},
  {"From8To1",   "7, 59, 68, 70",                                                  "Or",       CheckRows<PairSelect<TBpp8, TBpp1>>},
  {"From1To64",  "4-27, 29-51, 52, 53",                                            "NormalDA", CheckRows<PairSelect<TBpp1, TBpp64>>},
  {"From1To32",  "2, 3, 4-51, 52, 53",                                             "Copy",     CheckRows<PairSelect<TBpp1, TBpp32>>},
  {"From1To16",  "none",                                                           "Copy",     CheckRows<PairSelect<TBpp1, TBpp16>>},
  {"From1To8",   "2",                                                              "Copy",     CheckRows<PairSelect<TBpp1, TBpp8>>},
  {"From1To1",   "1, 2, 3, 7, 58",                                                 "Copy",     CheckRows<PairSelect<TBpp1, TBpp1>>},
  {"Fill64",     "4, 28",                                                          "Copy",     CheckRows<FillSelect<TBpp64>>},
  {"Fill32",     "4, 28, 29, 31, 32",                                              "Copy",     CheckRows<FillSelect<TBpp32>>},
  {"Fill16",     "4, 58",                                                          "Copy",     CheckRows<FillSelect<TBpp16>>},
  {"Fill8",      "4 and 28 -> Normal, 58",                                         "Copy",     CheckRows<FillSelect<TBpp8>>},
  {"Fill1",      "0 and 28 -> Copy, 1, 2, 3",                                      "none",     CheckRows<FillSelect<TBpp1>>},
  {"Stretch32",  "0, 4, 28",                                                       "none",     CheckRows<StrSelect<TBpp32>>},
  {"Stretch8",   "0, 4, 28",                                                       "none",     CheckRows<StrSelect<TBpp8>>},
  {"Stretch1",   "0, 4, 28",                                                       "none",     CheckRows<StrSelect<TBpp1>>},
};
// clang-format on

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class BltPairTable : public testing::TestWithParam<PairCase> {};

TEST_P(BltPairTable, EveryTypeSelectsWhatTheTableSays) {
  const PairCase& c = GetParam();
  const std::vector<Waiting> waiting = c.check(Expand(c.own, c.otherwise));
  // A pair is marked skipped only when its checks held, so real mismatches show up as failures
  // rather than as waiting rows.
  if (!waiting.empty() && !HasFailure()) {
    GTEST_SKIP() << waiting.size() << " rows wait for their kernel (types:kernel):"
                 << Describe(waiting);
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, BltPairTable, testing::ValuesIn(kPairs),
                         [](const testing::TestParamInfo<PairCase>& info) {
                           // The pair's name becomes part of the test name, so it must be unique
                           // and made of letters, digits or underscores.
                           return std::string(info.param.name);
                         });

// The table parser itself, on the rows that use every notation.
TEST(BltPairTableNotation, ExpandsRangesAliasesAndFallbacks) {
  const BltDispatchExpected e =
      Expand("2, 4 and 28 -> Normal, 7, 52 -> Sub, 54 and 60 -> Sub2", "Copy");
  EXPECT_EQ(e.fallback, BLT_COPY);
  // A bare number selects the kernel of the same number, and number 2 is Or.
  EXPECT_EQ(e.For(2), BLT_OR);
  EXPECT_EQ(e.For(4), BLT_NORMAL);
  EXPECT_EQ(e.For(28), BLT_NORMAL);
  EXPECT_EQ(e.For(52), BLT_SUB);
  EXPECT_EQ(e.For(54), BLT_SUB2);
  EXPECT_EQ(e.For(60), BLT_SUB2);
  EXPECT_EQ(e.For(3), BLT_COPY);
  EXPECT_EQ(e.For(INT_MIN), BLT_COPY);
  // The gap at 28 and the types past 51 must fall to the fallback, while both ends of a range
  // still belong to it.
  const BltDispatchExpected r = Expand("4-27, 29-51", "NormalDA");
  EXPECT_EQ(r.For(27), BLT_INV);
  EXPECT_EQ(r.For(28), BLT_NORMAL_DA);
  EXPECT_EQ(r.For(50), BLT_HARDMIX_DA);
  EXPECT_EQ(r.For(52), BLT_NORMAL_DA);
  EXPECT_EQ(Expand("0, 4, 28", "none").For(5), -1);
}

// ---- Selection rules, with stand-in kernels ----------------------------------------------------

int g_lastFake = -1;
// Selection only compares and returns pointers, so a simple signature is enough here, and the
// address tells which entry was picked.
template <int N>
void Fake(int) {
  g_lastFake = N;  // distinct bodies keep the addresses distinct
}
using FakeFunc = void (*)(int);

// Has the signature of a real 8-bit kernel, so CheckRows can treat the two families below like a
// real pair.
template <int N>
void FakeKernel(const CBltInfo<TBpp8>*, TBpp8*, const TBpp8*, int) {
  g_lastFake = N;
}

// A pair whose family has written some kernels (Copy and Sub), then all of them.
struct PartFamily {
  struct Table {
    static constexpr TBltRoute route = [] {
      using namespace blt_detail;
      // The same routing as the text passed to Expand in the harness test. Own(n) sends type n to
      // its own kernel and Via(28, 4) sends type 28 to kernel 4; the two descriptions have to
      // change together.
      return MakeRoute(BLT_COPY, {Own(2), Own(4), Via(28, 4), Own(7), Via(52, 7), Via(54, 60),
                                  Own(60)});
    }();
    static constexpr TBltKernelTable<TBltFunc<TBpp8, TBpp8>> kernels = [] {
      // Entries start out null, and null is what marks a kernel as not written.
      TBltKernelTable<TBltFunc<TBpp8, TBpp8>> t;
      t.at[BLT_COPY] = FakeKernel<0>;
      t.at[BLT_SUB] = FakeKernel<7>;
      return t;
    }();
  };
  static TBltFunc<TBpp8, TBpp8> Select(int32_t type) {
    return PickBltKernel(Table::route, Table::kernels, type);
  }
};
struct FullFamily {
  struct Table {
    static constexpr TBltRoute route = PartFamily::Table::route;
    static constexpr TBltKernelTable<TBltFunc<TBpp8, TBpp8>> kernels = [] {
      // Starts from the two kernels already present and adds 2, 4 and 60, so each kernel the route
      // can reach exists.
      TBltKernelTable<TBltFunc<TBpp8, TBpp8>> t = PartFamily::Table::kernels;
      t.at[BLT_OR] = FakeKernel<2>;
      t.at[BLT_NORMAL] = FakeKernel<4>;
      t.at[BLT_SUB2] = FakeKernel<60>;
      return t;
    }();
  };
  static TBltFunc<TBpp8, TBpp8> Select(int32_t type) {
    return PickBltKernel(Table::route, Table::kernels, type);
  }
};

TEST(BltPairTableHarness, RowsTurnGreenAsTheFamilyWritesItsKernels) {
  const BltDispatchExpected e =
      Expand("2, 4 and 28 -> Normal, 7, 52 -> Sub, 54 and 60 -> Sub2", "Copy");
  // Or, Normal and Sub2 are missing: their five rows wait and get Copy meanwhile.
  const std::vector<Waiting> part = CheckRows<PartFamily>(e);
  // Types 28 and 54 wait as well, because the kernels they are routed to are missing. Type 52 does
  // not, since Sub is written. The text begins with a blank because Describe puts one before each
  // entry.
  EXPECT_EQ(Describe(part), " 2:Or 4:Normal 28:Normal 54:Sub2 60:Sub2");
  EXPECT_EQ(PartFamily::Select(BLT_NORMAL), &FakeKernel<0>);
  // The route is followed before the table is read: type 52 leads to kernel 7.
  EXPECT_EQ(PartFamily::Select(BLT_SUB_ALPHA), &FakeKernel<7>);
  EXPECT_TRUE(CheckRows<FullFamily>(e).empty());
  EXPECT_EQ(FullFamily::Select(BLT_SUB_ALPHA2), &FakeKernel<60>);
}

TEST(BltSelection, WrittenKernelOrFallbackOrNothing) {
  constexpr TBltRoute route = [] {
    using namespace blt_detail;
    return MakeRoute(BLT_NORMAL_DA, {Own(4, 27), Own(52)});
  }();
  TBltKernelTable<FakeFunc> kernels;
  kernels.at[BLT_ADD] = Fake<5>;

  // Nothing written but Add: Add selects it, everything else has nothing to fall back to.
  EXPECT_EQ(PickBltKernel(route, kernels, BLT_ADD), &Fake<5>);
  // The route knows Mul, but neither its kernel nor the fallback is written, so the result is
  // null.
  EXPECT_EQ(PickBltKernel(route, kernels, BLT_MUL), nullptr);
  EXPECT_EQ(PickBltKernel(route, kernels, -1), nullptr);

  // With the fallback written, unwritten kernels and every other value select it.
  kernels.at[BLT_NORMAL_DA] = Fake<28>;
  // The casts give the list one element type, which the loop needs to deduce it. Type 28 names the
  // fallback itself, and 53 lies just past the routed 52.
  for (int32_t type : {int32_t(BLT_MUL), int32_t(BLT_SUB_ALPHA), 0, 28, 53, 70, 71, -1, INT_MIN,
                       INT_MAX}) {
    EXPECT_EQ(PickBltKernel(route, kernels, type), &Fake<28>) << type;
  }
  kernels.at[BLT_MUL] = Fake<8>;
  EXPECT_EQ(PickBltKernel(route, kernels, BLT_MUL), &Fake<8>);
  // A kernel the route does not send the type to is never picked.
  kernels.at[BLT_MIX] = Fake<56>;
  // The route decides first, so a filled table entry alone does not make its type selectable.
  EXPECT_EQ(PickBltKernel(route, kernels, BLT_MIX), &Fake<28>);
}

TEST(BltSelection, RoutesWithoutFallbackSelectNothingForOtherTypes) {
  constexpr TBltRoute route = [] {
    using namespace blt_detail;
    // With kNone, a type outside the list has no kernel index at all, so selection must return
    // null without reading the table.
    return MakeRoute(kNone, {Own(0), Via(28, 0), Own(2)});
  }();
  TBltKernelTable<FakeFunc> kernels;
  kernels.at[0] = Fake<0>;
  EXPECT_EQ(PickBltKernel(route, kernels, 0), &Fake<0>);
  // Type 28 borrows kernel 0, as the 1-bit fill row does in the pair table.
  EXPECT_EQ(PickBltKernel(route, kernels, 28), &Fake<0>);
  EXPECT_EQ(PickBltKernel(route, kernels, 2), nullptr);  // not written, nothing to fall back to
  EXPECT_EQ(PickBltKernel(route, kernels, 4), nullptr);
  EXPECT_EQ(PickBltKernel(route, kernels, INT_MAX), nullptr);
}

TEST(BltSelection, KernelNames) {
  EXPECT_STREQ(BltKernelName(BLT_COPY), "Copy");
  EXPECT_STREQ(BltKernelName(BLT_NORMAL), "Normal");
  EXPECT_STREQ(BltKernelName(BLT_SUB), "Sub");
  EXPECT_STREQ(BltKernelName(BLT_INV), "Inv");
  EXPECT_STREQ(BltKernelName(BLT_NORMAL_DA), "NormalDA");
  EXPECT_STREQ(BltKernelName(BLT_HSL_LUMINOSITY_DA), "HslLuminosityDA");
  EXPECT_STREQ(BltKernelName(BLT_HARDMIX_DA), "HardmixDA");
  EXPECT_STREQ(BltKernelName(BLT_INV_DA), "InvDA");
  EXPECT_STREQ(BltKernelName(BLT_SUB_ALPHA2_I), "SubAlpha2_I");
  EXPECT_STREQ(BltKernelName(BLT_SUB2), "Sub2");
  EXPECT_STREQ(BltKernelName(BLT_DOT_ERASE), "DotErase");
  // Numbers outside 0..70 give null instead of reading past the name list.
  EXPECT_EQ(BltKernelName(-1), nullptr);
  EXPECT_EQ(BltKernelName(71), nullptr);
  EXPECT_EQ(BltKernelName(INT_MIN), nullptr);
  // The DA names follow the plain names one to one.
  std::set<std::string> names;
  // Each type needs a name here, because a std::string cannot be built from null.
  for (int32_t t = 0; t < kBltTypeCount; ++t) names.insert(BltKernelName(t));
  // A repeated name would shrink the set, and KernelIndexByName would then find only the first of
  // the two.
  EXPECT_EQ(names.size(), size_t(kBltTypeCount));
  // Types 4 to 27 pair with 28 to 51, hence the distance of 24: Normal 4 with NormalDA 28, Inv 27
  // with InvDA 51.
  for (int32_t t = BLT_NORMAL; t <= BLT_INV; ++t) {
    EXPECT_EQ(std::string(BltKernelName(t)) + "DA", BltKernelName(t + 24));
  }
}

// ---- Entry points, with recording kernels ------------------------------------------------------

struct Call {
  // The value -99 marks a field the recorder did not receive, so it cannot be mistaken for a real
  // position or count of 0. The recorders fill this struct by position, so the order of the fields
  // matters.
  int calls = 0;
  const void* info = nullptr;
  const void* dst = nullptr;
  const void* src = nullptr;
  int dstPos = -99;
  int srcPos = -99;
  int count = -99;
  int start = -99;
  int step = -99;
};
// Kernels are plain function pointers and cannot carry state, so the recorders write to a global.
Call g_call;

template <class S, class T>
void RecordRun(const CBltInfo<T>* info, T* dst, const S* src, int count) {
  // Replaces the whole record and keeps only the running call count. The positions stay at -99
  // because this kernel form is not given any.
  g_call = {g_call.calls + 1, info, dst, src, -99, -99, count};
}
template <class S>
void RecordRunToBits(const CBltInfo<TBpp1>* info, TBpp1* dst, int dstPos, const S* src,
                     int count) {
  // A 1-bit destination adds dstPos to the signature; the source position is still not passed.
  g_call = {g_call.calls + 1, info, dst, src, dstPos, -99, count};
}
template <class T>
void RecordRunFromBits(const CBltInfo<T>* info, T* dst, int dstPos, const TBpp1* src, int srcPos,
                       int count) {
  g_call = {g_call.calls + 1, info, dst, src, dstPos, srcPos, count};
}

class BltEntry : public testing::Test {
 protected:
  // Without this reset the call counts would carry over from the test before.
  void SetUp() override { g_call = {}; }
};

TEST_F(BltEntry, RowsAreAdvancedToTheRunOnWideRows) {
  CBltInfo<TBpp32> info;
  TBpp32 dst[16];
  TBpp64 src[16];
  Blt(&info, &RecordRun<TBpp64, TBpp32>, src, 3, dst, 5, 7);
  EXPECT_EQ(g_call.calls, 1);
  EXPECT_EQ(g_call.info, &info);
  // For whole-pixel formats the entry point applies the positions itself, each in its row's own
  // pixel size, so the kernel begins at its first pixel.
  EXPECT_EQ(g_call.dst, dst + 5);
  EXPECT_EQ(g_call.src, src + 3);
  EXPECT_EQ(g_call.count, 7);
}

TEST_F(BltEntry, OneBitDestinationGetsRowStartAndBitPosition) {
  CBltInfo<TBpp1> info;
  TBpp1 dst[4];
  TBpp16 src[40];
  Blt(&info, &RecordRunToBits<TBpp16>, src, 9, dst, 13, 6);
  EXPECT_EQ(g_call.calls, 1);
  // A pointer cannot address pixel 13 inside a byte, so the row start and the position are passed
  // separately. The 16-bit source is still advanced.
  EXPECT_EQ(g_call.dst, dst);
  EXPECT_EQ(g_call.dstPos, 13);
  EXPECT_EQ(g_call.src, src + 9);
  EXPECT_EQ(g_call.count, 6);
}

TEST_F(BltEntry, OneBitSourceGetsBothRowStartsAndPositions) {
  CBltInfo<TBpp64> info;
  TBpp64 dst[32];
  TBpp1 src[4];
  Blt(&info, &RecordRunFromBits<TBpp64>, src, 11, dst, 17, 9);
  EXPECT_EQ(g_call.calls, 1);
  // A 1-bit source makes the kernel take positions for both rows, so even the 64-bit destination
  // is not advanced.
  EXPECT_EQ(g_call.dst, dst);
  EXPECT_EQ(g_call.dstPos, 17);
  EXPECT_EQ(g_call.src, src);
  EXPECT_EQ(g_call.srcPos, 11);
  EXPECT_EQ(g_call.count, 9);

  CBltInfo<TBpp1> bits;
  TBpp1 dstBits[4];
  // With both rows 1-bit the source form of the signature applies, the one with two positions.
  Blt(&bits, &RecordRunFromBits<TBpp1>, src, 2, dstBits, 3, 4);
  EXPECT_EQ(g_call.calls, 2);
  EXPECT_EQ(g_call.dst, dstBits);
  EXPECT_EQ(g_call.dstPos, 3);
  EXPECT_EQ(g_call.srcPos, 2);
}

TEST_F(BltEntry, NullRowsEmptyRunsAndMissingKernelsRunNothing) {
  CBltInfo<TBpp8> info;
  TBpp8 dst[4];
  TBpp8 src[4];
  const auto fn = &RecordRun<TBpp8, TBpp8>;
  // The six calls cover a null source, a null destination, counts of 0, -1 and INT_MIN, and a null
  // kernel. The casts on the null arguments supply the pixel types that a bare nullptr would not.
  Blt(&info, fn, static_cast<const TBpp8*>(nullptr), 0, dst, 0, 4);
  Blt(&info, fn, src, 0, static_cast<TBpp8*>(nullptr), 0, 4);
  Blt(&info, fn, src, 0, dst, 0, 0);
  Blt(&info, fn, src, 0, dst, 0, -1);
  Blt(&info, fn, src, 0, dst, 0, INT_MIN);
  Blt(&info, static_cast<TBltFunc<TBpp8, TBpp8>>(nullptr), src, 0, dst, 0, 4);
  EXPECT_EQ(g_call.calls, 0);
}

// While a pair has no kernels written, blits through the real dispatch leave the rows alone.
TEST_F(BltEntry, PairsWithoutKernelsWriteNothing) {
  // Once the Copy kernel exists, this blit writes pixels and the expectations below no longer
  // apply.
  if (CBltPair<TBpp32, TBpp32>::kernels.at[BLT_COPY] != nullptr) {
    GTEST_SKIP() << "the 32-bit kernels are written";
  }
  CBltInfo<TBpp32> info;
  TBpp32 dst[4] = {TBpp32::FromValue(0x11223344), TBpp32::FromValue(0x55667788)};
  const TBpp32 src[4] = {TBpp32::FromValue(0xFFFFFFFF), TBpp32::FromValue(0xFFFFFFFF)};
  Blt(&info, src, 0, dst, 0, 2);
  EXPECT_EQ(dst[0].Value(), 0x11223344u);
  EXPECT_EQ(dst[1].Value(), 0x55667788u);
  // The one-pixel test has the same rule: without a kernel it returns the destination pixel as
  // given.
  EXPECT_EQ(BlendTest(&info, &dst[1], &src[0]).Value(), 0x55667788u);
}

template <class S, class T>
void PaintRun(const CBltInfo<T>*, T* dst, const S*, int count) {
  ++g_call.calls;
  g_call.count = count;
  // The painted value has nothing to do with the source, so finding it in the result proves the
  // kernel ran.
  dst->SetValue(0xCAFEBABE);
}
void SetBitZero(const CBltInfo<TBpp1>*, TBpp1* dst, int pos, const TBpp8*, int count) {
  ++g_call.calls;
  g_call.dstPos = pos;
  g_call.count = count;
  // Only the bit at pos is set; the rest of the byte is kept, so the caller can see it come back.
  dst->v |= uint8_t(1u << pos);
}

TEST_F(BltEntry, BlendTestRunsOnACopyOfOnePixel) {
  CBltInfo<TBpp32> info;
  const TBpp32 dst = TBpp32::FromValue(0x01020304);
  const TBpp32 src = TBpp32::FromValue(0x80808080);
  // The destination is const, so the kernel has to run on a copy, with a count of 1.
  const TBpp32 out = blt_detail::BlendTestWith(&info, &PaintRun<TBpp32, TBpp32>, &dst, &src);
  EXPECT_EQ(out.Value(), 0xCAFEBABEu);
  EXPECT_EQ(dst.Value(), 0x01020304u);  // the caller's pixel is untouched
  EXPECT_EQ(g_call.calls, 1);
  EXPECT_EQ(g_call.count, 1);
  // No kernel: the pixel comes back as it was.
  EXPECT_EQ(blt_detail::BlendTestWith(&info, TBltFunc<TBpp32, TBpp32>(nullptr), &dst, &src).Value(),
            0x01020304u);
}

TEST_F(BltEntry, BlendTestOnOneBitDestinationRunsAtBitZeroOfTheByte) {
  CBltInfo<TBpp1> info;
  const TBpp1 dst{0xA0};
  const TBpp8 src{200};
  const TBpp1 out = blt_detail::BlendTestWith(&info, &SetBitZero, &dst, &src);
  // The copy is a single byte, so position 0 is the pixel under test.
  EXPECT_EQ(g_call.dstPos, 0);
  EXPECT_EQ(g_call.count, 1);
  EXPECT_EQ(out.v, 0xA1);  // the whole byte comes back; bit 0 is the answer
  EXPECT_EQ(dst.v, 0xA0);
}

template <class T>
void RecordFill(const CBltInfo<T>* info, T* row, int start, int count) {
  // The first pixel is stored in dstPos; the start field belongs to the stretch recorder and stays
  // at -99.
  g_call = {g_call.calls + 1, info, row, nullptr, start, -99, count};
}
template <class S>
void RecordStr(const CBltInfo<TBpp32>* info, TBpp32* dst, const S* src, int count, int start,
               int step) {
  g_call = {g_call.calls + 1, info, dst, src, -99, -99, count, start, step};
}

TEST_F(BltEntry, FillGetsTheRowStartAndTheFirstPixel) {
  CBltInfo<TBpp16> info;
  TBpp16 row[8];
  blt_detail::FillWith(&info, &RecordFill<TBpp16>, row, 3, 4);
  EXPECT_EQ(g_call.calls, 1);
  // Unlike the copying blit, a fill does not advance the row, even for whole-pixel formats: the
  // kernel gets the row start plus the index 3.
  EXPECT_EQ(g_call.dst, row);
  EXPECT_EQ(g_call.dstPos, 3);
  EXPECT_EQ(g_call.count, 4);
  blt_detail::FillWith(&info, &RecordFill<TBpp16>, static_cast<TBpp16*>(nullptr), 3, 4);
  blt_detail::FillWith(&info, &RecordFill<TBpp16>, row, 3, 0);
  blt_detail::FillWith(&info, TFillFunc<TBpp16>(nullptr), row, 3, 4);
  // Still one call: a null row, a count of 0 and a null kernel must each stop before the kernel.
  EXPECT_EQ(g_call.calls, 1);
}

TEST_F(BltEntry, StretchGetsTheDestinationRunAndTheSourceRowStart) {
  CBltInfo<TBpp32> info;
  TBpp32 dst[16];
  TBpp8 src[8];
  // Only the destination is advanced, by 6. The source stays at its row start, and the start and
  // step values reach the kernel unchanged.
  blt_detail::BltStrWith(&info, &RecordStr<TBpp8>, src, dst, 6, 5, 0x18000, 0x8000);
  EXPECT_EQ(g_call.calls, 1);
  EXPECT_EQ(g_call.dst, dst + 6);
  EXPECT_EQ(g_call.src, src);
  EXPECT_EQ(g_call.count, 5);
  EXPECT_EQ(g_call.start, 0x18000);
  EXPECT_EQ(g_call.step, 0x8000);
  blt_detail::BltStrWith(&info, &RecordStr<TBpp8>, static_cast<const TBpp8*>(nullptr), dst, 0, 5,
                         0, 0x10000);
  blt_detail::BltStrWith(&info, &RecordStr<TBpp8>, src, static_cast<TBpp32*>(nullptr), 0, 5, 0,
                         0x10000);
  // A null source or a null destination is enough to stop the stretch.
  EXPECT_EQ(g_call.calls, 1);
}

template <class S, class T>
constexpr bool kBlendTestExists =
    requires(const CBltInfo<T>* info, const T* dst, const S* src) { BlendTest(info, dst, src); };
// Every pair of 8- to 64-bit sources has the one-pixel test, except colour sources into 16-bit
// rows; 1-bit sources have none.
static_assert(kBlendTestExists<TBpp64, TBpp64> && kBlendTestExists<TBpp64, TBpp32> &&
              kBlendTestExists<TBpp64, TBpp8> && kBlendTestExists<TBpp32, TBpp1> &&
              kBlendTestExists<TBpp16, TBpp16> && kBlendTestExists<TBpp16, TBpp1> &&
              kBlendTestExists<TBpp8, TBpp64> && kBlendTestExists<TBpp8, TBpp1>);
// The concept-like constant is true only if the call compiles, so a pair without an overload gives
// false instead of a build error. Adding such an overload has to be reflected here.
static_assert(!kBlendTestExists<TBpp32, TBpp16> && !kBlendTestExists<TBpp64, TBpp16> &&
              !kBlendTestExists<TBpp1, TBpp32> && !kBlendTestExists<TBpp1, TBpp1>);

// Null rows never reach a kernel, whatever the families supply.
TEST_F(BltEntry, RealEntryPointsIgnoreNullRows) {
  CBltInfo<TBpp32> info;
  info.type = BLT_NORMAL;
  // The only real pixel in this test. It is the destination in the two calls whose source is null,
  // so any write would show in the final check.
  TBpp32 px = TBpp32::FromValue(0x12345678);
  const TBpp8 mask[2] = {{255}, {255}};
  Fill(&info, static_cast<TBpp32*>(nullptr), 0, 4);
  FillAA(&info, static_cast<TBpp32*>(nullptr), 4, 0.5, 2.5);
  BltStr(&info, mask, static_cast<TBpp32*>(nullptr), 0, 2, 0, 2, 0x10000);
  BltStr(&info, static_cast<const TBpp8*>(nullptr), &px, 0, 1, 0, 2, 0x10000);
  Blt(&info, static_cast<const TBpp32*>(nullptr), 0, &px, 0, 1);
  EXPECT_EQ(px.Value(), 0x12345678u);
}

// ---- The record ----------------------------------------------------------------------------------

template <class T>
void ExpectDefaults(uint32_t fullOpacity) {
  const CBltInfo<T> info;
  T fill{};
  // The expected colour comes from the same function that defines the default, so this helper
  // works for all formats. The literal values for the two alpha formats are checked in the calling
  // test.
  SetDefaultFillColor(fill);
  EXPECT_EQ(info.cacheSlot, -1);
  EXPECT_EQ(info.type, BLT_COPY);
  // Opacity is 8 or 16 bits wide depending on the format; widening it compares both as numbers and
  // prints an 8-bit value as a number, not a character.
  EXPECT_EQ(uint32_t(info.opacity), fullOpacity);
  EXPECT_FALSE(info.linear);
  EXPECT_EQ(info.color, fill);
  EXPECT_EQ(info.keyColor, T{});
  EXPECT_EQ(info.bucketColor.Value(), 0u);
  EXPECT_EQ(info.bucketTolerance, 1);
  EXPECT_EQ(info.texture, nullptr);
  EXPECT_EQ(info.textureMode, 1);
  EXPECT_EQ(info.textureDensity, 255);
  EXPECT_EQ(info.textureX, 0);
  EXPECT_EQ(info.textureY, 0);
  EXPECT_FALSE(info.textureFirst);
  EXPECT_EQ(info.falloff, nullptr);
  EXPECT_EQ(info.x, 0);
  EXPECT_EQ(info.y, 0);
  EXPECT_TRUE(info.dirty.IsNull());
}

TEST(BltRecord, DefaultsCopyAtFullOpacityWithTheTypesFillColour) {
  ExpectDefaults<TBpp1>(255);
  ExpectDefaults<TBpp8>(255);
  ExpectDefaults<TBpp16>(65535);
  ExpectDefaults<TBpp32>(255);
  ExpectDefaults<TBpp64>(65535);
  // The default colour is opaque black: zero colour channels with full alpha at the top.
  EXPECT_EQ(CBltInfo<TBpp32>().color.Value(), 0xFF000000u);
  EXPECT_EQ(CBltInfo<TBpp64>().color.Value(), 0xFFFF000000000000ull);
  // Built inline, even at compile time.
  constexpr CBltInfo<TBpp16> atCompileTime;
  static_assert(atCompileTime.opacity == 65535 && atCompileTime.color.v == 65535);
  // The opacity field is as wide as a channel: 16 bits for the 16-bit format, but 8 bits for the
  // 1-bit one.
  static_assert(std::is_same_v<decltype(CBltInfo<TBpp16>::opacity), uint16_t>);
  static_assert(std::is_same_v<decltype(CBltInfo<TBpp1>::opacity), uint8_t>);
}

TEST(BltRecord, FieldsInTheirDocumentedOrder) {
  using R = CBltInfo<TBpp64>;
  // offsetof is only guaranteed for standard-layout types, so this has to hold for the table
  // below.
  static_assert(std::is_standard_layout_v<R>);
  static_assert(std::is_trivially_copyable_v<R>);
  // List the fields in declaration order. A field that is added or moved must be placed here too,
  // or the ascending check fails or misses it.
  const size_t offsets[] = {
      offsetof(R, cacheSlot),    offsetof(R, type),           offsetof(R, opacity),
      offsetof(R, linear),       offsetof(R, color),          offsetof(R, keyColor),
      offsetof(R, bucketColor),  offsetof(R, bucketTolerance), offsetof(R, texture),
      offsetof(R, textureMode),  offsetof(R, textureDensity), offsetof(R, textureX),
      offsetof(R, textureY),     offsetof(R, textureFirst),   offsetof(R, falloff),
      offsetof(R, x),            offsetof(R, y),              offsetof(R, dirty),
  };
  // Starts at 1 because each offset is compared with the one before it; the index in the message
  // points to the later field.
  for (size_t i = 1; i < std::size(offsets); ++i) EXPECT_LT(offsets[i - 1], offsets[i]) << i;
}

}  // namespace
}  // namespace kelm
