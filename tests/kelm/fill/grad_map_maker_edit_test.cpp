// Editing a gradient map: properties, anchor insertion, removal, mirroring and closing, the
// default with its change tracking and buttons, and the file names.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "kelm/fill/grad_map_maker.h"
#include "kelm/fill/grad_map_table.h"
#include "tests/kelm/fill/grad_map_test_util.h"

namespace {

using namespace kelm;
using M = CGradMapMaker;

using velmio::testing_grad::A;
using velmio::testing_grad::W;

// Compares through M::IsSame, which allows no tolerance, so expected doubles have to be written as
// the same arithmetic the maker performs. ASSERT_NE returns from this helper only: it keeps a null
// pointer from being dereferenced below, but the calling test goes on.
void ExpectAnchor(const M::Anchor* got, const M::Anchor& want, const char* what) {
  ASSERT_NE(got, nullptr) << what;
  EXPECT_TRUE(M::IsSame(*got, want))
      << what << ": position " << got->position << " type " << got->colorType << " colour "
      << std::hex << got->color.Value() << std::dec << " alpha " << got->alpha << " curve "
      << got->interp;
}

TEST(GradMapMakerEdit, NewObjectPropertiesAndInit) {
  M m;
  // The working side and the saved side start from equal values, which is why Changed() is false
  // below although nothing was saved yet.
  for (const M::Property* p : {&m.Prop(), &m.PropSrc()}) {
    EXPECT_EQ(p->name, L"");
    EXPECT_EQ(p->type, GRAD_LINEAR);
    EXPECT_EQ(p->spread, GRAD_PAD);
    EXPECT_TRUE(p->aa);
    EXPECT_EQ(p->hue, 0);
    EXPECT_EQ(p->repeat, 1);
  }
  EXPECT_EQ(m.AnchorNum(), 0);
  EXPECT_EQ(m.AnchorSrcNum(), 0);
  EXPECT_TRUE(m.HasDefault());
  EXPECT_EQ(m.ImportFileName(), L"");
  EXPECT_FALSE(m.Changed());

  // Plain accessors, no range checks; a name outside the basic plane keeps its one character.
  m.SetName(L"\U0001F308x");
  m.SetType(GRAD_CONIC);
  m.SetSpread(GRAD_REFLECT);
  m.SetAA(false);
  m.SetHue(400);
  m.SetRepeat(-3);
  EXPECT_EQ(m.GetName(), L"\U0001F308x");
  // Counts wchar_t units, so 2 holds where wchar_t has 32 bits; with 16-bit units the first
  // character would take two of them and the size would be 3.
  EXPECT_EQ(m.GetName().size(), 2u);
  EXPECT_EQ(m.GetType(), GRAD_CONIC);
  EXPECT_EQ(m.GetSpread(), GRAD_REFLECT);
  EXPECT_FALSE(m.GetAA());
  EXPECT_EQ(m.GetHue(), 400);
  EXPECT_EQ(m.GetRepeat(), -3);

  // Init resets the working side only.
  m.AddAnchor(M::fore, 1, M::linear, 0);
  // Saving here puts hue 400 and one anchor on the source side. Init must then clear the working
  // side alone, so the source still shows both at the end.
  m.SetAsDefault();
  m.Init(L"n", GRAD_RADIAL, GRAD_REPEAT);
  EXPECT_EQ(m.GetName(), L"n");
  EXPECT_EQ(m.GetType(), GRAD_RADIAL);
  EXPECT_EQ(m.GetSpread(), GRAD_REPEAT);
  EXPECT_TRUE(m.GetAA());
  EXPECT_EQ(m.GetHue(), 0);
  EXPECT_EQ(m.GetRepeat(), 1);
  EXPECT_EQ(m.AnchorNum(), 0);
  EXPECT_EQ(m.AnchorSrcNum(), 1);
  EXPECT_EQ(m.PropSrc().hue, 400);
}

TEST(GradMapMakerEdit, IsSameComparesEveryFieldExactly) {
  M::Property base;
  base.name = L"a";
  // Each edit changes one field. The name is edited twice, to a longer string with the same start
  // and to another of equal length, so comparing only a prefix or only the length would be caught.
  const std::function<void(M::Property&)> propertyEdits[] = {
      [](M::Property& p) { p.name = L"ab"; },     [](M::Property& p) { p.name = L"b"; },
      [](M::Property& p) { p.type = GRAD_RADIAL; }, [](M::Property& p) { p.spread = GRAD_REFLECT; },
      [](M::Property& p) { p.aa = false; },        [](M::Property& p) { p.hue = 1; },
      [](M::Property& p) { p.repeat = 2; }};
  EXPECT_TRUE(M::IsSame(base, base));
  for (const auto& edit : propertyEdits) {
    M::Property p = base;
    edit(p);
    EXPECT_FALSE(M::IsSame(base, p));
    EXPECT_FALSE(M::IsSame(p, base));
  }
  M::Property reset = base;
  reset.hue = 9;
  M::InitProperty(reset);
  EXPECT_TRUE(M::IsSame(reset, M::Property{}));

  const M::Anchor a = A(0.5, M::spec, 0xFF112233, 0.5, M::smooth);
  // nextafter gives the neighbouring double, the smallest possible change, so any tolerance in
  // IsSame would show. The colour edit alters the top byte alone, 0xFF to 0xFE.
  const std::function<void(M::Anchor&)> anchorEdits[] = {
      [](M::Anchor& x) { x.position = std::nextafter(0.5, 1.0); },
      [](M::Anchor& x) { x.colorType = M::fore; },
      [](M::Anchor& x) { x.color = W(0xFE112233); },
      [](M::Anchor& x) { x.alpha = std::nextafter(0.5, 0.0); },
      [](M::Anchor& x) { x.interp = M::cubic; }};
  EXPECT_TRUE(M::IsSame(a, a));
  for (const auto& edit : anchorEdits) {
    M::Anchor b = a;
    edit(b);
    EXPECT_FALSE(M::IsSame(a, b));
  }
}

TEST(GradMapMakerEdit, AddAndRemoveAnchors) {
  M m;
  m.AddAnchor(M::bg, 0.25, M::cubic, 0.75);  // alpha before position
  // Positions go in as 0.75, 0.5 and 1 and are read back in that order: anchors are appended, not
  // sorted by position.
  m.AddAnchor(W(0x80102030), 0.5, M::flat, 0.5);
  m.AddAnchor(A(1, static_cast<M::ColorType>(9), 0x01020304, 1, static_cast<M::Interp>(77)));
  ASSERT_EQ(m.AnchorNum(), 3);
  ExpectAnchor(m.GetAnchor(0), A(0.75, M::bg, 0xFF000000, 0.25, M::cubic), "by source");
  ExpectAnchor(m.GetAnchor(1), A(0.5, M::spec, 0x80102030, 0.5, M::flat), "by colour");
  ExpectAnchor(m.GetAnchor(2), A(1, static_cast<M::ColorType>(9), 0x01020304, 1,
                                 static_cast<M::Interp>(77)), "copied");
  // With three anchors, 3 is the first index past the end. The source list is still empty, so
  // these indices are out of range there as well.
  for (int bad : {-1, 3, 1000}) {
    EXPECT_EQ(m.GetAnchor(bad), nullptr) << bad;
    EXPECT_EQ(std::as_const(m).GetAnchor(bad), nullptr) << bad;
    EXPECT_EQ(m.GetAnchorSrc(bad), nullptr) << bad;
  }
  // Edited in place through the pointer.
  m.GetAnchor(1)->alpha = 0.125;
  EXPECT_EQ(std::as_const(m).GetAnchor(1)->alpha, 0.125);

  for (int bad : {-1, 3}) {
    m.RemoveAnchor(bad);
    EXPECT_EQ(m.AnchorNum(), 3) << bad;
  }
  // The anchor after the removed one moves down to index 1, which its type 9 shows; an index kept
  // from before a removal may name another anchor.
  m.RemoveAnchor(1);
  ASSERT_EQ(m.AnchorNum(), 2);
  EXPECT_EQ(m.GetAnchor(1)->colorType, 9);
  m.RemoveAnchor(0);
  m.RemoveAnchor(0);  // down to an empty list
  EXPECT_EQ(m.AnchorNum(), 0);
}

TEST(GradMapMakerEdit, InsertHalfwayBetweenTwoAnchors) {
  const TBpp32 fore = W(0xFF102030), bg = W(0x40F0E0D0);
  struct Case {
    const char* what;
    M::Anchor a, b;
    M::Anchor want;
  };
  // The new anchor is of type spec, takes the left anchor's curve and the mean of both alphas and
  // positions. First case, byte by byte: (FF+80)/2 = BF, (10+FF)/2 = 87, (20+00)/2 = 10, (30+11)/2
  // = 20, giving 0xBF871020.
  const Case cases[] = {
      // fore colour (all four bytes) and an own-colour anchor's word: floors of the byte means.
      {"fore and spec", A(0, M::fore, 0xFF000000, 1, M::smooth),
       A(1, M::spec, 0x80FF0011, 0.5, M::linear),
       A(0.5, M::spec, 0xBF871020, 0.75, M::smooth)},
      {"spec and bg", A(0.2, M::spec, 0x01030507, 0, M::quint),
       A(0.4, M::bg, 0xFF000000, 1, M::flat),
       A((0.2 + 0.4) * 0.5, M::spec, 0x2079726B, 0.5, M::quint)},
      {"other type uses its own word", A(0, static_cast<M::ColorType>(5), 0xFFFFFFFF, 1, M::flat),
       A(1, M::spec, 0x00000000, 1, M::linear), A(0.5, M::spec, 0x7F7F7F7F, 1, M::flat)},
  };
  for (const Case& c : cases) {
    M m;
    m.AddAnchor(c.a);
    m.AddAnchor(c.b);
    // The index names the left anchor of the gap, so the new one lands at index 1 and the right
    // one moves to 2. The two colours replace the stored words of fore and bg anchors in the mean.
    m.AddAnchor(0, fore, bg);
    ASSERT_EQ(m.AnchorNum(), 3) << c.what;
    ExpectAnchor(m.GetAnchor(0), c.a, c.what);
    ExpectAnchor(m.GetAnchor(1), c.want, c.what);
    ExpectAnchor(m.GetAnchor(2), c.b, c.what);
  }
  // Only between two existing anchors.
  M m;
  m.AddAnchor(M::fore, 1, M::linear, 0);
  m.AddAnchor(M::bg, 1, M::linear, 1);
  // Two anchors have one gap, index 0. Index 1 is the last anchor and has no right neighbour.
  for (int bad : {-1, 1, 2}) {
    m.AddAnchor(bad, fore, bg);
    EXPECT_EQ(m.AnchorNum(), 2) << bad;
  }
}

TEST(GradMapMakerEdit, InvertMirrorsAndKeepsFlatColours) {
  const M::Anchor a = A(0, M::fore, 0xFF000000, 0.5, M::flat);
  const M::Anchor b = A(0.5, M::spec, 0xFF0000FF, 1, M::linear);
  const M::Anchor c = A(1, M::bg, 0xFF000000, 0.75, M::smooth);
  M m;
  for (const M::Anchor& x : {a, b, c}) m.AddAnchor(x);
  // A flat curve holds its anchor's colour up to the next anchor. A's band runs from 0 to 0.5, so
  // mirrored it has to run from 0.5 to 1; the middle anchor therefore takes A's type, colour,
  // alpha and curve and keeps only its position.
  m.InvertAnchor();
  ASSERT_EQ(m.AnchorNum(), 3);
  ExpectAnchor(m.GetAnchor(0), A(0, M::bg, 0xFF000000, 0.75, M::smooth), "C first");
  ExpectAnchor(m.GetAnchor(1), A(0.5, M::fore, 0xFF000000, 0.5, M::flat), "A's colour, flat");
  ExpectAnchor(m.GetAnchor(2), A(1, M::fore, 0xFF000000, 0.5, M::flat), "A last");

  // Without flat curves: reversed, positions mirrored, curves kept.
  M n;
  n.AddAnchor(A(0.2, M::spec, 0xFF0000FF, 1, M::cubic));
  n.AddAnchor(A(0.7, M::spec, 0xFF00FF00, 1, M::quint));
  n.InvertAnchor();
  // Written as 1.0 - 0.7 because that double is not the one the literal 0.3 gives, and the
  // comparison is exact.
  ExpectAnchor(n.GetAnchor(0), A(1.0 - 0.7, M::spec, 0xFF00FF00, 1, M::quint), "mirrored 0");
  ExpectAnchor(n.GetAnchor(1), A(1.0 - 0.2, M::spec, 0xFF0000FF, 1, M::cubic), "mirrored 1");

  // A flat band shows the same colour after mirroring, at the other end.
  M band;
  band.AddAnchor(W(0xFFFF0000), 1, M::flat, 0);
  band.AddAnchor(W(0xFF0000FF), 1, M::linear, 0.5);
  band.AddAnchor(W(0xFF00FF00), 1, M::linear, 1);
  band.InvertAnchor();
  CGradMap<TBpp32> t;
  // These anchors carry their own colours, so the two colours passed here do not reach the table.
  // The red band now starts at 0.5 * 65535 = 32767.5, and entry 32767 already shows it.
  band.Make(&t, W(0), W(0));
  for (int i : {32767, 40000, 65535}) EXPECT_EQ(t.colors[size_t(i)].Value(), 0xFFFF0000u) << i;
  EXPECT_EQ(t.colors[0].Value(), 0xFF00FF00u);

  M empty;
  empty.InvertAnchor();
  EXPECT_EQ(empty.AnchorNum(), 0);
}

TEST(GradMapMakerEdit, ClosePinsTheEnds) {
  M m;
  m.SetName(L"g");
  m.AddAnchor(W(0xFF112233), 0.5, M::linear, 0.2);
  m.AddAnchor(W(0xFF445566), 1, M::linear, 0.7);
  // Moves the ends from 0.2 and 0.7 to 0 and 1 and leaves the colours alone. With false nothing is
  // saved, so the map still differs from its empty default.
  m.Close(m.Anchors(), false);
  EXPECT_EQ(m.GetAnchor(0)->position, 0.0);
  EXPECT_EQ(m.GetAnchor(1)->position, 1.0);
  EXPECT_EQ(m.GetAnchor(1)->color.Value(), 0xFF445566u);
  EXPECT_EQ(m.AnchorSrcNum(), 0);  // nothing saved
  EXPECT_TRUE(m.Changed());

  // A flat anchor before the last gives the last its colour word; type and alpha stay.
  m.GetAnchor(0)->interp = M::flat;
  m.GetAnchor(1)->colorType = M::bg;
  m.Close(m.Anchors(), true);
  ExpectAnchor(m.GetAnchor(1), A(1, M::bg, 0xFF112233, 1, M::linear), "last");
  EXPECT_FALSE(m.Changed());
  EXPECT_EQ(m.PropSrc().name, L"g");

  // Closing the source list with saving still saves the working side.
  M s;
  s.AddAnchor(W(0xFF000001), 1, M::linear, 0.1);
  s.AddAnchor(W(0xFF000002), 1, M::linear, 0.9);
  s.AnchorsSrc() = {A(0.3, M::spec, 0xFF0000AA, 1, M::linear),
                    A(0.6, M::spec, 0xFF0000BB, 1, M::linear)};
  // The source list is pinned first and then overwritten by the save. The working list is not
  // pinned, so the source ends up with position 0.1, neither its former 0.3 nor 0.
  s.Close(s.AnchorsSrc(), true);
  ASSERT_EQ(s.AnchorSrcNum(), 2);
  EXPECT_EQ(s.GetAnchorSrc(0)->position, 0.1);
  EXPECT_EQ(s.GetAnchorSrc(1)->color.Value(), 0xFF000002u);

  // Fewer than two anchors: untouched, nothing saved.
  M one;
  one.AddAnchor(W(0xFF000001), 1, M::linear, 0.4);
  one.Close(one.Anchors(), true);
  EXPECT_EQ(one.GetAnchor(0)->position, 0.4);
  EXPECT_EQ(one.AnchorSrcNum(), 0);
}

TEST(GradMapMakerEdit, DefaultTrackingAndButtons) {
  M m;
  m.AddAnchor(M::fore, 1, M::linear, 0);
  m.AddAnchor(M::bg, 0.3, M::linear, 1);
  m.SetAsDefault();
  EXPECT_FALSE(m.Changed());

  // Covers anchor values down to the smallest step, the number of anchors, and properties; each
  // edit must count as a change by itself.
  const std::function<void(M&)> edits[] = {
      [](M& x) { x.GetAnchor(1)->alpha = std::nextafter(0.3, 1.0); },
      [](M& x) { x.GetAnchor(0)->position = 1e-300; },
      [](M& x) { x.GetAnchor(0)->color = W(0xFF000001); },  // unused by Make, still a change
      [](M& x) { x.AddAnchor(M::fore, 1, M::linear, 1); },
      [](M& x) { x.RemoveAnchor(0); },
      [](M& x) { x.SetHue(1); },
      [](M& x) { x.SetName(L" "); },
      [](M& x) { x.SetAA(false); }};
  for (const auto& edit : edits) {
    M x = m;
    edit(x);
    EXPECT_TRUE(x.Changed());
    // Has to bring back the whole list: after the edit that removes an anchor, GetAnchor(1) below
    // would otherwise be null.
    x.Revert();
    EXPECT_FALSE(x.Changed());
    EXPECT_EQ(x.GetAnchor(1)->alpha, 0.3);
    EXPECT_EQ(x.AnchorNum(), 2);
  }

  struct Button {
    bool changed, hasDefault, revert, setDefault;
  };
  // Setting the default needs a change only; reverting needs a change and a default to go back to.
  // The first row also shows that clearing the has-default flag is not itself a change.
  for (const Button& b : {Button{false, false, false, false}, Button{false, true, false, false},
                          Button{true, false, false, true}, Button{true, true, true, true}}) {
    M x = m;
    if (b.changed) x.SetRepeat(2);
    x.SetHasDefault(b.hasDefault);
    EXPECT_EQ(x.HasDefault(), b.hasDefault);
    EXPECT_EQ(x.RevertButtonEnabled(), b.revert) << b.changed << b.hasDefault;
    EXPECT_EQ(x.DefaultButtonEnabled(), b.setDefault) << b.changed << b.hasDefault;
  }

  // SetAsDefault takes all six property fields.
  M x = m;
  // Every field gets a value other than the one it holds, so a field left out of the save would
  // make the comparison fail.
  x.SetName(L"n");
  x.SetType(GRAD_CONIC);
  x.SetSpread(GRAD_REPEAT);
  x.SetAA(false);
  x.SetHue(10);
  x.SetRepeat(3);
  x.SetAsDefault();
  EXPECT_TRUE(M::IsSame(x.Prop(), x.PropSrc()));
  EXPECT_FALSE(x.Changed());
}

TEST(GradMapMakerEdit, CopyMoveAndFileNames) {
  M m;
  m.SetName(L"Sky");
  EXPECT_EQ(m.ExportFileName(), L"Sky");
  // A non-empty import name takes precedence over the map's name on export; clearing it brings the
  // map's name back.
  m.SetImportFileName(L"/home/u/grad/sky \U0001F324.vlg");
  EXPECT_EQ(m.ImportFileName(), L"/home/u/grad/sky \U0001F324.vlg");
  EXPECT_EQ(m.ExportFileName(), L"/home/u/grad/sky \U0001F324.vlg");
  m.SetImportFileName(L"");
  EXPECT_EQ(m.ExportFileName(), L"Sky");

  m.AddAnchor(M::fore, 1, M::linear, 0);
  m.AddAnchor(M::bg, 1, M::linear, 1);
  m.SetAsDefault();
  // The flag starts out true, so only false can show that a copy carries it over.
  m.SetHasDefault(false);
  const M copy = m;
  EXPECT_EQ(copy.AnchorNum(), 2);
  EXPECT_EQ(copy.AnchorSrcNum(), 2);
  EXPECT_FALSE(copy.HasDefault());
  EXPECT_EQ(copy.GetName(), L"Sky");

  M moved = std::move(m);
  EXPECT_EQ(moved.AnchorNum(), 2);
  EXPECT_EQ(moved.AnchorSrcNum(), 2);
  EXPECT_EQ(m.AnchorNum(), 0);  // NOLINT(bugprone-use-after-move): the source is left empty
  EXPECT_EQ(m.AnchorSrcNum(), 0);
}

}  // namespace
