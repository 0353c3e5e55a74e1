// Committing a floating transform: quarter turns and flips against an index model, whole-pixel
// moves, growth past the layer's edges, the pyramid level sampled, the mask outside the lifted
// rectangle kept, locked layers left as restored, one undo step, and the same pixels at every
// thread limit; the strokes of a pen layer transformed instead of its pixels, and the progress
// phases of a folder's layers.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "dizov/command/layer_transform.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/model/layer_mask.h"
#include "dizov/model/layer_pen.h"
#include "dizov/model/select.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/base/progress.h"
#include "kelm/base/sys.h"
#include "tests/dizov/command/command_doc.h"
#include "tests/dizov/command/magick_oracle.h"
#include "tests/dizov/command/noise_images.h"
#include "tests/dizov/command/step_check.h"
#include "tests/support/thread_limit.h"

namespace kelm {
namespace {

using namespace command_test;

// A document whose view carries the floating selection.
struct XformDoc : CommandDoc {
  XformDoc(int w, int h, const std::vector<engine_test::LayerPlan>& plan) : CommandDoc(w, h, plan), real(&engine) {}
  CDizovViewFloating& F() { return *real.Floating(); }
  int Commit(TPixelGetFilter filter, TTransformReport* report = nullptr) {
    return command::EventLayerTransform(&ev, &F(), filter, true, nullptr, report);
  }
  CDizovView real;
};

template <class Img>
void XformNoise(Img& img, uint32_t seed, const NRECT& r) {
  using P = typename Img::PixelType;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x) {
      P p = NoisePixel(static_cast<P*>(nullptr), Hash(x, y, seed));
      if constexpr (std::is_same_v<P, TBpp32>) p = TBpp32::FromValue(p.Value() | 0xFF000000u);
      img.PixelSet(x, y, p);
    }
}

void SelectXform(CommandDoc& d, const NRECT& r) {
  CDizovSelect* sel = d.engine.CurrentSelect();
  Paint(sel->mask, r, TBpp8{255});
  sel->type = CDizovSelect::TYPE_RECT;
  sel->OnUpdate();
}

// Where the pixel (u, v) of an n x n region lands, in region coordinates.
struct XformMap {
  const char* name;
  int quarter;  // quarter turns of the rotation, 0..3
  bool flipX, flipY;
};

NPOS XformLand(const XformMap& m, int u, int v, int n) {
  if (m.flipX) u = n - 1 - u;
  if (m.flipY) v = n - 1 - v;
  for (int k = 0; k < m.quarter; ++k) {  // clockwise on screen (y down)
    const int t = u;
    u = n - 1 - v;
    v = t;
  }
  return NPOS(u, v);
}

TEST(LayerTransformCommit, QuarterTurnsAndFlipsOfAnEvenSquareAreExact) {
  const XformMap maps[] = {
      {"turn 90", 1, false, false}, {"turn 180", 2, false, false}, {"turn 270", 3, false, false},
      {"flop", 0, true, false},     {"flip", 0, false, true},      {"turn 90 and flop", 1, true, false},
  };
  const NRECT region(40, 24, 32, 32);
  for (const TLayerType kind : {LAYER_8BPP, LAYER_32BPP}) {
    for (const XformMap& m : maps) {
      SCOPED_TRACE(std::string(m.name) + (kind == LAYER_8BPP ? " 8 bit" : " 32 bit"));
      XformDoc d(128, 96, {{kind}});
      CDizovLayer* l = d.Active();
      if (kind == LAYER_8BPP) XformNoise(l->img8, 3, NRECT(0, 0, 128, 96));
      else XformNoise(l->img32, 3, NRECT(0, 0, 128, 96));
      SelectXform(d, region);
      const undo_snapshot::Snap start = undo_snapshot::Take(d.engine);
      CImageTile<CImage8, 128> b8(&l->img8);
      CImageTile<CImage32, 128> b32(&l->img32);
      d.F().BeginTransform();
      ASSERT_EQ(d.F().Num(), 1);
      d.F().SetTransformRot(m.quarter * std::numbers::pi / 2);
      d.F().SetTransformFlipX(m.flipX);
      d.F().SetTransformFlipY(m.flipY);
      EXPECT_EQ(ExpectOneStep(d, "Transform", UNDO_LAYER_INDEX, [&] { return d.Commit(PGF_Nearest); }, &start), 0x123);
      int wrong = 0, outside = 0;
      for (int v = 0; v < 32; ++v)
        for (int u = 0; u < 32; ++u) {
          const NPOS p = XformLand(m, u, v, 32);
          const int sx = region.x + u, sy = region.y + v, dx = region.x + p.x, dy = region.y + p.y;
          if (kind == LAYER_8BPP) wrong += l->img8.PixelGet(dx - l->OfsX(), dy - l->OfsY()).v != b8.PixelGet(sx, sy).v;
          else wrong += l->img32.PixelGet(dx - l->OfsX(), dy - l->OfsY()).Value() != b32.PixelGet(sx, sy).Value();
        }
      // Outside the region nothing moved.
      for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 128; ++x) {
          if (x >= region.x && x < region.Right() && y >= region.y && y < region.Bottom()) continue;
          if (kind == LAYER_8BPP) outside += l->img8.PixelGet(x - l->OfsX(), y - l->OfsY()).v != b8.PixelGet(x, y).v;
          else outside += l->img32.PixelGet(x - l->OfsX(), y - l->OfsY()).Value() != b32.PixelGet(x, y).Value();
        }
      EXPECT_EQ(wrong, 0);
      EXPECT_EQ(outside, 0);
      EXPECT_FALSE(d.F().TransformMode()) << "the floating ends";
    }
  }
}

