// Dab records and the stroke density buffers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dizov/diag/trace_log.h"
#include "kelm/base/dirty_rect.h"
#include "kelm/stroke/brush_density.h"
#include "kelm/stroke/brush_fragment.h"
#include "kelm/stroke/brush_info.h"
#include "tests/support/temp_folder.h"

namespace {

using kelm::CDirtyRect;
using kelm::CDizovBrushDensity;
using kelm::CDizovBrushFragment;
using kelm::CDizovBrushUpdateInfo;
using kelm::NRECT;
using kelm::TBpp32;

TEST(DizovBrushUpdateInfo, ConversionsTruncate) {
  CDizovBrushUpdateInfo u;
  EXPECT_EQ(u.colorFore.Value(), 0xFF000000u);
  EXPECT_EQ(u.colorBG.Value(), 0xFFFFFFFFu);
  // The grey density is the inverse of luma: black foreground gives 255 and white background gives
  // 0.
  EXPECT_EQ(u.ColorFore8(), 255);
  EXPECT_EQ(u.ColorFore1(), 1);
  EXPECT_EQ(u.ColorFore16(), 65535);
  EXPECT_EQ(u.ColorBG8(), 0);
  EXPECT_EQ(u.ColorBG1(), 0);
  EXPECT_EQ(u.ColorFore64().Value(), 0xFFFF000000000000ull);
  const struct {
    double opacity;
    // Scaled values are cut, not rounded: 0.999 * 255 = 254.745 becomes 254, and 0.5 * 65535 =
    // 32767.5 becomes 32767.
    int a8, a16;
  } alphas[] = {{1.0, 255, 65535}, {0.999, 254, 65469}, {0.5, 127, 32767}, {0, 0, 0}};
  for (const auto& a : alphas) {
    u.opacity = a.opacity;
    EXPECT_EQ(u.Alpha8(), a.a8) << a.opacity;
    EXPECT_EQ(u.Alpha16(), a.a16) << a.opacity;
  }
  // Greys of luma 127 and 128: the 1-bit density flips between them.
  u.colorFore = TBpp32{127, 127, 127, 255};
  // 255 - 127 = 128, the smallest density that sets the 1-bit value; luma 128 gives 127 and clears
  // it.
  EXPECT_EQ(u.ColorFore8(), 128);
  EXPECT_EQ(u.ColorFore1(), 1);
  u.colorFore = TBpp32{128, 128, 128, 255};
  EXPECT_EQ(u.ColorFore1(), 0);
  u.colorBG = TBpp32{127, 127, 127, 255};
  EXPECT_EQ(u.ColorBG1(), 1);

  kelm::CBrushInfo info;
  info.SetSize(33, true);
  info.opacity = 0.25;
  const CDizovBrushUpdateInfo from(&info);
  // Compared with info.Size() rather than 33, so the test holds whatever SetSize makes of its
  // argument.
  EXPECT_EQ(from.size, info.Size());
  EXPECT_EQ(from.opacity, 0.25);
  EXPECT_TRUE(from.antiAlias);
}

TEST(DizovBrushFragment, DefaultsAndScaledValues) {
  CDizovBrushUpdateInfo u;
  CDizovBrushFragment f(nullptr, &u);
  // The fragment keeps the address of u, so u has to outlive it.
  EXPECT_EQ(f.info, &u);
  EXPECT_TRUE(f.update.IsNull());
  EXPECT_EQ(f.samples, 5);
  EXPECT_EQ(f.samplesX, 1);
  EXPECT_EQ(f.samplesY, 1);
  EXPECT_EQ(f.distance, 1.0);
  EXPECT_EQ(f.symmNum, 1);
  EXPECT_TRUE(f.draw);
  EXPECT_EQ(f.sizeFactor[2], 1.0);
  EXPECT_EQ(f.Opacity8(), 255);
  // The argument scales the opacity before truncation: 1.0 * 0.5 * 65535 = 32767.5 gives 32767.
  EXPECT_EQ(f.Opacity16(0.5), 32767);
  EXPECT_EQ(f.Opacity8(0.5), 127);
  f.pressAlpha = 0.999;
  EXPECT_EQ(f.PressAlpha8(), 254);
  EXPECT_EQ(f.PressAlpha16(), 65469);
}

TEST(DizovBrushFragment, UpdateRectangles) {
  CDizovBrushUpdateInfo u;
  const struct {
    double x, y, r;
    // As x, y, width, height. The corner is trunc(x - r - 2) and the side trunc(2r + 4), a margin
    // of two pixels round the dab. For 10.5 and radius 3 the corner is 5.5, cut to 5, and the side
    // is 10.
    NRECT want;
  } squares[] = {
      {10.5, 10.5, 3.0, NRECT(5, 5, 10, 10)},
      {0.2, 0.2, 0.4, NRECT(-2, -2, 4, 4)},  // trunc toward zero: -2.2 -> -2, 4.8 -> 4
      {-5.5, 3.0, 1.0, NRECT(-8, 0, 6, 6)},
  };
  for (const auto& s : squares) {
    CDizovBrushFragment f(nullptr, &u);
    f.Update(s.x, s.y, s.r);
    EXPECT_EQ(f.update, s.want) << s.x;
    CDizovBrushFragment g(nullptr, &u);
    g.x = s.x, g.y = s.y, g.radius = s.r;
    // Takes centre and radius from the fragment's own fields and must agree with the call that
    // gets them as arguments.
    g.UpdateNormal();
    EXPECT_EQ(g.update, s.want);
  }
  CDizovBrushFragment f(nullptr, &u);
  // With four arguments the call takes a plain rectangle, adds no margin and grows the one already
  // held: (0, 0, 2, 2) joined with (10, 10, 1, 1) reaches 11 on both axes.
  f.Update(0, 0, 2, 2);
  f.Update(10, 10, 1, 1);
  EXPECT_EQ(f.update, NRECT(0, 0, 11, 11));
  const NRECT extra(-1, 20, 1, 1);
  f.Update(&extra);
  EXPECT_EQ(f.update, NRECT(-1, 0, 12, 21));
  NRECT out;
  f.GetUpdate(&out);
  EXPECT_EQ(out, f.update);
  NRECT acc(50, 50, 1, 1);
  // GetUpdate overwrites its target, while AddUpdate joins with what is there: x from -1 to 51 is
  // 52 wide, y from 0 to 51 is 51 high.
  f.AddUpdate(&acc);
  EXPECT_EQ(acc, NRECT(-1, 0, 52, 51));

  CDizovBrushFragment p(nullptr, &u);
  // Points are truncated before the offset is added: -1.5 becomes -1, plus 2 is 1, where adding
  // first would give 0. The box then takes two pixels on each side of the outermost points, so x
  // runs from 4 - 2 = 2 to 11 + 3 = 14.
  p.UpdatePoints({{3.7, 4.2}, {10.9, -1.5}}, 1, 2);  // (4, 6) and (11, 1)
  EXPECT_EQ(p.update, NRECT(2, -1, 12, 10));
  CDizovBrushFragment q(nullptr, &u);
  // An empty list among the strokes is skipped and adds no point of its own.
  q.UpdatePoints({{{0, 0}}, {}, {{5, 5}}}, 0, 0);
  EXPECT_EQ(q.update, NRECT(-2, -2, 10, 10));
  // No points at all leaves the earlier rectangle as it was.
  q.UpdatePoints(std::vector<kelm::CVector2<double>>{}, 0, 0);
  EXPECT_EQ(q.update, NRECT(-2, -2, 10, 10));

  CDirtyRect d(512, 512, 128);
  CDizovBrushFragment c(nullptr, &u);
  c.Update(200, 300, 10, 10);
  c.AddUpdate(&d);
  // With 128-pixel tiles, 200 / 128 = 1 is the column and 300 / 128 = 2 the row.
  EXPECT_TRUE(d.Tile(1, 2)->dirty);
  EXPECT_FALSE(d.Tile(0, 0)->dirty);
}

TEST(DizovBrushFragment, GetRectOfDabLists) {
  CDizovBrushUpdateInfo u;
  CDirtyRect d(512, 512, 128);
  // Both outputs start non-empty, so the empty list has to reset them rather than merely leave
  // them alone.
  d.Add(0, 0, 10, 10);
  NRECT r(1, 1, 1, 1);
  CDizovBrushFragment::GetRect({}, &d, &r);
  EXPECT_TRUE(r.IsNull());
  EXPECT_TRUE(d.IsNull());

  std::vector<CDizovBrushFragment> list(1, CDizovBrushFragment(nullptr, &u));
  list[0].x = 100.9, list[0].y = 50.2, list[0].radius = 0.4;
  CDizovBrushFragment::GetRect(list, &d, &r);
  // Here centre and radius are truncated separately: 100 - 0 - 2 = 98, and the side is 2 * (0 + 2)
  // + 1 = 5. Update, which cuts after subtracting, would give a side of 4 for the same dab.
  EXPECT_EQ(r, NRECT(98, 48, 5, 5));
  list.push_back(list[0]);
  list[1].x = 300, list[1].y = 400, list[1].radius = 7.9;
  CDizovBrushFragment::GetRect(list, &d, &r);
  EXPECT_EQ(r, NRECT(98, 48, 300 + 9 + 1 - 98, 400 + 9 + 1 - 48));
  EXPECT_TRUE(d.Tile(0, 0)->dirty);
  EXPECT_TRUE(d.Tile(2, 3)->dirty);
  // The joined rectangle covers this tile, but the dabs are marked one by one, so the gap between
  // them stays untouched.
  EXPECT_FALSE(d.Tile(1, 1)->dirty);
}

TEST(DizovBrushDensity, SizesClearsAndCountsBytes) {
  CDizovBrushDensity e;
  EXPECT_EQ(e.Size(), 0u);
  EXPECT_EQ(e.dens8.Width(), 0);
  CDizovBrushDensity d(300, 200);
  // Giving the buffers a size allocates no tiles, and Size() counts the bytes of allocated tiles.
  EXPECT_EQ(d.Size(), 0u);
  EXPECT_EQ(d.gauss8.Width(), 300);
  EXPECT_EQ(d.uni64.Height(), 200);
  const struct {
    const char* member;
    void* tile;
    // A tile is 128 x 128 = 16384 pixels: 2048 bytes at one bit each, 16384 at one byte, and
    // 131072 at eight bytes for liquify and gauss64.
    uint64_t bytes;
  } tiles[] = {
      {"uni1", d.uni1.TileAlloc(0, 0), 2048},        {"dens8", d.dens8.TileAlloc(0, 0), 16384},
      {"densU16", d.densU16[2].TileAlloc(1, 1), 32768}, {"dens32", d.dens32.TileAlloc(2, 0), 65536},
      {"liquify", d.liquify[1].TileAlloc(0, 1), 131072}, {"gauss64", d.gauss64.TileAlloc(0, 0), 131072},
  };
  uint64_t want = 0;
  for (const auto& t : tiles) {
    ASSERT_NE(t.tile, nullptr) << t.member;
    want += t.bytes;
  }
  EXPECT_EQ(d.Size(), want);
  d.edge[0].TileAlloc(0, 0);
  d.liquify[0].TileAlloc(0, 0);
  // Edges and liquify stay unless asked for; Gauss buffers stay always.
  d.ClearDensity(false, false);
  // What remains is one edge tile of 16384 bytes, two liquify tiles and the gauss64 tile, the last
  // three of 131072 bytes each.
  EXPECT_EQ(d.Size(), 16384 + 131072 * 3u);
  d.ClearDensity(true, false);
  EXPECT_EQ(d.Size(), 131072 * 3u);
  d.ClearDensity(true, true);
  EXPECT_EQ(d.Size(), 131072u);
  d.ClearGauss();
  EXPECT_EQ(d.Size(), 0u);

  // The same size keeps the liquify pair and empties the rest; a new size empties both.
  d.liquify[0].TileAlloc(1, 1);
  d.dens8.TileAlloc(1, 1);
  d.edge[1].TileAlloc(1, 1);
  d.ResizeDensity(300, 200);
  EXPECT_NE(d.liquify[0].Tile(1, 1), nullptr);
  EXPECT_EQ(d.dens8.Tile(1, 1), nullptr);
  EXPECT_EQ(d.edge[1].Tile(1, 1), nullptr);
  d.ResizeDensity(400, 200);
  // A changed width alone is enough to drop the liquify tiles.
  EXPECT_EQ(d.liquify[0].Tile(1, 1), nullptr);
  EXPECT_EQ(d.liquify[1].Width(), 400);
  d.gauss32.TileAlloc(0, 0);
  d.ResizeDensity(500, 200);
  EXPECT_EQ(d.gauss32.Width(), 300);  // the Gauss buffers follow ResizeGauss only
  d.ClearEdge();
}

TEST(DizovBrushDensity, ResizeWritesItsLogSections) {
  velmio_test::TempFolder dir("brush_density");
  ASSERT_TRUE(kelm::CDizovLog::Open(dir.Wide("log.txt")));
  CDizovBrushDensity d;
  d.ResizeDensity(10, 10);
  // The log is closed before the file is read back, so that its text is complete on disk.
  kelm::CDizovLog::Close();
  const auto b = dir.Read("log.txt");
  const std::string text(b.begin(), b.end());
  size_t at = 0;
  for (const char* name : {"Begin: Dens\n", "Begin: Edge\n", "Begin: DensU\n", "Begin: DensU 0\n",
                           "Begin: Dens16 Success: 0\n", "Begin: DensU 2\n", "Begin: DensUG\n",
                           "Begin: Uni\n", "Begin: Liq\n"}) {
    // Each search starts where the previous name was found, so the sections must appear in this
    // order. The newline in each name keeps "DensU" from matching "DensU 0" or "DensUG".
    const size_t p = text.find(name, at);
    ASSERT_NE(p, std::string::npos) << name << "\n" << text;
    at = p;
  }
  EXPECT_EQ(text.find("Failed"), std::string::npos);
}

}  // namespace
