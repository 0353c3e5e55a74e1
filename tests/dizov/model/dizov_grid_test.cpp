/*
 * Checks the grid settings: their initial values, the limits on each spacing, and the zoom at
 * which ShowMiliGrid turns on. The grid keeps separate X and Y spacings for each unit, next to one
 * current unit. Setters that take both spacings also switch the unit, while those for a single
 * axis leave it alone. The single setters are driven from tables of member pointers, with a new
 * grid for each row so that no row affects the next.
 */
#include "dizov/model/dizov_grid.h"

#include <gtest/gtest.h>

namespace kelm {
namespace {

TEST(DizovGrid, Defaults) {
  CDizovGrid g;
  EXPECT_TRUE(g.UnitCm());
  EXPECT_TRUE(g.Enabled());
  EXPECT_EQ(g.PixelX(), 100);
  EXPECT_EQ(g.PixelY(), 100);
  EXPECT_EQ(g.CmX(), 1.0);
  EXPECT_EQ(g.CmY(), 1.0);
  EXPECT_EQ(g.MmX(), 10.0);
  EXPECT_EQ(g.MmY(), 10.0);
  EXPECT_EQ(g.InchX(), 1.0);
  EXPECT_EQ(g.InchY(), 1.0);
  EXPECT_EQ(g.DivX(), 2);
  EXPECT_EQ(g.DivY(), 2);
  EXPECT_EQ(g.Subdiv(), 1);
  EXPECT_TRUE(g.PixelGrid());
  EXPECT_EQ(g.PixelGridUnit(), 8);
  EXPECT_EQ(g.PixelGridZoom(), 6.0);
}

TEST(DizovGrid, UnitAndSpacingSettersClampAndSetTheUnit) {
  CDizovGrid g;
  // Values outside the range are moved to the nearer limit and not refused: 3 becomes 5 and 2000
  // becomes 1000.
  g.SetGridPixel(3, 2000);
  EXPECT_TRUE(g.UnitPixel());
  EXPECT_EQ(g.PixelX(), 5);
  EXPECT_EQ(g.PixelY(), 1000);
  g.SetGridCm(0.05, 101);
  EXPECT_TRUE(g.UnitCm());
  EXPECT_EQ(g.CmX(), 0.1);
  EXPECT_EQ(g.CmY(), 100);
  g.SetGridMm(0.5, 1001);
  EXPECT_TRUE(g.UnitMm());
  EXPECT_EQ(g.MmX(), 1);
  EXPECT_EQ(g.MmY(), 1000);
  g.SetGridDiv(0, 101);
  EXPECT_TRUE(g.UnitDiv());
  EXPECT_EQ(g.DivX(), 1);
  EXPECT_EQ(g.DivY(), 100);
  g.SetGridInch(0.01, 100.5);
  EXPECT_TRUE(g.UnitInch());
  EXPECT_EQ(g.InchX(), 0.1);
  EXPECT_EQ(g.InchY(), 100);
  g.SetGridPixel(7, 999);
  EXPECT_EQ(g.PixelX(), 7);
  EXPECT_EQ(g.PixelY(), 999);
}

TEST(DizovGrid, SingleSettersClampAndKeepTheUnit) {
  struct Row {
    void (CDizovGrid::*set)(double);
    double (CDizovGrid::*get)() const;
    double in, out;
  };
  const Row rows[] = {
      {&CDizovGrid::SetCmX, &CDizovGrid::CmX, 0.05, 0.1},   {&CDizovGrid::SetCmY, &CDizovGrid::CmY, 200, 100},
      {&CDizovGrid::SetMmX, &CDizovGrid::MmX, -1, 1},       {&CDizovGrid::SetMmY, &CDizovGrid::MmY, 5.5, 5.5},
      {&CDizovGrid::SetInchX, &CDizovGrid::InchX, 0, 0.1},  {&CDizovGrid::SetInchY, &CDizovGrid::InchY, 1e9, 100},
  };
  for (const Row& r : rows) {
    CDizovGrid g;
    // Divisions are neither the default unit nor one that this table sets, so a setter that
    // switched the unit would be caught.
    g.SetUnit(CDizovGrid::UNIT_DIV);
    (g.*r.set)(r.in);
    EXPECT_EQ((g.*r.get)(), r.out) << r.in;
    EXPECT_TRUE(g.UnitDiv());
  }
  struct IntRow {
    void (CDizovGrid::*set)(int);
    int (CDizovGrid::*get)() const;
    int in, out;
  };
  const IntRow ints[] = {
      {&CDizovGrid::SetPixelX, &CDizovGrid::PixelX, -5, 5}, {&CDizovGrid::SetPixelY, &CDizovGrid::PixelY, 1001, 1000},
      {&CDizovGrid::SetDivX, &CDizovGrid::DivX, -3, 1},     {&CDizovGrid::SetDivY, &CDizovGrid::DivY, 50, 50},
      {&CDizovGrid::SetSubdiv, &CDizovGrid::Subdiv, 0, 1},  {&CDizovGrid::SetSubdiv, &CDizovGrid::Subdiv, 11, 10},
  };
  for (const IntRow& r : ints) {
    CDizovGrid g;
    (g.*r.set)(r.in);
    EXPECT_EQ((g.*r.get)(), r.out) << r.in;
    EXPECT_TRUE(g.UnitCm());
  }
  CDizovGrid g;
  // Unlike the spacings, the pixel grid's unit and zoom are stored without limits, negative values
  // included.
  g.SetPixelGridUnit(-4);
  g.SetPixelGridZoom(-1);
  g.SetPixelGrid(false);
  g.SetEnabled(false);
  EXPECT_EQ(g.PixelGridUnit(), -4);
  EXPECT_EQ(g.PixelGridZoom(), -1);
  EXPECT_FALSE(g.PixelGrid());
  EXPECT_FALSE(g.Enabled());
}

TEST(DizovGrid, ShowMiliGrid) {
  CDizovGrid g;
  // 100 x 2.54 / 350 is about 0.7257.
  EXPECT_FALSE(g.ShowMiliGrid(0.72, 350));
  // At 350 dpi a millimetre is about 13.78 pixels, so the threshold is the zoom at which it covers
  // 10 screen pixels.
  EXPECT_TRUE(g.ShowMiliGrid(0.73, 350));
  // Both centimetre spacings must be 1.0. X alone at 2.0, or Y alone at 0.5, turns the result off
  // even at zoom 100.
  g.SetCmX(2.0);
  EXPECT_FALSE(g.ShowMiliGrid(100, 350));
  g.SetCmX(1.0);
  g.SetCmY(0.5);
  EXPECT_FALSE(g.ShowMiliGrid(100, 350));
}

}  // namespace
}  // namespace kelm