// The same turns and flips (a flip as the flag and as zoom -1) against ImageMagick's -rotate,
// -flop and -flip of the lifted region, byte for byte.
TEST(LayerTransformCommit, QuarterTurnsAndFlipsEqualImageMagicks) {
  if (!HaveMagick()) return;
  struct MagickCase {
    const char* op;
    int quarter;
    bool flipX, flipY;
    double zoomX, zoomY;
  };
  const MagickCase cases[] = {
      {"-rotate 90", 1, false, false, 1, 1}, {"-rotate 180", 2, false, false, 1, 1},
      {"-rotate 270", 3, false, false, 1, 1}, {"-flop", 0, true, false, 1, 1},
      {"-flip", 0, false, true, 1, 1},        {"-flop", 0, false, false, -1, 1},
      {"-flip", 0, false, false, 1, -1},
  };
  const NRECT region(40, 24, 32, 32);
  for (const TLayerType kind : {LAYER_8BPP, LAYER_32BPP}) {
    for (const MagickCase& m : cases) {
      SCOPED_TRACE(std::string(m.op) + " zoom " + std::to_string(m.zoomX) + "," + std::to_string(m.zoomY) +
                   (kind == LAYER_8BPP ? " 8 bit" : " 32 bit"));
      XformDoc d(128, 96, {{kind}});
      CDizovLayer* l = d.Active();
      if (kind == LAYER_8BPP) XformNoise(l->img8, 17, NRECT(0, 0, 128, 96));
      else XformNoise(l->img32, 17, NRECT(0, 0, 128, 96));
      SelectXform(d, region);
      const auto bytes = [&] {
        NRECT r = region;
        r.Move(-l->OfsX(), -l->OfsY());
        return kind == LAYER_8BPP ? MagickBytes(l->img8, r) : MagickBytes(l->img32, r);
      };
      const std::string before = bytes();
      d.F().BeginTransform();
      d.F().SetTransformRot(m.quarter * std::numbers::pi / 2);
      d.F().SetTransformFlipX(m.flipX);
      d.F().SetTransformFlipY(m.flipY);
      d.F().SetTransformZoomX(m.zoomX);
      d.F().SetTransformZoomY(m.zoomY);
      ASSERT_EQ(d.Commit(PGF_Nearest), 0x123);
      const std::string expected =
          MagickApply(before, region.width, region.height, kind == LAYER_8BPP ? "gray" : "bgra", m.op);
      EXPECT_EQ(MagickDiffer(expected, bytes()), 0u);
    }
  }
}

