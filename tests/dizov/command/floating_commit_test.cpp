// The commit road of a transform against the real floating selection: the lift restored
// exactly, then the lifted pixels drawn through the transform drivers with the selection's own
// geometry (free corners, mesh, rotate-zoom) land where the parameters put them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "dizov/engine/engine.h"
#include "dizov/model/layer.h"
#include "dizov/model/select.h"
#include "dizov/undo/act.h"
#include "dizov/view/view.h"
#include "dizov/view/view_floating.h"
#include "kelm/pixel/texmap.h"
#include "tests/dizov/engine/engine_fixture.h"

namespace kelm {
namespace {

using Tile32 = CImageTile<CImage32, 128>;

TEST(FloatingCommit, DriversDrawTheLiftedPixelsWhereTheParametersPutThem) {
  engine_test::Doc d(200, 160);
  d.Build({{LAYER_32BPP}});
  CDizovView view(&d.engine);
  CDizovLayer* l = d.L(0);
  for (int y = 30; y < 90; ++y)
    for (int x = 40; x < 120; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | 0x40));
  l->OnUpdate();
  // A hard selection over part of the content.
  CDizovSelect* sel = d.engine.CurrentSelect();
  for (int y = 40; y < 80; ++y)
    for (int x = 50; x < 100; ++x) sel->mask.PixelSet(x, y, TBpp8{255});
  sel->OnUpdate();
  Tile32 before(&l->img32);

  const int dx = 17, dy = -9;
  for (const int family : {0, 1, 2}) {
    SCOPED_TRACE("family " + std::to_string(family));
    CDizovViewFloating& f = *view.Floating();
    if (family == 0) f.BeginTransformMesh();
    if (family == 1) f.BeginTransformFree();
    if (family == 2) f.BeginTransform();
    ASSERT_EQ(f.Num(), 1);
    const NRECT r = f.rect;
    EXPECT_EQ(r.x, 49);
    EXPECT_EQ(r.width, 52);
    // A whole-pixel move in each family's own terms.
    if (family == 0) f.MeshMove(dx, dy);
    if (family == 1) f.MoveOffset(dx, dy);
    if (family == 2) f.SetTransformOfsX(dx), f.SetTransformOfsY(dy);
    f.RestoreFloating();
    int diff = 0;
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 200; ++x) diff += l->img32.PixelGet(x, y).Value() != before.PixelGet(x, y).Value();
    EXPECT_EQ(diff, 0) << "restored before the render";

    const Tile32& src = *f.Entry(0)->floating32;
    Tile32 out;
    out.Resize(200, 160);
    CTexmapInfo info;
    if (family == 0) CDizovAct::Mesh32(info, out, src, &f, 8, nullptr);
    if (family == 1) CDizovAct::FreeTransform32(info, out, src, &f, nullptr);
    if (family == 2) {
      CDizovAct::RotZoom32(info, out, src, r.x + r.width * 0.5 + f.TransformOfsX_Align(),
                           r.y + r.height * 0.5 + f.TransformOfsY_Align(), f.TransformRot(),
                           f.TransformZoomX(), f.TransformZoomY(), f.TransformFlipX(), f.TransformFlipY(), nullptr);
    }
    // Inside the moved selection: the lifted pixels; well outside: nothing.
    int wrong = 0;
    for (int y = 41; y < 79; ++y)
      for (int x = 51; x < 99; ++x) wrong += out.PixelGet(x + dx, y + dy).Value() != before.PixelGet(x, y).Value();
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(out.PixelGet(45 + dx, 35 + dy).Value(), 0u) << "unselected content was not lifted";
    f.EndTransform();
  }
}

}  // namespace
}  // namespace kelm
