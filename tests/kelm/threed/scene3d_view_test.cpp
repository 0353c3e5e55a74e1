// Interactive 3D view: step tables, rotation tracks, picking, camera drags, keys, the wheel,
// object moves, refusals and the rendered frame.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <string>

#include "kelm/base/numeric.h"
#include "kelm/base/sys.h"
#include "kelm/pixel/blt_info.h"
#include "kelm/threed/objects3d_list.h"
#include "kelm/threed/scene3d.h"
#include "kelm/threed/scene3d_view.h"

namespace kelm {
namespace {

constexpr double kViewPi = std::numbers::pi;

std::set<uint16_t>& HeldKeys() {
  static std::set<uint16_t> keys;
  return keys;
}

bool HeldKeyHook(uint16_t key) { return HeldKeys().count(key) != 0; }

// A scene with a box (active), a stage and a view of 800 x 600 at interface scale 1, with the
// keys held as the case says.
class Scene3DViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = GetSysHooks();
    TSysHooks h = saved_;
    h.isKeyDown = &HeldKeyHook;
    SetSysHooks(h);
    HeldKeys().clear();
    CObject3D* stage = list.Add();
    stage->SetPlaneXZ(1000, 1000, 10, 10);
    stage->stage = true;
    stage->color = CObject3D::ColorStage();
    box = list.Add();
    box->color = TBpp32::FromValue(0xFF2040E0u);
    box->SetBox(100, 100, 100);
    scene.Initialize(&list);
    view.show = [this](const CImageViewWin32&) { ++shown; };
    view.OnResize(800, 600);
    shown = 0;
  }
  void TearDown() override {
    HeldKeys().clear();
    SetSysHooks(saved_);
  }

  CObjects3DList list;
  CScene3D scene;
  CObject3D* box = nullptr;
  CScene3DView view{&scene, 1.0};
  int shown = 0;
  TSysHooks saved_;
};

TEST(Scene3DViewSteps, TablesTakeTheNextColumnOnABound) {
  const struct {
    double d, key, drag, pan, move;
  } kRows[] = {
      {0, 1, 0.5, 0.1, 0.25},        {9.99, 1, 0.5, 0.1, 0.25},     {10, 2, 1, 0.25, 0.25},
      {-10, 2, 1, 0.25, 0.25},       {99, 5, 2.5, 0.5, 0.25},       {300, 10, 5, 1, 1},
      {500, 15, 7.5, 2, 1},          {599, 15, 7.5, 2, 1},          {600, 20, 10, 2, 1},
      {1000, 40, 20, 5, 2},          {2000, 100, 50, 5, 2},         {3000, 100, 50, 5, 5},
      {-5000, 100, 50, 5, 5},
  };
  for (const auto& row : kRows) {
    EXPECT_EQ(CScene3DView::correctAimDist(row.d), row.key) << row.d;
    EXPECT_EQ(CScene3DView::correctAimDragDist(row.d), row.drag) << row.d;
    EXPECT_EQ(CScene3DView::correctAimMove(row.d), row.pan) << row.d;
    EXPECT_EQ(CScene3DView::correctObjectMove(row.d), row.move) << row.d;
  }
}

TEST_F(Scene3DViewTest, TracksFollowTheWindowAndTheScale) {
  EXPECT_EQ(view.RotateTrackX(), NRECT(590, 10, 180, 20));
  EXPECT_EQ(view.RotateTrackY(), NRECT(770, 30, 20, 180));
  EXPECT_EQ(view.RotateTrackZ(), NRECT(10, 570, 180, 20));
  CScene3DView big(&scene, 1.55);  // 15.5, 279, 31: each truncated
  big.OnResize(1000, 700);
  EXPECT_EQ(big.RotateTrackX(), NRECT(1000 - 15 - 279 - 31, 15, 279, 31));
  EXPECT_EQ(big.RotateTrackY(), NRECT(1000 - 15 - 31, 15 + 31, 31, 279));
  EXPECT_EQ(big.RotateTrackZ(), NRECT(15, 700 - 15 - 31, 279, 31));
  EXPECT_EQ(view.ImgRect(800, 600), NRECT(0, 0, 800, 600));
  EXPECT_EQ(view.ImgRect(1000, 600), NRECT(0, 0, 800, 600));
}