// A moved cut part: whole-pixel translation, the source cleared, the selection moved by the
// truncated offset; past the left edge the layer grows in whole tiles.
TEST(LayerTransformCommit, MovedPartTranslatesExactlyAndTakesTheSelection) {
  struct MoveCase {
    const char* name;
    int dx, dy;
  };
  const MoveCase cases[] = {{"inside", 7, -5}, {"past the left edge", -16, 3}, {"past the bottom", 0, 50}};
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    XformDoc d(96, 64, {{LAYER_32BPP}});
    CDizovLayer* l = d.Active();
    XformNoise(l->img32, 9, NRECT(10, 10, 20, 20));
    const NRECT part(12, 12, 10, 8);
    SelectXform(d, part);
    CImageTile<CImage32, 128> before(&l->img32);
    const undo_snapshot::Snap start = undo_snapshot::Take(d.engine);
    d.F().BeginMovePart(true);
    d.F().SetTransformOfsX(c.dx);
    d.F().SetTransformOfsY(c.dy);
    EXPECT_EQ(ExpectOneStep(d, "Transform", UNDO_LAYER_INDEX, [&] { return d.Commit(PGF_Bilinear); }, &start), 0x123);
    EXPECT_EQ(((l->OfsX() % 128) + 128) % 128, 0);
    EXPECT_EQ(((l->OfsY() % 128) + 128) % 128, 0);
    int wrong = 0;
    for (int y = part.y; y < part.Bottom(); ++y)
      for (int x = part.x; x < part.Right(); ++x)
        wrong += l->img32.PixelGet(x + c.dx - l->OfsX(), y + c.dy - l->OfsY()).Value() != before.PixelGet(x, y).Value();
    EXPECT_EQ(wrong, 0);
    const CDizovSelect* sel = d.engine.CurrentSelect();
    // The selection moved along, cut to the canvas.
    const NRECT moved = sel->mask.ColoredRectDetail();
    EXPECT_EQ(moved.x, std::max(part.x + c.dx, 0));
    EXPECT_EQ(moved.y, part.y + c.dy);
    EXPECT_EQ(moved.Right(), std::min(part.Right() + c.dx, 96));
  }
}

// A duplicated part leaves the source; an unchanged floating commits nothing.
TEST(LayerTransformCommit, DuplicateKeepsTheSourceAndIdentityCommitsNothing) {
  XformDoc d(64, 64, {{LAYER_8BPP}});
  CDizovLayer* l = d.Active();
  XformNoise(l->img8, 4, NRECT(0, 0, 32, 32));
  SelectXform(d, NRECT(8, 8, 16, 16));
  CImageTile<CImage8, 128> before(&l->img8);
  d.F().BeginTransform();
  EXPECT_EQ(d.Commit(PGF_Bilinear), 0);
  EXPECT_EQ(d.undo.NextUndo(), nullptr);
  EXPECT_TRUE(SamePixels(before, l->img8));
  d.F().BeginMovePart(false);
  d.F().SetTransformOfsX(30);
  EXPECT_EQ(d.Commit(PGF_Nearest), 0x123);
  EXPECT_EQ(l->img8.PixelGet(10 - l->OfsX(), 10 - l->OfsY()).v, before.PixelGet(10, 10).v) << "the source stays";
  EXPECT_EQ(l->img8.PixelGet(40 - l->OfsX(), 10 - l->OfsY()).v, before.PixelGet(10, 10).v);
}

