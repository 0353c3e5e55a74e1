/*
 * Checks the brush engine's state handling without drawing a dab: fresh defaults, binding a layer
 * with its density object, type groups, fragment list measures, symmetry mapping and the link that
 * exposes the engine to the model. Binding is the central path: a Set call stores one layer, its
 * copy and the selection, then caches addresses inside the density object, and later getters read
 * from that. The engine stores these as plain pointers, so each test keeps its images and density
 * alive while it reads them back. Expected positions and lengths are small hand-computed numbers.
 */
#include "dizov/brush/brush_engine.h"

#include <gtest/gtest.h>

#include "dizov/brush/brush_engine_link.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/brush_density.h"

namespace kelm {
namespace {

TEST(DizovBrushEngine, Defaults) {
  CDizovBrush b;
  // 21 is one past the last entry of the renderer table, so an engine whose type was never set
  // gets the pen from GetFuncDraw.
  EXPECT_EQ(b.Type(), TBrushType(21));
  EXPECT_EQ(b.LayerType(), 0);
  EXPECT_EQ(b.DestWidth(), 1);
  EXPECT_EQ(b.DestHeight(), 1);
  EXPECT_EQ(b.CanvasWidth(), 100);
  EXPECT_EQ(b.CanvasHeight(), 100);
  EXPECT_EQ(b.CanvasDpi(), 600);
  EXPECT_EQ(b.CanvasAngle(), 0.0);
  EXPECT_EQ(b.CanvasZoom(), 1.0);
  EXPECT_EQ(b.ExtendScale(), 1.5);
  EXPECT_EQ(b.UpdateEnd(), 999999);
  EXPECT_EQ(b.CachedSegment(), 999999);
  EXPECT_EQ(b.LuaSize(), 1);
  EXPECT_EQ(b.Seed(), 0u);
  EXPECT_TRUE(b.FirstDraw(0) && b.FirstDraw(1) && b.FirstDraw(2));
  // The count includes the original stroke, so without symmetry it is 1 and copy 0 is both first
  // and last.
  EXPECT_EQ(b.SymmNum(), 1);
  EXPECT_TRUE(b.SingleSymm() && b.IsFirstSymm() && b.IsLastSymm());
  EXPECT_TRUE(b.StrokeRect().IsNull());
}

// The nineteen cached pointers address the density object's members in their fixed order.
void ExpectDensityParts(const CDizovBrushBuffer& buf, CDizovBrushDensity& d) {
  EXPECT_EQ(buf.density, &d);
  const void* want[19] = {&d.dens32,     &d.edge[0],    &d.edge[1],    &d.gauss64,
                          &d.gauss32,    &d.gauss8,     &d.liquify[0], &d.densU16[0],
                          &d.densU16[1], &d.densU16[2], &d.densU64[0], &d.densU64[1],
                          &d.densU64[2], &d.densUG,     &d.uni1,       &d.uni8,
                          &d.uni16,      &d.uni32,      &d.uni64};
  const void* got[19] = {buf.dens32,     buf.edge0,      buf.edge1,      buf.gauss64,
                         buf.gauss32,    buf.gauss8,     buf.liquify,    buf.densU16[0],
                         buf.densU16[1], buf.densU16[2], buf.densU64[0], buf.densU64[1],
                         buf.densU64[2], buf.densUG,     buf.uni1,       buf.uni8,
                         buf.uni16,      buf.uni32,      buf.uni64};
  for (int i = 0; i < 19; ++i) EXPECT_EQ(got[i], want[i]) << i;
}

// Each binding sets its kind and only its own layer and copy; a later binding of another depth
// leaves nothing of the earlier one behind.
TEST(DizovBrushEngine, BindingsSetTheirDepthOnly) {
  // The density size differs from each layer size below, and no two layers share a size, so a
  // width or height taken from the wrong object cannot pass.
  CDizovBrushDensity density(300, 200);
  CImageTile<CImage64, 128> l64, c64;
  CImageTile<CImage32, 128> l32, c32;
  CImageTile<CImage16, 128> l16, c16;
  CImageTile<CImage8, 128> l8, c8, sel;
  CImageTile<CImage1, 128> l1, c1;
  ASSERT_TRUE(l64.Resize(11, 12) && l32.Resize(21, 22) && l16.Resize(31, 32) &&
              l8.Resize(41, 42) && l1.Resize(51, 52));
  auto* engine = reinterpret_cast<CDizovEngine*>(&density);  // only stored, never used
  CDizovBrush b;
  struct Case {
    int kind, width, height;
    const void* layer;
    const void* copy;
  };
  const Case cases[] = {{5, 11, 12, &l64, &c64}, {4, 21, 22, &l32, &c32}, {3, 31, 32, &l16, &c16},
                        {2, 41, 42, &l8, &c8},   {1, 51, 52, &l1, &c1}};
  // One engine runs through all five kinds without being reset, so a pointer left over from the
  // previous binding shows up as a non-null slot.
  for (const Case& c : cases) {
    switch (c.kind) {
      case 5: b.Set64(engine, &l64, &c64, &sel, &density, nullptr); break;
      case 4: b.Set32(engine, &l32, &c32, &sel, &density, nullptr); break;
      case 3: b.Set16(engine, &l16, &c16, &sel, &density, nullptr); break;
      case 2: b.Set8(engine, &l8, &c8, &sel, &density, nullptr); break;
      default: b.Set1(engine, &l1, &c1, &sel, &density, nullptr); break;
    }
    const CDizovBrushBuffer& buf = b.Buffer();
    EXPECT_EQ(b.LayerType(), c.kind);
    EXPECT_EQ(b.DestWidth(), c.width);
    EXPECT_EQ(b.DestHeight(), c.height);
    EXPECT_EQ(buf.engine, engine);
    EXPECT_EQ(buf.select, &sel);
    // Slots are ordered by kind, so kind k sits at index k - 1: kind 4, the 32-bit layer, is index
    // 3 and the other four must be null.
    const void* layers[5] = {buf.layer1, buf.layer8, buf.layer16, buf.layer32, buf.layer64};
    const void* copies[5] = {buf.copy1, buf.copy8, buf.copy16, buf.copy32, buf.copy64};
    for (int k = 0; k < 5; ++k) {
      EXPECT_EQ(layers[k], k == c.kind - 1 ? c.layer : nullptr) << c.kind << " " << k;
      EXPECT_EQ(copies[k], k == c.kind - 1 ? c.copy : nullptr) << c.kind << " " << k;
    }
    ExpectDensityParts(buf, density);
  }
  // Density alone: no layer, copy, selection or engine; the size of an unbound kind is 1.
  b.ClearSet(2, &density);
  EXPECT_EQ(b.LayerType(), 2);
  // Kind 2 had a 41 x 42 layer bound in the loop; a size of 1 shows that this layer was really
  // dropped although the kind is again 2.
  EXPECT_EQ(b.DestWidth(), 1);
  EXPECT_EQ(b.DestHeight(), 1);
  EXPECT_EQ(b.Buffer().engine, nullptr);
  EXPECT_EQ(b.Buffer().layer8, nullptr);
  EXPECT_EQ(b.Buffer().select, nullptr);
  ExpectDensityParts(b.Buffer(), density);
  // With a null density the cached parts must be null too, not member offsets computed from a null
  // base.
  b.ClearSet(0, nullptr);
  EXPECT_EQ(b.Buffer().density, nullptr);
  EXPECT_EQ(b.Buffer().uni64, nullptr);
}

TEST(DizovBrushEngine, TypeGroups) {
  CDizovBrush b;
  // The range includes 21, the default type, which must belong to none of the three groups.
  for (int t = 0; t <= 21; ++t) {
    b.SetType(TBrushType(t));
    EXPECT_EQ(b.TypeDot(), t == 4) << t;
    EXPECT_EQ(b.TypeScatter(), t >= 13 && t <= 15) << t;
    EXPECT_EQ(b.TypeTmpEraser(), t == 7 || t == 8 || t == 9 || t == 16 || t == 17) << t;
  }
}

// Builds a fragment with no stroke or update record; the expected measures follow from position
// and distance alone.
CDizovBrushFragment At(double x, double y, double distance) {
  CDizovBrushFragment f(nullptr, nullptr);
  f.x = x;
  f.y = y;
  f.distance = distance;
  return f;
}

TEST(DizovBrushEngine, FragmentListMeasures) {
  CDizovBrush b;
  EXPECT_EQ(b.FragNearestIndex(0, {0, 0}), -1);
  // The distances 7, 2 and 0.5 deliberately disagree with the spacing of the points, so the two
  // length measures cannot be confused.
  b.FragList(1).push_back(At(0, 0, 7));
  EXPECT_EQ(b.FragListLength(1), 0.0);
  EXPECT_EQ(b.FragListLength2(1), 0.0);  // one dab: 0, not its distance
  b.FragList(1).push_back(At(3, 4, 2));
  b.FragList(1).push_back(At(3, 10, 0.5));
  // Length adds the straight gaps between neighbours: 5 from (0, 0) to (3, 4), then 6 to (3, 10).
  // Length2 adds the stored distances, the first dab's included: 7 + 2 + 0.5 = 9.5.
  EXPECT_DOUBLE_EQ(b.FragListLength(1), 11.0);
  EXPECT_DOUBLE_EQ(b.FragListLength2(1), 9.5);
  // (3, 7) lies 3 from both (3, 4) and (3, 10): the smaller index wins.
  EXPECT_EQ(b.FragNearestIndex(1, {3, 7}), 1);
  EXPECT_EQ(b.FragNearestIndex(1, {3, 9}), 2);
  // List 0 is still empty after list 1 was filled, so the lists are independent and an empty one
  // gives -1.
  EXPECT_EQ(b.FragNearestIndex(0, {3, 9}), -1);
}

TEST(DizovBrushEngine, SymmetricPosOfCopyZeroWithoutSymmetry) {
  CDizovBrush b;
  // Angle 0.5 and zoom 2.0 are not neutral, yet neither enters the expected positions; only the
  // canvas size and layer offset do.
  b.SetCanvas(800, 600, 350, 0.5, 2.0);
  b.SetLayerOfs(17, -9);
  double x = 12.25, y = -3.5;
  b.GetSymmetricPos(0, &x, &y);
  EXPECT_EQ(x, 12.25);
  EXPECT_EQ(y, -3.5);
  // A vertical mirror line through the canvas centre maps copy 1 around x = 400 in canvas
  // coordinates: layer x 12.25 is canvas 29.25, mirrored 770.75, layer 753.75.
  CDizovBrushSymmetry s;
  s.SetType(CDizovBrushSymmetry::TYPE_LINE);
  b.SetSymmetry(s);
  // Copy 1 exists only once the line symmetry has raised the count to 2, so the test stops here
  // otherwise.
  ASSERT_EQ(b.SymmNum(), 2);
  x = 12.25;
  y = -3.5;
  b.GetSymmetricPos(1, &x, &y);
  EXPECT_DOUBLE_EQ(x, 753.75);
  // A vertical mirror leaves y alone: the offset -9 is added to reach the canvas and taken off
  // again.
  EXPECT_DOUBLE_EQ(y, -3.5);
}

// The model reaches the engine through the registered link.
TEST(DizovBrushEngine, ModelLink) {
  CDizovBrushEngineLink* link = DizovBrushEngineLink();
  RegisterDizovBrushEngine(link);
  {
    CDizovBrushPtr p;
    ASSERT_TRUE(p);
    link->SetType(p.get(), BRUSH_AIR);
    EXPECT_EQ(link->Type(p.get()), BRUSH_AIR);
    link->SetTmpEraser(p.get(), true);
    EXPECT_TRUE(p->TmpEraser());
    CImageTile<CImage32, 128> layer, copy;
    ASSERT_TRUE(layer.Resize(70, 50));
    CDizovBrushDensity density(70, 50);
    // The call passes no canvas size, so 70 x 50 must come from the layer, and it takes no
    // selection, so that pointer stays null.
    link->BindPen32(p.get(), &layer, &copy, &density, 144);
    EXPECT_EQ(p->LayerType(), 4);
    EXPECT_EQ(p->CanvasWidth(), 70);
    EXPECT_EQ(p->CanvasHeight(), 50);
    EXPECT_EQ(p->CanvasDpi(), 144);
    EXPECT_EQ(p->Buffer().layer32, &layer);
    EXPECT_EQ(p->Buffer().copy32, &copy);
    EXPECT_EQ(p->Buffer().select, nullptr);
  }
  RegisterDizovBrushEngine(nullptr);
}

}  // namespace
}  // namespace kelm