TEST_F(Scene3DViewTest, TrackDragsTurnTheActiveObject) {
  view.toolMode = CScene3DView::TOOL_ROTATE;
  // 45 pixels right of track X's centre: a quarter turn, against the sign of ry.
  EXPECT_EQ(view.OnMouseDown(725, 20, CScene3DView::BUTTON_LEFT), CScene3DView::RESULT_TRACK);
  EXPECT_DOUBLE_EQ(box->rotationY, -kViewPi / 2);
  EXPECT_TRUE(view.edited);
  EXPECT_EQ(view.surface->PixelGet(725, 15).Value(), 0xFFFF0000u);  // the marker follows
  // The flag holds through the drag, even outside the track; the angle stops at a half turn.
  EXPECT_EQ(view.OnMouseMove(680 + 120, 300), CScene3DView::RESULT_TRACK);
  EXPECT_EQ(box->rotationY, -kViewPi);
  view.OnMouseUp(800, 300, CScene3DView::BUTTON_LEFT);
  EXPECT_FALSE(view.trackXDrag);
  EXPECT_EQ(view.OnMouseMove(700, 20), CScene3DView::RESULT_NONE);

  // Tracks Y and Z: y from track Y's centre (120), x from track Z's centre (100).
  const struct {
    int x, y;
    double rx, rz;
  } kRows[] = {{780, 120 + 45, kViewPi / 2, 0}, {100 - 30, 580, kViewPi / 2, -kViewPi / 3}};
  for (const auto& row : kRows) {
    EXPECT_EQ(view.OnMouseDown(row.x, row.y, CScene3DView::BUTTON_LEFT),
              CScene3DView::RESULT_TRACK);
    view.OnMouseUp(row.x, row.y, CScene3DView::BUTTON_LEFT);
    EXPECT_DOUBLE_EQ(box->rotationX, row.rx);
    EXPECT_DOUBLE_EQ(box->rotationZ, row.rz);
  }
}

TEST_F(Scene3DViewTest, TrackRefusalsAndResets) {
  view.toolMode = CScene3DView::TOOL_ROTATE;
  box->billboard = true;
  box->rotationY = 0.3;
  EXPECT_EQ(view.OnMouseDown(700, 20, CScene3DView::BUTTON_LEFT), CScene3DView::RESULT_REFUSED);
  view.OnMouseUp(700, 20, CScene3DView::BUTTON_LEFT);
  EXPECT_EQ(box->rotationY, 0.3);
  EXPECT_FALSE(view.edited);
  // Track X darkened and without a marker; Y still turns.
  const uint32_t darkWhite = view.surface->PixelGet(600, 25).Value();
  EXPECT_NE(darkWhite, 0xFFFFFFFFu);
  for (int x = 591; x < 769; ++x) EXPECT_EQ(view.surface->PixelGet(x, 25).Value(), darkWhite) << x;
  EXPECT_EQ(view.OnMouseDown(780, 120, CScene3DView::BUTTON_LEFT), CScene3DView::RESULT_TRACK);
  view.OnMouseUp(780, 120, CScene3DView::BUTTON_LEFT);

  // The stage: the tracks refuse, but a right click still resets.
  list.SelectOnly(0);
  list.Get(0)->rotationX = 0.4;
  EXPECT_EQ(view.OnMouseDown(780, 150, CScene3DView::BUTTON_LEFT), CScene3DView::RESULT_REFUSED);
  view.OnMouseUp(780, 150, CScene3DView::BUTTON_LEFT);
  EXPECT_EQ(list.Get(0)->rotationX, 0.4);
  view.OnMouseDown(780, 150, CScene3DView::BUTTON_RIGHT);
  view.OnMouseUp(780, 150, CScene3DView::BUTTON_RIGHT);
  EXPECT_EQ(list.Get(0)->rotationX, 0);

  // Outside the rotate tool a held track flag is refused.
  list.SelectOnly(1);
  view.trackZDrag = true;
  view.toolMode = CScene3DView::TOOL_SELECT;
  view.dragging = true;
  EXPECT_EQ(view.OnMouseMove(50, 580), CScene3DView::RESULT_REFUSED);

  // Without an active object a right click on a track does nothing.
  view.OnMouseUp(0, 0, CScene3DView::BUTTON_LEFT);
  view.toolMode = CScene3DView::TOOL_ROTATE;
  list.SetActive(-1);
  EXPECT_EQ(view.OnMouseDown(700, 20, CScene3DView::BUTTON_RIGHT), CScene3DView::RESULT_NONE);
  EXPECT_EQ(view.OnMouseDown(780, 150, CScene3DView::BUTTON_RIGHT), CScene3DView::RESULT_NONE);
}