TEST(LayerTransformCommit, SourceLevelFollowsZoomAndFilter) {
  struct LevelCase {
    double zoom;
    TPixelGetFilter filter;
    int level;
  };
  const LevelCase cases[] = {{0.9, PGF_Bilinear, 0}, {0.6, PGF_Bilinear, 0}, {0.5, PGF_Bilinear, 1},
                             {0.3, PGF_Bilinear, 1}, {0.1, PGF_Bilinear, 3}, {0.1, PGF_Nearest, 0},
                             {0.0005, PGF_Bilinear, 0}};
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.zoom) + " filter " + std::to_string(int(c.filter)));
    XformDoc d(300, 300, {{LAYER_8BPP}});
    XformNoise(d.Active()->img8, 2, NRECT(0, 0, 300, 300));
    SelectXform(d, NRECT(10, 10, 256, 256));
    d.F().BeginTransform();
    d.F().SetTransformZoomX(c.zoom);
    d.F().SetTransformZoomY(c.zoom);
    TTransformReport report;
    EXPECT_EQ(d.Commit(c.filter, &report), 0x123);
    EXPECT_EQ(report.levels, std::vector<int>{c.level});
  }
  // Table edges.
  EXPECT_EQ(TransformSourceLevel(0.25), 2);
  EXPECT_EQ(TransformSourceLevel(0.2500001), 1);
  EXPECT_EQ(TransformSourceLevel(0.001953125), 9);
  EXPECT_EQ(TransformSourceLevel(0.0009765625), 0);
  EXPECT_EQ(TransformSourceLevel(std::nan("")), 0);
}

// A linked mask moves with its layer (the mask step puts the moved values over the emptied
// area). A locked layer keeps its restored pixels.
TEST(LayerTransformCommit, LinkedMaskMovesAndLockedLayersAreLeft) {
  XformDoc d(64, 64, {{LAYER_8BPP}, {LAYER_8BPP}});
  d.engine.SetActiveSelected({1, 0});
  CDizovLayer* masked = d.L(1);
  CDizovLayer* locked = d.L(0);
  CDizovLayerMask* m = masked->CreateMask();
  masked->prop.maskLinked = true;
  m->image.PixelSet(50, 50, TBpp16{40000});
  m->image.PixelSet(12, 12, TBpp16{30000});
  XformNoise(masked->img8, 5, NRECT(8, 8, 16, 16));
  XformNoise(locked->img8, 6, NRECT(8, 8, 16, 16));
  locked->SetLocked(true);
  CImageTile<CImage8, 128> lockedBefore(&locked->img8);
  d.F().BeginTransform();
  d.F().SetTransformOfsX(4);
  EXPECT_EQ(d.Commit(PGF_Nearest), 0x123);

  EXPECT_EQ(m->image.PixelGet(54 - m->OfsX(), 50 - m->OfsY()).v, 40000);
  EXPECT_EQ(m->image.PixelGet(16 - m->OfsX(), 12 - m->OfsY()).v, 30000);
  EXPECT_EQ(m->image.PixelGet(50 - m->OfsX(), 50 - m->OfsY()).v, 0);
  EXPECT_EQ(m->image.PixelGet(12 - m->OfsX(), 12 - m->OfsY()).v, 0);
  EXPECT_TRUE(SamePixels(lockedBefore, locked->img8));
}

