// The transform facade on a real canvas with the commands installed: what starts, what an
// unchanged transform leaves (no step), and that a carried-out transform leaves the document the
// command itself leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "dizov/command/command_install.h"
#include "dizov/engine/engine.h"
#include "dizov/input/command_table.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/corvan_transform.h"
#include "dizov/model/layer.h"
#include "dizov/model/message_text.h"
#include "dizov/undo/undo.h"
#include "dizov/view/view.h"
#include "dizov/view/view_filter.h"
#include "dizov/view/view_floating.h"

namespace kelm {
namespace {

// Drives the CorvanTransform calls on a 64 x 48 canvas whose active layer holds an opaque 22 x 12
// block, and judges them by the floating state, the undo history and the layer's pixels. The
// fixture installs the commands before it makes the canvas; the transform tests then begin a
// transform, look at or edit the view's floating state, and end it with Cancel or Execute. Pixel
// lists taken before and after, or from two canvases, show whether a layer changed.
std::unique_ptr<CorvanCanvas> FacadeTransformCanvas(CorvanManager* m) {
  auto c = std::make_unique<CorvanCanvas>(m);
  c->Initialize(64, 48, 72);
  CDizovLayer* l = c->Core()->ActiveLayer();
  for (int y = 10; y < 22; ++y)
    for (int x = 8; x < 30; ++x) l->img32.PixelSet(x, y, TBpp32::FromValue(0xFF000000u | uint32_t(x * 7 + y * 3)));
  l->OnUpdate();
  return c;
}

std::vector<uint32_t> FacadeTransformPixels(CorvanCanvas& c) {
  const CDizovLayer* l = c.Core()->ActiveLayer();
  std::vector<uint32_t> out;
  for (int y = 0; y < l->img32.Height(); ++y)
    for (int x = 0; x < l->img32.Width(); ++x) out.push_back(l->img32.PixelGet(x, y).Value());
  return out;
}

class FacadeTransform : public ::testing::Test {
 protected:
  void SetUp() override {
    SetSLocale(SLOCALE_ENGLISH);
    InstallDizovCommands();
    canvas = FacadeTransformCanvas(&manager);
  }
  void TearDown() override {
    canvas.reset();
    // The command slot is shared by the tests, so it is emptied here and SetUp fills it again for
    // the next one.
    EventLayerTransform.Reset();
  }
  CDizovViewFloating* Floating() { return canvas->View()->Floating(); }

  // Declared before the canvas, which is built on its address: members go in reverse order, so the
  // manager outlives the canvas.
  CorvanManager manager;
  std::unique_ptr<CorvanCanvas> canvas;
};

TEST_F(FacadeTransform, MeshGridsAndRefusedDivisions) {
  struct Case {
    int dx, dy;
    bool starts;
    int w, h;
  };
  // Divisions count the cells, the grid counts the points, one more each way: 3 x 2 cells need 4 x
  // 3 points. A zero or negative division on either axis must start nothing.
  const Case cases[] = {{3, 2, true, 4, 3}, {1, 1, true, 2, 2}, {0, 2, false, 0, 0}, {2, -1, false, 0, 0}};
  for (const Case& c : cases) {
    // Also checks the round before: neither a refused start nor a cancelled mesh may leave
    // something running that blocks the next one.
    ASSERT_TRUE(CorvanTransform::CanBegin(canvas.get()));
    CorvanTransform::BeginMesh(canvas.get(), PGF_Bilinear, c.dx, c.dy);
    EXPECT_EQ(CorvanTransform::CanExecute(canvas.get()), c.starts) << c.dx << "," << c.dy;
    if (!c.starts) continue;
    EXPECT_EQ(Floating()->state.meshW, c.w);
    EXPECT_EQ(Floating()->state.meshH, c.h);
    EXPECT_EQ(canvas->View()->Draw()->texmapFilter, int(PGF_Bilinear));
    // A refused resize keeps the grid; an accepted one changes it.
    CorvanTransform::SetMeshDiv(canvas.get(), 0, 5);
    EXPECT_EQ(Floating()->state.meshW, c.w);
    CorvanTransform::SetMeshDiv(canvas.get(), 5, 1);
    EXPECT_EQ(Floating()->state.meshW, 6);
    EXPECT_EQ(Floating()->state.meshH, 2);
    CorvanTransform::Cancel(canvas.get());
    EXPECT_FALSE(CorvanTransform::CanExecute(canvas.get()));
  }
}

TEST_F(FacadeTransform, UnchangedTransformEndsWithoutAStep) {
  const std::vector<uint32_t> before = FacadeTransformPixels(*canvas);
  // A free or mesh transform counts as a change of its own (its kind); a rotate-and-zoom one
  // left as it began does not.
  CorvanTransform::Begin(canvas.get(), PGF_Nearest);
  ASSERT_TRUE(CorvanTransform::CanExecute(canvas.get()));
  // Zero stands for "no step made"; the transform must still be over afterwards, with the lifted
  // pixels back in place.
  EXPECT_EQ(CorvanTransform::Execute(canvas.get(), nullptr), 0);
  EXPECT_FALSE(CorvanTransform::CanExecute(canvas.get()));
  EXPECT_FALSE(canvas->Data()->undo->CanUndo());
  EXPECT_EQ(FacadeTransformPixels(*canvas), before);
  // Nothing running: nothing to carry out.
  EXPECT_EQ(CorvanTransform::Execute(canvas.get(), false, nullptr), 0);
}

TEST_F(FacadeTransform, CarriedOutLikeTheCommand) {
  CorvanManager other;
  auto direct = FacadeTransformCanvas(&other);
  for (CorvanCanvas* c : {canvas.get(), direct.get()}) {
    CorvanTransform::Begin(c, PGF_Bilinear);
    // Both canvases get the same parameters straight in their floating state, so a difference in
    // the result can come only from how the transform is carried out.
    CDizovViewFloatingState& s = c->View()->Floating()->state;
    s.ofsX = 7;
    s.ofsY = -3;
    s.rot = 0.4;
    s.zoomX = 1.25;
  }
  EXPECT_NE(CorvanTransform::Execute(canvas.get(), nullptr), 0);
  EventLayerTransform(direct->Event(), PGF_Bilinear, true, nullptr);
  EXPECT_FALSE(CorvanTransform::CanExecute(canvas.get()));
  EXPECT_TRUE(canvas->Data()->undo->CanUndo());
  EXPECT_EQ(FacadeTransformPixels(*canvas), FacadeTransformPixels(*direct));
}

TEST_F(FacadeTransform, NoTransformDuringAFilterPreview) {
  EXPECT_TRUE(CorvanTransform::CanTransform(canvas.get()));
  canvas->BeginFilterMode(nullptr);
  // The expected value comes from the filter's own state; with the next check, that the filter is
  // active, it amounts to CanTransform being false.
  EXPECT_EQ(CorvanTransform::CanTransform(canvas.get()), !canvas->View()->Filter()->Active());
  EXPECT_TRUE(canvas->View()->Filter()->Active());
  EXPECT_FALSE(CorvanTransform::CanBegin(canvas.get()));
  canvas->EndFilterMode();
  EXPECT_TRUE(CorvanTransform::CanTransform(canvas.get()));
}

}  // namespace
}  // namespace kelm