TEST_F(Scene3DViewTest, SelectToolPicksAndEmptyGroundTakesTheStage) {
  // The box stands at the origin, which projects onto the middle of the window.
  list.SelectOnly(0);
  EXPECT_EQ(view.ObjectIndex(400, 300 - 20), 1);
  EXPECT_EQ(view.OnMouseDown(400, 280, CScene3DView::BUTTON_LEFT), CScene3DView::RESULT_NONE);
  view.OnMouseUp(400, 280, CScene3DView::BUTTON_LEFT);
  EXPECT_EQ(list.Active(), 1);
  EXPECT_TRUE(list.Selected(1));
  EXPECT_FALSE(list.Selected(0));
  // The sky picks the stage.
  view.OnMouseDown(5, 5, CScene3DView::BUTTON_LEFT);
  view.OnMouseUp(5, 5, CScene3DView::BUTTON_LEFT);
  EXPECT_EQ(list.Active(), 0);
  EXPECT_FALSE(list.Selected(1));
  // With Space held the click orbits instead of picking.
  HeldKeys() = {CScene3DView::kKeySpace};
  view.OnMouseDown(400, 280, CScene3DView::BUTTON_LEFT);
  EXPECT_EQ(list.Active(), 0);
}

TEST_F(Scene3DViewTest, CameraDragsOrbitPanAndZoom) {
  const double yaw = scene.ry, pitch = scene.rx;
  HeldKeys() = {CScene3DView::kKeySpace};
  EXPECT_TRUE(CScene3DView::CameraKeyDown());
  EXPECT_FALSE(CScene3DView::NoKeyDown());
  view.OnMouseDown(100, 100, CScene3DView::BUTTON_LEFT);
  view.OnMouseMove(110, 105);
  EXPECT_DOUBLE_EQ(scene.ry, yaw - 0.1);
  EXPECT_DOUBLE_EQ(scene.rx, pitch - 0.05);
  EXPECT_TRUE(view.edited);
  view.OnMouseUp(110, 105, CScene3DView::BUTTON_LEFT);

  // Pan at yaw and pitch 0, d 600 (factor 2): right is -x on the aim, down is +y.
  scene.ry = scene.rx = 0;
  HeldKeys() = {CScene3DView::kKeyAlt};
  view.OnMouseDown(100, 100, CScene3DView::BUTTON_RIGHT);
  view.OnMouseMove(105, 103);
  EXPECT_DOUBLE_EQ(scene.aim.x, -10);
  EXPECT_DOUBLE_EQ(scene.aim.y, 6);
  view.OnMouseUp(105, 103, CScene3DView::BUTTON_RIGHT);

  // Zoom: one step per move, whatever its length.
  HeldKeys() = {CScene3DView::kKeySpace, CScene3DView::kKeyControl};
  EXPECT_TRUE(CScene3DView::ZoomKeyDown());
  EXPECT_FALSE(CScene3DView::CameraKeyDown());
  view.OnMouseDown(100, 100, CScene3DView::BUTTON_LEFT);
  view.OnMouseMove(100, 400);
  EXPECT_EQ(scene.distance, 590);
  view.OnMouseMove(100, 399);
  EXPECT_EQ(scene.distance, 597.5);
  view.OnMouseMove(300, 399);
  EXPECT_EQ(scene.distance, 597.5);
}