// The layers inside a transformed folder are resampled from the folder's saved copies: a move
// translates each exactly; nearest sampling at zoom 0.3 still takes pyramid level 1 for them.
TEST(LayerTransformCommit, FolderChildrenMoveAndSampleTheirPyramid) {
  struct FolderCase {
    const char* name;
    double zoom;
    TPixelGetFilter filter;
    int childLevel;
  };
  const FolderCase cases[] = {{"move", 1.0, PGF_Nearest, 0}, {"zoom 0.3 nearest", 0.3, PGF_Nearest, 1}};
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    XformDoc d(96, 80, {{LAYER_8BPP, 2}, {LAYER_32BPP, 2}, {LAYER_FOLDER}});
    XformNoise(d.L(0)->img8, 12, NRECT(10, 12, 20, 16));
    XformNoise(d.L(1)->img32, 13, NRECT(30, 20, 12, 12));
    CImageTile<CImage8, 128> b8(&d.L(0)->img8);
    CImageTile<CImage32, 128> b32(&d.L(1)->img32);
    const undo_snapshot::Snap start = undo_snapshot::Take(d.engine);
    d.F().BeginTransform();
    ASSERT_EQ(d.F().Num(), 1);
    ASSERT_EQ(d.F().Entry(0)->children.size(), 3u);
    d.F().SetTransformOfsX(6);
    d.F().SetTransformOfsY(-4);
    d.F().SetTransformZoomX(c.zoom);
    d.F().SetTransformZoomY(c.zoom);
    TTransformReport report;
    EXPECT_EQ(ExpectOneStep(d, "Transform", UNDO_LAYER_INDEX, [&] { return d.Commit(c.filter, &report); }, &start),
              0x123);
    ASSERT_GE(report.levels.size(), 2u);
    EXPECT_EQ(report.levels[0], c.childLevel);
    EXPECT_EQ(report.levels[1], c.childLevel);
    if (c.zoom != 1.0) continue;
    int wrong = 0;
    for (int y = 12; y < 28; ++y)
      for (int x = 10; x < 30; ++x)
        wrong += d.L(0)->img8.PixelGet(x + 6 - d.L(0)->OfsX(), y - 4 - d.L(0)->OfsY()).v != b8.PixelGet(x, y).v;
    for (int y = 20; y < 32; ++y)
      for (int x = 30; x < 42; ++x)
        wrong += d.L(1)->img32.PixelGet(x + 6 - d.L(1)->OfsX(), y - 4 - d.L(1)->OfsY()).Value() != b32.PixelGet(x, y).Value();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(d.L(0)->img8.PixelGet(10 - d.L(0)->OfsX(), 27 - d.L(0)->OfsY()).v, 0) << "the source area is cleared";
  }
}

// A mask moved past its right edge grows, and the moved values land in the grown part.
TEST(LayerTransformCommit, MaskMovedPastItsEdgeKeepsItsValues) {
  XformDoc d(64, 64, {{LAYER_8BPP}});
  CDizovLayer* l = d.Active();
  CDizovLayerMask* m = l->CreateMask();
  Paint(m->image, NRECT(56, 8, 8, 8), TBpp16{50000});
  SelectXform(d, NRECT(56, 8, 8, 8));
  const undo_snapshot::Snap start = undo_snapshot::Take(d.engine);
  d.F().BeginMovePart(true);
  d.F().SetTransformOfsX(20);
  EXPECT_EQ(ExpectOneStep(d, "Transform", UNDO_LAYER_INDEX, [&] { return d.Commit(PGF_Nearest); }, &start), 0x123);
  EXPECT_GE(m->Width() + m->OfsX(), 84);
  EXPECT_EQ(m->image.PixelGet(80 - m->OfsX(), 10 - m->OfsY()).v, 50000);
  EXPECT_EQ(m->image.PixelGet(58 - m->OfsX(), 10 - m->OfsY()).v, 0);
}

// A folder whose range has grown past its saved copies since the lift is left as restored.
TEST(LayerTransformCommit, FolderRangeLongerThanItsCopiesIsSkipped) {
  XformDoc d(64, 64, {{LAYER_8BPP}, {LAYER_8BPP, 2}, {LAYER_FOLDER}});
  XformNoise(d.L(0)->img8, 21, NRECT(4, 4, 20, 20));
  XformNoise(d.L(1)->img8, 22, NRECT(8, 8, 20, 20));
  CImageTile<CImage8, 128> b0(&d.L(0)->img8);
  CImageTile<CImage8, 128> b1(&d.L(1)->img8);
  d.F().BeginTransform();
  ASSERT_EQ(d.F().Entry(0)->children.size(), 2u);
  d.L(0)->SetParentID(engine_test::Doc::IdOf(2));
  d.F().SetTransformOfsX(5);
  TTransformReport report;
  EXPECT_EQ(d.Commit(PGF_Nearest, &report), 0x123);
  EXPECT_EQ(report.skippedFolders, 1);
  EXPECT_TRUE(SamePixels(b0, d.L(0)->img8));
  EXPECT_TRUE(SamePixels(b1, d.L(1)->img8));
}

