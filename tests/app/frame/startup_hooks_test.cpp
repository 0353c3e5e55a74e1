// What the frame's start-up installs into the core: a mouse stroke on a new document reaches
// its layer (the brush engine is linked), and the brush folders exist with the preset textures.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <memory>

#include "dizov/brush/brush_engine_link.h"
#include "dizov/engine/engine.h"
#include "dizov/input/corvan_canvas.h"
#include "dizov/input/corvan_manager.h"
#include "dizov/input/event.h"
#include "dizov/model/layer.h"
#include "tests/app/frame_fixture.h"
#include "kelm/base/sys.h"
#include "dizov/view/view.h"
#include "kelm/image/img_tile.h"
#include "kelm/stroke/stroke.h"

namespace velmio_test {
namespace {

uint64_t gStartupHooksNow = 0;
uint64_t FakeTick() { return gStartupHooksNow; }

using Hooks = FrameTest;

TEST_F(Hooks, TheFrameRegistersTheBrushEngine) {
  DestroyForms();
  kelm::RegisterDizovBrushEngine(nullptr);
  CreateForms();
  EXPECT_EQ(kelm::DizovBrushEngine(), kelm::DizovBrushEngineLink());
}

TEST_F(Hooks, AMouseStrokeOnANewDocumentReachesItsLayer) {
  // Later than any time the real clock gave earlier tests, so no guard interval is still open.
  gStartupHooksNow = kelm::NTick() + 10000000;
  const kelm::TTickSource saved = kelm::SetTickSource(FakeTick);
  using TT = kelm::CorvanCanvas::TouchType;
  auto canvas = std::make_unique<kelm::CorvanCanvas>(kelm::AM());
  canvas->Initialize(64, 48, 72);
  canvas->OnResize(200, 150);
  kelm::CDizovLayer* layer = canvas->Core()->ActiveLayer();
  ASSERT_NE(layer, nullptr);
  const kelm::NRECT all(0, 0, 64, 48);
  kelm::CImageTile<kelm::CImage32, 128> before;
  before.Resize(64, 48);
  before.Copy(layer->img32, &all);

  // A press, then the brush samples the pointer road hands the dispatcher, then the release.
  double cx = 0, cy = 0;
  canvas->View()->ImageToClient(10, 10, &cx, &cy);
  canvas->OnTouchPress(cx, cy, kelm::CStylusParam(1), 1, TT::TOUCH_MOUSE_LEFT);
  for (int i = 0; i <= 8; ++i) {
    gStartupHooksNow += 20;
    canvas->View()->ImageToClient(10 + 5 * i, 10 + 3 * i, &cx, &cy);
    canvas->Event()->OnMouseBrushDraw(1, cx, cy, kelm::CStylusParam(1));
  }
  gStartupHooksNow += 20;
  canvas->OnTouchRelease(cx, cy, kelm::CStylusParam(0), 1, TT::TOUCH_MOUSE_LEFT);
  int changed = 0;
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) changed += layer->img32.PixelGet(x, y).Value() != before.PixelGet(x, y).Value();
  }
  EXPECT_GT(changed, 20);
  canvas.reset();
  kelm::SetTickSource(saved);
}

TEST_F(Hooks, BrushFoldersAndPresetTextures) {
  const QString settings = QString::fromStdWString(MainForm->SettingFolder);
  for (const char* f : {"brush_script", "brush_bitmap", "brush_texture"}) {
    EXPECT_TRUE(QFileInfo(settings + f).isDir()) << f;
  }
  for (const char* f : {"preset_canvas.vlp", "preset_sketch.vlp", "preset_noise.vlp"}) {
    EXPECT_GT(QFileInfo(settings + "brush_texture/" + f).size(), 20) << f;
  }
}

}  // namespace
}  // namespace velmio_test