TEST_F(Scene3DViewTest, WheelAndKeysStepTheDistance) {
  const struct {
    double d;
    bool wheelDown;
    double want;
  } kWheel[] = {{600, true, 580}, {600, false, 620}, {599, true, 584}, {0.5, true, -0.5},
                {-0.5, true, -1.5}};
  for (const auto& row : kWheel) {
    scene.distance = row.d;
    view.edited = false;
    if (row.wheelDown) {
      view.OnWheelDown();
    } else {
      view.OnWheelUp();
    }
    EXPECT_EQ(scene.distance, row.want) << row.d;
    EXPECT_TRUE(view.edited);
  }
  const struct {
    uint16_t key;
    double want;
  } kKeys[] = {{0x21, 580}, {0x6B, 580}, {0xBB, 580}, {0x22, 620}, {0x6D, 620}, {0xBD, 620},
               {0x41, 600}};
  for (const auto& row : kKeys) {
    scene.distance = 600;
    view.edited = false;
    view.OnKeyDown(row.key);
    EXPECT_EQ(scene.distance, row.want) << row.key;
    EXPECT_FALSE(view.edited);  // keys never mark the scene edited
  }
}

TEST_F(Scene3DViewTest, ArrowKeysSnapTurnsToFifteenDegrees) {
  view.toolMode = CScene3DView::TOOL_ROTATE;
  const struct {
    double rx, ry;
    uint16_t key;
    double wantRx, wantRy;  // degrees
  } kRows[] = {
      {20, 0, CScene3DView::kKeyUp, 30, 0},     {20, 0, CScene3DView::kKeyDown, 15, 0},
      {-20, 0, CScene3DView::kKeyUp, -15, 0},   {-20, 0, CScene3DView::kKeyDown, -30, 0},
      {30, 0, CScene3DView::kKeyUp, 45, 0},     {30, 0, CScene3DView::kKeyDown, 15, 0},
      {0, 0, CScene3DView::kKeyRight, 0, 15},   {0, 0, CScene3DView::kKeyLeft, 0, -15},
      {20, 12.7, CScene3DView::kKeyUp, 30, 12}, {-7.9, -44.2, CScene3DView::kKeyRight, -7, -30},
  };
  for (const auto& row : kRows) {
    box->rotationX = Rad(row.rx);
    box->rotationY = Rad(row.ry);
    view.OnKeyDown(row.key);
    EXPECT_NEAR(Deg(box->rotationX), row.wantRx, 1e-9) << row.rx << " " << row.key;
    EXPECT_NEAR(Deg(box->rotationY), row.wantRy, 1e-9) << row.ry << " " << row.key;
  }
  EXPECT_FALSE(view.edited);
  // ry 15 degrees: track X's marker 7 pixels left of its centre (680).
  box->rotationX = 0;
  box->rotationY = 0;
  view.OnKeyDown(CScene3DView::kKeyRight);
  EXPECT_EQ(view.surface->PixelGet(673, 15).Value(), 0xFFFF0000u);
  EXPECT_NE(view.surface->PixelGet(680, 15).Value(), 0xFFFF0000u);
  // Outside the rotate tool arrows do nothing.
  view.toolMode = CScene3DView::TOOL_SELECT;
  view.OnKeyDown(CScene3DView::kKeyRight);
  EXPECT_NEAR(Deg(box->rotationY), 15, 1e-9);
}