// One stroke per point: (x, y) with brush size 10.
void XformPenStrokes(CDizovLayer* l, const std::vector<CVector2<double>>& points) {
  for (const CVector2<double>& p : points) {
    CPenObject o;
    o.brushInfo.size = 10;
    o.stroke.points.push_back(CStrokePoint(p.x, p.y, 1.0));
    l->Pen().objects.push_back(o);
  }
}

// A pen layer's strokes are transformed, not its pixels: about the centre of the floating
// rectangle (8, 8, 32, 32), so (24, 24), plus the offset; flips negate the zooms; the brush
// size follows the mean zoom. With the path tool and a stroke selected only selected strokes
// move. A free transform maps the rectangle's corners onto the free corners.
TEST(LayerTransformCommit, PenLayerTransformsItsStrokes) {
  struct PenCase {
    const char* name;
    int type;  // 0 rotate-zoom, 1 free
    double rot, zoom;
    bool flipX, flipY;
    int ofsX, ofsY;
    bool pathToolFirstSelected;
    CVector2<double> expect[2];  // where (34, 24) and (8, 8) land
    double size0;                // brush size of the first stroke afterwards
  };
  const double pi = std::numbers::pi;
  const PenCase cases[] = {
      {"flipped both ways and moved", 0, 0, 1, true, true, 3, -2, false, {{17, 22}, {43, 38}}, 10},
      {"a quarter turn at half size", 0, pi / 2, 0.5, false, false, 0, 0, false, {{24, 29}, {32, 16}}, 5},
      {"the path tool moves only the selected stroke", 0, 0, 1, false, false, 5, 1, true, {{39, 25}, {8, 8}}, 10},
      {"free corners", 1, 0, 1, false, false, 0, 0, false, {{34, 24}, {8, 8}}, 10},
  };
  for (const PenCase& c : cases) {
    SCOPED_TRACE(c.name);
    XformDoc d(64, 48, {{LAYER_PEN}});
    CDizovLayer* l = d.Active();
    XformPenStrokes(l, {{34, 24}, {8, 8}});
    SelectXform(d, NRECT(8, 8, 32, 32));
    if (c.pathToolFirstSelected) {
      d.engine.tool->SetPathVertex();
      l->Pen().SetSelected(0);
    }
    const undo_snapshot::Snap start = undo_snapshot::Take(d.engine);
    if (c.type == 0) {
      d.F().BeginTransform();
      d.F().SetTransformRot(c.rot);
      d.F().SetTransformZoomX(c.zoom);
      d.F().SetTransformZoomY(c.zoom);
      d.F().SetTransformFlipX(c.flipX);
      d.F().SetTransformFlipY(c.flipY);
      d.F().SetTransformOfsX(c.ofsX);
      d.F().SetTransformOfsY(c.ofsY);
    } else {
      d.F().BeginTransformFree();
      d.F().FreeV(2)->x += 16;
      d.F().FreeV(2)->y += 8;
    }
    ASSERT_EQ(d.F().Num(), 1);
    const NRECT r = d.F().rect;
    EXPECT_EQ(ExpectOneStep(d, "Transform", UNDO_LAYER_INDEX, [&] { return d.Commit(PGF_Bilinear); }, &start),
              0x123);
    const std::vector<CPenObject>& objects = l->Pen().objects;
    ASSERT_EQ(objects.size(), 2u);
    for (int k = 0; k < 2; ++k) {
      CVector2<double> expect = c.expect[k];
      if (c.type == 1) {
        // Only the bottom right corner moved, by (16, 8): a point at (u, v) of the lifted
        // rectangle moves by u v (16, 8) along the bilinear map.
        const double u = (expect.x - r.x) / r.width, v = (expect.y - r.y) / r.height;
        expect = {expect.x + u * v * 16, expect.y + u * v * 8};
      }
      EXPECT_NEAR(objects[size_t(k)].stroke.points[0].x, expect.x, 1e-9) << k;
      EXPECT_NEAR(objects[size_t(k)].stroke.points[0].y, expect.y, 1e-9) << k;
    }
    EXPECT_DOUBLE_EQ(objects[0].brushInfo.size, c.size0);
    EXPECT_FALSE(d.F().TransformMode());
  }
}

