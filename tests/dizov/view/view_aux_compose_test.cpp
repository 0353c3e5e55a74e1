// The overlay update: the steps that run under each switch and in which order, what it clears
// and leaves, the overlay buttons, and the handles of a floating transform.
#include <vector>

#include "dizov/model/dizov_system.h"
#include "dizov/model/dizov_tool.h"
#include "dizov/view/view_aux.h"
#include "dizov/view/view_floating.h"
#include "dizov/view/view_update_state.h"
#include "kelm/image/img_view.h"
#include "tests/dizov/view/view_fixture.h"

namespace kelm::view_test {
namespace {

using A = CDizovViewAux;

// The view keeps a pointer to trace, which lives as long as this object. The 120 x 80 client area
// is smaller than the 200 x 100 document.
struct AuxDoc : ViewDoc {
  AuxDoc() : ViewDoc(200, 100) {
    view.Resize(120, 80);
    view.auxTrace = &trace;
    AddLayer(LAYER_32BPP);
  }
  CDizovSystem& System() { return *engine.system; }
  std::vector<int> trace;
};

// Whole step lists are compared, so a missing, an extra and a swapped step all fail.
TEST(ViewAuxCompose, StepsUnderEachSwitch) {
  struct Case {
    const char* name;
    // A plain function pointer: the setup lambdas capture nothing and reach the document and the
    // state only through their arguments.
    void (*setup)(AuxDoc&, CUpdateViewState&);
    std::vector<int> steps;
  };
  // The vector anchor step is listed although the only layer added is a 32 bit one: the trace
  // records that a step ran, not that it drew something.
  const std::vector<int> normal = {A::AUX_CLEAR,    A::AUX_VECTOR_ANCHORS, A::AUX_MATERIAL,
                                   A::AUX_SYMMETRY, A::AUX_SNAP_CURVE,     A::AUX_GUIDE,
                                   A::AUX_BUTTONS,  A::AUX_RULERS};
  const Case cases[] = {
      {"default", [](AuxDoc&, CUpdateViewState&) {}, normal},
      {"no update", [](AuxDoc&, CUpdateViewState& s) { s.updateAux = false; }, {}},
      {"overlays off", [](AuxDoc& d, CUpdateViewState&) { d.System().auxShown = false; }, {}},
      {"moving",
       [](AuxDoc& d, CUpdateViewState& s) {
         // The switches below would each add a step in a still view. While moving, the stroke, the
         // comic guide and the transform handles stay out all the same, as do anchors, symmetry,
         // snap curve and guides; of the extras only the align rectangle remains.
         s.moving = true;
         d.System().debugLastStroke = true;
         d.engine.comicGuide.visible = true;
         d.view.floating->transformMode = true;
         d.view.alignRect = NRECT(1, 1, 5, 5);
       },
       {A::AUX_CLEAR, A::AUX_MATERIAL, A::AUX_ALIGN_RECT, A::AUX_BUTTONS, A::AUX_RULERS}},
      {"everything",
       [](AuxDoc& d, CUpdateViewState&) {
         // Fixes the place of the optional steps: handles directly after the anchors, fragment
         // before stroke, align rectangle after both, and buttons and rulers last so that they lie
         // on top.
         d.System().debugLastStroke = true;
         d.System().debugLastFragment = true;
         d.engine.comicGuide.visible = true;
         d.view.floating->transformMode = true;
         d.view.alignRect = NRECT(1, 1, 5, 5);
       },
       {A::AUX_CLEAR, A::AUX_VECTOR_ANCHORS, A::AUX_TRANSFORM_HANDLES, A::AUX_MATERIAL,
        A::AUX_COMIC, A::AUX_SYMMETRY, A::AUX_SNAP_CURVE, A::AUX_GUIDE, A::AUX_FRAGMENT,
        A::AUX_STROKE, A::AUX_ALIGN_RECT, A::AUX_BUTTONS, A::AUX_RULERS}},
      {"handles switched off",
       [](AuxDoc& d, CUpdateViewState& s) {
         // The handles need both transformMode and the system switch, so turning off the second is
         // enough to drop them. The snap curve is switched per update, through the state.
         d.view.floating->transformMode = true;
         d.System().transformHandles = false;
         s.snapCurve = false;
       },
       {A::AUX_CLEAR, A::AUX_VECTOR_ANCHORS, A::AUX_MATERIAL, A::AUX_SYMMETRY, A::AUX_GUIDE,
        A::AUX_BUTTONS, A::AUX_RULERS}},
      {"hidden active layer, no rulers",
       [](AuxDoc& d, CUpdateViewState&) {
         // A hidden active layer costs only the anchor step; the missing rulers come from the
         // other switch.
         d.engine.ActiveLayer()->SetVisible(false);
         d.System().rulerAvailable = false;
       },
       {A::AUX_CLEAR, A::AUX_MATERIAL, A::AUX_SYMMETRY, A::AUX_SNAP_CURVE, A::AUX_GUIDE,
        A::AUX_BUTTONS}},
      {"pen layer under the path tool",
       [](AuxDoc& d, CUpdateViewState&) {
         // The pen step comes between material and symmetry. Here rulerShow is off while
         // rulerAvailable is untouched: either one being off removes the rulers.
         d.AddLayer(LAYER_PEN);
         d.engine.tool->SetPath();
         d.System().rulerShow = false;
       },
       {A::AUX_CLEAR, A::AUX_VECTOR_ANCHORS, A::AUX_MATERIAL, A::AUX_PEN, A::AUX_SYMMETRY,
        A::AUX_SNAP_CURVE, A::AUX_GUIDE, A::AUX_BUTTONS}},
  };
  // Each case gets a new document and state, so no switch and no trace entry carries over to the
  // next.
  for (const Case& c : cases) {
    AuxDoc d;
    CUpdateViewState s;
    c.setup(d, s);
    d.view.UpdateAux(s);
    EXPECT_EQ(d.trace, c.steps) << c.name;
  }
}

TEST(ViewAuxCompose, ClearsOnlyTheRectangleOrNothing) {
  AuxDoc d;
  // With rulers on, the last check could not expect a completely empty overlay.
  d.System().rulerShow = false;
  CImage32& aux = *d.view.ViewAux();
  // A non-zero colour everywhere tells a cleared pixel (0) from one that was never touched.
  aux.Fill(TBpp32::FromValue(0xFF112233u));
  CUpdateViewState off;
  off.updateAux = false;
  // Position and size: this covers x 10 to 39 and y 20 to 59.
  const NRECT r(10, 20, 30, 40);
  // With updateAux off, or with the overlays hidden as below, not even the clearing runs and the
  // old content stays.
  d.view.UpdateAux(&r, off);
  EXPECT_TRUE(aux.IsFlat(TBpp32::FromValue(0xFF112233u)));
  d.System().auxShown = false;
  d.view.UpdateAux(&r, CUpdateViewState());
  EXPECT_TRUE(aux.IsFlat(TBpp32::FromValue(0xFF112233u)));
  d.System().auxShown = true;
  d.view.UpdateAux(&r, CUpdateViewState());
  // The first two probes are opposite corners just inside the rectangle, the next three lie one
  // pixel outside it: left, right and below.
  EXPECT_EQ(aux.PixelGet(10, 20).Value(), 0u);
  EXPECT_EQ(aux.PixelGet(39, 59).Value(), 0u);
  EXPECT_EQ(aux.PixelGet(9, 20).Value(), 0xFF112233u);
  EXPECT_EQ(aux.PixelGet(40, 59).Value(), 0xFF112233u);
  EXPECT_EQ(aux.PixelGet(39, 60).Value(), 0xFF112233u);
  // The whole client area by default.
  d.view.UpdateAux();
  EXPECT_TRUE(aux.IsFlat(TBpp32{}));
}

TEST(ViewAuxCompose, RulersGoOverButtonsInsideTheRectangle) {
  AuxDoc d;
  // Called before the overlay update, as the checks below compare against the ruler images.
  d.view.aux->UpdateRuler();
  auto b = std::make_unique<CDizovViewOverlayButton>();
  CImage32 icon(8, 8);
  icon.Fill(TBpp32::FromValue(0xFF00FF00u));
  // An 8 x 8 icon centred on (4, 4) fills x and y 0 to 7, so (1, 1) lies under both the button and
  // the ruler corner.
  b->SetImageWithRect(4, 4, icon);
  b->visible = true;
  d.view.aux->buttons.items.push_back(std::move(b));
  d.view.ViewAux()->Fill(TBpp32{});
  const NRECT r(0, 0, 60, 40);
  d.view.UpdateAux(&r, CUpdateViewState());
  const CImage32& aux = *d.view.ViewAux();
  // The corner box of the left strip covers the button; rulers only inside r.
  EXPECT_EQ(aux.PixelGet(1, 1), d.view.aux->rulerV2->PixelGet(1, 1));
  EXPECT_EQ(aux.PixelGet(50, 5), d.view.aux->rulerH2->PixelGet(50, 5));
  EXPECT_EQ(aux.PixelGet(10, 30), d.view.aux->rulerV2->PixelGet(10, 30));
  // (70, 5) is in the top strip but right of the rectangle's 60 columns; (10, 50) is in the left
  // strip but below its 40 rows.
  EXPECT_EQ(aux.PixelGet(70, 5).Value(), 0u);
  EXPECT_EQ(aux.PixelGet(10, 50).Value(), 0u);
  // Without the rulers the button shows.
  d.System().rulerShow = false;
  // This update clears the rectangle first, which removes the rulers drawn by the previous one.
  d.view.UpdateAux(&r, CUpdateViewState());
  EXPECT_EQ(aux.PixelGet(1, 1).Value(), 0xFF00FF00u);
}

TEST(ViewAuxButtons, HitTestCallbacksAndDrawing) {
  CDizovViewOverlayButtonList list;
  EXPECT_EQ(list.Inside(0, 0), nullptr);
  // Static, so the lambdas below can reach them without a capture, and set to 0 again because
  // their values survive when the test is repeated in one process.
  static int plain = 0, withData = 0;
  plain = withData = 0;
  CImage32 icon(5, 4);
  icon.Fill(TBpp32::FromValue(0xFF0000FFu));
  // With centres at x 10, 14 and 18 and a width of 5, the buttons cover x 8 to 12, 12 to 16 and 16
  // to 20: neighbours share one column. All cover y 8 to 11.
  for (int k = 0; k < 3; ++k) {
    auto b = std::make_unique<CDizovViewOverlayButton>();
    b->SetImageWithRect(10 + k * 4, 10, icon);
    b->visible = k != 1;
    list.items.push_back(std::move(b));
  }
  // Centred: (cx - w/2, cy - h/2, w, h).
  EXPECT_EQ(list.items[0]->rect, NRECT(8, 8, 5, 4));
  struct Hit {
    int x, y, index;  // -1 none
  };
  // Button 1 (x 12 .. 16) is hidden.
  const Hit hits[] = {{8, 8, 0},    {12, 11, 0},  {13, 8, -1}, {7, 8, -1},
                      {12, 12, -1}, {20, 10, 2}, {21, 10, -1}, {16, 11, 2}};
  // A hidden button neither takes a hit nor blocks one: (12, 11) lies in buttons 0 and 1 and gives
  // 0, (16, 11) lies in 1 and 2 and gives 2. (12, 12) is one row too low and (21, 10) one column
  // too far right.
  for (const Hit& h : hits) {
    CDizovViewOverlayButton* got = list.Inside(h.x, h.y);
    EXPECT_EQ(got, h.index < 0 ? nullptr : list.items[size_t(h.index)].get()) << h.x << "," << h.y;
  }
  CDizovViewOverlayButton& b = *list.items[0];
  EXPECT_FALSE(b.HasCallback());
  // Without a callback the call must do nothing.
  b.DoCallback();
  b.dataCallback = [](void* p) { withData += *static_cast<int*>(p); };
  int seven = 7;
  // The button gets a bare pointer to a local, which must outlive the DoCallback calls that read
  // it.
  b.userData = &seven;
  EXPECT_TRUE(b.HasCallback());
  b.DoCallback();
  EXPECT_EQ(withData, 7);
  // Once both are set the plain callback wins and the data callback is not run: withData stays at
  // 7.
  b.callback = [] { ++plain; };
  b.DoCallback();
  EXPECT_EQ(plain, 1);
  EXPECT_EQ(withData, 7);

  ViewDoc d;
  // Moving the vector hands over the same button objects; list is not used after this.
  d.view.aux->buttons.items = std::move(list.items);
  CImage32 target(30, 20);
  target.Fill(TBpp32{});
  d.view.aux->DrawOverlayButton(&target);
  EXPECT_EQ(target.PixelGet(8, 8).Value(), 0xFF0000FFu);
  // Column 12 is the last of button 0 and also the first of hidden button 1.
  EXPECT_EQ(target.PixelGet(12, 8).Value(), 0xFF0000FFu);
  EXPECT_EQ(target.PixelGet(13, 8).Value(), 0u);  // hidden button 1 is not drawn
  EXPECT_EQ(target.PixelGet(20, 8).Value(), 0xFF0000FFu);
  EXPECT_EQ(target.PixelGet(21, 8).Value(), 0u);
}

TEST(ViewAuxButtons, MaterialIconsOnlyForTheirIndexes) {
  ViewDoc d;
  CImage32 icon(3, 3);
  icon.Fill(TBpp32::FromValue(0xFF123456u));
  // 0 and 4 are the first and last valid index; -1 and 5 lie just outside and must be ignored.
  for (const int k : {-1, 0, 4, 5}) d.view.aux->SetMaterialOpIcon(k, icon);
  EXPECT_EQ(d.view.aux->opIcons[0].Width(), 3);
  EXPECT_EQ(d.view.aux->opIcons[4].PixelGet(1, 1).Value(), 0xFF123456u);
  // An icon never handed over is empty, so the material bar draws nothing there (a default
  // image would be one pixel nobody wrote).
  EXPECT_EQ(d.view.aux->opIcons[1].Width(), 0);
  EXPECT_FALSE(d.view.aux->opIcons[1].HasPixels());
}

TEST(ViewAuxCompose, TransformHandlesByType) {
  ViewDoc d;
  CDizovViewFloating& f = *d.view.floating;
  // One object serves all the calls below, so each call must also empty the lists it does not
  // fill; the empty() checks depend on that.
  A::CTransformHandles h;
  // Free: the outline, then the corners and the edge midpoints.
  f.state.type = 1;
  // Clockwise from the top left, 10 wide and 20 high. The fourth line closes the outline from the
  // bottom left back to the start. Squares 4 to 7 are the midpoints of the edges in the same
  // order: top (5, 0), right (10, 10), bottom, left (0, 10).
  const CVector2<double> corners[] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
  for (int k = 0; k < 4; ++k) *f.FreeV(k) = corners[k];
  A::GetTransformHandles(f, h);
  ASSERT_EQ(h.lines.size(), 4u);
  EXPECT_EQ(h.lines[3].first, corners[3]);
  EXPECT_EQ(h.lines[3].second, corners[0]);
  ASSERT_EQ(h.squares.size(), 8u);
  EXPECT_EQ(h.squares[4], CVector2<double>(5, 0));
  EXPECT_EQ(h.squares[5], CVector2<double>(10, 10));
  EXPECT_EQ(h.squares[7], CVector2<double>(0, 10));
  EXPECT_TRUE(h.curves.empty());
  // Mesh 5 x 5: five rows, then five columns, and a square per point.
  f.state.type = 2;
  // The sizes count points, not cells: 5 x 5 gives the 25 entries assigned next, which have to
  // exist before Mesh(x, y) is written through.
  f.state.meshW = f.state.meshH = 5;
  f.state.mesh.assign(25, {});
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) *f.Mesh(x, y) = {double(x), double(10 * y)};
  A::GetTransformHandles(f, h);
  ASSERT_EQ(h.curves.size(), 10u);
  // Point (x, y) lies at (x, 10y), so rows and columns cannot be confused. Curve 1 is the second
  // row and ends at (4, 10); curve 6 is column 6 - 5 = 1 and ends at (1, 40).
  EXPECT_EQ(h.curves[1][4], CVector2<double>(4, 10));
  EXPECT_EQ(h.curves[6][4], CVector2<double>(1, 40));
  EXPECT_EQ(h.squares.size(), 25u);
  EXPECT_TRUE(h.lines.empty());
  // Rotate-zoom: the outline through the eight handles (corners and edge midpoints, clockwise
  // from the top left of the zoomed rectangle about its centre), a square on each.
  f.state.type = 0;
  f.movePart = false;
  f.rect = NRECT(10, 20, 40, 30);
  f.state.zoomX = 2.0;
  f.state.zoomY = 1.0;
  f.state.rot = 0;
  A::GetTransformHandles(f, h);
  ASSERT_EQ(h.squares.size(), 8u);
  ASSERT_EQ(h.lines.size(), 8u);
  EXPECT_TRUE(h.curves.empty());
  // The middle of the 40 x 30 rectangle at (10, 20) is (30, 35), plus the alignment offsets the
  // object itself reports. Zoom 2 by 1 makes the half extents 40 and 15, as the squares below
  // expect.
  const double cx = 10 + 20 + f.TransformOfsX_Align(), cy = 20 + 15 + f.TransformOfsY_Align();
  EXPECT_EQ(h.squares[0], CVector2<double>(cx - 40, cy - 15));
  EXPECT_EQ(h.squares[3], CVector2<double>(cx + 40, cy));
  EXPECT_EQ(h.squares[6], CVector2<double>(cx - 40, cy + 15));
  EXPECT_EQ(h.lines[7].first, h.squares[7]);
  EXPECT_EQ(h.lines[7].second, h.squares[0]);
  // A quarter turn keeps the centre and swaps the extents.
  f.state.rot = 1.5707963267948966;
  A::GetTransformHandles(f, h);
  ASSERT_EQ(h.squares.size(), 8u);
  // The rotated position goes through sine and cosine of a rounded angle, hence the tolerance.
  // Handle 3 was 40 to the right of the centre and is now 40 above or below it; abs leaves the
  // direction open.
  EXPECT_NEAR(h.squares[3].x, cx, 1e-9);
  EXPECT_NEAR(std::abs(h.squares[3].y - cy), 40, 1e-9);
  // A rotate-zoom transform while a part moves: no handles.
  f.movePart = true;
  A::GetTransformHandles(f, h);
  EXPECT_TRUE(h.lines.empty() && h.curves.empty() && h.squares.empty());
}

}  // namespace
}  // namespace kelm::view_test