TEST_F(Scene3DViewTest, MoveToolMovesInTheGroundPlaneAndRefusesTheStage) {
  view.toolMode = CScene3DView::TOOL_MOVE;
  scene.ry = 0;
  view.OnMouseDown(100, 100, CScene3DView::BUTTON_LEFT);
  EXPECT_EQ(view.OnMouseMove(110, 104), CScene3DView::RESULT_MOVED);  // d 600: factor 1
  EXPECT_DOUBLE_EQ(box->position.x, 10);
  EXPECT_DOUBLE_EQ(box->position.z, -4);
  view.OnMouseUp(110, 104, CScene3DView::BUTTON_LEFT);
  view.OnMouseDown(100, 100, CScene3DView::BUTTON_RIGHT);
  EXPECT_EQ(view.OnMouseMove(100, 90), CScene3DView::RESULT_MOVED);
  EXPECT_DOUBLE_EQ(box->position.y, 10);
  view.OnMouseUp(100, 90, CScene3DView::BUTTON_RIGHT);

  list.SelectOnly(0);
  view.edited = false;
  view.OnMouseDown(100, 100, CScene3DView::BUTTON_LEFT);
  EXPECT_EQ(view.OnMouseMove(120, 100), CScene3DView::RESULT_REFUSED);
  EXPECT_FALSE(view.edited);
  EXPECT_EQ(list.Get(0)->position, CVector3());
}

TEST_F(Scene3DViewTest, FrameIsCheckerSceneAndOutline) {
  // A window wider than the picture's proportions: the picture is centred.
  view.OnResize(1000, 600);
  EXPECT_EQ(view.image->Width(), 800);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(view.surface->PixelGet(0, 0).Value(), 0xFFD0D0D0u);
  EXPECT_EQ(view.surface->PixelGet(8, 0).Value(), 0xFFE8E8E8u);
  EXPECT_EQ(view.surface->PixelGet(8, 8).Value(), 0xFFD0D0D0u);
  // The outline, black at alpha 128 over the white sky, on the picture's edges x 100 and y 0.
  CImage32 ref;
  ref.Resize(1, 1);
  ref.Fill(TBpp32::FromValue(0xFFFFFFFFu));
  ref.PixelSetDA(0, 0, TBpp32::FromValue(0xFF000000u), 128);
  EXPECT_EQ(view.surface->PixelGet(100, 2).Value(), ref.PixelGet(0, 0).Value());
  EXPECT_EQ(view.surface->PixelGet(300, 0).Value(), ref.PixelGet(0, 0).Value());
  EXPECT_EQ(view.surface->PixelGet(899, 2).Value(), ref.PixelGet(0, 0).Value());
  EXPECT_EQ(view.surface->PixelGet(101, 2).Value(), 0xFFFFFFFFu);
  // The picture's pixels: the scene's image with its shadows laid over at opacity 16.
  CImage32 picture, shadow;
  picture.Resize(800, 600);
  picture.Blt(0, 0, view.image.get());
  CBltInfo<TBpp32> key;
  key.type = BLT_KEY;
  key.opacity = 16;
  key.keyColor = TBpp32::FromValue(0xFFFF0000u);
  picture.Blt(&key, 0, 0, view.shadowImage.get());
  int shaded = 0;
  for (int y = 1; y < 599; y += 3) {
    for (int x = 1; x < 799; x += 3) {
      ASSERT_EQ(view.surface->PixelGet(100 + x, y).Value(), picture.PixelGet(x, y).Value());
      shaded += view.shadowImage->PixelGet(x, y).Value() != 0xFFFF0000u;
    }
  }
  EXPECT_GT(shaded, 0);

  // No active object: nothing drawn, nothing shown.
  list.SetActive(-1);
  shown = 0;
  view.surface->Fill(TBpp32::FromValue(0xFF123456u));
  view.UpdateView();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(view.surface->PixelGet(0, 0).Value(), 0xFF123456u);
  // A move without a press does nothing and draws nothing.
  list.SetActive(1);
  EXPECT_EQ(view.OnMouseMove(10, 10), CScene3DView::RESULT_NONE);
  EXPECT_EQ(shown, 0);
}

}  // namespace
}  // namespace kelm