std::atomic<uint64_t> gXformTick{0};
uint64_t XformTick() { return gXformTick += 1000; }
struct XformPhaseSeen {
  int pos, max;
  double percent;
};
std::vector<XformPhaseSeen> gXformPhases;
bool XformPhaseRecord(CCallbackInfo info) {
  gXformPhases.push_back({CCallbackInfo::gPhasePos.load(), CCallbackInfo::gPhaseMax.load(), info.percent});
  return true;
}

// The layers inside a folder report their resampling as phase j - first of last - first (the
// folder's range includes the folder itself); a layer after the folder reports unscaled, the
// phases having been put back. A clock that moves 1 s at each reading opens the throttle for
// every report.
TEST(LayerTransformCommit, FolderLayersReportTheirProgressInPhases) {
  const TTickSource previous = SetTickSource(&XformTick);
  CCallbackInfo::InitPhase();
  gXformPhases.clear();
  XformDoc d(96, 80, {{LAYER_8BPP, 2}, {LAYER_32BPP, 2}, {LAYER_FOLDER}, {LAYER_8BPP}});
  XformNoise(d.L(0)->img8, 31, NRECT(10, 12, 20, 16));
  XformNoise(d.L(1)->img32, 32, NRECT(30, 20, 12, 12));
  XformNoise(d.L(3)->img8, 33, NRECT(0, 0, 96, 80));
  d.engine.SetActiveSelected({2, 3});
  SelectXform(d, NRECT(8, 8, 64, 48));
  d.F().BeginTransform();
  ASSERT_EQ(d.F().Num(), 2);
  d.F().SetTransformRot(0.3);
  EXPECT_EQ(command::EventLayerTransform(&d.ev, &d.F(), PGF_Bilinear, true, &XformPhaseRecord), 0x123);
  SetTickSource(previous);
  CCallbackInfo::gLastCallbacked = 0;

  // In order: the two layers inside (phases 0 and 1 of 2, each within its half), then the
  // layer above the folder unscaled.
  std::vector<int> phases;
  for (const XformPhaseSeen& s : gXformPhases) {
    if (phases.empty() || phases.back() != s.pos * 10 + s.max) phases.push_back(s.pos * 10 + s.max);
    if (s.max == 2) {
      EXPECT_GE(s.percent, 50.0 * s.pos);
      EXPECT_LE(s.percent, 50.0 * (s.pos + 1));
    }
  }
  EXPECT_EQ(phases, (std::vector<int>{2, 12, 0}));
  EXPECT_EQ(CCallbackInfo::gPhaseMax.load(), 0);
  EXPECT_EQ(CCallbackInfo::gPhasePos.load(), 0);
}

