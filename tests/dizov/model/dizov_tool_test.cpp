// The tool state against the tables of kinds, variants and predicates: every kind, every
// variant value 0..11 and every brush shape 0..7.
#include "dizov/model/dizov_tool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dizov/model/dizov_control.h"
#include "kelm/base/dizov_globals.h"

namespace kelm {
namespace {

// One line of a predicate's "true when" column: a kind, the variants (empty: any) and, for the
// brush, the shapes (empty: any).
struct Case {
  int kind;
  // Values are compared with the raw field, so {5, {3}, {}} matches selectMode 3 under each brush
  // shape.
  std::vector<int> variants;
  std::vector<int> shapes;
};

// Since an empty set matches any value, a row cannot say "no variant". A kind for which the
// predicate stays false is simply left out of the table.
bool Has(const std::vector<int>& set, int v) {
  if (set.empty()) return true;
  for (int s : set)
    if (s == v) return true;
  return false;
}

// The rows are alternatives, while the three conditions inside a row must hold together. With the
// single UICurve row {0, {}, {7}}, kind 0 with shape 7 gives true for any variant, kind 0 with
// shape 6 gives false, and kind 1 finds no row and gives false.
bool Expected(const std::vector<Case>& cases, int kind, int variant, int shape) {
  for (const Case& c : cases)
    if (c.kind == kind && Has(c.variants, variant) && Has(c.shapes, shape)) return true;
  return false;
}

// Sets the kind and the variant field of that kind.
void Put(CDizovTool& t, int kind, int variant) {
  // The fields are written directly, not through the setters, so that values without a named
  // variant, such as brushMode 11, can be reached too.
  t.kind = kind;
  // Kinds 2, 4, 8, 9 and 10 have no variant field. The value is dropped for them, and the table
  // test then asks about the same state twelve times.
  switch (kind) {
    case 0: t.brushMode = variant; break;
    case 1: t.fillMode = variant; break;
    case 3: t.pathMode = variant; break;
    case 5: t.selectMode = variant; break;
    case 6: t.moveMode = variant; break;
    case 7: t.viewMode = variant; break;
    default: break;
  }
}

struct Predicate {
  const char* name;
  // One signature for all predicates: those that take a control get it passed on, the others
  // ignore the second argument.
  std::function<bool(const CDizovTool&, const CDizovControl*)> ask;
  std::vector<Case> trueWhen;
  bool usesShape;
};

// Rows can only list what is true, so "all but one" has to be spelled out. ShapeSnappable gives 0
// to 5 and 7 to 11 for kind 5 to exclude variant 6. If the range of variants in the table test
// grows, that list must grow with it, whereas empty lists adapt by themselves.
const std::vector<Predicate>& Predicates() {
  static const std::vector<Predicate> p = {
      {"UIPolygon", [](const CDizovTool& t, const CDizovControl* c) { return t.UIPolygon(c); },
       {{0, {}, {2, 3}}, {1, {3, 4, 5, 7}, {}}, {5, {3}, {}}}, true},
      {"UICurve", [](const CDizovTool& t, const CDizovControl* c) { return t.UICurve(c); }, {{0, {}, {7}}}, true},
      {"UIRect", [](const CDizovTool& t, const CDizovControl*) { return t.UIRect(); },
       {{1, {0, 1, 2, 8, 9}, {}}, {5, {0, 1, 2}, {}}}, false},
      {"UIShiftSnap", [](const CDizovTool& t, const CDizovControl* c) { return t.UIShiftSnap(c); },
       {{9, {}, {}}, {7, {5}, {}}, {0, {}, {1}}, {4, {}, {}}}, true},
      {"TypeEdit", [](const CDizovTool& t, const CDizovControl*) { return t.TypeEdit(); },
       {{0, {}, {}}, {1, {}, {}}, {3, {}, {}}, {6, {}, {}}, {8, {}, {}}, {9, {}, {}}}, false},
      {"TypeBrush", [](const CDizovTool& t, const CDizovControl*) { return t.TypeBrush(); },
       {{0, {0, 1, 3, 4}, {}}, {5, {6}, {}}}, false},
      {"TypeBrushScript", [](const CDizovTool& t, const CDizovControl*) { return t.TypeBrushScript(); },
       {{0, {0}, {}}, {5, {6}, {}}}, false},
      {"TypeBrushSize", [](const CDizovTool& t, const CDizovControl*) { return t.TypeBrushSize(); },
       {{0, {0, 1, 3, 4}, {}}, {5, {6}, {}}}, false},
      {"TypeBrushSymmetry(false)", [](const CDizovTool& t, const CDizovControl*) { return t.TypeBrushSymmetry(false); },
       {{0, {}, {}}}, false},
      {"TypeBrushSymmetry(true)", [](const CDizovTool& t, const CDizovControl*) { return t.TypeBrushSymmetry(true); },
       {{0, {}, {}}, {3, {}, {}}, {6, {}, {}}}, false},
      {"TypeShapeSymmetry", [](const CDizovTool& t, const CDizovControl*) { return t.TypeShapeSymmetry(); },
       {{1, {0, 1, 2, 3, 4, 5, 7, 8}, {}}}, false},
      {"TypeStabilizer", [](const CDizovTool& t, const CDizovControl*) { return t.TypeStabilizer(); },
       {{0, {0, 1, 3, 4}, {}}, {5, {4, 6}, {}}, {1, {10}, {}}}, false},
      {"TypePixelSnap", [](const CDizovTool& t, const CDizovControl*) { return t.TypePixelSnap(); },
       {{1, {0, 1, 2, 3, 4, 5, 7, 8, 9}, {}}, {5, {0, 1, 3}, {}}}, false},
      {"BrushSnappable", [](const CDizovTool& t, const CDizovControl*) { return t.BrushSnappable(); },
       {{0, {}, {}}, {5, {6}, {}}}, false},
      {"ShapeSnappable", [](const CDizovTool& t, const CDizovControl*) { return t.ShapeSnappable(); },
       {{1, {}, {}}, {3, {}, {}}, {4, {}, {}}, {6, {}, {}}, {8, {}, {}}, {9, {}, {}},
        {5, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11}, {}}}, false},
      {"TypeRound", [](const CDizovTool& t, const CDizovControl* c) { return t.TypeRound(c); },
       {{0, {0, 1}, {4, 6}}, {1, {0, 2, 3}, {}}, {5, {0, 2, 3}, {}}}, true},
      {"TypeCenter", [](const CDizovTool& t, const CDizovControl* c) { return t.TypeCenter(c); },
       {{0, {}, {4, 5, 6}}, {5, {0, 1, 2}, {}}, {1, {0, 1, 2, 8, 9}, {}}}, true},
      {"TypeAspect", [](const CDizovTool& t, const CDizovControl*) { return t.TypeAspect(); },
       {{1, {0, 1, 2, 8, 9}, {}}, {5, {0, 1, 2}, {}}}, false},
  };
  return p;
}

// A single control is built on first use and lives until the program ends, so whatever a test
// changes in it has to be put back.
CDizovControl& Control() {
  static CDizovControl c;
  return c;
}

// Each predicate is asked about 11 * 12 * 8 = 1056 states. The shape also runs for predicates that
// take no control, which proves that it has no influence on them. Kinds 2 and 10 stand in no row,
// so every predicate must be false there.
TEST(DizovToolTable, EveryPredicateForEveryKindVariantAndShape) {
  CDizovControl& control = Control();
  for (const Predicate& p : Predicates()) {
    for (int kind = 0; kind <= 10; ++kind) {
      for (int variant = 0; variant <= 11; ++variant) {
        for (int shape = 0; shape <= 7; ++shape) {
          // A new tool for each combination keeps the other variant fields at 0. With a reused
          // tool, values from earlier rounds would still sit in them.
          CDizovTool t;
          Put(t, kind, variant);
          control.brushShape = shape;
          EXPECT_EQ(p.ask(t, &control), Expected(p.trueWhen, kind, variant, shape))
              << p.name << " kind " << kind << " variant " << variant << " shape " << shape;
        }
      }
    }
  }
  // The control is shared and outlives this test, so the last shape of the loop, 7, must not stay
  // in it.
  control.brushShape = 0;
}

// For the brush these answers depend on the shape, which is held by the control. Without a control
// the answer has to be false and the pointer must not be followed. UIPolygon, for example, is true
// for the brush with shape 2, but only when a control is there to tell it so.
TEST(DizovToolTable, ShapePredicatesWithoutControlForTheBrush) {
  for (int variant = 0; variant <= 4; ++variant) {
    CDizovTool t;
    Put(t, 0, variant);
    EXPECT_FALSE(t.TypeCenter(nullptr));
    EXPECT_FALSE(t.TypeRound(nullptr));
    EXPECT_FALSE(t.UIPolygon(nullptr));
    EXPECT_FALSE(t.UICurve(nullptr));
    EXPECT_FALSE(t.UIShiftSnap(nullptr));
  }
}

TEST(DizovToolTable, SpoitableExceptStampAndSelectWithAltSubtraction) {
  for (bool alt : {false, true}) {
    // The flag is global state of CDizov and not part of the tool, so it is set once for all the
    // tools of this round.
    CDizov::SetSelectSubAlt(alt);
    for (int kind = 0; kind <= 10; ++kind) {
      for (int variant = 0; variant <= 11; ++variant) {
        CDizovTool t;
        Put(t, kind, variant);
        // Only brush variant 3 is excluded regardless of the flag. Kind 5 is excluded as a whole,
        // with each of its variants, but only while the flag is on: selectMode 0 gives true with
        // alt off and false with alt on.
        const bool expected = !(kind == 0 && variant == 3) && !(kind == 5 && alt);
        EXPECT_EQ(t.TypeSpoitable(), expected) << kind << " " << variant << " alt " << alt;
      }
    }
  }
  // The loop ends with the flag on. It is global, so leaving it set would change the answers in
  // tests that run later.
  CDizov::SetSelectSubAlt(false);
}

// Kind, variant field value, test, setter (null: reachable only through SetMode).
struct Variant {
  int kind;
  int value;
  // Pointers to members let one loop call every test and setter by table row.
  bool (CDizovTool::*test)() const;
  void (CDizovTool::*set)();
};

// The table is returned by reference and built once, so a row keeps its address. The setter test
// relies on this when it recognises a row by its address, and a copy returned by value would break
// that comparison.
const std::vector<Variant>& Variants() {
  using T = CDizovTool;
  static const std::vector<Variant> v = {
      {0, 0, &T::IsBrushPen, &T::SetBrushPen},
      {0, 1, &T::IsBrushEraser, &T::SetBrushEraser},
      {0, 2, &T::IsBrushDot, &T::SetBrushDot},
      {0, 3, &T::IsBrushStamp, &T::SetBrushStamp},
      {0, 4, &T::IsBrushLiquify, &T::SetBrushLiquify},
      {1, 0, &T::IsFillRect, &T::SetFillRect},
      {1, 1, &T::IsFillEllipse, &T::SetFillEllipse},
      {1, 2, &T::IsFillSuperEllipse, &T::SetFillSuperEllipse},
      {1, 3, &T::IsFillPolygon, &T::SetFillPolygon},
      {1, 4, &T::IsFillLine, &T::SetFillLine},
      {1, 5, &T::IsFillSingleLine, &T::SetFillSingleLine},
      {1, 6, &T::IsFillBucket, &T::SetFillBucket},
      {1, 7, &T::IsFillFrame, &T::SetFillFrame},
      {1, 8, &T::IsFillFrameRect, &T::SetFillFrameRect},
      {1, 9, &T::IsFillFrameEllipse, &T::SetFillFrameEllipse},
      {1, 10, &T::IsFillLasso, &T::SetFillLasso},
      {5, 0, &T::IsSelectRect, &T::SetSelectRect},
      {5, 1, &T::IsSelectEllipse, &T::SetSelectEllipse},
      {5, 2, &T::IsSelectSuperEllipse, &T::SetSelectSuperEllipse},
      {5, 3, &T::IsSelectPolygon, &T::SetSelectPolygon},
      {5, 4, &T::IsSelectLasso, &T::SetSelectLasso},
      {5, 5, &T::IsSelectWand, &T::SetSelectWand},
      {5, 6, &T::IsSelectPen, &T::SetSelectPen},
      {3, 0, &T::IsPathVertex, &T::SetPathVertex},
      {3, 1, &T::IsPathLayerSelect, &T::SetPathLayerSelect},
      {3, 2, &T::IsPathAdd, nullptr},
      {3, 3, &T::IsPathDelete, nullptr},
      {3, 4, &T::IsPathPick, nullptr},
      {6, 0, &T::IsMoveMove, &T::SetMove},
      {6, 1, &T::IsMoveRot, &T::SetRot},
      {7, 0, &T::IsViewMove, &T::SetViewMove},
      {7, 1, &T::IsViewRot, &T::SetViewRot},
      {7, 2, &T::IsViewSpoit, &T::SetViewSpoit},
      {7, 3, &T::IsViewZoomIn, &T::SetViewZoomIn},
      {7, 4, &T::IsViewZoomOut, &T::SetViewZoomOut},
      {7, 5, &T::IsViewRuler, &T::SetViewRuler},
  };
  return v;
}

// Every row's state is put to the tests of all rows, and just one may answer true. A fresh tool
// has 0 in all its variant fields, so this also proves that the tests look at the kind: after
// SetFillRect brushMode is still 0, yet IsBrushPen must be false.
TEST(DizovToolTable, EachSetterMakesExactlyItsOwnTestTrue) {
  for (const Variant& s : Variants()) {
    CDizovTool t;
    if (s.set != nullptr) {
      (t.*s.set)();
    } else {
      // SetMode writes the field of the current kind, so the kind has to be chosen first. In the
      // reverse order the value would land in brushMode, because a fresh tool is of kind 0.
      t.SetPath();
      t.SetMode(s.value);
    }
    EXPECT_EQ(int(t.kind), s.kind);
    EXPECT_EQ(t.GetMode(s.kind), s.value);
    for (const Variant& other : Variants()) {
      // Comparing addresses is true only when both loops stand on the same row.
      EXPECT_EQ((t.*other.test)(), &other == &s) << s.kind << "/" << s.value << " vs " << other.kind << "/"
                                                 << other.value;
    }
  }
}

TEST(DizovToolTable, KindTestsAndKindSetters) {
  using T = CDizovTool;
  // No test belongs to kind 2, so in that round of the loop all ten must answer false.
  const std::vector<std::pair<bool (T::*)() const, int>> tests = {
      {&T::IsBrush, 0}, {&T::IsFill, 1}, {&T::IsPath, 3}, {&T::IsDiv, 4}, {&T::IsSelect, 5},
      {&T::IsMove, 6},  {&T::IsView, 7}, {&T::IsText, 8}, {&T::IsGrad, 9}, {&T::IsAlign, 10}};
  // These setters choose a kind without naming a variant.
  const std::vector<std::pair<void (T::*)(), int>> setters = {
      {&T::SetDiv, 4}, {&T::SetText, 8}, {&T::SetGrad, 9}, {&T::SetAlign, 10}, {&T::SetPath, 3}};
  for (int kind = 0; kind <= 10; ++kind) {
    CDizovTool t;
    t.kind = kind;
    for (const auto& [test, k] : tests) EXPECT_EQ((t.*test)(), k == kind) << kind;
  }
  for (const auto& [set, k] : setters) {
    CDizovTool t;
    // A value other than the initial 0 serves as a marker: a kind setter that reset the variant
    // fields would turn it back to 0.
    t.brushMode = 3;
    (t.*set)();
    EXPECT_EQ(int(t.kind), k);
    EXPECT_EQ(int(t.brushMode), 3);
  }
}

TEST(DizovTool, FreshToolIsTheBrushPen) {
  CDizovTool t;
  EXPECT_TRUE(t.IsBrush());
  EXPECT_TRUE(t.IsBrushPen());
  EXPECT_TRUE(t.TypeBrush());
  EXPECT_TRUE(t.TypeBrushScript());
  EXPECT_TRUE(t.BrushSnappable());
  // Kinds with a variant field start at 0, and kinds without one answer 0 as well, so the loop
  // needs no distinction.
  for (int k = 0; k <= 10; ++k) EXPECT_EQ(t.GetMode(k), 0);
  EXPECT_EQ(int(t.reserved1), 0);
  EXPECT_EQ(int(t.reserved2), 0);
}

TEST(DizovTool, SetModeAndGetMode) {
  CDizovTool t;
  // SetMode stores the number as it is, without limiting it to the named variants. Those of the
  // brush end at 4, so after 6 the kind is still brush but none of its variant tests is true.
  t.SetMode(6);  // brush
  EXPECT_EQ(int(t.brushMode), 6);
  EXPECT_EQ(t.GetMode(0), 6);
  for (const Variant& v : Variants())
    if (v.kind == 0) {
      EXPECT_FALSE((t.*v.test)());
    }

  // Kinds without variants ignore SetMode.
  for (int kind : {2, 4, 8, 9, 10, 11, -1}) {
    CDizovTool u;
    u.kind = kind;
    u.SetMode(5);
    for (int k = 0; k <= 10; ++k) EXPECT_EQ(u.GetMode(k), 0) << kind << " " << k;
  }
  // GetMode of kinds without variants answers 0 whatever the fields hold.
  CDizovTool full;
  // All six fields hold 9, so a 0 from GetMode can only come from the kind asked for and not from
  // a field that happens to be 0.
  for (auto* f : {&full.brushMode, &full.fillMode, &full.selectMode, &full.pathMode, &full.moveMode,
                  &full.viewMode})
    *f = 9;
  for (int kind : {2, 4, 8, 9, 10, -1, 100}) EXPECT_EQ(full.GetMode(kind), 0) << kind;
  for (int kind : {0, 1, 3, 5, 6, 7}) EXPECT_EQ(full.GetMode(kind), 9) << kind;
}

// Each kind has its own variant field, and choosing another kind leaves it alone. Here fillMode
// stays 6 while the brush is active, so GetMode(1) still reports 6, but IsFillBucket is false
// until the kind is 1 again.
TEST(DizovTool, EachKindKeepsItsLastVariant) {
  CDizovTool t;
  t.SetFillBucket();
  t.SetBrushEraser();
  EXPECT_EQ(t.GetMode(1), 6);
  EXPECT_FALSE(t.IsFillBucket());
  t.SetPathLayerSelect();
  t.SetBrushPen();
  // SetPath changes only the kind, so the pathMode of 1 left by SetPathLayerSelect shows again.
  t.SetPath();
  EXPECT_TRUE(t.IsPathLayerSelect());
  // Assigning the kind directly involves no setter that could write fillMode, so the bucket can
  // only come from the stored value.
  t.kind = 1;
  EXPECT_TRUE(t.IsFillBucket());
}

TEST(DizovTool, CopyTakesEveryField) {
  // Every field of a gets a value other than 0, the initial value of all of them. A field that
  // Copy skipped would still be 0 in b and fail the comparison. A new field needs both a value
  // here and a pair in the loop below.
  CDizovTool a, b;
  a.SetViewRuler();
  a.fillMode = 7;
  a.selectMode = 4;
  a.pathMode = 2;
  a.moveMode = 1;
  a.brushMode = 3;
  a.reserved1 = 11;
  a.reserved2 = -4;
  b.Copy(&a);
  for (auto [x, y] : {std::pair{&a.kind, &b.kind}, {&a.brushMode, &b.brushMode}, {&a.fillMode, &b.fillMode},
                      {&a.selectMode, &b.selectMode}, {&a.pathMode, &b.pathMode}, {&a.moveMode, &b.moveMode},
                      {&a.viewMode, &b.viewMode}, {&a.reserved1, &b.reserved1}, {&a.reserved2, &b.reserved2}})
    EXPECT_EQ(int(*x), int(*y));
}

TEST(DizovTool, SymmetryObjectsHandedOut) {
  // The two shared objects get different types, neither of them TYPE_NONE, so the type of a
  // returned symmetry tells which object it came from, or that there was none.
  CDizovControl::g_symmBrush.SetType(CDizovBrushSymmetry::TYPE_LINE);
  CDizovControl::g_symmShape.SetType(CDizovBrushSymmetry::TYPE_ROTATE);
  struct Row {
    void (CDizovTool::*set)();
    // The flag matters for paths and moves: they get the brush symmetry only when it is true. The
    // brush gets it either way, and SetSelectRect and SetText get nothing even with true.
    bool flag;
    CDizovBrushSymmetry* expected;
  };
  // The fill rows follow the list of TypeShapeSymmetry: variants 0, 5, 7 and 8 hand out the shape
  // symmetry, while 6, 9 and 10 give null.
  const std::vector<Row> rows = {
      {&CDizovTool::SetBrushPen, false, &CDizovControl::g_symmBrush},
      {&CDizovTool::SetBrushLiquify, true, &CDizovControl::g_symmBrush},
      {&CDizovTool::SetPathVertex, false, nullptr},
      {&CDizovTool::SetPathVertex, true, &CDizovControl::g_symmBrush},
      {&CDizovTool::SetRot, true, &CDizovControl::g_symmBrush},
      {&CDizovTool::SetRot, false, nullptr},
      {&CDizovTool::SetFillRect, false, &CDizovControl::g_symmShape},
      {&CDizovTool::SetFillSingleLine, true, &CDizovControl::g_symmShape},
      {&CDizovTool::SetFillFrame, false, &CDizovControl::g_symmShape},
      {&CDizovTool::SetFillFrameRect, false, &CDizovControl::g_symmShape},
      {&CDizovTool::SetFillBucket, false, nullptr},
      {&CDizovTool::SetFillFrameEllipse, false, nullptr},
      {&CDizovTool::SetFillLasso, false, nullptr},
      {&CDizovTool::SetSelectRect, true, nullptr},
      {&CDizovTool::SetText, true, nullptr},
  };
  for (const Row& r : rows) {
    CDizovTool t;
    (t.*r.set)();
    // The pointer must be that of the shared object itself, since an equal copy would not pass.
    EXPECT_EQ(t.GetSymmetryPtr(r.flag), r.expected);
    const CDizovBrushSymmetry s = t.GetSymmetry(r.flag);
    // Where the pointer is null, GetSymmetry still has to return an object, and its type is then
    // TYPE_NONE.
    const auto expectedType = r.expected != nullptr ? r.expected->Type() : CDizovBrushSymmetry::TYPE_NONE;
    EXPECT_EQ(s.Type(), expectedType);
  }
  // Both objects are static members, so they are set back to their default state for the tests
  // that follow.
  CDizovControl::g_symmBrush = CDizovBrushSymmetry();
  CDizovControl::g_symmShape = CDizovBrushSymmetry();
}

}  // namespace
}  // namespace kelm