TEST(LayerTransformThreads, CommitsAtEveryThreadLimitMatchTheSerialOne) {
  auto run = [](int limit, int type) {
    XformDoc d(300, 260, {{LAYER_32BPP}});
    XformNoise(d.Active()->img32, 8, NRECT(0, 0, 300, 260));
    SelectXform(d, NRECT(20, 30, 200, 180));
    if (type == 0) d.F().BeginTransform();
    if (type == 1) d.F().BeginTransformFree();
    if (type == 2) d.F().BeginTransformMesh();
    if (type == 0) d.F().SetTransformRot(0.5), d.F().SetTransformZoomX(0.7), d.F().SetTransformZoomY(0.7);
    if (type == 1) d.F().FreeV(2)->x += 40, d.F().SetPerspective(true);
    if (type == 2) d.F().Mesh(1, 1)->x += 25;
    std::unique_ptr<testing_threads::ThreadLimit> threads;
    if (limit > 0) threads = std::make_unique<testing_threads::ThreadLimit>(limit);
    d.Commit(PGF_Bilinear);
    return undo_snapshot::Take(d.engine).Describe();
  };
  for (const int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    const std::string serial = run(0, type);
    for (const int limit : {1, 2, 16}) EXPECT_EQ(run(limit, type), serial) << limit;
  }
}

// A grown free transform draws, at thread limits above 1, with cells exported and filed into the
// pipeline while the growth refreshes the pyramid: the layer must come out as the serial drawing
// and the pipeline at limit 1 (which export and file on the calling thread) make it, for perspective and plain quads, flips, and a
// quad the perspective refuses (its free cells exported instead). Growth left and top moves the
// quad after the export was started for it.
TEST(LayerTransformThreads, GrownFreeCommitsDrawTheSameCellsAtEveryThreadLimit) {
  struct EarlyCellsCase {
    const char* name;
    TLayerType kind;
    bool perspective, flipX, flipY;
    double move[4][2];  // each corner's move
  };
  const EarlyCellsCase cases[] = {
      {"perspective grown on every side", LAYER_32BPP, true, false, false,
       {{-50.25, -40.5}, {0, 0}, {30.75, 20}, {0, 0}}},
      {"plain grown right and up", LAYER_32BPP, false, false, false, {{0, 0}, {60.5, -30.25}, {0, 0}, {0, 0}}},
      {"perspective flipped, grown left and down", LAYER_8BPP, true, true, true,
       {{0, 0}, {0, 0}, {0, 0}, {-70.5, 50.75}}},
      {"refused perspective (not convex), grown left and up", LAYER_32BPP, true, false, false,
       {{-30, -30}, {0, 0}, {-220, -200}, {0, 0}}},
  };
  auto run = [](const EarlyCellsCase& k, int limit, bool multi, TTransformReport* report) {
    XformDoc d(300, 260, {{k.kind}});
    if (k.kind == LAYER_32BPP) XformNoise(d.Active()->img32, 12, NRECT(0, 0, 300, 260));
    else XformNoise(d.Active()->img8, 12, NRECT(0, 0, 300, 260));
    d.F().BeginTransformFree();
    d.F().SetPerspective(k.perspective);
    d.F().SetTransformFlipX(k.flipX);
    d.F().SetTransformFlipY(k.flipY);
    for (int i = 0; i < 4; ++i) d.F().FreeV(i)->x += k.move[i][0], d.F().FreeV(i)->y += k.move[i][1];
    testing_threads::ThreadLimit threads(limit);
    testing_threads::HandOutEveryBatch everyBatch;
    NSetMultiThread(multi);
    EXPECT_EQ(d.Commit(PGF_Bilinear, report), 0x123);
    return undo_snapshot::Take(d.engine).Describe();
  };
  for (const EarlyCellsCase& k : cases) {
    SCOPED_TRACE(k.name);
    TTransformReport serialReport;
    const std::string serial = run(k, 1, false, &serialReport);
    EXPECT_EQ(serialReport.earlyCells, 0);
    for (const int limit : {1, 2, 16}) {
      TTransformReport report;
      EXPECT_EQ(run(k, limit, true, &report), serial) << limit;
      EXPECT_EQ(report.earlyCells, limit > 1 ? 1 : 0) << limit;
      EXPECT_EQ(report.earlyFiled, limit > 1 ? 1 : 0) << limit;
    }
  }
}

}  // namespace
}  // namespace kelm
